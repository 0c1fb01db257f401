// zarnex.quadterm: a coefficient times the product of two variables, the one
// with the smaller serial first.
#include "model/aggregates.h"
#include "model/expression_impl.h"
#include "model/numbers.h"
#include "model/print.h"

#include <utility>

using namespace zrn_expr;

namespace {

// Drops the references to both variables that quadterm_make took, then frees the object through
// its type.
void quadterm_dealloc(PyObject *self) {
  Py_XDECREF(as_qt(self)->var1);
  Py_XDECREF(as_qt(self)->var2);
  Py_TYPE(self)->tp_free(self);
}

}  // namespace

// Both repr and str print through quadterm_str, and the arithmetic operators come from the shared
// var_number_methods table.
PyTypeObject quadterm_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.quadterm",
    .tp_basicsize = sizeof(quadterm_s),
    .tp_dealloc = quadterm_dealloc,
    .tp_repr = quadterm_str,
    .tp_as_number = &var_number_methods,
    .tp_str = quadterm_str,
    // Like linterm: only operators make quadratic terms.
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    .tp_doc = PyDoc_STR("A coefficient times the product of two variables"),
    .tp_richcompare = zrn_richcompare,
    .tp_methods = quadterm_methods,
};

// The coefficient is checked first, so a rejected value allocates nothing. The swap puts the
// smaller serial in var1: x with serial 7 and y with serial 3 give var1 = y and var2 = x. With
// that order, two terms over the same pair can be matched by comparing var1 with var1 and var2
// with var2.
PyObject *quadterm_make(PyObject *x, PyObject *y, double a) {
  if (zrn_check_coefficient(a) != 0) return nullptr;
  if (var_serial(y) < var_serial(x)) std::swap(x, y);
  quadterm_s *t = PyObject_New(quadterm_s, &quadterm_type);
  if (t == nullptr) return nullptr;
  t->coef = a;
  t->var1 = Py_NewRef(x);
  t->var2 = Py_NewRef(y);
  return as_obj(t);
}

// The stored pair is already ordered, so the swap in quadterm_make does not fire here; only the
// sign of the coefficient changes.
PyObject *quadterm_negate(PyObject *t) {
  return quadterm_make(as_qt(t)->var1, as_qt(t)->var2, -as_qt(t)->coef);
}
