// C entry points of the nonlinear component's store: coefficients with their
// formulas, variable records, row statuses, copying and files.
#include <algorithm>
#include <cmath>

#include "core/capi.hpp"
#include "highs/engine.hpp"
#include "io/textio.hpp"
#include "nl/nlfile.hpp"
#include "nl/nlstore.hpp"

using namespace zrnx;

namespace {

// Runs f on a nonlinear problem whose store follows its problem.
template <class F>
int callNlStore(ZRNLprob h, F &&f) {
  // Attaching before f runs means every call sees a store that follows its problem.
  // ZRNXnlpsetinitval does not come through here and attaches for itself.
  return callNl(h, [&](NlProblem &nl) {
    nl.store.attach(nl.prob);
    f(nl, nl.store);
  });
}

// Finds the attribute by id and returns it by reference, so callers read or change the problem's
// attribute in place.
CaValue &slot(NlProblem &nl, int id) { return nl.values[caIndex(findCa(id))]; }

template <class T>
void put(T *out, const T &v) {
  // Only non-null outputs are written, so callers of the getters may pass null for any value they
  // do not want.
  if (out) *out = v;
}

}  // namespace

// ---- coefficients ---------------------------------------------------------------

ZRNX_EXPORT int ZRNLaddcoefs(ZRNLprob nlprob, int ncoefs, const int *rowind, const int *colind,
                             const double *factor, const int *fstart, int parsed, const int *type,
                             const double *value) {
  return callNlStore(nlprob, [&](NlProblem &, NlStore &s) {
    s.addCoefs(ncoefs, rowind, colind, factor, fstart, parsed, type, value);
  });
}

ZRNX_EXPORT int ZRNLloadcoefs(ZRNLprob nlprob, int ncoefs, const int *rowind, const int *colind,
                              const double *factor, const int *fstart, int parsed, const int *type,
                              const double *value) {
  return callNlStore(nlprob, [&](NlProblem &, NlStore &s) {
    s.loadCoefs(ncoefs, rowind, colind, factor, fstart, parsed, type, value);
  });
}

ZRNX_EXPORT int ZRNLdelcoefs(ZRNLprob nlprob, int ncoefs, const int *rowind, const int *colind) {
  return callNlStore(nlprob, [&](NlProblem &, NlStore &s) { s.delCoefs(ncoefs, rowind, colind); });
}

ZRNX_EXPORT int ZRNLgetcoefs(ZRNLprob nlprob, int *ncoefs, int *rowind, int *colind, int maxcoefs) {
  // ncoefs is required. The arrays are optional as a pair, so a first call with null arrays
  // returns only the count.
  return callNlStore(nlprob, [&](NlProblem &, NlStore &s) {
    need(ncoefs, "ncoefs");
    auto list = s.coefList();
    if (rowind || colind) {
      if (!rowind || !colind) fail(kErrArgument, "Give both the row and the column arrays, or neither");
      if (maxcoefs < 0) fail(kErrArgument, "The capacity maxcoefs must not be negative (got %d)", maxcoefs);
      // At most maxcoefs pairs are copied, but ncoefs always gets the full count. For example,
      // with 5 coefficients and maxcoefs 3, the first 3 pairs are copied and ncoefs is 5, so the
      // caller knows to retry with larger arrays.
      size_t n = std::min(list.size(), static_cast<size_t>(maxcoefs));
      for (size_t k = 0; k < n; ++k) {
        rowind[k] = list[k].first;
        colind[k] = list[k].second;
      }
    }
    *ncoefs = static_cast<int>(list.size());
  });
}

ZRNX_EXPORT int ZRNLgetcoefformula(ZRNLprob nlprob, int row, int col, double *factor, int parsed,
                                   int maxtypes, int *ntypes, int *type, double *value) {
  return callNlStore(nlprob, [&](NlProblem &, NlStore &s) {
    if (parsed != 0 && parsed != 1) fail(kErrArgument, "The formula form %d is not valid: 1 parsed, 0 unparsed", parsed);
    const NlCoef &c = s.coef(row, col);
    // parsed 1 reads the stored formula directly and leaves infix empty to avoid a conversion.
    // parsed 0 converts into the local infix, which lives to the end of the lambda, so out stays
    // valid.
    const nl::Formula infix = parsed ? nl::Formula{} : nl::toInfix(c.formula);
    const nl::Formula &out = parsed ? c.formula : infix;
    const size_t len = out.type.size();
    if (type || value) {
      if (!type || !value) fail(kErrArgument, "Give both the token type and value arrays, or neither");
      if (maxtypes < 0) fail(kErrArgument, "The capacity maxtypes must not be negative (got %d)", maxtypes);
      // Tokens are truncated the same way as the coefficient pairs, while ntypes reports the full
      // length.
      size_t n = std::min(len, static_cast<size_t>(maxtypes));
      std::copy_n(out.type.begin(), n, type);
      std::copy_n(out.value.begin(), n, value);
    }
    put(factor, c.factor);
    put(ntypes, static_cast<int>(len));
  });
}

