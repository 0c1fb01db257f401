// Turning the body of a constraint or an objective into what the solver
// takes: a constant, linear coefficients by column and quadratic
// coefficients by column pair.  Column indices come from the problem's
// variable map, so every variable must already be in the problem.
#pragma once

#include <Python.h>

#include <algorithm>
#include <vector>

struct problem_s;

// Terms of one or more expressions, appended one expression after another.
//
// Nonlinear parts are formulas: formula k puts fcoef[k] * x[fcol[k]] *
// (formula k) into row frow[k] (no column when fcol[k] is negative); its
// tokens are ttype/tvalue from fstart[k] up to the start of the next formula
// (or the end of the tokens).  frow is filled by whoever knows the row.
struct zrn_terms {
  std::vector<int> lincol;
  std::vector<double> lincoef;
  std::vector<int> qcol1;
  std::vector<int> qcol2;
  std::vector<double> qcoef;
  std::vector<int> frow;
  std::vector<int> fcol;
  std::vector<double> fcoef;
  std::vector<int> fstart;
  std::vector<int> ttype;
  std::vector<double> tvalue;

  // Sizes of every array, to go back to after a failed conversion.
  struct mark {
    size_t lin, quad, formulas, tokens;
  };
  mark here() const { return {lincol.size(), qcol1.size(), fcol.size(), ttype.size()}; }
  void rewind(const mark &m) {
    lincol.resize(m.lin);
    lincoef.resize(m.lin);
    qcol1.resize(m.quad);
    qcol2.resize(m.quad);
    qcoef.resize(m.quad);
    frow.resize(std::min(frow.size(), m.formulas));
    fcol.resize(m.formulas);
    fcoef.resize(m.formulas);
    fstart.resize(m.formulas);
    ttype.resize(m.tokens);
    tvalue.resize(m.tokens);
  }
  void clear() { rewind({0, 0, 0, 0}); }
};

// Appends the terms of expr (any modelling object or a numeric constant) to
// out and adds its constant to *constant.  The nonlinear parts of a
// `nonlinear` expression become formulas (see nonlinear/convert.h).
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
