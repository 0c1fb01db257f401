// The library's presolve of a problem as it stands (see presolve.hpp).
#include "core/presolve.hpp"

#include <cmath>

#include "core/error.hpp"
#include "core/reformulate.hpp"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;

bool secured(const std::vector<char> &flags, int k) {
  // Indices past the end of the flag vector count as not secured, so an empty vector secures
  // nothing.
  return static_cast<size_t>(k) < flags.size() && flags[static_cast<size_t>(k)] != 0;
}

}  // namespace

PresolvedForm presolveForm(const Problem &p, const char *who) {
  const ProblemStore &s = p.store;
  if (!s.qobj.empty() || !s.qrows.empty() || !s.sets.empty() || !s.gencons.empty() || !s.pwls.empty() ||
      s.nindicators() > 0)
    fail(kErrUnsupported,
         "%s works on problems without quadratic parts, sets, indicator rows, general or piecewise-linear "
         "constraints",
         who);
  const int m = s.nrows(), n = s.ncols();
  PresolvedForm f;
  f.colvalue.assign(static_cast<size_t>(n), 0.0);
  f.colstatus.assign(static_cast<size_t>(n), kBasisLower);
  std::vector<char> rowAlive(static_cast<size_t>(m), 1), colAlive(static_cast<size_t>(n), 1);
  std::vector<int> rowCount(static_cast<size_t>(m), 0), colCount(static_cast<size_t>(n), 0);
  std::vector<double> shift(static_cast<size_t>(m), 0.0);  // activity of the dropped columns
  for (int i = 0; i < m; ++i)
    for (const MatEntry &e : s.rows[static_cast<size_t>(i)]) {
      ++rowCount[static_cast<size_t>(i)];
      ++colCount[static_cast<size_t>(e.col)];
    }
  std::vector<std::vector<MatEntry>> cols(static_cast<size_t>(n));  // .col holds the row
  for (int i = 0; i < m; ++i)
    for (const MatEntry &e : s.rows[static_cast<size_t>(i)]) cols[static_cast<size_t>(e.col)].push_back({i, e.val});

  // Only counts of live columns are lowered. Dropped columns' counts are never read again, since
  // the column pass skips them.
  auto dropRow = [&](int i) {
    rowAlive[static_cast<size_t>(i)] = 0;
    for (const MatEntry &e : s.rows[static_cast<size_t>(i)])
      if (colAlive[static_cast<size_t>(e.col)]) --colCount[static_cast<size_t>(e.col)];
  };
  // Adds the column's fixed activity to every row it touches. For example, a coefficient of 2 and
  // a value of 3 add 6 to that row's shift, which the empty-row check later compares with the
  // limits.
  auto dropCol = [&](int j, double value, int status) {
    colAlive[static_cast<size_t>(j)] = 0;
    f.colvalue[static_cast<size_t>(j)] = value;
    f.colstatus[static_cast<size_t>(j)] = status;
    for (const MatEntry &e : cols[static_cast<size_t>(j)]) {
      shift[static_cast<size_t>(e.col)] += e.val * value;
      if (rowAlive[static_cast<size_t>(e.col)]) --rowCount[static_cast<size_t>(e.col)];
    }
  };

  const bool active = p.intControl(ca::kPresolve) != 0;
  const double feastol = p.dblControl(ca::kPrimalFeasTol);
  // Passes repeat until one changes nothing, because dropping a row can leave a column empty and
  // dropping a column can leave a row empty. With the presolve control at 0 no pass runs and
  // nothing is dropped.
  for (bool changed = active; changed;) {
    changed = false;
    for (int j = 0; j < n; ++j) {
      const size_t u = static_cast<size_t>(j);
      const char t = s.coltype[u];
      // Only continuous, integer and binary columns are candidates; secured columns and other
      // types always stay.
      if (!colAlive[u] || secured(s.secureCols, j) || (t != 'C' && t != 'I' && t != 'B')) continue;
      if (s.lb[u] == s.ub[u]) {
        dropCol(j, s.lb[u], kBasisLower);
        changed = true;
      } else if (colCount[u] == 0 && s.objectives.size() == 1) {
        // The cost alone decides where an empty column goes.
        const double c = s.sense * s.objectives[0].coef[u];
        const bool lbFinite = s.lb[u] > -kInf, ubFinite = s.ub[u] < kInf;
        if (c > 0 && lbFinite) dropCol(j, s.lb[u], kBasisLower);
        else if (c < 0 && ubFinite) dropCol(j, s.ub[u], kBasisUpper);
        else if (c == 0 && lbFinite) dropCol(j, s.lb[u], kBasisLower);
        else if (c == 0 && ubFinite) dropCol(j, s.ub[u], kBasisUpper);
        else if (c == 0) dropCol(j, 0.0, kBasisSuper);
        else continue;
        changed = true;
      }
    }
    for (int i = 0; i < m; ++i) {
      const size_t u = static_cast<size_t>(i);
      if (!rowAlive[u] || secured(s.secureRows, i)) continue;
      double lo, hi;
      rowLimits(s, i, lo, hi);
      // A row with both limits infinite limits nothing and is dropped.
      if (lo <= -kInf && hi >= kInf) {
        dropRow(i);
        changed = true;
      } else if (rowCount[u] == 0) {
        // An empty row's whole activity is the shift from dropped columns, which must lie within
        // the limits widened by the feasibility tolerance. For example, limits [1, 5] with shift 0
        // fail.
        if ((lo > -kInf && shift[u] < lo - feastol) || (hi < kInf && shift[u] > hi + feastol))
          fail(kErrGeneric, "%s: presolve finds the problem infeasible: row %d has no coefficients left and its "
                            "activity %g is outside its limits", who, i, shift[u]);
        dropRow(i);
        changed = true;
      }
    }
  }
  // Numbering happens after the loop so presolved indices follow the original order. For example,
  // live columns 0, 2, 3 get positions 0, 1, 2, and column 1 gets -1.
  f.rowpos.assign(static_cast<size_t>(m), -1);
  f.colpos.assign(static_cast<size_t>(n), -1);
  for (int i = 0; i < m; ++i)
    if (rowAlive[static_cast<size_t>(i)]) {
      f.rowpos[static_cast<size_t>(i)] = f.nrows();
      f.rowmap.push_back(i);
    }
  for (int j = 0; j < n; ++j)
    if (colAlive[static_cast<size_t>(j)]) {
      f.colpos[static_cast<size_t>(j)] = f.ncols();
      f.colmap.push_back(j);
    }
  return f;
}

void presolveRow(const PresolvedForm &f, int n, const int *ind, const double *val, double rhs,
                 std::vector<int> &outind, std::vector<double> &outval, double &outrhs) {
  outind.clear();
  outval.clear();
  outrhs = rhs;
  // Coefficients of a column given more than once are summed.
  std::vector<double> dense(f.colmap.size(), 0.0);
  std::vector<char> seen(f.colmap.size(), 0);
  for (int k = 0; k < n; ++k) {
    const int j = ind[k];
    const int q = f.colpos[static_cast<size_t>(j)];
    // A dropped column moves its fixed activity into the right-hand side. For example, coefficient
    // 2 on a column fixed at 3 lowers outrhs by 6.
    if (q < 0) {
      outrhs -= val[k] * f.colvalue[static_cast<size_t>(j)];
      continue;
    }
    dense[static_cast<size_t>(q)] += val[k];
    seen[static_cast<size_t>(q)] = 1;
  }
  for (size_t q = 0; q < dense.size(); ++q)
    if (seen[q] && dense[q] != 0.0) {
      outind.push_back(static_cast<int>(q));
      outval.push_back(dense[q]);
    }
}

}  // namespace zrnx
