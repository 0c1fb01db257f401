// C entry points that tell how the engine sees the model: scale exponents of
// rows and columns, and the rows and columns it must receive as they are.
#include "core/capi.hpp"

using namespace zrnx;

ZRNX_EXPORT int ZRNXscale(ZRNXprob prob, const int *rowscale, const int *colscale) {
  return callProb(prob, [&](Problem &p) { p.store.setScale(rowscale, colscale); });
}

ZRNX_EXPORT int ZRNXloadsecurevecs(ZRNXprob prob, int nrows, int ncols, const int *rowind, const int *colind) {
  return callProb(prob, [&](Problem &p) { p.store.setSecure(nrows, ncols, rowind, colind); });
}
