// The problem type: creation, naming, reset, copy, `with` blocks and release.
#include "problem/problem.h"

#include <cstring>
#include <vector>

#include "binding/members.h"
#include "callbacks/callbacks.h"
#include "model/constraint.h"
#include "model/expr.h"
#include "model/sidemaps.h"
#include "model/sos.h"
#include "model/var.h"
#include "module/allocator.h"
#include "module/callib.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/parse.h"
#include "module/pyref.h"
#include "nonlinear/functions.h"
#include "problem/controls.h"
#include "problem/output.h"
#include "problem/visitor.h"

namespace {

// Library control and attribute ids used below. The duplicate-name control is read, turned off and
// restored around the empty load. The nonlinear console-log control is set to 0 at init. The
// nonlinear sense control mirrors the linear objective sense. The name length sizes the buffer in
// problem_name.
constexpr int ZRN_CTRL_UNIQUENAMES = 8035;
constexpr int ZRN_NLCTRL_CONSOLELOG = 12415;
constexpr int ZRN_NLCTRL_OBJSENSE = 12146;
constexpr int ZRN_ATTR_PROBNAMELEN = 1158;

PyObject *as_obj(problem_s *p) { return reinterpret_cast<PyObject *>(p); }

// Pushes the problem onto the head of the module's doubly linked list of live problems in constant
// time. problem_new calls it, so every allocated problem stays listed until problem_dealloc
// unlinks it.
void link_live(problem_s *p) {
  p->prev = nullptr;
  p->next = zrn_py_env.live_problems;
  if (p->next) p->next->prev = p;
  zrn_py_env.live_problems = p;
}

// With no prev, the problem is the head only if the module's list points at it. That guard stops a
// node that is already unlinked from overwriting the head. Clearing both links makes a second
// unlink do nothing.
void unlink_live(problem_s *p) {
  if (p->prev) p->prev->next = p->next;
  else if (zrn_py_env.live_problems == p) zrn_py_env.live_problems = p->next;
  if (p->next) p->next->prev = p->prev;
  p->prev = p->next = nullptr;
}


// Only the -1 sentinels and output_enabled are set here. The rest comes zero-filled from tp_alloc,
// so prob is null and the problem counts as uninitialised until problem_init. The module reference
// taken here is dropped in problem_dealloc, so the module outlives every problem.
PyObject *problem_new(PyTypeObject *type, PyObject *, PyObject *) {
  problem_s *p = reinterpret_cast<problem_s *>(type->tp_alloc(type, 0));
  if (p == nullptr) return nullptr;
  p->nl_equals_col = -1;
  p->obj_transfer_col = -1;
  p->obj_transfer_row = -1;
  p->output_enabled = 1;
  Py_XINCREF(zrn_py_env.module);
  link_live(p);
  return as_obj(p);
}

// The lists, maps and member objects of an initialised problem.
int create_members(problem_s *p) {
  // PyList_New sets its own error on failure, but rowcolmap_new is treated as returning null
  // without one, hence PyErr_NoMemory. Members made before a failure stay in place for the
  // caller's problem_freeresources to clear. The nonlinear fields are reset so that a reset
  // problem starts from a clean state.
  p->vars = PyList_New(0);
  p->constraints = PyList_New(0);
  p->sos = PyList_New(0);
  p->varmap = rowcolmap_new();
  p->conmap = rowcolmap_new();
  p->sosmap = rowcolmap_new();
  if (!p->vars || !p->constraints || !p->sos) return -1;
  if (!p->varmap || !p->conmap || !p->sosmap) {
    PyErr_NoMemory();
    return -1;
  }
  p->nlprob = nullptr;
  p->nl_equals_col = -1;
  p->n_nonlinear = 0;
  p->nl_objective = 0;
  p->userfuncs = nullptr;
  p->obj_transfer_col = -1;
  p->obj_transfer_row = -1;
  return 0;
}

// 0 when nothing runs on the problem, so that it may be released; otherwise
// InterfaceError and -1.
int check_releasable(problem_s *p) {
  if (p->solving > 0) {
    PyErr_SetString(zpy_interf_exc, "problem is being solved");
    return -1;
  }
  if (p->in_use > 0) {
    PyErr_SetString(zpy_interf_exc, "problem is in use by another call");
    return -1;
  }
  return 0;
}

// Turns the library's last error into a Python exception, with the problem as owner so that
// problem_owner_error reads its handles. It returns -1 so callers can write `return fail_lib(p)`.
int fail_lib(problem_s *p) {
  setZrnxErrIfNull(as_obj(p), nullptr);
  return -1;
}

// Creates the solver problem (and the nonlinear one when the component runs).
int create_handles(problem_s *p) {
  // On failure the handle is nulled so the problem stays uninitialised. The error is set without
  // an owner because there is no problem handle to ask.
  if (zrnxapi::CallLib(ZRNXcreateprob, &p->prob) != 0) {
    p->prob = nullptr;
    setZrnxErrIfNull(nullptr, nullptr);
    return -1;
  }
  // The nonlinear problem is made only while zrn_nl_state() is positive, and it is created from
  // the linear handle.
  if (zrn_nl_state() > 0) {
    if (zrnxapi::CallLib(ZRNLcreateprob, &p->nlprob, &p->prob) != 0) {
      p->nlprob = nullptr;
      return fail_lib(p);
    }
  }
  return 0;
}

// The problem's message callbacks (its log lines go to sys.stdout).
int register_messages(problem_s *p) {
  // The problem pointer is the callback's user data. problem_freeresources removes the callback
  // with the same function and pointer pair, so the two must match.
  if (zrnxapi::CallLib(ZRNXaddcbmessage, p->prob, zrn_py_print_prob, static_cast<void *>(p), 1) != 0)
    return fail_lib(p);
  if (p->nlprob && zrnxapi::CallLib(ZRNLsetcbmessage, p->nlprob, zrn_py_print_probNL, static_cast<void *>(p)) != 0)
    return fail_lib(p);
  return 0;
}

// The sense is 1 or -1 (checked in problem_init). The nonlinear side takes it as a double control,
// so both problems keep the same sense.
int set_sense(problem_s *p, int sense) {
  if (zrnxapi::CallLib(ZRNXchgobjsense, p->prob, sense) != 0) return fail_lib(p);
  if (p->nlprob && zrnxapi::CallLib(ZRNLsetdblcontrol, p->nlprob, ZRN_NLCTRL_OBJSENSE, static_cast<double>(sense)) != 0)
    return fail_lib(p);
  return 0;
}

// Loads an empty problem under the name, with the duplicate-name check off.
int load_empty(problem_s *p, const char *name) {
  // unique is overwritten by the getter. The restore runs whatever the load returned, and its own
  // result is ignored, so the load's error is the one reported. The load has zero rows and zero
  // columns, with every array null.
  int unique = 1;
  if (zrnxapi::CallLib(ZRNXgetintcontrol, p->prob, ZRN_CTRL_UNIQUENAMES, &unique) != 0) return fail_lib(p);
  if (zrnxapi::CallLib(ZRNXsetintcontrol, p->prob, ZRN_CTRL_UNIQUENAMES, 0) != 0) return fail_lib(p);
  int rc = zrnxapi::CallLib(ZRNXloadlp, p->prob, name, 0, 0, static_cast<const char *>(nullptr),
                            static_cast<const double *>(nullptr), static_cast<const double *>(nullptr),
                            static_cast<const double *>(nullptr), static_cast<const int *>(nullptr),
                            static_cast<const int *>(nullptr), static_cast<const int *>(nullptr),
                            static_cast<const double *>(nullptr), static_cast<const double *>(nullptr),
                            static_cast<const double *>(nullptr));
  zrnxapi::CallLib(ZRNXsetintcontrol, p->prob, ZRN_CTRL_UNIQUENAMES, unique);
  return rc != 0 ? fail_lib(p) : 0;
}

// ---- positional arguments of the constructor --------------------------------

int first_leaf(PyObject *leaf, void *ctx) {
  *static_cast<PyObject **>(ctx) = leaf;
  // Stopping at the first leaf lets add_positional tell a non-empty argument (STOP returned) from
  // one with no leaves.
  return ZRN_VISIT_STOP;
}

bool problem_has_var(problem_s *p, PyObject *v) {
  return rowcolmap_has(p->varmap, var_serial(v)) == 1;
}

// A str or bytes argument names the problem, and have_name allows only one across all positional
// arguments. Any other argument is sent to the add method that suits its first leaf. For example,
// in `problem(x, x)` the first x is added as a variable; by the second x it is in varmap, so it
// becomes the objective.
int add_positional(problem_s *p, PyObject *arg, bool *have_name) {
  if (PyUnicode_Check(arg) || PyBytes_Check(arg)) {
    if (*have_name) {
      PyErr_SetString(zpy_model_exc, "More than one string passed in problem declaration");
      return -1;
    }
    *have_name = true;
    const char *name = PyUnicode_Check(arg) ? PyUnicode_AsUTF8(arg) : PyBytes_AS_STRING(arg);
    if (name == nullptr) return -1;
    if (zrnxapi::CallLib(ZRNXsetprobname, p->prob, name) != 0) return fail_lib(p);
    return 0;
  }
  PyObject *leaf = nullptr;
  // For an iterator the first leaf is consumed by the walk: keep it.
  PyRef leaf_ref;
  int r = zrn_visit(arg, ZRN_VISIT_DEPTH, first_leaf, &leaf);
  if (r == ZRN_VISIT_ERROR) return -1;
  // A walk that ends without STOP found no leaf at all, for example an empty list.
  if (r != ZRN_VISIT_STOP || leaf == nullptr) {
    PyErr_SetString(zpy_model_exc, "Error declaring problem");
    return -1;
  }
  leaf_ref = PyRef::borrow(leaf);
  // For an iterator the consumed leaf goes first and the iterator with the rest of its items
  // second. Any other argument still holds its first leaf, so it is passed whole.
  PyRef call_args(PyIter_Check(arg) ? PyTuple_Pack(2, leaf, arg) : PyTuple_Pack(1, arg));
  if (!call_args) return -1;
  const char *method;
  if (var_Check(leaf)) {
    method = problem_has_var(p, leaf) ? "addObjective" : "addVariable";
  } else if (constraint_Check(leaf)) {
    method = "addConstraint";
  } else if (PyObject_TypeCheck(leaf, &sos_type)) {
    method = "addSOS";
  } else {
    // Constants and other expression kinds are refused here; only terms, expressions and nonlinear
    // nodes become objectives.
    int kind = getExprType(leaf);
    if (kind == EXPR_LINTERM || kind == EXPR_QUADTERM || kind == EXPR_EXPRESSION || kind == EXPR_NONLINEAR) {
      method = "addObjective";
    } else {
      PyErr_SetString(zpy_model_exc,
                      "Erroneous problem declaration; argument contained object that was not a variable, constraint, or expression");
      return -1;
    }
  }
  // The method is looked up as a Python attribute, so a subclass (the type allows them) that
  // overrides it gets its own version called.
  PyRef bound(PyObject_GetAttrString(as_obj(p), method));
  if (!bound) return -1;
  PyRef result(PyObject_Call(bound.get(), call_args.get(), nullptr));
  return result ? 0 : -1;
}

// Name and sense are keyword-only. The steps run in order: members, handles, nonlinear log off,
// empty load, message callbacks, default controls, sense. Positional arguments come last because
// the add methods need a loaded problem. problem_reset calls this with null args and kwargs, which
// gives the name "noname" and sense 1.
int problem_init(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (p->prob != nullptr) {
    PyErr_SetString(zpy_model_exc, "Problem is already initialized");
    return -1;
  }
  static const char *kwlist[] = {"name", "sense", nullptr};
  const char *name = nullptr;
  int sense = 1;
  if (!parseKeywordArgs(kwargs, "|$si", kwlist, &name, &sense)) return -1;
  if (sense != 1 && sense != -1) {
    PyErr_SetString(zpy_model_exc, "Invalid optimization sense");
    return -1;
  }
  if (turnZRNXon() != 0) return -1;

  int rc = create_members(p);
  if (rc == 0) rc = create_handles(p);
  if (rc == 0 && p->nlprob && zrnxapi::CallLib(ZRNLsetintcontrol, p->nlprob, ZRN_NLCTRL_CONSOLELOG, 0) != 0)
    rc = fail_lib(p);
  if (rc == 0) rc = load_empty(p, name ? name : "noname");
  if (rc == 0) rc = register_messages(p);
  if (rc == 0) rc = problem_apply_default_controls(p);
  if (rc == 0) rc = set_sense(p, sense);
  bool have_name = false;
  for (Py_ssize_t i = 0; rc == 0 && args && i < PyTuple_GET_SIZE(args); ++i)
    rc = add_positional(p, PyTuple_GET_ITEM(args, i), &have_name);
  // The pending exception is set aside while problem_freeresources runs, since that function makes
  // library calls that may raise. It is then restored, so the caller sees the first error and the
  // problem is left uninitialised.
  if (rc != 0) {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    problem_freeresources(p);
    PyErr_Restore(type, value, tb);
    return -1;
  }
  return 0;
}

// The module reference from problem_new is dropped last, after the object's memory is freed.
void problem_dealloc(PyObject *self) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  // Out of the list first: the release below lets other threads run, and a
  // walk of the list must find only problems that are alive.  A solve holds
  // a reference, so none of this one runs.
  unlink_live(p);
  problem_freeresources(p);
  Py_TYPE(self)->tp_free(self);
  Py_XDECREF(zrn_py_env.module);
}

