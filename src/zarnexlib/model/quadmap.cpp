// quadmap: the quadratic part of an expression, an ordered tree from the first
// variable of a product to a linmap of second variables and coefficients.
#include "model/termmaps.h"

#include <map>

using quad_tree = std::map<var_s *, linmap *, less_variable>;

// The tree holds one reference to each first variable it is keyed on and owns each inner linmap;
// quadmap_add drops an outer entry once its inner map becomes empty.
struct quadmap {
  quad_tree tree;
};

// Walk state handed out by quadmap_next and released with quadmap_iter_free.
struct quadmap_cursor {
  quad_tree::const_iterator it;
};

namespace {

inline var_s *as_key(PyObject *var) { return reinterpret_cast<var_s *>(var); }
inline PyObject *as_obj(var_s *key) { return reinterpret_cast<PyObject *>(key); }

// Read after lower_bound: it names key itself when it is not past the end and key does not order
// before its key, so both compare equal under less_variable.
inline bool found(const quad_tree &t, quad_tree::const_iterator it, var_s *key) {
  return it != t.end() && !t.key_comp()(key, it->first);
}

// Erases the outer entry at it, then frees its inner map and releases its
// first variable; nothing points at either once they go.
void erase_entry(quad_tree &t, quad_tree::iterator it) {
  PyObject *x = as_obj(it->first);
  linmap *inner = it->second;
  // The variable and inner map are read out before the erase, because the entry at it is gone
  // afterwards.
  t.erase(it);
  linmap_free(&inner);
  Py_DECREF(x);
}

}  // namespace

quadmap *quadmap_new() { return new (std::nothrow) quadmap(); }

// Counts products, not first variables: x*y, x*z and y*y give 3 over two outer entries.
size_t quadmap_size(const quadmap *m) {
  if (m == nullptr) return 0;
  size_t n = 0;
  for (const auto &kv : m->tree) n += linmap_size(kv.second);
  return n;
}

// The inner map is borrowed; a missing x gives -1 with no error set.
int quadmap_get(const quadmap *m, PyObject *x, linmap **inner) {
  if (m == nullptr || x == nullptr) return -1;
  auto it = m->tree.find(as_key(x));
  if (it == m->tree.end()) return -1;
  if (inner != nullptr) *inner = it->second;
  return 0;
}

// Replacing an existing entry neither frees the old inner map nor takes another reference to x;
// only a new entry takes a reference to x.
int quadmap_set(quadmap *m, PyObject *x, linmap *inner) {
  if (m == nullptr || x == nullptr || inner == nullptr) return -1;
  quad_tree &t = m->tree;
  auto it = t.lower_bound(as_key(x));
  if (found(t, it, as_key(x))) {
    it->second = inner;
    return 0;
  }
  try {
    t.emplace_hint(it, as_key(x), inner);
  } catch (...) {
    return -1;
  }
  // The reference is taken only after a successful insert, so a failed one leaves x's count
  // unchanged.
  Py_INCREF(x);
  return 0;
}

int quadmap_add(quadmap *m, PyObject *x, PyObject *y, double a) {
  // A zero coefficient changes nothing, even for a null map.
  if (a == 0.0) return 0;
  if (m == nullptr || x == nullptr || y == nullptr) return -1;
  quad_tree &t = m->tree;
  auto it = t.lower_bound(as_key(x));
  if (found(t, it, as_key(x))) {
    if (linmap_add(it->second, y, a) != 0) return -1;
    // When the product cancels and the inner map ends empty, the outer entry goes too.
    if (linmap_size(it->second) == 0) erase_entry(t, it);
    return 0;
  }
  linmap *inner = linmap_new();
  if (inner == nullptr || linmap_add(inner, y, a) != 0) {
    linmap_free(&inner);
    return -1;
  }
  try {
    t.emplace_hint(it, as_key(x), inner);
  } catch (...) {
    linmap_free(&inner);
    return -1;
  }
  Py_INCREF(x);
  return 0;
}

int quadmap_del(quadmap *m, PyObject *x) {
  if (m == nullptr || x == nullptr) return -1;
  auto it = m->tree.find(as_key(x));
  if (it == m->tree.end()) return -1;
  erase_entry(m->tree, it);
  return 0;
}

int quadmap_next(const quadmap *m, PyObject **x, linmap **inner, quadmap_cursor **cursor) {
  return zrnx_maps::cursor_next(m == nullptr ? nullptr : &m->tree, cursor, [&](const auto &kv) {
    if (x != nullptr) *x = as_obj(kv.first);
    if (inner != nullptr) *inner = kv.second;
  });
}

void quadmap_iter_free(quadmap_cursor **cursor) { zrnx_maps::cursor_free(cursor); }

// *out stays null on every failure, and a partial copy is freed.
int quadmap_copy(quadmap **out, const quadmap *src) {
  if (out == nullptr) return -1;
  *out = nullptr;
  if (src == nullptr) return -1;
  quadmap *copy = quadmap_new();
  if (copy == nullptr) return -1;
  for (const auto &kv : src->tree) {
    linmap *inner = nullptr;
    if (linmap_copy(&inner, kv.second) != 0) {
      quadmap_free(&copy);
      return -1;
    }
    try {
      // The source walks in key order, so hinting at the end puts each entry straight into place.
      copy->tree.emplace_hint(copy->tree.end(), kv.first, inner);
    } catch (...) {
      linmap_free(&inner);
      quadmap_free(&copy);
      return -1;
    }
    Py_INCREF(as_obj(kv.first));
  }
  *out = copy;
  return 0;
}

void quadmap_free(quadmap **handle) {
  if (handle == nullptr || *handle == nullptr) return;
  quadmap *m = *handle;
  *handle = nullptr;
  for (auto &kv : m->tree) {
    linmap_free(&kv.second);
    Py_DECREF(as_obj(kv.first));
  }
  delete m;
}
