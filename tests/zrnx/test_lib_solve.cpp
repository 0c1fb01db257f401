// Solving real models with the engine: the netlib LP afiro, small MIP and QP
// models, every rewritten structure, infeasible and unbounded models, and
// the results that come with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"

using namespace solvetest;

namespace {

// netlib afiro: 27 rows, 32 columns, minimum -464.7531428571.
Model afiro() {
  // Rows in file order; the objective row is separate.
  const char *rowNames[] = {"R09", "R10", "X05", "X21", "R12", "R13", "X17", "X18", "X19",
                            "X20", "R19", "R20", "X27", "X44", "R22", "R23", "X40", "X41",
                            "X42", "X43", "X45", "X46", "X47", "X48", "X49", "X50", "X51"};
  // Each character pairs with the rowNames entry at the same position, so R09 and R10 are equality
  // rows and X05 and X21 are less-or-equal rows. The 27 letters must stay in step with the 27
  // names and with the row loop bound below.
  const char rowTypes[] = "EELLEELLLLEELLEELLLLLLLLLLL";
  // A column in the column-wise table form: the coefficients are keyed by row name and are placed
  // into rows further down.
  struct Col {
    const char *name;
    std::vector<std::pair<const char *, double>> e;  // "COST" is the objective
  };
  // Columns get their index from their position in this vector, so X01 is column 0 and X39 is
  // column 31. The column names skip the labels that are used as row names.
  const std::vector<Col> cols = {
      {"X01", {{"X48", .301}, {"R09", -1}, {"R10", -1.06}, {"X05", 1}}},
      {"X02", {{"X21", -1}, {"R09", 1}, {"COST", -.4}}},
      {"X03", {{"X46", -1}, {"R09", 1}}},
      {"X04", {{"X50", 1}, {"R10", 1}}},
      {"X06", {{"X49", .301}, {"R12", -1}, {"R13", -1.06}, {"X17", 1}}},
      {"X07", {{"X49", .313}, {"R12", -1}, {"R13", -1.06}, {"X18", 1}}},
      {"X08", {{"X49", .313}, {"R12", -1}, {"R13", -.96}, {"X19", 1}}},
      {"X09", {{"X49", .326}, {"R12", -1}, {"R13", -.86}, {"X20", 1}}},
      {"X10", {{"X45", 2.364}, {"X17", -1}}},
      {"X11", {{"X45", 2.386}, {"X18", -1}}},
      {"X12", {{"X45", 2.408}, {"X19", -1}}},
      {"X13", {{"X45", 2.429}, {"X20", -1}}},
      {"X14", {{"X21", 1.4}, {"R12", 1}, {"COST", -.32}}},
      {"X15", {{"X47", -1}, {"R12", 1}}},
      {"X16", {{"X51", 1}, {"R13", 1}}},
      {"X22", {{"X46", .109}, {"R19", -1}, {"R20", -.43}, {"X27", 1}}},
      {"X23", {{"X44", -1}, {"R19", 1}, {"COST", -.6}}},
      {"X24", {{"X48", -1}, {"R19", 1}}},
      {"X25", {{"X45", -1}, {"R19", 1}}},
      {"X26", {{"X50", 1}, {"R20", 1}}},
      {"X28", {{"X47", .109}, {"R22", -.43}, {"R23", 1}, {"X40", 1}}},
      {"X29", {{"X47", .108}, {"R22", -.43}, {"R23", 1}, {"X41", 1}}},
      {"X30", {{"X47", .108}, {"R22", -.39}, {"R23", 1}, {"X42", 1}}},
      {"X31", {{"X47", .107}, {"R22", -.37}, {"R23", 1}, {"X43", 1}}},
      {"X32", {{"X45", 2.191}, {"X40", -1}}},
      {"X33", {{"X45", 2.219}, {"X41", -1}}},
      {"X34", {{"X45", 2.249}, {"X42", -1}}},
      {"X35", {{"X45", 2.279}, {"X43", -1}}},
      {"X36", {{"X44", 1.4}, {"R23", -1}, {"COST", -.48}}},
      {"X37", {{"X49", -1}, {"R23", 1}}},
      {"X38", {{"X51", 1}, {"R22", 1}}},
      {"X39", {{"R23", 1}, {"COST", 10}}},
  };
  // Only rows with a nonzero right-hand side appear here. Every other row gets 0 in the loop
  // below.
  const std::map<std::string, double> rhs = {{"X50", 310}, {"X51", 300}, {"X05", 80}, {"X17", 80},
                                             {"X27", 500}, {"R23", 44},  {"X40", 500}};
  // Maps each row name to its position, so that column entries, which are keyed by name, land in
  // the right row.
  std::map<std::string, int> rowIndex;
  Model m;
  for (int i = 0; i < 27; ++i) {
    rowIndex[rowNames[i]] = i;
    auto it = rhs.find(rowNames[i]);
    // Each row starts as its type, its right-hand side and an empty coefficient list. The column
    // loop then fills the list.
    m.rows.push_back({rowTypes[i], it == rhs.end() ? 0.0 : it->second, {}});
  }
  for (size_t j = 0; j < cols.size(); ++j) {
    double c = 0.0;
    // A column with no "COST" entry keeps c = 0; X01 is one such column.
    for (auto [row, v] : cols[j].e) {
      if (std::string(row) == "COST") c = v;
      else m.rows[static_cast<size_t>(rowIndex.at(row))].e.push_back({static_cast<int>(j), v});
    }
    // obj, lb and ub are parallel per-column vectors. Every afiro column is nonnegative and has no
    // upper bound.
    m.obj.push_back(c);
    m.lb.push_back(0.0);
    m.ub.push_back(kInf);
  }
  return m;
}

// Every afiro check compares against this value with an absolute tolerance of 1e-6.
constexpr double kAfiroOpt = -464.7531428571;

// ---- afiro with every LP algorithm ---------------------------------------------

class Afiro : public ::testing::TestWithParam<const char *> {};

// The same checks run for each flag string in the instantiation below. Every algorithm must
// therefore agree on the optimum, the statuses, and the duals and reduced costs that the solution
// carries.
TEST_P(Afiro, SolvesToTheKnownOptimumWithConsistentDuals) {
  Prob p;
  Model m = afiro();
  load(p, m);
  // Capture covers only the solve, so any output the library writes during optimisation fails the
  // check on out.
  testing::internal::CaptureStdout();
  // Both statuses start at -1, so a call that never writes them cannot pass the checks that
  // follow.
  int solvestatus = -1, solstatus = -1;
  int rc = ZRNXoptimize(p, GetParam(), &solvestatus, &solstatus);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0) << probError(p);
  EXPECT_EQ(out, "") << "the library wrote to stdout";
  EXPECT_EQ(solvestatus, kCompleted);
  EXPECT_EQ(solstatus, kSolOptimal);
  EXPECT_EQ(intAttr(p, kSolveStatus), kCompleted);
  EXPECT_EQ(intAttr(p, kSolStatus), kSolOptimal);
  EXPECT_EQ(intAttr(p, kLpStatus), 1);
  EXPECT_NEAR(dblAttr(p, kLpObj), kAfiroOpt, 1e-6);

