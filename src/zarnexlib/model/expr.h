// Linear terms, quadratic terms and expressions: their records, the kind
// classifier, the constructors and copies, the amending primitives, the
// general operations that combine any two modelling operands, and the
// comparison that turns a pair of operands into a constraint.
//
// Reference conventions: every function returning PyObject * returns a new
// reference, or null with a Python exception set.  No function steals a
// reference unless its comment says so.
#pragma once

#include <Python.h>

#include "model/var_s.h"

struct linmap;
struct quadmap;
struct indexset;

enum zrn_expr_kind {
  EXPR_INVALID = -1,
  EXPR_CONST = 0,
  EXPR_VAR = 1,
  EXPR_LINTERM = 2,
  EXPR_QUADTERM = 3,
  EXPR_EXPRESSION = 4,
  EXPR_NONLINEAR = 5
};

// coefficient * variable
struct linterm_s {
  PyObject_HEAD
  double coef;
  PyObject *var;  // owned; a `var`
};

// coefficient * var1 * var2, serial(var1) <= serial(var2)
struct quadterm_s {
  PyObject_HEAD
  double coef;
  PyObject *var1;  // owned
  PyObject *var2;  // owned
};

// constant + linear part + quadratic part.  The maps are created on first use;
// qindex exists exactly when quad exists and records the serials of every
// variable that ever entered the quadratic part.
struct expression_s {
  PyObject_HEAD
  double constant;
  linmap *linear;
  quadmap *quad;
  indexset *qindex;
};

extern PyTypeObject linterm_type;
extern PyTypeObject quadterm_type;
extern PyTypeObject expression_type;

// These types cannot be subclassed: one comparison decides.
inline bool linterm_Check(PyObject *o) { return Py_IS_TYPE(o, &linterm_type); }
inline bool quadterm_Check(PyObject *o) { return Py_IS_TYPE(o, &quadterm_type); }
inline bool expression_Check(PyObject *o) { return Py_IS_TYPE(o, &expression_type); }

// The number slots shared by var, linterm, quadterm and expression.  `var`
// points its tp_as_number here.
extern PyNumberMethods var_number_methods;

// ---------------------------------------------------------------------------
// Classification.

