// Arithmetic of nonlinear trees: the incremental sum that keeps a sum flat,
// products with their coefficient last, quotients, powers, the logical
// operators, the in-place forms that extend the left node, and the number
// slots of the type.
#include "model/expr.h"
#include "model/nonlinear.h"
#include "model/numbers.h"
#include "model/var.h"
#include "module/errors.h"
#include "module/pyref.h"

namespace {

// ---------------------------------------------------------------------------
// Operand tests.

// 1 with *v for a numeric constant, 0 otherwise, -1 when its value cannot be
// read.
int num_value(PyObject *o, double *v) {
  if (!zrn_is_numeric_const(o)) return 0;
  *v = PyFloat_AsDouble(o);
  return *v == -1.0 && PyErr_Occurred() ? -1 : 1;
}

// A numeric constant equal to val.  Never leaves an error set.
bool is_const(PyObject *o, double val) {
  double v = 0.0;
  int r = num_value(o, &v);
  if (r < 0) PyErr_Clear();
  return r == 1 && v == val;
}

// A numeric constant or an expression with no linear and no quadratic part.
int constlike_value(PyObject *o, double *v) {
  int r = isObjectConst(o, nullptr, v);
  if (r == 0 && PyErr_Occurred()) return -1;
  return r;
}

// Constants, variables, terms and expressions: what a sum keeps in one
// trailing element.
bool is_plain(PyObject *o) {
  return zrn_is_numeric_const(o) || var_Check(o) || linterm_Check(o) || quadterm_Check(o) || expression_Check(o);
}

// Both operands are modelling operands or finite numbers.
bool both_valid(PyObject *a, PyObject *b) {
  return getExprType(a) != EXPR_INVALID && getExprType(b) != EXPR_INVALID && zrn_check_operands(a, b) == 0;
}

// ---------------------------------------------------------------------------
// Operand containers.

// A snapshot of a node's operands as a tuple (a single operand gives a
// one-element tuple).
PyObject *items_of(PyObject *node) {
  PyObject *ops = as_nl(node)->operands;
  if (ops == nullptr) return PyTuple_New(0);
  if (PyList_Check(ops) || PyTuple_Check(ops)) return PySequence_Tuple(ops);
  return PyTuple_Pack(1, ops);
}

// The node's operands as a list that may be changed in place (a tuple or a
// single operand is replaced by a list first).  Borrowed; null on failure.
PyObject *operand_list(PyObject *node) {
  nonlinear_s *n = as_nl(node);
  if (n->operands != nullptr && PyList_Check(n->operands)) return n->operands;
  PyRef items(items_of(node));
  if (!items) return nullptr;
  PyObject *list = PySequence_List(items.get());
  if (list == nullptr) return nullptr;
  Py_XSETREF(n->operands, list);
  return list;
}

// Index of the element that is not nonlinear among the last three of a
// sequence, looked for from the end; -1 when there is none.
Py_ssize_t find_plain(PyObject *seq) {
  Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
  for (Py_ssize_t i = n - 1; i >= 0 && i >= n - 3; --i)
    if (is_plain(PySequence_Fast_GET_ITEM(seq, i))) return i;
  return -1;
}

// Appends obj (taking over the reference), keeping numeric constants as
// floats.
int append_owned(PyObject *list, PyObject *obj) {
  PyRef o(obj);
  if (!o) return -1;
  if (zrn_is_numeric_const(o.get()) && !PyFloat_CheckExact(o.get())) {
    o.reset(PyNumber_Float(o.get()));
    if (!o) return -1;
  }
  return PyList_Append(list, o.get());
}

// Like append_owned, leaving out the constant 0.
int append_unless_zero(PyObject *list, PyObject *obj) {
  PyRef o(obj);
  if (!o) return -1;
  if (is_const(o.get(), 0.0)) return 0;
  return append_owned(list, o.release());
}

// ---------------------------------------------------------------------------
// Small operations.

// c * e: e itself when c is 1, otherwise the general multiplication.
PyObject *scale_by(PyObject *e, double c) {
  if (c == 1.0) return Py_NewRef(e);
  PyRef k(PyFloat_FromDouble(c));
  if (!k) return nullptr;
  return general_mul(e, k.get());
}

// P + c*Q for two operands of degree <= 2.
PyObject *plain_sum(PyObject *p, PyObject *q, double c) {
  if (c == 1.0 || c == -1.0) return zrn_alg_sum(p, q, c);
  PyRef scaled(general_copy(q, c));
  if (!scaled) return nullptr;
  return zrn_alg_sum(p, scaled.get(), 1.0);
}

PyObject *new_node(int code, PyObject *operands_owned) {
  PyRef ops(operands_owned);
  if (!ops) return nullptr;
  return nonlin_instantiate_nary(code, ops.get());
}

// Steps 5 of the incremental sum: p is not a sum node, q is one.
PyObject *sum_into_new(PyObject *p, PyObject *q, double c) {
  PyRef items(items_of(q));
  if (!items) return nullptr;
  Py_ssize_t qi = find_plain(items.get());
  PyRef list(PyList_New(0));
  if (!list) return nullptr;
  const bool p_node = nonlinear_Check(p);
  if (p_node && PyList_Append(list.get(), p) != 0) return nullptr;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i)
    if (i != qi && append_owned(list.get(), scale_by(PyTuple_GET_ITEM(items.get(), i), c)) != 0) return nullptr;
  PyObject *Q = qi >= 0 ? PyTuple_GET_ITEM(items.get(), qi) : nullptr;
  if (p_node) {
    if (Q != nullptr && append_owned(list.get(), scale_by(Q, c)) != 0) return nullptr;
  } else {
    if (append_unless_zero(list.get(), Q != nullptr ? plain_sum(p, Q, c) : Py_NewRef(p)) != 0) return nullptr;
  }
  return new_node(NLC_SUM, list.release());
}

