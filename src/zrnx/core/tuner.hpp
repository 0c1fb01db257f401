// The tuner: solves problems under each setting of its method within a time
// budget, keeps the best setting on the problem and writes a result file
// (see ZRNXtune in zrnx.h and the result file in io/FORMATS.md).
#pragma once

#include <string>
#include <vector>

#include "core/problem.hpp"
#include "highs/driver.hpp"

namespace zrnx {

struct TuneCase {
  const ProblemStore *store;  // solved on a copy
  SolveMode mode;
  std::string label;  // how the result file names it
};

// Runs the tuner for p over the cases with p's controls, method and budget.
void tuneProblems(Problem &p, const std::vector<TuneCase> &cases);

}  // namespace zrnx
