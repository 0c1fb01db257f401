// C entry points of solving, results and the control of a run.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/capi.hpp"
#include "core/reformulate.hpp"
#include "highs/driver.hpp"
#include "nl/nlsolve.hpp"
#include "nl/nlstore.hpp"

using namespace zrnx;

namespace {

// Bounds at or beyond this magnitude count as absent: the checks below test lb > -kInf and ub <
// kInf so that a one-sided or free column or row is only checked on its finite side.
constexpr double kInf = ZRNX_INFINITY;

// Whether the results still belong to the problem: they were made for the
// store as it stands, or a solve status is set (results are reset with the
// statuses when the problem is replaced, e.g. by a copy).
bool current(const Problem &p) {
  // Results stamped with the store's version match the model as it stands; otherwise they still
  // count as current whenever the solve status is anything other than unstarted.
  if (p.results.version == p.store.version) return true;
  return p.attrib(*findCa(ca::kSolveStatus)).i != kSolveUnstarted;
}

// The results of the last solve, checked to belong to the problem as it
// stands and to match its size.
const SolveResults &lpResults(const Problem &p, bool wantDuals) {
  const SolveResults &r = p.results;
  // Both tests are needed: haveLp says vectors exist, and current() says they belong to this
  // problem; failing here keeps callers from reading stale values.
  if (!r.haveLp || !current(p))
    fail(kErrGeneric, "No solution is available: the problem has not been solved, or its last solve found none");
  // This size check lets callers index r.x by any checked column and r.slack by any checked row
  // without running past the vectors.
  if (r.x.size() != static_cast<size_t>(p.store.ncols()) || r.slack.size() != static_cast<size_t>(p.store.nrows()))
    fail(kErrGeneric, "No solution is available: the problem has changed in size since it was solved");
  // Callers ask for duals whenever a dual or reduced cost output is non-null; an integer result
  // explains their absence with its own message.
  if (wantDuals && !r.haveDuals) {
    if (r.haveMip)
      fail(kErrGeneric, "Duals and reduced costs are not available after the solve of a problem with integer "
                        "columns or rewritten constraints");
    fail(kErrGeneric, "No dual solution is available from the last solve");
  }
  return r;
}

// The same currency and size checks as lpResults, applied to the integer vectors mipx and
// mipslack, which ZRNXloadmipsol also fills.
const SolveResults &mipResults(const Problem &p) {
  const SolveResults &r = p.results;
  if (!r.haveMip || !current(p)) fail(kErrGeneric, "No integer solution is available: the last solve found none");
  if (r.mipx.size() != static_cast<size_t>(p.store.ncols()) ||
      r.mipslack.size() != static_cast<size_t>(p.store.nrows()))
    fail(kErrGeneric, "No integer solution is available: the problem has changed in size since it was solved");
  return r;
}

// A null out means the caller does not want that array; a non-null one must have room for v.size()
// entries, since the whole vector is copied.
template <class T>
void copyVec(const std::vector<T> &v, T *out) {
  if (out) std::copy(v.begin(), v.end(), out);
}

// Only NaN is rejected, and infinite entries pass; the index in the message is zero-based, and n
// zero checks nothing.
void checkFinite(const double *v, size_t n, const char *what) {
  for (size_t k = 0; k < n; ++k)
    if (std::isnan(v[k])) fail(kErrArgument, "Entry %zu of the %s is not a number", k, what);
}

// These types must take integral values; 'R' is also handled like 'S' in primalInfeas, with its
// zero-or-threshold rule.
bool isIntegerType(char t) { return t == 'I' || t == 'B' || t == 'R'; }

// Infeasibilities of a point in the user's model.
struct Infeas {
  std::vector<double> col, row;  // primal: bound violation per column, limit violation per row
};

// Point x must hold ncols() entries; every result entry is zero or positive, zero meaning no
// violation.
Infeas primalInfeas(const ProblemStore &s, const double *x) {
  Infeas f;
  f.col.assign(static_cast<size_t>(s.ncols()), 0.0);
  f.row.assign(static_cast<size_t>(s.nrows()), 0.0);
  for (int j = 0; j < s.ncols(); ++j) {
    size_t u = static_cast<size_t>(j);
    double lb = s.lb[u], ub = s.ub[u], v = x[j];
    char t = s.coltype[u];
    // For types 'S' and 'R' a value of exactly zero is always allowed; any other value must reach
    // the threshold, e.g. lb 0, threshold 5, x 3 gives a violation of 2.
    if (t == 'S' || t == 'R') {
      if (v == 0.0) continue;
      lb = std::max(lb, s.threshold[u]);
    }
    // 'B' columns are held to [0,1] whatever their stored bounds, e.g. lb -3, ub 7 and x 2 give a
    // violation of 1.
    if (t == 'B') {
      lb = std::max(lb, 0.0);
      ub = std::min(ub, 1.0);
    }
    double viol = 0.0;
    if (lb > -kInf && v < lb) viol = lb - v;
    // The larger of the two sides is kept; with crossed bounds both can be positive, e.g. lb 4, ub
    // 2, x 3 gives max(1,1) = 1.
    if (ub < kInf && v > ub) viol = std::max(viol, v - ub);
    f.col[u] = viol;
  }
  std::vector<double> slack(static_cast<size_t>(s.nrows()));
  // Row activity is recovered as rhs minus slack, so the slack convention of computeSlacks decides
  // the activity compared with the limits.
  computeSlacks(s, x, slack.data());
  for (int i = 0; i < s.nrows(); ++i) {
    double lo, hi;
    rowLimits(s, i, lo, hi);
    double act = s.rhs[static_cast<size_t>(i)] - slack[static_cast<size_t>(i)];
    double viol = 0.0;
    if (lo > -kInf && act < lo) viol = lo - act;
    if (hi < kInf && act > hi) viol = std::max(viol, act - hi);
    f.row[static_cast<size_t>(i)] = viol;
  }
  return f;
}

// Dual infeasibilities: a reduced cost or dual whose sign does not fit the
// bound the column or row sits at (minimisation: a column at its lower
// bound needs dj >= 0, at its upper bound dj <= 0, between them dj = 0; a
// row at its upper limit needs dual <= 0, at its lower limit dual >= 0;
// maximisation flips the signs).
Infeas dualInfeas(const ProblemStore &s, const double *x, const double *y, double tol) {
  Infeas f;
  const int n = s.ncols(), m = s.nrows();
  f.col.assign(static_cast<size_t>(n), 0.0);
  f.row.assign(static_cast<size_t>(m), 0.0);
  std::vector<double> dj(static_cast<size_t>(n)), slack(static_cast<size_t>(m));
  // Reduced costs are derived here from y and x, so the given duals must hold one entry per row.
  computeReducedCosts(s, y, x, dj.data());
  computeSlacks(s, x, slack.data());
  const double sg = s.sense;
  auto infeas = [&](double v, double val, double lo, double hi) {
    // A value sits at a bound when within tol*(1+|bound|), e.g. tol 1e-6 and lo 1000 give a window
    // of about 1.001e-3.
    bool atLo = lo > -kInf && std::fabs(v - lo) <= tol * (1.0 + std::fabs(lo));
    bool atHi = hi < kInf && std::fabs(v - hi) <= tol * (1.0 + std::fabs(hi));
    // Multiplying by the sense lets one sign rule serve both minimisation and maximisation.
    double d = sg * val;
    // At both bounds, as for a fixed column or an equality row, any sign fits.
    if (atLo && atHi) return 0.0;
    if (atLo) return std::max(0.0, -d);
    if (atHi) return std::max(0.0, d);
    // Strictly between its bounds any nonzero value counts in full.
    return std::fabs(d);
  };
  for (int j = 0; j < n; ++j) {
    size_t u = static_cast<size_t>(j);
    f.col[u] = infeas(x[j], dj[u], s.lb[u], s.ub[u]);
  }
  for (int i = 0; i < m; ++i) {
    double lo, hi;
    rowLimits(s, i, lo, hi);
    double act = s.rhs[static_cast<size_t>(i)] - slack[static_cast<size_t>(i)];
    f.row[static_cast<size_t>(i)] = infeas(act, y[i], lo, hi);
  }
  return f;
}

// Starting at zero makes an empty vector give 0, which suits the nonnegative infeasibilities it is
// used on.
double maxOf(const std::vector<double> &v) {
  double m = 0.0;
  for (double d : v) m = std::max(m, d);
  return m;
}

// The point a calculation works on: the given one, or the current solution.
const double *pointOr(const Problem &p, const double *given) {
  // Given no point, a stored integer solution of the right length is preferred; otherwise
  // lpResults supplies x or fails when no LP solution is current.
  if (given) return given;
  const SolveResults &r = p.results;
  if (r.haveMip && r.mipx.size() == static_cast<size_t>(p.store.ncols())) return r.mipx.data();
  return lpResults(p, false).x.data();
}

std::mutex logFileMutex;  // ZRNXsetlogfile and the writer of the lines

// Message types of zero or below are skipped; the shared mutex keeps ZRNXsetlogfile from closing
// or replacing the file while a line is written.
void writeLogLine(ZRNXprob, void *data, const char *msg, int len, int msgtype) {
  if (msgtype <= 0) return;
  std::lock_guard lk(logFileMutex);
  static_cast<LogFile *>(data)->write(msg, len);
}

}  // namespace

