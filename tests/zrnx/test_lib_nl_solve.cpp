// Optimising a problem that carries nonlinear formulas is refused until the
// library solves nonlinear problems; the same problem without them solves.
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

TEST_F(NlSolve, NonlinearContentIsNotSolvedYet) {
  // Row 0 gains exp(x).
  int row = 0, col = -1000, fstart[] = {0, 4}, type[] = {22, 10, 12, 0};
  double factor = 1, value[] = {0, 0, 16, 0};
  ASSERT_EQ(ZRNLaddcoefs(nl, 1, &row, &col, &factor, fstart, 1, type, value), 0);

  int solve = -1, sol = -1;
  EXPECT_NE(ZRNXoptimize(prob, "", &solve, &sol), 0);
  EXPECT_EQ(error(),
            "ZRNXoptimize: the problem has nonlinear formulas (1 nonlinear coefficients), and nonlinear solving is not "
            "supported yet");
  EXPECT_NE(ZRNXlpoptimize(prob, ""), 0);
  EXPECT_NE(ZRNXmipoptimize(prob, ""), 0);

  // Without the formula the same problem solves to its optimum.
  ASSERT_EQ(ZRNLdelcoefs(nl, 1, &row, &col), 0);
  ASSERT_EQ(ZRNXoptimize(prob, "", &solve, &sol), 0) << error();
  double objval = 0;
  ASSERT_EQ(ZRNXgetdblattrib(prob, 2001, &objval), 0);
  EXPECT_NEAR(objval, 2.8, 1e-9);
}

}  // namespace
