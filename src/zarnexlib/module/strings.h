// Names passed to the library: C strings from Python str or bytes objects.
#pragma once

#include <Python.h>

// The UTF-8 text of a str, or the contents of a bytes object; null (with an
// error set) for anything else.  A temporary object that owns the text is
// left in *temp for the caller to release.
const char *pyStrToStr(PyObject *obj, PyObject **temp);
// Length in bytes of the text pyStrToStr would give (UTF-8 for str, with an
// ASCII fallback; the size for bytes); -1 with an error set otherwise.
Py_ssize_t pyStrLen(PyObject *obj);
