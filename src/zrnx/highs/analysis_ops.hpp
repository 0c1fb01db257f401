// What the analysis calls of the C API compute (capi_analysis.cpp is their
// thin C boundary): ranging (ranging.cpp), work with the basis matrix
// (basis_ops.cpp), crossover and refinement of solutions (refine.cpp) and
// the presolved form of the problem (presolve.cpp).  Indices are checked by
// the caller; `who` names the C function in messages.
#pragma once

#include <vector>

#include "core/problem.hpp"

namespace zrnx {

// ---- ranging of the optimal basis (ranging.cpp) -----------------------------
// Infinite ends are +-ZRNX_INFINITY; null outputs are skipped.
void rangeCosts(Problem &p, int n, const int *cols, double *lower, double *upper);
void rangeRhs(Problem &p, int n, const int *rows, double *lower, double *upper);
void rangeBounds(Problem &p, int n, const int *cols, double *lblower, double *lbupper, double *ublower,
                 double *ubupper);
void estimateRowDualRanges(Problem &p, int n, const int *rows, int iterlim, double *mindual, double *maxdual);

// ---- the basis matrix (basis_ops.cpp) ----------------------------------------
void basisFtran(Problem &p, double *vec, bool transposed);
void pivotOrder(Problem &p, int *mpiv);
// The ratio test of entering variable `in` (combined index); see ZRNXgetpivots.
void pivots(Problem &p, int in, int *outlist, double *x, double *dobj, int *npiv, int maxpiv);
double basisStability(Problem &p, int type, int norm, int scaled);

// ---- solutions (refine.cpp) --------------------------------------------------------
int crossoverLpSol(Problem &p);
void lastBarrierSol(Problem &p, double *x, double *slack, double *duals, double *djs, int *status);
int refineMipSol(Problem &p, int options, const char *flags, const double *solution, double *refined);

}  // namespace zrnx
