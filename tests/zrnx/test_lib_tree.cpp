// The library's own branch-and-bound: small MIPs solved to the optimum that
// the engine's MIP and an enumeration give, the node events in their order
// and with their out-arguments honoured, cuts from callbacks, limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_lib_solve_util.hpp"

using namespace solvetest;

namespace {

enum : int { kTreeSearch = 8900, kTimeLimit = 8001, kMaxNodes = 8012, kCurrentNode = 1040, kNodeDepth = 1041 };
enum : int { kNodes = 1014, kActiveNodes = 1015, kMipSolutions = 1016, kBestBound = 2002 };
enum : int { kMipOptimal = 6, kMipInfeasible = 5, kMipSolution = 4, kMipNoSol = 3 };
enum : int { kStopTime = 1, kStopNodes = 3 };

// Minimum over all 0-1 vectors of n entries of f (infeasible: +inf).
double enumerate(int n, const std::function<double(unsigned)> &f) {
  double best = kInf;
  for (unsigned mask = 0; mask < (1u << n); ++mask) best = std::min(best, f(mask));
  return best;
}

// 0-1 knapsack, maximised.
const std::vector<double> kValue{10, 13, 7, 8, 9, 4, 11, 6, 12, 5, 9, 7};
const std::vector<double> kWeight{5, 7, 3, 4, 6, 2, 8, 3, 7, 4, 5, 5};
constexpr double kCapacity = 26;

Model knapsack() { return knapsackModel(kValue, kWeight, kCapacity); }

double knapsackOptimum() {
  return -enumerate(static_cast<int>(kValue.size()), [](unsigned mask) {
    double w = 0, v = 0;
    for (size_t j = 0; j < kValue.size(); ++j)
      if (mask & (1u << j)) w += kWeight[j], v += kValue[j];
    return w <= kCapacity ? -v : kInf;
  });
}

// Set cover: 10 sets over 12 elements, weighted.
const std::vector<double> kSetCost{3, 2, 4, 3, 5, 2, 3, 4, 2, 3};
const std::vector<std::vector<int>> kSetElems{{0, 1, 2},  {2, 3},     {3, 4, 5, 6}, {6, 7, 8}, {0, 4, 8, 9, 10},
                                              {9, 11},    {1, 5, 10}, {7, 11, 2},   {8, 10},   {0, 3, 11}};
constexpr int kElems = 12;

Model setCover() {
  Model m;
  const size_t n = kSetCost.size();
  m.obj = kSetCost;
  m.lb.assign(n, 0.0);
  m.ub.assign(n, 1.0);
  m.types.assign(n, 'B');
  for (int e = 0; e < kElems; ++e) {
    Row r{'G', 1.0, {}};
    for (size_t j = 0; j < n; ++j)
      if (std::count(kSetElems[j].begin(), kSetElems[j].end(), e)) r.e.push_back({static_cast<int>(j), 1.0});
    m.rows.push_back(r);
  }
  return m;
}

double setCoverOptimum() {
  return enumerate(static_cast<int>(kSetCost.size()), [](unsigned mask) {
    std::set<int> covered;
    double c = 0;
    for (size_t j = 0; j < kSetCost.size(); ++j)
      if (mask & (1u << j)) {
        c += kSetCost[j];
        covered.insert(kSetElems[j].begin(), kSetElems[j].end());
      }
    return static_cast<int>(covered.size()) == kElems ? c : kInf;
  });
}

// Uncapacitated facility location: open facilities (binaries y_f), serve
// each customer from open ones (flows x_fc in [0, 1], sum over f = 1,
// x_fc <= y_f).
const std::vector<double> kOpenCost{12, 9, 14, 10};
const std::vector<std::vector<double>> kServe{
    {2, 8, 7, 9, 4}, {6, 3, 9, 5, 8}, {9, 7, 2, 3, 6}, {5, 6, 6, 7, 2}};

Model facility() {
  Model m;
  const int nf = 4, nc = 5;
  for (int f = 0; f < nf; ++f) {
    m.obj.push_back(kOpenCost[static_cast<size_t>(f)]);
    m.lb.push_back(0);
    m.ub.push_back(1);
    m.types.push_back('B');
  }
  for (int f = 0; f < nf; ++f)
    for (int c = 0; c < nc; ++c) {
      m.obj.push_back(kServe[static_cast<size_t>(f)][static_cast<size_t>(c)]);
      m.lb.push_back(0);
      m.ub.push_back(1);
      m.types.push_back('C');
    }
  auto x = [&](int f, int c) { return nf + f * nc + c; };
  for (int c = 0; c < nc; ++c) {
    Row r{'E', 1.0, {}};
    for (int f = 0; f < nf; ++f) r.e.push_back({x(f, c), 1.0});
    m.rows.push_back(r);
  }
  for (int f = 0; f < nf; ++f)
    for (int c = 0; c < nc; ++c) m.rows.push_back({'L', 0.0, {{x(f, c), 1.0}, {f, -1.0}}});
  return m;
}

double facilityOptimum() {
  return enumerate(4, [](unsigned mask) {
    if (!mask) return kInf;
    double c = 0;
    for (int f = 0; f < 4; ++f)
      if (mask & (1u << f)) c += kOpenCost[static_cast<size_t>(f)];
    for (int k = 0; k < 5; ++k) {
      double best = kInf;
      for (int f = 0; f < 4; ++f)
        if (mask & (1u << f)) best = std::min(best, kServe[static_cast<size_t>(f)][static_cast<size_t>(k)]);
      c += best;
    }
    return c;
  });
}

// A SOS1 set and an indicator: min -x0 - 2x1 - 3x2 + 4z, x in [0, 4], at most
// one x nonzero (SOS1), z = 0 forces x0 + x1 + x2 <= 1 (indicator on row
// 1 with z = 0).  Optimum: z = 1, x2 = 4: -12 + 4 = -8.
Model sosIndicator() {
  Model m;
  m.obj = {-1, -2, -3, 4};
  m.lb = {0, 0, 0, 0};
  m.ub = {4, 4, 4, 1};
  m.types = "CCCB";
  m.rows = {{'L', 10, {{0, 1}, {1, 1}, {2, 1}}}, {'L', 1, {{0, 1}, {1, 1}, {2, 1}}}};
  m.sets = {{'1', {0, 1, 2}}};
  m.indicators = {{1, 3, -1}};
  return m;
}

// Semi-continuous production: y0 is 0 or in [3, 3.5] (semi-continuous,
// threshold 3), y1 is 0 or an integer in [2, 5] (semi-integer), y2 in
// [0, 1.5]; min 2 y0 + 3 y1 + y2 with y0 + y1 + y2 >= 5.5.  Optimum 12.5 at
// (3, 2, 0.5) (the relaxation gives 8.5 at y0 = 3.5, y1 = 0.5).
Model semiContinuous() {
  Model m;
  m.obj = {2, 3, 1};
  m.lb = {0, 0, 0};
  m.ub = {8, 5, 10};
  m.types = "SRC";
  m.thresholds = {{0, 3.0}, {1, 2.0}};
  m.rows = {{'G', 5.5, {{0, 1}, {1, 1}, {2, 1}}}, {'L', 1.5, {{2, 1}}}, {'L', 3.5, {{0, 1}}}};
  return m;
}

struct SolveCase {
  const char *name;
  Model (*model)();
  double known;  // NAN: only compared with the engine's MIP
};

double solveWith(const Model &model, int treeSearch, int *mipStatus, int64_t *nodes) {
  Prob p;
  load(p, model);
  EXPECT_EQ(ZRNXsetintcontrol(p, kTreeSearch, treeSearch), 0) << probError(p);
  EXPECT_EQ(ZRNXsetintcontrol(p, 8011, 0), 0);
  EXPECT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  *mipStatus = static_cast<int>(intAttr(p, kMipStatus));
  *nodes = intAttr(p, kNodes);
  return dblAttr(p, kMipObj);
}

class TreeSolves : public ::testing::TestWithParam<SolveCase> {};

TEST_P(TreeSolves, ReachesTheOptimumOfTheEngineAndTheKnownValue) {
  const SolveCase &c = GetParam();
  int ownStatus = 0, engineStatus = 0;
  int64_t ownNodes = 0, engineNodes = 0;
  const double own = solveWith(c.model(), 1, &ownStatus, &ownNodes);
  const double engine = solveWith(c.model(), -1, &engineStatus, &engineNodes);
  EXPECT_GE(ownNodes, 1);
  EXPECT_EQ(ownStatus, kMipOptimal);
  EXPECT_EQ(engineStatus, kMipOptimal);
  EXPECT_NEAR(own, engine, 1e-6);
  if (!std::isnan(c.known)) EXPECT_NEAR(own, c.known, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Models, TreeSolves,
                         ::testing::Values(SolveCase{"knapsack", knapsack, knapsackOptimum()},
                                           SolveCase{"setcover", setCover, setCoverOptimum()},
                                           SolveCase{"facility", facility, facilityOptimum()},
                                           SolveCase{"integers", smallIntegerMip, 20.0},
                                           SolveCase{"sos_indicator", sosIndicator, -8.0},
                                           SolveCase{"semicontinuous", semiContinuous, 12.5}),
                         [](const auto &info) { return std::string(info.param.name); });

// Scaled columns (ZRNXscale): the search works in the engine's units and
// reports in the user's.
TEST(Tree, ScaledModelGivesTheSameOptimum) {
  Prob p;
  const Model m = facility();
  load(p, m);
  std::vector<int> rows(m.rows.size(), 1), cols(m.obj.size(), 2);
  ASSERT_EQ(ZRNXscale(p, rows.data(), cols.data()), 0) << probError(p);
  ASSERT_EQ(ZRNXsetintcontrol(p, kTreeSearch, 1), 0);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  EXPECT_EQ(intAttr(p, kMipStatus), kMipOptimal);
  EXPECT_NEAR(dblAttr(p, kMipObj), facilityOptimum(), 1e-6);
}

TEST(Tree, InfeasibleMipEndsInfeasibleWithoutSolution) {
  Model m = smallIntegerMip();
  m.rows.push_back({'E', 1.5, {{0, 1}}});  // x = 1.5 with x integer
  int status = 0;
  Prob p;
  load(p, m);
  ASSERT_EQ(ZRNXsetintcontrol(p, kTreeSearch, 1), 0);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  status = static_cast<int>(intAttr(p, kMipStatus));
  EXPECT_EQ(status, kMipInfeasible);
  EXPECT_EQ(intAttr(p, kSolStatus), kSolInfeasible);
  std::vector<double> x(2);
  EXPECT_NE(ZRNXgetmipsol(p, x.data(), nullptr), 0);
}

// Random small MIPs (integer, binary and continuous columns, rows of all
// senses, both objective senses): the own search and the engine's MIP agree
// on status and optimum.
Model randomMip(unsigned seed) {
  unsigned st = seed * 2654435761u + 12345u;
  auto rnd = [&st](int lo, int hi) {
    st = st * 1103515245u + 12345u;
    return lo + static_cast<int>((st >> 16) % static_cast<unsigned>(hi - lo + 1));
  };
  Model m;
  const int n = rnd(6, 14), rows = rnd(3, 7);
  m.sense = rnd(0, 1) ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    const int t = rnd(0, 2);
    m.types.push_back(t == 0 ? 'I' : t == 1 ? 'B' : 'C');
    m.lb.push_back(t == 0 ? rnd(-2, 0) : 0.0);
    m.ub.push_back(t == 1 ? 1.0 : rnd(3, 9) + (t == 2 ? 0.5 : 0.0));
    m.obj.push_back(rnd(-9, 9));
  }
  for (int i = 0; i < rows; ++i) {
    Row r{"LLGE"[rnd(0, 3)], 0.0, {}};
    double mid = 0.0;
    for (int j = 0; j < n; ++j)
      if (rnd(0, 2) > 0) {
        const int a = rnd(-4, 8);
        if (a) r.e.push_back({j, static_cast<double>(a)});
        mid += a * (m.lb[static_cast<size_t>(j)] + m.ub[static_cast<size_t>(j)]) / 3.0;
      }
    r.rhs = std::round(mid) + (r.type == 'E' ? 0.0 : rnd(-3, 6));
    m.rows.push_back(r);
  }
  return m;
}

TEST(Tree, RandomMipsAgreeWithTheEngine) {
  constexpr unsigned kSeeds = 40;
  unsigned optimal = 0;
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    const Model m = randomMip(seed);
    int ownStatus = 0, engineStatus = 0;
    int64_t ownNodes = 0, engineNodes = 0;
    const double own = solveWith(m, 1, &ownStatus, &ownNodes);
    const double engine = solveWith(m, -1, &engineStatus, &engineNodes);
    EXPECT_EQ(ownStatus, engineStatus);
    if (engineStatus == kMipOptimal) {
      ++optimal;
      EXPECT_NEAR(own, engine, 1e-6 * std::max(1.0, std::fabs(engine)));
    }
  }
  EXPECT_GT(optimal, kSeeds / 3);
}

