// LP files: an algebraic text form.
//
//   \ comment
//   Minimize | Maximize
//    obj: 3 x + 2 y + [ 2 x ^ 2 + 4 x * y ] / 2 + 5
//   Subject To
//    c1: x + y <= 4
//    c2: -2 <= x - y <= 8                (a ranged row; written with a
//                                         range column, see below)
//    q1: x + [ x ^ 2 + 2 x * y ] <= 9    (a quadratic row)
//    i1: b = 1 -> x + y <= 3             (an indicator row)
//   Bounds
//    0 <= x <= 4
//    y free
//   Generals / Binaries / Semi-continuous
//    names
//   SOS
//    s1: S1:: x:1 y:2
//   End
//
// Section keywords count only at the start of a line.  Columns default to
// 0 <= x < infinity; the lower bound of a semi-continuous column is its
// threshold.  A row "expr >= -inf" is a free row.
#include <cctype>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/error.hpp"
#include "io/model.hpp"
#include "io/problemfiles.hpp"
#include "io/textio.hpp"
#include "zrnx.h"

namespace zrnx::io {

namespace {

constexpr double kInf = ZRNX_INFINITY;

// Section is the kind of a keyword found at the start of a line, and End is the single token that
// closes every token list.
enum class Tk { Num, Name, Le, Ge, Eq, Colon, DColon, Plus, Minus, Star, Caret, Slash, LBr, RBr, Arrow, Section, End };
enum class Section { Obj, Cons, Bounds, Gen, Bin, Semi, Sos, End };

// text is a view into the file text, so a token is usable only while that text lives; num is set
// only for Num, and sec and sense only for Section tokens.
struct Token {
  Tk kind;
  std::string_view text;
  double num = 0.0;
  Section sec = Section::End;
  int sense = 1;  // for the objective section
  int64_t line = 0;
};

// Digits and '.' may follow the first character of a name but cannot start one, so "2x" lexes as
// the number 2 and then the name x.
bool nameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || (c && std::strchr("!\"#$%&()_,;?@`'{}|~", c));
}
bool nameChar(char c) { return nameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }

// Recognises a section keyword at the start of a line; returns its length.
size_t sectionAt(std::string_view s, Section &sec, int &sense) {
  struct Kw {
    const char *word;
    Section sec;
    int sense;
  };
  static const Kw kws[] = {
      {"minimize", Section::Obj, 1},    {"minimise", Section::Obj, 1},  {"minimum", Section::Obj, 1},
      {"min", Section::Obj, 1},         {"maximize", Section::Obj, -1}, {"maximise", Section::Obj, -1},
      {"maximum", Section::Obj, -1},    {"max", Section::Obj, -1},      {"subject to", Section::Cons, 0},
      {"such that", Section::Cons, 0},  {"s.t.", Section::Cons, 0},     {"st.", Section::Cons, 0},
      {"st", Section::Cons, 0},         {"bounds", Section::Bounds, 0}, {"bound", Section::Bounds, 0},
      {"generals", Section::Gen, 0},    {"general", Section::Gen, 0},   {"gen", Section::Gen, 0},
      {"integers", Section::Gen, 0},    {"integer", Section::Gen, 0},   {"binaries", Section::Bin, 0},
      {"binary", Section::Bin, 0},      {"bin", Section::Bin, 0},       {"semi-continuous", Section::Semi, 0},
      {"semicontinuous", Section::Semi, 0}, {"semis", Section::Semi, 0}, {"semi", Section::Semi, 0},
      {"sos", Section::Sos, 0},         {"end", Section::End, 0},
  };
  for (const Kw &k : kws) {
    size_t n = std::strlen(k.word);
    // Matching ignores case and needs a blank or the line end after the word, so "st" does not
    // match "start" and "min" does not match "minimize"; "subject to" needs exactly one blank
    // between its words.
    if (s.size() < n || !iequals(s.substr(0, n), k.word)) continue;
    if (s.size() > n && s[n] != ' ' && s[n] != '\t') continue;
    sec = k.sec;
    sense = k.sense;
    return n;
  }
  return 0;
}

// Names the writer refuses: section words and the first word of each two-word section keyword,
// "free", and the infinity words, which the reader would not take as names.
bool isKeyword(std::string_view name) {
  static const char *const words[] = {"minimize", "minimise", "minimum", "min",      "maximize", "maximise",
                                      "maximum",  "max",      "subject",  "such",     "st",       "s.t.",
                                      "st.",      "bounds",   "bound",    "generals", "general",  "gen",
                                      "integers", "integer",  "binaries", "binary",   "bin",      "semi-continuous",
                                      "semicontinuous", "semis", "semi", "sos",     "end",      "free",
                                      "inf",      "infinity"};
  for (const char *w : words)
    if (iequals(name, w)) return true;
  return false;
}

// Turns the file into one token vector, line by line; tokens never span lines, and only section
// keywords depend on their position in a line.
class Lexer {
 public:
  Lexer(const std::string &path, const std::string &text) : path_(path), text_(text) {}

