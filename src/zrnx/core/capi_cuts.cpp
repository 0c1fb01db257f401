// C entry points of cuts: the cut pool, cuts at the node being processed,
// bounds and cuts for the branches of a node, model cuts and delayed rows,
// and strong branching with a callback.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/capi.hpp"
#include "highs/strongbranch.hpp"
#include "tree/cutpool.hpp"

using namespace zrnx;
using zrnx::tree::CutRow;
using zrnx::tree::PoolCut;

namespace {

// Cuts within a tolerance of holding with equality count as binding.
constexpr double kBindingTol = 1e-9;

// Fails unless p.node is set; fn is the public call name put into the message.
tree::NodeAccess &nodeOf(Problem &p, const char *fn) {
  if (!p.node) fail(kErrGeneric, "%s works only from a callback of a node of the search", fn);
  return *p.node;
}

// The point where slacks and violations are measured.
const std::vector<double> &pointOf(const Problem &p) {
  // Chooses the point in this order: the node's LP solution when a node is active, then the MIP
  // solution, then the LP solution. A node with no LP solution fails instead of falling back to
  // the others.
  const std::vector<double> *x = nullptr;
  if (p.node) {
    x = &p.node->nodeX();
    if (x->empty()) fail(kErrGeneric, "The node has no LP solution yet to measure the cuts at");
  } else if (p.results.haveMip) {
    x = &p.results.mipx;
  } else if (p.results.haveLp) {
    x = &p.results.x;
  } else {
    fail(kErrGeneric, "There is no solution to measure the cuts at: solve the problem first");
  }
  // The point must have one value per current column. Adding columns after a solve therefore makes
  // the stored solution unusable until the next solve.
  if (x->size() != static_cast<size_t>(p.store.ncols()))
    fail(kErrGeneric, "The solution has %zu values but the problem %d columns: solve the problem again", x->size(),
         p.store.ncols());
  return *x;
}

// The pool cuts behind ncuts handles (each checked); with ncuts -1 and
// `all` given, those.
std::vector<PoolCut *> cutsGiven(const Problem &p, int ncuts, const ZRNXcut *cutind,
                                 const std::vector<PoolCut *> *all = nullptr) {
  // ncuts of -1 means "all" only for callers that pass all. Other callers, such as ZRNXgetcpcuts64
  // and ZRNXgetcutmap, reject -1 as a negative count.
  if (ncuts == -1 && all) return *all;
  if (ncuts < 0) fail(kErrArgument, "The number of cuts is negative (%d)", ncuts);
  if (ncuts > 0) need(cutind, "cutind");
  std::vector<PoolCut *> out;
  out.reserve(static_cast<size_t>(ncuts));
  // Every handle is checked against the pool, so one unknown handle fails the whole call before
  // any caller changes anything.
  for (int k = 0; k < ncuts; ++k) out.push_back(p.cutPool.check(cutind[k], k));
  return out;
}

// Takes the list by value and returns the cuts whose type matches cuttype under the rule interp,
// keeping their order. interp is checked even when the list is empty.
std::vector<PoolCut *> selected(std::vector<PoolCut *> cuts, int cuttype, int interp) {
  tree::checkInterp(interp);
  cuts.erase(std::remove_if(cuts.begin(), cuts.end(),
                            [&](const PoolCut *c) { return !tree::cutSelected(c->row.type, cuttype, interp); }),
             cuts.end());
  return cuts;
}

bool holds(const std::vector<PoolCut *> &list, const PoolCut *c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

// Row marks for the search: rows in range, merged into the sorted marks.
void addRowMarks(const Problem &p, std::vector<int> &marks, int nrows, const int *rowind) {
  if (nrows < 0) fail(kErrArgument, "The number of rows is negative (%d)", nrows);
  if (nrows > 0) need(rowind, "rowind");
  // A std::set merges the new rows with the existing marks, dropping duplicates and keeping the
  // marks sorted. A bad index fails before marks is changed, because the assignment happens after
  // the loop.
  std::set<int> all(marks.begin(), marks.end());
  for (int k = 0; k < nrows; ++k) {
    if (rowind[k] < 0 || rowind[k] >= p.store.nrows())
      fail(kErrArgument, "Row index %d (entry %d) is out of range: the problem has %d rows", rowind[k], k,
           p.store.nrows());
    all.insert(rowind[k]);
  }
  marks.assign(all.begin(), all.end());
}

void checkDelta(double delta) {
  if (std::isnan(delta)) fail(kErrArgument, "The delta argument is not a number");
}

}  // namespace

// Adds new rows straight to the node. Each entry of from is null because these rows come from no
// pool cut. Zero cuts return before the node is touched.
ZRNX_EXPORT int ZRNXaddcuts64(ZRNXprob prob, int ncuts, const int *cuttype, const char *rowtype, const double *rhs,
                              const int64_t *start, const int *colind, const double *cutcoef) {
  return callProb(prob, [&](Problem &p) {
    tree::NodeAccess &node = nodeOf(p, "ZRNXaddcuts");
    std::vector<CutRow> rows = tree::readRows(p.store, ncuts, cuttype, rowtype, rhs, start, colind, cutcoef, "cut");
    if (rows.empty()) return;
    std::vector<PoolCut *> from(rows.size(), nullptr);
    node.addCuts(std::move(rows), from);
  });
}

ZRNX_EXPORT int ZRNXstorecuts64(ZRNXprob prob, int ncuts, int nodups, const int *cuttype, const char *rowtype,
                                const double *rhs, const int64_t *start, ZRNXcut *cutind, const int *colind,
                                const double *cutcoef) {
  return callProb(prob, [&](Problem &p) {
    // The rule is range-checked here, and its meaning is left to cutPool.store.
    if (nodups < 0 || nodups > 2) fail(kErrArgument, "The duplicate rule %d is not 0, 1 or 2", nodups);
    std::vector<CutRow> rows = tree::readRows(p.store, ncuts, cuttype, rowtype, rhs, start, colind, cutcoef, "cut");
    for (size_t k = 0; k < rows.size(); ++k) {
      PoolCut *c = p.cutPool.store(std::move(rows[k]), nodups);
      // cutind is optional. When it is given, it must have room for ncuts handles, written in
      // input order.
      if (cutind) cutind[k] = c;
    }
  });
}

ZRNX_EXPORT int ZRNXloadcuts(ZRNXprob prob, int cuttype, int interp, int ncuts, const ZRNXcut *cutind) {
  return callProb(prob, [&](Problem &p) {
    tree::NodeAccess &node = nodeOf(p, "ZRNXloadcuts");
    // Both lists are copied before the node is changed.
    const std::vector<PoolCut *> all = p.cutPool.cuts();
    const std::vector<PoolCut *> active = node.activePoolCuts();
    std::vector<CutRow> rows;
    std::vector<PoolCut *> from;
    for (PoolCut *c : selected(cutsGiven(p, ncuts, cutind, &all), cuttype, interp)) {
      // A cut that is already active at the node, or that is named twice in cutind, is loaded at
      // most once.
      if (holds(active, c) || holds(from, c)) continue;
      rows.push_back(c->row);
      from.push_back(c);
    }
    if (!rows.empty()) node.addCuts(std::move(rows), from);
  });
}

// With ncuts -1, the candidates are the node's active pool cuts. A chosen cut is dropped when its
// absolute slack exceeds delta: with delta 0.5, a slack of -0.7 gives 0.7 and is dropped, while
// 0.3 is kept. With basis 1, cuts within kBindingTol of equality are always kept. Cuts that are
// not active are skipped.
ZRNX_EXPORT int ZRNXdelcuts(ZRNXprob prob, int basis, int cuttype, int interp, double delta, int ncuts,
                            const ZRNXcut *cutind) {
  return callProb(prob, [&](Problem &p) {
    tree::NodeAccess &node = nodeOf(p, "ZRNXdelcuts");
    checkDelta(delta);
    const std::vector<PoolCut *> active = node.activePoolCuts();
    std::vector<PoolCut *> drop;
    std::vector<PoolCut *> chosen = selected(cutsGiven(p, ncuts, cutind, &active), cuttype, interp);
    // pointOf is called only when some cut was chosen, so an empty selection succeeds without any
    // solution.
    if (!chosen.empty()) {
      const std::vector<double> &x = pointOf(p);
      for (PoolCut *c : chosen) {
        if (!holds(active, c) || holds(drop, c)) continue;
        const double s = std::fabs(tree::cutSlack(c->row, x));
        if (basis == 1 && s <= kBindingTol) continue;
        if (s > delta) drop.push_back(c);
      }
    }
    if (!drop.empty()) node.dropPoolCuts(drop);
  });
}

ZRNX_EXPORT int ZRNXdelcpcuts(ZRNXprob prob, int cuttype, int interp, int ncuts, const ZRNXcut *cutind) {
  return callProb(prob, [&](Problem &p) {
    const std::vector<PoolCut *> all = p.cutPool.cuts();
    // Removes cuts from the pool only; the node is not called.
    for (PoolCut *c : selected(cutsGiven(p, ncuts, cutind, &all), cuttype, interp)) p.cutPool.remove(c);
  });
}

ZRNX_EXPORT int ZRNXgetcutlist(ZRNXprob prob, int cuttype, int interp, int *ncuts, int maxcuts, ZRNXcut *cutind) {
  return callProb(prob, [&](Problem &p) {
    tree::checkInterp(interp);
    std::vector<PoolCut *> list;
    // Outside a node the list is empty, and ncuts is set to 0.
    if (p.node) list = selected(p.node->activePoolCuts(), cuttype, interp);
    if (ncuts) *ncuts = static_cast<int>(list.size());
    // ncuts gives the full count, while at most maxcuts handles are written; a negative maxcuts
    // writes none.
    if (cutind)
      for (size_t k = 0; k < list.size() && static_cast<int>(k) < maxcuts; ++k) cutind[k] = list[k];
  });
}

ZRNX_EXPORT int ZRNXgetcpcutlist(ZRNXprob prob, int cuttype, int interp, double delta, int *ncuts, int maxcuts,
                                 ZRNXcut *cutind, double *viol) {
  return callProb(prob, [&](Problem &p) {
    checkDelta(delta);
    std::vector<PoolCut *> chosen = selected(p.cutPool.cuts(), cuttype, interp);
    int n = 0;
    if (!chosen.empty()) {
      const std::vector<double> &x = pointOf(p);
      for (PoolCut *c : chosen) {
        const double v = tree::cutViolation(c->row, x);
        // Cuts violated by at least delta are counted. With maxcuts 2 and five such cuts, two
        // handles and two violations are written, and ncuts reads 5.
        if (v < delta) continue;
        if (n < maxcuts) {
          if (cutind) cutind[n] = c;
          if (viol) viol[n] = v;
        }
        ++n;
      }
    }
    if (ncuts) *ncuts = n;
  });
}

ZRNX_EXPORT int ZRNXgetcpcuts64(ZRNXprob prob, const ZRNXcut *rowind, int ncuts, int64_t maxcoefs, int *cuttype,
                                char *rowtype, int64_t *start, int *colind, double *cutcoef, double *rhs) {
  return callProb(prob, [&](Problem &p) {
    std::vector<PoolCut *> cuts = cutsGiven(p, ncuts, rowind);
    int64_t k = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
      const CutRow &r = cuts[i]->row;
      if (cuttype) cuttype[i] = r.type;
      if (rowtype) rowtype[i] = r.sense;
      if (rhs) rhs[i] = r.rhs;
      if (start) start[i] = k;
      // Coefficients stop at maxcoefs in total across all cuts, but start still records k for each
      // later cut. A short buffer therefore yields later starts equal to maxcoefs.
      for (size_t e = 0; e < r.cols.size() && k < maxcoefs; ++e, ++k) {
        if (colind) colind[k] = r.cols[e];
        if (cutcoef) cutcoef[k] = r.vals[e];
      }
    }
    // start needs ncuts + 1 entries; the last one holds the number of coefficients written.
    if (start) start[cuts.size()] = k;
  });
}

