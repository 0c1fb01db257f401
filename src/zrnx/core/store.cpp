/*
 * Keeps the problem being built: per-column and per-row arrays, the matrix as rows of
 * column-sorted entries, objectives, quadratic parts, sets, general and piecewise-linear
 * constraints, indicators and name tables. Mutating methods check their input before they change
 * anything, then call touch(). Deletions go through an old-to-new index map (-1 for gone) that
 * compacts each parallel array and is passed to the observer; markRowsDeleted and markColsDeleted
 * instead queue deletions in a Waiting tree, and settle() applies them. NameTable stores each name
 * as a code: none, a number under the table's prefix, or a slot in a string pool.
 */
#include "core/store.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/error.hpp"
#include "zrnx.h"

namespace zrnx {

namespace {

// A null character fails before strchr, which would otherwise match the string's terminator.
bool isColType(char c) { return c && std::strchr("CIBSRP", c); }
bool isRowType(char c) { return c && std::strchr("LGERN", c); }

void checkValue(double v, const char *what, int64_t k) {
  // Only NaN is rejected here; the callers add the checks on infinite values.
  if (std::isnan(v)) fail(kErrArgument, "%s %lld is not a number", what, static_cast<long long>(k));
}

// The numbers a problem is built from.  A coefficient (matrix, objective,
// quadratic, weights, breakpoints) must be finite; a lower limit may be
// -infinity (no limit) but not +infinity, an upper limit the reverse.  Every
// mutating call runs these before it changes anything.
bool isInfinite(double v) { return v >= ZRNX_INFINITY || v <= -ZRNX_INFINITY; }

void checkFinite(double v, const char *what, int64_t k) {
  checkValue(v, what, k);
  if (isInfinite(v))
    fail(kErrArgument, "%s %lld is infinite (%g): only finite values are allowed", what, static_cast<long long>(k), v);
}

void checkLower(double v, const char *what, int64_t k) {
  checkValue(v, what, k);
  if (v >= ZRNX_INFINITY)
    fail(kErrArgument, "%s %lld is +infinity (%g): a lower limit may be -infinity (none) but not +infinity", what,
         static_cast<long long>(k), v);
}

void checkUpper(double v, const char *what, int64_t k) {
  checkValue(v, what, k);
  if (v <= -ZRNX_INFINITY)
    fail(kErrArgument, "%s %lld is -infinity (%g): an upper limit may be +infinity (none) but not -infinity", what,
         static_cast<long long>(k), v);
}

// The right-hand side is the upper limit of an L row, the lower limit of a G
// row and both of an E row; a free row ignores it.  A ranged row's lower
// limit is rhs - range, so its rhs must be finite too (an infinite range
// then means no lower limit).
void checkRhs(char type, double v, const char *what, int64_t k) {
  // A free row (N) and any other character get only the NaN check; the callers check that the type
  // itself is valid.
  switch (type) {
    case 'L': checkUpper(v, what, k); break;
    case 'G': checkLower(v, what, k); break;
    case 'E':
    case 'R': checkFinite(v, what, k); break;
    default: checkValue(v, what, k); break;
  }
}

void checkCount(int64_t n, const char *what) {
  if (n < 0) fail(kErrArgument, "The number of %s must not be negative (got %lld)", what,
                  static_cast<long long>(n));
}

// Checks the start offsets of n groups over nz entries: group k runs from
// start[k] to start[k+1] (or nz for the last).
void checkStarts(int n, int64_t nz, const int64_t *start, const char *what) {
  // A null start is allowed only when there are no groups or no entries.
  if (n > 0 && nz > 0 && !start) fail(kErrArgument, "The start offsets of the %s are missing", what);
  if (!start) return;
  for (int k = 0; k < n; ++k) {
    // Example: n = 3, nz = 5, start = {0, 2, 2} gives groups 0..2, 2..2 (empty) and 2..5; start[0]
    // need not be 0, and entries before it belong to no group.
    int64_t b = start[k], e = k + 1 < n ? start[k + 1] : nz;
    if (b < 0 || b > e || e > nz)
      fail(kErrArgument,
           "Start offset %lld of %s %d is out of order or outside 0..%lld",
           static_cast<long long>(b), what, k, static_cast<long long>(nz));
  }
}

// With a null start every group is the empty run 0..0, matching what checkStarts lets through.
inline int64_t groupBegin(const int64_t *start, int k) { return start ? start[k] : 0; }
inline int64_t groupEnd(const int64_t *start, int k, int n, int64_t nz) {
  return !start ? 0 : (k + 1 < n ? start[k + 1] : nz);
}

// Sorts entries by column and merges duplicates; drops zeros.
void normaliseRow(std::vector<MatEntry> &r) {
  // Sorting brings equal columns together, so the merge below only compares with the last kept
  // entry; chgCoef and getCoef binary-search these sorted rows.
  std::sort(r.begin(), r.end(), [](const MatEntry &a, const MatEntry &b) { return a.col < b.col; });
  size_t out = 0;
  for (size_t k = 0; k < r.size(); ++k) {
    // Duplicates are summed in place: out trails k and marks the end of the merged prefix.
    if (out > 0 && r[out - 1].col == r[k].col)
      r[out - 1].val += r[k].val;
    else
      r[out++] = r[k];
  }
  r.resize(out);
  // Zeros go after merging, so entries that cancel, such as (2, 1.5) and (2, -1.5), leave no entry
  // for column 2.
  std::erase_if(r, [](const MatEntry &e) { return e.val == 0.0; });
}

// Both orders of a pair give the same key with the smaller index first, so (3, 1) and (1, 3) name
// one symmetric entry.
std::pair<int, int> ordered(int i, int j) { return i <= j ? std::pair{i, j} : std::pair{j, i}; }

void setQ(QMatrix &q, int i, int j, double v) {
  auto key = ordered(i, j);
  // A zero value removes the entry, so setQ keeps zeros out of the map.
  if (v == 0.0)
    q.erase(key);
  else
    q[key] = v;
}

// Renumbers a symmetric matrix's columns, dropping entries on deleted ones.
void remapQ(QMatrix &q, const std::vector<int> &map) {
  QMatrix out;
  for (const auto &[key, v] : q) {
    int a = map[static_cast<size_t>(key.first)], b = map[static_cast<size_t>(key.second)];
    // The map is one-to-one on kept columns, so no two entries land on one key; ordered keeps the
    // smaller index first after renumbering.
    if (a >= 0 && b >= 0) out.emplace(ordered(a, b), v);
  }
  q.swap(out);
}

template <class T>
void compactVec(std::vector<T> &v, const std::vector<int> &map) {
  size_t out = 0;
  // Entries with map[k] < 0 go and the rest keep their order; with a map from deletionMap, entry k
  // lands at map[k].
  for (size_t k = 0; k < v.size(); ++k)
    if (map[k] >= 0) {
      // The self-move is skipped while nothing has been removed yet.
      if (out != k) v[out] = std::move(v[k]);
      ++out;
    }
  v.resize(out);
}

// keep is 1 where an entry survives, the form NameTable::compact takes.
std::vector<char> keepMask(const std::vector<int> &map) {
  std::vector<char> keep(map.size());
  for (size_t k = 0; k < map.size(); ++k) keep[k] = map[k] >= 0;
  return keep;
}

}  // namespace

// ---------------------------------------------------------------------------
// NameTable

NameTable::NameTable(const NameTable &o)
    : code_(o.code_),
      strings_(o.strings_),
      freeSlots_(o.freeSlots_),
      index_(o.index_),
      maxLen_(o.maxLen_),
      maxNumber_(o.maxNumber_),
      anyNumbered_(o.anyNumbered_),
      prefix_(o.prefix_) {}

// Builds a full copy with the copy constructor, which copies every member but the lazily built
// number index, then moves it in; self-assignment does nothing.
NameTable &NameTable::operator=(const NameTable &o) {
  if (this != &o) {
    NameTable copy(o);
    *this = std::move(copy);
  }
  return *this;
}

std::string NameTable::raw(int i) const {
  // A code is 0 for no name, kString with a slot in strings_, or kNumbered with a number shown
  // after the prefix.
  uint64_t c = code_[static_cast<size_t>(i)];
  if (c == 0) return std::string();
  if (c & kString) return strings_[static_cast<size_t>(c & kValue)];
  // Example: with prefix C, a numbered code for 12 reads C12.
  return prefix_ + std::to_string(c & kValue);
}

std::string NameTable::get(int i) const {
  // An unnamed entry reads as its default name, the prefix followed by its index, such as R7 for
  // row 7.
  if (code_[static_cast<size_t>(i)] != 0) return raw(i);
  return std::string(prefix_) + std::to_string(i);
}

bool NameTable::numberOf(std::string_view name, uint64_t *number) const {
  size_t plen = std::strlen(prefix_);
  // At least one character must follow the prefix, so the bare prefix is a string name.
  if (name.size() <= plen || name.compare(0, plen, prefix_) != 0) return false;
  std::string_view digits = name.substr(plen);
  // Leading zeros are refused so each number has one spelling: with prefix C, C12 gives 12 while
  // C012 stays a string; 18 digits cannot overflow 64 bits.
  if (digits.size() > 18 || (digits.size() > 1 && digits[0] == '0')) return false;
  uint64_t n = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + static_cast<uint64_t>(ch - '0');
  }
  // Numbers at or above kMaxNumber stay strings.
  if (n >= kMaxNumber) return false;
  *number = n;
  return true;
}

