// The module's three exception classes and the helpers that raise them.
#pragma once

#include <Python.h>

extern PyObject *zpy_model_exc;   // zarnex.ModelError
extern PyObject *zpy_interf_exc;  // zarnex.InterfaceError
extern PyObject *zpy_solver_exc;  // zarnex.SolverError

// Size of the buffers that receive the library's messages.
constexpr int ZRN_MSG_BUFSIZE = 512;

// Returns result when it is not null.  Otherwise makes sure an exception is
// set: a pending Python error wins; else the library's last error for the
// owner (a problem, a branching object, or null for the global environment).
PyObject *setZrnxErrIfNull(PyObject *owner, PyObject *result);

// Raises ModelError with msg; returns -1 for the callers' error paths.
inline int zrn_model_error(const char *msg) {
  PyErr_SetString(zpy_model_exc, msg);
  return -1;
}

// Raises InterfaceError "Must provide argument(s) a, b, ..." for the names
// given, the list ending with nullptr.
void zo_PyErr_MissingArgs(const char *first, ...);
// The same for kwlist[first] .. kwlist[end - 1].
void zo_PyErr_MissingArgsRange(const char *const *kwlist, int first, int end);

// Error readers for owners other than the global environment, installed by
// the subsystems that define those owners.  Each returns 1 when it knows the
// owner and has set the exception, 0 when the owner is not its kind.
using zrn_owner_error_fn = int (*)(PyObject *owner);
void zrn_register_owner_error(zrn_owner_error_fn fn);
