/*
 * Tunes a problem's controls by trial. Each setting is solved on each case in a scratch copy under
 * a per-trial time limit. The baseline setting "current" (no changes) comes first. Outcomes of
 * each setting are folded into a Measure, and the best is chosen with better(). The winner's
 * controls are written back into p, and every trial is listed in a result file. The loop stops
 * early on a user interrupt, an interrupted trial or an exhausted budget. Only settings measured
 * on every case compete.
 */
#include "core/tuner.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/error.hpp"
#include "core/filenames.hpp"
#include "core/results.hpp"
#include "highs/aside.hpp"
#include "highs/engine.hpp"
#include "io/textio.hpp"

namespace zrnx {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// What one trial (one setting on one problem) gave.
struct Outcome {
  int solve = kSolveUnstarted, sol = kSolNotFound, stop = kStopNone;
  double time = 0.0, gap = 0.0, bound = 0.0, objective = 0.0;
  std::string error;
  // 0 finished, 1 stopped with a solution, 2 stopped without one, 3 failed.
  int cls() const {
    // A recorded error or a failed solve counts as failed, whatever the solution status says.
    if (!error.empty() || solve == kSolveFailed) return 3;
    if (solve == kSolveCompleted) return 0;
    // An unfinished solve counts as having a solution only when its status is feasible or optimal.
    return sol == kSolFeasible || sol == kSolOptimal ? 1 : 2;
  }
  const char *word() const {
    if (!error.empty() || solve == kSolveFailed) return "failed";
    if (solve == kSolveCompleted) {
      switch (sol) {
        case kSolOptimal: return "optimal";
        case kSolInfeasible: return "infeasible";
        case kSolUnbounded: return "unbounded";
        default: return "completed";
      }
    }
    return cls() == 1 ? "stopped_with_solution" : "stopped";
  }
};

// The measure of a setting over all problems, compared in this order: fewer
// unfinished runs, a smaller sum of gaps (a run without a solution counts as
// a gap of 1e6), better objective values of the runs stopped with a
// solution, better bounds of the runs stopped without one, less time.  Values
// are summed as if minimising.
struct Measure {
  int unfinished = 0;
  double gaps = 0.0, objectives = 0.0, bounds = 0.0, time = 0.0;
};

// runs[k] must belong to cases[k]; each run adds its time, and each unfinished run adds one to
// unfinished.
Measure measure(const std::vector<Outcome> &runs, const std::vector<TuneCase> &cases) {
  Measure m;
  for (size_t k = 0; k < runs.size(); ++k) {
    const Outcome &o = runs[k];
    m.time += o.time;
    switch (o.cls()) {
      case 0: break;
      case 1:
        ++m.unfinished;
        m.gaps += o.gap;
        // Objectives are negated for a maximisation (sense not positive), so smaller is always
        // better.
        m.objectives += cases[k].store->sense > 0 ? o.objective : -o.objective;
        break;
      case 2:
        ++m.unfinished;
        m.gaps += 1e6;
        // For a minimisation a higher bound is better, so it is negated; for a maximisation the
        // bound is added as is.
        m.bounds += cases[k].store->sense > 0 ? -o.bound : o.bound;
        break;
      default:
        ++m.unfinished;
        // A failed run counts twice the gap of a run stopped without a solution, so it ranks below
        // one.
        m.gaps += 2e6;
        break;
    }
  }
  return m;
}

// Whether a is clearly better than b: timings must differ by 5% and a
// millisecond, so that noise does not pick a setting.
bool differ(double a, double b) { return std::fabs(a - b) > 1e-6 * std::max(1.0, std::fabs(b)); }

bool better(const Measure &a, const Measure &b) {
  if (a.unfinished != b.unfinished) return a.unfinished < b.unfinished;
  if (differ(a.gaps, b.gaps)) return a.gaps < b.gaps;
  if (differ(a.objectives, b.objectives)) return a.objectives < b.objectives;
  if (differ(a.bounds, b.bounds)) return a.bounds < b.bounds;
  // Time breaks ties only when a is at least 5% and 1 ms faster: 9.4 s beats 10 s, but 9.6 s does
  // not. Since better is strict, an earlier setting keeps its place on ties, so "current" wins a
  // full tie.
  return a.time < 0.95 * b.time && b.time - a.time > 1e-3;
}

bool isMip(const TuneCase &c) {
  // A case solved in LP mode never counts as a MIP, whatever it contains.
  if (c.mode == SolveMode::Lp) return false;
  const ProblemStore &s = *c.store;
  return s.nentities() > 0 || s.nsets() > 0 || s.nindicators() > 0 || !s.gencons.empty() || !s.pwls.empty();
}

void setControl(std::vector<CaValue> &values, int id, double v) {
  const CaDef *d = findCa(id);
  CaValue &slot = values[caIndex(d)];
  // Integer controls take the value truncated toward zero.
  if (d->type == CaType::Dbl) slot.d = v;
  else slot.i = static_cast<int64_t>(v);
}

// Runs one trial on a scratch copy of the case's store. The copy starts from p's current controls,
// then takes the setting's values, the trial's time limit and no output, so p itself is left
// alone.
Outcome runTrial(Problem &p, const TuneCase &c, const TuneSetting &s, double limit) {
  ScratchProblem scratch;
  Problem &t = scratch.get();
  t.store = *c.store;
  t.values = p.values;
  for (const auto &[id, v] : s.controls) setControl(t.values, id, v);
  setControl(t.values, ca::kTimeLimit, limit);
  setControl(t.values, ca::kOutput, 0);
  Outcome o;
  const Clock::time_point t0 = Clock::now();
  try {
    InterruptRelay relay(p, t);
    // Errors from the solve are kept as the outcome's error instead of ending the tuner.
    solveProblem(t, nullptr, c.mode);
  } catch (const Error &e) {
    o.error = e.what();
  }
  o.time = secondsSince(t0);
  auto att = [&](int id) { return t.attrib(*findCa(id)); };
  // Attributes are read even after an error, from whatever state the scratch problem holds.
  o.solve = static_cast<int>(att(ca::kSolveStatus).i);
  o.sol = static_cast<int>(att(ca::kSolStatus).i);
  o.stop = static_cast<int>(att(ca::kStopReason).i);
  o.gap = att(ca::kMipRelGapAttr).d;
  o.bound = att(ca::kBestBound).d;
  o.objective = att(ca::kObjVal).d;
  return o;
}

std::string controlsText(const TuneSetting &s) {
  std::string out;
  for (const auto &[id, v] : s.controls) out += std::string(" ") + findCa(id)->name + "=" + io::fmtNum(v);
  return out;
}

}  // namespace

