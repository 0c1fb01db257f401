// Irreducible infeasible subsystems (IIS) of a problem.
//
// A subsystem is a set of members of the model: the lower or upper side of a
// row, the lower or upper bound of a column, a special ordered set, a general
// constraint, a piecewise-linear constraint.  The integrality of columns is
// never a member: it holds in every subsystem, so an IIS of a MIP is a set of
// rows and bounds that has no integer solution and loses that property when
// any one member is dropped.  The bounds of the columns of structures are
// not members either (highs/aside.hpp, structuralColumns).
//
// The search is a deletion filter over the library's own solves: each
// candidate member is dropped in turn and kept out when what is left is still
// infeasible.  What remains is irreducible by construction: every member was
// proved necessary by a solve.  For a problem that is a plain LP the filter
// starts from the rows and bounds of the engine's infeasibility proof (its
// dual ray), after a solve has confirmed that they are infeasible on their
// own.  Further IIS come from hitting sets of the ones found: leaving out one
// member of each known IIS and finding the rest still infeasible proves
// another IIS, which the filter then isolates; trying every hitting set finds
// every IIS, within a work limit.
//
// Why not the engine's own IIS (Highs_getIis of HiGHS 1.15)?  Checked on
// small LPs whose conflicts are known by hand: with its default strategy it
// gives no IIS at all for an infeasible LP; with the irreducible strategies
// it gives the right rows and bounds but lists columns that take no part as
// well (with a "free" bound status), and it works on the continuous
// relaxation only, so a MIP that is infeasible through integrality has none.
// The filter here serves LPs and MIPs alike and proves every member.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/problem.hpp"

namespace zrnx {

enum class IisMember : uint8_t { RowLo, RowHi, ColLo, ColHi, Set, GenCons, Pwl };

struct IisElem {
  IisMember kind;
  int index;
  bool operator==(const IisElem &o) const { return kind == o.kind && index == o.index; }
  bool operator<(const IisElem &o) const {
    return kind != o.kind ? kind < o.kind : index < o.index;
  }
};

// One IIS as getiisdata reports it.  Rows: one entry per row, set, general or
// piecewise-linear constraint, with its type letter ('L', 'G', 'E' for the
// side(s) of a row that take part, 'I' for an indicator row, '1'/'2' for a
// set, 'X' for a general and 'W' for a piecewise-linear constraint).
// Columns: one entry per column with the bound(s) that take part ('L', 'U',
// 'B' both).  Isolation: 0 no, 1 in no other IIS, 2 not determined yet.
enum IisIsolation : signed char { kIsoNo = 0, kIsoYes = 1, kIsoUnknown = 2 };

struct Iis {
  std::vector<IisElem> elems;  // sorted
  std::vector<int> rowind, colind;
  std::vector<char> contype, bndtype;
  std::vector<double> duals, djs;
  std::vector<signed char> isoRows, isoCols;
  double suminfeas = 0.0;  // smallest total violation of the members
  int numinfeas = 0;       // members violated at that point
  bool reduced = true;     // false: the unreduced subsystem of mode 0
};

// What a problem keeps of its IIS searches.
struct IisList {
  uint64_t version = 0;  // the store version the IIS belong to
  std::vector<Iis> list;
  bool complete = false;  // every IIS has been found
};

// Status codes of ZRNXiisfirst and ZRNXiisnext.
enum IisStatus : int { kIisFound = 0, kIisNone = 1, kIisStopped = 2 };

// The most solves one search (one call) may use.
constexpr int kIisMaxSolves = 20000;

// ZRNXiisfirst: forgets earlier IIS and finds one.  mode 1: an IIS; mode 0:
// an infeasible subsystem that is not reduced (the engine's proof for an LP,
// the whole problem otherwise).
int iisFirst(Problem &p, int mode);
// ZRNXiisnext: one more IIS, different from the ones found.
int iisNext(Problem &p);
// ZRNXiisall: every IIS (stops at the work limit: status kIisStopped).
int iisAll(Problem &p);
// ZRNXiisisolations: determines which members of IIS number `num` (1-based)
// are in no other IIS.
void iisIsolations(Problem &p, int num);
// The IIS number `num` (1-based) of the current list; throws when there is
// none or when the problem has changed since.
const Iis &iisGet(const Problem &p, int num);
// The list, checked to belong to the problem as it stands (may be empty).
const IisList *iisCurrent(const Problem &p);
// The problem restricted to IIS number `num`: its rows (with the sides that
// take part), sets and constraints, the columns they use with the bounds of
// the IIS, a zero objective; names kept.
ProblemStore iisStore(const Problem &p, int num);

}  // namespace zrnx
