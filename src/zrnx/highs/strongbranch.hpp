// Strong branching: the LP relaxation re-solved for single bound changes.
#pragma once

#include <functional>

#include "core/problem.hpp"

namespace zrnx {

// For each k, the LP relaxation of p with bound bndtype[k] ('L', 'U', 'B') of
// column cols[k] set to bndval[k], solved by the dual simplex from the
// problem's basis for at most iterlim iterations: its objective value into
// objval[k] and an lp_* status into status[k] (see ZRNXstrongbranch).  The
// problem itself (model, results) is not changed.  `after`, when given, is
// called with k once objval[k] and status[k] are written; true stops the
// call (the later changes stay unstarted).
void strongBranch(Problem &p, int n, const int *cols, const char *bndtype, const double *bndval, int iterlim,
                  double *objval, int *status, const std::function<bool(int)> &after = {});

}  // namespace zrnx
