// The nonlinear routes of the algebra of degree <= 2: every result that needs
// a tree is built here by the nonlinear type's constructors and operations.
#include "model/nonlinear_routes.h"

#include "model/expr.h"
#include "model/nonlinear.h"
#include "module/pyref.h"

bool nl_is_nonlinear(PyObject *obj) { return nonlinear_Check(obj); }

PyObject *nl_route_binary(int code, PyObject *a, PyObject *b) {
  if (!nonlinear_Check(a) && !nonlinear_Check(b)) return nonlin_instantiate_binary(code, a, b);
  switch (code) {
    case NL_PROD: return nonlin_mul(a, b);
    case NL_DIV: return nonlin_div(a, b);
    case NL_POW: return nonlin_pow(a, b);
    default: return nonlin_instantiate_binary(code, a, b);
  }
}

PyObject *nl_route_sum(PyObject *a, PyObject *b, double f) {
  return f == 1.0 ? nonlin_add(a, b) : nonlin_sub(a, b);
}

PyObject *nl_route_unary(int code, PyObject *a) { return nonlin_instantiate_unary(code, a); }

PyObject *nl_route_copy(PyObject *node, double f) { return nonlin_copy(node, f); }

PyObject *nl_route_inplace(int op, PyObject *a, PyObject *b) {
  switch (op) {
    case NL_IADD: return nonlin_iadd(a, b);
    case NL_ISUB: return nonlin_isub(a, b);
    case NL_IMUL: return nonlin_imul(a, b);
    case NL_IDIV: return nonlin_idiv(a, b);
    case NL_IPOW: return nonlin_ipow(a, b);
    case NL_IAND: return nonlin_ilogical(NLC_AND, a, b);
    default: return nonlin_ilogical(NLC_OR, a, b);
  }
}

PyObject *nl_route_logical(int code, PyObject *a, PyObject *b, bool inplace) {
  return inplace ? nonlin_ilogical(code, a, b) : nonlin_logical(code, a, b);
}

namespace {

// 1 with *v for a numeric constant, 0 otherwise, -1 on a failed read.
int constant_value(PyObject *o, double *v) {
  if (!zrn_is_numeric_const(o)) return 0;
  *v = PyFloat_AsDouble(o);
  return *v == -1.0 && PyErr_Occurred() ? -1 : 1;
}

}  // namespace

int nl_route_split_body(PyObject *r, int op, PyObject **body, double *rhs, int *mirrored) {
  *body = nullptr;
  *rhs = 0.0;
  *mirrored = 0;
  nonlinear_s *n = nonlinear_Check(r) ? as_nl(r) : nullptr;
  PyObject *ops = n != nullptr ? n->operands : nullptr;

  // A sum ending with a constant: the constant becomes the bound.  The body
  // is a new node over the other elements, so r itself is left as it is.
  if (n != nullptr && n->code == NLC_SUM && ops != nullptr && (PyList_Check(ops) || PyTuple_Check(ops)) &&
      PySequence_Fast_GET_SIZE(ops) > 1) {
    Py_ssize_t len = PySequence_Fast_GET_SIZE(ops);
    double k;
    int rc = constant_value(PySequence_Fast_GET_ITEM(ops, len - 1), &k);
    if (rc < 0) return -1;
    if (rc == 1) {
      PyRef rest(PySequence_GetSlice(ops, 0, len - 1));
      if (!rest) return -1;
      PyRef list(PySequence_List(rest.get()));
      if (!list) return -1;
      *body = nonlin_instantiate_nary(NLC_SUM, list.get());
      if (*body == nullptr) return -1;
      *rhs = -k;
      return 0;
    }
  }

  // A difference with a constant on one side.
  if (n != nullptr && n->code == NLC_MINUS && ops != nullptr && PyTuple_Check(ops) && PyTuple_GET_SIZE(ops) == 2) {
    PyObject *a = PyTuple_GET_ITEM(ops, 0), *b = PyTuple_GET_ITEM(ops, 1);
    double k;
    int rc = constant_value(b, &k);
    if (rc < 0) return -1;
    if (rc == 1) {
      *body = Py_NewRef(a);
      *rhs = k;
      return 0;
    }
    rc = constant_value(a, &k);
    if (rc < 0) return -1;
    if (rc == 1) {
      // k - f <= 0 is f >= k, and k - f >= 0 is f <= k.
      *body = Py_NewRef(b);
      *rhs = k;
      *mirrored = op == Py_LE || op == Py_GE;
      return 0;
    }
  }

  *body = Py_NewRef(r);
  return 0;
}
