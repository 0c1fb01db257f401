// Module initialisation and shutdown of zarnexlib.
#include <Python.h>

#include <cmath>

#include "model/sidemaps.h"
#include "module/constants.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/functions.h"
#include "module/types.h"
#include "problem/cadoc.h"
#include "problem/controls.h"

namespace {

void zarnexmod_freeModule(void *);

// m_size -1 gives the module no per-module state: everything lives in zrn_py_env, so the module
// does not support sub-interpreters. m_free runs when the module object is deallocated.
PyModuleDef zarnex_module = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "zarnexlib",
    .m_doc = "Compiled core of zarnex: modelling objects, problems and the solver library binding",
    .m_size = -1,
    .m_methods = zarnexmod_methods,
    .m_free = zarnexmod_freeModule,
};

// Adds the module constants; -1 with an error set on failure.
int init_structures(PyObject *module) {
  // Serial counters start at 1, so the first variable, constraint and set of each kind get 1.
  zrn_py_env.next_var_serial = 1;
  zrn_py_env.next_con_serial = 1;
  zrn_py_env.next_sos_serial = 1;
  for (size_t i = 0; i < zrn_num_constants; ++i) {
    const zrn_constant &c = zrn_constants[i];
    // Kind 0 becomes a Python int through floor, so a table value of 3.0 gives 3 and -2.5 gives
    // -3; any other kind becomes a float.
    PyObject *value = c.kind == 0 ? PyLong_FromDouble(std::floor(c.value)) : PyFloat_FromDouble(c.value);
    // PyModule_AddObject takes the reference only on success, so on failure the new value is
    // released here; Py_XDECREF ignores a null value.
    if (value == nullptr || PyModule_AddObject(module, c.name, value) != 0) {
      Py_XDECREF(value);
      return -1;
    }
  }
  return 0;
}

// Module-level containers of the global record, created at import.
int create_globals() {
  zrn_py_env.module_controls = control_new_module();
  zrn_py_env.default_controls = PyDict_New();
  zrn_py_env.control_table = PyDict_New();
  zrn_py_env.attribute_table = PyDict_New();
  zrn_py_env.msghandlers = PyList_New(0);
  // Objects created before a failure stay in the record for release_globals on the caller's fail
  // path.
  if (!zrn_py_env.module_controls || !zrn_py_env.default_controls || !zrn_py_env.control_table ||
      !zrn_py_env.attribute_table || !zrn_py_env.msghandlers)
    return -1;
  // -1 is nonzero, so the first turnZRNXon also starts the nonlinear layer.
  zrn_py_env.nl_state = -1;
  zrn_py_env.start_count = 0;
  zrn_py_env.output_enabled = 1;
  boundmap **bounds[] = {&zrn_py_env.con_lb, &zrn_py_env.con_ub, &zrn_py_env.var_lb, &zrn_py_env.var_ub,
                         &zrn_py_env.var_threshold};
  for (boundmap **b : bounds)
    if ((*b = boundmap_new()) == nullptr) return PyErr_NoMemory(), -1;
  if ((zrn_py_env.con_names = namemap_new()) == nullptr || (zrn_py_env.var_names = namemap_new()) == nullptr)
    return PyErr_NoMemory(), -1;
  return 0;
}

void release_globals() {
  // Py_CLEAR ignores null fields and nulls each field it releases, so this can follow a partial
  // create_globals.
  Py_CLEAR(zrn_py_env.module_controls);
  Py_CLEAR(zrn_py_env.default_controls);
  Py_CLEAR(zrn_py_env.control_table);
  Py_CLEAR(zrn_py_env.attribute_table);
  Py_CLEAR(zrn_py_env.msghandlers);
  boundmap_free(&zrn_py_env.con_lb);
  boundmap_free(&zrn_py_env.con_ub);
  boundmap_free(&zrn_py_env.var_lb);
  boundmap_free(&zrn_py_env.var_ub);
  boundmap_free(&zrn_py_env.var_threshold);
  namemap_free(&zrn_py_env.con_names);
  namemap_free(&zrn_py_env.var_names);
}

int create_exceptions() {
  zpy_model_exc = PyErr_NewExceptionWithDoc(
      "zarnex.ModelError",
      "A mistake in the model: an operation on variables, expressions or constraints that has no meaning\n"
      "(a chained comparison, x < y, NaN coefficients, division by zero, ...).",
      nullptr, nullptr);
  zpy_interf_exc = PyErr_NewExceptionWithDoc(
      "zarnex.InterfaceError",
      "Misuse of arguments or of the global environment: a wrong name, index or argument, a problem that\n"
      "is being solved or released, a library that is not started.",
      nullptr, nullptr);
  zpy_solver_exc = PyErr_NewExceptionWithDoc(
      "zarnex.SolverError",
      "The solver library refused a call or failed; the message is the library's own.", nullptr, nullptr);
  // A null base makes each class derive from Exception; a failed creation leaves its own error
  // set.
  return zpy_model_exc && zpy_interf_exc && zpy_solver_exc ? 0 : -1;
}

// Adds a new reference of obj to the module under name.
int add_ref(PyObject *module, const char *name, PyObject *obj) {
  // PyModule_AddObjectRef adds its own reference, so the exception globals keep theirs alongside
  // the module's.
  return PyModule_AddObjectRef(module, name, obj);
}

void zarnexmod_freeModule(void *) {
  // Globals and types are released before the library is stopped.
  release_globals();
  zrn_release_types();
  // A solve still running on a daemon thread keeps the library (and the
  // mutexes its callbacks take): the process is ending anyway.
  if (turnZRNXoff(0) != 0) {
    // m_free cannot report an error, so it is cleared; the mutexes are then left alive.
    PyErr_Clear();
  } else {
    destroy_mutexes();
  }
  zrn_py_env.module = nullptr;
}

}  // namespace

PyMODINIT_FUNC PyInit_zarnexlib() {
  // Mutexes come first so every later step and the fail path can use them; on failure init_mutexes
  // has already destroyed those it made.
  if (init_mutexes() != 0) {
    PyErr_SetString(PyExc_RuntimeError, "Error initializing the Zarnex module");
    return nullptr;
  }
  PyObject *module = nullptr;
  // A jump from here has no module yet, and Py_XDECREF at fail ignores the null.
  if (zrn_build_ca_docs() != 0 || zrn_ready_types() != 0) goto fail;
  module = PyModule_Create2(&zarnex_module, 1013);
  if (module == nullptr) goto fail;
  if (create_globals() != 0) goto fail;
  if (create_exceptions() != 0) goto fail;
  if (zrn_add_types(module) != 0) goto fail;
  if (add_ref(module, "ModelError", zpy_model_exc) != 0 || add_ref(module, "InterfaceError", zpy_interf_exc) != 0 ||
      add_ref(module, "SolverError", zpy_solver_exc) != 0)
    goto fail;
  if (zrn_setup_numpy(module) != 0) goto fail;
  if (init_structures(module) != 0) goto fail;
  zrn_py_env.module = module;
  return module;

// Cleans up every step whatever point was reached, in roughly reverse order, destroying the
// mutexes last.
fail:
  Py_XDECREF(module);
  release_globals();
  Py_CLEAR(zpy_model_exc);
  Py_CLEAR(zpy_interf_exc);
  Py_CLEAR(zpy_solver_exc);
  zrn_release_types();
  destroy_mutexes();
  // A specific error set by the failing step is kept; only when none is pending is the generic
  // RuntimeError raised.
  if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "Error initializing the Zarnex module");
  return nullptr;
}
