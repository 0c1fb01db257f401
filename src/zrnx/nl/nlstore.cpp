/*
 * Keeps the nonlinear data of one problem (coefficients by row, variable records, row statuses,
 * row weights and derivatives) and keeps it in step with that problem's linear store. `attach`
 * registers the store as the observer of the problem's store, and the methods under "following the
 * problem's store" take a map from old to new indices (negative for a deleted one) to rekey or
 * drop entries. Every changing call checks all its indices against the problem's store before it
 * changes anything, so a call that fails leaves the data as it was. Coefficients are read through
 * `readCoefs`, which both `addCoefs` and `loadCoefs` use.
 */
#include "nl/nlstore.hpp"

#include <cmath>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/problem.hpp"

namespace zrnx {

NlStore::~NlStore() {
  // The problem may be gone already (then it is no longer a live handle), or
  // followed by another store since: detach only from a live problem that
  // still points here.
  if (prob_ && handleKind(prob_) == HandleKind::Problem && prob_->store.observer() == this)
    prob_->store.setObserver(nullptr);
}

void NlStore::attach(zrnx_problem *p) {
  if (!p) fail(kErrHandle, "The problem under this nonlinear problem has been destroyed");
  // Attaching again to the same problem that still points here changes nothing.
  if (prob_ == p && p->store.observer() == this) return;
  // Attaching to the same problem whose store lost its observer keeps the data and only registers
  // again.
  if (prob_ != p) d_ = NlData{};  // data of another problem means nothing here
  prob_ = p;
  p->store.setObserver(this);
}

const ProblemStore &NlStore::problemStore() const {
  if (!prob_) fail(kErrHandle, "The nonlinear problem is not attached to a problem");
  return prob_->store;
}

int64_t NlStore::ncoefs() const {
  int64_t n = 0;
  for (const auto &[r, cs] : d_.rows) n += static_cast<int64_t>(cs.size());
  return n;
}

// Every index is checked before the move below, so a bad one leaves the old data in place; a
// coefficient column below 0 means a coefficient without a column and is not checked.
void NlStore::assign(NlData d) {
  const ProblemStore &s = problemStore();
  auto badRow = [&](int r) { return r < 0 || r >= s.nrows(); };
  auto badCol = [&](int c) { return c < 0 || c >= s.ncols(); };
  std::vector<int> cols;
  for (const auto &[r, cs] : d.rows) {
    if (badRow(r)) fail(kErrArgument, "Nonlinear coefficients refer to row %d, but the problem has %d rows", r, s.nrows());
    for (const NlCoef &c : cs) {
      if (c.col >= 0 && badCol(c.col))
        fail(kErrArgument, "A nonlinear coefficient of row %d is in column %d, but the problem has %d columns", r, c.col, s.ncols());
      cols.clear();
      nl::formulaColumns(c.formula, cols);
      for (int j : cols)
        if (badCol(j))
          fail(kErrArgument, "A formula of row %d refers to column %d, but the problem has %d columns", r, j, s.ncols());
    }
  }
  for (const auto &[j, v] : d.vars) {
    if (badCol(j)) fail(kErrArgument, "A nonlinear variable record is for column %d, but the problem has %d columns", j, s.ncols());
    if (v.detrow >= 0 && badRow(v.detrow))
      fail(kErrArgument, "Column %d is determined by row %d, but the problem has %d rows", j, v.detrow, s.nrows());
  }
  for (const auto &[r, st] : d.rowStatus)
    if (badRow(r)) fail(kErrArgument, "A nonlinear row status is for row %d, but the problem has %d rows", r, s.nrows());
  for (const auto &[r, w] : d.rowWeight)
    if (badRow(r)) fail(kErrArgument, "A row weight is for row %d, but the problem has %d rows", r, s.nrows());
  for (const auto &[cr, v] : d.dfs)
    if (badCol(cr.first) || badRow(cr.second))
      fail(kErrArgument, "A derivative is for column %d and row %d, but the problem has %d columns and %d rows",
           cr.first, cr.second, s.ncols(), s.nrows());
  d_ = std::move(d);
}

// ---- coefficients --------------------------------------------------------------

std::vector<std::pair<int, NlCoef>> NlStore::readCoefs(int n, const int *rowind, const int *colind,
                                                       const double *factor, const int *fstart, int parsed,
                                                       const int *type, const double *value) const {
  const ProblemStore &s = problemStore();
  // `fstart` has n+1 entries: with n = 2 and fstart {0, 3, 5}, formula 0 is tokens 0 to 2 and
  // formula 1 is tokens 3 and 4.
  if (n < 0) fail(kErrArgument, "The number of nonlinear coefficients must not be negative (got %d)", n);
  if (parsed != 0 && parsed != 1) fail(kErrArgument, "The formula form %d is not valid: 1 parsed, 0 unparsed", parsed);
  std::vector<std::pair<int, NlCoef>> out;
  if (n == 0) return out;
  if (!rowind || !colind || !factor || !fstart)
    fail(kErrArgument, "The row indices, column indices, factors or formula starts are missing");
  if (fstart[0] < 0) fail(kErrArgument, "The first formula start is negative (%d)", fstart[0]);
  for (int k = 0; k < n; ++k)
    if (fstart[k + 1] < fstart[k])
      fail(kErrArgument, "The formula starts decrease at formula %d (%d after %d)", k, fstart[k + 1], fstart[k]);
  // The token arrays are only needed when at least one formula has tokens.
  if (fstart[n] > 0 && (!type || !value)) fail(kErrArgument, "The token types or values are missing");
  nl::FormulaLimits lim{s.ncols(), nuserfuncs()};
  out.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    int r = rowind[k], c = colind[k];
    if (r < 0 || r >= s.nrows())
      fail(kErrArgument, "The row index %d of nonlinear coefficient %d is out of range: the problem has %d rows", r, k, s.nrows());
    // Only the upper end is checked: any negative column is accepted and stands for a coefficient
    // without a column, as the other methods skip columns below 0.
    if (c >= s.ncols())
      fail(kErrArgument, "The column index %d of nonlinear coefficient %d is out of range: the problem has %d columns", c, k,
           s.ncols());
    if (!std::isfinite(factor[k])) fail(kErrArgument, "The factor of nonlinear coefficient %d is not a finite number", k);
    const int b = fstart[k], len = fstart[k + 1] - fstart[k];
    try {
      // A formula error is thrown again with the coefficient's index, row and column, keeping its
      // error code.
      nl::Formula f = parsed ? nl::checkParsed(type + b, value + b, len, lim) : nl::parseInfix(type + b, value + b, len, lim);
      out.push_back({r, NlCoef{c, factor[k], std::move(f)}});
    } catch (const Error &e) {
      fail(e.code(), "Formula %d (row %d, column %d) is not valid: %s", k, r, c, e.what());
    }
  }
  return out;
}

