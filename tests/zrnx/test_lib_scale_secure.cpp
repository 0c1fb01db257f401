// Scale exponents (ZRNXscale) and secured rows and columns
// (ZRNXloadsecurevecs): what the engine receives, what comes back, and how
// both follow the problem's changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/problem.hpp"
#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

struct Lp {
  std::vector<double> x, slack, dual, dj;
};

Lp solveLp(ZRNXprob p, int n, int m) {
  Lp s{std::vector<double>(static_cast<size_t>(n)), std::vector<double>(static_cast<size_t>(m)),
       std::vector<double>(static_cast<size_t>(m)), std::vector<double>(static_cast<size_t>(n))};
  int status = 0, sol = 0;
  EXPECT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
  EXPECT_EQ(sol, kSolOptimal);
  EXPECT_EQ(ZRNXgetlpsol(p, s.x.data(), s.slack.data(), s.dual.data(), s.dj.data()), 0) << probError(p);
  return s;
}

void expectClose(const std::vector<double> &a, const std::vector<double> &b, double rel) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], rel * std::max(1.0, std::fabs(b[k]))) << "entry " << k;
}

// max 3x + 5y with y = 1e-5 v: x <= 4, 2e-5 v <= 12, 3e6 x + 20 v <= 1.8e7
// (the textbook LP with its last row times 1e6 and y measured in units of
// 1e-5).  Optimum x = 2, v = 6e5, objective 36.
Model badlyScaled() {
  Model m;
  m.sense = -1;
  m.obj = {3, 5e-5};
  m.lb = {0, 0};
  m.ub = {kInf, kInf};
  m.rows = {{'L', 4, {{0, 1}}}, {'L', 12, {{1, 2e-5}}}, {'L', 1.8e7, {{0, 3e6}, {1, 20}}}};
  return m;
}

TEST(Scale, TheScaledSolveGivesTheSameOptimumAndValuesInTheUsersUnits) {
  Prob plain, scaled;
  load(plain, badlyScaled());
  load(scaled, badlyScaled());
  // Row 1 times 2^16, row 2 times 2^-20, v replaced by 2^17 v'.
  int rowscale[] = {0, 16, -20}, colscale[] = {0, 17};
  ASSERT_EQ(ZRNXscale(scaled, rowscale, colscale), 0) << probError(scaled);
  Lp a = solveLp(plain, 2, 3), b = solveLp(scaled, 2, 3);
  EXPECT_NEAR(dblAttr(scaled, kLpObj), 36.0, 1e-7);
  EXPECT_NEAR(dblAttr(plain, kLpObj), 36.0, 1e-7);
  expectClose(b.x, {2.0, 6e5}, 1e-9);
  expectClose(b.x, a.x, 1e-9);
  expectClose(b.slack, a.slack, 1e-9);
  expectClose(b.dual, a.dual, 1e-9);
  expectClose(b.dj, a.dj, 1e-9);
  // x is basic, so its reduced cost 3 - dual_0 - 3e6 dual_2 is 0.
  EXPECT_NEAR(b.dual[2] * 3e6, 3.0 - b.dual[0], 1e-9);
  // The engine's model reads the problem's rows; scaling them for the run
  // leaves the problem's own coefficients as they were, and a second solve
  // finds the same point.
  const double coefs[][3] = {{0, 0, 1}, {1, 1, 2e-5}, {2, 0, 3e6}, {2, 1, 20}};
  for (const auto &c : coefs) {
    double v = 0;
    ASSERT_EQ(ZRNXgetcoef(scaled, static_cast<int>(c[0]), static_cast<int>(c[1]), &v), 0) << probError(scaled);
    EXPECT_EQ(v, c[2]) << "row " << c[0] << ", column " << c[1];
  }
  expectClose(solveLp(scaled, 2, 3).x, b.x, 1e-12);
}

// Quadratic parts, several objectives and a MIP start under scaling: each
// model solves to the same point and objective with and without.
struct ScaledCase {
  const char *name;
  Model model;
  std::vector<int> rowscale, colscale;
  int objAttr;
  double tol;  // the quadratic rows are met by cuts to about 1e-3
};

