// A local solve of a smooth nonlinear program with Ipopt, fed with the exact
// derivatives of the NlpModel: gradient, Jacobian and Hessian of the
// Lagrangian in the model's fixed sparsity patterns.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "ipopt/ipopt_common.hpp"
#include "nl/nlcallbacks.hpp"
#include "nl/nlpmodel.hpp"
#include "nl/nlsolver.hpp"

namespace zrnx::nl {

namespace {

constexpr double kInf = 1e20;  // the model's infinity; Ipopt takes |v| >= 1e19 as none

// What the callbacks work with during one run.
struct Run {
  NlpModel *model;
  const NlpRunOptions *opt;
  double sense;  // Ipopt minimises sense * f
  std::chrono::steady_clock::time_point started;
  int iterations = 0;
  std::string stopWhy;     // set when the run was asked to stop
  int evalFailures = 0;    // evaluations the model refused
  std::string evalError;   // the first reason it gave
  std::vector<double> lastAccepted;  // the last point whose gradient was asked for

  Bool evaluated(bool ok) {
    if (ok) return TRUE;
    if (evalFailures++ == 0) evalError = model->lastEvalError();
    return FALSE;
  }

  // Whether the run must stop: asked from outside, or out of time.  Checked
  // after each iteration and before each evaluation, so that slow
  // evaluations (a user function) do not hold a stop back for a whole
  // iteration; an evaluation refused for it makes Ipopt end soon after.
  bool stopNow() {
    if (!stopWhy.empty()) return true;
    if (opt->stopRequested && opt->stopRequested()) stopWhy = "interrupted";
    else if (opt->timeLimit > 0.0 &&
             std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= opt->timeLimit)
      stopWhy = "time limit reached";
    return !stopWhy.empty();
  }
};

Run &runOf(UserDataPtr d) { return *static_cast<Run *>(d); }

Bool evalF(Index, Number *x, Bool, Number *f, UserDataPtr d) {
  Run &r = runOf(d);
  if (r.stopNow()) return FALSE;
  double v = 0.0;
  if (!r.model->objective(x, v)) return r.evaluated(false);
  *f = r.sense * v;
  return TRUE;
}

Bool evalGradF(Index n, Number *x, Bool, Number *g, UserDataPtr d) {
  Run &r = runOf(d);
  if (r.stopNow()) return FALSE;
  if (!r.model->objGradient(x, g)) return r.evaluated(false);
  for (Index j = 0; j < n; ++j) g[j] *= r.sense;
  // Ipopt asks for the gradient at the start and at each accepted point:
  // the last of them is the current iterate.
  r.lastAccepted.assign(x, x + n);
  return TRUE;
}

Bool evalG(Index, Number *x, Bool, Index, Number *g, UserDataPtr d) {
  Run &r = runOf(d);
  if (r.stopNow()) return FALSE;
  return r.evaluated(r.model->rows(x, g));
}

Bool evalJacG(Index, Number *x, Bool, Index, Index, Index *iRow, Index *jCol, Number *values, UserDataPtr d) {
  Run &r = runOf(d);
  if (!values) {
    std::copy(r.model->jacRow.begin(), r.model->jacRow.end(), iRow);
    std::copy(r.model->jacCol.begin(), r.model->jacCol.end(), jCol);
    return TRUE;
  }
  if (r.stopNow()) return FALSE;
  return r.evaluated(r.model->jacobian(x, values));
}

Bool evalH(Index, Number *x, Bool, Number objFactor, Index, Number *lambda, Bool, Index, Index *iRow, Index *jCol,
           Number *values, UserDataPtr d) {
  Run &r = runOf(d);
  if (!values) {
    std::copy(r.model->hessRow.begin(), r.model->hessRow.end(), iRow);
    std::copy(r.model->hessCol.begin(), r.model->hessCol.end(), jCol);
    return TRUE;
  }
  if (r.stopNow()) return FALSE;
  return r.evaluated(r.model->hessian(x, objFactor * r.sense, lambda, values));
}

Bool intermediate(Index mode, Index iter, Number obj, Number infPr, Number infDu, Number mu, Number, Number, Number,
                  Number, Index, UserDataPtr d) {
  Run &r = runOf(d);
  r.iterations = iter;
  const NlpRunOptions &o = *r.opt;
  try {
    if (o.log) o.log(ipoptIterationLine(mode, iter, r.sense * obj, infPr, infDu, mu));
    if (r.stopNow()) return FALSE;
    if (o.onIteration && !r.lastAccepted.empty() && o.onIteration(iter, r.lastAccepted.data())) {
      r.stopWhy = "stopped by the caller";
      return FALSE;
    }
    // The engine reports an iteration once it is made (iteration 0 is the
    // starting point): both iteration events fire then.
    if (o.events && iter > 0 && (o.events->iterStart(iter - 1) || o.events->iterEnd(iter))) {
      r.stopWhy = "stopped by an iteration callback";
      return FALSE;
    }
  } catch (...) {
    // Nothing may unwind through the engine: a failing receiver stops the run.
    r.stopWhy = "stopped by a failure of the caller";
    return FALSE;
  }
  return TRUE;
}

// Largest violation of the column bounds and row limits at x, each measured
// against max(1, |limit|); rows are c(x) already evaluated.
double violation(const NlpModel &m, const std::vector<double> &x, const std::vector<double> &c) {
  double worst = 0.0;
  auto add = [&](double v, double lo, double hi) {
    if (lo > -kInf && v < lo) worst = std::max(worst, (lo - v) / std::max(1.0, std::fabs(lo)));
    if (hi < kInf && v > hi) worst = std::max(worst, (v - hi) / std::max(1.0, std::fabs(hi)));
  };
  for (size_t j = 0; j < x.size(); ++j) add(x[j], m.collb[j], m.colub[j]);
  for (size_t i = 0; i < c.size(); ++i) add(c[i], m.rowlb[i], m.rowub[i]);
  return worst;
}

}  // namespace

NlpResult solveWithIpopt(NlpModel &model, const std::vector<double> &x0, const NlpRunOptions &opt) {
  NlpResult res;
  const size_t n = static_cast<size_t>(model.n), m = static_cast<size_t>(model.m);
  std::vector<double> xl(model.collb), xu(model.colub), gl(model.rowlb), gu(model.rowub);
  IpoptHandle h(CreateIpoptProblem(model.n, xl.data(), xu.data(), model.m, gl.data(), gu.data(),
                                   static_cast<Index>(model.jacRow.size()), static_cast<Index>(model.hessRow.size()),
                                   0, evalF, evalG, evalGradF, evalJacG, evalH));
  h.quiet();
  if (opt.maxIterations > 0) h.integer("max_iter", opt.maxIterations);
  h.num("tol", opt.optTol);
  h.num("constr_viol_tol", opt.feasTol);

  Run run{&model, &opt, model.objsense < 0 ? -1.0 : 1.0, std::chrono::steady_clock::now()};
  SetIntermediateCallback(h.get(), intermediate);

  std::vector<double> x(x0);
  x.resize(n, 0.0);
  for (size_t j = 0; j < n; ++j) x[j] = std::min(std::max(x[j], model.collb[j]), model.colub[j]);
  std::vector<double> g(m, 0.0), lambda(m, 0.0), zl(n, 0.0), zu(n, 0.0);
  double obj = 0.0;
  if (opt.log)
    opt.log("Interior point (Ipopt) on " + std::to_string(n) + " columns, " + std::to_string(m) + " rows, " +
            std::to_string(model.jacRow.size()) + " Jacobian and " + std::to_string(model.hessRow.size()) +
            " Hessian entries");
  const int status = IpoptSolve(h.get(), x.data(), g.data(), &obj, lambda.data(), zl.data(), zu.data(), &run);
  res.iterations = run.iterations;

  // The point Ipopt ended at (within bounds it may have relaxed by a
  // relative 1e-8), its rows, objective and multipliers.
  const bool havePoint = status != Invalid_Problem_Definition && status != Invalid_Option &&
                         status != Not_Enough_Degrees_Of_Freedom && status != Insufficient_Memory;
  double viol = kInf;
  if (havePoint) {
    for (size_t j = 0; j < n; ++j) x[j] = std::min(std::max(x[j], model.collb[j]), model.colub[j]);
    std::vector<double> c(m, 0.0);
    double f = 0.0;
    if (model.rows(x.data(), c.data()) && model.objective(x.data(), f)) {
      viol = violation(model, x, c);
      res.x = x;
      res.rowActivity = std::move(c);
      res.objective = f;
      res.feasible = viol <= opt.feasTol;
      // Duals in the convention of the LP solutions: the change of the
      // objective per unit of a row's limit, and the reduced costs as the
      // objective's gradient less the rows' share, grad f - J'y.
      res.rowDual.resize(m);
      for (size_t i = 0; i < m; ++i) res.rowDual[i] = -run.sense * lambda[i];
      res.reducedCost.assign(n, 0.0);
      std::vector<double> jac(model.jacRow.size());
      if (model.objGradient(x.data(), res.reducedCost.data()) && model.jacobian(x.data(), jac.data())) {
        for (size_t k = 0; k < jac.size(); ++k)
          res.reducedCost[static_cast<size_t>(model.jacCol[k])] -= jac[k] * res.rowDual[static_cast<size_t>(model.jacRow[k])];
      } else {
        res.reducedCost.clear();
        res.rowDual.clear();
      }
    }
  }

  std::string why = ipoptStatusText(status);
  switch (status) {
    case Solve_Succeeded:
      res.outcome = res.feasible ? NlpOutcome::LocalOptimal : NlpOutcome::Stopped;
      if (!res.feasible) why = "converged to a point that violates the rows or bounds by more than the tolerance";
      break;
    case Infeasible_Problem_Detected: res.outcome = NlpOutcome::LocallyInfeasible; break;
    case Diverging_Iterates:
      // The iterates grew beyond 1e20 while staying feasible: the objective
      // improves without limit along them.
      res.outcome = res.feasible ? NlpOutcome::Unbounded : NlpOutcome::Stopped;
      if (res.feasible) why = "the objective is unbounded";
      break;
    case User_Requested_Stop:
      res.outcome = NlpOutcome::Stopped;
      why = run.stopWhy.empty() ? "stopped" : run.stopWhy;
      break;
    case Maximum_Iterations_Exceeded:
    case Maximum_CpuTime_Exceeded:
    case Solved_To_Acceptable_Level:
    case Feasible_Point_Found:
    case Search_Direction_Becomes_Too_Small:
    case Restoration_Failed:
    case Error_In_Step_Computation:
      // Ended without convergence; evaluation errors that the run could not
      // step around are the reason where there were any.
      res.outcome = run.evalFailures > 0 && !res.feasible ? NlpOutcome::Error : NlpOutcome::Stopped;
      break;
    default: res.outcome = NlpOutcome::Error; break;
  }
  // A stop ends the run however Ipopt took the evaluations refused for it.
  if (!run.stopWhy.empty() && status != Solve_Succeeded) {
    res.outcome = NlpOutcome::Stopped;
    why = run.stopWhy;
  }
  // A feasible point whose objective is beyond the library's infinity shows
  // an unbounded objective, however the run ended (the cube of a growing
  // column ends Ipopt's step computation before the iterates reach 1e20).
  if (res.feasible && run.sense * res.objective <= -kInf && run.stopWhy.empty()) {
    res.outcome = NlpOutcome::Unbounded;
    why = "the objective is unbounded";
  }
  if (res.outcome == NlpOutcome::Error && run.evalFailures > 0)
    why = "the model could not be evaluated: " + run.evalError;
  else if (res.outcome == NlpOutcome::Error)
    why = std::string("the interior-point engine failed: ") + why;
  res.message = why;
  if (opt.log) {
    char line[200];
    std::snprintf(line, sizeof line, "Interior point (Ipopt): %s after %d iterations, %.2f s", why.c_str(),
                  run.iterations,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - run.started).count());
    opt.log(line);
    if (run.evalFailures > 0 && res.outcome != NlpOutcome::Error)
      opt.log(std::to_string(run.evalFailures) + " evaluations failed and were stepped around; the first: " +
              run.evalError);
  }
  return res;
}

}  // namespace zrnx::nl