const std::unordered_multimap<uint64_t, int> &NameTable::numberIndex() const {
  // The number index is built on first use and kept in step by setNumber and unset while it
  // exists; reindex and clear drop it again.
  if (!numbers_) {
    auto idx = std::make_unique<std::unordered_multimap<uint64_t, int>>();
    // With no numbered entry the index stays empty and no scan is made.
    if (anyNumbered_)
      for (size_t k = 0; k < code_.size(); ++k)
        if (code_[k] & kNumbered) idx->emplace(code_[k] & kValue, static_cast<int>(k));
    numbers_ = std::move(idx);
  }
  return *numbers_;
}

int NameTable::find(std::string_view name) const {
  int best = -1;
  // Names may repeat when uniqueNames is off, so the lowest index carrying the name wins.
  auto lowest = [&best](auto range) {
    for (auto it = range.first; it != range.second; ++it)
      if (best < 0 || it->second < best) best = it->second;
  };
  uint64_t n;
  // A name that reads as a number is looked up only among numbered entries, as set turns any such
  // name into a number; an unnamed entry is not found by its default name, since its code 0 is in
  // neither index.
  if (numberOf(name, &n)) {
    if (anyNumbered_) lowest(numberIndex().equal_range(n));
  } else {
    lowest(index_.equal_range(std::string(name)));
  }
  return best;
}

int NameTable::clash(std::string_view name, int self) const {
  // Returns some index other than self that holds the name, or -1; self is left out so that giving
  // an entry its own name is no clash.
  auto other = [self](auto range) {
    for (auto it = range.first; it != range.second; ++it)
      if (it->second != self) return it->second;
    return -1;
  };
  uint64_t n;
  if (numberOf(name, &n)) return anyNumbered_ ? other(numberIndex().equal_range(n)) : -1;
  return other(index_.equal_range(std::string(name)));
}

// New entries get code 0 and are unnamed.
void NameTable::append(size_t n) { code_.resize(code_.size() + n, 0); }

// Takes the name of i away from the indexes and frees its string.
void NameTable::unset(int i) {
  uint64_t &c = code_[static_cast<size_t>(i)];
  // Only i's own entry in the string index is removed; other entries sharing the name keep theirs.
  if (c & kString) {
    uint64_t slot = c & kValue;
    std::string &str = strings_[static_cast<size_t>(slot)];
    auto [b, e] = index_.equal_range(str);
    for (auto it = b; it != e; ++it)
      if (it->second == i) {
        index_.erase(it);
        break;
      }
    // Swapping with an empty string releases the storage, and the slot goes on freeSlots_ for the
    // next set to reuse.
    std::string().swap(str);
    freeSlots_.push_back(slot);
  } else if ((c & kNumbered) && numbers_) {
    auto [b, e] = numbers_->equal_range(c & kValue);
    for (auto it = b; it != e; ++it)
      if (it->second == i) {
        numbers_->erase(it);
        break;
      }
  }
  c = 0;
}

void NameTable::set(int i, std::string name) {
  uint64_t n;
  // A name that reads as prefix plus number is stored as that number, so C12 given as a string and
  // 12 given as a number are the same name.
  if (numberOf(name, &n)) {
    setNumber(i, n);
    return;
  }
  unset(i);
  // The empty string leaves the entry unnamed.
  if (name.empty()) return;
  uint64_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    strings_[static_cast<size_t>(slot)] = std::move(name);
    freeSlots_.pop_back();
  } else {
    slot = strings_.size();
    strings_.push_back(std::move(name));
  }
  const std::string &str = strings_[static_cast<size_t>(slot)];
  index_.emplace(str, i);
  // maxLen_ only grows, so it bounds the stored lengths from above even after names are removed.
  maxLen_ = std::max(maxLen_, str.size());
  code_[static_cast<size_t>(i)] = kString | slot;
}

void NameTable::setNumber(int i, uint64_t number) {
  unset(i);
  code_[static_cast<size_t>(i)] = kNumbered | number;
  anyNumbered_ = true;
  // maxNumber_ only grows; addNumberedNames takes numbers above it as clash-free.
  maxNumber_ = std::max(maxNumber_, number);
  if (numbers_) numbers_->emplace(number, i);
}

void NameTable::compact(const std::vector<char> &keep) {
  size_t out = 0;
  // keep is indexed by the old positions: kept codes slide down in order, dropped string slots are
  // freed, and dropped numbered codes simply vanish.
  for (size_t k = 0; k < code_.size(); ++k) {
    if (keep[k]) {
      code_[out++] = code_[k];
    } else if (code_[k] & kString) {
      uint64_t slot = code_[k] & kValue;
      std::string().swap(strings_[static_cast<size_t>(slot)]);
      freeSlots_.push_back(slot);
    }
  }
  code_.resize(out);
  // Positions have shifted, so the string index is rebuilt and the number index dropped for a lazy
  // rebuild.
  reindex();
}

void NameTable::clear() {
  code_.clear();
  // Every name and string goes; a caller re-adds the entries it needs, as ProblemStore::clear does
  // for objective 0.
  strings_.clear();
  freeSlots_.clear();
  index_.clear();
  numbers_.reset();
  maxLen_ = 0;
  maxNumber_ = 0;
  anyNumbered_ = false;
}

void NameTable::reindex() {
  index_.clear();
  numbers_.reset();
  for (size_t k = 0; k < code_.size(); ++k)
    if (code_[k] & kString) index_.emplace(strings_[static_cast<size_t>(code_[k] & kValue)], static_cast<int>(k));
}

size_t NameTable::maxLength() const {
  // Default names are longest at the last index: 1000 columns with prefix C give C999, 4
  // characters.
  size_t def = code_.empty() ? 0 : std::strlen(prefix_) + std::to_string(code_.size() - 1).size();
  // A numbered name is at most the prefix plus the largest number ever set.
  size_t num = anyNumbered_ ? std::strlen(prefix_) + std::to_string(maxNumber_).size() : 0;
  return std::max({maxLen_, def, num});
}

// ---------------------------------------------------------------------------
// ProblemStore

ProblemStore::ProblemStore() {
  // A problem starts with objective 0, and its name table gets one entry to match; names_ is
  // indexed by kind - 1.
  objectives.resize(1);
  names_[kNamesRow - 1].setPrefix("R");
  names_[kNamesCol - 1].setPrefix("C");
  names_[kNamesSet - 1].setPrefix("S");
  names_[kNamesPwl - 1].setPrefix("PWL");
  names_[kNamesGen - 1].setPrefix("GC");
  names_[kNamesObj - 1].setPrefix("OBJ");
  names_[kNamesObj - 1].append(1);
}

int64_t ProblemStore::nelems() const {
  int64_t n = 0;
  for (const auto &r : rows) n += static_cast<int64_t>(r.size());
  return n;
}

int ProblemStore::nentities() const {
  int n = 0;
  // Every column whose type is not C counts.
  for (char c : coltype) n += c != 'C';
  return n;
}

int ProblemStore::nindicators() const {
  int n = 0;
  // An indicator with complement 0 is empty.
  for (const Indicator &ind : indicators) n += ind.complement != 0;
  return n;
}

int64_t ProblemStore::nsetmembers() const {
  int64_t n = 0;
  for (const SosSet &s : sets) n += static_cast<int64_t>(s.cols.size());
  return n;
}

int64_t ProblemStore::nqrowelems() const {
  int64_t n = 0;
  // Each stored quadratic entry of a row counts once, an off-diagonal pair included.
  for (const auto &[r, q] : qrows) n += static_cast<int64_t>(q.size());
  return n;
}

