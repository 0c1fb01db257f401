// C entry points that read problem data.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/capi.hpp"

using namespace zrnx;

namespace {

// index holds a column or a row. Callers that need only values or only indices leave the other
// field 0.
struct Entry {
  int index;
  double val;
};

// Writes groups of entries in the size-query convention: the total goes to
// *count; start (groups + 1 entries), idx and val receive at most cap entries.
template <class StartT, class CountT>
void writeGroups(const std::vector<std::vector<Entry>> &groups, StartT *start, int *idx, double *val,
                 int64_t cap, CountT *count) {
  // The total counts every entry, even ones that do not fit, and is written before any check. A
  // caller can therefore ask for the size with null arrays and call again.
  int64_t total = 0;
  for (const auto &g : groups) total += static_cast<int64_t>(g.size());
  if (count) *count = static_cast<CountT>(total);
  // A negative capacity is an error only when entries are to be written. With only start given,
  // the clamp below treats it as 0.
  if ((idx || val) && cap < 0) fail(kErrArgument, "The capacity %lld is negative", static_cast<long long>(cap));
  if (!start && !idx && !val) return;
  int64_t k = 0;
  size_t gi = 0;
  for (const auto &g : groups) {
    // Starts are clamped to the capacity so none points past what was written. Example: groups of
    // 3 and 2 entries with cap 4 give starts 0, 3, 4, four entries written and a count of 5.
    if (start) start[gi] = static_cast<StartT>(std::min(k, std::max<int64_t>(cap, 0)));
    for (const Entry &e : g) {
      if (k < cap) {
        if (idx) idx[k] = e.index;
        if (val) val[k] = e.val;
      }
      ++k;
    }
    ++gi;
  }
  // The start array gets groups + 1 values, the last marking the end of the final group.
  if (start) start[gi] = static_cast<StartT>(std::min(k, std::max<int64_t>(cap, 0)));
}

std::vector<std::vector<Entry>> rowGroups(const ProblemStore &s, int first, int last) {
  s.checkRowRange(first, last);
  // One group per row, first..last inclusive.
  std::vector<std::vector<Entry>> g(static_cast<size_t>(last - first + 1));
  for (int i = first; i <= last; ++i)
    for (const MatEntry &e : s.rows[static_cast<size_t>(i)]) g[static_cast<size_t>(i - first)].push_back({e.col, e.val});
  return g;
}

std::vector<std::vector<Entry>> colGroups(const ProblemStore &s, int first, int last) {
  s.checkColRange(first, last);
  // Columns are gathered by scanning every row, so each column's entries come out in ascending row
  // order.
  std::vector<std::vector<Entry>> g(static_cast<size_t>(last - first + 1));
  for (int i = 0; i < s.nrows(); ++i)
    for (const MatEntry &e : s.rows[static_cast<size_t>(i)])
      if (e.col >= first && e.col <= last) g[static_cast<size_t>(e.col - first)].push_back({i, e.val});
  return g;
}

// Columns first..last of a symmetric matrix held as its upper triangle.
std::vector<std::vector<Entry>> symGroups(const ProblemStore &s, const QMatrix &q, int first, int last) {
  s.checkColRange(first, last);
  std::vector<std::vector<Entry>> g(static_cast<size_t>(last - first + 1));
  auto put = [&](int col, int other, double v) {
    if (col >= first && col <= last) g[static_cast<size_t>(col - first)].push_back({other, v});
  };
  // Each stored entry (i, j) appears in both column i and column j. A diagonal entry appears once.
  // Example: (1,3)=v gives column 1 {3,v} and column 3 {1,v}.
  for (const auto &[key, v] : q) {
    put(key.first, key.second, v);
    if (key.first != key.second) put(key.second, key.first, v);
  }
  // Mirrored entries arrive out of order, so each column is sorted by the other index.
  for (auto &col : g) std::sort(col.begin(), col.end(), [](const Entry &a, const Entry &b) { return a.index < b.index; });
  return g;
}

template <class T>
void copyRange(const std::vector<T> &src, T *out, int first, int last, int count, const char *what) {
  // first > last is rejected too, so an empty range is an error rather than a no-op.
  if (first < 0 || last >= count || first > last)
    fail(kErrArgument, "The range %d..%d of %s is empty or outside 0..%d", first, last, what, count - 1);
  need(out, what);
  // Copies last - first + 1 values into out.
  std::copy(src.begin() + first, src.begin() + last + 1, out);
}

double qValue(const QMatrix &q, int i, int j) {
  // Only one triangle is kept, so the pair is looked up with its smaller index first. A pair that
  // is absent reads as 0.
  auto it = q.find(i <= j ? std::pair{i, j} : std::pair{j, i});
  return it == q.end() ? 0.0 : it->second;
}

}  // namespace

