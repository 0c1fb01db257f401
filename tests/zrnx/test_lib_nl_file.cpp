// The nonlinear problem file: a whole problem with its formulas written and
// read back exactly, and bad files refused without touching the problem.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zrnx.h"

namespace {

// The error code is read and dropped. Only the text up to the buffer's first NUL is returned.
std::string nlError(ZRNLprob nl) {
  char text[ZRNX_MAXMESSAGELENGTH] = {0};
  int code = 0;
  ZRNLgetlasterror(nl, &code, text, sizeof text, nullptr);
  return text;
}

std::string slurp(const std::string &path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The temporary stream truncates the file, then flushes and closes at the end of the statement,
// before any later read.
void spit(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

// p[0]/n[0] is the source that is built and written. p[1]/n[1] is the target that is read into.
// n[k] is always created on p[k].
class NlFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNLinit(), 0);
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(ZRNXcreateprob(&p[k]), 0);
      ASSERT_EQ(ZRNLcreateprob(&n[k], &p[k]), 0);
    }
  }
  void TearDown() override {
    for (int k = 0; k < 2; ++k) {
      ZRNLdestroyprob(n[k]);
      ZRNXdestroyprob(p[k]);
    }
    ZRNLfree();
    ZRNXfree();
  }
  // ctest runs the cases in parallel processes: each process has its own files.
  std::string path(const char *name) {
    // The pid keeps the names apart when the cases run in separate processes at once.
    return ::testing::TempDir() + "zrnx_nl_" + std::to_string(::getpid()) + "_" + name;
  }

  // Everything the file holds, each in a value that must survive exactly.
  void buildRich(ZRNXprob q, ZRNLprob nl) {
    // The bounds include an infinite-looking 1e20, a negative lower bound, and 1.0/3, which
    // decimal text can only give back exactly if the writer emits enough digits.
    double lb[] = {0, -1.5, 0, 0.1}, ub[] = {10, 1e20, 1, 7}, obj[] = {1, 0, -0.1, 1.0 / 3};
    ASSERT_EQ(ZRNXaddcols64(q, 4, 0, obj, nullptr, nullptr, nullptr, lb, ub), 0);
    int cols[] = {1, 2, 3};
    // Columns 1, 2 and 3 become I, B and S. Column 0 stays continuous.
    ASSERT_EQ(ZRNXchgcoltype(q, 3, cols, "IBS"), 0);
    int scol = 3;
    double thr = 2.5;
    ASSERT_EQ(ZRNXchgglblimit(q, 1, &scol, &thr), 0);
    int64_t start[] = {0, 2, 3};
    int rc[] = {0, 1, 3, 0};
    // With start {0, 2, 3}, row 0 holds (0, 1) and (1, -2), row 1 holds (3, 0.7), and row 2 holds
    // (0, 1e-9). The range 3 belongs to row 2, the R row.
    double rv[] = {1, -2, 0.7, 1e-9}, rhs[] = {4, 1, 2}, rng[] = {0, 0, 3};
    ASSERT_EQ(ZRNXaddrows64(q, 3, 4, "LER", rhs, rng, start, rc, rv), 0);
    // The names are NUL-separated, and the literal's own terminating NUL ends the last one. The
    // space, % and leading = test the writer's escaping; the file shows "row one" as "row%20one".
    ASSERT_EQ(ZRNXaddnames(q, 1, "row one\0r%2\0", 0, 1), 0);
    ASSERT_EQ(ZRNXaddnames(q, 2, "x\0=y\0", 0, 1), 0);
    ASSERT_EQ(ZRNXchgobjsense(q, -1), 0);
    int m1 = -1;
    double c = -6;
    ASSERT_EQ(ZRNXchgobj(q, 1, &m1, &c), 0);
    ASSERT_EQ(ZRNXchgqobj(q, 0, 1, 0.5), 0);
    int qa[] = {0, 1}, qb[] = {0, 3};
    double qv[] = {2, -1};
    ASSERT_EQ(ZRNXaddqmatrix64(q, 0, 2, qa, qb, qv), 0);
    int64_t sst[] = {0};
    int sc[] = {0, 3};
    double sw[] = {1, 2};
    // This adds one set of type '2' over columns 0 and 3 with weights 1 and 2.
    ASSERT_EQ(ZRNXaddsets64(q, 1, 2, "2", sst, sc, sw), 0);
    int irow = 1, icol = 2, icomp = -1;
    ASSERT_EQ(ZRNXsetindicators(q, 1, &irow, &icol, &icomp), 0);
    int gt = 0, gres = 0, gcols[] = {1, 3};
    int64_t gs = 0;
    double gv = 0.25;
    // gs, being 0, serves as the start both of the column list and of the value list of this
    // single constraint.
    ASSERT_EQ(ZRNXaddgencons64(q, 1, 2, 1, &gt, &gres, &gs, gcols, &gs, &gv), 0);
    int pc = 1, pr = 3;
    double px[] = {0, 1, 2}, py[] = {0, 2, 3};
    // This adds one piecewise linear constraint from column 1 to column 3 through (0, 0), (1, 2)
    // and (2, 3), again with start gs.
    ASSERT_EQ(ZRNXaddpwlcons64(q, 1, 3, &pc, &pr, &gs, px, py), 0);
    int oc = 2;
    double ov = 5;
    ASSERT_EQ(ZRNXaddobj(q, 1, &oc, &ov, 3, 0.5), 0);

    // x0 * exp(x1) / 3 in row 0, and -(x3 ^ 2.2) in row 2 twice.
    int rows[] = {0, 2, 2}, fcols[] = {0, -1000, -1000}, fs[] = {0, 4, 8, 12};
    double fac[] = {1.0 / 3, -1, 0.1};
    // Per the rpn table of the model test, the first group is "( x1 exp" and each later group is
    // x3, the number 2.2, then operator 2, which is ^.
    int t[] = {22, 10, 12, 0, 10, 1, 31, 0, 10, 1, 31, 0};
    double v[] = {0, 1, 16, 0, 3, 2.2, 2, 0, 3, 2.2, 2, 0};
    ASSERT_EQ(ZRNLaddcoefs(nl, 3, rows, fcols, fac, fs, 1, t, v), 0) << nlError(nl);
    int det = 2;
    // The literal has more digits than a double holds. The read-back must give the very same
    // double, not a nearby one.
    double init = 0.123456789012345678;
    ASSERT_EQ(ZRNLchgvar(nl, 3, &det, nullptr, nullptr, nullptr, nullptr, &init, nullptr, nullptr, nullptr, nullptr,
                         nullptr),
              0);
    // Row 2's status 0x800 becomes the file's ROWSTATUS section. Its count line says how many RS
    // records follow.
    ASSERT_EQ(ZRNLchgrowstatus(nl, 2, 0x800), 0);
  }

  ZRNXprob p[2] = {nullptr, nullptr};
  ZRNLprob n[2] = {nullptr, nullptr};
};

