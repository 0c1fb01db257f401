// Branching objects inside the library: the live handles, their checks, and
// how the search takes them over.
//
// Handles given out (ZRNX_bo_create, ZRNX_bo_copy, candidates made by the
// search for chgbranchobject) are registered as live; a call with a handle
// that is not live fails with a message instead of touching freed memory.
// The search takes an object over with takeBranchObject (the returned object
// of chgbranchobject) or finds it in the problem's storedBranchObjects
// (ZRNX_bo_store); either way the handle stops being live.
//
// chgbranchobject, as the search runs it:
//   zrnx_branchobj *cand = createBranchObject(p, 1);   // its own decision
//   ... fill cand->branches ...
//   void *newobj = nullptr;  fire the event with (cand, &newobj)
//   if (newobj) { auto mine = takeBranchObject(newobj); ...branch on *mine... }
//   destroyBranchObject(cand);  // unless the callback destroyed or returned it
#pragma once

#include <memory>
#include <string>

#include "core/problem.hpp"

namespace zrnx::tree {

// A new, empty, live branching object of p.
zrnx_branchobj *createBranchObject(Problem &p, int original);
// Whether h is a live handle.
bool branchObjectLive(const void *h);
// The object behind a live handle, no longer live: the caller owns it.  Null
// for a handle that is not live.
std::unique_ptr<zrnx_branchobj> takeBranchObject(void *h);
// Frees a live handle; does nothing for one that is not live.
void destroyBranchObject(void *h);

// Why the object cannot be branched on at its problem as it stands, or an
// empty text when it can.
std::string branchObjectProblem(const zrnx_branchobj &b);

}  // namespace zrnx::tree
