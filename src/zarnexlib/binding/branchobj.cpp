// zarnex.branchobj and zarnex.poolcut.
//
// A branchobj is built from a problem and, optionally, a list of branches
// (each a constraint or a list or tuple of constraints): a constraint on one
// variable becomes bounds of that variable, any other linear constraint one
// row (two for a range).  Its methods map onto the library's ZRNX_bo_...
// calls; their failures raise the branching object's last error.
#include "binding/branchobj.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "binding/convert.h"
#include "callbacks/callbacks.h"
#include "model/constraint.h"
#include "model/expr.h"
#include "model/termmaps.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/parse.h"
#include "module/pyref.h"
#include "problem/problem.h"
#include "problem/rows.h"

namespace {

// A constraint bound beyond this counts as infinite.
constexpr double BO_INFINITE_BOUND = 5e19;

// Unchecked cast; callers pass a branchobj.
branchobj_s *as_bo(PyObject *o) { return reinterpret_cast<branchobj_s *>(o); }

// The problem record behind the object, for resolving columns (null when
// the object's problem is not a problem record).
problem_s *bo_problem(branchobj_s *b) {
  // Null whenever b->problem is null, as after branchobj_release, or when it fails problem_Check.
  return b->problem != nullptr && problem_Check(b->problem) ? reinterpret_cast<problem_s *>(b->problem) : nullptr;
}

// The element kind of column arguments: resolved through the problem in the
// original space, plain integers otherwise.
int col_kind(branchobj_s *b) { return b->isoriginal ? CONV_COL : CONV_INT; }

// Raises the last error of a branching object (owner error reader).
int branchobj_owner_error(PyObject *owner) {
  // Returns 0 with no error set when the owner is not a branchobj, and 1 once an error has been
  // set.
  if (!branchobj_Check(owner)) return 0;
  branchobj_s *b = as_bo(owner);
  // Without a handle there is no object error to read.
  if (b->bo == nullptr) {
    PyErr_SetString(zpy_solver_exc, "The branching object holds no library object: it was stored or handed to the solver");
    return 1;
  }
  char text[2048] = {0};
  int code = 0, len = 0;
  // If the object's own last error cannot be read, the library's general last error is used
  // instead.
  if (zrnxapi::CallLib(ZRNX_bo_getlasterror, b->bo, &code, text, static_cast<int>(sizeof text), &len) != 0) {
    zrnxapi::CallLib(ZRNX_ge_getlasterror, &code, text, static_cast<int>(sizeof text), &len);
  }
  // An empty text is replaced by a generic message, so the raised error is never blank.
  if (text[0] == '\0') std::strcpy(text, "Unidentified error associated with branching object");
  PyErr_SetString(zpy_solver_exc, text);
  return 1;
}

// Its static instance registers the error reader while the module is initialised.
struct OwnerErrorHook {
  OwnerErrorHook() { zrn_register_owner_error(branchobj_owner_error); }
} owner_error_hook;

// The result of a library call made through the object: None, or the
// object's error.
PyObject *bo_done(PyObject *self, int rc) {
  // rc 0 gives a new reference to None. Any other rc passes null with self, so the object's last
  // error is raised.
  return setZrnxErrIfNull(self, rc == 0 ? Py_NewRef(Py_None) : nullptr);
}

// ---- construction ------------------------------------------------------------------

const char *const CREATE_MSG =
    "Incorrect creation of branching object: must provide a problem and, optionally, a list of branches and a "
    "True/False flag. The flag must be True if the list of branches is provided";
const char *const BRANCHES_MSG =
    "The branches parameter must be a list or a tuple of elements. Each element of the list/tuple must be a "
    "constraint, a variable bound, or a list/tuple thereof.";

// i is the 0-based position of the branch in the branches list.
int branch_error(int i, const char *why) {
  PyErr_Format(zpy_model_exc, "Branch %i is invalid: %s", i, why);
  return -1;
}

// The single linear term of a body that is a var, a linterm or an
// expression with one linear term and no quadratic one: 1 with *var
// (borrowed) and *coef, 0 when the body is of another shape.
int single_term(PyObject *body, PyObject **var, double *coef) {
  switch (getExprType(body)) {
    case EXPR_VAR:
      *var = body;
      *coef = 1.0;
      return 1;
    case EXPR_LINTERM: {
      auto *t = reinterpret_cast<linterm_s *>(body);
      *var = t->var;
      *coef = t->coef;
      return 1;
    }
    case EXPR_EXPRESSION: {
      auto *e = reinterpret_cast<expression_s *>(body);
      size_t n = 0;
      const linmap_item *items = e->linear ? linmap_items(e->linear, &n) : nullptr;
      // Exactly one linear term and no non-empty quadratic map, e.g. 2*x + 3 qualifies (its
      // constant is read by body_constant) while x + y does not.
      if (n != 1 || (e->quad != nullptr && quadmap_size(e->quad) != 0)) return 0;
      *var = reinterpret_cast<PyObject *>(items[0].var);
      *coef = items[0].coef;
      return 1;
    }
    default:
      // Clears any error getExprType set for an unrecognised body.
      PyErr_Clear();
      return 0;
  }
}

// Only an expression carries a constant; a var or linterm body has none.
double body_constant(PyObject *body) {
  return expression_Check(body) ? reinterpret_cast<expression_s *>(body)->constant : 0.0;
}

// A constraint on one variable: zero, one or two bounds of branch i.
int add_bound_branch(branchobj_s *b, int i, constraint_s *c, PyObject *var, double coef) {
  if (coef == 0.0) return zrn_model_error("Coefficient zero in branch");
  if (!var_Check(var)) return zrn_model_error("Invalid constraint in addbounds");
  problem_s *p = bo_problem(b);
  int col = -1;
  // The variable must resolve to a column of the object's problem; the resolution error is
  // replaced by a model error.
  if (p == nullptr || ObjInt2int(var, p, &col, CONV_COL) != 0) {
    PyErr_Clear();
    return zrn_model_error("Variable in branching object has not been added to problem yet");
  }
  const double constant = body_constant(c->body);
  double lo = constraint_getlb(c), up = constraint_getub(c);
  // Infinite bounds stay infinite through the division (their sign turns
  // with a negative coefficient).
  lo = ((lo <= -BO_INFINITE_BOUND ? -INFINITY : lo) - constant) / coef;
  up = ((up >= BO_INFINITE_BOUND ? INFINITY : up) - constant) / coef;
  if (coef < 0) std::swap(lo, up);
  char types[2];
  int cols[2] = {col, col};
  double vals[2];
  int n = 0;
  // Only finite bounds are passed on. When both are infinite, n is 0 and nothing is added to the
  // branch.
  if (lo > -ZRN_INFINITY) {
    types[n] = 'L';
    vals[n++] = lo;
  }
  if (up < ZRN_INFINITY) {
    types[n] = 'U';
    vals[n++] = up;
  }
  if (n == 0) return 0;
  if (zrnxapi::CallLib(ZRNX_bo_addbounds, b->bo, i, n, types, cols, vals) != 0) {
    setZrnxErrIfNull(reinterpret_cast<PyObject *>(b), nullptr);
    return -1;
  }
  return 0;
}

// Any other linear constraint: one row of branch i, two for a range.
int add_row_branch(branchobj_s *b, int i, constraint_s *c) {
  problem_s *p = bo_problem(b);
  zrn_terms t;
  double constant = 0.0;
  if (p == nullptr) return zrn_model_error("Variable in branching object has not been added to problem yet");
  // convertExpr splits the body into column terms and a separate constant, which
  // zrn_row_from_bounds folds into the right-hand side.
  if (convertExpr(p, c->body, false, &constant, &t) != 0) return -1;
  if (!t.qcol1.empty() || !t.fcol.empty()) {
    PyErr_Format(zpy_model_exc, "Branch %i contains a quadratic or nonlinear constraint, invalid", i);
    return -1;
  }
  char type = 'N';
  double rhs = 0.0, range = 0.0;
  // Derives the row type, rhs and range from the constraint's bounds and the constant; 'N' marks a
  // row with neither bound finite.
  zrn_row_from_bounds(constraint_getlb(c), constraint_getub(c), constant, &type, &rhs, &range);
  if (type == 'N') return zrn_model_error("Branch cannot have a free row");
  struct {
    char type;
    double rhs;
  } rows[2] = {{type, rhs}, {'L', 0.0}};
  int nrows = 1;
  // A range is passed as two rows. Example: rhs 10 and range 4 give 6 <= body <= 10, that is a 'G'
  // row at 6 and an 'L' row at 10.
  if (type == 'R') {  // rhs - range <= body <= rhs
    rows[0] = {'G', rhs - range};
    rows[1] = {'L', rhs};
    nrows = 2;
  }
  // Each call passes one row whose coefficients start at index 0, so both rows of a range use the
  // same coefficients.
  const int start = 0;
  const int ncoefs = static_cast<int>(t.lincol.size());
  for (int r = 0; r < nrows; ++r) {
    if (zrnxapi::CallLib(ZRNX_bo_addrows, b->bo, i, 1, ncoefs, &rows[r].type, &rows[r].rhs, &start,
                         t.lincol.data(), t.lincoef.data()) != 0) {
      setZrnxErrIfNull(reinterpret_cast<PyObject *>(b), nullptr);
      return -1;
    }
  }
  return 0;
}

int add_constraint(branchobj_s *b, int i, PyObject *item) {
  if (!constraint_Check(item)) return branch_error(i, "element of branch not of the valid type (constraint)");
  auto *c = reinterpret_cast<constraint_s *>(item);
  if (c->body == nullptr) return branch_error(i, "element of branch not of the valid type (constraint)");
  int kind = getExprType(c->body);
  // An unrecognised body clears the error and goes on to single_term, which rejects it, and then
  // to add_row_branch.
  if (kind == EXPR_INVALID) PyErr_Clear();
  // Quadratic and nonlinear bodies are rejected before any conversion.
  if (kind == EXPR_QUADTERM || kind == EXPR_NONLINEAR) {
    PyErr_Format(zpy_model_exc, "Branch %i contains a quadratic or nonlinear constraint, invalid", i);
    return -1;
  }
  PyObject *var = nullptr;
  double coef = 0.0;
  if (single_term(c->body, &var, &coef)) return add_bound_branch(b, i, c, var, coef);
  if (kind == EXPR_VAR || kind == EXPR_LINTERM) return zrn_model_error("Invalid constraint in addbounds");
  return add_row_branch(b, i, c);
}

int add_branches(branchobj_s *b, PyObject *branches) {
  // Only lists and tuples are accepted, which is what allows PySequence_Fast_GET_SIZE and GET_ITEM
  // to be used directly on them.
  if (!PyList_Check(branches) && !PyTuple_Check(branches)) return zrn_model_error(BRANCHES_MSG);
  const Py_ssize_t n = PySequence_Fast_GET_SIZE(branches);
  // All n branches are created first, so branch indices 0 to n-1 match positions in the list.
  if (zrnxapi::CallLib(ZRNX_bo_addbranches, b->bo, static_cast<int>(n)) != 0) {
    setZrnxErrIfNull(reinterpret_cast<PyObject *>(b), nullptr);
    return -1;
  }
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject *branch = PySequence_Fast_GET_ITEM(branches, i);  // borrowed
    // An element that is not a list or tuple is a branch of a single constraint.
    if (!PyList_Check(branch) && !PyTuple_Check(branch)) {
      if (add_constraint(b, static_cast<int>(i), branch) != 0) return -1;
      continue;
    }
    const Py_ssize_t m = PySequence_Fast_GET_SIZE(branch);
    for (Py_ssize_t k = 0; k < m; ++k) {
      PyObject *item = PySequence_Fast_GET_ITEM(branch, k);  // borrowed
      if (item == nullptr) return branch_error(static_cast<int>(i), "could not get element of branch");
      if (add_constraint(b, static_cast<int>(i), item) != 0) return -1;
    }
  }
  return 0;
}

