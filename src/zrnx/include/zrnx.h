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
typedef struct zrnx_branchobj *ZRNXbranchobject;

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

/* What a control or attribute of any of the lists above, or a per-objective
   control (ZRNXgetobjintcontrol and friends), is, for users: its upper-case
   name, type (1 int, 2 int64, 3 double, 4 string, 5 internal pointer),
   whether it is a control (2: a per-objective control), and for controls the
   default and the accepted range (numeric controls; both 0 otherwise).  The
   texts are static.  An unknown id fails. */
typedef struct {
  const char *name;
  int id;
  int type;
  int is_control;
  long long idefault; /* integer controls */
  double ddefault;    /* double controls */
  const char *sdefault; /* string controls */
  double lo, hi;
  const char *meaning;
} ZRNXcadoc;
ZRNX_API int ZRNXgetcadoc(int id, ZRNXcadoc *doc);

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

/* ---- callbacks of the nonlinear solve -------------------------------------
   ZRNLsetcb<event>(nlprob, f, data) adds f with data to the event's callbacks
   (called in the order they were set); f null removes every callback of the
   event.  Each callback gets the nonlinear problem being solved; an int
   result is read as described with the event (nonzero: the request).
     slpstart, slpend        around a run of successive linear programming;
                             nonzero from slpstart stops the run before it starts
     construct, destroy      when the run has built / is freeing its linearisation
     iterstart, iterend      before / after each iteration of SLP and of the
                             interior point; nonzero stops the run
     itervar(col)            per column with curvature after an accepted SLP
                             step; nonzero keeps the column's step bound as it is
     preupdatelinearization(*ifrepeat)
                             before each SLP linearisation; *ifrepeat is 1 when
                             the point is that of the last one (the step was
                             rejected); nonzero written back resets every step
                             bound to its first value
     cascadestart, cascadeend  around the recomputation of determined columns;
                             nonzero from cascadestart skips it
     cascadevar(col)         before a determined column is recomputed; nonzero
                             leaves the column as it is
     cascadevarfail(col)     when its row could not be met; nonzero puts the
                             column back to its value before the cascade
     coefevalerror(row, col) when an evaluation fails (-1 where the failure is
                             not tied to a row or column); nonzero stops the run
     message                 the nonlinear component's own log lines
     drcol, msjobstart, msjobend, mswinner, slpnode, intsol, optnode, prenode
                             derivative columns, multistart jobs and the MINLP
                             search: kept, and fired where those run. */
typedef int (*ZRNLcascadeendcb)(ZRNLprob nlprob, void *data);
typedef int (*ZRNLcascadestartcb)(ZRNLprob nlprob, void *data);
typedef int (*ZRNLcascadevarcb)(ZRNLprob nlprob, void *data, int col);
typedef int (*ZRNLcascadevarfailcb)(ZRNLprob nlprob, void *data, int col);
typedef int (*ZRNLcoefevalerrorcb)(ZRNLprob nlprob, void *data, int row, int col);
typedef int (*ZRNLconstructcb)(ZRNLprob nlprob, void *data);
typedef int (*ZRNLdestroycb)(ZRNLprob nlprob, void *data);
typedef int (*ZRNLdrcolcb)(ZRNLprob nlprob, void *data, int col, double value, double *newvalue,
                           double lb, double ub);
typedef int (*ZRNLiterendcb)(ZRNLprob nlprob, void *data);
typedef int (*ZRNLiterstartcb)(ZRNLprob nlprob, void *data);
typedef int (*ZRNLitervarcb)(ZRNLprob nlprob, void *data, int col);
/* job: the user pointer given with the multistart job. */
typedef int (*ZRNLmsjobendcb)(ZRNLprob nlprob, void *data, void *job, const char *desc, int *status);
typedef int (*ZRNLmsjobstartcb)(ZRNLprob nlprob, void *data, void *job, const char *desc, int *status);
typedef int (*ZRNLmswinnercb)(ZRNLprob nlprob, void *data, void *job, const char *desc);
typedef int (*ZRNLpreupdatelinearizationcb)(ZRNLprob nlprob, void *data, int *ifrepeat);
typedef int (*ZRNLslpendcb)(ZRNLprob nlprob, void *data);
typedef int (*ZRNLslpnodecb)(ZRNLprob nlprob, void *data);
typedef int (*ZRNLslpstartcb)(ZRNLprob nlprob, void *data);
typedef int (*ZRNLintsolcb)(ZRNLprob nlprob, void *data);
typedef int (*ZRNLoptnodecb)(ZRNLprob nlprob, void *data, int *infeasible);
typedef int (*ZRNLprenodecb)(ZRNLprob nlprob, void *data, int *infeasible);
ZRNX_API int ZRNLsetcbcascadeend(ZRNLprob nlprob, ZRNLcascadeendcb f, void *data);
ZRNX_API int ZRNLsetcbcascadestart(ZRNLprob nlprob, ZRNLcascadestartcb f, void *data);
ZRNX_API int ZRNLsetcbcascadevar(ZRNLprob nlprob, ZRNLcascadevarcb f, void *data);
ZRNX_API int ZRNLsetcbcascadevarfail(ZRNLprob nlprob, ZRNLcascadevarfailcb f, void *data);
ZRNX_API int ZRNLsetcbcoefevalerror(ZRNLprob nlprob, ZRNLcoefevalerrorcb f, void *data);
ZRNX_API int ZRNLsetcbconstruct(ZRNLprob nlprob, ZRNLconstructcb f, void *data);
ZRNX_API int ZRNLsetcbdestroy(ZRNLprob nlprob, ZRNLdestroycb f, void *data);
ZRNX_API int ZRNLsetcbdrcol(ZRNLprob nlprob, ZRNLdrcolcb f, void *data);
ZRNX_API int ZRNLsetcbiterend(ZRNLprob nlprob, ZRNLiterendcb f, void *data);
ZRNX_API int ZRNLsetcbiterstart(ZRNLprob nlprob, ZRNLiterstartcb f, void *data);
ZRNX_API int ZRNLsetcbitervar(ZRNLprob nlprob, ZRNLitervarcb f, void *data);
ZRNX_API int ZRNLsetcbmsjobend(ZRNLprob nlprob, ZRNLmsjobendcb f, void *data);
ZRNX_API int ZRNLsetcbmsjobstart(ZRNLprob nlprob, ZRNLmsjobstartcb f, void *data);
ZRNX_API int ZRNLsetcbmswinner(ZRNLprob nlprob, ZRNLmswinnercb f, void *data);
ZRNX_API int ZRNLsetcbpreupdatelinearization(ZRNLprob nlprob, ZRNLpreupdatelinearizationcb f, void *data);
ZRNX_API int ZRNLsetcbslpend(ZRNLprob nlprob, ZRNLslpendcb f, void *data);
ZRNX_API int ZRNLsetcbslpnode(ZRNLprob nlprob, ZRNLslpnodecb f, void *data);
ZRNX_API int ZRNLsetcbslpstart(ZRNLprob nlprob, ZRNLslpstartcb f, void *data);
ZRNX_API int ZRNLsetcbmessage(ZRNLprob nlprob, ZRNLmessagecb f, void *data);
ZRNX_API int ZRNLsetcbintsol(ZRNLprob nlprob, ZRNLintsolcb f, void *data);
ZRNX_API int ZRNLsetcboptnode(ZRNLprob nlprob, ZRNLoptnodecb f, void *data);
ZRNX_API int ZRNLsetcbprenode(ZRNLprob nlprob, ZRNLprenodecb f, void *data);
/* Stops the running nonlinear solve at its next opportunity (reason as for
   ZRNXinterrupt on the underlying problem). */
ZRNX_API int ZRNLinterrupt(ZRNLprob nlprob, int reason);

/* ---- callbacks of the solve ------------------------------------------------
   Each event has ZRNXaddcb<event>(prob, f, data, priority) and
   ZRNXremovecb<event>(prob, f, data).  Callbacks run in order of priority,
   the highest first, and in the order of registration at equal priority.
   Removing with f null removes every callback of the event; data null
   matches any user data; removing what is not registered changes nothing.
   A callback that registers or removes callbacks of its own event while it
   runs changes only the later firings.  ZRNXcopyprob does not copy
   callbacks; ZRNXcopycallbacks adds those of src to dest.  Each callback gets
   the problem being solved as prob.
   Fired today (HiGHS's run): message (every log line), intsol (each new
   incumbent of a MIP, readable by ZRNXgetmipsol and the mipobjval attribute
   while it runs), miplog (each MIP log line; nonzero return stops the solve
   as a user stop), checktime (at the engine's interrupt checks; nonzero
   return stops the solve with stop_user), beforeobjective and
   afterobjective (around the run of each objective of a sequence; after
   it, that run's results are readable).  The node events (chgbranchobject,
   infnode, newnode, nodecutoff, nodelpsolved, optnode, prenode) and
   preintsol, gapnotify and usersolnotify fire in the library's own
   branch-and-bound, which solves a MIP instead of the engine's MIP when a
   node event has a callback, the problem has branching directives
   (ZRNXloaddirs), or the control TREESEARCH (8900) is 1 (-1: never); it
   fires intsol, miplog and checktime too.  There, while a callback runs,
   ZRNXgetlpsol reads the node's LP solution, ZRNXgetmipsol the incumbent
   (the candidate in preintsol), and the attributes NODES, ACTIVENODES,
   CURRENTNODE (1040), NODEDEPTH (1041, the root at 1), BESTBOUND,
   MIPOBJVAL, LPOBJVAL, MIPSOLUTIONS and MIPGAP the running search.  It
   honours TIMELIMIT, MAXNODES, MIPSOLLIMIT, MIPRELGAP, MIPABSGAP, CUTOFF,
   INTTOL, FEASTOL, OPTTOL, ITERLIMIT (per node LP), OUTPUT and the
   GAPNOTIFY targets (8901-8904); not PRESOLVE, HEURISTICEFFORT, THREADS,
   RANDOMSEED or MIPDETECTSYMMETRY, and not quadratic objectives or rows
   (the solve fails).  The order of the events and what their out-arguments
   do: src/zrnx/tree/search.hpp.  cutlog, mipthread and destroymt are not
   fired; bariteration, barlog and lplog not until the engine path serves
   them.  A callback may not solve its own problem (the
   inner solve fails) nor change it (the solve fails). */
typedef void (*ZRNXbariterationcb)(ZRNXprob prob, void *data, int *action);
typedef int (*ZRNXbarlogcb)(ZRNXprob prob, void *data);
typedef void (*ZRNXchgbranchobjectcb)(ZRNXprob prob, void *data, void *candidate, void **newobject);
typedef int (*ZRNXcutlogcb)(ZRNXprob prob, void *data);
typedef void (*ZRNXdestroymtcb)(ZRNXprob prob, void *data);
typedef void (*ZRNXgapnotifycb)(ZRNXprob prob, void *data, double *relgap, double *absgap,
                                double *objtarget, double *boundtarget);
typedef int (*ZRNXmiplogcb)(ZRNXprob prob, void *data);
typedef void (*ZRNXinfnodecb)(ZRNXprob prob, void *data);
typedef void (*ZRNXintsolcb)(ZRNXprob prob, void *data);
typedef int (*ZRNXlplogcb)(ZRNXprob prob, void *data);
typedef void (*ZRNXmipthreadcb)(ZRNXprob prob, void *data, ZRNXprob threadprob);
typedef void (*ZRNXnewnodecb)(ZRNXprob prob, void *data, int parentnode, int node, int branch);
typedef void (*ZRNXnodecutoffcb)(ZRNXprob prob, void *data, int node);
typedef void (*ZRNXnodelpsolvedcb)(ZRNXprob prob, void *data);
typedef void (*ZRNXoptnodecb)(ZRNXprob prob, void *data, int *infeasible);
typedef void (*ZRNXpreintsolcb)(ZRNXprob prob, void *data, int soltype, int *reject, double *cutoff);
typedef void (*ZRNXprenodecb)(ZRNXprob prob, void *data, int *infeasible);
typedef void (*ZRNXusersolnotifycb)(ZRNXprob prob, void *data, const char *solname, int status);
typedef int (*ZRNXchecktimecb)(ZRNXprob prob, void *data);
typedef void (*ZRNXbeforeobjectivecb)(ZRNXprob prob, void *data);
typedef void (*ZRNXafterobjectivecb)(ZRNXprob prob, void *data);
#define ZRNX_DECLARE_CB(ev)                                                             \
  ZRNX_API int ZRNXaddcb##ev(ZRNXprob prob, ZRNX##ev##cb f, void *data, int priority); \
  ZRNX_API int ZRNXremovecb##ev(ZRNXprob prob, ZRNX##ev##cb f, void *data);
