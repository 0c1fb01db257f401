/*
 * Reads formulas from text and writes them back. TextReader scans the text into infix tokens,
 * resolving each name to an internal function, a user function or a column, and parseText then
 * converts these with parseInfix. formulaText goes the other way through toInfix and prints each
 * token, writing constants in the shortest decimal form that reads back to the same value.
 */
#include "nl/formulatext.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/error.hpp"

namespace zrnx::nl {

namespace {

constexpr const char *kDelimiters = "+-*/^(),";

// '\0' is excluded because strchr would match the string's terminator.
bool isDelimiter(char c) { return c != '\0' && std::strchr(kDelimiters, c) != nullptr; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool startsNumber(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The shortest decimal form that reads back as v.
std::string shortest(double v) {
  char buf[40];
  for (int prec = 1; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

// An explicit name wins; otherwise an unnamed column matches by the name get gives it. -1 when
// neither matches.
int columnByName(const ProblemStore &s, const std::string &name) {
  const NameTable &names = s.names(kNamesCol);
  int j = names.find(name);
  if (j >= 0) return j;
  for (int k = 0; k < s.ncols(); ++k)  // unnamed columns go by their default names
    if (names.raw(k).empty() && names.get(k) == name) return k;
  return -1;
}

// Exact, case-sensitive match; among equal names the first wins.
int userFunctionByName(const UserFunctions &uf, const std::string &name) {
  for (int k = 0; k < uf.size(); ++k)
    if (uf.at(k).name == name) return k;
  return -1;
}

class TextReader {
 public:
  TextReader(const std::string &text, const ProblemStore &s, const UserFunctions &uf) : t_(text), s_(s), uf_(uf) {}

  // The text as unparsed tokens.
  Formula tokens() {
    bool operand = false;  // the last item ends an operand (a binary operator may follow)
    while (skipBlanks()) {
      const char c = t_[pos_];
      const size_t at = pos_;
      if (c == '(' || c == ')') {
        add(c == '(' ? tok_lb : tok_rb, 0.0);
        ++pos_;
        operand = c == ')';
      } else if (c == ',') {
        add(tok_del, op_comma);
        ++pos_;
        operand = false;
      } else if (c == '-' && !operand) {
        ++pos_;
        // A number right after a unary minus is one negative constant,
        // unless it is the base of a power: -3^2 is -(3^2).
        size_t save = pos_;
        // -3 gives the constant -3, and 2 * -3 multiplies by it, but -3 ^ 2 becomes op_uminus
        // applied to 3 ^ 2, which is -9.
        if (skipBlanks() && startsNumber(t_[pos_])) {
          double v = number();
          size_t after = pos_;
          if (!(skipBlanks() && t_[pos_] == '^')) {
            pos_ = after;
            add(tok_con, -v);
            operand = true;
            continue;
          }
        }
        // Returns to just after the minus, so the number is read again as an ordinary operand.
        pos_ = save;
        add(tok_op, op_uminus);
      } else if (c == '+' && !operand) {
        ++pos_;  // a unary plus changes nothing
      } else if (isDelimiter(c)) {
        static const int ops[] = {op_plus, op_minus, op_multiply, op_divide, op_exponent};
        // c is one of + - * / ^ here, since brackets and commas were handled above; its position
        // in that string picks the operator code.
        add(tok_op, ops[std::strchr("+-*/^", c) - "+-*/^"]);
        ++pos_;
        operand = false;
      } else if (startsNumber(c)) {
        add(tok_con, number());
        operand = true;
      } else {
        // A name runs up to the next blank or delimiter. If a left bracket follows, it names a
        // function, and internal names in any case are tried before user ones; otherwise it names
        // a column.
        std::string name;
        while (pos_ < t_.size() && !isBlank(t_[pos_]) && !isDelimiter(t_[pos_])) name += t_[pos_++];
        size_t after = pos_;
        if (skipBlanks() && t_[pos_] == '(') {
          if (int code = ifunCode(name)) {
            add(tok_ifun, code);
          } else if (int k = userFunctionByName(uf_, name); k >= 0) {
            add(tok_fun, k);
          } else {
            fail(kErrArgument, "Unknown function \"%s\" at position %zu of the formula", name.c_str(), at + 1);
          }
          operand = false;
        } else {
          int j = columnByName(s_, name);
          if (j < 0) fail(kErrArgument, "Unknown column \"%s\" at position %zu of the formula", name.c_str(), at + 1);
          add(tok_col, j);
          operand = true;
        }
        // Goes back to just after the name, so the bracket is read later as a token of its own.
        pos_ = after;
      }
    }
    // Blank text is rejected before the end token is added.
    if (f_.type.empty()) fail(kErrArgument, "The formula is empty");
    add(tok_eof, 0.0);
    return std::move(f_);
  }

 private:
  // Skips blanks; false at the end of the text.
  bool skipBlanks() {
    while (pos_ < t_.size() && isBlank(t_[pos_])) ++pos_;
    return pos_ < t_.size();
  }
  // strtod reads the whole number there, with any exponent such as 1e-3; a lone dot, or a value
  // that overflows to infinity, fails.
  double number() {
    const char *begin = t_.c_str() + pos_;
    char *end = nullptr;
    double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v))
      fail(kErrArgument, "A number is not valid at position %zu of the formula", pos_ + 1);
    pos_ += static_cast<size_t>(end - begin);
    return v;
  }
  void add(int type, double value) {
    f_.type.push_back(type);
    f_.value.push_back(value);
  }

  const std::string &t_;
  const ProblemStore &s_;
  const UserFunctions &uf_;
  size_t pos_ = 0;
  Formula f_;
};

// A name can be written only if the reader would take it as one name: non-empty, not starting like
// a number, and free of blanks and delimiters.
std::string columnText(const ProblemStore &s, int j) {
  std::string name = s.names(kNamesCol).get(j);
  bool ok = !name.empty() && !startsNumber(name[0]);
  for (char c : name) ok = ok && !isBlank(c) && !isDelimiter(c);
  if (!ok) fail(kErrArgument, "The name \"%s\" of column %d cannot be written in a formula", name.c_str(), j);
  return name;
}

}  // namespace

// Positions in the reader's messages are 1-based character positions; errors from parseInfix name
// token indices.
Formula parseText(const std::string &text, const ProblemStore &s, const UserFunctions &uf) {
  Formula infix = TextReader(text, s, uf).tokens();
  FormulaLimits lim{s.ncols(), uf.size()};
  return parseInfix(infix.type.data(), infix.value.data(), static_cast<int>(infix.type.size()), lim);
}

// Spaces go around binary operators and after commas only; a negation is written directly against
// its operand.
std::string formulaText(const Formula &f, const ProblemStore &s, const UserFunctions &uf) {
  const Formula in = toInfix(f);
  std::string out;
  const size_t n = in.type.size();
  for (size_t k = 0; k < n; ++k) {
    const int t = in.type[k];
    const double v = in.value[k];
    switch (t) {
      case tok_con: {
        // A negative constant that is the base of a power is bracketed, since the reader takes -3
        // ^ 2 as -(3 ^ 2).
        const bool powerBase = k + 1 < n && in.type[k + 1] == tok_op && in.value[k + 1] == op_exponent;
        out += v < 0 && powerBase ? "(" + shortest(v) + ")" : shortest(v);
        break;
      }
      case tok_col: out += columnText(s, static_cast<int>(v)); break;
      case tok_ifun: out += ifunName(static_cast<int>(v)); break;
      case tok_fun: out += uf.at(static_cast<int>(v)).name; break;
      case tok_lb: out += "("; break;
      case tok_rb: out += ")"; break;
      case tok_del: out += ", "; break;
      case tok_op:
        switch (static_cast<int>(v)) {
          case op_uminus: out += "-"; break;
          case op_plus: out += " + "; break;
          case op_minus: out += " - "; break;
          case op_multiply: out += " * "; break;
          case op_divide: out += " / "; break;
          default: out += " ^ "; break;
        }
        break;
      default: break;  // the end token
    }
  }
  return out;
}

}  // namespace zrnx::nl
