// The problem store: everything a problem holds before an engine sees it.
//
// The store is plain data in the library's own arrays, independent of any
// engine.  An engine adapter reads the public members directly (columns and
// rows as parallel arrays, the matrix row-wise, the objectives, the quadratic
// parts and the structures that need reformulation) and never changes them.
//
// Conventions (shared with the C API in zrnx.h):
// - Values at or beyond +-ZRNX_INFINITY (1e20) are infinite.
// - Columns: type letters 'C' continuous, 'I' integer, 'B' binary,
//   'S' semi-continuous (x = 0 or threshold <= x <= ub), 'R' semi-integer
//   (the same with x integer), 'P' partially integer (x integer while
//   x <= threshold, continuous above).  `threshold` matters only for S, R, P.
// - Rows: 'L' row <= rhs, 'G' row >= rhs, 'E' row = rhs,
//   'R' rhs - range <= row <= rhs (range >= 0), 'N' free (no limit).
// - Quadratic objective (objective 0 only): c'x + 1/2 x'Qx with Q symmetric;
//   the map holds the upper triangle, key (i, j) with i <= j meaning
//   Q[i][j] = Q[j][i] = value.
// - Quadratic part of a row: x'Qx with Q symmetric, held the same way, so a
//   key (i, j), i < j, with value v contributes 2 v x_i x_j and a key (i, i)
//   contributes v x_i^2.
// - Every objective k: value = objectives[k].coef . x + objectives[k].constant
//   (plus the quadratic term for k = 0).  `sense` applies to all objectives.
// - Every mutating call validates all its arguments before it changes
//   anything, so a call that throws leaves the store as it was.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zrnx {

struct MatEntry {
  int col;
  double val;
};

// Upper triangle of a symmetric matrix: (i, j) with i <= j -> value.
using QMatrix = std::map<std::pair<int, int>, double>;

struct Objective {
  std::vector<double> coef;  // one entry per column
  double constant = 0.0;
  int priority = 0;      // larger priorities are optimised first
  double weight = 1.0;   // objectives of equal priority are summed with weights
  double abstol = 1e-6;  // degradation allowed to this objective by later ones
  double reltol = 1e-6;
};

struct SosSet {
  char type;  // '1' or '2'
  std::vector<int> cols;
  std::vector<double> weights;
};

enum GenConsType : int { kGenMax = 0, kGenMin = 1, kGenAnd = 2, kGenOr = 3, kGenAbs = 4 };

// resultant = max/min(cols..., vals...), and/or(cols...) of binaries, |cols[0]|.
struct GenCons {
  int type;
  int resultant;
  std::vector<int> cols;
  std::vector<double> vals;
};

// resultant = f(col), f piecewise linear through the points (x[k], y[k]),
// x non-decreasing (equal x values make a jump), extended by the first and
// last segments.
struct PwlCons {
  int col;
  int resultant;
  std::vector<double> x, y;
};

// A row is enforced only while its indicator column takes the value given by
// the complement flag: 1 -> when the column is 1, -1 -> when it is 0.
struct Indicator {
  int col = -1;
  int complement = 0;  // 0: the row has no indicator
};

// A branching directive of one column (ZRNXloaddirs; core/dirs.hpp): its
// priority (smaller is branched on first), the branch to explore first ('U'
// up, 'D' down, 'N' no preference) and pseudo-costs per unit of change up and
// down (0: none given).
struct BranchDir {
  int col;
  int priority;
  char dir;
  double up, down;
};

// Name kinds (the values of the names_* constants).
enum NameKind : int {
  kNamesRow = 1,
  kNamesCol = 2,
  kNamesSet = 3,
  kNamesPwl = 4,
  kNamesGen = 5,
  kNamesObj = 6
};

