// Infeasibility analysis (IIS) and repair of the library, on small models
// whose conflicts and minimum relaxations are known by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"

using namespace solvetest;

namespace {

struct IisData {
  std::vector<int> rows, cols;
  std::string contype, bndtype;
  std::vector<double> duals, djs;
  std::vector<char> isorows, isocols;
};

IisData iisData(ZRNXprob p, int num) {
  IisData d;
  int nr = -1, nc = -1;
  EXPECT_EQ(ZRNXgetiisdata(p, num, &nr, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0)
      << probError(p);
  if (nr < 0 || nc < 0) return d;
  d.rows.resize(static_cast<size_t>(nr));
  d.cols.resize(static_cast<size_t>(nc));
  d.contype.resize(static_cast<size_t>(nr));
  d.bndtype.resize(static_cast<size_t>(nc));
  d.duals.resize(static_cast<size_t>(nr));
  d.djs.resize(static_cast<size_t>(nc));
  d.isorows.resize(static_cast<size_t>(nr));
  d.isocols.resize(static_cast<size_t>(nc));
  EXPECT_EQ(ZRNXgetiisdata(p, num, &nr, &nc, d.rows.data(), d.cols.data(), d.contype.data(), d.bndtype.data(),
                           d.duals.data(), d.djs.data(), d.isorows.data(), d.isocols.data()),
            0)
      << probError(p);
  return d;
}

// x0 + x1 <= 2 and x0 >= 3 with x1 >= 0 conflict; the other rows do not
// take part.
Model oneConflict() {
  Model m;
  m.obj = {1, 1, 1};
  m.lb = {0, 0, 0};
  m.ub = {10, 10, 10};
  m.rows = {{'L', 2, {{0, 1}, {1, 1}}}, {'G', 3, {{0, 1}}}, {'L', 5, {{2, 1}}}, {'G', 1, {{1, 1}, {2, 1}}}};
  return m;
}

int iisCount(ZRNXprob p) {
  int count = -1;
  EXPECT_EQ(ZRNXiisstatus(p, &count, nullptr, nullptr, nullptr, nullptr), 0) << probError(p);
  return count;
}

int iisFirst(ZRNXprob p, int mode = 1) {
  int st = -1;
  EXPECT_EQ(ZRNXiisfirst(p, mode, &st), 0) << probError(p);
  return st;
}

}  // namespace

TEST(Iis, LpGivesExactlyTheKnownConflictWithItsProof) {
  Prob p;
  load(p, oneConflict());
  ASSERT_EQ(iisFirst(p), 0);
  IisData d = iisData(p, 1);
  EXPECT_EQ(d.rows, (std::vector<int>{0, 1}));
  EXPECT_EQ(d.contype, "LG");
  EXPECT_EQ(d.cols, (std::vector<int>{1}));
  EXPECT_EQ(d.bndtype, "L");
  // The multipliers of the proof: -(x0 + x1) + x0 + x1 = 0 while
  // -2 + 3 + 0 = 1 > 0; they also give the smallest total violation, 1.
  EXPECT_NEAR(d.duals[0], -1.0, 1e-9);
  EXPECT_NEAR(d.duals[1], 1.0, 1e-9);
  EXPECT_NEAR(d.djs[0], 1.0, 1e-9);
  EXPECT_EQ(d.isorows, (std::vector<char>{2, 2}));  // not determined yet
  int count = 0, nr = 0, nc = 0, ni = 0;
  double sum = 0;
  ASSERT_EQ(ZRNXiisstatus(p, &count, &nr, &nc, &sum, &ni), 0) << probError(p);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(nr, 2);
  EXPECT_EQ(nc, 1);
  EXPECT_NEAR(sum, 1.0, 1e-9);
  EXPECT_EQ(ni, 1);
  // It is the only IIS, so each member is isolated.
  int st = -1;
  ASSERT_EQ(ZRNXiisnext(p, &st), 0) << probError(p);
  EXPECT_EQ(st, 1);
  ASSERT_EQ(ZRNXiisisolations(p, 1), 0) << probError(p);
  d = iisData(p, 1);
  EXPECT_EQ(d.isorows, (std::vector<char>{1, 1}));
  EXPECT_EQ(d.isocols, (std::vector<char>{1}));
}

TEST(Iis, FeasibleProblemHasNone) {
  Prob p;
  Model m = oneConflict();
  m.rows[1].rhs = 1;
  load(p, m);
  EXPECT_EQ(iisFirst(p), 1);
  EXPECT_EQ(iisCount(p), 0);
}

TEST(Iis, AllFindsTwoDisjointConflicts) {
  Prob p;
  Model m = oneConflict();
  m.rows.push_back({'G', 5, {{2, 1}}});  // x2 >= 5 conflicts with
  m.rows.push_back({'L', 4, {{2, 1}}});  // x2 <= 4
  load(p, m);
  ASSERT_EQ(ZRNXiisall(p), 0) << probError(p);
  ASSERT_EQ(iisCount(p), 2);
  IisData a = iisData(p, 1), b = iisData(p, 2);
  if (!a.rows.empty() && a.rows[0] == 4) std::swap(a, b);  // in either order
  EXPECT_EQ(a.rows, (std::vector<int>{0, 1}));
  EXPECT_EQ(a.cols, (std::vector<int>{1}));
  EXPECT_EQ(b.rows, (std::vector<int>{4, 5}));
  EXPECT_EQ(b.contype, "GL");
  EXPECT_TRUE(b.cols.empty());
}

TEST(Iis, OverlappingConflictsAndIsolations) {
  // x <= 1 with x >= 2, and x <= 1 with x >= 3: row 0 is in both IIS.
  Prob p;
  Model m;
  m.obj = {0};
  m.lb = {-kInf};
  m.ub = {kInf};
  m.rows = {{'L', 1, {{0, 1}}}, {'G', 2, {{0, 1}}}, {'G', 3, {{0, 1}}}};
  load(p, m);
  ASSERT_EQ(iisFirst(p), 0);
  ASSERT_EQ(ZRNXiisisolations(p, 1), 0) << probError(p);
  IisData d = iisData(p, 1);
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0], 0);
  EXPECT_EQ(d.isorows[0], 0);
  EXPECT_EQ(d.isorows[1], 1);
  EXPECT_EQ(iisCount(p), 1);  // the isolation search does not add to the list
  ASSERT_EQ(ZRNXiisall(p), 0) << probError(p);
  EXPECT_EQ(iisCount(p), 2);
}

