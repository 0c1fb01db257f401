// Branching objects and the cut pool through the C API: objects built,
// read back, checked and refused; cuts stored, listed, measured at a solved
// LP and deleted; the node functions refused outside a node callback.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

// Fetches the object's last error message through the C API. The call itself must succeed; the
// error code is read but not checked, so callers compare only the text.
std::string boError(ZRNXbranchobject bo) {
  char text[256] = {0};
  int code = 0;
  EXPECT_EQ(ZRNX_bo_getlasterror(bo, &code, text, sizeof text, nullptr), 0);
  return text;
}

// max x + y  s.t.  x + 2y <= 4,  3x + y <= 6,  0 <= x, y <= 10: optimum at
// (1.6, 1.2), objective 2.8.
void smallLp(ZRNXprob p) {
  // Both rows bind at the optimum: putting y = 6 - 3x into x + 2y = 4 gives 5x = 8, so x = 1.6 and
  // y = 1.2; the upper bounds of 10 never bind.
  Model m;
  m.sense = -1;
  m.obj = {1, 1};
  m.lb = {0, 0};
  m.ub = {10, 10};
  // Each row is its sense, its right-hand side, then (column, coefficient) pairs.
  m.rows = {{'L', 4.0, {{0, 1.0}, {1, 2.0}}}, {'L', 6.0, {{0, 3.0}, {1, 1.0}}}};
  load(p, m);
}

// Destroys the object when the test ends, including when a failed ASSERT returns early. A test
// that destroys or hands over the object itself must reset bo to null first, or it would be
// destroyed twice.
struct BoGuard {
  ZRNXbranchobject bo = nullptr;
  ~BoGuard() {
    if (bo) ZRNX_bo_destroy(bo);
  }
};

