#include "core/quadrows.hpp"

#include <algorithm>
#include <cmath>

namespace zrnx {

double quadValue(const QMatrix &q, const double *x) {
  double v = 0.0;
  for (const auto &[key, c] : q) {
    double t = c * x[key.first] * x[key.second];
    v += key.first == key.second ? t : 2.0 * t;
  }
  return v;
}

void addQuadGradient(const QMatrix &q, const double *x, std::vector<double> &g) {
  for (const auto &[key, c] : q) {
    auto [i, j] = key;
    g[static_cast<size_t>(i)] += 2.0 * c * x[j];
    if (i != j) g[static_cast<size_t>(j)] += 2.0 * c * x[i];
  }
}

bool isConvexQuadratic(const QMatrix &q, int sign) {
  // Dense copy over the columns used.
  std::vector<int> cols;
  for (const auto &[key, c] : q) {
    cols.push_back(key.first);
    cols.push_back(key.second);
  }
  std::sort(cols.begin(), cols.end());
  cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
  const size_t n = cols.size();
  auto pos = [&](int j) {
    return static_cast<size_t>(std::lower_bound(cols.begin(), cols.end(), j) - cols.begin());
  };
  std::vector<double> a(n * n, 0.0);
  double scale = 0.0;
  for (const auto &[key, c] : q) {
    size_t i = pos(key.first), j = pos(key.second);
    a[i * n + j] = a[j * n + i] = sign * c;
    scale = std::max(scale, std::fabs(c));
  }
  if (scale == 0.0) return true;
  const double tol = 1e-10 * scale * static_cast<double>(n);
  // A = L D L', column by column, on the lower triangle.  A negative pivot means an indefinite or
  // negative direction; a zero pivot is allowed only when the rest of its
  // column is zero too (a semidefinite matrix has no other entries in the
  // row and column of a zero diagonal).
  for (size_t k = 0; k < n; ++k) {
    double d = a[k * n + k];
    if (d < -tol) return false;
    if (d <= tol) {
      for (size_t i = k + 1; i < n; ++i)
        if (std::fabs(a[i * n + k]) > std::sqrt(tol * scale)) return false;
      continue;
    }
    for (size_t i = k + 1; i < n; ++i) {
      double l = a[i * n + k] / d;
      if (l == 0.0) continue;
      for (size_t j = k + 1; j <= i; ++j) a[i * n + j] -= l * a[j * n + k];
    }
  }
  return true;
}

}  // namespace zrnx
