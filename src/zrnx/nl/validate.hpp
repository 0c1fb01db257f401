// Checks of a point against a problem's nonlinear program (nl/nlpmodel.hpp):
// how far it is from feasible, and how far a point with multipliers is from
// the KKT conditions.
//
// Multipliers follow the convention of the results of a solve: the dual of
// a row is d objective / d row bound, the reduced cost of a column is
// g_j - sum_i y_i J_ij (g the objective's gradient, J the rows' Jacobian).
// At a KKT point of a minimisation (signs reversed when maximising):
// - primal: every row and column within its bounds;
// - stationarity: the reduced costs are exactly those residuals;
// - sign and complementarity: a row at its lower bound only has y >= 0, at
//   its upper bound only y <= 0, between them y = 0 (an equality row: any
//   sign); a column the same with its reduced cost.
// A bound counts as reached within feastol * max(1, |bound|).
#pragma once

#include <string>
#include <vector>

#include "nl/nlpmodel.hpp"

namespace zrnx::nl {

struct Infeasibility {
  double suminf = 0.0;        // sum of the violations of rows and column bounds
  double sumscaledinf = 0.0;  // each row's violation divided by max(1, its largest |derivative|)
  double maxinf = 0.0;        // the largest single violation
  int worst = -1;             // where it is: a row, or m + column; -1 when none
  double objective = 0.0;     // f(x) as the user wrote it
};

// Throws zrnx::Error when the model cannot be evaluated at x.
Infeasibility checkPoint(NlpModel &m, const double *x);

struct KktResiduals {
  double primal = 0.0;          // largest violation of a row or a column bound
  double stationarity = 0.0;    // largest |g_j - sum_i y_i J_ij - d_j|
  double complementarity = 0.0; // largest violation of a multiplier's sign or complementarity
  bool met = false;             // each within its target (see checkKkt)
  std::vector<double> dj;       // the reduced costs the check used
};

// x, y (m values) and dj (n values; null: computed from y, so that the
// stationarity holds by construction and only the signs are checked).  met:
// primal <= feastol, the other two <= target * max(1, largest |g_j|).
KktResiduals checkKkt(NlpModel &m, const double *x, const double *y, const double *dj, double feastol,
                      double target);

}  // namespace zrnx::nl