  // For afiro, n is 32 columns and rws is 27 rows. Each output array below is sized to match.
  const size_t n = m.obj.size(), rws = m.rows.size();
  std::vector<double> x(n), slack(rws), dual(rws), dj(n);
  ASSERT_EQ(ZRNXgetlpsol(p, x.data(), slack.data(), dual.data(), dj.data()), 0) << probError(p);
  double obj = 0;
  // Recomputing the objective from the returned x checks the point itself, not just the reported
  // attribute.
  ASSERT_EQ(ZRNXcalcobjective(p, x.data(), &obj), 0) << probError(p);
  EXPECT_NEAR(obj, kAfiroOpt, 1e-6);
  // Complementary slackness: a row with slack has no dual, a column off its
  // bound (all lower bounds are 0 here) has no reduced cost.
  for (size_t i = 0; i < rws; ++i) EXPECT_NEAR(slack[i] * dual[i], 0.0, 1e-6) << "row " << i;
  // The products allow 1e-6 of absolute error, so tiny nonzero values on both sides still pass.
  for (size_t j = 0; j < n; ++j) EXPECT_NEAR(x[j] * dj[j], 0.0, 1e-6) << "column " << j;
  // Dual feasibility for a minimisation: L rows have duals <= 0, reduced
  // costs at lower bounds are >= 0.
  for (size_t i = 0; i < rws; ++i) {
    // Only 'L' rows are given a sign condition. Equality rows may have duals of either sign and
    // are skipped.
    if (m.rows[i].type == 'L') {
      EXPECT_LE(dual[i], 1e-9) << "row " << i;
    }
  }
  for (size_t j = 0; j < n; ++j) EXPECT_GE(dj[j], -1e-9) << "column " << j;
  // The duals reproduce the reduced costs, and the objective equals b'y.
  std::vector<double> dj2(n);
  // The reduced costs are recomputed from the returned duals and x. Agreement to 1e-7 ties the
  // reported dj to the reported duals.
  ASSERT_EQ(ZRNXcalcreducedcosts(p, dual.data(), x.data(), dj2.data()), 0) << probError(p);
  for (size_t j = 0; j < n; ++j) EXPECT_NEAR(dj[j], dj2[j], 1e-7);
  double by = 0;
  // The dual objective shrinks to b'y only because every lower bound is 0 and no upper bound is
  // finite. Nonzero finite bounds would add bound terms to this sum.
  for (size_t i = 0; i < rws; ++i) by += m.rows[i].rhs * dual[i];
  EXPECT_NEAR(by, kAfiroOpt, 1e-6);
  double dinf = -1;
  // The value computed from the returned x and duals must stay below 1e-7.
  ASSERT_EQ(ZRNXcalcsolinfo(p, x.data(), dual.data(), 2, &dinf), 0) << probError(p);
  EXPECT_LT(dinf, 1e-7);
  int npv = -1, nps = -1, nds = -1, ndv = -1;
  // Only the four counts are requested, and their total must be zero at the optimum.
  ASSERT_EQ(ZRNXgetinfeas(p, &npv, &nps, &nds, &ndv, nullptr, nullptr, nullptr, nullptr), 0) << probError(p);
  EXPECT_EQ(npv + nps + nds + ndv, 0);
}

// The suite runs the whole test once for each string: once with no flag and once each with "p",
// "d" and "b".
INSTANTIATE_TEST_SUITE_P(Algorithms, Afiro, ::testing::Values("", "p", "d", "b"));

