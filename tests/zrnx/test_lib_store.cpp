// The problem store through the C API: building in batches, deleting with
// renumbering, reading back, names, and bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zrnx.h"

namespace {

// Fills a zeroed buffer of the library's maximum message length with the problem's last error.
std::string probError(ZRNXprob p) {
  char text[ZRNX_MAXMESSAGELENGTH] = {0};
  ZRNXgetlasterror(p, text);
  return text;
}

// Reads a 64-bit attribute and narrows it to int; a failed read is recorded as a test failure and
// gives -1.
int attr(ZRNXprob p, int id) {
  int64_t v = -1;
  EXPECT_EQ(ZRNXgetintattrib64(p, id, &v), 0) << probError(p);
  return static_cast<int>(v);
}

// Compressed sparse form: start holds one offset per row or column plus a final end offset, and
// idx and val hold the entries.
struct Rows {
  std::vector<int64_t> start;
  std::vector<int> idx;
  std::vector<double> val;
};

// Two calls: the first, with null buffers and capacity 0, only reports the entry count n; the
// second fills buffers of that size. start needs last - first + 2 slots, e.g. 3 for rows 0..1.
Rows getRows(ZRNXprob p, int first, int last) {
  int64_t n = -1;
  EXPECT_EQ(ZRNXgetrows64(p, nullptr, nullptr, nullptr, 0, &n, first, last), 0) << probError(p);
  Rows r{std::vector<int64_t>(static_cast<size_t>(last - first + 2)), std::vector<int>(static_cast<size_t>(n)),
         std::vector<double>(static_cast<size_t>(n))};
  EXPECT_EQ(ZRNXgetrows64(p, r.start.data(), r.idx.data(), r.val.data(), n, &n, first, last), 0);
  return r;
}

// Same two-call pattern as getRows, by column, so idx holds row indices.
Rows getCols(ZRNXprob p, int first, int last) {
  int64_t n = -1;
  EXPECT_EQ(ZRNXgetcols64(p, nullptr, nullptr, nullptr, 0, &n, first, last), 0) << probError(p);
  Rows r{std::vector<int64_t>(static_cast<size_t>(last - first + 2)), std::vector<int>(static_cast<size_t>(n)),
         std::vector<double>(static_cast<size_t>(n))};
  EXPECT_EQ(ZRNXgetcols64(p, r.start.data(), r.idx.data(), r.val.data(), n, &n, first, last), 0);
  return r;
}

// The first call gives the byte count; the buffer holds names one after another, each ending in a
// null. The loop steps past each name just added plus its terminator, e.g. "x\0y\0" yields "x" at
// 0 and "y" at 2.
std::vector<std::string> names(ZRNXprob p, int type, int first, int last) {
  int bytes = 0;
  EXPECT_EQ(ZRNXgetnamelist(p, type, nullptr, 0, &bytes, first, last), 0) << probError(p);
  std::string buf(static_cast<size_t>(bytes), '\0');
  EXPECT_EQ(ZRNXgetnamelist(p, type, buf.data(), bytes, &bytes, first, last), 0);
  std::vector<std::string> out;
  for (size_t k = 0; k < buf.size(); k += out.back().size() + 1) out.emplace_back(buf.c_str() + k);
  return out;
}

// Each test gets its own library start and problem, released again in TearDown.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNXcreateprob(&p), 0);
  }
  void TearDown() override {
    ZRNXdestroyprob(p);
    ZRNXfree();
  }
  // 3 columns, then 2 rows over them, then 1 column with entries in both rows:
  //   row 0 (L <= 4):  x0 + 2 x1 + 5 x3
  //   row 1 (R 1..3):  3 x2 - x3
  void build() {
    // Three columns with no entries: the entry count is 0 and the column starts are null.
    double lb[] = {0, -1, 0}, ub[] = {10, 1, ZRNX_INFINITY}, obj[] = {1, 2, 3};
    ASSERT_EQ(ZRNXaddcols64(p, 3, 0, obj, nullptr, nullptr, nullptr, lb, ub), 0) << probError(p);
    int64_t start[] = {0, 3};
    // Row 0 takes positions 0..2 and row 1 takes position 3, so row 0 gets x1 1.5, x0 1, x1 0.5
    // and row 1 gets 3 x2; rhs 3 with range 2 gives 1..3.
    int colind[] = {1, 0, 1, 2};  // x1 given twice in row 0: summed to 2
    double coef[] = {1.5, 1, 0.5, 3};
    double rhs[] = {4, 3}, range[] = {0, 2};
    ASSERT_EQ(ZRNXaddrows64(p, 2, 4, "LR", rhs, range, start, colind, coef), 0) << probError(p);
    // The entries of the one new column go into rows 1 and 0; obj, lb and ub are null, and the
    // readbacks show 0, 0 and infinity for it.
    int64_t cstart[] = {0};
    int rowind[] = {1, 0};
    double ccoef[] = {-1, 5};
    ASSERT_EQ(ZRNXaddcols64(p, 1, 2, nullptr, cstart, rowind, ccoef, nullptr, nullptr), 0) << probError(p);
  }
  ZRNXprob p = nullptr;
};

