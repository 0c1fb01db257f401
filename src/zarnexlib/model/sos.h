// The Python type zarnex.sos: a special ordered set of type 1 or 2, given by
// a list of variables (or indices) and a list of weights.
#pragma once

#include <Python.h>

#include <cstdint>

struct sos_s {
  PyObject_HEAD
  int64_t serial;      // from the SOS counter; keys the set's index in problems
  PyObject *name;      // owned; exposed as the writable member "name"
  int32_t type;        // 1 or 2
  PyObject *indices;   // owned reference to a list (shared with the caller)
  PyObject *weights;   // owned reference to a list (shared with the caller)
};

extern PyTypeObject sos_type;

inline bool sos_Check(PyObject *o) { return PyObject_TypeCheck(o, &sos_type); }
