// Solving and results: solve/optimize, the primal solution, duals, slacks,
// reduced costs, the objective value and the problem status.
#include <Python.h>

#include <csignal>
#include <new>
#include <vector>

#include "arrays/arrays.h"
#include "model/constraint.h"
#include "model/expr.h"
#include "model/sidemaps.h"
#include "model/sos.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "nonlinear/functions.h"
#include "problem/controls.h"
#include "problem/problem.h"
#include "problem/rows.h"
#include "problem/solving.h"
#include "problem/visitor.h"

namespace {

// ZRN_ATTR_* ids are read from p->prob through zrn_intattrib or ZRNXgetdblattrib, and ZRN_NLATTR_*
// ids from p->nlprob through the ZRNL getters. The two status ids are also handed to
// int_attrib_to_enum in problem_solve.
constexpr int ZRN_ATTR_LPSTATUS = 1010;
constexpr int ZRN_ATTR_MIPSTATUS = 1011;
constexpr int ZRN_ATTR_ORIGINALROWS = 1124;
constexpr int ZRN_ATTR_ORIGINALCOLS = 1214;
constexpr int ZRN_ATTR_SOLVESTATUS = 1394;
constexpr int ZRN_ATTR_SOLSTATUS = 1053;
constexpr int ZRN_ATTR_LPOBJVAL = 2001;
constexpr int ZRN_ATTR_MIPOBJVAL = 2003;
constexpr int ZRN_NLATTR_ROWS = 11999;
constexpr int ZRN_NLATTR_COLS = 12000;
constexpr int ZRN_NLATTR_STATUS = 12044;
constexpr int ZRN_NLATTR_OBJVAL = 12179;
// Attributes that make a problem a MIP when any of them is nonzero: MIP
// entities, sets, piecewise-linear and general constraints.
constexpr int ZRN_MIP_ATTRIBS[] = {1032, 1004, 1327, 1325};
// These are the name kinds passed to ZRNXgetindex. vector_position uses COLS for solution and
// reduced-cost lookups, and ROWS for slack and dual lookups.
constexpr int ZRN_NAMES_ROWS = 1;
constexpr int ZRN_NAMES_COLS = 2;

// It sets the module's exception and returns nullptr, so a PyObject-returning caller can return
// model_error(...) directly. Int-returning callers ignore the result and return -1 themselves.
PyObject *model_error(const char *msg) {
  PyErr_SetString(zpy_model_exc, msg);
  return nullptr;
}

// It has the same shape as model_error but sets the solver exception. read_vector uses it for
// failures it can name, such as asking a MIP for duals.
PyObject *solver_error(const char *msg) {
  PyErr_SetString(zpy_solver_exc, msg);
  return nullptr;
}

// ---- interrupts ------------------------------------------------------------------

// Solves may nest (a callback that solves another problem): only the
// outermost one switches SIGINT to the default action and back.  Changed
// with the interpreter lock held.
int sigint_depth = 0;
// This holds the action that was in force before the outermost setSigIntHandler, and the matching
// final resetSigIntHandler puts it back. It means something only while sigint_depth > 0.
struct sigaction saved_sigint;

// ---- statuses --------------------------------------------------------------------


// ---- which component answers -------------------------------------------------------

bool nl_started(problem_s *p) { return p->nlprob != nullptr && zrn_nl_state() > 0; }

// The nonlinear component answers when the problem has nonlinear content or
// a nonlinear objective, or when its last solve left a nonlinear status.
int nl_answers(problem_s *p, bool *answers) {
  *answers = false;
  // If the nonlinear component has not started, the answer stays false and nothing is queried.
  if (!nl_started(p)) return 0;
  // Nonlinear content decides without a library call. The status read below counts only for values
  // 1 to 6, so 0 (nlp_unstarted in STATUS_NAMES) and 7 or more leave the linear side answering.
  if (p->n_nonlinear >= 1 || p->nl_objective) {
    *answers = true;
    return 0;
  }
  int status = 0;
  if (zrnxapi::CallLib(ZRNLgetintattrib, p->nlprob, ZRN_NLATTR_STATUS, &status) != 0) return zrn_lib_error(p);
  *answers = status >= 1 && status <= 6;
  return 0;
}

// The narrower test of the objective value and the problem status.
bool nl_content(problem_s *p) { return nl_started(p) && (p->n_nonlinear > 0 || p->nl_objective); }

// All four attributes are read even after one is nonzero. A failed read returns -1, and *mip may
// already be true by then, so callers check the return before trusting *mip.
int is_mip(problem_s *p, bool *mip) {
  *mip = false;
  for (int id : ZRN_MIP_ATTRIBS) {
    int v = 0;
    if (zrn_intattrib(p, id, &v) != 0) return -1;
    if (v != 0) *mip = true;
  }
  return 0;
}

// ---- result vectors ----------------------------------------------------------------

enum zrn_vec { VEC_SOLUTION, VEC_SLACK, VEC_DUAL, VEC_RCOST };

// Solution values and reduced costs are indexed by column, slacks and duals by row. This choice
// decides both the length attribute read and whether vector_position accepts vars or constraints.
bool is_column_vec(int which) { return which == VEC_SOLUTION || which == VEC_RCOST; }

// Fills out with the whole vector.  0, or -1 with an error set.
int read_vector(problem_s *p, int which, std::vector<double> *out) {
  // The length comes from whichever component answers: the nonlinear column or row count, or the
  // original column or row count of p->prob. For the linear side, the MIP test then chooses
  // between the MIP and LP getters.
  bool nl = false, mip = false;
  if (nl_answers(p, &nl) != 0) return -1;
  int len = 0;
  if (nl) {
    int id = is_column_vec(which) ? ZRN_NLATTR_COLS : ZRN_NLATTR_ROWS;
    if (zrnxapi::CallLib(ZRNLgetintattrib, p->nlprob, id, &len) != 0) return zrn_lib_error(p);
  } else {
    if (zrn_intattrib(p, is_column_vec(which) ? ZRN_ATTR_ORIGINALCOLS : ZRN_ATTR_ORIGINALROWS, &len) != 0) return -1;
    if (is_mip(p, &mip) != 0) return -1;
  }
  // A negative length becomes an empty vector instead of a huge size_t from the cast.
  out->assign(static_cast<size_t>(len < 0 ? 0 : len), 0.0);
  double *v = out->data();
  // Each getter takes one pointer per kind of result. Every case puts v in just the slot it wants
  // and null in the others.
  double *none = nullptr;
  int rc = 0;
  const char *failure = nullptr;
  switch (which) {
    // The MIP getter has only solution and slack slots, so duals and reduced costs have no MIP
    // path below.
    case VEC_SOLUTION:
      rc = nl ? zrnxapi::CallLib(ZRNLgetslpsol, p->nlprob, v, none, none, none)
           : mip ? zrnxapi::CallLib(ZRNXgetmipsol, p->prob, v, none)
                 : zrnxapi::CallLib(ZRNXgetlpsol, p->prob, v, none, none, none);
      break;
    case VEC_SLACK:
      rc = nl ? zrnxapi::CallLib(ZRNLgetslpsol, p->nlprob, none, v, none, none)
           : mip ? zrnxapi::CallLib(ZRNXgetmipsol, p->prob, none, v)
                 : zrnxapi::CallLib(ZRNXgetlpsol, p->prob, none, v, none, none);
      failure = "Could not get constraints' slack";
      break;
    case VEC_DUAL:
      // A MIP is refused here only when the linear side answers. Because nl is tested first, a
      // nonlinear problem with MIP entities still reaches the nonlinear getter.
      if (!nl && mip) {
        solver_error("Cannot retrieve dual variables in a MIP");
        return -1;
      }
      rc = nl ? zrnxapi::CallLib(ZRNLgetslpsol, p->nlprob, none, none, v, none)
              : zrnxapi::CallLib(ZRNXgetlpsol, p->prob, none, none, v, none);
      failure = "Could not get dual solution";
      break;
    // The default branch handles VEC_RCOST and any other value of which.
    default:
      if (!nl && mip) {
        solver_error("Cannot retrieve reduced cost in a MIP");
        return -1;
      }
      rc = nl ? zrnxapi::CallLib(ZRNLgetslpsol, p->nlprob, none, none, none, v)
              : zrnxapi::CallLib(ZRNXgetlpsol, p->prob, none, none, none, v);
      failure = "Could not retrieve reduced costs";
      break;
  }
  // The fixed messages are used only for linear failures of slack, dual and reduced cost. A
  // failure of the solution getter, or any nonlinear failure, goes through zrn_lib_error, which
  // raises the library's last error.
  if (rc != 0) {
    if (failure != nullptr && !nl) {
      solver_error(failure);
      return -1;
    }
    return zrn_lib_error(p);
  }
  return 0;
}

// Position of one object in a result vector: 1 found, 0 out of range (or
// not in this problem), -1 not an object of the right kind or an error.
int vector_position(problem_s *p, int which, PyObject *obj, size_t len, size_t *pos) {
  // Vars are looked up only for column vectors, and constraints only for row vectors. A var passed
  // for a row vector, or the reverse, falls through to the later branches.
  bool column = is_column_vec(which);
  int64_t index = -1;
  if (column && var_Check(obj)) {
    // When rowcolmap_get returns nonzero, the object has no row or column in this problem. That
    // case yields 0, which callers report as out of range rather than as a separate error.
    if (rowcolmap_get(p->varmap, var_serial(obj), &index) != 0) return 0;
  } else if (!column && constraint_Check(obj)) {
    if (rowcolmap_get(p->conmap, constraint_serial(reinterpret_cast<constraint_s *>(obj)), &index) != 0) return 0;
  } else if (PyUnicode_Check(obj) || PyBytes_Check(obj)) {
    // PyUnicode_AsUTF8 can fail and set an error, hence the null test below; PyBytes_AS_STRING
    // cannot fail.
    const char *name = PyUnicode_Check(obj) ? PyUnicode_AsUTF8(obj) : PyBytes_AS_STRING(obj);
    if (name == nullptr) return -1;
    int found = -1;
    // A name the library cannot find is also reported as out of range, and found is not used.
    if (zrnxapi::CallLib(ZRNXgetindex, p->prob, column ? ZRN_NAMES_COLS : ZRN_NAMES_ROWS, name, &found) != 0)
      return 0;
    index = found;
  } else if (problem_refuse_bool_index(obj) != 0) {
    return -1;
  } else if (problem_is_index_arg(obj)) {
    // With a null exception argument, PyNumber_AsSsize_t clamps huge values instead of raising. An
    // overflowing index therefore ends up out of range below.
    Py_ssize_t i = PyNumber_AsSsize_t(obj, nullptr);
    if (i == -1 && PyErr_Occurred()) return -1;
    index = i;
  } else {
    model_error("Incorrect object(s) passed: need index, variable, constraint, or SOS");
    return -1;
  }
  // Negative indices are not counted from the end. Example: with len 5, an index of 5 or -1
  // returns 0, while an index of 4 gives *pos = 4.
  if (index < 0 || static_cast<size_t>(index) >= len) return 0;
  *pos = static_cast<size_t>(index);
  return 1;
}

// The 0 from vector_position becomes the "Index out of range" model error, so unknown vars, names
// and indices all fail the same way. A result of -1 keeps the error already set.
PyObject *value_of(problem_s *p, int which, PyObject *obj, const std::vector<double> &vec) {
  size_t pos = 0;
  int r = vector_position(p, which, obj, vec.size(), &pos);
  if (r < 0) return nullptr;
  if (r == 0) return model_error("Index out of range");
  return PyFloat_FromDouble(vec[pos]);
}

// This is the zrn_visit context for a flat result: each leaf's value is appended to out in visit
// order.
struct FlatWalk {
  problem_s *p;
  int which;
  const std::vector<double> *vec;
  PyObject *out;
};

// One failing leaf stops the whole walk. The caller then drops out along with the values appended
// so far.
int flat_leaf(PyObject *leaf, void *ctx) {
  auto *w = static_cast<FlatWalk *>(ctx);
  PyRef v(value_of(w->p, w->which, leaf, *w->vec));
  if (!v) return ZRN_VISIT_ERROR;
  return PyList_Append(w->out, v.get()) == 0 ? ZRN_VISIT_CONTINUE : ZRN_VISIT_ERROR;
}

// This matches the visitor's leaf test, so a lone non-container argument takes the single-float
// path. Strings and bytes count as names, not as sequences of characters.
bool is_container(PyObject *obj) {
  if (PyUnicode_Check(obj) || PyBytes_Check(obj)) return false;
  return PyTuple_Check(obj) || PyList_Check(obj) || PyDict_Check(obj) || PyIter_Check(obj) || PySequence_Check(obj);
}

// PyList_SET_ITEM steals f. If a float fails, the PyRef drops the partly filled list, and its
// unset slots are null, which list deallocation accepts.
PyObject *list_of(const std::vector<double> &vec) {
  PyRef list(PyList_New(static_cast<Py_ssize_t>(vec.size())));
  if (!list) return nullptr;
  for (size_t i = 0; i < vec.size(); ++i) {
    PyObject *f = PyFloat_FromDouble(vec[i]);
    if (f == nullptr) return nullptr;
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), f);
  }
  return list.release();
}