ZRNX_DECLARE_CB(bariteration)
ZRNX_DECLARE_CB(barlog)
ZRNX_DECLARE_CB(chgbranchobject)
ZRNX_DECLARE_CB(cutlog)
ZRNX_DECLARE_CB(destroymt)
ZRNX_DECLARE_CB(gapnotify)
ZRNX_DECLARE_CB(miplog)
ZRNX_DECLARE_CB(infnode)
ZRNX_DECLARE_CB(intsol)
ZRNX_DECLARE_CB(lplog)
ZRNX_DECLARE_CB(mipthread)
ZRNX_DECLARE_CB(newnode)
ZRNX_DECLARE_CB(nodecutoff)
ZRNX_DECLARE_CB(nodelpsolved)
ZRNX_DECLARE_CB(optnode)
ZRNX_DECLARE_CB(preintsol)
ZRNX_DECLARE_CB(prenode)
ZRNX_DECLARE_CB(usersolnotify)
ZRNX_DECLARE_CB(checktime)
ZRNX_DECLARE_CB(beforeobjective)
ZRNX_DECLARE_CB(afterobjective)
#undef ZRNX_DECLARE_CB
ZRNX_API int ZRNXcopycallbacks(ZRNXprob dest, ZRNXprob src);
/* Message codes: status 0 suppresses the lines with that code, 1 shows them
   (the default). */
ZRNX_API int ZRNXgetmessagestatus(ZRNXprob prob, int msgcode, int *status);
ZRNX_API int ZRNXsetmessagestatus(ZRNXprob prob, int msgcode, int status);

/* ---- building and changing the problem ------------------------------------
   Conventions: indices are 0-based ints; counts and start offsets of the
   ...64 calls are int64_t.  Groups (columns, rows, sets, ...) are given by
   start offsets: group k runs from start[k] to start[k+1], the last one to
   the total count, so start needs one entry per group (a further entry
   holding the total is allowed and not read).  Column types: 'C' continuous,
   'I' integer, 'B' binary, 'S' semi-continuous, 'R' semi-integer, 'P'
   partially integer.  Row types: 'L', 'G', 'E', 'R' (rhs - range <= row <=
   rhs), 'N' (free).  Values at or beyond ZRNX_INFINITY are infinite.
   Numbers are checked: NaN is refused everywhere; coefficients (matrix,
   objective and its constant, quadratic, set weights, general constraint
   values, breakpoints) must be finite; a lower bound may be -infinity but
   not +infinity, an upper bound the reverse; the right-hand side of an 'L'
   row may be +infinity, of a 'G' row -infinity, of an 'E' or 'R' row
   neither (a range may be +infinity).  A call that fails changes nothing. */

/* Replaces the whole problem (column-wise matrix; collen may be null, then
   start has ncols + 1 entries and start[ncols] is the number of entries). */
ZRNX_API int ZRNXloadlp(ZRNXprob prob, const char *probname, int ncols, int nrows,
                        const char *rowtype, const double *rhs, const double *range,
                        const double *objcoef, const int *start, const int *collen,
                        const int *rowind, const double *rowcoef, const double *lb,
                        const double *ub);
ZRNX_API int ZRNXloadlp64(ZRNXprob prob, const char *probname, int ncols, int nrows,
                          const char *rowtype, const double *rhs, const double *range,
                          const double *objcoef, const int64_t *start, const int *collen,
                          const int *rowind, const double *rowcoef, const double *lb,
                          const double *ub);

/* New columns: objcoef (objective 0), lb, ub may be null (0, 0, +inf). */
ZRNX_API int ZRNXaddcols64(ZRNXprob prob, int ncols, int64_t ncoefs, const double *objcoef,
                           const int64_t *start, const int *rowind, const double *rowcoef,
                           const double *lb, const double *ub);
/* New rows: rhs and range may be null (0). */
ZRNX_API int ZRNXaddrows64(ZRNXprob prob, int nrows, int64_t ncoefs, const char *rowtype,
                           const double *rhs, const double *range, const int64_t *start,
                           const int *colind, const double *rowcoef);
ZRNX_API int ZRNXdelrows(ZRNXprob prob, int nrows, const int *rowind);
ZRNX_API int ZRNXdelcols(ZRNXprob prob, int ncols, const int *colind);
ZRNX_API int ZRNXdelsets(ZRNXprob prob, int nsets, const int *setind);

/* Names of kind type (1 rows, 2 columns, 3 sets, 4 piecewise-linear
   constraints, 5 general constraints, 6 objectives) for first..last from a
   buffer of consecutive zero-terminated names.  An empty name removes the
   name.  With control 8035 on, a name used by another object of the same
   kind is an error. */
ZRNX_API int ZRNXaddnames(ZRNXprob prob, int type, const char *names, int first, int last);
/* The same for names that are mostly a prefix and a number: name i is prefix
   followed by numbers[i - first] in decimal when that is >= 0, and otherwise
   the next string of the buffer names (which may be null when no number is
   negative).  The library keeps such names as numbers and writes them out
   only when they are read. */
ZRNX_API int ZRNXaddnumberednames(ZRNXprob prob, int type, const char *prefix, const int64_t *numbers,
                                  const char *names, int first, int last);
ZRNX_API int ZRNXaddsetnames(ZRNXprob prob, const char *names, int first, int last);
ZRNX_API int ZRNXsetprobname(ZRNXprob prob, const char *probname);

/* Bound types: 'U' upper, 'L' lower, 'B' both. */
ZRNX_API int ZRNXchgbounds(ZRNXprob prob, int nbounds, const int *colind, const char *bndtype,
                           const double *bndval);
/* Changing a column to 'B' sets its bounds to 0 and 1. */
ZRNX_API int ZRNXchgcoltype(ZRNXprob prob, int ncols, const int *colind, const char *coltype);
/* Threshold of 'S', 'R' and 'P' columns (other types are an error). */
ZRNX_API int ZRNXchgglblimit(ZRNXprob prob, int ncols, const int *colind, const double *limit);
ZRNX_API int ZRNXchgcoef(ZRNXprob prob, int row, int col, double coef);
ZRNX_API int ZRNXchgmcoef(ZRNXprob prob, int ncoefs, const int *rowind, const int *colind,
                          const double *rowcoef);
ZRNX_API int ZRNXchgmcoef64(ZRNXprob prob, int64_t ncoefs, const int *rowind, const int *colind,
                            const double *rowcoef);
ZRNX_API int ZRNXchgrhs(ZRNXprob prob, int nrows, const int *rowind, const double *rhs);
/* Gives the rows a range: they become 'R' rows rhs - range <= row <= rhs. */
ZRNX_API int ZRNXchgrhsrange(ZRNXprob prob, int nrows, const int *rowind, const double *range);
ZRNX_API int ZRNXchgrowtype(ZRNXprob prob, int nrows, const int *rowind, const char *rowtype);

/* Linear objective coefficients of objective 0 (ZRNXchgobj) or objidx
   (ZRNXchgobjn).  Column -1 sets the objective's constant term to minus the
   value given. */
ZRNX_API int ZRNXchgobj(ZRNXprob prob, int ncols, const int *colind, const double *objcoef);
ZRNX_API int ZRNXchgobjn(ZRNXprob prob, int objidx, int ncols, const int *colind,
                         const double *objcoef);
/* 1 minimise, -1 maximise (all objectives). */
ZRNX_API int ZRNXchgobjsense(ZRNXprob prob, int objsense);
/* Appends an objective with the given coefficients, priority and weight. */
ZRNX_API int ZRNXaddobj(ZRNXprob prob, int ncols, const int *colind, const double *objcoef,
                        int priority, double weight);
/* Deletes an objective (the later ones move down; the last one stays). */
ZRNX_API int ZRNXdelobj(ZRNXprob prob, int objidx);

/* Quadratic objective c'x + 1/2 x'Qx, Q symmetric: an entry (i, j, v) sets
   Q[i][j] = Q[j][i] = v (0 removes it). */
ZRNX_API int ZRNXchgqobj(ZRNXprob prob, int col1, int col2, double coef);
ZRNX_API int ZRNXchgmqobj(ZRNXprob prob, int ncoefs, const int *col1, const int *col2,
                          const double *coef);
ZRNX_API int ZRNXchgmqobj64(ZRNXprob prob, int64_t ncoefs, const int *col1, const int *col2,
                            const double *coef);

/* Quadratic part x'Qx of a row, Q symmetric: an entry (i, j, v) adds v to
   Q[i][j] and Q[j][i] (so i != j contributes 2 v x_i x_j). */
ZRNX_API int ZRNXaddqmatrix64(ZRNXprob prob, int row, int64_t ncoefs, const int *col1,
                              const int *col2, const double *coef);
/* Sets Q[i][j] = Q[j][i] = coef of a row (0 removes it). */
ZRNX_API int ZRNXchgqrowcoeff(ZRNXprob prob, int row, int col1, int col2, double coef);
ZRNX_API int ZRNXdelqmatrix(ZRNXprob prob, int row);

/* Special ordered sets: type '1' or '2'; refval (weights) may be null
   (1, 2, 3, ... within each set). */
ZRNX_API int ZRNXaddsets64(ZRNXprob prob, int nsets, int64_t nelems, const char *settype,
                           const int64_t *start, const int *colind, const double *refval);

/* Indicator rows: complement 1 enforces the row when the column is 1, -1
   when it is 0, 0 removes the indicator (colind may then be anything). */
ZRNX_API int ZRNXsetindicators(ZRNXprob prob, int nrows, const int *rowind, const int *colind,
                               const int *complement);
ZRNX_API int ZRNXdelindicators(ZRNXprob prob, int first, int last);

/* General constraints, contype 0 max, 1 min, 2 and, 3 or, 4 abs:
   resultant = max/min(columns..., values...), and/or(binary columns...),
   |column| (exactly one column, no value).  valstart and val may be null. */
ZRNX_API int ZRNXaddgencons64(ZRNXprob prob, int ncons, int64_t ncols, int64_t nvals,
                              const int *contype, const int *resultant, const int64_t *colstart,
                              const int *colind, const int64_t *valstart, const double *val);
ZRNX_API int ZRNXdelgencons(ZRNXprob prob, int ncons, const int *conind);

/* Piecewise-linear constraints resultant = f(col) through the breakpoints
   (xval, yval), xval non-decreasing. */
ZRNX_API int ZRNXaddpwlcons64(ZRNXprob prob, int npwls, int64_t npoints, const int *col,
                              const int *resultant, const int64_t *start, const double *xval,
                              const double *yval);
ZRNX_API int ZRNXdelpwlcons(ZRNXprob prob, int npwls, const int *pwlind);

/* Copies the problem src into dest under a new name (null or empty: the
   source's name); controls are copied by ZRNXcopycontrols. */
ZRNX_API int ZRNXcopyprob(ZRNXprob dest, ZRNXprob src, const char *probname);

/* ---- reading problem data ----------------------------------------------------
   Ranges first..last are inclusive and must lie inside the problem.  Calls
   that return a variable number of entries take the arrays and a capacity
   (maxcoefs, ...) and report the full count: with null arrays only the count
   is returned; otherwise at most capacity entries are written, and start
   offsets (one per row or column in the range plus a final one) are cut to
   what was written. */
ZRNX_API int ZRNXgetrows64(ZRNXprob prob, int64_t *start, int *colind, double *colcoef,
                           int64_t maxcoefs, int64_t *ncoefs, int first, int last);
ZRNX_API int ZRNXgetcols64(ZRNXprob prob, int64_t *start, int *rowind, double *rowcoef,
                           int64_t maxcoefs, int64_t *ncoefs, int first, int last);
