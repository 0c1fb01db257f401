// User functions: their registry in a nonlinear problem, the calls through
// which the library evaluates them, and their C entry points.
#include "nl/userfunc.hpp"

#include <cstring>

#include "core/capi.hpp"
#include "nl/nlstore.hpp"
#include "zrnx.h"

namespace zrnx::nl {

namespace {
// add rejects any name longer than this, so 63 bytes is the longest accepted; ZRNLgetuserfunction
// copies names into a 64-byte buffer.
constexpr size_t kMaxNameBytes = 63;  // names fit a 64-byte buffer with the terminator
}

// Only one output is supported and no options are defined, so nout must be 1 and options 0; the
// function pointer is stored untyped and cast back by kind in call.
int UserFunctions::add(const char *name, int kind, int nin, int nout, int options, void (*fn)(void),
                       void *context) {
  if (!name || !*name) fail(kErrArgument, "The user function's name is null or empty");
  if (std::strlen(name) > kMaxNameBytes)
    fail(kErrArgument, "The user function's name '%.20s...' is longer than %zu bytes", name, kMaxNameBytes);
  if (kind != ZRNL_USERFUNC_VALUE && kind != ZRNL_USERFUNC_DERIV)
    fail(kErrArgument, "The kind %d of user function '%s' is not valid: %d value only, %d with derivatives", kind, name,
         ZRNL_USERFUNC_VALUE, ZRNL_USERFUNC_DERIV);
  if (nin < 0) fail(kErrArgument, "The number of inputs of user function '%s' must not be negative (got %d)", name, nin);
  if (nout != 1) fail(kErrArgument, "User function '%s' must have exactly one output (got %d)", name, nout);
  if (options != 0) fail(kErrArgument, "The options %d of user function '%s' are not valid: none are defined", options, name);
  if (!fn) fail(kErrArgument, "The function pointer of user function '%s' is null", name);
  list_.push_back(UserFunction{name, kind, nin, fn, context});
  // The new entry is appended last, so its index is size() - 1; for example, the third
  // registration returns 2.
  return size() - 1;
}

// This bounds check is shared by change and call; valid indices run from 0 to size() - 1 in
// registration order.
const UserFunction &UserFunctions::at(int index) const {
  if (index < 0 || index >= size())
    fail(kErrArgument, "There is no user function %d (%d user functions are registered)", index, size());
  return list_[static_cast<size_t>(index)];
}

void UserFunctions::change(int index, void (*fn)(void), void *context) {
  // It is called only for its index check, and its result is ignored.
  at(index);
  UserFunction &f = list_[static_cast<size_t>(index)];
  // A null fn keeps the current function pointer, while the context is always replaced, even by
  // null.
  if (fn) f.fn = fn;
  f.context = context;
}

double UserFunctions::call(int index, const double *values, const double *deltas, double *partials) {
  // Copied: the function may register others, which moves the list.
  const UserFunction f = at(index);
  if (f.nin > 0 && !values) fail(kErrArgument, "The input values of user function '%s' are missing", f.name.c_str());
  if (f.kind == ZRNL_USERFUNC_VALUE) {
    if (deltas)
      fail(kErrArgument, "User function '%s' gives values only: it cannot be asked for derivatives", f.name.c_str());
    // The flag is cleared before the call and read and cleared after it, so an error set by
    // ZRNLsetfunctionerror during this evaluation is reported once and does not carry into the
    // next call.
    error_.store(false);
    // A value-only function gets no deltas or partials and reports failure only through the error
    // flag.
    double v = reinterpret_cast<ZRNLuserfuncvalue>(f.fn)(values, f.context);
    if (error_.exchange(false)) fail(kErrGeneric, "User function '%s' reported an error while evaluating", f.name.c_str());
    return v;
  }
  // partials is required only when deltas asks for derivatives and there are inputs; without
  // deltas the function is passed null partials.
  if (deltas && f.nin > 0 && !partials)
    fail(kErrArgument, "The array for the derivatives of user function '%s' is missing", f.name.c_str());
  double v = 0.0;
  int rc = reinterpret_cast<ZRNLuserfuncderiv>(f.fn)(values, deltas, &v, deltas ? partials : nullptr, f.context);
  // Functions with derivatives report failure through a nonzero return code instead of the error
  // flag.
  if (rc != 0) fail(kErrGeneric, "User function '%s' reported an error while evaluating (code %d)", f.name.c_str(), rc);
  return v;
}

}  // namespace zrnx::nl

using namespace zrnx;

ZRNX_EXPORT int ZRNLadduserfunction(ZRNLprob nlprob, const char *name, int kind, int nin, int nout, int options,
                                    void (*fn)(void), void *context, int *index) {
  return callNl(nlprob, [&](NlProblem &nl) {
    need(index, "index");
    *index = nl.store.userfuncs.add(name, kind, nin, nout, options, fn, context);
  });
}

ZRNX_EXPORT int ZRNLgetuserfunction(ZRNLprob nlprob, int index, char *name, int *kind, int *nin) {
  return callNl(nlprob, [&](NlProblem &nl) {
    const nl::UserFunction &f = nl.store.userfuncs.at(index);
    // The copy is limited to 64 bytes, matching kMaxNameBytes plus the terminator; null output
    // pointers are skipped.
    if (name) copyOut(f.name, name, 64, nullptr);
    if (kind) *kind = f.kind;
    if (nin) *nin = f.nin;
  });
}

ZRNX_EXPORT int ZRNLchguserfunction(ZRNLprob nlprob, int index, void (*fn)(void), void *context) {
  return callNl(nlprob, [&](NlProblem &nl) { nl.store.userfuncs.change(index, fn, context); });
}

ZRNX_EXPORT int ZRNLsetfunctionerror(ZRNLprob nlprob) {
  // No clearing of the problem's last error here: the call that evaluates
  // the function is still running and reports the failure itself.
  try {
    // This only sets the flag that UserFunctions::call reads after a value-only function returns.
    checkNlProb(nlprob).store.userfuncs.setError();
    return 0;
  } catch (...) {
    return reportCurrent(nullptr, nullptr);
  }
}

ZRNX_EXPORT int ZRNLevaluserfunction(ZRNLprob nlprob, int index, const double *values, const double *deltas,
                                     double *value, double *partials) {
  return callNl(nlprob, [&](NlProblem &nl) {
    need(value, "value");
    *value = nl.store.userfuncs.call(index, values, deltas, partials);
  });
}
