// Nonlinear expression trees as solver rows: constant, linear and quadratic
// parts go where convertExpr puts them, every nonlinear part becomes a
// formula in the parsed (postfix) token format of the nonlinear component.
#include "nonlinear/convert.h"
#include "nonlinear/functions.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "model/expr.h"
#include "model/expression_impl.h"
#include "model/nonlinear.h"
#include "model/sidemaps.h"
#include "model/termmaps.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/errors.h"
#include "problem/problem.h"

const int py_to_slp_op[28] = {31, 31, 31, 31, 31, 31, 12, 12, 12, 12, 12, 12, 12, 12,
                              12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 11, 11, 11};
const int py_to_slp_fun[28] = {5,  6,  1,  3,  4,  2,  16, 15, 14, 27, 28, 29, 30, 31,
                               32, 34, 33, 17, 46, 49, 50, 18, 33, 34, 35, 0,  0,  0};

namespace {

const char *const DEPTH_MESSAGE = ZRN_TREE_DEPTH_MESSAGE;

// The expression kind of obj, EXPR_INVALID without an error left set.
int kind_of(PyObject *obj) {
  int kind = getExprType(obj);
  if (kind == EXPR_INVALID) PyErr_Clear();
  return kind;
}

int column_of(problem_s *p, PyObject *var) {
  int64_t index = -1;
  if (rowcolmap_get(p->varmap, var_serial(var), &index) != 0) return -1;
  return static_cast<int>(index);
}

// Operands of a node as a borrowed array; null for a single operand.
PyObject *const *operand_items(PyObject *ops, Py_ssize_t *n) {
  if (PyList_Check(ops)) {
    *n = PyList_GET_SIZE(ops);
    return reinterpret_cast<PyListObject *>(ops)->ob_item;
  }
  if (PyTuple_Check(ops)) {
    *n = PyTuple_GET_SIZE(ops);
    return reinterpret_cast<PyTupleObject *>(ops)->ob_item;
  }
  *n = 1;
  return nullptr;
}

// One linear (y null) or quadratic term c x y of an expression.
struct Piece {
  double c;
  PyObject *x;
  PyObject *y;
};

// The terms of an expression, zero coefficients included.  0 or -1.
int expression_pieces(expression_s *e, std::vector<Piece> *out) {
  int r = zrn_expr::linmap_each(e->linear, [&](PyObject *v, double c) {
    out->push_back({c, v, nullptr});
    return 0;
  });
  if (r >= 0) r = zrn_expr::quadmap_each_product(e->quad, [&](PyObject *x, PyObject *y, double c) {
    out->push_back({c, x, y});
    return 0;
  });
  if (r < 0) {
    PyErr_NoMemory();
    return -1;
  }
  return 0;
}

// Writes the tokens of nonlinear parts into a zrn_terms.
class Tokens {
 public:
  Tokens(problem_s *p, zrn_terms *out) : p_(p), out_(out) {}

  void put(int type, double value) {
    out_->ttype.push_back(type);
    out_->tvalue.push_back(value);
  }

  // Operands joined by one binary operator in a balanced reduction: after
  // operand w (from 0) that is odd and not the last, as many operators as
  // w + 1 has trailing zero bits; after the last, the rest up to n - 1.
  void pair(size_t w, size_t n, int op, size_t *written) {
    if (w + 1 == n) {
      for (; *written + 1 < n; ++*written) put(ZRN_TOK_OP, op);
      return;
    }
    if (w % 2 == 1)
      for (size_t k = w + 1; (k & 1) == 0; k >>= 1, ++*written) put(ZRN_TOK_OP, op);
  }

  // c x, or c x y: the coefficient only when it is not 1 or -1.
  int term(double c, PyObject *x, PyObject *y) {
    int cx = column_of(p_, x);
    int cy = y != nullptr ? column_of(p_, y) : 0;
    if (cx < 0 || cy < 0) return zrn_model_error("Variable in nonlinear expression has not been added to problem yet");
    if (c != 1.0 && c != -1.0) put(ZRN_TOK_CON, c);
    put(ZRN_TOK_COL, cx);
    if (y != nullptr) {
      put(ZRN_TOK_COL, cy);
      put(ZRN_TOK_OP, ZRN_OP_MUL);
    }
    if (c == -1.0) put(ZRN_TOK_OP, ZRN_OP_NEG);
    else if (c != 1.0) put(ZRN_TOK_OP, ZRN_OP_MUL);
    return 0;
  }

