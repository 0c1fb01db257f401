/*
 * Fires the nonlinear problem's callback lists for the local solvers, mapping the solver's column
 * and row numbers back to the problem's before each call. Each event goes through fireNl, or
 * fireCallbacks directly for the linearisation event, and gets the first nonzero result. Iteration
 * events store the iteration count first, so callbacks can read it as an attribute. For the events
 * routed through stopAsked, a nonzero result records a user stop on the problem and is returned as
 * true.
 */
#include "nl/nlcallbacks.hpp"

#include "core/catable.hpp"
#include "core/results.hpp"

namespace zrnx::nl {

namespace {
// The count is written to the value slot that findCa gives for the iteration attribute, before any
// callback of the event runs.
void setIterations(NlProblem &nl, int done) { nl.values[caIndex(findCa(ca::kNlIterations))].i = done; }

// A callback's request to stop: the run ends as stopped by the user.
bool stopAsked(NlProblem &nl, int result) {
  if (result == 0) return false;
  int none = 0;
  // The exchange only succeeds while no reason is recorded (0), so an interrupt reason set earlier
  // is kept. Without an attached problem, true is still returned.
  if (nl.prob) nl.prob->interruptReason.compare_exchange_strong(none, kStopUser);
  return true;
}
}  // namespace

bool NlEvents::iterStart(int done) {
  if (!has(kNlCb_iterstart)) return false;
  setIterations(nl_, done);
  return stopAsked(nl_, fireNl<ZRNLiterstartcb>(nl_, kNlCb_iterstart));
}

bool NlEvents::iterEnd(int done) {
  if (!has(kNlCb_iterend)) return false;
  setIterations(nl_, done);
  return stopAsked(nl_, fireNl<ZRNLiterendcb>(nl_, kNlCb_iterend));
}

// Unlike iterStart and iterEnd, this event is not skipped when it has no callbacks and does not go
// through stopAsked: a nonzero result only answers for the column.
bool NlEvents::iterVar(int j) { return fireNl<ZRNLitervarcb>(nl_, kNlCb_itervar, col(j)) != 0; }
bool NlEvents::slpStart() { return stopAsked(nl_, fireNl<ZRNLslpstartcb>(nl_, kNlCb_slpstart)); }
void NlEvents::slpEnd() { fireNl<ZRNLslpendcb>(nl_, kNlCb_slpend); }
void NlEvents::construct() { fireNl<ZRNLconstructcb>(nl_, kNlCb_construct); }
void NlEvents::destroy() { fireNl<ZRNLdestroycb>(nl_, kNlCb_destroy); }
bool NlEvents::cascadeStart() { return fireNl<ZRNLcascadestartcb>(nl_, kNlCb_cascadestart) != 0; }
void NlEvents::cascadeEnd() { fireNl<ZRNLcascadeendcb>(nl_, kNlCb_cascadeend); }
bool NlEvents::cascadeVar(int j) { return fireNl<ZRNLcascadevarcb>(nl_, kNlCb_cascadevar, col(j)) != 0; }
bool NlEvents::cascadeVarFail(int j) { return fireNl<ZRNLcascadevarfailcb>(nl_, kNlCb_cascadevarfail, col(j)) != 0; }

bool NlEvents::coefEvalError(int i, int j) {
  return stopAsked(nl_, fireNl<ZRNLcoefevalerrorcb>(nl_, kNlCb_coefevalerror, row(i), col(j)));
}

bool NlEvents::preUpdateLinearization(bool ifrepeat) {
  int value = ifrepeat ? 1 : 0;
  bool reset = false;
  fireCallbacks<ZRNLpreupdatelinearizationcb>(nl_.callbacks, kNlCb_preupdatelinearization,
                                              [&](ZRNLpreupdatelinearizationcb f, void *data) {
                                                // Each callback gets a fresh copy of the flag, so
                                                // one callback's change is not seen by the next; any
                                                // nonzero answer makes the result true.
                                                int v = value;
                                                f(&nl_, data, &v);
                                                if (v != 0) reset = true;
                                              });
  return reset;
}

}  // namespace zrnx::nl
