// The cut pool of a problem and the checks shared by cuts, branching objects
// and stored bounds.
//
// The pool owns its cuts; a cut's address is its handle (ZRNXcut).  Deleting
// a cut retires it: its handle stops being accepted at once, but its memory
// stays until the pool is cleared, because the running search may still
// hold its address (the `from` of a node's cut rows, a branch of a stored
// branching object).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "tree/treeapi.hpp"

namespace zrnx {
class ProblemStore;
}

namespace zrnx::tree {

class CutPool {
 public:
  // Stores a cut (already checked).  nodups 1: an equal cut of the same type
  // already in the pool is returned instead; 2: an equal cut of any type.
  PoolCut *store(CutRow row, int nodups);
  // The pool cut behind a handle; fails for a null or unknown handle.  `k`
  // numbers the handle in the caller's array for the message.
  PoolCut *check(const void *handle, int k) const;
  bool contains(const PoolCut *c) const { return live_.count(c) != 0; }
  // Retires a cut (see above).
  void remove(PoolCut *c);
  // The live cuts in the order of storage.
  std::vector<PoolCut *> cuts() const;
  // Frees every cut, the retired ones too.  Only while no search runs.
  void clear();

 private:
  std::vector<std::unique_ptr<PoolCut>> cuts_;  // live, in the order of storage
  std::vector<std::unique_ptr<PoolCut>> retired_;
  std::unordered_set<const PoolCut *> live_;
  int nextId_ = 0;
};

// Whether a cut of type `type` is selected by (cuttype, interp) as the C API
// describes; fails for an unknown interp.
bool cutSelected(int type, int cuttype, int interp);
void checkInterp(int interp);

// Rows as the C API passes them (cuts and the rows of branching objects),
// checked against the problem and normalised (entries of one column added
// up, zeros dropped).  start has n + 1 offsets (the last one the total);
// types may be null (type 0).  `what` names the rows in messages ("cut",
// "row").
template <class Offset>
std::vector<CutRow> readRows(const ProblemStore &s, int n, const int *types, const char *sense, const double *rhs,
                             const Offset *start, const int *cols, const double *vals, const char *what);

// A bound change ('L', 'U', 'B') of column col to v, number k in messages.
void checkBoundChange(const ProblemStore &s, int k, int col, char type, double v);
// Bound changes for ZRNXstorebounds and the branches of branching objects.
BoBranch readBounds(const ProblemStore &s, int n, const int *cols, const char *types, const double *vals);

// rhs minus the activity of the row at x (x has a value per column).
double cutSlack(const CutRow &row, const std::vector<double> &x);
// How far the row is violated at x (0 when it holds).
double cutViolation(const CutRow &row, const std::vector<double> &x);

}  // namespace zrnx::tree
