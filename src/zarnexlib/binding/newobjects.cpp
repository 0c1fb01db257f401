// Objects for the columns and rows that the solver API members create.
#include "binding/newobjects.h"

#include <vector>

#include "model/constraint.h"
#include "model/expr.h"
#include "model/sidemaps.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/errors.h"
#include "problem/problem.h"

namespace {

// The name at position i of a sequence, a new reference.
PyObject *name_at(PyObject *names, int i) { return PySequence_GetItem(names, i); }

// A names argument counts as given only when it is neither null nor None; otherwise no object gets
// a name.
bool have(PyObject *names) { return names != nullptr && names != Py_None; }

}  // namespace


int newobj_vars(int n, const double *lb, const double *ub, const char *types, const double *limit,
                PyObject *names, std::vector<PyRef> *out) {
  out->clear();
  out->reserve(static_cast<size_t>(n));
  // One reservation for all n keeps the serials consecutive: if it returns s, the variable at j =
  // 2 gets serial s + 2.
  uint64_t serial = var_reserve_serials(static_cast<uint64_t>(n));
  for (int j = 0; j < n; ++j) {
    // A null type string makes every variable continuous; a letter that var_type_of_letter rejects
    // gives a negative type and ends the call, leaving out with the variables built so far.
    int type = types ? var_type_of_letter(types[j]) : ZRN_CONTINUOUS;
    if (type < 0) return zrn_model_error("Incorrect variable type");
    double l = lb ? lb[j] : 0.0, u = ub ? ub[j] : ZRN_INFINITY;
    // The library gives binaries the bounds 0 and 1.
    if (type == ZRN_BINARY) {
      l = 0.0;
      u = 1.0;
    }
    // A threshold is kept only for types at or above ZRN_SEMICONTINUOUS whose limit lies above
    // -ZRN_INFINITY; otherwise -ZRN_INFINITY stands for none.
    double t = limit && type >= ZRN_SEMICONTINUOUS && limit[j] > -ZRN_INFINITY ? limit[j] : -ZRN_INFINITY;
    PyRef v(reinterpret_cast<PyObject *>(var_create(serial + static_cast<uint64_t>(j), l, u, t, type)));
    if (!v) return -1;
    if (have(names)) {
      PyRef name(name_at(names, j));
      if (!name) return -1;
      // A None item in names leaves that object unnamed.
      if (name.get() != Py_None && var_setname(reinterpret_cast<var_s *>(v.get()), name.get()) != 0) return -1;
    }
    out->push_back(std::move(v));
  }
  return 0;
}

int newobj_rows(int m, const char *rowtype, const double *rhs, const double *range, PyObject *names,
                std::vector<PyRef> *out) {
  out->clear();
  out->reserve(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    PyRef c(reinterpret_cast<PyObject *>(constraint_create()));
    if (!c) return -1;
    constraint_s *cs = reinterpret_cast<constraint_s *>(c.get());
    double r = rhs ? rhs[i] : 0.0, g = range ? range[i] : 0.0;
    double lo = -ZRN_INFINITY, hi = ZRN_INFINITY;
    // rowtype is read for every row, so it must hold m letters. For example, 'R' with rhs 10 and
    // range 4 gives bounds 6 and 10, while an unknown letter leaves the row free.
    switch (rowtype[i]) {
      case 'E': lo = hi = r; break;
      case 'L': hi = r; break;
      case 'G': lo = r; break;
      case 'R': lo = r - g; hi = r; break;
      default: break;
    }
    if (constraint_setlb(cs, lo) != 0 || constraint_setub(cs, hi) != 0) return -1;
    // Each row starts with an empty expression body that newobj_add_term fills term by term.
    cs->body = reinterpret_cast<PyObject *>(expression_new());
    if (cs->body == nullptr) return -1;
    if (have(names)) {
      PyRef name(name_at(names, i));
      if (!name) return -1;
      if (name.get() != Py_None && constraint_setname(cs, name.get()) != 0) return -1;
    }
    out->push_back(std::move(c));
  }
  return 0;
}

int newobj_register(problem_s *p, bool cols, const std::vector<PyRef> &objs, int first) {
  PyObject *list = cols ? p->vars : p->constraints;
  rowcolmap *map = cols ? p->varmap : p->conmap;
  // The length before this call's appends lets the rollback remove only the entries added here.
  Py_ssize_t start = PyList_GET_SIZE(list);
  auto serial = [cols](PyObject *o) {
    return cols ? var_serial(o) : constraint_serial(reinterpret_cast<constraint_s *>(o));
  };
  for (size_t k = 0; k < objs.size(); ++k) {
    PyObject *o = objs[k].get();
    // Object k is mapped to library index first + k.
    if (PyList_Append(list, o) != 0 || rowcolmap_set(map, serial(o), first + static_cast<int64_t>(k)) != 0) {
      // Take back what went in.
      PyObject *type, *value, *tb;
      // The pending error is set aside while the list and map are rolled back, then restored.
      PyErr_Fetch(&type, &value, &tb);
      for (Py_ssize_t i = start; i < PyList_GET_SIZE(list); ++i) rowcolmap_del(map, serial(PyList_GET_ITEM(list, i)));
      PyList_SetSlice(list, start, PyList_GET_SIZE(list), nullptr);
      PyErr_Restore(type, value, tb);
      // When the failing step left no exception, one is set here, so a return of -1 comes with an
      // error.
      if (!PyErr_Occurred())
        PyErr_SetString(cols ? zpy_model_exc : zpy_interf_exc,
                        cols ? "Could not amend variable map" : "Internal error -- Could not amend constraint map");
      return -1;
    }
  }
  return 0;
}

int newobj_add_term(problem_s *p, PyObject *con, int col, double coef) {
  // The list holds the variables in library order, one place behind the
  // library after the column of a nonlinear objective.
  int transfer = p->obj_transfer_col;
  if (col < 0 || col == transfer) return 0;
  // The list sits one place behind the library past the transfer column. With transfer 3, col 5
  // maps to list position 4 and col 2 stays at 2, while col 3 itself was skipped above.
  Py_ssize_t pos = col - (transfer >= 0 && transfer < col ? 1 : 0);
  // Columns beyond the list's end have no variable; they are skipped and count as success.
  if (pos >= PyList_GET_SIZE(p->vars)) return 0;
  expression_s *body = reinterpret_cast<expression_s *>(reinterpret_cast<constraint_s *>(con)->body);
  if (body == nullptr) return 0;
  return expression_addlinterm(body, PyList_GET_ITEM(p->vars, pos), coef);
}

void newobj_drop_library(problem_s *p, bool cols, int first, int last) {
  if (last < first) return;
  std::vector<int> idx;
  // The range becomes an explicit index array for the library call. For example, first 4 and last
  // 6 give {4, 5, 6} with n = 3; the call's result is not checked.
  for (int i = first; i <= last; ++i) idx.push_back(i);
  int n = static_cast<int>(idx.size());
  if (cols) zrnxapi::CallLib(ZRNXdelcols, p->prob, n, static_cast<const int *>(idx.data()));
  else zrnxapi::CallLib(ZRNXdelrows, p->prob, n, static_cast<const int *>(idx.data()));
}
