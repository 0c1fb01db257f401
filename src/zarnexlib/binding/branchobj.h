// The Python types zarnex.branchobj (a user branching object: branches of
// bounds, rows and cuts, held as a library handle) and zarnex.poolcut (the
// handle of one cut of a problem's cut pool).
#pragma once

#include <Python.h>

#include <cstdint>

#include "zrnx.h"

struct branchobj_s {
  PyObject_HEAD
  ZRNXbranchobject bo;  // null when the object owns nothing
  PyObject *problem;    // owned: the problem whose maps resolve variables
  int32_t isoriginal;   // 1: columns of the problem as loaded (var, name or int); 0: presolved (int)
};

struct poolcut_s {
  PyObject_HEAD
  ZRNXcut cut;  // never freed here: the cut pool owns the cut
};

extern PyTypeObject branchobj_type;
extern PyTypeObject poolcut_type;

inline bool branchobj_Check(PyObject *o) { return PyObject_TypeCheck(o, &branchobj_type); }
inline bool poolcut_Check(PyObject *o) { return PyObject_TypeCheck(o, &poolcut_type); }

// A NEW branchobj holding the library handle bo for problem (a problem or a
// callback's view of one): the candidate of the chgbranchobject event, which
// stays the search's (branchobj_release takes it out again before the
// wrapper goes).  Null with an error set.
PyObject *branchobj_wrap(PyObject *problem, ZRNXbranchobject bo, int isoriginal);
// Takes the handle out of a branchobj (the solver owns it from now on) and
// releases the object's problem.  Null when the object holds none.
ZRNXbranchobject branchobj_release(PyObject *obj);

// Installs the poolcut hooks of the array converters (element kind 9) and
// the branchobj hooks of the chgbranchobject event.
void branchobj_setup();
