// Model shapes the library changes before the engine sees them and maps
// back after the run: rows without limits (left out, then given their
// activity, dual 0 and a basic status) and maximisations with a concave
// quadratic objective (solved as convex minimisations, with objective,
// duals and reduced costs turned back).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

constexpr int kBasisBasic = 1;

struct Solved {
  std::vector<double> x, slack, dual, dj;
};

Solved lpSolution(ZRNXprob p, int cols, int rows) {
  Solved s{std::vector<double>(cols), std::vector<double>(rows), std::vector<double>(rows), std::vector<double>(cols)};
  EXPECT_EQ(ZRNXgetlpsol(p, s.x.data(), s.slack.data(), s.dual.data(), s.dj.data()), 0) << probError(p);
  return s;
}

// ---------------------------------------------------------------------------
// Rows without limits

struct FreeRowCase {
  const char *name;
  Model model;
  double optimum;
  std::vector<int> freeRows;
  bool mip;
};

// min -5a - 4b - 3c over integers, 2a + 3b + c <= 5, 4a + b + 2c <= 11,
// 3a + 4b + 2c <= 8 (optimum -13 at a = 2, b = 0, c = 1), with free rows
// before, between and after the others, one of them with large
// coefficients on every column.
Model mipWithFreeRows() {
  Model m;
  m.obj = {-5, -4, -3};
  m.lb = {0, 0, 0};
  m.ub = {10, 10, 10};
  m.types = "III";
  m.rows = {{'N', 0, {{0, 1}, {1, 1}, {2, 1}}},
            {'L', 5, {{0, 2}, {1, 3}, {2, 1}}},
            {'N', 0, {{0, 1e6}, {1, -3e5}, {2, 7e4}}},
            {'L', 11, {{0, 4}, {1, 1}, {2, 2}}},
            {'L', 8, {{0, 3}, {1, 4}, {2, 2}}},
            {'N', 0, {{1, -1}}}};
  return m;
}

// The same as an LP (optimum -13 too: the relaxation is integral here).
Model lpWithFreeRows() {
  Model m = mipWithFreeRows();
  m.types.clear();
  return m;
}

// Only free rows: nothing limits x in [-2, 3]; min x is -2.
Model onlyFreeRows() {
  Model m;
  m.obj = {1};
  m.lb = {-2};
  m.ub = {3};
  m.rows = {{'N', 0, {{0, 2}}}, {'G', -kInf, {{0, 1}}}};
  return m;
}

const FreeRowCase kFreeRowCases[] = {
    {"mip", mipWithFreeRows(), -13, {0, 2, 5}, true},
    {"lp", lpWithFreeRows(), -13, {0, 2, 5}, false},
    {"only_free_rows", onlyFreeRows(), -2, {0, 1}, false},
};

class FreeRows : public ::testing::TestWithParam<FreeRowCase> {};

