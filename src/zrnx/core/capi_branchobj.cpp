// C entry points of branching objects (ZRNX_bo_...).
#include <algorithm>
#include <vector>

#include "core/capi.hpp"
#include "tree/branchobj.hpp"
#include "tree/cutpool.hpp"

using namespace zrnx;
using zrnx::tree::BoBranch;

namespace {

// Runs f on a live branching object; a failure is recorded in the object,
// or in the global environment when the handle is not live.
template <class F>
int callBo(ZRNXbranchobject h, F &&f) {
  // b stays null until the handle passes both checks. A failure before then goes to the global
  // error, never into an object that may be gone.
  zrnx_branchobj *b = nullptr;
  try {
    if (!h) fail(kErrHandle, "The branching object handle is null");
    if (!tree::branchObjectLive(h))
      fail(kErrHandle, "The branching object handle does not refer to a live branching object "
                       "(it was destroyed or handed to the search)");
    b = h;
    // The object's error is cleared before f runs, so a later ZRNX_bo_getlasterror sees only this
    // call's failure.
    b->lastErrorCode = 0;
    b->lastError.clear();
    f(*b);
    return 0;
  } catch (...) {
    std::string msg;
    // describeCurrent only returns code and message, so this wrapper chooses where they go: the
    // object when it was live, the global error otherwise.
    const int code = describeCurrent(msg);
    if (b) {
      b->lastErrorCode = code;
      b->lastError = msg;
    } else {
      setGlobalError(code, msg);
    }
    return code;
  }
}

// The problem of an object, which must still exist; deletions waiting in
// its store are applied first, as every problem call does.
Problem &problemOf(zrnx_branchobj &b) {
  // The object keeps its problem handle, which may have been freed since. The kind check turns
  // that into a handle error before the problem is used.
  if (handleKind(b.prob) != HandleKind::Problem) fail(kErrHandle, "The problem of the branching object no longer exists");
  b.prob->store.settle();
  return *b.prob;
}

BoBranch &branchOf(zrnx_branchobj &b, int branch) {
  const int n = static_cast<int>(b.branches.size());
  // Example: an object with 2 branches accepts 0 and 1; branch 2 or -1 fails here.
  if (branch < 0 || branch >= n)
    fail(kErrArgument, "Branch %d does not exist: the object has %d branches", branch, n);
  return b.branches[static_cast<size_t>(branch)];
}

// Clamps a copy count to the caller's capacity. n = 5, max = 3 gives 3; a negative max gives 0.
int boundedCount(int n, int max) { return std::max(0, std::min(n, max)); }

// Objects the search owns are not the caller's to destroy or store.
void checkCallerOwns(const zrnx_branchobj &b) {
  // callerOwns is false for objects the search owns; both destroy and store refuse them.
  if (!b.callerOwns)
    fail(kErrGeneric, "The branching object belongs to the search (its candidate, or an object handed to it)");
}

}  // namespace

// There is no object yet, so callBo cannot be used and a failure is recorded in the global
// environment.
ZRNX_EXPORT int ZRNX_bo_create(ZRNXbranchobject *bo, ZRNXprob prob, int isoriginal) {
  try {
    if (!bo) fail(kErrArgument, "The bo argument is null");
    *bo = nullptr;
    Problem &p = checkProb(prob);
    // Waiting deletions are applied before the object is created, so the object sees the problem's
    // current rows and columns.
    p.store.settle();
    *bo = tree::createBranchObject(p, isoriginal);
    return 0;
  } catch (...) {
    return reportCurrent(nullptr, nullptr);
  }
}

ZRNX_EXPORT int ZRNX_bo_copy(ZRNXbranchobject *bo, ZRNXbranchobject src) {
  // *bo is nulled before anything can fail, so a failing copy, even with a bad src, leaves the
  // caller a null handle.
  if (bo) *bo = nullptr;
  return callBo(src, [&](zrnx_branchobj &s) {
    // The null check runs inside callBo, so its error is recorded in src.
    need(bo, "bo");
    Problem &p = problemOf(s);
    // The copy is a new object on the same problem with the original flag of src. Priority,
    // preferred branch and all branches are then copied over.
    zrnx_branchobj *c = tree::createBranchObject(p, s.original);
    c->priority = s.priority;
    c->preferred = s.preferred;
    c->branches = s.branches;
    *bo = c;
  });
}

ZRNX_EXPORT int ZRNX_bo_destroy(ZRNXbranchobject bo) {
  // The object is deleted only after callBo has returned, outside its error handling. If the
  // ownership check fails, done stays false and the object survives with the error recorded in it.
  bool done = false;
  int rc = callBo(bo, [&](zrnx_branchobj &b) {
    checkCallerOwns(b);
    done = true;
  });
  if (done) delete bo;
  return rc;
}

