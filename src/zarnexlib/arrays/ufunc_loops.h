// Inner loops that give NumPy's ufuncs (and so the array operators) the
// modelling meaning on arrays of npvar and npexpr.
#pragma once

// Registers every loop of the table.  0, or -1 with NumPy's error set.
int zrn_ufunc_loops_register();
