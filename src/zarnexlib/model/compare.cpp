// Comparisons of modelling objects build constraints: a <op> b becomes the
// body a - b with its constant moved into the bound.
#include <cmath>
#include <cstring>
#include <utility>

#include "arrays/arrays.h"
#include "model/constraint.h"
#include "model/expression_impl.h"
#include "model/numbers.h"
#include "model/nonlinear_routes.h"
#include "module/pyref.h"

using namespace zrn_expr;

namespace {

int mirrored_op(int op) {
  switch (op) {
    case Py_LT: return Py_GT;
    case Py_LE: return Py_GE;
    case Py_GT: return Py_LT;
    case Py_GE: return Py_LE;
    default: return op;  // == and != are symmetric
  }
}

// Only <=, >= and == make constraints.
bool constraint_op_ok(int op) {
  if (op == Py_LE || op == Py_GE || op == Py_EQ) return true;
  if (op == Py_LT || op == Py_NE || op == Py_GT)
    PyErr_SetString(zpy_model_exc, "Invalid constraint: cannot enforce f(x) != 0, f(x) > 0, or f(x) < 0");
  else
    PyErr_SetString(zpy_model_exc, "Invalid constraint: unrecognized comparison operator");
  return false;
}

const char *const RHS_WHAT = "constraint right-hand side";

int set_bounds(constraint_s *c, int op, double v) {
  if (op != Py_GE && zrn_check_upper_bound(v, RHS_WHAT) != 0) return -1;
  if (op != Py_LE && zrn_check_lower_bound(v, RHS_WHAT) != 0) return -1;
  if (op == Py_LE) return constraint_setub(c, v);
  if (op == Py_GE) return constraint_setlb(c, v);
  if (constraint_setlb(c, v) != 0) return -1;
  return constraint_setub(c, v);
}

// The value of a numeric constant; an integer beyond the range of a double
// reads as infinite.  0, or -1 with an error set.
int number_value(PyObject *k, double *v) {
  if (PyFloat_CheckExact(k)) {
    *v = PyFloat_AS_DOUBLE(k);
    return 0;
  }
  *v = PyLong_CheckExact(k) ? PyLong_AsDouble(k) : PyFloat_AsDouble(k);
  if (*v != -1.0 || !PyErr_Occurred()) return 0;
  if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return -1;
  PyErr_Clear();
  PyRef zero(PyLong_FromLong(0));
  if (!zero) return -1;
  const int neg = PyObject_RichCompareBool(k, zero.get(), Py_LT);
  if (neg < 0) return -1;
  *v = neg ? -HUGE_VAL : HUGE_VAL;
  return 0;
}

// A comparison with an infinite or NaN number on one side.  `f <= +inf` and
// `f >= -inf` say nothing: *free is set and the number is to be read as 0 for
// the body, the constraint being left without bounds.  NaN, `f <= -inf`,
// `f >= +inf` and `f == +-inf` cannot hold and are refused.  0, or -1 with
// ModelError set.
int infinite_side(PyObject *a, PyObject *b, int op, bool *free) {
  *free = false;
  PyObject *num = zrn_is_numeric_const(b) ? b : zrn_is_numeric_const(a) ? a : nullptr;
  if (num == nullptr) return 0;
  double k;
  if (number_value(num, &k) != 0) return -1;
  if (zrn_is_finite_number(k)) return 0;
  const int eff = num == a ? mirrored_op(op) : op;  // other <eff> k
  if (std::isnan(k)) return zrn_check_upper_bound(k, RHS_WHAT);
  if ((eff == Py_LE && k > 0) || (eff == Py_GE && k < 0)) {
    *free = true;
    return 0;
  }
  return k > 0 ? zrn_check_lower_bound(k, RHS_WHAT) : zrn_check_upper_bound(k, RHS_WHAT);
}

// a <op> A for a NumPy array A (or anything NumPy takes for one): an object
// array of the same shape holding the constraints a <op> A[i], element by
// element; a 0-d array gives the one constraint.  Refused comparisons fail
// before any constraint is made.
PyObject *constraint_array(PyObject *a, PyObject *arr, int op) {
  if (!constraint_op_ok(op)) return nullptr;
  PyRef numpy(PyImport_ImportModule("numpy"));
  if (!numpy) return nullptr;
  PyRef base(PyObject_CallMethod(numpy.get(), "asarray", "O", arr));
  if (!base) return nullptr;
  PyRef shape(PyObject_GetAttrString(base.get(), "shape"));
  if (!shape) return nullptr;
  PyRef flat(PyObject_CallMethod(base.get(), "ravel", nullptr));
  if (!flat) return nullptr;
  // Python objects for the elements: unsigned and small integer types keep
  // their values, without the wrap-around of NumPy's own arithmetic.
  PyRef items(PyObject_CallMethod(flat.get(), "tolist", nullptr));
  if (!items) return nullptr;
  if (!PyList_Check(items.get())) return model_error("Ill-defined constraint array");
  const Py_ssize_t n = PyList_GET_SIZE(items.get());
  // A 0-d array is a number, as NumPy's own operators take it.
  if (PyTuple_Check(shape.get()) && PyTuple_GET_SIZE(shape.get()) == 0 && n == 1)
    return make_constraint(a, PyList_GET_ITEM(items.get(), 0), op);
  PyRef out(PyObject_CallMethod(numpy.get(), "empty", "ns", n, "O"));
  if (!out) return nullptr;
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyRef item = PyRef::borrow(PyList_GET_ITEM(items.get(), i));
    PyRef con(make_constraint(a, item.get(), op));
    if (!con) return nullptr;
    if (con.get() == Py_NotImplemented) {
      PyErr_Format(zpy_model_exc, "Invalid object in operation: <%S>", item.get());
      return nullptr;
    }
    if (PySequence_SetItem(out.get(), i, con.get()) != 0) return nullptr;
  }
  PyRef reshape(PyUnicode_FromString("reshape"));
  if (!reshape) return nullptr;
  return PyObject_CallMethodObjArgs(out.get(), reshape.get(), shape.get(), nullptr);
}

}  // namespace

