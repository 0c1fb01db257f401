// The presolved form of a problem, for the presolve calls of the C API
// (ZRNXgetpresolvemap, ZRNXgetpresolvesol, ZRNXgetpresolvebasis,
// ZRNXloadpresolvebasis, ZRNXpresolverow).
//
// The library never leaves a problem presolved: every solve hands its
// results back in the problem's own rows and columns.  These calls show the
// problem as the library's presolve reduces it, computed from the problem
// as it stands, with reductions that map solutions, duals and bases exactly
// both ways:
// - rows without limits are dropped (dual 0, slack basic);
// - fixed columns (lower bound = upper bound) are dropped, their
//   contribution moving into the row limits and the objective constant;
// - rows left without coefficients are dropped (an infeasible one fails
//   the calls);
// - with one objective, columns without coefficients are fixed at the bound
//   their cost prefers, when that bound is finite, and dropped.
// Secured rows and columns (ZRNXloadsecurevecs) are never dropped; with
// control 8005 (presolve) at 0 nothing is.
#pragma once

#include <vector>

#include "core/problem.hpp"

namespace zrnx {

struct PresolvedForm {
  std::vector<int> rowmap, colmap;       // presolved index -> original index
  std::vector<int> rowpos, colpos;       // original index -> presolved index, -1 when dropped
  std::vector<double> colvalue;          // value of each dropped column (original index)
  std::vector<int> colstatus;            // basis status of each dropped column
  int nrows() const { return static_cast<int>(rowmap.size()); }
  int ncols() const { return static_cast<int>(colmap.size()); }
};

PresolvedForm presolveForm(const Problem &p, const char *who);

// A row in original columns (coefficients ind/val, right-hand side rhs)
// written in presolved columns: dropped columns move into the right-hand
// side.
void presolveRow(const PresolvedForm &f, int n, const int *ind, const double *val, double rhs,
                 std::vector<int> &outind, std::vector<double> &outval, double &outrhs);

}  // namespace zrnx
