// Successive linear programming on classic nonlinear programs with published
// optima.  Each program is written out with its exact first derivatives (the
// method uses no second ones); a check against central differences guards
// the hand-written derivatives themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nl/nlpmodel.hpp"
#include "nl/slp.hpp"
#include "test_lib_solve_util.hpp"
#include "zrnx.h"

namespace {

using zrnx::nl::NlpOutcome;
using zrnx::nl::NlpResult;
using zrnx::nl::NlpRunOptions;
using zrnx::nl::SlpSettings;
using Fn = std::function<double(const double *)>;
using VecFn = std::function<void(const double *, double *)>;

// Bounds of this size count as no bound; the C API problem further down uses the same 1e20 for its
// free column z.
constexpr double kInf = 1e20;

// A nonlinear program given by its functions: f, its gradient, the rows c
// and their dense Jacobian (row by row).
struct Program {
  // `Program p{"..."}` sets only this name, and every other field takes its default, so each
  // builder fills in the rest field by field.
  const char *name;
  // n columns and m rows; with m = 0, as in Rosenbrock, the row vectors stay empty and rows and
  // jac write nothing.
  int n = 0, m = 0;
  // Passed on as the model's objsense: 1 minimises and -1 maximises, as MaxProduct sets.
  double sense = 1.0;
  // Bounds per column and per row plus the start point; a row with equal lower and upper bounds is
  // an equality, as in HS6 and HS39.
  std::vector<double> collb, colub, rowlb, rowub, x0;
  Fn f;
  // jac fills a dense m by n array row by row, so entry (i, j) sits at i * n + j; the difference
  // check and DenseModel's pattern both rely on this layout.
  VecFn grad, rows, jac;
  // A 1 marks a row whose Jacobian does not change with x, as in HS35 and MaxProduct; DenseModel
  // copies it to rowIsLinear unchanged.
  std::vector<char> linearRow;  // per row
  // DenseModel turns these into diagonal Hessian pattern entries; the HS71 log line counts them as
  // columns with curvature.
  std::vector<int> curved;      // columns that appear nonlinearly
  int maxIterations = 0;        // 0: the solver's default
  double fstar = 0.0;           // the published optimum
  // Each entry is compared with the solution to within 1e-3; left empty when a test checks no
  // point.
  std::vector<double> xstar;
};

// Adapts a Program to the solver's model: the constructor copies sizes, sense and bounds into the
// base fields and declares a full dense Jacobian pattern, and the evaluation calls forward to the
// Program's functions. It keeps only a reference to the Program, so the Program must outlive the
// model; every test here builds the model from a Program that lives until the solve returns.
class DenseModel : public zrnx::nl::NlpModel {
 public:
  explicit DenseModel(const Program &p) : p_(p) {
    n = p.n;
    m = p.m;
    objsense = p.sense;
    collb = p.collb;
    colub = p.colub;
    rowlb = p.rowlb;
    rowub = p.rowub;
    // No integer columns: every entry is 0.
    integer.assign(static_cast<size_t>(n), 0);
    rowIsLinear = p.linearRow;
    // Pattern entries go row by row, then column by column, matching the order in which jac writes
    // values; for HS15 (n = m = 2) the pattern is (0,0), (0,1), (1,0), (1,1).
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) {
        jacRow.push_back(i);
        jacCol.push_back(j);
      }
    // Only the diagonal of the curved columns is declared, and no Hessian values are ever given
    // because hessian() always fails; the pattern only says which columns carry curvature.
    for (int j : p.curved) {
      hessRow.push_back(j);
      hessCol.push_back(j);
    }
  }
  // Assigns f and then passes it through finite(), so only objective evaluations are counted and
  // checked; a NaN such as log(-1) in LogAtNegative makes this return false with the message that
  // ends up in the solver's error text.
  bool objective(const double *x, double &f) override { return finite(f = p_.f(x)); }
  // Gradient, row and Jacobian evaluations always report success; a non-finite value from them is
  // not caught here.
  bool objGradient(const double *x, double *g) override {
    p_.grad(x, g);
    return true;
  }
  bool rows(const double *x, double *c) override {
    p_.rows(x, c);
    return true;
  }
  bool jacobian(const double *x, double *v) override {
    p_.jac(x, v);
    return true;
  }
  // Always fails with the message set, so any call for second derivatives would surface as an
  // evaluation error.
  bool hessian(const double *, double, const double *, double *) override {
    evalError_ = "this model gives first derivatives only";
    return false;
  }
  // Incremented in finite(), so it counts objective evaluations only.
  int evaluations = 0;

 private:
  bool finite(double v) {
    ++evaluations;
    if (std::isfinite(v)) return true;
    evalError_ = "the objective is not finite";
    return false;
  }
  const Program &p_;
};

// n entries of -kInf: free lower bounds for columns or rows.
std::vector<double> noLower(int n) { return std::vector<double>(static_cast<size_t>(n), -kInf); }
std::vector<double> noUpper(int n) { return std::vector<double>(static_cast<size_t>(n), kInf); }

// ---- the programs --------------------------------------------------------------

