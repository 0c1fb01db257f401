// What the library's own branch-and-bound shares with the functions that
// callbacks call while it runs: user branching objects, cuts, and the running
// node.
//
// - A branching object (ZRNXbranchobject) is a set of branches, each a set of
//   column bounds, rows and pool cuts.  The search hands one to the
//   chgbranchobject event as its candidate (the search's own decision,
//   written as such an object) and branches on the object the callback
//   returns; objects stored with ZRNX_bo_store from a callback of a node are
//   branched on at that node.
// - Cuts are rows of the form  sum vals[k] * x[cols[k]]  (sense)  rhs, sense
//   'L', 'G' or 'E', in the columns of the problem as the user loaded it.
// - While the search runs a callback, the problem's `node` points at the
//   running search, so that cut and branching functions called from the
//   callback act on the node being processed.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct zrnx_problem;

namespace zrnx::tree {

struct CutRow {
  int type = 0;  // the user's cut type (an integer the user chooses)
  char sense = 'L';
  double rhs = 0.0;
  std::vector<int> cols;
  std::vector<double> vals;
};

// A cut of the problem's cut pool; its address is the cut handle users see.
struct PoolCut {
  CutRow row;
  int id = 0;  // order of storage, for lists in a stable order
};

struct BoBranch {
  std::vector<char> bndtype;  // 'L' lower, 'U' upper, 'B' both (fixed)
  std::vector<int> bndcol;
  std::vector<double> bndval;
  std::vector<CutRow> rows;
  std::vector<PoolCut *> cuts;
};

// The running search, as seen from a callback of one of its nodes.
class NodeAccess {
 public:
  virtual ~NodeAccess() = default;
  // Cuts added to the node's LP; the node's LP is solved again after the
  // callback returns.  `from` is the pool cut each row came from, or null.
  virtual void addCuts(std::vector<CutRow> rows, const std::vector<PoolCut *> &from) = 0;
  // Cuts of the node's LP that came from the pool, and deleting them again.
  virtual std::vector<PoolCut *> activePoolCuts() const = 0;
  virtual void dropPoolCuts(const std::vector<PoolCut *> &cuts) = 0;
  // The node's LP solution in the problem's columns (empty when there is
  // none yet).
  virtual const std::vector<double> &nodeX() const = 0;
  // Bounds set for the branches the search makes at this node (the node's
  // own branching replaced), and pool cuts added to every branch of it.
  virtual void setBranchBounds(const BoBranch &bounds) = 0;
  virtual void setBranchCuts(const std::vector<PoolCut *> &cuts) = 0;
};

}  // namespace zrnx::tree

// The branching-object handle (ZRNXbranchobject in zrnx.h).
struct zrnx_branchobj {
  zrnx_problem *prob = nullptr;
  int original = 1;  // 1: columns of the problem as loaded; 0: of the presolved problem
  int id = 0;
  int priority = 0;
  int preferred = -1;  // the branch to take first, -1 for the search's choice
  std::vector<zrnx::tree::BoBranch> branches;
  int lastErrorCode = 0;
  std::string lastError;
  // Made by ZRNX_bo_create/ZRNX_bo_copy and not handed over yet: only such
  // objects are destroyed or stored by the caller.  The search's own
  // objects (the chgbranchobject candidate) are the search's.
  bool callerOwns = false;

  // Every object is a live handle from construction to destruction
  // (tree/branchobj.cpp), so that a call with a freed handle is refused.
  zrnx_branchobj();
  zrnx_branchobj(const zrnx_branchobj &o);
  zrnx_branchobj &operator=(const zrnx_branchobj &) = default;
  ~zrnx_branchobj();
};
