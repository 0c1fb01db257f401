// C entry points that load a whole problem with its quadratic objective,
// quadratic rows, entities and sets in one call.
//
// The new model is built in a store of its own through the same members that
// the single add/change calls use, so every argument gets the same checks and
// messages; only a complete model replaces the problem's.
#include <cstdint>
#include <set>
#include <vector>

#include "core/capi.hpp"

using namespace zrnx;

namespace {

// Carries the caller's pointers for the linear part of a load. It only refers to caller memory and
// owns none of it.
struct LinearPart {
  const char *probname;
  int ncols, nrows;
  const char *rowtype;
  const double *rhs, *range, *objcoef;
  const int64_t *start;
  const int *collen, *rowind;
  const double *rowcoef, *lb, *ub;
};

// The count is 64-bit, unlike the other parts' counts.
struct QObjPart {
  int64_t n = 0;
  const int *col1 = nullptr, *col2 = nullptr;
  const double *coef = nullptr;
};

// ncoefs[k] coefficients belong to rowind[k]. The col1, col2 and coef arrays hold those
// coefficients one row after another.
struct QRowPart {
  int n = 0;
  const int *rowind = nullptr, *ncoefs = nullptr, *col1 = nullptr, *col2 = nullptr;
  const double *coef = nullptr;
};

// setstart has nsets + 1 offsets; the last one is the total number of set members.
struct EntityPart {
  int nentities = 0, nsets = 0;
  const char *coltype = nullptr;
  const int *entind = nullptr;
  const double *limit = nullptr;
  const char *settype = nullptr;
  const int64_t *setstart = nullptr;
  const int *setind = nullptr;
  const double *refval = nullptr;
};

// Validates every row index, duplicate and count before adding anything, so bad input leaves the
// store without any quadratic rows from this call.
void addQuadraticRows(ProblemStore &s, const QRowPart &q) {
  if (q.n < 0) fail(kErrArgument, "The number of quadratic rows must not be negative (got %d)", q.n);
  if (q.n == 0) return;
  if (!q.rowind || !q.ncoefs) fail(kErrArgument, "The quadratic row indices or their coefficient counts are missing");
  std::set<int> seen;
  int64_t total = 0;
  for (int k = 0; k < q.n; ++k) {
    s.checkRow(q.rowind[k], "quadratic row");
    if (!seen.insert(q.rowind[k]).second)
      fail(kErrArgument, "Row %d is given twice among the quadratic rows", q.rowind[k]);
    if (q.ncoefs[k] < 0)
      fail(kErrArgument, "The coefficient count of quadratic row %d is negative (got %d)", q.rowind[k], q.ncoefs[k]);
    total += q.ncoefs[k];
  }
  // The column and coefficient arrays are required only when at least one coefficient is given.
  if (total > 0 && (!q.col1 || !q.col2 || !q.coef))
    fail(kErrArgument, "The columns or coefficients of the quadratic rows are missing");
  int64_t at = 0;
  // Each row takes the next ncoefs[k] entries. For example, counts {2, 0, 3} give the first row
  // entries 0 and 1, the second row none, and the third row entries 2 to 4.
  for (int k = 0; k < q.n; ++k) {
    int64_t n = q.ncoefs[k];
    if (n > 0) s.addQRow(q.rowind[k], n, q.col1 + at, q.col2 + at, q.coef + at);
    at += n;
  }
}

void addEntities(ProblemStore &s, const EntityPart &e) {
  if (e.nentities < 0) fail(kErrArgument, "The number of entities must not be negative (got %d)", e.nentities);
  if (e.nsets < 0) fail(kErrArgument, "The number of sets must not be negative (got %d)", e.nsets);
  if (e.nentities > 0) {
    if (!e.coltype || !e.entind) fail(kErrArgument, "The entity types or columns are missing");
    // Entity types are set before thresholds, so thresholds apply to columns that already carry
    // their new type.
    s.chgColType(e.nentities, e.entind, e.coltype);
    if (e.limit) {
      std::vector<int> cols;
      std::vector<double> lims;
      for (int k = 0; k < e.nentities; ++k) {
        char t = e.coltype[k];
        // Only S, R and P columns with a limit above minus infinity get a threshold. With types
        // "IPS" and limits {4, 5, -INFINITY}, only the P column gets 5.
        if ((t == 'S' || t == 'R' || t == 'P') && e.limit[k] > -ZRNX_INFINITY) {
          cols.push_back(e.entind[k]);
          lims.push_back(e.limit[k]);
        }
      }
      // This call is also made with a count of 0 when no column qualifies.
      s.chgThreshold(static_cast<int>(cols.size()), cols.data(), lims.data());
    }
  }
  if (e.nsets > 0) {
    if (!e.settype || !e.setstart) fail(kErrArgument, "The set types or start offsets are missing");
    // The offset at index nsets is the member count, so setstart must hold nsets + 1 entries.
    int64_t members = e.setstart[e.nsets];
    if (members < 0) fail(kErrArgument, "The final set start offset is negative (got %lld)", static_cast<long long>(members));
    s.addSets(e.nsets, members, e.settype, e.setstart, e.setind, e.refval);
  }
}

// Builds the new model in a separate store. Any failure throws before p.store is touched, so the
// problem keeps its old model.
int loadAll(ZRNXprob prob, const LinearPart &l, const QObjPart *qo, const QRowPart *qr, const EntityPart *en) {
  return callProb(prob, [&](Problem &p) {
    ProblemStore fresh;
    // The unique-names control is set before load so that the name checks during the build follow
    // it.
    fresh.uniqueNames = p.intControl(ca::kUniqueNames) != 0;
    // A null probname loads as "noname".
    fresh.load(l.probname ? l.probname : "noname", l.ncols, l.nrows, l.rowtype, l.rhs, l.range, l.objcoef,
               l.start, l.collen, l.rowind, l.rowcoef, l.lb, l.ub);
    if (qo) {
      if (qo->n < 0)
        fail(kErrArgument, "The number of quadratic objective coefficients must not be negative (got %lld)",
             static_cast<long long>(qo->n));
      fresh.chgQObj(qo->n, qo->col1, qo->col2, qo->coef);
    }
    if (qr) addQuadraticRows(fresh, *qr);
    if (en) addEntities(fresh, *en);
    // The version moves one past the old one. Results tied to the old version then fail version
    // checks such as the one in ZRNXfixmipentities.
    fresh.version = p.store.version + 1;
    p.store = std::move(fresh);  // keeps the problem's observer and tells it
    // The control is applied again to the store now in place.
    p.store.uniqueNames = p.intControl(ca::kUniqueNames) != 0;
    // Results of the old model are cleared only after the new store is in place.
    p.resetResults();
  });
}

}  // namespace