NameTable &ProblemStore::names(int kind) {
  if (kind < kNamesRow || kind > kNamesObj)
    fail(kErrArgument, "Name type %d is not valid: use 1 (rows), 2 (columns), 3 (sets), "
                       "4 (piecewise-linear constraints), 5 (general constraints) or 6 (objectives)",
         kind);
  return names_[kind - 1];
}

const NameTable &ProblemStore::names(int kind) const {
  // The const overload reuses the checked one and changes nothing through it.
  return const_cast<ProblemStore *>(this)->names(kind);
}

int ProblemStore::count(int kind) const {
  switch (kind) {
    case kNamesRow: return nrows();
    case kNamesCol: return ncols();
    case kNamesSet: return nsets();
    case kNamesPwl: return static_cast<int>(pwls.size());
    case kNamesGen: return static_cast<int>(gencons.size());
    case kNamesObj: return static_cast<int>(objectives.size());
    default: names(kind); return 0;  // throws
  }
}

int ProblemStore::nameUnits() const {
  size_t m = 1;
  for (const NameTable &t : names_) m = std::max(m, t.maxLength());
  // Rounds the longest name up to 8-character units, at least 1: a longest name of 9 characters
  // gives (9 + 7) / 8 = 2.
  return static_cast<int>((m + 7) / 8);
}

void ProblemStore::checkCol(int j, const char *what) const {
  if (j < 0 || j >= ncols())
    fail(kErrArgument, "The %s index %d is out of range: the problem has %d columns", what, j, ncols());
}

void ProblemStore::checkRow(int i, const char *what) const {
  if (i < 0 || i >= nrows())
    fail(kErrArgument, "The %s index %d is out of range: the problem has %d rows", what, i, nrows());
}

void ProblemStore::checkRange(int first, int last, int count, const char *what) const {
  // first > last fails too, so an empty range is an error; last is inclusive.
  if (first < 0 || last >= count || first > last)
    fail(kErrArgument, "The range %d..%d of %s is empty or outside 0..%d", first, last, what, count - 1);
}

void ProblemStore::checkColRange(int first, int last) const { checkRange(first, last, ncols(), "columns"); }
void ProblemStore::checkRowRange(int first, int last) const { checkRange(first, last, nrows(), "rows"); }

void ProblemStore::clear() {
  // Pending deletions are discarded, not applied, since every row and column goes.
  rowsGone_.take();
  colsGone_.take();
  probname = "noname";
  sense = 1;
  lb.clear(); ub.clear(); threshold.clear(); coltype.clear();
  rowtype.clear(); rhs.clear(); range.clear(); rows.clear(); indicators.clear();
  objectives.assign(1, Objective{});
  qobj.clear(); qrows.clear(); sets.clear(); gencons.clear(); pwls.clear();
  rowScale.clear(); colScale.clear(); secureRows.clear(); secureCols.clear();
  dirs.clear();
  for (NameTable &t : names_) t.clear();
  // The name tables were cleared with the rest, so the entry for objective 0 is added back.
  names_[kNamesObj - 1].append(1);
  touch();
  // The observer hears of the whole model being replaced rather than of single changes.
  if (observer_.obs) observer_.obs->modelReplaced();
}

void ProblemStore::load(const char *name, int ncols_, int nrows_, const char *rtype,
                        const double *rhs_, const double *range_, const double *obj,
                        const int64_t *start, const int *collen, const int *rowind,
                        const double *rowcoef, const double *lb_, const double *ub_) {
  checkCount(ncols_, "columns");
  checkCount(nrows_, "rows");
  // Build the new problem aside, so a failure leaves the old one untouched.
  ProblemStore fresh;
  fresh.uniqueNames = uniqueNames;
  // Rows come first because addCols checks each row index against the rows already present.
  fresh.addRows(nrows_, 0, rtype, rhs_, range_, nullptr, nullptr, nullptr);
  if (!collen) {
    // start[ncols] is read as the entry count, so start needs ncols + 1 offsets on this path.
    int64_t nz = ncols_ > 0 && start ? start[ncols_] : 0;
    if (ncols_ > 0 && start && start[0] != 0)
      fail(kErrArgument, "The first column start offset must be 0 (got %lld)", static_cast<long long>(start[0]));
    fresh.addCols(ncols_, nz, obj, start, rowind, rowcoef, lb_, ub_);
  } else {
    // Columns given by start and length may leave gaps: gather them.
    std::vector<int64_t> st(static_cast<size_t>(ncols_) + 1, 0);
    std::vector<int> ri;
    std::vector<double> rv;
    // Each column's collen[j] entries from start[j] are copied into one contiguous run: start =
    // {0, 5}, collen = {2, 1} takes entries 0, 1 and 5 and gives st = {0, 2, 3}.
    for (int j = 0; j < ncols_; ++j) {
      if (collen[j] < 0) fail(kErrArgument, "The length of column %d is negative", j);
      // The start check sits inside the loop, so zero columns need no start array.
      if (!start) fail(kErrArgument, "The column start offsets are missing");
      if (start[j] < 0) fail(kErrArgument, "The start offset of column %d is negative", j);
      if (collen[j] > 0 && (!rowind || !rowcoef)) fail(kErrArgument, "The matrix entries are missing");
      for (int64_t k = start[j]; k < start[j] + collen[j]; ++k) {
        ri.push_back(rowind[k]);
        rv.push_back(rowcoef[k]);
      }
      st[static_cast<size_t>(j) + 1] = static_cast<int64_t>(ri.size());
    }
    // Row indices and coefficients are validated by addCols, not while gathering.
    fresh.addCols(ncols_, static_cast<int64_t>(ri.size()), obj, st.data(), ri.data(), rv.data(), lb_, ub_);
  }
  fresh.setProbName(name ? name : "");
  // Whatever fresh's own calls did to its version, it is set to one past the current one.
  fresh.version = version + 1;
  *this = std::move(fresh);
}

namespace {

// Room for total elements before a batch is appended, at least doubling the
// capacity, so that batches of one element each still grow it geometrically.
template <class V>
void growFor(V &v, size_t total) {
  // Example: capacity 8 and total 9 reserve 16 rather than 9.
  if (total > v.capacity()) v.reserve(std::max(total, 2 * v.capacity()));
}

}  // namespace

void ProblemStore::addCols(int n, int64_t nz, const double *obj, const int64_t *start,
                           const int *rowind, const double *val, const double *lb_,
                           const double *ub_) {
  checkCount(n, "columns");
  checkCount(nz, "matrix entries");
  if (n == 0 && nz > 0) fail(kErrArgument, "Matrix entries were given for zero columns");
  checkStarts(n, nz, start, "column");
  if (nz > 0 && (!rowind || !val)) fail(kErrArgument, "The row indices or coefficients of the new columns are missing");
  // All entries are checked before anything changes, so a bad entry leaves the store as it was.
  for (int64_t k = 0; k < nz; ++k) {
    if (rowind[k] < 0 || rowind[k] >= nrows())
      fail(kErrArgument, "Row index %d of matrix entry %lld is out of range: the problem has %d rows",
           rowind[k], static_cast<long long>(k), nrows());
    checkFinite(val[k], "Coefficient of matrix entry", k);
  }
  for (int j = 0; j < n; ++j) {
    if (obj) checkFinite(obj[j], "Objective coefficient of new column", j);
    if (lb_) checkLower(lb_[j], "Lower bound of new column", j);
    if (ub_) checkUpper(ub_[j], "Upper bound of new column", j);
  }
  int c0 = ncols();
  // The new column count must stay an int.
  if (static_cast<int64_t>(c0) + n > INT32_MAX) fail(kErrArgument, "Too many columns");
  // Room for the whole batch first: a large batch would otherwise regrow
  // every per-column array several times.
  size_t total = static_cast<size_t>(c0) + static_cast<size_t>(n);
  growFor(lb, total);
  growFor(ub, total);
  growFor(threshold, total);
  growFor(coltype, total);
  // Every objective's coefficient vector grows with the columns, so all of them stay ncols long.
  for (auto &o : objectives) growFor(o.coef, total);
  for (int j = 0; j < n; ++j) {
    // New columns default to 0 <= x <= ZRNX_INFINITY, continuous, threshold 0; only objective 0
    // takes obj, the others get 0.
    lb.push_back(lb_ ? lb_[j] : 0.0);
    ub.push_back(ub_ ? ub_[j] : ZRNX_INFINITY);
    threshold.push_back(0.0);
    coltype.push_back('C');
    for (size_t o = 0; o < objectives.size(); ++o)
      objectives[o].coef.push_back(o == 0 && obj ? obj[j] : 0.0);
    // New columns have the largest indices, so appending keeps rows sorted;
    // a row index repeated within one column is summed.
    for (int64_t k = groupBegin(start, j); k < groupEnd(start, j, n, nz); ++k) {
      auto &r = rows[static_cast<size_t>(rowind[k])];
      if (!r.empty() && r.back().col == c0 + j)
        r.back().val += val[k];
      else
        r.push_back({c0 + j, val[k]});
    }
    // A second pass, after all of column j's entries are in, drops an entry that summed to zero,
    // such as +2 and -2 on one row; it also drops a single given 0.
    for (int64_t k = groupBegin(start, j); k < groupEnd(start, j, n, nz); ++k) {
      auto &r = rows[static_cast<size_t>(rowind[k])];
      if (!r.empty() && r.back().col == c0 + j && r.back().val == 0.0) r.pop_back();
    }
  }
  names_[kNamesCol - 1].append(static_cast<size_t>(n));
  // Scale and secure arrays are empty when unused; only when present are they extended with 0 for
  // the new columns.
  if (!colScale.empty()) colScale.resize(lb.size(), 0);
  if (!secureCols.empty()) secureCols.resize(lb.size(), 0);
  touch();
}

