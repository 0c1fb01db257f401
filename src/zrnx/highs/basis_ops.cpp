// Work with the basis matrix of the last LP solve: solves with B and B^T,
// the pivot order, the ratio test of an entering variable, measures of the
// basis's condition.
#include <algorithm>
#include <cmath>

#include "core/error.hpp"
#include "core/results.hpp"
#include "highs/analysis.hpp"
#include "highs/analysis_ops.hpp"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;
constexpr double kPivotTol = 1e-9;

// Accumulates a vector or matrix norm: 0 the largest absolute value (of
// the sums given), 1 the sum, 2 the Euclidean/Frobenius norm.
class Norm {
 public:
  explicit Norm(int kind) : kind_(kind) {}
  void add(double v) {
    v = std::fabs(v);
    if (kind_ == 0) acc_ = std::max(acc_, v);
    else if (kind_ == 1) acc_ += v;
    else acc_ += v * v;
  }
  double value() const { return kind_ == 2 ? std::sqrt(acc_) : acc_; }

 private:
  int kind_;
  double acc_ = 0.0;
};

// Matrix norms of M, given column by column: 0 the infinity norm (largest
// row sum), 1 the one-norm (largest column sum), 2 the Frobenius norm.
class MatrixNorm {
 public:
  MatrixNorm(int kind, int rows) : kind_(kind), rowsum_(static_cast<size_t>(rows), 0.0) {}
  void addColumn(const std::vector<double> &c) {
    double colsum = 0.0;
    for (size_t i = 0; i < c.size(); ++i) {
      double v = std::fabs(c[i]);
      colsum += v;
      rowsum_[i] += v;
      frob_ += v * v;
    }
    maxcol_ = std::max(maxcol_, colsum);
  }
  double value() const {
    if (kind_ == 1) return maxcol_;
    if (kind_ == 2) return std::sqrt(frob_);
    double m = 0.0;
    for (double v : rowsum_) m = std::max(m, v);
    return m;
  }

 private:
  int kind_;
  std::vector<double> rowsum_;
  double maxcol_ = 0.0, frob_ = 0.0;
};

// Column of variable k (combined index) in the basis matrix.
std::vector<double> varColumn(const AnalysisLp &lp, int k) {
  if (k >= lp.nrows()) return lp.column(k - lp.nrows());
  std::vector<double> e(static_cast<size_t>(lp.nrows()), 0.0);
  e[static_cast<size_t>(k)] = 1.0;
  return e;
}

// Basis status of variable k (combined index).
int varStatus(const SolveResults &r, int m, int k) {
  return k < m ? r.rowstat[static_cast<size_t>(k)] : r.colstat[static_cast<size_t>(k - m)];
}

}  // namespace

void basisFtran(Problem &p, double *vec, bool transposed) {
  AnalysisLp lp(p, transposed ? "ZRNXbtran" : "ZRNXftran", AnalysisLp::Basis::Last);
  if (transposed) lp.btran(vec);
  else lp.ftran(vec);
}

void pivotOrder(Problem &p, int *mpiv) {
  AnalysisLp lp(p, "ZRNXgetpivotorder", AnalysisLp::Basis::Last);
  std::vector<int> b = lp.basicVars();
  std::copy(b.begin(), b.end(), mpiv);
}

void pivots(Problem &p, int in, int *outlist, double *x, double *dobj, int *npiv, int maxpiv) {
  const char *who = "ZRNXgetpivots";
  AnalysisLp lp(p, who, AnalysisLp::Basis::Last);
  const int m = lp.nrows(), n = lp.ncols();
  if (in < 0 || in >= m + n)
    fail(kErrArgument, "%s: the entering variable %d is not a row (0 to %d) or a column (%d to %d)", who, in, m - 1,
         m, m + n - 1);
  if (maxpiv < 0) fail(kErrArgument, "%s: the largest number of pivots %d is negative", who, maxpiv);
  const SolveResults &r = p.results;
  const int st = varStatus(r, m, in);
  if (st == kBasisBasic) fail(kErrArgument, "%s: the entering variable %d is basic", who, in);
  // Direction of the entering variable: away from the bound it sits at.  A
  // row's status tells where its activity is, and its slack moves the
  // other way; a free nonbasic variable enters upwards.
  double sigma = 1.0;
  if (in < m) sigma = st == kBasisLower ? -1.0 : 1.0;
  else sigma = st == kBasisUpper ? -1.0 : 1.0;

  const std::vector<int> basic = lp.basicVars();
  std::vector<double> d = varColumn(lp, in);
  lp.ftran(d.data());
  // Per unit of step, basic variable k changes by -sigma * d[k].
  double tstar = lp.upper(in) - lp.lower(in);
  if (lp.upper(in) >= kInf || lp.lower(in) <= -kInf) tstar = kInf;
  std::vector<double> ratio(basic.size(), kInf);
  for (size_t k = 0; k < basic.size(); ++k) {
    const double rate = -sigma * d[k];
    if (std::fabs(rate) <= kPivotTol) continue;
    const int v = basic[k];
    const double room = rate > 0 ? lp.upper(v) - lp.value(v) : lp.value(v) - lp.lower(v);
    if ((rate > 0 ? lp.upper(v) : -lp.lower(v)) >= kInf) continue;
    ratio[k] = std::max(0.0, room) / std::fabs(rate);
    tstar = std::min(tstar, ratio[k]);
  }
  std::vector<int> leaving;
  if (tstar < kInf) {
    const double tol = 1e-9 * (1.0 + tstar);
    for (size_t k = 0; k < basic.size(); ++k)
      if (ratio[k] <= tstar + tol) leaving.push_back(basic[k]);
    if (lp.upper(in) < kInf && lp.lower(in) > -kInf && lp.upper(in) - lp.lower(in) <= tstar + tol)
      leaving.push_back(in);  // the entering variable reaches its other bound first
  }
  if (npiv) *npiv = static_cast<int>(leaving.size());
  if (outlist)
    for (size_t k = 0; k < leaving.size() && static_cast<int>(k) < maxpiv; ++k) outlist[k] = leaving[k];

  // The point after the step (unchanged when the step is unlimited).
  std::vector<double> val(static_cast<size_t>(m + n));
  for (int k = 0; k < m + n; ++k) val[static_cast<size_t>(k)] = lp.value(k);
  if (tstar < kInf) {
    val[static_cast<size_t>(in)] += sigma * tstar;
    for (size_t k = 0; k < basic.size(); ++k) val[static_cast<size_t>(basic[k])] -= sigma * tstar * d[k];
  }
  if (x) std::copy(val.begin(), val.end(), x);  // rows (no spare rows), then columns
  if (dobj) *dobj = objectiveValue(p.store, 0, val.data() + m);
}

