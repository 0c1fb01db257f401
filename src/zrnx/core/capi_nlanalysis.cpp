// C entry points of the nonlinear component that solve, prepare and examine
// a problem with nonlinear formulas: the solve itself, building its model,
// cascading determined columns, resetting and restarting, and the checks of
// a point (nl/validate.hpp).
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/capi.hpp"
#include "core/reformulate.hpp"
#include "nl/nlpmodel.hpp"
#include "nl/nlstore.hpp"
#include "nl/validate.hpp"

using namespace zrnx;

namespace {

CaValue &slot(NlProblem &nl, int id) { return nl.values[caIndex(findCa(id))]; }

template <class F>
int callNlModel(ZRNLprob h, F &&f) {
  return callNl(h, [&](NlProblem &nl) {
    nl.store.attach(nl.prob);
    f(nl, *nl.prob);
  });
}

[[noreturn]] void unsupported(const char *function, const char *what) {
  fail(kErrUnsupported, "%s: %s is not supported yet", function, what);
}

// The solution of the last solve; fails naming the function without one.
const std::vector<double> &solution(const Problem &p, const char *function) {
  if (!p.results.haveLp || p.results.x.size() != static_cast<size_t>(p.store.ncols()))
    fail(kErrArgument, "%s: the problem has no solution to examine; solve it first", function);
  return p.results.x;
}

// A report line of these calls goes where a solve's log goes, when the
// problem's output is on.
void report(Problem &p, const std::string &line) {
  if (p.intControl(ca::kOutput) == 0) return;
  p.log(kMsgInfo, line);
  p.flushLog();
}

std::string rowName(const Problem &p, int i) { return p.store.names(kNamesRow).get(i); }
std::string colName(const Problem &p, int j) { return p.store.names(kNamesCol).get(j); }

// The determined columns (records with a determining row) in an order in
// which each one's row refers only to determined columns that come before
// it.  Fails on a cycle.
std::vector<int> cascadeOrder(const Problem &p, const NlStore &s, const nl::NlpModel &m, const char *function) {
  std::vector<int> detrow(static_cast<size_t>(m.n), -1);
  for (const auto &[col, v] : s.data().vars)
    if (v.detrow >= 0 && v.detrow < m.m) detrow[static_cast<size_t>(col)] = v.detrow;
  std::vector<std::vector<int>> rowCols(static_cast<size_t>(m.m));
  for (size_t k = 0; k < m.jacRow.size(); ++k) rowCols[static_cast<size_t>(m.jacRow[k])].push_back(m.jacCol[k]);
  std::vector<int> order, state(static_cast<size_t>(m.n), 0);  // 0 new, 1 on the path, 2 placed
  std::function<void(int)> visit = [&](int j) {
    state[static_cast<size_t>(j)] = 1;
    for (int k : rowCols[static_cast<size_t>(detrow[static_cast<size_t>(j)])]) {
      if (k == j || detrow[static_cast<size_t>(k)] < 0 || state[static_cast<size_t>(k)] == 2) continue;
      if (state[static_cast<size_t>(k)] == 1)
        fail(kErrArgument, "%s: the determining rows of columns %s and %s depend on each other", function,
             colName(p, j).c_str(), colName(p, k).c_str());
      visit(k);
    }
    state[static_cast<size_t>(j)] = 2;
    order.push_back(j);
  };
  for (int j = 0; j < m.n; ++j)
    if (detrow[static_cast<size_t>(j)] >= 0 && state[static_cast<size_t>(j)] == 0) visit(j);
  return order;
}

}  // namespace

// ---- solving and building ---------------------------------------------------------

// A nonlinear problem solves the way its problem does (ZRNXoptimize routes
// one with nonlinear formulas to the nonlinear solvers).
ZRNX_EXPORT int ZRNLnlpoptimize(ZRNLprob nlprob, const char *flags) {
  return callNlModel(nlprob, [&](NlProblem &, Problem &p) {
    if (ZRNXoptimize(&p, flags, nullptr, nullptr) != 0) fail(p.lastErrorCode(), "%s", p.lastError().c_str());
  });
}

