// The module functions that build nonlinear nodes: the one-argument
// mathematical functions, max and min, user and pwl.
#include "nonlinear/functions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>
#include <vector>

#include "arrays/arrays.h"
#include "model/expr.h"
#include "model/expression_impl.h"
#include "model/nonlinear.h"
#include "model/var.h"
#include "module/errors.h"
#include "module/pyref.h"

namespace {

// ---- one-argument functions ------------------------------------------------------

double fold_log10(double v) { return std::log(v) * 0.4342944819032518; }
double fold_abs(double v) { return std::fabs(v); }
// Negative and positive zero both give 0.0, and so does a NaN, because a NaN fails both
// comparisons.
double fold_sign(double v) { return v < 0.0 ? -1.0 : v > 0.0 ? 1.0 : 0.0; }

// What a numeric argument folds to, by node code (null: not a function of
// one argument).
using fold_fn = double (*)(double);
// Each captureless lambda converts to the plain pointer fold_fn. The fourteen cases are the same
// fourteen codes instantiated for zarnexmod_unary at the end of this file.
fold_fn fold_of(int code) {
  switch (code) {
    case NLC_EXP: return [](double v) { return std::exp(v); };
    case NLC_LOG: return [](double v) { return std::log(v); };
    case NLC_LOG10: return fold_log10;
    case NLC_SIN: return [](double v) { return std::sin(v); };
    case NLC_COS: return [](double v) { return std::cos(v); };
    case NLC_TAN: return [](double v) { return std::tan(v); };
    case NLC_ASIN: return [](double v) { return std::asin(v); };
    case NLC_ACOS: return [](double v) { return std::acos(v); };
    case NLC_ATAN: return [](double v) { return std::atan(v); };
    case NLC_ABS: return fold_abs;
    case NLC_SIGN: return fold_sign;
    case NLC_ERF: return [](double v) { return std::erf(v); };
    case NLC_ERFC: return [](double v) { return std::erfc(v); };
    case NLC_SQRT: return [](double v) { return std::sqrt(v); };
    default: return nullptr;
  }
}

// Declared ahead because unary_element calls back into unary_function for each array element.
PyObject *unary_function(int code, PyObject *arg);

// Callback for zrn_array_map. ctx points at the code parameter of the unary_function call that
// started the map, which stays alive during the map. Each element runs through unary_function
// again, so a numeric element folds to a float and a variable becomes a node.
PyObject *unary_element(PyObject *element, void *ctx) { return unary_function(*static_cast<int *>(ctx), element); }

PyObject *unary_function(int code, PyObject *arg) {
  // Arrays are tested before numeric constants so that every element is handled on its own.
  if (zrn_is_ndarray(arg)) return zrn_array_map(arg, unary_element, &code);
  if (zrn_is_numeric_const(arg)) {
    double v = PyFloat_AsDouble(arg);
    // A result of -1.0 is also a real value, so it counts as a failure only when a Python error is
    // pending.
    if (v == -1.0 && PyErr_Occurred()) return nullptr;
    // The fold uses the C math functions, so log(0) gives -inf and sqrt(-1) gives NaN without
    // raising a Python error; for example, NLC_SQRT on 4 gives 2.0.
    return PyFloat_FromDouble(fold_of(code)(v));
  }
  // Any other argument becomes a node whose operand is arg itself, not a one-element tuple.
  // nonlin_instantiate_function rejects lists, tuples and invalid kinds.
  return nonlin_instantiate_function(false, code, arg);
}

// ---- max and min -----------------------------------------------------------------

constexpr int kMaxArrayDims = 64;

// The operands of max or min given as one argument: *single receives one
// operand, or *container a list or tuple of several; neither means none.
// 0, or -1 with an error set.
int unpack_argument(PyObject *arg, PyRef *single, PyRef *container) {
  // items stays null for a plain operand; otherwise it ends up holding a list or tuple, which the
  // PySequence_Fast accessors below rely on.
  PyRef items;
  if (PyList_Check(arg) || PyTuple_Check(arg)) {
    items = PyRef::borrow(arg);
  } else if (zrn_is_ndarray(arg)) {
    PyRef ndim(PyObject_GetAttrString(arg, "ndim"));
    if (!ndim) return -1;
    long nd = PyLong_AsLong(ndim.get());
    if (nd == -1 && PyErr_Occurred()) return -1;
    // The dimension count is checked before anything is flattened.
    if (nd > kMaxArrayDims)
      return zrn_model_error("Array has far too many dimensions to be used in a nonlinear expression");
    PyRef flat(PyObject_CallMethod(arg, "ravel", nullptr));
    if (!flat) return -1;
    PyRef total(PyObject_GetAttrString(arg, "size"));
    if (!total) return -1;
    Py_ssize_t size = PyLong_AsSsize_t(total.get());
    if (size == -1 && PyErr_Occurred()) return -1;
    // An array with more than one element must be one-dimensional. Shape (3,) gives three items,
    // shape (1,1) has size 1 and passes, and shape (2,2) fails.
    if (size > 1 && nd != 1) return zrn_model_error("Only a 1-dimensional array can be used in a nonlinear expression");
    // Python ints and floats for numeric dtypes, the stored objects otherwise.
    items.reset(PyObject_CallMethod(flat.get(), "tolist", nullptr));
    if (!items) return -1;
  } else if (PySequence_Check(arg) && !PyUnicode_Check(arg) && !PyBytes_Check(arg)) {
    items.reset(PySequence_List(arg));
    if (!items) return -1;
  } else {
    *single = PyRef::borrow(arg);
  }
  if (items) {
    Py_ssize_t n = PySequence_Fast_GET_SIZE(items.get());
    // An empty container leaves both outputs null, and max_or_min reports that as a call without
    // arguments.
    if (n == 0) return 0;
    // Two or more items go on together as the node's operands. A single item is unwrapped, so
    // max([x]) works like max(x).
    if (n > 1) {
      *container = std::move(items);
      return 0;
    }
    *single = PyRef::borrow(PySequence_Fast_GET_ITEM(items.get(), 0));
  }
  // Only a single operand is type-checked here; the elements of a container are checked when the
  // n-ary node is built.
  if (getExprType(single->get()) == EXPR_INVALID) return zrn_model_error("Incorrect argument for expression");
  return 0;
}

PyObject *max_or_min(int code, PyObject *args) {
  // One message serves two cases: no positional argument, and one argument that unpacks to
  // nothing.
  const char *none = code == NLC_MAX ? "The function zarnex.max must have at least one argument"
                                     : "The function zarnex.min must have at least one argument";
  Py_ssize_t n = PyTuple_GET_SIZE(args);
  if (n == 0) {
    PyErr_SetString(zpy_model_exc, none);
    return nullptr;
  }
  // With several positional arguments, the args tuple itself becomes the operand container; for
  // example, max(x, y, 3) gets operands (x, y, 3).
  if (n > 1) return nonlin_instantiate_function(true, code, args);
  PyRef single, container;
  // Any failure while unpacking, including failed ndim, ravel or tolist calls and the type check,
  // ends up as the single ModelError message below.
  if (unpack_argument(PyTuple_GET_ITEM(args, 0), &single, &container) != 0) {
    // Memory errors keep their own class; everything else is one message.
    if (!PyErr_ExceptionMatches(PyExc_MemoryError)) {
      PyErr_Clear();
      PyErr_SetString(zpy_model_exc, code == NLC_MAX ? "Incorrect argument for zarnex.max function"
                                                     : "Incorrect argument for zarnex.min function");
    }
    return nullptr;
  }
  // No node is made in this case, so max(5) returns the 5 itself.
  if (single) return single.release();  // the maximum of one thing is that thing
  if (!container) {
    PyErr_SetString(zpy_model_exc, none);
    return nullptr;
  }
  return nonlin_instantiate_function(true, code, container.get());
}

// ---- pwl ----------------------------------------------------------------------

constexpr double kInf = 1e20;
// The width that bound_piece gives a half-infinite piece. A piece (-1e20, 2) whose right end is
// finite becomes (1.12, 2).
constexpr double kHalfInfiniteWidth = 0.88;
// Adjacent pieces closer than this in x, and in value at the joint, count as joined.
constexpr double kBreakTol = 1e-6;

// The interval [a, b] of one dictionary entry, with fa and fb the values of its linear function at
// a and b.
struct Piece {
  double a, b, fa, fb;
};

// A value of the dictionary as slope * var + offset; *var stays null for a
// constant.  0, or -1 with ModelError set.
int linear_piece(PyObject *value, double *slope, double *offset, PyObject **var) {
  using namespace zrn_expr;
  *slope = 0.0;
  *offset = 0.0;
  *var = nullptr;
  switch (kind_noerr(value)) {
    case EXPR_CONST: {
      // -1.0 is a legitimate constant, so only a pending error marks a failure.
      double c = PyFloat_AsDouble(value);
      if (c == -1.0 && PyErr_Occurred()) return -1;
      *offset = c;
      return 0;
    }
    case EXPR_VAR:
      *slope = 1.0;
      *var = value;
      return 0;
    case EXPR_LINTERM:
      *slope = as_lt(value)->coef;
      *var = as_lt(value)->var;
      return 0;
    case EXPR_EXPRESSION: {
      expression_s *e = as_ex(value);
      // Any quadratic term sends the expression to the generic error at the end of the function.
      if (quadmap_size(e->quad) > 0) break;
      if (linmap_size(e->linear) > 1) {
        PyErr_Format(zpy_model_exc,
                     "Expression %S not suitable for a piecewise linear function; it must contain one variable only",
                     value);
        return -1;
      }
      *offset = e->constant;
      // With no linear entry, the callback never runs, so slope stays 0, var stays null and the
      // expression counts as the constant e->constant.
      return linmap_each(e->linear, [&](PyObject *v, double c) {
        *slope = c;
        *var = v;
        return 0;
      });
    }
    default:
      break;
  }
  // Reached for an expression with quadratic terms and for every kind not handled above.
  PyErr_Format(zpy_model_exc,
               "Expression %S not suitable for a piecewise linear function; it must be a constant or a linear function",
               value);
  return -1;
}

// The ends of a key (a, b), two numbers with a <= b.  0, or -1 with
// ModelError set.
int piece_ends(PyObject *key, double *a, double *b) {
  if (!PyTuple_Check(key) || PyTuple_GET_SIZE(key) != 2) {
    PyErr_Format(zpy_model_exc, "All keys in the dictionary argument of zarnex.pwl must be two-tuples; <%S> is not",
                 key);
    return -1;
  }
  PyObject *ka = PyTuple_GET_ITEM(key, 0), *kb = PyTuple_GET_ITEM(key, 1);
  // Both ends must be numeric constants; a variable inside a key fails here.
  bool ok = zrn_is_numeric_const(ka) && zrn_is_numeric_const(kb);
  if (ok) {
    *a = PyFloat_AsDouble(ka);
    *b = PyFloat_AsDouble(kb);
    // A single check covers both conversions, because an error from the first would still be
    // pending.
    if (PyErr_Occurred()) return -1;
    // Equal ends pass, so the key (3, 3) makes a piece of width zero.
    ok = *a <= *b;  // NaN fails too
  }
  if (!ok) {
    PyErr_Format(zpy_model_exc,
                 "All keys in the dictionary argument of zarnex.pwl must be two-tuples with two constant numbers: "
                 "[a,b] such that a<b; <%S> is not",
                 key);
    return -1;
  }
  return 0;
}

// A piece reaching to infinity keeps its slope over a finite width from its
// finite end.
void bound_piece(Piece &pc, double slope, double offset) {
  // The left end counts as infinite when a <= -1e20 or |f(a)| >= 1e20, and the right end must be
  // finite. Example: slope 2, offset 1 and piece (-1e20, 1) give a = 0.12 and fa = 1.24. A piece
  // infinite at both ends fails both tests and is left as it is.
  if ((std::fabs(pc.fa) >= kInf || pc.a <= -kInf) && std::fabs(pc.fb) < kInf && pc.b < kInf) {
    pc.a = pc.b - kHalfInfiniteWidth;
    pc.fa = std::fma(slope, pc.a, offset);
  }
  // The mirror case for an infinite right end. It cannot fire after the left-end adjustment,
  // because that adjustment required a finite right end.
  if ((std::fabs(pc.fb) >= kInf || pc.b >= kInf) && std::fabs(pc.fa) < kInf && pc.a > -kInf) {
    pc.b = pc.a + kHalfInfiniteWidth;
    pc.fb = std::fma(slope, pc.b, offset);
  }
}

// Returns 0, or -1 when the float cannot be made or appending fails.
int append_float(PyObject *list, double v) {
  PyRef f(PyFloat_FromDouble(v));
  return f ? PyList_Append(list, f.get()) : -1;
}

PyObject *build_pwl(PyObject *dict) {
  std::vector<Piece> pieces;
  // One slot is reserved per key; a None key then leaves one slot unused.
  pieces.reserve(static_cast<size_t>(PyDict_GET_SIZE(dict)));
  PyObject *var = nullptr;       // borrowed from the dictionary, which the caller holds
  PyObject *named_var = nullptr;  // the variable of a None key
  PyObject *key, *value;
  Py_ssize_t pos = 0;
  while (PyDict_Next(dict, &pos, &key, &value)) {
    // A None key only names the variable; this is how a function whose pieces are all constant
    // gets one.
    if (key == Py_None) {
      if (!var_Check(value)) {
        PyErr_Format(zpy_model_exc, "Tuple (None, Obj) must have an zarnex.var() object as Obj, found <%S>", value);
        return nullptr;
      }
      named_var = value;
      continue;
    }
    Piece pc{};
    if (piece_ends(key, &pc.a, &pc.b) != 0) return nullptr;
    double slope = 0.0, offset = 0.0;
    PyObject *v = nullptr;
    if (linear_piece(value, &slope, &offset, &v) != 0) return nullptr;
    if (v != nullptr) {
      // Variables are compared by serial rather than by object identity.
      if (var != nullptr && var_serial(var) != var_serial(v)) {
        PyErr_Format(zpy_model_exc,
                     "Expression in [%S,%S] interval contains variable %S while another variable has been used in the "
                     "same function",
                     PyTuple_GET_ITEM(key, 0), PyTuple_GET_ITEM(key, 1), v);
        return nullptr;
      }
      var = v;
    }
    // Example: key (1, 4) with value 2*x+1 gives fa = 3 and fb = 9.
    pc.fa = std::fma(slope, pc.a, offset);
    pc.fb = std::fma(slope, pc.b, offset);
    bound_piece(pc, slope, offset);
    pieces.push_back(pc);
  }
  if (named_var != nullptr) {
    // A variable named with None and another in the pieces would be a
    // function of two variables.
    if (var != nullptr && var_serial(var) != var_serial(named_var)) {
      PyErr_Format(zpy_model_exc,
                   "The variable %S of the key None differs from the variable %S of the pieces of the piecewise "
                   "linear function",
                   named_var, var);
      return nullptr;
    }
    var = named_var;
  }
  if (var == nullptr) {
    PyErr_Format(zpy_model_exc,
                 "No variable specified for this piecewise linear function: %S; Are all values constant? If so, add a "
                 "key-value pair (None: x) to the dictionary with the variable associated to the piecewise linear",
                 dict);
    return nullptr;
  }
  // Sorting by left end lets the overlap test compare neighbours only. Pieces with the same left
  // end keep their dictionary order.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &l, const Piece &r) { return l.a < r.a; });
  for (size_t k = 0; k + 1 < pieces.size(); ++k) {
    // Touching ends are allowed: (1, 4) followed by (4, 6) passes, because 4 > 4 is false.
    if (pieces[k].b > pieces[k + 1].a) {
      // The message shows the ends as bound_piece left them, so fresh floats are made for %S.
      PyRef a0(PyFloat_FromDouble(pieces[k].a)), b0(PyFloat_FromDouble(pieces[k].b));
      PyRef a1(PyFloat_FromDouble(pieces[k + 1].a)), b1(PyFloat_FromDouble(pieces[k + 1].b));
      if (!a0 || !b0 || !a1 || !b1) return nullptr;
      PyErr_Format(zpy_model_exc, "Interval [%S,%S] overlaps with [%S,%S] in piecewise linear function", a0.get(),
                   b0.get(), a1.get(), b1.get());
      return nullptr;
    }
  }
  // The variable, then the breakpoints: one where pieces join continuously,
  // two where they leave a gap or jump.
  PyRef list(PyList_New(0));
  if (!list || PyList_Append(list.get(), var) != 0) return nullptr;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece &pc = pieces[k];
    // Every piece contributes its left point. Its right point is added only for the last piece or
    // before a break.
    if (append_float(list.get(), pc.a) != 0 || append_float(list.get(), pc.fa) != 0) return nullptr;
    bool last = k + 1 == pieces.size();
    // Example: for {(1,4): 2*x+1, (4,6): 4*x+5}, fb = 9 but the next fa = 21, so both points are
    // kept. The list becomes [x, 1, 3, 4, 9, 4, 21, 6, 29].
    bool brk = !last && (pc.b < pieces[k + 1].a - kBreakTol || std::fabs(pc.fb - pieces[k + 1].fa) > kBreakTol);
    if (last || brk)
      if (append_float(list.get(), pc.b) != 0 || append_float(list.get(), pc.fb) != 0) return nullptr;
  }
  return nonlin_instantiate_nary(NLC_PWL, list.get());
}

}  // namespace

