// C entry points of the nonlinear variables, derivative columns, row weights
// and tolerance sets (nl/nlvars.hpp).
#include <algorithm>
#include <cmath>

#include "core/capi.hpp"
#include "nl/nlstore.hpp"
#include "nl/nlvars.hpp"

using namespace zrnx;

namespace {

// Runs f(store, problem's store) on a nonlinear problem whose store follows
// its problem.
template <class F>
int withStores(ZRNLprob h, F &&f) {
  // Every entry point below goes through here. The store is attached to its problem first, and the
  // problem's store is passed as const so the nlvars functions get read-only access to the model
  // through it.
  return callNl(h, [&](NlProblem &nl) {
    nl.store.attach(nl.prob);
    f(nl.store, static_cast<const ProblemStore &>(nl.prob->store));
  });
}

}  // namespace

ZRNX_EXPORT int ZRNLaddvars(ZRNLprob nlprob, int ncols, const int *colind, const int *vartype, const int *detrow,
                            const int *seqnum, const int *tolindex, const double *initvalue,
                            const double *stepbound) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) {
    // ZRNLaddvars and ZRNLloadvars differ only in the bool passed to nlvars::addVars.
    nlvars::addVars(s, ps, false, ncols, colind, vartype, detrow, seqnum, tolindex, initvalue, stepbound);
  });
}

ZRNX_EXPORT int ZRNLloadvars(ZRNLprob nlprob, int ncols, const int *colind, const int *vartype, const int *detrow,
                             const int *seqnum, const int *tolindex, const double *initvalue,
                             const double *stepbound) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) {
    nlvars::addVars(s, ps, true, ncols, colind, vartype, detrow, seqnum, tolindex, initvalue, stepbound);
  });
}

ZRNX_EXPORT int ZRNLchgdeltatype(ZRNLprob nlprob, int ncols, const int *colind, const int *deltatype,
                                 const double *value) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) {
    nlvars::chgDeltaType(s, ps, ncols, colind, deltatype, value);
  });
}

ZRNX_EXPORT int ZRNLchgcascadenlimit(ZRNLprob nlprob, int col, int limit) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &) {
    // A negative limit fails before varForChange is reached, so the record is left as it was.
    if (limit < 0) fail(kErrArgument, "The cascade limit of column %d must not be negative (got %d)", col, limit);
    s.varForChange(col).cascadelimit = limit;
  });
}

ZRNX_EXPORT int ZRNLadddfs(ZRNLprob nlprob, int ndfs, const int *colind, const int *rowind, const double *value) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) {
    // As with the variables, the add and load calls differ only in the bool given to
    // nlvars::addDfs.
    nlvars::addDfs(s, ps, false, ndfs, colind, rowind, value);
  });
}

ZRNX_EXPORT int ZRNLloaddfs(ZRNLprob nlprob, int ndfs, const int *colind, const int *rowind, const double *value) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) {
    nlvars::addDfs(s, ps, true, ndfs, colind, rowind, value);
  });
}

ZRNX_EXPORT int ZRNLchgdf(ZRNLprob nlprob, int col, int row, double *value) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) {
    // The value is both input and output. A finite new value is swapped with the stored one, so
    // the caller gets the previous derivative back. Example: stored 0.5 and *value 2 leave 2
    // stored and 0.5 in *value.
    need(value, "value");
    if (!std::isfinite(*value)) fail(kErrArgument, "The derivative of row %d in column %d is not a finite number", row, col);
    std::swap(nlvars::df(s, ps, col, row), *value);
  });
}

ZRNX_EXPORT int ZRNLgetdf(ZRNLprob nlprob, int col, int row, double *value) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) {
    *need(value, "value") = nlvars::getDf(s, ps, col, row);
  });
}

ZRNX_EXPORT int ZRNLchgrowwt(ZRNLprob nlprob, int row, double weight) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) { nlvars::setRowWeight(s, ps, row, weight); });
}

ZRNX_EXPORT int ZRNLgetrowwt(ZRNLprob nlprob, int row, double *weight) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) {
    *need(weight, "weight") = nlvars::rowWeight(s, ps, row);
  });
}

ZRNX_EXPORT int ZRNLgetrowinfo(ZRNLprob nlprob, int infotype, int row, double *value, int *isinteger) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) {
    // rowInfo reports through isint whether the value is a whole number. The caller's flag is
    // written only if given.
    bool isint = false;
    *need(value, "value") = nlvars::rowInfo(s, ps, infotype, row, &isint);
    if (isinteger) *isinteger = isint;
  });
}

ZRNX_EXPORT int ZRNLgetcolinfo(ZRNLprob nlprob, int infotype, int col, double *value, int *isinteger) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &ps) {
    bool isint = false;
    *need(value, "value") = nlvars::colInfo(s, ps, infotype, col, &isint);
    if (isinteger) *isinteger = isint;
  });
}

ZRNX_EXPORT int ZRNLaddtolsets(ZRNLprob nlprob, int nsets, const double *tols) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &) { nlvars::addTolSets(s, false, nsets, tols); });
}

ZRNX_EXPORT int ZRNLloadtolsets(ZRNLprob nlprob, int nsets, const double *tols) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &) { nlvars::addTolSets(s, true, nsets, tols); });
}

ZRNX_EXPORT int ZRNLdeltolsets(ZRNLprob nlprob, int nsets, const int *setind) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &) { nlvars::delTolSets(s, nsets, setind); });
}

ZRNX_EXPORT int ZRNLchgtolset(ZRNLprob nlprob, int set, int status, const double *tols) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &) {
    need(tols, "tols");
    // status is a bit mask with one bit per tolerance, so it must lie below 1 << kTolSetSize.
    if (status < 0 || status >= (1 << kTolSetSize))
      fail(kErrArgument, "The status %d of tolerance set %d is not valid: one bit for each of the 9 values", status, set);
    // !(x >= 0) also catches NaN, and isfinite rejects infinity. Every value is checked before
    // tolSet is fetched, so a bad value leaves the set unchanged.
    for (int k = 0; k < kTolSetSize; ++k)
      if (!(tols[k] >= 0) || !std::isfinite(tols[k]))
        fail(kErrArgument, "Tolerance %d of set %d must be a number of at least 0 (got %g)", k, set, tols[k]);
    NlTolSet &t = nlvars::tolSet(s, set);
    t.status = status;
    // Exactly kTolSetSize values are read from tols, so the array must hold that many.
    std::copy_n(tols, kTolSetSize, t.tol.begin());
  });
}

ZRNX_EXPORT int ZRNLgettolset(ZRNLprob nlprob, int set, int *status, double *tols) {
  return withStores(nlprob, [&](NlStore &s, const ProblemStore &) {
    // The const cast picks the reading overload of tolSet. Status and values are each written only
    // if asked for.
    const NlTolSet &t = nlvars::tolSet(static_cast<const NlStore &>(s), set);
    if (status) *status = t.status;
    if (tols) std::copy_n(t.tol.begin(), kTolSetSize, tols);
  });
}
