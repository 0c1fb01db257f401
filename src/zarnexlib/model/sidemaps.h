// The side containers of the extension: bound and name maps keyed by serial
// number, row/column index maps, ordered integer sets and the map of user
// functions a problem has registered.
//
// Every container is an opaque handle behind C-style functions named
// <type>_<operation>.  Status results are 0 for success and -1 for failure or
// "not found"; "has" results are 1 or 0.  No function throws: allocation
// failures come back as -1 or a null handle, and no Python exception is set
// unless a comment says so.  The containers take no locks; callers hold the
// interpreter lock.
//
// Walkable containers share one cursor protocol.  The caller keeps a cursor
// handle initialised to null and calls <type>_next repeatedly:
//
//   rowcolmap_cursor *cur = nullptr;
//   uint64_t key; int64_t index;
//   while (rowcolmap_next(map, &key, &index, &cur) == 1) { ... }
//
// The first call allocates the cursor and positions it at the smallest key.
// Each call that finds an element writes it out and returns 1; the call that
// reaches the end frees the cursor, nulls the handle and returns 0.  A cursor
// that cannot be allocated gives -1 with the handle left null, so loops must
// test for 1, not for non-zero.  A loop left early calls <type>_iter_free.
// The container must not change while one of its cursors is open.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <new>

// ---------------------------------------------------------------------------
// boundmap: unsigned 64-bit serial -> double, hash map.
struct boundmap;

boundmap *boundmap_new();
// Inserts or overwrites; -1 when the table cannot grow.
int boundmap_set(boundmap *m, uint64_t key, double value);
// The stored value; NaN for a key that is not present.
double boundmap_get(const boundmap *m, uint64_t key);
int boundmap_has(const boundmap *m, uint64_t key);
// Erases the key if present; absent keys are ignored.  Always 0.
int boundmap_del(boundmap *m, uint64_t key);
size_t boundmap_size(const boundmap *m);
// Destroys the map and nulls the handle; a null handle is accepted.
void boundmap_free(boundmap **handle);

// ---------------------------------------------------------------------------
// namemap: unsigned 64-bit serial -> Python object, hash map.
//
// set stores the object without taking a reference: the caller hands over a
// reference it already owns, and has released the previous value itself.
// del releases the stored reference.  free leaves the stored objects alone.
struct namemap;

namemap *namemap_new();
// Inserts or overwrites the pointer; -1 when the table cannot grow (the
// caller keeps its reference then).
int namemap_set(namemap *m, uint64_t key, PyObject *obj);
// The stored object as a borrowed reference; null for an absent key.
PyObject *namemap_get(const namemap *m, uint64_t key);
int namemap_has(const namemap *m, uint64_t key);
// Erases the entry and releases the reference it held; -1 (and nothing done)
// for an absent key.
int namemap_del(namemap *m, uint64_t key);
size_t namemap_size(const namemap *m);
void namemap_free(namemap **handle);

// ---------------------------------------------------------------------------
// rowcolmap: unsigned 64-bit key -> signed 64-bit index (a hash table; walks
// visit the keys in ascending order).
struct rowcolmap;
struct rowcolmap_cursor;

rowcolmap *rowcolmap_new();
int rowcolmap_set(rowcolmap *m, uint64_t key, int64_t index);
// 0 and the index, or -1 when the key is absent.
int rowcolmap_get(const rowcolmap *m, uint64_t key, int64_t *index);
int rowcolmap_has(const rowcolmap *m, uint64_t key);
// Enters key -> index unless the key is there already, in one lookup: 0 when
// entered, 1 when present (the map unchanged), -1 when out of memory.
int rowcolmap_add(rowcolmap *m, uint64_t key, int64_t index);
// Makes room for n more pairs at once, so that a batch of n entries does not
// rehash the table as it grows.  0, or -1 when out of memory.
int rowcolmap_reserve(rowcolmap *m, size_t n);
// Erases the key if present; absent keys are ignored.  Always 0.
int rowcolmap_del(rowcolmap *m, uint64_t key);
size_t rowcolmap_size(const rowcolmap *m);
int rowcolmap_next(const rowcolmap *m, uint64_t *key, int64_t *index, rowcolmap_cursor **cursor);
void rowcolmap_iter_free(rowcolmap_cursor **cursor);
// A new map with the same pairs in *out; -1 (and *out null) on failure.
int rowcolmap_copy(rowcolmap **out, const rowcolmap *src);
// Removes all pairs and keeps the map.
void rowcolmap_clear(rowcolmap *m);
// The indices (ascending, distinct, as get returns them) are gone: every
// index above one of them reads one lower per removed index below it.  Their
// keys must be erased by the caller.  Cheap per call; 0, or -1 when out of
// memory (nothing changed).
int rowcolmap_remove_indices(rowcolmap *m, const int *indices, size_t n);
void rowcolmap_free(rowcolmap **handle);

