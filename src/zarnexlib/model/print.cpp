// Text forms of terms, expressions and constraints.
//
// Numbers are formatted into a fixed 512-byte scratch buffer (a %g number
// needs a few dozen bytes at most); names are appended to a growing string,
// so a name of any length prints whole and nothing can overrun the buffer.
#include "model/print.h"

#include <cstdio>
#include <string>

#include "model/constraint.h"
#include "model/expression_impl.h"
#include "module/pyref.h"

using namespace zrn_expr;

namespace {

constexpr size_t PIECE_BUFSIZE = 512;

// The text of a name object: str as is, bytes decoded as UTF-8, anything
// else through str().
PyObject *name_as_str(PyObject *name) {
  if (PyUnicode_Check(name)) return Py_NewRef(name);
  if (PyBytes_Check(name)) return PyUnicode_DecodeUTF8(PyBytes_AS_STRING(name), PyBytes_GET_SIZE(name), "strict");
  return PyObject_Str(name);
}

// Appends the UTF-8 form of a variable's name: str names encoded, byte
// names as stored, other objects through str().
int append_var_name(std::string &out, PyObject *var) {
  PyRef name(var_getname(reinterpret_cast<var_s *>(var)));
  if (!name) return -1;
  try {
    if (PyBytes_Check(name.get())) {
      out.append(PyBytes_AS_STRING(name.get()), static_cast<size_t>(PyBytes_GET_SIZE(name.get())));
      return 0;
    }
    PyRef text(PyUnicode_Check(name.get()) ? Py_NewRef(name.get()) : PyObject_Str(name.get()));
    if (!text) return -1;
    Py_ssize_t n = 0;
    const char *s = PyUnicode_AsUTF8AndSize(text.get(), &n);
    if (s == nullptr) return -1;
    out.append(s, static_cast<size_t>(n));
  } catch (...) {
    PyErr_NoMemory();
    return -1;
  }
  return 0;
}

// Appends printf-formatted text of one number (fmt holds one double).
void append_number(std::string &out, const char *fmt, double v) {
  char buf[PIECE_BUFSIZE];
  int n = std::snprintf(buf, sizeof buf, fmt, v);
  if (n < 0) return;
  out.append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

// The prefix of a term: empty for a coefficient of 1, else the coefficient
// and an asterisk.
struct CoefPrefix {
  explicit CoefPrefix(double a) {
    if (a != 1.0) std::snprintf(text, sizeof text, "%g*", a);
  }
  char text[64] = "";
};

// Builds the text of an expression.
class ExpressionPrinter {
 public:
  explicit ExpressionPrinter(const expression_s *e) : e_(e) {}

  PyObject *run() {
    try {
      const bool has_entries = linmap_size(e_->linear) > 0 || quadmap_size(e_->quad) > 0;
      if (e_->constant != 0.0 || !has_entries) {
        append_number(out_, "%g", e_->constant);
        first_ = false;
      }
      if (linmap_each(e_->linear, [&](PyObject *x, double k) { return linear_piece(x, k); }) != 0) return fail();
      if (quadmap_each_product(e_->quad, [&](PyObject *x, PyObject *y, double k) { return product_piece(x, y, k); }) !=
          0)
        return fail();
    } catch (...) {
      return PyErr_NoMemory();
    }
    return PyUnicode_DecodeUTF8(out_.data(), static_cast<Py_ssize_t>(out_.size()), "strict");
  }

 private:
  PyObject *fail() {
    if (!PyErr_Occurred()) PyErr_NoMemory();
    return nullptr;
  }

  // The sign and coefficient in front of a term's name.
  void coefficient(double k) {
    if (k == 1.0) {
      out_ += first_ ? "  " : " + ";
    } else if (k == -1.0) {
      out_ += " - ";
    } else {
      append_number(out_, first_ ? " %g " : " %+g ", k);
    }
    first_ = false;
  }

  // The pieces run inside the map walks, which must not see exceptions.
  int linear_piece(PyObject *x, double k) noexcept {
    if (k == 0.0) return 0;
    try {
      coefficient(k);
    } catch (...) {
      PyErr_NoMemory();
      return -1;
    }
    return append_var_name(out_, x);
  }

  int product_piece(PyObject *x, PyObject *y, double k) noexcept {
    if (k == 0.0) return 0;
    try {
      coefficient(k);
      if (append_var_name(out_, x) != 0) return -1;
      if (same_var(x, y)) {
        out_ += "**2";
        return 0;
      }
      out_ += '*';
    } catch (...) {
      PyErr_NoMemory();
      return -1;
    }
    return append_var_name(out_, y);
  }

  const expression_s *e_;
  std::string out_;
  bool first_ = true;
};

}  // namespace

PyObject *constraint_str(PyObject *con) {
  PyRef name(constraint_getname(reinterpret_cast<constraint_s *>(con)));
  if (!name) return nullptr;
  return name_as_str(name.get());
}

PyObject *linterm_str(PyObject *t) {
  CoefPrefix p(as_lt(t)->coef);
  return PyUnicode_FromFormat("%s%S", p.text, as_lt(t)->var);
}

PyObject *quadterm_str(PyObject *t) {
  quadterm_s *q = as_qt(t);
  CoefPrefix p(q->coef);
  if (same_var(q->var1, q->var2)) return PyUnicode_FromFormat("%s%S**2", p.text, q->var1);
  return PyUnicode_FromFormat("%s%S*%S", p.text, q->var1, q->var2);
}

PyObject *expression_str(PyObject *e) { return ExpressionPrinter(as_ex(e)).run(); }

bool zrn_prints_as_sum(PyObject *obj) {
  if (!expression_Check(obj)) return false;
  const expression_s *e = as_ex(obj);
  size_t pieces = (e->constant != 0.0 ? 1 : 0) + linmap_size(e->linear);
  if (pieces < 2) {
    // The walk stops as soon as a second piece is seen; it sets no error.
    quadmap_each_product(e->quad, [&](PyObject *, PyObject *, double k) {
      if (k != 0.0) ++pieces;
      return pieces > 1 ? -1 : 0;
    });
  }
  return pieces > 1;
}

PyObject *zrn_model_str(PyObject *obj) {
  if (linterm_Check(obj)) return linterm_str(obj);
  if (quadterm_Check(obj)) return quadterm_str(obj);
  if (expression_Check(obj)) return expression_str(obj);
  return PyObject_Str(obj);
}
