// The Ipopt engine adapter: an interior-point run on a continuous model with
// a convex quadratic objective and convex quadratic rows.  This header and
// engine_ipopt.cpp are the only places that know Ipopt.
#pragma once

#include "highs/engine.hpp"

namespace zrnx {

// Most iterations of one run unless the barrier iteration limit is lower: a
// convex quadratic model that needs more has stopped making progress.
constexpr int kIpoptIterations = 1000;

// Runs Ipopt on the model (continuous columns only; the quadratic objective
// and every quadratic row must be convex, which the caller checks) with the
// problem's tolerances, time limit and barrier iteration limit.  The
// derivatives are exact: gradients and Jacobian from the linear and
// quadratic coefficients, the Hessian of the Lagrangian from the quadratic
// matrices.  Duals and reduced costs follow the library's convention for
// LPs: the dual of a row is the change of the objective per unit of its
// limit, the reduced cost of a column its objective gradient less the rows'
// share.  Status: Optimal only for a point that meets the tolerances;
// Infeasible when Ipopt converged to a point of least infeasibility (for
// convex rows a proof, which the caller may confirm); Stopped with
// kStopTimeLimit, kStopIterLimit (the user's barrier limit), an interrupt's
// reason, or kStopGenericError when Ipopt ended without progress (message
// says why); Failed when Ipopt could not run at all.
EngineResult runIpopt(Problem &p, const EngineModel &m, const EngineOptions &o);

}  // namespace zrnx
