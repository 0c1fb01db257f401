/*
 * Runs a solve: the flags pick the algorithm, and objectives are grouped by priority and solved
 * one group at a time, highest priority first. Each later group gets added rows that keep the
 * earlier groups' objectives within tolerance. Each run builds a scaled engine model, runs the
 * engine or the own tree search, unscales, settles infeasible-or-unbounded answers and copies
 * statuses, attributes and solution into the problem. While a solve runs, a SigintGuard turns
 * SIGINT into a shared flag, and callbacks fire before and after each objective.
 */
#include "highs/driver.hpp"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <mutex>

#include "core/error.hpp"
#include "core/reformulate.hpp"
#include "core/results.hpp"
#include "highs/engine.hpp"
#include "highs/qcqp.hpp"
#include "highs/scaling.hpp"
#include "tree/search.hpp"

namespace zrnx {

// A function-local static, created on first use; the signal handler and every poller share this
// one object.
std::atomic<int> &sigintFlag() {
  static std::atomic<int> flag{0};
  return flag;
}

// While at least one guard lives, SIGINT sets the flag that every running
// engine (and file reader) checks; the action in place before the outermost
// guard comes back after it.  Guards may nest (a callback that solves
// another problem).
namespace {
std::mutex sigMutex;
int sigDepth = 0;
// The SIGINT action in place before the outermost guard; it is restored when sigDepth drops back
// to 0, under sigMutex.
struct sigaction sigSaved;

extern "C" void onSigint(int) { sigintFlag().store(1); }
}  // namespace

SigintGuard::SigintGuard() {
  std::lock_guard lk(sigMutex);
  // Only the outermost guard clears the flag and installs the handler. Nested guards just count,
  // so a SIGINT caught during an outer solve stays set for inner ones.
  if (sigDepth++ == 0) {
    sigintFlag().store(0);
    struct sigaction sa {};
    sa.sa_handler = onSigint;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, &sigSaved);
  }
}

SigintGuard::~SigintGuard() {
  std::lock_guard lk(sigMutex);
  if (--sigDepth == 0) sigaction(SIGINT, &sigSaved, nullptr);
}

namespace {

constexpr double kInf = ZRNX_INFINITY;

struct Flags {
  char algorithm = 0;
};

// Reads the flags character by character, and the last algorithm letter wins: "pd" selects d. A
// null or empty string leaves algorithm 0.
Flags parseFlags(const char *flags) {
  Flags f;
  if (!flags) return f;
  for (const char *c = flags; *c; ++c) {
    switch (*c) {
      case 'p':
      case 'd':
      case 'b': f.algorithm = *c; break;
      case 'n': f.algorithm = 'd'; break;  // network problems go to the dual simplex
      case ' ': break;
      default:
        fail(kErrArgument, "Unknown flag '%c' in \"%s\": use p (primal simplex), d (dual simplex), b (barrier)",
             *c, flags);
    }
  }
  return f;
}

// One group of objectives with the same priority, blended by weight.
struct ObjGroup {
  int priority;
  std::vector<int> members;
  std::vector<double> coef;
  double constant = 0.0;
  double abstol = kInf, reltol = kInf;
  bool hasMain = false;  // contains objective 0 (and its quadratic part)
  double mainWeight = 1.0;
};

std::vector<ObjGroup> objectiveGroups(const ProblemStore &s) {
  // std::greater orders the map by descending priority, so the returned groups start with the
  // highest priority; objectives of equal priority share one group.
  std::map<int, ObjGroup, std::greater<int>> groups;
  for (int k = 0; k < static_cast<int>(s.objectives.size()); ++k) {
    const Objective &o = s.objectives[static_cast<size_t>(k)];
    ObjGroup &g = groups[o.priority];
    g.priority = o.priority;
    if (g.coef.empty()) g.coef.assign(static_cast<size_t>(s.ncols()), 0.0);
    g.members.push_back(k);
    // With a single objective its weight is ignored and taken as 1. Otherwise coefficients and
    // constant enter the sum scaled by weight: weights 2 and 0.5 on coefficients 3 and 4 give 8.
    double w = s.objectives.size() == 1 ? 1.0 : o.weight;
    for (size_t j = 0; j < g.coef.size(); ++j) g.coef[j] += w * o.coef[j];
    g.constant += w * o.constant;
    g.abstol = std::min(g.abstol, o.abstol);
    g.reltol = std::min(g.reltol, o.reltol);
    if (k == 0) {
      g.hasMain = true;
      g.mainWeight = w;
    }
  }
  std::vector<ObjGroup> out;
  for (auto &[prio, g] : groups) out.push_back(std::move(g));
  return out;
}

}  // namespace