  // On each line the text from '\' on is a comment. A section keyword counts only at the trimmed
  // start, and the rest of the line is split into tokens.
  std::vector<Token> run() {
    std::vector<Token> out;
    Lines lines(text_, path_);
    std::string_view line;
    while (lines.next(line)) {
      int64_t ln = lines.number();
      size_t cut = line.find('\\');
      if (cut != std::string_view::npos) line = line.substr(0, cut);
      std::string_view t = trim(line);
      // Offset of the trimmed text within the line, so scanning resumes just after a section
      // keyword.
      size_t i = static_cast<size_t>(t.data() - line.data());
      Section sec;
      int sense;
      if (size_t n = sectionAt(t, sec, sense)) {
        out.push_back({Tk::Section, t.substr(0, n), 0.0, sec, sense, ln});
        i += n;
      }
      while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
          ++i;
          continue;
        }
        size_t b = i;
        Token tok{Tk::End, {}, 0.0, Section::End, 1, ln};
        auto two = [&](char d) { return i + 1 < line.size() && line[i + 1] == d; };
        // Digits and dots run together ("1.2.3" is one token and then fails parseNumber). An
        // exponent is taken only when digits follow the 'e' and its optional sign, so "2e" lexes
        // as the number 2 and then the name "e".
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
          while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '.')) ++i;
          if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
            size_t k = i + 1;
            if (k < line.size() && (line[k] == '+' || line[k] == '-')) ++k;
            if (k < line.size() && std::isdigit(static_cast<unsigned char>(line[k]))) {
              i = k;
              while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
            }
          }
          tok.kind = Tk::Num;
          tok.text = line.substr(b, i - b);
          if (!parseNumber(tok.text, tok.num)) failAt(path_, ln, "'%s' is not a number", std::string(tok.text).c_str());
        } else if (nameStart(c)) {
          while (i < line.size() && nameChar(line[i])) ++i;
          tok.kind = Tk::Name;
          tok.text = line.substr(b, i - b);
        } else {
          size_t len = 1;
          switch (c) {
            // "<", "<=" and "=<" all give Le, and ">", ">=" and "=>" all give Ge.
            case '<': tok.kind = Tk::Le; len = two('=') ? 2 : 1; break;
            case '>': tok.kind = Tk::Ge; len = two('=') ? 2 : 1; break;
            case '=':
              if (two('<')) tok.kind = Tk::Le, len = 2;
              else if (two('>')) tok.kind = Tk::Ge, len = 2;
              else tok.kind = Tk::Eq;
              break;
            case ':':
              if (two(':')) tok.kind = Tk::DColon, len = 2;
              else tok.kind = Tk::Colon;
              break;
            // "->" is the indicator arrow; a '-' not followed by '>' is a minus sign.
            case '-':
              if (two('>')) tok.kind = Tk::Arrow, len = 2;
              else tok.kind = Tk::Minus;
              break;
            case '+': tok.kind = Tk::Plus; break;
            case '*': tok.kind = Tk::Star; break;
            case '^': tok.kind = Tk::Caret; break;
            case '/': tok.kind = Tk::Slash; break;
            case '[': tok.kind = Tk::LBr; break;
            case ']': tok.kind = Tk::RBr; break;
            default: failAt(path_, ln, "Unexpected character '%c'", c);
          }
          i += len;
          tok.text = line.substr(b, len);
        }
        out.push_back(tok);
      }
    }
    // The closing End token carries the last line number, which the reader uses for "ends without
    // 'End'".
    out.push_back({Tk::End, {}, 0.0, Section::End, 1, lines.number()});
    return out;
  }

 private:
  // Held by reference: the strings must outlive the Lexer, and the returned tokens' views point
  // into text_.
  const std::string &path_;
  const std::string &text_;
};

// Range columns
//
// Readers of the LP format differ on "lo <= expression <= hi", so the writer
// puts a ranged row as an equality with a range column r:
//     R: expression + r = hi      with  0 <= r <= hi - lo,
// and names r after the row: "<row>~range" (with more '~' when a column of
// that name exists).  The reader turns such a column back into the ranged
// row when it has that shape: only in its row, coefficient 1, an equality,
// continuous, no cost, bounds [0, u] with u finite.

constexpr std::string_view kRangeSuffix = "~range";

// The row a range column's name points to ("" when it is not such a name).
std::string_view rangeColumnRow(std::string_view name) {
  while (!name.empty() && name.back() == '~') name.remove_suffix(1);
  // Trailing '~' is removed first. For example, "c2~range~" becomes "c2~range" and gives the row
  // "c2". A name that is only the suffix gives "".
  if (name.size() <= kRangeSuffix.size() || name.substr(name.size() - kRangeSuffix.size()) != kRangeSuffix) return {};
  return name.substr(0, name.size() - kRangeSuffix.size());
}

// A linear and quadratic expression as written (quadratic coefficients are
// the true coefficients of x_i x_j, i <= j).
struct Expr {
  // A column may appear here more than once when the expression mentions it twice.
  std::vector<std::pair<int, double>> lin;
  double constant = 0.0;
  QMatrix quad;
};

// Parses the tokens section by section into a ParsedModel. Columns are created on their first
// mention in any section, so column order follows first appearance.
class LpReader {
 public:
  LpReader(const std::string &path) : path_(path) {}

