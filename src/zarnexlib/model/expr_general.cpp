// Kinds of modelling operands, scaled copies, and the general operations that
// combine any two operands by routing them to the highest kind present.
#include "model/expression_impl.h"
#include "model/nonlinear_routes.h"
#include "module/pyref.h"

using namespace zrn_expr;

namespace {

// NumPy's scalar types that count as numeric constants, and its array type,
// looked up once NumPy has been imported by someone (before that no object
// can be a NumPy scalar or array).
struct numpy_types {
  // Set only after the array type and all seven scalar types were found; until then each call
  // looks them up again.
  bool loaded = false;
  PyTypeObject *ndarray = nullptr;
  PyTypeObject *scalars[7] = {};
};
numpy_types np_types;

// Looks NumPy up only among the modules already imported, so this never imports it. Any pending
// exception is set aside and restored around the lookups, so callers that must not raise can use
// it. Returns false while NumPy is absent or a lookup fails.
bool load_numpy_types() {
  if (np_types.loaded) return true;
  PyObject *type, *value, *tb;
  PyErr_Fetch(&type, &value, &tb);
  bool ok = false;
  PyObject *name = PyUnicode_FromString("numpy");
  PyRef np(name != nullptr ? PyImport_GetModule(name) : nullptr);
  Py_XDECREF(name);
  if (np) {
    static const char *const names[] = {"float16", "float32", "float64", "int8", "int16", "int32", "int64"};
    PyObject *arr = PyObject_GetAttrString(np.get(), "ndarray");
    ok = arr != nullptr && PyType_Check(arr);
    // The type objects are kept for the life of the process.
    if (ok) np_types.ndarray = reinterpret_cast<PyTypeObject *>(arr);
    else Py_XDECREF(arr);
    for (int i = 0; ok && i < 7; ++i) {
      PyObject *t = PyObject_GetAttrString(np.get(), names[i]);
      if (t == nullptr || !PyType_Check(t)) {
        Py_XDECREF(t);
        ok = false;
        break;
      }
      np_types.scalars[i] = reinterpret_cast<PyTypeObject *>(t);
    }
    np_types.loaded = ok;
  }
  // Restoring puts back the caller's pending error and discards any error the lookups raised.
  PyErr_Restore(type, value, tb);
  return ok;
}

}  // namespace

bool zrn_is_numeric_const(PyObject *obj) {
  if (obj == nullptr) return false;
  // Exact floats and integers (a flag test) first; then the modelling
  // objects, the common case on every operator, before the subclass walk of
  // the float test and anything that looks at NumPy.
  if (PyFloat_CheckExact(obj) || PyLong_Check(obj)) return true;
  if (var_Check(obj) || linterm_Check(obj) || quadterm_Check(obj) || expression_Check(obj) || nl_is_nonlinear(obj))
    return false;
  if (PyFloat_Check(obj)) return true;
  if (!load_numpy_types()) return false;
  // PyObject_TypeCheck accepts subclasses too. numpy.float64 is a float subclass and is caught by
  // the float test above; this loop catches float16, float32 and the integer scalars.
  for (PyTypeObject *t : np_types.scalars)
    if (PyObject_TypeCheck(obj, t)) return true;
  return false;
}

// The sequence test comes first, so an object that is not a sequence never triggers the NumPy
// lookup.
bool zrn_is_ndarray(PyObject *obj) {
  if (obj == nullptr || !PySequence_Check(obj)) return false;
  return load_numpy_types() && PyObject_TypeCheck(obj, np_types.ndarray);
}

// NumPy arrays provide the sequence protocol, so one test covers both.
bool zrn_is_array_or_sequence(PyObject *obj) { return obj != nullptr && PySequence_Check(obj); }

// The dtype's kind letter decides. Unsigned ('u') and boolean ('b') arrays are cast to float64
// before negation, e.g. a uint8 array [1] becomes [-1.0] rather than [255]. Any other kind is
// negated as it stands.
PyObject *zrn_negated_operand(PyObject *seq) {
  if (!zrn_is_ndarray(seq)) return PyNumber_Negative(seq);
  PyRef dtype(PyObject_GetAttrString(seq, "dtype"));
  if (!dtype) return nullptr;
  PyRef kind(PyObject_GetAttrString(dtype.get(), "kind"));
  if (!kind) return nullptr;
  const char *k = PyUnicode_Check(kind.get()) ? PyUnicode_AsUTF8(kind.get()) : nullptr;
  // A kind that cannot be read as text is not reported; the array is then negated unchanged.
  if (k == nullptr) PyErr_Clear();
  if (k == nullptr || (k[0] != 'u' && k[0] != 'b')) return PyNumber_Negative(seq);
  PyRef floats(PyObject_CallMethod(seq, "astype", "s", "float64"));
  if (!floats) return nullptr;
  return PyNumber_Negative(floats.get());
}

