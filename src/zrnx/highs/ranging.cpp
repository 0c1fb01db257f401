// Ranging of the optimal basis of an LP.
//
// Costs come from the engine's own ranging, which agrees with the textbook
// tables and with re-solves.  Right-hand sides and bounds are ranged here,
// with a ratio test on the basic variables: for a row whose slack is basic
// the engine's row ranging gives an interval around the row's activity
// rather than the right-hand sides that keep the basis optimal (for a row
// x <= 4 that the optimum x = 2 leaves slack, [0, 4] where the answer is
// [2, infinity)), and its bound ranging of a basic column is of the same
// kind.
#include <algorithm>
#include <cmath>

#include "core/error.hpp"
#include "highs/analysis.hpp"
#include "highs/analysis_ops.hpp"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;
constexpr double kPivotTol = 1e-9;

// The steps t for which the basic variables, moving by t * d, stay within
// their bounds: [tmin, tmax] (infinite ends as +-kInf).  A basic variable
// already a little outside a bound (within the tolerances of the solve)
// counts as at that bound.
void ratioRange(const AnalysisLp &lp, const std::vector<int> &basic, const std::vector<double> &d, double &tmin,
                double &tmax) {
  tmin = -kInf;
  tmax = kInf;
  for (size_t k = 0; k < basic.size(); ++k) {
    const double dk = d[k];
    if (std::fabs(dk) <= kPivotTol) continue;
    const int v = basic[k];
    const double val = lp.value(v), lo = lp.lower(v), hi = lp.upper(v);
    const double up = hi >= kInf ? kInf : std::max(0.0, hi - val);    // room upwards
    const double down = lo <= -kInf ? kInf : std::max(0.0, val - lo); // room downwards
    if (dk > 0) {
      if (up < kInf) tmax = std::min(tmax, up / dk);
      if (down < kInf) tmin = std::max(tmin, -down / dk);
    } else {
      if (down < kInf) tmax = std::min(tmax, down / -dk);
      if (up < kInf) tmin = std::max(tmin, -up / -dk);
    }
  }
}

double shifted(double base, double t) {
  if (t <= -kInf) return -kInf;
  if (t >= kInf) return kInf;
  return base + t;
}

// [lower, upper] of the right-hand side of row i (moving both limits).
void rhsRange(const Problem &p, const AnalysisLp &lp, const std::vector<int> &basic, int i, double &lower,
              double &upper) {
  std::vector<double> d(static_cast<size_t>(lp.nrows()), 0.0);
  d[static_cast<size_t>(i)] = 1.0;
  lp.ftran(d.data());
  double tmin, tmax;
  ratioRange(lp, basic, d, tmin, tmax);
  const double b = p.store.rhs[static_cast<size_t>(i)];
  lower = shifted(b, tmin);
  upper = shifted(b, tmax);
}

}  // namespace

void rangeCosts(Problem &p, int n, const int *cols, double *lower, double *upper) {
  AnalysisLp lp(p, "ZRNXobjsa", AnalysisLp::Basis::Optimal);
  std::vector<double> lo, hi;
  lp.costRanging(lo, hi);
  for (int k = 0; k < n; ++k) {
    if (lower) lower[k] = lo[static_cast<size_t>(cols[k])];
    if (upper) upper[k] = hi[static_cast<size_t>(cols[k])];
  }
}

void rangeRhs(Problem &p, int n, const int *rows, double *lower, double *upper) {
  AnalysisLp lp(p, "ZRNXrhssa", AnalysisLp::Basis::Optimal);
  const std::vector<int> basic = lp.basicVars();
  for (int k = 0; k < n; ++k) {
    double lo, hi;
    rhsRange(p, lp, basic, rows[k], lo, hi);
    if (lower) lower[k] = lo;
    if (upper) upper[k] = hi;
  }
}

void rangeBounds(Problem &p, int n, const int *cols, double *lblower, double *lbupper, double *ublower,
                 double *ubupper) {
  AnalysisLp lp(p, "ZRNXbndsa", AnalysisLp::Basis::Optimal);
  const std::vector<int> basic = lp.basicVars();
  const SolveResults &r = p.results;
  const int m = lp.nrows();
  for (int k = 0; k < n; ++k) {
    const int j = cols[k];
    const double x = lp.value(m + j), lb = lp.lower(m + j), ub = lp.upper(m + j);
    // A basic or free column: either bound may move up to its value.
    double lbl = -kInf, lbu = x, ubl = x, ubu = kInf;
    const int st = r.colstat[static_cast<size_t>(j)];
    if (st == kBasisLower || st == kBasisUpper) {
      // The column moves with the bound it sits at; the basic variables
      // follow by -t B^-1 a_j.
      std::vector<double> d = lp.column(j);
      lp.ftran(d.data());
      for (double &v : d) v = -v;
      double tmin, tmax;
      ratioRange(lp, basic, d, tmin, tmax);
      if (st == kBasisLower) {
        lbl = shifted(lb, tmin);
        lbu = std::min(shifted(lb, tmax), ub);
        ubl = lb;
      } else {
        ubl = std::max(shifted(ub, tmin), lb);
        ubu = shifted(ub, tmax);
        lbu = ub;
      }
    }
    if (lblower) lblower[k] = lbl;
    if (lbupper) lbupper[k] = lbu;
    if (ublower) ublower[k] = ubl;
    if (ubupper) ubupper[k] = ubu;
  }
}

void estimateRowDualRanges(Problem &p, int n, const int *rows, int iterlim, double *mindual, double *maxdual) {
  const char *who = "ZRNXestimaterowdualranges";
  AnalysisLp lp(p, who, AnalysisLp::Basis::Optimal);
  const SolveResults &r = p.results;
  if (!r.haveDuals) fail(kErrGeneric, "%s needs the duals of the last solve", who);
  const std::vector<int> basic = lp.basicVars();
  const double feastol = p.dblControl(ca::kPrimalFeasTol);
  for (int k = 0; k < n; ++k) {
    const int i = rows[k];
    const double y = r.dual[static_cast<size_t>(i)], b = p.store.rhs[static_cast<size_t>(i)];
    double lo, hi;
    rhsRange(p, lp, basic, i, lo, hi);
    // The duals over all optimal dual solutions run from the left to the
    // right derivative of the optimal value in the right-hand side.  Where
    // the basis stays optimal on a side, its dual is that derivative;
    // otherwise the derivative is estimated with a re-solve after a small
    // move of the right-hand side (at most iterlim iterations).
    const double eps = std::max(100.0 * feastol, 1e-4 * (1.0 + std::fabs(b)));
    const double tol = 1e-9 * (1.0 + std::fabs(b));
    const double right = hi > b + tol ? y : lp.rowDualAfterShift(i, eps, iterlim);
    const double left = lo < b - tol ? y : lp.rowDualAfterShift(i, -eps, iterlim);
    if (mindual) mindual[k] = std::min(left, right);
    if (maxdual) maxdual[k] = std::max(left, right);
  }
}

}  // namespace zrnx
