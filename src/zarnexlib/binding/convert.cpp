// Single indices and input arrays: Python objects to the solver's C arrays.
#include "binding/convert.h"

#include <climits>
#include <cstring>
#include <vector>

#include "model/constraint.h"
#include "model/sidemaps.h"
#include "model/sos.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "module/wrappers.h"
#include "problem/problem.h"
#include "zrnx.h"

namespace {

// NumPy's signed integer scalar types (signed char, short, int, long), looked
// up once NumPy has been imported by someone: before that no object can be
// one of them.  The type objects are kept for the life of the process.
struct numpy_int_types {
  bool loaded = false;
  PyTypeObject *types[4] = {};
};
numpy_int_types np_ints;

bool load_numpy_int_types() {
  if (np_ints.loaded) return true;
  PyObject *type, *value, *tb;
  PyErr_Fetch(&type, &value, &tb);
  PyRef name(PyUnicode_FromString("numpy"));
  PyRef np(name ? PyImport_GetModule(name.get()) : nullptr);
  if (np) {
    static const char *const names[] = {"int8", "int16", "int32", "int64"};
    bool ok = true;
    PyTypeObject *found[4] = {};
    for (int i = 0; ok && i < 4; ++i) {
      PyObject *t = PyObject_GetAttrString(np.get(), names[i]);
      ok = t != nullptr && PyType_Check(t);
      if (ok) found[i] = reinterpret_cast<PyTypeObject *>(t);
      else Py_XDECREF(t);
    }
    if (ok) {
      for (int i = 0; i < 4; ++i) np_ints.types[i] = found[i];
      np_ints.loaded = true;
    } else {
      for (PyTypeObject *t : found) Py_XDECREF(t);
    }
  }
  PyErr_Clear();
  PyErr_Restore(type, value, tb);
  return np_ints.loaded;
}

const conv_cut_hooks *cut_hooks = nullptr;

// Raises the interpreter's wording for an object that is not an integer.
int not_an_integer(PyObject *obj) {
  PyErr_Format(PyExc_TypeError, "'%.200s' object cannot be interpreted as an integer", Py_TYPE(obj)->tp_name);
  return -1;
}

int need_problem(problem_s *p) {
  if (p == nullptr) {
    PyErr_SetString(zpy_interf_exc, "Converting indices requires a problem");
    return -1;
  }
  return 0;
}

// The row, column or set that a name stands for, through the library.
int index_of_name(PyObject *obj, problem_s *p, int *index, int kind) {
  if (need_problem(p) != 0 || checkProblemIsInitialized(p) != 0) return -1;
  // Held for the call: the name's bytes live in the object and the call runs
  // without the interpreter lock.
  PyRef keep = PyRef::borrow(obj);
  const char *name = PyUnicode_Check(obj) ? PyUnicode_AsUTF8(obj) : PyBytes_AsString(obj);
  if (name == nullptr) return -1;
  // Set names are looked up among the set names, not the column names.
  int type = kind == CONV_ROW ? 1 : kind == CONV_COL ? 2 : 3;
  int found = -1;
  if (zrnxapi::CallLib(ZRNXgetindex, p->prob, type, name, &found) != 0) {
    setZrnxErrIfNull(reinterpret_cast<PyObject *>(p), nullptr);
    return -1;
  }
  *index = found;
  return 0;
}

// The index of a modelling object in one of the problem's index maps.
int index_in_map(rowcolmap *map, uint64_t serial, int *index) {
  int64_t found = -1;
  if (map == nullptr || rowcolmap_get(map, serial, &found) != 0) return -1;
  *index = static_cast<int>(found);
  return 0;
}

// ---- walking a collection ----------------------------------------------------------

// A collection classified for reading: items by position (list, tuple, or a
// fast-sequence copy of another sequence) or one by one (iterator).
struct conv_source {
  PyRef seq;          // the list or tuple read in place, the fast copy, or the iterator
  Py_ssize_t n = -1;  // number of items; -1 for an iterator
  bool iterator = false;
};

// Classifies obj: list, tuple, iterator, other sequence, in that order.  Sets
// no error on failure; the caller raises its own message.
bool classify(PyObject *obj, conv_source *src) {
  if (PyList_Check(obj) || PyTuple_Check(obj)) {
    src->seq = PyRef::borrow(obj);
    src->n = PySequence_Fast_GET_SIZE(obj);
    return true;
  }
  if (PyIter_Check(obj)) {
    src->seq = PyRef::borrow(obj);
    src->iterator = true;
    return true;
  }
  if (PySequence_Check(obj)) {
    Py_ssize_t n = PySequence_Size(obj);
    if (n < 0) {
      PyErr_Clear();
      return false;
    }
    src->n = n;
    return true;
  }
  return false;
}

// Calls f(item, i) for each item: a list, tuple or fast copy in order (a list
// that shrinks meanwhile is an error: the conversion of an item can run Python
// code), an iterator until it ends or until limit items were taken.  The
// number of items seen goes to *count.  0 or -1.
template <typename F>
int walk(const conv_source &src, size_t limit, size_t *count, F &&f) {
  *count = 0;
  if (src.iterator) {
    for (size_t i = 0; i < limit; ++i) {
      PyRef item(PyIter_Next(src.seq.get()));
      if (!item) return PyErr_Occurred() ? -1 : 0;
      if (f(item.get(), i) != 0) return -1;
      *count = i + 1;
    }
    return 0;
  }
  PyObject *seq = src.seq.get();
  for (Py_ssize_t i = 0; i < src.n; ++i) {
    if (i >= PySequence_Fast_GET_SIZE(seq)) {
      PyErr_SetString(zpy_interf_exc, "Sequence changed size during conversion");
      return -1;
    }
    PyRef item = PyRef::borrow(PySequence_Fast_GET_ITEM(seq, i));
    if (f(item.get(), static_cast<size_t>(i)) != 0) return -1;
    *count = static_cast<size_t>(i) + 1;
  }
  return 0;
}

// Turns a sequence other than a list or tuple into a fast copy to read from.
int make_fast(PyObject *obj, conv_source *src) {
  if (src->iterator || src->seq) return 0;
  src->seq.reset(PySequence_Fast(obj, "Unable to scan sequence"));
  if (!src->seq) return -1;
  // The copy is what is read; its length is the one that counts.
  src->n = PySequence_Fast_GET_SIZE(src->seq.get());
  return 0;
}

int check_expected(int64_t *expected, int64_t found) {
  if (expected == nullptr) return 0;
  if (*expected >= 0 && *expected != found) {
    PyErr_Format(zpy_interf_exc, "Mismatched lengths in arguments: expected %lld, found %lld",
                 static_cast<long long>(*expected), static_cast<long long>(found));
    return -1;
  }
  *expected = found;
  return 0;
}

// ---- one element -------------------------------------------------------------------

int read_long(PyObject *item, long *out) {
  if (!conv_is_integer(item)) return not_an_integer(item);
  long v = PyLong_AsLong(item);
  if (v == -1 && PyErr_Occurred()) return -1;
  *out = v;
  return 0;
}

// Converts one item of kinds 0 to 7, 9 and 10 into element i of base.
int put_item(problem_s *p, PyObject *item, int kind, unsigned char *base, size_t i) {
  switch (kind) {
    case CONV_ROW:
    case CONV_COL:
    case CONV_SET: {
      int v = 0;
      if (ObjInt2int(item, p, &v, kind) != 0) return -1;
      std::memcpy(base + i * sizeof(int), &v, sizeof v);
      return 0;
    }
    case CONV_INT: {
      long v = 0;
      if (read_long(item, &v) != 0) return -1;
      if (v < INT_MIN || v > INT_MAX) {
        PyErr_Format(zpy_interf_exc, "Value out of range: %ld", v);
        return -1;
      }
      int s = static_cast<int>(v);
      std::memcpy(base + i * sizeof(int), &s, sizeof s);
      return 0;
    }
    case CONV_INT64: {
      if (!conv_is_integer(item)) return not_an_integer(item);
      long long v = PyLong_AsLongLong(item);
      if (v == -1 && PyErr_Occurred()) return -1;
      int64_t s = v;
      std::memcpy(base + i * sizeof(int64_t), &s, sizeof s);
      return 0;
    }
    case CONV_DBL: {
      double d = PyFloat_AsDouble(item);
      if (d == -1.0 && PyErr_Occurred()) return -1;
      std::memcpy(base + i * sizeof(double), &d, sizeof d);
      return 0;
    }
    case CONV_CHAR:
      if (!PyUnicode_Check(item) || PyUnicode_GET_LENGTH(item) != 1) {
        PyErr_Format(zpy_interf_exc, "Expected a one-character string, found %R", item);
        return -1;
      }
      // One byte per character: a character beyond it would otherwise turn
      // into an unrelated letter (U+014C into 'L').
      if (PyUnicode_READ_CHAR(item, 0) > 0xff) {
        PyErr_Format(zpy_interf_exc, "Character out of range: %R", item);
        return -1;
      }
      base[i] = static_cast<unsigned char>(PyUnicode_READ_CHAR(item, 0));
      return 0;
    case CONV_BYTE: {
      if (!conv_is_integer(item)) return not_an_integer(item);
      // Only the low 8 bits are kept, whatever the size of the integer.
      unsigned long long v = PyLong_AsUnsignedLongLongMask(item);
      if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return -1;
      base[i] = static_cast<unsigned char>(v & 0xff);
      return 0;
    }
    case CONV_CUT: {
      if (cut_hooks == nullptr || !cut_hooks->check(item)) {
        PyErr_Format(zpy_model_exc, "Invalid cut object %S", item);
        return -1;
      }
      void *h = cut_hooks->handle(item);
      std::memcpy(base + i * sizeof(void *), &h, sizeof h);
      return 0;
    }
    case CONV_OBJECT: {
      if (!PyObject_TypeCheck(item, &zrnxobject_type)) {
        PyErr_Format(zpy_model_exc, "Invalid solver object %S", item);
        return -1;
      }
      void *h = zrnxobject_getobj(item);
      std::memcpy(base + i * sizeof(void *), &h, sizeof h);
      return 0;
    }
    default:
      PyErr_SetString(zpy_interf_exc, "Invalid sequence of objects");
      return -1;
  }
}

// Kind 8: the strings are copied into the same block after the pointers, so
// that the array does not depend on the lifetime of the items (an iterator's
// or a fast copy's items are gone once the conversion ends).
int strings_to_block(const conv_source &src, int64_t *expected, void **out) {
  std::vector<PyRef> items;
  std::vector<std::pair<const char *, Py_ssize_t>> texts;
  size_t total = 0;
  size_t count = 0;
  try {
    if (!src.iterator) {
      items.reserve(static_cast<size_t>(src.n));
      texts.reserve(static_cast<size_t>(src.n));
    }
    auto one = [&](PyObject *item, size_t) -> int {
      const char *s = nullptr;
      Py_ssize_t len = 0;
      if (PyUnicode_Check(item)) {
        s = PyUnicode_AsUTF8AndSize(item, &len);
        if (s == nullptr) return -1;
      } else if (PyBytes_Check(item)) {
        s = PyBytes_AS_STRING(item);
        len = static_cast<Py_ssize_t>(std::strlen(s));
      } else {
        PyErr_Format(PyExc_TypeError, "expected str or bytes, found '%.200s'", Py_TYPE(item)->tp_name);
        return -1;
      }
      items.push_back(PyRef::borrow(item));
      texts.emplace_back(s, len);
      total += static_cast<size_t>(len) + 1;
      return 0;
    };
    if (walk(src, SIZE_MAX, &count, one) != 0) return -1;
  } catch (const std::bad_alloc &) {
    PyErr_NoMemory();
    return -1;
  }
  if (src.iterator && check_expected(expected, static_cast<int64_t>(count)) != 0) return -1;
  zo_Block<unsigned char> block;
  if (!block.alloc(count * sizeof(char *) + total + 1)) return -1;
  char **ptrs = reinterpret_cast<char **>(block.get());
  char *text = reinterpret_cast<char *>(block.get() + count * sizeof(char *));
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(text, texts[i].first, static_cast<size_t>(texts[i].second));
    text[texts[i].second] = '\0';
    ptrs[i] = text;
    text += texts[i].second + 1;
  }
  *out = block.release();
  return 0;
}

