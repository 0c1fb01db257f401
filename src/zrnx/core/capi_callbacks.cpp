// ZRNXaddcb<event>/ZRNXremovecb<event> for every row of the event table
// (core/callbacks.hpp), and ZRNXcopycallbacks.
#include "core/callbacks.hpp"
#include "core/capi.hpp"

using namespace zrnx;

// Each event row expands into an add and a remove function. The typed callback is cast to AnyCb so
// that the one registry in p.callbacks can hold every event, with events kept apart by the
// kCb_<name> constant. Removal passes the same function and data pair that was given to add.
#define ZRNX_CB_DEFINE(num, name, type, args)                                                       \
  ZRNX_EXPORT int ZRNXaddcb##name(ZRNXprob prob, type f, void *data, int priority) {             \
    return callProb(                                                                              \
        prob, [&](Problem &p) { p.callbacks.add(kCb_##name, reinterpret_cast<AnyCb>(f), data, priority); }, \
        Waiting::Keep);                                                                           \
  }                                                                                               \
  ZRNX_EXPORT int ZRNXremovecb##name(ZRNXprob prob, type f, void *data) {                        \
    return callProb(                                                                              \
        prob, [&](Problem &p) { p.callbacks.remove(kCb_##name, reinterpret_cast<AnyCb>(f), data); }, \
        Waiting::Keep);                                                                           \
  }
ZRNX_CB_EVENTS(ZRNX_CB_DEFINE)
#undef ZRNX_CB_DEFINE

ZRNX_EXPORT int ZRNXcopycallbacks(ZRNXprob dest, ZRNXprob src) {
  return callProb(
      dest,
      [&](Problem &d) {
        // src is looked up only inside the lambda, after callProb has taken dest, so a bad src
        // handle fails this call through the same error path as any other failure.
        Problem &s = checkProb(src);
        d.callbacks.copyFrom(s.callbacks);
      },
      Waiting::Keep);
}