Program rosenbrock() {
  Program p{"Rosenbrock"};
  p.n = 2;
  p.collb = noLower(2), p.colub = noUpper(2), p.x0 = {-1.2, 1.0};
  p.f = [](const double *x) { return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2); };
  p.grad = [](const double *x, double *g) {
    // Differentiating 100 (x1 - x0^2)^2 by x0 gives 200 (x1 - x0^2)(-2 x0) = -400 x0 (x1 - x0^2),
    // and (1 - x0)^2 adds -2 (1 - x0).
    g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
    g[1] = 200 * (x[1] - x[0] * x[0]);
  };
  p.rows = [](const double *, double *) {};
  p.jac = [](const double *, double *) {};
  p.curved = {0, 1};
  // f = 0 at (1, 1), where both squares vanish.
  p.fstar = 0.0, p.xstar = {1, 1};
  p.maxIterations = 20000;  // a curved valley: first-order steps zig-zag along it
  return p;
}

// HS6: an equality whose linearisation turns with the point.
Program hs6() {
  Program p{"HS6"};
  p.n = 2, p.m = 1;
  p.collb = noLower(2), p.colub = noUpper(2), p.x0 = {-1.2, 1.0};
  // The row 10 (x1 - x0^2) = 0 keeps x1 = x0^2; at the start x0 = -1.2 its Jacobian (-20 x0, 10)
  // is (24, 10), and it tilts as x0 moves.
  p.rowlb = {0}, p.rowub = {0}, p.linearRow = {0};
  p.f = [](const double *x) { return std::pow(1 - x[0], 2); };
  // g[1] is 0 because the objective does not involve x1.
  p.grad = [](const double *x, double *g) { g[0] = -2 * (1 - x[0]), g[1] = 0; };
  p.rows = [](const double *x, double *c) { c[0] = 10 * (x[1] - x[0] * x[0]); };
  p.jac = [](const double *x, double *J) { J[0] = -20 * x[0], J[1] = 10; };
  // Only x0 appears squared, in the row; x1 enters linearly.
  p.curved = {0};
  p.fstar = 0.0, p.xstar = {1, 1};
  return p;
}

// HS15: Rosenbrock's valley cut by two nonlinear rows and a bound.
Program hs15() {
  Program p{"HS15"};
  p.n = 2, p.m = 2;
  // x0 is capped at 0.5, and the start (-2, 1) lies inside that bound.
  p.collb = noLower(2), p.colub = {0.5, kInf}, p.x0 = {-2, 1};
  p.rowlb = {1, 0}, p.rowub = noUpper(2), p.linearRow = {0, 0};
  p.f = [](const double *x) { return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2); };
  p.grad = [](const double *x, double *g) {
    g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
    g[1] = 200 * (x[1] - x[0] * x[0]);
  };
  // At the optimum (0.5, 2), c0 = 1 sits at its lower bound and c1 = 0.5 + 4 = 4.5 is slack; f =
  // 100 (2 - 0.25)^2 + 0.25 = 306.5.
  p.rows = [](const double *x, double *c) { c[0] = x[0] * x[1], c[1] = x[0] + x[1] * x[1]; };
  // Row 0 is (x1, x0) and row 1 is (1, 2 x1), laid out row by row.
  p.jac = [](const double *x, double *J) { J[0] = x[1], J[1] = x[0], J[2] = 1, J[3] = 2 * x[1]; };
  p.curved = {0, 1};
  p.fstar = 306.5, p.xstar = {0.5, 2};
  return p;
}

// HS35: a convex quadratic program with one linear row.
Program hs35() {
  Program p{"HS35"};
  p.n = 3, p.m = 1;
  p.collb = {0, 0, 0}, p.colub = noUpper(3), p.x0 = {0.5, 0.5, 0.5};
  p.rowlb = {-kInf}, p.rowub = {3}, p.linearRow = {1};
  p.f = [](const double *x) {
    return 9 - 8 * x[0] - 6 * x[1] - 4 * x[2] + 2 * x[0] * x[0] + 2 * x[1] * x[1] + x[2] * x[2] + 2 * x[0] * x[1] +
           2 * x[0] * x[2];
  };
  p.grad = [](const double *x, double *g) {
    g[0] = -8 + 4 * x[0] + 2 * x[1] + 2 * x[2];
    g[1] = -6 + 4 * x[1] + 2 * x[0];
    g[2] = -4 + 2 * x[2] + 2 * x[0];
  };
  p.rows = [](const double *x, double *c) { c[0] = x[0] + x[1] + 2 * x[2]; };
  p.jac = [](const double *, double *J) { J[0] = 1, J[1] = 1, J[2] = 2; };
  p.curved = {0, 1, 2};
  // At (4/3, 7/9, 4/9) the row is 4/3 + 7/9 + 8/9 = 3, so it sits at its upper limit, and the
  // objective works out to 1/9.
  p.fstar = 1.0 / 9.0, p.xstar = {4.0 / 3, 7.0 / 9, 4.0 / 9};
  return p;
}

