/*
 * Parses Python arguments, with a second try under legacy keyword names, and parses keyword
 * dictionaries apart from positional arguments.
 */
#include "module/parse.h"

#include <cstdarg>

#include "module/pyref.h"

bool zo_ParseTupleAndKeywords(PyObject *args, PyObject *kwargs, const char *format,
                              const char *const *kwlist, const char *const *legacy_kwlist, ...) {
  va_list ap;
  va_start(ap, legacy_kwlist);
  va_list again;
  // The variadic list is copied before the first parse consumes it, so the legacy parse can fill
  // the same output pointers again.
  va_copy(again, ap);
  int ok = PyArg_VaParseTupleAndKeywords(args, kwargs, format, const_cast<char **>(kwlist), ap);
  va_end(ap);
  if (ok || legacy_kwlist == nullptr) {
    va_end(again);
    return ok != 0;
  }
  PyObject *type, *value, *traceback;
  // The first error is set aside so that it, not the legacy one, is reported when both parses
  // fail.
  PyErr_Fetch(&type, &value, &traceback);
  ok = PyArg_VaParseTupleAndKeywords(args, kwargs, format, const_cast<char **>(legacy_kwlist), again);
  va_end(again);
  if (ok) {
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return true;
  }
  // The legacy parse's error is dropped before the first one is put back.
  PyErr_Clear();
  PyErr_Restore(type, value, traceback);
  return false;
}

bool parseKeywordArgs(PyObject *kwargs, const char *format, const char *const *kwlist, ...) {
  if (kwargs == nullptr) return true;
  // An empty tuple stands in for the positional arguments, so only kwargs fill the outputs.
  PyRef empty(PyTuple_New(0));
  if (!empty) return false;
  va_list ap;
  va_start(ap, kwlist);
  int ok = PyArg_VaParseTupleAndKeywords(empty.get(), kwargs, format, const_cast<char **>(kwlist), ap);
  va_end(ap);
  return ok != 0;
}
