#include "core/reformulate.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "core/error.hpp"
#include "core/quadrows.hpp"
#include "zrnx.h"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;

bool isInf(double v) { return v >= kInf || v <= -kInf; }

std::string rowName(const ProblemStore &s, int i) { return "'" + s.names(kNamesRow).get(i) + "'"; }
std::string colName(const ProblemStore &s, int j) { return "'" + s.names(kNamesCol).get(j) + "'"; }
std::string setName(const ProblemStore &s, int k) { return "'" + s.names(kNamesSet).get(k) + "'"; }
std::string genName(const ProblemStore &s, int k) { return "'" + s.names(kNamesGen).get(k) + "'"; }
std::string pwlName(const ProblemStore &s, int k) { return "'" + s.names(kNamesPwl).get(k) + "'"; }

// Sorts entries by column, sums repeated columns and drops zeros.
std::vector<MatEntry> mergeEntries(std::vector<MatEntry> entries) {
  std::sort(entries.begin(), entries.end(), [](const MatEntry &a, const MatEntry &b) { return a.col < b.col; });
  std::vector<MatEntry> merged;
  for (const MatEntry &e : entries) {
    if (!merged.empty() && merged.back().col == e.col) merged.back().val += e.val;
    else merged.push_back(e);
  }
  std::erase_if(merged, [](const MatEntry &e) { return e.val == 0.0; });
  return merged;
}

// Builds the engine model step by step; the user's columns and rows first.
class Builder {
 public:
  Builder(const ProblemStore &s, bool relax) : s_(s), relax_(relax) {}

  EngineModel run(const std::vector<double> &coef, double constant, bool withQuadratic);

 private:
  // Range a column can take, zero included for semi-continuous columns.
  void colRange(int j, double &lo, double &hi) const {
    lo = m_.collb[static_cast<size_t>(j)];
    hi = m_.colub[static_cast<size_t>(j)];
    char t = m_.coltype[static_cast<size_t>(j)];
    if (t == 'S' || t == 'R') {
      lo = std::min(lo, 0.0);
      hi = std::max(hi, 0.0);
    }
  }
  // Limits of sum(a_j x_j) from the column bounds (may be infinite).
  void activity(const std::vector<MatEntry> &e, double &lo, double &hi) const {
    lo = hi = 0.0;
    bool loInf = false, hiInf = false;
    for (const MatEntry &m : e) {
      double l, u;
      colRange(m.col, l, u);
      double a = m.val;
      double forLo = a > 0 ? l : u, forHi = a > 0 ? u : l;
      if (isInf(forLo)) loInf = true; else lo += a * forLo;
      if (isInf(forHi)) hiInf = true; else hi += a * forHi;
    }
    if (loInf) lo = -kInf;
    if (hiInf) hi = kInf;
  }
  bool isBinary(int j) const {
    char t = s_.coltype[static_cast<size_t>(j)];
    if (t == 'B') return true;
    return t == 'I' && s_.lb[static_cast<size_t>(j)] >= 0.0 && s_.ub[static_cast<size_t>(j)] <= 1.0;
  }
  int binary() { return m_.addCol(0.0, 1.0, relax_ ? 'C' : 'I'); }

  void columns();
  void partialIntegers();
  void userRows();
  void quadraticRow(int i, double lo, double hi, const QMatrix &q);
  void indicator(int i, double lo, double hi);
  void sets();
  void gencons();
  void pwls();

  const ProblemStore &s_;
  bool relax_;
  EngineModel m_;
};

void Builder::columns() {
  int n = s_.ncols();
  for (int j = 0; j < n; ++j) {
    double lb = s_.lb[static_cast<size_t>(j)], ub = s_.ub[static_cast<size_t>(j)];
    double t = s_.threshold[static_cast<size_t>(j)];
    char type = s_.coltype[static_cast<size_t>(j)];
    switch (type) {
      case 'B':
        lb = std::max(lb, 0.0);
        ub = std::min(ub, 1.0);
        type = 'I';
        break;
      case 'S':
      case 'R':
        // x = 0 or t <= x <= ub.  A threshold at or below zero leaves one
        // interval.
        if (t <= 0.0) {
          lb = t;
          type = type == 'S' ? 'C' : 'I';
        } else {
          lb = t;
        }
        break;
      case 'P': type = 'C'; break;  // rewritten in partialIntegers()
      default: break;
    }
    if (relax_ && type != 'C') {
      if (type == 'S' || type == 'R') {
        lb = std::min(lb, 0.0);
        ub = std::max(ub, 0.0);
      }
      type = 'C';
    }
    m_.addCol(lb, ub, type, 0.0);
  }
}

