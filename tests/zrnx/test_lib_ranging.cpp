// Sensitivity analysis, the basis matrix, crossover and refinement of
// solutions, on small LPs whose answers are known by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

// The textbook product-mix LP: max 3x + 5y s.t. x <= 4, 2y <= 12,
// 3x + 2y <= 18.  Optimum (2, 6), objective 36, duals (0, 1.5, 1); the
// published ranges: cost of x 0..7.5, of y 2..inf; right-hand sides 2..inf,
// 6..18, 12..24.  With `z`, a third column of cost 1 in the last row with
// coefficient 4, nonbasic at 0 with reduced cost -3.
Model textbook(bool z = false) {
  Model m;
  m.sense = -1;
  m.obj = {3, 5};
  m.lb = {0, 0};
  m.ub = {kInf, kInf};
  m.rows = {{'L', 4, {{0, 1}}}, {'L', 12, {{1, 2}}}, {'L', 18, {{0, 3}, {1, 2}}}};
  if (z) {
    m.obj.push_back(1);
    m.lb.push_back(0);
    m.ub.push_back(kInf);
    m.rows[2].e.push_back({2, 4});
  }
  return m;
}

void solveLp(ZRNXprob p, const char *flags = "") {
  ASSERT_EQ(ZRNXlpoptimize(p, flags), 0) << probError(p);
  ASSERT_EQ(intAttr(p, kLpStatus), 1);
}

}  // namespace

TEST(Ranging, TextbookCostAndRhsRangesArePublishedOnes) {
  Prob p;
  load(p, textbook());
  solveLp(p);
  int cols[] = {0, 1}, rows[] = {0, 1, 2};
  double lo[3], hi[3];
  ASSERT_EQ(ZRNXobjsa(p, 2, cols, lo, hi), 0) << probError(p);
  EXPECT_NEAR(lo[0], 0.0, 1e-9);
  EXPECT_NEAR(hi[0], 7.5, 1e-9);
  EXPECT_NEAR(lo[1], 2.0, 1e-9);
  EXPECT_EQ(hi[1], kInf);
  ASSERT_EQ(ZRNXrhssa(p, 3, rows, lo, hi), 0) << probError(p);
  const double want[3][2] = {{2, kInf}, {6, 18}, {12, 24}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(lo[i], want[i][0], 1e-9) << i;
    EXPECT_NEAR(hi[i], want[i][1], 1e-9) << i;
  }
}

TEST(Ranging, BoundRangesOfANonbasicColumnAreWhereTheObjectiveStaysLinear) {
  Prob p;
  load(p, textbook(true));
  solveLp(p);
  int cols[] = {0, 2};
  double lbl[2], lbu[2], ubl[2], ubu[2];
  ASSERT_EQ(ZRNXbndsa(p, 2, cols, lbl, lbu, ubl, ubu), 0) << probError(p);
  // x is basic at 2: each bound may move up to the value.
  EXPECT_EQ(lbl[0], -kInf);
  EXPECT_NEAR(lbu[0], 2.0, 1e-9);
  EXPECT_NEAR(ubl[0], 2.0, 1e-9);
  EXPECT_EQ(ubu[0], kInf);
  // z sits at its lower bound 0: raising it pushes x down to 0 at 1.5.
  EXPECT_NEAR(lbl[1], -1.5, 1e-9);
  EXPECT_NEAR(lbu[1], 1.5, 1e-9);
  EXPECT_NEAR(ubl[1], 0.0, 1e-9);
  EXPECT_EQ(ubu[1], kInf);
  // Within the range the optimum moves by the reduced cost -3 per unit;
  // beyond it the basis changes and it no longer does.
  double zcost[2];
  ASSERT_EQ(ZRNXobjsa(p, 1, &cols[1], &zcost[0], &zcost[1]), 0) << probError(p);
  EXPECT_EQ(zcost[0], -kInf);
  EXPECT_NEAR(zcost[1], 4.0, 1e-9);
  for (auto [bound, linear] : {std::pair{1.0, true}, {1.5, true}, {2.0, false}}) {
    Prob q;
    load(q, textbook(true));
    int z = 2;
    char l = 'L';
    ASSERT_EQ(ZRNXchgbounds(q, 1, &z, &l, &bound), 0);
    solveLp(q);
    EXPECT_EQ(std::fabs(dblAttr(q, kLpObj) - (36.0 - 3.0 * bound)) < 1e-7, linear) << bound;
  }
}

