// Controls and attributes by name or id, the tables learnt from the library,
// module-level defaults, and the `control`, `attribute` and `objattrib` types.
#include "problem/controls.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "module/callib.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/pyint.h"
#include "module/pyref.h"
#include "problem/problem.h"
#include "zrnx.h"

namespace {

// Type codes of the tables.
enum { ZRN_TYPE_INT = 1, ZRN_TYPE_DBL = 2, ZRN_TYPE_STR = 3 };
// Kind codes: the solver library, the nonlinear component, its inner list.
enum { ZRN_KIND_SOLVER = 0, ZRN_KIND_NL = 1, ZRN_KIND_NL_INNER = 2 };

// normalize_name refuses longer names before scanning them.
constexpr size_t ZRN_MAX_CA_NAME = 1024;
// Names read from the library lists are cut at this many bytes by strnlen, so a name without a
// terminator within 128 bytes is still bounded.
constexpr size_t ZRN_TABLE_NAME_KEEP = 128;
// Size of the zeroed buffers used for string reads. Only the solver-library calls are told this
// size.
constexpr int ZRN_STRING_BUFSIZE = 2048;
// int_attrib_to_enum turns this id and ZRN_ATTR_SOLSTATUS into enum members;
// ZRN_ATTR_SOLVEDOBJECTIVES gives the number of entries of an `objattrib`.
constexpr int ZRN_ATTR_SOLVESTATUS = 1394;
constexpr int ZRN_ATTR_SOLSTATUS = 1053;
constexpr int ZRN_ATTR_SOLVEDOBJECTIVES = 1399;
// Both ids return the value cached in problem_s::nl_equals_col once it is set, but only a library
// read of ZRN_NL_EQUALS_COL fills that cache.
constexpr int ZRN_NL_EQUALS_COL = 12013;
constexpr int ZRN_NL_EQUALS_COL_ALT = 22013;

// Records of the three types.  A bound object holds a reference to its
// problem and the problem's release count when it was made: after a later
// release it reports an uninitialised problem.
struct control_s {
  PyObject_HEAD
  problem_s *problem;  // owned; null for the module controls
  // The problem's generation at creation time; check_bound_problem compares it with the current
  // one.
  uint64_t generation;
  // Bound objects hold a reference to the shared control table (returned as __dict__). The module
  // object holds the library's values, and its defaults are kept apart in
  // zrn_py_env.default_controls.
  PyObject *dict;      // the control table (bound) or the module's values
  // 1 for the module-level object, whose reads and writes go to the defaults instead of a problem.
  int is_module;
};

struct attribute_s {
  PyObject_HEAD
  problem_s *problem;  // owned
  uint64_t generation;
  // A reference to the shared attribute table, returned as __dict__. Its values are (id, type,
  // kind) tuples, not attribute values.
  PyObject *table;
  int index;  // -1 the whole problem, i objective i
};

struct objattrib_s {
  PyObject_HEAD
  problem_s *problem;  // owned
  uint64_t generation;
  // Number of slots in `items`. objattrib_item grows it on demand, and slots stay null until their
  // index is first read.
  int capacity;
  PyObject **items;  // `attribute` objects per objective index
};

PyObject *info_table(zrn_info_kind which) {
  return which == ZRN_INFO_CONTROLS ? zrn_py_env.control_table : zrn_py_env.attribute_table;
}

// ---- the name rule ----------------------------------------------------------

// The lower-case form of a control or attribute name given as str or bytes;
// false with ModelError when the name breaks the rule, false with no error
// when the key is not a name at all.
bool normalize_name(PyObject *key, std::string &out) {
  // The rule allows digits and '_' anywhere, and letters either all lower-case or all upper-case.
  // Any other byte, such as a space or a non-ASCII UTF-8 byte, fails. "MIPRELGAP" becomes
  // "miprelgap", "zrnl_postsolve" passes as it is, and "MipRelGap" raises ModelError.
  const char *text = nullptr;
  Py_ssize_t len = 0;
  if (PyUnicode_Check(key)) {
    text = PyUnicode_AsUTF8AndSize(key, &len);
    // A str that cannot be encoded as UTF-8 returns false with the codec error already set.
    if (text == nullptr) return false;
  } else if (PyBytes_Check(key)) {
    text = PyBytes_AS_STRING(key);
    len = PyBytes_GET_SIZE(key);
  } else {
    // No error is set here, so each caller can raise its own message, such as "Bad control
    // request".
    return false;
  }
  if (static_cast<size_t>(len) > ZRN_MAX_CA_NAME) {
    PyErr_SetString(zpy_model_exc, "Control or attribute name is too long");
    return false;
  }
  bool any_lower = false, any_upper = false, other = false;
  for (Py_ssize_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::islower(c)) any_lower = true;
    else if (std::isupper(c)) any_upper = true;
    else if (!std::isdigit(c) && c != '_') other = true;
  }
  if ((any_lower && any_upper) || other) {
    PyErr_SetString(zpy_model_exc, "Control or attribute is neither all-lower nor all-upper case");
    return false;
  }
  out.assign(text, static_cast<size_t>(len));
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return true;
}

// A table entry by a name under the name rule: borrowed, or null (with an
// error set only when the name itself is at fault).
PyObject *PyDict_GetItem_LowerCaseKey(PyObject *dict, PyObject *key) {
  std::string lower;
  if (!normalize_name(key, lower)) return nullptr;
  // Returns a borrowed reference and null without an error when the name is not in the table.
  return PyDict_GetItemString(dict, lower.c_str());
}

// ---- filling the tables -----------------------------------------------------

struct LibStart {
  // One extra start of the library (and its nonlinear component) for the
  // time of the filling.
  bool x = false, nl = false;
  // The flags are set only after each init succeeds, so a failed start is never freed. The
  // nonlinear component is freed before the solver library, the reverse of the start order.
  ~LibStart() {
    if (nl) zrnxapi::CallLib(ZRNLfree);
    if (x) zrnxapi::CallLib(ZRNXfree);
  }
};

struct TempProblem {
  ZRNXprob prob = nullptr;
  ZRNLprob nlprob = nullptr;
  // The nonlinear problem is destroyed before the base problem it was created from.
  ~TempProblem() {
    if (nlprob) zrnxapi::CallLib(ZRNLdestroyprob, nlprob);
    if (prob) zrnxapi::CallLib(ZRNXdestroyprob, prob);
  }
};

// Reads a control of a freshly created problem, which gives the library's default. Solver integers
// are read as 64-bit values and nonlinear integers as int. When the library call fails it returns
// null without a Python error; add_entry supplies the message.
PyObject *read_control_value(ZRNXprob prob, ZRNLprob nlprob, int id, int type, int kind) {
  if (kind == ZRN_KIND_SOLVER) {
    if (type == ZRN_TYPE_INT) {
      int64_t v = 0;
      if (zrnxapi::CallLib(ZRNXgetintcontrol64, prob, id, &v) != 0) return nullptr;
      return PyLong_FromLongLong(v);
    }
    if (type == ZRN_TYPE_DBL) {
      double v = 0;
      if (zrnxapi::CallLib(ZRNXgetdblcontrol, prob, id, &v) != 0) return nullptr;
      return PyFloat_FromDouble(v);
    }
    // The buffer is zeroed so the result is terminated even if the library writes nothing. The
    // returned length is not used.
    char buf[ZRN_STRING_BUFSIZE] = {0};
    int len = 0;
    if (zrnxapi::CallLib(ZRNXgetstringcontrol, prob, id, buf, ZRN_STRING_BUFSIZE, &len) != 0) return nullptr;
    return PyUnicode_FromString(buf);
  }
  if (type == ZRN_TYPE_INT) {
    int v = 0;
    if (zrnxapi::CallLib(ZRNLgetintcontrol, nlprob, id, &v) != 0) return nullptr;
    return PyLong_FromLong(v);
  }
  if (type == ZRN_TYPE_DBL) {
    double v = 0;
    if (zrnxapi::CallLib(ZRNLgetdblcontrol, nlprob, id, &v) != 0) return nullptr;
    return PyFloat_FromDouble(v);
  }
  char buf[ZRN_STRING_BUFSIZE] = {0};
  if (zrnxapi::CallLib(ZRNLgetstrcontrol, nlprob, id, buf) != 0) return nullptr;
  return PyUnicode_FromString(buf);
}

