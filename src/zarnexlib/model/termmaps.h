// Term maps: the linear part of an expression (variable -> coefficient) and
// its quadratic part (first variable -> linear map of second variables).
//
// Keys are variable objects (the var_s layout of var_s.h), ordered by serial
// number, so terms always come out in one deterministic order.  A map never
// holds a zero coefficient (tested exactly, with no tolerance) nor an empty
// inner map, and every key it holds owns one reference to its variable.
//
// The C-style interface follows the containers of sidemaps.h: status 0 for
// success and -1 for failure or "not found"; has gives 1 or 0; walks use the
// cursor protocol described there.  Allocation failures return -1 or a null
// handle without a Python exception; callers turn them into their own
// messages.  Callers hold the interpreter lock.
#pragma once

#include <Python.h>

#include <cstddef>

#include "model/sidemaps.h"
#include "model/var_s.h"

// ---------------------------------------------------------------------------
// linmap: variable -> double coefficient.
struct linmap;
struct linmap_cursor;

// One entry: the variable (borrowed from the map; its serial, which orders
// the entries, is read from it) and its coefficient.
struct linmap_item {
  var_s *var;
  double coef;
};

linmap *linmap_new();
size_t linmap_size(const linmap *m);
// 0 and the coefficient of var, or -1 when var is absent.
int linmap_get(const linmap *m, PyObject *var, double *coef);
int linmap_has(const linmap *m, PyObject *var);
// Makes the coefficient of var exactly a: a zero erases the entry (releasing
// its reference), a new non-zero entry takes a reference to var.
int linmap_set(linmap *m, PyObject *var, double a);
// Adds a to the coefficient of var; a sum of exactly 0.0 erases the entry and
// releases its reference; a new entry takes a reference to var.
int linmap_add(linmap *m, PyObject *var, double a);
// Makes room for n entries in all, for a sum whose size is known ahead.
// 0, or -1 when out of memory.
int linmap_reserve(linmap *m, size_t n);
// Erases the entry of var and releases its reference; -1 when var is absent.
int linmap_del(linmap *m, PyObject *var);
// Walks the entries in ascending serial order; var is a borrowed reference.
int linmap_next(const linmap *m, PyObject **var, double *coef, linmap_cursor **cursor);
void linmap_iter_free(linmap_cursor **cursor);
// All entries in ascending serial order as one array of *n items, valid
// until the map next changes; null and 0 for a null map.  No allocation:
// the walk of choice in loops.
const linmap_item *linmap_items(const linmap *m, size_t *n);
// A new map with the same entries in *out (one new reference per variable),
// with room for `extra` more entries; -1 and *out null on failure.
int linmap_copy(linmap **out, const linmap *src, size_t extra = 0);
// Releases every variable, destroys the map, nulls the handle (null-safe).
void linmap_free(linmap **handle);

// ---------------------------------------------------------------------------
// quadmap: first variable -> linmap of second variables.  The map itself does
// not order the two variables of a product; expressions store each product
// under the variable with the smaller serial as first key.
struct quadmap;
struct quadmap_cursor;

quadmap *quadmap_new();
// Total number of products: the sum of the sizes of the inner maps.
size_t quadmap_size(const quadmap *m);
// 0 and the inner map of x (owned by the quadmap, not a copy), or -1.
int quadmap_get(const quadmap *m, PyObject *x, linmap **inner);
// Makes inner (not null) the inner map of x and hands it to the quadmap.  A new
// x takes a reference to x; for a present x the old inner map is replaced and
// goes back to the caller, who must have kept it.
int quadmap_set(quadmap *m, PyObject *x, linmap *inner);
// Adds a to the coefficient of the product (x, y), with the reference and
// cancellation rules of linmap_add on both levels: an inner map left empty is
// destroyed and x released.
int quadmap_add(quadmap *m, PyObject *x, PyObject *y, double a);
// Erases the entry of x: frees its inner map (releasing its variables) and
// releases x; -1 when x is absent.
int quadmap_del(quadmap *m, PyObject *x);
// Walks the first variables in ascending serial order; x and inner are
// borrowed.
int quadmap_next(const quadmap *m, PyObject **x, linmap **inner, quadmap_cursor **cursor);
void quadmap_iter_free(quadmap_cursor **cursor);
// A deep copy in *out (new inner maps, new references); -1 and *out null on
// failure.
int quadmap_copy(quadmap **out, const quadmap *src);
// For each first variable in order: frees its inner map and releases it;
// then destroys the map and nulls the handle (null-safe).
void quadmap_free(quadmap **handle);
