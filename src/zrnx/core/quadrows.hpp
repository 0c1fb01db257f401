// Quadratic forms x'Qx of rows (store convention: the upper triangle of a
// symmetric Q): value, gradient and the convexity test that decides whether
// a quadratic row can be solved by linear outer approximation.
#pragma once

#include <vector>

#include "core/store.hpp"

namespace zrnx {

// x'Qx.
double quadValue(const QMatrix &q, const double *x);

// Adds the gradient 2 Q x to g (indexed by column).
void addQuadGradient(const QMatrix &q, const double *x, std::vector<double> &g);

// Whether sign * x'Qx is convex, i.e. sign * Q is positive semidefinite.
// Decided by an LDL' factorisation of the dense matrix over the columns that
// Q uses, with a tolerance relative to its largest entry.
bool isConvexQuadratic(const QMatrix &q, int sign);

}  // namespace zrnx