// ---- solving ------------------------------------------------------------------

ZRNX_EXPORT int ZRNXoptimize(ZRNXprob prob, const char *flags, int *solvestatus, int *solstatus) {
  return callProb(prob, [&](Problem &p) {
    // Nonlinear content takes its own solver; everything else goes to the general solve in Auto
    // mode, and the statuses are read afterwards from the attributes the solve sets.
    if (hasNonlinearContent(p))
      nl::solveNonlinear(p, flags);
    else
      solveProblem(p, flags, SolveMode::Auto);
    if (solvestatus) *solvestatus = static_cast<int>(p.attrib(*findCa(ca::kSolveStatus)).i);
    if (solstatus) *solstatus = static_cast<int>(p.attrib(*findCa(ca::kSolStatus)).i);
  });
}

ZRNX_EXPORT int ZRNXlpoptimize(ZRNXprob prob, const char *flags) {
  return callProb(prob, [&](Problem &p) {
    // Nonlinear problems are rejected before LP mode is forced.
    failIfNonlinear(p, "ZRNXlpoptimize");
    solveProblem(p, flags, SolveMode::Lp);
  });
}

ZRNX_EXPORT int ZRNXmipoptimize(ZRNXprob prob, const char *flags) {
  return callProb(prob, [&](Problem &p) {
    failIfNonlinear(p, "ZRNXmipoptimize");
    solveProblem(p, flags, SolveMode::Mip);
  });
}