Model qp() {
  // min (x - 1)^2 + (y - 2)^2 = x^2 + y^2 - 2x - 4y + 5 with x + y <= 2:
  // x = 0.5, y = 1.5.
  Model m;
  m.obj = {-2, -4};
  m.constant = 5;
  m.lb = {-kInf, -kInf};
  m.ub = {kInf, kInf};
  m.rows = {{'L', 2, {{0, 1}, {1, 1}}}};
  m.q = {{0, 0, 2}, {1, 1, 2}};
  return m;
}

Model qcqp() {
  // max x + y with x^2 + y^2 <= 2 (row 0) and x <= 5: x = y = 1.
  Model m;
  m.sense = -1;
  m.obj = {1, 1};
  m.lb = {-10, -10};
  m.ub = {10, 10};
  m.rows = {{'L', 2, {}}, {'L', 5, {{0, 1}}}};
  m.qrows = {{0, 0, 0, 1}, {0, 1, 1, 1}};
  return m;
}

Model mipWithSemicontinuous() {
  // max 2x + 3y + z, y integer, z semi-continuous in {0} u [2, 8]:
  // x + y + z <= 10.5, x <= 3, y <= 4 -> x = 3, y = 4, z = 3.5, objective 21.5.
  Model m;
  m.sense = -1;
  m.obj = {2, 3, 1};
  m.lb = {0, 0, 0};
  m.ub = {3, 4, 8};
  m.types = "CIS";
  m.thresholds = {{2, 2.0}};
  m.rows = {{'L', 10.5, {{0, 1}, {1, 1}, {2, 1}}}};
  return m;
}

const ScaledCase kScaledCases[] = {
    {"qp", qp(), {5}, {-3, 7}, kLpObj, 1e-6},
    {"qcqp", qcqp(), {4, -2}, {3, -1}, kLpObj, 2e-3},
    {"mip_semicontinuous", mipWithSemicontinuous(), {-6}, {2, 9, -4}, kMipObj, 1e-6},
};

class ScaledModels : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(ScaledModels, SolveToTheSamePointAsUnscaled) {
  const ScaledCase &c = GetParam();
  Prob plain, scaled;
  load(plain, c.model);
  load(scaled, c.model);
  ASSERT_EQ(ZRNXscale(scaled, c.rowscale.data(), c.colscale.data()), 0) << probError(scaled);
  const int n = static_cast<int>(c.model.obj.size()), m = static_cast<int>(c.model.rows.size());
  std::vector<double> x[2], slack[2];
  double obj[2];
  int k = 0;
  for (ZRNXprob p : {plain.p, scaled.p}) {
    int status = 0, sol = 0;
    ASSERT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
    ASSERT_EQ(sol, kSolOptimal) << c.name;
    obj[k] = dblAttr(p, c.objAttr);
    x[k].resize(static_cast<size_t>(n));
    slack[k].resize(static_cast<size_t>(m));
    if (c.objAttr == kMipObj)
      ASSERT_EQ(ZRNXgetmipsol(p, x[k].data(), slack[k].data()), 0) << probError(p);
    else
      ASSERT_EQ(ZRNXgetlpsol(p, x[k].data(), slack[k].data(), nullptr, nullptr), 0) << probError(p);
    ++k;
  }
  EXPECT_NEAR(obj[1], obj[0], c.tol * std::max(1.0, std::fabs(obj[0])));
  expectClose(x[1], x[0], c.tol);
  expectClose(slack[1], slack[0], c.tol);
}

