// A problem with nonlinear coefficients seen as a smooth nonlinear program:
//
//   minimise (or maximise)  f(x)
//   subject to              rowlb <= c(x) <= rowub,   collb <= x <= colub
//
// over all columns of the problem.  f is the problem's objective (linear and
// quadratic parts; a nonlinear objective reaches it through the row that
// determines its transfer column like any other row).  c_i is the whole body
// of row i: its linear part, its quadratic part and its nonlinear
// coefficients (factor * x_col * formula, or factor * formula without a
// column).  The model is built once per solve; its sparsity structures are
// fixed when it is built, the evaluations are cheap calls on a compiled tape.
//
// Evaluations never produce NaN silently: a formula that cannot be evaluated
// at x (log of a non-positive number, division by zero, a failing user
// function, a result that is not finite) makes the call return false and
// leaves the reason in `lastEvalError()`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zrnx.h"

struct zrnx_problem;

namespace zrnx::nl {

// Visible outside the library for its test suites.
class ZRNX_API NlpModel {
 public:
  // Builds the model of `p` (throws zrnx::Error on a formula it cannot
  // compile).  The problem must outlive the model and stay unchanged.
  static std::unique_ptr<NlpModel> build(const zrnx_problem &p);
  virtual ~NlpModel() = default;

  int n = 0;  // columns
  int m = 0;  // rows
  double objsense = 1.0;  // 1 minimise, -1 maximise (f is as the user wrote it)
  std::vector<double> collb, colub, rowlb, rowub;  // infinities as +-1e20
  std::vector<char> integer;  // per column: nonzero for columns that must be integral
  std::vector<char> rowIsLinear;  // per row: no quadratic part, no nonlinear coefficient

  // f(x), its dense gradient (n values).
  virtual bool objective(const double *x, double &f) = 0;
  virtual bool objGradient(const double *x, double *g) = 0;
  // c(x), m values.
  virtual bool rows(const double *x, double *c) = 0;

  // The Jacobian of c as triplets in a fixed pattern (row, column), and its
  // values at x in the same order.
  std::vector<int> jacRow, jacCol;
  virtual bool jacobian(const double *x, double *values) = 0;

  // The Hessian of the Lagrangian  sigma * f(x) + sum_i lambda_i c_i(x),
  // lower triangle (hessRow >= hessCol), fixed pattern, values at x.
  std::vector<int> hessRow, hessCol;
  virtual bool hessian(const double *x, double sigma, const double *lambda, double *values) = 0;

  const std::string &lastEvalError() const { return evalError_; }

 protected:
  std::string evalError_;
};

}  // namespace zrnx::nl
