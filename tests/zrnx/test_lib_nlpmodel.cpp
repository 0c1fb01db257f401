// The nonlinear program of a problem: values of the objective and the rows,
// their exact derivatives (gradient, Jacobian, Hessian of the Lagrangian)
// against hand-computed values and central differences, the sparsity
// patterns, and evaluation errors named by row.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/problem.hpp"
#include "nl/nlpmodel.hpp"
#include "zrnx.h"

namespace {

using zrnx::nl::NlpModel;

std::string nlError(ZRNLprob nl) {
  char text[ZRNX_MAXMESSAGELENGTH] = {0};
  int code = 0;
  ZRNLgetlasterror(nl, &code, text, sizeof text, nullptr);
  return text;
}

// A formula in postfix words: numbers, columns "x3", user functions "u0",
// operators + - * / ^ neg, "(" for the argument-list marker and function
// names.  "( 5 3 0 0 x0 pwl" is pwl through (0,0), (3,5) of x0.
void rpn(const std::string &text, std::vector<int> &type, std::vector<double> &value) {
  // Each word maps to a (token type, value) pair, and a 0 0 end token is appended. For example "(
  // x0 exp" gives types 22 10 12 0 and values 0 0 16 0.
  static const std::map<std::string, std::pair<int, int>> kWords = {
      {"+", {31, 5}},      {"-", {31, 6}},       {"*", {31, 3}},      {"/", {31, 4}},       {"^", {31, 2}},
      {"neg", {31, 1}},    {"(", {22, 0}},       {"log", {12, 13}},   {"log10", {12, 14}},  {"ln", {12, 15}},
      {"exp", {12, 16}},   {"abs", {12, 17}},    {"sqrt", {12, 18}},  {"sin", {12, 27}},    {"cos", {12, 28}},
      {"tan", {12, 29}},   {"arcsin", {12, 30}}, {"arccos", {12, 31}}, {"arctan", {12, 32}}, {"min", {12, 33}},
      {"max", {12, 34}},   {"pwl", {12, 35}},    {"sign", {12, 46}},  {"erf", {12, 49}},    {"erfc", {12, 50}},
  };
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    auto it = kWords.find(w);
    if (it != kWords.end()) {
      type.push_back(it->second.first);
      value.push_back(it->second.second);
    } else if (w[0] == 'x' || w[0] == 'u') {
      type.push_back(w[0] == 'x' ? 10 : 11);
      value.push_back(std::stoi(w.substr(1)));
    } else {
      // Any other word must parse as a number: std::stod throws std::invalid_argument on a
      // misspelt word.
      type.push_back(1);
      value.push_back(std::stod(w));
    }
  }
  type.push_back(0);
  value.push_back(0);
}

// User functions: x0 * exp(x1) by value only; x0^2 * x1 with its partials;
// one that always fails.
double prodExp(const double *x, void *) { return x[0] * std::exp(x[1]); }
// Only inputs with a nonzero delta get a partial, and the others are left untouched. At x = (3, 2)
// this gives value 18 and partials 12 and 9.
int sqTimes(const double *x, const double *deltas, double *value, double *partials, void *) {
  *value = x[0] * x[0] * x[1];
  if (deltas) {
    if (deltas[0] != 0.0) partials[0] = 2 * x[0] * x[1];
    if (deltas[1] != 0.0) partials[1] = x[0] * x[0];
  }
  return 0;
}
// The context is the nonlinear problem given at registration. The error is flagged on it and a
// dummy 0 is returned.
double broken(const double *, void *context) {
  ZRNLsetfunctionerror(static_cast<ZRNLprob>(context));
  return 0.0;
}

