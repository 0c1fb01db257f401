// Powers of polynomials of degree <= 2.  Exponents 0, 1 and 2 stay in the
// algebra; any other exponent, and any exponent that is not a constant, makes
// a nonlinear power.
#include "model/expression_impl.h"
#include "model/numbers.h"
#include "model/nonlinear_routes.h"

using namespace zrn_expr;

PyObject *zrn_pow(PyObject *a, PyObject *b) {
  int ka = getExprType(a);
  if (ka == EXPR_INVALID) return nullptr;
  int kb = getExprType(b);
  if (kb == EXPR_INVALID) return nullptr;
  if (zrn_check_operands(a, b) != 0) return nullptr;
  if (ka == EXPR_NONLINEAR || kb == EXPR_NONLINEAR) return nl_route_binary(NL_POW, a, b);

  double p;
  int rc = constlike(b, &p);
  if (rc < 0) return nullptr;
  if (rc == 0) {
    // A variable exponent: only the base 1 gives a number.
    double k;
    if (ka == EXPR_CONST) {
      k = PyFloat_AsDouble(a);
      if (k == -1.0 && PyErr_Occurred()) return nullptr;
      if (k == 1.0) return PyFloat_FromDouble(1.0);
    }
    return nl_route_binary(NL_POW, a, b);
  }

  switch (ka) {
    case EXPR_VAR:
      if (p == 1.0) return Py_NewRef(a);
      if (p == 0.0) return PyFloat_FromDouble(1.0);
      if (p == 2.0) return quadterm_make(a, a, 1.0);
      break;
    case EXPR_LINTERM:
      if (p == 1.0) return Py_NewRef(a);
      if (p == 0.0) return PyFloat_FromDouble(1.0);
      if (p == 2.0) return quadterm_make(as_lt(a)->var, as_lt(a)->var, as_lt(a)->coef * as_lt(a)->coef);
      break;
    case EXPR_QUADTERM:
      if (p == 0.0) return PyFloat_FromDouble(1.0);
      if (p == 1.0) return general_copy(a, 1.0);
      break;
    case EXPR_EXPRESSION:
      if (p == 0.0) return PyFloat_FromDouble(1.0);
      if (p == 1.0) return expression_copy(a, 1.0);
      if (p == 2.0) return zrn_mul(a, a);
      break;
    default: {
      // Two constants: the interpreter's own power (the general operations
      // are the only way here); an expression exponent gives its value.
      if (kb == EXPR_CONST) return PyNumber_Power(a, b, Py_None);
      PyObject *e = PyFloat_FromDouble(p);
      if (e == nullptr) return nullptr;
      PyObject *r = PyNumber_Power(a, e, Py_None);
      Py_DECREF(e);
      return r;
    }
  }
  return nl_route_binary(NL_POW, a, b);
}
