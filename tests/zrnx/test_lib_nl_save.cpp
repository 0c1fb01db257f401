// Saving and restoring a problem with its nonlinear part (ZRNLsave,
// ZRNLsaveas, ZRNLrestore), and the solution file of a nonlinear problem
// (ZRNLwriteslxsol).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "zrnx.h"

namespace {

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

// True only if the file can be opened for reading.
bool fileExists(const std::string &path) { return std::ifstream(path).good(); }

// p[0] carries a 2x2 LP with column names x and y and a time limit. p[1] and n[1] start empty and
// serve as copy and restore targets.
class NlSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNLinit(), 0);
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(ZRNXcreateprob(&p[k]), 0);
      ASSERT_EQ(ZRNLcreateprob(&n[k], &p[k]), 0);
    }
    // max x + y  s.t.  x + 2y <= 4,  3x + y <= 6 (optimum 2.8 at (1.6, 1.2)).
    double obj[] = {1, 1};
    ASSERT_EQ(ZRNXaddcols64(p[0], 2, 0, obj, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    int64_t start[] = {0, 2};
    int cols[] = {0, 1, 0, 1};
    double vals[] = {1, 2, 3, 1}, rhs[] = {4, 6};
    ASSERT_EQ(ZRNXaddrows64(p[0], 2, 4, "LL", rhs, nullptr, start, cols, vals), 0);
    ASSERT_EQ(ZRNXaddnames(p[0], 2, "x\0y\0", 0, 1), 0);
    ASSERT_EQ(ZRNXchgobjsense(p[0], -1), 0);
    // The control 8001 is set so the tests can see that the save file carries controls as well as
    // the model.
    ASSERT_EQ(ZRNXsetdblcontrol(p[0], kTimeLimit, 12.5), 0);
  }
  void TearDown() override {
    for (int k = 0; k < 2; ++k) {
      ZRNLdestroyprob(n[k]);
      ZRNXdestroyprob(p[k]);
    }
    ZRNLfree();
    ZRNXfree();
    // Removes every path handed out, with its ".nl" companion. Files never created simply fail to
    // be removed.
    for (const std::string &f : made) std::remove(f.c_str());
  }
  // Each name handed out is recorded for removal in two forms: the file itself and its ".nl"
  // companion.
  std::string path(const char *name) {
    std::string f = ::testing::TempDir() + "zrnx_nlsave_" + std::to_string(::getpid()) + "_" + name;
    made.push_back(f);
    made.push_back(f + ".nl");
    return f;
  }
  // x * exp(y) / 3 in row 0.
  void addFormula(ZRNLprob nl) {
    // col 0 makes the formula multiply x. The tokens give exp of the second column.
    int row = 0, col = 0, fs[] = {0, 4};
    double fac = 1.0 / 3;
    int t[] = {22, 10, 12, 0};
    double v[] = {0, 1, 16, 0};
    ASSERT_EQ(ZRNLaddcoefs(nl, 1, &row, &col, &fac, fs, 1, t, v), 0) << nlError(nl);
  }
  // Writes the nonlinear problem as text and returns it. The tests compare this text as a
  // fingerprint of the whole problem.
  std::string nlText(ZRNLprob nl, const char *name) {
    const std::string f = path(name);
    EXPECT_EQ(ZRNLwriteprob(nl, f.c_str(), nullptr), 0) << nlError(nl);
    return slurp(f);
  }

  static constexpr int kTimeLimit = 8001;
  ZRNXprob p[2] = {nullptr, nullptr};
  ZRNLprob n[2] = {nullptr, nullptr};
  std::vector<std::string> made;
};

TEST_F(NlSave, TheFormulasComeBackWithTheProblem) {
  addFormula(n[0]);
  const std::string f = path("whole.svf");
  // With formulas present, saveas also writes the companion f + ".nl" beside the save file.
  ASSERT_EQ(ZRNLsaveas(n[0], f.c_str()), 0) << nlError(n[0]);
  EXPECT_TRUE(fileExists(f + ".nl"));
  ASSERT_EQ(ZRNLrestore(n[1], f.c_str(), nullptr), 0) << nlError(n[1]);
  EXPECT_EQ(nlText(n[1], "b.txt"), nlText(n[0], "a.txt"));
  double factor = 0;
  int ntypes = 0, type[8];
  double value[8];
  ASSERT_EQ(ZRNLgetcoefformula(n[1], 0, 0, &factor, 1, 8, &ntypes, type, value), 0) << nlError(n[1]);
  EXPECT_EQ(factor, 1.0 / 3);
  ASSERT_EQ(ntypes, 4);
  EXPECT_EQ((std::vector<int>(type, type + 4)), (std::vector<int>{22, 10, 12, 0}));
  // The save file's own parts came too: the control set before saving.
  double tl = 0;
  ASSERT_EQ(ZRNXgetdblcontrol(p[1], kTimeLimit, &tl), 0);
  EXPECT_EQ(tl, 12.5);

  // The problem's own restore keeps the model and leaves the formulas out.
  ASSERT_EQ(ZRNXrestore(p[1], f.c_str(), nullptr), 0);
  int ncoefs = -1;
  ASSERT_EQ(ZRNLgetcoefs(n[1], &ncoefs, nullptr, nullptr, 0), 0) << nlError(n[1]);
  EXPECT_EQ(ncoefs, 0);
}

