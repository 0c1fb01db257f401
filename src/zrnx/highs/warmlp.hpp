// One LP kept in one engine instance over many solves: the caller changes
// costs, bounds and coefficients between solves, and each solve starts from
// the basis the previous one ended with.  For methods that solve a long
// sequence of closely related LPs (successive linear programming).
// warmlp.cpp is the only file of this class that knows the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zrnx {

class WarmLp {
 public:
  enum class Status { Optimal, Infeasible, Unbounded, Stopped, TimeLimit, Failed };

  WarmLp();
  WarmLp(const WarmLp &) = delete;
  WarmLp &operator=(const WarmLp &) = delete;
  ~WarmLp();

  // Loads a minimisation LP; the matrix row-wise (start has nrows + 1
  // entries); infinities as +-ZRNX_INFINITY.  Throws zrnx::Error when the
  // engine refuses it.
  void load(int ncols, int nrows, const double *cost, const double *collb, const double *colub,
            const double *rowlb, const double *rowub, const std::vector<int> &start,
            const std::vector<int> &index, const std::vector<double> &value);

  // Changes of the loaded LP; every array holds one value per column or row.
  void setCosts(const double *cost);
  void setColBounds(const double *lb, const double *ub);
  void setRowBounds(const double *lb, const double *ub);
  void setCoef(int row, int col, double value);

  // Solves from the last basis.  `stop` is polled while the engine runs;
  // timeLimit in seconds (<= 0: none).
  Status solve(const std::function<bool()> &stop, double timeLimit);

  // The solution of the last solve that returned Optimal.
  const std::vector<double> &x() const { return x_; }
  const std::vector<double> &colDual() const { return colDual_; }
  const std::vector<double> &rowActivity() const { return rowAct_; }
  const std::vector<double> &rowDual() const { return rowDual_; }
  double objective() const { return objective_; }
  // Simplex iterations of the last solve, and of all solves so far.
  int64_t lastIterations() const { return lastIters_; }
  int64_t totalIterations() const { return totalIters_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int n_ = 0, m_ = 0;
  std::vector<double> x_, colDual_, rowAct_, rowDual_, lo_, hi_;
  double objective_ = 0.0;
  int64_t lastIters_ = 0, totalIters_ = 0;
};

}  // namespace zrnx
