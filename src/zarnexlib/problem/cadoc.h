// What each control and attribute means: the library's table of controls and
// attributes and its per-objective controls (name, type, default, range,
// meaning) as the documentation of the `control` and `attribute` types,
// zarnex.describe(name) and the private zarnexlib._catable() that the stub
// generator reads.
#pragma once

#include <Python.h>

// Writes the docstrings of the `control` and `attribute` types from the
// library's table; called before the types are readied.  0, or -1 with an
// error set.
int zrn_build_ca_docs();

// Module functions: describe(name) and _catable().
PyObject *zarnexmod_describe(PyObject *, PyObject *name);
PyObject *zarnexmod__catable(PyObject *, PyObject *);
