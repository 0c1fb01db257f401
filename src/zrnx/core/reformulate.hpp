// The model an engine solves, built from a problem store.
//
// Engines solve columns with bounds and integrality (continuous, integer,
// semi-continuous, semi-integer), rows with lower and upper activity limits,
// a linear objective with a constant and a convex quadratic objective.
// Everything else the store can hold (SOS1/SOS2, indicator rows, general
// constraints max/min/and/or/abs, piecewise-linear constraints, partially
// integer columns) is rewritten here into that form with binary columns and
// big-M rows whose constants come from finite column bounds.  The rewriting
// is exact: every solution of the engine model restricted to the user's
// columns is a solution of the user's model with the same objective, and
// back.  The user's columns come first and keep their indices; the user's
// rows come first and keep their indices (an indicator row holds one side
// of its big-M form; the other side, when there is one, is an extra row).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/store.hpp"
#include "zrnx.h"

namespace zrnx {

// The rows of an engine model.  The user's rows, when the engine solves them
// as the store holds them, are read in the store's own rows instead of being
// copied (a large model would otherwise be held twice while it is solved);
// the rows the model adds are its own.  Writing to a row read in the store
// first copies all of them, so the store never changes.  The store must
// outlive the model and keep those rows while it is used (solves refuse a
// problem that a callback changed).
class EngineRows {
 public:
  using Row = std::vector<MatEntry>;

  // Rows [0, rows.size()) are read in `rows`; must come before any other row.
  void share(const std::vector<Row> &rows) {
    base_ = &rows;
    nbase_ = rows.size();
  }
  size_t size() const { return nbase_ + own_.size(); }
  bool empty() const { return size() == 0; }
  const Row &operator[](size_t i) const { return i < nbase_ ? (*base_)[i] : own_[i - nbase_]; }
  Row &operator[](size_t i) {
    if (nbase_ > 0) unshare();
    return own_[i];
  }
  void push_back(Row r) { own_.push_back(std::move(r)); }

  // Walks the rows in order (reading only).
  class const_iterator {
   public:
    const_iterator(const EngineRows *rows, size_t i) : rows_(rows), i_(i) {}
    const Row &operator*() const { return (*rows_)[i_]; }
    const_iterator &operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator &o) const { return i_ == o.i_; }

   private:
    const EngineRows *rows_;
    size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  void unshare() {
    own_.insert(own_.begin(), base_->begin(), base_->begin() + static_cast<std::ptrdiff_t>(nbase_));
    base_ = nullptr;
    nbase_ = 0;
  }

  const std::vector<Row> *base_ = nullptr;
  size_t nbase_ = 0;
  std::vector<Row> own_;
};

struct EngineModel {
  int sense = 1;  // 1 minimise, -1 maximise
  double offset = 0.0;
  std::vector<double> cost, collb, colub;
  // 'C' continuous, 'I' integer, 'S' semi-continuous, 'R' semi-integer; for
  // S and R the column is 0 or within [collb, colub].
  std::vector<char> coltype;
  std::vector<double> rowlb, rowub;
  EngineRows rows;  // row-wise, sorted by column
  QMatrix q;  // objective 1/2 x'Qx, upper triangle (store convention)

  // Quadratic rows: lo <= (linear part of engine row `row`) + x'Qx <= hi,
  // with one finite side and a convex feasible set (checked).  The engine
  // row itself holds only the linear part and no limits, so a run that
  // ignores this list solves a relaxation; highs/qcqp.cpp enforces it.
  struct QuadRow {
    int row;
    double lo, hi;
    QMatrix q;
  };
  std::vector<QuadRow> qrows;

  int userCols = 0, userRows = 0;
  // Secured user rows and columns (ZRNXloadsecurevecs), as flags over the
  // user's rows and columns; empty: none.  Whatever leaves rows or columns
  // out before the engine, or presolves, keeps these.
  std::vector<char> securedRows, securedCols;
  bool rowSecured(int i) const {
    return i >= 0 && static_cast<size_t>(i) < securedRows.size() && securedRows[static_cast<size_t>(i)];
  }
  // A row without limits may be left out of the engine's model (and given
  // its activity afterwards) unless it is secured.
  bool mayLeaveOutRow(int i) const {
    size_t k = static_cast<size_t>(i);
    return rowlb[k] <= -ZRNX_INFINITY && rowub[k] >= ZRNX_INFINITY && !rowSecured(i);
  }
  bool colSecured(int j) const {
    return j >= 0 && static_cast<size_t>(j) < securedCols.size() && securedCols[static_cast<size_t>(j)];
  }
  bool reformulated = false;  // auxiliary columns or rows were added

  int ncols() const { return static_cast<int>(cost.size()); }
  int nrows() const { return static_cast<int>(rowlb.size()); }
  bool isMip() const;
  // Adds a column; returns its index.
  int addCol(double lb, double ub, char type, double cost = 0.0);
  // Adds a row with the given entries (column indices may repeat: they are
  // summed); returns its index.
  int addRow(double lo, double hi, std::vector<MatEntry> entries);
};

// Builds the engine model of objective `obj` of the store (with weight `w`
// applied to its coefficients and constant; objective 0 carries the
// quadratic part).  `coef` overrides the objective's coefficients when not
// null (a blend of several objectives).  With `relax`, integrality is
// dropped (binaries of the reformulations too) and semi-continuous columns
// become continuous over [min(0, threshold), ub].  Throws Error with a
// message naming the row, set or constraint that cannot be rewritten.
EngineModel buildEngineModel(const ProblemStore &s, const std::vector<double> &coef, double constant,
                             bool withQuadratic, bool relax);

// Lower and upper limits of a row's activity as the store defines it.
void rowLimits(const ProblemStore &s, int i, double &lo, double &hi);

}  // namespace zrnx
