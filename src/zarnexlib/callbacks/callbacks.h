// Python callables on the solver's events: the per-problem registry (44
// slots), the callback view, the common entry into and exit from Python, and
// the members that register, remove and copy callbacks.
//
// A callback entry is a Python list of four items: [owner, callable, data,
// priority].  The owner is a capsule that carries the registering problem's
// address without a reference (the problem owns its slots and the slots own
// the entries); a removed entry gets None there instead.  The entry itself
// is the user data the library hands back to the trampoline on every call.
#pragma once

#include <Python.h>

#include "problem/problem.h"
#include "zrnx.h"

// Number of events of the solver problem (0 to 21); 22 to 43 are the events
// of the nonlinear problem.
constexpr int ZRN_NUM_SOLVER_EVENTS = 22;

// One event of the solver problem: its name and its library registration,
// with the event's trampoline filled in (events.cpp).
struct cb_event_def {
  int number;
  const char *name;
  int (*add)(ZRNXprob prob, void *entry, int priority);
  int (*remove)(ZRNXprob prob, void *entry);
};
const cb_event_def &cb_event(int number);

// One event of the nonlinear problem (22 to 43): its name and its library
// registration with the event's trampoline (nl_events.cpp).
struct cb_nl_event_def {
  int number;
  const char *name;
  int (*set)(ZRNLprob nlprob, void *entry);
};
const cb_nl_event_def &cb_nl_event(int number);

// Registers callable with data and priority for the event: 0; the library's
// nonzero code (its message is the problem's last error); or -1 with an
// error set.
int callbackInList(problem_s *p, int event, PyObject *callable, PyObject *data, long priority);
// Removes the entries of the event that match callable and data (null or
// None: any); with unregister set they are taken back from the library
// first.  0, or nonzero with an error set (or the library's code).
int removeCallback(problem_s *p, int event, PyObject *callable, PyObject *data, bool unregister);
// Registers every callback of source on target, slot by slot in order: 0, or
// 1 with an error set.
int py_copycallbacks(problem_s *target, problem_s *source);
// Drops every callback of a problem whose solver problem is gone (its
// release): nothing is taken back from the library.
void callbacks_release(problem_s *p);
// The problem a callback view stands for, or p itself when it is no view.
problem_s *callbacks_owner(problem_s *p);
// Whether a callable runs now (a view exists).
bool callbacks_running();
// The registering problem of an entry (borrowed); null for a removed entry.
problem_s *callback_entry_owner(PyObject *entry);

// ---- entering and leaving Python ---------------------------------------------

// One invocation of a callable from a trampoline.  The constructor takes the
// interpreter lock (the trampoline may run on any thread of the library) and
// builds the view; the destructor leaves through the common exit: the view
// emptied and released, on failure the stop line on standard error and the
// solve interrupted, the lock released last.
class cb_invocation {
 public:
  cb_invocation(ZRNXprob prob, ZRNLprob nlprob, void *entry, const char *label);
  cb_invocation(const cb_invocation &) = delete;
  cb_invocation &operator=(const cb_invocation &) = delete;
  ~cb_invocation();

  // Whether the callable may be called (false: a removed entry, an earlier
  // callback of this solve that failed, or a view that could not be built).
  bool ready() const { return ready_; }
  // A failure already: the solve is being stopped.
  bool failed() const { return failed_; }
  PyObject *view() const { return reinterpret_cast<PyObject *>(view_); }
  PyObject *data() const { return data_; }
  // Calls the callable with (view, data, extra...) where extra is a tuple of
  // further arguments or null: the result (NEW), or null with the failure
  // flag set.
  PyObject *call(PyObject *extra);
  // A malformed result: the message goes to standard error and the solve is
  // stopped, no Python exception is set.
  void malformed(const char *message);
  // A failure on the way to the call (its arguments could not be built).
  void fail() { failed_ = true; }

 private:
  ZRNXprob prob_;
  const char *label_;
  PyGILState_STATE gil_;
  bool foreign_;
  bool ready_ = false;
  bool failed_ = false;
  bool quiet_ = false;  // a failure seen earlier: no second stop line
  problem_s *owner_ = nullptr;
  problem_s *view_ = nullptr;
  PyObject *callable_ = nullptr;
  PyObject *data_ = nullptr;
};

// The common call for events whose callable takes (prob, data) only.  With
// out given, the result is stored there: an integer as its value, None as
// deflt, anything else as -1.  In mode 2 a failure stores 1 and returns 1 (a
// request to stop); otherwise 0 is returned and out is left alone.
int common_wrapper(ZRNXprob prob, ZRNLprob nlprob, void *entry, int *out, int deflt, int mode);

// A view for a second handle (a worker's problem) that shares every field of
// view without references; cleared and released by view_borrowed_release.
PyObject *view_borrowed_new(PyObject *view, ZRNXprob handle);
void view_borrowed_release(PyObject *borrowed);

// Branching objects come from their own type, which installs these functions
// when it is set up; until then chgbranchobject callbacks stop the solve.
struct cb_branchobj_hooks {
  PyObject *(*wrap)(PyObject *view, void *handle);  // NEW branchobj on the handle, for the view
  bool (*check)(PyObject *obj);                     // is obj a branchobj?
  void *(*take)(PyObject *obj);  // its handle; the object's handle and problem are cleared
  void (*drop)(PyObject *obj);   // clears the handle and problem of a wrapper
};
void callbacks_set_branchobj_hooks(const cb_branchobj_hooks *hooks);

// The callback members of the problem type (addcb<event>, removecb<event>,
// copycallbacks, interrupt), ending with a null entry.
extern PyMethodDef problem_callback_methods[];
// The members setcb<event> of the nonlinear events, ending with a null entry.
extern PyMethodDef problem_nl_callback_methods[];

// The member that registers a callable for an event: (callback, data=None,
// priority=0), InterfaceError "Cannot add callback" for bad arguments.
PyObject *callback_add_member(PyObject *self, PyObject *args, PyObject *kwargs, int event);
// A callback member's docstring in the layout of the other members.
#include <string>
std::string callback_member_doc(const std::string &sig, const std::string &purpose, const std::string &synopsis,
                                const std::string &arguments, const std::string &example,
                                const std::string &further, const std::string &related);