// Adds one classified entry to the new tables.
int add_entry(PyObject *controls, PyObject *attributes, PyObject *values, const TempProblem &tmp,
              const char *name, int id, int type, bool is_control, int kind) {
  // The key is lower-cased the same way normalize_name lowers user input, so later lookups by any
  // accepted spelling match.
  std::string lower(name, strnlen(name, ZRN_TABLE_NAME_KEEP));
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // unpack_entry reads these three integers back by position.
  PyRef entry(Py_BuildValue("(iii)", id, type, kind));
  if (!entry) return -1;
  // Attributes get only a table entry. Controls also get their default value in `values`, read
  // from the scratch problem.
  if (!is_control) return PyDict_SetItemString(attributes, lower.c_str(), entry.get());
  if (PyDict_SetItemString(controls, lower.c_str(), entry.get()) != 0) return -1;
  PyRef value(read_control_value(tmp.prob, tmp.nlprob, id, type, kind));
  if (!value) {
    if (!PyErr_Occurred())
      PyErr_SetString(PyExc_RuntimeError, "Erroneous control value/type in initialization");
    return -1;
  }
  return PyDict_SetItemString(values, lower.c_str(), value.get());
}

// The solver library's list: control when bit 5 is set; integer for bit 0,
// double for bit 1, string otherwise.
int fill_solver_list(PyObject *controls, PyObject *attributes, PyObject *values, const TempProblem &tmp,
                     const ZRNXcaentry *list) {
  // The solver list ends at id 0. A null name before the end is reported as a broken list rather
  // than skipped.
  for (const ZRNXcaentry *e = list; e->id != 0; ++e) {
    bool is_control = (e->flags & ZRNX_CAFLAG_CONTROL) != 0;
    // When both bits are set the integer bit wins; with neither, the entry is taken as a string.
    int type = (e->flags & ZRNX_CAFLAG_INT) ? ZRN_TYPE_INT : (e->flags & ZRNX_CAFLAG_DBL) ? ZRN_TYPE_DBL : ZRN_TYPE_STR;
    if (e->name == nullptr) {
      PyErr_SetString(PyExc_RuntimeError, is_control ? "Erroneous control value/type in initialization"
                                                     : "Erroneous attribute value/type in initialization");
      return -1;
    }
    if (add_entry(controls, attributes, values, tmp, e->name, e->id, type, is_control, ZRN_KIND_SOLVER) != 0)
      return -1;
  }
  return 0;
}

// A nonlinear list: skip the header entry, stop at the empty name; the flag
// word comes from ZRNLcontrolcode.
int fill_nl_list(PyObject *controls, PyObject *attributes, PyObject *values, const TempProblem &tmp,
                 const ZRNXcaentry *list, int kind) {
  // The id and the flags come from ZRNLcontrolcode by name, not from the list entry. Hidden
  // entries and entries with no known type are skipped without an error.
  for (const ZRNXcaentry *e = list + 1; e->name != nullptr && e->name[0] != '\0'; ++e) {
    int id = 0, flags = 0;
    if (zrnxapi::CallLib(ZRNLcontrolcode, e->name, &id, &flags) != 0) {
      PyErr_SetString(PyExc_RuntimeError, "Erroneous control value/type in initialization");
      return -1;
    }
    if (flags & ZRNL_CAFLAG_HIDDEN) continue;
    int type = (flags & ZRNL_CAFLAG_INT) ? ZRN_TYPE_INT
               : (flags & ZRNL_CAFLAG_DBL) ? ZRN_TYPE_DBL
               : (flags & ZRNL_CAFLAG_STR) ? ZRN_TYPE_STR
                                           : 0;
    if (type == 0) continue;
    bool is_control = (flags & ZRNL_CAFLAG_CONTROL) != 0;
    if (add_entry(controls, attributes, values, tmp, e->name, id, type, is_control, kind) != 0) return -1;
  }
  return 0;
}

// While set, a nested call returns 0 at once without filling anything.
bool filling_tables = false;  // guards against a second filling while one runs

}  // namespace

// Starts the library and its nonlinear component, marks nl_state, creates a scratch problem, reads
// the three lists into fresh dictionaries, then merges them into the shared tables under
// ZRN_MUTEX_CONTROLS. Cleanup relies on destruction in reverse declaration order: the lock is
// released, the new dictionaries are dropped, the scratch problem is destroyed, the extra library
// start is freed, and last the filling flag is cleared.
int ctrl_attr_fill_typeobj() {
  if (filling_tables) return 0;
  filling_tables = true;
  // Clears the flag on every return path, including failures.
  struct Reset {
    ~Reset() { filling_tables = false; }
  } reset;

  LibStart start;
  if (zrnxapi::CallLib(ZRNXinit, static_cast<const char *>(nullptr)) != 0) {
    PyErr_SetString(PyExc_RuntimeError, "Error initializing optimization environment");
    return -1;
  }
  start.x = true;
  if (zrnxapi::CallLib(ZRNLinit) != 0) {
    PyErr_SetString(PyExc_RuntimeError, "Error initializing optimization environment");
    return -1;
  }
  start.nl = true;
  {
    ZrnLock lock(ZRN_MUTEX_START);
    // Set only after both inits succeeded, under the start mutex.
    zrn_py_env.nl_state = 1;
  }

  TempProblem tmp;
  if (zrnxapi::CallLib(ZRNXcreateprob, &tmp.prob) != 0 ||
      zrnxapi::CallLib(ZRNLcreateprob, &tmp.nlprob, &tmp.prob) != 0) {
    PyErr_SetString(PyExc_RuntimeError, "Could not create temporary problem");
    return -1;
  }

  const ZRNXcaentry *solver = nullptr, *nl = nullptr, *inner = nullptr;
  if (ZRNXgetcalist_c(&solver) != 0 || ZRNLgetcalist(&nl) != 0 || ZRNLgetKTRcalist(&inner) != 0) {
    PyErr_SetString(PyExc_RuntimeError, "Could not get control/attribute list from Zarnex");
    return -1;
  }

  // The tables are built aside and published in one step, so that no reader
  // ever sees half of them.
  PyRef controls(PyDict_New()), attributes(PyDict_New()), values(PyDict_New());
  if (!controls || !attributes || !values) return -1;
  if (fill_solver_list(controls.get(), attributes.get(), values.get(), tmp, solver) != 0 ||
      fill_nl_list(controls.get(), attributes.get(), values.get(), tmp, nl, ZRN_KIND_NL) != 0 ||
      fill_nl_list(controls.get(), attributes.get(), values.get(), tmp, inner, ZRN_KIND_NL_INNER) != 0) {
    // A list walk that failed with no Python error still leaves the caller an exception.
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "Error initializing optimization environment");
    return -1;
  }
  // Held until return, so all three merges happen under one lock.
  ZrnLock lock(ZRN_MUTEX_CONTROLS);
  PyObject *module_values = reinterpret_cast<control_s *>(zrn_py_env.module_controls)->dict;
  // PyDict_Update overwrites keys that already exist and keeps keys absent from the new tables.
  if (PyDict_Update(zrn_py_env.control_table, controls.get()) != 0 ||
      PyDict_Update(zrn_py_env.attribute_table, attributes.get()) != 0 ||
      PyDict_Update(module_values, values.get()) != 0)
    return -1;
  return 0;
}

int zrn_fill_tables_with_defaults() {
  // A non-empty attribute table counts as filled, so only the first call gets past here.
  if (PyDict_GET_SIZE(zrn_py_env.attribute_table) != 0) return 0;
  if (ctrl_attr_fill_typeobj() != 0) return -1;
  PyRef one(PyLong_FromLong(1));
  if (!one) return -1;
  PyObject *module_values = reinterpret_cast<control_s *>(zrn_py_env.module_controls)->dict;
  // zrnl_postsolve = 1 goes into the library values (so repr shows it) and into the module
  // defaults. problem_apply_default_controls then sets it on every new problem.
  if (PyDict_SetItemString(module_values, "zrnl_postsolve", one.get()) != 0) return -1;
  ZrnLock lock(ZRN_MUTEX_DEFAULTS);
  return PyDict_SetItemString(zrn_py_env.default_controls, "zrnl_postsolve", one.get());
}

