// The nonlinear component's store: coefficients and their formulas, how they
// follow the problem's rows and columns, variable records, row statuses,
// attributes, copies and bad input.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zrnx.h"

namespace {

// One token of a formula in the library's split form: its type code goes into the type array and
// its value into the value array. Depending on the type, the value is a constant, a column index,
// a function or operator code, or zero.
struct Tok {
  int type;
  double value;
};
using Toks = std::vector<Tok>;

// Token type codes as these tests use them. In the parsed form an RB token opens a function's
// argument list, as in kExp and kSinPlus; LB tokens appear only in unparsed input. END must close
// every formula.
constexpr int END = 0, CON = 1, COL = 10, UFUN = 11, FUN = 12, LB = 21, RB = 22, DEL = 24, OP = 31;
// Operator codes carried in the value of an OP token.
constexpr int NEG = 1, POW = 2, MUL = 3, PLUS = 5, MINUS = 6;
// Internal function codes carried in the value of a FUN token.
constexpr int EXP = 16, SIN = 27, MAX = 34;

// The buffer is zeroed, so the result is empty when the call writes nothing. The out-length
// pointer is null because only the text is needed.
std::string nlError(ZRNLprob nl) {
  char text[ZRNX_MAXMESSAGELENGTH] = {0};
  int code = 0;
  ZRNLgetlasterror(nl, &code, text, sizeof text, nullptr);
  return text;
}

// Each test gets one problem with a nonlinear problem attached to it. Pairs made by another() are
// kept in extra so that TearDown destroys them as well, even after a failed assertion.
class Nl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNLinit(), 0);
    make(prob, nl);
  }
  void TearDown() override {
    // Each nonlinear problem is destroyed before the problem under it, the same order used for the
    // main pair below. The test that destroys a problem itself nulls that entry's problem pointer.
    for (auto [p, n] : extra) {
      ZRNLdestroyprob(n);
      ZRNXdestroyprob(p);
    }
    ZRNLdestroyprob(nl);
    ZRNXdestroyprob(prob);
    // Frees the libraries in the reverse of the order SetUp initialised them.
    ZRNLfree();
    ZRNXfree();
  }
  // A problem with three columns (0..10) and three rows x0 + x1 + x2 <= 5,
  // 2 x1 >= 1, x2 = 3.
  static void make(ZRNXprob &p, ZRNLprob &n) {
    ASSERT_EQ(ZRNXcreateprob(&p), 0);
    // The nonlinear problem is created on top of p, and the tests below show that it follows p's
    // row and column changes.
    ASSERT_EQ(ZRNLcreateprob(&n, &p), 0);
    double ub[] = {10, 10, 10};
    // Only upper bounds are passed; the lower bounds and objective are left to the library.
    ASSERT_EQ(ZRNXaddcols64(p, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr, ub), 0);
    // Row starts into cols and vals: row 0 takes entries 0 to 2 (x0 + x1 + x2), row 1 takes entry
    // 3 (2 x1) and row 2 takes entry 4 (x2). "LGE" gives the senses <=, >= and =.
    int64_t start[] = {0, 3, 4};
    int cols[] = {0, 1, 2, 1, 2};
    double vals[] = {1, 1, 1, 2, 1}, rhs[] = {5, 1, 3};
    ASSERT_EQ(ZRNXaddrows64(p, 3, 5, "LGE", rhs, nullptr, start, cols, vals), 0);
  }
  std::pair<ZRNXprob, ZRNLprob> another() {
    ZRNXprob p = nullptr;
    ZRNLprob n = nullptr;
    EXPECT_EQ(ZRNXcreateprob(&p), 0);
    EXPECT_EQ(ZRNLcreateprob(&n, &p), 0);
    extra.emplace_back(p, n);
    return {p, n};
  }

  // Adds one coefficient; returns the library's result.
  static int add(ZRNLprob n, int row, int col, double factor, const Toks &f, int parsed = 1) {
    std::vector<int> t;
    std::vector<double> v;
    for (const Tok &k : f) {
      t.push_back(k.type);
      v.push_back(k.value);
    }
    int fstart[] = {0, static_cast<int>(f.size())};
    return ZRNLaddcoefs(n, 1, &row, &col, &factor, fstart, parsed, t.data(), v.data());
  }
  // Two calls: the first, with capacity 0 and null arrays, only reports the count; the second
  // fills arrays of exactly that size.
  static std::vector<std::pair<int, int>> coefs(ZRNLprob n) {
    int count = -1;
    EXPECT_EQ(ZRNLgetcoefs(n, &count, nullptr, nullptr, 0), 0);
    std::vector<int> r(static_cast<size_t>(count)), c(static_cast<size_t>(count));
    EXPECT_EQ(ZRNLgetcoefs(n, &count, r.data(), c.data(), count), 0);
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k < count; ++k) out.emplace_back(r[static_cast<size_t>(k)], c[static_cast<size_t>(k)]);
    return out;
  }
  // The first call passes capacity 0 and only reads the length and the factor. A negative length
  // is taken as "no formula" and gives an empty list, so the second call is made only with a real
  // length.
  static Toks formula(ZRNLprob n, int row, int col, double *factor = nullptr, int parsed = 1) {
    int len = -1;
    double f = 0;
    EXPECT_EQ(ZRNLgetcoefformula(n, row, col, &f, parsed, 0, &len, nullptr, nullptr), 0) << nlError(n);
    if (len < 0) return {};
    std::vector<int> t(static_cast<size_t>(len));
    std::vector<double> v(static_cast<size_t>(len));
    EXPECT_EQ(ZRNLgetcoefformula(n, row, col, nullptr, parsed, len, &len, t.data(), v.data()), 0);
    if (factor) *factor = f;
    Toks out;
    for (size_t k = 0; k < t.size(); ++k) out.push_back({t[k], v[k]});
    return out;
  }
  // The sentinel -12345 makes it visible if the call succeeds but writes nothing.
  static int intAttr(ZRNLprob n, int id) {
    int v = -12345;
    EXPECT_EQ(ZRNLgetintattrib(n, id, &v), 0);
    return v;
  }
  static int ncols(ZRNXprob p) {
    int v = -1;
    EXPECT_EQ(ZRNXgetintattrib(p, 1018, &v), 0);
    return v;
  }

  ZRNXprob prob = nullptr;
  ZRNLprob nl = nullptr;
  std::vector<std::pair<ZRNXprob, ZRNLprob>> extra;
};