ZRNX_EXPORT int ZRNXgetcutmap(ZRNXprob prob, int ncuts, const ZRNXcut *cutind, int *cutmap) {
  return callProb(prob, [&](Problem &p) {
    std::vector<PoolCut *> cuts = cutsGiven(p, ncuts, cutind);
    if (ncuts > 0) need(cutmap, "cutmap");
    std::vector<PoolCut *> active;
    if (p.node) active = p.node->activePoolCuts();
    for (size_t k = 0; k < cuts.size(); ++k) {
      auto it = std::find(active.begin(), active.end(), cuts[k]);
      // A cut at position j among the node's active cuts maps to row nrows + j, after the model
      // rows. With 10 rows, the third active cut maps to 12. Inactive cuts, and all cuts when no
      // node is active, map to -1.
      cutmap[k] = it == active.end() ? -1 : p.store.nrows() + static_cast<int>(it - active.begin());
    }
  });
}

ZRNX_EXPORT int ZRNXgetcutslack(ZRNXprob prob, ZRNXcut cut, double *slack) {
  return callProb(prob, [&](Problem &p) {
    const PoolCut *c = p.cutPool.check(cut, 0);
    *need(slack, "slack") = tree::cutSlack(c->row, pointOf(p));
  });
}

ZRNX_EXPORT int ZRNXsetbranchcuts(ZRNXprob prob, int ncuts, const ZRNXcut *cutind) {
  return callProb(prob, [&](Problem &p) {
    tree::NodeAccess &node = nodeOf(p, "ZRNXsetbranchcuts");
    node.setBranchCuts(cutsGiven(p, ncuts, cutind));
  });
}

