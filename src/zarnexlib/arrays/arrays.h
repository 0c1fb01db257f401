// The module functions and helpers of the NumPy arrays of modelling objects
// that other subsystems call.
#pragma once

#include <Python.h>

// True for an array of npvar, npexpr or npconstraint.
bool zrn_is_model_array(PyObject *obj);

// zarnex.vars(*indices, name="x", lb=0, ub=inf, threshold=-inf, vartype=continuous)
PyObject *zarnexmod_vars(PyObject *module, PyObject *args, PyObject *kwargs);
// zarnex.Dot(t1, t2, ..., out=None)
PyObject *zarnexmod_Dot(PyObject *module, PyObject *args, PyObject *kwargs);

// The tensor product of two NumPy arrays (first None: second itself); out,
// when not null, receives the result.  New reference, or null with an error.
PyObject *tensor_mult(PyObject *first, PyObject *second, PyObject *out);

// Calls fn(element, ctx) for every element of the NumPy array obj in C order,
// as the aggregates walk their collections: object, npvar and npexpr elements
// as they are (an empty slot as None), every real numeric dtype as Python
// floats.  Other dtypes give ModelError "Incorrect objects used in Sum, Dot,
// Prod, or aggregate functions".  0, or -1 with an error set.
int zrn_array_walk(PyObject *obj, int (*fn)(PyObject *element, void *ctx), void *ctx);

// A new float64 array of the shape of the NumPy array shape_of holding the
// floats of the list values (one per element, C order).
PyObject *zrn_array_like(PyObject *shape_of, PyObject *values);

// A copy of the NumPy array obj with the same dtype in which every element
// is replaced by fn(element, ctx) (a new reference, or null with an error
// set, which stops the walk).  The elements are read and stored through the
// dtype's own item access, so an npvar array gives an npvar array and a
// float32 array a float32 array; integer and boolean arrays give float64
// arrays.  New reference, or null with an error.
PyObject *zrn_array_map(PyObject *obj, PyObject *(*fn)(PyObject *element, void *ctx), void *ctx);
// True for a NumPy array whose elements are Python objects: dtype object,
// npvar or npexpr.
bool zrn_array_holds_objects(PyObject *obj);
