// The nonlinear component's store: what a nonlinear problem keeps beside the
// problem it sits on.
//
// - Nonlinear coefficients: row r receives, in column c, the term
//   factor * c * formula (or factor * formula when c is negative, the "no
//   column" case, e.g. -1000).  A row may hold several coefficients, also for
//   the same column; they are kept in the order they were added, with their
//   formulas exactly as given (unparsed input is kept in its parsed form).
// - Nonlinear variable records (ZRNLchgvar): per column, its determining row
//   and the numbers of the successive linearisation.
// - Nonlinear row statuses (ZRNLchgrowstatus): a bit word per row.
// - Row weights, derivative columns and tolerance sets (nl/nlvars.hpp).
//
// The store observes the problem's store, so that deleting rows or columns of
// the problem renumbers all of this (rows and columns that go take their
// coefficients, records and statuses with them), and replacing the problem's
// whole model (ZRNXloadlp, ZRNXcopyprob, reading a file) empties it.  A column
// that a formula refers to, or that a coefficient multiplies, cannot be
// deleted while that coefficient exists: the deletion fails and changes
// nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/store.hpp"
#include "nl/formula.hpp"
#include "nl/userfunc.hpp"
#include "nl/nlvars.hpp"

struct zrnx_problem;

namespace zrnx {

struct NlCoef {
  int col;  // a column of the problem, or negative for none
  double factor;
  nl::Formula formula;
  bool operator==(const NlCoef &) const = default;
};

struct NlVar {
  int detrow = -1;  // the row that determines the column's value, -1 for none
  double initstepbound = 0.0, stepbound = 0.0, penalty = 0.0, damp = 0.0, initial = 0.0, value = 0.0;
  int tolset = 0, history = 0, converged = 0, vartype = 0;
  int delta = 0, penaltydelta = 0, updaterow = -1;
  double oldvalue = 0.0;
  int seqnum = 0, cascadelimit = 0, deltatype = 0;  // cascading order and limit, finite-difference delta
  double deltavalue = 0.0;
  bool operator==(const NlVar &) const = default;
};

// Everything the store holds, as plain data (also what a file carries).
struct NlData {
  std::map<int, std::vector<NlCoef>> rows;  // row -> its coefficients
  std::map<int, NlVar> vars;                // column -> its record
  std::map<int, int> rowStatus;             // row -> status word (0 when absent)
  std::map<int, double> rowWeight;          // row -> penalty weight (1 when absent)
  NlDfMap dfs;                              // fixed derivatives (nl/nlvars.hpp)
  std::vector<NlTolSet> tolsets;            // tolerance set k + 1
  bool operator==(const NlData &) const = default;
};

class NlStore final : public StoreObserver {
 public:
  NlStore() = default;
  NlStore(const NlStore &) = delete;
  NlStore &operator=(const NlStore &) = delete;
  ~NlStore();

  // Follows `p`'s store from now on; throws when p is null (the problem was
  // destroyed).  Cheap to call again.
  void attach(zrnx_problem *p);

  const NlData &data() const { return d_; }
  NlData &dataForChange() { return d_; }  // for nl/nlvars.cpp, which checks what it changes
  // Replaces everything after checking it against the problem's size.
  void assign(NlData d);

  int64_t ncoefs() const;
  bool empty() const { return d_.rows.empty(); }
  // The user functions that formulas may call (nl/userfunc.hpp).  They
  // belong to the nonlinear problem and stay when the model is replaced.
  nl::UserFunctions userfuncs;
  int nuserfuncs() const { return userfuncs.size(); }

  // ---- coefficients ----------------------------------------------------------
  // fstart has n + 1 entries; formula k is tokens fstart[k] .. fstart[k+1]-1,
  // its last token the end token.  parsed: 1 postfix, 0 infix.
  void addCoefs(int n, const int *rowind, const int *colind, const double *factor, const int *fstart,
                int parsed, const int *type, const double *value);
  // The same, replacing all coefficients.
  void loadCoefs(int n, const int *rowind, const int *colind, const double *factor, const int *fstart,
                 int parsed, const int *type, const double *value);
  // Each (row, col) pair deletes one coefficient: the last added one of that
  // row and column.  A pair without a coefficient to delete fails the call.
  void delCoefs(int n, const int *rowind, const int *colind);
  // All (row, col) pairs, by row, within a row in the order added.
  std::vector<std::pair<int, int>> coefList() const;
  // The last added coefficient of (row, col); throws when there is none.
  const NlCoef &coef(int row, int col) const;

  // ---- variables and rows ----------------------------------------------------
  NlVar var(int col) const;
  NlVar &varForChange(int col);  // checks the column, creates the record
  void delVars(int n, const int *cols);
  int rowStatus(int row) const;
  void setRowStatus(int row, int status);

  // ---- the problem's store changed -------------------------------------------
  void checkColDeletion(const std::vector<int> &map) const override;
  bool mayRefuseColDeletion() const override { return !d_.rows.empty(); }
  void rowsRenumbered(const std::vector<int> &map) override;
  void colsRenumbered(const std::vector<int> &map) override;
  void modelReplaced() override;

 private:
  const ProblemStore &problemStore() const;
  std::vector<std::pair<int, NlCoef>> readCoefs(int n, const int *rowind, const int *colind,
                                                const double *factor, const int *fstart, int parsed,
                                                const int *type, const double *value) const;
  zrnx_problem *prob_ = nullptr;
  NlData d_;
};

// True when the problem carries nonlinear coefficients (in rows or, through
// the transfer row, in the objective): such a problem needs the nonlinear
// solver.
bool hasNonlinearContent(const zrnx_problem &p);

// Throws Error(kErrUnsupported, "<function>: ... not supported yet") when the
// problem has nonlinear content.  For every call that optimises and does not
// take nonlinear formulas (ZRNXoptimize solves them).
void failIfNonlinear(const zrnx_problem &p, const char *function);

}  // namespace zrnx
