// C entry points of the analysis of a solve: ranging, the basis matrix,
// crossover and refinement of solutions, the presolved form.  The work is in
// highs/ (see highs/analysis_ops.hpp) and core/presolve.cpp; here the
// arguments are checked.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/capi.hpp"
#include "core/presolve.hpp"
#include "highs/analysis.hpp"
#include "highs/analysis_ops.hpp"

using namespace zrnx;

namespace {

// n indices of rows (rows = true) or columns, all checked.
void checkIndices(const Problem &p, int n, const int *ind, bool rows) {
  // A negative count fails before the pointer is looked at. A count of zero returns at once, so a
  // null index array is accepted when there is nothing to check.
  if (n < 0) fail(kErrArgument, "The number of %s %d is negative", rows ? "rows" : "columns", n);
  if (n == 0) return;
  need(ind, rows ? "row index" : "column index");
  // Each index goes through the store's own row or column check. The first bad one throws and ends
  // the loop, so the caller of checkIndices never runs its work on a partly valid list.
  for (int k = 0; k < n; ++k) {
    if (rows) p.store.checkRow(ind[k]);
    else p.store.checkCol(ind[k]);
  }
}

}  // namespace

// ---- sensitivity ------------------------------------------------------------------

ZRNX_EXPORT int ZRNXobjsa(ZRNXprob prob, int ncols, const int *colind, double *lower, double *upper) {
  // callProb has already applied waiting deletions, so the indices are checked against the rows
  // and columns as they stand after those deletions.
  return callProb(prob, [&](Problem &p) {
    // rangeCosts is reached only when every index passes, so a bad index leaves lower and upper as
    // they were.
    checkIndices(p, ncols, colind, false);
    rangeCosts(p, ncols, colind, lower, upper);
  });
}

ZRNX_EXPORT int ZRNXrhssa(ZRNXprob prob, int nrows, const int *rowind, double *lower, double *upper) {
  return callProb(prob, [&](Problem &p) {
    // Here the indices name rows (true), unlike the column ranging calls around it.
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

// iterlim is passed on unchecked; only the row indices are validated here.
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
    // With no rows there is no basis matrix to solve with, so the call returns 0 without reading
    // vec, and a null vec is accepted in that case.
    if (p.store.nrows() > 0) basisFtran(p, need(vec, "vector"), false);
  });
}

ZRNX_EXPORT int ZRNXbtran(ZRNXprob prob, double *vec) {
  return callProb(prob, [&](Problem &p) {
    // The same routine as ZRNXftran, with the last argument true instead of false.
    if (p.store.nrows() > 0) basisFtran(p, need(vec, "vector"), true);
  });
}

ZRNX_EXPORT int ZRNXgetpivotorder(ZRNXprob prob, int *mpiv) {
  // need throws on a null mpiv before pivotOrder runs, so the failure is recorded against the
  // problem.
  return callProb(prob, [&](Problem &p) { pivotOrder(p, need(mpiv, "pivot order")); });
}

ZRNX_EXPORT int ZRNXgetpivots(ZRNXprob prob, int in, int *outlist, double *x, double *dobj, int *npiv,
                              int maxpiv) {
  // No argument is checked here: in, the output pointers and maxpiv go to pivots as given.
  return callProb(prob, [&](Problem &p) { pivots(p, in, outlist, x, dobj, npiv, maxpiv); });
}

ZRNX_EXPORT int ZRNXbasisstability(ZRNXprob prob, int type, int norm, int scaled, double *value) {
  return callProb(prob, [&](Problem &p) {
    // The null check comes first, so basisStability never runs when there is nowhere to put its
    // result.
    need(value, "value");
    *value = basisStability(p, type, norm, scaled);
  });
}

// ---- solutions -------------------------------------------------------------------------

ZRNX_EXPORT int ZRNXcrossoverlpsol(ZRNXprob prob, int *status) {
  return callProb(prob, [&](Problem &p) {
    // Crossover runs even when status is null; only the report of its result is skipped.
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
    // Both the input and output solutions are required. flags and options are passed on without a
    // check.
    need(solution, "solution");
    need(refined, "refined solution");
    int st = refineMipSol(p, options, flags, solution, refined);
    if (refinestatus) *refinestatus = st;
  });
}

// ---- the presolved form --------------------------------------------------------------

