// Solver API members of the group "Cuts and branching" with an algorithm of
// their own: adding and storing cuts (one procedure), reading pool cuts,
// the slack of one cut, stored bounds, and strong branching with a Python
// callable called after each bound change.
#include <Python.h>

#include <cstdio>

#include "binding/branchobj.h"
#include "binding/members.h"
#include "module/allocator.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "module/wrappers.h"
#include "problem/problem.h"

namespace {

// An output block of n elements of the kind (never null: null tells the
// library the array is not wanted).
int alloc_block(conv_array &a, int64_t n, int kind) {
  size_t bytes = static_cast<size_t>(n > 0 ? n : 1) * conv_elem_size(kind);
  return zo_MemoryAllocator_Alloc_Untyped(zo_MemoryAllocator_DefaultHeap, bytes, a.out());
}

// addcuts and storecuts: the cut arrays start at argument `at` (cuttype,
// rowtype, rhs, start) and end with colind and cutcoef; storecuts has
// nodups before them and cutind between.
PyObject *cuts_add(problem_s *p, member_ctx &c, bool store) {
  const int at = store ? 1 : 0;
  const int cols_at = store ? 6 : 4;
  PyObject *cuttype = c.v[at].o, *rowtype = c.v[at + 1].o, *rhs = c.v[at + 2].o, *start = c.v[at + 3].o;
  PyObject *colind = c.v[cols_at].o, *cutcoef = c.v[cols_at + 1].o;
  int64_t n = -1;
  conv_array types, senses, rhss, starts, cols, coefs;
  if (conv_obj2arr(p, &n, rowtype, senses.out(), CONV_CHAR) != 0) return nullptr;
  if (n < 0) n = 0;
  if (n > 0) {
    int64_t nstart = n + 1;
    if (conv_obj2arr(p, &nstart, start, starts.out(), CONV_INT64) != 0) return nullptr;
  }
  if (conv_obj2arr(p, &n, rhs, rhss.out(), CONV_DBL) != 0) return nullptr;
  int64_t ncoefs = starts ? starts.as<int64_t>()[n] : 0;
  if (ncoefs > 0 && (conv_obj2arr(p, &ncoefs, colind, cols.out(), CONV_COL) != 0 ||
                     conv_obj2arr(p, &ncoefs, cutcoef, coefs.out(), CONV_DBL) != 0))
    return nullptr;
  if (conv_obj2arr(p, &n, cuttype, types.out(), CONV_INT) != 0) return nullptr;
  if (!store) {
    if (zrnxapi::CallLib(ZRNXaddcuts64, p->prob, static_cast<int>(n), types.as<int>(), senses.as<char>(),
                         rhss.as<double>(), starts.as<int64_t>(), cols.as<int>(), coefs.as<double>()) != 0)
      return nullptr;
    Py_RETURN_NONE;
  }
  conv_array handles;
  if (alloc_block(handles, n, CONV_CUT) != 0) return nullptr;
  if (zrnxapi::CallLib(ZRNXstorecuts64, p->prob, static_cast<int>(n), c.v[0].i, types.as<int>(), senses.as<char>(),
                       rhss.as<double>(), starts.as<int64_t>(), handles.as<ZRNXcut>(), cols.as<int>(),
                       coefs.as<double>()) != 0)
    return nullptr;
  if (conv_arr2obj(p, n, handles.get(), c.v[5].o, CONV_CUT) != 0) return nullptr;
  Py_RETURN_NONE;
}

// The pending exception of a Python callable stops strong branching: the
// stop line goes to standard error and the library is told to stop.
constexpr int SOLVECB_STOP = -1;

// solvecb(solver problem, [problem, callable, data], k): calls
// callable(problem, data, k) and returns its result as an int (None counts
// as 0: go on).
int strongbranch_solvecb(ZRNXprob, void *vlist, int ibnd) {
  PyGILState_STATE gil = PyGILState_Ensure();
  int rc = SOLVECB_STOP;
  // After a failure every later call stops at once, calling nothing.
  if (!PyErr_Occurred()) {
    PyObject *list = static_cast<PyObject *>(vlist);  // borrowed
    PyRef res(PyObject_CallFunction(PyList_GET_ITEM(list, 1), "OOl", PyList_GET_ITEM(list, 0),
                                    PyList_GET_ITEM(list, 2), static_cast<long>(ibnd)));
    if (res && res.get() == Py_None) {
      rc = 0;
    } else if (res) {
      long v = PyLong_AsLong(res.get());
      if (!(v == -1 && PyErr_Occurred())) rc = static_cast<int>(v);
    }
    if (PyErr_Occurred()) {
      std::fprintf(stderr, "Problem in callback%s%s, stopping optimization\n", " ", "solvecb()");
      rc = SOLVECB_STOP;
    }
  }
  PyGILState_Release(gil);
  return rc;
}

}  // namespace

PyObject *member_addcuts(problem_s *p, const member_def &, member_ctx &c) { return cuts_add(p, c, false); }