ZRNX_EXPORT int ZRNXloadqp64(ZRNXprob prob, const char *probname, int ncols, int nrows, const char *rowtype,
                             const double *rhs, const double *range, const double *objcoef, const int64_t *start,
                             const int *collen, const int *rowind, const double *rowcoef, const double *lb,
                             const double *ub, int64_t nobjqcoefs, const int *objqcol1, const int *objqcol2,
                             const double *objqcoef) {
  // A plain QP load, with no quadratic rows and no entities.
  LinearPart l{probname, ncols, nrows, rowtype, rhs, range, objcoef, start, collen, rowind, rowcoef, lb, ub};
  QObjPart qo{nobjqcoefs, objqcol1, objqcol2, objqcoef};
  return loadAll(prob, l, &qo, nullptr, nullptr);
}

ZRNX_EXPORT int ZRNXloadmip64(ZRNXprob prob, const char *probname, int ncols, int nrows, const char *rowtype,
                              const double *rhs, const double *range, const double *objcoef, const int64_t *start,
                              const int *collen, const int *rowind, const double *rowcoef, const double *lb,
                              const double *ub, int nentities, int nsets, const char *coltype, const int *entind,
                              const double *limit, const char *settype, const int64_t *setstart,
                              const int *setind, const double *refval) {
  // Entities only; no quadratic parts are passed.
  LinearPart l{probname, ncols, nrows, rowtype, rhs, range, objcoef, start, collen, rowind, rowcoef, lb, ub};
  EntityPart en{nentities, nsets, coltype, entind, limit, settype, setstart, setind, refval};
  return loadAll(prob, l, nullptr, nullptr, &en);
}

