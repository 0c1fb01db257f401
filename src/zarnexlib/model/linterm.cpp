// zarnex.linterm: a coefficient times one variable, kept without any map.
#include "model/aggregates.h"
#include "model/expression_impl.h"
#include "model/numbers.h"
#include "model/print.h"

using namespace zrn_expr;

namespace {

void linterm_dealloc(PyObject *self) {
  Py_XDECREF(as_lt(self)->var);
  Py_TYPE(self)->tp_free(self);
}

}  // namespace

PyTypeObject linterm_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.linterm",
    .tp_basicsize = sizeof(linterm_s),
    .tp_dealloc = linterm_dealloc,
    .tp_repr = linterm_str,
    .tp_as_number = &var_number_methods,
    .tp_str = linterm_str,
    // Terms only come from operators: one made from Python would hold no
    // variable, so instances cannot be created by calling the type.
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    .tp_doc = PyDoc_STR("A coefficient times a variable"),
    .tp_richcompare = zrn_richcompare,
    .tp_methods = linterm_methods,
};

PyObject *linterm_make(PyObject *var, double a) {
  if (a == 0.0) return PyFloat_FromDouble(0.0);
  if (zrn_check_coefficient(a) != 0) return nullptr;
  linterm_s *t = PyObject_New(linterm_s, &linterm_type);
  if (t == nullptr) return nullptr;
  t->coef = a;
  t->var = Py_NewRef(var);
  return as_obj(t);
}

PyObject *linterm_negate(PyObject *t) { return linterm_make(as_lt(t)->var, -as_lt(t)->coef); }