  // Sections may come in any order and may repeat, except the objective. Tokens after the End
  // section are never looked at.
  ParsedModel read() {
    std::string text = readWholeFile(path_);
    toks_ = Lexer(path_, text).run();
    bool ended = false;
    while (!ended) {
      const Token &t = peek();
      if (t.kind == Tk::End) break;
      if (t.kind != Tk::Section) bad(t, "Expected a section keyword, found '%s'", t.text);
      Section sec = t.sec;
      int sense = t.sense;
      ++pos_;
      switch (sec) {
        case Section::Obj: objective(sense); break;
        case Section::Cons: constraints(); break;
        case Section::Bounds: bounds(); break;
        case Section::Gen:
        case Section::Bin:
        case Section::Semi: typeList(sec); break;
        case Section::Sos: sos(); break;
        case Section::End: ended = true; break;
      }
    }
    // Reached only when the token list runs out before an End section.
    if (!ended) failAt(path_, toks_.back().line, "The file ends without 'End'");
    finish();
    return std::move(m_);
  }

 private:
  std::string path_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  ParsedModel m_;
  // Per column, whether Bounds gave its lower or upper bound; finish gives binaries the default 0
  // or 1 only where none was given. colOf grows both vectors together with the columns.
  std::vector<char> lbSet_, ubSet_;
  bool haveObj_ = false;

  // Lookahead is clamped to the last token, End, so peeking past the end sees End.
  const Token &peek(size_t k = 0) const { return toks_[std::min(pos_ + k, toks_.size() - 1)]; }
  // The position never moves past the End token, so repeated take() at the end keeps returning
  // End.
  const Token &take() {
    const Token &t = toks_[pos_];
    if (pos_ + 1 < toks_.size()) ++pos_;
    return t;
  }
  bool atStatementEnd() const { return peek().kind == Tk::Section || peek().kind == Tk::End; }

  // Each message format has exactly one %s. Messages with no value end in "%s", so the empty
  // default argument fills it.
  [[noreturn]] void bad(const Token &t, const char *fmt, std::string_view a = {}) {
    failAt(path_, t.line, fmt, std::string(a).c_str());
  }

  // An unknown name becomes a new column, and the bound-tracking flags grow with it.
  int colOf(std::string_view name) {
    auto it = m_.colIndex.find(std::string(name));
    if (it != m_.colIndex.end()) return it->second;
    lbSet_.push_back(0);
    ubSet_.push_back(0);
    return m_.addCol(std::string(name));
  }

  const Token &expect(Tk k, const char *what) {
    if (peek().kind != k) bad(peek(), what, peek().text);
    return take();
  }

  // [sign] number | [sign] inf
  bool number(double &v) {
    // A run of signs multiplies, so "- - 3" is 3 and "-inf" is -kInf. On failure the position is
    // restored so the caller can parse the tokens another way.
    size_t save = pos_;
    double sign = 1.0;
    while (peek().kind == Tk::Plus || peek().kind == Tk::Minus) sign *= take().kind == Tk::Minus ? -1.0 : 1.0;
    if (peek().kind == Tk::Num) {
      v = sign * take().num;
      return true;
    }
    if (peek().kind == Tk::Name && (iequals(peek().text, "inf") || iequals(peek().text, "infinity"))) {
      take();
      v = sign * kInf;
      return true;
    }
    pos_ = save;
    return false;
  }

  double needNumber() {
    double v;
    if (!number(v)) bad(peek(), "Expected a number, found '%s'", peek().text);
    return v;
  }

  bool isOp(Tk k) const { return k == Tk::Le || k == Tk::Ge || k == Tk::Eq; }

  // Terms collect in a local matrix and are divided by the optional "/ d" after ']'. For example,
  // "[ 2 x ^ 2 + 4 x * y ] / 2" adds 1 at (x,x) and 2 at (x,y). Each term after the first needs a
  // sign.
  void quadBlock(Expr &e) {
    const Token &open = take();  // '['
    QMatrix q;
    for (bool first = true;; first = false) {
      if (peek().kind == Tk::RBr) break;
      double sign = 1.0;
      bool hadSign = false;
      while (peek().kind == Tk::Plus || peek().kind == Tk::Minus) {
        sign *= take().kind == Tk::Minus ? -1.0 : 1.0;
        hadSign = true;
      }
      if (!first && !hadSign) bad(peek(), "Expected '+' or '-' between quadratic terms, found '%s'", peek().text);
      double c = 1.0;
      if (peek().kind == Tk::Num) c = take().num;
      int i = colOf(expect(Tk::Name, "Expected a column name in a quadratic term, found '%s'").text);
      int j;
      if (peek().kind == Tk::Caret) {
        take();
        // Only the literal number 2 is accepted as a power, so "x ^ 3" and "x ^ y" fail here.
        if (peek().kind != Tk::Num || peek().num != 2.0) bad(peek(), "Only the power 2 is allowed, found '%s'", peek().text);
        take();
        j = i;
      } else if (peek().kind == Tk::Star) {
        take();
        j = colOf(expect(Tk::Name, "Expected a column name after '*', found '%s'").text);
      } else {
        bad(peek(), "Expected '^' or '*' in a quadratic term, found '%s'", peek().text);
      }
      addSym(q, i, j, sign * c);
      // A term followed by a section keyword or the end before ']' is reported at the opening
      // bracket's line.
      if (peek().kind == Tk::End || peek().kind == Tk::Section) bad(open, "Unclosed '['%s");
    }
    take();  // ']'
    double div = 1.0;
    if (peek().kind == Tk::Slash) {
      take();
      div = expect(Tk::Num, "Expected a number after '/', found '%s'").num;
      if (div == 0.0) bad(peek(), "Division by zero%s");
    }
    for (const auto &[key, v] : q) addSym(e.quad, key.first, key.second, v / div);
  }