  int expression(expression_s *e) {
    std::vector<Piece> pieces;
    if (expression_pieces(e, &pieces) != 0) return -1;
    size_t n = pieces.size() + (e->constant != 0.0 ? 1 : 0);
    if (n == 0) {
      // An empty expression still has to be a formula: zero.
      put(ZRN_TOK_CON, 0.0);
      return 0;
    }
    size_t w = 0, written = 0;
    if (e->constant != 0.0) {
      put(ZRN_TOK_CON, e->constant);
      pair(w++, n, ZRN_OP_PLUS, &written);
    }
    for (const Piece &pc : pieces) {
      if (term(pc.c, pc.x, pc.y) != 0) return -1;
      pair(w++, n, ZRN_OP_PLUS, &written);
    }
    return 0;
  }

  // Any operand of a nonlinear part; skip marks the operands of a top-level
  // product that went into the formula's column and factor.
  int any(PyObject *obj, int depth, const std::vector<char> *skip = nullptr) {
    switch (kind_of(obj)) {
      case EXPR_CONST: {
        double v = PyFloat_AsDouble(obj);
        if (v == -1.0 && PyErr_Occurred()) return -1;
        put(ZRN_TOK_CON, v);
        return 0;
      }
      case EXPR_VAR: {
        int col = column_of(p_, obj);
        if (col < 0) return zrn_model_error("Variable in nonlinear part of constraint has not been added to problem yet");
        put(ZRN_TOK_COL, col);
        return 0;
      }
      case EXPR_LINTERM: {
        auto *t = reinterpret_cast<linterm_s *>(obj);
        return term(t->coef, t->var, nullptr);
      }
      case EXPR_QUADTERM: {
        auto *t = reinterpret_cast<quadterm_s *>(obj);
        return term(t->coef, t->var1, t->var2);
      }
      case EXPR_EXPRESSION:
        return expression(reinterpret_cast<expression_s *>(obj));
      case EXPR_NONLINEAR:
        return node(as_nl(obj), depth, skip);
      default:
        return zrn_model_error("Incorrect argument of nonlinear function");
    }
  }

 private:
  int node(nonlinear_s *n, int depth, const std::vector<char> *skip) {
    if (depth <= 0) return zrn_model_error(DEPTH_MESSAGE);
    int code = n->code;
    if (code < 0 || code >= NLC_COUNT || n->operands == nullptr)
      return zrn_model_error("Unrecognized member of a nonlinear expression");
    Py_ssize_t count = 0;
    PyObject *const *items = operand_items(n->operands, &count);
    if (nonlin_is_user_code(code)) {
      if (!PyTuple_Check(n->operands) || count < 1 || !PyCallable_Check(items[0]))
        return zrn_model_error("First argument of a user() operator must be the function itself");
      int index = -1;
      if (createUserFunction(p_, n->operands, &index, code) != 0) return -1;
      // The arguments in reverse order; the callable itself writes no token.
      put(ZRN_TOK_ARGS, 0.0);
      for (Py_ssize_t i = count - 1; i >= 1; --i)
        if (any(items[i], depth - 1) != 0) return -1;
      put(ZRN_TOK_FUN, index);
      return 0;
    }
    PyObject *single = n->operands;
    switch (code) {
      case NLC_SUM:
      case NLC_PROD: {
        if (items == nullptr) return zrn_model_error("N-ary operator should have list or tuple of arguments");
        std::vector<PyObject *> kept;
        for (Py_ssize_t i = 0; i < count; ++i)
          if (skip == nullptr || !(*skip)[static_cast<size_t>(i)]) kept.push_back(items[i]);
        int op = code == NLC_SUM ? ZRN_OP_PLUS : ZRN_OP_MUL;
        if (kept.empty()) {
          // Every factor went into the column and the factor: the formula is 1.
          put(ZRN_TOK_CON, code == NLC_SUM ? 0.0 : 1.0);
          return 0;
        }
        size_t written = 0;
        for (size_t w = 0; w < kept.size(); ++w) {
          if (any(kept[w], depth - 1) != 0) return -1;
          pair(w, kept.size(), op, &written);
        }
        return 0;
      }
      case NLC_MINUS:
      case NLC_DIV:
      case NLC_POW:
        if (!PyTuple_Check(n->operands) || count != 2)
          return zrn_model_error("Binary operator should have tuple for arguments");
        if (any(items[0], depth - 1) != 0 || any(items[1], depth - 1) != 0) return -1;
        put(ZRN_TOK_OP, py_to_slp_fun[code]);
        return 0;
      case NLC_NEG:
        if (any(single, depth - 1) != 0) return -1;
        put(ZRN_TOK_OP, ZRN_OP_NEG);
        return 0;
      default:
        break;
    }
    // Functions: the argument-list marker, the arguments, the function.
    put(ZRN_TOK_ARGS, 0.0);
    if (items == nullptr) {
      if (any(single, depth - 1) != 0) return -1;
    } else if (code == NLC_PWL) {
      // The nonlinear component reads the variable last.
      for (Py_ssize_t i = count - 1; i >= 0; --i)
        if (any(items[i], depth - 1) != 0) return -1;
    } else {
      for (Py_ssize_t i = 0; i < count; ++i)
        if (any(items[i], depth - 1) != 0) return -1;
    }
    put(py_to_slp_op[code], py_to_slp_fun[code]);
    return 0;
  }

