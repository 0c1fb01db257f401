#include "problem/visitor.h"

#include "arrays/arrays.h"
#include "module/errors.h"
#include "module/pyref.h"

namespace {

bool is_leaf(PyObject *obj) {
  // Strings and bytes are leaves, and so is anything that is neither a
  // container nor an iterator (numbers and modelling objects).
  if (PyUnicode_Check(obj) || PyBytes_Check(obj)) return true;
  if (PyTuple_Check(obj) || PyList_Check(obj) || PyDict_Check(obj) || PyIter_Check(obj)) return false;
  return !PySequence_Check(obj);
}

int visit_iterator(PyObject *it, int depth, zrn_leaf_fn leaf, void *ctx) {
  while (PyObject *raw = PyIter_Next(it)) {
    PyRef item(raw);
    int r = zrn_visit(item.get(), depth - 1, leaf, ctx);
    if (r != ZRN_VISIT_CONTINUE) return r;
  }
  return PyErr_Occurred() ? ZRN_VISIT_ERROR : ZRN_VISIT_CONTINUE;
}

// Arrays whose elements are Python objects (variables from zarnex.vars,
// expressions, object arrays) are read straight from their data in C order,
// as iterating them would, without making a view per row and a list per
// view.  Each element has the depth budget it would have had below its ndim
// levels of rows.
struct ArrayVisit {
  int depth;
  zrn_leaf_fn leaf;
  void *ctx;
  int result;
};

int visit_element(PyObject *element, void *c) {
  auto *v = static_cast<ArrayVisit *>(c);
  v->result = zrn_visit(element, v->depth, v->leaf, v->ctx);
  return v->result == ZRN_VISIT_CONTINUE ? 0 : -1;
}

// ZRN_VISIT_* of the walk, or 2 when obj is not such an array (or has no
// rows to walk) and is visited as a sequence.
int visit_object_array(PyObject *obj, int depth, zrn_leaf_fn leaf, void *ctx) {
  if (!zrn_array_holds_objects(obj)) return 2;
  PyRef ndim_obj(PyObject_GetAttrString(obj, "ndim"));
  if (!ndim_obj) return ZRN_VISIT_ERROR;
  long ndim = PyLong_AsLong(ndim_obj.get());
  if (ndim == -1 && PyErr_Occurred()) return ZRN_VISIT_ERROR;
  if (ndim < 1) return 2;
  if (depth < ndim) {
    PyErr_SetString(zpy_model_exc, "Maximum recursion (inclusion) level reached");
    return ZRN_VISIT_ERROR;
  }
  ArrayVisit v{depth - static_cast<int>(ndim), leaf, ctx, ZRN_VISIT_CONTINUE};
  if (zrn_array_walk(obj, visit_element, &v) != 0 && v.result == ZRN_VISIT_CONTINUE) return ZRN_VISIT_ERROR;
  return v.result;
}

}  // namespace

int zrn_visit(PyObject *obj, int depth, zrn_leaf_fn leaf, void *ctx) {
  if (obj == nullptr) {
    PyErr_SetString(zpy_model_exc, "Incorrect (nested) array/list/sequence passed. Perhaps this is a NumPy array containing a tuple?");
    return ZRN_VISIT_ERROR;
  }
  if (is_leaf(obj)) return leaf(obj, ctx);
  if (depth <= 0) {
    PyErr_SetString(zpy_model_exc, "Maximum recursion (inclusion) level reached");
    return ZRN_VISIT_ERROR;
  }
  if (PyDict_Check(obj)) {
    PyRef values(PyDict_Values(obj));
    if (!values) return ZRN_VISIT_ERROR;
    return zrn_visit(values.get(), depth, leaf, ctx);
  }
  if (PyIter_Check(obj)) return visit_iterator(obj, depth, leaf, ctx);
  int r = visit_object_array(obj, depth, leaf, ctx);
  if (r != 2) return r;
  PyRef seq(PySequence_Fast(obj, "Cannot iterate over sequence"));
  if (!seq) return ZRN_VISIT_ERROR;
  Py_ssize_t n = PySequence_Fast_GET_SIZE(seq.get());
  for (Py_ssize_t i = 0; i < n; ++i) {
    // A list can change under a leaf function that runs Python code: hold
    // the item while it is visited.
    PyRef item = PyRef::borrow(PySequence_Fast_GET_ITEM(seq.get(), i));
    int r = zrn_visit(item.get(), depth - 1, leaf, ctx);
    if (r != ZRN_VISIT_CONTINUE) return r;
    if (n != PySequence_Fast_GET_SIZE(seq.get())) n = PySequence_Fast_GET_SIZE(seq.get());
  }
  return ZRN_VISIT_CONTINUE;
}

Py_ssize_t zrn_visit_count_hint(PyObject *args) {
  if (!PyTuple_Check(args)) return 1;
  Py_ssize_t total = 0;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(args); ++i) {
    PyObject *a = PyTuple_GET_ITEM(args, i);
    if (PyList_Check(a) || PyTuple_Check(a)) {
      total += PySequence_Fast_GET_SIZE(a);
    } else if (zrn_array_holds_objects(a)) {
      PyRef size(PyObject_GetAttrString(a, "size"));
      Py_ssize_t n = size ? PyNumber_AsSsize_t(size.get(), nullptr) : -1;
      if (n < 0) {
        PyErr_Clear();
        n = 1;
      }
      total += n;
    } else {
      total += 1;
    }
  }
  return total;
}
