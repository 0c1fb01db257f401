// The objects behind ZRNXprob and ZRNLprob.
//
// A problem owns its store (core/store.hpp), one value slot per control and
// attribute of the table (core/catable.hpp), the snapshots of attributes per
// solved objective, its message callbacks and its last error.  An engine
// adapter reads `store` and the controls, and writes results back through
// setAttrib*/the result members.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/callbacks.hpp"
#include "core/catable.hpp"
#include "core/results.hpp"
#include "core/store.hpp"
#include "core/tunemethod.hpp"
#include "nl/nlstore.hpp"
#include "tree/cutpool.hpp"
#include "tree/treeapi.hpp"
#include "zrnx.h"

namespace zrnx {

// The value of one control or attribute.
struct CaValue {
  int64_t i = 0;
  double d = 0.0;
  std::string s;
  void *p = nullptr;
};

// Fills a slot vector with the defaults of the table.
std::vector<CaValue> caDefaults();

// The message type of a log line (msgtype of the callbacks).
enum MsgType : int { kMsgInfo = 1, kMsgWarning = 3, kMsgError = 4 };

struct IisList;  // highs/iis.hpp

}  // namespace zrnx

struct zrnl_problem;
namespace zrnx::nl {
struct Multistart;
}

struct zrnx_problem {
  static constexpr uint64_t kMagic = 0x5a524e5850524f42ull;  // "ZRNXPROB"
  uint64_t magic = kMagic;

  zrnx::ProblemStore store;
  std::vector<zrnx::CaValue> values;  // one slot per table entry (controls and attributes)
  // Attribute slots of each solved objective (index = solve index).
  std::vector<std::vector<zrnx::CaValue>> objSolveValues;

  zrnl_problem *nl = nullptr;  // the nonlinear problem on top of this one, if any

  // What the last solve left and what the next one starts from.
  zrnx::SolveResults results;

  // The IIS found by the last infeasibility analysis (highs/iis.hpp).
  std::shared_ptr<zrnx::IisList> iis;

  // The settings the tuner tries (ZRNXtunerreadmethod); empty: the built-in ones.
  zrnx::TuneMethod tunerMethod;

  // The library's own branch-and-bound while one of its callbacks runs
  // (tree/treeapi.hpp), null otherwise.
  zrnx::tree::NodeAccess *node = nullptr;
  // Branching objects stored from a callback of the running node (ZRNX_bo_store).
  std::vector<std::unique_ptr<zrnx_branchobj>> storedBranchObjects;

  // The cut pool (tree/cutpool.hpp); bound changes kept by ZRNXstorebounds
  // (their addresses are the handles ZRNXsetbranchbounds takes); rows marked
  // as model cuts (ZRNXloadmodelcuts) and as delayed rows, lazy constraints
  // that every candidate solution is checked against (ZRNXloaddelayedrows),
  // each sorted without repeats.
  zrnx::tree::CutPool cutPool;
  std::vector<std::unique_ptr<zrnx::tree::BoBranch>> storedBounds;
  std::vector<int> modelCutRows;
  std::vector<int> delayedRows;

  // Asked from another thread (ZRNXinterrupt); read by the engine.
  std::atomic<int> interruptReason{0};

  zrnx_problem();
  zrnx_problem(const zrnx_problem &) = delete;
  zrnx_problem &operator=(const zrnx_problem &) = delete;
  ~zrnx_problem();

  // ---- controls and attributes ---------------------------------------------
  int64_t intControl(int id) const;
  double dblControl(int id) const;
  const std::string &strControl(int id) const;
  // Values for the engine to set after a run (id of a solver attribute).
  void setIntAttrib(int id, int64_t v);
  void setDblAttrib(int id, double v);
  // Reads an attribute the way ZRNXget*attrib does: computed from the store,
  // or the stored slot (from `snapshot` when given, else `values`).
  zrnx::CaValue attrib(const zrnx::CaDef &def,
                       const std::vector<zrnx::CaValue> *snapshot = nullptr) const;
  // Resets all results (statuses, objective values, counts of a run).
  void resetResults();

  // ---- callbacks (core/callbacks.hpp), the message event among them ---------
  zrnx::CallbackRegistry callbacks;
  // Callbacks of a running solve now on the stack: while above 0 the problem
  // refuses to be solved again (its run's state is in use).
  std::atomic<int> callbackDepth{0};
  void checkNotInCallback() const;

  // ---- messages --------------------------------------------------------------
  // One line to the problem's callbacks and to the global handlers.
  void log(int msgtype, const std::string &text, int msgcode = 0);
  // End of output: callbacks and handlers flush their buffers.
  void flushLog();
  // Per message code: 0 suppresses, nonzero shows (default shows).
  std::unordered_map<int, int> messageStatus;

  // ---- last error --------------------------------------------------------------
  void setError(int code, const std::string &text);
  std::string lastError() const;
  int lastErrorCode() const;
  void clearError();

 private:
  mutable std::mutex mutex_;  // guards the last error
  int errCode_ = 0;
  std::string errText_;
};

struct zrnl_problem {
  static constexpr uint64_t kMagic = 0x5a524e4c50524f42ull;  // "ZRNLPROB"
  uint64_t magic = kMagic;

  zrnx_problem *prob = nullptr;  // the underlying problem (null once it is destroyed)
  std::vector<zrnx::CaValue> values;

  // Callbacks of the nonlinear events, by number - 22 (nl/nlcallbacks.hpp).
  zrnx::CallbackRegistry callbacks;

  zrnx::NlStore store;  // formulas, variable records and row statuses (nl/nlstore.hpp)
  std::shared_ptr<zrnx::nl::Multistart> ms;  // multistart jobs and callbacks (nl/multistart.hpp)

  zrnl_problem();
  zrnl_problem(const zrnl_problem &) = delete;
  zrnl_problem &operator=(const zrnl_problem &) = delete;

  zrnx::CaValue attrib(const zrnx::CaDef &def) const;
  void log(int msgtype, const std::string &text);

  void setError(int code, const std::string &text);
  void getError(int &code, std::string &text) const;
  void clearError();

 private:
  mutable std::mutex mutex_;
  int errCode_ = 0;
  std::string errText_;
};

namespace zrnx {
using Problem = ::zrnx_problem;

// Marks a problem's callbacks as running (zrnx_problem::callbackDepth) for
// its lifetime.
class CallbackScope {
 public:
  explicit CallbackScope(Problem &p) : p_(p) { ++p_.callbackDepth; }
  CallbackScope(const CallbackScope &) = delete;
  CallbackScope &operator=(const CallbackScope &) = delete;
  ~CallbackScope() { --p_.callbackDepth; }

 private:
  Problem &p_;
};
using NlProblem = ::zrnl_problem;

// Handle checks: throw Error for a null, unknown or destroyed handle.
Problem &checkProb(ZRNXprob p);
NlProblem &checkNlProb(ZRNLprob p);
}  // namespace zrnx
