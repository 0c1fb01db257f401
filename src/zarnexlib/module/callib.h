// Every call into the solver library goes through CallLib, which releases the
// interpreter lock around exactly that call so that the library's threads can
// run Python callbacks meanwhile.  No Python object may be touched inside.
#pragma once

#include <Python.h>

#include <utility>

namespace zrnxapi {

template <typename F, typename... Args>
inline int CallLib(F &&fn, Args &&...args) {
  PyThreadState *state = PyEval_SaveThread();
  int rc = std::forward<F>(fn)(std::forward<Args>(args)...);
  PyEval_RestoreThread(state);
  return rc;
}

}  // namespace zrnxapi
