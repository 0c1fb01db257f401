// Convex QPs and QCQPs through the methods of the qpalgorithm control: lqcp-N
// (the benchmark's heat-equation control problem) by every method that
// finishes it, a quadratic row's multiplier from the interior point against
// the outer approximation's, the hand-over from a method that makes no
// progress, and a time limit that stops the interior point.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

constexpr int kQpAlgorithm = 8040, kTimeLimit = 8001, kStopTimeLimit = 1;
enum : int { kAuto = 0, kActiveSet = 1, kHipo = 2, kIpopt = 3 };

// lqcp-N: states y[i][j] in [0, 1] (y[0][j] = 0) on an (N+1) x (N+1)
// time-by-space grid, controls u[i] in [0, 1]; Crank-Nicolson rows, one-sided
// second-order boundary rows, and the trapezoidal sum of
// 1/2 dx (y[N][j] - yt_j)^2 + 1/2 a dt u_i^2 minimised.
Model lqcp(int n) {
  const double dx = 1.0 / n, dt = 1.58 / n, a = 0.001, ct = 1.0 / dt, cx = 0.5 / (dx * dx);
  auto y = [n](int i, int j) { return i * (n + 1) + j; };
  auto u = [n](int i) { return (n + 1) * (n + 1) + i - 1; };
  Model m;
  const int cols = (n + 1) * (n + 1) + n;
  m.obj.assign(static_cast<size_t>(cols), 0.0);
  m.lb.assign(static_cast<size_t>(cols), 0.0);
  m.ub.assign(static_cast<size_t>(cols), 1.0);
  for (int j = 0; j <= n; ++j) m.ub[static_cast<size_t>(y(0, j))] = 0.0;
  auto row = [&m](const std::map<int, double> &terms) {
    Row r{'E', 0.0, {}};
    for (auto [c, v] : terms) r.e.push_back({c, v});
    m.rows.push_back(r);
  };
  for (int i = 0; i < n; ++i)
    for (int j = 1; j < n; ++j) {
      std::map<int, double> t;
      t[y(i + 1, j)] += ct;
      t[y(i, j)] -= ct;
      for (int k : {i, i + 1}) {
        t[y(k, j - 1)] -= cx;
        t[y(k, j)] += 2 * cx;
        t[y(k, j + 1)] -= cx;
      }
      row(t);
    }
  for (int i = 1; i <= n; ++i) row({{y(i, 2), 1.0}, {y(i, 1), -4.0}, {y(i, 0), 3.0}});
  for (int i = 1; i <= n; ++i)
    row({{y(i, n - 2), 1.0}, {y(i, n - 1), -4.0}, {y(i, n), 3.0 + 2 * dx}, {u(i), -2 * dx}});
  for (int j = 0; j <= n; ++j) {
    double w = 0.25 * dx * (j == 0 || j == n ? 1.0 : 2.0), yt = 0.5 * (1 - (j * dx) * (j * dx));
    m.q.push_back({y(n, j), y(n, j), 2 * w});
    m.obj[static_cast<size_t>(y(n, j))] = -2 * w * yt;
    m.constant += w * yt * yt;
  }
  for (int i = 1; i <= n; ++i) m.q.push_back({u(i), u(i), 2 * 0.25 * a * dt * (i == n ? 1.0 : 2.0)});
  return m;
}

struct Lines {
  std::vector<std::string> text;
};

void collect(ZRNXprob, void *data, const char *msg, int len, int msgtype) {
  if (msgtype > 0) static_cast<Lines *>(data)->text.emplace_back(msg, static_cast<size_t>(len));
}

// Solves with a method; returns the objective of an optimal run (NAN
// otherwise).
double solveWith(const Model &m, int method, Lines *lines = nullptr) {
  Prob p;
  load(p, m);
  EXPECT_EQ(ZRNXsetintcontrol(p, kQpAlgorithm, method), 0) << probError(p);
  if (lines) EXPECT_EQ(ZRNXaddcbmessage(p, collect, lines, 0), 0) << probError(p);
  int solve = -1, sol = -1;
  EXPECT_EQ(ZRNXoptimize(p, "", &solve, &sol), 0) << probError(p);
  if (solve != kCompleted || sol != kSolOptimal) return NAN;
  return dblAttr(p, kLpObj);
}

struct SizeCase {
  int n;
  std::vector<int> methods;
};

