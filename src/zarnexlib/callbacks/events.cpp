// The 22 events of the solver problem.  ZRN_PY_CB_EVENTS is the one table
// of them: from each row come the trampoline wrapper_<event> that the
// library calls, its registration functions, and the members
// addcb<event>/removecb<event> with their docstrings.
//
// A row: number, name, trampoline, the arguments after (prob, data), an
// example body, what the event is, and what its result does.  The
// trampolines are of a few shapes (below): a result ignored, an int returned
// (mode 2: a raising callable asks to stop), an int out-argument, extra
// arguments, and the events with results of their own (chgbranchobject,
// gapnotify, preintsol) or a second view (mipthread).
#include <array>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "callbacks/callbacks.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyint.h"
#include "module/pyref.h"

// Each expansion site defines X to pick the columns it needs. Row positions must equal the event
// numbers, because labels, events and texts are indexed by position and the member templates use N
// as that index. For example, labels[6] is "miplog()" only because miplog is the seventh row. A
// row's extra text must be empty or begin with ", ", since the docstrings append it straight after
// "data".
#define ZRN_PY_CB_EVENTS(X)                                                                                          \
  X(0, bariteration, tr_out<0>, "", "data.append(prob.attributes.lpobjval)",                                        \
    "after each iteration of the barrier (interior point) method",                                                \
    "The result, an int, is the barrier action handed to the solver (None: 0).")                                  \
  X(1, barlog, tr_stop<1>, "", "print(prob.attributes.lpobjval)",                                                   \
    "at each line of the barrier method's log",                                                                    \
    "A nonzero int result stops the solve.")                                                                       \
  X(2, chgbranchobject, tr_chgbranchobject, ", obranch", "return obranch",                                          \
    "when the branch-and-bound has chosen how to branch at a node; obranch is that choice as a branchobj",        \
    "The result must be a branchobj: the branching used instead (obranch itself keeps the choice).")               \
  X(3, cutlog, tr_stop<3>, "", "print('cut round')",                                                                \
    "at each line of the cut generation's log",                                                                    \
    "A nonzero int result stops the solve.")                                                                       \
  X(4, destroymt, tr_void<4>, "", "print('worker done')",                                                           \
    "when a worker of the MIP search ends",                                                                        \
    "The result is ignored.")                                                                                      \
  X(5, gapnotify, tr_gapnotify, "", "return (0.01, None, None, None)",                                               \
    "when the MIP search reaches one of its gap or objective notification targets",                              \
    "The result is a tuple (relgap, absgap, objtarget, boundtarget) of new targets; None keeps a target.")         \
  X(6, miplog, tr_stop<6>, "", "print(prob.attributes.mipobjval)",                                                  \
    "at each line of the MIP search's log",                                                                        \
    "A nonzero int result stops the solve.")                                                                       \
  X(7, infnode, tr_void<7>, "", "data.append('infeasible node')",                                                    \
    "when a node of the branch-and-bound is found infeasible",                                                     \
    "The result is ignored.")                                                                                      \
  X(8, intsol, tr_void<8>, "", "data.append(prob.attributes.mipobjval)",                                             \
    "when the MIP search finds a new incumbent; while it runs, prob.getSolution() and "                           \
    "prob.attributes.mipobjval give that incumbent",                                                               \
    "The result is ignored.")                                                                                      \
  X(9, lplog, tr_zero<9>, "", "print(prob.attributes.lpobjval)",                                                    \
    "at each line of the simplex method's log",                                                                    \
    "A nonzero int result stops the solve.")                                                                       \
  X(10, message, tr_message, ", msg, msgtype", "data.append(msg)",                                                   \
    "for each line of the problem's log: msg is the text, msgtype 1 information, 3 warning, 4 error (0: the "     \
    "output ends)",                                                                                                \
    "The result is ignored.")                                                                                      \
  X(11, mipthread, tr_mipthread, ", thread_prob", "print(thread_prob.attributes.rows)",                              \
    "when the MIP search starts a worker; thread_prob is a view of the worker's problem",                        \
    "The result is ignored.")                                                                                      \
  X(12, newnode, tr_args<12>, ", parentnode, newnode, branch", "data.append((parentnode, newnode))",                \
    "when the branch-and-bound creates node newnode as branch number branch of parentnode",                       \
    "The result is ignored.")                                                                                      \
  X(13, nodecutoff, tr_args<13>, ", node", "data.append(node)",                                                      \
    "when a node is cut off because its bound cannot beat the incumbent",                                          \
    "The result is ignored.")                                                                                      \
  X(14, nodelpsolved, tr_void<14>, "", "data.append(prob.getlpsol()[0])",                                            \
    "after the LP of each node of the branch-and-bound is solved",                                                 \
    "The result is ignored.")                                                                                      \
  X(15, optnode, tr_out<15>, "", "return 0",                                                                         \
    "after a node's LP is solved and before its solution can become an incumbent; cuts added here "               \
    "(addcuts) go into the node's LP, which is solved again",                                                      \
    "A nonzero int result marks the node infeasible (None: 0).")                                                  \
  X(16, preintsol, tr_preintsol, ", soltype, cutoff", "return (None, None)",                                         \
    "when a candidate incumbent is found, before it is accepted; prob.getSolution() gives the candidate, "        \
    "soltype tells where it came from and cutoff is the current cutoff",                                           \
    "The result is a tuple (ifreject, newcutoff): a nonzero ifreject rejects the candidate, a number "            \
    "newcutoff becomes the cutoff; None leaves either as it is.")                                                  \
  X(17, prenode, tr_out<17>, "", "return 0",                                                                         \
    "before the LP of each node of the branch-and-bound is solved",                                                \
    "A nonzero int result marks the node infeasible (None: 0).")                                                  \
  X(18, usersolnotify, tr_args<18>, ", solname, status", "print(solname, status)",                                  \
    "when a solution given with addmipsol has been processed; status tells what became of it",                   \
    "The result is ignored.")                                                                                      \
  X(19, checktime, tr_stop<19>, "", "return time.time() > data",                                                    \
    "regularly while the solve runs",                                                                              \
    "A nonzero int result (True) stops the solve.")                                                               \
  X(20, beforeobjective, tr_void<20>, "", "print('next objective')",                                                \
    "before the solve of each objective of a problem with several objectives",                                    \
    "The result is ignored.")                                                                                      \
  X(21, afterobjective, tr_void<21>, "", "data.append(prob.attributes.objval)",                                      \
    "after the solve of each objective of a problem with several objectives; its results are readable",           \
    "The result is ignored.")

