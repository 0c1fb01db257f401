// The nonlinear program with the objective's transfer column taken out.
//
// A nonlinear objective reaches the problem as a column t in the objective
// (coefficient c) and an equality row r that determines it:
// a t + rest_r(x) = rhs_r.  Handed to a solver as it is, the free column t
// lets the first steps run far off row r (t falls by thousands while the
// row is violated), and the solver may never come back (Rosenbrock from
// (-2, 1) diverged).  This model solves the same program over the other
// columns and rows, with t replaced by (rhs_r - rest_r(x)) / a: the
// objective gains c t(x), its gradient -c/a times row r's gradient, and the
// Hessian of the Lagrangian is the inner one with row r's multiplier set to
// -sigma c / a.  Results come back in the inner model's columns and rows:
// t at its value, row r exact, its dual c / a (the objective's change per
// unit of rhs_r) and t's reduced cost 0.
#pragma once

#include <memory>
#include <vector>

#include "nl/nlpmodel.hpp"
#include "nl/nlsolver.hpp"

namespace zrnx::nl {

class ObjectiveRowModel final : public NlpModel {
 public:
  // The reduced model of `inner` (built from p), or null when it has no
  // column to take out: a free column that a row determines (its nonlinear
  // variable record names the row), the row an equality in which it enters
  // with a constant coefficient, the column in no other row and only
  // linearly in the objective.  `inner` must outlive the result.
  static std::unique_ptr<ObjectiveRowModel> make(NlpModel &inner, const zrnx_problem &p);

  bool objective(const double *x, double &f) override;
  bool objGradient(const double *x, double *g) override;
  bool rows(const double *x, double *c) override;
  bool jacobian(const double *x, double *values) override;
  bool hessian(const double *x, double sigma, const double *lambda, double *values) override;

  // The inner model's point without t.
  std::vector<double> reduce(const std::vector<double> &xInner) const;
  // A result of this model in the inner model's columns and rows.
  void expand(NlpResult &r);
  // The inner model's column and row of each of this model's.
  const std::vector<int> &innerCols() const { return colOf_; }
  const std::vector<int> &innerRows() const { return rowOf_; }

 private:
  ObjectiveRowModel(NlpModel &inner, int col, int row, double a, double rhs, double cost);
  // Evaluates the inner point and rows at reduced x (once per point).
  bool at(const double *x);
  bool innerJacobian();

  NlpModel &in_;
  int t_, r_;           // the column taken out and its row
  double a_, rhs_, c_;  // t's coefficient in the row, the row's limit, t's objective coefficient
  std::vector<int> colOf_, rowOf_;      // reduced -> inner
  std::vector<int> jacKeep_;            // inner Jacobian positions kept, in order
  std::vector<std::pair<int, int>> jacRowR_;  // row r's entries: (reduced column, inner position)
  // The point last evaluated.
  std::vector<double> x_, xin_, cin_, jin_;
  bool have_ = false, ok_ = false, haveJac_ = false, jacOk_ = false;
};

}  // namespace zrnx::nl