// The modelling types are tested before the constant test, which may look up NumPy. Anything else,
// null included, gives EXPR_INVALID without setting an error.
int zrn_expr::kind_noerr(PyObject *obj) {
  if (obj == nullptr) return EXPR_INVALID;
  if (expression_Check(obj)) return EXPR_EXPRESSION;
  if (linterm_Check(obj)) return EXPR_LINTERM;
  if (var_Check(obj)) return EXPR_VAR;
  if (nl_is_nonlinear(obj)) return EXPR_NONLINEAR;
  if (quadterm_Check(obj)) return EXPR_QUADTERM;
  if (zrn_is_numeric_const(obj)) return EXPR_CONST;
  return EXPR_INVALID;
}

int getExprType(PyObject *obj) {
  int k = kind_noerr(obj);
  if (k == EXPR_INVALID) {
    if (obj == nullptr)
      PyErr_SetString(zpy_model_exc, "Invalid object in operation: <NULL>");
    else
      PyErr_Format(zpy_model_exc, "Invalid object in operation: <%S>", obj);
  }
  return k;
}

int isObjectConst(PyObject *obj, int *kind, double *value) {
  if (zrn_is_numeric_const(obj)) {
    double v = PyFloat_AsDouble(obj);
    if (v == -1.0 && PyErr_Occurred()) return 0;
    if (kind != nullptr) *kind = EXPR_CONST;
    if (value != nullptr) *value = v;
    return 1;
  }
  if (obj != nullptr && expression_Check(obj) && expression_isconst(as_ex(obj))) {
    if (kind != nullptr) *kind = EXPR_EXPRESSION;
    if (value != nullptr) *value = as_ex(obj)->constant;
    return 1;
  }
  return 0;
}

// A failed float conversion is cleared, because this must never raise. Variables and nonlinear
// operands are never taken as zero here.
bool zrn_is_zero(PyObject *obj) {
  switch (kind_noerr(obj)) {
    case EXPR_CONST: {
      double v = PyFloat_AsDouble(obj);
      if (v == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return false;
      }
      return v == 0.0;
    }
    case EXPR_LINTERM: return as_lt(obj)->coef == 0.0;
    case EXPR_QUADTERM: return as_qt(obj)->coef == 0.0;
    case EXPR_EXPRESSION: return as_ex(obj)->constant == 0.0 && !expression_hasterms(as_ex(obj));
    default: return false;
  }
}