// HS39: two nonlinear equalities, a linear objective.
Program hs39() {
  Program p{"HS39"};
  p.n = 4, p.m = 2;
  p.collb = noLower(4), p.colub = noUpper(4), p.x0 = {2, 2, 2, 2};
  p.rowlb = {0, 0}, p.rowub = {0, 0}, p.linearRow = {0, 0};
  // A linear objective, so all the curvature is in the two rows.
  p.f = [](const double *x) { return -x[0]; };
  p.grad = [](const double *, double *g) { g[0] = -1, g[1] = g[2] = g[3] = 0; };
  p.rows = [](const double *x, double *c) {
    c[0] = x[1] - std::pow(x[0], 3) - x[2] * x[2];
    c[1] = x[0] * x[0] - x[1] - x[3] * x[3];
  };
  p.jac = [](const double *x, double *J) {
    J[0] = -3 * x[0] * x[0], J[1] = 1, J[2] = -2 * x[2], J[3] = 0;
    J[4] = 2 * x[0], J[5] = -1, J[6] = 0, J[7] = -2 * x[3];
  };
  // x1 enters both rows linearly, so it is left out.
  p.curved = {0, 2, 3};
  // At (1, 1, 0, 0) both rows are 0: 1 - 1 - 0 and 1 - 1 - 0.
  p.fstar = -1.0, p.xstar = {1, 1, 0, 0};
  return p;
}

// HS43 (Rosen-Suzuki): three convex quadratic rows.
Program hs43() {
  Program p{"HS43"};
  p.n = 4, p.m = 3;
  p.collb = noLower(4), p.colub = noUpper(4), p.x0 = {0, 0, 0, 0};
  // All three rows are "at least 0"; at (0, 1, 2, -1) rows 0 and 2 are 0 (active) and row 1 is 1.
  p.rowlb = {0, 0, 0}, p.rowub = noUpper(3), p.linearRow = {0, 0, 0};
  p.f = [](const double *x) {
    return x[0] * x[0] + x[1] * x[1] + 2 * x[2] * x[2] + x[3] * x[3] - 5 * x[0] - 5 * x[1] - 21 * x[2] + 7 * x[3];
  };
  p.grad = [](const double *x, double *g) {
    g[0] = 2 * x[0] - 5, g[1] = 2 * x[1] - 5, g[2] = 4 * x[2] - 21, g[3] = 2 * x[3] + 7;
  };
  p.rows = [](const double *x, double *c) {
    c[0] = 8 - x[0] * x[0] - x[1] * x[1] - x[2] * x[2] - x[3] * x[3] - x[0] + x[1] - x[2] + x[3];
    c[1] = 10 - x[0] * x[0] - 2 * x[1] * x[1] - x[2] * x[2] - 2 * x[3] * x[3] + x[0] + x[3];
    c[2] = 5 - 2 * x[0] * x[0] - x[1] * x[1] - x[2] * x[2] - 2 * x[0] + x[1] + x[3];
  };
  p.jac = [](const double *x, double *J) {
    J[0] = -2 * x[0] - 1, J[1] = -2 * x[1] + 1, J[2] = -2 * x[2] - 1, J[3] = -2 * x[3] + 1;
    J[4] = -2 * x[0] + 1, J[5] = -4 * x[1], J[6] = -2 * x[2], J[7] = -4 * x[3] + 1;
    J[8] = -4 * x[0] - 2, J[9] = -2 * x[1] + 1, J[10] = -2 * x[2], J[11] = 1;
  };
  p.curved = {0, 1, 2, 3};
  // At (0, 1, 2, -1): 0 + 1 + 8 + 1 - 0 - 5 - 42 - 7 = -44.
  p.fstar = -44.0, p.xstar = {0, 1, 2, -1};
  return p;
}

// HS65: a ball row and bounds, started outside the ball.
Program hs65() {
  Program p{"HS65"};
  p.n = 3, p.m = 1;
  p.collb = {-4.5, -4.5, -5}, p.colub = {4.5, 4.5, 5}, p.x0 = {-4.5, 4.5, 0};  // (-5, 5, 0) moved into the bounds
  p.rowlb = {0}, p.rowub = {kInf}, p.linearRow = {0};
  p.f = [](const double *x) {
    return std::pow(x[0] - x[1], 2) + std::pow(x[0] + x[1] - 10, 2) / 9 + std::pow(x[2] - 5, 2);
  };
  p.grad = [](const double *x, double *g) {
    g[0] = 2 * (x[0] - x[1]) + 2 * (x[0] + x[1] - 10) / 9;
    g[1] = -2 * (x[0] - x[1]) + 2 * (x[0] + x[1] - 10) / 9;
    g[2] = 2 * (x[2] - 5);
  };
  // The row 48 - |x|^2 >= 0 keeps x in a ball of radius sqrt(48); at the optimum 2 (3.6505)^2 +
  // 4.6204^2 is about 48, so the row is active.
  p.rows = [](const double *x, double *c) { c[0] = 48 - x[0] * x[0] - x[1] * x[1] - x[2] * x[2]; };
  p.jac = [](const double *x, double *J) { J[0] = -2 * x[0], J[1] = -2 * x[1], J[2] = -2 * x[2]; };
  p.curved = {0, 1, 2};
  p.fstar = 0.9535288567, p.xstar = {3.650461821, 3.650461821, 4.6204170507};
  return p;
}

