// Inner loops of NumPy's matmul generalised ufunc, (n?,k),(k,m?)->(n?,m?),
// for arrays of modelling objects: each output element is a sum of products
// built in place (accumulate.h).  Named by operand mix: o an object operand
// (npvar or npexpr), f a float64 one.
#pragma once

#include "arrays/npapi.h"

void zrn_matmul_fo(char **args, const npy_intp *dims, const npy_intp *steps, void *);
void zrn_matmul_of(char **args, const npy_intp *dims, const npy_intp *steps, void *);
void zrn_matmul_oo(char **args, const npy_intp *dims, const npy_intp *steps, void *);
