// The three object dtypes npvar, npexpr and npconstraint: NumPy arrays whose
// elements are references to modelling objects.
#pragma once

#include "arrays/npapi.h"

enum zrn_dtype_id { ZRN_NPVAR = 0, ZRN_NPEXPR = 1, ZRN_NPCONSTRAINT = 2, ZRN_NUM_DTYPES = 3 };

// Registers the dtypes with NumPy (once per process) and stores their
// descriptors in the global record.  0, or -1 with NumPy's error set.
int zrn_dtypes_register();
// Registers the casts among npvar, npexpr and object.  0 or -1.
int zrn_dtypes_register_casts();

// NumPy type number of one of the dtypes (valid after registration).
int zrn_dtype_num(zrn_dtype_id id);
// Borrowed descriptor of one of the dtypes.
PyArray_Descr *zrn_dtype_descr(zrn_dtype_id id);
// True when the array's elements are of one of the given dtypes.
bool zrn_array_is(PyArrayObject *arr, zrn_dtype_id id);
// True for an array of npvar, npexpr or npconstraint.
bool zrn_is_model_array(PyObject *obj);

// Element access for arrays whose slots hold object references: an empty
// slot (null) reads as None.
inline PyObject *zrn_slot_get(const char *slot) {
  PyObject *o;
  __builtin_memcpy(&o, slot, sizeof o);
  return o;
}
// Stores a reference (stolen) and releases what the slot held.
inline void zrn_slot_put(char *slot, PyObject *stolen) {
  PyObject *old = zrn_slot_get(slot);
  __builtin_memcpy(slot, &stolen, sizeof stolen);
  Py_XDECREF(old);
}
