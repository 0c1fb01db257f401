// The number slots of var, linterm, quadterm and expression: the binary
// operators hand arrays and sequences back to their own element-wise
// operators and everything else to the algebra; the in-place operators change
// expressions in place and leave the other kinds alone.
#include "model/expression_impl.h"
#include "model/numbers.h"
#include "model/nonlinear_routes.h"
#include "module/pyref.h"

using namespace zrn_expr;

// Builds a new object each time and leaves the operand untouched. A variable becomes the term
// -1*x, a term or expression is copied with its coefficients times -1, and a nonlinear operand
// gets a unary node. A plain number uses Python's own negation, and an unknown kind gives null.
PyObject *zrn_neg(PyObject *a) {
  switch (getExprType(a)) {
    case EXPR_VAR: return linterm_make(a, -1.0);
    case EXPR_LINTERM: return linterm_negate(a);
    case EXPR_QUADTERM: return quadterm_negate(a);
    case EXPR_EXPRESSION: return expression_copy(a, -1.0);
    case EXPR_NONLINEAR: return nl_route_unary(NL_NEG, a);
    case EXPR_CONST: return PyNumber_Negative(a);
    default: return nullptr;
  }
}

namespace {

// ---------------------------------------------------------------------------
// Binary slots.

PyObject *nb_add(PyObject *a, PyObject *b) {
  // An array or sequence on the right takes over by running its own element-wise addition.
  // Addition commutes, so b + a gives the same result as a + b.
  if (zrn_is_array_or_sequence(b)) return PyNumber_Add(b, a);
  return zrn_alg_sum(a, b, 1.0);
}

PyObject *nb_subtract(PyObject *a, PyObject *b) {
  // Subtraction does not commute, so a - b is rewritten as (-b) + a. The sequence is negated
  // first, and neg releases that temporary when it goes out of scope.
  if (zrn_is_array_or_sequence(b)) {
    PyRef neg(zrn_negated_operand(b));
    if (!neg) return nullptr;
    return PyNumber_Add(neg.get(), a);
  }
  return zrn_alg_sum(a, b, -1.0);
}

PyObject *nb_multiply(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_Multiply(b, a);
  return zrn_mul(a, b);
}

PyObject *nb_true_divide(PyObject *a, PyObject *b) {
  // For a sequence b, a / b is computed as (1/b) * a: x / [2, 4] first gives [0.5, 0.25] and then
  // [0.5, 0.25] * x.
  if (zrn_is_array_or_sequence(b)) {
    PyRef one(PyFloat_FromDouble(1.0));
    if (!one) return nullptr;
    PyRef inv(PyNumber_TrueDivide(one.get(), b));
    if (!inv) return nullptr;
    return PyNumber_Multiply(inv.get(), a);
  }
  return zrn_div(a, b);
}

PyObject *nb_power(PyObject *a, PyObject *b, PyObject *) {
  if (zrn_is_array_or_sequence(b)) return model_error("Cannot obtain a power with a vector as an exponent");
  return zrn_pow(a, b);
}

PyObject *nb_negative(PyObject *a) { return zrn_neg(a); }

// abs always goes to the nonlinear route, even for a single variable.
PyObject *nb_absolute(PyObject *a) { return nl_route_unary(NL_ABS, a); }

PyObject *nb_and(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_And(b, a);
  // The final false marks the plain form; the in-place slots below pass true.
  return nl_route_logical(NL_AND, a, b, false);
}

PyObject *nb_or(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_Or(b, a);
  return nl_route_logical(NL_OR, a, b, false);
}

// ---------------------------------------------------------------------------
// In-place slots.

PyObject *nb_inplace_add(PyObject *a, PyObject *b) {
  // With a sequence on the right, the result is a new object built by the sequence, so the left
  // operand is not changed.
  if (zrn_is_array_or_sequence(b)) return PyNumber_Add(b, a);
  return zrn_inplace(IOP_ADD, a, b);
}

PyObject *nb_inplace_subtract(PyObject *a, PyObject *b) { 
  // Subtraction and division by a sequence reuse the plain slots, because their operands have to
  // be rewritten first.
  if (zrn_is_array_or_sequence(b)) return nb_subtract(a, b);
  return zrn_inplace(IOP_SUB, a, b);
}

PyObject *nb_inplace_multiply(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_Multiply(b, a);
  return zrn_inplace(IOP_MUL, a, b);
}

PyObject *nb_inplace_true_divide(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return nb_true_divide(a, b);
  return zrn_inplace(IOP_DIV, a, b);
}

PyObject *nb_inplace_power(PyObject *a, PyObject *b, PyObject *) {
  if (zrn_is_array_or_sequence(b)) return model_error("Cannot obtain a power with a vector as an exponent");
  return zrn_inplace(IOP_POW, a, b);
}

PyObject *nb_inplace_and(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_And(b, a);
  return nl_route_logical(NL_AND, a, b, true);
}

PyObject *nb_inplace_or(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_Or(b, a);
  return nl_route_logical(NL_OR, a, b, true);
}

// Maps an in-place code to its plain operation. Any code other than the first four is taken as
// power.
PyObject *binary(int op, PyObject *a, PyObject *b) {
  switch (op) {
    case IOP_ADD: return zrn_alg_sum(a, b, 1.0);
    case IOP_SUB: return zrn_alg_sum(a, b, -1.0);
    case IOP_MUL: return zrn_mul(a, b);
    case IOP_DIV: return zrn_div(a, b);
    default: return zrn_pow(a, b);
  }
}

// e <op>= b for an expression e.
PyObject *expression_inplace(int op, PyObject *a, PyObject *b) {
  expression_s *e = as_ex(a);
  int kb = getExprType(b);
  if (kb == EXPR_INVALID) return nullptr;
  // Sums change the expression itself and hand back a new reference to the same object. A
  // nonlinear b instead yields a new nonlinear sum and leaves e untouched.
  if (op == IOP_ADD || op == IOP_SUB) {
    double f = op == IOP_ADD ? 1.0 : -1.0;
    if (kb == EXPR_NONLINEAR) return nl_route_sum(a, b, f);
    if (expression_merge(e, b, f) != 0) return nullptr;
    return Py_NewRef(a);
  }
  double k;
  // For *, / and **, only a b that reads as a constant (rc 1) can act in place; rc 0 builds a new
  // object instead.
  int rc = constlike(b, &k);
  if (rc < 0) return nullptr;
  if (rc == 0) return binary(op, a, b);
  switch (op) {
    // The new reference taken here is the one returned after scaling in place. Dividing by 4
    // scales every coefficient by 0.25.
    case IOP_MUL: return expression_scale_inplace(as_ex(Py_NewRef(a)), k);
    case IOP_DIV:
      if (k == 0.0) return model_error("Division by zero");
      return expression_scale_inplace(as_ex(Py_NewRef(a)), 1.0 / k);
    default:
      // e ** 1 is e itself, and e ** 0 is the float 1.0 rather than an expression. Any other
      // exponent builds a new object.
      if (k == 1.0) return Py_NewRef(a);
      if (k == 0.0) return PyFloat_FromDouble(1.0);
      return binary(op, a, b);
  }
}

}  // namespace

