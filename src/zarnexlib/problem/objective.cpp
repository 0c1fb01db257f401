// Objectives: objective 0 (linear, quadratic or nonlinear) and further linear
// objectives for multi-objective problems, with their sense and settings.
#include <Python.h>

#include <climits>
#include <new>
#include <vector>

#include "model/expr.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/parse.h"
#include "module/pyint.h"
#include "module/pyref.h"
#include "nonlinear/convert.h"
#include "problem/problem.h"
#include "problem/rows.h"
#include "problem/visitor.h"

namespace {

// Identifiers passed to the library calls below. ZRN_NLCTRL_OBJSENSE is set on p->nlprob, and the
// others go through p->prob or zrn_intattrib.
constexpr int ZRN_ATTR_COLS = 1018;
constexpr int ZRN_ATTR_OBJQELEMENTS = 1030;
constexpr int ZRN_ATTR_OBJECTIVES = 1397;
constexpr int ZRN_ATTR_OBJSENSE = 2008;
constexpr int ZRN_OBJCTRL_PRIORITY = 20001;
constexpr int ZRN_OBJCTRL_WEIGHT = 20002;
constexpr int ZRN_OBJCTRL_ABSTOL = 20003;
constexpr int ZRN_OBJCTRL_RELTOL = 20004;
constexpr int ZRN_OBJCTRL_CONSTANT = 20005;
constexpr int ZRN_NLCTRL_OBJSENSE = 12146;

// Shared by both checks in set_objective_n that reject quadratic or nonlinear parts once more than
// one objective is involved.
const char *const MULTI_QUAD =
    "Quadratic and nonlinear objectives are not supported in multi-objective problems";

// The per-objective settings; a missing value is left as it is.
struct ObjSettings {
  // These are borrowed references from argument parsing, so they stay valid only during the call
  // that parsed them.
  PyObject *priority = nullptr;  // int or null
  // float_or_none only checks that the value converts and keeps the original object.
  // apply_settings converts it again when it writes it.
  PyObject *weight = nullptr;    // float or null (converted while parsing)
  PyObject *abstol = nullptr;
  PyObject *reltol = nullptr;
};

// "O&" converter: None stays null, anything else must convert to a float.
int float_or_none(PyObject *obj, void *out) {
  PyObject **slot = static_cast<PyObject **>(out);
  if (obj == Py_None) {
    *slot = nullptr;
    return 1;
  }
  // The conversion here only rejects non-numbers early, before anything in the problem changes.
  // -1.0 is a legal result, so only a pending error means failure.
  double v = PyFloat_AsDouble(obj);
  if (v == -1.0 && PyErr_Occurred()) return 0;
  *slot = obj;
  return 1;
}

// "O&" converter for the priority: None stays null; a Python or NumPy
// integer is kept.
int int_or_none(PyObject *obj, void *out) {
  PyObject **slot = static_cast<PyObject **>(out);
  if (obj == Py_None) {
    *slot = nullptr;
    return 1;
  }
  // Only the type is checked here; the range of the priority is checked later in apply_settings.
  if (!zrn_is_index(obj)) {
    PyErr_Format(PyExc_TypeError, "priority must be an integer or None, not %.200s", Py_TYPE(obj)->tp_name);
    return 0;
  }
  *slot = obj;
  return 1;
}


// Writes each non-null setting to objective n: first the priority, then weight, abstol and reltol.
// It stops at the first failure, and any setting already written stays in place.
int apply_settings(problem_s *p, int n, const ObjSettings &s) {
  if (s.priority != nullptr) {
    long v = PyLong_AsLong(s.priority);
    if (v == -1 && PyErr_Occurred()) return -1;
    // If long is wider than int, values such as 2147483648 get a model error here. If long has the
    // width of int, PyLong_AsLong raises the overflow itself.
    if (v < INT_MIN || v > INT_MAX) {
      PyErr_Format(zpy_model_exc, "Invalid objective priority: %ld", v);
      return -1;
    }
    if (zrnxapi::CallLib(ZRNXsetobjintcontrol, p->prob, n, ZRN_OBJCTRL_PRIORITY, static_cast<int>(v)) != 0)
      return zrn_lib_error(p);
  }
  // Pairs each optional double with its control id so that one loop handles all three.
  const std::pair<PyObject *, int> dbls[] = {
      {s.weight, ZRN_OBJCTRL_WEIGHT}, {s.abstol, ZRN_OBJCTRL_ABSTOL}, {s.reltol, ZRN_OBJCTRL_RELTOL}};
  for (const auto &[obj, id] : dbls) {
    if (obj == nullptr) continue;
    double v = PyFloat_AsDouble(obj);
    if (v == -1.0 && PyErr_Occurred()) return -1;
    if (zrnxapi::CallLib(ZRNXsetobjdblcontrol, p->prob, n, id, v) != 0) return zrn_lib_error(p);
  }
  return 0;
}

int num_columns(problem_s *p, int *n) { return zrn_intattrib(p, ZRN_ATTR_COLS, n); }

// Returns the indices 0..n-1, for example {0,1,2} for n=3, so that every column coefficient can be
// overwritten in one call.
std::vector<int> all_columns(int n) {
  std::vector<int> cols(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) cols[static_cast<size_t>(j)] = j;
  return cols;
}

// Removes the whole of objective 0: constant, linear and quadratic parts.
int clear_objective0(problem_s *p) {
  // Column index -1 is where set_objective_n stores the constant (negated), so writing 0 there
  // clears it.
  int col = -1;
  double zero = 0.0;
  if (zrnxapi::CallLib(ZRNXchgobj, p->prob, 1, &col, &zero) != 0) return zrn_lib_error(p);
  int n = 0;
  if (num_columns(p, &n) != 0) return -1;
  if (n > 0) {
    std::vector<int> cols = all_columns(n);
    std::vector<double> zeros(static_cast<size_t>(n), 0.0);
    if (zrnxapi::CallLib(ZRNXchgobj, p->prob, n, cols.data(), zeros.data()) != 0) return zrn_lib_error(p);
    int nq = 0;
    // This call passes no buffers and a size of 0, and reads only the quadratic entry count into
    // nq, which sizes the buffers for the second call.
    if (zrnxapi::CallLib(ZRNXgetmqobj, p->prob, static_cast<int *>(nullptr), static_cast<int *>(nullptr),
                         static_cast<double *>(nullptr), 0, &nq, 0, n - 1) != 0)
      return zrn_lib_error(p);
    if (nq > 0) {
      // start needs n+1 entries so that start[j+1] exists for the last column.
      std::vector<int> start(static_cast<size_t>(n) + 1), rows(static_cast<size_t>(nq)), c1(static_cast<size_t>(nq));
      std::vector<double> vals(static_cast<size_t>(nq));
      int got = 0;
      if (zrnxapi::CallLib(ZRNXgetmqobj, p->prob, start.data(), rows.data(), vals.data(), nq, &got, 0, n - 1) != 0)
        return zrn_lib_error(p);
      // Column j holds the entries start[j] .. start[j+1].
      for (int j = 0; j < n; ++j)
        for (int k = start[static_cast<size_t>(j)]; k < start[static_cast<size_t>(j) + 1] && k < got; ++k)
          c1[static_cast<size_t>(k)] = j;
      // Each fetched entry is written back at its own (c1, rows) pair with the value 0. With
      // start={0,2,3}, c1 becomes {0,0,1}.
      std::fill(vals.begin(), vals.end(), 0.0);
      // Uses got, not nq, so that only entries the second call actually returned are written.
      if (zrnxapi::CallLib(ZRNXchgmqobj, p->prob, got, c1.data(), rows.data(), vals.data()) != 0)
        return zrn_lib_error(p);
    }
  }
  return 0;
}

// Converts expr and writes it as objective n with the settings.
int set_objective_n(problem_s *p, PyObject *expr, int n, const ObjSettings &settings) {
  int kind = getExprType(expr);
  if (kind == EXPR_INVALID) {
    // Drops any error left by getExprType so that only the model error is reported.
    PyErr_Clear();
    return zrn_model_error("Invalid object set as objective");
  }
  // The conversion comes first: an expression that cannot be converted
  // leaves the old objective as it was.
  zrn_terms t;
  double constant = 0.0;
  // convertExpr splits the expression into a constant and into linear (lincol/lincoef), quadratic
  // (qcol1/qcol2/qcoef) and fcol parts, and the later steps handle each part separately.
  if (convertExpr(p, expr, true, &constant, &t) != 0) return -1;
  int nobj = 0;
  if (zrn_intattrib(p, ZRN_ATTR_OBJECTIVES, &nobj) != 0) return -1;

  // Objectives after the first are linear only. They are also refused while objective 0 holds
  // quadratic entries or a nonlinear objective.
  if (n > 0) {
    int nq0 = 0;
    if (zrn_intattrib(p, ZRN_ATTR_OBJQELEMENTS, &nq0) != 0) return -1;
    if (!t.qcoef.empty() || !t.fcol.empty() || nq0 > 0 || p->nl_objective) return zrn_model_error(MULTI_QUAD);
    // n may replace an existing objective or append exactly one. With nobj=2, n=1 replaces, n=2
    // appends and n=3 fails.
    if (n > nobj) {
      PyErr_SetString(zpy_model_exc, "Invalid objective index");
      return -1;
    }
    int nlin = static_cast<int>(t.lincol.size());
    if (n == nobj) {
      // A new objective, created with its coefficients.
      if (zrnxapi::CallLib(ZRNXaddobj, p->prob, nlin, t.lincol.data(), t.lincoef.data(), 0, 1.0) != 0)
        return zrn_lib_error(p);
    } else {
      // All coefficients are zeroed before the new ones are written, so columns missing from the
      // new expression do not keep their old values.
      int ncols = 0;
      if (num_columns(p, &ncols) != 0) return -1;
      std::vector<int> cols = all_columns(ncols);
      std::vector<double> zeros(static_cast<size_t>(ncols), 0.0);
      if (ncols > 0 && zrnxapi::CallLib(ZRNXchgobjn, p->prob, n, ncols, cols.data(), zeros.data()) != 0)
        return zrn_lib_error(p);
      if (nlin > 0 && zrnxapi::CallLib(ZRNXchgobjn, p->prob, n, nlin, t.lincol.data(), t.lincoef.data()) != 0)
        return zrn_lib_error(p);
    }
    // For objectives after the first, the constant goes through a control rather than through
    // column -1.
    if (zrnxapi::CallLib(ZRNXsetobjdblcontrol, p->prob, n, ZRN_OBJCTRL_CONSTANT, constant) != 0)
      return zrn_lib_error(p);
    return apply_settings(p, n, settings);
  }

  // For objective 0, quadratic and fcol parts are allowed only while it is the only objective.
  if (nobj > 1 && (!t.qcoef.empty() || !t.fcol.empty())) return zrn_model_error(MULTI_QUAD);
  if (zrn_nl_make_editable(p) != 0) return -1;
  // Once objective 0 has been cleared, a failure in any later step leaves it empty rather than
  // restoring the old one.
  if (clear_objective0(p) != 0) return -1;
  if (p->obj_transfer_col >= 0 || p->obj_transfer_row >= 0) {
    // Taking out the old transfer column and row renumbers the columns and
    // rows behind them: the expression is converted again.
    if (zrn_nl_objective_remove(p) != 0) return -1;
    // Resets the results of the first conversion so that the second one starts from nothing.
    t.clear();
    constant = 0.0;
    if (convertExpr(p, expr, true, &constant, &t) != 0) return -1;
  }
  // The constant is stored negated at column -1, so a constant of 5 writes -5. A zero constant
  // needs no call, because clear_objective0 has already zeroed that slot.
  if (constant != 0.0) {
    int col = -1;
    double v = -constant;
    if (zrnxapi::CallLib(ZRNXchgobj, p->prob, 1, &col, &v) != 0) return zrn_lib_error(p);
  }
  if (!t.lincol.empty() && zrnxapi::CallLib(ZRNXchgobj, p->prob, static_cast<int>(t.lincol.size()), t.lincol.data(),
                                            t.lincoef.data()) != 0)
    return zrn_lib_error(p);
  if (!t.qcoef.empty() && zrnxapi::CallLib(ZRNXchgmqobj64, p->prob, static_cast<int64_t>(t.qcoef.size()),
                                           t.qcol1.data(), t.qcol2.data(), t.qcoef.data()) != 0)
    return zrn_lib_error(p);
  // The fcol part is added last, after the linear and quadratic parts have been written.
  if (!t.fcol.empty() && zrn_nl_objective_add(p, &t) != 0) return -1;
  return apply_settings(p, 0, settings);
}

// A single objective out of what setObjective was given: a NumPy array or a
// sequence must hold exactly one element.  New reference or null.
PyObject *single_objective(PyObject *obj) {
  // Strings and bytes are sequences too, but they are passed on whole, for set_objective_n to
  // accept or reject.
  if (PyUnicode_Check(obj) || PyBytes_Check(obj)) return Py_NewRef(obj);
  bool array = zrn_is_ndarray(obj);
  // Expression objects that happen to be sequences fall through and are kept as one objective.
  // getExprType may leave an error, which is cleared.
  if (!array && !PyList_Check(obj) && !PyTuple_Check(obj) && !(PySequence_Check(obj) && getExprType(obj) == EXPR_INVALID)) {
    PyErr_Clear();
    return Py_NewRef(obj);
  }
  PyErr_Clear();
  // Arrays are flattened first, so a (1,1) array counts as one element and a (2,) array is
  // refused.
  PyRef flat(array ? PyObject_CallMethod(obj, "ravel", nullptr) : Py_NewRef(obj));
  if (!flat) return nullptr;
  Py_ssize_t n = PySequence_Size(flat.get());
  if (n < 0) return nullptr;
  if (n != 1) {
    PyErr_SetString(zpy_model_exc, "Use addObjective to add more than one objective to the problem");
    return nullptr;
  }
  // A new reference to the only element.
  return PySequence_GetItem(flat.get(), 0);
}

PyObject *problem_setObjective(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  static const char *kwlist[] = {"objective", "sense", "objidx", "priority", "weight", "abstol", "reltol", nullptr};
  PyObject *objective = Py_None, *sense = Py_None;
  int objidx = 0;
  ObjSettings s;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|OOiO&O&O&O&", const_cast<char **>(kwlist), &objective, &sense,
                                   &objidx, int_or_none, &s.priority, float_or_none, &s.weight, float_or_none,
                                   &s.abstol, float_or_none, &s.reltol))
    return nullptr;
  if (objidx < 0) {
    PyErr_SetString(zpy_model_exc, "Invalid objective index");
    return nullptr;
  }
  PyRef obj;
  // With objective=None, the current objective stays and only the sense and the settings are
  // applied.
  if (objective != Py_None) {
    obj.reset(single_objective(objective));
    if (!obj) return nullptr;
  }
  try {
    if (sense != Py_None) {
      if (!zrn_is_index(sense)) {
        PyErr_Format(zpy_model_exc, "Invalid optimization sense: %R", sense);
        return nullptr;
      }
      // An out-of-range integer becomes 0, so it gets the invalid-sense message instead of an
      // OverflowError.
      long sv = PyLong_AsLong(sense);
      if (sv == -1 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return nullptr;
        PyErr_Clear();
        sv = 0;
      }
      if (sv != 1 && sv != -1) {
        PyErr_Format(zpy_model_exc, "Invalid optimization sense: %S", sense);
        return nullptr;
      }
      // For objidx>0 the sense is only compared with the problem's sense, which stays unchanged.
      // For example, maximize on objective 1 of a minimizing problem fails.
      if (objidx > 0) {
        double current = 1.0;
        if (zrnxapi::CallLib(ZRNXgetdblattrib, p->prob, ZRN_ATTR_OBJSENSE, &current) != 0) {
          zrn_lib_error(p);
          return nullptr;
        }
        if (current != static_cast<double>(sv)) {
          PyErr_SetString(zpy_model_exc,
                          "All objectives must have the same sense. To use the opposite sense for secondary "
                          "objectives, set the weight to -1.");
          return nullptr;
        }
      } else {
        // The sense is changed before the objective is written, so if set_objective_n fails
        // afterwards the new sense remains.
        if (zrnxapi::CallLib(ZRNXchgobjsense, p->prob, static_cast<int>(sv)) != 0) {
          zrn_lib_error(p);
          return nullptr;
        }
        // When a nonlinear problem handle exists, it gets the same sense as a double control.
        if (p->nlprob && zrnxapi::CallLib(ZRNLsetdblcontrol, p->nlprob, ZRN_NLCTRL_OBJSENSE,
                                          static_cast<double>(sv)) != 0) {
          zrn_lib_error(p);
          return nullptr;
        }
      }
    }
    if (!obj) {
      if (apply_settings(p, objidx, s) != 0) return nullptr;
      Py_RETURN_NONE;
    }
    if (set_objective_n(p, obj.get(), objidx, s) != 0) return nullptr;
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
  Py_RETURN_NONE;
}

