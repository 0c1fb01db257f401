// userfuncmap: the user functions one problem has registered with the solver,
// found again by their Python callable and argument count.
#include "model/sidemaps.h"

#include <functional>
#include <map>

#include "module/allocator.h"

// std::multimap inserts at the end of a run of equal keys, so the records of
// one callable stay in the order they were added.
using userfunc_tree = std::multimap<PyObject *, userfunc_record *, std::less<PyObject *>>;

struct userfuncmap {
  userfunc_tree tree;
};

userfuncmap *userfuncmap_new() { return new (std::nothrow) userfuncmap(); }

userfunc_record *userfuncmap_newrecord(void *owner, PyObject *callable, int32_t nargs) {
  void *p = nullptr;
  if (zo_MemoryAllocator_Alloc_Untyped(zo_MemoryAllocator_DefaultHeap, sizeof(userfunc_record), &p) != 0)
    return nullptr;
  auto *rec = static_cast<userfunc_record *>(p);
  rec->owner = owner;
  rec->callable = callable;
  rec->nargs = nargs;
  rec->index = -1;
  return rec;
}

void userfuncmap_freerecord(userfunc_record **record) {
  if (record == nullptr) return;
  void *p = *record;
  zo_MemoryAllocator_Free_Untyped(zo_MemoryAllocator_DefaultHeap, &p);
  *record = nullptr;
}

int userfuncmap_add(userfuncmap *m, userfunc_record *record) {
  if (m == nullptr || record == nullptr || record->callable == nullptr) return -1;
  try {
    m->tree.emplace(record->callable, record);
  } catch (...) {
    return -1;
  }
  Py_INCREF(record->callable);
  return 0;
}

userfunc_record *userfuncmap_get(const userfuncmap *m, PyObject *callable, int32_t nargs) {
  if (m == nullptr) return nullptr;
  auto [first, last] = m->tree.equal_range(callable);
  for (auto it = first; it != last; ++it)
    if (it->second->nargs == nargs) return it->second;
  return nullptr;
}

size_t userfuncmap_size(const userfuncmap *m) { return m == nullptr ? 0 : m->tree.size(); }

int userfuncmap_each(const userfuncmap *m, int (*fn)(userfunc_record *record, void *ctx), void *ctx) {
  if (m == nullptr) return 0;
  for (const auto &[callable, record] : m->tree)
    if (int r = fn(record, ctx); r != 0) return r;
  return 0;
}

void userfuncmap_free(userfuncmap **handle) {
  if (handle == nullptr || *handle == nullptr) return;
  // Detach the map first: releasing a callable may run arbitrary code, which
  // must not reach a half-destroyed map through the handle.
  userfuncmap *m = *handle;
  *handle = nullptr;
  for (auto &[callable, record] : m->tree) {
    Py_DECREF(callable);
    userfunc_record *rec = record;
    userfuncmap_freerecord(&rec);
  }
  delete m;
}