// Step 6 of the incremental sum: p is a sum node, extended in place.
PyObject *sum_in_place(PyObject *p, PyObject *q, double c) {
  // q's elements are read before p changes: q may be p itself.
  PyRef qitems;
  const bool q_sum = nonlin_has_code(q, NLC_SUM);
  if (q_sum) {
    qitems.reset(items_of(q));
    if (!qitems) return nullptr;
  }
  PyObject *list = operand_list(p);
  if (list == nullptr) return nullptr;
  PyRef P;
  Py_ssize_t pi = find_plain(list);
  if (pi >= 0) {
    P = PyRef::borrow(PyList_GET_ITEM(list, pi));
    if (PySequence_DelItem(list, pi) != 0) return nullptr;
  }
  // On failure the trailing element goes back, so that p keeps its value
  // as far as it was extended.
  auto fail = [&]() -> PyObject * {
    if (P) {
      PyObject *t, *v, *tb;
      PyErr_Fetch(&t, &v, &tb);
      if (PyList_Append(list, P.get()) != 0) PyErr_Clear();
      PyErr_Restore(t, v, tb);
    }
    return nullptr;
  };

  if (q_sum) {
    Py_ssize_t qi = find_plain(qitems.get());
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(qitems.get()); ++i)
      if (i != qi && append_owned(list, scale_by(PyTuple_GET_ITEM(qitems.get(), i), c)) != 0) return fail();
    PyObject *Q = qi >= 0 ? PyTuple_GET_ITEM(qitems.get(), qi) : nullptr;
    PyObject *last = nullptr;
    if (P && Q != nullptr) last = plain_sum(P.get(), Q, c);
    else if (P) last = Py_NewRef(P.get());
    else if (Q != nullptr) last = scale_by(Q, c);
    else return Py_NewRef(p);
    if (last == nullptr) return fail();
    if (append_unless_zero(list, last) != 0) return fail();
    return Py_NewRef(p);
  }
  if (nonlinear_Check(q)) {
    if (append_owned(list, scale_by(q, c)) != 0) return fail();
    if (P && PyList_Append(list, P.get()) != 0) return nullptr;
    return Py_NewRef(p);
  }
  PyObject *last = P ? plain_sum(P.get(), q, c) : scale_by(q, c);
  if (last == nullptr) return fail();
  if (append_unless_zero(list, last) != 0) return fail();
  return Py_NewRef(p);
}

