// One run of HiGHS through its C API: copy the engine model in, apply the
// problem's controls, route the log, watch for interrupts, copy results out.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/callbacks.hpp"
#include "core/catable.hpp"
#include "core/error.hpp"
#include "core/results.hpp"
#include "highs/engine.hpp"
#include "highs/highs_values.hpp"
#include "highs/hipo.hpp"
#include "highs/scaling.hpp"
#include "interfaces/highs_c_api.h"

namespace zrnx {

namespace {

// The module's infinity: the time limit in solve and the objective_bound option compare against it
// to mean that there is no limit.
constexpr double kInf = ZRNX_INFINITY;

// Owns one HiGHS instance.
class Instance {
 public:
  // The comma operator runs loadHipoExtension before Highs_create, so the extension is loaded
  // ahead of every instance, and a null handle from the engine becomes a memory error before any
  // option is set.
  Instance() : h_((loadHipoExtension(), Highs_create())) {
    if (!h_) throw Error(kErrMemory, "Could not create an engine instance");
  }
  // Copying is disabled because two copies would each destroy the same handle in their
  // destructors.
  Instance(const Instance &) = delete;
  Instance &operator=(const Instance &) = delete;
  // The handle lives exactly as long as this object: the whole of runOnce for one run, or the
  // whole life of a NodeLp through its Impl.
  ~Instance() { Highs_destroy(h_); }
  void *get() const { return h_; }

 private:
  // An opaque handle that is passed to every Highs_* call of this file.
  void *h_;
};

// State the engine's callback works with during one run.
struct RunContext {
  // This context is registered as the callback's user data, so it must outlive every engine call
  // that can fire a callback; both owners keep it beside the instance it serves.
  Problem *prob;
  // Log text arrives in pieces, and a line is logged only once its newline has come.
  std::string pending;  // text of a log line not yet ended
  int mipSolutions = 0;
  // Only interrupted() writes this field; NodeLp::solve clears it before each run so that an
  // earlier reason does not carry over.
  int stopReason = 0;   // set when an interrupt was requested
  const ModelScaling *incumbentScaling = nullptr;  // EngineOptions::incumbentScaling
  // The flag sticks, so later interrupt checks stop at once without running the checktime
  // callbacks again.
  bool userStop = false;  // a miplog or checktime callback asked to stop: every later check stops