template <int Code>
PyObject *zarnexmod_unary(PyObject *, PyObject *arg) {
  return unary_function(Code, arg);
}

// Explicit instantiations let other translation units use the template declared in the header.
// Each code here has a fold in fold_of.
template PyObject *zarnexmod_unary<NLC_SIN>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_COS>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_TAN>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_ASIN>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_ACOS>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_ATAN>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_EXP>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_LOG>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_LOG10>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_ABS>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_SQRT>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_SIGN>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_ERF>(PyObject *, PyObject *);
template PyObject *zarnexmod_unary<NLC_ERFC>(PyObject *, PyObject *);

PyObject *zarnexmod_max(PyObject *, PyObject *args) { return max_or_min(NLC_MAX, args); }
PyObject *zarnexmod_min(PyObject *, PyObject *args) { return max_or_min(NLC_MIN, args); }

PyObject *zarnexmod_user(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"derivatives", nullptr};
  PyObject *derivatives = nullptr;
  // Positional arguments are not parsed here. The empty tuple lets PyArg_ParseTupleAndKeywords
  // read only the keyword-only option derivatives from kwargs.
  PyRef none(PyTuple_New(0));
  if (!none) return nullptr;
  if (!PyArg_ParseTupleAndKeywords(none.get(), kwargs, "|$O", const_cast<char **>(kwlist), &derivatives))
    return nullptr;
  int code = NLC_USER;
  // "always" gives NLC_USER_DER and "ondemand" gives NLC_USER_ONDEM. An empty string or "never"
  // keeps NLC_USER, and any other string is an error.
  if (derivatives != nullptr && PyUnicode_Check(derivatives)) {
    const char *s = PyUnicode_AsUTF8(derivatives);
    if (s == nullptr) return nullptr;
    std::string_view v(s);
    if (v == "always") code = NLC_USER_DER;
    else if (v == "ondemand") code = NLC_USER_ONDEM;
    else if (!v.empty() && v != "never") {
      PyErr_Format(zpy_interf_exc, "Unknown value for argument derivatives: %s", s);
      return nullptr;
    }
  } else if (derivatives != nullptr) {
    // A non-string option goes by truth value: True gives NLC_USER_DER, while False, 0 or None
    // give NLC_USER.
    int truth = PyObject_IsTrue(derivatives);
    if (truth < 0) return nullptr;
    code = truth ? NLC_USER_DER : NLC_USER;
  }
  // The first positional argument takes the place of the callable; the node checks it as callable
  // or as an ordinary operand.
  if (!PyTuple_Check(args) || PyTuple_GET_SIZE(args) == 0) {
    PyErr_SetString(zpy_model_exc, "Insufficient number of arguments declared for operator");
    return nullptr;
  }
  return nonlin_instantiate_function(true, code, args);
}

PyObject *zarnexmod_pwl(PyObject *, PyObject *arg) {
  if (!PyDict_Check(arg)) {
    PyErr_SetString(zpy_model_exc,
                    "Function zarnex.pwl only accepts a dictionary; a call must be for example "
                    "zarnex.pwl({(1,4): 2*x+1, (4,6): 4*x+5, ...})");
    return nullptr;
  }
  // Growing the pieces vector can throw std::bad_alloc, which must not escape into the
  // interpreter.
  try {
    return build_pwl(arg);
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
}
