/*
 * zrnx.h: the public C API of libzrnx, the zarnex solver library.
 *
 * Every function returns 0 on success and a nonzero code on failure; the
 * message of the failure is kept and returned by the matching last-error call
 * (ZRNXgetlasterror for a problem, ZRNLgetlasterror for a nonlinear problem,
 * ZRNX_ge_getlasterror for the global environment).  A null handle, an unknown
 * control or attribute id or an index out of range is an error with a message,
 * never a crash.  Nothing here knows about Python.
 */
#ifndef ZRNX_H
#define ZRNX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZRNX_API __attribute__((visibility("default")))
#else
#define ZRNX_API
#endif

#define ZRNX_VERSION_MAJOR 42
#define ZRNX_VERSION_MINOR 0
#define ZRNX_VERSION_BUILD 0

#define ZRNX_INFINITY 1.0e20
#define ZRNX_MAXMESSAGELENGTH 512
/* Longest value of a string control; buffers passed to the calls without a
   size (ZRNXgetstrcontrol, ZRNXgetstrattrib, ZRNLgetstrcontrol, ...) must
   hold ZRNX_MAXSTRINGLENGTH + 1 bytes; longer attribute values are cut. */
#define ZRNX_MAXSTRINGLENGTH 1024

typedef struct zrnx_problem *ZRNXprob;
typedef struct zrnl_problem *ZRNLprob;

/* ---- control and attribute lists ---------------------------------------- */

/* Flag bits of a solver list entry. */
#define ZRNX_CAFLAG_INT 0x01
#define ZRNX_CAFLAG_DBL 0x02
#define ZRNX_CAFLAG_STR 0x04
#define ZRNX_CAFLAG_INT64 0x08 /* with ZRNX_CAFLAG_INT: held as 64 bits */
#define ZRNX_CAFLAG_CONTROL 0x20

/* Flag bits of a nonlinear list entry (ZRNLcontrolcode). */
#define ZRNL_CAFLAG_INT 0x01
#define ZRNL_CAFLAG_DBL 0x02
#define ZRNL_CAFLAG_STR 0x04
#define ZRNL_CAFLAG_CONTROL 0x10
#define ZRNL_CAFLAG_HIDDEN 0x200

typedef struct {
  const char *name; /* upper-case name */
  int id;
  int flags;
} ZRNXcaentry;

/* The whole list of controls and attributes of the solver library, ending at
   an entry whose id is 0.  The list is static: the pointer stays valid. */
ZRNX_API int ZRNXgetcalist_c(const ZRNXcaentry **list);
/* The same entries sorted by id (for lookups by id), ending at id 0. */
ZRNX_API int ZRNXgetcalist_d(const ZRNXcaentry **list);

/* Lists of the nonlinear component: the first entry is a header (skip it),
   the list ends at an entry whose name is empty. */
ZRNX_API int ZRNLgetcalist(const ZRNXcaentry **list);
ZRNX_API int ZRNLgetKTRcalist(const ZRNXcaentry **list);
/* Id and flag word of a nonlinear control or attribute by name (any case). */
ZRNX_API int ZRNLcontrolcode(const char *name, int *id, int *flags);

/* ---- global environment -------------------------------------------------- */

/* Counted starts: each successful ZRNXinit needs one ZRNXfree; ZRNLinit
   needs a started library.  Problems can only be created while the library
   is started; existing problems stay usable until they are destroyed.  The
   path of ZRNXinit is not used (no configuration file is read). */
ZRNX_API int ZRNXinit(const char *path);
ZRNX_API int ZRNXfree(void);
ZRNX_API int ZRNLinit(void);
ZRNX_API int ZRNLfree(void);

/* Global message handler: object is the sender (a ZRNXprob for problem lines,
   null for the environment), thread an opaque id; int1 the message type
   (1 information, 2 unused, 3 warning, 4 error), int2 is > 0 for a line of
   text and <= 0 for a request to flush output.  Returns 0. */
typedef int (*ZRNXmsghandler)(void *object, void *userdata, void *thread,
                              const char *text, int msgtype, int msgcode);
ZRNX_API int ZRNX_ge_addcbmsghandler(ZRNXmsghandler handler, void *userdata,
                                     int priority);