TEST(Iis, MipInfeasibleByIntegrality) {
  // 2x - 2y = 1 has no integer solution; its relaxation has many.
  Prob p;
  Model m;
  m.obj = {1, 1};
  m.lb = {0, 0};
  m.ub = {10, 10};
  m.types = "II";
  m.rows = {{'E', 1, {{0, 2}, {1, -2}}}, {'L', 15, {{0, 1}, {1, 1}}}};
  load(p, m);
  ASSERT_EQ(ZRNXlpoptimize(p, ""), 0);
  EXPECT_EQ(intAttr(p, kSolStatus), kSolOptimal);
  ASSERT_EQ(iisFirst(p), 0);
  IisData d = iisData(p, 1);
  EXPECT_EQ(d.rows, (std::vector<int>{0}));
  EXPECT_EQ(d.contype, "E");
  EXPECT_TRUE(d.cols.empty());
  EXPECT_EQ(d.duals, (std::vector<double>{0.0}));
}

TEST(Iis, SetsAndGeneralConstraintsTakePartWithTheirLetters) {
  // An SOS1 over x0, x1 with x0 >= 1 and x1 >= 1; y = max(x2, x3) with
  // x2 >= 3 and y <= 2.  The bounds of these columns are the structures'
  // own and never take part.
  Prob p;
  Model m;
  m.obj = {0, 0, 0, 0, 0};
  m.lb = {0, 0, 0, 0, 0};
  m.ub = {5, 5, 5, 5, 5};
  m.rows = {{'G', 1, {{0, 1}}}, {'G', 1, {{1, 1}}}, {'G', 3, {{2, 1}}}, {'L', 2, {{4, 1}}}};
  m.sets = {{'1', {0, 1}}};
  m.gens = {{0, 4, {2, 3}, {}}};
  load(p, m);
  ASSERT_EQ(ZRNXiisall(p), 0) << probError(p);
  ASSERT_EQ(iisCount(p), 2);
  IisData a = iisData(p, 1), b = iisData(p, 2);
  EXPECT_EQ(a.rows, (std::vector<int>{2, 3, 0}));
  EXPECT_EQ(a.contype, "GLX");
  EXPECT_TRUE(a.cols.empty());
  EXPECT_EQ(b.rows, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(b.contype, "GG1");
  EXPECT_TRUE(b.cols.empty());
}

struct LetterCase {
  const char *name;
  Model model;
  std::vector<int> rows;
  std::string contype;
};

class IisLetters : public ::testing::TestWithParam<LetterCase> {};

TEST_P(IisLetters, StructuresTakePartWithTheirLetters) {
  Prob p;
  load(p, GetParam().model);
  ASSERT_EQ(iisFirst(p), 0);
  IisData d = iisData(p, 1);
  EXPECT_EQ(d.rows, GetParam().rows);
  EXPECT_EQ(d.contype, GetParam().contype);
  EXPECT_TRUE(d.cols.empty());
}

Model pwlModel() {
  // y = x through (0, 0) and (10, 10), x >= 5 and y <= 2.
  Model m;
  m.obj = {0, 0};
  m.lb = {0, 0};
  m.ub = {10, 10};
  m.rows = {{'G', 5, {{0, 1}}}, {'L', 2, {{1, 1}}}};
  m.pwls = {{0, 1, {0, 10}, {0, 10}}};
  return m;
}

Model indicatorModel() {
  // x >= 5 while b = 1, x <= 2, b >= 1 (a row, so that it can take part).
  Model m;
  m.obj = {0, 0};
  m.lb = {0, 0};
  m.ub = {10, 1};
  m.types = "CB";
  m.rows = {{'G', 5, {{0, 1}}}, {'L', 2, {{0, 1}}}, {'G', 1, {{1, 1}}}};
  m.indicators = {{0, 1, 1}};
  return m;
}

INSTANTIATE_TEST_SUITE_P(Cases, IisLetters,
                         ::testing::Values(LetterCase{"Pwl", pwlModel(), {0, 1, 0}, "GLW"},
                                           LetterCase{"Indicator", indicatorModel(), {0, 1, 2}, "ILG"}),
                         [](const ::testing::TestParamInfo<LetterCase> &i) { return std::string(i.param.name); });

TEST(Iis, WrittenAsAProblemFileThatIsInfeasible) {
  Prob p;
  load(p, oneConflict());
  ASSERT_EQ(iisFirst(p), 0);
  const std::string path = testing::TempDir() + "iis_one.lp";
  ASSERT_EQ(ZRNXiiswrite(p, 1, path.c_str(), 0, ""), 0) << probError(p);
  Prob q;
  ASSERT_EQ(ZRNXreadprob(q, path.c_str(), ""), 0) << probError(q);
  EXPECT_EQ(intAttr(q, 1001), 2);  // the two rows
  EXPECT_EQ(intAttr(q, 1018), 2);  // x0 and x1
  int ss = 0, sol = 0;
  ASSERT_EQ(ZRNXoptimize(q, "", &ss, &sol), 0) << probError(q);
  EXPECT_EQ(sol, kSolInfeasible);
  const std::string csv = testing::TempDir() + "iis_one.csv";
  ASSERT_EQ(ZRNXiiswrite(p, 1, csv.c_str(), 1, ""), 0) << probError(p);
  std::FILE *f = std::fopen(csv.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[200];
  std::string text;
  while (std::fgets(line, sizeof line, f)) text += line;
  std::fclose(f);
  EXPECT_EQ(text, "kind,name,type,dual,isolated\nrow,R0,L,-1,2\nrow,R1,G,1,2\nbound,C1,L,1,2\n");
  std::remove(path.c_str());
  std::remove(csv.c_str());
}

TEST(Iis, BadCallsFailWithMessages) {
  Prob p;
  load(p, oneConflict());
  int st = 0;
  EXPECT_NE(ZRNXiisnext(p, &st), 0);
  EXPECT_EQ(probError(p), "ZRNXiisnext: no IIS has been found for the problem as it stands; call ZRNXiisfirst first");
  EXPECT_NE(ZRNXgetiisdata(p, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            0);
  EXPECT_EQ(probError(p), "No IIS has been found for the problem as it stands; call ZRNXiisfirst first");
  EXPECT_NE(ZRNXiisfirst(p, 3, &st), 0);
  EXPECT_EQ(probError(p), "IIS mode 3 is not valid: use 0 (an infeasible subsystem) or 1 (an irreducible one)");
  ASSERT_EQ(iisFirst(p), 0);
  EXPECT_NE(ZRNXgetiisdata(p, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            0);
  EXPECT_EQ(probError(p), "IIS number 2 is out of range: 1 IIS have been found (1 to 1)");
  EXPECT_NE(ZRNXiiswrite(p, 1, "x.lp", 7, ""), 0);
  EXPECT_EQ(probError(p), "IIS file type 7 is not valid: use 0 (a problem file) or 1 (a comma-separated list)");
  // A change of the problem forgets the IIS.
  int row = 1;
  double rhs = 1;
  ASSERT_EQ(ZRNXchgrhs(p, 1, &row, &rhs), 0);
  EXPECT_EQ(iisCount(p), 0);
  rhs = 3;
  ASSERT_EQ(ZRNXchgrhs(p, 1, &row, &rhs), 0);
  ASSERT_EQ(iisFirst(p, 0), 0);  // not reduced: the next calls refuse it
  EXPECT_NE(ZRNXiisisolations(p, 1), 0);
  EXPECT_EQ(probError(p),
            "ZRNXiisisolations: the subsystem of ZRNXiisfirst mode 0 is not irreducible; call ZRNXiisfirst with mode 1");
  ASSERT_EQ(ZRNXiisclear(p), 0);
  EXPECT_EQ(iisCount(p), 0);
}

TEST(Iis, AnInterruptStopsTheSearch) {
  Prob p;
  load(p, oneConflict());
  std::atomic<bool> done{false};
  std::thread interrupter([&] {
    while (!done.load()) ZRNXinterrupt(p, 0);
  });
  int st = -1;
  EXPECT_EQ(ZRNXiisfirst(p, 1, &st), 0) << probError(p);
  EXPECT_EQ(st, 2);
  done = true;
  interrupter.join();
  ASSERT_EQ(iisFirst(p), 0);  // the next search starts afresh
}

// ---- repair ------------------------------------------------------------------

namespace {

// x + y >= 10 with x <= 3 and y <= 4: the smallest total violation is 3.
Model shortfall() {
  Model m;
  m.obj = {-1, 0};  // maximise x in the second phase
  m.lb = {0, 0};
  m.ub = {3, 4};
  m.rows = {{'G', 10, {{0, 1}, {1, 1}}}};
  return m;
}

std::vector<double> lpX(ZRNXprob p) {
  std::vector<double> x(2, NAN);
  EXPECT_EQ(ZRNXgetlpsol(p, x.data(), nullptr, nullptr, nullptr), 0) << probError(p);
  return x;
}

// Total violation of the shortfall model's row and upper bounds at x.
double violation(const std::vector<double> &x) {
  return std::max(0.0, 10 - x[0] - x[1]) + std::max(0.0, x[0] - 3) + std::max(0.0, x[1] - 4);
}

}  // namespace

struct RepairCase {
  const char *name;
  std::vector<double> ge, lb, ub;
  char phase2;
  const char *flags;
  double x, y;  // the relaxed solution (NAN: any with the violation below)
  double viol;
};

class Repair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(Repair, FindsTheKnownMinimumRelaxation) {
  const RepairCase &c = GetParam();
  Prob p;
  load(p, shortfall());
  int st = -1;
  ASSERT_EQ(ZRNXrepairweightedinfeas(p, &st, nullptr, c.ge.data(), c.lb.data(), c.ub.data(), c.phase2, 0.0, c.flags),
            0)
      << probError(p);
  ASSERT_EQ(st, 0);
  std::vector<double> x = lpX(p);
  EXPECT_NEAR(violation(x), c.viol, 1e-6);
  if (!std::isnan(c.x)) {
    EXPECT_NEAR(x[0], c.x, 1e-6);
    EXPECT_NEAR(x[1], c.y, 1e-6);
  }
  // The slack of the row shows its violation.
  double slack = NAN;
  ASSERT_EQ(ZRNXgetlpsolval(p, 0, 0, nullptr, &slack, nullptr, nullptr), 0);
  EXPECT_NEAR(slack, 10 - x[0] - x[1], 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Repair,
    ::testing::Values(
        // Only the row may move: it gives up 3.
        RepairCase{"RowOnly", {1}, {0, 0}, {0, 0}, 'n', "", 3, 4, 3},
        // Only the bound of x: it moves by 3.
        RepairCase{"BoundOnly", {0}, {0, 0}, {1, 0}, 'n', "", 6, 4, 3},
        // Everything may move: the sum is 3 however it is shared.
        RepairCase{"Everything", {1}, {1, 1}, {1, 1}, 'n', "", NAN, NAN, 3},
        // Squares share the 3 equally: 1 each (x = 4, y = 5, row short by 1).
        RepairCase{"Squares", {1}, {1, 1}, {1, 1}, 'n', "q", 4, 5, 3},
        // Moving the bound of y costs half as much (preference 2): y = 7.
        RepairCase{"Preference", {1}, {1, 1}, {1, 2}, 'n', "", 3, 7, 3},
        // Second phase: the largest x within the smallest violation.
        RepairCase{"PhaseTwo", {1}, {1, 1}, {1, 1}, 'o', "", 6, 4, 3},
        // Second phase within the amounts found: the row keeps its 3.
        RepairCase{"PhaseTwoFixed", {1}, {0, 0}, {0, 0}, 'f', "", 3, 4, 3}),
    [](const ::testing::TestParamInfo<RepairCase> &i) { return std::string(i.param.name); });

TEST(RepairLimits, RelaxLimitsThatAreTooSmallLeaveItInfeasible) {
  Prob p;
  load(p, shortfall());
  std::vector<double> ge{1}, lb{0, 0}, ub{1, 1}, gr{0}, ubr{1, 1};
  int st = -1;
  ASSERT_EQ(ZRNXrepairweightedinfeasbounds(p, &st, nullptr, ge.data(), lb.data(), ub.data(), nullptr, gr.data(),
                                           nullptr, ubr.data(), 'n', 0.0, ""),
            0)
      << probError(p);
  EXPECT_EQ(st, 1);
  gr[0] = 1;
  ASSERT_EQ(ZRNXrepairweightedinfeasbounds(p, &st, nullptr, ge.data(), lb.data(), ub.data(), nullptr, gr.data(),
                                           nullptr, ubr.data(), 'n', 0.0, ""),
            0)
      << probError(p);
  EXPECT_EQ(st, 0);
  std::vector<double> x = lpX(p);
  EXPECT_NEAR(x[0], 4, 1e-6);
  EXPECT_NEAR(x[1], 5, 1e-6);
}

TEST(RepairLimits, UniformPreferencesOnAMip) {
  // x + y >= 10.5 with integer x <= 3, y <= 4: integer points need 3.5.
  Prob p;
  Model m = shortfall();
  m.types = "II";
  m.rows[0].rhs = 10.5;
  load(p, m);
  int st = -1;
  ASSERT_EQ(ZRNXrepairinfeas(p, &st, 's', 'n', 0, 1, 1, 1, 1, 0), 0) << probError(p);
  ASSERT_EQ(st, 0);
  std::vector<double> x(2);
  ASSERT_EQ(ZRNXgetmipsol(p, x.data(), nullptr), 0) << probError(p);
  EXPECT_NEAR(std::max(0.0, 10.5 - x[0] - x[1]) + std::max(0.0, x[0] - 3) + std::max(0.0, x[1] - 4), 3.5, 1e-6);
  EXPECT_NEAR(x[0], std::round(x[0]), 1e-9);
}

TEST(RepairLimits, BadArgumentsFailWithMessages) {
  Prob p;
  load(p, shortfall());
  int st = -1;
  std::vector<double> ge{-1}, lb{0, 0}, ub{0, 0};
  EXPECT_NE(ZRNXrepairweightedinfeas(p, &st, nullptr, ge.data(), lb.data(), ub.data(), 'n', 0.0, ""), 0);
  EXPECT_EQ(probError(p), "The preference -1 of row 0 is not valid: it must be finite and 0 or more");
  ge[0] = 1;
  EXPECT_NE(ZRNXrepairweightedinfeas(p, &st, nullptr, ge.data(), lb.data(), ub.data(), 'x', 0.0, ""), 0);
  EXPECT_EQ(probError(p), "Repair phase 2 'x' is not valid: use n (none), o (objective, violation within delta) or f "
                          "(objective, violations fixed)");
  EXPECT_NE(ZRNXrepairweightedinfeas(p, &st, nullptr, ge.data(), lb.data(), ub.data(), 'o', -1.0, ""), 0);
  EXPECT_EQ(probError(p), "Repair delta -1 is not valid: it must be finite and 0 or more");
  EXPECT_NE(ZRNXrepairweightedinfeas(p, &st, nullptr, ge.data(), lb.data(), ub.data(), 'n', 0.0, "z"), 0);
  EXPECT_EQ(probError(p), "Unknown repair flag 'z' in \"z\": use s (sum of violations), q (sum of squares), v (log "
                          "each relaxation)");
  EXPECT_NE(ZRNXrepairinfeas(p, &st, 'n', 'n', 0, 1, 1, 1, 1, 0), 0);
  EXPECT_EQ(probError(p), "Repair: the penalty 'n' (number of relaxed rows and bounds) is not supported yet");
  // Nothing may move: the relaxed problem is the problem, still infeasible.
  ge[0] = 0;
  ASSERT_EQ(ZRNXrepairweightedinfeas(p, &st, nullptr, ge.data(), lb.data(), ub.data(), 'n', 0.0, ""), 0);
  EXPECT_EQ(st, 1);
}
