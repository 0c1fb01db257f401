/*
 * Checks, converts and inspects formula token streams. checkParsed validates a stored postfix
 * formula by simulating its evaluation stack. parseInfix turns the infix form into postfix with an
 * operator stack and then hands its output to checkParsed. toInfix rebuilds infix from postfix,
 * adding brackets by precedence. The table of internal functions drives the name lookups and the
 * argument-count checks; token-level errors go through bad, which names the index of the token at
 * fault, and the column helpers look at tok_col tokens only.
 */
#include "nl/formula.hpp"

#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "core/error.hpp"

namespace zrnx::nl {

namespace {

struct IFunDef {
  int code;
  const char *name;
  int minArgs;  // -1: any odd count of at least 3 (pwl)
  int maxArgs;  // -1: no upper limit
};

// Searched linearly by code (findIFun) and by name (ifunCode); checkFunction rejects any internal
// code that is not in this table.
constexpr IFunDef kIFuns[] = {
    {ifun_log, "LOG", 1, 1},       {ifun_log10, "LOG10", 1, 1},   {ifun_ln, "LN", 1, 1},
    {ifun_exp, "EXP", 1, 1},       {ifun_abs, "ABS", 1, 1},       {ifun_sqrt, "SQRT", 1, 1},
    {ifun_sin, "SIN", 1, 1},       {ifun_cos, "COS", 1, 1},       {ifun_tan, "TAN", 1, 1},
    {ifun_arcsin, "ARCSIN", 1, 1}, {ifun_arccos, "ARCCOS", 1, 1}, {ifun_arctan, "ARCTAN", 1, 1},
    {ifun_min, "MIN", 1, -1},      {ifun_max, "MAX", 1, -1},      {ifun_pwl, "PWL", -1, -1},
    {ifun_sign, "SIGN", 1, 1},     {ifun_erf, "ERF", 1, 1},       {ifun_erfc, "ERFC", 1, 1},
};

const IFunDef *findIFun(int code) {
  for (const IFunDef &d : kIFuns)
    if (d.code == code) return &d;
  return nullptr;
}

// The bound keeps static_cast<int> defined for column, function and operator values: 3.0 passes,
// while 3.5 and 1e10 do not.
bool isIntegral(double v) { return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 2147483648.0; }

// Token-level errors come through here, so their messages start with the index k, counted from 0
// in the stream being checked.
[[noreturn]] void bad(int k, const std::string &what) { fail(kErrArgument, "token %d: %s", k, what.c_str()); }

// Constants must be finite; column values must be whole numbers in 0..ncols-1, so with ncols 0 no
// column is accepted.
void checkOperand(int k, int type, double value, const FormulaLimits &lim) {
  if (type == tok_con) {
    if (!std::isfinite(value)) bad(k, "the constant is not a finite number");
    return;
  }
  if (!isIntegral(value) || value < 0 || value >= lim.ncols)
    bad(k, strf("column %g is not a column of the problem (it has %d columns)", value, lim.ncols));
}

// The function named by a tok_ifun / tok_fun token, for messages.
std::string funName(int type, double value) {
  if (type == tok_ifun) return ifunName(static_cast<int>(value));
  return strf("user function %d", static_cast<int>(value));
}

// An internal function must be a code in kIFuns; a user function must be an index in
// 0..nuserfuncs-1.
void checkFunction(int k, int type, double value, const FormulaLimits &lim) {
  if (type == tok_ifun) {
    if (!isIntegral(value) || !findIFun(static_cast<int>(value)))
      bad(k, strf("unknown internal function %g", value));
    return;
  }
  if (!isIntegral(value) || value < 0 || value >= lim.nuserfuncs)
    bad(k, strf("unknown user function %g (%d user functions are registered)", value, lim.nuserfuncs));
}

// Only internal functions have an argument-count rule; user functions take any count, including
// the 0 that parseInfix allows for an empty call. For PWL, 3 or 5 arguments pass and 2 or 4 fail.
void checkArity(int k, int type, double value, int nargs) {
  if (type != tok_ifun) return;
  const IFunDef &d = *findIFun(static_cast<int>(value));
  if (d.minArgs < 0) {
    if (nargs < 3 || nargs % 2 == 0)
      bad(k, strf("PWL takes a column followed by pairs of breakpoint values, not %d arguments", nargs));
    return;
  }
  if (nargs < d.minArgs || (d.maxArgs >= 0 && nargs > d.maxArgs)) {
    // Entries whose minimum and maximum differ all have no upper limit, so apart from the
    // exact-count case only the lower bound can be broken.
    if (d.maxArgs == d.minArgs) bad(k, strf("%s takes %d argument, not %d", d.name, d.minArgs, nargs));
    bad(k, strf("%s takes at least %d argument, not %d", d.name, d.minArgs, nargs));
  }
}

// Both checkParsed and parseInfix stop their loops one token short, relying on this check that the
// last token is the end token.
void checkEnd(const int *type, int n) {
  if (n <= 0) fail(kErrArgument, "the formula has no tokens: it needs at least an end token");
  if (type[n - 1] != tok_eof) fail(kErrArgument, "the formula does not end with an end token (type %d)", tok_eof);
}

}  // namespace

const char *ifunName(int code) {
  const IFunDef *d = findIFun(code);
  return d ? d->name : nullptr;
}

int ifunCode(const std::string &name) {
  for (const IFunDef &d : kIFuns)
    if (name.size() == std::strlen(d.name) && strncasecmp(name.c_str(), d.name, name.size()) == 0) return d.code;
  return 0;
}

// Works on a stack of booleans rather than values: an operand pushes true, an argument-list marker
// false. A function pops the run of values above the nearest marker as its arguments, plus the
// marker; an operator pops one or two values. For max(x, y, 3) the stack is [false, true, true,
// true] when the function token arrives, giving three arguments and then [true].
Formula checkParsed(const int *type, const double *value, int n, const FormulaLimits &lim) {
  checkEnd(type, n);
  // Simulated evaluation stack: true for a value, false for an argument-list marker.
  std::vector<bool> stack;
  auto values = [&] {
    size_t v = 0;
    // Counts values from the top down to the first marker or the bottom, so the count equals
    // stack.size() when no marker is present.
    for (auto it = stack.rbegin(); it != stack.rend() && *it; ++it) ++v;
    return v;
  };
  // The last token, the end token checked above, is not visited.
  for (int k = 0; k + 1 < n; ++k) {
    const int t = type[k];
    const double v = value[k];
    switch (t) {
      case tok_eof: bad(k, "an end token before the end of the formula");
      case tok_con:
      case tok_col:
        checkOperand(k, t, v, lim);
        stack.push_back(true);
        break;
      case tok_rb: stack.push_back(false); break;
      case tok_lb: bad(k, "a left bracket (unbalanced brackets: a parsed formula marks argument lists with tok_rb only)");
      case tok_del: bad(k, "a delimiter has no place in a parsed formula");
      case tok_ifun:
      case tok_fun: {
        checkFunction(k, t, v, lim);
        size_t nargs = values();
        // If every entry on the stack is a value, no marker precedes the arguments.
        if (nargs == stack.size())
          bad(k, funName(t, v) + " has no argument-list marker before its arguments (unbalanced brackets)");
        checkArity(k, t, v, static_cast<int>(nargs));
        stack.resize(stack.size() - nargs - 1);
        stack.push_back(true);
        break;
      }
      case tok_op: {
        // Operators are the codes op_uminus through op_minus (1 to 6); only negation takes one
        // operand.
        if (!isIntegral(v) || v < op_uminus || v > op_minus) bad(k, strf("unknown operator %g", v));
        size_t need = v == op_uminus ? 1 : 2;
        if (values() < need)
          bad(k, strf("the operator needs %zu operand%s and finds %zu", need, need == 1 ? "" : "s", values()));
        stack.resize(stack.size() - need);
        stack.push_back(true);
        break;
      }
      default: bad(k, strf("unknown token type %d", t));
    }
  }
  // A marker left open is reported first, then a formula with no value or with more than one.
  size_t v = values();
  if (v != stack.size())
    fail(kErrArgument, "an argument-list marker is not closed by a function (unbalanced brackets)");
  if (v == 0) fail(kErrArgument, "the formula has no value");
  if (v > 1) fail(kErrArgument, "the formula leaves %zu values: an operator is missing", v);
  // Accepted input is returned unchanged, as a copy of its n tokens.
  Formula f;
  f.type.assign(type, type + n);
  f.value.assign(value, value + n);
  return f;
}

// Shunting-yard conversion: operands go straight to the output, and operators wait on ops until a
// weaker one arrives or a bracket closes. A call emits its argument-list marker at once and its
// own token when its right bracket closes. expectOperand tells whether an operand or an operator
// must come next. For example, a - b * c gives a b c * -, and a ^ b ^ c gives a b c ^ ^.
Formula parseInfix(const int *type, const double *value, int n, const FormulaLimits &lim) {
  checkEnd(type, n);
  enum Kind { OpItem, Group, Call };
  struct Item {
    Kind kind;
    int type;  // operator value, or the function's token type
    double value;
    int nargs;
  };
  // Negation binds tighter than * and / but looser than ^, so -x ^ 2 is -(x ^ 2) while -x * y is
  // (-x) * y.
  auto prec = [](int op) {
    switch (op) {
      case op_plus:
      case op_minus: return 1;
      case op_multiply:
      case op_divide: return 2;
      case op_uminus: return 3;
      default: return 4;  // op_exponent
    }
  };
  Formula out;
  auto emit = [&](int t, double v) {
    out.type.push_back(t);
    out.value.push_back(v);
  };
  std::vector<Item> ops;
  bool expectOperand = true;
  // Moves operators to the output down to the nearest bracket.
  auto popOps = [&] {
    while (!ops.empty() && ops.back().kind == OpItem) {
      emit(tok_op, ops.back().type);
      ops.pop_back();
    }
  };
  for (int k = 0; k + 1 < n; ++k) {
    const int t = type[k];
    const double v = value[k];
    switch (t) {
      case tok_eof: bad(k, "an end token before the end of the formula");
      case tok_con:
      case tok_col:
        if (!expectOperand) bad(k, "an operator is missing before this operand");
        checkOperand(k, t, v, lim);
        emit(t, v);
        expectOperand = false;
        break;
      case tok_ifun:
      case tok_fun:
        if (!expectOperand) bad(k, "an operator is missing before this function");
        checkFunction(k, t, v, lim);
        // The left bracket must be the next token and must come before the end token.
        if (k + 2 >= n || type[k + 1] != tok_lb) bad(k, funName(t, v) + " must be followed by a left bracket");
        emit(tok_rb, 0.0);
        ops.push_back({Call, t, v, 0});
        ++k;  // the bracket
        break;
      case tok_lb:
        if (!expectOperand) bad(k, "an operator is missing before the left bracket");
        ops.push_back({Group, 0, 0.0, 0});
        break;
      case tok_rb: {
        // f() is allowed for user functions only, as a right bracket directly after the call's
        // left bracket; for an internal function the empty list falls through to the
        // missing-operand error.
        bool emptyCall = expectOperand && !ops.empty() && ops.back().kind == Call && ops.back().nargs == 0 &&
                         ops.back().type == tok_fun && k > 0 && type[k - 1] == tok_lb;
        if (expectOperand && !emptyCall) bad(k, "an operand is missing before the right bracket");
        // Operators inside the bracket are flushed first, so the top of ops is then the Group or
        // Call that opened it.
        popOps();
        if (ops.empty()) bad(k, "a right bracket without a matching left bracket (unbalanced brackets)");
        Item it = ops.back();
        ops.pop_back();
        if (it.kind == Call) {
          // it.nargs counts the commas, so the argument count is one more, or zero for f().
          int nargs = it.nargs + (emptyCall ? 0 : 1);
          checkArity(k, it.type, it.value, nargs);
          emit(it.type, it.value);
        }
        expectOperand = false;
        break;
      }
      case tok_del:
        if (v != op_comma) bad(k, strf("delimiter %g is not a comma (%d)", v, op_comma));
        if (expectOperand) bad(k, "an operand is missing before the comma");
        popOps();
        // After the flush the top must be the Call itself, so a comma directly inside a grouping
        // bracket, as in (a, b), is rejected.
        if (ops.empty() || ops.back().kind != Call) bad(k, "a comma outside the argument list of a function");
        ++ops.back().nargs;
        expectOperand = true;
        break;
      case tok_op: {
        if (!isIntegral(v) || v < op_uminus || v > op_minus) bad(k, strf("unknown operator %g", v));
        int op = static_cast<int>(v);
        // Where an operand is expected, a minus is a negation. It is pushed without flushing and
        // expectOperand stays true, so it covers the following operand, including any power of it.
        if (expectOperand) {
          if (op != op_uminus && op != op_minus) bad(k, "an operand is missing before the operator");
          ops.push_back({OpItem, op_uminus, 0.0, 0});
          break;
        }
        if (op == op_uminus) bad(k, "a negation cannot follow an operand");
        // Flushes stronger operators, and equal ones for left association; equal ^ operators stay,
        // which makes ^ right-associative.
        while (!ops.empty() && ops.back().kind == OpItem &&
               (prec(ops.back().type) > prec(op) || (prec(ops.back().type) == prec(op) && op != op_exponent))) {
          emit(tok_op, ops.back().type);
          ops.pop_back();
        }
        ops.push_back({OpItem, op, 0.0, 0});
        expectOperand = true;
        break;
      }
      default: bad(k, strf("unknown token type %d", t));
    }
  }
  if (expectOperand) fail(kErrArgument, "the formula ends where an operand is expected");
  popOps();
  if (!ops.empty()) fail(kErrArgument, "a left bracket without a matching right bracket (unbalanced brackets)");
  emit(tok_eof, 0.0);
  // The output is validated again, so any error from checkParsed indexes the postfix stream rather
  // than the input.
  return checkParsed(out.type.data(), out.value.data(), static_cast<int>(out.type.size()), lim);
}

// Rebuilds infix tokens from postfix with a stack of pieces, each keeping the precedence of its
// outermost operator. A child is bracketed when it binds looser than its parent, or equally on the
// side its association does not cover: the left of ^, the right of the others. Thus a b c - -
// gives a - (b - c), a b ^ c ^ gives (a ^ b) ^ c, and a b + c + gives a + b + c. Needs a formula
// accepted by checkParsed, so that each pop finds its operands and each call finds its marker.
Formula toInfix(const Formula &f) {
  struct Piece {
    bool marker;
    int prec;  // of the outermost operator; 9 for an operand or a call
    Formula toks;
  };
  auto opPrec = [](int op) {
    switch (op) {
      case op_plus:
      case op_minus: return 1;
      case op_multiply:
      case op_divide: return 2;
      case op_uminus: return 3;
      default: return 4;
    }
  };
  auto append = [](Formula &to, const Formula &from, bool bracket) {
    if (bracket) {
      to.type.push_back(tok_lb);
      to.value.push_back(0.0);
    }
    to.type.insert(to.type.end(), from.type.begin(), from.type.end());
    to.value.insert(to.value.end(), from.value.begin(), from.value.end());
    if (bracket) {
      to.type.push_back(tok_rb);
      to.value.push_back(0.0);
    }
  };
  auto tok = [](Formula &to, int t, double v) {
    to.type.push_back(t);
    to.value.push_back(v);
  };
  std::vector<Piece> st;
  for (size_t k = 0; k < f.type.size(); ++k) {
    const int t = f.type[k];
    const double v = f.value[k];
    if (t == tok_eof) break;
    if (t == tok_rb) {
      st.push_back({true, 9, {}});
    } else if (t == tok_con || t == tok_col) {
      Piece p{false, 9, {}};
      tok(p.toks, t, v);
      st.push_back(std::move(p));
    } else if (t == tok_ifun || t == tok_fun) {
      size_t m = st.size();
      while (m > 0 && !st[m - 1].marker) --m;  // m - 1 is the marker (the formula was checked)
      Piece p{false, 9, {}};
      tok(p.toks, t, v);
      tok(p.toks, tok_lb, 0.0);
      for (size_t a = m; a < st.size(); ++a) {
        if (a > m) tok(p.toks, tok_del, op_comma);
        append(p.toks, st[a].toks, false);
      }
      tok(p.toks, tok_rb, 0.0);
      // Drops the arguments together with their marker.
      st.resize(m - 1);
      st.push_back(std::move(p));
    } else if (t == tok_op && v == op_uminus) {
      Piece a = std::move(st.back());
      st.pop_back();
      Piece p{false, 3, {}};
      tok(p.toks, tok_op, op_uminus);
      // Only + - * / operands are bracketed, as in -(a + b); -a ^ b stays bare and reads back as
      // -(a ^ b).
      append(p.toks, a.toks, a.prec < 3);
      st.push_back(std::move(p));
    } else {
      const int op = static_cast<int>(v), pr = opPrec(op);
      Piece b = std::move(st.back());
      st.pop_back();
      Piece a = std::move(st.back());
      st.pop_back();
      const bool right = op == op_exponent;
      Piece p{false, pr, {}};
      append(p.toks, a.toks, a.prec < pr || (a.prec == pr && right));
      tok(p.toks, tok_op, op);
      append(p.toks, b.toks, b.prec < pr || (b.prec == pr && !right));
      st.push_back(std::move(p));
    }
  }
  // An empty stack gives an end token only.
  Formula out = st.empty() ? Formula{} : std::move(st.back().toks);
  tok(out, tok_eof, 0.0);
  return out;
}

// Appends to cols without clearing it, in token order, repeating a column each time it is used.
void formulaColumns(const Formula &f, std::vector<int> &cols) {
  for (size_t k = 0; k < f.type.size(); ++k)
    if (f.type[k] == tok_col) cols.push_back(static_cast<int>(f.value[k]));
}

// Each column value is replaced by map[old], so map must be long enough to hold every column the
// formula uses.
void renumberColumns(Formula &f, const std::vector<int> &map) {
  for (size_t k = 0; k < f.type.size(); ++k)
    if (f.type[k] == tok_col) f.value[k] = map[static_cast<size_t>(f.value[k])];
}

}  // namespace zrnx::nl
