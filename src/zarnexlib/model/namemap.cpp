// namemap: the serial -> name object maps of variables and constraints.  The
// map holds the reference its caller hands over with each store.
#include "model/sidemaps.h"

#include <tsl/robin_map.h>

struct namemap {
  tsl::robin_map<uint64_t, PyObject *> table;
};

namemap *namemap_new() { return new (std::nothrow) namemap(); }

int namemap_set(namemap *m, uint64_t key, PyObject *obj) {
  if (m == nullptr) return -1;
  try {
    m->table.insert_or_assign(key, obj);
  } catch (...) {
    return -1;
  }
  return 0;
}

PyObject *namemap_get(const namemap *m, uint64_t key) {
  if (m == nullptr) return nullptr;
  auto it = m->table.find(key);
  return it == m->table.end() ? nullptr : it->second;
}

int namemap_has(const namemap *m, uint64_t key) {
  return m != nullptr && m->table.find(key) != m->table.end() ? 1 : 0;
}

int namemap_del(namemap *m, uint64_t key) {
  if (m == nullptr) return -1;
  auto it = m->table.find(key);
  if (it == m->table.end()) return -1;
  // Erase before releasing: the release may run arbitrary code, which must
  // not find an entry pointing at a dead object.
  // Erasing by key: erasing by position would also look for the next filled
  // slot, a scan that makes dropping many names quadratic.
  PyObject *obj = it->second;
  m->table.erase(key);
  Py_XDECREF(obj);
  return 0;
}

size_t namemap_size(const namemap *m) { return m == nullptr ? 0 : m->table.size(); }

void namemap_free(namemap **handle) {
  if (handle == nullptr) return;
  delete *handle;
  *handle = nullptr;
}
