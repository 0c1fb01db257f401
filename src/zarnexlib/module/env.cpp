/*
 * Keeps the single global record and counts starts of the solver library under the start mutex.
 * turnZRNXon starts the library, then the nonlinear layer, attaches the Python message handler and
 * fills the control tables when they are empty. Each failure undoes the steps already taken.
 * turnZRNXoff refuses while a solve runs or a problem is in use; otherwise it frees live problems
 * and the library only on the step that takes the count from one to zero.
 */
#include "module/env.h"

#include <string>

#include "module/callib.h"
#include "module/errors.h"
#include "module/output.h"
#include "problem/controls.h"
#include "problem/problem.h"
#include "zrnx.h"

zrn_py_env_s zrn_py_env;


int init_mutexes() {
  for (int i = 0; i < ZRN_NUM_MUTEXES; ++i) {
    if (pthread_mutex_init(&zrn_py_env.mutex[i], nullptr) != 0) {
      while (--i >= 0) pthread_mutex_destroy(&zrn_py_env.mutex[i]);
      return -1;
    }
  }
  return 0;
}

void destroy_mutexes() {
  for (int i = 0; i < ZRN_NUM_MUTEXES; ++i) pthread_mutex_destroy(&zrn_py_env.mutex[i]);
}

int zrn_start_count() {
  ZrnLock lock(ZRN_MUTEX_START);
  return zrn_py_env.start_count;
}

int zrn_nl_state() {
  ZrnLock lock(ZRN_MUTEX_START);
  return zrn_py_env.nl_state;
}

namespace {

void decrement_start_count() {
  ZrnLock lock(ZRN_MUTEX_START);
  if (zrn_py_env.start_count > 0) --zrn_py_env.start_count;
}

void set_nl_state(int state) {
  ZrnLock lock(ZRN_MUTEX_START);
  zrn_py_env.nl_state = state;
}

// Stops the library after a start that could not be completed.
void undo_start(bool handler_added) {
  // Undoes in reverse order of turnZRNXon: handler, nonlinear layer, library, then the count.
  if (handler_added) zrnxapi::CallLib(ZRNX_ge_removecbmsghandler, zrn_py_print, nullptr);
  if (zrn_nl_state() != 0) zrnxapi::CallLib(ZRNLfree);
  zrnxapi::CallLib(ZRNXfree);
  decrement_start_count();
}

}  // namespace

int turnZRNXon() {
  int old_count;
  {
    ZrnLock lock(ZRN_MUTEX_START);
    // A running library is counted once: later calls return here without changing the count.
    if (zrn_py_env.start_count > 0) return 0;
    // The count is raised before the lock is dropped, so a concurrent caller returns 0 here
    // instead of starting the library a second time.
    old_count = zrn_py_env.start_count++;
  }

  if (zrnxapi::CallLib(ZRNXinit, static_cast<const char *>(nullptr)) != 0) {
    decrement_start_count();
    char text[2048] = {0};
    // sizeof text - 1 leaves the last zero byte as terminator; an empty message falls back to the
    // fixed text.
    ZRNXgetlicerrmsg(text, sizeof text - 1);
    PyErr_SetString(zpy_interf_exc, text[0] ? text : "Error initializing the solver library");
    return -1;
  }

  // create_globals sets nl_state to -1, which is nonzero, so a start also starts the nonlinear
  // layer; afterwards the state is 1.
  if (zrn_nl_state() != 0) {
    if (zrnxapi::CallLib(ZRNLinit) != 0) {
      PyErr_SetString(zpy_interf_exc, "Error initializing ZRNL environment");
      zrnxapi::CallLib(ZRNXfree);
      decrement_start_count();
      return -1;
    }
    set_nl_state(1);
  }

  bool handler_added = false;
  if (old_count == 0) {
    if (zrnxapi::CallLib(ZRNX_ge_addcbmsghandler, zrn_py_print, static_cast<void *>(nullptr), 1) != 0) {
      setZrnxErrIfNull(nullptr, nullptr);
      undo_start(false);
      return -1;
    }
    handler_added = true;
  }

  // Tables are filled only when the attribute table exists and is still empty.
  if (zrn_py_env.attribute_table != nullptr && PyDict_GET_SIZE(zrn_py_env.attribute_table) == 0) {
    if (zrn_fill_tables_with_defaults() != 0) {
      undo_start(handler_added);
      return -1;
    }
  }
  return 0;
}

int turnZRNXoff(int one_level) {
  if (zrn_start_count() == 0) return 0;
  // solves_running is guarded by the interpreter lock, held here, not by a mutex.
  if (zrn_py_env.solves_running > 0) {
    PyErr_SetString(zpy_interf_exc, "The solver library cannot be freed while a problem is being solved");
    return -1;
  }
  if (problem_any_in_use()) {
    PyErr_SetString(zpy_interf_exc, "The solver library cannot be freed while a problem is in use by another call");
    return -1;
  }
  for (;;) {
    // Only the step from count 1 frees anything; with count 1 it frees, drops to 0 and breaks.
    if (zrn_start_count() == 1) {
      zrnxapi::CallLib(ZRNX_ge_removecbmsghandler, zrn_py_print, static_cast<void *>(nullptr));
      problem_free_live();
      if (zrn_nl_state() != 0) zrnxapi::CallLib(ZRNLfree);
      zrnxapi::CallLib(ZRNXfree);
    }
    {
      ZrnLock lock(ZRN_MUTEX_START);
      // Clamped so the count never goes negative.
      if (--zrn_py_env.start_count <= 0) {
        zrn_py_env.start_count = 0;
        break;
      }
    }
    // With one_level nonzero one start is undone; with 0 the loop runs until the count reaches 0.
    if (one_level) break;
  }
  return 0;
}
