// Branching directives of a problem: per column a priority, the branch to
// explore first and pseudo-costs.  They are kept in the store
// (ProblemStore::dirs, sorted by column, following column deletions) and read
// by the library's own tree search; the engine's branch-and-bound cannot take
// them.
#pragma once

#include <vector>

#include "core/store.hpp"

namespace zrnx {

// Priorities run from kMinPriority (branched on first) to kMaxPriority; a
// column without a directive counts as kDefaultPriority.
constexpr int kMinPriority = 0, kMaxPriority = 1000, kDefaultPriority = 500;

// Checks a list of directives (columns of s, no column twice, priorities,
// direction letters U, D, N, pseudo-costs finite and >= 0) and returns them
// sorted by column.  Null arrays take the defaults: kDefaultPriority, 'N', 0.
std::vector<BranchDir> makeDirs(const ProblemStore &s, int n, const int *cols, const int *priority,
                                const char *dir, const double *up, const double *down);

// Replaces the directives of the store (n == 0 removes them all).
void loadDirs(ProblemStore &s, int n, const int *cols, const int *priority, const char *dir, const double *up,
              const double *down);

// Sets the preferred branch of the columns given (dir > 0 up, < 0 down, 0 no
// preference; dir null: up for all), keeping their other settings; columns
// without a directive get one with the default priority.
void loadBranchDirs(ProblemStore &s, int n, const int *cols, const int *dir);

}  // namespace zrnx