INSTANTIATE_TEST_SUITE_P(Library, ScaledModels, ::testing::ValuesIn(kScaledCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An integer column keeps its units (scaling it would change which values
// are integral): the MIP solves to the same optimum with and without.
TEST(Scale, IntegerColumnsKeepTheirUnitsAndZerosRemoveTheScaling) {
  Model m = badlyScaled();
  m.types = "CI";
  m.rows[2].rhs = 1.75e7;  // 3e6 x + 20 v <= 1.75e7: the optimum has v = 6e5 (integral), x = 11/6
  Prob plain, scaled;
  load(plain, m);
  load(scaled, m);
  int rowscale[] = {1, 16, -20}, colscale[] = {5, 4};
  ASSERT_EQ(ZRNXscale(scaled, rowscale, colscale), 0) << probError(scaled);
  EXPECT_EQ(scaled.p->store.colScale, (std::vector<int>{5, 4}));
  for (ZRNXprob p : {plain.p, scaled.p}) {
    int status = 0, sol = 0;
    ASSERT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
    EXPECT_EQ(sol, kSolOptimal);
    EXPECT_NEAR(dblAttr(p, kMipObj), 35.5, 1e-7);
    std::vector<double> x(2), slack(3);
    ASSERT_EQ(ZRNXgetmipsol(p, x.data(), slack.data()), 0) << probError(p);
    expectClose(x, {11.0 / 6, 6e5}, 1e-9);
  }
  int zero[] = {0, 0, 0};
  ASSERT_EQ(ZRNXscale(scaled, zero, zero), 0) << probError(scaled);
  EXPECT_TRUE(scaled.p->store.colScale.empty());
  EXPECT_TRUE(scaled.p->store.rowScale.empty());
}

// Single deletions wait for the next call of another kind; any call
// applies them before the store is looked at directly.
void settled(ZRNXprob p) {
  int rows = 0;
  ASSERT_EQ(ZRNXgetintattrib(p, 1001, &rows), 0);
}

TEST(Scale, ExponentsAreCheckedAndFollowDeletions) {
  Prob p;
  load(p, badlyScaled());
  int bad[] = {0, 65, 0};
  EXPECT_NE(ZRNXscale(p, bad, nullptr), 0);
  EXPECT_EQ(probError(p), "The scale exponent 65 of row 1 is outside -64..64");
  int rowscale[] = {1, 2, 3};
  ASSERT_EQ(ZRNXscale(p, rowscale, nullptr), 0);
  int del = 0;
  ASSERT_EQ(ZRNXdelrows(p, 1, &del), 0);
  settled(p);
  EXPECT_EQ(p.p->store.rowScale, (std::vector<int>{2, 3}));
  double one = 1, rhs = 5;
  int64_t st[] = {0, 1};
  int c0 = 0;
  ASSERT_EQ(ZRNXaddrows64(p, 1, 1, "L", &rhs, nullptr, st, &c0, &one), 0);
  EXPECT_EQ(p.p->store.rowScale, (std::vector<int>{2, 3, 0}));
}

// A free row kept among the secured rows reaches the engine model and gets
// its activity.
TEST(SecureVecs, AreCheckedStoredAndFollowTheProblem) {
  Prob p;
  Model m = badlyScaled();
  m.rows.push_back({'N', 0, {{0, 1}, {1, 1}}});
  load(p, m);
  int rows[] = {3, 1}, cols[] = {1}, badRow[] = {4};
  EXPECT_NE(ZRNXloadsecurevecs(p, 1, 0, badRow, nullptr), 0);
  EXPECT_EQ(probError(p), "The secured row index 4 is out of range: the problem has 4 rows");
  EXPECT_NE(ZRNXloadsecurevecs(p, 0, 1, nullptr, badRow), 0);
  EXPECT_EQ(probError(p), "The secured column index 4 is out of range: the problem has 2 columns");
  EXPECT_TRUE(p.p->store.secureRows.empty());
  ASSERT_EQ(ZRNXloadsecurevecs(p, 2, 1, rows, cols), 0) << probError(p);
  EXPECT_EQ(p.p->store.secureRows, (std::vector<char>{0, 1, 0, 1}));
  EXPECT_EQ(p.p->store.secureCols, (std::vector<char>{0, 1}));

  Lp s = solveLp(p, 2, 4);
  EXPECT_NEAR(s.slack[3], -(2.0 + 6e5), 1e-6);  // a free row's slack is minus its activity

  Prob q;
  ASSERT_EQ(ZRNXcopyprob(q, p, "copy"), 0) << probError(q);
  EXPECT_EQ(q.p->store.secureRows, p.p->store.secureRows);
  EXPECT_EQ(q.p->store.secureCols, p.p->store.secureCols);

  int del = 0;
  ASSERT_EQ(ZRNXdelrows(p, 1, &del), 0);
  settled(p);
  EXPECT_EQ(p.p->store.secureRows, (std::vector<char>{1, 0, 1}));
  ASSERT_EQ(ZRNXdelcols(p, 1, &del), 0);
  settled(p);
  EXPECT_EQ(p.p->store.secureCols, (std::vector<char>{1}));
  ASSERT_EQ(ZRNXloadsecurevecs(p, 0, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(p.p->store.secureRows.empty());

  // A new model drops them.
  ASSERT_EQ(ZRNXloadlp(q, "fresh", 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr),
            0);
  EXPECT_TRUE(q.p->store.secureRows.empty());
}

}  // namespace
