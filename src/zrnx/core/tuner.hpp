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

// A problem of the library's own for work on the side (a trial of the tuner,
// a problem of a set file): created through the C API, so that it is a
// registered handle whose log lines count as a problem's (it has no
// callbacks of its own), and destroyed with this object.
class ScratchProblem {
 public:
  ScratchProblem();
  ScratchProblem(const ScratchProblem &) = delete;
  ScratchProblem &operator=(const ScratchProblem &) = delete;
  ~ScratchProblem();
  ZRNXprob handle() const { return h_; }
  Problem &get() const { return checkProb(h_); }

 private:
  ZRNXprob h_ = nullptr;
};

// Runs the tuner for p over the cases with p's controls, method and budget.
void tuneProblems(Problem &p, const std::vector<TuneCase> &cases);

}  // namespace zrnx
