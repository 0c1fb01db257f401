// linmap: the linear part of an expression, variable -> coefficient.
//
// The entries sit in one array sorted by serial number: most expressions
// have a handful of terms, and the sums that grow large mostly receive their
// variables in ascending order, so an entry is found by a short search and
// added at the end.  An array past LARGE entries that receives a key in the
// middle switches to an unsorted array with a hash index (serial ->
// position) instead of moving its tail on every insertion; the next walk
// sorts it again and drops the index.  Walks therefore always see ascending
// serials.
#include "model/termmaps.h"

#include <tsl/robin_map.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr size_t LARGE = 256;

inline var_s *as_key(PyObject *var) { return reinterpret_cast<var_s *>(var); }
inline PyObject *as_obj(var_s *key) { return reinterpret_cast<PyObject *>(key); }

using serial_index = tsl::robin_map<uint64_t, size_t>;

}  // namespace

struct linmap {
  // Sorted by serial unless index is set; mutable because a walk of a const
  // map sorts it first.
  mutable std::vector<linmap_item> items;
  mutable std::unique_ptr<serial_index> index;

  void sort() const {
    if (!index) return;
    std::sort(items.begin(), items.end(),
              [](const linmap_item &a, const linmap_item &b) { return var_serial(a.var) < var_serial(b.var); });
    index.reset();
  }
  // Position of the entry with this serial, or items.size() when absent; in
  // sorted order *pos is where it would go.
  size_t find(uint64_t serial, size_t *pos) const {
    size_t n = items.size();
    if (index) {
      auto it = index->find(serial);
      *pos = n;
      return it == index->end() ? n : it->second;
    }
    // Appending in ascending order is the common case.
    if (n == 0 || var_serial(items[n - 1].var) < serial) {
      *pos = n;
      return n;
    }
    auto it = std::lower_bound(items.begin(), items.end(), serial,
                               [](const linmap_item &a, uint64_t s) { return var_serial(a.var) < s; });
    *pos = static_cast<size_t>(it - items.begin());
    return it != items.end() && var_serial(it->var) == serial ? *pos : n;
  }
  // Inserts a new entry at the sorted position pos (or at the end when
  // hashed), taking a reference to var.  May throw std::bad_alloc with
  // nothing changed.
  void insert(size_t pos, PyObject *var, double a) {
    uint64_t serial = var_serial(var);
    size_t n = items.size();
    if (!index && pos < n && n >= LARGE) {
      auto fresh = std::make_unique<serial_index>();
      fresh->reserve(n * 2);
      for (size_t k = 0; k < n; ++k) fresh->emplace(var_serial(items[k].var), k);
      index = std::move(fresh);
    }
    if (index) {
      items.reserve(n + 1);
      index->emplace(serial, n);
      items.push_back({as_key(var), a});
    } else {
      // Most expressions grow a few terms at a time: start with room for 4.
      if (items.capacity() == 0) items.reserve(4);
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(pos), {as_key(var), a});
    }
    Py_INCREF(var);
  }
  // Erases the entry at k and then releases its variable: the release may
  // free the object, so the map must not point at it any more by then.
  void erase(size_t k) {
    PyObject *obj = as_obj(items[k].var);
    if (index) {
      index->erase(var_serial(items[k].var));
      if (k + 1 != items.size()) {
        items[k] = items.back();
        (*index)[var_serial(items[k].var)] = k;
      }
      items.pop_back();
    } else {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
    }
    Py_DECREF(obj);
  }
};

struct linmap_cursor {
  size_t at;
};

linmap *linmap_new() { return new (std::nothrow) linmap(); }

size_t linmap_size(const linmap *m) { return m == nullptr ? 0 : m->items.size(); }

int linmap_get(const linmap *m, PyObject *var, double *coef) {
  if (m == nullptr || var == nullptr) return -1;
  size_t pos;
  size_t k = m->find(var_serial(var), &pos);
  if (k == m->items.size()) return -1;
  if (coef != nullptr) *coef = m->items[k].coef;
  return 0;
}

