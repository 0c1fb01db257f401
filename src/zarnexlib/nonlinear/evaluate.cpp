// Values of expressions of every kind for given values of the variables:
// zarnex.evaluate, and the walk that getSolution shares with it.
#include <Python.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "arrays/arrays.h"
#include "model/expr.h"
#include "model/expression_impl.h"
#include "model/nonlinear.h"
#include "model/sidemaps.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "nonlinear/functions.h"
#include "problem/problem.h"
#include "problem/rows.h"
#include "zrnx.h"

namespace {

// Nesting budget for walk and value: each level of container or operand costs one, so a tree more
// than about 64 levels deep raises RuntimeError with kDepthMessage.
constexpr int kEvalDepth = 64;
// Used by logic_tolerance when no "miptol" default was set or the stored default does not convert
// to a float.
constexpr double kDefaultLogicTol = 5e-6;
constexpr double kLn10 = 2.302585092994046;
// Index kind passed to ZRNXgetindex in by_name to turn a name into a column index.
constexpr int kNamesCols = 2;
// Attribute passed to zrn_intattrib in column_count when the problem has no nonlinear content.
constexpr int kAttrCols = 1214;
// Attribute read from the nonlinear problem in column_count when the problem has nonlinear rows or
// a nonlinear objective.
constexpr int kNlAttrCols = 12000;

const char *const kDepthMessage = "Evaluation of expression exceeded recursion depth limit";

// Raises the depth error and returns -1, so int-returning callers can return its result directly.
int depth_error() {
  PyErr_SetString(PyExc_RuntimeError, kDepthMessage);
  return -1;
}

// The tolerance of the logical functions: the default of the control
// "miptol" when one was set, else a fixed value.
double logic_tolerance() {
  PyObject *v = zrn_py_env.default_controls != nullptr
                    ? PyDict_GetItemString(zrn_py_env.default_controls, "miptol")
                    : nullptr;
  if (v != nullptr) {
    double d = PyFloat_AsDouble(v);
    // A stored default that does not convert clears the conversion error and falls back to
    // kDefaultLogicTol, so evaluation does not fail because of it.
    if (!(d == -1.0 && PyErr_Occurred())) return d;
    PyErr_Clear();
  }
  return kDefaultLogicTol;
}

// Evaluates arguments of any shape against one context: either a dict from variables to values, or
// an array of column values with a problem that maps variables to columns. The mode decides
// whether strings and integer indices are accepted (solution mode) or rejected and treated as
// constants (evaluate mode).
class Evaluator {
 public:
  // ctx must outlive the evaluator; only the pointer is kept.
  Evaluator(const zrn_eval_context *ctx, int mode) : ctx_(ctx), mode_(mode) {}

