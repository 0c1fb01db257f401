/*
 * Finds irreducible infeasible subsystems (IIS). Every finite row side, column bound, set, general
 * constraint and piecewise-linear constraint is a member. A mask over the sorted members picks a
 * subsystem, which Subsystems builds with a zero objective and solves aside. startSet gives a
 * first infeasible mask, the deletion filter reduces it, and searchNew finds further IIS by
 * leaving out one member of each known one. makeIis turns a mask into the reported arrays, and
 * describe adds the elastic violation and the proof's multipliers. The IisList kept on the problem
 * is tied to the store's version: iisNext, iisIsolations and iisGet refuse a list from before a
 * change, and iisAll starts over.
 */
#include "highs/iis.hpp"

#include <algorithm>
#include <cmath>

#include "core/catable.hpp"
#include "core/error.hpp"
#include "core/reformulate.hpp"
#include "highs/aside.hpp"
#include "highs/engine.hpp"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;

// Every member of the problem, sorted.
std::vector<IisElem> allMembers(const ProblemStore &s) {
  std::vector<IisElem> v;
  for (int i = 0; i < s.nrows(); ++i) {
    double lo, hi;
    // A row is a member once per finite side, so a ranged or equality row gives two members, RowLo
    // and RowHi, and a free row gives none.
    rowLimits(s, i, lo, hi);
    if (lo > -kInf) v.push_back({IisMember::RowLo, i});
    if (hi < kInf) v.push_back({IisMember::RowHi, i});
  }
  const std::vector<char> fixed = structuralColumns(s);
  for (int j = 0; j < s.ncols(); ++j) {
    size_t u = static_cast<size_t>(j);
    // Columns marked by structuralColumns are never members, so build keeps both of their bounds
    // in every subsystem.
    if (fixed[u]) continue;
    if (s.lb[u] > -kInf) v.push_back({IisMember::ColLo, j});
    if (s.ub[u] < kInf) v.push_back({IisMember::ColHi, j});
  }
  for (int k = 0; k < s.nsets(); ++k) v.push_back({IisMember::Set, k});
  for (int k = 0; k < static_cast<int>(s.gencons.size()); ++k) v.push_back({IisMember::GenCons, k});
  for (int k = 0; k < static_cast<int>(s.pwls.size()); ++k) v.push_back({IisMember::Pwl, k});
  // The order matters: position finds a member by binary search, and makeIis and iisIsolations
  // rely on elems coming out in this order.
  std::sort(v.begin(), v.end());
  return v;
}

using Mask = std::vector<char>;

// The problem's model reduced to some of its members, with a zero objective.
// Rows, columns, sets and constraints keep their indices except that the
// sets, general and piecewise-linear constraints left out are deleted; a row
// without any side becomes a free row without indicator or quadratic part.
class Subsystems {
 public:
  // base_ is a copy of the store, so building and solving subsystems never touches the problem
  // itself; zeroing the objective makes every solve a pure feasibility test.
  explicit Subsystems(const Problem &p) : p_(p), base_(p.store), members_(allMembers(p.store)) {
    zeroObjective(base_);
  }

  const std::vector<IisElem> &members() const { return members_; }
  size_t size() const { return members_.size(); }
  int solves() const { return solves_; }

  // Assumes e is a member; for any other element the result is the insertion point, not a match.
  size_t position(const IisElem &e) const {
    auto it = std::lower_bound(members_.begin(), members_.end(), e);
    return static_cast<size_t>(it - members_.begin());
  }