namespace {

// The label of each event in the stop line: its name and "()".
#define ZRN_PY_CB_LABEL(num, name, ...) #name "()",
// Stringizing and literal concatenation give one label per row, for example "barlog()" from row 1.
// In this file only tr_args reads it, as labels[N], so its N must be the row's position.
constexpr const char *labels[] = {ZRN_PY_CB_EVENTS(ZRN_PY_CB_LABEL)};
#undef ZRN_PY_CB_LABEL

// Passed to in.malformed when gapnotify's result is not a 4-tuple of numbers or None; the other
// two messages play the same role for their events.
constexpr const char *GAP_MSG =
    "Problem in GapNotify callback: must return tuple of four elements, each being a number or None.\n";
constexpr const char *PREINTSOL_MSG =
    "Problem in PreIntSol callback: must return tuple of two elements, both being a number or None.\n";
constexpr const char *BRANCHOBJ_MSG = "returned object from chgbranchobject() should be a branching object\n";

// Stays null until callbacks_set_branchobj_hooks sets it. While it is null, every chgbranchobject
// call fails with the interface error set in tr_chgbranchobject.
const cb_branchobj_hooks *branchobj_hooks = nullptr;

// Used where setZrnxErrIfNull, which takes a PyObject, must be given the callback owner as the
// object.
PyObject *as_obj(problem_s *p) { return reinterpret_cast<PyObject *>(p); }

// ---- trampolines ---------------------------------------------------------------

// A result ignored.
template <int N>
void tr_void(ZRNXprob prob, void *entry) {
  // The null out pointer means no int goes back to the solver. N is not used in the body; it only
  // gives each event its own instantiation and so its own function pointer.
  common_wrapper(prob, nullptr, entry, nullptr, 0, 0);
}

// An int returned to the solver; a raising callable asks to stop.
template <int N>
int tr_stop(ZRNXprob prob, void *entry) {
  // Starts at 0, so whatever common_wrapper leaves unwritten reaches the solver as 0.
  int out = 0;
  common_wrapper(prob, nullptr, entry, &out, 0, 2);
  return out;
}

// An int returned to the solver; 0 when the callable raises.
template <int N>
int tr_zero(ZRNXprob prob, void *entry) {
  // Identical to tr_stop except for mode 0 instead of 2.
  int out = 0;
  common_wrapper(prob, nullptr, entry, &out, 0, 0);
  return out;
}

// The solver's int out-argument; left as it was when the callable raises.
template <int N>
void tr_out(ZRNXprob prob, void *entry, int *out) {
  // The solver's own pointer is handed on, so a callable that returns nothing leaves the solver's
  // value as it was.
  common_wrapper(prob, nullptr, entry, out, 0, 0);
}

// Each argument of tr_args is converted with the overload its type in the solver's callback
// signature selects; a null C string becomes None rather than a failure.
PyObject *to_python(int v) { return PyLong_FromLong(v); }
PyObject *to_python(const char *s) { return s ? PyUnicode_FromString(s) : Py_NewRef(Py_None); }

// Extra arguments after (prob, data); the result is ignored.
template <int N, class... A>
void tr_args(ZRNXprob prob, void *entry, A... a) {
  // The label is the row's, taken by position from labels.
  cb_invocation in(prob, nullptr, entry, labels[N]);
  // When the invocation is not ready, nothing is converted and the callable is not called.
  if (!in.ready()) return;
  // All items are converted before the tuple exists, and any of them may be null if its conversion
  // raised.
  PyObject *items[] = {to_python(a)...};
  // The tuple has one slot per extra argument; for nodecutoff that is a single slot.
  PyRef extra(PyTuple_New(sizeof...(A)));
  // PyTuple_SET_ITEM steals the item's reference, so placed items are owned by the tuple. When the
  // tuple or an item is missing, each non-null item is released here instead, so no reference is
  // lost; an empty slot left in the tuple is tolerated when the tuple is freed.
  for (size_t i = 0; i < sizeof...(A); ++i) {
    if (extra && items[i]) PyTuple_SET_ITEM(extra.get(), static_cast<Py_ssize_t>(i), items[i]);
    else Py_XDECREF(items[i]);
  }
  // The call goes ahead only when the tuple and every item were built; one failed conversion fails
  // the whole invocation.
  bool built = static_cast<bool>(extra);
  for (PyObject *item : items) built = built && item != nullptr;
  if (!built) return in.fail();
  // The result is held only so its reference is released; these events ignore it.
  PyRef result(in.call(extra.get()));
}

// Unlike the template trampolines, this one builds its arguments by hand because the text comes
// with an explicit length.
void tr_message(ZRNXprob prob, void *entry, const char *msg, int len, int msgtype) {
  cb_invocation in(prob, nullptr, entry, "message()");
  if (!in.ready()) return;
  // Exactly len bytes are decoded, not up to a terminator, and undecodable bytes become U+FFFD
  // through the "replace" handler. A null msg, the end of output, becomes None.
  PyRef text(msg ? PyUnicode_DecodeUTF8(msg, len, "replace") : Py_NewRef(Py_None));
  // "O" adds its own reference, so text keeps and later releases the one from the decode. A failed
  // decode skips the build and fails the invocation below.
  PyRef extra(text ? Py_BuildValue("(Ol)", text.get(), static_cast<long>(msgtype)) : nullptr);
  if (!extra) return in.fail();
  PyRef result(in.call(extra.get()));
}

// The callable gets a second view, on the worker's problem, alongside the view of prob.
void tr_mipthread(ZRNXprob prob, void *entry, ZRNXprob threadprob) {
  cb_invocation in(prob, nullptr, entry, "mipthread()");
  if (!in.ready()) return;
  // The second view is derived from the invocation's own view and the worker handle.
  PyObject *second = view_borrowed_new(in.view(), threadprob);
  // If the view cannot be made, nothing needs releasing and the invocation fails.
  if (second == nullptr) return in.fail();
  PyRef extra(PyTuple_Pack(1, second));
  // PyTuple_Pack takes its own reference to the view, and the result is released as soon as this
  // statement ends.
  if (extra) PyRef result(in.call(extra.get()));
  else in.fail();
  // The view is released whether the call succeeded, raised, or the tuple could not be built.
  view_borrowed_release(second);
}

// newobject receives the branching the callable chose; candidate is the solver's proposal, wrapped
// for Python as obranch.
void tr_chgbranchobject(ZRNXprob prob, void *entry, void *candidate, void **newobject) {
  cb_invocation in(prob, nullptr, entry, "chgbranchobject()");
  if (!in.ready()) return;
  // The hooks are read once, so the whole call uses the same set even if they are replaced
  // meanwhile.
  const cb_branchobj_hooks *hooks = branchobj_hooks;
  if (hooks == nullptr) {
    // The solve stops and raises this.
    PyErr_SetString(zpy_interf_exc, "chgbranchobject callbacks are not supported yet: branching objects are not available");
    return in.fail();
  }
  // obranch wraps the solver's candidate for the callable.
  PyRef obranch(hooks->wrap(in.view(), candidate));
  if (!obranch) return in.fail();
  PyRef extra(PyTuple_Pack(1, obranch.get()));
  // With no tuple there is no call, and result stays null.
  PyRef result(extra ? in.call(extra.get()) : nullptr);
  if (!extra) in.fail();
  // Only a result accepted by hooks->check is taken and stored; with a null newobject the taken
  // object is dropped on the floor by this code. A failed call leaves result null and touches
  // neither branch.
  if (result && hooks->check(result.get())) {
    void *chosen = hooks->take(result.get());
    if (newobject != nullptr) *newobject = chosen;
  } else if (result) {
    // A non-null result of the wrong type reports BRANCHOBJ_MSG and leaves *newobject unwritten.
    in.malformed(BRANCHOBJ_MSG);
  }
  // The candidate stays the solver's.
  hooks->drop(obranch.get());
}

// None, an integer or a float.
bool is_number_or_none(PyObject *o) { return o == Py_None || PyFloat_Check(o) || zrn_is_index(o); }

// Each target pointer is both the solver's current value and where a new one is written; the
// callable receives no extra arguments.
void tr_gapnotify(ZRNXprob prob, void *entry, double *relgap, double *absgap, double *objtarget,
                  double *boundtarget) {
  cb_invocation in(prob, nullptr, entry, "gapnotify()");
  if (!in.ready()) return;
  // nullptr means the callable gets only (prob, data).
  PyRef result(in.call(nullptr));
  // A failed call has already been handled by the invocation, and no target is touched.
  if (!result) return;
  PyObject *r = result.get();
  // The shape is checked first, so a wrong length or item type writes nothing and reports GAP_MSG.
  bool ok = PyTuple_Check(r) && PyTuple_GET_SIZE(r) == 4;
  for (Py_ssize_t i = 0; ok && i < 4; ++i) ok = is_number_or_none(PyTuple_GET_ITEM(r, i));
  if (!ok) return in.malformed(GAP_MSG);
  double *targets[] = {relgap, absgap, objtarget, boundtarget};
  // Zero-initialised; the slot of a None item is never read.
  double values[4] = {};
  // Every item is converted before any target is written, so an error here, such as OverflowError
  // from a huge int, leaves all four targets as they were.
  for (Py_ssize_t i = 0; i < 4; ++i) {
    PyObject *item = PyTuple_GET_ITEM(r, i);
    if (item == Py_None) continue;
    values[i] = PyFloat_AsDouble(item);
    if (values[i] == -1.0 && PyErr_Occurred()) return in.fail();
  }
  // Example: (0.01, None, 5, None) writes 0.01 to relgap and 5.0 to objtarget and leaves absgap
  // and boundtarget unchanged; a null target is skipped.
  for (Py_ssize_t i = 0; i < 4; ++i)
    if (PyTuple_GET_ITEM(r, i) != Py_None && targets[i] != nullptr) *targets[i] = values[i];
}

// reject and cutoff are the solver's out-arguments; soltype is passed to the callable as it is.
void tr_preintsol(ZRNXprob prob, void *entry, int soltype, int *reject, double *cutoff) {
  // This is the cutoff at entry: the callable receives it, and a failure puts it back. With a null
  // cutoff, 0.0 is passed.
  const double kept = cutoff ? *cutoff : 0.0;
  // The inner block reads in.failed() while the invocation still exists, then ends it before the
  // failure handling below runs.
  bool failed = false;
  {
    cb_invocation in(prob, nullptr, entry, "preintsol()");
    if (in.ready()) {
      // The callable is called as callback(prob, data, soltype, cutoff).
      PyRef extra(Py_BuildValue("(ld)", static_cast<long>(soltype), kept));
      PyRef result(extra ? in.call(extra.get()) : nullptr);
      if (!extra) in.fail();
      PyObject *r = result.get();
      // Stays 0 when the first item is None.
      long long ifreject = 0;
      if (r != nullptr) {
        bool ok = PyTuple_Check(r) && PyTuple_GET_SIZE(r) == 2;
        PyObject *first = ok ? PyTuple_GET_ITEM(r, 0) : nullptr;
        PyObject *second = ok ? PyTuple_GET_ITEM(r, 1) : nullptr;
        // The first item must be None or accepted by zrn_as_integer, and the second must be a
        // number or None.
        ok = ok && (first == Py_None || zrn_as_integer(first, &ifreject)) && is_number_or_none(second);
        double newcutoff = 0.0;
        if (ok && second != Py_None) {
          newcutoff = PyFloat_AsDouble(second);
          // A conversion error marks the invocation failed, so the check below skips both writes.
          if (newcutoff == -1.0 && PyErr_Occurred()) in.fail();
        }
        // A wrong shape reports PREINTSOL_MSG and writes nothing.
        if (!ok) {
          in.malformed(PREINTSOL_MSG);
        } else if (!in.failed()) {
          // Any nonzero value is stored as 1, so a returned 5 rejects just as 1 does.
          if (first != Py_None && reject != nullptr) *reject = ifreject != 0 ? 1 : 0;
          if (second != Py_None && cutoff != nullptr) *cutoff = newcutoff;
        }
      }
    }
    // Read before the invocation leaves scope.
    failed = in.failed();
  }
  // A failure rejects the candidate and keeps the cutoff.
  if (failed) {
    // After a failure, the cutoff is set back to its entry value and the candidate is rejected,
    // whatever the callable returned.
    if (cutoff != nullptr) *cutoff = kept;
    if (reject != nullptr) *reject = 1;
  }
}

// ---- the registration functions, one pair per event ---------------------------

#define ZRN_PY_CB_DEFINE(num, name, tramp, ...)                                                      \
  constexpr ZRNX##name##cb wrapper_##name = &tramp;                                                  \
  int add_##name(ZRNXprob p, void *e, int prio) { return ZRNXaddcb##name(p, wrapper_##name, e, prio); } \
  int remove_##name(ZRNXprob p, void *e) { return ZRNXremovecb##name(p, wrapper_##name, e); }
// Each wrapper_<name> is a constexpr pointer of the solver's type ZRNX<name>cb, so a trampoline
// whose shape does not fit its row fails to compile. add and remove pass the same pointer, so a
// removal names exactly what was registered.
ZRN_PY_CB_EVENTS(ZRN_PY_CB_DEFINE)
#undef ZRN_PY_CB_DEFINE

#define ZRN_PY_CB_ROW(num, name, ...) {num, #name, add_##name, remove_##name},
const cb_event_def events[] = {ZRN_PY_CB_EVENTS(ZRN_PY_CB_ROW)};
#undef ZRN_PY_CB_ROW

// This counts rows only. That the numbers equal the positions is kept by the table's order, and
// cb_event depends on it.
static_assert(sizeof(events) / sizeof(events[0]) == ZRN_NUM_SOLVER_EVENTS, "one row per event");

// ---- the members ---------------------------------------------------------------

template <int N>
PyObject *member_addcb(PyObject *self, PyObject *args, PyObject *kwargs) {
  // Each instantiation binds one event number, so the shared code receives it without parsing.
  return callback_add_member(self, args, kwargs, N);
}

template <int N>
PyObject *member_removecb(PyObject *self, PyObject *args, PyObject *kwargs) {
  // removecb<event> keeps the same registrations as addcb<event>: both go through callbacks_owner.
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  // Both keywords are optional, and None for either widens the match (see remove_doc).
  static const char *kwlist[] = {"callback", "data", nullptr};
  PyObject *callback = Py_None, *data = Py_None;
  // A parse error and a non-callable are both replaced by the one interface error. callback may be
  // None, otherwise it must be callable.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|OO", const_cast<char **>(kwlist), &callback, &data) ||
      (callback != Py_None && !PyCallable_Check(callback))) {
    PyErr_SetString(zpy_interf_exc, "Cannot remove callback");
    return nullptr;
  }
  // Removal acts on the problem callbacks_owner returns, the same one callback_add_member adds to.
  problem_s *owner = callbacks_owner(p);
  // rc convention, as in callback_add_member: positive becomes a solver error on the owner,
  // negative returns null with no error set here, and 0 returns None.
  int rc = removeCallback(owner, N, callback, data, true);
  if (rc > 0) return setZrnxErrIfNull(as_obj(owner), nullptr);
  if (rc < 0) return nullptr;
  Py_RETURN_NONE;
}

