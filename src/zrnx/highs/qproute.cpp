// Which method solves a continuous model with a quadratic objective or
// quadratic rows, and the hand-over from a method that ends without progress
// to the next.
//
// Methods: HiGHS's active-set QP solver (quadratic rows by outer
// approximation, qcqp.cpp), HiGHS's interior point HiPO (quadratic
// objectives only; when its extension library is present) and Ipopt
// (quadratic objectives and rows).  The automatic choice follows what
// bench/qp_sizes.py measured on lqcp-N: the active set finishes some QPs of
// a few dozen columns fastest but stalls on others from 89 columns on, so it
// runs first only on QPs of up to kSmallQpCols columns (or with a starting
// point or basis) and with an iteration cap.  HiPO is the fastest interior
// point, but it ends without progress on some models depending on the
// ordering of its factorisation: with its default ordering (metis) it solves
// lqcp-100 (10,301 columns) and not lqcp-200 (40,601), with amd the other
// way round; so it runs with one ordering and then the other (metis first up
// to kHipoMetisCols columns).  Ipopt comes next: it finishes both, as fast
// as HiPO up to lqcp-100 and slower on lqcp-200.  Models with quadratic
// rows go to Ipopt first: on lqcp-N with its objective as a quadratic row,
// the outer approximation needs 0.3 s at N=10 and 27 s at N=50 (without
// finishing) where Ipopt needs 0.013 s and 0.25 s.  The interior points run only on an objective proven convex: Ipopt
// would otherwise give a local answer.
#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/quadrows.hpp"
#include "core/results.hpp"
#include "highs/hipo.hpp"
#include "highs/qcqp.hpp"
#include "ipopt/engine_ipopt.hpp"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;

// HiPO runs with either of two orderings of its factorisation (each ended
// without progress on one lqcp size that the other solved).
enum class QpMethod { ActiveSet, Hipo, HipoAmd, Ipopt };

// Up to this many columns (and without quadratic rows) a QP goes to the
// active set first in the automatic choice, with at most kActiveSetStall
// iterations per column and row (kActiveSetStallMax at most) before it
// counts as stalled and hands over.
constexpr int kSmallQpCols = 200;
constexpr int kActiveSetStall = 50, kActiveSetStallMax = 100000;
// Up to this many columns HiPO tries its nested-dissection ordering (metis)
// first, beyond it the minimum-degree one (amd).
constexpr int kHipoMetisCols = 20000;
// Largest block of connected columns of the objective whose convexity is
// decided (by a dense factorisation); a larger block keeps the model on the
// active set, which decides convexity itself.
constexpr size_t kConvexBlockCols = 3000;

const char *methodName(QpMethod m) {
  switch (m) {
    case QpMethod::ActiveSet: return "active set";
    case QpMethod::Hipo: return "interior point (HiPO)";
    case QpMethod::HipoAmd: return "interior point (HiPO, AMD ordering)";
    default: return "interior point (Ipopt)";
  }
}

enum class Convexity { Convex, NotConvex, Unknown };

// Convexity of sign * x'Qx, decided block by block over the columns that
// the matrix connects (a separable objective is a block per column).
Convexity objectiveConvexity(const QMatrix &q, int sign) {
  std::map<int, int> parent;
  auto find = [&](int c) {
    while (parent[c] != c) c = parent[c] = parent[parent[c]];
    return c;
  };
  for (const auto &[key, v] : q) {
    parent.emplace(key.first, key.first);
    parent.emplace(key.second, key.second);
    int a = find(key.first), b = find(key.second);
    if (a != b) parent[a] = b;
  }
  std::map<int, QMatrix> blocks;
  std::map<int, size_t> sizes;
  for (auto &[c, par] : parent) ++sizes[find(c)];
  for (const auto &[key, v] : q) blocks[find(key.first)][key] = v;
  Convexity out = Convexity::Convex;
  for (const auto &[root, block] : blocks) {
    if (sizes[root] == 1) {
      if (sign * block.begin()->second < 0.0) return Convexity::NotConvex;
      continue;
    }
    if (sizes[root] > kConvexBlockCols) {
      out = Convexity::Unknown;
      continue;
    }
    if (!isConvexQuadratic(block, sign)) return Convexity::NotConvex;
  }
  return out;
}

class QpRouter {
 public:
  QpRouter(Problem &p, const EngineModel &m, const EngineOptions &o) : p_(p), m_(m), o_(o) {}
  EngineResult run();

 private:
  std::vector<QpMethod> chain();
  EngineResult runMethod(QpMethod method);
  bool infeasibleConfirmed();

  Problem &p_;
  const EngineModel &m_;
  const EngineOptions &o_;
  // The automatic choice tries the active set first with an iteration cap.
  bool capActiveSet_ = false;
};