void ProblemStore::addRows(int m, int64_t nz, const char *type, const double *rhs_,
                           const double *range_, const int64_t *start, const int *colind,
                           const double *val) {
  checkCount(m, "rows");
  checkCount(nz, "matrix entries");
  if (m == 0 && nz > 0) fail(kErrArgument, "Matrix entries were given for zero rows");
  if (m > 0 && !type) fail(kErrArgument, "The row types are missing");
  checkStarts(m, nz, start, "row");
  if (nz > 0 && (!colind || !val)) fail(kErrArgument, "The column indices or coefficients of the new rows are missing");
  for (int i = 0; i < m; ++i) {
    if (!isRowType(type[i]))
      fail(kErrArgument, "Row type '%c' of new row %d is not one of L, G, E, R, N", type[i] ? type[i] : '?', i);
    if (rhs_) checkRhs(type[i], rhs_[i], "Right-hand side of new row", i);
    // Only R rows check a range: it must be a number and not negative, while +infinity is allowed
    // and means no lower limit.
    if (type[i] == 'R') {
      double r = range_ ? range_[i] : 0.0;
      checkValue(r, "Range of new row", i);
      if (r < 0) fail(kErrArgument, "Range %g of new row %d is negative", r, i);
    }
  }
  for (int64_t k = 0; k < nz; ++k) {
    if (colind[k] < 0 || colind[k] >= ncols())
      fail(kErrArgument, "Column index %d of matrix entry %lld is out of range: the problem has %d columns",
           colind[k], static_cast<long long>(k), ncols());
    checkFinite(val[k], "Coefficient of matrix entry", k);
  }
  if (static_cast<int64_t>(nrows()) + m > INT32_MAX) fail(kErrArgument, "Too many rows");
  size_t total = static_cast<size_t>(nrows()) + static_cast<size_t>(m);
  growFor(rowtype, total);
  growFor(rhs, total);
  growFor(range, total);
  growFor(indicators, total);
  growFor(rows, total);
  for (int i = 0; i < m; ++i) {
    rowtype.push_back(type[i]);
    // N rows store rhs 0 and non-R rows range 0, whatever was passed.
    rhs.push_back(type[i] == 'N' || !rhs_ ? 0.0 : rhs_[i]);
    range.push_back(type[i] == 'R' && range_ ? range_[i] : 0.0);
    // Every row has an Indicator slot, empty until setIndicators fills it.
    indicators.emplace_back();
    // One allocation of the row's own length: growing it entry by entry
    // would copy it several times and leave up to half of it unused.
    std::vector<MatEntry> r;
    r.reserve(static_cast<size_t>(groupEnd(start, i, m, nz) - groupBegin(start, i)));
    for (int64_t k = groupBegin(start, i); k < groupEnd(start, i, m, nz); ++k) r.push_back({colind[k], val[k]});
    // The row leaves sorted and duplicate-free, as the binary searches in chgCoef and getCoef
    // need.
    normaliseRow(r);
    rows.push_back(std::move(r));
  }
  names_[kNamesRow - 1].append(static_cast<size_t>(m));
  if (!rowScale.empty()) rowScale.resize(rowtype.size(), 0);
  if (!secureRows.empty()) secureRows.resize(rowtype.size(), 0);
  touch();
}

std::vector<int> ProblemStore::deletionMap(int n, const int *idx, int count, const char *what) const {
  checkCount(n, what);
  if (n > 0 && !idx) fail(kErrArgument, "The indices of the %s to delete are missing", what);
  // map starts at 0 everywhere, -1 marks a deletion, then survivors are numbered in order: count 5
  // and idx {1, 3} give {0, -1, 1, -1, 2}; a repeated index is harmless.
  std::vector<int> map(static_cast<size_t>(count), 0);
  for (int k = 0; k < n; ++k) {
    if (idx[k] < 0 || idx[k] >= count)
      fail(kErrArgument, "Index %d of the %s to delete is out of range: there are %d", idx[k], what, count);
    map[static_cast<size_t>(idx[k])] = -1;
  }
  int next = 0;
  for (int &m : map)
    if (m == 0) m = next++;
  return map;
}

void ProblemStore::delRows(int n, const int *idx) {
  std::vector<int> map = deletionMap(n, idx, nrows(), "rows");
  compactVec(rowtype, map);
  compactVec(rhs, map);
  compactVec(range, map);
  compactVec(rows, map);
  compactVec(indicators, map);
  // The map increases on kept rows, so renumbered keys keep their order; quadratic parts of
  // deleted rows are dropped.
  std::map<int, QMatrix> q;
  for (auto &[r, m] : qrows)
    if (map[static_cast<size_t>(r)] >= 0) q.emplace(map[static_cast<size_t>(r)], std::move(m));
  qrows.swap(q);
  // Names of deleted rows are dropped and the rest shift down with their rows.
  names_[kNamesRow - 1].compact(keepMask(map));
  if (!rowScale.empty()) compactVec(rowScale, map);
  if (!secureRows.empty()) compactVec(secureRows, map);
  touch();
  // The observer gets the old-to-new row map after every array has been compacted.
  if (observer_.obs) observer_.obs->rowsRenumbered(map);
}

// Waiting counts the stored indices not yet removed in a Fenwick tree, so an index in the current,
// shrinking numbering maps to a stored one in logarithmic time.
void ProblemStore::Waiting::start(int n) {
  gone_.assign(static_cast<size_t>(n), 0);
  tree_.assign(static_cast<size_t>(n) + 1, 0);
  // Builds the all-ones tree in linear time by passing each node's sum up to its parent i + (i &
  // -i); n = 4 gives tree 1, 2, 1, 4.
  for (int i = 1; i <= n; ++i) {
    tree_[static_cast<size_t>(i)] += 1;
    int up = i + (i & -i);
    if (up <= n) tree_[static_cast<size_t>(up)] += tree_[static_cast<size_t>(i)];
  }
  order_.clear();
  left_ = n;
}

int ProblemStore::Waiting::find(int k) const {
  const int n = static_cast<int>(gone_.size());
  // step becomes the largest power of two not above n, for the descent below.
  int step = 1;
  while (step * 2 <= n) step *= 2;
  int pos = 0, rest = k + 1;
  // Descends by halving steps, moving right while the prefix still holds fewer than k + 1
  // survivors. Example: n = 4 with stored 1 removed gives tree 1, 1, 1, 3; find(1) moves to pos 2
  // (tree[2] = 1 < 2), stays there and returns stored index 2, the second survivor.
  for (; step > 0; step /= 2)
    if (pos + step <= n && tree_[static_cast<size_t>(pos + step)] < rest) {
      pos += step;
      rest -= tree_[static_cast<size_t>(pos)];
    }
  return pos;  // 1-based pos + 1 holds the k-th one
}

void ProblemStore::Waiting::remove(int stored) {
  gone_[static_cast<size_t>(stored)] = 1;
  order_.push_back(stored);
  --left_;
  const int n = static_cast<int>(gone_.size());
  // Updates the tree at 1-based position stored + 1 and at each ancestor.
  for (int i = stored + 1; i <= n; i += i & -i) --tree_[static_cast<size_t>(i)];
}