ZRNX_EXPORT int ZRNXgetpresolvedims(ZRNXprob prob, int *nrows, int *ncols) {
  return callProb(prob, [&](Problem &p) {
    // The entry point's name goes to presolveForm, as in every presolve call below. Each output
    // pointer may be null on its own.
    PresolvedForm f = presolveForm(p, "ZRNXgetpresolvedims");
    if (nrows) *nrows = f.nrows();
    if (ncols) *ncols = f.ncols();
  });
}

ZRNX_EXPORT int ZRNXgetpresolvemap(ZRNXprob prob, int *rowmap, int *colmap) {
  return callProb(prob, [&](Problem &p) {
    PresolvedForm f = presolveForm(p, "ZRNXgetpresolvemap");
    // Each array must hold one entry per kept row or column. Entry k is the original index of
    // presolved row or column k, as the reads in ZRNXgetpresolvesol rely on.
    if (rowmap) std::copy(f.rowmap.begin(), f.rowmap.end(), rowmap);
    if (colmap) std::copy(f.colmap.begin(), f.colmap.end(), colmap);
  });
}

ZRNX_EXPORT int ZRNXgetpresolvesol(ZRNXprob prob, double *x, double *slack, double *duals, double *djs) {
  return callProb(prob, [&](Problem &p) {
    const char *who = "ZRNXgetpresolvesol";
    PresolvedForm f = presolveForm(p, who);
    const SolveResults &r = p.results;
    // A version mismatch means the store changed after the solve. ZRNXcopyprob, for one, bumps the
    // version, so results of the earlier problem are refused.
    if (!r.haveLp || r.version != p.store.version)
      fail(kErrGeneric, "%s needs the LP solution of the problem as it stands: it has not been solved, or it has "
                        "changed since", who);
    // Primal values and slacks need only an LP solution. Duals and reduced costs also need
    // haveDuals, and that is checked only when one of them is asked for.
    if ((duals || djs) && !r.haveDuals) fail(kErrGeneric, "%s: the last solve left no duals", who);
    // The reductions keep slacks, duals and reduced costs of what stays.
    for (int k = 0; k < f.ncols(); ++k) {
      // Example: with colmap {0, 2, 5}, presolved column 1 takes x and dj of original column 2.
      const size_t j = static_cast<size_t>(f.colmap[static_cast<size_t>(k)]);
      if (x) x[k] = r.x[j];
      if (djs) djs[k] = r.dj[j];
    }
    for (int k = 0; k < f.nrows(); ++k) {
      const size_t i = static_cast<size_t>(f.rowmap[static_cast<size_t>(k)]);
      if (slack) slack[k] = r.slack[i];
      if (duals) duals[k] = r.dual[i];
    }
  });
}

ZRNX_EXPORT int ZRNXgetpresolvebasis(ZRNXprob prob, int *rowstat, int *colstat) {
  return callProb(prob, [&](Problem &p) {
    const char *who = "ZRNXgetpresolvebasis";
    PresolvedForm f = presolveForm(p, who);
    const SolveResults &r = lastBasis(p, who, false);
    // Basic statuses among kept columns and rows are counted while the caller's arrays are filled.
    // On failure those arrays are therefore already written.
    int basic = 0;
    for (int k = 0; k < f.ncols(); ++k) {
      int st = r.colstat[static_cast<size_t>(f.colmap[static_cast<size_t>(k)])];
      basic += st == kBasisBasic;
      if (colstat) colstat[k] = st;
    }
    for (int k = 0; k < f.nrows(); ++k) {
      int st = r.rowstat[static_cast<size_t>(f.rowmap[static_cast<size_t>(k)])];
      basic += st == kBasisBasic;
      if (rowstat) rowstat[k] = st;
    }
    // A basis of the presolved problem needs one basic entry per kept row. Example: 4 kept rows
    // with only 3 basic kept entries means a dropped column or row took a basic slot.
    if (basic != f.nrows())
      fail(kErrGeneric, "%s: the basis of the last solve has a dropped column basic or a dropped row nonbasic, so "
                        "it is no basis of the presolved problem", who);
  });
}