namespace {

// ---- reading one value ------------------------------------------------------


PyObject *lib_failure(problem_s *p) { return setZrnxErrIfNull(reinterpret_cast<PyObject *>(p), nullptr); }

// Dispatches on kind, then on type. Nonlinear entries need the problem's nlprob. Solver integer
// and double attributes are read for the whole problem when index is negative, and for objective
// `index` otherwise. Integer attributes pass through int_attrib_to_enum; integer controls do not.
PyObject *problem_getInfo_single(problem_s *p, int id, int type, bool is_control, int kind, int index) {
  if (kind == ZRN_KIND_NL || kind == ZRN_KIND_NL_INNER) {
    // A cache value of -1 means nothing is cached. After one successful read, later attribute
    // reads of either id skip the library.
    if ((id == ZRN_NL_EQUALS_COL || id == ZRN_NL_EQUALS_COL_ALT) && !is_control && p->nl_equals_col != -1)
      return PyLong_FromLong(p->nl_equals_col);
    if (p->nlprob == nullptr) {
      PyErr_SetString(zpy_solver_exc, "The nonlinear component is not started for this problem");
      return nullptr;
    }
    if (type == ZRN_TYPE_INT) {
      int v = 0;
      int rc = is_control ? zrnxapi::CallLib(ZRNLgetintcontrol, p->nlprob, id, &v)
                          : zrnxapi::CallLib(ZRNLgetintattrib, p->nlprob, id, &v);
      if (rc != 0) return lib_failure(p);
      if (!is_control && id == ZRN_NL_EQUALS_COL) p->nl_equals_col = v;
      return PyLong_FromLong(v);
    }
    if (type == ZRN_TYPE_DBL) {
      double v = 0;
      int rc = is_control ? zrnxapi::CallLib(ZRNLgetdblcontrol, p->nlprob, id, &v)
                          : zrnxapi::CallLib(ZRNLgetdblattrib, p->nlprob, id, &v);
      if (rc != 0) return lib_failure(p);
      return PyFloat_FromDouble(v);
    }
    if (type == ZRN_TYPE_STR) {
      char buf[ZRN_STRING_BUFSIZE] = {0};
      int rc = is_control ? zrnxapi::CallLib(ZRNLgetstrcontrol, p->nlprob, id, buf)
                          : zrnxapi::CallLib(ZRNLgetstrattrib, p->nlprob, id, buf);
      if (rc != 0) return lib_failure(p);
      return PyUnicode_FromString(buf);
    }
  } else if (type == ZRN_TYPE_INT) {
    int64_t v = 0;
    int rc = is_control ? zrnxapi::CallLib(ZRNXgetintcontrol64, p->prob, id, &v)
             : index < 0 ? zrnxapi::CallLib(ZRNXgetintattrib64, p->prob, id, &v)
                         : zrnxapi::CallLib(ZRNXgetobjintattrib64, p->prob, index, id, &v);
    if (rc != 0) return lib_failure(p);
    return is_control ? PyLong_FromLongLong(v) : int_attrib_to_enum(id, v);
  } else if (type == ZRN_TYPE_DBL) {
    double v = 0;
    int rc = is_control ? zrnxapi::CallLib(ZRNXgetdblcontrol, p->prob, id, &v)
             : index < 0 ? zrnxapi::CallLib(ZRNXgetdblattrib, p->prob, id, &v)
                         : zrnxapi::CallLib(ZRNXgetobjdblattrib, p->prob, index, id, &v);
    if (rc != 0) return lib_failure(p);
    return PyFloat_FromDouble(v);
  } else if (type == ZRN_TYPE_STR) {
    // Per-objective string attributes are refused before any library call.
    if (!is_control && index >= 0) {
      PyErr_SetString(zpy_interf_exc, "Multi-objective string attributes are not supported");
      return nullptr;
    }
    char buf[ZRN_STRING_BUFSIZE] = {0};
    int len = 0;
    int rc = is_control ? zrnxapi::CallLib(ZRNXgetstringcontrol, p->prob, id, buf, ZRN_STRING_BUFSIZE, &len)
                        : zrnxapi::CallLib(ZRNXgetstringattrib, p->prob, id, buf, ZRN_STRING_BUFSIZE, &len);
    if (rc != 0) return lib_failure(p);
    return PyUnicode_FromString(buf);
  }
  // Reached for any type outside 1..3. For example, a type 4 returned by solver_type_by_id passes
  // info_item's check and ends here.
  PyErr_SetString(zpy_model_exc, is_control ? "getControl() called with unknown ID" : "getAttrib() called with unknown ID");
  return nullptr;
}

// Type of a solver control or attribute by id, from the library's list:
// 1 integer, 2 double, 3 string; 0 unknown id; -1 the list failed.
int solver_type_by_id(int id, bool *is_control) {
  const ZRNXcaentry *list = nullptr;
  if (ZRNXgetcalist_d(&list) != 0) return -1;
  for (const ZRNXcaentry *e = list; e->id != 0; ++e) {
    if (e->id != id) continue;
    if (is_control) *is_control = (e->flags & ZRNX_CAFLAG_CONTROL) != 0;
    if (e->flags & ZRNX_CAFLAG_INT) return ZRN_TYPE_INT;
    if (e->flags & ZRNX_CAFLAG_DBL) return ZRN_TYPE_DBL;
    if (e->flags & ZRNX_CAFLAG_STR) return ZRN_TYPE_STR;
    return 4;  // a type the module does not handle
  }
  return 0;
}

// Unpacks a (id, type, kind) table entry.
void unpack_entry(PyObject *entry, int *id, int *type, int *kind) {
  *id = static_cast<int>(PyLong_AsLong(PyTuple_GET_ITEM(entry, 0)));
  *type = static_cast<int>(PyLong_AsLong(PyTuple_GET_ITEM(entry, 1)));
  *kind = static_cast<int>(PyLong_AsLong(PyTuple_GET_ITEM(entry, 2)));
}

// One item of a getControl/getAttrib request: its key in the result
// dictionary and its value.
int info_item(problem_s *p, PyObject *item, zrn_info_kind which, int index, PyObject *result) {
  // An integer key is looked up only in the solver list, so nonlinear entries are reachable only
  // by name; its result key is the int as given. A name key is stored under its lower-case form,
  // so 'TIMELIMIT' comes back as 'timelimit'.
  bool is_control = which == ZRN_INFO_CONTROLS;
  if (PyLong_Check(item)) {
    int id = static_cast<int>(PyLong_AsLong(item));
    // An int too large for a C long is reported here.
    if (id == -1 && PyErr_Occurred()) return -1;
    int type = solver_type_by_id(id, nullptr);
    if (type <= 0) {
      PyErr_SetString(zpy_interf_exc, is_control ? "Requested value of an unknown control" : "Requested value of an unknown attribute");
      return -1;
    }
    PyRef value(problem_getInfo_single(p, id, type, is_control, ZRN_KIND_SOLVER, index));
    return value ? PyDict_SetItem(result, item, value.get()) : -1;
  }
  std::string lower;
  if (!normalize_name(item, lower)) {
    // Keys that are neither str nor bytes, such as a float, get this message.
    if (!PyErr_Occurred())
      PyErr_SetString(zpy_model_exc, is_control ? "Bad control request" : "Bad attribute request");
    return -1;
  }
  PyObject *entry = PyDict_GetItemString(info_table(which), lower.c_str());  // borrowed
  if (entry == nullptr) {
    PyErr_SetString(zpy_interf_exc, is_control ? "Requested value of an unknown control" : "Requested value of an unknown attribute");
    return -1;
  }
  int id, type, kind;
  unpack_entry(entry, &id, &type, &kind);
  PyRef value(problem_getInfo_single(p, id, type, is_control, kind, index));
  return value ? PyDict_SetItemString(result, lower.c_str(), value.get()) : -1;
}

// The result keys are the table's lower-case names.
PyObject *info_all(problem_s *p, zrn_info_kind which, int index) {
  PyRef result(PyDict_New());
  if (!result) return nullptr;
  // Walk a snapshot of the table: the reads release the interpreter lock.
  PyRef items(PyDict_Items(info_table(which)));
  if (!items) return nullptr;
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
    PyObject *pair = PyList_GET_ITEM(items.get(), i);
    int id, type, kind;
    unpack_entry(PyTuple_GET_ITEM(pair, 1), &id, &type, &kind);
    // A per-objective read skips nonlinear and string entries, because problem_getInfo_single
    // would refuse them.
    if (index >= 0 && (kind != ZRN_KIND_SOLVER || type == ZRN_TYPE_STR)) continue;
    PyRef value(problem_getInfo_single(p, id, type, which == ZRN_INFO_CONTROLS, kind, index));
    if (!value || PyDict_SetItem(result.get(), PyTuple_GET_ITEM(pair, 0), value.get()) != 0) return nullptr;
  }
  return result.release();
}

