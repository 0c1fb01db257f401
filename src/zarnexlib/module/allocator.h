// The module's allocator: two heaps behind one small interface, used for every
// temporary array, plus a scope guard that frees a block on every path.
#pragma once

#include <cstddef>

struct zo_MemoryHeapOps {
  int (*alloc)(void *ctx, size_t size, void **out);
  int (*realloc)(void *ctx, void **inout, size_t size);
  int (*free)(void *ctx, void **inout);
  int (*kind)(void *ctx);  // 0 for the default heap, 1 for the system heap
};

struct zo_MemoryHeap {
  const zo_MemoryHeapOps *ops;
  void *ctx;
};

// The default heap raises MemoryError when a request fails on a thread that
// holds the interpreter lock; the system heap only reports -1.
extern zo_MemoryHeap *zo_MemoryAllocator_DefaultHeap;
extern zo_MemoryHeap *zo_MemoryAllocator_SystemHeap;

int zo_MemoryAllocator_Alloc_Untyped(zo_MemoryHeap *heap, size_t size, void **out);
int zo_MemoryAllocator_Realloc_Untyped(zo_MemoryHeap *heap, void **inout, size_t size);
int zo_MemoryAllocator_Free_Untyped(zo_MemoryHeap *heap, void **inout);

// Owns one block of the default heap for a scope: the block is freed when the
// guard goes out of scope unless release() hands it on.
template <typename T>
class zo_Block {
 public:
  zo_Block() = default;
  explicit zo_Block(zo_MemoryHeap *heap) : heap_(heap) {}
  zo_Block(const zo_Block &) = delete;
  zo_Block &operator=(const zo_Block &) = delete;
  ~zo_Block() { reset(); }

  // Allocates room for n elements; false (with MemoryError set) on failure.
  bool alloc(size_t n) {
    reset();
    void *p = nullptr;
    if (zo_MemoryAllocator_Alloc_Untyped(heap_, n * sizeof(T), &p) != 0) return false;
    ptr_ = static_cast<T *>(p);
    return true;
  }
  // Grows or shrinks to n elements; on failure the old block stays.
  bool resize(size_t n) {
    void *p = ptr_;
    if (zo_MemoryAllocator_Realloc_Untyped(heap_, &p, n * sizeof(T)) != 0) return false;
    ptr_ = static_cast<T *>(p);
    return true;
  }
  void reset() {
    void *p = ptr_;
    zo_MemoryAllocator_Free_Untyped(heap_, &p);
    ptr_ = nullptr;
  }
  T *release() {
    T *p = ptr_;
    ptr_ = nullptr;
    return p;
  }
  T *get() const { return ptr_; }
  T &operator[](size_t i) const { return ptr_[i]; }

 private:
  zo_MemoryHeap *heap_ = zo_MemoryAllocator_DefaultHeap;
  T *ptr_ = nullptr;
};
