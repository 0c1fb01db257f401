// The checks of numbers that enter the modelling layer.
#include "model/numbers.h"

#include <cmath>

#include "model/expr.h"
#include "model/nonlinear.h"
#include "module/errors.h"

namespace {

int refuse(const char *what, const char *why) {
  PyErr_Format(zpy_model_exc, "Invalid %s: %s", what, why);
  return -1;
}

}  // namespace

int zrn_check_lower_bound(double v, const char *what) {
  if (std::isnan(v)) return refuse(what, "NaN");
  if (v >= ZRN_INFINITY) return refuse(what, "+infinity");
  return 0;
}

int zrn_check_upper_bound(double v, const char *what) {
  if (std::isnan(v)) return refuse(what, "NaN");
  if (v <= -ZRN_INFINITY) return refuse(what, "-infinity");
  return 0;
}

int zrn_check_coefficient(double v) {
  if (zrn_is_finite_number(v)) return 0;
  return refuse("number in expression", std::isnan(v) ? "NaN" : "infinite coefficient or constant");
}

int zrn_check_operand(PyObject *obj) {
  // Every operator checks its operands: the common exact types first, each
  // by one comparison.
  PyTypeObject *t = Py_TYPE(obj);
  if (t == &var_type || t == &linterm_type || t == &expression_type || t == &quadterm_type || t == &nonlinear_type)
    return 0;
  double v;
  if (t == &PyFloat_Type) {
    v = PyFloat_AS_DOUBLE(obj);
  } else if (t == &PyLong_Type || zrn_is_numeric_const(obj)) {
    v = t == &PyLong_Type ? PyLong_AsDouble(obj) : PyFloat_AsDouble(obj);
    if (v == -1.0 && PyErr_Occurred()) {
      // An integer too large for a double is infinite as well.
      if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return -1;
      PyErr_Clear();
      v = HUGE_VAL;
    }
  } else {
    return 0;
  }
  return zrn_check_coefficient(v);
}
