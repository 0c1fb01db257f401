/*
 * Sends library messages to Python's sys.stdout, gated by the module output switch, which is read
 * under its own mutex before the interpreter lock is taken. zrn_py_print turns a positive message
 * code into one printed line and any other code into a flush, and leaves problem objects to their
 * own callbacks.
 */
#include "module/output.h"

#include <Python.h>

#include <cstring>

#include "module/env.h"
#include "module/pyref.h"
#include "zrnx.h"

bool zrn_output_enabled() {
  ZrnLock lock(ZRN_MUTEX_OUTPUT);
  return zrn_py_env.output_enabled != 0;
}

int zrn_py_print_general(const char *text) {
  if (!zrn_output_enabled()) return 0;
  // The interpreter lock is taken here, so callers need not hold it; the result is 0 whether or
  // not a line was written.
  PyGILState_STATE gil = PyGILState_Ensure();
  // PySys_FormatStdout truncates nothing and follows any redirection.
  PySys_FormatStdout("%s\n", text);
  PyGILState_Release(gil);
  return 0;
}

void zrn_py_flush_stdout() {
  if (!zrn_output_enabled()) return;
  PyGILState_STATE gil = PyGILState_Ensure();
  PyObject *out = PySys_GetObject("stdout");  // borrowed
  if (out != nullptr && out != Py_None) {
    PyRef r(PyObject_CallMethod(out, "flush", nullptr));
    // A failing flush is cleared so that no exception stays pending on the calling thread.
    if (!r) PyErr_Clear();
  }
  PyGILState_Release(gil);
}

int zrn_py_print(void *object, void *, void *, const char *text, int, int msgcode) {
  // Problem lines are printed by each problem's own callback, which knows
  // that problem's output switch.
  const char *type_name = nullptr;
  if (object != nullptr && ZRNXgetobjecttypename(object, &type_name) == 0 && type_name != nullptr &&
      std::strcmp(type_name, "ZRNXprob") == 0)
    return 0;
  // Example: msgcode 3 prints the text, and an empty line for null text; msgcode 0 or -1 only
  // flushes.
  if (msgcode > 0)
    zrn_py_print_general(text != nullptr ? text : "");
  else
    zrn_py_flush_stdout();
  return 0;
}