// For a continuous model the MIP status is always kMipNotLoaded. Cutoff and Stopped tell apart
// whether a primal solution was found by hasPrimal.
Statuses mapStatus(const EngineResult &r, bool mip) {
  Statuses s;
  switch (r.status) {
    case EngineStatus::Optimal:
      s = {kSolveCompleted, kSolOptimal, kLpOptimal, mip ? kMipOptimal : kMipNotLoaded, kStopSolveComplete};
      break;
    case EngineStatus::Infeasible:
      s = {kSolveCompleted, kSolInfeasible, kLpInfeas, mip ? kMipInfeas : kMipNotLoaded, kStopSolveComplete};
      break;
    case EngineStatus::Unbounded:
    case EngineStatus::InfeasibleOrUnbounded:
      s = {kSolveCompleted, kSolUnbounded, kLpUnbounded, mip ? kMipUnbounded : kMipNotLoaded, kStopSolveComplete};
      break;
    case EngineStatus::Cutoff:
      s = {kSolveCompleted, r.hasPrimal ? kSolFeasible : kSolNotFound, kLpCutoff,
           mip ? (r.hasPrimal ? kMipSolution : kMipNoSolFound) : kMipNotLoaded, kStopSolveComplete};
      break;
    case EngineStatus::Stopped:
      s = {kSolveStopped, r.hasPrimal ? kSolFeasible : kSolNotFound, kLpUnfinished,
           mip ? (r.hasPrimal ? kMipSolution : kMipNoSolFound) : kMipNotLoaded, r.stopReason};
      break;
    case EngineStatus::NotConvex:
      s = {kSolveFailed, kSolNotFound, kLpNonconvex, mip ? kMipNoSolFound : kMipNotLoaded, kStopGenericError};
      break;
    case EngineStatus::Failed:
      s = {kSolveFailed, kSolNotFound, kLpUnsolved, mip ? kMipNoSolFound : kMipNotLoaded, kStopGenericError};
      break;
  }
  return s;
}

