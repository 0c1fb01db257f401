// zarnex.expression: constant + linear part + quadratic part, with the
// primitives that build, copy, amend and scale expressions.
#include <cmath>
#include <utility>
#include <vector>

#include "model/aggregates.h"
#include "model/expression_impl.h"
#include "model/numbers.h"
#include "model/nonlinear_routes.h"
#include "model/print.h"
#include "model/sidemaps.h"
#include "module/pyref.h"

using namespace zrn_expr;

namespace {

// Releases the linear map (which drops its references to variables), the quadratic map and the
// serial set before freeing the object; parts that were never created are still null here.
void expression_dealloc(PyObject *self) {
  expression_s *e = as_ex(self);
  linmap_free(&e->linear);
  quadmap_free(&e->quad);
  indexset_free(&e->qindex);
  Py_TYPE(self)->tp_free(self);
}

// The maps are created on first use; each helper gives 0 or -1 (no error set).
int ensure_linear(expression_s *e) {
  if (e->linear == nullptr) e->linear = linmap_new();
  return e->linear == nullptr ? -1 : 0;
}

int ensure_quad(expression_s *e) {
  // The serial set is made before the map; if the map then cannot be made, the set stays allocated
  // and is freed with the expression.
  if (e->qindex == nullptr) {
    e->qindex = indexset_new();
    if (e->qindex == nullptr) return -1;
  }
  if (e->quad == nullptr) e->quad = quadmap_new();
  return e->quad == nullptr ? -1 : 0;
}

// Adds a to the product (x, y), x and y in any order, recording both serials.
int add_product(expression_s *e, PyObject *x, PyObject *y, double a) {
  // Storing each product under the lower serial first makes x*y and y*x one key: serials 7 and 3
  // are stored as (3, 7).
  if (var_serial(y) < var_serial(x)) std::swap(x, y);
  if (ensure_quad(e) != 0) return -1;
  // Serials are recorded before the product is stored and are never removed here, so the set can
  // hold serials of products that later cancel.
  if (indexset_add(e->qindex, static_cast<int64_t>(var_serial(x))) != 0 ||
      indexset_add(e->qindex, static_cast<int64_t>(var_serial(y))) != 0)
    return -1;
  return quadmap_add(e->quad, x, y, a);
}

// Multiplies every coefficient of m by f in place; entries whose product is
// 0.0 are erased after the walk, so no cursor sees the map change shape.
int scale_linmap(linmap *m, double f) {
  std::vector<PyObject *> vanished;
  // linmap_set on a key that is already present only rewrites its coefficient, so the walk's array
  // keeps its shape; a coefficient rejected by the check stops the walk with -1.
  int r = linmap_each(m, [&](PyObject *x, double a) {
    // The product can underflow to zero, for example 1e-200 * 1e-200 gives 0.0, which then takes
    // the erase path.
    double v = a * f;
    if (zrn_check_coefficient(v) != 0) return -1;
    if (v != 0.0) return linmap_set(m, x, v);  // overwrites in place
    try {
      vanished.push_back(x);
    } catch (...) {
      return -1;
    }
    return 0;
  });
  if (r != 0) return -1;
  // Erasing only after the walk ends keeps the positions it was reading valid.
  for (PyObject *x : vanished) linmap_del(m, x);
  return 0;
}

}  // namespace

// The number slots are shared with variables, so arithmetic on expressions goes through the same
// operator functions.
PyTypeObject expression_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.expression",
    .tp_basicsize = sizeof(expression_s),
    .tp_dealloc = expression_dealloc,
    .tp_repr = expression_str,
    .tp_as_number = &var_number_methods,
    .tp_str = expression_str,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = PyDoc_STR("expression()\n--\n\n"
                        "A linear or quadratic expression (empty when made directly): a constant, linear terms and\n"
                        "products of two variables.  Made by + - * on variables, numbers and expressions (x * y,\n"
                        "2 * x + 1, zarnex.Sum(...)); <=, == and >= turn it into a constraint.\n\n"
                        "Example:\n    e = 3 * x + 2 * y - 1\n    e.extractLinear()   # ([x, y], [3.0, 2.0])"),
    .tp_richcompare = zrn_richcompare,
    .tp_methods = expression_methods,
};