  problem_s *p_;
  zrn_terms *out_;
};

// One formula for the node, with its factor multiplied by sign.
int add_formula(problem_s *p, PyObject *node, double sign, zrn_terms *out) {
  nonlinear_s *n = as_nl(node);
  int fcol = -1;
  double factor = 1.0;
  std::vector<char> skip;
  bool product = n->code == NLC_PROD && (PyList_Check(n->operands) || PyTuple_Check(n->operands));
  if (product) {
    Py_ssize_t count = 0;
    PyObject *const *items = operand_items(n->operands, &count);
    skip.assign(static_cast<size_t>(count), 0);
    // The first variable factor is the column the formula multiplies.
    for (Py_ssize_t i = 0; i < count; ++i) {
      if (!var_Check(items[i])) continue;
      fcol = column_of(p, items[i]);
      if (fcol < 0) return zrn_model_error("Variable in nonlinear term not added to problem yet");
      skip[static_cast<size_t>(i)] = 1;
      break;
    }
    if (fcol != -1 || p->nl_equals_col != -1) {
      for (Py_ssize_t i = 0; i < count; ++i) {
        if (skip[static_cast<size_t>(i)] || kind_of(items[i]) != EXPR_CONST) continue;
        double v = PyFloat_AsDouble(items[i]);
        if (v == -1.0 && PyErr_Occurred()) return -1;
        factor *= v;
        skip[static_cast<size_t>(i)] = 1;
      }
    }
  }
  out->fstart.push_back(static_cast<int>(std::min<size_t>(out->ttype.size(), INT32_MAX)));
  out->fcol.push_back(0);
  out->fcoef.push_back(0.0);
  Tokens t(p, out);
  if (t.any(node, ZRN_TREE_DEPTH, product ? &skip : nullptr) != 0) return -1;
  t.put(ZRN_TOK_END, 0.0);
  if (fcol == -1) fcol = p->nl_equals_col != -1 ? p->nl_equals_col : ZRN_NO_FORMULA_COLUMN;
  out->fcol.back() = fcol;
  out->fcoef.back() = sign * factor;
  return 0;
}

// A part of a sum or difference that is not a node, times sign.
int add_plain(problem_s *p, PyObject *obj, double sign, bool objective, double *constant, zrn_terms *out,
              const char *invalid) {
  if (kind_of(obj) == EXPR_INVALID) return zrn_model_error(invalid);
  zrn_terms::mark m = out->here();
  double c = 0.0;
  if (convertExpr(p, obj, objective, &c, out) != 0) return -1;
  if (sign != 1.0) {
    for (size_t i = m.lin; i < out->lincoef.size(); ++i) out->lincoef[i] *= sign;
    for (size_t i = m.quad; i < out->qcoef.size(); ++i) out->qcoef[i] *= sign;
  }
  *constant += sign * c;
  return 0;
}

int sum_part(problem_s *p, PyObject *obj, double sign, bool objective, double *constant, zrn_terms *out,
             const char *invalid) {
  if (nonlinear_Check(obj)) return add_formula(p, obj, sign, out);
  return add_plain(p, obj, sign, objective, constant, out, invalid);
}

// ---- counting ----------------------------------------------------------------

// Tokens that the conversion writes for obj, at most.  -1 with an error.
int64_t estimate(PyObject *obj, int depth);

int64_t estimate_node(nonlinear_s *n, int depth) {
  if (depth <= 0) return zrn_model_error(DEPTH_MESSAGE);
  int code = n->code;
  if (code < 0 || code >= NLC_COUNT || n->operands == nullptr)
    return zrn_model_error("Unrecognized member of a nonlinear expression");
  Py_ssize_t count = 0;
  PyObject *const *items = operand_items(n->operands, &count);
  if ((code == NLC_SUM || code == NLC_PROD) && items == nullptr)
    return zrn_model_error("N-ary operator should have list or tuple of arguments");
  if ((code == NLC_MINUS || code == NLC_DIV || code == NLC_POW) && (!PyTuple_Check(n->operands) || count != 2))
    return zrn_model_error("Binary operator should have tuple for arguments");
  int64_t total = 0;
  if (items == nullptr) {
    total = estimate(n->operands, depth - 1);
    if (total < 0) return -1;
  } else {
    for (Py_ssize_t i = 0; i < count; ++i) {
      // The callable of a user function writes no token.
      int64_t e = PyCallable_Check(items[i]) && !nonlinear_Check(items[i]) ? 1 : estimate(items[i], depth - 1);
      if (e < 0) return -1;
      total += e;
    }
  }
  if (code == NLC_SUM || code == NLC_PROD) return total + std::max<int64_t>(count, 1);
  // One operator for the others, a marker and the function for functions.
  return total + 2;
}

int64_t estimate(PyObject *obj, int depth) {
  switch (kind_of(obj)) {
    case EXPR_CONST:
    case EXPR_VAR:
      return 1;
    case EXPR_LINTERM:
      return 3;
    case EXPR_QUADTERM:
      return 5;
    case EXPR_EXPRESSION: {
      std::vector<Piece> pieces;
      auto *e = reinterpret_cast<expression_s *>(obj);
      if (expression_pieces(e, &pieces) != 0) return -1;
      int64_t total = e->constant != 0.0 ? 2 : 0;
      for (const Piece &pc : pieces) total += pc.y == nullptr ? 4 : 6;
      return std::max<int64_t>(total, 1);
    }
    case EXPR_NONLINEAR:
      return estimate_node(as_nl(obj), depth);
    default:
      return zrn_model_error("Unrecognized member of a nonlinear expression");
  }
}

int count_plain(PyObject *obj, zrn_term_counts *c, const char *invalid) {
  switch (kind_of(obj)) {
    case EXPR_CONST:
      return 0;
    case EXPR_VAR:
    case EXPR_LINTERM:
      ++c->lin;
      return 0;
    case EXPR_QUADTERM:
      ++c->quad;
      return 0;
    case EXPR_EXPRESSION: {
      std::vector<Piece> pieces;
      if (expression_pieces(reinterpret_cast<expression_s *>(obj), &pieces) != 0) return -1;
      for (const Piece &pc : pieces) ++(pc.y == nullptr ? c->lin : c->quad);
      return 0;
    }
    default:
      return zrn_model_error(invalid);
  }
}

int count_part(PyObject *obj, zrn_term_counts *c, const char *invalid) {
  if (!nonlinear_Check(obj)) return count_plain(obj, c, invalid);
  int64_t t = estimate(obj, ZRN_TREE_DEPTH);
  if (t < 0) return -1;
  ++c->formulas;
  c->tokens += static_cast<uint64_t>(t) + 1;
  return 0;
}

// Room for extra more entries in two parallel arrays, keeping the growth
// geometric across the many expressions of a batch.
template <class A, class B>
void grow_for(std::vector<A> *a, std::vector<B> *b, uint64_t extra) {
  size_t need = a->size() + static_cast<size_t>(extra);
  if (need <= a->capacity()) return;
  size_t cap = std::max(need, 2 * a->capacity());
  a->reserve(cap);
  b->reserve(cap);
}

}  // namespace

