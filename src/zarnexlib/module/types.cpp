#include "module/types.h"

#include "binding/branchobj.h"
#include "model/constraint.h"
#include "model/expr.h"
#include "model/nonlinear.h"
#include "model/sos.h"
#include "model/var.h"
#include "module/wrappers.h"
#include "problem/controls.h"
#include "problem/problem.h"

namespace {

struct zrn_type_entry {
  PyTypeObject *type;
  bool generic_new;  // created from Python zero-filled, set up by tp_init
};

// Every type of the module, in the order they are readied.  `var` and
// `problem` keep creation functions of their own.
const zrn_type_entry zrn_types[] = {
    {&var_type, false},
    {&sos_type, true},
    {&expression_type, true},
    {&constraint_type, true},
    {&control_type, true},
    {&attribute_type, false},
    {&objattrib_type, false},
    {&problem_type, false},
    {&zrnxobject_type, true},
    {&generic_type, true},
    {&branchobj_type, true},
    {&poolcut_type, true},
    // Terms are made by operators only (their types refuse instantiation).
    {&linterm_type, false},
    {&quadterm_type, false},
    // Nonlinear trees: made by operators and functions only, not public.
    {&nonlinear_type, false},
};

struct zrn_public_type {
  const char *name;
  PyTypeObject *type;
};

// The types added to the module, in this order.
const zrn_public_type zrn_public_types[] = {
    {"var", &var_type},
    {"expression", &expression_type},
    {"sos", &sos_type},
    {"constraint", &constraint_type},
    {"problem", &problem_type},
    {"branchobj", &branchobj_type},
    {"poolcut", &poolcut_type},
};


size_t zrn_types_held = 0;  // how many entries of zrn_types hold a reference

}  // namespace

int zrn_ready_types() {
  if (problem_build_method_table() != 0) return -1;
  branchobj_setup();  // cut handles (element kind 9) and chgbranchobject's objects
  for (const zrn_type_entry &e : zrn_types) {
    if (e.generic_new) e.type->tp_new = PyType_GenericNew;
    if (PyType_Ready(e.type) < 0) return -1;
    Py_INCREF(e.type);
    ++zrn_types_held;
  }
  return 0;
}

int zrn_add_types(PyObject *module) {
  for (const zrn_public_type &t : zrn_public_types)
    if (t.name != nullptr && PyModule_AddObjectRef(module, t.name, reinterpret_cast<PyObject *>(t.type)) != 0)
      return -1;
  return 0;
}

void zrn_release_types() {
  for (size_t i = 0; i < zrn_types_held; ++i) Py_DECREF(zrn_types[i].type);
  zrn_types_held = 0;
}