// A vector shaped by the arguments: all of it, one float, or a flat list.
PyObject *shaped_vector(problem_s *p, int which, PyObject *args) {
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  try {
    std::vector<double> vec;
    // The whole vector is read even when one value is wanted: getDual(c1) reads every row's dual
    // and picks one.
    if (read_vector(p, which, &vec) != 0) return nullptr;
    Py_ssize_t nargs = PyTuple_GET_SIZE(args);
    if (nargs == 0) return list_of(vec);
    // One non-container argument gives a bare float. Several arguments, even all scalars, give a
    // list: getSlack(c1, c2) returns [s1, s2].
    if (nargs == 1 && !is_container(PyTuple_GET_ITEM(args, 0)))
      return value_of(p, which, PyTuple_GET_ITEM(args, 0), vec);
    PyRef out(PyList_New(0));
    if (!out) return nullptr;
    FlatWalk w{p, which, &vec, out.get()};
    // Nested containers are flattened up to ZRN_VISIT_DEPTH levels: getDual([c1, (c2, c3)])
    // returns [d1, d2, d3].
    if (zrn_visit(args, ZRN_VISIT_DEPTH, flat_leaf, &w) == ZRN_VISIT_ERROR) return nullptr;
    // A NumPy array in, an array of floats of the same shape out.
    if (nargs == 1 && zrn_is_ndarray(PyTuple_GET_ITEM(args, 0)))
      return zrn_array_like(PyTuple_GET_ITEM(args, 0), out.get());
    return out.release();
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
}

// ---- methods -----------------------------------------------------------------------

PyObject *problem_solve(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsIdle(p) != 0) return nullptr;
  // A problem held by another call (in_use > 0) is refused with the interface exception before any
  // argument is parsed.
  if (p->in_use > 0) {
    PyErr_SetString(zpy_interf_exc, "problem is in use by another call");
    return nullptr;
  }
  static const char *kwlist[] = {"flags", nullptr};
  const char *flags = "";
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|s", const_cast<char **>(kwlist), &flags)) return nullptr;
  int solvestatus = 0, solstatus = 0;
  int rc = 0;
  {
    // The SolveMark scope closes before errors are examined. SIGINT runs its default action only
    // around the library call and is restored before any Python error handling.
    SolveMark mark(p);
    setSigIntHandler();
    rc = zrnxapi::CallLib(ZRNXoptimize, p->prob, flags, &solvestatus, &solstatus);
    resetSigIntHandler();
  }
  // problem_raise_solve_error runs whatever rc is. A Python error it leaves pending, or one left
  // by a callback, makes the call fail even when the library returned 0.
  problem_raise_solve_error(p);
  if (rc != 0 || PyErr_Occurred()) return setZrnxErrIfNull(self, nullptr);
  // Both statuses become enum members, returned as the pair (solve status, solution status).
  PyRef solve(int_attrib_to_enum(ZRN_ATTR_SOLVESTATUS, solvestatus));
  if (!solve) return nullptr;
  PyRef sol(int_attrib_to_enum(ZRN_ATTR_SOLSTATUS, solstatus));
  if (!sol) return nullptr;
  return PyTuple_Pack(2, solve.get(), sol.get());
}