// ---------------------------------------------------------------------------
// indexset: ordered set of signed 64-bit integers.
struct indexset;
struct indexset_cursor;

indexset *indexset_new();
// Inserts a value not yet present; a present value is left alone.  0, or -1
// when memory is exhausted.
int indexset_add(indexset *s, int64_t value);
int indexset_has(const indexset *s, int64_t value);
// Removes the value if present; absent values are ignored.  Always 0.
int indexset_del(indexset *s, int64_t value);
size_t indexset_size(const indexset *s);
int indexset_next(const indexset *s, int64_t *value, indexset_cursor **cursor);
void indexset_iter_free(indexset_cursor **cursor);
int indexset_copy(indexset **out, const indexset *src);
void indexset_free(indexset **handle);

// ---------------------------------------------------------------------------
// userfuncmap: the user functions a problem has registered with the solver,
// keyed by the Python callable (ordered by address; records under one
// callable keep their insertion order).
struct userfunc_record {
  void *owner;         // the owning problem's solver-side data (opaque here)
  PyObject *callable;  // the Python function; the map holds one reference
  int32_t nargs;       // number of arguments the function was registered with
  int32_t index;       // the solver's index of the function, -1 until registered
};

struct userfuncmap;

// Null when memory is exhausted (no exception set).
userfuncmap *userfuncmap_new();
// A record from the module's default heap with the given fields; takes no
// reference to the callable.  Null with MemoryError set on failure.
userfunc_record *userfuncmap_newrecord(void *owner, PyObject *callable, int32_t nargs);
// Frees a record that was never added to a map.  Null-safe; nulls the handle.
void userfuncmap_freerecord(userfunc_record **record);
// Stores the record under its callable and takes one reference to the
// callable; the map owns the record from then on.  -1 when memory is
// exhausted (no reference taken, the record stays the caller's).
int userfuncmap_add(userfuncmap *m, userfunc_record *record);
// The first record stored under callable whose argument count is nargs, or
// null.
userfunc_record *userfuncmap_get(const userfuncmap *m, PyObject *callable, int32_t nargs);
size_t userfuncmap_size(const userfuncmap *m);
// Calls fn(record, ctx) for every record in key order; stops at and
// returns the first nonzero result of fn, else 0.  A null map is empty.
int userfuncmap_each(const userfuncmap *m, int (*fn)(userfunc_record *record, void *ctx), void *ctx);
// Releases every record (its callable reference and its memory) in key
// order, then the map; nulls the handle; a null handle is accepted.
void userfuncmap_free(userfuncmap **handle);

// ---------------------------------------------------------------------------
// Shared by the container sources: one step of the cursor protocol over a
// standard container.  Cursor is the container's cursor struct, holding a
// const_iterator named it; emit receives the element found.
namespace zrnx_maps {

template <typename Cursor, typename Container, typename Emit>
int cursor_next(const Container *c, Cursor **cursor, Emit &&emit) {
  if (cursor == nullptr) return -1;
  if (*cursor == nullptr) {
    if (c == nullptr || c->empty()) return 0;
    *cursor = new (std::nothrow) Cursor{c->begin()};
    if (*cursor == nullptr) return -1;
  }
  if (c == nullptr || (*cursor)->it == c->end()) {
    delete *cursor;
    *cursor = nullptr;
    return 0;
  }
  emit(*(*cursor)->it);
  ++(*cursor)->it;
  return 1;
}

template <typename Cursor>
void cursor_free(Cursor **cursor) {
  if (cursor == nullptr) return;
  delete *cursor;
  *cursor = nullptr;
}

}  // namespace zrnx_maps