// Names of one kind of object, with lookup.  An empty name means "unnamed";
// such objects are reported under a generated default name.
//
// A name made of the table's prefix and a number in plain decimal ("C17"
// among columns) is kept as that number, 8 bytes, and written out only when
// it is read: that is what most names are (the modelling layer names every
// object it adds this way), and a problem of a million columns so named
// would otherwise keep a million strings and their hash entries.  Other
// names are kept as strings.  Both kinds are found by name; the index of the
// numbered ones is built on the first lookup that needs it.
class NameTable {
 public:
  NameTable() = default;
  NameTable(const NameTable &o);
  NameTable &operator=(const NameTable &o);
  NameTable(NameTable &&) = default;
  NameTable &operator=(NameTable &&) = default;

  size_t size() const { return code_.size(); }
  // The stored name, empty for an unnamed object.
  std::string raw(int i) const;
  // The name as reported: the stored one or the default (prefix + index).
  std::string get(int i) const;
  // Index of an explicitly named object (the lowest when there are
  // duplicates), -1 when none.
  int find(std::string_view name) const;
  // Index of another object that already has this name, -1 when none.
  int clash(std::string_view name, int self) const;
  void append(size_t n);
  void set(int i, std::string name);
  // Names i the prefix followed by number (the same as set with the name
  // written out); number < kMaxNumber.
  void setNumber(int i, uint64_t number);
  // The number that `name` stands for when it is the prefix followed by a
  // plain decimal number below kMaxNumber (no sign, no leading zero).
  bool numberOf(std::string_view name, uint64_t *number) const;
  // Largest number any entry was given (0 when none): a bound on the
  // numbers now stored.
  uint64_t maxNumber() const { return maxNumber_; }
  // Keep the entries whose keep[i] is true, renumbering the rest.
  void compact(const std::vector<char> &keep);
  void clear();
  // Longest stored or default name, in bytes.
  size_t maxLength() const;
  void setPrefix(const char *p) { prefix_ = p; }
  const char *prefix() const { return prefix_; }

  static constexpr uint64_t kMaxNumber = uint64_t{1} << 62;

 private:
  // Per entry: 0 unnamed, kNumbered | number, or kString | slot in strings_.
  static constexpr uint64_t kNumbered = uint64_t{1} << 62;
  static constexpr uint64_t kString = uint64_t{2} << 62;
  static constexpr uint64_t kValue = kNumbered - 1;
  void unset(int i);
  void reindex();
  const std::unordered_multimap<uint64_t, int> &numberIndex() const;
  std::vector<uint64_t> code_;
  std::vector<std::string> strings_;
  std::vector<uint64_t> freeSlots_;
  std::unordered_multimap<std::string, int> index_;  // string names
  // number -> index of the numbered names; built when first needed, then
  // kept up to date (null until then).
  mutable std::unique_ptr<std::unordered_multimap<uint64_t, int>> numbers_;
  size_t maxLen_ = 0;  // longest string name
  uint64_t maxNumber_ = 0;
  bool anyNumbered_ = false;
  const char *prefix_ = "";
};

// Data kept beside a store (the nonlinear component's formulas) follows its
// rows and columns through this: delRows/delCols report the renumbering
// (map: old index -> new index, -1 for a deleted one) after the change, and
// clear() or assigning a whole new model reports a replacement.
// checkColDeletion runs before anything changes and may throw to refuse it.
class StoreObserver {
 public:
  virtual void checkColDeletion(const std::vector<int> &map) const = 0;
  // False when checkColDeletion cannot refuse anything now (deletions of
  // columns may then wait, see ProblemStore::markColsDeleted).
  virtual bool mayRefuseColDeletion() const = 0;
  virtual void rowsRenumbered(const std::vector<int> &map) = 0;
  virtual void colsRenumbered(const std::vector<int> &map) = 0;
  virtual void modelReplaced() = 0;

 protected:
  ~StoreObserver() = default;
};

// The store's link to its observer.  A copy of a store is observed by nobody,
// and assigning a model to a store keeps its own observer and tells it.
class StoreObserverSlot {
 public:
  StoreObserverSlot() = default;
  StoreObserverSlot(const StoreObserverSlot &) {}
  StoreObserverSlot &operator=(const StoreObserverSlot &) {
    if (obs) obs->modelReplaced();
    return *this;
  }
  StoreObserver *obs = nullptr;
};

class ProblemStore {
 public:
  ProblemStore();

