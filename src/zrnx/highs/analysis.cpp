// The analysis instance: the problem's LP in a HiGHS instance of its own,
// with the basis of the last solve set (HiGHS factorises it on demand, so
// solves with B need no run).
#include "highs/analysis.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/error.hpp"
#include "core/reformulate.hpp"
#include "highs/highs_values.hpp"
#include "highs/scaling.hpp"
#include "interfaces/highs_c_api.h"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;

}  // namespace

// Returns the results of the last solve, but only if they hold a basis that still fits the
// problem; otherwise it raises an error naming the caller.
const SolveResults &lastBasis(const Problem &p, const char *who, bool optimal) {
  const SolveResults &r = p.results;
  // A basis belongs to the problem only while nothing has changed since the
  // solve that made it.
  if (!r.haveBasis || r.version != p.store.version || r.rowstat.size() != static_cast<size_t>(p.store.nrows()) ||
      r.colstat.size() != static_cast<size_t>(p.store.ncols()))
    fail(kErrGeneric,
         "%s needs the basis of an LP solve: the problem has not been solved as an LP by the simplex method or "
         "with crossover, or it has changed since",
         who);
  // When optimal is asked for, the LP status of the last solve must also be optimal.
  if (optimal && p.attrib(*findCa(ca::kLpStatus)).i != kLpOptimal)
    fail(kErrGeneric, "%s needs an optimal basis: the last LP solve did not end optimal", who);
  return r;
}

// Owns the HiGHS instance and keeps the loaded basis and the original row limits. Re-solves change
// the instance, and these are needed to undo the changes afterwards.
struct AnalysisLp::Impl {
  void *h = nullptr;
  std::vector<HighsInt> colstat, rowstat;  // the loaded basis, in the engine's values
  std::vector<double> rowlo, rowhi;        // the engine's row limits
  ~Impl() {
    if (h) Highs_destroy(h);
  }
  void restoreBasis() {
    // Does nothing when no basis was loaded, that is when the instance was built with Basis::None.
    if (!colstat.empty() || !rowstat.empty()) Highs_setBasis(h, colstat.data(), rowstat.data());
  }
};