// A dictionary over the items of an iterable.
PyObject *info_over(problem_s *p, PyObject *iterable, zrn_info_kind which, int index) {
  PyRef result(PyDict_New());
  PyRef it(PyObject_GetIter(iterable));
  if (!result || !it) return nullptr;
  while (PyObject *raw = PyIter_Next(it.get())) {
    PyRef item(raw);
    if (info_item(p, item.get(), which, index, result.get()) != 0) return nullptr;
  }
  // PyIter_Next returns null both at the end and on an iterator error; only the latter leaves an
  // exception set.
  if (PyErr_Occurred()) return nullptr;
  return result.release();
}

}  // namespace

// Shapes the result from the arguments. Null args (used by the repr functions) or no arguments
// give every entry. Several arguments, or one list, tuple or iterator, give a dictionary. Any
// other single argument gives its bare value. So getControl('timelimit') returns the value, while
// getControl(['timelimit']) returns {'timelimit': value}. A str is not an iterator, so it takes
// the single-value path.
PyObject *problem_getInfo(problem_s *p, PyObject *args, zrn_info_kind which, int index) {
  Py_ssize_t n = args ? PyTuple_GET_SIZE(args) : 0;
  if (n == 0) return info_all(p, which, index);
  if (n > 1) return info_over(p, args, which, index);
  PyObject *arg = PyTuple_GET_ITEM(args, 0);
  if (PyList_Check(arg) || PyTuple_Check(arg) || PyIter_Check(arg)) return info_over(p, arg, which, index);
  PyRef result(PyDict_New());
  if (!result || info_item(p, arg, which, index, result.get()) != 0) return nullptr;
  // The single value is the only entry of the dictionary.
  PyObject *key = nullptr, *value = nullptr;
  Py_ssize_t pos = 0;
  // info_item succeeded, so the dictionary holds exactly one entry.
  PyDict_Next(result.get(), &pos, &key, &value);
  return Py_NewRef(value);
}

namespace {

// ---- writing one value --------------------------------------------------------


int check_setCtrl(int type, PyObject *value) {
  // Checks only the Python type. A value of the right type but outside the range is refused later
  // by the library.
  switch (type) {
    case ZRN_TYPE_INT:
      if (zrn_is_index(value)) return 0;
      PyErr_SetString(zpy_model_exc, "Cannot set non-integer value to an integer control");
      return -1;
    case ZRN_TYPE_DBL:
      if (PyFloat_Check(value) || zrn_is_index(value)) return 0;
      PyErr_SetString(zpy_model_exc, "Cannot set non-numerical value to a floating-point control");
      return -1;
    case ZRN_TYPE_STR:
      if (PyUnicode_Check(value)) return 0;
      PyErr_SetString(zpy_model_exc, "Cannot set non-string value to a string control");
      return -1;
    default:
      PyErr_SetString(zpy_model_exc, "setControl called with unknown ID");
      return -1;
  }
}

}  // namespace

// Only ZRN_ATTR_SOLVESTATUS and ZRN_ATTR_SOLSTATUS become enum members; any other id returns a
// plain int. zarnex.enums is imported on each such call, and Python answers repeat imports from
// sys.modules.
PyObject *int_attrib_to_enum(int id, int64_t value) {
  const char *enum_name = id == ZRN_ATTR_SOLVESTATUS ? "SolveStatus" : id == ZRN_ATTR_SOLSTATUS ? "SolStatus" : nullptr;
  PyRef v(PyLong_FromLongLong(value));
  // When PyLong_FromLongLong failed, v is null and the error is already set.
  if (enum_name == nullptr || !v) return v.release();
  PyRef enums(PyImport_ImportModule("zarnex.enums"));
  if (!enums) return nullptr;
  PyRef cls(PyObject_GetAttrString(enums.get(), enum_name));
  if (!cls) return nullptr;
  return PyObject_CallOneArg(cls.get(), v.get());
}

namespace {

// Writes one checked value into a library problem: -1 with a Python error
// when the value does not convert, otherwise 0 with the library's return
// code in *rc.
int write_control(ZRNXprob prob, ZRNLprob nlprob, int id, int type, int kind, PyObject *value, int *rc_out) {
  // Integers go through PyNumber_Index, so any object with __index__ is accepted. Solver controls
  // take the full 64-bit value. Nonlinear controls take an int, so a value such as 2**31 is
  // refused with ModelError. PyFloat_AsDouble also converts ints for double controls. On a -1
  // return *rc_out is left untouched.
  int rc = 0;
  if (type == ZRN_TYPE_INT) {
    PyRef idx(PyNumber_Index(value));
    if (!idx) return -1;
    long long v = PyLong_AsLongLong(idx.get());
    if (v == -1 && PyErr_Occurred()) return -1;
    if (kind == ZRN_KIND_SOLVER) {
      rc = zrnxapi::CallLib(ZRNXsetintcontrol64, prob, id, static_cast<int64_t>(v));
    } else {
      if (v > INT32_MAX || v < INT32_MIN) {
        PyErr_SetString(zpy_model_exc, "Cannot set non-integer value to an integer control");
        return -1;
      }
      rc = zrnxapi::CallLib(ZRNLsetintcontrol, nlprob, id, static_cast<int>(v));
    }
  } else if (type == ZRN_TYPE_DBL) {
    double v = PyFloat_AsDouble(value);
    if (v == -1.0 && PyErr_Occurred()) return -1;
    rc = kind == ZRN_KIND_SOLVER ? zrnxapi::CallLib(ZRNXsetdblcontrol, prob, id, v)
                                 : zrnxapi::CallLib(ZRNLsetdblcontrol, nlprob, id, v);
  } else {
    const char *s = PyUnicode_AsUTF8(value);
    if (s == nullptr) return -1;
    rc = kind == ZRN_KIND_SOLVER ? zrnxapi::CallLib(ZRNXsetstrcontrol, prob, id, s)
                                 : zrnxapi::CallLib(ZRNLsetstrcontrol, nlprob, id, s);
  }
  *rc_out = rc;
  return 0;
}

// A module default is tried on a scratch problem first, so that it is held
// to the same types, ranges and messages as a control of a problem and can
// never make the creation of later problems fail.  0 or -1.
int probe_default(int id, int type, int kind, PyObject *value) {
  // Starts the library a second time and creates a scratch problem. The nonlinear component is
  // started only for nonlinear kinds, so a solver default does not need it.
  LibStart start;
  if (zrnxapi::CallLib(ZRNXinit, static_cast<const char *>(nullptr)) != 0) {
    setZrnxErrIfNull(nullptr, nullptr);
    return -1;
  }
  start.x = true;
  if (kind != ZRN_KIND_SOLVER) {
    if (zrnxapi::CallLib(ZRNLinit) != 0) {
      PyErr_SetString(zpy_interf_exc, "Error initializing ZRNL environment");
      return -1;
    }
    start.nl = true;
  }
  TempProblem tmp;
  if (zrnxapi::CallLib(ZRNXcreateprob, &tmp.prob) != 0 ||
      (start.nl && zrnxapi::CallLib(ZRNLcreateprob, &tmp.nlprob, &tmp.prob) != 0)) {
    PyErr_SetString(PyExc_RuntimeError, "Could not create temporary problem");
    return -1;
  }
  int rc = 0;
  if (write_control(tmp.prob, tmp.nlprob, id, type, kind, value, &rc) != 0) return -1;
  if (rc != 0) {
    // The message is read from the scratch problem here, before the TempProblem destructor
    // destroys it on return.
    problem_raise_lib_error(tmp.prob, tmp.nlprob);
    return -1;
  }
  return 0;
}

}  // namespace

