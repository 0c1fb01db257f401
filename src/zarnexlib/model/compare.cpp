// Comparisons of modelling objects build constraints: a <op> b becomes the
// body a - b with its constant moved into the bound.
#include <utility>

#include "model/constraint.h"
#include "model/expression_impl.h"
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

int set_bounds(constraint_s *c, int op, double v) {
  if (op == Py_LE) return constraint_setub(c, v);
  if (op == Py_GE) return constraint_setlb(c, v);
  if (constraint_setlb(c, v) != 0) return -1;
  return constraint_setub(c, v);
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
  if (zrn_is_ndarray(b)) {
    if (zrn_is_ndarray(a)) {
      PyErr_SetString(zpy_interf_exc, "Ill-defined constraint array");
      return nullptr;
    }
    return PyObject_RichCompare(b, a, mirrored_op(op));
  }
  if (kind_noerr(a) < EXPR_VAR && kind_noerr(b) < EXPR_VAR) Py_RETURN_NOTIMPLEMENTED;
  // A comparison that cannot become a constraint is refused before anything
  // is built, so that it takes no constraint serial.
  if (!constraint_op_ok(op)) return nullptr;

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
  if (set_bounds(c, op, v) != 0) return nullptr;
  c->body = body.release();
  return con.release();
}

PyObject *zrn_richcompare(PyObject *a, PyObject *b, int op) { return make_constraint(a, b, op); }