PyObject *problem_getSolution(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  // flatten is keyword-only ("$") and is parsed against an empty tuple, which leaves the
  // positional args free for the objects to evaluate. The "p" format accepts any truthy value.
  int flatten = 0;
  if (kwargs != nullptr) {
    static const char *kwlist[] = {"flatten", nullptr};
    PyRef empty(PyTuple_New(0));
    if (!empty) return nullptr;
    if (!PyArg_ParseTupleAndKeywords(empty.get(), kwargs, "|$p", const_cast<char **>(kwlist), &flatten))
      return nullptr;
  }
  Py_ssize_t nargs = PyTuple_GET_SIZE(args);
  // No arguments, or flatten=True, take the same path as duals and slacks, which accepts only
  // vars, indices and names. Expressions are evaluated only on the path below.
  if (flatten || nargs == 0) return shaped_vector(p, VEC_SOLUTION, args);
  try {
    std::vector<double> sol;
    if (read_vector(p, VEC_SOLUTION, &sol) != 0) return nullptr;
    // Variables, indices, names and expressions of any kind, shaped like the
    // arguments.
    zrn_eval_context ctx{p, sol.data(), sol.size(), nullptr, true};
    // ctx holds a raw pointer into sol and its size, so sol must stay alive and unchanged for the
    // whole scan.
    return scan_args_expressions(args, &ctx, ZRN_EVAL_SOLUTION);
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
}

// The three getters below differ only in which vector shaped_vector reads.
PyObject *problem_getDual(PyObject *self, PyObject *args) {
  return shaped_vector(reinterpret_cast<problem_s *>(self), VEC_DUAL, args);
}
PyObject *problem_getSlack(PyObject *self, PyObject *args) {
  return shaped_vector(reinterpret_cast<problem_s *>(self), VEC_SLACK, args);
}
PyObject *problem_getRCost(PyObject *self, PyObject *args) {
  return shaped_vector(reinterpret_cast<problem_s *>(self), VEC_RCOST, args);
}

PyObject *problem_getObjVal(PyObject *self, PyObject *) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  double v = 0.0;
  // Without a solution there is no objective value either: the same error
  // as getSolution, from asking for the solution with nowhere to put it.
  double *none = nullptr;
  // This uses nl_content, not nl_answers. A problem with no nonlinear content reads the linear
  // objective even if its last status came from the nonlinear side.
  if (nl_content(p)) {
    if (zrnxapi::CallLib(ZRNLgetslpsol, p->nlprob, none, none, none, none) != 0) return setZrnxErrIfNull(self, nullptr);
    if (zrnxapi::CallLib(ZRNLgetdblattrib, p->nlprob, ZRN_NLATTR_OBJVAL, &v) != 0) return setZrnxErrIfNull(self, nullptr);
    return PyFloat_FromDouble(v);
  }
  bool mip = false;
  // The MIP test picks both the solution getter and the objective attribute, so the two always
  // come from the same family.
  if (is_mip(p, &mip) != 0) return nullptr;
  int rc = mip ? zrnxapi::CallLib(ZRNXgetmipsol, p->prob, none, none)
               : zrnxapi::CallLib(ZRNXgetlpsol, p->prob, none, none, none, none);
  if (rc != 0) return setZrnxErrIfNull(self, nullptr);
  if (zrnxapi::CallLib(ZRNXgetdblattrib, p->prob, mip ? ZRN_ATTR_MIPOBJVAL : ZRN_ATTR_LPOBJVAL, &v) != 0)
    return setZrnxErrIfNull(self, nullptr);
  return PyFloat_FromDouble(v);
}