std::vector<QpMethod> QpRouter::chain() {
  const int choice = static_cast<int>(p_.intControl(ca::kQpAlgorithm));
  const bool quadRows = !m_.qrows.empty();
  Convexity convex = m_.q.empty() ? Convexity::Convex : objectiveConvexity(m_.q, m_.sense);
  if (convex != Convexity::Convex) {
    if (choice > 1)
      p_.log(kMsgWarning, convex == Convexity::Unknown
                              ? "The objective is too large to prove convex here: the active-set solver runs"
                              : "The quadratic objective is not convex: the interior-point solvers cannot run");
    return {QpMethod::ActiveSet};
  }
  std::vector<QpMethod> order;
  const bool warm = o_.startX || (o_.startRowstat && o_.startColstat) || !o_.startCols.empty();
  if (choice == 0 && !quadRows && (m_.ncols() <= kSmallQpCols || warm)) {
    order.push_back(QpMethod::ActiveSet);
    capActiveSet_ = true;
  }
  if (!quadRows && hipoAvailable()) {
    const bool large = m_.ncols() > kHipoMetisCols;
    order.push_back(large ? QpMethod::HipoAmd : QpMethod::Hipo);
    order.push_back(large ? QpMethod::Hipo : QpMethod::HipoAmd);
  }
  order.push_back(QpMethod::Ipopt);
  order.push_back(QpMethod::ActiveSet);
  if (choice == 2 && (quadRows || !hipoAvailable()))
    p_.log(kMsgWarning, quadRows ? "HiPO does not take quadratic rows: the next method runs"
                                 : "HiPO is not available (install highspy-extras): the next method runs");
  // The chosen method first, then the others in the automatic order.
  std::vector<QpMethod> out;
  auto add = [&](QpMethod m) {
    if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
  };
  if (choice == 1) add(QpMethod::ActiveSet);
  if (choice == 3) add(QpMethod::Ipopt);
  if (choice == 2)
    for (QpMethod m : order)
      if (m == QpMethod::Hipo || m == QpMethod::HipoAmd) add(m);
  for (QpMethod m : order) add(m);
  return out;
}

EngineResult QpRouter::runMethod(QpMethod method) {
  switch (method) {
    case QpMethod::ActiveSet: {
      if (!capActiveSet_) return runHighsModel(p_, m_, o_);
      EngineOptions o = o_;
      o.qpIterations = static_cast<int>(
          std::min<int64_t>(kActiveSetStallMax, int64_t{kActiveSetStall} * (m_.ncols() + m_.nrows())));
      EngineResult r = runHighsModel(p_, m_, o);
      if (r.status == EngineStatus::Stopped && r.stopReason == kStopIterLimit) {
        r.stopReason = kStopGenericError;
        r.message = "stalled after " + std::to_string(o.qpIterations) + " iterations";
        r.hasPrimal = r.hasDual = false;
      }
      return r;
    }
    case QpMethod::Hipo:
    case QpMethod::HipoAmd: {
      EngineOptions o = o_;
      o.hipo = true;
      o.hipoOrdering = method == QpMethod::HipoAmd ? "amd" : "metis";
      o.startRowstat = o.startColstat = nullptr;
      return runHighs(p_, m_, o);
    }
    default: return runIpopt(p_, m_, o_);
  }
}

// An interior point's "infeasible" is checked by the active set on the
// model without its objective (for a QP, an LP).
bool QpRouter::infeasibleConfirmed() {
  EngineModel feas = m_;
  feas.q.clear();
  std::fill(feas.cost.begin(), feas.cost.end(), 0.0);
  EngineOptions o;
  EngineResult r = runHighsModel(p_, feas, o);
  return r.status == EngineStatus::Infeasible;
}

EngineResult QpRouter::run() {
  const std::vector<QpMethod> methods = chain();
  const double limit = p_.dblControl(ca::kTimeLimit);
  double time = 0.0;
  int64_t simplex = 0, barrier = 0;
  {
    std::string line = "Quadratic model: " + std::to_string(m_.ncols()) + " columns, " +
                       std::to_string(m_.nrows()) + " rows; methods in turn:";
    for (size_t k = 0; k < methods.size(); ++k) line += std::string(k ? ", " : " ") + methodName(methods[k]);
    p_.log(kMsgInfo, line);
  }
  EngineResult r;
  for (size_t k = 0; k < methods.size(); ++k) {
    {
      ControlOverride timeLeft(p_, ca::kTimeLimit, limit < kInf ? std::max(0.0, limit - time) : kInf);
      r = runMethod(methods[k]);
    }
    time += r.time;
    simplex += r.simplexIters;
    barrier += r.barrierIters;
    const bool last = k + 1 == methods.size();
    std::string why;
    if (r.status == EngineStatus::Infeasible && methods[k] != QpMethod::ActiveSet) {
      if (infeasibleConfirmed()) break;
      why = "reported the model infeasible, but it has a feasible point";
    } else if (r.status == EngineStatus::Failed || (r.status == EngineStatus::Stopped && r.stopReason == kStopGenericError)) {
      why = r.message.empty() ? "made no progress" : "made no progress (" + r.message + ")";
    } else {
      break;
    }
    if (last) {
      if (r.status == EngineStatus::Infeasible) {
        // Not proven: report the run as ended without an answer.
        r.status = EngineStatus::Stopped;
        r.stopReason = kStopGenericError;
        r.hasPrimal = r.hasDual = r.hasDualRay = false;
      }
      break;
    }
    if (p_.interruptReason.load() || sigintFlag().load() || (limit < kInf && time >= limit)) {
      r.status = EngineStatus::Stopped;
      r.stopReason = p_.interruptReason.load() ? p_.interruptReason.load()
                     : sigintFlag().load()    ? kStopCtrlC
                                              : kStopTimeLimit;
      break;
    }
    p_.log(kMsgWarning, std::string("The ") + methodName(methods[k]) + " " + why + "; the " +
                            methodName(methods[k + 1]) + " runs instead");
  }
  r.time = time;
  r.simplexIters = simplex;
  r.barrierIters = barrier;
  return r;
}

}  // namespace

EngineResult runEngineModel(Problem &p, const EngineModel &m, const EngineOptions &o) {
  if ((m.q.empty() && m.qrows.empty()) || m.isMip()) return runHighsModel(p, m, o);
  return QpRouter(p, m, o).run();
}

}  // namespace zrnx
