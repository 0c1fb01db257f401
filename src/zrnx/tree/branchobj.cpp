/*
 * Keeps a process-wide set of the addresses of existing branching objects, guarded by a mutex:
 * each constructor inserts its object and the destructor erases it. branchObjectLive answers from
 * that set without dereferencing the handle. createBranchObject makes caller-owned objects with
 * fresh ids, takeBranchObject turns a live handle into an owning pointer, and branchObjectProblem
 * checks an object against the current state of its problem.
 */
#include "tree/branchobj.hpp"

#include <atomic>
#include <mutex>
#include <unordered_set>

#include "core/env.hpp"
#include "core/error.hpp"

namespace zrnx::tree {

namespace {

// Every read and write of objects happens under mutex, since objects can be made and freed from
// several threads.
struct LiveObjects {
  std::mutex mutex;
  std::unordered_set<const void *> objects;
};

// Never destroyed: objects may be freed during static destruction.
LiveObjects &live() {
  static LiveObjects *l = new LiveObjects;
  return *l;
}

void enter(const zrnx_branchobj *b) {
  std::lock_guard lk(live().mutex);
  live().objects.insert(b);
}

// Atomic so that objects created concurrently still get distinct ids; the first id is 1.
std::atomic<int> nextId{1};

}  // namespace

// A new object has no branches, so branchObjectProblem rejects it until branches are added; the
// default priority is 500.
zrnx_branchobj *createBranchObject(Problem &p, int original) {
  auto *b = new zrnx_branchobj;
  b->prob = &p;
  b->original = original ? 1 : 0;
  b->id = nextId++;
  b->priority = 500;
  b->callerOwns = true;
  return b;
}

// Null is never live; only the address is looked up, so a freed handle is answered without being
// touched.
bool branchObjectLive(const void *h) {
  if (!h) return false;
  std::lock_guard lk(live().mutex);
  return live().objects.count(h) != 0;
}

// callerOwns is cleared before wrapping: from here on the returned pointer deletes the object, and
// its destructor unregisters the handle.
std::unique_ptr<zrnx_branchobj> takeBranchObject(void *h) {
  if (!branchObjectLive(h)) return nullptr;
  auto *b = static_cast<zrnx_branchobj *>(h);
  b->callerOwns = false;
  return std::unique_ptr<zrnx_branchobj>(b);
}

std::string branchObjectProblem(const zrnx_branchobj &b) {
  // The problem handle is checked before it is dereferenced, since the problem may have been freed
  // after the object was made.
  if (handleKind(b.prob) != HandleKind::Problem) return "The problem of the branching object no longer exists";
  const Problem &p = *b.prob;
  const int ncols = p.store.ncols();
  const int nb = static_cast<int>(b.branches.size());
  if (nb == 0) return "The branching object has no branches";
  // Only the upper end of preferred is checked here; Search::branchesOfObject uses branch 0 for
  // any preferred outside the range.
  if (b.preferred >= nb)
    return strf("The preferred branch %d does not exist: the object has %d branches", b.preferred, nb);
  for (int i = 0; i < nb; ++i) {
    const BoBranch &br = b.branches[static_cast<size_t>(i)];
    for (int j : br.bndcol)
      if (j >= ncols) return strf("Branch %d bounds column %d, beyond the %d columns of the problem", i, j, ncols);
    for (const CutRow &r : br.rows)
      for (int j : r.cols)
        if (j >= ncols)
          return strf("A row of branch %d refers to column %d, beyond the %d columns of the problem", i, j, ncols);
    // A pool cut must still be live in this problem's pool; a retired cut or one from another pool
    // fails.
    for (const PoolCut *c : br.cuts)
      if (!p.cutPool.contains(c)) return strf("A cut of branch %d is no longer in the cut pool", i);
  }
  return {};
}

}  // namespace zrnx::tree

using namespace zrnx::tree;

// Exported: code built against the library's internals (its tests) makes
// and frees objects too.
#define ZRNX_BO_EXPORTED __attribute__((visibility("default")))

ZRNX_BO_EXPORTED zrnx_branchobj::zrnx_branchobj() { enter(this); }

// A copy shares the id but is never caller-owned, and registers its own address as a separate live
// handle.
ZRNX_BO_EXPORTED zrnx_branchobj::zrnx_branchobj(const zrnx_branchobj &o)
    : prob(o.prob), original(o.original), id(o.id), priority(o.priority), preferred(o.preferred),
      branches(o.branches), lastErrorCode(o.lastErrorCode), lastError(o.lastError), callerOwns(false) {
  enter(this);
}

// Erasing under the lock makes a handle live exactly while its object exists.
ZRNX_BO_EXPORTED zrnx_branchobj::~zrnx_branchobj() {
  std::lock_guard lk(live().mutex);
  live().objects.erase(this);
}
