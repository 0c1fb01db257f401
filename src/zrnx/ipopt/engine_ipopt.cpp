// One run of Ipopt through its C interface on a convex quadratic model.
#include "ipopt/engine_ipopt.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "core/quadrows.hpp"
#include "core/results.hpp"
#include "ipopt/ipopt_common.hpp"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;
// A point is proven optimal when the objective cannot improve by more than
// this much (relative to max(1, |objective|)) by the multipliers' bound.
constexpr double kProvenGap = 1e-6;

bool isInf(double v) { return v >= kInf || v <= -kInf; }

// The model in the shape the callbacks evaluate: minimise
// sign * (c'x + 1/2 x'Hx) subject to lo <= a_i'x + x'Q_i x <= hi.
// Structures (Jacobian and Hessian positions) are computed once.
struct QuadModel {
  int n = 0, m = 0;
  double sign = 1.0;
  std::vector<double> cost;
  // Objective Hessian H, one entry per stored pair (i <= j), value H[i][j].
  struct HEntry {
    int i, j;
    double v;
    int pos;  // position in the Hessian of the Lagrangian
  };
  std::vector<HEntry> hobj;
  // Jacobian, row by row: columns and the constant (linear) part.
  std::vector<int> jacStart, jacCol;
  std::vector<double> jacLin;
  // Quadratic part of each row: entries c of x'Qx with their positions in
  // the row's Jacobian and in the Hessian of the Lagrangian.
  struct QEntry {
    int row, i, j;
    double c;
    int jpi, jpj;  // Jacobian positions of columns i and j
    int hpos;
  };
  std::vector<QEntry> qent;
  std::vector<char> quadRow;  // whether row r has a quadratic part
  // Hessian of the Lagrangian: lower triangle positions (row >= column).
  std::vector<int> hessRow, hessCol;

  double objective(const double *x) const {
    double f = 0.0;
    for (int j = 0; j < n; ++j) f += cost[static_cast<size_t>(j)] * x[j];
    for (const HEntry &e : hobj) f += (e.i == e.j ? 0.5 : 1.0) * e.v * x[e.i] * x[e.j];
    return f;
  }
  // Gradient of c'x + 1/2 x'Hx (without the sign).
  void gradient(const double *x, double *g) const {
    for (int j = 0; j < n; ++j) g[j] = cost[static_cast<size_t>(j)];
    for (const HEntry &e : hobj) {
      g[e.i] += e.v * x[e.j];
      if (e.i != e.j) g[e.j] += e.v * x[e.i];
    }
  }
  void rowValues(const double *x, double *g) const {
    for (int r = 0; r < m; ++r) {
      double a = 0.0;
      for (int k = jacStart[static_cast<size_t>(r)]; k < jacStart[static_cast<size_t>(r) + 1]; ++k)
        a += jacLin[static_cast<size_t>(k)] * x[jacCol[static_cast<size_t>(k)]];
      g[r] = a;
    }
    for (const QEntry &e : qent) g[e.row] += (e.i == e.j ? 1.0 : 2.0) * e.c * x[e.i] * x[e.j];
  }
  void jacobian(const double *x, double *v) const {
    std::copy(jacLin.begin(), jacLin.end(), v);
    for (const QEntry &e : qent) {
      v[e.jpi] += 2.0 * e.c * x[e.j];
      if (e.i != e.j) v[e.jpj] += 2.0 * e.c * x[e.i];
    }
  }
};

