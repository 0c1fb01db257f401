// Helpers of the C boundary: every exported function runs its body through
// one of these, so that no exception crosses into C and every failure leaves
// its message where the matching last-error call finds it.
#pragma once

#include <cstring>
#include <string>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/problem.hpp"

#define ZRNX_EXPORT extern "C" ZRNX_API

namespace zrnx {

// Records the exception being handled; returns its code.
int reportCurrent(Problem *p, NlProblem *nl);
// The code and message of the exception being handled.
int describeCurrent(std::string &msg);

// Functions of the global environment.
template <class F>
int callEnv(F &&f) {
  try {
    f();
    return 0;
  } catch (...) {
    return reportCurrent(nullptr, nullptr);
  }
}

// Functions on a problem: the problem's last error is cleared first, and
// row and column deletions still waiting are applied (see
// ProblemStore::markRowsDeleted), except for the deletions themselves.
enum class Waiting { Settle, Keep };

template <class F>
int callProb(ZRNXprob h, F &&f, Waiting waiting = Waiting::Settle) {
  Problem *p = nullptr;
  try {
    p = &checkProb(h);
    p->clearError();
    if (waiting == Waiting::Settle) p->store.settle();
    f(*p);
    return 0;
  } catch (...) {
    return reportCurrent(p, nullptr);
  }
}

// Functions on a nonlinear problem: clears its error and the underlying
// problem's, so that a reader of either finds only this call's failure.
template <class F>
int callNl(ZRNLprob h, F &&f) {
  NlProblem *nl = nullptr;
  try {
    nl = &checkNlProb(h);
    nl->clearError();
    if (nl->prob) {
      nl->prob->clearError();
      nl->prob->store.settle();
    }
    f(*nl);
    return 0;
  } catch (...) {
    return reportCurrent(nullptr, nl);
  }
}

template <class T>
T *need(T *ptr, const char *what) {
  if (!ptr) fail(kErrArgument, "The %s argument is null", what);
  return ptr;
}

// Copies a string into a caller's buffer of maxbytes (cut to fit at a
// character boundary, always terminated); textbytes, when given, receives the full length + 1.
inline void copyOut(const std::string &s, char *buf, int maxbytes, int *textbytes) {
  if (textbytes) *textbytes = static_cast<int>(s.size()) + 1;
  if (buf && maxbytes > 0) {
    size_t n = std::min(s.size(), static_cast<size_t>(maxbytes) - 1);
    // A cut never splits a UTF-8 sequence.
    if (n < s.size())
      while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
  }
}

}  // namespace zrnx