// The text is written, read into the empty target and written again. Equal files show that every
// field read back as written.
TEST_F(NlFile, WholeProblemReadsBackExactly) {
  buildRich(p[0], n[0]);
  const std::string a = path("a.txt"), b = path("b.txt");
  // The options are "" here and nullptr for the second write. Both are accepted.
  ASSERT_EQ(ZRNLwriteprob(n[0], a.c_str(), ""), 0) << nlError(n[0]);
  ASSERT_EQ(ZRNLreadprob(n[1], a.c_str(), nullptr), 0) << nlError(n[1]);
  ASSERT_EQ(ZRNLwriteprob(n[1], b.c_str(), nullptr), 0);
  EXPECT_EQ(slurp(a), slurp(b));

  // A few checks through the calls themselves.
  int idx = -1;
  ASSERT_EQ(ZRNXgetindex(p[1], 1, "row one", &idx), 0);
  EXPECT_EQ(idx, 0);
  ASSERT_EQ(ZRNXgetindex(p[1], 2, "=y", &idx), 0);
  EXPECT_EQ(idx, 1);
  int count = 0;
  ASSERT_EQ(ZRNLgetcoefs(n[1], &count, nullptr, nullptr, 0), 0);
  EXPECT_EQ(count, 3);
  double f = 0;
  int len = 0, t[8];
  double v[8];
  // This fetches the formula on row 0, column 0, which is the x0-multiplied one. Its third token
  // is the exp call, with type 12 and value 16.
  ASSERT_EQ(ZRNLgetcoefformula(n[1], 0, 0, &f, 1, 8, &len, t, v), 0);
  EXPECT_EQ(f, 1.0 / 3);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(t[2], 12);
  EXPECT_EQ(v[2], 16);
  double init = 0;
  int det = 0;
  // The return value is not checked. Only the two outputs are compared.
  ZRNLgetvar(n[1], 3, &det, nullptr, nullptr, nullptr, nullptr, &init, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(det, 2);
  EXPECT_EQ(init, 0.123456789012345678);
  double ub = 0;
  // Column 2 is binary, so its upper bound must read back as 1.
  ASSERT_EQ(ZRNXgetub(p[1], &ub, 2, 2), 0);
  EXPECT_EQ(ub, 1);
}

// Each case names a mutation of the good file and the error text that must follow.
struct BadFile {
  const char *what;
  std::string from, to;  // replaced in a good file
  const char *message;   // after "<file>:"
};

// Inherits NlFile's two problem pairs and buildRich, and takes one BadFile per case.
class BadFiles : public NlFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, AreRefusedAndLeaveTheProblemAsItWas) {
  buildRich(p[0], n[0]);
  const std::string good = path("good.txt"), bad = path("bad.txt");
  ASSERT_EQ(ZRNLwriteprob(n[0], good.c_str(), ""), 0);
  std::string text = slurp(good);
  // Only the first occurrence is replaced. The ASSERT makes a case fail loudly when the writer no
  // longer emits the text it looks for.
  size_t at = text.find(GetParam().from);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, GetParam().from.size(), GetParam().to);
  spit(bad, text);

  // The target holds a problem of its own, with a formula, before the read.
  buildRich(p[1], n[1]);
  EXPECT_NE(ZRNLreadprob(n[1], bad.c_str(), ""), 0);
  // The expected text is the path of the bad file, a colon, the line number, and the message.
  EXPECT_EQ(nlError(n[1]), bad + ":" + GetParam().message);
  int cols = 0, coefs = 0;
  ZRNXgetintattrib(p[1], 1018, &cols);
  ZRNLgetintattrib(n[1], 12016, &coefs);
  EXPECT_EQ(cols, 4);
  EXPECT_EQ(coefs, 3);
}