  // Terms up to the first token that cannot continue the expression.
  Expr expression() {
    // A missing sign after the first term ends the expression and leaves the token for the caller.
    // For example, "x + y <= 4" stops at "<=", and "x c2: y" stops before the label. A sign with
    // no term after it is an error.
    Expr e;
    for (bool first = true;; first = false) {
      size_t save = pos_;
      double sign = 1.0;
      bool hadSign = false;
      while (peek().kind == Tk::Plus || peek().kind == Tk::Minus) {
        sign *= take().kind == Tk::Minus ? -1.0 : 1.0;
        hadSign = true;
      }
      if (!first && !hadSign) {
        pos_ = save;
        break;
      }
      const Token &t = peek();
      if (t.kind == Tk::LBr) {
        Expr q;
        quadBlock(q);
        for (const auto &[key, v] : q.quad) addSym(e.quad, key.first, key.second, sign * v);
      } else if (t.kind == Tk::Num) {
        // A number alone is added to the constant, so "x + y - 5" gives the constant -5.
        double c = take().num * sign;
        // A name on the same statement makes a term (not "label:" of the next one).
        if (peek().kind == Tk::Name && peek(1).kind != Tk::Colon && !isKw(peek().text))
          e.lin.push_back({colOf(take().text), c});
        else
          e.constant += c;
      } else if (t.kind == Tk::Name && !isKw(t.text) && peek(1).kind != Tk::Colon) {
        // A bare name gets the coefficient +1 or -1 from the sign run.
        e.lin.push_back({colOf(take().text), sign});
      } else {
        if (hadSign) bad(t, "Expected a term after the sign, found '%s'", t.text);
        pos_ = save;
        break;
      }
    }
    return e;
  }

  // "inf" and "infinity" are never column names inside an expression, so "x >= -inf" reads its
  // right side as a number.
  static bool isKw(std::string_view s) { return iequals(s, "inf") || iequals(s, "infinity"); }

  // Example: "obj: [ 2 x ^ 2 + 4 x * y ] / 2" gives the expression entries (x,x)=1 and (x,y)=2,
  // stored in qobj as (x,x)=2 and (x,y)=2, so 1/2 x'Qx = x^2 + 2xy as written.
  void objective(int sense) {
    // toks_[pos_ - 1] is the section keyword just consumed, so the error points at the second
    // objective's line.
    if (haveObj_) bad(toks_[pos_ - 1], "A second objective section%s");
    haveObj_ = true;
    m_.sense = sense;
    if (peek().kind == Tk::Name && peek(1).kind == Tk::Colon) {
      m_.objname = std::string(take().text);
      take();
    }
    Expr e = expression();
    if (!atStatementEnd()) bad(peek(), "Unexpected '%s' in the objective", peek().text);
    // Repeated mentions of a column add up.
    for (auto [j, c] : e.lin) m_.obj[static_cast<size_t>(j)] += c;
    m_.objconst += e.constant;
    // The objective holds 1/2 x'Qx.
    for (const auto &[key, v] : e.quad) addSym(m_.qobj, key.first, key.second, key.first == key.second ? 2 * v : v);
  }

  char opType(Tk k) { return k == Tk::Le ? 'L' : k == Tk::Ge ? 'G' : 'E'; }