namespace {

// Copies one run's outcome into the problem: statuses, attributes and the
// solution in the user's columns and rows.
void storeRun(Problem &p, const EngineModel &m, const EngineResult &r, bool mip, double *timeTotal,
              int64_t *simplexTotal, int64_t *barrierTotal, int64_t *nodesTotal) {
  const ProblemStore &s = p.store;
  const size_t n = static_cast<size_t>(s.ncols()), rws = static_cast<size_t>(s.nrows());
  Statuses st = mapStatus(r, mip);
  *timeTotal += r.time;
  *simplexTotal += r.simplexIters;
  *barrierTotal += r.barrierIters;
  *nodesTotal += r.nodes;

  SolveResults &res = p.results;
  res.clearSolution();
  res.version = s.version;
  if (r.hasPrimal) {
    // The engine model may hold more rows than the user's, such as the rows that keep earlier
    // objectives, so only the first n columns and rws rows are copied.
    std::vector<double> x(r.x.begin(), r.x.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<double> slack(rws);
    computeSlacks(s, x.data(), slack.data());
    if (mip) {
      res.haveMip = true;
      res.mipx = x;
      res.mipslack = slack;
    }
    res.haveLp = true;
    res.x = std::move(x);
    res.slack = std::move(slack);
    res.dual.assign(rws, 0.0);
    res.dj.assign(n, 0.0);
    // Duals, basis and dual ray are dropped when the model was reformulated; dual and dj then stay
    // zero, with haveDuals false.
    if (r.hasDual && !m.reformulated) {
      res.haveDuals = true;
      std::copy_n(r.rowDual.begin(), rws, res.dual.begin());
      std::copy_n(r.colDual.begin(), n, res.dj.begin());
    }
  }
  if (r.hasBasis && !m.reformulated) {
    res.haveBasis = true;
    res.rowstat.assign(r.rowstat.begin(), r.rowstat.begin() + static_cast<std::ptrdiff_t>(rws));
    res.colstat.assign(r.colstat.begin(), r.colstat.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (r.hasPrimalRay) {
    res.havePrimalRay = true;
    res.primalRay.assign(r.primalRay.begin(), r.primalRay.begin() + static_cast<std::ptrdiff_t>(n));
    // The column that leads the ray: the largest improving step.
    double best = 0.0;
    // unbvec becomes the combined index of the column with the largest absolute ray entry, rows
    // counting first: with 3 rows, column 2 gives 5. Ties keep the earlier column.
    for (size_t j = 0; j < n; ++j) {
      double gain = std::fabs(res.primalRay[j]);
      if (gain > best) {
        best = gain;
        res.unbvec = static_cast<int>(rws + j);
      }
    }
  }
  if (r.hasDualRay && !m.reformulated) {
    res.haveDualRay = true;
    res.dualRay.assign(r.dualRay.begin(), r.dualRay.begin() + static_cast<std::ptrdiff_t>(rws));
  }

  p.setIntAttrib(ca::kSolveStatus, st.solve);
  p.setIntAttrib(ca::kSolStatus, st.sol);
  p.setIntAttrib(ca::kLpStatus, st.lp);
  p.setIntAttrib(ca::kMipStatus, st.mip);
  p.setIntAttrib(ca::kStopReason, st.stop);
  p.setIntAttrib(ca::kSimplexIters, *simplexTotal);
  p.setIntAttrib(ca::kBarrierIters, *barrierTotal);
  p.setIntAttrib(ca::kNodes, *nodesTotal);
  p.setIntAttrib(ca::kActiveNodes, r.activeNodes);
  p.setIntAttrib(ca::kMipSolutions, r.mipSolutions);
  p.setDblAttrib(ca::kSolveTime, *timeTotal);
  p.setDblAttrib(ca::kMaxPrimalInfeas, r.maxPrimalInfeas);
  p.setDblAttrib(ca::kMaxDualInfeas, r.hasDual ? r.maxDualInfeas : 0.0);
  // Objective values: objective 0 (with its constant) at the solution found.
  double obj = r.hasPrimal ? objectiveValue(s, 0, res.x.data()) : 0.0;
  p.setDblAttrib(ca::kLpObjVal, obj);
  p.setDblAttrib(ca::kObjVal, obj);
  p.setDblAttrib(ca::kMipObjVal, mip && r.hasPrimal ? obj : 0.0);
  double bound = mip ? r.bestBound : (st.lp == kLpOptimal ? obj : 0.0);
  p.setDblAttrib(ca::kBestBound, bound);
  p.setDblAttrib(ca::kMipRelGapAttr, mip ? r.gap : 0.0);
}

// Decides an "infeasible or unbounded" answer with the continuous relaxation
// solved without presolve.
EngineStatus decideInfeasibleOrUnbounded(Problem &p, const EngineModel &m) {
  // Integrality is dropped, and the bounds of 'S' and 'R' columns are widened to include 0, so
  // [2,5] becomes [0,5].
  EngineModel relaxed = m;
  std::fill(relaxed.coltype.begin(), relaxed.coltype.end(), 'C');
  for (size_t j = 0; j < m.coltype.size(); ++j) {
    if (m.coltype[j] == 'S' || m.coltype[j] == 'R') {
      relaxed.collb[j] = std::min(relaxed.collb[j], 0.0);
      relaxed.colub[j] = std::max(relaxed.colub[j], 0.0);
    }
  }
  EngineOptions o;
  o.noPresolve = true;
  EngineResult r = runHighs(p, relaxed, o);
  // Only an Infeasible answer of the relaxation counts as infeasible; any other answer, including
  // a failure, is reported as unbounded.
  return r.status == EngineStatus::Infeasible ? EngineStatus::Infeasible : EngineStatus::Unbounded;
}

}  // namespace

namespace {

// beforeobjective/afterobjective around the run of each objective; the
// sequence goes on from the model as it was, so a callback must not change it.
void fireObjectiveEvent(Problem &p, int event) {
  const uint64_t version = p.store.version;
  {
    CallbackScope in(p);
    fireCallbacks<ZRNXafterobjectivecb>(p.callbacks, event, [&](ZRNXafterobjectivecb f, void *d) { f(&p, d); });
  }
  if (p.store.version != version) fail(kErrGeneric, "The problem was changed by a callback during the solve");
}

}  // namespace

void solveProblem(Problem &p, const char *flags, SolveMode mode) {
  p.checkNotInCallback();
  Flags f = parseFlags(flags);
  p.resetResults();
  p.results.clearSolution();
  // Any interrupt left over from before is cleared here, which is why InterruptRelay keeps copying
  // the reason during a solve.
  p.interruptReason.store(0);
  const ProblemStore &s = p.store;
  const bool relax = mode == SolveMode::Lp;
  std::vector<ObjGroup> groups = objectiveGroups(s);
  // Objective 0 may sit in a group before the last only without a quadratic part, because the rows
  // that keep a group's value are built from its linear coefficients alone.
  for (size_t g = 0; g + 1 < groups.size(); ++g)
    if (groups[g].hasMain && !s.qobj.empty())
      fail(kErrUnsupported,
           "The quadratic objective must have the lowest priority of the objectives: a quadratic objective "
           "that later objectives must keep is not supported yet");

  SigintGuard guard;
  std::vector<std::vector<MatEntry>> keepRows;  // objective rows of the groups solved so far
  std::vector<std::pair<double, double>> keepLimits;
  double timeTotal = 0.0;
  int64_t simplexTotal = 0, barrierTotal = 0, nodesTotal = 0;
  int solved = 0;
  std::vector<double> startX;

  for (size_t g = 0; g < groups.size(); ++g) {
    const ObjGroup &grp = groups[g];
    // The first group always runs; later groups are skipped once an interrupt or SIGINT has
    // arrived.
    if (g > 0 && (p.interruptReason.load() || sigintFlag().load())) break;
    EngineModel m = buildEngineModel(s, grp.coef, grp.constant, grp.hasMain, relax);
    if (grp.hasMain && grp.mainWeight != 1.0)
      for (auto &[key, v] : m.q) v *= grp.mainWeight;
    for (size_t k = 0; k < keepRows.size(); ++k) m.addRow(keepLimits[k].first, keepLimits[k].second, keepRows[k]);
    const bool mip = m.isMip();
    const ModelScaling scaling(s, m);
    scaling.apply(m);
    std::vector<double> scaledStart;

    EngineOptions o;
    o.algorithm = f.algorithm;
    o.incumbentScaling = &scaling;
    if (p.results.haveStartBasis) {
      o.startRowstat = &p.results.startRowstat;
      o.startColstat = &p.results.startColstat;
    }
    // From the second group on, the previous group's solution, in engine scale, starts the run.
    // Otherwise a MIP takes the last stored MIP start, whose empty column list means its values
    // cover columns 0, 1, ... in order.
    if (g > 0 && !startX.empty()) {
      scaledStart = scaling.toEngine(startX);
      o.startX = &scaledStart;  // the previous objective's solution is feasible here
    } else if (mip && !p.results.mipStarts.empty()) {
      const MipStart &ms = p.results.mipStarts.back();
      if (ms.cols.empty()) {
        for (int j = 0; j < static_cast<int>(ms.vals.size()); ++j) o.startCols.push_back(j);
      } else {
        o.startCols = ms.cols;
      }
      o.startVals = ms.vals;
      for (size_t k = 0; k < o.startVals.size() && k < o.startCols.size(); ++k)
        o.startVals[k] /= scaling.colFactor(o.startCols[k]);
    }

    fireObjectiveEvent(p, kCb_beforeobjective);
    // Either result is unscaled before its status is examined.
    EngineResult r = mip && tree::ownSearchWanted(p) ? tree::runOwnSearch(p, m, scaling) : runEngineModel(p, m, o);
    scaling.unscale(r);
    if (r.status == EngineStatus::InfeasibleOrUnbounded) r.status = decideInfeasibleOrUnbounded(p, m);
    if (r.status == EngineStatus::Failed || r.status == EngineStatus::NotConvex) p.log(kMsgError, r.message);
    ++solved;
    storeRun(p, m, r, mip, &timeTotal, &simplexTotal, &barrierTotal, &nodesTotal);
    // Each solve keeps its own attributes (a single solve too, so that the
    // attributes of solve 0 always exist), with the value of the blended
    // objective it optimised.
    p.objSolveValues.push_back(p.values);
    const CaDef *d = findCa(ca::kObjVal);
    if (d && r.hasPrimal) p.objSolveValues.back()[caIndex(d)].d = r.objective;
    fireObjectiveEvent(p, kCb_afterobjective);
    // The sequence stops at the first group that is not optimal, since a later group needs this
    // one's value for its row.
    if (r.status != EngineStatus::Optimal || g + 1 == groups.size()) break;

    // Later objectives keep this one within its tolerance.
    double v = r.objective;
    // The larger of the two tolerances: with abstol 1e-6, reltol 1e-4 and value 200, tol is 0.02.
    double tol = std::max(grp.abstol, grp.reltol * std::fabs(v));
    std::vector<MatEntry> row;
    for (int j = 0; j < s.ncols(); ++j)
      if (grp.coef[static_cast<size_t>(j)] != 0.0) row.push_back({j, grp.coef[static_cast<size_t>(j)]});
    // The constant is taken off because the row holds only linear terms. With v 10, constant 2 and
    // tol 0.5, a minimisation gets row <= 8.5, a maximisation row >= 7.5.
    double lim = v - grp.constant;
    if (s.sense > 0) keepLimits.push_back({-kInf, lim + tol});
    else keepLimits.push_back({lim - tol, kInf});
    keepRows.push_back(std::move(row));
    startX = r.x;
  }
  // MIP starts are dropped after every solve, whatever its outcome.
  p.results.mipStarts.clear();
  p.setIntAttrib(ca::kSolvedObjectives, solved);
  p.flushLog();
}

}  // namespace zrnx