// A problem of three columns with the user functions above registered, and
// rows added by the tests.
class NlpModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNLinit(), 0);
    ASSERT_EQ(ZRNXcreateprob(&prob), 0);
    ASSERT_EQ(ZRNLcreateprob(&nl, &prob), 0);
    double lb[] = {-10, -10, -10}, ub[] = {10, 1e20, 5};
    ASSERT_EQ(ZRNXaddcols64(prob, 3, 0, nullptr, nullptr, nullptr, nullptr, lb, ub), 0);
    int index = -1;
    // Registration order gives the indices used by the formulas: u0 is prodexp, u1 is sqtimes and
    // u2 is broken, as the error messages below show.
    ASSERT_EQ(ZRNLadduserfunction(nl, "prodexp", ZRNL_USERFUNC_VALUE, 2, 1, 0,
                                  reinterpret_cast<void (*)(void)>(prodExp), nullptr, &index), 0);
    ASSERT_EQ(ZRNLadduserfunction(nl, "sqtimes", ZRNL_USERFUNC_DERIV, 2, 1, 0,
                                  reinterpret_cast<void (*)(void)>(sqTimes), nullptr, &index), 0);
    ASSERT_EQ(ZRNLadduserfunction(nl, "broken", ZRNL_USERFUNC_VALUE, 1, 1, 0,
                                  reinterpret_cast<void (*)(void)>(broken), nl, &index), 0);
  }
  void TearDown() override {
    ZRNLdestroyprob(nl);
    ZRNXdestroyprob(prob);
    ZRNLfree();
    ZRNXfree();
  }
  // Appends a row "c<index>" with linear entries (col, value).
  int addRow(char type, double rhs, std::vector<std::pair<int, double>> entries = {}) {
    std::vector<int> cols;
    std::vector<double> vals;
    for (auto [c, v] : entries) {
      cols.push_back(c);
      vals.push_back(v);
    }
    int64_t start[] = {0};
    EXPECT_EQ(ZRNXaddrows64(prob, 1, static_cast<int64_t>(cols.size()), &type, &rhs, nullptr, start, cols.data(),
                            vals.data()), 0);
    int row = 0;
    ZRNXgetintattrib(prob, 1001, &row);
    const std::string name = "c" + std::to_string(row - 1);
    EXPECT_EQ(ZRNXaddnames(prob, 1, name.c_str(), row - 1, row - 1), 0);
    return row - 1;
  }
  void addCoef(int row, int col, double factor, const std::string &formula) {
    std::vector<int> type;
    std::vector<double> value;
    rpn(formula, type, value);
    // Builds a single coefficient: start {0, size} spans the whole token list, end token included.
    int start[] = {0, static_cast<int>(type.size())};
    ASSERT_EQ(ZRNLaddcoefs(nl, 1, &row, &col, &factor, start, 1, type.data(), value.data()), 0) << nlError(nl);
  }
  // Builds the model straight from the problem object behind the handle.
  std::unique_ptr<NlpModel> build() { return NlpModel::build(*prob); }

  ZRNXprob prob = nullptr;
  ZRNLprob nl = nullptr;
};

// Dense (row, column) -> value of a pattern and its values.
std::map<std::pair<int, int>, double> dense(const std::vector<int> &r, const std::vector<int> &c,
                                            const std::vector<double> &v) {
  // Entries at the same position are summed. A position missing from the pattern reads as 0 later,
  // through operator[].
  std::map<std::pair<int, int>, double> d;
  for (size_t k = 0; k < v.size(); ++k) d[{r[k], c[k]}] += v[k];
  return d;
}

