/*
 * Measures a point of a nonlinear model in two ways: how far it lies outside the row and column
 * bounds, and how far a point with multipliers is from the KKT conditions. Both functions first
 * evaluate the model's rows and Jacobian (checkPoint also the objective, checkKkt the gradient)
 * and turn any failed evaluation into an Error through evalOrThrow before measuring anything. The
 * helpers violation, reached and signViolation do the per-entry work. Bounds at or beyond 1e20 in
 * magnitude count as absent throughout.
 */
#include "nl/validate.hpp"

#include <algorithm>
#include <cmath>

#include "core/error.hpp"

namespace zrnx::nl {

namespace {

constexpr double kInf = 1e20;

// Carries the model's last evaluation message into the error, so the caller learns why the
// evaluation failed at x and not just that it did.
void evalOrThrow(bool ok, const NlpModel &m) {
  if (!ok) fail(kErrGeneric, "The model cannot be evaluated at the point: %s", m.lastEvalError().c_str());
}

// Distance outside [lo, hi], zero inside; an infinite side is skipped. Example: v = 5, hi = 3
// gives 2; v = 1, lo = 2 gives 1.
double violation(double v, double lo, double hi) {
  double d = 0.0;
  if (lo > -kInf) d = std::max(d, lo - v);
  if (hi < kInf) d = std::max(d, v - hi);
  return d;
}

// Relative tolerance that grows with the bound: for bound 1000 and feastol 1e-6 any v within 1e-3
// counts as reached. An infinite bound is never reached.
bool reached(double v, double bound, double feastol) {
  return std::fabs(bound) < kInf && std::fabs(v - bound) <= feastol * std::max(1.0, std::fabs(bound));
}

// How far a multiplier (in minimisation signs) is from what its activity
// allows.
double signViolation(double mult, double v, double lo, double hi, double feastol) {
  const bool atLo = reached(v, lo, feastol), atHi = reached(v, hi, feastol);
  // Both sides reached (an equality row, a fixed column or a very narrow range): the multiplier
  // may take any sign.
  if (atLo && atHi) return 0.0;
  // At the lower bound only a negative multiplier is wrong, by its size: -0.3 gives 0.3.
  if (atLo) return std::max(0.0, -mult);
  if (atHi) return std::max(0.0, mult);
  // Strictly between the bounds the multiplier must be zero, so its whole magnitude counts.
  return std::fabs(mult);
}

}  // namespace

Infeasibility checkPoint(NlpModel &m, const double *x) {
  Infeasibility r;
  std::vector<double> c(static_cast<size_t>(m.m)), jac(m.jacRow.size());
  evalOrThrow(m.objective(x, r.objective), m);
  evalOrThrow(m.rows(x, c.data()), m);
  evalOrThrow(m.jacobian(x, jac.data()), m);
  // Scales start at 1, so a row whose derivatives are all small is never scaled up. Example:
  // nonzeros 0.5 and -4 give scale 4, and a violation of 2 adds 0.5 to sumscaledinf.
  std::vector<double> scale(static_cast<size_t>(m.m), 1.0);
  for (size_t k = 0; k < jac.size(); ++k) {
    double &s = scale[static_cast<size_t>(m.jacRow[k])];
    s = std::max(s, std::fabs(jac[k]));
  }
  // Because the test is strict, among equal largest violations the first one found (rows before
  // columns) stays the worst.
  auto note = [&r](double d, int where, double scaled) {
    r.suminf += d;
    r.sumscaledinf += scaled;
    if (d > r.maxinf) {
      r.maxinf = d;
      r.worst = where;
    }
  };
  for (int i = 0; i < m.m; ++i) {
    const size_t k = static_cast<size_t>(i);
    const double d = violation(c[k], m.rowlb[k], m.rowub[k]);
    note(d, i, d / scale[k]);
  }
  for (int j = 0; j < m.n; ++j) {
    const size_t k = static_cast<size_t>(j);
    const double d = violation(x[j], m.collb[k], m.colub[k]);
    // Column bound violations are not scaled and are reported at m + j, after the rows.
    note(d, m.m + j, d);
  }
  return r;
}

KktResiduals checkKkt(NlpModel &m, const double *x, const double *y, const double *dj, double feastol,
                      double target) {
  KktResiduals r;
  const size_t n = static_cast<size_t>(m.n);
  std::vector<double> c(static_cast<size_t>(m.m)), g(n), jac(m.jacRow.size());
  evalOrThrow(m.rows(x, c.data()), m);
  evalOrThrow(m.objGradient(x, g.data()), m);
  evalOrThrow(m.jacobian(x, jac.data()), m);

  // g - J'y: what the reduced costs must be.
  std::vector<double> resid = g;
  // One subtraction per Jacobian nonzero, so resid ends as g - J'y column by column.
  for (size_t k = 0; k < jac.size(); ++k)
    resid[static_cast<size_t>(m.jacCol[k])] -= y[m.jacRow[k]] * jac[k];
  // Without dj the residuals themselves become the reduced costs, so stationarity comes out 0 and
  // only the sign checks below matter.
  r.dj = dj ? std::vector<double>(dj, dj + n) : resid;
  // gmax starts at 1, so for small gradients the targets act as absolute tolerances.
  double gmax = 1.0;
  for (size_t j = 0; j < n; ++j) {
    gmax = std::max(gmax, std::fabs(g[j]));
    r.stationarity = std::max(r.stationarity, std::fabs(resid[j] - r.dj[j]));
  }

  const double s = m.objsense;  // multipliers in minimisation signs
  for (int i = 0; i < m.m; ++i) {
    const size_t k = static_cast<size_t>(i);
    r.primal = std::max(r.primal, violation(c[k], m.rowlb[k], m.rowub[k]));
    r.complementarity =
        std::max(r.complementarity, signViolation(s * y[i], c[k], m.rowlb[k], m.rowub[k], feastol));
  }
  for (size_t j = 0; j < n; ++j) {
    r.primal = std::max(r.primal, violation(x[j], m.collb[j], m.colub[j]));
    r.complementarity =
        std::max(r.complementarity, signViolation(s * r.dj[j], x[j], m.collb[j], m.colub[j], feastol));
  }
  // Example: feastol 1e-6, target 1e-5, largest |g_j| 200 gives stationarity and complementarity
  // limits of 2e-3.
  r.met = r.primal <= feastol && r.stationarity <= target * gmax && r.complementarity <= target * gmax;
  return r;
}

}  // namespace zrnx::nl