  ProblemStore build(const Mask &in) const {
    ProblemStore s = base_;
    const int m = s.nrows(), n = s.ncols();
    // Row sides default to left out, but column bounds default to kept, so columns without members
    // (see allMembers) keep their bounds.
    std::vector<char> lo(static_cast<size_t>(m), 0), hi(static_cast<size_t>(m), 0);
    std::vector<char> clo(static_cast<size_t>(n), 1), chi(static_cast<size_t>(n), 1);
    std::vector<int> delSets, delGen, delPwl;
    for (size_t k = 0; k < members_.size(); ++k) {
      const IisElem &e = members_[k];
      const size_t u = static_cast<size_t>(e.index);
      switch (e.kind) {
        case IisMember::RowLo: lo[u] = in[k]; break;
        case IisMember::RowHi: hi[u] = in[k]; break;
        case IisMember::ColLo: clo[u] = in[k]; break;
        case IisMember::ColHi: chi[u] = in[k]; break;
        case IisMember::Set: if (!in[k]) delSets.push_back(e.index); break;
        case IisMember::GenCons: if (!in[k]) delGen.push_back(e.index); break;
        case IisMember::Pwl: if (!in[k]) delPwl.push_back(e.index); break;
      }
    }
    // Rows: keep the sides asked for.
    for (int i = 0; i < m; ++i) {
      const size_t u = static_cast<size_t>(i);
      double rlo, rhi;
      rowLimits(s, i, rlo, rhi);
      const bool hasLo = rlo > -kInf, hasHi = rhi < kInf;
      // Skips rows whose every finite side is kept, including rows that have no finite side at
      // all.
      if ((!hasLo || lo[u]) && (!hasHi || hi[u])) continue;
      const int row = i;
      // Exactly one side is kept. A ranged or equality row becomes a one-sided G or L row on that
      // side; for example, 2 <= r <= 5 with only RowHi kept becomes r <= 5.
      if ((hasLo && lo[u]) || (hasHi && hi[u])) {
        const bool lower = hasLo && lo[u];
        const double r = lower ? rlo : rhi;
        const char t = lower ? 'G' : 'L';
        s.chgRhs(1, &row, &r);
        s.chgRowType(1, &row, &t);
      } else {
        const int none = 0;
        // A row with neither side is made free, and its indicator and quadratic part go too, so
        // they cannot constrain the subsystem.
        if (s.indicators[u].complement != 0) s.setIndicators(1, &row, nullptr, &none);
        if (s.qrows.count(i)) s.delQRow(i);
        const char t = 'N';
        s.chgRowType(1, &row, &t);
      }
    }
    // Columns: drop the bounds left out (a binary becomes an integer first,
    // so that its other bound is its own).
    for (int j = 0; j < n; ++j) {
      const size_t u = static_cast<size_t>(j);
      if (clo[u] && chi[u]) continue;
      if (s.coltype[u] == 'B') {
        const char t = 'I';
        s.chgColType(1, &j, &t);
      }
      if (!clo[u]) {
        const char w = 'L';
        const double v = -kInf;
        s.chgBounds(1, &j, &w, &v);
      }
      if (!chi[u]) {
        const char w = 'U';
        const double v = kInf;
        s.chgBounds(1, &j, &w, &v);
      }
    }
    // Deletions come after the row and column edits, so the row and column indices used above stay
    // valid; the remaining sets and constraints shift to close the gaps.
    if (!delSets.empty()) s.delSets(static_cast<int>(delSets.size()), delSets.data());
    if (!delGen.empty()) s.delGenCons(static_cast<int>(delGen.size()), delGen.data());
    if (!delPwl.empty()) s.delPwlCons(static_cast<int>(delPwl.size()), delPwl.data());
    return s;
  }

  // Solves the subsystem; true when it has a solution.
  bool feasible(const Mask &in) {
    // Counts every subsystem solve of this search and stops the search past kIisMaxSolves; the
    // caller catches SearchStopped.
    if (++solves_ > kIisMaxSolves) throw SearchStopped{};
    std::unique_ptr<Problem> t = solveAside(p_, build(in));
    return verdict(*t);
  }

  static bool verdict(const Problem &t) {
    const int64_t solve = t.attrib(*findCa(ca::kSolveStatus)).i;
    const int64_t sol = t.attrib(*findCa(ca::kSolStatus)).i;
    // Only a completed solve with a definite answer decides. An interrupted or unfinished solve,
    // or any other solution status, stops the search rather than guessing.
    if (solve != kSolveCompleted) throw SearchStopped{};
    if (sol == kSolInfeasible) return false;
    // Unbounded still means a solution exists, so the subsystem counts as feasible.
    if (sol == kSolOptimal || sol == kSolFeasible || sol == kSolUnbounded) return true;
    throw SearchStopped{};
  }

  // The deletion filter: every member is dropped in turn and stays out when
  // the rest is still infeasible.  `in` must be infeasible.
  Mask filter(Mask in) {
    // Each member still in costs one solve. Because leaving members out only relaxes, a member
    // restored here is needed in the final mask too. For example, with {1,2,3}: dropping 1 leaves
    // it infeasible (1 stays out), dropping 2 or 3 makes it feasible, so the result is {2,3}.
    for (size_t k = 0; k < in.size(); ++k) {
      if (!in[k]) continue;
      in[k] = 0;
      if (feasible(in)) in[k] = 1;
    }
    return in;
  }

