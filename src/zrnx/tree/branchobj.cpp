#include "tree/branchobj.hpp"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "core/env.hpp"
#include "core/error.hpp"

namespace zrnx::tree {

namespace {

// The live handles, each owning its object.
struct LiveObjects {
  std::mutex mutex;
  std::unordered_map<const void *, std::unique_ptr<zrnx_branchobj>> objects;
};

LiveObjects &live() {
  static LiveObjects *l = new LiveObjects;  // never destroyed: handles may outlive static destruction
  return *l;
}

std::atomic<int> nextId{1};

}  // namespace

zrnx_branchobj *createBranchObject(Problem &p, int original) {
  auto b = std::make_unique<zrnx_branchobj>();
  b->prob = &p;
  b->original = original ? 1 : 0;
  b->id = nextId++;
  b->priority = 500;
  zrnx_branchobj *h = b.get();
  std::lock_guard lk(live().mutex);
  live().objects.emplace(h, std::move(b));
  return h;
}

bool branchObjectLive(const void *h) {
  if (!h) return false;
  std::lock_guard lk(live().mutex);
  return live().objects.count(h) != 0;
}

std::unique_ptr<zrnx_branchobj> takeBranchObject(void *h) {
  std::lock_guard lk(live().mutex);
  auto it = live().objects.find(h);
  if (it == live().objects.end()) return nullptr;
  std::unique_ptr<zrnx_branchobj> b = std::move(it->second);
  live().objects.erase(it);
  return b;
}

void destroyBranchObject(void *h) { takeBranchObject(h).reset(); }

std::string branchObjectProblem(const zrnx_branchobj &b) {
  if (handleKind(b.prob) != HandleKind::Problem) return "The problem of the branching object no longer exists";
  const Problem &p = *b.prob;
  const int ncols = p.store.ncols();
  const int nb = static_cast<int>(b.branches.size());
  if (nb == 0) return "The branching object has no branches";
  if (b.preferred >= nb)
    return strf("The preferred branch %d does not exist: the object has %d branches", b.preferred, nb);
  for (int i = 0; i < nb; ++i) {
    const BoBranch &br = b.branches[static_cast<size_t>(i)];
    for (int j : br.bndcol)
      if (j >= ncols) return strf("Branch %d bounds column %d, beyond the %d columns of the problem", i, j, ncols);
    for (const CutRow &r : br.rows)
      for (int j : r.cols)
        if (j >= ncols) return strf("A row of branch %d refers to column %d, beyond the %d columns of the problem", i, j, ncols);
    for (const PoolCut *c : br.cuts)
      if (!p.cutPool.contains(c)) return strf("A cut of branch %d is no longer in the cut pool", i);
  }
  return {};
}

}  // namespace zrnx::tree