TEST_F(Store, BatchesAddUpAndReadBack) {
  build();
  // Attributes 1001 and 1018 are the row and column counts (2 and 4), as BadStore names them; the
  // others are further counts fixed by build().
  EXPECT_EQ(attr(p, 1001), 2);
  EXPECT_EQ(attr(p, 1018), 4);
  EXPECT_EQ(attr(p, 1124), 2);
  EXPECT_EQ(attr(p, 1214), 4);
  EXPECT_EQ(attr(p, 1002), 5);

  Rows r = getRows(p, 0, 1);
  // Entries come back sorted by column within a row: row 0 is x0 1, x1 2 (merged), x3 5; row 1 is
  // x2 3, x3 -1.
  EXPECT_EQ(r.start, (std::vector<int64_t>{0, 3, 5}));
  EXPECT_EQ(r.idx, (std::vector<int>{0, 1, 3, 2, 3}));
  EXPECT_EQ(r.val, (std::vector<double>{1, 2, 5, 3, -1}));
  Rows c = getCols(p, 1, 3);
  // Column 1 holds row 0 (2), column 2 holds row 1 (3), and column 3 holds row 0 (5) and row 1
  // (-1).
  EXPECT_EQ(c.start, (std::vector<int64_t>{0, 1, 2, 4}));
  EXPECT_EQ(c.idx, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(c.val, (std::vector<double>{2, 3, 5, -1}));

  // A capacity below the count cuts the entries and the offsets.
  int64_t start[3], n = 0;
  int idx[2];
  double val[2];
  // With room for 2 of the 5 entries, n still reports 5, only 2 entries are copied, and the
  // offsets are clipped to 2: row 0's end of 3 and row 1's end of 5 both read 2.
  ASSERT_EQ(ZRNXgetrows64(p, start, idx, val, 2, &n, 0, 1), 0);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(std::vector<int64_t>(start, start + 3), (std::vector<int64_t>{0, 2, 2}));

  double d = 0;
  ASSERT_EQ(ZRNXgetcoef(p, 0, 3, &d), 0);
  EXPECT_EQ(d, 5);
  ASSERT_EQ(ZRNXchgcoef(p, 0, 3, 0.0), 0);  // removes the entry
  ASSERT_EQ(ZRNXchgcoef(p, 1, 0, 7.0), 0);  // inserts one
  // Row 0 is now x0, x1 and row 1 is x0, x2, x3.
  EXPECT_EQ(getRows(p, 0, 1).idx, (std::vector<int>{0, 1, 0, 2, 3}));

  double lb[4], ub[4], obj[4], rhs[2], rng[2];
  char ct[4], rt[2];
  ASSERT_EQ(ZRNXgetlb(p, lb, 0, 3), 0);
  ASSERT_EQ(ZRNXgetub(p, ub, 0, 3), 0);
  ASSERT_EQ(ZRNXgetobj(p, obj, 0, 3), 0);
  ASSERT_EQ(ZRNXgetrhs(p, rhs, 0, 1), 0);
  ASSERT_EQ(ZRNXgetrhsrange(p, rng, 0, 1), 0);
  ASSERT_EQ(ZRNXgetcoltype(p, ct, 0, 3), 0);
  ASSERT_EQ(ZRNXgetrowtype(p, rt, 0, 1), 0);
  // Column 3, added with null arrays, shows lb 0, ub infinity, obj 0 and type C.
  EXPECT_EQ(std::vector<double>(lb, lb + 4), (std::vector<double>{0, -1, 0, 0}));
  EXPECT_EQ(std::vector<double>(ub, ub + 4), (std::vector<double>{10, 1, ZRNX_INFINITY, ZRNX_INFINITY}));
  EXPECT_EQ(std::vector<double>(obj, obj + 4), (std::vector<double>{1, 2, 3, 0}));
  EXPECT_EQ(std::vector<double>(rhs, rhs + 2), (std::vector<double>{4, 3}));
  EXPECT_EQ(std::vector<double>(rng, rng + 2), (std::vector<double>{0, 2}));
  EXPECT_EQ(std::string(ct, 4), "CCCC");
  EXPECT_EQ(std::string(rt, 2), "LR");
}

TEST_F(Store, TypesBoundsAndThresholds) {
  build();
  int cols[] = {0, 1, 2};
  // Column 0 had bounds 0..10 before becoming binary; the checks below show 0 and 1.
  ASSERT_EQ(ZRNXchgcoltype(p, 3, cols, "BSI"), 0);
  double lb[3], ub[3];
  ASSERT_EQ(ZRNXgetlb(p, lb, 0, 2), 0);
  ASSERT_EQ(ZRNXgetub(p, ub, 0, 2), 0);
  EXPECT_EQ(lb[0], 0);  // binary columns get bounds 0 and 1
  EXPECT_EQ(ub[0], 1);
  int one = 1;
  double lim = 0.5;
  // A threshold is accepted for the S column 1 but refused for the binary column 0.
  ASSERT_EQ(ZRNXchgglblimit(p, 1, &one, &lim), 0);
  int zero = 0;
  EXPECT_NE(ZRNXchgglblimit(p, 1, &zero, &lim), 0);
  EXPECT_NE(probError(p).find("only semi-continuous"), std::string::npos);
  int bc[] = {2, 2};
  double bv[] = {-3, 8};
  // Two changes to the same column 2 in one call: the lower bound to -3 and the upper to 8.
  ASSERT_EQ(ZRNXchgbounds(p, 2, bc, "LU", bv), 0);
  ASSERT_EQ(ZRNXgetlb(p, lb, 2, 2), 0);
  ASSERT_EQ(ZRNXgetub(p, ub, 2, 2), 0);
  EXPECT_EQ(lb[0], -3);
  EXPECT_EQ(ub[0], 8);
  EXPECT_EQ(attr(p, 1005), 3);
  EXPECT_EQ(attr(p, 1022), 2);

  int n = 0, ns = 0;
  // The first call, with null arrays, only gives the counts n and ns; the second fills the types
  // and thresholds. l[1] is the S column's 0.5.
  ASSERT_EQ(ZRNXgetmipentities64(p, &n, &ns, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  char t[3];
  int idx[3];
  double l[3];
  ASSERT_EQ(ZRNXgetmipentities64(p, &n, &ns, t, idx, l, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(t, 3), "BSI");
  EXPECT_EQ(l[1], 0.5);

  int rows[] = {0, 1};
  double r[] = {1.5, 0};
  // The count of 1 means only row 0 gets range 1.5 and becomes 'R'; r[1] is not used here.
  ASSERT_EQ(ZRNXchgrhsrange(p, 1, rows, r), 0);  // row 0 becomes ranged
  char rt[2];
  ASSERT_EQ(ZRNXgetrowtype(p, rt, 0, 1), 0);
  EXPECT_EQ(rt[0], 'R');
  // Changing row 0 to 'E' resets its range to 0, as read back below.
  ASSERT_EQ(ZRNXchgrowtype(p, 2, rows, "EN"), 0);
  double rng[2];
  ASSERT_EQ(ZRNXgetrhsrange(p, rng, 0, 1), 0);
  EXPECT_EQ(rng[0], 0);
  ASSERT_EQ(ZRNXchgrhs(p, 1, rows, r), 0);
}

TEST_F(Store, DeletionRenumbersEverything) {
  // Five rows named r0..r4 over three columns; each row i has entry i+1 in column i % 3.
  ASSERT_EQ(ZRNXaddcols64(p, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  // Row i takes position i, so row 0 has coefficient 1 in column 0, row 3 has 4 in column 0, row 4
  // has 5 in column 1.
  int64_t start[] = {0, 1, 2, 3, 4};
  int colind[] = {0, 1, 2, 0, 1};
  double coef[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(ZRNXaddrows64(p, 5, 5, "LLGEL", nullptr, nullptr, start, colind, coef), 0);
  // Five names separated by nulls; the literal's own terminator ends r4.
  const char rn[] = "r0\0r1\0r2\0r3\0r4";
  ASSERT_EQ(ZRNXaddnames(p, 1, rn, 0, 4), 0);
  int ind[] = {2};
  int comp[] = {1};
  int row3 = 3;
  ASSERT_EQ(ZRNXsetindicators(p, 1, &row3, ind, comp), 0);

  // Rows 3 and 1 go, the repeated 3 only once; r0, r2 and r4 become rows 0, 1, 2 and keep
  // coefficients 1, 3, 5.
  int del[] = {3, 1, 3};  // repeated indices are fine
  ASSERT_EQ(ZRNXdelrows(p, 3, del), 0) << probError(p);
  EXPECT_EQ(names(p, 1, 0, 2), (std::vector<std::string>{"r0", "r2", "r4"}));
  Rows r = getRows(p, 0, 2);
  EXPECT_EQ(r.val, (std::vector<double>{1, 3, 5}));
  int idx = -5;
  ASSERT_EQ(ZRNXgetindex(p, 1, "r4", &idx), 0);
  EXPECT_EQ(idx, 2);
  ASSERT_EQ(ZRNXgetindex(p, 1, "r3", &idx), 0);
  // Looking up a deleted name still succeeds, with -1 as the index.
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(attr(p, 1006), 0);  // the indicator went with row 3

  // Columns: the objective, the quadratic objective, sets and general
  // constraints follow.
  double obj[] = {1, 2, 3};
  int all[] = {0, 1, 2};
  ASSERT_EQ(ZRNXchgobj(p, 3, all, obj), 0);
  int q1[] = {0, 1, 2}, q2[] = {2, 1, 2};
  double qv[] = {1, 2, 3};
  // Quadratic entries (0, 2) = 1, (1, 1) = 2 and (2, 2) = 3.
  ASSERT_EQ(ZRNXchgmqobj(p, 3, q1, q2, qv), 0);
  int64_t sst[] = {0};
  int scols[] = {0, 1, 2};
  // One set of type '1' over all three columns, without weights.
  ASSERT_EQ(ZRNXaddsets64(p, 1, 3, "1", sst, scols, nullptr), 0);
  // Constraint 0 has type 0, resultant column 2 and arguments 0, 1; constraint 1 has type 4,
  // resultant 0 and argument 1.
  int gtype[] = {0, 4}, gres[] = {2, 0};
  int64_t gcs[] = {0, 2};
  int gcols[] = {0, 1, 1};
  ASSERT_EQ(ZRNXaddgencons64(p, 2, 3, 0, gtype, gres, gcs, gcols, nullptr, nullptr), 0) << probError(p);
  const char cn[] = "a\0b\0c";
  ASSERT_EQ(ZRNXaddnames(p, 2, cn, 0, 2), 0);

  int delc = 1;
  // Deleting column 1 shifts column 2 to 1: names a, c, objective {1, 3}, and (0, 2) becomes (0,
  // 1) while (1, 1) is dropped.
  ASSERT_EQ(ZRNXdelcols(p, 1, &delc), 0) << probError(p);
  EXPECT_EQ(names(p, 2, 0, 1), (std::vector<std::string>{"a", "c"}));
  double o[2];
  ASSERT_EQ(ZRNXgetobj(p, o, 0, 1), 0);
  EXPECT_EQ(std::vector<double>(o, o + 2), (std::vector<double>{1, 3}));
  double qc = 0;
  ASSERT_EQ(ZRNXgetqobj(p, 0, 1, &qc), 0);  // was (0, 2)
  EXPECT_EQ(qc, 1);
  EXPECT_EQ(attr(p, 1030), 2);
  EXPECT_EQ(attr(p, 1009), 2);
  // Row r0 keeps column 0 and row r2's column 2 becomes column 1.
  EXPECT_EQ(getRows(p, 0, 2).idx, (std::vector<int>{0, 1}));  // row r4 lost its only entry
  // The max constraint keeps column 0; the abs constraint lost its only
  // argument and went with it.
  ASSERT_EQ(attr(p, 1325), 1);
  int64_t nc = 0, nv = 0;
  // A count-only call with null buffers and capacity 0 for both columns and values.
  ASSERT_EQ(ZRNXgetgencons64(p, nullptr, nullptr, nullptr, nullptr, 0, &nc, nullptr, nullptr, 0, &nv, 0, 0), 0);
  EXPECT_EQ(nc, 1);
  int type = -1, res = -1;
  int64_t cst[2];
  int gc[1];
  // Capacity 1 is enough for the one argument of the remaining constraint.
  ASSERT_EQ(ZRNXgetgencons64(p, &type, &res, cst, gc, 1, &nc, nullptr, nullptr, 0, &nv, 0, 0), 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(res, 1);  // resultant column 2 is now 1
  EXPECT_EQ(gc[0], 0);
}

TEST_F(Store, NamesAndTheDuplicateCheck) {
  build();
  const char cn[] = "x\0y\0z";
  ASSERT_EQ(ZRNXaddnames(p, 2, cn, 0, 2), 0);
  // Column 3 has no given name and reads back as the default "C3".
  EXPECT_EQ(names(p, 2, 0, 3), (std::vector<std::string>{"x", "y", "z", "C3"}));
  // Fixed-width slots of 8 * (attribute 1028) + 1 bytes.
  int units = attr(p, 1028);
  EXPECT_EQ(units, 1);
  std::vector<char> buf(static_cast<size_t>(4 * (8 * units + 1)));
  ASSERT_EQ(ZRNXgetnames(p, 2, buf.data(), 0, 3), 0);
  EXPECT_STREQ(buf.data() + 2 * (8 * units + 1), "z");
  EXPECT_STREQ(buf.data() + 3 * (8 * units + 1), "C3");

  // "x" already names column 0, so giving it to column 3 is refused.
  EXPECT_NE(ZRNXaddnames(p, 2, "x", 3, 3), 0);
  EXPECT_NE(probError(p).find("already used"), std::string::npos);
  EXPECT_NE(ZRNXaddnames(p, 1, "same\0same", 0, 1), 0);
  // After the swap column 0 is "y" and column 1 is "x".
  ASSERT_EQ(ZRNXaddnames(p, 2, "y\0x", 0, 1), 0);  // a swap within one batch is fine
  // Control 8035 set to 0 turns the duplicate check off, so "x" can be given to column 3 as well.
  ASSERT_EQ(ZRNXsetintcontrol(p, 8035, 0), 0);
  ASSERT_EQ(ZRNXaddnames(p, 2, "x", 3, 3), 0);
  int idx = -1;
  ASSERT_EQ(ZRNXgetindex(p, 2, "x", &idx), 0);
  EXPECT_EQ(idx, 1);  // the lowest of the duplicates

  const char longName[] = "a_rather_long_row_name";
  // 22 characters need 3 units of 8, so each slot grows to 8 * 3 + 1 = 25 bytes.
  ASSERT_EQ(ZRNXaddnames(p, 1, longName, 1, 1), 0);
  EXPECT_EQ(attr(p, 1028), 3);
  ASSERT_EQ(ZRNXsetprobname(p, "model_one"), 0);
  std::vector<char> pn(static_cast<size_t>(attr(p, 1158)));
  ASSERT_EQ(ZRNXgetprobname(p, pn.data()), 0);
  EXPECT_STREQ(pn.data(), "model_one");
  // 9 is not a valid name type.
  EXPECT_NE(ZRNXgetnamelist(p, 9, nullptr, 0, &idx, 0, 0), 0);
  EXPECT_NE(probError(p).find("Name type 9"), std::string::npos);
}

TEST_F(Store, NumberedNamesBehaveLikeTheirWrittenOutText) {
  // Names given as prefix and number are kept as numbers; written-out names
  // of that form are kept the same way.  Reading, lookups, the duplicate
  // checks (with the messages of written-out names) and deletions must not
  // tell the two apart.
  build();
  // Starts at -2 so a lookup that writes nothing differs from one that reports -1.
  auto index = [&](const char *name) {
    int i = -2;
    EXPECT_EQ(ZRNXgetindex(p, 2, name, &i), 0) << probError(p);
    return i;
  };
  // A number of -1 takes the next string instead, so column 1 gets "y" while the others get "C"
  // plus their number.
  int64_t nums[] = {17, -1, 5, 40};
  ASSERT_EQ(ZRNXaddnumberednames(p, 2, "C", nums, "y", 0, 3), 0) << probError(p);
  EXPECT_EQ(names(p, 2, 0, 3), (std::vector<std::string>{"C17", "y", "C5", "C40"}));
  EXPECT_EQ(index("C5"), 2);
  EXPECT_EQ(index("y"), 1);
  // "C05" is not the same name as "C5", and the default "C3" of no column is not indexed.
  EXPECT_EQ(index("C05"), -1);
  EXPECT_EQ(index("C3"), -1);  // a default name is not a given one

  struct Refused {
    const char *what;
    int64_t numbers[4];
    const char *strings;
    int first, last;
    const char *message;
  };
  // Each case must fail with exactly this message: a clash with another column, a repeat within
  // the batch even after other numbers, and clashes between written-out and numbered forms of the
  // same text.
  const Refused refused[] = {
      {"a number used by another column", {40}, nullptr, 0, 0, "Name 'C40' of 0 is already used by 3"},
      {"twice in one batch", {9, 3, 9}, nullptr, 0, 2, "Duplicate name 'C9' given to both 0 and 2"},
      {"ascending, then back to an earlier one", {50, 60, 55, 50}, nullptr, 0, 3,
       "Duplicate name 'C50' given to both 0 and 3"},
      {"written out against a number", {-1}, "C17", 2, 2, "Name 'C17' of 2 is already used by 0"},
      {"a number against a written-out one", {-1, 9}, "C9", 0, 1, "Duplicate name 'C9' given to both 0 and 1"},
  };
  for (const Refused &r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_NE(ZRNXaddnumberednames(p, 2, "C", r.numbers, r.strings, r.first, r.last), 0);
    EXPECT_EQ(probError(p), r.message);
    // A refused batch leaves every name as it was, none partly applied.
    EXPECT_EQ(names(p, 2, 0, 3), (std::vector<std::string>{"C17", "y", "C5", "C40"}));
  }
  // A -1 asks for a string, so a null string buffer is refused.
  EXPECT_NE(ZRNXaddnumberednames(p, 2, "C", nums, nullptr, 0, 3), 0);  // "y" missing
  EXPECT_EQ(probError(p), "The name buffer is null");

  // Written-out names of the same form land in the same index.
  ASSERT_EQ(ZRNXaddnames(p, 2, "C7\0C40x", 1, 2), 0) << probError(p);
  EXPECT_EQ(index("C7"), 1);
  EXPECT_EQ(index("C40x"), 2);
  int64_t seven[] = {7};
  EXPECT_NE(ZRNXaddnumberednames(p, 2, "C", seven, nullptr, 0, 0), 0);
  EXPECT_EQ(probError(p), "Name 'C7' of 0 is already used by 1");
  // Another prefix is a plain string.
  ASSERT_EQ(ZRNXaddnumberednames(p, 2, "x", seven, nullptr, 0, 0), 0);
  EXPECT_EQ(index("x7"), 0);

  // Deleting renumbers the lookups; long numbers widen the name slots.
  int gone = 1;
  // Deleting column 1 removes "C7", and "C40" moves from index 3 to 2.
  ASSERT_EQ(ZRNXdelcols(p, 1, &gone), 0);
  EXPECT_EQ(names(p, 2, 0, 2), (std::vector<std::string>{"x7", "C40x", "C40"}));
  EXPECT_EQ(index("C40"), 2);
  EXPECT_EQ(index("C7"), -1);
  // "C123456789012345" is 16 characters, exactly 2 units of 8, so the slot width attribute becomes
  // 2.
  int64_t big[] = {123456789012345};
  ASSERT_EQ(ZRNXaddnumberednames(p, 2, "C", big, nullptr, 1, 1), 0);
  EXPECT_EQ(attr(p, 1028), 2);
  EXPECT_EQ(index("C123456789012345"), 1);

  // Without the duplicate check, duplicates are kept and the lowest wins.
  ASSERT_EQ(ZRNXsetintcontrol(p, 8035, 0), 0);
  int64_t twice[] = {40, 40};
  // Columns 0, 1 and 2 now all read "C40", and the lookup gives the lowest, 0; after column 0 is
  // renamed it gives 1.
  ASSERT_EQ(ZRNXaddnumberednames(p, 2, "C", twice, nullptr, 0, 1), 0);
  EXPECT_EQ(index("C40"), 0);
  ASSERT_EQ(ZRNXaddnames(p, 2, "", 0, 0), 0);
  EXPECT_EQ(index("C40"), 1);
}

TEST_F(Store, ObjectivesAndQuadraticParts) {
  build();
  int m1 = -1;
  double c = 5;
  // Column -1 addresses the objective constant, stored negated: 5 reads back as -5 both as
  // attribute 2006 and as control 20005 of objective 0.
  ASSERT_EQ(ZRNXchgobj(p, 1, &m1, &c), 0);
  double constant = 0;
  ASSERT_EQ(ZRNXgetdblattrib(p, 2006, &constant), 0);
  EXPECT_EQ(constant, -5);
  ASSERT_EQ(ZRNXgetobjdblcontrol(p, 0, 20005, &constant), 0);
  EXPECT_EQ(constant, -5);

  int cols[] = {0, 3};
  double coef[] = {1, 1};
  // Adds objective 1 with coefficient 1 on columns 0 and 3; the 2 passed comes back as its control
  // 20001.
  ASSERT_EQ(ZRNXaddobj(p, 2, cols, coef, 2, 0.5), 0);
  EXPECT_EQ(attr(p, 1397), 2);
  int prio = 0;
  ASSERT_EQ(ZRNXgetobjintcontrol(p, 1, 20001, &prio), 0);
  EXPECT_EQ(prio, 2);
  double o1[4];
  ASSERT_EQ(ZRNXgetobjn(p, 1, o1, 0, 3), 0);
  EXPECT_EQ(std::vector<double>(o1, o1 + 4), (std::vector<double>{1, 0, 0, 1}));
  double nine = 9;
  int two = 2;
  // Sets column 2 of objective 1 to 9; after objective 0 is deleted it becomes objective 0, so
  // getobj returns {1, 0, 9, 1}.
  ASSERT_EQ(ZRNXchgobjn(p, 1, 1, &two, &nine), 0);
  ASSERT_EQ(ZRNXdelobj(p, 0), 0);  // objective 1 becomes 0
  ASSERT_EQ(ZRNXgetobj(p, o1, 0, 3), 0);
  EXPECT_EQ(std::vector<double>(o1, o1 + 4), (std::vector<double>{1, 0, 9, 1}));
  // A second delete of objective 0 is refused.
  EXPECT_NE(ZRNXdelobj(p, 0), 0);
  ASSERT_EQ(ZRNXchgobjsense(p, -1), 0);
  double sense = 0;
  ASSERT_EQ(ZRNXgetdblattrib(p, 2008, &sense), 0);
  EXPECT_EQ(sense, -1);
  // Sense -1 is accepted, 0 is not.
  EXPECT_NE(ZRNXchgobjsense(p, 0), 0);

  // Quadratic objective: both triangles come back by column.
  int a[] = {0, 2, 1}, b[] = {1, 2, 0};
  // (0, 1) = 4 is then replaced by (1, 0) = 3, so columns 0 and 1 each hold 3 for the other,
  // column 2 holds 6 and column 3 nothing: starts {0, 1, 2, 3, 3}.
  double v[] = {4, 6, 3};  // (1, 0) overwrites (0, 1)
  ASSERT_EQ(ZRNXchgmqobj64(p, 3, a, b, v), 0);
  int n = 0;
  ASSERT_EQ(ZRNXgetmqobj(p, nullptr, nullptr, nullptr, 0, &n, 0, 3), 0);
  ASSERT_EQ(n, 3);
  int st[5], ci[3];
  double qv[3];
  ASSERT_EQ(ZRNXgetmqobj(p, st, ci, qv, 3, &n, 0, 3), 0);
  EXPECT_EQ(std::vector<int>(st, st + 5), (std::vector<int>{0, 1, 2, 3, 3}));
  EXPECT_EQ(std::vector<int>(ci, ci + 3), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(std::vector<double>(qv, qv + 3), (std::vector<double>{3, 3, 6}));
  EXPECT_EQ(attr(p, 1030), 2);

  // Quadratic rows accumulate; triplets give the stored upper triangle.
  int r1[] = {0, 3, 0}, r2[] = {3, 0, 0};
  double rv[] = {1, 2, 7};
  ASSERT_EQ(ZRNXaddqmatrix64(p, 1, 3, r1, r2, rv), 0);
  int cnt = 0;
  ASSERT_EQ(ZRNXgetqrowqmatrixtriplets(p, 1, &cnt, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(cnt, 2);
  int t1[2], t2[2];
  double tv[2];
  ASSERT_EQ(ZRNXgetqrowqmatrixtriplets(p, 1, &cnt, t1, t2, tv), 0);
  EXPECT_EQ(std::vector<double>(tv, tv + 2), (std::vector<double>{7, 3}));
  double q = 0;
  ASSERT_EQ(ZRNXgetqrowcoeff(p, 1, 3, 0, &q), 0);
  EXPECT_EQ(q, 3);
  int qrows[2];
  ASSERT_EQ(ZRNXgetqrows(p, &cnt, qrows), 0);
  EXPECT_EQ(cnt, 1);
  EXPECT_EQ(qrows[0], 1);
  // Clearing (0, 3) and then deleting row 1's matrix leaves no quadratic rows.
  ASSERT_EQ(ZRNXchgqrowcoeff(p, 1, 0, 3, 0.0), 0);
  ASSERT_EQ(ZRNXdelqmatrix(p, 1), 0);
  ASSERT_EQ(ZRNXgetqrows(p, &cnt, nullptr), 0);
  EXPECT_EQ(cnt, 0);
}

TEST_F(Store, SetsIndicatorsAndPiecewiseLinear) {
  build();
  int64_t st[] = {0, 2};
  int cols[] = {0, 1, 1, 2, 3};
  double w[] = {1, 2, 1, 2, 3};
  // Set 0 is type 1 over columns 0, 1; set 1 is type 2 over columns 1, 2, 3; the last start comes
  // from the entry count 5.
  ASSERT_EQ(ZRNXaddsets64(p, 2, 5, "12", st, cols, w), 0);
  EXPECT_EQ(attr(p, 1004), 2);
  int n = 0, ns = 0;
  char stype[2];
  int64_t sstart[3];
  int scols[5];
  ASSERT_EQ(ZRNXgetmipentities64(p, &n, &ns, nullptr, nullptr, nullptr, stype, sstart, scols, nullptr), 0);
  EXPECT_EQ(std::string(stype, 2), "12");
  EXPECT_EQ(std::vector<int64_t>(sstart, sstart + 3), (std::vector<int64_t>{0, 2, 5}));
  int zero = 0;
  ASSERT_EQ(ZRNXdelsets(p, 1, &zero), 0);
  EXPECT_EQ(attr(p, 1194), 1);

  int rows[] = {0, 1}, ic[] = {2, 3}, comp[] = {1, -1};
  // Row 0 with column 2 and complement 1, row 1 with column 3 and complement -1; deleting rows
  // 0..0 then leaves one indicator.
  ASSERT_EQ(ZRNXsetindicators(p, 2, rows, ic, comp), 0);
  int gcol[2], gcomp[2];
  ASSERT_EQ(ZRNXgetindicators(p, gcol, gcomp, 0, 1), 0);
  EXPECT_EQ(std::vector<int>(gcomp, gcomp + 2), (std::vector<int>{1, -1}));
  ASSERT_EQ(ZRNXdelindicators(p, 0, 0), 0);
  EXPECT_EQ(attr(p, 1006), 1);

  int pc[] = {0}, pr[] = {3};
  int64_t ps[] = {0};
  double x[] = {0, 1, 2}, y[] = {0, 1, 0};
  // Column 0 drives resultant column 3 through the breakpoints (0, 0), (1, 1), (2, 0).
  ASSERT_EQ(ZRNXaddpwlcons64(p, 1, 3, pc, pr, ps, x, y), 0);
  EXPECT_EQ(attr(p, 1327), 1);
  int64_t np = 0;
  int gc = -1, gr = -1;
  int64_t gs[2];
  double gx[3], gy[3];
  ASSERT_EQ(ZRNXgetpwlcons64(p, &gc, &gr, gs, gx, gy, 3, &np, 0, 0), 0);
  EXPECT_EQ(np, 3);
  EXPECT_EQ(gr, 3);
  EXPECT_EQ(std::vector<double>(gy, gy + 3), (std::vector<double>{0, 1, 0}));
  double bad[] = {2, 1};
  // Breakpoints with x going from 2 down to 1 are refused.
  EXPECT_NE(ZRNXaddpwlcons64(p, 1, 2, pc, pr, ps, bad, y), 0);
  ASSERT_EQ(ZRNXdelpwlcons(p, 1, &zero), 0);
  EXPECT_EQ(attr(p, 1327), 0);
}

TEST_F(Store, LoadAndCopy) {
  // min x + y  s.t.  x + y >= 1, x - y <= 2, given once with collen.
  double obj[] = {1, 1}, rhs[] = {1, 2}, lb[] = {0, 0}, ub[] = {5, 5};
  int start[] = {0, 3};
  int collen[] = {2, 2};
  // collen limits column 0 to positions 0, 1 and column 1, starting at 3, to positions 3, 4; the
  // -99 entry at position 2 is never read.
  int rowind[] = {0, 1, -99, 0, 1};
  double coef[] = {1, 1, -99, 1, -1};
  ASSERT_EQ(ZRNXloadlp(p, "small", 2, 2, "GL", rhs, nullptr, obj, start, collen, rowind, coef, lb, ub), 0)
      << probError(p);
  EXPECT_EQ(getRows(p, 0, 1).val, (std::vector<double>{1, 1, 1, -1}));
  char name[ZRNX_MAXSTRINGLENGTH + 1];
  ASSERT_EQ(ZRNXgetstrattrib(p, 3001, name), 0);
  EXPECT_STREQ(name, "small");

  // A raw handle beside the fixture's; it is destroyed here, before TearDown frees the library.
  ZRNXprob q = nullptr;
  ASSERT_EQ(ZRNXcreateprob(&q), 0);
  ASSERT_EQ(ZRNXcopyprob(q, p, "copy"), 0);
  // The change to p after copying must not show in q, whose name is the one given to the copy.
  ASSERT_EQ(ZRNXchgcoef(p, 0, 0, 9), 0);  // the copy is independent
  EXPECT_EQ(getRows(q, 0, 1).val, (std::vector<double>{1, 1, 1, -1}));
  ASSERT_EQ(ZRNXgetstrattrib(q, 3001, name), 0);
  EXPECT_STREQ(name, "copy");
  ZRNXdestroyprob(q);

  // An empty load clears everything.
  ASSERT_EQ(ZRNXloadlp(p, "", 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr), 0);
  EXPECT_EQ(attr(p, 1001) + attr(p, 1018), 0);
}

// Bad input: a nonzero result, a message, and an unchanged problem.
struct BadInput {
  // what labels the failure, call makes the bad request, and message must appear in the error
  // text.
  const char *what;
  std::function<int(ZRNXprob)> call;
  const char *message;
};
// The Store fixture, parameterised so each bad call runs on a freshly built problem.
class BadStore : public Store, public ::testing::WithParamInterface<BadInput> {};

// Counts and row entries are taken before the call and must match after it.
TEST_P(BadStore, FailsAndChangesNothing) {
  build();
  Rows before = getRows(p, 0, 1);
  int rows = attr(p, 1001), cols = attr(p, 1018);
  EXPECT_NE(GetParam().call(p), 0) << GetParam().what;
  EXPECT_NE(probError(p).find(GetParam().message), std::string::npos) << GetParam().what << ": " << probError(p);
  EXPECT_EQ(attr(p, 1001), rows);
  EXPECT_EQ(attr(p, 1018), cols);
  Rows after = getRows(p, 0, 1);
  EXPECT_EQ(after.idx, before.idx);
  EXPECT_EQ(after.val, before.val);
}

// After build() there are 2 rows and 4 columns, so index 7 is out of range either way; kStart2
// gives two rows or columns one entry each.
const int kBadIdx[] = {0, 7};
const int kOk[] = {0, 1};
const double kVals[] = {1, 2};
const int64_t kStart2[] = {0, 1};

// Each case fails on one part of its input: an unknown type letter or flag, an index beyond 4
// columns or 2 rows, three names for 2 rows, a 2-byte buffer for four column names, or a null
// output.
INSTANTIATE_TEST_SUITE_P(
    Store, BadStore,
    ::testing::Values(
        BadInput{"row type", [](ZRNXprob p) { return ZRNXaddrows64(p, 2, 0, "LX", nullptr, nullptr, nullptr, nullptr, nullptr); }, "Row type 'X' of new row 1"},
        BadInput{"column index in new rows", [](ZRNXprob p) { return ZRNXaddrows64(p, 2, 2, "LL", nullptr, nullptr, kStart2, kBadIdx, kVals); }, "Column index 7"},
        BadInput{"row index in new columns", [](ZRNXprob p) { return ZRNXaddcols64(p, 2, 2, nullptr, kStart2, kBadIdx, kVals, nullptr, nullptr); }, "Row index 7"},
        BadInput{"negative count", [](ZRNXprob p) { return ZRNXaddcols64(p, -1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }, "must not be negative"},
        BadInput{"starts out of order", [](ZRNXprob p) { const int64_t st[] = {1, 0}; return ZRNXaddrows64(p, 2, 2, "LL", nullptr, nullptr, st, kOk, kVals); }, "out of order"},
        BadInput{"negative range", [](ZRNXprob p) { const double r[] = {-1}; return ZRNXaddrows64(p, 1, 0, "R", nullptr, r, nullptr, nullptr, nullptr); }, "negative"},
        BadInput{"nan coefficient", [](ZRNXprob p) { const double v[] = {0.0 / 0.0, 1}; return ZRNXaddrows64(p, 2, 2, "LL", nullptr, nullptr, kStart2, kOk, v); }, "not a number"},
        BadInput{"delete row out of range", [](ZRNXprob p) { return ZRNXdelrows(p, 2, kBadIdx); }, "Index 7 of the rows to delete"},
        BadInput{"delete column out of range", [](ZRNXprob p) { return ZRNXdelcols(p, 2, kBadIdx); }, "Index 7 of the columns to delete"},
        BadInput{"column type", [](ZRNXprob p) { return ZRNXchgcoltype(p, 2, kOk, "CZ"); }, "Column type 'Z'"},
        BadInput{"bound type", [](ZRNXprob p) { return ZRNXchgbounds(p, 2, kOk, "LQ", kVals); }, "Bound type 'Q'"},
        BadInput{"coefficient row", [](ZRNXprob p) { return ZRNXchgcoef(p, 5, 0, 1.0); }, "row index 5 is out of range"},
        BadInput{"many coefficients", [](ZRNXprob p) { return ZRNXchgmcoef(p, 2, kOk, kBadIdx, kVals); }, "column index 7"},
        BadInput{"set type", [](ZRNXprob p) { const int64_t st[] = {0}; return ZRNXaddsets64(p, 1, 2, "3", st, kOk, kVals); }, "Set type '3'"},
        BadInput{"complement", [](ZRNXprob p) { const int c[] = {2}; return ZRNXsetindicators(p, 1, kOk, kOk, c); }, "Complement flag 2"},
        BadInput{"general constraint type", [](ZRNXprob p) { const int t[] = {9}; const int64_t st[] = {0}; return ZRNXaddgencons64(p, 1, 2, 0, t, kOk, st, kOk, nullptr, nullptr); }, "type 9"},
        BadInput{"abs with two columns", [](ZRNXprob p) { const int t[] = {4}; const int64_t st[] = {0}; return ZRNXaddgencons64(p, 1, 2, 0, t, kOk, st, kOk, nullptr, nullptr); }, "exactly one column"},
        BadInput{"objective index", [](ZRNXprob p) { return ZRNXchgobjn(p, 3, 2, kOk, kVals); }, "Objective index 3"},
        BadInput{"quadratic column", [](ZRNXprob p) { return ZRNXchgqobj(p, 0, 9, 1.0); }, "column index 9"},
        BadInput{"names out of range", [](ZRNXprob p) { return ZRNXaddnames(p, 1, "a\0b\0c", 0, 2); }, "outside 0..1"},
        BadInput{"read range", [](ZRNXprob p) { double lb[9]; return ZRNXgetlb(p, lb, 2, 9); }, "range 2..9 of columns"},
        BadInput{"null output", [](ZRNXprob p) { return ZRNXgetcoef(p, 0, 0, nullptr); }, "coef argument is null"},
        BadInput{"name buffer too small", [](ZRNXprob p) { char b[2]; int n; return ZRNXgetnamelist(p, 2, b, 2, &n, 0, 3); }, "too small"},
        BadInput{"load with a bad row index", [](ZRNXprob p) { const int st[] = {0, 1, 2}; const int ri[] = {0, 5}; return ZRNXloadlp(p, "x", 2, 1, "L", nullptr, nullptr, nullptr, st, nullptr, ri, kVals, nullptr, nullptr); }, "Row index 5"}));

TEST(StoreHandles, NullProblemIsAnError) {
  // A null handle fails, and its message is read from the global error, not from a problem.
  EXPECT_NE(ZRNXaddrows64(nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  int code = 0;
  char text[512];
  ZRNX_ge_getlasterror(&code, text, sizeof text, nullptr);
  EXPECT_STREQ(text, "The problem handle is null");
}

}  // namespace
