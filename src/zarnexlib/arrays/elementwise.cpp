// Functions of one element applied over a whole NumPy array, for the module
// functions that map themselves over arrays.
#include "arrays/arrays.h"
#include "arrays/dtypes.h"
#include "module/errors.h"
#include "module/pyref.h"

PyObject *zrn_array_map(PyObject *obj, PyObject *(*fn)(PyObject *element, void *ctx), void *ctx) {
  if (!PyArray_Check(obj)) {
    PyErr_SetString(zpy_model_exc, "Cannot iterate on sequence of arguments");
    return nullptr;
  }
  // A C-ordered copy of the same dtype, walked element by element; integers
  // and truth values become float64 first, so that sin(1) is not stored as 0.
  PyArrayObject *in = reinterpret_cast<PyArrayObject *>(obj);
  const int t = PyArray_DESCR(in)->type_num;
  PyRef copy(PyTypeNum_ISINTEGER(t) || PyTypeNum_ISBOOL(t)
                 ? PyArray_FromArray(in, PyArray_DescrFromType(NPY_DOUBLE), NPY_ARRAY_ENSURECOPY | NPY_ARRAY_C_CONTIGUOUS)
                 : PyArray_NewCopy(in, NPY_CORDER));
  if (!copy) {
    if (!PyErr_Occurred()) PyErr_SetString(zpy_model_exc, "Cannot iterate on sequence of arguments");
    return nullptr;
  }
  PyArrayObject *arr = reinterpret_cast<PyArrayObject *>(copy.get());
  const npy_intp n = PyArray_SIZE(arr);
  const npy_intp step = PyArray_ITEMSIZE(arr);
  char *data = PyArray_BYTES(arr);
  for (npy_intp i = 0; i < n; ++i) {
    char *item = data + i * step;
    PyRef element(PyArray_GETITEM(arr, item));
    if (!element) return nullptr;
    PyRef result(fn(element.get(), ctx));
    if (!result) return nullptr;
    if (PyArray_SETITEM(arr, item, result.get()) != 0) return nullptr;
  }
  return copy.release();
}

bool zrn_array_holds_objects(PyObject *obj) {
  if (!PyArray_Check(obj)) return false;
  const int t = PyArray_DESCR(reinterpret_cast<PyArrayObject *>(obj))->type_num;
  return t == NPY_OBJECT || t == zrn_dtype_num(ZRN_NPVAR) || t == zrn_dtype_num(ZRN_NPEXPR);
}
