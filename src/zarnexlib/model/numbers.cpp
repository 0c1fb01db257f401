// The checks of numbers that enter the modelling layer.
#include "model/numbers.h"

#include <cmath>

#include "model/expr.h"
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
  double v;
  if (PyFloat_CheckExact(obj)) {
    v = PyFloat_AS_DOUBLE(obj);
  } else if (zrn_is_numeric_const(obj)) {
    v = PyFloat_AsDouble(obj);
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
