// What a problem keeps of its last solve: the solution vectors in the user's
// columns and rows, the basis, the rays, plus what the user handed in for the
// next solve (a starting basis, starting solutions) and the log file.
//
// The engine adapter fills it after a run; the result functions of the C API
// read it.  Everything here is indexed by the user's columns and rows: the
// auxiliary columns and rows of the reformulations never show.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zrnx {

// Basis statuses (the values of the basis_* constants).
enum BasisStatus : int { kBasisLower = 0, kBasisBasic = 1, kBasisUpper = 2, kBasisSuper = 3 };

// Solve status, solution status, LP and MIP status values (module constants).
enum SolveStatusValue : int { kSolveUnstarted = 0, kSolveStopped = 1, kSolveFailed = 2, kSolveCompleted = 3 };
enum SolStatusValue : int { kSolNotFound = 0, kSolOptimal = 1, kSolFeasible = 2, kSolInfeasible = 3, kSolUnbounded = 4 };
enum LpStatusValue : int {
  kLpUnstarted = 0, kLpOptimal = 1, kLpInfeas = 2, kLpCutoff = 3, kLpUnfinished = 4,
  kLpUnbounded = 5, kLpCutoffInDual = 6, kLpUnsolved = 7, kLpNonconvex = 8
};
enum MipStatusValue : int {
  kMipNotLoaded = 0, kMipLpNotOptimal = 1, kMipLpOptimal = 2, kMipNoSolFound = 3,
  kMipSolution = 4, kMipInfeas = 5, kMipOptimal = 6, kMipUnbounded = 7
};
// Why a run stopped (the stop_* constants).
enum StopReasonValue : int {
  kStopNone = 0, kStopTimeLimit = 1, kStopCtrlC = 2, kStopNodeLimit = 3, kStopIterLimit = 4,
  kStopMipGap = 5, kStopSolLimit = 6, kStopGenericError = 7, kStopMemoryError = 8,
  kStopUser = 9, kStopSolveComplete = 10, kStopNumericalError = 13
};

// A starting solution for the next MIP solve (ZRNXaddmipsol): values for all
// columns (cols empty) or for the listed columns only.
struct MipStart {
  std::vector<int> cols;
  std::vector<double> vals;
  std::string name;
};

// A file that receives the problem's log lines (ZRNXsetlogfile).
class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile &) = delete;
  LogFile &operator=(const LogFile &) = delete;
  ~LogFile() { close(); }
  bool open(const std::string &path);
  void close();
  void write(const char *text, int len);
  bool isOpen() const { return f_ != nullptr; }

 private:
  std::FILE *f_ = nullptr;
};

struct SolveResults {
  // Primal/dual solution of the last LP or QP solve (x per column, slack,
  // dual per row, dj per column); also set by ZRNXloadlpsol.
  bool haveLp = false;
  bool haveDuals = false;  // duals and reduced costs are meaningful
  std::vector<double> x, slack, dual, dj;

  // Best integer solution of the last MIP solve (or loaded by ZRNXloadmipsol).
  bool haveMip = false;
  std::vector<double> mipx, mipslack;

  // Final basis of the last LP solve.
  bool haveBasis = false;
  std::vector<int> rowstat, colstat;

  // Certificates of the last LP solve: a primal ray (unbounded, per column),
  // a dual ray (infeasible, per row); unbvec: the combined index (rows first,
  // then columns) of the column whose ray component makes the problem
  // unbounded, -1 when there is none.
  bool havePrimalRay = false, haveDualRay = false;
  std::vector<double> primalRay, dualRay;
  int unbvec = -1;

  // The interior solution of the last barrier run, kept when crossover
  // (ZRNXcrossoverlpsol) replaces the LP solution by a basic one; barStatus
  // is the solution status of that run.
  bool haveBarrier = false, barHaveDuals = false;
  std::vector<double> barx, barslack, bardual, bardj;
  int barStatus = 0;

  // For the next solve.
  bool haveStartBasis = false;
  std::vector<int> startRowstat, startColstat;
  std::vector<MipStart> mipStarts;

  // The store version the solution belongs to (ProblemStore::version).
  uint64_t version = 0;

  LogFile logfile;

  SolveResults() = default;
  SolveResults(const SolveResults &) = delete;
  SolveResults &operator=(const SolveResults &) = delete;

  // Copies everything but the log file (ZRNXcopyprob).
  void copyFrom(const SolveResults &o);
  // Forgets the solution of the last solve (not the inputs for the next).
  void clearSolution();
};

class ProblemStore;

// Values computed from the store for a given point (engine-independent).
// Objective k at x: coefficients . x + constant (+ 1/2 x'Qx for k = 0).
double objectiveValue(const ProblemStore &s, int k, const double *x);
// slack_i = rhs_i - activity_i (activity with the row's quadratic part).
void computeSlacks(const ProblemStore &s, const double *x, double *slack);
// dj_j = c_j + (Qx)_j - sum_i y_i a_ij, the gradient of objective 0 less the
// rows' contribution; x may be null for a problem without quadratic parts.
void computeReducedCosts(const ProblemStore &s, const double *y, const double *x, double *dj);

}  // namespace zrnx
