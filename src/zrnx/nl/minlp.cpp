/*
 * Decides whether a problem's continuous relaxation is provably convex and runs a best-bound
 * branch-and-bound over the integer columns of an NlpModel. Shapes come from a stack walk over
 * each postfix formula (formulaShape), combined per row with the linear and quadratic parts
 * (rowShape) and checked against each row's type (relaxationIsConvex). Search rewrites the model's
 * column bounds for every node, restores the originals in its destructor, and calls the LocalSolve
 * on each relaxation. runMinlp resets the stats, records convexity and runs the search;
 * storeMinlpResults then turns the stats into solution, MIP and nonlinear statuses.
 */
#include "nl/minlp.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "core/quadrows.hpp"
#include "highs/engine.hpp"
#include "nl/formula.hpp"
#include "nl/nlpmodel.hpp"
#include "nl/nlstore.hpp"

namespace zrnx::nl {

namespace {

constexpr double kInf = ZRNX_INFINITY;

// ---- curvature of formulas ----------------------------------------------------

enum Shape : int { kConst, kAffine, kConvex, kConcave, kUnknown };

// One entry of the shape stack; `value` means something only for kConst, and a `marker` entry is a
// placeholder that tells a function token where its arguments begin.
struct Curv {
  Shape shape = kUnknown;
  double value = 0.0;  // for kConst
  bool marker = false; // the start of a function's arguments
};

Curv constant(double v) { return {kConst, v, false}; }
Curv unknown() { return {kUnknown, 0.0, false}; }

// Affine and unknown shapes are unchanged by negation; a constant flips its sign and convex and
// concave swap.
Curv negate(Curv a) {
  if (a.shape == kConst) a.value = -a.value;
  else if (a.shape == kConvex) a.shape = kConcave;
  else if (a.shape == kConcave) a.shape = kConvex;
  return a;
}

// A zero factor yields the constant 0 whatever the shape, even unknown; a negative factor flips
// the shape, so convex times -2 is concave.
Curv scale(Curv a, double k) {
  if (a.shape == kConst) return constant(a.value * k);
  if (k == 0.0) return constant(0.0);
  return k > 0.0 ? a : negate(a);
}

// A constant counts as affine once it meets a non-constant, so 3 + convex is convex; affine plus
// any shape keeps that shape, equal shapes keep it, and convex plus concave is unknown.
Curv add(Curv a, Curv b) {
  if (a.shape == kConst && b.shape == kConst) return constant(a.value + b.value);
  Shape x = a.shape == kConst ? kAffine : a.shape, y = b.shape == kConst ? kAffine : b.shape;
  if (x == kUnknown || y == kUnknown) return unknown();
  if (x == kAffine) return {y, 0.0, false};
  if (y == kAffine || x == y) return {x, 0.0, false};
  return unknown();
}

// Only a constant exponent is handled; an affine base with a positive even integer exponent (x^2,
// x^4) is convex, while x^3 or (convex)^2 stay unknown.
Curv power(Curv a, Curv b) {
  if (b.shape != kConst) return unknown();
  const double e = b.value;
  if (a.shape == kConst) return constant(std::pow(a.value, e));
  if (e == 0.0) return constant(1.0);
  if (e == 1.0) return a;
  const bool evenInteger = e > 0.0 && std::fmod(e, 2.0) == 0.0;
  if (a.shape == kAffine && evenInteger) return {kConvex, 0.0, false};
  return unknown();
}

// A built-in function of one argument that keeps or creates a known shape.
Curv function(int code, const std::vector<Curv> &args) {
  // Only one-argument functions are classified; any other arity is unknown.
  if (args.size() != 1) return unknown();
  const Curv a = args[0];
  // A constant argument counts as both convex and concave.
  const bool convexArg = a.shape == kAffine || a.shape == kConvex || a.shape == kConst;
  const bool concaveArg = a.shape == kAffine || a.shape == kConcave || a.shape == kConst;
  switch (code) {
    // exp is convex and nondecreasing, so exp of a convex argument stays convex.
    case ifun_exp: return convexArg ? Curv{kConvex, 0.0, false} : unknown();
    case ifun_ln:
    case ifun_log:
    case ifun_log10:
    // These are concave and nondecreasing, so applied to a concave argument they stay concave.
    case ifun_sqrt: return concaveArg ? Curv{kConcave, 0.0, false} : unknown();
    // abs keeps convexity only on an affine or constant argument.
    case ifun_abs: return a.shape == kAffine || a.shape == kConst ? Curv{kConvex, 0.0, false} : unknown();
    default: return unknown();
  }
}

// The shape of a stored (postfix) formula.
Curv formulaShape(const Formula &f) {
  std::vector<Curv> st;
  // Popping an empty stack yields unknown instead of failing, so a malformed formula just ends as
  // unknown.
  auto pop = [&st]() {
    Curv c = st.empty() ? unknown() : st.back();
    if (!st.empty()) st.pop_back();
    return c;
  };
  for (size_t k = 0; k < f.type.size(); ++k) {
    const int t = f.type[k];
    const double v = f.value[k];
    if (t == tok_eof) break;
    // Pushes a marker for the right bracket token, after which the function's arguments are
    // pushed; the function token then collects everything above the marker.
    if (t == tok_con) st.push_back(constant(v));
    else if (t == tok_col) st.push_back({kAffine, 0.0, false});
    else if (t == tok_rb) st.push_back({kUnknown, 0.0, true});
    else if (t == tok_fun || t == tok_ifun) {
      std::vector<Curv> args;
      while (!st.empty() && !st.back().marker) args.insert(args.begin(), pop());
      if (!st.empty()) st.pop_back();
      // User functions are never classified.
      st.push_back(t == tok_ifun ? function(static_cast<int>(v), args) : unknown());
    } else if (t == tok_op && static_cast<int>(v) == op_uminus) {
      st.push_back(negate(pop()));
    } else if (t == tok_op) {
      const Curv b = pop(), a = pop();
      switch (static_cast<int>(v)) {
        case op_plus: st.push_back(add(a, b)); break;
        case op_minus: st.push_back(add(a, negate(b))); break;
        case op_multiply:
          // A product is classified only when one factor is constant; x*y is unknown.
          st.push_back(a.shape == kConst ? scale(b, a.value) : b.shape == kConst ? scale(a, b.value) : unknown());
          break;
        case op_divide:
          // Division is treated as scaling by 1/b, and only by a nonzero constant.
          st.push_back(b.shape == kConst && b.value != 0.0 ? scale(a, 1.0 / b.value) : unknown());
          break;
        case op_exponent: st.push_back(power(a, b)); break;
        default: st.push_back(unknown());
      }
    } else {
      // Any other token type makes the whole formula unknown.
      return unknown();
    }
  }
  // A well-formed formula leaves exactly one entry.
  return st.size() == 1 ? st.back() : unknown();
}

// The shape of row r's body: linear part, quadratic part, nonlinear
// coefficients.
Curv rowShape(const Problem &p, int r) {
  const ProblemStore &s = p.store;
  // The linear part of a row is affine, so the body starts there.
  Curv body{kAffine, 0.0, false};
  auto q = s.qrows.find(r);
  if (q != s.qrows.end()) {
    // The quadratic part is tried with 1 and then with -1, and is taken as concave when the second
    // test passes; failing both makes it unknown.
    const Shape qs = isConvexQuadratic(q->second, 1) ? kConvex : isConvexQuadratic(q->second, -1) ? kConcave : kUnknown;
    body = add(body, {qs, 0.0, false});
  }
  const auto &rows = p.nl->store.data().rows;
  auto it = rows.find(r);
  if (it != rows.end())
    for (const NlCoef &c : it->second) {
      Curv f = formulaShape(c.formula);
      // A coefficient tied to a column multiplies that column by the formula, so it is affine only
      // when the formula is constant (3*x); x*exp(y) is unknown.
      if (c.col >= 0) f = f.shape == kConst ? Curv{kAffine, 0.0, false} : unknown();
      body = add(body, scale(f, c.factor));
    }
  return body;
}

// Constant and affine shapes satisfy any requirement; otherwise the shape must match exactly, so
// unknown never passes and a convex body fails an affine need.
bool shapeAtMost(Shape have, Shape need) {
  return have == kConst || have == kAffine || have == need;
}

// ---- the search ---------------------------------------------------------------

struct Node {
  std::vector<double> lb, ub;  // bounds of the integer columns (in the order of `ints`)
  std::vector<double> start;   // the parent's point
  // A lower bound, in the minimised sense, inherited by the node's subtree; the root uses
  // -infinity.
  double bound;                // the parent's relaxation value (minimising)
  int depth;
};

// Works on the caller's model in place: lb0_/ub0_ keep the original bounds, each node overwrites
// them, and the destructor puts them back.
class Search {
 public:
  Search(Problem &p, NlpModel &m, const NlpRunOptions &opt, const LocalSolve &solve, MinlpStats &st)
      : p_(p), m_(m), opt_(opt), solve_(solve), st_(st), lb0_(m.collb), ub0_(m.colub) {
    // ints_ holds column indices; node bound vectors are indexed by position in ints_, not by
    // column.
    for (int j = 0; j < m.n; ++j)
      if (!m.integer.empty() && m.integer[static_cast<size_t>(j)]) ints_.push_back(j);
    // The tolerance is floored at 1e-9 so that rounding tests never use zero.
    intTol_ = std::max(p.dblControl(ca::kIntFeasTol), 1e-9);
    relGap_ = p.dblControl(ca::kMipRelGap);
    absGap_ = p.dblControl(ca::kMipAbsGap);
    maxNodes_ = p.intControl(ca::kMaxNodes);
    started_ = std::chrono::steady_clock::now();
  }
  // Restoring here also covers a search that ends by an exception.
  ~Search() {
    m_.collb = lb0_;
    m_.colub = ub0_;
  }

