// zarnex.vars: many variables at once over index sets, as a NumPy array of
// npvar when every index set is an integer k (range(k)) and as a dictionary
// keyed by index elements (or tuples of them) otherwise.  Serials are taken
// in one block; names are formatted once per index element.
#include "arrays/arrays.h"

#include <cstdio>
#include <string>
#include <vector>

#include "arrays/dtypes.h"
#include "model/var.h"
#include "module/errors.h"
#include "module/pyint.h"
#include "module/pyref.h"

namespace {

// Raised by read_dimension when an integer index argument k is zero or negative.
constexpr const char *kNotPositive =
    "Invalid index: integer argument to zarnex.vars() must be positive (it is equivalent to range(k))";
constexpr const char *kEmpty = "Invalid index: empty dimension in creation of variables";
constexpr const char *kBadKind =
    "Invalid index: a call to zarnex.vars() must have a tuple of lists, sets, iterable objects, or integer numbers "
    "as its arguments";
// Raised before anything is allocated: when k list slots, or the product of all dimension sizes,
// would overflow Py_ssize_t once counted in pointer bytes.
constexpr const char *kNoMemory =
    "No memory to create variables. Consider restricting one or more index sets/lists/ranges in the index argument "
    "to zarnex.vars()";

// One index set: its elements (a list, new reference) and their name texts.
struct dimension {
  // True only for an index given as an integer k; when every dimension has it set, the result is
  // an array rather than a dictionary.
  bool integer = false;
  // Owns the elements in their order; for an integer k it holds 0 to k-1.
  PyRef elements;
  // Filled only when variables are named, with one text per element in the order of elements.
  std::vector<std::string> texts;
  Py_ssize_t size() const { return PyList_GET_SIZE(elements.get()); }
};

// The text of one index element in a variable name.
int element_text(PyObject *e, std::string *out) {
  // Large enough for any %g or %lld rendering of a double or a long long.
  char buf[64];
  long long k;
  // A string contributes its UTF-8 text; an encoding failure is replaced by a model error.
  if (PyUnicode_Check(e)) {
    Py_ssize_t n;
    const char *s = PyUnicode_AsUTF8AndSize(e, &n);
    if (s == nullptr) {
      PyErr_Clear();
      return zrn_model_error("Bad index tuple in vars()");
    }
    out->assign(s, static_cast<size_t>(n));
    return 0;
  }
  // Bytes contribute their raw contents, with no decoding.
  if (PyBytes_Check(e)) {
    out->assign(PyBytes_AS_STRING(e), static_cast<size_t>(PyBytes_GET_SIZE(e)));
    return 0;
  }
  // Python floats and NumPy floating scalars are rendered with %g, e.g. 0.5 gives "0.5" and 1e-07
  // gives "1e-07"; a conversion error is returned as is.
  if (PyFloat_Check(e) || PyArray_IsScalar(e, Floating)) {
    double v = PyFloat_AsDouble(e);
    if (v == -1.0 && PyErr_Occurred()) return -1;
    std::snprintf(buf, sizeof buf, "%g", v);
    out->assign(buf);
    return 0;
  }
  // Integer-like elements are rendered in decimal; if the conversion fails, the error is cleared
  // below and str() is tried instead.
  if (zrn_is_index(e) && zrn_as_integer(e, &k) && !PyErr_Occurred()) {
    std::snprintf(buf, sizeof buf, "%lld", k);
    out->assign(buf);
    return 0;
  }
  // Clears any error left by the integer attempt before falling back to the element's str().
  PyErr_Clear();
  PyRef s(PyObject_Str(e));
  const char *t = s ? PyUnicode_AsUTF8(s.get()) : nullptr;
  if (t == nullptr) {
    PyErr_Clear();
    return zrn_model_error("Element of index tuple in vars() cannot be represented");
  }
  out->assign(t);
  return 0;
}

// Reads index argument p (counted from 1) into d.
int read_dimension(PyObject *arg, int p, bool naming, dimension *d) {
  // An integer-like object that is not a sequence means range(k).
  if (zrn_is_index(arg) && !PySequence_Check(arg)) {
    long long k = 0;
    if (!zrn_as_integer(arg, &k)) return zrn_model_error(kBadKind);
    if (k <= 0) return zrn_model_error(kNotPositive);
    // Caps k so that a list of k pointers fits in Py_ssize_t bytes.
    if (k > PY_SSIZE_T_MAX / static_cast<long long>(sizeof(PyObject *))) return zrn_model_error(kNoMemory);
    d->integer = true;
    d->elements.reset(PyList_New(static_cast<Py_ssize_t>(k)));
    if (!d->elements) return -1;
    for (Py_ssize_t i = 0; i < k; ++i) {
      // On failure, d->elements is released with its remaining slots still null.
      PyObject *v = PyLong_FromSsize_t(i);
      if (v == nullptr) return -1;
      PyList_SET_ITEM(d->elements.get(), i, v);
    }
  } else if (PyAnySet_Check(arg)) {
    d->elements.reset(PySequence_List(arg));
    if (!d->elements) return -1;
  } else if (PyList_Check(arg) || (PySequence_Check(arg) && !PyDict_Check(arg))) {
    d->elements.reset(PySequence_List(arg));
    if (!d->elements) return -1;
    PyRef distinct(PySet_New(d->elements.get()));
    if (!distinct) return -1;
    if (PySet_GET_SIZE(distinct.get()) != PyList_GET_SIZE(d->elements.get())) {
      PyErr_Format(zpy_model_exc,
                   "Duplicate item in argument %d: each argument to zarnex.vars() must contain unique elements", p);
      return -1;
    }
  } else {
    return zrn_model_error(kBadKind);
  }
  // Reached on every accepted path, so an empty set, an empty list or an empty sequence is
  // rejected here.
  if (d->size() == 0) return zrn_model_error(kEmpty);
  // Texts are needed only to build names.
  if (!naming) return 0;
  d->texts.resize(static_cast<size_t>(d->size()));
  for (Py_ssize_t i = 0; i < d->size(); ++i)
    if (element_text(PyList_GET_ITEM(d->elements.get(), i), &d->texts[static_cast<size_t>(i)]) != 0) return -1;
  return 0;
}

// The key of one combination: the element itself for one dimension, else the
// tuple of the elements.
PyObject *make_key(const std::vector<dimension> &dims, const std::vector<Py_ssize_t> &at) {
  // With one dimension the key is the element itself, e.g. 'a'; with several it is the tuple of
  // elements, e.g. ('a', 2). Both are new references.
  if (dims.size() == 1) return Py_NewRef(PyList_GET_ITEM(dims[0].elements.get(), at[0]));
  PyObject *key = PyTuple_New(static_cast<Py_ssize_t>(dims.size()));
  if (key == nullptr) return nullptr;
  for (size_t j = 0; j < dims.size(); ++j)
    PyTuple_SET_ITEM(key, static_cast<Py_ssize_t>(j), Py_NewRef(PyList_GET_ITEM(dims[j].elements.get(), at[j])));
  return key;
}

}  // namespace