ZRNX_API int ZRNXgetcoef(ZRNXprob prob, int row, int col, double *coef);
ZRNX_API int ZRNXgetcoltype(ZRNXprob prob, char *coltype, int first, int last);
ZRNX_API int ZRNXgetrowtype(ZRNXprob prob, char *rowtype, int first, int last);
ZRNX_API int ZRNXgetlb(ZRNXprob prob, double *lb, int first, int last);
ZRNX_API int ZRNXgetub(ZRNXprob prob, double *ub, int first, int last);
/* Thresholds of columns (meaningful for 'S', 'R', 'P'). */
ZRNX_API int ZRNXgetglblimit(ZRNXprob prob, double *limit, int first, int last);
ZRNX_API int ZRNXgetrhs(ZRNXprob prob, double *rhs, int first, int last);
ZRNX_API int ZRNXgetrhsrange(ZRNXprob prob, double *range, int first, int last);
ZRNX_API int ZRNXgetobj(ZRNXprob prob, double *objcoef, int first, int last);
ZRNX_API int ZRNXgetobjn(ZRNXprob prob, int objidx, double *objcoef, int first, int last);
/* The quadratic objective matrix Q column by column, both triangles. */
ZRNX_API int ZRNXgetmqobj(ZRNXprob prob, int *start, int *colind, double *objqcoef,
                          int maxcoefs, int *ncoefs, int first, int last);
ZRNX_API int ZRNXgetmqobj64(ZRNXprob prob, int64_t *start, int *colind, double *objqcoef,
                            int64_t maxcoefs, int64_t *ncoefs, int first, int last);
ZRNX_API int ZRNXgetqobj(ZRNXprob prob, int col1, int col2, double *coef);
ZRNX_API int ZRNXgetqrowcoeff(ZRNXprob prob, int row, int col1, int col2, double *coef);
/* The quadratic matrix of a row, rows first..last of Q, both triangles. */
ZRNX_API int ZRNXgetqrowqmatrix(ZRNXprob prob, int row, int *start, int *colind,
                                double *coef, int maxcoefs, int *ncoefs, int first, int last);
/* The stored entries (i <= j) of a row's quadratic matrix; null arrays give
   the count only. */
ZRNX_API int ZRNXgetqrowqmatrixtriplets(ZRNXprob prob, int row, int *ncoefs, int *col1,
                                        int *col2, double *coef);
/* Rows that have a quadratic part; null rowind gives the count only. */
ZRNX_API int ZRNXgetqrows(ZRNXprob prob, int *nrows, int *rowind);
/* Indicators of rows first..last (complement 0: none). */
ZRNX_API int ZRNXgetindicators(ZRNXprob prob, int *colind, int *complement, int first, int last);
ZRNX_API int ZRNXgetgencons64(ZRNXprob prob, int *contype, int *resultant, int64_t *colstart,
                              int *colind, int64_t maxcols, int64_t *ncols, int64_t *valstart,
                              double *val, int64_t maxvals, int64_t *nvals, int first, int last);
ZRNX_API int ZRNXgetpwlcons64(ZRNXprob prob, int *col, int *resultant, int64_t *start,
                              double *xval, double *yval, int64_t maxpoints, int64_t *npoints,
                              int first, int last);
/* MIP entities: the non-continuous columns (type, index, threshold) and the
   sets (type, start offsets with a final entry, columns, weights).  Any
   array may be null; nentities and nsets give the counts. */
ZRNX_API int ZRNXgetmipentities64(ZRNXprob prob, int *nentities, int *nsets, char *coltype,
                                  int *colind, double *limit, char *settype, int64_t *setstart,
                                  int *setcols, double *refval);
/* Names first..last in slots of 8 * (attribute 1028) + 1 bytes each. */
ZRNX_API int ZRNXgetnames(ZRNXprob prob, int type, char *names, int first, int last);
/* Names first..last packed, each zero-terminated; totalbytes receives the
   size needed; with names null only the size is returned. */
ZRNX_API int ZRNXgetnamelist(ZRNXprob prob, int type, char *names, int maxbytes,
                             int *totalbytes, int first, int last);
/* Index of the object with this name, -1 when there is none. */
ZRNX_API int ZRNXgetindex(ZRNXprob prob, int type, const char *name, int *index);
/* The problem name into a buffer of attribute 1158 bytes. */
ZRNX_API int ZRNXgetprobname(ZRNXprob prob, char *probname);

/* ---- files: problems, bases, solutions, saved problems -------------------- */

/* Problem files.  flags: 'l' LP format, 'm' MPS, 'f' fixed-form MPS; without
   them the extension decides (".lp" LP, anything else free-form MPS).  A
   file name without extension gets ".mps" or ".lp" (tried in that order when
   reading); an empty or null name means the problem name.  Reading replaces
   the problem's model (and forgets its solution) only when the whole file
   was read; a bad file fails with "<file>:<line>: <what is wrong>". */
ZRNX_API int ZRNXreadprob(ZRNXprob prob, const char *filename, const char *flags);
ZRNX_API int ZRNXwriteprob(ZRNXprob prob, const char *filename, const char *flags);

/* Basis files (MPS basis form with XU, XL, UL, LL records); default
   extension ".bss".  Reading sets the starting basis of the next solve. */
ZRNX_API int ZRNXreadbasis(ZRNXprob prob, const char *filename, const char *flags);
ZRNX_API int ZRNXwritebasis(ZRNXprob prob, const char *filename, const char *flags);

/* Solution files of the last solve (the integer solution when there is one,
   else the LP solution).  ZRNXwritesol: comma-separated text (".csv");
   ZRNXwriteprtsol: a printable report (".prt"); ZRNXwritebinsol and
   ZRNXreadbinsol: the library's binary solution file (".sol");
   ZRNXwriteslxsol and ZRNXreadslxsol: a text file of "C name value" lines
   (".slx").  Reading a solution loads it as the problem's current solution
   (an integer solution when the problem has integer columns or sets). */
ZRNX_API int ZRNXwritesol(ZRNXprob prob, const char *filename, const char *flags);
ZRNX_API int ZRNXwriteprtsol(ZRNXprob prob, const char *filename, const char *flags);
ZRNX_API int ZRNXwritebinsol(ZRNXprob prob, const char *filename, const char *flags);
ZRNX_API int ZRNXreadbinsol(ZRNXprob prob, const char *filename, const char *flags);
ZRNX_API int ZRNXwriteslxsol(ZRNXprob prob, const char *filename, const char *flags);
ZRNX_API int ZRNXreadslxsol(ZRNXprob prob, const char *filename, const char *flags);

/* The whole problem (model, names, controls, solution and basis) in the
   library's binary save file: ZRNXsave writes "<problem name>.svf",
   ZRNXsaveas the file given; ZRNXrestore reads "<probname>.svf" (or
   probname itself when it names an existing file) into the problem. */
ZRNX_API int ZRNXsave(ZRNXprob prob);
ZRNX_API int ZRNXsaveas(ZRNXprob prob, const char *filename);
ZRNX_API int ZRNXrestore(ZRNXprob prob, const char *probname, const char *flags);

/* ---- nonlinear component: formulas, variables, rows, files ----------------
   A nonlinear coefficient puts factor * x[col] * formula into a row (factor *
   formula when col is negative, e.g. -1000: no column).  A row may hold
   several, also for the same column.  Formulas are token streams (types and
   values), each ending with an end token (type 0):
     parsed = 1: postfix; a function's arguments follow an argument-list
       marker (type 22, value 0): exp(y) is (22,0) (10,y) (12,16) (0,0);
     parsed = 0: infix with brackets (21 left, 22 right), commas (24, 1)
       between function arguments and op 1 for negation; stored parsed.
   Token types: 1 constant, 10 column, 11 user function, 12 internal function,
   31 operator (1 negation, 2 power, 3 *, 4 /, 5 +, 6 -).  Internal functions:
   13 log, 14 log10, 15 ln, 16 exp, 17 abs, 18 sqrt, 27 sin, 28 cos, 29 tan,
   30 arcsin, 31 arccos, 32 arctan, 33 min, 34 max, 35 pwl (column, then
   pairs of breakpoint values), 46 sign, 49 erf, 50 erfc.
   Deleting rows or columns of the problem renumbers all of this; a column
   that a coefficient or formula uses cannot be deleted (ZRNXdelcols fails).
   Replacing the whole problem (ZRNXloadlp, ZRNXcopyprob, reading) drops it.
   Optimising a problem with nonlinear coefficients is not supported yet. */

/* fstart: ncoefs + 1 offsets into type/value; formula k is tokens fstart[k]
   .. fstart[k+1]-1.  A bad formula fails the whole call, naming it. */
ZRNX_API int ZRNLaddcoefs(ZRNLprob nlprob, int ncoefs, const int *rowind, const int *colind,
                          const double *factor, const int *fstart, int parsed,
                          const int *type, const double *value);
/* The same, replacing all nonlinear coefficients. */
ZRNX_API int ZRNLloadcoefs(ZRNLprob nlprob, int ncoefs, const int *rowind, const int *colind,
                           const double *factor, const int *fstart, int parsed,
                           const int *type, const double *value);
/* Each (row, col) pair deletes one coefficient, the last added of that row
   and column; a pair that finds none fails the call (nothing is deleted). */
ZRNX_API int ZRNLdelcoefs(ZRNLprob nlprob, int ncoefs, const int *rowind, const int *colind);
/* All (row, col) pairs, by row and within a row in the order added; ncoefs
   receives the full count; with null arrays only the count is returned,
   otherwise at most maxcoefs pairs are written. */
ZRNX_API int ZRNLgetcoefs(ZRNLprob nlprob, int *ncoefs, int *rowind, int *colind, int maxcoefs);
/* Factor and formula (parsed = 1: as stored; 0: in unparsed form, bracketed
   where needed) of the last added coefficient of (row, col); ntypes receives the token count; with null
   type/value only factor and count are returned, otherwise at most maxtypes
   tokens are written. */
ZRNX_API int ZRNLgetcoefformula(ZRNLprob nlprob, int row, int col, double *factor, int parsed,
                                int maxtypes, int *ntypes, int *type, double *value);

/* ---- user functions ----------------------------------------------------------
   A user function computes one value from nin inputs; formulas call it with
   a user-function token (type 11) whose value is the index that
   ZRNLadduserfunction returned (0, 1, ... in the order of registration).
   kind ZRNL_USERFUNC_VALUE: fn is a ZRNLuserfuncvalue, which returns the
     value; it reports a failure by calling ZRNLsetfunctionerror on the
     nonlinear problem before it returns.
   kind ZRNL_USERFUNC_DERIV: fn is a ZRNLuserfuncderiv, which writes the value
     and, when deltas is not null, the partial derivative for every input
     whose delta is nonzero; it returns 0, or nonzero for a failure.
   The library may call a function from any of its threads, with the context
   given at registration. */
#define ZRNL_USERFUNC_VALUE 2
#define ZRNL_USERFUNC_DERIV 5
typedef double (*ZRNLuserfuncvalue)(const double *values, void *context);
typedef int (*ZRNLuserfuncderiv)(const double *values, const double *deltas, double *value,
                                 double *partials, void *context);
/* nout must be 1 and options 0 (no others are defined yet). */
ZRNX_API int ZRNLadduserfunction(ZRNLprob nlprob, const char *name, int kind, int nin, int nout,
                                 int options, void (*fn)(void), void *context, int *index);
/* Name (a buffer of at least 64 bytes), kind and number of inputs of a
   registered function; any output may be null. */
ZRNX_API int ZRNLgetuserfunction(ZRNLprob nlprob, int index, char *name, int *kind, int *nin);
/* Points registered function index at another entry (fn, when not null;
   it must be of the same kind) and context.  Used after ZRNLcopyprob, which
   gives the copy the same functions with the same contexts. */
ZRNX_API int ZRNLchguserfunction(ZRNLprob nlprob, int index, void (*fn)(void), void *context);
/* Called by a value-only function to report that it could not compute. */
ZRNX_API int ZRNLsetfunctionerror(ZRNLprob nlprob);
/* Calls function index at values as the solver does: the value into *value,
   and with deltas (nin entries) not null the partial derivatives into
   partials (nin entries; those of zero deltas are left as they were).  A
   value-only function given deltas fails.  A function that reports failure
   fails the call, naming it. */
ZRNX_API int ZRNLevaluserfunction(ZRNLprob nlprob, int index, const double *values,
                                  const double *deltas, double *value, double *partials);

