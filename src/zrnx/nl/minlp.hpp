// Nonlinear branch-and-bound for problems with nonlinear formulas and
// integer (or binary) columns.
//
// Every node is the continuous relaxation of the problem with the node's
// column bounds, solved by a local solver warm-started from the parent's
// point.  Nodes are chosen by best bound, with depth-first plunging after a
// branch while the child may still improve on the incumbent; the branching
// column is the most fractional integer column.  Integral node solutions
// become incumbents, and a rounding heuristic (integer columns rounded and
// fixed, the rest solved again) looks for one early.
//
// The node bounds prove something only when the relaxation is convex (every
// nonlinear row and the objective convex in the sense their limits need):
// then the result is optimal within the gap.  Otherwise node solutions are
// local optima, pruning by them is a heuristic, and the result is a local
// solution, reported as such.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/problem.hpp"
#include "nl/nlsolver.hpp"

namespace zrnx::nl {

// What the search ends with besides the best point (an NlpResult).
struct MinlpStats {
  bool convex = false;      // the node bounds are valid lower bounds
  bool complete = false;    // every node was solved or pruned
  bool unreliable = false;  // some node failed to solve and was dropped
  int64_t nodes = 0;
  int solutions = 0;        // incumbents found
  double bestBound = 0.0;   // in the user's sense
  double gap = 0.0;         // relative gap, infinity without an incumbent
  int stopReason = 0;       // set when the search stopped early
};

// A local solve of `model` (as it stands, with its current column bounds)
// from x0.
using LocalSolve = std::function<NlpResult(NlpModel &model, const std::vector<double> &x0,
                                           const NlpRunOptions &opt)>;

// Whether the continuous relaxation of p is certainly convex: every row with
// a nonlinear or quadratic part is convex on the side its limit bounds (an
// equality only when affine), the objective convex when minimising (concave
// when maximising), a nonlinear objective's transfer row included.  False
// whenever that cannot be shown.
bool relaxationIsConvex(const Problem &p);

// Runs the search on `model` (integer columns from model.integer; its column
// bounds are changed during the search and restored at the end).  Limits
// (nodes, gaps, integer tolerance) come from p's controls, time and
// interrupts from opt.  The result is the best integral point found, with
// outcome LocalOptimal (search complete with an incumbent), LocallyInfeasible
// (complete without one), Unbounded (a relaxation was unbounded) or Stopped.
NlpResult runMinlp(Problem &p, NlpModel &model, const std::vector<double> &x0, const NlpRunOptions &opt,
                   const LocalSolve &solve, MinlpStats &stats);

// Writes the search's results into p after the continuous results have been
// written from the returned NlpResult: the integer solution, MIP status,
// best bound, nodes and gap, and statuses that say what was proven.
void storeMinlpResults(Problem &p, const NlpResult &r, const MinlpStats &stats);

}  // namespace zrnx::nl