TEST(BranchObject, BuiltAndReadBack) {
  Prob p;
  smallLp(p);
  BoGuard g;
  ASSERT_EQ(ZRNX_bo_create(&g.bo, p, 1), 0) << globalError();
  int id = 0, nb = -1, status = -1;
  ASSERT_EQ(ZRNX_bo_getid(g.bo, &id), 0);
  // Ids start at 1, so 0 never names an object.
  EXPECT_GE(id, 1);
  ASSERT_EQ(ZRNX_bo_getbranches(g.bo, &nb), 0);
  EXPECT_EQ(nb, 0);
  // The call succeeds while the status reports the object as invalid (1); the reason is left as
  // the object's error text. Status 0 means valid.
  ASSERT_EQ(ZRNX_bo_validate(g.bo, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(boError(g.bo), "The branching object has no branches");

  // Two empty branches, numbered 0 and 1; bounds and rows are then added by branch number.
  ASSERT_EQ(ZRNX_bo_addbranches(g.bo, 2), 0) << boError(g.bo);
  // Branch 0: x <= 1; branch 1: x >= 2 and the row x + y >= 3 (y entered
  // twice: 0.5 + 0.5).
  const char u = 'U', l = 'L';
  const int x = 0;
  const double one = 1.0, two = 2.0;
  ASSERT_EQ(ZRNX_bo_addbounds(g.bo, 0, 1, &u, &x, &one), 0) << boError(g.bo);
  ASSERT_EQ(ZRNX_bo_addbounds(g.bo, 1, 1, &l, &x, &two), 0) << boError(g.bo);
  // Named g_ because g is the guard.
  const char g_ = 'G';
  const double three = 3.0;
  const int start = 0, cols[3] = {0, 1, 1};
  const double vals[3] = {1.0, 0.5, 0.5};
  // One row with three entries, added to branch 1; its single start offset 0 covers entries 0 to
  // 2.
  ASSERT_EQ(ZRNX_bo_addrows(g.bo, 1, 1, 3, &g_, &three, &start, cols, vals), 0) << boError(g.bo);
  ASSERT_EQ(ZRNX_bo_setpriority(g.bo, 10), 0);
  ASSERT_EQ(ZRNX_bo_setpreferredbranch(g.bo, 1), 0);
  ASSERT_EQ(ZRNX_bo_validate(g.bo, &status), 0);
  // Valid now that the object has branches, each with a bound.
  EXPECT_EQ(status, 0);

  int n = -1;
  char bt[2] = {0, 0};
  int bc[2] = {-1, -1};
  double bv[2] = {0, 0};
  // Room for two bounds is given, and n reports the one bound branch 1 actually has.
  ASSERT_EQ(ZRNX_bo_getbounds(g.bo, 1, &n, 2, bt, bc, bv), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(bt[0], 'L');
  EXPECT_EQ(bc[0], 0);
  EXPECT_EQ(bv[0], 2.0);

  int nr = -1, nc = -1;
  // Zero sizes and null arrays ask only for the counts. There is one row, with two entries rather
  // than three, because the two y entries were merged.
  ASSERT_EQ(ZRNX_bo_getrows(g.bo, 1, &nr, 0, &nc, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(nr, 1);
  EXPECT_EQ(nc, 2);  // the two entries of y added up
  char rt = 0;
  double rhs = 0;
  int rs[2] = {-1, -1}, rc[2] = {-1, -1};
  double rv[2] = {0, 0};
  // On output the starts come with an end offset: rs = {0, 2} spans the row's two entries. y's
  // coefficient 1.0 is the sum 0.5 + 0.5.
  ASSERT_EQ(ZRNX_bo_getrows(g.bo, 1, &nr, 1, &nc, 2, &rt, &rhs, rs, rc, rv), 0);
  EXPECT_EQ(rt, 'G');
  EXPECT_EQ(rhs, 3.0);
  EXPECT_EQ(rs[0], 0);
  EXPECT_EQ(rs[1], 2);
  EXPECT_EQ(rc[0], 0);
  EXPECT_EQ(rc[1], 1);
  EXPECT_EQ(rv[0], 1.0);
  EXPECT_EQ(rv[1], 1.0);

  // A copy has the same branches and a new id.
  BoGuard c;
  ASSERT_EQ(ZRNX_bo_copy(&c.bo, g.bo), 0) << boError(g.bo);
  int cid = 0, cnb = 0;
  ASSERT_EQ(ZRNX_bo_getid(c.bo, &cid), 0);
  ASSERT_EQ(ZRNX_bo_getbranches(c.bo, &cnb), 0);
  // A copy gets an id of its own even though its branches are the same.
  EXPECT_NE(cid, id);
  EXPECT_EQ(cnb, 2);

  // Deleting column 1 leaves the row of branch 1 pointing past the columns.
  const int col1 = 1;
  // The object is not updated when columns are deleted. Validation checks its column indices
  // against the problem's current count, which is now 1.
  ASSERT_EQ(ZRNXdelcols(p, 1, &col1), 0) << probError(p);
  ASSERT_EQ(ZRNX_bo_validate(g.bo, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(boError(g.bo), "A row of branch 1 refers to column 1, beyond the 1 columns of the problem");
}

TEST(BranchObject, BadInputIsRefusedWithItsReason) {
  Prob p;
  smallLp(p);
  BoGuard g;
  ASSERT_EQ(ZRNX_bo_create(&g.bo, p, 1), 0);
  ASSERT_EQ(ZRNX_bo_addbranches(g.bo, 1), 0);
  // A bound of 1e20 counts as infinite, and an infinite lower bound is refused.
  const double nan = std::nan(""), v = 1.0, inf = 1e20;
  const int x = 0, far = 5, start = 0;
  struct Case {
    const char *name;
    std::function<int()> call;
    const char *msg;
  };
  // Each case is made against an object with one branch (0) on a problem with two columns. Index 5
  // and branch 1 are therefore out of range, and a priority of 1001 is one past the allowed top.
  const std::vector<Case> cases = {
      {"branch", [&] { return ZRNX_bo_addbounds(g.bo, 1, 1, "U", &x, &v); },
       "Branch 1 does not exist: the object has 1 branches"},
      {"column", [&] { return ZRNX_bo_addbounds(g.bo, 0, 1, "U", &far, &v); },
       "Column index 5 of bound 0 is out of range: the problem has 2 columns"},
      {"bound type", [&] { return ZRNX_bo_addbounds(g.bo, 0, 1, "X", &x, &v); },
       "Bound type 'X' of bound 0 is not one of L, U, B"},
      {"nan bound", [&] { return ZRNX_bo_addbounds(g.bo, 0, 1, "L", &x, &nan); },
       "The value of bound 0 is not a number"},
      {"infinite bound", [&] { return ZRNX_bo_addbounds(g.bo, 0, 1, "L", &x, &inf); },
       "The value 1e+20 of bound 0 is an infinite lower bound"},
      {"sense", [&] { return ZRNX_bo_addrows(g.bo, 0, 1, 1, "N", &v, &start, &x, &v); },
       "The sense 'N' of row 0 is not one of L, G, E"},
      {"nan rhs", [&] { return ZRNX_bo_addrows(g.bo, 0, 1, 1, "L", &nan, &start, &x, &v); },
       "The right-hand side of row 0 is not a number"},
      {"row column", [&] { return ZRNX_bo_addrows(g.bo, 0, 1, 1, "L", &v, &start, &far, &v); },
       "Column index 5 in row 0 is out of range: the problem has 2 columns"},
      {"nan coefficient", [&] { return ZRNX_bo_addrows(g.bo, 0, 1, 1, "L", &v, &start, &x, &nan); },
       "The coefficient of column 0 in row 0 is not a finite number"},
      {"priority", [&] { return ZRNX_bo_setpriority(g.bo, 1001); }, "The priority 1001 is not within 0 to 1000"},
      {"preferred", [&] { return ZRNX_bo_setpreferredbranch(g.bo, 3); },
       "Branch 3 does not exist: the object has 1 branches"},
      {"store outside a node", [&] { return ZRNX_bo_store(g.bo, nullptr); },
       "A branching object can be stored only from a callback of a node of the search"},
  };
  // Each refused call must return nonzero and leave exactly its message on the object.
  for (const Case &c : cases) {
    EXPECT_NE(c.call(), 0) << c.name;
    EXPECT_EQ(boError(g.bo), c.msg) << c.name;
  }
  // Nothing was added by the refused calls.
  int n = -1;
  // Branch 0 still has no bounds, so a refused call adds nothing, not even part of its input.
  ASSERT_EQ(ZRNX_bo_getbounds(g.bo, 0, &n, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(n, 0);

  // A destroyed handle is refused, its error in the global environment.
  ZRNXbranchobject dead = g.bo;
  // The error of a dead handle cannot be stored on the object, so it goes to the global
  // environment. The guard is cleared so its destructor does not destroy the object again.
  ASSERT_EQ(ZRNX_bo_destroy(dead), 0);
  g.bo = nullptr;
  int nb = 0;
  EXPECT_NE(ZRNX_bo_getbranches(dead, &nb), 0);
  EXPECT_EQ(globalError(),
            "The branching object handle does not refer to a live branching object (it was destroyed or handed to "
            "the search)");
  EXPECT_NE(ZRNX_bo_destroy(nullptr), 0);
  EXPECT_EQ(globalError(), "The branching object handle is null");
}

// Three cuts of the small LP, by rows: x <= 1 (type 1), y <= 1 (type 2),
// x + y <= 5 (type 3).
std::vector<ZRNXcut> storeThree(ZRNXprob p, int nodups = 0) {
  // Compressed rows with 64-bit starts: {0, 1, 2, 4} gives cut 0 entry 0 (x), cut 1 entry 1 (y)
  // and cut 2 entries 2 and 3 (x + y).
  const int types[3] = {1, 2, 3};
  const int64_t start[4] = {0, 1, 2, 4};
  const int cols[4] = {0, 1, 0, 1};
  const double vals[4] = {1, 1, 1, 1}, rhs[3] = {1, 1, 5};
  std::vector<ZRNXcut> cuts(3, nullptr);
  // The handles are written into cuts. Storing the same cuts again with nodups = 1 must give back
  // the same handles.
  EXPECT_EQ(ZRNXstorecuts64(p, 3, nodups, types, "LLL", rhs, start, cuts.data(), cols, vals), 0) << probError(p);
  return cuts;
}

TEST(CutPool, StoreListMeasureDelete) {
  Prob p;
  smallLp(p);
  std::vector<ZRNXcut> cuts = storeThree(p);
  for (ZRNXcut c : cuts) EXPECT_NE(c, nullptr);
  // Storing them again with duplicates refused gives the same handles.
  EXPECT_EQ(storeThree(p, 1), cuts);

  // Read back.
  int types[3];
  char sense[3];
  int64_t start[4];
  int cols[4];
  double vals[4], rhs[3];
  // Four starts come back for three cuts, the last being the end offset 4.
  ASSERT_EQ(ZRNXgetcpcuts64(p, cuts.data(), 3, 4, types, sense, start, cols, vals, rhs), 0) << probError(p);
  EXPECT_EQ(std::vector<int>(types, types + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(std::string(sense, 3), "LLL");
  EXPECT_EQ(std::vector<int64_t>(start, start + 4), (std::vector<int64_t>{0, 1, 2, 4}));
  EXPECT_EQ(std::vector<int>(cols, cols + 4), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(std::vector<double>(rhs, rhs + 3), (std::vector<double>{1, 1, 5}));

  // No solution yet: nothing to measure at.
  double slack = 0;
  // Slacks need a solution of the problem, so before any solve the call is refused.
  EXPECT_NE(ZRNXgetcutslack(p, cuts[0], &slack), 0);
  EXPECT_EQ(probError(p), "There is no solution to measure the cuts at: solve the problem first");

  // At the LP optimum (1.6, 1.2): slacks 1 - 1.6, 1 - 1.2, 5 - 2.8.
  ASSERT_EQ(ZRNXlpoptimize(p, ""), 0) << probError(p);
  const double want[3] = {-0.6, -0.2, 2.2};
  // The slack is rhs minus the row's value at the solution. Cut 0 gives 1 - 1.6 = -0.6, and a
  // negative slack means the cut is violated.
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(ZRNXgetcutslack(p, cuts[static_cast<size_t>(k)], &slack), 0) << probError(p);
    EXPECT_NEAR(slack, want[k], 1e-9) << k;
  }
  // Violated by at least 0.1: the first two, in the order of storage.
  int n = -1;
  ZRNXcut list[3] = {};
  double viol[3] = {};
  // Type 0 with interpretation -1 takes every type. With a threshold of 0.1, cut 2 (slack 2.2, not
  // violated) is left out and cuts 0 and 1 come back with their violations 0.6 and 0.2.
  ASSERT_EQ(ZRNXgetcpcutlist(p, 0, -1, 0.1, &n, 3, list, viol), 0) << probError(p);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(list[0], cuts[0]);
  EXPECT_EQ(list[1], cuts[1]);
  EXPECT_NEAR(viol[0], 0.6, 1e-9);
  EXPECT_NEAR(viol[1], 0.2, 1e-9);
  // Selection by type: exactly 2; any bit of 2 (types 2, 3); all bits of 3.
  const struct {
    int cuttype, interp, count;
  } sel[] = {{2, 1, 1}, {2, 2, 2}, {3, 3, 1}, {0, -1, 3}};
  for (auto s : sel) {
    ASSERT_EQ(ZRNXgetcpcutlist(p, s.cuttype, s.interp, 0.0, &n, 0, nullptr, nullptr), 0) << probError(p);
    EXPECT_EQ(n, s.count) << s.cuttype << " " << s.interp;
  }
  EXPECT_NE(ZRNXgetcpcutlist(p, 0, 4, 0.0, &n, 0, nullptr, nullptr), 0);
  EXPECT_EQ(probError(p), "The interpretation 4 of the cut type is not -1, 1, 2 or 3");

  // Outside a node no LP holds a pool cut.
  int map[3] = {0, 0, 0};
  // -1 for each cut: outside a search no node LP holds a pool cut, and the list of the LP's cuts
  // is empty.
  ASSERT_EQ(ZRNXgetcutmap(p, 3, cuts.data(), map), 0) << probError(p);
  EXPECT_EQ(std::vector<int>(map, map + 3), (std::vector<int>{-1, -1, -1}));
  ASSERT_EQ(ZRNXgetcutlist(p, 0, -1, &n, 3, list), 0) << probError(p);
  EXPECT_EQ(n, 0);

  // Deleting the type-2 cut leaves two; its handle is refused afterwards.
  ASSERT_EQ(ZRNXdelcpcuts(p, 2, 1, -1, nullptr), 0) << probError(p);
  ASSERT_EQ(ZRNXgetcpcutlist(p, 0, -1, 0.0, &n, 3, list, nullptr), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(list[0], cuts[0]);
  EXPECT_EQ(list[1], cuts[2]);
  // The message numbers the cut by its place in the call's list (0), not by its position in the
  // pool.
  EXPECT_NE(ZRNXgetcutslack(p, cuts[1], &slack), 0);
  EXPECT_EQ(probError(p), "Cut 0 is not a cut of the pool (deleted, or of another problem)");
  EXPECT_NE(ZRNXgetcutslack(p, nullptr, &slack), 0);
  EXPECT_EQ(probError(p), "Cut 0 is a null handle");
}

TEST(CutPool, NodeFunctionsNeedANodeCallback) {
  Prob p;
  smallLp(p);
  std::vector<ZRNXcut> cuts = storeThree(p);
  const int type = 0, col = 0;
  const int64_t start[2] = {0, 1};
  const double one = 1.0;
  void *bounds = nullptr;
  // Storing bounds works outside a node; only applying them needs a node callback.
  ASSERT_EQ(ZRNXstorebounds(p, 1, &col, "U", &one, &bounds), 0) << probError(p);
  ASSERT_NE(bounds, nullptr);
  struct Case {
    std::function<int()> call;
    const char *msg;
  };
  const std::vector<Case> cases = {
      {[&] { return ZRNXaddcuts64(p, 1, &type, "L", &one, start, &col, &one); },
       "ZRNXaddcuts works only from a callback of a node of the search"},
      {[&] { return ZRNXloadcuts(p, 0, -1, -1, nullptr); },
       "ZRNXloadcuts works only from a callback of a node of the search"},
      {[&] { return ZRNXdelcuts(p, 0, 0, -1, 0.0, -1, nullptr); },
       "ZRNXdelcuts works only from a callback of a node of the search"},
      {[&] { return ZRNXsetbranchcuts(p, 1, cuts.data()); },
       "ZRNXsetbranchcuts works only from a callback of a node of the search"},
      {[&] { return ZRNXsetbranchbounds(p, bounds); },
       "ZRNXsetbranchbounds works only from a callback of a node of the search"},
      {[&] { return ZRNXstorebounds(p, 1, &col, "Q", &one, &bounds); },
       "Bound type 'Q' of bound 0 is not one of L, U, B"},
      {[&] { return ZRNXstorecuts64(p, 1, 0, &type, "L", &one, start, nullptr, &col, &one); }, nullptr},
      {[&] { return ZRNXstorecuts64(p, 1, 3, &type, "L", &one, start, nullptr, &col, &one); },
       "The duplicate rule 3 is not 0, 1 or 2"},
      {[&] { return ZRNXstorecuts64(p, 1, 0, &type, "R", &one, start, nullptr, &col, &one); },
       "The sense 'R' of cut 0 is not one of L, G, E"},
  };
  // A case without a message must succeed. Storing cuts without asking for their handles is
  // allowed outside a node.
  for (const Case &c : cases) {
    if (c.msg) {
      EXPECT_NE(c.call(), 0) << c.msg;
      EXPECT_EQ(probError(p), c.msg);
    } else {
      EXPECT_EQ(c.call(), 0) << probError(p);
    }
  }
}

TEST(CutPool, DelayedRowsAndModelCutsAreRowsOfTheProblem) {
  Prob p;
  smallLp(p);
  const int rows[2] = {1, 0}, bad = 2;
  ASSERT_EQ(ZRNXloaddelayedrows(p, 2, rows), 0) << probError(p);
  // Model cuts get only the first entry, row 1.
  ASSERT_EQ(ZRNXloadmodelcuts(p, 1, rows), 0) << probError(p);
  EXPECT_NE(ZRNXloaddelayedrows(p, 1, &bad), 0);
  EXPECT_EQ(probError(p), "Row index 2 (entry 0) is out of range: the problem has 2 rows");
  // The delayed rows do not change the LP's optimum.
  ASSERT_EQ(ZRNXlpoptimize(p, ""), 0) << probError(p);
  // Both rows bind at (1.6, 1.2). Without row 1 the optimum would be x = 4, y = 0 with objective
  // 4, so 2.8 shows that both rows are in the final LP.
  EXPECT_NEAR(dblAttr(p, kLpObj), 2.8, 1e-9);
}

TEST(StrongBranchCb, CalledAfterEachBranchAndStopsOnRequest) {
  Prob p;
  smallLp(p);
  ASSERT_EQ(ZRNXlpoptimize(p, ""), 0) << probError(p);
  // x <= 1: y = 1.5 (row 1 binds), objective 2.5; x >= 2: infeasible with 3x + y <= 6 only if
  // y < 0, so y = 0, objective 2.
  const int cols[3] = {0, 0, 1};
  const double vals[3] = {1.0, 2.0, 0.0};
  double obj[3];
  int status[3];
  struct Seen {
    std::vector<int> k;
    int stopAt;
  } seen{{}, 1};
  auto cb = [](ZRNXprob, void *data, int k) -> int {
    auto *s = static_cast<Seen *>(data);
    s->k.push_back(k);
    return k == s->stopAt ? 1 : 0;
  };
  // Branches x <= 1, x >= 2 and y <= 0, with at most 100 iterations each. For x <= 1, y is held by
  // x + 2y <= 4 at 1.5, giving objective 2.5. For x >= 2, 3x + y <= 6 forces x = 2 and y = 0,
  // giving 2. The callback returns 1 after branch 1, so branch 2 never starts.
  ASSERT_EQ(ZRNXstrongbranchcb(p, 3, cols, "ULU", vals, 100, obj, status, cb, &seen), 0) << probError(p);
  EXPECT_EQ(seen.k, (std::vector<int>{0, 1}));
  EXPECT_NEAR(obj[0], 2.5, 1e-9);
  EXPECT_NEAR(obj[1], 2.0, 1e-9);
  EXPECT_EQ(status[0], 1);
  EXPECT_EQ(status[1], 1);
  EXPECT_EQ(status[2], 0);  // not started
}

}  // namespace

// ---- in a solve of the library's own search ----------------------------------------------------

namespace {

// Items 0, 4, 6 and 7 give 10 + 12 + 6 + 11 = 39 at weight 5 + 6 + 3 + 6 = 20, exactly the
// capacity.
const std::vector<double> kValues = {10, 13, 7, 8, 12, 9, 6, 11};
const std::vector<double> kWeights = {5, 7, 4, 5, 6, 5, 3, 6};
constexpr double kCap = 20;

// A 0-1 knapsack.
Model knapsackModel() {
  Model m;
  m.sense = -1;
  m.obj = kValues;
  m.lb.assign(kValues.size(), 0.0);
  m.ub.assign(kValues.size(), 1.0);
  m.types.assign(kValues.size(), 'B');
  Row r{'L', kCap, {}};
  // The single capacity row: each item's weight times its binary column, at most kCap.
  for (size_t j = 0; j < kWeights.size(); ++j) r.e.push_back({static_cast<int>(j), kWeights[j]});
  m.rows = {r};
  return m;
}

// Its optimum: 39 (items 0, 4, 6 and 7: weight 20), found by enumerating the
// 256 choices (tests/test_cuts.py does so for the same knapsack).
constexpr double kKnapsackBest = 39.0;

struct Stored {
  int stored = 0;
  // Empty until a destroy of a stored object has been refused.
  std::string refused;  // why destroying a stored object failed
};

// optnode: branch on the first fractional column, up first, through a
// stored branching object.
void storeAtNode(ZRNXprob p, void *d, int *) {
  auto *s = static_cast<Stored *>(d);
  std::vector<double> x(kValues.size());
  // The node's LP solution is read with the same call as after a plain LP solve. The ASSERTs here
  // return from the callback only, not from the test.
  ASSERT_EQ(ZRNXgetlpsol(p, x.data(), nullptr, nullptr, nullptr), 0) << probError(p);
  for (size_t j = 0; j < x.size(); ++j) {
    // Values within 1e-6 of 0 or 1 count as integral. When none is fractional, nothing is stored
    // and the search branches on its own.
    if (x[j] < 1e-6 || x[j] > 1 - 1e-6) continue;
    ZRNXbranchobject bo = nullptr;
    ASSERT_EQ(ZRNX_bo_create(&bo, p, 1), 0) << globalError();
    const int col = static_cast<int>(j);
    const double zero = 0.0, one = 1.0;
    ASSERT_EQ(ZRNX_bo_addbranches(bo, 2), 0);
    // Branch 0 fixes the column at 0 by its upper bound and branch 1 at 1 by its lower bound;
    // preferring branch 1 takes the up branch first.
    ASSERT_EQ(ZRNX_bo_addbounds(bo, 0, 1, "U", &col, &zero), 0) << boError(bo);
    ASSERT_EQ(ZRNX_bo_addbounds(bo, 1, 1, "L", &col, &one), 0) << boError(bo);
    ASSERT_EQ(ZRNX_bo_setpreferredbranch(bo, 1), 0);
    int status = -1;
    // Status 0 is the same valid status that validate reports.
    ASSERT_EQ(ZRNX_bo_store(bo, &status), 0) << boError(bo);
    EXPECT_EQ(status, 0);
    ++s->stored;
    // Storing handed the object to the search. The handle stays live, so the destroy is refused
    // with a message that can still be read from it.
    EXPECT_NE(ZRNX_bo_destroy(bo), 0);  // the search's now
    s->refused = boError(bo);
    return;
  }
}

}  // namespace

TEST(BranchObjectInSearch, StoredObjectsAreBranchedOnAndReachTheOptimum) {
  Prob p;
  load(p, knapsackModel());
  Stored s;
  ASSERT_EQ(ZRNXaddcboptnode(p, storeAtNode, &s, 0), 0);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  EXPECT_NEAR(dblAttr(p, kMipObj), kKnapsackBest, 1e-9);
  // The root LP of this knapsack is fractional, so at least one object was stored. The optimum of
  // 39 is still reached with every branching done through stored objects.
  EXPECT_GT(s.stored, 0);
  EXPECT_EQ(s.refused, "The branching object belongs to the search (its candidate, or an object handed to it)");
}
