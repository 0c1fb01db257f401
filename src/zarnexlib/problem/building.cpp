// Moving modelling objects into the solver problem and out again: variables
// become columns, constraints rows, sets special ordered sets, pairs of
// constraints indicator rows.  Each object is appended to the problem's list
// and entered in its index map at the index the library gives it, so list
// position, map value and library index always agree.  Variables and
// constraints go in batches: a call makes a fixed number of library calls
// however many objects it carries.
#include <Python.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "model/constraint.h"
#include "model/expr.h"
#include "model/sidemaps.h"
#include "model/sos.h"
#include "model/termmaps.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyint.h"
#include "module/pyref.h"
#include "nonlinear/convert.h"
#include "problem/problem.h"
#include "problem/rows.h"
#include "problem/visitor.h"

namespace {

constexpr int ZRN_ATTR_ROWS = 1001;
constexpr int ZRN_ATTR_ORIGINALROWS = 1124;
constexpr int ZRN_ATTR_ORIGINALCOLS = 1214;
constexpr int ZRN_ATTR_ORIGINALSETS = 1194;
constexpr int ZRN_NAMES_ROWS = 1;
constexpr int ZRN_NAMES_COLS = 2;
constexpr int ZRN_NAMES_SETS = 3;
constexpr int ZRN_NLATTR_COEFS = 12016;

enum zrn_objkind { KIND_ROWS = 0, KIND_COLS = 1, KIND_SETS = 2 };

// Keeps the pending Python error across cleanup work.
class SavedError {
 public:
  SavedError() { PyErr_Fetch(&type_, &value_, &tb_); }
  ~SavedError() { PyErr_Restore(type_, value_, tb_); }
  SavedError(const SavedError &) = delete;
  SavedError &operator=(const SavedError &) = delete;