  const Problem &problem() const { return p_; }

 private:
  const Problem &p_;
  ProblemStore base_;
  std::vector<IisElem> members_;
  int solves_ = 0;
};

// Only such problems use the dual ray; with sets, constraints, quadratic rows, indicators or
// integers, the ray is not taken as a proof.
bool plainLp(const ProblemStore &s) {
  if (s.nsets() || !s.gencons.empty() || !s.pwls.empty() || !s.qrows.empty() || s.nindicators()) return false;
  return std::all_of(s.coltype.begin(), s.coltype.end(), [](char c) { return c == 'C'; });
}

// The start of the filter: for a plain LP the rows of the engine's dual ray
// and the bounds of the columns they combine, when those alone are
// infeasible; otherwise every member.  Returns false when the whole problem
// is feasible.
bool startSet(Subsystems &sub, Mask &start) {
  const ProblemStore &s = sub.problem().store;
  Mask all(sub.size(), 1);
  // This whole-problem solve goes through solveAside directly, so it is not counted against
  // kIisMaxSolves.
  std::unique_ptr<Problem> whole = solveAside(sub.problem(), sub.build(all));
  if (Subsystems::verdict(*whole)) return false;
  start = all;
  const SolveResults &r = whole->results;
  // Without a plain LP, or a dual ray with one entry per row, the filter starts from every member.
  if (!plainLp(s) || !r.haveDualRay || r.dualRay.size() != static_cast<size_t>(s.nrows())) return true;
  double big = 0.0;
  for (double y : r.dualRay) big = std::max(big, std::fabs(y));
  if (big == 0.0) return true;
  // Ray entries at most a billionth of the largest are treated as zero. For example, with a
  // largest |y| of 4, entries up to 4e-9 leave their row out.
  const double tol = 1e-9 * big;
  std::vector<double> comb(static_cast<size_t>(s.ncols()), 0.0);
  std::vector<char> rowIn(static_cast<size_t>(s.nrows()), 0);
  for (int i = 0; i < s.nrows(); ++i) {
    double y = r.dualRay[static_cast<size_t>(i)];
    if (std::fabs(y) <= tol) continue;
    rowIn[static_cast<size_t>(i)] = 1;
    // comb is the ray's combination of the rows, y^T A; only the bounds of columns with a nonzero
    // combined coefficient take part in the proof.
    for (const MatEntry &a : s.rows[static_cast<size_t>(i)]) comb[static_cast<size_t>(a.col)] += y * a.val;
  }
  double cbig = 0.0;
  for (double c : comb) cbig = std::max(cbig, std::fabs(c));
  Mask proof(sub.size(), 0);
  for (size_t k = 0; k < sub.size(); ++k) {
    const IisElem &e = sub.members()[k];
    const size_t u = static_cast<size_t>(e.index);
    // A row in the ray brings both of its finite sides, since the ray does not say which side it
    // used.
    if (e.kind == IisMember::RowLo || e.kind == IisMember::RowHi) proof[k] = rowIn[u];
    else if (e.kind == IisMember::ColLo || e.kind == IisMember::ColHi) proof[k] = std::fabs(comb[u]) > 1e-9 * cbig;
  }
  // The reduced set is used only if it is itself infeasible, checked by a counted solve; otherwise
  // the start stays at every member.
  if (!sub.feasible(proof)) start = proof;
  return true;
}

