// Whole-problem loaders with quadratic objectives, quadratic rows, entities
// and sets: what is loaded reads back, solves to the known optimum, and bad
// arguments fail with a message and leave the old problem in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

// Two columns x, y >= 0 (ub 10), one row x + y <= 1 given column-wise with
// start offsets and a final entry.
struct Lin {
  std::vector<char> rowtype{'L'};
  std::vector<double> rhs{1.0}, obj{-2.0, -4.0}, lb{0.0, 0.0}, ub{10.0, 10.0};
  // With no column lengths passed, start holds one offset per column plus a final entry: column j
  // owns entries start[j] up to start[j+1], so column 0 owns entry 0 and column 1 owns entry 1,
  // both in row 0.
  std::vector<int64_t> start{0, 1, 2};
  std::vector<int> rowind{0, 0};
  std::vector<double> coef{1.0, 1.0};
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function. A failed
// solve is still reported, and the caller's EXPECT_NEAR then fails on the returned value.
double solveObj(ZRNXprob p) {
  int ss = -1, sol = -1;
  EXPECT_EQ(ZRNXoptimize(p, "", &ss, &sol), 0) << probError(p);
  EXPECT_EQ(ss, kCompleted);
  EXPECT_EQ(sol, kSolOptimal);
  // Starts as NAN so that, if the call writes nothing, no EXPECT_NEAR against a finite optimum can
  // pass by accident.
  double obj = NAN;
  EXPECT_EQ(ZRNXcalcobjective(p, nullptr, &obj), 0) << probError(p);
  return obj;
}

TEST(LoadWhole, QuadraticObjectiveReadsBackAndSolves) {
  Prob p;
  Lin l;
  // min x^2 + y^2 - 2x - 4y, x + y <= 1: optimum at (0, 1), value -3.
  std::vector<int> c1{0, 1}, c2{0, 1};
  // Only the diagonal pairs (0,0) and (1,1) are given, each with 2. The known optimum of -3 for
  // x^2 + y^2 shows the loaded matrix counts as half of x'Qx.
  std::vector<double> qv{2.0, 2.0};
  ASSERT_EQ(ZRNXloadqp64(p, "qp", 2, 1, l.rowtype.data(), l.rhs.data(), nullptr, l.obj.data(), l.start.data(),
                         nullptr, l.rowind.data(), l.coef.data(), l.lb.data(), l.ub.data(), 2, c1.data(), c2.data(),
                         qv.data()),
            0)
      << probError(p);
  double q = 0;
  // The diagonal reads back as the stored 2, not the x^2 coefficient of 1. The pair (0,1) was
  // never given, so it reads 0.
  ASSERT_EQ(ZRNXgetqobj(p, 1, 1, &q), 0) << probError(p);
  EXPECT_EQ(q, 2.0);
  ASSERT_EQ(ZRNXgetqobj(p, 0, 1, &q), 0) << probError(p);
  EXPECT_EQ(q, 0.0);
  // Zero-filled so EXPECT_STREQ sees a terminated string.
  char name[64] = {0};
  ASSERT_EQ(ZRNXgetprobname(p, name), 0);
  EXPECT_STREQ(name, "qp");
  EXPECT_NEAR(solveObj(p), -3.0, 1e-6);
  double x[2];
  ASSERT_EQ(ZRNXgetlpsol(p, x, nullptr, nullptr, nullptr), 0);
  EXPECT_NEAR(x[0], 0.0, 1e-5);
  EXPECT_NEAR(x[1], 1.0, 1e-5);
}

// Columns x0 integer, x1 semi-continuous (0 or 2..5), x2, x3 in an SOS1 (ub 1);
// min -3 x0 - x1 - x2 - 2 x3 with 2 x0 + x1 <= 5.5.  Optimum x0 = 1, x1 = 3.5,
// x3 = 1: -8.5 (the relaxation of either entity or the set gives less).
struct MipData {
  std::vector<char> rowtype{'L'};
  // x1's upper bound 5 is the top of its semi-continuous range. The lower end 2 comes from limit.
  std::vector<double> rhs{5.5}, obj{-3, -1, -1, -2}, lb{0, 0, 0, 0}, ub{10, 5, 1, 1};
  std::vector<int64_t> start{0, 1};
  // Columns 2 and 3 have no row entries, so only x0 and x1 are in the row 2 x0 + x1 <= 5.5.
  std::vector<int> collen{1, 1, 0, 0};
  std::vector<int> rowind{0, 0};
  std::vector<double> coef{2.0, 1.0};
  // coltype and limit pair up with entind entry by entry. Entity 0 is column 0 as 'I', and its
  // limit is -ZRNX_INFINITY. Entity 1 is column 1 as 'S' with limit 2.
  std::vector<char> coltype{'I', 'S'};
  std::vector<int> entind{0, 1};
  std::vector<double> limit{-ZRNX_INFINITY, 2.0};
  std::vector<char> settype{'1'};
  // One set whose members are setind[0] and setind[1] (columns 2 and 3) with reference values 1
  // and 2. Only one member may be nonzero, so x3 (cost -2) beats x2 (cost -1).
  std::vector<int64_t> setstart{0, 2};
  std::vector<int> setind{2, 3};
  std::vector<double> refval{1.0, 2.0};
};

TEST(LoadWhole, EntitiesAndSetsReadBackAndSolve) {
  Prob p;
  MipData d;
  d.start = {0, 1, 2, 2};  // with lengths: one start per column
  ASSERT_EQ(ZRNXloadmip64(p, "mip", 4, 1, d.rowtype.data(), d.rhs.data(), nullptr, d.obj.data(), d.start.data(),
                          d.collen.data(), d.rowind.data(), d.coef.data(), d.lb.data(), d.ub.data(), 2, 1,
                          d.coltype.data(), d.entind.data(), d.limit.data(), d.settype.data(), d.setstart.data(),
                          d.setind.data(), d.refval.data()),
            0)
      << probError(p);
  int nent = 0, nsets = 0;
  // Sized for two entities, one set and its two members. sst has room for two set offsets.
  char types[2], stype[1];
  int cols[2], members[2];
  double lims[2], refs[2];
  int64_t sst[2];
  ASSERT_EQ(ZRNXgetmipentities64(p, &nent, &nsets, types, cols, lims, stype, sst, members, refs), 0)
      << probError(p);
  ASSERT_EQ(nent, 2);
  ASSERT_EQ(nsets, 1);
  // The type letters are not terminated, so the string is built with an explicit length.
  EXPECT_EQ(std::string(types, 2), "IS");
  EXPECT_EQ(cols[1], 1);
  EXPECT_EQ(lims[1], 2.0);
  EXPECT_EQ(stype[0], '1');
  EXPECT_EQ(members[0], 2);
  EXPECT_EQ(members[1], 3);
  EXPECT_EQ(refs[1], 2.0);
  EXPECT_NEAR(solveObj(p), -8.5, 1e-6);
}

TEST(LoadWhole, QuadraticObjectiveWithIntegersReadsBackAndSolves) {
  Prob p;
  Lin l;
  // min x^2 - 2.8 x + y^2 - 4 y, x and y integer, x + y <= 3: x = 1, y = 2
  // gives -5.8 (the continuous optimum is -5.88 at x = 1.2, y = 1.8).
  l.rhs = {3.0};
  l.obj = {-2.8, -4.0};
  std::vector<int> c1{0, 1}, c2{0, 1};
  std::vector<double> qv{2.0, 2.0};
  std::vector<char> types{'I', 'I'};
  std::vector<int> ent{0, 1};
  // Two entities and no sets. The limit and set arrays are null because no semi-continuous column
  // or set is given.
  ASSERT_EQ(ZRNXloadmiqp64(p, "miqp", 2, 1, l.rowtype.data(), l.rhs.data(), nullptr, l.obj.data(), l.start.data(),
                           nullptr, l.rowind.data(), l.coef.data(), l.lb.data(), l.ub.data(), 2, c1.data(),
                           c2.data(), qv.data(), 2, 0, types.data(), ent.data(), nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            0)
      << probError(p);
  double q = 0;
  ASSERT_EQ(ZRNXgetqobj(p, 0, 0, &q), 0) << probError(p);
  EXPECT_EQ(q, 2.0);
  EXPECT_EQ(intAttr(p, 1022), 2);  // integer columns
  EXPECT_NEAR(solveObj(p), -5.8, 1e-6);
}

// Both quadratic-row loaders: rows 0 and 1, row 1 with two triplets that
// add up on the same pair.
TEST(LoadWhole, QuadraticRowsReadBack) {
  for (bool withEntities : {false, true}) {
    SCOPED_TRACE(withEntities ? "miqcqp" : "qcqp");
    Prob p;
    std::vector<char> rowtype{'L', 'L'};
    std::vector<double> rhs{1.0, 4.0}, obj{1.0, 1.0}, lb{-10, -10}, ub{10, 10};
    // Column 0 has coefficient 1 in rows 0 and 1, and column 1 has coefficient 2 in row 1. The
    // linear parts are x0 <= 1 and x0 + 2 x1 <= 4.
    std::vector<int64_t> start{0, 2, 3};
    std::vector<int> rowind{0, 1, 1};
    std::vector<double> coef{1.0, 1.0, 2.0};
    // The rows come in the order 1 then 0, and nq splits the triplets two each. Row 1 gets
    // (0,1,0.25) twice. Row 0 gets (0,0,1) and (1,1,1).
    std::vector<int> qrows{1, 0}, nq{2, 2}, q1{0, 0, 0, 1}, q2{1, 1, 0, 1};
    std::vector<double> qc{0.25, 0.25, 1.0, 1.0};
    std::vector<char> types{'B'};
    std::vector<int> ent{1};
    // The two loaders also differ in the name argument, "" against nullptr. Both must succeed.
    int rc = withEntities
                 ? ZRNXloadmiqcqp64(p, "", 2, 2, rowtype.data(), rhs.data(), nullptr, obj.data(), start.data(),
                                    nullptr, rowind.data(), coef.data(), lb.data(), ub.data(), 0, nullptr, nullptr,
                                    nullptr, 2, qrows.data(), nq.data(), q1.data(), q2.data(), qc.data(), 1, 0,
                                    types.data(), ent.data(), nullptr, nullptr, nullptr, nullptr, nullptr)
                 : ZRNXloadqcqp64(p, nullptr, 2, 2, rowtype.data(), rhs.data(), nullptr, obj.data(), start.data(),
                                  nullptr, rowind.data(), coef.data(), lb.data(), ub.data(), 0, nullptr, nullptr,
                                  nullptr, 2, qrows.data(), nq.data(), q1.data(), q2.data(), qc.data());
    ASSERT_EQ(rc, 0) << probError(p);
    int n = 0;
    int rows[2];
    ASSERT_EQ(ZRNXgetqrows(p, &n, rows), 0);
    ASSERT_EQ(n, 2);
    double v = 0;
    // Reading the pair as (1,0) returns 0.5: the two 0.25 triplets given as (0,1) are summed and
    // found under either order.
    ASSERT_EQ(ZRNXgetqrowcoeff(p, 1, 1, 0, &v), 0) << probError(p);
    EXPECT_EQ(v, 0.5);
    ASSERT_EQ(ZRNXgetqrowcoeff(p, 0, 1, 1, &v), 0) << probError(p);
    EXPECT_EQ(v, 1.0);
    ASSERT_EQ(ZRNXgetcoef(p, 1, 1, &v), 0) << probError(p);
    EXPECT_EQ(v, 2.0);
    char ct[2];
    ASSERT_EQ(ZRNXgetcoltype(p, ct, 0, 1), 0);
    EXPECT_EQ(ct[1], withEntities ? 'B' : 'C');
    double u = 0;
    ASSERT_EQ(ZRNXgetub(p, &u, 1, 1), 0);
    // Making column 1 binary also narrows its bound from 10 to 1.
    EXPECT_EQ(u, withEntities ? 1.0 : 10.0);
  }
}

struct BadLoad {
  const char *name;
  std::function<int(ZRNXprob)> call;
  const char *message;  // part of the expected message
};

// Lets gtest print a failing case by its name instead of dumping the bytes of the std::function.
void PrintTo(const BadLoad &c, std::ostream *os) { *os << c.name; }

std::vector<BadLoad> badLoads() {
  // Static because the returned calls keep raw pointers into these vectors and run later, when
  // each test executes. Locals would be gone by then.
  static Lin l;
  static MipData d;
  // c1 names column 5 of a two-column problem. row3 names row 3 of a one-row problem. neg is a
  // negative triplet count, and twice lists row 0 two times.
  static std::vector<int> c1{0, 5}, c2{0, 1}, q1{0}, q2{0}, row3{3}, one{1}, neg{-1}, twice{0, 0}, ones{1, 1};
  static std::vector<double> qv{1.0, 1.0}, qc{1.0};
  static std::vector<char> badType{'X', 'I'}, badSet{'3'};
  // Captures the count and pointers by value. Each case then reloads the otherwise valid Lin
  // problem with only its quadratic part changed.
  auto qp = [](int64_t n, const int *a, const int *b, const double *v) {
    return [=](ZRNXprob p) {
      return ZRNXloadqp64(p, "bad", 2, 1, l.rowtype.data(), l.rhs.data(), nullptr, l.obj.data(), l.start.data(),
                          nullptr, l.rowind.data(), l.coef.data(), l.lb.data(), l.ub.data(), n, a, b, v);
    };
  };
  auto qcqp = [](int nq, const int *rows, const int *counts) {
    return [=](ZRNXprob p) {
      return ZRNXloadqcqp64(p, "bad", 2, 1, l.rowtype.data(), l.rhs.data(), nullptr, l.obj.data(), l.start.data(),
                            nullptr, l.rowind.data(), l.coef.data(), l.lb.data(), l.ub.data(), 0, nullptr, nullptr,
                            nullptr, nq, rows, counts, q1.data(), q2.data(), qc.data());
    };
  };
  auto mip = [](const char *types, const char *stype) {
    return [=](ZRNXprob p) {
      return ZRNXloadmip64(p, "bad", 4, 1, d.rowtype.data(), d.rhs.data(), nullptr, d.obj.data(), d.start.data(),
                           d.collen.data(), d.rowind.data(), d.coef.data(), d.lb.data(), d.ub.data(), 2, 1, types,
                           d.entind.data(), d.limit.data(), stype, d.setstart.data(), d.setind.data(),
                           d.refval.data());
    };
  };
  // The static MipData starts with two offsets, but lengths are passed, so it needs one start per
  // column. Reassigning it on every call keeps the result the same.
  d.start = {0, 1, 2, 2};
  return {
      {"ObjectiveColumnOutOfRange", qp(2, c1.data(), c2.data(), qv.data()), "index 5 is out of range"},
      {"ObjectiveCoefficientsMissing", qp(2, c1.data(), c2.data(), nullptr), "quadratic coefficient arrays are missing"},
      {"NegativeObjectiveCount", qp(-1, nullptr, nullptr, nullptr), "must not be negative"},
      {"QuadraticRowOutOfRange", qcqp(1, row3.data(), one.data()), "quadratic row index 3 is out of range"},
      {"QuadraticRowTwice", qcqp(2, twice.data(), ones.data()), "Row 0 is given twice"},
      {"NegativeRowCount", qcqp(1, q1.data(), neg.data()), "negative"},
      {"RowArraysMissing", qcqp(1, nullptr, nullptr), "are missing"},
      {"BadColumnType", mip(badType.data(), d.settype.data()), "Column type 'X'"},
      {"BadSetType", mip(d.coltype.data(), badSet.data()), "Set type '3'"},
      {"BadLinearPart",
       [](ZRNXprob p) {
         // Only the negative column count is wrong for this case to isolate. The remaining arrays
         // are null and all counts are zero.
         return ZRNXloadmiqcqp64(p, "bad", -1, 1, l.rowtype.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
       },
       "The number of columns must not be negative"},
  };
}

class LoadRefused : public ::testing::TestWithParam<BadLoad> {};

TEST_P(LoadRefused, FailsWithAMessageAndKeepsTheOldProblem) {
  const BadLoad &c = GetParam();
  Prob p;
  double ub = 7.0;
  // The old problem has one column, no rows, the name "old" and upper bound 7. Only ub is given,
  // and the other arrays are null.
  ASSERT_EQ(ZRNXloadlp64(p, "old", 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, &ub),
            0)
      << probError(p);
  EXPECT_NE(c.call(p), 0);
  // Only part of the message is matched, so extra wording around it does not break the check.
  EXPECT_NE(probError(p).find(c.message), std::string::npos) << probError(p);
  char name[64] = {0};
  ASSERT_EQ(ZRNXgetprobname(p, name), 0);
  EXPECT_STREQ(name, "old");
  double u = 0;
  ASSERT_EQ(ZRNXgetub(p, &u, 0, 0), 0) << probError(p);
  EXPECT_EQ(u, 7.0);
  EXPECT_EQ(intAttr(p, 1018), 1);
}

// Names each instance after its case, so a failure report shows which bad argument was refused.
INSTANTIATE_TEST_SUITE_P(Cases, LoadRefused, ::testing::ValuesIn(badLoads()),
                         [](const ::testing::TestParamInfo<BadLoad> &i) { return std::string(i.param.name); });

// With no problem handle there is nowhere to store a problem message, so the failure must show up
// in the global error text.
TEST(LoadWhole, NullHandleIsAnError) {
  EXPECT_NE(ZRNXloadqp64(nullptr, "", 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, 0, nullptr, nullptr, nullptr),
            0);
  EXPECT_FALSE(globalError().empty());
}

}  // namespace