  // Each statement is an optional "name:", an optional indicator "col = 0|1 ->", an optional
  // leading "number op", an expression, an operator and a right-hand side.
  void constraints() {
    while (!atStatementEnd()) {
      const Token &start = peek();
      std::string name;
      if (peek().kind == Tk::Name && peek(1).kind == Tk::Colon) {
        name = std::string(take().text);
        take();
        if (m_.rowIndex.count(name)) bad(start, "Row '%s' is defined twice", name);
      }
      // Indicator: col = 0|1 -> ...
      int indCol = -1, indComp = 0;
      // Four tokens of lookahead tell an indicator from an ordinary row. Value 1 gives complement
      // 1 and value 0 gives -1.
      if (peek().kind == Tk::Name && peek(1).kind == Tk::Eq && peek(2).kind == Tk::Num && peek(3).kind == Tk::Arrow) {
        indCol = colOf(take().text);
        take();
        double v = take().num;
        if (v != 0.0 && v != 1.0) bad(start, "The indicator value must be 0 or 1%s");
        indComp = v == 1.0 ? 1 : -1;
        take();
      }
      double lo = 0.0;
      Tk loOp = Tk::End;
      size_t save = pos_;
      // A leading number is a lower limit only when an operator follows it. Otherwise the tokens
      // are restored and the number starts the expression, as in "3 x + y <= 4".
      if (number(lo) && isOp(peek().kind)) {
        loOp = take().kind;
      } else {
        pos_ = save;
      }
      Expr e = expression();
      Tk op;
      double rhs;
      // Only one operator was written, and it came before the expression.
      if (loOp != Tk::End && !isOp(peek().kind)) {
        // "v <= expr" alone: expr >= v.
        op = loOp == Tk::Le ? Tk::Ge : loOp == Tk::Ge ? Tk::Le : Tk::Eq;
        rhs = lo;
        loOp = Tk::End;
      } else {
        if (!isOp(peek().kind)) bad(peek(), "Expected '<=', '>=' or '=', found '%s'", peek().text);
        op = take().kind;
        rhs = needNumber();
      }
      char type;
      double range = 0.0;
      // Constants move to the right side: "x + 5 <= 9" gives rhs 4.
      rhs -= e.constant;
      if (loOp != Tk::End) {
        lo -= e.constant;
        if (loOp != op || op == Tk::Eq) bad(start, "A ranged row needs two '<=' or two '>='%s");
        // Example: "-2 <= x - y <= 8" gives lo=-2 and rhs=8 with Le, so a=-2, b=8, rhs 8 and range
        // 10. With ">=", as in "8 >= x >= -2", the two limits swap roles.
        double a = op == Tk::Le ? lo : rhs, b = op == Tk::Le ? rhs : lo;  // a <= expr <= b
        type = 'R';
        rhs = b;
        // An infinite limit on either side makes the range infinite.
        range = a <= -kInf || b >= kInf ? kInf : b - a;
        if (range < 0) bad(start, "The lower limit of a ranged row is above its upper limit%s");
      } else {
        type = opType(op);
        // "expr >= -inf" or "expr <= inf" becomes a free 'N' row with rhs 0.
        if ((type == 'G' && rhs <= -kInf) || (type == 'L' && rhs >= kInf)) type = 'N', rhs = 0.0;
      }
      int i = m_.addRow(name, type);
      m_.rhs[static_cast<size_t>(i)] = rhs;
      m_.range[static_cast<size_t>(i)] = range;
      // Zero coefficients are not stored. A column named twice in one row gives two entries.
      for (auto [j, c] : e.lin)
        if (c != 0.0) m_.entries.push_back({i, j, c});
      if (!e.quad.empty()) {
        QMatrix &q = m_.qrows[i];
        // Row matrices hold x'Qx with symmetric halves, so "2 x * y" becomes (x,y)=1, while
        // diagonal terms keep their coefficient.
        for (const auto &[key, v] : e.quad) addSym(q, key.first, key.second, key.first == key.second ? v : v / 2);
      }
      if (indComp) m_.indicators.push_back({i, indCol, indComp});
    }
  }

  // Accepted forms are "v op x [op w]", "x op v" and "x free". Each statement sets only the bounds
  // it names.
  void bounds() {
    while (!atStatementEnd()) {
      const Token &start = peek();
      double v;
      if (number(v)) {
        // v op x [op w]
        if (!isOp(peek().kind)) bad(peek(), "Expected '<=', '>=' or '=', found '%s'", peek().text);
        Tk op = take().kind;
        int j = colOf(expect(Tk::Name, "Expected a column name, found '%s'").text);
        // "v <= x" means x >= v, so the operator is flipped before apply.
        apply(j, op == Tk::Le ? Tk::Ge : op == Tk::Ge ? Tk::Le : Tk::Eq, v);
        if (isOp(peek().kind)) {
          Tk op2 = take().kind;
          apply(j, op2, needNumber());
        }
        continue;
      }
      if (peek().kind != Tk::Name) bad(start, "Expected a bound, found '%s'", start.text);
      int j = colOf(take().text);
      if (peek().kind == Tk::Name && iequals(peek().text, "free")) {
        take();
        m_.lb[static_cast<size_t>(j)] = -kInf;
        m_.ub[static_cast<size_t>(j)] = kInf;
        lbSet_[static_cast<size_t>(j)] = ubSet_[static_cast<size_t>(j)] = 1;
        continue;
      }
      if (!isOp(peek().kind)) bad(peek(), "Expected '<=', '>=', '=' or 'free', found '%s'", peek().text);
      Tk op = take().kind;
      apply(j, op, needNumber());
    }
  }

  // x op v
  void apply(int j, Tk op, double v) {
    // "=" sets both bounds, "<=" only the upper and ">=" only the lower. For example, "x = 3"
    // gives lb = ub = 3.
    size_t js = static_cast<size_t>(j);
    if (op != Tk::Ge) {
      m_.ub[js] = v;
      ubSet_[js] = 1;
    }
    if (op != Tk::Le) {
      m_.lb[js] = v;
      lbSet_[js] = 1;
    }
  }

  // Types combine across sections. Generals and Semi-continuous together give 'R' in either order.
  // Binaries always gives 'B', Generals keeps 'B', and Semi-continuous turns 'B' into 'S'.
  void typeList(Section sec) {
    while (!atStatementEnd()) {
      const Token &t = take();
      if (t.kind != Tk::Name) bad(t, "Expected a column name, found '%s'", t.text);
      int j = colOf(t.text);
      char &ty = m_.coltype[static_cast<size_t>(j)];
      if (sec == Section::Gen)
        ty = ty == 'S' ? 'R' : ty == 'B' ? 'B' : 'I';
      else if (sec == Section::Bin)
        ty = 'B';
      else
        ty = ty == 'I' ? 'R' : 'S';
    }
  }