// Smallest total violation of a subsystem's members (rows by elastic
// columns, bounds by elastic rows), and for a continuous problem the duals
// of that solve: the multipliers of the infeasibility proof.
void describe(Subsystems &sub, const Mask &in, Iis &out) {
  ProblemStore s = sub.build(in);
  std::vector<int> elastic;              // elastic columns
  std::vector<std::pair<int, int>> bnd;  // (column, row of its bound)
  // Adds one new column entering `row` with coefficient `coef`, or no entry when row is negative.
  // Its index is recorded so that its value measures that member's violation.
  auto addElastic = [&](int row, double coef) {
    int64_t start[2] = {0, row >= 0 ? 1 : 0};
    double one = 1.0, zero = 0.0, inf = kInf;
    s.addCols(1, start[1], &one, start, &row, &coef, &zero, &inf);
    elastic.push_back(s.ncols() - 1);
  };
  for (size_t k = 0; k < sub.size(); ++k) {
    if (!in[k]) continue;
    const IisElem &e = sub.members()[k];
    int j = e.index;
    // +1 lets a kept lower side be met by raising the row's activity, and -1 (next line) lets a
    // kept upper side be met by lowering it.
    if (e.kind == IisMember::RowLo) addElastic(e.index, 1.0);
    if (e.kind == IisMember::RowHi) addElastic(e.index, -1.0);
    if (e.kind == IisMember::ColLo || e.kind == IisMember::ColHi) {
      const bool lower = e.kind == IisMember::ColLo;
      const size_t u = static_cast<size_t>(j);
      // build kept this bound because the member is in the mask, so the store still holds its
      // value here.
      double v = lower ? s.lb[u] : s.ub[u];
      if (s.coltype[u] == 'B') {
        const char t = 'I';
        s.chgColType(1, &j, &t);
      }
      const char w = lower ? 'L' : 'U';
      const double free = lower ? -kInf : kInf;
      // The bound is freed and restated as a one-entry row (x >= v or x <= v) with its own elastic
      // column. bnd records that row so its dual can be reported as the bound's reduced cost.
      s.chgBounds(1, &j, &w, &free);
      const char t = lower ? 'G' : 'L';
      int64_t start[2] = {0, 1};
      double one = 1.0;
      s.addRows(1, 1, &t, &v, nullptr, start, &j, &one);
      bnd.push_back({j, s.nrows() - 1});
      addElastic(s.nrows() - 1, lower ? 1.0 : -1.0);
    }
  }
  std::vector<double> cost(elastic.size(), 1.0);
  // The subsystem's own objective is zero, so minimising the sum of the elastic columns gives the
  // smallest total violation.
  s.chgObj(0, static_cast<int>(elastic.size()), elastic.data(), cost.data());
  std::unique_ptr<Problem> t = solveAside(sub.problem(), std::move(s));
  const SolveResults &r = t->results;
  // Duals and djs are zeroed first, so they stay zero when the solve gives no usable solution or
  // no duals.
  out.duals.assign(out.rowind.size(), 0.0);
  out.djs.assign(out.colind.size(), 0.0);
  // Without a primal solution of the right length, suminfeas and numinfeas are left as they were.
  if (!r.haveLp || r.x.size() != static_cast<size_t>(t->store.ncols())) return;
  const double tol = sub.problem().dblControl(ca::kPrimalFeasTol);
  out.suminfeas = 0.0;
  out.numinfeas = 0;
  for (int c : elastic) {
    double v = r.x[static_cast<size_t>(c)];
    out.suminfeas += v;
    // numinfeas counts the elastic columns above the problem's primal feasibility tolerance;
    // suminfeas adds them all.
    if (v > tol) ++out.numinfeas;
  }
  if (!r.haveDuals) return;
  // Only rows carry a dual here. Sets and general and piecewise-linear constraints (types such as
  // 'X' and 'W') keep 0. Original row indices are still valid because the elastic rows were
  // appended.
  for (size_t k = 0; k < out.rowind.size(); ++k)
    if (out.contype[k] == 'L' || out.contype[k] == 'G' || out.contype[k] == 'E' || out.contype[k] == 'I')
      out.duals[k] = r.dual[static_cast<size_t>(out.rowind[k])];
  for (size_t k = 0; k < out.colind.size(); ++k) {
    double d = 0.0;
    // A column with both bounds in the IIS ('B') gets the sum of the duals of its two bound rows.
    for (const auto &[col, row] : bnd)
      if (col == out.colind[k]) d += r.dual[static_cast<size_t>(row)];
    out.djs[k] = d;
  }
}