// The name's length sizes a zeroed buffer of len+1 bytes, and the terminator is forced at len. For
// example, "plan" has length 4, so the buffer holds 5 bytes and buf[4] is 0.
PyObject *problem_name(PyObject *self, PyObject *) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  int len = 0;
  if (zrnxapi::CallLib(ZRNXgetintattrib, p->prob, ZRN_ATTR_PROBNAMELEN, &len) != 0)
    return setZrnxErrIfNull(self, nullptr);
  std::vector<char> buf(static_cast<size_t>(len) + 1, '\0');
  if (zrnxapi::CallLib(ZRNXgetprobname, p->prob, buf.data()) != 0) return setZrnxErrIfNull(self, nullptr);
  buf[static_cast<size_t>(len)] = '\0';
  return setZrnxErrIfNull(self, PyUnicode_FromString(buf.data()));
}

// str(p) is the name, so it raises like name() on an uninitialised problem.
PyObject *problem_str(PyObject *self) { return problem_name(self, nullptr); }

// check_releasable runs before ProblemUse because ProblemUse raises in_use itself, and the check
// would then refuse. The problem is rebuilt with the default name and sense 1, so the earlier
// name, sense and controls are not kept.
PyObject *problem_reset(PyObject *self, PyObject *) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0 || check_releasable(p) != 0) return nullptr;
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  problem_freeresources(p);
  if (problem_init(self, nullptr, nullptr) != 0) return nullptr;
  Py_RETURN_NONE;
}