TEST_F(NlSave, ALinearSaveHasNoCompanionAndRestoresWithoutFormulas) {
  const std::string f = path("plain.svf");
  // p[1] gets a copy of the model and n[1] gets a formula, so the restore below has a formula to
  // drop.
  ASSERT_EQ(ZRNXcopyprob(p[1], p[0], "other"), 0);
  addFormula(n[1]);
  // A stale companion is planted. A save without formulas must remove it, as the next check shows,
  // so the restore cannot pick it up.
  std::ofstream(f + ".nl") << "left over\n";
  ASSERT_EQ(ZRNLsaveas(n[0], f.c_str()), 0) << nlError(n[0]);
  EXPECT_FALSE(fileExists(f + ".nl"));
  ASSERT_EQ(ZRNLrestore(n[1], f.c_str(), nullptr), 0) << nlError(n[1]);
  int ncoefs = -1;
  ASSERT_EQ(ZRNLgetcoefs(n[1], &ncoefs, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ncoefs, 0);
}

TEST_F(NlSave, ACompanionOfAnotherModelIsRefusedAndNothingChanges) {
  addFormula(n[0]);
  const std::string f = path("mixed.svf");
  ASSERT_EQ(ZRNLsaveas(n[0], f.c_str()), 0) << nlError(n[0]);
  // The save file of another model under the same name, companion kept.
  double rhs = 9;
  int row = 1;
  // Changing row 1's right-hand side to 9 makes the model differ from the one the companion was
  // written with.
  ASSERT_EQ(ZRNXchgrhs(p[0], 1, &row, &rhs), 0);
  // ZRNXsaveas rewrites f but leaves f + ".nl" in place, which produces the mismatched pair.
  ASSERT_EQ(ZRNXsaveas(p[0], f.c_str()), 0);
  ASSERT_EQ(ZRNXcopyprob(p[1], p[0], "before"), 0);
  // This fingerprint of the target is taken before the refused restore and compared after it.
  const std::string before = nlText(n[1], "before.txt");
  EXPECT_NE(ZRNLrestore(n[1], f.c_str(), nullptr), 0);
  EXPECT_EQ(nlError(n[1]), "The nonlinear part '" + f + ".nl' does not belong to the save file '" + f +
                               "': their models differ (save the problem again, or remove the nonlinear part to "
                               "restore the save file alone)");
  EXPECT_EQ(nlText(n[1], "after.txt"), before);
}

TEST_F(NlSave, SaveUsesTheProblemName) {
  const std::string base = path("named");
  // Called only so that base + ".svf" and its ".nl" are recorded for removal.
  path("named.svf");
  // The problem name is used as the base of the save. ZRNLsave appends ".svf" and ".svf.nl".
  ASSERT_EQ(ZRNXsetprobname(p[0], base.c_str()), 0);
  addFormula(n[0]);
  ASSERT_EQ(ZRNLsave(n[0]), 0) << nlError(n[0]);
  EXPECT_TRUE(fileExists(base + ".svf"));
  EXPECT_TRUE(fileExists(base + ".svf.nl"));
  // The restore is given the base without ".svf" and still finds both files.
  ASSERT_EQ(ZRNLrestore(n[1], base.c_str(), nullptr), 0) << nlError(n[1]);
  int ncoefs = -1;
  ASSERT_EQ(ZRNLgetcoefs(n[1], &ncoefs, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ncoefs, 1);
}

TEST_F(NlSave, WriteslxsolWritesNoSolutionForFormulasWithoutANonlinearRun) {
  int status = 0, sol = 0;
  ASSERT_EQ(ZRNXoptimize(p[0], "", &status, &sol), 0);
  const std::string f = path("s.slx");
  ASSERT_EQ(ZRNLwriteslxsol(n[0], f.c_str(), nullptr), 0) << nlError(n[0]);
  // rfind at position 0 tests that the file begins with the text, here the name line and then
  // column x at 1.6.
  EXPECT_EQ(slurp(f).rfind("NAME noname\nC x 1.6", 0), 0u) << slurp(f);
  std::remove(f.c_str());
  // The formulas make that LP solution no solution of the problem.
  addFormula(n[0]);
  // The LP solution is still there but is refused once a formula exists. The file was removed
  // before, so its absence shows nothing was written.
  EXPECT_NE(ZRNLwriteslxsol(n[0], f.c_str(), nullptr), 0);
  EXPECT_EQ(nlError(n[0]),
            "ZRNLwriteslxsol: the problem has nonlinear formulas and no nonlinear solution to write (solve it "
            "first)");
  EXPECT_FALSE(fileExists(f));
}

}  // namespace
