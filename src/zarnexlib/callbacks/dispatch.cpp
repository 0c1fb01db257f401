// Entering Python from a trampoline and leaving it again: the interpreter
// lock, the callback view, the call, and the stop of the solve when the
// callable fails.
//
// The view is a problem object that is never initialised: it carries the
// handle the library passed with the event, the registering problem's
// variable, constraint and set lists (shared) and copies of its index maps,
// so that every member reads the solver's state at the event.  Callback
// members called on a view act on the registering problem.  When the call
// ends the view is emptied (it destroys nothing when it goes) and a view the
// callable kept reports an uninitialised problem.
#include <cstdio>
#include <utility>
#include <vector>

#include "callbacks/callbacks.h"
#include "model/sidemaps.h"
#include "module/callib.h"
#include "module/env.h"
#include "module/pyint.h"
#include "module/pyref.h"

namespace {

// Interrupt reason of a solve stopped by a failing callback.
constexpr int STOP_CALLBACK_ERROR = 7;

// The views of the callables running now, each with its registering problem
// (interpreter lock).
std::vector<std::pair<problem_s *, problem_s *>> active_views;

PyObject *as_obj(problem_s *p) { return reinterpret_cast<PyObject *>(p); }

// A problem object outside the live-problem list: it never owns a library
// problem, so the library's last stop has nothing to release in it.
problem_s *alloc_view(ZRNXprob prob, ZRNLprob nlprob) {
  PyObject *o = problem_type.tp_alloc(&problem_type, 0);
  if (o == nullptr) return nullptr;
  problem_s *v = reinterpret_cast<problem_s *>(o);
  Py_XINCREF(zrn_py_env.module);  // released by the type's deallocation
  v->prob = prob;
  v->nlprob = nlprob;
  // Held open for the whole call: the view neither releases nor solves the
  // problem that is being solved.
  v->in_use = 1;
  return v;
}

void copy_scalars(problem_s *v, const problem_s *owner) {
  v->nl_equals_col = owner->nl_equals_col;
  v->n_nonlinear = owner->n_nonlinear;
  v->nl_objective = owner->nl_objective;
  v->obj_transfer_col = owner->obj_transfer_col;
  v->obj_transfer_row = owner->obj_transfer_row;
  v->output_enabled = owner->output_enabled;
}

void view_release(problem_s *v) {
  for (auto it = active_views.begin(); it != active_views.end(); ++it) {
    if (it->first != v) continue;
    active_views.erase(it);
    break;
  }
  rowcolmap_free(&v->varmap);
  rowcolmap_free(&v->conmap);
  rowcolmap_free(&v->sosmap);
  Py_CLEAR(v->vars);
  Py_CLEAR(v->constraints);
  Py_CLEAR(v->sos);
  v->prob = nullptr;
  v->nlprob = nullptr;
  v->in_use = 0;
  ++v->generation;
  Py_DECREF(as_obj(v));
}

problem_s *view_new(problem_s *owner, ZRNXprob prob, ZRNLprob nlprob) {
  problem_s *v = alloc_view(prob, nlprob);
  if (v == nullptr) return nullptr;
  active_views.emplace_back(v, owner);
  v->vars = Py_XNewRef(owner->vars);
  v->constraints = Py_XNewRef(owner->constraints);
  v->sos = Py_XNewRef(owner->sos);
  copy_scalars(v, owner);
  if (rowcolmap_copy(&v->varmap, owner->varmap) != 0 || rowcolmap_copy(&v->conmap, owner->conmap) != 0 ||
      rowcolmap_copy(&v->sosmap, owner->sosmap) != 0) {
    view_release(v);
    PyErr_NoMemory();
    return nullptr;
  }
  return v;
}

}  // namespace

bool callbacks_running() { return !active_views.empty(); }

problem_s *callbacks_owner(problem_s *p) {
  for (auto it = active_views.rbegin(); it != active_views.rend(); ++it)
    if (it->first == p) return it->second;
  return p;
}

PyObject *view_borrowed_new(PyObject *view, ZRNXprob handle) {
  const problem_s *first = reinterpret_cast<const problem_s *>(view);
  problem_s *v = alloc_view(handle, first->nlprob);
  if (v == nullptr) return nullptr;
  // Every field but the handle is the first view's, without references.
  v->vars = first->vars;
  v->constraints = first->constraints;
  v->sos = first->sos;
  v->varmap = first->varmap;
  v->conmap = first->conmap;
  v->sosmap = first->sosmap;
  copy_scalars(v, first);
  active_views.emplace_back(v, callbacks_owner(const_cast<problem_s *>(first)));
  return as_obj(v);
}

