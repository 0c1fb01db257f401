// User functions: their registration with a problem's nonlinear problem, and
// the entry points through which the library calls the Python callable.
#include <Python.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/nonlinear.h"
#include "model/sidemaps.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "nonlinear/convert.h"
#include "nonlinear/functions.h"
#include "problem/problem.h"
#include "zrnx.h"

namespace {

constexpr size_t kMaxNameBytes = 63;

// Calls the record's callable with the GIL held.  Arguments: the n values,
// and with pass_deltas the n deltas after them (zeros when the library gave
// none).  With deltas the result must hold the value and n derivatives; a
// derivative is stored where its delta is nonzero or the item is a float.
// 0, or 1 with the Python error left set.
int call_callable(const userfunc_record *rec, const double *values, const double *deltas, double *value,
                  double *partials, bool pass_deltas) {
  const Py_ssize_t n = rec->nargs;
  PyRef args(PyTuple_New(pass_deltas ? 2 * n : n));
  if (!args) return 1;
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject *v = PyFloat_FromDouble(values[i]);
    if (v == nullptr) return 1;
    PyTuple_SET_ITEM(args.get(), i, v);
    if (pass_deltas) {
      PyObject *d = PyFloat_FromDouble(deltas != nullptr ? deltas[i] : 0.0);
      if (d == nullptr) return 1;
      PyTuple_SET_ITEM(args.get(), n + i, d);
    }
  }
  PyRef result(PyObject_Call(rec->callable, args.get(), nullptr));
  if (!result) return 1;
  if (deltas != nullptr) {
    if (!PyTuple_Check(result.get()) || PyTuple_GET_SIZE(result.get()) < n + 1) {
      PyErr_SetString(zpy_model_exc, "User function must return a tuple containing result and all derivatives");
      return 1;
    }
    double v = PyFloat_AsDouble(PyTuple_GET_ITEM(result.get(), 0));
    if (v == -1.0 && PyErr_Occurred()) return 1;
    for (Py_ssize_t i = 0; i < n; ++i) {
      PyObject *item = PyTuple_GET_ITEM(result.get(), i + 1);
      if (deltas[i] == 0.0 && !PyFloat_Check(item)) continue;  // None for an unasked derivative
      double d = PyFloat_AsDouble(item);
      if (d == -1.0 && PyErr_Occurred()) return 1;
      partials[i] = d;
    }
    *value = v;
    return 0;
  }
  PyObject *first = PyTuple_Check(result.get()) && PyTuple_GET_SIZE(result.get()) > 0
                        ? PyTuple_GET_ITEM(result.get(), 0)
                        : result.get();
  double v = PyFloat_AsDouble(first);
  if (v == -1.0 && PyErr_Occurred()) return 1;
  *value = v;
  return 0;
}

// The common routine of the three entry points; the library may call from
// any thread, so the interpreter is taken here and given back on every path.
int zpy_generic_user_function(const double *values, const double *deltas, double *value, double *partials,
                              bool pass_deltas, const userfunc_record *rec) {
  PyGILState_STATE gil = PyGILState_Ensure();
  // After a call that raised, the solver may try other points before it
  // gives up: those calls fail at once and the first exception stays the
  // one the caller sees.
  int rc = PyErr_Occurred() ? 1 : call_callable(rec, values, deltas, value, partials, pass_deltas);
  PyGILState_Release(gil);
  return rc;
}

double zpy_generic_user_function_no_derivative(const double *values, void *context) {
  auto *rec = static_cast<const userfunc_record *>(context);
  double v = 0.0;
  if (zpy_generic_user_function(values, nullptr, &v, nullptr, false, rec) != 0)
    ZRNLsetfunctionerror(static_cast<ZRNLprob>(rec->owner));
  return v;
}

int zpy_generic_user_function_with_derivative(const double *values, const double *deltas, double *value,
                                              double *partials, void *context) {
  return zpy_generic_user_function(values, deltas, value, partials, false,
                                   static_cast<const userfunc_record *>(context));
}

int zpy_generic_user_function_with_optional_derivative(const double *values, const double *deltas, double *value,
                                                       double *partials, void *context) {
  return zpy_generic_user_function(values, deltas, value, partials, deltas != nullptr,
                                   static_cast<const userfunc_record *>(context));
}

// The name the library knows the function by.
std::string function_name(PyObject *callable) {
  if (PyFunction_Check(callable)) {
    PyObject *name = reinterpret_cast<PyFunctionObject *>(callable)->func_name;
    const char *s = name != nullptr && PyUnicode_Check(name) ? PyUnicode_AsUTF8(name) : nullptr;
    if (s != nullptr && *s != '\0') {
      std::string out(s);
      if (out.size() > kMaxNameBytes) {
        // Cut on a character boundary of the UTF-8 text.
        size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
      }
      return out;
    }
    PyErr_Clear();
  }
  char buf[kMaxNameBytes + 1];
  std::snprintf(buf, sizeof buf, "Func%p", static_cast<void *>(callable));
  return buf;
}

}  // namespace

