/*
 * Multistart runs: checks each job as it is added, expands every job into one or more starting
 * points, and runs a local solve from each point with the job's controls set for that solve only.
 * Callbacks fire before each run, after it, and for the winner; the best feasible local optimum in
 * the problem's sense is returned. One random generator, seeded from the random seed control,
 * serves all jobs in order, so the points depend on the order of the jobs.
 */
#include "nl/multistart.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/error.hpp"

namespace zrnx::nl {

namespace {

constexpr double kInf = ZRNX_INFINITY;
constexpr double kHalfWidth = 10.0;  // of the box that stands for an infinite side

const CaDef &controlDef(int id) {
  const CaDef *d = findCa(id);
  // Fails unless the id names a control, as opposed to an attribute.
  if (!d || d->kind != CaKind::Control)
    fail(kErrArgument, "Multistart job: %d is not the id of a control", id);
  return *d;
}

// The slots of one problem a control lives in: the nonlinear component's
// controls in the nonlinear problem, the others in the problem.
CaValue &controlSlot(Problem &p, const CaDef &d) {
  // Controls on the solver list live in p.values; all others live in the nonlinear component's
  // values.
  std::vector<CaValue> &v = d.list == CaList::Solver ? p.values : p.nl->values;
  return v[caIndex(&d)];
}

// Sets a job's controls for its run and puts the old values back after.
class ControlOverride {
 public:
  ControlOverride(Problem &p, const MsJob &job) : p_(p) {
    // Every set saves the slot's current value before it is written.
    for (const auto &[id, v] : job.intControls) set(id).i = v;
    for (const auto &[id, v] : job.dblControls) set(id).d = v;
  }
  ~ControlOverride() {
    // Restoring in reverse order means a control set twice ends with its value from before the
    // job.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) controlSlot(p_, *it->first) = it->second;
  }
  ControlOverride(const ControlOverride &) = delete;
  ControlOverride &operator=(const ControlOverride &) = delete;