// Checks the type, writes, and reports a nonzero library code through the problem's own error.
int problem_setControl_single(problem_s *p, int id, int type, int kind, PyObject *value) {
  if (check_setCtrl(type, value) != 0) return -1;
  int rc = 0;
  if (write_control(p->prob, p->nlprob, id, type, kind, value, &rc) != 0) return -1;
  if (rc != 0) {
    lib_failure(p);
    return -1;
  }
  return 0;
}

namespace {

// Sets one control given by name or id.
int set_control_by_key(problem_s *p, PyObject *key, PyObject *value) {
  // An integer key must name a control in the solver list. An attribute id, an unknown id and a
  // type code above 3 each get their own error.
  if (PyLong_Check(key)) {
    int id = static_cast<int>(PyLong_AsLong(key));
    if (id == -1 && PyErr_Occurred()) return -1;
    bool is_control = false;
    int type = solver_type_by_id(id, &is_control);
    if (type < 0) {
      PyErr_SetString(zpy_model_exc, "Internal error: failed to get control list");
      return -1;
    }
    if (type == 0 || !is_control) {
      PyErr_Format(zpy_interf_exc, "Unknown control ID %d", id);
      return -1;
    }
    if (type > ZRN_TYPE_STR) {
      PyErr_Format(zpy_interf_exc, "Unknown control type %d", type);
      return -1;
    }
    return problem_setControl_single(p, id, type, ZRN_KIND_SOLVER, value);
  }
  // None is tested on its own, but it is also caught by the str/bytes test.
  if (key == Py_None || (!PyUnicode_Check(key) && !PyBytes_Check(key))) {
    PyErr_SetString(zpy_interf_exc, "Control name cannot be interpreted as string");
    return -1;
  }
  PyObject *entry = PyDict_GetItem_LowerCaseKey(zrn_py_env.control_table, key);
  if (entry == nullptr) {
    if (!PyErr_Occurred()) PyErr_SetString(zpy_interf_exc, "Incorrect control name");
    return -1;
  }
  int id, type, kind;
  unpack_entry(entry, &id, &type, &kind);
  return problem_setControl_single(p, id, type, kind, value);
}

}  // namespace

// Returns 1 when found, 0 when not found with no error, and -1 when the name breaks the rule. The
// table is read under ZRN_MUTEX_CONTROLS; the kind is dropped.
int control_lookup(PyObject *name, int *id, int *type) {
  ZrnLock lock(ZRN_MUTEX_CONTROLS);
  PyObject *entry = PyDict_GetItem_LowerCaseKey(zrn_py_env.control_table, name);
  if (entry == nullptr) return PyErr_Occurred() ? -1 : 0;
  int kind = 0;
  unpack_entry(entry, id, type, &kind);
  return 1;
}

namespace {

// ---- per-objective controls ----------------------------------------------------

struct objctrl {
  // Per-objective controls: is_int selects the integer or the double get/set call, and the id is
  // passed to the library as it is.
  const char *name;
  int id;
  bool is_int;
};

const objctrl objctrls[] = {
    {"priority", 20001, true}, {"weight", 20002, false}, {"abstol", 20003, false},
    {"reltol", 20004, false},  {"rhs", 20005, false},
};

}  // namespace

const int *zrn_objctrl_ids() {
  // Built once; C++ initialises function-local statics once even with threads. The trailing 0 ends
  // the loop in cadoc.cpp's load_rows.
  static const std::vector<int> ids = [] {
    std::vector<int> v;
    for (const objctrl &c : objctrls) v.push_back(c.id);
    v.push_back(0);
    return v;
  }();
  return ids.data();
}

