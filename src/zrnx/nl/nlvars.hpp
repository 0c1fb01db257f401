// Nonlinear variables beyond their records' basic fields, derivative
// columns, row weights and tolerance sets: the data and the operations of
// the C functions in core/capi_nlvars.cpp.
#pragma once

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace zrnx {

class NlStore;
class ProblemStore;

constexpr int kTolSetSize = 9;

struct NlTolSet {
  int status = 0;  // bit k: value k is in use
  std::array<double, kTolSetSize> tol{};
  bool operator==(const NlTolSet &) const = default;
};

// (column, row) -> fixed derivative of the row in the column.
using NlDfMap = std::map<std::pair<int, int>, double>;

namespace nlvars {

// Variable records from arrays (any array but cols may be null); load first
// drops every record.
void addVars(NlStore &s, const ProblemStore &ps, bool load, int n, const int *cols, const int *vartype,
             const int *detrow, const int *seqnum, const int *tolindex, const double *initvalue,
             const double *stepbound);
void chgDeltaType(NlStore &s, const ProblemStore &ps, int n, const int *cols, const int *type, const double *value);
void addDfs(NlStore &s, const ProblemStore &ps, bool load, int n, const int *cols, const int *rows,
            const double *value);
double &df(NlStore &s, const ProblemStore &ps, int col, int row);  // creates the entry
double getDf(const NlStore &s, const ProblemStore &ps, int col, int row);
void setRowWeight(NlStore &s, const ProblemStore &ps, int row, double w);
double rowWeight(const NlStore &s, const ProblemStore &ps, int row);
// Info by type; *isint tells whether it is an integer.
double rowInfo(const NlStore &s, const ProblemStore &ps, int type, int row, bool *isint);
double colInfo(const NlStore &s, const ProblemStore &ps, int type, int col, bool *isint);

void addTolSets(NlStore &s, bool load, int n, const double *tols);
void delTolSets(NlStore &s, int n, const int *sets);
NlTolSet &tolSet(NlStore &s, int set);  // throws for a set that does not exist
const NlTolSet &tolSet(const NlStore &s, int set);

// Renumbering after rows or columns of the problem were deleted.
void renumberDfs(NlDfMap &dfs, const std::vector<int> &map, bool rows);

}  // namespace nlvars
}  // namespace zrnx