// The IIS of a mask, in the form getiisdata reports it.
Iis makeIis(Subsystems &sub, const Mask &in) {
  const ProblemStore &s = sub.problem().store;
  Iis out;
  std::vector<char> lo(static_cast<size_t>(s.nrows()), 0), hi(static_cast<size_t>(s.nrows()), 0);
  std::vector<char> clo(static_cast<size_t>(s.ncols()), 0), chi(static_cast<size_t>(s.ncols()), 0);
  std::vector<IisElem> other;
  for (size_t k = 0; k < sub.size(); ++k) {
    if (!in[k]) continue;
    const IisElem &e = sub.members()[k];
    // elems is filled in member order, so it stays sorted for the binary searches of
    // iisIsolations.
    out.elems.push_back(e);
    const size_t u = static_cast<size_t>(e.index);
    switch (e.kind) {
      case IisMember::RowLo: lo[u] = 1; break;
      case IisMember::RowHi: hi[u] = 1; break;
      case IisMember::ColLo: clo[u] = 1; break;
      case IisMember::ColHi: chi[u] = 1; break;
      default: other.push_back(e);
    }
  }
  for (int i = 0; i < s.nrows(); ++i) {
    const size_t u = static_cast<size_t>(i);
    if (!lo[u] && !hi[u]) continue;
    out.rowind.push_back(i);
    // Both sides give 'E', which also covers a ranged row with both sides. A row with an indicator
    // is reported as 'I' whatever its sides.
    char t = lo[u] && hi[u] ? 'E' : lo[u] ? 'G' : 'L';
    if (s.indicators[u].complement != 0) t = 'I';
    out.contype.push_back(t);
  }
  // Sets and constraints follow the rows in rowind with their own indices. A set reports its set
  // type; general constraints report 'X' and piecewise-linear ones 'W'.
  for (const IisElem &e : other) {
    out.rowind.push_back(e.index);
    out.contype.push_back(e.kind == IisMember::Set ? s.sets[static_cast<size_t>(e.index)].type
                          : e.kind == IisMember::GenCons ? 'X'
                                                         : 'W');
  }
  for (int j = 0; j < s.ncols(); ++j) {
    const size_t u = static_cast<size_t>(j);
    if (!clo[u] && !chi[u]) continue;
    out.colind.push_back(j);
    out.bndtype.push_back(clo[u] && chi[u] ? 'B' : clo[u] ? 'L' : 'U');
  }
  // Isolation stays unknown until iisIsolations compares this IIS with every other one.
  out.isoRows.assign(out.rowind.size(), kIsoUnknown);
  out.isoCols.assign(out.colind.size(), kIsoUnknown);
  describe(sub, in, out);
  return out;
}

Mask maskOf(const Subsystems &sub, const Iis &iis) {
  Mask in(sub.size(), 0);
  for (const IisElem &e : iis.elems) in[sub.position(e)] = 1;
  return in;
}

// Looks for an IIS other than the ones in `found`: leaves out one member of
// each (a hitting set), depth first, and filters the first infeasible rest.
bool searchNew(Subsystems &sub, const std::vector<Iis> &found, size_t k, Mask &in, Mask &result) {
  // Every known IIS now misses at least one member, and the mask is infeasible. Any IIS the filter
  // finds inside it therefore differs from each of them.
  if (k == found.size()) {
    result = sub.filter(in);
    return true;
  }
  const Iis &known = found[k];
  for (const IisElem &e : known.elems)
    if (!in[sub.position(e)]) return searchNew(sub, found, k + 1, in, result);
  for (const IisElem &e : known.elems) {
    size_t pos = sub.position(e);
    in[pos] = 0;
    // A feasible rest is pruned: leaving out more only relaxes it, so no IIS can lie inside it.
    if (!sub.feasible(in) && searchNew(sub, found, k + 1, in, result)) return true;
    // Restores the member before trying the next one, so `in` is unchanged whenever this returns
    // false.
    in[pos] = 1;
  }
  return false;
}

IisList &currentList(Problem &p, const char *function) {
  // A list that is empty, for example after a search that stopped in iisFirst, counts as no IIS.
  if (!p.iis || p.iis->version != p.store.version || p.iis->list.empty())
    fail(kErrGeneric, "%s: no IIS has been found for the problem as it stands; call ZRNXiisfirst first", function);
  return *p.iis;
}

void checkReduced(const IisList &l, const char *function) {
  // A mode 0 subsystem need not be an IIS, so the hitting-set search cannot build on it.
  if (!l.list.empty() && !l.list.front().reduced)
    fail(kErrGeneric, "%s: the subsystem of ZRNXiisfirst mode 0 is not irreducible; call ZRNXiisfirst with mode 1",
         function);
}

// Clears any earlier interrupt, so a new search does not stop at once.
void startSearch(Problem &p) { p.interruptReason.store(0); }

}  // namespace

