// What the other subsystems call when they are handed a NumPy array: the
// walk of the aggregates over its elements, and results shaped like it.
#include "arrays/arrays.h"
#include "arrays/dtypes.h"
#include "module/errors.h"
#include "module/pyref.h"

namespace {

constexpr const char *kBadArray = "Incorrect objects used in Sum, Dot, Prod, or aggregate functions";

}  // namespace

int zrn_array_walk(PyObject *obj, int (*fn)(PyObject *element, void *ctx), void *ctx) {
  if (!PyArray_Check(obj)) {
    PyErr_SetString(zpy_model_exc, kBadArray);
    return -1;
  }
  PyArrayObject *arr = reinterpret_cast<PyArrayObject *>(obj);
  PyArray_Descr *d = PyArray_DESCR(arr);
  const bool objects = d->type_num == NPY_OBJECT || d->type_num == zrn_dtype_num(ZRN_NPVAR) ||
                       d->type_num == zrn_dtype_num(ZRN_NPEXPR);
  // Every real numeric dtype is read as float64; constraints, complex
  // numbers, strings, dates and the like are refused.
  const bool numeric = PyTypeNum_ISBOOL(d->type_num) || PyTypeNum_ISINTEGER(d->type_num) ||
                       PyTypeNum_ISFLOAT(d->type_num);
  if (!objects && !numeric) {
    PyErr_SetString(zpy_model_exc, kBadArray);
    return -1;
  }
  // All elements in C order, from a contiguous native view or copy.  Each
  // object element is held while fn runs, which may run Python code.
  PyArray_Descr *want = objects ? d : PyArray_DescrFromType(NPY_DOUBLE);
  if (objects) Py_INCREF(want);
  PyRef flat(PyArray_FromArray(arr, want, NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_NOTSWAPPED));
  if (!flat) return -1;
  PyArrayObject *f = reinterpret_cast<PyArrayObject *>(flat.get());
  const char *p = PyArray_BYTES(f);
  const npy_intp n = PyArray_SIZE(f);
  if (objects) {
    for (npy_intp i = 0; i < n; ++i) {
      PyObject *o = zrn_slot_get(p + i * static_cast<npy_intp>(sizeof(PyObject *)));
      PyRef item = PyRef::borrow(o != nullptr ? o : Py_None);
      if (fn(item.get(), ctx) != 0) return -1;
    }
    return 0;
  }
  const double *v = reinterpret_cast<const double *>(p);
  for (npy_intp i = 0; i < n; ++i) {
    PyRef item(PyFloat_FromDouble(v[i]));
    if (!item || fn(item.get(), ctx) != 0) return -1;
  }
  return 0;
}

PyObject *zrn_array_like(PyObject *shape_of, PyObject *values) {
  PyArrayObject *arr = reinterpret_cast<PyArrayObject *>(shape_of);
  if (!PyList_Check(values) || PyList_GET_SIZE(values) != PyArray_SIZE(arr)) {
    PyErr_SetString(zpy_model_exc, "Incorrect (nested) array passed: its elements must be single objects");
    return nullptr;
  }
  PyRef out(PyArray_SimpleNew(PyArray_NDIM(arr), PyArray_DIMS(arr), NPY_DOUBLE));
  if (!out) return nullptr;
  double *d = static_cast<double *>(PyArray_DATA(reinterpret_cast<PyArrayObject *>(out.get())));
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(values); ++i) {
    d[i] = PyFloat_AsDouble(PyList_GET_ITEM(values, i));
    if (d[i] == -1.0 && PyErr_Occurred()) return nullptr;
  }
  return out.release();
}