// ---- variables and rows ------------------------------------------------------------

ZRNX_EXPORT int ZRNLchgvar(ZRNLprob nlprob, int col, const int *detrow, const double *initstepbound,
                           const double *stepbound, const double *penalty, const double *damp,
                           const double *initial, const double *value, const int *tolset,
                           const int *history, const int *converged, const int *vartype) {
  return callNlStore(nlprob, [&](NlProblem &nl, NlStore &s) {
    // Every check runs before varForChange, so a rejected call writes nothing to the record. A
    // detrow of -1 is accepted without a row check.
    nl.prob->store.checkCol(col);
    if (detrow && *detrow != -1) nl.prob->store.checkRow(*detrow, "determining row");
    const double *dbls[] = {initstepbound, stepbound, penalty, damp, initial, value};
    for (const double *d : dbls)
      if (d && !std::isfinite(*d)) fail(kErrArgument, "A value given for column %d is not a finite number", col);
    NlVar &v = s.varForChange(col);
    // A null pointer leaves its field as it was.
    if (detrow) v.detrow = *detrow;
    if (initstepbound) v.initstepbound = *initstepbound;
    if (stepbound) v.stepbound = *stepbound;
    if (penalty) v.penalty = *penalty;
    if (damp) v.damp = *damp;
    if (initial) v.initial = *initial;
    if (value) v.value = *value;
    if (tolset) v.tolset = *tolset;
    if (history) v.history = *history;
    if (converged) v.converged = *converged;
    if (vartype) v.vartype = *vartype;
  });
}

ZRNX_EXPORT int ZRNLgetvar(ZRNLprob nlprob, int col, int *detrow, double *initstepbound,
                           double *stepbound, double *penalty, double *damp, double *initial,
                           double *value, int *tolset, int *history, int *converged, int *vartype,
                           int *delta, int *penaltydelta, int *updaterow, double *oldvalue) {
  return callNlStore(nlprob, [&](NlProblem &, NlStore &s) {
    // Reads a copy of the record. delta, penaltydelta, updaterow and oldvalue can be read here but
    // cannot be set through ZRNLchgvar.
    NlVar v = s.var(col);
    put(detrow, v.detrow);
    put(initstepbound, v.initstepbound);
    put(stepbound, v.stepbound);
    put(penalty, v.penalty);
    put(damp, v.damp);
    put(initial, v.initial);
    put(value, v.value);
    put(tolset, v.tolset);
    put(history, v.history);
    put(converged, v.converged);
    put(vartype, v.vartype);
    put(delta, v.delta);
    put(penaltydelta, v.penaltydelta);
    put(updaterow, v.updaterow);
    put(oldvalue, v.oldvalue);
  });
}

ZRNX_EXPORT int ZRNLdelvars(ZRNLprob nlprob, int ncols, const int *colind) {
  return callNlStore(nlprob, [&](NlProblem &, NlStore &s) { s.delVars(ncols, colind); });
}

ZRNX_EXPORT int ZRNLgetrowstatus(ZRNLprob nlprob, int row, int *status) {
  // Unlike the outputs of ZRNLgetvar, status must be given.
  return callNlStore(nlprob, [&](NlProblem &, NlStore &s) { *need(status, "status") = s.rowStatus(row); });
}

ZRNX_EXPORT int ZRNLchgrowstatus(ZRNLprob nlprob, int row, int status) {
  return callNlStore(nlprob, [&](NlProblem &, NlStore &s) { s.setRowStatus(row, status); });
}

// ---- state ------------------------------------------------------------------------

ZRNX_EXPORT int ZRNLunconstruct(ZRNLprob nlprob) {
  // Clears only bit 0 of the nonlinear state, the bit ZRNLconstruct sets; all other bits keep
  // their values.
  return callNlStore(nlprob, [&](NlProblem &nl, NlStore &) { slot(nl, ca::kNlState).i &= ~int64_t{1}; });
}

ZRNX_EXPORT int ZRNLpostsolve(ZRNLprob nlprob) {
  // Clears only bit 29 of the nonlinear state.
  return callNlStore(nlprob, [&](NlProblem &nl, NlStore &) { slot(nl, ca::kNlState).i &= ~(int64_t{1} << 29); });
}