TEST(Ranging, FtranAndBtranSolveWithTheBasisOfThePivotOrder) {
  Prob p;
  load(p, textbook(true));
  solveLp(p);
  const int m = 3;
  int piv[m];
  ASSERT_EQ(ZRNXgetpivotorder(p, piv), 0) << probError(p);
  // B from the pivot order: unit columns for rows, matrix columns otherwise.
  double B[m][m] = {};
  for (int k = 0; k < m; ++k) {
    if (piv[k] < m) {
      B[piv[k]][k] = 1.0;
      continue;
    }
    int64_t start[2], n = 0;
    int rowind[m];
    double coef[m];
    ASSERT_EQ(ZRNXgetcols64(p, start, rowind, coef, m, &n, piv[k] - m, piv[k] - m), 0) << probError(p);
    for (int e = 0; e < n; ++e) B[rowind[e]][k] = coef[e];
  }
  const double v[m] = {1.0, -2.0, 0.5};
  double f[m] = {v[0], v[1], v[2]}, b[m] = {v[0], v[1], v[2]};
  ASSERT_EQ(ZRNXftran(p, f), 0) << probError(p);
  ASSERT_EQ(ZRNXbtran(p, b), 0) << probError(p);
  for (int i = 0; i < m; ++i) {
    double bf = 0.0, btb = 0.0;
    for (int k = 0; k < m; ++k) {
      bf += B[i][k] * f[k];
      btb += B[k][i] * b[k];
    }
    EXPECT_NEAR(bf, v[i], 1e-12) << i;
    EXPECT_NEAR(btb, v[i], 1e-12) << i;
  }
}

TEST(Ranging, RatioTestOfAnEnteringSlack) {
  Prob p;
  load(p, textbook());
  solveLp(p);
  // The slack of the last row enters: x falls to 0 after a step of 6.
  int out[4] = {-1, -1, -1, -1}, npiv = -1;
  double x[5], dobj = 0.0;
  ASSERT_EQ(ZRNXgetpivots(p, 2, out, x, &dobj, &npiv, 4), 0) << probError(p);
  EXPECT_EQ(npiv, 1);
  EXPECT_EQ(out[0], 3);  // column 0 in the combined index space
  const double want[5] = {4, 0, 6, 0, 6};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(x[k], want[k], 1e-9) << k;
  EXPECT_NEAR(dobj, 30.0, 1e-9);
  // A basic variable cannot enter.
  EXPECT_NE(ZRNXgetpivots(p, 0, out, x, &dobj, &npiv, 4), 0);
  EXPECT_EQ(probError(p), "ZRNXgetpivots: the entering variable 0 is basic");
}

