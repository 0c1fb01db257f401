// The library's own branch-and-bound: node LPs on one engine instance, node
// events, user branching objects and cuts.
//
// It runs instead of the engine's MIP when a node-level callback is
// registered (prenode, nodelpsolved, optnode, infnode, nodecutoff, newnode,
// chgbranchobject), when the problem has branching directives (ZRNXloaddirs)
// or cuts in its cut pool, or when the control TREESEARCH asks for it.
// Rows marked as delayed rows or model cuts stay out of the node LPs until a
// node's LP solution violates them; from then on they are in.  It solves the engine model
// (after the library's reformulations: sets, indicators, general and
// piecewise-linear constraints are binaries and rows there) and branches on
// integer columns and on semi-continuous and semi-integer columns (off: 0;
// on: at least the threshold).
//
// Search: best-bound node selection with depth-first plunging; pseudo-cost
// branching, the pseudo-costs of a column initialised by strong branching (or
// by those loaded with the directives); directive priorities and preferred
// directions honoured; incumbents from integral node LPs, from rounding node
// LP solutions, and from the user's solutions (ZRNXaddmipsol).
//
// Controls honoured: TIMELIMIT, MAXNODES, MIPSOLLIMIT, MIPRELGAP, MIPABSGAP,
// CUTOFF, INTTOL, FEASTOL, OUTPUT, the GAPNOTIFY targets, and those of the
// engine's LP (ITERLIMIT per node LP, FEASTOL, OPTTOL, SCALING).  Interrupts,
// SIGINT and the checktime callbacks stop it at the next node or inside a
// node's LP.
//
// Events, in the order they fire for a node:
//   prenode(&infeasible)      before the node's LP; infeasible != 0 drops it
//   infnode                   the node's LP is infeasible
//   nodecutoff(node)          the node's bound cannot beat the cutoff
//   nodelpsolved              the node's LP is solved
//   optnode(&infeasible)      after nodelpsolved; cuts added by the callbacks
//                             (ZRNXaddcuts) go into the node's LP, which is
//                             solved again (and the events fire again)
//   preintsol(soltype, &reject, &cutoff)   for each candidate solution that
//                             beats the cutoff: soltype 0 an integral node LP,
//                             1 a rounded node LP solution, 2 a user
//                             solution; readable with ZRNXgetmipsol while it
//                             runs; cuts added here are treated as in optnode
//   intsol                    for each new incumbent
//   chgbranchobject(candidate, &new)   the node's branching as a branching
//                             object; the object returned replaces it (the
//                             search then owns it).  Before it, the stored
//                             branching object of smallest priority (stored
//                             from a callback of the node, ZRNX_bo_store) when
//                             its priority is not above the column's,
//                             replaces the search's own decision; bounds set
//                             with ZRNXsetbranchbounds and cuts set with
//                             ZRNXsetbranchcuts go into every child.
//   newnode(parent, node, branch)   for each child made
// and besides: miplog for each log line (nonzero return stops the search as a
// user stop), checktime at each node and inside the LPs, gapnotify once a
// target is met (its out-arguments set new targets; a target met and left
// unchanged is switched off), usersolnotify(name, status) for each user
// solution: status 1 new incumbent, 2 feasible but not better, 3 infeasible
// or not integral with its given values, 4 rejected by preintsol.
// Node numbers start at 1 for the root; the root's depth is 1.
#pragma once

#include "core/problem.hpp"
#include "core/reformulate.hpp"
#include "highs/engine.hpp"

namespace zrnx {
class ModelScaling;
}

namespace zrnx::tree {

// Whether a MIP of p is solved by the own search (see above).
bool ownSearchWanted(const Problem &p);

// Runs the search on engine model m (scaled with `scaling`); the result is in
// the engine's columns and units like runHighs's.
EngineResult runOwnSearch(Problem &p, const EngineModel &m, const ModelScaling &scaling);

}  // namespace zrnx::tree
