// Text form of nonlinear trees: every node prints through its row of the
// operator table, with a depth budget so that a very deep (or cyclic) tree
// prints a marker instead of recursing without end.
#include "model/nonlinear.h"

#include "model/expr.h"
#include "model/print.h"
#include "module/errors.h"
#include "module/pyref.h"

namespace {

constexpr int kPrintDepth = 64;

// Collects the pieces of one node's text.
class Pieces {
 public:
  Pieces() : list_(PyList_New(0)) {}
  bool ok() const { return static_cast<bool>(list_); }
  // Takes over the reference to piece.
  bool add(PyObject *piece) {
    PyRef p(piece);
    return p && PyList_Append(list_.get(), p.get()) == 0;
  }
  bool add_text(const char *text) { return add(PyUnicode_FromString(text)); }
  bool add_operand(PyObject *obj, int budget) { return add(nonlin_str_recurs(obj, budget)); }
  // An operand whose text is a sum goes in parentheses (without the leading
  // blanks of an expression's text), so that it cannot be read as part of
  // the surrounding product, quotient, power or difference.
  bool add_factor(PyObject *obj, int budget) {
    if (!zrn_prints_as_sum(obj)) return add_operand(obj, budget);
    PyRef text(nonlin_str_recurs(obj, budget));
    if (!text) return false;
    Py_ssize_t n = PyUnicode_GET_LENGTH(text.get()), i = 0;
    while (i < n && PyUnicode_READ_CHAR(text.get(), i) == ' ') ++i;
    PyRef inner(PyUnicode_Substring(text.get(), i, n));
    return inner && add_text("(") && add(inner.release()) && add_text(")");
  }
  PyObject *join() {
    PyRef empty(PyUnicode_FromString(""));
    if (!empty) return nullptr;
    return PyUnicode_Join(empty.get(), list_.get());
  }

 private:
  PyRef list_;
};

PyObject *node_str(PyObject *node, int budget) {
  nonlinear_s *n = as_nl(node);
  if (n->code < 0 || n->code >= NLC_COUNT) {
    PyErr_SetString(zpy_model_exc, "Invalid nonlinear expression");
    return nullptr;
  }
  const nonlin_print_tool &row = printToolArray[n->code];
  PyObject *ops = n->operands;
  const int next = budget - 1;
  Pieces out;
  if (!out.ok()) return nullptr;

  switch (row.arity) {
    case NLA_UNARY: {
      if (ops == nullptr) {
        PyErr_SetString(zpy_model_exc, "Invalid unary nonlinear expression");
        return nullptr;
      }
      bool ok = row.position == NLP_POSTFIX
                    ? out.add_text("(") && out.add_operand(ops, next) && out.add_text(") ") && out.add_text(row.name)
                    : out.add_text(row.name) && out.add_text(" (") && out.add_operand(ops, next) && out.add_text(")");
      return ok ? out.join() : nullptr;
    }
    case NLA_BINARY: {
      if (ops == nullptr || !PyTuple_Check(ops) || PyTuple_GET_SIZE(ops) != 2) {
        PyErr_SetString(zpy_model_exc, "Invalid binary nonlinear expression");
        return nullptr;
      }
      PyObject *a = PyTuple_GET_ITEM(ops, 0), *b = PyTuple_GET_ITEM(ops, 1);
      // A difference keeps a sum on its left as it is.
      const bool left_as_is = n->code == NLC_MINUS;
      bool ok;
      if (row.position == NLP_INFIX)
        ok = out.add_text("(") && (left_as_is ? out.add_operand(a, next) : out.add_factor(a, next)) &&
             out.add_text(" ") && out.add_text(row.name) && out.add_text(" ") && out.add_factor(b, next) &&
             out.add_text(")");
      else if (row.position == NLP_PREFIX)
        ok = out.add_text(row.name) && out.add_text(" (") && out.add_operand(a, next) && out.add_text(", ") &&
             out.add_operand(b, next) && out.add_text(")");
      else
        ok = out.add_text("(") && out.add_operand(a, next) && out.add_text(", ") && out.add_operand(b, next) &&
             out.add_text(") ") && out.add_text(row.name);
      return ok ? out.join() : nullptr;
    }
    default: {
      // A snapshot of the operands: printing an operand runs Python code
      // (str of a user's callable) that could change the list.
      PyRef items(ops == nullptr                                   ? PyTuple_New(0)
                  : PyList_Check(ops) || PyTuple_Check(ops) ? PySequence_Tuple(ops)
                                                                   : PyTuple_Pack(1, ops));
      if (!items) return nullptr;
      bool prefix = row.position == NLP_PREFIX;
      bool ok = prefix ? out.add_text(row.name) && out.add_text(" (") : out.add_text("(");
      for (Py_ssize_t i = 0; ok && i < PyTuple_GET_SIZE(items.get()); ++i) {
        PyObject *e = PyTuple_GET_ITEM(items.get(), i);
        if (i > 0) {
          if (row.position == NLP_INFIX) ok = out.add_text(" ") && out.add_text(row.name) && out.add_text(" ");
          else ok = out.add_text(", ");
        }
        ok = ok && (n->code == NLC_PROD ? out.add_factor(e, next) : out.add_operand(e, next));
      }
      if (ok) ok = row.position == NLP_POSTFIX ? out.add_text(") ") && out.add_text(row.name) : out.add_text(")");
      return ok ? out.join() : nullptr;
    }
  }
}

}  // namespace

PyObject *nonlin_str_recurs(PyObject *obj, int budget) {
  if (zrn_is_numeric_const(obj)) return PyObject_Str(obj);
  if (budget < 0) return PyUnicode_FromString("[MAX RECURS LEV]");
  if (nonlinear_Check(obj)) return node_str(obj, budget);
  if (getExprType(obj) != EXPR_INVALID) return zrn_model_str(obj);
  PyErr_Clear();
  if (PyCallable_Check(obj)) return PyUnicode_FromString("user");
  return PyObject_Str(obj);
}

PyObject *nonlin_str(PyObject *node) { return nonlin_str_recurs(node, kPrintDepth); }
