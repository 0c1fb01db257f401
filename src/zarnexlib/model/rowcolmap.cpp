// rowcolmap: serial -> row, column or set index inside one problem, walked in
// ascending key order.
#include "model/sidemaps.h"

#include <map>

using rowcol_tree = std::map<uint64_t, int64_t>;

struct rowcolmap {
  rowcol_tree tree;
};

struct rowcolmap_cursor {
  rowcol_tree::const_iterator it;
};

rowcolmap *rowcolmap_new() { return new (std::nothrow) rowcolmap(); }

int rowcolmap_set(rowcolmap *m, uint64_t key, int64_t index) {
  if (m == nullptr) return -1;
  try {
    m->tree.insert_or_assign(key, index);
  } catch (...) {
    return -1;
  }
  return 0;
}

int rowcolmap_get(const rowcolmap *m, uint64_t key, int64_t *index) {
  if (m == nullptr) return -1;
  auto it = m->tree.find(key);
  if (it == m->tree.end()) return -1;
  if (index != nullptr) *index = it->second;
  return 0;
}

int rowcolmap_has(const rowcolmap *m, uint64_t key) {
  return m != nullptr && m->tree.contains(key) ? 1 : 0;
}

int rowcolmap_del(rowcolmap *m, uint64_t key) {
  if (m != nullptr) m->tree.erase(key);
  return 0;
}

size_t rowcolmap_size(const rowcolmap *m) { return m == nullptr ? 0 : m->tree.size(); }

int rowcolmap_next(const rowcolmap *m, uint64_t *key, int64_t *index, rowcolmap_cursor **cursor) {
  return zrnx_maps::cursor_next(m == nullptr ? nullptr : &m->tree, cursor, [&](const auto &kv) {
    if (key != nullptr) *key = kv.first;
    if (index != nullptr) *index = kv.second;
  });
}

void rowcolmap_iter_free(rowcolmap_cursor **cursor) { zrnx_maps::cursor_free(cursor); }

int rowcolmap_copy(rowcolmap **out, const rowcolmap *src) {
  if (out == nullptr) return -1;
  *out = nullptr;
  if (src == nullptr) return -1;
  try {
    *out = new rowcolmap{src->tree};
  } catch (...) {
    return -1;
  }
  return 0;
}

void rowcolmap_clear(rowcolmap *m) {
  if (m != nullptr) m->tree.clear();
}

void rowcolmap_free(rowcolmap **handle) {
  if (handle == nullptr) return;
  delete *handle;
  *handle = nullptr;
}
