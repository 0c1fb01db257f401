/*
 * Holds a problem's cuts and the input checks shared by cuts, branching objects and stored bounds.
 * CutPool owns each cut through a unique pointer, keeps a set of live addresses that check and
 * contains consult, and moves removed cuts to a retired list so their memory outlives the handle
 * until clear. readRows and readBounds turn the C API's arrays into normalised CutRow and BoBranch
 * values, rejecting bad input with Error before anything is stored. cutSlack and cutViolation
 * evaluate a stored row at a point.
 */
#include "tree/cutpool.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/error.hpp"
#include "core/store.hpp"
#include "zrnx.h"

namespace zrnx::tree {

namespace {

// Magnitudes at or above the library's infinity are treated as infinite in every check below.
constexpr double kInf = ZRNX_INFINITY;

// Exact comparison; since readRows orders columns and merges repeats, rows with the same terms
// given in a different order compare equal. The type is left to store.
bool sameRow(const CutRow &a, const CutRow &b) {
  return a.sense == b.sense && a.rhs == b.rhs && a.cols == b.cols && a.vals == b.vals;
}

}  // namespace

// ---- the pool ------------------------------------------------------------------

PoolCut *CutPool::store(CutRow row, int nodups) {
  // The rule is checked first, so a bad value fails even when the pool is empty.
  if (nodups < 0 || nodups > 2) fail(kErrArgument, "The duplicate rule %d is not 0, 1 or 2", nodups);
  // Only live cuts are compared, by a linear scan; on a match the new row is discarded and the
  // existing handle returned.
  if (nodups != 0)
    for (const auto &c : cuts_)
      if ((nodups == 2 || c->row.type == row.type) && sameRow(c->row, row)) return c.get();
  auto cut = std::make_unique<PoolCut>();
  cut->row = std::move(row);
  // Ids start at 0 and only grow; a removed cut's id is not given again.
  cut->id = nextId_++;
  PoolCut *h = cut.get();
  cuts_.push_back(std::move(cut));
  live_.insert(h);
  return h;
}

PoolCut *CutPool::check(const void *handle, int k) const {
  if (!handle) fail(kErrArgument, "Cut %d is a null handle", k);
  // The address is only tested for membership in live_ before it is returned, never read.
  auto *c = static_cast<PoolCut *>(const_cast<void *>(handle));
  if (!contains(c)) fail(kErrArgument, "Cut %d is not a cut of the pool (deleted, or of another problem)", k);
  return c;
}

void CutPool::remove(PoolCut *c) {
  auto it = std::find_if(cuts_.begin(), cuts_.end(), [c](const auto &u) { return u.get() == c; });
  // An address not in the pool is ignored. The cut moves to retired_ rather than being freed, so
  // addresses the search holds stay valid until clear.
  if (it == cuts_.end()) return;
  live_.erase(c);
  retired_.push_back(std::move(*it));
  cuts_.erase(it);
}

// A snapshot: later removals do not change it, and its pointers stay valid until clear.
std::vector<PoolCut *> CutPool::cuts() const {
  std::vector<PoolCut *> out;
  out.reserve(cuts_.size());
  for (const auto &c : cuts_) out.push_back(c.get());
  return out;
}

// After this every earlier handle fails check.
void CutPool::clear() {
  cuts_.clear();
  retired_.clear();
  live_.clear();
}

// ---- selection by type -----------------------------------------------------------

void checkInterp(int interp) {
  // -1 is accepted as meaning every type.
  if (interp != -1 && (interp < 1 || interp > 3))
    fail(kErrArgument, "The interpretation %d of the cut type is not -1, 1, 2 or 3", interp);
}

// Example with type 6: cuttype 4 is selected under 2 and 3 but not under 1; cuttype 5 is selected
// under 2 (bit 4 shared) but not under 3 (bit 1 missing).
bool cutSelected(int type, int cuttype, int interp) {
  switch (interp) {
    case -1: return true;
    case 1: return type == cuttype;
    case 2: return (type & cuttype) != 0;
    case 3: return (type & cuttype) == cuttype;
    // checkInterp raises the error for any value that reaches here.
    default: checkInterp(interp); return false;
  }
}

// ---- rows and bounds --------------------------------------------------------------

template <class Offset>
std::vector<CutRow> readRows(const ProblemStore &s, int n, const int *types, const char *sense, const double *rhs,
                             const Offset *start, const int *cols, const double *vals, const char *what) {
  if (n < 0) fail(kErrArgument, "The number of %ss is negative (%d)", what, n);
  std::vector<CutRow> rows;
  // With no rows nothing else is read, so all the arrays may be null.
  if (n == 0) return rows;
  if (!sense || !rhs || !start) fail(kErrArgument, "The %s senses, right-hand sides or start offsets are missing", what);
  const int64_t total = static_cast<int64_t>(start[n]);
  // cols and vals are needed only when start[n] says there are entries.
  if (total > 0 && (!cols || !vals)) fail(kErrArgument, "The %s columns or coefficients are missing", what);
  rows.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int64_t b = static_cast<int64_t>(start[i]), e = static_cast<int64_t>(start[i + 1]);
    // Each row's offsets must be in order and within the total. Example: start {0, 2, 2, 5} gives
    // rows of 2, 0 and 3 entries.
    if (b < 0 || e < b || e > total)
      fail(kErrArgument, "The start offsets of %s %d (%lld to %lld) do not lie within 0 to %lld in order", what, i,
           static_cast<long long>(b), static_cast<long long>(e), static_cast<long long>(total));
    CutRow r;
    r.type = types ? types[i] : 0;
    r.sense = sense[i];
    if (r.sense != 'L' && r.sense != 'G' && r.sense != 'E')
      fail(kErrArgument, "The sense '%c' of %s %d is not one of L, G, E", r.sense ? r.sense : '?', what, i);
    r.rhs = rhs[i];
    if (std::isnan(r.rhs)) fail(kErrArgument, "The right-hand side of %s %d is not a number", what, i);
    if (std::fabs(r.rhs) >= kInf) fail(kErrArgument, "The right-hand side of %s %d is infinite", what, i);
    // The map adds up repeated columns and orders them by index. Example: cols {3, 1, 3}, vals {2,
    // 5, -2} give col 1 = 5 and col 3 = 0, which is dropped, so the row keeps cols {1}, vals {5}.
    std::map<int, double> sum;
    for (int64_t k = b; k < e; ++k) {
      const int j = cols[k];
      if (j < 0 || j >= s.ncols())
        fail(kErrArgument, "Column index %d in %s %d is out of range: the problem has %d columns", j, what, i,
             s.ncols());
      // Both tests are needed: a finite value at or beyond the library's infinity is rejected too.
      if (!std::isfinite(vals[k]) || std::fabs(vals[k]) >= kInf)
        fail(kErrArgument, "The coefficient of column %d in %s %d is not a finite number", j, what, i);
      sum[j] += vals[k];
    }
    for (auto [j, v] : sum)
      if (v != 0.0) {
        r.cols.push_back(j);
        r.vals.push_back(v);
      }
    rows.push_back(std::move(r));
  }
  return rows;
}

