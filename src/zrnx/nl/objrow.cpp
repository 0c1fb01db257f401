/*
 * Builds and evaluates a reduced nonlinear program that takes a free transfer column t and its
 * determining equality row r out of an inner NlpModel. make picks the first nonlinear variable
 * record, in column order, that meets every condition. The constructor builds index maps from
 * reduced to inner, drops row r from the Jacobian pattern while remembering row r's entries, and
 * renumbers the Hessian pattern. Every evaluation goes through at(), which caches the reduced
 * point, evaluates the inner rows with t at 0 and then solves row r for t. The Jacobian is
 * evaluated lazily, at most once per point, and expand maps a reduced result back to the inner
 * model.
 */
#include "nl/objrow.hpp"

#include <algorithm>

#include "core/problem.hpp"

namespace zrnx::nl {

namespace {
// A column counts as free only when both of its bounds reach this magnitude.
constexpr double kInf = 1e20;
}

std::unique_ptr<ObjectiveRowModel> ObjectiveRowModel::make(NlpModel &inner, const zrnx_problem &p) {
  if (!p.nl) return nullptr;
  const ProblemStore &s = p.store;
  const NlData &d = p.nl->store.data();
  for (const auto &[t, v] : d.vars) {
    const int r = v.detrow;
    // Records whose column or row lies outside the inner model are skipped.
    if (t < 0 || t >= inner.n || r < 0 || r >= inner.m) continue;
    const size_t tu = static_cast<size_t>(t);
    if (inner.collb[tu] > -kInf || inner.colub[tu] < kInf || s.rowtype[static_cast<size_t>(r)] != 'E') continue;
    // A zero coefficient is skipped because t is later obtained by dividing by a.
    const double a = s.getCoef(r, t);
    if (a == 0.0) continue;
    // A nonlinear coefficient of row r multiplying t would make t enter nonlinearly. Rows other
    // than r are covered by the Jacobian scan below.
    auto coefs = d.rows.find(r);
    if (coefs != d.rows.end() &&
        std::any_of(coefs->second.begin(), coefs->second.end(), [t](const NlCoef &c) { return c.col == t; }))
      continue;
    bool alone = true;  // t in row r only, and nowhere in the Hessian
    // Every Jacobian entry in column t must lie in row r, and no Hessian entry may touch t.
    for (size_t k = 0; k < inner.jacCol.size() && alone; ++k) alone = inner.jacCol[k] != t || inner.jacRow[k] == r;
    for (size_t k = 0; k < inner.hessRow.size() && alone; ++k) alone = inner.hessRow[k] != t && inner.hessCol[k] != t;
    if (!alone) continue;
    return std::unique_ptr<ObjectiveRowModel>(
        new ObjectiveRowModel(inner, t, r, a, s.rhs[static_cast<size_t>(r)], s.objectives[0].coef[tu]));
  }
  return nullptr;
}

ObjectiveRowModel::ObjectiveRowModel(NlpModel &inner, int col, int row, double a, double rhs, double cost)
    : in_(inner), t_(col), r_(row), a_(a), rhs_(rhs), c_(cost) {
  n = inner.n - 1;
  m = inner.m - 1;
  objsense = inner.objsense;
  // t and r map to -1. make has ensured that no kept Jacobian or Hessian entry refers to them.
  std::vector<int> newCol(static_cast<size_t>(inner.n), -1), newRow(static_cast<size_t>(inner.m), -1);
  for (int j = 0; j < inner.n; ++j)
    if (j != t_) {
      newCol[static_cast<size_t>(j)] = static_cast<int>(colOf_.size());
      colOf_.push_back(j);
      collb.push_back(inner.collb[static_cast<size_t>(j)]);
      colub.push_back(inner.colub[static_cast<size_t>(j)]);
      integer.push_back(inner.integer.empty() ? 0 : inner.integer[static_cast<size_t>(j)]);
    }
  for (int i = 0; i < inner.m; ++i)
    if (i != r_) {
      newRow[static_cast<size_t>(i)] = static_cast<int>(rowOf_.size());
      rowOf_.push_back(i);
      rowlb.push_back(inner.rowlb[static_cast<size_t>(i)]);
      rowub.push_back(inner.rowub[static_cast<size_t>(i)]);
      rowIsLinear.push_back(inner.rowIsLinear.empty() ? 0 : inner.rowIsLinear[static_cast<size_t>(i)]);
    }
  // Row r's entries leave the reduced Jacobian. Its entries outside column t are kept with their
  // inner positions for objGradient.
  for (size_t k = 0; k < inner.jacRow.size(); ++k) {
    const int i = inner.jacRow[k], j = inner.jacCol[k];
    if (i == r_) {
      if (j != t_) jacRowR_.push_back({newCol[static_cast<size_t>(j)], static_cast<int>(k)});
      continue;
    }
    jacKeep_.push_back(static_cast<int>(k));
    jacRow.push_back(newRow[static_cast<size_t>(i)]);
    jacCol.push_back(newCol[static_cast<size_t>(j)]);
  }
  // Hessian entries keep their inner order and count, so hessian can hand the inner values through
  // unchanged.
  for (size_t k = 0; k < inner.hessRow.size(); ++k) {
    hessRow.push_back(newCol[static_cast<size_t>(inner.hessRow[k])]);
    hessCol.push_back(newCol[static_cast<size_t>(inner.hessCol[k])]);
  }
  xin_.assign(static_cast<size_t>(inner.n), 0.0);
  cin_.assign(static_cast<size_t>(inner.m), 0.0);
  jin_.assign(inner.jacRow.size(), 0.0);
}

bool ObjectiveRowModel::at(const double *x) {
  // The same point returns the earlier outcome, including a failure.
  if (have_ && std::equal(x_.begin(), x_.end(), x)) return ok_;
  x_.assign(x, x + n);
  for (int j = 0; j < n; ++j) xin_[static_cast<size_t>(colOf_[static_cast<size_t>(j)])] = x[j];
  // With t at 0, cin_[r] is rest_r(x). This works because t enters row r linearly and no other row
  // at all.
  xin_[static_cast<size_t>(t_)] = 0.0;
  have_ = true;
  // A new point makes the stored Jacobian stale.
  haveJac_ = false;
  ok_ = in_.rows(xin_.data(), cin_.data());
  if (!ok_) {
    evalError_ = in_.lastEvalError();
    return false;
  }
  // Row r holds with t at (rhs - rest) / a; no other row has t.
  xin_[static_cast<size_t>(t_)] = (rhs_ - cin_[static_cast<size_t>(r_)]) / a_;
  // Row r is reported exactly at its right-hand side, because t was chosen to satisfy it.
  cin_[static_cast<size_t>(r_)] = rhs_;
  return true;
}

bool ObjectiveRowModel::innerJacobian() {
  if (!haveJac_) {
    haveJac_ = true;
    // Evaluated at xin_, which already holds the solved t. A failure is also cached until the
    // point changes.
    jacOk_ = in_.jacobian(xin_.data(), jin_.data());
    if (!jacOk_) evalError_ = in_.lastEvalError();
  }
  return jacOk_;
}

bool ObjectiveRowModel::objective(const double *x, double &f) {
  if (!at(x)) return false;
  if (in_.objective(xin_.data(), f)) return true;
  evalError_ = in_.lastEvalError();
  return false;
}

bool ObjectiveRowModel::objGradient(const double *x, double *g) {
  if (!at(x) || !innerJacobian()) return false;
  std::vector<double> gin(static_cast<size_t>(in_.n));
  if (!in_.objGradient(xin_.data(), gin.data())) {
    evalError_ = in_.lastEvalError();
    return false;
  }
  for (int j = 0; j < n; ++j) g[j] = gin[static_cast<size_t>(colOf_[static_cast<size_t>(j)])];
  // t(x) = (rhs - rest_r(x)) / a, so dt/dx_j = -J_rj / a, and the objective is linear in t with
  // coefficient c. Example: c=1, a=2, J_rj=4 gives g_j -= 2. The inner gradient's entry for t is
  // not copied.
  for (const auto &[j, k] : jacRowR_) g[j] -= c_ / a_ * jin_[static_cast<size_t>(k)];
  return true;
}

bool ObjectiveRowModel::rows(const double *x, double *c) {
  if (!at(x)) return false;
  for (int i = 0; i < m; ++i) c[i] = cin_[static_cast<size_t>(rowOf_[static_cast<size_t>(i)])];
  return true;
}

bool ObjectiveRowModel::jacobian(const double *x, double *values) {
  if (!at(x) || !innerJacobian()) return false;
  for (size_t k = 0; k < jacKeep_.size(); ++k) values[k] = jin_[static_cast<size_t>(jacKeep_[k])];
  return true;
}

bool ObjectiveRowModel::hessian(const double *x, double sigma, const double *lambda, double *values) {
  if (!at(x)) return false;
  std::vector<double> lin(static_cast<size_t>(in_.m));
  for (int i = 0; i < m; ++i) lin[static_cast<size_t>(rowOf_[static_cast<size_t>(i)])] = lambda[i];
  // The term c t(x) contributes -sigma c / a times row r's Hessian, which is the same as giving
  // row r that multiplier.
  lin[static_cast<size_t>(r_)] = -sigma * c_ / a_;
  if (in_.hessian(xin_.data(), sigma, lin.data(), values)) return true;
  evalError_ = in_.lastEvalError();
  return false;
}

std::vector<double> ObjectiveRowModel::reduce(const std::vector<double> &xInner) const {
  std::vector<double> x(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) x[static_cast<size_t>(j)] = xInner[static_cast<size_t>(colOf_[static_cast<size_t>(j)])];
  return x;
}

void ObjectiveRowModel::expand(NlpResult &r) {
  // Vectors of the reduced size get the entry of t or row r; others (not
  // given by the run) stay as they are.
  auto widen = [](std::vector<double> &v, const std::vector<int> &of, size_t size, double gap) {
    if (v.size() != of.size()) return;
    std::vector<double> w(size, gap);
    for (size_t k = 0; k < v.size() && k < of.size(); ++k) w[static_cast<size_t>(of[k])] = v[k];
    v = std::move(w);
  };
  const size_t nin = static_cast<size_t>(in_.n), min = static_cast<size_t>(in_.m);
  // The size check must come first because at() reads n entries of r.x. t's value comes from
  // re-evaluating at the returned point, and is 0 when that evaluation fails.
  if (r.x.size() == colOf_.size()) widen(r.x, colOf_, nin, at(r.x.data()) ? xin_[static_cast<size_t>(t_)] : 0.0);
  widen(r.rowActivity, rowOf_, min, rhs_);
  widen(r.rowDual, rowOf_, min, c_ / a_);
  widen(r.reducedCost, colOf_, nin, 0.0);
}

}  // namespace zrnx::nl