void NlStore::addCoefs(int n, const int *rowind, const int *colind, const double *factor, const int *fstart, int parsed,
                       const int *type, const double *value) {
  // All formulas are read before the first push, so one invalid formula adds none of them.
  auto in = readCoefs(n, rowind, colind, factor, fstart, parsed, type, value);
  for (auto &[r, c] : in) d_.rows[r].push_back(std::move(c));
}

void NlStore::loadCoefs(int n, const int *rowind, const int *colind, const double *factor, const int *fstart, int parsed,
                        const int *type, const double *value) {
  auto in = readCoefs(n, rowind, colind, factor, fstart, parsed, type, value);
  // The old coefficients are cleared only after the new ones were all read.
  d_.rows.clear();
  for (auto &[r, c] : in) d_.rows[r].push_back(std::move(c));
}

void NlStore::delCoefs(int n, const int *rowind, const int *colind) {
  const ProblemStore &s = problemStore();
  if (n < 0) fail(kErrArgument, "The number of coefficients to delete must not be negative (got %d)", n);
  if (n > 0 && (!rowind || !colind)) fail(kErrArgument, "The row or column indices are missing");
  // Check first that every pair finds a coefficient, counting repeats.
  std::map<std::pair<int, int>, int> wanted;
  for (int k = 0; k < n; ++k) {
    s.checkRow(rowind[k]);
    ++wanted[{rowind[k], colind[k]}];
  }
  for (const auto &[rc, count] : wanted) {
    int have = 0;
    auto it = d_.rows.find(rc.first);
    if (it != d_.rows.end())
      for (const NlCoef &c : it->second) have += c.col == rc.second;
    if (have < count) {
      if (have == 0) fail(kErrArgument, "There is no nonlinear coefficient in row %d, column %d", rc.first, rc.second);
      fail(kErrArgument, "Row %d has %d nonlinear coefficients in column %d, and %d deletions were asked", rc.first, have,
           rc.second, count);
    }
  }
  // Deletion runs only after the check above, so `it` is always found here.
  for (int k = 0; k < n; ++k) {
    auto it = d_.rows.find(rowind[k]);
    auto &cs = it->second;
    // The search runs from the end, so the most recently added coefficient of that column goes
    // first.
    for (size_t i = cs.size(); i-- > 0;)
      if (cs[i].col == colind[k]) {
        cs.erase(cs.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    // A row left without coefficients is removed, so `d_.rows` holds only rows that have some.
    if (cs.empty()) d_.rows.erase(it);
  }
}

std::vector<std::pair<int, int>> NlStore::coefList() const {
  std::vector<std::pair<int, int>> out;
  for (const auto &[r, cs] : d_.rows)
    for (const NlCoef &c : cs) out.emplace_back(r, c.col);
  return out;
}

// Like deletion, the search runs from the end: with several coefficients in one column the last
// added one is returned.
const NlCoef &NlStore::coef(int row, int col) const {
  problemStore().checkRow(row);
  auto it = d_.rows.find(row);
  if (it != d_.rows.end())
    for (size_t i = it->second.size(); i-- > 0;)
      if (it->second[i].col == col) return it->second[i];
  fail(kErrArgument, "There is no nonlinear coefficient in row %d, column %d", row, col);
}

// ---- variables and rows -------------------------------------------------------------

NlVar NlStore::var(int col) const {
  // A column without a record gets a default `NlVar`, returned by value; nothing is stored.
  problemStore().checkCol(col);
  auto it = d_.vars.find(col);
  return it == d_.vars.end() ? NlVar{} : it->second;
}

NlVar &NlStore::varForChange(int col) {
  problemStore().checkCol(col);
  // `operator[]` creates a default record for a column that had none, so the caller can change it
  // in place.
  return d_.vars[col];
}

void NlStore::delVars(int n, const int *cols) {
  const ProblemStore &s = problemStore();
  if (n < 0) fail(kErrArgument, "The number of columns must not be negative (got %d)", n);
  if (n > 0 && !cols) fail(kErrArgument, "The column indices are missing");
  // All columns are checked before any record is erased; a column without a record is simply
  // skipped.
  for (int k = 0; k < n; ++k) s.checkCol(cols[k]);
  for (int k = 0; k < n; ++k) d_.vars.erase(cols[k]);
}

int NlStore::rowStatus(int row) const {
  problemStore().checkRow(row);
  auto it = d_.rowStatus.find(row);
  return it == d_.rowStatus.end() ? 0 : it->second;
}

void NlStore::setRowStatus(int row, int status) {
  problemStore().checkRow(row);
  // Status 0 is what `rowStatus` reports for a row without an entry, so it is stored as no entry
  // at all.
  if (status == 0)
    d_.rowStatus.erase(row);
  else
    d_.rowStatus[row] = status;
}

// ---- following the problem's store ------------------------------------------

void NlStore::checkColDeletion(const std::vector<int> &map) const {
  // A column counts as deleted only when the map covers it and maps it below 0; negative columns
  // (coefficients without a column) are never counted as deleted.
  auto gone = [&](int j) { return j >= 0 && static_cast<size_t>(j) < map.size() && map[static_cast<size_t>(j)] < 0; };
  std::vector<int> cols;
  for (const auto &[r, cs] : d_.rows)
    for (const NlCoef &c : cs) {
      if (gone(c.col))
        fail(kErrArgument,
             "Column %d cannot be deleted: a nonlinear coefficient of row %d is in it; delete the coefficient first",
             c.col, r);
      cols.clear();
      nl::formulaColumns(c.formula, cols);
      for (int j : cols)
        if (gone(j))
          fail(kErrArgument,
               "Column %d cannot be deleted: a nonlinear formula of row %d refers to it; delete the coefficient first", j,
               r);
    }
}

namespace {

// Values are moved into the new map under their new keys; keys that the map sends below 0 or does
// not cover are dropped. With map {0, -1, 1}, key 2 becomes 1 and key 1 is dropped.
template <class T>
std::map<int, T> rekey(std::map<int, T> &m, const std::vector<int> &map) {
  std::map<int, T> out;
  for (auto &[k, v] : m) {
    int n = k >= 0 && static_cast<size_t>(k) < map.size() ? map[static_cast<size_t>(k)] : -1;
    if (n >= 0) out.emplace(n, std::move(v));
  }
  return out;
}

int remapped(int i, const std::vector<int> &map) {
  return i >= 0 && static_cast<size_t>(i) < map.size() ? map[static_cast<size_t>(i)] : -1;
}

}  // namespace

void NlStore::rowsRenumbered(const std::vector<int> &map) {
  // Coefficients, statuses and weights of deleted rows are dropped with their rows.
  d_.rows = rekey(d_.rows, map);
  d_.rowStatus = rekey(d_.rowStatus, map);
  d_.rowWeight = rekey(d_.rowWeight, map);
  nlvars::renumberDfs(d_.dfs, map, true);
  for (auto &[j, v] : d_.vars) {
    // A determining or update row that was deleted becomes -1, so the column is no longer
    // determined by a row.
    if (v.detrow >= 0) v.detrow = remapped(v.detrow, map);
    if (v.updaterow >= 0) v.updaterow = remapped(v.updaterow, map);
  }
}

void NlStore::colsRenumbered(const std::vector<int> &map) {
  // checkColDeletion made sure that no coefficient refers to a deleted column.
  for (auto &[r, cs] : d_.rows)
    for (NlCoef &c : cs) {
      // Coefficients without a column keep their negative column; formulas are renumbered in
      // place.
      if (c.col >= 0) c.col = remapped(c.col, map);
      nl::renumberColumns(c.formula, map);
    }
  // Records of deleted columns are dropped.
  d_.vars = rekey(d_.vars, map);
  nlvars::renumberDfs(d_.dfs, map, false);
}

// All nonlinear data is dropped, since its indices refer to the replaced model.
void NlStore::modelReplaced() { d_ = NlData{}; }

// ---- questions of the solving side -----------------------------------------------

bool hasNonlinearContent(const zrnx_problem &p) { return p.nl && !p.nl->store.empty(); }

// Lets an operation that cannot handle nonlinear formulas refuse the problem and report how many
// nonlinear coefficients it has.
void failIfNonlinear(const zrnx_problem &p, const char *function) {
  if (hasNonlinearContent(p))
    fail(kErrUnsupported,
         "%s: the problem has nonlinear formulas (%lld nonlinear coefficients), and this is not supported yet for "
         "them; ZRNXoptimize solves them",
         function, static_cast<long long>(p.nl->store.ncoefs()));
}

}  // namespace zrnx