int nl_convert_node(problem_s *p, PyObject *expr, bool objective, double *constant, zrn_terms *out) {
  if (!nonlinear_Check(expr)) return zrn_model_error("Cannot convert expression");
  nonlinear_s *n = as_nl(expr);
  try {
    // The counts check the shape of the tree before anything is written and
    // size the arrays once.
    zrn_term_counts counts;
    if (nl_count_terms(expr, &counts) != 0) return -1;
    grow_for(&out->ttype, &out->tvalue, counts.tokens);
    grow_for(&out->lincol, &out->lincoef, counts.lin);
    if (n->code == NLC_SUM) {
      Py_ssize_t count = 0;
      PyObject *const *items = operand_items(n->operands, &count);
      if (items == nullptr) return zrn_model_error("N-ary operator should have list or tuple of arguments");
      for (Py_ssize_t i = 0; i < count; ++i)
        if (sum_part(p, items[i], 1.0, objective, constant, out, "Invalid expression in nonlinear sum") != 0) return -1;
      return 0;
    }
    if (n->code == NLC_MINUS) {
      if (!PyTuple_Check(n->operands) || PyTuple_GET_SIZE(n->operands) != 2)
        return zrn_model_error("Binary operator should have tuple for arguments");
      PyObject *a = PyTuple_GET_ITEM(n->operands, 0), *b = PyTuple_GET_ITEM(n->operands, 1);
      if (sum_part(p, a, 1.0, objective, constant, out, "Invalid expression in nonlinear sum") != 0) return -1;
      return sum_part(p, b, -1.0, objective, constant, out, "Invalid expression");
    }
    return add_formula(p, expr, 1.0, out);
  } catch (const std::bad_alloc &) {
    PyErr_NoMemory();
    return -1;
  }
}