/* Nonlinear variable record of a column; every null argument is left as it
   is.  detrow -1 detaches the column from its determining row. */
ZRNX_API int ZRNLchgvar(ZRNLprob nlprob, int col, const int *detrow, const double *initstepbound,
                        const double *stepbound, const double *penalty, const double *damp,
                        const double *initial, const double *value, const int *tolset,
                        const int *history, const int *converged, const int *vartype);
/* Any output may be null.  A column without a record reads detrow -1,
   updaterow -1 and zeros. */
ZRNX_API int ZRNLgetvar(ZRNLprob nlprob, int col, int *detrow, double *initstepbound,
                        double *stepbound, double *penalty, double *damp, double *initial,
                        double *value, int *tolset, int *history, int *converged, int *vartype,
                        int *delta, int *penaltydelta, int *updaterow, double *oldvalue);
/* Drops the records of the columns (the columns themselves stay). */
ZRNX_API int ZRNLdelvars(ZRNLprob nlprob, int ncols, const int *colind);
/* Status word of a row (0 until set; bit 11, 0x800, marks a row that carries
   the objective). */
ZRNX_API int ZRNLgetrowstatus(ZRNLprob nlprob, int row, int *status);
ZRNX_API int ZRNLchgrowstatus(ZRNLprob nlprob, int row, int status);

/* Back to an editable state: clear bit 0 (built) and bit 29 (presolved) of
   the state word, attribute 12062. */
ZRNX_API int ZRNLunconstruct(ZRNLprob nlprob);
ZRNX_API int ZRNLpostsolve(ZRNLprob nlprob);

/* Copies the coefficients, variable records and row statuses of src into
   dest, whose problem must already hold the rows and columns they refer to
   (copy the problems with ZRNXcopyprob first). */
ZRNX_API int ZRNLcopyprob(ZRNLprob dest, ZRNLprob src);

/* The solution of the last solve (as ZRNXgetlpsol gives it): values,
   slacks, duals and reduced costs; any output may be null. */
ZRNX_API int ZRNLgetslpsol(ZRNLprob nlprob, double *x, double *slack, double *duals,
                           double *djs);
/* Initial values of columns for the next nonlinear solve: the initial value
   of their nonlinear variable records (as ZRNLchgvar sets it).  A solve
   starts at 0 for columns without one, and moves the start into the bounds. */
ZRNX_API int ZRNXnlpsetinitval(ZRNXprob prob, int ncols, const int *colind, const double *initial);

/* The whole problem with its nonlinear part in the library's text format
   (described in src/zrnx/nl/nlfile.hpp).  Reading replaces the problem and
   its nonlinear part, or leaves both as they were when the file is bad.
   No flags are defined yet; flags may be null. */
ZRNX_API int ZRNLwriteprob(ZRNLprob nlprob, const char *filename, const char *flags);
ZRNX_API int ZRNLreadprob(ZRNLprob nlprob, const char *filename, const char *flags);

/* ---- Nonlinear variables, derivative columns, rows and tolerance sets ---- */
/* Variable records of columns (see ZRNLchgvar): vartype (a bit word kept for
   the caller), detrow (-1: none), seqnum (order of the column in cascading,
   0: by index), tolindex (a tolerance set, 0: none), the initial value and
   the first step bound (0: the control's).  addvars changes the records of
   the columns given; loadvars first drops every record.  Any array but
   colind may be null (the field is left, or its default taken). */
ZRNX_API int ZRNLaddvars(ZRNLprob nlprob, int ncols, const int *colind, const int *vartype,
                         const int *detrow, const int *seqnum, const int *tolindex,
                         const double *initvalue, const double *stepbound);
ZRNX_API int ZRNLloadvars(ZRNLprob nlprob, int ncols, const int *colind, const int *vartype,
                          const int *detrow, const int *seqnum, const int *tolindex,
                          const double *initvalue, const double *stepbound);
/* Delta of a column for finite differences: type 0 absolute, 1 relative to
   the column's value; the value must be positive. */
ZRNX_API int ZRNLchgdeltatype(ZRNLprob nlprob, int ncols, const int *colind,
                              const int *deltatype, const double *value);
/* Newton steps of this column's cascade (0: the control's). */
ZRNX_API int ZRNLchgcascadenlimit(ZRNLprob nlprob, int col, int limit);
/* Derivative columns: a fixed value of the derivative of a row in a column,
   used instead of the computed one.  adddfs adds or replaces, loaddfs first
   drops all.  chgdf sets the value of (col, row) to *value and leaves the
   previous one (0 when none was set) in *value; getdf reads it. */
ZRNX_API int ZRNLadddfs(ZRNLprob nlprob, int ndfs, const int *colind, const int *rowind,
                        const double *value);
ZRNX_API int ZRNLloaddfs(ZRNLprob nlprob, int ndfs, const int *colind, const int *rowind,
                         const double *value);
ZRNX_API int ZRNLchgdf(ZRNLprob nlprob, int col, int row, double *value);
ZRNX_API int ZRNLgetdf(ZRNLprob nlprob, int col, int row, double *value);
/* Weight of a row's violation in the penalty of a nonlinear solve (1 until
   set; must be positive). */
ZRNX_API int ZRNLchgrowwt(ZRNLprob nlprob, int row, double weight);
ZRNX_API int ZRNLgetrowwt(ZRNLprob nlprob, int row, double *weight);
/* Facts about a row or a column, by info type (ZRNL_ROWINFO_..., ZRNL_COLINFO_...).
   The value is written to *value; *isinteger (may be null) tells whether it
   is an integer. */
#define ZRNL_ROWINFO_STATUS 1  /* status word */
#define ZRNL_ROWINFO_WEIGHT 2  /* penalty weight */
#define ZRNL_ROWINFO_NCOEFS 3  /* nonlinear coefficients of the row */
#define ZRNL_ROWINFO_NDFS 4    /* derivative columns of the row */
#define ZRNL_COLINFO_DETROW 1      /* determining row */
#define ZRNL_COLINFO_INITVALUE 2   /* initial value */
#define ZRNL_COLINFO_STEPBOUND 3   /* first step bound */
#define ZRNL_COLINFO_TOLSET 4      /* tolerance set */
#define ZRNL_COLINFO_SEQNUM 5      /* cascading sequence number */
#define ZRNL_COLINFO_CASCADELIMIT 6
#define ZRNL_COLINFO_DELTATYPE 7
#define ZRNL_COLINFO_DELTA 8       /* delta value */
#define ZRNL_COLINFO_NCOEFS 9      /* nonlinear coefficients in the column */
ZRNX_API int ZRNLgetrowinfo(ZRNLprob nlprob, int infotype, int row, double *value, int *isinteger);
ZRNX_API int ZRNLgetcolinfo(ZRNLprob nlprob, int infotype, int col, double *value, int *isinteger);
/* Tolerance sets, numbered from 1: groups of ZRNL_TOLSET_SIZE values, each
   in use when its bit in the set's status word is on.  A column whose record
   names a set converges under its values 0 (absolute step) and 1 (relative
   step) where they are in use, instead of the controls'; values 2 to 8 are
   kept for the caller.  addtolsets appends nsets sets (all in use),
   loadtolsets replaces all, deltolsets deletes sets (records naming a
   deleted set go back to 0, later sets move down). */
#define ZRNL_TOLSET_SIZE 9
ZRNX_API int ZRNLaddtolsets(ZRNLprob nlprob, int nsets, const double *tols);
ZRNX_API int ZRNLloadtolsets(ZRNLprob nlprob, int nsets, const double *tols);
ZRNX_API int ZRNLdeltolsets(ZRNLprob nlprob, int nsets, const int *setind);
ZRNX_API int ZRNLchgtolset(ZRNLprob nlprob, int set, int status, const double *tols);
ZRNX_API int ZRNLgettolset(ZRNLprob nlprob, int set, int *status, double *tols);

/* Saving a problem with its nonlinear part: the library's save file of
   ZRNXsave/ZRNXsaveas (model, names, controls, solution, basis) and, beside
   it under the same name with ".nl" appended, the nonlinear problem file of
   ZRNLwriteprob with the formulas, variable records and row statuses (none
   when the nonlinear part is empty; an older one is removed then).
   ZRNLrestore reads the save file ("<probname>.svf", or probname itself
   when it names a file) and its companion: the problem and its nonlinear
   part are replaced together; without a companion the nonlinear part is
   emptied.  A companion whose model differs from the save file's fails the
   call, which then changes nothing. */
ZRNX_API int ZRNLsave(ZRNLprob nlprob);
ZRNX_API int ZRNLsaveas(ZRNLprob nlprob, const char *filename);
ZRNX_API int ZRNLrestore(ZRNLprob nlprob, const char *probname, const char *flags);
/* The solution file of ZRNXwriteslxsol.  A problem with nonlinear formulas
   has a solution only after a nonlinear run; until then the call fails and
   writes nothing. */
ZRNX_API int ZRNLwriteslxsol(ZRNLprob nlprob, const char *filename, const char *flags);

/* ---- nonlinear coefficients and formulas: single changes, text, evaluation --
   Formula text: infix with + - * / ^, unary minus, brackets, numbers,
   columns by name and functions by name with bracketed arguments separated
   by commas (internal functions in any case, user functions by their exact
   name): "x * y ^ 2 + EXP(z)".  Text written by the library reads back as
   the same tokens.  String outputs follow copyOut's rule: a buffer of
   maxbytes (cut to fit, always terminated), textbytes receives the full
   length + 1; a null buffer gives the length only.
   The coefficient (row, col) of the change calls is the last added one of
   that row and column; it becomes factor * formula, or is added when there
   is none.  A null factor keeps the factor (1 for a new coefficient); a null
   formula (or none of its tokens) keeps the formula (the coefficient must exist
   then).  A formula in
   tokens is ntypes tokens, the last of them its end token. */
ZRNX_API int ZRNLchgcoef(ZRNLprob nlprob, int row, int col, const double *factor, int parsed, int ntypes,
                         const int *type, const double *value);
ZRNX_API int ZRNLchgccoef(ZRNLprob nlprob, int row, int col, const double *factor, const char *formula);
ZRNX_API int ZRNLgetccoef(ZRNLprob nlprob, int row, int col, double *factor, char *formula, int maxbytes,
                          int *textbytes);
/* Values at the current point: the last solution, or without one the
   initial values of the variable records (0 for other columns).  A
   coefficient evaluates to factor * x_col * formula (without x_col when it
   has no column). */
ZRNX_API int ZRNLevaluatecoef(ZRNLprob nlprob, int row, int col, double *value);
ZRNX_API int ZRNLevaluateformula(ZRNLprob nlprob, int parsed, int ntypes, const int *type, const double *value,
                                 double *result);
/* The same on the problem's handle (its nonlinear problem must exist). */
ZRNX_API int ZRNXslpchgcoef(ZRNXprob prob, int row, int col, const double *factor, int parsed, int ntypes,
                            const int *type, const double *value);
ZRNX_API int ZRNXslpchgcoefstr(ZRNXprob prob, int row, int col, const double *factor, const char *formula);
ZRNX_API int ZRNXslpgetcoefformula(ZRNXprob prob, int row, int col, double *factor, int parsed, int maxtypes,
                                   int *ntypes, int *type, double *value);
ZRNX_API int ZRNXslpgetcoefstr(ZRNXprob prob, int row, int col, double *factor, char *formula, int maxbytes,
                               int *textbytes);
/* The formula of a row is its nonlinear part (its linear and quadratic parts
   stay where they are): the sum of its coefficients factor * x_col *
   formula, the constant 0 for a row without one.  Changing it replaces all
   of the row's coefficients by one without a column. */
ZRNX_API int ZRNXnlpchgformula(ZRNXprob prob, int row, int parsed, int ntypes, const int *type,
                               const double *value);
ZRNX_API int ZRNXnlpchgformulastr(ZRNXprob prob, int row, const char *formula);
ZRNX_API int ZRNXnlpgetformula(ZRNXprob prob, int row, int parsed, int maxtypes, int *ntypes, int *type,
                               double *value);
ZRNX_API int ZRNXnlpgetformulastr(ZRNXprob prob, int row, char *formula, int maxbytes, int *textbytes);

