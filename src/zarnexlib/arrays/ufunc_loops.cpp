// The ufunc loops of the object dtypes, from one static table.  Each row
// names the operand types it covers, the output type and the ufuncs with
// their inner loops; every loop is an instance of one template that walks the
// strides and applies the general operation of the modelling algebra to each
// pair of elements.
#include "arrays/ufunc_loops.h"

#include <cstring>

#include "arrays/dtypes.h"
#include "arrays/matmul.h"
#include "model/expr.h"
#include "module/pyref.h"

namespace {

// The operand types of the table, by index.  NumPy's object dtype takes part
// next to our own: without loops of its own for the mixed pairs, NumPy would
// compare an npvar array with an object array (or a single variable) through
// its object loops and give booleans.
enum loop_type { T_F64 = 0, T_VAR = 1, T_EXPR = 2, T_OBJ = 3, T_CON = 4 };

int type_num(int t) {
  switch (t) {
    case T_F64: return NPY_DOUBLE;
    case T_VAR: return zrn_dtype_num(ZRN_NPVAR);
    case T_EXPR: return zrn_dtype_num(ZRN_NPEXPR);
    case T_OBJ: return NPY_OBJECT;
    default: return zrn_dtype_num(ZRN_NPCONSTRAINT);
  }
}

bool is_own(int t) { return t == T_VAR || t == T_EXPR || t == T_CON; }

// ---------------------------------------------------------------------------
// Reading operands.

// A float64 operand: a Python float of its value, kept while the value stays
// the same so that broadcasting a scalar makes a single float.
class float_operand {
 public:
  PyObject *get(const char *p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    if (!f_ || v != last_) {
      f_.reset(PyFloat_FromDouble(v));
      last_ = v;
    }
    return f_.get();
  }