// Maximising -c'x has the same optimal x as minimising c'x. The optimum becomes +464.753... and
// b'y must follow it.
TEST(SolveDuals, MaximisingGivesDualsOfTheMaximisation) {
  // max -c'x over afiro: the same point, the objective and duals negated.
  Prob p;
  Model m = afiro();
  for (double &c : m.obj) c = -c;
  // Costs and sense have to change together. Negating only the costs would minimise -c'x, which is
  // a different problem.
  m.sense = -1;
  load(p, m);
  ASSERT_EQ(ZRNXoptimize(p, "", nullptr, nullptr), 0) << probError(p);
  EXPECT_NEAR(dblAttr(p, kLpObj), -kAfiroOpt, 1e-6);
  std::vector<double> x(m.obj.size()), dual(m.rows.size());
  ASSERT_EQ(ZRNXgetlpsol(p, x.data(), nullptr, dual.data(), nullptr), 0) << probError(p);
  double by = 0, dinf = -1;
  for (size_t i = 0; i < m.rows.size(); ++i) by += m.rows[i].rhs * dual[i];
  EXPECT_NEAR(by, -kAfiroOpt, 1e-6);
  // Here x and the duals are passed as null, unlike in the afiro test. The call must still succeed
  // and give a value below 1e-7.
  ASSERT_EQ(ZRNXcalcsolinfo(p, nullptr, nullptr, 2, &dinf), 0) << probError(p);
  EXPECT_LT(dinf, 1e-7);
  int nds = -1, ndv = -1;
  // Only the two dual counts are requested. After a maximisation the duals must still count as
  // feasible, which shows the sign conventions follow the sense.
  ASSERT_EQ(ZRNXgetinfeas(p, nullptr, nullptr, &nds, &ndv, nullptr, nullptr, nullptr, nullptr), 0) << probError(p);
  EXPECT_EQ(nds + ndv, 0);
}

// The test solves with "d", reads the basis back, reloads it and solves again. Starting from an
// optimal basis, the second solve must take zero simplex iterations.
TEST(SolveBasis, ReloadedOptimalBasisNeedsNoIterations) {
  Prob p;
  Model m = afiro();
  load(p, m);
  ASSERT_EQ(ZRNXoptimize(p, "d", nullptr, nullptr), 0) << probError(p);
  std::vector<int> rs(m.rows.size()), cs(m.obj.size());
  ASSERT_EQ(ZRNXgetbasis(p, rs.data(), cs.data()), 0) << probError(p);
  // A basis has one basic variable per row. The test counts the entries equal to 1 across rows and
  // columns, and that count must equal the 27 rows.
  EXPECT_EQ(std::count(rs.begin(), rs.end(), 1) + std::count(cs.begin(), cs.end(), 1),
            static_cast<long>(m.rows.size()));
  int r3 = -1, c3 = -1;
  // Row 3 and column 3 are fetched one at a time and must match what the bulk call returned.
  ASSERT_EQ(ZRNXgetbasisval(p, 3, 3, &r3, &c3), 0) << probError(p);
  EXPECT_EQ(r3, rs[3]);
  EXPECT_EQ(c3, cs[3]);
  ASSERT_EQ(ZRNXsetintcontrol(p, 8005, 0), 0) << probError(p);  // presolve off keeps the basis in use
  // The basis is loaded after presolve is switched off and before the second solve, so that solve
  // starts from the optimum.
  ASSERT_EQ(ZRNXloadbasis(p, rs.data(), cs.data()), 0) << probError(p);
  ASSERT_EQ(ZRNXoptimize(p, "d", nullptr, nullptr), 0) << probError(p);
  EXPECT_NEAR(dblAttr(p, kLpObj), kAfiroOpt, 1e-6);
  EXPECT_EQ(intAttr(p, kSimplexIters), 0);
}

// ---- small models with known optima ---------------------------------------------

struct Case {
  // This name is used both as the gtest test name and in failure printouts.
  const char *name;
  Model model;
  // The known optimal objective, compared with a tolerance of 1e-6.
  double optimum;
  // This list may be empty when the optimal point is not unique. SmallMip is an example: (2,2) and
  // (3,1) both reach 4.
  std::vector<std::pair<int, double>> values;  // columns with known values
};

// This gives gtest a readable parameter in failure messages instead of a raw byte dump of the
// Model.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Known : public ::testing::TestWithParam<Case> {};

// Each table case is solved with default flags. The number of entities decides whether MIP or LP
// attributes and solution calls are used.
TEST_P(Known, ReachesTheKnownOptimum) {
  const Case &c = GetParam();
  Prob p;
  load(p, c.model);
  int solvestatus = -1, solstatus = -1;
  ASSERT_EQ(ZRNXoptimize(p, "", &solvestatus, &solstatus), 0) << probError(p);
  EXPECT_EQ(solvestatus, kCompleted);
  // This is an ASSERT because, without an optimal status, the solution reads below have no
  // meaning.
  ASSERT_EQ(solstatus, kSolOptimal);
  const size_t n = c.model.obj.size(), rws = c.model.rows.size();
  std::vector<double> x(n), slack(rws);
  // Any nonzero value among these four integer attributes sends the case down the MIP route. A
  // total of zero uses the LP objective and solution call.
  int64_t entities = intAttr(p, 1032) + intAttr(p, 1004) + intAttr(p, 1325) + intAttr(p, 1327);
  if (entities > 0) {
    EXPECT_EQ(intAttr(p, kMipStatus), 6);
    EXPECT_NEAR(dblAttr(p, kMipObj), c.optimum, 1e-6);
    ASSERT_EQ(ZRNXgetmipsol(p, x.data(), slack.data()), 0) << probError(p);
  } else {
    EXPECT_NEAR(dblAttr(p, kLpObj), c.optimum, 1e-6);
    ASSERT_EQ(ZRNXgetlpsol(p, x.data(), slack.data(), nullptr, nullptr), 0) << probError(p);
  }
  // Only the listed columns are checked, each to 1e-6.
  for (auto [j, v] : c.values) EXPECT_NEAR(x[static_cast<size_t>(j)], v, 1e-6) << "column " << j;
  double obj = 0;
  // The objective computed from x must include the model constant. For ObjectiveConstant that
  // makes it 7, not 2.
  ASSERT_EQ(ZRNXcalcobjective(p, x.data(), &obj), 0) << probError(p);
  EXPECT_NEAR(obj, c.optimum, 1e-6);
  std::vector<double> slack2(rws);
  // Slacks recomputed from x must match the returned slacks to 1e-9, which is tighter than the
  // objective tolerance.
  ASSERT_EQ(ZRNXcalcslacks(p, x.data(), slack2.data()), 0) << probError(p);
  for (size_t i = 0; i < rws; ++i) EXPECT_NEAR(slack[i], slack2[i], 1e-9);
}