/* A null handler or userdata matches every registration in that position. */
ZRNX_API int ZRNX_ge_removecbmsghandler(ZRNXmsghandler handler, void *userdata);
ZRNX_API int ZRNX_ge_getlasterror(int *code, char *text, int maxbytes,
                                  int *textbytes);
ZRNX_API int ZRNX_ge_setarchconsistency(int consistent);
ZRNX_API int ZRNX_ge_getcomputeallowed(int *allowed);
ZRNX_API int ZRNX_ge_setcomputeallowed(int allowed);

/* Library version "42.0.0" into a buffer of at least 32 bytes. */
ZRNX_API int ZRNXgetversion(char *version);
ZRNX_API int ZRNXgetversionnumbers(int *major, int *minor, int *build);
/* Banner text into a buffer of at least 512 bytes. */
ZRNX_API int ZRNXgetbanner(char *banner);
ZRNX_API int ZRNXgetcheckedmode(int *checked);
ZRNX_API int ZRNXsetcheckedmode(int checked);
/* status: 1 when the feature is available. */
ZRNX_API int ZRNXfeaturequery(const char *feature, int *status);
/* Why the last ZRNXinit failed (empty when it did not). */
ZRNX_API int ZRNXgetlicerrmsg(char *text, int maxbytes);

/* "ZRNXprob" for a problem handle, "ZRNLprob" for a nonlinear handle; any
   other pointer (null, destroyed, foreign) is an error.  The library keeps a
   registry of its live handles, so the memory behind the pointer is never
   read. */
ZRNX_API int ZRNXgetobjecttypename(const void *object, const char **name);

/* ---- problems ------------------------------------------------------------ */

/* Every function that takes a handle checks it against the registry of live
   handles: a null, destroyed or wrong-kind handle is an error recorded in the
   global last error (ZRNX_ge_getlasterror).  Other failures are recorded in
   the problem's last error, which each call on that problem clears first. */
ZRNX_API int ZRNXcreateprob(ZRNXprob *prob);
ZRNX_API int ZRNXdestroyprob(ZRNXprob prob);
/* Last error of a problem into a buffer of at least 512 bytes. */
ZRNX_API int ZRNXgetlasterror(ZRNXprob prob, char *text);

/* The nonlinear problem lives on top of *prob; destroy it before the problem
   (a nonlinear problem whose problem was destroyed only reports errors). */
ZRNX_API int ZRNLcreateprob(ZRNLprob *nlprob, ZRNXprob *prob);
ZRNX_API int ZRNLdestroyprob(ZRNLprob nlprob);
ZRNX_API int ZRNLgetlasterror(ZRNLprob nlprob, int *code, char *text,
                              int maxbytes, int *textbytes);

/* ---- controls and attributes --------------------------------------------- */

ZRNX_API int ZRNXgetintcontrol(ZRNXprob prob, int id, int *value);
ZRNX_API int ZRNXgetintcontrol64(ZRNXprob prob, int id, int64_t *value);
ZRNX_API int ZRNXsetintcontrol(ZRNXprob prob, int id, int value);
ZRNX_API int ZRNXsetintcontrol64(ZRNXprob prob, int id, int64_t value);
ZRNX_API int ZRNXgetdblcontrol(ZRNXprob prob, int id, double *value);
ZRNX_API int ZRNXsetdblcontrol(ZRNXprob prob, int id, double value);
/* String values: buffer of maxbytes; textbytes receives the length + 1. */
ZRNX_API int ZRNXgetstringcontrol(ZRNXprob prob, int id, char *value,
                                  int maxbytes, int *textbytes);
ZRNX_API int ZRNXgetstrcontrol(ZRNXprob prob, int id, char *value);
ZRNX_API int ZRNXsetstrcontrol(ZRNXprob prob, int id, const char *value);
ZRNX_API int ZRNXsetdefaultcontrol(ZRNXprob prob, int id);
ZRNX_API int ZRNXsetdefaults(ZRNXprob prob);
/* All solver controls of src into dest. */
ZRNX_API int ZRNXcopycontrols(ZRNXprob dest, ZRNXprob src);
/* Writes the controls that differ from their defaults to the problem's log. */
ZRNX_API int ZRNXdumpcontrols(ZRNXprob prob);
/* Id and type (1 int, 2 int64, 3 double, 4 string) of a control or
   attribute by name in any case; id 0 and type 0 when there is none. */