void view_borrowed_release(PyObject *borrowed) {
  problem_s *v = reinterpret_cast<problem_s *>(borrowed);
  v->vars = v->constraints = v->sos = nullptr;
  v->varmap = v->conmap = v->sosmap = nullptr;
  view_release(v);
}

// ---- one invocation ----------------------------------------------------------

cb_invocation::cb_invocation(ZRNXprob prob, ZRNLprob nlprob, void *entry, const char *label)
    : prob_(prob), label_(label) {
  // A thread the interpreter has never seen gets a thread state that dies
  // with the lock's release, and any error pending on it with it.
  foreign_ = PyGILState_GetThisThreadState() == nullptr;
  gil_ = PyGILState_Ensure();
  PyObject *e = static_cast<PyObject *>(entry);
  owner_ = callback_entry_owner(e);
  // A removed entry, reached from a firing that began before its removal.
  if (owner_ == nullptr) return;
  // An earlier callback of this solve failed: stop again, call nothing.
  if (PyErr_Occurred() || owner_->solve_error != nullptr) {
    failed_ = quiet_ = true;
    return;
  }
  // Held for the call: the callable may remove its own registration.
  callable_ = Py_NewRef(PyList_GET_ITEM(e, 1));
  data_ = Py_NewRef(PyList_GET_ITEM(e, 2));
  view_ = view_new(owner_, prob, nlprob);
  if (view_ == nullptr) {
    failed_ = true;
    return;
  }
  ready_ = true;
}

PyObject *cb_invocation::call(PyObject *extra) {
  Py_ssize_t n = extra ? PyTuple_GET_SIZE(extra) : 0;
  PyRef args(PyTuple_New(2 + n));
  if (!args) {
    failed_ = true;
    return nullptr;
  }
  PyTuple_SET_ITEM(args.get(), 0, Py_NewRef(view()));
  PyTuple_SET_ITEM(args.get(), 1, Py_NewRef(data_));
  for (Py_ssize_t i = 0; i < n; ++i) PyTuple_SET_ITEM(args.get(), 2 + i, Py_NewRef(PyTuple_GET_ITEM(extra, i)));
  PyObject *result = PyObject_Call(callable_, args.get(), nullptr);
  if (result == nullptr) failed_ = true;
  return result;
}

void cb_invocation::malformed(const char *message) {
  std::fputs(message, stderr);
  std::fflush(stderr);
  failed_ = true;
}

cb_invocation::~cb_invocation() {
  // The exception is held aside while references go (their release may run
  // Python code).
  PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
  PyErr_Fetch(&type, &value, &tb);
  if (view_ != nullptr) view_release(view_);
  Py_XDECREF(callable_);
  Py_XDECREF(data_);
  if (failed_ && !quiet_) {
    std::fprintf(stderr, "Problem in callback%s%s, stopping optimization\n", label_ ? " " : "", label_ ? label_ : "");
    std::fflush(stderr);
  }
  if (type != nullptr) {
    if (!foreign_) {
      // The member that started the solve raises it when the solve returns.
      PyErr_Restore(type, value, tb);
    } else if (owner_ != nullptr && owner_->solving > 0 && owner_->solve_error == nullptr) {
      PyErr_NormalizeException(&type, &value, &tb);
      if (tb != nullptr && value != nullptr) PyException_SetTraceback(value, tb);
      Py_XDECREF(type);
      Py_XDECREF(tb);
      owner_->solve_error = value;
    } else {
      PyErr_Restore(type, value, tb);
      PyErr_WriteUnraisable(nullptr);
    }
  }
  if (failed_ && prob_ != nullptr) zrnxapi::CallLib(ZRNXinterrupt, prob_, STOP_CALLBACK_ERROR);
  PyGILState_Release(gil_);
}

int common_wrapper(ZRNXprob prob, ZRNLprob nlprob, void *entry, int *out, int deflt, int mode) {
  cb_invocation in(prob, nlprob, entry, nullptr);
  if (in.ready()) {
    PyRef result(in.call(nullptr));
    if (result && out != nullptr) {
      long long v = 0;
      if (result.get() == Py_None) *out = deflt;
      else if (zrn_as_integer(result.get(), &v)) *out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
      else *out = -1;
    }
  }
  if (in.failed() && out != nullptr && mode == 2) {
    *out = 1;
    return 1;
  }
  return 0;
}