  // Each statement is "[name:] S1|S2:: col:weight ...". A set without a name is never checked for
  // duplicates.
  void sos() {
    while (!atStatementEnd()) {
      const Token &start = peek();
      ParsedModel::Set s;
      if (peek().kind == Tk::Name && peek(1).kind == Tk::Colon) {
        s.name = std::string(take().text);
        take();
      }
      const Token &ty = expect(Tk::Name, "Expected S1 or S2, found '%s'");
      if (!iequals(ty.text, "S1") && !iequals(ty.text, "S2")) bad(ty, "Expected S1 or S2, found '%s'", ty.text);
      // The type is the character after 'S', so "s2" and "S2" both give '2'.
      s.type = ty.text[1];
      expect(Tk::DColon, "Expected '::' after the set type, found '%s'");
      // "x:1" continues the set, while "s2: S2::" has a name after its colon and so starts the
      // next set.
      while (peek().kind == Tk::Name && peek(1).kind == Tk::Colon && peek(2).kind != Tk::Name) {
        s.cols.push_back(colOf(take().text));
        take();
        s.weights.push_back(needNumber());
      }
      if (s.cols.empty()) bad(start, "A set without members%s");
      for (const auto &o : m_.sets)
        if (!s.name.empty() && o.name == s.name) bad(start, "Set '%s' is defined twice", s.name);
      m_.sets.push_back(std::move(s));
    }
  }

  // Range columns (see above) become the ranged rows they stand for.
  void rangeColumns() {
    // Counts entries per column and keeps the index of the last one, marks columns used in
    // quadratics, sets or indicators, and then converts each column that has the range-column
    // shape. For example, "R: x + R~range = 5" with "0 <= R~range <= 3" becomes a ranged row R
    // with rhs 5 and range 3, that is 2 <= x <= 5.
    const size_t n = m_.coltype.size();
    std::vector<int> count(n, 0), entry(n, -1);
    for (size_t k = 0; k < m_.entries.size(); ++k) {
      size_t j = static_cast<size_t>(m_.entries[k].col);
      ++count[j];
      entry[j] = static_cast<int>(k);
    }
    std::vector<char> used(n, 0);  // in a quadratic term, set or indicator
    for (const auto &[key, v] : m_.qobj) used[static_cast<size_t>(key.first)] = used[static_cast<size_t>(key.second)] = 1;
    for (const auto &[row, q] : m_.qrows)
      for (const auto &[key, v] : q) used[static_cast<size_t>(key.first)] = used[static_cast<size_t>(key.second)] = 1;
    for (const auto &set : m_.sets)
      for (int c : set.cols) used[static_cast<size_t>(c)] = 1;
    for (const auto &ind : m_.indicators) used[static_cast<size_t>(ind.col)] = 1;
    std::vector<char> drop(n, 0);
    bool any = false;
    for (size_t j = 0; j < n; ++j) {
      std::string_view rowName = rangeColumnRow(m_.colnames[j]);
      if (rowName.empty() || count[j] != 1 || used[j] || m_.coltype[j] != 'C' || m_.obj[j] != 0.0) continue;
      const Triplet &t = m_.entries[static_cast<size_t>(entry[j])];
      size_t i = static_cast<size_t>(t.row);
      if (m_.rownames[i] != rowName || m_.rowtype[i] != 'E' || t.val != 1.0) continue;
      // "!(ub >= 0)" also skips a NaN upper bound.
      if (m_.lb[j] != 0.0 || !(m_.ub[j] >= 0.0) || m_.ub[j] >= kInf) continue;
      m_.rowtype[i] = 'R';
      m_.range[i] = m_.ub[j];
      drop[j] = 1;
      any = true;
    }
    // Columns are only marked in the loop and dropped together afterwards, so column indices stay
    // valid while the loop runs.
    if (any) m_.dropCols(drop);
  }

  // Runs rangeColumns first, then gives binaries their default bounds where none were set. For
  // semi-continuous columns the lower bound moves into the threshold and the lower bound becomes
  // 0, so "x >= 2" on such a column gives threshold 2.
  void finish() {
    rangeColumns();
    for (size_t j = 0; j < m_.coltype.size(); ++j) {
      char t = m_.coltype[j];
      if (t == 'B') {
        if (!lbSet_[j]) m_.lb[j] = 0.0;
        if (!ubSet_[j]) m_.ub[j] = 1.0;
      } else if (t == 'S' || t == 'R') {
        m_.threshold[j] = m_.lb[j];
        m_.lb[j] = 0.0;
      }
    }
  }
};

// ---------------------------------------------------------------------------
// Writing

bool lpName(std::string_view n) {
  // A name must start with a name-start character, contain only name characters, and not be a
  // reserved word.
  if (n.empty() || !nameStart(n[0]) || isKeyword(n)) return false;
  for (char c : n)
    if (!nameChar(c)) return false;
  // "e" followed by digits right after a number would read as an exponent
  // only without a blank; the writer always puts one.
  return true;
}

// Writes the store as LP text, building each statement in cur_ through start, put and endLine,
// which wrap long lines.
class LpWriter {
 public:
  LpWriter(const ProblemStore &s, const std::string &path) : s_(s), path_(path) {}