// HS71: bounds, a product inequality and a sphere equality.
Program hs71() {
  Program p{"HS71"};
  p.n = 4, p.m = 2;
  // At the start (1, 5, 5, 1) the product row is 25, exactly its lower limit, while the sphere row
  // is 52 against the required 40, so the equality starts violated by 12.
  p.collb = {1, 1, 1, 1}, p.colub = {5, 5, 5, 5}, p.x0 = {1, 5, 5, 1};
  // Row 0 is product >= 25; row 1 is the equality with lower and upper both 40.
  p.rowlb = {25, 40}, p.rowub = {kInf, 40}, p.linearRow = {0, 0};
  p.f = [](const double *x) { return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]; };
  p.grad = [](const double *x, double *g) {
    g[0] = x[3] * (2 * x[0] + x[1] + x[2]);
    g[1] = x[0] * x[3];
    g[2] = x[0] * x[3] + 1;
    g[3] = x[0] * (x[0] + x[1] + x[2]);
  };
  p.rows = [](const double *x, double *c) {
    c[0] = x[0] * x[1] * x[2] * x[3];
    c[1] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3];
  };
  p.jac = [](const double *x, double *J) {
    // Each partial derivative of the product leaves out its own factor; the sphere row is 2 x in
    // each column.
    J[0] = x[1] * x[2] * x[3], J[1] = x[0] * x[2] * x[3], J[2] = x[0] * x[1] * x[3], J[3] = x[0] * x[1] * x[2];
    J[4] = 2 * x[0], J[5] = 2 * x[1], J[6] = 2 * x[2], J[7] = 2 * x[3];
  };
  p.curved = {0, 1, 2, 3};
  p.fstar = 17.0140172891, p.xstar = {1, 4.7429994, 3.8211503, 1.3794082};
  return p;
}

// A circle equality started at its centre, where its linearisation reads
// 0 = 1: only the error columns make the first LP feasible.
Program circleFromCentre() {
  Program p{"CircleFromCentre"};
  p.n = 2, p.m = 1;
  p.collb = noLower(2), p.colub = noUpper(2), p.x0 = {0, 0};
  p.rowlb = {1}, p.rowub = {1}, p.linearRow = {0};
  p.f = [](const double *x) { return x[0] + x[1]; };
  p.grad = [](const double *, double *g) { g[0] = g[1] = 1; };
  p.rows = [](const double *x, double *c) { c[0] = x[0] * x[0] + x[1] * x[1]; };
  p.jac = [](const double *x, double *J) { J[0] = 2 * x[0], J[1] = 2 * x[1]; };
  p.curved = {0, 1};
  // Minimising x + y on the unit circle gives -sqrt(2) at (-1/sqrt(2), -1/sqrt(2)).
  p.fstar = -std::sqrt(2.0), p.xstar = {-std::sqrt(0.5), -std::sqrt(0.5)};
  return p;
}

// Maximise xy on x + 2y <= 4: optimum 2 at (2, 1), where the row's dual
// (d objective / d limit) is 1.
Program maxProduct() {
  Program p{"MaxProduct"};
  p.n = 2, p.m = 1, p.sense = -1;
  p.collb = {0, 0}, p.colub = noUpper(2), p.x0 = {1, 1};
  p.rowlb = {-kInf}, p.rowub = {4}, p.linearRow = {1};
  p.f = [](const double *x) { return x[0] * x[1]; };
  p.grad = [](const double *x, double *g) { g[0] = x[1], g[1] = x[0]; };
  p.rows = [](const double *x, double *c) { c[0] = x[0] + 2 * x[1]; };
  p.jac = [](const double *, double *J) { J[0] = 1, J[1] = 2; };
  p.curved = {0, 1};
  // With x + 2y = L the best point is x = L/2, y = L/4 with f = L^2/8, so d f / d L = L/4, which
  // is 1 at L = 4.
  p.fstar = 2.0, p.xstar = {2, 1};
  return p;
}

// Builds fresh Programs on each call; the tests range over this temporary vector, which lives
// until the loop ends, so models that reference its elements stay valid.
std::vector<Program> knownOptima() {
  return {rosenbrock(), hs6(), hs15(), hs35(), hs39(), hs43(), hs65(), hs71(), circleFromCentre(), maxProduct()};
}

// Logging and the iteration limit come only from the SLP_LOG and SLP_MAXIT environment variables;
// the tolerances are fixed, and the rows are checked later against the same 1e-8.
NlpRunOptions quietOptions() {
  NlpRunOptions o;
  if (std::getenv("SLP_LOG")) o.log = [](const std::string &s) { std::printf("%s\n", s.c_str()); };
  if (std::getenv("SLP_MAXIT")) o.maxIterations = std::atoi(std::getenv("SLP_MAXIT"));
  o.feasTol = 1e-8;
  o.optTol = 1e-6;
  return o;
}

// Returns the largest amount by which any row falls below its lower bound or rises above its upper
// bound, or 0 when every row holds or m is 0. Infinite bounds give very negative terms that never
// beat 0; at the HS71 start the sphere row gives 52 - 40 = 12.
double maxRowViolation(const Program &p, const std::vector<double> &x) {
  std::vector<double> c(static_cast<size_t>(p.m));
  p.rows(x.data(), c.data());
  double v = 0.0;
  for (size_t i = 0; i < c.size(); ++i) v = std::max({v, p.rowlb[i] - c[i], c[i] - p.rowub[i]});
  return v;
}

