// NumPy set-up at module initialisation: the C interfaces, the object
// dtypes, their casts and their ufunc loops, and the module attributes that
// publish the dtypes.
#define ZRN_NUMPY_IMPORT
#include "arrays/dtypes.h"
#include "arrays/ufunc_loops.h"
#include "module/env.h"
#include "module/types.h"

int zrn_setup_numpy(PyObject *module) {
  if (_import_array() < 0 || _import_umath() < 0) return -1;
  if (zrn_dtypes_register() != 0 || zrn_dtypes_register_casts() != 0 || zrn_ufunc_loops_register() != 0) return -1;
  if (PyModule_AddObjectRef(module, "npvar", zrn_py_env.npvar) != 0 ||
      PyModule_AddObjectRef(module, "npexpr", zrn_py_env.npexpr) != 0 ||
      PyModule_AddObjectRef(module, "npconstraint", zrn_py_env.npconstraint) != 0)
    return -1;
  return 0;
}