  // All names are chosen and checked before the output file is opened, so an unwritable name fails
  // without leaving a partial file.
  void write() {
    checkWritable(s_, "LP");
    rows_ = namesForWriting(s_, kNamesRow, "row", lpName);
    cols_ = namesForWriting(s_, kNamesCol, "column", lpName);
    sets_ = namesForWriting(s_, kNamesSet, "set", lpName);
    std::string obj = objectiveRowName(s_, rows_);
    if (!lpName(obj)) fail(kErrGeneric, "The objective name '%s' cannot be written in this file format", obj.c_str());

    // Must run before the rows and bounds are written, since both use rangeCols_.
    nameRangeColumns();
    OutFile f(path_);
    o_ = &f.stream();
    std::ostream &o = *o_;
    o << "\\ Problem name: " << s_.probname << "\n";
    o << (s_.sense < 0 ? "Maximize\n" : "Minimize\n");
    start(" " + obj + ":");
    const Objective &ob = s_.objectives[0];
    bool any = false;
    for (int j = 0; j < s_.ncols(); ++j)
      if (ob.coef[static_cast<size_t>(j)] != 0.0) {
        term(ob.coef[static_cast<size_t>(j)], cols_[static_cast<size_t>(j)], !any);
        any = true;
      }
    if (!s_.qobj.empty()) {
      // 1/2 x'Qx: diagonal Q[i][i] x_i^2 / 2, off-diagonal 2 Q[i][j] x_i x_j / 2.
      quad(s_.qobj, !any);
      put(" / 2");
      any = true;
    }
    // An objective with no terms still gets its constant, so the line is never just the label:
    // "obj: 0".
    if (ob.constant != 0.0 || !any) {
      put(ob.constant < 0 ? " - " : (any ? " + " : " "));
      put(fmtNum(std::fabs(ob.constant)));
    }
    endLine();

    o << "Subject To\n";
    for (int i = 0; i < s_.nrows(); ++i) {
      size_t is = static_cast<size_t>(i);
      char t = s_.rowtype[is];
      start(" " + rows_[is] + ":");
      const Indicator &ind = s_.indicators[is];
      if (ind.complement != 0)
        put(" " + cols_[static_cast<size_t>(ind.col)] + " = " + (ind.complement > 0 ? "1" : "0") + " ->");
      // Only ranged rows with finite range and rhs use a range column; any other 'R' row is
      // written as "<= rhs".
      const bool ranged = t == 'R' && s_.range[is] < kInf && s_.rhs[is] < kInf && s_.rhs[is] > -kInf;
      bool first = true;
      for (const MatEntry &e : s_.rows[is]) {
        term(e.val, cols_[static_cast<size_t>(e.col)], first);
        first = false;
      }
      auto q = s_.qrows.find(i);
      if (q != s_.qrows.end()) {
        quad(q->second, first);
        first = false;
      }
      // A row with no terms gets "0 <first column>" so it parses as an expression; with no columns
      // it is just "0".
      if (first && !ranged) put(" 0" + (s_.ncols() > 0 ? " " + cols_[0] : std::string()));
      if (ranged) {
        // Example: rhs 8 and range 10 give "R: x - y + R~range = 8" with "0 <= R~range <= 10", so
        // x - y lies in [-2, 8].
        put((first ? " " : " + ") + rangeCols_[is] + " = " + fmtNum(s_.rhs[is]));
        endLine();
        continue;
      }
      switch (t) {
        case 'L':
        case 'R': put(" <= " + fmtNum(s_.rhs[is])); break;
        case 'G': put(" >= " + fmtNum(s_.rhs[is])); break;
        case 'E': put(" = " + fmtNum(s_.rhs[is])); break;
        // Free rows are written as ">= -inf", which the reader turns back into 'N'.
        default: put(" >= -inf"); break;
      }
      endLine();
    }

    bool header = false;
    auto bline = [&](const std::string &text) {
      if (!header) o << "Bounds\n";
      header = true;
      o << " " << text << "\n";
    };
    for (int j = 0; j < s_.ncols(); ++j) {
      size_t js = static_cast<size_t>(j);
      char t = s_.coltype[js];
      const std::string &c = cols_[js];
      double l = s_.lb[js], u = s_.ub[js];
      // For semi-continuous columns the threshold is written as the lower bound, matching the
      // reader's finish.
      if (t == 'S' || t == 'R') l = s_.threshold[js];
      bool li = l <= -kInf, ui = u >= kInf;
      if (t == 'B') {
        // Binaries get bounds only when these differ from [0, 1], since the reader supplies those
        // otherwise.
        if (l != 0.0 || u != 1.0) bline(fmtB(l) + " <= " + c + " <= " + fmtB(u));
      } else if (li && ui) {
        bline(c + " free");
      } else if (!li && !ui && l == u && t != 'S' && t != 'R') {
        bline(c + " = " + fmtNum(l));
      } else if (l == 0.0 && ui) {
        // the default
      } else if (ui) {
        bline(c + " >= " + fmtNum(l));
      } else {
        bline(fmtB(l) + " <= " + c + " <= " + fmtNum(u));
      }
    }
    // Bounds of range columns come after the real columns; every nonempty range-column name has a
    // finite range.
    for (int i = 0; i < s_.nrows(); ++i)
      if (!rangeCols_[static_cast<size_t>(i)].empty())
        bline("0 <= " + rangeCols_[static_cast<size_t>(i)] + " <= " + fmtNum(s_.range[static_cast<size_t>(i)]));
    // 'R' columns appear under both Generals and Semi-continuous, which the reader's typeList
    // combines back into 'R'.
    list("Generals", [](char t) { return t == 'I' || t == 'R'; });
    list("Binaries", [](char t) { return t == 'B'; });
    list("Semi-continuous", [](char t) { return t == 'S' || t == 'R'; });
    if (!s_.sets.empty()) {
      o << "SOS\n";
      for (int k = 0; k < s_.nsets(); ++k) {
        const SosSet &set = s_.sets[static_cast<size_t>(k)];
        start(" " + sets_[static_cast<size_t>(k)] + ": S" + set.type + "::");
        for (size_t m = 0; m < set.cols.size(); ++m)
          put(" " + cols_[static_cast<size_t>(set.cols[m])] + ":" + fmtNum(set.weights[m]));
        endLine();
      }
    }
    o << "End\n";
    f.close();
  }

