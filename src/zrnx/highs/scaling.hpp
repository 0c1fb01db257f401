// The scaling a user asked for (ZRNXscale), applied to an engine model and
// taken back out of a run's results.
//
// Row i is multiplied by r_i = 2^rowScale[i]; column j is replaced by
// x_j = c_j x'_j with c_j = 2^colScale[j].  So the engine sees the entries
// r_i a_ij c_j, column bounds l_j / c_j and u_j / c_j, costs c_j cost_j,
// quadratic entries c_j c_k q_jk (times r_i in a quadratic row) and row
// limits r_i lo_i, r_i hi_i; infinite values stay infinite.  Back in the
// user's units: x_j = c_j x'_j, activity_i = activity'_i / r_i, dual_i =
// r_i dual'_i and reduced cost_j = reduced cost'_j / c_j; the objective is
// the same.  Only the user's rows and columns are scaled (rows and columns
// added by reformulations see the user's columns scaled, which is exact for
// linear rows), and only columns that are continuous or semi-continuous in
// the engine model: scaling an integer column would change its integrality.
#pragma once

#include <vector>

#include "core/reformulate.hpp"
#include "core/store.hpp"
#include "highs/engine.hpp"

namespace zrnx {

class ModelScaling {
 public:
  // The factors of the store's exponents for model m (none when the store
  // has no scaling).
  ModelScaling(const ProblemStore &s, const EngineModel &m);
  bool active() const { return active_; }
  void apply(EngineModel &m) const;
  void unscale(EngineResult &r) const;
  // Column values in the user's units -> the engine's (x'_j = x_j / c_j).
  std::vector<double> toEngine(const std::vector<double> &x) const;
  double colFactor(int j) const {
    return j >= 0 && static_cast<size_t>(j) < col_.size() ? col_[static_cast<size_t>(j)] : 1.0;
  }
  double rowFactor(int i) const {
    return i >= 0 && static_cast<size_t>(i) < row_.size() ? row_[static_cast<size_t>(i)] : 1.0;
  }

 private:
  bool active_ = false;
  std::vector<double> row_, col_;
};

}  // namespace zrnx