ZRNX_EXPORT int ZRNXinterrupt(ZRNXprob prob, int reason) {
  // Called from other threads while a solve runs: it only raises the flag
  // the engine polls and leaves the problem's last error alone.
  try {
    Problem &p = checkProb(prob);
    // A reason of zero or below becomes kStopUser, so any call stops the run; the atomic store is
    // what makes a call from another thread usable.
    p.interruptReason.store(reason > 0 ? reason : kStopUser);
    return 0;
  } catch (...) {
    // Reporting with no problem leaves the problem's last error untouched, as the comment above
    // requires.
    return reportCurrent(nullptr, nullptr);
  }
}

ZRNX_EXPORT int ZRNXsetlogfile(ZRNXprob prob, const char *filename) {
  return callProb(prob, [&](Problem &p) {
    // The lock is held across close and reopen so that writeLogLine never writes to a file being
    // replaced.
    std::lock_guard lk(logFileMutex);
    LogFile &lf = p.results.logfile;
    // Removing the old callback first keeps repeated calls from stacking writers; a null or empty
    // name then simply ends logging.
    p.callbacks.remove(kCb_message, reinterpret_cast<AnyCb>(&writeLogLine), &lf);
    lf.close();
    if (!filename || !*filename) return;
    if (!lf.open(filename)) fail(kErrArgument, "Could not open the log file '%s' for writing", filename);
    // The callback is added only after the open succeeds, with this problem's LogFile as its data
    // pointer.
    p.callbacks.add(kCb_message, reinterpret_cast<AnyCb>(&writeLogLine), &lf, -1000000, true);
  });
}