PyObject *member_storecuts(problem_s *p, const member_def &, member_ctx &c) { return cuts_add(p, c, true); }

// getcpcuts(rowind, maxcoefs, cuttype, rowtype, start, colind, cutcoef, rhs):
// rowind converted by the driver (cuts of group 0).
PyObject *member_getcpcuts(problem_s *p, const member_def &, member_ctx &c) {
  const int64_t n = c.n(0);
  const int64_t cap = c.v[1].L < 0 ? 0 : c.v[1].L;
  conv_array types, senses, starts, cols, coefs, rhss;
  if (alloc_block(types, n, CONV_INT) != 0 || alloc_block(senses, n, CONV_CHAR) != 0 ||
      alloc_block(starts, n + 1, CONV_INT64) != 0 || alloc_block(cols, cap, CONV_INT) != 0 ||
      alloc_block(coefs, cap, CONV_DBL) != 0 || alloc_block(rhss, n, CONV_DBL) != 0)
    return nullptr;
  if (zrnxapi::CallLib(ZRNXgetcpcuts64, p->prob, c.a<ZRNXcut>(0), static_cast<int>(n), static_cast<int64_t>(cap),
                       types.as<int>(), senses.as<char>(), starts.as<int64_t>(), cols.as<int>(), coefs.as<double>(),
                       rhss.as<double>()) != 0)
    return nullptr;
  const int64_t written = starts.as<int64_t>()[n];
  if (conv_arr2obj(p, n, types.get(), c.v[2].o, CONV_INT) != 0 ||
      conv_arr2obj(p, n, senses.get(), c.v[3].o, CONV_CHAR) != 0 ||
      conv_arr2obj(p, n + 1, starts.get(), c.v[4].o, CONV_INT64) != 0 ||
      conv_arr2obj(p, written, cols.get(), c.v[5].o, CONV_COL) != 0 ||
      conv_arr2obj(p, written, coefs.get(), c.v[6].o, CONV_DBL) != 0 ||
      conv_arr2obj(p, n, rhss.get(), c.v[7].o, CONV_DBL) != 0)
    return nullptr;
  Py_RETURN_NONE;
}

PyObject *member_getcutslack(problem_s *p, const member_def &, member_ctx &c) {
  if (!c.given(0) || !poolcut_Check(c.v[0].o))
    return member_interface_error("getcutslack must be provided a single cut as the only argument");
  double slack = 0.0;
  if (zrnxapi::CallLib(ZRNXgetcutslack, p->prob, reinterpret_cast<poolcut_s *>(c.v[0].o)->cut, &slack) != 0)
    return nullptr;
  return PyFloat_FromDouble(slack);
}

// storebounds(colind, bndtype, bndval): the arrays converted by the driver.
PyObject *member_storebounds(problem_s *p, const member_def &, member_ctx &c) {
  void *bounds = nullptr;
  if (zrnxapi::CallLib(ZRNXstorebounds, p->prob, c.n(0), c.a<int>(0), c.a<char>(1), c.a<double>(2), &bounds) != 0)
    return nullptr;
  return voidstar_create(bounds);
}

PyObject *member_setbranchbounds(problem_s *p, const member_def &, member_ctx &c) {
  if (!c.given(0) || !PyObject_TypeCheck(c.v[0].o, &generic_type))
    return member_interface_error("setbranchbounds must be given the object that storebounds returned");
  if (zrnxapi::CallLib(ZRNXsetbranchbounds, p->prob, voidstar_getobj(c.v[0].o)) != 0) return nullptr;
  Py_RETURN_NONE;
}

// strongbranchcb(colind, bndtype, bndval, iterlim, objval, status, callback,
// data): the three input arrays converted by the driver (group 0).
PyObject *member_strongbranchcb(problem_s *p, const member_def &, member_ctx &c) {
  PyObject *callback = c.v[6].o;
  if (!PyCallable_Check(callback)) return member_interface_error("The callback of strongbranchcb must be callable");
  const int n = c.n(0);
  PyObject *data = c.v[7].o != nullptr ? c.v[7].o : Py_None;
  PyRef list(Py_BuildValue("[OOO]", reinterpret_cast<PyObject *>(p), callback, data));
  if (!list) return nullptr;
  conv_array objval, status;
  if (alloc_block(objval, n, CONV_DBL) != 0 || alloc_block(status, n, CONV_INT) != 0) return nullptr;
  int rc = zrnxapi::CallLib(ZRNXstrongbranchcb, p->prob, n, c.a<int>(0), c.a<char>(1), c.a<double>(2), c.v[3].i,
                            objval.as<double>(), status.as<int>(), strongbranch_solvecb, static_cast<void *>(list.get()));
  if (rc != 0 || PyErr_Occurred()) return nullptr;
  if (conv_arr2obj(p, n, objval.get(), c.v[4].o, CONV_DBL) != 0 ||
      conv_arr2obj(p, n, status.get(), c.v[5].o, CONV_INT) != 0)
    return nullptr;
  Py_RETURN_NONE;
}
