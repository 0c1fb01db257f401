// Integer arguments: Python ints and bools and NumPy integer scalars.
#pragma once

#include <Python.h>

#include <cstring>

// Anything with __index__ that is not a float.
inline bool zrn_is_index(PyObject *obj) { return !PyFloat_Check(obj) && PyIndex_Check(obj); }

// Reads such an integer into *out (values beyond 64 bits saturate); false,
// with no error set, when obj is no integer.
bool zrn_as_integer(PyObject *obj, long long *out);

// A Python bool or a NumPy bool scalar: a truth value, never an index.
inline bool zrn_is_bool(PyObject *obj) {
  if (PyBool_Check(obj)) return true;
  const char *name = Py_TYPE(obj)->tp_name;
  return std::strcmp(name, "numpy.bool") == 0 || std::strcmp(name, "numpy.bool_") == 0;
}