// Rows marked as delayed rows or model cuts stay out of the node LPs until
// violated: the optimum is the same.
TEST(Tree, DelayedRowsAndModelCutsKeepTheOptimum) {
  struct Case {
    const char *name;
    Model (*model)();
    double known;
    bool delayed;
  } cases[] = {{"delayed capacity row", knapsack, knapsackOptimum(), true},
               {"cover rows as model cuts", setCover, setCoverOptimum(), false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Prob p;
    const Model m = c.model();
    load(p, m);
    std::vector<int> rows(m.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    const int n = static_cast<int>(rows.size());
    ASSERT_EQ(c.delayed ? ZRNXloaddelayedrows(p, n, rows.data()) : ZRNXloadmodelcuts(p, n, rows.data()), 0)
        << probError(p);
    ASSERT_EQ(ZRNXsetintcontrol(p, kTreeSearch, 1), 0);
    ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
    EXPECT_EQ(intAttr(p, kMipStatus), kMipOptimal);
    EXPECT_NEAR(dblAttr(p, kMipObj), c.known, 1e-9);
  }
}

// ---- events --------------------------------------------------------------------

struct Event {
  char kind;  // P prenode, L nodelpsolved, O optnode, N newnode, I infnode, C nodecutoff, S intsol
  int64_t node;
  int64_t other;  // N: the parent; P: the depth
  double value;   // S: the incumbent's objective
};

struct Recorder {
  std::vector<Event> events;
  std::vector<double> lpOk;  // per optnode: 1 when the LP solution read fits the node
};

void onPrenode(ZRNXprob p, void *d, int *) {
  static_cast<Recorder *>(d)->events.push_back({'P', intAttr(p, kCurrentNode), intAttr(p, kNodeDepth), 0});
}
void onLpSolved(ZRNXprob p, void *d) {
  static_cast<Recorder *>(d)->events.push_back({'L', intAttr(p, kCurrentNode), 0, 0});
}
void onOptnode(ZRNXprob p, void *d, int *) {
  auto *r = static_cast<Recorder *>(d);
  r->events.push_back({'O', intAttr(p, kCurrentNode), 0, 0});
  // The node's LP solution: within the capacity, its value the LP objective.
  std::vector<double> x(kValue.size());
  EXPECT_EQ(ZRNXgetlpsol(p, x.data(), nullptr, nullptr, nullptr), 0) << probError(p);
  double w = 0, v = 0;
  for (size_t j = 0; j < x.size(); ++j) w += kWeight[j] * x[j], v += kValue[j] * x[j];
  // Duals are there too (the model is not rewritten), and the best bound of
  // a maximisation is at least the node's LP value.
  std::vector<double> dual(1);
  EXPECT_EQ(ZRNXgetlpsol(p, nullptr, nullptr, dual.data(), nullptr), 0) << probError(p);
  r->lpOk.push_back(w <= kCapacity + 1e-6 && std::fabs(v - dblAttr(p, kLpObj)) < 1e-6 &&
                            dblAttr(p, kBestBound) >= v - 1e-6
                        ? 1.0
                        : 0.0);
}
void onNewnode(ZRNXprob, void *d, int parent, int node, int) {
  static_cast<Recorder *>(d)->events.push_back({'N', node, parent, 0});
}
void onInfnode(ZRNXprob p, void *d) {
  static_cast<Recorder *>(d)->events.push_back({'I', intAttr(p, kCurrentNode), 0, 0});
}
void onCutoff(ZRNXprob, void *d, int node) { static_cast<Recorder *>(d)->events.push_back({'C', node, 0, 0}); }
void onIntsol(ZRNXprob p, void *d) {
  static_cast<Recorder *>(d)->events.push_back({'S', 0, 0, dblAttr(p, kMipObj)});
}

TEST(TreeEvents, FireInOrderForEveryNode) {
  Prob p;
  load(p, knapsack());
  Recorder rec;
  // Node callbacks alone make the library's own search run.
  ASSERT_EQ(ZRNXaddcbprenode(p, onPrenode, &rec, 0), 0);
  ASSERT_EQ(ZRNXaddcbnodelpsolved(p, onLpSolved, &rec, 0), 0);
  ASSERT_EQ(ZRNXaddcboptnode(p, onOptnode, &rec, 0), 0);
  ASSERT_EQ(ZRNXaddcbnewnode(p, onNewnode, &rec, 0), 0);
  ASSERT_EQ(ZRNXaddcbinfnode(p, onInfnode, &rec, 0), 0);
  ASSERT_EQ(ZRNXaddcbnodecutoff(p, onCutoff, &rec, 0), 0);
  ASSERT_EQ(ZRNXaddcbintsol(p, onIntsol, &rec, 0), 0);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  EXPECT_EQ(intAttr(p, kMipStatus), kMipOptimal);
  EXPECT_NEAR(dblAttr(p, kMipObj), knapsackOptimum(), 1e-9);

  const std::vector<Event> &ev = rec.events;
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev[0].kind, 'P');
  EXPECT_EQ(ev[0].node, 1);
  EXPECT_EQ(ev[0].other, 1);  // the root's depth
  std::map<int64_t, int64_t> depth{{1, 1}};  // made (or root) -> depth
  std::set<int64_t> processed;
  int64_t cur = 0, prenodes = 0, cutoffs = 0;
  std::string order;  // kinds of the events of the current node
  double lastIncumbent = -kInf;
  for (const Event &e : ev) {
    switch (e.kind) {
      case 'P':
        ++prenodes;
        ASSERT_TRUE(depth.count(e.node)) << "node " << e.node << " processed before it was made";
        EXPECT_EQ(depth[e.node], e.other);
        EXPECT_TRUE(processed.insert(e.node).second);
        cur = e.node;
        order = "P";
        break;
      case 'L':
      case 'O':
      case 'I':
        EXPECT_EQ(e.node, cur);
        order += e.kind;
        break;
      case 'N':
        EXPECT_EQ(e.other, cur);
        EXPECT_FALSE(depth.count(e.node));
        depth[e.node] = depth[cur] + 1;
        EXPECT_NE(order.find('O'), std::string::npos) << "children made before optnode";
        break;
      case 'C':
        ++cutoffs;
        EXPECT_TRUE(depth.count(e.node));
        break;
      case 'S':
        EXPECT_GT(e.value, lastIncumbent);
        lastIncumbent = e.value;
        break;
    }
    // Within a node: the LP is solved, then optnode.
    if (e.kind == 'O') EXPECT_EQ(order[order.size() - 2], 'L');
  }
  EXPECT_EQ(prenodes, intAttr(p, kNodes));
  EXPECT_GT(prenodes, 1);
  EXPECT_NEAR(lastIncumbent, knapsackOptimum(), 1e-9);
  EXPECT_FALSE(rec.lpOk.empty());
  EXPECT_EQ(std::count(rec.lpOk.begin(), rec.lpOk.end(), 1.0), static_cast<long>(rec.lpOk.size()));
}

// Out-arguments: a node declared infeasible is dropped with its subtree; a
// rejected candidate is not taken and the search goes on.
struct Rule {
  bool pruneRoot = false;   // prenode: the root is infeasible
  bool pruneAll = false;    // optnode: every node is infeasible
  bool rejectAll = false;   // preintsol rejects every candidate
  int candidates = 0, lpSolved = 0;
};

void rulePrenode(ZRNXprob p, void *d, int *inf) {
  if (static_cast<Rule *>(d)->pruneRoot && intAttr(p, kCurrentNode) == 1) *inf = 1;
}
void ruleLpSolved(ZRNXprob, void *d) { ++static_cast<Rule *>(d)->lpSolved; }
void ruleOptnode(ZRNXprob, void *d, int *inf) {
  if (static_cast<Rule *>(d)->pruneAll) *inf = 1;
}
void rulePreintsol(ZRNXprob p, void *d, int, int *reject, double *) {
  auto *r = static_cast<Rule *>(d);
  ++r->candidates;
  std::vector<double> x(kValue.size());
  EXPECT_EQ(ZRNXgetmipsol(p, x.data(), nullptr), 0) << probError(p);  // the candidate is readable
  if (r->rejectAll) *reject = 1;
}

TEST(TreeEvents, OutArgumentsPruneNodesAndRejectSolutions) {
  struct Case {
    const char *name;
    Rule rule;
    int64_t nodes;  // -1: more than one
    int lpSolved;   // -1: more than one
  } cases[] = {
      {"prenode prunes the root", {true, false, false}, 1, 0},
      {"optnode prunes every node", {false, true, false}, 1, 1},
      {"preintsol rejects everything", {false, false, true}, -1, -1},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    Prob p;
    load(p, knapsack());
    ASSERT_EQ(ZRNXaddcbprenode(p, rulePrenode, &c.rule, 0), 0);
    ASSERT_EQ(ZRNXaddcbnodelpsolved(p, ruleLpSolved, &c.rule, 0), 0);
    ASSERT_EQ(ZRNXaddcboptnode(p, ruleOptnode, &c.rule, 0), 0);
    ASSERT_EQ(ZRNXaddcbpreintsol(p, rulePreintsol, &c.rule, 0), 0);
    ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
    EXPECT_EQ(intAttr(p, kMipStatus), kMipInfeasible);
    EXPECT_EQ(intAttr(p, kSolveStatus), kCompleted);
    EXPECT_EQ(intAttr(p, kMipSolutions), 0);
    std::vector<double> x(kValue.size());
    EXPECT_NE(ZRNXgetmipsol(p, x.data(), nullptr), 0);
    if (c.nodes >= 0) EXPECT_EQ(intAttr(p, kNodes), c.nodes);
    else EXPECT_GT(intAttr(p, kNodes), 1);
    if (c.lpSolved >= 0) EXPECT_EQ(c.rule.lpSolved, c.lpSolved);
    else EXPECT_GT(c.rule.lpSolved, 1);
    if (c.rule.rejectAll) EXPECT_GT(c.rule.candidates, 1);  // the search went on after a rejection
  }
}

// Lazy constraints: the knapsack without its capacity row; callbacks add
// the row as a cut whenever the node's LP solution or a candidate breaks it.
struct Lazy {
  int added = 0;
};

bool addCapacityIfBroken(ZRNXprob p, const std::vector<double> &x) {
  double w = 0;
  for (size_t j = 0; j < x.size(); ++j) w += kWeight[j] * x[j];
  if (w <= kCapacity + 1e-6) return false;
  std::vector<int> cols(x.size());
  for (size_t j = 0; j < x.size(); ++j) cols[j] = static_cast<int>(j);
  const int type = 0;
  const char sense = 'L';
  const double rhs = kCapacity;
  const int64_t start[] = {0, static_cast<int64_t>(x.size())};
  EXPECT_EQ(ZRNXaddcuts64(p, 1, &type, &sense, &rhs, start, cols.data(), kWeight.data()), 0) << probError(p);
  return true;
}
void lazyOptnode(ZRNXprob p, void *d, int *) {
  std::vector<double> x(kValue.size());
  ASSERT_EQ(ZRNXgetlpsol(p, x.data(), nullptr, nullptr, nullptr), 0) << probError(p);
  if (addCapacityIfBroken(p, x)) ++static_cast<Lazy *>(d)->added;
}
void lazyPreintsol(ZRNXprob p, void *d, int, int *reject, double *) {
  std::vector<double> x(kValue.size());
  ASSERT_EQ(ZRNXgetmipsol(p, x.data(), nullptr), 0) << probError(p);
  if (addCapacityIfBroken(p, x)) {
    *reject = 1;
    ++static_cast<Lazy *>(d)->added;
  }
}

TEST(TreeEvents, LazyConstraintFromCallbacksGivesTheOptimum) {
  for (bool fromOptnode : {true, false}) {
    SCOPED_TRACE(fromOptnode ? "optnode" : "preintsol");
    Model m = knapsack();
    m.rows.clear();
    Prob p;
    load(p, m);
    Lazy lazy;
    if (fromOptnode) ASSERT_EQ(ZRNXaddcboptnode(p, lazyOptnode, &lazy, 0), 0);
    else ASSERT_EQ(ZRNXsetintcontrol(p, kTreeSearch, 1), 0);
    ASSERT_EQ(ZRNXaddcbpreintsol(p, lazyPreintsol, &lazy, 0), 0);
    ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
    EXPECT_EQ(intAttr(p, kMipStatus), kMipOptimal);
    EXPECT_NEAR(dblAttr(p, kMipObj), knapsackOptimum(), 1e-9);
    EXPECT_GE(lazy.added, 1);
  }
}

// chgbranchobject: the callback replaces the search's decision by its own
// branching on the first fractional column, up branch first.
struct Brancher {
  int calls = 0, replaced = 0;
};
void ownBranching(ZRNXprob p, void *d, void *candidate, void **newobject) {
  auto *b = static_cast<Brancher *>(d);
  ++b->calls;
  EXPECT_NE(candidate, nullptr);
  int branches = 0;
  EXPECT_EQ(ZRNX_bo_getbranches(static_cast<ZRNXbranchobject>(candidate), &branches), 0);
  EXPECT_EQ(branches, 2);
  std::vector<double> x(kValue.size());
  ASSERT_EQ(ZRNXgetlpsol(p, x.data(), nullptr, nullptr, nullptr), 0) << probError(p);
  for (size_t j = 0; j < x.size(); ++j) {
    if (x[j] < 1e-6 || x[j] > 1 - 1e-6) continue;
    ZRNXbranchobject bo = nullptr;
    ASSERT_EQ(ZRNX_bo_create(&bo, p, 1), 0) << globalError();
    const int col = static_cast<int>(j);
    const double one = 1.0, zero = 0.0;
    EXPECT_EQ(ZRNX_bo_addbranches(bo, 2), 0);
    EXPECT_EQ(ZRNX_bo_addbounds(bo, 0, 1, "L", &col, &one), 0);
    EXPECT_EQ(ZRNX_bo_addbounds(bo, 1, 1, "U", &col, &zero), 0);
    *newobject = bo;  // the search owns it now
    ++b->replaced;
    return;
  }
}

TEST(TreeEvents, ReplacedBranchingStillReachesTheOptimum) {
  for (const auto &[name, model, known] :
       {std::tuple{"knapsack", knapsack(), knapsackOptimum()}, std::tuple{"setcover", setCover(), setCoverOptimum()}}) {
    SCOPED_TRACE(name);
    Prob p;
    load(p, model);
    Brancher b;
    ASSERT_EQ(ZRNXaddcbchgbranchobject(p, ownBranching, &b, 0), 0);
    ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
    EXPECT_EQ(intAttr(p, kMipStatus), kMipOptimal);
    EXPECT_NEAR(dblAttr(p, kMipObj), known, 1e-9);
    EXPECT_GT(b.calls, 0);
    EXPECT_EQ(b.replaced, b.calls);
  }
}

// gapnotify fires once a target is met; a target the callback leaves as it
// was is switched off.
struct GapSeen {
  std::vector<double> objectives, gaps;
};
void onGap(ZRNXprob p, void *d, double *, double *, double *, double *) {
  auto *g = static_cast<GapSeen *>(d);
  g->objectives.push_back(dblAttr(p, kMipObj));
  g->gaps.push_back(dblAttr(p, 2004));
}

TEST(TreeEvents, GapNotifyFiresWhenATargetIsMet) {
  enum : int { kRelTarget = 8901, kObjTarget = 8903 };
  for (int target : {kRelTarget, kObjTarget}) {
    SCOPED_TRACE(target);
    Prob p;
    load(p, knapsack());
    ASSERT_EQ(ZRNXsetintcontrol(p, kTreeSearch, 1), 0);
    ASSERT_EQ(ZRNXsetdblcontrol(p, target, target == kRelTarget ? 0.5 : knapsackOptimum()), 0);
    GapSeen g;
    ASSERT_EQ(ZRNXaddcbgapnotify(p, onGap, &g, 0), 0);
    ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
    EXPECT_NEAR(dblAttr(p, kMipObj), knapsackOptimum(), 1e-9);
    ASSERT_EQ(g.objectives.size(), 1u);
    if (target == kRelTarget) EXPECT_LE(g.gaps[0], 0.5);
    else EXPECT_NEAR(g.objectives[0], knapsackOptimum(), 1e-9);
  }
}

// User solutions (ZRNXaddmipsol) are tried first; usersolnotify tells what
// became of each.
struct UserSeen {
  std::vector<std::pair<std::string, int>> notes;
  std::vector<double> incumbents;
};
void onUserSol(ZRNXprob, void *d, const char *name, int status) {
  static_cast<UserSeen *>(d)->notes.push_back({name, status});
}
void onUserIntsol(ZRNXprob p, void *d) { static_cast<UserSeen *>(d)->incumbents.push_back(dblAttr(p, kMipObj)); }

TEST(TreeEvents, UserSolutionsAreTriedAndReported) {
  Prob p;
  load(p, knapsack());
  const size_t n = kValue.size();
  std::vector<double> all(n, 1.0);  // breaks the capacity
  std::vector<double> two{1.0, 1.0};  // items 0 and 1 only: weight 12, value 23
  std::vector<int> cols(n);
  for (size_t j = 0; j < n; ++j) cols[j] = static_cast<int>(j);
  two.resize(n, 0.0);
  ASSERT_EQ(ZRNXaddmipsol(p, static_cast<int>(n), all.data(), nullptr, "all"), 0) << probError(p);
  ASSERT_EQ(ZRNXaddmipsol(p, static_cast<int>(n), two.data(), cols.data(), "two"), 0) << probError(p);
  UserSeen u;
  ASSERT_EQ(ZRNXaddcbusersolnotify(p, onUserSol, &u, 0), 0);
  ASSERT_EQ(ZRNXaddcbintsol(p, onUserIntsol, &u, 0), 0);
  ASSERT_EQ(ZRNXsetintcontrol(p, kTreeSearch, 1), 0);
  ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
  EXPECT_NEAR(dblAttr(p, kMipObj), knapsackOptimum(), 1e-9);
  using Note = std::pair<std::string, int>;
  EXPECT_EQ(u.notes, (std::vector<Note>{{"all", 3}, {"two", 1}}));  // 3 infeasible, 1 new incumbent
  ASSERT_FALSE(u.incumbents.empty());
  EXPECT_EQ(u.incumbents.front(), 23.0);
}

// Limits and stop requests end the search with a consistent status:
// stopped, the reason, and a best bound no worse than the solution found
// (minimisation).
int stopByChecktime(ZRNXprob, void *) { return 1; }
int stopByMiplog(ZRNXprob, void *) { return 1; }
void interruptOnSolution(ZRNXprob p, void *) { ZRNXinterrupt(p, 7); }

TEST(TreeLimits, StopWithAConsistentStatus) {
  enum : int { kStopGeneric = 7, kStopUser = 9 };
  struct Case {
    const char *name;
    int id;  // control set, or 0
    double value;
    std::function<void(ZRNXprob)> arm;  // callbacks registered
    int reason;
  } cases[] = {
      {"time limit", kTimeLimit, 0.3, nullptr, kStopTime},
      {"node limit", kMaxNodes, 7, nullptr, kStopNodes},
      {"checktime", 0, 0, [](ZRNXprob p) { ZRNXaddcbchecktime(p, stopByChecktime, nullptr, 0); }, kStopUser},
      {"miplog", 0, 0, [](ZRNXprob p) { ZRNXaddcbmiplog(p, stopByMiplog, nullptr, 0); }, kStopUser},
      {"interrupt from intsol", 0, 0, [](ZRNXprob p) { ZRNXaddcbintsol(p, interruptOnSolution, nullptr, 0); },
       kStopGeneric},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Prob p;
    load(p, marketSplit(5, 40, 7));
    ASSERT_EQ(ZRNXsetintcontrol(p, kTreeSearch, 1), 0);
    ASSERT_EQ(ZRNXsetdblcontrol(p, kTimeLimit, 60.0), 0);  // in case a stop fails
    if (c.id == kTimeLimit) ASSERT_EQ(ZRNXsetdblcontrol(p, c.id, c.value), 0);
    else if (c.id) ASSERT_EQ(ZRNXsetintcontrol(p, c.id, static_cast<int>(c.value)), 0);
    if (c.arm) c.arm(p);
    ASSERT_EQ(ZRNXmipoptimize(p, ""), 0) << probError(p);
    EXPECT_EQ(intAttr(p, kSolveStatus), kStopped);
    EXPECT_EQ(intAttr(p, kStopReason), c.reason);
    if (c.id == kMaxNodes) EXPECT_EQ(intAttr(p, kNodes), 7);
    EXPECT_GT(intAttr(p, kActiveNodes), 0);  // the nodes left open
    const int64_t mip = intAttr(p, kMipStatus);
    EXPECT_TRUE(mip == kMipSolution || mip == kMipNoSol) << mip;
    if (mip == kMipSolution) EXPECT_LE(dblAttr(p, kBestBound), dblAttr(p, kMipObj) + 1e-9);
  }
}

}  // namespace