 private:
  PyObject *type_, *value_, *tb_;
};

// ---- lists and maps of one kind of object ------------------------------------

PyObject *kind_list(problem_s *p, int kind) {
  return kind == KIND_ROWS ? p->constraints : kind == KIND_COLS ? p->vars : p->sos;
}

rowcolmap *kind_map(problem_s *p, int kind) {
  return kind == KIND_ROWS ? p->conmap : kind == KIND_COLS ? p->varmap : p->sosmap;
}

bool is_kind(PyObject *obj, int kind) {
  return kind == KIND_ROWS ? constraint_Check(obj) : kind == KIND_COLS ? var_Check(obj) : sos_Check(obj);
}

uint64_t serial_of(PyObject *obj, int kind) {
  if (kind == KIND_ROWS) return constraint_serial(reinterpret_cast<constraint_s *>(obj));
  if (kind == KIND_COLS) return var_serial(obj);
  return static_cast<uint64_t>(reinterpret_cast<sos_s *>(obj)->serial);
}

// Takes back the objects appended from position start on: out of the list and
// out of the map.  Used when a batch could not reach the library.
void rollback_appended(problem_s *p, int kind, Py_ssize_t start) {
  PyObject *list = kind_list(p, kind);
  rowcolmap *map = kind_map(p, kind);
  if (list == nullptr || map == nullptr) return;
  Py_ssize_t n = PyList_GET_SIZE(list);
  for (Py_ssize_t i = start; i < n; ++i) rowcolmap_del(map, serial_of(PyList_GET_ITEM(list, i), kind));
  if (start < n) PyList_SetSlice(list, start, n, nullptr);
}

// The library index of the object at list position i (its map value).  The
// two differ for objects added behind the row and column of a nonlinear
// objective, which the library has and the lists do not.
int64_t library_index(problem_s *p, int kind, Py_ssize_t i) {
  int64_t index = i;
  rowcolmap_get(kind_map(p, kind), serial_of(PyList_GET_ITEM(kind_list(p, kind), i), kind), &index);
  return index;
}

// The nonlinear content left after rows or columns went: the live number of
// formulas in the library, without those of the objective's transfer row
// (the nonlinear objective flag stands for them).  Once the last nonlinear
// row is gone the problem is solved as a linear or mixed-integer one again.
int recount_nonlinear(problem_s *p) {
  if (p->nlprob == nullptr || p->n_nonlinear == 0) return 0;
  int coefs = 0;
  if (zrnxapi::CallLib(ZRNLgetintattrib, p->nlprob, ZRN_NLATTR_COEFS, &coefs) != 0) return zrn_nl_error(p);
  int row = p->obj_transfer_row;
  if (coefs > 0 && row >= 0) {
    std::vector<int> rows(static_cast<size_t>(coefs) + 1), cols(static_cast<size_t>(coefs) + 1);
    int got = 0;
    if (zrnxapi::CallLib(ZRNLgetcoefs, p->nlprob, &got, rows.data(), cols.data(), coefs) != 0)
      return zrn_nl_error(p);
    coefs -= static_cast<int>(std::count(rows.begin(), rows.begin() + std::min(got, coefs), row));
  }
  p->n_nonlinear = std::max(coefs, 0);
  return 0;
}

// Removes the library objects with the given indices (sorted, distinct,
// library indices) from the library, the list and the map, and renumbers the
// rest.  0, or -1 with an error set (nothing changed then).
int delete_positions(problem_s *p, int kind, const std::vector<int> &idx) {
  if (idx.empty()) return 0;
  int32_t *transfer = kind == KIND_ROWS ? &p->obj_transfer_row : kind == KIND_COLS ? &p->obj_transfer_col : nullptr;
  int32_t transfer_at = transfer != nullptr ? *transfer : -1;
  if (transfer_at >= 0 && std::binary_search(idx.begin(), idx.end(), transfer_at))
    return zrn_model_error("The row and column that carry a nonlinear objective cannot be deleted");
  PyObject *list = kind_list(p, kind);
  rowcolmap *map = kind_map(p, kind);
  Py_ssize_t len = PyList_GET_SIZE(list);
  // The list holds the objects in library order, one place behind the
  // library from the transfer row or column on; the map confirms each.
  std::vector<Py_ssize_t> positions;
  positions.reserve(idx.size());
  for (int k : idx) {
    Py_ssize_t pos = k - (transfer_at >= 0 && transfer_at < k ? 1 : 0);
    int64_t mapped = -1;
    if (pos < 0 || pos >= len || rowcolmap_get(map, serial_of(PyList_GET_ITEM(list, pos), kind), &mapped) != 0 ||
        mapped != k)
      return zrn_model_error("Cannot delete item from problem");
    positions.push_back(pos);
  }
  int n = static_cast<int>(idx.size());
  int rc = kind == KIND_ROWS   ? zrnxapi::CallLib(ZRNXdelrows, p->prob, n, idx.data())
           : kind == KIND_COLS ? zrnxapi::CallLib(ZRNXdelcols, p->prob, n, idx.data())
                               : zrnxapi::CallLib(ZRNXdelsets, p->prob, n, idx.data());
  if (rc != 0) return zrn_lib_error(p);
  // Number of deleted indices below a library index: how far it moves down.
  auto shift = [&idx](int64_t index) { return std::lower_bound(idx.begin(), idx.end(), index) - idx.begin(); };
  // The objective's transfer row and column move down with the rest.
  if (transfer_at >= 0) *transfer -= static_cast<int32_t>(shift(transfer_at));

  for (Py_ssize_t pos : positions) rowcolmap_del(map, serial_of(PyList_GET_ITEM(list, pos), kind));
  if (rowcolmap_remove_indices(map, idx.data(), idx.size()) != 0) return zrn_model_error("Cannot delete item from problem");
  // A few deletions move the tail of the list down in place; many rebuild it
  // in one pass.
  if (positions.size() <= 16) {
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
      if (PyList_SetSlice(list, *it, *it + 1, nullptr) != 0) return -1;
  } else {
    PyRef survivors(PyList_New(0));
    if (!survivors) return -1;
    size_t next = 0;
    for (Py_ssize_t i = 0; i < len; ++i) {
      if (next < positions.size() && positions[next] == i) {
        ++next;
        continue;
      }
      if (PyList_Append(survivors.get(), PyList_GET_ITEM(list, i)) != 0) return -1;
    }
    if (PyList_SetSlice(list, 0, len, survivors.get()) != 0) return -1;
  }
  if (kind != KIND_SETS && recount_nonlinear(p) != 0) return -1;
  return 0;
}

// Deletes the objects from list position start on (those a failed call
// added).
void delete_tail(problem_s *p, int kind, Py_ssize_t start) {
  SavedError saved;
  PyObject *list = kind_list(p, kind);
  std::vector<int> idx;
  for (Py_ssize_t i = start; i < PyList_GET_SIZE(list); ++i)
    idx.push_back(static_cast<int>(library_index(p, kind, i)));
  std::sort(idx.begin(), idx.end());
  // Should the library refuse, the objects stay in the problem, listed and
  // mapped where the library has them; the first error is the one reported.
  if (delete_positions(p, kind, idx) != 0) PyErr_Clear();
}

// ---- variables ---------------------------------------------------------------

// Names travel to the library as numbers where they are the default ones
// (prefix and serial: the library keeps those as numbers and writes them out
// only when asked) and as strings where the user gave them.
struct NameBatch {
  std::vector<int64_t> numbers;  // serial, or -1 for the next string
  std::string strings;           // zero-terminated given names
};

constexpr const char *COL_PREFIX = "C";  // the default names "C<serial>"
constexpr const char *ROW_PREFIX = "R";  // and "R<serial>"

struct VarBatch {
  problem_s *p;
  int first;
  std::vector<char> types;
  std::vector<double> lb, ub, threshold;
  NameBatch names;
};

bool is_threshold_type(char t) { return t == 'S' || t == 'R' || t == 'P'; }

int name_bytes(PyObject *name, const char *not_string, std::string *out) {
  if (!PyUnicode_Check(name)) return zrn_model_error(not_string);
  Py_ssize_t size = 0;
  const char *text = PyUnicode_AsUTF8AndSize(name, &size);
  if (text == nullptr) return -1;
  // The names travel as one buffer of zero-terminated strings: a zero
  // character inside a name would shift every name after it.
  if (std::memchr(text, '\0', static_cast<size_t>(size)) != nullptr)
    return zrn_model_error("Names must not contain a zero character");
  out->append(text, static_cast<size_t>(size));
  out->push_back('\0');
  return 0;
}

// The name of an object into the batch: given is its stored name (borrowed,
// or null for the default name made of the serial).
int add_name(PyObject *given, uint64_t serial, const char *not_string, NameBatch *out) {
  if (given == nullptr) {
    out->numbers.push_back(static_cast<int64_t>(serial));
    return 0;
  }
  if (name_bytes(given, not_string, &out->strings) != 0) return -1;
  out->numbers.push_back(-1);
  return 0;
}

int send_names(problem_s *p, int type, const char *prefix, const NameBatch &b, int first, int last) {
  return zrnxapi::CallLib(ZRNXaddnumberednames, p->prob, type, prefix, b.numbers.data(),
                          b.strings.empty() ? static_cast<const char *>(nullptr) : b.strings.data(), first, last);
}

int var_leaf_checked(VarBatch *b, PyObject *leaf, var_s *v);

int var_leaf(PyObject *leaf, void *ctx) {
  auto *b = static_cast<VarBatch *>(ctx);
  problem_s *p = b->p;
  if (!var_Check(leaf)) return zrn_model_error("Incorrect objects added as variables to problem");
  var_s *v = reinterpret_cast<var_s *>(leaf);
  uint64_t serial = var_serial(v);
  if (serial == 0) return zrn_model_error("Variable is not initialized");
  // One lookup both refuses a variable already in the problem and enters
  // this one; the entry goes again if the variable is refused below.
  int col = b->first + static_cast<int>(b->types.size());
  int entered = rowcolmap_add(p->varmap, serial, col);
  if (entered == 1) return zrn_model_error("Variable already added to problem");
  if (entered != 0) return zrn_model_error("Could not amend variable map");
  int rc = -1;
  try {
    rc = var_leaf_checked(b, leaf, v);
  } catch (...) {
    rowcolmap_del(p->varmap, serial);
    throw;
  }
  if (rc != 0) rowcolmap_del(p->varmap, serial);
  return rc == 0 ? ZRN_VISIT_CONTINUE : ZRN_VISIT_ERROR;
}

// The rest of var_leaf, once the variable has its map entry.
int var_leaf_checked(VarBatch *b, PyObject *leaf, var_s *v) {
  problem_s *p = b->p;
  uint64_t serial = var_serial(v);
  int type = var_gettype(v);
  double lb = var_getlb(v), ub = var_getub(v), threshold = var_getthreshold(v);
  if (var_checkbounds(type, &lb, &ub) != 0) return -1;
  char letter = ZRN_VARTYPE_LETTERS[type];
  if (is_threshold_type(letter) && (threshold < lb || threshold > ub))
    return zrn_model_error(
        "Incorrect semi-continuous, semi-integer, or partially integer variable; check that its threshold is "
        "between its lower and upper bounds");
  if (add_name(var_storedname(v), serial, "Invalid variable name (must be a string)", &b->names) != 0) return -1;

  if (PyList_Append(p->vars, leaf) != 0) return -1;
  b->types.push_back(letter);
  b->lb.push_back(lb);
  b->ub.push_back(ub);
  b->threshold.push_back(threshold);
  return 0;
}

// The steps after the columns exist: types, names, thresholds and the
// bounds of binaries that are not 0 and 1.  0 or -1 (library error pending
// in the problem).
int finish_columns(problem_s *p, const VarBatch &b, const std::vector<int> &cols) {
  int n = static_cast<int>(cols.size());
  // New columns are continuous: the types go over only when some are not.
  bool all_continuous = std::all_of(b.types.begin(), b.types.end(), [](char t) { return t == 'C'; });
  if (!all_continuous && zrnxapi::CallLib(ZRNXchgcoltype, p->prob, n, cols.data(), b.types.data()) != 0) return -1;
  if (send_names(p, ZRN_NAMES_COLS, COL_PREFIX, b.names, cols.front(), cols.back()) != 0) return -1;
  std::vector<int> tcols;
  std::vector<double> tvals;
  std::vector<int> bcols;
  std::vector<char> btypes;
  std::vector<double> bvals;
  for (int k = 0; k < n; ++k) {
    char t = b.types[static_cast<size_t>(k)];
    if (is_threshold_type(t)) {
      tcols.push_back(cols[static_cast<size_t>(k)]);
      tvals.push_back(b.threshold[static_cast<size_t>(k)]);
    } else if (t == 'B' && (b.lb[static_cast<size_t>(k)] != 0.0 || b.ub[static_cast<size_t>(k)] != 1.0)) {
      bcols.insert(bcols.end(), 2, cols[static_cast<size_t>(k)]);
      btypes.push_back('L');
      btypes.push_back('U');
      bvals.push_back(b.lb[static_cast<size_t>(k)]);
      bvals.push_back(b.ub[static_cast<size_t>(k)]);
    }
  }
  if (!tcols.empty() && zrnxapi::CallLib(ZRNXchgglblimit, p->prob, static_cast<int>(tcols.size()), tcols.data(),
                                         tvals.data()) != 0)
    return -1;
  if (!bcols.empty() && zrnxapi::CallLib(ZRNXchgbounds, p->prob, static_cast<int>(bcols.size()), bcols.data(),
                                         btypes.data(), bvals.data()) != 0)
    return -1;
  return 0;
}

PyObject *problem_addVariable(PyObject *self, PyObject *args) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  VarBatch b{p, 0, {}, {}, {}, {}, {}};
  if (zrn_intattrib(p, ZRN_ATTR_ORIGINALCOLS, &b.first) != 0) return nullptr;
  Py_ssize_t list_start = PyList_GET_SIZE(p->vars);
  try {
    // Room for the whole batch at once: arrays of many variables would
    // otherwise grow the map and the buffers step by step.
    size_t hint = static_cast<size_t>(zrn_visit_count_hint(args));
    if (rowcolmap_reserve(p->varmap, hint) != 0) throw std::bad_alloc();
    b.types.reserve(hint);
    b.lb.reserve(hint);
    b.ub.reserve(hint);
    b.threshold.reserve(hint);
    b.names.numbers.reserve(hint);
    if (zrn_visit(args, ZRN_VISIT_DEPTH, var_leaf, &b) == ZRN_VISIT_ERROR) {
      SavedError saved;
      rollback_appended(p, KIND_COLS, list_start);
      return nullptr;
    }
    if (b.types.empty()) Py_RETURN_NONE;
    int n = static_cast<int>(b.types.size());
    std::vector<int64_t> start(static_cast<size_t>(n), 0);
    std::vector<double> obj(static_cast<size_t>(n), 0.0);
    if (zrnxapi::CallLib(ZRNXaddcols64, p->prob, n, int64_t{0}, obj.data(), start.data(),
                         static_cast<const int *>(nullptr), static_cast<const double *>(nullptr), b.lb.data(),
                         b.ub.data()) != 0) {
      zrn_lib_error(p);
      SavedError saved;
      rollback_appended(p, KIND_COLS, list_start);
      return nullptr;
    }
    int ncols = 0;
    if (zrn_intattrib(p, ZRN_ATTR_ORIGINALCOLS, &ncols) != 0) {
      delete_tail(p, KIND_COLS, list_start);
      return nullptr;
    }
    std::vector<int> cols(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) cols[static_cast<size_t>(k)] = ncols - n + k;
    if (finish_columns(p, b, cols) != 0) {
      zrn_lib_error(p);
      delete_tail(p, KIND_COLS, list_start);
      return nullptr;
    }
  } catch (const std::bad_alloc &) {
    PyErr_NoMemory();
    SavedError saved;
    rollback_appended(p, KIND_COLS, list_start);
    return nullptr;
  }
  Py_RETURN_NONE;
}