// Explicit instantiations for int and int64_t offsets, the only ones other files can link against,
// since the template is defined here.
template std::vector<CutRow> readRows<int>(const ProblemStore &, int, const int *, const char *, const double *,
                                           const int *, const int *, const double *, const char *);
template std::vector<CutRow> readRows<int64_t>(const ProblemStore &, int, const int *, const char *, const double *,
                                               const int64_t *, const int *, const double *, const char *);

void checkBoundChange(const ProblemStore &s, int k, int col, char type, double v) {
  if (col < 0 || col >= s.ncols())
    fail(kErrArgument, "Column index %d of bound %d is out of range: the problem has %d columns", col, k, s.ncols());
  if (type != 'L' && type != 'U' && type != 'B')
    fail(kErrArgument, "Bound type '%c' of bound %d is not one of L, U, B", type ? type : '?', k);
  if (std::isnan(v)) fail(kErrArgument, "The value of bound %d is not a number", k);
  // 'L' and 'B' may not be +infinity and 'U' and 'B' may not be -infinity; an infinite upper bound
  // of 'U' or an infinite lower bound of 'L' passes.
  if ((type != 'U' && v >= kInf) || (type != 'L' && v <= -kInf))
    fail(kErrArgument, "The value %g of bound %d is an infinite %s bound", v, k, type == 'U' ? "upper" : "lower");
}

// Changes are kept in the given order; repeated columns are not merged.
BoBranch readBounds(const ProblemStore &s, int n, const int *cols, const char *types, const double *vals) {
  if (n < 0) fail(kErrArgument, "The number of bounds is negative (%d)", n);
  if (n > 0 && (!cols || !types || !vals)) fail(kErrArgument, "The bound columns, types or values are missing");
  BoBranch b;
  for (int k = 0; k < n; ++k) {
    checkBoundChange(s, k, cols[k], types[k], vals[k]);
    b.bndcol.push_back(cols[k]);
    b.bndtype.push_back(types[k]);
    b.bndval.push_back(vals[k]);
  }
  return b;
}

// ---- values at a point ---------------------------------------------------------------

double cutSlack(const CutRow &row, const std::vector<double> &x) {
  // A column beyond x fails with an error instead of reading past the solution.
  double a = 0.0;
  for (size_t k = 0; k < row.cols.size(); ++k) {
    const size_t j = static_cast<size_t>(row.cols[k]);
    if (j >= x.size()) fail(kErrGeneric, "The cut refers to column %zu, beyond the %zu of the solution", j, x.size());
    a += row.vals[k] * x[j];
  }
  // Example: 2 x0 + 3 x1 with rhs 10 at x = {1, 2} has activity 8 and slack 2.
  return row.rhs - a;
}

double cutViolation(const CutRow &row, const std::vector<double> &x) {
  const double s = cutSlack(row, x);
  switch (row.sense) {
    // An L row is violated by negative slack, a G row by positive slack; an E row (the default) by
    // any slack.
    case 'L': return std::max(0.0, -s);
    case 'G': return std::max(0.0, s);
    default: return std::fabs(s);
  }
}

}  // namespace zrnx::tree
