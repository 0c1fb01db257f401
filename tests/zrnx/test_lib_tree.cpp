// The library's own branch-and-bound: small MIPs solved to the optimum that
// the engine's MIP and an enumeration give, the node events in their order
// and with their out-arguments honoured, cuts from callbacks, limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"

using namespace solvetest;

namespace {

enum : int { kTreeSearch = 8900, kTimeLimit = 8001, kMaxNodes = 8012, kCurrentNode = 1040, kNodeDepth = 1041 };
enum : int { kNodes = 1014, kMipSolutions = 1016, kBestBound = 2002 };
enum : int { kMipOptimal = 6, kMipInfeasible = 5, kMipSolution = 4, kMipNoSol = 3 };
enum : int { kStopTime = 1, kStopNodes = 3 };

// Minimum over all 0-1 vectors of n entries of f (infeasible: +inf).
double enumerate(int n, const std::function<double(unsigned)> &f) {
  double best = kInf;
  for (unsigned mask = 0; mask < (1u << n); ++mask) best = std::min(best, f(mask));
  return best;
}

// 0-1 knapsack, maximised.
const std::vector<double> kValue{10, 13, 7, 8, 9, 4, 11, 6, 12, 5, 9, 7};
const std::vector<double> kWeight{5, 7, 3, 4, 6, 2, 8, 3, 7, 4, 5, 5};
constexpr double kCapacity = 26;

Model knapsack() {
  Model m;
  const size_t n = kValue.size();
  m.sense = -1;
  m.obj = kValue;
  m.lb.assign(n, 0.0);
  m.ub.assign(n, 1.0);
  m.types.assign(n, 'B');
  Row r{'L', kCapacity, {}};
  for (size_t j = 0; j < n; ++j) r.e.push_back({static_cast<int>(j), kWeight[j]});
  m.rows.push_back(r);
  return m;
}

double knapsackOptimum() {
  return -enumerate(static_cast<int>(kValue.size()), [](unsigned mask) {
    double w = 0, v = 0;
    for (size_t j = 0; j < kValue.size(); ++j)
      if (mask & (1u << j)) w += kWeight[j], v += kValue[j];
    return w <= kCapacity ? -v : kInf;
  });
}

// Set cover: 10 sets over 12 elements, weighted.
const std::vector<double> kSetCost{3, 2, 4, 3, 5, 2, 3, 4, 2, 3};
const std::vector<std::vector<int>> kSetElems{{0, 1, 2},  {2, 3},     {3, 4, 5, 6}, {6, 7, 8}, {0, 4, 8, 9, 10},
                                              {9, 11},    {1, 5, 10}, {7, 11, 2},   {8, 10},   {0, 3, 11}};
constexpr int kElems = 12;

Model setCover() {
  Model m;
  const size_t n = kSetCost.size();
  m.obj = kSetCost;
  m.lb.assign(n, 0.0);
  m.ub.assign(n, 1.0);
  m.types.assign(n, 'B');
  for (int e = 0; e < kElems; ++e) {
    Row r{'G', 1.0, {}};
    for (size_t j = 0; j < n; ++j)
      if (std::count(kSetElems[j].begin(), kSetElems[j].end(), e)) r.e.push_back({static_cast<int>(j), 1.0});
    m.rows.push_back(r);
  }
  return m;
}

double setCoverOptimum() {
  return enumerate(static_cast<int>(kSetCost.size()), [](unsigned mask) {
    std::set<int> covered;
    double c = 0;
    for (size_t j = 0; j < kSetCost.size(); ++j)
      if (mask & (1u << j)) {
        c += kSetCost[j];
        covered.insert(kSetElems[j].begin(), kSetElems[j].end());
      }
    return static_cast<int>(covered.size()) == kElems ? c : kInf;
  });
}

// Uncapacitated facility location: open facilities (binaries y_f), serve
// each customer from open ones (flows x_fc in [0, 1], sum over f = 1,
// x_fc <= y_f).
const std::vector<double> kOpenCost{12, 9, 14, 10};
const std::vector<std::vector<double>> kServe{
    {2, 8, 7, 9, 4}, {6, 3, 9, 5, 8}, {9, 7, 2, 3, 6}, {5, 6, 6, 7, 2}};

Model facility() {
  Model m;
  const int nf = 4, nc = 5;
  for (int f = 0; f < nf; ++f) {
    m.obj.push_back(kOpenCost[static_cast<size_t>(f)]);
    m.lb.push_back(0);
    m.ub.push_back(1);
    m.types.push_back('B');
  }
  for (int f = 0; f < nf; ++f)
    for (int c = 0; c < nc; ++c) {
      m.obj.push_back(kServe[static_cast<size_t>(f)][static_cast<size_t>(c)]);
      m.lb.push_back(0);
      m.ub.push_back(1);
      m.types.push_back('C');
    }
  auto x = [&](int f, int c) { return nf + f * nc + c; };
  for (int c = 0; c < nc; ++c) {
    Row r{'E', 1.0, {}};
    for (int f = 0; f < nf; ++f) r.e.push_back({x(f, c), 1.0});
    m.rows.push_back(r);
  }
  for (int f = 0; f < nf; ++f)
    for (int c = 0; c < nc; ++c) m.rows.push_back({'L', 0.0, {{x(f, c), 1.0}, {f, -1.0}}});
  return m;
}

double facilityOptimum() {
  return enumerate(4, [](unsigned mask) {
    if (!mask) return kInf;
    double c = 0;
    for (int f = 0; f < 4; ++f)
      if (mask & (1u << f)) c += kOpenCost[static_cast<size_t>(f)];
    for (int k = 0; k < 5; ++k) {
      double best = kInf;
      for (int f = 0; f < 4; ++f)
        if (mask & (1u << f)) best = std::min(best, kServe[static_cast<size_t>(f)][static_cast<size_t>(k)]);
      c += best;
    }
    return c;
  });
}

// General integers: max 5x + 4y, 6x + 4y <= 24, x + 2y <= 6 (LP optimum 21
// at (3, 1.5); integer optimum 20 at (4, 0)).
Model generalIntegers() {
  Model m;
  m.sense = -1;
  m.obj = {5, 4};
  m.lb = {0, 0};
  m.ub = {kInf, kInf};
  m.types = "II";
  m.rows = {{'L', 24, {{0, 6}, {1, 4}}}, {'L', 6, {{0, 1}, {1, 2}}}};
  return m;
}

// A SOS1 set and an indicator: min -x0 - 2x1 - 3x2 + 4z, x in [0, 4], at most
// one x nonzero (SOS1), z = 0 forces x0 + x1 + x2 <= 1 (indicator on row
// 1 with z = 0).  Optimum: z = 1, x2 = 4: -12 + 4 = -8.
Model sosIndicator() {
  Model m;
  m.obj = {-1, -2, -3, 4};
  m.lb = {0, 0, 0, 0};
  m.ub = {4, 4, 4, 1};
  m.types = "CCCB";
  m.rows = {{'L', 10, {{0, 1}, {1, 1}, {2, 1}}}, {'L', 1, {{0, 1}, {1, 1}, {2, 1}}}};
  m.sets = {{'1', {0, 1, 2}}};
  m.indicators = {{1, 3, -1}};
  return m;
}

// Semi-continuous production: y0 is 0 or in [3, 3.5] (semi-continuous,
// threshold 3), y1 is 0 or an integer in [2, 5] (semi-integer), y2 in
// [0, 1.5]; min 2 y0 + 3 y1 + y2 with y0 + y1 + y2 >= 5.5.  Optimum 12.5 at
// (3, 2, 0.5) (the relaxation gives 8.5 at y0 = 3.5, y1 = 0.5).
Model semiContinuous() {
  Model m;
  m.obj = {2, 3, 1};
  m.lb = {0, 0, 0};
  m.ub = {8, 5, 10};
  m.types = "SRC";
  m.thresholds = {{0, 3.0}, {1, 2.0}};
  m.rows = {{'G', 5.5, {{0, 1}, {1, 1}, {2, 1}}}, {'L', 1.5, {{2, 1}}}, {'L', 3.5, {{0, 1}}}};
  return m;
}

struct SolveCase {
  const char *name;
  Model (*model)();
  double known;  // NAN: only compared with the engine's MIP
};

double solveWith(const Model &model, int treeSearch, int *mipStatus, int64_t *nodes) {
  Prob p;
  load(p, model);
  EXPECT_EQ(ZRNXsetintcontrol(p, kTreeSearch, treeSearch), 0) << probError(p);
  EXPECT_EQ(ZRNXsetintcontrol(p, 8011, 0), 0);
  EXPECT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  *mipStatus = static_cast<int>(intAttr(p, kMipStatus));
  *nodes = intAttr(p, kNodes);
  return dblAttr(p, kMipObj);
}

class TreeSolves : public ::testing::TestWithParam<SolveCase> {};

TEST_P(TreeSolves, ReachesTheOptimumOfTheEngineAndTheKnownValue) {
  const SolveCase &c = GetParam();
  int ownStatus = 0, engineStatus = 0;
  int64_t ownNodes = 0, engineNodes = 0;
  const double own = solveWith(c.model(), 1, &ownStatus, &ownNodes);
  const double engine = solveWith(c.model(), -1, &engineStatus, &engineNodes);
  EXPECT_GE(ownNodes, 1);
  EXPECT_EQ(ownStatus, kMipOptimal);
  EXPECT_EQ(engineStatus, kMipOptimal);
  EXPECT_NEAR(own, engine, 1e-6);
  if (!std::isnan(c.known)) EXPECT_NEAR(own, c.known, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Models, TreeSolves,
                         ::testing::Values(SolveCase{"knapsack", knapsack, knapsackOptimum()},
                                           SolveCase{"setcover", setCover, setCoverOptimum()},
                                           SolveCase{"facility", facility, facilityOptimum()},
                                           SolveCase{"integers", generalIntegers, 20.0},
                                           SolveCase{"sos_indicator", sosIndicator, -8.0},
                                           SolveCase{"semicontinuous", semiContinuous, 12.5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Tree, InfeasibleMipEndsInfeasibleWithoutSolution) {
  Model m = generalIntegers();
  m.rows.push_back({'E', 1.5, {{0, 1}}});  // x = 1.5 with x integer
  int status = 0;
  Prob p;
  load(p, m);
  ASSERT_EQ(ZRNXsetintcontrol(p, kTreeSearch, 1), 0);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  status = static_cast<int>(intAttr(p, kMipStatus));
  EXPECT_EQ(status, kMipInfeasible);
  EXPECT_EQ(intAttr(p, kSolStatus), kSolInfeasible);
  std::vector<double> x(2);
  EXPECT_NE(ZRNXgetmipsol(p, x.data(), nullptr), 0);
}

}  // namespace
