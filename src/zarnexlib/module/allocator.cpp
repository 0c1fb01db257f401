/*
 * Sends every allocation through the table of operations of the heap it is given: the three public
 * functions only forward to that table with the heap's context. Both heaps wrap malloc, realloc
 * and free and differ only in whether a failure raises MemoryError and in the kind they report.
 * Neither heap's functions use the context pointer.
 */
#include "module/allocator.h"

#include <Python.h>

#include <cstdlib>

namespace {

// Raises MemoryError only on a thread that holds the interpreter lock: the
// allocator is also used from solver threads, where no Python error can be set.
void raise_if_locked() {
  if (PyGILState_Check()) PyErr_NoMemory();
}

template <bool Raise>
int heap_alloc(void *, size_t size, void **out) {
  void *p = std::malloc(size);
  // malloc(0) may return null; with size 0 that counts as success and *out is whatever malloc
  // gave.
  if (p == nullptr && size != 0) {
    *out = nullptr;
    if (Raise) raise_if_locked();
    return -1;
  }
  *out = p;
  return 0;
}

template <bool Raise>
int heap_realloc(void *, void **inout, size_t size) {
  // On failure realloc leaves the old block intact and *inout still points to it, which
  // zo_Block::resize relies on to keep the old block.
  void *p = std::realloc(*inout, size);
  if (p == nullptr && size != 0) {
    if (Raise) raise_if_locked();
    return -1;
  }
  *inout = p;
  return 0;
}

int heap_free(void *, void **inout) {
  std::free(*inout);
  *inout = nullptr;
  return 0;
}

int default_kind(void *) { return 0; }
int system_kind(void *) { return 1; }

const zo_MemoryHeapOps default_ops = {heap_alloc<true>, heap_realloc<true>, heap_free, default_kind};
const zo_MemoryHeapOps system_ops = {heap_alloc<false>, heap_realloc<false>, heap_free, system_kind};

zo_MemoryHeap default_heap = {&default_ops, nullptr};
zo_MemoryHeap system_heap = {&system_ops, nullptr};

}  // namespace

zo_MemoryHeap *zo_MemoryAllocator_DefaultHeap = &default_heap;
zo_MemoryHeap *zo_MemoryAllocator_SystemHeap = &system_heap;

int zo_MemoryAllocator_Alloc_Untyped(zo_MemoryHeap *heap, size_t size, void **out) {
  return heap->ops->alloc(heap->ctx, size, out);
}

int zo_MemoryAllocator_Realloc_Untyped(zo_MemoryHeap *heap, void **inout, size_t size) {
  return heap->ops->realloc(heap->ctx, inout, size);
}

int zo_MemoryAllocator_Free_Untyped(zo_MemoryHeap *heap, void **inout) {
  // A null block is a success that never reaches the heap's free function.
  if (*inout == nullptr) return 0;
  return heap->ops->free(heap->ctx, inout);
}
