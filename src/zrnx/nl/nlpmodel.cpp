// The nonlinear program of a problem: its store read once into flat arrays
// (objective, linear and quadratic parts of the rows, one compiled tape per
// nonlinear coefficient) and the fixed sparsity patterns, each term knowing
// where its derivatives go in them.
#include "nl/nlpmodel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/error.hpp"
#include "core/problem.hpp"
#include "core/reformulate.hpp"
#include "nl/eval.hpp"

namespace zrnx::nl {

namespace {

// Bound values of magnitude 1e20 or more all become exactly ±1e20, so an infinite bound reaches
// the solver as ±1e20.
constexpr double kInf = 1e20;

double clampInf(double v) { return v >= kInf ? kInf : v <= -kInf ? -kInf : v; }

// Key of a lower-triangle Hessian entry.
uint64_t hessKey(int r, int c) {
  if (r < c) std::swap(r, c);
  // The larger index goes in the high 32 bits and the smaller in the low bits, so keys sort by row
  // and then column of the lower triangle; e.g. (2, 5) and (5, 2) both give 5 << 32 | 2.
  return static_cast<uint64_t>(r) << 32 | static_cast<uint32_t>(c);
}

class Model final : public NlpModel {
 public:
  explicit Model(const zrnx_problem &p);

  bool objective(const double *x, double &f) override;
  bool objGradient(const double *x, double *g) override;
  bool rows(const double *x, double *c) override;
  bool jacobian(const double *x, double *values) override;
  bool hessian(const double *x, double sigma, const double *lambda, double *values) override;

 private:
  // A quadratic entry: objective 1/2 x'Qx (row -1) or a row's x'Qx, upper
  // triangle (i <= j), with the positions of its derivatives.
  struct QEntry {
    int row, i, j;
    double v;
    // Filled once the patterns are built; -1 until then.
    int jacI, jacJ, hess;
  };
  // factor * tape: one part of a coefficient's formula (nl/eval.hpp,
  // splitSum), the sign in the factor, the multiplying column in the tape.
  struct Term {
    int row;
    double factor;
    Tape tape;
    int jac0, hess0;  // into termJac_ / termHess_: nvars and nvars (nvars + 1) / 2 positions
  };

  int jacPos(int row, int col) const;
  int hessPos(int r, int c) const;
  bool failed(int row, const std::string &what);
  bool checkFinite(const double *v, size_t n, const std::vector<int> &rowOf, const char *what);

