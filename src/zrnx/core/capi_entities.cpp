// C entry points that act on the MIP entities as a whole.
#include <cmath>
#include <vector>

#include "core/capi.hpp"

using namespace zrnx;

ZRNX_EXPORT int ZRNXfixmipentities(ZRNXprob prob, int options) {
  return callProb(prob, [&](Problem &p) {
    if (options != 0 && options != 1)
      fail(kErrArgument, "fixmipentities: options must be 0 (every entity) or 1 (binary columns only)");
    ProblemStore &s = p.store;
    const SolveResults &r = p.results;
    if (!r.haveMip || r.version != s.version || r.mipx.size() != static_cast<size_t>(s.ncols()))
      fail(kErrGeneric, "fixmipentities: no integer solution is available for the problem as it stands");
    std::vector<int> cols;
    std::vector<char> both;
    std::vector<double> value;
    for (int j = 0; j < s.ncols(); ++j) {
      size_t u = static_cast<size_t>(j);
      char t = s.coltype[u];
      if (t == 'C' || (options == 1 && t != 'B')) continue;
      double v = r.mipx[u];
      // Integer values are exact once fixed; the continuous part of a
      // partially integer column above its threshold keeps its value.
      bool integral = t == 'I' || t == 'B' || t == 'R' || (t == 'P' && v <= s.threshold[u]);
      if (integral) v = std::round(v);
      cols.push_back(j);
      both.push_back('B');
      value.push_back(v);
    }
    if (!cols.empty()) s.chgBounds(static_cast<int>(cols.size()), cols.data(), both.data(), value.data());
  });
}