  NlpResult run(const std::vector<double> &x0);

 private:
  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  }
  bool stop();
  // Solves the relaxation with the node's bounds; applies them first.
  NlpResult solveNode(const Node &nd);
  void applyBounds(const std::vector<double> &lb, const std::vector<double> &ub);
  // Multiplying by objsense makes smaller always better, whatever the user's sense.
  double minimised(const NlpResult &r) const { return m_.objsense * r.objective; }
  int mostFractional(const std::vector<double> &x) const;
  void offer(NlpResult r);
  void roundAndFix(const std::vector<double> &x, const Node &nd);
  // Without an incumbent nothing is pruned; with incZ_=100, relGap 0.01 and absGap 0 the tolerance
  // is 1, so a bound of 99.2 is pruned.
  bool prunable(double bound) const {
    if (!haveInc_) return false;
    const double tol = std::max(absGap_, relGap_ * std::fabs(incZ_));
    return bound >= incZ_ - std::max(tol, 1e-9);
  }
  void log(const std::string &line) {
    if (opt_.log) opt_.log(line);
  }

  Problem &p_;
  NlpModel &m_;
  NlpRunOptions opt_;
  const LocalSolve &solve_;
  MinlpStats &st_;
  std::vector<double> lb0_, ub0_;
  std::vector<int> ints_;
  double intTol_, relGap_, absGap_;
  int64_t maxNodes_;
  std::chrono::steady_clock::time_point started_;