enum zrn_status_family { STATUS_NL = 0, STATUS_MIP = 1, STATUS_LP = 2 };

// family tells getProbStatusString which row of STATUS_NAMES to use. Callers read value and family
// only after a 0 return.
int read_prob_status(problem_s *p, int *value, int *family) {
  if (nl_content(p)) {
    *family = STATUS_NL;
    if (zrnxapi::CallLib(ZRNLgetintattrib, p->nlprob, ZRN_NLATTR_STATUS, value) != 0) return zrn_lib_error(p);
    return 0;
  }
  bool mip = false;
  if (is_mip(p, &mip) != 0) return -1;
  *family = mip ? STATUS_MIP : STATUS_LP;
  return zrn_intattrib(p, mip ? ZRN_ATTR_MIPSTATUS : ZRN_ATTR_LPSTATUS, value);
}

PyObject *problem_getProbStatus(PyObject *self, PyObject *) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  int value = 0, family = 0;
  if (read_prob_status(p, &value, &family) != 0) return nullptr;
  return PyLong_FromLong(value);
}

// Rows are indexed by zrn_status_family (NL 0, MIP 1, LP 2). Columns are status values 0 to 8, and
// column 9 is used for any other value.
const char *const STATUS_NAMES[3][10] = {
    {"nlp_unstarted", "nlp_solution", "nlp_globally_optimal", "nlp_locally_infeasible", "nlp_infeasible",
     "nlp_unbounded", "nlp_unfinished", "nlp_unknown", "nlp_unknown", "nlp_unknown"},
    {"mip_not_loaded", "mip_lp_not_optimal", "mip_lp_optimal", "mip_no_sol_found", "mip_solution", "mip_infeas",
     "mip_optimal", "mip_unbounded", "mip_unknown", "mip_unknown"},
    {"lp_unstarted", "lp_optimal", "lp_infeas", "lp_cutoff", "lp_unfinished", "lp_unbounded", "lp_cutoff_in_dual",
     "lp_unsolved", "lp_nonconvex", "lp_unknown"},
};

