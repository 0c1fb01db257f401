// The per-problem callback registry and the table of callback events.
//
// ZRNX_CB_EVENTS is the one table of events: one row per event with its
// number, its name (ZRNXaddcb<name>/ZRNXremovecb<name>), the C type of its
// function (zrnx.h) and the arguments it is called with after (prob, data).
// The registration functions are generated from it (capi_callbacks.cpp).
//
// Calling order: higher priority first; equal priorities in the order of
// registration.  An event fires on a snapshot of its list, so a callback that
// registers or removes callbacks of the same event, even itself, changes only
// later firings: the running walk is never invalidated.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "zrnx.h"

// X(number, name, function type, arguments after (prob, data))
#define ZRNX_CB_EVENTS(X)                                                                          \
  X(0, bariteration, ZRNXbariterationcb, "int *action")                                            \
  X(1, barlog, ZRNXbarlogcb, "")                                                                   \
  X(2, chgbranchobject, ZRNXchgbranchobjectcb, "void *candidate, void **newobject")                \
  X(3, cutlog, ZRNXcutlogcb, "")                                                                   \
  X(4, destroymt, ZRNXdestroymtcb, "")                                                             \
  X(5, gapnotify, ZRNXgapnotifycb, "double *relgap, double *absgap, double *objtarget, double *boundtarget") \
  X(6, miplog, ZRNXmiplogcb, "")                                                                   \
  X(7, infnode, ZRNXinfnodecb, "")                                                                 \
  X(8, intsol, ZRNXintsolcb, "")                                                                   \
  X(9, lplog, ZRNXlplogcb, "")                                                                     \
  X(10, message, ZRNXmessagecb, "const char *msg, int len, int msgtype")                           \
  X(11, mipthread, ZRNXmipthreadcb, "ZRNXprob threadprob")                                         \
  X(12, newnode, ZRNXnewnodecb, "int parentnode, int node, int branch")                            \
  X(13, nodecutoff, ZRNXnodecutoffcb, "int node")                                                  \
  X(14, nodelpsolved, ZRNXnodelpsolvedcb, "")                                                      \
  X(15, optnode, ZRNXoptnodecb, "int *infeasible")                                                 \
  X(16, preintsol, ZRNXpreintsolcb, "int soltype, int *reject, double *cutoff")                    \
  X(17, prenode, ZRNXprenodecb, "int *infeasible")                                                 \
  X(18, usersolnotify, ZRNXusersolnotifycb, "const char *solname, int status")                     \
  X(19, checktime, ZRNXchecktimecb, "")                                                            \
  X(20, beforeobjective, ZRNXbeforeobjectivecb, "")                                                \
  X(21, afterobjective, ZRNXafterobjectivecb, "")

namespace zrnx {

enum CbEvent : int {
#define ZRNX_CB_ENUM(num, name, type, args) kCb_##name = num,
  ZRNX_CB_EVENTS(ZRNX_CB_ENUM)
#undef ZRNX_CB_ENUM
      kCbEventCount
};

// One row of the table as data (names and arguments for messages and docs).
struct CbEventDef {
  int number;
  const char *name;
  const char *type;
  const char *args;
};
const std::array<CbEventDef, kCbEventCount> &cbEventTable();

using AnyCb = void (*)();

struct CbEntry {
  AnyCb fn;
  void *data;
  int priority;
  bool internal;  // the library's own (the log file writer): never copied nor removed by a null f
};

using CbList = std::shared_ptr<const std::vector<CbEntry>>;

class CallbackRegistry {
 public:
  // Appends after every entry of the same or higher priority.
  void add(int event, AnyCb fn, void *data, int priority, bool internal = false);
  // fn null: every entry of the event the user registered; data null: any
  // user data.
  void remove(int event, AnyCb fn, void *data);
  // The entries in calling order as they stand now (never null).
  CbList snapshot(int event) const;
  bool empty(int event) const;
  // Registers every user entry of `src` here, event by event in calling order.
  void copyFrom(const CallbackRegistry &src);

 private:
  mutable std::mutex mutex_;
  std::array<CbList, kCbEventCount> lists_{};
};

// Calls every callback of `event` in order: call(fn, data) with fn cast to F.
template <class F, class Call>
void fireCallbacks(const CallbackRegistry &reg, int event, Call &&call) {
  CbList list = reg.snapshot(event);
  for (const CbEntry &e : *list) call(reinterpret_cast<F>(e.fn), e.data);
}

}  // namespace zrnx