// self is the problem that receives the registrations; the work is done by py_copycallbacks.
PyObject *problem_copycallbacks(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  static const char *kwlist[] = {"src", nullptr};
  PyObject *src = nullptr;
  // src must be a problem and hold a solver problem; otherwise the error below replaces any parse
  // error.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O", const_cast<char **>(kwlist), &src) || !problem_Check(src) ||
      reinterpret_cast<problem_s *>(src)->prob == nullptr) {
    PyErr_SetString(zpy_interf_exc, "copycallbacks() must be called with the source problem as argument");
    return nullptr;
  }
  // A nonzero return from py_copycallbacks is passed up as null without setting another error
  // here.
  if (py_copycallbacks(p, reinterpret_cast<problem_s *>(src)) != 0) return nullptr;
  Py_RETURN_NONE;
}

// reason is required and is handed to ZRNXinterrupt as an int.
PyObject *problem_interrupt(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  static const char *kwlist[] = {"reason", nullptr};
  long reason = 0;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "l", const_cast<char **>(kwlist), &reason)) return nullptr;
  // The long is clamped to the int range, for example 2**40 becomes INT_MAX; where long is 32 bits
  // it never changes.
  int r = reason > INT_MAX ? INT_MAX : reason < INT_MIN ? INT_MIN : static_cast<int>(reason);
  // A nonzero return from the solver becomes a solver error on self.
  if (zrnxapi::CallLib(ZRNXinterrupt, p->prob, r) != 0) return setZrnxErrIfNull(self, nullptr);
  Py_RETURN_NONE;
}

