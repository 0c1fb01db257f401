// zarnex.nonlinear: the node record, its operator table, the constructors,
// the operand walks and the scaled deep copy.
#include "model/nonlinear.h"

#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/expr.h"
#include "model/numbers.h"
#include "module/errors.h"
#include "module/pyref.h"

const nonlin_print_tool printToolArray[NLC_COUNT] = {
    {"+", NLA_NARY, NLP_INFIX},        // 0  sum
    {"-", NLA_BINARY, NLP_INFIX},      // 1  a - b
    {"-", NLA_UNARY, NLP_PREFIX},      // 2  negation
    {"*", NLA_NARY, NLP_INFIX},        // 3  product
    {"/", NLA_BINARY, NLP_INFIX},      // 4  quotient
    {"**", NLA_BINARY, NLP_INFIX},     // 5  power
    {"exp", NLA_UNARY, NLP_PREFIX},    // 6
    {"log", NLA_UNARY, NLP_PREFIX},    // 7  natural logarithm
    {"log10", NLA_UNARY, NLP_PREFIX},  // 8
    {"sin", NLA_UNARY, NLP_PREFIX},    // 9
    {"cos", NLA_UNARY, NLP_PREFIX},    // 10
    {"tan", NLA_UNARY, NLP_PREFIX},    // 11
    {"asin", NLA_UNARY, NLP_PREFIX},   // 12
    {"acos", NLA_UNARY, NLP_PREFIX},   // 13
    {"atan", NLA_UNARY, NLP_PREFIX},   // 14
    {"max", NLA_NARY, NLP_PREFIX},     // 15
    {"min", NLA_NARY, NLP_PREFIX},     // 16
    {"abs", NLA_UNARY, NLP_PREFIX},    // 17
    {"sign", NLA_UNARY, NLP_PREFIX},   // 18
    {"erf", NLA_UNARY, NLP_PREFIX},    // 19
    {"erfc", NLA_UNARY, NLP_PREFIX},   // 20
    {"sqrt", NLA_UNARY, NLP_PREFIX},   // 21
    {"and", NLA_NARY, NLP_PREFIX},     // 22
    {"or", NLA_NARY, NLP_PREFIX},      // 23
    {"pwl", NLA_NARY, NLP_PREFIX},     // 24 variable, then breakpoints
    {"user", NLA_NARY, NLP_PREFIX},    // 25 callable, arguments...
    {"user", NLA_NARY, NLP_PREFIX},    // 26
    {"user", NLA_NARY, NLP_PREFIX},    // 27
};

namespace {

// ---------------------------------------------------------------------------
// The type.

int nonlinear_traverse(PyObject *self, visitproc visit, void *arg) {
  Py_VISIT(as_nl(self)->operands);
  return 0;
}

int nonlinear_clear(PyObject *self) {
  Py_CLEAR(as_nl(self)->operands);
  return 0;
}

void nonlinear_dealloc(PyObject *self) {
  PyObject_GC_UnTrack(self);
  // Deep trees are released without deep C recursion.
  Py_TRASHCAN_BEGIN(self, nonlinear_dealloc)
  Py_CLEAR(as_nl(self)->operands);
  Py_TYPE(self)->tp_free(self);
  Py_TRASHCAN_END
}

PyObject *nonlinear_richcompare(PyObject *a, PyObject *b, int op) { return make_constraint(a, b, op); }

}  // namespace

PyTypeObject nonlinear_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.nonlinear",
    .tp_basicsize = sizeof(nonlinear_s),
    .tp_dealloc = nonlinear_dealloc,
    .tp_repr = nonlin_str,
    .tp_as_number = &nonlinear_number_methods,
    .tp_str = nonlin_str,
    // Nodes come from operators and functions only.
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    .tp_doc = PyDoc_STR("Internal class for functions that are neither quadratic nor linear nor constant"),
    .tp_traverse = nonlinear_traverse,
    .tp_clear = nonlinear_clear,
    .tp_richcompare = nonlinear_richcompare,
    .tp_methods = nonlinear_methods,
};

