// Formula tokens of the nonlinear component.
//
// A formula is a stream of (type, value) pairs.  The stored form is the
// parsed form: postfix order, ending with one end token.  A function's
// arguments are preceded by an argument-list marker (tok_rb, value 0), so the
// function token knows where its arguments begin:
//
//   exp(y)        (22,0) (10,y) (12,16) (0,0)
//   max(x, y, 3)  (22,0) (10,x) (10,y) (1,3) (12,34) (0,0)
//   2x + y^2      (1,2) (10,x) (31,3) (10,y) (1,2) (31,2) (31,5) (0,0)
//
// The unparsed form is infix: operands, binary operators between them, a
// leading op_uminus for negation, brackets tok_lb / tok_rb (value 0) for
// grouping and around a function's arguments, which are separated by tok_del
// with op_comma.  It also ends with an end token.  It is converted to the
// parsed form on the way in.
#pragma once

#include <string>
#include <vector>

namespace zrnx::nl {

inline constexpr int tok_eof = 0;
inline constexpr int tok_con = 1;
inline constexpr int tok_col = 10;
inline constexpr int tok_fun = 11;
inline constexpr int tok_ifun = 12;
inline constexpr int tok_lb = 21;
inline constexpr int tok_rb = 22;
inline constexpr int tok_del = 24;
inline constexpr int tok_op = 31;

inline constexpr int op_uminus = 1;
inline constexpr int op_exponent = 2;
inline constexpr int op_multiply = 3;
inline constexpr int op_divide = 4;
inline constexpr int op_plus = 5;
inline constexpr int op_minus = 6;

inline constexpr int op_comma = 1;
inline constexpr int op_colon = 2;

inline constexpr int ifun_log = 13;
inline constexpr int ifun_log10 = 14;
inline constexpr int ifun_ln = 15;
inline constexpr int ifun_exp = 16;
inline constexpr int ifun_abs = 17;
inline constexpr int ifun_sqrt = 18;
inline constexpr int ifun_sin = 27;
inline constexpr int ifun_cos = 28;
inline constexpr int ifun_tan = 29;
inline constexpr int ifun_arcsin = 30;
inline constexpr int ifun_arccos = 31;
inline constexpr int ifun_arctan = 32;
inline constexpr int ifun_min = 33;
inline constexpr int ifun_max = 34;
inline constexpr int ifun_pwl = 35;
inline constexpr int ifun_sign = 46;
inline constexpr int ifun_erf = 49;
inline constexpr int ifun_erfc = 50;

// Upper-case name of an internal function ("EXP"), or nullptr for a code that
// is not one.
const char *ifunName(int code);
// Code of an internal function by name in any case, or 0.
int ifunCode(const std::string &name);

struct Formula {
  std::vector<int> type;
  std::vector<double> value;
  bool operator==(const Formula &) const = default;
};

// What a formula may refer to.
struct FormulaLimits {
  int ncols = 0;       // tok_col values must lie in 0..ncols-1
  int nuserfuncs = 0;  // tok_fun values must lie in 0..nuserfuncs-1
};

// Checks a formula in parsed form (types and values of n tokens, the last of
// which must be the only end token) and returns it.  Throws zrnx::Error with
// a message that names the token at fault.
Formula checkParsed(const int *type, const double *value, int n, const FormulaLimits &lim);

// Converts a formula in unparsed form (n tokens, the last the only end token)
// to the parsed form, checking it on the way.
Formula parseInfix(const int *type, const double *value, int n, const FormulaLimits &lim);

// Converts a stored (parsed) formula to the unparsed form, with brackets only
// where the order of operations needs them.
Formula toInfix(const Formula &f);

// The columns a formula refers to (tok_col values).
void formulaColumns(const Formula &f, std::vector<int> &cols);

// Renumbers the tok_col values; map[old] must be >= 0 for each of them.
void renumberColumns(Formula &f, const std::vector<int> &map);

}  // namespace zrnx::nl