/* ---- nonlinear solving and analysis -------------------------------------------
   ZRNLnlpoptimize solves as ZRNXoptimize does.  ZRNLconstruct builds the
   model (compiles every formula) and sets state bit 0.  ZRNLcascadeorder logs
   the order in which determined columns (variable records with a
   determining row) are computed, failing on a cycle; ZRNLcascade computes
   them in that order at the current point from their equality rows, in which
   they must enter linearly, into the records' values.  ZRNLreinitialize
   returns to the state before any solve (records' values to their initial
   values, histories, convergence marks and deltas cleared, results and the
   nonlinear status reset); ZRNLsetcurrentiv makes the solution the initial
   values.  ZRNLpresolve, ZRNLscaling, ZRNLupdatelinearization and
   ZRNLfixpenalties are not supported yet.
   Checks (rows and bounds reached within the feasibility tolerance, 12101):
   ZRNLvalidatevector: at x (one value per column), the sum of violations of
   rows and bounds, the same with each row's violation divided by max(1, its
   largest |derivative|), and the objective.  ZRNLvalidate: the same at the
   solution into attributes 12184, 12185, with a log line; ZRNLvalidaterow
   logs one row at the solution.  ZRNLvalidatekkt: the KKT conditions at the
   solution with its duals (d objective / d row bound) and reduced costs
   (mode 0; mode 1 computes the reduced costs g - J'y from the duals, and
   updatemult 1 stores them); the largest primal violation, stationarity
   residual and sign/complementarity violation go into attributes 12180,
   12181, 12182, and 12183 is 1 when primal <= feasibility tolerance and the
   others <= violtarget * max(1, largest |objective derivative|) (violtarget
   <= 0: the optimality tolerance, 12102); respectbasis must be 0. */
ZRNX_API int ZRNLnlpoptimize(ZRNLprob nlprob, const char *flags);
ZRNX_API int ZRNLconstruct(ZRNLprob nlprob);
ZRNX_API int ZRNLpresolve(ZRNLprob nlprob);
ZRNX_API int ZRNLscaling(ZRNLprob nlprob);
ZRNX_API int ZRNLcascade(ZRNLprob nlprob);
ZRNX_API int ZRNLcascadeorder(ZRNLprob nlprob);
ZRNX_API int ZRNLreinitialize(ZRNLprob nlprob);
ZRNX_API int ZRNLsetcurrentiv(ZRNLprob nlprob);
ZRNX_API int ZRNLupdatelinearization(ZRNLprob nlprob);
ZRNX_API int ZRNLfixpenalties(ZRNLprob nlprob, int *status);
ZRNX_API int ZRNLvalidate(ZRNLprob nlprob);
ZRNX_API int ZRNLvalidatekkt(ZRNLprob nlprob, int mode, int respectbasis, int updatemult, double violtarget);
ZRNX_API int ZRNLvalidaterow(ZRNLprob nlprob, int row);
ZRNX_API int ZRNLvalidatevector(ZRNLprob nlprob, const double *x, double *suminf, double *sumscaledinf,
                                double *objective);
ZRNX_API int ZRNLprintmemory(ZRNLprob nlprob);
ZRNX_API int ZRNLprintevalinfo(ZRNLprob nlprob);

/* ---- solving, results and the control of a run ----------------------------
   Statuses use the values of the module constants: solve status 0 unstarted,
   1 stopped, 2 failed, 3 completed; solution status 0 not found, 1 optimal,
   2 feasible, 3 infeasible, 4 unbounded.  Flags: 'p' primal simplex, 'd'
   dual simplex, 'b' barrier, 'n' network (dual simplex); empty or null: the
   LP algorithm control decides.  Result vectors are indexed by the user's
   columns and rows; an array argument given as null is skipped.
   ZRNXoptimize solves a problem with nonlinear formulas with the nonlinear
   solver (control NLSOLVER of the nonlinear problem): a local optimum is
   reported with solution status 2 (feasible) and nonlinear status 1. */
ZRNX_API int ZRNXoptimize(ZRNXprob prob, const char *flags, int *solvestatus, int *solstatus);
/* The continuous relaxation (integrality, semi-continuity and the binaries
   of rewritten constraints dropped). */
ZRNX_API int ZRNXlpoptimize(ZRNXprob prob, const char *flags);
ZRNX_API int ZRNXmipoptimize(ZRNXprob prob, const char *flags);
/* Stops a running solve at the next opportunity (any thread); reason is a
   stop_* value (<= 0: stop_user).  The solve ends with solve status 1. */
ZRNX_API int ZRNXinterrupt(ZRNXprob prob, int reason);
/* Every log line of the problem also goes to this file (null or "": none). */
ZRNX_API int ZRNXsetlogfile(ZRNXprob prob, const char *filename);

ZRNX_API int ZRNXgetlpsol(ZRNXprob prob, double *x, double *slack, double *duals, double *djs);
/* Values of one column (x, dj) and one row (slack, dual); an index is only
   checked when one of its outputs is asked for. */
ZRNX_API int ZRNXgetlpsolval(ZRNXprob prob, int col, int row, double *x, double *slack,
                             double *dual, double *dj);
ZRNX_API int ZRNXgetmipsol(ZRNXprob prob, double *x, double *slack);
ZRNX_API int ZRNXgetmipsolval(ZRNXprob prob, int col, int row, double *x, double *slack);
/* Sets the current LP solution (x required; missing slacks and reduced
   costs are computed, missing duals are zero); status 0. */
ZRNX_API int ZRNXloadlpsol(ZRNXprob prob, const double *x, const double *slack,
                           const double *duals, const double *djs, int *status);
/* Status 0: the point is feasible and becomes the integer solution and the
   start of the next MIP solve; 1: it is not feasible and is ignored. */
ZRNX_API int ZRNXloadmipsol(ZRNXprob prob, const double *x, int *status);
/* A starting solution for the next MIP solve: length values for the columns
   colind, or for all columns when colind is null. */
ZRNX_API int ZRNXaddmipsol(ZRNXprob prob, int length, const double *solval, const int *colind,
                           const char *name);

/* Basis statuses: 0 nonbasic at lower bound, 1 basic, 2 nonbasic at upper
   bound, 3 superbasic (free, nonbasic); a row's status describes its
   activity against its limits. */
ZRNX_API int ZRNXgetbasis(ZRNXprob prob, int *rowstat, int *colstat);
ZRNX_API int ZRNXgetbasisval(ZRNXprob prob, int row, int col, int *rowstat, int *colstat);
/* The basis the next LP solve starts from. */
ZRNX_API int ZRNXloadbasis(ZRNXprob prob, const int *rowstat, const int *colstat);

/* Calculations on a given point (solution null: the current solution).
   Objective values include the objective's constant. */
ZRNX_API int ZRNXcalcobjective(ZRNXprob prob, const double *solution, double *objval);
ZRNX_API int ZRNXcalcobjn(ZRNXprob prob, int objidx, const double *solution, double *objval);
/* slack = rhs - activity. */
ZRNX_API int ZRNXcalcslacks(ZRNXprob prob, const double *solution, double *slacks);
/* dj = c + Qx - A'duals. */
ZRNX_API int ZRNXcalcreducedcosts(ZRNXprob prob, const double *duals, const double *solution,
                                  double *djs);
/* property: 0/1 absolute/relative primal infeasibility, 2/3 absolute/
   relative dual infeasibility, 4 largest fractionality of an integer
   column. */
ZRNX_API int ZRNXcalcsolinfo(ZRNXprob prob, const double *solution, const double *duals,
                             int property, double *value);
/* Infeasible columns (bounds), rows (limits), rows (dual sign) and columns
   (reduced cost sign) of the current solution: counts, and index lists
   where the arrays are given. */
ZRNX_API int ZRNXgetinfeas(ZRNXprob prob, int *npv, int *nps, int *nds, int *ndv, int *mx,
                           int *mslack, int *mdual, int *mdj);
/* Certificates of the last LP solve: a primal ray (per column) of an
   unbounded LP, a dual ray (per row) of an infeasible one.  hasray tells
   whether there is one; with ray null only hasray is set. */
ZRNX_API int ZRNXgetprimalray(ZRNXprob prob, double *ray, int *hasray);
ZRNX_API int ZRNXgetdualray(ZRNXprob prob, double *ray, int *hasray);
/* Index, rows first then columns, of the column along which the last LP
   solve found the problem unbounded; -1 when there is none. */
ZRNX_API int ZRNXgetunbvec(ZRNXprob prob, int *junb);

/* Fixes the MIP entities at their values in the integer solution of the last
   solve (which must belong to the problem as it stands): both bounds of each
   non-continuous column become its value, rounded for the integer types.
   options 0: every entity; 1: binary columns only.  Sets stay as they are. */
ZRNX_API int ZRNXfixmipentities(ZRNXprob prob, int options);

/* Scaling by powers of two: rowscale[i] and colscale[j] are exponents
   (-64..64).  Solving then hands the engine the model with row i multiplied
   by 2^rowscale[i] and column j replaced by 2^colscale[j] times a scaled
   column (matrix, bounds, objective, quadratic parts and right-hand sides
   scaled accordingly); solution, slacks, duals and reduced costs come back
   in the problem's own units.  A null array means no scaling on that side;
   all zeros remove the scaling.  Integer columns (types I, B, R) keep scale
   1: scaling would change which values are integral.  The exponents follow row and
   column deletions; new rows and columns get 0. */
ZRNX_API int ZRNXscale(ZRNXprob prob, const int *rowscale, const int *colscale);

/* Rows and columns that must reach the engine as they are: nothing the
   library does before the engine (leaving out rows without limits,
   presolving) drops or merges them.  Replaces the secured sets given before;
   indices are checked; the sets follow deletions and are copied by
   ZRNXcopyprob.  Replacing the whole problem drops them. */
ZRNX_API int ZRNXloadsecurevecs(ZRNXprob prob, int nrows, int ncols, const int *rowind,
                                const int *colind);

/* ---- infeasibility analysis and repair -------------------------------------
   An IIS (irreducible infeasible subsystem) is a set of rows, bounds, sets,
   general and piecewise-linear constraints that has no solution, while
   every proper subset of it has one.  Integrality always holds: an IIS of a
   problem with integer columns has no integer solution.  The bounds of 'S',
   'R' and 'P' columns, of the columns of sets, general and piecewise-linear
   constraints and of indicator rows (with their indicator columns) are never
   members (those structures are rewritten with their bounds).  An IIS has
   no members at all when the infeasibility lies only in what never is one
   (an integer column of a set whose bounds hold no integer, for example).
   The library finds IIS with a deletion filter over its own solves (every
   member is proved necessary by a solve); for a plain LP the filter starts
   from the rows and bounds of the engine's infeasibility proof.  The solves use the problem's controls with
   output off; ZRNXinterrupt and SIGINT stop a search or a repair at the next
   opportunity (inside a solve too); a search (one call) makes at most 20000
   solves.

   IIS are numbered 1, 2, ... in the order found and belong to the problem as
   it stood when they were found: any change of the problem forgets them.

   Status of ZRNXiisfirst and ZRNXiisnext: 0 an IIS was found, 1 there is
   none (the problem is feasible, or every IIS has been found), 2 the search
   stopped (interrupt, work limit, a solve that did not finish). */

/* Forgets earlier IIS and finds one.  mode 1: an IIS; mode 0: an infeasible
   subsystem that is not reduced (the rows and bounds of the engine's proof
   for a plain LP, otherwise the whole problem); ZRNXiisnext, ZRNXiisall and
   ZRNXiisisolations then fail until ZRNXiisfirst runs with mode 1. */
ZRNX_API int ZRNXiisfirst(ZRNXprob prob, int mode, int *status);
/* One more IIS, different from those found: it leaves out one member of each
   IIS found and more. */
ZRNX_API int ZRNXiisnext(ZRNXprob prob, int *status);
/* Every IIS (starting with ZRNXiisfirst when none was found); fails when the
   search stopped, keeping the IIS found so far. */
ZRNX_API int ZRNXiisall(ZRNXprob prob);
/* Number of IIS found and, for IIS k (entry k - 1 of each array, which may
   be null), its numbers of row entries and column entries (as
   ZRNXgetiisdata gives them), the smallest total violation of its members
   (sum of the amounts by which its row sides and bounds must move) and the
   number of members violated at that point. */
