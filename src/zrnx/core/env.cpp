/*
 * Keeps process-wide library state in one heap object reached through env(), with a separate mutex
 * for each group: start counters, the global last error, the message-handler list and the handle
 * registry. The three switches are atomics returned by reference. The nonlinear counter may only
 * rise while the library counter is positive, and each stop fails rather than take its counter
 * below zero. Handlers are placed in call order when added, and callGlobalHandlers runs a copy of
 * the list.
 */
#include "core/env.hpp"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "core/error.hpp"

namespace zrnx {

namespace {

struct Handler {
  ZRNXmsghandler fn;
  void *userdata;
  int priority;
  uint64_t seq;
};

struct GlobalEnv {
  std::mutex startMutex;
  int starts = 0;
  int nlStarts = 0;

  std::mutex errMutex;
  int errCode = 0;
  std::string errText;

  std::mutex handlerMutex;
  std::vector<Handler> handlers;  // sorted: higher priority first, then by registration
  uint64_t nextSeq = 0;

  std::atomic<int> checked{1};
  std::atomic<int> arch{1};
  std::atomic<int> compute{-1};

  std::shared_mutex handleMutex;
  std::unordered_map<const void *, HandleKind> handles;
};

GlobalEnv &env() {
  static GlobalEnv *g = new GlobalEnv;  // never destroyed: usable during process exit
  return *g;
}

}  // namespace

void envStart() {
  std::lock_guard lk(env().startMutex);
  ++env().starts;
}

void envStop() {
  std::lock_guard lk(env().startMutex);
  // Failing here keeps the start count at zero or above; an unmatched stop never lowers it.
  if (env().starts <= 0) fail(kErrNotStarted, "ZRNXfree was called more often than ZRNXinit");
  --env().starts;
}

bool envStarted() {
  std::lock_guard lk(env().startMutex);
  return env().starts > 0;
}

void nlStart() {
  std::lock_guard lk(env().startMutex);
  // The nonlinear count can only be raised while the library count is positive.
  if (env().starts <= 0)
    fail(kErrNotStarted, "The nonlinear component cannot start before the library: call ZRNXinit first");
  ++env().nlStarts;
}

void nlStop() {
  std::lock_guard lk(env().startMutex);
  if (env().nlStarts <= 0) fail(kErrNotStarted, "ZRNLfree was called more often than ZRNLinit");
  --env().nlStarts;
}

bool nlStarted() {
  std::lock_guard lk(env().startMutex);
  return env().nlStarts > 0;
}

void setGlobalError(int code, const std::string &text) {
  std::lock_guard lk(env().errMutex);
  env().errCode = code;
  env().errText = text;
}

void getGlobalError(int &code, std::string &text) {
  std::lock_guard lk(env().errMutex);
  code = env().errCode;
  text = env().errText;
}

void addGlobalHandler(ZRNXmsghandler h, void *userdata, int priority) {
  if (!h) fail(kErrArgument, "The message handler is null");
  GlobalEnv &g = env();
  std::lock_guard lk(g.handlerMutex);
  Handler e{h, userdata, priority, g.nextSeq++};
  // The new handler goes in before the first one of strictly lower priority, so it follows every
  // existing handler of equal priority. For example, priorities 5, 3, 3 plus a new 3 give 5, 3, 3,
  // 3(new).
  auto pos = std::find_if(g.handlers.begin(), g.handlers.end(),
                          [&](const Handler &x) { return x.priority < priority; });
  g.handlers.insert(pos, e);
}

void removeGlobalHandlers(ZRNXmsghandler h, void *userdata) {
  GlobalEnv &g = env();
  std::lock_guard lk(g.handlerMutex);
  // A null h or a null userdata matches anything, so (nullptr, nullptr) removes every handler.
  std::erase_if(g.handlers, [&](const Handler &x) {
    return (!h || x.fn == h) && (!userdata || x.userdata == userdata);
  });
}

void callGlobalHandlers(void *object, const char *text, int msgtype, int int2) {
  std::vector<Handler> copy;
  {
    std::lock_guard lk(env().handlerMutex);
    // Returning early skips the copy and the thread lookup when no handler is registered.
    if (env().handlers.empty()) return;
    copy = env().handlers;
  }
  // Called outside the lock: a handler may add or remove handlers.
  void *thread = reinterpret_cast<void *>(static_cast<uintptr_t>(pthread_self()));
  // A null text reaches handlers as an empty string.
  for (const Handler &h : copy) h.fn(object, h.userdata, thread, text ? text : "", msgtype, int2);
}

std::atomic<int> &checkedMode() { return env().checked; }
std::atomic<int> &archConsistent() { return env().arch; }
std::atomic<int> &computeAllowed() { return env().compute; }

void registerHandle(const void *p, HandleKind k) {
  std::unique_lock lk(env().handleMutex);
  // Registering the same address again overwrites its kind.
  env().handles[p] = k;
}

void unregisterHandle(const void *p) {
  std::unique_lock lk(env().handleMutex);
  env().handles.erase(p);
}

HandleKind handleKind(const void *p) {
  // Null is answered without taking the lock.
  if (!p) return HandleKind::None;
  // The shared lock lets lookups from many threads run together. Registration and removal take the
  // lock exclusively.
  std::shared_lock lk(env().handleMutex);
  auto it = env().handles.find(p);
  return it == env().handles.end() ? HandleKind::None : it->second;
}

}  // namespace zrnx