ZRNX_EXPORT int ZRNX_bo_addbranches(ZRNXbranchobject bo, int nbranches) {
  return callBo(bo, [&](zrnx_branchobj &b) {
    // Zero is accepted and adds nothing. New branches are default-constructed after the existing
    // ones, which keep their indices.
    if (nbranches < 0) fail(kErrArgument, "The number of branches is negative (%d)", nbranches);
    b.branches.resize(b.branches.size() + static_cast<size_t>(nbranches));
  });
}

ZRNX_EXPORT int ZRNX_bo_getbranches(ZRNXbranchobject bo, int *nbranches) {
  return callBo(bo, [&](zrnx_branchobj &b) { *need(nbranches, "nbranches") = static_cast<int>(b.branches.size()); });
}

ZRNX_EXPORT int ZRNX_bo_setpriority(ZRNXbranchobject bo, int priority) {
  return callBo(bo, [&](zrnx_branchobj &b) {
    // Priorities outside 0 to 1000 are refused and leave the old priority in place.
    if (priority < 0 || priority > 1000) fail(kErrArgument, "The priority %d is not within 0 to 1000", priority);
    b.priority = priority;
  });
}

ZRNX_EXPORT int ZRNX_bo_setpreferredbranch(ZRNXbranchobject bo, int branch) {
  return callBo(bo, [&](zrnx_branchobj &b) {
    // -1 is stored without a branch check; any other value must name an existing branch.
    if (branch != -1) branchOf(b, branch);
    b.preferred = branch;
  });
}

ZRNX_EXPORT int ZRNX_bo_addbounds(ZRNXbranchobject bo, int branch, int nbounds, const char *bndtype,
                                  const int *colind, const double *bndval) {
  return callBo(bo, [&](zrnx_branchobj &b) {
    BoBranch &br = branchOf(b, branch);
    // readBounds validates every bound into a separate BoBranch before anything is appended. A bad
    // bound therefore leaves the branch as it was.
    BoBranch add = tree::readBounds(problemOf(b).store, nbounds, colind, bndtype, bndval);
    br.bndtype.insert(br.bndtype.end(), add.bndtype.begin(), add.bndtype.end());
    br.bndcol.insert(br.bndcol.end(), add.bndcol.begin(), add.bndcol.end());
    br.bndval.insert(br.bndval.end(), add.bndval.begin(), add.bndval.end());
  });
}

ZRNX_EXPORT int ZRNX_bo_getbounds(ZRNXbranchobject bo, int branch, int *nbounds, int maxbounds, char *bndtype,
                                  int *colind, double *bndval) {
  return callBo(bo, [&](zrnx_branchobj &b) {
    const BoBranch &br = branchOf(b, branch);
    const int n = static_cast<int>(br.bndcol.size());
    if (nbounds) *nbounds = n;
    // nbounds gets the full count; only up to maxbounds entries are copied.
    const size_t m = static_cast<size_t>(boundedCount(n, maxbounds));
    if (bndtype) std::copy_n(br.bndtype.begin(), m, bndtype);
    if (colind) std::copy_n(br.bndcol.begin(), m, colind);
    if (bndval) std::copy_n(br.bndval.begin(), m, bndval);
  });
}

ZRNX_EXPORT int ZRNX_bo_addrows(ZRNXbranchobject bo, int branch, int nrows, int ncoefs, const char *rowtype,
                                const double *rhs, const int *start, const int *colind, const double *rowcoef) {
  return callBo(bo, [&](zrnx_branchobj &b) {
    BoBranch &br = branchOf(b, branch);
    if (nrows < 0) fail(kErrArgument, "The number of rows is negative (%d)", nrows);
    if (ncoefs < 0) fail(kErrArgument, "The number of coefficients is negative (%d)", ncoefs);
    // start may be null only when there are no rows.
    if (nrows > 0 && !start) fail(kErrArgument, "The start offsets of the rows are missing");
    // The rows' offsets with the end of the last row after them.
    std::vector<int> offsets(start, start + nrows);
    offsets.push_back(ncoefs);
    // readRows checks every row before any is appended, so a failure leaves the branch unchanged.
    std::vector<tree::CutRow> rows = tree::readRows(problemOf(b).store, nrows, nullptr, rowtype, rhs,
                                                    offsets.data(), colind, rowcoef, "row");
    for (tree::CutRow &r : rows) br.rows.push_back(std::move(r));
  });
}

