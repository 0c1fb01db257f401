// What every local solver of a nonlinear program (successive linear
// programming, the interior point) is given and gives back, so that the
// driver that routes a problem's solve (nlsolve) treats them alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zrnx::nl {

class NlpModel;
class NlEvents;

enum class NlpOutcome {
  LocalOptimal,       // a KKT point within tolerances (global for a convex problem)
  LocallyInfeasible,  // converged to a point of least infeasibility
  Unbounded,          // the objective goes to -infinity (minimising) along feasible points
  Stopped,            // interrupt, time or iteration limit before convergence
  Error,              // an evaluation error the solver could not step around, or an engine failure
};

struct NlpRunOptions {
  double timeLimit = 0.0;     // seconds, 0 for none
  int maxIterations = 0;      // 0 for the solver's default
  double feasTol = 1e-6;      // absolute violation of rows and bounds accepted as feasible
  double optTol = 1e-8;       // relative tolerance of the optimality conditions
  // Polled at every iteration: true stops the run with NlpOutcome::Stopped.
  std::function<bool()> stopRequested;
  // One line of the solver's log (no trailing newline).
  std::function<void(const std::string &)> log;
  // Called after each iteration with its number and the current point;
  // returning true stops the run.
  std::function<bool(int iteration, const double *x)> onIteration;
  // The nonlinear problem's events (nl/nlcallbacks.hpp), null for none.
  NlEvents *events = nullptr;
};

struct NlpResult {
  NlpOutcome outcome = NlpOutcome::Error;
  bool feasible = false;  // x satisfies rows and bounds within feasTol
  std::vector<double> x;            // n values
  std::vector<double> rowActivity;  // m values, c(x)
  std::vector<double> rowDual;      // m values, d objective / d row bound (the LP convention)
  std::vector<double> reducedCost;  // n values
  double objective = 0.0;           // f(x) as the user wrote it
  int iterations = 0;
  std::string message;  // why the run ended, for the log and the user
};

// The local solvers, each from the starting point x0 (n values, within the
// column bounds).
NlpResult solveWithIpopt(NlpModel &model, const std::vector<double> &x0, const NlpRunOptions &opt);
NlpResult solveWithSlp(NlpModel &model, const std::vector<double> &x0, const NlpRunOptions &opt);

}  // namespace zrnx::nl