namespace {

// Ints must match an id exactly. Strings match case-insensitively through strcasecmp, so 'Weight'
// is accepted here, unlike under normalize_name. Bytes and other types are refused.
const objctrl *find_objctrl(PyObject *key) {
  if (PyLong_Check(key)) {
    long id = PyLong_AsLong(key);
    if (id == -1 && PyErr_Occurred()) return nullptr;
    for (const objctrl &c : objctrls)
      if (c.id == id) return &c;
    PyErr_Format(zpy_interf_exc, "Invalid objective control id: %d", static_cast<int>(id));
    return nullptr;
  }
  if (!PyUnicode_Check(key)) {
    PyErr_SetString(zpy_interf_exc, "Expected a string control name or integer id");
    return nullptr;
  }
  const char *name = PyUnicode_AsUTF8(key);
  if (name == nullptr) return nullptr;
  for (const objctrl &c : objctrls)
    if (strcasecmp(c.name, name) == 0) return &c;
  PyErr_Format(zpy_interf_exc, "Invalid objective control: %s", name);
  return nullptr;
}

PyObject *get_objctrl(problem_s *p, int objidx, const objctrl &c) {
  if (c.is_int) {
    int v = 0;
    if (zrnxapi::CallLib(ZRNXgetobjintcontrol, p->prob, objidx, c.id, &v) != 0) return lib_failure(p);
    return PyLong_FromLong(v);
  }
  double v = 0;
  if (zrnxapi::CallLib(ZRNXgetobjdblcontrol, p->prob, objidx, c.id, &v) != 0) return lib_failure(p);
  return PyFloat_FromDouble(v);
}

// Integer controls need an index-like value; double controls accept floats and index-like values.
// A nonzero library code is reported through lib_failure.
int set_objctrl(problem_s *p, int objidx, PyObject *key, PyObject *value) {
  const objctrl *c = find_objctrl(key);
  if (c == nullptr) return -1;
  int rc;
  if (c->is_int) {
    if (!zrn_is_index(value)) {
      PyErr_Format(zpy_model_exc, "Control %R requires an integer value", key);
      return -1;
    }
    long v = PyLong_AsLong(value);
    if (v == -1 && PyErr_Occurred()) return -1;
    rc = zrnxapi::CallLib(ZRNXsetobjintcontrol, p->prob, objidx, c->id, static_cast<int>(v));
  } else {
    if (!PyFloat_Check(value) && !zrn_is_index(value)) {
      PyErr_Format(zpy_model_exc, "Control %R requires a float value", key);
      return -1;
    }
    double v = PyFloat_AsDouble(value);
    if (v == -1.0 && PyErr_Occurred()) return -1;
    rc = zrnxapi::CallLib(ZRNXsetobjdblcontrol, p->prob, objidx, c->id, v);
  }
  if (rc != 0) {
    lib_failure(p);
    return -1;
  }
  return 0;
}

// Result keys are kept as the caller gave them, id or name as typed.
PyObject *objctrl_over(problem_s *p, int objidx, PyObject *iterable) {
  PyRef result(PyDict_New());
  PyRef it(PyObject_GetIter(iterable));
  if (!result || !it) return nullptr;
  while (PyObject *raw = PyIter_Next(it.get())) {
    PyRef key(raw);
    const objctrl *c = find_objctrl(key.get());
    if (c == nullptr) return nullptr;
    PyRef value(get_objctrl(p, objidx, *c));
    if (!value || PyDict_SetItem(result.get(), key.get(), value.get()) != 0) return nullptr;
  }
  if (PyErr_Occurred()) return nullptr;
  return result.release();
}

// Follows the same argument shapes as problem_getInfo. With no arguments, each entry of objctrls
// is read and keyed by its table name.
PyObject *get_objctrls(problem_s *p, int objidx, PyObject *args) {
  Py_ssize_t n = PyTuple_GET_SIZE(args);
  if (n == 0) {
    PyRef result(PyDict_New());
    if (!result) return nullptr;
    for (const objctrl &c : objctrls) {
      PyRef value(get_objctrl(p, objidx, c));
      if (!value || PyDict_SetItemString(result.get(), c.name, value.get()) != 0) return nullptr;
    }
    return result.release();
  }
  if (n > 1) return objctrl_over(p, objidx, args);
  PyObject *arg = PyTuple_GET_ITEM(args, 0);
  if (PyList_Check(arg) || PyTuple_Check(arg) || PyIter_Check(arg)) return objctrl_over(p, objidx, arg);
  const objctrl *c = find_objctrl(arg);
  return c ? get_objctrl(p, objidx, *c) : nullptr;
}

// Reads the keyword-only index argument ("objidx" or "solveidx").
bool parse_index(PyObject *kwargs, const char *keyword, int *index) {
  static const char *fmt = "|$O!";
  const char *kwlist[] = {keyword, nullptr};
  PyObject *idx = nullptr;
  // PyArg_ParseTupleAndKeywords needs a positional tuple, and the positional arguments are handled
  // by the callers instead.
  PyRef empty(PyTuple_New(0));
  if (!empty) return false;
  if (!PyArg_ParseTupleAndKeywords(empty.get(), kwargs, fmt, const_cast<char **>(kwlist), &PyLong_Type, &idx))
    return false;
  *index = -1;
  if (idx == nullptr) return true;
  long v = PyLong_AsLong(idx);
  if (v == -1 && PyErr_Occurred()) return false;
  if (v < 0) {
    *index = -2;  // reported by the caller with its own message
    return true;
  }
  *index = v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
  return true;
}

// ---- problem methods -----------------------------------------------------------

PyObject *problem_getControl(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  int objidx = -1;
  if (!parse_index(kwargs, "objidx", &objidx)) return nullptr;
  if (objidx == -2) {
    PyErr_SetString(zpy_model_exc, "Invalid objective index");
    return nullptr;
  }
  // With objidx, only the per-objective controls are served; without it, every control of the
  // problem.
  PyObject *result = objidx >= 0 ? get_objctrls(p, objidx, args) : problem_getInfo(p, args, ZRN_INFO_CONTROLS, -1);
  return setZrnxErrIfNull(self, result);
}

PyObject *problem_getAttrib(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  int solveidx = -1;
  if (!parse_index(kwargs, "solveidx", &solveidx)) return nullptr;
  if (solveidx == -2) {
    PyErr_SetString(zpy_interf_exc, "Invalid solve index");
    return nullptr;
  }
  // solveidx reaches problem_getInfo_single as the objective index of per-objective attribute
  // reads.
  return setZrnxErrIfNull(self, problem_getInfo(p, args, ZRN_INFO_ATTRIBUTES, solveidx));
}

PyObject *problem_setControl(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  // Held for the whole call, so every write in a dictionary runs under the same ProblemUse.
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  int objidx = -1;
  if (!parse_index(kwargs, "objidx", &objidx)) return nullptr;
  if (objidx == -2) {
    PyErr_SetString(zpy_model_exc, "Invalid objective index");
    return nullptr;
  }
  Py_ssize_t n = PyTuple_GET_SIZE(args);
  // With objidx, keys go to the per-objective table; without it, to the problem's controls by name
  // or id.
  auto set_one = [&](PyObject *key, PyObject *value) {
    return objidx >= 0 ? set_objctrl(p, objidx, key, value) : set_control_by_key(p, key, value);
  };
  if (n == 1) {
    PyObject *dict = PyTuple_GET_ITEM(args, 0);
    if (!PyDict_Check(dict)) {
      PyErr_SetString(zpy_model_exc, objidx >= 0 ? "setControl requires at least one argument of type dictionary or two elements: parameter, value"
                                                 : "Single argument to setControl must be a dictionary");
      return nullptr;
    }
    // Pairs are set in dictionary order, stopping at the first failure.
    PyRef items(PyDict_Items(dict));
    if (!items) return nullptr;
    // Pairs written before a failure stay set.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
      PyObject *pair = PyList_GET_ITEM(items.get(), i);
      if (set_one(PyTuple_GET_ITEM(pair, 0), PyTuple_GET_ITEM(pair, 1)) != 0) return setZrnxErrIfNull(self, nullptr);
    }
    Py_RETURN_NONE;
  }
  if (n == 2) {
    if (set_one(PyTuple_GET_ITEM(args, 0), PyTuple_GET_ITEM(args, 1)) != 0) return setZrnxErrIfNull(self, nullptr);
    Py_RETURN_NONE;
  }
  // No arguments, or more than two with objidx, gets the usage message; more than two without
  // objidx gets "arguments mismatch".
  if (n == 0 || objidx >= 0) {
    PyErr_SetString(zpy_model_exc, "setControl requires at least one argument of type dictionary or two elements: parameter, value");
    return nullptr;
  }
  PyErr_SetString(zpy_model_exc, "setControl: arguments mismatch");
  return nullptr;
}

// ---- the `control` type --------------------------------------------------------

// 0 when the problem of a bound object is the one it was made for and is
// initialised; otherwise ModelError "Problem is not initialized" and -1.
int check_bound_problem(problem_s *p, uint64_t generation) {
  // A generation different from the one saved at creation means the problem was released since;
  // the object then fails instead of reading another problem's state.
  if (p == nullptr || p->generation != generation) {
    PyErr_SetString(zpy_model_exc, "Problem is not initialized");
    return -1;
  }
  return checkProblemIsInitialized(p);
}

// __dict__ returns the table held in `dict`, and other dunder names go to the generic lookup. Any
// other name must pass the name rule. The module object answers from the user defaults first and
// the library values second. A bound object reads the live value from its problem.
PyObject *control_getattro(PyObject *self, PyObject *name) {
  control_s *c = reinterpret_cast<control_s *>(self);
  const char *s = PyUnicode_Check(name) ? PyUnicode_AsUTF8(name) : nullptr;
  if (s != nullptr && std::strcmp(s, "__dict__") == 0) return Py_NewRef(c->dict);
  if (s != nullptr && std::strcmp(s, "__class__") == 0) return Py_NewRef(reinterpret_cast<PyObject *>(Py_TYPE(self)));
  // s[1] can be read because s[0] is '_', so the string is at least two bytes with its terminator.
  if (s != nullptr && s[0] == '_' && s[1] == '_') return PyObject_GenericGetAttr(self, name);
  std::string lower;
  if (!normalize_name(name, lower)) {
    if (!PyErr_Occurred()) PyErr_SetString(zpy_model_exc, "Bad control request");
    return nullptr;
  }
  if (c->is_module) {
    {
      ZrnLock lock(ZRN_MUTEX_DEFAULTS);
      PyObject *v = PyDict_GetItemString(zrn_py_env.default_controls, lower.c_str());
      if (v != nullptr) return Py_NewRef(v);
    }
    PyObject *v = PyDict_GetItemString(c->dict, lower.c_str());
    if (v != nullptr) return Py_NewRef(v);
    PyErr_SetString(zpy_interf_exc, "Incorrect control name");
    return nullptr;
  }
  if (check_bound_problem(c->problem, c->generation) != 0) return nullptr;
  PyObject *entry = PyDict_GetItemString(zrn_py_env.control_table, lower.c_str());
  if (entry == nullptr) {
    PyErr_SetString(zpy_interf_exc, "Incorrect control name");
    return nullptr;
  }
  int id, type, kind;
  unpack_entry(entry, &id, &type, &kind);
  return problem_getInfo_single(c->problem, id, type, true, kind, -1);
}

// The name is looked up in the shared control table for both the module and bound objects. A
// module default is type-checked, tried on a scratch problem, and only then stored in
// default_controls; `dict` keeps the library values. A bound write checks the generation and holds
// ProblemUse.
int control_setattro(PyObject *self, PyObject *name, PyObject *value) {
  control_s *c = reinterpret_cast<control_s *>(self);
  if (value == nullptr) {
    PyErr_SetString(zpy_model_exc, "Controls cannot be deleted");
    return -1;
  }
  std::string lower;
  if (!normalize_name(name, lower)) {
    if (!PyErr_Occurred()) PyErr_SetString(zpy_model_exc, "Bad control request");
    return -1;
  }
  PyObject *entry = PyDict_GetItemString(zrn_py_env.control_table, lower.c_str());
  if (entry == nullptr) {
    PyErr_SetString(zpy_interf_exc, "Incorrect control name");
    return -1;
  }
  int id, type, kind;
  unpack_entry(entry, &id, &type, &kind);
  if (c->is_module) {
    if (check_setCtrl(type, value) != 0 || probe_default(id, type, kind, value) != 0) return -1;
    ZrnLock lock(ZRN_MUTEX_DEFAULTS);
    return PyDict_SetItemString(zrn_py_env.default_controls, lower.c_str(), value);
  }
  if (check_bound_problem(c->problem, c->generation) != 0) return -1;
  ProblemUse use(c->problem);
  if (!use.ok()) return -1;
  return problem_setControl_single(c->problem, id, type, kind, value);
}