int nl_count_terms(PyObject *expr, zrn_term_counts *counts) {
  *counts = zrn_term_counts{};
  if (expr == nullptr) return zrn_model_error("Cannot convert expression");
  try {
    if (!nonlinear_Check(expr)) return count_plain(expr, counts, "Invalid expression");
    nonlinear_s *n = as_nl(expr);
    Py_ssize_t count = 0;
    PyObject *const *items = operand_items(n->operands, &count);
    if (n->code == NLC_SUM) {
      if (items == nullptr) return zrn_model_error("N-ary operator should have list or tuple of arguments");
      for (Py_ssize_t i = 0; i < count; ++i)
        if (count_part(items[i], counts, "Erroneous type for argument of sum") != 0) return -1;
      return 0;
    }
    if (n->code == NLC_MINUS) {
      if (!PyTuple_Check(n->operands) || count != 2)
        return zrn_model_error("Binary operator should have tuple for arguments");
      for (Py_ssize_t i = 0; i < 2; ++i)
        if (count_part(items[i], counts, "Erroneous type for argument of difference expression") != 0) return -1;
      return 0;
    }
    return count_part(expr, counts, "Invalid expression");
  } catch (const std::bad_alloc &) {
    PyErr_NoMemory();
    return -1;
  }
}

int zrn_nl_error(problem_s *p) {
  if (PyErr_Occurred()) return -1;
  char text[ZRN_MSG_BUFSIZE] = {0};
  int code = 0, len = 0;
  if (p->nlprob != nullptr) zrnxapi::CallLib(ZRNLgetlasterror, p->nlprob, &code, text, ZRN_MSG_BUFSIZE, &len);
  text[ZRN_MSG_BUFSIZE - 1] = '\0';
  PyErr_SetString(zpy_solver_exc, text[0] != '\0' ? text : "Unidentified error associated with optimization problem");
  return -1;
}