// Column shorthands for the table.
Model cols(std::vector<double> obj, std::vector<double> lb, std::vector<double> ub, std::string types = "",
           int sense = 1) {
  // This builds a model with only column data. The default sense is 1 (minimise); the maximising
  // cases pass -1. Rows and other structures are added afterwards through with().
  Model m;
  m.obj = std::move(obj);
  m.lb = std::move(lb);
  m.ub = std::move(ub);
  m.types = std::move(types);
  m.sense = sense;
  return m;
}

// with takes the model by value, applies f and returns the changed copy. This lets each table
// entry be built in a single expression.
template <class F>
Model with(Model m, F f) {
  f(m);
  return m;
}

// The table is built once for the instantiation. Each optimum is derived in the comment above its
// entry.
std::vector<Case> knownCases() {
  std::vector<Case> v;
  // max x + y, -x + y <= 1, 3x + 2y <= 12, 2x + 3y <= 12, integers: the LP
  // relaxation reaches 4.8, the integers 4.
  v.push_back({"SmallMip",
               with(cols({1, 1}, {0, 0}, {kInf, kInf}, "II", -1),
                    [](Model &m) {
                      // The relaxation's optimum lies where 3x + 2y = 12 meets 2x + 3y = 12, at x
                      // = y = 2.4, so the sum is 4.8.
                      m.rows = {{'L', 1, {{0, -1}, {1, 1}}}, {'L', 12, {{0, 3}, {1, 2}}}, {'L', 12, {{0, 2}, {1, 3}}}};
                    }),
               4.0,
               {}});
  // min 2x + 5 with x >= 1: the reported objective includes the constant.
  v.push_back({"ObjectiveConstant",
               with(cols({2}, {0}, {kInf}),
                    [](Model &m) {
                      // At x = 1 the linear part is 2, and adding the constant 5 gives 7.
                      m.constant = 5.0;
                      m.rows = {{'G', 1, {{0, 1}}}};
                    }),
               7.0,
               {{0, 1.0}}});
  // min (x-1)^2 + (y-2)^2 - 5 = x^2 + y^2 - 2x - 4y, x + y <= 2: (0.5, 1.5).
  v.push_back({"ConvexQp",
               with(cols({-2, -4}, {-kInf, -kInf}, {kInf, kInf}),
                    [](Model &m) {
                      m.rows = {{'L', 2, {{0, 1}, {1, 1}}}};
                      // Entries are (i, j, value). The expected -4.5 holds only if each diagonal
                      // 2.0 adds x^2 to the objective, that is, half of x'Qx: 0.25 + 2.25 - 1 - 6
                      // = -4.5 at (0.5, 1.5).
                      m.q = {{0, 0, 2.0}, {1, 1, 2.0}};
                    }),
               -4.5,
               {{0, 0.5}, {1, 1.5}}});
  // max 2a + 3b + c over [0,1]^3, a + b + c <= 1.5: 4 without the set, 3 with
  // SOS1 {a, b, c}.
  v.push_back({"Sos1",
               with(cols({2, 3, 1}, {0, 0, 0}, {1, 1, 1}, "", -1),
                    [](Model &m) {
                      m.rows = {{'L', 1.5, {{0, 1}, {1, 1}, {2, 1}}}};
                      // Without the set, b = 1 plus a = 0.5 fills the 1.5 and gives 4. With at
                      // most one nonzero, b alone gives 3, which beats a alone (2) and c alone
                      // (1).
                      m.sets = {{'1', {0, 1, 2}}};
                    }),
               3.0,
               {{1, 1.0}, {0, 0.0}, {2, 0.0}}});
  // max x1 + 3x2 + 2x3 + 4x4 over [0,1]^4, sum <= 2: 7 (x2, x4) without the
  // set, 6 (x3, x4) with SOS2.
  v.push_back({"Sos2",
               with(cols({1, 3, 2, 4}, {0, 0, 0, 0}, {1, 1, 1, 1}, "", -1),
                    [](Model &m) {
                      m.rows = {{'L', 2, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}}};
                      // The adjacent pairs give x1 + x2 = 4, x2 + x3 = 5 and x3 + x4 = 6. The
                      // non-adjacent pair x2, x4 would give 7 but is excluded.
                      m.sets = {{'2', {0, 1, 2, 3}}};
                    }),
               6.0,
               {{2, 1.0}, {3, 1.0}}});
  // max x + 5b, x <= 2 only when b = 1: b = 0, x = 10.
  v.push_back({"IndicatorOn",
               with(cols({1, 5}, {0, 0}, {10, 1}, "CB", -1),
                    [](Model &m) {
                      m.rows = {{'L', 2, {{0, 1}}}};
                      // The indicator ties row 0 to column 1. With b = 1, x <= 2 gives 2 + 5 = 7.
                      // With b = 0, x reaches its bound of 10, and 10 wins.
                      m.indicators = {{0, 1, 1}};
                    }),
               10.0,
               {{0, 10.0}, {1, 0.0}}});
  // min x + 3b, x >= 4 only when b = 0: b = 1, x = 0.
  v.push_back({"IndicatorOff",
               with(cols({1, 3}, {0, 0}, {10, 1}, "CB"),
                    [](Model &m) {
                      m.rows = {{'G', 4, {{0, 1}}}};
                      // With b = 0, x >= 4 costs 4. With b = 1, x = 0 and the cost is 3, so b = 1
                      // wins.
                      m.indicators = {{0, 1, -1}};
                    }),
               3.0,
               {{0, 0.0}, {1, 1.0}}});
  // max x - y + 6b, x = y only when b = 1 (both sides of the equality
  // rewritten): b = 1 with x = y gives 6, b = 0 would give 5.
  v.push_back({"IndicatorEquality",
               with(cols({1, -1, 6}, {0, 0, 0}, {5, 5, 1}, "CCB", -1),
                    [](Model &m) {
                      m.rows = {{'E', 0, {{0, 1}, {1, -1}}}};
                      // With b = 1, x = y, so x - y = 0 and the objective is 6. With b = 0, x = 5
                      // and y = 0 give 5.
                      m.indicators = {{0, 2, 1}};
                    }),
               6.0,
               {{2, 1.0}}});
  // r = max(x, y, 3); max r - 0.6x - 0.6y: x = y = 0, r = 3.
  v.push_back({"GenMax",
               with(cols({-0.6, -0.6, 1}, {0, 0, -10}, {5, 4, 10}, "", -1),
                    [](Model &m) { m.gens = {{0, 2, {0, 1}, {3.0}}}; }),
               3.0,
               {{2, 3.0}}});
  // r = min(x, y), x in [2,5], y in [1,4]; min r + 0.1x + 0.1y: r = 1.
  v.push_back({"GenMin",
               with(cols({0.1, 0.1, 1}, {2, 1, -10}, {5, 4, 10}),
                    [](Model &m) { m.gens = {{1, 2, {0, 1}, {}}}; }),
               1.3,
               {{2, 1.0}}});
  // r = a and b; max 2r - a - 0.5b: all 1.
  v.push_back({"GenAnd",
               with(cols({-1, -0.5, 2}, {0, 0, 0}, {1, 1, 1}, "BBB", -1),
                    [](Model &m) { m.gens = {{2, 2, {0, 1}, {}}}; }),
               0.5,
               {{2, 1.0}}});
  // r = a or b; min r - 0.6a - 0.6b: all 1.
  v.push_back({"GenOr",
               with(cols({-0.6, -0.6, 1}, {0, 0, 0}, {1, 1, 1}, "BBB"),
                    [](Model &m) { m.gens = {{3, 2, {0, 1}, {}}}; }),
               -0.2,
               {{2, 1.0}}});
  // r = |x|, x in [-4, 3]; max r - 0.5x: x = -4, r = 4.
  v.push_back({"GenAbs",
               with(cols({-0.5, 1}, {-4, 0}, {3, 10}, "", -1), [](Model &m) { m.gens = {{4, 1, {0}, {}}}; }),
               6.0,
               {{0, -4.0}, {1, 4.0}}});
  // r = f(x) through (0,2) (1,0) (2,3) (3,0.5) at x = 0.5: f = 1 (a convex
  // combination of the points alone would allow 2.25).
  v.push_back({"Pwl",
               with(cols({0, 1}, {0.5, -10}, {0.5, 10}, "", -1),
                    [](Model &m) { m.pwls = {{0, 1, {0, 1, 2, 3}, {2, 0, 3, 0.5}}}; }),
               1.0,
               {{1, 1.0}}});
  // The same beyond the last point: the last segment goes on, f(3.5) = -0.75.
  v.push_back({"PwlExtended",
               with(cols({0, 1}, {3.5, -10}, {3.5, 10}, "", -1),
                    [](Model &m) { m.pwls = {{0, 1, {0, 1, 2, 3}, {2, 0, 3, 0.5}}}; }),
               -0.75,
               {{1, -0.75}}});
  // Semi-continuous x: 0 or in [2, 5]; min x with x >= 0.5: 2.
  v.push_back({"SemiContinuous",
               with(cols({1}, {0}, {5}, "S"),
                    [](Model &m) {
                      // The threshold 2.0 is the lower end of the nonzero range. The row x >= 0.5
                      // excludes 0, so the smallest allowed value is 2.
                      m.thresholds = {{0, 2.0}};
                      m.rows = {{'G', 0.5, {{0, 1}}}};
                    }),
               2.0,
               {{0, 2.0}}});
  // Semi-integer x: 0 or an integer in [2, 5]; min x with x >= 2.5: 3.
  v.push_back({"SemiInteger",
               with(cols({1}, {0}, {5}, "R"),
                    [](Model &m) {
                      m.thresholds = {{0, 2.0}};
                      // The row x >= 2.5 excludes both 0 and 2, which leaves 3 as the smallest
                      // integer in [2, 5].
                      m.rows = {{'G', 2.5, {{0, 1}}}};
                    }),
               3.0,
               {{0, 3.0}}});
  // Partially integer x (integer up to 3): max x with x <= 2.5 gives 2, with
  // x <= 4.5 gives 4.5.
  for (double lim : {2.5, 4.5}) {
    // The name and the optimum both follow lim. Below the threshold 3, x must be an integer, so
    // 2.5 rounds down to 2. Above it, x is continuous, so 4.5 stands.
    v.push_back({lim < 3 ? "PartialIntegerLow" : "PartialIntegerHigh",
                 with(cols({1}, {0}, {10}, "P", -1),
                      [lim](Model &m) {
                        m.thresholds = {{0, 3.0}};
                        m.rows = {{'L', lim, {{0, 1}}}};
                      }),
                 lim < 3 ? 2.0 : 4.5,
                 {}});
  }
  return v;
}