ScratchProblem::ScratchProblem() {
  // Construction fails with an error when the handle cannot be created, so get() is only reached
  // on a valid handle.
  if (ZRNXcreateprob(&h_) != 0) fail(kErrGeneric, "Could not create a problem to work on: the library is not started");
}

ScratchProblem::~ScratchProblem() {
  if (h_) ZRNXdestroyprob(h_);
}

void tuneProblems(Problem &p, const std::vector<TuneCase> &cases) {
  const double budget = p.dblControl(ca::kTunerMaxTime);
  // Written as !(budget > 0.0) so that a NaN budget is rejected too.
  if (!(budget > 0.0)) fail(kErrArgument, "The tuner's time budget (control TUNERMAXTIME) is 0: it cannot try anything");
  if (cases.empty()) fail(kErrArgument, "There is no problem to tune");
  // The result file is opened before any trial, so a bad path fails without spending the budget.
  const std::string resultFile = nameForWriting(p, p.strControl(ca::kTunerResultFile).c_str(), ".tun");
  io::OutFile out(resultFile);  // fails now, before any trial, when it cannot be written

  const TuneMethod &method = p.tunerMethod.empty() ? builtinTuneMethod() : p.tunerMethod;
  const bool anyMip = std::any_of(cases.begin(), cases.end(), isMip);
  std::vector<TuneSetting> settings{{"current", {}}};
  for (const TuneSetting &s : method)
    if (anyMip || mattersToLp(s)) settings.push_back(s);
  const double trials = static_cast<double>(settings.size() * cases.size());
  // The budget is split evenly over all trials and capped by p's time limit: a 60 s budget with 4
  // settings and 3 cases gives 5 s per trial.
  const double perTrial = std::min(budget / trials, p.dblControl(ca::kTimeLimit));

  // Clears any earlier interrupt reason so a previous stop does not end this run at once.
  p.interruptReason.store(0);
  SigintGuard sigint;
  const Clock::time_point start = Clock::now();
  std::vector<std::vector<Outcome>> runs(settings.size());
  const char *ended = "completed";
  size_t done = 0;  // settings measured on every problem
  int best = -1;
  Measure bestMeasure;
  // The done == s test stops the loop once a setting was left incomplete by the inner break.
  for (size_t s = 0; s < settings.size() && done == s; ++s) {
    for (size_t c = 0; c < cases.size(); ++c) {
      if (stopRequested(p)) {
        ended = "interrupted";
        break;
      }
      const double left = budget - secondsSince(start);
      if (left <= 0.0) {
        ended = "budget";
        break;
      }
      // The trial limit is the smaller of the even share and the budget still left.
      Outcome o = runTrial(p, cases[c], settings[s], std::min(perTrial, left));
      if (o.stop == kStopUser || o.stop == kStopCtrlC) {
        ended = "interrupted";  // a trial cut short by the user measures nothing
        break;
      }
      p.log(kMsgInfo, strf("Tuner: %s on %s: %s in %.3f s", settings[s].name.c_str(), cases[c].label.c_str(),
                           o.word(), o.time));
      runs[s].push_back(std::move(o));
    }
    // A setting cut short is never measured and cannot become best.
    if (runs[s].size() != cases.size()) break;
    ++done;
    Measure m = measure(runs[s], cases);
    if (best < 0 || better(m, bestMeasure)) {
      best = static_cast<int>(s);
      bestMeasure = m;
    }
  }
  const double elapsed = secondsSince(start);
  // Index 0 is "current", which changes nothing, so controls are written back only when another
  // setting won.
  if (best > 0)
    for (const auto &[id, v] : settings[static_cast<size_t>(best)].controls) setControl(p.values, id, v);

  out << "TUNER RESULT\n";
  out << "budget " << io::fmtNum(budget) << " elapsed " << io::fmtNum(elapsed) << " trial_limit "
      << io::fmtNum(perTrial) << "\n";
  out << "ended " << ended << "\n";
  out << "trials\n";
  // Lists only the trials that ran, including those of a setting left incomplete.
  for (size_t s = 0; s < settings.size(); ++s)
    for (size_t c = 0; c < runs[s].size(); ++c) {
      const Outcome &o = runs[s][c];
      out << settings[s].name << " " << cases[c].label << " " << o.word() << " " << io::fmtNum(o.time) << " "
          << io::fmtNum(o.gap) << " " << io::fmtNum(o.bound) << " " << io::fmtNum(o.objective) << "\n";
    }
  // The line reads "best none" when no setting was measured on every case.
  out << "best " << (best < 0 ? std::string("none") : settings[static_cast<size_t>(best)].name)
      << (best < 0 ? std::string() : controlsText(settings[static_cast<size_t>(best)])) << "\n";
  out << "END\n";
  out.close();
  p.log(kMsgInfo, strf("Tuner: %s after %.3f s; best setting: %s", ended, elapsed,
                       best < 0 ? "none" : settings[static_cast<size_t>(best)].name.c_str()));
  p.flushLog();
}

}  // namespace zrnx