// The trailing numeric coefficient of a product list: 1 with *v when there
// is one, 0 when there is none, -1 on error.
int trailing_coef(PyObject *seq, double *v) {
  Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
  if (n == 0) return 0;
  return num_value(PySequence_Fast_GET_ITEM(seq, n - 1), v);
}

// d * b for a denominator or exponent d: a product node gets b before its
// trailing element in a new product (the node itself may be shared with
// other trees and is left as it is); anything else is multiplied.
PyObject *times_into(PyObject *d, PyObject *b) {
  if (!nonlin_has_code(d, NLC_PROD)) return zrn_mul(d, b);
  PyRef items(items_of(d));
  if (!items) return nullptr;
  PyRef list(PySequence_List(items.get()));
  if (!list) return nullptr;
  Py_ssize_t at = PyList_GET_SIZE(list.get()) > 0 ? PyList_GET_SIZE(list.get()) - 1 : 0;
  if (PyList_Insert(list.get(), at, b) != 0) return nullptr;
  return new_node(NLC_PROD, list.release());
}

// Replaces the second operand of a binary node (quotient or power).
PyObject *replace_second(PyObject *node, PyObject *second_owned) {
  PyRef second(second_owned);
  if (!second) return nullptr;
  PyObject *ops = as_nl(node)->operands;
  if (ops == nullptr || !PyTuple_Check(ops) || PyTuple_GET_SIZE(ops) != 2) {
    PyErr_SetString(zpy_model_exc, "Invalid binary nonlinear expression");
    return nullptr;
  }
  PyObject *pair = PyTuple_Pack(2, PyTuple_GET_ITEM(ops, 0), second.get());
  if (pair == nullptr) return nullptr;
  Py_XSETREF(as_nl(node)->operands, pair);
  return Py_NewRef(node);
}

}  // namespace

// ---------------------------------------------------------------------------
// The incremental sum.

PyObject *nonlin_incremental_alg_sum(PyObject *p, PyObject *q, double c) {
  if (p != nullptr && expression_Check(p) && (var_Check(q) || linterm_Check(q))) {
    PyObject *x = var_Check(q) ? q : reinterpret_cast<linterm_s *>(q)->var;
    double a = var_Check(q) ? 1.0 : reinterpret_cast<linterm_s *>(q)->coef;
    if (expression_addlinterm(reinterpret_cast<expression_s *>(p), x, c * a) != 0) return nullptr;
    return Py_NewRef(p);
  }
  if (c == 0.0) return Py_NewRef(p != nullptr ? p : Py_None);
  if (p == nullptr || p == Py_None) return general_copy(q, c);
  if (is_const(p, 0.0)) return c == 1.0 ? Py_NewRef(q) : general_copy(q, c);
  if (is_const(q, 0.0)) return general_copy(p, 1.0);

  const bool p_node = nonlinear_Check(p), q_node = nonlinear_Check(q);
  if (!p_node && !q_node) return plain_sum(p, q, c);
  if (nonlin_has_code(p, NLC_SUM)) return sum_in_place(p, q, c);
  if (nonlin_has_code(q, NLC_SUM)) return sum_into_new(p, q, c);
  PyRef cq;
  if (c == 1.0) cq = PyRef::borrow(q);
  else if (c == -1.0) cq.reset(general_neg(q));
  else cq.reset(scale_by(q, c));
  if (!cq) return nullptr;
  return nonlin_instantiate_binary(NLC_SUM, p, cq.get());
}

// ---------------------------------------------------------------------------
// Binary operations.

PyObject *nonlin_add(PyObject *a, PyObject *b) {
  if (!both_valid(a, b)) return nullptr;
  PyRef copy(general_copy(a, 1.0));
  if (!copy) return nullptr;
  PyObject *r = nonlin_incremental_alg_sum(copy.get(), b, 1.0);
  // The result is a new object, never the caller's node.
  if (r != nullptr && r == b && nonlinear_Check(b)) {
    Py_DECREF(r);
    r = nonlin_copy(b, 1.0);
  }
  return r;
}

