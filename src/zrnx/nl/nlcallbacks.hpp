// The nonlinear problem's events: the one table of them, and what the local
// solvers call to fire them.
//
// ZRNL_CB_EVENTS has one row per event: its number (the module's callback
// slot), its name (ZRNLsetcb<name>) and the C type of its function
// (zrnx.h).  The callbacks of the events live in the nonlinear problem's
// registry (a CallbackRegistry indexed by number - 22); ZRNLsetcb<name>
// appends one, a null function removes them all.  An event fires on a
// snapshot of its list, so a callback that sets callbacks changes only the
// later firings.
#pragma once

#include <vector>

#include "core/callbacks.hpp"
#include "core/problem.hpp"
#include "zrnx.h"

// X(number, name, function type)
#define ZRNL_CB_EVENTS(X)                                   \
  X(22, cascadeend, ZRNLcascadeendcb)                       \
  X(23, cascadestart, ZRNLcascadestartcb)                   \
  X(24, cascadevar, ZRNLcascadevarcb)                       \
  X(25, cascadevarfail, ZRNLcascadevarfailcb)               \
  X(26, coefevalerror, ZRNLcoefevalerrorcb)                 \
  X(27, construct, ZRNLconstructcb)                         \
  X(28, destroy, ZRNLdestroycb)                             \
  X(29, drcol, ZRNLdrcolcb)                                 \
  X(30, iterend, ZRNLiterendcb)                             \
  X(31, iterstart, ZRNLiterstartcb)                         \
  X(32, itervar, ZRNLitervarcb)                             \
  X(33, msjobend, ZRNLmsjobendcb)                           \
  X(34, msjobstart, ZRNLmsjobstartcb)                       \
  X(35, mswinner, ZRNLmswinnercb)                           \
  X(36, preupdatelinearization, ZRNLpreupdatelinearizationcb) \
  X(37, slpend, ZRNLslpendcb)                               \
  X(38, slpnode, ZRNLslpnodecb)                             \
  X(39, slpstart, ZRNLslpstartcb)                           \
  X(40, message, ZRNLmessagecb)                             \
  X(41, intsol, ZRNLintsolcb)                               \
  X(42, optnode, ZRNLoptnodecb)                             \
  X(43, prenode, ZRNLprenodecb)

namespace zrnx::nl {

constexpr int kNlCbFirst = 22;

enum NlCbEvent : int {
#define ZRNL_CB_ENUM(num, name, type) kNlCb_##name = (num) - kNlCbFirst,
  ZRNL_CB_EVENTS(ZRNL_CB_ENUM)
#undef ZRNL_CB_ENUM
      kNlCbEventCount
};
static_assert(static_cast<int>(kNlCbEventCount) <= static_cast<int>(kCbEventCount), "the nonlinear events fit a callback registry");

// Calls every callback of an int-returning event with (nl, data, args...):
// the first nonzero result, 0 when every one returned 0.
template <class F, class... A>
int fireNl(NlProblem &nl, NlCbEvent event, A... args) {
  int out = 0;
  fireCallbacks<F>(nl.callbacks, event, [&](F f, void *data) {
    const int r = f(&nl, data, args...);
    if (out == 0) out = r;
  });
  return out;
}

// The events a run of a local solver fires, bound to one nonlinear problem.
// Columns and rows are those of the model the solver runs on; colOf and
// rowOf (empty: the same) turn them into the problem's.  A request to stop
// is answered true; the solver ends the run as stopped.
class NlEvents {
 public:
  NlEvents(NlProblem &nl, std::vector<int> colOf = {}, std::vector<int> rowOf = {})
      : nl_(nl), colOf_(std::move(colOf)), rowOf_(std::move(rowOf)) {}

  // The iteration count is the nonlinear problem's iteration attribute
  // while the callbacks run.
  bool iterStart(int done);
  bool iterEnd(int done);
  bool iterVar(int col);  // true: keep the column's step bound
  bool slpStart();
  void slpEnd();
  void construct();
  void destroy();
  bool cascadeStart();  // true: skip the cascade
  void cascadeEnd();
  bool cascadeVar(int col);      // true: leave the column
  bool cascadeVarFail(int col);  // true: put the column back
  bool coefEvalError(int row, int col);
  // ifrepeat: the point is that of the last linearisation; true: reset the
  // step bounds.
  bool preUpdateLinearization(bool ifrepeat);
  // Whether the event has callbacks (a solver may skip the work of firing).
  bool has(NlCbEvent event) const { return !nl_.callbacks.empty(event); }

 private:
  int col(int j) const { return j >= 0 && static_cast<size_t>(j) < colOf_.size() ? colOf_[static_cast<size_t>(j)] : j; }
  int row(int i) const { return i >= 0 && static_cast<size_t>(i) < rowOf_.size() ? rowOf_[static_cast<size_t>(i)] : i; }

  NlProblem &nl_;
  std::vector<int> colOf_, rowOf_;
};

}  // namespace zrnx::nl