// ---- docstrings, in the layout of the other members ----------------------------

std::string indent_lines(const std::string &text) {
  // Prefixes every line of text with four spaces and ends each with a newline.
  std::string out;
  size_t pos = 0;
  // "<=" lets the text's final piece through: "a\nb" gives "    a\n    b\n", "a\n" gives "    a\n
  // \n", and "" gives "    \n".
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    out += "    " + text.substr(pos, nl - pos) + "\n";
    pos = nl + 1;
  }
  return out;
}

// The "sig\n--\n\n" head is CPython's convention for deriving the member's text signature.
// arguments must arrive already indented, and example is indented here; purpose, synopsis, further
// and related are indented on their first line only.
std::string member_doc(const std::string &sig, const std::string &purpose, const std::string &synopsis,
                       const std::string &arguments, const std::string &example, const std::string &further,
                       const std::string &related) {
  return sig + "\n--\n\nPurpose:\n    " + purpose + "\n\nSynopsis:\n    " + synopsis + "\n\nArguments:\n" + arguments +
         "\nExample:\n" + indent_lines(example) + "\nFurther information:\n    " + further +
         "\n\nRelated topics:\n    " + related + "\n";
}

// One row of the event table, holding only what the docstrings need.
struct event_text {
  const char *name;
  const char *extra;    // arguments after (prob, data)
  const char *body;     // of the example's callable
  const char *when;
  const char *result;
};

