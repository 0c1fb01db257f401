/*
 * Writes the problem's log lines to a file, copies and clears the stored results of a solve, and
 * evaluates objective, row slacks and reduced costs at a point straight from the problem store.
 * The evaluators read each quadratic part as a map keyed by a column pair, with each off-diagonal
 * pair stored once, so such an entry counts twice in a quadratic form.
 */
#include "core/results.hpp"

#include "core/store.hpp"

namespace zrnx {

bool LogFile::open(const std::string &path) {
  close();
  // Append mode keeps earlier contents; the previous file is closed first, so a failed open leaves
  // no file open.
  f_ = std::fopen(path.c_str(), "a");
  return f_ != nullptr;
}

void LogFile::close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

void LogFile::write(const char *text, int len) {
  if (!f_) return;
  if (len > 0) std::fwrite(text, 1, static_cast<size_t>(len), f_);
  std::fputc('\n', f_);
  // Flushing after each line makes each line reach the file as soon as it is written.
  std::fflush(f_);
}

void SolveResults::copyFrom(const SolveResults &o) {
  haveLp = o.haveLp;
  haveDuals = o.haveDuals;
  x = o.x;
  slack = o.slack;
  dual = o.dual;
  dj = o.dj;
  haveMip = o.haveMip;
  mipx = o.mipx;
  mipslack = o.mipslack;
  haveBasis = o.haveBasis;
  rowstat = o.rowstat;
  colstat = o.colstat;
  havePrimalRay = o.havePrimalRay;
  haveDualRay = o.haveDualRay;
  primalRay = o.primalRay;
  dualRay = o.dualRay;
  unbvec = o.unbvec;
  haveBarrier = o.haveBarrier;
  barHaveDuals = o.barHaveDuals;
  barx = o.barx;
  barslack = o.barslack;
  bardual = o.bardual;
  bardj = o.bardj;
  barStatus = o.barStatus;
  version = o.version;
  haveStartBasis = o.haveStartBasis;
  startRowstat = o.startRowstat;
  startColstat = o.startColstat;
  mipStarts = o.mipStarts;
}

void SolveResults::clearSolution() {
  // The start basis, the MIP starts, the version and barStatus are kept; only the solution flags,
  // the solution vectors and unbvec are reset.
  haveLp = haveDuals = haveMip = haveBasis = havePrimalRay = haveDualRay = haveBarrier = barHaveDuals = false;
  barx.clear();
  barslack.clear();
  bardual.clear();
  bardj.clear();
  x.clear();
  slack.clear();
  dual.clear();
  dj.clear();
  mipx.clear();
  mipslack.clear();
  rowstat.clear();
  colstat.clear();
  primalRay.clear();
  dualRay.clear();
  unbvec = -1;
}

namespace {

// sum over the upper triangle of a symmetric matrix: x'Qx.
double quadForm(const QMatrix &q, const double *x) {
  double v = 0.0;
  for (const auto &[key, val] : q) {
    double t = val * x[key.first] * x[key.second];
    // Example: entries (0,0) = 1 and (0,1) = 3 at x = (2, 1) give 1·2·2 + 2·3·2·1 = 16.
    v += key.first == key.second ? t : 2.0 * t;
  }
  return v;
}

}  // namespace

double objectiveValue(const ProblemStore &s, int k, const double *x) {
  const Objective &o = s.objectives[static_cast<size_t>(k)];
  double v = o.constant;
  for (int j = 0; j < s.ncols(); ++j) v += o.coef[static_cast<size_t>(j)] * x[j];
  // Only objective 0 carries the quadratic part; the 1/2 factor makes Qx its gradient.
  if (k == 0 && !s.qobj.empty()) v += 0.5 * quadForm(s.qobj, x);
  return v;
}

void computeSlacks(const ProblemStore &s, const double *x, double *slack) {
  for (int i = 0; i < s.nrows(); ++i) {
    double a = 0.0;
    for (const MatEntry &e : s.rows[static_cast<size_t>(i)]) a += e.val * x[e.col];
    auto q = s.qrows.find(i);
    // A row's quadratic part enters its activity without the 1/2 factor used for the objective.
    if (q != s.qrows.end()) a += quadForm(q->second, x);
    slack[i] = s.rhs[static_cast<size_t>(i)] - a;
  }
}

void computeReducedCosts(const ProblemStore &s, const double *y, const double *x, double *dj) {
  const int n = s.ncols();
  for (int j = 0; j < n; ++j) dj[j] = s.objectives[0].coef[static_cast<size_t>(j)];
  if (x) {
    for (const auto &[key, val] : s.qobj) {
      // Each stored pair (i, j) adds Q_ij x_j to dj_i and, off the diagonal, Q_ij x_i to dj_j,
      // which together give (Qx) for the symmetric matrix.
      dj[key.first] += val * x[key.second];
      if (key.first != key.second) dj[key.second] += val * x[key.first];
    }
  }
  for (int i = 0; i < s.nrows(); ++i) {
    // A null y counts as all zero, and rows with a zero dual change nothing and are skipped.
    double yi = y ? y[i] : 0.0;
    if (yi == 0.0) continue;
    for (const MatEntry &e : s.rows[static_cast<size_t>(i)]) dj[e.col] -= yi * e.val;
    auto q = s.qrows.find(i);
    if (x && q != s.qrows.end()) {
      for (const auto &[key, val] : q->second) {
        // gradient of x'Qx is 2 Q x
        dj[key.first] -= yi * 2.0 * val * x[key.second];
        if (key.first != key.second) dj[key.second] -= yi * 2.0 * val * x[key.first];
      }
    }
  }
}

}  // namespace zrnx