  // The result for one argument of any shape.
  PyObject *walk(PyObject *obj, int depth) {
    // Checked before the shape is examined, so a deeply nested list of plain numbers also hits the
    // limit.
    if (depth <= 0) {
      depth_error();
      return nullptr;
    }
    if (PyTuple_Check(obj) || PyList_Check(obj)) {
      // A snapshot of a list: a user function may change it meanwhile.
      PyRef items(PyTuple_Check(obj) ? Py_NewRef(obj) : PyList_AsTuple(obj));
      if (!items) return nullptr;
      Py_ssize_t n = PyTuple_GET_SIZE(items.get());
      // The result keeps the container type: a tuple gives a tuple and a list gives a list, with
      // elements in the same order.
      PyRef out(PyTuple_Check(obj) ? PyTuple_New(n) : PyList_New(n));
      if (!out) return nullptr;
      for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject *r = walk(PyTuple_GET_ITEM(items.get(), i), depth - 1);
        if (r == nullptr) return nullptr;
        // SET_ITEM steals r, so no separate release is needed; on a later failure out frees the
        // items already placed.
        if (PyTuple_Check(out.get())) PyTuple_SET_ITEM(out.get(), i, r);
        else PyList_SET_ITEM(out.get(), i, r);
      }
      return out.release();
    }
    // Keys are copied unchanged and only the values are evaluated, e.g. {"a": x} with x = 2 gives
    // {"a": 2.0}.
    if (PyDict_Check(obj)) {
      PyRef items(PyDict_Items(obj));
      if (!items) return nullptr;
      PyRef out(PyDict_New());
      if (!out) return nullptr;
      for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
        PyObject *pair = PyList_GET_ITEM(items.get(), i);
        PyRef r(walk(PyTuple_GET_ITEM(pair, 1), depth - 1));
        if (!r || PyDict_SetItem(out.get(), PyTuple_GET_ITEM(pair, 0), r.get()) != 0) return nullptr;
      }
      return out.release();
    }
    // NumPy arrays are tested before numbers so that an array is never taken for a single
    // expression.
    if (zrn_is_ndarray(obj)) return array(obj, depth);
    if (PyUnicode_Check(obj) || PyBytes_Check(obj)) {
      // Strings are names of columns, which only the solution getter resolves.
      if (mode_ == ZRN_EVAL_EVALUATE) {
        PyErr_SetString(zpy_interf_exc, "Call to zarnex.evaluate cannot contain strings as arguments");
        return nullptr;
      }
      return by_name(obj);
    }
    // Truth values are no indices.
    if (mode_ == ZRN_EVAL_SOLUTION && problem_refuse_bool_index(obj) != 0) return nullptr;
    // In solution mode an integer is a column index, not a constant. An index too large for
    // Py_ssize_t leaves i at -1 after the overflow is cleared, so by_index reports it as out of
    // range.
    if (mode_ == ZRN_EVAL_SOLUTION && problem_is_index_arg(obj)) {
      Py_ssize_t i = PyNumber_AsSsize_t(obj, nullptr);
      if (i == -1 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return nullptr;
        PyErr_Clear();
      }
      return by_index(i);
    }
    // Numbers, variables, terms, expressions and nonlinear nodes all become one float through
    // value.
    if (zrn_expr::kind_noerr(obj) != EXPR_INVALID) {
      double v = 0.0;
      if (value(obj, depth, &v) != 0) return nullptr;
      return PyFloat_FromDouble(v);
    }
    // Any other iterable is materialised as a list and walked again at the same depth; the list's
    // own level then charges the depth for its items.
    if (PySequence_Check(obj) || PyIter_Check(obj)) {
      // Other sequences, and iterators such as generators, give lists.
      PyRef fast(PySequence_Fast(obj, "Cannot evaluate type of sequence"));
      if (!fast) return nullptr;
      PyRef list(PySequence_List(fast.get()));
      if (!list) return nullptr;
      return walk(list.get(), depth);
    }
    PyErr_SetString(PyExc_RuntimeError, "Cannot evaluate object");
    return nullptr;
  }

  // The value of one expression.  0, or -1 with an error set.
  int value(PyObject *obj, int depth, double *out) {
    using namespace zrn_expr;
    // Operands of a nonlinear node are evaluated at depth - 1 by node_value, so this check bounds
    // the depth of the expression tree.
    if (depth <= 0) return depth_error();
    switch (kind_noerr(obj)) {
      case EXPR_CONST:
        *out = PyFloat_AsDouble(obj);
        // -1.0 is a valid value, so a failure is recognised only together with a pending error.
        return *out == -1.0 && PyErr_Occurred() ? -1 : 0;
      case EXPR_VAR:
        return var_value(obj, out);
      case EXPR_LINTERM: {
        double x = 0.0;
        if (var_value(as_lt(obj)->var, &x) != 0) return -1;
        *out = as_lt(obj)->coef * x;
        return 0;
      }
      case EXPR_QUADTERM: {
        quadterm_s *t = as_qt(obj);
        double x = 0.0, y = 0.0;
        if (var_value(t->var1, &x) != 0) return -1;
        // Squares such as x*x look the variable up once and reuse its value; e.g. coef 3 with x =
        // 2 gives 3 * 2 * 2 = 12.
        if (t->var2 == t->var1 || same_var(t->var1, t->var2)) y = x;
        else if (var_value(t->var2, &y) != 0) return -1;
        *out = t->coef * x * y;
        return 0;
      }
      // Plain expressions need no depth: their linear and quadratic parts are flat maps.
      case EXPR_EXPRESSION:
        return expression_value(as_ex(obj), out);
      case EXPR_NONLINEAR:
        return node_value(as_nl(obj), depth, out);
      default:
        return model_error_int("Evaluation of object of incorrect type");
    }
  }

 private:
  // In array mode the variable's serial is mapped to a column through the problem's varmap, and
  // the column must be below ctx_->count. In dict mode the variable object itself is the key.
  int var_value(PyObject *v, double *out) {
    if (ctx_->use_values) {
      int64_t col = -1;
      if (ctx_->problem == nullptr || ctx_->problem->varmap == nullptr ||
          rowcolmap_get(ctx_->problem->varmap, var_serial(v), &col) != 0 || col < 0 ||
          static_cast<size_t>(col) >= ctx_->count)
        return zrn_expr::model_error_int("Object does not belong to problem or cannot be identified within expression");
      *out = ctx_->values[col];
      return 0;
    }
    // A missing key is told apart from a failed lookup: only the missing key becomes the
    // ModelError "Variable has no value".
    PyObject *given = PyDict_GetItemWithError(ctx_->dict, v);
    if (given == nullptr) return PyErr_Occurred() ? -1 : zrn_expr::model_error_int("Variable has no value");
    PyRef hold = PyRef::borrow(given);
    *out = PyFloat_AsDouble(hold.get());
    return *out == -1.0 && PyErr_Occurred() ? -1 : 0;
  }

  int expression_value(expression_s *e, double *out) {
    using namespace zrn_expr;
    // Value = constant + sum of coef * value over linear entries + sum of coef * a * b over
    // quadratic products; the first failing variable stops the callbacks with -1.
    double sum = e->constant;
    if (linmap_each(e->linear, [&](PyObject *x, double c) {
          double v = 0.0;
          if (var_value(x, &v) != 0) return -1;
          sum += c * v;
          return 0;
        }) != 0)
      return -1;
    if (quadmap_each_product(e->quad, [&](PyObject *x, PyObject *y, double c) {
          double a = 0.0, b = 0.0;
          if (var_value(x, &a) != 0 || var_value(y, &b) != 0) return -1;
          sum += c * a * b;
          return 0;
        }) != 0)
      return -1;
    *out = sum;
    return 0;
  }

  // The operands of a node, held for the time of the evaluation (a user
  // function may change the tree).
  static int operands_of(nonlinear_s *n, PyRef *holder, std::vector<PyObject *> *items) {
    // A node without operands cannot be evaluated and is reported like an unknown type.
    PyObject *ops = n->operands;
    if (ops == nullptr) return zrn_expr::model_error_int("Unknown nonlinear type");
    // The snapshot tuple in holder owns the references, so the raw pointers in items stay valid as
    // long as holder lives. A single non-sequence operand is kept as the only item.
    if (PyList_Check(ops) || PyTuple_Check(ops)) {
      holder->reset(PySequence_Tuple(ops));
      if (!*holder) return -1;
      Py_ssize_t k = PyTuple_GET_SIZE(holder->get());
      items->assign(&PyTuple_GET_ITEM(holder->get(), 0), &PyTuple_GET_ITEM(holder->get(), 0) + k);
    } else {
      *holder = PyRef::borrow(ops);
      items->assign(1, ops);
    }
    return 0;
  }

  int node_value(nonlinear_s *n, int depth, double *out) {
    const int code = n->code;
    // The code indexes printToolArray below, so it is range-checked first.
    if (code < 0 || code >= NLC_COUNT) return zrn_expr::model_error_int("Unknown nonlinear type");
    PyRef holder;
    std::vector<PyObject *> items;
    if (operands_of(n, &holder, &items) != 0) return -1;
    // User functions and piecewise linear nodes are dispatched before the operands are evaluated:
    // their first operand is a callable, or the layout is x followed by point pairs.
    if (nonlin_is_user_code(code)) return user_value(items, depth, out);
    if (code == NLC_PWL) return pwl_value(items, depth, out);
    std::vector<double> v(items.size());
    for (size_t i = 0; i < items.size(); ++i)
      if (value(items[i], depth - 1, &v[i]) != 0) return -1;
    const size_t k = v.size();
    // Every fixed-arity operator below reads v[0] and v[1] without checking the size; this check
    // guarantees that they exist.
    const ArityFits arity{printToolArray[code].arity, k};
    if (!arity.ok()) return zrn_expr::model_error_int("Unknown nonlinear type");
    switch (code) {
      // An empty sum gives 0 and an empty product gives 1.
      case NLC_SUM: {
        double s = 0.0;
        for (double d : v) s += d;
        *out = s;
        return 0;
      }
      case NLC_PROD: {
        double s = 1.0;
        for (double d : v) s *= d;
        *out = s;
        return 0;
      }
      case NLC_MINUS: *out = v[0] - v[1]; return 0;
      // Only division checks its domain. The other functions return whatever <cmath> gives, e.g.
      // log(0) = -inf and sqrt(-1) = NaN.
      case NLC_DIV:
        if (v[1] == 0.0) {
          PyErr_SetString(PyExc_ZeroDivisionError, "Division by zero in evaluation of expression containing fraction");
          return -1;
        }
        *out = v[0] / v[1];
        return 0;
      case NLC_POW: *out = std::pow(v[0], v[1]); return 0;
      case NLC_NEG: *out = -v[0]; return 0;
      case NLC_EXP: *out = std::exp(v[0]); return 0;
      case NLC_LOG: *out = std::log(v[0]); return 0;
      case NLC_LOG10: *out = std::log(v[0]) / kLn10; return 0;
      case NLC_SIN: *out = std::sin(v[0]); return 0;
      case NLC_COS: *out = std::cos(v[0]); return 0;
      case NLC_TAN: *out = std::tan(v[0]); return 0;
      case NLC_ASIN: *out = std::asin(v[0]); return 0;
      case NLC_ACOS: *out = std::acos(v[0]); return 0;
      case NLC_ATAN: *out = std::atan(v[0]); return 0;
      case NLC_MAX:
      case NLC_MIN: {
        // N-ary min and max with no operands pass the arity check, so they are rejected here.
        if (k == 0) return zrn_expr::model_error_int("Unknown nonlinear type");
        double best = v[0];
        for (size_t i = 1; i < k; ++i)
          if (code == NLC_MAX ? v[i] > best : v[i] < best) best = v[i];  // ties keep the earlier
        *out = best;
        return 0;
      }
      case NLC_ABS: *out = std::fabs(v[0]); return 0;
      // Zero and NaN both give 0, since neither comparison holds.
      case NLC_SIGN: *out = v[0] < 0.0 ? -1.0 : v[0] > 0.0 ? 1.0 : 0.0; return 0;
      case NLC_ERF: *out = std::erf(v[0]); return 0;
      case NLC_ERFC: *out = std::erfc(v[0]); return 0;
      case NLC_SQRT: *out = std::sqrt(v[0]); return 0;
      // An operand counts as true when it is above tol. With tol 5e-6, operands (1, 0.3) give 1
      // and (1, 0) give 0.
      case NLC_AND: {
        const double tol = logic_tolerance();
        *out = 1.0;
        for (double d : v)
          if (d <= tol) {
            *out = 0.0;
            break;
          }
        return 0;
      }
      // An operand counts as true only when it is above 1 - tol. With tol 5e-6, 0.9 counts as
      // false and 0.999999 as true.
      case NLC_OR: {
        const double tol = logic_tolerance();
        *out = 0.0;
        for (double d : v)
          if (d > 1.0 - tol) {
            *out = 1.0;
            break;
          }
        return 0;
      }
      default:
        return zrn_expr::model_error_int("Unknown nonlinear type");
    }
  }

  // Does the operand count fit the row of the operator table?
  struct ArityFits {
    int arity;
    size_t count;
    // NLA_NARY accepts any count; any other arity must match exactly.
    bool ok() const { return arity == NLA_NARY || static_cast<size_t>(arity) == count; }
  };

  // Calls items[0] with the values of the remaining operands as positional floats. The result is a
  // number, or a tuple whose first item is the value; any further items are ignored.
  int user_value(const std::vector<PyObject *> &items, int depth, double *out) {
    if (items.empty() || !PyCallable_Check(items[0]))
      return zrn_expr::model_error_int("First argument of a user() operator must be the function itself");
    PyRef args(PyTuple_New(static_cast<Py_ssize_t>(items.size() - 1)));
    if (!args) return -1;
    for (size_t i = 1; i < items.size(); ++i) {
      double d = 0.0;
      if (value(items[i], depth - 1, &d) != 0) return -1;
      PyObject *f = PyFloat_FromDouble(d);
      if (f == nullptr) return -1;
      PyTuple_SET_ITEM(args.get(), static_cast<Py_ssize_t>(i - 1), f);
    }
    PyRef result(PyObject_Call(items[0], args.get(), nullptr));
    if (!result) return -1;
    PyObject *first = result.get();
    if (PyTuple_Check(first)) {
      if (PyTuple_GET_SIZE(first) == 0)
        return zrn_expr::model_error_int("User function must return a number or a tuple whose first item is the value");
      first = PyTuple_GET_ITEM(first, 0);
    }
    *out = PyFloat_AsDouble(first);
    return *out == -1.0 && PyErr_Occurred() ? -1 : 0;
  }

  // [x, x1, y1, x2, y2, ...]: linear between breakpoints; left of the first,
  // the first segment extended, right of the last the last one.
  int pwl_value(const std::vector<PyObject *> &items, int depth, double *out) {
    // At least x and one (xi, yi) pair, and always a whole number of pairs: the size must be odd.
    if (items.size() < 3 || items.size() % 2 == 0) return zrn_expr::model_error_int("Unknown nonlinear type");
    double x = 0.0;
    if (value(items[0], depth - 1, &x) != 0) return -1;
    const size_t nb = (items.size() - 1) / 2;
    std::vector<double> bx(nb), by(nb);
    for (size_t k = 0; k < nb; ++k) {
      if (value(items[1 + 2 * k], depth - 1, &bx[k]) != 0 || value(items[2 + 2 * k], depth - 1, &by[k]) != 0)
        return -1;
    }
    // Breakpoints are scanned in the given order; x equal to a breakpoint moves past it. With
    // points (0,0), (1,2), (3,2): x = 0.5 gives stop 1, x = -1 gives stop 0, and x = 4 gives stop
    // 3 = nb.
    size_t stop = nb;  // first breakpoint right of x
    for (size_t k = 0; k < nb; ++k)
      if (x < bx[k]) {
        stop = k;
        break;
      }
    // An interior x interpolates between the neighbours. For x = 0.5 between (0,0) and (1,2): 0 +
    // 2/1 * 0.5 = 1.
    if (stop > 0 && stop < nb) {
      const double l = bx[stop - 1], m = by[stop - 1], t = bx[stop], o = by[stop];
      *out = m + (o - m) / (t - l) * (x - l);
      return 0;
    }
    PyRef px(PyFloat_FromDouble(x));
    if (!px) return -1;
    // Left of the first point the first segment is extended, so x = -1 gives 0 + 2 * (-1) = -2.
    // This needs two distinct first x values.
    if (stop == 0) {
      if (nb == 1) {
        PyErr_Format(zpy_interf_exc, "Not enough points to extrapolate value of piecewise linear containing fraction "
                     "for %S = %S", items[0], px.get());
        return -1;
      }
      if (bx[0] == bx[1]) {
        PyRef pt(PyFloat_FromDouble(bx[0]));
        if (!pt) return -1;
        PyErr_Format(zpy_interf_exc,
                     "Piecewise linear function has discontinuity at first breakpoint %S = %S and can't be evaluated "
                     "at %S",
                     items[0], pt.get(), px.get());
        return -1;
      }
      *out = by[0] + (by[1] - by[0]) / (bx[1] - bx[0]) * (x - bx[0]);
      return 0;
    }
    // Right of (or at) the last breakpoint: the last segment extended; flat
    // when there is none or it is a jump.
    const double l = bx[nb - 1], m = by[nb - 1];
    double slope = 0.0;
    // For x = 4 the last segment runs from (1,2) to (3,2), so the slope is 0 and the result is 2.
    // A single point, or a vertical last segment, leaves the slope at 0.
    if (nb >= 2 && bx[nb - 2] != l) slope = (m - by[nb - 2]) / (l - bx[nb - 2]);
    *out = x == l ? m : m + slope * (x - l);
    return 0;
  }

  PyObject *array(PyObject *obj, int depth) {
    PyRef objects;
    // The astype("O") copy in objects must live until the walk ends, because obj points into it.
    if (!zrn_array_holds_objects(obj) && mode_ == ZRN_EVAL_SOLUTION) {
      // The solution getter also takes arrays of indices (and of names):
      // their elements as Python objects.
      objects.reset(PyObject_CallMethod(obj, "astype", "s", "O"));
      if (!objects) return nullptr;
      obj = objects.get();
    }
    if (!zrn_array_holds_objects(obj)) {
      PyErr_SetString(zpy_interf_exc,
                      "zarnex.evaluate() requires one or more Python objects;\nNumPy arrays must be of dtype "
                      "zarnex.npvar, zarnex.npexpr, or zarnex.npconstraint.");
      return nullptr;
    }
    PyRef values(PyList_New(0));
    if (!values) return nullptr;
    struct Ctx {
      Evaluator *self;
      PyObject *values;
      int depth;
    } c{this, values.get(), depth};
    // Each element is walked one level deeper and must yield a float. An element that evaluates to
    // a list or tuple is rejected, because the flat list of values feeds zrn_array_like.
    auto each = [](PyObject *element, void *vp) -> int {
      auto *cc = static_cast<Ctx *>(vp);
      PyRef r(cc->self->walk(element, cc->depth - 1));
      if (!r) return -1;
      if (!PyFloat_Check(r.get())) {
        PyErr_SetString(zpy_interf_exc, "Could not initialize result of the evaluation of a NumPy array");
        return -1;
      }
      return PyList_Append(cc->values, r.get());
    };
    if (zrn_array_walk(obj, each, &c) != 0) return nullptr;
    return zrn_array_like(obj, values.get());
  }

  // Indices need value-array mode. A dict context has no columns, so any index there is out of
  // range.
  PyObject *by_index(Py_ssize_t i) {
    if (i < 0 || static_cast<size_t>(i) >= ctx_->count || !ctx_->use_values) {
      PyErr_SetString(zpy_interf_exc, "Call to zarnex.problem.getSolution() contains an out-of-range index");
      return nullptr;
    }
    return PyFloat_FromDouble(ctx_->values[i]);
  }

  PyObject *by_name(PyObject *obj) {
    // Bytes are read as raw C strings, str as UTF-8. A failed UTF-8 conversion returns with its
    // error set.
    const char *name = PyUnicode_Check(obj) ? PyUnicode_AsUTF8(obj) : PyBytes_AS_STRING(obj);
    if (name == nullptr) return nullptr;
    int index = -1;
    // The index found by the library is passed on to by_index, so a name resolving outside
    // ctx_->count fails as out of range.
    if (ctx_->problem == nullptr ||
        zrnxapi::CallLib(ZRNXgetindex, ctx_->problem->prob, kNamesCols, name, &index) != 0) {
      if (ctx_->problem != nullptr) zrn_lib_error(ctx_->problem);
      return nullptr;
    }
    return by_index(index);
  }

  const zrn_eval_context *ctx_;
  int mode_;
};

