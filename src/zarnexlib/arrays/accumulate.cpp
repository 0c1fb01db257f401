/*
 * Builds one sum of products in place, as the accumulator of the matrix and tensor products. start
 * makes an empty expression in acc_ and sets is_expr_, and must run before any add. Each add folds
 * numbers, variables, terms and expressions straight into that expression's constant, linear and
 * quadratic maps. Any other product is built with general_mul and handed to add_general. Once that
 * sees a nonlinear product, general_add replaces acc_ and clears is_expr_, and every later product
 * takes the general path. release then hands acc_ to the caller.
 */
#include "arrays/accumulate.h"

#include "model/expr.h"
#include "model/termmaps.h"
#include "model/var.h"

namespace {

// The operand kinds this file tells apart; anything else is EXPR_INVALID and
// goes through the general multiplication.
int kind_of(PyObject *o) {
  if (var_Check(o)) return EXPR_VAR;
  if (linterm_Check(o)) return EXPR_LINTERM;
  if (quadterm_Check(o)) return EXPR_QUADTERM;
  if (expression_Check(o)) return EXPR_EXPRESSION;
  if (zrn_is_numeric_const(o)) return EXPR_CONST;
  return EXPR_INVALID;
}

linterm_s *as_lt(PyObject *o) { return reinterpret_cast<linterm_s *>(o); }
quadterm_s *as_qt(PyObject *o) { return reinterpret_cast<quadterm_s *>(o); }
expression_s *as_ex(PyObject *o) { return reinterpret_cast<expression_s *>(o); }

// A linear expression (no quadratic part) times k * v, into e.
int linear_times_var(expression_s *e, const expression_s *lin, PyObject *v, double k) {
  // Each part of lin is multiplied by k * v: the constant gives a linear term in v and each linear
  // term gives a quadratic one. For example, with lin = 3 + 2u and k = 5, this adds 15v and then
  // 10 u*v.
  if (lin->constant != 0.0 && expression_addlinterm(e, v, k * lin->constant) != 0) return -1;
  if (lin->linear == nullptr) return 0;
  linmap_cursor *cur = nullptr;
  PyObject *u;
  double c;
  int r;
  // linmap_next yields 1 per entry and a negative value on failure. The cursor is freed on the
  // early return below.
  while ((r = linmap_next(lin->linear, &u, &c, &cur)) == 1) {
    if (expression_addquadterm(e, u, v, k * c) != 0) {
      linmap_iter_free(&cur);
      return -1;
    }
  }
  if (r < 0) {
    PyErr_SetString(PyExc_MemoryError, "Out of memory when creating expression");
    return -1;
  }
  return 0;
}

bool is_linear_expression(PyObject *o) {
  // An expression counts as linear only when its quadratic map is empty, so that its product with
  // a variable stays of degree two.
  return expression_Check(o) && quadmap_size(as_ex(o)->quad) == 0;
}

}  // namespace

bool product_sum::start(size_t terms) {
  // If expression_new fails, acc_ is empty, is_expr_ is false and start returns false.
  acc_.reset(reinterpret_cast<PyObject *>(expression_new()));
  is_expr_ = static_cast<bool>(acc_);
  // The reserve is only room for linear terms; when it fails, start reports failure even though
  // acc_ already holds the expression.
  if (is_expr_ && terms > 0 && expression_reserve_linear(as_ex(acc_.get()), terms) != 0) return false;
  return is_expr_;
}

int product_sum::add_general(PyObject *product) {
  // Products of the kinds between EXPR_CONST and EXPR_EXPRESSION merge in place, but only while
  // acc_ is still the expression start made.
  if (is_expr_ && kind_of(product) >= EXPR_CONST && kind_of(product) <= EXPR_EXPRESSION) {
    if (kind_of(product) == EXPR_CONST) {
      double v = PyFloat_AsDouble(product);
      if (v == -1.0 && PyErr_Occurred()) return -1;
      as_ex(acc_.get())->constant += v;
      return 0;
    }
    // A variable, term or expression product is merged with factor 1.0.
    return expression_merge(as_ex(acc_.get()), product, 1.0);
  }
  // A nonlinear product: from here on the sum is a general one.
  PyObject *next = general_add(acc_.get(), product);
  if (next == nullptr) return -1;
  // The general sum replaces the old accumulator, whose reference the reset drops.
  acc_.reset(next);
  is_expr_ = false;
  return 0;
}