class Lqcp : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Lqcp, EveryMethodReachesTheSameOptimum) {
  const Model m = lqcp(GetParam().n);
  const double ref = solveWith(m, kIpopt);
  ASSERT_FALSE(std::isnan(ref));
  for (int method : GetParam().methods) {
    double v = solveWith(m, method);
    EXPECT_NEAR(v, ref, 1e-6 * std::fabs(ref)) << "method " << method;
  }
}

// The active set finishes lqcp-6 but stalls from lqcp-20 on.
INSTANTIATE_TEST_SUITE_P(Sizes, Lqcp,
                         ::testing::Values(SizeCase{6, {kAuto, kActiveSet, kHipo}}, SizeCase{20, {kAuto, kHipo}},
                                           SizeCase{50, {kHipo}}),
                         [](const auto &info) { return "N" + std::to_string(info.param.n); });

// min (x-2)^2 + (y-2)^2 over x^2 + y^2 <= 2: optimum 2 at (1, 1), where the
// objective changes by -1 per unit of the row's limit.
TEST(QuadraticRow, InteriorPointMultiplierMatchesTheOuterApproximation) {
  Model m;
  m.obj = {-4, -4};
  m.lb = {-5, -5};
  m.ub = {5, 5};
  m.constant = 8.0;
  m.q = {{0, 0, 2.0}, {1, 1, 2.0}};
  m.rows = {{'L', 2.0, {}}};
  m.qrows = {{0, 0, 0, 1.0}, {0, 1, 1, 1.0}};
  for (int method : {kActiveSet, kIpopt}) {
    Prob p;
    load(p, m);
    ASSERT_EQ(ZRNXsetintcontrol(p, kQpAlgorithm, method), 0) << probError(p);
    int solve = -1, sol = -1;
    ASSERT_EQ(ZRNXoptimize(p, "", &solve, &sol), 0) << probError(p);
    ASSERT_EQ(sol, kSolOptimal) << "method " << method;
    double x[2], slack[1], dual[1], dj[2];
    ASSERT_EQ(ZRNXgetlpsol(p, x, slack, dual, dj), 0) << probError(p);
    EXPECT_NEAR(dblAttr(p, kLpObj), 2.0, 1e-6) << "method " << method;
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], 1.0, 1e-6);
    // The outer approximation's multiplier is that of its last cuts.
    EXPECT_NEAR(dual[0], -1.0, method == kIpopt ? 1e-6 : 1e-3) << "method " << method;
    EXPECT_NEAR(dj[0], 0.0, 1e-6);
  }
}

// Three equality rows over two columns: Ipopt refuses the model for its
// degrees of freedom, and the next method solves it.
TEST(HandOver, IpoptWithoutProgressHandsOverToTheNextMethod) {
  Model m;
  m.obj = {0, 0};
  m.lb = {-5, -5};
  m.ub = {kInf, kInf};
  m.q = {{0, 0, 2.0}, {1, 1, 6.0}};
  m.rows = {{'E', 1.0, {{0, 1}, {1, 1}}}, {'E', 2.0, {{0, 2}, {1, 2}}}, {'E', 0.2, {{0, 1}, {1, -1}}}};
  Lines lines;
  EXPECT_NEAR(solveWith(m, kIpopt, &lines), 0.36 + 3 * 0.16, 1e-7);
  bool handed = false;
  for (const std::string &l : lines.text)
    handed = handed || l.find("The interior point (Ipopt) made no progress (more equality rows than free "
                              "columns); the ") == 0;
  EXPECT_TRUE(handed);
}

TEST(Limits, TimeLimitStopsTheInteriorPointWithoutAHandOver) {
  Prob p;
  load(p, lqcp(20));
  ASSERT_EQ(ZRNXsetintcontrol(p, kQpAlgorithm, kIpopt), 0) << probError(p);
  ASSERT_EQ(ZRNXsetdblcontrol(p, kTimeLimit, 0.0), 0) << probError(p);
  int solve = -1, sol = -1;
  ASSERT_EQ(ZRNXoptimize(p, "", &solve, &sol), 0) << probError(p);
  EXPECT_EQ(solve, kStopped);
  EXPECT_EQ(intAttr(p, kStopReason), kStopTimeLimit);
  EXPECT_NE(sol, kSolOptimal);
}

}  // namespace