PyObject *problem_getProbStatusString(PyObject *self, PyObject *) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  int value = 0, family = 0;
  if (read_prob_status(p, &value, &family) != 0) return nullptr;
  // Example: an LP status of 1 gives "lp_optimal", while a status of 12 or -1 falls to slot 9, the
  // family's unknown name.
  int slot = value >= 0 && value <= 8 ? value : 9;
  return PyUnicode_FromString(STATUS_NAMES[family][slot]);
}

// This stores a three-argument function in a PyMethodDef slot of type PyCFunction. Python calls it
// with (self, args, kwargs) because its entry carries METH_KEYWORDS.
template <PyObject *(*F)(PyObject *, PyObject *, PyObject *)>
PyCFunction kw() {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(F));
}

}  // namespace

// Only depth 0 saves the current action, so saved_sigint always holds the action from before the
// outermost solve. Inner calls only increase the count.
void setSigIntHandler() {
  if (sigint_depth == 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    dfl.sa_flags = 0;
    sigaction(SIGINT, &dfl, &saved_sigint);
  }
  ++sigint_depth;
}

// Example: set, set, reset, reset restores the action on the second reset. Extra resets at depth 0
// do nothing.
void resetSigIntHandler() {
  if (sigint_depth > 0 && --sigint_depth == 0) sigaction(SIGINT, &saved_sigint, nullptr);
}