// ---- constraints -------------------------------------------------------------

struct ConBatch {
  problem_s *p;
  int first;
  std::vector<char> types;
  std::vector<double> rhs, range;
  std::vector<int64_t> start;
  std::vector<int64_t> qstart;
  zrn_terms terms;
  NameBatch names;
};

PyObject *constraint_body(PyObject *c) { return reinterpret_cast<constraint_s *>(c)->body; }

// Puts one constraint into the batch (its row will be first + position).
int add_to_batch(ConBatch *b, PyObject *leaf) {
  problem_s *p = b->p;
  constraint_s *c = reinterpret_cast<constraint_s *>(leaf);
  if (c->body == nullptr) return zrn_model_error("Stale expression link, cannot add constraint");
  if (rowcolmap_has(p->conmap, constraint_serial(c)) == 1) return zrn_model_error("Constraint already added to problem");
  PyObject *given = constraint_storedname(c);
  std::string name_text;
  if (given != nullptr && name_bytes(given, "Invalid constraint name (must be a string)", &name_text) != 0) return -1;

  // The body keeps its own reference while it is converted: the
  // conversion does not run Python code, but the constraint is the
  // caller's.
  PyRef body = PyRef::borrow(c->body);
  double constant = 0.0;
  zrn_terms::mark before = b->terms.here();
  size_t nlin = before.lin;
  size_t nq = before.quad;
  if (convertExpr(p, body.get(), false, &constant, &b->terms) != 0) {
    b->terms.rewind(before);
    return -1;
  }
  char type;
  double rhs, range;
  zrn_row_from_bounds(constraint_getlb(c), constraint_getub(c), constant, &type, &rhs, &range);

  if (PyList_Append(p->constraints, leaf) != 0) return -1;
  int row = b->first + static_cast<int>(b->types.size());
  if (rowcolmap_set(p->conmap, constraint_serial(c), row) != 0) return zrn_model_error("Cannot add constraint to problem");
  // The formulas of the body belong to this row.
  b->terms.frow.resize(b->terms.fcol.size(), row);
  b->types.push_back(type);
  b->rhs.push_back(rhs);
  b->range.push_back(range);
  b->start.push_back(static_cast<int64_t>(nlin));
  b->qstart.push_back(static_cast<int64_t>(nq));
  if (given != nullptr) {
    b->names.strings += name_text;
    b->names.numbers.push_back(-1);
  } else {
    b->names.numbers.push_back(static_cast<int64_t>(constraint_serial(c)));
  }
  return 0;
}

