// Division of polynomials of degree <= 2.  Division by a constant scales;
// the few quotients that cancel a variable give a smaller kind; everything
// else is a nonlinear quotient.
#include "model/expression_impl.h"
#include "model/numbers.h"
#include "model/nonlinear_routes.h"
#include "module/pyref.h"

using namespace zrn_expr;

namespace {

// The quotient as a tree; a denominator that is identically zero (a product
// scaled by zero, an expression whose terms cancelled) is refused like the
// number 0.
PyObject *nonlinear_division(PyObject *a, PyObject *b) {
  if (zrn_is_zero(b)) return model_error("Division by zero");
  return nl_route_binary(NL_DIV, a, b);
}

// The nonlinear quotient num / den where num is a new float or term.
PyObject *nonlinear_division_of(PyObject *num_owned, PyObject *den) {
  PyRef num(num_owned);
  if (!num) return nullptr;
  return nonlinear_division(num.get(), den);
}

// a / k for a constant-like denominator k.
PyObject *divide_by_constant(PyObject *a, int ka, double k) {
  switch (ka) {
    case EXPR_VAR:
      if (k == 0.0) return model_error("Division of variable by zero");
      if (k == 1.0) return Py_NewRef(a);
      return linterm_make(a, 1.0 / k);
    case EXPR_LINTERM:
      if (k == 0.0) return model_error("Division by zero");
      return linterm_make(as_lt(a)->var, as_lt(a)->coef / k);
    case EXPR_QUADTERM:
      if (k == 0.0) return model_error("Division by zero of a bilinear term");
      return quadterm_make(as_qt(a)->var1, as_qt(a)->var2, as_qt(a)->coef / k);
    case EXPR_EXPRESSION:
      if (k == 0.0) return model_error("Division by zero");
      return expression_copy(a, 1.0 / k);
    default: {
      if (k == 0.0) return model_error("Division by zero");
      double v = PyFloat_AsDouble(a);
      if (v == -1.0 && PyErr_Occurred()) return nullptr;
      return PyFloat_FromDouble(v / k);
    }
  }
}

// a / q for a variable or linear term a and a quadratic term q.
PyObject *first_degree_over_quadterm(PyObject *a, int ka, PyObject *q) {
  quadterm_s *d = as_qt(q);
  PyObject *x = ka == EXPR_LINTERM ? as_lt(a)->var : a;
  double c = ka == EXPR_LINTERM ? as_lt(a)->coef : 1.0;
  PyObject *rest = nullptr;
  if (same_var(x, d->var1)) rest = d->var2;
  else if (same_var(x, d->var2)) rest = d->var1;
  if (d->coef == 0.0)
    return model_error(ka == EXPR_LINTERM ? "Division by zero of a linear term" : "Division by zero of a variable");
  if (rest == nullptr) return nonlinear_division(a, q);
  return nonlinear_division_of(PyFloat_FromDouble(c / d->coef), rest);
}

// q / t for a quadratic term q and a variable or linear term t.
PyObject *quadterm_over_first_degree(PyObject *q, PyObject *t, int kt) {
  quadterm_s *n = as_qt(q);
  PyObject *z = kt == EXPR_LINTERM ? as_lt(t)->var : t;
  double b = kt == EXPR_LINTERM ? as_lt(t)->coef : 1.0;
  if (b == 0.0) return model_error("Division by zero of a bilinear term");
  if (same_var(z, n->var1)) return linterm_make(n->var2, n->coef / b);
  if (same_var(z, n->var2)) return linterm_make(n->var1, n->coef / b);
  return nonlinear_division(q, t);
}

PyObject *quadterm_over_quadterm(PyObject *a, PyObject *b) {
  quadterm_s *n = as_qt(a), *d = as_qt(b);
  if (d->coef == 0.0) return model_error("Division by zero of a bilinear term");
  double r = n->coef / d->coef;
  if (same_var(n->var1, d->var1) && same_var(n->var2, d->var2)) return PyFloat_FromDouble(r);
  // One shared variable: (r * remaining numerator variable) / remaining
  // denominator variable.
  PyObject *num_rest = nullptr, *den_rest = nullptr;
  if (same_var(n->var1, d->var1)) num_rest = n->var2, den_rest = d->var2;
  else if (same_var(n->var1, d->var2)) num_rest = n->var2, den_rest = d->var1;
  else if (same_var(n->var2, d->var1)) num_rest = n->var1, den_rest = d->var2;
  else if (same_var(n->var2, d->var2)) num_rest = n->var1, den_rest = d->var1;
  if (num_rest == nullptr) return nonlinear_division(a, b);
  return nonlinear_division_of(linterm_make(num_rest, r), den_rest);
}

}  // namespace

PyObject *zrn_div(PyObject *a, PyObject *b) {
  int ka = getExprType(a);
  if (ka == EXPR_INVALID) return nullptr;
  int kb = kind_noerr(b);
  if (kb == EXPR_INVALID) {
    if (ka == EXPR_VAR) return model_error("Invalid operands in division");
    getExprType(b);
    return nullptr;
  }
  if (zrn_check_operands(a, b) != 0) return nullptr;
  if (ka == EXPR_NONLINEAR || kb == EXPR_NONLINEAR) return nonlinear_division(a, b);

  double k;
  int rc = constlike(b, &k);
  if (rc < 0) return nullptr;
  if (rc == 1) return divide_by_constant(a, ka, k);

  // The denominator carries variables.
  switch (ka) {
    case EXPR_CONST: {
      double v = PyFloat_AsDouble(a);
      if (v == -1.0 && PyErr_Occurred()) return nullptr;
      if (kb == EXPR_VAR && v == 0.0) return PyFloat_FromDouble(0.0);
      if (kb == EXPR_QUADTERM || kb == EXPR_EXPRESSION || kb == EXPR_VAR || kb == EXPR_LINTERM)
        return nonlinear_division(a, b);
      break;
    }
    case EXPR_VAR:
      if (kb == EXPR_VAR && same_var(a, b)) return PyFloat_FromDouble(1.0);
      if (kb == EXPR_QUADTERM) return first_degree_over_quadterm(a, ka, b);
      return nonlinear_division(a, b);
    case EXPR_LINTERM:
      if (kb == EXPR_VAR && same_var(as_lt(a)->var, b)) return PyFloat_FromDouble(as_lt(a)->coef);
      if (kb == EXPR_LINTERM && same_var(as_lt(a)->var, as_lt(b)->var)) {
        if (as_lt(b)->coef == 0.0) return model_error("Division by zero");
        return PyFloat_FromDouble(as_lt(a)->coef / as_lt(b)->coef);
      }
      if (kb == EXPR_QUADTERM) return first_degree_over_quadterm(a, ka, b);
      return nonlinear_division(a, b);
    case EXPR_QUADTERM:
      if (kb == EXPR_VAR || kb == EXPR_LINTERM) return quadterm_over_first_degree(a, b, kb);
      if (kb == EXPR_QUADTERM) return quadterm_over_quadterm(a, b);
      return nonlinear_division(a, b);
    default:
      break;
  }
  return nonlinear_division(a, b);
}