// With every part null and a zero constant, a fresh expression reads as constant 0 and
// expression_isconst holds.
expression_s *zrn_expr::expression_alloc() {
  expression_s *e = PyObject_New(expression_s, &expression_type);
  if (e == nullptr) return nullptr;
  e->constant = 0.0;
  e->linear = nullptr;
  e->quad = nullptr;
  e->qindex = nullptr;
  return e;
}

expression_s *expression_new() { return expression_alloc(); }

// This tests only whether the parts exist: an expression whose maps were emptied is not constant
// here, while expression_hasterms looks at their sizes.
bool expression_isconst(const expression_s *e) { return e->linear == nullptr && e->quad == nullptr; }

// ---------------------------------------------------------------------------
// Amending primitives.

int expression_setlinterm(expression_s *e, PyObject *x, double a) {
  if (zrn_check_coefficient(a) != 0) return -1;
  // Setting 0 when there is no linear map returns without creating one, so the expression stays
  // constant; when a map exists, linmap_set with 0 erases the entry.
  if (e->linear == nullptr && a == 0.0) return 0;
  if (ensure_linear(e) != 0 || linmap_set(e->linear, x, a) != 0)
    return model_error_int("Error amending expression");
  return 0;
}

int expression_addlinterm(expression_s *e, PyObject *x, double a) {
  // A zero addition returns before the check and before any map is created.
  if (a == 0.0) return 0;
  if (zrn_check_coefficient(a) != 0) return -1;
  if (ensure_linear(e) != 0 || linmap_add(e->linear, x, a) != 0)
    return model_error_int("Error amending linear expression");
  return 0;
}

int expression_reserve_linear(expression_s *e, size_t n) {
  // The map is created even for n == 0, so afterwards the expression is no longer constant by
  // expression_isconst.
  if (ensure_linear(e) != 0 || linmap_reserve(e->linear, n) != 0) return model_error_int("Error amending linear expression");
  return 0;
}

int expression_addquadterm(expression_s *e, PyObject *x, PyObject *y, double a) {
  if (a == 0.0) return 0;
  if (zrn_check_coefficient(a) != 0) return -1;
  if (add_product(e, x, y, a) != 0) return model_error_int("Cannot amend quadratic expression");
  return 0;
}

int expression_setquadterm(expression_s *e, PyObject *x, PyObject *y, double a) {
  if (zrn_check_coefficient(a) != 0) return -1;
  // Zero with no quadratic map is a no-op, as in expression_setlinterm.
  if (a == 0.0 && e->quad == nullptr) return 0;
  if (var_serial(y) < var_serial(x)) std::swap(x, y);
  linmap *inner = nullptr;
  // When x has no row yet, setting becomes adding a new product, and a zero value adds nothing.
  if (e->quad == nullptr || quadmap_get(e->quad, x, &inner) != 0) {
    if (a == 0.0) return 0;
    if (add_product(e, x, y, a) != 0) return model_error_int("Cannot amend quadratic expression");
    return 0;
  }
  // Both serials are recorded even when a == 0 erases the entry.
  if (indexset_add(e->qindex, static_cast<int64_t>(var_serial(x))) != 0 ||
      indexset_add(e->qindex, static_cast<int64_t>(var_serial(y))) != 0 || linmap_set(inner, y, a) != 0)
    return model_error_int("Error setting quadratic expression");
  // A row left empty is dropped so that the outer map holds no empty rows.
  if (linmap_size(inner) == 0) quadmap_del(e->quad, x);
  return 0;
}