int branchobj_init(PyObject *self, PyObject *args, PyObject *kwargs) {
  static const char *const kwlist[] = {"prob", "branches", "isoriginal", nullptr};
  branchobj_s *b = as_bo(self);
  PyObject *prob = nullptr, *branches = nullptr, *isoriginal = nullptr;
  // Any parse failure is replaced by the creation message.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|OO", const_cast<char **>(kwlist), &prob, &branches,
                                   &isoriginal)) {
    PyErr_Clear();
    return zrn_model_error(CREATE_MSG);
  }
  if (!problem_Check(prob)) return zrn_model_error(CREATE_MSG);
  // Guards against __init__ being run on an object that already has a handle or a problem.
  if (b->bo != nullptr || b->problem != nullptr) return zrn_model_error(CREATE_MSG);  // __init__ called again
  int flag = 0;
  // An absent flag or True gives 1, as does an int (not a bool) equal to 1. False, 0, 2, None and
  // every other value give 0.
  if (isoriginal == nullptr || isoriginal == Py_True) {
    flag = 1;
  } else if (PyLong_Check(isoriginal) && !PyBool_Check(isoriginal)) {
    int overflow = 0;
    flag = PyLong_AsLongAndOverflow(isoriginal, &overflow) == 1 && overflow == 0 ? 1 : 0;
  }
  // Branches can be given only in the original space.
  if (flag == 0 && branches != nullptr && branches != Py_None)
    return zrn_model_error("Cannot define the branches of a branching object if the isoriginal flag is false");
  problem_s *p = reinterpret_cast<problem_s *>(prob);
  if (checkProblemIsInitialized(p) != 0) return -1;
  // The problem reference is stored before the library call, so dealloc releases it even if
  // creation fails.
  b->problem = Py_NewRef(prob);
  b->isoriginal = flag;
  // On failure the handle is reset to null and the global library error is raised, since the
  // object has no handle to read.
  if (zrnxapi::CallLib(ZRNX_bo_create, &b->bo, p->prob, flag) != 0) {
    b->bo = nullptr;
    setZrnxErrIfNull(nullptr, nullptr);
    return -1;
  }
  if (branches == nullptr || branches == Py_None) return 0;
  return add_branches(b, branches);
}

