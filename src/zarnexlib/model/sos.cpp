// zarnex.sos: construction, text and copies of a special ordered set.
#include "model/sos.h"

#include <structmember.h>

#include "module/env.h"
#include "module/errors.h"
#include "module/pyref.h"

namespace {

// The counter is read and advanced under the SOS-serial lock, so each call returns a distinct
// serial. Because it is a post-increment, the first set gets the counter's starting value.
int64_t take_serial() {
  ZrnLock lock(ZRN_MUTEX_SOS_SERIAL);
  return static_cast<int64_t>(zrn_py_env.next_sos_serial++);
}

// A serial of 12 gives "sos12".
PyObject *default_name(int64_t serial) {
  return PyUnicode_FromFormat("sos%lld", static_cast<long long>(serial));
}

int sos_init(PyObject *self, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"indices", "weights", "type", "name", nullptr};
  sos_s *s = reinterpret_cast<sos_s *>(self);

  // A second initialisation replaces everything the first one stored.
  Py_CLEAR(s->name);
  Py_CLEAR(s->indices);
  Py_CLEAR(s->weights);
  // The serial is drawn before the arguments are parsed, so a call that fails still uses one up.
  s->serial = take_serial();
  s->type = 1;

  PyObject *indices = nullptr, *weights = nullptr, *type = nullptr, *name = nullptr;
  // indices and weights are required and type and name are optional; all of them are borrowed
  // until stored.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|OO", const_cast<char **>(kwlist), &indices, &weights, &type,
                                   &name))
    return -1;
  // None is the documented default of the name.
  s->name = name != nullptr && name != Py_None ? Py_NewRef(name) : default_name(s->serial);
  if (s->name == nullptr) return -1;

  // A missing type stays 1. A non-integer raises from PyLong_AsLong, and any value other than 1 or
  // 2 raises the model error.
  long t = 1;
  if (type != nullptr) {
    t = PyLong_AsLong(type);
    if (t == -1 && PyErr_Occurred()) return -1;
    if (t != 1 && t != 2) {
      PyErr_SetString(zpy_model_exc, "SOS type must be 1 or 2");
      return -1;
    }
  }
  // Only the list type is checked here; lengths are compared later, in sos_copy.
  if (!PyList_Check(weights)) {
    PyErr_SetString(zpy_model_exc, "SOS weights must be passed as a list");
    return -1;
  }
  if (!PyList_Check(indices)) {
    PyErr_SetString(zpy_model_exc, "SOS indices must be passed as a list");
    return -1;
  }
  // The fields are set only after every check passes. Any failure above leaves type 1 with null
  // lists, which sos_copy then refuses.
  s->type = static_cast<int32_t>(t);
  s->indices = Py_NewRef(indices);
  s->weights = Py_NewRef(weights);
  return 0;
}

// Visiting the caller-shared lists lets the collector find cycles through them, for example a list
// that holds the set itself.
int sos_traverse(PyObject *self, visitproc visit, void *arg) {
  sos_s *s = reinterpret_cast<sos_s *>(self);
  Py_VISIT(s->name);
  Py_VISIT(s->indices);
  Py_VISIT(s->weights);
  return 0;
}

int sos_clear(PyObject *self) {
  sos_s *s = reinterpret_cast<sos_s *>(self);
  Py_CLEAR(s->name);
  Py_CLEAR(s->indices);
  Py_CLEAR(s->weights);
  return 0;
}

void sos_dealloc(PyObject *self) {
  // The object is untracked before clearing, so the collector never walks a half-cleared set.
  PyObject_GC_UnTrack(self);
  sos_clear(self);
  Py_TYPE(self)->tp_free(self);
}

