// The callback slots of a problem: registration, removal, copying and
// release of callback entries.
//
// The library keeps only an entry's address, and it fires an event on a
// snapshot of its list: a callback removed while its problem is being solved
// (or is inside another library call) may still be called from that
// snapshot.  Such an entry is marked removed (its owner item becomes None,
// so the trampoline calls nothing) and kept alive in the retired list until
// no solve and no callback runs.
#include <climits>
#include <vector>

#include "callbacks/callbacks.h"
#include "module/callib.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/pyref.h"

namespace {

constexpr const char *OWNER_CAPSULE = "zarnex.callbackowner";

// Entries removed while their problem could still fire them (owned).
PyObject *retired_entries = nullptr;

int clamp_priority(long priority) {
  return priority > INT_MAX ? INT_MAX : priority < INT_MIN ? INT_MIN : static_cast<int>(priority);
}

PyObject *new_entry(problem_s *owner, PyObject *callable, PyObject *data, long priority) {
  PyRef capsule(PyCapsule_New(static_cast<void *>(owner), OWNER_CAPSULE, nullptr));
  if (!capsule) return nullptr;
  PyRef prio(PyLong_FromLong(priority));
  if (!prio) return nullptr;
  PyObject *entry = PyList_New(4);
  if (entry == nullptr) return nullptr;
  PyList_SET_ITEM(entry, 0, capsule.release());
  PyList_SET_ITEM(entry, 1, Py_NewRef(callable));
  PyList_SET_ITEM(entry, 2, Py_NewRef(data));
  PyList_SET_ITEM(entry, 3, prio.release());
  return entry;
}

// Whether the problem may still fire its registrations: a solve or another
// library call runs on it, or one of its callbacks is running.
bool may_fire(problem_s *p) {
  return p->solving > 0 || p->in_use > 0 || zrn_py_env.solves_running > 0 || callbacks_running();
}

void release_retired_when_idle() {
  if (retired_entries == nullptr || zrn_py_env.solves_running > 0 || problem_any_in_use() || callbacks_running())
    return;
  Py_CLEAR(retired_entries);
}

// Marks an entry removed; keeps it alive while its problem may still call it.
void retire(PyObject *entry, bool keep) {
  PyList_SetItem(entry, 0, Py_NewRef(Py_None));
  if (!keep) return;
  if (retired_entries == nullptr) retired_entries = PyList_New(0);
  if (retired_entries == nullptr || PyList_Append(retired_entries, entry) != 0) {
    // Keeping it is what matters: leak it rather than free it under the library.
    Py_INCREF(entry);
    PyErr_Clear();
  }
}

}  // namespace

problem_s *callback_entry_owner(PyObject *entry) {
  if (entry == nullptr || !PyList_Check(entry) || PyList_GET_SIZE(entry) < 4) return nullptr;
  PyObject *cap = PyList_GET_ITEM(entry, 0);
  if (!PyCapsule_CheckExact(cap)) return nullptr;
  return static_cast<problem_s *>(PyCapsule_GetPointer(cap, OWNER_CAPSULE));
}

int callbackInList(problem_s *p, int event, PyObject *callable, PyObject *data, long priority) {
  if (event < 0 || event >= ZRN_NUM_CALLBACK_SLOTS) {
    PyErr_SetString(zpy_interf_exc, "Incorrect callback function");
    return -1;
  }
  const bool nonlinear = event >= ZRN_NUM_SOLVER_EVENTS;
  if (nonlinear && p->nlprob == nullptr) {
    PyErr_SetString(zpy_solver_exc, "The nonlinear component is not started for this problem");
    return -1;
  }
  release_retired_when_idle();
  PyRef entry(new_entry(p, callable, data ? data : Py_None, priority));
  if (!entry) return -1;
  // The nonlinear library takes no priority; the entry keeps it.
  int rc = nonlinear ? zrnxapi::CallLib(cb_nl_event(event).set, p->nlprob, static_cast<void *>(entry.get()))
                     : zrnxapi::CallLib(cb_event(event).add, p->prob, static_cast<void *>(entry.get()),
                                        clamp_priority(priority));
  if (rc != 0) return rc;
  if (nonlinear) {
    // Set callbacks are not taken back one by one: the entry must outlive
    // the nonlinear problem even when the slot cannot hold it.
    PyObject *&slot = p->callbacks[event];
    if (slot == nullptr) slot = PyList_New(0);
    if (slot == nullptr || PyList_Append(slot, entry.get()) != 0) {
      entry.release();
      return -1;
    }
    return 0;
  }
  // The slot owns the entry from here; the library holds its address.
  PyObject *&slot = p->callbacks[event];
  if (slot == nullptr) {
    slot = PyList_New(0);
    if (slot == nullptr) {
      zrnxapi::CallLib(cb_event(event).remove, p->prob, static_cast<void *>(entry.get()));
      return -1;
    }
  }
  if (PyList_Append(slot, entry.get()) != 0) {
    zrnxapi::CallLib(cb_event(event).remove, p->prob, static_cast<void *>(entry.get()));
    return -1;
  }
  return 0;
}

