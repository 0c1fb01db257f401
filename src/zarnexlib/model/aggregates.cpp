// Sum, Prod, And and Or over collections of modelling objects, and the
// extraction of the linear and quadratic parts of terms and expressions.
//
// The folds never change an object of the caller: the first element enters
// the accumulator as a copy (variables and constants as themselves, which
// never change), and an operation that may work in place is used only while
// the fold holds the one and only reference to its accumulator.
#include "model/aggregates.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "arrays/arrays.h"
#include "model/expression_impl.h"
#include "model/numbers.h"
#include "module/pyref.h"

using namespace zrn_expr;

namespace {

constexpr const char *kInvalidObject = "Invalid object in Sum or Prod operators";

// ---------------------------------------------------------------------------
// Walking a collection.

// Calls fn on each item of a list or tuple.  A list may change while fn runs
// Python code, so its size is read again at every step and each item is held
// while fn sees it.
int walk_fast(PyObject *seq, zrn_element_fn fn, void *ctx) {
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(seq); ++i) {
    PyRef item = PyRef::borrow(PySequence_Fast_GET_ITEM(seq, i));
    if (fn(item.get(), ctx) != 0) return -1;
  }
  return 0;
}

int walk_iterator(PyObject *it, zrn_element_fn fn, void *ctx) {
  while (PyObject *raw = PyIter_Next(it)) {
    PyRef item(raw);
    if (fn(item.get(), ctx) != 0) return -1;
  }
  return PyErr_Occurred() ? -1 : 0;
}

// A sequence of any other type: its length must read as non-negative, then it
// is read through the interpreter's fast-sequence view.
int walk_other_sequence(PyObject *obj, zrn_element_fn fn, void *ctx) {
  PyTypeObject *t = Py_TYPE(obj);
  bool has_length = (t->tp_as_sequence != nullptr && t->tp_as_sequence->sq_length != nullptr) ||
                    (t->tp_as_mapping != nullptr && t->tp_as_mapping->mp_length != nullptr);
  if (has_length && PyObject_Size(obj) < 0) {
    PyErr_Clear();
    PyErr_SetString(zpy_model_exc, "Invalid sequence of objects");
    return -1;
  }
  PyRef seq(PySequence_Fast(obj, "Cannot iterate over sequence"));
  if (!seq) {
    if (PyErr_ExceptionMatches(PyExc_TypeError)) {
      PyErr_Clear();
      PyErr_SetString(zpy_model_exc, "Cannot iterate over sequence");
    }
    return -1;
  }
  return walk_fast(seq.get(), fn, ctx);
}

}  // namespace

int zrn_aggregate_walk(PyObject *args, zrn_element_fn fn, void *ctx) {
  if (args == nullptr || !PyTuple_Check(args)) {
    PyErr_SetString(zpy_model_exc, "Invalid sequence of objects");
    return -1;
  }
  if (PyTuple_GET_SIZE(args) != 1) return walk_fast(args, fn, ctx);

  PyObject *coll = PyTuple_GET_ITEM(args, 0);
  if (PyTuple_Check(coll) || PyList_Check(coll)) return walk_fast(coll, fn, ctx);
  if (zrn_is_ndarray(coll)) return zrn_array_walk(coll, fn, ctx);
  if (PyDict_Check(coll)) {
    PyRef values(PyDict_Values(coll));
    if (!values) return -1;
    return walk_fast(values.get(), fn, ctx);
  }
  if (PyIter_Check(coll)) return walk_iterator(coll, fn, ctx);
  if (PySequence_Check(coll)) return walk_other_sequence(coll, fn, ctx);
  if (kind_noerr(coll) >= EXPR_VAR) return fn(coll, ctx);
  PyErr_SetString(zpy_model_exc, kInvalidObject);
  return -1;
}

namespace {

// ---------------------------------------------------------------------------
// The folds.

enum fold_op { FOLD_SUM, FOLD_PROD, FOLD_AND, FOLD_OR };

// The kinds that Sum adds straight into its expression, in the order they are
// tested.  A kind that matches more often than the kinds in front of it moves
// forward, so a long sum of one kind costs one type test per element.
class kind_order {
 public:
  // The position of the first kind that obj is of, or -1.
  int match(PyObject *obj) const {
    for (int i = 0; i < N; ++i)
      if (is_kind(kinds_[i], obj)) return i;
    return -1;
  }
  int kind_at(int pos) const { return kinds_[pos]; }
  // Counts a match at pos and moves the kind in front of the uninterrupted
  // run of positions just before it whose counters are now lower.
  void hit(int pos) {
    uint64_t b = ++hits_[pos];
    int front = pos;
    while (front > 0 && hits_[front - 1] < b) --front;
    if (front == pos) return;
    std::swap(kinds_[front], kinds_[pos]);
    hits_[pos] = hits_[front];
    hits_[front] = b;
  }

