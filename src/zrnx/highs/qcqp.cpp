#include "highs/qcqp.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/quadrows.hpp"
#include "core/results.hpp"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;
// Columns of quadratic rows without a bound on a side get an artificial one
// at +-box while cuts are built (a first master with free columns would be
// unbounded).  The box grows while the point found touches it.
constexpr double kFirstBox = 1e4, kLastBox = 1e10, kBoxGrowth = 100.0;

using QuadRow = EngineModel::QuadRow;

bool isInf(double v) { return v >= kInf || v <= -kInf; }

// Activity of a quadratic row (linear part of its engine row plus x'Qx).
double activity(const EngineModel &w, const QuadRow &qr, const double *x) {
  double a = 0.0;
  for (const MatEntry &e : w.rows[static_cast<size_t>(qr.row)]) a += e.val * x[e.col];
  return a + quadValue(qr.q, x);
}

// How far x is outside a quadratic row, measured like the engine measures a
// row: divided by the row's largest coefficient (here the largest entry of
// the gradient at x) when that is above 1.  g is scratch space per column.
double violation(const EngineModel &w, const QuadRow &qr, const double *x, std::vector<double> &g) {
  double act = activity(w, qr, x);
  double v = 0.0;
  if (!isInf(qr.hi)) v = std::max(v, act - qr.hi);
  if (!isInf(qr.lo)) v = std::max(v, qr.lo - act);
  if (v == 0.0) return 0.0;
  const std::vector<MatEntry> &lin = w.rows[static_cast<size_t>(qr.row)];
  for (const auto &[key, c] : qr.q) g[static_cast<size_t>(key.first)] = g[static_cast<size_t>(key.second)] = 0.0;
  for (const MatEntry &e : lin) g[static_cast<size_t>(e.col)] = 0.0;
  for (const MatEntry &e : lin) g[static_cast<size_t>(e.col)] += e.val;
  addQuadGradient(qr.q, x, g);
  double big = 1.0;
  for (const auto &[key, c] : qr.q)
    big = std::max({big, std::fabs(g[static_cast<size_t>(key.first)]), std::fabs(g[static_cast<size_t>(key.second)])});
  for (const MatEntry &e : lin) big = std::max(big, std::fabs(g[static_cast<size_t>(e.col)]));
  return v / big;
}

// The tangent cut of a quadratic row at x: with q(y) >= q(x) + 2(Qx)'(y - x)
// for convex q (<= for concave q), a'y + 2(Qx)'y <= hi + x'Qx, or
// a'y + 2(Qx)'y >= lo + x'Qx, holds at every point of the row's feasible set.
// Returns the factor the cut was divided by.
double addCut(EngineModel &w, const QuadRow &qr, const double *x, std::vector<double> &g) {
  std::set<int> cols;
  for (const auto &[key, c] : qr.q) {
    cols.insert(key.first);
    cols.insert(key.second);
  }
  for (int j : cols) g[static_cast<size_t>(j)] = 0.0;
  addQuadGradient(qr.q, x, g);
  std::vector<MatEntry> entries = w.rows[static_cast<size_t>(qr.row)];
  for (int j : cols) entries.push_back({j, g[static_cast<size_t>(j)]});
  double c = quadValue(qr.q, x);
  double lo = isInf(qr.lo) ? -kInf : qr.lo + c, hi = isInf(qr.hi) ? kInf : qr.hi + c;
  // Cuts far from the optimum have large gradients: scale them to a largest
  // coefficient of 1 so that the engine sees rows of similar size.
  double big = 0.0;
  for (const MatEntry &e : entries) big = std::max(big, std::fabs(e.val));
  if (big <= 1.0) big = 1.0;
  for (MatEntry &e : entries) e.val /= big;
  if (!isInf(lo)) lo /= big;
  if (!isInf(hi)) hi /= big;
  w.addRow(lo, hi, std::move(entries));
  return big;
}

class OuterApprox {
 public:
  OuterApprox(Problem &p, const EngineModel &m, const EngineOptions &o) : p_(p), m_(m), w_(m) {
    quads_ = m.qrows;
    w_.qrows.clear();
    opts_.algorithm = o.algorithm;
    opts_.noPresolve = o.noPresolve;
    opts_.startCols = o.startCols;
    opts_.startVals = o.startVals;
  }

  EngineResult run();

 private:
  bool epigraph(std::string &message);
  void collectBoxed();
  void applyBox(bool on);
  // Whether a column sits at the box with a nonzero reduced cost (any
  // column at the box when there are no duals).
  bool touchesBox(const EngineResult &r) const;
  EngineResult solve();
  EngineResult finish(EngineResult r, double maxViol);

  Problem &p_;
  const EngineModel &m_;
  EngineModel w_;  // the master: the model with cuts in place of quadratic rows
  EngineOptions opts_;
  std::vector<QuadRow> quads_;
  std::vector<int> cutOwner_;  // per master row from baseRows_: index into quads_
  std::vector<double> cutScale_;  // and the factor that row was divided by
  int baseRows_ = 0;
  std::vector<int> boxed_;
  std::vector<double> origLb_, origUb_;
  double box_ = kFirstBox;
  // Totals over the rounds.
  double time_ = 0.0;
  int64_t simplex_ = 0, barrier_ = 0, nodes_ = 0;
  int mipSolutions_ = 0;
  int runs_ = 0;
};