ZRNX_EXPORT int ZRNXloadpresolvebasis(ZRNXprob prob, const int *rowstat, const int *colstat) {
  return callProb(prob, [&](Problem &p) {
    const char *who = "ZRNXloadpresolvebasis";
    need(rowstat, "row status");
    need(colstat, "column status");
    PresolvedForm f = presolveForm(p, who);
    const int m = p.store.nrows();
    // Dropped rows are basic, dropped columns sit where presolve fixed them.
    std::vector<int> rs(static_cast<size_t>(m), kBasisBasic), cs(f.colstatus);
    // Dropped rows count as basic from the start. Example: m = 10 with 7 kept rows starts at 3, so
    // the caller must give exactly 7 basic statuses to reach 10.
    int basic = m - f.nrows();
    for (int k = 0; k < f.nrows(); ++k) {
      // A bad status fails inside the loop. rs and cs are local, so nothing has been stored in the
      // results yet.
      if (rowstat[k] < 0 || rowstat[k] > 3) fail(kErrArgument, "Row status %d of row %d is not 0 to 3", rowstat[k], k);
      rs[static_cast<size_t>(f.rowmap[static_cast<size_t>(k)])] = rowstat[k];
      basic += rowstat[k] == kBasisBasic;
    }
    for (int k = 0; k < f.ncols(); ++k) {
      if (colstat[k] < 0 || colstat[k] > 3)
        fail(kErrArgument, "Column status %d of column %d is not 0 to 3", colstat[k], k);
      cs[static_cast<size_t>(f.colmap[static_cast<size_t>(k)])] = colstat[k];
      basic += colstat[k] == kBasisBasic;
    }
    // The message subtracts the dropped rows again, so it reports the caller's own count against
    // the number of kept rows.
    if (basic != m)
      fail(kErrArgument, "The basis has %d basic rows and columns; it needs %d (one per row)", basic - (m - f.nrows()),
           f.nrows());
    SolveResults &r = p.results;
    // The checked statuses become the start basis, indexed by original rows and columns. The
    // presolved form is not kept.
    r.haveStartBasis = true;
    r.startRowstat = std::move(rs);
    r.startColstat = std::move(cs);
  });
}

ZRNX_EXPORT int ZRNXpresolverow(ZRNXprob prob, char rowtype, int norigcoefs, const int *origcolind,
                                const double *origrowcoef, double origrhs, int maxcoefs, int *ncoefs, int *colind,
                                double *rowcoef, double *rhs, int *status) {
  return callProb(prob, [&](Problem &p) {
    const char *who = "ZRNXpresolverow";
    if (rowtype != 'L' && rowtype != 'G' && rowtype != 'E')
      fail(kErrArgument, "%s: row type '%c' is not L, G or E", who, rowtype);
    // The row's indices are columns of the original problem, checked before its coefficients.
    checkIndices(p, norigcoefs, origcolind, false);
    if (norigcoefs > 0) need(origrowcoef, "coefficient");
    for (int k = 0; k < norigcoefs; ++k)
      if (!std::isfinite(origrowcoef[k])) fail(kErrArgument, "%s: coefficient %d is not finite", who, k);
    // Coefficients must be finite, but the right-hand side may be infinite; only NaN is refused.
    if (std::isnan(origrhs)) fail(kErrArgument, "%s: the right-hand side is not a number", who);
    if (maxcoefs < 0) fail(kErrArgument, "%s: maxcoefs %d is negative", who, maxcoefs);
    PresolvedForm f = presolveForm(p, who);
    std::vector<int> ind;
    std::vector<double> val;
    double r = 0.0;
    // presolveRow fills ind, val and r in the presolved space. Their size is not bounded by
    // maxcoefs.
    presolveRow(f, norigcoefs, origcolind, origrowcoef, origrhs, ind, val, r);
    const int count = static_cast<int>(ind.size());
    // The full count is reported even when it exceeds maxcoefs, so a caller can enlarge its arrays
    // and call again.
    if (ncoefs) *ncoefs = count;
    for (int k = 0; k < count && k < maxcoefs; ++k) {
      if (colind) colind[k] = ind[static_cast<size_t>(k)];
      if (rowcoef) rowcoef[k] = val[static_cast<size_t>(k)];
    }
    if (rhs) *rhs = r;
    // Example: 5 coefficients with maxcoefs 3 writes the first 3, sets ncoefs to 5 and status to
    // 1. The rhs is written either way.
    if (status) *status = count > maxcoefs ? 1 : 0;
  });
}

// The call still checks the handle, clears the problem's last error and applies waiting deletions.
// It returns 0 for a live problem.
ZRNX_EXPORT int ZRNXpostsolve(ZRNXprob prob) {
  // Every solve ends with its results in the problem's own rows and columns:
  // a problem is never left presolved, so there is nothing to undo.
  return callProb(prob, [](Problem &) {});
}