int con_leaf(PyObject *leaf, void *ctx) {
  if (!constraint_Check(leaf)) return zrn_model_error("Invalid constraint");
  return add_to_batch(static_cast<ConBatch *>(ctx), leaf) == 0 ? ZRN_VISIT_CONTINUE : ZRN_VISIT_ERROR;
}

// Sends the formulas of the batch to the nonlinear problem in one call.
// False on failure (a Python error set, or the library's error pending).
bool send_formulas(problem_s *p, zrn_terms *t) {
  if (p->nlprob == nullptr) {
    PyErr_SetString(zpy_solver_exc, "The nonlinear component is not started for this problem");
    return false;
  }
  if (t->ttype.size() > static_cast<size_t>(INT_MAX) || t->fcol.size() > static_cast<size_t>(INT_MAX)) {
    zrn_model_error("Too many nonlinear formula tokens in one call");
    return false;
  }
  t->fstart.push_back(static_cast<int>(t->ttype.size()));
  if (zrnxapi::CallLib(ZRNLaddcoefs, p->nlprob, static_cast<int>(t->fcol.size()), t->frow.data(), t->fcol.data(),
                       t->fcoef.data(), t->fstart.data(), 1, t->ttype.data(), t->tvalue.data()) != 0) {
    zrn_nl_error(p);
    return false;
  }
  ++p->n_nonlinear;
  return true;
}

// Sends the batch: rows, names, quadratic parts, formulas.  On failure the rows and
// their list and map entries are taken back and -1 returned with the error
// set.
int flushConstraints(problem_s *p, ConBatch *b, Py_ssize_t list_start) {
  int n = static_cast<int>(b->types.size());
  if (n == 0) return 0;
  zrn_terms &t = b->terms;
  b->start.push_back(static_cast<int64_t>(t.lincol.size()));
  b->qstart.push_back(static_cast<int64_t>(t.qcol1.size()));
  if (zrnxapi::CallLib(ZRNXaddrows64, p->prob, n, static_cast<int64_t>(t.lincol.size()), b->types.data(),
                       b->rhs.data(), b->range.data(), b->start.data(), t.lincol.data(), t.lincoef.data()) != 0) {
    zrn_lib_error(p);
    SavedError saved;
    rollback_appended(p, KIND_ROWS, list_start);
    return -1;
  }
  bool ok = send_names(p, ZRN_NAMES_ROWS, ROW_PREFIX, b->names, b->first, b->first + n - 1) == 0;
  for (int k = 0; ok && k < n; ++k) {
    int64_t q0 = b->qstart[static_cast<size_t>(k)], q1 = b->qstart[static_cast<size_t>(k) + 1];
    if (q1 == q0) continue;
    ok = zrnxapi::CallLib(ZRNXaddqmatrix64, p->prob, b->first + k, q1 - q0, t.qcol1.data() + q0,
                          t.qcol2.data() + q0, t.qcoef.data() + q0) == 0;
  }
  if (ok && !t.fcol.empty()) ok = send_formulas(p, &t);
  if (!ok) {
    if (!PyErr_Occurred()) zrn_lib_error(p);
    delete_tail(p, KIND_ROWS, list_start);
    return -1;
  }
  return 0;
}

PyObject *problem_addConstraint(PyObject *self, PyObject *args) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  Py_ssize_t list_start = PyList_GET_SIZE(p->constraints);
  try {
    ConBatch b{p, 0, {}, {}, {}, {}, {}, {}, {}};
    if (zrn_intattrib(p, ZRN_ATTR_ORIGINALROWS, &b.first) != 0) return nullptr;
    size_t hint = static_cast<size_t>(zrn_visit_count_hint(args));
    if (rowcolmap_reserve(p->conmap, hint) != 0) throw std::bad_alloc();
    b.types.reserve(hint);
    b.rhs.reserve(hint);
    b.range.reserve(hint);
    b.start.reserve(hint + 1);
    b.qstart.reserve(hint + 1);
    b.names.numbers.reserve(hint);
    if (zrn_visit(args, ZRN_VISIT_DEPTH, con_leaf, &b) == ZRN_VISIT_ERROR) {
      SavedError saved;
      rollback_appended(p, KIND_ROWS, list_start);
      return nullptr;
    }
    if (flushConstraints(p, &b, list_start) != 0) return nullptr;
  } catch (const std::bad_alloc &) {
    PyErr_NoMemory();
    SavedError saved;
    rollback_appended(p, KIND_ROWS, list_start);
    return nullptr;
  }
  Py_RETURN_NONE;
}

// ---- special ordered sets ------------------------------------------------------