// The name generator turns each case's name into the gtest test name. gtest requires these names
// to be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Models, Known, ::testing::ValuesIn(knownCases()),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// ---- multiple objectives --------------------------------------------------------

TEST(SolveMultiObjective, LexicographicByPriority) {
  // max x (objective 0) and max y (objective 1), x + y <= 4, x <= 3.
  for (int yFirst : {0, 1}) {
    Prob p;
    // Objective 0 maximises x, and the column upper bound caps it at 3.
    Model m = cols({1, 0}, {0, 0}, {3, kInf}, "", -1);
    m.rows = {{'L', 4, {{0, 1}, {1, 1}}}};
    load(p, m);
    int c1 = 1;
    double one = 1.0;
    // This adds objective 1, which is just column 1 with coefficient 1. Its priority is 5 when y
    // should lead and -5 otherwise. The expected points show objective 0 ranks between the two.
    ASSERT_EQ(ZRNXaddobj(p, 1, &c1, &one, yFirst ? 5 : -5, 1.0), 0) << probError(p);
    ASSERT_EQ(ZRNXoptimize(p, "", nullptr, nullptr), 0) << probError(p);
    std::vector<double> x(2);
    ASSERT_EQ(ZRNXgetlpsol(p, x.data(), nullptr, nullptr, nullptr), 0) << probError(p);
    // The first objective may give up its tolerance (1e-6 relative).
    EXPECT_NEAR(x[0], yFirst ? 0.0 : 3.0, 1e-5);
    // If x leads, x = 3 and then y takes the remaining 1. If y leads, y = 4 and then x must be 0.
    EXPECT_NEAR(x[1], yFirst ? 4.0 : 1.0, 1e-5);
    EXPECT_EQ(intAttr(p, 1399), 2);
    double first = 0;  // the objective of the first solve of the sequence
    ASSERT_EQ(ZRNXgetobjdblattrib(p, 0, 2010, &first), 0) << probError(p);
    // The first solve optimises only the leading objective: y alone reaches 4, and x alone reaches
    // its bound of 3.
    EXPECT_NEAR(first, yFirst ? 4.0 : 3.0, 1e-9);
    double v = 0;
    // Objective 1 is y alone, so its value must equal x[1] to 1e-9.
    ASSERT_EQ(ZRNXcalcobjn(p, 1, nullptr, &v), 0) << probError(p);
    EXPECT_NEAR(v, x[1], 1e-9);
  }
}