// The field is cleared before the destroy call, so the object never holds a handle that has been
// destroyed.
void bo_destroy_handle(branchobj_s *b) {
  if (b->bo == nullptr) return;
  ZRNXbranchobject h = b->bo;
  b->bo = nullptr;
  zrnxapi::CallLib(ZRNX_bo_destroy, h);
}

// Untracks from GC before the teardown, then destroys the handle and drops the problem.
void branchobj_dealloc(PyObject *self) {
  branchobj_s *b = as_bo(self);
  PyObject_GC_UnTrack(self);
  bo_destroy_handle(b);
  Py_CLEAR(b->problem);
  Py_TYPE(self)->tp_free(self);
}

// Only the problem is a Python reference; the library handle is not visited.
int branchobj_traverse(PyObject *self, visitproc visit, void *arg) {
  Py_VISIT(as_bo(self)->problem);
  return 0;
}

int branchobj_clear(PyObject *self) {
  Py_CLEAR(as_bo(self)->problem);
  return 0;
}

// ---- methods -------------------------------------------------------------------------

// A method on the handle; with no handle, the failure of setZrnxErrIfNull.
#define BO_NEED_HANDLE(b) \
  if ((b)->bo == nullptr) return setZrnxErrIfNull(self, nullptr)

// The methods that pass one integer to the library (addbranches,
// setpreferredbranch, setpriority).
constexpr const char *KW_NBRANCHES[] = {"nbranches", nullptr};
// KW_IBRANCH is the older keyword that setpreferredbranch still accepts; the other two have none.
constexpr const char *KW_BRANCH[] = {"branch", nullptr};
constexpr const char *KW_IBRANCH[] = {"ibranch", nullptr};
constexpr const char *KW_PRIORITY[] = {"priority", nullptr};

