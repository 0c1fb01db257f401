// The problem type: one solver problem (and its nonlinear problem) with the
// modelling objects that were added to it.
#pragma once

#include <Python.h>

#include <cstdint>

#include "module/env.h"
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
  // Solves of this problem now running, and of all problems in the module's
  // record (zrn_py_env.solves_running); both change only under the
  // interpreter lock.  While nonzero the problem is neither changed nor
  // released.
  int32_t solving;
  // Member calls now open that read or change the problem through several
  // library calls (ProblemUse): a solve does not start under them.
  int32_t in_use;
  // An exception raised by a message handler on a thread of the library
  // during the solve, raised by the solve when it returns (owned).
  PyObject *solve_error;
  // The job and data objects of the multistart jobs, held until msclear
  // (a list, owned; null before the first job).
  PyObject *ms_objects;
  // Counts the releases: the control, attribute and objattrib objects made
  // before the last one report an uninitialised problem.
  uint64_t generation;
  problem_s *prev;
  problem_s *next;
};

extern PyTypeObject problem_type;

inline bool problem_Check(PyObject *o) { return PyObject_TypeCheck(o, &problem_type); }

// 0 when the problem has a solver handle; otherwise ModelError
// "Problem is not initialized" and -1.
int checkProblemIsInitialized(problem_s *p);
// 0 when the problem has a solver handle and no solve of it runs; otherwise
// the error of checkProblemIsInitialized, or InterfaceError "problem is being
// solved", and -1.  Every member that changes the problem (or releases it,
// or reads results that a solve is writing) starts with it.
int checkProblemIsIdle(problem_s *p);
// Opens a member call that changes the problem, or reads results that a
// solve would write, through several library calls (each releasing the
// interpreter lock): refused (checkProblemIsIdle) while a solve of the
// problem runs, and while it is open a solve of the problem is refused.
// Calls may nest.  Interpreter lock held throughout.
class ProblemUse {
 public:
  explicit ProblemUse(problem_s *p) : p_(checkProblemIsIdle(p) == 0 ? p : nullptr) {
    if (p_) ++p_->in_use;
  }
  ProblemUse(const ProblemUse &) = delete;
  ProblemUse &operator=(const ProblemUse &) = delete;
  ~ProblemUse() {
    if (p_) --p_->in_use;
  }
  bool ok() const { return p_ != nullptr; }

 private:
  problem_s *p_;
};

// Marks the problem as being solved for the time of one library solve, in
// the problem and in the module's count, and keeps it alive meanwhile.  Made
// and ended under the interpreter lock, on every path out of the solve.
class SolveMark {
 public:
  explicit SolveMark(problem_s *p) : p_(p) {
    Py_INCREF(reinterpret_cast<PyObject *>(p_));
    ++p_->solving;
    ++zrn_py_env.solves_running;
  }
  SolveMark(const SolveMark &) = delete;
  SolveMark &operator=(const SolveMark &) = delete;
  ~SolveMark() {
    --p_->solving;
    --zrn_py_env.solves_running;
    Py_DECREF(reinterpret_cast<PyObject *>(p_));
  }

 private:
  problem_s *p_;
};

// After a solve: an exception that a handler raised on a thread of the
// library (and that stopped the solve) becomes the pending error, unless one
// raised on this thread is pending already and wins.
void problem_raise_solve_error(problem_s *p);

// Releases the library problems and everything the problem owns; safe twice.
// Never while the problem is being solved (see checkProblemIsIdle).
void problem_freeresources(problem_s *p);
// SolverError with the last error of a library problem (or of its nonlinear
// problem).
void problem_raise_lib_error(ZRNXprob prob, ZRNLprob nlprob);
// The problem whose library handle (ZRNXprob or ZRNLprob) is object, or null.
// Interpreter lock held; borrowed.
problem_s *problem_by_handle(const void *object);

// An index argument: a Python int or a NumPy integer scalar (no float, name,
// variable or sequence).
bool problem_is_index_arg(PyObject *obj);
// A truth value (bool, NumPy bool) where an index is read is refused rather
// than taken as 1 or 0: TypeError and -1; otherwise 0.
int problem_refuse_bool_index(PyObject *obj);

// Releases the solver handles of every live problem (the library's last stop).
void problem_free_live();
// Whether a member call (ProblemUse) is open on any live problem.
bool problem_any_in_use();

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
