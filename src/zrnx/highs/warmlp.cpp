// The warm LP on a HiGHS instance: presolve off, so that changes between
// solves keep the basis and each solve is a warm start by the simplex method.
#include "highs/warmlp.hpp"

#include <limits>

#include "core/error.hpp"
#include "highs/highs_values.hpp"
#include "highs/hipo.hpp"
#include "interfaces/highs_c_api.h"

namespace zrnx {

// Owns the engine instance, which is destroyed with the WarmLp; stop is set only while solve()
// runs, and the callback reads it through its address.
struct WarmLp::Impl {
  void *h = nullptr;
  const std::function<bool()> *stop = nullptr;  // during solve() only
  ~Impl() {
    if (h) Highs_destroy(h);
  }
};

namespace {

// data is the address of Impl::stop, so each solve() can point it at a new function without
// registering the callback again; only interrupt events that come with an input block and a
// non-empty function can set user_interrupt.
void interruptCallback(int type, const char *, const HighsCallbackDataOut *, HighsCallbackDataIn *in, void *data) {
  // data: the address of the stop function's pointer (null outside solve()).
  const auto *stop = *static_cast<const std::function<bool()> *const *>(data);
  if ((type == kHighsCallbackSimplexInterrupt || type == kHighsCallbackIpmInterrupt) && in && stop && *stop) {
    try {
      if ((*stop)()) in->user_interrupt = 1;
    } catch (...) {
      in->user_interrupt = 1;  // nothing may unwind through the engine
    }
  }
}

// Copies count values through toEngine into a new vector, so the caller's arrays stay unchanged.
std::vector<double> engineValues(const double *v, int count) {
  std::vector<double> out(static_cast<size_t>(count));
  for (size_t k = 0; k < out.size(); ++k) out[k] = toEngine(v[k]);
  return out;
}

}  // namespace

WarmLp::WarmLp() : impl_(new Impl) {
  loadHipoExtension();  // HiGHS decides on the extension at its first instance
  // Tight tolerances: the callers' steps may be far smaller than the
  // engine's default tolerances.
  void *h = impl_->h = newSimplexInstance(1e-9, 1e-9);
  // Impl lives on the heap and WarmLp cannot be copied, so &impl_->stop keeps one address for the
  // whole life of the instance.
  Highs_setCallback(h, interruptCallback, &impl_->stop);
  Highs_startCallback(h, kHighsCallbackSimplexInterrupt);
}

WarmLp::~WarmLp() = default;

void WarmLp::load(int ncols, int nrows, const double *cost, const double *collb, const double *colub,
                  const double *rowlb, const double *rowub, const std::vector<int> &start,
                  const std::vector<int> &index, const std::vector<double> &value) {
  // HighsInt may be narrower than size_t, so a matrix with more entries than it can count is
  // refused before anything is loaded.
  if (index.size() > static_cast<size_t>(std::numeric_limits<HighsInt>::max()))
    fail(kErrArgument, "The problem has more matrix elements than the engine accepts");
  n_ = ncols;
  m_ = nrows;
  std::vector<double> lb = engineValues(collb, n_), ub = engineValues(colub, n_);
  std::vector<double> rlo = engineValues(rowlb, m_), rhi = engineValues(rowub, m_);
  // The engine takes HighsInt offsets and indices, so both are copied into arrays of that type.
  std::vector<HighsInt> hstart(start.begin(), start.end()), hindex(index.begin(), index.end());
  if (Highs_passLp(impl_->h, n_, m_, static_cast<HighsInt>(hindex.size()), kHighsMatrixFormatRowwise,
                   kHighsObjSenseMinimize, 0.0, cost, lb.data(), ub.data(), rlo.data(), rhi.data(), hstart.data(),
                   hindex.data(), value.data()) == kHighsStatusError)
    fail(kErrInternal, "Internal error: the engine did not accept a linearised problem");
}

void WarmLp::setCosts(const double *cost) {
  // Costs are passed unconverted, unlike bounds; with no columns the call is skipped.
  if (n_ > 0) Highs_changeColsCostByRange(impl_->h, 0, n_ - 1, cost);
}

void WarmLp::setColBounds(const double *lb, const double *ub) {
  if (n_ == 0) return;
  // lo_ and hi_ are scratch space shared by column and row bounds; each call refills them before
  // passing them on.
  lo_ = engineValues(lb, n_);
  hi_ = engineValues(ub, n_);
  Highs_changeColsBoundsByRange(impl_->h, 0, n_ - 1, lo_.data(), hi_.data());
}

void WarmLp::setRowBounds(const double *lb, const double *ub) {
  if (m_ == 0) return;
  lo_ = engineValues(lb, m_);
  hi_ = engineValues(ub, m_);
  Highs_changeRowsBoundsByRange(impl_->h, 0, m_ - 1, lo_.data(), hi_.data());
}

void WarmLp::setCoef(int row, int col, double value) { Highs_changeCoeff(impl_->h, row, col, value); }

WarmLp::Status WarmLp::solve(const std::function<bool()> &stop, double timeLimit) {
  void *h = impl_->h;
  // The limit is set on every solve, so a timeLimit of 0 or less replaces an earlier limit with
  // infinity.
  Highs_setDoubleOptionValue(h, "time_limit", timeLimit > 0 ? timeLimit : std::numeric_limits<double>::infinity());
  // stop is cleared right after the run, so the callback never holds the caller's stop function
  // beyond this call.
  impl_->stop = &stop;
  Highs_run(h);
  impl_->stop = nullptr;
  HighsInt iters = 0;
  Highs_getIntInfoValue(h, "simplex_iteration_count", &iters);
  // Iterations are counted for every solve, whatever its status.
  lastIters_ = iters;
  totalIters_ += iters;
  switch (Highs_getModelStatus(h)) {
    case kHighsModelStatusOptimal:
    case kHighsModelStatusModelEmpty: break;
    case kHighsModelStatusInfeasible: return Status::Infeasible;
    case kHighsModelStatusUnbounded:
    // Unbounded-or-infeasible is reported as Unbounded.
    case kHighsModelStatusUnboundedOrInfeasible: return Status::Unbounded;
    case kHighsModelStatusTimeLimit: return Status::TimeLimit;
    case kHighsModelStatusInterrupt: return Status::Stopped;
    default: return Status::Failed;
  }
  // This is reached only for Optimal or ModelEmpty; every earlier return leaves the results of the
  // last optimal solve in place.
  x_.assign(static_cast<size_t>(n_), 0.0);
  colDual_.assign(static_cast<size_t>(n_), 0.0);
  rowAct_.assign(static_cast<size_t>(m_), 0.0);
  rowDual_.assign(static_cast<size_t>(m_), 0.0);
  if (Highs_getSolution(h, x_.data(), colDual_.data(), rowAct_.data(), rowDual_.data()) != kHighsStatusOk)
    return Status::Failed;
  objective_ = Highs_getObjectiveValue(h);
  return Status::Optimal;
}

}  // namespace zrnx