PyObject *nonlin_sub(PyObject *a, PyObject *b) {
  if (!both_valid(a, b)) return nullptr;
  if (is_const(b, 0.0)) return general_copy(a, 1.0);
  if (is_const(a, 0.0)) return general_neg(b);
  if (nonlin_has_code(a, NLC_SUM)) {
    PyRef copy(nonlin_copy(a, 1.0));
    if (!copy) return nullptr;
    return nonlin_incremental_alg_sum(copy.get(), b, -1.0);
  }
  return nonlin_instantiate_binary(NLC_MINUS, a, b);
}

PyObject *nonlin_mul(PyObject *a, PyObject *b) {
  if (!both_valid(a, b)) return nullptr;
  if (is_const(a, 0.0) || is_const(b, 0.0)) return PyFloat_FromDouble(0.0);
  if (is_const(a, 1.0)) return general_copy(b, 1.0);
  if (is_const(b, 1.0)) return general_copy(a, 1.0);
  if (is_const(a, -1.0)) return nonlin_instantiate_unary(NLC_NEG, b);
  if (is_const(b, -1.0)) return nonlin_instantiate_unary(NLC_NEG, a);
  return nonlin_instantiate_binary(NLC_PROD, a, b);
}

PyObject *nonlin_div(PyObject *a, PyObject *b) {
  if (!both_valid(a, b)) return nullptr;
  double v = 0.0;
  int r = constlike_value(a, &v);
  if (r < 0) return nullptr;
  if (r == 1 && v == 0.0) return PyFloat_FromDouble(0.0);
  r = constlike_value(b, &v);
  if (r < 0) return nullptr;
  if ((r == 1 && v == 0.0) || zrn_is_zero(b)) {
    PyErr_SetString(zpy_model_exc, "Division by zero");
    return nullptr;
  }
  if (r == 1 && v == 1.0) return general_copy(a, 1.0);
  if (r == 1 && !zrn_is_numeric_const(b)) {
    // An expression holding only a constant divides as that number.
    PyRef k(PyFloat_FromDouble(v));
    if (!k) return nullptr;
    return nonlin_instantiate_binary(NLC_DIV, a, k.get());
  }
  return nonlin_instantiate_binary(NLC_DIV, a, b);
}

PyObject *nonlin_pow(PyObject *a, PyObject *b) {
  if (!both_valid(a, b)) return nullptr;
  double v = 0.0;
  int ra = constlike_value(a, &v);
  if (ra < 0) return nullptr;
  if (ra == 1 && v == 1.0) return PyFloat_FromDouble(1.0);
  int rb = constlike_value(b, &v);
  if (rb < 0) return nullptr;
  if (rb == 1 && v == 0.0) return PyFloat_FromDouble(1.0);
  if (rb == 1 && v == 1.0) return general_copy(a, 1.0);
  if (rb == 1 && !zrn_is_numeric_const(b)) {
    PyRef k(PyFloat_FromDouble(v));
    if (!k) return nullptr;
    return nonlin_instantiate_binary(NLC_POW, a, k.get());
  }
  return nonlin_instantiate_binary(NLC_POW, a, b);
}

PyObject *nonlin_logical(int code, PyObject *a, PyObject *b) {
  return nonlin_instantiate_binary_flatten(code, a, b);
}

// ---------------------------------------------------------------------------
// In-place forms.

PyObject *nonlin_iadd(PyObject *a, PyObject *b) {
  if (!both_valid(a, b)) return nullptr;
  return nonlin_incremental_alg_sum(a, b, 1.0);
}

PyObject *nonlin_isub(PyObject *a, PyObject *b) {
  if (!both_valid(a, b)) return nullptr;
  return nonlin_incremental_alg_sum(a, b, -1.0);
}

