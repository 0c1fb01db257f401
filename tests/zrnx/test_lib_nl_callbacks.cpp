// The nonlinear problem's events: set, cleared, and fired by both local
// solvers on a real nonlinear program.
#include <gtest/gtest.h>

#include <vector>

#include "zrnx.h"

namespace {

struct Counts {
  std::vector<int> starts, ends;  // the iteration attribute at each firing
  int stopAt = 0;                 // iterend returns 1 at this many iterations
};

// Returns -1 when the read of integer attribute 12001 fails; the EXPECT records that failure
// without stopping the solve that called back.
int iterations(ZRNLprob nl) {
  int n = -1;
  EXPECT_EQ(ZRNLgetintattrib(nl, 12001, &n), 0);
  return n;
}

// Returning 0 lets the solve go on.
int onStart(ZRNLprob nl, void *data) {
  static_cast<Counts *>(data)->starts.push_back(iterations(nl));
  return 0;
}

int onEnd(ZRNLprob nl, void *data) {
  Counts &c = *static_cast<Counts *>(data);
  c.ends.push_back(iterations(nl));
  // With stopAt 0 this never returns 1; with stopAt 1 the first end event returns 1. The count is
  // of end events received, not of an attribute value.
  return c.stopAt > 0 && static_cast<int>(c.ends.size()) >= c.stopAt ? 1 : 0;
}

// Each case sets integer control 12200 to its parameter, once to 1 and once to 2.
class NlCallbacks : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNLinit(), 0);
    ASSERT_EQ(ZRNXcreateprob(&prob), 0);
    ASSERT_EQ(ZRNLcreateprob(&nl, &prob), 0);
    // max x + 3y  s.t.  x + 2y + exp(x) <= 4,  3x + y <= 6,  x, y >= 0:
    // the optimum is 4.5 at (0, 1.5).
    double obj[] = {1, 3};
    ASSERT_EQ(ZRNXaddcols64(prob, 2, 0, obj, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    int64_t start[] = {0, 2};
    int cols[] = {0, 1, 0, 1};
    double vals[] = {1, 2, 3, 1}, rhs[] = {4, 6};
    ASSERT_EQ(ZRNXaddrows64(prob, 2, 4, "LL", rhs, nullptr, start, cols, vals), 0);
    ASSERT_EQ(ZRNXchgobjsense(prob, -1), 0);
    // The tokens 22 10 12 0 with values 0 0 16 0 match "( x0 exp" in the rpn word table of the
    // model test. Row 0 gains exp(x) this way.
    int row = 0, col = -1000, fstart[] = {0, 4}, type[] = {22, 10, 12, 0};
    double factor = 1, value[] = {0, 0, 16, 0};
    ASSERT_EQ(ZRNLaddcoefs(nl, 1, &row, &col, &factor, fstart, 1, type, value), 0);
    // Set last, so each instantiated case solves the same problem and differs only in this
    // control.
    ASSERT_EQ(ZRNLsetintcontrol(nl, 12200, GetParam()), 0);
  }
  // The nonlinear problem goes before the problem it was created on, and both go before the
  // libraries are freed.
  void TearDown() override {
    ZRNLdestroyprob(nl);
    ZRNXdestroyprob(prob);
    ZRNLfree();
    ZRNXfree();
  }
  ZRNXprob prob = nullptr;
  ZRNLprob nl = nullptr;
};

TEST_P(NlCallbacks, IterationEventsFireOncePerIteration) {
  Counts a, b;
  ASSERT_EQ(ZRNLsetcbiterstart(nl, onStart, &a), 0);
  ASSERT_EQ(ZRNLsetcbiterend(nl, onEnd, &a), 0);
  // A second iterend registration with other data does not replace the first. b must see the same
  // sequence as a.
  ASSERT_EQ(ZRNLsetcbiterend(nl, onEnd, &b), 0);  // a second one is called too
  int solve = -1, sol = -1;
  ASSERT_EQ(ZRNXoptimize(prob, "", &solve, &sol), 0);
  EXPECT_EQ(solve, 3);
  double objval = 0;
  ASSERT_EQ(ZRNLgetdblattrib(nl, 12179, &objval), 0);
  EXPECT_NEAR(objval, 4.5, 1e-7);
  // Read after the solve, this is the total count. A solve of 3 iterations must give starts 0, 1,
  // 2 and ends 1, 2, 3.
  const int n = iterations(nl);
  ASSERT_GT(n, 0);
  std::vector<int> ends, starts;
  // The start of iteration k sees k finished iterations, and its end sees k + 1.
  for (int k = 0; k < n; ++k) {
    starts.push_back(k);
    ends.push_back(k + 1);
  }
  EXPECT_EQ(a.starts, starts);
  EXPECT_EQ(a.ends, ends);
  EXPECT_EQ(b.ends, ends);

  // Cleared, nothing fires.
  ASSERT_EQ(ZRNLsetcbiterstart(nl, nullptr, nullptr), 0);
  ASSERT_EQ(ZRNLsetcbiterend(nl, nullptr, nullptr), 0);
  ASSERT_EQ(ZRNXoptimize(prob, "", &solve, &sol), 0);
  // After the second solve a.ends keeps its size, so the cleared iterend was not called. The size
  // of a.starts is not checked.
  EXPECT_EQ(a.ends.size(), ends.size());
}

TEST_P(NlCallbacks, NonzeroIterendStopsTheSolveAsTheUsersStop) {
  Counts c;
  c.stopAt = 1;
  ASSERT_EQ(ZRNLsetcbiterend(nl, onEnd, &c), 0);
  int solve = -1, sol = -1;
  ASSERT_EQ(ZRNXoptimize(prob, "", &solve, &sol), 0);
  EXPECT_EQ(solve, 1);  // stopped
  int reason = -1;
  ASSERT_EQ(ZRNXgetintattrib(prob, 1017, &reason), 0);
  EXPECT_EQ(reason, 9);  // the user's stop
  // There is exactly one end event, at iteration 1, so the solve stopped right after the first
  // nonzero return.
  EXPECT_EQ(c.ends, std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(BothSolvers, NlCallbacks, ::testing::Values(1, 2));

// This test is outside the fixture, so both calls run without any library init or problem.
TEST(NlCallbacksApi, NullHandleIsRefused) {
  EXPECT_NE(ZRNLsetcbiterend(nullptr, onEnd, nullptr), 0);
  EXPECT_NE(ZRNLinterrupt(nullptr, 7), 0);
}

}  // namespace
