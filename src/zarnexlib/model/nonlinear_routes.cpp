// The nonlinear routes of the algebra of degree <= 2.  Nonlinear trees do not
// exist yet: every route that would build one reports that, in one message.
#include "model/nonlinear_routes.h"

#include "module/errors.h"

namespace {

PyObject *not_supported(const char *what) {
  PyErr_Format(zpy_model_exc, "Nonlinear expressions are not supported yet: %s", what);
  return nullptr;
}

const char *code_name(int code) {
  switch (code) {
    case NL_SUM: return "sum";
    case NL_MINUS: return "difference";
    case NL_NEG: return "negation";
    case NL_PROD: return "product";
    case NL_DIV: return "division";
    case NL_POW: return "power";
    case NL_ABS: return "absolute value";
    case NL_AND: return "logical and";
    case NL_OR: return "logical or";
    default: return "operation";
  }
}

}  // namespace

bool nl_is_nonlinear(PyObject *) { return false; }

PyObject *nl_route_binary(int code, PyObject *, PyObject *) { return not_supported(code_name(code)); }

PyObject *nl_route_sum(PyObject *, PyObject *, double) { return not_supported("sum"); }

PyObject *nl_route_unary(int code, PyObject *) { return not_supported(code_name(code)); }

PyObject *nl_route_copy(PyObject *, double) { return not_supported("copy"); }

PyObject *nl_route_inplace(int, PyObject *, PyObject *) { return not_supported("in-place operation"); }

PyObject *nl_route_logical(int code, PyObject *, PyObject *, bool) { return not_supported(code_name(code)); }

int nl_route_split_body(PyObject *r, int, PyObject **body, double *rhs, int *mirrored) {
  // A node with nothing to split off is the body as it is.
  *body = Py_NewRef(r);
  *rhs = 0.0;
  *mirrored = 0;
  return 0;
}
