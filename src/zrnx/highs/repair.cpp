/*
 * Repairs an infeasible problem by solving copies of it aside, with elastic columns that measure
 * how far each row side or bound is violated. elasticModel copies the store and appends one
 * elastic column per relaxable side, turning each relaxable column bound into an appended
 * single-entry row. The original rows and columns keep their indices, so the first ncols entries
 * of an aside solution are the problem's own values. repairInfeas checks the request and solves
 * phase 1 with the penalty as objective. It may re-solve under a penalty row or capped elastic
 * columns, and leaveSolution then writes the chosen solution back to the problem.
 */
#include "highs/repair.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/catable.hpp"
#include "core/error.hpp"
#include "core/reformulate.hpp"
#include "highs/aside.hpp"
#include "highs/engine.hpp"

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;

// One way the problem may be relaxed.
struct Elastic {
  int col;        // its column in the elastic model
  // A preference of 4 gives weight 0.25 per unit of violation, so larger preferences make a side
  // cheaper to relax.
  double weight;  // cost of a unit: 1 / preference
  bool row;       // a row side (else a bound)
  bool upper;     // the upper side or bound
  int index;      // row or column of the problem
};

// A null array passes, standing for 0 everywhere; a zero entry is allowed and, in elasticModel,
// means that side or bound gets no elastic column.
void checkPrefs(const double *v, int n, const char *what, const char *kind) {
  for (int k = 0; v && k < n; ++k)
    if (std::isnan(v[k]) || v[k] < 0.0 || v[k] >= kInf)
      fail(kErrArgument, "The %s %g of %s %d is not valid: it must be finite and 0 or more", what, v[k], kind, k);
}

// A null array stands for dflt at every index.
double at(const double *v, int k, double dflt) { return v ? v[k] : dflt; }

// The problem with its elastic columns (and the rows that stand for
// relaxable bounds); the objectives stay the problem's.
ProblemStore elasticModel(const ProblemStore &orig, const RepairRequest &r, std::vector<Elastic> &el) {
  // Elastic columns and bound rows are appended after the copy's own, so the indices of orig's
  // rows and columns stay valid in s.
  ProblemStore s = orig;
  // Adds a column with objective 0, bounds [0, cap] and the single entry coef in the given row,
  // and returns its index; any cap at or beyond kInf becomes exactly kInf, since checkRelax
  // accepts larger values.
  auto addCol = [&](int row, double coef, double cap) {
    int64_t start[2] = {0, 1};
    double zero = 0.0, hi = cap >= kInf ? kInf : cap;
    s.addCols(1, 1, &zero, start, &row, &coef, &zero, &hi);
    return s.ncols() - 1;
  };
  for (int i = 0; i < orig.nrows(); ++i) {
    double lo, hi;
    rowLimits(orig, i, lo, hi);
    // A null preference array means 0 (no elastic column), a null relax array means no cap; a cap
    // of 0 also keeps the side rigid.
    double pu = at(r.lepref, i, 0.0), pl = at(r.gepref, i, 0.0);
    double cu = at(r.lerelax, i, kInf), cl = at(r.gerelax, i, kInf);
    // Upper side: the entry -1 turns a·x <= hi into a·x - e <= hi, so e is the amount by which the
    // row exceeds hi; an infinite side gets no column.
    if (hi < kInf && pu > 0.0 && cu > 0.0) el.push_back({addCol(i, -1.0, cu), 1.0 / pu, true, true, i});
    // Lower side: the entry +1 gives a·x + e >= lo, so e measures how far the row falls below lo.
    if (lo > -kInf && pl > 0.0 && cl > 0.0) el.push_back({addCol(i, 1.0, cl), 1.0 / pl, true, false, i});
  }
  // Columns marked nonzero here keep their bounds and get no elastic columns.
  const std::vector<char> fixed = structuralColumns(orig);
  for (int j = 0; j < orig.ncols(); ++j) {
    const size_t u = static_cast<size_t>(j);
    if (fixed[u]) continue;
    for (int side = 0; side < 2; ++side) {
      const bool upper = side == 1;
      const double b = upper ? orig.ub[u] : orig.lb[u];
      const double pref = at(upper ? r.ubpref : r.lbpref, j, 0.0);
      const double cap = at(upper ? r.ubrelax : r.lbrelax, j, kInf);
      if ((upper ? b >= kInf : b <= -kInf) || pref <= 0.0 || cap <= 0.0) continue;
      // A binary column whose bound may move is retyped as integer, so it stays integral while its
      // bound is freed below.
      if (s.coltype[u] == 'B') {
        const char t = 'I';
        s.chgColType(1, &j, &t);
      }
      const char w = upper ? 'U' : 'L';
      const double free = upper ? kInf : -kInf;
      // The bound is freed and moved into a new row, x_j <= b ('L') or x_j >= b ('G'), which takes
      // an elastic column like any row side: an upper bound 5 becomes x_j - e <= 5.
      s.chgBounds(1, &j, &w, &free);
      const char t = upper ? 'L' : 'G';
      int64_t start[2] = {0, 1};
      double one = 1.0;
      s.addRows(1, 1, &t, &b, nullptr, start, &j, &one);
      el.push_back({addCol(s.nrows() - 1, upper ? -1.0 : 1.0, cap), 1.0 / pref, false, upper, j});
    }
  }
  return s;
}

