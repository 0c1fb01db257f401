#include "nl/nlsolve.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/reformulate.hpp"
#include "highs/aside.hpp"
#include "highs/engine.hpp"
#include "nl/minlp.hpp"
#include "nl/multistart.hpp"
#include "nl/nlcallbacks.hpp"
#include "nl/nlpmodel.hpp"
#include "nl/objrow.hpp"
#include "nl/slp.hpp"
#include "nl/nlsolver.hpp"

namespace zrnx::nl {

namespace {

constexpr double kInf = ZRNX_INFINITY;

// Values of the nonlinear solver control.
enum NlSolverChoice : int { kNlAuto = 0, kNlSlp = 1, kNlInteriorPoint = 2 };
// Values of the inner algorithm control.
enum InnerAlgorithm : int { kInnerAuto = 0, kInnerInteriorPoint = 1, kInnerActiveSet = 2 };
// Values of the nonlinear status (the nlp_* constants).
enum NlStatusValue : int {
  kNlpUnstarted = 0, kNlpLocallyOptimal = 1, kNlpGloballyOptimal = 2, kNlpLocallyInfeasible = 3,
  kNlpInfeasible = 4, kNlpUnbounded = 5, kNlpUnfinished = 6
};

CaValue &nlSlot(NlProblem &nl, int id) { return nl.values[caIndex(findCa(id))]; }

// What a nonlinear solve cannot take yet.
void checkSupported(const Problem &p) {
  const ProblemStore &s = p.store;
  auto refuse = [](const char *what) {
    fail(kErrUnsupported, "ZRNXoptimize: a problem with nonlinear formulas and %s is not supported yet", what);
  };
  for (char t : s.coltype)
    if (t != 'C' && t != 'I' && t != 'B') refuse("semi-continuous or partially integer columns");
  if (s.nsets() > 0) refuse("special ordered sets");
  if (s.nindicators() > 0) refuse("indicator constraints");
  if (!s.gencons.empty() || !s.pwls.empty()) refuse("general or piecewise-linear constraints");
  if (s.objectives.size() > 1) refuse("several objectives");
}

// The letters the LP solves take are accepted (they choose an LP algorithm
// and mean nothing here); others are refused as there.
void checkFlags(const char *flags) {
  if (!flags) return;
  for (const char *c = flags; *c; ++c)
    if (!std::strchr("pdbn ", *c))
      fail(kErrArgument, "Unknown flag '%c' in \"%s\": use p (primal simplex), d (dual simplex), b (barrier)", *c,
           flags);
}

double clampTo(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// The initial values of the variable records (0 without one), in the
// bounds.  A column that a row determines (as the objective's transfer
// column is determined by its row) starts where that row holds at the
// start of the others, when the row is an equality in which the column
// enters linearly: a start far off such a row can send the solver a long
// way round (t = 0 against a row t = f(x0) of 900 made it diverge).
std::vector<double> startingPoint(const Problem &p, NlpModel &m) {
  const size_t n = static_cast<size_t>(m.n);
  std::vector<double> x0(n, 0.0);
  const auto &vars = p.nl->store.data().vars;
  for (const auto &[col, v] : vars)
    if (col >= 0 && col < m.n) x0[static_cast<size_t>(col)] = v.initial;
  for (size_t j = 0; j < n; ++j) x0[j] = clampTo(x0[j], m.collb[j], m.colub[j]);

  const ProblemStore &s = p.store;
  std::vector<double> c0(static_cast<size_t>(m.m)), c1(static_cast<size_t>(m.m));
  for (const auto &[col, v] : vars) {
    const int r = v.detrow;
    if (r < 0 || r >= m.m || col < 0 || col >= m.n || s.rowtype[static_cast<size_t>(r)] != 'E') continue;
    const double a = s.getCoef(r, col);
    if (a == 0.0) continue;
    const size_t j = static_cast<size_t>(col), ri = static_cast<size_t>(r);
    x0[j] = 0.0;
    bool ok = m.rows(x0.data(), c0.data());
    x0[j] = 1.0;
    ok = ok && m.rows(x0.data(), c1.data());
    const bool linear = ok && std::fabs(c1[ri] - c0[ri] - a) <= 1e-12 * std::max(1.0, std::fabs(c0[ri]));
    x0[j] = linear ? (s.rhs[ri] - c0[ri]) / a : v.initial;
    x0[j] = clampTo(x0[j], m.collb[j], m.colub[j]);
  }
  return x0;
}

struct Statuses {
  int solve, sol, nlp, stop;
};

}  // namespace

void solveNonlinear(Problem &p, const char *flags) {
  p.checkNotInCallback();
  checkFlags(flags);
  checkSupported(p);
  NlProblem &nl = *p.nl;
  const ProblemStore &s = p.store;

  const int choice = static_cast<int>(nl.values[caIndex(findCa(ca::kNlSolver))].i);
  const bool slp = choice == kNlSlp;
  if (!slp && nl.values[caIndex(findCa(ca::kNlInnerAlgorithm))].i == kInnerActiveSet)
    fail(kErrUnsupported, "ZRNXoptimize: the active-set inner solver (inner algorithm 2) is not supported yet; "
                          "choose 0 (automatic) or 1 (interior point)");

  const bool minlp = s.nentities() > 0;
  const bool multistart = nl.ms && !nl.ms->empty();
  if (minlp && multistart)
    fail(kErrUnsupported, "ZRNXoptimize: multistart on a problem with integer columns is not supported yet");

  p.resetResults();
  p.results.clearSolution();
  p.interruptReason.store(0);
  nlSlot(nl, ca::kNlStatus).i = kNlpUnstarted;
  nlSlot(nl, ca::kNlObjVal).d = 0.0;
  nlSlot(nl, ca::kNlIterations).i = 0;

  // From here on formulas are evaluated, and user functions may run long:
  // SIGINT stops the run instead of the process.
  SigintGuard guard;
  std::unique_ptr<NlpModel> model = NlpModel::build(p);
  const std::vector<double> x0 = startingPoint(p, *model);

  auto intCtl = [&nl](int id) { return nl.values[caIndex(findCa(id))].i; };
  auto dblCtl = [&nl](int id) { return nl.values[caIndex(findCa(id))].d; };
  NlpRunOptions opt;
  const double limit = std::min(p.dblControl(ca::kTimeLimit), dblCtl(ca::kNlTimeLimit));
  if (limit < kInf) opt.timeLimit = std::max(limit, 1e-9);  // 0 in the options means none
  opt.maxIterations = static_cast<int>(intCtl(ca::kNlIterLimit));
  opt.feasTol = dblCtl(ca::kNlFeasTol);
  opt.optTol = dblCtl(ca::kNlOptTol);
  if (!slp) {
    // The interior point is the inner local solver: its own list of
    // controls tightens the common iteration limit and optimality
    // tolerance.  Feasibility stays judged by the common tolerance: a
    // point within a relative 1e-8 of a bound (as Ipopt leaves it) is put
    // back inside, which may cost a row that much.
    opt.maxIterations = static_cast<int>(std::min<int64_t>(opt.maxIterations, intCtl(ca::kNlInnerMaxIter)));
    opt.optTol = std::min(opt.optTol, dblCtl(ca::kNlInnerOptTol));
  }
  opt.stopRequested = [&p] { return stopRequested(p); };
  // The log goes through the message handlers as that of every solve (the
  // module turns the nonlinear component's own console log off).
  if (p.intControl(ca::kOutput) != 0)
    opt.log = [&p](const std::string &line) { p.log(kMsgInfo, line); };

  const auto started = std::chrono::steady_clock::now();
  NlpResult r;
  MinlpStats minlpStats;
  {
    // The objective's transfer column goes for the interior point, when it
    // can (nl/objrow.hpp); successive linear programming recomputes
    // determined columns (the transfer column among them) from their rows
    // itself.
    std::unique_ptr<ObjectiveRowModel> reduced = slp ? nullptr : ObjectiveRowModel::make(*model, p);
    NlpModel &solved = reduced ? *reduced : *model;
    const std::vector<double> start = reduced ? reduced->reduce(x0) : x0;
    // The events name the problem's columns and rows.
    NlEvents events(nl, reduced ? reduced->innerCols() : std::vector<int>{},
                    reduced ? reduced->innerRows() : std::vector<int>{});
    opt.events = &events;
    const LocalSolve local = [&](NlpModel &mm, const std::vector<double> &x, const NlpRunOptions &o) {
      return slp ? solveWithSlp(mm, x, o, slpSettings(nl)) : solveWithIpopt(mm, x, o);
    };
    if (multistart) {
      // Several local solves, the best kept (nl/multistart.hpp).
      r = runMultistart(p, model->collb, model->colub, x0, opt,
                        [&](const std::vector<double> &x, const NlpRunOptions &o) {
                          NlpResult one = local(solved, reduced ? reduced->reduce(x) : x, o);
                          if (reduced) reduced->expand(one);
                          return one;
                        });
    } else {
      // Integer columns: the nonlinear branch-and-bound (nl/minlp.hpp).
      r = minlp ? runMinlp(p, solved, start, opt, local, minlpStats) : local(solved, start, opt);
      if (reduced) reduced->expand(r);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // Why a run stopped: an interrupt, the time or the iteration limit, or
  // (none of them) a run that could not make progress.
  int stopReason = kStopGenericError;
  if (int asked = p.interruptReason.load()) stopReason = asked;
  else if (sigintFlag().load()) stopReason = kStopCtrlC;
  else if (opt.timeLimit > 0.0 && seconds >= opt.timeLimit) stopReason = kStopTimeLimit;
  else if (opt.maxIterations > 0 && r.iterations >= opt.maxIterations) stopReason = kStopIterLimit;

  Statuses st{};
  switch (r.outcome) {
    case NlpOutcome::LocalOptimal:
      st = {kSolveCompleted, kSolFeasible, kNlpLocallyOptimal, kStopSolveComplete};
      break;
    case NlpOutcome::LocallyInfeasible:
      st = {kSolveCompleted, kSolInfeasible, kNlpLocallyInfeasible, kStopSolveComplete};
      break;
    case NlpOutcome::Unbounded: st = {kSolveCompleted, kSolUnbounded, kNlpUnbounded, kStopSolveComplete}; break;
    case NlpOutcome::Stopped:
      st = {kSolveStopped, r.feasible ? kSolFeasible : kSolNotFound, kNlpUnfinished, stopReason};
      break;
    case NlpOutcome::Error:
      st = {kSolveFailed, kSolNotFound, kNlpUnfinished, kStopGenericError};
      p.log(kMsgError, "The nonlinear solve failed: " + r.message);
      break;
  }

  // A point goes into the results only when it satisfies the model; duals
  // with it only from a converged run.
  const size_t n = static_cast<size_t>(s.ncols()), m = static_cast<size_t>(s.nrows());
  const bool keep = r.feasible && r.x.size() == n && r.rowActivity.size() == m &&
                    (st.sol == kSolFeasible || st.sol == kSolUnbounded);
  SolveResults &res = p.results;
  res.version = s.version;
  double obj = 0.0, pinf = 0.0;
  if (keep) {
    res.haveLp = true;
    res.x = r.x;
    res.slack.resize(m);
    for (size_t i = 0; i < m; ++i) res.slack[i] = s.rhs[i] - r.rowActivity[i];
    res.dual.assign(m, 0.0);
    res.dj.assign(n, 0.0);
    if (r.outcome == NlpOutcome::LocalOptimal && r.rowDual.size() == m && r.reducedCost.size() == n) {
      res.haveDuals = true;
      res.dual = r.rowDual;
      res.dj = r.reducedCost;
    }
    obj = objectiveValue(s, 0, res.x.data());
    for (size_t i = 0; i < m; ++i) {
      double lo, hi;
      rowLimits(s, static_cast<int>(i), lo, hi);
      pinf = std::max({pinf, lo - r.rowActivity[i], r.rowActivity[i] - hi});
    }
  }

  p.setIntAttrib(ca::kSolveStatus, st.solve);
  p.setIntAttrib(ca::kSolStatus, st.sol);
  p.setIntAttrib(ca::kStopReason, st.stop);
  if (!slp) p.setIntAttrib(ca::kBarrierIters, r.iterations);
  p.setDblAttrib(ca::kSolveTime, seconds);
  p.setDblAttrib(ca::kMaxPrimalInfeas, pinf);
  p.setDblAttrib(ca::kObjVal, obj);
  p.setIntAttrib(ca::kSolvedObjectives, 1);
  p.objSolveValues.push_back(p.values);
  nlSlot(nl, ca::kNlStatus).i = st.nlp;
  nlSlot(nl, ca::kNlObjVal).d = obj;
  nlSlot(nl, ca::kNlIterations).i = r.iterations;
  if (minlp) storeMinlpResults(p, r, minlpStats);
  p.flushLog();
}

}  // namespace zrnx::nl
