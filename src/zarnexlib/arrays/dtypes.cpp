// The object dtypes.  Each is a legacy user dtype laid out like NumPy's own
// object dtype (one owned reference per 8-byte slot) and described as a
// structure with a single object field, which is how NumPy learns to take and
// release the references its elements hold.
#include "arrays/dtypes.h"

#include "model/constraint.h"
#include "model/expr.h"
#include "model/termmaps.h"
#include "model/var.h"
#include "module/env.h"
#include "module/pyref.h"

namespace {

// ---------------------------------------------------------------------------
// Array functions shared by the three dtypes.

PyObject *slot_getitem(void *data, void *) {
  PyObject *o = zrn_slot_get(static_cast<const char *>(data));
  return Py_NewRef(o != nullptr ? o : Py_None);
}

// Any object may be stored: the element operations judge what they are given.
int slot_setitem(PyObject *value, void *data, void *) {
  zrn_slot_put(static_cast<char *>(data), Py_NewRef(value));
  return 0;
}

// Object references are never byte-swapped: the swap request is ignored.
void slot_copyswap(void *dst, void *src, int, void *) {
  if (src == nullptr) return;
  PyObject *o = zrn_slot_get(static_cast<const char *>(src));
  zrn_slot_put(static_cast<char *>(dst), Py_XNewRef(o));
}

void slot_copyswapn(void *dst, npy_intp dstride, void *src, npy_intp sstride, npy_intp n, int, void *) {
  if (src == nullptr) return;
  char *d = static_cast<char *>(dst);
  const char *s = static_cast<const char *>(src);
  for (npy_intp i = 0; i < n; ++i, d += dstride, s += sstride) zrn_slot_put(d, Py_XNewRef(zrn_slot_get(s)));
}

npy_bool true_nonzero(void *, void *) { return NPY_TRUE; }

// An expression is true when it has a nonzero constant or any variable; a
// number when it is not zero; an empty slot or None is false; any other
// modelling object is true.
npy_bool expression_nonzero(void *data, void *) {
  PyObject *o = zrn_slot_get(static_cast<const char *>(data));
  if (o == nullptr || o == Py_None) return NPY_FALSE;
  if (expression_Check(o)) {
    const expression_s *e = reinterpret_cast<const expression_s *>(o);
    return e->constant != 0.0 || linmap_size(e->linear) > 0 || quadmap_size(e->quad) > 0;
  }
  if (zrn_is_numeric_const(o)) {
    double v = PyFloat_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      return NPY_TRUE;
    }
    return v != 0.0;
  }
  return NPY_TRUE;
}

// ---------------------------------------------------------------------------
// The dtypes, one row each.

struct dtype_row {
  PyTypeObject *scalar;
  char typechar;
  const char *field;
  PyArray_NonzeroFunc *nonzero;
};

const dtype_row dtype_rows[ZRN_NUM_DTYPES] = {
    {&var_type, 'v', "variable", true_nonzero},
    {&expression_type, 'e', "expression", expression_nonzero},
    {&constraint_type, 'c', "constraint", true_nonzero},
};

// Created once per process and never released: NumPy keeps pointers to them.
PyArray_ArrFuncs dtype_funcs[ZRN_NUM_DTYPES];
PyArray_DescrProto dtype_protos[ZRN_NUM_DTYPES];
int dtype_nums[ZRN_NUM_DTYPES] = {-1, -1, -1};

PyObject **env_slot(int id) {
  switch (id) {
    case ZRN_NPVAR: return &zrn_py_env.npvar;
    case ZRN_NPEXPR: return &zrn_py_env.npexpr;
    default: return &zrn_py_env.npconstraint;
  }
}