// The name; a set whose name was deleted shows its default name, and a name
// that is no str shows its own text.
PyObject *sos_str(PyObject *self) {
  sos_s *s = reinterpret_cast<sos_s *>(self);
  if (s->name == nullptr) return default_name(s->serial);
  if (PyUnicode_CheckExact(s->name)) return Py_NewRef(s->name);
  // Bytes are decoded as UTF-8 with replacement, so invalid bytes show as U+FFFD instead of
  // raising.
  if (PyBytes_Check(s->name))
    return PyUnicode_DecodeUTF8(PyBytes_AS_STRING(s->name), PyBytes_GET_SIZE(s->name), "replace");
  return PyObject_Str(s->name);
}

// A new list holding the first n items of list.
PyObject *list_head(PyObject *list, Py_ssize_t n) { return PyList_GetSlice(list, 0, n); }

// The copy gets a fresh serial and a name of the form sos<serial>_copy_<name>: serial 3 named
// 'pieces' gives "sos3_copy_pieces". The copy holds new lists, no longer shared with the caller.
// Weights beyond the length of indices are dropped.
PyObject *sos_copy(PyObject *self, PyObject *) {
  sos_s *src = reinterpret_cast<sos_s *>(self);
  if (src->indices == nullptr || src->weights == nullptr) {
    PyErr_SetString(zpy_model_exc, "Cannot copy an SOS that was not initialized");
    return nullptr;
  }
  const Py_ssize_t n = PyList_GET_SIZE(src->indices);
  // The lists are shared with the caller and may have changed since.
  if (PyList_GET_SIZE(src->weights) < n) {
    PyErr_SetString(zpy_model_exc, "Cannot copy SOS: its weights list is shorter than its indices list");
    return nullptr;
  }
  PyRef srcname(sos_str(self));
  if (!srcname) return nullptr;
  PyRef name(PyUnicode_FromFormat("sos%lld_copy_%S", static_cast<long long>(src->serial), srcname.get()));
  PyRef indices(list_head(src->indices, n));
  PyRef weights(list_head(src->weights, n));
  // Whichever of the new objects were created are released by their PyRef holders on this early
  // return.
  if (!name || !indices || !weights) return nullptr;
  // The fields are filled directly, so sos_init never runs for the copy.
  PyObject *obj = sos_type.tp_alloc(&sos_type, 0);
  if (obj == nullptr) return nullptr;
  sos_s *s = reinterpret_cast<sos_s *>(obj);
  s->serial = take_serial();
  s->type = src->type;
  s->name = name.release();
  s->indices = indices.release();
  s->weights = weights.release();
  return obj;
}

PyMethodDef sos_methods[] = {
    {"copy", sos_copy, METH_NOARGS,
     "copy($self, /)\n--\n\nA copy of the set as a new object.\n\nExample:\n    s2 = s.copy()"},
    {nullptr, nullptr, 0, nullptr}};

// Flags 0 allow assigning any object, so name may be something other than a str; sos_str handles
// that.
PyMemberDef sos_members[] = {
    {"name", T_OBJECT, offsetof(sos_s, name), 0, "Name of the SOS"},
    {nullptr, 0, 0, 0, nullptr}};

}  // namespace

// GC support with traverse and clear is needed because indices and weights are caller lists that
// may end up referring back to the set.
PyTypeObject sos_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.sos",
    .tp_basicsize = sizeof(sos_s),
    .tp_itemsize = 0,
    .tp_dealloc = sos_dealloc,
    .tp_str = sos_str,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .tp_doc = "sos(indices, weights, type=1, name=None)\n--\n\n"
              "A special ordered set over a list of variables (or column indices) with a list of distinct\n"
              "weights that orders them.  Type 1: at most one of the variables is nonzero; type 2: at most\n"
              "two, and they are neighbours in the order (the form of a piecewise-linear function).\n\n"
              "Example:\n    s = zarnex.sos([l0, l1, l2], [0, 1, 2], type=2, name='pieces')",
    .tp_traverse = sos_traverse,
    .tp_clear = sos_clear,
    .tp_methods = sos_methods,
    .tp_members = sos_members,
    .tp_init = sos_init,
};