// fn is the library call, kw the current keyword names and legacy the older ones (nullptr when
// there are none). The value is narrowed to int by a cast.
template <int (*fn)(ZRNXbranchobject, int), const char *const *kw, const char *const *legacy>
PyObject *bo_one_int(PyObject *self, PyObject *args, PyObject *kwargs) {
  long v = 0;
  // Arguments are parsed before the handle is checked, so bad arguments are reported even when
  // there is no handle.
  if (!zo_ParseTupleAndKeywords(args, kwargs, "l", kw, legacy, &v)) return nullptr;
  branchobj_s *b = as_bo(self);
  BO_NEED_HANDLE(b);
  return bo_done(self, zrnxapi::CallLib(fn, b->bo, static_cast<int>(v)));
}

PyObject *bo_addbounds(PyObject *self, PyObject *args, PyObject *kwargs) {
  static const char *const kw[] = {"branch", "bndtype", "colind", "bndval", nullptr};
  static const char *const legacy[] = {"ibranch", "bndtype", "bndcol", "bndval", nullptr};
  long branch = 0;
  PyObject *types = nullptr, *cols = nullptr, *vals = nullptr;
  if (!zo_ParseTupleAndKeywords(args, kwargs, "lOOO", kw, legacy, &branch, &types, &cols, &vals)) return nullptr;
  branchobj_s *b = as_bo(self);
  BO_NEED_HANDLE(b);
  problem_s *p = bo_problem(b);
  int64_t n = -1;
  // The same n goes to all three conversions, starting at -1; a count still negative afterwards is
  // passed as 0.
  conv_array t, c, v;
  if (conv_obj2arr(p, &n, types, t.out(), CONV_CHAR) != 0 || conv_obj2arr(p, &n, cols, c.out(), col_kind(b)) != 0 ||
      conv_obj2arr(p, &n, vals, v.out(), CONV_DBL) != 0)
    return nullptr;
  return bo_done(self, zrnxapi::CallLib(ZRNX_bo_addbounds, b->bo, static_cast<int>(branch),
                                        static_cast<int>(n < 0 ? 0 : n), t.as<char>(), c.as<int>(), v.as<double>()));
}