// A quadratic objective of a MIP moves into a row over a new column t:
// minimise c'x + t with 1/2 x'Qx - t <= 0 (maximise with >= 0).
bool OuterApprox::epigraph(std::string &message) {
  if (m_.q.empty() || !m_.isMip()) return true;
  QMatrix half;
  for (const auto &[key, v] : m_.q) half[key] = 0.5 * v;
  if (!isConvexQuadratic(half, m_.sense)) {
    message = m_.sense > 0 ? "The quadratic objective is not convex, so it cannot be minimised with integer columns"
                           : "The quadratic objective is not concave, so it cannot be maximised with integer columns";
    return false;
  }
  int t = w_.addCol(-kInf, kInf, 'C', 1.0);
  int row = w_.addRow(-kInf, kInf, {{t, -1.0}});
  quads_.push_back(m_.sense > 0 ? QuadRow{row, -kInf, 0.0, half} : QuadRow{row, 0.0, kInf, half});
  w_.q.clear();
  return true;
}

void OuterApprox::collectBoxed() {
  std::set<int> cols;
  for (const QuadRow &qr : quads_) {
    for (const auto &[key, c] : qr.q) {
      cols.insert(key.first);
      cols.insert(key.second);
    }
    for (const MatEntry &e : w_.rows[static_cast<size_t>(qr.row)]) cols.insert(e.col);
  }
  origLb_ = w_.collb;
  origUb_ = w_.colub;
  for (int j : cols)
    if (isInf(origLb_[static_cast<size_t>(j)]) || isInf(origUb_[static_cast<size_t>(j)])) boxed_.push_back(j);
}

void OuterApprox::applyBox(bool on) {
  for (int j : boxed_) {
    size_t k = static_cast<size_t>(j);
    w_.collb[k] = on && isInf(origLb_[k]) ? -box_ : origLb_[k];
    w_.colub[k] = on && isInf(origUb_[k]) ? box_ : origUb_[k];
  }
}

bool OuterApprox::touchesBox(const EngineResult &r) const {
  const double dualTol = p_.dblControl(ca::kDualFeasTol);
  for (int j : boxed_) {
    size_t k = static_cast<size_t>(j);
    double edge = box_ * (1.0 - 1e-9);
    if ((isInf(origLb_[k]) && r.x[k] <= -edge) || (isInf(origUb_[k]) && r.x[k] >= edge))
      if (!r.hasDual || std::fabs(r.colDual[k]) > dualTol) return true;
  }
  return false;
}

EngineResult OuterApprox::solve() {
  ++runs_;
  // Every run gets what is left of the time limit.
  const double limit = p_.dblControl(ca::kTimeLimit);
  ControlOverride timeLeft(p_, ca::kTimeLimit, limit < kInf ? std::max(0.0, limit - time_) : kInf);
  EngineResult r = runHighs(p_, w_, opts_);
  time_ += r.time;
  simplex_ += r.simplexIters;
  barrier_ += r.barrierIters;
  nodes_ += r.nodes;
  mipSolutions_ += r.mipSolutions;
  return r;
}

