// Successive linear programming: the local solver of nonlinear programs that
// runs on warm-started HiGHS LPs.
//
// At the current point x_k the objective and the rows are linearised and one
// LP finds the next point:
//
//   minimise   sense * grad f(x_k) . x  +  penalty * sum(error columns)
//   subject to lb_i <= c_i(x_k) + J_i(x_k) (x - x_k) + e+_i - e-_i <= ub_i
//              max(collb, x_k - s) <= x <= min(colub, x_k + s)
//
// The step bounds s (one per column, a trust region) keep x where the
// linearisation is good; the error columns e+ and e- make every
// linearisation feasible, at the cost of the penalty weight.  The point the
// LP finds is accepted when the merit function  sense * f + penalty *
// (sum of row violations)  falls by a fair share of what the LP predicted;
// step bounds grow after good steps and shrink after poor or rejected ones;
// the penalty weight grows while the error columns stay in use.  Columns
// that a row determines (their determining row, ZRNLchgvar) are recomputed
// from that row after each step when cascading is on.
#pragma once

#include <vector>

#include "core/problem.hpp"
#include "zrnx.h"
#include "nl/nlsolver.hpp"

namespace zrnx::nl {

struct SlpSettings {
  double initStepBound = 0.0;   // of every column; 0: from the column's starting value
  double minStepBound = 1e-12;  // step bounds (relative to the column's size) below it: no progress
  double stepGrow = 2.0;        // factor of a step bound after a good step that reached it
  double stepShrink = 0.5;      // factor of the step bounds after a poor or rejected step
  double acceptRatio = 0.01;    // least share of the predicted merit decrease for a step to be taken
  double penalty = 0.0;         // first penalty weight; 0: from the size of the objective's gradient
  double penaltyGrow = 10.0;    // factor of the penalty weight when it grows
  double maxPenalty = 1e10;     // beyond it a point of least infeasibility is locally infeasible
  // Tolerance set of a converged step: every column moved by at most
  // xTolAbs + xTolRel * |x_j| and the objective by at most objTolAbs +
  // objTolRel * |f|, with the step inside the step bounds.
  double xTolAbs = 1e-9, xTolRel = 1e-8, objTolAbs = 1e-10, objTolRel = 1e-9;
  bool cascade = true;   // recompute determined columns from their rows after each step
  int cascadeLimit = 20;  // Newton steps of one column's cascade
  // Per column (empty: none): the row that determines the column (-1:
  // none), and the column's own first step bound (0: the common one).
  std::vector<int> detrow;
  std::vector<double> colStepBound;
  // Per column (empty: the common ones): the step tolerances of its
  // tolerance set, negative where the set leaves the common one.
  std::vector<double> colXTolAbs, colXTolRel;
};

// Both are exported beside the C API for the library's tests, which also run
// the method on nonlinear programs written directly as NlpModel classes.

// The settings a nonlinear problem asks for: its SLP controls and its
// variable records.
ZRNX_API SlpSettings slpSettings(const NlProblem &nl);

ZRNX_API NlpResult solveWithSlp(NlpModel &model, const std::vector<double> &x0, const NlpRunOptions &opt,
                       const SlpSettings &settings);

}  // namespace zrnx::nl