PyObject *make_constraint(PyObject *a, PyObject *b, int op) {
  PyRef const_lhs;
  if (zrn_is_numeric_const(a) && zrn_is_numeric_const(b)) {
    double v = PyFloat_AsDouble(a);
    if (v == -1.0 && PyErr_Occurred()) return nullptr;
    expression_s *e = expression_alloc();
    if (e == nullptr) return nullptr;
    e->constant = v;
    const_lhs.reset(as_obj(e));
    a = const_lhs.get();
  }
  const bool array_a = zrn_is_ndarray(a), array_b = zrn_is_ndarray(b);
  if (array_a && array_b) {
    PyErr_SetString(zpy_interf_exc, "Ill-defined constraint array");
    return nullptr;
  }
  // NumPy's own comparison would ask each element constraint for its truth
  // value: the array of constraints is built here instead, for either order.
  if (array_b) return constraint_array(a, b, op);
  if (array_a) return constraint_array(b, a, mirrored_op(op));
  if (kind_noerr(a) < EXPR_VAR && kind_noerr(b) < EXPR_VAR) Py_RETURN_NOTIMPLEMENTED;
  // A comparison that cannot become a constraint is refused before anything
  // is built, so that it takes no constraint serial.
  if (!constraint_op_ok(op)) return nullptr;

  bool free = false;
  if (infinite_side(a, b, op, &free) != 0) return nullptr;
  PyRef zero;
  if (free) {
    zero.reset(PyFloat_FromDouble(0.0));
    if (!zero) return nullptr;
    (zrn_is_numeric_const(b) ? b : a) = zero.get();
  }

  PyRef r(zrn_alg_sum(a, b, -1.0));
  if (!r) return nullptr;
  // The body must be a new object or an operand left as it is: an
  // expression result is always a fresh one, but make sure of it before its
  // constant is taken out.
  if (expression_Check(r.get()) && (r.get() == a || r.get() == b)) {
    r.reset(expression_copy(r.get(), 1.0));
    if (!r) return nullptr;
  }

  PyRef con(as_obj(constraint_create()));
  if (!con) return nullptr;
  constraint_s *c = reinterpret_cast<constraint_s *>(con.get());

  PyRef body;
  double v = 0.0;
  switch (kind_noerr(r.get())) {
    case EXPR_EXPRESSION:
      v = -as_ex(r.get())->constant;
      as_ex(r.get())->constant = 0.0;
      body = std::move(r);
      break;
    case EXPR_NONLINEAR: {
      PyObject *nb = nullptr;
      int mirrored = 0;
      if (nl_route_split_body(r.get(), op, &nb, &v, &mirrored) != 0) return nullptr;
      body.reset(nb);
      if (mirrored && (op == Py_LE || op == Py_GE)) {
        if (free) v = op == Py_LE ? -ZRN_INFINITY : ZRN_INFINITY;
        if ((op == Py_LE ? zrn_check_lower_bound(v, RHS_WHAT) : zrn_check_upper_bound(v, RHS_WHAT)) != 0)
          return nullptr;
        if ((op == Py_LE ? constraint_setlb(c, v) : constraint_setub(c, v)) != 0) return nullptr;
        c->body = body.release();
        return con.release();
      }
      break;
    }
    case EXPR_CONST:
    case EXPR_VAR:
    case EXPR_LINTERM:
    case EXPR_QUADTERM:
      body = std::move(r);
      break;
    default:
      return model_error("Invalid constraint body");
  }
  if (free) v = op == Py_LE ? ZRN_INFINITY : -ZRN_INFINITY;  // the bound stays free
  if (set_bounds(c, op, v) != 0) return nullptr;
  c->body = body.release();
  constraint_settle_gc(c);
  return con.release();
}

