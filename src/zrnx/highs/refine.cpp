// Solutions made from other solutions: a basis from a barrier solution
// (crossover), the barrier solution itself, and the refinement of an
// integer solution by re-solving its continuous part.
#include <algorithm>
#include <cmath>

#include "core/error.hpp"
#include "core/reformulate.hpp"
#include "highs/analysis.hpp"
#include "highs/analysis_ops.hpp"
#include "highs/engine.hpp"

namespace zrnx {

namespace {

// The LP solution of the last solve when that solve ran the barrier and
// still belongs to the problem.
bool barrierRunCurrent(const Problem &p) {
  const SolveResults &r = p.results;
  // A solve of a plain LP that leaves a solution without a basis ran the
  // barrier without crossover (the barrier may also solve small LPs in its
  // preprocessing, without iterations).
  const ProblemStore &s = p.store;
  const bool plainLp = s.qobj.empty() && s.qrows.empty() && s.sets.empty() && s.gencons.empty() &&
                       s.pwls.empty() && s.nindicators() == 0;
  return r.haveLp && !r.haveMip && r.version == p.store.version && plainLp &&
         (p.attrib(*findCa(ca::kBarrierIters)).i > 0 || !r.haveBasis) &&
         r.x.size() == static_cast<size_t>(p.store.ncols()) && r.slack.size() == static_cast<size_t>(p.store.nrows());
}

bool isIntegerType(char t) { return t == 'I' || t == 'B' || t == 'R'; }

}  // namespace

int crossoverLpSol(Problem &p) {
  const char *who = "ZRNXcrossoverlpsol";
  SolveResults &r = p.results;
  if (r.haveBarrier && r.version == p.store.version) return 0;  // done before
  if (!barrierRunCurrent(p))
    fail(kErrGeneric, "%s needs the solution of a barrier run: the last solve did not run the barrier, or the "
                      "problem has changed since", who);
  if (r.haveBasis) return 0;  // crossover ran within the solve: the solution is basic already
  AnalysisLp lp(p, who, AnalysisLp::Basis::None);
  std::vector<double> x, dual, dj;
  std::vector<int> rowstat, colstat;
  if (!lp.crossover(r.x, r.dual, r.dj, x, dual, dj, rowstat, colstat)) return 1;
  r.haveDuals = true;
  r.haveBarrier = true;
  r.barHaveDuals = r.haveDuals;
  r.barx = r.x;
  r.barslack = r.slack;
  r.bardual = r.dual;
  r.bardj = r.dj;
  r.barStatus = static_cast<int>(p.attrib(*findCa(ca::kSolStatus)).i);
  r.x = std::move(x);
  computeSlacks(p.store, r.x.data(), r.slack.data());
  r.dual = std::move(dual);
  r.dj = std::move(dj);
  r.rowstat = std::move(rowstat);
  r.colstat = std::move(colstat);
  r.haveBasis = true;
  // The simplex method proved the basic solution optimal, whatever the
  // barrier run could claim (without crossover the engine may leave the
  // outcome unknown).
  const double obj = objectiveValue(p.store, 0, r.x.data());
  p.setIntAttrib(ca::kSolveStatus, kSolveCompleted);
  p.setIntAttrib(ca::kSolStatus, kSolOptimal);
  p.setIntAttrib(ca::kLpStatus, kLpOptimal);
  p.setIntAttrib(ca::kStopReason, kStopSolveComplete);
  p.setDblAttrib(ca::kLpObjVal, obj);
  p.setDblAttrib(ca::kObjVal, obj);
  p.setDblAttrib(ca::kBestBound, obj);
  return 0;
}

void lastBarrierSol(Problem &p, double *x, double *slack, double *duals, double *djs, int *status) {
  const SolveResults &r = p.results;
  const bool kept = r.haveBarrier && r.version == p.store.version;
  if (!kept && !barrierRunCurrent(p))
    fail(kErrGeneric, "No barrier solution is available: the last solve did not run the barrier, or the problem "
                      "has changed since");
  if ((duals || djs) && !(kept ? r.barHaveDuals : r.haveDuals)) fail(kErrGeneric, "The barrier run left no duals");
  auto copy = [](const std::vector<double> &v, double *out) {
    if (out) std::copy(v.begin(), v.end(), out);
  };
  copy(kept ? r.barx : r.x, x);
  copy(kept ? r.barslack : r.slack, slack);
  copy(kept ? r.bardual : r.dual, duals);
  copy(kept ? r.bardj : r.dj, djs);
  if (status) *status = kept ? r.barStatus : static_cast<int>(p.attrib(*findCa(ca::kSolStatus)).i);
}

int refineMipSol(Problem &p, int options, const char *flags, const double *solution, double *refined) {
  const char *who = "ZRNXrefinemipsol";
  const ProblemStore &s = p.store;
  if (options != 0) fail(kErrArgument, "%s: options %d is not 0 (no options are defined yet)", who, options);
  EngineOptions o;
  for (const char *c = flags ? flags : ""; *c; ++c) {
    if (*c == 'p' || *c == 'd') o.algorithm = *c;
    else if (*c != ' ')
      fail(kErrArgument, "%s: unknown flag '%c': use p (primal simplex) or d (dual simplex)", who, *c);
  }
  const size_t n = static_cast<size_t>(s.ncols());
  for (size_t j = 0; j < n; ++j)
    if (std::isnan(solution[j]) || std::fabs(solution[j]) >= ZRNX_INFINITY)
      fail(kErrArgument, "%s: entry %zu of the solution is not a finite number", who, j);
  std::copy(solution, solution + n, refined);
  const double inttol = p.dblControl(ca::kIntFeasTol);
  for (size_t j = 0; j < n; ++j)
    if (isIntegerType(s.coltype[j]) && std::fabs(solution[j] - std::round(solution[j])) > inttol) return 3;

  EngineModel m = buildEngineModel(s, s.objectives[0].coef, s.objectives[0].constant, true, false);
  if (m.reformulated || !m.qrows.empty())
    fail(kErrUnsupported, "%s works on problems without rewritten constraints (sets, indicator rows, general or "
                          "piecewise-linear constraints) and without quadratic rows", who);
  // Fix the integer columns at their values and the on/off state of the
  // semi-continuous ones; what stays is continuous.
  for (size_t j = 0; j < n; ++j) {
    const char t = s.coltype[j];
    if (isIntegerType(t)) {
      const double v = std::round(solution[j]);
      if (v < m.collb[j] || v > m.colub[j]) return 1;  // fixed outside its bounds: no solution
      m.collb[j] = m.colub[j] = v;
    } else if (t == 'S') {
      if (std::fabs(solution[j]) <= inttol) m.collb[j] = m.colub[j] = 0.0;
      else m.collb[j] = std::max(m.collb[j], s.threshold[j]);
    }
    m.coltype[j] = 'C';
  }
  SigintGuard guard;
  p.interruptReason.store(0);
  EngineResult r = runHighs(p, m, o);
  if (r.status == EngineStatus::Infeasible) return 1;
  if (r.status != EngineStatus::Optimal || !r.hasPrimal) return 2;
  std::copy(r.x.begin(), r.x.begin() + static_cast<std::ptrdiff_t>(n), refined);
  return 0;
}

}  // namespace zrnx