double basisStability(Problem &p, int type, int norm, int scaled) {
  const char *who = "ZRNXbasisstability";
  if (type < 0 || type > 4)
    fail(kErrArgument, "%s: type %d is not 0 (condition), 1 (norm of B), 2 (norm of B inverse), 3 (primal) "
                       "or 4 (dual residual)", who, type);
  if (norm < 0 || norm > 2)
    fail(kErrArgument, "%s: norm %d is not 0 (infinity), 1 (one) or 2 (Euclidean)", who, norm);
  if (scaled != 0 && scaled != 1) fail(kErrArgument, "%s: scaled %d is not 0 or 1", who, scaled);
  AnalysisLp lp(p, who, AnalysisLp::Basis::Last);
  const int m = lp.nrows();
  const std::vector<int> basic = lp.basicVars();
  // In the scaled model B_s = R B D, with R the row factors and D_k the
  // factor of basic variable k (a column's factor, or 1 / r_i for a slack).
  auto rf = [&](int i) { return scaled ? lp.rowFactor(i) : 1.0; };
  auto df = [&](int v) { return scaled ? (v < m ? 1.0 / lp.rowFactor(v) : lp.colFactor(v - m)) : 1.0; };

  if (type <= 2) {
    double normB = 0.0, normInv = 0.0;
    if (type != 2) {
      MatrixNorm nb(norm, m);
      for (int v : basic) {
        std::vector<double> c = varColumn(lp, v);
        for (int i = 0; i < m; ++i) c[static_cast<size_t>(i)] *= rf(i) * df(v);
        nb.addColumn(c);
      }
      normB = nb.value();
    }
    if (type != 1) {
      // Column i of B_s^-1 is D^-1 B^-1 e_i / r_i.
      MatrixNorm ni(norm, m);
      for (int i = 0; i < m; ++i) {
        std::vector<double> e(static_cast<size_t>(m), 0.0);
        e[static_cast<size_t>(i)] = 1.0;
        lp.ftran(e.data());
        for (size_t k = 0; k < e.size(); ++k) e[k] /= df(basic[k]) * rf(i);
        ni.addColumn(e);
      }
      normInv = ni.value();
    }
    return type == 0 ? normB * normInv : type == 1 ? normB : normInv;
  }

  const SolveResults &r = p.results;
  Norm res(norm);
  if (type == 3) {
    // Basic values recomputed from the nonbasic ones, x_B = B^-1 (b - N x_N),
    // against those of the solution.
    std::vector<double> rhs(p.store.rhs.begin(), p.store.rhs.end());
    std::vector<char> isBasic(static_cast<size_t>(m + lp.ncols()), 0);
    for (int v : basic) isBasic[static_cast<size_t>(v)] = 1;
    for (int k = 0; k < m + lp.ncols(); ++k) {
      if (isBasic[static_cast<size_t>(k)] || lp.value(k) == 0.0) continue;
      std::vector<double> c = varColumn(lp, k);
      for (int i = 0; i < m; ++i) rhs[static_cast<size_t>(i)] -= c[static_cast<size_t>(i)] * lp.value(k);
    }
    lp.ftran(rhs.data());
    for (size_t k = 0; k < basic.size(); ++k) res.add((rhs[k] - lp.value(basic[k])) / df(basic[k]));
    return res.value();
  }
  // type 4: duals recomputed from the basic costs, y = B^-T c_B, against
  // those of the solution.
  if (!r.haveDuals) fail(kErrGeneric, "%s needs the duals of the last solve", who);
  std::vector<double> cb(basic.size(), 0.0);
  const std::vector<double> &cost = p.store.objectives[0].coef;
  for (size_t k = 0; k < basic.size(); ++k)
    if (basic[k] >= m) cb[k] = cost[static_cast<size_t>(basic[k] - m)];
  lp.btran(cb.data());
  for (int i = 0; i < m; ++i) res.add((cb[static_cast<size_t>(i)] - r.dual[static_cast<size_t>(i)]) / rf(i));
  return res.value();
}

}  // namespace zrnx