int sos_leaf(PyObject *leaf, void *ctx) {
  problem_s *p = static_cast<problem_s *>(ctx);
  if (!sos_Check(leaf)) return zrn_model_error("Object added is not a SOS");
  sos_s *s = reinterpret_cast<sos_s *>(leaf);
  uint64_t serial = static_cast<uint64_t>(s->serial);
  if (rowcolmap_has(p->sosmap, serial) == 1) return zrn_model_error("SOS already added to problem");
  if (s->indices == nullptr || s->weights == nullptr || !PyList_Check(s->indices) || !PyList_Check(s->weights))
    return zrn_model_error("SOS indices must be passed as a list");
  Py_ssize_t n = PyList_GET_SIZE(s->indices);
  if (PyList_GET_SIZE(s->weights) != n)
    return zrn_model_error("The lists of indices and weights of a SOS must have the same length");
  std::vector<int> cols(static_cast<size_t>(n));
  std::vector<double> weights(static_cast<size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject *item = PyList_GET_ITEM(s->indices, i);
    if (var_Check(item)) {
      int64_t col = -1;
      if (rowcolmap_get(p->varmap, var_serial(item), &col) != 0)
        return zrn_model_error("SOS contains variable that was not added to the problem");
      cols[static_cast<size_t>(i)] = static_cast<int>(col);
    } else if (PyLong_Check(item)) {
      long v = PyLong_AsLong(item);
      if (v == -1 && PyErr_Occurred()) return -1;
      if (v < INT_MIN || v > INT_MAX) {
        PyErr_Format(zpy_interf_exc, "Index out of range: %ld", v);
        return -1;
      }
      cols[static_cast<size_t>(i)] = static_cast<int>(v);
    } else {
      return zrn_model_error("SOS indices must be passed as a list");
    }
    double w = PyFloat_AsDouble(PyList_GET_ITEM(s->weights, i));
    if (w == -1.0 && PyErr_Occurred()) return -1;
    weights[static_cast<size_t>(i)] = w;
  }
  char type = s->type == 2 ? '2' : '1';
  int64_t start = 0;
  if (zrnxapi::CallLib(ZRNXaddsets64, p->prob, 1, static_cast<int64_t>(n), &type, &start, cols.data(),
                       weights.data()) != 0)
    return zrn_lib_error(p);
  int nsets = 0;
  if (zrn_intattrib(p, ZRN_ATTR_ORIGINALSETS, &nsets) != 0) return -1;
  // The set's name goes to the library too, so that files and name lookups
  // know the set by the name the user gave it.
  const char *name = nullptr;
  if (s->name != nullptr && PyUnicode_Check(s->name)) {
    name = PyUnicode_AsUTF8(s->name);
    if (name == nullptr) PyErr_Clear();
  } else if (s->name != nullptr && PyBytes_Check(s->name)) {
    name = PyBytes_AS_STRING(s->name);
  }
  bool named = name == nullptr || zrnxapi::CallLib(ZRNXaddnames, p->prob, ZRN_NAMES_SETS, name, nsets - 1, nsets - 1) == 0;
  if (!named) zrn_lib_error(p);
  Py_ssize_t list_start = PyList_GET_SIZE(p->sos);
  if (!named || PyList_Append(p->sos, leaf) != 0 || rowcolmap_set(p->sosmap, serial, nsets - 1) != 0) {
    if (!PyErr_Occurred()) PyErr_NoMemory();
    SavedError saved;
    int last = nsets - 1;
    zrnxapi::CallLib(ZRNXdelsets, p->prob, 1, &last);
    rollback_appended(p, KIND_SETS, list_start);
    return -1;
  }
  return ZRN_VISIT_CONTINUE;
}

PyObject *problem_addSOS(PyObject *self, PyObject *args) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  try {
    if (zrn_visit(args, ZRN_VISIT_DEPTH, sos_leaf, p) == ZRN_VISIT_ERROR) return nullptr;
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
  Py_RETURN_NONE;
}

// ---- indicators ------------------------------------------------------------------

const char *const INDICATOR_USAGE =
    "Invalid declaration of indicator constraints.\n"
    "The problem.addIndicator function accepts either two constraints or one or more TUPLES of constraints,\n"
    "as in the following examples:\n\n"
    "p.addIndicator(z==1, 2*x + 4*y <= 4)\n\n"
    "p.addIndicator((y1==1, 2*x1 + 4*x2 <= 4),\n"
    "               (y2==1, 3*x1 -   x2 >= 2),\n"
    "               (y3==1, 2*x1 + 4*x2 <= 4))\n";

// The variable of an indicator condition (borrowed) or null with an error.
PyObject *indicator_variable(PyObject *cond_body) {
  int kind = getExprType(cond_body);
  if (kind == EXPR_INVALID) PyErr_Clear();
  if (kind == EXPR_VAR) return cond_body;
  if (kind == EXPR_EXPRESSION) {
    expression_s *e = reinterpret_cast<expression_s *>(cond_body);
    if (e->constant != 0.0) {
      zrn_model_error("Invalid condition for indicator constraints: must be a variable");
      return nullptr;
    }
    if (linmap_size(e->linear) != 1) {
      zrn_model_error("Invalid condition for indicator constraints: there must be exactly one variable");
      return nullptr;
    }
    if (quadmap_size(e->quad) != 0) {
      zrn_model_error("Invalid condition for indicator constraints: it cannot contain a quadratic expression");
      return nullptr;
    }
    linmap_cursor *cur = nullptr;
    PyObject *v = nullptr;
    double coef = 0.0;
    if (linmap_next(e->linear, &v, &coef, &cur) != 1) {
      PyErr_NoMemory();
      return nullptr;
    }
    linmap_iter_free(&cur);
    if (coef != 1.0) {
      zrn_model_error("Indicator variable must have coefficient 1");
      return nullptr;
    }
    return v;
  }
  zrn_model_error("Invalid indicator expression. Must be var==0 or var==1, where var is a binary variable");
  return nullptr;
}