// ---- tests -------------------------------------------------------------------

TEST(Slp, HandWrittenDerivativesMatchDifferences) {
  for (const Program &p : knownOptima()) {
    SCOPED_TRACE(p.name);
    // J is sized n * m, so it is empty for programs without rows and the row loop below does
    // nothing.
    std::vector<double> x = p.x0, g(static_cast<size_t>(p.n)), J(static_cast<size_t>(p.n * p.m));
    for (double &v : x) v += 0.3;  // away from special points
    p.grad(x.data(), g.data());
    p.jac(x.data(), J.data());
    for (int j = 0; j < p.n; ++j) {
      // Central differences with h = 1e-6 carry an error of order h^2 times the third derivative,
      // well inside the 1e-4 tolerance scaled by 1 + |value|.
      const double h = 1e-6;
      std::vector<double> a = x, b = x, ca(static_cast<size_t>(p.m)), cb(static_cast<size_t>(p.m));
      a[static_cast<size_t>(j)] += h, b[static_cast<size_t>(j)] -= h;
      EXPECT_NEAR(g[static_cast<size_t>(j)], (p.f(a.data()) - p.f(b.data())) / (2 * h), 1e-4 * (1 + std::fabs(g[j])));
      p.rows(a.data(), ca.data());
      p.rows(b.data(), cb.data());
      for (int i = 0; i < p.m; ++i)
        EXPECT_NEAR(J[static_cast<size_t>(i * p.n + j)], (ca[i] - cb[i]) / (2 * h), 1e-4 * (1 + std::fabs(J[i * p.n + j])));
    }
  }
}

// Every program reaches its published optimum; iterations and time are
// printed for the record (bench/ keeps the comparison).
TEST(Slp, ReachesPublishedOptima) {
  for (const Program &p : knownOptima()) {
    SCOPED_TRACE(p.name);
    DenseModel model(p);
    const auto t0 = std::chrono::steady_clock::now();
    NlpRunOptions o = quietOptions();
    // A program's own limit overrides both the default and SLP_MAXIT; Rosenbrock is the only one
    // here that sets one.
    if (p.maxIterations > 0) o.maxIterations = p.maxIterations;
    NlpResult r = zrnx::nl::solveWithSlp(model, p.x0, o, SlpSettings{});
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("[ slp      ] %-18s %4d iterations %8.4f s  f = %.10g  (%s)\n", p.name, r.iterations, secs,
                r.objective, r.message.c_str());
    // An ASSERT inside the loop ends the whole test at the first program that fails, so later
    // programs are not run.
    ASSERT_EQ(r.outcome, NlpOutcome::LocalOptimal) << r.message;
    EXPECT_TRUE(r.feasible);
    EXPECT_NEAR(r.objective, p.fstar, 1e-6 * std::max(1.0, std::fabs(p.fstar)));
    // Rows are re-evaluated with the Program's own functions, independent of any activities the
    // solver reports.
    EXPECT_LE(maxRowViolation(p, r.x), 1e-8);
    for (size_t j = 0; j < p.xstar.size(); ++j) EXPECT_NEAR(r.x[j], p.xstar[j], 1e-3) << "column " << j;
  }
}

TEST(Slp, DualsOfTheLastLinearisation) {
  // Maximising xy on x + 2y <= 4: d f*/d limit = 1, reduced costs 0.
  Program p = maxProduct();
  DenseModel model(p);
  NlpResult r = zrnx::nl::solveWithSlp(model, p.x0, quietOptions(), SlpSettings{});
  ASSERT_EQ(r.outcome, NlpOutcome::LocalOptimal) << r.message;
  // For this maximisation the row dual equals d f* / d limit, worked out as 1 at the MaxProduct
  // builder.
  EXPECT_NEAR(r.rowDual[0], 1.0, 1e-6);
  // The row is active: x + 2y = 2 + 2 = 4.
  EXPECT_NEAR(r.rowActivity[0], 4.0, 1e-8);
  EXPECT_NEAR(r.reducedCost[0], 0.0, 1e-6);
  EXPECT_NEAR(r.reducedCost[1], 0.0, 1e-6);

  // HS71 at its optimum: the multipliers of the product row and the sphere
  // (minimising, so d f*/d limit is the multiplier itself).
  Program q = hs71();
  DenseModel m71(q);
  r = zrnx::nl::solveWithSlp(m71, q.x0, quietOptions(), SlpSettings{});
  ASSERT_EQ(r.outcome, NlpOutcome::LocalOptimal) << r.message;
  // Each multiplier is compared to within 1e-5: positive for the product row and negative for the
  // sphere equality.
  EXPECT_NEAR(r.rowDual[0], 0.55229366, 1e-5);
  EXPECT_NEAR(r.rowDual[1], -0.16146856, 1e-5);
}