// Builds the model (every formula compiled, the derivative patterns fixed)
// and marks the problem built, state bit 0.
ZRNX_EXPORT int ZRNLconstruct(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &nl, Problem &p) {
    std::unique_ptr<nl::NlpModel> m = nl::NlpModel::build(p);
    slot(nl, ca::kNlState).i |= 1;
    report(p, strf("Nonlinear model: %d rows, %d columns, %lld nonlinear coefficients, %zu derivatives, "
                          "%zu second derivatives",
                          m->m, m->n, static_cast<long long>(nl.store.ncoefs()), m->jacRow.size(), m->hessRow.size()));
  });
}

ZRNX_EXPORT int ZRNLpresolve(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &, Problem &) { unsupported("ZRNLpresolve", "presolving a nonlinear problem"); });
}

ZRNX_EXPORT int ZRNLscaling(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &, Problem &) { unsupported("ZRNLscaling", "scaling a nonlinear problem"); });
}

ZRNX_EXPORT int ZRNLupdatelinearization(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &, Problem &) {
    unsupported("ZRNLupdatelinearization", "keeping a linearization between solves");
  });
}

ZRNX_EXPORT int ZRNLfixpenalties(ZRNLprob nlprob, int *status) {
  return callNlModel(nlprob, [&](NlProblem &, Problem &) {
    if (status) *status = 0;
    unsupported("ZRNLfixpenalties", "fixing the penalty columns of the linearization");
  });
}

// ---- cascading ------------------------------------------------------------------------

ZRNX_EXPORT int ZRNLcascadeorder(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &nl, Problem &p) {
    std::unique_ptr<nl::NlpModel> m = nl::NlpModel::build(p);
    std::string text;
    for (int j : cascadeOrder(p, nl.store, *m, "ZRNLcascadeorder")) text += (text.empty() ? "" : ", ") + colName(p, j);
    report(p, "Cascade order: " + (text.empty() ? std::string("no determined columns") : text));
  });
}

// Recomputes each determined column from its determining row, in cascade
// order, at the current point (the solution, or the initial values): the
// value that makes the row hold when the row is an equality in which the
// column enters linearly.  The results go into the records' values.
ZRNX_EXPORT int ZRNLcascade(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &nl, Problem &p) {
    std::unique_ptr<nl::NlpModel> m = nl::NlpModel::build(p);
    const std::vector<int> order = cascadeOrder(p, nl.store, *m, "ZRNLcascade");
    std::vector<double> x(static_cast<size_t>(m->n), 0.0);
    if (p.results.haveLp && p.results.x.size() == x.size()) x = p.results.x;
    else
      for (const auto &[col, v] : nl.store.data().vars) x[static_cast<size_t>(col)] = v.initial;
    std::vector<double> c0(static_cast<size_t>(m->m)), c1(static_cast<size_t>(m->m));
    for (int j : order) {
      const int r = nl.store.var(j).detrow;
      const size_t jj = static_cast<size_t>(j), rr = static_cast<size_t>(r);
      if (m->rowlb[rr] != m->rowub[rr])
        fail(kErrArgument, "ZRNLcascade: row %s that determines column %s is not an equality", rowName(p, r).c_str(),
             colName(p, j).c_str());
      x[jj] = 0.0;
      bool ok = m->rows(x.data(), c0.data());
      x[jj] = 1.0;
      ok = ok && m->rows(x.data(), c1.data());
      if (!ok) fail(kErrGeneric, "ZRNLcascade: %s", m->lastEvalError().c_str());
      const double a = c1[rr] - c0[rr];
      x[jj] = 2.0;
      ok = m->rows(x.data(), c1.data());
      if (!ok || a == 0.0 || std::fabs(c1[rr] - c0[rr] - 2.0 * a) > 1e-9 * std::max(1.0, std::fabs(c0[rr])))
        fail(kErrArgument, "ZRNLcascade: column %s does not enter its determining row %s linearly",
             colName(p, j).c_str(), rowName(p, r).c_str());
      x[jj] = (m->rowlb[rr] - c0[rr]) / a;
      nl.store.varForChange(j).value = x[jj];
    }
  });
}

