// The LP of a problem in an engine instance of its own, for the calls that
// analyse a basis after a solve: ranging, solves with the basis matrix,
// crossover, re-solves with a changed right-hand side.  analysis.cpp is the
// only file of these calls that knows the engine; ranging.cpp, basis_ops.cpp
// and refine.cpp work through this class.
//
// Conventions (those of zrnx.h): rows first, then columns, in one combined
// index space; row i has the slack s_i = rhs_i - activity_i, whose column in
// the basis matrix is the unit vector e_i; the basis matrix B holds, in the
// engine's pivot order, the columns of the basic slacks and structurals.
#pragma once

#include <memory>
#include <vector>

#include "core/problem.hpp"

namespace zrnx {

class AnalysisLp {
 public:
  enum class Basis {
    Last,     // the basis of the last LP solve (any outcome that left one)
    Optimal,  // the same, and the last solve found it optimal
    None      // no basis: the instance only holds the LP (crossover)
  };
  // Loads objective 0 of the problem with integrality dropped.  `who` names
  // the calling function in the messages of the errors: a problem the calls
  // cannot analyse (several objectives, quadratic parts, constraints that
  // are rewritten) and, unless `basis` is None, a problem without the basis
  // asked for.
  AnalysisLp(Problem &p, const char *who, Basis basis);
  AnalysisLp(const AnalysisLp &) = delete;
  AnalysisLp &operator=(const AnalysisLp &) = delete;
  ~AnalysisLp();

  int nrows() const { return m_; }
  int ncols() const { return n_; }

  // Bounds of the variables in the combined index space (a row's slack
  // lies in [rhs - upper limit, rhs - lower limit]), and, with a basis, their
  // values in the last solve.
  double lower(int k) const { return lo_[static_cast<size_t>(k)]; }
  double upper(int k) const { return hi_[static_cast<size_t>(k)]; }
  double value(int k) const { return val_[static_cast<size_t>(k)]; }
  // Factors of the scaling the problem asks for (ZRNXscale; 1 without):
  // the engine sees row i times rowFactor(i) and column j divided by
  // colFactor(j).
  double rowFactor(int i) const { return rowf_[static_cast<size_t>(i)]; }
  double colFactor(int j) const { return colf_[static_cast<size_t>(j)]; }
  // Column j of the matrix, dense over the rows.
  std::vector<double> column(int j) const;

  // The basic variables in pivot order (combined indices).
  std::vector<int> basicVars() const;
  // v (nrows entries) becomes B^-1 v, respectively B^-T v.
  void ftran(double *v) const;
  void btran(double *v) const;

  // Cost ranging of the optimal basis (runs the engine from the basis,
  // which takes no iterations when it is optimal): the lowest and highest
  // cost of each column at which the basis stays optimal.
  void costRanging(std::vector<double> &lower, std::vector<double> &upper);

  // Solves from the loaded basis with at most iterLimit simplex iterations
  // (negative: no limit) after moving the limits of row `row` by delta
  // (both of them; the row's limits are restored afterwards).  Returns
  // the row's dual in the basis the solve ends with.
  double rowDualAfterShift(int row, double delta, int iterLimit);

  // Crossover from an interior solution (x per column, duals per row,
  // reduced costs per column).  True when it ends with an optimal basis,
  // which is then returned with the basic solution.
  bool crossover(const std::vector<double> &x, const std::vector<double> &dual, const std::vector<double> &dj,
                 std::vector<double> &xout, std::vector<double> &dualout, std::vector<double> &djout,
                 std::vector<int> &rowstat, std::vector<int> &colstat);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int m_ = 0, n_ = 0;
  std::vector<double> lo_, hi_, val_, rowf_, colf_;
  std::vector<std::vector<MatEntry>> cols_;
};

// The basis of the last LP solve, checked to belong to the problem as it
// stands (`who` names the caller in the error).
const SolveResults &lastBasis(const Problem &p, const char *who, bool optimal);

}  // namespace zrnx