// NumPy arrays and other one-dimensional buffers of numbers, read in place
// instead of through a fast-sequence copy of boxed items.  Only formats whose
// items the item-by-item path would accept are taken, and they are checked
// the same way, so the result is identical: signed char, short, int and long
// for indices and integers, any integer or float format for doubles.
// 1 when done, 0 when the object is not such a buffer (no error), -1 on error.
template <typename T>
T buffer_item(const char *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

int from_buffer(PyObject *obj, int kind, int64_t *expected, void **out) {
  if (kind < CONV_ROW || kind > CONV_DBL || !PyObject_CheckBuffer(obj)) return 0;
  Py_buffer view;
  if (PyObject_GetBuffer(obj, &view, PyBUF_STRIDES | PyBUF_FORMAT) != 0) {
    PyErr_Clear();
    return 0;
  }
  struct releaser {
    Py_buffer *v;
    ~releaser() { PyBuffer_Release(v); }
  } release{&view};
  if (view.ndim != 1 || view.format == nullptr || view.format[0] == '\0' || view.format[1] != '\0') return 0;
  const char f = view.format[0];
  auto size_is = [&](size_t n) { return static_cast<size_t>(view.itemsize) == n; };
  bool is_signed = (f == 'b' && size_is(1)) || (f == 'h' && size_is(sizeof(short))) ||
                   (f == 'i' && size_is(sizeof(int))) || (f == 'l' && size_is(sizeof(long)));
  bool other_number = (f == 'q' && size_is(8)) || (f == 'B' && size_is(1)) || (f == 'H' && size_is(2)) ||
                      (f == 'I' && size_is(4)) || (f == 'L' && size_is(8)) || (f == 'Q' && size_is(8)) ||
                      (f == 'f' && size_is(4)) || (f == 'd' && size_is(8));
  if (!(is_signed || (kind == CONV_DBL && other_number))) return 0;

  Py_ssize_t n = view.shape[0];
  if (check_expected(expected, n) != 0) return -1;
  size_t elem = conv_elem_size(kind);
  zo_Block<unsigned char> block;
  if (!block.alloc(static_cast<size_t>(n) * elem + 1)) return -1;
  const char *at = static_cast<const char *>(view.buf);
  for (Py_ssize_t i = 0; i < n; ++i, at += view.strides[0]) {
    unsigned char *dst = block.get() + static_cast<size_t>(i) * elem;
    if (kind == CONV_DBL) {
      double d = 0;
      switch (f) {
        case 'b': d = buffer_item<signed char>(at); break;
        case 'h': d = buffer_item<short>(at); break;
        case 'i': d = buffer_item<int>(at); break;
        case 'l': d = static_cast<double>(buffer_item<long>(at)); break;
        case 'q': d = static_cast<double>(buffer_item<long long>(at)); break;
        case 'B': d = buffer_item<unsigned char>(at); break;
        case 'H': d = buffer_item<unsigned short>(at); break;
        case 'I': d = buffer_item<unsigned int>(at); break;
        case 'L': d = static_cast<double>(buffer_item<unsigned long>(at)); break;
        case 'Q': d = static_cast<double>(buffer_item<unsigned long long>(at)); break;
        case 'f': d = buffer_item<float>(at); break;
        default: d = buffer_item<double>(at); break;
      }
      std::memcpy(dst, &d, sizeof d);
      continue;
    }
    long v = f == 'b' ? buffer_item<signed char>(at)
             : f == 'h' ? buffer_item<short>(at)
             : f == 'i' ? buffer_item<int>(at)
                        : buffer_item<long>(at);
    if (kind == CONV_INT64) {
      int64_t w = v;
      std::memcpy(dst, &w, sizeof w);
      continue;
    }
    if (v < INT_MIN || v > INT_MAX) {
      PyErr_Format(zpy_interf_exc, kind == CONV_INT ? "Value out of range: %ld" : "Index out of range: %ld", v);
      return -1;
    }
    int w = static_cast<int>(v);
    std::memcpy(dst, &w, sizeof w);
  }
  *out = block.release();
  return 1;
}

}  // namespace