// Consumes the caller's reference to e: returns a float 0.0 for f == 0, e itself for f == 1, and
// otherwise e scaled in place; for example 3x + 1 with f = 2 becomes 6x + 2; on error the
// reference is dropped and null is returned.
PyObject *expression_scale_inplace(expression_s *e, double f) {
  PyObject *self = as_obj(e);
  if (f == 0.0) {
    Py_DECREF(self);
    return PyFloat_FromDouble(0.0);
  }
  if (f == 1.0) return self;
  e->constant *= f;
  if (zrn_check_coefficient(e->constant) != 0) {
    Py_DECREF(self);
    return nullptr;
  }
  if (e->linear != nullptr && scale_linmap(e->linear, f) != 0) {
    Py_DECREF(self);
    if (PyErr_Occurred()) return nullptr;
    return model_error("Could not modify linear part in multiplication");
  }
  if (e->quad != nullptr) {
    // Rows that become empty are collected and erased after the walk, and this happens even when
    // the walk stopped early.
    std::vector<PyObject *> emptied;
    int r = quadmap_each(e->quad, [&](PyObject *x, linmap *inner) {
      if (scale_linmap(inner, f) != 0) return -1;
      if (linmap_size(inner) == 0) {
        try {
          emptied.push_back(x);
        } catch (...) {
          return -1;
        }
      }
      return 0;
    });
    for (PyObject *x : emptied) quadmap_del(e->quad, x);
    if (r != 0) {
      Py_DECREF(self);
      if (PyErr_Occurred()) return nullptr;
      return model_error("Could not modify quadratic part in multiplication");
    }
  }
  return self;
}

// ---------------------------------------------------------------------------
// Copies.

PyObject *expression_copy(PyObject *obj, double f, size_t extra) {
  if (nl_is_nonlinear(obj)) return nl_route_copy(obj, f);
  PyRef out(as_obj(expression_alloc()));
  if (!out) return nullptr;
  expression_s *e = as_ex(out.get());
  if (f == 0.0) return out.release();

  if (zrn_is_numeric_const(obj)) {
    double c = PyFloat_AsDouble(obj);
    if (c == -1.0 && PyErr_Occurred()) return nullptr;
    e->constant = c * f;
    if (zrn_check_coefficient(e->constant) != 0) return nullptr;
  } else if (var_Check(obj)) {
    // For a variable the coefficient is f itself; one slot plus extra is reserved.
    if (zrn_check_coefficient(f) != 0) return nullptr;
    if (ensure_linear(e) != 0 || linmap_reserve(e->linear, 1 + extra) != 0 || linmap_set(e->linear, obj, f) != 0)
      return model_error("Cannot copy expression");
  } else if (linterm_Check(obj)) {
    if (zrn_check_coefficient(f * as_lt(obj)->coef) != 0) return nullptr;
    if (ensure_linear(e) != 0 || linmap_reserve(e->linear, 1 + extra) != 0 ||
        linmap_set(e->linear, as_lt(obj)->var, f * as_lt(obj)->coef) != 0)
      return model_error("Cannot copy linear term into expression");
  } else if (quadterm_Check(obj)) {
    quadterm_s *q = as_qt(obj);
    if (zrn_check_coefficient(f * q->coef) != 0) return nullptr;
    if (add_product(e, q->var1, q->var2, f * q->coef) != 0)
      return model_error("Cannot copy quadratic term into expression");
  } else if (expression_Check(obj)) {
    expression_s *src = as_ex(obj);
    e->constant = src->constant * f;
    if (zrn_check_coefficient(e->constant) != 0) return nullptr;
    // Within 1e-15 of 1 the maps are copied unscaled, so f = 1 + 1e-16 reproduces the source
    // coefficients exactly.
    bool exact = std::fabs(f - 1.0) <= 1e-15;
    if (src->linear != nullptr) {
      if (exact) {
        if (linmap_copy(&e->linear, src->linear, extra) != 0) return model_error("Cannot copy expression");
      } else {
        if (ensure_linear(e) != 0 || linmap_reserve(e->linear, linmap_size(src->linear) + extra) != 0)
          return model_error("Cannot copy expression");
        // linmap_set ignores zero, so a term whose scaled coefficient underflows to 0.0 gets no
        // entry.
        if (linmap_each(src->linear, [&](PyObject *x, double a) {
              return zrn_check_coefficient(a * f) != 0 ? -1 : linmap_set(e->linear, x, a * f);
            }) != 0)
          return PyErr_Occurred() ? nullptr : model_error("Cannot copy expression");
      }
    }
    if (src->quad != nullptr) {
      if (exact) {
        if (quadmap_copy(&e->quad, src->quad) != 0) return model_error("Cannot copy expression");
      } else {
        // The quadratic map is rebuilt product by product, and zero products are skipped.
        e->quad = quadmap_new();
        if (e->quad == nullptr) return model_error("Cannot copy expression");
        int r = quadmap_each_product(src->quad, [&](PyObject *x, PyObject *y, double a) {
          if (zrn_check_coefficient(a * f) != 0) return -1;
          return a * f == 0.0 ? 0 : quadmap_add(e->quad, x, y, a * f);
        });
        if (r != 0) return PyErr_Occurred() ? nullptr : model_error("Cannot copy expression");
      }
    }
    // The serial set is copied as it is, including serials of products lost in scaling; otherwise
    // an empty set is made so that qindex exists whenever quad does.
    if (src->qindex != nullptr) {
      if (indexset_copy(&e->qindex, src->qindex) != 0) return model_error("Cannot copy expression");
    } else if (e->quad != nullptr) {
      e->qindex = indexset_new();
      if (e->qindex == nullptr) return model_error("Cannot copy expression");
    }
  } else {
    // Passes on the classifier's error.
    if (!PyErr_Occurred()) getExprType(obj);
    return nullptr;
  }
  return out.release();
}

