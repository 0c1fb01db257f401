// Turning the body of a constraint or an objective into what the solver
// takes: a constant, linear coefficients by column and quadratic
// coefficients by column pair.  Column indices come from the problem's
// variable map, so every variable must already be in the problem.
#pragma once

#include <Python.h>

#include <vector>

struct problem_s;

// Terms of one or more expressions, appended one expression after another.
struct zrn_terms {
  std::vector<int> lincol;
  std::vector<double> lincoef;
  std::vector<int> qcol1;
  std::vector<int> qcol2;
  std::vector<double> qcoef;

  void clear() {
    lincol.clear();
    lincoef.clear();
    qcol1.clear();
    qcol2.clear();
    qcoef.clear();
  }
};

// Appends the terms of expr (any modelling object of degree <= 2, or a
// numeric constant) to out and adds its constant to *constant.
//
// Quadratic coefficients follow the library's conventions.  In a row the
// quadratic part is x'Qx with Q symmetric, so an entry (i, j, v) with i != j
// stands for 2 v x_i x_j: a product c x y is written with c / 2, a square
// c x^2 with c.  The objective is c'x + 1/2 x'Qx, so the same products are
// written with twice those values (objective = true).
//
// 0, or -1 with ModelError set; on failure out may hold part of the terms.
int convertExpr(problem_s *p, PyObject *expr, bool objective, double *constant, zrn_terms *out);

// Row type letter, right-hand side and range of the row lb <= body <= ub
// whose body has the given constant (1e20 stands for infinity).
void zrn_row_from_bounds(double lb, double ub, double constant, char *type, double *rhs, double *range);

// Reads a solver integer attribute of p: 0, or -1 with the library's error
// raised.
int zrn_intattrib(problem_s *p, int id, int *value);
// Raises the library's last error of p (a pending Python error wins) and
// returns -1.
int zrn_lib_error(problem_s *p);