// Unlike isObjectConst, this asks expression_hasterms rather than whether the maps are absent, and
// a failed float conversion returns -1 instead of 0.
int zrn_expr::constlike(PyObject *obj, double *value) {
  if (zrn_is_numeric_const(obj)) {
    *value = PyFloat_AsDouble(obj);
    return *value == -1.0 && PyErr_Occurred() ? -1 : 1;
  }
  if (expression_Check(obj) && !expression_hasterms(as_ex(obj))) {
    *value = as_ex(obj)->constant;
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Copies and scaling.

PyObject *general_copy(PyObject *obj, double f) {
  // Arrays are copied with their copy method and other sequences by repeating them once. A factor
  // other than 1 is then applied with the interpreter's multiplication, which is elementwise for a
  // NumPy array.
  if (obj != nullptr && zrn_is_array_or_sequence(obj)) {
    PyRef copy(zrn_is_ndarray(obj) ? PyObject_CallMethod(obj, "copy", nullptr) : PySequence_Repeat(obj, 1));
    // A failed copy returns null. At f = 1 the copy itself is returned, with no multiplication.
    if (!copy || f == 1.0) return copy.release();
    PyRef factor(PyFloat_FromDouble(f));
    if (!factor) return nullptr;
    return PyNumber_Multiply(copy.get(), factor.get());
  }
  switch (kind_noerr(obj)) {
    case EXPR_CONST: {
      // At f = 1 the constant itself is shared. Otherwise float(obj) * f is made, e.g. the int 3
      // with f = -1 gives -3.0.
      if (f == 1.0) return Py_NewRef(obj);
      double v = PyFloat_AsDouble(obj);
      if (v == -1.0 && PyErr_Occurred()) return nullptr;
      return PyFloat_FromDouble(v * f);
    }
    case EXPR_LINTERM: return linterm_make(as_lt(obj)->var, f * as_lt(obj)->coef);
    case EXPR_VAR:
      if (f == 1.0) return Py_NewRef(obj);
      return linterm_make(obj, f);  // f = 0 gives 0.0
    case EXPR_QUADTERM: return quadterm_make(as_qt(obj)->var1, as_qt(obj)->var2, f * as_qt(obj)->coef);
    case EXPR_EXPRESSION: return expression_copy(obj, f);
    case EXPR_NONLINEAR: return nl_route_copy(obj, f);
    default:
      // Keeps an error already pending; otherwise sets ModelError, since kind_noerr sets none.
      if (!PyErr_Occurred()) PyErr_SetString(zpy_model_exc, "Invalid object being copied");
      return nullptr;
  }
}

// Differs from general_copy in three ways: it takes no sequences, it turns constants into floats
// even at k = 1, and it reports any other object as an error in multiplication.
PyObject *zrn_expr::scale_operand(PyObject *obj, double k) {
  switch (kind_noerr(obj)) {
    case EXPR_CONST: {
      double v = PyFloat_AsDouble(obj);
      if (v == -1.0 && PyErr_Occurred()) return nullptr;
      return PyFloat_FromDouble(v * k);
    }
    case EXPR_VAR:
      if (k == 1.0) return Py_NewRef(obj);
      return linterm_make(obj, k);
    case EXPR_LINTERM: return linterm_make(as_lt(obj)->var, k * as_lt(obj)->coef);
    case EXPR_QUADTERM: return quadterm_make(as_qt(obj)->var1, as_qt(obj)->var2, k * as_qt(obj)->coef);
    case EXPR_EXPRESSION: return expression_copy(obj, k);
    case EXPR_NONLINEAR: return nl_route_copy(obj, k);
    default: return model_error("Error multiplying expressions");
  }
}

// ---------------------------------------------------------------------------
// General operations.

namespace {

// True for kinds 1 to 5 (variable, the terms, expression and nonlinear); false for constants and
// invalid objects.
bool is_model_kind(PyObject *o) { return kind_noerr(o) >= EXPR_VAR; }

// Routes a binary operation: sequences and pairs without a modelling object
// go to the interpreter's operator, the rest to the algebra.
template <typename Algebra, typename Generic>
PyObject *route(PyObject *a, PyObject *b, Algebra &&algebra, Generic &&generic) {
  // Any sequence operand sends the pair to the interpreter's operator. The algebra gets only
  // non-sequences with at least one modelling object, e.g. 2 + x goes to zrn_alg_sum, while 2 + 3
  // and [1] + x go to PyNumber_Add.
  if (zrn_is_array_or_sequence(a) || zrn_is_array_or_sequence(b)) return generic(a, b);
  if (is_model_kind(a) || is_model_kind(b)) return algebra(a, b);
  return generic(a, b);
}

// The ** operator's form: three-argument power with None as the modulus.
PyObject *generic_pow(PyObject *a, PyObject *b) { return PyNumber_Power(a, b, Py_None); }
PyObject *generic_ipow(PyObject *a, PyObject *b) { return PyNumber_InPlacePower(a, b, Py_None); }

}  // namespace

// None on the left gives a copy of b, and None on the right gives a new reference to a itself. For
// example, general_add(None, x) returns x itself, because general_copy shares a variable at f = 1.
PyObject *general_add(PyObject *a, PyObject *b) {
  if (a == Py_None) return general_copy(b, 1.0);
  if (b == Py_None) return Py_NewRef(a);
  return route(a, b, [](PyObject *x, PyObject *y) { return zrn_alg_sum(x, y, 1.0); }, PyNumber_Add);
}

// None - b gives general_copy(b, -1.0), e.g. a variable x becomes the linear term -1 x; a - None
// gives a unchanged.
PyObject *general_sub(PyObject *a, PyObject *b) {
  if (a == Py_None) return general_copy(b, -1.0);
  if (b == Py_None) return Py_NewRef(a);
  return route(a, b, [](PyObject *x, PyObject *y) { return zrn_alg_sum(x, y, -1.0); }, PyNumber_Subtract);
}

PyObject *general_mul(PyObject *a, PyObject *b) {
  if (a == Py_None) return general_copy(b, 1.0);
  if (b == Py_None) return Py_NewRef(a);
  return route(a, b, zrn_mul, PyNumber_Multiply);
}

// Only None on the right is handled here; None on the left goes on to route like any other
// operand.
PyObject *general_div(PyObject *a, PyObject *b) {
  if (b == Py_None) return Py_NewRef(a);
  return route(a, b, zrn_div, PyNumber_TrueDivide);
}

PyObject *general_pow(PyObject *a, PyObject *b) {
  if (a == Py_None) return general_copy(b, 1.0);
  if (b == Py_None) return Py_NewRef(a);
  return route(a, b, zrn_pow, generic_pow);
}

// The in-place forms pass modelling operands to zrn_inplace with the matching IOP code. A None
// target gives a copy of b, so an accumulator that starts at None takes its first operand.
PyObject *general_iadd(PyObject *a, PyObject *b) {
  if (a == Py_None) return general_copy(b, 1.0);
  if (b == Py_None) return Py_NewRef(a);
  return route(a, b, [](PyObject *x, PyObject *y) { return zrn_inplace(IOP_ADD, x, y); }, PyNumber_InPlaceAdd);
}

PyObject *general_isub(PyObject *a, PyObject *b) {
  if (a == Py_None) return general_copy(b, -1.0);
  if (b == Py_None) return Py_NewRef(a);
  return route(a, b, [](PyObject *x, PyObject *y) { return zrn_inplace(IOP_SUB, x, y); },
               PyNumber_InPlaceSubtract);
}

PyObject *general_imul(PyObject *a, PyObject *b) {
  if (a == Py_None) return general_copy(b, 1.0);
  if (b == Py_None) return Py_NewRef(a);
  return route(a, b, [](PyObject *x, PyObject *y) { return zrn_inplace(IOP_MUL, x, y); },
               PyNumber_InPlaceMultiply);
}

PyObject *general_idiv(PyObject *a, PyObject *b) {
  if (a == Py_None) return general_copy(b, 1.0);
  if (b == Py_None) return Py_NewRef(a);
  return route(a, b, [](PyObject *x, PyObject *y) { return zrn_inplace(IOP_DIV, x, y); },
               PyNumber_InPlaceTrueDivide);
}

// Unlike the other in-place forms, None on the right is not handled here and goes on to route.
PyObject *general_ipow(PyObject *a, PyObject *b) {
  if (a == Py_None) return general_copy(b, 1.0);
  return route(a, b, [](PyObject *x, PyObject *y) { return zrn_inplace(IOP_POW, x, y); }, generic_ipow);
}

namespace {

// There is no sequence test: any pair with a modelling object on either side, even next to an
// array, goes to nl_route_logical with the code and the in-place flag. Only None on the left is
// handled here.
PyObject *general_logical(int code, bool inplace, PyObject *a, PyObject *b,
                          PyObject *(*generic)(PyObject *, PyObject *)) {
  if (a == Py_None) return general_copy(b, 1.0);
  if (is_model_kind(a) || is_model_kind(b)) return nl_route_logical(code, a, b, inplace);
  return generic(a, b);
}

}  // namespace

PyObject *general_and(PyObject *a, PyObject *b) { return general_logical(NL_AND, false, a, b, PyNumber_And); }
PyObject *general_or(PyObject *a, PyObject *b) { return general_logical(NL_OR, false, a, b, PyNumber_Or); }
PyObject *general_iand(PyObject *a, PyObject *b) { return general_logical(NL_AND, true, a, b, PyNumber_InPlaceAnd); }
PyObject *general_ior(PyObject *a, PyObject *b) { return general_logical(NL_OR, true, a, b, PyNumber_InPlaceOr); }

// Only modelling operands use zrn_neg; constants, sequences and other objects are negated by the
// interpreter.
PyObject *general_neg(PyObject *a) {
  if (is_model_kind(a)) return zrn_neg(a);
  return PyNumber_Negative(a);
}

// Squaring is a power with the float 2.0 as exponent, so a modelling operand goes through zrn_pow
// just as x ** 2.0 would. The exponent is made first because both paths need it.
PyObject *general_sqr(PyObject *a) {
  PyRef two(PyFloat_FromDouble(2.0));
  if (!two) return nullptr;
  if (is_model_kind(a)) return zrn_pow(a, two.get());
  return PyNumber_Power(a, two.get(), Py_None);
}