namespace {

// A new node with the given code, taking over the reference to operands.
PyObject *node_new(int code, PyObject *operands_owned) {
  PyRef ops(operands_owned);
  if (!ops) return nullptr;
  nonlinear_s *n = PyObject_GC_New(nonlinear_s, &nonlinear_type);
  if (n == nullptr) return nullptr;
  n->code = code;
  n->operands = ops.release();
  PyObject_GC_Track(reinterpret_cast<PyObject *>(n));
  return reinterpret_cast<PyObject *>(n);
}

// A modelling operand or a finite number.
bool valid_kind(PyObject *obj) { return getExprType(obj) != EXPR_INVALID && zrn_check_operand(obj) == 0; }

// Sums and products keep numeric coefficients as floats.
PyObject *stored_operand(int code, PyObject *obj) {
  if ((code == NLC_SUM || code == NLC_PROD) && zrn_is_numeric_const(obj) && !PyFloat_CheckExact(obj))
    return PyNumber_Float(obj);
  return Py_NewRef(obj);
}

// Appends the elements of obj when it is a node with this code, else obj.
int append_flattened(PyObject *list, int code, PyObject *obj) {
  if (nonlin_has_code(obj, code) && (PyList_Check(as_nl(obj)->operands) || PyTuple_Check(as_nl(obj)->operands))) {
    PyRef items(PySequence_Tuple(as_nl(obj)->operands));
    if (!items) return -1;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i)
      if (PyList_Append(list, PyTuple_GET_ITEM(items.get(), i)) != 0) return -1;
    return 0;
  }
  return PyList_Append(list, obj);
}

// Checks every element of an operand container.
int check_elements(int code, PyObject *container, bool unary_mode) {
  const char *msg = unary_mode ? "Invalid object in unary operation" : "Invalid object in n-ary operation";
  Py_ssize_t n = PySequence_Fast_GET_SIZE(container);
  PyObject **items = PySequence_Fast_ITEMS(container);
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject *e = items[i];
    if (i == 0 && nonlin_is_user_code(code) && PyCallable_Check(e)) continue;
    if (zrn_is_array_or_sequence(e) || !valid_kind(e)) {
      PyErr_SetString(zpy_model_exc, msg);
      return -1;
    }
  }
  return 0;
}

bool is_list_or_tuple(PyObject *o) { return PyList_Check(o) || PyTuple_Check(o); }

}  // namespace

// ---------------------------------------------------------------------------
// Constructors.

PyObject *nonlin_instantiate_unary(int code, PyObject *operand) {
  if (!valid_kind(operand)) return nullptr;
  return node_new(code, Py_NewRef(operand));
}

PyObject *nonlin_instantiate_binary(int code, PyObject *a, PyObject *b) {
  if (!valid_kind(a) || !valid_kind(b)) return nullptr;
  if (code == NLC_SUM || code == NLC_PROD || code == NLC_AND || code == NLC_OR) {
    // A constant on the left goes last.
    if (zrn_is_numeric_const(a)) std::swap(a, b);
    PyRef first(stored_operand(code, a));
    if (!first) return nullptr;
    PyRef second(stored_operand(code, b));
    if (!second) return nullptr;
    PyObject *list = PyList_New(2);
    if (list == nullptr) return nullptr;
    PyList_SET_ITEM(list, 0, first.release());
    PyList_SET_ITEM(list, 1, second.release());
    return node_new(code, list);
  }
  return node_new(code, PyTuple_Pack(2, a, b));
}

PyObject *nonlin_instantiate_binary_flatten(int code, PyObject *a, PyObject *b) {
  if (!valid_kind(a) || !valid_kind(b)) return nullptr;
  PyRef list(PyList_New(0));
  if (!list) return nullptr;
  if (append_flattened(list.get(), code, a) != 0 || append_flattened(list.get(), code, b) != 0) return nullptr;
  return node_new(code, list.release());
}

PyObject *nonlin_instantiate_nary(int code, PyObject *container) {
  if (container == nullptr || !is_list_or_tuple(container)) {
    PyErr_SetString(zpy_model_exc,
                    "Could not create an n-ary nonlinear expression: the arguments must be in a list or tuple");
    return nullptr;
  }
  if (check_elements(code, container, false) != 0) return nullptr;
  return node_new(code, Py_NewRef(container));
}

