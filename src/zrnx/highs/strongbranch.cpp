/*
 * Runs strong branching: every bound change is checked first, then one engine model of objective 0
 * is built and, for each change in order, copied, changed and solved by the dual simplex without
 * presolve from the basis startBasis picks, under the caller's iteration limit. The results go
 * straight into the caller's arrays, which are first set to 0 and unstarted, so a stop or the
 * after callback leaves the later entries unstarted.
 */
#include "highs/strongbranch.hpp"

#include <cmath>

#include "core/error.hpp"
#include "core/reformulate.hpp"
#include "core/results.hpp"
#include "highs/aside.hpp"
#include "highs/driver.hpp"
#include "highs/engine.hpp"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;

// A bad entry fails the whole call before any output is written; 'L' refuses a value of +kInf or
// more, 'U' one of -kInf or less, and 'B' refuses both.
void checkBound(const ProblemStore &s, int k, int col, char type, double v) {
  if (col < 0 || col >= s.ncols())
    fail(kErrArgument, "Column index %d of bound change %d is out of range: the problem has %d columns", col, k,
         s.ncols());
  if (type != 'L' && type != 'U' && type != 'B')
    fail(kErrArgument, "Bound type '%c' of bound change %d is not one of L, U, B", type ? type : '?', k);
  if (std::isnan(v)) fail(kErrArgument, "The value of bound change %d is not a number", k);
  if ((type != 'U' && v >= kInf) || (type != 'L' && v <= -kInf))
    fail(kErrArgument, "The value %g of bound change %d is an infinite %s bound", v, k,
         type == 'U' ? "upper" : "lower");
}

// The basis the runs start from: the last LP solve's, else the one loaded for
// the next solve; either must fit the problem as it stands.
void startBasis(const Problem &p, EngineOptions &o) {
  const SolveResults &r = p.results;
  const size_t n = static_cast<size_t>(p.store.ncols()), m = static_cast<size_t>(p.store.nrows());
  // The size checks reject a basis that was saved before rows or columns were added or deleted.
  if (r.haveBasis && r.colstat.size() == n && r.rowstat.size() == m) {
    o.startColstat = &r.colstat;
    o.startRowstat = &r.rowstat;
  } else if (r.haveStartBasis && r.startColstat.size() == n && r.startRowstat.size() == m) {
    o.startColstat = &r.startColstat;
    o.startRowstat = &r.startRowstat;
  } else {
    fail(kErrGeneric, "Strong branching needs a basis of the problem as it stands: solve its LP relaxation "
                      "(ZRNXlpoptimize) or load a basis first");
  }
}

}  // namespace

void strongBranch(Problem &p, int n, const int *cols, const char *bndtype, const double *bndval, int iterlim,
                  double *objval, int *status, const std::function<bool(int)> &after) {
  const ProblemStore &s = p.store;
  if (n < 0) fail(kErrArgument, "The number of bound changes is negative (%d)", n);
  if (iterlim < 0) fail(kErrArgument, "The iteration limit is negative (%d)", iterlim);
  // Null arrays pass only when n is 0, because no loop then reads them.
  if (n > 0 && (!cols || !bndtype || !bndval || !objval || !status))
    fail(kErrArgument, "The columns, bound types, values or the output arrays are missing");
  for (int k = 0; k < n; ++k) checkBound(s, k, cols[k], bndtype[k], bndval[k]);
  if (!s.qobj.empty() || !s.qrows.empty())
    fail(kErrUnsupported, "Strong branching on a problem with quadratic parts is not supported yet");
  EngineOptions o;
  startBasis(p, o);
  o.algorithm = 'd';
  o.noPresolve = true;
  o.iterLimit = iterlim;
  o.quiet = true;

  const Objective &obj = s.objectives[0];
  const EngineModel base = buildEngineModel(s, obj.coef, obj.constant, true, true);
  // This value is reported for an infeasible LP: +kInf when minimising and -kInf when maximising;
  // an unbounded LP gets the opposite sign.
  const double worst = s.sense > 0 ? kInf : -kInf;
  p.interruptReason.store(0);
  SigintGuard guard;
  for (int k = 0; k < n; ++k) {
    objval[k] = 0.0;
    status[k] = kLpUnstarted;
  }
  for (int k = 0; k < n; ++k) {
    if (stopRequested(p)) break;  // the rest stays unstarted
    EngineModel m = base;
    const size_t j = static_cast<size_t>(cols[k]);
    if (bndtype[k] != 'U') m.collb[j] = bndval[k];
    if (bndtype[k] != 'L') m.colub[j] = bndval[k];
    // Example: a column with bounds [0, 1] given 'L' 2 gets lower 2 above upper 1, so it is
    // reported infeasible without a run.
    if (m.collb[j] > m.colub[j]) {  // crossing bounds: nothing to solve
      objval[k] = worst;
      status[k] = kLpInfeas;
    } else {
      EngineResult r = runHighs(p, m, o);
      // When the iteration limit ends the run first, r.objective is the objective of the basis
      // reached.
      status[k] = mapStatus(r, false).lp;
      if (status[k] == kLpInfeas) objval[k] = worst;
      else if (status[k] == kLpUnbounded) objval[k] = -worst;
      else objval[k] = r.objective;
    }
    // The callback is also called for changes decided without a run; a true return leaves the
    // remaining changes unstarted.
    if (after && after(k)) break;
  }
}

}  // namespace zrnx