int iisFirst(Problem &p, int mode) {
  if (mode != 0 && mode != 1)
    fail(kErrArgument, "IIS mode %d is not valid: use 0 (an infeasible subsystem) or 1 (an irreducible one)", mode);
  // Any earlier list is replaced before the search starts, so a stopped search leaves an empty
  // list that the other calls refuse.
  p.iis = std::make_shared<IisList>();
  p.iis->version = p.store.version;
  startSearch(p);
  SigintGuard guard;
  Subsystems sub(p);
  try {
    Mask start;
    if (!startSet(sub, start)) {
      // A feasible problem has no IIS at all, so the list is marked complete and iisNext will
      // return kIisNone.
      p.iis->complete = true;
      p.log(kMsgInfo, "The problem is feasible: it has no IIS");
      return kIisNone;
    }
    if (mode == 0) {
      Iis iis = makeIis(sub, start);
      // Mode 0 reports the start set unfiltered: infeasible but possibly reducible.
      iis.reduced = false;
      p.iis->list.push_back(std::move(iis));
    } else {
      p.iis->list.push_back(makeIis(sub, sub.filter(start)));
    }
  } catch (const SearchStopped &) {
    p.log(kMsgWarning, "The IIS search stopped before it found an IIS");
    return kIisStopped;
  }
  const Iis &iis = p.iis->list.back();
  p.log(kMsgInfo, strf("IIS 1: %zu rows and constraints, %zu bounds (%d solves)", iis.rowind.size(),
                       iis.colind.size(), sub.solves()));
  return kIisFound;
}

int iisNext(Problem &p) {
  IisList &l = currentList(p, "ZRNXiisnext");
  checkReduced(l, "ZRNXiisnext");
  if (l.complete) return kIisNone;
  startSearch(p);
  SigintGuard guard;
  Subsystems sub(p);
  try {
    Mask in(sub.size(), 1), result;
    // searchNew returning false means no infeasible rest misses a member of every known IIS, so
    // all IIS have been found.
    if (!searchNew(sub, l.list, 0, in, result)) {
      l.complete = true;
      return kIisNone;
    }
    l.list.push_back(makeIis(sub, result));
  } catch (const SearchStopped &) {
    p.log(kMsgWarning, "The IIS search stopped before it found another IIS");
    return kIisStopped;
  }
  p.log(kMsgInfo, strf("IIS %zu: %zu rows and constraints, %zu bounds (%d solves)", l.list.size(),
                       l.list.back().rowind.size(), l.list.back().colind.size(), sub.solves()));
  return kIisFound;
}

int iisAll(Problem &p) {
  if (!p.iis || p.iis->version != p.store.version || p.iis->list.empty()) {
    // With no current list, a mode 1 search starts one; a current mode 0 list makes checkReduced
    // fail.
    int st = iisFirst(p, 1);
    if (st != kIisFound) return st;
  }
  checkReduced(*p.iis, "ZRNXiisall");
  for (;;) {
    int st = iisNext(p);
    if (st == kIisNone) return kIisFound;
    if (st == kIisStopped) return kIisStopped;
  }
}

void iisIsolations(Problem &p, int num) {
  IisList &l = currentList(p, "ZRNXiisisolations");
  checkReduced(l, "ZRNXiisisolations");
  // Checks that num is a valid IIS number before any search is done.
  iisGet(p, num);
  startSearch(p);
  SigintGuard guard;
  Subsystems sub(p);
  // Every IIS of the problem: the ones found and the rest, found aside.
  std::vector<Iis> every = l.list;
  try {
    // The IIS found here go only into `every`, not into the problem's list. They carry only elems,
    // which is all that elsewhere reads.
    while (!l.complete) {
      Mask in(sub.size(), 1), result;
      if (!searchNew(sub, every, 0, in, result)) break;
      Iis more;
      for (size_t k = 0; k < result.size(); ++k)
        if (result[k]) more.elems.push_back(sub.members()[k]);
      every.push_back(std::move(more));
    }
  } catch (const SearchStopped &) {
    fail(kErrGeneric,
         "ZRNXiisisolations: the search for the other IIS stopped (an interrupt, a solve that did not finish or "
         "the limit of %d solves); the isolations were not determined",
         kIisMaxSolves);
  }
  // num is 1-based, as iisGet checked.
  Iis &iis = l.list[static_cast<size_t>(num - 1)];
  auto elsewhere = [&](const IisElem &e) {
    for (size_t k = 0; k < every.size(); ++k)
      if (k != static_cast<size_t>(num - 1) && std::binary_search(every[k].elems.begin(), every[k].elems.end(), e))
        return true;
    return false;
  };
  for (size_t k = 0; k < iis.rowind.size(); ++k) {
    const char t = iis.contype[k];
    const int i = iis.rowind[k];
    bool other;
    // Set types '1' and '2' are checked as sets. Every other row entry counts as shared when
    // either side of the row appears in another IIS.
    if (t == '1' || t == '2') other = elsewhere({IisMember::Set, i});
    else if (t == 'X') other = elsewhere({IisMember::GenCons, i});
    else if (t == 'W') other = elsewhere({IisMember::Pwl, i});
    else other = elsewhere({IisMember::RowLo, i}) || elsewhere({IisMember::RowHi, i});
    iis.isoRows[k] = other ? kIsoNo : kIsoYes;
  }
  for (size_t k = 0; k < iis.colind.size(); ++k) {
    const int j = iis.colind[k];
    const bool other = elsewhere({IisMember::ColLo, j}) || elsewhere({IisMember::ColHi, j});
    iis.isoCols[k] = other ? kIsoNo : kIsoYes;
  }
}