 private:
  CaValue &set(int id) {
    const CaDef &d = controlDef(id);
    CaValue &slot = controlSlot(p_, d);
    saved_.emplace_back(&d, slot);
    return slot;
  }
  Problem &p_;
  std::vector<std::pair<const CaDef *, CaValue>> saved_;
};

// The run options under a job's controls: the nonlinear limits and
// tolerances read again.
NlpRunOptions jobOptions(const Problem &p, const MsJob &job, NlpRunOptions opt) {
  // Only these limits and tolerances are read again into the options; other controls act through
  // the problem alone.
  for (const auto &[id, v] : job.intControls)
    if (id == ca::kNlIterLimit) opt.maxIterations = static_cast<int>(v);
  for (const auto &[id, v] : job.dblControls) {
    if (id == ca::kNlFeasTol) opt.feasTol = v;
    else if (id == ca::kNlOptTol) opt.optTol = v;
    else if ((id == ca::kNlTimeLimit || id == ca::kTimeLimit) && v < kInf)
      opt.timeLimit = opt.timeLimit > 0.0 ? std::min(opt.timeLimit, v) : std::max(v, 1e-9);
  }
  (void)p;
  return opt;
}

// The box a random start is drawn from.
void box(double lb, double ub, double &lo, double &hi) {
  // lb=-inf, ub=5 gives [-15, 5]; lb=2, ub=inf gives [2, 22]; both infinite gives [-10, 10].
  lo = lb > -kInf ? lb : (ub < kInf ? ub - 2 * kHalfWidth : -kHalfWidth);
  hi = ub < kInf ? ub : lo + 2 * kHalfWidth;
  if (lb <= -kInf && ub >= kInf) hi = kHalfWidth;
}

// The starting points of one job (one, or `count` from its preset).
std::vector<std::vector<double>> startsOf(const MsJob &job, const std::vector<double> &lb,
                                          const std::vector<double> &ub, const std::vector<double> &x0,
                                          std::mt19937_64 &rng) {
  std::vector<std::vector<double>> out;
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // A preset job with count 0 yields no starting points.
  const int count = job.preset == 0 ? 1 : job.count;
  for (int k = 0; k < count; ++k) {
    std::vector<double> x = x0;
    for (size_t j = 0; j < x.size(); ++j) {
      double lo, hi;
      box(lb[j], ub[j], lo, hi);
      if (job.preset == 1) x[j] = lo + (hi - lo) * u(rng);
      else if (job.preset == 2) {
        // Moves by up to a tenth of a finite range, or by up to 1 when a side is infinite.
        const double step = (lb[j] > -kInf && ub[j] < kInf) ? 0.1 * (ub[j] - lb[j]) : 1.0;
        x[j] += step * (2.0 * u(rng) - 1.0);
      }
    }
    // Explicit job values override the random ones and are then clamped into the bounds like every
    // other value.
    for (size_t i = 0; i < job.cols.size(); ++i) x[static_cast<size_t>(job.cols[i])] = job.vals[i];
    for (size_t j = 0; j < x.size(); ++j) x[j] = std::min(std::max(x[j], lb[j]), ub[j]);
    out.push_back(std::move(x));
  }
  return out;
}

}  // namespace

void Multistart::add(MsJob job) {
  if (job.preset < 0 || job.preset > 2)
    fail(kErrArgument, "Unknown multistart preset %d: use 1 (random points in the bounds) or 2 (random moves of "
                       "the initial point)", job.preset);
  // A negative count is rejected only for presets, where it is used.
  if (job.preset != 0 && job.count < 0)
    fail(kErrArgument, "The number of multistart jobs must not be negative (got %d)", job.count);
  if (job.cols.size() != job.vals.size())
    fail(kErrArgument, "Multistart job: %zu columns and %zu values", job.cols.size(), job.vals.size());
  for (const auto &c : job.intControls) {
    const CaDef &d = controlDef(c.first);
    if (d.type != CaType::Int && d.type != CaType::Int64)
      fail(kErrArgument, "Multistart job: control %s is not an integer control", d.name);
    if (c.second < d.lo || c.second > d.hi)
      fail(kErrArgument, "Multistart job: value %lld is out of range for control %s",
           static_cast<long long>(c.second), d.name);
  }
  for (const auto &c : job.dblControls) {
    const CaDef &d = controlDef(c.first);
    if (d.type != CaType::Dbl) fail(kErrArgument, "Multistart job: control %s is not a double control", d.name);
    // Written as a negated range test, so NaN is rejected.
    if (!(c.second >= d.lo && c.second <= d.hi))
      fail(kErrArgument, "Multistart job: value %g is out of range for control %s", c.second, d.name);
  }
  jobs.push_back(std::move(job));
}

NlpResult runMultistart(Problem &p, const std::vector<double> &collb, const std::vector<double> &colub,
                        const std::vector<double> &x0, const NlpRunOptions &opt, const StartSolve &solve) {
  Multistart &ms = *p.nl->ms;
  // Iterating over a copy keeps the loop valid if a callback clears the list; `winner` points into
  // this copy.
  const std::vector<MsJob> jobs = ms.jobs;  // a callback may clear the list
  const int ncols = static_cast<int>(x0.size());
  for (const MsJob &job : jobs)
    for (int c : job.cols)
      if (c < 0 || c >= ncols) fail(kErrArgument, "Multistart job \"%s\": column %d is out of range",
                                    job.description.c_str(), c);

  std::mt19937_64 rng(static_cast<uint64_t>(p.intControl(ca::kRandomSeed)));
  NlpResult best, last;
  bool haveBest = false;
  const MsJob *winner = nullptr;
  int runs = 0;
  for (const MsJob &job : jobs) {
    for (const std::vector<double> &x : startsOf(job, collb, colub, x0, rng)) {
      // A stop request ends this job's points; each later job checks again and breaks at its first
      // point.
      if (opt.stopRequested && opt.stopRequested()) break;
      int status = 0;
      {
        CallbackScope in(p);
        fireNl<ZRNLmsjobstartcb>(*p.nl, kNlCb_msjobstart, job.object, job.description.c_str(), &status);
      }
      // A skipped run is not counted in `runs`.
      if (status != 0) continue;
      NlpResult r;
      {
        // The overrides are undone before msjobend fires.
        ControlOverride over(p, job);
        r = solve(x, jobOptions(p, job, opt));
      }
      ++runs;
      status = 0;
      {
        CallbackScope in(p);
        fireNl<ZRNLmsjobendcb>(*p.nl, kNlCb_msjobend, job.object, job.description.c_str(), &status);
      }
      if (opt.log)
        opt.log("Multistart job \"" + job.description + "\": objective " + std::to_string(r.objective) +
                (r.outcome == NlpOutcome::LocalOptimal && r.feasible ? "" : " (no local optimum)"));
      // A nonzero msjobend status excludes the run from the winner but it still becomes `last`.
      const bool good = status == 0 && r.outcome == NlpOutcome::LocalOptimal && r.feasible;
      const double sense = p.store.sense;
      // Only a strictly better objective replaces the best, so ties keep the earlier job.
      if (good && (!haveBest || sense * r.objective < sense * best.objective)) {
        best = r;
        haveBest = true;
        winner = &job;
      }
      last = std::move(r);
    }
  }
  if (winner) {
    CallbackScope in(p);
    fireNl<ZRNLmswinnercb>(*p.nl, kNlCb_mswinner, winner->object, winner->description.c_str());
  }
  if (opt.log) opt.log("Multistart: " + std::to_string(runs) + " local solves");
  if (haveBest) return best;
  // With no run at all, the default result is marked Stopped.
  if (runs == 0) {
    last.outcome = NlpOutcome::Stopped;
    last.message = "no multistart job ran";
  }
  return last;
}

}  // namespace zrnx::nl
