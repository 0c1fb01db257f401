// save and restore: the whole problem in the library's save file.
#include <Python.h>

#include "binding/members.h"
#include "module/callib.h"
#include "module/errors.h"
#include "problem/problem.h"

namespace {

// The library's save file holds the model, names, controls, solution and
// basis, but no nonlinear formulas: a problem with them is refused rather
// than saved without them.
bool has_nonlinear_part(problem_s *p) { return p->n_nonlinear != 0 || p->nl_objective != 0; }

}  // namespace

// save(filename): "<problem name>.svf" without a file name.
PyObject *member_save(problem_s *p, const member_def &, member_ctx &c) {
  if (has_nonlinear_part(p)) {
    PyErr_SetString(zpy_solver_exc, "save: saving a problem with nonlinear formulas is not supported yet");
    return nullptr;
  }
  const char *filename = c.v[0].s;
  int rc = filename[0] == '\0' ? zrnxapi::CallLib(ZRNXsave, p->prob)
                               : zrnxapi::CallLib(ZRNXsaveas, p->prob, filename);
  if (rc != 0) return nullptr;
  Py_RETURN_NONE;
}

// restore(probname, flags): the saved problem replaces this one, and its
// columns, rows and sets get new var, constraint and sos objects.
PyObject *member_restore(problem_s *p, const member_def &, member_ctx &c) {
  if (zrnxapi::CallLib(ZRNXrestore, p->prob, c.v[0].s, c.v[1].s) != 0) return nullptr;
  if (problem_rebuild_objects(p) != 0) return nullptr;
  Py_RETURN_NONE;
}