int product_sum::add(double c, PyObject *b) {
  if (is_expr_) {
    expression_s *e = as_ex(acc_.get());
    // A zero coefficient on an in-place kind adds nothing and is skipped; other kinds still go
    // through general_mul below.
    if (c == 0.0 && kind_of(b) <= EXPR_EXPRESSION && kind_of(b) >= EXPR_CONST) return 0;
    switch (kind_of(b)) {
      case EXPR_VAR: return expression_addlinterm(e, b, c);
      // The coefficients multiply: c = 2 with the term 3x adds 6x.
      case EXPR_LINTERM: return expression_addlinterm(e, as_lt(b)->var, c * as_lt(b)->coef);
      case EXPR_QUADTERM: return expression_addquadterm(e, as_qt(b)->var1, as_qt(b)->var2, c * as_qt(b)->coef);
      case EXPR_EXPRESSION: return expression_merge(e, b, c);
      case EXPR_CONST: {
        double v = PyFloat_AsDouble(b);
        if (v == -1.0 && PyErr_Occurred()) return -1;
        e->constant += c * v;
        return 0;
      }
      default: break;
    }
  }
  // c is wrapped as a Python float so that general_mul multiplies two objects.
  PyRef f(PyFloat_FromDouble(c));
  if (!f) return -1;
  PyRef product(general_mul(f.get(), b));
  if (!product) return -1;
  return add_general(product.get());
}

int product_sum::add(PyObject *a, PyObject *b) {
  int ka = kind_of(a), kb = kind_of(b);
  // A number on either side becomes the coefficient: 4.0 * x and x * 4.0 both become add(4.0, x).
  if (ka == EXPR_CONST || kb == EXPR_CONST) {
    PyObject *num = ka == EXPR_CONST ? a : b;
    double c = PyFloat_AsDouble(num);
    if (c == -1.0 && PyErr_Occurred()) return -1;
    return add(c, ka == EXPR_CONST ? b : a);
  }
  if (is_expr_) {
    expression_s *e = as_ex(acc_.get());
    // Products of degree two that go straight into the quadratic part.
    if (ka == EXPR_VAR && kb == EXPR_VAR) return expression_addquadterm(e, a, b, 1.0);
    if (ka == EXPR_VAR && kb == EXPR_LINTERM) return expression_addquadterm(e, a, as_lt(b)->var, as_lt(b)->coef);
    if (ka == EXPR_LINTERM && kb == EXPR_VAR) return expression_addquadterm(e, as_lt(a)->var, b, as_lt(a)->coef);
    if (ka == EXPR_LINTERM && kb == EXPR_LINTERM)
      return expression_addquadterm(e, as_lt(a)->var, as_lt(b)->var, as_lt(a)->coef * as_lt(b)->coef);
    // A linear expression times a variable or term is spread term by term, with the term's
    // coefficient as k.
    if (is_linear_expression(a) && (kb == EXPR_VAR || kb == EXPR_LINTERM))
      return kb == EXPR_VAR ? linear_times_var(e, as_ex(a), b, 1.0)
                            : linear_times_var(e, as_ex(a), as_lt(b)->var, as_lt(b)->coef);
    if (is_linear_expression(b) && (ka == EXPR_VAR || ka == EXPR_LINTERM))
      return ka == EXPR_VAR ? linear_times_var(e, as_ex(b), a, 1.0)
                            : linear_times_var(e, as_ex(b), as_lt(a)->var, as_lt(a)->coef);
  }
  // Every remaining mix, and any product once the sum is general, goes through general_mul.
  PyRef product(general_mul(a, b));
  if (!product) return -1;
  return add_general(product.get());
}