ZRNX_EXPORT int ZRNXstorebounds(ZRNXprob prob, int nbnds, const int *colind, const char *bndtype,
                                const double *bndval, void **bounds) {
  return callProb(prob, [&](Problem &p) {
    need(bounds, "bounds");
    // The handle returned is the address of the object owned by p.storedBounds. It stays the same
    // when the vector grows, because the vector holds unique_ptrs.
    auto b = std::make_unique<tree::BoBranch>(tree::readBounds(p.store, nbnds, colind, bndtype, bndval));
    *bounds = b.get();
    p.storedBounds.push_back(std::move(b));
  });
}

ZRNX_EXPORT int ZRNXsetbranchbounds(ZRNXprob prob, void *bounds) {
  return callProb(prob, [&](Problem &p) {
    tree::NodeAccess &node = nodeOf(p, "ZRNXsetbranchbounds");
    // The handle is accepted only if it matches one stored for this problem, found by linear
    // search.
    auto it = std::find_if(p.storedBounds.begin(), p.storedBounds.end(),
                           [bounds](const auto &b) { return b.get() == bounds; });
    if (it == p.storedBounds.end())
      fail(kErrArgument, "The bounds handle is not one that ZRNXstorebounds gave for this problem");
    node.setBranchBounds(**it);
  });
}

// Repeated calls add to the earlier marks rather than replacing them.
ZRNX_EXPORT int ZRNXloadmodelcuts(ZRNXprob prob, int nrows, const int *rowind) {
  return callProb(prob, [&](Problem &p) { addRowMarks(p, p.modelCutRows, nrows, rowind); });
}

ZRNX_EXPORT int ZRNXloaddelayedrows(ZRNXprob prob, int nrows, const int *rowind) {
  return callProb(prob, [&](Problem &p) { addRowMarks(p, p.delayedRows, nrows, rowind); });
}

ZRNX_EXPORT int ZRNXstrongbranchcb(ZRNXprob prob, int nbnds, const int *colind, const char *bndtype,
                                   const double *bndval, int iterlim, double *objval, int *status,
                                   ZRNXstrongbranchsolvecb solvecb, void *data) {
  return callProb(prob, [&](Problem &p) {
    // A null solvecb counts as false; otherwise a nonzero return from the callback becomes true.
    strongBranch(p, nbnds, colind, bndtype, bndval, iterlim, objval, status,
                 [&](int k) { return solvecb && solvecb(prob, data, k) != 0; });
  });
}
