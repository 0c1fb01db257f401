// The nested-container visitor: applies a leaf function to every leaf of a
// Python object, descending into tuples, lists, dictionary values, NumPy
// arrays, iterators and other sequences.
#pragma once

#include <Python.h>

constexpr int ZRN_VISIT_DEPTH = 32;

// Return values of a leaf function: continue, stop the walk, or fail (with a
// Python error set).
enum zrn_visit_result { ZRN_VISIT_CONTINUE = 0, ZRN_VISIT_STOP = 1, ZRN_VISIT_ERROR = -1 };

using zrn_leaf_fn = int (*)(PyObject *leaf, void *ctx);

// Walks obj with a depth budget; returns the last leaf result (CONTINUE when
// the walk ended normally, STOP when a leaf stopped it) or ERROR.
int zrn_visit(PyObject *obj, int depth, zrn_leaf_fn leaf, void *ctx);

// How many leaves the arguments of a call carry at their top level, cheaply:
// an array counts its elements, a list or tuple its items, anything else one.
// Only a hint for reserving room (nested containers count as one).
Py_ssize_t zrn_visit_count_hint(PyObject *args);