QuadModel buildQuadModel(const EngineModel &em) {
  QuadModel q;
  q.n = em.ncols();
  q.m = em.nrows();
  q.sign = em.sense < 0 ? -1.0 : 1.0;
  q.cost = em.cost;
  std::map<std::pair<int, int>, int> hpos;  // (row >= col) -> position
  auto hessAt = [&](int i, int j) {
    std::pair<int, int> key{std::max(i, j), std::min(i, j)};
    auto [it, added] = hpos.emplace(key, static_cast<int>(hpos.size()));
    return it->second;
  };
  for (const auto &[key, v] : em.q) q.hobj.push_back({key.first, key.second, v, hessAt(key.first, key.second)});

  std::vector<const QMatrix *> rowQ(static_cast<size_t>(q.m), nullptr);
  for (const EngineModel::QuadRow &qr : em.qrows) rowQ[static_cast<size_t>(qr.row)] = &qr.q;
  q.quadRow.assign(static_cast<size_t>(q.m), 0);
  q.jacStart.push_back(0);
  std::map<int, int> where;  // column -> Jacobian position within the current row
  for (int r = 0; r < q.m; ++r) {
    where.clear();
    auto at = [&](int col) {
      auto [it, added] = where.emplace(col, static_cast<int>(q.jacCol.size()));
      if (added) {
        q.jacCol.push_back(col);
        q.jacLin.push_back(0.0);
      }
      return it->second;
    };
    for (const MatEntry &e : em.rows[static_cast<size_t>(r)]) q.jacLin[static_cast<size_t>(at(e.col))] += e.val;
    if (const QMatrix *qm = rowQ[static_cast<size_t>(r)]) {
      q.quadRow[static_cast<size_t>(r)] = 1;
      for (const auto &[key, c] : *qm) {
        int pi = at(key.first), pj = at(key.second);
        q.qent.push_back({r, key.first, key.second, c, pi, pj, hessAt(key.first, key.second)});
      }
    }
    q.jacStart.push_back(static_cast<int>(q.jacCol.size()));
  }
  q.hessRow.resize(hpos.size());
  q.hessCol.resize(hpos.size());
  for (const auto &[key, k] : hpos) {
    q.hessRow[static_cast<size_t>(k)] = key.first;
    q.hessCol[static_cast<size_t>(k)] = key.second;
  }
  return q;
}

// What the callbacks work with during one run.
struct RunState {
  Problem *prob;
  const QuadModel *qm;
  std::chrono::steady_clock::time_point started;
  double timeLimit = kInf;
  int stopReason = 0;
  int iterations = 0;
  std::vector<double> grad;
};

Bool evalF(Index n, Number *x, Bool, Number *f, UserDataPtr data) {
  auto *s = static_cast<RunState *>(data);
  (void)n;
  *f = s->qm->sign * s->qm->objective(x);
  return std::isfinite(*f) ? TRUE : FALSE;
}

Bool evalGradF(Index n, Number *x, Bool, Number *g, UserDataPtr data) {
  auto *s = static_cast<RunState *>(data);
  s->qm->gradient(x, g);
  for (Index j = 0; j < n; ++j) g[j] *= s->qm->sign;
  return TRUE;
}

Bool evalG(Index, Number *x, Bool, Index, Number *g, UserDataPtr data) {
  static_cast<RunState *>(data)->qm->rowValues(x, g);
  return TRUE;
}

Bool evalJacG(Index, Number *x, Bool, Index, Index, Index *iRow, Index *jCol, Number *values,
              UserDataPtr data) {
  const QuadModel &q = *static_cast<RunState *>(data)->qm;
  if (!values) {
    for (int r = 0; r < q.m; ++r)
      for (int k = q.jacStart[static_cast<size_t>(r)]; k < q.jacStart[static_cast<size_t>(r) + 1]; ++k) {
        iRow[k] = r;
        jCol[k] = q.jacCol[static_cast<size_t>(k)];
      }
    return TRUE;
  }
  q.jacobian(x, values);
  return TRUE;
}

Bool evalH(Index, Number *, Bool, Number objFactor, Index, Number *lambda, Bool, Index nele, Index *iRow,
           Index *jCol, Number *values, UserDataPtr data) {
  const QuadModel &q = *static_cast<RunState *>(data)->qm;
  if (!values) {
    std::copy(q.hessRow.begin(), q.hessRow.end(), iRow);
    std::copy(q.hessCol.begin(), q.hessCol.end(), jCol);
    return TRUE;
  }
  std::fill(values, values + nele, 0.0);
  const double f = objFactor * q.sign;
  for (const QuadModel::HEntry &e : q.hobj) values[e.pos] += f * e.v;
  for (const QuadModel::QEntry &e : q.qent) values[e.hpos] += lambda[e.row] * 2.0 * e.c;
  return TRUE;
}