int linmap_has(const linmap *m, PyObject *var) {
  size_t pos;
  return m != nullptr && var != nullptr && m->find(var_serial(var), &pos) != m->items.size() ? 1 : 0;
}

int linmap_set(linmap *m, PyObject *var, double a) {
  if (m == nullptr || var == nullptr) return -1;
  size_t pos;
  size_t k = m->find(var_serial(var), &pos);
  if (k != m->items.size()) {
    if (a == 0.0)
      m->erase(k);
    else
      m->items[k].coef = a;
    return 0;
  }
  if (a == 0.0) return 0;
  try {
    m->insert(pos, var, a);
  } catch (...) {
    return -1;
  }
  return 0;
}

int linmap_add(linmap *m, PyObject *var, double a) {
  if (a == 0.0) return 0;
  if (m == nullptr || var == nullptr) return -1;
  size_t pos;
  size_t k = m->find(var_serial(var), &pos);
  if (k != m->items.size()) {
    double sum = m->items[k].coef + a;
    if (sum == 0.0)
      m->erase(k);
    else
      m->items[k].coef = sum;
    return 0;
  }
  try {
    m->insert(pos, var, a);
  } catch (...) {
    return -1;
  }
  return 0;
}

int linmap_reserve(linmap *m, size_t n) {
  if (m == nullptr) return -1;
  try {
    m->items.reserve(n);
  } catch (...) {
    return -1;
  }
  return 0;
}

int linmap_del(linmap *m, PyObject *var) {
  if (m == nullptr || var == nullptr) return -1;
  size_t pos;
  size_t k = m->find(var_serial(var), &pos);
  if (k == m->items.size()) return -1;
  m->erase(k);
  return 0;
}

const linmap_item *linmap_items(const linmap *m, size_t *n) {
  if (m == nullptr) {
    *n = 0;
    return nullptr;
  }
  m->sort();
  *n = m->items.size();
  return m->items.data();
}

int linmap_next(const linmap *m, PyObject **var, double *coef, linmap_cursor **cursor) {
  if (cursor == nullptr) return -1;
  if (*cursor == nullptr) {
    if (m == nullptr || m->items.empty()) return 0;
    m->sort();
    *cursor = new (std::nothrow) linmap_cursor{0};
    if (*cursor == nullptr) return -1;
  }
  if (m == nullptr || (*cursor)->at >= m->items.size()) {
    linmap_iter_free(cursor);
    return 0;
  }
  const linmap_item &item = m->items[(*cursor)->at++];
  if (var != nullptr) *var = as_obj(item.var);
  if (coef != nullptr) *coef = item.coef;
  return 1;
}

void linmap_iter_free(linmap_cursor **cursor) {
  if (cursor == nullptr) return;
  delete *cursor;
  *cursor = nullptr;
}

int linmap_copy(linmap **out, const linmap *src, size_t extra) {
  if (out == nullptr) return -1;
  *out = nullptr;
  if (src == nullptr) return -1;
  src->sort();
  linmap *copy = new (std::nothrow) linmap();
  if (copy == nullptr) return -1;
  try {
    copy->items.reserve(src->items.size() + extra);
    copy->items.assign(src->items.begin(), src->items.end());
  } catch (...) {
    delete copy;
    return -1;
  }
  for (const linmap_item &item : copy->items) Py_INCREF(as_obj(item.var));
  *out = copy;
  return 0;
}

void linmap_free(linmap **handle) {
  if (handle == nullptr || *handle == nullptr) return;
  linmap *m = *handle;
  *handle = nullptr;
  // Releasing may free a variable; the array is destroyed afterwards without
  // looking at its entries again.
  for (const linmap_item &item : m->items) Py_DECREF(as_obj(item.var));
  delete m;
}