// The module repr shows the library values with user defaults laid over them. The bound repr reads
// every control from the problem.
PyObject *control_repr(PyObject *self) {
  control_s *c = reinterpret_cast<control_s *>(self);
  if (c->is_module) {
    // The library defaults with the module defaults laid over them.
    PyRef merged(PyDict_Copy(c->dict));
    if (!merged) return nullptr;
    {
      ZrnLock lock(ZRN_MUTEX_DEFAULTS);
      if (PyDict_Update(merged.get(), zrn_py_env.default_controls) != 0) return nullptr;
    }
    return PyObject_Repr(merged.get());
  }
  if (check_bound_problem(c->problem, c->generation) != 0) return nullptr;
  PyRef all(problem_getInfo(c->problem, nullptr, ZRN_INFO_CONTROLS, -1));
  return all ? PyObject_Repr(all.get()) : nullptr;
}

void control_dealloc(PyObject *self) {
  control_s *c = reinterpret_cast<control_s *>(self);
  // The module object's `dict` is owned by it; a bound object's is a reference to the shared
  // table.
  Py_CLEAR(c->dict);
  PyObject *problem = reinterpret_cast<PyObject *>(c->problem);
  Py_TYPE(self)->tp_free(self);
  // The problem reference is dropped only after this object's memory is freed. For the module
  // object it is null, which Py_XDECREF accepts.
  Py_XDECREF(problem);
}

// ---- the `attribute` type --------------------------------------------------------

PyObject *attribute_getattro(PyObject *self, PyObject *name) {
  attribute_s *a = reinterpret_cast<attribute_s *>(self);
  const char *s = PyUnicode_Check(name) ? PyUnicode_AsUTF8(name) : nullptr;
  if (s != nullptr && std::strcmp(s, "__dict__") == 0) return Py_NewRef(a->table);
  if (s != nullptr && std::strcmp(s, "__class__") == 0) return Py_NewRef(reinterpret_cast<PyObject *>(Py_TYPE(self)));
  if (s != nullptr && s[0] == '_' && s[1] == '_') return PyObject_GenericGetAttr(self, name);
  std::string lower;
  if (!normalize_name(name, lower)) {
    if (!PyErr_Occurred()) PyErr_SetString(zpy_model_exc, "Bad attribute request");
    return nullptr;
  }
  if (check_bound_problem(a->problem, a->generation) != 0) return nullptr;
  PyObject *entry = PyDict_GetItemString(zrn_py_env.attribute_table, lower.c_str());
  if (entry == nullptr) {
    PyErr_SetString(zpy_interf_exc, "Incorrect attribute name");
    return nullptr;
  }
  int id, type, kind;
  unpack_entry(entry, &id, &type, &kind);
  // Per-objective attribute objects serve only solver attributes; nonlinear names are refused
  // here.
  if (a->index >= 0 && kind != ZRN_KIND_SOLVER) {
    PyErr_SetString(zpy_interf_exc, "Only ZRNX attributes are supported");
    return nullptr;
  }
  return problem_getInfo_single(a->problem, id, type, false, kind, a->index);
}

int attribute_setattro(PyObject *, PyObject *, PyObject *) {
  PyErr_SetString(zpy_model_exc, "A problem's attribute cannot be set");
  return -1;
}

PyObject *attribute_repr(PyObject *self) {
  attribute_s *a = reinterpret_cast<attribute_s *>(self);
  if (check_bound_problem(a->problem, a->generation) != 0) return nullptr;
  PyRef all(problem_getInfo(a->problem, nullptr, ZRN_INFO_ATTRIBUTES, a->index));
  return all ? PyObject_Repr(all.get()) : nullptr;
}

void attribute_dealloc(PyObject *self) {
  attribute_s *a = reinterpret_cast<attribute_s *>(self);
  Py_CLEAR(a->table);
  PyObject *problem = reinterpret_cast<PyObject *>(a->problem);
  Py_TYPE(self)->tp_free(self);
  Py_XDECREF(problem);
}

// ---- the `objattrib` type --------------------------------------------------------

int objattrib_check(objattrib_s *o) {
  // A null problem gets its own message before the generation check.
  if (o->problem == nullptr) {
    PyErr_SetString(zpy_interf_exc, "Object is not initialized");
    return -1;
  }
  return check_bound_problem(o->problem, o->generation);
}

// The count is read from the library on each call, so it follows the latest solve.
Py_ssize_t objattrib_count(objattrib_s *o) {
  int64_t n = 0;
  if (zrnxapi::CallLib(ZRNXgetintattrib64, o->problem->prob, ZRN_ATTR_SOLVEDOBJECTIVES, &n) != 0) {
    lib_failure(o->problem);
    return -1;
  }
  return static_cast<Py_ssize_t>(n);
}

Py_ssize_t objattrib_len(PyObject *self) {
  objattrib_s *o = reinterpret_cast<objattrib_s *>(self);
  if (objattrib_check(o) != 0) return -1;
  return objattrib_count(o);
}

// The index is checked against the current count of solved objectives. When the count exceeds the
// capacity, the slot array grows and the new slots start null. Each index's `attribute` object is
// created on first access and reused after. With a count of 3 and capacity 0, reading [1] grows
// the array to 3 null slots and creates the object for index 1.
PyObject *objattrib_item(PyObject *self, Py_ssize_t i) {
  objattrib_s *o = reinterpret_cast<objattrib_s *>(self);
  if (objattrib_check(o) != 0) return nullptr;
  Py_ssize_t n = objattrib_count(o);
  if (n < 0) return nullptr;
  if (i < 0 || i >= n) {
    PyErr_SetString(PyExc_IndexError, "Invalid objective index");
    return nullptr;
  }
  if (n > o->capacity) {
    void *grown = PyMem_Realloc(o->items, static_cast<size_t>(n) * sizeof(PyObject *));
    if (grown == nullptr) return PyErr_NoMemory();
    o->items = static_cast<PyObject **>(grown);
    // New slots must be null for the creation test below and for the Py_XDECREF in dealloc.
    for (Py_ssize_t k = o->capacity; k < n; ++k) o->items[k] = nullptr;
    // The capacity never shrinks, so objects cached for higher indices stay when the count drops.
    o->capacity = static_cast<int>(n);
  }
  if (o->items[i] == nullptr) {
    o->items[i] = attribute_new_bound(o->problem, static_cast<int>(i));
    if (o->items[i] == nullptr) return nullptr;
  }
  return Py_NewRef(o->items[i]);
}

// One dictionary of attributes per solved objective, built through problem_getInfo with that
// index.
PyObject *objattrib_repr(PyObject *self) {
  objattrib_s *o = reinterpret_cast<objattrib_s *>(self);
  if (objattrib_check(o) != 0) return nullptr;
  Py_ssize_t n = objattrib_count(o);
  if (n < 0) return nullptr;
  PyRef list(PyList_New(0));
  if (!list) return nullptr;
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyRef d(problem_getInfo(o->problem, nullptr, ZRN_INFO_ATTRIBUTES, static_cast<int>(i)));
    if (!d || PyList_Append(list.get(), d.get()) != 0) return nullptr;
  }
  return PyObject_Repr(list.get());
}

void objattrib_dealloc(PyObject *self) {
  objattrib_s *o = reinterpret_cast<objattrib_s *>(self);
  // Slots that were never filled are null, which Py_XDECREF skips.
  for (int k = 0; k < o->capacity; ++k) Py_XDECREF(o->items[k]);
  PyMem_Free(o->items);
  PyObject *problem = reinterpret_cast<PyObject *>(o->problem);
  Py_TYPE(self)->tp_free(self);
  Py_XDECREF(problem);
}