ZRNX_EXPORT int ZRNXloadmiqp64(ZRNXprob prob, const char *probname, int ncols, int nrows, const char *rowtype,
                               const double *rhs, const double *range, const double *objcoef,
                               const int64_t *start, const int *collen, const int *rowind, const double *rowcoef,
                               const double *lb, const double *ub, int64_t nobjqcoefs, const int *objqcol1,
                               const int *objqcol2, const double *objqcoef, int nentities, int nsets,
                               const char *coltype, const int *entind, const double *limit,
                               const char *settype, const int64_t *setstart, const int *setind,
                               const double *refval) {
  // Adds the quadratic objective and entities but no quadratic rows.
  LinearPart l{probname, ncols, nrows, rowtype, rhs, range, objcoef, start, collen, rowind, rowcoef, lb, ub};
  QObjPart qo{nobjqcoefs, objqcol1, objqcol2, objqcoef};
  EntityPart en{nentities, nsets, coltype, entind, limit, settype, setstart, setind, refval};
  return loadAll(prob, l, &qo, nullptr, &en);
}

ZRNX_EXPORT int ZRNXloadqcqp64(ZRNXprob prob, const char *probname, int ncols, int nrows, const char *rowtype,
                               const double *rhs, const double *range, const double *objcoef,
                               const int64_t *start, const int *collen, const int *rowind, const double *rowcoef,
                               const double *lb, const double *ub, int64_t nobjqcoefs, const int *objqcol1,
                               const int *objqcol2, const double *objqcoef, int nqrows, const int *qrowind,
                               const int *nrowqcoefs, const int *rowqcol1, const int *rowqcol2,
                               const double *rowqcoef) {
  LinearPart l{probname, ncols, nrows, rowtype, rhs, range, objcoef, start, collen, rowind, rowcoef, lb, ub};
  QObjPart qo{nobjqcoefs, objqcol1, objqcol2, objqcoef};
  // Quadratic rows are given, but no entities.
  QRowPart qr{nqrows, qrowind, nrowqcoefs, rowqcol1, rowqcol2, rowqcoef};
  return loadAll(prob, l, &qo, &qr, nullptr);
}

ZRNX_EXPORT int ZRNXloadmiqcqp64(ZRNXprob prob, const char *probname, int ncols, int nrows, const char *rowtype,
                                 const double *rhs, const double *range, const double *objcoef,
                                 const int64_t *start, const int *collen, const int *rowind,
                                 const double *rowcoef, const double *lb, const double *ub, int64_t nobjqcoefs,
                                 const int *objqcol1, const int *objqcol2, const double *objqcoef, int nqrows,
                                 const int *qrowind, const int *nrowqcoefs, const int *rowqcol1,
                                 const int *rowqcol2, const double *rowqcoef, int nentities, int nsets,
                                 const char *coltype, const int *entind, const double *limit,
                                 const char *settype, const int64_t *setstart, const int *setind,
                                 const double *refval) {
  // Every part is supplied; they are applied in the order objective, rows, entities.
  LinearPart l{probname, ncols, nrows, rowtype, rhs, range, objcoef, start, collen, rowind, rowcoef, lb, ub};
  QObjPart qo{nobjqcoefs, objqcol1, objqcol2, objqcoef};
  QRowPart qr{nqrows, qrowind, nrowqcoefs, rowqcol1, rowqcol2, rowqcoef};
  EntityPart en{nentities, nsets, coltype, entind, limit, settype, setstart, setind, refval};
  return loadAll(prob, l, &qo, &qr, &en);
}
