// The engine adapter: one run of HiGHS on an engine model.  This header and
// engine_highs.cpp are the only places that know HiGHS; the solve driver
// (driver.cpp) sees only what is declared here.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/problem.hpp"
#include "core/reformulate.hpp"

namespace zrnx {

enum class EngineStatus {
  Optimal,
  Infeasible,
  Unbounded,
  InfeasibleOrUnbounded,
  Cutoff,      // the objective cutoff was reached
  Stopped,     // a limit or an interrupt ended the run (see stopReason)
  NotConvex,   // the quadratic objective is not convex
  Failed       // the engine reported an error (see message)
};

class ModelScaling;  // highs/scaling.hpp

struct EngineOptions {
  // 0: the LP algorithm control decides; 'p' primal simplex, 'd' dual
  // simplex, 'b' barrier.
  char algorithm = 0;
  bool noPresolve = false;
  // >= 0: at most this many simplex iterations (instead of the control).
  int64_t iterLimit = -1;
  // No engine log for this run.
  bool quiet = false;
  // A starting basis in the user's rows and columns (basis_* values), used
  // when the engine model is the user's LP itself.
  const std::vector<int> *startRowstat = nullptr, *startColstat = nullptr;
  // A starting solution: all engine columns (startX), or sparse values.
  const std::vector<double> *startX = nullptr;
  std::vector<int> startCols;
  std::vector<double> startVals;
  // Run HiGHS's interior-point solver HiPO (only when hipoAvailable()).
  bool hipo = false;
  // HiPO's fill-reducing ordering ("metis", "amd", "rcm"); null: its default.
  const char *hipoOrdering = nullptr;
  // Iteration limit of the active-set QP solver (0: none); reaching it ends
  // the run as stopped by the iteration limit.
  int qpIterations = 0;
  // Set when the run solves the user's own model (not a relaxation or a part
  // of it): each new MIP incumbent fires the intsol callbacks, its columns
  // brought back to the user's units with these factors.
  const ModelScaling *incumbentScaling = nullptr;
};

struct EngineResult {
  EngineStatus status = EngineStatus::Failed;
  int stopReason = 0;  // stop_* value when status is Stopped
  std::string message;  // what went wrong when Failed
  bool hasPrimal = false;  // x and rowAct hold a feasible point
  bool hasDual = false;    // rowDual and colDual hold duals
  std::vector<double> x, rowAct, rowDual, colDual;  // engine columns and rows
  bool hasBasis = false;
  std::vector<int> rowstat, colstat;  // basis_* values
  bool hasPrimalRay = false, hasDualRay = false;
  std::vector<double> primalRay, dualRay;
  double objective = 0.0, bestBound = 0.0, gap = 0.0;
  double maxPrimalInfeas = 0.0, maxDualInfeas = 0.0;
  int64_t simplexIters = 0, barrierIters = 0, nodes = 0;
  int64_t activeNodes = 0;  // nodes left open when a branch-and-bound stopped
  int mipSolutions = 0;
  double time = 0.0;
};

// Set by the SIGINT handler of the driver; every running engine checks it.
std::atomic<int> &sigintFlag();

// While one lives, SIGINT only sets sigintFlag() (cleared by the outermost
// guard when it starts); the previous action comes back after the outermost.
class SigintGuard {
 public:
  SigintGuard();
  SigintGuard(const SigintGuard &) = delete;
  SigintGuard &operator=(const SigintGuard &) = delete;
  ~SigintGuard();
};

// Runs HiGHS on the model with the problem's controls.  Log lines go to
// p.log(); the run stops early when p.interruptReason or sigintFlag() is set.
EngineResult runHighs(Problem &p, const EngineModel &m, const EngineOptions &o);

// Text of the engine's version, for the banner of a run.
std::string engineVersion();

// A linear program kept in one engine instance across many solves: the
// library's own branch-and-bound solves its node LPs on it.  Between solves
// the column and row limits change and rows are added; each solve starts
// from the basis the engine holds (the last solve's, or one set), with the
// dual simplex.  The model is taken as continuous (integrality is the
// caller's) and must be linear.  Interrupts, SIGINT and the checktime
// callbacks stop a solve as in runHighs.
class NodeLp {
 public:
  NodeLp(Problem &p, const EngineModel &m);
  NodeLp(const NodeLp &) = delete;
  NodeLp &operator=(const NodeLp &) = delete;
  ~NodeLp();

  int ncols() const;
  int nrows() const;
  void setColBounds(const std::vector<double> &lb, const std::vector<double> &ub);
  // Limits of rows first .. first + lo.size() - 1.
  void setRowBounds(int first, const std::vector<double> &lo, const std::vector<double> &hi);
  // Appends a row (entries sorted or not, no repeated column); returns its index.
  int addRow(double lo, double hi, const std::vector<MatEntry> &entries);
  // The basis the engine holds (basis_* values); false when it has none.
  bool getBasis(std::vector<int> &colstat, std::vector<int> &rowstat) const;
  // Rows beyond rowstat's size start basic.
  void setBasis(const std::vector<int> &colstat, const std::vector<int> &rowstat);

  struct Outcome {
    EngineStatus status = EngineStatus::Failed;  // Optimal, Infeasible, Unbounded, Stopped or Failed
    int stopReason = 0;
    double objective = 0.0;  // with the model's sense and offset
    int64_t iterations = 0;
  };
  // timeLimit: seconds this solve may take (ZRNX_INFINITY: none);
  // At most iterLimit simplex iterations (negative: the problem's ITERLIMIT),
  // then Stopped with stop_iterlimit, the objective the dual simplex's bound
  // so far.
  Outcome solve(double timeLimit, int64_t iterLimit = -1);
  // The last solve's primal values and row activities (engine columns/rows).
  const std::vector<double> &x() const;
  const std::vector<double> &rowActivity() const;
  const std::vector<double> &rowDual() const;
  const std::vector<double> &colDual() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zrnx