ZRNX_EXPORT int ZRNXgetrows64(ZRNXprob prob, int64_t *start, int *colind, double *colcoef,
                              int64_t maxcoefs, int64_t *ncoefs, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    writeGroups(rowGroups(p.store, first, last), start, colind, colcoef, maxcoefs, ncoefs);
  });
}

ZRNX_EXPORT int ZRNXgetcols64(ZRNXprob prob, int64_t *start, int *rowind, double *rowcoef,
                              int64_t maxcoefs, int64_t *ncoefs, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    writeGroups(colGroups(p.store, first, last), start, rowind, rowcoef, maxcoefs, ncoefs);
  });
}

ZRNX_EXPORT int ZRNXgetcoef(ZRNXprob prob, int row, int col, double *coef) {
  return callProb(prob, [&](Problem &p) { *need(coef, "coef") = p.store.getCoef(row, col); });
}

ZRNX_EXPORT int ZRNXgetcoltype(ZRNXprob prob, char *coltype, int first, int last) {
  return callProb(prob, [&](Problem &p) { copyRange(p.store.coltype, coltype, first, last, p.store.ncols(), "columns"); });
}

ZRNX_EXPORT int ZRNXgetrowtype(ZRNXprob prob, char *rowtype, int first, int last) {
  return callProb(prob, [&](Problem &p) { copyRange(p.store.rowtype, rowtype, first, last, p.store.nrows(), "rows"); });
}

ZRNX_EXPORT int ZRNXgetlb(ZRNXprob prob, double *lb, int first, int last) {
  return callProb(prob, [&](Problem &p) { copyRange(p.store.lb, lb, first, last, p.store.ncols(), "columns"); });
}

ZRNX_EXPORT int ZRNXgetub(ZRNXprob prob, double *ub, int first, int last) {
  return callProb(prob, [&](Problem &p) { copyRange(p.store.ub, ub, first, last, p.store.ncols(), "columns"); });
}

ZRNX_EXPORT int ZRNXgetglblimit(ZRNXprob prob, double *limit, int first, int last) {
  return callProb(prob, [&](Problem &p) { copyRange(p.store.threshold, limit, first, last, p.store.ncols(), "columns"); });
}

ZRNX_EXPORT int ZRNXgetrhs(ZRNXprob prob, double *rhs, int first, int last) {
  return callProb(prob, [&](Problem &p) { copyRange(p.store.rhs, rhs, first, last, p.store.nrows(), "rows"); });
}

ZRNX_EXPORT int ZRNXgetrhsrange(ZRNXprob prob, double *range, int first, int last) {
  return callProb(prob, [&](Problem &p) { copyRange(p.store.range, range, first, last, p.store.nrows(), "rows"); });
}

ZRNX_EXPORT int ZRNXgetobj(ZRNXprob prob, double *objcoef, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    // Returns the first objective, index 0, from the objectives list.
    copyRange(p.store.objectives[0].coef, objcoef, first, last, p.store.ncols(), "columns");
  });
}

ZRNX_EXPORT int ZRNXgetobjn(ZRNXprob prob, int objidx, double *objcoef, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    int n = static_cast<int>(p.store.objectives.size());
    if (objidx < 0 || objidx >= n)
      fail(kErrArgument, "Objective index %d is out of range: the problem has %d objectives", objidx, n);
    copyRange(p.store.objectives[static_cast<size_t>(objidx)].coef, objcoef, first, last, p.store.ncols(), "columns");
  });
}

ZRNX_EXPORT int ZRNXgetmqobj(ZRNXprob prob, int *start, int *colind, double *objqcoef, int maxcoefs,
                             int *ncoefs, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    writeGroups(symGroups(p.store, p.store.qobj, first, last), start, colind, objqcoef, maxcoefs, ncoefs);
  });
}

ZRNX_EXPORT int ZRNXgetmqobj64(ZRNXprob prob, int64_t *start, int *colind, double *objqcoef,
                               int64_t maxcoefs, int64_t *ncoefs, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    writeGroups(symGroups(p.store, p.store.qobj, first, last), start, colind, objqcoef, maxcoefs, ncoefs);
  });
}

ZRNX_EXPORT int ZRNXgetqobj(ZRNXprob prob, int col1, int col2, double *coef) {
  return callProb(prob, [&](Problem &p) {
    p.store.checkCol(col1);
    p.store.checkCol(col2);
    *need(coef, "coef") = qValue(p.store.qobj, col1, col2);
  });
}

