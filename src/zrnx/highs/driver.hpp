// The solve driver: from a problem to results, through the engine model and
// the engine adapter.
#pragma once

#include "core/problem.hpp"
#include "highs/engine.hpp"

namespace zrnx {

enum class SolveMode {
  Auto,  // the problem as it is (ZRNXoptimize)
  Lp,    // the continuous relaxation (ZRNXlpoptimize)
  Mip    // the problem with its integrality (ZRNXmipoptimize)
};

// Statuses of one engine run, in the values of the module constants.
struct Statuses {
  int solve = kSolveUnstarted, sol = kSolNotFound, lp = kLpUnstarted, mip = kMipNotLoaded, stop = kStopNone;
};
Statuses mapStatus(const EngineResult &r, bool mip);

// Solves the problem and stores statuses, attributes and results in it.
// Throws Error for what cannot be solved at all (bad flags, a model that
// cannot be rewritten, unsupported content); a run that ends in any way,
// including failure inside the engine, is reported through the statuses.
void solveProblem(Problem &p, const char *flags, SolveMode mode);

}  // namespace zrnx
