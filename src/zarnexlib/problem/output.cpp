// Per-problem output: the message callbacks of each problem and its switch.
#include "problem/output.h"

#include "module/callib.h"
#include "module/errors.h"
#include "module/output.h"
#include "module/pyint.h"
#include "module/pyref.h"
#include "problem/problem.h"

namespace {

// The problem's switch is read without the interpreter lock: it is a plain
// int that only the owning thread writes.
void print_for(void *problem, const char *text, int msgtype) {
  // problem is the user pointer given to the callbacks. A null pointer or a switched-off problem
  // prints nothing.
  const problem_s *p = static_cast<const problem_s *>(problem);
  if (p == nullptr || p->output_enabled == 0) return;
  // A non-positive msgtype only flushes Python's stdout. Other types print the text, and a null
  // text prints as an empty string.
  if (msgtype <= 0)
    zrn_py_flush_stdout();
  else
    zrn_py_print_general(text != nullptr ? text : "");
}

PyObject *problem_getOutputEnabled(PyObject *self, PyObject *) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  return PyBool_FromLong(p->output_enabled != 0);
}

PyObject *problem_setOutputEnabled(PyObject *self, PyObject *enabled) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  long long flag = 0;
  // Any integer value is accepted and nonzero switches output on, so 2 counts as True. It is
  // stored as 0 or 1.
  if (!zrn_as_integer(enabled, &flag)) {
    PyErr_SetString(zpy_model_exc, "Incorrect argument in setOutputEnabled: should be True or False");
    return nullptr;
  }
  p->output_enabled = flag != 0;
  Py_RETURN_NONE;
}

PyObject *problem_setlogfile(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  static const char *kwlist[] = {"filename", nullptr};
  const char *filename = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s", const_cast<char **>(kwlist), &filename)) return nullptr;
  // A library failure is reported through setZrnxErrIfNull with a null result.
  if (zrnxapi::CallLib(ZRNXsetlogfile, p->prob, filename) != 0) return setZrnxErrIfNull(self, nullptr);
  Py_RETURN_NONE;
}

}  // namespace

// The callbacks for the two problem kinds share print_for and ignore the library handle and the
// fourth argument.
void zrn_py_print_prob(ZRNXprob, void *problem, const char *text, int, int msgtype) { print_for(problem, text, msgtype); }

void zrn_py_print_probNL(ZRNLprob, void *problem, const char *text, int, int msgtype) { print_for(problem, text, msgtype); }

PyMethodDef problem_output_methods[] = {
    {"getOutputEnabled", problem_getOutputEnabled, METH_NOARGS,
     "getOutputEnabled($self, /)\n--\n\nWhether this problem's solver log is printed (a bool).\n\n"
     "Example:\n    p.getOutputEnabled()"},
    {"setOutputEnabled", problem_setOutputEnabled, METH_O,
     "setOutputEnabled($self, enabled, /)\n--\n\nSwitches the printing of this problem's solver log on or off.\n\n"
     "Example:\n    p.setOutputEnabled(False)"},
    {"setlogfile", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(problem_setlogfile)), METH_VARARGS | METH_KEYWORDS,
     "setlogfile($self, /, filename)\n--\n\nCopies this problem's solver log to a file as well.\n\n"
     "Example:\n    p.setlogfile('solve.log')"},
    {nullptr, nullptr, 0, nullptr},
};
