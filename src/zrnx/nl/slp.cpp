// Successive linear programming on one warm-started LP (see slp.hpp).
//
// The LP has the problem's columns first, then the error columns: e+ for
// each row with a lower limit, e- for each row with an upper limit.  Its
// matrix has the Jacobian's pattern (duplicate triplets summed into one
// entry); the entries of nonlinear rows, the costs, the row limits and the
// column bounds change from one iteration to the next, so the engine starts
// every solve from the basis of the previous one.
#include "nl/slp.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <map>

#include "core/catable.hpp"
#include "highs/warmlp.hpp"
#include "nl/nlcallbacks.hpp"
#include "nl/nlpmodel.hpp"

namespace zrnx::nl {

namespace {

constexpr double kInf = 1e20;
// A feasible point whose minimised objective is below minus this is taken
// as evidence that the objective is unbounded.
constexpr double kUnboundedObjective = 1e13;

bool finiteLimit(double v) { return v > -kInf && v < kInf; }

double rowViolation(double c, double lb, double ub) {
  if (finiteLimit(lb) && c < lb) return lb - c;
  if (finiteLimit(ub) && c > ub) return c - ub;
  return 0.0;
}

struct Point {
  std::vector<double> x, c;
  double f = 0.0;        // the objective as the user wrote it
  double phi = 0.0;      // sense * f, the minimised one
  double viol = 0.0;     // sum of the rows' violations
  double maxViol = 0.0;  // largest violation of a row
};

class SlpRun {
 public:
  SlpRun(NlpModel &model, const NlpRunOptions &opt, const SlpSettings &set)
      : md_(model), opt_(opt), set_(set), n_(model.n), m_(model.m) {}
  NlpResult run(const std::vector<double> &x0);