  std::vector<Node> open_;
  bool haveInc_ = false;
  double incZ_ = kInf;
  NlpResult inc_;
  bool unbounded_ = false;
};

// Once set, a stop reason is kept, so later calls return true at once; interrupts are checked
// before the time limit and the node limit.
bool Search::stop() {
  if (st_.stopReason) return true;
  if (opt_.stopRequested && opt_.stopRequested()) {
    const int asked = p_.interruptReason.load();
    // The problem's recorded interrupt reason wins; otherwise the Ctrl-C flag decides between a
    // Ctrl-C and a user stop.
    st_.stopReason = asked ? asked : sigintFlag().load() ? kStopCtrlC : kStopUser;
  }
  else if (opt_.timeLimit > 0.0 && elapsed() >= opt_.timeLimit) st_.stopReason = kStopTimeLimit;
  else if (st_.nodes >= maxNodes_) st_.stopReason = kStopNodeLimit;
  return st_.stopReason != 0;
}

void Search::applyBounds(const std::vector<double> &lb, const std::vector<double> &ub) {
  // Resetting every column first keeps bounds fixed by an earlier node from leaking into this one.
  m_.collb = lb0_;
  m_.colub = ub0_;
  for (size_t k = 0; k < ints_.size(); ++k) {
    const size_t j = static_cast<size_t>(ints_[k]);
    m_.collb[j] = lb[k];
    m_.colub[j] = ub[k];
  }
}

NlpResult Search::solveNode(const Node &nd) {
  applyBounds(nd.lb, nd.ub);
  std::vector<double> x = nd.start;
  // The parent's point is clamped into this node's tighter bounds before warm-starting.
  for (size_t j = 0; j < x.size(); ++j) x[j] = std::min(std::max(x[j], m_.collb[j]), m_.colub[j]);
  NlpRunOptions o = opt_;
  // Each solve gets the time left; the 1e-9 floor keeps a positive limit from becoming 0.
  if (opt_.timeLimit > 0.0) o.timeLimit = std::max(opt_.timeLimit - elapsed(), 1e-9);
  return solve_(m_, x, o);
}

// Returns a position in ints_, or -1 when every value is within intTol_; ties keep the first, so
// with 2.3, 4.5, 7.98 the answer is 1.
int Search::mostFractional(const std::vector<double> &x) const {
  int best = -1;
  double bestFrac = intTol_;
  for (size_t k = 0; k < ints_.size(); ++k) {
    const double v = x[static_cast<size_t>(ints_[k])];
    const double frac = std::fabs(v - std::round(v));
    if (frac > bestFrac) {
      bestFrac = frac;
      best = static_cast<int>(k);
    }
  }
  return best;
}

// A node result whose integer columns are integral: the incumbent when it
// is better.
void Search::offer(NlpResult r) {
  const double z = minimised(r);
  // Only a strictly better value replaces the incumbent.
  if (haveInc_ && z >= incZ_) return;
  // Integer columns are stored exactly integral, not just within tolerance.
  for (int j : ints_) r.x[static_cast<size_t>(j)] = std::round(r.x[static_cast<size_t>(j)]);
  haveInc_ = true;
  incZ_ = z;
  inc_ = std::move(r);
  ++st_.solutions;
  log("New integer solution " + std::to_string(inc_.objective) + " at node " + std::to_string(st_.nodes));
}

// The rounding heuristic: integer columns rounded into the node's bounds and
// fixed, the others solved again.
void Search::roundAndFix(const std::vector<double> &x, const Node &nd) {
  Node fixed = nd;
  for (size_t k = 0; k < ints_.size(); ++k) {
    // Each rounded value is clamped into the node's bounds, so 2.6 with an upper bound of 2 is
    // fixed at 2.
    const double v = std::min(std::max(std::round(x[static_cast<size_t>(ints_[k])]), nd.lb[k]), nd.ub[k]);
    fixed.lb[k] = fixed.ub[k] = v;
  }
  fixed.start = x;
  NlpResult r = solveNode(fixed);
  if (r.outcome == NlpOutcome::LocalOptimal && r.feasible) offer(std::move(r));
}

NlpResult Search::run(const std::vector<double> &x0) {
  Node root;
  for (int j : ints_) {
    // The bounds are rounded inward with the tolerance, so a lower bound of 2.0000001 with
    // tolerance 1e-6 gives 2, not 3.
    root.lb.push_back(std::ceil(lb0_[static_cast<size_t>(j)] - intTol_));
    root.ub.push_back(std::floor(ub0_[static_cast<size_t>(j)] + intTol_));
  }
  root.start = x0;
  root.bound = -kInf;
  root.depth = 0;
  open_.push_back(std::move(root));
  log("Nonlinear branch-and-bound over " + std::to_string(ints_.size()) + " integer columns" +
      (st_.convex ? " (convex relaxation)" : " (nonconvex relaxation: local solutions)"));

  // While plunging, `cur` already holds the child chosen last time and is not taken from open_.
  bool plunging = false;
  Node cur;
  while (!open_.empty() || plunging) {
    if (stop()) break;
    if (!plunging) {
      // Best bound first.
      auto it = std::min_element(open_.begin(), open_.end(),
                                 [](const Node &a, const Node &b) { return a.bound < b.bound; });
      // Moving the last node into the hole removes it without keeping order, which the minimum
      // search does not need.
      cur = std::move(*it);
      *it = std::move(open_.back());
      open_.pop_back();
    }
    plunging = false;
    // A node is pruned by its parent's bound before any solve.
    if (prunable(cur.bound)) continue;
    bool infeasibleBox = false;
    for (size_t k = 0; k < ints_.size(); ++k) infeasibleBox = infeasibleBox || cur.lb[k] > cur.ub[k];
    // An empty box is skipped without being counted as a node.
    if (infeasibleBox) continue;

    ++st_.nodes;
    NlpResult r = solveNode(cur);
    if (r.outcome == NlpOutcome::Unbounded) {
      unbounded_ = true;
      break;
    }
    // The node is queued again, so its unexplored bound still limits the reported best bound; a
    // Stopped outcome without a search stop falls through and is treated as unsolved.
    if (r.outcome == NlpOutcome::Stopped && stop()) {
      open_.push_back(std::move(cur));  // its bound still counts
      break;
    }
    if (r.outcome == NlpOutcome::LocallyInfeasible) continue;
    if (r.outcome != NlpOutcome::LocalOptimal || !r.feasible) {
      // Neither solved nor shown infeasible: dropped, so nothing is proven.
      st_.unreliable = true;
      log("Node " + std::to_string(st_.nodes) + " could not be solved: " + r.message);
      continue;
    }
    // Taking the parent's bound as a floor keeps child bounds from going below the parent's bound
    // even when a local solve reports less.
    const double z = std::max(minimised(r), cur.bound);
    if (prunable(z)) continue;
    const int k = mostFractional(r.x);
    if (k < 0) {
      offer(std::move(r));
      continue;
    }
    // Tries the heuristic at the root and then every 16th node while there is still no incumbent.
    if (st_.nodes == 1 || (st_.nodes % 16 == 0 && !haveInc_)) roundAndFix(r.x, cur);
    const size_t uk = static_cast<size_t>(k);
    const double v = r.x[static_cast<size_t>(ints_[uk])];
    // `down` is copied before `cur` is moved into `up`.
    Node down = cur, up = std::move(cur);
    down.ub[uk] = std::floor(v);
    up.lb[uk] = std::ceil(v);
    down.start = r.x;
    up.start = std::move(r.x);
    down.bound = up.bound = z;
    down.depth = up.depth = down.depth + 1;
    // Plunge into the nearer side; the other waits.
    const bool downFirst = v - std::floor(v) <= 0.5;
    open_.push_back(downFirst ? std::move(up) : std::move(down));
    cur = downFirst ? std::move(down) : std::move(up);
    // roundAndFix may have just found an incumbent that makes z prunable; the child is then queued
    // and dropped when it is selected.
    plunging = !prunable(z);
    if (!plunging) open_.push_back(std::move(cur));
  }

  // The best bound is the smallest of the incumbent, every open node, and the child a plunge left
  // pending.
  double lower = haveInc_ ? incZ_ : kInf;
  for (const Node &nd : open_) lower = std::min(lower, nd.bound);
  if (plunging) lower = std::min(lower, cur.bound);
  st_.complete = !st_.stopReason && !unbounded_;
  // A complete search proves the incumbent, so the bound equals it and the gap is 0.
  if (st_.complete) lower = haveInc_ ? incZ_ : kInf;
  st_.bestBound = m_.objsense * lower;
  if (!haveInc_) st_.gap = kInf;
  else {
    const double diff = std::max(0.0, incZ_ - lower);
    // With incZ_=50 and lower=45 the gap is 0.1; a zero incumbent with any positive difference
    // gives an infinite gap.
    st_.gap = diff == 0.0 ? 0.0 : std::fabs(incZ_) > 0.0 ? diff / std::fabs(incZ_) : kInf;
  }
  log("Search ended after " + std::to_string(st_.nodes) + " nodes, " + std::to_string(st_.solutions) +
      " integer solutions");

  NlpResult out;
  if (unbounded_) {
    out.outcome = NlpOutcome::Unbounded;
    out.message = "a relaxation is unbounded";
    return out;
  }
  if (haveInc_) out = std::move(inc_);
  // Stopped replaces the incumbent's own outcome; a complete search returns the incumbent with the
  // outcome its solve reported.
  if (st_.stopReason) out.outcome = NlpOutcome::Stopped;
  else if (!haveInc_) out.outcome = NlpOutcome::LocallyInfeasible;
  out.feasible = haveInc_;
  return out;
}

}  // namespace

