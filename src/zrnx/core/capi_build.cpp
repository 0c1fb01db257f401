// C entry points that build and change a problem.
#include <vector>

#include "core/capi.hpp"

using namespace zrnx;

namespace {

void syncStoreControls(Problem &p) {
  // Copies the unique-names control from the problem's controls into the store, which keeps its
  // own flag.
  p.store.uniqueNames = p.intControl(ca::kUniqueNames) != 0;
}

}  // namespace

ZRNX_EXPORT int ZRNXloadlp64(ZRNXprob prob, const char *probname, int ncols, int nrows,
                             const char *rowtype, const double *rhs, const double *range,
                             const double *objcoef, const int64_t *start, const int *collen,
                             const int *rowind, const double *rowcoef, const double *lb,
                             const double *ub) {
  return callProb(prob, [&](Problem &p) {
    // The control is applied before load, so load works with the current setting. It is applied
    // again after load, so the store keeps the control's value whatever load left in that field.
    syncStoreControls(p);
    p.store.load(probname ? probname : "noname", ncols, nrows, rowtype, rhs, range, objcoef, start,
                 collen, rowind, rowcoef, lb, ub);
    syncStoreControls(p);
    // The earlier solve's results are dropped, since they belong to the replaced problem.
    p.resetResults();
  });
}

ZRNX_EXPORT int ZRNXloadlp(ZRNXprob prob, const char *probname, int ncols, int nrows,
                           const char *rowtype, const double *rhs, const double *range,
                           const double *objcoef, const int *start, const int *collen,
                           const int *rowind, const double *rowcoef, const double *lb,
                           const double *ub) {
  return callProb(prob, [&](Problem &p) {
    // ncols is checked here because it sizes the offset copy before the store sees it.
    if (ncols < 0) fail(kErrArgument, "The number of columns must not be negative (got %d)", ncols);
    std::vector<int64_t> st;
    // With collen given, start holds ncols offsets; without it, ncols + 1, the last being the end.
    // Example: ncols 3 and no collen copies 4 offsets, widened to 64 bits for the shared loader.
    if (start && ncols > 0) st.assign(start, start + ncols + (collen ? 0 : 1));
    syncStoreControls(p);
    p.store.load(probname ? probname : "noname", ncols, nrows, rowtype, rhs, range, objcoef,
                 st.empty() ? nullptr : st.data(), collen, rowind, rowcoef, lb, ub);
    syncStoreControls(p);
    p.resetResults();
  });
}

ZRNX_EXPORT int ZRNXaddcols64(ZRNXprob prob, int ncols, int64_t ncoefs, const double *objcoef,
                              const int64_t *start, const int *rowind, const double *rowcoef,
                              const double *lb, const double *ub) {
  // The 64-bit offsets go straight to the store without a copy.
  return callProb(prob, [&](Problem &p) { p.store.addCols(ncols, ncoefs, objcoef, start, rowind, rowcoef, lb, ub); });
}

ZRNX_EXPORT int ZRNXaddrows64(ZRNXprob prob, int nrows, int64_t ncoefs, const char *rowtype,
                              const double *rhs, const double *range, const int64_t *start,
                              const int *colind, const double *rowcoef) {
  return callProb(prob, [&](Problem &p) { p.store.addRows(nrows, ncoefs, rowtype, rhs, range, start, colind, rowcoef); });
}

ZRNX_EXPORT int ZRNXdelrows(ZRNXprob prob, int nrows, const int *rowind) {
  return callProb(
      prob,
      [&](Problem &p) {
        // Waiting::Keep stops callProb from applying earlier marks first, so these marks join them
        // against the same indices.
        p.store.markRowsDeleted(nrows, rowind);
        // Marks of rows for the search are row indices (ZRNXloaddelayedrows).
        p.modelCutRows.clear();
        p.delayedRows.clear();
      },
      Waiting::Keep);
}

ZRNX_EXPORT int ZRNXdelcols(ZRNXprob prob, int ncols, const int *colind) {
  // Column deletions are also only marked here and applied by the next problem call.
  return callProb(prob, [&](Problem &p) { p.store.markColsDeleted(ncols, colind); }, Waiting::Keep);
}

ZRNX_EXPORT int ZRNXdelsets(ZRNXprob prob, int nsets, const int *setind) {
  // Unlike rows and columns, sets are deleted directly, after the waiting deletions are applied.
  return callProb(prob, [&](Problem &p) { p.store.delSets(nsets, setind); });
}

