// Numbers entering the modelling layer.  NaN is never a value.  A number of
// magnitude zarnex.infinity (1e20) or more is infinite: it may stand only
// where it means "no bound" (a lower bound of -infinity, an upper bound of
// +infinity); as a coefficient, a constant of an expression, a threshold
// or the wrong side of a bound it is refused.
//
// Every check gives 0, or -1 with ModelError set.  The problem layer can use
// the bound checks for values it receives from Python as well.
#pragma once

#include <Python.h>

#include "model/var.h"

// Neither NaN nor infinite in the sense above.
inline bool zrn_is_finite_number(double v) { return v < ZRN_INFINITY && v > -ZRN_INFINITY; }

// A lower bound: NaN and +infinity are refused ("Invalid <what>: ...").
int zrn_check_lower_bound(double v, const char *what);
// An upper bound: NaN and -infinity are refused.
int zrn_check_upper_bound(double v, const char *what);
// A coefficient or a constant of an expression: only finite numbers.
int zrn_check_coefficient(double v);
// An operand of the algebra: a numeric constant must be a finite number;
// anything else passes unchecked.
int zrn_check_operand(PyObject *obj);
// Both operands of a binary operation.
inline int zrn_check_operands(PyObject *a, PyObject *b) {
  return zrn_check_operand(a) != 0 || zrn_check_operand(b) != 0 ? -1 : 0;
}
