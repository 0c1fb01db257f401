// Engine runs of models the engine cannot take as they are: convex quadratic
// rows, and a quadratic objective together with integer columns.  Both are
// solved by outer approximation: the engine solves the model with each
// quadratic row replaced by linear cuts (a quadratic objective of a MIP moves
// into a quadratic row over an epigraph column), and cuts at the point found
// are added until no quadratic row is violated by more than the primal
// feasibility tolerance.
#pragma once

#include <algorithm>

#include "core/catable.hpp"
#include "highs/engine.hpp"

namespace zrnx {

// Most rounds of cuts before the run ends as stopped (iteration limit).
constexpr int kOuterApproxRounds = 500;

// Runs the model with HiGHS alone (the active-set solver for quadratic
// objectives): straight through runHighs when it has neither quadratic
// rows nor a quadratic objective with integer columns, otherwise by outer
// approximation.  The result is in the model's own columns and rows; the
// dual of a quadratic row is the sum of the duals of its cuts in the last
// round (its multiplier at the point found), and no basis is reported.
EngineResult runHighsModel(Problem &p, const EngineModel &m, const EngineOptions &o);

// Runs the model with the engine its kind and the problem's controls call
// for: runHighsModel, or for a continuous model with a quadratic objective
// or quadratic rows the method chosen by qproute.cpp.
EngineResult runEngineModel(Problem &p, const EngineModel &m, const EngineOptions &o);

// Lowers a double control of the problem to at most `value` while it lives
// and puts the user's value back afterwards.
class ControlOverride {
 public:
  ControlOverride(Problem &p, int id, double value) : p_(p), def_(findCa(id)) {
    if (!def_) return;
    saved_ = p_.values[caIndex(def_)].d;
    p_.values[caIndex(def_)].d = std::min(saved_, value);
  }
  ControlOverride(const ControlOverride &) = delete;
  ControlOverride &operator=(const ControlOverride &) = delete;
  ~ControlOverride() {
    if (def_) p_.values[caIndex(def_)].d = saved_;
  }

 private:
  Problem &p_;
  const CaDef *def_;
  double saved_ = 0.0;
};

}  // namespace zrnx
