// addcols and addrows: new columns and rows in bulk, each with a new `var`
// or `constraint` object, and the naming members addnames and addsetnames.
//
// The objects are registered in the problem's lists and maps only once the
// library holds the new columns or rows with their names and types; when
// naming or typing fails, the new columns or rows are deleted again, so a
// failed call leaves the problem as it was.
#include <Python.h>

#include <vector>

#include "binding/members.h"
#include "binding/newobjects.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "problem/problem.h"

namespace {

// Attribute and name-type ids passed to member_intattrib and ZRNXaddnames; the ORIG counts are
// read before and after each add to find the indices the library gave the new columns or rows.
constexpr int ATTR_SETS = 1004;
constexpr int ATTR_ORIG_ROWS = 1124;
constexpr int ATTR_ORIG_COLS = 1214;
constexpr int NAMES_ROWS = 1;
constexpr int NAMES_COLS = 2;

// Raises the missing-argument error when one of the first nreq arguments is
// None or absent.
bool check_required(const member_def &m, const member_ctx &c, int nreq) {
  // Stops at the first absent or None argument, but the error names all nreq required arguments;
  // the names array holds MEMBER_MAXARGS entries, so nreq must not exceed that.
  for (int k = 0; k < nreq; ++k) {
    if (c.given(k)) continue;
    const char *names[MEMBER_MAXARGS];
    for (int j = 0; j < nreq; ++j) names[j] = m.args[j].name;
    zo_PyErr_MissingArgsRange(names, 0, nreq);
    return false;
  }
  return true;
}

// A sequence of exactly n items for a names or types argument.
bool check_length(PyObject *obj, int n, const char *msg) {
  // A string is a sequence but is refused here, and a non-sequence gets -1; PyErr_Clear drops any
  // error the size query left, so the caller sees only the model error (e.g. types "CI" for n = 2
  // fails).
  Py_ssize_t len = PySequence_Check(obj) && !PyUnicode_Check(obj) ? PySequence_Size(obj) : -1;
  if (len == n) return true;
  PyErr_Clear();
  PyErr_SetString(zpy_model_exc, msg);
  return false;
}

// The type letters of addcols: one-character strings C, I, B, S, R, P.
bool read_types(PyObject *types, int n, std::vector<char> *out) {
  // Each item must be a one-character string below 128 so that the cast to char keeps the letter;
  // var_type_of_letter then refuses letters it does not know.
  if (!check_length(types, n, "Incorrect length of variable type list")) return false;
  out->resize(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    // PyRef releases each fetched item, also on the early returns.
    PyRef item(PySequence_GetItem(types, j));
    if (!item) return false;
    if (!PyUnicode_Check(item.get()) || PyUnicode_GetLength(item.get()) != 1 ||
        PyUnicode_READ_CHAR(item.get(), 0) > 127) {
      PyErr_Format(zpy_model_exc, "Cannot get variable type with index %d", j);
      return false;
    }
    char t = static_cast<char>(PyUnicode_READ_CHAR(item.get(), 0));
    if (var_type_of_letter(t) < 0) {
      PyErr_SetString(zpy_model_exc, "Incorrect variable type");
      return false;
    }
    (*out)[static_cast<size_t>(j)] = t;
  }
  return true;
}

// Names of the new objects as a name buffer; a name that is not a string
// raises "Erroneous name for <what> <i>".
bool name_buffer(problem_s *p, PyObject *names, int n, const char *what, conv_array *buf) {
  // Every item is checked before conversion so the error can name its index: names ["a", 3] give
  // "Erroneous name for variable 1"; the caller has already checked the length.
  for (int i = 0; i < n; ++i) {
    PyRef item(PySequence_GetItem(names, i));
    if (!item) return false;
    if (!PyUnicode_Check(item.get())) {
      PyErr_Format(zpy_model_exc, "Erroneous name for %s %d", what, i);
      return false;
    }
  }
  char *b = nullptr;
  if (conv_names2arr(p, names, n, &b) != 0) return false;
  *buf->out() = b;
  return true;
}

}  // namespace

