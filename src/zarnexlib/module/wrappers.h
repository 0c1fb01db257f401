// Opaque wrappers that carry library pointers into Python (callbacks and the
// bound methods).  They never free the pointer they hold.
#pragma once

#include <Python.h>

extern PyTypeObject generic_type;     // zarnex.generic
extern PyTypeObject zrnxobject_type;  // zarnex.zrnxobject

PyObject *voidstar_create(void *ptr);
void *voidstar_getobj(PyObject *obj);
PyObject *zrnxobject_create(void *ptr);
void *zrnxobject_getobj(PyObject *obj);
