// Branching objects inside the library: the live handles and their checks.
//
// Every zrnx_branchobj registers itself as a live handle while it exists, so
// a call with a handle that was freed (or never was one) fails with a
// message instead of touching freed memory.  Objects the caller made
// (callerOwns) are destroyed by the caller or handed to the search:
// ZRNX_bo_store moves them into the problem's storedBranchObjects, and an
// object returned as the new object of chgbranchobject is the search's from
// then on (takeBranchObject marks it so).  The candidate the search shows
// to chgbranchobject stays the search's: a callback may read it and return
// it, but not destroy it.
#pragma once

#include <memory>
#include <string>

#include "core/problem.hpp"

namespace zrnx::tree {

// A new, empty object of p, owned by the caller.
zrnx_branchobj *createBranchObject(Problem &p, int original);
// Whether h is a live handle.
bool branchObjectLive(const void *h);
// The object behind a live handle, now the search's (null for a handle that
// is not live).
std::unique_ptr<zrnx_branchobj> takeBranchObject(void *h);

// Why the object cannot be branched on at its problem as it stands, or an
// empty text when it can.
std::string branchObjectProblem(const zrnx_branchobj &b);

}  // namespace zrnx::tree