// addcols(objcoef, start, rowind, rowcoef, lb, ub, names, types)
PyObject *member_addcols(problem_s *p, const member_def &m, member_ctx &c) {
  // The first six arguments are required; names and types are optional.
  if (!check_required(m, c, 6)) return nullptr;
  conv_array objcoef, start, rowind, rowcoef, lb, ub;
  int64_t n = -1;
  if (conv_obj2arr(p, &n, c.v[0].o, objcoef.out(), CONV_DBL) != 0) return nullptr;
  // The length of objcoef fixes the column count; zero columns return None before any other
  // argument is converted.
  if (n <= 0) Py_RETURN_NONE;
  // start must have n + 1 entries and its last one is the coefficient count: n = 2, start [0, 2,
  // 3] gives ncoefs = 3, so rowind and rowcoef must each have 3 entries.
  int64_t nstart = n + 1;
  if (conv_obj2arr(p, &nstart, c.v[1].o, start.out(), CONV_INT64) != 0) return nullptr;
  int64_t ncoefs = start.as<int64_t>()[n];
  if (ncoefs < 0) return member_interface_error("Invalid start offsets");
  int64_t nc = ncoefs;
  // With no coefficients, rowind and rowcoef are not converted and stay empty.
  if (ncoefs > 0 && (conv_obj2arr(p, &nc, c.v[2].o, rowind.out(), CONV_ROW) != 0 ||
                     conv_obj2arr(p, &nc, c.v[3].o, rowcoef.out(), CONV_DBL) != 0))
    return nullptr;
  // lb and ub are both converted with the column count, one bound each per new column.
  int64_t nb = n;
  if (conv_obj2arr(p, &nb, c.v[4].o, lb.out(), CONV_DBL) != 0 || conv_obj2arr(p, &nb, c.v[5].o, ub.out(), CONV_DBL) != 0)
    return nullptr;
  int ncols = static_cast<int>(n);
  std::vector<char> types;
  // Types and names are read before any library call, so a bad list fails with the problem
  // untouched.
  if (c.given(7) && !read_types(c.v[7].o, ncols, &types)) return nullptr;
  conv_array names;
  if (c.given(6) && (!check_length(c.v[6].o, ncols, "Incorrect length of variable name list") ||
                     !name_buffer(p, c.v[6].o, ncols, "variable", &names)))
    return nullptr;
  // The var objects are built now but registered only after the library has the columns, their
  // names and types.
  std::vector<PyRef> vars;
  if (newobj_vars(ncols, lb.as<double>(), ub.as<double>(), types.empty() ? nullptr : types.data(), nullptr,
                  c.given(6) ? c.v[6].o : nullptr, &vars) != 0)
    return nullptr;

  // c0 is the column count before the add and so the index of the first new column; c1 - 1 is the
  // last index, used for rollback: 10 columns plus 3 new give names on 10..12 and c1 = 13.
  int c0 = 0, c1 = 0;
  if (member_intattrib(p, ATTR_ORIG_COLS, &c0) != 0) return nullptr;
  if (zrnxapi::CallLib(ZRNXaddcols64, p->prob, ncols, ncoefs, objcoef.as<const double>(), start.as<const int64_t>(),
                       rowind.as<const int>(), rowcoef.as<const double>(), lb.as<const double>(),
                       ub.as<const double>()) != 0)
    return nullptr;
  if (member_intattrib(p, ATTR_ORIG_COLS, &c1) != 0) return nullptr;
  bool ok = true;
  if (names && zrnxapi::CallLib(ZRNXaddnames, p->prob, NAMES_COLS, names.as<const char>(), c0, c0 + ncols - 1) != 0)
    ok = false;
  if (ok && !types.empty()) {
    // ZRNXchgcoltype takes an explicit index list, here c0 .. c0 + ncols - 1.
    std::vector<int> idx(static_cast<size_t>(ncols));
    for (int j = 0; j < ncols; ++j) idx[static_cast<size_t>(j)] = c0 + j;
    if (zrnxapi::CallLib(ZRNXchgcoltype, p->prob, ncols, static_cast<const int *>(idx.data()),
                         static_cast<const char *>(types.data())) != 0)
      ok = false;
  }
  // If no Python error is set, the library's error is raised; it is held aside while the new
  // columns are deleted, so the delete cannot replace it, then restored.
  if (!ok || newobj_register(p, true, vars, c0) != 0) {
    if (!PyErr_Occurred()) member_lib_fail(p);
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    newobj_drop_library(p, true, c0, c1 - 1);
    PyErr_Restore(type, value, tb);
    return nullptr;
  }
  Py_RETURN_NONE;
}