PyObject *nonlin_imul(PyObject *a, PyObject *b) {
  if (a == nullptr || a == Py_None || is_const(a, 1.0)) return general_copy(b, 1.0);
  if (!both_valid(a, b)) return nullptr;
  if (!nonlin_has_code(a, NLC_PROD)) return zrn_mul(a, b);

  double v = 0.0;
  int rb = num_value(b, &v);
  if (rb < 0) return nullptr;
  if (rb == 1 && v == 0.0) return PyFloat_FromDouble(0.0);
  if (rb == 1 && v == 1.0) return Py_NewRef(a);

  PyRef bitems;
  const bool b_prod = nonlin_has_code(b, NLC_PROD);
  if (b_prod) {
    bitems.reset(items_of(b));  // before a changes: b may be a itself
    if (!bitems) return nullptr;
  }
  PyObject *list = operand_list(a);
  if (list == nullptr) return nullptr;
  double ca = 1.0;
  int ra = trailing_coef(list, &ca);
  if (ra < 0) return nullptr;

  if (b_prod) {
    double cb = 1.0;
    int rcb = trailing_coef(bitems.get(), &cb);
    if (rcb < 0) return nullptr;
    double k = ca * cb;
    if (k == 0.0) return PyFloat_FromDouble(0.0);
    if (ra == 1 && PySequence_DelItem(list, PyList_GET_SIZE(list) - 1) != 0) return nullptr;
    Py_ssize_t nb = PyTuple_GET_SIZE(bitems.get()) - (rcb == 1 ? 1 : 0);
    for (Py_ssize_t i = 0; i < nb; ++i)
      if (PyList_Append(list, PyTuple_GET_ITEM(bitems.get(), i)) != 0) return nullptr;
    if (k != 1.0 && append_owned(list, PyFloat_FromDouble(k)) != 0) return nullptr;
    return Py_NewRef(a);
  }
  if (rb == 1) {
    if (ra == 0) {
      if (append_owned(list, PyFloat_FromDouble(v)) != 0) return nullptr;
      return Py_NewRef(a);
    }
    double k = ca * v;
    if (k == 0.0) return PyFloat_FromDouble(0.0);
    Py_ssize_t last = PyList_GET_SIZE(list) - 1;
    if (k == 1.0) {
      if (PySequence_DelItem(list, last) != 0) return nullptr;
    } else {
      PyObject *f = PyFloat_FromDouble(k);
      if (f == nullptr || PyList_SetItem(list, last, f) != 0) return nullptr;
    }
    return Py_NewRef(a);
  }
  // A factor that is not a number goes before the coefficient.
  if (ra == 1) {
    if (PyList_Insert(list, PyList_GET_SIZE(list) - 1, b) != 0) return nullptr;
  } else if (PyList_Append(list, b) != 0) {
    return nullptr;
  }
  return Py_NewRef(a);
}

PyObject *nonlin_idiv(PyObject *a, PyObject *b) {
  if (a == nullptr || a == Py_None) return general_copy(b, 1.0);
  if (!both_valid(a, b)) return nullptr;
  double v = 0.0;
  int r = constlike_value(b, &v);
  if (r < 0) return nullptr;
  if (r == 0 && zrn_is_zero(b)) r = 1;  // v is 0 then
  if (r == 1) {
    if (v == 0.0) {
      PyErr_SetString(zpy_model_exc, "Division by zero");
      return nullptr;
    }
    if (v == 1.0) return Py_NewRef(a);
    PyRef inv(PyFloat_FromDouble(1.0 / v));
    if (!inv) return nullptr;
    return nonlin_imul(a, inv.get());
  }
  if (!nonlin_has_code(a, NLC_DIV)) return zrn_div(a, b);
  PyObject *ops = as_nl(a)->operands;
  if (ops == nullptr || !PyTuple_Check(ops) || PyTuple_GET_SIZE(ops) != 2) {
    PyErr_SetString(zpy_model_exc, "Invalid binary nonlinear expression");
    return nullptr;
  }
  return replace_second(a, times_into(PyTuple_GET_ITEM(ops, 1), b));
}

