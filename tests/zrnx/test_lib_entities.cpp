// Fixing the MIP entities at the integer solution, on a small MIP:
// max x + y + z  s.t.  -x + y <= 1,  3x + 2y <= 12,  2x + 3y <= 12,  x, y
// integer, z binary, z <= 0.5 + x / 10.  Its optimum is 4 + z with z = 1
// only when x >= 5 (impossible), so 4.
#include <gtest/gtest.h>

#include <vector>

#include "test_lib_solve_util.hpp"

using namespace solvetest;

namespace {

Model smallMip() {
  Model m;
  m.obj = {1, 1, 1};
  m.lb = {0, 0, 0};
  m.ub = {kInf, kInf, 1};
  m.types = "IIB";
  m.sense = -1;
  m.rows = {{'L', 1, {{0, -1}, {1, 1}}},
            {'L', 12, {{0, 3}, {1, 2}}},
            {'L', 12, {{0, 2}, {1, 3}}},
            {'L', 0.5, {{2, 1}, {0, -0.1}}}};
  return m;
}

std::vector<double> bounds(ZRNXprob p, bool upper) {
  std::vector<double> b(3);
  EXPECT_EQ(upper ? ZRNXgetub(p, b.data(), 0, 2) : ZRNXgetlb(p, b.data(), 0, 2), 0) << probError(p);
  return b;
}

TEST(FixMipEntities, EveryEntityIsFixedAtItsValueAndTheLpKeepsTheOptimum) {
  Prob p;
  load(p, smallMip());
  ASSERT_EQ(ZRNXoptimize(p, "", nullptr, nullptr), 0) << probError(p);
  ASSERT_NEAR(dblAttr(p, kMipObj), 4.0, 1e-9);
  std::vector<double> x(3);
  ASSERT_EQ(ZRNXgetmipsol(p, x.data(), nullptr), 0) << probError(p);

  ASSERT_EQ(ZRNXfixmipentities(p, 0), 0) << probError(p);
  EXPECT_EQ(bounds(p, false), bounds(p, true));
  EXPECT_EQ(bounds(p, false), x);
  ASSERT_EQ(ZRNXlpoptimize(p, ""), 0) << probError(p);
  EXPECT_NEAR(dblAttr(p, kLpObj), 4.0, 1e-9);
}

TEST(FixMipEntities, OptionOneFixesOnlyTheBinaries) {
  Prob p;
  load(p, smallMip());
  ASSERT_EQ(ZRNXoptimize(p, "", nullptr, nullptr), 0) << probError(p);
  ASSERT_EQ(ZRNXfixmipentities(p, 1), 0) << probError(p);
  EXPECT_EQ(bounds(p, false), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(bounds(p, true), (std::vector<double>{kInf, kInf, 0}));
}

TEST(FixMipEntities, NeedsACurrentIntegerSolutionAndValidOptions) {
  Prob p;
  load(p, smallMip());
  EXPECT_NE(ZRNXfixmipentities(p, 0), 0);
  EXPECT_EQ(probError(p), "fixmipentities: no integer solution is available for the problem as it stands");
  ASSERT_EQ(ZRNXoptimize(p, "", nullptr, nullptr), 0) << probError(p);
  EXPECT_NE(ZRNXfixmipentities(p, 2), 0);
  EXPECT_EQ(probError(p), "fixmipentities: options must be 0 (every entity) or 1 (binary columns only)");
  // A change after the solve makes the solution stale.
  int col = 0;
  char u = 'U';
  double ub = 3.0;
  ASSERT_EQ(ZRNXchgbounds(p, 1, &col, &u, &ub), 0) << probError(p);
  EXPECT_NE(ZRNXfixmipentities(p, 0), 0);
  EXPECT_NE(ZRNXfixmipentities(nullptr, 0), 0);
}

}  // namespace