// The source is held under ProblemUse, so a solve of it cannot start during the copy. The copy
// gets default controls, then the source's content, callbacks, user functions and controls. Its
// empty maps are replaced with copies of the source's maps. Its lists receive the same modelling
// objects the source holds.
PyObject *problem_copy(PyObject *self, PyObject *) {
  problem_s *src = reinterpret_cast<problem_s *>(self);
  ProblemUse use(src);
  if (!use.ok()) return nullptr;
  PyRef copy(problem_new(Py_TYPE(self), nullptr, nullptr));
  if (!copy) return nullptr;
  problem_s *dst = reinterpret_cast<problem_s *>(copy.get());
  // If no Python error is pending, the library's message for the copy's handle is fetched first.
  // The partly built copy is then released, and dropping the PyRef deallocates it.
  auto failed = [&]() -> PyObject * {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    if (type == nullptr) {
      // Report the library's message for the problem that failed.
      if (dst->prob) setZrnxErrIfNull(copy.get(), nullptr);
      PyErr_Fetch(&type, &value, &tb);
    }
    problem_freeresources(dst);
    PyErr_Restore(type, value, tb);
    return setZrnxErrIfNull(self, nullptr);
  };
  if (create_members(dst) != 0 || create_handles(dst) != 0) return failed();
  if (problem_apply_default_controls(dst) != 0) return failed();
  // The nonlinear steps below run only when both source and copy have a nonlinear problem.
  if (zrnxapi::CallLib(ZRNXcopyprob, dst->prob, src->prob, "") != 0) return failed();
  if (dst->nlprob && src->nlprob && zrnxapi::CallLib(ZRNLcopyprob, dst->nlprob, src->nlprob) != 0) return failed();
  if (py_copycallbacks(dst, src) != 0) return failed();
  // The copy calls the user functions through records of its own.
  if (dst->nlprob && src->nlprob && zrn_userfuncs_copy(dst, src) != 0) return failed();
  if (zrnxapi::CallLib(ZRNXcopycontrols, dst->prob, src->prob) != 0) return failed();
  if (dst->nlprob && src->nlprob && zrnxapi::CallLib(ZRNLcopycontrols, dst->nlprob, src->nlprob) != 0) return failed();
  // The message callback is registered with the copy as user data, so the copy's log lines are
  // printed through the copy.
  if (register_messages(dst) != 0) return failed();
  rowcolmap_free(&dst->varmap);
  rowcolmap_free(&dst->conmap);
  rowcolmap_free(&dst->sosmap);
  if (rowcolmap_copy(&dst->varmap, src->varmap) != 0 || rowcolmap_copy(&dst->conmap, src->conmap) != 0 ||
      rowcolmap_copy(&dst->sosmap, src->sosmap) != 0) {
    PyErr_NoMemory();
    return failed();
  }
  // Slicing at 0..0 inserts the source's items into the empty lists, keeping the column, row and
  // set positions.
  if (PyList_SetSlice(dst->vars, 0, 0, src->vars) != 0 || PyList_SetSlice(dst->constraints, 0, 0, src->constraints) != 0 ||
      PyList_SetSlice(dst->sos, 0, 0, src->sos) != 0)
    return failed();
  dst->output_enabled = src->output_enabled;
  dst->nl_equals_col = src->nl_equals_col;
  dst->n_nonlinear = src->n_nonlinear;
  dst->nl_objective = src->nl_objective;
  dst->obj_transfer_col = src->obj_transfer_col;
  dst->obj_transfer_row = src->obj_transfer_row;
  return copy.release();
}