ZRNX_API int ZRNXiisstatus(ZRNXprob prob, int *iiscount, int *nrows, int *ncols, double *suminfeas,
                           int *numinfeas);
/* Determines which members of IIS num are isolated: in no other IIS of the
   problem.  Searches every IIS aside (the list of ZRNXiisstatus does not
   change); fails, determining nothing, when that search stops. */
ZRNX_API int ZRNXiisisolations(ZRNXprob prob, int num);
/* Forgets every IIS. */
ZRNX_API int ZRNXiisclear(ZRNXprob prob);
/* IIS num.  Rows: one entry per row, set, general or piecewise-linear
   constraint: rowind its index (a row, set or constraint index) and contype
   its letter: 'L' the upper side of the row takes part, 'G' the lower side,
   'E' both, 'I' an indicator row, '1'/'2' a set of that type, 'X' a general
   constraint, 'W' a piecewise-linear constraint.  Columns: one entry per
   column, bndtype 'L' its lower bound, 'U' its upper bound, 'B' both.
   duals and djs: the multipliers of the infeasibility proof (the duals of the
   smallest violation of the members) for a problem without integer columns,
   sets or rewritten constraints, else 0.  isolationrows/isolationcols: 1
   isolated, 0 not, 2 not determined yet (see ZRNXiisisolations).  nrows and
   ncols receive the counts; every array may be null. */
ZRNX_API int ZRNXgetiisdata(ZRNXprob prob, int num, int *nrows, int *ncols, int *rowind, int *colind,
                            char *contype, char *bndtype, double *duals, double *djs, char *isolationrows,
                            char *isolationcols);
/* Writes IIS num.  filetype 0: the IIS as a problem file (its rows with the
   sides that take part, its sets and constraints, the columns they use with
   the bounds of the IIS, a zero objective; names kept; flags as
   ZRNXwriteprob); 1: a comma-separated list of its members (default
   extension ".csv"; columns kind, name, type, dual, isolated). */
ZRNX_API int ZRNXiiswrite(ZRNXprob prob, int num, const char *filename, int filetype, const char *flags);

/* Repair: the smallest weighted relaxation of rows and bounds that makes the
   problem feasible.  A preference says how willing a row side or bound is to
   move: one unit of violation costs 1/preference; a preference of 0 means it
   may not move.  lepref: the upper side of rows (L, E, R rows); gepref: the
   lower side (G, E, R rows); lbpref, ubpref: the lower and upper bounds of
   columns.  A null preference array means 0 for all.  The bounds of 'S', 'R'
   and 'P' columns never move; integrality, sets and general and
   piecewise-linear constraints hold.  Penalty 's' minimises the sum of the
   weighted violations, 'q' the sum of their weighted squares ('n', the
   number of relaxed rows and bounds, is not supported yet).
   phase2: 'n' (or ' ', 0) none; 'o' then optimises the problem's objective
   over the relaxed problem with the penalty at most (1 + delta) times its
   minimum; 'f' optimises the objective with every violation at most the
   amount the first phase found.
   The relaxed solution becomes the problem's solution (ZRNXgetlpsol; also
   ZRNXgetmipsol for a problem with entities or rewritten constraints); its
   slacks are taken against the problem's own rows, so they show the
   violations; the statuses and attributes describe the relaxed solve; no
   duals.  A log line gives the number of relaxed rows and bounds and the
   total violation (flag 'v': also a line for each).
   status: 0 relaxed problem solved; 1 even the relaxation allowed is
   infeasible (nothing changes); 2 the second phase is unbounded; 3 a limit or
   an interrupt stopped a solve; 4 a solve failed.  With 2 to 4 after a
   solved first phase, the first phase's solution is left. */
/* The same preference for all rows and bounds of a kind; flags: 0, ' ' or
   'v'. */
ZRNX_API int ZRNXrepairinfeas(ZRNXprob prob, int *status, char penalty, char phase2, char flags,
                              double lepref, double gepref, double lbpref, double ubpref, double delta);
/* Preferences per row and column; flags: the penalty letter ('s' default,
   'q') and 'v'. */
ZRNX_API int ZRNXrepairweightedinfeas(ZRNXprob prob, int *status, const double *lepref,
                                      const double *gepref, const double *lbpref, const double *ubpref,
                                      char phase2, double delta, const char *flags);
/* As ZRNXrepairweightedinfeas, with the largest violation of each row side
   and bound (null: no limit; 0: may not move). */
ZRNX_API int ZRNXrepairweightedinfeasbounds(ZRNXprob prob, int *status, const double *lepref,
                                            const double *gepref, const double *lbpref,
                                            const double *ubpref, const double *lerelax,
                                            const double *gerelax, const double *lbrelax,
                                            const double *ubrelax, char phase2, double delta,
                                            const char *flags);
/* ---- branching directions, strong branching and tuning --------------------
   Branching directives are kept with the problem: per column a priority
   (0..1000, smaller is branched on first; a column without a directive counts
   as 500), the branch to explore first ('U' up, 'D' down, 'N' no preference)
   and pseudo-costs per unit of change up and down (finite, >= 0; 0: none
   given).  They follow column deletions (a deleted column's directive goes),
   are copied by ZRNXcopyprob and dropped when the whole problem is replaced.
   The engine's branch-and-bound cannot take them: they take effect in the
   library's own tree search, which is not built yet, so for now they change
   no solve. */
/* Replaces all directives (ndirs 0 removes them).  Null arrays take the
   defaults (500, 'N', 0, 0); a column may appear once. */
ZRNX_API int ZRNXloaddirs(ZRNXprob prob, int ndirs, const int *colind, const int *priority, const char *dir,
                          const double *uppseudo, const double *downpseudo);
/* The same for the columns of the presolved problem; the library keeps no
   reduced copy of a problem, so these are the problem's own columns. */
ZRNX_API int ZRNXloadpresolvedirs(ZRNXprob prob, int ndirs, const int *colind, const int *priority,
                                  const char *dir, const double *uppseudo, const double *downpseudo);
/* Sets only the branch to explore first of the columns given: dir[k] > 0
   up, < 0 down, 0 no preference (dir null: up for all); their other settings
   stay, columns without a directive get one with priority 500. */
ZRNX_API int ZRNXloadbranchdirs(ZRNXprob prob, int ncols, const int *colind, const int *dir);
/* The directives in column order: their number into *ndirs and, for the
   arrays given (each of *ndirs entries; ask the number first), the values. */
ZRNX_API int ZRNXgetdirs(ZRNXprob prob, int *ndirs, int *colind, int *priority, char *dir, double *uppseudo,
                         double *downpseudo);
/* Directions files (default extension .dir; format in src/zrnx/io/FORMATS.md):
   reading replaces all directives, or none when the file is bad. */
ZRNX_API int ZRNXreaddirs(ZRNXprob prob, const char *filename);
ZRNX_API int ZRNXwritedirs(ZRNXprob prob, const char *filename);

/* Strong branching: for each k, the LP relaxation with bound bndtype[k]
   ('L', 'U' or 'B') of column colind[k] set to bndval[k] (the other bounds as
   they are), solved by the dual simplex from the problem's basis (that of
   the last LP solve, else the one loaded for the next solve; without one the
   call fails) for at most iterlim iterations.  objval[k] receives the
   objective value there and status[k] an lp_* status: 1 optimal, 2
   infeasible (objval +1e20 when minimising, -1e20 when maximising), 4
   unfinished (the iteration limit came first: objval is the objective of the
   basis reached, a bound on the optimum), 5 unbounded, 0 not started (an
   interrupt stopped the call before).  The problem's model and results do not
   change.  Quadratic parts are not supported yet. */
ZRNX_API int ZRNXstrongbranch(ZRNXprob prob, int nbnds, const int *colind, const char *bndtype,
                              const double *bndval, int iterlim, double *objval, int *status);

/* Strong branching as above, calling solvecb(prob, data, k) after the LP of
   bound change k is solved (objval[k] and status[k] are written by then); a
   nonzero return stops the call, the later changes stay not started. */
typedef int (*ZRNXstrongbranchsolvecb)(ZRNXprob prob, void *data, int ibnd);
ZRNX_API int ZRNXstrongbranchcb(ZRNXprob prob, int nbnds, const int *colind, const char *bndtype,
                                const double *bndval, int iterlim, double *objval, int *status,
                                ZRNXstrongbranchsolvecb solvecb, void *data);

/* ---- cuts and the cut pool -----------------------------------------------
   A cut is a row  sum cutcoef[k] * x[colind[k]]  (sense)  rhs  over the
   columns of the problem, with sense 'L', 'G' or 'E', a finite right-hand
   side and finite coefficients, and a type: an integer the user chooses.
   Entries of one column are added up and zero coefficients dropped.  The
   cut pool of a problem keeps cuts for the library's own branch-and-bound;
   the handle of a pool cut (ZRNXcut) stays valid until the cut is deleted
   from the pool (ZRNXdelcpcuts) or the problem is destroyed.  A null or
   unknown handle is an error.
   Selecting cuts by type: interp -1 takes every cut, 1 the cuts whose type
   is cuttype, 2 those whose type shares a bit with cuttype, 3 those whose
   type has all the bits of cuttype.
   The node functions (ZRNXaddcuts64, ZRNXloadcuts, ZRNXdelcuts,
   ZRNXsetbranchcuts, ZRNXsetbranchbounds) act on the node that the search is
   processing and work only from a callback of a node (optnode, prenode,
   nodelpsolved, chgbranchobject, ...); elsewhere they fail.  Slacks are
   rhs minus the activity; the violation of a cut is how far it is violated
   (0 when it holds), measured at the node's LP solution inside a node
   callback and at the problem's last solution (the MIP solution, else the
   LP solution) elsewhere. */
typedef void *ZRNXcut;
/* Adds cuts to the LP of the node being processed (not to the pool); the
   node's LP is solved again after the callback returns. */
ZRNX_API int ZRNXaddcuts64(ZRNXprob prob, int ncuts, const int *cuttype, const char *rowtype,
                           const double *rhs, const int64_t *start, const int *colind,
                           const double *cutcoef);
/* Stores cuts in the pool; cutind (may be null) receives their handles.
   nodups 0 stores every cut, 1 gives a cut equal to a pool cut of the same
   type (same sense, right-hand side and coefficients) the handle of that
   one, 2 does so for equal cuts of any type. */
ZRNX_API int ZRNXstorecuts64(ZRNXprob prob, int ncuts, int nodups, const int *cuttype,
                             const char *rowtype, const double *rhs, const int64_t *start,
                             ZRNXcut *cutind, const int *colind, const double *cutcoef);
/* Loads pool cuts into the node's LP: the selected ones of the ncuts given,
   or with ncuts -1 the selected cuts of the whole pool.  Cuts already in the
   node's LP are not loaded twice. */
ZRNX_API int ZRNXloadcuts(ZRNXprob prob, int cuttype, int interp, int ncuts, const ZRNXcut *cutind);
/* Takes pool cuts out of the node's LP: the selected ones among the ncuts
   given (ncuts -1: among all pool cuts in the node's LP) whose slack in
   absolute value exceeds delta; with basis 1 a cut that holds with equality
   at the node's LP solution (|slack| <= 1e-9) stays in any case. */
ZRNX_API int ZRNXdelcuts(ZRNXprob prob, int basis, int cuttype, int interp, double delta, int ncuts,
                         const ZRNXcut *cutind);
/* Deletes cuts from the pool: the selected ones of the ncuts given, or with
   ncuts -1 the selected cuts of the whole pool.  Their handles become
   invalid; a node that holds one keeps its row. */
ZRNX_API int ZRNXdelcpcuts(ZRNXprob prob, int cuttype, int interp, int ncuts, const ZRNXcut *cutind);
/* The selected pool cuts in the LP of the node being processed (none outside
   a node callback): their number into *ncuts, at most maxcuts handles into
   cutind (may be null). */
ZRNX_API int ZRNXgetcutlist(ZRNXprob prob, int cuttype, int interp, int *ncuts, int maxcuts,
                            ZRNXcut *cutind);
/* The selected pool cuts whose violation is at least delta (in the order of
   storage): their number into *ncuts, at most maxcuts handles into cutind
   and violations into viol (either may be null). */