PyObject *nonlin_instantiate_function(bool is_nary, int code, PyObject *argument) {
  if (is_nary) return nonlin_instantiate_nary(code, argument);
  if (argument == nullptr || is_list_or_tuple(argument)) {
    PyErr_SetString(zpy_model_exc,
                    "Could not create a unary nonlinear expression: the argument must be a single expression");
    return nullptr;
  }
  bool ok = nonlin_is_user_code(code) && PyCallable_Check(argument);
  if (!ok) {
    ok = getExprType(argument) != EXPR_INVALID && !zrn_is_array_or_sequence(argument);
    if (!ok) {
      PyErr_SetString(zpy_model_exc, "Invalid object in unary operation");
      return nullptr;
    }
    if (zrn_check_operand(argument) != 0) return nullptr;
  }
  return node_new(code, Py_NewRef(argument));
}

// ---------------------------------------------------------------------------
// Operand walks.

Py_ssize_t nonlin_arg_size(PyObject *obj) {
  if (!nonlinear_Check(obj)) return -1;
  PyObject *ops = as_nl(obj)->operands;
  if (ops == nullptr) return 0;
  if (is_list_or_tuple(ops)) return PySequence_Fast_GET_SIZE(ops);
  return 1;
}

namespace {

PyObject *arg_at(PyObject *obj, Py_ssize_t i) {
  PyObject *ops = as_nl(obj)->operands;
  if (ops == nullptr) return nullptr;
  if (is_list_or_tuple(ops)) return i < PySequence_Fast_GET_SIZE(ops) ? PySequence_Fast_GET_ITEM(ops, i) : nullptr;
  return i == 0 ? ops : nullptr;
}

}  // namespace

PyObject *nonlin_arg_first(PyObject *obj, Py_ssize_t *counter) {
  if (!nonlinear_Check(obj)) {
    PyErr_SetString(zpy_model_exc, "Accessing first argument list of an object that is not a nonlinear expression");
    return nullptr;
  }
  *counter = 0;
  return arg_at(obj, 0);
}

PyObject *nonlin_arg_next(PyObject *obj, Py_ssize_t *counter) {
  if (!nonlinear_Check(obj)) {
    PyErr_SetString(zpy_model_exc, "Accessing next argument list of an object that is not a nonlinear expression");
    return nullptr;
  }
  ++*counter;
  return arg_at(obj, *counter);
}

// ---------------------------------------------------------------------------
// Scaled deep copy.

namespace {

// Replaces a failed element copy's error by the copy's own message, unless
// the failure was of another nature (memory, recursion depth).
void copy_failed(const char *msg) {
  if (!PyErr_Occurred() || PyErr_ExceptionMatches(zpy_model_exc)) {
    PyErr_Clear();
    PyErr_SetString(zpy_model_exc, msg);
  }
}

// One node of the tree being copied: its operands, read once, and the copies
// made of them so far.
struct CopyFrame {
  PyObject *src;      // the node (borrowed: the tree holds it)
  PyRef items;        // snapshot of its operands; null when it has none
  PyRef out;          // the new container (a list or a tuple), or the copy of a single operand
  Py_ssize_t next;    // the operand to copy next
  bool single;        // one operand that is not in a list or tuple
};

// The operands of src as a tuple to walk, and the container that receives
// their copies.  0, or -1 with an error set.
int open_frame(CopyFrame &f, PyObject *src) {
  f.src = src;
  f.next = 0;
  PyObject *ops = as_nl(src)->operands;
  f.single = ops != nullptr && !is_list_or_tuple(ops);
  if (ops == nullptr) return 0;
  // A snapshot: copying runs no Python code that could change the list,
  // but the walk stays safe regardless.
  f.items.reset(f.single ? PyTuple_Pack(1, ops) : PySequence_Tuple(ops));
  if (!f.items) return -1;
  if (f.single) return 0;
  Py_ssize_t len = PyTuple_GET_SIZE(f.items.get());
  f.out.reset(PyList_Check(ops) ? PyList_New(len) : PyTuple_New(len));
  return f.out ? 0 : -1;
}

// Stores the copy of the operand at f.next (taking over the reference).
void store(CopyFrame &f, PyObject *copy) {
  if (f.single) f.out.reset(copy);
  else if (PyList_Check(f.out.get())) PyList_SET_ITEM(f.out.get(), f.next, copy);
  else PyTuple_SET_ITEM(f.out.get(), f.next, copy);
  ++f.next;
}

// A deep copy of the tree under node.  The walk keeps its own stack, so a
// tree of any depth is copied (a tree thousands of levels deep would exhaust
// the interpreter's recursion limit otherwise), and a node shared by several
// branches is copied once and shared in the copy likewise.
PyObject *copy_structure(PyObject *node) {
  std::vector<CopyFrame> stack;
  std::unordered_map<PyObject *, PyObject *> done;  // source node -> its copy (borrowed from `keep`)
  PyRef keep(PyList_New(0));
  if (!keep) return nullptr;
  try {
    stack.emplace_back();
    if (open_frame(stack.back(), node) != 0) return nullptr;
    for (;;) {
      CopyFrame &f = stack.back();
      const Py_ssize_t len = f.items ? PyTuple_GET_SIZE(f.items.get()) : 0;
      if (f.next < len) {
        PyObject *e = PyTuple_GET_ITEM(f.items.get(), f.next);
        PyObject *c = nullptr;
        if (nonlinear_Check(e)) {
          auto it = done.find(e);
          if (it == done.end()) {
            CopyFrame child;
            if (open_frame(child, e) != 0) return nullptr;
            stack.push_back(std::move(child));
            continue;
          }
          c = Py_NewRef(it->second);
        } else if (f.next == 0 && nonlin_is_user_code(as_nl(f.src)->code) && PyCallable_Check(e)) {
          c = Py_NewRef(e);  // the user's callable is shared
        } else {
          c = general_copy(e, 1.0);
          if (c == nullptr) {
            copy_failed(f.single ? "Invalid object being copied from single argument in a nonlinear expression"
                                 : "Invalid object being copied from argument list/tuple in a nonlinear expression");
            return nullptr;
          }
        }
        store(f, c);
        continue;
      }
      // Every operand is copied: make the node.
      nonlinear_s *n = as_nl(f.src);
      PyObject *src = f.src;
      PyObject *ops = f.items ? f.out.release() : Py_NewRef(Py_None);
      PyRef copy(node_new(n->code, ops));
      if (!copy) return nullptr;
      stack.pop_back();
      if (stack.empty()) return copy.release();
      if (PyList_Append(keep.get(), copy.get()) != 0) return nullptr;
      done.emplace(src, copy.get());
      store(stack.back(), copy.release());
    }
  } catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
  }
}

