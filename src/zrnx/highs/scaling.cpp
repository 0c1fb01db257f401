/*
 * Scales an engine model by powers of two from the store's row and column exponents, and maps
 * results back. The constructor turns exponent e into the factor 2^e (3 gives 8, -2 gives 0.25)
 * for user rows and for continuous or semi-continuous user columns. Every other row and column
 * keeps factor 1, so integer columns stay unscaled. apply rewrites the model into engine variables
 * x/c before it is solved; unscale and toEngine use the same factors to convert between those and
 * the problem's x.
 */
#include "highs/scaling.hpp"

#include <cmath>

#include "zrnx.h"

namespace zrnx {

namespace {

bool isInf(double v) { return v >= ZRNX_INFINITY || v <= -ZRNX_INFINITY; }

// v times f, an infinite v staying as it is.
double times(double v, double f) { return isInf(v) ? v : v * f; }

}  // namespace

ModelScaling::ModelScaling(const ProblemStore &s, const EngineModel &m) {
  if (s.rowScale.empty() && s.colScale.empty()) return;
  row_.assign(static_cast<size_t>(m.nrows()), 1.0);
  col_.assign(static_cast<size_t>(m.ncols()), 1.0);
  // Exponent arrays shorter than the model leave the remaining user rows and columns at factor 1.
  for (int i = 0; i < m.userRows && static_cast<size_t>(i) < s.rowScale.size(); ++i)
    row_[static_cast<size_t>(i)] = std::ldexp(1.0, s.rowScale[static_cast<size_t>(i)]);
  for (int j = 0; j < m.userCols && static_cast<size_t>(j) < s.colScale.size(); ++j) {
    char t = m.coltype[static_cast<size_t>(j)];
    if (t == 'C' || t == 'S') col_[static_cast<size_t>(j)] = std::ldexp(1.0, s.colScale[static_cast<size_t>(j)]);
  }
  // active_ turns true only when some factor differs from 1, so all-zero exponents leave the model
  // unscaled.
  for (double f : row_) active_ = active_ || f != 1.0;
  for (double f : col_) active_ = active_ || f != 1.0;
}

void ModelScaling::apply(EngineModel &m) const {
  if (!active_) return;
  for (int j = 0; j < m.ncols(); ++j) {
    size_t k = static_cast<size_t>(j);
    double c = colFactor(j);
    if (c == 1.0) continue;
    // With engine variable x/c, multiplying the cost and dividing the bounds by c leaves the
    // objective and the feasible set unchanged; infinite bounds stay infinite.
    m.cost[k] *= c;
    m.collb[k] = times(m.collb[k], 1.0 / c);
    m.colub[k] = times(m.colub[k], 1.0 / c);
  }
  for (int i = 0; i < m.nrows(); ++i) {
    size_t k = static_cast<size_t>(i);
    double r = rowFactor(i);
    m.rowlb[k] = times(m.rowlb[k], r);
    m.rowub[k] = times(m.rowub[k], r);
    // Each entry becomes r·a·c and the row limits are multiplied by r, so each constraint keeps
    // its meaning in engine variables.
    for (MatEntry &e : m.rows[k]) e.val *= r * colFactor(e.col);
  }
  for (auto &[key, v] : m.q) v *= colFactor(key.first) * colFactor(key.second);
  for (EngineModel::QuadRow &qr : m.qrows) {
    double r = rowFactor(qr.row);
    qr.lo = times(qr.lo, r);
    qr.hi = times(qr.hi, r);
    for (auto &[key, v] : qr.q) v *= r * colFactor(key.first) * colFactor(key.second);
  }
}

void ModelScaling::unscale(EngineResult &r) const {
  if (!active_) return;
  // Primal values and rays are multiplied back by c and activities divided by r, while duals take
  // the inverse factors.
  for (size_t j = 0; j < r.x.size(); ++j) r.x[j] *= colFactor(static_cast<int>(j));
  for (size_t j = 0; j < r.primalRay.size(); ++j) r.primalRay[j] *= colFactor(static_cast<int>(j));
  for (size_t j = 0; j < r.colDual.size(); ++j) r.colDual[j] /= colFactor(static_cast<int>(j));
  for (size_t i = 0; i < r.rowAct.size(); ++i) r.rowAct[i] /= rowFactor(static_cast<int>(i));
  for (size_t i = 0; i < r.rowDual.size(); ++i) r.rowDual[i] *= rowFactor(static_cast<int>(i));
  for (size_t i = 0; i < r.dualRay.size(); ++i) r.dualRay[i] *= rowFactor(static_cast<int>(i));
}

// Maps a problem point into engine variables, the inverse of unscale's step for x.
std::vector<double> ModelScaling::toEngine(const std::vector<double> &x) const {
  std::vector<double> out(x);
  for (size_t j = 0; j < out.size(); ++j) out[j] /= colFactor(static_cast<int>(j));
  return out;
}

}  // namespace zrnx