// texts comes from the same table as events, so texts[i] describes event i.
#define ZRN_PY_CB_TEXT(num, name, tramp, extra, body, when, result) {#name, extra, body, when, result},
const event_text texts[] = {ZRN_PY_CB_EVENTS(ZRN_PY_CB_TEXT)};
#undef ZRN_PY_CB_TEXT

// Appended to every addcb docstring, after the event's own result text.
constexpr const char *VIEW_TEXT =
    "prob is a view of the problem being solved: every member reads the solver's state at the event "
    "(solution, attributes, controls), and interrupt() stops the solve.";
constexpr const char *FAILURE_TEXT =
    "A callable that raises stops the solve (a line on standard error says so), and solve() raises its "
    "exception when the solve has stopped.";

// Builds the addcb<event> docstring from one row.
std::string add_doc(const event_text &t) {
  std::string name = t.name;
  std::string args = "    callback: a callable, called as callback(prob, data" + std::string(t.extra) + ")\n" +
                     "    data: any object, passed to the callable as data (default None)\n" +
                     "    priority: an integer: the callables of an event run from the highest priority down, "
                     "equal priorities in the order of registration (default 0)\n";
  // For intsol this gives "def on_intsol(prob, data):\n
  // data.append(prob.attributes.mipobjval)\np.addcbintsol(on_intsol, data=[])".
  std::string example = "def on_" + name + "(prob, data" + t.extra + "):\n    " + t.body + "\n" +
                        "p.addcb" + name + "(on_" + name + ", data=[])";
  return member_doc("addcb" + name + "($self, callback, data=None, priority=0)",
                    std::string("Registers a callable that the solver calls ") + t.when + ".",
                    "problem.addcb" + name + "(callback, [data], [priority])", args, example,
                    std::string(t.result) + "  " + VIEW_TEXT + "  " + FAILURE_TEXT +
                        "  A callable may be registered several times, with other data.",
                    "removecb" + name + ", copycallbacks, interrupt");
}