// State carried from one leaf to the next: next is the index the following leaf is written to.
struct AddWalk {
  problem_s *p;
  int next;
  const ObjSettings *settings;
};

// Each leaf goes through set_objective_n with next, which normally equals the objective count and
// so appends. A failure stops the walk, and objectives already added stay.
int add_objective_leaf(PyObject *leaf, void *ctx) {
  auto *w = static_cast<AddWalk *>(ctx);
  if (set_objective_n(w->p, leaf, w->next, *w->settings) != 0) return ZRN_VISIT_ERROR;
  ++w->next;
  return ZRN_VISIT_CONTINUE;
}

// Objective 0 counts as empty while it has no coefficient at all.
int objective0_is_empty(problem_s *p, bool *empty) {
  *empty = false;
  int nq = 0, n = 0;
  if (zrn_intattrib(p, ZRN_ATTR_OBJQELEMENTS, &nq) != 0) return -1;
  // Quadratic entries or a nonlinear objective make objective 0 non-empty without reading its
  // linear coefficients.
  if (nq != 0 || p->nl_objective) return 0;
  if (num_columns(p, &n) != 0) return -1;
  std::vector<double> coef(static_cast<size_t>(n), 0.0);
  // Only the coefficients of columns 0..n-1 are read here.
  if (n > 0 && zrnxapi::CallLib(ZRNXgetobj, p->prob, coef.data(), 0, n - 1) != 0) return zrn_lib_error(p);
  *empty = true;
  for (double c : coef)
    if (c != 0.0) *empty = false;
  return 0;
}

