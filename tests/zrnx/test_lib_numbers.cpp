// Numbers at the library's entry points: every building and changing call
// refuses NaN, infinite coefficients and infinite limits on the side where
// they do not mean "no limit", with its message, and changes nothing then.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

// Built once; every case that needs a NaN value takes it from here.
const double kNaN = std::nan("");

// Columns x0, x1 in [0, 10]; rows 0: x0 + x1 <= 4, 1: x0 - x1 >= 1,
// 2: x0 = 2, 3: x1 <= +infinity (no limit).
Model base() {
  Model m;
  m.obj = {1, 2};
  m.lb = {0, 0};
  m.ub = {10, 10};
  // Row 3 is an 'L' row whose right-hand side kInf means no upper limit. The chgrowtype case turns
  // that same value into a forbidden +infinity lower limit. The optimum follows from row 2 fixing
  // x0 = 2: row 1 then gives x1 <= 1 and row 0 gives x1 <= 2. Minimising x0 + 2 x1 puts x1 at 0,
  // for an objective of 2.
  m.rows = {{'L', 4, {{0, 1}, {1, 1}}}, {'G', 1, {{0, 1}, {1, -1}}}, {'E', 2, {{0, 1}}}, {'L', kInf, {{1, 1}}}};
  return m;
}

// One refused call. `name` becomes the gtest case name, `call` makes a single change on the loaded
// problem and returns its status, and `message` is the exact error text expected afterwards.
struct NumberCase {
  const char *name;
  std::function<int(ZRNXprob)> call;
  const char *message;
};

// Named constants, so the lambdas can pass their addresses as one-element index arrays. m1 = -1 is
// the index that the chgobj_constant_nan case passes.
const int c0 = 0, c1 = 1, r0 = 0, r1 = 1, r3 = 3, m1 = -1;
// A shared start array for the single new column or row in the add and load cases.
const int64_t st1[] = {0, 1};

