// Multistart: several local solves of one nonlinear program from different
// starting points (and control settings), the best feasible local optimum
// kept.
//
// Jobs come one by one (ZRNLmsaddjob: start values for some columns, control
// settings, a job object handed back in the callbacks) or from presets
// expanded when the solve starts, from the column bounds:
//   1  random points in the column bounds (an infinite side replaced by a
//      box of half-width 10 around 0 or the finite side);
//   2  random moves of the initial point, by up to a tenth of each column's
//      box (1 where the box is infinite).
// The random numbers start from the random seed control, so that runs
// repeat.  Every job fires msjobstart before its run (a nonzero status
// skips it) and msjobend after (a nonzero status discards its result); the
// winner fires mswinner.  A multistart result is a local optimum at best:
// the best of several, never proven global.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/problem.hpp"
#include "nl/nlcallbacks.hpp"
#include "nl/nlsolver.hpp"

namespace zrnx::nl {

struct MsJob {
  std::string description;
  std::vector<int> cols;  // start values for these columns
  std::vector<double> vals;
  std::vector<std::pair<int, int64_t>> intControls;
  std::vector<std::pair<int, double>> dblControls;
  void *object = nullptr;
  int preset = 0;  // 0 for a job as given; otherwise `count` jobs of this preset
  int count = 1;
};

struct Multistart {
  std::vector<MsJob> jobs;

  // Checks and keeps a job (controls: known integer or double controls).
  void add(MsJob job);
  void clear() { jobs.clear(); }
  bool empty() const { return jobs.empty(); }
};

// A local solve from a point in the full model's columns.
using StartSolve = std::function<NlpResult(const std::vector<double> &x0, const NlpRunOptions &opt)>;

// Runs every job of nl.ms; collb/colub/x0 are the full model's bounds and
// default start.  Returns the winner's result, or the last run's when no job
// found a feasible local optimum.
NlpResult runMultistart(Problem &p, const std::vector<double> &collb, const std::vector<double> &colub,
                        const std::vector<double> &x0, const NlpRunOptions &opt, const StartSolve &solve);

}  // namespace zrnx::nl