ZRNX_EXPORT int ZRNXgetqrowcoeff(ZRNXprob prob, int row, int col1, int col2, double *coef) {
  return callProb(prob, [&](Problem &p) {
    p.store.checkRow(row);
    p.store.checkCol(col1);
    p.store.checkCol(col2);
    auto it = p.store.qrows.find(row);
    *need(coef, "coef") = it == p.store.qrows.end() ? 0.0 : qValue(it->second, col1, col2);
  });
}

ZRNX_EXPORT int ZRNXgetqrowqmatrix(ZRNXprob prob, int row, int *start, int *colind, double *coef,
                                   int maxcoefs, int *ncoefs, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    p.store.checkRow(row);
    // A row without a quadratic part uses an empty matrix, so counts and starts are still written,
    // all as 0.
    static const QMatrix kEmpty;
    auto it = p.store.qrows.find(row);
    const QMatrix &q = it == p.store.qrows.end() ? kEmpty : it->second;
    writeGroups(symGroups(p.store, q, first, last), start, colind, coef, maxcoefs, ncoefs);
  });
}

ZRNX_EXPORT int ZRNXgetqrowqmatrixtriplets(ZRNXprob prob, int row, int *ncoefs, int *col1, int *col2,
                                           double *coef) {
  return callProb(prob, [&](Problem &p) {
    p.store.checkRow(row);
    auto it = p.store.qrows.find(row);
    // Triplets are written in map order, each off-diagonal pair once, unlike getqrowqmatrix which
    // mirrors them. The arrays must hold *ncoefs entries; there is no capacity argument.
    int n = it == p.store.qrows.end() ? 0 : static_cast<int>(it->second.size());
    if (ncoefs) *ncoefs = n;
    if (n == 0) return;
    int k = 0;
    for (const auto &[key, v] : it->second) {
      if (col1) col1[k] = key.first;
      if (col2) col2[k] = key.second;
      if (coef) coef[k] = v;
      ++k;
    }
  });
}

ZRNX_EXPORT int ZRNXgetqrows(ZRNXprob prob, int *nrows, int *rowind) {
  return callProb(prob, [&](Problem &p) {
    if (nrows) *nrows = static_cast<int>(p.store.qrows.size());
    if (!rowind) return;
    int k = 0;
    // Row indices come out in the map's key order, and rowind must hold as many as *nrows reports.
    for (const auto &[r, q] : p.store.qrows) rowind[k++] = r;
  });
}

ZRNX_EXPORT int ZRNXgetindicators(ZRNXprob prob, int *colind, int *complement, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    // Indicators are indexed by row, so the range is checked against the rows.
    p.store.checkRowRange(first, last);
    for (int i = first; i <= last; ++i) {
      const Indicator &ind = p.store.indicators[static_cast<size_t>(i)];
      // A row whose complement is 0 has no indicator and reports column -1.
      if (colind) colind[i - first] = ind.complement ? ind.col : -1;
      if (complement) complement[i - first] = ind.complement;
    }
  });
}

ZRNX_EXPORT int ZRNXgetgencons64(ZRNXprob prob, int *contype, int *resultant, int64_t *colstart,
                                 int *colind, int64_t maxcols, int64_t *ncols, int64_t *valstart,
                                 double *val, int64_t maxvals, int64_t *nvals, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    const ProblemStore &s = p.store;
    // Columns and values go to two separate group sets, each with its own capacity, starts and
    // count.
    s.checkRange(first, last, static_cast<int>(s.gencons.size()), "general constraints");
    std::vector<std::vector<Entry>> cols, vals;
    for (int g = first; g <= last; ++g) {
      const GenCons &gc = s.gencons[static_cast<size_t>(g)];
      if (contype) contype[g - first] = gc.type;
      if (resultant) resultant[g - first] = gc.resultant;
      cols.emplace_back();
      for (int c : gc.cols) cols.back().push_back({c, 0.0});
      vals.emplace_back();
      for (double v : gc.vals) vals.back().push_back({0, v});
    }
    writeGroups(cols, colstart, colind, nullptr, maxcols, ncols);
    writeGroups(vals, valstart, nullptr, val, maxvals, nvals);
  });
}

ZRNX_EXPORT int ZRNXgetpwlcons64(ZRNXprob prob, int *col, int *resultant, int64_t *start, double *xval,
                                 double *yval, int64_t maxpoints, int64_t *npoints, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    const ProblemStore &s = p.store;
    s.checkRange(first, last, static_cast<int>(s.pwls.size()), "piecewise-linear constraints");
    std::vector<std::vector<Entry>> xs, ys;
    for (int k = first; k <= last; ++k) {
      const PwlCons &pc = s.pwls[static_cast<size_t>(k)];
      if (col) col[k - first] = pc.col;
      if (resultant) resultant[k - first] = pc.resultant;
      xs.emplace_back();
      ys.emplace_back();
      for (size_t b = 0; b < pc.x.size(); ++b) {
        xs.back().push_back({0, pc.x[b]});
        ys.back().push_back({0, pc.y[b]});
      }
    }
    writeGroups(xs, start, nullptr, xval, maxpoints, npoints);
    // The y values reuse the x layout, so they get no start or count of their own: each piece-wise
    // linear constraint has as many y values as x values.
    writeGroups(ys, static_cast<int64_t *>(nullptr), nullptr, yval, maxpoints, static_cast<int64_t *>(nullptr));
  });
}