PyObject *bo_addrows(PyObject *self, PyObject *args, PyObject *kwargs) {
  static const char *const kw[] = {"branch", "rowtype", "rhs", "start", "colind", "rowcoef", nullptr};
  static const char *const legacy[] = {"ibranch", "rtype", "rhs", "beg", "mcol", "val", nullptr};
  long branch = 0;
  PyObject *types = nullptr, *rhs = nullptr, *start = nullptr, *cols = nullptr, *vals = nullptr;
  if (!zo_ParseTupleAndKeywords(args, kwargs, "lOOOOO", kw, legacy, &branch, &types, &rhs, &start, &cols, &vals))
    return nullptr;
  branchobj_s *b = as_bo(self);
  BO_NEED_HANDLE(b);
  problem_s *p = bo_problem(b);
  int64_t nrows = -1, ncoefs = -1;
  conv_array t, r, s, c, v;
  // The rowtype, rhs and start lists share nrows, and the colind and rowcoef lists share ncoefs.
  if (conv_obj2arr(p, &nrows, types, t.out(), CONV_CHAR) != 0 || conv_obj2arr(p, &nrows, rhs, r.out(), CONV_DBL) != 0 ||
      conv_obj2arr(p, &nrows, start, s.out(), CONV_INT) != 0 ||
      conv_obj2arr(p, &ncoefs, cols, c.out(), col_kind(b)) != 0 ||
      conv_obj2arr(p, &ncoefs, vals, v.out(), CONV_DBL) != 0)
    return nullptr;
  return bo_done(self, zrnxapi::CallLib(ZRNX_bo_addrows, b->bo, static_cast<int>(branch),
                                        static_cast<int>(nrows < 0 ? 0 : nrows), static_cast<int>(ncoefs < 0 ? 0 : ncoefs),
                                        t.as<char>(), r.as<double>(), s.as<int>(), c.as<int>(), v.as<double>()));
}

PyObject *bo_addcuts(PyObject *self, PyObject *args, PyObject *kwargs) {
  static const char *const kw[] = {"branch", "cutind", nullptr};
  static const char *const legacy[] = {"ibranch", "cutind", nullptr};
  long branch = 0;
  PyObject *cuts = nullptr;
  if (!zo_ParseTupleAndKeywords(args, kwargs, "lO", kw, legacy, &branch, &cuts)) return nullptr;
  branchobj_s *b = as_bo(self);
  BO_NEED_HANDLE(b);
  int64_t n = -1;
  conv_array c;
  // CONV_CUT converts poolcut objects through the hooks installed by branchobj_setup.
  if (conv_obj2arr(bo_problem(b), &n, cuts, c.out(), CONV_CUT) != 0) return nullptr;
  return bo_done(self, zrnxapi::CallLib(ZRNX_bo_addcuts, b->bo, static_cast<int>(branch),
                                        static_cast<int>(n < 0 ? 0 : n), c.as<ZRNXcut>()));
}

// Output arrays of a getter, one per list given.
int alloc_out(conv_array &a, PyObject *list, int64_t n, int kind) {
  // No list means no buffer, and the array's pointer stays null. At least one element is
  // allocated, so a count of 0 still gets a buffer.
  if (list == nullptr || list == Py_None) return 0;
  size_t bytes = static_cast<size_t>(n > 0 ? n : 1) * conv_elem_size(kind);
  return zo_MemoryAllocator_Alloc_Untyped(zo_MemoryAllocator_DefaultHeap, bytes, a.out());
}

PyObject *bo_getbounds(PyObject *self, PyObject *args, PyObject *kwargs) {
  static const char *const kw[] = {"branch", "maxbounds", "bndtype", "colind", "bndval", nullptr};
  static const char *const legacy[] = {"ibranch", "nbounds_size", "bndtype", "bndcol", "bndval", nullptr};
  long branch = 0, maxbounds = 0;
  PyObject *types = nullptr, *cols = nullptr, *vals = nullptr;
  if (!zo_ParseTupleAndKeywords(args, kwargs, "llOOO", kw, legacy, &branch, &maxbounds, &types, &cols, &vals))
    return nullptr;
  branchobj_s *b = as_bo(self);
  BO_NEED_HANDLE(b);
  int n = 0;
  // The first call, with size 0 and no arrays, only reads the number of bounds n.
  if (zrnxapi::CallLib(ZRNX_bo_getbounds, b->bo, static_cast<int>(branch), &n, 0, nullptr, nullptr, nullptr) != 0)
    return setZrnxErrIfNull(self, nullptr);
  // m is the smaller of n and maxbounds, with a negative maxbounds counted as 0: n = 5 and
  // maxbounds = 3 give 3, and maxbounds = -1 gives 0.
  const int64_t m = n < maxbounds ? n : (maxbounds < 0 ? 0 : maxbounds);
  conv_array t, c, v;
  if (alloc_out(t, types, m, CONV_CHAR) != 0 || alloc_out(c, cols, m, CONV_INT) != 0 ||
      alloc_out(v, vals, m, CONV_DBL) != 0)
    return nullptr;
  if (zrnxapi::CallLib(ZRNX_bo_getbounds, b->bo, static_cast<int>(branch), &n, static_cast<int>(m), t.as<char>(),
                       c.as<int>(), v.as<double>()) != 0)
    return setZrnxErrIfNull(self, nullptr);
  problem_s *p = bo_problem(b);
  if (conv_arr2obj(p, m, t.get(), types, CONV_CHAR) != 0 || conv_arr2obj(p, m, c.get(), cols, col_kind(b)) != 0 ||
      conv_arr2obj(p, m, v.get(), vals, CONV_DBL) != 0)
    return nullptr;
  // Returns the full count n, which may exceed the m bounds copied into the lists.
  return PyLong_FromLong(n);
}