// The number of columns the values of a problem cover.
int column_count(problem_s *p, int *count) {
  // With nonlinear rows or a nonlinear objective, the column count comes from the nonlinear
  // problem rather than from the linear attribute.
  if (p->nlprob != nullptr && (p->n_nonlinear != 0 || p->nl_objective != 0)) {
    if (zrnxapi::CallLib(ZRNLgetintattrib, p->nlprob, kNlAttrCols, count) != 0) return zrn_lib_error(p);
    return 0;
  }
  return zrn_intattrib(p, kAttrCols, count);
}

// A list, or a one-dimensional NumPy array, of numbers.  0, or -1 with an
// error set.
int read_values(PyObject *solution, std::vector<double> *out) {
  // Returns -2 for a wrong shape, so the caller can raise kBadSolution, and -1 when a Python error
  // is already set.
  PyRef seq;
  if (zrn_is_ndarray(solution)) {
    seq.reset(PyObject_CallMethod(solution, "tolist", nullptr));
    if (!seq) return -1;
    if (!PyList_Check(seq.get())) return -2;
  } else {
    seq = PyRef::borrow(solution);
  }
  // A non-ndarray argument is only ever a list here (checked by the caller), so the macros are
  // used without further checks.
  Py_ssize_t n = PyList_GET_SIZE(seq.get());
  out->resize(static_cast<size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject *item = PyList_GET_ITEM(seq.get(), i);
    // A nested list means a multi-dimensional array, e.g. [[1, 2]], which is rejected as a shape
    // error.
    if (PyList_Check(item)) return -2;  // more than one dimension
    double v = PyFloat_AsDouble(item);
    if (v == -1.0 && PyErr_Occurred()) return -1;
    (*out)[static_cast<size_t>(i)] = v;
  }
  return 0;
}