// Adds one indicator row.  0, or -1 with an error set and nothing added.
int add_one_indicator(problem_s *p, PyObject *cond, PyObject *con) {
  PyObject *body = constraint_body(con);
  int kind = body ? getExprType(body) : EXPR_INVALID;
  if (kind == EXPR_INVALID) {
    PyErr_Clear();
    return zrn_model_error("Invalid constraint assigned to indicator");
  }
  if (kind == EXPR_NONLINEAR) return zrn_model_error("Nonlinear indicator constraints are not allowed");

  PyObject *cbody = constraint_body(cond);
  if (cbody == nullptr) return zrn_model_error("Invalid indicator expression. Must be var==0 or var==1, where var is a binary variable");
  PyObject *v = indicator_variable(cbody);
  if (v == nullptr) return -1;
  int64_t col = -1;
  if (rowcolmap_get(p->varmap, var_serial(v), &col) != 0)
    return zrn_model_error("Indicator variable has not been added to problem yet");
  constraint_s *cc = reinterpret_cast<constraint_s *>(cond);
  double lb = constraint_getlb(cc), ub = constraint_getub(cc);
  int complement;
  if (lb == 1.0 && ub == 1.0) {
    complement = 1;
  } else if (lb == 0.0 && ub == 0.0) {
    complement = -1;
  } else {
    PyRef name(var_getname(reinterpret_cast<var_s *>(v)));
    if (!name) return -1;
    PyErr_Format(zpy_model_exc,
                 "Invalid condition for indicator constraints: must be %S == 0 or %S == 1", name.get(), name.get());
    return -1;
  }

  Py_ssize_t list_start = PyList_GET_SIZE(p->constraints);
  ConBatch b{p, 0, {}, {}, {}, {}, {}, {}, {}};
  if (zrn_intattrib(p, ZRN_ATTR_ORIGINALROWS, &b.first) != 0) return -1;
  if (!constraint_Check(con)) return zrn_model_error("Invalid constraint");
  if (add_to_batch(&b, con) != 0) {
    SavedError saved;
    rollback_appended(p, KIND_ROWS, list_start);
    return -1;
  }
  if (flushConstraints(p, &b, list_start) != 0) return -1;
  int nrows = 0;
  if (zrn_intattrib(p, ZRN_ATTR_ORIGINALROWS, &nrows) != 0) {
    delete_tail(p, KIND_ROWS, list_start);
    return -1;
  }
  int row = nrows - 1;
  int icol = static_cast<int>(col);
  if (zrnxapi::CallLib(ZRNXsetindicators, p->prob, 1, &row, &icol, &complement) != 0) {
    zrn_lib_error(p);
    delete_tail(p, KIND_ROWS, list_start);
    return -1;
  }
  return 0;
}

bool is_constraint_pair(PyObject *t) {
  return constraint_Check(PyTuple_GET_ITEM(t, 0)) && constraint_Check(PyTuple_GET_ITEM(t, 1));
}

PyObject *problem_addIndicator(PyObject *self, PyObject *args) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  Py_ssize_t n = PyTuple_GET_SIZE(args);
  if (n == 0) Py_RETURN_NONE;
  try {
    if (n == 2 && constraint_Check(PyTuple_GET_ITEM(args, 0)) && constraint_Check(PyTuple_GET_ITEM(args, 1))) {
      if (add_one_indicator(p, PyTuple_GET_ITEM(args, 0), PyTuple_GET_ITEM(args, 1)) != 0) return nullptr;
      Py_RETURN_NONE;
    }
    // Every argument is checked before any row is added.
    for (Py_ssize_t i = 0; i < n; ++i) {
      PyObject *t = PyTuple_GET_ITEM(args, i);
      if (!PyTuple_Check(t) || PyTuple_GET_SIZE(t) != 2) {
        zrn_model_error(INDICATOR_USAGE);
        return nullptr;
      }
      if (!is_constraint_pair(t)) {
        zrn_model_error("Invalid declaration of indicator constraints.");
        return nullptr;
      }
    }
    Py_ssize_t list_start = PyList_GET_SIZE(p->constraints);
    for (Py_ssize_t i = 0; i < n; ++i) {
      PyObject *t = PyTuple_GET_ITEM(args, i);
      if (add_one_indicator(p, PyTuple_GET_ITEM(t, 0), PyTuple_GET_ITEM(t, 1)) != 0) {
        // The indicators this call already added go again.
        delete_tail(p, KIND_ROWS, list_start);
        return nullptr;
      }
    }
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
  Py_RETURN_NONE;
}

// ---- indices of objects ----------------------------------------------------------

const char *kind_label(int kind) { return kind == KIND_ROWS ? "Constraint" : kind == KIND_COLS ? "Variable" : "SOS"; }
const char *kind_invalid(int kind) {
  return kind == KIND_ROWS ? "Invalid constraint object %S" : kind == KIND_COLS ? "Invalid variable object %S" : "Invalid SOS object %S";
}

// One element of an index argument: an integer or an object of the kind.
int element_index(problem_s *p, int kind, PyObject *obj, long *out) {
  if (problem_refuse_bool_index(obj) != 0) return -1;
  if (problem_is_index_arg(obj)) {
    long v = PyLong_AsLong(obj);
    if (v == -1 && PyErr_Occurred()) return -1;
    if (v < INT_MIN || v > INT_MAX) {
      PyErr_Format(zpy_interf_exc, "Index out of range: %ld", v);
      return -1;
    }
    *out = v;
    return 0;
  }
  if (is_kind(obj, kind)) {
    int64_t index = -1;
    if (rowcolmap_get(kind_map(p, kind), serial_of(obj, kind), &index) != 0) {
      PyErr_Format(zpy_model_exc, "%s %S not in problem", kind_label(kind), obj);
      return -1;
    }
    *out = static_cast<long>(index);
    return 0;
  }
  PyErr_Format(zpy_model_exc, kind_invalid(kind), obj);
  return -1;
}

struct IndexWalk {
  problem_s *p;
  int kind;
  std::vector<int> idx;
};

int index_leaf(PyObject *leaf, void *ctx) {
  auto *w = static_cast<IndexWalk *>(ctx);
  long v = 0;
  if (element_index(w->p, w->kind, leaf, &v) != 0) return ZRN_VISIT_ERROR;
  w->idx.push_back(static_cast<int>(v));
  return ZRN_VISIT_CONTINUE;
}

// first and last as the caller gave them; the messages for fetching and
// deleting differ only in the out-of-range text.
int check_first_last(long first, long last, Py_ssize_t len, const char *out_of_range) {
  if (first < 0 || last < 0) return zrn_model_error("Parameters 'first' and 'last' must be both nonnegative when specified");
  if (std::max(first, last) >= len) return zrn_model_error(out_of_range);
  if (last < first) return zrn_model_error("Parameter 'first' must be less than, or equal to, 'last'");
  return 0;
}

bool first_last_given(int first, int last) { return first != -1 || last != -1; }

