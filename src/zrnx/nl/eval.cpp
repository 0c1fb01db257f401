/*
 * Compiles a postfix Formula of constant, column, operator and function tokens into a Tape of
 * nodes, each built only from nodes before it, and evaluates that tape with derivatives. forward
 * sweeps the nodes in order into the caller's TapeWork, storing each value and, for nodes that
 * depend on a column, the local first partials (d1, one per argument slot of args_) and, at order
 * 2, the packed local second partials (d2). value, gradient and hessian run forward and then read
 * these results; gradient adds one reverse sweep, and hessian runs forward-over-reverse once per
 * local variable. The local variables are the tape's columns in ascending order. splitSum
 * separately breaks a formula into the signed terms of its top-level sum.
 */
#include "nl/eval.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "core/error.hpp"
#include "zrnx.h"

namespace zrnx::nl {

namespace {

// log10(e): log10(a) is computed as ln(a) times this, and its derivatives are this over a and
// minus this over a squared.
constexpr double kLog10e = 0.4342944819032518;
// 2/sqrt(pi), the factor in the derivative of erf and erfc.
constexpr double kTwoOverSqrtPi = 1.1283791670955126;

// The one-argument functions: value, first and second derivative (given the
// argument a and the value fa), and the domain where there is one.
struct UnaryDef {
  // Matched by unaryRow; the row's index in kUnary, not this code, is what an Op::Unary node keeps
  // in fn.
  int code;
  const char *name;       // in messages
  const char *outside;    // what it means to leave the domain, null when there is none
  // Null when every argument is accepted; evalNode calls it before f so that a domain error
  // carries the outside text.
  bool (*inDomain)(double a);
  double (*f)(double a);
  // Receives the value fa as well, so exp, sin, cos, tan and sqrt reuse it instead of recomputing.
  void (*df)(double a, double fa, double &d1, double &d2);
};

bool positive(double a) { return a > 0.0; }
bool nonNegative(double a) { return a >= 0.0; }
bool withinOne(double a) { return a >= -1.0 && a <= 1.0; }

double log10Of(double a) { return std::log(a) * kLog10e; }
void log10Df(double a, double, double &d1, double &d2) {
  d1 = kLog10e / a;
  d2 = -kLog10e / (a * a);
}
double signOf(double a) { return a < 0.0 ? -1.0 : a > 0.0 ? 1.0 : 0.0; }
void noCurve(double, double, double &d1, double &d2) { d1 = d2 = 0.0; }

// Both ifun_log and ifun_log10 point at the same base-10 functions; ifun_ln is the natural
// logarithm.
const UnaryDef kUnary[] = {
    {ifun_log, "log10", "log10 of a non-positive number", positive, log10Of, log10Df},
    {ifun_log10, "log10", "log10 of a non-positive number", positive, log10Of, log10Df},
    {ifun_ln, "log", "log of a non-positive number", positive, [](double a) { return std::log(a); },
     [](double a, double, double &d1, double &d2) {
       d1 = 1.0 / a;
       // The second derivative of ln a is -1/a², the negated square of d1.
       d2 = -d1 * d1;
     }},
    {ifun_exp, "exp", nullptr, nullptr, [](double a) { return std::exp(a); },
     [](double, double fa, double &d1, double &d2) { d1 = d2 = fa; }},
    {ifun_abs, "abs", nullptr, nullptr, [](double a) { return std::fabs(a); },
     [](double a, double, double &d1, double &d2) {
       d1 = signOf(a);
       d2 = 0.0;
     }},
    {ifun_sqrt, "sqrt", "sqrt of a negative number", nonNegative, [](double a) { return std::sqrt(a); },
     [](double a, double fa, double &d1, double &d2) {
       // At a = 0 the value is 0, so d1 becomes infinite and evalNode reports that the derivative
       // is not finite. For a = 4: fa = 2, d1 = 0.25 and d2 = -0.25/8 = -0.03125.
       d1 = 0.5 / fa;
       d2 = -0.25 / (fa * a);
     }},
    {ifun_sin, "sin", nullptr, nullptr, [](double a) { return std::sin(a); },
     [](double a, double fa, double &d1, double &d2) {
       d1 = std::cos(a);
       d2 = -fa;
     }},
    {ifun_cos, "cos", nullptr, nullptr, [](double a) { return std::cos(a); },
     [](double a, double fa, double &d1, double &d2) {
       d1 = -std::sin(a);
       d2 = -fa;
     }},
    {ifun_tan, "tan", nullptr, nullptr, [](double a) { return std::tan(a); },
     [](double, double fa, double &d1, double &d2) {
       // tan' = 1 + tan² and tan'' = 2 tan (1 + tan²), both from the value alone.
       d1 = 1.0 + fa * fa;
       d2 = 2.0 * fa * d1;
     }},
    {ifun_arcsin, "arcsin", "arcsin of a number outside [-1, 1]", withinOne, [](double a) { return std::asin(a); },
     [](double a, double, double &d1, double &d2) {
       // d1 = (1 - a²)^(-1/2) and d2 = a(1 - a²)^(-3/2) = a·d1³. At a = ±1, d1 is infinite and the
       // derivative check fails.
       d1 = 1.0 / std::sqrt(1.0 - a * a);
       d2 = a * d1 * d1 * d1;
     }},
    {ifun_arccos, "arccos", "arccos of a number outside [-1, 1]", withinOne, [](double a) { return std::acos(a); },
     [](double a, double, double &d1, double &d2) {
       // The same derivatives with d1 negated: because d1³ then changes sign too, a·d1³ is still
       // the second derivative of arccos.
       d1 = -1.0 / std::sqrt(1.0 - a * a);
       d2 = a * d1 * d1 * d1;
     }},
    {ifun_arctan, "arctan", nullptr, nullptr, [](double a) { return std::atan(a); },
     [](double a, double, double &d1, double &d2) {
       // arctan' = 1/(1 + a²), and its derivative is -2a/(1 + a²)², which is -2a·d1².
       d1 = 1.0 / (1.0 + a * a);
       d2 = -2.0 * a * d1 * d1;
     }},
    {ifun_sign, "sign", nullptr, nullptr, signOf, noCurve},
    {ifun_erf, "erf", nullptr, nullptr, [](double a) { return std::erf(a); },
     [](double a, double, double &d1, double &d2) {
       // erf' = (2/sqrt(pi))·exp(-a²), and differentiating the exponent gives erf'' = -2a·erf'.
       d1 = kTwoOverSqrtPi * std::exp(-a * a);
       d2 = -2.0 * a * d1;
     }},
    {ifun_erfc, "erfc", nullptr, nullptr, [](double a) { return std::erfc(a); },
     [](double a, double, double &d1, double &d2) {
       // erfc is 1 - erf, so both derivatives are those of erf negated.
       d1 = -kTwoOverSqrtPi * std::exp(-a * a);
       d2 = -2.0 * a * d1;
     }},
};

// Linear search of the table; -1 for a code it lacks, which the Tape constructor turns into an
// error.
int unaryRow(int code) {
  for (size_t k = 0; k < std::size(kUnary); ++k)
    if (kUnary[k].code == code) return static_cast<int>(k);
  return -1;
}

// Index of the packed lower-triangle entry (a, b) of a symmetric matrix.
inline int packed(int a, int b) { return a >= b ? a * (a + 1) / 2 + b : b * (b + 1) / 2 + a; }

// Steps of the central differences: the cube root of the machine precision
// for first derivatives, its fourth root for second ones from values.
double step1(double v) { return 6.0554544523933395e-06 * std::max(1.0, std::fabs(v)); }
// Step for the second differences of values, scaled to |v| once |v| > 1: 1.22e-4 at v = 0.5, ten
// times that at v = 10.
double step2(double v) { return 1.2207031250000000e-04 * std::max(1.0, std::fabs(v)); }

// True when n is 0; evalNode uses this to check a node's partials after computing them.
bool allFinite(const double *v, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

}  // namespace

// ---- compiling ---------------------------------------------------------------

std::vector<std::pair<double, Formula>> splitSum(const Formula &f) {
  // First token of the subformula that ends at each token.
  const int n = static_cast<int>(f.type.size());
  // first[k] is the first token of the subformula that ends at token k. stack holds the ends of
  // finished subformulas, and negative entries for argument-list markers.
  std::vector<int> first(static_cast<size_t>(n), 0), stack;
  int end = 0;
  for (; end < n && f.type[static_cast<size_t>(end)] != tok_eof; ++end) {
    const int t = f.type[static_cast<size_t>(end)];
    const double v = f.value[static_cast<size_t>(end)];
    int from = end;
    if (t == tok_rb) {
      // Storing -1 - end keeps the marker negative even at token 0 and still records where the
      // argument list begins.
      stack.push_back(-1 - end);  // an argument-list marker
      continue;
    }
    if (t == tok_op) {
      if (stack.empty() || stack.back() < 0) fail(kErrArgument, "the formula is missing an operand");
      // A binary operator pops its right operand and then its left one; its span starts where the
      // left operand starts.
      from = first[static_cast<size_t>(stack.back())];
      stack.pop_back();
      if (v != op_uminus) {
        if (stack.empty() || stack.back() < 0) fail(kErrArgument, "the formula is missing an operand");
        from = first[static_cast<size_t>(stack.back())];
        stack.pop_back();
      }
    } else if (t == tok_ifun || t == tok_fun) {
      while (!stack.empty() && stack.back() >= 0) stack.pop_back();
      if (stack.empty()) fail(kErrArgument, "a function has no argument-list marker");
      from = -1 - stack.back();
      stack.pop_back();
    }
    first[static_cast<size_t>(end)] = from;
    stack.push_back(end);
  }
  // Exactly one finished value must remain, and it must not be a marker.
  if (stack.size() != 1 || stack.back() < 0) fail(kErrArgument, "the formula does not reduce to one value");
  std::vector<std::pair<double, Formula>> parts;
  // Trace for x1 x2 - x3 + (tokens 0 to 4): + queues x3 at 3 and the left side at 2; - queues x2
  // with sign -1 and x1 at 0. The result is +x1, -x2, +x3, in formula order.
  std::vector<std::pair<double, int>> todo = {{1.0, end - 1}};  // (sign, last token of a part)
  while (!todo.empty()) {
    const auto [sign, k] = todo.back();
    todo.pop_back();
    const size_t uk = static_cast<size_t>(k);
    // Only +, - and unary minus are split; any other token ends a part, so a product or a function
    // stays whole.
    const int op = f.type[uk] == tok_op ? static_cast<int>(f.value[uk]) : 0;
    if (op == op_uminus) {
      // The operand of a unary minus ends just before it, and its terms flip sign.
      todo.push_back({-sign, k - 1});
    } else if (op == op_plus || op == op_minus) {
      // Right operand first on the list, so that the left one comes out first.
      todo.push_back({op == op_minus ? -sign : sign, k - 1});
      // The left operand ends just before the first token of the right operand. Only the right
      // side of a minus is negated.
      todo.push_back({sign, first[static_cast<size_t>(k - 1)] - 1});
    } else {
      // Each part is copied as its own formula and closed with a tok_eof token whose value is 0.
      Formula part;
      part.type.assign(f.type.begin() + first[uk], f.type.begin() + k + 1);
      part.value.assign(f.value.begin() + first[uk], f.value.begin() + k + 1);
      part.type.push_back(tok_eof);
      part.value.push_back(0.0);
      parts.emplace_back(sign, std::move(part));
    }
  }
  return parts;
}

// Reserves d2 slots in the work array only for active nodes whose op has second partials: 3 for a
// two-argument packed triangle, 1 for a unary function, n(n+1)/2 for a user function with n
// inputs. Add, Sub, Neg, Min, Max and Pwl get none, and d2 stays -1.
int Tape::push(Op op, bool active, int fn, int arg0, int nargs, double c) {
  int d2 = -1;
  if (active) {
    int need = 0;
    switch (op) {
      case Op::Mul:
      case Op::Div:
      case Op::Pow: need = 3; break;
      case Op::Unary: need = 1; break;
      case Op::User: need = nargs * (nargs + 1) / 2; break;
      default: break;
    }
    if (need > 0) {
      d2 = d2size_;
      d2size_ += need;
    }
  }
  nodes_.push_back(Node{op, active, fn, arg0, nargs, d2, c});
  return static_cast<int>(nodes_.size()) - 1;
}

// Reads the postfix tokens with an operand stack of node indices. Each column occurrence gets a
// new Var node, while the map keeps one provisional local number per column in order of first
// appearance.
Tape::Tape(const Formula &f, int col, UserFunctions *userfuncs) : userfuncs_(userfuncs) {
  std::map<int, int> local;  // column -> local variable, in order of appearance for now
  auto var = [&](int c) {
    // emplace leaves an existing entry alone, so a column that recurs reuses its first local
    // number.
    auto it = local.emplace(c, static_cast<int>(local.size())).first;
    return push(Op::Var, true, it->second, 0, 0);
  };
  // Values of the formula so far (node indices); -1 marks an argument list.
  std::vector<int> stack;
  // Appends the argument node indices to args_. The node is active when any argument is, so
  // subtrees of constants alone carry no derivatives.
  auto node = [&](Op op, int fn, const int *args, int nargs) {
    const int arg0 = static_cast<int>(args_.size());
    bool active = false;
    for (int k = 0; k < nargs; ++k) {
      args_.push_back(args[k]);
      active = active || nodes_[static_cast<size_t>(args[k])].active;
    }
    return push(op, active, fn, arg0, nargs);
  };
  auto pop = [&] {
    // Rejects an empty stack and an argument-list marker, so an operator never takes a function's
    // marker as an operand.
    if (stack.empty() || stack.back() < 0) fail(kErrArgument, "the formula is missing an operand");
    int v = stack.back();
    stack.pop_back();
    return v;
  };
  for (size_t k = 0; k < f.type.size() && f.type[k] != tok_eof; ++k) {
    const int t = f.type[k];
    const double v = f.value[k];
    switch (t) {
      // Constants are inactive and keep their value in c.
      case tok_con: stack.push_back(push(Op::Const, false, 0, 0, 0, v)); break;
      case tok_col: stack.push_back(var(static_cast<int>(v))); break;
      case tok_rb: stack.push_back(-1); break;
      case tok_op: {
        const int op = static_cast<int>(v);
        if (op == op_uminus) {
          int a = pop();
          stack.push_back(node(Op::Neg, 0, &a, 1));
          break;
        }
        int ab[2];
        // The right operand is on top of the stack, so it comes off first.
        ab[1] = pop();
        ab[0] = pop();
        // Any operator code other than these four becomes Pow.
        Op o = op == op_plus ? Op::Add : op == op_minus ? Op::Sub : op == op_multiply ? Op::Mul
             : op == op_divide ? Op::Div : Op::Pow;
        stack.push_back(node(o, 0, ab, 2));
        break;
      }
      case tok_ifun:
      case tok_fun: {
        // The nearest marker from the top starts this function's arguments; the arguments and the
        // marker are then removed from the stack.
        auto mark = std::find(stack.rbegin(), stack.rend(), -1);
        if (mark == stack.rend()) fail(kErrArgument, "a function has no argument-list marker");
        std::vector<int> args(mark.base(), stack.end());  // in the order pushed
        stack.erase(mark.base() - 1, stack.end());
        const int nargs = static_cast<int>(args.size());
        const int code = static_cast<int>(v);
        if (t == tok_fun) {
          // The inputs come off the stack last pushed first.
          if (!userfuncs_) fail(kErrArgument, "user function %d is not registered", code);
          const UserFunction &uf = userfuncs_->at(code);
          if (uf.nin != nargs)
            fail(kErrArgument, "user function '%s' takes %d inputs, the formula gives it %d", uf.name.c_str(), uf.nin,
                 nargs);
          // Reversing puts the inputs in the order the user function is called with.
          std::reverse(args.begin(), args.end());
          stack.push_back(node(Op::User, code, args.data(), nargs));
        } else if (code == ifun_min || code == ifun_max) {
          stack.push_back(node(code == ifun_min ? Op::Min : Op::Max, 0, args.data(), nargs));
        } else if (code == ifun_pwl) {
          // The column comes off the stack first, then the breakpoints.
          std::reverse(args.begin(), args.end());
          // Inputs after the first are the breakpoints; they must be inactive, so Pwl's only
          // derivative is the slope along x.
          for (int a = 1; a < nargs; ++a)
            if (nodes_[static_cast<size_t>(args[static_cast<size_t>(a)])].active)
              fail(kErrArgument, "the breakpoints of PWL must not depend on columns");
          stack.push_back(node(Op::Pwl, 0, args.data(), nargs));
        } else {
          const int row = unaryRow(code);
          // Only one-argument table functions pass this check; any other code or argument count is
          // rejected.
          if (row < 0 || nargs != 1) fail(kErrArgument, "internal function %d with %d arguments cannot be evaluated", code, nargs);
          stack.push_back(node(Op::Unary, row, args.data(), 1));
        }
        break;
      }
      default: fail(kErrArgument, "token type %d cannot be evaluated", t);
    }
  }
  // col >= 0 multiplies the whole formula by that column, and the product becomes the last node,
  // which value and gradient read as the result.
  if (stack.size() != 1 || stack.back() < 0) fail(kErrArgument, "the formula does not reduce to one value");
  if (col >= 0) {
    int ab[2] = {stack.back(), var(col)};
    node(Op::Mul, 0, ab, 2);
  }
  // Local variables in ascending column order.
  std::vector<int> renum(local.size());
  for (const auto &[c, provisional] : local) {
    renum[static_cast<size_t>(provisional)] = static_cast<int>(cols_.size());
    cols_.push_back(c);
  }
  for (Node &nd : nodes_)
    if (nd.op == Op::Var) nd.fn = renum[static_cast<size_t>(nd.fn)];
}

// ---- forward sweep -------------------------------------------------------------

bool Tape::forward(const double *x, TapeWork &w, int order, std::string &err) const {
  // Work arrays only grow, so one TapeWork can serve tapes of different sizes; entries beyond this
  // tape are left untouched.
  if (w.val.size() < nodes_.size()) {
    for (auto *v : {&w.val, &w.tv, &w.adj, &w.tadj}) v->resize(nodes_.size());
  }
  if (w.d1.size() < args_.size()) w.d1.resize(args_.size());
  if (w.d2.size() < static_cast<size_t>(d2size_)) w.d2.resize(static_cast<size_t>(d2size_));
  // Index order is evaluation order, because each node's arguments come before it. The first
  // failure stops the sweep and leaves err set.
  for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
    if (!evalNode(i, x, w, order, err)) return false;
  return true;
}

bool Tape::evalNode(int i, const double *x, TapeWork &w, int order, std::string &err) const {
  const Node &nd = nodes_[static_cast<size_t>(i)];
  const bool derivs = order > 0 && nd.active, second = order > 1 && nd.active;
  // This node's first partials, one per argument, in the same slots as its entries in args_.
  double *d1 = w.d1.data() + nd.arg0;
  double *d2 = nd.d2 >= 0 ? w.d2.data() + nd.d2 : nullptr;
  const double a = nd.nargs > 0 ? argVal(nd, w, 0) : 0.0, b = nd.nargs > 1 ? argVal(nd, w, 1) : 0.0;
  static const char *const kSymbol[] = {"", "", "-", "+", "-", "*", "/", "^"};
  // What the node computes, for messages: "exp(800)", "2 / 0".
  auto what = [&]() -> std::string {
    switch (nd.op) {
      case Op::Unary: return strf("%s(%g)", kUnary[nd.fn].name, a);
      case Op::Pwl: return strf("pwl(%g)", a);
      case Op::User: return strf("user function '%s'", userfuncs_->at(nd.fn).name.c_str());
      case Op::Neg: return strf("-(%g)", a);
      case Op::Add:
      case Op::Sub:
      case Op::Mul:
      case Op::Div:
      case Op::Pow: return strf("%g %s %g", a, kSymbol[static_cast<int>(nd.op)], b);
      default: return nd.op == Op::Max ? "max" : nd.op == Op::Min ? "min" : "a column";
    }
  };
  double v = 0.0;
  switch (nd.op) {
    case Op::Const: v = nd.c; break;
    case Op::Var: {
      const int c = cols_[static_cast<size_t>(nd.fn)];
      v = x[c];
      if (!std::isfinite(v)) {
        err = strf("the value of column %d is not finite (%g)", c, v);
        return false;
      }
      break;
    }
    case Op::Neg:
      v = -a;
      if (derivs) d1[0] = -1.0;
      break;
    case Op::Add:
    case Op::Sub:
      v = nd.op == Op::Add ? a + b : a - b;
      if (derivs) {
        d1[0] = 1.0;
        d1[1] = nd.op == Op::Add ? 1.0 : -1.0;
      }
      break;
    case Op::Mul:
      v = a * b;
      if (derivs) {
        d1[0] = b;
        d1[1] = a;
      }
      if (second) {
        // Packed order (a,a), (b,a), (b,b): only the cross term of a·b is nonzero.
        d2[0] = d2[2] = 0.0;
        d2[1] = 1.0;
      }
      break;
    case Op::Div:
      if (b == 0.0) {
        err = strf("division by zero (%g / 0)", a);
        return false;
      }
      v = a / b;
      if (derivs) {
        // d/db(a/b) = -a/b² = -v/b; the cross term is -1/b², and ∂²/∂b² = 2a/b³ = 2v/b².
        d1[0] = 1.0 / b;
        d1[1] = -v / b;
      }
      if (second) {
        d2[0] = 0.0;
        d2[1] = -1.0 / (b * b);
        d2[2] = 2.0 * v / (b * b);
      }
      break;
    case Op::Pow: {
      const bool varBase = nodes_[static_cast<size_t>(args_[static_cast<size_t>(nd.arg0)])].active;
      const bool varExp = nodes_[static_cast<size_t>(args_[static_cast<size_t>(nd.arg0 + 1)])].active;
      // With a constant exponent, a negative base is allowed only with an integral exponent:
      // (-2)^3 = -8 passes, while (-2)^0.5 fails.
      if (!varExp) {
        if (a < 0.0 && b != std::floor(b)) {
          err = strf("power of a negative number to a non-integral exponent (%g ^ %g)", a, b);
          return false;
        }
        if (a == 0.0 && b < 0.0) {
          err = strf("power of zero to a negative exponent (0 ^ %g)", b);
          return false;
        }
        v = std::pow(a, b);
        if (derivs) {
          d1[0] = b == 0.0 ? 0.0 : b * std::pow(a, b - 1.0);
          d1[1] = 0.0;
        }
        if (second) {
          d2[0] = b == 0.0 || b == 1.0 ? 0.0 : b * (b - 1.0) * std::pow(a, b - 2.0);
          d2[1] = d2[2] = 0.0;
        }
        break;
      }
      // A variable exponent: a^b = exp(b log a), defined for a > 0 (and 0 for a = 0, b > 0).
      if (a < 0.0) {
        err = strf("power of a negative number to a variable exponent (%g ^ %g)", a, b);
        return false;
      }
      if (a == 0.0 && b <= 0.0) {
        err = strf("power of zero to a non-positive exponent (0 ^ %g)", b);
        return false;
      }
      v = std::pow(a, b);
      // The log is taken only for a > 0; at a = 0 the value is 0, so the exponent's partial v·la
      // is 0 as well.
      const double la = a > 0.0 ? std::log(a) : 0.0;  // a^b log a -> 0 as a -> 0 with b > 0
      if (derivs) {
        d1[0] = b * std::pow(a, b - 1.0);
        d1[1] = v * la;
      }
      if (second) {
        d2[0] = b == 1.0 ? 0.0 : b * (b - 1.0) * std::pow(a, b - 2.0);
        // The cross partial is a^(b-1)(1 + b ln a). At a = 0 its limit is 0 for b > 1 and infinite
        // otherwise, which the later check reports.
        d2[1] = a > 0.0 ? std::pow(a, b - 1.0) * (1.0 + b * la) : b > 1.0 ? 0.0 : HUGE_VAL;
        d2[2] = v * la * la;
      }
      // A constant base has no partials. Zeroing them here, before the finiteness check, keeps an
      // infinite d1[0] at a = 0 from failing the node.
      if (derivs && !varBase) {
        d1[0] = 0.0;
        if (second) d2[0] = d2[1] = 0.0;
      }
      break;
    }
    case Op::Unary: {
      const UnaryDef &u = kUnary[nd.fn];
      if (u.inDomain && !u.inDomain(a)) {
        err = strf("%s (%g)", u.outside, a);
        return false;
      }
      v = u.f(a);
      // Partials are taken only from a finite value; a value that is not finite fails at the check
      // after the switch anyway.
      if (derivs && std::isfinite(v)) {
        double s1 = 0.0, s2 = 0.0;
        u.df(a, v, s1, s2);
        d1[0] = s1;
        if (second) d2[0] = s2;
      }
      break;
    }
    case Op::Max:
    case Op::Min: {
      // The comparison is strict, so on a tie the earliest argument wins and alone receives
      // partial 1.
      int best = 0;
      v = a;
      for (int k = 1; k < nd.nargs; ++k) {
        const double u = argVal(nd, w, k);
        if (nd.op == Op::Max ? u > v : u < v) {
          v = u;
          best = k;
        }
      }
      if (derivs)
        for (int k = 0; k < nd.nargs; ++k) d1[k] = k == best ? 1.0 : 0.0;
      break;
    }
    case Op::Pwl: {
      // Inputs: x, then the breakpoints (x_k, y_k).
      const int npts = (nd.nargs - 1) / 2;
      auto bx = [&](int k) { return argVal(nd, w, 1 + 2 * k); };
      auto by = [&](int k) { return argVal(nd, w, 2 + 2 * k); };
      int last = -1, k = 0;  // last breakpoint at or left of x, first one right of it
      // Stops at the first breakpoint whose x exceeds a. For points (0,0), (1,2), (3,2) and a = 2:
      // last = 1 and k = 2, so slope = 0 and v = 2; a = 0.5 gives slope 2 and v = 1.
      for (; k < npts && !(a < bx(k)); ++k) last = k;
      double slope = 0.0;
      if (last >= 0 && k < npts) {
        slope = (by(k) - by(last)) / (bx(k) - bx(last));
        v = by(last) + slope * (a - bx(last));
      } else if (last < 0) {
        // Left of the first breakpoint, the first segment is extended; this needs a second
        // breakpoint at a different x.
        if (npts < 2) {
          err = strf("pwl(%g) lies left of its only breakpoint (%g) and cannot be extended", a, bx(0));
          return false;
        }
        if (bx(1) == bx(0)) {
          err = strf("pwl(%g) lies left of a discontinuity at its first breakpoint (%g) and cannot be extended", a,
                     bx(0));
          return false;
        }
        slope = (by(1) - by(0)) / (bx(1) - bx(0));
        v = by(0) + slope * (a - bx(0));
      } else {
        // At or right of the last breakpoint, the last segment's slope is used only when its x
        // values increase; otherwise the value stays flat at the last y.
        if (npts >= 2 && bx(npts - 1) > bx(npts - 2))
          slope = (by(npts - 1) - by(npts - 2)) / (bx(npts - 1) - bx(npts - 2));
        v = by(npts - 1) + slope * (a - bx(npts - 1));
      }
      if (derivs)
        for (int j = 0; j < nd.nargs; ++j) d1[j] = j == 0 ? slope : 0.0;
      break;
    }
    case Op::User:
      // evalUser stores the value itself, and it is read back here for the shared finiteness
      // check.
      if (!evalUser(nd, w, order, err)) return false;
      v = w.val[static_cast<size_t>(i)];
      break;
  }
  if (!std::isfinite(v)) {
    err = what() + " is not finite";
    return false;
  }
  w.val[static_cast<size_t>(i)] = v;
  // The second-partial check runs only for nodes that have d2 slots, over n(n+1)/2 entries.
  if (derivs && (!allFinite(d1, nd.nargs) || (second && d2 && !allFinite(d2, nd.nargs * (nd.nargs + 1) / 2)))) {
    err = "the derivative of " + what() + " is not finite";
    return false;
  }
  return true;
}

// A user function's value, partials (from the function or by central
// differences) and second partials (central differences of the partials, or
// of the values), for the inputs that depend on columns.
bool Tape::evalUser(const Node &nd, TapeWork &w, int order, std::string &err) const {
  // in holds the argument values; entries are moved for differencing and restored after each
  // probe.
  const int n = nd.nargs;
  const size_t un = static_cast<size_t>(n);
  for (auto *v : {&w.in, &w.part, &w.probe, &w.fdA, &w.fdB})
    if (v->size() < un) v->resize(un);
  double *in = w.in.data();
  for (int k = 0; k < n; ++k) in[k] = argVal(nd, w, k);
  auto active = [&](int k) { return nodes_[static_cast<size_t>(args_[static_cast<size_t>(nd.arg0 + k)])].active; };
  try {
    // A function of this kind is called with a probe vector and an output array to return its
    // partials; otherwise, partials come from central differences of values.
    const bool withDerivs = userfuncs_->at(nd.fn).kind == ZRNL_USERFUNC_DERIV;
    auto value = [&] {
      const double v = userfuncs_->call(nd.fn, in, nullptr, nullptr);
      // Throwing here leaves the evaluation through the catch below, which turns the message into
      // err.
      if (!std::isfinite(v))
        fail(kErrGeneric, "user function '%s' returned a value that is not finite (%g)",
             userfuncs_->at(nd.fn).name.c_str(), v);
      return v;
    };
    // Partials at `in` into g (zero for the inputs that depend on no column).
    auto partials = [&](double *g) {
      std::fill(g, g + n, 0.0);
      if (withDerivs) {
        // Ones only on inputs that depend on columns; results for the other inputs are set to zero
        // afterwards.
        for (int k = 0; k < n; ++k) w.probe[static_cast<size_t>(k)] = active(k) ? 1.0 : 0.0;
        userfuncs_->call(nd.fn, in, w.probe.data(), g);
        for (int k = 0; k < n; ++k)
          if (!active(k)) g[k] = 0.0;
        return;
      }
      for (int k = 0; k < n; ++k) {
        if (!active(k)) continue;
        const double x0 = in[k], h = step1(x0);
        in[k] = x0 + h;
        // The actual steps in[k] - x0 and x0 - in[k] divide instead of h, because adding h to x0
        // rounds.
        const double up = value(), hu = in[k] - x0;
        in[k] = x0 - h;
        const double down = value(), hd = x0 - in[k];
        in[k] = x0;
        g[k] = (up - down) / (hu + hd);
      }
    };
    const double v = value();
    // The node's index is recovered from its address within nodes_.
    w.val[static_cast<size_t>(&nd - nodes_.data())] = v;
    // Order 0 and inactive nodes need only the value.
    if (order == 0 || !nd.active) return true;
    double *d1 = w.d1.data() + nd.arg0;
    partials(d1);
    if (order < 2) return true;
    double *d2 = w.d2.data() + nd.d2;
    std::fill(d2, d2 + n * (n + 1) / 2, 0.0);
    if (withDerivs) {
      // Column j of the second partials from the partials on both sides of x_j.
      for (int j = 0; j < n; ++j) {
        if (!active(j)) continue;
        const double x0 = in[j], h = step1(x0);
        in[j] = x0 + h;
        const double hu = in[j] - x0;
        partials(w.fdA.data());
        in[j] = x0 - h;
        const double hd = x0 - in[j];
        partials(w.fdB.data());
        in[j] = x0;
        for (int k = 0; k < n; ++k) {
          const double hkj = (w.fdA[static_cast<size_t>(k)] - w.fdB[static_cast<size_t>(k)]) / (hu + hd);
          // Entry (k, j) is estimated from column j and again from column k; each adds half, so an
          // off-diagonal entry ends up as the mean of both estimates, while the diagonal takes its
          // one estimate whole.
          d2[packed(k, j)] += k == j ? hkj : 0.5 * hkj;
        }
      }
      return true;
    }
    for (int j = 0; j < n; ++j) {
      if (!active(j)) continue;
      const double xj = in[j], hj = step2(xj);
      in[j] = xj + hj;
      const double up = value();
      in[j] = xj - hj;
      const double down = value();
      in[j] = xj;
      // Second central difference: (f(x+h) - 2f(x) + f(x-h)) / h², with the step from step2.
      d2[packed(j, j)] = (up - 2.0 * v + down) / (hj * hj);
      for (int k = 0; k < j; ++k) {
        if (!active(k)) continue;
        const double xk = in[k], hk = step2(xk);
        double f[4];
        for (int s = 0; s < 4; ++s) {
          // s = 0 to 3 give (+,+), (-,+), (+,-), (-,-) in (j, k); the four-point formula then
          // estimates the cross partial.
          in[j] = xj + (s & 1 ? -hj : hj);
          in[k] = xk + (s & 2 ? -hk : hk);
          f[s] = value();
        }
        in[j] = xj;
        in[k] = xk;
        d2[packed(j, k)] = (f[0] - f[1] - f[2] + f[3]) / (4.0 * hj * hk);
      }
    }
    return true;
  } catch (const Error &e) {
    // Only Error is caught here; it becomes err and the node fails.
    err = e.what();
    return false;
  }
}

// ---- the evaluations -------------------------------------------------------------

bool Tape::value(const double *x, TapeWork &w, double &v, std::string &err) const {
  if (!forward(x, w, 0, err)) return false;
  // The last node is the result: the formula, or its product with the column.
  v = w.val[nodes_.size() - 1];
  return true;
}

// Reverse sweep: each active node passes its adjoint times its local partials to its arguments.
// Descending order completes an adjoint before it is passed on, because arguments come earlier.
bool Tape::gradient(const double *x, TapeWork &w, double &v, double *g, std::string &err) const {
  if (!forward(x, w, 1, err)) return false;
  const int last = static_cast<int>(nodes_.size()) - 1;
  v = w.val[static_cast<size_t>(last)];
  std::fill(g, g + nvars(), 0.0);
  std::fill(w.adj.begin(), w.adj.begin() + last + 1, 0.0);
  w.adj[static_cast<size_t>(last)] = 1.0;
  for (int i = last; i >= 0; --i) {
    const Node &nd = nodes_[static_cast<size_t>(i)];
    const double ai = w.adj[static_cast<size_t>(i)];
    if (!nd.active || ai == 0.0) continue;
    if (nd.op == Op::Var) {
      // g is indexed by local variable, which is the column's position in cols_. Several Var nodes
      // for one column add up here.
      g[nd.fn] += ai;
      continue;
    }
    for (int k = 0; k < nd.nargs; ++k)
      w.adj[static_cast<size_t>(args_[static_cast<size_t>(nd.arg0 + k)])] += w.d1[static_cast<size_t>(nd.arg0 + k)] * ai;
  }
  return true;
}

// Adds weight times the packed lower triangle of the Hessian into h, in local variable order; h is
// not cleared here, so callers can sum several tapes into one array.
bool Tape::hessian(const double *x, TapeWork &w, double weight, double *h, std::string &err) const {
  if (!forward(x, w, 2, err)) return false;
  const int last = static_cast<int>(nodes_.size()) - 1;
  // First-order adjoints, the same for every direction.
  std::fill(w.adj.begin(), w.adj.begin() + last + 1, 0.0);
  w.adj[static_cast<size_t>(last)] = 1.0;
  for (int i = last; i >= 0; --i) {
    const Node &nd = nodes_[static_cast<size_t>(i)];
    const double ai = w.adj[static_cast<size_t>(i)];
    if (!nd.active || ai == 0.0 || nd.op == Op::Var) continue;
    for (int k = 0; k < nd.nargs; ++k)
      w.adj[static_cast<size_t>(args_[static_cast<size_t>(nd.arg0 + k)])] += w.d1[static_cast<size_t>(nd.arg0 + k)] * ai;
  }
  double *tv = w.tv.data(), *tadj = w.tadj.data();
  const double *d1all = w.d1.data(), *d2all = w.d2.data(), *adj = w.adj.data();
  // Trace for x0·x1: along j = 0 the product's second adjoint gives tadj[x1] = 1, so h(1,0) gains
  // weight once; along j = 1 it reaches x0, but 0 < 1 skips it.
  for (int j = 0; j < nvars(); ++j) {
    // Tangent of every node along local variable j.
    for (int i = 0; i <= last; ++i) {
      const Node &nd = nodes_[static_cast<size_t>(i)];
      double t = 0.0;
      // Inactive nodes keep tangent 0, so constants add nothing.
      if (nd.op == Op::Var)
        t = nd.fn == j ? 1.0 : 0.0;
      else if (nd.active)
        for (int k = 0; k < nd.nargs; ++k) t += d1all[nd.arg0 + k] * tv[args_[static_cast<size_t>(nd.arg0 + k)]];
      tv[i] = t;
    }
    // Second-order adjoints: the derivative of the adjoints along j.
    std::fill(tadj, tadj + last + 1, 0.0);
    for (int i = last; i >= 0; --i) {
      const Node &nd = nodes_[static_cast<size_t>(i)];
      if (!nd.active) continue;
      const double ti = tadj[i], ai = adj[i];
      if (nd.op == Op::Var) {
        // Depositing only when nd.fn >= j fills the lower triangle once per pair.
        if (nd.fn >= j) h[packed(nd.fn, j)] += weight * ti;
        continue;
      }
      for (int k = 0; k < nd.nargs; ++k) {
        double r = d1all[nd.arg0 + k] * ti;
        if (nd.d2 >= 0 && ai != 0.0) {
          double s = 0.0;
          // packed indexes the node's symmetric d2 block, so (k, l) and (l, k) read the same
          // entry.
          for (int l = 0; l < nd.nargs; ++l) s += d2all[nd.d2 + packed(k, l)] * tv[args_[static_cast<size_t>(nd.arg0 + l)]];
          r += ai * s;
        }
        tadj[args_[static_cast<size_t>(nd.arg0 + k)]] += r;
      }
    }
  }
  return true;
}

}  // namespace zrnx::nl
