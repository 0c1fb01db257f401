// The module functions and helpers of the NumPy arrays of modelling objects
// that other subsystems call.
#pragma once

#include <Python.h>

// zarnex.vars(*indices, name="x", lb=0, ub=inf, threshold=-inf, vartype=continuous)
PyObject *zarnexmod_vars(PyObject *module, PyObject *args, PyObject *kwargs);
// zarnex.Dot(t1, t2, ..., out=None)
PyObject *zarnexmod_Dot(PyObject *module, PyObject *args, PyObject *kwargs);

// The tensor product of two NumPy arrays (first None: second itself); out,
// when not null, receives the result.  New reference, or null with an error.
PyObject *tensor_mult(PyObject *first, PyObject *second, PyObject *out);