size_t conv_elem_size(int kind) {
  switch (kind) {
    case CONV_ROW:
    case CONV_COL:
    case CONV_SET:
    case CONV_INT:
      return 4;
    case CONV_INT64:
    case CONV_DBL:
    case CONV_STRING:
    case CONV_CUT:
    case CONV_OBJECT:
      return 8;
    case CONV_CHAR:
    case CONV_BYTE:
      return 1;
    default:
      return 0;
  }
}

bool conv_is_integer(PyObject *obj) {
  if (PyLong_Check(obj)) return true;
  if (PyFloat_Check(obj) || PyUnicode_Check(obj) || PyBytes_Check(obj)) return false;
  // Modelling objects are the common non-integers of index arrays.
  if (var_Check(obj) || constraint_Check(obj) || sos_Check(obj)) return false;
  if (!load_numpy_int_types()) return false;
  for (PyTypeObject *t : np_ints.types)
    if (PyObject_TypeCheck(obj, t)) return true;
  return false;
}

void conv_set_cut_hooks(const conv_cut_hooks *hooks) { cut_hooks = hooks; }
const conv_cut_hooks *conv_get_cut_hooks() { return cut_hooks; }

int ObjInt2int(PyObject *obj, problem_s *p, int *index, int kind) {
  bool by_index = kind == CONV_ROW || kind == CONV_COL || kind == CONV_SET;
  if (conv_is_integer(obj) || kind == CONV_INT) {
    if (!conv_is_integer(obj)) return not_an_integer(obj);
    long v = PyLong_AsLong(obj);
    if (v == -1 && PyErr_Occurred()) return -1;
    if (v < INT_MIN || v > INT_MAX) {
      PyErr_Format(zpy_interf_exc, "Index out of range: %ld", v);
      return -1;
    }
    // Negative indices pass through: the library judges them.
    *index = static_cast<int>(v);
    return 0;
  }
  if (by_index && (PyUnicode_Check(obj) || PyBytes_Check(obj))) return index_of_name(obj, p, index, kind);
  if (kind == CONV_COL && var_Check(obj)) {
    if (need_problem(p) != 0) return -1;
    if (index_in_map(p->varmap, var_serial(obj), index) == 0) return 0;
    PyErr_Format(zpy_model_exc, "Variable %S not in problem", obj);
    return -1;
  }
  if (kind == CONV_ROW && constraint_Check(obj)) {
    if (need_problem(p) != 0) return -1;
    if (index_in_map(p->conmap, constraint_serial(reinterpret_cast<constraint_s *>(obj)), index) == 0) return 0;
    PyErr_Format(zpy_model_exc, "Constraint %S not in problem", obj);
    return -1;
  }
  if (kind == CONV_SET && sos_Check(obj)) {
    if (need_problem(p) != 0) return -1;
    if (index_in_map(p->sosmap, static_cast<uint64_t>(reinterpret_cast<sos_s *>(obj)->serial), index) == 0) return 0;
    PyErr_Format(zpy_model_exc, "SOS %S not in problem", obj);
    return -1;
  }
  const char *fmt = kind == CONV_COL   ? "Invalid variable object %S"
                    : kind == CONV_ROW ? "Invalid constraint object %S"
                    : kind == CONV_SET ? "Invalid SOS object %S"
                                       : "Invalid object %S";
  PyErr_Format(zpy_model_exc, fmt, obj);
  return -1;
}