ZRNX_API int ZRNXgetcpcutlist(ZRNXprob prob, int cuttype, int interp, double delta, int *ncuts,
                              int maxcuts, ZRNXcut *cutind, double *viol);
/* The data of ncuts pool cuts: types, senses, right-hand sides and start
   offsets (ncuts + 1) of their coefficients, of which at most maxcoefs are
   written to colind and cutcoef.  Every output may be null. */
ZRNX_API int ZRNXgetcpcuts64(ZRNXprob prob, const ZRNXcut *rowind, int ncuts, int64_t maxcoefs,
                             int *cuttype, char *rowtype, int64_t *start, int *colind, double *cutcoef,
                             double *rhs);
/* For each cut given: its row in the node's LP (the problem's rows first,
   then the pool cuts of the node in the order getcutlist gives), or -1 when
   it is not there (always outside a node callback). */
ZRNX_API int ZRNXgetcutmap(ZRNXprob prob, int ncuts, const ZRNXcut *cutind, int *cutmap);
/* The slack of one pool cut at the node's LP solution (at the problem's last
   solution outside a node callback). */
ZRNX_API int ZRNXgetcutslack(ZRNXprob prob, ZRNXcut cut, double *slack);
/* Pool cuts added to every branch that the search makes at this node. */
ZRNX_API int ZRNXsetbranchcuts(ZRNXprob prob, int ncuts, const ZRNXcut *cutind);
/* Bound changes ('L', 'U', 'B' as in ZRNXstrongbranch), kept with the
   problem until it is destroyed; *bounds receives their handle, which
   ZRNXsetbranchbounds takes: the search then applies these bounds to every
   branch it makes at this node. */
ZRNX_API int ZRNXstorebounds(ZRNXprob prob, int nbnds, const int *colind, const char *bndtype,
                             const double *bndval, void **bounds);
ZRNX_API int ZRNXsetbranchbounds(ZRNXprob prob, void *bounds);
/* Marks rows of the problem as model cuts (valid for the integer solutions
   anyway; the search may keep them out of its LPs until violated) or as
   delayed rows (lazy constraints: the search may keep them out of its LPs,
   and checks every candidate solution against them, adding the violated
   ones).  Each call adds to the marks; nrows 0 keeps them.  The marks are
   row indices: deleting rows clears them. */
ZRNX_API int ZRNXloadmodelcuts(ZRNXprob prob, int nrows, const int *rowind);
ZRNX_API int ZRNXloaddelayedrows(ZRNXprob prob, int nrows, const int *rowind);

/* ---- branching objects ------------------------------------------------------
   A branching object tells the library's own branch-and-bound how to branch
   at a node: a set of branches (children), each a set of bound changes
   ('L' lower, 'U' upper, 'B' both), rows ('L', 'G', 'E', as cuts above) and
   pool cuts.  Columns are those of the problem (isoriginal 1) or of the
   presolved problem (isoriginal 0; the library keeps no reduced copy, so the
   two are the same).  An object is built by the caller and either
   destroyed (ZRNX_bo_destroy), or handed to the search: stored from a
   callback of a node (ZRNX_bo_store: the search branches on it at that
   node), or returned as the new object of the chgbranchobject event.  The
   candidate that chgbranchobject receives belongs to the search: the
   callback may read it and return it, but not destroy or store it.  An
   object handed over is no longer the caller's: destroying or storing it
   fails.  A handle whose object was freed is refused with a message.
   Errors are recorded in the object (ZRNX_bo_getlasterror); with a null or
   unknown handle in the global environment (ZRNX_ge_getlasterror). */
ZRNX_API int ZRNX_bo_create(ZRNXbranchobject *bo, ZRNXprob prob, int isoriginal);
/* A copy of src (branches, priority, preferred branch; a new id). */
ZRNX_API int ZRNX_bo_copy(ZRNXbranchobject *bo, ZRNXbranchobject src);
ZRNX_API int ZRNX_bo_destroy(ZRNXbranchobject bo);
/* Adds nbranches empty branches. */
ZRNX_API int ZRNX_bo_addbranches(ZRNXbranchobject bo, int nbranches);
ZRNX_API int ZRNX_bo_getbranches(ZRNXbranchobject bo, int *nbranches);
/* Priority among stored objects and the search's own candidates: smaller is
   branched on first (0..1000; default 500).  */
ZRNX_API int ZRNX_bo_setpriority(ZRNXbranchobject bo, int priority);
/* The branch the search explores first (-1: its own choice). */
ZRNX_API int ZRNX_bo_setpreferredbranch(ZRNXbranchobject bo, int branch);
ZRNX_API int ZRNX_bo_addbounds(ZRNXbranchobject bo, int branch, int nbounds, const char *bndtype,
                               const int *colind, const double *bndval);
/* The bounds of a branch: their number into *nbounds, at most maxbounds of
   them into the arrays (each may be null). */
ZRNX_API int ZRNX_bo_getbounds(ZRNXbranchobject bo, int branch, int *nbounds, int maxbounds, char *bndtype,
                               int *colind, double *bndval);
/* Adds nrows rows with ncoefs coefficients to a branch; start gives the
   offset of each row's coefficients (nrows entries), the last row ends at
   ncoefs. */
ZRNX_API int ZRNX_bo_addrows(ZRNXbranchobject bo, int branch, int nrows, int ncoefs, const char *rowtype,
                             const double *rhs, const int *start, const int *colind, const double *rowcoef);
/* The rows of a branch: their number into *nrows and the number of their
   coefficients into *ncoefs.  The first min(nrows, maxrows) rows are
   written: types, right-hand sides, and min(nrows, maxrows) + 1 start
   offsets (the last is the end of the last row written); at most maxcoefs
   of their coefficients go to colind and rowcoef.  Every array may be null. */
ZRNX_API int ZRNX_bo_getrows(ZRNXbranchobject bo, int branch, int *nrows, int maxrows, int *ncoefs,
                             int maxcoefs, char *rowtype, double *rhs, int *start, int *colind,
                             double *rowcoef);
/* Adds pool cuts to a branch. */
ZRNX_API int ZRNX_bo_addcuts(ZRNXbranchobject bo, int branch, int ncuts, const ZRNXcut *cutind);
/* The id of an object: distinct among all branching objects made, from 1. */
ZRNX_API int ZRNX_bo_getid(ZRNXbranchobject bo, int *id);
/* Checks the object against its problem as it stands now (columns in
   range, pool cuts still in the pool, at least one branch, a preferred
   branch that exists): *status 0 when it can be branched on, 1 otherwise
   (the reason is then the object's last error). */
ZRNX_API int ZRNX_bo_validate(ZRNXbranchobject bo, int *status);
/* Hands the object to the search at the node being processed (from a
   callback of a node only; the object must be valid).  On success the
   handle is no longer the caller's; *status (may be null) receives 0. */
ZRNX_API int ZRNX_bo_store(ZRNXbranchobject bo, int *status);
ZRNX_API int ZRNX_bo_getlasterror(ZRNXbranchobject bo, int *code, char *text, int maxbytes, int *textbytes);

/* Tuning.  The tuner solves the problem once per setting of its method
   (a list of settings, each a few control values; the built-in method is
   listed by ZRNXtunerwritemethod) on a copy of the problem, within the time
   budget of control 8110 (TUNERMAXTIME, seconds): each trial gets the
   budget divided by the number of trials as time limit (no more than the
   problem's own time limit), and trials that no longer fit are skipped.  A
   trial is measured by its solve time when it finishes, else by the gap and
   the objective value (a MIP with a solution) or the best bound reached; the best setting is kept on
   the problem as its controls (the problem's other controls stay) and a
   result file is written: control 8111 (TUNERRESULTFILE), or
   "<problem name>.tun" when it is empty.  The problem's solution does not
   change.  ZRNXinterrupt and SIGINT stop the tuner after the running trial;
   the best setting found so far is kept then.  Flags of ZRNXtune: 'l' tune
   the LP relaxation, 'g' the problem with its integrality; empty: the problem
   as it is. */
ZRNX_API int ZRNXtune(ZRNXprob prob, const char *flags);
/* Tunes over a set of problems: setfile lists problem files (MPS or LP), one
   a line ('#' starts a comment; relative names are taken from the set file's
   folder).  ifmip 0 tunes their LP relaxations, 1 the problems with their
   integrality, -1 each as it is; sense 1 minimises, -1 maximises, 0 keeps
   the sense the files give.  The trials of a setting solve every problem in
   turn; the best setting is kept on this problem, whose model is not used. */
ZRNX_API int ZRNXtuneprobsetfile(ZRNXprob prob, const char *setfile, int ifmip, int sense);
/* Method files (format in src/zrnx/io/FORMATS.md): the settings the tuner
   tries.  Writing writes the problem's method (the built-in one until a
   method was read); reading replaces it, or changes nothing when the file is
   bad. */
ZRNX_API int ZRNXtunerwritemethod(ZRNXprob prob, const char *methodfile);
ZRNX_API int ZRNXtunerreadmethod(ZRNXprob prob, const char *methodfile);

/* ---- sensitivity, the basis matrix, crossover, refinement -------------------
   These work on the LP of objective 0 with integrality dropped, and fail for
   problems with several objectives, quadratic parts or rewritten constraints
   (sets, indicator rows, general and piecewise-linear constraints).  Calls
   that need a basis use the basis of the last LP solve, which must have been
   made by the simplex method or with crossover and must belong to the
   problem as it stands (any change after the solve discards it); without it
   they fail with "<function> needs the basis of an LP solve: ...".  Calls
   that need an optimal basis also fail, with "<function> needs an optimal
   basis: ...", when that solve did not end optimal.  Indices are checked;
   infinite ends of ranges are +-ZRNX_INFINITY; null outputs are skipped.
   Combined indices count rows first (0 .. rows - 1), then columns (rows ..
   rows + columns - 1); the problem has no spare rows.  Row i carries the
   slack s_i = rhs_i - activity_i, whose column in the basis matrix B is
   the unit vector e_i. */

/* Ranging of the optimal basis: for each column colind[k], the lowest and
   highest objective coefficient (each moved alone) at which the basis stays
   optimal. */
ZRNX_API int ZRNXobjsa(ZRNXprob prob, int ncols, const int *colind, double *lower, double *upper);
/* For each row rowind[k], the lowest and highest right-hand side (both
   limits of an 'R' row moving together) at which the basis stays optimal. */
ZRNX_API int ZRNXrhssa(ZRNXprob prob, int nrows, const int *rowind, double *lower, double *upper);
/* For each column, the range of its lower bound (lblower..lbupper) and of
   its upper bound (ublower..ubupper), each moved alone, over which the
   basis stays optimal.  A basic column's bounds may move up to its value. */
ZRNX_API int ZRNXbndsa(ZRNXprob prob, int ncols, const int *colind, double *lblower, double *lbupper,
                       double *ublower, double *ubupper);
/* For each row, the smallest and largest dual the row has over the optimal
   dual solutions (the left and right derivatives of the optimal value in
   its right-hand side).  Where the optimal basis stays optimal on a side,
   its dual is exact; otherwise it is estimated by a re-solve after a small
   move of the right-hand side, of at most iterlim simplex iterations
   (negative: no limit). */
ZRNX_API int ZRNXestimaterowdualranges(ZRNXprob prob, int nrows, const int *rowind, int iterlim,
                                       double *mindual, double *maxdual);

/* vec (rows entries) becomes B^-1 vec (ftran) or B^-T vec (btran), with the
   basis of the last LP solve; entry k belongs to the k-th basic variable of
   ZRNXgetpivotorder. */
ZRNX_API int ZRNXftran(ZRNXprob prob, double *vec);
ZRNX_API int ZRNXbtran(ZRNXprob prob, double *vec);
/* The basic variables in the order of the basis matrix (rows entries of
   combined indices). */
ZRNX_API int ZRNXgetpivotorder(ZRNXprob prob, int *mpiv);
/* The ratio test of a nonbasic variable `in` (combined index) entering the
   basis of the last LP solve, away from the bound it sits at (a free one
   upwards): npiv receives the number of variables that would leave (ties
   of the ratio test; `in` itself when it reaches its other bound first; 0
   when the step is unlimited), outlist the first maxpiv of them, x (rows +
   columns entries: slacks, then column values) the point after the step
   and dobj the objective there. */