int removeCallback(problem_s *p, int event, PyObject *callable, PyObject *data, bool unregister) {
  if (event < 0 || event >= ZRN_NUM_CALLBACK_SLOTS) {
    PyErr_SetString(zpy_interf_exc, "Incorrect callback function");
    return -1;
  }
  if (callable == Py_None) callable = nullptr;
  if (data == Py_None) data = nullptr;
  if (p->callbacks[event] == nullptr) {
    if (callable != nullptr) {
      PyErr_SetString(zpy_interf_exc, "Cannot remove callback from an empty set");
      return -1;
    }
    return 0;
  }
  release_retired_when_idle();
  // The matches first, from the last entry to the first: the library calls
  // below let other threads run, which may change the list meanwhile.
  std::vector<PyRef> matched;
  PyObject *slot = p->callbacks[event];
  for (Py_ssize_t i = PyList_GET_SIZE(slot) - 1; i >= 0; --i) {
    PyObject *e = PyList_GET_ITEM(slot, i);
    if (!PyList_Check(e) || PyList_GET_SIZE(e) < 3) {
      PyErr_SetString(zpy_interf_exc, "Incorrect data stored in callback");
      return -1;
    }
    if ((callable == nullptr || PyList_GET_ITEM(e, 1) == callable) && (data == nullptr || PyList_GET_ITEM(e, 2) == data))
      matched.push_back(PyRef::borrow(e));
  }
  if (matched.empty()) {
    PyErr_SetString(zpy_interf_exc, "Callback not found");
    return -1;
  }
  int rc = 0;
  for (const PyRef &e : matched) {
    // The nonlinear events are not taken back from the library one by one.
    if (unregister && p->prob != nullptr && event < ZRN_NUM_SOLVER_EVENTS) {
      rc = zrnxapi::CallLib(cb_event(event).remove, p->prob, static_cast<void *>(e.get()));
      if (rc != 0) break;
    }
    retire(e.get(), may_fire(p));
    slot = p->callbacks[event];
    for (Py_ssize_t i = slot ? PyList_GET_SIZE(slot) - 1 : -1; i >= 0; --i) {
      if (PyList_GET_ITEM(slot, i) != e.get()) continue;
      if (PyList_SetSlice(slot, i, i + 1, nullptr) != 0) return -1;
      break;
    }
  }
  slot = p->callbacks[event];
  if (slot != nullptr && ((callable == nullptr && data == nullptr) || PyList_GET_SIZE(slot) == 0))
    Py_CLEAR(p->callbacks[event]);
  return rc;
}

int py_copycallbacks(problem_s *target, problem_s *source) {
  target = callbacks_owner(target);
  source = callbacks_owner(source);
  for (int event = 0; event < ZRN_NUM_CALLBACK_SLOTS; ++event) {
    if (source->callbacks[event] == nullptr) continue;
    // A copy of the list: registering lets other threads run.
    PyRef entries(PySequence_Tuple(source->callbacks[event]));
    if (!entries) return 1;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(entries.get()); ++i) {
      PyObject *e = PyTuple_GET_ITEM(entries.get(), i);
      if (!PyList_Check(e) || PyList_GET_SIZE(e) < 4) {
        PyErr_SetString(zpy_interf_exc, "Invalid callback to be copied");
        return 1;
      }
      long priority = PyLong_AsLong(PyList_GET_ITEM(e, 3));
      if (priority == -1 && PyErr_Occurred()) return 1;
      int rc = callbackInList(target, event, PyList_GET_ITEM(e, 1), PyList_GET_ITEM(e, 2), priority);
      if (rc != 0) {
        if (!PyErr_Occurred()) problem_raise_lib_error(target->prob, target->nlprob);
        return 1;
      }
    }
  }
  return 0;
}

void callbacks_release(problem_s *p) {
  for (PyObject *&slot : p->callbacks) {
    if (slot == nullptr) continue;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(slot); ++i) {
      PyObject *e = PyList_GET_ITEM(slot, i);
      if (PyList_Check(e) && PyList_GET_SIZE(e) >= 1) retire(e, false);
    }
    Py_CLEAR(slot);
  }
}