bool relaxationIsConvex(const Problem &p) {
  const ProblemStore &s = p.store;
  const double sense = s.sense;
  // A quadratic objective is tested in the direction of the sense.
  if (!s.qobj.empty() && !isConvexQuadratic(s.qobj, static_cast<int>(sense))) return false;

  // Transfer rows of a nonlinear objective: column t (objective coefficient
  // c, in its row only, with coefficient a) stands for (rhs - rest(x)) / a.
  std::vector<char> transfer(static_cast<size_t>(s.nrows()), 0);
  if (p.nl)
    for (const auto &[t, v] : p.nl->store.data().vars) {
      const int r = v.detrow;
      // Only equality rows with valid indices qualify as transfer rows.
      if (r < 0 || r >= s.nrows() || t < 0 || t >= s.ncols() || s.rowtype[static_cast<size_t>(r)] != 'E') continue;
      const double a = s.getCoef(r, t), c = s.objectives[0].coef[static_cast<size_t>(t)];
      if (a == 0.0) continue;
      bool elsewhere = false;
      // The column must appear in no other row and not in the quadratic objective; otherwise
      // convexity is not claimed at all.
      for (int i = 0; i < s.nrows() && !elsewhere; ++i) elsewhere = i != r && s.getCoef(i, t) != 0.0;
      for (const auto &[ij, q] : s.qobj) elsewhere = elsewhere || ij.first == t || ij.second == t;
      if (elsewhere) return false;
      // Minimising with c=1 and a=-1 gives w=1: t equals rest minus rhs, so the objective holds
      // +rest and rest must be convex.
      const double w = -sense * c / a;  // the objective (minimised) holds w * rest(x)
      const Shape rest = rowShape(p, r).shape;
      if (w > 0.0 && !shapeAtMost(rest, kConvex)) return false;
      if (w < 0.0 && !shapeAtMost(rest, kConcave)) return false;
      // Marks the row so the loop below does not apply the equality rule to it.
      transfer[static_cast<size_t>(r)] = 1;
    }

  for (int r = 0; r < s.nrows(); ++r) {
    if (transfer[static_cast<size_t>(r)]) continue;
    const Shape body = rowShape(p, r).shape;
    // Free rows are ignored, a row with an upper limit needs a convex body and one with a lower
    // limit a concave body; every other type needs an affine body.
    switch (s.rowtype[static_cast<size_t>(r)]) {
      case 'N': break;
      case 'L':
        if (!shapeAtMost(body, kConvex)) return false;
        break;
      case 'G':
        if (!shapeAtMost(body, kConcave)) return false;
        break;
      default:
        if (!shapeAtMost(body, kAffine)) return false;
    }
  }
  return true;
}

