// Repair of an infeasible problem: the smallest weighted relaxation of its
// rows and bounds that makes it feasible.
//
// Phase 1 solves, aside from the problem, the problem with an elastic column
// for every side of a row and every bound that may move (preference > 0):
// the upper side of a row (L, E, R rows; preference lepref) may be exceeded
// by e >= 0, the lower side (G, E, R rows; gepref) undercut, a lower bound
// (lbpref) undercut and an upper bound (ubpref) exceeded.  A unit of
// violation costs 1/preference; penalty 's' minimises the sum of the
// weighted violations, 'q' the sum of their weighted squares.  The relax
// limits, when given, cap each violation.  Integrality, sets, general and
// piecewise-linear constraints hold as they are; the bounds of the columns
// of structures do not move (highs/aside.hpp, structuralColumns).
//
// Phase 2 (optional) optimises the problem's own objective over the relaxed
// problem: 'o' keeps the penalty within (1 + delta) times its minimum, 'f'
// keeps every violation within the amount phase 1 found.
#pragma once

#include "core/problem.hpp"

namespace zrnx {

// Status codes of the repair calls (documented in zrnx.h).
enum RepairStatus : int {
  kRepairSolved = 0,      // relaxed problem solved; its solution is the problem's
  kRepairInfeasible = 1,  // even the relaxation allowed is infeasible
  kRepairUnbounded = 2,   // phase 2 is unbounded (phase 1's solution is left)
  kRepairStopped = 3,     // a limit or an interrupt stopped a solve
  kRepairFailed = 4       // a solve failed
};

struct RepairRequest {
  // Preferences per row (lepref, gepref) and column (lbpref, ubpref); null
  // means 0 everywhere (nothing may move).
  const double *lepref = nullptr, *gepref = nullptr, *lbpref = nullptr, *ubpref = nullptr;
  // Largest violation per row side and bound; null means no limit.
  const double *lerelax = nullptr, *gerelax = nullptr, *lbrelax = nullptr, *ubrelax = nullptr;
  char penalty = 's';  // 's' sum, 'q' sum of squares
  char phase2 = 'n';   // 'n' none, 'o' objective within delta, 'f' violations fixed
  double delta = 0.0;
  bool verbose = false;  // a log line for each relaxed row side and bound
};

// Parses the flags string of the weighted repairs: a penalty letter ('s',
// 'q') and 'v'; unknown letters are refused.
void parseRepairFlags(const char *flags, RepairRequest &r);

// Runs the repair; the relaxed solution becomes the problem's solution.
int repairInfeas(Problem &p, const RepairRequest &r);

}  // namespace zrnx
