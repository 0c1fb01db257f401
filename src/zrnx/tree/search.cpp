/*
 * Runs the library's own branch-and-bound on an engine model. Search keeps the root bounds, a heap
 * of open nodes ordered by bound, the cut rows added to the node LP, pseudo-costs and the
 * incumbent; objective values are held in minimisation sense (multiplied by sense_) and columns in
 * the engine's scaled units, and publish converts them back for callbacks. run takes nodes
 * best-bound-first, plunging into a node's first child; processNode applies the node's bounds and
 * cuts, solves its LP in rounds while callbacks add cuts, tries integral or rounded points as
 * solutions, and otherwise branches on a chosen column or on a user's branching object. Access is
 * what node callbacks act through: it queues cuts and branch settings that takePendingCuts and
 * makeChildren consume. fire rejects any change to the problem made by a callback.
 */
#include "tree/search.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/catable.hpp"
#include "core/dirs.hpp"
#include "core/error.hpp"
#include "core/results.hpp"
#include "highs/scaling.hpp"
#include "tree/branchobj.hpp"

namespace zrnx::tree {

namespace {

constexpr double kInf = ZRNX_INFINITY;
// Caps the LP re-solves of one node so that callbacks adding cuts every round cannot hold a node
// forever; past the cap pending cuts still go into the LP but the node moves on.
constexpr int kMaxCutRounds = 200;      // LP re-solves of one node after callbacks added cuts
// Strong branching tries at most this many columns per node, each branch limited to
// kStrongIterations dual simplex iterations.
constexpr int kStrongCandidates = 8;    // columns strong-branched at one node at the most
constexpr int64_t kStrongIterations = 60;
// Without force, logLine writes a progress line at most once per this many nodes.
constexpr int64_t kLogEveryNodes = 1000;

// The solution types passed to preintsol.
enum SolType : int { kSolNodeLp = 0, kSolRounded = 1, kSolUser = 2 };
// The status values passed to usersolnotify for each user solution.
enum UserSolStatus : int { kUserSolBest = 1, kUserSolNotBetter = 2, kUserSolInfeasible = 3, kUserSolRejected = 4 };

struct Basis {
  std::vector<int> cols, rows;
};

// A column's bounds set by a branch.
struct BoundSet {
  int col;
  double lb, ub;
};

// A default Node is the root: id 1, depth 1, no path, no cuts and bound -infinity.
struct Node {
  int64_t id = 1, parent = 0;
  int depth = 1;
  int branch = 0;
  double bound = -kInf;  // lower bound on the node's objective (minimisation sense)
  std::vector<BoundSet> path;  // from the root, in order
  std::vector<int> cuts;       // local cut rows active at the node (indices into Search::cuts_)
  std::shared_ptr<const Basis> basis;
  // The branching that made the node, for the pseudo-costs.
  int pcCol = -1;
  bool pcUp = false;
  double pcDist = 0.0, parentZ = 0.0;
};

// lpRow is the row in the LP; lo and hi are the bounds it gets at nodes that hold it (it is free
// elsewhere); from is the pool cut it came from, null for rows of branching objects.
struct CutRecord {
  int lpRow;
  double lo, hi;
  PoolCut *from;
};

struct Candidate {
  int col;
  double downUb, upLb;      // the branches: ub <= downUb, lb >= upLb
  double downDist, upDist;  // how far the LP value moves in each
  double value;
};

// A node's children as branches of bound sets and cut rows.
struct ChildSpec {
  std::vector<BoundSet> bounds;
  std::vector<int> cuts;
};

// Reversed comparison, so the std heap functions keep the node of smallest bound at the front: the
// search is best-first.
bool heapLess(const Node &a, const Node &b) { return a.bound > b.bound; }

class Search;

// What the callbacks of a node act on (ZRNXaddcuts and friends).
class Access final : public NodeAccess {
 public:
  explicit Access(Search &s) : s_(s) {}
  void addCuts(std::vector<CutRow> rows, const std::vector<PoolCut *> &from) override;
  std::vector<PoolCut *> activePoolCuts() const override;
  void dropPoolCuts(const std::vector<PoolCut *> &cuts) override;
  const std::vector<double> &nodeX() const override;
  void setBranchBounds(const BoBranch &bounds) override;
  void setBranchCuts(const std::vector<PoolCut *> &cuts) override;

 private:
  Search &s_;
};

class Search {
 public:
  Search(Problem &p, const EngineModel &m, const ModelScaling &sc);
  EngineResult run();

 private:
  friend class Access;
  using Clock = std::chrono::steady_clock;

  // ---- state shown to callbacks ----
  void publish();
  template <class F, class Call>
  void fire(int event, Call &&call);

  // ---- nodes ----
  void applyNode(const Node &nd, bool plunged);
  // Processes a node: its children (empty when it is done with).
  std::vector<Node> processNode(Node &nd, bool plunged);
  bool solveNodeLp(Node &nd, double &z);
  std::vector<Candidate> fractional() const;
  Candidate choose(std::vector<Candidate> &cands);
  void strongBranch(std::vector<Candidate> &cands);
  std::vector<Node> makeChildren(Node &nd, double z, const Candidate &c);
  bool branchesOfObject(const zrnx_branchobj &bo, std::vector<ChildSpec> &out, int &first);
  std::unique_ptr<zrnx_branchobj> candidateObject(const Candidate &c, bool upFirst) const;

  // ---- solutions ----
  bool tryCandidate(const std::vector<double> &x, int soltype, bool *rejected = nullptr);
  bool feasible(const std::vector<double> &x) const;
  void roundingHeuristic();
  void userSolutions();
  void reducedCostFixing();
  double objectiveZ(const std::vector<double> &x) const;

  // ---- cuts ----
  bool activateLazyRows();
  int addCutRow(const CutRow &r, PoolCut *from);
  bool takePendingCuts(Node &nd);

  // ---- limits, bounds, log ----
  bool stopRequested();
  double lowerZ() const;
  double gapOf(double lower) const;
  bool gapReached();
  void gapNotify();
  void logLine(bool force);
  // A line to the problem's message callbacks (which may not solve it).
  void say(int type, const std::string &text) {
    CallbackScope in(p_);
    p_.log(type, text);
  }
  double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  // Whether an objective value (minimisation sense) cannot beat the cutoff.
  bool cutsOff(double z) const { return z >= cutoffZ_ - 1e-9 * std::max(1.0, std::fabs(cutoffZ_)); }

  Problem &p_;
  const ProblemStore &s_;
  const EngineModel &m_;
  const ModelScaling &sc_;
  NodeLp lp_;
  Access access_{*this};
  // The problem's version when the search started; fire compares against it after each round of
  // callbacks.
  const uint64_t version_;
  // Engine columns, of which the first userCols_ are the user's; cut rows are appended to the LP
  // after the baseRows_ model rows.
  const int n_, userCols_, baseRows_;
  // +1 or -1 according to m.sense; multiplying an objective by it gives the minimisation-sense
  // value the search compares, and multiplying again gives the user's value back.
  const double sense_;
  const double intTol_, feasTol_;

  std::vector<double> rootLb_, rootUb_, lb_, ub_;  // root bounds, the current node's
  std::vector<char> kind_;                          // 'C', 'I', 'S', 'R'
  // For S and R columns the model's lower bound, which the constructor moves here while widening
  // the root range to include 0.
  std::vector<double> thr_;                         // threshold of S and R columns
  std::vector<int> prio_;
  std::vector<char> dir_;
  // Index 0 for the down branch, 1 for up: sums of objective gain per unit of distance and how
  // many gains were seen; the estimate is sum / count.
  std::vector<double> pcSum_[2];
  std::vector<int> pcCount_[2];

  std::vector<CutRecord> cuts_;
  // Rows marked as delayed rows or model cuts: kept out of the LPs (free)
  // until a node's LP solution violates them, then in for good.
  std::vector<int> lazyRows_;
  // Cuts queued by Access::addCuts with their pool origin; takePendingCuts puts them into the LP.
  std::vector<std::pair<CutRow, PoolCut *>> pendingCuts_;
  // Set when a callback freed cut rows, so that the next takePendingCuts asks for a re-solve.
  bool droppedCuts_ = false;
  // Bounds and pool cuts set by callbacks for this node's branching; makeChildren adds them to
  // every child, and processNode clears them at each node.
  BoBranch branchBounds_;
  std::vector<PoolCut *> branchCuts_;

