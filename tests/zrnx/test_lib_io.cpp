// Problem files: MPS (free and fixed) and LP written and read back give the
// same model; files written by the library are read by the HiGHS command
// line solver with the same optimum; bad files fail with file and line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

// The library started for the whole suite.
class IoEnv : public ::testing::Environment {
 public:
  // Every test below uses the library, so a failed start stops the suite here; TearDown releases
  // it once, after all tests.
  void SetUp() override { ASSERT_EQ(ZRNXinit(nullptr), 0); }
  void TearDown() override { ZRNXfree(); }
};
// Registering through a namespace-scope constant runs before main. Google Test takes ownership of
// the environment object, so it is not deleted here.
const auto *const kEnv = ::testing::AddGlobalTestEnvironment(new IoEnv);

// Paths carry the process id, so two runs at once in the same temporary directory do not share
// files. TempDir() is used with no separator added, so it is taken to end in one.
std::string tmpPath(const std::string &name) {
  return ::testing::TempDir() + "zrnx_io_" + std::to_string(::getpid()) + "_" + name;
}

std::string num(double v) {
  char b[64];
  // Seventeen significant digits print any double so that it reads back as the same value, which
  // lets dumps be compared exactly. For example, 0.1 prints as 0.10000000000000001 and 1e20 as
  // 1e+20, the form the expected dumps below use for unbounded sides.
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

std::vector<std::string> names(ZRNXprob p, int type, int n) {
  std::vector<std::string> out;
  // With no names the call is skipped, since the range 0..n-1 would be empty.
  if (n == 0) return out;
  int len = static_cast<int>(intAttr(p, 1028));
  // Each name gets a slot of 8*len+1 bytes, with len taken from attribute 1028. Slot k starts at
  // k*(8*len+1) and is read as a NUL-terminated string.
  std::vector<char> buf(static_cast<size_t>(n) * static_cast<size_t>(8 * len + 1));
  EXPECT_EQ(ZRNXgetnames(p, type, buf.data(), 0, n - 1), 0) << probError(p);
  for (int k = 0; k < n; ++k) out.emplace_back(buf.data() + static_cast<size_t>(k) * static_cast<size_t>(8 * len + 1));
  return out;
}

// Everything a problem file holds, as text, read through the C API.
std::string dump(ZRNXprob p) {
  // Builds one canonical text: the sense, the objective constant, then one line per column and one
  // per row, each with its quadratic terms, then the sets. Tests compare these strings, so any
  // difference in a value, a name or an order shows up as a text difference.
  std::ostringstream o;
  // nc, nr and ns size the column, row and set arrays below. Their attribute numbers are used as
  // they stand.
  int nc = static_cast<int>(intAttr(p, 1018)), nr = static_cast<int>(intAttr(p, 1001));
  int ns = static_cast<int>(intAttr(p, 1004));
  // Names of type 2 are printed beside columns, type 1 beside rows and type 3 beside sets.
  auto cn = names(p, 2, nc), rn = names(p, 1, nr), sn = names(p, 3, ns);
  o << "sense " << dblAttr(p, 2008) << "\n";
  if (nc > 0) {
    std::vector<double> lb(nc), ub(nc), obj(nc), zero(nc, 0.0);
    std::string types(static_cast<size_t>(nc), ' ');
    EXPECT_EQ(ZRNXgetlb(p, lb.data(), 0, nc - 1), 0);
    EXPECT_EQ(ZRNXgetub(p, ub.data(), 0, nc - 1), 0);
    EXPECT_EQ(ZRNXgetobj(p, obj.data(), 0, nc - 1), 0);
    EXPECT_EQ(ZRNXgetcoltype(p, types.data(), 0, nc - 1), 0);
    double c = 0;
    // Evaluating the objective at x = 0 leaves only its constant, because the linear and quadratic
    // terms vanish. This is how the constant is read.
    EXPECT_EQ(ZRNXcalcobjective(p, zero.data(), &c), 0) << probError(p);
    o << "constant " << num(c) << "\n";
    for (int j = 0; j < nc; ++j) {
      o << "col " << cn[j] << " " << types[j] << " " << num(lb[j]) << " " << num(ub[j]) << " obj " << num(obj[j]);
      // Only columns of type S, R or P print a limit, read one column at a time.
      if (std::string("SRP").find(types[j]) != std::string::npos) {
        double lim = 0;
        EXPECT_EQ(ZRNXgetglblimit(p, &lim, j, j), 0);
        o << " limit " << num(lim);
      }
      o << "\n";
      // k starts at j, so each pair is printed once from the upper triangle, diagonal included.
      // Zero entries are left out, so a stored zero and a missing entry dump alike.
      for (int k = j; k < nc; ++k) {
        double q = 0;
        EXPECT_EQ(ZRNXgetqobj(p, j, k, &q), 0);
        if (q != 0) o << "  q " << cn[j] << " " << cn[k] << " " << num(q) << "\n";
      }
    }
  }
  if (nr > 0) {
    std::string types(static_cast<size_t>(nr), ' ');
    std::vector<double> rhs(nr), rng(nr);
    std::vector<int> ic(nr), comp(nr);
    EXPECT_EQ(ZRNXgetrowtype(p, types.data(), 0, nr - 1), 0);
    EXPECT_EQ(ZRNXgetrhs(p, rhs.data(), 0, nr - 1), 0);
    EXPECT_EQ(ZRNXgetrhsrange(p, rng.data(), 0, nr - 1), 0);
    // A comp[i] of 0 means the row has no indicator. Any other value is printed with its sign,
    // beside the column ic[i]; the LP test below expects -1 for 'b = 0'.
    EXPECT_EQ(ZRNXgetindicators(p, ic.data(), comp.data(), 0, nr - 1), 0) << probError(p);
    int64_t nz = 0;
    // Sizes come first: null arrays and a size of 0 ask only for the nonzero count nz, and the
    // second call fills st, ci and cv.
    EXPECT_EQ(ZRNXgetrows64(p, nullptr, nullptr, nullptr, 0, &nz, 0, nr - 1), 0);
    std::vector<int64_t> st(nr + 1);
    // The +1 keeps data() pointing at storage even when the count is 0. Every two-call fetch in
    // this function does the same.
    std::vector<int> ci(nz + 1);
    std::vector<double> cv(nz + 1);
    EXPECT_EQ(ZRNXgetrows64(p, st.data(), ci.data(), cv.data(), nz, &nz, 0, nr - 1), 0);
    for (int i = 0; i < nr; ++i) {
      o << "row " << rn[i] << " " << types[i] << " " << num(rhs[i]) << " range " << num(rng[i]);
      if (comp[i]) o << " if " << cn[ic[i]] << " " << comp[i];
      o << ":";
      // Entries of row i run from st[i] up to st[i + 1], so st holds nr + 1 starts.
      for (int64_t k = st[i]; k < st[i + 1]; ++k) o << " " << num(cv[k]) << " " << cn[ci[k]];
      o << "\n";
      int nq = 0;
      // The same two-call pattern fetches the row's quadratic triplets: first the count into nq,
      // then a, b and v of that size.
      EXPECT_EQ(ZRNXgetqrowqmatrixtriplets(p, i, &nq, nullptr, nullptr, nullptr), 0) << probError(p);
      std::vector<int> a(nq + 1), b(nq + 1);
      std::vector<double> v(nq + 1);
      EXPECT_EQ(ZRNXgetqrowqmatrixtriplets(p, i, &nq, a.data(), b.data(), v.data()), 0);
      for (int k = 0; k < nq; ++k) o << "  q " << cn[a[k]] << " " << cn[b[k]] << " " << num(v[k]) << "\n";
    }
  }
  if (ns > 0) {
    int ne = 0, nsets = 0;
    // Three calls: the first gives the counts, the second the set types and starts, and the third,
    // with arrays sized by start[nsets], the members and their weights.
    EXPECT_EQ(ZRNXgetmipentities64(p, &ne, &nsets, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    std::string st(static_cast<size_t>(nsets), ' ');
    std::vector<int64_t> start(nsets + 1);
    EXPECT_EQ(ZRNXgetmipentities64(p, &ne, &nsets, nullptr, nullptr, nullptr, st.data(), start.data(), nullptr,
                                   nullptr),
              0);
    std::vector<int> cols(start[nsets] + 1);
    std::vector<double> w(start[nsets] + 1);
    EXPECT_EQ(ZRNXgetmipentities64(p, &ne, &nsets, nullptr, nullptr, nullptr, st.data(), start.data(), cols.data(),
                                   w.data()),
              0);
    for (int s = 0; s < nsets; ++s) {
      o << "set " << sn[s] << " " << st[s] << ":";
      // The members of set s run from start[s] up to start[s + 1] and are printed as
      // column=weight.
      for (int64_t k = start[s]; k < start[s + 1]; ++k) o << " " << cn[cols[k]] << "=" << num(w[k]);
      o << "\n";
    }
  }
  return o.str();
}

void setNames(ZRNXprob p, int type, const std::vector<std::string> &n) {
  std::string buf;
  // Names are packed back to back, each ended by a NUL, for indices 0..n-1. Every caller passes at
  // least one name.
  for (const auto &s : n) buf += s + '\0';
  ASSERT_EQ(ZRNXaddnames(p, type, buf.data(), 0, static_cast<int>(n.size()) - 1), 0) << probError(p);
}

void writeFile(const std::string &path, const std::string &text) {
  // Binary mode writes the bytes with no newline translation, so the line numbers expected in
  // messages match the text as given.
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// ---------------------------------------------------------------------------
// Models of every kind that the files hold.

struct Case {
  // Names the temporary file and, together with the format, the test instance.
  const char *name;
  // Fills an empty problem with the case's model.
  void (*build)(ZRNXprob);
  bool solvable;  // by the engine (quadratic rows are not)
};

void lpModel(ZRNXprob p) {
  Model m;
  m.sense = -1;
  m.obj = {3, 2, -1.5, 0};
  m.lb = {0, -kInf, -2.5, -kInf};
  m.ub = {4, 10, 7, kInf};
  // The rows cover the types L, G, E and N, a coefficient as small as 1e-7, and a last E row with
  // no entries.
  m.rows = {{'L', 4, {{0, 1}, {1, 1}}},
            {'G', -2, {{0, 1}, {1, -1}, {2, 0.1}}},
            {'E', 1.25, {{2, 1}, {3, 1}}},
            {'N', 0, {{0, 1e-7}, {3, 2}}},
            {'L', 8, {{1, 1}, {2, 1}}},
            {'E', 0, {}}};
  load(p, m);
  int r = 4;
  double range = 6.5;
  // Row 4 ('L', rhs 8) gets a range of 6.5, so it spans 8 - 6.5 = 1.5 up to 8.
  ASSERT_EQ(ZRNXchgrhsrange(p, 1, &r, &range), 0);
  int c = -1;
  double k = -12.75;  // constant +12.75
  // Index -1 sets the objective constant rather than a column, and the value given is its
  // negative. The same rule gives highsLp its +1.
  ASSERT_EQ(ZRNXchgobj(p, 1, &c, &k), 0);
  // Names with parentheses, dots and underscores must come back unchanged from both MPS forms and
  // from LP.
  setNames(p, 2, {"x", "y_1", "z(2,3)", "w.4"});
  setNames(p, 1, {"cap", "bal", "link", "spare", "rng", "empty"});
  // The problem name goes into written files; the basis test finds it in the NAME record.
  ASSERT_EQ(ZRNXsetprobname(p, "lpcase"), 0);
}

void mipModel(ZRNXprob p) {
  Model m;
  m.obj = {1, 2, 3, 4, 5, 6, 7};
  m.lb = {0, 0, 0, 0, 0, -3, 0};
  m.ub = {1, 1, 9, 12, 20, 15, 50};
  // The column types are two binaries, integers at 2 and 6, S at 3, R at 4 and a C at 5. The
  // thresholds give columns 3 and 4 their limits of 2.5 and 3.
  m.types = "BBISRCI";
  m.thresholds = {{3, 2.5}, {4, 3}};
  m.rows = {{'G', 2, {{0, 1}, {1, 1}, {2, 1}}}, {'L', 10, {{3, 1}, {4, 1}, {5, 1}}}, {'L', 3, {{2, 1}, {6, 1}}}};
  // Two sets, with type characters '1' and '2', that overlap at column 4.
  m.sets = {{'1', {2, 3, 4}}, {'2', {4, 5, 6}}};
  m.indicators = {{2, 0, 1}, {1, 1, -1}};
  load(p, m);
  int j = 1;
  double u = 0;
  char U = 'U';
  ASSERT_EQ(ZRNXchgbounds(p, 1, &j, &U, &u), 0);  // a binary fixed at 0
  // Only the sets get names; rows and columns keep the library's default names.
  setNames(p, 3, {"s1", "s2"});
}

void qpModel(ZRNXprob p) {
  Model m;
  m.obj = {-2, -6, 0};
  m.lb = {0, 0, -1};
  m.ub = {kInf, kInf, 1};
  m.rows = {{'L', 2, {{0, 1}, {1, 1}}}, {'L', 2, {{0, -1}, {1, 2}}}, {'L', 9, {{2, 1}}}};
  m.q = {{0, 0, 1}, {0, 1, -1}, {1, 1, 2}};
  load(p, m);
  int c1[] = {0, 0, 2}, c2[] = {0, 2, 2};
  double v[] = {1, 0.5, 3};
  // Row 2 ('L', rhs 9) gets quadratic terms on (0,0), (0,2) and (2,2). This quadratic row is why
  // the case is marked unsolvable and is only compared as a model.
  ASSERT_EQ(ZRNXaddqmatrix64(p, 2, 3, c1, c2, v), 0) << probError(p);
}

void highsQp(ZRNXprob p);  // a convex QP with an inner optimum (below)

// Each case runs in every format, both in IoRoundTrip and in IoCompressed.
const Case kCases[] = {
    {"lp", lpModel, true}, {"mip", mipModel, true}, {"qp", qpModel, false}, {"qpobj", highsQp, true}};
// The write and read flags: empty for free MPS, "f" for fixed MPS and "l" for LP, as the instance
// names spell out.
const char *const kFormats[] = {"", "f", "l"};

class IoRoundTrip : public ::testing::TestWithParam<std::tuple<Case, const char *>> {};

TEST_P(IoRoundTrip, GivesTheSameModel) {
  auto [c, flags] = GetParam();
  Prob a, b;
  c.build(a);
  std::string before = dump(a);
  // The path has no extension. The writer adds .lp or .mps according to the flags, and the read
  // uses that full name.
  std::string file = tmpPath(std::string(c.name) + "_" + (*flags ? flags : "free"));
  ASSERT_EQ(ZRNXwriteprob(a, file.c_str(), flags), 0) << probError(a);
  std::string written = file + (std::string(flags) == "l" ? ".lp" : ".mps");
  ASSERT_EQ(ZRNXreadprob(b, written.c_str(), flags), 0) << probError(b);
  // The dump taken before writing is the reference, and the problem read back must match it text
  // for text.
  EXPECT_EQ(dump(b), before);
  std::remove(written.c_str());
  if (!c.solvable) return;
  // And it solves to the same optimum.
  int st[2], sol[2];
  ASSERT_EQ(ZRNXoptimize(a, "", &st[0], &sol[0]), 0) << probError(a);
  ASSERT_EQ(ZRNXoptimize(b, "", &st[1], &sol[1]), 0) << probError(b);
  EXPECT_EQ(sol[0], kSolOptimal);
  EXPECT_EQ(sol[1], sol[0]);
  // A problem counts as a MIP when attribute 1005 or 1004 is positive; the matching objective
  // attribute is then compared.
  int mip = intAttr(a, 1005) > 0 || intAttr(a, 1004) > 0;
  EXPECT_NEAR(dblAttr(b, mip ? kMipObj : kLpObj), dblAttr(a, mip ? kMipObj : kLpObj), 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Files, IoRoundTrip, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kFormats)),
                         [](const auto &info) {
                           std::string f = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  (f.empty() ? "mps" : f == "f" ? "fixedmps" : "lp");
                         });

// ---------------------------------------------------------------------------
// The HiGHS command line solver reads what we write.

struct HighsCase {
  const char *name;
  void (*build)(ZRNXprob);
  // The objective value that both this library and the HiGHS solver must reach, within 1e-6.
  double optimum;
};

// min -x0 - 2 x1 + 1 s.t. x0 + x1 <= 4.5, x0 - x1 >= -2, x1 <= 3:
// optimum at (1.5, 3), -7.5 + 1.
void highsLp(ZRNXprob p) {
  Model m;
  m.obj = {-1, -2};
  m.lb = {0, 0};
  m.ub = {kInf, 3};
  m.rows = {{'L', 4.5, {{0, 1}, {1, 1}}}, {'G', -2, {{0, 1}, {1, -1}}}};
  load(p, m);
  int c = -1;
  double k = -1;
  // The constant is the negative of k, so the objective gains +1 and the expected optimum is -7.5
  // + 1 = -6.5.
  ASSERT_EQ(ZRNXchgobj(p, 1, &c, &k), 0);
}

// max 5a + 4b + 3c, 2a + 3b + c <= 5, 4a + b + 2c <= 11, 3a + 4b + 2c <= 8,
// integers with a range row -1 <= a - b <= 1: optimum 12 at (0, 0, 4).
void highsMip(ZRNXprob p) {
  Model m;
  m.sense = -1;
  m.obj = {5, 4, 3};
  m.lb = {0, 0, 0};
  m.ub = {10, 10, 10};
  m.types = "III";
  m.rows = {{'L', 5, {{0, 2}, {1, 3}, {2, 1}}},
            {'L', 11, {{0, 4}, {1, 1}, {2, 2}}},
            {'L', 8, {{0, 3}, {1, 4}, {2, 2}}},
            {'L', 1, {{0, 1}, {1, -1}}}};
  load(p, m);
  int r = 3;
  double range = 2;
  // Row 3 ('L', rhs 1) with a range of 2 gives -1 <= a - b <= 1, since 1 - 2 = -1.
  ASSERT_EQ(ZRNXchgrhsrange(p, 1, &r, &range), 0);
}

// min x^2 + x y + y^2 - 3x - 3y (Q = [2 1; 1 2]), x + y <= 10, x - y >= -5:
// the optimum -3 at (1, 1) is inside, so a wrong factor in Q shows.
void highsQp(ZRNXprob p) {
  Model m;
  m.obj = {-3, -3};
  m.lb = {-kInf, -kInf};
  m.ub = {kInf, kInf};
  m.rows = {{'L', 10, {{0, 1}, {1, 1}}}, {'G', -5, {{0, 1}, {1, -1}}}};
  // Setting the gradient to zero gives 2x + y = 3 and x + 2y = 3, so x = y = 1 and the value is 1
  // + 1 + 1 - 6 = -3.
  m.q = {{0, 0, 2}, {0, 1, 1}, {1, 1, 2}};
  load(p, m);
}

// max 3b + s + r, 2b + s + r <= 6.5, b binary, s semi-continuous in [1, 3],
// r semi-integer in [1, 2]: optimum 7.5 at b = 1, s = 2.5, r = 2.
void highsSemi(ZRNXprob p) {
  Model m;
  m.sense = -1;
  m.obj = {3, 1, 1};
  m.lb = {0, 0, 0};
  m.ub = {1, 3, 2};
  m.types = "BSR";
  // The thresholds give s and r the lower limit 1. At the optimum b = 1 uses 2 units, which leaves
  // 4.5 for s + r; r = 2 sits at its bound and s = 2.5.
  m.thresholds = {{1, 1}, {2, 1}};
  m.rows = {{'L', 6.5, {{0, 2}, {1, 1}, {2, 1}}}};
  load(p, m);
}

std::string highsBinaryObjective(const std::string &file, std::string &log) {
  // HIGHS_BINARY gives the solver's path. Its shared libraries are taken from ../lib next to its
  // directory, through LD_LIBRARY_PATH.
  std::string bin = HIGHS_BINARY;
  std::string dir = bin.substr(0, bin.rfind('/')) + "/../lib";
  // Run in the temporary directory: the solver leaves its log file there.
  std::string cmd = "cd '" + ::testing::TempDir() + "' && LD_LIBRARY_PATH='" + dir + "' '" + bin + "' '" + file +
                    "' 2>&1";
  // Each path is placed in single quotes for the shell, and stderr is merged into the output that
  // is read back.
  FILE *f = ::popen(cmd.c_str(), "r");
  // If the process cannot be started the result is empty, which callers treat as a failure.
  if (!f) return {};
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) log += buf;
  ::pclose(f);
  std::istringstream in(log);
  std::string line, value;
  // Each matching line overwrites value, so the last line with either key wins. The text after the
  // key keeps its leading blanks, which strtod skips.
  while (std::getline(in, line)) {
    for (const char *key : {"Objective value     :", "Primal bound"}) {
      size_t k = line.find(key);
      if (k != std::string::npos) value = line.substr(k + std::strlen(key));
    }
  }
  // Empty when no line carried either key; callers then print log.
  return value;
}

class IoHighsReads : public ::testing::TestWithParam<HighsCase> {};

TEST_P(IoHighsReads, WrittenFilesWithTheSameOptimum) {
  Prob p;
  // p is written unsolved in all three formats; the solve of this build runs on a separate
  // problem, q.
  GetParam().build(p);
  {
    // Our own solve of the model finds the optimum too.
    Prob q;
    GetParam().build(q);
    int st = -1, sol = -1;
    ASSERT_EQ(ZRNXoptimize(q, "", &st, &sol), 0) << probError(q);
    ASSERT_EQ(sol, kSolOptimal);
    bool mip = intAttr(q, 1005) > 0 || intAttr(q, 1004) > 0;
    EXPECT_NEAR(dblAttr(q, mip ? kMipObj : kLpObj), GetParam().optimum, 1e-6);
  }
  // Free and fixed MPS, and LP (whose ranged rows have range columns).
  for (const char *flags : {"", "f", "l"}) {
    // This gives names such as highs_lp.mps, highs_lp_f.mps and highs_lp_l.lp. The path already
    // has its extension, and the solver runs on that same path.
    std::string file = tmpPath(std::string("highs_") + GetParam().name + (*flags ? "_" : "") + flags +
                               (std::string(flags) == "l" ? ".lp" : ".mps"));
    ASSERT_EQ(ZRNXwriteprob(p, file.c_str(), flags), 0) << probError(p);
    std::string log;
    std::string v = highsBinaryObjective(file, log);
    // Without an objective line the test stops here and prints the solver's whole output.
    ASSERT_FALSE(v.empty()) << log;
    EXPECT_NEAR(std::strtod(v.c_str(), nullptr), GetParam().optimum, 1e-6) << log;
    std::remove(file.c_str());
  }
}

// The QP with a ranged row 2 <= x - y <= 3 that cuts its inner optimum
// (1, 1) off: on x - y = 2, x = t + 2 and y = t give 3t^2 - 2, least at
// t = 0 with -2.
void highsQpRange(ZRNXprob p) {
  highsQp(p);
  int r = 1;
  char g = 'L';
  double rhs = 3, range = 1;
  // Row 1 (x - y >= -5) becomes an L row with rhs 3 and a range of 1, that is 3 - 1 = 2 <= x - y
  // <= 3.
  ASSERT_EQ(ZRNXchgrowtype(p, 1, &r, &g), 0) << probError(p);
  ASSERT_EQ(ZRNXchgrhs(p, 1, &r, &rhs), 0) << probError(p);
  ASSERT_EQ(ZRNXchgrhsrange(p, 1, &r, &range), 0) << probError(p);
}

// The expected optima are the ones worked out above each model.
const HighsCase kHighsCases[] = {{"lp", highsLp, -6.5},         {"mip", highsMip, 12},
                                 {"semi", highsSemi, 7.5},      {"qp", highsQp, -3},
                                 {"qprange", highsQpRange, -2}};

INSTANTIATE_TEST_SUITE_P(Files, IoHighsReads, ::testing::ValuesIn(kHighsCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Bad files fail with the file and the line, and leave the model as it was.

struct BadFile {
  const char *name;
  const char *ext;
  const char *text;
  // The 1-based line number that the message must name.
  int line;
  // Text that must appear somewhere in the message.
  const char *what;
};

// Reads pass empty flags, so the format of each text comes from its extension.
const BadFile kBadFiles[] = {
    {"unknown_section", ".mps", "NAME x\nROWS\n N obj\nCOLS\nENDATA\n", 4, "Unknown section 'COLS'"},
    {"unknown_row", ".mps", "NAME x\nROWS\n N obj\n L c1\nCOLUMNS\n    x  c2  1\nENDATA\n", 6, "Unknown row 'c2'"},
    {"bad_number", ".mps", "NAME x\nROWS\n N obj\n L c1\nCOLUMNS\n    x  c1  1.2.3\nENDATA\n", 6,
     "'1.2.3' is not a number"},
    {"bad_row_type", ".mps", "NAME x\nROWS\n Q c1\nENDATA\n", 3, "Unknown row type 'Q'"},
    {"bad_bound", ".mps", "NAME x\nROWS\n N obj\nCOLUMNS\n    x  obj  1\nBOUNDS\n XX BND x 1\nENDATA\n", 7,
     "Unknown bound type 'XX'"},
    {"unknown_column", ".mps", "NAME x\nROWS\n N obj\nCOLUMNS\n    x  obj  1\nBOUNDS\n UP BND y 1\nENDATA\n", 7,
     "Unknown column 'y'"},
    {"truncated", ".mps", "NAME x\nROWS\n N obj\n L c1\nCOLUMNS\n    x  c1  1\n", 6, "ends without ENDATA"},
    {"duplicate_row", ".mps", "NAME x\nROWS\n N obj\n L c1\n G c1\nENDATA\n", 5, "Row 'c1' is defined twice"},
    {"bad_indicator", ".mps",
     "NAME x\nROWS\n N obj\n L c1\nCOLUMNS\n    x  c1  1\nINDICATORS\n IF c1 x 2\nENDATA\n", 8,
     "Indicator value '2' is not 0 or 1"},
    {"lp_no_operator", ".lp", "Minimize\n obj: x + y\nSubject To\n c1: x + y 4\nEnd\n", 4, "Expected '<='"},
    {"lp_bad_char", ".lp", "Minimize\n obj: x + y\nSubject To\n c1: x # y <= 4 &\nEnd\n", 4, "Expected '<='"},
    {"lp_unclosed", ".lp", "Minimize\n obj: x + [ x ^ 2\nEnd\n", 2, "Unclosed '['"},
    {"lp_power", ".lp", "Minimize\n obj: x + [ x ^ 3 ] / 2\nEnd\n", 2, "Only the power 2"},
    {"lp_no_end", ".lp", "Minimize\n obj: x + y\nSubject To\n c1: x + y <= 4\n", 4, "without 'End'"},
    {"lp_bad_range", ".lp", "Minimize\n obj: x\nSubject To\n c1: 3 <= x >= 1\nEnd\n", 4, "ranged row"},
    {"lp_sos", ".lp", "Minimize\n obj: x\nSOS\n s1: S3:: x:1\nEnd\n", 4, "Expected S1 or S2, found 'S3'"},
    {"lp_not_a_section", ".lp", "obj: x\nEnd\n", 1, "Expected a section keyword"},
};

class IoBadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(IoBadFiles, FailWithFileAndLine) {
  const BadFile &c = GetParam();
  Prob p;
  // A model is loaded first, so the test can check that a failed read leaves it unchanged.
  lpModel(p);
  std::string before = dump(p);
  std::string file = tmpPath(std::string("bad_") + c.name + c.ext);
  writeFile(file, c.text);
  ASSERT_NE(ZRNXreadprob(p, file.c_str(), ""), 0);
  std::string msg = probError(p);
  // The message must contain the path, the line and a colon-space, for instance path:6: for
  // unknown_row.
  EXPECT_NE(msg.find(file + ":" + std::to_string(c.line) + ": "), std::string::npos) << msg;
  EXPECT_NE(msg.find(c.what), std::string::npos) << msg;
  EXPECT_EQ(dump(p), before);
  std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, IoBadFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IoFiles, MissingFileAndBadHandle) {
  Prob p;
  EXPECT_NE(ZRNXreadprob(p, tmpPath("does_not_exist.mps").c_str(), ""), 0);
  EXPECT_NE(probError(p).find("Cannot open file"), std::string::npos) << probError(p);
  // A null handle must fail rather than crash; no message is read from it.
  EXPECT_NE(ZRNXreadprob(nullptr, "x.mps", ""), 0);
  // Writing into a directory that does not exist must fail, and the message must name the path and
  // say it was opened for writing.
  EXPECT_NE(ZRNXwriteprob(p, "/nonexistent_dir/x.mps", ""), 0);
  EXPECT_NE(probError(p).find("Cannot open file '/nonexistent_dir/x.mps' for writing"), std::string::npos);
}

// ---------------------------------------------------------------------------
// What the formats mean, read from hand-written files.

TEST(IoFiles, MpsMeaningOfRangesBoundsAndSections) {
  // Ranges on each row type, the negative upper bound rule, OBJSENSE on one
  // line, a free row, integer markers, SC with LO, QMATRIX (both triangles).
  const char *text =
      "* comment\n"
      "NAME          meaning\n"
      "OBJSENSE MAX\n"
      "ROWS\n"
      " N  cost\n"
      " E  e1\n E  e2\n L  l1\n G  g1\n N  spare\n"
      "COLUMNS\n"
      "    a  cost  1  e1  1\n"
      "    a  e2  1  l1  1\n"
      "    M1  'MARKER'  'INTORG'\n"
      "    b  g1  1  spare  3\n"
      "    M2  'MARKER'  'INTEND'\n"
      "    c  cost  2\n"
      "RHS\n"
      "    RHS  e1  5  e2  5\n"
      "    RHS  l1  7  g1  1\n"
      "    RHS  cost  -4\n"
      "RANGES\n"
      "    RNG  e1  2  e2  -2\n"
      "    RNG  l1  3  g1  -3\n"
      "BOUNDS\n"
      " UP BND  a  -1\n"
      " SC BND  c  8\n"
      " LO BND  c  2\n"
      "QMATRIX\n"
      "    a  a  4\n    a  c  1\n    c  a  1\n"
      "ENDATA\n";
  std::string file = tmpPath("meaning.mps");
  writeFile(file, text);
  Prob p;
  ASSERT_EQ(ZRNXreadprob(p, file.c_str(), ""), 0) << probError(p);
  // The ranges work out as follows: e1 (E, rhs 5, range 2) spans [5, 7] and e2 (range -2) spans
  // [3, 5]. l1 spans 7 - 3 = 4 to 7 and g1 spans 1 to 1 + 3 = 4; each dumps as R with its upper
  // side and its width. UP -1, with the default lower bound 0, makes the lower bound minus
  // infinity. RHS -4 on the objective row becomes the constant 4. The a c and c a entries of
  // QMATRIX dump as one pair of 1, and the second N row stays a row.
  EXPECT_EQ(dump(p),
            "sense -1\n"
            "constant 4\n"
            "col a C -1e+20 -1 obj 1\n"
            "  q a a 4\n"
            "  q a c 1\n"
            "col b I 0 1e+20 obj 0\n"
            "col c S 0 8 obj 2 limit 2\n"
            "row e1 R 7 range 2: 1 a\n"
            "row e2 R 5 range 2: 1 a\n"
            "row l1 R 7 range 3: 1 a\n"
            "row g1 R 4 range 3: 1 b\n"
            "row spare N 0 range 0: 3 b\n");
  std::remove(file.c_str());
}

TEST(IoFiles, FixedMpsKeepsNamesWithBlanks) {
  // Fields at their columns: names may hold blanks.
  const char *text =
      "NAME          fixed one\n"
      "ROWS\n"
      " N  the obj\n"
      " L  row one\n"
      "COLUMNS\n"
      "    col a     the obj   1\n"
      "    col a     row one   2.5\n"
      "RHS\n"
      "    RHS       row one   10\n"
      "BOUNDS\n"
      " UP BND       col a     3\n"
      "ENDATA\n";
  std::string file = tmpPath("fixed_blanks.mps");
  writeFile(file, text);
  Prob p;
  ASSERT_EQ(ZRNXreadprob(p, file.c_str(), ""), 0) << probError(p);  // free form fails, fixed form reads it
  // The names keep their inner blanks: 'col a' and 'row one'.
  EXPECT_EQ(dump(p),
            "sense 1\nconstant 0\ncol col a C 0 3 obj 1\nrow row one L 10 range 0: 2.5 col a\n");
  // Written back in fixed form and read again: the same.
  std::string out = tmpPath("fixed_blanks_out.mps");
  // The "f" flag writes fixed form, where fields are placed by column, so the names with blanks
  // survive.
  ASSERT_EQ(ZRNXwriteprob(p, out.c_str(), "f"), 0) << probError(p);
  Prob q;
  ASSERT_EQ(ZRNXreadprob(q, out.c_str(), "f"), 0) << probError(q);
  EXPECT_EQ(dump(q), dump(p));
  // Free form cannot hold them.
  EXPECT_NE(ZRNXwriteprob(p, out.c_str(), ""), 0);
  EXPECT_NE(probError(p).find("'row one'"), std::string::npos) << probError(p);
  std::remove(file.c_str());
  std::remove(out.c_str());
}

TEST(IoFiles, LpMeaningOfSections) {
  const char *text =
      "\\ a comment\n"
      "Maximize\n"
      " profit: 2 x + 3 y - z + [ x ^ 2 + 4 x * y ] / 2 + 7\n"
      "Subject To\n"
      " c1: x + y\n"
      "     + z <= 10\n"
      " c2: -3 <= x - y <= 4\n"
      " 2 x + [ y ^ 2 ] >= 1\n"
      " ind: b = 0 -> x + z = 2\n"
      " nofree: x + y >= -inf\n"
      "Bounds\n"
      " x <= 5\n"
      " -inf <= y <= 8\n"
      " z free\n"
      " 1.5 <= s <= 6\n"
      " k = 2\n"
      "Generals\n k\n"
      "Binary\n b\n"
      "Semi-continuous\n s\n"
      "SOS\n set1: S1:: x:1 y:2.5\n"
      "End\n";
  std::string file = tmpPath("meaning.lp");
  writeFile(file, text);
  Prob p;
  ASSERT_EQ(ZRNXreadprob(p, file.c_str(), ""), 0) << probError(p);
  // Each line comes from the text as follows. [x^2 + 4 x*y] / 2 gives q x x 1 and q x y 2, and c2
  // dumps as R 4 with range 7. The unnamed row is named R2 after its index, and its bracket
  // without /2 gives q y y 1. 'b = 0 ->' shows as 'if b -1', and the row >= -inf becomes type N. s
  // gets limit 1.5 from its lower bound, and 'k = 2' in Generals gives I 2 2.
  EXPECT_EQ(dump(p),
            "sense -1\n"
            "constant 7\n"
            "col x C 0 5 obj 2\n"
            "  q x x 1\n"
            "  q x y 2\n"
            "col y C -1e+20 8 obj 3\n"
            "col z C -1e+20 1e+20 obj -1\n"
            "col b B 0 1 obj 0\n"
            "col s S 0 6 obj 0 limit 1.5\n"
            "col k I 2 2 obj 0\n"
            "row c1 L 10 range 0: 1 x 1 y 1 z\n"
            "row c2 R 4 range 7: 1 x -1 y\n"
            "row R2 G 1 range 0: 2 x\n"
            "  q y y 1\n"
            "row ind E 2 range 0 if b -1: 1 x 1 z\n"
            "row nofree N 0 range 0: 1 x 1 y\n"
            "set set1 1: x=1 y=2.5\n");
  std::remove(file.c_str());
}

TEST(IoFiles, UnwritableContentFailsClearly) {
  Prob p;
  Model m;
  m.obj = {1, 1};
  m.lb = {0, 0};
  m.ub = {1, 1};
  load(p, m);
  int c = 0;
  double v = 1;
  // Adds a second objective, so the MPS write must fail and the message must say '2 objectives'.
  ASSERT_EQ(ZRNXaddobj(p, 1, &c, &v, 0, 1.0), 0) << probError(p);
  std::string file = tmpPath("multi.mps");
  EXPECT_NE(ZRNXwriteprob(p, file.c_str(), ""), 0);
  EXPECT_NE(probError(p).find("2 objectives"), std::string::npos) << probError(p);
  // LP names must not be keywords.
  Prob q;
  load(q, m);
  // The name 'end' is also an LP keyword, so the LP write must fail and quote it.
  setNames(q, 2, {"x", "end"});
  EXPECT_NE(ZRNXwriteprob(q, tmpPath("kw.lp").c_str(), "l"), 0);
  EXPECT_NE(probError(q).find("'end'"), std::string::npos) << probError(q);
  std::remove(file.c_str());
}


// ---------------------------------------------------------------------------
// Basis and solution files, saved problems.

std::string readText(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream o;
  // Reads the whole file in binary mode, so bytes compare exactly, gzip data included.
  o << f.rdbuf();
  return o.str();
}

// A fatal assertion here returns only from this helper; the caller goes on, but the test is still
// marked as failed.
void solve(ZRNXprob p) {
  int st = -1, sol = -1;
  ASSERT_EQ(ZRNXoptimize(p, "", &st, &sol), 0) << probError(p);
  ASSERT_EQ(st, kCompleted);
  ASSERT_EQ(sol, kSolOptimal);
}

// A copy of a problem's model through an MPS file (a second, unsolved problem).
void copyModel(ZRNXprob from, ZRNXprob to, const std::string &tag) {
  // Writing and reading back gives the second problem the same model without a solution, as an
  // unsolved copy.
  std::string f = tmpPath("copy_" + tag + ".mps");
  ASSERT_EQ(ZRNXwriteprob(from, f.c_str(), ""), 0) << probError(from);
  ASSERT_EQ(ZRNXreadprob(to, f.c_str(), ""), 0) << probError(to);
  std::remove(f.c_str());
}

TEST(IoFiles, BasisFileRoundTripAndRestart) {
  Prob a, b;
  lpModel(a);
  solve(a);
  // Sized for the 6 rows and 4 columns that lpModel builds.
  std::vector<int> rs(6), cs(4);
  ASSERT_EQ(ZRNXgetbasis(a, rs.data(), cs.data()), 0) << probError(a);
  std::string f = tmpPath("lp.bss");
  ASSERT_EQ(ZRNXwritebasis(a, f.c_str(), ""), 0) << probError(a);
  // rfind at position 0 checks that the file starts with the NAME record holding lpcase.
  EXPECT_EQ(readText(f).rfind("NAME          lpcase\n", 0), 0u) << readText(f);
  // Read into an unsolved copy: written back it is the same file, and a
  // solve from it reaches the optimum without further pivots.
  copyModel(a, b, "basis");
  ASSERT_EQ(ZRNXreadbasis(b, f.c_str(), ""), 0) << probError(b);
  std::string f2 = tmpPath("lp2.bss");
  ASSERT_EQ(ZRNXwritebasis(b, f2.c_str(), ""), 0) << probError(b);
  // The basis, read and then written again, must give the same bytes.
  EXPECT_EQ(readText(f2), readText(f));
  solve(b);
  EXPECT_NEAR(dblAttr(b, kLpObj), dblAttr(a, kLpObj), 1e-9);
  // Zero simplex iterations shows that the basis read in was already optimal.
  EXPECT_EQ(intAttr(b, kSimplexIters), 0);
  // Bad records name file and line.
  writeFile(f2, "NAME x\n XU x nosuchrow\nENDATA\n");
  EXPECT_NE(ZRNXreadbasis(b, f2.c_str(), ""), 0);
  EXPECT_NE(probError(b).find(f2 + ":2: Unknown row 'nosuchrow'"), std::string::npos) << probError(b);
  std::remove(f.c_str());
  std::remove(f2.c_str());
}

// Solutions written by one problem and read by an unsolved copy of it.
struct SolCase {
  const char *name;
  void (*build)(ZRNXprob);
  // write adds its own extension to the path it is given, while read takes the full name.
  int (*write)(ZRNXprob, const char *, const char *);
  int (*read)(ZRNXprob, const char *, const char *);
  // Whether duals and reduced costs are fetched. When false the dual arrays stay zero on both
  // sides and compare equal.
  bool duals;
};

class IoSolutionFiles : public ::testing::TestWithParam<SolCase> {};

TEST_P(IoSolutionFiles, ReadBackGiveTheSameSolution) {
  const SolCase &c = GetParam();
  Prob a, b;
  c.build(a);
  solve(a);
  copyModel(a, b, c.name);
  std::string f = tmpPath(std::string("sol_") + c.name);
  ASSERT_EQ(c.write(a, f.c_str(), ""), 0) << probError(a);
  int n = static_cast<int>(intAttr(a, 1018)), m = static_cast<int>(intAttr(a, 1001));
  bool mip = intAttr(a, 1005) > 0 || intAttr(a, 1004) > 0;
  std::vector<double> xa(n), sa(m), da(m), ja(n), xb(n), sb(m), db(m), jb(n);
  // .sol for the binary format and .slx for the other, the extension the write function appended.
  std::string written = f + (c.read == ZRNXreadbinsol ? ".sol" : ".slx");
  ASSERT_EQ(c.read(b, written.c_str(), ""), 0) << probError(b);
  if (mip) {
    ASSERT_EQ(ZRNXgetmipsol(a, xa.data(), sa.data()), 0) << probError(a);
    ASSERT_EQ(ZRNXgetmipsol(b, xb.data(), sb.data()), 0) << probError(b);
  } else {
    ASSERT_EQ(ZRNXgetlpsol(a, xa.data(), sa.data(), c.duals ? da.data() : nullptr, c.duals ? ja.data() : nullptr), 0);
    ASSERT_EQ(ZRNXgetlpsol(b, xb.data(), sb.data(), c.duals ? db.data() : nullptr, c.duals ? jb.data() : nullptr), 0)
        << probError(b);
  }
  EXPECT_EQ(xb, xa);  // both files keep every digit
  // Slacks are allowed a difference of 1e-9, while the values above must match exactly.
  for (int i = 0; i < m; ++i) EXPECT_NEAR(sb[i], sa[i], 1e-9) << i;
  EXPECT_EQ(db, da);
  EXPECT_EQ(jb, ja);
  std::remove(written.c_str());
}

const SolCase kSolCases[] = {
    {"lp_bin", lpModel, ZRNXwritebinsol, ZRNXreadbinsol, true},
    {"mip_bin", highsMip, ZRNXwritebinsol, ZRNXreadbinsol, false},
    {"lp_slx", lpModel, ZRNXwriteslxsol, ZRNXreadslxsol, false},
    {"mip_slx", highsMip, ZRNXwriteslxsol, ZRNXreadslxsol, false},
};

INSTANTIATE_TEST_SUITE_P(Files, IoSolutionFiles, ::testing::ValuesIn(kSolCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IoFiles, TextSolutionReports) {
  Prob p;
  highsLp(p);
  std::string f = tmpPath("report");
  EXPECT_NE(ZRNXwritesol(p, f.c_str(), ""), 0);  // nothing solved yet
  EXPECT_NE(probError(p).find("No solution is available"), std::string::npos) << probError(p);
  solve(p);
  ASSERT_EQ(ZRNXwritesol(p, f.c_str(), ""), 0) << probError(p);
  // Worked values at the optimum (1.5, 3): row 0 is 1.5 + 3 = 4.5 with slack 0, and row 1 is 1.5 -
  // 3 = -1.5 with slack -2 - (-1.5) = -0.5. Default names C0, C1, R0 and R1 appear, and an empty
  // field marks a value that the line's kind does not have.
  EXPECT_EQ(readText(f + ".csv"),
            "kind,index,name,value,slack,dual,reduced_cost\n"
            "C,0,\"C0\",1.5,,,0\n"
            "C,1,\"C1\",3,,,-1\n"
            "R,0,\"R0\",4.5,0,-1,\n"
            "R,1,\"R1\",-1.5,-0.5,0,\n");
  ASSERT_EQ(ZRNXwriteprtsol(p, f.c_str(), ""), 0) << probError(p);
  std::string prt = readText(f + ".prt");
  // -6.5 includes the +1 constant.
  EXPECT_NE(prt.find("Objective value: -6.5"), std::string::npos) << prt;
  EXPECT_NE(prt.find("C1"), std::string::npos) << prt;
  std::remove((f + ".csv").c_str());
  std::remove((f + ".prt").c_str());
}

TEST(IoFiles, SaveAndRestoreTheWholeProblem) {
  Prob a, b;
  mipModel(a);
  // What no problem file holds: a second objective, general and
  // piecewise-linear constraints, controls.
  int c = 6;
  double v = 1;
  // None of these fit in an MPS or LP file, so only saveas and restore can carry them. The dump,
  // the control value and the three attribute values check this.
  ASSERT_EQ(ZRNXaddobj(a, 1, &c, &v, 3, 0.5), 0) << probError(a);
  int type = 0, res = 6, cols[] = {2, 3};
  int64_t cs[] = {0, 2}, vs[] = {0, 0};
  ASSERT_EQ(ZRNXaddgencons64(a, 1, 2, 0, &type, &res, cs, cols, vs, nullptr), 0) << probError(a);
  int pc = 2, pr = 5;
  int64_t ps[] = {0, 3};
  double px[] = {0, 1, 9}, py[] = {0, 2, 3};
  ASSERT_EQ(ZRNXaddpwlcons64(a, 1, 3, &pc, &pr, ps, px, py), 0) << probError(a);
  ASSERT_EQ(ZRNXsetdblcontrol(a, 8007 /* feasibility tolerance */, 2e-7), 0) << probError(a);
  ASSERT_EQ(ZRNXsetprobname(a, "whole"), 0);
  std::string f = tmpPath("whole");
  // saveas adds .svf to a name without an extension, as the removal at the end shows.
  ASSERT_EQ(ZRNXsaveas(a, f.c_str()), 0) << probError(a);
  ASSERT_EQ(ZRNXrestore(b, f.c_str(), ""), 0) << probError(b);
  EXPECT_EQ(dump(b), dump(a));
  double tol = 0;
  EXPECT_EQ(ZRNXgetdblcontrol(b, 8007, &tol), 0);
  // Compared exactly: the saved double must come back unchanged.
  EXPECT_EQ(tol, 2e-7);
  EXPECT_EQ(intAttr(b, 1397), 2);
  EXPECT_EQ(intAttr(b, 1325), 1);
  EXPECT_EQ(intAttr(b, 1327), 1);
  std::remove((f + ".svf").c_str());
}

TEST(IoFiles, SavedSolutionSurvivesAndDamagedFilesFail) {
  Prob a;
  lpModel(a);
  solve(a);
  std::string f = tmpPath("solved.svf");
  ASSERT_EQ(ZRNXsaveas(a, f.c_str()), 0) << probError(a);
  Prob b;
  ASSERT_EQ(ZRNXrestore(b, f.c_str(), ""), 0) << probError(b);
  // Sized for lpModel's 4 columns and 6 rows.
  std::vector<double> xa(4), xb(4), da(6), db(6);
  ASSERT_EQ(ZRNXgetlpsol(a, xa.data(), nullptr, da.data(), nullptr), 0);
  ASSERT_EQ(ZRNXgetlpsol(b, xb.data(), nullptr, db.data(), nullptr), 0) << probError(b);
  EXPECT_EQ(xb, xa);
  EXPECT_EQ(db, da);
  // Every cut of the file fails with a message and leaves the problem as
  // it was.
  std::string whole = readText(f), cut = tmpPath("cut.svf");
  std::string before = dump(b);
  // Tries prefixes of 0, 13, 26 and so on bytes, all shorter than the file. Each must fail with a
  // message containing 'damaged'.
  for (size_t len = 0; len < whole.size(); len += 13) {
    writeFile(cut, whole.substr(0, len));
    ASSERT_NE(ZRNXrestore(b, cut.c_str(), ""), 0) << len;
    EXPECT_NE(probError(b).find("damaged"), std::string::npos) << len << ": " << probError(b);
  }
  // b was restored once in full, and none of the failed restores may have changed it.
  EXPECT_EQ(dump(b), before);
  std::remove(f.c_str());
  std::remove(cut.c_str());
}

// ---------------------------------------------------------------------------
// Compressed files: every format through a name ending in ".gz".

class IoCompressed : public ::testing::TestWithParam<std::tuple<Case, const char *>> {};

TEST_P(IoCompressed, RoundTripGivesTheSameModelAndOptimum) {
  auto [c, flags] = GetParam();
  Prob a, b;
  c.build(a);
  // The name ends in .mps.gz or .lp.gz, so the extension is given rather than added.
  std::string file = tmpPath(std::string("gz_") + c.name + "_" + (*flags ? flags : "free") +
                             (std::string(flags) == "l" ? ".lp.gz" : ".mps.gz"));
  ASSERT_EQ(ZRNXwriteprob(a, file.c_str(), flags), 0) << probError(a);
  std::string bytes = readText(file);
  ASSERT_GE(bytes.size(), 2u);
  // 1f 8b are the gzip magic bytes, so the file is compressed rather than plain text.
  EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");  // gzip data, not text
  // The format comes from the name without ".gz" (no flags on reading).
  ASSERT_EQ(ZRNXreadprob(b, file.c_str(), std::string(flags) == "f" ? "f" : ""), 0) << probError(b);
  EXPECT_EQ(dump(b), dump(a));
  std::remove(file.c_str());
  if (!c.solvable) return;
  int st[2], sol[2];
  ASSERT_EQ(ZRNXoptimize(a, "", &st[0], &sol[0]), 0) << probError(a);
  ASSERT_EQ(ZRNXoptimize(b, "", &st[1], &sol[1]), 0) << probError(b);
  EXPECT_EQ(sol[0], kSolOptimal);
  EXPECT_EQ(sol[1], sol[0]);
  int mip = intAttr(a, 1005) > 0 || intAttr(a, 1004) > 0;
  // Exact equality here, where the plain round trip allows 1e-7.
  EXPECT_EQ(dblAttr(b, mip ? kMipObj : kLpObj), dblAttr(a, mip ? kMipObj : kLpObj));
}

INSTANTIATE_TEST_SUITE_P(Files, IoCompressed, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kFormats)),
                         [](const auto &info) {
                           std::string f = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  (f.empty() ? "mps" : f == "f" ? "fixedmps" : "lp");
                         });

TEST(IoFiles, CompressedSaveFileAndNameWithoutExtension) {
  Prob a, b, c;
  mipModel(a);
  std::string f = tmpPath("whole_gz.gz");
  ASSERT_EQ(ZRNXsaveas(a, f.c_str()), 0) << probError(a);
  // saveas was given whole_gz.gz and wrote whole_gz.svf.gz.
  std::string written = tmpPath("whole_gz.svf.gz");  // the extension goes before ".gz"
  EXPECT_EQ(readText(written).substr(0, 2), "\x1f\x8b");
  ASSERT_EQ(ZRNXrestore(b, written.c_str(), ""), 0) << probError(b);
  EXPECT_EQ(dump(b), dump(a));
  // A damaged compressed file fails like any damaged file.
  std::string cut = tmpPath("cut.mps.gz");
  ASSERT_EQ(ZRNXwriteprob(a, cut.c_str(), ""), 0) << probError(a);
  std::string bytes = readText(cut);
  // Keeps half of the compressed bytes; the read must fail and name the path.
  writeFile(cut, bytes.substr(0, bytes.size() / 2));
  EXPECT_NE(ZRNXreadprob(c, cut.c_str(), ""), 0);
  EXPECT_NE(probError(c).find(cut), std::string::npos) << probError(c);
  std::remove(written.c_str());
  std::remove(cut.c_str());
}

// ---------------------------------------------------------------------------
// LP ranged rows: written as an equality with a range column, read back as
// the ranged row.

TEST(IoFiles, LpRangedRowsHaveRangeColumns) {
  Prob p;
  lpModel(p);  // row "rng": 1.5 <= y_1 + z(2,3) <= 8
  std::string file = tmpPath("ranges.lp");
  // Empty flags with a .lp name write LP, taken from the extension.
  ASSERT_EQ(ZRNXwriteprob(p, file.c_str(), ""), 0) << probError(p);
  std::string text = readText(file);
  // With rng~range in [0, 6.5], y_1 + z(2,3) = 8 - rng~range spans 1.5 to 8, the same as the
  // range.
  EXPECT_NE(text.find(" rng: 1 y_1 + 1 z(2,3) + rng~range = 8\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 0 <= rng~range <= 6.5\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("<= 1 y_1"), std::string::npos) << text;  // no double inequality
  Prob q;
  ASSERT_EQ(ZRNXreadprob(q, file.c_str(), ""), 0) << probError(q);
  // The reader turns the range column back into the row's range, so the dump matches with no extra
  // column.
  EXPECT_EQ(dump(q), dump(p));
  // A column already named like the range column: the writer takes
  // another name, and both read back as they were.
  Prob r;
  Model m;
  m.obj = {1, 1};
  m.lb = {0, 0};
  m.ub = {9, 9};
  m.rows = {{'L', 5, {{0, 1}, {1, 1}}}};
  load(r, m);
  int row = 0;
  double range = 2;
  ASSERT_EQ(ZRNXchgrhsrange(r, 1, &row, &range), 0);
  // Column 0 already has the name that row c's range column would take.
  setNames(r, 2, {"c~range", "x"});
  setNames(r, 1, {"c"});
  ASSERT_EQ(ZRNXwriteprob(r, file.c_str(), ""), 0) << probError(r);
  text = readText(file);
  // The writer adds a further '~', so the range column becomes c~range~ and the real column keeps
  // c~range.
  EXPECT_NE(text.find(" c: 1 c~range + 1 x + c~range~ = 5\n"), std::string::npos) << text;
  Prob s;
  ASSERT_EQ(ZRNXreadprob(s, file.c_str(), ""), 0) << probError(s);
  EXPECT_EQ(dump(s), dump(r));
  // A column of that name without that shape stays a column.
  writeFile(file,
            "Minimize\n obj: x + c~range\nSubject To\n c: x + c~range = 5\nBounds\n 0 <= c~range <= 2\nEnd\n");
  Prob t;
  ASSERT_EQ(ZRNXreadprob(t, file.c_str(), ""), 0) << probError(t);
  EXPECT_EQ(intAttr(t, 1018), 2);
  std::remove(file.c_str());
}

// ---------------------------------------------------------------------------
// Quadratic sections of MPS files, read as the HiGHS reader reads them.

std::string quadMps(const std::string &section) {
  return "NAME q\nROWS\n N obj\n G c1\nCOLUMNS\n    x obj -1 c1 1\n    y obj -1 c1 1\nRHS\n    RHS c1 1\n"
         "BOUNDS\n FR BND x\n FR BND y\n" +
         section + "ENDATA\n";
}

struct QuadCase {
  const char *name;
  const char *section;
  double qxy;  // Q[x][y] of 1/2 x'Qx (Q[x][x] = Q[y][y] = 2)
};

// QUADOBJ and QSECTION: one triangle, each pair once; QMATRIX: both.
// min -x - y + x^2 + Q_xy x y + y^2 on x + y >= 1 is least at x = y = 1/2
// with -1 + (2 + Q_xy)/4 (-0.25 for 1; a reader that took half the pair
// would find -0.375).
const QuadCase kQuadCases[] = {
    {"quadobj", "QUADOBJ\n    x x 2\n    x y 1\n    y y 2\n", 1},
    {"quadobj_lower", "QUADOBJ\n    x x 2\n    y x 1\n    y y 2\n", 1},
    {"qsection_objective", "QSECTION obj\n    x x 2\n    x y 1\n    y y 2\n", 1},
    {"qsection_unnamed", "QSECTION\n    x x 2\n    y x 1\n    y y 2\n", 1},
    {"qmatrix", "QMATRIX\n    x x 2\n    x y 1\n    y x 1\n    y y 2\n", 1},
};

class IoQuadSections : public ::testing::TestWithParam<QuadCase> {};

TEST_P(IoQuadSections, ReadTheSymmetricMatrix) {
  const QuadCase &c = GetParam();
  std::string file = tmpPath(std::string("quad_") + c.name + ".mps");
  writeFile(file, quadMps(c.section));
  Prob p;
  ASSERT_EQ(ZRNXreadprob(p, file.c_str(), ""), 0) << probError(p);
  double q = 0;
  // getqobj(0, 1) returns Q[x][y].
  ASSERT_EQ(ZRNXgetqobj(p, 0, 1, &q), 0);
  EXPECT_EQ(q, c.qxy);
  solve(p);
  EXPECT_NEAR(dblAttr(p, kLpObj), -1 + (2 + c.qxy) / 4, 1e-7);
  // And the HiGHS reader finds the same optimum in what we write.
  std::string out = tmpPath(std::string("quad_out_") + c.name + ".mps");
  // Empty flags with a .mps name write free MPS.
  ASSERT_EQ(ZRNXwriteprob(p, out.c_str(), ""), 0) << probError(p);
  std::string log;
  std::string v = highsBinaryObjective(out, log);
  ASSERT_FALSE(v.empty()) << log;
  EXPECT_NEAR(std::strtod(v.c_str(), nullptr), -1 + (2 + c.qxy) / 4, 1e-6) << log;
  std::remove(file.c_str());
  std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, IoQuadSections, ::testing::ValuesIn(kQuadCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IoFiles, QuadSectionsOfRowsAndHalfMatrices) {
  // QSECTION naming a row is that row's matrix, one triangle like QUADOBJ,
  // so it reads as the QCMATRIX that lists both entries of the pair.
  std::string a = tmpPath("qsec_row.mps"), b = tmpPath("qcm_row.mps");
  std::string rows = "NAME q\nROWS\n N obj\n L c1\nCOLUMNS\n    x obj -1 c1 1\n    y obj -1 c1 1\nRHS\n    RHS c1 4\n";
  // The same row quadratic, as one triangle in QSECTION and as both triangles in QCMATRIX, must
  // give identical dumps.
  writeFile(a, rows + "QSECTION c1\n    x x 1\n    x y 0.5\n    y y 1\nENDATA\n");
  writeFile(b, rows + "QCMATRIX c1\n    x x 1\n    x y 0.5\n    y x 0.5\n    y y 1\nENDATA\n");
  Prob p, q;
  ASSERT_EQ(ZRNXreadprob(p, a.c_str(), ""), 0) << probError(p);
  ASSERT_EQ(ZRNXreadprob(q, b.c_str(), ""), 0) << probError(q);
  EXPECT_EQ(dump(p), dump(q));
  // A QMATRIX or QCMATRIX entry without its mirror image is refused.
  writeFile(a, quadMps("QMATRIX\n    x x 2\n    x y 1\n    y y 2\n"));
  EXPECT_NE(ZRNXreadprob(p, a.c_str(), ""), 0);
  EXPECT_NE(probError(p).find(a + ":15: The matrix is not symmetric: entry (x, y) is 1 but (y, x) is 0"),
            std::string::npos)
      << probError(p);
  // Both halves are present but unequal; 0.5 against 0.25 must be refused, with both values named.
  writeFile(b, rows + "QCMATRIX c1\n    x x 1\n    x y 0.5\n    y x 0.25\nENDATA\n");
  EXPECT_NE(ZRNXreadprob(q, b.c_str(), ""), 0);
  EXPECT_NE(probError(q).find("entry (x, y) is 0.5 but (y, x) is 0.25"), std::string::npos) << probError(q);
  std::remove(a.c_str());
  std::remove(b.c_str());
}

// ---------------------------------------------------------------------------
// Reading what is not a problem file: messages are valid UTF-8, reads are
// bounded and can be interrupted.

bool validUtf8(const std::string &s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The sequence length comes from the lead byte: below 0x80 one byte, 110xxxxx two, 1110xxxx
    // three and 11110xxx four. Any other lead, such as a lone 10xxxxxx, is invalid.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST(IoFiles, MessagesEscapeBytesThatAreNotUtf8) {
  Prob p;
  // A section name of bytes that are not UTF-8, between valid UTF-8.
  std::string file = tmpPath("corrupt.mps");
  writeFile(file, "NAME x\nROWS\n\xc3\xa9t\xe9\xff\xfe\x80 \xe2\x82\n");
  ASSERT_NE(ZRNXreadprob(p, file.c_str(), "m"), 0);
  std::string msg = probError(p);
  // Valid sequences are kept, and each invalid byte becomes a backslash, x and two hex digits. The
  // name ends at the blank, so the bytes after it do not appear.
  EXPECT_EQ(msg, file + ":3: Unknown section '\xc3\xa9t\\xe9\\xff\\xfe\\x80'");
  // A file name in Latin-1.
  std::string latin = tmpPath("caf\xe9.mps");
  ASSERT_NE(ZRNXreadprob(p, latin.c_str(), ""), 0);
  msg = probError(p);
  EXPECT_TRUE(validUtf8(msg)) << msg;
  EXPECT_NE(msg.find("caf\\xe9.mps' for reading"), std::string::npos) << msg;
  // A message longer than the caller's buffer is cut between characters.
  std::string longName = tmpPath("");
  // Three hundred two-byte characters make the message longer than ZRNX_MAXMESSAGELENGTH.
  for (int k = 0; k < 300; ++k) longName += "\xc3\xa9";
  ASSERT_NE(ZRNXreadprob(p, (longName + ".mps").c_str(), ""), 0);
  msg = probError(p);
  // The message fills the buffer to within two bytes, and the cut leaves no partial character.
  EXPECT_GE(msg.size(), static_cast<size_t>(ZRNX_MAXMESSAGELENGTH - 2)) << msg;
  EXPECT_TRUE(validUtf8(msg)) << msg;
  // Random bytes.
  std::string noise;
  unsigned seed = 7;
  for (int k = 0; k < 4000; ++k) {
    // A linear congruential generator with a fixed seed gives the same noise on every run. Bits 16
    // to 23 of each state make one byte, 4000 bytes in all.
    seed = seed * 1103515245u + 12345u;
    noise += static_cast<char>((seed >> 16) & 0xFF);
  }
  for (const char *ext : {".mps", ".lp"}) {
    std::string f = tmpPath(std::string("noise") + ext);
    writeFile(f, noise);
    ASSERT_NE(ZRNXreadprob(p, f.c_str(), ""), 0);
    msg = probError(p);
    EXPECT_TRUE(validUtf8(msg)) << msg;
    // rfind at 0 checks that the message begins with the path and a colon.
    EXPECT_EQ(msg.rfind(f + ":", 0), 0u) << msg;
    std::remove(f.c_str());
  }
  std::remove(file.c_str());
}

TEST(IoFiles, DevZeroStopsAtTheLineLimit) {
  for (const char *flags : {"", "l", "f"}) {
    Prob p;
    lpModel(p);
    std::string before = dump(p);
    // /dev/zero yields zero bytes with no newline, so the first line never ends. Each format must
    // stop at the limit and leave the loaded model as it was.
    ASSERT_NE(ZRNXreadprob(p, "/dev/zero", flags), 0);
    EXPECT_EQ(probError(p), "/dev/zero:1: the line is longer than 64 MiB: this is not a text file of this kind")
        << flags;
    EXPECT_EQ(dump(p), before);
  }
}

// A named pipe fed by a thread: `line` written over and over until the
// reader goes away; `after` runs once when `trigger` bytes are through.
class Fifo {
 public:
  Fifo(const std::string &name, std::string line, size_t trigger, std::function<void()> after)
      : path_(tmpPath(name)) {
    // With SIGPIPE ignored, a write after the reader has closed returns an error instead of ending
    // the process, and that error ends the writer's loop.
    std::signal(SIGPIPE, SIG_IGN);
    // A pipe left behind by an earlier run would make mkfifo fail, so the name is cleared first.
    std::remove(path_.c_str());
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    writer_ = std::thread([this, line = std::move(line), trigger, after = std::move(after)] {
      // Opening for writing blocks until a reader opens the pipe.
      int fd = ::open(path_.c_str(), O_WRONLY);
      if (fd < 0) return;
      std::string block;
      while (block.size() < 65536) block += line;
      size_t sent = 0;
      bool fired = false;
      // Stops when stop_ is set or a write fails, as it does once the reader has closed.
      while (!stop_ && ::write(fd, block.data(), block.size()) > 0) {
        sent += block.size();
        // after runs once, on the writer thread, when sent first reaches trigger; a null after
        // never runs.
        if (!fired && sent >= trigger && after) {
          fired = true;
          after();
        }
      }
      ::close(fd);
      // Tells the destructor that the thread has closed its end.
      done_ = true;
    });
  }
  Fifo(const Fifo &) = delete;
  Fifo &operator=(const Fifo &) = delete;
  ~Fifo() {
    // The writer stops at its next block; one still waiting for a reader or
    // blocked on a full pipe is released by reading here until it is done.
    stop_ = true;
    // A non-blocking read end releases a writer still stuck in open. Reading then drains the pipe,
    // so a blocked write returns and the loop sees stop_.
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    char buf[65536];
    while (!done_) {
      // Waits 1 ms when there is no read end or nothing to read.
      if (fd < 0 || ::read(fd, buf, sizeof buf) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer_.join();
    if (fd >= 0) ::close(fd);
    std::remove(path_.c_str());
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  // Shared with the writer thread, hence atomic: the destructor sets stop_ and the thread sets
  // done_.
  std::atomic<bool> stop_{false}, done_{false};
  std::thread writer_;
};

TEST(IoFiles, EndlessLineStopsAtTheLineLimit) {
  Prob p;
  Fifo fifo("endless.lp", "x + y + ", 0, nullptr);
  ASSERT_NE(ZRNXreadprob(p, fifo.path().c_str(), ""), 0);
  EXPECT_EQ(probError(p), fifo.path() + ":1: the line is longer than 64 MiB: this is not a text file of this kind");
}

TEST(IoFiles, EndlessFileStopsOnInterrupt) {
  Prob p;
  // The handle is copied out of p for the lambda, which runs on the writer thread.
  ZRNXprob handle = p;
  // 4 << 20 is 4 MiB; after that many bytes of comment lines the writer asks the problem to stop
  // reading.
  Fifo fifo("endless_interrupt.mps", "* a comment line\n", 4 << 20, [handle] { ZRNXinterrupt(handle, 0); });
  ASSERT_NE(ZRNXreadprob(p, fifo.path().c_str(), ""), 0);
  std::string msg = probError(p);
  EXPECT_EQ(msg.rfind(fifo.path() + ":", 0), 0u) << msg;
  EXPECT_NE(msg.find(": reading was interrupted"), std::string::npos) << msg;
  // The next read is not stopped by the old request.
  std::string file = tmpPath("after_interrupt.mps");
  // The failed read left p as it was, so it can still be written; the read that follows must
  // succeed.
  ASSERT_EQ(ZRNXwriteprob(p, file.c_str(), ""), 0) << probError(p);
  EXPECT_EQ(ZRNXreadprob(p, file.c_str(), ""), 0) << probError(p);
  std::remove(file.c_str());
}

TEST(IoFiles, EndlessFileStopsOnSigint) {
  Prob p;
  // The process sends itself SIGINT after 4 MiB. The read must end with the interrupt message, and
  // the test goes on running.
  Fifo fifo("endless_sigint.lp", "\\ a comment line\n", 4 << 20, [] { ::kill(::getpid(), SIGINT); });
  ASSERT_NE(ZRNXreadprob(p, fifo.path().c_str(), ""), 0);
  EXPECT_NE(probError(p).find(": reading was interrupted"), std::string::npos) << probError(p);
}

}  // namespace