// For weights 1 and 0.5 with elastic values 2 and 4, 's' gives 1·2 + 0.5·4 = 4 and 'q' gives 1·4 +
// 0.5·16 = 12.
double penaltyAt(const std::vector<Elastic> &el, const std::vector<double> &x, char penalty) {
  double v = 0.0;
  for (const Elastic &e : el) {
    double a = x[static_cast<size_t>(e.col)];
    v += penalty == 'q' ? e.weight * a * a : e.weight * a;
  }
  return v;
}

// The penalty as objective (phase 1) or as a row (phase 2).
void penaltyObjective(ProblemStore &s, const std::vector<Elastic> &el, char penalty) {
  // The problem's own objective is cleared, so phase 1 minimises the penalty alone.
  zeroObjective(s);
  std::vector<int> cols;
  std::vector<double> w;
  for (const Elastic &e : el) {
    cols.push_back(e.col);
    w.push_back(penalty == 'q' ? 2.0 * e.weight : e.weight);
  }
  if (penalty == 'q') s.chgQObj(static_cast<int64_t>(cols.size()), cols.data(), cols.data(), w.data());
  else s.chgObj(0, static_cast<int>(cols.size()), cols.data(), w.data());
}

void penaltyRow(ProblemStore &s, const std::vector<Elastic> &el, char penalty, double limit) {
  std::vector<int> cols;
  std::vector<double> w;
  for (const Elastic &e : el) {
    cols.push_back(e.col);
    w.push_back(e.weight);
  }
  const char t = 'L';
  // For 'q' the row gets no linear entries (start[1] is 0) and its terms come from addQRow below;
  // for 's' each elastic column enters with its weight, giving sum w·e <= limit.
  int64_t start[2] = {0, penalty == 'q' ? 0 : static_cast<int64_t>(cols.size())};
  s.addRows(1, start[1], &t, &limit, nullptr, start, cols.data(), w.data());
  if (penalty == 'q') s.addQRow(s.nrows() - 1, static_cast<int64_t>(cols.size()), cols.data(), cols.data(), w.data());
}

// A stop takes precedence, any other incomplete solve counts as failed, and an optimal or merely
// feasible solution counts as solved.
int statusOf(const Problem &t) {
  const int64_t solve = t.attrib(*findCa(ca::kSolveStatus)).i;
  const int64_t sol = t.attrib(*findCa(ca::kSolStatus)).i;
  if (solve == kSolveStopped) return kRepairStopped;
  if (solve != kSolveCompleted) return kRepairFailed;
  if (sol == kSolOptimal || sol == kSolFeasible) return kRepairSolved;
  if (sol == kSolInfeasible) return kRepairInfeasible;
  if (sol == kSolUnbounded) return kRepairUnbounded;
  return kRepairFailed;
}

