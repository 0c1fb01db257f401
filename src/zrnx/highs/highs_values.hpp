// Values that differ between the library and HiGHS: infinity (the library's
// is ZRNX_INFINITY, the engine's the IEEE one) and basis statuses.  Only the
// files that call HiGHS include this.
#pragma once

#include <limits>

#include "core/results.hpp"
#include "interfaces/highs_c_api.h"
#include "zrnx.h"

namespace zrnx {

inline double toEngine(double v) {
  if (v >= ZRNX_INFINITY) return std::numeric_limits<double>::infinity();
  if (v <= -ZRNX_INFINITY) return -std::numeric_limits<double>::infinity();
  return v;
}

inline double fromEngine(double v) {
  if (v >= ZRNX_INFINITY) return ZRNX_INFINITY;
  if (v <= -ZRNX_INFINITY) return -ZRNX_INFINITY;
  return v;
}

inline int ourBasis(HighsInt s) {
  switch (s) {
    case kHighsBasisStatusBasic: return kBasisBasic;
    case kHighsBasisStatusUpper: return kBasisUpper;
    case kHighsBasisStatusZero: return kBasisSuper;
    default: return kBasisLower;
  }
}

inline HighsInt engineBasis(int s) {
  switch (s) {
    case kBasisBasic: return kHighsBasisStatusBasic;
    case kBasisUpper: return kHighsBasisStatusUpper;
    case kBasisSuper: return kHighsBasisStatusZero;
    default: return kHighsBasisStatusLower;
  }
}

}  // namespace zrnx
