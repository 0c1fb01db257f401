// ZRNLsetcb<event> for every row of the nonlinear event table
// (nl/nlcallbacks.hpp), and ZRNLinterrupt.
#include "core/capi.hpp"
#include "nl/nlcallbacks.hpp"

using namespace zrnx;
using namespace zrnx::nl;

namespace {

// Setting callbacks is allowed while the problem solves (from a callback):
// the store is left as it is.
template <class F>
int callNlCb(ZRNLprob h, F &&f) {
  NlProblem *nl = nullptr;
  try {
    nl = &checkNlProb(h);
    nl->clearError();
    f(*nl);
    return 0;
  } catch (...) {
    return reportCurrent(nullptr, nl);
  }
}

template <class F>
int setNlCallback(ZRNLprob h, NlCbEvent event, F f, void *data) {
  return callNlCb(h, [&](NlProblem &nl) {
    if (f) nl.callbacks.add(event, reinterpret_cast<AnyCb>(f), data, 0);
    else nl.callbacks.remove(event, nullptr, nullptr);
  });
}

}  // namespace

#define ZRNL_CB_DEFINE(num, name, type)                                      \
  ZRNX_EXPORT int ZRNLsetcb##name(ZRNLprob nlprob, type f, void *data) {    \
    return setNlCallback(nlprob, kNlCb_##name, f, data);                     \
  }
ZRNL_CB_EVENTS(ZRNL_CB_DEFINE)
#undef ZRNL_CB_DEFINE

ZRNX_EXPORT int ZRNLinterrupt(ZRNLprob nlprob, int reason) {
  // As ZRNXinterrupt: raises the flag the solver polls, from any thread.
  return callNlCb(nlprob, [&](NlProblem &nl) {
    if (!nl.prob) fail(kErrArgument, "ZRNLinterrupt: the nonlinear problem has no problem");
    nl.prob->interruptReason.store(reason > 0 ? reason : kStopUser);
  });
}