// Builds the removecb<event> docstring; it uses only the name and extra columns.
std::string remove_doc(const event_text &t) {
  std::string name = t.name;
  std::string args =
      "    callback: a registered callable, or None for every one\n"
      "    data: the data it was registered with, or None for any\n";
  return member_doc("removecb" + name + "($self, callback=None, data=None)",
                    "Removes callables registered with addcb" + name + ".",
                    "problem.removecb" + name + "([callback], [data])", args,
                    "def on_" + name + "(prob, data" + t.extra + "):\n    pass\np.addcb" + name + "(on_" + name +
                        ")\np.removecb" + name + "(on_" + name + ")\np.removecb" + name + "()  # all of them",
                    "Callables and data are matched by identity.  Removing a callable that is not registered raises "
                    "InterfaceError \"Callback not found\".",
                    "addcb" + name);
}

// A function-local static is constructed on first use, so it exists when callback_members'
// constructor calls it during static initialisation.
std::vector<std::string> &docs() {
  static std::vector<std::string> d;
  return d;
}

// The pack expansion yields member_addcb<0> through <21> in order, so entry i serves event i;
// removers does the same for removal.
template <int... I>
constexpr std::array<PyCFunctionWithKeywords, sizeof...(I)> adders(std::integer_sequence<int, I...>) {
  return {&member_addcb<I>...};
}
template <int... I>
constexpr std::array<PyCFunctionWithKeywords, sizeof...(I)> removers(std::integer_sequence<int, I...>) {
  return {&member_removecb<I>...};
}

