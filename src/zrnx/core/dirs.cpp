/*
 * Validates branching directives given as parallel C arrays and keeps them in the problem store
 * sorted by column. makeDirs checks the count and the column indices, fills defaults for null
 * arrays, folds lower-case direction letters to upper case, checks priorities and pseudo-costs,
 * then sorts by column. loadDirs replaces the store's list with that result. loadBranchDirs edits
 * a copy of the existing sorted list with binary searches and swaps it in at the end. Both load
 * calls run every check before touching s.dirs, so a rejected call leaves the store as it was.
 */
#include "core/dirs.hpp"

#include <algorithm>
#include <cmath>

#include "core/error.hpp"
#include "zrnx.h"

namespace zrnx {

namespace {

void checkCount(int n) {
  if (n < 0) fail(kErrArgument, "The number of directives is negative (%d)", n);
}

// One flag per column of s marks the columns seen. For example, cols {3, 1, 3} fails at directive
// 2. With n == 0 a null cols is accepted and the loop never reads it.
void checkCols(const ProblemStore &s, int n, const int *cols) {
  if (n > 0 && !cols) fail(kErrArgument, "The column indices of the directives are missing");
  std::vector<char> seen(static_cast<size_t>(s.ncols()), 0);
  for (int k = 0; k < n; ++k) {
    int j = cols[k];
    if (j < 0 || j >= s.ncols())
      fail(kErrArgument, "Column index %d of directive %d is out of range: the problem has %d columns", j, k,
           s.ncols());
    // The post-increment returns the old flag, so only a second sighting of a column fails.
    if (seen[static_cast<size_t>(j)]++)
      fail(kErrArgument, "Column %d is given twice (directive %d): a column has one directive at the most", j, k);
  }
}

void checkPseudoCost(double v, const char *which, int k) {
  // The comparison with ZRNX_INFINITY also rejects finite values at or beyond the library's
  // infinity. -0.0 passes because -0.0 < 0 is false.
  if (!std::isfinite(v) || std::fabs(v) >= ZRNX_INFINITY || v < 0)
    fail(kErrArgument, "The %s pseudo-cost %g of directive %d is not a finite value >= 0", which, v, k);
}

}  // namespace

std::vector<BranchDir> makeDirs(const ProblemStore &s, int n, const int *cols, const int *priority,
                                const char *dir, const double *up, const double *down) {
  checkCount(n);
  checkCols(s, n, cols);
  std::vector<BranchDir> out;
  out.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    BranchDir d{cols[k], priority ? priority[k] : kDefaultPriority, dir ? dir[k] : 'N', up ? up[k] : 0.0,
                down ? down[k] : 0.0};
    if (d.priority < kMinPriority || d.priority > kMaxPriority)
      fail(kErrArgument, "The priority %d of directive %d is outside %d..%d", d.priority, k, kMinPriority,
           kMaxPriority);
    // Subtracting 'a' and adding 'A' turns only the three accepted lower-case letters into upper
    // case. Any other letter is left for the check below to reject.
    if (d.dir == 'u' || d.dir == 'd' || d.dir == 'n') d.dir = static_cast<char>(d.dir - 'a' + 'A');
    // A zero byte is printed as '?' so the message is not cut short at the terminator.
    if (d.dir != 'U' && d.dir != 'D' && d.dir != 'N')
      fail(kErrArgument, "The direction '%c' of directive %d is not one of U (up first), D (down first), N (none)",
           d.dir ? d.dir : '?', k);
    checkPseudoCost(d.up, "up", k);
    checkPseudoCost(d.down, "down", k);
    out.push_back(d);
  }
  // checkCols has already made the columns unique, so this is a strict order. The lower_bound in
  // loadBranchDirs depends on it.
  std::sort(out.begin(), out.end(), [](const BranchDir &a, const BranchDir &b) { return a.col < b.col; });
  return out;
}

void loadDirs(ProblemStore &s, int n, const int *cols, const int *priority, const char *dir, const double *up,
              const double *down) {
  s.dirs = makeDirs(s, n, cols, priority, dir, up, down);
}

void loadBranchDirs(ProblemStore &s, int n, const int *cols, const int *dir) {
  checkCount(n);
  checkCols(s, n, cols);
  std::vector<BranchDir> merged = s.dirs;
  for (int k = 0; k < n; ++k) {
    // A null dir means up for every column. Otherwise, for example, dir[k] = -3 gives 'D' and 0
    // gives 'N'.
    char letter = !dir || dir[k] > 0 ? 'U' : dir[k] < 0 ? 'D' : 'N';
    auto it = std::lower_bound(merged.begin(), merged.end(), cols[k],
                               [](const BranchDir &d, int c) { return d.col < c; });
    // An existing directive keeps its priority and pseudo-costs and only its direction changes.
    // Inserting at the lower_bound position keeps merged sorted, so later searches in this loop
    // still work.
    if (it != merged.end() && it->col == cols[k])
      it->dir = letter;
    else
      merged.insert(it, BranchDir{cols[k], kDefaultPriority, letter, 0.0, 0.0});
  }
  s.dirs = std::move(merged);
}

}  // namespace zrnx