  // ---- data (read freely; change only through the members below) ----------
  std::string probname = "noname";
  int sense = 1;  // 1 minimise, -1 maximise

  std::vector<double> lb, ub, threshold;  // per column
  std::vector<char> coltype;

  std::vector<char> rowtype;  // per row
  std::vector<double> rhs, range;
  std::vector<std::vector<MatEntry>> rows;  // row-wise, sorted by column, no zeros
  std::vector<Indicator> indicators;        // per row

  std::vector<Objective> objectives;  // never empty; [0] is the main objective
  QMatrix qobj;
  std::map<int, QMatrix> qrows;  // row -> quadratic part (non-empty parts only)

  std::vector<SosSet> sets;
  std::vector<GenCons> gencons;
  std::vector<PwlCons> pwls;

  // Scale exponents set by ZRNXscale: the engine solves the model with row i
  // multiplied by 2^rowScale[i] and column j replaced by 2^colScale[j] times
  // a new column, and results come back in these units.  Empty: no scaling.
  std::vector<int> rowScale, colScale;
  // Rows and columns that nothing before or inside the engine may drop or
  // merge (ZRNXloadsecurevecs), as flags; empty: none.
  std::vector<char> secureRows, secureCols;
  // Branching directives, sorted by column, one per column at the most;
  // they follow column deletions (core/dirs.hpp).
  std::vector<BranchDir> dirs;

  // Raised by every change: an engine compares it with the value it solved.
  uint64_t version = 0;

  // ---- sizes --------------------------------------------------------------
  int ncols() const { return static_cast<int>(lb.size()); }
  int nrows() const { return static_cast<int>(rowtype.size()); }
  int nsets() const { return static_cast<int>(sets.size()); }
  int64_t nelems() const;
  int nentities() const;  // columns that are not continuous
  int nindicators() const;
  int64_t nsetmembers() const;
  int64_t nqrowelems() const;
  NameTable &names(int kind);
  const NameTable &names(int kind) const;
  // Whether names must be unique (control 8035); set by the owner.
  bool uniqueNames = true;

  // ---- whole problem -----------------------------------------------------
  void clear();
  // Column-wise load (start has ncols entries; column j runs from start[j] to
  // start[j+1] or to the end; collen, when given, gives each column's length).
  void load(const char *name, int ncols, int nrows, const char *rowtype, const double *rhs,
            const double *range, const double *obj, const int64_t *start, const int *collen,
            const int *rowind, const double *rowcoef, const double *lb, const double *ub);

  // ---- columns and rows ----------------------------------------------------
  void addCols(int n, int64_t nz, const double *obj, const int64_t *start, const int *rowind,
               const double *val, const double *lb, const double *ub);
  void addRows(int m, int64_t nz, const char *type, const double *rhs, const double *range,
               const int64_t *start, const int *colind, const double *val);
  void delRows(int n, const int *idx);
  void delCols(int n, const int *idx);

  // Deletions that wait.  Deleting rows or columns renumbers the whole
  // problem, which a caller deleting them one at a time would pay each time.
  // These record the deletions instead (the indices count the recorded ones
  // as done, as the caller sees the problem) and settle() applies them all
  // together; until then the data members still hold the deleted rows and
  // columns, so every reader must settle() first (the C API does on each
  // entry).  Arguments are checked at once, with the messages of
  // delRows/delCols; column deletions that the observer may refuse are not
  // recorded but done at once.
  void markRowsDeleted(int n, const int *idx);
  void markColsDeleted(int n, const int *idx);
  void settle();
  bool unsettled() const { return rowsGone_.active() || colsGone_.active(); }
  void chgBounds(int n, const int *cols, const char *which, const double *val);
  void chgColType(int n, const int *cols, const char *types);
  void chgThreshold(int n, const int *cols, const double *limit);
  void chgCoef(int row, int col, double val);
  void chgMCoef(int64_t n, const int *rowind, const int *colind, const double *val);
  double getCoef(int row, int col) const;
  void chgRhs(int n, const int *rowind, const double *val);
  void chgRange(int n, const int *rowind, const double *val);
  void chgRowType(int n, const int *rowind, const char *types);

