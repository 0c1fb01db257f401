/*
 * Wraps raw library pointers in two small Python types that share one object layout and one set of
 * helpers. The creators store the pointer without taking ownership of it. The getters cast back
 * without checking the object's type, so each must be given an object of one of these wrapper
 * types.
 */
#include "module/wrappers.h"

namespace {

// A Python object header followed by the stored pointer; both types size their objects by this
// struct.
struct wrapper_s {
  PyObject_HEAD
  void *ptr;
};

PyObject *wrapper_create(PyTypeObject *type, void *ptr) {
  // Returns null, with a memory error set, when allocation fails; ptr is set only after allocation
  // succeeds.
  wrapper_s *w = PyObject_New(wrapper_s, type);
  if (w == nullptr) return nullptr;
  w->ptr = ptr;
  return reinterpret_cast<PyObject *>(w);
}

void *wrapper_get(PyObject *obj) { return reinterpret_cast<wrapper_s *>(obj)->ptr; }

// Frees only the Python object; the pointer it carries is left untouched.
void wrapper_dealloc(PyObject *self) { Py_TYPE(self)->tp_free(self); }

}  // namespace

PyTypeObject generic_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.generic",
    .tp_basicsize = sizeof(wrapper_s),
    .tp_dealloc = wrapper_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "Internal class for unspecified objects in the Zarnex Optimizer Library",
};

PyTypeObject zrnxobject_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.zrnxobject",
    .tp_basicsize = sizeof(wrapper_s),
    .tp_dealloc = wrapper_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "Internal class for library objects used within an optimization problem",
};

PyObject *voidstar_create(void *ptr) { return wrapper_create(&generic_type, ptr); }
void *voidstar_getobj(PyObject *obj) { return wrapper_get(obj); }
PyObject *zrnxobject_create(void *ptr) { return wrapper_create(&zrnxobject_type, ptr); }
void *zrnxobject_getobj(PyObject *obj) { return wrapper_get(obj); }