  // For example, "ab\ncd" logs "ab" with the given type and keeps "cd" until more text or flush()
  // completes it; a piece holding several newlines logs each finished line in order.
  void emit(int type, const char *text) {
    CallbackScope in(*prob);  // the lines go to the message callbacks
    pending += text;
    size_t pos;
    while ((pos = pending.find('\n')) != std::string::npos) {
      prob->log(type, pending.substr(0, pos));
      pending.erase(0, pos + 1);
    }
  }
  // The unfinished remainder is logged as info, whatever type its first part came with, and is
  // then dropped, so a second flush logs nothing.
  void flush() {
    CallbackScope in(*prob);
    if (!pending.empty()) prob->log(kMsgInfo, pending);
    pending.clear();
  }
  // Checks run in a fixed order: the problem's interrupt reason, then SIGINT, then the user
  // callbacks. The first that applies sets stopReason, and a false return leaves stopReason as it
  // was.
  bool interrupted() {
    int r = prob->interruptReason.load();
    if (r != 0) {
      stopReason = r;
      return true;
    }
    if (sigintFlag().load()) {
      stopReason = kStopCtrlC;
      return true;
    }
    // Once a callback asked to stop, checktime is not called again in this run.
    if (userStop || checktimeStops()) {
      userStop = true;
      stopReason = kStopUser;
      return true;
    }
    return false;
  }
  // Every checktime callback runs; a nonzero return of any asks to stop.
  bool checktimeStops() {
    CallbackScope in(*prob);
    bool stop = false;
    fireCallbacks<ZRNXchecktimecb>(prob->callbacks, kCb_checktime,
                                   [&](ZRNXchecktimecb f, void *d) { stop = f(prob, d) != 0 || stop; });
    return stop;
  }
  // A nonzero return does not stop the run here; it sets userStop, and the next interrupt callback
  // from the engine then stops the run.
  void miplog() {
    CallbackScope in(*prob);
    fireCallbacks<ZRNXmiplogcb>(prob->callbacks, kCb_miplog, [&](ZRNXmiplogcb f, void *d) {
      if (f(prob, d) != 0) userStop = true;
    });
  }
  // The intsol callbacks, with the new incumbent (engine columns; the user's
  // come first) as the problem's integer solution and mipobjval while they
  // run.  What the problem held before comes back afterwards.
  void intsol(const double *x, size_t nx) {
    // Nothing happens unless the options gave scaling factors (the run is the user's own model)
    // and at least one intsol callback is registered.
    if (!incumbentScaling || prob->callbacks.empty(kCb_intsol)) return;
    const ProblemStore &s = prob->store;
    const size_t n = static_cast<size_t>(s.ncols());
    // An incumbent shorter than the user's column count cannot be mapped back and is skipped.
    if (!x || nx < n) return;
    SolveResults &res = prob->results;
    // The previous results are moved out rather than copied; Restore puts them back.
    struct Saved {
      bool haveMip;
      uint64_t version;
      std::vector<double> mipx, mipslack;
      CaValue obj;
    } saved{res.haveMip, res.version, std::move(res.mipx), std::move(res.mipslack),
            prob->attrib(*findCa(ca::kMipObjVal))};
    // Only the first n engine columns are the user's; any columns added by reformulation are
    // ignored here.
    res.mipx.assign(x, x + n);
    // Each value is multiplied by its column factor, so an engine value of 4 with a factor of 0.5
    // is shown to the callbacks as 2.
    for (size_t j = 0; j < n; ++j) res.mipx[j] *= incumbentScaling->colFactor(static_cast<int>(j));
    res.mipslack.assign(static_cast<size_t>(s.nrows()), 0.0);
    // The slacks are derived from the user's rows and the scaled columns, so they match what the
    // user's model would give for this point.
    computeSlacks(s, res.mipx.data(), res.mipslack.data());
    res.haveMip = true;
    // Setting the current store version makes the temporary MIP results count as up to date while
    // the callbacks read them.
    res.version = s.version;
    prob->setDblAttrib(ca::kMipObjVal, objectiveValue(s, 0, res.mipx.data()));
    // Restore is declared after the temporary state is in place; its destructor puts the saved
    // state back on return and also when a callback throws.
    struct Restore {
      SolveResults &res;
      Problem &p;
      Saved &saved;
      ~Restore() {
        res.haveMip = saved.haveMip;
        res.version = saved.version;
        res.mipx = std::move(saved.mipx);
        res.mipslack = std::move(saved.mipslack);
        p.setDblAttrib(ca::kMipObjVal, saved.obj.d);
      }
    } restore{res, *prob, saved};
    // This scope is opened after Restore, so it ends before the saved results come back.
    CallbackScope in(*prob);
    fireCallbacks<ZRNXintsolcb>(prob->callbacks, kCb_intsol, [&](ZRNXintsolcb f, void *d) { f(prob, d); });
  }
};

// The single entry point for every engine callback started on an instance. It sorts by type, and
// any exception is swallowed so that nothing unwinds through the engine's C frames.
void callback(int type, const char *message, const HighsCallbackDataOut *out, HighsCallbackDataIn *in,
              void *data) {
  auto *ctx = static_cast<RunContext *>(data);
  try {
    switch (type) {
      case kHighsCallbackLogging: {
        int mt = kMsgInfo;
        if (out) {
          // HiGHS log types: 4 warning, 5 error.
          if (out->log_type == 4) mt = kMsgWarning;
          else if (out->log_type == 5) mt = kMsgError;
        }
        // A null message is skipped, so a logging callback without text adds nothing to the
        // pending line.
        if (message) ctx->emit(mt, message);
        break;
      }
      case kHighsCallbackMipImprovingSolution:
        // Every improving solution is counted, including those that intsol() skips.
        ++ctx->mipSolutions;
        // A negative reported size is clamped to zero, which makes intsol() skip the incumbent.
        if (out) ctx->intsol(out->mip_solution, static_cast<size_t>(std::max<HighsInt>(out->mip_solution_size, 0)));
        break;
      case kHighsCallbackMipLogging: ctx->miplog(); break;
      case kHighsCallbackSimplexInterrupt:
      case kHighsCallbackIpmInterrupt:
      case kHighsCallbackMipInterrupt:
        // The engine is asked to stop only when it provided an input block; otherwise the
        // interrupt check does not run at all.
        if (in && ctx->interrupted()) in->user_interrupt = 1;
        break;
      default: break;
    }
  } catch (...) {
    // A failing message receiver must not unwind through the engine.
  }
}

// Writes one control value into the engine option of the same meaning, choosing the setter by the
// option's type. Values the engine rejects with an error become argument errors, and controls with
// no known conversion become internal errors.
void setOption(void *h, const char *name, const CaDef &d, const CaValue &v) {
  HighsInt type = -1;
  if (Highs_getOptionType(h, name, &type) != kHighsStatusOk)
    fail(kErrInternal, "Internal error: the engine has no option '%s' for control %s", name, d.name);
  HighsInt st = kHighsStatusOk;
  // Integer controls are widened to double so that the bool, int and double paths can share one
  // value.
  double dv = d.type == CaType::Dbl ? v.d : static_cast<double>(v.i);
  std::string sname(name);
  if (type == kHighsOptionTypeString) {
    const char *s = nullptr;
    if (sname == "presolve") s = v.i ? "choose" : "off";
    else if (sname == "run_crossover") s = v.i ? "on" : "off";
    else if (sname == "solver") {
      // Value 1 sets the same simplex strategy that applyControls uses for 'p', and 2 the one it
      // uses for 'd'; 3, 4 and every other value map to ipm, pdlp and choose.
      switch (v.i) {
        case 1:
        case 2:
          s = "simplex";
          Highs_setIntOptionValue(h, "simplex_strategy", v.i == 1 ? 4 : 1);
          break;
        case 3: s = "ipm"; break;
        case 4: s = "pdlp"; break;
        default: s = "choose"; break;
      }
    } else {
      fail(kErrInternal, "Internal error: no conversion of control %s to option '%s'", d.name, name);
    }
    st = Highs_setStringOptionValue(h, name, s);
  } else if (type == kHighsOptionTypeBool) {
    st = Highs_setBoolOptionValue(h, name, dv != 0.0);
  } else if (type == kHighsOptionTypeInt) {
    // A negative value leaves the option unset, so the engine's default applies, because each
    // Instance is new for its run.
    if (sname == "simplex_scale_strategy" && dv < 0) return;  // automatic: the engine's default
    // Zero or a negative thread count likewise leaves the engine's default.
    if (sname == "threads" && dv <= 0) return;
    // The value is clamped into int range before the cast, so 3e9 becomes INT_MAX instead of
    // overflowing.
    double c = std::min(std::max(dv, static_cast<double>(INT_MIN)), static_cast<double>(INT_MAX));
    st = Highs_setIntOptionValue(h, name, static_cast<HighsInt>(c));
  } else {
    // An infinite bound is not passed at all.
    if (sname == "objective_bound" && std::fabs(dv) >= kInf) return;
    st = Highs_setDoubleOptionValue(h, name, toEngine(dv));
  }
  // Only an error status fails; a warning from the setter is accepted.
  if (st == kHighsStatusError) fail(kErrArgument, "The engine rejected the value of control %s", d.name);
}

// The table's controls are applied first, and then the run's options overwrite them: algorithm
// replaces solver, hipo replaces both, and noPresolve and iterLimit replace their controls.
// Reordering these steps would let the controls win instead.
void applyControls(void *h, const Problem &p, const EngineOptions &o) {
  const auto &t = caTable();
  for (size_t k = 0; k < t.size(); ++k) {
    const CaDef &d = t[k];
    // Only solver controls that name an engine option are copied; all other entries are skipped.
    if (d.kind != CaKind::Control || d.list != CaList::Solver || !d.highs) continue;
    setOption(h, d.highs, d, p.values[k]);
  }
  switch (o.algorithm) {
    case 'p':
      Highs_setStringOptionValue(h, "solver", "simplex");
      Highs_setIntOptionValue(h, "simplex_strategy", 4);
      break;
    case 'd':
      Highs_setStringOptionValue(h, "solver", "simplex");
      Highs_setIntOptionValue(h, "simplex_strategy", 1);
      break;
    case 'b': Highs_setStringOptionValue(h, "solver", "ipm"); break;
    default: break;
  }
  if (o.hipo) Highs_setStringOptionValue(h, "solver", "hipo");
  if (o.hipo && o.hipoOrdering) Highs_setStringOptionValue(h, "hipo_ordering", o.hipoOrdering);
  if (o.qpIterations > 0) Highs_setIntOptionValue(h, "qp_iteration_limit", o.qpIterations);
  if (o.noPresolve) Highs_setStringOptionValue(h, "presolve", "off");
  // A negative limit means the iteration-limit control stays as it was set; larger limits are
  // clamped to INT_MAX.
  if (o.iterLimit >= 0)
    Highs_setIntOptionValue(h, "simplex_iteration_limit",
                            static_cast<HighsInt>(std::min<int64_t>(o.iterLimit, INT_MAX)));
  if (o.quiet) Highs_setBoolOptionValue(h, "output_flag", 0);
  // The log reaches the problem through the callback only.
  Highs_setBoolOptionValue(h, "log_to_console", 0);
  // With no file and no console output, log text reaches the problem only through the logging
  // callback.
  Highs_setStringOptionValue(h, "log_file", "");
}

// Converts the engine model into the engine's row-wise arrays and passes everything in one call.
// Bounds go through toEngine, and a refused model becomes an argument error.
void passModel(void *h, const EngineModel &m) {
  const HighsInt n = m.ncols(), rws = m.nrows();
  std::vector<double> lb(static_cast<size_t>(n)), ub(static_cast<size_t>(n));
  std::vector<double> rlo(static_cast<size_t>(rws)), rhi(static_cast<size_t>(rws));
  for (HighsInt j = 0; j < n; ++j) {
    lb[static_cast<size_t>(j)] = toEngine(m.collb[static_cast<size_t>(j)]);
    ub[static_cast<size_t>(j)] = toEngine(m.colub[static_cast<size_t>(j)]);
  }
  for (HighsInt i = 0; i < rws; ++i) {
    rlo[static_cast<size_t>(i)] = toEngine(m.rowlb[static_cast<size_t>(i)]);
    rhi[static_cast<size_t>(i)] = toEngine(m.rowub[static_cast<size_t>(i)]);
  }
  // The compressed rows, sized once (grown entry by entry they would be
  // copied at each doubling and keep up to half their room unused); the
  // engine copies them, and they go when this returns.
  size_t nz = 0;
  for (HighsInt i = 0; i < rws; ++i) nz += m.rows[static_cast<size_t>(i)].size();
  // The entry count must fit in HighsInt, since the row starts and the total are passed in that
  // type.
  if (nz > static_cast<size_t>(std::numeric_limits<HighsInt>::max()))
    fail(kErrArgument, "The problem has more matrix elements than the engine accepts");
  // For rows holding 2, 0 and 3 entries, start becomes 0, 2, 2, 5: the last element closes the
  // final row.
  std::vector<HighsInt> start(static_cast<size_t>(rws) + 1), index(nz);
  std::vector<double> value(nz);
  size_t at = 0;
  for (HighsInt i = 0; i < rws; ++i) {
    start[static_cast<size_t>(i)] = static_cast<HighsInt>(at);
    for (const MatEntry &e : m.rows[static_cast<size_t>(i)]) {
      index[at] = e.col;
      value[at++] = e.val;
    }
  }
  start[static_cast<size_t>(rws)] = static_cast<HighsInt>(at);
  // The integrality array is passed only when some column is not continuous, so a pure LP is
  // loaded as an LP.
  std::vector<HighsInt> integrality(static_cast<size_t>(n));
  bool mip = false;
  for (HighsInt j = 0; j < n; ++j) {
    HighsInt v = kHighsVarTypeContinuous;
    // Type letters other than I, S and R, including 'C', give a continuous column.
    switch (m.coltype[static_cast<size_t>(j)]) {
      case 'I': v = kHighsVarTypeInteger; break;
      case 'S': v = kHighsVarTypeSemiContinuous; break;
      case 'R': v = kHighsVarTypeSemiInteger; break;
      default: break;
    }
    if (v != kHighsVarTypeContinuous) mip = true;
    integrality[static_cast<size_t>(j)] = v;
  }
  // Hessian: lower triangle column-wise, i.e. for each column j the rows
  // i >= j.  Our map holds (i, j), i <= j: entry Q[j][i] of column i.
  std::vector<HighsInt> qstart, qindex;
  std::vector<double> qvalue;
  if (!m.q.empty()) {
    // Entries are grouped under key.first as the column and key.second as the row, in the order
    // the map yields them; a column with no entries gets an empty range.
    std::vector<std::vector<std::pair<HighsInt, double>>> cols(static_cast<size_t>(n));
    for (const auto &[key, v] : m.q) cols[static_cast<size_t>(key.first)].push_back({key.second, v});
    qstart.resize(static_cast<size_t>(n) + 1);
    for (HighsInt j = 0; j < n; ++j) {
      qstart[static_cast<size_t>(j)] = static_cast<HighsInt>(qindex.size());
      for (const auto &[i, v] : cols[static_cast<size_t>(j)]) {
        qindex.push_back(i);
        qvalue.push_back(v);
      }
    }
    qstart[static_cast<size_t>(n)] = static_cast<HighsInt>(qindex.size());
  }
  // With no Hessian entries, null pointers are passed, and a negative sense asks the engine to
  // maximise.
  HighsInt st = Highs_passModel(
      h, n, rws, static_cast<HighsInt>(index.size()), static_cast<HighsInt>(qindex.size()), kHighsMatrixFormatRowwise,
      kHighsHessianFormatTriangular, m.sense < 0 ? kHighsObjSenseMaximize : kHighsObjSenseMinimize, m.offset,
      m.cost.data(), lb.data(), ub.data(), rlo.data(), rhi.data(), start.data(), index.data(), value.data(),
      qindex.empty() ? nullptr : qstart.data(), qindex.empty() ? nullptr : qindex.data(),
      qindex.empty() ? nullptr : qvalue.data(), mip ? integrality.data() : nullptr);
  if (st == kHighsStatusError) fail(kErrArgument, "The engine did not accept the problem (see the log for why)");
}

// When the value cannot be read, 0 is returned, so missing information shows as zero in the
// results.
double dblInfo(void *h, const char *name) {
  double v = 0.0;
  if (Highs_getDoubleInfoValue(h, name, &v) != kHighsStatusOk) return 0.0;
  return v;
}

// The type is checked first because an information item may be stored as a 32-bit or a 64-bit
// integer; an unknown name gives 0.
int64_t intInfo(void *h, const char *name) {
  HighsInt type = 0;
  if (Highs_getInfoType(h, name, &type) != kHighsStatusOk) return 0;
  if (type == kHighsInfoTypeInt64) {
    int64_t v = 0;
    Highs_getInt64InfoValue(h, name, &v);
    return v;
  }
  HighsInt v = 0;
  Highs_getIntInfoValue(h, name, &v);
  return v;
}

}  // namespace

// Highs_version's text is copied into the returned string.
std::string engineVersion() { return Highs_version(); }

namespace {

// One complete run on a new instance. The callbacks are registered before the controls and the
// model, the starting basis and solution are set, the engine runs, and then statuses, counters,
// solution, basis and rays are copied into the result.
EngineResult runOnce(Problem &p, const EngineModel &m, const EngineOptions &o) {
  // This rejects a call made from inside a callback before any engine state is created.
  p.checkNotInCallback();
  // The store version before the run, compared after it to detect changes made by callbacks.
  const uint64_t version = p.store.version;
  EngineResult r;
  Instance inst;
  void *h = inst.get();
  // No intsol callbacks fire unless the options carry incumbent scaling.
  RunContext ctx{&p, {}, 0, 0, o.incumbentScaling, false};
  Highs_setCallback(h, callback, &ctx);
  Highs_startCallback(h, kHighsCallbackLogging);
  Highs_startCallback(h, kHighsCallbackSimplexInterrupt);
  Highs_startCallback(h, kHighsCallbackIpmInterrupt);
  Highs_startCallback(h, kHighsCallbackMipInterrupt);
  Highs_startCallback(h, kHighsCallbackMipImprovingSolution);
  Highs_startCallback(h, kHighsCallbackMipLogging);
  // The controls are set before the model is passed, so passModel already runs with the run's
  // logging settings.
  applyControls(h, p, o);
  passModel(h, m);
  const bool mip = m.isMip();
  const size_t n = static_cast<size_t>(m.ncols()), rws = static_cast<size_t>(m.nrows());

  // A starting basis is used only for a continuous model that was not reformulated and whose row
  // and column counts match the given vectors; in any other case it is ignored without notice.
  if (!mip && !m.reformulated && o.startColstat && o.startRowstat && o.startColstat->size() == n &&
      o.startRowstat->size() == rws) {
    std::vector<HighsInt> cs(n), rs(rws);
    for (size_t j = 0; j < n; ++j) cs[j] = engineBasis((*o.startColstat)[j]);
    for (size_t i = 0; i < rws; ++i) rs[i] = engineBasis((*o.startRowstat)[i]);
    // A basis the engine rejects only produces a warning, and the run continues.
    if (Highs_setBasis(h, cs.data(), rs.data()) != kHighsStatusOk)
      p.log(kMsgWarning, "The loaded basis was not accepted; the solve starts from the engine's own basis");
  }
  // A full dense start takes precedence; the sparse values are used only when startX is missing or
  // has the wrong length, and startVals must hold one value per entry of startCols.
  if (o.startX && o.startX->size() == n) {
    Highs_setSolution(h, o.startX->data(), nullptr, nullptr, nullptr);
  } else if (!o.startCols.empty()) {
    std::vector<HighsInt> idx(o.startCols.begin(), o.startCols.end());
    Highs_setSparseSolution(h, static_cast<HighsInt>(idx.size()), idx.data(), o.startVals.data());
  }

  // The run's return status is kept for the non-convexity check further down.
  HighsInt runStatus = Highs_run(h);
  ctx.flush();
  // The results are copied back by the user's rows and columns as the model
  // had them: a callback that changed the problem leaves no sound answer.
  if (p.store.version != version) fail(kErrGeneric, "The problem was changed by a callback during the solve");
  HighsInt ms = Highs_getModelStatus(h);

  r.time = Highs_getRunTime(h);
  r.simplexIters = intInfo(h, "simplex_iteration_count");
  r.barrierIters = intInfo(h, "ipm_iteration_count");
  // Node count, best bound and gap are read only for a MIP; for an LP they stay at zero.
  r.nodes = mip ? intInfo(h, "mip_node_count") : 0;
  r.mipSolutions = ctx.mipSolutions;
  r.maxPrimalInfeas = dblInfo(h, "max_primal_infeasibility");
  r.maxDualInfeas = dblInfo(h, "max_dual_infeasibility");
  r.objective = Highs_getObjectiveValue(h);
  if (mip) {
    r.bestBound = fromEngine(dblInfo(h, "mip_dual_bound"));
    r.gap = fromEngine(dblInfo(h, "mip_gap"));
  }

  switch (ms) {
    case kHighsModelStatusOptimal:
    // An empty model counts as solved to optimality.
    case kHighsModelStatusModelEmpty: r.status = EngineStatus::Optimal; break;
    case kHighsModelStatusInfeasible: r.status = EngineStatus::Infeasible; break;
    case kHighsModelStatusUnbounded: r.status = EngineStatus::Unbounded; break;
    case kHighsModelStatusUnboundedOrInfeasible: r.status = EngineStatus::InfeasibleOrUnbounded; break;
    case kHighsModelStatusObjectiveBound:
    case kHighsModelStatusObjectiveTarget: r.status = EngineStatus::Cutoff; break;
    case kHighsModelStatusTimeLimit: r.status = EngineStatus::Stopped; r.stopReason = kStopTimeLimit; break;
    case kHighsModelStatusIterationLimit:
      r.status = EngineStatus::Stopped;
      // A MIP that has already explored nodes reports the engine's iteration limit as the node
      // limit.
      r.stopReason = mip && r.nodes > 0 ? kStopNodeLimit : kStopIterLimit;
      break;
    case kHighsModelStatusSolutionLimit:
      // The engine reports its node limit and its solution limit alike.
      r.status = EngineStatus::Stopped;
      // With MAXNODES at 100, a run stopped at 100 nodes is reported as the node limit, while one
      // stopped at 40 nodes is reported as the solution limit.
      r.stopReason = r.nodes >= p.intControl(ca::kMaxNodes) ? kStopNodeLimit : kStopSolLimit;
      break;
    case kHighsModelStatusInterrupt:
      r.status = EngineStatus::Stopped;
      // When the engine was interrupted but no check recorded a reason, the stop is attributed to
      // the user.
      r.stopReason = ctx.stopReason ? ctx.stopReason : kStopUser;
      break;
    // An unknown model status ends as stopped with a generic error, not as failed.
    case kHighsModelStatusUnknown: r.status = EngineStatus::Stopped; r.stopReason = kStopGenericError; break;
    default:
      r.status = EngineStatus::Failed;
      r.message = "The engine failed to solve the problem (see the log for why)";
      break;
  }
  // Only a failed run with a quadratic objective and an error from the run is reported as not
  // convex.
  if (r.status == EngineStatus::Failed && !m.q.empty() && runStatus == kHighsStatusError) {
    // The engine refuses quadratic objectives it finds not convex.
    r.status = EngineStatus::NotConvex;
    r.message = "The quadratic objective is not convex (or the engine could not solve it)";
  }
  // A run stopped by an interrupt may still report another status when the
  // interrupt came at its very end: keep the status the engine gives then.

  HighsInt primalStatus = 0, dualStatus = 0;
  Highs_getIntInfoValue(h, "primal_solution_status", &primalStatus);
  Highs_getIntInfoValue(h, "dual_solution_status", &dualStatus);
  // A feasible point is always kept, and an optimal status keeps any point the engine has; duals
  // are kept only for an LP whose dual solution is feasible.
  if (primalStatus == kHighsSolutionStatusFeasible ||
      (r.status == EngineStatus::Optimal && primalStatus != kHighsSolutionStatusNone)) {
    r.hasPrimal = true;
    r.x.assign(n, 0.0);
    r.rowAct.assign(rws, 0.0);
    r.colDual.assign(n, 0.0);
    r.rowDual.assign(rws, 0.0);
    Highs_getSolution(h, r.x.data(), r.colDual.data(), r.rowAct.data(), r.rowDual.data());
    r.hasDual = !mip && dualStatus == kHighsSolutionStatusFeasible;
  }
  // Basis and rays are read only for continuous models; a MIP result never carries them.
  if (!mip) {
    HighsInt valid = 0;
    Highs_getIntInfoValue(h, "basis_validity", &valid);
    if (valid == kHighsBasisValidityValid) {
      std::vector<HighsInt> cs(n), rs(rws);
      if (Highs_getBasis(h, cs.data(), rs.data()) == kHighsStatusOk) {
        r.hasBasis = true;
        r.colstat.resize(n);
        r.rowstat.resize(rws);
        for (size_t j = 0; j < n; ++j) r.colstat[j] = ourBasis(cs[j]);
        for (size_t i = 0; i < rws; ++i) r.rowstat[i] = ourBasis(rs[i]);
      }
    }
    if (r.status == EngineStatus::Unbounded) {
      HighsInt has = 0;
      r.primalRay.assign(n, 0.0);
      // A ray the engine does not supply leaves an empty vector, so the vector is non-empty
      // exactly when hasPrimalRay is set.
      if (Highs_getPrimalRay(h, &has, r.primalRay.data()) == kHighsStatusOk && has) r.hasPrimalRay = true;
      else r.primalRay.clear();
    } else if (r.status == EngineStatus::Infeasible) {
      HighsInt has = 0;
      r.dualRay.assign(rws, 0.0);
      if (Highs_getDualRay(h, &has, r.dualRay.data()) == kHighsStatusOk && has) r.hasDualRay = true;
      else r.dualRay.clear();
    }
    // A second flush logs any line text that arrived after the first flush.
    ctx.flush();
  }
  return r;
}

// Rows left out of the engine's model: those without limits that are not
// secured.
bool freeRow(const EngineModel &m, size_t i) { return m.mayLeaveOutRow(static_cast<int>(i)); }

}  // namespace

// Two shapes of model are changed on the way in and mapped back on the way
// out, because the engine mishandles them as they are:
// - Rows without limits constrain nothing, yet with them the engine may give
//   a wrong answer (a feasible MIP called infeasible when presolve is on, an
//   infeasible one called unbounded).  They are left out; after
//   the run each gets its activity from the solution, dual 0 and a basic
//   status.
// - A maximisation with a quadratic objective is refused when the engine
//   takes the (concave) objective for non-convex.  It is solved as the
//   minimisation of the negated objective; objective value, bound, duals and
//   reduced costs change sign back.
EngineResult runHighs(Problem &p, const EngineModel &m, const EngineOptions &o) {
  // Collects the rows that go to the engine, in their original order, and leaves out the rows that
  // freeRow allows to be left out.
  const size_t rws = static_cast<size_t>(m.nrows());
  std::vector<int> kept;  // engine rows passed on, in order
  kept.reserve(rws);
  for (size_t i = 0; i < rws; ++i)
    if (!freeRow(m, i)) kept.push_back(static_cast<int>(i));
  const bool dropRows = kept.size() != rws;
  const bool negate = m.sense < 0 && !m.q.empty();
  // When no row is left out and no quadratic maximisation needs rewriting, the model is passed on
  // unchanged and without copying.
  if (!dropRows && !negate) return runOnce(p, m, o);

  EngineModel w;
  // Maximising 3x + 5 becomes minimising -3x - 5: sense, offset, costs and Hessian entries all
  // change sign.
  w.sense = negate ? 1 : m.sense;
  w.offset = negate ? -m.offset : m.offset;
  w.cost = m.cost;
  if (negate)
    for (double &c : w.cost) c = -c;
  w.collb = m.collb;
  w.colub = m.colub;
  w.coltype = m.coltype;
  w.q = m.q;
  if (negate)
    for (auto &[key, v] : w.q) v = -v;
  w.userCols = m.userCols;
  w.userRows = m.userRows;
  w.reformulated = m.reformulated;
  for (int i : kept) {
    w.rowlb.push_back(m.rowlb[static_cast<size_t>(i)]);
    w.rowub.push_back(m.rowub[static_cast<size_t>(i)]);
    w.rows.push_back(m.rows[static_cast<size_t>(i)]);
  }
  // Column starts need no change; only the row statuses of a starting basis are filtered to the
  // kept rows.
  EngineOptions wo = o;
  std::vector<int> startRows;
  // When the row statuses do not match the full row count, the original pointer is left in place;
  // its size then differs from the reduced model's rows, so runOnce ignores it.
  if (dropRows && o.startRowstat && o.startRowstat->size() == rws) {
    for (int i : kept) startRows.push_back((*o.startRowstat)[static_cast<size_t>(i)]);
    wo.startRowstat = &startRows;
  }

  EngineResult r = runOnce(p, w, wo);

  if (negate) {
    if (r.status == EngineStatus::NotConvex)
      r.message = "The quadratic objective is not concave, so it cannot be maximised (or the engine could not solve it)";
    // The minimum of -f is minus the maximum of f, so the objective and the bound change sign
    // back, and so do the duals.
    r.objective = -r.objective;
    r.bestBound = -r.bestBound;
    for (double &d : r.rowDual) d = -d;
    for (double &d : r.colDual) d = -d;
  }
  if (dropRows) {
    // Back to all rows of the model (the vectors that the run filled).
    auto spread = [&](std::vector<double> &v, bool filled) {
      if (!filled) return;
      std::vector<double> all(rws, 0.0);
      for (size_t k = 0; k < kept.size() && k < v.size(); ++k) all[static_cast<size_t>(kept[k])] = v[k];
      v.swap(all);
    };
    spread(r.rowDual, r.hasPrimal || !r.rowDual.empty());
    spread(r.dualRay, r.hasDualRay || !r.dualRay.empty());
    spread(r.rowAct, r.hasPrimal || !r.rowAct.empty());
    // A left-out row's activity is its entries times the solution's column values, and it is
    // recomputed only when the activities and solution were both filled.
    if (r.rowAct.size() == rws && r.x.size() >= static_cast<size_t>(m.ncols()))
      for (size_t i = 0; i < rws; ++i)
        if (freeRow(m, i)) {
          double a = 0.0;
          for (const MatEntry &e : m.rows[i]) a += e.val * r.x[static_cast<size_t>(e.col)];
          r.rowAct[i] = a;
        }
    // Left-out rows appear as basic, which matches the zero duals that spread gives them.
    if (r.hasBasis || !r.rowstat.empty()) {
      std::vector<int> all(rws, kBasisBasic);
      for (size_t k = 0; k < kept.size() && k < r.rowstat.size(); ++k)
        all[static_cast<size_t>(kept[k])] = r.rowstat[k];
      r.rowstat.swap(all);
    }
  }
  return r;
}

// ---- NodeLp -------------------------------------------------------------------

struct NodeLp::Impl {
  // The problem is reached through this reference for controls such as the iteration limit in each
  // solve.
  Problem &prob;
  Instance inst;
  // The context lives on the heap inside Impl, so the address registered with the engine stays
  // fixed for the instance's whole life.
  RunContext ctx;
  int ncols = 0, nrows = 0;
  std::vector<double> x, rowAct, rowDual, colDual;
  // A null scaling keeps intsol() silent, and the zeros start the counters and stop reason
  // cleared.
  Impl(Problem &p) : prob(p), ctx{&p, {}, 0, 0, nullptr, false} {}
};

// Builds the one instance that every later call works on. The model is checked to be linear, the
// options are fixed, and the model is loaded once with all columns continuous.
NodeLp::NodeLp(Problem &p, const EngineModel &m) : impl_(std::make_unique<Impl>(p)) {
  if (!m.q.empty() || !m.qrows.empty())
    fail(kErrUnsupported, "Node LPs with quadratic parts are not supported yet");
  void *h = impl_->inst.get();
  Highs_setCallback(h, callback, &impl_->ctx);
  // Only the simplex interrupt callback is started: there is no log routing, and with quiet set
  // the engine writes no log.
  Highs_startCallback(h, kHighsCallbackSimplexInterrupt);
  EngineOptions o;
  o.quiet = true;
  o.noPresolve = true;
  o.algorithm = 'd';
  applyControls(h, p, o);
  // The search keeps its own cutoff and limits; each solve sets its own.
  Highs_setDoubleOptionValue(h, "objective_bound", std::numeric_limits<double>::infinity());
  Highs_setDoubleOptionValue(h, "objective_target", -std::numeric_limits<double>::infinity());
  EngineModel lp = m;
  // Resetting the types to 'C' makes passModel load the model as a pure LP, which leaves
  // integrality to the caller.
  std::fill(lp.coltype.begin(), lp.coltype.end(), 'C');
  passModel(h, lp);
  impl_->ncols = m.ncols();
  impl_->nrows = m.nrows();
}

NodeLp::~NodeLp() = default;

int NodeLp::ncols() const { return impl_->ncols; }
int NodeLp::nrows() const { return impl_->nrows; }

// lb and ub must each hold at least ncols values; all column bounds are replaced in one range
// call.
void NodeLp::setColBounds(const std::vector<double> &lb, const std::vector<double> &ub) {
  const size_t n = static_cast<size_t>(impl_->ncols);
  std::vector<double> l(n), u(n);
  for (size_t j = 0; j < n; ++j) {
    l[j] = toEngine(lb[j]);
    u[j] = toEngine(ub[j]);
  }
  // With no columns, the call is skipped.
  if (n > 0) Highs_changeColsBoundsByRange(impl_->inst.get(), 0, static_cast<HighsInt>(n) - 1, l.data(), u.data());
}

void NodeLp::setRowBounds(int first, const std::vector<double> &lo, const std::vector<double> &hi) {
  // An empty range changes nothing.
  if (lo.empty()) return;
  std::vector<double> l(lo.size()), u(hi.size());
  for (size_t i = 0; i < lo.size(); ++i) {
    l[i] = toEngine(lo[i]);
    u[i] = toEngine(hi[i]);
  }
  // The range is inclusive: first 4 with 3 values changes rows 4, 5 and 6.
  Highs_changeRowsBoundsByRange(impl_->inst.get(), first, first + static_cast<HighsInt>(lo.size()) - 1, l.data(),
                                u.data());
}

int NodeLp::addRow(double lo, double hi, const std::vector<MatEntry> &entries) {
  std::vector<HighsInt> idx;
  std::vector<double> val;
  for (const MatEntry &e : entries) {
    idx.push_back(e.col);
    val.push_back(e.val);
  }
  if (Highs_addRow(impl_->inst.get(), toEngine(lo), toEngine(hi), static_cast<HighsInt>(idx.size()), idx.data(),
                   val.data()) == kHighsStatusError)
    fail(kErrArgument, "The engine did not accept a cut row");
  // The count before the increment is the new row's index: with 10 rows, the added row is 10.
  return impl_->nrows++;
}

bool NodeLp::getBasis(std::vector<int> &colstat, std::vector<int> &rowstat) const {
  void *h = impl_->inst.get();
  HighsInt valid = 0;
  Highs_getIntInfoValue(h, "basis_validity", &valid);
  // When the engine holds no valid basis, false is returned and the output vectors are left
  // unchanged.
  if (valid != kHighsBasisValidityValid) return false;
  std::vector<HighsInt> cs(static_cast<size_t>(impl_->ncols)), rs(static_cast<size_t>(impl_->nrows));
  if (Highs_getBasis(h, cs.data(), rs.data()) != kHighsStatusOk) return false;
  colstat.resize(cs.size());
  rowstat.resize(rs.size());
  for (size_t j = 0; j < cs.size(); ++j) colstat[j] = ourBasis(cs[j]);
  for (size_t i = 0; i < rs.size(); ++i) rowstat[i] = ourBasis(rs[i]);
  return true;
}

void NodeLp::setBasis(const std::vector<int> &colstat, const std::vector<int> &rowstat) {
  // Rows start basic, so cut rows beyond rowstat stay basic; columns beyond colstat keep the
  // initial value 0 of cs.
  std::vector<HighsInt> cs(static_cast<size_t>(impl_->ncols)), rs(static_cast<size_t>(impl_->nrows),
                                                                   kHighsBasisStatusBasic);
  for (size_t j = 0; j < cs.size() && j < colstat.size(); ++j) cs[j] = engineBasis(colstat[j]);
  for (size_t i = 0; i < rs.size() && i < rowstat.size(); ++i) rs[i] = engineBasis(rowstat[i]);
  Highs_setBasis(impl_->inst.get(), cs.data(), rs.data());
}

// Sets this solve's limits, runs the dual simplex from the held basis, and maps the status.
// Solution vectors are refreshed on every call, but they are filled only when the status is
// optimal.
NodeLp::Outcome NodeLp::solve(double timeLimit, int64_t iterLimit) {
  void *h = impl_->inst.get();
  Outcome out;
  // The engine's clock runs over all solves of the instance.
  Highs_setDoubleOptionValue(h, "time_limit",
                             timeLimit >= kInf ? std::numeric_limits<double>::infinity()
                                               : Highs_getRunTime(h) + std::max(timeLimit, 0.0));
  if (iterLimit < 0) iterLimit = impl_->prob.intControl(ca::kIterLimit);
  // The limit is clamped to INT_MAX, so a large 64-bit limit cannot overflow the option.
  Highs_setIntOptionValue(h, "simplex_iteration_limit", static_cast<HighsInt>(std::min<int64_t>(iterLimit, INT_MAX)));
  // The reason is cleared first, so an interrupt from an earlier solve is not reported again.
  impl_->ctx.stopReason = 0;
  Highs_run(h);
  out.iterations = std::max<int64_t>(intInfo(h, "simplex_iteration_count"), 0);
  switch (Highs_getModelStatus(h)) {
    case kHighsModelStatusOptimal:
    case kHighsModelStatusModelEmpty: out.status = EngineStatus::Optimal; break;
    case kHighsModelStatusInfeasible: out.status = EngineStatus::Infeasible; break;
    case kHighsModelStatusUnbounded:
    // Unlike in runHighs, the unbounded-or-infeasible case is folded into Unbounded.
    case kHighsModelStatusUnboundedOrInfeasible: out.status = EngineStatus::Unbounded; break;
    case kHighsModelStatusTimeLimit: out.status = EngineStatus::Stopped; out.stopReason = kStopTimeLimit; break;
    case kHighsModelStatusIterationLimit: out.status = EngineStatus::Stopped; out.stopReason = kStopIterLimit; break;
    case kHighsModelStatusInterrupt:
      out.status = EngineStatus::Stopped;
      out.stopReason = impl_->ctx.stopReason ? impl_->ctx.stopReason : kStopUser;
      break;
    default: out.status = EngineStatus::Failed; break;
  }
  // The objective is read whatever the status, which is how a stopped solve reports the dual
  // simplex's bound so far.
  out.objective = Highs_getObjectiveValue(h);
  const size_t n = static_cast<size_t>(impl_->ncols), m = static_cast<size_t>(impl_->nrows);
  // Zeroed on every solve, so after any non-optimal status the vectors hold zeros of the current
  // sizes.
  impl_->x.assign(n, 0.0);
  impl_->colDual.assign(n, 0.0);
  impl_->rowAct.assign(m, 0.0);
  impl_->rowDual.assign(m, 0.0);
  if (out.status == EngineStatus::Optimal)
    Highs_getSolution(h, impl_->x.data(), impl_->colDual.data(), impl_->rowAct.data(), impl_->rowDual.data());
  return out;
}

// The reference stays valid, but its contents are replaced by the next solve.
const std::vector<double> &NodeLp::x() const { return impl_->x; }
const std::vector<double> &NodeLp::rowActivity() const { return impl_->rowAct; }
const std::vector<double> &NodeLp::rowDual() const { return impl_->rowDual; }
const std::vector<double> &NodeLp::colDual() const { return impl_->colDual; }

}  // namespace zrnx