PyObject *zarnexmod_vars(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"name", "lb", "ub", "threshold", "vartype", nullptr};
  if (args == nullptr || !PyTuple_Check(args)) {
    PyErr_SetString(zpy_model_exc,
                    "zarnex.vars must be invoked with zero or more lists/sets of indices, ranges, or integers");
    return nullptr;
  }
  const char *prefix = "x";
  double lb = 0.0, ub = ZRN_INFINITY, threshold = -ZRN_INFINITY;
  long vartype = ZRN_CONTINUOUS;
  PyRef no_args(PyTuple_New(0));
  if (!no_args) return nullptr;
  // The positional arguments are the index sets, so only the keyword-only options are parsed,
  // against an empty tuple.
  if (!PyArg_ParseTupleAndKeywords(no_args.get(), kwargs, "|$sdddl", const_cast<char **>(kwlist), &prefix, &lb,
                                   &ub, &threshold, &vartype))
    return nullptr;
  // A binary variable with no upper bound given defaults to 1.
  if (vartype == ZRN_BINARY && ub == ZRN_INFINITY) ub = 1.0;
  if (var_checkbounds(vartype, &lb, &ub) != 0) return nullptr;
  // After var_checkbounds, a binary variable's bounds are clamped into [0, 1].
  if (vartype == ZRN_BINARY) {
    if (lb < 0.0) lb = 0.0;
    if (ub > 1.0) ub = 1.0;
  }

  const Py_ssize_t ndim = PyTuple_GET_SIZE(args);
  // With no index sets, a single variable is made by calling the variable type with the same empty
  // tuple and keywords.
  if (ndim == 0) return PyObject_Call(reinterpret_cast<PyObject *>(&var_type), args, kwargs);

  // An empty prefix turns off both naming and the reading of element texts.
  const bool naming = prefix[0] != '\0';
  std::vector<dimension> dims(static_cast<size_t>(ndim));
  bool all_integer = true;
  Py_ssize_t total = 1;
  for (Py_ssize_t p = 0; p < ndim; ++p) {
    dimension &d = dims[static_cast<size_t>(p)];
    if (read_dimension(PyTuple_GET_ITEM(args, p), static_cast<int>(p + 1), naming, &d) != 0) return nullptr;
    all_integer = all_integer && d.integer;
    // Checks before multiplying that total times this size, counted in pointer bytes, still fits
    // in Py_ssize_t.
    if (total > PY_SSIZE_T_MAX / d.size() / static_cast<Py_ssize_t>(sizeof(PyObject *)))
      return PyErr_SetString(zpy_model_exc, kNoMemory), nullptr;
    total *= d.size();
  }

  // The container first, so that every variable made has its owner at once
  // and an error releases them all with it.
  PyRef result;
  // Non-null only on the array path; it selects array storage over dictionary insertion in the
  // loop.
  char *slots = nullptr;
  if (all_integer) {
    std::vector<npy_intp> shape(static_cast<size_t>(ndim));
    for (size_t j = 0; j < dims.size(); ++j) shape[j] = dims[j].size();
    PyArray_Descr *descr = zrn_dtype_descr(ZRN_NPVAR);
    // PyArray_NewFromDescr steals a reference to descr, so one is added to keep the registered
    // descriptor alive.
    Py_INCREF(descr);  // stolen below
    result.reset(PyArray_NewFromDescr(&PyArray_Type, descr, static_cast<int>(ndim), shape.data(), nullptr, nullptr,
                                      0, nullptr));
    if (!result) return nullptr;
    slots = PyArray_BYTES(reinterpret_cast<PyArrayObject *>(result.get()));
  } else {
    result.reset(PyDict_New());
    if (!result) {
      PyErr_SetString(zpy_model_exc,
                      "Could not create variables. Consider restricting one or more index sets/lists/ranges in the "
                      "index argument to zarnex.vars()");
      return nullptr;
    }
  }

  // One contiguous block of serials: combination n gets first + n.
  const uint64_t first = var_reserve_serials(static_cast<uint64_t>(total));
  std::vector<Py_ssize_t> at(dims.size(), 0);
  std::string name;
  name.reserve(1024);
  for (Py_ssize_t n = 0; n < total; ++n) {
    PyRef v(reinterpret_cast<PyObject *>(
        var_create(first + static_cast<uint64_t>(n), lb, ub, threshold, static_cast<int>(vartype))));
    if (!v) return nullptr;
    if (naming) {
      // Names have the form prefix(t1,t2,...), e.g. x(0,2) or x(a,1).
      name.assign(prefix);
      name.push_back('(');
      for (size_t j = 0; j < dims.size(); ++j) {
        if (j > 0) name.push_back(',');
        name.append(dims[j].texts[static_cast<size_t>(at[j])]);
      }
      name.push_back(')');
      PyRef text(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
      if (!text || var_setname(reinterpret_cast<var_s *>(v.get()), text.get()) != 0) return nullptr;
    }
    // The array is C-ordered, so slot n matches the odometer position of combination n.
    // zrn_slot_put takes over the reference, so v is released into it.
    if (slots != nullptr) {
      zrn_slot_put(slots + n * static_cast<Py_ssize_t>(sizeof(PyObject *)), v.release());
    } else {
      PyRef key(make_key(dims, at));
      // PyDict_SetItem adds its own reference; v drops its own at the end of the iteration.
      if (!key || PyDict_SetItem(result.get(), key.get(), v.get()) != 0) return nullptr;
    }
    // The odometer: the last index set varies fastest.
    for (size_t j = dims.size(); j-- > 0;) {
      // For sizes (2, 3) the positions run (0,0), (0,1), (0,2), (1,0) and so on, which is the
      // array's C order.
      if (++at[j] < dims[j].size()) break;
      at[j] = 0;
    }
  }
  return result.release();
}