// ---------------------------------------------------------------------------
// In-place merge of f * b into e.

int expression_merge(expression_s *e, PyObject *b, double f) {
  // Adds f times b into e in place and returns 0, or -1 with an error set; both the operand and
  // the resulting constant pass the check.
  if (zrn_is_numeric_const(b)) {
    double c = PyFloat_AsDouble(b);
    if (c == -1.0 && PyErr_Occurred()) return -1;
    if (zrn_check_coefficient(c) != 0) return -1;
    e->constant += f * c;
    return zrn_check_coefficient(e->constant);
  }
  // A variable adds coefficient f, so f == 0 adds nothing.
  if (var_Check(b)) return expression_addlinterm(e, b, f);
  if (linterm_Check(b)) return expression_addlinterm(e, as_lt(b)->var, f * as_lt(b)->coef);
  if (quadterm_Check(b)) {
    quadterm_s *q = as_qt(b);
    return expression_addquadterm(e, q->var1, q->var2, f * q->coef);
  }
  if (expression_Check(b)) {
    // e += e would walk the maps it changes: merge a snapshot instead.
    if (as_obj(e) == b) {
      PyRef snap(expression_copy(b, 1.0));
      if (!snap) return -1;
      return expression_merge(e, snap.get(), f);
    }
    expression_s *src = as_ex(b);
    e->constant += f * src->constant;
    if (zrn_check_coefficient(e->constant) != 0) return -1;
    if (src->linear != nullptr) {
      if (ensure_linear(e) != 0) return model_error_int("Could not add linear part");
      // linmap_add erases an entry whose sum is exactly 0: merging x into x with f = -1 removes x
      // but leaves the map in place.
      if (linmap_each(src->linear, [&](PyObject *x, double a) { return linmap_add(e->linear, x, f * a); }) != 0)
        return model_error_int("Could not add linear part");
    }
    if (src->quad != nullptr) {
      if (ensure_quad(e) != 0) return model_error_int("Could not add quadratic part");
      if (quadmap_each_product(src->quad, [&](PyObject *x, PyObject *y, double a) {
            // add_product orders each pair and records both serials in e's set.
            return add_product(e, x, y, f * a);
          }) != 0)
        return model_error_int("Could not add quadratic part");
    }
    return 0;
  }
  // Reached only by operands no branch recognises.
  getExprType(b);  // raises the classifier's message
  return -1;
}