void Builder::partialIntegers() {
  if (relax_) return;
  int n = s_.ncols();
  for (int j = 0; j < n; ++j) {
    if (s_.coltype[static_cast<size_t>(j)] != 'P') continue;
    double l = s_.lb[static_cast<size_t>(j)], u = s_.ub[static_cast<size_t>(j)];
    double t = s_.threshold[static_cast<size_t>(j)];
    if (u <= t) {  // integer over its whole range
      m_.coltype[static_cast<size_t>(j)] = 'I';
      continue;
    }
    if (t <= l) continue;  // continuous over its whole range
    if (isInf(l) || isInf(u))
      fail(kErrArgument,
           "Partially integer column %s needs finite lower and upper bounds to be rewritten with binary columns",
           colName(s_, j).c_str());
    // x = y + w, y integer in [l, t], w in [0, u - t]; z = 1 selects the
    // continuous part (y = t), z = 0 the integer part (w = 0).
    int y = m_.addCol(l, t, 'I');
    int w = m_.addCol(0.0, u - t, 'C');
    int z = binary();
    m_.addRow(0.0, 0.0, {{j, 1.0}, {y, -1.0}, {w, -1.0}});
    m_.addRow(-kInf, 0.0, {{w, 1.0}, {z, -(u - t)}});
    m_.addRow(l, kInf, {{y, 1.0}, {z, -(t - l)}});
    m_.reformulated = true;
  }
}

// The store's rows are sorted by column without zeros, as the engine takes
// them: the engine model reads them where they are.
void Builder::userRows() {
  int m = s_.nrows();
  m_.rows.share(s_.rows);
  m_.rowlb.resize(static_cast<size_t>(m));
  m_.rowub.resize(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    double &lo = m_.rowlb[static_cast<size_t>(i)], &hi = m_.rowub[static_cast<size_t>(i)];
    rowLimits(s_, i, lo, hi);
    auto qr = s_.qrows.find(i);
    if (qr != s_.qrows.end() && s_.rowtype[static_cast<size_t>(i)] != 'N') quadraticRow(i, lo, hi, qr->second);
  }
  for (int i = 0; i < m; ++i) {
    const Indicator &ind = s_.indicators[static_cast<size_t>(i)];
    if (ind.complement == 0 || s_.rowtype[static_cast<size_t>(i)] == 'N') continue;
    double lo, hi;
    rowLimits(s_, i, lo, hi);
    indicator(i, lo, hi);
  }
}

// A quadratic row keeps its linear part in the engine row, without limits,
// and goes to the list of quadratic rows when its feasible set is convex:
// x'Qx convex with an upper limit, concave with a lower one.
void Builder::quadraticRow(int i, double lo, double hi, const QMatrix &q) {
  if (s_.indicators[static_cast<size_t>(i)].complement != 0)
    fail(kErrUnsupported, "Row %s has an indicator and a quadratic part: indicator quadratic rows are not supported yet",
         rowName(s_, i).c_str());
  if (!isInf(lo) && !isInf(hi))
    fail(kErrArgument,
         "Row %s has a quadratic part and limits on both sides (an equality or range row): its feasible set is not "
         "convex, and only convex quadratic rows can be solved",
         rowName(s_, i).c_str());
  int sign = isInf(lo) ? 1 : -1;
  if (!isConvexQuadratic(q, sign))
    fail(kErrArgument,
         "Row %s has a quadratic part that is not %s, so its feasible set is not convex: a <= row needs a positive "
         "semidefinite matrix and a >= row a negative semidefinite one",
         rowName(s_, i).c_str(), sign > 0 ? "convex" : "concave");
  m_.qrows.push_back({i, lo, hi, q});
  m_.rowlb[static_cast<size_t>(i)] = -kInf;
  m_.rowub[static_cast<size_t>(i)] = kInf;
}