// A disk and a half-plane that do not meet: no feasible point.
TEST(Slp, InfeasibleProgramIsLocallyInfeasible) {
  Program p{"DiskAndHalfPlane"};
  p.n = 2, p.m = 2;
  p.collb = noLower(2), p.colub = noUpper(2), p.x0 = {0.2, 0.1};
  // Row 0 is the unit disk x^2 + y^2 <= 1 and row 1 is x + y >= 3; the line lies 3/sqrt(2), about
  // 2.12, from the origin, so the two never meet. The start (0.2, 0.1) lies inside the disk.
  p.rowlb = {-kInf, 3}, p.rowub = {1, kInf}, p.linearRow = {0, 1};
  p.f = [](const double *x) { return x[0] - x[1]; };
  p.grad = [](const double *, double *g) { g[0] = 1, g[1] = -1; };
  p.rows = [](const double *x, double *c) { c[0] = x[0] * x[0] + x[1] * x[1], c[1] = x[0] + x[1]; };
  p.jac = [](const double *x, double *J) { J[0] = 2 * x[0], J[1] = 2 * x[1], J[2] = 1, J[3] = 1; };
  p.curved = {0, 1};
  DenseModel model(p);
  NlpResult r = zrnx::nl::solveWithSlp(model, p.x0, quietOptions(), SlpSettings{});
  EXPECT_EQ(r.outcome, NlpOutcome::LocallyInfeasible) << r.message;
  EXPECT_FALSE(r.feasible);
  // The point of least infeasibility (least sum of violations): where the
  // disk comes closest to the line, x = y = 1/sqrt(2).
  EXPECT_NEAR(r.x[0], std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(r.x[1], std::sqrt(0.5), 1e-4);
}

// min -x with x <= y^2: the objective falls without end along the parabola.
TEST(Slp, UnboundedObjective) {
  Program p{"Parabola"};
  p.n = 2, p.m = 1;
  p.collb = noLower(2), p.colub = noUpper(2), p.x0 = {0, 1};
  p.rowlb = {-kInf}, p.rowub = {0}, p.linearRow = {0};
  p.f = [](const double *x) { return -x[0]; };
  p.grad = [](const double *, double *g) { g[0] = -1, g[1] = 0; };
  p.rows = [](const double *x, double *c) { c[0] = x[0] - x[1] * x[1]; };
  p.jac = [](const double *x, double *J) { J[0] = 1, J[1] = -2 * x[1]; };
  // Only y appears squared; x enters the row and the objective linearly.
  p.curved = {1};
  DenseModel model(p);
  NlpResult r = zrnx::nl::solveWithSlp(model, p.x0, quietOptions(), SlpSettings{});
  EXPECT_EQ(r.outcome, NlpOutcome::Unbounded) << r.message;
  EXPECT_TRUE(r.feasible);
  // The reported objective must be at most -1e13, far below any finite optimum.
  EXPECT_LE(r.objective, -1e13);
}

// Cascading: z is determined by its row z = x^2 + 1.  min (x-2)^2 + z has
// its optimum 3 at x = 1; with cascading every point the run visits keeps
// the row exactly.
TEST(Slp, CascadingKeepsDeterminedColumnsOnTheirRows) {
  Program p{"Cascade"};
  p.n = 2, p.m = 1;
  p.collb = noLower(2), p.colub = noUpper(2), p.x0 = {0, 0};
  p.rowlb = {1}, p.rowub = {1}, p.linearRow = {0};
  // With z = x^2 + 1 the objective is (x - 2)^2 + x^2 + 1; its derivative 2 (x - 2) + 2x is 0 at x
  // = 1, where f = 1 + 1 + 1 = 3.
  p.f = [](const double *x) { return std::pow(x[0] - 2, 2) + x[1]; };
  p.grad = [](const double *x, double *g) { g[0] = 2 * (x[0] - 2), g[1] = 1; };
  p.rows = [](const double *x, double *c) { c[0] = x[1] - x[0] * x[0]; };
  p.jac = [](const double *x, double *J) { J[0] = -2 * x[0], J[1] = 1; };
  p.curved = {0};
  for (bool cascade : {false, true}) {
    SCOPED_TRACE(cascade ? "cascading" : "no cascading");
    SlpSettings s;
    s.cascade = cascade;
    // Column 0 has no determining row; column 1 (z) is determined by row 0.
    s.detrow = {-1, 0};
    DenseModel model(p);
    double worst = 0.0;
    NlpRunOptions o = quietOptions();
    // Records the worst row error over every visited point; returning false lets the run go on,
    // while the stop cases below show that returning true ends it.
    o.onIteration = [&](int, const double *x) {
      worst = std::max(worst, std::fabs(x[1] - x[0] * x[0] - 1));
      return false;
    };
    NlpResult r = zrnx::nl::solveWithSlp(model, p.x0, o, s);
    ASSERT_EQ(r.outcome, NlpOutcome::LocalOptimal) << r.message;
    EXPECT_NEAR(r.objective, 3.0, 1e-7);
    EXPECT_NEAR(r.x[0], 1.0, 1e-5);
    // Only the cascading run must keep the row at every iterate; without cascading only the end
    // point is checked, through the objective and x.
    if (cascade) {
      EXPECT_LE(worst, 1e-10);
    }
  }
}

TEST(Slp, StopsOnRequestLimitsAndEvaluationErrors) {
  struct Case {
    const char *what;
    std::function<void(NlpRunOptions &)> set;
    int iterations;  // -1: any
    const char *message;
  };
  // Each entry changes one option and expects a Stopped outcome with this message; an iteration
  // count of -1 skips the count check.
  const Case cases[] = {
      {"onIteration", [](NlpRunOptions &o) { o.onIteration = [](int it, const double *) { return it >= 3; }; }, 3,
       "stopped on request"},
      {"stopRequested",
       [](NlpRunOptions &o) { o.stopRequested = [polls = std::make_shared<int>(0)] { return ++*polls > 5; }; }, -1,
       "stopped on request"},
      {"maxIterations", [](NlpRunOptions &o) { o.maxIterations = 4; }, 4, "stopped by the iteration limit"},
      {"timeLimit", [](NlpRunOptions &o) { o.timeLimit = 1e-9; }, 0, "stopped by the time limit"},  // over at once
  };
  // Rosenbrock needs many iterations (its own limit is 20000), so each stop below fires before
  // convergence.
  Program p = rosenbrock();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DenseModel model(p);
    NlpRunOptions o = quietOptions();
    c.set(o);
    NlpResult r = zrnx::nl::solveWithSlp(model, p.x0, o, SlpSettings{});
    EXPECT_EQ(r.outcome, NlpOutcome::Stopped);
    EXPECT_EQ(r.message, c.message);
    if (c.iterations >= 0) {
      EXPECT_EQ(r.iterations, c.iterations);
    }
    // Even a run stopped before its first iteration returns a point with one entry per column.
    EXPECT_EQ(r.x.size(), 2u);
  }
  {
    // log(x) is undefined at the start x = -1.
    Program q{"LogAtNegative"};
    q.n = 1;
    // The start -1 lies within the bounds [-2, 2] but outside log's domain, so the first objective
    // evaluation gives NaN.
    q.collb = {-2}, q.colub = {2}, q.x0 = {-1};
    q.f = [](const double *x) { return std::log(x[0]); };
    q.grad = [](const double *x, double *g) { g[0] = 1 / x[0]; };
    q.rows = [](const double *, double *) {};
    q.jac = [](const double *, double *) {};
    q.curved = {0};
    DenseModel model(q);
    NlpResult r = zrnx::nl::solveWithSlp(model, q.x0, quietOptions(), SlpSettings{});
    EXPECT_EQ(r.outcome, NlpOutcome::Error);
    // The solver's prefix followed by the text that DenseModel::finite stored.
    EXPECT_EQ(r.message, "the problem cannot be evaluated at the starting point: the objective is not finite");
  }
}

