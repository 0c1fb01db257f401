// Small models described as data, built through the C API, for the solve
// suites.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "zrnx.h"

namespace solvetest {

constexpr double kInf = ZRNX_INFINITY;

inline std::string probError(ZRNXprob p) {
  char text[ZRNX_MAXMESSAGELENGTH] = {0};
  ZRNXgetlasterror(p, text);
  return text;
}

inline std::string globalError() {
  char text[ZRNX_MAXMESSAGELENGTH] = {0};
  int code = 0;
  ZRNX_ge_getlasterror(&code, text, sizeof text, nullptr);
  return text;
}

inline int64_t intAttr(ZRNXprob p, int id) {
  int64_t v = -1;
  EXPECT_EQ(ZRNXgetintattrib64(p, id, &v), 0) << probError(p);
  return v;
}

inline double dblAttr(ZRNXprob p, int id) {
  double v = NAN;
  EXPECT_EQ(ZRNXgetdblattrib(p, id, &v), 0) << probError(p);
  return v;
}

// Attribute ids and status values used by the suites.
enum : int {
  kSolveStatus = 1394, kSolStatus = 1053, kLpStatus = 1010, kMipStatus = 1011, kStopReason = 1017,
  kSimplexIters = 1012, kLpObj = 2001, kMipObj = 2003
};
enum : int { kCompleted = 3, kStopped = 1 };
enum : int { kSolOptimal = 1, kSolFeasible = 2, kSolInfeasible = 3, kSolUnbounded = 4 };

struct Row {
  char type;
  double rhs;
  std::vector<std::pair<int, double>> e;
};

struct GenCons {
  int type, resultant;
  std::vector<int> cols;
  std::vector<double> vals;
};

struct Pwl {
  int col, resultant;
  std::vector<double> x, y;
};

struct Model {
  int sense = 1;
  std::vector<double> obj, lb, ub;
  double constant = 0.0;  // objective constant
  std::string types;                 // one letter per column; empty: all 'C'
  std::map<int, double> thresholds;  // for S, R, P columns
  std::vector<Row> rows;
  std::vector<std::tuple<int, int, double>> q;  // objective 1/2 x'Qx entries (i, j, Q_ij)
  std::vector<std::tuple<int, int, int, double>> qrows;  // row, i, j, Q_ij of x'Qx
  std::vector<std::pair<char, std::vector<int>>> sets;
  std::vector<std::tuple<int, int, int>> indicators;  // row, column, complement
  std::vector<GenCons> gens;
  std::vector<Pwl> pwls;
};

// RAII problem handle; it holds one start of the library for its lifetime.
struct Prob {
  ZRNXprob p = nullptr;
  Prob() {
    EXPECT_EQ(ZRNXinit(nullptr), 0) << globalError();
    EXPECT_EQ(ZRNXcreateprob(&p), 0) << globalError();
  }
  Prob(const Prob &) = delete;
  Prob &operator=(const Prob &) = delete;
  ~Prob() {
    if (p) ZRNXdestroyprob(p);
    ZRNXfree();
  }
  operator ZRNXprob() const { return p; }
};

inline void load(ZRNXprob p, const Model &m) {
  const int n = static_cast<int>(m.obj.size());
  std::vector<int64_t> cstart(static_cast<size_t>(n) + 1, 0);
  ASSERT_EQ(ZRNXaddcols64(p, n, 0, m.obj.data(), cstart.data(), nullptr, nullptr, m.lb.data(), m.ub.data()), 0)
      << probError(p);
  std::vector<char> rtype;
  std::vector<double> rhs, val;
  std::vector<int64_t> rstart;
  std::vector<int> idx;
  for (const Row &r : m.rows) {
    rtype.push_back(r.type);
    rhs.push_back(r.rhs);
    rstart.push_back(static_cast<int64_t>(idx.size()));
    for (auto [j, v] : r.e) {
      idx.push_back(j);
      val.push_back(v);
    }
  }
  rstart.push_back(static_cast<int64_t>(idx.size()));
  if (!m.rows.empty()) {
    ASSERT_EQ(ZRNXaddrows64(p, static_cast<int>(m.rows.size()), static_cast<int64_t>(idx.size()), rtype.data(),
                            rhs.data(), nullptr, rstart.data(), idx.data(), val.data()),
              0)
        << probError(p);
  }
  if (!m.types.empty()) {
    std::vector<int> cols(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) cols[static_cast<size_t>(j)] = j;
    ASSERT_EQ(ZRNXchgcoltype(p, n, cols.data(), m.types.data()), 0) << probError(p);
    // Binaries get 0/1 bounds from the type change: put the given bounds back
    // for the others.
    std::vector<char> both(static_cast<size_t>(n), 'L');
    for (int j = 0; j < n; ++j)
      if (m.types[static_cast<size_t>(j)] != 'B') {
        char l = 'L', u = 'U';
        ASSERT_EQ(ZRNXchgbounds(p, 1, &j, &l, &m.lb[static_cast<size_t>(j)]), 0) << probError(p);
        ASSERT_EQ(ZRNXchgbounds(p, 1, &j, &u, &m.ub[static_cast<size_t>(j)]), 0) << probError(p);
      }
  }
  for (auto [j, t] : m.thresholds) ASSERT_EQ(ZRNXchgglblimit(p, 1, &j, &t), 0) << probError(p);
  for (auto [i, j, v] : m.q) ASSERT_EQ(ZRNXchgqobj(p, i, j, v), 0) << probError(p);
  for (auto [r, i, j, v] : m.qrows) ASSERT_EQ(ZRNXaddqmatrix64(p, r, 1, &i, &j, &v), 0) << probError(p);
  for (const auto &[type, cols] : m.sets) {
    int64_t st[2] = {0, static_cast<int64_t>(cols.size())};
    ASSERT_EQ(ZRNXaddsets64(p, 1, static_cast<int64_t>(cols.size()), &type, st, cols.data(), nullptr), 0)
        << probError(p);
  }
  for (auto [i, j, c] : m.indicators) ASSERT_EQ(ZRNXsetindicators(p, 1, &i, &j, &c), 0) << probError(p);
  for (const GenCons &g : m.gens) {
    int64_t cs[2] = {0, static_cast<int64_t>(g.cols.size())}, vs[2] = {0, static_cast<int64_t>(g.vals.size())};
    ASSERT_EQ(ZRNXaddgencons64(p, 1, static_cast<int64_t>(g.cols.size()), static_cast<int64_t>(g.vals.size()),
                               &g.type, &g.resultant, cs, g.cols.data(), vs, g.vals.empty() ? nullptr : g.vals.data()),
              0)
        << probError(p);
  }
  for (const Pwl &w : m.pwls) {
    int64_t st[2] = {0, static_cast<int64_t>(w.x.size())};
    ASSERT_EQ(ZRNXaddpwlcons64(p, 1, static_cast<int64_t>(w.x.size()), &w.col, &w.resultant, st, w.x.data(),
                               w.y.data()),
              0)
        << probError(p);
  }
  if (m.constant != 0.0) {
    int minus1 = -1;
    double v = -m.constant;  // column -1 takes minus the constant
    ASSERT_EQ(ZRNXchgobj(p, 1, &minus1, &v), 0) << probError(p);
  }
  if (m.sense != 1) {
    ASSERT_EQ(ZRNXchgobjsense(p, m.sense), 0) << probError(p);
  }
}

// A 0-1 knapsack: maximise value under one capacity row.
inline Model knapsackModel(const std::vector<double> &value, const std::vector<double> &weight, double capacity) {
  Model m;
  const size_t n = value.size();
  m.sense = -1;
  m.obj = value;
  m.lb.assign(n, 0.0);
  m.ub.assign(n, 1.0);
  m.types.assign(n, 'B');
  Row r{'L', capacity, {}};
  for (size_t j = 0; j < n; ++j) r.e.push_back({static_cast<int>(j), weight[j]});
  m.rows.push_back(r);
  return m;
}

// max 5x + 4y  s.t.  6x + 4y <= 24,  x + 2y <= 6,  x, y >= 0 integer.
// LP optimum x = 3, y = 1.5, objective 21; integer optimum 20 at (4, 0).
inline Model smallIntegerMip() {
  Model m;
  m.sense = -1;
  m.obj = {5, 4};
  m.lb = {0, 0};
  m.ub = {kInf, kInf};
  m.types = "II";
  m.rows = {{'L', 24, {{0, 6}, {1, 4}}}, {'L', 6, {{0, 1}, {1, 2}}}};
  return m;
}

// A problem that stays hard for branch and bound for a long time: a few
// equality rows with random coefficients over many binaries (a market split
// instance), with slack columns so that it is feasible.
inline Model marketSplit(int rows, int cols, unsigned seed) {
  Model m;
  unsigned s = seed;
  auto rnd = [&s] {
    s = s * 1103515245u + 12345u;
    return static_cast<int>((s >> 16) % 100u);
  };
  m.obj.assign(static_cast<size_t>(cols), 0.0);
  m.lb.assign(static_cast<size_t>(cols), 0.0);
  m.ub.assign(static_cast<size_t>(cols), 1.0);
  m.types.assign(static_cast<size_t>(cols), 'B');
  for (int i = 0; i < rows; ++i) {
    Row r{'E', 0.0, {}};
    double sum = 0.0;
    for (int j = 0; j < cols; ++j) {
      int a = rnd();
      sum += a;
      r.e.push_back({j, static_cast<double>(a)});
    }
    r.rhs = std::floor(sum / 2);
    int plus = static_cast<int>(m.obj.size());
    for (int k = 0; k < 2; ++k) {
      m.obj.push_back(1.0);
      m.lb.push_back(0.0);
      m.ub.push_back(kInf);
      m.types.push_back('C');
    }
    r.e.push_back({plus, 1.0});
    r.e.push_back({plus + 1, -1.0});
    m.rows.push_back(r);
  }
  return m;
}

}  // namespace solvetest