// Row i is enforced only while its indicator column z equals 1
// (complement 1) or 0 (complement -1).  Each finite side becomes
//   a x <= hi + M (1 - d)   and   a x >= lo - M' (1 - d),
// d = z or 1 - z, with M and M' the most the row can exceed the side.
void Builder::indicator(int i, double lo, double hi) {
  const Indicator &ind = s_.indicators[static_cast<size_t>(i)];
  int z = ind.col;
  if (!isBinary(z))
    fail(kErrArgument, "The indicator column %s of row %s is not binary", colName(s_, z).c_str(),
         rowName(s_, i).c_str());
  const std::vector<MatEntry> &e = s_.rows[static_cast<size_t>(i)];
  double amin, amax;
  activity(e, amin, amax);
  bool first = true;
  auto place = [&](double rlo, double rhi, std::vector<MatEntry> entries) {
    if (first) {
      m_.rowlb[static_cast<size_t>(i)] = rlo;
      m_.rowub[static_cast<size_t>(i)] = rhi;
      m_.rows[static_cast<size_t>(i)] = mergeEntries(std::move(entries));
      first = false;
    } else {
      m_.addRow(rlo, rhi, std::move(entries));
    }
  };
  if (!isInf(hi)) {
    if (isInf(amax))
      fail(kErrArgument,
           "Row %s has an indicator but its activity has no finite upper limit from the column bounds, so no "
           "big-M value exists: give its columns finite bounds",
           rowName(s_, i).c_str());
    double M = amax - hi;
    if (M > 0) {
      std::vector<MatEntry> en = e;
      if (ind.complement > 0) {
        en.push_back({z, M});
        place(-kInf, hi + M, std::move(en));
      } else {
        en.push_back({z, -M});
        place(-kInf, hi, std::move(en));
      }
    }
  }
  if (!isInf(lo)) {
    if (isInf(amin))
      fail(kErrArgument,
           "Row %s has an indicator but its activity has no finite lower limit from the column bounds, so no "
           "big-M value exists: give its columns finite bounds",
           rowName(s_, i).c_str());
    double M = lo - amin;
    if (M > 0) {
      std::vector<MatEntry> en = e;
      if (ind.complement > 0) {
        en.push_back({z, -M});
        place(lo - M, kInf, std::move(en));
      } else {
        en.push_back({z, M});
        place(lo, kInf, std::move(en));
      }
    }
  }
  if (first) {  // both sides hold for any values of the columns
    m_.rowlb[static_cast<size_t>(i)] = -kInf;
    m_.rowub[static_cast<size_t>(i)] = kInf;
  }
  m_.reformulated = true;
}

