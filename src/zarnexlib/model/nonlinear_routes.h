// Where the algebra of degree <= 2 hands work to nonlinear expression trees.
//
// Every operation whose result is of degree above two, or involves a
// nonlinear operand, goes through one of these functions, which build the
// trees of model/nonlinear.h.
#pragma once

#include <Python.h>

// True when obj is a nonlinear tree node (subclasses included).
bool nl_is_nonlinear(PyObject *obj);

// Node codes used by the routes.
enum nl_route_code {
  NL_SUM = 0,
  NL_MINUS = 1,
  NL_NEG = 2,
  NL_PROD = 3,
  NL_DIV = 4,
  NL_POW = 5,
  NL_ABS = 17,
  NL_AND = 22,
  NL_OR = 23
};

// The binary node a <code> b for code NL_PROD, NL_DIV or NL_POW: a new node
// when neither operand is a node, else the nonlinear type's own operation.
PyObject *nl_route_binary(int code, PyObject *a, PyObject *b);
// a + f*b when a or b is a node (f = 1 or -1).
PyObject *nl_route_sum(PyObject *a, PyObject *b, double f);
// A one-operand node (NL_ABS, NL_NEG) around a.
PyObject *nl_route_unary(int code, PyObject *a);
// f * node, deep-copied.
PyObject *nl_route_copy(PyObject *node, double f);
// The in-place form a <op>= b of a node a (op one of the nb_inplace codes
// below); returns a new reference.
enum nl_inplace_op { NL_IADD, NL_ISUB, NL_IMUL, NL_IDIV, NL_IPOW, NL_IAND, NL_IOR };
PyObject *nl_route_inplace(int op, PyObject *a, PyObject *b);
// The logical operators "and" / "or" (code NL_AND / NL_OR), in place or not.
PyObject *nl_route_logical(int code, PyObject *a, PyObject *b, bool inplace);
// Splits a nonlinear difference r = a - b into a constraint body and a
// right-hand side for the comparison r <op> 0.  Sets *body (new reference)
// and *rhs; *mirrored = 1 when the constant stood on the left of a
// difference and op is <= or >=: the bound then goes to the other side and
// the caller sets it directly (lb = *rhs for <=, ub = *rhs for >=).  0, or -1
// with an error set.
int nl_route_split_body(PyObject *r, int op, PyObject **body, double *rhs, int *mirrored);