const IisList *iisCurrent(const Problem &p) {
  // Returns null for a list made before the store last changed.
  if (!p.iis || p.iis->version != p.store.version) return nullptr;
  return p.iis.get();
}

const Iis &iisGet(const Problem &p, int num) {
  const IisList *l = iisCurrent(p);
  if (!l || l->list.empty())
    fail(kErrGeneric, "No IIS has been found for the problem as it stands; call ZRNXiisfirst first");
  const int count = static_cast<int>(l->list.size());
  if (num < 1 || num > count) fail(kErrArgument, "IIS number %d is out of range: %d IIS have been found (1 to %d)", num, count, count);
  return l->list[static_cast<size_t>(num - 1)];
}

ProblemStore iisStore(const Problem &p, int num) {
  const Iis &iis = iisGet(p, num);
  Subsystems sub(p);
  // The IIS's own subsystem, built exactly as the searches built it.
  ProblemStore s = sub.build(maskOf(sub, iis));
  // Rows left free go, and so do the columns that nothing of the IIS uses.
  std::vector<char> used(static_cast<size_t>(s.ncols()), 0);
  std::vector<int> delRows;
  for (int i = 0; i < s.nrows(); ++i) {
    const size_t u = static_cast<size_t>(i);
    // Rows of type 'N' are deleted. This includes rows left with no side, whose indicator and
    // quadratic part build already removed.
    if (s.rowtype[u] == 'N') {
      delRows.push_back(i);
      continue;
    }
    for (const MatEntry &a : s.rows[u]) used[static_cast<size_t>(a.col)] = 1;
    if (s.indicators[u].complement) used[static_cast<size_t>(s.indicators[u].col)] = 1;
    auto q = s.qrows.find(i);
    if (q != s.qrows.end())
      for (const auto &[key, v] : q->second) used[static_cast<size_t>(key.first)] = used[static_cast<size_t>(key.second)] = 1;
  }
  // build already deleted the sets and constraints outside the IIS, so only the remaining ones
  // mark their columns as used.
  for (const SosSet &set : s.sets)
    for (int c : set.cols) used[static_cast<size_t>(c)] = 1;
  for (const GenCons &g : s.gencons) {
    used[static_cast<size_t>(g.resultant)] = 1;
    for (int c : g.cols) used[static_cast<size_t>(c)] = 1;
  }
  for (const PwlCons &w : s.pwls) used[static_cast<size_t>(w.col)] = used[static_cast<size_t>(w.resultant)] = 1;
  // Columns whose bounds are in the IIS are kept even when no row uses them.
  for (int j : iis.colind) used[static_cast<size_t>(j)] = 1;
  std::vector<int> delCols;
  for (int j = 0; j < s.ncols(); ++j)
    if (!used[static_cast<size_t>(j)]) delCols.push_back(j);
  // Rows go first; column indices are unchanged by this, so the ones collected above are still
  // correct.
  if (!delRows.empty()) s.delRows(static_cast<int>(delRows.size()), delRows.data());
  if (!delCols.empty()) s.delCols(static_cast<int>(delCols.size()), delCols.data());
  return s;
}

}  // namespace zrnx
