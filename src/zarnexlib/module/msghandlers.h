// Python message handlers on the library's global environment.
#pragma once

#include <Python.h>

// Trampoline the library calls for each registered Python handler; entry is
// the registration's [handler, data] list.  Returns 0 (-1 for a malformed
// entry).
int wrapper_msghandler(void *object, void *entry, void *thread, const char *text, int msgtype, int msgcode);

// addcbmsghandler(msghandler, data, priority)
PyObject *zarnexmod_addcbmsghandler(PyObject *self, PyObject *args, PyObject *kwargs);
// removecbmsghandler(msghandler, data); None matches every handler or data.
PyObject *zarnexmod_removecbmsghandler(PyObject *self, PyObject *args, PyObject *kwargs);
