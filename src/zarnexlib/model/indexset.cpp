// indexset: an ordered set of integers; expressions keep in one the serials of
// the variables that have entered their quadratic part.
#include "model/sidemaps.h"

#include <set>

using index_tree = std::set<int64_t>;

// std::set keeps the values ascending and stores each value once.
struct indexset {
  index_tree tree;
};

struct indexset_cursor {
  index_tree::const_iterator it;
};

// Null when allocation fails.
indexset *indexset_new() { return new (std::nothrow) indexset(); }

// Adding a value already present changes nothing and gives 0; a null set gives -1.
int indexset_add(indexset *s, int64_t value) {
  if (s == nullptr) return -1;
  try {
    s->tree.insert(value);
  } catch (...) {
    return -1;
  }
  return 0;
}

// A null set contains nothing.
int indexset_has(const indexset *s, int64_t value) {
  return s != nullptr && s->tree.contains(value) ? 1 : 0;
}

// Erasing an absent value, or from a null set, still gives 0.
int indexset_del(indexset *s, int64_t value) {
  if (s != nullptr) s->tree.erase(value);
  return 0;
}

size_t indexset_size(const indexset *s) { return s == nullptr ? 0 : s->tree.size(); }

int indexset_next(const indexset *s, int64_t *value, indexset_cursor **cursor) {
  return zrnx_maps::cursor_next(s == nullptr ? nullptr : &s->tree, cursor, [&](int64_t v) {
    if (value != nullptr) *value = v;
  });
}

void indexset_iter_free(indexset_cursor **cursor) { zrnx_maps::cursor_free(cursor); }

// *out is null after any failure, including a null source.
int indexset_copy(indexset **out, const indexset *src) {
  if (out == nullptr) return -1;
  *out = nullptr;
  if (src == nullptr) return -1;
  try {
    *out = new indexset{src->tree};
  } catch (...) {
    return -1;
  }
  return 0;
}

// The handle is nulled, so a second free does nothing.
void indexset_free(indexset **handle) {
  if (handle == nullptr) return;
  delete *handle;
  *handle = nullptr;
}