// Tests are named Case0 to Case6 because the what strings hold spaces, which are not allowed in
// gtest names.
INSTANTIATE_TEST_SUITE_P(
    NlFile, BadFiles,
    ::testing::Values(
        BadFile{"unknown function", "22 0 10 1 12 16", "22 0 10 1 12 99", "31: token 2: unknown internal function 99"},
        BadFile{"unbalanced", "22 0 10 1 12 16", "10 1 10 1 12 16",
                "31: token 2: EXP has no argument-list marker before its arguments (unbalanced brackets)"},
        BadFile{"row out of range", "F 0 0", "F 7 0", "31: row 7 is not a row of the problem (it has 3 rows)"},
        BadFile{"bad number", "C x C 0 10 0", "C x C zero 10 0", "6: 'zero' is not a number"},
        BadFile{"missing record", "ROWSTATUS 1", "ROWSTATUS 2", "38: a RS record is expected, not 'END'"},
        BadFile{"store check", "R row%20one L 4 0 2 0 1 1 -2", "R row%20one Q 4 0 2 0 1 1 -2",
                "11: Row type 'Q' of new row 0 is not one of L, G, E, R, N"},
        BadFile{"version", "ZRNLPROB 1", "ZRNLPROB 2", "2: only version 1 of the format is known"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// Each failure replaces the last error, so the read message is checked before the write is tried.
TEST_F(NlFile, MissingFileIsAnError) {
  EXPECT_NE(ZRNLreadprob(n[0], "/nonexistent/dir/file.txt", ""), 0);
  EXPECT_EQ(nlError(n[0]), "Cannot open file '/nonexistent/dir/file.txt' for reading");
  EXPECT_NE(ZRNLwriteprob(n[0], "/nonexistent/dir/file.txt", ""), 0);
  EXPECT_EQ(nlError(n[0]), "Cannot open file '/nonexistent/dir/file.txt' for writing");
}

}  // namespace
