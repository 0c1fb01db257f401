// The module functions that build nonlinear nodes (mathematical functions,
// max, min, pwl, user), the registration of user functions with the
// nonlinear problem, and the evaluation of expressions at given values.
#pragma once

#include <Python.h>

#include <cstddef>

struct problem_s;

// ---- functions.cpp -----------------------------------------------------------

// zarnex.sin, zarnex.exp, ...: one of the one-argument functions, selected by
// its node code.  A numeric constant gives a float, a NumPy array an array of
// the same dtype, anything else a node.
template <int Code>
PyObject *zarnexmod_unary(PyObject *module, PyObject *arg);
PyObject *zarnexmod_max(PyObject *module, PyObject *args);
PyObject *zarnexmod_min(PyObject *module, PyObject *args);
PyObject *zarnexmod_user(PyObject *module, PyObject *args, PyObject *kwargs);
PyObject *zarnexmod_pwl(PyObject *module, PyObject *arg);

// ---- userfunc.cpp ------------------------------------------------------------

// The index under which the user function of a node (operands: the
// callable, then the arguments; node code 25 to 27) is registered with p's
// nonlinear problem, registering it the first time.  0, or -1 with an error
// set.
int createUserFunction(problem_s *p, PyObject *operands, int *index, int code);
// After the library copied src's nonlinear problem into dst's (with the same
// user functions and contexts): dst gets records of its own for them, and
// the library calls dst's records from then on.  0, or -1 with an error set.
int zrn_userfuncs_copy(problem_s *dst, problem_s *src);
// zarnex._userfunc_call(problem, f, values, deltas=None): internal, for the
// test suite: calls, through the library, the user function f registered
// with the problem for len(values) arguments.
PyObject *zarnexmod__userfunc_call(PyObject *module, PyObject *args, PyObject *kwargs);

// ---- evaluate.cpp ------------------------------------------------------------

// What the values of variables come from.
struct zrn_eval_context {
  problem_s *problem;    // column map of the variables (values mode)
  const double *values;  // one value per column
  size_t count;
  PyObject *dict;        // variable -> value (dictionary mode; borrowed)
  bool use_values;
};

enum zrn_eval_mode { ZRN_EVAL_EVALUATE = 0, ZRN_EVAL_SOLUTION = 1 };

// The values of the arguments: with one argument its result, with several a
// tuple; containers and arrays keep their shape.  In solution mode integers
// are column indices and strings column names.
PyObject *scan_args_expressions(PyObject *args, const zrn_eval_context *ctx, int mode);
// zarnex.evaluate(*args, problem=None, solution=None)
PyObject *zarnexmod_evaluate(PyObject *module, PyObject *args, PyObject *kwargs);
