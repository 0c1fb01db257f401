// Helpers shared by the sources of terms, expressions, arithmetic, comparison
// and printing.  Not for other subsystems: use expr.h.
#pragma once

#include <Python.h>

#include "model/expr.h"
#include "model/termmaps.h"
#include "model/var.h"
#include "module/errors.h"

namespace zrn_expr {

inline linterm_s *as_lt(PyObject *o) { return reinterpret_cast<linterm_s *>(o); }
inline quadterm_s *as_qt(PyObject *o) { return reinterpret_cast<quadterm_s *>(o); }
inline expression_s *as_ex(PyObject *o) { return reinterpret_cast<expression_s *>(o); }
inline PyObject *as_obj(void *o) { return reinterpret_cast<PyObject *>(o); }

inline bool same_var(PyObject *a, PyObject *b) { return var_serial(a) == var_serial(b); }

// The kind of obj without raising: EXPR_INVALID for anything unknown.
int kind_noerr(PyObject *obj);

// Raises ModelError with msg and returns null.
inline PyObject *model_error(const char *msg) {
  PyErr_SetString(zpy_model_exc, msg);
  return nullptr;
}
inline int model_error_int(const char *msg) {
  PyErr_SetString(zpy_model_exc, msg);
  return -1;
}

// Calls fn(var, coef) for each entry of m in ascending serial order.  fn
// returns 0 to go on, -1 to stop with an error.  0 at the end, -1 when fn
// failed.  A null map is empty.  fn must not change m.
template <typename Fn>
int linmap_each(const linmap *m, Fn &&fn) {
  size_t n = 0;
  const linmap_item *items = linmap_items(m, &n);
  for (size_t k = 0; k < n; ++k)
    if (fn(reinterpret_cast<PyObject *>(items[k].var), items[k].coef) < 0) return -1;
  return 0;
}

// Calls fn(x, inner) for each first variable of q.
template <typename Fn>
int quadmap_each(const quadmap *q, Fn &&fn) {
  if (q == nullptr) return 0;
  quadmap_cursor *cur = nullptr;
  PyObject *x;
  linmap *inner;
  int r;
  while ((r = quadmap_next(q, &x, &inner, &cur)) == 1) {
    if (fn(x, inner) < 0) {
      quadmap_iter_free(&cur);
      return -1;
    }
  }
  return r;
}

// Calls fn(x, y, coef) for each product of q.
template <typename Fn>
int quadmap_each_product(const quadmap *q, Fn &&fn) {
  return quadmap_each(q, [&](PyObject *x, linmap *inner) {
    return linmap_each(inner, [&](PyObject *y, double c) { return fn(x, y, c); });
  });
}

// The expression has a part that exists and holds an entry.
inline bool expression_hasterms(const expression_s *e) {
  return linmap_size(e->linear) > 0 || quadmap_size(e->quad) > 0;
}

// Constant-like operands of the arithmetic: numeric constants and
// expressions with no terms (absent or emptied parts).  Sets *value.
// Returns 1, 0, or -1 when float() of a constant failed.
int constlike(PyObject *obj, double *value);

// Builds a new expression.  Null with MemoryError or ModelError set.
expression_s *expression_alloc();

// Scales any degree <= 2 operand (or a nonlinear one) by k, giving the
// smallest kind: var -> 0.0 / itself / linterm; linterm -> linterm(k*a);
// quadterm -> quadterm(k*a) (no zero test); expression -> expression copy;
// numeric constant -> float.
PyObject *scale_operand(PyObject *obj, double k);

// The in-place operations of the number slots.
enum inplace_op { IOP_ADD, IOP_SUB, IOP_MUL, IOP_DIV, IOP_POW };
PyObject *zrn_inplace(int op, PyObject *a, PyObject *b);

}  // namespace zrn_expr