ZRNX_EXPORT int ZRNXaddnames(ZRNXprob prob, int type, const char *names, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    // The control is synced before names are added, so a change of it since the last load applies
    // to these names.
    syncStoreControls(p);
    p.store.addNames(type, names, first, last);
  });
}

ZRNX_EXPORT int ZRNXaddnumberednames(ZRNXprob prob, int type, const char *prefix, const int64_t *numbers,
                                     const char *names, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    syncStoreControls(p);
    p.store.addNumberedNames(type, prefix, numbers, names, first, last);
  });
}

ZRNX_EXPORT int ZRNXaddsetnames(ZRNXprob prob, const char *names, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    syncStoreControls(p);
    // The same store routine as ZRNXaddnames, with the name type fixed to sets.
    p.store.addNames(kNamesSet, names, first, last);
  });
}

ZRNX_EXPORT int ZRNXsetprobname(ZRNXprob prob, const char *probname) {
  return callProb(prob, [&](Problem &p) { p.store.setProbName(probname); });
}

ZRNX_EXPORT int ZRNXchgbounds(ZRNXprob prob, int nbounds, const int *colind, const char *bndtype,
                              const double *bndval) {
  return callProb(prob, [&](Problem &p) { p.store.chgBounds(nbounds, colind, bndtype, bndval); });
}

ZRNX_EXPORT int ZRNXchgcoltype(ZRNXprob prob, int ncols, const int *colind, const char *coltype) {
  return callProb(prob, [&](Problem &p) { p.store.chgColType(ncols, colind, coltype); });
}

ZRNX_EXPORT int ZRNXchgglblimit(ZRNXprob prob, int ncols, const int *colind, const double *limit) {
  return callProb(prob, [&](Problem &p) { p.store.chgThreshold(ncols, colind, limit); });
}

ZRNX_EXPORT int ZRNXchgcoef(ZRNXprob prob, int row, int col, double coef) {
  return callProb(prob, [&](Problem &p) { p.store.chgCoef(row, col, coef); });
}

ZRNX_EXPORT int ZRNXchgmcoef(ZRNXprob prob, int ncoefs, const int *rowind, const int *colind,
                             const double *rowcoef) {
  return callProb(prob, [&](Problem &p) { p.store.chgMCoef(ncoefs, rowind, colind, rowcoef); });
}

ZRNX_EXPORT int ZRNXchgmcoef64(ZRNXprob prob, int64_t ncoefs, const int *rowind, const int *colind,
                               const double *rowcoef) {
  return callProb(prob, [&](Problem &p) { p.store.chgMCoef(ncoefs, rowind, colind, rowcoef); });
}

ZRNX_EXPORT int ZRNXchgrhs(ZRNXprob prob, int nrows, const int *rowind, const double *rhs) {
  return callProb(prob, [&](Problem &p) { p.store.chgRhs(nrows, rowind, rhs); });
}

ZRNX_EXPORT int ZRNXchgrhsrange(ZRNXprob prob, int nrows, const int *rowind, const double *range) {
  return callProb(prob, [&](Problem &p) { p.store.chgRange(nrows, rowind, range); });
}

ZRNX_EXPORT int ZRNXchgrowtype(ZRNXprob prob, int nrows, const int *rowind, const char *rowtype) {
  return callProb(prob, [&](Problem &p) { p.store.chgRowType(nrows, rowind, rowtype); });
}

ZRNX_EXPORT int ZRNXchgobj(ZRNXprob prob, int ncols, const int *colind, const double *objcoef) {
  // The plain call always changes objective 0; ZRNXchgobjn takes any index.
  return callProb(prob, [&](Problem &p) { p.store.chgObj(0, ncols, colind, objcoef); });
}

ZRNX_EXPORT int ZRNXchgobjn(ZRNXprob prob, int objidx, int ncols, const int *colind,
                            const double *objcoef) {
  return callProb(prob, [&](Problem &p) { p.store.chgObj(objidx, ncols, colind, objcoef); });
}

ZRNX_EXPORT int ZRNXchgobjsense(ZRNXprob prob, int objsense) {
  return callProb(prob, [&](Problem &p) { p.store.chgSense(objsense); });
}

ZRNX_EXPORT int ZRNXaddobj(ZRNXprob prob, int ncols, const int *colind, const double *objcoef,
                           int priority, double weight) {
  return callProb(prob, [&](Problem &p) { p.store.addObj(ncols, colind, objcoef, priority, weight); });
}

ZRNX_EXPORT int ZRNXdelobj(ZRNXprob prob, int objidx) {
  return callProb(prob, [&](Problem &p) { p.store.delObj(objidx); });
}

