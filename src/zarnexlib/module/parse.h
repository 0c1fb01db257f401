// Argument parsing with a current and a legacy keyword list.
#pragma once

#include <Python.h>

// Like PyArg_ParseTupleAndKeywords, trying the current keyword names first and
// then the legacy ones (same positions).  When both fail the error of the
// first parse is reported.  Returns true on success.
bool zo_ParseTupleAndKeywords(PyObject *args, PyObject *kwargs, const char *format,
                              const char *const *kwlist, const char *const *legacy_kwlist, ...);

// Parses keyword-only arguments (format "|$...") for methods that handle
// their positional arguments themselves.  A null dictionary leaves the
// outputs at their defaults.
bool parseKeywordArgs(PyObject *kwargs, const char *format, const char *const *kwlist, ...);