// x * v for a numeric constant v, as a float; null with an error.
PyObject *scaled_constant(PyObject *v, double x) {
  double d = PyFloat_AsDouble(v);
  if (d == -1.0 && PyErr_Occurred()) return nullptr;
  return PyFloat_FromDouble(x * d);
}

PyObject *copy_scaled(PyObject *node, double x) {
  // x * -(f) is (-x) * f: nested negations are taken off one by one.
  while (x != 1.0 && as_nl(node)->code == NLC_NEG && as_nl(node)->operands != nullptr) {
    x = -x;
    node = as_nl(node)->operands;
    if (!nonlinear_Check(node)) return general_copy(node, x);
  }
  // A tree scaled by zero is the number zero.
  if (x == 0.0) return PyFloat_FromDouble(0.0);
  PyRef copy(copy_structure(node));
  if (!copy || x == 1.0) return copy.release();

  nonlinear_s *c = as_nl(copy.get());
  if (c->code == NLC_PROD && PyList_Check(c->operands)) {
    PyObject *list = c->operands;
    Py_ssize_t len = PyList_GET_SIZE(list);
    if (len == 0) return PyFloat_FromDouble(x);
    if (len == 1 && zrn_is_numeric_const(PyList_GET_ITEM(list, 0)))
      return scaled_constant(PyList_GET_ITEM(list, 0), x);
    // The coefficient of a product stands first or, as the operators keep
    // it, last.
    for (Py_ssize_t i : {Py_ssize_t(0), len - 1}) {
      PyObject *e = PyList_GET_ITEM(list, i);
      if (!zrn_is_numeric_const(e)) continue;
      PyObject *scaled = scaled_constant(e, x);
      if (scaled == nullptr) return nullptr;
      if (PyList_SetItem(list, i, scaled) != 0) return nullptr;
      return copy.release();
    }
  }
  PyRef factor(PyFloat_FromDouble(x));
  if (!factor) return nullptr;
  return nonlin_instantiate_binary(NLC_PROD, copy.get(), factor.get());
}

}  // namespace

PyObject *nonlin_copy(PyObject *node, double x) {
  if (!nonlinear_Check(node)) {
    PyErr_SetString(zpy_model_exc, "Invalid object being copied");
    return nullptr;
  }
  return copy_scaled(node, x);
}