PyObject *bo_getrows(PyObject *self, PyObject *args, PyObject *kwargs) {
  static const char *const kw[] = {"branch", "maxrows", "maxcoefs", "rowtype", "rhs", "start", "colind", "rowcoef",
                                   nullptr};
  static const char *const legacy[] = {"ibranch", "nrows_size", "nelems_size", "rtype", "rrhs", "rbeg", "mcol",
                                       "dval", nullptr};
  long branch = 0, maxrows = 0, maxcoefs = 0;
  PyObject *types = nullptr, *rhs = nullptr, *start = nullptr, *cols = nullptr, *vals = nullptr;
  if (!zo_ParseTupleAndKeywords(args, kwargs, "lllOOOOO", kw, legacy, &branch, &maxrows, &maxcoefs, &types, &rhs,
                                &start, &cols, &vals))
    return nullptr;
  branchobj_s *b = as_bo(self);
  BO_NEED_HANDLE(b);
  int nrows = 0, ncoefs = 0;
  // The first call reads only the row and coefficient counts.
  if (zrnxapi::CallLib(ZRNX_bo_getrows, b->bo, static_cast<int>(branch), &nrows, 0, &ncoefs, 0, nullptr, nullptr,
                       nullptr, nullptr, nullptr) != 0)
    return setZrnxErrIfNull(self, nullptr);
  const int64_t m = nrows < maxrows ? nrows : (maxrows < 0 ? 0 : maxrows);
  conv_array t, r, s, c, v;
  // start gets m + 1 entries, the start of each row plus one past the last row.
  if (alloc_out(t, types, m, CONV_CHAR) != 0 || alloc_out(r, rhs, m, CONV_DBL) != 0 ||
      alloc_out(s, start, m + 1, CONV_INT) != 0 || alloc_out(c, cols, ncoefs, CONV_INT) != 0 ||
      alloc_out(v, vals, ncoefs, CONV_DBL) != 0)
    return nullptr;
  // start is needed for the number of coefficients written.
  conv_array own_start;
  // When no start list is given, a private one is used, because its last entry is needed below.
  int *st = s.as<int>();
  if (st == nullptr) {
    if (zo_MemoryAllocator_Alloc_Untyped(zo_MemoryAllocator_DefaultHeap, static_cast<size_t>(m + 1) * sizeof(int),
                                         own_start.out()) != 0)
      return nullptr;
    st = own_start.as<int>();
  }
  if (zrnxapi::CallLib(ZRNX_bo_getrows, b->bo, static_cast<int>(branch), &nrows, static_cast<int>(m), &ncoefs,
                       static_cast<int>(maxcoefs), t.as<char>(), r.as<double>(), st, c.as<int>(), v.as<double>()) != 0)
    return setZrnxErrIfNull(self, nullptr);
  // st[m] is the number of coefficients written, and only that many columns and values are copied
  // back.
  const int64_t written = st[m];
  problem_s *p = bo_problem(b);
  if (conv_arr2obj(p, m, t.get(), types, CONV_CHAR) != 0 || conv_arr2obj(p, m, r.get(), rhs, CONV_DBL) != 0 ||
      conv_arr2obj(p, m + 1, s.get(), start, CONV_INT) != 0 ||
      conv_arr2obj(p, written, c.get(), cols, col_kind(b)) != 0 || conv_arr2obj(p, written, v.get(), vals, CONV_DBL) != 0)
    return nullptr;
  Py_RETURN_NONE;
}

PyObject *bo_getbranches(PyObject *self, PyObject *) {
  branchobj_s *b = as_bo(self);
  int n = 0;
  // Without a handle the count is 0 rather than an error.
  if (b->bo != nullptr && zrnxapi::CallLib(ZRNX_bo_getbranches, b->bo, &n) != 0) return setZrnxErrIfNull(self, nullptr);
  return PyLong_FromLong(n);
}

PyObject *bo_getid(PyObject *self, PyObject *) {
  branchobj_s *b = as_bo(self);
  if (b->bo == nullptr) Py_RETURN_NONE;
  int id = 0;
  if (zrnxapi::CallLib(ZRNX_bo_getid, b->bo, &id) != 0) return setZrnxErrIfNull(self, nullptr);
  return PyLong_FromLong(id);
}