PyObject *problem_addObjective(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  static const char *kwlist[] = {"priority", "weight", "abstol", "reltol", nullptr};
  ObjSettings s;
  if (!parseKeywordArgs(kwargs, "|$O&O&O&O&", kwlist, int_or_none, &s.priority, float_or_none, &s.weight,
                        float_or_none, &s.abstol, float_or_none, &s.reltol))
    return nullptr;
  try {
    int first = 0;
    if (zrn_intattrib(p, ZRN_ATTR_OBJECTIVES, &first) != 0) return nullptr;
    // If the only objective has no coefficient, the first leaf overwrites it instead of adding
    // objective 1. On a fresh problem, the leaves go to objectives 0, 1, 2 and so on.
    if (first == 1) {
      bool empty = false;
      if (objective0_is_empty(p, &empty) != 0) return nullptr;
      if (empty) first = 0;
    }
    AddWalk w{p, first, &s};
    // The walk reaches each leaf in args and passes it to add_objective_leaf together with w.
    if (zrn_visit(args, ZRN_VISIT_DEPTH, add_objective_leaf, &w) == ZRN_VISIT_ERROR) return nullptr;
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
  Py_RETURN_NONE;
}

// The cast goes through void(*)(void) because PyCFunction has two parameters. METH_KEYWORDS makes
// Python call the function with all three arguments.
template <PyObject *(*F)(PyObject *, PyObject *, PyObject *)>
PyCFunction kw() {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(F));
}

}  // namespace