// ---- infeasible and unbounded -------------------------------------------------

TEST(SolveStatus, InfeasibleLpHasADualRay) {
  Prob p;
  // x + y >= 3 with x, y in [0, 1].
  Model m = cols({1, 1}, {0, 0}, {1, 1});
  // With both columns in [0, 1], x + y is at most 2 and cannot reach 3. The second row never
  // binds, so its ray entry must be zero.
  m.rows = {{'G', 3, {{0, 1}, {1, 1}}}, {'L', 5, {{0, 1}}}};
  load(p, m);
  int solvestatus = -1, solstatus = -1;
  ASSERT_EQ(ZRNXoptimize(p, "", &solvestatus, &solstatus), 0) << probError(p);
  EXPECT_EQ(solvestatus, kCompleted);
  EXPECT_EQ(solstatus, kSolInfeasible);
  EXPECT_EQ(intAttr(p, kLpStatus), 2);
  int has = 0;
  // The first call passes no array and only asks whether a ray exists. The second call fills an
  // array sized to the two rows.
  ASSERT_EQ(ZRNXgetdualray(p, nullptr, &has), 0) << probError(p);
  ASSERT_EQ(has, 1);
  std::vector<double> ray(2);
  ASSERT_EQ(ZRNXgetdualray(p, ray.data(), &has), 0) << probError(p);
  // Only the first row conflicts with the bounds, so only it carries a nonzero ray entry.
  EXPECT_GT(std::fabs(ray[0]), 1e-9);
  EXPECT_NEAR(ray[1], 0.0, 1e-9);  // the second row plays no part
  std::vector<double> x(2);
  // After an infeasible solve, reading the solution must fail and name the cause.
  EXPECT_NE(ZRNXgetlpsol(p, x.data(), nullptr, nullptr, nullptr), 0);
  EXPECT_NE(probError(p).find("No solution is available"), std::string::npos) << probError(p);
}

TEST(SolveStatus, UnboundedLpHasAPrimalRay) {
  Prob p;
  // max x + y, x - y <= 1, x, y >= 0.
  Model m = cols({1, 1}, {0, 0}, {kInf, kInf}, "", -1);
  // The direction (1, 1) keeps x - y fixed and raises x + y by 2 per step, so the maximum is
  // unbounded.
  m.rows = {{'L', 1, {{0, 1}, {1, -1}}}};
  load(p, m);
  int solvestatus = -1, solstatus = -1;
  ASSERT_EQ(ZRNXoptimize(p, "", &solvestatus, &solstatus), 0) << probError(p);
  EXPECT_EQ(solvestatus, kCompleted);
  EXPECT_EQ(solstatus, kSolUnbounded);
  EXPECT_EQ(intAttr(p, kLpStatus), 5);
  std::vector<double> d(2);
  int has = 0;
  ASSERT_EQ(ZRNXgetprimalray(p, d.data(), &has), 0) << probError(p);
  ASSERT_EQ(has, 1);
  // An improving direction that keeps every row and bound.
  EXPECT_GT(d[0] + d[1], 1e-9);
  EXPECT_LE(d[0] - d[1], 1e-9);
  EXPECT_GE(d[0], -1e-9);
  EXPECT_GE(d[1], -1e-9);
  // This starts at -2 so that a call that never writes junb fails the check.
  int junb = -2;
  ASSERT_EQ(ZRNXgetunbvec(p, &junb), 0) << probError(p);
  EXPECT_GE(junb, 1);  // a column: past the one row
}