// Returns the removed stored indices in removal order and empties the waiting state.
std::vector<int> ProblemStore::Waiting::take() {
  std::vector<int> out = std::move(order_);
  order_.clear();
  gone_.clear();
  tree_.clear();
  left_ = 0;
  return out;
}

void ProblemStore::mark(Waiting &w, int count, int n, const int *idx, const char *what) {
  checkCount(n, what);
  // An empty call neither starts the tree nor calls touch.
  if (n == 0) return;
  if (!idx) fail(kErrArgument, "The indices of the %s to delete are missing", what);
  // Indices are in the current numbering, which has left() entries while deletions are pending.
  const int left = w.active() ? w.left() : count;
  for (int k = 0; k < n; ++k)
    if (idx[k] < 0 || idx[k] >= left)
      fail(kErrArgument, "Index %d of the %s to delete is out of range: there are %d", idx[k], what, left);
  if (!w.active()) w.start(count);
  // All indices of one call are in the numbering before the call.
  std::vector<int> stored(static_cast<size_t>(n));
  // Translating all first, then removing, keeps the numbering from shifting under later indices of
  // the same call. Example: with five rows, a first call deletes 0, and a second call's index 0
  // then maps to stored row 1; a repeated index maps to one stored index and is removed once.
  for (int k = 0; k < n; ++k) stored[static_cast<size_t>(k)] = w.find(idx[k]);
  for (int j : stored)
    if (!w.gone(j)) w.remove(j);
  touch();
}

void ProblemStore::markRowsDeleted(int n, const int *idx) { mark(rowsGone_, nrows(), n, idx, "rows"); }

void ProblemStore::markColsDeleted(int n, const int *idx) {
  // When the observer may refuse, pending deletions are applied first so that idx matches the
  // stored numbering, and the columns go at once through delCols, which asks checkColDeletion
  // before changing anything.
  if (observer_.obs && observer_.obs->mayRefuseColDeletion()) {
    settle();
    delCols(n, idx);
    return;
  }
  mark(colsGone_, ncols(), n, idx, "columns");
}

void ProblemStore::settle() {
  // Rows are applied before columns; each take() gives stored indices, the numbering delRows and
  // delCols expect, and ends the pending state.
  if (rowsGone_.active()) {
    std::vector<int> gone = rowsGone_.take();
    delRows(static_cast<int>(gone.size()), gone.data());
  }
  if (colsGone_.active()) {
    std::vector<int> gone = colsGone_.take();
    delCols(static_cast<int>(gone.size()), gone.data());
  }
}

void ProblemStore::delCols(int n, const int *idx) {
  std::vector<int> map = deletionMap(n, idx, ncols(), "columns");
  // The observer is asked before any array changes.
  if (observer_.obs) observer_.obs->checkColDeletion(map);
  auto mapped = [&](int j) { return map[static_cast<size_t>(j)]; };
  compactVec(lb, map);
  compactVec(ub, map);
  compactVec(threshold, map);
  compactVec(coltype, map);
  for (Objective &o : objectives) compactVec(o.coef, map);
  // The map increases on kept columns, so each row stays sorted after renumbering.
  for (auto &r : rows) {
    size_t out = 0;
    for (size_t k = 0; k < r.size(); ++k)
      if (mapped(r[k].col) >= 0) r[out++] = {mapped(r[k].col), r[k].val};
    r.resize(out);
  }
  remapQ(qobj, map);
  // A quadratic row part left empty is erased, so qrows holds no empty maps.
  for (auto it = qrows.begin(); it != qrows.end();) {
    remapQ(it->second, map);
    it = it->second.empty() ? qrows.erase(it) : std::next(it);
  }
  // Members of a set go with their weights; a set may end up empty but is kept.
  for (SosSet &s : sets) {
    size_t out = 0;
    for (size_t k = 0; k < s.cols.size(); ++k)
      if (mapped(s.cols[k]) >= 0) {
        s.cols[out] = mapped(s.cols[k]);
        s.weights[out++] = s.weights[k];
      }
    s.cols.resize(out);
    s.weights.resize(out);
  }
  // A general or piecewise-linear constraint loses its meaning with its
  // resultant (or argument, for a piecewise-linear one), and a general one
  // with its last argument: it goes too.
  std::vector<int> gmap(gencons.size());
  int next = 0;
  // gmap is built like a deletion map, -1 for a dropped constraint and the next number otherwise,
  // so compactVec and the name table can reuse it.
  for (size_t g = 0; g < gencons.size(); ++g) {
    GenCons &gc = gencons[g];
    // The resultant is tested first; a dropped constraint is not renumbered, as compactVec removes
    // it anyway.
    if (mapped(gc.resultant) < 0) {
      gmap[g] = -1;
      continue;
    }
    std::erase_if(gc.cols, [&](int c) { return mapped(c) < 0; });
    if (gc.cols.empty() && gc.vals.empty()) {
      gmap[g] = -1;
      continue;
    }
    gc.resultant = mapped(gc.resultant);
    for (int &c : gc.cols) c = mapped(c);
    gmap[g] = next++;
  }
  compactVec(gencons, gmap);
  names_[kNamesGen - 1].compact(keepMask(gmap));
  std::vector<int> pmap(pwls.size());
  next = 0;
  for (size_t p = 0; p < pwls.size(); ++p) {
    PwlCons &pc = pwls[p];
    if (mapped(pc.col) < 0 || mapped(pc.resultant) < 0) {
      pmap[p] = -1;
      continue;
    }
    pc.col = mapped(pc.col);
    pc.resultant = mapped(pc.resultant);
    pmap[p] = next++;
  }
  compactVec(pwls, pmap);
  names_[kNamesPwl - 1].compact(keepMask(pmap));
  // An indicator whose column is deleted is cleared; its row stays.
  for (Indicator &ind : indicators)
    if (ind.complement != 0) {
      if (mapped(ind.col) < 0)
        ind = Indicator{};
      else
        ind.col = mapped(ind.col);
    }
  names_[kNamesCol - 1].compact(keepMask(map));
  if (!colScale.empty()) compactVec(colScale, map);
  if (!secureCols.empty()) compactVec(secureCols, map);
  // Branching directions on deleted columns are dropped and the rest renumbered.
  std::erase_if(dirs, [&](const BranchDir &d) { return mapped(d.col) < 0; });
  for (BranchDir &d : dirs) d.col = mapped(d.col);
  touch();
  // The observer receives the old-to-new column map after all arrays are renumbered.
  if (observer_.obs) observer_.obs->colsRenumbered(map);
}

void ProblemStore::chgBounds(int n, const int *cols, const char *which, const double *val) {
  checkCount(n, "bounds");
  if (n > 0 && (!cols || !which || !val)) fail(kErrArgument, "The bound arrays are missing");
  for (int k = 0; k < n; ++k) {
    checkCol(cols[k]);
    if (which[k] != 'U' && which[k] != 'L' && which[k] != 'B')
      fail(kErrArgument, "Bound type '%c' of entry %d is not one of U, L, B", which[k] ? which[k] : '?', k);
    // A B entry passes both checks, so its value must be finite.
    if (which[k] != 'U') checkLower(val[k], "Bound value of entry", k);
    if (which[k] != 'L') checkUpper(val[k], "Bound value of entry", k);
  }
  // Applied only after all entries are checked; for a repeated column the last entry wins.
  for (int k = 0; k < n; ++k) {
    size_t j = static_cast<size_t>(cols[k]);
    if (which[k] != 'U') lb[j] = val[k];
    if (which[k] != 'L') ub[j] = val[k];
  }
  touch();
}

void ProblemStore::chgColType(int n, const int *cols, const char *types) {
  checkCount(n, "columns");
  if (n > 0 && (!cols || !types)) fail(kErrArgument, "The column indices or types are missing");
  for (int k = 0; k < n; ++k) {
    checkCol(cols[k]);
    if (!isColType(types[k]))
      fail(kErrArgument, "Column type '%c' of entry %d is not one of C, I, B, S, R, P", types[k] ? types[k] : '?', k);
  }
  for (int k = 0; k < n; ++k) {
    size_t j = static_cast<size_t>(cols[k]);
    coltype[j] = types[k];
    // A binary column gets bounds 0 and 1 at once; other types keep their bounds and threshold.
    if (types[k] == 'B') {
      lb[j] = 0.0;
      ub[j] = 1.0;
    }
  }
  touch();
}