// ---- solutions ----------------------------------------------------------------

ZRNX_EXPORT int ZRNXgetlpsol(ZRNXprob prob, double *x, double *slack, double *duals, double *djs) {
  return callProb(prob, [&](Problem &p) {
    // Dual data is required only when duals or djs is non-null, so asking for x and slacks alone
    // needs no dual solution.
    const SolveResults &r = lpResults(p, duals || djs);
    copyVec(r.x, x);
    copyVec(r.slack, slack);
    copyVec(r.dual, duals);
    copyVec(r.dj, djs);
  });
}

ZRNX_EXPORT int ZRNXgetlpsolval(ZRNXprob prob, int col, int row, double *x, double *slack, double *dual,
                                double *dj) {
  return callProb(prob, [&](Problem &p) {
    // Indices are checked only for the outputs requested, so col or row may hold any value when
    // their outputs are null.
    if (x || dj) p.store.checkCol(col);
    if (slack || dual) p.store.checkRow(row);
    const SolveResults &r = lpResults(p, dual || dj);
    if (x) *x = r.x[static_cast<size_t>(col)];
    if (dj) *dj = r.dj[static_cast<size_t>(col)];
    if (slack) *slack = r.slack[static_cast<size_t>(row)];
    if (dual) *dual = r.dual[static_cast<size_t>(row)];
  });
}

ZRNX_EXPORT int ZRNXgetmipsol(ZRNXprob prob, double *x, double *slack) {
  return callProb(prob, [&](Problem &p) {
    const SolveResults &r = mipResults(p);
    copyVec(r.mipx, x);
    copyVec(r.mipslack, slack);
  });
}

ZRNX_EXPORT int ZRNXgetmipsolval(ZRNXprob prob, int col, int row, double *x, double *slack) {
  return callProb(prob, [&](Problem &p) {
    // As in ZRNXgetlpsolval, an index is checked only when its output is wanted.
    if (x) p.store.checkCol(col);
    if (slack) p.store.checkRow(row);
    const SolveResults &r = mipResults(p);
    if (x) *x = r.mipx[static_cast<size_t>(col)];
    if (slack) *slack = r.mipslack[static_cast<size_t>(row)];
  });
}

ZRNX_EXPORT int ZRNXloadlpsol(ZRNXprob prob, const double *x, const double *slack, const double *duals,
                              const double *djs, int *status) {
  return callProb(prob, [&](Problem &p) {
    const ProblemStore &s = p.store;
    const size_t n = static_cast<size_t>(s.ncols()), m = static_cast<size_t>(s.nrows());
    // Unlike the other arrays, x cannot be left out, since slacks and reduced costs are derived
    // from it.
    if (!x) fail(kErrArgument, "The solution argument x is null: a loaded solution needs the column values");
    checkFinite(x, n, "solution");
    if (slack) checkFinite(slack, m, "slacks");
    if (duals) checkFinite(duals, m, "duals");
    if (djs) checkFinite(djs, n, "reduced costs");
    SolveResults &r = p.results;
    // Earlier solution data is cleared first; every vector is then sized to the current model.
    r.clearSolution();
    r.x.assign(x, x + n);
    r.slack.resize(m);
    if (slack) std::copy_n(slack, m, r.slack.begin());
    else computeSlacks(s, x, r.slack.data());
    r.dual.assign(m, 0.0);
    if (duals) std::copy_n(duals, m, r.dual.begin());
    r.dj.assign(n, 0.0);
    if (djs) std::copy_n(djs, n, r.dj.begin());
    else if (duals) computeReducedCosts(s, duals, x, r.dj.data());
    r.haveLp = true;
    r.haveDuals = duals != nullptr;
    // Stamping the store version makes current() accept these vectors.
    r.version = s.version;
    // The status is always 0: no feasibility test is made on a loaded LP solution.
    if (status) *status = 0;
  });
}

