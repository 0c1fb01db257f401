// A formula compiled for evaluation: a tape of nodes in evaluation order,
// with forward values, reverse-mode gradients and exact Hessians
// (forward-over-reverse: one tangent sweep and one second-order adjoint
// sweep per column the formula depends on).
//
// Each node knows the partial derivatives of its own operation with respect
// to its arguments (first and, where the operation is curved, second order);
// the sweeps only combine those.  Nodes that depend on no column (constants
// and what is computed from constants only) carry no derivatives.
//
// Conventions where a function has no derivative:
// - abs at 0, sign, max and min at ties, pwl at a breakpoint: the derivative
//   of the piece the value is taken from (abs'(0) = 0, sign' = 0, the first
//   largest (smallest) argument of max (min), the segment to the right of a
//   breakpoint, the first segment left of the first breakpoint and the last
//   one right of the last);
// - an infinite derivative (sqrt at 0, arcsin at +-1, x^0.5 at 0) is an
//   evaluation error when derivatives are asked for, as is a value outside
//   a function's domain or a result that is not finite.
// - LOG (13) is the base-10 logarithm, like LOG10; LN is the natural one.
//
// User functions are called through the problem's registry: their partial
// derivatives come from the function when it gives them, from central
// finite differences otherwise; their second derivatives from central
// differences of the partials (or of the values).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "nl/formula.hpp"
#include "nl/userfunc.hpp"

namespace zrnx::nl {

// Scratch space of the sweeps, shared by all tapes of one model (one
// evaluation at a time).
struct TapeWork {
  std::vector<double> val, d1, d2, tv, adj, tadj;
  std::vector<double> in, part, probe, fdA, fdB;  // user-function calls
};

// The formula as a sum of parts, each with its sign: the operands of the
// additions, subtractions and negations at its top, down to the first
// other operation ("a - (b + c)" gives +a, -b, -c).  Derivatives of the
// parts are kept apart, so that the Hessian pattern of a sum is the union of
// its parts' patterns rather than all pairs of its columns.
std::vector<std::pair<double, Formula>> splitSum(const Formula &f);

class Tape {
 public:
  // Compiles the stored (postfix) formula f, multiplied by x[col] when
  // col >= 0.  Throws zrnx::Error for a formula it cannot compile.
  Tape(const Formula &f, int col, UserFunctions *userfuncs);

  // The columns the formula depends on, ascending: the local variables
  // 0 .. nvars()-1 of the gradient and Hessian below.
  const std::vector<int> &cols() const { return cols_; }
  int nvars() const { return static_cast<int>(cols_.size()); }

  // Each returns false and sets `err` (what failed, with the value at
  // fault) when the formula cannot be evaluated at x (n values, by column).
  bool value(const double *x, TapeWork &w, double &v, std::string &err) const;
  // v and the gradient g (nvars() values).
  bool gradient(const double *x, TapeWork &w, double &v, double *g, std::string &err) const;
  // Adds weight times the Hessian's lower triangle to h, packed by rows
  // over the local variables: entry (a, b), a >= b, at a * (a + 1) / 2 + b.
  bool hessian(const double *x, TapeWork &w, double weight, double *h, std::string &err) const;

 private:
  enum class Op : uint8_t { Const, Var, Neg, Add, Sub, Mul, Div, Pow, Unary, Max, Min, Pwl, User };
  struct Node {
    Op op;
    bool active;     // depends on a column
    int fn;          // Var: local variable; Unary: row of the function table; User: registry index
    int arg0, nargs;  // arguments: args_[arg0 .. arg0 + nargs - 1], in input order
    int d2;          // offset of the packed second partials in the scratch, -1 for none
    double c;        // Const: the value
  };

  int push(Op op, bool active, int fn, int arg0, int nargs, double c = 0.0);
  // Forward sweep; order 0 values, 1 with first partials, 2 with second ones.
  bool forward(const double *x, TapeWork &w, int order, std::string &err) const;
  bool evalNode(int i, const double *x, TapeWork &w, int order, std::string &err) const;
  bool evalUser(const Node &nd, TapeWork &w, int order, std::string &err) const;
  double argVal(const Node &nd, const TapeWork &w, int k) const {
    return w.val[static_cast<size_t>(args_[static_cast<size_t>(nd.arg0 + k)])];
  }

  std::vector<Node> nodes_;
  std::vector<int> args_;
  std::vector<int> cols_;
  int d2size_ = 0;
  UserFunctions *userfuncs_ = nullptr;
};

}  // namespace zrnx::nl