 private:
  bool evaluate(Point &p);
  double merit(const Point &p) const { return p.phi + mu_ * p.viol; }
  void buildLp(const Point &p);
  bool linearise(const Point &p);
  void setRowLimits(const Point &p);
  void setStepBounds(const Point &p);
  double kktResidual(const Point &p) const;
  void cascade(std::vector<double> &x);
  void clampToBounds(std::vector<double> &x) const;
  double elapsed() const;
  bool timeUp() const { return opt_.timeLimit > 0 && elapsed() >= opt_.timeLimit; }
  bool stopAsked() const { return (opt_.stopRequested && opt_.stopRequested()) || timeUp(); }
  void log(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
  NlpResult finish(NlpOutcome outcome, const Point &p, const std::string &why);
  // The iteration events: true from beginIteration asks to stop; an
  // iteration begun is ended once, by endIteration or by finish.
  bool beginIteration();
  bool endIteration();

  NlpModel &md_;
  const NlpRunOptions &opt_;
  const SlpSettings &set_;
  const int n_, m_;
  WarmLp lp_;
  int ncolsLp_ = 0;
  std::vector<int> plusCol_, minusCol_;  // error columns of each row, -1 for none
  std::vector<int> slotOf_;              // per Jacobian triplet: its matrix entry
  std::vector<int> slotRow_, slotCol_;   // per matrix entry
  std::vector<double> slotVal_, jac_, grad_;
  std::vector<char> nonlinearCol_;       // columns with curvature somewhere
  std::vector<double> step_;             // step bound of each column
  std::vector<double> lastStep_;         // the last accepted step
  std::vector<double> lpLo_, lpHi_, lpCost_;
  std::vector<double> rowDual_, colDual_;  // of the last LP, in its own (minimising) sense
  double mu_ = 1.0;
  int iterations_ = 0;
  NlEvents *ev_ = opt_.events;
  bool inIteration_ = false, constructed_ = false;
  std::vector<double> firstStep_;  // the step bounds the run began with
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

double SlpRun::elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SlpRun::log(const char *fmt, ...) {
  if (!opt_.log) return;
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  opt_.log(line);
}

bool SlpRun::evaluate(Point &p) {
  p.c.assign(static_cast<size_t>(m_), 0.0);
  if (!md_.objective(p.x.data(), p.f) || (m_ > 0 && !md_.rows(p.x.data(), p.c.data()))) return false;
  p.phi = md_.objsense * p.f;
  p.viol = p.maxViol = 0.0;
  for (size_t i = 0; i < p.c.size(); ++i) {
    const double v = rowViolation(p.c[i], md_.rowlb[i], md_.rowub[i]);
    p.viol += v;
    p.maxViol = std::max(p.maxViol, v);
  }
  return true;
}

void SlpRun::clampToBounds(std::vector<double> &x) const {
  for (size_t j = 0; j < x.size(); ++j) x[j] = std::min(std::max(x[j], md_.collb[j]), md_.colub[j]);
}

// Newton's method on each determined column alone, until its row is within
// its limits.  A column whose row cannot be evaluated or does not depend on
// it keeps the value it had.
void SlpRun::cascade(std::vector<double> &x) {
  if (!set_.cascade || set_.detrow.empty()) return;
  if (ev_ && ev_->cascadeStart()) return;
  std::vector<double> c(static_cast<size_t>(m_));
  for (int j = 0; j < n_ && static_cast<size_t>(j) < set_.detrow.size(); ++j) {
    const int r = set_.detrow[static_cast<size_t>(j)];
    if (r < 0 || r >= m_) continue;
    const size_t ju = static_cast<size_t>(j), ru = static_cast<size_t>(r);
    if (ev_ && ev_->cascadeVar(j)) continue;
    const double kept = x[ju];
    bool met = false;
    for (int t = 0; t < set_.cascadeLimit; ++t) {
      if (!md_.rows(x.data(), c.data())) break;
      double target = c[ru];
      if (finiteLimit(md_.rowlb[ru]) && c[ru] < md_.rowlb[ru]) target = md_.rowlb[ru];
      else if (finiteLimit(md_.rowub[ru]) && c[ru] > md_.rowub[ru]) target = md_.rowub[ru];
      const double resid = c[ru] - target;
      met = std::fabs(resid) <= 1e-3 * opt_.feasTol;
      if (met) break;
      if (!md_.jacobian(x.data(), jac_.data())) break;
      double deriv = 0.0;
      for (size_t k = 0; k < md_.jacRow.size(); ++k)
        if (md_.jacRow[k] == r && md_.jacCol[k] == j) deriv += jac_[k];
      if (std::fabs(deriv) < 1e-12) break;
      const double before = x[ju];
      x[ju] = std::min(std::max(before - resid / deriv, md_.collb[ju]), md_.colub[ju]);
      if (x[ju] == before) break;
    }
    // The row could not be met: the column stays where the steps left it,
    // or goes back when a callback asks so.
    if (!met && ev_ && ev_->cascadeVarFail(j)) x[ju] = kept;
  }
  if (ev_) ev_->cascadeEnd();
}

void SlpRun::buildLp(const Point &p) {
  const size_t n = static_cast<size_t>(n_), m = static_cast<size_t>(m_);
  grad_.assign(n, 0.0);
  jac_.assign(md_.jacRow.size(), 0.0);
  // Matrix entries: one per distinct (row, column) of the Jacobian's pattern.
  std::map<std::pair<int, int>, int> slot;
  slotOf_.resize(md_.jacRow.size());
  for (size_t k = 0; k < md_.jacRow.size(); ++k) {
    auto [it, added] = slot.try_emplace({md_.jacRow[k], md_.jacCol[k]}, static_cast<int>(slot.size()));
    slotOf_[k] = it->second;
  }
  slotRow_.assign(slot.size(), 0);
  slotCol_.assign(slot.size(), 0);
  for (const auto &[rc, s] : slot) {
    slotRow_[static_cast<size_t>(s)] = rc.first;
    slotCol_[static_cast<size_t>(s)] = rc.second;
  }
  slotVal_.assign(slot.size(), 0.0);
  // Columns with curvature: those in the pattern of the Hessian.
  nonlinearCol_.assign(n, 0);
  for (size_t k = 0; k < md_.hessRow.size(); ++k) {
    nonlinearCol_[static_cast<size_t>(md_.hessRow[k])] = 1;
    nonlinearCol_[static_cast<size_t>(md_.hessCol[k])] = 1;
  }
  // Error columns.
  plusCol_.assign(m, -1);
  minusCol_.assign(m, -1);
  ncolsLp_ = n_;
  for (size_t i = 0; i < m; ++i) {
    if (finiteLimit(md_.rowlb[i])) plusCol_[i] = ncolsLp_++;
    if (finiteLimit(md_.rowub[i])) minusCol_[i] = ncolsLp_++;
  }
  // The matrix row by row; its values are set by the first linearisation.
  std::vector<std::vector<std::pair<int, double>>> rows(m);
  for (const auto &[rc, s] : slot) rows[static_cast<size_t>(rc.first)].push_back({rc.second, 0.0});
  std::vector<int> start(m + 1, 0), index;
  std::vector<double> value;
  for (size_t i = 0; i < m; ++i) {
    start[i] = static_cast<int>(index.size());
    for (const auto &[col, v] : rows[i]) {
      index.push_back(col);
      value.push_back(v);
    }
    if (plusCol_[i] >= 0) {
      index.push_back(plusCol_[i]);
      value.push_back(1.0);
    }
    if (minusCol_[i] >= 0) {
      index.push_back(minusCol_[i]);
      value.push_back(-1.0);
    }
  }
  start[m] = static_cast<int>(index.size());
  const size_t nlp = static_cast<size_t>(ncolsLp_);
  lpCost_.assign(nlp, 0.0);
  std::vector<double> lo(nlp, 0.0), hi(nlp, kInf), rlo(m, -kInf), rhi(m, kInf);
  for (size_t j = 0; j < n; ++j) {
    lo[j] = md_.collb[j];
    hi[j] = md_.colub[j];
  }
  lp_.load(ncolsLp_, m_, lpCost_.data(), lo.data(), hi.data(), rlo.data(), rhi.data(), start, index, value);

  // First step bounds: the column's own, the common one, or the size of its
  // starting value.  Columns without curvature are limited only to keep the
  // LP bounded; their bounds grow whenever a step reaches them.
  step_.assign(n, 0.0);
  for (size_t j = 0; j < n; ++j) {
    double s = j < set_.colStepBound.size() ? set_.colStepBound[j] : 0.0;
    if (s <= 0) s = set_.initStepBound;
    if (s <= 0) s = std::max(1.0, std::fabs(p.x[j]));
    step_[j] = nonlinearCol_[j] ? s : 100.0 * s;
  }
  firstStep_ = step_;
  lastStep_.assign(n, 0.0);
  // Every entry is written once: the linear rows' values never change.
  for (size_t s = 0; s < slotVal_.size(); ++s) slotVal_[s] = std::numeric_limits<double>::quiet_NaN();
}

bool SlpRun::linearise(const Point &p) {
  if (!md_.objGradient(p.x.data(), grad_.data())) return false;
  if (!jac_.empty() && !md_.jacobian(p.x.data(), jac_.data())) return false;
  std::vector<double> v(slotVal_.size(), 0.0);
  for (size_t k = 0; k < jac_.size(); ++k) v[static_cast<size_t>(slotOf_[k])] += jac_[k];
  for (size_t s = 0; s < v.size(); ++s)
    if (!(v[s] == slotVal_[s])) {  // also the first time, when slotVal_ is NaN
      lp_.setCoef(slotRow_[s], slotCol_[s], v[s]);
      slotVal_[s] = v[s];
    }
  for (size_t j = 0; j < static_cast<size_t>(n_); ++j) lpCost_[j] = md_.objsense * grad_[j];
  for (size_t j = static_cast<size_t>(n_); j < lpCost_.size(); ++j) lpCost_[j] = mu_;
  lp_.setCosts(lpCost_.data());
  setRowLimits(p);
  setStepBounds(p);
  return true;
}

// Row limits of the linearisation through p with the Jacobian last set:
// lb - c(p) + J p <= J x <= ub - c(p) + J p.
void SlpRun::setRowLimits(const Point &p) {
  std::vector<double> shift(static_cast<size_t>(m_), 0.0), rlo(shift.size()), rhi(shift.size());
  for (size_t s = 0; s < slotVal_.size(); ++s)
    shift[static_cast<size_t>(slotRow_[s])] += slotVal_[s] * p.x[static_cast<size_t>(slotCol_[s])];
  for (size_t i = 0; i < shift.size(); ++i) {
    const double k = shift[i] - p.c[i];
    rlo[i] = finiteLimit(md_.rowlb[i]) ? md_.rowlb[i] + k : -kInf;
    rhi[i] = finiteLimit(md_.rowub[i]) ? md_.rowub[i] + k : kInf;
  }
  lp_.setRowBounds(rlo.data(), rhi.data());
}

// How far p is from a first-order point, with the multipliers of the LP
// just solved at p (its costs and matrix are the derivatives at p): the
// largest reduced cost that no column bound at p explains, and the largest
// product of a row's multiplier with the row's distance from the limit the
// multiplier stands for.
double SlpRun::kktResidual(const Point &p) const {
  double r = 0.0;
  const std::vector<double> &rc = colDual_;
  for (size_t j = 0; j < rc.size(); ++j) {
    double v = std::fabs(rc[j]);
    if (p.x[j] <= md_.collb[j] + opt_.feasTol) v = std::max(-rc[j], 0.0);  // minimising: rc >= 0 holds at a lower bound
    if (p.x[j] >= md_.colub[j] - opt_.feasTol) v = std::min(v, std::max(rc[j], 0.0));
    r = std::max(r, v);
  }
  for (size_t i = 0; i < rowDual_.size(); ++i) {
    const double y = rowDual_[i];
    if (y == 0.0) continue;
    const double limit = y > 0 ? md_.rowlb[i] : md_.rowub[i];
    r = std::max(r, finiteLimit(limit) ? std::fabs(y) * std::fabs(p.c[i] - limit) : std::fabs(y) * kInf);
  }
  return r;
}

void SlpRun::setStepBounds(const Point &p) {
  const size_t nlp = static_cast<size_t>(ncolsLp_);
  lpLo_.assign(nlp, 0.0);
  lpHi_.assign(nlp, kInf);
  for (size_t j = 0; j < static_cast<size_t>(n_); ++j) {
    lpLo_[j] = std::max(md_.collb[j], p.x[j] - step_[j]);
    lpHi_[j] = std::min(md_.colub[j], p.x[j] + step_[j]);
  }
  lp_.setColBounds(lpLo_.data(), lpHi_.data());
}

bool SlpRun::beginIteration() {
  inIteration_ = true;
  return ev_ && ev_->iterStart(iterations_);
}

bool SlpRun::endIteration() {
  if (!inIteration_) return false;
  inIteration_ = false;
  return ev_ && ev_->iterEnd(iterations_);
}

NlpResult SlpRun::finish(NlpOutcome outcome, const Point &p, const std::string &why) {
  endIteration();
  if (ev_) {
    if (constructed_) ev_->destroy();
    ev_->slpEnd();
  }
  NlpResult r;
  r.outcome = outcome;
  r.x = p.x;
  r.rowActivity = p.c;
  r.objective = p.f;
  r.feasible = p.c.size() == static_cast<size_t>(m_) && p.maxViol <= opt_.feasTol;
  r.iterations = iterations_;
  r.message = why;
  // Duals of the last LP, turned to the sense of the user's objective.
  r.rowDual.assign(static_cast<size_t>(m_), 0.0);
  r.reducedCost.assign(static_cast<size_t>(n_), 0.0);
  for (size_t i = 0; i < r.rowDual.size() && i < rowDual_.size(); ++i) r.rowDual[i] = md_.objsense * rowDual_[i];
  for (size_t j = 0; j < r.reducedCost.size() && j < colDual_.size(); ++j)
    r.reducedCost[j] = md_.objsense * colDual_[j];
  log("SLP: %s after %d iterations (%lld LP iterations, %.3f s)", why.c_str(), iterations_,
      static_cast<long long>(lp_.totalIterations()), elapsed());
  return r;
}

NlpResult SlpRun::run(const std::vector<double> &x0) {
  const size_t n = static_cast<size_t>(n_);
  Point cur;
  cur.x = x0;
  cur.x.resize(n, 0.0);
  clampToBounds(cur.x);
  if (ev_ && ev_->slpStart()) return finish(NlpOutcome::Stopped, cur, "stopped on request");
  jac_.assign(md_.jacRow.size(), 0.0);
  cascade(cur.x);
  if (!evaluate(cur))
    return finish(NlpOutcome::Error, cur, "the problem cannot be evaluated at the starting point: " +
                                              md_.lastEvalError());
  buildLp(cur);
  constructed_ = true;
  if (ev_) ev_->construct();
  if (!md_.objGradient(cur.x.data(), grad_.data()))
    return finish(NlpOutcome::Error, cur, "the objective's gradient cannot be evaluated at the starting point: " +
                                              md_.lastEvalError());
  double gmax = 0.0;
  for (double g : grad_) gmax = std::max(gmax, std::fabs(g));
  mu_ = set_.penalty > 0 ? set_.penalty : std::max(1.0, 10.0 * gmax);
  // The optimality tolerance is relative to the size of the objective's
  // gradient at the start.
  const double gradScale = gmax;
  const int maxIterations = opt_.maxIterations > 0 ? opt_.maxIterations : 1000;
  log("SLP: %d columns (%d with curvature), %d rows, %d error columns", n_,
      static_cast<int>(std::count(nonlinearCol_.begin(), nonlinearCol_.end(), 1)), m_, ncolsLp_ - n_);
  log("SLP:  iter      objective       violation  penalty   step      ratio");

  const std::function<bool()> stop = [this] { return stopAsked(); };
  int errorStreak = 0;
  double stallViol = kInf;  // violation when the current stall began
  int stallSince = 0;
  Point trial, corrected;
  std::vector<double> d(n);
  bool samePoint = false;  // the point of the last linearisation (a step rejected, the penalty raised)
  while (true) {
    if (endIteration() || stopAsked())
      return finish(NlpOutcome::Stopped, cur, timeUp() ? "stopped by the time limit" : "stopped on request");
    if (iterations_ >= maxIterations) return finish(NlpOutcome::Stopped, cur, "stopped by the iteration limit");
    if (beginIteration()) return finish(NlpOutcome::Stopped, cur, "stopped on request");
    if (ev_ && ev_->preUpdateLinearization(samePoint)) step_ = firstStep_;
    samePoint = true;
    if (!linearise(cur)) {
      if (ev_) ev_->coefEvalError(-1, -1);
      return finish(NlpOutcome::Error, cur, "derivatives cannot be evaluated: " + md_.lastEvalError());
    }
    const double left = opt_.timeLimit > 0 ? opt_.timeLimit - elapsed() : 0.0;
    const WarmLp::Status st = lp_.solve(stop, left);
    ++iterations_;
    if (st == WarmLp::Status::Stopped || st == WarmLp::Status::TimeLimit)
      return finish(NlpOutcome::Stopped, cur, timeUp() ? "stopped by the time limit" : "stopped on request");
    if (st != WarmLp::Status::Optimal)
      return finish(NlpOutcome::Error, cur, "the engine could not solve a linearised problem");
    const std::vector<double> &xl = lp_.x();
    rowDual_.assign(lp_.rowDual().begin(), lp_.rowDual().end());
    colDual_.assign(lp_.colDual().begin(), lp_.colDual().begin() + n_);

    double err = 0.0, predObj = 0.0, used = 0.0;
    bool atStepBound = false;
    for (size_t j = n; j < xl.size(); ++j) err += xl[j];
    for (size_t j = 0; j < n; ++j) {
      d[j] = xl[j] - cur.x[j];
      predObj -= md_.objsense * grad_[j] * d[j];
      if (!nonlinearCol_[j]) continue;
      used = std::max(used, std::fabs(d[j]) / step_[j]);
      // At a step bound: within rounding of a limit of the LP that is a
      // step bound and not the column's own bound.
      const double tol = 1e-9 * (lpHi_[j] - lpLo_[j]) + 1e-15 * std::max(1.0, std::fabs(cur.x[j]));
      if ((lpHi_[j] < md_.colub[j] && xl[j] >= lpHi_[j] - tol) || (lpLo_[j] > md_.collb[j] && xl[j] <= lpLo_[j] + tol))
        atStepBound = true;
    }
    const double pred = predObj + mu_ * (cur.viol - err);

    // The penalty weight grows when the LP pays for errors it could have
    // avoided within its step bounds, or keeps paying for them.
    errorStreak = err > opt_.feasTol ? errorStreak + 1 : 0;
    if (mu_ < set_.maxPenalty && ((err > opt_.feasTol && !atStepBound) || errorStreak >= 5)) {
      mu_ = std::min(mu_ * set_.penaltyGrow, set_.maxPenalty);
      errorStreak = 0;
      log("SLP: %5d  penalty weight raised to %.1e", iterations_, mu_);
      continue;
    }

    // First-order stationarity: the multipliers of the LP make p a KKT
    // point, or the LP finds no decrease of the merit with room left inside
    // its step bounds.
    const double kktTol = opt_.optTol * std::max(1.0, gradScale);
    const bool stationary = (cur.maxViol <= opt_.feasTol && kktResidual(cur) <= kktTol) ||
                            (!atStepBound && pred <= 1e-13 * (1.0 + std::fabs(merit(cur))));
    // An infeasible point whose violation no longer falls: the penalty
    // weight grows, and at its largest the point is one of least
    // infeasibility.
    if (cur.maxViol > opt_.feasTol) {
      if (cur.viol < 0.999 * stallViol) {
        stallViol = cur.viol;
        stallSince = iterations_;
      } else if (iterations_ - stallSince >= 10) {
        if (mu_ >= set_.maxPenalty)
          return finish(NlpOutcome::LocallyInfeasible, cur, "converged to a point of least infeasibility");
        mu_ = std::min(mu_ * set_.penaltyGrow, set_.maxPenalty);
        stallSince = iterations_;
        log("SLP: %5d  penalty weight raised to %.1e", iterations_, mu_);
        continue;
      }
    }
    if (stationary) {
      if (cur.maxViol <= opt_.feasTol) return finish(NlpOutcome::LocalOptimal, cur, "converged to a local optimum");
      if (mu_ >= set_.maxPenalty)
        return finish(NlpOutcome::LocallyInfeasible, cur, "converged to a point of least infeasibility");
      mu_ = std::min(mu_ * set_.penaltyGrow, set_.maxPenalty);
      log("SLP: %5d  penalty weight raised to %.1e", iterations_, mu_);
      continue;
    }

    trial.x = xl;
    trial.x.resize(n);
    clampToBounds(trial.x);
    cascade(trial.x);
    const bool evaluated = evaluate(trial);
    if (!evaluated && ev_ && ev_->coefEvalError(-1, -1))
      return finish(NlpOutcome::Stopped, cur, "stopped on request");
    // Near convergence both decreases reach the rounding noise of the merit
    // (of the objective and of the rows, weighted by the penalty); the guard
    // keeps their ratio meaningful there.
    double rowSize = 0.0;
    for (double c : cur.c) rowSize += std::max(1.0, std::fabs(c));
    const double noise = 1e-14 * (1.0 + std::fabs(cur.phi) + mu_ * rowSize);
    double ratio = evaluated ? (merit(cur) - merit(trial) + noise) / (pred + noise) : -1.0;
    // A second-order correction when the rows' curvature spoils the step:
    // the same LP with the rows linearised through the trial point (the
    // Jacobian of x_k kept) pulls the step back onto the curved rows, so
    // that steps along them are not cut short.
    if (evaluated && ratio < 0.75 && trial.maxViol > opt_.feasTol) {
      setRowLimits(trial);
      const double leftSoc = opt_.timeLimit > 0 ? opt_.timeLimit - elapsed() : 0.0;
      if (lp_.solve(stop, leftSoc) == WarmLp::Status::Optimal) {
        corrected.x.assign(lp_.x().begin(), lp_.x().begin() + n_);
        clampToBounds(corrected.x);
        cascade(corrected.x);
        if (evaluate(corrected)) {
          const double r2 = (merit(cur) - merit(corrected) + noise) / (pred + noise);
          if (r2 > ratio) {
            std::swap(trial, corrected);
            ratio = r2;
            for (size_t j = 0; j < n; ++j) d[j] = trial.x[j] - cur.x[j];
          }
        }
      }
    }
    double stepMax = 0.0;
    for (size_t j = 0; j < n; ++j)
      if (nonlinearCol_[j]) stepMax = std::max(stepMax, step_[j]);

    if (evaluated && ratio >= set_.acceptRatio) {
      bool small = true;
      for (size_t j = 0; j < n; ++j) {
        const double dj = trial.x[j] - cur.x[j];
        const double ta = j < set_.colXTolAbs.size() && set_.colXTolAbs[j] >= 0 ? set_.colXTolAbs[j] : set_.xTolAbs;
        const double tr = j < set_.colXTolRel.size() && set_.colXTolRel[j] >= 0 ? set_.colXTolRel[j] : set_.xTolRel;
        const double xTol = ta + tr * std::fabs(cur.x[j]);
        // Small only where the step bound left room for ten times more.
        if (std::fabs(dj) > xTol || step_[j] <= 10 * xTol) small = false;
        const bool reached = std::fabs(d[j]) >= 0.9 * step_[j];
        if (nonlinearCol_[j] && ev_ && ev_->has(kNlCb_itervar) && ev_->iterVar(static_cast<int>(j))) {
          // A callback holds the column's step bound.
        } else if (!nonlinearCol_[j]) {
          if (reached) step_[j] *= set_.stepGrow;
        } else if (reached && dj * lastStep_[j] < 0) {
          step_[j] *= set_.stepShrink;  // the column turns back: damp its oscillation
        } else if (ratio > 0.75 && reached) {
          step_[j] *= set_.stepGrow;
        } else if (ratio < 0.25) {
          step_[j] *= set_.stepShrink;
        }
        lastStep_[j] = dj;
      }
      const bool objSettled = std::fabs(trial.f - cur.f) <= set_.objTolAbs + set_.objTolRel * std::fabs(cur.f);
      std::swap(cur, trial);
      samePoint = false;
      log("SLP: %5d  % .10e  %.2e  %.1e  %.2e  % .2e", iterations_, cur.f, cur.maxViol, mu_, stepMax, ratio);
      if (endIteration()) return finish(NlpOutcome::Stopped, cur, "stopped on request");
      if (opt_.onIteration && opt_.onIteration(iterations_, cur.x.data()))
        return finish(NlpOutcome::Stopped, cur, "stopped on request");
      if (cur.maxViol <= opt_.feasTol && cur.phi <= -kUnboundedObjective)
        return finish(NlpOutcome::Unbounded, cur, "the objective is unbounded");
      // Converged by the tolerance set: a step well inside the step bounds
      // (the LP's vertex is fixed by its rows, so this is a Newton step on
      // the active rows) that moved nothing and changed nothing.
      if (small && objSettled && cur.maxViol <= opt_.feasTol)
        return finish(NlpOutcome::LocalOptimal, cur, "converged to a local optimum");
      continue;
    }

    // Rejected: the step bounds shrink below the part of them the step used.
    const double factor = set_.stepShrink * std::max(std::min(used, 1.0), 1e-3);
    bool progress = false;
    for (size_t j = 0; j < n; ++j)
      if (nonlinearCol_[j]) {
        step_[j] *= factor;
        if (step_[j] > set_.minStepBound * std::max(1.0, std::fabs(cur.x[j]))) progress = true;
      }
    log("SLP: %5d  % .10e  %.2e  %.1e  %.2e  % .2e rejected%s", iterations_, trial.f, trial.maxViol, mu_, stepMax,
        ratio, evaluated ? "" : " (evaluation failed)");
    if (endIteration()) return finish(NlpOutcome::Stopped, cur, "stopped on request");
    if (opt_.onIteration && opt_.onIteration(iterations_, cur.x.data()))
      return finish(NlpOutcome::Stopped, cur, "stopped on request");
    if (!progress) {
      if (cur.maxViol > opt_.feasTol && mu_ >= set_.maxPenalty)
        return finish(NlpOutcome::LocallyInfeasible, cur, "converged to a point of least infeasibility");
      log("SLP: no progress; KKT residual %.2e", kktResidual(cur));
      return finish(NlpOutcome::Stopped, cur, "no progress: the step bounds shrank to nothing before convergence");
    }
  }
}

}  // namespace

SlpSettings slpSettings(const NlProblem &nl) {
  static const std::pair<double SlpSettings::*, int> kDoubles[] = {
      {&SlpSettings::initStepBound, ca::kSlpStepBound}, {&SlpSettings::minStepBound, ca::kSlpMinStepBound},
      {&SlpSettings::stepGrow, ca::kSlpStepGrow},       {&SlpSettings::stepShrink, ca::kSlpStepShrink},
      {&SlpSettings::acceptRatio, ca::kSlpAcceptRatio}, {&SlpSettings::penalty, ca::kSlpPenalty},
      {&SlpSettings::penaltyGrow, ca::kSlpPenaltyGrow}, {&SlpSettings::maxPenalty, ca::kSlpMaxPenalty},
      {&SlpSettings::xTolAbs, ca::kSlpXTolAbs},         {&SlpSettings::xTolRel, ca::kSlpXTolRel},
      {&SlpSettings::objTolAbs, ca::kSlpObjTolAbs},     {&SlpSettings::objTolRel, ca::kSlpObjTolRel},
  };
  auto value = [&](int id) -> const CaValue & { return nl.values[caIndex(findCa(id))]; };
  SlpSettings s;
  for (const auto &[field, id] : kDoubles) s.*field = value(id).d;
  s.cascade = value(ca::kSlpCascade).i != 0;
  s.cascadeLimit = static_cast<int>(value(ca::kSlpCascadeLimit).i);
  const int ncols = nl.prob ? nl.prob->store.ncols() : 0;
  for (const auto &[col, v] : nl.store.data().vars) {
    if (col < 0 || col >= ncols) continue;
    if (v.detrow >= 0) {
      s.detrow.resize(static_cast<size_t>(ncols), -1);
      s.detrow[static_cast<size_t>(col)] = v.detrow;
    }
    const double first = v.initstepbound > 0 ? v.initstepbound : v.stepbound;
    if (first > 0) {
      s.colStepBound.resize(static_cast<size_t>(ncols), 0.0);
      s.colStepBound[static_cast<size_t>(col)] = first;
    }
    const auto &sets = nl.store.data().tolsets;
    if (v.tolset > 0 && static_cast<size_t>(v.tolset) <= sets.size()) {
      const NlTolSet &t = sets[static_cast<size_t>(v.tolset - 1)];
      s.colXTolAbs.resize(static_cast<size_t>(ncols), -1.0);
      s.colXTolRel.resize(static_cast<size_t>(ncols), -1.0);
      if (t.status & 1) s.colXTolAbs[static_cast<size_t>(col)] = t.tol[0];
      if (t.status & 2) s.colXTolRel[static_cast<size_t>(col)] = t.tol[1];
    }
  }
  return s;
}

NlpResult solveWithSlp(NlpModel &model, const std::vector<double> &x0, const NlpRunOptions &opt,
                       const SlpSettings &settings) {
  return SlpRun(model, opt, settings).run(x0);
}

NlpResult solveWithSlp(NlpModel &model, const std::vector<double> &x0, const NlpRunOptions &opt) {
  return solveWithSlp(model, x0, opt, SlpSettings{});
}

}  // namespace zrnx::nl