int delStuffInternal(problem_s *p, int first, int last, PyObject *index, int kind) {
  if (kind != KIND_ROWS && kind != KIND_COLS && kind != KIND_SETS)
    return zrn_model_error("Cannot delete object: must be variable, constraint, or SOS");
  // Indices are library indices: those of the objects in the list, and the
  // objective's transfer row or column, which only the library has.
  Py_ssize_t count = PyList_GET_SIZE(kind_list(p, kind));
  if ((kind == KIND_ROWS && p->obj_transfer_row >= 0) || (kind == KIND_COLS && p->obj_transfer_col >= 0)) ++count;
  std::vector<int> idx;
  bool have_index = index != nullptr && index != Py_None;
  if (!first_last_given(first, last)) {
    if (!have_index) return zrn_model_error("At least one parameter must be specified");
    if (problem_is_index_arg(index) || is_kind(index, kind)) {
      long v = 0;
      if (element_index(p, kind, index, &v) != 0) return -1;
      idx.push_back(static_cast<int>(v));
    } else {
      IndexWalk w{p, kind, {}};
      if (zrn_visit(index, ZRN_VISIT_DEPTH, index_leaf, &w) == ZRN_VISIT_ERROR) return -1;
      idx = std::move(w.idx);
    }
  } else {
    if (have_index)
      return zrn_model_error("Parameters 'first' and 'last' cannot be specified if 'index' is also specified");
    if (check_first_last(first, last, count, "Parameters 'first' or 'last' are out of range") != 0) return -1;
    for (int i = first; i <= last; ++i) idx.push_back(i);
  }
  std::sort(idx.begin(), idx.end());
  idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
  // Indices are checked so that the list and the library cannot drift apart.
  if (!idx.empty() && (idx.front() < 0 || idx.back() >= count)) return zrn_model_error("Index out of range");
  return delete_positions(p, kind, idx);
}

PyObject *del_method(PyObject *self, PyObject *args, PyObject *kwargs, int kind) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  static const char *kwlist[] = {"index", "first", "last", nullptr};
  PyObject *index = nullptr;
  int first = -1, last = -1;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|Oii", const_cast<char **>(kwlist), &index, &first, &last))
    return nullptr;
  try {
    if (delStuffInternal(p, first, last, index, kind) != 0) return nullptr;
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
  Py_RETURN_NONE;
}

PyObject *problem_delVariable(PyObject *self, PyObject *args, PyObject *kwargs) {
  return del_method(self, args, kwargs, KIND_COLS);
}
PyObject *problem_delConstraint(PyObject *self, PyObject *args, PyObject *kwargs) {
  return del_method(self, args, kwargs, KIND_ROWS);
}
PyObject *problem_delSOS(PyObject *self, PyObject *args, PyObject *kwargs) {
  return del_method(self, args, kwargs, KIND_SETS);
}

PyObject *problem_getIndex(PyObject *self, PyObject *obj) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  for (int kind : {KIND_COLS, KIND_ROWS, KIND_SETS}) {
    if (!is_kind(obj, kind)) continue;
    int64_t index = -1;
    if (rowcolmap_get(kind_map(p, kind), serial_of(obj, kind), &index) == 0) return PyLong_FromLongLong(index);
    break;
  }
  PyErr_SetString(zpy_model_exc, "Incorrect object(s) passed: need variable, constraint, or SOS");
  return nullptr;
}

// The library row or column that carries a nonlinear objective; it has no
// object in the list.  -1 when there is none.
int32_t transfer_index(problem_s *p, int kind) {
  return kind == KIND_ROWS ? p->obj_transfer_row : kind == KIND_COLS ? p->obj_transfer_col : -1;
}

// Number of library indices of a kind: the list plus the transfer row or
// column.
Py_ssize_t library_count(problem_s *p, int kind) {
  return PyList_GET_SIZE(kind_list(p, kind)) + (transfer_index(p, kind) >= 0 ? 1 : 0);
}

// The list position of the object at a library index.  Objects behind the
// transfer row or column sit one place lower in the list than in the
// library.  -1 with IndexError for an index outside the library's range or
// for the transfer row or column itself.
Py_ssize_t list_position(problem_s *p, int kind, Py_ssize_t index) {
  int32_t transfer = transfer_index(p, kind);
  if (index < 0 || index >= library_count(p, kind)) {
    PyErr_SetString(PyExc_IndexError, "list index out of range");
    return -1;
  }
  if (transfer >= 0 && index == transfer) {
    PyErr_Format(PyExc_IndexError, "Index %zd is the %s that carries the nonlinear objective", index,
                 kind == KIND_ROWS ? "row" : "column");
    return -1;
  }
  return transfer >= 0 && index > transfer ? index - 1 : index;
}

struct FetchWalk {
  problem_s *p;
  int kind;
  PyObject *out;
};

int fetch_leaf(PyObject *leaf, void *ctx) {
  auto *w = static_cast<FetchWalk *>(ctx);
  if (problem_refuse_bool_index(leaf) != 0) return ZRN_VISIT_ERROR;
  if (!problem_is_index_arg(leaf)) return zrn_model_error("Error in index list(s): must contain only integers");
  Py_ssize_t i = PyNumber_AsSsize_t(leaf, PyExc_IndexError);
  if (i == -1 && PyErr_Occurred()) return ZRN_VISIT_ERROR;
  Py_ssize_t pos = list_position(w->p, w->kind, i);
  if (pos < 0) return ZRN_VISIT_ERROR;
  return PyList_Append(w->out, PyList_GET_ITEM(kind_list(w->p, w->kind), pos)) == 0 ? ZRN_VISIT_CONTINUE
                                                                                     : ZRN_VISIT_ERROR;
}

// Integer indices are library indices, the ones getIndex returns and the
// result methods take.
PyObject *get_method(PyObject *self, PyObject *args, PyObject *kwargs, int kind) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  if (checkProblemIsInitialized(p) != 0) return nullptr;
  static const char *kwlist[] = {"index", "first", "last", nullptr};
  PyObject *index = nullptr;
  int first = -1, last = -1;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|Oii", const_cast<char **>(kwlist), &index, &first, &last))
    return nullptr;
  PyObject *list = kind_list(p, kind);
  Py_ssize_t len = PyList_GET_SIZE(list);
  bool have_index = index != nullptr && index != Py_None;
  if (first_last_given(first, last)) {
    if (have_index) {
      zrn_model_error("Parameters 'first' and 'last' cannot be specified if 'index' is also specified");
      return nullptr;
    }
    if (check_first_last(first, last, library_count(p, kind), "Parameters 'first' and 'last' are out of range") != 0)
      return nullptr;
    // The range in library indices, without the transfer row or column.
    int32_t transfer = transfer_index(p, kind);
    Py_ssize_t lo = transfer >= 0 && first > transfer ? first - 1 : first;
    Py_ssize_t hi = transfer >= 0 && last >= transfer ? last - 1 : last;
    return PyList_GetSlice(list, lo, hi + 1);
  }
  if (!have_index) return PyList_GetSlice(list, 0, len);
  if (problem_refuse_bool_index(index) != 0) return nullptr;
  if (problem_is_index_arg(index)) {
    Py_ssize_t i = PyNumber_AsSsize_t(index, PyExc_IndexError);
    if (i == -1 && PyErr_Occurred()) return nullptr;
    Py_ssize_t pos = list_position(p, kind, i);
    if (pos < 0) return nullptr;
    return Py_NewRef(PyList_GET_ITEM(list, pos));
  }
  PyRef out(PyList_New(0));
  if (!out) return nullptr;
  FetchWalk w{p, kind, out.get()};
  if (zrn_visit(index, ZRN_VISIT_DEPTH, fetch_leaf, &w) == ZRN_VISIT_ERROR) return nullptr;
  return out.release();
}