PyObject *bo_getlasterror(PyObject *self, PyObject *) {
  branchobj_s *b = as_bo(self);
  BO_NEED_HANDLE(b);
  char text[2048] = {0};
  int code = 0, len = 0;
  // Passing 2047 keeps the zero at text[2047] from the zeroed buffer, so the text always ends in a
  // terminator.
  if (zrnxapi::CallLib(ZRNX_bo_getlasterror, b->bo, &code, text, 2047, &len) != 0)
    return setZrnxErrIfNull(nullptr, nullptr);
  return Py_BuildValue("(is)", code, text);
}

PyObject *bo_store(PyObject *self, PyObject *) {
  branchobj_s *b = as_bo(self);
  BO_NEED_HANDLE(b);
  int status = 0;
  // The library records why an object cannot be stored in the object
  // itself, so its failure is raised from there.
  if (zrnxapi::CallLib(ZRNX_bo_store, b->bo, &status) != 0) return setZrnxErrIfNull(self, nullptr);
  b->bo = nullptr;  // the solver keeps the stored object
  return PyLong_FromLong(status);
}

PyObject *bo_validate(PyObject *self, PyObject *) {
  branchobj_s *b = as_bo(self);
  BO_NEED_HANDLE(b);
  int status = 0;
  // Returns the library's status unchanged.
  if (zrnxapi::CallLib(ZRNX_bo_validate, b->bo, &status) != 0) return setZrnxErrIfNull(self, nullptr);
  return PyLong_FromLong(status);
}

#undef BO_NEED_HANDLE

// The cast goes through void (*)() because these functions take keywords and do not have the
// PyCFunction signature.
#define BO_KW(name, fn, doc) {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn)), METH_VARARGS | METH_KEYWORDS, doc}
#define BO_NOARGS(name, fn, doc) {name, fn, METH_NOARGS, doc}

// Ends with the null sentinel that Python needs.
PyMethodDef branchobj_methods[] = {
    BO_KW("addbranches", (bo_one_int<ZRNX_bo_addbranches, KW_NBRANCHES, nullptr>), "addbranches(nbranches)\n--\n\nAdds nbranches empty branches."),
    BO_KW("addbounds", bo_addbounds,
          "addbounds(branch, bndtype, colind, bndval)\n--\n\nAdds bounds to a branch: for each, a type 'L' (lower), "
          "'U' (upper) or 'B' (both), a column and a value."),
    BO_KW("addrows", bo_addrows,
          "addrows(branch, rowtype, rhs, start, colind, rowcoef)\n--\n\nAdds rows to a branch: types 'L', 'G' or "
          "'E', right-hand sides, the start of each row's coefficients, their columns and values."),
    BO_KW("addcuts", bo_addcuts, "addcuts(branch, cutind)\n--\n\nAdds cuts of the problem's cut pool (poolcut "
                                 "objects) to a branch."),
    BO_KW("getbounds", bo_getbounds,
          "getbounds(branch, maxbounds, bndtype, colind, bndval)\n--\n\nFills the lists with at most maxbounds bounds "
          "of a branch and returns the number of bounds it has."),
    BO_KW("getrows", bo_getrows,
          "getrows(branch, maxrows, maxcoefs, rowtype, rhs, start, colind, rowcoef)\n--\n\nFills the lists with at "
          "most maxrows rows of a branch and at most maxcoefs of their coefficients."),
    BO_NOARGS("getbranches", bo_getbranches, "getbranches()\n--\n\nThe number of branches."),
    BO_NOARGS("getid", bo_getid, "getid()\n--\n\nThe id of the object (None when it holds no library object)."),
    BO_NOARGS("getlasterror", bo_getlasterror, "getlasterror()\n--\n\nThe last error of the object: (code, text)."),
    BO_KW("setpreferredbranch", (bo_one_int<ZRNX_bo_setpreferredbranch, KW_BRANCH, KW_IBRANCH>),
          "setpreferredbranch(branch)\n--\n\nThe branch the search explores first."),
    BO_KW("setpriority", (bo_one_int<ZRNX_bo_setpriority, KW_PRIORITY, nullptr>),
          "setpriority(priority)\n--\n\nThe priority of the object, 0 to 1000 (smaller is branched on first)."),
    BO_NOARGS("store", bo_store,
              "store()\n--\n\nHands the object to the search at the node being processed (from a callback of a "
              "node only); the object holds nothing afterwards.  Returns 0."),
    BO_NOARGS("validate", bo_validate,
              "validate()\n--\n\n0 when the object can be branched on at its problem as it stands, 1 otherwise "
              "(getlasterror() then says why)."),
    {nullptr, nullptr, 0, nullptr},
};

#undef BO_KW
#undef BO_NOARGS

// ---- poolcut ---------------------------------------------------------------------------