// Loads the problem's single linear objective and rows into a fresh simplex instance. It also
// keeps a column-wise copy of the matrix, the scaling factors, and per-variable ranges and values
// in combined indexing: rows 0..m-1, then columns m..m+n-1. When a basis is asked for, it converts
// the last solve's statuses to engine values and sets them.
AnalysisLp::AnalysisLp(Problem &p, const char *who, Basis basis) : impl_(new Impl) {
  const ProblemStore &s = p.store;
  if (s.objectives.size() > 1 || !s.qobj.empty() || !s.qrows.empty())
    fail(kErrUnsupported, "%s works on a problem with one linear objective and linear rows only", who);
  // Basis::None skips the basis check entirely and leaves r null, so no basis is set below.
  const SolveResults *r = basis == Basis::None ? nullptr : &lastBasis(p, who, basis == Basis::Optimal);
  EngineModel em = buildEngineModel(s, s.objectives[0].coef, s.objectives[0].constant, false, true);
  if (em.reformulated)
    fail(kErrUnsupported,
         "%s works on a problem without rewritten constraints (sets, indicator rows, general or piecewise-linear "
         "constraints)",
         who);
  m_ = em.nrows();
  n_ = em.ncols();
  const ModelScaling scaling(s, em);
  // Row and column factors are computed here and kept for later lookup; the matrix passed to the
  // engine uses em's values.
  for (int i = 0; i < m_; ++i) rowf_.push_back(scaling.rowFactor(i));
  for (int j = 0; j < n_; ++j) colf_.push_back(scaling.colFactor(j));

  void *h = impl_->h = newSimplexInstance(p.dblControl(ca::kPrimalFeasTol), p.dblControl(ca::kDualFeasTol));

  std::vector<double> lb(static_cast<size_t>(n_)), ub(static_cast<size_t>(n_));
  for (size_t j = 0; j < lb.size(); ++j) {
    lb[j] = toEngine(em.collb[j]);
    ub[j] = toEngine(em.colub[j]);
  }
  impl_->rowlo.resize(static_cast<size_t>(m_));
  impl_->rowhi.resize(static_cast<size_t>(m_));
  std::vector<HighsInt> start(static_cast<size_t>(m_) + 1, 0), index;
  std::vector<double> value;
  for (size_t i = 0; i < static_cast<size_t>(m_); ++i) {
    impl_->rowlo[i] = toEngine(em.rowlb[i]);
    impl_->rowhi[i] = toEngine(em.rowub[i]);
    start[i] = static_cast<HighsInt>(index.size());
    // Rows are flattened into row-wise compressed form: start[i] is where row i's entries begin in
    // index and value.
    for (const MatEntry &e : em.rows[i]) {
      index.push_back(e.col);
      value.push_back(e.val);
    }
  }
  start[static_cast<size_t>(m_)] = static_cast<HighsInt>(index.size());
  cols_.resize(static_cast<size_t>(n_));
  // Transposes the rows into cols_, so column(j) can be read without scanning every row.
  for (int i = 0; i < m_; ++i)
    for (const MatEntry &e : em.rows[static_cast<size_t>(i)]) cols_[static_cast<size_t>(e.col)].push_back({i, e.val});  // .col holds the row
  lo_.resize(static_cast<size_t>(m_ + n_));
  hi_.resize(lo_.size());
  for (size_t i = 0; i < static_cast<size_t>(m_); ++i) {
    const double b = s.rhs[i];
    // The row's range is b - rowub to b - rowlb, so rhs 10 with row limits 4 to 10 gives 0 to 6.
    // An infinite limit or right-hand side makes that end infinite.
    lo_[i] = em.rowub[i] >= kInf || std::fabs(b) >= kInf ? -kInf : b - em.rowub[i];
    hi_[i] = em.rowlb[i] <= -kInf || std::fabs(b) >= kInf ? kInf : b - em.rowlb[i];
  }
  for (size_t j = 0; j < static_cast<size_t>(n_); ++j) {
    lo_[static_cast<size_t>(m_) + j] = em.collb[j];
    hi_[static_cast<size_t>(m_) + j] = em.colub[j];
  }
  // Takes the last solve's slacks and then its x as starting values only when both sizes fit;
  // otherwise every value starts at zero.
  if (r && r->haveLp && r->x.size() == static_cast<size_t>(n_) && r->slack.size() == static_cast<size_t>(m_)) {
    val_ = r->slack;
    val_.insert(val_.end(), r->x.begin(), r->x.end());
  } else {
    val_.assign(lo_.size(), 0.0);
  }
  // The engine indexes elements with HighsInt, so a larger count cannot be passed.
  if (index.size() > static_cast<size_t>(std::numeric_limits<HighsInt>::max()))
    fail(kErrArgument, "The problem has more matrix elements than the engine accepts");
  HighsInt st = Highs_passLp(h, n_, m_, static_cast<HighsInt>(index.size()), kHighsMatrixFormatRowwise,
                             em.sense < 0 ? kHighsObjSenseMaximize : kHighsObjSenseMinimize, em.offset,
                             em.cost.data(), lb.data(), ub.data(), impl_->rowlo.data(), impl_->rowhi.data(),
                             start.data(), index.data(), value.data());
  if (st == kHighsStatusError) fail(kErrInternal, "Internal error: the engine did not accept the problem for %s", who);
  if (r) {
    impl_->colstat.resize(static_cast<size_t>(n_));
    impl_->rowstat.resize(static_cast<size_t>(m_));
    // Converted copies are kept in Impl, so restoreBasis can set this basis again after a
    // re-solve.
    for (size_t j = 0; j < impl_->colstat.size(); ++j) impl_->colstat[j] = engineBasis(r->colstat[j]);
    for (size_t i = 0; i < impl_->rowstat.size(); ++i) impl_->rowstat[i] = engineBasis(r->rowstat[i]);
    if (Highs_setBasis(h, impl_->colstat.data(), impl_->rowstat.data()) != kHighsStatusOk)
      fail(kErrGeneric, "%s: the engine did not accept the basis of the last solve", who);
  }
}

AnalysisLp::~AnalysisLp() = default;

// Returns column j of the matrix as a dense vector of length m, zero where the column has no
// entry.
std::vector<double> AnalysisLp::column(int j) const {
  std::vector<double> a(static_cast<size_t>(m_), 0.0);
  for (const MatEntry &e : cols_[static_cast<size_t>(j)]) a[static_cast<size_t>(e.col)] = e.val;
  return a;
}

std::vector<int> AnalysisLp::basicVars() const {
  std::vector<HighsInt> b(static_cast<size_t>(m_));
  if (m_ > 0 && Highs_getBasicVariables(impl_->h, b.data()) == kHighsStatusError)
    fail(kErrGeneric, "The basis matrix of the last solve is singular");
  std::vector<int> out(b.size());
  // The engine reports a basic row as a negative number -(i+1) and a column by its index. So -3
  // maps to row 2, and 5 maps to combined index m+5.
  for (size_t k = 0; k < b.size(); ++k) out[k] = b[k] < 0 ? static_cast<int>(-b[k] - 1) : m_ + static_cast<int>(b[k]);
  return out;
}