void Builder::sets() {
  for (int k = 0; k < s_.nsets(); ++k) {
    const SosSet &set = s_.sets[static_cast<size_t>(k)];
    std::vector<int> order(set.cols.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return set.weights[static_cast<size_t>(a)] < set.weights[static_cast<size_t>(b)]; });
    size_t n = order.size();
    if (n == 0) continue;
    if (set.type == '2' && n <= 2) continue;  // nothing to enforce
    if (set.type == '1' && n <= 1) continue;
    std::vector<double> lo(n), hi(n);
    for (size_t p = 0; p < n; ++p) {
      int j = set.cols[static_cast<size_t>(order[p])];
      colRange(j, lo[p], hi[p]);
      if ((hi[p] > 0 && isInf(hi[p])) || (lo[p] < 0 && isInf(lo[p])))
        fail(kErrArgument,
             "Set %s: column %s has no finite %s bound, so the set cannot be rewritten with binary columns",
             setName(s_, k).c_str(), colName(s_, j).c_str(), isInf(hi[p]) ? "upper" : "lower");
    }
    // SOS1: one binary per member; SOS2: one binary per adjacent pair.
    size_t nb = set.type == '1' ? n : n - 1;
    std::vector<int> b(nb);
    std::vector<MatEntry> card;
    for (size_t q = 0; q < nb; ++q) {
      b[q] = binary();
      card.push_back({b[q], 1.0});
    }
    m_.addRow(-kInf, 1.0, std::move(card));
    for (size_t p = 0; p < n; ++p) {
      int j = set.cols[static_cast<size_t>(order[p])];
      std::vector<int> allow;
      if (set.type == '1') {
        allow.push_back(b[p]);
      } else {
        if (p > 0) allow.push_back(b[p - 1]);
        if (p < nb) allow.push_back(b[p]);
      }
      if (hi[p] > 0) {  // x_j <= hi * (sum of allowing binaries)
        std::vector<MatEntry> e{{j, 1.0}};
        for (int a : allow) e.push_back({a, -hi[p]});
        m_.addRow(-kInf, 0.0, std::move(e));
      }
      if (lo[p] < 0) {  // x_j >= lo * (sum of allowing binaries)
        std::vector<MatEntry> e{{j, 1.0}};
        for (int a : allow) e.push_back({a, -lo[p]});
        m_.addRow(0.0, kInf, std::move(e));
      }
    }
    m_.reformulated = true;
  }
}

