// Results: the solver's C arrays written into the output lists of the caller,
// indices turned back into the problem's modelling objects.
#include <cstring>

#include "binding/convert.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "module/wrappers.h"
#include "problem/problem.h"
#include "zrnx.h"

namespace {

template <typename T>
T element(const void *arr, int64_t i) {
  T v;
  std::memcpy(&v, static_cast<const unsigned char *>(arr) + static_cast<size_t>(i) * sizeof(T), sizeof v);
  return v;
}

int need_problem(problem_s *p) {
  if (p == nullptr) {
    PyErr_SetString(zpy_interf_exc, "Converting indices requires a problem");
    return -1;
  }
  return 0;
}

// NEW reference: the object at position index of one of the problem's lists
// (constraints or sets), or the plain index beyond the list.
PyObject *object_or_index(PyObject *list, int64_t index) {
  if (list != nullptr && index < PyList_GET_SIZE(list)) return Py_NewRef(PyList_GET_ITEM(list, index));
  return PyLong_FromLongLong(index);
}

// NEW reference: the variable at a column; a column beyond the problem's
// variables raises the list's IndexError.
PyObject *variable_at(problem_s *p, int64_t col) {
  if (p->vars == nullptr || col >= PyList_GET_SIZE(p->vars)) {
    PyErr_SetString(PyExc_IndexError, "list index out of range");
    return nullptr;
  }
  return Py_NewRef(PyList_GET_ITEM(p->vars, col));
}

// NEW reference to the Python item for element i of a result array.
PyObject *make_item(problem_s *p, const void *arr, int64_t i, int kind) {
  switch (kind) {
    case CONV_ROW:
    case CONV_COL:
    case CONV_SET:
    case CONV_ROWCOL: {
      int index = element<int>(arr, i);
      if (index < 0) return PyLong_FromLong(-1);
      if (need_problem(p) != 0) return nullptr;
      if (kind == CONV_ROW) return object_or_index(p->constraints, index);
      if (kind == CONV_SET) return object_or_index(p->sos, index);
      if (kind == CONV_COL) return variable_at(p, index);
      return convSeqToRowCol(p, index);
    }
    case CONV_INT:
      return PyLong_FromLong(element<int>(arr, i));
    case CONV_INT64:
      return PyLong_FromLongLong(element<int64_t>(arr, i));
    case CONV_DBL:
      return PyFloat_FromDouble(element<double>(arr, i));
    case CONV_CHAR:
      return PyUnicode_FromOrdinal(element<unsigned char>(arr, i));
    case CONV_BYTE:
      return PyUnicode_FromFormat("%u", static_cast<unsigned>(element<unsigned char>(arr, i)));
    case CONV_STRING: {
      const char *s = element<const char *>(arr, i);
      if (s == nullptr) Py_RETURN_NONE;
      return PyUnicode_DecodeUTF8(s, static_cast<Py_ssize_t>(std::strlen(s)), "replace");
    }
    case CONV_CUT: {
      const conv_cut_hooks *hooks = conv_get_cut_hooks();
      if (hooks == nullptr) return nullptr;
      return hooks->create(element<void *>(arr, i));
    }
    case CONV_OBJECT:
      return zrnxobject_create(element<void *>(arr, i));
    default:
      return nullptr;
  }
}

}  // namespace

int conv_arr2obj(problem_s *p, int64_t length, const void *arr, PyObject *list, int kind) {
  if (arr == nullptr || list == nullptr || list == Py_None) return 0;
  if (!PyList_Check(list)) {
    PyErr_SetString(zpy_model_exc, "Unexpected argument to conv_arr2obj");
    return -1;
  }
  if (kind < CONV_ROW || kind > CONV_ROWCOL) {
    PyErr_Format(zpy_interf_exc, "Wrong item returned from API call, type %d", kind);
    return -1;
  }
  if (length < 0) length = 0;
  if (PyList_GET_SIZE(list) > length) {
    int rc = PyList_SetSlice(list, static_cast<Py_ssize_t>(length), PY_SSIZE_T_MAX, nullptr);
    if (rc < 0) return rc;
  }
  for (int64_t i = 0; i < length; ++i) {
    PyObject *item = make_item(p, arr, i, kind);
    if (item == nullptr) {
      if (!PyErr_Occurred()) PyErr_Format(zpy_interf_exc, "Wrong item returned from API call, type %d", kind);
      return -1;
    }
    // Building an item can run Python code that changes the list: decide
    // between replacing and appending only now.
    if (i < PyList_GET_SIZE(list)) {
      int rc = PyList_SetItem(list, static_cast<Py_ssize_t>(i), item);  // steals item
      if (rc < 0) return rc;
    } else {
      int rc = PyList_Append(list, item);
      Py_DECREF(item);
      if (rc < 0) return rc;
    }
  }
  return 0;
}

PyObject *convSeqToRowCol(problem_s *p, int64_t index) {
  if (need_problem(p) != 0 || checkProblemIsInitialized(p) != 0) return nullptr;
  int rows = 0, spare = 0;
  if (zrnxapi::CallLib(ZRNXgetintattrib, p->prob, 1001, &rows) != 0 ||
      zrnxapi::CallLib(ZRNXgetintattrib, p->prob, 1019, &spare) != 0)
    return setZrnxErrIfNull(reinterpret_cast<PyObject *>(p), nullptr);
  if (index < 0) return PyLong_FromLong(-1);
  int64_t nrows = static_cast<int64_t>(rows) + spare;
  if (index < nrows) return object_or_index(p->constraints, index);
  return variable_at(p, index - nrows);
}