int conv_obj2arr(problem_s *p, int64_t *expected, PyObject *obj, void **out, int kind) {
  *out = nullptr;
  if (obj == nullptr || obj == Py_None) return 0;
  conv_source src;
  size_t elem = conv_elem_size(kind);
  if (elem == 0 || !classify(obj, &src)) {
    PyErr_SetString(zpy_interf_exc, "Invalid sequence of objects");
    return -1;
  }
  if (!src.iterator && !src.seq) {
    int done = from_buffer(obj, kind, expected, out);
    if (done != 0) return done < 0 ? -1 : 0;
  }
  if (make_fast(obj, &src) != 0) return -1;
  if (!src.iterator && check_expected(expected, src.n) != 0) return -1;

  if (kind == CONV_STRING) return strings_to_block(src, expected, out);

  // Sized collections get their block at once; iterators start with room for
  // 256 elements and double it whenever it is full.
  size_t capacity = src.iterator ? 256 : static_cast<size_t>(src.n);
  if (capacity > SIZE_MAX / elem - 1) {
    PyErr_NoMemory();
    return -1;
  }
  zo_Block<unsigned char> block;
  // At least one byte, so that a present but empty array is not a null one.
  if (!block.alloc(capacity * elem + 1)) return -1;
  size_t count = 0;
  auto one = [&](PyObject *item, size_t i) -> int {
    if (i == capacity) {
      if (capacity > SIZE_MAX / elem / 2 - 1) {
        PyErr_NoMemory();
        return -1;
      }
      if (!block.resize(2 * capacity * elem + 1)) return -1;
      capacity *= 2;
    }
    return put_item(p, item, kind, block.get(), i);
  };
  if (walk(src, SIZE_MAX, &count, one) != 0) return -1;
  if (src.iterator) {
    // A length is known only now; it must agree with one set before.
    if (check_expected(expected, static_cast<int64_t>(count)) != 0) return -1;
    // A failed trim keeps the larger block.
    if (count < capacity && !block.resize(count * elem + 1)) PyErr_Clear();
  }
  *out = block.release();
  return 0;
}

