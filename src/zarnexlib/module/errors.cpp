/*
 * Holds the three exception objects and turns a null result into a raised exception.
 * setZrnxErrIfNull keeps a pending Python error; for a null owner it reads the global
 * environment's last error from the library, and otherwise asks each registered reader in
 * registration order until one claims the owner. The missing-argument helpers build one message
 * from a list of names and cut it to 255 characters.
 */
#include "module/errors.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "module/callib.h"
#include "zrnx.h"

PyObject *zpy_model_exc = nullptr;
PyObject *zpy_interf_exc = nullptr;
PyObject *zpy_solver_exc = nullptr;

namespace {

// A function-local static, built on first use, so readers can register from any initialisation
// order.
std::vector<zrn_owner_error_fn> &owner_error_readers() {
  static std::vector<zrn_owner_error_fn> readers;
  return readers;
}

constexpr size_t MISSING_ARGS_MAXLEN = 255;

void raise_missing(std::string msg) {
  if (msg.size() > MISSING_ARGS_MAXLEN) msg.resize(MISSING_ARGS_MAXLEN);
  PyErr_SetString(zpy_interf_exc, msg.c_str());
}

}  // namespace

void zrn_register_owner_error(zrn_owner_error_fn fn) { owner_error_readers().push_back(fn); }

PyObject *setZrnxErrIfNull(PyObject *owner, PyObject *result) {
  if (result != nullptr) return result;
  if (PyErr_Occurred()) return nullptr;  // a Python-level error always wins

  if (owner == nullptr) {
    int code = 0;
    char text[ZRN_MSG_BUFSIZE] = {0};
    int len = 0;
    zrnxapi::CallLib(ZRNX_ge_getlasterror, &code, text, ZRN_MSG_BUFSIZE, &len);
    if (code == 0 && text[0] == '\0')
      std::strcpy(text, "Unidentified error associated with the global environment");
    PyErr_SetString(zpy_interf_exc, text);
    return nullptr;
  }
  for (zrn_owner_error_fn fn : owner_error_readers())
    if (fn(owner)) return nullptr;
  // No reader knew the owner, so an empty InterfaceError is raised and a null result never leaves
  // without an exception.
  PyErr_SetString(zpy_interf_exc, "");
  return nullptr;
}

void zo_PyErr_MissingArgs(const char *first, ...) {
  std::vector<const char *> names;
  va_list ap;
  va_start(ap, first);
  // The list ends at the first nullptr; a null first gives no names and the plural prefix.
  for (const char *n = first; n != nullptr; n = va_arg(ap, const char *)) names.push_back(n);
  va_end(ap);
  std::string msg = names.size() == 1 ? "Must provide argument " : "Must provide arguments ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) msg += ", ";
    msg += names[i];
  }
  raise_missing(std::move(msg));
}

void zo_PyErr_MissingArgsRange(const char *const *kwlist, int first, int end) {
  // With kwlist {"a", "b", "c"}, first 1 and end 3 the message is "Must provide arguments b, c".
  std::string msg = end - first == 1 ? "Must provide argument" : "Must provide arguments";
  for (int i = first; i < end; ++i) {
    msg += i == first ? " " : ", ";
    msg += kwlist[i];
  }
  raise_missing(std::move(msg));
}
