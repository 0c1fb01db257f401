// A sum of products built in place: the accumulator of the matrix and tensor
// products with modelling elements.  Products of the common linear kinds go
// straight into the maps of one expression, without intermediate objects.
#pragma once

#include <Python.h>

#include "module/pyref.h"

class product_sum {
 public:
  // Starts a new empty expression with room for terms linear terms (a
  // hint); false with an error set on failure.
  bool start(size_t terms = 0);
  // Adds c * b.  0, or -1 with an error set.
  int add(double c, PyObject *b);
  // Adds a * b, either of which may be a number.  0, or -1.
  int add(PyObject *a, PyObject *b);
  // Hands the result to the caller (new reference).
  PyObject *release() { return acc_.release(); }

 private:
  int add_general(PyObject *product);  // steals nothing
  PyRef acc_;
  bool is_expr_ = false;  // acc_ is the expression this object made
};
