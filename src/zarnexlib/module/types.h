// The module's Python types, readied and added from one table.
#pragma once

#include <Python.h>

// Sets the generic creation slot where objects start zero-filled, then
// readies every type in order.  0, or -1 with an error set.
int zrn_ready_types();
// Adds the public types to the module in order.
int zrn_add_types(PyObject *module);
// Drops the module's references to the types at shutdown.
void zrn_release_types();
// NumPy's C API, the object dtypes and their ufunc loops; adds the dtypes.
int zrn_setup_numpy(PyObject *module);
