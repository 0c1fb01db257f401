// The global environment: counted starts, global message handlers, the
// global last error, process-wide switches, and the registry of live handles.
#pragma once

#include <atomic>
#include <string>

#include "zrnx.h"

namespace zrnx {

// Counted starts of the library and of its nonlinear component.
void envStart();
void envStop();
bool envStarted();
void nlStart();
void nlStop();
bool nlStarted();

// Global last error (the environment's, and the fallback for bad handles).
void setGlobalError(int code, const std::string &text);
void getGlobalError(int &code, std::string &text);

// Global message handlers, called for every log line of every problem
// (object = the ZRNXprob) and for lines of the environment (object = null).
void addGlobalHandler(ZRNXmsghandler h, void *userdata, int priority);
void removeGlobalHandlers(ZRNXmsghandler h, void *userdata);
// int2 > 0: a line; int2 <= 0: flush request.
void callGlobalHandlers(void *object, const char *text, int msgtype, int int2);

// Process-wide switches.
std::atomic<int> &checkedMode();
std::atomic<int> &archConsistent();
std::atomic<int> &computeAllowed();

// Registry of live handles: lets every entry point tell a live handle from a
// stale or foreign pointer without touching the memory behind it.
enum class HandleKind { None, Problem, NlProblem };
void registerHandle(const void *p, HandleKind k);
void unregisterHandle(const void *p);
HandleKind handleKind(const void *p);

}  // namespace zrnx