PyObject *zrn_expr::zrn_inplace(int op, PyObject *a, PyObject *b) {
  if (zrn_check_operands(a, b) != 0) return nullptr;
  if (expression_Check(a)) return expression_inplace(op, a, b);
  if (nl_is_nonlinear(a)) {
    static const int nl_ops[] = {NL_IADD, NL_ISUB, NL_IMUL, NL_IDIV, NL_IPOW};
    // op indexes nl_ops directly, so the IOP codes must run from 0 to 4 in the order listed.
    return nl_route_inplace(nl_ops[op], a, b);
  }
  int ka = kind_noerr(a);
  // Only kinds numbered from EXPR_VAR to EXPR_QUADTERM go further; every other kind gets the plain
  // binary result.
  if (ka < EXPR_VAR || ka > EXPR_QUADTERM) return binary(op, a, b);
  // Variables and terms never change: the neutral operand gives the left
  // operand back, the rest is the binary operation.
  if (!zrn_is_numeric_const(b)) return binary(op, a, b);
  double k = PyFloat_AsDouble(b);
  // -1.0 is also a valid value, so only a pending error marks a failed conversion.
  if (k == -1.0 && PyErr_Occurred()) return nullptr;
  switch (op) {
    case IOP_ADD:
    case IOP_SUB:
      if (k == 0.0) return Py_NewRef(a);
      break;
    case IOP_MUL:
      if (k == 1.0) return Py_NewRef(a);
      break;
    case IOP_DIV:
      if (k == 1.0) return Py_NewRef(a);
      if (k == 0.0) return model_error("Division by zero");
      break;
    default:
      if (k == 1.0) return Py_NewRef(a);
      // As in expression_inplace, x ** 0 gives the float 1.0.
      if (k == 0.0) return PyFloat_FromDouble(1.0);
      break;
  }
  return binary(op, a, b);
}

// This is the single operator table, and quadterm_type points at it.
PyNumberMethods var_number_methods = {
    .nb_add = nb_add,
    .nb_subtract = nb_subtract,
    .nb_multiply = nb_multiply,
    .nb_power = nb_power,
    .nb_negative = nb_negative,
    .nb_absolute = nb_absolute,
    .nb_and = nb_and,
    .nb_or = nb_or,
    .nb_inplace_add = nb_inplace_add,
    .nb_inplace_subtract = nb_inplace_subtract,
    .nb_inplace_multiply = nb_inplace_multiply,
    .nb_inplace_power = nb_inplace_power,
    .nb_inplace_and = nb_inplace_and,
    .nb_inplace_or = nb_inplace_or,
    .nb_true_divide = nb_true_divide,
    .nb_inplace_true_divide = nb_inplace_true_divide,
};