  // ---- scaling and secured rows and columns --------------------------------
  // Null arrays mean no scaling on that side; exponents within -kMaxScaleExp..kMaxScaleExp.
  static constexpr int kMaxScaleExp = 64;
  void setScale(const int *rowscale, const int *colscale);
  // Replaces the secured rows and columns by the ones given.
  void setSecure(int nrows, int ncols, const int *rowind, const int *colind);

  // ---- objectives ----------------------------------------------------------
  // Column -1 sets the objective's constant to minus the value.
  void chgObj(int obj, int n, const int *cols, const double *val);
  int addObj(int n, const int *cols, const double *val, int priority, double weight);
  void delObj(int obj);
  void chgSense(int s);
  void chgQObj(int64_t n, const int *c1, const int *c2, const double *val);

  // ---- quadratic rows --------------------------------------------------------
  void addQRow(int row, int64_t n, const int *c1, const int *c2, const double *val);
  void chgQRowCoef(int row, int i, int j, double val);
  void delQRow(int row);

  // ---- sets, indicators, general and piecewise-linear constraints ---------
  void addSets(int n, int64_t nz, const char *types, const int64_t *start, const int *cols,
               const double *weights);
  void delSets(int n, const int *idx);
  void setIndicators(int n, const int *rowind, const int *cols, const int *comps);
  void delIndicators(int first, int last);
  void addGenCons(int n, int64_t ncols, int64_t nvals, const int *types, const int *resultant,
                  const int64_t *colstart, const int *cols, const int64_t *valstart,
                  const double *vals);
  void delGenCons(int n, const int *idx);
  void addPwlCons(int n, int64_t npoints, const int *col, const int *resultant,
                  const int64_t *start, const double *x, const double *y);
  void delPwlCons(int n, const int *idx);

  // ---- names -----------------------------------------------------------------
  // Names first..last from a buffer of consecutive zero-terminated strings.
  void addNames(int kind, const char *buf, int first, int last);
  // Names first..last, name i being prefix followed by numbers[i - first]
  // when that is >= 0 and otherwise the next string of buf (as addNames).
  void addNumberedNames(int kind, const char *prefix, const int64_t *numbers, const char *buf, int first,
                        int last);
  int count(int kind) const;  // number of objects of a name kind
  // Longest name of any kind (stored or default), in units of 8 bytes, >= 1.
  int nameUnits() const;
  void setProbName(const char *name);

  // ---- observer (at most one; null detaches) ---------------------------------
  void setObserver(StoreObserver *o) { observer_.obs = o; }
  StoreObserver *observer() const { return observer_.obs; }

  // ---- checks used by the C API --------------------------------------------
  void checkCol(int j, const char *what = "column") const;
  void checkRow(int i, const char *what = "row") const;
  void checkColRange(int first, int last) const;
  void checkRowRange(int first, int last) const;
  void checkRange(int first, int last, int count, const char *what) const;

 private:
  NameTable names_[6];
  void touch() { ++version; }

  // Recorded deletions of one kind: which entries are gone, and a Fenwick
  // tree over the ones left, which turns the caller's index (the k-th entry
  // left) into the stored one in O(log n).
  class Waiting {
   public:
    bool active() const { return !order_.empty(); }
    int left() const { return left_; }
    void start(int n);
    int find(int k) const;  // stored index of the k-th entry left
    void remove(int stored);
    bool gone(int stored) const { return gone_[static_cast<size_t>(stored)] != 0; }
    // The stored indices recorded, in the order they came; forgets them.
    std::vector<int> take();

   private:
    std::vector<char> gone_;
    std::vector<int> tree_;  // 1-based
    std::vector<int> order_;
    int left_ = 0;
  };
  Waiting rowsGone_, colsGone_;
  void mark(Waiting &w, int count, int n, const int *idx, const char *what);
  // old index -> new index (-1 deleted) for a deletion list; throws on bad input.
  std::vector<int> deletionMap(int n, const int *idx, int count, const char *what) const;
  StoreObserverSlot observer_;  // last member: assigned after all the data
};

}  // namespace zrnx
