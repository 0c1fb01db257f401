// Conversion between the Python arguments of the bound problem methods and the
// plain C arrays of the solver library: index and value arrays in, output
// lists out.
//
// Every function runs with the interpreter lock held and reports failure as
// -1 (or null) with a Python exception set.  Arrays handed out come from the
// module's default heap; the caller owns them and frees each one on every
// path (conv_array below does that for a scope).
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "module/allocator.h"

struct problem_s;

// Element kinds: one code per C element type and Python item it stands for.
// The same codes describe input arrays and output lists.
enum conv_kind : int {
  CONV_ROW = 0,     // int32 row index: constraint of the problem, integer or row name
  CONV_COL = 1,     // int32 column index: var of the problem, integer or column name
  CONV_SET = 2,     // int32 set index: sos of the problem, integer or set name
  CONV_INT = 3,     // int32
  CONV_INT64 = 4,   // int64
  CONV_DBL = 5,     // double
  CONV_CHAR = 6,    // char from a one-character str
  CONV_BYTE = 7,    // char from an integer (low 8 bits)
  CONV_STRING = 8,  // const char * to a NUL-terminated UTF-8 string
  CONV_CUT = 9,     // opaque cut handle held by a poolcut object
  CONV_OBJECT = 10, // opaque pointer held by a zrnxobject
  CONV_ROWCOL = 11, // output only: combined row-or-column index
};

// Bytes per element of an input kind (0 to 10); 0 for any other code.
size_t conv_elem_size(int kind);

// True for the objects that count as integers here: Python int (bool
// included) and NumPy signed integer scalars of 8, 16, 32 and 64 bits.
bool conv_is_integer(PyObject *obj);

// One object to one index of kind 0 to 3: an integer, a name (kinds 0 to 2,
// looked up in the problem's row, column or set names) or a modelling object
// of the kind (looked up in the problem's index maps).  0 or -1.
int ObjInt2int(PyObject *obj, problem_s *problem, int *index, int kind);

// One Python collection (list, tuple, iterator or other sequence such as a
// NumPy array) to a new C array of the kind, in *out.
//
// expected (may be null) is the length the array must have: a negative value
// means not known yet, in which case the length found is stored.  A known
// length that differs raises "Mismatched lengths in arguments".  None or null
// gives a null array and leaves expected alone.
//
// For kind 8 the block holds the pointer array followed by copies of the
// strings, so it stays valid after the Python objects are gone.
// 0 or -1 (*out null, nothing left allocated).
int conv_obj2arr(problem_s *problem, int64_t *expected, PyObject *obj, void **out, int kind);

// A packed name buffer of at least nwanted names (each UTF-8 followed by a
// NUL) from a list, tuple, sequence or iterator of str.  Lists, tuples and
// sequences contribute every item; iterators stop at nwanted.  *out is null
// when nwanted is 0.  size (may be null) receives the bytes used.  0 or -1.
int conv_names2arr(problem_s *problem, PyObject *obj, int64_t nwanted, char **out, size_t *size = nullptr);

// Writes length elements of arr (of the kind, 0 to 11) into the caller's
// output list: existing items are replaced, missing ones appended, surplus
// ones removed.  A null array or a null/None list does nothing.  0 or a
// negative value.
int conv_arr2obj(problem_s *problem, int64_t length, const void *arr, PyObject *list, int kind);

// NEW reference to the object at a combined index: rows first (constraints,
// or the plain index for spare rows and rows without an object), then, after
// the spare rows, columns (variables).  Null with an error set.
PyObject *convSeqToRowCol(problem_s *problem, int64_t index);

// Cut handles (kind 9) are carried by the poolcut type, which installs these
// functions when it is set up.  Until then kind 9 is refused.
struct conv_cut_hooks {
  bool (*check)(PyObject *obj);     // is obj a poolcut?
  void *(*handle)(PyObject *obj);   // the handle it holds
  PyObject *(*create)(void *handle); // NEW poolcut holding the handle
};
void conv_set_cut_hooks(const conv_cut_hooks *hooks);
const conv_cut_hooks *conv_get_cut_hooks();

// Owns one converted array for a scope and frees it from the default heap on
// every path:
//
//   conv_array rowind;
//   if (conv_obj2arr(p, &n, obj, rowind.out(), CONV_ROW) != 0) return nullptr;
//   call(..., rowind.as<int>());
class conv_array {
 public:
  conv_array() = default;
  conv_array(const conv_array &) = delete;
  conv_array &operator=(const conv_array &) = delete;
  ~conv_array() { reset(); }

  // Frees any block held and returns the slot a converter fills.
  void **out() {
    reset();
    return &ptr_;
  }
  template <typename T>
  T *as() const {
    return static_cast<T *>(ptr_);
  }
  void *get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  void reset() { zo_MemoryAllocator_Free_Untyped(zo_MemoryAllocator_DefaultHeap, &ptr_); }

 private:
  void *ptr_ = nullptr;
};

// Internal module function `_convert_test` (used by the test suite only):
// runs one converter on its arguments and returns what it produced.
PyObject *zarnexmod__convert_test(PyObject *self, PyObject *args, PyObject *kwargs);
