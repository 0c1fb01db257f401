// rowcolmap: serial -> row, column or set index inside one problem.  Looked
// up once per term of every row a problem takes in, so the pairs live in a
// flat hash table; the rare walks (copies, tests) visit the keys in
// ascending order from a sorted snapshot.
//
// Deleting rows or columns moves every later index down.  Rewriting each
// entry on every deletion would make single deletions cost the whole map, so
// the map keeps the indices it stored and, beside them, the sorted list of
// stored indices that were removed since the last rewrite: an index as
// callers see it is the stored one less the removed ones below it.  The
// entries are rewritten once that list grows past a fraction of the map.
#include "model/sidemaps.h"

#include <tsl/robin_map.h>

#include <algorithm>
#include <utility>
#include <vector>

struct rowcolmap {
  tsl::robin_map<uint64_t, int64_t> table;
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
    for (auto it = table.begin(); it != table.end(); ++it) it.value() = current(it->second);
    removed.clear();
  }
};

// A walk: the pairs as callers see them, sorted by key when the walk began.
struct rowcolmap_cursor {
  std::vector<std::pair<uint64_t, int64_t>> pairs;
  size_t at = 0;
};

rowcolmap *rowcolmap_new() {
  rowcolmap *m = new (std::nothrow) rowcolmap();
  // Serials are mostly consecutive, so they spread over the buckets with
  // few collisions even when the table is fuller than the default half:
  // a large batch then takes less than half the memory.
  if (m != nullptr) m->table.max_load_factor(0.8f);
  return m;
}

int rowcolmap_set(rowcolmap *m, uint64_t key, int64_t index) {
  if (m == nullptr) return -1;
  try {
    m->table.insert_or_assign(key, m->stored(index));
  } catch (...) {
    return -1;
  }
  return 0;
}

int rowcolmap_add(rowcolmap *m, uint64_t key, int64_t index) {
  if (m == nullptr) return -1;
  try {
    return m->table.try_emplace(key, m->stored(index)).second ? 0 : 1;
  } catch (...) {
    return -1;
  }
}

int rowcolmap_reserve(rowcolmap *m, size_t n) {
  if (m == nullptr) return -1;
  try {
    // The table rebuilds itself on every reserve: only when the batch
    // would take it past its load limit (the bucket count then at least
    // doubles, so calls of one entry each stay cheap).
    size_t want = m->table.size() + n;
    if (static_cast<double>(want) > static_cast<double>(m->table.bucket_count()) * m->table.max_load_factor())
      m->table.reserve(want);
  } catch (...) {
    return -1;
  }
  return 0;
}

int rowcolmap_get(const rowcolmap *m, uint64_t key, int64_t *index) {
  if (m == nullptr) return -1;
  auto it = m->table.find(key);
  if (it == m->table.end()) return -1;
  if (index != nullptr) *index = m->current(it->second);
  return 0;
}

int rowcolmap_has(const rowcolmap *m, uint64_t key) {
  return m != nullptr && m->table.find(key) != m->table.end() ? 1 : 0;
}

int rowcolmap_del(rowcolmap *m, uint64_t key) {
  if (m != nullptr) m->table.erase(key);
  return 0;
}

size_t rowcolmap_size(const rowcolmap *m) { return m == nullptr ? 0 : m->table.size(); }

int rowcolmap_next(const rowcolmap *m, uint64_t *key, int64_t *index, rowcolmap_cursor **cursor) {
  if (cursor == nullptr) return -1;
  if (*cursor == nullptr) {
    if (m == nullptr || m->table.empty()) return 0;
    try {
      auto *c = new rowcolmap_cursor();
      c->pairs.reserve(m->table.size());
      for (const auto &kv : m->table) c->pairs.emplace_back(kv.first, m->current(kv.second));
      std::sort(c->pairs.begin(), c->pairs.end());
      *cursor = c;
    } catch (...) {
      return -1;
    }
  }
  rowcolmap_cursor *c = *cursor;
  if (c->at == c->pairs.size()) {
    delete c;
    *cursor = nullptr;
    return 0;
  }
  if (key != nullptr) *key = c->pairs[c->at].first;
  if (index != nullptr) *index = c->pairs[c->at].second;
  ++c->at;
  return 1;
}

void rowcolmap_iter_free(rowcolmap_cursor **cursor) {
  if (cursor == nullptr) return;
  delete *cursor;
  *cursor = nullptr;
}

int rowcolmap_copy(rowcolmap **out, const rowcolmap *src) {
  if (out == nullptr) return -1;
  *out = nullptr;
  if (src == nullptr) return -1;
  try {
    *out = new rowcolmap{src->table, src->removed};
  } catch (...) {
    return -1;
  }
  return 0;
}

void rowcolmap_clear(rowcolmap *m) {
  if (m == nullptr) return;
  m->table.clear();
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
    if (m->removed.size() > 64 && m->removed.size() * 8 > m->table.size()) m->rewrite();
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