// Exact comparison of values is intended: the tests check that constants and codes come back bit
// for bit. PrintTo lets gtest show failing tokens as (type,value).
bool operator==(const Tok &a, const Tok &b) { return a.type == b.type && a.value == b.value; }
void PrintTo(const Tok &t, std::ostream *os) { *os << "(" << t.type << "," << t.value << ")"; }

// x1 * exp(x0) in column 1, sin(x2) + 0.1 as a term of its own, a formula
// with every kind of token.
const Toks kExp = {{RB, 0}, {COL, 0}, {FUN, EXP}, {END, 0}};
// Parsed form of sin(x2) + 0.1: the RB opens SIN's argument list, and the constant and PLUS follow
// after the function has closed it.
const Toks kSinPlus = {{RB, 0}, {COL, 2}, {FUN, SIN}, {CON, 0.1}, {OP, PLUS}, {END, 0}};
// Postfix for -(max(x0, x1, 3) ^ 2.5): MAX takes the three values after its RB marker, POW applies
// 2.5, and NEG is applied last.
const Toks kMax = {{RB, 0}, {COL, 0}, {COL, 1}, {CON, 3}, {FUN, MAX}, {CON, 2.5}, {OP, POW}, {OP, NEG}, {END, 0}};

TEST_F(Nl, CoefficientsComeBackExactlyAsGiven) {
  // One call with three formulas; two share row 0 and the "no column" -1000.
  Toks all;
  // Offsets of the three formulas in one token array: kSinPlus has 6 tokens, kMax 9 and kExp 4, so
  // fstart becomes {0, 6, 15, 19}.
  std::vector<int> fstart = {0};
  for (const Toks *f : {&kSinPlus, &kMax, &kExp}) {
    all.insert(all.end(), f->begin(), f->end());
    fstart.push_back(static_cast<int>(all.size()));
  }
  // rows, cols and factors hold one entry per formula. Column -1000 stands for a term with no
  // column, and it appears twice in row 0 to show that a pair may repeat.
  std::vector<int> t, rows = {0, 0, 2}, cols = {-1000, -1000, 1};
  std::vector<double> v, factors = {1.0, -0.3333333333333333, 1e-7};
  for (const Tok &k : all) {
    t.push_back(k.type);
    v.push_back(k.value);
  }
  ASSERT_EQ(ZRNLaddcoefs(nl, 3, rows.data(), cols.data(), factors.data(), fstart.data(), 1, t.data(), v.data()), 0)
      << nlError(nl);

  // Pairs come back in the order they were added, duplicates included.
  EXPECT_EQ(coefs(nl), (std::vector<std::pair<int, int>>{{0, -1000}, {0, -1000}, {2, 1}}));
  double f = 0;
  EXPECT_EQ(formula(nl, 2, 1, &f), kExp);
  // The factors are compared exactly, so 1e-7 and the long third are stored unrounded.
  EXPECT_EQ(f, 1e-7);
  EXPECT_EQ(formula(nl, 0, -1000, &f), kMax);  // the last added of (0, -1000)
  EXPECT_EQ(f, -0.3333333333333333);
  EXPECT_EQ(intAttr(nl, 12016), 3);

  // A capacity smaller than the list writes only that much.
  int count = 0, r[1] = {-1}, c[1] = {-1};
  // With capacity 1 only r[0] and c[0] are written, but count still reports all 3 coefficients.
  ASSERT_EQ(ZRNLgetcoefs(nl, &count, r, c, 1), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(r[0], 0);
}

TEST_F(Nl, DeletingTakesTheLastAddedOfEachPair) {
  ASSERT_EQ(add(nl, 1, -1000, 1, kExp), 0);
  // The second coefficient on (1, -1000) is the one the deletion below removes.
  ASSERT_EQ(add(nl, 1, -1000, 2, kSinPlus), 0);
  ASSERT_EQ(add(nl, 2, 0, 3, kMax), 0);
  int r[] = {1}, c[] = {-1000};
  // Deleting (1, -1000) removes the coefficient added last for that pair, so kExp with factor 1 is
  // what remains.
  ASSERT_EQ(ZRNLdelcoefs(nl, 1, r, c), 0) << nlError(nl);
  double f = 0;
  EXPECT_EQ(formula(nl, 1, -1000, &f), kExp);
  EXPECT_EQ(f, 1);

  // Three deletions of a pair that has one coefficient left: refused whole.
  int r3[] = {2, 1, 1}, c3[] = {0, -1000, -1000};
  // Row 1 has one coefficient in column -1000 left but two deletions are asked. The whole call
  // fails, so the valid deletion of (2, 0) is not done either and two coefficients stay.
  EXPECT_NE(ZRNLdelcoefs(nl, 3, r3, c3), 0);
  EXPECT_EQ(nlError(nl), "Row 1 has 1 nonlinear coefficients in column -1000, and 2 deletions were asked");
  EXPECT_EQ(coefs(nl).size(), 2u);

  // Deleting one by one from the last, as the objective's removal does.
  auto list = coefs(nl);
  // The k-- > 0 form walks from the last index down to 0 without wrapping the unsigned index.
  // Deleting from the end means the pairs still in the list stay valid.
  for (size_t k = list.size(); k-- > 0;) ASSERT_EQ(ZRNLdelcoefs(nl, 1, &list[k].first, &list[k].second), 0);
  EXPECT_TRUE(coefs(nl).empty());
  EXPECT_EQ(intAttr(nl, 12016), 0);
}

TEST_F(Nl, RowDeletionRenumbersCoefficientsStatusesAndRecords) {
  ASSERT_EQ(add(nl, 0, 1, 1, kExp), 0);
  ASSERT_EQ(add(nl, 1, 1, 2, kSinPlus), 0);
  ASSERT_EQ(add(nl, 2, 0, 3, kMax), 0);
  // Gives status 0x800 to row 2 and 0x1 to row 1, so the later checks can see which status moves
  // with the renumbered row and which is dropped.
  ASSERT_EQ(ZRNLchgrowstatus(nl, 2, 0x800), 0);
  ASSERT_EQ(ZRNLchgrowstatus(nl, 1, 0x1), 0);
  // Determining rows: column 0 gets row 2 and column 1 gets row 1, the row that is deleted below.
  int det = 2, det1 = 1;
  ASSERT_EQ(ZRNLchgvar(nl, 0, &det, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr),
            0);
  ASSERT_EQ(ZRNLchgvar(nl, 1, &det1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr),
            0);

  int gone[] = {1};
  // Deleting row 1 drops its coefficient (1, 1) and shifts row 2 down to row 1. That moves
  // coefficient (2, 0), the status 0x800 and column 0's determining row with it.
  ASSERT_EQ(ZRNXdelrows(prob, 1, gone), 0);
  EXPECT_EQ(coefs(nl), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
  EXPECT_EQ(formula(nl, 1, 0), kMax);
  int st = -1;
  ASSERT_EQ(ZRNLgetrowstatus(nl, 1, &st), 0);
  EXPECT_EQ(st, 0x800);
  ASSERT_EQ(ZRNLgetrowstatus(nl, 0, &st), 0);
  EXPECT_EQ(st, 0);
  int d0 = -5, d1 = -5;
  ZRNLgetvar(nl, 0, &d0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr);
  ZRNLgetvar(nl, 1, &d1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(d0, 1);   // row 2 became row 1
  EXPECT_EQ(d1, -1);  // its row went
  // Attribute 11999 follows the row count here: 3 rows become 2.
  EXPECT_EQ(intAttr(nl, 11999), 2);
}

TEST_F(Nl, ColumnDeletionRenumbersFormulasAndRefusesColumnsInUse) {
  // The coefficient sits in column 2, and kSinPlus also reads column 2, so deleting column 0 must
  // renumber both the pair and the COL token.
  ASSERT_EQ(add(nl, 0, 2, 1.5, kSinPlus), 0);  // column 2 and a formula on column 2
  int c0[] = {0};
  ASSERT_EQ(ZRNXdelcols(prob, 1, c0), 0);
  EXPECT_EQ(coefs(nl), (std::vector<std::pair<int, int>>{{0, 1}}));
  Toks moved = kSinPlus;
  // Element 1 is the COL token of kSinPlus; its index drops from 2 to 1.
  moved[1].value = 1;
  EXPECT_EQ(formula(nl, 0, 1), moved);

  // Column 1 (old 2) carries the coefficient and appears in its formula.
  int c1[] = {1};
  // Refused because column 1 holds a coefficient, and the column count stays at 2.
  EXPECT_NE(ZRNXdelcols(prob, 1, c1), 0);
  char text[ZRNX_MAXMESSAGELENGTH];
  ZRNXgetlasterror(prob, text);
  EXPECT_STREQ(text, "Column 1 cannot be deleted: a nonlinear coefficient of row 0 is in it; delete the coefficient first");
  EXPECT_EQ(ncols(prob), 2);  // nothing changed

  // With the coefficient gone the column can go.
  int r0[] = {0}, col1[] = {1};
  // Once the coefficient at (0, 1) is gone, neither a pair nor a formula refers to column 1, so
  // the same deletion now succeeds.
  ASSERT_EQ(ZRNLdelcoefs(nl, 1, r0, col1), 0);
  EXPECT_EQ(ZRNXdelcols(prob, 1, c1), 0);
}

TEST_F(Nl, ReplacingTheModelDropsTheNonlinearPart) {
  ASSERT_EQ(add(nl, 0, 1, 1, kExp), 0);
  ASSERT_EQ(ZRNLchgrowstatus(nl, 0, 4), 0);
  // Loading a new model with no rows or columns replaces the old one, and the coefficients and row
  // status set above go with it.
  ASSERT_EQ(ZRNXloadlp(prob, "fresh", 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr),
            0);
  EXPECT_EQ(intAttr(nl, 12016), 0);
  EXPECT_TRUE(coefs(nl).empty());
}

TEST_F(Nl, CopyTakesFormulasRecordsAndStatuses) {
  ASSERT_EQ(add(nl, 0, -1000, 1, kSinPlus), 0);
  ASSERT_EQ(add(nl, 2, 1, -2, kMax), 0);
  ASSERT_EQ(ZRNLchgrowstatus(nl, 2, 0x800), 0);
  double init = 1.25;
  ASSERT_EQ(ZRNLchgvar(nl, 1, nullptr, nullptr, nullptr, nullptr, nullptr, &init, nullptr, nullptr, nullptr, nullptr,
                       nullptr),
            0);
  auto [p2, n2] = another();

  // Without the problem's rows the copy has nothing to attach the formulas to.
  EXPECT_NE(ZRNLcopyprob(n2, nl), 0);
  EXPECT_EQ(nlError(n2),
            "ZRNLcopyprob: Nonlinear coefficients refer to row 0, but the problem has 0 rows; copy the problem with "
            "ZRNXcopyprob first");

  ASSERT_EQ(ZRNXcopyprob(p2, prob, ""), 0);
  ASSERT_EQ(ZRNLcopyprob(n2, nl), 0) << nlError(n2);
  // The copy keeps the source's order of pairs, not only the same set.
  EXPECT_EQ(coefs(n2), coefs(nl));
  EXPECT_EQ(formula(n2, 2, 1), kMax);
  int st = 0;
  ASSERT_EQ(ZRNLgetrowstatus(n2, 2, &st), 0);
  EXPECT_EQ(st, 0x800);
  double got = 0;
  ZRNLgetvar(n2, 1, nullptr, nullptr, nullptr, nullptr, nullptr, &got, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(got, 1.25);

  // The copies are independent.
  int r[] = {0}, c[] = {-1000};
  // Deleting in the copy leaves the source's two coefficients in place.
  ASSERT_EQ(ZRNLdelcoefs(n2, 1, r, c), 0);
  EXPECT_EQ(coefs(nl).size(), 2u);
}

TEST_F(Nl, VariableRecordsChangeOnlyWhatIsGiven) {
  int det = 0, vt = 3;
  double step = 0.5, init = 2.0;
  // Sets the determining row, step, initial value and variable type of column 2 in one call; null
  // pointers leave the other fields as they are.
  ASSERT_EQ(ZRNLchgvar(nl, 2, &det, nullptr, &step, nullptr, nullptr, &init, nullptr, nullptr, nullptr, nullptr, &vt),
            0);
  double init2 = 7.0;
  // Changes only the initial value; the fields set by the first call must survive.
  ASSERT_EQ(ZRNLchgvar(nl, 2, nullptr, nullptr, nullptr, nullptr, nullptr, &init2, nullptr, nullptr, nullptr, nullptr,
                       nullptr),
            0);
  int d = -9, vartype = -9, upd = -9;
  double s = 0, i = 0;
  ASSERT_EQ(ZRNLgetvar(nl, 2, &d, nullptr, &s, nullptr, nullptr, &i, nullptr, nullptr, nullptr, nullptr, &vartype,
                       nullptr, nullptr, &upd, nullptr),
            0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(i, 7.0);
  EXPECT_EQ(vartype, 3);
  // The field at this position was never set and reads back as -1.
  EXPECT_EQ(upd, -1);

  int cols[] = {2};
  // Removing column 2's record resets it, so the determining row reads -1 and the initial value 0.
  ASSERT_EQ(ZRNLdelvars(nl, 1, cols), 0);
  ASSERT_EQ(ZRNLgetvar(nl, 2, &d, nullptr, &s, nullptr, nullptr, &i, nullptr, nullptr, nullptr, nullptr, &vartype,
                       nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(i, 0.0);

  int bad = 5;
  EXPECT_NE(ZRNLchgvar(nl, 0, &bad, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr),
            0);
  // Row indices run from 0 to 2, so 5 is refused and the message gives the row count.
  EXPECT_EQ(nlError(nl), "The determining row index 5 is out of range: the problem has 3 rows");
}

TEST_F(Nl, Attributes) {
  ASSERT_EQ(add(nl, 1, -1000, 1, kExp), 0);
  EXPECT_EQ(intAttr(nl, 11999), 3);
  EXPECT_EQ(intAttr(nl, 12000), 3);
  EXPECT_EQ(intAttr(nl, 12013), -1);
  EXPECT_EQ(intAttr(nl, 12016), 1);
  EXPECT_EQ(intAttr(nl, 12026), 0);
  EXPECT_EQ(intAttr(nl, 12044), 0);
  // These calls succeed on a problem that has never been solved.
  ASSERT_EQ(ZRNLunconstruct(nl), 0);
  ASSERT_EQ(ZRNLpostsolve(nl), 0);
  EXPECT_EQ(intAttr(nl, 12062), 0);
  double obj = -1;
  ASSERT_EQ(ZRNLgetdblattrib(nl, 12179, &obj), 0);
  EXPECT_EQ(obj, 0.0);
  void *ptr = nullptr;
  // The pointer attribute 12601 gives back the problem this nonlinear problem was created on.
  ASSERT_EQ(ZRNLgetptrattrib(nl, 12601, &ptr), 0);
  EXPECT_EQ(ptr, static_cast<void *>(prob));
}

TEST_F(Nl, NoSolutionBeforeASolve) {
  ASSERT_EQ(add(nl, 0, -1000, 1, kExp), 0);
  double x[3];
  // Even with a coefficient stored, there is no solution to read until a solve has found one.
  EXPECT_NE(ZRNLgetslpsol(nl, x, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(nlError(nl), "No solution is available: the problem has not been solved, or its last solve found none");
}

TEST_F(Nl, BadArgumentsFailWithAMessage) {
  // A null handle fails. The next calls use a row 3 and a column 3 beyond the 0-to-2 range and an
  // unknown form code 2, and each must fail.
  EXPECT_NE(add(nullptr, 0, 0, 1, kExp), 0);
  EXPECT_NE(add(nl, 3, 0, 1, kExp), 0);
  EXPECT_EQ(nlError(nl),
            "The row index 3 of nonlinear coefficient 0 is out of range: the problem has 3 rows");
  EXPECT_NE(add(nl, 0, 3, 1, kExp), 0);
  EXPECT_NE(add(nl, 0, 0, 1, kExp, 2), 0);
  EXPECT_EQ(nlError(nl), "The formula form 2 is not valid: 1 parsed, 0 unparsed");
  int r = 0, c = 0, fs[] = {0, 1};
  double f = 1;
  // Null type and value arrays, then offsets that go down from 2 to 1: both are refused.
  EXPECT_NE(ZRNLaddcoefs(nl, 1, &r, &c, &f, fs, 1, nullptr, nullptr), 0);
  int fsDown[] = {2, 1};
  int t[] = {0, 0};
  double v[] = {0, 0};
  EXPECT_NE(ZRNLaddcoefs(nl, 1, &r, &c, &f, fsDown, 1, t, v), 0);
  // Nothing was stored, so deleting (0, 0) and reading its formula both fail.
  EXPECT_NE(ZRNLdelcoefs(nl, 1, &r, &c), 0);
  EXPECT_EQ(nlError(nl), "There is no nonlinear coefficient in row 0, column 0");
  EXPECT_NE(ZRNLgetcoefformula(nl, 0, 0, &f, 1, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(ZRNLgetrowstatus(nl, -1, &r), 0);
  EXPECT_NE(ZRNLgetcoefs(nl, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_NE(ZRNLwriteprob(nl, nullptr, nullptr), 0);
  // The attribute that counted the coefficients elsewhere is still 0, so no failed call left
  // anything behind.
  EXPECT_EQ(intAttr(nl, 12016), 0);  // none of these stored anything

  // A nonlinear problem whose problem was destroyed only reports errors.
  auto [p2, n2] = another();
  int count = -1;
  // This call is made before p2 is destroyed, so n2 has used its problem once.
  ASSERT_EQ(ZRNLgetcoefs(n2, &count, nullptr, nullptr, 0), 0);  // follows p2 from here on
  ZRNXdestroyprob(p2);
  // p2 is already destroyed here, so its entry is nulled to keep TearDown from destroying it a
  // second time.
  extra.back().first = nullptr;
  EXPECT_NE(add(n2, 0, 0, 1, kExp), 0);
  EXPECT_EQ(nlError(n2), "The problem under this nonlinear problem has been destroyed");
}

// The life of a nonlinear objective: a transfer column carries it, a transfer
// row says formula - column = 0, and taking it away again removes both.
TEST_F(Nl, ObjectiveTransferRowComesAndGoes) {
  int trow = 3, tcol = 3;
  int64_t start = 0;
  double zero = 0, rhs = 0;
  int zeroCol = 0;
  // Adds the transfer row 3 as an equality with rhs 0, given with a zero entry in column 0.
  ASSERT_EQ(ZRNXaddrows64(prob, 1, 1, "E", &rhs, nullptr, &start, &zeroCol, &zero), 0);
  double one = 1, minus1 = -1, lo = -1e20, hi = 1e20;
  // Adds the transfer column 3 with objective 1, coefficient -1 in row 3 and bounds of plus and
  // minus 1e20.
  ASSERT_EQ(ZRNXaddcols64(prob, 1, 1, &one, &start, &trow, &minus1, &lo, &hi), 0);
  ASSERT_EQ(ZRNLchgvar(nl, tcol, &trow, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr),
            0);
  int st = 0;
  ASSERT_EQ(ZRNLgetrowstatus(nl, trow, &st), 0);
  // The OR keeps the row's other status bits and only adds 0x800; the matching AND below clears
  // just that bit.
  ASSERT_EQ(ZRNLchgrowstatus(nl, trow, st | 0x800), 0);
  ASSERT_EQ(add(nl, trow, -1000, 1, kExp), 0);
  ASSERT_EQ(add(nl, trow, 1, 2, kSinPlus), 0);
  // This coefficient is in row 0, not the transfer row, so the removal loop must skip it.
  ASSERT_EQ(add(nl, 0, 2, 1, kMax), 0);  // a constraint's own formula stays

  auto list = coefs(nl);
  // Only the transfer row's coefficients are deleted, from the last to the first.
  for (size_t k = list.size(); k-- > 0;)
    if (list[k].first == trow) {
      ASSERT_EQ(ZRNLdelcoefs(nl, 1, &list[k].first, &list[k].second), 0) << nlError(nl);
    }
  ASSERT_EQ(ZRNLgetrowstatus(nl, trow, &st), 0);
  ASSERT_EQ(ZRNLchgrowstatus(nl, trow, st & ~0x800), 0);
  int none = -1;
  // The record is cleared and removed before the column goes, because column deletion is refused
  // while a nonlinear coefficient is in that column.
  ASSERT_EQ(ZRNLchgvar(nl, tcol, &none, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr),
            0);
  ASSERT_EQ(ZRNLdelvars(nl, 1, &tcol), 0);
  ASSERT_EQ(ZRNXdelcols(prob, 1, &tcol), 0) << nlError(nl);
  // The row goes last, after its coefficients, its status bit and the column pointing at it.
  ASSERT_EQ(ZRNXdelrows(prob, 1, &trow), 0);

  // Columns 0 to 2 are below the deleted column and keep their numbers, so row 0's kMax formula is
  // unchanged.
  EXPECT_EQ(coefs(nl), (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_EQ(formula(nl, 0, 2), kMax);
  EXPECT_EQ(intAttr(nl, 11999), 3);
  EXPECT_EQ(intAttr(nl, 12000), 3);
}

// ---- formulas in both forms ------------------------------------------------------

struct Infix {
  // what names the case; in is the infix input and out the parsed tokens expected back.
  const char *what;
  Toks in;
  Toks out;
};

class InfixForms : public Nl, public ::testing::WithParamInterface<Infix> {};

TEST_P(InfixForms, AreStoredInParsedFormAndComeBackUnparsed) {
  // Adds the formula in infix form (parsed 0) and reads it back in parsed form.
  ASSERT_EQ(add(nl, 0, -1000, 1, GetParam().in, 0), 0) << nlError(nl);
  EXPECT_EQ(formula(nl, 0, -1000), GetParam().out);
  // The unparsed form read back means the same: it parses to the same tokens.
  Toks infix = formula(nl, 0, -1000, nullptr, 0);
  ASSERT_EQ(add(nl, 1, -1000, 1, infix, 0), 0) << nlError(nl);
  EXPECT_EQ(formula(nl, 1, -1000), GetParam().out);
}

// Each case pins a precedence or grouping rule. In the max case the FUN-then-LB input with DEL
// separators becomes an RB marker before each argument list, one for max and one for sin. The
// cases are named by index because their descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Nl, InfixForms,
    ::testing::Values(
        Infix{"-x0^2 is -(x0^2)",
              {{OP, NEG}, {COL, 0}, {OP, POW}, {CON, 2}, {END, 0}},
              {{COL, 0}, {CON, 2}, {OP, POW}, {OP, NEG}, {END, 0}}},
        Infix{"2*(x0+x1)",
              {{CON, 2}, {OP, MUL}, {LB, 0}, {COL, 0}, {OP, PLUS}, {COL, 1}, {RB, 0}, {END, 0}},
              {{CON, 2}, {COL, 0}, {COL, 1}, {OP, PLUS}, {OP, MUL}, {END, 0}}},
        Infix{"x0-x1-1 groups to the left",
              {{COL, 0}, {OP, MINUS}, {COL, 1}, {OP, MINUS}, {CON, 1}, {END, 0}},
              {{COL, 0}, {COL, 1}, {OP, MINUS}, {CON, 1}, {OP, MINUS}, {END, 0}}},
        Infix{"2^3^x0 groups to the right",
              {{CON, 2}, {OP, POW}, {CON, 3}, {OP, POW}, {COL, 0}, {END, 0}},
              {{CON, 2}, {CON, 3}, {COL, 0}, {OP, POW}, {OP, POW}, {END, 0}}},
        Infix{"(-x0)^2 keeps its brackets",
              {{LB, 0}, {OP, NEG}, {COL, 0}, {RB, 0}, {OP, POW}, {CON, 2}, {END, 0}},
              {{COL, 0}, {OP, NEG}, {CON, 2}, {OP, POW}, {END, 0}}},
        Infix{"x0-(x1-1) keeps its brackets",
              {{COL, 0}, {OP, MINUS}, {LB, 0}, {COL, 1}, {OP, MINUS}, {CON, 1}, {RB, 0}, {END, 0}},
              {{COL, 0}, {COL, 1}, {CON, 1}, {OP, MINUS}, {OP, MINUS}, {END, 0}}},
        Infix{"max(x0, sin(x1)*2, 3)",
              {{FUN, MAX}, {LB, 0}, {COL, 0}, {DEL, 1}, {FUN, SIN}, {LB, 0}, {COL, 1}, {RB, 0}, {OP, MUL}, {CON, 2},
               {DEL, 1}, {CON, 3}, {RB, 0}, {END, 0}},
              {{RB, 0}, {COL, 0}, {RB, 0}, {COL, 1}, {FUN, SIN}, {CON, 2}, {OP, MUL}, {CON, 3}, {FUN, MAX},
               {END, 0}}}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// parsed selects the form given to add(); message is only the part of the error after the common
// prefix built in the test.
struct BadFormula {
  int parsed;
  Toks toks;
  const char *message;  // after "Formula 0 (row 0, column -1000) is not valid: "
};

class BadFormulas : public Nl, public ::testing::WithParamInterface<BadFormula> {};

// A refused formula must also leave the coefficient count at 0.
TEST_P(BadFormulas, AreRefusedWithTheirFault) {
  EXPECT_NE(add(nl, 0, -1000, 1, GetParam().toks, GetParam().parsed), 0);
  EXPECT_EQ(nlError(nl), std::string("Formula 0 (row 0, column -1000) is not valid: ") + GetParam().message);
  EXPECT_EQ(intAttr(nl, 12016), 0);
}

// The cases with parsed 1 check postfix rules such as argument counts, markers and END placement.
// The cases with parsed 0 check infix bracket and operand order.
INSTANTIATE_TEST_SUITE_P(
    Nl, BadFormulas,
    ::testing::Values(
        BadFormula{1, {{COL, 0}, {FUN, EXP}, {END, 0}},
                   "token 1: EXP has no argument-list marker before its arguments (unbalanced brackets)"},
        BadFormula{1, {{RB, 0}, {COL, 0}, {END, 0}},
                   "an argument-list marker is not closed by a function (unbalanced brackets)"},
        BadFormula{1, {{RB, 0}, {COL, 0}, {FUN, 99}, {END, 0}}, "token 2: unknown internal function 99"},
        BadFormula{1, {{RB, 0}, {COL, 0}, {UFUN, 0}, {END, 0}},
                   "token 2: unknown user function 0 (0 user functions are registered)"},
        BadFormula{1, {{RB, 0}, {COL, 0}, {COL, 1}, {FUN, EXP}, {END, 0}}, "token 3: EXP takes 1 argument, not 2"},
        BadFormula{1, {{COL, 0}, {OP, MUL}, {END, 0}}, "token 1: the operator needs 2 operands and finds 1"},
        BadFormula{1, {{COL, 0}, {COL, 1}, {END, 0}}, "the formula leaves 2 values: an operator is missing"},
        BadFormula{1, {{COL, 3}, {END, 0}}, "token 0: column 3 is not a column of the problem (it has 3 columns)"},
        BadFormula{1, {{COL, 0}}, "the formula does not end with an end token (type 0)"},
        BadFormula{1, {{COL, 0}, {END, 0}, {COL, 1}, {END, 0}}, "token 1: an end token before the end of the formula"},
        BadFormula{1, {{7, 0}, {END, 0}}, "token 0: unknown token type 7"},
        BadFormula{1, {{LB, 0}, {COL, 0}, {END, 0}},
                   "token 0: a left bracket (unbalanced brackets: a parsed formula marks argument lists with tok_rb "
                   "only)"},
        BadFormula{0, {{LB, 0}, {COL, 0}, {END, 0}},
                   "a left bracket without a matching right bracket (unbalanced brackets)"},
        BadFormula{0, {{COL, 0}, {RB, 0}, {END, 0}},
                   "token 1: a right bracket without a matching left bracket (unbalanced brackets)"},
        BadFormula{0, {{FUN, 77}, {LB, 0}, {COL, 0}, {RB, 0}, {END, 0}}, "token 0: unknown internal function 77"},
        BadFormula{0, {{COL, 0}, {COL, 1}, {END, 0}}, "token 1: an operator is missing before this operand"},
        BadFormula{0, {{COL, 0}, {OP, PLUS}, {END, 0}}, "the formula ends where an operand is expected"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

}  // namespace