int conv_names2arr(problem_s *, PyObject *obj, int64_t nwanted, char **out, size_t *size) {
  *out = nullptr;
  if (size != nullptr) *size = 0;
  if (nwanted == 0) return 0;
  conv_source src;
  if (nwanted < 0 || obj == nullptr || obj == Py_None || !classify(obj, &src)) {
    PyErr_SetString(zpy_interf_exc, "Invalid sequence of strings");
    return -1;
  }
  if (make_fast(obj, &src) != 0) return -1;
  if (!src.iterator && src.n < nwanted) {
    PyErr_Format(zpy_interf_exc, "Expected %lld strings but found %lld", static_cast<long long>(nwanted),
                 static_cast<long long>(src.n));
    return -1;
  }
  if (static_cast<uint64_t>(nwanted) > SIZE_MAX / 18) {
    PyErr_SetString(zpy_interf_exc, "Out of memory");
    return -1;
  }
  // Room for names of 8 bytes to start with; grown by doubling.
  size_t capacity = static_cast<size_t>(nwanted) * 9;
  size_t used = 0;
  zo_Block<char> buf;
  if (!buf.alloc(capacity)) return -1;
  auto one = [&](PyObject *item, size_t) -> int {
    Py_ssize_t len = 0;
    const char *s = PyUnicode_AsUTF8AndSize(item, &len);
    if (s == nullptr) return -1;
    // A NUL inside a name would split it and shift every later name.
    if (std::memchr(s, '\0', static_cast<size_t>(len)) != nullptr) {
      PyErr_Format(zpy_interf_exc, "Name contains a NUL character: %R", item);
      return -1;
    }
    size_t need = used + static_cast<size_t>(len) + 1;
    if (need > capacity) {
      size_t grown = capacity * 2 > need ? capacity * 2 : need;
      if (!buf.resize(grown)) {
        PyErr_Clear();
        PyErr_SetString(zpy_interf_exc, "Out of memory");
        return -1;
      }
      capacity = grown;
    }
    std::memcpy(buf.get() + used, s, static_cast<size_t>(len));
    buf[used + static_cast<size_t>(len)] = '\0';
    used = need;
    return 0;
  };
  size_t count = 0;
  size_t limit = src.iterator ? static_cast<size_t>(nwanted) : SIZE_MAX;
  if (walk(src, limit, &count, one) != 0) return -1;
  if (src.iterator && count < static_cast<size_t>(nwanted)) {
    PyErr_Format(zpy_interf_exc, "Expected %lld strings but found %lld", static_cast<long long>(nwanted),
                 static_cast<long long>(count));
    return -1;
  }
  if (size != nullptr) *size = used;
  *out = buf.release();
  return 0;
}