ZRNX_API int ZRNXgetpivots(ZRNXprob prob, int in, int *outlist, double *x, double *dobj, int *npiv,
                           int maxpiv);
/* Measures of the basis of the last LP solve: type 0 the condition number
   |B| |B^-1|, 1 |B|, 2 |B^-1| (these three cost one solve with B per row),
   3 the norm of the difference between the basic values of the solution
   and B^-1 (rhs - N x_N), 4 that between the duals and B^-T c_B; norm 0 the
   infinity norm, 1 the one-norm, 2 the Euclidean (Frobenius) norm; scaled 1
   measures in the model the engine sees under ZRNXscale. */
ZRNX_API int ZRNXbasisstability(ZRNXprob prob, int type, int norm, int scaled, double *value);

/* Crossover: a basis and a basic optimal solution from the interior solution
   of the last solve, which must have run the barrier (with crossover off:
   control 8024 = 0).  The variables farthest from their bounds with the
   smallest reduced costs or duals make the starting basis, from which the
   simplex method finishes (no iterations when the interior solution is
   optimal and not degenerate).  The basic solution and its basis replace the LP
   solution, and the statuses become those of an optimal solve (the engine
   may leave a barrier run without crossover unfinished); the interior
   solution stays readable with ZRNXgetlastbarsol.  status
   0: done (also when the solution was basic already), 1: crossover did not
   end with an optimal basis (nothing changed). */
ZRNX_API int ZRNXcrossoverlpsol(ZRNXprob prob, int *status);
/* The solution of the last barrier run (with crossover on inside the solve:
   the solution the solve ended with) and the solution status of that run. */
ZRNX_API int ZRNXgetlastbarsol(ZRNXprob prob, double *x, double *slack, double *duals, double *djs,
                               int *status);
/* Refines an integer solution (one value per column): the integer columns
   (I, B, R) are fixed at their rounded values and semi-continuous ones at 0
   or above their threshold as the solution has them; the rest is solved to
   a basic optimal solution, written to refined (the solution itself when
   there is none).  The problem's own results do not change.  options must
   be 0; flags: "" / "p" / "d" (simplex variant).  refinestatus 0: refined,
   1: the problem with those values fixed is infeasible, 2: the re-solve
   stopped or failed, 3: an integer column's value is not integral within
   control 8009 (nothing solved). */
ZRNX_API int ZRNXrefinemipsol(ZRNXprob prob, int options, const char *flags, const double *solution,
                              double *refined, int *refinestatus);
/* ZRNXgetinfeas measured in the model the engine sees under ZRNXscale: a
   column's bound violation divided by its factor, a row's violation times
   its factor, a dual divided by its row's factor, a reduced cost times its
   column's factor. */
ZRNX_API int ZRNXgetscaledinfeas(ZRNXprob prob, int *npv, int *nps, int *nds, int *ndv, int *mx, int *mslack,
                                 int *mdual, int *mdj);

/* ---- the presolved form ---------------------------------------------------
   The library never leaves a problem presolved: every solve hands its
   results back in the problem's own rows and columns, so attributes 1001
   and 1018 always count the problem's own rows and columns.  These calls
   show the problem as the library's presolve reduces it, computed from the
   problem as it stands, with reductions that carry solutions, duals and
   bases exactly both ways: rows without limits are dropped; fixed columns
   are dropped (their contribution moves into the row limits); rows left
   without coefficients are dropped (an infeasible one fails the calls);
   with one objective, columns without coefficients are fixed at the bound
   their cost prefers, when that is finite, and dropped.  Secured rows and
   columns are never dropped; with control 8005 (presolve) at 0 nothing is.
   Problems with quadratic parts, sets, indicator rows, general or
   piecewise-linear constraints are refused. */

/* Numbers of rows and columns of the presolved problem. */
ZRNX_API int ZRNXgetpresolvedims(ZRNXprob prob, int *nrows, int *ncols);
/* The original index of each presolved row and column. */
ZRNX_API int ZRNXgetpresolvemap(ZRNXprob prob, int *rowmap, int *colmap);
/* The LP solution of the last solve in the presolved problem (presolved
   sizes; the reductions keep slacks, duals and reduced costs). */
ZRNX_API int ZRNXgetpresolvesol(ZRNXprob prob, double *x, double *slack, double *duals, double *djs);
/* The basis of the last LP solve in the presolved problem; fails when it is
   none there (a dropped column basic or a dropped row nonbasic). */
ZRNX_API int ZRNXgetpresolvebasis(ZRNXprob prob, int *rowstat, int *colstat);
/* A basis of the presolved problem (presolved sizes) as the starting basis
   of the next LP solve: dropped rows become basic, dropped columns
   nonbasic where presolve fixed them. */
ZRNX_API int ZRNXloadpresolvebasis(ZRNXprob prob, const int *rowstat, const int *colstat);
/* A row over the problem's columns (rowtype L, G or E) written over the
   presolved columns: dropped columns move into the right-hand side, repeated
   columns are summed.  ncoefs receives the number of coefficients, of
   which at most maxcoefs are written; status 0, or 1 when they did not all
   fit. */
ZRNX_API int ZRNXpresolverow(ZRNXprob prob, char rowtype, int norigcoefs, const int *origcolind,
                             const double *origrowcoef, double origrhs, int maxcoefs, int *ncoefs,
                             int *colind, double *rowcoef, double *rhs, int *status);
/* A problem is never left presolved (see above): succeeds and changes
   nothing. */
ZRNX_API int ZRNXpostsolve(ZRNXprob prob);

/* ---- loading a whole problem with quadratic parts, entities and sets ------
   These extend ZRNXloadlp64: the same first arguments, then the parts they
   name, and they replace the whole problem as one step (a failing call
   changes nothing).
   - Quadratic objective: nobjqcoefs triplets (objqcol1, objqcol2, objqcoef)
     with the meaning of ZRNXchgmqobj64 (Q[i][j] = Q[j][i] = v of
     1/2 x'Qx; a repeated pair keeps its last value).
   - Quadratic rows: nqrows distinct rows qrowind, row k with nrowqcoefs[k]
     consecutive triplets of (rowqcol1, rowqcol2, rowqcoef) with the meaning
     of ZRNXaddqmatrix64 (x'Qx; repeated pairs are summed).
   - Entities: nentities columns entind with types coltype (C, I, B, S, R, P;
     'B' sets the bounds to 0 and 1); limit (may be null) gives the
     threshold of 'S', 'R' and 'P' columns, a value at or below
     -ZRNX_INFINITY keeping the default; it is ignored for other types.
   - Sets: nsets sets of type settype ('1' or '2'), setstart holding
     nsets + 1 offsets into setind and refval (refval may be null: weights
     1, 2, 3, ... within each set). */
ZRNX_API int ZRNXloadqp64(ZRNXprob prob, const char *probname, int ncols, int nrows,
                          const char *rowtype, const double *rhs, const double *range,
                          const double *objcoef, const int64_t *start, const int *collen,
                          const int *rowind, const double *rowcoef, const double *lb,
                          const double *ub, int64_t nobjqcoefs, const int *objqcol1,
                          const int *objqcol2, const double *objqcoef);
ZRNX_API int ZRNXloadmip64(ZRNXprob prob, const char *probname, int ncols, int nrows,
                           const char *rowtype, const double *rhs, const double *range,
                           const double *objcoef, const int64_t *start, const int *collen,
                           const int *rowind, const double *rowcoef, const double *lb,
                           const double *ub, int nentities, int nsets, const char *coltype,
                           const int *entind, const double *limit, const char *settype,
                           const int64_t *setstart, const int *setind, const double *refval);
ZRNX_API int ZRNXloadmiqp64(ZRNXprob prob, const char *probname, int ncols, int nrows,
                            const char *rowtype, const double *rhs, const double *range,
                            const double *objcoef, const int64_t *start, const int *collen,
                            const int *rowind, const double *rowcoef, const double *lb,
                            const double *ub, int64_t nobjqcoefs, const int *objqcol1,
                            const int *objqcol2, const double *objqcoef, int nentities,
                            int nsets, const char *coltype, const int *entind,
                            const double *limit, const char *settype, const int64_t *setstart,
                            const int *setind, const double *refval);
ZRNX_API int ZRNXloadqcqp64(ZRNXprob prob, const char *probname, int ncols, int nrows,
                            const char *rowtype, const double *rhs, const double *range,
                            const double *objcoef, const int64_t *start, const int *collen,
                            const int *rowind, const double *rowcoef, const double *lb,
                            const double *ub, int64_t nobjqcoefs, const int *objqcol1,
                            const int *objqcol2, const double *objqcoef, int nqrows,
                            const int *qrowind, const int *nrowqcoefs, const int *rowqcol1,
                            const int *rowqcol2, const double *rowqcoef);
ZRNX_API int ZRNXloadmiqcqp64(ZRNXprob prob, const char *probname, int ncols, int nrows,
                              const char *rowtype, const double *rhs, const double *range,
                              const double *objcoef, const int64_t *start, const int *collen,
                              const int *rowind, const double *rowcoef, const double *lb,
                              const double *ub, int64_t nobjqcoefs, const int *objqcol1,
                              const int *objqcol2, const double *objqcoef, int nqrows,
                              const int *qrowind, const int *nrowqcoefs, const int *rowqcol1,
                              const int *rowqcol2, const double *rowqcoef, int nentities,
                              int nsets, const char *coltype, const int *entind,
                              const double *limit, const char *settype, const int64_t *setstart,
                              const int *setind, const double *refval);

/* Solving problems with quadratic rows.  A row with a quadratic part must
   have a convex feasible set: an 'L' row a positive semidefinite Q, a 'G'
   row a negative semidefinite one; 'E' and 'R' rows with a quadratic part,
   non-convex parts and quadratic rows with an indicator are refused by the
   optimize calls with a message naming the row ('N' rows are not enforced).
   Such problems, and quadratic objectives with integer columns, are solved
   by outer approximation: the engine solves the problem with linear tangent
   cuts in place of the quadratic parts, and cuts are added at each point
   found until no quadratic row is violated by more than the primal
   feasibility tolerance (control 8007; the violation is divided by the
   largest gradient entry when that is above 1).  The run ends as stopped
   (iteration limit) after 500 rounds.  Columns of quadratic rows without
   bounds are boxed while the cuts are built, the box growing while it
   binds, up to 1e10: a problem whose objective still improves there is
   reported unbounded.  The dual of a quadratic row is the sum of the duals
   of its cuts in the last round (its multiplier at the point found); no
   basis is reported. */

/* ---- multistart ----------------------------------------------------------
   Jobs for the next ZRNXoptimize of a problem with nonlinear formulas: each
   job is one local solve from the default start with the given columns'
   start values (ncols, cols, vals) and control settings (integer and double
   controls by id) applied for its run; job is handed back in the
   callbacks.  ZRNLmsaddpreset adds maxjobs jobs of a preset (1 random points
   in the column bounds, 2 random moves of the initial point; seeded by the
   random seed control), with data as their job object; ZRNLmsaddcustompreset
   adds count jobs of a preset with start values and controls as a job.
   ZRNLmsclear removes all.  The best feasible local optimum is reported;
   the nonlinear status is then "locally optimal".  Callbacks: msjobstart
   before a job (a nonzero *status skips it), msjobend after (a nonzero
   *status discards its result), mswinner for the job that won. */
ZRNX_API int ZRNLmsaddjob(ZRNLprob nlprob, const char *description, int ncols, const int *cols,
                          const double *vals, int nint, const int *intids, const int *intvals, int ndbl,
                          const int *dblids, const double *dblvals, void *job);
ZRNX_API int ZRNLmsaddpreset(ZRNLprob nlprob, const char *description, int preset, int maxjobs, void *data);
ZRNX_API int ZRNLmsaddcustompreset(ZRNLprob nlprob, const char *description, int preset, int count, int ncols,
                                   const int *cols, const double *vals, int nint, const int *intids,
                                   const int *intvals, int ndbl, const int *dblids, const double *dblvals,
                                   void *job);
ZRNX_API int ZRNLmsclear(ZRNLprob nlprob);

#ifdef __cplusplus
}
#endif

#endif /* ZRNX_H */