int createUserFunction(problem_s *p, PyObject *operands, int *index, int code) {
  if (!PyTuple_Check(operands) || PyTuple_GET_SIZE(operands) < 1 || !PyCallable_Check(PyTuple_GET_ITEM(operands, 0)))
    return zrn_model_error("Invalid user function, must specify at least one argument (the user function itself)");
  PyObject *callable = PyTuple_GET_ITEM(operands, 0);
  const int32_t nargs = static_cast<int32_t>(PyTuple_GET_SIZE(operands) - 1);
  if (p->userfuncs == nullptr) {
    p->userfuncs = userfuncmap_new();
    if (p->userfuncs == nullptr) return zrn_model_error("Out of memory");
  }
  if (userfunc_record *rec = userfuncmap_get(p->userfuncs, callable, nargs)) {
    *index = rec->index;
    return 0;
  }
  userfunc_record *rec = userfuncmap_newrecord(p->nlprob, callable, nargs);
  if (rec == nullptr) return -1;
  void (*entry)(void) = nullptr;
  int kind = ZRNL_USERFUNC_DERIV;
  if (code == NLC_USER_DER) {
    entry = reinterpret_cast<void (*)(void)>(zpy_generic_user_function_with_derivative);
  } else if (code == NLC_USER_ONDEM) {
    entry = reinterpret_cast<void (*)(void)>(zpy_generic_user_function_with_optional_derivative);
  } else {
    entry = reinterpret_cast<void (*)(void)>(zpy_generic_user_function_no_derivative);
    kind = ZRNL_USERFUNC_VALUE;
  }
  std::string name = function_name(callable);
  int idx = -1;
  if (zrnxapi::CallLib(ZRNLadduserfunction, p->nlprob, name.c_str(), kind, static_cast<int>(nargs), 1, 0, entry,
                       static_cast<void *>(rec), &idx) != 0) {
    userfuncmap_freerecord(&rec);
    return zrn_nl_error(p);
  }
  rec->index = idx;
  if (userfuncmap_add(p->userfuncs, rec) != 0) {
    // The library calls the record from now on: it stays allocated (and its
    // callable referenced) for the life of the process rather than dangle.
    Py_INCREF(callable);
    return zrn_model_error("Out of memory");
  }
  *index = idx;
  return 0;
}

namespace {

int copy_record(userfunc_record *from, void *ctx) {
  auto *dst = static_cast<problem_s *>(ctx);
  userfunc_record *rec = userfuncmap_newrecord(dst->nlprob, from->callable, from->nargs);
  if (rec == nullptr) return -1;
  rec->index = from->index;
  if (userfuncmap_add(dst->userfuncs, rec) != 0) {
    userfuncmap_freerecord(&rec);
    PyErr_NoMemory();
    return -1;
  }
  if (zrnxapi::CallLib(ZRNLchguserfunction, dst->nlprob, rec->index, nullptr, static_cast<void *>(rec)) != 0)
    return zrn_nl_error(dst);
  return 0;
}

}  // namespace

int zrn_userfuncs_copy(problem_s *dst, problem_s *src) {
  if (userfuncmap_size(src->userfuncs) == 0) return 0;
  if (dst->userfuncs == nullptr) {
    dst->userfuncs = userfuncmap_new();
    if (dst->userfuncs == nullptr) return zrn_model_error("Out of memory");
  }
  return userfuncmap_each(src->userfuncs, copy_record, dst) == 0 ? 0 : -1;
}

namespace {

// A sequence of numbers as doubles.  0, or -1 with an error set.
int read_doubles(PyObject *seq, std::vector<double> *out) {
  PyRef fast(PySequence_Fast(seq, "values and deltas must be sequences of numbers"));
  if (!fast) return -1;
  Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.get());
  out->resize(static_cast<size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    double v = PyFloat_AsDouble(PySequence_Fast_GET_ITEM(fast.get(), i));
    if (v == -1.0 && PyErr_Occurred()) return -1;
    (*out)[static_cast<size_t>(i)] = v;
  }
  return 0;
}

}  // namespace

PyObject *zarnexmod__userfunc_call(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"problem", "function", "values", "deltas", nullptr};
  PyObject *prob = nullptr, *func = nullptr, *values = nullptr, *deltas = Py_None;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O!OO|O", const_cast<char **>(kwlist), &problem_type, &prob, &func,
                                   &values, &deltas))
    return nullptr;
  problem_s *p = reinterpret_cast<problem_s *>(prob);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  try {
    std::vector<double> x, d;
    if (read_doubles(values, &x) != 0) return nullptr;
    if (deltas != Py_None && read_doubles(deltas, &d) != 0) return nullptr;
    if (deltas != Py_None && d.size() != x.size()) {
      PyErr_SetString(PyExc_ValueError, "values and deltas must have the same length");
      return nullptr;
    }
    userfunc_record *rec = userfuncmap_get(p->userfuncs, func, static_cast<int32_t>(x.size()));
    if (rec == nullptr) {
      PyErr_SetString(zpy_interf_exc, "The function is not registered with this problem for that many arguments");
      return nullptr;
    }
    std::vector<double> partials(x.size(), 0.0);
    double v = 0.0;
    const double *dp = deltas != Py_None ? d.data() : nullptr;
    if (deltas != Py_None && d.empty()) dp = partials.data();  // no inputs: still a request for derivatives
    if (zrnxapi::CallLib(ZRNLevaluserfunction, p->nlprob, rec->index, x.data(), dp, &v, partials.data()) != 0) {
      zrn_nl_error(p);
      return nullptr;
    }
    if (dp == nullptr) return PyFloat_FromDouble(v);
    PyRef list(PyList_New(static_cast<Py_ssize_t>(partials.size())));
    if (!list) return nullptr;
    for (size_t i = 0; i < partials.size(); ++i) {
      PyObject *f = PyFloat_FromDouble(partials[i]);
      if (f == nullptr) return nullptr;
      PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), f);
    }
    return Py_BuildValue("(dO)", v, list.get());
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
}