PyObject *problem_getVariable(PyObject *self, PyObject *args, PyObject *kwargs) {
  return get_method(self, args, kwargs, KIND_COLS);
}
PyObject *problem_getConstraint(PyObject *self, PyObject *args, PyObject *kwargs) {
  return get_method(self, args, kwargs, KIND_ROWS);
}
PyObject *problem_getSOS(PyObject *self, PyObject *args, PyObject *kwargs) {
  return get_method(self, args, kwargs, KIND_SETS);
}

template <PyObject *(*F)(PyObject *, PyObject *, PyObject *)>
PyCFunction kw(void) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(F));
}

}  // namespace

int problem_refuse_bool_index(PyObject *obj) {
  if (!zrn_is_bool(obj)) return 0;
  PyErr_SetString(PyExc_TypeError, "Boolean values cannot be used as indices: pass indices, variables, constraints or names");
  return -1;
}

bool problem_is_index_arg(PyObject *obj) {
  if (PyLong_Check(obj)) return true;
  if (PyFloat_Check(obj) || PyUnicode_Check(obj) || PyBytes_Check(obj)) return false;
  // NumPy integer scalars.
  return !var_Check(obj) && PyIndex_Check(obj) && !PySequence_Check(obj);
}

PyMethodDef problem_building_methods[] = {
    {"addVariable", problem_addVariable, METH_VARARGS,
     "addVariable($self, *variables)\n--\n\n"
     "Adds variables as columns of the problem: var objects, or lists, tuples, dictionaries (their\n"
     "values) and npvar arrays of them.  A variable's bounds, type and name are read now.\n\n"
     "Example:\n    x = zarnex.vars(3)\n    p.addVariable(x, zarnex.var(name='y'))"},
    {"addConstraint", problem_addConstraint, METH_VARARGS,
     "addConstraint($self, *constraints)\n--\n\n"
     "Adds constraints as rows: constraint objects (from <=, == and >= or zarnex.constraint()), or\n"
     "lists, tuples, dictionaries and npconstraint arrays of them.\n\n"
     "Example:\n    p.addConstraint(x + y <= 4, [x[i] >= i for i in range(3)])"},
    {"addSOS", problem_addSOS, METH_VARARGS,
     "addSOS($self, *sets)\n--\n\n"
     "Adds special ordered sets (zarnex.sos objects, or containers of them).\n\n"
     "Example:\n    p.addSOS(zarnex.sos([x, y, z], [1, 2, 3], type=2))"},
    {"addIndicator", problem_addIndicator, METH_VARARGS,
     "addIndicator($self, *indicators)\n--\n\n"
     "Adds indicator constraints: a condition on a binary variable (b == 1 or b == 0) and the constraint\n"
     "that must hold when the condition does, given as two arguments or as 2-tuples (condition,\n"
     "constraint), possibly in a list.\n\n"
     "Example:\n    p.addIndicator(b == 1, x + y <= 3)"},
    {"delVariable", kw<problem_delVariable>(), METH_VARARGS | METH_KEYWORDS,
     "delVariable($self, /, index=None, first=-1, last=-1)\n--\n\n"
     "Deletes columns: a variable, a column index or a list of them, or the range first to last.\n\n"
     "Example:\n    p.delVariable(x)"},
    {"delConstraint", kw<problem_delConstraint>(), METH_VARARGS | METH_KEYWORDS,
     "delConstraint($self, /, index=None, first=-1, last=-1)\n--\n\n"
     "Deletes rows: a constraint, a row index or a list of them, or the range first to last.\n\n"
     "Example:\n    p.delConstraint(c1)"},
    {"delSOS", kw<problem_delSOS>(), METH_VARARGS | METH_KEYWORDS,
     "delSOS($self, /, index=None, first=-1, last=-1)\n--\n\n"
     "Deletes special ordered sets: a set, a set index or a list of them, or the range first to last.\n\n"
     "Example:\n    p.delSOS(0)"},
    {"getIndex", problem_getIndex, METH_O,
     "getIndex($self, obj, /)\n--\n\n"
     "The column, row or set index (an int) of a variable, constraint or SOS of this problem.\n\n"
     "Example:\n    p.getIndex(x)"},
    {"getVariable", kw<problem_getVariable>(), METH_VARARGS | METH_KEYWORDS,
     "getVariable($self, /, index=None, first=-1, last=-1)\n--\n\n"
     "Variables of the problem by column index: one index gives a var, a list of indices a list, no\n"
     "index the range first to last (all columns by default).\n\n"
     "Example:\n    x0 = p.getVariable(0)\n    allvars = p.getVariable()"},
    {"getConstraint", kw<problem_getConstraint>(), METH_VARARGS | METH_KEYWORDS,
     "getConstraint($self, /, index=None, first=-1, last=-1)\n--\n\n"
     "Constraints of the problem by row index: one index gives a constraint, a list a list, no index\n"
     "the range first to last (all rows by default).\n\n"
     "Example:\n    rows = p.getConstraint()"},
    {"getSOS", kw<problem_getSOS>(), METH_VARARGS | METH_KEYWORDS,
     "getSOS($self, /, index=None, first=-1, last=-1)\n--\n\n"
     "Special ordered sets of the problem by set index: one index gives a sos, a list a list, no index\n"
     "the range first to last (all sets by default).\n\n"
     "Example:\n    sets = p.getSOS()"},
    {nullptr, nullptr, 0, nullptr},
};