const char *const kBadSolution =
    "Argument \"solution\" must be a dictionary, a list, or a one-dimensional NumPy array.\nSee the documentation for "
    "zarnex.evaluate";

}  // namespace

// Shared by evaluate and getSolution. A single argument gives its own result rather than a
// one-item tuple, e.g. evaluate(x) gives 2.0 and not (2.0,). std::bad_alloc from the vectors
// becomes MemoryError.
PyObject *scan_args_expressions(PyObject *args, const zrn_eval_context *ctx, int mode) {
  try {
    Evaluator ev(ctx, mode);
    if (PyTuple_Check(args) && PyTuple_GET_SIZE(args) == 1) return ev.walk(PyTuple_GET_ITEM(args, 0), kEvalDepth);
    return ev.walk(args, kEvalDepth);
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
}

// The positional arguments are the expressions; problem and solution are keyword-only.
PyObject *zarnexmod_evaluate(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"problem", "solution", nullptr};
  PyObject *prob = Py_None, *solution = Py_None;
  // Parsing the keywords against an empty tuple keeps the expressions in args from being read as
  // problem or solution.
  PyRef none(PyTuple_New(0));
  if (!none) return nullptr;
  if (!PyArg_ParseTupleAndKeywords(none.get(), kwargs, "|OO", const_cast<char **>(kwlist), &prob, &solution))
    return nullptr;
  // At least one source of variable values is needed.
  if (prob == Py_None && solution == Py_None) {
    PyErr_SetString(zpy_interf_exc,
                    "zarnex.evaluate() requires at least one of the two arguments \"solution\" and \"problem\".\n"
                    "See the documentation of zarnex.evaluate for details.");
    return nullptr;
  }
  if (prob != Py_None && !problem_Check(prob)) {
    PyErr_SetString(zpy_interf_exc, "Argument \"problem\" must be an zarnex.problem object");
    return nullptr;
  }
  problem_s *p = prob != Py_None ? reinterpret_cast<problem_s *>(prob) : nullptr;
  // The context starts in value-array mode; a dict solution switches it to lookup by variable.
  zrn_eval_context ctx{p, nullptr, 0, nullptr, true};
  try {
    std::vector<double> values;
    if (PyDict_Check(solution)) {
      ctx.dict = solution;
      ctx.use_values = false;
      // With a dict, the problem is dropped from the context, so every variable must be a key of
      // the dict.
      ctx.problem = nullptr;
    } else if (solution == Py_None || PyList_Check(solution) || zrn_is_ndarray(solution)) {
      if (p == nullptr) {
        PyErr_SetString(zpy_interf_exc,
                        "Argument \"problem\" is necessary when passing a list or NumPy array of variable values");
        return nullptr;
      }
      if (checkProblemIsInitialized(p) != 0) return nullptr;
      PyRef given;
      // Without a solution, the problem's own current solution is fetched and read like a given
      // list.
      if (solution == Py_None) {
        given.reset(PyObject_CallMethod(prob, "getSolution", nullptr));
        if (!given) return nullptr;
      } else {
        given = PyRef::borrow(solution);
      }
      int rc = read_values(given.get(), &values);
      // -2 means a bad shape, for which no Python error is set yet; any other nonzero code already
      // carries its error.
      if (rc == -2) {
        PyErr_SetString(zpy_interf_exc, kBadSolution);
        return nullptr;
      }
      if (rc != 0) return nullptr;
      int ncols = 0;
      if (column_count(p, &ncols) != 0) return nullptr;
      ctx.values = values.data();
      // Only columns covered by both the values and the problem are usable. For 5 values and 3
      // columns, count is 3, and a variable in column 4 fails as not belonging to the problem.
      ctx.count = std::min(values.size(), static_cast<size_t>(ncols < 0 ? 0 : ncols));
    } else {
      PyErr_SetString(zpy_interf_exc, kBadSolution);
      return nullptr;
    }
    // values lives until this call returns, so ctx.values stays valid for the whole walk.
    return scan_args_expressions(args, &ctx, ZRN_EVAL_EVALUATE);
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
}
