// Text forms of terms, expressions and constraints.  All return a new str, or
// null with an exception set.
#pragma once

#include <Python.h>

// str and repr of `constraint`: its name.
PyObject *constraint_str(PyObject *con);
// "3*x", "x", "-1*x"
PyObject *linterm_str(PyObject *t);
// "2*x*y", "x**2"
PyObject *quadterm_str(PyObject *t);
// "3 + 2*x - y ..." as built piece by piece
PyObject *expression_str(PyObject *e);
// The text of any degree <= 2 modelling object (var, linterm, quadterm,
// expression); for other objects Python's str().
PyObject *zrn_model_str(PyObject *obj);
// True for an operand whose text is a sum of several pieces (an expression
// with more than one of constant, linear terms and products): inside a
// product, a quotient, a power or on the right of a difference it must print
// in parentheses.
bool zrn_prints_as_sum(PyObject *obj);
