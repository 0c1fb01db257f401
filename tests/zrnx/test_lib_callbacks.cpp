// The callback registry (order, removal, copies, changes from inside a
// callback) and the events the HiGHS run fires: intsol on each incumbent,
// checktime and ZRNXinterrupt stopping a solve from a callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"

using namespace solvetest;

namespace {

enum : int { kStopGenericReason = 7, kStopUserReason = 9 };

// A 0-1 knapsack (maximise value under one capacity row), its optimum found
// by enumerating all 2^n choices.
const std::vector<double> kValue{10, 13, 7, 8, 9, 4, 11, 6, 12, 5};
const std::vector<double> kWeight{5, 7, 3, 4, 6, 2, 8, 3, 7, 4};
constexpr double kCapacity = 23;

Model knapsack() { return knapsackModel(kValue, kWeight, kCapacity); }

double knapsackByEnumeration() {
  const size_t n = kValue.size();
  double best = 0;
  for (unsigned mask = 0; mask < (1u << n); ++mask) {
    double w = 0, v = 0;
    for (size_t j = 0; j < n; ++j)
      if (mask & (1u << j)) {
        w += kWeight[j];
        v += kValue[j];
      }
    if (w <= kCapacity) best = std::max(best, v);
  }
  return best;
}

// The hard MIP of the run suite, bounded by a time limit in case a stop fails.
void loadHard(ZRNXprob p) {
  load(p, marketSplit(5, 40, 7));
  ASSERT_EQ(ZRNXsetdblcontrol(p, 8001, 60.0), 0) << probError(p);
}

// ---- the registry: callbacks record their tag on each firing ------------------

struct Tag {
  std::vector<int> *seen;
  int id;
};
void recordA(ZRNXprob, void *d) { auto *t = static_cast<Tag *>(d); t->seen->push_back(t->id); }
void recordB(ZRNXprob, void *d) { auto *t = static_cast<Tag *>(d); t->seen->push_back(t->id); }

struct Op {
  bool add;
  char fn;   // 'A', 'B', or 0 (null) for a removal of every function
  int tag;   // index into the tags, or -1 (null data) for a removal
  int priority;
};
struct RegistryCase {
  const char *name;
  std::vector<Op> ops;
  std::vector<int> order;  // tags seen in one firing
};

class Registry : public ::testing::TestWithParam<RegistryCase> {};

TEST_P(Registry, FiresInPriorityThenRegistrationOrder) {
  const RegistryCase &c = GetParam();
  Prob p;
  load(p, knapsack());
  std::vector<int> seen;
  std::vector<Tag> tags;
  for (int i = 0; i < 5; ++i) tags.push_back(Tag{&seen, i});
  for (const Op &o : c.ops) {
    ZRNXintsolcb f = o.fn == 'A' ? recordA : o.fn == 'B' ? recordB : nullptr;
    void *d = o.tag >= 0 ? &tags[static_cast<size_t>(o.tag)] : nullptr;
    if (o.add) ASSERT_EQ(ZRNXaddcbintsol(p, f, d, o.priority), 0) << probError(p);
    else ASSERT_EQ(ZRNXremovecbintsol(p, f, d), 0) << probError(p);
  }
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  const int64_t sols = intAttr(p, 1016);  // mipsols: one firing each
  ASSERT_GE(sols, 1);
  std::vector<int> expected;
  for (int64_t k = 0; k < sols; ++k) expected.insert(expected.end(), c.order.begin(), c.order.end());
  EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Registry,
    ::testing::Values(
        RegistryCase{"HigherPriorityFirstThenRegistration",
                     {{true, 'A', 0, 0}, {true, 'A', 1, 5}, {true, 'B', 2, 0}, {true, 'A', 3, 5}, {true, 'B', 4, -2}},
                     {1, 3, 0, 2, 4}},
        RegistryCase{"NullFunctionRemovesAll", {{true, 'A', 0, 0}, {true, 'B', 1, 3}, {false, 0, -1, 0}}, {}},
        RegistryCase{"NullDataMatchesAnyData",
                     {{true, 'A', 0, 0}, {true, 'A', 1, 0}, {true, 'B', 2, 0}, {false, 'A', -1, 0}},
                     {2}},
        RegistryCase{"FunctionAndDataRemoveOne", {{true, 'A', 0, 0}, {true, 'A', 1, 0}, {false, 'A', 0, 0}}, {1}},
        RegistryCase{"NullFunctionWithDataRemovesThatData",
                     {{true, 'A', 0, 0}, {true, 'B', 0, 0}, {true, 'A', 1, 0}, {false, 0, 0, 0}},
                     {1}},
        RegistryCase{"RemovingWhatIsNotRegisteredChangesNothing", {{true, 'A', 0, 0}, {false, 'B', 0, 0}}, {0}},
        RegistryCase{"SameFunctionAndDataTwiceFiresTwice", {{true, 'A', 0, 1}, {true, 'A', 0, 1}}, {0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Registry, NullFunctionIsRefused) {
  Prob p;
  EXPECT_NE(ZRNXaddcbintsol(p, nullptr, nullptr, 0), 0);
  EXPECT_EQ(probError(p), "The intsol callback is null");
  EXPECT_EQ(ZRNXremovecbcutlog(p, nullptr, nullptr), 0) << probError(p);  // nothing registered: nothing to do
}

TEST(Registry, CopiesOnlyWhenAskedAndIndependently) {
  Prob src, dest;
  load(src, knapsack());
  std::vector<int> seen;
  Tag t{&seen, 7};
  ASSERT_EQ(ZRNXaddcbintsol(src, recordA, &t, 0), 0) << probError(src);
  ASSERT_EQ(ZRNXcopyprob(dest, src, "copy"), 0) << probError(dest);
  ASSERT_EQ(ZRNXmipoptimize(dest, ""), 0) << probError(dest);
  EXPECT_TRUE(seen.empty());  // a copy of the problem has no callbacks

  ASSERT_EQ(ZRNXcopycallbacks(dest, src), 0) << probError(dest);
  ASSERT_EQ(ZRNXremovecbintsol(src, nullptr, nullptr), 0) << probError(src);
  ASSERT_EQ(ZRNXmipoptimize(src, ""), 0) << probError(src);
  EXPECT_TRUE(seen.empty());
  ASSERT_EQ(ZRNXmipoptimize(dest, ""), 0) << probError(dest);
  EXPECT_EQ(static_cast<int64_t>(seen.size()), intAttr(dest, 1016));
  EXPECT_GE(seen.size(), 1u);
}

// ---- intsol: every incumbent, read through the problem handle -----------------

struct Incumbents {
  std::vector<double> objs, fromX;
  std::vector<bool> fits;
};

void readIncumbent(ZRNXprob p, void *d) {
  auto *inc = static_cast<Incumbents *>(d);
  double obj = NAN;
  EXPECT_EQ(ZRNXgetdblattrib(p, kMipObj, &obj), 0) << probError(p);
  std::vector<double> x(kValue.size()), slack(1);
  EXPECT_EQ(ZRNXgetmipsol(p, x.data(), slack.data()), 0) << probError(p);
  double v = 0, w = 0;
  for (size_t j = 0; j < x.size(); ++j) {
    v += kValue[j] * x[j];
    w += kWeight[j] * x[j];
  }
  inc->objs.push_back(obj);
  inc->fromX.push_back(v);
  inc->fits.push_back(w <= kCapacity + 1e-9 && std::fabs(slack[0] - (kCapacity - w)) < 1e-9);
}

TEST(Intsol, SeesEveryIncumbentImprovingToTheOptimum) {
  Prob p;
  load(p, knapsack());
  ASSERT_EQ(ZRNXsetintcontrol(p, 8005, 0), 0) << probError(p);  // no presolve: the search finds the incumbents
  Incumbents inc;
  ASSERT_EQ(ZRNXaddcbintsol(p, readIncumbent, &inc, 0), 0) << probError(p);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  const double best = knapsackByEnumeration();
  EXPECT_EQ(intAttr(p, kSolStatus), kSolOptimal);
  EXPECT_DOUBLE_EQ(dblAttr(p, kMipObj), best);
  ASSERT_EQ(static_cast<int64_t>(inc.objs.size()), intAttr(p, 1016));
  ASSERT_GE(inc.objs.size(), 2u);  // the search improves on its first incumbent
  for (size_t k = 0; k < inc.objs.size(); ++k) {
    EXPECT_TRUE(inc.fits[k]) << k;
    EXPECT_DOUBLE_EQ(inc.objs[k], inc.fromX[k]) << k;
    if (k > 0) EXPECT_GT(inc.objs[k], inc.objs[k - 1]) << k;
  }
  EXPECT_DOUBLE_EQ(inc.objs.back(), best);
}

void keepLast(ZRNXprob p, void *d) {
  auto *x = static_cast<std::vector<double> *>(d);
  EXPECT_EQ(ZRNXgetmipsol(p, x->data(), nullptr), 0) << probError(p);
}

TEST(Intsol, IncumbentIsInTheUsersUnitsUnderScaling) {
  // max 3x + 2y, x integer in [0, 10], y in [0, 7.5], x + y <= 12.3: x = 10, y = 2.3.
  Prob p;
  Model m;
  m.sense = -1;
  m.obj = {3, 2};
  m.lb = {0, 0};
  m.ub = {10, 7.5};
  m.types = "IC";
  m.rows.push_back(Row{'L', 12.3, {{0, 1.0}, {1, 1.0}}});
  load(p, m);
  int colscale[2] = {0, 3};
  ASSERT_EQ(ZRNXscale(p, nullptr, colscale), 0) << probError(p);
  std::vector<double> last(2, NAN), final(2, NAN);
  ASSERT_EQ(ZRNXaddcbintsol(p, keepLast, &last, 0), 0) << probError(p);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  ASSERT_EQ(ZRNXgetmipsol(p, final.data(), nullptr), 0) << probError(p);
  EXPECT_NEAR(final[0], 10.0, 1e-9);
  EXPECT_NEAR(final[1], 2.3, 1e-9);
  EXPECT_NEAR(last[0], final[0], 1e-9);
  EXPECT_NEAR(last[1], final[1], 1e-9);
}

// ---- stopping a solve from a callback ------------------------------------------

int stopAfter50(ZRNXprob, void *d) { return ++*static_cast<int *>(d) >= 50 ? 1 : 0; }
int stopAtOnce(ZRNXprob, void *d) { return ++*static_cast<int *>(d) >= 1 ? 1 : 0; }
void interruptGeneric(ZRNXprob p, void *d) {
  ++*static_cast<int *>(d);
  EXPECT_EQ(ZRNXinterrupt(p, kStopGenericReason), 0);
}

struct StopCase {
  const char *name;
  int (*add)(ZRNXprob, int *);  // registers the stopping callback with its call count as data
  int calls;  // calls made before the run stopped; 0: at least one (the engine stops at its next check)
  int reason;
};

class StopFromCallback : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopFromCallback, StopsAHardMipWithItsReason) {
  const StopCase &c = GetParam();
  Prob p;
  loadHard(p);
  int calls = 0;
  ASSERT_EQ(c.add(p, &calls), 0) << probError(p);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  if (c.calls) EXPECT_EQ(calls, c.calls);
  else EXPECT_GE(calls, 1);
  EXPECT_EQ(intAttr(p, kSolveStatus), kStopped);
  EXPECT_EQ(intAttr(p, kStopReason), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Events, StopFromCallback,
    ::testing::Values(
        StopCase{"ChecktimeNonzero", [](ZRNXprob p, int *n) { return ZRNXaddcbchecktime(p, stopAfter50, n, 0); }, 50,
                 kStopUserReason},
        StopCase{"MiplogNonzero", [](ZRNXprob p, int *n) { return ZRNXaddcbmiplog(p, stopAtOnce, n, 0); }, 0,
                 kStopUserReason},
        StopCase{"InterruptInIntsol", [](ZRNXprob p, int *n) { return ZRNXaddcbintsol(p, interruptGeneric, n, 0); },
                 0, kStopGenericReason}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- beforeobjective / afterobjective around each objective of a sequence -----

struct Sequence {
  std::string seen;
  std::vector<double> x;  // the knapsack solution read after each objective
};
void beforeObj(ZRNXprob, void *d) { static_cast<Sequence *>(d)->seen += 'B'; }
void afterObj(ZRNXprob p, void *d) {
  auto *s = static_cast<Sequence *>(d);
  s->seen += 'A';
  std::vector<double> x(kValue.size());
  EXPECT_EQ(ZRNXgetmipsol(p, x.data(), nullptr), 0) << probError(p);
  s->x.push_back(std::inner_product(x.begin(), x.end(), kValue.begin(), 0.0));
}

TEST(Objectives, BeforeAndAfterEachObjectiveOfASequence) {
  Prob p;
  load(p, knapsack());
  // A second objective of lower priority: the fewest items among the best packings.
  std::vector<int> cols(kValue.size());
  std::vector<double> minusOne(kValue.size(), -1.0);
  for (size_t j = 0; j < cols.size(); ++j) cols[j] = static_cast<int>(j);
  ASSERT_EQ(ZRNXaddobj(p, static_cast<int>(cols.size()), cols.data(), minusOne.data(), -1, 1.0), 0) << probError(p);
  Sequence s;
  ASSERT_EQ(ZRNXaddcbbeforeobjective(p, beforeObj, &s, 0), 0) << probError(p);
  ASSERT_EQ(ZRNXaddcbafterobjective(p, afterObj, &s, 0), 0) << probError(p);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  EXPECT_EQ(s.seen, "BABA");
  ASSERT_EQ(s.x.size(), 2u);
  EXPECT_DOUBLE_EQ(s.x[0], knapsackByEnumeration());
  EXPECT_DOUBLE_EQ(s.x[1], knapsackByEnumeration());  // the first objective is kept
}

// ---- what a callback may not do to its own problem -----------------------------

struct Misuse {
  int rc = 0;
  std::string error;
};
void solveAgain(ZRNXprob p, void *d) {
  auto *m = static_cast<Misuse *>(d);
  if (m->rc) return;
  m->rc = ZRNXmipoptimize(p, "");
  m->error = probError(p);
}
void addColumn(ZRNXprob p, void *) {
  double obj = 0, lb = 0, ub = 1;
  int64_t start[2] = {0, 0};
  ZRNXaddcols64(p, 1, 0, &obj, start, nullptr, nullptr, &lb, &ub);
}

TEST(Misuse, SolvingTheProblemInsideItsCallbackIsRefused) {
  Prob p;
  load(p, knapsack());
  Misuse m;
  ASSERT_EQ(ZRNXaddcbintsol(p, solveAgain, &m, 0), 0) << probError(p);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  EXPECT_NE(m.rc, 0);
  EXPECT_EQ(m.error, "A problem cannot be solved from inside one of its own callbacks");
  EXPECT_DOUBLE_EQ(dblAttr(p, kMipObj), knapsackByEnumeration());  // the outer solve is unharmed
}

TEST(Misuse, ChangingTheProblemDuringTheSolveFailsTheSolve) {
  Prob p;
  load(p, knapsack());
  ASSERT_EQ(ZRNXaddcbintsol(p, addColumn, nullptr, 0), 0) << probError(p);
  EXPECT_NE(ZRNXmipoptimize(p, ""), 0);
  EXPECT_EQ(probError(p), "The problem was changed by a callback during the solve");
}

// ---- registering and removing from inside a running callback -----------------

struct Reentry {
  std::vector<char> seen;
};
int reB(ZRNXprob, void *d) {
  static_cast<Reentry *>(d)->seen.push_back('B');
  return 1;
}
int reC(ZRNXprob, void *d) {
  static_cast<Reentry *>(d)->seen.push_back('C');
  return 0;
}
int reA(ZRNXprob p, void *d) {
  static_cast<Reentry *>(d)->seen.push_back('A');
  EXPECT_EQ(ZRNXremovecbchecktime(p, reA, d), 0);
  EXPECT_EQ(ZRNXaddcbchecktime(p, reB, d, 10), 0);
  return 0;
}

TEST(Reentry, ChangesMadeInACallbackTakeEffectAfterItReturns) {
  Prob p;
  loadHard(p);
  Reentry r;
  ASSERT_EQ(ZRNXaddcbchecktime(p, reA, &r, 5), 0) << probError(p);
  ASSERT_EQ(ZRNXaddcbchecktime(p, reC, &r, 0), 0) << probError(p);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  // First firing: A (which swaps itself for B) and C; second: B, which stops, and C.
  EXPECT_EQ(std::string(r.seen.begin(), r.seen.end()), "ACBC");
  EXPECT_EQ(intAttr(p, kStopReason), kStopUserReason);
}

}  // namespace