Bool intermediate(Index mode, Index iter, Number obj, Number infPr, Number infDu, Number mu, Number, Number,
                  Number, Number, Index, UserDataPtr data) {
  auto *s = static_cast<RunState *>(data);
  s->iterations = iter;
  try {
    s->prob->log(kMsgInfo, ipoptIterationLine(mode, iter, s->qm->sign * obj, infPr, infDu, mu));
  } catch (...) {
    // A failing message receiver must not unwind through the engine.
  }
  int r = s->prob->interruptReason.load();
  if (r != 0) {
    s->stopReason = r;
    return FALSE;
  }
  if (sigintFlag().load()) {
    s->stopReason = kStopCtrlC;
    return FALSE;
  }
  if (s->timeLimit < kInf &&
      std::chrono::duration<double>(std::chrono::steady_clock::now() - s->started).count() >= s->timeLimit) {
    s->stopReason = kStopTimeLimit;
    return FALSE;
  }
  return TRUE;
}

// How far the objective at x may lie above the optimum, from the multipliers
// (for a convex model, weak duality): with stationarity exact by the
// definition of the reduced costs, f(z) >= f(x) - gap for every feasible z,
// where gap adds |multiplier| times the distance to the limit that the
// multiplier's sign calls for.  Infinite when a multiplier above `tiny`
// calls for a limit that does not exist.
double dualityGap(const EngineModel &em, const std::vector<double> &rowLo, const std::vector<double> &rowHi, double sign,
                  const std::vector<double> &act, const std::vector<double> &dual, const std::vector<double> &x,
                  const std::vector<double> &dj, double tiny) {
  double gap = 0.0;
  auto term = [&](double mult, double value, double lo, double hi) {
    // mult > 0 holds the value at its lower limit (minimisation).
    if (mult > 0.0) {
      if (isInf(lo)) return mult > tiny ? kInf : 0.0;
      return mult * std::max(0.0, value - lo);
    }
    if (mult < 0.0) {
      if (isInf(hi)) return -mult > tiny ? kInf : 0.0;
      return -mult * std::max(0.0, hi - value);
    }
    return 0.0;
  };
  for (size_t i = 0; i < act.size(); ++i) gap += term(sign * dual[i], act[i], rowLo[i], rowHi[i]);
  for (size_t j = 0; j < x.size(); ++j) gap += term(sign * dj[j], x[j], em.collb[j], em.colub[j]);
  return gap;
}

}  // namespace

