// zarnex.nonlinear: expression trees for everything that is neither constant,
// linear nor quadratic.  A node holds an operator code and its operands: a
// list, a tuple, or the single operand of a one-operand code.
//
// Reference conventions as in expr.h: functions returning PyObject * give a
// new reference, or null with a Python exception set; nothing steals a
// reference unless its comment says so.
#pragma once

#include <Python.h>

struct nonlinear_s {
  PyObject_HEAD
  PyObject *operands;  // owned; list, tuple or single operand; null only while being built
  int code;            // operator code, -1 while being built
};

extern PyTypeObject nonlinear_type;

// The type cannot be subclassed: one comparison decides.
inline bool nonlinear_Check(PyObject *o) { return o != nullptr && Py_IS_TYPE(o, &nonlinear_type); }
inline nonlinear_s *as_nl(PyObject *o) { return reinterpret_cast<nonlinear_s *>(o); }

// Operator codes.
enum nonlin_code {
  NLC_SUM = 0,
  NLC_MINUS = 1,
  NLC_NEG = 2,
  NLC_PROD = 3,
  NLC_DIV = 4,
  NLC_POW = 5,
  NLC_EXP = 6,
  NLC_LOG = 7,
  NLC_LOG10 = 8,
  NLC_SIN = 9,
  NLC_COS = 10,
  NLC_TAN = 11,
  NLC_ASIN = 12,
  NLC_ACOS = 13,
  NLC_ATAN = 14,
  NLC_MAX = 15,
  NLC_MIN = 16,
  NLC_ABS = 17,
  NLC_SIGN = 18,
  NLC_ERF = 19,
  NLC_ERFC = 20,
  NLC_SQRT = 21,
  NLC_AND = 22,
  NLC_OR = 23,
  NLC_PWL = 24,
  NLC_USER = 25,        // user function without derivatives
  NLC_USER_DER = 26,    // user function that always returns derivatives
  NLC_USER_ONDEM = 27,  // user function that returns derivatives on demand
  NLC_COUNT = 28
};

enum nonlin_arity { NLA_NARY = -1, NLA_UNARY = 1, NLA_BINARY = 2 };
enum nonlin_position { NLP_PREFIX = -1, NLP_INFIX = 0, NLP_POSTFIX = 1 };

struct nonlin_print_tool {
  const char *name;
  int arity;     // nonlin_arity
  int position;  // nonlin_position
};

// One row per operator code, indexed by the code.
extern const nonlin_print_tool printToolArray[NLC_COUNT];

// The walks that must see a whole tree (conversion to rows, extraction of
// the linear and quadratic parts) go this many levels deep and refuse a
// deeper tree with ModelError ZRN_TREE_DEPTH_MESSAGE, rather than leave its
// deeper part out.
constexpr int ZRN_TREE_DEPTH = 64;
inline constexpr const char *ZRN_TREE_DEPTH_MESSAGE =
    "The expression tree depth reached the maximum limit, please reformulate or simplify the expression";

inline bool nonlin_is_user_code(int code) { return code >= NLC_USER && code <= NLC_USER_ONDEM; }
// obj is a node with the given code.
inline bool nonlin_has_code(PyObject *obj, int code) { return nonlinear_Check(obj) && as_nl(obj)->code == code; }

// ---------------------------------------------------------------------------
// Constructors.

// {operand, code}; the operand is shared.
PyObject *nonlin_instantiate_unary(int code, PyObject *operand);
// Sums, products, "and" and "or" get the list [a, b] (a numeric constant on
// the left goes last); every other code the tuple (a, b).
PyObject *nonlin_instantiate_binary(int code, PyObject *a, PyObject *b);
// A list of the elements of a (when a is a node with this code, else a), then
// those of b likewise.
PyObject *nonlin_instantiate_binary_flatten(int code, PyObject *a, PyObject *b);
// A node over a list or tuple, taking a new reference to the container itself.
PyObject *nonlin_instantiate_nary(int code, PyObject *container);
// The constructor of the module functions: one operand, or (is_nary) a list
// or tuple of operands.
PyObject *nonlin_instantiate_function(bool is_nary, int code, PyObject *argument);

// ---------------------------------------------------------------------------
// Operand walks (borrowed results).

// Number of operands; 1 for a single operand; -1 for an object that is not a
// node (no error set).
Py_ssize_t nonlin_arg_size(PyObject *obj);
// The first operand, *counter set to 0; null at the end (no error) or, for an
// object that is not a node, with ModelError set.
PyObject *nonlin_arg_first(PyObject *obj, Py_ssize_t *counter);
// Advances *counter and gives that operand; null at the end.
PyObject *nonlin_arg_next(PyObject *obj, Py_ssize_t *counter);

// ---------------------------------------------------------------------------
// Copies, printing, arithmetic.

// x * node as a new tree (operands copied deeply).
PyObject *nonlin_copy(PyObject *node, double x);
// The text of a node (str and repr).
PyObject *nonlin_str(PyObject *node);
// The text of any operand with the given depth budget.
PyObject *nonlin_str_recurs(PyObject *obj, int budget);

// p + c*q; may change p in place (a sum node p is extended, an expression p
// receives a variable or linear term) and then returns p with a new reference.
PyObject *nonlin_incremental_alg_sum(PyObject *p, PyObject *q, double c);

// The operations of the nonlinear type, for any two operands of which at
// least one is a node.
PyObject *nonlin_add(PyObject *a, PyObject *b);
PyObject *nonlin_sub(PyObject *a, PyObject *b);
PyObject *nonlin_mul(PyObject *a, PyObject *b);
PyObject *nonlin_div(PyObject *a, PyObject *b);
PyObject *nonlin_pow(PyObject *a, PyObject *b);
PyObject *nonlin_logical(int code, PyObject *a, PyObject *b);
// In-place forms: a may be changed and is then returned with a new reference.
PyObject *nonlin_iadd(PyObject *a, PyObject *b);
PyObject *nonlin_isub(PyObject *a, PyObject *b);
PyObject *nonlin_imul(PyObject *a, PyObject *b);
PyObject *nonlin_idiv(PyObject *a, PyObject *b);
PyObject *nonlin_ipow(PyObject *a, PyObject *b);
PyObject *nonlin_ilogical(int code, PyObject *a, PyObject *b);

// The number slots of the type (defined with the arithmetic).
extern PyNumberMethods nonlinear_number_methods;
// extractLinear and extractQuadratic (defined with the extraction).
extern PyMethodDef nonlinear_methods[];