  std::vector<Node> open_;
  // The node being processed, null between nodes; Access uses it to reach the node's cut list.
  Node *cur_ = nullptr;
  bool nodeHasLp_ = false;
  double nodeZ_ = 0.0;
  std::vector<double> nodeUserX_;
  // Points at the candidate while preintsol runs, so publish shows it as the integer solution
  // instead of the incumbent.
  const std::vector<double> *shownCandidate_ = nullptr;

  // The root LP's solution, objective and reduced costs (minimisation
  // sense), for fixing columns by reduced cost whenever the cutoff improves.
  std::vector<double> rootX_, rootDj_;
  double rootZ_ = -kInf;
  // reducedCostFixing runs only when the cutoff falls below the one it last fixed with.
  double fixedAt_ = kInf;  // the cutoff of the last fixing

  std::vector<double> inc_;
  bool haveInc_ = false;
  // Both in minimisation sense; once there is an incumbent, tryCandidate keeps cutoffZ_ at or
  // below incZ_.
  double incZ_ = kInf, cutoffZ_ = kInf;
  // Whether any node was pruned by the cutoff; run reports Cutoff instead of Infeasible on that
  // basis when a cutoff control was set.
  bool cutoffPruned_ = false;
  int solutions_ = 0;
  int64_t nodes_ = 0, nextId_ = 1, iterations_ = 0;
  int stopReason_ = 0;
  bool userStop_ = false;
  bool unbounded_ = false;
  std::string failure_;
  // Relative gap, absolute gap, objective and bound targets for gapnotify; -1 switches off the
  // first two and an infinite value the last two.
  double gapTarget_[4];
  Clock::time_point start_;
  int64_t lastLogNodes_ = 0;
  bool logHeader_ = false;
};

// ---- Access ---------------------------------------------------------------------

void Access::addCuts(std::vector<CutRow> rows, const std::vector<PoolCut *> &from) {
  // All rows are checked before any is queued, so a bad row leaves nothing from the call.
  for (size_t k = 0; k < rows.size(); ++k) {
    const CutRow &r = rows[k];
    if (r.sense != 'L' && r.sense != 'G' && r.sense != 'E')
      fail(kErrArgument, "Cut %zu has the row type '%c': a cut is of type L, G or E", k, r.sense ? r.sense : '?');
    if (r.cols.size() != r.vals.size()) fail(kErrArgument, "Cut %zu has %zu columns but %zu coefficients", k,
                                             r.cols.size(), r.vals.size());
    // Cut columns must be user columns, not the engine's extra ones.
    for (int c : r.cols)
      if (c < 0 || c >= s_.userCols_)
        fail(kErrArgument, "Column index %d of cut %zu is out of range: the problem has %d columns", c, k,
             s_.userCols_);
  }
  for (size_t k = 0; k < rows.size(); ++k)
    s_.pendingCuts_.emplace_back(std::move(rows[k]), k < from.size() ? from[k] : nullptr);
}

std::vector<PoolCut *> Access::activePoolCuts() const {
  std::vector<PoolCut *> out;
  if (!s_.cur_) return out;
  // Cut rows that did not come from the pool are left out.
  for (int c : s_.cur_->cuts)
    if (s_.cuts_[static_cast<size_t>(c)].from) out.push_back(s_.cuts_[static_cast<size_t>(c)].from);
  return out;
}

void Access::dropPoolCuts(const std::vector<PoolCut *> &cuts) {
  if (!s_.cur_) return;
  std::vector<int> keep;
  // Dropped rows are freed in the LP at once and removed from the node's list, so the node's
  // children do not inherit them.
  for (int c : s_.cur_->cuts) {
    const CutRecord &r = s_.cuts_[static_cast<size_t>(c)];
    if (r.from && std::find(cuts.begin(), cuts.end(), r.from) != cuts.end()) {
      s_.lp_.setRowBounds(r.lpRow, {-kInf}, {kInf});
      s_.droppedCuts_ = true;
    } else {
      keep.push_back(c);
    }
  }
  s_.cur_->cuts.swap(keep);
}

// The node's LP values of the user columns in user units, filled by solveNodeLp.
const std::vector<double> &Access::nodeX() const { return s_.nodeUserX_; }

void Access::setBranchBounds(const BoBranch &bounds) { s_.branchBounds_ = bounds; }

void Access::setBranchCuts(const std::vector<PoolCut *> &cuts) { s_.branchCuts_ = cuts; }

// ---- Search ------------------------------------------------------------------------

Search::Search(Problem &p, const EngineModel &m, const ModelScaling &sc)
    : p_(p),
      s_(p.store),
      m_(m),
      sc_(sc),
      lp_(p, m),
      version_(p.store.version),
      n_(m.ncols()),
      userCols_(m.userCols),
      baseRows_(m.nrows()),
      sense_(m.sense < 0 ? -1.0 : 1.0),
      intTol_(p.dblControl(ca::kIntFeasTol)),
      feasTol_(p.dblControl(ca::kPrimalFeasTol)),
      start_(Clock::now()) {
  const size_t n = static_cast<size_t>(n_);
  rootLb_ = m.collb;
  rootUb_ = m.colub;
  kind_ = m.coltype;
  thr_.assign(n, 0.0);
  // S and R columns: the lower bound becomes the threshold and the root range is widened to
  // include 0. Example: bounds [5, 10] give threshold 5 and root range [0, 10].
  for (size_t j = 0; j < n; ++j) {
    if (kind_[j] == 'S' || kind_[j] == 'R') {
      thr_[j] = m.collb[j];
      rootLb_[j] = std::min(0.0, m.collb[j]);
      rootUb_[j] = std::max(0.0, m.colub[j]);
    }
    if (kind_[j] == 'I' || kind_[j] == 'R') {
      if (rootLb_[j] > -kInf) rootLb_[j] = std::ceil(rootLb_[j] - intTol_);
      if (rootUb_[j] < kInf) rootUb_[j] = std::floor(rootUb_[j] + intTol_);
    }
  }
  prio_.assign(n, kDefaultPriority);
  dir_.assign(n, 'N');
  for (int k = 0; k < 2; ++k) {
    pcSum_[k].assign(n, 0.0);
    pcCount_[k].assign(n, 0);
  }
  // Directives for columns outside the model are ignored; a positive pseudo-cost estimate counts
  // as one observation.
  for (const BranchDir &d : s_.dirs) {
    if (d.col < 0 || d.col >= n_) continue;
    const size_t j = static_cast<size_t>(d.col);
    prio_[j] = d.priority;
    dir_[j] = d.dir;
    if (d.down > 0.0) pcSum_[0][j] = d.down, pcCount_[0][j] = 1;
    if (d.up > 0.0) pcSum_[1][j] = d.up, pcCount_[1][j] = 1;
  }
  // Rows marked both ways are taken once; rows outside the user rows are ignored. Each starts free
  // in the LP.
  for (const std::vector<int> *marks : {&p.delayedRows, &p.modelCutRows})
    for (int i : *marks)
      if (i >= 0 && i < m.userRows && std::find(lazyRows_.begin(), lazyRows_.end(), i) == lazyRows_.end()) {
        lazyRows_.push_back(i);
        lp_.setRowBounds(i, {-kInf}, {kInf});
      }
  const double cutoff = p.dblControl(ca::kCutoff);
  // A cutoff of infinite magnitude means none; otherwise it is held in minimisation sense.
  if (std::fabs(cutoff) < kInf) cutoffZ_ = sense_ * cutoff;
  gapTarget_[0] = p.dblControl(ca::kGapNotifyRel);
  gapTarget_[1] = p.dblControl(ca::kGapNotifyAbs);
  gapTarget_[2] = p.dblControl(ca::kGapNotifyObj);
  gapTarget_[3] = p.dblControl(ca::kGapNotifyBound);
}

// Includes the model's offset; x is in engine columns.
double Search::objectiveZ(const std::vector<double> &x) const {
  double v = m_.offset;
  for (int j = 0; j < n_; ++j) v += m_.cost[static_cast<size_t>(j)] * x[static_cast<size_t>(j)];
  return sense_ * v;
}

// The smallest of the open nodes' bounds, the current node's and the incumbent; with nothing open
// and no incumbent the result is +infinity.
double Search::lowerZ() const {
  double lo = haveInc_ ? incZ_ : kInf;
  for (const Node &nd : open_) lo = std::min(lo, nd.bound);
  if (cur_) lo = std::min(lo, cur_->bound);
  return lo;
}

// Relative to the incumbent's magnitude. Example: incumbent 100 and lower bound 90 give 0.1; an
// incumbent of 0 with any positive difference gives infinity.
double Search::gapOf(double lower) const {
  if (!haveInc_) return kInf;
  double diff = std::max(0.0, incZ_ - lower);
  if (diff == 0.0) return 0.0;
  double denom = std::fabs(incZ_);
  return denom > 0.0 ? diff / denom : kInf;
}

bool Search::gapReached() {
  if (!haveInc_) return false;
  const double lo = lowerZ();
  // Either the absolute or the relative gap control is enough to stop.
  return incZ_ - lo <= p_.dblControl(ca::kMipAbsGap) || gapOf(lo) <= p_.dblControl(ca::kMipRelGap);
}

// Writes the running search's state where the getters read: the node's LP
// solution as the LP solution, the candidate (in preintsol) or the incumbent
// as the integer solution, and the attributes of the search.
void Search::publish() {
  SolveResults &res = p_.results;
  const size_t un = static_cast<size_t>(s_.ncols()), ur = static_cast<size_t>(s_.nrows());
  res.version = s_.version;
  res.haveLp = nodeHasLp_;
  res.haveDuals = false;
  // LP values are shown only once the node's LP is solved; before that haveLp is false.
  if (nodeHasLp_) {
    res.x = nodeUserX_;
    res.slack.assign(ur, 0.0);
    computeSlacks(s_, res.x.data(), res.slack.data());
    res.dual.assign(ur, 0.0);
    res.dj.assign(un, 0.0);
    // Duals are shown only for a model that was not reformulated; row duals are multiplied and
    // reduced costs divided by the scaling factors to return to user units.
    if (!m_.reformulated) {
      res.haveDuals = true;
      const std::vector<double> &rd = lp_.rowDual(), &cd = lp_.colDual();
      for (size_t i = 0; i < ur; ++i) res.dual[i] = rd[i] * sc_.rowFactor(static_cast<int>(i));
      for (size_t j = 0; j < un; ++j) res.dj[j] = cd[j] / sc_.colFactor(static_cast<int>(j));
    }
  }
  // A candidate shown to preintsol takes precedence over the incumbent.
  const std::vector<double> *mip = shownCandidate_ ? shownCandidate_ : (haveInc_ ? &inc_ : nullptr);
  res.haveMip = mip != nullptr;
  if (mip) {
    // Only the user columns are shown, multiplied by their factors back to user units.
    res.mipx.assign(mip->begin(), mip->begin() + static_cast<std::ptrdiff_t>(un));
    for (size_t j = 0; j < un; ++j) res.mipx[j] *= sc_.colFactor(static_cast<int>(j));
    res.mipslack.assign(ur, 0.0);
    computeSlacks(s_, res.mipx.data(), res.mipslack.data());
  }
  const double lo = lowerZ();
  p_.setIntAttrib(ca::kNodes, nodes_);
  p_.setIntAttrib(ca::kActiveNodes, static_cast<int64_t>(open_.size()));
  p_.setIntAttrib(ca::kCurrentNode, cur_ ? cur_->id : 0);
  p_.setIntAttrib(ca::kNodeDepth, cur_ ? cur_->depth : 0);
  p_.setIntAttrib(ca::kMipSolutions, solutions_);
  p_.setIntAttrib(ca::kSimplexIters, iterations_);
  p_.setIntAttrib(ca::kMipStatus, haveInc_ ? kMipSolution : kMipNoSolFound);
  p_.setDblAttrib(ca::kBestBound, sense_ * lo);
  p_.setDblAttrib(ca::kMipObjVal, mip ? sense_ * objectiveZ(*mip) : 0.0);
  p_.setDblAttrib(ca::kLpObjVal, nodeHasLp_ ? sense_ * nodeZ_ : 0.0);
  p_.setDblAttrib(ca::kMipRelGapAttr, haveInc_ ? gapOf(lo) : kInf);
  p_.setDblAttrib(ca::kSolveTime, elapsed());
}

// Fires `event` with the node's state readable and the node's functions
// (cuts, branching) acting on the search.
template <class F, class Call>
void Search::fire(int event, Call &&call) {
  // Without callbacks for the event nothing is published, so the cost of publish is paid only when
  // someone reads it.
  if (p_.callbacks.empty(event)) return;
  publish();
  // Clears p.node on every exit, including an Error thrown by a callback or by the version check
  // below.
  struct Reset {
    Problem &p;
    ~Reset() { p.node = nullptr; }
  } reset{p_};
  p_.node = &access_;
  {
    CallbackScope in(p_);
    fireCallbacks<F>(p_.callbacks, event, call);
  }
  // Any change to the problem made by a callback ends the solve with an error.
  if (p_.store.version != version_) fail(kErrGeneric, "The problem was changed by a callback during the solve");
}

bool Search::stopRequested() {
  // The first reason recorded is kept; when several hold at once, the order of the tests below
  // decides which is reported.
  if (stopReason_) return true;
  if (int r = p_.interruptReason.load()) stopReason_ = r;
  else if (sigintFlag().load()) stopReason_ = kStopCtrlC;
  else if (userStop_) stopReason_ = kStopUser;
  else if (elapsed() >= p_.dblControl(ca::kTimeLimit)) stopReason_ = kStopTimeLimit;
  else if (nodes_ >= p_.intControl(ca::kMaxNodes)) stopReason_ = kStopNodeLimit;
  else if (solutions_ >= p_.intControl(ca::kMipSolLimit)) stopReason_ = kStopSolLimit;
  if (stopReason_) return true;
  bool stop = false;
  // checktime runs only when no other reason stopped the search; any nonzero return from any
  // callback stops it.
  fire<ZRNXchecktimecb>(kCb_checktime, [&](ZRNXchecktimecb f, void *d) { stop = f(&p_, d) != 0 || stop; });
  if (stop) stopReason_ = kStopUser;
  return stopReason_ != 0;
}

void Search::logLine(bool force) {
  // Throttled by node count unless forced.
  if (!force && nodes_ - lastLogNodes_ < kLogEveryNodes) return;
  lastLogNodes_ = nodes_;
  auto emit = [&](const std::string &line) {
    if (p_.intControl(ca::kOutput)) say(kMsgInfo, line);
    fire<ZRNXmiplogcb>(kCb_miplog, [&](ZRNXmiplogcb f, void *d) {
      // A nonzero return from miplog is acted on by the next stopRequested.
      if (f(&p_, d) != 0) userStop_ = true;
    });
  };
  if (!logHeader_) {
    logHeader_ = true;
    emit("Branch-and-bound of the library:      nodes       open      best bound   best solution       gap     time");
  }
  const double lo = lowerZ();
  char buf[200];
  char sol[32] = "-", gap[32] = "-";
  if (haveInc_) {
    std::snprintf(sol, sizeof sol, "%15.8g", sense_ * incZ_);
    // The gap shown is capped at 999.99%.
    std::snprintf(gap, sizeof gap, "%8.2f%%", 100.0 * std::min(gapOf(lo), 9.9999));
  }
  // The 38 blank columns line the values up under the header's titles.
  std::snprintf(buf, sizeof buf, "%38s %10lld %10zu %15.8g %15s %9s %7.1fs", "", static_cast<long long>(nodes_),
                open_.size(), lo <= -kInf ? -kInf : sense_ * lo, sol, gap, elapsed());
  emit(buf);
}

// gapnotify fires once one of its targets is met; the callbacks may set new
// targets, and a met target they leave unchanged is switched off.
void Search::gapNotify() {
  if (!haveInc_ || p_.callbacks.empty(kCb_gapnotify)) return;
  const double lo = lowerZ();
  const double inc = sense_ * incZ_, bound = sense_ * lo;
  // The four tests: relative gap, absolute gap, incumbent objective at or better than target 2 in
  // the user's sense, and best bound at or past target 3.
  bool met[4] = {gapTarget_[0] >= 0.0 && gapOf(lo) <= gapTarget_[0],
                 gapTarget_[1] >= 0.0 && incZ_ - lo <= gapTarget_[1],
                 std::fabs(gapTarget_[2]) < kInf && sense_ * inc <= sense_ * gapTarget_[2],
                 std::fabs(gapTarget_[3]) < kInf && sense_ * bound >= sense_ * gapTarget_[3]};
  if (!met[0] && !met[1] && !met[2] && !met[3]) return;
  double t[4] = {gapTarget_[0], gapTarget_[1], gapTarget_[2], gapTarget_[3]};
  fire<ZRNXgapnotifycb>(kCb_gapnotify, [&](ZRNXgapnotifycb f, void *d) { f(&p_, d, &t[0], &t[1], &t[2], &t[3]); });
  const double off[4] = {-1.0, -1.0, kInf, kInf};
  // A met target that the callbacks left as it was is switched off. Example: relative target 0.05
  // met and returned as 0.05 becomes -1.
  for (int k = 0; k < 4; ++k) gapTarget_[k] = met[k] && t[k] == gapTarget_[k] ? off[k] : t[k];
}

// Puts the kept-out rows that the node's LP solution violates into the LP
// (for every node from now on); true when there were such rows.
bool Search::activateLazyRows() {
  const std::vector<double> &act = lp_.rowActivity();
  bool any = false;
  // k advances only when no row is erased, since erasing moves the next row to position k.
  for (size_t k = 0; k < lazyRows_.size();) {
    const size_t i = static_cast<size_t>(lazyRows_[k]);
    const double lo = m_.rowlb[i], hi = m_.rowub[i], a = act[i];
    // Same relative tolerance as takePendingCuts uses for cuts.
    const double tol = feasTol_ * std::max(1.0, std::fabs(a));
    if (a < lo - tol || a > hi + tol) {
      lp_.setRowBounds(static_cast<int>(i), {lo}, {hi});
      lazyRows_.erase(lazyRows_.begin() + static_cast<std::ptrdiff_t>(k));
      any = true;
    } else {
      ++k;
    }
  }
  return any;
}

// Coefficients are multiplied by the column factors to act on the engine's scaled columns, and
// repeated columns are merged. The row goes in free; applyNode gives it its bounds at the nodes
// that list it. The result indexes cuts_, not the LP.
int Search::addCutRow(const CutRow &r, PoolCut *from) {
  std::vector<MatEntry> e;
  for (size_t k = 0; k < r.cols.size(); ++k) {
    const int c = r.cols[k];
    auto it = std::find_if(e.begin(), e.end(), [c](const MatEntry &x) { return x.col == c; });
    const double v = r.vals[k] * sc_.colFactor(c);
    if (it != e.end()) it->val += v;
    else e.push_back({c, v});
  }
  const double lo = r.sense == 'L' ? -kInf : r.rhs, hi = r.sense == 'G' ? kInf : r.rhs;
  const int row = lp_.addRow(-kInf, kInf, e);  // active only at the nodes that hold it
  cuts_.push_back({row, lo, hi, from});
  return static_cast<int>(cuts_.size()) - 1;
}

// Puts the cuts the callbacks added into the node's LP; true when the LP
// must be solved again: a cut cuts off its solution, or cuts were dropped.
bool Search::takePendingCuts(Node &nd) {
  // The LP's current solution, in engine units; activities below are converted to user units to
  // match the cut's rhs.
  const std::vector<double> &x = lp_.x();
  bool resolve = droppedCuts_;
  for (auto &[row, from] : pendingCuts_) {
    int c = addCutRow(row, from);
    const CutRecord &r = cuts_[static_cast<size_t>(c)];
    // The row is bounded at once (addCutRow adds it free) and joins the node's list, so applyNode
    // keeps it for the node's children.
    lp_.setRowBounds(r.lpRow, {r.lo}, {r.hi});
    nd.cuts.push_back(c);
    // Without a solved LP (cuts added in prenode) there is nothing to test against, so a solve is
    // asked for.
    if (!nodeHasLp_ || x.size() < static_cast<size_t>(n_)) {
      resolve = true;
      continue;
    }
    double a = 0.0;
    for (size_t k = 0; k < row.cols.size(); ++k)
      a += row.vals[k] * x[static_cast<size_t>(row.cols[k])] * sc_.colFactor(row.cols[k]);
    const double tol = feasTol_ * std::max(1.0, std::fabs(a));
    if (a < r.lo - tol || a > r.hi + tol) resolve = true;
  }
  // The queue and the drop flag are cleared whatever was found.
  pendingCuts_.clear();
  droppedCuts_ = false;
  return resolve;
}

// Bounds are rebuilt from the root at every node; path entries only tighten, taking the largest
// lower and smallest upper bound.
void Search::applyNode(const Node &nd, bool plunged) {
  lb_ = rootLb_;
  ub_ = rootUb_;
  for (const BoundSet &b : nd.path) {
    const size_t j = static_cast<size_t>(b.col);
    lb_[j] = std::max(lb_[j], b.lb);
    ub_[j] = std::min(ub_[j], b.ub);
  }
  lp_.setColBounds(lb_, ub_);
  if (!cuts_.empty()) {
    std::vector<double> lo(cuts_.size(), -kInf), hi(cuts_.size(), kInf);
    for (int c : nd.cuts) {
      lo[static_cast<size_t>(c)] = cuts_[static_cast<size_t>(c)].lo;
      hi[static_cast<size_t>(c)] = cuts_[static_cast<size_t>(c)].hi;
    }
    // The cut rows are set as one block starting at baseRows_, one value per record in cuts_
    // order: free unless the node holds the cut.
    lp_.setRowBounds(baseRows_, lo, hi);
  }
  // A plunge goes on from the basis the engine holds (its parent's).
  if (!plunged && nd.basis) lp_.setBasis(nd.basis->cols, nd.basis->rows);
}

// Solves the node's LP; false when the node is done with (infeasible, cut
// off, stopped).  z: the LP's objective (minimisation sense).
bool Search::solveNodeLp(Node &nd, double &z) {
  nodeHasLp_ = false;
  // Crossed bounds are caught before any LP is solved and reported as an infeasible node.
  for (size_t j = 0; j < lb_.size(); ++j)
    if (lb_[j] > ub_[j] + feasTol_) {
      fire<ZRNXinfnodecb>(kCb_infnode, [&](ZRNXinfnodecb f, void *d) { f(&p_, d); });
      return false;
    }
  const double tl = p_.dblControl(ca::kTimeLimit);
  // The LP gets what is left of the time limit.
  NodeLp::Outcome o = lp_.solve(tl >= kInf ? kInf : tl - elapsed());
  iterations_ += o.iterations;
  switch (o.status) {
    case EngineStatus::Optimal: break;
    case EngineStatus::Infeasible:
      fire<ZRNXinfnodecb>(kCb_infnode, [&](ZRNXinfnodecb f, void *d) { f(&p_, d); });
      return false;
    case EngineStatus::Unbounded:
      unbounded_ = true;
      return false;
    case EngineStatus::Stopped:
      stopReason_ = o.stopReason == kStopIterLimit ? kStopIterLimit : o.stopReason;
      return false;
    default:
      failure_ = "The engine failed to solve the LP of node " + std::to_string(nd.id);
      return false;
  }
  z = sense_ * o.objective;
  nodeZ_ = z;
  nodeHasLp_ = true;
  const std::vector<double> &x = lp_.x();
  // The first userCols_ engine values, multiplied by the column factors into user units.
  nodeUserX_.assign(x.begin(), x.begin() + userCols_);
  for (int j = 0; j < userCols_; ++j) nodeUserX_[static_cast<size_t>(j)] *= sc_.colFactor(j);
  // A node's bound is never lowered by its own LP.
  nd.bound = std::max(nd.bound, z);
  // The first solve of a child adds one pseudo-cost observation. Example: parent z 10, child z 13,
  // distance 0.4 adds 7.5.
  if (nd.pcCol >= 0 && nd.pcDist > 0.0) {
    const int k = nd.pcUp ? 1 : 0;
    pcSum_[k][static_cast<size_t>(nd.pcCol)] += std::max(0.0, z - nd.parentZ) / nd.pcDist;
    ++pcCount_[k][static_cast<size_t>(nd.pcCol)];
    nd.pcCol = -1;
  }
  return true;
}

std::vector<Candidate> Search::fractional() const {
  std::vector<Candidate> out;
  const std::vector<double> &x = lp_.x();
  for (int j = 0; j < n_; ++j) {
    const size_t u = static_cast<size_t>(j);
    const char t = kind_[u];
    if (t == 'C') continue;
    const double v = x[u];
    bool integral = t == 'I' || t == 'R';
    // S and R columns not yet on (positive threshold, lower bound below it, upper bound above 0).
    if ((t == 'S' || t == 'R') && thr_[u] > 0.0 && lb_[u] < thr_[u] - intTol_ && ub_[u] > 0.0) {
      // Not yet on: 0 or at least the threshold.
      if (v > intTol_ && v < thr_[u] - intTol_) {
        // A value strictly between 0 and the threshold branches to off (ub 0) or on (lb at the
        // threshold). Example: threshold 5, value 2 gives distances 2 and 3.
        out.push_back({j, 0.0, thr_[u], v, thr_[u] - v, v});
        continue;
      }
      // A value at 0 is off and needs no branching; values at or above the threshold go on to the
      // integrality test (for R only).
      if (v <= intTol_) continue;
    }
    if (!integral) continue;
    const double f = v - std::floor(v);
    // Example: v = 3.3 gives branches ub 3 and lb 4, with distances 0.3 and 0.7.
    if (f > intTol_ && f < 1.0 - intTol_) out.push_back({j, std::floor(v), std::ceil(v), f, 1.0 - f, v});
  }
  return out;
}

// Strong branching for the candidates without pseudo-costs: each branch's
// LP solved with a few dual simplex iterations from the node's basis.
void Search::strongBranch(std::vector<Candidate> &cands) {
  std::vector<int> cs, rs;
  if (!lp_.getBasis(cs, rs)) return;
  const std::vector<double> keepLb = lb_, keepUb = ub_;
  const double z0 = nodeZ_;
  int done = 0;
  for (const Candidate &c : cands) {
    const size_t j = static_cast<size_t>(c.col);
    // Columns with both pseudo-costs are skipped, and after kStrongCandidates columns the rest are
    // too.
    if ((pcCount_[0][j] > 0 && pcCount_[1][j] > 0) || done >= kStrongCandidates) continue;
    ++done;
    for (int up = 0; up < 2; ++up) {
      // Only the missing direction is tried.
      if (pcCount_[up][j] > 0) continue;
      if (up) lb_[j] = std::max(lb_[j], c.upLb);
      else ub_[j] = std::min(ub_[j], c.downUb);
      lp_.setColBounds(lb_, ub_);
      NodeLp::Outcome o = lp_.solve(kInf, kStrongIterations);
      iterations_ += o.iterations;
      double dz = 0.0;
      // A run stopped by the iteration limit still gives a usable bound; an infeasible branch
      // counts as a gain of 10 * max(1, |z0|).
      if (o.status == EngineStatus::Optimal || (o.status == EngineStatus::Stopped && o.stopReason == kStopIterLimit))
        dz = std::max(0.0, sense_ * o.objective - z0);
      else if (o.status == EngineStatus::Infeasible)
        dz = std::max(1.0, std::fabs(z0)) * 10.0;
      else
        dz = 0.0;
      const double dist = up ? c.upDist : c.downDist;
      // The distance is floored at 1e-6 so that a tiny distance cannot divide by zero.
      pcSum_[up][j] += dz / std::max(dist, 1e-6);
      ++pcCount_[up][j];
      // Bounds and basis are restored after each branch, so every trial starts from the node
      // itself.
      lb_ = keepLb;
      ub_ = keepUb;
      lp_.setColBounds(lb_, ub_);
      lp_.setBasis(cs, rs);
    }
  }
  // Later steps read lp_.x(), so the node's own solution is recomputed after any trial.
  if (done > 0) {
    // Back to the node's own solution for what follows.
    NodeLp::Outcome o = lp_.solve(kInf);
    iterations_ += o.iterations;
  }
}

Candidate Search::choose(std::vector<Candidate> &cands) {
  int best = kMaxPriority + 1;
  for (const Candidate &c : cands) best = std::min(best, prio_[static_cast<size_t>(c.col)]);
  // Only the candidates of the smallest priority value are kept.
  cands.erase(std::remove_if(cands.begin(), cands.end(),
                             [&](const Candidate &c) { return prio_[static_cast<size_t>(c.col)] != best; }),
              cands.end());
  strongBranch(cands);
  double avg[2];
  // The average pseudo-cost over all columns with observations in each direction, or 1 when there
  // are none, stands in for columns without their own.
  for (int k = 0; k < 2; ++k) {
    double sum = 0.0;
    int cnt = 0;
    for (int j = 0; j < n_; ++j)
      if (pcCount_[k][static_cast<size_t>(j)] > 0) {
        sum += pcSum_[k][static_cast<size_t>(j)] / pcCount_[k][static_cast<size_t>(j)];
        ++cnt;
      }
    avg[k] = cnt ? sum / cnt : 1.0;
  }
  const Candidate *pick = &cands.front();
  double bestScore = -1.0;
  for (const Candidate &c : cands) {
    const size_t j = static_cast<size_t>(c.col);
    double pc[2];
    for (int k = 0; k < 2; ++k) pc[k] = pcCount_[k][j] ? pcSum_[k][j] / pcCount_[k][j] : avg[k];
    // The product of the two estimated gains, each floored at 1e-6. Example: pseudo-costs 2 down
    // and 1 up, distances 0.3 and 0.7 give 0.6 * 0.7 = 0.42. On a tie the first candidate stays.
    const double score = std::max(pc[0] * c.downDist, 1e-6) * std::max(pc[1] * c.upDist, 1e-6);
    if (score > bestScore) {
      bestScore = score;
      pick = &c;
    }
  }
  return *pick;
}

// Branch 0 is the down branch (a 'U' bound) and branch 1 the up branch (an 'L' bound), with values
// in user units. The object registers itself as a live handle but is not caller-owned.
std::unique_ptr<zrnx_branchobj> Search::candidateObject(const Candidate &c, bool upFirst) const {
  auto bo = std::make_unique<zrnx_branchobj>();
  bo->prob = &p_;
  bo->original = c.col < userCols_ ? 1 : 0;
  bo->preferred = upFirst ? 1 : 0;
  const double f = sc_.colFactor(c.col);
  bo->branches.resize(2);
  bo->branches[0].bndtype = {'U'};
  bo->branches[0].bndcol = {c.col};
  bo->branches[0].bndval = {c.downUb * f};
  bo->branches[1].bndtype = {'L'};
  bo->branches[1].bndcol = {c.col};
  bo->branches[1].bndval = {c.upLb * f};
  return bo;
}

// The branches of a user's branching object, in the search's columns and
// units; false (and a warning) when the object cannot be branched on.
bool Search::branchesOfObject(const zrnx_branchobj &bo, std::vector<ChildSpec> &out, int &first) {
  // Bound columns may reach all engine columns unless the object is original; row columns must
  // always be user columns.
  const int limit = bo.original ? userCols_ : n_;
  std::string why = branchObjectProblem(bo);
  for (size_t b = 0; b < bo.branches.size() && why.empty(); ++b) {
    const BoBranch &br = bo.branches[b];
    for (size_t k = 0; k < br.bndcol.size() && why.empty(); ++k) {
      const int c = br.bndcol[k];
      const char t = k < br.bndtype.size() ? br.bndtype[k] : '?';
      if (c < 0 || c >= limit || (t != 'L' && t != 'U' && t != 'B') || k >= br.bndval.size() ||
          std::isnan(br.bndval[k]))
        why = "bound " + std::to_string(k) + " of branch " + std::to_string(b) + " is not valid";
    }
    for (const CutRow &r : br.rows)
      for (int c : r.cols)
        if (c < 0 || c >= userCols_) why = "a row of branch " + std::to_string(b) + " has a column out of range";
  }
  if (!why.empty()) {
    say(kMsgWarning, "A branching object was not used (" + why + "); the search branches on its own");
    return false;
  }
  // out is cleared only after every check has passed, so a rejected object leaves the caller's
  // branches as they were.
  out.clear();
  for (const BoBranch &br : bo.branches) {
    ChildSpec cs;
    for (size_t k = 0; k < br.bndcol.size(); ++k) {
      const int c = br.bndcol[k];
      const double v = br.bndval[k] / sc_.colFactor(c);
      const char t = br.bndtype[k];
      // 'U' gives [-inf, v], 'L' gives [v, inf] and 'B' fixes the column at v; values are divided
      // by the factors into engine units.
      cs.bounds.push_back({c, t == 'U' ? -kInf : v, t == 'L' ? kInf : v});
    }
    // The rows and pool cuts become cut records now, each in its own branch only.
    for (const CutRow &r : br.rows) cs.cuts.push_back(addCutRow(r, nullptr));
    for (PoolCut *pc : br.cuts)
      if (pc) cs.cuts.push_back(addCutRow(pc->row, pc));
    out.push_back(std::move(cs));
  }
  // A preferred branch outside the range falls back to branch 0.
  first = bo.preferred >= 0 && bo.preferred < static_cast<int>(out.size()) ? bo.preferred : 0;
  return true;
}

std::vector<Node> Search::makeChildren(Node &nd, double z, const Candidate &c) {
  const size_t j = static_cast<size_t>(c.col);
  // A directive decides; otherwise the nearer side goes first. Example: v = 3.7 has upDist 0.3 <
  // 0.7, so up first.
  bool upFirst = dir_[j] == 'U' || (dir_[j] != 'D' && c.upDist < c.downDist);
  std::vector<ChildSpec> specs(2);
  specs[0].bounds.push_back({c.col, -kInf, c.downUb});
  specs[1].bounds.push_back({c.col, c.upLb, kInf});
  int first = upFirst ? 1 : 0;

  // What replaces the search's decision, in increasing precedence: the
  // branching object of smallest priority stored by a callback of this node
  // (when its priority is not above the column's) and the object that the
  // chgbranchobject callbacks return.
  std::unique_ptr<zrnx_branchobj> stored;
  if (!p_.storedBranchObjects.empty()) {
    auto best = std::min_element(p_.storedBranchObjects.begin(), p_.storedBranchObjects.end(),
                                 [](const auto &a, const auto &b) { return a->priority < b->priority; });
    // Stored objects are all cleared after the pick; the one of smallest priority value (the first
    // on ties) is used only when its priority is not above the column's.
    if ((*best)->priority <= prio_[j]) stored = std::move(*best);
    p_.storedBranchObjects.clear();
    // An invalid stored object is dropped and the search's own branches stay.
    if (stored && !branchesOfObject(*stored, specs, first)) stored.reset();
  }
  if (!p_.callbacks.empty(kCb_chgbranchobject)) {
    // The callbacks see the decision as it stands (the stored object, else
    // the search's own); the candidate stays the search's.
    std::unique_ptr<zrnx_branchobj> candidate = stored ? nullptr : candidateObject(c, upFirst);
    zrnx_branchobj *shown = stored ? stored.get() : candidate.get();
    std::unique_ptr<zrnx_branchobj> replaced;
    fire<ZRNXchgbranchobjectcb>(kCb_chgbranchobject, [&](ZRNXchgbranchobjectcb f, void *d) {
      void *out = nullptr;
      f(&p_, d, shown, &out);
      // Returning null or the object shown keeps the decision; a replacement becomes what the next
      // callback is shown.
      if (!out || out == shown) return;
      // Ownership passes to the search here; an earlier replacement is destroyed when replaced is
      // reassigned.
      std::unique_ptr<zrnx_branchobj> taken = takeBranchObject(out);
      if (!taken) {
        say(kMsgWarning, "chgbranchobject returned a handle that is not a branching object; it is ignored");
        return;
      }
      replaced = std::move(taken);
      shown = replaced.get();
    });
    // An invalid replacement leaves the branches as they stood before the callbacks.
    if (replaced) branchesOfObject(*replaced, specs, first);
  }
  // Bounds and pool cuts set for the branching of this node go into every
  // branch (a single child with only them would not cut off the node's LP
  // solution, and the search would never end).
  for (ChildSpec &cs : specs) {
    for (size_t k = 0; k < branchBounds_.bndcol.size(); ++k) {
      const int col = branchBounds_.bndcol[k];
      const double v = branchBounds_.bndval[k] / sc_.colFactor(col);
      const char t = branchBounds_.bndtype[k];
      cs.bounds.push_back({col, t == 'U' ? -kInf : v, t == 'L' ? kInf : v});
    }
    for (PoolCut *pc : branchCuts_)
      if (pc) cs.cuts.push_back(addCutRow(pc->row, pc));
  }
  branchBounds_ = BoBranch{};
  branchCuts_.clear();

  // One basis shared by every child; null when the engine has none to give.
  auto basis = std::make_shared<Basis>();
  std::shared_ptr<const Basis> shared;
  if (lp_.getBasis(basis->cols, basis->rows)) shared = basis;
  std::vector<Node> kids;
  const int nb = static_cast<int>(specs.size());
  for (int k = 0; k < nb; ++k) {
    // Example: two branches with first = 1 are made in the order 1, 0.
    const int b = (first + k) % nb;  // the branch to explore first comes first
    Node ch;
    ch.id = ++nextId_;
    ch.parent = nd.id;
    ch.depth = nd.depth + 1;
    ch.branch = b;
    ch.bound = z;
    ch.path = nd.path;
    ch.path.insert(ch.path.end(), specs[static_cast<size_t>(b)].bounds.begin(),
                   specs[static_cast<size_t>(b)].bounds.end());
    ch.cuts = nd.cuts;
    ch.cuts.insert(ch.cuts.end(), specs[static_cast<size_t>(b)].cuts.begin(),
                   specs[static_cast<size_t>(b)].cuts.end());
    ch.basis = shared;
    // The pseudo-cost update is kept only for a branch that is exactly the single bound on the
    // chosen column; added bounds or a branching object switch it off.
    if (specs[static_cast<size_t>(b)].bounds.size() == 1 && specs[static_cast<size_t>(b)].bounds[0].col == c.col) {
      ch.pcCol = c.col;
      ch.pcUp = specs[static_cast<size_t>(b)].bounds[0].lb > -kInf;
      ch.pcDist = ch.pcUp ? c.upDist : c.downDist;
      ch.parentZ = z;
    }
    kids.push_back(std::move(ch));
  }
  // newnode fires after every child exists, once per child in the order made.
  for (const Node &ch : kids)
    fire<ZRNXnewnodecb>(kCb_newnode, [&](ZRNXnewnodecb f, void *d) {
      f(&p_, d, static_cast<int>(ch.parent), static_cast<int>(ch.id), ch.branch);
    });
  return kids;
}

std::vector<Node> Search::processNode(Node &nd, bool plunged) {
  cur_ = &nd;
  ++nodes_;
  nodeHasLp_ = false;
  // The state callbacks fill in is reset at each node, so nothing from an earlier node carries
  // over.
  p_.storedBranchObjects.clear();
  pendingCuts_.clear();
  droppedCuts_ = false;
  branchBounds_ = BoBranch{};
  branchCuts_.clear();
  applyNode(nd, plunged);

  int infeasible = 0;
  fire<ZRNXprenodecb>(kCb_prenode, [&](ZRNXprenodecb f, void *d) { f(&p_, d, &infeasible); });
  if (infeasible) return {};

  double z = 0.0;
  // Its result is not needed: the LP is solved next anyway.
  takePendingCuts(nd);  // cuts added in prenode
  for (int round = 0;; ++round) {
    if (!solveNodeLp(nd, z)) return {};
    if (cutsOff(z)) {
      cutoffPruned_ = true;
      fire<ZRNXnodecutoffcb>(kCb_nodecutoff, [&](ZRNXnodecutoffcb f, void *d) { f(&p_, d, static_cast<int>(nd.id)); });
      return {};
    }
    if (activateLazyRows()) {
      --round;  // each row comes in once: this ends
      continue;
    }
    fire<ZRNXnodelpsolvedcb>(kCb_nodelpsolved, [&](ZRNXnodelpsolvedcb f, void *d) { f(&p_, d); });
    infeasible = 0;
    fire<ZRNXoptnodecb>(kCb_optnode, [&](ZRNXoptnodecb f, void *d) { f(&p_, d, &infeasible); });
    if (infeasible) return {};
    // Cuts from nodelpsolved or optnode that cut off the solution, or dropped cuts, send the node
    // round again.
    if (takePendingCuts(nd) && round < kMaxCutRounds) continue;
    std::vector<Candidate> cands = fractional();
    if (cands.empty()) {
      // An integral LP solution: the node is done with, whether the
      // candidate is taken or rejected, unless preintsol added cuts.
      bool rejected = false;
      // The rejection flag is not needed: either way the node ends unless preintsol added cuts.
      tryCandidate(lp_.x(), kSolNodeLp, &rejected);
      if (takePendingCuts(nd) && round < kMaxCutRounds) continue;
      return {};
    }
    // The rounding heuristic may improve the cutoff, so the cutoff test is repeated after it.
    roundingHeuristic();
    if (takePendingCuts(nd) && round < kMaxCutRounds) continue;
    if (cutsOff(z)) {
      cutoffPruned_ = true;
      fire<ZRNXnodecutoffcb>(kCb_nodecutoff, [&](ZRNXnodecutoffcb f, void *d) { f(&p_, d, static_cast<int>(nd.id)); });
      return {};
    }
    // At the root only: the solution, reduced costs in minimisation sense and objective are kept
    // for reducedCostFixing.
    if (nd.id == 1) {
      rootX_ = lp_.x();
      rootDj_ = lp_.colDual();
      for (double &d : rootDj_) d *= sense_;
      rootZ_ = z;
      reducedCostFixing();
    }
    Candidate c = choose(cands);
    return makeChildren(nd, z, c);
  }
}

// Checks against the model's bounds, not the node's; rows are only the model rows, not cut rows.
bool Search::feasible(const std::vector<double> &x) const {
  for (int j = 0; j < n_; ++j) {
    const size_t u = static_cast<size_t>(j);
    const double v = x[u];
    const char t = kind_[u];
    // S and R columns at 0 are off and accepted; otherwise their lower bound is at least the
    // threshold.
    if ((t == 'S' || t == 'R') && std::fabs(v) <= intTol_) continue;
    const double lo = (t == 'S' || t == 'R') ? std::max(m_.collb[u], thr_[u]) : m_.collb[u];
    if (v < lo - feasTol_ || v > m_.colub[u] + feasTol_) return false;
    if ((t == 'I' || t == 'R') && std::fabs(v - std::round(v)) > intTol_) return false;
  }
  for (int i = 0; i < baseRows_; ++i) {
    double a = 0.0;
    for (const MatEntry &e : m_.rows[static_cast<size_t>(i)]) a += e.val * x[static_cast<size_t>(e.col)];
    const double tol = feasTol_ * std::max(1.0, std::fabs(a));
    if (a < m_.rowlb[static_cast<size_t>(i)] - tol || a > m_.rowub[static_cast<size_t>(i)] + tol) return false;
  }
  return true;
}

// A candidate solution (engine columns): preintsol may reject it or set a
// new cutoff; taken, it becomes the incumbent and intsol fires.
bool Search::tryCandidate(const std::vector<double> &x, int soltype, bool *rejected) {
  const double z = objectiveZ(x);
  // No callback fires for a candidate the cutoff already excludes.
  if (cutsOff(z)) return false;  // the incumbent, if any, is at least as good
  std::vector<double> cand(x.begin(), x.begin() + n_);
  int reject = 0;
  // preintsol sees the cutoff in the user's sense; no cutoff is shown as an infinite one.
  double cutoff = cutoffZ_ >= kInf ? sense_ * kInf : sense_ * cutoffZ_;
  const double before = cutoff;
  shownCandidate_ = &cand;
  struct Unshow {
    const std::vector<double> *&p;
    ~Unshow() { p = nullptr; }
  } unshow{shownCandidate_};
  fire<ZRNXpreintsolcb>(kCb_preintsol,
                        [&](ZRNXpreintsolcb f, void *d) { f(&p_, d, soltype, &reject, &cutoff); });
  shownCandidate_ = nullptr;
  // A changed cutoff that is a number replaces the search's; an infinite one removes it.
  if (cutoff != before && !std::isnan(cutoff)) cutoffZ_ = std::fabs(cutoff) >= kInf ? kInf : sense_ * cutoff;
  if (rejected) *rejected = reject != 0;
  if (reject) return false;
  inc_ = std::move(cand);
  incZ_ = z;
  haveInc_ = true;
  // A taken candidate is also the new cutoff when it is lower.
  cutoffZ_ = std::min(cutoffZ_, z);
  ++solutions_;
  reducedCostFixing();
  fire<ZRNXintsolcb>(kCb_intsol, [&](ZRNXintsolcb f, void *d) { f(&p_, d); });
  logLine(true);
  gapNotify();
  return true;
}

// An integer column at a bound in the root's LP solution, with reduced cost
// d > 0 (for moving away from the bound), cannot move more than
// (cutoff - root objective) / d in any solution that beats the cutoff: its
// root bounds (those of every node) are tightened to that.
void Search::reducedCostFixing() {
  // Runs only after the root is solved, with a finite cutoff strictly below the last one used;
  // fixedAt_ is updated even when room turns out negative.
  if (rootX_.empty() || cutoffZ_ >= kInf || cutoffZ_ >= fixedAt_) return;
  fixedAt_ = cutoffZ_;
  const double room = cutoffZ_ - rootZ_;
  if (room < 0.0) return;
  const double optTol = p_.dblControl(ca::kDualFeasTol);
  for (int j = 0; j < n_; ++j) {
    const size_t u = static_cast<size_t>(j);
    if (kind_[u] != 'I') continue;
    const double d = rootDj_[u], v = rootX_[u];
    // Example: d = 2, room 5, column at lower bound 0 gives upper bound min(ub, floor(2.5)) = 2.
    if (d > optTol && rootLb_[u] > -kInf && std::fabs(v - rootLb_[u]) <= intTol_)
      rootUb_[u] = std::min(rootUb_[u], rootLb_[u] + std::floor(room / d + intTol_));
    else if (d < -optTol && rootUb_[u] < kInf && std::fabs(v - rootUb_[u]) <= intTol_)
      rootLb_[u] = std::max(rootLb_[u], rootUb_[u] - std::floor(room / -d + intTol_));
  }
}

// Rounds the node's LP solution (integers to the nearest, semi-continuous
// columns to off or their threshold); a point feasible for the model is a
// candidate.
void Search::roundingHeuristic() {
  std::vector<double> x = lp_.x();
  x.resize(static_cast<size_t>(n_));
  for (int j = 0; j < n_; ++j) {
    const size_t u = static_cast<size_t>(j);
    const char t = kind_[u];
    // Below half the threshold goes off, otherwise on. Example: threshold 4 rounds 1.5 to 0 and
    // 2.5 to 4.
    if ((t == 'S' || t == 'R') && thr_[u] > 0.0 && x[u] < thr_[u]) x[u] = x[u] < thr_[u] / 2 ? 0.0 : thr_[u];
    if (t == 'I' || t == 'R') x[u] = std::round(x[u]);
    // Clamped to the node's bounds after rounding.
    x[u] = std::min(std::max(x[u], lb_[u]), ub_[u]);
  }
  if (!feasible(x)) return;
  // A point no better than the incumbent is not offered to preintsol.
  if (haveInc_ && objectiveZ(x) >= incZ_) return;
  tryCandidate(x, kSolRounded);
}

// The user's solutions (ZRNXaddmipsol): the given columns fixed, the others
// from an LP; an integral feasible point is a candidate.
void Search::userSolutions() {
  const std::vector<MipStart> &starts = p_.results.mipStarts;
  if (starts.empty()) return;
  for (const MipStart &st : starts) {
    lb_ = rootLb_;
    ub_ = rootUb_;
    for (size_t k = 0; k < st.vals.size(); ++k) {
      // Without column indices the values are taken by position.
      const int c = st.cols.empty() ? static_cast<int>(k) : st.cols[k];
      if (c < 0 || c >= userCols_) continue;
      double v = st.vals[k] / sc_.colFactor(c);
      // Values of non-continuous columns are rounded before the column is fixed.
      if (kind_[static_cast<size_t>(c)] != 'C') v = std::round(v);
      lb_[static_cast<size_t>(c)] = ub_[static_cast<size_t>(c)] = v;
    }
    lp_.setColBounds(lb_, ub_);
    NodeLp::Outcome o = lp_.solve(kInf);
    iterations_ += o.iterations;
    int status = kUserSolInfeasible;
    // Anything other than an optimal, integral and feasible LP result reports the start as
    // infeasible.
    if (o.status == EngineStatus::Optimal && fractional().empty() && feasible(lp_.x())) {
      const double z = objectiveZ(lp_.x());
      bool rejected = false;
      if (haveInc_ && z >= incZ_) status = kUserSolNotBetter;
      else if (tryCandidate(lp_.x(), kSolUser, &rejected)) status = kUserSolBest;
      else status = rejected ? kUserSolRejected : kUserSolNotBetter;
    }
    const char *name = st.name.c_str();
    fire<ZRNXusersolnotifycb>(kCb_usersolnotify,
                              [&](ZRNXusersolnotifycb f, void *d) { f(&p_, d, name, status); });
  }
  // The root bounds are restored for the search that follows.
  lb_ = rootLb_;
  ub_ = rootUb_;
  lp_.setColBounds(lb_, ub_);
}

EngineResult Search::run() {
  EngineResult r;
  userSolutions();
  Node root;
  Node current = root;
  bool haveCurrent = true, plunged = false;
  bool complete = false, gapStop = false;
  while (true) {
    if (!haveCurrent) {
      if (open_.empty()) {
        complete = true;
        break;
      }
      std::pop_heap(open_.begin(), open_.end(), heapLess);
      current = std::move(open_.back());
      open_.pop_back();
      plunged = false;
    }
    haveCurrent = false;
    // A node whose bound cannot beat the cutoff is dropped without an LP; the callbacks see it as
    // the current node.
    if (cutsOff(current.bound)) {
      cutoffPruned_ = true;
      cur_ = &current;
      fire<ZRNXnodecutoffcb>(kCb_nodecutoff,
                             [&](ZRNXnodecutoffcb f, void *d) { f(&p_, d, static_cast<int>(current.id)); });
      cur_ = nullptr;
      continue;
    }
    // A stop puts the node back, so the open count includes it.
    if (stopRequested()) {
      open_.push_back(std::move(current));
      std::push_heap(open_.begin(), open_.end(), heapLess);
      break;
    }
    std::vector<Node> kids = processNode(current, plunged);
    cur_ = nullptr;
    // Only a stopped node returns to the heap; after unboundedness or a failure the search ends as
    // it is.
    if (stopReason_ || unbounded_ || !failure_.empty()) {
      if (stopReason_) {
        open_.push_back(std::move(current));
        std::push_heap(open_.begin(), open_.end(), heapLess);
      }
      break;
    }
    logLine(false);
    if (!kids.empty()) {
      for (size_t k = 1; k < kids.size(); ++k) {
        open_.push_back(std::move(kids[k]));
        std::push_heap(open_.begin(), open_.end(), heapLess);
      }
      const double lo = lowerZ();
      // Plunge into the first child while its bound stays close to the
      // best bound (always before the first solution).
      if (!haveInc_ || kids[0].bound <= lo + 0.5 * (incZ_ - lo)) {
        current = std::move(kids[0]);
        haveCurrent = true;
        plunged = true;
      } else {
        open_.push_back(std::move(kids[0]));
        std::push_heap(open_.begin(), open_.end(), heapLess);
      }
    }
    gapNotify();
    if (gapReached()) {
      gapStop = true;
      break;
    }
  }
  // A child chosen for plunging when the loop ended is returned to the heap.
  if (haveCurrent) {
    open_.push_back(std::move(current));
    std::push_heap(open_.begin(), open_.end(), heapLess);
  }
  cur_ = nullptr;

  // A finished search's bound is the incumbent's value, or infinity without one.
  const double lo = complete ? (haveInc_ ? incZ_ : kInf) : lowerZ();
  logLine(true);
  r.nodes = nodes_;
  r.activeNodes = complete ? 0 : static_cast<int64_t>(open_.size());
  p_.setIntAttrib(ca::kCurrentNode, 0);
  p_.setIntAttrib(ca::kNodeDepth, 0);
  r.simplexIters = iterations_;
  r.mipSolutions = solutions_;
  r.time = elapsed();
  if (!failure_.empty()) {
    r.status = EngineStatus::Failed;
    r.message = failure_;
  } else if (unbounded_) {
    r.status = EngineStatus::InfeasibleOrUnbounded;
  } else if (stopReason_) {
    r.status = EngineStatus::Stopped;
    r.stopReason = stopReason_;
  } else if (complete || gapStop) {
    // Ending on the gap counts as optimal when there is an incumbent.
    if (haveInc_) r.status = EngineStatus::Optimal;
    else r.status = cutoffPruned_ && p_.dblControl(ca::kCutoff) < kInf && p_.dblControl(ca::kCutoff) > -kInf
                        ? EngineStatus::Cutoff
                        : EngineStatus::Infeasible;
  }
  r.bestBound = sense_ * lo;
  r.gap = haveInc_ ? gapOf(lo) : kInf;
  if (haveInc_) {
    r.hasPrimal = true;
    r.x = inc_;
    r.objective = sense_ * incZ_;
    r.rowAct.assign(static_cast<size_t>(baseRows_), 0.0);
    for (int i = 0; i < baseRows_; ++i)
      for (const MatEntry &e : m_.rows[static_cast<size_t>(i)])
        r.rowAct[static_cast<size_t>(i)] += e.val * inc_[static_cast<size_t>(e.col)];
    // The search reports no duals: zeros of the right sizes.
    r.rowDual.assign(static_cast<size_t>(baseRows_), 0.0);
    r.colDual.assign(static_cast<size_t>(n_), 0.0);
  }
  // Objects stored by the last callbacks are freed with the search.
  p_.storedBranchObjects.clear();
  return r;
}

}  // namespace

bool ownSearchWanted(const Problem &p) {
  const int64_t c = p.intControl(ca::kTreeSearch);
  // A positive control forces the own search and a negative one forbids it; at 0 it is chosen when
  // node callbacks, branching directives or pool cuts are present.
  if (c != 0) return c > 0;
  static const int kNodeEvents[] = {kCb_optnode,  kCb_prenode,      kCb_infnode,        kCb_nodecutoff,
                                    kCb_newnode, kCb_nodelpsolved, kCb_chgbranchobject};
  for (int ev : kNodeEvents)
    if (!p.callbacks.empty(ev)) return true;
  return !p.store.dirs.empty() || !p.cutPool.cuts().empty();
}

EngineResult runOwnSearch(Problem &p, const EngineModel &m, const ModelScaling &scaling) {
  // Quadratic objectives or rows are rejected before any search state is built.
  if (!m.q.empty() || !m.qrows.empty())
    fail(kErrUnsupported, "The library's own branch-and-bound does not support quadratic objectives or rows yet");
  Search s(p, m, scaling);
  return s.run();
}

}  // namespace zrnx::tree