 private:
  static constexpr int N = 5;
  static bool is_kind(int kind, PyObject *obj) {
    switch (kind) {
      case EXPR_LINTERM: return linterm_Check(obj);
      case EXPR_VAR: return var_Check(obj);
      case EXPR_QUADTERM: return quadterm_Check(obj);
      case EXPR_EXPRESSION: return expression_Check(obj);
      default: return zrn_is_numeric_const(obj);
    }
  }
  int kinds_[N] = {EXPR_LINTERM, EXPR_VAR, EXPR_QUADTERM, EXPR_EXPRESSION, EXPR_CONST};
  uint64_t hits_[N] = {0, 0, 0, 0, 0};
};

struct fold_state {
  int op;
  PyRef acc;  // empty while the accumulator is None
  kind_order order;
};

// Adds obj of the given kind into e in place.  0, or -1 with an error set.
int add_into(expression_s *e, int kind, PyObject *obj) {
  switch (kind) {
    case EXPR_LINTERM: return expression_addlinterm(e, as_lt(obj)->var, as_lt(obj)->coef);
    case EXPR_VAR: return expression_addlinterm(e, obj, 1.0);
    case EXPR_QUADTERM: {
      quadterm_s *q = as_qt(obj);
      return expression_addquadterm(e, q->var1, q->var2, q->coef);
    }
    case EXPR_EXPRESSION: return expression_merge(e, obj, 1.0);
    default: {
      double c = PyFloat_AsDouble(obj);
      if (c == -1.0 && PyErr_Occurred()) return -1;
      e->constant += c;
      return 0;
    }
  }
}

// One step of the fold: acc <- acc op element.
int fold_element(PyObject *element, void *ctx) {
  fold_state *st = static_cast<fold_state *>(ctx);
  if (element == Py_None) return 0;
  if (zrn_check_operand(element) != 0) return -1;
  PyObject *acc = st->acc ? st->acc.get() : Py_None;
  // Only an accumulator that nobody else can see may change in place.
  bool owned = st->acc && Py_REFCNT(acc) == 1;

  if (st->op == FOLD_SUM && owned && expression_Check(acc)) {
    int pos = st->order.match(element);
    if (pos >= 0) {
      int kind = st->order.kind_at(pos);
      st->order.hit(pos);
      return add_into(as_ex(acc), kind, element);
    }
  }

  PyObject *next = nullptr;
  switch (st->op) {
    case FOLD_SUM: next = owned ? general_iadd(acc, element) : general_add(acc, element); break;
    case FOLD_PROD: next = owned ? general_imul(acc, element) : general_mul(acc, element); break;
    case FOLD_AND: next = owned ? general_iand(acc, element) : general_and(acc, element); break;
    default: next = owned ? general_ior(acc, element) : general_or(acc, element); break;
  }
  if (next == nullptr) return -1;
  st->acc.reset(next);
  return 0;
}

PyObject *fold(int op, PyObject *args) {
  fold_state st{op, PyRef(), kind_order()};
  if (zrn_aggregate_walk(args, fold_element, &st) != 0) return nullptr;  // st.acc released
  if (op == FOLD_SUM) {
    if (!st.acc) return reinterpret_cast<PyObject *>(expression_new());
    if (zrn_is_numeric_const(st.acc.get())) {
      double c = PyFloat_AsDouble(st.acc.get());
      if (c == -1.0 && PyErr_Occurred()) return nullptr;
      expression_s *e = expression_new();
      if (e == nullptr) return nullptr;
      e->constant = c;
      return as_obj(e);
    }
    return st.acc.release();
  }
  if (st.acc) return st.acc.release();
  // The empty collection gives the identity of the operation.
  switch (op) {
    case FOLD_PROD: return PyFloat_FromDouble(1.0);
    case FOLD_AND: Py_RETURN_TRUE;
    default: Py_RETURN_FALSE;
  }
}

// ---------------------------------------------------------------------------
// Extraction.

PyObject *list_of(PyObject *item) {
  PyObject *list = PyList_New(1);
  if (list == nullptr) {
    Py_DECREF(item);
    return nullptr;
  }
  PyList_SET_ITEM(list, 0, item);  // steals item
  return list;
}

// (vars, coefs) with the lists stolen; null when either is null.
PyObject *pack(PyObject *a, PyObject *b, PyObject *c = nullptr, bool three = false) {
  PyRef ra(a), rb(b), rc(c);
  if (!ra || !rb || (three && !rc)) return nullptr;
  return three ? PyTuple_Pack(3, a, b, c) : PyTuple_Pack(2, a, b);
}

PyObject *float_list(double v) {
  PyObject *f = PyFloat_FromDouble(v);
  return f == nullptr ? nullptr : list_of(f);
}

PyObject *linterm_extractLinear(PyObject *self, PyObject *) {
  return pack(list_of(Py_NewRef(as_lt(self)->var)), float_list(as_lt(self)->coef));
}

PyObject *no_linear(PyObject *, PyObject *) { return pack(PyList_New(0), PyList_New(0)); }

PyObject *no_quadratic(PyObject *, PyObject *) {
  return pack(PyList_New(0), PyList_New(0), PyList_New(0), true);
}

PyObject *quadterm_extractQuadratic(PyObject *self, PyObject *) {
  quadterm_s *q = as_qt(self);
  return pack(list_of(Py_NewRef(q->var1)), list_of(Py_NewRef(q->var2)), float_list(q->coef), true);
}

PyObject *expression_extractLinear(PyObject *self, PyObject *) { return zrn_linear_lists(as_ex(self)->linear); }

PyObject *expression_extractQuadratic(PyObject *self, PyObject *) {
  return zrn_quadratic_lists(as_ex(self)->quad);
}

}  // namespace

