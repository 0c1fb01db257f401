// Addition and subtraction of polynomials of degree <= 2: a + f*b with f = 1
// or -1, giving the smallest kind that holds the result.
#include "model/expression_impl.h"
#include "model/numbers.h"
#include "model/nonlinear_routes.h"
#include "module/pyref.h"

using namespace zrn_expr;

namespace {

// Linear terms that b brings to a sum (at most).
size_t linear_terms(PyObject *b) {
  if (expression_Check(b)) return linmap_size(as_ex(b)->linear);
  return var_Check(b) || linterm_Check(b) ? 1 : 0;
}

// A new expression f_a*a + f*b for operands of degree <= 2, its linear part
// allocated once for both.
PyObject *sum_as_expression(PyObject *a, double fa, PyObject *b, double f) {
  PyRef out(expression_copy(a, fa, linear_terms(b)));
  if (!out) return nullptr;
  if (expression_merge(as_ex(out.get()), b, f) != 0) return nullptr;
  return out.release();
}

// Reads a numeric constant; -1 with the conversion's error on failure.
int const_value(PyObject *k, double *v) {
  *v = PyFloat_AsDouble(k);
  return *v == -1.0 && PyErr_Occurred() ? -1 : 0;
}

PyObject *sum_quadterm(PyObject *a, int ka, PyObject *b, int kb, double f) {
  double k;
  if (ka == EXPR_QUADTERM && kb == EXPR_CONST) {
    if (const_value(b, &k) != 0) return nullptr;
    if (f * k == 0.0) return general_copy(a, 1.0);
  } else if (ka == EXPR_CONST && kb == EXPR_QUADTERM) {
    if (const_value(a, &k) != 0) return nullptr;
    if (k == 0.0) return general_copy(b, f);
  } else if (ka == EXPR_QUADTERM && kb == EXPR_QUADTERM) {
    quadterm_s *p = as_qt(a), *q = as_qt(b);
    if (same_var(p->var1, q->var1) && same_var(p->var2, q->var2))
      return quadterm_make(p->var1, p->var2, p->coef + f * q->coef);
  }
  return sum_as_expression(a, 1.0, b, f);
}

PyObject *sum_linterm(PyObject *a, int ka, PyObject *b, int kb, double f) {
  double k;
  if (ka == EXPR_LINTERM && kb == EXPR_CONST) {
    if (const_value(b, &k) != 0) return nullptr;
    if (f * k == 0.0) return linterm_make(as_lt(a)->var, as_lt(a)->coef);
  } else if (ka == EXPR_CONST && kb == EXPR_LINTERM) {
    if (const_value(a, &k) != 0) return nullptr;
    if (k == 0.0) return linterm_make(as_lt(b)->var, f * as_lt(b)->coef);
  } else {
    // Two first-degree operands, one of them a linear term.
    PyObject *xa = ka == EXPR_LINTERM ? as_lt(a)->var : a;
    PyObject *xb = kb == EXPR_LINTERM ? as_lt(b)->var : b;
    if (same_var(xa, xb)) {
      double ca = ka == EXPR_LINTERM ? as_lt(a)->coef : 1.0;
      double cb = kb == EXPR_LINTERM ? as_lt(b)->coef : 1.0;
      return linterm_make(xa, ca + f * cb);
    }
  }
  return sum_as_expression(a, 1.0, b, f);
}

PyObject *sum_var(PyObject *a, int ka, PyObject *b, int kb, double f) {
  if (ka == EXPR_VAR && kb == EXPR_CONST) {
    double k;
    if (const_value(b, &k) != 0) return nullptr;
    if (k == 0.0) return Py_NewRef(a);
  } else if (ka == EXPR_VAR && kb == EXPR_VAR && same_var(a, b)) {
    if (f == 1.0) return linterm_make(a, 2.0);
    return PyFloat_FromDouble(0.0);
  }
  return sum_as_expression(a, 1.0, b, f);
}

}  // namespace

PyObject *zrn_alg_sum(PyObject *a, PyObject *b, double f) {
  int ka = getExprType(a);
  if (ka == EXPR_INVALID) return nullptr;
  int kb = getExprType(b);
  if (kb == EXPR_INVALID) return nullptr;
  if (zrn_check_operands(a, b) != 0) return nullptr;
  int top = ka > kb ? ka : kb;
  switch (top) {
    case EXPR_NONLINEAR: return nl_route_sum(a, b, f);
    case EXPR_EXPRESSION:
      // A copy of the expression operand with the other one merged in.
      if (ka == EXPR_EXPRESSION) return sum_as_expression(a, 1.0, b, f);
      return sum_as_expression(b, f, a, 1.0);
    case EXPR_QUADTERM: return sum_quadterm(a, ka, b, kb, f);
    case EXPR_LINTERM: return sum_linterm(a, ka, b, kb, f);
    case EXPR_VAR: return sum_var(a, ka, b, kb, f);
    default: {
      double x, y;
      if (const_value(a, &x) != 0 || const_value(b, &y) != 0) return nullptr;
      return PyFloat_FromDouble(x + f * y);
    }
  }
}