void Builder::gencons() {
  for (int k = 0; k < static_cast<int>(s_.gencons.size()); ++k) {
    const GenCons &g = s_.gencons[static_cast<size_t>(k)];
    int r = g.resultant;
    double rlo, rhi;
    colRange(r, rlo, rhi);
    auto needFinite = [&](int j, double v, const char *which) {
      if (isInf(v))
        fail(kErrArgument,
             "General constraint %s: column %s has no finite %s bound, so no big-M value exists for its rewriting",
             genName(s_, k).c_str(), colName(s_, j).c_str(), which);
    };
    switch (g.type) {
      case kGenMax:
      case kGenMin: {
        bool isMax = g.type == kGenMax;
        // Candidates: the columns and at most one constant (the max/min of
        // the values).
        struct Cand {
          int col;  // -1 for the constant
          double lo, hi;
        };
        std::vector<Cand> cands;
        for (int j : g.cols) {
          double l, u;
          colRange(j, l, u);
          cands.push_back({j, l, u});
        }
        if (!g.vals.empty()) {
          double c = isMax ? *std::max_element(g.vals.begin(), g.vals.end())
                           : *std::min_element(g.vals.begin(), g.vals.end());
          cands.push_back({-1, c, c});
        }
        // The resultant's extreme value, bounded by the candidates and by
        // its own bound.
        double ext = isMax ? -kInf : kInf;
        for (const Cand &c : cands) ext = isMax ? std::max(ext, c.hi) : std::min(ext, c.lo);
        ext = isMax ? std::min(ext, rhi) : std::max(ext, rlo);
        std::vector<MatEntry> pick;
        for (const Cand &c : cands) {
          // r >= x (max) / r <= x (min)
          std::vector<MatEntry> e{{r, 1.0}};
          double cst = 0.0;
          if (c.col >= 0) e.push_back({c.col, -1.0}); else cst = c.lo;
          if (isMax) m_.addRow(cst, kInf, e); else m_.addRow(-kInf, cst, e);
          if (cands.size() == 1) {  // r equals the only candidate
            if (isMax) m_.addRow(-kInf, cst, e); else m_.addRow(cst, kInf, e);
            continue;
          }
          int d = binary();
          pick.push_back({d, 1.0});
          if (isMax) {
            // r <= x + M (1 - d), M = ext - lo(x)
            if (isInf(ext)) needFinite(c.col >= 0 ? c.col : r, ext, "upper");
            if (c.col >= 0) needFinite(c.col, c.lo, "lower");
            double M = ext - c.lo;
            e.push_back({d, M});
            m_.addRow(-kInf, cst + M, std::move(e));
          } else {
            // r >= x - M (1 - d), M = hi(x) - ext
            if (isInf(ext)) needFinite(c.col >= 0 ? c.col : r, ext, "lower");
            if (c.col >= 0) needFinite(c.col, c.hi, "upper");
            double M = c.hi - ext;
            e.push_back({d, -M});
            m_.addRow(cst - M, kInf, std::move(e));
          }
        }
        if (!pick.empty()) m_.addRow(1.0, 1.0, std::move(pick));
        break;
      }
      case kGenAnd:
      case kGenOr: {
        bool isAnd = g.type == kGenAnd;
        auto checkBin = [&](int j) {
          if (!isBinary(j))
            fail(kErrArgument, "General constraint %s (%s): column %s is not binary", genName(s_, k).c_str(),
                 isAnd ? "and" : "or", colName(s_, j).c_str());
        };
        checkBin(r);
        std::vector<MatEntry> sum{{r, 1.0}};
        for (int j : g.cols) {
          checkBin(j);
          if (isAnd) m_.addRow(-kInf, 0.0, {{r, 1.0}, {j, -1.0}});  // r <= x_j
          else m_.addRow(0.0, kInf, {{r, 1.0}, {j, -1.0}});         // r >= x_j
          sum.push_back({j, -1.0});
        }
        double kcols = static_cast<double>(g.cols.size());
        if (isAnd) m_.addRow(1.0 - kcols, kInf, std::move(sum));  // r >= sum x - (k - 1)
        else m_.addRow(-kInf, 0.0, std::move(sum));               // r <= sum x
        break;
      }
      case kGenAbs: {
        int x = g.cols.at(0);
        double l, u;
        colRange(x, l, u);
        m_.addRow(0.0, kInf, {{r, 1.0}, {x, -1.0}});  // r >= x
        m_.addRow(0.0, kInf, {{r, 1.0}, {x, 1.0}});   // r >= -x
        if (l >= 0) {
          m_.addRow(-kInf, 0.0, {{r, 1.0}, {x, -1.0}});  // r = x
        } else if (u <= 0) {
          m_.addRow(-kInf, 0.0, {{r, 1.0}, {x, 1.0}});  // r = -x
        } else {
          needFinite(x, l, "lower");
          needFinite(x, u, "upper");
          // d = 1: x >= 0 and r = x; d = 0: x <= 0 and r = -x.
          int d = binary();
          m_.addRow(-kInf, -2.0 * l, {{r, 1.0}, {x, -1.0}, {d, -2.0 * l}});  // r - x <= -2l (1 - d)
          m_.addRow(-kInf, 0.0, {{r, 1.0}, {x, 1.0}, {d, -2.0 * u}});        // r + x <= 2u d
        }
        break;
      }
      default:
        fail(kErrInternal, "Internal error: general constraint %s has unknown type %d", genName(s_, k).c_str(),
             g.type);
    }
    m_.reformulated = true;
  }
}