// solve and optimize share one function and the same docstring text. Each docstring begins with a
// "$self" signature line ending in "--" so that Python introspection reads it as a text signature.
// The null entry ends the table.
PyMethodDef problem_solve_methods[] = {
#define ZRN_SOLVE_DOC(name)                                                                                  \
  name "($self, /, flags='')\n--\n\n"                                                                          \
  "Solves the problem with the engine that fits it (LP, MIP, QP, QCQP) and returns\n"                      \
  "(solve status, solution status) as members of zarnex.enums.SolveStatus and SolStatus.\n"                \
  "flags chooses the LP algorithm: 'p' primal simplex, 'd' dual simplex, 'b' barrier (interior point),\n" \
  "'n' network (the dual simplex); '' lets the library choose.  Controls such as timelimit and\n"          \
  "miprelgap (p.controls) bound the run.\n\n"                                                            \
  "Example:\n    status, solstatus = p." name "()\n    p." name "('b')"
    {"solve", kw<problem_solve>(), METH_VARARGS | METH_KEYWORDS, ZRN_SOLVE_DOC("solve")},
    {"optimize", kw<problem_solve>(), METH_VARARGS | METH_KEYWORDS, ZRN_SOLVE_DOC("optimize")},
    {"getSolution", kw<problem_getSolution>(), METH_VARARGS | METH_KEYWORDS,
     "getSolution($self, /, *args, flatten=False)\n--\n\n"
     "Values in the current solution.  No argument: a list over all columns.  One argument: a var,\n"
     "column index, column name or expression gives a float; a list, tuple or dictionary gives the same\n"
     "container of values; a NumPy array a float64 array of its shape.  Several arguments: a list.\n"
     "flatten=True gives one flat list for nested containers.\n\n"
     "Example:\n    p.getSolution(x)\n    p.getSolution([x, y])\n    p.getSolution(2 * x + y)"},
    {"getDual", problem_getDual, METH_VARARGS,
     "getDual($self, /, *args)\n--\n\n"
     "Dual values (shadow prices) of rows in the current solution of an LP or QP: no argument gives all\n"
     "rows, a constraint, row index or name one float, containers and arrays the same shape.\n\n"
     "Example:\n    p.getDual(c1)"},
    {"getSlack", problem_getSlack, METH_VARARGS,
     "getSlack($self, /, *args)\n--\n\n"
     "Slacks of rows (right-hand side minus activity) in the current solution: no argument gives all\n"
     "rows, a constraint, row index or name one float, containers and arrays the same shape.\n\n"
     "Example:\n    p.getSlack(c1)"},
    {"getRCost", problem_getRCost, METH_VARARGS,
     "getRCost($self, /, *args)\n--\n\n"
     "Reduced costs of columns in the current solution of an LP or QP: no argument gives all columns, a\n"
     "var, column index or name one float, containers and arrays the same shape.\n\n"
     "Example:\n    p.getRCost(x)"},
    {"getObjVal", problem_getObjVal, METH_NOARGS,
     "getObjVal($self, /)\n--\n\n"
     "The objective value of the current solution (a float).\n\n"
     "Example:\n    p.solve()\n    print(p.getObjVal())"},
    {"getProbStatus", problem_getProbStatus, METH_NOARGS,
     "getProbStatus($self, /)\n--\n\n"
     "The status of the last solve as an int: the LP status (lp_* constants) of an LP or QP, the MIP\n"
     "status (mip_*) of a MIP, the nonlinear status (nlp_*) of a nonlinear problem.\n\n"
     "Example:\n    p.getProbStatus() == zarnex.lp_optimal"},
    {"getProbStatusString", problem_getProbStatusString, METH_NOARGS,
     "getProbStatusString($self, /)\n--\n\n"
     "The status of the last solve (see getProbStatus) as its name, e.g. 'lp_optimal'.\n\n"
     "Example:\n    print(p.getProbStatusString())"},
    {nullptr, nullptr, 0, nullptr},
};