 private:
  const ProblemStore &s_;
  std::string path_;
  std::vector<std::string> rows_, cols_, sets_;
  std::vector<std::string> rangeCols_;  // per row: its range column, or ""
  std::ostream *o_ = nullptr;

  // Names of the range columns of the ranged rows, clashing with no column.
  void nameRangeColumns() {
    // Uses the same finite-range test as the writing loop. '~' is appended until the name is free,
    // and taken also holds earlier range names. For example, if a column "c2~range" exists, the
    // name is "c2~range~", which rangeColumnRow still maps to "c2".
    rangeCols_.assign(static_cast<size_t>(s_.nrows()), std::string());
    std::unordered_set<std::string> taken(cols_.begin(), cols_.end());
    for (int i = 0; i < s_.nrows(); ++i) {
      size_t is = static_cast<size_t>(i);
      if (s_.rowtype[is] != 'R' || s_.range[is] >= kInf || s_.rhs[is] >= kInf || s_.rhs[is] <= -kInf) continue;
      std::string name = rows_[is] + std::string(kRangeSuffix);
      while (taken.count(name)) name += '~';
      taken.insert(name);
      rangeCols_[is] = std::move(name);
    }
  }
  std::string cur_;

  // Infinite values are written as "inf" or "-inf" so two-sided bounds can carry them.
  static std::string fmtB(double v) { return v <= -kInf ? "-inf" : v >= kInf ? "inf" : fmtNum(v); }

  void start(const std::string &s) { cur_ = s; }
  // Appends text, breaking long lines (a continuation starts with a blank).
  void put(const std::string &s) {
    // When the new text would push the line past 200 characters, the buffered line is written
    // first. The break falls between pieces, each of which begins with a blank.
    if (cur_.size() + s.size() > 200) {
      *o_ << cur_ << "\n";
      cur_.clear();
    }
    cur_ += s;
  }
  void endLine() {
    *o_ << cur_ << "\n";
    cur_.clear();
  }

  // The first term keeps the sign inside its number. Later terms use a separate sign and the
  // absolute value, so -3 is written as " - 3 x".
  void term(double c, const std::string &name, bool first) {
    if (first)
      put(" " + fmtNum(c) + " " + name);
    else
      put((c < 0 ? " - " : " + ") + fmtNum(std::fabs(c)) + " " + name);
  }

  // The bracket form of a symmetric matrix: Q[i][i] x_i^2 + 2 Q[i][j] x_i x_j.
  void quad(const QMatrix &q, bool first) {
    // Off-diagonal entries are doubled: (x,y)=1 is written as "2 x * y", and the diagonal entry
    // (x,x)=1 as "1 x ^2".
    put(first ? " [" : " + [");
    bool f = true;
    for (const auto &[key, v] : q) {
      double c = key.first == key.second ? v : 2 * v;
      std::string a = cols_[static_cast<size_t>(key.first)], b = cols_[static_cast<size_t>(key.second)];
      // "x ^2" with the power against the caret: some readers (SCIP's) take a
      // blank after '^' for the end of the term.
      std::string prod = key.first == key.second ? a + " ^2" : a + " * " + b;
      if (f)
        put(" " + fmtNum(c) + " " + prod);
      else
        put((c < 0 ? " - " : " + ") + fmtNum(std::fabs(c)) + " " + prod);
      f = false;
    }
    put(" ]");
  }

  // The title is written only when a column matches. All matching names go into one statement that
  // wraps like any other.
  template <class P>
  void list(const char *title, P pred) {
    bool header = false;
    for (int j = 0; j < s_.ncols(); ++j)
      if (pred(s_.coltype[static_cast<size_t>(j)])) {
        if (!header) {
          *o_ << title << "\n";
          start("");
        }
        header = true;
        put(" " + cols_[static_cast<size_t>(j)]);
      }
    if (header) endLine();
  }
};

}  // namespace

// Parsing fills a ParsedModel first, and only a complete parse reaches buildStore, which fills the
// store.
void readLp(ProblemStore &store, const std::string &path) {
  ParsedModel m = LpReader(path).read();
  buildStore(store, m);
}

void writeLp(const ProblemStore &store, const std::string &path) { LpWriter(store, path).write(); }

}  // namespace zrnx::io