// ---- resetting and restarting ---------------------------------------------------------

// Back to the state before any solve: the records' values to their initial
// values, their histories, convergence marks and deltas cleared, the
// results and the nonlinear status, objective and iterations reset.
ZRNX_EXPORT int ZRNLreinitialize(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &nl, Problem &p) {
    p.checkNotInCallback();
    std::vector<int> cols;
    for (const auto &[col, v] : nl.store.data().vars) cols.push_back(col);
    for (int col : cols) {
      NlVar &v = nl.store.varForChange(col);
      v.value = v.initial;
      v.history = v.converged = v.delta = v.penaltydelta = 0;
      v.oldvalue = 0.0;
    }
    p.resetResults();
    for (int id : {ca::kNlStatus, ca::kNlState, ca::kNlIterations}) slot(nl, id).i = 0;
    slot(nl, ca::kNlObjVal).d = 0.0;
  });
}

// The solution becomes the initial values of the next solve.
ZRNX_EXPORT int ZRNLsetcurrentiv(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &nl, Problem &p) {
    const std::vector<double> x = solution(p, "ZRNLsetcurrentiv");
    for (int j = 0; j < static_cast<int>(x.size()); ++j) nl.store.varForChange(j).initial = x[static_cast<size_t>(j)];
  });
}

// ---- checks of a point ----------------------------------------------------------------

ZRNX_EXPORT int ZRNLvalidatevector(ZRNLprob nlprob, const double *x, double *suminf, double *sumscaledinf,
                                   double *objective) {
  return callNlModel(nlprob, [&](NlProblem &, Problem &p) {
    need(x, "solution");
    std::unique_ptr<nl::NlpModel> m = nl::NlpModel::build(p);
    for (int j = 0; j < m->n; ++j)
      if (!std::isfinite(x[j])) fail(kErrArgument, "The value of column %s is not a finite number", colName(p, j).c_str());
    const nl::Infeasibility r = nl::checkPoint(*m, x);
    if (suminf) *suminf = r.suminf;
    if (sumscaledinf) *sumscaledinf = r.sumscaledinf;
    if (objective) *objective = r.objective;
  });
}

// The solution: its infeasibilities into the attributes, a log line naming
// the worst violation.
ZRNX_EXPORT int ZRNLvalidate(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &nl, Problem &p) {
    const std::vector<double> &x = solution(p, "ZRNLvalidate");
    std::unique_ptr<nl::NlpModel> m = nl::NlpModel::build(p);
    const nl::Infeasibility r = nl::checkPoint(*m, x.data());
    slot(nl, ca::kNlValidSumInf).d = r.suminf;
    slot(nl, ca::kNlValidScaledInf).d = r.sumscaledinf;
    std::string worst = r.worst < 0       ? "none"
                        : r.worst < m->m ? "row " + rowName(p, r.worst)
                                          : "column " + colName(p, r.worst - m->m);
    report(p, strf("Validation: objective %.10g, sum of infeasibilities %g (scaled %g), largest %g (%s)",
                          r.objective, r.suminf, r.sumscaledinf, r.maxinf, worst.c_str()));
  });
}

// One row at the solution: its value, its bounds and its violation, logged.
ZRNX_EXPORT int ZRNLvalidaterow(ZRNLprob nlprob, int row) {
  return callNlModel(nlprob, [&](NlProblem &, Problem &p) {
    p.store.checkRow(row);
    const std::vector<double> &x = solution(p, "ZRNLvalidaterow");
    std::unique_ptr<nl::NlpModel> m = nl::NlpModel::build(p);
    std::vector<double> c(static_cast<size_t>(m->m));
    if (!m->rows(x.data(), c.data())) fail(kErrGeneric, "ZRNLvalidaterow: %s", m->lastEvalError().c_str());
    const size_t r = static_cast<size_t>(row);
    double lo = m->rowlb[r], hi = m->rowub[r], v = c[r];
    double viol = std::max({0.0, lo > -1e20 ? lo - v : 0.0, hi < 1e20 ? v - hi : 0.0});
    report(p, strf("Row %s: value %.10g, bounds [%g, %g], violation %g", rowName(p, row).c_str(), v, lo, hi, viol));
  });
}

