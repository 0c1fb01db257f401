// Engine runs of models the engine cannot take as they are: convex quadratic
// rows, and a quadratic objective together with integer columns.  Both are
// solved by outer approximation: the engine solves the model with each
// quadratic row replaced by linear cuts (a quadratic objective of a MIP moves
// into a quadratic row over an epigraph column), and cuts at the point found
// are added until no quadratic row is violated by more than the primal
// feasibility tolerance.
#pragma once

#include "highs/engine.hpp"

namespace zrnx {

// Most rounds of cuts before the run ends as stopped (iteration limit).
constexpr int kOuterApproxRounds = 500;

// Runs the model: straight through runHighs when it has neither quadratic
// rows nor a quadratic objective with integer columns, otherwise by outer
// approximation.  The result is in the model's own columns and rows; the
// dual of a quadratic row is the sum of the duals of its cuts in the last
// round (its multiplier at the point found), and no basis is reported.
EngineResult runEngineModel(Problem &p, const EngineModel &m, const EngineOptions &o);

}  // namespace zrnx
