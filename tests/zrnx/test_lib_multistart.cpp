// Multistart: jobs from given starting points and from presets, the best
// local optimum kept, and the job events.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "zrnx.h"

namespace {

// min sin(x) + 0.05 x over 0 <= x <= 12: local minima at x = 0 (f = 0) and
// where cos(x) = -0.05 with sin(x) < 0: x1 = 2 pi - acos(-0.05) and
// x2 = x1 + 2 pi; the global one is x1.
const double kX1 = 2 * M_PI - std::acos(-0.05);
const double kX2 = kX1 + 2 * M_PI;
double f(double x) { return std::sin(x) + 0.05 * x; }

struct Events {
  std::vector<std::string> started, ended, won;
  std::string skip;  // msjobstart skips the job of this description
};

int onStart(ZRNLprob, void *data, void *job, const char *description, int *status) {
  auto *ev = static_cast<Events *>(data);
  EXPECT_EQ(std::string(static_cast<const char *>(job)), description);
  ev->started.push_back(description);
  if (ev->skip == description) *status = 1;
  return 0;
}

int onEnd(ZRNLprob, void *data, void *, const char *description, int *) {
  static_cast<Events *>(data)->ended.push_back(description);
  return 0;
}

int onWinner(ZRNLprob, void *data, void *job, const char *) {
  static_cast<Events *>(data)->won.push_back(static_cast<const char *>(job));
  return 0;
}

class Multistart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNLinit(), 0);
    ASSERT_EQ(ZRNXcreateprob(&prob), 0);
    ASSERT_EQ(ZRNLcreateprob(&nl, &prob), 0);
    ZRNXsetintcontrol(prob, 8011, 0);
    // Columns x in [0, 12] and t free; min t  s.t.  t - 0.05 x - sin(x) >= 0.
    double obj[] = {0, 1}, lb[] = {0, -ZRNX_INFINITY}, ub[] = {12, ZRNX_INFINITY};
    ASSERT_EQ(ZRNXaddcols64(prob, 2, 0, obj, nullptr, nullptr, nullptr, lb, ub), 0);
    int64_t start[] = {0};
    int cols[] = {0, 1};
    double vals[] = {-0.05, 1}, rhs[] = {0};
    ASSERT_EQ(ZRNXaddrows64(prob, 1, 2, "G", rhs, nullptr, start, cols, vals), 0);
    int row = 0, col = -1, fstart[] = {0, 4}, type[] = {22, 10, 12, 0};
    double factor = -1, value[] = {0, 0, 27, 0};
    ASSERT_EQ(ZRNLaddcoefs(nl, 1, &row, &col, &factor, fstart, 1, type, value), 0);
    ASSERT_EQ(ZRNLsetcbmsjobstart(nl, onStart, &ev), 0);
    ASSERT_EQ(ZRNLsetcbmsjobend(nl, onEnd, &ev), 0);
    ASSERT_EQ(ZRNLsetcbmswinner(nl, onWinner, &ev), 0);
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
    if (!text[0]) {
      int code = 0, len = 0;
      ZRNLgetlasterror(nl, &code, text, ZRNX_MAXMESSAGELENGTH, &len);
    }
    return text;
  }
  void addJob(const char *name, double x0) {
    int c = 0;
    ASSERT_EQ(ZRNLmsaddjob(nl, name, 1, &c, &x0, 0, nullptr, nullptr, 0, nullptr, nullptr,
                           const_cast<char *>(name)), 0) << error();
  }
  // Solves; returns x and checks the statuses of a local optimum.
  double solve() {
    int solve = -1, sol = -1, nlstatus = -1;
    EXPECT_EQ(ZRNXoptimize(prob, "", &solve, &sol), 0) << error();
    EXPECT_EQ(solve, 3);
    EXPECT_EQ(sol, 2);  // feasible: never claimed global
    EXPECT_EQ(ZRNLgetintattrib(nl, 12044, &nlstatus), 0);
    EXPECT_EQ(nlstatus, 1);  // locally optimal
    double x[2] = {0, 0};
    EXPECT_EQ(ZRNLgetslpsol(nl, x, nullptr, nullptr, nullptr), 0);
    double obj = 0;
    EXPECT_EQ(ZRNXgetdblattrib(prob, 2010, &obj), 0);
    EXPECT_NEAR(obj, f(x[0]), 1e-7);
    return x[0];
  }
  ZRNXprob prob = nullptr;
  ZRNLprob nl = nullptr;
  Events ev;
};

TEST_F(Multistart, KeepsTheBestJobAndFiresItsEvents) {
  addJob("left", 0.5);
  addJob("middle", 4.0);
  addJob("right", 11.0);
  EXPECT_NEAR(solve(), kX1, 1e-6);
  const std::vector<std::string> all{"left", "middle", "right"};
  EXPECT_EQ(ev.started, all);
  EXPECT_EQ(ev.ended, all);
  EXPECT_EQ(ev.won, std::vector<std::string>{"middle"});

  // A job that msjobstart skips does not run.
  ev = Events{};
  ev.skip = "middle";
  EXPECT_NEAR(solve(), kX2, 1e-6);
  EXPECT_EQ(ev.ended, (std::vector<std::string>{"left", "right"}));
  EXPECT_EQ(ev.won, std::vector<std::string>{"right"});

  // Without jobs the solve is one local solve again.
  ASSERT_EQ(ZRNLmsclear(nl), 0);
  ev = Events{};
  solve();
  EXPECT_TRUE(ev.started.empty());
}

TEST_F(Multistart, RandomPresetRepeatsWithItsSeedAndFindsTheGlobalMinimum) {
  static char tag[] = "random";
  ASSERT_EQ(ZRNLmsaddpreset(nl, "random", 1, 12, tag), 0) << error();
  EXPECT_NEAR(solve(), kX1, 1e-6);
  EXPECT_EQ(ev.started.size(), 12u);
  const std::vector<std::string> first = ev.ended;
  ev = Events{};
  solve();
  EXPECT_EQ(ev.ended, first);
}

TEST_F(Multistart, BadJobsAreRefused) {
  int c = 5, id = 99999, iv = 1;
  double v = 1.0;
  struct Case {
    std::function<int()> call;
    const char *message;
  } cases[] = {
      {[&] { return ZRNLmsaddpreset(nl, "p", 7, 3, nullptr); },
       "Unknown multistart preset 7: use 1 (random points in the bounds) or 2 (random moves of the initial point)"},
      {[&] { return ZRNLmsaddjob(nl, "j", 0, nullptr, nullptr, 1, &id, &iv, 0, nullptr, nullptr, nullptr); },
       "Multistart job: 99999 is not the id of a control"},
      {[&] {
         return ZRNLmsaddcustompreset(nl, "c", 1, -2, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                      nullptr);
       },
       "The number of multistart jobs must not be negative (got -2)"},
  };
  for (const Case &k : cases) {
    EXPECT_NE(k.call(), 0);
    EXPECT_EQ(error(), k.message);
  }
  // A column out of range is found when the jobs run.
  ASSERT_EQ(ZRNLmsaddjob(nl, "far", 1, &c, &v, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr), 0);
  int solve = 0, sol = 0;
  EXPECT_NE(ZRNXoptimize(prob, "", &solve, &sol), 0);
  EXPECT_EQ(error(), "Multistart job \"far\": column 5 is out of range");
}

}  // namespace
