// A problem that carries nonlinear formulas goes to the nonlinear solver;
// the same problem without them solves as an LP.
#include <gtest/gtest.h>

#include <string>

#include "zrnx.h"

namespace {

class NlSolve : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNLinit(), 0);
    ASSERT_EQ(ZRNXcreateprob(&prob), 0);
    ASSERT_EQ(ZRNLcreateprob(&nl, &prob), 0);
    // max x + y  s.t.  x + 2y <= 4,  3x + y <= 6,  x, y >= 0: optimum 2.8 at (1.6, 1.2).
    double obj[] = {1, 1};
    ASSERT_EQ(ZRNXaddcols64(prob, 2, 0, obj, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    int64_t start[] = {0, 2};
    int cols[] = {0, 1, 0, 1};
    double vals[] = {1, 2, 3, 1}, rhs[] = {4, 6};
    ASSERT_EQ(ZRNXaddrows64(prob, 2, 4, "LL", rhs, nullptr, start, cols, vals), 0);
    ASSERT_EQ(ZRNXchgobjsense(prob, -1), 0);
  }
  void TearDown() override {
    ZRNLdestroyprob(nl);
    ZRNXdestroyprob(prob);
    ZRNLfree();
    ZRNXfree();
  }
  std::string error() {
    char text[ZRNX_MAXMESSAGELENGTH] = {0};
    ZRNXgetlasterror(prob, text);
    return text;
  }
  ZRNXprob prob = nullptr;
  ZRNLprob nl = nullptr;
};

TEST_F(NlSolve, NonlinearRowSolvesToItsLocalOptimum) {
  // Row 0 gains exp(x) and the objective becomes x + 3y: along the row
  // y = (4 - x - exp(x)) / 2, so x + 3y falls with x and the optimum is
  // 4.5 at (0, 1.5); the row's dual is 3/2 and the reduced cost of x is
  // 1 - 3/2 * (1 + exp(0)) = -2.
  int row = 0, col = -1000, fstart[] = {0, 4}, type[] = {22, 10, 12, 0};
  double factor = 1, value[] = {0, 0, 16, 0};
  ASSERT_EQ(ZRNLaddcoefs(nl, 1, &row, &col, &factor, fstart, 1, type, value), 0);
  int ycol = 1;
  double three = 3;
  ASSERT_EQ(ZRNXchgobj(prob, 1, &ycol, &three), 0);

  int solve = -1, sol = -1;
  ASSERT_EQ(ZRNXoptimize(prob, "", &solve, &sol), 0) << error();
  EXPECT_EQ(solve, 3);  // completed
  EXPECT_EQ(sol, 2);    // feasible: a local optimum is not claimed to be global
  int nlstatus = -1;
  ASSERT_EQ(ZRNLgetintattrib(nl, 12044, &nlstatus), 0);
  EXPECT_EQ(nlstatus, 1);  // locally optimal
  double objval = 0, x[2], slack[2], dual[2], dj[2];
  ASSERT_EQ(ZRNLgetdblattrib(nl, 12179, &objval), 0);
  EXPECT_NEAR(objval, 4.5, 1e-7);
  ASSERT_EQ(ZRNLgetslpsol(nl, x, slack, dual, dj), 0);
  EXPECT_NEAR(x[0], 0.0, 1e-7);
  EXPECT_NEAR(x[1], 1.5, 1e-7);
  EXPECT_NEAR(slack[0], 0.0, 1e-7);
  EXPECT_NEAR(slack[1], 6.0 - 1.5, 1e-7);
  EXPECT_NEAR(dual[0], 1.5, 1e-6);
  EXPECT_NEAR(dual[1], 0.0, 1e-6);
  EXPECT_NEAR(dj[0], -2.0, 1e-6);
  EXPECT_NEAR(dj[1], 0.0, 1e-6);

  // The LP and MIP solves do not take nonlinear formulas.
  EXPECT_NE(ZRNXlpoptimize(prob, ""), 0);
  EXPECT_NE(ZRNXmipoptimize(prob, ""), 0);

  // Without the formula the same problem solves as an LP: max x + 3y is 6
  // at (0, 2).
  ASSERT_EQ(ZRNLdelcoefs(nl, 1, &row, &col), 0);
  ASSERT_EQ(ZRNXoptimize(prob, "", &solve, &sol), 0) << error();
  ASSERT_EQ(ZRNXgetdblattrib(prob, 2001, &objval), 0);
  EXPECT_NEAR(objval, 6.0, 1e-9);
}

TEST_F(NlSolve, SuccessiveLinearProgrammingIsChosenByTheControl) {
  int row = 0, col = -1000, fstart[] = {0, 4}, type[] = {22, 10, 12, 0};
  double factor = 1, value[] = {0, 0, 16, 0};
  ASSERT_EQ(ZRNLaddcoefs(nl, 1, &row, &col, &factor, fstart, 1, type, value), 0);
  EXPECT_NE(ZRNLsetintcontrol(nl, 12200, 3), 0);
  ASSERT_EQ(ZRNLsetintcontrol(nl, 12200, 1), 0);
  int solve = -1, sol = -1;
  ASSERT_EQ(ZRNXoptimize(prob, "", &solve, &sol), 0) << error();
  EXPECT_EQ(solve, 3);
  EXPECT_EQ(sol, 2);
  double objval = 0;
  ASSERT_EQ(ZRNLgetdblattrib(nl, 12179, &objval), 0);
  EXPECT_NEAR(objval, 1.5, 1e-6);  // max x + y: 1.5 at (0, 1.5)
}

}  // namespace
