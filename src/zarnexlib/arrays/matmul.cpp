/*
 * Runs the core loops of the matmul gufunc for arrays of modelling objects. For each outer
 * iteration and each output cell (i, j), a fresh product_sum adds the inner products over k, and
 * the finished sum is stored into the cell. The template flags tell which operand is float64 and
 * is read as a double. The first failing add stops the whole loop, with the error left set.
 */
#include "arrays/matmul.h"

#include <cstring>

#include "arrays/accumulate.h"
#include "arrays/dtypes.h"

namespace {

double read_double(const char *p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

PyObject *read_object(const char *p) {
  PyObject *o = zrn_slot_get(p);
  return o != nullptr ? o : Py_None;
}

// One product a * b added to the sum, by operand mix.
template <bool AFloat, bool BFloat>
int add_product(product_sum &sum, const char *a, const char *b) {
  // The float factor is always passed first as the coefficient, whichever operand it comes from.
  if constexpr (AFloat) return sum.add(read_double(a), read_object(b));
  else if constexpr (BFloat) return sum.add(read_double(b), read_object(a));
  else return sum.add(read_object(a), read_object(b));
}

template <bool AFloat, bool BFloat>
void matmul(char **args, const npy_intp *dims, const npy_intp *steps) {
  // dims[0] is the outer loop count, followed by the core sizes n, k and m. steps holds three
  // outer strides, one per operand, and then the core strides of A, B and C.
  const npy_intp outer = dims[0], rows = dims[1], inner = dims[2], cols = dims[3];
  const npy_intp sa = steps[0], sb = steps[1], sc = steps[2];
  const npy_intp a_row = steps[3], a_in = steps[4], b_in = steps[5], b_col = steps[6];
  const npy_intp c_row = steps[7], c_col = steps[8];
  for (npy_intp o = 0; o < outer; ++o) {
    const char *A = args[0] + o * sa, *B = args[1] + o * sb;
    char *C = args[2] + o * sc;
    for (npy_intp i = 0; i < rows; ++i)
      for (npy_intp j = 0; j < cols; ++j) {
        product_sum sum;
        if (!sum.start()) return;
        for (npy_intp k = 0; k < inner; ++k)
          if (add_product<AFloat, BFloat>(sum, A + i * a_row + k * a_in, B + k * b_in + j * b_col) != 0) return;
        // The slot takes over the sum's reference and releases whatever it held before.
        zrn_slot_put(C + i * c_row + j * c_col, sum.release());
      }
  }
}

}  // namespace

void zrn_matmul_fo(char **args, const npy_intp *dims, const npy_intp *steps, void *) {
  matmul<true, false>(args, dims, steps);
}
void zrn_matmul_of(char **args, const npy_intp *dims, const npy_intp *steps, void *) {
  matmul<false, true>(args, dims, steps);
}
void zrn_matmul_oo(char **args, const npy_intp *dims, const npy_intp *steps, void *) {
  matmul<false, false>(args, dims, steps);
}
