// zarnexlib._convert_test: an internal module function through which the test
// suite drives the argument converters directly.  Not part of the public API.
#include <cstring>

#include "binding/convert.h"
#include "module/pyref.h"
#include "problem/problem.h"

namespace {

// The plain Python values of a converted array: indices and bytes as ints,
// handles as their addresses, everything else as conv_arr2obj writes it.
PyObject *plain_values(const void *arr, int64_t n, int kind) {
  PyRef list(PyList_New(0));
  if (!list) return nullptr;
  const unsigned char *base = static_cast<const unsigned char *>(arr);
  for (int64_t i = 0; i < n; ++i) {
    PyRef item;
    switch (kind) {
      case CONV_ROW:
      case CONV_COL:
      case CONV_SET: {
        int v;
        std::memcpy(&v, base + i * sizeof v, sizeof v);
        item.reset(PyLong_FromLong(v));
        break;
      }
      case CONV_BYTE:
        item.reset(PyLong_FromLong(base[i]));
        break;
      case CONV_CUT:
      case CONV_OBJECT: {
        void *v;
        std::memcpy(&v, base + i * sizeof v, sizeof v);
        item.reset(PyLong_FromVoidPtr(v));
        break;
      }
      default: {
        // One element through the output converter.
        PyRef one(PyList_New(0));
        if (!one || conv_arr2obj(nullptr, 1, base + i * conv_elem_size(kind), one.get(), kind) != 0) return nullptr;
        item = PyRef::borrow(PyList_GET_ITEM(one.get(), 0));
        break;
      }
    }
    if (!item || PyList_Append(list.get(), item.get()) != 0) return nullptr;
  }
  return list.release();
}

}  // namespace

// _convert_test(kind, obj, problem=None, expected=-1, out=None, out_kind=None)
//   kind an int: converts obj into an array of that kind with the expected
//     count given; returns (values, count after), or (None, count) for no
//     array.  With out, the array is written into out with out_kind (default
//     kind) instead and (None, count) is returned.
//   "index": one index of kind expected; returns it.
//   "names": a name buffer of expected names; returns its bytes.
//   "rowcol": the object at combined index obj.
PyObject *zarnexmod__convert_test(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"kind", "obj", "problem", "expected", "out", "out_kind", nullptr};
  PyObject *kind = nullptr, *obj = nullptr, *prob = Py_None, *out = Py_None, *out_kind = Py_None;
  long long expected = -1;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|OLOO", const_cast<char **>(kwlist), &kind, &obj, &prob,
                                   &expected, &out, &out_kind))
    return nullptr;
  problem_s *p = nullptr;
  if (prob != Py_None) {
    if (!problem_Check(prob)) {
      PyErr_SetString(PyExc_TypeError, "problem must be a problem or None");
      return nullptr;
    }
    p = reinterpret_cast<problem_s *>(prob);
  }
  int64_t count = expected;

  if (PyUnicode_Check(kind)) {
    if (PyUnicode_CompareWithASCIIString(kind, "index") == 0) {
      int index = 0;
      if (ObjInt2int(obj, p, &index, static_cast<int>(expected)) != 0) return nullptr;
      return PyLong_FromLong(index);
    }
    if (PyUnicode_CompareWithASCIIString(kind, "names") == 0) {
      char *buf = nullptr;
      size_t size = 0;
      if (conv_names2arr(p, obj, expected, &buf, &size) != 0) return nullptr;
      conv_array owner;
      *owner.out() = buf;
      if (buf == nullptr) Py_RETURN_NONE;
      return PyBytes_FromStringAndSize(buf, static_cast<Py_ssize_t>(size));
    }
    if (PyUnicode_CompareWithASCIIString(kind, "rowcol") == 0) {
      long long index = PyLong_AsLongLong(obj);
      if (index == -1 && PyErr_Occurred()) return nullptr;
      return convSeqToRowCol(p, index);
    }
    PyErr_SetString(PyExc_ValueError, "unknown conversion");
    return nullptr;
  }

  int k = static_cast<int>(PyLong_AsLong(kind));
  if (k == -1 && PyErr_Occurred()) return nullptr;
  conv_array arr;
  if (conv_obj2arr(p, &count, obj, arr.out(), k) != 0) return nullptr;
  if (out != Py_None) {
    int ok = k;
    if (out_kind != Py_None) {
      ok = static_cast<int>(PyLong_AsLong(out_kind));
      if (ok == -1 && PyErr_Occurred()) return nullptr;
    }
    if (conv_arr2obj(p, count, arr.get(), out, ok) != 0) return nullptr;
    return Py_BuildValue("(OL)", Py_None, static_cast<long long>(count));
  }
  if (!arr) return Py_BuildValue("(OL)", Py_None, static_cast<long long>(count));
  PyRef values(plain_values(arr.get(), count, k));
  if (!values) return nullptr;
  return Py_BuildValue("(OL)", values.get(), static_cast<long long>(count));
}
