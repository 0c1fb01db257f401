// extractLinear and extractQuadratic of nonlinear trees: a walk that carries
// a multiplier through sums, differences, negations and products and
// quotients by constants, gathering the linear or quadratic terms it reaches
// into term maps.
#include "model/aggregates.h"
#include "model/expr.h"
#include "model/expression_impl.h"
#include "model/nonlinear.h"
#include "model/termmaps.h"
#include "model/var.h"
#include "module/pyref.h"

namespace {


struct Extract {
  bool quadratic;   // which part is gathered
  expression_s *e;  // the terms gathered so far
};

int num_value(PyObject *o, double *v) {
  if (!zrn_is_numeric_const(o)) return 0;
  *v = PyFloat_AsDouble(o);
  return *v == -1.0 && PyErr_Occurred() ? -1 : 1;
}

int walk(Extract &x, PyObject *obj, double d, int budget);

// The result of a term-map walk: 0, or -1 with an error set (a cursor that
// could not be allocated sets none).
int walk_terms(int r) {
  if (r >= 0) return 0;
  if (!PyErr_Occurred()) PyErr_NoMemory();
  return -1;
}

// Every operand of a node with the same multiplier.
int walk_all(Extract &x, PyObject *ops, double d, int budget) {
  PyRef items(PyList_Check(ops) || PyTuple_Check(ops) ? PySequence_Tuple(ops) : PyTuple_Pack(1, ops));
  if (!items) return -1;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i)
    if (walk(x, PyTuple_GET_ITEM(items.get(), i), d, budget) != 0) return -1;
  return 0;
}

// The two operands of a binary node, or false.
bool pair_of(PyObject *ops, PyObject **a, PyObject **b) {
  if (ops == nullptr || !PyTuple_Check(ops) || PyTuple_GET_SIZE(ops) != 2) return false;
  *a = PyTuple_GET_ITEM(ops, 0);
  *b = PyTuple_GET_ITEM(ops, 1);
  return true;
}

int walk_node(Extract &x, PyObject *node, double d, int budget) {
  nonlinear_s *n = as_nl(node);
  PyObject *ops = n->operands;
  if (ops == nullptr) return 0;
  const int next = budget - 1;
  PyObject *a, *b;
  switch (n->code) {
    case NLC_SUM: return walk_all(x, ops, d, next);
    case NLC_MINUS:
      if (!pair_of(ops, &a, &b)) return 0;
      if (walk(x, a, d, next) != 0) return -1;
      return walk(x, b, -d, next);
    case NLC_NEG: return walk(x, ops, -d, next);
    case NLC_PROD: {
      PyRef items(PyList_Check(ops) || PyTuple_Check(ops) ? PySequence_Tuple(ops) : PyTuple_Pack(1, ops));
      if (!items) return -1;
      PyObject *factor = nullptr;
      for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i) {
        PyObject *e = PyTuple_GET_ITEM(items.get(), i);
        double v;
        int r = num_value(e, &v);
        if (r < 0) return -1;
        if (r == 1) {
          d *= v;
        } else if (factor != nullptr) {
          return 0;  // two factors that are not numbers: no linear or quadratic term
        } else {
          factor = e;
        }
      }
      return factor != nullptr ? walk(x, factor, d, next) : 0;
    }
    case NLC_DIV: {
      if (!pair_of(ops, &a, &b)) return 0;
      double v;
      int r = num_value(b, &v);
      if (r < 0) return -1;
      if (r == 0 || v == 0.0) return 0;
      return walk(x, a, d / v, next);
    }
    case NLC_POW: {
      if (!pair_of(ops, &a, &b)) return 0;
      double v;
      int r = num_value(b, &v);
      if (r < 0) return -1;
      if (r == 0 || v != 1.0) return 0;
      return walk(x, a, d, next);
    }
    default: return 0;
  }
}

int walk(Extract &x, PyObject *obj, double d, int budget) {
  // Below the depth limit only numbers may remain: leaving a deeper term
  // out would give a wrong answer without a word.
  if (budget < 0) return zrn_is_numeric_const(obj) ? 0 : zrn_model_error(ZRN_TREE_DEPTH_MESSAGE);
  if (nonlinear_Check(obj)) return walk_node(x, obj, d, budget);
  if (!x.quadratic) {
    if (var_Check(obj)) return expression_addlinterm(x.e, obj, d);
    if (linterm_Check(obj)) {
      linterm_s *t = reinterpret_cast<linterm_s *>(obj);
      return expression_addlinterm(x.e, t->var, d * t->coef);
    }
    if (expression_Check(obj))
      return walk_terms(zrn_expr::linmap_each(reinterpret_cast<expression_s *>(obj)->linear, [&](PyObject *v, double c) {
        return expression_addlinterm(x.e, v, d * c);
      }));
    return 0;
  }
  if (quadterm_Check(obj)) {
    quadterm_s *q = reinterpret_cast<quadterm_s *>(obj);
    return expression_addquadterm(x.e, q->var1, q->var2, d * q->coef);
  }
  if (expression_Check(obj))
    return walk_terms(zrn_expr::quadmap_each_product(reinterpret_cast<expression_s *>(obj)->quad,
                                           [&](PyObject *v1, PyObject *v2, double c) {
                                             return expression_addquadterm(x.e, v1, v2, d * c);
                                           }));
  return 0;
}

PyObject *extract(PyObject *self, bool quadratic) {
  expression_s *e = expression_new();
  if (e == nullptr) return nullptr;
  PyRef holder(reinterpret_cast<PyObject *>(e));
  Extract x{quadratic, e};
  if (walk(x, self, 1.0, ZRN_TREE_DEPTH) != 0) return nullptr;

  return quadratic ? zrn_quadratic_lists(e->quad) : zrn_linear_lists(e->linear);
}

PyObject *nonlinear_extractLinear(PyObject *self, PyObject *) { return extract(self, false); }
PyObject *nonlinear_extractQuadratic(PyObject *self, PyObject *) { return extract(self, true); }

}  // namespace

PyMethodDef nonlinear_methods[] = {
    {"extractLinear", nonlinear_extractLinear, METH_NOARGS,
     "extractLinear($self, /)\n--\n\nThe linear terms of the expression as ([variables], [coefficients]).\n\n"
     "Example:\n    (zarnex.exp(x) + 2 * y).extractLinear()   # ([y], [2.0])"},
    {"extractQuadratic", nonlinear_extractQuadratic, METH_NOARGS,
     "extractQuadratic($self, /)\n--\n\nThe quadratic terms of the expression as ([first variables], [second "
     "variables], [coefficients]).\n\nExample:\n    (zarnex.exp(x) + x * y).extractQuadratic()"},
    ZRN_ARRAY_UFUNC_METHOD,
    {nullptr, nullptr, 0, nullptr},
};
