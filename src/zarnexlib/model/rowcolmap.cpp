// rowcolmap: serial -> row, column or set index inside one problem, walked in
// ascending key order.
//
// Deleting rows or columns moves every later index down.  Rewriting each
// entry on every deletion would make single deletions cost the whole map, so
// the map keeps the indices it stored and, beside them, the sorted list of
// stored indices that were removed since the last rewrite: an index as
// callers see it is the stored one less the removed ones below it.  The
// entries are rewritten once that list grows past a fraction of the map.
#include "model/sidemaps.h"

#include <algorithm>
#include <map>
#include <vector>

using rowcol_tree = std::map<uint64_t, int64_t>;

struct rowcolmap {
  rowcol_tree tree;
  std::vector<int64_t> removed;  // stored indices, ascending, distinct

  int64_t current(int64_t stored) const {
    return stored - (std::lower_bound(removed.begin(), removed.end(), stored) - removed.begin());
  }
  // The stored index that reads as `index`: index + j for the first j
  // with removed[j] - j > index (removed[j] - j never decreases).
  int64_t stored(int64_t index) const {
    size_t lo = 0, hi = removed.size();
    while (lo < hi) {
      size_t mid = lo + (hi - lo) / 2;
      if (removed[mid] - static_cast<int64_t>(mid) <= index)
        lo = mid + 1;
      else
        hi = mid;
    }
    return index + static_cast<int64_t>(lo);
  }
  void rewrite() {
    if (removed.empty()) return;
    for (auto &kv : tree) kv.second = current(kv.second);
    removed.clear();
  }
};

struct rowcolmap_cursor {
  rowcol_tree::const_iterator it;
};

rowcolmap *rowcolmap_new() { return new (std::nothrow) rowcolmap(); }

int rowcolmap_set(rowcolmap *m, uint64_t key, int64_t index) {
  if (m == nullptr) return -1;
  try {
    m->tree.insert_or_assign(key, m->stored(index));
  } catch (...) {
    return -1;
  }
  return 0;
}

int rowcolmap_get(const rowcolmap *m, uint64_t key, int64_t *index) {
  if (m == nullptr) return -1;
  auto it = m->tree.find(key);
  if (it == m->tree.end()) return -1;
  if (index != nullptr) *index = m->current(it->second);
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
    if (index != nullptr) *index = m->current(kv.second);
  });
}

void rowcolmap_iter_free(rowcolmap_cursor **cursor) { zrnx_maps::cursor_free(cursor); }

int rowcolmap_copy(rowcolmap **out, const rowcolmap *src) {
  if (out == nullptr) return -1;
  *out = nullptr;
  if (src == nullptr) return -1;
  try {
    *out = new rowcolmap{src->tree, src->removed};
  } catch (...) {
    return -1;
  }
  return 0;
}

void rowcolmap_clear(rowcolmap *m) {
  if (m == nullptr) return;
  m->tree.clear();
  m->removed.clear();
}

int rowcolmap_remove_indices(rowcolmap *m, const int *indices, size_t n) {
  if (m == nullptr) return -1;
  try {
    std::vector<int64_t> gone;
    gone.reserve(n);
    for (size_t i = 0; i < n; ++i) gone.push_back(m->stored(indices[i]));
    std::vector<int64_t> merged;
    merged.reserve(m->removed.size() + gone.size());
    std::merge(m->removed.begin(), m->removed.end(), gone.begin(), gone.end(), std::back_inserter(merged));
    m->removed.swap(merged);
    if (m->removed.size() > 64 && m->removed.size() * 8 > m->tree.size()) m->rewrite();
  } catch (...) {
    return -1;
  }
  return 0;
}

void rowcolmap_free(rowcolmap **handle) {
  if (handle == nullptr) return;
  delete *handle;
  *handle = nullptr;
}
