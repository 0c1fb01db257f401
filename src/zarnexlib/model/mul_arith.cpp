// Multiplication of polynomials of degree <= 2.  Products of degree above two
// go to the nonlinear trees.
#include <algorithm>

#include "model/expression_impl.h"
#include "model/numbers.h"
#include "model/nonlinear_routes.h"
#include "module/pyref.h"

using namespace zrn_expr;

namespace {

// x*e for a variable or linear term t (x with coefficient a) and an
// expression e without a quadratic part: a*c(e)*x plus a*b*x*y for every
// linear term b*y of e.
PyObject *term_times_expression(PyObject *t, int kt, PyObject *e) {
  PyObject *x = kt == EXPR_LINTERM ? as_lt(t)->var : t;
  double a = kt == EXPR_LINTERM ? as_lt(t)->coef : 1.0;
  expression_s *src = as_ex(e);
  PyRef out(as_obj(expression_alloc()));
  if (!out) return nullptr;
  expression_s *r = as_ex(out.get());
  if (expression_setlinterm(r, x, a * src->constant) != 0) return nullptr;
  if (linmap_each(src->linear, [&](PyObject *y, double b) {
        return a * b == 0.0 ? 0 : expression_addquadterm(r, x, y, a * b);
      }) != 0) {
    if (!PyErr_Occurred()) PyErr_SetString(zpy_model_exc, "Cannot create quadratic term in expression");
    return nullptr;
  }
  return out.release();
}

// (c1 + L1)(c2 + L2) for two expressions without quadratic terms.
PyObject *expanded_product(expression_s *e1, expression_s *e2) {
  PyRef out(as_obj(expression_alloc()));
  if (!out) return nullptr;
  expression_s *r = as_ex(out.get());
  const double c1 = e1->constant, c2 = e2->constant;
  r->constant = c1 * c2;
  const size_t n1 = linmap_size(e1->linear), n2 = linmap_size(e2->linear);

  if ((c2 != 0.0 && n1 > 0) || (c1 != 0.0 && n2 > 0)) {
    r->linear = linmap_new();
    if (r->linear == nullptr) return model_error("Cannot create linear term for expression");
    // The longer part first (the second factor's on a tie), then the other
    // one added into it, so that most entries are stored without a lookup
    // of an existing key.
    const linmap *first = n1 > n2 ? e1->linear : e2->linear;
    const linmap *second = n1 > n2 ? e2->linear : e1->linear;
    const double kfirst = n1 > n2 ? c2 : c1;
    const double ksecond = n1 > n2 ? c1 : c2;
    if (linmap_each(first, [&](PyObject *x, double a) { return linmap_set(r->linear, x, a * kfirst); }) != 0)
      return model_error("Cannot create linear term in expression");
    if (linmap_each(second, [&](PyObject *x, double a) { return linmap_add(r->linear, x, a * ksecond); }) != 0)
      return model_error("Cannot create linear term in expression");
  }

  if (e1->linear != nullptr && e2->linear != nullptr) {
    int rc = linmap_each(e1->linear, [&](PyObject *x, double a) {
      return linmap_each(e2->linear, [&](PyObject *y, double b) {
        return var_serial(y) >= var_serial(x) ? expression_addquadterm(r, x, y, a * b) : 0;
      });
    });
    if (rc == 0)
      rc = linmap_each(e2->linear, [&](PyObject *y, double b) {
        return linmap_each(e1->linear, [&](PyObject *x, double a) {
          return var_serial(y) < var_serial(x) ? expression_addquadterm(r, y, x, b * a) : 0;
        });
      });
    if (rc != 0) {
      if (!PyErr_Occurred()) PyErr_SetString(zpy_model_exc, "Cannot create quadratic term in expression");
      return nullptr;
    }
  }
  return out.release();
}

PyObject *nonlinear_product(PyObject *a, PyObject *b) { return nl_route_binary(NL_PROD, a, b); }

bool has_quad_terms(const expression_s *e) { return quadmap_size(e->quad) > 0; }

}  // namespace

PyObject *zrn_mul(PyObject *a, PyObject *b) {
  int ka = getExprType(a);
  if (ka == EXPR_INVALID) return nullptr;
  int kb = getExprType(b);
  if (kb == EXPR_INVALID) return nullptr;
  if (zrn_check_operands(a, b) != 0) return nullptr;
  if (ka == EXPR_NONLINEAR || kb == EXPR_NONLINEAR) return nonlinear_product(a, b);

  // A constant, or an expression holding only a constant, scales the other
  // operand; a plain number is the scale when there is one.
  double k;
  if (ka == EXPR_CONST || kb == EXPR_CONST) {
    if (ka == EXPR_CONST && kb == EXPR_CONST) {
      double v;
      if (constlike(a, &k) < 0 || constlike(b, &v) < 0) return nullptr;
      return PyFloat_FromDouble(k * v);
    }
    PyObject *c = ka == EXPR_CONST ? a : b;
    PyObject *other = ka == EXPR_CONST ? b : a;
    if (constlike(c, &k) < 0) return nullptr;
    return scale_operand(other, k);
  }
  // An expression whose terms all cancelled is its constant as well: the
  // product stays in the algebra of degree <= 2.
  if (ka == EXPR_EXPRESSION && !expression_hasterms(as_ex(a))) return scale_operand(b, as_ex(a)->constant);
  if (kb == EXPR_EXPRESSION && !expression_hasterms(as_ex(b))) return scale_operand(a, as_ex(b)->constant);

  // Both operands now carry variables.
  if (ka <= EXPR_LINTERM && kb <= EXPR_LINTERM) {
    PyObject *x = ka == EXPR_LINTERM ? as_lt(a)->var : a;
    PyObject *y = kb == EXPR_LINTERM ? as_lt(b)->var : b;
    double ca = ka == EXPR_LINTERM ? as_lt(a)->coef : 1.0;
    double cb = kb == EXPR_LINTERM ? as_lt(b)->coef : 1.0;
    return quadterm_make(x, y, ca * cb);
  }
  if (ka == EXPR_QUADTERM || kb == EXPR_QUADTERM) return nonlinear_product(a, b);

  // At least one expression with terms remains.
  if (ka == EXPR_EXPRESSION && kb == EXPR_EXPRESSION) {
    expression_s *e1 = as_ex(a), *e2 = as_ex(b);
    bool q1 = has_quad_terms(e1), q2 = has_quad_terms(e2);
    if (!q1 && !q2) return expanded_product(e1, e2);
    if (q1 && q2) return nonlinear_product(a, b);
    expression_s *other = q1 ? e2 : e1;
    if (expression_hasterms(other)) return nonlinear_product(a, b);
    return expression_copy(q1 ? a : b, other->constant);
  }
  PyObject *e = ka == EXPR_EXPRESSION ? a : b;
  PyObject *t = ka == EXPR_EXPRESSION ? b : a;
  if (has_quad_terms(as_ex(e))) return nonlinear_product(a, b);
  return term_times_expression(t, ka == EXPR_EXPRESSION ? kb : ka, e);
}
