// Convex quadratic rows (and quadratic objectives with integer columns),
// solved by outer approximation with the real engine: known optima,
// multipliers of quadratic rows, and non-convex rows refused by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

Model with(Model m, void (*f)(Model &)) {
  f(m);
  return m;
}

Model cols(std::vector<double> obj, std::vector<double> lb, std::vector<double> ub, std::string types = "",
           int sense = 1) {
  Model m;
  m.obj = std::move(obj);
  m.lb = std::move(lb);
  m.ub = std::move(ub);
  m.types = std::move(types);
  m.sense = sense;
  return m;
}

struct Case {
  const char *name;
  Model model;
  double objective;
  std::vector<double> x;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

std::vector<Case> cases() {
  const double r2 = std::sqrt(2.0);
  std::vector<Case> v;
  // Free columns: the first rounds run inside an artificial box.
  v.push_back({"DiscFree",
               with(cols({1, 1}, {-kInf, -kInf}, {kInf, kInf}),
                    [](Model &m) {
                      m.rows = {{'L', 1.0, {}}};
                      m.qrows = {{0, 0, 0, 1.0}, {0, 1, 1, 1.0}};
                    }),
               -r2, {-1 / r2, -1 / r2}});
  // A >= row with a concave part, maximised, with a linear part in the row:
  // x + y - x^2 - y^2 >= -1.5, i.e. (x-1/2)^2 + (y-1/2)^2 <= 2.
  v.push_back({"ConcaveGreaterMax",
               with(cols({1, 1}, {-10, -10}, {10, 10}, "", -1),
                    [](Model &m) {
                      m.rows = {{'G', -1.5, {{0, 1}, {1, 1}}}};
                      m.qrows = {{0, 0, 0, -1.0}, {0, 1, 1, -1.0}};
                    }),
               3.0, {1.5, 1.5}});
  // Quadratic objective and row: min (x-2)^2 + (y-2)^2 over x^2 + y^2 <= 2.
  v.push_back({"QpObjectiveAndRow",
               with(cols({-4, -4}, {-5, -5}, {5, 5}),
                    [](Model &m) {
                      m.constant = 8.0;
                      m.q = {{0, 0, 2.0}, {1, 1, 2.0}};
                      m.rows = {{'L', 2.0, {}}};
                      m.qrows = {{0, 0, 0, 1.0}, {0, 1, 1, 1.0}};
                    }),
               2.0, {1.0, 1.0}});
  // Mixed integer: max x + 2y, y integer, x^2 + y^2 <= 10: y = 3, x = 1.
  v.push_back({"MixedInteger",
               with(cols({1, 2}, {0, 0}, {kInf, 10}, "CI", -1),
                    [](Model &m) {
                      m.rows = {{'L', 10.0, {}}, {'L', 20.0, {{0, 1}, {1, 1}}}};
                      m.qrows = {{0, 0, 0, 1.0}, {0, 1, 1, 1.0}};
                    }),
               7.0, {1.0, 3.0}});
  // A quadratic objective with integer columns goes through the same cuts:
  // min x^2 - 2.8x + y^2 - 4y, x + y <= 3, both integer: x = 1, y = 2.
  v.push_back({"IntegerQuadraticObjective",
               with(cols({-2.8, -4}, {0, 0}, {10, 10}, "II"),
                    [](Model &m) {
                      m.q = {{0, 0, 2.0}, {1, 1, 2.0}};
                      m.rows = {{'L', 3.0, {{0, 1}, {1, 1}}}};
                    }),
               -5.8, {1.0, 2.0}});
  // An off-diagonal term that is convex with the diagonal: x^2 + xy + y^2 <= 3
  // (x'Qx with Q = [[1, 1/2], [1/2, 1]]); max x + y at x = y = 1.
  v.push_back({"CrossTerm",
               with(cols({1, 1}, {-kInf, -kInf}, {kInf, kInf}, "", -1),
                    [](Model &m) {
                      m.rows = {{'L', 3.0, {}}};
                      m.qrows = {{0, 0, 0, 1.0}, {0, 0, 1, 0.5}, {0, 1, 1, 1.0}};
                    }),
               2.0, {1.0, 1.0}});
  return v;
}

class Qcqp : public ::testing::TestWithParam<Case> {};

TEST_P(Qcqp, ReachesTheKnownOptimum) {
  const Case &c = GetParam();
  Prob p;
  load(p, c.model);
  int ss = -1, sol = -1;
  ASSERT_EQ(ZRNXoptimize(p, "", &ss, &sol), 0) << probError(p);
  EXPECT_EQ(ss, kCompleted);
  EXPECT_EQ(sol, kSolOptimal);
  double obj = NAN;
  ASSERT_EQ(ZRNXcalcobjective(p, nullptr, &obj), 0) << probError(p);
  EXPECT_NEAR(obj, c.objective, 1e-5);
  std::vector<double> x(c.x.size()), slack(c.model.rows.size());
  ASSERT_EQ(ZRNXgetlpsol(p, x.data(), slack.data(), nullptr, nullptr), 0) << probError(p);
  // Along a curved row the point moves with the square root of the
  // violation allowed, so positions are checked more loosely than values.
  for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], c.x[j], 1e-3) << "column " << j;
  // Every row holds within the feasibility tolerance, quadratic part included.
  for (size_t i = 0; i < slack.size(); ++i) {
    char t = c.model.rows[i].type;
    if (t == 'L') {
      EXPECT_GE(slack[i], -1e-6) << "row " << i;
    } else if (t == 'G') {
      EXPECT_LE(slack[i], 1e-6) << "row " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, Qcqp, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The multiplier of a quadratic row makes the reduced costs vanish at an
// interior optimum of free columns: 1 - y * 2x = 0 at x = -1/sqrt(2).
TEST(QcqpDuals, QuadraticRowMultiplierBalancesTheObjective) {
  Prob p;
  load(p, cases()[0].model);
  ASSERT_EQ(ZRNXlpoptimize(p, ""), 0) << probError(p);
  double dual = 0, dj[2] = {1, 1};
  ASSERT_EQ(ZRNXgetlpsol(p, nullptr, nullptr, &dual, dj), 0) << probError(p);
  EXPECT_NEAR(dual, -1 / std::sqrt(2.0), 1e-3);
  EXPECT_NEAR(dj[0], 0.0, 1e-3);
  EXPECT_NEAR(dj[1], 0.0, 1e-3);
}

struct StatusCase {
  const char *name;
  Model model;
  int solstatus;
  double objective;  // when optimal
};

void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.name; }

std::vector<StatusCase> statusCases() {
  auto quad = [](std::vector<double> obj, std::vector<double> lb, double rhs, std::vector<std::pair<int, double>> lin,
                 std::vector<std::tuple<int, int, int, double>> q) {
    Model m = cols(std::move(obj), lb, std::vector<double>(lb.size(), kInf));
    m.rows = {{'L', rhs, std::move(lin)}};
    m.qrows = std::move(q);
    return m;
  };
  return {
      // x >= 2 with x^2 <= 1.
      {"Infeasible", quad({1}, {2}, 1.0, {}, {{0, 0, 0, 1.0}}), kSolInfeasible, 0.0},
      // min x with x^2 - y <= 1, y free: x goes to minus infinity with y.
      {"UnboundedAlongTheRow", quad({1, 0}, {-kInf, -kInf}, 1.0, {{1, -1.0}}, {{0, 0, 0, 1.0}}), kSolUnbounded,
       0.0},
      // min x with x^2 <= 4e12: the optimum lies far outside the first box.
      {"OptimumBeyondTheFirstBox", quad({1}, {-kInf}, 4e12, {}, {{0, 0, 0, 1.0}}), kSolOptimal, -2e6},
      // min y (y >= 0) with x^2 - z <= 1 over free x, z: columns that the
      // objective does not see may rest at the box.
      {"FreeColumnsOutsideTheObjective", quad({0, 1, 0}, {-kInf, 0, -kInf}, 1.0, {{2, -1.0}}, {{0, 0, 0, 1.0}}),
       kSolOptimal, 0.0},
  };
}

class QcqpStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(QcqpStatus, EndsWithTheRightStatus) {
  const StatusCase &c = GetParam();
  Prob p;
  load(p, c.model);
  int ss = -1, sol = -1;
  ASSERT_EQ(ZRNXoptimize(p, "", &ss, &sol), 0) << probError(p);
  EXPECT_EQ(ss, kCompleted);
  EXPECT_EQ(sol, c.solstatus);
  if (c.solstatus == kSolOptimal) {
    double obj = NAN;
    ASSERT_EQ(ZRNXcalcobjective(p, nullptr, &obj), 0) << probError(p);
    EXPECT_NEAR(obj, c.objective, 1e-6 * std::max(1.0, std::fabs(c.objective)));
  }
}

INSTANTIATE_TEST_SUITE_P(Models, QcqpStatus, ::testing::ValuesIn(statusCases()),
                         [](const ::testing::TestParamInfo<StatusCase> &i) { return std::string(i.param.name); });

struct Refused {
  const char *name;
  Model model;
  const char *message;
};

void PrintTo(const Refused &c, std::ostream *os) { *os << c.name; }

std::vector<Refused> refused() {
  auto one = [](char type, std::vector<std::tuple<int, int, int, double>> q) {
    Model m = cols({1, 1}, {-5, -5}, {5, 5});
    m.rows = {{type, 1.0, {}}};
    m.qrows = std::move(q);
    return m;
  };
  return {
      {"ConcaveLessEqual", one('L', {{0, 0, 0, -1.0}}), "Row 'R0' has a quadratic part that is not convex"},
      {"ConvexGreaterEqual", one('G', {{0, 0, 0, 1.0}}), "Row 'R0' has a quadratic part that is not concave"},
      {"Indefinite", one('L', {{0, 0, 1, 1.0}}), "Row 'R0' has a quadratic part that is not convex"},
      {"IndefiniteWithDiagonal", one('L', {{0, 0, 0, 1.0}, {0, 0, 1, 2.0}, {0, 1, 1, 1.0}}),
       "Row 'R0' has a quadratic part that is not convex"},
      {"Equality", one('E', {{0, 0, 0, 1.0}}), "Row 'R0' has a quadratic part and limits on both sides"},
      {"Indicator",
       with(one('L', {{0, 0, 0, 1.0}}),
            [](Model &m) {
              m.types = "CB";
              m.indicators = {{0, 1, 1}};
            }),
       "Row 'R0' has an indicator and a quadratic part"},
  };
}

class QcqpRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(QcqpRefused, FailsWithAMessageNamingTheRow) {
  const Refused &c = GetParam();
  Prob p;
  load(p, c.model);
  int ss = -1;
  EXPECT_NE(ZRNXoptimize(p, "", &ss, nullptr), 0);
  EXPECT_NE(probError(p).find(c.message), std::string::npos) << probError(p);
}

INSTANTIATE_TEST_SUITE_P(Cases, QcqpRefused, ::testing::ValuesIn(refused()),
                         [](const ::testing::TestParamInfo<Refused> &i) { return std::string(i.param.name); });

}  // namespace