// The relaxed solution of t becomes p's solution, with t's statuses.
void leaveSolution(Problem &p, const Problem &t) {
  // p's store sizes the copy, so t's elastic columns and bound rows are dropped and the slacks are
  // recomputed against p's original rows, showing the violation that remains.
  const ProblemStore &s = p.store;
  const size_t n = static_cast<size_t>(s.ncols()), m = static_cast<size_t>(s.nrows());
  const auto &table = caTable();
  p.resetResults();
  // Every solver attribute of t is copied into p's values; the objective attributes are
  // overwritten afterwards.
  for (size_t k = 0; k < table.size(); ++k)
    if (table[k].kind == CaKind::Attrib && table[k].list == CaList::Solver) p.values[k] = t.values[k];
  SolveResults &res = p.results;
  res.clearSolution();
  res.version = s.version;
  res.haveLp = true;
  res.x.assign(t.results.x.begin(), t.results.x.begin() + static_cast<std::ptrdiff_t>(n));
  res.slack.resize(m);
  computeSlacks(s, res.x.data(), res.slack.data());
  // The relaxed solution has no duals or reduced costs; they are left at zero.
  res.dual.assign(m, 0.0);
  res.dj.assign(n, 0.0);
  // A problem with entities, sets, indicators, general or piecewise-linear constraints also gets
  // the point as its MIP solution.
  if (s.nentities() || s.nsets() || s.nindicators() || !s.gencons.empty() || !s.pwls.empty()) {
    res.haveMip = true;
    res.mipx = res.x;
    res.mipslack = res.slack;
  }
  // The reported objective is the problem's own objective at the relaxed point, not the penalty.
  const double obj = objectiveValue(s, 0, res.x.data());
  p.setDblAttrib(ca::kLpObjVal, obj);
  p.setDblAttrib(ca::kObjVal, obj);
  p.setDblAttrib(ca::kMipObjVal, res.haveMip ? obj : 0.0);
  p.setDblAttrib(ca::kBestBound, 0.0);
  p.objSolveValues.push_back(p.values);
}

// Counts the elastic columns above the primal feasibility tolerance; the total is the unweighted
// sum of their values over rows and bounds alike.
void logRelaxations(Problem &p, const std::vector<Elastic> &el, const std::vector<double> &x, bool verbose) {
  const double tol = p.dblControl(ca::kPrimalFeasTol);
  int count = 0;
  double total = 0.0;
  for (const Elastic &e : el) {
    const double v = x[static_cast<size_t>(e.col)];
    if (v <= tol) continue;
    ++count;
    total += v;
    if (verbose)
      p.log(kMsgInfo, strf("%s %s: %s side relaxed by %g", e.row ? "row" : "column",
                           p.store.names(e.row ? kNamesRow : kNamesCol).get(e.index).c_str(),
                           e.row ? (e.upper ? "upper" : "lower") : (e.upper ? "upper bound" : "lower bound"), v));
  }
  p.log(kMsgInfo, strf("Repair: %d rows and bounds relaxed, total violation %g", count, total));
}

}  // namespace

void parseRepairFlags(const char *flags, RepairRequest &r) {
  // A null flags string leaves r unchanged; 'n' is accepted here but refused later by
  // repairInfeas.
  for (const char *c = flags; c && *c; ++c) {
    switch (*c) {
      case 's':
      case 'q':
      case 'n': r.penalty = *c; break;
      case 'v': r.verbose = true; break;
      case ' ': break;
      default:
        fail(kErrArgument, "Unknown repair flag '%c' in \"%s\": use s (sum of violations), q (sum of squares), v (log "
                           "each relaxation)", *c, flags);
    }
  }
}