const NumberCase kCases[] = {
    {"addcols_obj_nan",
     [](ZRNXprob p) {
       double obj = kNaN;
       return ZRNXaddcols64(p, 1, 0, &obj, st1, nullptr, nullptr, nullptr, nullptr);
     },
     "Objective coefficient of new column 0 is not a number"},
    {"addcols_coef_inf",
     [](ZRNXprob p) {
       double v = kInf;
       // The expected message prints kInf as 1e+20 and calls it infinite, even for a matrix
       // coefficient.
       return ZRNXaddcols64(p, 1, 1, nullptr, st1, &r0, &v, nullptr, nullptr);
     },
     "Coefficient of matrix entry 0 is infinite (1e+20): only finite values are allowed"},
    {"addcols_lb_plus_inf",
     [](ZRNXprob p) {
       // This uses the IEEE INFINITY rather than kInf. The message shows it as "inf", so both
       // spellings are refused.
       double lb = INFINITY;
       return ZRNXaddcols64(p, 1, 0, nullptr, st1, nullptr, nullptr, &lb, nullptr);
     },
     "Lower bound of new column 0 is +infinity (inf): a lower limit may be -infinity (none) but not +infinity"},
    {"addcols_ub_minus_inf",
     [](ZRNXprob p) {
       double ub = -kInf;
       return ZRNXaddcols64(p, 1, 0, nullptr, st1, nullptr, nullptr, nullptr, &ub);
     },
     "Upper bound of new column 0 is -infinity (-1e+20): an upper limit may be +infinity (none) but not -infinity"},
    {"addrows_g_rhs_plus_inf",
     [](ZRNXprob p) {
       double rhs = kInf, v = 1;
       // On a 'G' row the right-hand side is a lower limit, so +infinity is on the wrong side.
       return ZRNXaddrows64(p, 1, 1, "G", &rhs, nullptr, st1, &c0, &v);
     },
     "Right-hand side of new row 0 is +infinity (1e+20): a lower limit may be -infinity (none) but not +infinity"},
    {"addrows_l_rhs_minus_inf",
     [](ZRNXprob p) {
       double rhs = -kInf, v = 1;
       return ZRNXaddrows64(p, 1, 1, "L", &rhs, nullptr, st1, &c0, &v);
     },
     "Right-hand side of new row 0 is -infinity (-1e+20): an upper limit may be +infinity (none) but not -infinity"},
    {"addrows_e_rhs_inf",
     [](ZRNXprob p) {
       double rhs = kInf, v = 1;
       // An 'E' row has limits on both sides, so an infinite right-hand side is refused whatever
       // its sign.
       return ZRNXaddrows64(p, 1, 1, "E", &rhs, nullptr, st1, &c0, &v);
     },
     "Right-hand side of new row 0 is infinite (1e+20): only finite values are allowed"},
    {"addrows_coef_nan",
     [](ZRNXprob p) {
       double rhs = 1, v = kNaN;
       return ZRNXaddrows64(p, 1, 1, "L", &rhs, nullptr, st1, &c0, &v);
     },
     "Coefficient of matrix entry 0 is not a number"},
    {"chgbounds_lower_plus_inf",
     [](ZRNXprob p) {
       double v = kInf;
       return ZRNXchgbounds(p, 1, &c0, "L", &v);
     },
     "Bound value of entry 0 is +infinity (1e+20): a lower limit may be -infinity (none) but not +infinity"},
    {"chgbounds_upper_minus_inf",
     [](ZRNXprob p) {
       double v[] = {5, -kInf};
       int cols[] = {0, 1};
       // The first change (5) is valid, but the message names entry 1. The later model-text check
       // shows that the valid entry is not applied either.
       return ZRNXchgbounds(p, 2, cols, "UU", v);
     },
     "Bound value of entry 1 is -infinity (-1e+20): an upper limit may be +infinity (none) but not -infinity"},
    {"chgbounds_both_minus_inf",
     [](ZRNXprob p) {
       double v = -kInf;
       // "B" sets both bounds to -infinity. The refusal reports the upper-limit rule.
       return ZRNXchgbounds(p, 1, &c1, "B", &v);
     },
     "Bound value of entry 0 is -infinity (-1e+20): an upper limit may be +infinity (none) but not -infinity"},
    {"chgbounds_nan",
     [](ZRNXprob p) {
       double v = kNaN;
       return ZRNXchgbounds(p, 1, &c1, "U", &v);
     },
     "Bound value of entry 0 is not a number"},
    {"chgobj_inf",
     [](ZRNXprob p) {
       double v = -kInf;
       return ZRNXchgobj(p, 1, &c1, &v);
     },
     "Objective coefficient of entry 0 is infinite (-1e+20): only finite values are allowed"},
    {"chgobj_constant_nan",
     [](ZRNXprob p) {
       double v = kNaN;
       return ZRNXchgobj(p, 1, &m1, &v);
     },
     "Objective coefficient of entry 0 is not a number"},
    {"chgrhs_g_plus_inf",
     [](ZRNXprob p) {
       double v = kInf;
       // r1 is the base model's 'G' row, so this value would become a +infinity lower limit.
       return ZRNXchgrhs(p, 1, &r1, &v);
     },
     "Right-hand side of entry 0 is +infinity (1e+20): a lower limit may be -infinity (none) but not +infinity"},
    {"chgrhs_nan",
     [](ZRNXprob p) {
       double v = kNaN;
       return ZRNXchgrhs(p, 1, &r0, &v);
     },
     "Right-hand side of entry 0 is not a number"},
    {"chgrhsrange_nan",
     [](ZRNXprob p) {
       double v = kNaN;
       return ZRNXchgrhsrange(p, 1, &r0, &v);
     },
     "Range of entry 0 is not a number"},
    {"chgrowtype_makes_rhs_a_lower_plus_inf",
     [](ZRNXprob p) { return ZRNXchgrowtype(p, 1, &r3, "G"); },
     "Right-hand side of entry 0 is +infinity (1e+20): a lower limit may be -infinity (none) but not +infinity"},
    {"addrows_r_rhs_plus_inf",
     [](ZRNXprob p) {
       double rhs = kInf, range = 2, v = 1;
       // A range row needs a finite right-hand side, even when the range itself is finite.
       return ZRNXaddrows64(p, 1, 1, "R", &rhs, &range, st1, &c0, &v);
     },
     "Right-hand side of new row 0 is infinite (1e+20): only finite values are allowed"},
    {"chgcoef_inf",
     [](ZRNXprob p) { return ZRNXchgcoef(p, 0, 1, kInf); },
     "Coefficient 0 is infinite (1e+20): only finite values are allowed"},
    {"chgmcoef_nan_second",
     [](ZRNXprob p) {
       int rows[] = {0, 1}, cols[] = {0, 1};
       double v[] = {3, kNaN};
       // Coefficient 0 (value 3) is valid and coefficient 1 is NaN. The message names index 1, and
       // the unchanged model text shows the 3 was not written.
       return ZRNXchgmcoef64(p, 2, rows, cols, v);
     },
     "Coefficient 1 is not a number"},
    {"chgqobj_inf",
     [](ZRNXprob p) { return ZRNXchgqobj(p, 0, 0, kInf); },
     "Quadratic coefficient 0 is infinite (1e+20): only finite values are allowed"},
    {"addqmatrix_nan",
     [](ZRNXprob p) {
       double v = kNaN;
       return ZRNXaddqmatrix64(p, 0, 1, &c0, &c0, &v);
     },
     "Quadratic coefficient 0 is not a number"},
    {"loadlp_ub_minus_inf",
     [](ZRNXprob p) {
       double lb[] = {0}, ub[] = {-kInf}, obj[] = {1};
       int64_t start[] = {0, 0};
       // A one-column, zero-row load whose start array {0, 0} holds no entries. Even a refused
       // full reload must leave the base model in place.
       return ZRNXloadlp64(p, "x", 1, 0, nullptr, nullptr, nullptr, obj, start, nullptr, nullptr, nullptr, lb, ub);
     },
     "Upper bound of new column 0 is -infinity (-1e+20): an upper limit may be +infinity (none) but not -infinity"},
};

