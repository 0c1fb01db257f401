// Tensor products of NumPy arrays and the module function Dot.  The last
// axis of the first array is contracted with the second-to-last axis of the
// second (its only axis for a vector), as NumPy's dot does.  Every ordered
// pair of element kinds has its own instance of one template: numeric pairs
// are plain multiply-add loops, pairs with modelling elements add products
// into expressions in place.
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "arrays/accumulate.h"
#include "arrays/arrays.h"
#include "arrays/dtypes.h"
#include "arrays/half.h"
#include "model/aggregates.h"
#include "model/expr.h"
#include "model/nonlinear.h"
#include "module/errors.h"
#include "module/pyref.h"

namespace {

constexpr const char *kNotArrays = "Dot product can only occur between NumPy arrays";
constexpr const char *kBadKinds = "Dot product must be between long, double, and expressions/variables";
constexpr const char *kSizes = "Dot product must occur between NumPy vectors with matching sizes in the multiplying dimension";
constexpr const char *kOutType =
    "Output argument set with wrong type: must be float/int for products of floats/ints and expression/nonlin for "
    "products of variables/expressions/nonlinear";

// Element kinds, numeric ones in rank order.
enum tensor_kind { K_I8, K_I16, K_I32, K_I64, K_F16, K_F32, K_F64, K_VAR, K_OBJ, K_NUM_KINDS, K_REFUSED = -1 };

// VariableTag only gives npvar elements a pointer-sized storage type; they are read as objects
// through object_at.
struct VariableTag {};
// Holds raw binary16 bits, which numeric converts with zrnx_half_to_float.
struct half_bits {
  uint16_t bits;
};

// The element storage of each kind.
template <int K> struct kind_traits;
template <> struct kind_traits<K_I8> { using type = int8_t; static constexpr int npy = NPY_INT8; };
template <> struct kind_traits<K_I16> { using type = int16_t; static constexpr int npy = NPY_INT16; };
template <> struct kind_traits<K_I32> { using type = int32_t; static constexpr int npy = NPY_INT32; };
template <> struct kind_traits<K_I64> { using type = int64_t; static constexpr int npy = NPY_INT64; };
template <> struct kind_traits<K_F16> { using type = half_bits; static constexpr int npy = NPY_HALF; };
template <> struct kind_traits<K_F32> { using type = float; static constexpr int npy = NPY_FLOAT; };
template <> struct kind_traits<K_F64> { using type = double; static constexpr int npy = NPY_DOUBLE; };
// The modelling kinds have no fixed NumPy number; their descriptor comes from zrn_dtype_descr.
template <> struct kind_traits<K_VAR> { using type = VariableTag *; static constexpr int npy = -1; };
template <> struct kind_traits<K_OBJ> { using type = PyObject *; static constexpr int npy = -1; };

constexpr bool is_model(int k) { return k == K_VAR || k == K_OBJ; }
// Numeric pairs take the higher kind in enum order, so int32 with float16 gives float16 and int64
// with float32 gives float32. Any modelling element makes the result an npexpr array.
constexpr int result_kind(int a, int b) { return is_model(a) || is_model(b) ? K_OBJ : (a > b ? a : b); }

int classify(PyArrayObject *arr) {
  int t = PyArray_DESCR(arr)->type_num;
  if (t == zrn_dtype_num(ZRN_NPVAR)) return K_VAR;
  // npexpr and plain object arrays share one kind, and their elements go through product_sum
  // alike.
  if (t == zrn_dtype_num(ZRN_NPEXPR) || t == NPY_OBJECT) return K_OBJ;
  switch (t) {
    case NPY_BYTE: return K_I8;
    case NPY_SHORT: return K_I16;
    // NPY_INT is accepted only when int has 4 bytes.
    case NPY_INT: return sizeof(int) == 4 ? K_I32 : K_REFUSED;
    // long maps by its width: 8 bytes gives int64, anything else int32. Unsigned, boolean, long
    // double and complex dtypes fall to the refusal below.
    case NPY_LONG: return sizeof(long) == 8 ? K_I64 : K_I32;
    case NPY_LONGLONG: return K_I64;
    case NPY_HALF: return K_F16;
    case NPY_FLOAT: return K_F32;
    case NPY_DOUBLE: return K_F64;
    default: return K_REFUSED;
  }
}

// ---------------------------------------------------------------------------
// Reading elements.

template <int K>
typename kind_traits<K>::type load(const char *p) {
  typename kind_traits<K>::type v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A numeric element as a value of the accumulating C type R.
template <typename R, int K>
R numeric(const char *p) {
  if constexpr (K == K_F16) return static_cast<R>(zrnx_half_to_float(load<K>(p).bits));
  else return static_cast<R>(load<K>(p));
}

PyObject *object_at(const char *p) {
  PyObject *o = zrn_slot_get(p);
  return o != nullptr ? o : Py_None;
}

// ---------------------------------------------------------------------------
// The products.  Both operands are C-contiguous and native: A viewed as
// (rows, inner), B as (blocks, inner, cols), the result as (rows, blocks, cols).

struct product_shape {
  npy_intp rows, inner, blocks, cols;
};

// Computes C[i, q, j] = sum over k of A[i, k] * B[q, k, j]. For example, with B of shape (2, 3,
// 4), inner is 3, blocks 2 and cols 4, and b starts at element q*12 + j and moves on by cols
// elements per k.
template <int KA, int KB>
int multiply_numeric(const char *A, const char *B, char *C, const product_shape &s) {
  constexpr int KR = result_kind(KA, KB);
  using store_t = typename kind_traits<KR>::type;
  // float16 works in float and rounds to half precision at every step.
  using acc_t = std::conditional_t<KR == K_F16, float, store_t>;
  const npy_intp ea = sizeof(typename kind_traits<KA>::type), eb = sizeof(typename kind_traits<KB>::type);
  for (npy_intp i = 0; i < s.rows; ++i)
    for (npy_intp q = 0; q < s.blocks; ++q)
      for (npy_intp j = 0; j < s.cols; ++j) {
        const char *a = A + i * s.inner * ea;
        const char *b = B + (q * s.inner * s.cols + j) * eb;
        acc_t r = 0;
        for (npy_intp k = 0; k < s.inner; ++k, a += ea, b += s.cols * eb) {
          if constexpr (KR == K_F16) {
            // Each partial sum is rounded to half precision before the next product is added.
            r = zrnx_half_to_float(zrnx_float_to_half(r + numeric<float, KA>(a) * numeric<float, KB>(b)));
          } else if constexpr (std::is_integral_v<acc_t>) {
            // Integer results wrap around like the C types, computed unsigned
            // so that an overflow is no undefined behaviour.
            const uint64_t sum = static_cast<uint64_t>(r) + static_cast<uint64_t>(numeric<acc_t, KA>(a)) *
                                                                static_cast<uint64_t>(numeric<acc_t, KB>(b));
            // Only the low bits of the unsigned sum are kept: in int8, 100 * 2 gives -56.
            r = static_cast<acc_t>(static_cast<std::make_unsigned_t<acc_t>>(sum));
          } else {
            r = static_cast<acc_t>(r + numeric<acc_t, KA>(a) * numeric<acc_t, KB>(b));
          }
        }
        store_t out;
        if constexpr (KR == K_F16) out.bits = zrnx_float_to_half(r);
        else out = r;
        // The result is stored at its C-order index in the (rows, blocks, cols) layout.
        std::memcpy(C + ((i * s.blocks + q) * s.cols + j) * static_cast<npy_intp>(sizeof out), &out, sizeof out);
      }
  return 0;
}

template <int KA, int KB>
int multiply_model(const char *A, const char *B, char *C, const product_shape &s) {
  const npy_intp ea = sizeof(typename kind_traits<KA>::type), eb = sizeof(typename kind_traits<KB>::type);
  for (npy_intp i = 0; i < s.rows; ++i)
    for (npy_intp q = 0; q < s.blocks; ++q)
      for (npy_intp j = 0; j < s.cols; ++j) {
        const char *a = A + i * s.inner * ea;
        const char *b = B + (q * s.inner * s.cols + j) * eb;
        // A numeric factor gives at most one linear term per nonzero (more
        // only for expression elements): the sum gets that room at once.
        size_t terms = 0;
        // The size hint is counted only when one operand is numeric; with two modelling operands
        // it stays 0. For example, a numeric column [0, 2, 0, 5] gives 2.
        if constexpr (!is_model(KA) || !is_model(KB)) {
          const char *na = a, *nb = b;
          for (npy_intp k = 0; k < s.inner; ++k, na += ea, nb += s.cols * eb) {
            if constexpr (is_model(KA)) terms += numeric<double, KB>(nb) != 0.0;
            else terms += numeric<double, KA>(na) != 0.0;
          }
        }
        product_sum sum;
        if (!sum.start(terms)) return -1;
        for (npy_intp k = 0; k < s.inner; ++k, a += ea, b += s.cols * eb) {
          int rc;
          // The numeric factor always becomes the coefficient, from whichever side it comes.
          if constexpr (is_model(KA) && is_model(KB)) rc = sum.add(object_at(a), object_at(b));
          else if constexpr (is_model(KA)) rc = sum.add(numeric<double, KB>(b), object_at(a));
          else rc = sum.add(numeric<double, KA>(a), object_at(b));
          // A failing add abandons the whole product; the half-filled result array is dropped by
          // the caller.
          if (rc != 0) return -1;
        }
        zrn_slot_put(C + ((i * s.blocks + q) * s.cols + j) * static_cast<npy_intp>(sizeof(PyObject *)),
                     sum.release());
      }
  return 0;
}

// Returns a new reference. Modelling kinds get the npexpr descriptor, increfed because
// zrn_dtype_descr lends it; numeric kinds index nums, which follows the enum's rank order.
PyArray_Descr *kind_descr(int k) {
  if (is_model(k)) {
    PyArray_Descr *d = zrn_dtype_descr(ZRN_NPEXPR);
    Py_INCREF(d);
    return d;
  }
  static const int nums[] = {NPY_INT8, NPY_INT16, NPY_INT32, NPY_INT64, NPY_HALF, NPY_FLOAT, NPY_DOUBLE};
  return PyArray_DescrFromType(nums[k]);
}

// One member of the family: checks out, shapes the result and multiplies.
template <int KA, int KB>
PyObject *tensor_mult_template(PyArrayObject *a, PyArrayObject *b, PyArrayObject *out) {
  constexpr int KR = result_kind(KA, KB);
  PyRef rdescr(reinterpret_cast<PyObject *>(kind_descr(KR)));
  if (!rdescr) return nullptr;
  PyArray_Descr *rd = reinterpret_cast<PyArray_Descr *>(rdescr.get());
  if (out != nullptr) {
    PyTypeObject *t = PyArray_DESCR(out)->typeobj;
    // An object result needs an out whose scalar type is expression or nonlinear. A numeric result
    // needs exactly the scalar type of the result's own dtype.
    bool ok = KR == K_OBJ ? (t == &expression_type || t == &nonlinear_type) : t == rd->typeobj;
    if (!ok) {
      PyErr_SetString(zpy_model_exc, kOutType);
      return nullptr;
    }
  }
  const int da = PyArray_NDIM(a), db = PyArray_NDIM(b);
  const npy_intp *sa = PyArray_DIMS(a), *sb = PyArray_DIMS(b);
  // B is contracted along its second-to-last axis, or along axis 0 when it is a vector.
  const int bc = db >= 2 ? db - 2 : 0;  // B's contracted axis
  if (sa[da - 1] != sb[bc]) {
    PyErr_SetString(zpy_model_exc, kSizes);
    return nullptr;
  }
  // For a of shape (2, 3) and b of shape (4, 3, 5): rows 2, inner 3, blocks 4 and cols 5, giving a
  // result of shape (2, 4, 5). With b of shape (3,), blocks and cols stay 1 and the result has
  // shape (2,).
  product_shape s{1, sa[da - 1], 1, db >= 2 ? sb[db - 1] : 1};
  std::vector<npy_intp> shape;
  for (int i = 0; i < da - 1; ++i) shape.push_back(sa[i]), s.rows *= sa[i];
  for (int i = 0; i < bc; ++i) shape.push_back(sb[i]), s.blocks *= sb[i];
  if (db >= 2) shape.push_back(sb[db - 1]);
  const int rdim = static_cast<int>(shape.size());
  if (out != nullptr && (PyArray_NDIM(out) != rdim || !PyArray_CompareLists(PyArray_DIMS(out), shape.data(), rdim))) {
    PyErr_SetString(zpy_model_exc, "Output argument of the dot product must have the shape of the result");
    return nullptr;
  }

  // Read both operands as C-contiguous native arrays (copies only when needed).
  auto contiguous = [](PyArrayObject *arr, int k) {
    // Numeric operands are converted to their kind's exact dtype, for example long to int64, so
    // that load reads elements of the expected size. PyArray_FromArray steals the descriptor,
    // hence the incref for the borrowed model one.
    PyArray_Descr *d = is_model(k) ? PyArray_DESCR(arr) : kind_descr(k);
    if (is_model(k)) Py_INCREF(d);
    return PyRef(PyArray_FromArray(arr, d, NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_NOTSWAPPED));
  };
  PyRef ca = contiguous(a, KA), cb = contiguous(b, KB);
  if (!ca || !cb) return nullptr;
  // rdescr keeps its own reference, so the one stolen by PyArray_NewFromDescr must be added.
  Py_INCREF(rd);  // stolen by the new array
  PyRef result(PyArray_NewFromDescr(&PyArray_Type, rd, static_cast<int>(shape.size()), shape.data(), nullptr,
                                    nullptr, 0, nullptr));
  if (!result) return nullptr;
  const char *A = PyArray_BYTES(reinterpret_cast<PyArrayObject *>(ca.get()));
  const char *B = PyArray_BYTES(reinterpret_cast<PyArrayObject *>(cb.get()));
  char *C = PyArray_BYTES(reinterpret_cast<PyArrayObject *>(result.get()));
  int rc;
  if constexpr (KR == K_OBJ) rc = multiply_model<KA, KB>(A, B, C, s);
  else rc = multiply_numeric<KA, KB>(A, B, C, s);
  if (rc != 0) return nullptr;
  if (out == nullptr) return result.release();
  // The finished result is copied into out, and out itself is returned with a new reference.
  if (PyArray_CopyInto(out, reinterpret_cast<PyArrayObject *>(result.get())) != 0) return nullptr;
  return Py_NewRef(reinterpret_cast<PyObject *>(out));
}

// The 81 members, indexed by (kind of first, kind of second).
using member_fn = PyObject *(*)(PyArrayObject *, PyArrayObject *, PyArrayObject *);

template <size_t... I>
constexpr std::array<member_fn, sizeof...(I)> make_members(std::index_sequence<I...>) {
  return {tensor_mult_template<static_cast<int>(I / K_NUM_KINDS), static_cast<int>(I % K_NUM_KINDS)>...};
}
constexpr auto members = make_members(std::make_index_sequence<K_NUM_KINDS * K_NUM_KINDS>());

// A zero-dimensional array's element: numbers as floats, objects as they are.
PyObject *scalar_of(PyArrayObject *arr) {
  // The element is read through the dtype's own getitem before its kind is checked.
  PyRef item(PyArray_GETITEM(arr, PyArray_BYTES(arr)));
  if (!item) return nullptr;
  int k = classify(arr);
  if (k == K_REFUSED) {
    PyErr_SetString(zpy_model_exc, kBadKinds);
    return nullptr;
  }
  if (is_model(k)) return item.release();
  // Numeric scalars become Python floats so that two numbers can be multiplied directly.
  return PyNumber_Float(item.get());
}

}  // namespace

PyObject *tensor_mult(PyObject *first, PyObject *second, PyObject *out) {
  // A null or None first operand starts a chain: the second array is returned as it is.
  if (first == nullptr || first == Py_None) {
    if (!PyArray_Check(second)) {
      PyErr_SetString(zpy_model_exc, kNotArrays);
      return nullptr;
    }
    return Py_NewRef(second);
  }
  if (!PyArray_Check(first) || !PyArray_Check(second) || (out != nullptr && !PyArray_Check(out))) {
    PyErr_SetString(zpy_model_exc, kNotArrays);
    return nullptr;
  }
  PyArrayObject *a = reinterpret_cast<PyArrayObject *>(first), *b = reinterpret_cast<PyArrayObject *>(second);
  // Two zero-dimensional arrays give a scalar product: plain floats are multiplied directly,
  // anything else goes through general_mul.
  if (PyArray_NDIM(a) == 0 && PyArray_NDIM(b) == 0) {
    PyRef x(scalar_of(a)), y(scalar_of(b));
    if (!x || !y) return nullptr;
    if (PyFloat_Check(x.get()) && PyFloat_Check(y.get()))
      return PyFloat_FromDouble(PyFloat_AS_DOUBLE(x.get()) * PyFloat_AS_DOUBLE(y.get()));
    return general_mul(x.get(), y.get());
  }
  if (PyArray_NDIM(a) == 0 || PyArray_NDIM(b) == 0) {
    PyErr_SetString(zpy_model_exc, PyArray_NDIM(a) == 0 ? "Dot product between incompatible objects: first one is a scalar"
                                                        : "Dot product between incompatible objects: second one is a scalar");
    return nullptr;
  }
  int ka = classify(a), kb = classify(b);
  if (ka == K_REFUSED || kb == K_REFUSED) {
    PyErr_SetString(zpy_model_exc, kBadKinds);
    return nullptr;
  }
  // The member table is indexed row by row: ka * 9 + kb.
  return members[static_cast<size_t>(ka * K_NUM_KINDS + kb)](a, b, reinterpret_cast<PyArrayObject *>(out));
}

namespace {

int collect(PyObject *element, void *ctx) {
  // None elements are skipped; the others are held so that the factors outlive the walk.
  if (element == Py_None) return 0;
  static_cast<std::vector<PyRef> *>(ctx)->push_back(PyRef::borrow(element));
  return 0;
}

}  // namespace

PyObject *zarnexmod_Dot(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"out", nullptr};
  PyObject *out = nullptr;
  PyRef no_args(PyTuple_New(0));
  if (!no_args) return nullptr;
  // Only the keyword out is parsed, against an empty tuple; the positional factors are walked
  // below.
  if (!PyArg_ParseTupleAndKeywords(no_args.get(), kwargs, "|O", const_cast<char **>(kwlist), &out)) return nullptr;
  if (out == Py_None) out = nullptr;
  std::vector<PyRef> factors;
  if (zrn_aggregate_walk(args, collect, &factors) != 0) return nullptr;
  PyRef acc;
  for (size_t i = 0; i < factors.size(); ++i) {
    // A left fold, so Dot(A, B, C) is (A · B) · C. acc starts empty, so the first call returns the
    // first factor itself, and out is passed only for the last product.
    PyObject *next = tensor_mult(acc.get(), factors[i].get(), i + 1 == factors.size() ? out : nullptr);
    if (next == nullptr) return nullptr;
    acc.reset(next);
  }
  // An empty acc means the walk found no factor other than None.
  if (!acc) {
    PyErr_SetString(zpy_model_exc, "Dot product needs at least one NumPy array");
    return nullptr;
  }
  return acc.release();
}
