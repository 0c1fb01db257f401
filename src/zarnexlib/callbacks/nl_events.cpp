// The 22 events of the nonlinear problem.  ZRN_PY_NLCB_EVENTS is the one
// table of them: from each row come the trampoline that the library calls,
// the registration through ZRNLsetcb<event>, and the member setcb<event>
// with its docstring.
//
// A row: number, name, trampoline, the arguments after (prob, data), an
// example body, what the event is, and what its result does.  The
// nonlinear library passes its own handle: each trampoline first reads the
// underlying solver problem from it, and the view gets both handles.
#include <array>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "callbacks/callbacks.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyint.h"
#include "module/pyref.h"

namespace {

// Pointer attribute of a nonlinear problem: its solver problem.
constexpr int NLATTR_PROBLEM = 12601;
// The reason handed to ZRNLinterrupt when a callable fails.
constexpr int STOP_CALLBACK_ERROR = 7;

// Called without the interpreter lock (the library's thread): no release.
ZRNXprob solver_of(ZRNLprob nlprob) {
  // The solver problem is read from the nonlinear handle at every call, never cached across calls.
  void *prob = nullptr;
  // A failed read gives null, and the trampolines pass that null on to the call.
  if (ZRNLgetptrattrib(nlprob, NLATTR_PROBLEM, &prob) != 0) return nullptr;
  return static_cast<ZRNXprob>(prob);
}

// Narrows Python integers for the library: 3000000000 becomes INT_MAX, and -3000000000 becomes
// INT_MIN.
int clamp_int(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

// ---- trampolines on the common call ---------------------------------------------

// An int returned; mode 2: a raising callable makes it return 1 (stop).
template <int N, int Mode>
int tr_int(ZRNLprob nlprob, void *entry) {
  // Mode is 0 or 2 as the row chooses; the iterstart and iterend rows use 2. N only makes each
  // event's function distinct.
  int out = 0;
  common_wrapper(solver_of(nlprob), nlprob, entry, &out, 0, Mode);
  return out;
}

// The library's int out-argument, also returned.
template <int N>
int tr_out(ZRNLprob nlprob, void *entry, int *out) {
  // A null out still gets a valid target, so common_wrapper always has somewhere to write.
  int local = 0;
  int *target = out ? out : &local;
  common_wrapper(solver_of(nlprob), nlprob, entry, target, 0, 0);
  // The library sees the same value twice, in *out and as the return; without a write it is *out's
  // value at entry, or 0.
  return *target;
}

// ---- trampolines with their own argument handling --------------------------------

// One call with extra arguments built from fmt; the invocation leaves
// without a solver handle, so a failure interrupts through the nonlinear
// problem.  convert(result) gives the trampoline's value; failed: its
// failure value.
class nl_call {
 public:
  // The solver problem is read once, here, and used for the whole call.
  nl_call(ZRNLprob nlprob, void *entry, const char *label)
      : nlprob_(nlprob), prob_(solver_of(nlprob)), entry_(entry), label_(label) {}

  // Builds the arguments from fmt, calls the callable, converts the result, and returns either the
  // converted value or failed_value.
  template <class Convert, class... A>
  int run(int failed_value, Convert &&convert, const char *fmt, A... args) {
    bool failed = false;
    int value = 0;
    {
      // The invocation gets both handles, so the view can serve solver and nonlinear members
      // alike.
      cb_invocation in(prob_, nlprob_, entry_, label_);
      if (in.ready()) {
        // fmt must match the types of args, for example "(iddd)" for drcol's col, value, lb and
        // ub.
        PyRef extra(Py_BuildValue(fmt, args...));
        PyRef result(extra ? in.call(extra.get()) : nullptr);
        if (!extra) in.fail();
        // A converter returning false counts as failure; itervar's converter sets its own Python
        // error before that.
        if (result && !convert(result.get(), value)) in.fail();
      }
      failed = in.failed();
    }
    // failed_value is -1 for most events, 0 for itervar and message.
    if (!failed) return value;
    // After the common exit (which has released the interpreter lock).
    ZRNLinterrupt(nlprob_, STOP_CALLBACK_ERROR);
    return failed_value;
  }

 private:
  // Both handles, the entry and the label are copied in, and label_ is expected to be a literal
  // outliving the call.
  ZRNLprob nlprob_;
  ZRNXprob prob_;
  void *entry_;
  const char *label_;
};

// PyObject_IsTrue gives -1 on error, which fails the call; otherwise v is 0 or 1.
bool truth(PyObject *r, int &v) {
  int t = PyObject_IsTrue(r);
  if (t < 0) return false;
  v = t;
  return true;
}

// Accepts any result, so only a raise or an argument failure can fail these calls.
bool ignored(PyObject *, int &v) {
  v = 0;
  return true;
}

// An integer as its value, None as 0, anything else as -1.
int int_result(PyObject *r) {
  // Example: 7 gives 7, None gives 0, and "x" gives -1; the converter that uses it always
  // succeeds, so a non-integer never fails the call.
  long long v = 0;
  if (r == Py_None) return 0;
  return zrn_as_integer(r, &v) ? clamp_int(v) : -1;
}

// Returns 1 or 0 from the result's truth, or -1 after a failure.
int tr_cascadevar(ZRNLprob nlprob, void *entry, int col) {
  return nl_call(nlprob, entry, "cascadevar()").run(-1, truth, "(i)", col);
}

int tr_cascadevarfail(ZRNLprob nlprob, void *entry, int col) {
  return nl_call(nlprob, entry, "cascadevarfail()").run(-1, truth, "(i)", col);
}

// row and col are passed on as they come, -1 included.
int tr_coefevalerror(ZRNLprob nlprob, void *entry, int row, int col) {
  return nl_call(nlprob, entry, "coefevalerror()").run(-1, truth, "(ii)", row, col);
}

// newvalue is not passed to Python; the float result becomes it, and the library gets 0.
int tr_drcol(ZRNLprob nlprob, void *entry, int col, double value, double *newvalue, double lb, double ub) {
  auto convert = [newvalue](PyObject *r, int &v) {
    // A result that is not a number fails the call, and newvalue then stays unwritten.
    double d = PyFloat_AsDouble(r);
    if (d == -1.0 && PyErr_Occurred()) return false;
    if (newvalue != nullptr) *newvalue = d;
    v = 0;
    return true;
  };
  return nl_call(nlprob, entry, "drcol()").run(-1, convert, "(iddd)", col, value, lb, ub);
}

// Unlike the others, a failure returns 0 here.
int tr_itervar(ZRNLprob nlprob, void *entry, int col) {
  auto convert = [](PyObject *r, int &v) {
    long long value = 0;
    // A non-integer result gets its own message in the solver exception before the call fails.
    if (!zrn_as_integer(r, &value)) {
      PyErr_SetString(zpy_solver_exc, "itervar callback did not return an integer");
      return false;
    }
    // Large integers are clamped rather than failing.
    v = clamp_int(value);
    return true;
  };
  return nl_call(nlprob, entry, "itervar()").run(0, convert, "(i)", col);
}

// The library's job pointer goes to Python as the object it stands for; null becomes None.
PyObject *job_object(void *job) { return job ? static_cast<PyObject *>(job) : Py_None; }

// The label follows N: 33 gives "msjobend()", anything else "msjobstart()". The result is written
// to *status through int_result, and the library gets 0.
template <int N>
int tr_msjob(ZRNLprob nlprob, void *entry, void *job, const char *desc, int *status) {
  auto convert = [status](PyObject *r, int &v) {
    if (status != nullptr) *status = int_result(r);
    v = 0;
    return true;
  };
  // A null description is passed as an empty string, never None.
  return nl_call(nlprob, entry, N == 33 ? "msjobend()" : "msjobstart()")
      .run(-1, convert, "(Os)", job_object(job), desc ? desc : "");
}

// Only a raise or an argument failure changes the return; success returns 0.
int tr_mswinner(ZRNLprob nlprob, void *entry, void *job, const char *desc) {
  return nl_call(nlprob, entry, "mswinner()").run(-1, ignored, "(Os)", job_object(job), desc ? desc : "");
}

// ifrepeat is both input and output: its entry value, 0 when null, is passed to the callable, and
// the result's truth is written back into it.
int tr_preupdatelinearization(ZRNLprob nlprob, void *entry, int *ifrepeat) {
  auto convert = [ifrepeat](PyObject *r, int &v) {
    int t = 0;
    if (!truth(r, t)) return false;
    if (ifrepeat != nullptr) *ifrepeat = t;
    v = 0;
    return true;
  };
  return nl_call(nlprob, entry, "preupdatelinearization()")
      .run(-1, convert, "(i)", ifrepeat ? *ifrepeat : 0);
}

// The text is converted here rather than through fmt, so the length decides where it ends.
void tr_message(ZRNLprob nlprob, void *entry, const char *msg, int len, int msgtype) {
  nl_call call(nlprob, entry, "message");
  // A null msg reaches the callable as None.
  if (msg == nullptr) {
    call.run(0, ignored, "(Oi)", Py_None, msgtype);
    return;
  }
  // The text as it came (its length, not its terminator), bad bytes replaced.
  std::string text(msg, static_cast<size_t>(len > 0 ? len : 0));
  // "N" gives the tuple the reference the decode created. A failed decode leaves a null argument,
  // so Py_BuildValue fails and the call with it.
  call.run(0, ignored, "(Ni)", PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"),
           msgtype);
}

}  // namespace

// Numbers continue after the 22 solver events. Rows must stay in order from 22, because
// cb_nl_event and member_setcb index them by position. The parentheses around tr_int<22, 0> keep
// its comma from splitting the macro argument.
#define ZRN_PY_NLCB_EVENTS(X)                                                                                       \
  X(22, cascadeend, (tr_int<22, 0>), "", "data.append('cascade done')",                                             \
    "when the successive linear programming has recomputed the columns that rows determine",                       \
    "The result, an int, is handed to the solver and not used.")                                                   \
  X(23, cascadestart, (tr_int<23, 0>), "", "return 0",                                                              \
    "before the successive linear programming recomputes the columns that rows determine",                         \
    "A nonzero int result skips that recomputation.")                                                              \
  X(24, cascadevar, tr_cascadevar, ", col", "return False",                                                         \
    "before column col is recomputed from the row that determines it",                                             \
    "A true result leaves the column as it is.")                                                                   \
  X(25, cascadevarfail, tr_cascadevarfail, ", col", "return False",                                                 \
    "when the row that determines column col could not be met by recomputing the column",                          \
    "A true result puts the column back to its value before the recomputation.")                                   \
  X(26, coefevalerror, tr_coefevalerror, ", row, col", "return False",                                              \
    "when the model cannot be evaluated at a point of the solve; row and col are -1 when the failure "             \
    "is not tied to one row or column",                                                                            \
    "A true result stops the solve.")                                                                              \
  X(27, construct, (tr_int<27, 0>), "", "data.append('built')",                                                     \
    "when the successive linear programming has built its linearised problem",                                     \
    "The result, an int, is handed to the solver and not used.")                                                  \
  X(28, destroy, (tr_int<28, 0>), "", "data.append('freed')",                                                       \
    "when the successive linear programming frees its linearised problem at the end of a run",                     \
    "The result, an int, is handed to the solver and not used.")                                                  \
  X(29, drcol, tr_drcol, ", col, value, lb, ub", "return value",                                                    \
    "for a derivative column; no solver of this library has such columns yet, so it is not called",             \
    "The result, a float, is the column's new value.")                                                             \
  X(30, iterend, (tr_int<30, 2>), "", "data.append(prob.attributes.nliterations)",                                  \
    "after each iteration of the nonlinear solve (successive linear programming or interior point); "             \
    "prob.attributes.nliterations is the number of iterations made",                                              \
    "A nonzero int result stops the solve.")                                                                       \
  X(31, iterstart, (tr_int<31, 2>), "", "data.append(prob.attributes.nliterations)",                                \
    "before each iteration of the nonlinear solve (the interior point reports it with the iteration's end); "     \
    "prob.attributes.nliterations is the number of iterations made before it",                                   \
    "A nonzero int result stops the solve.")                                                                       \
  X(32, itervar, tr_itervar, ", col", "return 0",                                                                   \
    "for each column with curvature after an accepted step of the successive linear programming",                  \
    "The result must be an int; a nonzero one keeps the column's step bound as it is for this step.")             \
  X(33, msjobend, tr_msjob<33>, ", job, description", "return 0",                                                   \
    "when a multistart job ends; job is the object given with the job",                                            \
    "The result, an int, is the job's status handed to the multistart.")                                          \
  X(34, msjobstart, tr_msjob<34>, ", job, description", "return 0",                                                 \
    "when a multistart job starts; job is the object given with the job",                                          \
    "The result, an int, is handed to the multistart (nonzero: skip the job).")                                   \
  X(35, mswinner, tr_mswinner, ", job, description", "data.append(description)",                                    \
    "when the multistart has chosen the job whose result it keeps",                                                \
    "The result is ignored.")                                                                                      \
  X(36, preupdatelinearization, tr_preupdatelinearization, ", ifrepeat", "return False",                            \
    "before each linearisation of the successive linear programming; ifrepeat is 1 when the point is that "       \
    "of the last linearisation (its step was rejected)",                                                            \
    "A true result resets every step bound to its first value.")                                                   \
  X(37, slpend, (tr_int<37, 0>), "", "data.append('end')",                                                          \
    "when a run of the successive linear programming ends",                                                        \
    "The result, an int, is handed to the solver and not used.")                                                  \
  X(38, slpnode, (tr_int<38, 0>), "", "return 0",                                                                   \
    "at a node of a search over nonlinear relaxations; this library has no such search yet, so it is not called", \
    "The result, an int, is handed to the solver.")                                                                \
  X(39, slpstart, (tr_int<39, 0>), "", "return 0",                                                                  \
    "when a run of the successive linear programming starts",                                                      \
    "A nonzero int result stops the solve before its first iteration.")                                           \
  X(40, message, tr_message, ", msg, msgtype", "data.append(msg)",                                                  \
    "for each line of the nonlinear component's own log: msg is the text (None: the output ends), msgtype "       \
    "1 information, 3 warning, 4 error",                                                                           \
    "The result is ignored.")                                                                                      \
  X(41, intsol, (tr_int<41, 0>), "", "return 0",                                                                    \
    "when a search over nonlinear relaxations finds a solution; this library has no such search yet, so it is "  \
    "not called",                                                                                                  \
    "The result, an int, is handed to the solver.")                                                                \
  X(42, optnode, tr_out<42>, "", "return 0",                                                                        \
    "when a node of a search over nonlinear relaxations is solved; this library has no such search yet, so it "   \
    "is not called",                                                                                               \
    "A nonzero int result marks the node infeasible.")                                                             \
  X(43, prenode, tr_out<43>, "", "return 0",                                                                        \
    "before a node of a search over nonlinear relaxations is solved; this library has no such search yet, so it " \
    "is not called",                                                                                               \
    "A nonzero int result marks the node infeasible.")

namespace {

// ---- registration, one function per event ---------------------------------------

#define ZRN_PY_NLCB_DEFINE(num, name, tramp, ...)                                                     \
  int set_##name(ZRNLprob p, void *e) { return ZRNLsetcb##name(p, tramp, e); }
// Each set_<name> passes the trampoline directly to ZRNLsetcb<name>, so its type must convert to
// that function's callback parameter. There is no removal counterpart.
ZRN_PY_NLCB_EVENTS(ZRN_PY_NLCB_DEFINE)
#undef ZRN_PY_NLCB_DEFINE

#define ZRN_PY_NLCB_ROW(num, name, ...) {num, #name, set_##name},
const cb_nl_event_def nl_events[] = {ZRN_PY_NLCB_EVENTS(ZRN_PY_NLCB_ROW)};
#undef ZRN_PY_NLCB_ROW

// The slots that remain after the solver events, 22 here, one per row; the assertion counts rows
// only.
constexpr int NUM_NL_EVENTS = ZRN_NUM_CALLBACK_SLOTS - ZRN_NUM_SOLVER_EVENTS;
static_assert(sizeof(nl_events) / sizeof(nl_events[0]) == NUM_NL_EVENTS, "one row per event");

// ---- the members ---------------------------------------------------------------

template <int N>
PyObject *member_setcb(PyObject *self, PyObject *args, PyObject *kwargs) {
  // N is the row position, so the slot is 22 + N; for example, setcbiterend is N = 8, which gives
  // event 30.
  return callback_add_member(self, args, kwargs, ZRN_NUM_SOLVER_EVENTS + N);
}

// The pack expansion makes set_members[i] the setter for row i.
template <int... I>
constexpr std::array<PyCFunctionWithKeywords, sizeof...(I)> setters(std::integer_sequence<int, I...>) {
  return {&member_setcb<I>...};
}
constexpr auto set_members = setters(std::make_integer_sequence<int, NUM_NL_EVENTS>{});

// The same columns as event_text in the other file, kept separately because that type is not
// visible here.
struct nl_event_text {
  const char *name;
  const char *extra;
  const char *body;
  const char *when;
  const char *result;
};

#define ZRN_PY_NLCB_TEXT(num, name, tramp, extra, body, when, result) {#name, extra, body, when, result},
// Built from the same table as nl_events, so nl_texts[i] describes nl_events[i].
const nl_event_text nl_texts[] = {ZRN_PY_NLCB_EVENTS(ZRN_PY_NLCB_TEXT)};
#undef ZRN_PY_NLCB_TEXT

// The examples run on a small nonlinear problem of their own.
constexpr const char *EXAMPLE_MODEL =
    "q = zarnex.problem()\n"
    "q.setOutputEnabled(False)\n"
    "u = zarnex.var(lb=-5, ub=5)\n"
    "q.addVariable(u)\n"
    "q.setObjective(zarnex.exp(u) - 2 * u)\n";

// Uses callback_member_doc because member_doc is not visible from this file.
std::string set_doc(const nl_event_text &t) {
  std::string name = t.name;
  std::string args = "    callback: a callable, called as callback(prob, data" + std::string(t.extra) + ")\n" +
                     "    data: any object, passed to the callable as data (default None)\n" +
                     "    priority: an integer, kept with the registration (the nonlinear solver calls the "
                     "callables of an event in the order they were set) (default 0)\n";
  // The example starts from EXAMPLE_MODEL and collects into seen, so each docstring is runnable on
  // its own.
  std::string example = std::string(EXAMPLE_MODEL) + "def on_" + name + "(prob, data" + t.extra + "):\n    " +
                        t.body + "\nseen = []\nq.setcb" + name + "(on_" + name + ", data=seen)\nq.solve()";
  return callback_member_doc(
      "setcb" + name + "($self, callback, data=None, priority=0)",
      std::string("Sets a callable that the nonlinear solver calls ") + t.when + ".",
      "problem.setcb" + name + "(callback, [data], [priority])", args, example,
      std::string(t.result) +
          "  prob is a view of the problem being solved: its members read the solver's state at the event.  A "
          "callable that raises stops the solve (a line on standard error says so), and solve() raises its "
          "exception when the solve has stopped.  Every callable set stays set until the problem is released.",
      "setcbiterstart, setcbiterend, interrupt");
}

}  // namespace

// number must be 22 to 43: for example, 40 minus 22 gives nl_events[18], the message row.
const cb_nl_event_def &cb_nl_event(int number) { return nl_events[number - ZRN_NUM_SOLVER_EVENTS]; }

// One entry per setter, then an all-null sentinel at NUM_NL_EVENTS.
PyMethodDef problem_nl_callback_methods[NUM_NL_EVENTS + 1] = {};

namespace {

// Fills the members when the module is loaded, before the problem type is
// readied.  The names and docstrings live as long as the module.
struct NlCallbackMembers {
  NlCallbackMembers() {
    // reserve keeps these vectors from reallocating, so the c_str() pointers stored in the table
    // stay valid.
    static std::vector<std::string> names, docs;
    names.reserve(NUM_NL_EVENTS);
    docs.reserve(NUM_NL_EVENTS);
    for (int i = 0; i < NUM_NL_EVENTS; ++i) {
      names.push_back(std::string("setcb") + nl_texts[i].name);
      docs.push_back(set_doc(nl_texts[i]));
      // Entry i is setcb<row i>; the pointer cast lets the three-argument member be stored, and
      // METH_KEYWORDS tells CPython how to call it.
      problem_nl_callback_methods[i] = {
          names.back().c_str(),
          reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(set_members[static_cast<size_t>(i)])),
          METH_VARARGS | METH_KEYWORDS, docs.back().c_str()};
    }
    // The all-null entry ends the table for CPython.
    problem_nl_callback_methods[NUM_NL_EVENTS] = {nullptr, nullptr, 0, nullptr};
  }
} nl_callback_members;

}  // namespace