// The whole model as an LP file.
std::string modelText(ZRNXprob p) {
  // The process id in the file name keeps test processes that run at once from sharing the file.
  // Writing the whole LP text compares every bound, coefficient and row type at once.
  const std::string f = ::testing::TempDir() + "zrnx_numbers_" + std::to_string(::getpid()) + ".lp";
  EXPECT_EQ(ZRNXwriteprob(p, f.c_str(), "l"), 0) << probError(p);
  std::ifstream in(f);
  std::stringstream ss;
  ss << in.rdbuf();
  // The temporary file is removed whether or not the write succeeded.
  std::remove(f.c_str());
  return ss.str();
}

class Numbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, AreRefusedWithTheirMessageAndNothingChanges) {
  const NumberCase &c = GetParam();
  Prob p;
  load(p, base());
  const std::string before = modelText(p);
  // Only a nonzero status is required; the exact code is not checked.
  EXPECT_NE(c.call(p), 0);
  EXPECT_EQ(probError(p), c.message);
  // The text must match byte for byte, so any partial change from the refused call fails here.
  EXPECT_EQ(modelText(p), before);
  // The problem still solves to its optimum: x = (2, 0), objective 2.
  int status = 0, sol = 0;
  // Solving afterwards shows that the refusal left the problem consistent, not just textually
  // equal.
  ASSERT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
  EXPECT_EQ(sol, kSolOptimal);
  EXPECT_NEAR(dblAttr(p, kLpObj), 2.0, 1e-9);
}

// Test names come from `name`, so every case name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Library, Numbers, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Infinite values that mean "no limit" are accepted.
TEST(Numbers, InfiniteLimitsOnTheirOwnSideAreAccepted) {
  Prob p;
  load(p, base());
  // Each value is infinite on the side where it means no limit. lo is a lower bound of -infinity,
  // hi an upper bound of +infinity, rhsL sits on 'L' row r0, rhsG on 'G' row r1, and range is the
  // range of r0.
  double lo = -kInf, hi = INFINITY, rhsL = kInf, rhsG = -kInf, range = kInf;
  EXPECT_EQ(ZRNXchgbounds(p, 1, &c0, "L", &lo), 0) << probError(p);
  EXPECT_EQ(ZRNXchgbounds(p, 1, &c0, "U", &hi), 0) << probError(p);
  EXPECT_EQ(ZRNXchgrhs(p, 1, &r0, &rhsL), 0) << probError(p);
  EXPECT_EQ(ZRNXchgrhs(p, 1, &r1, &rhsG), 0) << probError(p);
  EXPECT_EQ(ZRNXchgrhsrange(p, 1, &r0, &range), 0) << probError(p);
  double one = 1;
  // A new 'G' row with a -infinity right-hand side has no lower limit.
  EXPECT_EQ(ZRNXaddrows64(p, 1, 1, "G", &rhsG, nullptr, st1, &c1, &one), 0) << probError(p);
  double ub = kInf;
  // The new column gets lower bound -kInf and upper bound kInf, making it a free column.
  EXPECT_EQ(ZRNXaddcols64(p, 1, 0, nullptr, st1, nullptr, nullptr, &lo, &ub), 0) << probError(p);
}

}  // namespace