int register_one(int id) {
  const dtype_row &row = dtype_rows[id];
  PyArray_ArrFuncs *f = &dtype_funcs[id];
  PyArray_InitArrFuncs(f);
  f->getitem = slot_getitem;
  f->setitem = slot_setitem;
  f->copyswap = slot_copyswap;
  f->copyswapn = slot_copyswapn;
  f->nonzero = row.nonzero;

  PyRef object_descr(reinterpret_cast<PyObject *>(PyArray_DescrFromType(NPY_OBJECT)));
  if (!object_descr) return -1;
  PyRef fields(Py_BuildValue("{s:(Oi)}", row.field, object_descr.get(), 0));
  PyRef names(Py_BuildValue("(s)", row.field));
  if (!fields || !names) return -1;

  PyArray_DescrProto *p = &dtype_protos[id];
  Py_SET_TYPE(p, &PyArrayDescr_Type);
  Py_SET_REFCNT(p, 1);
  p->typeobj = row.scalar;
  p->kind = 'O';
  p->type = row.typechar;
  p->byteorder = '|';
  p->flags = NPY_OBJECT_DTYPE_FLAGS;
  p->type_num = 0;
  p->elsize = sizeof(PyObject *);
  p->alignment = alignof(PyObject *);
  p->subarray = nullptr;
  p->fields = fields.release();  // kept by the prototype for ever
  p->names = names.release();
  p->f = f;
  p->metadata = nullptr;
  p->c_metadata = nullptr;
  p->hash = -1;

  int num = PyArray_RegisterDataType(p);
  if (num < 0) return -1;
  PyArray_Descr *descr = PyArray_DescrFromType(num);
  if (descr == nullptr) return -1;
  dtype_nums[id] = num;
  Py_XSETREF(*env_slot(id), reinterpret_cast<PyObject *>(descr));
  return 0;
}

// Copies the references of n elements, as every cast among these dtypes and
// NumPy's object dtype does.
void cast_refs(void *from, void *to, npy_intp n, void *, void *) {
  const char *s = static_cast<const char *>(from);
  char *d = static_cast<char *>(to);
  for (npy_intp i = 0; i < n; ++i)
    zrn_slot_put(d + i * sizeof(PyObject *), Py_XNewRef(zrn_slot_get(s + i * sizeof(PyObject *))));
}

}  // namespace

int zrn_dtypes_register() {
  if (dtype_nums[ZRN_NPVAR] >= 0) return 0;  // a second import in the same process
  for (int id : {ZRN_NPCONSTRAINT, ZRN_NPVAR, ZRN_NPEXPR})
    if (register_one(id) != 0) return -1;
  return 0;
}

int zrn_dtypes_register_casts() {
  static bool done = false;
  if (done) return 0;
  const int nums[] = {dtype_nums[ZRN_NPVAR], dtype_nums[ZRN_NPEXPR], NPY_OBJECT};
  for (int from : nums)
    for (int to : nums) {
      if (from == to) continue;
      PyRef descr(reinterpret_cast<PyObject *>(PyArray_DescrFromType(from)));
      if (!descr) return -1;
      PyArray_Descr *d = reinterpret_cast<PyArray_Descr *>(descr.get());
      if (PyArray_RegisterCastFunc(d, to, cast_refs) < 0) return -1;
      if (PyArray_RegisterCanCast(d, to, NPY_NOSCALAR) < 0) return -1;
    }
  done = true;
  return 0;
}

int zrn_dtype_num(zrn_dtype_id id) { return dtype_nums[id]; }

PyArray_Descr *zrn_dtype_descr(zrn_dtype_id id) { return reinterpret_cast<PyArray_Descr *>(*env_slot(id)); }

bool zrn_array_is(PyArrayObject *arr, zrn_dtype_id id) {
  return dtype_nums[id] >= 0 && PyArray_DESCR(arr)->type_num == dtype_nums[id];
}

bool zrn_is_model_array(PyObject *obj) {
  if (dtype_nums[ZRN_NPVAR] < 0 || !PyArray_Check(obj)) return false;
  int t = PyArray_DESCR(reinterpret_cast<PyArrayObject *>(obj))->type_num;
  return t == dtype_nums[ZRN_NPVAR] || t == dtype_nums[ZRN_NPEXPR] || t == dtype_nums[ZRN_NPCONSTRAINT];
}
