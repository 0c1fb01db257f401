// Solves of a model built aside from a problem: the IIS search and the
// repair of infeasibility solve variants of a problem without touching it.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/problem.hpp"

namespace zrnx {

// Thrown when a search must end early: an interrupt, the work limit, or a
// solve that stopped or failed.
struct SearchStopped {};

// Objective 0 only, all zero, minimised.
void zeroObjective(ProblemStore &s);

// A problem with p's controls (output off) holding `store`, solved as a whole
// (integrality kept).  Throws SearchStopped when p was interrupted before the
// solve.
std::unique_ptr<Problem> solveAside(const Problem &p, ProblemStore store);

// Columns whose bounds belong to a structure and never move in an IIS
// search or a repair: semi-continuous, semi-integer and partially integer
// columns, the columns of sets, general and piecewise-linear constraints
// and the columns of indicator rows (their rewriting needs the bounds).
std::vector<char> structuralColumns(const ProblemStore &s);

// Whether p was asked to stop (ZRNXinterrupt or SIGINT).
bool stopRequested(const Problem &p);

// While one lives, an interrupt of one problem (ZRNXinterrupt, from any
// thread) is passed on to a problem solved in its place: the engine polls
// only its own problem.  It keeps passing it on, as a solve clears the flag
// when it starts.
class InterruptRelay {
 public:
  InterruptRelay(const Problem &from, Problem &to);

 private:
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;  // last: starts once the members above exist
};

}  // namespace zrnx