void AnalysisLp::ftran(double *v) const {
  if (m_ == 0) return;
  basicVars();  // the engine solves with B only once it has factorised it
  // The right-hand side is copied because the engine writes its result into v.
  std::vector<double> rhs(v, v + m_);
  HighsInt nz = 0;
  std::vector<HighsInt> ind(static_cast<size_t>(m_));
  if (Highs_getBasisSolve(impl_->h, rhs.data(), v, &nz, ind.data()) == kHighsStatusError)
    fail(kErrGeneric, "The basis matrix of the last solve is singular");
}

// Same as ftran but solves with the transpose of B, again forcing factorisation through basicVars
// first.
void AnalysisLp::btran(double *v) const {
  if (m_ == 0) return;
  basicVars();
  std::vector<double> rhs(v, v + m_);
  HighsInt nz = 0;
  std::vector<HighsInt> ind(static_cast<size_t>(m_));
  if (Highs_getBasisTransposeSolve(impl_->h, rhs.data(), v, &nz, ind.data()) == kHighsStatusError)
    fail(kErrGeneric, "The basis matrix of the last solve is singular");
}

void AnalysisLp::costRanging(std::vector<double> &lower, std::vector<double> &upper) {
  void *h = impl_->h;
  // Runs the simplex method from the basis that was set, so ranging works on the model status of
  // this run; an optimal starting basis needs no iteration.
  Highs_run(h);
  if (Highs_getModelStatus(h) != kHighsModelStatusOptimal)
    fail(kErrGeneric, "The basis of the last solve is not optimal for the problem as it stands");
  const size_t n = static_cast<size_t>(n_), m = static_cast<size_t>(m_);
  std::vector<double> cuv(n), cuo(n), cdv(n), cdo(n), buv(n), buo(n), bdv(n), bdo(n);
  std::vector<double> ruv(m), ruo(m), rdv(m), rdo(m);
  std::vector<HighsInt> c1(n), c2(n), c3(n), c4(n), b1(n), b2(n), b3(n), b4(n), r1(m), r2(m), r3(m), r4(m);
  if (Highs_getRanging(h, cuv.data(), cuo.data(), c1.data(), c2.data(), cdv.data(), cdo.data(), c3.data(),
                       c4.data(), buv.data(), buo.data(), b1.data(), b2.data(), bdv.data(), bdo.data(), b3.data(),
                       b4.data(), ruv.data(), ruo.data(), r1.data(), r2.data(), rdv.data(), rdo.data(), r3.data(),
                       r4.data()) != kHighsStatusOk)
    fail(kErrGeneric, "The engine could not range the costs of the optimal basis");
  // Only the cost ranging of columns is returned; lower holds the down value and upper the up
  // value for each column.
  lower.resize(n);
  upper.resize(n);
  for (size_t j = 0; j < n; ++j) {
    lower[j] = fromEngine(cdv[j]) + 0.0;  // + 0.0: no negative zero
    upper[j] = fromEngine(cuv[j]) + 0.0;
  }
}

// Moves both finite limits of the row by delta, re-solves from the current basis with an iteration
// limit (none when iterLimit is negative), and returns the row's dual. Reaching the iteration
// limit still counts as a result. The row limits and the loaded basis are restored before any
// failure is raised.
double AnalysisLp::rowDualAfterShift(int row, double delta, int iterLimit) {
  void *h = impl_->h;
  const size_t i = static_cast<size_t>(row);
  const double lo = impl_->rowlo[i], hi = impl_->rowhi[i];
  Highs_changeRowBounds(h, row, std::isinf(lo) ? lo : lo + delta, std::isinf(hi) ? hi : hi + delta);
  Highs_setIntOptionValue(h, "simplex_iteration_limit", iterLimit < 0 ? std::numeric_limits<HighsInt>::max()
                                                                      : static_cast<HighsInt>(iterLimit));
  Highs_run(h);
  std::vector<double> x(static_cast<size_t>(n_)), dj(static_cast<size_t>(n_)), act(static_cast<size_t>(m_)),
      y(static_cast<size_t>(m_));
  HighsInt ms = Highs_getModelStatus(h);
  bool ok = (ms == kHighsModelStatusOptimal || ms == kHighsModelStatusIterationLimit) &&
            Highs_getSolution(h, x.data(), dj.data(), act.data(), y.data()) == kHighsStatusOk;
  Highs_changeRowBounds(h, row, lo, hi);
  impl_->restoreBasis();
  if (!ok) fail(kErrGeneric, "The engine could not re-solve the problem with row %d moved", row);
  return y[i] + 0.0;
}