bool poolcut_check(PyObject *o) { return poolcut_Check(o); }
// The raw cut handle, which is used both for equality and for hashing.
void *poolcut_handle(PyObject *o) { return reinterpret_cast<poolcut_s *>(o)->cut; }
// Makes a new, non-GC poolcut for the handle each time, so equal cuts can have distinct objects.
PyObject *poolcut_create(void *handle) {
  poolcut_s *c = PyObject_New(poolcut_s, &poolcut_type);
  if (c != nullptr) c->cut = handle;
  return reinterpret_cast<PyObject *>(c);
}

const conv_cut_hooks poolcut_hooks = {poolcut_check, poolcut_handle, poolcut_create};

// What the chgbranchobject trampoline needs: the candidate wrapped for the
// callback's view (the search keeps it), and the handle of the object the
// callable returned taken out of it.
PyObject *hook_wrap(PyObject *view, void *handle) {
  // The candidate is wrapped with the callback's view as its problem and with isoriginal set to 1.
  return branchobj_wrap(view, static_cast<ZRNXbranchobject>(handle), 1);
}
bool hook_check(PyObject *obj) { return branchobj_Check(obj); }
// Takes the handle out and drops the problem reference, so the Python object stops owning it.
// hook_drop does the same but discards the handle.
void *hook_take(PyObject *obj) { return branchobj_release(obj); }
void hook_drop(PyObject *obj) { branchobj_release(obj); }

const cb_branchobj_hooks chgbranchobject_hooks = {hook_wrap, hook_check, hook_take, hook_drop};

// Two poolcut objects are equal when they hold the same cut, so that the
// lists the members fill can be compared with the handles storecuts gave.
PyObject *poolcut_richcompare(PyObject *a, PyObject *b, int op) {
  // Anything other than two poolcuts compared with == or != returns NotImplemented.
  if (!poolcut_Check(a) || !poolcut_Check(b) || (op != Py_EQ && op != Py_NE)) Py_RETURN_NOTIMPLEMENTED;
  const bool same = poolcut_handle(a) == poolcut_handle(b);
  return PyBool_FromLong(op == Py_EQ ? same : !same);
}

// Hashes the handle pointer, so that equal poolcuts hash alike.
Py_hash_t poolcut_hash(PyObject *self) { return _Py_HashPointer(poolcut_handle(self)); }

}  // namespace

PyTypeObject branchobj_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.branchobj",
    .tp_basicsize = sizeof(branchobj_s),
    .tp_dealloc = branchobj_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .tp_doc = "branchobj(prob, branches=None, isoriginal=True)\n--\n\n"
              "A branching object: a set of branches, each a set of bounds, rows and cuts, that a callback of the "
              "search can store at a node or return from chgbranchobject to branch its own way.  branches is a "
              "list of branches, each a constraint or a list of constraints: a constraint on one variable becomes "
              "its bounds, any other linear constraint a row.",
    .tp_traverse = branchobj_traverse,
    .tp_clear = branchobj_clear,
    .tp_methods = branchobj_methods,
    .tp_init = branchobj_init,
};

// Holds no Python references, so the type has no GC support.
PyTypeObject poolcut_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.poolcut",
    .tp_basicsize = sizeof(poolcut_s),
    .tp_dealloc = [](PyObject *self) { Py_TYPE(self)->tp_free(self); },
    .tp_hash = poolcut_hash,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "poolcut()\n--\n\nThe handle of a cut in a problem's cut pool, as storecuts and the cut lists give it; "
              "two poolcut objects are equal when they hold the same cut.",
    .tp_richcompare = poolcut_richcompare,
};

// Builds an object without tp_init, taking the handle as given. The problem may be null, which
// Py_XNewRef allows. The fields are set before GC tracking starts.
PyObject *branchobj_wrap(PyObject *problem, ZRNXbranchobject bo, int isoriginal) {
  branchobj_s *b = PyObject_GC_New(branchobj_s, &branchobj_type);
  if (b == nullptr) return nullptr;
  b->bo = bo;
  b->problem = Py_XNewRef(problem);
  b->isoriginal = isoriginal ? 1 : 0;
  PyObject_GC_Track(reinterpret_cast<PyObject *>(b));
  return reinterpret_cast<PyObject *>(b);
}

// After this, any method that needs the handle fails and getid returns None. The caller becomes
// responsible for the returned handle.
ZRNXbranchobject branchobj_release(PyObject *obj) {
  branchobj_s *b = as_bo(obj);
  ZRNXbranchobject h = b->bo;
  b->bo = nullptr;
  Py_CLEAR(b->problem);
  return h;
}

// Must run before any cut list is converted and before chgbranchobject callbacks are used.
void branchobj_setup() {
  conv_set_cut_hooks(&poolcut_hooks);
  callbacks_set_branchobj_hooks(&chgbranchobject_hooks);
}