// addrows(rowtype, rhs, start, colind, rowcoef, range, names)
PyObject *member_addrows(problem_s *p, const member_def &m, member_ctx &c) {
  // Same shape as addcols; an absent range is passed to the conversion as null.
  if (!check_required(m, c, 5)) return nullptr;
  conv_array rowtype, rhs, start, colind, rowcoef, range;
  int64_t n = -1;
  if (conv_obj2arr(p, &n, c.v[0].o, rowtype.out(), CONV_CHAR) != 0) return nullptr;
  if (n <= 0) Py_RETURN_NONE;
  int64_t nstart = n + 1;
  if (conv_obj2arr(p, &nstart, c.v[2].o, start.out(), CONV_INT64) != 0) return nullptr;
  int64_t nr = n;
  if (conv_obj2arr(p, &nr, c.v[1].o, rhs.out(), CONV_DBL) != 0 ||
      conv_obj2arr(p, &nr, c.given(5) ? c.v[5].o : nullptr, range.out(), CONV_DBL) != 0)
    return nullptr;
  // start is converted before rhs and range, and its entry at index n gives the coefficient count
  // here too.
  int64_t ncoefs = start.as<int64_t>()[n];
  if (ncoefs < 0) return member_interface_error("Invalid start offsets");
  int64_t nc = ncoefs;
  if (ncoefs > 0 && (conv_obj2arr(p, &nc, c.v[3].o, colind.out(), CONV_COL) != 0 ||
                     conv_obj2arr(p, &nc, c.v[4].o, rowcoef.out(), CONV_DBL) != 0))
    return nullptr;
  int nrows = static_cast<int>(n);
  conv_array names;
  if (c.given(6) && (!check_length(c.v[6].o, nrows, "Incorrect length of constraint name list") ||
                     !name_buffer(p, c.v[6].o, nrows, "constraint", &names)))
    return nullptr;
  std::vector<PyRef> cons;
  if (newobj_rows(nrows, rowtype.as<char>(), rhs.as<double>(), range.as<double>(), c.given(6) ? c.v[6].o : nullptr,
                  &cons) != 0)
    return nullptr;
  // Row i gets coefficients st[i] up to st[i + 1], the last row up to ncoefs, all capped at
  // ncoefs: st [0, 2], ncoefs 5 give row 0 terms 0..1 and row 1 terms 2..4.
  const int64_t *st = start.as<int64_t>();
  for (int i = 0; i < nrows; ++i)
    for (int64_t k = st[i]; k < (i + 1 < nrows ? st[i + 1] : ncoefs) && k < ncoefs; ++k)
      if (newobj_add_term(p, cons[static_cast<size_t>(i)].get(), colind.as<int>()[k], rowcoef.as<double>()[k]) != 0)
        return nullptr;

  // r0 and r1 play the same part as c0 and c1 in addcols.
  int r0 = 0, r1 = 0;
  if (member_intattrib(p, ATTR_ORIG_ROWS, &r0) != 0) return nullptr;
  if (zrnxapi::CallLib(ZRNXaddrows64, p->prob, nrows, ncoefs, rowtype.as<const char>(), rhs.as<const double>(),
                       range.as<const double>(), st, colind.as<const int>(), rowcoef.as<const double>()) != 0)
    return nullptr;
  if (member_intattrib(p, ATTR_ORIG_ROWS, &r1) != 0) return nullptr;
  // Without names there is nothing to name, so only registration can fail.
  bool ok = !names || zrnxapi::CallLib(ZRNXaddnames, p->prob, NAMES_ROWS, names.as<const char>(), r0, r0 + nrows - 1) == 0;
  // Rows have no type step, so only naming or registration lead to deleting the new rows again.
  if (!ok || newobj_register(p, false, cons, r0) != 0) {
    if (!PyErr_Occurred()) member_lib_fail(p);
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    newobj_drop_library(p, false, r0, r1 - 1);
    PyErr_Restore(type, value, tb);
    return nullptr;
  }
  Py_RETURN_NONE;
}