// The KKT conditions at the solution with its multipliers (nl/validate.hpp).
// mode 0 takes the reduced costs of the solution, 1 computes them from the
// duals (and updatemult 1 stores those).  violtarget <= 0 uses the nonlinear
// optimality tolerance.  The residuals go into attributes 12180 to 12183.
ZRNX_EXPORT int ZRNLvalidatekkt(ZRNLprob nlprob, int mode, int respectbasis, int updatemult, double violtarget) {
  return callNlModel(nlprob, [&](NlProblem &nl, Problem &p) {
    if (mode != 0 && mode != 1) fail(kErrArgument, "ZRNLvalidatekkt: the mode %d is not valid: 0 or 1", mode);
    if (respectbasis != 0) unsupported("ZRNLvalidatekkt", "reading the active set from a basis");
    if (updatemult != 0 && updatemult != 1)
      fail(kErrArgument, "ZRNLvalidatekkt: updatemult %d is not valid: 0 or 1", updatemult);
    if (!std::isfinite(violtarget)) fail(kErrArgument, "ZRNLvalidatekkt: the violation target is not a finite number");
    const std::vector<double> &x = solution(p, "ZRNLvalidatekkt");
    if (!p.results.haveDuals) fail(kErrArgument, "ZRNLvalidatekkt: the solution has no multipliers");
    const double target = violtarget > 0.0 ? violtarget : slot(nl, ca::kNlOptTol).d;
    std::unique_ptr<nl::NlpModel> m = nl::NlpModel::build(p);
    nl::KktResiduals r = nl::checkKkt(*m, x.data(), p.results.dual.data(), mode == 0 ? p.results.dj.data() : nullptr,
                                      slot(nl, ca::kNlFeasTol).d, target);
    if (mode == 1 && updatemult == 1) p.results.dj = std::move(r.dj);
    slot(nl, ca::kNlKktPrimal).d = r.primal;
    slot(nl, ca::kNlKktStationarity).d = r.stationarity;
    slot(nl, ca::kNlKktComplementarity).d = r.complementarity;
    slot(nl, ca::kNlKktMet).i = r.met ? 1 : 0;
    report(p, strf("KKT conditions %s (target %g): primal %g, stationarity %g, complementarity %g",
                          r.met ? "met" : "not met", target, r.primal, r.stationarity, r.complementarity));
  });
}

// ---- reports ------------------------------------------------------------------------------

ZRNX_EXPORT int ZRNLprintmemory(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &nl, Problem &p) {
    const NlData &d = nl.store.data();
    size_t tokens = 0, coefs = 0;
    for (const auto &[r, cs] : d.rows)
      for (const NlCoef &c : cs) {
        ++coefs;
        tokens += c.formula.type.size();
      }
    const size_t bytes = coefs * sizeof(NlCoef) + tokens * (sizeof(int) + sizeof(double)) +
                         d.vars.size() * (sizeof(NlVar) + sizeof(int)) + d.rowStatus.size() * 2 * sizeof(int);
    report(p, strf("Nonlinear memory: %zu coefficients with %zu formula tokens, %zu variable records, "
                          "%zu row statuses, %d user functions: about %zu bytes",
                          coefs, tokens, d.vars.size(), d.rowStatus.size(), nl.store.nuserfuncs(), bytes));
  });
}

ZRNX_EXPORT int ZRNLprintevalinfo(ZRNLprob nlprob) {
  return callNlModel(nlprob, [&](NlProblem &nl, Problem &p) {
    std::unique_ptr<nl::NlpModel> m = nl::NlpModel::build(p);
    int nonlinearRows = 0;
    for (char lin : m->rowIsLinear) nonlinearRows += lin ? 0 : 1;
    report(p, strf("Evaluation: %d of %d rows nonlinear, %lld coefficients, %d user functions; "
                          "first derivatives in %zu places, second derivatives in %zu (exact)",
                          nonlinearRows, m->m, static_cast<long long>(nl.store.ncoefs()), nl.store.nuserfuncs(),
                          m->jacRow.size(), m->hessRow.size()));
  });
}