TEST_F(NlpModelTest, ValuesDerivativesAndPatternsOfASmallProblem) {
  // c0: 2 x0 + 3 x1 + 1.5 x2 exp(x0) <= 10
  // c1: x0^2 + x0 x1 - ln(x1) = 1
  // c2: x2 >= 1
  // minimise x0 + 2 x2 + 4 + x0^2 + x1 x2, x1 integer
  int r0 = addRow('L', 10, {{0, 2}, {1, 3}});
  addCoef(r0, 2, 1.5, "( x0 exp");
  int r1 = addRow('E', 1);
  int q1[] = {0, 0}, q2[] = {0, 1};
  double qv[] = {1, 0.5};
  ASSERT_EQ(ZRNXaddqmatrix64(prob, r1, 2, q1, q2, qv), 0);
  addCoef(r1, -1000, -1, "( x1 ln");
  addRow('G', 1, {{2, 1}});
  // Column -1 with value -4 is what gives the objective its + 4 term. With mq entries (0, 0) = 2
  // and (1, 2) = 1 the quadratic part is x0^2 + x1 x2.
  int oc[] = {0, 2, -1}, t1[] = {0, 1}, t2[] = {0, 2}, ic[] = {1};
  double ov[] = {1, 2, -4}, tv[] = {2, 1};
  ASSERT_EQ(ZRNXchgobj(prob, 3, oc, ov), 0);
  ASSERT_EQ(ZRNXchgmqobj(prob, 2, t1, t2, tv), 0);
  ASSERT_EQ(ZRNXchgcoltype(prob, 1, ic, "I"), 0);

  auto model = build();
  EXPECT_EQ(model->n, 3);
  EXPECT_EQ(model->m, 3);
  EXPECT_EQ(model->objsense, 1.0);
  EXPECT_EQ(model->collb, (std::vector<double>{-10, -10, -10}));
  EXPECT_EQ(model->colub, (std::vector<double>{10, 1e20, 5}));
  // L, E and G rows map to (-1e20, 10), (1, 1) and (1, 1e20).
  EXPECT_EQ(model->rowlb, (std::vector<double>{-1e20, 1, 1}));
  EXPECT_EQ(model->rowub, (std::vector<double>{10, 1, 1e20}));
  EXPECT_EQ(model->integer, (std::vector<char>{0, 1, 0}));
  EXPECT_EQ(model->rowIsLinear, (std::vector<char>{0, 0, 1}));
  // Position (1, 1) is in the pattern although its value at x below is 0.5 - 1/2 = 0.
  EXPECT_EQ(model->jacRow, (std::vector<int>{0, 0, 0, 1, 1, 2}));
  EXPECT_EQ(model->jacCol, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(model->hessRow, (std::vector<int>{0, 1, 1, 2, 2, 2}));
  EXPECT_EQ(model->hessCol, (std::vector<int>{0, 0, 1, 0, 1, 2}));

  // The objective is 0.5 + 6 + 4 + 0.25 + 6 = 16.75. The gradient is (1 + 2 x0, x2, 2 + x1) = (2,
  // 3, 4).
  const double x[] = {0.5, 2, 3}, e = std::exp(0.5);
  double f = 0;
  ASSERT_TRUE(model->objective(x, f));
  EXPECT_DOUBLE_EQ(f, 16.75);
  std::vector<double> g(3), c(3), jac(6), hess(6);
  ASSERT_TRUE(model->objGradient(x, g.data()));
  EXPECT_EQ(g, (std::vector<double>{2, 3, 4}));
  ASSERT_TRUE(model->rows(x, c.data()));
  EXPECT_DOUBLE_EQ(c[0], 7 + 4.5 * e);
  EXPECT_DOUBLE_EQ(c[1], 1.25 - std::log(2.0));
  EXPECT_DOUBLE_EQ(c[2], 3);
  ASSERT_TRUE(model->jacobian(x, jac.data()));
  const std::vector<double> jacWant = {2 + 4.5 * e, 3, 1.5 * e, 3, 0, 1};
  for (size_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(jac[k], jacWant[k]) << k;
  const double lambda[] = {1, -3, 5};
  // The Hessian is the lower triangle of 2 times the objective's Hessian plus the lambda-weighted
  // row Hessians. At (0, 0) that is 4 + 4.5e - 6, and (2, 1) comes only from the objective's x1 x2
  // times 2.
  ASSERT_TRUE(model->hessian(x, 2.0, lambda, hess.data()));
  const std::vector<double> hessWant = {-2 + 4.5 * e, -3, -0.75, 1.5 * e, 2, 0};
  for (size_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(hess[k], hessWant[k]) << k;

  // Maximising: f stays as written, the sense is reported.
  ASSERT_EQ(ZRNXchgobjsense(prob, -1), 0);
  EXPECT_EQ(build()->objsense, -1.0);
}

TEST_F(NlpModelTest, PartsOfASumInAFormulaKeepTheirOwnHessianPattern) {
  // 3 + x0^2 - -(x1 sin(x2)): the parts 3, x0^2 and x1 sin(x2) give no
  // entries (1, 0) and (2, 0).
  addCoef(addRow('N', 0), -1, 2, "3 x0 x0 * + x1 ( x2 sin * neg -");
  auto model = build();
  EXPECT_EQ(model->jacCol, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(model->hessRow, (std::vector<int>{0, 1, 2, 2}));
  EXPECT_EQ(model->hessCol, (std::vector<int>{0, 1, 1, 2}));
  const double x[] = {2, 3, 0.5}, s = std::sin(0.5), co = std::cos(0.5), lambda[] = {1};
  double c = 0;
  std::vector<double> jac(3), hess(4);
  ASSERT_TRUE(model->rows(x, &c));
  EXPECT_DOUBLE_EQ(c, 2 * (3 + 4 + 3 * s));
  ASSERT_TRUE(model->jacobian(x, jac.data()));
  EXPECT_EQ(jac, (std::vector<double>{2 * 4, 2 * s, 2 * 3 * co}));
  ASSERT_TRUE(model->hessian(x, 0, lambda, hess.data()));
  // (1, 1) is in the pattern with value 0, and (2, 2) is -2 x1 sin x2. With sigma 0 and no
  // objective, only the row counts.
  EXPECT_EQ(hess, (std::vector<double>{2 * 2, 0, 2 * co, -2 * 3 * s}));
}

// Each case becomes a row of its own, so case r is row r.
struct DerivCase {
  const char *formula;
  int col;  // multiplying column, -1 for none
  double factor;
  double tol;  // relative tolerance of the comparison with differences
};

TEST_F(NlpModelTest, DerivativesOfEveryFunctionAgreeWithDifferences) {
  const DerivCase cases[] = {
      {"x0 x1 +", -1, 1, 1e-6},
      {"x0 x1 -", 2, 1, 1e-6},
      {"x0 x1 *", -1, -2, 1e-6},
      {"x0 x1 /", 2, 1, 1e-6},
      {"x0 x1 ^", -1, 1, 1e-6},
      {"x1 2.5 ^", -1, 1, 1e-6},
      {"x0 x1 + 3 ^", -1, 1, 1e-6},
      {"2 x1 ^", 2, 1, 1e-6},
      {"x0 x2 * neg", -1, 1, 1e-6},
      {"( x0 x1 * exp", -1, 1, 1e-6},
      {"( x0 ln", 2, 1.5, 1e-6},
      {"( x0 x1 + log", -1, 1, 1e-6},
      {"( x1 log10", -1, 1, 1e-6},
      {"( x0 x1 * sqrt", -1, 1, 1e-6},
      {"( x0 x1 * x2 * sin", -1, 1, 1e-6},
      {"( x0 x1 * cos", -1, 1, 1e-6},
      {"( x0 tan", -1, 1, 1e-6},
      {"( x0 0.5 * arcsin", -1, 1, 1e-6},
      {"( x1 0.4 * arccos", 0, 1, 1e-6},
      {"( x1 x2 * arctan", -1, 1, 1e-6},
      {"( x0 x1 - abs", 2, 1, 1e-6},
      {"( x0 x1 - sign", 2, 1, 1e-6},
      {"( x0 x1 - erf", -1, 1, 1e-6},
      {"( x0 x2 + erfc", -1, 1, 1e-6},
      {"( x0 x1 1 max", 2, 1, 1e-6},
      {"( x0 x1 x2 * min", -1, 1, 1e-6},
      {"( 4 3 1 2 2 1 0 0 x2 pwl", 0, 1, 1e-6},
      {"( x1 x0 u0", -1, 1, 1e-4},
      {"( x2 x0 * x1 u0", 2, 1, 1e-4},
      {"( x1 x0 u1", 2, 1, 1e-5},
      {"( x0 exp x2 / ( x0 x1 x1 * u1 + 3 ^", -1, 1, 1e-5},
  };
  const int m = static_cast<int>(std::size(cases));
  for (const DerivCase &dc : cases) addCoef(addRow('N', 0), dc.col, dc.factor, dc.formula);
  auto model = build();
  ASSERT_EQ(model->m, m);
  // At all three points, x0 and x1 stay positive, 0.5 x0 and 0.4 x1 stay inside (-1, 1), x0 - x1
  // stays nonzero, and min and max have no ties, so every formula is smooth there.
  const std::vector<std::vector<double>> points = {{0.7, 1.3, 0.4}, {1.9, 0.45, -1.2}, {0.35, 2.2, 2.5}};
  std::vector<double> jac(model->jacRow.size()), hess(model->hessRow.size()), lambda(static_cast<size_t>(m));
  std::vector<double> up(static_cast<size_t>(m)), down(static_cast<size_t>(m));
  std::vector<double> jup(jac.size()), jdown(jac.size());
  // The relative tolerance has a floor of 1, so derivatives near zero are compared in absolute
  // terms.
  auto close = [](double have, double want, double tol) { return std::fabs(have - want) <= tol * std::max(1.0, std::fabs(want)); };
  for (const auto &x0 : points) {
    std::vector<double> x = x0;
    ASSERT_TRUE(model->jacobian(x.data(), jac.data())) << model->lastEvalError();
    auto J = dense(model->jacRow, model->jacCol, jac);
    for (int j = 0; j < 3; ++j) {
      // Jacobian column j against differences of the rows; the Hessians'
      // column j against differences of the Jacobian.
      const double h = 1e-6 * std::max(1.0, std::fabs(x0[static_cast<size_t>(j)]));
      x[static_cast<size_t>(j)] = x0[static_cast<size_t>(j)] + h;
      ASSERT_TRUE(model->rows(x.data(), up.data()));
      ASSERT_TRUE(model->jacobian(x.data(), jup.data()));
      x[static_cast<size_t>(j)] = x0[static_cast<size_t>(j)] - h;
      ASSERT_TRUE(model->rows(x.data(), down.data()));
      ASSERT_TRUE(model->jacobian(x.data(), jdown.data()));
      // x_j is put back so the next column starts from the unshifted point.
      x[static_cast<size_t>(j)] = x0[static_cast<size_t>(j)];
      auto Jup = dense(model->jacRow, model->jacCol, jup), Jdown = dense(model->jacRow, model->jacCol, jdown);
      for (int r = 0; r < m; ++r) {
        const DerivCase &dc = cases[r];
        const double fd = (up[static_cast<size_t>(r)] - down[static_cast<size_t>(r)]) / (2 * h);
        EXPECT_TRUE(close(J[{r, j}], fd, dc.tol)) << dc.formula << " d/dx" << j << " at " << x0[0] << ","
                                                  << x0[1] << "," << x0[2] << ": " << J[{r, j}] << " vs " << fd;
        // With a unit lambda on row r and sigma 0, H is row r's Hessian alone.
        std::fill(lambda.begin(), lambda.end(), 0.0);
        lambda[static_cast<size_t>(r)] = 1.0;
        ASSERT_TRUE(model->hessian(x.data(), 0.0, lambda.data(), hess.data())) << model->lastEvalError();
        auto H = dense(model->hessRow, model->hessCol, hess);
        for (int i = 0; i < 3; ++i) {
          const double fd2 = (Jup[{r, i}] - Jdown[{r, i}]) / (2 * h);
          // Only the lower triangle is stored, so (i, j) with i < j is read at (j, i).
          const double an = i >= j ? H[{i, j}] : H[{j, i}];
          // Second derivatives come from differences of the Jacobian, so they are checked 100
          // times more loosely.
          EXPECT_TRUE(close(an, fd2, 100 * dc.tol)) << dc.formula << " d2/dx" << i << "dx" << j << " at " << x0[0]
                                                    << "," << x0[1] << "," << x0[2] << ": " << an << " vs " << fd2;
        }
      }
    }
  }
}

// The order matters: stage > Jacobian holds only for Hessian.
enum Stage { Rows, Jacobian, Hessian };

struct ErrorCase {
  const char *formula;
  std::vector<double> x;
  Stage stage;  // the first call that fails
  const char *message;
};

TEST_F(NlpModelTest, EvaluationErrorsNameTheRowAndWhatFailed) {
  const ErrorCase cases[] = {
      {"( x0 ln", {-1, 0, 0}, Rows, "row c0: log of a non-positive number (-1)"},
      {"( x0 log10", {0, 0, 0}, Rows, "row c0: log10 of a non-positive number (0)"},
      {"x0 x1 /", {1, 0, 0}, Rows, "row c0: division by zero (1 / 0)"},
      {"( x0 sqrt", {-4, 0, 0}, Rows, "row c0: sqrt of a negative number (-4)"},
      {"( x0 sqrt", {0, 0, 0}, Jacobian, "row c0: the derivative of sqrt(0) is not finite"},
      {"( x0 arcsin", {2, 0, 0}, Rows, "row c0: arcsin of a number outside [-1, 1] (2)"},
      {"( x0 arccos", {1, 0, 0}, Jacobian, "row c0: the derivative of arccos(1) is not finite"},
      {"( x0 exp", {800, 0, 0}, Rows, "row c0: exp(800) is not finite"},
      {"x0 0.5 ^", {-2, 0, 0}, Rows, "row c0: power of a negative number to a non-integral exponent (-2 ^ 0.5)"},
      {"x0 -1 ^", {0, 0, 0}, Rows, "row c0: power of zero to a negative exponent (0 ^ -1)"},
      {"x0 x1 ^", {-2, 2, 0}, Rows, "row c0: power of a negative number to a variable exponent (-2 ^ 2)"},
      {"x0 x1 *", {1e300, 1e300, 0}, Rows, "row c0: 1e+300 * 1e+300 is not finite"},
      {"( 1 1 x0 pwl", {0, 0, 0}, Rows, "row c0: pwl(0) lies left of its only breakpoint (1) and cannot be extended"},
      {"( x0 u2", {1, 0, 0}, Rows, "row c0: User function 'broken' reported an error while evaluating"},
      {"( x1 x0 u0", {1, 800, 0}, Rows, "row c0: user function 'prodexp' returned a value that is not finite (inf)"},
  };
  for (const ErrorCase &ec : cases) {
    TearDown();
    // Starting afresh makes each case the only row, c0, of a new problem.
    SetUp();
    addCoef(addRow('N', 0), -1, 1, ec.formula);
    auto model = build();
    std::vector<double> c(1), jac(model->jacRow.size()), hess(model->hessRow.size());
    const double lambda[] = {1};
    const bool rowsOk = model->rows(ec.x.data(), c.data());
    // Short-circuiting means a later stage runs only after the earlier ones succeed, and
    // lastEvalError then holds the first failure.
    const bool jacOk = rowsOk && model->jacobian(ec.x.data(), jac.data());
    const bool hessOk = jacOk && model->hessian(ec.x.data(), 1.0, lambda, hess.data());
    EXPECT_EQ(rowsOk, ec.stage != Rows) << ec.formula;
    EXPECT_EQ(jacOk, ec.stage > Jacobian) << ec.formula;
    EXPECT_FALSE(hessOk) << ec.formula;
    EXPECT_EQ(model->lastEvalError(), ec.message) << ec.formula;
  }
}

TEST_F(NlpModelTest, FormulasThatCannotBeEvaluatedAreRefusedWhenBuilt) {
  const std::pair<const char *, const char *> cases[] = {
      {"( x1 1 x0 pwl", "row c0: the breakpoints of PWL must not depend on columns"},
      {"( x0 u0", "row c0: user function 'prodexp' takes 2 inputs, the formula gives it 1"},
  };
  // build must throw a std::exception carrying the message; if it returns, the case is reported as
  // failed.
  for (auto [formula, message] : cases) {
    TearDown();
    SetUp();
    addCoef(addRow('N', 0), -1, 1, formula);
    try {
      build();
      ADD_FAILURE() << formula;
    } catch (const std::exception &e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

}  // namespace