constexpr auto add_members = adders(std::make_integer_sequence<int, ZRN_NUM_SOLVER_EVENTS>{});
constexpr auto remove_members = removers(std::make_integer_sequence<int, ZRN_NUM_SOLVER_EVENTS>{});

// Two members per event plus copycallbacks and interrupt, 46 in all; the table adds one more entry
// for the sentinel.
constexpr int NUM_METHODS = 2 * ZRN_NUM_SOLVER_EVENTS + 2;

}  // namespace

// number is not range-checked here and must be 0 to ZRN_NUM_SOLVER_EVENTS - 1.
const cb_event_def &cb_event(int number) { return events[number]; }

// Shared by every addcb member here and by every setcb member of the nonlinear events; event is
// the slot number.
PyObject *callback_add_member(PyObject *self, PyObject *args, PyObject *kwargs, int event) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  static const char *kwlist[] = {"callback", "data", "priority", nullptr};
  // callback is required ("O"), while data defaults to None and priority to 0.
  PyObject *callback = nullptr, *data = Py_None;
  long priority = 0;
  // A parse error and a non-callable both become "Cannot add callback".
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|Ol", const_cast<char **>(kwlist), &callback, &data, &priority) ||
      !PyCallable_Check(callback)) {
    PyErr_SetString(zpy_interf_exc, "Cannot add callback");
    return nullptr;
  }
  problem_s *owner = callbacks_owner(p);
  // A positive rc becomes a solver error on the owner, a negative one returns null with no further
  // error, and 0 returns None.
  int rc = callbackInList(owner, event, callback, data, priority);
  if (rc > 0) return setZrnxErrIfNull(reinterpret_cast<PyObject *>(owner), nullptr);
  if (rc < 0) return nullptr;
  Py_RETURN_NONE;
}