TEST(Ranging, BasisStabilityOfTheTextbookBasis) {
  Prob p;
  load(p, textbook());
  solveLp(p);
  // B = [e0, a_y, a_x] in some order: one-norms |B| = 4, |B^-1| = 7/6.
  double v = 0.0;
  ASSERT_EQ(ZRNXbasisstability(p, 1, 1, 0, &v), 0) << probError(p);
  EXPECT_NEAR(v, 4.0, 1e-12);
  ASSERT_EQ(ZRNXbasisstability(p, 2, 1, 0, &v), 0) << probError(p);
  EXPECT_NEAR(v, 7.0 / 6.0, 1e-12);
  ASSERT_EQ(ZRNXbasisstability(p, 0, 1, 0, &v), 0) << probError(p);
  EXPECT_NEAR(v, 14.0 / 3.0, 1e-12);
  ASSERT_EQ(ZRNXbasisstability(p, 1, 0, 0, &v), 0) << probError(p);
  EXPECT_NEAR(v, 5.0, 1e-12);
  ASSERT_EQ(ZRNXbasisstability(p, 1, 2, 0, &v), 0) << probError(p);
  EXPECT_NEAR(v, std::sqrt(19.0), 1e-12);
  for (int type : {3, 4}) {
    ASSERT_EQ(ZRNXbasisstability(p, type, 0, 0, &v), 0) << probError(p);
    EXPECT_LT(v, 1e-9) << type;
  }
  EXPECT_NE(ZRNXbasisstability(p, 5, 0, 0, &v), 0);
  EXPECT_NE(ZRNXbasisstability(p, 0, 3, 0, &v), 0);
}

TEST(Ranging, RowDualRangesOfADegenerateVertex) {
  // max x + y, x <= 1, y <= 1, x + y <= 2: three rows meet at (1, 1); each
  // row's dual runs from 0 to 1 over the optimal duals.
  Model m;
  m.sense = -1;
  m.obj = {1, 1};
  m.lb = {0, 0};
  m.ub = {kInf, kInf};
  m.rows = {{'L', 1, {{0, 1}}}, {'L', 1, {{1, 1}}}, {'L', 2, {{0, 1}, {1, 1}}}};
  Prob p;
  load(p, m);
  solveLp(p);
  int rows[] = {0, 1, 2};
  double lo[3], hi[3];
  ASSERT_EQ(ZRNXestimaterowdualranges(p, 3, rows, 100, lo, hi), 0) << probError(p);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(lo[i], 0.0, 1e-9) << i;
    EXPECT_NEAR(hi[i], 1.0, 1e-9) << i;
  }
}

TEST(Ranging, CallsWithoutTheBasisTheyNeedFail) {
  Prob p;
  load(p, textbook());
  int col = 0;
  double lo, hi;
  const std::string noBasis =
      "needs the basis of an LP solve: the problem has not been solved as an LP by the simplex method or with "
      "crossover, or it has changed since";
  EXPECT_NE(ZRNXobjsa(p, 1, &col, &lo, &hi), 0);
  EXPECT_EQ(probError(p), "ZRNXobjsa " + noBasis);
  solveLp(p);
  ASSERT_EQ(ZRNXobjsa(p, 1, &col, &lo, &hi), 0) << probError(p);
  double v = 4.5;
  ASSERT_EQ(ZRNXchgrhs(p, 1, &col, &v), 0);  // the basis belongs to the old problem
  EXPECT_NE(ZRNXrhssa(p, 1, &col, &lo, &hi), 0);
  EXPECT_EQ(probError(p), "ZRNXrhssa " + noBasis);
  double vec[3] = {1, 2, 3};
  EXPECT_NE(ZRNXftran(p, vec), 0);
  EXPECT_EQ(probError(p), "ZRNXftran " + noBasis);
  // An infeasible LP leaves a basis, but not an optimal one.
  Model bad = textbook();
  bad.rows.push_back({'G', 100, {{0, 1}}});
  Prob q;
  load(q, bad);
  ASSERT_EQ(ZRNXlpoptimize(q, ""), 0);
  if (intAttr(q, kLpStatus) == 2) {
    int ok = ZRNXobjsa(q, 1, &col, &lo, &hi);
    EXPECT_NE(ok, 0);
    EXPECT_TRUE(probError(q).rfind("ZRNXobjsa needs", 0) == 0) << probError(q);
  }
  // Bad indices and counts.
  solveLp(p);
  int badcol = 7;
  EXPECT_NE(ZRNXobjsa(p, 1, &badcol, &lo, &hi), 0);
  EXPECT_NE(ZRNXrhssa(p, -1, &col, &lo, &hi), 0);
  EXPECT_EQ(probError(p), "The number of rows -1 is negative");
}

