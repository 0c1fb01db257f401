// Turning nonlinear expression trees into what the solver takes: the parts
// that are constant, linear or quadratic go to the usual arrays, every
// nonlinear part becomes a formula, a factor times a column times a token
// stream in postfix order that ends with an end token.
#pragma once

#include <Python.h>

#include <cstdint>

#include "problem/rows.h"

struct problem_s;

// Token types of the parsed formula format.
enum zrn_token_type {
  ZRN_TOK_END = 0,
  ZRN_TOK_CON = 1,
  ZRN_TOK_COL = 10,
  ZRN_TOK_FUN = 11,
  ZRN_TOK_IFUN = 12,
  ZRN_TOK_ARGS = 22,  // written before the arguments of every function
  ZRN_TOK_OP = 31
};

// Operator values of ZRN_TOK_OP.
enum zrn_token_op { ZRN_OP_NEG = 1, ZRN_OP_POW = 2, ZRN_OP_MUL = 3, ZRN_OP_DIV = 4, ZRN_OP_PLUS = 5, ZRN_OP_MINUS = 6 };

// Formula column of a formula that multiplies no column and whose problem
// has no known equals column.
constexpr int ZRN_NO_FORMULA_COLUMN = -1000;

// Token type and token value of every node code (the value of a user
// function is replaced by its registered index).
extern const int py_to_slp_op[28];
extern const int py_to_slp_fun[28];

// Appends the parts of the nonlinear node expr to out (constant to
// *constant, linear and quadratic terms as convertExpr does, each nonlinear
// part as one formula with its start in out->fstart).  A top-level sum gives
// one formula per nonlinear element, a top-level difference a - b one for
// each nonlinear side (the second with a negated factor), any other node one
// formula for itself.  0, or -1 with ModelError set.
int nl_convert_node(problem_s *p, PyObject *expr, bool objective, double *constant, zrn_terms *out);

// Upper bounds of what converting an expression writes; used to reserve the
// arrays before filling them.
struct zrn_term_counts {
  uint64_t lin = 0;
  uint64_t quad = 0;
  uint64_t formulas = 0;
  uint64_t tokens = 0;
};

// Counts the entries that convertExpr would write for expr (any modelling
// object or numeric constant).  0, or -1 with ModelError set for an object
// that cannot be converted.
int nl_count_terms(PyObject *expr, zrn_term_counts *counts);

// Raises the last error of p's nonlinear problem as SolverError (a pending
// Python error wins) and returns -1.
int zrn_nl_error(problem_s *p);

// The objective's nonlinear part (nlobjective.cpp).

// Brings the nonlinear problem back to an editable state when the problem
// has nonlinear content: 0, or -1 with SolverError set.
int zrn_nl_make_editable(problem_s *p);
// Adds the transfer row and column for the formulas of t (their rows are
// set to the transfer row) and sets the nonlinear objective flag.  0, or -1
// with an error set and nothing added.
int zrn_nl_objective_add(problem_s *p, zrn_terms *t);
// Removes the transfer row and column with the formulas of the row, clears
// the flag and renumbers the variables and constraints behind them.  Does
// nothing without a transfer row or column.  0, or -1 with an error set.
int zrn_nl_objective_remove(problem_s *p);