EngineResult runIpopt(Problem &p, const EngineModel &em, const EngineOptions &o) {
  const auto started = std::chrono::steady_clock::now();
  EngineResult r;
  const QuadModel qm = buildQuadModel(em);
  const size_t n = static_cast<size_t>(qm.n), rws = static_cast<size_t>(qm.m);
  // Row limits; a quadratic row keeps its limits beside the engine row.
  std::vector<double> rowLo(em.rowlb), rowHi(em.rowub);
  for (const EngineModel::QuadRow &qr : em.qrows) {
    rowLo[static_cast<size_t>(qr.row)] = qr.lo;
    rowHi[static_cast<size_t>(qr.row)] = qr.hi;
  }
  std::vector<double> xl(em.collb), xu(em.colub), gl(rowLo), gu(rowHi);
  // Ipopt takes values beyond +-1e19 as infinite.
  for (auto *v : {&xl, &xu, &gl, &gu})
    for (double &b : *v)
      if (isInf(b)) b = b > 0 ? 1e20 : -1e20;

  IpoptHandle h(CreateIpoptProblem(qm.n, xl.data(), xu.data(), qm.m, gl.data(), gu.data(),
                                   static_cast<Index>(qm.jacCol.size()), static_cast<Index>(qm.hessRow.size()), 0,
                                   evalF, evalG, evalGradF, evalJacG, evalH));
  const double feasTol = p.dblControl(ca::kPrimalFeasTol), optTol = p.dblControl(ca::kDualFeasTol);
  const int64_t userIters = p.intControl(ca::kBarIterLimit);
  const int maxIter = static_cast<int>(std::min<int64_t>(userIters, kIpoptIterations));
  h.quiet();
  h.integer("max_iter", maxIter);
  // Tight tolerances: with Ipopt's defaults the point found on lqcp-200 was
  // 3e-6 (relative) above the optimum and its multipliers did not bound the
  // duality gap well enough; these cost two more iterations there and
  // bring the gap to 1e-7.
  h.num("tol", std::min(1e-11, optTol));
  h.num("constr_viol_tol", feasTol);
  h.num("dual_inf_tol", std::min(1e-10, optTol));
  h.num("compl_inf_tol", std::min(1e-11, feasTol));
  if (em.qrows.empty()) {
    h.str("hessian_constant", "yes");
    h.str("jac_c_constant", "yes");
    h.str("jac_d_constant", "yes");
    h.str("mehrotra_algorithm", "yes");
  }

  RunState st{&p, &qm, started, p.dblControl(ca::kTimeLimit), 0, 0, {}};
  SetIntermediateCallback(h.get(), intermediate);

  // Start from the given point, or from 0 moved into the column bounds.
  std::vector<double> x(n, 0.0);
  if (o.startX && o.startX->size() >= n) std::copy_n(o.startX->begin(), n, x.begin());
  for (size_t j = 0; j < n; ++j) x[j] = std::min(std::max(x[j], em.collb[j]), em.colub[j]);
  std::vector<double> g(rws, 0.0), lambda(rws, 0.0), zl(n, 0.0), zu(n, 0.0);
  double obj = 0.0;
  p.log(kMsgInfo, "Interior point (Ipopt) on " + std::to_string(qm.n) + " columns, " + std::to_string(qm.m) +
                      " rows, " + std::to_string(em.qrows.size()) + " quadratic rows");
  const int status = IpoptSolve(h.get(), x.data(), g.data(), &obj, lambda.data(), zl.data(), zu.data(), &st);
  r.time = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  r.barrierIters = st.iterations;

  const bool havePoint = status >= 0 && status != Invalid_Problem_Definition;
  double gap = kInf;
  if (havePoint) {
    // Ipopt may relax bounds by a relative 1e-8: put the point back inside.
    for (size_t j = 0; j < n; ++j) x[j] = std::min(std::max(x[j], em.collb[j]), em.colub[j]);
    r.x = x;
    r.rowAct.assign(rws, 0.0);
    qm.rowValues(x.data(), r.rowAct.data());
    double pinf = 0.0;
    for (size_t i = 0; i < rws; ++i) {
      if (!isInf(rowLo[i])) pinf = std::max(pinf, rowLo[i] - r.rowAct[i]);
      if (!isInf(rowHi[i])) pinf = std::max(pinf, r.rowAct[i] - rowHi[i]);
    }
    r.maxPrimalInfeas = pinf;
    r.objective = em.offset + qm.objective(x.data());
    // Duals: the objective's change per unit of a row limit.  Ipopt's
    // multipliers belong to sign * objective with the Lagrangian f + g'l.
    r.rowDual.resize(rws);
    for (size_t i = 0; i < rws; ++i) r.rowDual[i] = -qm.sign * lambda[i];
    // Reduced costs: gradient less the rows' share, d = grad f - J'y.
    r.colDual.assign(n, 0.0);
    qm.gradient(x.data(), r.colDual.data());
    std::vector<double> jac(qm.jacCol.size());
    qm.jacobian(x.data(), jac.data());
    for (int i = 0; i < qm.m; ++i)
      for (int k = qm.jacStart[static_cast<size_t>(i)]; k < qm.jacStart[static_cast<size_t>(i) + 1]; ++k)
        r.colDual[static_cast<size_t>(qm.jacCol[static_cast<size_t>(k)])] -=
            jac[static_cast<size_t>(k)] * r.rowDual[static_cast<size_t>(i)];
    // Dual infeasibility: a reduced cost of the wrong sign at a column off
    // its bound, measured against the column's distance from the bound.
    double dinf = 0.0;
    for (size_t j = 0; j < n; ++j) {
      double d = qm.sign * r.colDual[j];
      bool atLo = !isInf(em.collb[j]) && x[j] - em.collb[j] <= feasTol * std::max(1.0, std::fabs(em.collb[j]));
      bool atUp = !isInf(em.colub[j]) && em.colub[j] - x[j] <= feasTol * std::max(1.0, std::fabs(em.colub[j]));
      if (atLo && atUp) continue;
      if (atLo) dinf = std::max(dinf, -d);
      else if (atUp) dinf = std::max(dinf, d);
      else dinf = std::max(dinf, std::fabs(d));
    }
    r.maxDualInfeas = dinf;
    gap = dualityGap(em, rowLo, rowHi, qm.sign, r.rowAct, r.rowDual, x, r.colDual, optTol);
  }

  switch (status) {
    case Solve_Succeeded:
      if (r.maxPrimalInfeas <= feasTol && gap <= kProvenGap * std::max(1.0, std::fabs(r.objective))) {
        r.status = EngineStatus::Optimal;
      } else if (r.maxPrimalInfeas <= feasTol) {
        r.status = EngineStatus::Stopped;
        r.stopReason = kStopGenericError;
        char line[160];
        std::snprintf(line, sizeof line, "the duality gap %g of the point found is too large to prove it optimal", gap);
        r.message = line;
      } else {
        r.status = EngineStatus::Stopped;
        r.stopReason = kStopGenericError;
        char line[160];
        std::snprintf(line, sizeof line, "the point found violates the rows by %g, above the tolerance %g",
                      r.maxPrimalInfeas, feasTol);
        r.message = line;
      }
      break;
    case Infeasible_Problem_Detected: r.status = EngineStatus::Infeasible; break;
    case User_Requested_Stop:
      r.status = EngineStatus::Stopped;
      r.stopReason = st.stopReason ? st.stopReason : kStopUser;
      break;
    case Maximum_Iterations_Exceeded:
      r.status = EngineStatus::Stopped;
      if (userIters <= kIpoptIterations) {
        r.stopReason = kStopIterLimit;
      } else {
        r.stopReason = kStopGenericError;
        r.message = "no progress within " + std::to_string(kIpoptIterations) + " iterations";
      }
      break;
    case Maximum_CpuTime_Exceeded:
      r.status = EngineStatus::Stopped;
      r.stopReason = kStopTimeLimit;
      break;
    case Invalid_Problem_Definition:
    case Invalid_Option:
    case Unrecoverable_Exception:
    case NonIpopt_Exception_Thrown:
    case Insufficient_Memory:
    case Internal_Error:
      r.status = EngineStatus::Failed;
      r.message = std::string("The interior-point engine failed: ") + ipoptStatusText(status);
      break;
    default:
      // Ended without a proven answer: no progress.
      r.status = EngineStatus::Stopped;
      r.stopReason = kStopGenericError;
      r.message = ipoptStatusText(status);
      break;
  }
  // A point is reported only when it satisfies the model.
  r.hasPrimal = havePoint && r.maxPrimalInfeas <= feasTol && r.status != EngineStatus::Infeasible;
  r.hasDual = r.hasPrimal && r.status == EngineStatus::Optimal;
  if (!r.hasPrimal) {
    r.x.clear();
    r.rowAct.clear();
  }
  if (!r.hasDual) {
    r.rowDual.clear();
    r.colDual.clear();
  }
  char line[200];
  std::snprintf(line, sizeof line, "Interior point (Ipopt): %s after %d iterations, %.2f s; duality gap %.3g",
                status == Solve_Succeeded ? "optimal" : (status == Infeasible_Problem_Detected ? "locally infeasible"
                                                         : status == User_Requested_Stop ? "stopped"
                                                                                          : ipoptStatusText(status)),
                st.iterations, r.time, gap);
  p.log(kMsgInfo, line);
  return r;
}

}  // namespace zrnx
