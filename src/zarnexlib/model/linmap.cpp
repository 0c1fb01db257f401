// linmap: the linear part of an expression, an ordered tree from variable to
// coefficient keyed by serial number.
#include "model/termmaps.h"

#include <map>

using lin_tree = std::map<var_s *, double, less_variable>;

struct linmap {
  lin_tree tree;
};

struct linmap_cursor {
  lin_tree::const_iterator it;
};

namespace {

inline var_s *as_key(PyObject *var) { return reinterpret_cast<var_s *>(var); }
inline PyObject *as_obj(var_s *key) { return reinterpret_cast<PyObject *>(key); }

// Erases the entry at it and then releases its variable: the release may free
// the object, so the tree must not point at it any more by then.
void erase_and_release(lin_tree &t, lin_tree::iterator it) {
  PyObject *obj = as_obj(it->first);
  t.erase(it);
  Py_DECREF(obj);
}

// Inserts a new entry before the lookup position pos, taking a reference.
int insert_at(lin_tree &t, lin_tree::iterator pos, PyObject *var, double a) {
  try {
    t.emplace_hint(pos, as_key(var), a);
  } catch (...) {
    return -1;
  }
  Py_INCREF(var);
  return 0;
}

inline bool found(const lin_tree &t, lin_tree::const_iterator it, var_s *key) {
  return it != t.end() && !t.key_comp()(key, it->first);
}

}  // namespace

linmap *linmap_new() { return new (std::nothrow) linmap(); }

size_t linmap_size(const linmap *m) { return m == nullptr ? 0 : m->tree.size(); }

int linmap_get(const linmap *m, PyObject *var, double *coef) {
  if (m == nullptr || var == nullptr) return -1;
  auto it = m->tree.find(as_key(var));
  if (it == m->tree.end()) return -1;
  if (coef != nullptr) *coef = it->second;
  return 0;
}

int linmap_has(const linmap *m, PyObject *var) {
  return m != nullptr && var != nullptr && m->tree.contains(as_key(var)) ? 1 : 0;
}

int linmap_set(linmap *m, PyObject *var, double a) {
  if (m == nullptr || var == nullptr) return -1;
  lin_tree &t = m->tree;
  auto it = t.lower_bound(as_key(var));
  if (found(t, it, as_key(var))) {
    if (a == 0.0)
      erase_and_release(t, it);
    else
      it->second = a;
    return 0;
  }
  return a == 0.0 ? 0 : insert_at(t, it, var, a);
}

int linmap_add(linmap *m, PyObject *var, double a) {
  if (a == 0.0) return 0;
  if (m == nullptr || var == nullptr) return -1;
  lin_tree &t = m->tree;
  auto it = t.lower_bound(as_key(var));
  if (found(t, it, as_key(var))) {
    double sum = it->second + a;
    if (sum == 0.0)
      erase_and_release(t, it);
    else
      it->second = sum;
    return 0;
  }
  return insert_at(t, it, var, a);
}

int linmap_del(linmap *m, PyObject *var) {
  if (m == nullptr || var == nullptr) return -1;
  auto it = m->tree.find(as_key(var));
  if (it == m->tree.end()) return -1;
  erase_and_release(m->tree, it);
  return 0;
}

int linmap_next(const linmap *m, PyObject **var, double *coef, linmap_cursor **cursor) {
  return zrnx_maps::cursor_next(m == nullptr ? nullptr : &m->tree, cursor, [&](const auto &kv) {
    if (var != nullptr) *var = as_obj(kv.first);
    if (coef != nullptr) *coef = kv.second;
  });
}

void linmap_iter_free(linmap_cursor **cursor) { zrnx_maps::cursor_free(cursor); }

int linmap_copy(linmap **out, const linmap *src) {
  if (out == nullptr) return -1;
  *out = nullptr;
  if (src == nullptr) return -1;
  linmap *copy;
  try {
    copy = new linmap{src->tree};
  } catch (...) {
    return -1;
  }
  for (const auto &kv : copy->tree) Py_INCREF(as_obj(kv.first));
  *out = copy;
  return 0;
}

void linmap_free(linmap **handle) {
  if (handle == nullptr || *handle == nullptr) return;
  linmap *m = *handle;
  *handle = nullptr;
  // Releasing may free a variable; the tree is destroyed afterwards without
  // looking at its keys again.
  for (const auto &kv : m->tree) Py_DECREF(as_obj(kv.first));
  delete m;
}
