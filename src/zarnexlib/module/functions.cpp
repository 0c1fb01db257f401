// Module functions that act on the library's global environment rather than
// on one problem, and the module's method table.
#include "module/functions.h"

#include <climits>
#include <cstdint>

#include "arrays/arrays.h"
#include "binding/convert.h"
#include "model/aggregates.h"
#include "module/callib.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/msghandlers.h"
#include "module/output.h"
#include "module/pyint.h"
#include "module/pyref.h"
#include "model/nonlinear.h"
#include "nonlinear/functions.h"
#include "problem/controls.h"
#include "zrnx.h"

bool zrn_as_integer(PyObject *obj, long long *out) {
  if (!zrn_is_index(obj)) return false;
  PyRef idx(PyNumber_Index(obj));
  if (!idx) {
    PyErr_Clear();
    return false;
  }
  int overflow = 0;
  *out = PyLong_AsLongLongAndOverflow(idx.get(), &overflow);
  if (overflow) *out = overflow > 0 ? LLONG_MAX : LLONG_MIN;
  if (*out == -1 && PyErr_Occurred()) {
    PyErr_Clear();
    return false;
  }
  return true;
}

namespace {

constexpr int ZRN_VERSION_BUFSIZE = 32;

PyObject *zarnexmod_getlasterror(PyObject *, PyObject *) {
  if (turnZRNXon() != 0) return nullptr;
  int code = 0, len = 0;
  char text[1024 + 1] = {0};
  if (zrnxapi::CallLib(ZRNX_ge_getlasterror, &code, text, 1024, &len) != 0)
    return setZrnxErrIfNull(nullptr, nullptr);
  return setZrnxErrIfNull(nullptr, Py_BuildValue("(is)", code, text));
}

PyObject *zarnexmod_getversion(PyObject *, PyObject *) {
  char version[ZRN_VERSION_BUFSIZE] = {0};
  if (zrnxapi::CallLib(ZRNXgetversion, version) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  return setZrnxErrIfNull(nullptr, PyUnicode_FromString(version));
}

PyObject *zarnexmod_getversionnumbers(PyObject *, PyObject *) {
  int major = -1, minor = -1, build = -1;
  zrnxapi::CallLib(ZRNXgetversionnumbers, &major, &minor, &build);
  return setZrnxErrIfNull(nullptr, Py_BuildValue("(iii)", major, minor, build));
}

PyObject *zarnexmod_getbanner(PyObject *, PyObject *, PyObject *) {
  if (turnZRNXon() != 0) return nullptr;
  char banner[ZRN_MSG_BUFSIZE] = {0};
  if (zrnxapi::CallLib(ZRNXgetbanner, banner) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  return setZrnxErrIfNull(nullptr, PyUnicode_FromString(banner));
}

PyObject *zarnexmod_getcheckedmode(PyObject *, PyObject *) {
  if (turnZRNXon() != 0) return nullptr;
  int checked = 0;
  if (zrnxapi::CallLib(ZRNXgetcheckedmode, &checked) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  return PyBool_FromLong(checked);
}

PyObject *zarnexmod_setcheckedmode(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"checked_mode", nullptr};
  PyObject *mode = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O", const_cast<char **>(kwlist), &mode)) return nullptr;
  if (turnZRNXon() != 0) return nullptr;
  // Only True itself switches checked mode on.
  if (zrnxapi::CallLib(ZRNXsetcheckedmode, mode == Py_True ? 1 : 0) != 0)
    return setZrnxErrIfNull(nullptr, nullptr);
  Py_RETURN_NONE;
}

PyObject *zarnexmod_setarchconsistency(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"ifArchConsistent", nullptr};
  PyObject *flag = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O", const_cast<char **>(kwlist), &flag)) return nullptr;
  if (turnZRNXon() != 0) return nullptr;
  int value = (flag != Py_None && flag != Py_False) ? 1 : 0;
  if (zrnxapi::CallLib(ZRNX_ge_setarchconsistency, value) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  Py_RETURN_NONE;
}

PyObject *zarnexmod_featurequery(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"feature", nullptr};
  const char *feature = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s", const_cast<char **>(kwlist), &feature)) return nullptr;
  if (turnZRNXon() != 0) return nullptr;
  int status = 0;
  if (zrnxapi::CallLib(ZRNXfeaturequery, feature, &status) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  return PyBool_FromLong(status != 0);
}

PyObject *zarnexmod_getcomputeallowed(PyObject *, PyObject *) {
  if (turnZRNXon() != 0) return nullptr;
  int allowed = 0;
  if (zrnxapi::CallLib(ZRNX_ge_getcomputeallowed, &allowed) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  return PyLong_FromLong(allowed);
}

PyObject *zarnexmod_setcomputeallowed(PyObject *, PyObject *value) {
  long long v = 0;
  if (!zrn_as_integer(value, &v) || v > INT32_MAX || v < INT32_MIN) {
    PyErr_SetString(zpy_model_exc, "Incorrect argument in setcomputeallowed: should be integer");
    return nullptr;
  }
  if (turnZRNXon() != 0) return nullptr;
  if (zrnxapi::CallLib(ZRNX_ge_setcomputeallowed, static_cast<int>(v)) != 0)
    return setZrnxErrIfNull(nullptr, nullptr);
  Py_RETURN_NONE;
}

PyObject *zarnexmod_free(PyObject *, PyObject *) {
  if (turnZRNXoff(1) != 0) return nullptr;
  return PyBool_FromLong(zrn_start_count() > 0);
}

PyObject *zarnexmod_getOutputEnabled(PyObject *, PyObject *) { return PyBool_FromLong(zrn_output_enabled()); }

PyObject *zarnexmod_setOutputEnabled(PyObject *, PyObject *enabled) {
  long long v = 0;
  if (!zrn_as_integer(enabled, &v)) {
    PyErr_SetString(zpy_model_exc, "Incorrect argument in setOutputEnabled: should be True or False");
    return nullptr;
  }
  ZrnLock lock(ZRN_MUTEX_OUTPUT);
  zrn_py_env.output_enabled = v != 0;
  Py_RETURN_NONE;
}

// Internal: the number of outstanding starts of the library.
PyObject *zarnexmod_startcount(PyObject *, PyObject *) { return PyLong_FromLong(zrn_start_count()); }

#define ZRN_NOARGS(name) {#name, reinterpret_cast<PyCFunction>(zarnexmod_##name), METH_NOARGS, nullptr}
#define ZRN_ONEARG(name) {#name, reinterpret_cast<PyCFunction>(zarnexmod_##name), METH_O, nullptr}
#define ZRN_KWARGS(name) \
  {#name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_##name)), METH_VARARGS | METH_KEYWORDS, nullptr}

#define ZRN_MATH(name, code, what) \
  {#name, zarnexmod_unary<code>, METH_O, #name "(t): the " what " of t (a number, an expression or an array)"}

}  // namespace

PyMethodDef zarnexmod_methods[] = {
    ZRN_NOARGS(getOutputEnabled),
    ZRN_ONEARG(setOutputEnabled),
    ZRN_NOARGS(getlasterror),
    ZRN_NOARGS(getversion),
    ZRN_NOARGS(getversionnumbers),
    ZRN_NOARGS(getcheckedmode),
    ZRN_NOARGS(free),
    ZRN_NOARGS(getcomputeallowed),
    ZRN_KWARGS(setcheckedmode),
    ZRN_KWARGS(getbanner),
    ZRN_KWARGS(setarchconsistency),
    ZRN_KWARGS(featurequery),
    ZRN_ONEARG(setcomputeallowed),
    {"setdefaultcontrol", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_setdefaultcontrol)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"setdefaults", zarnexmod_setdefaults, METH_NOARGS, nullptr},
    {"_getcontrols", zarnexmod__getcontrols, METH_NOARGS, nullptr},
    {"_startcount", zarnexmod_startcount, METH_NOARGS, nullptr},
    ZRN_KWARGS(addcbmsghandler),
    ZRN_KWARGS(removecbmsghandler),
    {"Sum", zarnexmod_Sum, METH_VARARGS, "Sum(t1, t2, ...) or Sum(collection): the sum of the objects"},
    {"Prod", zarnexmod_Prod, METH_VARARGS, "Prod(t1, t2, ...) or Prod(collection): the product of the objects"},
    {"And", zarnexmod_And, METH_VARARGS, "And(t1, t2, ...) or And(collection): the logical and of the objects"},
    {"Or", zarnexmod_Or, METH_VARARGS, "Or(t1, t2, ...) or Or(collection): the logical or of the objects"},
    {"vars", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_vars)), METH_VARARGS | METH_KEYWORDS,
     "vars(*indices, name='x', lb=0, ub=inf, threshold=-inf, vartype=continuous): variables over index sets"},
    {"Dot", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_Dot)), METH_VARARGS | METH_KEYWORDS,
     "Dot(t1, t2, ..., out=None): the tensor product of NumPy arrays, left to right"},
    ZRN_MATH(sin, NLC_SIN, "sine"),
    ZRN_MATH(cos, NLC_COS, "cosine"),
    ZRN_MATH(tan, NLC_TAN, "tangent"),
    ZRN_MATH(asin, NLC_ASIN, "arc sine"),
    ZRN_MATH(acos, NLC_ACOS, "arc cosine"),
    ZRN_MATH(atan, NLC_ATAN, "arc tangent"),
    ZRN_MATH(exp, NLC_EXP, "exponential"),
    ZRN_MATH(log, NLC_LOG, "natural logarithm"),
    ZRN_MATH(log10, NLC_LOG10, "base-10 logarithm"),
    ZRN_MATH(abs, NLC_ABS, "absolute value"),
    ZRN_MATH(sqrt, NLC_SQRT, "square root"),
    ZRN_MATH(sign, NLC_SIGN, "sign (-1, 0 or 1)"),
    ZRN_MATH(erf, NLC_ERF, "error function"),
    ZRN_MATH(erfc, NLC_ERFC, "complementary error function"),
    {"max", zarnexmod_max, METH_VARARGS, "max(t1, t2, ...) or max(collection): the largest of the expressions"},
    {"min", zarnexmod_min, METH_VARARGS, "min(t1, t2, ...) or min(collection): the smallest of the expressions"},
    {"user", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_user)), METH_VARARGS | METH_KEYWORDS,
     "user(f, t1, t2, ..., derivatives='never'): the value of the Python function f at the expressions; with "
     "derivatives 'always' (or True) f returns (value, d1, d2, ...) whenever derivatives are asked for, with "
     "'ondemand' it receives the values and then the deltas and returns the tuple only when deltas are given"},
    {"pwl", zarnexmod_pwl, METH_O,
     "pwl({(a1, b1): f1, (a2, b2): f2, ...}): the piecewise-linear function of one variable that equals the "
     "linear fk on [ak, bk]; add None: x when every fk is constant"},
    {"evaluate", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_evaluate)),
     METH_VARARGS | METH_KEYWORDS,
     "evaluate(*args, problem=None, solution=None): the values of variables and expressions (in containers and "
     "arrays of any shape) for a solution given as a dictionary variable -> value, or as a list or array over the "
     "columns of problem (its current solution when omitted)"},
    {"_userfunc_call", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod__userfunc_call)),
     METH_VARARGS | METH_KEYWORDS,
     "Internal, for the test suite only: calls a user function registered with a problem through the library. "
     "Not part of the API."},
    {"_convert_test", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod__convert_test)),
     METH_VARARGS | METH_KEYWORDS,
     "Internal, for the test suite only: runs one argument converter of the bound methods and returns what it "
     "produced. Not part of the API."},
    {nullptr, nullptr, 0, nullptr},
};