ZRNX_EXPORT int ZRNXloadmipsol(ZRNXprob prob, const double *x, int *status) {
  return callProb(prob, [&](Problem &p) {
    const ProblemStore &s = p.store;
    const size_t n = static_cast<size_t>(s.ncols());
    need(x, "solution");
    checkFinite(x, n, "solution");
    // Accepted only when it is feasible within the tolerances: status 0;
    // otherwise status 1 and nothing changes.
    double feastol = p.dblControl(ca::kPrimalFeasTol), inttol = p.dblControl(ca::kIntFeasTol);
    Infeas f = primalInfeas(s, x);
    // All column and row violations must be within feastol, e.g. with feastol 1e-6 a column 2e-6
    // below its bound gives status 1.
    bool ok = maxOf(f.col) <= feastol && maxOf(f.row) <= feastol;
    for (size_t j = 0; j < n && ok; ++j)
      if (isIntegerType(s.coltype[j]) && std::fabs(x[j] - std::round(x[j])) > inttol) ok = false;
    if (status) *status = ok ? 0 : 1;
    if (!ok) return;
    SolveResults &r = p.results;
    // Only the integer vectors and the version are replaced; LP vectors are left as they were.
    r.haveMip = true;
    r.mipx.assign(x, x + n);
    r.mipslack.resize(static_cast<size_t>(s.nrows()));
    computeSlacks(s, x, r.mipslack.data());
    r.version = s.version;
    // The accepted point is also queued as a start; its empty column list means one value per
    // column in order.
    r.mipStarts.push_back(MipStart{{}, r.mipx, "loaded"});
  });
}

ZRNX_EXPORT int ZRNXaddmipsol(ZRNXprob prob, int length, const double *solval, const int *colind,
                              const char *name) {
  return callProb(prob, [&](Problem &p) {
    const ProblemStore &s = p.store;
    if (length < 0) fail(kErrArgument, "The length %d of the solution is negative", length);
    if (length > 0) need(solval, "solution values");
    MipStart st;
    // With colind, a partial start: each index is checked and duplicates are kept as given;
    // without it, length must equal ncols and values go in column order.
    if (colind) {
      for (int k = 0; k < length; ++k) p.store.checkCol(colind[k]);
      st.cols.assign(colind, colind + length);
    } else if (length != s.ncols()) {
      fail(kErrArgument, "A solution without column indices needs one value per column: %d given, %d columns",
           length, s.ncols());
    }
    // For length 0 solval may be null: the check and the assign then touch nothing.
    checkFinite(solval, static_cast<size_t>(length), "solution");
    st.vals.assign(solval, solval + length);
    if (name) st.name = name;
    // Starts accumulate; nothing here clears earlier ones.
    p.results.mipStarts.push_back(std::move(st));
  });
}

// ---- basis --------------------------------------------------------------------

ZRNX_EXPORT int ZRNXgetbasis(ZRNXprob prob, int *rowstat, int *colstat) {
  return callProb(prob, [&](Problem &p) {
    const SolveResults &r = p.results;
    // A basis is returned only when one exists, is current and still matches the model's size.
    if (!r.haveBasis || !current(p) || r.rowstat.size() != static_cast<size_t>(p.store.nrows()) ||
        r.colstat.size() != static_cast<size_t>(p.store.ncols()))
      fail(kErrGeneric, "No basis is available: the problem has no basis from a simplex or crossover solve of "
                        "an LP, or it has changed in size since");
    copyVec(r.rowstat, rowstat);
    copyVec(r.colstat, colstat);
  });
}