  const ProblemStore &s_;
  std::vector<double> cost_;
  double constant_ = 0.0;
  std::vector<QEntry> qobj_, qrows_;
  // linStart_ has m + 1 values; row i's entries lie in [linStart_[i], linStart_[i + 1]).
  std::vector<int> linStart_, linCol_;  // rows' linear parts, row-wise
  std::vector<double> linVal_;
  std::vector<double> jacBase_;  // the Jacobian's constant part (linear coefficients)
  std::vector<int> jacStart_;    // per row: first position of its pattern (m + 1 values)
  std::vector<uint64_t> hessKeys_;
  std::vector<Term> terms_;
  std::vector<int> termJac_, termHess_;
  TapeWork work_;
  std::vector<double> g_, h_;  // one term's gradient and Hessian
};

Model::Model(const zrnx_problem &p) : s_(p.store) {
  const ProblemStore &s = s_;
  // Column bounds are clamped to ±1e20 and types I, B, R and P are marked integer; row limits come
  // from rowLimits, clamped the same way.
  n = s.ncols();
  m = s.nrows();
  objsense = s.sense < 0 ? -1.0 : 1.0;
  collb.resize(static_cast<size_t>(n));
  colub.resize(static_cast<size_t>(n));
  integer.assign(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    const size_t k = static_cast<size_t>(j);
    collb[k] = clampInf(s.lb[k]);
    colub[k] = clampInf(s.ub[k]);
    const char t = s.coltype[k];
    integer[k] = t == 'I' || t == 'B' || t == 'R' || t == 'P';
  }
  rowlb.resize(static_cast<size_t>(m));
  rowub.resize(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    double lo, hi;
    rowLimits(s, i, lo, hi);
    rowlb[static_cast<size_t>(i)] = clampInf(lo);
    rowub[static_cast<size_t>(i)] = clampInf(hi);
  }

  // Objective: objective 0 with its quadratic part.
  cost_ = s.objectives[0].coef;
  // Objective coefficients are padded with zeros to n, so objective and objGradient can index
  // every column.
  cost_.resize(static_cast<size_t>(n), 0.0);
  constant_ = s.objectives[0].constant;
  for (const auto &[ij, v] : s.qobj) qobj_.push_back({-1, ij.first, ij.second, v, -1, -1, -1});

  // Rows: linear parts, quadratic parts, nonlinear coefficients.
  linStart_.assign(1, 0);
  for (int i = 0; i < m; ++i) {
    for (const MatEntry &e : s.rows[static_cast<size_t>(i)]) {
      linCol_.push_back(e.col);
      linVal_.push_back(e.val);
    }
    linStart_.push_back(static_cast<int>(linCol_.size()));
  }
  for (const auto &[row, q] : s.qrows)
    for (const auto &[ij, v] : q) qrows_.push_back({row, ij.first, ij.second, v, -1, -1, -1});
  // Without a nonlinear part there are no terms and no user functions.
  UserFunctions *userfuncs = p.nl ? &p.nl->store.userfuncs : nullptr;
  if (p.nl) {
    for (const auto &[row, coefs] : p.nl->store.data().rows) {
      for (const NlCoef &c : coefs) {
        try {
          for (const auto &[sign, part] : splitSum(c.formula))
            terms_.push_back(Term{row, sign * c.factor, Tape(part, c.col, userfuncs), 0, 0});
        } catch (const Error &e) {
          // A failure to split or compile a coefficient is re-thrown naming its row.
          fail(e.code(), "row %s: %s", s.names(kNamesRow).get(row).c_str(), e.what());
        }
      }
    }
  }
  // A row is linear only when it has neither a quadratic part nor a nonlinear term.
  rowIsLinear.assign(static_cast<size_t>(m), 1);
  for (const QEntry &q : qrows_) rowIsLinear[static_cast<size_t>(q.row)] = 0;
  for (const Term &t : terms_) rowIsLinear[static_cast<size_t>(t.row)] = 0;

  // Jacobian pattern: every column a row touches, ascending within the row.
  std::vector<std::vector<int>> rowCols(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i)
    rowCols[static_cast<size_t>(i)].assign(linCol_.begin() + linStart_[static_cast<size_t>(i)],
                                           linCol_.begin() + linStart_[static_cast<size_t>(i) + 1]);
  for (const QEntry &q : qrows_) {
    rowCols[static_cast<size_t>(q.row)].push_back(q.i);
    rowCols[static_cast<size_t>(q.row)].push_back(q.j);
  }
  for (const Term &t : terms_)
    rowCols[static_cast<size_t>(t.row)].insert(rowCols[static_cast<size_t>(t.row)].end(), t.tape.cols().begin(),
                                               t.tape.cols().end());
  jacStart_.assign(1, 0);
  for (int i = 0; i < m; ++i) {
    std::vector<int> &cols = rowCols[static_cast<size_t>(i)];
    std::sort(cols.begin(), cols.end());
    // Each row's columns are sorted and unique, which jacPos's binary search relies on.
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    for (int c : cols) {
      jacRow.push_back(i);
      jacCol.push_back(c);
    }
    jacStart_.push_back(static_cast<int>(jacCol.size()));
    // Swapping with an empty vector frees each row's list once its pattern is copied.
    std::vector<int>().swap(cols);
  }
  jacBase_.assign(jacCol.size(), 0.0);
  for (int i = 0; i < m; ++i)
    for (int k = linStart_[static_cast<size_t>(i)]; k < linStart_[static_cast<size_t>(i) + 1]; ++k)
      jacBase_[static_cast<size_t>(jacPos(i, linCol_[static_cast<size_t>(k)]))] += linVal_[static_cast<size_t>(k)];

  // Hessian pattern: the quadratic parts and every pair of columns of a term.
  for (const QEntry &q : qobj_) hessKeys_.push_back(hessKey(q.i, q.j));
  for (const QEntry &q : qrows_) hessKeys_.push_back(hessKey(q.i, q.j));
  for (const Term &t : terms_) {
    const std::vector<int> &cols = t.tape.cols();
    for (size_t a = 0; a < cols.size(); ++a)
      for (size_t b = 0; b <= a; ++b) hessKeys_.push_back(hessKey(cols[a], cols[b]));
  }
  std::sort(hessKeys_.begin(), hessKeys_.end());
  // Sorted unique keys give the Hessian pattern in row-major lower-triangle order.
  hessKeys_.erase(std::unique(hessKeys_.begin(), hessKeys_.end()), hessKeys_.end());
  hessKeys_.shrink_to_fit();
  for (uint64_t k : hessKeys_) {
    hessRow.push_back(static_cast<int>(k >> 32));
    hessCol.push_back(static_cast<int>(k & 0xffffffffu));
  }

  // Where each piece's derivatives go.
  for (QEntry &q : qobj_) q.hess = hessPos(q.i, q.j);
  for (QEntry &q : qrows_) {
    q.jacI = jacPos(q.row, q.i);
    q.jacJ = jacPos(q.row, q.j);
    q.hess = hessPos(q.i, q.j);
  }
  size_t maxVars = 0;
  for (Term &t : terms_) {
    const std::vector<int> &cols = t.tape.cols();
    t.jac0 = static_cast<int>(termJac_.size());
    t.hess0 = static_cast<int>(termHess_.size());
    for (size_t a = 0; a < cols.size(); ++a) {
      termJac_.push_back(jacPos(t.row, cols[a]));
      // For a term with k columns this adds k Jacobian positions and k (k + 1) / 2 Hessian
      // positions, in the same packed order the tape's Hessian uses.
      for (size_t b = 0; b <= a; ++b) termHess_.push_back(hessPos(cols[a], cols[b]));
    }
    maxVars = std::max(maxVars, cols.size());
  }
  g_.resize(maxVars);
  // Sized for the largest term; e.g. 3 columns give g_ 3 values and h_ 6.
  h_.resize(maxVars * (maxVars + 1) / 2);
}

int Model::jacPos(int row, int col) const {
  auto first = jacCol.begin() + jacStart_[static_cast<size_t>(row)];
  auto last = jacCol.begin() + jacStart_[static_cast<size_t>(row) + 1];
  // The column must be in the row's pattern, which construction ensures for every caller;
  // lower_bound then returns its exact position.
  return static_cast<int>(std::lower_bound(first, last, col) - jacCol.begin());
}

int Model::hessPos(int r, int c) const {
  // Same rule: (r, c) must be in the pattern, and its key's index is its position.
  return static_cast<int>(std::lower_bound(hessKeys_.begin(), hessKeys_.end(), hessKey(r, c)) - hessKeys_.begin());
}

bool Model::failed(int row, const std::string &what) {
  // The message is kept for the solver; returning false lets callers write "return failed(...)".
  evalError_ = row < 0 ? "objective: " + what : "row " + s_.names(kNamesRow).get(row) + ": " + what;
  return false;
}

// Results must be finite: the first value that is not names its row.
bool Model::checkFinite(const double *v, size_t count, const std::vector<int> &rowOf, const char *what) {
  for (size_t k = 0; k < count; ++k)
    if (!std::isfinite(v[k])) return failed(rowOf.empty() ? static_cast<int>(k) : rowOf[k], strf("%s is not finite (%g)", what, v[k]));
  return true;
}

bool Model::objective(const double *x, double &f) {
  double v = constant_;
  for (int j = 0; j < n; ++j) v += cost_[static_cast<size_t>(j)] * x[j];
  // Q is symmetric and only i <= j is stored, so 1/2 x'Qx gives 1/2 q x_i² on the diagonal and q
  // x_i x_j off it.
  for (const QEntry &q : qobj_) v += q.i == q.j ? 0.5 * q.v * x[q.i] * x[q.i] : q.v * x[q.i] * x[q.j];
  if (!std::isfinite(v)) return failed(-1, strf("the value is not finite (%g)", v));
  f = v;
  return true;
}

bool Model::objGradient(const double *x, double *g) {
  std::copy(cost_.begin(), cost_.end(), g);
  for (const QEntry &q : qobj_) {
    g[q.i] += q.v * x[q.j];
    // The off-diagonal term q x_i x_j contributes to both columns' derivatives.
    if (q.i != q.j) g[q.j] += q.v * x[q.i];
  }
  for (int j = 0; j < n; ++j)
    if (!std::isfinite(g[j])) return failed(-1, strf("the derivative by column %d is not finite (%g)", j, g[j]));
  return true;
}

bool Model::rows(const double *x, double *c) {
  for (int i = 0; i < m; ++i) {
    double v = 0.0;
    for (int k = linStart_[static_cast<size_t>(i)]; k < linStart_[static_cast<size_t>(i) + 1]; ++k)
      v += linVal_[static_cast<size_t>(k)] * x[linCol_[static_cast<size_t>(k)]];
    c[i] = v;
  }
  // In a row's x'Qx an off-diagonal entry appears twice, hence the factor 2.
  for (const QEntry &q : qrows_) c[q.row] += (q.i == q.j ? 1.0 : 2.0) * q.v * x[q.i] * x[q.j];
  std::string err;
  for (const Term &t : terms_) {
    double v = 0.0;
    if (!t.tape.value(x, work_, v, err)) return failed(t.row, err);
    c[t.row] += t.factor * v;
  }
  return checkFinite(c, static_cast<size_t>(m), {}, "the value");
}

bool Model::jacobian(const double *x, double *values) {
  std::copy(jacBase_.begin(), jacBase_.end(), values);
  for (const QEntry &q : qrows_) {
    if (q.i == q.j) {
      // d(q x_i²)/dx_i = 2 q x_i; the off-diagonal 2 q x_i x_j gives 2 q x_j to column i and 2 q
      // x_i to column j.
      values[q.jacI] += 2.0 * q.v * x[q.i];
      continue;
    }
    values[q.jacI] += 2.0 * q.v * x[q.j];
    values[q.jacJ] += 2.0 * q.v * x[q.i];
  }
  std::string err;
  for (const Term &t : terms_) {
    double v = 0.0;
    if (!t.tape.gradient(x, work_, v, g_.data(), err)) return failed(t.row, err);
    const int *pos = termJac_.data() + t.jac0;
    for (int a = 0; a < t.tape.nvars(); ++a) values[pos[a]] += t.factor * g_[static_cast<size_t>(a)];
  }
  return checkFinite(values, jacRow.size(), jacRow, "a derivative");
}

bool Model::hessian(const double *x, double sigma, const double *lambda, double *values) {
  std::fill(values, values + hessRow.size(), 0.0);
  if (sigma != 0.0)
    for (const QEntry &q : qobj_) values[q.hess] += sigma * q.v;
  // Both diagonal (q x_i²) and off-diagonal (2 q x_i x_j) entries of a row have second derivative
  // 2 q.
  for (const QEntry &q : qrows_) values[q.hess] += 2.0 * lambda[q.row] * q.v;
  std::string err;
  for (const Term &t : terms_) {
    const double w = lambda[t.row] * t.factor;
    // A term whose multiplier or factor is zero adds nothing to the Lagrangian, so its tape is not
    // run.
    if (w == 0.0) continue;
    const int k = t.tape.nvars(), nh = k * (k + 1) / 2;
    // h_ is reused across terms, so its first nh entries are zeroed before each term.
    std::fill(h_.begin(), h_.begin() + nh, 0.0);
    if (!t.tape.hessian(x, work_, w, h_.data(), err)) return failed(t.row, err);
    const int *pos = termHess_.data() + t.hess0;
    for (int e = 0; e < nh; ++e) values[pos[e]] += h_[static_cast<size_t>(e)];
  }
  for (size_t e = 0; e < hessRow.size(); ++e)
    if (!std::isfinite(values[e])) {
      // A Hessian entry may sum contributions of several rows, so the message names the two
      // columns instead of a row.
      evalError_ = strf("the second derivative of the Lagrangian by columns %d and %d is not finite (%g)", hessRow[e],
                        hessCol[e], values[e]);
      return false;
    }
  return true;
}

}  // namespace

// The model reads the store once at construction; later changes to the problem are not seen by it.
std::unique_ptr<NlpModel> NlpModel::build(const zrnx_problem &p) { return std::make_unique<Model>(p); }

}  // namespace zrnx::nl
