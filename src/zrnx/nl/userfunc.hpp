// User functions of a nonlinear problem: functions of the caller's program
// that formulas call through user-function tokens (type 11, value = the
// index in the order of registration).
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace zrnx::nl {

struct UserFunction {
  std::string name;
  int kind = 0;  // ZRNL_USERFUNC_VALUE or ZRNL_USERFUNC_DERIV
  int nin = 0;
  void (*fn)(void) = nullptr;
  void *context = nullptr;
};

class UserFunctions {
 public:
  UserFunctions() = default;
  UserFunctions(const UserFunctions &o) : list_(o.list_) {}
  UserFunctions &operator=(const UserFunctions &o) {
    list_ = o.list_;
    return *this;
  }

  int size() const { return static_cast<int>(list_.size()); }
  // Checks and appends the function; returns its index.  Throws Error.
  int add(const char *name, int kind, int nin, int nout, int options, void (*fn)(void), void *context);
  // Throws Error for an index that is not registered.
  const UserFunction &at(int index) const;
  // New entry (when fn is not null) and context of function index.
  void change(int index, void (*fn)(void), void *context);

  // Calls function index as the solver does (see ZRNLevaluserfunction).
  // Throws Error when the function fails.
  double call(int index, const double *values, const double *deltas, double *partials);

  // Set by a value-only function (through ZRNLsetfunctionerror) while it
  // runs; read and cleared after it returns.
  void setError() { error_.store(true); }

 private:
  std::vector<UserFunction> list_;
  std::atomic<bool> error_{false};
};

}  // namespace zrnx::nl
