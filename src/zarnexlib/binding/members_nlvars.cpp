// The members of the nonlinear variables, derivative columns, rows and
// tolerance sets whose algorithm goes beyond one generic library call.
#include <Python.h>

#include <cstring>

#include "binding/members.h"
#include "module/callib.h"
#include "module/errors.h"
#include "problem/problem.h"

namespace {

constexpr int TOLSET_SIZE = ZRNL_TOLSET_SIZE;

// A library failure of the nonlinear problem: its message as SolverError.
PyObject *nl_failed(problem_s *p) {
  setZrnxErrIfNull(reinterpret_cast<PyObject *>(p), nullptr);
  return nullptr;
}

// chgvar's optional plain arguments: an int (not a bool) or None, a number
// or None.  False when the object is neither.
bool opt_int(PyObject *o, int *value, const int **ptr) {
  if (o == nullptr || o == Py_None) return true;
  if (!PyLong_Check(o) || PyBool_Check(o)) return false;
  int overflow = 0;
  long v = PyLong_AsLongAndOverflow(o, &overflow);
  if (overflow != 0 || v < INT_MIN || v > INT_MAX || (v == -1 && PyErr_Occurred())) {
    PyErr_Clear();
    return false;
  }
  *value = static_cast<int>(v);
  *ptr = value;
  return true;
}

bool opt_dbl(PyObject *o, double *value, const double **ptr) {
  if (o == nullptr || o == Py_None) return true;
  if (PyBool_Check(o) || !(PyFloat_Check(o) || PyLong_Check(o) || PyNumber_Check(o))) return false;
  double v = PyFloat_AsDouble(o);
  if (v == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    return false;
  }
  *value = v;
  *ptr = value;
  return true;
}

}  // namespace

int member_nl_ready(problem_s *p) {
  if (p->nlprob != nullptr) return 0;
  PyErr_SetString(zpy_solver_exc, "The nonlinear component is not started for this problem");
  return -1;
}

// chgvar(col, detrow, initstepbound, stepbound, penalty, damp, initial,
// value, tolset, history, converged, vartype): every argument left None
// stays as it is.
PyObject *member_nl_chgvar(problem_s *p, const member_def &m, member_ctx &c) {
  if (member_nl_ready(p) != 0) return nullptr;
  if (!c.given(0)) return member_interface_error(m.parse_msg);
  const int *detrow = c.given(1) ? &c.idx[1] : nullptr;
  double d[6] = {};
  const double *dp[6] = {};
  int i[4] = {};
  const int *ip[4] = {};
  for (int k = 0; k < 6; ++k)
    if (!opt_dbl(c.v[2 + k].o, &d[k], &dp[k])) return member_interface_error(m.parse_msg);
  for (int k = 0; k < 4; ++k)
    if (!opt_int(c.v[8 + k].o, &i[k], &ip[k])) return member_interface_error(m.parse_msg);
  if (zrnxapi::CallLib(ZRNLchgvar, p->nlprob, c.idx[0], detrow, dp[0], dp[1], dp[2], dp[3], dp[4], dp[5], ip[0],
                       ip[1], ip[2], ip[3]) != 0)
    return nl_failed(p);
  Py_RETURN_NONE;
}

// getvar(col): the record's 15 properties.
PyObject *member_nl_getvar(problem_s *p, const member_def &, member_ctx &c) {
  if (member_nl_ready(p) != 0) return nullptr;
  int detrow = 0, tolset = 0, history = 0, converged = 0, vartype = 0, delta = 0, penaltydelta = 0, updaterow = 0;
  double initstepbound = 0, stepbound = 0, penalty = 0, damp = 0, initial = 0, value = 0, oldvalue = 0;
  if (zrnxapi::CallLib(ZRNLgetvar, p->nlprob, c.idx[0], &detrow, &initstepbound, &stepbound, &penalty, &damp,
                       &initial, &value, &tolset, &history, &converged, &vartype, &delta, &penaltydelta, &updaterow,
                       &oldvalue) != 0)
    return nl_failed(p);
  return Py_BuildValue("(iddddddiiiiiiid)", detrow, initstepbound, stepbound, penalty, damp, initial, value, tolset,
                       history, converged, vartype, delta, penaltydelta, updaterow, oldvalue);
}

// getrowinfo(infotype, rowindex) and getcolinfo(infotype, colindex): an int
// or a float, as the info type says.
PyObject *member_nl_info(problem_s *p, const member_def &m, member_ctx &c) {
  if (member_nl_ready(p) != 0) return nullptr;
  double value = 0.0;
  int isint = 0;
  auto fn = std::strcmp(m.name, "getrowinfo") == 0 ? ZRNLgetrowinfo : ZRNLgetcolinfo;
  if (zrnxapi::CallLib(fn, p->nlprob, c.v[0].i, c.idx[1], &value, &isint) != 0) return nl_failed(p);
  return isint ? PyLong_FromLongLong(static_cast<long long>(value)) : PyFloat_FromDouble(value);
}

// addtolsets(tol) and loadtolsets(tol): whole sets of 9 values.
PyObject *member_nl_tolsets(problem_s *p, const member_def &m, member_ctx &c) {
  if (member_nl_ready(p) != 0) return nullptr;
  if (!c.given(0)) return member_interface_error(m.parse_msg);
  if (c.n(0) % TOLSET_SIZE != 0) return member_interface_error("The \"tol\" argument should have a multiple of 9 elements");
  auto fn = m.name[0] == 'a' ? ZRNLaddtolsets : ZRNLloadtolsets;
  if (zrnxapi::CallLib(fn, p->nlprob, c.n(0) / TOLSET_SIZE, c.a<const double>(0)) != 0) return nl_failed(p);
  Py_RETURN_NONE;
}

// chgtolset(tolset, status, tols): one whole set.
PyObject *member_nl_chgtolset(problem_s *p, const member_def &, member_ctx &c) {
  if (member_nl_ready(p) != 0) return nullptr;
  if (c.n(0) != TOLSET_SIZE) return member_interface_error("Wrong number of elements in tols (should be 9)");
  if (zrnxapi::CallLib(ZRNLchgtolset, p->nlprob, c.v[0].i, c.v[1].i, c.a<const double>(2)) != 0) return nl_failed(p);
  Py_RETURN_NONE;
}

// gettolset(tolset, tols): fills tols with the set's 9 values, returns its
// status.
PyObject *member_nl_gettolset(problem_s *p, const member_def &, member_ctx &c) {
  if (member_nl_ready(p) != 0) return nullptr;
  int status = 0;
  double tols[TOLSET_SIZE] = {};
  if (zrnxapi::CallLib(ZRNLgettolset, p->nlprob, c.v[0].i, &status, tols) != 0) return nl_failed(p);
  if (c.given(1) && conv_arr2obj(p, TOLSET_SIZE, tols, c.v[1].o, CONV_DBL) != 0) return nullptr;
  return PyLong_FromLong(status);
}