PyObject *nonlin_ipow(PyObject *a, PyObject *b) {
  if (a == nullptr || a == Py_None) return general_copy(b, 1.0);
  if (!both_valid(a, b)) return nullptr;
  double v = 0.0;
  int r = constlike_value(b, &v);
  if (r < 0) return nullptr;
  if (r == 1 && v == 0.0) return PyFloat_FromDouble(1.0);
  if (r == 1 && v == 1.0) return Py_NewRef(a);
  if (!nonlin_has_code(a, NLC_POW)) return zrn_pow(a, b);
  PyObject *ops = as_nl(a)->operands;
  if (ops == nullptr || !PyTuple_Check(ops) || PyTuple_GET_SIZE(ops) != 2) {
    PyErr_SetString(zpy_model_exc, "Invalid binary nonlinear expression");
    return nullptr;
  }
  return replace_second(a, times_into(PyTuple_GET_ITEM(ops, 1), b));
}

PyObject *nonlin_ilogical(int code, PyObject *a, PyObject *b) {
  if (a == nullptr || a == Py_None) return general_copy(b, 1.0);
  if (!nonlin_has_code(a, code)) return nonlin_logical(code, a, b);
  if (getExprType(b) == EXPR_INVALID || zrn_check_operand(b) != 0) return nullptr;
  PyRef items;
  if (nonlin_has_code(b, code)) {
    items.reset(items_of(b));  // before a changes: b may be a itself
  } else {
    items.reset(PyTuple_Pack(1, b));
  }
  if (!items) return nullptr;
  PyObject *list = operand_list(a);
  if (list == nullptr) return nullptr;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i)
    if (PyList_Append(list, PyTuple_GET_ITEM(items.get(), i)) != 0) return nullptr;
  return Py_NewRef(a);
}

// ---------------------------------------------------------------------------
// Number slots.  An array or sequence on the right hands the operation to
// its own element-wise operator.

namespace {

PyObject *nb_add(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_Add(b, a);
  return nonlin_add(a, b);
}

PyObject *nb_subtract(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) {
    PyRef neg(zrn_negated_operand(b));
    if (!neg) return nullptr;
    return PyNumber_Add(neg.get(), a);
  }
  return nonlin_sub(a, b);
}

PyObject *nb_multiply(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_Multiply(b, a);
  return nonlin_mul(a, b);
}

PyObject *nb_true_divide(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) {
    PyRef one(PyFloat_FromDouble(1.0));
    if (!one) return nullptr;
    PyRef inv(PyNumber_TrueDivide(one.get(), b));
    if (!inv) return nullptr;
    return PyNumber_Multiply(inv.get(), a);
  }
  return nonlin_div(a, b);
}

PyObject *vector_exponent() {
  PyErr_SetString(zpy_model_exc, "Cannot obtain a power with a vector as an exponent");
  return nullptr;
}

PyObject *nb_power(PyObject *a, PyObject *b, PyObject *) {
  if (zrn_is_array_or_sequence(b)) return vector_exponent();
  return nonlin_pow(a, b);
}

PyObject *nb_negative(PyObject *a) { return nonlin_instantiate_unary(NLC_NEG, a); }
PyObject *nb_absolute(PyObject *a) { return nonlin_instantiate_unary(NLC_ABS, a); }

PyObject *nb_and(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_And(b, a);
  return nonlin_logical(NLC_AND, a, b);
}

PyObject *nb_or(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_Or(b, a);
  return nonlin_logical(NLC_OR, a, b);
}

PyObject *nb_inplace_add(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_Add(b, a);
  return nonlin_iadd(a, b);
}

PyObject *nb_inplace_subtract(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return nb_subtract(a, b);
  return nonlin_isub(a, b);
}

PyObject *nb_inplace_multiply(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_Multiply(b, a);
  return nonlin_imul(a, b);
}

PyObject *nb_inplace_true_divide(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return nb_true_divide(a, b);
  return nonlin_idiv(a, b);
}

PyObject *nb_inplace_power(PyObject *a, PyObject *b, PyObject *) {
  if (zrn_is_array_or_sequence(b)) return vector_exponent();
  return nonlin_ipow(a, b);
}

PyObject *nb_inplace_and(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_And(b, a);
  return nonlin_ilogical(NLC_AND, a, b);
}

PyObject *nb_inplace_or(PyObject *a, PyObject *b) {
  if (zrn_is_array_or_sequence(b)) return PyNumber_Or(b, a);
  return nonlin_ilogical(NLC_OR, a, b);
}

}  // namespace

PyNumberMethods nonlinear_number_methods = {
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
