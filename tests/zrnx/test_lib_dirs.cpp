// Branching directives (kept with the problem, through files and column
// deletions) and strong branching (checked against re-solving with the bound
// changed, and against hand-computed optima).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

// Index k of each member describes one directive, and dir holds one character per directive. The
// equality lets EXPECT_EQ compare whole results.
struct Dirs {
  std::vector<int> cols, prio;
  std::string dir;
  std::vector<double> up, down;
  bool operator==(const Dirs &o) const {
    return cols == o.cols && prio == o.prio && dir == o.dir && up == o.up && down == o.down;
  }
};

// Calls ZRNXgetdirs twice: first with null arrays to learn the count, then with arrays sized to
// it.
Dirs getDirs(ZRNXprob p) {
  int n = -1;
  EXPECT_EQ(ZRNXgetdirs(p, &n, nullptr, nullptr, nullptr, nullptr, nullptr), 0) << probError(p);
  Dirs d;
  d.cols.resize(static_cast<size_t>(n));
  d.prio.resize(static_cast<size_t>(n));
  d.dir.resize(static_cast<size_t>(n));
  d.up.resize(static_cast<size_t>(n));
  d.down.resize(static_cast<size_t>(n));
  EXPECT_EQ(ZRNXgetdirs(p, &n, d.cols.data(), d.prio.data(), d.dir.data(), d.up.data(), d.down.data()), 0)
      << probError(p);
  return d;
}

// Four named columns, one row.
void fourColumns(ZRNXprob p) {
  // Four binary columns with objective 1 to 4, whose sum must stay at or below 2.
  Model m;
  m.obj = {1, 2, 3, 4};
  m.lb = {0, 0, 0, 0};
  m.ub = {1, 1, 1, 1};
  m.types = "BBBB";
  m.rows = {{'L', 2.0, {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}}}};
  load(p, m);
  // Names are passed zero-separated; the literal's own terminating zero ends "d".
  ASSERT_EQ(ZRNXaddnames(p, 2, "a\0b\0c\0d", 0, 3), 0) << probError(p);
}

// Builds a per-test path in the gtest temporary directory. Parameterized test names contain '/',
// which would be taken as a directory, so it becomes '_'.
std::string tempName(const char *ext) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char &c : name)
    if (c == '/') c = '_';
  return ::testing::TempDir() + "zrnx_dirs_" + name + ext;
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// library reads it.
void writeText(const std::string &path, const std::string &text) {
  std::ofstream(path) << text;
}

}  // namespace

