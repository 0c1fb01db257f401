/*
 * Builds variants of a problem in a separate Problem object and solves them without touching the
 * original. solveAside copies p's control values with output off, moves in the prepared store and
 * solves it while an InterruptRelay forwards p's interrupts to the copy. zeroObjective and
 * structuralColumns prepare the store beforehand.
 */
#include "highs/aside.hpp"

#include <chrono>
#include <stop_token>

#include "core/catable.hpp"
#include "highs/driver.hpp"
#include "highs/engine.hpp"

namespace zrnx {

void zeroObjective(ProblemStore &s) {
  // Each quadratic term is set to zero through chgQObj. The keys are gathered first, so the walk
  // over qobj ends before the store is changed.
  if (!s.qobj.empty()) {
    std::vector<int> c1, c2;
    for (const auto &[key, v] : s.qobj) {
      c1.push_back(key.first);
      c2.push_back(key.second);
    }
    std::vector<double> zeros(c1.size(), 0.0);
    s.chgQObj(static_cast<int64_t>(c1.size()), c1.data(), c2.data(), zeros.data());
  }
  while (s.objectives.size() > 1) s.delObj(static_cast<int>(s.objectives.size()) - 1);
  // Index -1 in slot 0 addresses the constant, so the constant and every linear coefficient are
  // zeroed. With 3 columns, cols is {-1, 0, 1, 2}.
  std::vector<int> cols(static_cast<size_t>(s.ncols()) + 1);
  cols[0] = -1;  // the constant
  for (int j = 0; j < s.ncols(); ++j) cols[static_cast<size_t>(j) + 1] = j;
  std::vector<double> zeros(cols.size(), 0.0);
  s.chgObj(0, static_cast<int>(cols.size()), cols.data(), zeros.data());
  s.chgSense(1);
}

std::vector<char> structuralColumns(const ProblemStore &s) {
  std::vector<char> fixed(static_cast<size_t>(s.ncols()), 0);
  auto mark = [&](int j) { fixed[static_cast<size_t>(j)] = 1; };
  for (int j = 0; j < s.ncols(); ++j) {
    const char t = s.coltype[static_cast<size_t>(j)];
    if (t == 'S' || t == 'R' || t == 'P') mark(j);
  }
  for (const SosSet &set : s.sets)
    for (int c : set.cols) mark(c);
  for (const GenCons &g : s.gencons) {
    mark(g.resultant);
    for (int c : g.cols) mark(c);
  }
  for (const PwlCons &w : s.pwls) {
    mark(w.col);
    mark(w.resultant);
  }
  for (int i = 0; i < s.nrows(); ++i) {
    const Indicator &ind = s.indicators[static_cast<size_t>(i)];
    // Only rows with a nonzero complement are indicator rows; for those, the indicator column and
    // every column in the row are marked.
    if (ind.complement == 0) continue;
    mark(ind.col);
    for (const MatEntry &a : s.rows[static_cast<size_t>(i)]) mark(a.col);
  }
  return fixed;
}

bool stopRequested(const Problem &p) { return p.interruptReason.load() != 0 || sigintFlag().load() != 0; }

InterruptRelay::InterruptRelay(const Problem &from, Problem &to)
    : thread_([this, &from, &to](std::stop_token stop) {
        std::unique_lock lk(mutex_);
        while (!stop.stop_requested()) {
          if (int reason = from.interruptReason.load()) to.interruptReason.store(reason);
          // The predicate never holds, so the wait ends only after 20 ms or a stop request. The
          // reason is then copied again, because a solve clears it when it starts.
          wake_.wait_for(lk, stop, std::chrono::milliseconds(20), [] { return false; });
        }
      }) {}

std::unique_ptr<Problem> solveAside(const Problem &p, ProblemStore store) {
  if (stopRequested(p)) throw SearchStopped{};
  auto tmp = std::make_unique<Problem>();
  tmp->values = p.values;
  tmp->values[caIndex(findCa(ca::kOutput))].i = 0;
  tmp->store = std::move(store);
  {
    // The relay's scope closes before the return, so its thread is stopped and joined as soon as
    // the solve ends.
    InterruptRelay relay(p, *tmp);
    solveProblem(*tmp, nullptr, SolveMode::Auto);
  }
  return tmp;
}

}  // namespace zrnx