TEST_P(FreeRows, AreLeftOutAndGetTheirActivityAndZeroDuals) {
  const FreeRowCase &c = GetParam();
  Prob p;
  load(p, c.model);
  // The engine's presolve is on (the default) for this run.
  int status = 0, sol = 0;
  ASSERT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
  ASSERT_EQ(sol, kSolOptimal);
  EXPECT_NEAR(dblAttr(p, c.mip ? kMipObj : kLpObj), c.optimum, 1e-9);
  const int n = static_cast<int>(c.model.obj.size()), m = static_cast<int>(c.model.rows.size());
  Solved s{std::vector<double>(static_cast<size_t>(n)), std::vector<double>(static_cast<size_t>(m)), {}, {}};
  if (c.mip)
    ASSERT_EQ(ZRNXgetmipsol(p, s.x.data(), s.slack.data()), 0) << probError(p);
  else
    s = lpSolution(p, n, m);
  std::vector<int> rowstat(static_cast<size_t>(m)), colstat(static_cast<size_t>(n));
  const bool basis = ZRNXgetbasis(p, rowstat.data(), colstat.data()) == 0;
  EXPECT_EQ(basis, !c.mip);
  for (int i : c.freeRows) {
    double activity = 0.0;
    for (auto [j, v] : c.model.rows[static_cast<size_t>(i)].e) activity += v * s.x[static_cast<size_t>(j)];
    // A free row's slack is its right-hand side minus its activity.
    EXPECT_NEAR(s.slack[static_cast<size_t>(i)], c.model.rows[static_cast<size_t>(i)].rhs - activity,
                1e-9 * (1 + std::fabs(activity)))
        << "row " << i;
    if (!c.mip) {
      EXPECT_EQ(s.dual[static_cast<size_t>(i)], 0.0) << "row " << i;
      EXPECT_EQ(rowstat[static_cast<size_t>(i)], kBasisBasic) << "row " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, FreeRows, ::testing::ValuesIn(kFreeRowCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An infeasible MIP: 4 x4 >= 8 and x4 = 4 x5 make x5 >= 0.5, 3 x1 + 4 x7 = 0
// with x1 binary makes x7 0 or -0.75, and then -4 x4 - x5 - 3 x7 >= 0
// cannot hold.  The integer x6 is free and improves the objective without
// end, but only in the free rows, which the engine (HiGHS 1.15) let turn
// the answer into "unbounded".
Model infeasibleMipWithFreeRows(bool withFreeRows) {
  Model m;
  //        x0    x1    x4    x5    x6    x7
  m.obj = {0, 0, 0, 0, -3, 0};
  m.lb = {-10, 0, 0, -10, -kInf, -10};
  m.ub = {10, 1, kInf, kInf, kInf, kInf};
  m.types = "IICIIC";
  if (withFreeRows) {
    m.rows.push_back({'N', 0, {{3, -7676739}, {4, 375}, {5, 889}}});
    m.rows.push_back({'N', 0, {{3, -301}, {4, -383}}});
  }
  m.rows.push_back({'G', 8, {{2, 4}}});
  m.rows.push_back({'G', 0, {{2, -4}, {3, -1}, {5, -3}}});
  m.rows.push_back({'E', 0, {{1, 3}, {5, 4}}});
  m.rows.push_back({'E', 0, {{2, 1}, {3, -4}}});
  m.rows.push_back({'G', 0, {{0, 4}, {3, 1}}});
  return m;
}

TEST(FreeRowsEngine, DoNotChangeTheAnswerOfAnInfeasibleMip) {
  for (bool withFreeRows : {false, true}) {
    Prob p;
    load(p, infeasibleMipWithFreeRows(withFreeRows));
    int status = 0, sol = 0;
    ASSERT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
    EXPECT_EQ(status, kCompleted);
    EXPECT_EQ(sol, kSolInfeasible) << (withFreeRows ? "with" : "without") << " the free rows";
  }
}

TEST(FreeRowsEngine, LpDualsOfTheOtherRowsAreKept) {
  // min -x - y, x + y <= 4 (dual -1), a free row between, x <= 3: the
  // duals of the limited rows are where they belong.
  Model m;
  m.obj = {-1, -1};
  m.lb = {0, 0};
  m.ub = {3, kInf};
  m.rows = {{'N', 0, {{0, 5}}}, {'L', 4, {{0, 1}, {1, 1}}}, {'N', 0, {{1, 1}}}, {'G', -1, {{0, 1}, {1, -1}}}};
  Prob p;
  load(p, m);
  int status = 0, sol = 0;
  ASSERT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
  ASSERT_EQ(sol, kSolOptimal);
  EXPECT_NEAR(dblAttr(p, kLpObj), -4, 1e-9);
  Solved s = lpSolution(p, 2, 4);
  EXPECT_NEAR(s.dual[1], -1, 1e-9);
  EXPECT_EQ(s.dual[0], 0.0);
  EXPECT_EQ(s.dual[2], 0.0);
  EXPECT_NEAR(s.dual[3], 0, 1e-9);
  EXPECT_NEAR(s.slack[0], -5 * s.x[0], 1e-9);
  EXPECT_NEAR(s.slack[2], -s.x[1], 1e-9);
}

// ---------------------------------------------------------------------------
// Concave maximisation

// max 4x + 2y - x^2 - y^2 (Q = -2 I in 1/2 x'Qx), x + y <= 1, x and y free.
// On the row, y = 1 - x gives 4x + 1 - 2x^2: x = 1, y = 0, value 3.  The
// gradient there, (4 - 2x, 2 - 2y) = (2, 2), is 2 times the row's: dual 2,
// reduced costs 0.
Model concaveQp(const std::string &types) {
  Model m;
  m.sense = -1;
  m.obj = {4, 2};
  m.lb = {-kInf, -kInf};
  m.ub = {kInf, kInf};
  m.types = types;
  m.rows = {{'L', 1, {{0, 1}, {1, 1}}}};
  m.q = {{0, 0, -2}, {1, 1, -2}};
  return m;
}

struct ConcaveCase {
  const char *name;
  double ylb;  // lower bound of y
  double obj, x, y, dual, djx, djy;
};

// Free y: the values above.  y >= 0.5: y = 0.5 and x = 0.5 on the row,
// 2 + 1 - 0.25 - 0.25 = 2.5; the gradient (3, 1) gives dual 3 (x is
// between its bounds) and reduced cost 1 - 3 = -2 for y at its bound.
const ConcaveCase kConcaveCases[] = {
    {"free", -kInf, 3, 1, 0, 2, 0, 0},
    {"bound", 0.5, 2.5, 0.5, 0.5, 3, 0, -2},
};

class ConcaveMaximisationLp : public ::testing::TestWithParam<ConcaveCase> {};

TEST_P(ConcaveMaximisationLp, SolvesWithObjectiveDualsAndReducedCosts) {
  const ConcaveCase &c = GetParam();
  Model m = concaveQp("");
  m.lb[1] = c.ylb;
  Prob p;
  load(p, m);
  int status = 0, sol = 0;
  ASSERT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
  ASSERT_EQ(sol, kSolOptimal) << probError(p);
  EXPECT_NEAR(dblAttr(p, kLpObj), c.obj, 1e-7);
  Solved s = lpSolution(p, 2, 1);
  EXPECT_NEAR(s.x[0], c.x, 1e-6);
  EXPECT_NEAR(s.x[1], c.y, 1e-6);
  EXPECT_NEAR(s.dual[0], c.dual, 1e-6);
  EXPECT_NEAR(s.dj[0], c.djx, 1e-6);
  EXPECT_NEAR(s.dj[1], c.djy, 1e-6);
  EXPECT_NEAR(s.slack[0], 0, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Engine, ConcaveMaximisationLp, ::testing::ValuesIn(kConcaveCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ConcaveMaximisation, WithAnIntegerColumn) {
  // y integer: y = 0 gives 3 (y = 1 gives 1).
  Prob p;
  load(p, concaveQp("CI"));
  int status = 0, sol = 0;
  ASSERT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
  ASSERT_EQ(sol, kSolOptimal) << probError(p);
  EXPECT_NEAR(dblAttr(p, kMipObj), 3, 1e-5);
}

TEST(ConcaveMaximisation, AConvexObjectiveIsStillRefused) {
  // max x^2 + y^2 on the same row is not a concave maximisation.
  Model m = concaveQp("");
  m.q = {{0, 0, 2}, {1, 1, 2}};
  m.lb = {-1, -1};
  m.ub = {1, 1};
  Prob p;
  load(p, m);
  int status = 0, sol = 0;
  ASSERT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
  EXPECT_NE(sol, kSolOptimal);
  EXPECT_EQ(intAttr(p, kLpStatus), 8);  // not convex
}

}  // namespace