// Directives come back ordered by column: {3, 1} reads back as {1, 3} with the other arrays
// permuted, and lower-case 'd' reads back as 'D'. With the arrays left null, priority defaults to
// 500, direction to N and pseudo-costs to 0. Each load replaces all directives, and a count of 0
// clears them.
TEST(Dirs, LoadGetAndDefaultsOfMissingArrays) {
  Prob p;
  fourColumns(p);
  int cols[] = {3, 1};
  int prio[] = {10, 900};
  char dir[] = {'U', 'd'};
  double up[] = {1.5, 0.0}, down[] = {0.25, 2.0};
  ASSERT_EQ(ZRNXloaddirs(p, 2, cols, prio, dir, up, down), 0) << probError(p);
  EXPECT_EQ(getDirs(p), (Dirs{{1, 3}, {900, 10}, "DU", {0.0, 1.5}, {2.0, 0.25}}));
  ASSERT_EQ(ZRNXloaddirs(p, 2, cols, nullptr, nullptr, nullptr, nullptr), 0) << probError(p);
  EXPECT_EQ(getDirs(p), (Dirs{{1, 3}, {500, 500}, "NN", {0, 0}, {0, 0}}));
  ASSERT_EQ(ZRNXloaddirs(p, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0) << probError(p);
  EXPECT_EQ(getDirs(p), Dirs{});
}

// Column 2 first gets priority 7 and pseudo-costs 3 and 4; ZRNXloadbranchdirs keeps these and
// changes only its direction.
TEST(Dirs, BranchDirsSetOnlyTheDirection) {
  Prob p;
  fourColumns(p);
  int c0[] = {2};
  int pr[] = {7};
  char d0[] = {'N'};
  double u0[] = {3.0}, w0[] = {4.0};
  ASSERT_EQ(ZRNXloaddirs(p, 1, c0, pr, d0, u0, w0), 0) << probError(p);
  int cols[] = {2, 0, 3};
  // The sign chooses the direction: 5 becomes U, -1 becomes D and 0 becomes N. Columns 0 and 3 had
  // no directive, so they get priority 500 with zero pseudo-costs.
  int dir[] = {-1, 5, 0};
  ASSERT_EQ(ZRNXloadbranchdirs(p, 3, cols, dir), 0) << probError(p);
  EXPECT_EQ(getDirs(p), (Dirs{{0, 2, 3}, {500, 7, 500}, "UDN", {0, 3.0, 0}, {0, 4.0, 0}}));
  // With a null direction array the listed column, here 2, is set to U, which gives "UUN".
  ASSERT_EQ(ZRNXloadbranchdirs(p, 1, cols, nullptr), 0) << probError(p);
  EXPECT_EQ(getDirs(p).dir, "UUN");
}

TEST(Dirs, FollowColumnDeletionsAndAdditionsAndCopies) {
  Prob p;
  fourColumns(p);
  int cols[] = {0, 1, 2, 3};
  int prio[] = {1, 2, 3, 4};
  char dir[] = {'U', 'D', 'N', 'U'};
  ASSERT_EQ(ZRNXloaddirs(p, 4, cols, prio, dir, nullptr, nullptr), 0) << probError(p);
  // Deleting columns 2 and 0, given out of order, drops their directives and renumbers b and d to
  // 0 and 1, keeping their priorities 2 and 4.
  int gone[] = {2, 0};
  ASSERT_EQ(ZRNXdelcols(p, 2, gone), 0) << probError(p);
  int64_t st[] = {0};
  // A column with no entries is added; st holds its single start offset.
  ASSERT_EQ(ZRNXaddcols64(p, 1, 0, nullptr, st, nullptr, nullptr, nullptr, nullptr), 0) << probError(p);
  // b and d are now columns 0 and 1; the new column 2 has no directive.
  EXPECT_EQ(getDirs(p), (Dirs{{0, 1}, {2, 4}, "DU", {0, 0}, {0, 0}}));
  Prob q;
  // A copy carries the directives unchanged.
  ASSERT_EQ(ZRNXcopyprob(q, p, "copy"), 0) << probError(q);
  EXPECT_EQ(getDirs(q), getDirs(p));
}

// The file stores directives by column name, not by index.
TEST(Dirs, RoundTripThroughAFileByColumnName) {
  Prob p;
  fourColumns(p);
  int cols[] = {3, 0};
  int prio[] = {0, 1000};
  char dir[] = {'D', 'U'};
  double up[] = {0.1, 12.5}, down[] = {1e-3, 7.0};
  ASSERT_EQ(ZRNXloaddirs(p, 2, cols, prio, dir, up, down), 0) << probError(p);
  const std::string f = tempName(".dir");
  ASSERT_EQ(ZRNXwritedirs(p, f.c_str()), 0) << probError(p);
  // Another problem with the same names in another order.
  Prob q;
  fourColumns(q);
  // q's names run in reverse, so d's directive (priority 0) lands on column 0 and a's (priority
  // 1000) on column 3.
  ASSERT_EQ(ZRNXaddnames(q, 2, "d\0c\0b\0a", 0, 3), 0) << probError(q);
  ASSERT_EQ(ZRNXreaddirs(q, f.c_str()), 0) << probError(q);
  EXPECT_EQ(getDirs(q), (Dirs{{0, 3}, {0, 1000}, "DU", {0.1, 12.5}, {1e-3, 7.0}}));
  // The default extension is added on writing and found on reading.
  const std::string bare = tempName("");
  ASSERT_EQ(ZRNXwritedirs(p, bare.c_str()), 0) << probError(p);
  ASSERT_EQ(ZRNXreaddirs(q, bare.c_str()), 0) << probError(q);
  // The bare name was written with ".dir" added, so that is the second file removed.
  std::remove(f.c_str());
  std::remove((bare + ".dir").c_str());
}

struct BadDirFile {
  const char *text;
  const char *message;  // after "<file>:"
};

class DirFiles : public ::testing::TestWithParam<BadDirFile> {};

TEST_P(DirFiles, BadFilesFailWithTheLineAndChangeNothing) {
  Prob p;
  fourColumns(p);
  int col = 1, prio = 5;
  ASSERT_EQ(ZRNXloaddirs(p, 1, &col, &prio, nullptr, nullptr, nullptr), 0) << probError(p);
  const std::string f = tempName(".dir");
  writeText(f, GetParam().text);
  EXPECT_NE(ZRNXreaddirs(p, f.c_str()), 0);
  EXPECT_EQ(probError(p), f + ":" + GetParam().message);
  EXPECT_EQ(getDirs(p), (Dirs{{1}, {5}, "N", {0}, {0}}));
  std::remove(f.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Library, DirFiles,
    ::testing::Values(
        BadDirFile{"NAME x\nzz 3 U 0 0\nENDATA\n", "2: Unknown column 'zz'"},
        BadDirFile{"a 3 U 0 0\nb 2\na 1\nENDATA\n", "3: Column 'a' has a directive already (line 1)"},
        BadDirFile{"a 3 X\nENDATA\n",
                   "1: The direction 'X' of directive 0 is not one of U (up first), D (down first), N (none)"},
        BadDirFile{"a 1001\nENDATA\n", "1: The priority 1001 of directive 0 is outside 0..1000"},
        BadDirFile{"a 2.5\nENDATA\n", "1: The priority '2.5' is not an integer"},
        BadDirFile{"a 1 U -1 0\nENDATA\n", "1: The up pseudo-cost -1 of directive 0 is not a finite value >= 0"},
        BadDirFile{"a 1 U x\nENDATA\n", "1: 'x' is not a number"},
        BadDirFile{"a\nENDATA\n", "1: Expected <column> <priority> [<direction> [<up> [<down>]]]"},
        BadDirFile{"a 1 U 0 0\n", "1: The file ends without ENDATA"}));

// Empty prio, dir and up are passed as null, and the down array is always null.
struct BadDirs {
  int n;
  std::vector<int> cols, prio;
  std::string dir;
  std::vector<double> up;
  const char *message;
};

class DirArgs : public ::testing::TestWithParam<BadDirs> {};

// A refused load must leave the problem with no directives at all.
TEST_P(DirArgs, BadArgumentsFailAndChangeNothing) {
  Prob p;
  fourColumns(p);
  const BadDirs &c = GetParam();
  EXPECT_NE(ZRNXloaddirs(p, c.n, c.cols.data(), c.prio.empty() ? nullptr : c.prio.data(),
                         c.dir.empty() ? nullptr : c.dir.data(), c.up.empty() ? nullptr : c.up.data(), nullptr),
            0);
  EXPECT_EQ(probError(p), c.message);
  EXPECT_EQ(getDirs(p), Dirs{});
}

// Column indices are checked against the problem's 4 columns, and a NaN pseudo-cost prints as nan
// in the message.
INSTANTIATE_TEST_SUITE_P(
    Library, DirArgs,
    ::testing::Values(
        BadDirs{1, {4}, {}, "", {}, "Column index 4 of directive 0 is out of range: the problem has 4 columns"},
        BadDirs{2, {1, 1}, {}, "", {}, "Column 1 is given twice (directive 1): a column has one directive at the most"},
        BadDirs{1, {0}, {-1}, "", {}, "The priority -1 of directive 0 is outside 0..1000"},
        BadDirs{1, {0}, {}, "?", {}, "The direction '?' of directive 0 is not one of U (up first), D (down first), N (none)"},
        BadDirs{1, {0}, {}, "", {NAN}, "The up pseudo-cost nan of directive 0 is not a finite value >= 0"},
        BadDirs{-1, {}, {}, "", {}, "The number of directives is negative (-1)"}));

// ---- strong branching -------------------------------------------------------------

namespace {

// The LP objective with one bound changed, by re-solving a copy.
double resolved(ZRNXprob p, int col, char type, double v) {
  Prob q;
  EXPECT_EQ(ZRNXcopyprob(q, p, "q"), 0) << probError(q);
  EXPECT_EQ(ZRNXchgbounds(q, 1, &col, &type, &v), 0) << probError(q);
  EXPECT_EQ(ZRNXlpoptimize(q, ""), 0) << probError(q);
  EXPECT_EQ(intAttr(q, kLpStatus), 1);
  return dblAttr(q, kLpObj);
}

}  // namespace

// The relaxation of smallIntegerMip has objective 21 before any bound change.
TEST(StrongBranch, ObjectivesEqualResolvingWithTheBoundChanged) {
  Prob p;
  load(p, smallIntegerMip());
  ASSERT_EQ(ZRNXlpoptimize(p, ""), 0) << probError(p);
  ASSERT_DOUBLE_EQ(dblAttr(p, kLpObj), 21.0);
  // Column 0 is x and column 1 is y; type B sets both bounds, so the last change fixes x at 2.
  int cols[] = {1, 1, 0, 0, 0};
  char type[] = {'U', 'L', 'U', 'L', 'B'};
  double val[] = {1, 2, 3, 4, 2};
  // By hand: y <= 1 gives x = 10/3; y >= 2 gives x = 2; x <= 3 changes
  // nothing; x >= 4 gives y = 0; x = 2 gives y = 2.
  const double byHand[] = {5 * 10.0 / 3 + 4, 18, 21, 20, 18};
  double obj[5];
  int status[5];
  // The iteration limit is 1000. Each status must be 1, and each objective must match both the
  // hand value and a full re-solve within 1e-9.
  ASSERT_EQ(ZRNXstrongbranch(p, 5, cols, type, val, 1000, obj, status), 0) << probError(p);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(status[k], 1) << k;
    EXPECT_NEAR(obj[k], byHand[k], 1e-9) << k;
    EXPECT_NEAR(obj[k], resolved(p, cols[k], type[k], val[k]), 1e-9) << k;
  }
  // The problem keeps its own solution.
  EXPECT_DOUBLE_EQ(dblAttr(p, kLpObj), 21.0);
}

TEST(StrongBranch, InfeasibleChangesAndTheIterationLimit) {
  Prob p;
  load(p, smallIntegerMip());
  ASSERT_EQ(ZRNXlpoptimize(p, ""), 0) << probError(p);
  // x >= 5 and x <= -1 cannot be met; y <= 1 gives the reference objective for the limited run
  // below.
  int cols[] = {0, 0, 1};
  char type[] = {'L', 'U', 'U'};
  double val[] = {5, -1, 1};
  double obj[3];
  int status[3];
  ASSERT_EQ(ZRNXstrongbranch(p, 3, cols, type, val, 1000, obj, status), 0) << probError(p);
  EXPECT_EQ(status[0], 2);  // 6x <= 24 cannot hold with x >= 5
  // A branch that cannot be met reports status 2 with objective -kInf.
  EXPECT_EQ(obj[0], -kInf);
  EXPECT_EQ(status[1], 2);  // an upper bound below the lower bound 0
  // With no iteration allowed, the branch y <= 1 is left unfinished at a
  // bound no better than the LP optimum and no worse than the branch's.
  int col = 1;
  char u = 'U';
  double one = 1;
  double o = 0;
  int st = -1;
  // An iteration limit of 0 leaves the branch at status 4.
  ASSERT_EQ(ZRNXstrongbranch(p, 1, &col, &u, &one, 0, &o, &st), 0) << probError(p);
  EXPECT_EQ(st, 4);
  EXPECT_LE(o, 21.0 + 1e-9);
  EXPECT_GE(o, obj[2] - 1e-9);
}

// The first call comes before any LP solve, so it fails for want of a basis. After ZRNXlpoptimize,
// each bad argument leaves its own message.
TEST(StrongBranch, BadInputFailsWithAMessage) {
  Prob p;
  load(p, smallIntegerMip());
  int col = 0, bad = 2;
  char u = 'U', x = 'X';
  double v = 1, nan = NAN;
  double o;
  int st;
  EXPECT_NE(ZRNXstrongbranch(p, 1, &col, &u, &v, 10, &o, &st), 0);
  EXPECT_EQ(probError(p), "Strong branching needs a basis of the problem as it stands: solve its LP relaxation "
                          "(ZRNXlpoptimize) or load a basis first");
  ASSERT_EQ(ZRNXlpoptimize(p, ""), 0) << probError(p);
  EXPECT_NE(ZRNXstrongbranch(p, 1, &bad, &u, &v, 10, &o, &st), 0);
  // smallIntegerMip has two columns, so index 2 is the first out of range.
  EXPECT_EQ(probError(p), "Column index 2 of bound change 0 is out of range: the problem has 2 columns");
  EXPECT_NE(ZRNXstrongbranch(p, 1, &col, &x, &v, 10, &o, &st), 0);
  EXPECT_EQ(probError(p), "Bound type 'X' of bound change 0 is not one of L, U, B");
  EXPECT_NE(ZRNXstrongbranch(p, 1, &col, &u, &nan, 10, &o, &st), 0);
  EXPECT_EQ(probError(p), "The value of bound change 0 is not a number");
  EXPECT_NE(ZRNXstrongbranch(p, 1, &col, &u, &v, -1, &o, &st), 0);
  EXPECT_EQ(probError(p), "The iteration limit is negative (-1)");
}

// ---- tuning -----------------------------------------------------------------------

namespace {

// Reads the whole file into a string; a file that cannot be opened gives an empty string.
std::string readText(const std::string &path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Tune, AnInterruptStopsItAfterTheRunningTrialKeepingWhatWasMeasured) {
  Prob p;
  load(p, marketSplit(4, 30, 777));  // branch and bound runs far longer than the budget allows
  const std::string f = tempName(".tun");
  // Control 8110 takes the 60-second budget that the trials share, and 8111 the path of the file
  // the tuner writes its report to.
  ASSERT_EQ(ZRNXsetdblcontrol(p, 8110, 60.0), 0) << probError(p);
  ASSERT_EQ(ZRNXsetstrcontrol(p, 8111, f.c_str()), 0) << probError(p);
  // A second thread interrupts the tuner 300 ms in, while the first trial is running.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ZRNXinterrupt(p, 0);
  });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ZRNXtune(p, ""), 0) << probError(p);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // The thread is joined before p and f go out of scope; destroying a joinable std::thread would
  // end the program.
  stopper.join();
  EXPECT_LT(took, 30.0);  // one trial has 60 s / 14 trials; the interrupt cut the first
  const std::string text = readText(f);
  // The report must record the interrupt and that no best setting was found.
  EXPECT_NE(text.find("\nended interrupted\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nbest none\n"), std::string::npos) << text;
  // Nothing was kept: the controls are the defaults.
  int alg = -1;
  // Control 8006 reads 0 afterwards, so the interrupted run left the controls unchanged.
  ASSERT_EQ(ZRNXgetintcontrol(p, 8006, &alg), 0);
  EXPECT_EQ(alg, 0);
  std::remove(f.c_str());
}

// Only the flags l and g are accepted, and sense must be 1, -1 or 0. A null method file name is
// reported as empty, and a negative value for 8110 is refused.
TEST(Tune, BadArgumentsFailWithAMessage) {
  Prob p;
  load(p, smallIntegerMip());
  EXPECT_NE(ZRNXtune(p, "q"), 0);
  EXPECT_EQ(probError(p), "Unknown flag 'q' in \"q\": use l (the LP relaxation) or g (with integrality)");
  EXPECT_NE(ZRNXtuneprobsetfile(p, "x.set", 0, 2), 0);
  EXPECT_EQ(probError(p), "sense is 2: use 1 (minimise), -1 (maximise) or 0 (as the files say)");
  EXPECT_NE(ZRNXtunerreadmethod(p, nullptr), 0);
  EXPECT_EQ(probError(p), "The name of the method file is empty");
  EXPECT_NE(ZRNXsetdblcontrol(p, 8110, -1.0), 0);
}
