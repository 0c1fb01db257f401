// getiisdata: the one member of infeasibility analysis with an algorithm of
// its own.  Its row entries are rows, sets, general or piecewise-linear
// constraints, told apart by their type letters, so they are converted item
// by item.
#include <Python.h>

#include "binding/members.h"
#include "module/allocator.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "problem/problem.h"

namespace {

// NEW reference to the item for one row entry of an IIS: the constraint
// object of a row (-1 for a negative index, the plain index beyond the
// constraint list), the plain index of a set or constraint, and for an
// unknown letter a warning and the plain index.
PyObject *iis_row_item(problem_s *p, int index, char type) {
  switch (type) {
    case 'L':
    case 'G':
    case 'E':
    case 'I':
      if (index < 0) return PyLong_FromLong(-1);
      if (p->constraints != nullptr && index < PyList_GET_SIZE(p->constraints))
        return Py_NewRef(PyList_GET_ITEM(p->constraints, index));
      return PyLong_FromLong(index);
    case '1':
    case '2':
    case 'W':
    case 'X':
      return PyLong_FromLong(index);
    default:
      if (PyErr_WarnFormat(PyExc_Warning, 1, "Unknown IIS row type: %c", type) < 0) return nullptr;
      return PyLong_FromLong(index);
  }
}

// Writes the row entries into the caller's list as conv_arr2obj writes
// arrays: items replaced, missing ones appended, surplus ones removed.
int iis_rows_to_list(problem_s *p, int n, const int *rows, const char *types, PyObject *list) {
  if (list == nullptr || list == Py_None) return 0;
  if (!PyList_Check(list)) {
    PyErr_SetString(zpy_model_exc, "Unexpected argument to conv_arr2obj");
    return -1;
  }
  PyRef items(PyList_New(n));
  if (!items) return -1;
  for (int k = 0; k < n; ++k) {
    PyObject *item = iis_row_item(p, rows[k], types[k]);
    if (item == nullptr) return -1;
    PyList_SET_ITEM(items.get(), k, item);  // steals item
  }
  return PyList_SetSlice(list, 0, PY_SSIZE_T_MAX, items.get());
}

}  // namespace

// getiisdata(iis, rowind, colind, contype, bndtype, duals, djs,
// isolationrows, isolationcols): the sizes first (None for an IIS without
// rows and columns, lists untouched), then the arrays of the lists given.
PyObject *member_getiisdata(problem_s *p, const member_def &, member_ctx &c) {
  const int num = c.v[0].i;
  int nrows = 0, ncols = 0;
  if (zrnxapi::CallLib(ZRNXgetiisdata, p->prob, num, &nrows, &ncols, static_cast<int *>(nullptr),
                       static_cast<int *>(nullptr), static_cast<char *>(nullptr), static_cast<char *>(nullptr),
                       static_cast<double *>(nullptr), static_cast<double *>(nullptr), static_cast<char *>(nullptr),
                       static_cast<char *>(nullptr)) != 0)
    return nullptr;
  if (nrows == 0 && ncols == 0) Py_RETURN_NONE;
  const size_t r = static_cast<size_t>(nrows > 0 ? nrows : 1), k = static_cast<size_t>(ncols > 0 ? ncols : 1);
  zo_Block<int> rowind, colind;
  zo_Block<char> contype, bndtype, isorows, isocols;
  zo_Block<double> duals, djs;
  // The type letters always: the row entries are converted by them.
  if (!contype.alloc(r)) return nullptr;
  if (c.given(1) && !rowind.alloc(r)) return nullptr;
  if (c.given(2) && !colind.alloc(k)) return nullptr;
  if (c.given(4) && !bndtype.alloc(k)) return nullptr;
  if (c.given(5) && !duals.alloc(r)) return nullptr;
  if (c.given(6) && !djs.alloc(k)) return nullptr;
  if (c.given(7) && !isorows.alloc(r)) return nullptr;
  if (c.given(8) && !isocols.alloc(k)) return nullptr;
  if (zrnxapi::CallLib(ZRNXgetiisdata, p->prob, num, &nrows, &ncols, rowind.get(), colind.get(), contype.get(),
                       bndtype.get(), duals.get(), djs.get(), isorows.get(), isocols.get()) != 0)
    return nullptr;
  if (c.given(1) && iis_rows_to_list(p, nrows, rowind.get(), contype.get(), c.v[1].o) != 0) return nullptr;
  if (conv_arr2obj(p, ncols, colind.get(), c.v[2].o, CONV_COL) != 0 ||
      conv_arr2obj(p, nrows, contype.get(), c.v[3].o, CONV_CHAR) != 0 ||
      conv_arr2obj(p, ncols, bndtype.get(), c.v[4].o, CONV_CHAR) != 0 ||
      conv_arr2obj(p, nrows, duals.get(), c.v[5].o, CONV_DBL) != 0 ||
      conv_arr2obj(p, ncols, djs.get(), c.v[6].o, CONV_DBL) != 0 ||
      conv_arr2obj(p, nrows, isorows.get(), c.v[7].o, CONV_BYTE) != 0 ||
      conv_arr2obj(p, ncols, isocols.get(), c.v[8].o, CONV_BYTE) != 0)
    return nullptr;
  Py_RETURN_NONE;
}