ZRNX_EXPORT int ZRNXchgqobj(ZRNXprob prob, int col1, int col2, double coef) {
  // The single coefficient is passed as one-element arrays through the addresses of the
  // parameters.
  return callProb(prob, [&](Problem &p) { p.store.chgQObj(1, &col1, &col2, &coef); });
}

ZRNX_EXPORT int ZRNXchgmqobj(ZRNXprob prob, int ncoefs, const int *col1, const int *col2,
                             const double *coef) {
  return callProb(prob, [&](Problem &p) { p.store.chgQObj(ncoefs, col1, col2, coef); });
}

ZRNX_EXPORT int ZRNXchgmqobj64(ZRNXprob prob, int64_t ncoefs, const int *col1, const int *col2,
                               const double *coef) {
  return callProb(prob, [&](Problem &p) { p.store.chgQObj(ncoefs, col1, col2, coef); });
}

ZRNX_EXPORT int ZRNXaddqmatrix64(ZRNXprob prob, int row, int64_t ncoefs, const int *col1,
                                 const int *col2, const double *coef) {
  // row selects the row whose quadratic matrix receives the coefficients.
  return callProb(prob, [&](Problem &p) { p.store.addQRow(row, ncoefs, col1, col2, coef); });
}

ZRNX_EXPORT int ZRNXchgqrowcoeff(ZRNXprob prob, int row, int col1, int col2, double coef) {
  return callProb(prob, [&](Problem &p) { p.store.chgQRowCoef(row, col1, col2, coef); });
}

ZRNX_EXPORT int ZRNXdelqmatrix(ZRNXprob prob, int row) {
  return callProb(prob, [&](Problem &p) { p.store.delQRow(row); });
}

ZRNX_EXPORT int ZRNXaddsets64(ZRNXprob prob, int nsets, int64_t nelems, const char *settype,
                              const int64_t *start, const int *colind, const double *refval) {
  return callProb(prob, [&](Problem &p) { p.store.addSets(nsets, nelems, settype, start, colind, refval); });
}

ZRNX_EXPORT int ZRNXsetindicators(ZRNXprob prob, int nrows, const int *rowind, const int *colind,
                                  const int *complement) {
  return callProb(prob, [&](Problem &p) { p.store.setIndicators(nrows, rowind, colind, complement); });
}

ZRNX_EXPORT int ZRNXdelindicators(ZRNXprob prob, int first, int last) {
  return callProb(prob, [&](Problem &p) { p.store.delIndicators(first, last); });
}

ZRNX_EXPORT int ZRNXaddgencons64(ZRNXprob prob, int ncons, int64_t ncols, int64_t nvals,
                                 const int *contype, const int *resultant, const int64_t *colstart,
                                 const int *colind, const int64_t *valstart, const double *val) {
  return callProb(prob, [&](Problem &p) {
    p.store.addGenCons(ncons, ncols, nvals, contype, resultant, colstart, colind, valstart, val);
  });
}

ZRNX_EXPORT int ZRNXdelgencons(ZRNXprob prob, int ncons, const int *conind) {
  return callProb(prob, [&](Problem &p) { p.store.delGenCons(ncons, conind); });
}

ZRNX_EXPORT int ZRNXaddpwlcons64(ZRNXprob prob, int npwls, int64_t npoints, const int *col,
                                 const int *resultant, const int64_t *start, const double *xval,
                                 const double *yval) {
  return callProb(prob, [&](Problem &p) { p.store.addPwlCons(npwls, npoints, col, resultant, start, xval, yval); });
}

ZRNX_EXPORT int ZRNXdelpwlcons(ZRNXprob prob, int npwls, const int *pwlind) {
  return callProb(prob, [&](Problem &p) { p.store.delPwlCons(npwls, pwlind); });
}

ZRNX_EXPORT int ZRNXcopyprob(ZRNXprob dest, ZRNXprob src, const char *probname) {
  return callProb(dest, [&](Problem &p) {
    // callProb has settled only dest, so src is checked and settled here. Its waiting deletions
    // are applied, not copied.
    Problem &s = checkProb(src);
    if (&s == &p) fail(kErrArgument, "A problem cannot be copied onto itself");
    s.store.settle();
    // The whole store is copied; the name is replaced only when a non-empty one is given.
    ProblemStore copy = s.store;
    if (probname && *probname) copy.probname = probname;
    // The version is one past dest's own, so results kept in dest never match the new store.
    copy.version = p.store.version + 1;
    p.store = std::move(copy);
    // Controls come from dest, not src, so the copy takes the destination's unique-names setting.
    syncStoreControls(p);
    p.resetResults();
  });
}