// Makes member_doc, which sits in an anonymous namespace, callable from other files with the same
// layout.
std::string callback_member_doc(const std::string &sig, const std::string &purpose, const std::string &synopsis,
                                const std::string &arguments, const std::string &example,
                                const std::string &further, const std::string &related) {
  return member_doc(sig, purpose, synopsis, arguments, example, further, related);
}

// hooks is stored as given, and tr_chgbranchobject reads it at each call.
void callbacks_set_branchobj_hooks(const cb_branchobj_hooks *hooks) { branchobj_hooks = hooks; }

// Zero-initialised, then filled by callback_members' constructor: entries 0 to 43 hold addcb and
// removecb alternately, then copycallbacks, interrupt and the all-null sentinel.
PyMethodDef problem_callback_methods[NUM_METHODS + 1] = {};

namespace {

// The detour through void(*)() converts between function pointer types; METH_KEYWORDS in each
// entry tells CPython to call the member with (self, args, kwargs).
PyCFunction as_method(PyCFunctionWithKeywords f) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

// Fills the members when the module is loaded, before the problem type is
// readied.  The names and docstrings live as long as the module.
struct CallbackMembers {
  CallbackMembers() {
    // reserve stops the vectors from reallocating while entries are added, since moving a string
    // could invalidate the c_str() pointers already stored in the method table.
    static std::vector<std::string> names;
    names.reserve(2 * ZRN_NUM_SOLVER_EVENTS);
    docs().reserve(NUM_METHODS);
    // k advances once per entry, so event i fills entries 2i and 2i + 1.
    int k = 0;
    for (int i = 0; i < ZRN_NUM_SOLVER_EVENTS; ++i) {
      names.push_back(std::string("addcb") + texts[i].name);
      docs().push_back(add_doc(texts[i]));
      problem_callback_methods[k++] = {names.back().c_str(), as_method(add_members[static_cast<size_t>(i)]),
                                       METH_VARARGS | METH_KEYWORDS, docs().back().c_str()};
      names.push_back(std::string("removecb") + texts[i].name);
      docs().push_back(remove_doc(texts[i]));
      problem_callback_methods[k++] = {names.back().c_str(), as_method(remove_members[static_cast<size_t>(i)]),
                                       METH_VARARGS | METH_KEYWORDS, docs().back().c_str()};
    }
    // copycallbacks and interrupt use literal names, which need no storage of their own, but their
    // docstrings are kept in docs() like the others.
    docs().push_back(member_doc(
        "copycallbacks($self, src)",
        "Registers on this problem every callable registered on src, with its data and priority.",
        "problem.copycallbacks(src)", "    src: the problem whose callbacks are copied\n",
        "q = zarnex.problem()\nq.copycallbacks(p)",
        "Both problems then hold their own registrations: removing one from src leaves the copy registered.",
        "copy, addcbintsol"));
    problem_callback_methods[k++] = {"copycallbacks", as_method(problem_copycallbacks), METH_VARARGS | METH_KEYWORDS,
                                     docs().back().c_str()};
    docs().push_back(member_doc(
        "interrupt($self, reason)", "Stops the running solve at the solver's next opportunity.",
        "problem.interrupt(reason)",
        "    reason: an integer, the stop reason the solve reports (a stop_* constant; 0 or less: stop_user)\n",
        "def on_intsol(prob, data):\n    prob.interrupt(zarnex.stop_user)\np.addcbintsol(on_intsol)",
        "Mostly called from a callback, on its view of the problem; it may also be called from another thread "
        "while the solve runs.  The solve ends with the best solution found so far.",
        "addcbchecktime, addcbintsol"));
    problem_callback_methods[k++] = {"interrupt", as_method(problem_interrupt), METH_VARARGS | METH_KEYWORDS,
                                     docs().back().c_str()};
    // k is NUM_METHODS here, the last slot of the table.
    problem_callback_methods[k] = {nullptr, nullptr, 0, nullptr};
  }
} callback_members;

}  // namespace