ZRNX_EXPORT int ZRNXgetbasisval(ZRNXprob prob, int row, int col, int *rowstat, int *colstat) {
  return callProb(prob, [&](Problem &p) {
    // As elsewhere, an index is checked only when its output is wanted.
    if (rowstat) p.store.checkRow(row);
    if (colstat) p.store.checkCol(col);
    const SolveResults &r = p.results;
    if (!r.haveBasis || !current(p) || r.rowstat.size() != static_cast<size_t>(p.store.nrows()) ||
        r.colstat.size() != static_cast<size_t>(p.store.ncols()))
      fail(kErrGeneric, "No basis is available");
    if (rowstat) *rowstat = r.rowstat[static_cast<size_t>(row)];
    if (colstat) *colstat = r.colstat[static_cast<size_t>(col)];
  });
}

ZRNX_EXPORT int ZRNXloadbasis(ZRNXprob prob, const int *rowstat, const int *colstat) {
  return callProb(prob, [&](Problem &p) {
    need(rowstat, "row status");
    need(colstat, "column status");
    const int m = p.store.nrows(), n = p.store.ncols();
    int basic = 0;
    for (int i = 0; i < m; ++i) {
      // Each status must be 0 to 3.
      if (rowstat[i] < 0 || rowstat[i] > 3) fail(kErrArgument, "Row status %d of row %d is not 0 to 3", rowstat[i], i);
      basic += rowstat[i] == kBasisBasic;
    }
    for (int j = 0; j < n; ++j) {
      if (colstat[j] < 0 || colstat[j] > 3)
        fail(kErrArgument, "Column status %d of column %d is not 0 to 3", colstat[j], j);
      basic += colstat[j] == kBasisBasic;
    }
    // Exactly one basic status per row across rows and columns, e.g. 3 rows need 3 basic entries
    // in total, whichever side they are on.
    if (basic != m) fail(kErrArgument, "The basis has %d basic rows and columns; it needs %d (one per row)", basic, m);
    SolveResults &r = p.results;
    // Stored as a start basis, separate from the result basis that ZRNXgetbasis returns.
    r.haveStartBasis = true;
    r.startRowstat.assign(rowstat, rowstat + m);
    r.startColstat.assign(colstat, colstat + n);
  });
}

// ---- calculations -------------------------------------------------------------

ZRNX_EXPORT int ZRNXcalcobjective(ZRNXprob prob, const double *solution, double *objval) {
  return callProb(prob, [&](Problem &p) {
    need(objval, "objval");
    *objval = objectiveValue(p.store, 0, pointOr(p, solution));
  });
}

ZRNX_EXPORT int ZRNXcalcobjn(ZRNXprob prob, int objidx, const double *solution, double *objval) {
  return callProb(prob, [&](Problem &p) {
    need(objval, "objval");
    int nobj = static_cast<int>(p.store.objectives.size());
    // The index must name one of the stored objectives, counting from 0.
    if (objidx < 0 || objidx >= nobj)
      fail(kErrArgument, "Objective index %d is out of range: the problem has %d objectives", objidx, nobj);
    *objval = objectiveValue(p.store, objidx, pointOr(p, solution));
  });
}

ZRNX_EXPORT int ZRNXcalcslacks(ZRNXprob prob, const double *solution, double *slacks) {
  return callProb(prob, [&](Problem &p) {
    // With no rows there is nothing to compute, so null arguments are accepted.
    if (p.store.nrows() == 0) return;
    need(solution, "solution");
    need(slacks, "slacks");
    computeSlacks(p.store, solution, slacks);
  });
}

ZRNX_EXPORT int ZRNXcalcreducedcosts(ZRNXprob prob, const double *duals, const double *solution, double *djs) {
  return callProb(prob, [&](Problem &p) {
    if (p.store.ncols() == 0) return;
    // Duals may be null only when the problem has no rows.
    if (p.store.nrows() > 0) need(duals, "duals");
    need(djs, "djs");
    // A null solution reaches computeReducedCosts only when qobj is empty.
    if (!solution && !p.store.qobj.empty())
      fail(kErrArgument, "The solution is needed for the reduced costs of a problem with a quadratic objective");
    computeReducedCosts(p.store, duals, solution, djs);
  });
}