void ProblemStore::chgThreshold(int n, const int *cols, const double *limit) {
  checkCount(n, "columns");
  if (n > 0 && (!cols || !limit)) fail(kErrArgument, "The column indices or limits are missing");
  for (int k = 0; k < n; ++k) {
    checkCol(cols[k]);
    char t = coltype[static_cast<size_t>(cols[k])];
    // Only S, R and P columns take a limit; the limit itself may be infinite but not NaN.
    if (t != 'S' && t != 'R' && t != 'P')
      fail(kErrArgument, "Column %d has type '%c': only semi-continuous, semi-integer and partially integer columns have a limit",
           cols[k], t);
    checkValue(limit[k], "Limit of entry", k);
  }
  // Applied after all checks; a repeated column keeps its last limit.
  for (int k = 0; k < n; ++k) threshold[static_cast<size_t>(cols[k])] = limit[k];
  touch();
}

void ProblemStore::chgCoef(int row, int col, double v) {
  checkRow(row);
  checkCol(col);
  checkFinite(v, "Coefficient", 0);
  auto &r = rows[static_cast<size_t>(row)];
  // Rows are sorted by column, so a binary search finds the entry or its insertion point.
  auto it = std::lower_bound(r.begin(), r.end(), col, [](const MatEntry &e, int c) { return e.col < c; });
  bool found = it != r.end() && it->col == col;
  // A zero removes the entry, keeping zeros out of the rows.
  if (v == 0.0) {
    if (found) r.erase(it);
  } else if (found) {
    it->val = v;
  } else {
    r.insert(it, {col, v});
  }
  touch();
}

void ProblemStore::chgMCoef(int64_t n, const int *rowind, const int *colind, const double *val) {
  checkCount(n, "coefficients");
  if (n > 0 && (!rowind || !colind || !val)) fail(kErrArgument, "The coefficient arrays are missing");
  for (int64_t k = 0; k < n; ++k) {
    checkRow(rowind[k]);
    checkCol(colind[k]);
    checkFinite(val[k], "Coefficient", k);
  }
  // Everything is validated first, so chgCoef cannot fail partway; a repeated pair ends with its
  // last value.
  for (int64_t k = 0; k < n; ++k) chgCoef(rowind[k], colind[k], val[k]);
}

double ProblemStore::getCoef(int row, int col) const {
  checkRow(row);
  checkCol(col);
  const auto &r = rows[static_cast<size_t>(row)];
  auto it = std::lower_bound(r.begin(), r.end(), col, [](const MatEntry &e, int c) { return e.col < c; });
  // An entry that is not stored reads as 0.
  return it != r.end() && it->col == col ? it->val : 0.0;
}

void ProblemStore::chgRhs(int n, const int *rowind, const double *val) {
  checkCount(n, "rows");
  if (n > 0 && (!rowind || !val)) fail(kErrArgument, "The row indices or values are missing");
  for (int k = 0; k < n; ++k) {
    checkRow(rowind[k]);
    // The value must suit each row's current type: an L row refuses -infinity, a G row +infinity,
    // E and R rows any infinity.
    checkRhs(rowtype[static_cast<size_t>(rowind[k])], val[k], "Right-hand side of entry", k);
  }
  // Applied after all checks; a repeated row keeps its last value.
  for (int k = 0; k < n; ++k) rhs[static_cast<size_t>(rowind[k])] = val[k];
  touch();
}

void ProblemStore::chgRange(int n, const int *rowind, const double *val) {
  checkCount(n, "rows");
  if (n > 0 && (!rowind || !val)) fail(kErrArgument, "The row indices or values are missing");
  for (int k = 0; k < n; ++k) {
    checkRow(rowind[k]);
    checkValue(val[k], "Range of entry", k);
    if (val[k] < 0) fail(kErrArgument, "Range %g of row %d is negative", val[k], rowind[k]);
    if (rowtype[static_cast<size_t>(rowind[k])] == 'N')
      fail(kErrArgument, "Row %d is free (type N) and cannot take a range", rowind[k]);
  }
  // A range makes the row a ranged row: rhs - range <= row <= rhs.
  for (int k = 0; k < n; ++k) {
    size_t i = static_cast<size_t>(rowind[k]);
    range[i] = val[k];
    rowtype[i] = 'R';
  }
  touch();
}

void ProblemStore::chgRowType(int n, const int *rowind, const char *types) {
  checkCount(n, "rows");
  if (n > 0 && (!rowind || !types)) fail(kErrArgument, "The row indices or types are missing");
  for (int k = 0; k < n; ++k) {
    checkRow(rowind[k]);
    if (!isRowType(types[k]))
      fail(kErrArgument, "Row type '%c' of entry %d is not one of L, G, E, R, N", types[k] ? types[k] : '?', k);
    // The current rhs is checked against the new type, so an L row with rhs +infinity cannot
    // become G.
    checkRhs(types[k], rhs[static_cast<size_t>(rowind[k])], "Right-hand side of entry", k);
  }
  for (int k = 0; k < n; ++k) {
    size_t i = static_cast<size_t>(rowind[k]);
    rowtype[i] = types[k];
    // A row made R keeps its stored range, which is 0 unless it was ranged already.
    if (types[k] != 'R') range[i] = 0.0;
  }
  touch();
}

void ProblemStore::setScale(const int *rowscale, const int *colscale) {
  // All exponents of both arrays are checked before either is stored; a null array passes.
  auto check = [](const int *e, int n, const char *what) {
    for (int k = 0; e && k < n; ++k)
      if (e[k] < -kMaxScaleExp || e[k] > kMaxScaleExp)
        fail(kErrArgument, "The scale exponent %d of %s %d is outside -%d..%d", e[k], what, k, kMaxScaleExp,
             kMaxScaleExp);
  };
  check(rowscale, nrows(), "row");
  check(colscale, ncols(), "column");
  auto assign = [](std::vector<int> &v, const int *e, int n) {
    v.clear();
    // A null or all-zero exponent array is stored as empty, the state that addCols, addRows and
    // the deletions leave alone.
    if (e && std::any_of(e, e + n, [](int x) { return x != 0; })) v.assign(e, e + n);
  };
  assign(rowScale, rowscale, nrows());
  assign(colScale, colscale, ncols());
  touch();
}

void ProblemStore::setSecure(int nr, int nc, const int *rowind, const int *colind) {
  checkCount(nr, "rows");
  checkCount(nc, "columns");
  if (nr > 0 && !rowind) fail(kErrArgument, "The row indices are missing");
  if (nc > 0 && !colind) fail(kErrArgument, "The column indices are missing");
  for (int k = 0; k < nr; ++k) checkRow(rowind[k], "secured row");
  for (int k = 0; k < nc; ++k) checkCol(colind[k], "secured column");
  // Both lists are replaced outright; an empty list leaves its vector empty, and a repeated index
  // is harmless.
  secureRows.clear();
  secureCols.clear();
  if (nr > 0) secureRows.assign(static_cast<size_t>(nrows()), 0);
  if (nc > 0) secureCols.assign(static_cast<size_t>(ncols()), 0);
  for (int k = 0; k < nr; ++k) secureRows[static_cast<size_t>(rowind[k])] = 1;
  for (int k = 0; k < nc; ++k) secureCols[static_cast<size_t>(colind[k])] = 1;
  touch();
}

void ProblemStore::chgObj(int obj, int n, const int *cols, const double *val) {
  if (obj < 0 || obj >= static_cast<int>(objectives.size()))
    fail(kErrArgument, "Objective index %d is out of range: the problem has %d objectives", obj,
         static_cast<int>(objectives.size()));
  checkCount(n, "columns");
  if (n > 0 && (!cols || !val)) fail(kErrArgument, "The column indices or coefficients are missing");
  for (int k = 0; k < n; ++k) {
    if (cols[k] != -1) checkCol(cols[k]);
    checkFinite(val[k], "Objective coefficient of entry", k);
  }
  Objective &o = objectives[static_cast<size_t>(obj)];
  for (int k = 0; k < n; ++k) {
    // Column -1 sets the constant to the negated value: val -5 gives constant 5, which
    // objectiveValue adds.
    if (cols[k] == -1)
      o.constant = -val[k];
    else
      o.coef[static_cast<size_t>(cols[k])] = val[k];
  }
  touch();
}

