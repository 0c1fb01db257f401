// Python message handlers on the library's global environment.
//
// Each registration is a two-item list [handler, data] kept in the module's
// message-handler list (mutex 5); the list object itself is the user data the
// library hands back to wrapper_msghandler.  The library keeps its handlers
// across stops and calls them from a copy of its handler table, so a
// registration can reach the trampoline after its entry was removed here: the
// trampoline therefore only touches entries that are still in the list.
#include "module/msghandlers.h"

#include <climits>
#include <vector>

#include "module/callib.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "module/wrappers.h"
#include "problem/problem.h"
#include "zrnx.h"

namespace {

// True when entry is (by identity) one of the registered entries.  Called
// with the interpreter lock held.
bool entry_registered(PyObject *entry) {
  ZrnLock lock(ZRN_MUTEX_MSGHANDLERS);
  PyObject *list = zrn_py_env.msghandlers;
  if (list == nullptr) return false;
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i)
    if (PyList_GET_ITEM(list, i) == entry) return true;
  return false;
}

// Calls the Python handler of one entry.  -1 when the entry is malformed.
int call_handler(PyObject *entry, void *object, void *thread, const char *text, int msgtype, int msgcode) {
  if (!PyList_Check(entry) || PyList_GET_SIZE(entry) < 2) {
    PyErr_SetString(zpy_interf_exc, "Incorrect general environment message handler detected");
    return -1;
  }
  // The handler may remove its own registration while it runs.
  PyRef keep = PyRef::borrow(entry);
  PyRef handler = PyRef::borrow(PyList_GET_ITEM(entry, 0));
  PyRef data = PyRef::borrow(PyList_GET_ITEM(entry, 1));
  PyRef vobject(zrnxobject_create(object));
  PyRef vthread(voidstar_create(thread));
  if (!vobject || !vthread) return 0;
  PyRef args(Py_BuildValue("(OOOsll)", vobject.get(), data.get(), vthread.get(), text,
                           static_cast<long>(msgtype), static_cast<long>(msgcode)));
  if (!args) return 0;
  // The result is ignored; an exception stays pending for the caller.
  PyRef result(PyObject_CallObject(handler.get(), args.get()));
  return 0;
}

// A handler raised while the problem that sent the message is being solved:
// the solve is stopped and raises the exception when it returns.  On the
// solving thread the exception is simply left pending; on another thread it
// is kept by the problem.  Without a solve to stop, an exception on a
// foreign thread is reported (its thread state does not outlive the call).
void stop_solve_on_error(void *object, bool foreign) {
  problem_s *p = problem_by_handle(object);
  if (p == nullptr || p->solving == 0) {
    if (foreign) PyErr_WriteUnraisable(nullptr);
    return;
  }
  if (foreign) {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    if (tb != nullptr && value != nullptr) PyException_SetTraceback(value, tb);
    Py_XDECREF(type);
    Py_XDECREF(tb);
    if (p->solve_error == nullptr) p->solve_error = value;
    else Py_XDECREF(value);
  }
  zrnxapi::CallLib(ZRNXinterrupt, p->prob, 0);
}

}  // namespace

int wrapper_msghandler(void *object, void *entry, void *thread, const char *text, int msgtype, int msgcode) {
  // A thread the interpreter has never seen gets a temporary thread state
  // that dies with the lock release, and with it any pending error: such an
  // error is reported rather than lost.
  bool foreign = PyGILState_GetThisThreadState() == nullptr;
  PyGILState_STATE gil = PyGILState_Ensure();
  int rc = 0;
  if (!PyErr_Occurred()) {
    PyObject *e = static_cast<PyObject *>(entry);
    if (e != nullptr && entry_registered(e)) rc = call_handler(e, object, thread, text, msgtype, msgcode);
    if (PyErr_Occurred()) stop_solve_on_error(object, foreign);
  }
  PyGILState_Release(gil);
  return rc;
}