NlpResult runMinlp(Problem &p, NlpModel &model, const std::vector<double> &x0, const NlpRunOptions &opt,
                   const LocalSolve &solve, MinlpStats &stats) {
  // Stats are reset first, so nothing from an earlier call survives.
  stats = MinlpStats{};
  stats.convex = relaxationIsConvex(p);
  Search search(p, model, opt, solve, stats);
  return search.run(x0);
}

void storeMinlpResults(Problem &p, const NlpResult &r, const MinlpStats &st) {
  const ProblemStore &s = p.store;
  SolveResults &res = p.results;
  // A solution is stored only when the continuous results already hold a point of the right size.
  const bool have = r.feasible && res.haveLp && res.x.size() == static_cast<size_t>(s.ncols());
  // Proven only with a convex relaxation and no node dropped.
  const bool proven = st.convex && st.complete && !st.unreliable;
  int mip = kMipNoSolFound, sol = have ? kSolFeasible : kSolNotFound;
  // 2 and 4 are written only under proof; when nlp stays 0 the nonlinear status is not written.
  int nlp = 0;  // left as the continuous result set it unless proven
  if (have) {
    res.haveMip = true;
    res.mipx = res.x;
    res.mipslack = res.slack;
    mip = proven ? kMipOptimal : kMipSolution;
    if (proven) {
      sol = kSolOptimal;
      nlp = 2;  // globally optimal
    }
  } else if (st.complete && r.outcome != NlpOutcome::Unbounded) {
    sol = kSolInfeasible;
    if (proven) {
      mip = kMipInfeas;
      nlp = 4;  // infeasible
    }
  } else if (r.outcome == NlpOutcome::Unbounded) {
    mip = kMipUnbounded;
    sol = kSolUnbounded;
  }
  p.setIntAttrib(ca::kSolStatus, sol);
  p.setIntAttrib(ca::kMipStatus, mip);
  p.setIntAttrib(ca::kNodes, st.nodes);
  // Every search leaves no active nodes reported, including one that stopped early.
  p.setIntAttrib(ca::kActiveNodes, 0);
  p.setIntAttrib(ca::kMipSolutions, st.solutions);
  p.setDblAttrib(ca::kMipObjVal, have ? objectiveValue(s, 0, res.mipx.data()) : 0.0);
  p.setDblAttrib(ca::kBestBound, st.bestBound);
  p.setDblAttrib(ca::kMipRelGapAttr, st.gap);
  if (st.stopReason) p.setIntAttrib(ca::kStopReason, st.stopReason);
  if (nlp) p.nl->values[caIndex(findCa(ca::kNlStatus))].i = nlp;
}

}  // namespace zrnx::nl