ZRNX_EXPORT int ZRNXcalcsolinfo(ZRNXprob prob, const double *solution, const double *duals, int property,
                                double *value) {
  return callProb(prob, [&](Problem &p) {
    need(value, "value");
    const ProblemStore &s = p.store;
    const double *x = pointOr(p, solution);
    switch (property) {
      case 0:    // absolute primal infeasibility
      case 1: {  // relative primal infeasibility
        Infeas f = primalInfeas(s, x);
        double v = 0.0;
        for (int j = 0; j < s.ncols(); ++j) {
          size_t u = static_cast<size_t>(j);
          // The relative form divides by 1 plus the larger finite bound magnitude, e.g. bounds
          // [-10, 4] and violation 2.2 give 2.2/11 = 0.2.
          double scale = property == 1 ? 1.0 + std::max(std::fabs(s.lb[u]) < kInf ? std::fabs(s.lb[u]) : 0.0,
                                                        std::fabs(s.ub[u]) < kInf ? std::fabs(s.ub[u]) : 0.0)
                                       : 1.0;
          v = std::max(v, f.col[u] / scale);
        }
        for (int i = 0; i < s.nrows(); ++i) {
          size_t u = static_cast<size_t>(i);
          // Rows use 1+|rhs|, e.g. rhs 9 and violation 5 give 0.5.
          double scale = property == 1 ? 1.0 + std::fabs(s.rhs[u]) : 1.0;
          v = std::max(v, f.row[u] / scale);
        }
        *value = v;
        break;
      }
      case 2:    // absolute dual infeasibility
      case 3: {  // relative dual infeasibility
        // Without given duals, current LP duals are required.
        const double *y = duals ? duals : lpResults(p, true).dual.data();
        Infeas f = dualInfeas(s, x, y, p.dblControl(ca::kPrimalFeasTol));
        double v = 0.0;
        for (int j = 0; j < s.ncols(); ++j) {
          size_t u = static_cast<size_t>(j);
          // The relative form scales columns by the first objective's coefficient, e.g.
          // coefficient -3 and infeasibility 2 give 0.5; row entries stay absolute.
          double scale = property == 3 ? 1.0 + std::fabs(s.objectives[0].coef[u]) : 1.0;
          v = std::max(v, f.col[u] / scale);
        }
        v = std::max(v, maxOf(f.row));
        *value = v;
        break;
      }
      case 4: {  // largest distance of an integer column from an integer
        double v = 0.0;
        for (int j = 0; j < s.ncols(); ++j)
          if (isIntegerType(s.coltype[static_cast<size_t>(j)])) v = std::max(v, std::fabs(x[j] - std::round(x[j])));
        *value = v;
        break;
      }
      default:
        fail(kErrArgument, "Unknown solution property %d: use 0 to 4 (the solinfo_* values)", property);
    }
  });
}