// Returns a new reference to the problem itself, which is what `as` binds.
PyObject *problem_enter(PyObject *self, PyObject *) { return Py_NewRef(self); }

// check_releasable passes an uninitialised problem, and freeing its resources again clears nothing
// more. Returning None lets an exception from the block propagate.
PyObject *problem_exit(PyObject *self, PyObject *) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  // An uninitialised problem leaves the block quietly; a busy one stays.
  if (check_releasable(p) != 0) return nullptr;
  problem_freeresources(p);
  Py_RETURN_NONE;
}

// The member objects are made on each access and hold a reference to the
// problem, so that `zarnex.problem().controls` stays usable; None once the
// problem is released.
PyObject *problem_get_controls(PyObject *self, void *) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  return p->prob ? control_new_bound(p) : Py_NewRef(Py_None);
}

PyObject *problem_get_attributes(PyObject *self, void *) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  return p->prob ? attribute_new_bound(p, -1) : Py_NewRef(Py_None);
}

PyObject *problem_get_objattribs(PyObject *self, void *) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  return p->prob ? objattrib_new_bound(p) : Py_NewRef(Py_None);
}

// No setter is given, so assigning p.controls and the others raises AttributeError.
PyGetSetDef problem_getset[] = {
    {"controls", problem_get_controls, nullptr,
     "The problem's controls: p.controls.timelimit = 10 (help(p.controls) lists them)", nullptr},
    {"attributes", problem_get_attributes, nullptr,
     "The problem's attributes, read-only: p.attributes.rows (help(p.attributes) lists them)", nullptr},
    {"objattribs", problem_get_objattribs, nullptr,
     "The attributes of each solve of a multi-objective run (one per priority level): p.objattribs[0].objval", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Returns 1 after raising the problem's library error when the owner is a problem. For any other
// owner it returns 0 and leaves the owner unhandled.
int problem_owner_error(PyObject *owner) {
  if (!problem_Check(owner)) return 0;
  problem_s *p = reinterpret_cast<problem_s *>(owner);
  problem_raise_lib_error(p->prob, p->nlprob);
  return 1;
}

// A static object whose constructor registers the hook when the module's code is loaded, before
// any problem exists.
struct OwnerErrorHook {
  OwnerErrorHook() { zrn_register_owner_error(problem_owner_error); }
} owner_error_hook;

}  // namespace

// The zeroed buffer stays empty if the linear call fails. The nonlinear error is read only when
// the linear text is empty and the component is running. A generic message fills in when no text
// was found.
void problem_raise_lib_error(ZRNXprob prob, ZRNLprob nlprob) {
  char text[ZRN_MSG_BUFSIZE] = {0};
  if (prob) zrnxapi::CallLib(ZRNXgetlasterror, prob, text);
  if (text[0] == '\0' && nlprob && zrn_nl_state() > 0) {
    int code = 0, len = 0;
    zrnxapi::CallLib(ZRNLgetlasterror, nlprob, &code, text, ZRN_MSG_BUFSIZE, &len);
    if (code == 0 && text[0] == '\0')
      std::strcpy(text, "Unidentified error associated with optimization problem");
  } else if (text[0] == '\0') {
    std::strcpy(text, "Unidentified error associated with optimization problem");
  }
  PyErr_SetString(zpy_solver_exc, text);
}

void problem_free_live() {
  // The releases run Python code (references dropped, the interpreter lock
  // let go around library calls) that may end other problems: walk a list
  // of references taken first.
  std::vector<PyRef> live;
  for (problem_s *p = zrn_py_env.live_problems; p != nullptr; p = p->next) live.push_back(PyRef::borrow(as_obj(p)));
  for (const PyRef &r : live) problem_freeresources(reinterpret_cast<problem_s *>(r.get()));
}

// A linear walk over the live list, stopping at the first problem with an open member call.
bool problem_any_in_use() {
  for (problem_s *p = zrn_py_env.live_problems; p != nullptr; p = p->next)
    if (p->in_use > 0) return true;
  return false;
}

// The null check comes first because every problem without a nonlinear component has a null
// nlprob, and a null object would otherwise match the first such problem.
problem_s *problem_by_handle(const void *object) {
  if (object == nullptr) return nullptr;
  for (problem_s *p = zrn_py_env.live_problems; p != nullptr; p = p->next)
    if (static_cast<const void *>(p->prob) == object || static_cast<const void *>(p->nlprob) == object) return p;
  return nullptr;
}

int checkProblemIsInitialized(problem_s *p) {
  if (p->prob != nullptr) return 0;
  PyErr_SetString(zpy_model_exc, "Problem is not initialized");
  return -1;
}

int checkProblemIsIdle(problem_s *p) {
  if (checkProblemIsInitialized(p) != 0) return -1;
  if (p->solving == 0) return 0;
  PyErr_SetString(zpy_interf_exc, "problem is being solved");
  return -1;
}

// The error is moved out of the field first, so a second call raises nothing. A pending error on
// this thread wins, and the stored one is dropped. PyErr_Restore steals its three references: a
// new one to the type, the stored one to the value, and the new one returned by
// PyException_GetTraceback.
void problem_raise_solve_error(problem_s *p) {
  PyObject *kept = p->solve_error;
  p->solve_error = nullptr;
  if (kept == nullptr) return;
  if (PyErr_Occurred()) {
    Py_DECREF(kept);
  } else {
    PyErr_Restore(Py_NewRef(reinterpret_cast<PyObject *>(Py_TYPE(kept))), kept, PyException_GetTraceback(kept));
  }
}

// Library calls are made only while zrn_start_count() is positive; otherwise the handles are just
// forgotten. The message callback is removed before the handles are destroyed. The nonlinear
// problem is destroyed before the linear one it was created from, and its failure is reported only
// if no error is pending.
void problem_freeresources(problem_s *p) {
  if (zrn_start_count() > 0) {
    if (p->prob) {
      zrnxapi::CallLib(ZRNXremovecbmessage, p->prob, zrn_py_print_prob, static_cast<void *>(p));
      if (p->nlprob && zrnxapi::CallLib(ZRNLdestroyprob, p->nlprob) != 0 && !PyErr_Occurred())
        setZrnxErrIfNull(reinterpret_cast<PyObject *>(p), nullptr);
      zrnxapi::CallLib(ZRNXdestroyprob, p->prob);
    } else if (p->nlprob) {
      zrnxapi::CallLib(ZRNLdestroyprob, p->nlprob);
    }
  }
  p->prob = nullptr;
  p->nlprob = nullptr;
  // Member objects the user still holds now report an uninitialised problem.
  ++p->generation;
  callbacks_release(p);
  Py_CLEAR(p->solve_error);
  Py_CLEAR(p->ms_objects);
  Py_CLEAR(p->vars);
  Py_CLEAR(p->constraints);
  Py_CLEAR(p->sos);
  rowcolmap_free(&p->varmap);
  rowcolmap_free(&p->conmap);
  rowcolmap_free(&p->sosmap);
  userfuncmap_free(&p->userfuncs);
}

// Each docstring starts with the "name($self, /)\n--\n\n" form, which CPython turns into the
// method's __text_signature__.
PyMethodDef problem_lifecycle_methods[] = {
    {"name", problem_name, METH_NOARGS,
     "name($self, /)\n--\n\nThe problem's name (a str).\n\nExample:\n    zarnex.problem(name='plan').name()"},
    {"reset", problem_reset, METH_NOARGS,
     "reset($self, /)\n--\n\nDrops the whole model and starts again as an empty problem.\n\n"
     "Example:\n    p.reset()"},
    {"copy", problem_copy, METH_NOARGS,
     "copy($self, /)\n--\n\n"
     "A new problem with the same content, controls and callbacks, and the same modelling objects.\n\n"
     "Example:\n    q = p.copy()"},
    {"__enter__", problem_enter, METH_NOARGS,
     "__enter__($self, /)\n--\n\nThe problem itself: `with zarnex.problem() as p:` releases it at the end."},
    {"__exit__", problem_exit, METH_VARARGS,
     "__exit__($self, *exc_info, /)\n--\n\nReleases the problem's solver data (the end of a with block)."},
    {nullptr, nullptr, 0, nullptr},
};

namespace {

// The type's tp_methods points into this vector's buffer, so the vector must outlive the type. It
// is not grown after data() is taken.
std::vector<PyMethodDef> &problem_method_storage() {
  static std::vector<PyMethodDef> methods;
  return methods;
}

}  // namespace

int problem_build_method_table() {
  std::vector<PyMethodDef> &all = problem_method_storage();
  // A second call leaves the filled table, and the pointer already in problem_type, as they are.
  if (!all.empty()) return 0;
  for (PyMethodDef *family : {problem_lifecycle_methods, problem_control_methods, problem_output_methods,
                               problem_building_methods, problem_objective_methods, problem_solve_methods,
                               problem_file_methods, problem_binding_methods,
                               problem_callback_methods, problem_nl_callback_methods})
    for (PyMethodDef *m = family; m->ml_name != nullptr; ++m) all.push_back(*m);
  // The closing null entry marks the end of the table for CPython, as each family's own null entry
  // did in the loop above.
  all.push_back({nullptr, nullptr, 0, nullptr});
  problem_type.tp_methods = all.data();
  return 0;
}

// tp_methods is filled by problem_build_method_table before the type is readied. Calling the type
// again on an initialised problem is refused by problem_init.
PyTypeObject problem_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.problem",
    .tp_basicsize = sizeof(problem_s),
    .tp_dealloc = problem_dealloc,
    .tp_str = problem_str,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    .tp_doc = "problem(*, name=None, sense=1)\n--\n\n"
              "An optimisation problem: variables, constraints, special ordered sets, indicators and one or\n"
              "more objectives, solved by the solver library.  name: the problem's name; sense:\n"
              "zarnex.minimize (1, the default) or zarnex.maximize (-1).\n\n"
              "Besides the modelling members (addVariable, addConstraint, setObjective, solve, getSolution,\n"
              "...) a problem has the solver API members named after the library's functions (getrows,\n"
              "chgbounds, getlpsol, ...); p.controls and p.attributes hold controls and attributes.\n\n"
              "Example:\n"
              "    p = zarnex.problem(name='plan', sense=zarnex.maximize)\n"
              "    x = zarnex.var(ub=4)\n"
              "    p.addVariable(x)\n"
              "    p.setObjective(2 * x)\n"
              "    p.solve()",
    .tp_getset = problem_getset,
    .tp_init = problem_init,
    .tp_new = problem_new,
};