ZRNX_API int ZRNXgetcontrolinfo(ZRNXprob prob, const char *name, int *id, int *type);
ZRNX_API int ZRNXgetattribinfo(ZRNXprob prob, const char *name, int *id, int *type);

ZRNX_API int ZRNXgetintattrib(ZRNXprob prob, int id, int *value);
ZRNX_API int ZRNXgetintattrib64(ZRNXprob prob, int id, int64_t *value);
ZRNX_API int ZRNXgetdblattrib(ZRNXprob prob, int id, double *value);
ZRNX_API int ZRNXgetstringattrib(ZRNXprob prob, int id, char *value,
                                 int maxbytes, int *textbytes);
ZRNX_API int ZRNXgetstrattrib(ZRNXprob prob, int id, char *value);

/* Controls and attributes of one objective (multi-objective problems).
   Controls: 20001 priority (int; larger first), 20002 weight, 20003 absolute
   and 20004 relative tolerance, 20005 constant term (doubles).  Attributes
   of one objective's solve: solveidx below attribute 1399. */
ZRNX_API int ZRNXgetobjintcontrol(ZRNXprob prob, int objidx, int id, int *value);
ZRNX_API int ZRNXsetobjintcontrol(ZRNXprob prob, int objidx, int id, int value);
ZRNX_API int ZRNXgetobjdblcontrol(ZRNXprob prob, int objidx, int id, double *value);
ZRNX_API int ZRNXsetobjdblcontrol(ZRNXprob prob, int objidx, int id, double value);
ZRNX_API int ZRNXgetobjintattrib64(ZRNXprob prob, int solveidx, int id, int64_t *value);
ZRNX_API int ZRNXgetobjdblattrib(ZRNXprob prob, int solveidx, int id, double *value);

ZRNX_API int ZRNLgetintcontrol(ZRNLprob nlprob, int id, int *value);
ZRNX_API int ZRNLsetintcontrol(ZRNLprob nlprob, int id, int value);
ZRNX_API int ZRNLgetdblcontrol(ZRNLprob nlprob, int id, double *value);
ZRNX_API int ZRNLsetdblcontrol(ZRNLprob nlprob, int id, double value);
ZRNX_API int ZRNLgetstrcontrol(ZRNLprob nlprob, int id, char *value);
ZRNX_API int ZRNLsetstrcontrol(ZRNLprob nlprob, int id, const char *value);
ZRNX_API int ZRNLgetintattrib(ZRNLprob nlprob, int id, int *value);
ZRNX_API int ZRNLgetdblattrib(ZRNLprob nlprob, int id, double *value);
ZRNX_API int ZRNLgetstrattrib(ZRNLprob nlprob, int id, char *value);
ZRNX_API int ZRNLgetptrattrib(ZRNLprob nlprob, int id, void **value);
ZRNX_API int ZRNLcopycontrols(ZRNLprob dest, ZRNLprob src);

/* ---- per-problem messages ------------------------------------------------ */

/* msgtype > 0: a line of text (1 information, 3 warning, 4 error);
   msgtype <= 0: output ends, flush buffers. */
typedef void (*ZRNXmessagecb)(ZRNXprob prob, void *data, const char *msg,
                              int len, int msgtype);
ZRNX_API int ZRNXaddcbmessage(ZRNXprob prob, ZRNXmessagecb cb, void *data,
                              int priority);
ZRNX_API int ZRNXremovecbmessage(ZRNXprob prob, ZRNXmessagecb cb, void *data);
typedef void (*ZRNLmessagecb)(ZRNLprob nlprob, void *data, const char *msg,
                              int len, int msgtype);
ZRNX_API int ZRNLsetcbmessage(ZRNLprob nlprob, ZRNLmessagecb cb, void *data);
/* Message codes: status 0 suppresses the lines with that code, 1 shows them
   (the default). */
ZRNX_API int ZRNXgetmessagestatus(ZRNXprob prob, int msgcode, int *status);
ZRNX_API int ZRNXsetmessagestatus(ZRNXprob prob, int msgcode, int status);

#ifdef __cplusplus
}
#endif

#endif /* ZRNX_H */