namespace {

// The infeasibilities of the current solution, listed (see ZRNXgetinfeas);
// with `scaled`, measured in the model the engine sees under the problem's
// scaling (ZRNXscale): a column's bound violation divided by its factor, a
// row's limit violation times its factor, a dual divided by its row's
// factor, a reduced cost times its column's factor.
void listInfeas(Problem &p, bool scaled, int *npv, int *nps, int *nds, int *ndv, int *mx, int *mslack, int *mdual,
                int *mdj) {
  const ProblemStore &s = p.store;
  // A current LP solution is required; duals are optional.
  const SolveResults &r = lpResults(p, false);
  double feastol = p.dblControl(ca::kPrimalFeasTol), opttol = p.dblControl(ca::kDualFeasTol);
  // Factors are powers of two from the stored exponents, e.g. exponent 3 gives 8; without scaling
  // or a stored exponent the factor is 1.
  auto rowf = [&](size_t i) { return scaled && i < s.rowScale.size() ? std::ldexp(1.0, s.rowScale[i]) : 1.0; };
  auto colf = [&](size_t j) {
    char t = s.coltype[j];
    // Only 'C' and 'S' columns are scaled; integer-type columns keep factor 1.
    return scaled && j < s.colScale.size() && (t == 'C' || t == 'S') ? std::ldexp(1.0, s.colScale[j]) : 1.0;
  };
  Infeas pf = primalInfeas(s, r.x.data());
  for (size_t j = 0; j < pf.col.size(); ++j) pf.col[j] /= colf(j);
  for (size_t i = 0; i < pf.row.size(); ++i) pf.row[i] *= rowf(i);
  // Counts entries above tol and, when out is non-null, writes their indices in increasing order;
  // out needs room for every entry that may exceed tol.
  auto list = [](const std::vector<double> &v, double tol, int *count, int *out) {
    int c = 0;
    for (size_t k = 0; k < v.size(); ++k)
      if (v[k] > tol) {
        if (out) out[c] = static_cast<int>(k);
        ++c;
      }
    if (count) *count = c;
  };
  list(pf.col, feastol, npv, mx);
  list(pf.row, feastol, nps, mslack);
  // Without duals both dual counts are zero, and mdual and mdj are left untouched.
  if (r.haveDuals) {
    // feastol only locates bounds here; opttol then judges the dual violations.
    Infeas df = dualInfeas(s, r.x.data(), r.dual.data(), feastol);
    for (size_t i = 0; i < df.row.size(); ++i) df.row[i] /= rowf(i);
    for (size_t j = 0; j < df.col.size(); ++j) df.col[j] *= colf(j);
    list(df.row, opttol, nds, mdual);
    list(df.col, opttol, ndv, mdj);
  } else {
    if (nds) *nds = 0;
    if (ndv) *ndv = 0;
  }
}

}  // namespace

ZRNX_EXPORT int ZRNXgetinfeas(ZRNXprob prob, int *npv, int *nps, int *nds, int *ndv, int *mx, int *mslack,
                              int *mdual, int *mdj) {
  return callProb(prob, [&](Problem &p) { listInfeas(p, false, npv, nps, nds, ndv, mx, mslack, mdual, mdj); });
}

ZRNX_EXPORT int ZRNXgetscaledinfeas(ZRNXprob prob, int *npv, int *nps, int *nds, int *ndv, int *mx, int *mslack,
                                    int *mdual, int *mdj) {
  return callProb(prob, [&](Problem &p) { listInfeas(p, true, npv, nps, nds, ndv, mx, mslack, mdual, mdj); });
}

// ---- rays ---------------------------------------------------------------------

ZRNX_EXPORT int ZRNXgetprimalray(ZRNXprob prob, double *ray, int *hasray) {
  return callProb(prob, [&](Problem &p) {
    const SolveResults &r = p.results;
    // hasray is set even when ray is null, so callers can probe before allocating.
    bool has = r.havePrimalRay && current(p) && r.primalRay.size() == static_cast<size_t>(p.store.ncols());
    if (hasray) *hasray = has ? 1 : 0;
    if (!ray) return;
    if (!has) fail(kErrGeneric, "No primal ray is available: the last solve did not find the LP unbounded");
    copyVec(r.primalRay, ray);
  });
}

ZRNX_EXPORT int ZRNXgetdualray(ZRNXprob prob, double *ray, int *hasray) {
  return callProb(prob, [&](Problem &p) {
    const SolveResults &r = p.results;
    // As for the primal ray, the flag is set first, and a null ray ends the call there.
    bool has = r.haveDualRay && current(p) && r.dualRay.size() == static_cast<size_t>(p.store.nrows());
    if (hasray) *hasray = has ? 1 : 0;
    if (!ray) return;
    if (!has) fail(kErrGeneric, "No dual ray is available: the last solve did not find the LP infeasible");
    copyVec(r.dualRay, ray);
  });
}

ZRNX_EXPORT int ZRNXgetunbvec(ZRNXprob prob, int *junb) {
  return callProb(prob, [&](Problem &p) {
    // junb gets -1 unless a current primal ray exists; otherwise it gets the stored r.unbvec.
    need(junb, "junb");
    const SolveResults &r = p.results;
    *junb = r.havePrimalRay && current(p) ? r.unbvec : -1;
  });
}