PyObject *zrn_linear_lists(const linmap *m) {
  Py_ssize_t n = static_cast<Py_ssize_t>(linmap_size(m));
  PyRef vars(PyList_New(n)), coefs(PyList_New(n));
  if (!vars || !coefs) return nullptr;
  Py_ssize_t i = 0;
  int r = linmap_each(m, [&](PyObject *x, double a) {
    if (i >= n) return -1;
    PyObject *f = PyFloat_FromDouble(a);
    if (f == nullptr) return -1;
    PyList_SET_ITEM(vars.get(), i, Py_NewRef(x));
    PyList_SET_ITEM(coefs.get(), i, f);
    ++i;
    return 0;
  });
  if (r != 0 || i != n) {
    if (!PyErr_Occurred()) PyErr_SetString(zpy_model_exc, "Cannot read the linear part of the expression");
    return nullptr;
  }
  return PyTuple_Pack(2, vars.get(), coefs.get());
}

PyObject *zrn_quadratic_lists(const quadmap *q) {
  Py_ssize_t n = static_cast<Py_ssize_t>(quadmap_size(q));
  PyRef first(PyList_New(n)), second(PyList_New(n)), coefs(PyList_New(n));
  if (!first || !second || !coefs) return nullptr;
  Py_ssize_t i = 0;
  int r = quadmap_each_product(q, [&](PyObject *x, PyObject *y, double a) {
    if (i >= n) return -1;
    PyObject *f = PyFloat_FromDouble(a);
    if (f == nullptr) return -1;
    PyList_SET_ITEM(first.get(), i, Py_NewRef(x));
    PyList_SET_ITEM(second.get(), i, Py_NewRef(y));
    PyList_SET_ITEM(coefs.get(), i, f);
    ++i;
    return 0;
  });
  if (r != 0 || i != n) {
    if (!PyErr_Occurred()) PyErr_SetString(zpy_model_exc, "Cannot read the quadratic part of the expression");
    return nullptr;
  }
  return PyTuple_Pack(3, first.get(), second.get(), coefs.get());
}

PyObject *zarnexmod_Sum(PyObject *, PyObject *args) { return fold(FOLD_SUM, args); }
PyObject *zarnexmod_Prod(PyObject *, PyObject *args) { return fold(FOLD_PROD, args); }
PyObject *zarnexmod_And(PyObject *, PyObject *args) { return fold(FOLD_AND, args); }
PyObject *zarnexmod_Or(PyObject *, PyObject *args) { return fold(FOLD_OR, args); }

#define ZRN_EXTRACT_LINEAR_DOC                                                                \
  "extractLinear($self, /)\n--\n\nThe linear part as a tuple of new lists (variables, coefficients); the " \
  "constant is not in it.\n\nExample:\n    (2 * x + 3 * y + 1).extractLinear()   # ([x, y], [2.0, 3.0])"
#define ZRN_EXTRACT_QUADRATIC_DOC                                                                           \
  "extractQuadratic($self, /)\n--\n\nThe quadratic part as a tuple of new lists (first variables, second " \
  "variables, coefficients).\n\nExample:\n    (x * y + 2 * x).extractQuadratic()   # ([x], [y], [1.0])"

PyMethodDef linterm_methods[] = {
    {"extractLinear", linterm_extractLinear, METH_NOARGS, ZRN_EXTRACT_LINEAR_DOC},
    {"extractQuadratic", no_quadratic, METH_NOARGS, ZRN_EXTRACT_QUADRATIC_DOC},
    ZRN_ARRAY_UFUNC_METHOD,
    {nullptr, nullptr, 0, nullptr}};

PyMethodDef quadterm_methods[] = {
    {"extractLinear", no_linear, METH_NOARGS, ZRN_EXTRACT_LINEAR_DOC},
    {"extractQuadratic", quadterm_extractQuadratic, METH_NOARGS, ZRN_EXTRACT_QUADRATIC_DOC},
    ZRN_ARRAY_UFUNC_METHOD,
    {nullptr, nullptr, 0, nullptr}};

PyMethodDef expression_methods[] = {
    {"extractLinear", expression_extractLinear, METH_NOARGS, ZRN_EXTRACT_LINEAR_DOC},
    {"extractQuadratic", expression_extractQuadratic, METH_NOARGS, ZRN_EXTRACT_QUADRATIC_DOC},
    ZRN_ARRAY_UFUNC_METHOD,
    {nullptr, nullptr, 0, nullptr}};
