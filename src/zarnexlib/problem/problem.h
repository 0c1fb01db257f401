// The problem type: one solver problem (and its nonlinear problem) with the
// modelling objects that were added to it.
#pragma once

#include <Python.h>

#include <cstdint>

#include "zrnx.h"

struct rowcolmap;
struct userfuncmap;

constexpr int ZRN_NUM_CALLBACK_SLOTS = 44;

struct problem_s {
  PyObject_HEAD
  ZRNXprob prob;          // null while uninitialised
  ZRNLprob nlprob;        // null unless the nonlinear component is started
  PyObject *vars;         // list: position i is column i
  PyObject *constraints;  // list: position i is row i
  PyObject *sos;          // list: position i is set i
  PyObject *controls;     // `control` bound to this problem
  PyObject *attributes;   // `attribute` with index -1
  PyObject *objattribs;   // `objattrib`
  rowcolmap *varmap;      // variable serial -> column
  rowcolmap *conmap;      // constraint serial -> row
  rowcolmap *sosmap;      // sos serial -> set
  PyObject *callbacks[ZRN_NUM_CALLBACK_SLOTS];
  int32_t nl_equals_col;  // cached nonlinear attribute 12013, -1 until read
  int32_t n_nonlinear;    // batches of nonlinear rows sent (nonzero: solve through the nonlinear component)
  int32_t nl_objective;   // the objective is nonlinear
  userfuncmap *userfuncs;
  int32_t obj_transfer_col;
  int32_t obj_transfer_row;
  int32_t output_enabled;
  problem_s *prev;
  problem_s *next;
};

extern PyTypeObject problem_type;

inline bool problem_Check(PyObject *o) { return PyObject_TypeCheck(o, &problem_type); }

// 0 when the problem has a solver handle; otherwise ModelError
// "Problem is not initialized" and -1.
int checkProblemIsInitialized(problem_s *p);
// Releases the library problems and everything the problem owns; safe twice.
void problem_freeresources(problem_s *p);

// An index argument: a Python int or a NumPy integer scalar (no float, name,
// variable or sequence).
bool problem_is_index_arg(PyObject *obj);

// Releases the solver handles of every live problem (the library's last stop).
void problem_free_live();

// Builds the problem's variables, constraints and sets anew from the model
// the library holds (after reading or loading a whole problem); on failure
// the model is emptied on both sides.  0 or -1.
int problem_rebuild_objects(problem_s *p);

// Applies the module-level control defaults to a new problem: 0 or -1.
int problem_apply_default_controls(problem_s *p);

// Method families of the problem type, each ending with a null entry; they
// are joined into the type's method table when the type is readied.
extern PyMethodDef problem_lifecycle_methods[];
extern PyMethodDef problem_control_methods[];
extern PyMethodDef problem_output_methods[];
extern PyMethodDef problem_building_methods[];
extern PyMethodDef problem_objective_methods[];
extern PyMethodDef problem_solve_methods[];
extern PyMethodDef problem_file_methods[];
// Joins the families into problem_type.tp_methods: 0 or -1.
int problem_build_method_table();