bool AnalysisLp::crossover(const std::vector<double> &x, const std::vector<double> &dual,
                           const std::vector<double> &dj, std::vector<double> &xout, std::vector<double> &dualout,
                           std::vector<double> &djout, std::vector<int> &rowstat, std::vector<int> &colstat) {
  void *h = impl_->h;
  const size_t n = static_cast<size_t>(n_), m = static_cast<size_t>(m_);
  // A basis guessed from the interior solution, then the simplex method
  // from it.  (The engine's own crossover reads memory it has not set up
  // when it is called outside a solve, so it is not used.)  Each variable,
  // a column or a row's activity, scores how far it is from its nearest
  // finite bound (relative) less the size of its reduced cost or dual: the
  // m best are basic, the others sit at their nearer bound.  When the point
  // is optimal and not degenerate, this is the optimal basis and the simplex
  // method makes no iteration.
  std::vector<double> act(m, 0.0);
  for (size_t j = 0; j < n; ++j)
    for (const MatEntry &e : cols_[j]) act[static_cast<size_t>(e.col)] += e.val * x[j];
  struct Var {
    double score;
    HighsInt atBound;  // status when nonbasic
    size_t k;          // combined index
  };
  std::vector<Var> vars(m + n);
  auto classify = [](double v, double lo, double hi, double d, size_t k) {
    // Distance to each bound is relative to 1 + |bound|; an infinite bound counts as infinitely
    // far.
    const double dlo = lo <= -kInf ? kInf : std::fabs(v - lo) / (1.0 + std::fabs(lo));
    const double dhi = hi >= kInf ? kInf : std::fabs(v - hi) / (1.0 + std::fabs(hi));
    const double dist = std::min(dlo, dhi);
    HighsInt st = kHighsBasisStatusZero;
    // A variable with no finite bound is nonbasic at zero; otherwise it sits at its nearer bound,
    // with the lower bound winning ties.
    if (dlo < kInf || dhi < kInf) st = dlo <= dhi ? kHighsBasisStatusLower : kHighsBasisStatusUpper;
    // The score is the distance capped at 1, minus |d|. A column at value 3 with bounds 0 and
    // infinity scores 1 - |dj|. One at its lower bound with dj 0.5 scores -0.5, so it ranks low
    // and is likely nonbasic.
    return Var{std::min(dist, 1.0) - std::fabs(d), st, k};
  };
  for (size_t i = 0; i < m; ++i)
    vars[i] = classify(act[i], fromEngine(impl_->rowlo[i]), fromEngine(impl_->rowhi[i]), dual[i], i);
  for (size_t j = 0; j < n; ++j) vars[m + j] = classify(x[j], lo_[m + j], hi_[m + j], dj[j], m + j);
  std::vector<Var> order(vars);
  // Stable sort on descending score, so rows, which come first in vars, win ties over columns.
  std::stable_sort(order.begin(), order.end(), [](const Var &a, const Var &b) { return a.score > b.score; });
  std::vector<HighsInt> cs(n), rs(m);
  for (size_t r = 0; r < order.size(); ++r) {
    const Var &v = order[r];
    // The m highest-scoring variables are basic, which gives exactly as many basic variables as
    // rows.
    const HighsInt st = r < m ? kHighsBasisStatusBasic : v.atBound;
    if (v.k < m) rs[v.k] = st;
    else cs[v.k - m] = st;
  }
  if (Highs_setBasis(h, cs.data(), rs.data()) == kHighsStatusError) return false;
  Highs_run(h);
  HighsInt valid = 0;
  Highs_getIntInfoValue(h, "basis_validity", &valid);
  // The result is used only when the run ends optimal and the engine reports a valid basis.
  if (Highs_getModelStatus(h) != kHighsModelStatusOptimal || valid != kHighsBasisValidityValid) return false;
  xout.assign(n, 0.0);
  djout.assign(n, 0.0);
  dualout.assign(m, 0.0);
  // Row activities are written back into act but are not returned.
  if (Highs_getSolution(h, xout.data(), djout.data(), act.data(), dualout.data()) != kHighsStatusOk) return false;
  if (Highs_getBasis(h, cs.data(), rs.data()) != kHighsStatusOk) return false;
  colstat.resize(n);
  rowstat.resize(m);
  // The final basis is converted back to the library's status values for the caller.
  for (size_t j = 0; j < n; ++j) colstat[j] = ourBasis(cs[j]);
  for (size_t i = 0; i < m; ++i) rowstat[i] = ourBasis(rs[i]);
  return true;
}

}  // namespace zrnx