// addnames(type, names, first, last)
PyObject *member_addnames(problem_s *p, const member_def &, member_ctx &c) {
  // The name count last - first + 1 is formed in 64 bits so a range ending at the largest int does
  // not overflow: first 2, last 4 take 3 names.
  int type = c.v[0].i, first = c.v[2].i, last = c.v[3].i;
  if (first < 0 || last < first) {
    PyErr_Format(zpy_interf_exc, "Invalid name range: %d-%d", first, last);
    return nullptr;
  }
  char *b = nullptr;
  if (conv_names2arr(p, c.v[1].o, static_cast<int64_t>(last) - first + 1, &b) != 0) return nullptr;
  // buf owns the buffer from here, so it is freed on every return below.
  conv_array buf;
  *buf.out() = b;
  if (zrnxapi::CallLib(ZRNXaddnames, p->prob, type, buf.as<const char>(), first, last) != 0) return nullptr;
  Py_RETURN_NONE;
}

// addsetnames(names, start, end)
PyObject *member_addsetnames(problem_s *p, const member_def &, member_ctx &c) {
  // The set count is read first; a problem without sets fails before any argument is checked.
  int nsets = 0;
  if (member_intattrib(p, ATTR_SETS, &nsets) != 0) return nullptr;
  if (nsets == 0) return member_interface_error("No global sets in problem, cannot use addsetnames()");
  PyObject *names = c.v[0].o;
  if (!PyList_Check(names)) return member_interface_error("Argument names must be a list of strings");
  Py_ssize_t len = PyList_GET_SIZE(names);
  // start defaults to 0 and end to start + len - 1: 5 names with start 2 give end 6, which must
  // still be at most the set count - 1.
  int first = c.given(1) ? c.idx[1] : 0;
  int last = c.given(2) ? c.idx[2] : first + static_cast<int>(len) - 1;
  if (first < 0 || last < first || last > nsets - 1)
    return member_interface_error(
        "Arguments start and end must be such that 0 <= start <= end <= problem.controls.sets - 1");
  // An explicit end must match the list length exactly.
  if (len != last - first + 1) return member_interface_error("Size of list of strings does not match start and end arguments");
  // Every element is checked before conversion so the error can show the offending element and its
  // position.
  for (Py_ssize_t i = 0; i < len; ++i) {
    PyObject *item = PyList_GET_ITEM(names, i);
    if (!PyUnicode_Check(item)) {
      PyErr_Format(zpy_interf_exc, "Element %i of list is not a string: %S", static_cast<int>(i), item);
      return nullptr;
    }
  }
  char *b = nullptr;
  if (conv_names2arr(p, names, len, &b) != 0) return nullptr;
  conv_array buf;
  *buf.out() = b;
  // Names the sets first through last in one library call.
  if (zrnxapi::CallLib(ZRNXaddsetnames, p->prob, buf.as<const char>(), first, last) != 0) return nullptr;
  Py_RETURN_NONE;
}