ZRNX_EXPORT int ZRNX_bo_getrows(ZRNXbranchobject bo, int branch, int *nrows, int maxrows, int *ncoefs,
                                int maxcoefs, char *rowtype, double *rhs, int *start, int *colind,
                                double *rowcoef) {
  return callBo(bo, [&](zrnx_branchobj &b) {
    const BoBranch &br = branchOf(b, branch);
    const int n = static_cast<int>(br.rows.size());
    // The total counts every coefficient of the branch, including rows beyond maxrows.
    int total = 0;
    for (const tree::CutRow &r : br.rows) total += static_cast<int>(r.cols.size());
    if (nrows) *nrows = n;
    if (ncoefs) *ncoefs = total;
    const int m = boundedCount(n, maxrows);
    int k = 0;  // coefficients written
    const int cap = std::max(0, maxcoefs);
    for (int i = 0; i < m; ++i) {
      const tree::CutRow &r = br.rows[static_cast<size_t>(i)];
      if (rowtype) rowtype[i] = r.sense;
      if (rhs) rhs[i] = r.rhs;
      if (start) start[i] = k;
      // Coefficients stop at the cap even in mid-row. Example: maxcoefs 3 and two rows of 2 give
      // start {0, 2, 3}, so the second row is cut to one entry.
      for (size_t e = 0; e < r.cols.size() && k < cap; ++e, ++k) {
        if (colind) colind[k] = r.cols[e];
        if (rowcoef) rowcoef[k] = r.vals[e];
      }
    }
    // start takes one entry more than the rows written, marking where the last written row ends.
    if (start) start[m] = k;
  });
}

ZRNX_EXPORT int ZRNX_bo_addcuts(ZRNXbranchobject bo, int branch, int ncuts, const ZRNXcut *cutind) {
  return callBo(bo, [&](zrnx_branchobj &b) {
    BoBranch &br = branchOf(b, branch);
    if (ncuts < 0) fail(kErrArgument, "The number of cuts is negative (%d)", ncuts);
    if (ncuts > 0) need(cutind, "cutind");
    const Problem &p = problemOf(b);
    std::vector<tree::PoolCut *> add;
    // Every cut is checked into add before insertion, so one bad cut adds none of them.
    for (int k = 0; k < ncuts; ++k) add.push_back(p.cutPool.check(cutind[k], k));
    br.cuts.insert(br.cuts.end(), add.begin(), add.end());
  });
}

ZRNX_EXPORT int ZRNX_bo_getid(ZRNXbranchobject bo, int *id) {
  return callBo(bo, [&](zrnx_branchobj &b) { *need(id, "id") = b.id; });
}

ZRNX_EXPORT int ZRNX_bo_validate(ZRNXbranchobject bo, int *status) {
  int *out = nullptr;
  std::string why;
  int rc = callBo(bo, [&](zrnx_branchobj &b) {
    out = need(status, "status");
    // Deletions are applied only when the problem still exists. A missing problem is left for
    // branchObjectProblem to report.
    if (handleKind(b.prob) == HandleKind::Problem) b.prob->store.settle();
    // An empty reason means the object is valid.
    why = tree::branchObjectProblem(b);
    *out = why.empty() ? 0 : 1;
  });
  // The reason an object is not valid is its last error, the call itself
  // having succeeded.
  if (rc == 0 && !why.empty()) {
    // callBo cleared the object's error on entry and succeeded, so bo is live and the reason can
    // be written directly.
    bo->lastErrorCode = kErrArgument;
    bo->lastError = why;
  }
  return rc;
}

ZRNX_EXPORT int ZRNX_bo_store(ZRNXbranchobject bo, int *status) {
  // status is set to 1 first, so every failure, including a bad handle, reports the object as not
  // stored.
  if (status) *status = 1;
  return callBo(bo, [&](zrnx_branchobj &b) {
    checkCallerOwns(b);
    Problem &p = problemOf(b);
    // p.node is set only while a node of the search is being handled.
    if (!p.node)
      fail(kErrGeneric, "A branching object can be stored only from a callback of a node of the search");
    std::string why = tree::branchObjectProblem(b);
    if (!why.empty()) fail(kErrArgument, "%s", why.c_str());
    // takeBranchObject moves the object into the problem's list, after which the handle no longer
    // counts as live. Nothing below touches b.
    p.storedBranchObjects.push_back(tree::takeBranchObject(&b));
    if (status) *status = 0;
  });
}

ZRNX_EXPORT int ZRNX_bo_getlasterror(ZRNXbranchobject bo, int *code, char *text, int maxbytes, int *textbytes) {
  // Reading the last error leaves it in place.
  try {
    // callBo is not used, because it would clear the very error being read. Failures here go to
    // the global error.
    if (!bo) fail(kErrHandle, "The branching object handle is null");
    if (!tree::branchObjectLive(bo))
      fail(kErrHandle, "The branching object handle does not refer to a live branching object "
                       "(it was destroyed or handed to the search)");
    if (code) *code = bo->lastErrorCode;
    copyOut(bo->lastError, text, maxbytes, textbytes);
    return 0;
  } catch (...) {
    return reportCurrent(nullptr, nullptr);
  }
}