ZRNX_EXPORT int ZRNXgetmipentities64(ZRNXprob prob, int *nentities, int *nsets, char *coltype, int *colind,
                                     double *limit, char *settype, int64_t *setstart, int *setcols,
                                     double *refval) {
  return callProb(prob, [&](Problem &p) {
    const ProblemStore &s = p.store;
    // There is no capacity argument. The entity arrays must hold *nentities values and setstart
    // must hold nsets + 1.
    if (nentities) *nentities = s.nentities();
    if (nsets) *nsets = s.nsets();
    int k = 0;
    for (int j = 0; j < s.ncols(); ++j) {
      char t = s.coltype[static_cast<size_t>(j)];
      // Continuous columns are skipped, so entity k is the k-th non-continuous column in column
      // order.
      if (t == 'C') continue;
      if (coltype) coltype[k] = t;
      if (colind) colind[k] = j;
      if (limit) limit[k] = s.threshold[static_cast<size_t>(j)];
      ++k;
    }
    int64_t m = 0;
    for (int q = 0; q < s.nsets(); ++q) {
      const SosSet &set = s.sets[static_cast<size_t>(q)];
      if (settype) settype[q] = set.type;
      if (setstart) setstart[q] = m;
      for (size_t e = 0; e < set.cols.size(); ++e, ++m) {
        if (setcols) setcols[m] = set.cols[e];
        if (refval) refval[m] = set.weights[e];
      }
    }
    if (setstart) setstart[s.nsets()] = m;
  });
}

ZRNX_EXPORT int ZRNXgetnames(ZRNXprob prob, int type, char *names, int first, int last) {
  return callProb(prob, [&](Problem &p) {
    const ProblemStore &s = p.store;
    const NameTable &t = s.names(type);
    s.checkRange(first, last, s.count(type), "names");
    need(names, "names");
    // Names go into fixed slots of 8 * nameUnits + 1 bytes. Each slot is zero-filled first, then
    // longer names are cut to slot - 1 bytes, so every slot ends with a 0. Example: nameUnits 1
    // gives 9-byte slots and keeps the first 8 characters.
    size_t slot = 8 * static_cast<size_t>(s.nameUnits()) + 1;
    for (int i = first; i <= last; ++i) {
      char *out = names + static_cast<size_t>(i - first) * slot;
      std::string nm = t.get(i);
      std::memset(out, 0, slot);
      std::memcpy(out, nm.data(), std::min(nm.size(), slot - 1));
    }
  });
}

ZRNX_EXPORT int ZRNXgetnamelist(ZRNXprob prob, int type, char *names, int maxbytes, int *totalbytes,
                                int first, int last) {
  return callProb(prob, [&](Problem &p) {
    const ProblemStore &s = p.store;
    const NameTable &t = s.names(type);
    s.checkRange(first, last, s.count(type), "names");
    // Each name is followed by a 0 byte, and totalbytes counts these terminators.
    std::string all;
    for (int i = first; i <= last; ++i) {
      all += t.get(i);
      all.push_back('\0');
    }
    if (totalbytes) *totalbytes = static_cast<int>(all.size());
    if (!names) return;
    // A buffer that is too small fails with nothing copied. There is no partial result.
    if (maxbytes < static_cast<int>(all.size()))
      fail(kErrArgument, "The name buffer of %d bytes is too small: %d bytes are needed", maxbytes,
           static_cast<int>(all.size()));
    std::memcpy(names, all.data(), all.size());
  });
}

ZRNX_EXPORT int ZRNXgetindex(ZRNXprob prob, int type, const char *name, int *index) {
  return callProb(prob, [&](Problem &p) {
    const NameTable &t = p.store.names(type);
    *need(index, "index") = t.find(need(name, "name"));
  });
}

ZRNX_EXPORT int ZRNXgetprobname(ZRNXprob prob, char *probname) {
  return callProb(prob, [&](Problem &p) {
    need(probname, "probname");
    // Copies the name with its terminator, so the buffer must hold the name's length plus one
    // byte.
    std::memcpy(probname, p.store.probname.c_str(), p.store.probname.size() + 1);
  });
}