TEST(SolveStatus, InfeasibleMip) {
  Prob p;
  // An integer x in [0.2, 0.8] has no integer value. The model has no rows at all, so the bounds
  // alone make it infeasible.
  Model m = cols({1}, {0.2}, {0.8}, "I");
  load(p, m);
  int solvestatus = -1, solstatus = -1;
  ASSERT_EQ(ZRNXoptimize(p, "", &solvestatus, &solstatus), 0) << probError(p);
  EXPECT_EQ(solvestatus, kCompleted);
  EXPECT_EQ(solstatus, kSolInfeasible);
  EXPECT_EQ(intAttr(p, kMipStatus), 5);
  std::vector<double> x(1);
  EXPECT_NE(ZRNXgetmipsol(p, x.data(), nullptr), 0);
}

TEST(SolveStatus, UnboundedMip) {
  Prob p;
  // max x + y, x - y <= 1.5, x integer.
  Model m = cols({1, 1}, {0, 0}, {kInf, kInf}, "IC", -1);
  // x = k and y = k - 1 satisfy the row for every integer k >= 1, so the integer restriction on x
  // does not bound x + y.
  m.rows = {{'L', 1.5, {{0, 1}, {1, -1}}}};
  load(p, m);
  int solvestatus = -1, solstatus = -1;
  ASSERT_EQ(ZRNXoptimize(p, "", &solvestatus, &solstatus), 0) << probError(p);
  EXPECT_EQ(solvestatus, kCompleted);
  EXPECT_EQ(solstatus, kSolUnbounded);
  EXPECT_EQ(intAttr(p, kMipStatus), 7);
}

TEST(SolveStatus, NonConvexQuadraticObjectiveFails) {
  Prob p;
  Model m = cols({0, 0}, {0, 0}, {1, 1});
  m.rows = {{'L', 1.5, {{0, 1}, {1, 1}}}};
  // The -2.0 on x's diagonal makes the objective concave in x. The return code is still 0; the
  // failure shows only in the two statuses and the LP status.
  m.q = {{0, 0, -2.0}, {1, 1, 1.0}};
  load(p, m);
  int solvestatus = -1, solstatus = -1;
  ASSERT_EQ(ZRNXoptimize(p, "", &solvestatus, &solstatus), 0) << probError(p);
  EXPECT_EQ(solvestatus, 2);
  EXPECT_EQ(solstatus, 0);
  EXPECT_EQ(intAttr(p, kLpStatus), 8);
}

TEST(SolveStatus, RelaxationOfAMip) {
  Prob p;
  Model m = cols({1, 1}, {0, 0}, {kInf, kInf}, "II", -1);
  m.rows = {{'L', 1, {{0, -1}, {1, 1}}}, {'L', 12, {{0, 3}, {1, 2}}}, {'L', 12, {{0, 2}, {1, 3}}}};
  load(p, m);
  // Solving only the relaxation of the integer model gives the LP value 4.8, and its duals can be
  // read.
  ASSERT_EQ(ZRNXlpoptimize(p, ""), 0) << probError(p);
  EXPECT_NEAR(dblAttr(p, kLpObj), 4.8, 1e-6);
  std::vector<double> y(3);
  EXPECT_EQ(ZRNXgetlpsol(p, nullptr, nullptr, y.data(), nullptr), 0) << probError(p);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  EXPECT_NEAR(dblAttr(p, kMipObj), 4.0, 1e-6);
  // Once the MIP is solved, the LP solution read is refused with a message that names the integer
  // columns as the cause.
  EXPECT_NE(ZRNXgetlpsol(p, nullptr, nullptr, y.data(), nullptr), 0);
  EXPECT_NE(probError(p).find("not available after the solve of a problem with integer"), std::string::npos)
      << probError(p);
}

// ---- starting solutions -------------------------------------------------------

TEST(SolveStart, LoadedAndAddedMipSolutions) {
  Prob p;
  Model m = cols({1, 1}, {0, 0}, {kInf, kInf}, "II", -1);
  m.rows = {{'L', 1, {{0, -1}, {1, 1}}}, {'L', 12, {{0, 3}, {1, 2}}}, {'L', 12, {{0, 2}, {1, 3}}}};
  load(p, m);
  int status = -1;
  // bad has a fractional value for integer column 0. good is feasible and already optimal at 4.
  std::vector<double> bad{2.5, 1.0}, good{2.0, 2.0}, x(2);
  ASSERT_EQ(ZRNXloadmipsol(p, bad.data(), &status), 0) << probError(p);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(ZRNXloadmipsol(p, good.data(), &status), 0) << probError(p);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(ZRNXgetmipsol(p, x.data(), nullptr), 0) << probError(p);
  // The comparison is exact, not within a tolerance, so the loaded values must come back
  // unchanged.
  EXPECT_EQ(x, good);
  int col = 0;
  double val = 2.0;
  // This partial solution fixes only column 0 at 2. The solve must still reach the optimum of 4.
  ASSERT_EQ(ZRNXaddmipsol(p, 1, &val, &col, "partial"), 0) << probError(p);
  ASSERT_EQ(ZRNXoptimize(p, "", nullptr, nullptr), 0) << probError(p);
  EXPECT_NEAR(dblAttr(p, kMipObj), 4.0, 1e-6);
}