TEST(Ranging, CrossoverAfterABarrierSolveGivesABasisThatResolvesInNoIterations) {
  Prob p;
  load(p, textbook(true));
  ASSERT_EQ(ZRNXsetintcontrol(p, 8024, 0), 0);  // no crossover inside the solve
  ASSERT_EQ(ZRNXsetintcontrol(p, 8005, 0), 0);  // and no presolve, which would solve it alone
  solveLp(p, "b");
  EXPECT_GT(intAttr(p, 1013), 0);  // barrier iterations
  int rs[3], cs[3], status = -1;
  ASSERT_NE(ZRNXgetbasis(p, rs, cs), 0);  // an interior solution has no basis
  double bx[3];
  ASSERT_EQ(ZRNXgetlastbarsol(p, bx, nullptr, nullptr, nullptr, &status), 0) << probError(p);
  EXPECT_EQ(status, kSolOptimal);
  ASSERT_EQ(ZRNXcrossoverlpsol(p, &status), 0) << probError(p);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(ZRNXgetbasis(p, rs, cs), 0) << probError(p);
  double x[3];
  ASSERT_EQ(ZRNXgetlpsol(p, x, nullptr, nullptr, nullptr), 0);
  EXPECT_NEAR(x[0], 2.0, 1e-9);
  EXPECT_NEAR(x[1], 6.0, 1e-9);
  EXPECT_EQ(x[2], 0.0);  // a vertex: z exactly at its bound
  // The barrier solution stays readable.
  double bx2[3];
  ASSERT_EQ(ZRNXgetlastbarsol(p, bx2, nullptr, nullptr, nullptr, nullptr), 0) << probError(p);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(bx2[j], bx[j]);
  // The basis re-solves without an iteration.
  ASSERT_EQ(ZRNXloadbasis(p, rs, cs), 0) << probError(p);
  ASSERT_EQ(ZRNXsetintcontrol(p, 8024, 1), 0);
  solveLp(p, "d");
  EXPECT_EQ(intAttr(p, kSimplexIters), 0);
  EXPECT_NEAR(dblAttr(p, kLpObj), 36.0, 1e-9);
}

TEST(Ranging, CrossoverWithoutABarrierSolutionFails) {
  Prob p;
  load(p, textbook());
  solveLp(p, "d");
  int status = -1;
  EXPECT_NE(ZRNXcrossoverlpsol(p, &status), 0);
  EXPECT_EQ(probError(p), "ZRNXcrossoverlpsol needs the solution of a barrier run: the last solve did not run the "
                          "barrier, or the problem has changed since");
  double x[2];
  EXPECT_NE(ZRNXgetlastbarsol(p, x, nullptr, nullptr, nullptr, &status), 0);
}

TEST(Ranging, RefineMipSolFixesTheIntegersAndSolvesTheRest) {
  // max 2i + c, i + c <= 7.5, c <= 6, i integer in [0, 10], c in [0, 10].
  Model m;
  m.sense = -1;
  m.obj = {2, 1};
  m.lb = {0, 0};
  m.ub = {10, 10};
  m.types = "IC";
  m.rows = {{'L', 7.5, {{0, 1}, {1, 1}}}, {'L', 6, {{1, 1}}}};
  Prob p;
  load(p, m);
  struct Case {
    double i, c;
    int status;
    double ri, rc;
  };
  for (const Case &k : {Case{3, 0.5, 0, 3, 4.5}, Case{3.0000000001, 0, 0, 3, 4.5}, Case{8, 0, 1, 8, 0},
                        Case{3.4, 0, 3, 3.4, 0}}) {
    double sol[2] = {k.i, k.c}, ref[2] = {-1, -1};
    int status = -1;
    ASSERT_EQ(ZRNXrefinemipsol(p, 0, "", sol, ref, &status), 0) << probError(p);
    EXPECT_EQ(status, k.status) << k.i;
    EXPECT_NEAR(ref[0], k.ri, 1e-9) << k.i;
    EXPECT_NEAR(ref[1], k.rc, 1e-9) << k.i;
  }
  double sol[2] = {3, 0}, ref[2];
  int status;
  EXPECT_NE(ZRNXrefinemipsol(p, 1, "", sol, ref, &status), 0);
  EXPECT_NE(ZRNXrefinemipsol(p, 0, "b", sol, ref, &status), 0);
  double nan[2] = {NAN, 0};
  EXPECT_NE(ZRNXrefinemipsol(p, 0, "", nan, ref, &status), 0);
}