int repairInfeas(Problem &p, const RepairRequest &r) {
  const ProblemStore &s = p.store;
  if (r.penalty == 'n')
    fail(kErrUnsupported, "Repair: the penalty 'n' (number of relaxed rows and bounds) is not supported yet");
  if (r.penalty != 's' && r.penalty != 'q')
    fail(kErrArgument, "Repair penalty '%c' is not valid: use s (sum of violations) or q (sum of squares)",
         r.penalty ? r.penalty : '?');
  // A blank or zero phase-2 letter means no phase 2.
  char phase2 = r.phase2 == ' ' || r.phase2 == 0 ? 'n' : r.phase2;
  if (phase2 != 'n' && phase2 != 'o' && phase2 != 'f')
    fail(kErrArgument, "Repair phase 2 '%c' is not valid: use n (none), o (objective, violation within delta) or f "
                       "(objective, violations fixed)", phase2);
  if (std::isnan(r.delta) || r.delta < 0.0 || r.delta >= kInf)
    fail(kErrArgument, "Repair delta %g is not valid: it must be finite and 0 or more", r.delta);
  checkPrefs(r.lepref, s.nrows(), "preference", "row");
  checkPrefs(r.gepref, s.nrows(), "preference", "row");
  checkPrefs(r.lbpref, s.ncols(), "preference", "column");
  checkPrefs(r.ubpref, s.ncols(), "preference", "column");
  // Unlike preferences, relax limits may be infinite, meaning no cap.
  auto checkRelax = [](const double *v, int n, const char *kind) {
    for (int k = 0; v && k < n; ++k)
      if (std::isnan(v[k]) || v[k] < 0.0)
        fail(kErrArgument, "The relaxation limit %g of %s %d is not valid: it must be 0 or more", v[k], kind, k);
  };
  checkRelax(r.lerelax, s.nrows(), "row");
  checkRelax(r.gerelax, s.nrows(), "row");
  checkRelax(r.lbrelax, s.ncols(), "column");
  checkRelax(r.ubrelax, s.ncols(), "column");

  p.interruptReason.store(0);
  SigintGuard guard;
  std::vector<Elastic> el;
  // el gets one Elastic per appended column; phase 1 and phase 2 each start from their own copy of
  // this model.
  const ProblemStore elastic = elasticModel(s, r, el);
  ProblemStore phase1 = elastic;
  penaltyObjective(phase1, el, r.penalty);
  std::unique_ptr<Problem> t1;
  try {
    t1 = solveAside(p, std::move(phase1));
  } catch (const SearchStopped &) {
    return kRepairStopped;
  }
  int st = statusOf(*t1);
  if (st != kRepairSolved) {
    p.log(kMsgWarning, st == kRepairInfeasible ? "Repair: the relaxation allowed does not make the problem feasible"
                                               : "Repair: the relaxed problem was not solved");
    return st;
  }
  // best is the minimum penalty phase 1 reached, which phase 2 must stay near.
  const double best = penaltyAt(el, t1->results.x, r.penalty);
  std::unique_ptr<Problem> t2;
  if (phase2 != 'n') {
    ProblemStore second = elastic;
    const double tol = p.dblControl(ca::kPrimalFeasTol);
    if (phase2 == 'o') {
      // The tolerance term keeps a best of 0 reachable: best 2, delta 0.1 and tolerance 1e-6 give
      // a limit of 2.2 + 3e-6.
      penaltyRow(second, el, r.penalty, (1.0 + r.delta) * best + tol * (1.0 + best));
    } else {
      // 'f' caps each elastic column at its phase-1 value plus the tolerance, so no single
      // violation may grow.
      for (const Elastic &e : el) {
        const char w = 'U';
        const double v = t1->results.x[static_cast<size_t>(e.col)] + tol;
        second.chgBounds(1, &e.col, &w, &v);
      }
    }
    try {
      t2 = solveAside(p, std::move(second));
    } catch (const SearchStopped &) {
      // A stop in phase 2 leaves t2 empty, so phase 1's solution is written back while
      // kRepairStopped is still returned.
      st = kRepairStopped;
    }
    if (t2) st = statusOf(*t2);
    if (st != kRepairSolved) {
      p.log(kMsgWarning, "Repair: the second phase did not end with a solution; the first phase's is kept");
      // st keeps phase 2's status, for example unbounded, even though phase 1's solution is the
      // one left.
      t2.reset();
    }
  }
  const Problem &t = t2 ? *t2 : *t1;
  leaveSolution(p, t);
  logRelaxations(p, el, t.results.x, r.verbose);
  return st;
}

}  // namespace zrnx