int ProblemStore::addObj(int n, const int *cols, const double *val, int priority, double weight) {
  checkCount(n, "columns");
  if (n > 0 && (!cols || !val)) fail(kErrArgument, "The column indices or coefficients are missing");
  // The weight is reported under the index the new objective will get.
  checkFinite(weight, "Weight of objective", static_cast<int64_t>(objectives.size()));
  for (int k = 0; k < n; ++k) {
    if (cols[k] != -1) checkCol(cols[k]);
    checkFinite(val[k], "Objective coefficient of entry", k);
  }
  Objective o;
  // A new objective has a zero coefficient for every current column, and addCols extends it with
  // zeros later.
  o.coef.assign(static_cast<size_t>(ncols()), 0.0);
  o.priority = priority;
  o.weight = weight;
  for (int k = 0; k < n; ++k) {
    if (cols[k] == -1)
      o.constant = -val[k];
    else
      o.coef[static_cast<size_t>(cols[k])] = val[k];
  }
  objectives.push_back(std::move(o));
  names_[kNamesObj - 1].append(1);
  touch();
  return static_cast<int>(objectives.size()) - 1;
}

void ProblemStore::delObj(int obj) {
  int n = static_cast<int>(objectives.size());
  if (obj < 0 || obj >= n)
    fail(kErrArgument, "Objective index %d is out of range: the problem has %d objectives", obj, n);
  // A problem keeps at least one objective.
  if (n == 1) fail(kErrArgument, "The only objective of a problem cannot be deleted");
  // The quadratic part belongs to objective 0, so deleting it would hand the quadratic terms to
  // the next objective.
  if (obj == 0 && !qobj.empty())
    fail(kErrArgument, "Objective 0 has quadratic terms and cannot be replaced by a linear objective");
  objectives.erase(objectives.begin() + obj);
  // keep is sized to the count before the erase, matching the name table.
  std::vector<char> keep(static_cast<size_t>(n), 1);
  keep[static_cast<size_t>(obj)] = 0;
  names_[kNamesObj - 1].compact(keep);
  touch();
}

void ProblemStore::chgSense(int s) {
  if (s != 1 && s != -1) fail(kErrArgument, "Objective sense %d is not valid: use 1 (minimise) or -1 (maximise)", s);
  sense = s;
  touch();
}

void ProblemStore::chgQObj(int64_t n, const int *c1, const int *c2, const double *val) {
  checkCount(n, "quadratic coefficients");
  if (n > 0 && (!c1 || !c2 || !val)) fail(kErrArgument, "The quadratic coefficient arrays are missing");
  for (int64_t k = 0; k < n; ++k) {
    checkCol(c1[k]);
    checkCol(c2[k]);
    checkFinite(val[k], "Quadratic coefficient", k);
  }
  // setQ replaces rather than adds; (i, j) and (j, i) hit one entry, and a zero removes it.
  for (int64_t k = 0; k < n; ++k) setQ(qobj, c1[k], c2[k], val[k]);
  touch();
}

void ProblemStore::addQRow(int row, int64_t n, const int *c1, const int *c2, const double *val) {
  checkRow(row);
  checkCount(n, "quadratic coefficients");
  if (n > 0 && (!c1 || !c2 || !val)) fail(kErrArgument, "The quadratic coefficient arrays are missing");
  for (int64_t k = 0; k < n; ++k) {
    checkCol(c1[k]);
    checkCol(c2[k]);
    checkFinite(val[k], "Quadratic coefficient", k);
  }
  // Returning here avoids creating an empty map through qrows[row].
  if (n == 0) return;
  QMatrix &q = qrows[row];
  for (int64_t k = 0; k < n; ++k) {
    auto key = ordered(c1[k], c2[k]);
    // Unlike chgQObj, values add to the stored coefficient, and a sum of zero removes it.
    double v = (q.count(key) ? q[key] : 0.0) + val[k];
    setQ(q, key.first, key.second, v);
  }
  // Coefficients that all cancel leave an empty map, which is erased.
  if (q.empty()) qrows.erase(row);
  touch();
}

void ProblemStore::chgQRowCoef(int row, int i, int j, double v) {
  checkRow(row);
  checkCol(i);
  checkCol(j);
  checkFinite(v, "Quadratic coefficient", 0);
  QMatrix &q = qrows[row];
  setQ(q, i, j, v);
  // qrows[row] may have created the map; erasing it when empty keeps qrows free of empty parts.
  if (q.empty()) qrows.erase(row);
  touch();
}

void ProblemStore::delQRow(int row) {
  checkRow(row);
  qrows.erase(row);
  touch();
}

void ProblemStore::addSets(int n, int64_t nz, const char *types, const int64_t *start,
                           const int *cols, const double *weights) {
  checkCount(n, "sets");
  checkCount(nz, "set members");
  if (n == 0 && nz > 0) fail(kErrArgument, "Set members were given for zero sets");
  if (n > 0 && !types) fail(kErrArgument, "The set types are missing");
  checkStarts(n, nz, start, "set");
  if (nz > 0 && !cols) fail(kErrArgument, "The columns of the sets are missing");
  for (int s = 0; s < n; ++s)
    if (types[s] != '1' && types[s] != '2')
      fail(kErrArgument, "Set type '%c' of new set %d is not 1 or 2", types[s] ? types[s] : '?', s);
  for (int64_t k = 0; k < nz; ++k) {
    checkCol(cols[k], "set member column");
    if (weights) checkFinite(weights[k], "Weight of set member", k);
  }
  for (int s = 0; s < n; ++s) {
    SosSet set{types[s], {}, {}};
    int64_t b = groupBegin(start, s), e = groupEnd(start, s, n, nz);
    for (int64_t k = b; k < e; ++k) {
      set.cols.push_back(cols[k]);
      // Missing weights default to 1, 2, 3, ... by position within each set.
      set.weights.push_back(weights ? weights[k] : static_cast<double>(k - b + 1));
    }
    sets.push_back(std::move(set));
  }
  names_[kNamesSet - 1].append(static_cast<size_t>(n));
  touch();
}

void ProblemStore::delSets(int n, const int *idx) {
  std::vector<int> map = deletionMap(n, idx, nsets(), "sets");
  compactVec(sets, map);
  names_[kNamesSet - 1].compact(keepMask(map));
  touch();
}

void ProblemStore::setIndicators(int n, const int *rowind, const int *cols, const int *comps) {
  checkCount(n, "rows");
  if (n > 0 && (!rowind || !comps)) fail(kErrArgument, "The row indices or complement flags are missing");
  for (int k = 0; k < n; ++k) {
    checkRow(rowind[k]);
    if (comps[k] < -1 || comps[k] > 1)
      fail(kErrArgument, "Complement flag %d of entry %d is not -1, 0 or 1", comps[k], k);
    // Complement 0 clears the row's indicator, so cols is needed only when some flag is nonzero; a
    // nonzero flag stores the column with it.
    if (comps[k] != 0) {
      if (!cols) fail(kErrArgument, "The indicator columns are missing");
      checkCol(cols[k], "indicator column");
    }
  }
  for (int k = 0; k < n; ++k)
    indicators[static_cast<size_t>(rowind[k])] = comps[k] ? Indicator{cols[k], comps[k]} : Indicator{};
  touch();
}

void ProblemStore::delIndicators(int first, int last) {
  checkRowRange(first, last);
  // Clears the indicators of rows first..last inclusive; the rows themselves stay.
  for (int i = first; i <= last; ++i) indicators[static_cast<size_t>(i)] = Indicator{};
  touch();
}

void ProblemStore::addGenCons(int n, int64_t ncols_, int64_t nvals, const int *types,
                              const int *resultant, const int64_t *colstart, const int *cols,
                              const int64_t *valstart, const double *vals) {
  checkCount(n, "general constraints");
  checkCount(ncols_, "general constraint columns");
  checkCount(nvals, "general constraint values");
  if (n > 0 && (!types || !resultant)) fail(kErrArgument, "The general constraint types or resultants are missing");
  checkStarts(n, ncols_, colstart, "general constraint");
  checkStarts(n, nvals, valstart, "general constraint");
  if (ncols_ > 0 && !cols) fail(kErrArgument, "The general constraint columns are missing");
  if (nvals > 0 && !vals) fail(kErrArgument, "The general constraint values are missing");
  for (int64_t k = 0; k < ncols_; ++k) checkCol(cols[k], "general constraint column");
  for (int64_t k = 0; k < nvals; ++k) checkFinite(vals[k], "General constraint value", k);
  for (int g = 0; g < n; ++g) {
    if (types[g] < kGenMax || types[g] > kGenAbs)
      fail(kErrArgument, "General constraint type %d of entry %d is not one of 0 (max), 1 (min), 2 (and), 3 (or), 4 (abs)",
           types[g], g);
    checkCol(resultant[g], "resultant column");
    // Columns and values have separate start arrays, so each constraint's counts come from its own
    // pair of groups.
    int64_t nc = groupEnd(colstart, g, n, ncols_) - groupBegin(colstart, g);
    int64_t nv = groupEnd(valstart, g, n, nvals) - groupBegin(valstart, g);
    if (types[g] == kGenAbs && (nc != 1 || nv != 0))
      fail(kErrArgument, "General constraint %d (abs) needs exactly one column and no values", g);
    if ((types[g] == kGenAnd || types[g] == kGenOr) && nv != 0)
      fail(kErrArgument, "General constraint %d (and/or) takes columns only, no values", g);
    // A constraint needs at least one column or value.
    if (nc + nv == 0) fail(kErrArgument, "General constraint %d has no arguments", g);
  }
  for (int g = 0; g < n; ++g) {
    GenCons gc{types[g], resultant[g], {}, {}};
    for (int64_t k = groupBegin(colstart, g); k < groupEnd(colstart, g, n, ncols_); ++k) gc.cols.push_back(cols[k]);
    for (int64_t k = groupBegin(valstart, g); k < groupEnd(valstart, g, n, nvals); ++k) gc.vals.push_back(vals[k]);
    gencons.push_back(std::move(gc));
  }
  names_[kNamesGen - 1].append(static_cast<size_t>(n));
  touch();
}

