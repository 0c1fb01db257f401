// Controls and attributes: the tables learnt from the library, the `control`,
// `attribute` and `objattrib` types, and reading and writing values by name
// or id.
#pragma once

#include <Python.h>

#include <cstdint>

struct problem_s;

enum zrn_info_kind { ZRN_INFO_CONTROLS = 0, ZRN_INFO_ATTRIBUTES = 1 };

extern PyTypeObject control_type;
extern PyTypeObject attribute_type;
extern PyTypeObject objattrib_type;

// Fills the control and attribute tables and the module controls object's
// dictionary from the library: 0, or -1 with an error set.
int ctrl_attr_fill_typeobj();
// Fills the tables if they are empty, then sets the "zrnl_postsolve" module
// default; used by the first start of the library and by _getcontrols().
int zrn_fill_tables_with_defaults();

// New `control` bound to p, `attribute` of p for an objective index (-1 for
// the whole problem), `objattrib` of p.  Each holds a reference to p and
// reports an uninitialised problem once p is released.
PyObject *control_new_bound(problem_s *p);
PyObject *attribute_new_bound(problem_s *p, int index);
PyObject *objattrib_new_bound(problem_s *p);
// The module controls object (bound to no problem).
PyObject *control_new_module();

// A value or a dictionary of values (see getControl/getAttrib).
PyObject *problem_getInfo(problem_s *p, PyObject *names, zrn_info_kind which, int index);
// The solve status (attribute 1394) and solution status (1053) as members of
// zarnex.enums.SolveStatus and SolStatus; other ids as plain ints.
PyObject *int_attrib_to_enum(int id, int64_t value);
// Looks a control name up in the control table: 1 with its id and type
// (1 integer, 2 double, 3 string), 0 when no control has that name, -1 with
// an error set when the name breaks the name rule.
int control_lookup(PyObject *name, int *id, int *type);
int problem_setControl_single(problem_s *p, int id, int type, int kind, PyObject *value);

// Ids of the per-objective controls (priority, weight, ...), ending at 0.
const int *zrn_objctrl_ids();

// Module functions: setdefaultcontrol, setdefaults, _getcontrols.
PyObject *zarnexmod_setdefaultcontrol(PyObject *, PyObject *args, PyObject *kwargs);
PyObject *zarnexmod_setdefaults(PyObject *, PyObject *);
PyObject *zarnexmod__getcontrols(PyObject *, PyObject *);