PyObject *zrn_richcompare(PyObject *a, PyObject *b, int op) { return make_constraint(a, b, op); }

namespace {

// The comparison a ufunc stands for, or -1.
int comparison_of(PyObject *ufunc) {
  static const struct {
    const char *name;
    int op;
  } table[] = {{"less_equal", Py_LE}, {"greater_equal", Py_GE}, {"equal", Py_EQ},
               {"less", Py_LT},       {"greater", Py_GT},       {"not_equal", Py_NE}};
  PyRef name(PyObject_GetAttrString(ufunc, "__name__"));
  if (!name) {
    PyErr_Clear();
    return -1;
  }
  const char *s = PyUnicode_Check(name.get()) ? PyUnicode_AsUTF8(name.get()) : nullptr;
  if (s == nullptr) {
    PyErr_Clear();
    return -1;
  }
  for (const auto &row : table)
    if (std::strcmp(s, row.name) == 0) return row.op;
  return -1;
}

bool is_model(PyObject *o) { return kind_noerr(o) >= EXPR_VAR; }

// obj in a new 0-d object array: NumPy's loops then see it as an element.
PyObject *as_object_scalar(PyObject *numpy, PyObject *obj) {
  PyRef shape(PyTuple_New(0));
  if (!shape) return nullptr;
  PyRef arr(PyObject_CallMethod(numpy, "empty", "Os", shape.get(), "O"));
  if (!arr || PyObject_SetItem(arr.get(), shape.get(), obj) != 0) return nullptr;
  return arr.release();
}

}  // namespace

PyObject *zrn_array_ufunc(PyObject *, PyObject *args, PyObject *kwargs) {
  const Py_ssize_t n = PyTuple_GET_SIZE(args);
  if (n < 2) {
    PyErr_SetString(PyExc_TypeError, "__array_ufunc__ takes a ufunc, a method name and the inputs");
    return nullptr;
  }
  PyObject *ufunc = PyTuple_GET_ITEM(args, 0), *method = PyTuple_GET_ITEM(args, 1);
  const bool call = PyUnicode_Check(method) && PyUnicode_CompareWithASCIIString(method, "__call__") == 0;
  const bool no_kwargs = kwargs == nullptr || PyDict_GET_SIZE(kwargs) == 0;
  if (call && no_kwargs && n == 4) {
    const int op = comparison_of(ufunc);
    PyObject *a = PyTuple_GET_ITEM(args, 2), *b = PyTuple_GET_ITEM(args, 3);
    // Arrays of the modelling dtypes have comparison loops of their own,
    // reached through the generic path below.
    if (op >= 0 && (is_model(a) || is_model(b)) && !zrn_is_model_array(a) && !zrn_is_model_array(b)) {
      // The modelling object first, as its own comparison would have it.
      if (!is_model(a)) {
        std::swap(a, b);
        const int m = mirrored_op(op);
        return zrn_is_numeric_const(b) ? make_constraint(a, b, m) : constraint_array(a, b, m);
      }
      return is_model(b) || zrn_is_numeric_const(b) ? make_constraint(a, b, op) : constraint_array(a, b, op);
    }
  }
  // Any other ufunc: the modelling operands go into 0-d object arrays and
  // NumPy's object loops apply the modelling objects' own operators.
  PyRef numpy(PyImport_ImportModule("numpy"));
  if (!numpy) return nullptr;
  PyRef inputs(PyTuple_New(n - 2));
  if (!inputs) return nullptr;
  for (Py_ssize_t i = 2; i < n; ++i) {
    PyObject *in = PyTuple_GET_ITEM(args, i);
    PyObject *item = is_model(in) ? as_object_scalar(numpy.get(), in) : Py_NewRef(in);
    if (item == nullptr) return nullptr;
    PyTuple_SET_ITEM(inputs.get(), i - 2, item);
  }
  PyRef fn(PyObject_GetAttr(ufunc, method));
  if (!fn) return nullptr;
  return PyObject_Call(fn.get(), inputs.get(), kwargs);
}