TEST(Ranging, ScaledInfeasibilitiesUseTheScaling) {
  // x <= 1 violated by 0.5e-7: within the tolerance 1e-7 unscaled, beyond it
  // with the row scaled by 2^3.
  Model m;
  m.obj = {1};
  m.lb = {0};
  m.ub = {kInf};
  m.rows = {{'L', 1, {{0, 1}}}};
  Prob p;
  load(p, m);
  double x[1] = {1.0 + 0.5e-7};
  ASSERT_EQ(ZRNXloadlpsol(p, x, nullptr, nullptr, nullptr, nullptr), 0) << probError(p);
  int rowscale[1] = {3}, colscale[1] = {0};
  ASSERT_EQ(ZRNXscale(p, rowscale, colscale), 0);
  ASSERT_EQ(ZRNXloadlpsol(p, x, nullptr, nullptr, nullptr, nullptr), 0) << probError(p);
  int npv, nps, nds, ndv, rows[1] = {-1};
  ASSERT_EQ(ZRNXgetinfeas(p, &npv, &nps, &nds, &ndv, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(nps, 0);
  ASSERT_EQ(ZRNXgetscaledinfeas(p, &npv, &nps, &nds, &ndv, nullptr, rows, nullptr, nullptr), 0);
  EXPECT_EQ(nps, 1);
  EXPECT_EQ(rows[0], 0);
}

namespace {

// min x0 + 2 x1 + 3 x2 + x3 + x4 with r0: x0 + x1 + x2 >= 2, r1: x1 + x3 <=
// 10, r2: x0 + x2 free, r3: x2 <= 5; x2 fixed at 1, x4 in no row.  Presolve
// drops x2 (fixed), x4 (empty, cost 1: at 0), r2 (free) and r3 (empty once
// x2 is gone).  Optimum x0 = 1, objective 4.
Model presolvable() {
  Model m;
  m.obj = {1, 2, 3, 1, 1};
  m.lb = {0, 0, 1, 0, 0};
  m.ub = {kInf, kInf, 1, kInf, kInf};
  m.rows = {{'G', 2, {{0, 1}, {1, 1}, {2, 1}}}, {'L', 10, {{1, 1}, {3, 1}}}, {'N', 0, {{0, 1}, {2, 1}}},
            {'L', 5, {{2, 1}}}};
  return m;
}

}  // namespace

TEST(Presolve, MapSolutionBasisAndRowsOfThePresolvedProblem) {
  Prob p;
  load(p, presolvable());
  int nr = -1, nc = -1;
  ASSERT_EQ(ZRNXgetpresolvedims(p, &nr, &nc), 0) << probError(p);
  ASSERT_EQ(nr, 2);
  ASSERT_EQ(nc, 3);
  int rowmap[2], colmap[3];
  ASSERT_EQ(ZRNXgetpresolvemap(p, rowmap, colmap), 0) << probError(p);
  EXPECT_EQ(std::vector<int>(rowmap, rowmap + 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(std::vector<int>(colmap, colmap + 3), (std::vector<int>{0, 1, 3}));

  // 2 x0 + 5 x2 + x4 <= 7 is 2 x0 <= 2 over the presolved columns.
  int ind[3] = {0, 2, 4}, pind[3], n = -1, status = -1;
  double val[3] = {2, 5, 1}, pval[3], rhs = 0;
  ASSERT_EQ(ZRNXpresolverow(p, 'L', 3, ind, val, 7.0, 3, &n, pind, pval, &rhs, &status), 0) << probError(p);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(pind[0], 0);
  EXPECT_EQ(pval[0], 2.0);
  EXPECT_EQ(rhs, 2.0);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(ZRNXpresolverow(p, 'L', 3, ind, val, 7.0, 0, &n, nullptr, nullptr, &rhs, &status), 0);
  EXPECT_EQ(status, 1);

  solveLp(p);
  EXPECT_NEAR(dblAttr(p, kLpObj), 4.0, 1e-9);
  double x[3], slack[2];
  ASSERT_EQ(ZRNXgetpresolvesol(p, x, slack, nullptr, nullptr), 0) << probError(p);
  EXPECT_NEAR(x[0], 1.0, 1e-9);
  EXPECT_NEAR(x[1], 0.0, 1e-9);
  EXPECT_NEAR(slack[0], 0.0, 1e-9);
  EXPECT_NEAR(slack[1], 10.0, 1e-9);

  // The presolved basis, loaded back, re-solves without an iteration.
  int rs[2], cs[3];
  ASSERT_EQ(ZRNXgetpresolvebasis(p, rs, cs), 0) << probError(p);
  ASSERT_EQ(ZRNXloadpresolvebasis(p, rs, cs), 0) << probError(p);
  solveLp(p, "d");
  EXPECT_EQ(intAttr(p, kSimplexIters), 0);
  EXPECT_EQ(ZRNXpostsolve(p), 0);

  // A basis with the wrong number of basic variables is refused.
  int rowsBasic[2] = {1, 1}, colsBasic[3] = {1, 1, 1};
  EXPECT_NE(ZRNXloadpresolvebasis(p, rowsBasic, colsBasic), 0);
  EXPECT_EQ(probError(p), "The basis has 5 basic rows and columns; it needs 2 (one per row)");
}

TEST(Presolve, NothingIsDroppedWithPresolveOffOrSecured) {
  Prob p;
  load(p, presolvable());
  ASSERT_EQ(ZRNXsetintcontrol(p, 8005, 0), 0);
  int nr = -1, nc = -1;
  ASSERT_EQ(ZRNXgetpresolvedims(p, &nr, &nc), 0) << probError(p);
  EXPECT_EQ(nr, 4);
  EXPECT_EQ(nc, 5);
  ASSERT_EQ(ZRNXsetintcontrol(p, 8005, 1), 0);
  int row = 2, col = 2;
  ASSERT_EQ(ZRNXloadsecurevecs(p, 1, 1, &row, &col), 0);
  ASSERT_EQ(ZRNXgetpresolvedims(p, &nr, &nc), 0) << probError(p);
  EXPECT_EQ(nr, 4);  // r3 keeps x2, so it stays too
  EXPECT_EQ(nc, 4);
}

TEST(Presolve, AnInfeasibleEmptyRowFailsAndRewrittenModelsAreRefused) {
  Model m = presolvable();
  m.rows[3] = {'G', 5, {{2, 1}}};  // x2 = 1 >= 5
  Prob p;
  load(p, m);
  int nr, nc;
  EXPECT_NE(ZRNXgetpresolvedims(p, &nr, &nc), 0);
  EXPECT_EQ(probError(p), "ZRNXgetpresolvedims: presolve finds the problem infeasible: row 3 has no coefficients "
                          "left and its activity 1 is outside its limits");
  Model s = presolvable();
  s.sets = {{'1', {0, 1}}};
  Prob q;
  load(q, s);
  EXPECT_NE(ZRNXgetpresolvemap(q, nullptr, nullptr), 0);
}

TEST(Ranging, CrossoverOfADegenerateTransportProblemMatchesTheSimplexOptimum) {
  // Supplies 20, 30, 25 (rows <=), demands 10, 25, 40 (rows =): total
  // supply equals total demand, so the optimum is degenerate.
  const double cost[3][3] = {{8, 6, 10}, {9, 12, 13}, {14, 9, 16}};
  Model m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      m.obj.push_back(cost[i][j]);
      m.lb.push_back(0);
      m.ub.push_back(kInf);
    }
  const double supply[3] = {20, 30, 25}, demand[3] = {10, 25, 40};
  for (int i = 0; i < 3; ++i) m.rows.push_back({'L', supply[i], {{3 * i, 1}, {3 * i + 1, 1}, {3 * i + 2, 1}}});
  for (int j = 0; j < 3; ++j) m.rows.push_back({'E', demand[j], {{j, 1}, {3 + j, 1}, {6 + j, 1}}});
  Prob simplex, barrier;
  load(simplex, m);
  load(barrier, m);
  solveLp(simplex, "d");
  ASSERT_EQ(ZRNXsetintcontrol(barrier, 8024, 0), 0);
  ASSERT_EQ(ZRNXsetintcontrol(barrier, 8005, 0), 0);
  solveLp(barrier, "b");
  int status = -1;
  ASSERT_EQ(ZRNXcrossoverlpsol(barrier, &status), 0) << probError(barrier);
  ASSERT_EQ(status, 0);
  double obj = 0.0;
  ASSERT_EQ(ZRNXcalcobjective(barrier, nullptr, &obj), 0);
  EXPECT_NEAR(obj, dblAttr(simplex, kLpObj), 1e-7);
  int rs[6], cs[9];
  ASSERT_EQ(ZRNXgetbasis(barrier, rs, cs), 0) << probError(barrier);
  ASSERT_EQ(ZRNXloadbasis(barrier, rs, cs), 0) << probError(barrier);
  ASSERT_EQ(ZRNXsetintcontrol(barrier, 8024, 1), 0);
  solveLp(barrier, "d");
  EXPECT_EQ(intAttr(barrier, kSimplexIters), 0);
}

TEST(Ranging, AMinimisationWithAColumnAtItsUpperBound) {
  // min -2x - y, x in [0, 1], y in [0, 3], x + y <= 2: x = 1 at its upper
  // bound, y = 1 basic, the row binding with dual -1.  By hand: the cost of
  // x may rise to -1, that of y run from -2 to 0; the row's right-hand side
  // from 1 to 4; x's upper bound from 0 to 2 (y = 2 - x within [0, 3]).
  Model m;
  m.obj = {-2, -1};
  m.lb = {0, 0};
  m.ub = {1, 3};
  m.rows = {{'L', 2, {{0, 1}, {1, 1}}}};
  Prob p;
  load(p, m);
  solveLp(p);
  int cols[] = {0, 1}, row = 0;
  double lo[2], hi[2];
  ASSERT_EQ(ZRNXobjsa(p, 2, cols, lo, hi), 0) << probError(p);
  EXPECT_EQ(lo[0], -kInf);
  EXPECT_NEAR(hi[0], -1.0, 1e-9);
  EXPECT_NEAR(lo[1], -2.0, 1e-9);
  EXPECT_NEAR(hi[1], 0.0, 1e-9);
  ASSERT_EQ(ZRNXrhssa(p, 1, &row, lo, hi), 0) << probError(p);
  EXPECT_NEAR(lo[0], 1.0, 1e-9);
  EXPECT_NEAR(hi[0], 4.0, 1e-9);
  double lbl, lbu, ubl, ubu;
  ASSERT_EQ(ZRNXbndsa(p, 1, cols, &lbl, &lbu, &ubl, &ubu), 0) << probError(p);
  EXPECT_EQ(lbl, -kInf);
  EXPECT_NEAR(lbu, 1.0, 1e-9);
  EXPECT_NEAR(ubl, 0.0, 1e-9);
  EXPECT_NEAR(ubu, 2.0, 1e-9);
}