PyObject *zarnexmod_addcbmsghandler(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"msghandler", "data", "priority", nullptr};
  PyObject *handler = nullptr, *data = nullptr;
  long priority = 0;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOl", const_cast<char **>(kwlist), &handler, &data, &priority)) {
    PyErr_SetString(zpy_interf_exc,
                    "Incorrect arguments in addcbmsghandler. Must provide correct list of three arguments");
    return nullptr;
  }
  // A handler that cannot be called would fail every later solve.
  if (!PyCallable_Check(handler)) {
    PyErr_Format(PyExc_TypeError, "addcbmsghandler: the message handler must be callable, not %.100s",
                 Py_TYPE(handler)->tp_name);
    return nullptr;
  }
  PyRef entry(PyList_New(2));
  if (!entry) return nullptr;
  PyList_SET_ITEM(entry.get(), 0, Py_NewRef(handler));
  PyList_SET_ITEM(entry.get(), 1, Py_NewRef(data));
  {
    ZrnLock lock(ZRN_MUTEX_MSGHANDLERS);
    if (zrn_py_env.msghandlers == nullptr || PyList_Append(zrn_py_env.msghandlers, entry.get()) != 0) {
      if (!PyErr_Occurred()) PyErr_SetString(zpy_interf_exc, "The message-handler list is not available");
      return nullptr;
    }
  }
  if (turnZRNXon() != 0) return nullptr;
  int prio = priority > INT_MAX ? INT_MAX : priority < INT_MIN ? INT_MIN : static_cast<int>(priority);
  // The entry stays in the list even when the library refuses it, so that
  // a later removal finds it.
  if (zrnxapi::CallLib(ZRNX_ge_addcbmsghandler, wrapper_msghandler, static_cast<void *>(entry.get()), prio) != 0)
    return setZrnxErrIfNull(nullptr, nullptr);
  Py_RETURN_NONE;
}

PyObject *zarnexmod_removecbmsghandler(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"msghandler", "data", nullptr};
  PyObject *handler = nullptr, *data = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO", const_cast<char **>(kwlist), &handler, &data)) {
    PyErr_SetString(zpy_interf_exc,
                    "Incorrect arguments in removecbmsghandler. Must provide correct list of two arguments");
    return nullptr;
  }
  // The matches are collected first; nothing runs Python code while the
  // mutex is held, and the library is called without it.
  std::vector<PyRef> matched;
  {
    ZrnLock lock(ZRN_MUTEX_MSGHANDLERS);
    PyObject *list = zrn_py_env.msghandlers;
    for (Py_ssize_t i = 0; list != nullptr && i < PyList_GET_SIZE(list); ++i) {
      PyObject *e = PyList_GET_ITEM(list, i);
      if (!PyList_Check(e) || PyList_GET_SIZE(e) < 2) continue;
      if ((handler == Py_None || PyList_GET_ITEM(e, 0) == handler) && (data == Py_None || PyList_GET_ITEM(e, 1) == data))
        matched.push_back(PyRef::borrow(e));
    }
  }
  if (matched.empty()) {
    PyErr_SetString(zpy_interf_exc, "Callback not found");
    return nullptr;
  }
  // The library keeps its registrations while it is stopped too, so they
  // are taken back whether it runs or not; a registration it no longer has
  // is no error.
  for (const PyRef &e : matched) {
    if (zrnxapi::CallLib(ZRNX_ge_removecbmsghandler, wrapper_msghandler, static_cast<void *>(e.get())) != 0) {
      // Nothing to undo: the entry goes from the list below either way.
    }
  }
  {
    ZrnLock lock(ZRN_MUTEX_MSGHANDLERS);
    PyObject *list = zrn_py_env.msghandlers;
    for (Py_ssize_t i = list != nullptr ? PyList_GET_SIZE(list) - 1 : -1; i >= 0; --i) {
      PyObject *e = PyList_GET_ITEM(list, i);
      for (const PyRef &m : matched) {
        if (m.get() != e) continue;
        // The list's reference goes, the one in matched keeps the entry
        // alive until the mutex is released.
        if (PyList_SetSlice(list, i, i + 1, nullptr) != 0) return nullptr;
        break;
      }
    }
  }
  Py_RETURN_NONE;
}