// Only length and indexing are defined. Python iterates such a sequence by calling sq_item until
// IndexError.
PySequenceMethods objattrib_as_sequence = {
    .sq_length = objattrib_len,
    .sq_item = objattrib_item,
};

}  // namespace

// zrn_build_ca_docs replaces tp_doc with the generated table text; repr and str give the same
// text.
PyTypeObject control_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.control",
    .tp_basicsize = sizeof(control_s),
    .tp_dealloc = control_dealloc,
    .tp_repr = control_repr,
    .tp_str = control_repr,
    .tp_getattro = control_getattro,
    .tp_setattro = control_setattro,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "Controls of a problem, or the module-level defaults",
};

PyTypeObject attribute_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.attribute",
    .tp_basicsize = sizeof(attribute_s),
    .tp_dealloc = attribute_dealloc,
    .tp_repr = attribute_repr,
    .tp_str = attribute_repr,
    .tp_getattro = attribute_getattro,
    .tp_setattro = attribute_setattro,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "Attributes of a problem",
};

PyTypeObject objattrib_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.objattrib",
    .tp_basicsize = sizeof(objattrib_s),
    .tp_dealloc = objattrib_dealloc,
    .tp_repr = objattrib_repr,
    .tp_as_sequence = &objattrib_as_sequence,
    .tp_str = objattrib_repr,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "Attributes of each objective of a problem",
};

// Takes a reference to the problem, records its generation and shares the global control table.
PyObject *control_new_bound(problem_s *p) {
  control_s *c = PyObject_New(control_s, &control_type);
  if (c == nullptr) return nullptr;
  c->problem = reinterpret_cast<problem_s *>(Py_NewRef(reinterpret_cast<PyObject *>(p)));
  c->generation = p->generation;
  c->dict = Py_NewRef(zrn_py_env.control_table);
  c->is_module = 0;
  return reinterpret_cast<PyObject *>(c);
}

// `dict` starts empty; it is filled with the library values when ctrl_attr_fill_typeobj reaches
// this object through zrn_py_env.module_controls.
PyObject *control_new_module() {
  PyRef dict(PyDict_New());
  if (!dict) return nullptr;
  control_s *c = PyObject_New(control_s, &control_type);
  if (c == nullptr) return nullptr;
  c->problem = nullptr;
  c->generation = 0;
  c->dict = dict.release();
  c->is_module = 1;
  return reinterpret_cast<PyObject *>(c);
}

// index -1 serves the whole problem; objattrib_item passes the objective index.
PyObject *attribute_new_bound(problem_s *p, int index) {
  attribute_s *a = PyObject_New(attribute_s, &attribute_type);
  if (a == nullptr) return nullptr;
  a->problem = reinterpret_cast<problem_s *>(Py_NewRef(reinterpret_cast<PyObject *>(p)));
  a->generation = p->generation;
  a->table = Py_NewRef(zrn_py_env.attribute_table);
  a->index = index;
  return reinterpret_cast<PyObject *>(a);
}

PyObject *objattrib_new_bound(problem_s *p) {
  objattrib_s *o = PyObject_New(objattrib_s, &objattrib_type);
  if (o == nullptr) return nullptr;
  o->problem = reinterpret_cast<problem_s *>(Py_NewRef(reinterpret_cast<PyObject *>(p)));
  o->generation = p->generation;
  o->capacity = 0;
  o->items = nullptr;
  return reinterpret_cast<PyObject *>(o);
}

// Defaults are written in dictionary order. A name missing from the table, or a failed write,
// stops the loop, and the defaults already written stay set on the problem.
int problem_apply_default_controls(problem_s *p) {
  // A snapshot of the defaults: the writes release the interpreter lock.
  PyRef items;
  {
    ZrnLock lock(ZRN_MUTEX_DEFAULTS);
    items.reset(PyDict_Items(zrn_py_env.default_controls));
  }
  if (!items) return -1;
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
    PyObject *pair = PyList_GET_ITEM(items.get(), i);
    PyObject *entry = PyDict_GetItem(zrn_py_env.control_table, PyTuple_GET_ITEM(pair, 0));
    if (entry == nullptr) {
      PyErr_SetString(zpy_interf_exc, "Incorrect control name in initialization");
      return -1;
    }
    int id, type, kind;
    unpack_entry(entry, &id, &type, &kind);
    if (problem_setControl_single(p, id, type, kind, PyTuple_GET_ITEM(pair, 1)) != 0) return -1;
  }
  return 0;
}

// Removes one module default so the library's own value applies again; an absent default is a
// no-op. The tables are filled first so that an unknown name can be told apart.
PyObject *zarnexmod_setdefaultcontrol(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"ipar", nullptr};
  PyObject *name = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "U", const_cast<char **>(kwlist), &name)) return nullptr;
  std::string lower;
  if (!normalize_name(name, lower)) return nullptr;
  // A name that is no control is a mistake, not a default to forget.
  if (zrn_fill_tables_with_defaults() != 0) return nullptr;
  if (PyDict_GetItemString(zrn_py_env.control_table, lower.c_str()) == nullptr) {
    PyErr_SetString(zpy_interf_exc, "Incorrect control name");
    return nullptr;
  }
  ZrnLock lock(ZRN_MUTEX_DEFAULTS);
  if (PyDict_GetItemString(zrn_py_env.default_controls, lower.c_str()) != nullptr &&
      PyDict_DelItemString(zrn_py_env.default_controls, lower.c_str()) != 0)
    return nullptr;
  Py_RETURN_NONE;
}

// This also clears the zrnl_postsolve default. zrn_fill_tables_with_defaults does not put it back,
// because it returns early once the attribute table is filled.
PyObject *zarnexmod_setdefaults(PyObject *, PyObject *) {
  ZrnLock lock(ZRN_MUTEX_DEFAULTS);
  PyDict_Clear(zrn_py_env.default_controls);
  Py_RETURN_NONE;
}

// Fills the tables on first use, then returns a new reference to the module-level controls object.
PyObject *zarnexmod__getcontrols(PyObject *, PyObject *) {
  if (zrn_fill_tables_with_defaults() != 0) return nullptr;
  return Py_NewRef(zrn_py_env.module_controls);
}

// The casts pass three-argument functions through PyCFunction, as METH_KEYWORDS requires. Each
// docstring begins with a "$self ... --" line, which Python takes as the text signature.
PyMethodDef problem_control_methods[] = {
    {"getControl", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(problem_getControl)), METH_VARARGS | METH_KEYWORDS,
     "getControl($self, /, *names, objidx=None)\n--\n\n"
     "Values of controls: no name gives a dictionary of all, one name or id its value, a list of names\n"
     "a dictionary.  Names in lower or upper case.  With objidx, the controls of that objective\n"
     "(priority, weight, abstol, reltol).\n\n"
     "Example:\n    p.getControl('timelimit')\n    p.getControl(['miprelgap', 'threads'])"},
    {"setControl", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(problem_setControl)), METH_VARARGS | METH_KEYWORDS,
     "setControl($self, /, *args, objidx=None)\n--\n\n"
     "Sets controls: (name or id, value) or a dictionary {name: value}.  With objidx, the controls of\n"
     "that objective.  Values outside a control's range are refused (zarnex.describe(name) tells it).\n\n"
     "Example:\n    p.setControl('timelimit', 10)\n    p.setControl({'miprelgap': 1e-3, 'threads': 1})"},
    {"getAttrib", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(problem_getAttrib)), METH_VARARGS | METH_KEYWORDS,
     "getAttrib($self, /, *names, solveidx=None)\n--\n\n"
     "Values of attributes: no name gives a dictionary of all, one name or id its value, a list of names\n"
     "a dictionary.  With solveidx, the attributes of that solve of a multi-objective run.\n\n"
     "Example:\n    p.getAttrib('rows')\n    p.getAttrib(['cols', 'lpstatus'])"},
    {nullptr, nullptr, 0, nullptr},
};
