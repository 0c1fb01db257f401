// save, restore and writeslxsol: with the nonlinear component started, the
// nonlinear problem's calls, which keep the formulas with the problem.
#include <Python.h>

#include "binding/members.h"
#include "module/callib.h"
#include "module/env.h"
#include "module/errors.h"
#include "problem/problem.h"

namespace {

// The nonlinear problem of p when the component runs, else null.
ZRNLprob nonlinear_handle(problem_s *p) { return p->nlprob != nullptr && zrn_nl_state() > 0 ? p->nlprob : nullptr; }

}  // namespace

// save(filename): "<problem name>.svf" without a file name; the nonlinear
// part goes to its companion file beside it.
PyObject *member_save(problem_s *p, const member_def &, member_ctx &c) {
  const char *filename = c.v[0].s;
  ZRNLprob nl = nonlinear_handle(p);
  int rc;
  if (nl != nullptr)
    rc = filename[0] == '\0' ? zrnxapi::CallLib(ZRNLsave, nl) : zrnxapi::CallLib(ZRNLsaveas, nl, filename);
  else
    rc = filename[0] == '\0' ? zrnxapi::CallLib(ZRNXsave, p->prob) : zrnxapi::CallLib(ZRNXsaveas, p->prob, filename);
  if (rc != 0) return nullptr;
  Py_RETURN_NONE;
}

// restore(probname, flags): the saved problem (with its nonlinear part)
// replaces this one, and its columns, rows and sets get new var, constraint
// and sos objects.
PyObject *member_restore(problem_s *p, const member_def &, member_ctx &c) {
  ZRNLprob nl = nonlinear_handle(p);
  int rc = nl != nullptr ? zrnxapi::CallLib(ZRNLrestore, nl, c.v[0].s, c.v[1].s)
                         : zrnxapi::CallLib(ZRNXrestore, p->prob, c.v[0].s, c.v[1].s);
  if (rc != 0) return nullptr;
  if (problem_rebuild_objects(p) != 0) return nullptr;
  Py_RETURN_NONE;
}

// writeslxsol(filename, flags): a problem with nonlinear formulas has no
// solution to write until a nonlinear run gave one.
PyObject *member_writeslxsol(problem_s *p, const member_def &, member_ctx &c) {
  ZRNLprob nl = nonlinear_handle(p);
  int rc = nl != nullptr ? zrnxapi::CallLib(ZRNLwriteslxsol, nl, c.v[0].s, c.v[1].s)
                         : zrnxapi::CallLib(ZRNXwriteslxsol, p->prob, c.v[0].s, c.v[1].s);
  if (rc != 0) return nullptr;
  Py_RETURN_NONE;
}
