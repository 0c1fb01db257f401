#include "module/types.h"

#include "module/wrappers.h"

namespace {

struct zrn_type_entry {
  PyTypeObject *type;
  const char *module_name;  // null: readied but not added to the module
  bool generic_new;         // created from Python zero-filled, set up by tp_init
};

// In the order the types are readied.
const zrn_type_entry zrn_types[] = {
    {&zrnxobject_type, nullptr, true},
    {&generic_type, nullptr, true},
};


size_t zrn_types_held = 0;  // how many entries of zrn_types hold a reference

}  // namespace

int zrn_ready_types() {
  for (const zrn_type_entry &e : zrn_types) {
    if (e.generic_new) e.type->tp_new = PyType_GenericNew;
    if (PyType_Ready(e.type) < 0) return -1;
    Py_INCREF(e.type);
    ++zrn_types_held;
  }
  return 0;
}

int zrn_add_types(PyObject *module) {
  for (const zrn_type_entry &e : zrn_types)
    if (e.module_name != nullptr && PyModule_AddObjectRef(module, e.module_name, reinterpret_cast<PyObject *>(e.type)) != 0)
      return -1;
  return 0;
}

void zrn_release_types() {
  for (size_t i = 0; i < zrn_types_held; ++i) Py_DECREF(zrn_types[i].type);
  zrn_types_held = 0;
}

int zrn_setup_numpy(PyObject *) { return 0; }