PyMethodDef problem_objective_methods[] = {
    {"setObjective", kw<problem_setObjective>(), METH_VARARGS | METH_KEYWORDS,
     "setObjective($self, /, objective=None, sense=None, objidx=0, priority=None, weight=None, abstol=None, "
     "reltol=None)\n--\n\n"
     "Sets an objective: a linear or quadratic expression, a variable or a number (None keeps the\n"
     "current one).  sense: zarnex.minimize (the default) or zarnex.maximize.  objidx chooses which of\n"
     "several objectives (0 is the first).  With several objectives, those of higher priority are\n"
     "optimised first; objectives of equal priority are blended by weight; abstol and reltol say how\n"
     "much a later stage may give up of an earlier one's optimum.\n\n"
     "Example:\n    p.setObjective(3 * x + 5 * y, sense=zarnex.maximize)\n"
     "    p.setObjective(x + y, objidx=1, priority=0, weight=1.0)"},
    {"addObjective", kw<problem_addObjective>(), METH_VARARGS | METH_KEYWORDS,
     "addObjective($self, /, *objectives, priority=None, weight=None, abstol=None, reltol=None)\n--\n\n"
     "Adds linear objectives after the existing ones, with the same priority, weight and tolerances for\n"
     "each (see setObjective).  The sense is the problem's.\n\n"
     "Example:\n    p.setObjective(cost, priority=2)\n    p.addObjective(overtime, priority=1)"},
    {nullptr, nullptr, 0, nullptr},
};