TEST(Slp, LogsOneLinePerIteration) {
  Program p = hs71();
  DenseModel model(p);
  std::vector<std::string> lines;
  NlpRunOptions o = quietOptions();
  o.log = [&](const std::string &s) { lines.push_back(s); };
  NlpResult r = zrnx::nl::solveWithSlp(model, p.x0, o, SlpSettings{});
  ASSERT_EQ(r.outcome, NlpOutcome::LocalOptimal);
  // At least a header line, one line per iteration and a closing line, allowing for one of the
  // iteration lines to be missing.
  ASSERT_GE(lines.size(), 3u + static_cast<size_t>(r.iterations) - 1);
  // The header reports the column count, how many columns have curvature, the row count and the
  // number of error columns for this run.
  EXPECT_EQ(lines[0], "SLP: 4 columns (4 with curvature), 2 rows, 3 error columns");
  // rfind with position 0 matches only at the start, so this is a starts-with test.
  EXPECT_EQ(lines.back().rfind("SLP: converged to a local optimum after ", 0), 0u) << lines.back();
}


// ---- a problem built through the library's C API -------------------------------

// HS71 as a user of the library writes it: the cubic objective moves into a
// column z determined by its row, z = x0 x3 (x0 + x1 + x2); the objective is
// z + x2.
class SlpOnProblem : public ::testing::Test {
 protected:
  // Each test gets a new nonlinear problem attached to prob.p, filled with HS71 in the library's
  // own form.
  void SetUp() override {
    ASSERT_EQ(ZRNLinit(), 0);
    ASSERT_EQ(ZRNLcreateprob(&nl, &prob.p), 0);
    // Columns x0..x3 lie in [1, 5] and z is free; objective entries 1 at indices 2 and 4 give x2 +
    // z.
    double obj[] = {0, 0, 1, 0, 1}, lb[] = {1, 1, 1, 1, -1e20}, ub[] = {5, 5, 5, 5, 1e20};
    ASSERT_EQ(ZRNXaddcols64(prob, 5, 0, obj, nullptr, nullptr, nullptr, lb, ub), 0);
    int64_t start[] = {0, 0, 0};
    int cols[] = {4};
    // All three row starts are 0 and there is one nonzero, so rows 0 and 1 get no linear entries
    // and row 2 gets z with coefficient 1; the types are >= 25, = 40 and = 0.
    double vals[] = {1}, rhs[] = {25, 40, 0};
    ASSERT_EQ(ZRNXaddrows64(prob, 3, 1, "GEE", rhs, nullptr, start, cols, vals), 0);
    // Postfix tokens: columns (10, j), operators (31, 3 multiply / 5 plus).
    addFormula(0, {{10, 0}, {10, 1}, {31, 3}, {10, 2}, {31, 3}, {10, 3}, {31, 3}}, 1);
    addFormula(1, {{10, 0}, {10, 0}, {31, 3}, {10, 1}, {10, 1}, {31, 3}, {31, 5}, {10, 2}, {10, 2}, {31, 3}, {31, 5},
                   {10, 3}, {10, 3}, {31, 3}, {31, 5}}, 1);
    // Postfix x0 x3 * x0 x1 + x2 + * reads x0 x3 (x0 + x1 + x2); factor -1 turns row 2 into z - x0
    // x3 (x0 + x1 + x2) = 0.
    addFormula(2, {{10, 0}, {10, 3}, {31, 3}, {10, 0}, {10, 1}, {31, 5}, {10, 2}, {31, 5}, {31, 3}}, -1);
    // Makes row 2 the determining row of column 4 (z), which slpSettings reports as detrow.
    int detrow = 2;
    ASSERT_EQ(ZRNLchgvar(nl, 4, &detrow, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr), 0);
  }
  // Releases the nonlinear problem before the library itself, the reverse of SetUp's order.
  void TearDown() override {
    ZRNLdestroyprob(nl);
    ZRNLfree();
  }
  // Adds one formula to the row: the tokens plus a (0, 0) terminator, with fstart marking a single
  // formula of type.size() tokens and factor multiplying it.
  void addFormula(int row, std::vector<std::pair<int, double>> tokens, double factor) {
    std::vector<int> type;
    std::vector<double> value;
    for (auto [t, v] : tokens) type.push_back(t), value.push_back(v);
    type.push_back(0), value.push_back(0);
    int col = -1, fstart[] = {0, static_cast<int>(type.size())};
    ASSERT_EQ(ZRNLaddcoefs(nl, 1, &row, &col, &factor, fstart, 1, type.data(), value.data()), 0);
  }
  solvetest::Prob prob;
  ZRNLprob nl = nullptr;
};