ZRNX_EXPORT int ZRNLcopyprob(ZRNLprob dest, ZRNLprob src) {
  return callNlStore(dest, [&](NlProblem &nl, NlStore &s) {
    // The source is checked as a nonlinear problem, and copying a problem onto itself is rejected
    // before anything in dest is touched.
    NlProblem &from = checkNlProb(src);
    if (&from == &nl) fail(kErrArgument, "A nonlinear problem cannot be copied onto itself");
    if (from.prob) from.prob->store.settle();  // its data follows the settled numbering
    NlData d = from.store.data();
    try {
      // If assign fails, its code is kept and its message is extended with a hint. Because fail
      // ends the call, user functions are copied only after a successful assign.
      s.assign(std::move(d));
    } catch (const Error &e) {
      fail(e.code(), "ZRNLcopyprob: %s; copy the problem with ZRNXcopyprob first", e.what());
    }
    s.userfuncs = from.store.userfuncs;
  });
}

// A nonlinear solve leaves its results where an LP solve does: they are read
// the same way, with the same checks and messages.
ZRNX_EXPORT int ZRNLgetslpsol(ZRNLprob nlprob, double *x, double *slack, double *duals, double *djs) {
  return callNlStore(nlprob, [&](NlProblem &nl, NlStore &) {
    // ZRNXgetlpsol reports through its return value. A non-zero result becomes a failure here,
    // with the problem's last error code and message.
    if (ZRNXgetlpsol(nl.prob, x, slack, duals, djs) != 0) fail(nl.prob->lastErrorCode(), "%s", nl.prob->lastError().c_str());
  });
}

ZRNX_EXPORT int ZRNXnlpsetinitval(ZRNXprob prob, int ncols, const int *colind, const double *initial) {
  return callProb(prob, [&](Problem &p) {
    if (!p.nl)
      fail(kErrArgument, "ZRNXnlpsetinitval: the problem has no nonlinear problem; create one with ZRNLcreateprob");
    // A count of zero changes nothing and allows null arrays.
    if (ncols < 0) fail(kErrArgument, "The number of columns must not be negative (got %d)", ncols);
    if (ncols > 0 && (!colind || !initial)) fail(kErrArgument, "The column indices or initial values are missing");
    NlStore &s = p.nl->store;
    s.attach(&p);
    // All entries are checked in a first pass and written in a second, so one bad column index or
    // non-finite value leaves every initial value unchanged. A column listed twice takes its last
    // value.
    for (int k = 0; k < ncols; ++k) {
      p.store.checkCol(colind[k]);
      if (!std::isfinite(initial[k])) fail(kErrArgument, "The initial value %d is not a finite number", k);
    }
    for (int k = 0; k < ncols; ++k) s.varForChange(colind[k]).initial = initial[k];
  });
}

// ---- files ----------------------------------------------------------------------------

ZRNX_EXPORT int ZRNLwriteprob(ZRNLprob nlprob, const char *filename, const char *) {
  return callNlStore(nlprob, [&](NlProblem &nl, NlStore &s) {
    if (!filename || !*filename) fail(kErrArgument, "The file name is null or empty");
    // The problem's store and the nonlinear data are written together to one file.
    nl::writeNlFile(nl.prob->store, s.data(), filename);
  });
}

ZRNX_EXPORT int ZRNLreadprob(ZRNLprob nlprob, const char *filename, const char *) {
  return callNlStore(nlprob, [&](NlProblem &nl, NlStore &s) {
    if (!filename || !*filename) fail(kErrArgument, "The file name is null or empty");
    Problem &p = *nl.prob;
    // The file is read into a fresh store and fresh data, so a read that fails leaves the current
    // problem as it was. The fresh store keeps the problem's setting for unique names.
    ProblemStore fresh;
    fresh.uniqueNames = p.store.uniqueNames;
    NlData d;
    {
      SigintGuard sigint;
      // The interrupt reason is reset so that an earlier interruption does not affect this read.
      // The guard and the watch last only for the read block.
      p.interruptReason.store(0);
      io::ReadWatch watch(&p.interruptReason, &sigintFlag());
      nl::readNlFile(filename, fresh, d, s.nuserfuncs());
    }
    // The new store's version is one past the old one.
    fresh.version = p.store.version + 1;
    // The store is replaced before assign. Because the observer empties the nonlinear store on
    // replacement, assigning first would lose the data just read.
    p.store = std::move(fresh);  // the observer empties the nonlinear store here
    s.assign(std::move(d));      // checked against the file's own sizes already
    // Results from before the read are dropped, and the status, state and objective attributes
    // start again from zero.
    p.resetResults();
    for (int id : {ca::kNlStatus, ca::kNlState}) slot(nl, id).i = 0;
    slot(nl, ca::kNlObjVal).d = 0.0;
  });
}