// r = f(x) through the points, extended by the first and last segments, as
// a convex combination of two adjacent points chosen by one binary per
// segment.  Vertical segments (jumps) are never chosen.
void Builder::pwls() {
  for (int k = 0; k < static_cast<int>(s_.pwls.size()); ++k) {
    const PwlCons &p = s_.pwls[static_cast<size_t>(k)];
    std::vector<double> px = p.x, py = p.y;
    m_.reformulated = true;
    if (px.empty()) continue;
    if (px.size() == 1) {  // a constant function
      m_.addRow(py[0], py[0], {{p.resultant, 1.0}});
      continue;
    }
    double l, u;
    colRange(p.col, l, u);
    size_t n = px.size();
    if (l < px[0]) {
      if (isInf(l))
        fail(kErrArgument,
             "Piecewise-linear constraint %s: column %s has no finite lower bound below the first point, so the "
             "constraint cannot be rewritten with binary columns",
             pwlName(s_, k).c_str(), colName(s_, p.col).c_str());
      double slope = px[1] > px[0] ? (py[1] - py[0]) / (px[1] - px[0]) : 0.0;
      px.insert(px.begin(), l);
      py.insert(py.begin(), py[0] + slope * (l - px[1]));
      ++n;
    }
    if (u > px[n - 1]) {
      if (isInf(u))
        fail(kErrArgument,
             "Piecewise-linear constraint %s: column %s has no finite upper bound above the last point, so the "
             "constraint cannot be rewritten with binary columns",
             pwlName(s_, k).c_str(), colName(s_, p.col).c_str());
      double slope = px[n - 1] > px[n - 2] ? (py[n - 1] - py[n - 2]) / (px[n - 1] - px[n - 2]) : 0.0;
      px.push_back(u);
      py.push_back(py[n - 1] + slope * (u - px[n - 1]));
      ++n;
    }
    std::vector<int> lam(n);
    std::vector<MatEntry> one, xs{{p.col, 1.0}}, ys{{p.resultant, 1.0}};
    for (size_t q = 0; q < n; ++q) {
      lam[q] = m_.addCol(0.0, 1.0, 'C');
      one.push_back({lam[q], 1.0});
      xs.push_back({lam[q], -px[q]});
      ys.push_back({lam[q], -py[q]});
    }
    m_.addRow(1.0, 1.0, std::move(one));
    m_.addRow(0.0, 0.0, std::move(xs));
    m_.addRow(0.0, 0.0, std::move(ys));
    std::vector<int> seg(n - 1, -1);
    std::vector<MatEntry> pick;
    for (size_t q = 0; q + 1 < n; ++q) {
      if (px[q + 1] > px[q]) {
        seg[q] = binary();
        pick.push_back({seg[q], 1.0});
      }
    }
    m_.addRow(1.0, 1.0, std::move(pick));
    for (size_t q = 0; q < n; ++q) {  // lambda_q <= sum of adjacent segments
      std::vector<MatEntry> e{{lam[q], 1.0}};
      if (q > 0 && seg[q - 1] >= 0) e.push_back({seg[q - 1], -1.0});
      if (q + 1 < n && seg[q] >= 0) e.push_back({seg[q], -1.0});
      m_.addRow(-kInf, 0.0, std::move(e));
    }
  }
}

EngineModel Builder::run(const std::vector<double> &coef, double constant, bool withQuadratic) {
  m_.sense = s_.sense;
  m_.offset = constant;
  columns();
  for (int j = 0; j < s_.ncols(); ++j) m_.cost[static_cast<size_t>(j)] = coef[static_cast<size_t>(j)];
  if (withQuadratic) m_.q = s_.qobj;
  m_.userCols = s_.ncols();
  userRows();
  m_.userRows = s_.nrows();
  m_.securedRows = s_.secureRows;
  m_.securedCols = s_.secureCols;
  partialIntegers();
  sets();
  gencons();
  pwls();
  return std::move(m_);
}

}  // namespace

bool EngineModel::isMip() const {
  return std::any_of(coltype.begin(), coltype.end(), [](char c) { return c != 'C'; });
}

int EngineModel::addCol(double lb, double ub, char type, double c) {
  collb.push_back(lb);
  colub.push_back(ub);
  coltype.push_back(type);
  cost.push_back(c);
  return ncols() - 1;
}

int EngineModel::addRow(double lo, double hi, std::vector<MatEntry> entries) {
  rowlb.push_back(lo);
  rowub.push_back(hi);
  rows.push_back(mergeEntries(std::move(entries)));
  return nrows() - 1;
}

void rowLimits(const ProblemStore &s, int i, double &lo, double &hi) {
  double rhs = s.rhs[static_cast<size_t>(i)];
  switch (s.rowtype[static_cast<size_t>(i)]) {
    case 'L': lo = -kInf; hi = rhs; break;
    case 'G': lo = rhs; hi = kInf; break;
    case 'E': lo = hi = rhs; break;
    case 'R': lo = rhs - s.range[static_cast<size_t>(i)]; hi = rhs; break;
    default: lo = -kInf; hi = kInf; break;
  }
}

EngineModel buildEngineModel(const ProblemStore &s, const std::vector<double> &coef, double constant,
                             bool withQuadratic, bool relax) {
  Builder b(s, relax);
  return b.run(coef, constant, withQuadratic);
}

}  // namespace zrnx
