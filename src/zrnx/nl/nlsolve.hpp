// The solve of a problem with nonlinear formulas: from the problem to a
// local solver's run and back to results in the problem.
//
// The model is the problem's NlpModel; the run starts at the initial values
// of the nonlinear variable records (ZRNLchgvar), 0 for columns without one,
// moved into the column bounds.  The nonlinear solver control chooses the
// solver (0 automatic, 1 successive linear programming, 2 interior point).
// Results go where those of an LP solve go (solution, slacks, duals and
// reduced costs, objective, solve and solution status), and the nonlinear
// problem's status, objective and iteration count are set.  A local optimum
// is reported as such: its solution status is "feasible", the nonlinear
// status "locally optimal"; a point of least infeasibility is "locally
// infeasible".
#pragma once

#include "core/problem.hpp"

namespace zrnx::nl {

// Solves p, which has nonlinear content.  Throws Error for what cannot be
// solved at all (unsupported content, bad flags, a model that cannot be
// built); a run that ends in any way is reported through the statuses.
void solveNonlinear(Problem &p, const char *flags);

}  // namespace zrnx::nl
