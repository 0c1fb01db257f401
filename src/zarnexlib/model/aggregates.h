// The aggregate module functions Sum, Prod, And and Or, the walk over the
// collections they accept, and the extractLinear / extractQuadratic methods of
// linear terms, quadratic terms and expressions.
//
// Reference conventions as in expr.h: PyObject * results are new references,
// or null with a Python exception set.
#pragma once

#include <Python.h>

struct linmap;
struct quadmap;

// Module functions (METH_VARARGS): one positional argument is the collection,
// several are a tuple that is.
PyObject *zarnexmod_Sum(PyObject *module, PyObject *args);
PyObject *zarnexmod_Prod(PyObject *module, PyObject *args);
PyObject *zarnexmod_And(PyObject *module, PyObject *args);
PyObject *zarnexmod_Or(PyObject *module, PyObject *args);

// Walks the collection given by the positional arguments args (a tuple) and
// calls fn(element, ctx) for each element in order, None elements included;
// fn returns 0 to go on and -1 (error set) to stop.  Elements are borrowed for
// the duration of the call.  A single argument that is no collection is
// passed to fn as the only element when it is a modelling object; anything
// else fails with ModelError "Invalid object in Sum or Prod operators".
// 0, or -1 with an error set.
using zrn_element_fn = int (*)(PyObject *element, void *ctx);
int zrn_aggregate_walk(PyObject *args, zrn_element_fn fn, void *ctx);

// The results of extractLinear and extractQuadratic built from term maps (a
// null map is empty): ([variables], [coefficients]) in ascending serial order,
// and ([first variables], [second variables], [coefficients]) in the order
// of the quadratic map.  For any kind that gathers its terms into maps first.
PyObject *zrn_linear_lists(const linmap *m);
PyObject *zrn_quadratic_lists(const quadmap *q);

// The methods tables of the term and expression types.
extern PyMethodDef linterm_methods[];
extern PyMethodDef quadterm_methods[];
extern PyMethodDef expression_methods[];
