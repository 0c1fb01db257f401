// Linear and quadratic parts of expressions as column arrays.
#include "problem/rows.h"

#include <cmath>
#include <new>

#include "model/expr.h"
#include "model/expression_impl.h"
#include "model/sidemaps.h"
#include "model/termmaps.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/errors.h"
#include "nonlinear/convert.h"
#include "problem/problem.h"

namespace {

// Column of a variable in the problem, or -1.
int column_of(problem_s *p, PyObject *var) {
  // rowcolmap_get returns nonzero when the serial is absent, and that gives -1. The 64-bit index
  // is narrowed to int.
  int64_t index = -1;
  if (rowcolmap_get(p->varmap, var_serial(var), &index) != 0) return -1;
  return static_cast<int>(index);
}

// The stored value of a product c x y: halved for two different variables
// (the matrix holds both triangles), doubled for the objective's 1/2.
double quad_value(PyObject *x, PyObject *y, double c, bool objective) {
  // For example, 3xy in an objective is stored as 3 × 0.5 × 2 = 3. The term 3x² in a constraint is
  // stored as 3.
  if (var_serial(x) != var_serial(y)) c *= 0.5;
  if (objective) c *= 2.0;
  return c;
}

void push_lin(zrn_terms *out, int col, double coef) {
  out->lincol.push_back(col);
  out->lincoef.push_back(coef);
}

void push_quad(zrn_terms *out, int c1, int c2, double coef) {
  out->qcol1.push_back(c1);
  out->qcol2.push_back(c2);
  out->qcoef.push_back(coef);
}

// fma(1.0, a, b) adds the expression's constant to the running one. Linear zeros are skipped
// before the column lookup. Quadratic columns are checked before the zero test, so a variable that
// was never added fails even with a zero coefficient. A negative result with no error set is
// reported as out of memory.
int append_expression(problem_s *p, expression_s *e, bool objective, double *constant, zrn_terms *out) {
  *constant = std::fma(1.0, e->constant, *constant);
  int r = zrn_expr::linmap_each(e->linear, [&](PyObject *v, double c) {
    if (c == 0.0) return 0;
    int col = column_of(p, v);
    if (col < 0) return zrn_model_error("Variable in linear part of constraint has not been added to problem yet");
    push_lin(out, col, c);
    return 0;
  });
  // The first variable's column is looked up once for all its products.
  if (r >= 0) r = zrn_expr::quadmap_each(e->quad, [&](PyObject *x, linmap *inner) {
    int cx = column_of(p, x);
    return zrn_expr::linmap_each(inner, [&](PyObject *y, double c) {
      int cy = column_of(p, y);
      if (cx < 0 || cy < 0)
        return zrn_model_error("Variable in quadratic part of constraint has not been added to problem yet");
      if (c != 0.0) push_quad(out, cx, cy, quad_value(x, y, c, objective));
      return 0;
    });
  });
  if (r < 0) {
    if (!PyErr_Occurred()) PyErr_NoMemory();
    return -1;
  }
  return 0;
}

}  // namespace

// Terms are appended to out and constants added to *constant, so several calls can build one row.
// Every variable must already be in varmap. Nonlinear nodes go to nl_convert_node. bad_alloc from
// the vectors becomes MemoryError.
int convertExpr(problem_s *p, PyObject *expr, bool objective, double *constant, zrn_terms *out) {
  if (expr == nullptr) return zrn_model_error("Cannot convert expression");
  int kind = getExprType(expr);
  try {
    switch (kind) {
      case EXPR_CONST: {
        double v = PyFloat_AsDouble(expr);
        // A result of -1.0 is an error only when one is pending; otherwise it is a real constant.
        if (v == -1.0 && PyErr_Occurred()) return -1;
        *constant += v;
        return 0;
      }
      case EXPR_VAR: {
        int col = column_of(p, expr);
        if (col < 0) return zrn_model_error("Variable in linear term defining constraint has not been added to problem yet");
        push_lin(out, col, 1.0);
        return 0;
      }
      case EXPR_LINTERM: {
        auto *t = reinterpret_cast<linterm_s *>(expr);
        if (t->coef == 0.0) return 0;
        int col = column_of(p, t->var);
        if (col < 0) return zrn_model_error("Variable in linear term defining constraint has not been added to problem yet");
        push_lin(out, col, t->coef);
        return 0;
      }
      case EXPR_QUADTERM: {
        auto *t = reinterpret_cast<quadterm_s *>(expr);
        int c1 = column_of(p, t->var1);
        int c2 = column_of(p, t->var2);
        if (c1 < 0 || c2 < 0)
          return zrn_model_error("Variable in quadratic term defining constraint has not been added to problem yet");
        double v = quad_value(t->var1, t->var2, t->coef, objective);
        if (v != 0.0) push_quad(out, c1, c2, v);
        return 0;
      }
      case EXPR_EXPRESSION:
        return append_expression(p, reinterpret_cast<expression_s *>(expr), objective, constant, out);
      case EXPR_NONLINEAR:
        return nl_convert_node(p, expr, objective, constant, out);
      default:
        // Any error left by getExprType is cleared and replaced by the model error.
        PyErr_Clear();
        return zrn_model_error("Invalid expression");
    }
  } catch (const std::bad_alloc &) {
    PyErr_NoMemory();
    return -1;
  }
}

// The row is lb <= body + constant <= ub, so the right-hand side is the bound minus the constant.
// For example, lb 2, ub 5 and constant 1 give 'R' with rhs 4 and range 3. lb = ub = 3 gives 'E'
// with rhs 3.
void zrn_row_from_bounds(double lb, double ub, double constant, char *type, double *rhs, double *range) {
  bool has_lb = lb > -ZRN_INFINITY;
  bool has_ub = ub < ZRN_INFINITY;
  *rhs = -constant;
  *range = 0.0;
  if (has_lb && has_ub) {
    // Constraints accept an upper bound a hair below the lower one (within
    // their tolerance); such a row is an equality, not a negative range.
    if (lb >= ub) {
      *type = 'E';
      *rhs += lb;
    } else {
      *type = 'R';
      *rhs += ub;
      *range = ub - lb;
    }
  } else if (has_lb) {
    *type = 'G';
    *rhs += lb;
  } else if (has_ub) {
    *type = 'L';
    *rhs += ub;
  } else {
    // A free row has no right-hand side.
    *type = 'N';
    *rhs = 0.0;
  }
}

int zrn_lib_error(problem_s *p) {
  setZrnxErrIfNull(reinterpret_cast<PyObject *>(p), nullptr);
  return -1;
}

// The value is zeroed first, so it reads 0 after a failed call.
int zrn_intattrib(problem_s *p, int id, int *value) {
  *value = 0;
  if (zrnxapi::CallLib(ZRNXgetintattrib, p->prob, id, value) != 0) return zrn_lib_error(p);
  return 0;
}
