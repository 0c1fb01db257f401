/*
 * Implements the nonlinear variable records, finite-difference deltas, fixed derivatives, row
 * weights, row and column info, and tolerance sets. Each changing call first checks every entry
 * against the problem store and only then writes through NlStore::dataForChange, so a call that
 * fails part way leaves the data as it was. Tolerance sets are numbered from 1 in the vector's
 * order, and a variable whose tolset is 0 names no set. Deleting sets renumbers the variables'
 * references. renumberDfs is the step the store runs on the derivative map after rows or columns
 * of the problem are deleted.
 */
#include "nl/nlvars.hpp"

#include <algorithm>
#include <cmath>

#include "core/error.hpp"
#include "core/store.hpp"
#include "nl/nlstore.hpp"
#include "zrnx.h"

namespace zrnx::nlvars {

namespace {

void checkCount(int n, const char *what) {
  if (n < 0) fail(kErrArgument, "The number of %s must not be negative (got %d)", what, n);
}

void checkFinite(double v, const char *what, int k) {
  if (!std::isfinite(v)) fail(kErrArgument, "The %s %d is not a finite number", what, k);
}

// byRow counts the coefficients stored under the row. Otherwise it scans every row and counts each
// coefficient whose column is index, so two coefficients on the same column count twice.
int countWhere(const NlData &d, bool byRow, int index) {
  int n = 0;
  if (byRow) {
    auto it = d.rows.find(index);
    return it == d.rows.end() ? 0 : static_cast<int>(it->second.size());
  }
  for (const auto &[r, cs] : d.rows)
    for (const NlCoef &c : cs) n += c.col == index;
  return n;
}

}  // namespace

// When cols holds a column twice, the later entry's fields overwrite the earlier ones. A null
// array leaves that field of an existing record unchanged, and at its default in a new record.
void addVars(NlStore &s, const ProblemStore &ps, bool load, int n, const int *cols, const int *vartype,
             const int *detrow, const int *seqnum, const int *tolindex, const double *initvalue,
             const double *stepbound) {
  checkCount(n, "columns");
  if (n > 0 && !cols) fail(kErrArgument, "The column indices are missing");
  const int nsets = static_cast<int>(s.data().tolsets.size());
  for (int k = 0; k < n; ++k) {
    ps.checkCol(cols[k]);
    // -1 means no determining row, so it is exempt from the row check.
    if (detrow && detrow[k] != -1) ps.checkRow(detrow[k], "determining row");
    // The upper bound is inclusive because sets are numbered 1 to nsets; 0 is allowed and names no
    // set.
    if (tolindex && (tolindex[k] < 0 || tolindex[k] > nsets))
      fail(kErrArgument, "Column %d names tolerance set %d, but there are %d tolerance sets", cols[k], tolindex[k], nsets);
    if (initvalue) checkFinite(initvalue[k], "initial value", k);
    if (stepbound) {
      checkFinite(stepbound[k], "step bound", k);
      if (stepbound[k] < 0) fail(kErrArgument, "The step bound %d is negative (%g)", k, stepbound[k]);
    }
  }
  NlData &d = s.dataForChange();
  // Clearing happens only after every entry passed its checks.
  if (load) d.vars.clear();
  for (int k = 0; k < n; ++k) {
    // operator[] creates a default record (detrow -1) for a column that has none.
    NlVar &v = d.vars[cols[k]];
    if (vartype) v.vartype = vartype[k];
    if (detrow) v.detrow = detrow[k];
    if (seqnum) v.seqnum = seqnum[k];
    if (tolindex) v.tolset = tolindex[k];
    if (initvalue) v.initial = initvalue[k];
    // Both the initial and the current step bound start at the given value; colInfo reports the
    // initial one.
    if (stepbound) v.initstepbound = v.stepbound = stepbound[k];
  }
}

void chgDeltaType(NlStore &s, const ProblemStore &ps, int n, const int *cols, const int *type, const double *value) {
  checkCount(n, "columns");
  if (n > 0 && (!cols || !type || !value)) fail(kErrArgument, "The column indices, delta types or values are missing");
  for (int k = 0; k < n; ++k) {
    ps.checkCol(cols[k]);
    if (type[k] != 0 && type[k] != 1)
      fail(kErrArgument, "The delta type %d of column %d is not valid: 0 absolute, 1 relative", type[k], cols[k]);
    // Written as !(value > 0) so that NaN also fails; isfinite rejects infinity.
    if (!(value[k] > 0) || !std::isfinite(value[k]))
      fail(kErrArgument, "The delta of column %d must be a positive number (got %g)", cols[k], value[k]);
  }
  for (int k = 0; k < n; ++k) {
    NlVar &v = s.dataForChange().vars[cols[k]];
    v.deltatype = type[k];
    v.deltavalue = value[k];
  }
}

void addDfs(NlStore &s, const ProblemStore &ps, bool load, int n, const int *cols, const int *rows,
            const double *value) {
  checkCount(n, "derivatives");
  if (n > 0 && (!cols || !rows || !value)) fail(kErrArgument, "The column indices, row indices or values are missing");
  for (int k = 0; k < n; ++k) {
    ps.checkCol(cols[k]);
    ps.checkRow(rows[k]);
    checkFinite(value[k], "derivative", k);
  }
  NlDfMap &dfs = s.dataForChange().dfs;
  if (load) dfs.clear();
  // The key is (column, row). A pair given twice keeps the value that comes later in the arrays.
  for (int k = 0; k < n; ++k) dfs[{cols[k], rows[k]}] = value[k];
}

double &df(NlStore &s, const ProblemStore &ps, int col, int row) {
  ps.checkCol(col);
  ps.checkRow(row);
  // operator[] inserts 0.0 when the pair is absent, so even reading through this reference adds an
  // entry, and the ZRNL_ROWINFO_NDFS count includes it.
  return s.dataForChange().dfs[{col, row}];
}

double getDf(const NlStore &s, const ProblemStore &ps, int col, int row) {
  ps.checkCol(col);
  ps.checkRow(row);
  auto it = s.data().dfs.find({col, row});
  return it == s.data().dfs.end() ? 0.0 : it->second;
}

void setRowWeight(NlStore &s, const ProblemStore &ps, int row, double w) {
  ps.checkRow(row);
  if (!(w > 0) || !std::isfinite(w)) fail(kErrArgument, "The weight of row %d must be a positive number (got %g)", row, w);
  // The map holds only weights other than the default 1, and rowWeight returns 1.0 for an absent
  // row. Setting a weight back to 1 therefore removes the entry.
  if (w == 1.0)
    s.dataForChange().rowWeight.erase(row);
  else
    s.dataForChange().rowWeight[row] = w;
}

double rowWeight(const NlStore &s, const ProblemStore &ps, int row) {
  ps.checkRow(row);
  auto it = s.data().rowWeight.find(row);
  return it == s.data().rowWeight.end() ? 1.0 : it->second;
}

double rowInfo(const NlStore &s, const ProblemStore &ps, int type, int row, bool *isint) {
  ps.checkRow(row);
  *isint = type != ZRNL_ROWINFO_WEIGHT;
  switch (type) {
    case ZRNL_ROWINFO_STATUS: return s.rowStatus(row);
    case ZRNL_ROWINFO_WEIGHT: return rowWeight(s, ps, row);
    case ZRNL_ROWINFO_NCOEFS: return countWhere(s.data(), true, row);
    case ZRNL_ROWINFO_NDFS: {
      int n = 0;
      for (const auto &[cr, v] : s.data().dfs) n += cr.second == row;
      return n;
    }
    // fail throws, so this path needs no return.
    default: fail(kErrArgument, "The row info type %d is not valid (1 to 4)", type);
  }
}

double colInfo(const NlStore &s, const ProblemStore &ps, int type, int col, bool *isint) {
  // The first switch covers the integer types. A type it does not match clears *isint and falls
  // through to the real-valued types below.
  const NlVar v = s.var(col);
  *isint = true;
  switch (type) {
    case ZRNL_COLINFO_DETROW: return v.detrow;
    case ZRNL_COLINFO_TOLSET: return v.tolset;
    case ZRNL_COLINFO_SEQNUM: return v.seqnum;
    case ZRNL_COLINFO_CASCADELIMIT: return v.cascadelimit;
    case ZRNL_COLINFO_DELTATYPE: return v.deltatype;
    case ZRNL_COLINFO_NCOEFS: return countWhere(s.data(), false, col);
    default: break;
  }
  *isint = false;
  switch (type) {
    case ZRNL_COLINFO_INITVALUE: return v.initial;
    // This reports the step bound given at creation, not the current stepbound field.
    case ZRNL_COLINFO_STEPBOUND: return v.initstepbound;
    case ZRNL_COLINFO_DELTA: return v.deltavalue;
    default: (void)ps; fail(kErrArgument, "The column info type %d is not valid (1 to 9)", type);
  }
}

void addTolSets(NlStore &s, bool load, int n, const double *tols) {
  checkCount(n, "tolerance sets");
  if (n > 0 && !tols) fail(kErrArgument, "The tolerances are missing");
  // Sets are named by the number they would get.
  const int first = load ? 1 : static_cast<int>(s.data().tolsets.size()) + 1;
  for (int k = 0; k < n * kTolSetSize; ++k)
    if (!(tols[k] >= 0) || !std::isfinite(tols[k]))
      fail(kErrArgument, "Tolerance %d of set %d must be a number of at least 0 (got %g)", k % kTolSetSize,
           first + k / kTolSetSize, tols[k]);
  NlData &d = s.dataForChange();
  if (load) {
    d.tolsets.clear();
    // Old set numbers refer to nothing after the clear, so every variable falls back to no set.
    for (auto &[j, v] : d.vars) v.tolset = 0;
  }
  for (int k = 0; k < n; ++k) {
    NlTolSet t;
    // All kTolSetSize bits are set (511), which marks each of the nine values as in use.
    t.status = (1 << kTolSetSize) - 1;
    std::copy_n(tols + k * kTolSetSize, kTolSetSize, t.tol.begin());
    d.tolsets.push_back(t);
  }
}

void delTolSets(NlStore &s, int n, const int *sets) {
  checkCount(n, "tolerance sets");
  if (n > 0 && !sets) fail(kErrArgument, "The tolerance set numbers are missing");
  NlData &d = s.dataForChange();
  const int have = static_cast<int>(d.tolsets.size());
  // Index 0 stays unused, so map is indexed directly by set number. The first loop marks deleted
  // sets with -1, and a set named twice is simply marked twice.
  std::vector<int> map(static_cast<size_t>(have) + 1, 0);  // old number -> new number, 0 deleted
  for (int k = 0; k < n; ++k) {
    if (sets[k] < 1 || sets[k] > have)
      fail(kErrArgument, "There is no tolerance set %d: the sets are numbered 1 to %d", sets[k], have);
    map[static_cast<size_t>(sets[k])] = -1;
  }
  std::vector<NlTolSet> kept;
  // Kept sets are numbered compactly in order. Example: with 4 sets, deleting set 2 gives
  // map[1]=1, map[2]=0, map[3]=2, map[4]=3.
  for (int t = 1; t <= have; ++t) {
    if (map[static_cast<size_t>(t)] < 0) {
      map[static_cast<size_t>(t)] = 0;
      continue;
    }
    kept.push_back(d.tolsets[static_cast<size_t>(t - 1)]);
    map[static_cast<size_t>(t)] = static_cast<int>(kept.size());
  }
  d.tolsets = std::move(kept);
  // Only references in 1..have are remapped, so a variable with set 0 keeps 0, and one whose set
  // was deleted becomes 0.
  for (auto &[j, v] : d.vars)
    if (v.tolset > 0 && v.tolset <= have) v.tolset = map[static_cast<size_t>(v.tolset)];
}

const NlTolSet &tolSet(const NlStore &s, int set) {
  const int have = static_cast<int>(s.data().tolsets.size());
  if (set < 1 || set > have) fail(kErrArgument, "There is no tolerance set %d: the sets are numbered 1 to %d", set, have);
  return s.data().tolsets[static_cast<size_t>(set - 1)];
}

NlTolSet &tolSet(NlStore &s, int set) {
  // The const overload is called only for its range check; the reference then comes from the
  // changeable data.
  tolSet(static_cast<const NlStore &>(s), set);
  return s.dataForChange().tolsets[static_cast<size_t>(set - 1)];
}

// map[old] is the new index, or negative when the row or column was deleted. An index outside the
// map is also dropped. A new map is built because renumbering changes keys, and the changed keys
// can reorder.
void renumberDfs(NlDfMap &dfs, const std::vector<int> &map, bool rows) {
  NlDfMap out;
  for (const auto &[cr, v] : dfs) {
    const int i = rows ? cr.second : cr.first;
    const int n = i >= 0 && static_cast<size_t>(i) < map.size() ? map[static_cast<size_t>(i)] : -1;
    if (n < 0) continue;
    out.emplace(rows ? std::make_pair(cr.first, n) : std::make_pair(n, cr.second), v);
  }
  dfs = std::move(out);
}

}  // namespace zrnx::nlvars