TEST_F(SlpOnProblem, ControlsAndVariableRecordsMakeTheSettings) {
  // Defaults: no initial step bound, a shrink factor of 0.5, cascading on, detrow taken from the
  // variable record (only column 4 has a row), and no per-column step bounds.
  SlpSettings s = zrnx::nl::slpSettings(*nl);
  EXPECT_EQ(s.initStepBound, 0.0);
  EXPECT_EQ(s.stepShrink, 0.5);
  EXPECT_TRUE(s.cascade);
  EXPECT_EQ(s.detrow, (std::vector<int>{-1, -1, -1, -1, 2}));
  EXPECT_TRUE(s.colStepBound.empty());

  // Each of these three control changes is read back in the settings below.
  ASSERT_EQ(ZRNLsetdblcontrol(nl, 12250, 0.25), 0);
  ASSERT_EQ(ZRNLsetdblcontrol(nl, 12257, 1e6), 0);
  ASSERT_EQ(ZRNLsetintcontrol(nl, 12262, 0), 0);
  // A step bound of 2 on column 1 only; the settings then hold a dense vector with 0 for the other
  // columns.
  double bound = 2.0;
  ASSERT_EQ(ZRNLchgvar(nl, 1, nullptr, &bound, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr), 0);
  s = zrnx::nl::slpSettings(*nl);
  EXPECT_EQ(s.initStepBound, 0.25);
  EXPECT_EQ(s.maxPenalty, 1e6);
  EXPECT_FALSE(s.cascade);
  EXPECT_EQ(s.colStepBound, (std::vector<double>{0, 2, 0, 0, 0}));
}

TEST_F(SlpOnProblem, ReachesTheOptimumWithAndWithoutCascading) {
  for (int cascade : {1, 0}) {
    SCOPED_TRACE(cascade);
    ASSERT_EQ(ZRNLsetintcontrol(nl, 12262, cascade), 0);
    // The model is rebuilt from the problem on each pass, and slpSettings is read after the
    // control change, so each pass runs with its own cascade value.
    std::unique_ptr<zrnx::nl::NlpModel> model = zrnx::nl::NlpModel::build(*prob.p);
    const auto t0 = std::chrono::steady_clock::now();
    // z starts at 0, off its row: at (1, 5, 5, 1) the formula gives 1 * 1 * 11 = 11.
    NlpResult r = zrnx::nl::solveWithSlp(*model, {1, 5, 5, 1, 0}, quietOptions(), zrnx::nl::slpSettings(*nl));
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("[ slp      ] HS71 built, cascade %d %4d iterations %8.4f s  f = %.10g\n", cascade, r.iterations,
                secs, r.objective);
    ASSERT_EQ(r.outcome, NlpOutcome::LocalOptimal) << r.message;
    EXPECT_NEAR(r.objective, 17.0140172891, 1e-6 * 17.014);
    // z agrees with its row's formula at the solution whether cascading is on or off.
    EXPECT_NEAR(r.x[4], r.x[0] * r.x[3] * (r.x[0] + r.x[1] + r.x[2]), 1e-7);
    // The same product-row multiplier as the dense HS71 program, so the built model and the
    // hand-written one agree on it.
    EXPECT_NEAR(r.rowDual[0], 0.55229366, 1e-5);
  }
}

}  // namespace
