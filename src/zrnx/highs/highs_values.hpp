// Values that differ between the library and HiGHS: infinity (the library's
// is ZRNX_INFINITY, the engine's the IEEE one) and basis statuses; and the
// engine instance for a sequence of LPs of our own.  Only the files that call
// HiGHS include this.
#pragma once

#include <limits>

#include "core/error.hpp"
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

// A new engine instance for LPs that the library changes and solves again
// itself: silent, simplex without presolve, with the given feasibility
// tolerances.
inline void *newSimplexInstance(double primalTol, double dualTol) {
  void *h = Highs_create();
  if (!h) fail(kErrMemory, "Could not create an engine instance");
  Highs_setBoolOptionValue(h, "output_flag", 0);
  Highs_setStringOptionValue(h, "presolve", "off");
  Highs_setStringOptionValue(h, "solver", "simplex");
  Highs_setDoubleOptionValue(h, "primal_feasibility_tolerance", primalTol);
  Highs_setDoubleOptionValue(h, "dual_feasibility_tolerance", dualTol);
  return h;
}

}  // namespace zrnx
