// C entry points of the analysis of a solve: ranging, the basis matrix,
// crossover and refinement of solutions.  The work is in highs/ (see
// highs/analysis_ops.hpp); here the arguments are checked.
#include "core/capi.hpp"
#include "highs/analysis_ops.hpp"

using namespace zrnx;

namespace {

// n indices of rows (rows = true) or columns, all checked.
void checkIndices(const Problem &p, int n, const int *ind, bool rows) {
  if (n < 0) fail(kErrArgument, "The number of %s %d is negative", rows ? "rows" : "columns", n);
  if (n == 0) return;
  need(ind, rows ? "row index" : "column index");
  for (int k = 0; k < n; ++k) {
    if (rows) p.store.checkRow(ind[k]);
    else p.store.checkCol(ind[k]);
  }
}

}  // namespace

// ---- sensitivity ------------------------------------------------------------------

ZRNX_EXPORT int ZRNXobjsa(ZRNXprob prob, int ncols, const int *colind, double *lower, double *upper) {
  return callProb(prob, [&](Problem &p) {
    checkIndices(p, ncols, colind, false);
    rangeCosts(p, ncols, colind, lower, upper);
  });
}

ZRNX_EXPORT int ZRNXrhssa(ZRNXprob prob, int nrows, const int *rowind, double *lower, double *upper) {
  return callProb(prob, [&](Problem &p) {
    checkIndices(p, nrows, rowind, true);
    rangeRhs(p, nrows, rowind, lower, upper);
  });
}

ZRNX_EXPORT int ZRNXbndsa(ZRNXprob prob, int ncols, const int *colind, double *lblower, double *lbupper,
                          double *ublower, double *ubupper) {
  return callProb(prob, [&](Problem &p) {
    checkIndices(p, ncols, colind, false);
    rangeBounds(p, ncols, colind, lblower, lbupper, ublower, ubupper);
  });
}

ZRNX_EXPORT int ZRNXestimaterowdualranges(ZRNXprob prob, int nrows, const int *rowind, int iterlim,
                                          double *mindual, double *maxdual) {
  return callProb(prob, [&](Problem &p) {
    checkIndices(p, nrows, rowind, true);
    estimateRowDualRanges(p, nrows, rowind, iterlim, mindual, maxdual);
  });
}

// ---- the basis matrix ----------------------------------------------------------------

ZRNX_EXPORT int ZRNXftran(ZRNXprob prob, double *vec) {
  return callProb(prob, [&](Problem &p) {
    if (p.store.nrows() > 0) basisFtran(p, need(vec, "vector"), false);
  });
}

ZRNX_EXPORT int ZRNXbtran(ZRNXprob prob, double *vec) {
  return callProb(prob, [&](Problem &p) {
    if (p.store.nrows() > 0) basisFtran(p, need(vec, "vector"), true);
  });
}

ZRNX_EXPORT int ZRNXgetpivotorder(ZRNXprob prob, int *mpiv) {
  return callProb(prob, [&](Problem &p) { pivotOrder(p, need(mpiv, "pivot order")); });
}

ZRNX_EXPORT int ZRNXgetpivots(ZRNXprob prob, int in, int *outlist, double *x, double *dobj, int *npiv,
                              int maxpiv) {
  return callProb(prob, [&](Problem &p) { pivots(p, in, outlist, x, dobj, npiv, maxpiv); });
}

ZRNX_EXPORT int ZRNXbasisstability(ZRNXprob prob, int type, int norm, int scaled, double *value) {
  return callProb(prob, [&](Problem &p) {
    need(value, "value");
    *value = basisStability(p, type, norm, scaled);
  });
}

// ---- solutions -------------------------------------------------------------------------

ZRNX_EXPORT int ZRNXcrossoverlpsol(ZRNXprob prob, int *status) {
  return callProb(prob, [&](Problem &p) {
    int st = crossoverLpSol(p);
    if (status) *status = st;
  });
}

ZRNX_EXPORT int ZRNXgetlastbarsol(ZRNXprob prob, double *x, double *slack, double *duals, double *djs,
                                  int *status) {
  return callProb(prob, [&](Problem &p) { lastBarrierSol(p, x, slack, duals, djs, status); });
}

ZRNX_EXPORT int ZRNXrefinemipsol(ZRNXprob prob, int options, const char *flags, const double *solution,
                                 double *refined, int *refinestatus) {
  return callProb(prob, [&](Problem &p) {
    need(solution, "solution");
    need(refined, "refined solution");
    int st = refineMipSol(p, options, flags, solution, refined);
    if (refinestatus) *refinestatus = st;
  });
}