 private:
  PyRef f_;
  double last_ = 0.0;
};

// An object operand: the reference in the slot (borrowed); empty reads None.
class object_operand {
 public:
  PyObject *get(const char *p) {
    PyObject *o = zrn_slot_get(p);
    return o != nullptr ? o : Py_None;
  }
};

template <bool IsFloat>
using operand = std::conditional_t<IsFloat, float_operand, object_operand>;

// ---------------------------------------------------------------------------
// The loops.

using binary_fn = PyObject *(*)(PyObject *, PyObject *);
using unary_fn = PyObject *(*)(PyObject *);

// Element by element out = op(a, b).  The first failing element stops the
// loop with its error set; NumPy reports it when the ufunc returns.
template <binary_fn Op, bool AFloat, bool BFloat>
void binary_loop(char **args, const npy_intp *dims, const npy_intp *steps, void *) {
  char *a = args[0], *b = args[1], *out = args[2];
  operand<AFloat> ra;
  operand<BFloat> rb;
  for (npy_intp i = 0; i < dims[0]; ++i, a += steps[0], b += steps[1], out += steps[2]) {
    PyObject *x = ra.get(a), *y = rb.get(b);
    if (x == nullptr || y == nullptr) return;
    PyObject *r = Op(x, y);
    zrn_slot_put(out, r);
    if (r == nullptr) return;
  }
}

template <unary_fn Op>
void unary_loop(char **args, const npy_intp *dims, const npy_intp *steps, void *) {
  char *a = args[0], *out = args[1];
  object_operand ra;
  for (npy_intp i = 0; i < dims[0]; ++i, a += steps[0], out += steps[1]) {
    PyObject *r = Op(ra.get(a));
    zrn_slot_put(out, r);
    if (r == nullptr) return;
  }
}

// Comparisons build constraints; <, > and != raise the same error as on
// single objects, so that an array comparison never falls back to booleans.
// A number on the left is moved to the right, as the interpreter does for a
// single comparison, so that c <= x gives the same constraint as x >= c.
constexpr int mirrored(int op) {
  return op == Py_LE ? Py_GE : op == Py_GE ? Py_LE : op == Py_LT ? Py_GT : op == Py_GT ? Py_LT : op;
}

template <int CompareOp>
PyObject *compare(PyObject *a, PyObject *b) {
  if (zrn_is_numeric_const(a) && !zrn_is_numeric_const(b)) return make_constraint(b, a, mirrored(CompareOp));
  return make_constraint(a, b, CompareOp);
}

// The three instances of one operation for the operand mixes (object, float),
// (float, object) and (object, object).
template <binary_fn Op>
struct mixes {
  static constexpr PyUFuncGenericFunction of = binary_loop<Op, false, true>;
  static constexpr PyUFuncGenericFunction fo = binary_loop<Op, true, false>;
  static constexpr PyUFuncGenericFunction oo = binary_loop<Op, false, false>;
};

using add = mixes<general_add>;
using sub = mixes<general_sub>;
using mul = mixes<general_mul>;
using div = mixes<general_div>;
using pow = mixes<general_pow>;
using band = mixes<general_and>;
using bor = mixes<general_or>;
using le = mixes<compare<Py_LE>>;
using eq = mixes<compare<Py_EQ>>;
using ge = mixes<compare<Py_GE>>;
using lt = mixes<compare<Py_LT>>;
using gt = mixes<compare<Py_GT>>;
using ne = mixes<compare<Py_NE>>;

// ---------------------------------------------------------------------------
// The table.  Operand ranges are inclusive ranges of loop_type; pairs with
// none of our dtypes are skipped; a unary row has -1, -1 for its second
// operand.  A new operator is one row (or one name
// in a row).

constexpr int kMaxNames = 8;

struct loop_row {
  int a_lo, a_hi;
  int b_lo, b_hi;
  int out;
  const char *names[kMaxNames];
  PyUFuncGenericFunction loops[kMaxNames];
};

const loop_row loop_table[] = {
    {T_VAR, T_EXPR, T_F64, T_F64, T_CON,
     {"less_equal", "equal", "greater_equal", "less", "greater", "not_equal"},
     {le::of, eq::of, ge::of, lt::of, gt::of, ne::of}},
    {T_F64, T_F64, T_VAR, T_EXPR, T_CON,
     {"less_equal", "equal", "greater_equal", "less", "greater", "not_equal"},
     {le::fo, eq::fo, ge::fo, lt::fo, gt::fo, ne::fo}},
    {T_VAR, T_OBJ, T_VAR, T_OBJ, T_CON,
     {"less_equal", "equal", "greater_equal", "less", "greater", "not_equal"},
     {le::oo, eq::oo, ge::oo, lt::oo, gt::oo, ne::oo}},
    {T_F64, T_F64, T_VAR, T_EXPR, T_EXPR,
     {"add", "subtract", "multiply", "divide", "power", "bitwise_and", "bitwise_or"},
     {add::fo, sub::fo, mul::fo, div::fo, pow::fo, band::fo, bor::fo}},
    {T_VAR, T_EXPR, T_F64, T_F64, T_EXPR,
     {"add", "subtract", "multiply", "divide", "power", "bitwise_and", "bitwise_or"},
     {add::of, sub::of, mul::of, div::of, pow::of, band::of, bor::of}},
    {T_VAR, T_OBJ, T_VAR, T_OBJ, T_EXPR,
     {"add", "subtract", "multiply", "divide", "power", "bitwise_and", "bitwise_or"},
     {add::oo, sub::oo, mul::oo, div::oo, pow::oo, band::oo, bor::oo}},
    {T_VAR, T_EXPR, -1, -1, T_EXPR,
     {"negative", "square", "absolute"},
     {unary_loop<general_neg>, unary_loop<general_sqr>, unary_loop<PyNumber_Absolute>}},
    // Matrix products, a generalised ufunc of its own: see matmul.h.
    {T_F64, T_F64, T_VAR, T_EXPR, T_EXPR, {"matmul"}, {zrn_matmul_fo}},
    {T_VAR, T_EXPR, T_F64, T_F64, T_EXPR, {"matmul"}, {zrn_matmul_of}},
    {T_VAR, T_OBJ, T_VAR, T_OBJ, T_EXPR, {"matmul"}, {zrn_matmul_oo}},
};

int register_loop(PyObject *ufunc, PyUFuncGenericFunction fn, int a, int b, int out) {
  int types[3];
  int n = 0;
  types[n++] = type_num(a);
  if (b >= 0) types[n++] = type_num(b);
  types[n++] = type_num(out);
  int user = type_num(is_own(a) ? a : b);
  return PyUFunc_RegisterLoopForType(reinterpret_cast<PyUFuncObject *>(ufunc), user, fn, types, nullptr);
}

}  // namespace

int zrn_ufunc_loops_register() {
  static bool done = false;
  if (done) return 0;
  PyRef numpy(PyImport_ImportModule("numpy"));
  if (!numpy) return -1;
  for (const loop_row &row : loop_table) {
    for (int k = 0; k < kMaxNames && row.names[k] != nullptr; ++k) {
      PyRef ufunc(PyObject_GetAttrString(numpy.get(), row.names[k]));
      if (!ufunc) return -1;
      for (int a = row.a_lo; a <= row.a_hi; ++a) {
        if (row.b_lo < 0) {
          if (register_loop(ufunc.get(), row.loops[k], a, -1, row.out) < 0) return -1;
          continue;
        }
        for (int b = row.b_lo; b <= row.b_hi; ++b) {
          if (!is_own(a) && !is_own(b)) continue;
          if (register_loop(ufunc.get(), row.loops[k], a, b, row.out) < 0) return -1;
        }
      }
    }
  }
  done = true;
  return 0;
}