EngineResult OuterApprox::run() {
  std::string message;
  if (!epigraph(message)) {
    EngineResult r;
    r.status = EngineStatus::NotConvex;
    r.message = message;
    return r;
  }
  baseRows_ = w_.nrows();
  collectBoxed();
  const double tol = p_.dblControl(ca::kPrimalFeasTol);
  // A cut at a point that misses the row by little more than the tolerance
  // must move the engine's next point, so the engine works to a tenth of it.
  ControlOverride lpTol(p_, ca::kPrimalFeasTol, std::max(1e-10, 0.1 * tol));
  ControlOverride mipTol(p_, ca::kIntFeasTol, std::max(1e-10, 0.1 * tol));
  const double timeLimit = p_.dblControl(ca::kTimeLimit);
  const auto started = std::chrono::steady_clock::now();
  std::vector<double> g(static_cast<size_t>(w_.ncols()), 0.0);

  EngineResult r;
  double maxViol = 0.0;
  int round = 0;
  std::optional<double> boxObjective;  // of the last point held by the box
  for (;; ++round) {
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (round >= kOuterApproxRounds || (timeLimit < kInf && round > 0 && elapsed >= timeLimit)) {
      bool rounds = round >= kOuterApproxRounds;
      char line[200];
      std::snprintf(line, sizeof line,
                    "Outer approximation of the quadratic rows stopped by its %s after %d rounds: the largest "
                    "violation is %g, above the tolerance %g",
                    rounds ? "round limit" : "time limit", round, maxViol, tol);
      p_.log(kMsgWarning, line);
      r.status = EngineStatus::Stopped;
      r.stopReason = rounds ? kStopIterLimit : kStopTimeLimit;
      r.hasPrimal = false;
      break;
    }
    applyBox(true);
    r = solve();
    if (r.status == EngineStatus::Infeasible && !boxed_.empty()) {
      // The cuts hold for every feasible point, the box does not: without
      // it, an infeasible master proves the model infeasible.
      applyBox(false);
      EngineResult free = solve();
      if (free.status != EngineStatus::Infeasible) {
        if (box_ < kLastBox) {
          box_ *= kBoxGrowth;
          continue;
        }
        char line[200];
        std::snprintf(line, sizeof line,
                      "Outer approximation of the quadratic rows: no point with columns within +-%g satisfies the "
                      "model; it is taken as infeasible",
                      kLastBox);
        p_.log(kMsgWarning, line);
      }
      r = free;
      r.status = EngineStatus::Infeasible;
      r.hasPrimal = r.hasDual = false;
      break;
    }
    if (r.status != EngineStatus::Optimal) {
      // Stopped, cut off, unbounded or failed: a point is kept only when it
      // satisfies the quadratic rows.
      if (r.hasPrimal) {
        maxViol = 0.0;
        for (const QuadRow &qr : quads_) maxViol = std::max(maxViol, violation(w_, qr, r.x.data(), g));
        if (maxViol > tol) r.hasPrimal = false;
      }
      break;
    }
    maxViol = 0.0;
    int cuts = 0;
    for (size_t k = 0; k < quads_.size(); ++k) {
      double v = violation(w_, quads_[k], r.x.data(), g);
      maxViol = std::max(maxViol, v);
      if (v > tol) {
        cutScale_.push_back(addCut(w_, quads_[k], r.x.data(), g));
        cutOwner_.push_back(static_cast<int>(k));
        ++cuts;
      }
    }
    if (cuts > 0) continue;
    // A point held by the box is optimal when the box does not bind: the
    // reduced costs of the columns at it vanish, or (without duals) a larger
    // box gave no better objective.
    if (touchesBox(r)) {
      bool improved = !boxObjective || w_.sense * (*boxObjective - r.objective) >
                                          1e-9 * std::max(1.0, std::fabs(r.objective));
      if (!improved) break;
      if (box_ < kLastBox) {
        boxObjective = r.objective;
        box_ *= kBoxGrowth;
        continue;
      }
      char line[200];
      std::snprintf(line, sizeof line,
                    "Outer approximation of the quadratic rows: the objective still improves with columns at "
                    "+-%g; the problem is taken as unbounded",
                    kLastBox);
      p_.log(kMsgWarning, line);
      r.status = EngineStatus::Unbounded;
      r.hasPrimal = false;
      r.hasDual = false;
    }
    break;
  }
  return finish(std::move(r), maxViol);
}

// The result in the model's own columns and rows.
EngineResult OuterApprox::finish(EngineResult r, double maxViol) {
  const size_t n = static_cast<size_t>(m_.ncols()), rws = static_cast<size_t>(m_.nrows());
  if (r.hasPrimal) {
    for (const QuadRow &qr : quads_)
      if (static_cast<size_t>(qr.row) < rws && r.rowAct.size() > static_cast<size_t>(qr.row))
        r.rowAct[static_cast<size_t>(qr.row)] = activity(w_, qr, r.x.data());
    r.x.resize(n);
    r.rowAct.resize(rws);
    r.objective = m_.offset + 0.5 * quadValue(m_.q, r.x.data());
    for (size_t j = 0; j < n; ++j) r.objective += m_.cost[j] * r.x[j];
  }
  if (r.hasDual) {
    std::vector<double> sum(quads_.size(), 0.0);
    for (size_t k = 0; k < cutOwner_.size(); ++k) {
      size_t row = static_cast<size_t>(baseRows_) + k;
      if (row < r.rowDual.size()) sum[static_cast<size_t>(cutOwner_[k])] += r.rowDual[row] / cutScale_[k];
    }
    for (size_t k = 0; k < quads_.size(); ++k)
      if (static_cast<size_t>(quads_[k].row) < rws) r.rowDual[static_cast<size_t>(quads_[k].row)] = sum[k];
    r.rowDual.resize(rws);
    r.colDual.resize(n);
  }
  if (r.hasPrimalRay) r.primalRay.resize(n);
  r.hasDualRay = false;
  r.dualRay.clear();
  r.hasBasis = false;
  r.rowstat.clear();
  r.colstat.clear();
  r.maxPrimalInfeas = std::max(r.maxPrimalInfeas, maxViol);
  r.time = time_;
  r.simplexIters = simplex_;
  r.barrierIters = barrier_;
  r.nodes = nodes_;
  r.mipSolutions = mipSolutions_;
  char line[200];
  std::snprintf(line, sizeof line,
                "Outer approximation of %zu quadratic rows: %d engine runs, %zu cuts, largest violation %g",
                quads_.size(), runs_, cutOwner_.size(), maxViol);
  p_.log(kMsgInfo, line);
  return r;
}

}  // namespace

EngineResult runHighsModel(Problem &p, const EngineModel &m, const EngineOptions &o) {
  if (m.qrows.empty() && (m.q.empty() || !m.isMip())) return runHighs(p, m, o);
  return OuterApprox(p, m, o).run();
}

}  // namespace zrnx