// True for a numeric constant: float, int (bool too) or a NumPy scalar of
// type float16/32/64 or int8/16/32/64.  Never sets an error.
bool zrn_is_numeric_const(PyObject *obj);
// True for a NumPy array (or subclass).  Never sets an error.
bool zrn_is_ndarray(PyObject *obj);
// True for a NumPy array or any object the interpreter takes for a sequence.
bool zrn_is_array_or_sequence(PyObject *obj);
// -A for an array or sequence A, the operand of a - A = (-A) + a.  Arrays of
// unsigned integers or booleans are read as floats first: NumPy's own
// negation would wrap them around (-1 as 255) or refuse them.
PyObject *zrn_negated_operand(PyObject *seq);
// __array_ufunc__ of the modelling types: NumPy calls it for every ufunc
// that has a modelling object among its operands (A <= x, A + x, A += x,
// np.less_equal(A, x) ...).  A comparison gives the constraint, or the
// object array of constraints, that the modelling objects' own comparison
// makes; every other ufunc runs NumPy's own loops with the modelling objects
// held in object arrays, exactly as if they had no such method.
PyObject *zrn_array_ufunc(PyObject *self, PyObject *args, PyObject *kwargs);
#define ZRN_ARRAY_UFUNC_METHOD                                                                             \
  {                                                                                                        \
    "__array_ufunc__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(zrn_array_ufunc)),   \
        METH_VARARGS | METH_KEYWORDS, "NumPy's entry for ufuncs over modelling objects"                     \
  }
// The kind code of obj; EXPR_INVALID with ModelError
// "Invalid object in operation: <...>" set for anything else (also null).
int getExprType(PyObject *obj);
// 1 for a numeric constant (kind 0, value float(obj)) or a constant-only
// expression (kind 4, value its constant); 0 otherwise, outputs untouched.
// kind and value may be null.  Never sets an error except when float(obj)
// of a numeric constant fails, which gives 0 with that error pending.
int isObjectConst(PyObject *obj, int *kind = nullptr, double *value = nullptr);
// An expression with no linear and no quadratic part (maps absent).
bool expression_isconst(const expression_s *e);
// An operand that is identically zero, as a denominator must not be: the
// number 0, a term with the coefficient 0, or an expression whose constant is
// 0 and whose terms are absent or all cancelled.  Never sets an error.
bool zrn_is_zero(PyObject *obj);

// ---------------------------------------------------------------------------
// Construction and copies.

// a = 0: the float 0.0; otherwise a new linterm (a, var).
PyObject *linterm_make(PyObject *var, double a);
// A new quadterm (a, x, y) with the variables ordered by serial; no zero test.
PyObject *quadterm_make(PyObject *x, PyObject *y, double a);
PyObject *linterm_negate(PyObject *t);
PyObject *quadterm_negate(PyObject *t);
// A new empty expression (constant 0.0, no parts); null + MemoryError.
expression_s *expression_new();
// f * obj, duplicating whatever must be duplicated (see the kinds' rules).
PyObject *general_copy(PyObject *obj, double f);
// A new expression equal to f * obj for any operand of degree <= 2 (a
// nonlinear operand gives its scaled copy instead), with room for `extra`
// more linear terms (a sum about to be merged in).
PyObject *expression_copy(PyObject *obj, double f, size_t extra = 0);

// ---------------------------------------------------------------------------
// Amending primitives: 0, or -1 with ModelError set.

int expression_setlinterm(expression_s *e, PyObject *x, double a);
int expression_addlinterm(expression_s *e, PyObject *x, double a);
// Room for n linear terms, for a sum whose size is known ahead.
int expression_reserve_linear(expression_s *e, size_t n);
int expression_addquadterm(expression_s *e, PyObject *x, PyObject *y, double a);
int expression_setquadterm(expression_s *e, PyObject *x, PyObject *y, double a);
// Scales e by f in place.  Steals the reference to e: f = 0 releases it and
// gives the float 0.0, otherwise e is returned.  Null on failure (e released).
PyObject *expression_scale_inplace(expression_s *e, double f);
// Merges f * b into e in place (b of degree <= 2).  0, or -1 with an error
// set; on failure e holds the terms merged so far.
int expression_merge(expression_s *e, PyObject *b, double f);

// ---------------------------------------------------------------------------
// General operations: any two operands, routed by the highest kind present.
// None on either side follows the rules of each member (a copy of the other
// operand, or the other operand itself with a new reference).

PyObject *general_add(PyObject *a, PyObject *b);
PyObject *general_sub(PyObject *a, PyObject *b);
PyObject *general_mul(PyObject *a, PyObject *b);
PyObject *general_div(PyObject *a, PyObject *b);
PyObject *general_pow(PyObject *a, PyObject *b);
PyObject *general_iadd(PyObject *a, PyObject *b);
PyObject *general_isub(PyObject *a, PyObject *b);
PyObject *general_imul(PyObject *a, PyObject *b);
PyObject *general_idiv(PyObject *a, PyObject *b);
PyObject *general_ipow(PyObject *a, PyObject *b);
PyObject *general_and(PyObject *a, PyObject *b);
PyObject *general_or(PyObject *a, PyObject *b);
PyObject *general_iand(PyObject *a, PyObject *b);
PyObject *general_ior(PyObject *a, PyObject *b);
PyObject *general_neg(PyObject *a);
PyObject *general_sqr(PyObject *a);

// ---------------------------------------------------------------------------
// The algebra itself, for operands that are not arrays or sequences; used by
// the number slots and the general operations, and by the nonlinear code.

// a + f*b, f being 1 or -1.
PyObject *zrn_alg_sum(PyObject *a, PyObject *b, double f);
PyObject *zrn_mul(PyObject *a, PyObject *b);
PyObject *zrn_div(PyObject *a, PyObject *b);
PyObject *zrn_pow(PyObject *a, PyObject *b);
PyObject *zrn_neg(PyObject *a);

// ---------------------------------------------------------------------------
// Comparison: builds a constraint from a op b (op a Py_LT .. Py_GE code).
PyObject *make_constraint(PyObject *a, PyObject *b, int op);
// tp_richcompare of var, linterm, quadterm, expression (and nonlinear).
PyObject *zrn_richcompare(PyObject *a, PyObject *b, int op);