// ---- what cannot be solved, and bad arguments -------------------------------------

struct BadCase {
  const char *name;
  Model model;
  // The flags string passed to the solve; an empty string means no flag.
  const char *flags;
  // This is matched as a substring of the problem's error message.
  const char *message;  // part of the expected message
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

class SolveRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(SolveRefused, FailsWithAMessageNamingTheCause) {
  const BadCase &c = GetParam();
  Prob p;
  load(p, c.model);
  int ss = -1;
  // These failures show up in the return code, whereas the concave objective in
  // NonConvexQuadraticObjectiveFails returned 0.
  EXPECT_NE(ZRNXoptimize(p, c.flags, &ss, nullptr), 0);
  EXPECT_NE(probError(p).find(c.message), std::string::npos) << probError(p);
}

std::vector<BadCase> badCases() {
  std::vector<BadCase> v;
  // "q" is passed as a flag and must be reported by name.
  v.push_back({"UnknownFlag", cols({1}, {0}, {1}), "q", "Unknown flag 'q'"});
  // Column 0 is continuous with no finite upper bound, and the indicator row uses it. The message
  // names the row, 'R0'.
  v.push_back({"IndicatorWithoutBound",
               with(cols({1, 1}, {0, 0}, {kInf, 1}, "CB"),
                    [](Model &m) {
                      m.rows = {{'L', 2, {{0, 1}}}};
                      m.indicators = {{0, 1, 1}};
                    }),
               "", "Row 'R0' has an indicator"});
  // The set includes column 0, whose upper bound is kInf, so the message names 'C0'.
  v.push_back({"SosWithoutBound",
               with(cols({1, 1}, {0, 0}, {kInf, 1}, "", -1), [](Model &m) { m.sets = {{'1', {0, 1}}}; }), "",
               "column 'C0' has no finite upper bound"});
  v.push_back({"MaxWithoutBound",
               with(cols({1, 1}, {0, 0}, {kInf, kInf}, "", -1), [](Model &m) { m.gens = {{0, 1, {0}, {2.0}}}; }),
               "", "no finite upper bound"});
  // The column x has no finite upper bound beyond the last point, 1, so the last segment would run
  // on without limit.
  v.push_back({"PwlWithoutBound",
               with(cols({0, 1}, {0, -10}, {kInf, 10}, "", -1),
                    [](Model &m) { m.pwls = {{0, 1, {0, 1}, {0, 1}}}; }),
               "", "no finite upper bound above the last point"});
  v.push_back({"NonConvexQuadraticRow",
               with(cols({1}, {0}, {1}),
                    [](Model &m) {
                      m.rows = {{'L', 1, {{0, 1}}}};
                      // A negative diagonal on the only column in an 'L' row gives a region that
                      // is not convex.
                      m.qrows = {{0, 0, 0, -1.0}};
                    }),
               "",
               "Row 'R0' has a quadratic part that is not convex"});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Cases, SolveRefused, ::testing::ValuesIn(badCases()),
                         [](const ::testing::TestParamInfo<BadCase> &i) { return std::string(i.param.name); });

TEST(SolveArguments, BadHandlesAndIndicesGiveMessages) {
  double x = 0;
  // With a null handle there is no problem to hold the message, so it goes to the global error,
  // which must mention null.
  EXPECT_NE(ZRNXoptimize(nullptr, "", nullptr, nullptr), 0);
  EXPECT_NE(globalError().find("null"), std::string::npos) << globalError();
  EXPECT_NE(ZRNXgetlpsol(nullptr, &x, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(ZRNXinterrupt(nullptr, 9), 0);

  Prob p;
  Model m = cols({1, 1}, {0, 0}, {1, 1});
  m.rows = {{'G', 1, {{0, 1}, {1, 1}}}};
  load(p, m);
  // Before any solve has run, the solution read fails and says no solution is available.
  EXPECT_NE(ZRNXgetlpsol(p, &x, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(probError(p).find("No solution is available"), std::string::npos) << probError(p);
  ASSERT_EQ(ZRNXoptimize(p, "", nullptr, nullptr), 0) << probError(p);
  // The array's initialiser makes each call in order, after the solve. Only the return codes are
  // kept, and what labels each failure.
  struct {
    const char *what;
    int rc;
  } calls[] = {
      {"column", ZRNXgetlpsolval(p, 7, 0, &x, nullptr, nullptr, nullptr)},
      {"row", ZRNXgetlpsolval(p, 0, -1, nullptr, &x, nullptr, nullptr)},
      {"Objective index 3", ZRNXcalcobjn(p, 3, nullptr, &x)},
      {"Unknown solution property 9", ZRNXcalcsolinfo(p, nullptr, nullptr, 9, &x)},
      {"negative", ZRNXaddmipsol(p, -1, &x, nullptr, nullptr)},
  };
  for (auto &c : calls) {
    EXPECT_NE(c.rc, 0) << c.what;
  }
  // With a single row, one entry must equal 1. These statuses are all 0, so no variable is basic
  // and the load is refused with a message that mentions basic.
  int rs[1] = {0}, cs[2] = {0, 0};
  EXPECT_NE(ZRNXloadbasis(p, rs, cs), 0);
  EXPECT_NE(probError(p).find("basic"), std::string::npos) << probError(p);
  // The value-level call with a good index still works.
  EXPECT_EQ(ZRNXgetlpsolval(p, 1, 0, &x, nullptr, nullptr, nullptr), 0) << probError(p);
}

}  // namespace