void ProblemStore::delGenCons(int n, const int *idx) {
  std::vector<int> map = deletionMap(n, idx, static_cast<int>(gencons.size()), "general constraints");
  compactVec(gencons, map);
  names_[kNamesGen - 1].compact(keepMask(map));
  touch();
}

void ProblemStore::addPwlCons(int n, int64_t npoints, const int *col, const int *resultant,
                              const int64_t *start, const double *x, const double *y) {
  checkCount(n, "piecewise-linear constraints");
  checkCount(npoints, "breakpoints");
  if (n > 0 && (!col || !resultant)) fail(kErrArgument, "The piecewise-linear argument or resultant columns are missing");
  checkStarts(n, npoints, start, "piecewise-linear constraint");
  if (npoints > 0 && (!x || !y)) fail(kErrArgument, "The breakpoints are missing");
  for (int p = 0; p < n; ++p) {
    checkCol(col[p], "argument column");
    checkCol(resultant[p], "resultant column");
    int64_t b = groupBegin(start, p), e = groupEnd(start, p, n, npoints);
    // Each constraint needs at least one breakpoint in its group.
    if (e - b < 1) fail(kErrArgument, "Piecewise-linear constraint %d has no breakpoints", p);
    for (int64_t k = b; k < e; ++k) {
      checkFinite(x[k], "Breakpoint x value", k);
      checkFinite(y[k], "Breakpoint y value", k);
      // Equal x values pass, so consecutive breakpoints may share an x; only a decrease fails.
      if (k > b && x[k] < x[k - 1])
        fail(kErrArgument, "The breakpoints of piecewise-linear constraint %d are not in increasing order of x", p);
    }
  }
  for (int p = 0; p < n; ++p) {
    PwlCons pc{col[p], resultant[p], {}, {}};
    for (int64_t k = groupBegin(start, p); k < groupEnd(start, p, n, npoints); ++k) {
      pc.x.push_back(x[k]);
      pc.y.push_back(y[k]);
    }
    pwls.push_back(std::move(pc));
  }
  names_[kNamesPwl - 1].append(static_cast<size_t>(n));
  touch();
}

void ProblemStore::delPwlCons(int n, const int *idx) {
  std::vector<int> map = deletionMap(n, idx, static_cast<int>(pwls.size()), "piecewise-linear constraints");
  compactVec(pwls, map);
  names_[kNamesPwl - 1].compact(keepMask(map));
  touch();
}

void ProblemStore::addNames(int kind, const char *buf, int first, int last) {
  // Plain names are numbered names with an empty prefix and no numbers, so every name is read from
  // buf.
  addNumberedNames(kind, "", nullptr, buf, first, last);
}

void ProblemStore::addNumberedNames(int kind, const char *prefix, const int64_t *numbers, const char *buf,
                                    int first, int last) {
  NameTable &t = names(kind);
  int cnt = count(kind);
  // last is inclusive and must be below the current count of that kind.
  if (first < 0 || last < first || last >= cnt)
    fail(kErrArgument, "The name range %d..%d is empty or outside 0..%d", first, last, cnt - 1);
  if (!prefix) fail(kErrArgument, "The name prefix is null");
  size_t n = static_cast<size_t>(last - first) + 1;
  // Each name as a number (the table's prefix and a plain decimal number) or
  // a string.
  bool samePrefix = std::strcmp(prefix, t.prefix()) == 0;
  std::vector<uint64_t> num(n, 0);
  std::vector<char> isNum(n, 0);
  // The string names in order, one for each k that is not a number (a batch
  // of default names has none and allocates nothing for them).
  std::vector<std::string> given;
  const char *p = buf;
  for (size_t k = 0; k < n; ++k) {
    // A non-negative number gives the name prefix plus that number; a negative one or a null
    // numbers array takes the next NUL-terminated name from buf, so buf holds names only for those
    // entries.
    int64_t v = numbers ? numbers[k] : -1;
    if (v >= 0) {
      // The number is stored as a number only under the table's own prefix and below kMaxNumber;
      // otherwise its spelled-out form goes with the string names.
      if (samePrefix && static_cast<uint64_t>(v) < NameTable::kMaxNumber) {
        num[k] = static_cast<uint64_t>(v);
        isNum[k] = 1;
      } else {
        given.push_back(prefix + std::to_string(v));
      }
      continue;
    }
    if (!p) fail(kErrArgument, "The name buffer is null");
    std::string name(p);
    p += name.size() + 1;
    // A string that reads as the table prefix plus a number is stored as that number, as set would
    // do.
    isNum[k] = t.numberOf(name, &num[k]) ? 1 : 0;
    if (!isNum[k]) given.push_back(std::move(name));
  }
  if (uniqueNames) {
    // Names must differ from every other object's and from each other.
    // Numbers that ascend from above every number stored so far are
    // distinct without a look at the index.
    uint64_t above = t.maxNumber();
    bool fresh = true;
    // batch keys are views into given, which does not change size during the checks.
    std::unordered_map<std::string_view, int> batch;
    std::unordered_map<uint64_t, int> batchNum;
    std::string shown;
    size_t g = 0;  // next of the string names
    for (size_t k = 0; k < n; ++k) {
      int i = first + static_cast<int>(k);
      int other;
      if (isNum[k]) {
        // Example: with maxNumber 10, numbers 11 and 12 pass at once; at 5 the fast path ends, 11
        // and 12 go into batchNum, and 5 is checked against them and against the stored names.
        if (fresh && num[k] > above) {
          above = num[k];
          continue;
        }
        if (fresh) {
          // From here on every number is checked: the ones before it too.
          fresh = false;
          for (size_t j = 0; j < k; ++j)
            if (isNum[j]) batchNum.emplace(num[j], first + static_cast<int>(j));
        }
        auto [it, added] = batchNum.emplace(num[k], i);
        // shown is the name as the user sees it, prefix and number, for messages and the clash
        // lookup.
        shown = t.prefix() + std::to_string(num[k]);
        if (!added) fail(kErrArgument, "Duplicate name '%s' given to both %d and %d", shown.c_str(), it->second, i);
        other = t.clash(shown, i);
      } else {
        const std::string &nm = given[g++];
        // An empty name leaves the entry unnamed and cannot clash.
        if (nm.empty()) continue;
        auto [it, added] = batch.emplace(nm, i);
        if (!added) fail(kErrArgument, "Duplicate name '%s' given to both %d and %d", nm.c_str(), it->second, i);
        shown = nm;
        other = t.clash(nm, i);
      }
      // A clash with an entry inside first..last is allowed because this same call renames that
      // entry.
      if (other >= 0 && (other < first || other > last))
        fail(kErrArgument, "Name '%s' of %d is already used by %d", shown.c_str(), i, other);
    }
  }
  // Names are applied only after every check has passed, so a failure leaves the table unchanged.
  size_t g = 0;
  for (size_t k = 0; k < n; ++k) {
    int i = first + static_cast<int>(k);
    if (isNum[k])
      t.setNumber(i, num[k]);
    else
      t.set(i, std::move(given[g++]));
  }
  touch();
}

void ProblemStore::setProbName(const char *name) {
  // A null name fails; load passes an empty string in place of a null one.
  if (!name) fail(kErrArgument, "The problem name is null");
  probname = name;
  touch();
}

}  // namespace zrnx
