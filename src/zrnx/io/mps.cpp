// MPS files, free and fixed form.
//
// Sections read: NAME, OBJSENSE (value on the same or the next line),
// OBJNAME, ROWS, COLUMNS (with integer markers), RHS, RANGES, BOUNDS
// (UP LO FX FR MI PL BV LI UI SC SI), SOS, QUADOBJ, QMATRIX, QSECTION,
// QCMATRIX, INDICATORS, ENDATA.  The first N row is the objective (or the
// one OBJNAME names); other N rows are kept as free rows.  Integer columns
// without an upper bound have none (no implicit bound of 1).  QUADOBJ and
// QSECTION list each off-diagonal pair once, QMATRIX and QCMATRIX twice.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "core/error.hpp"
#include "io/model.hpp"
#include "io/problemfiles.hpp"
#include "io/textio.hpp"
#include "zrnx.h"

namespace zrnx::io {

namespace {

// Bounds at or beyond this magnitude count as infinite. The reader stores it for free bounds; the
// writer compares against it to decide between MI, PL, FR and numbered bounds.
constexpr double kInf = ZRNX_INFINITY;

// The section of the line being read: header() sets it and data() dispatches on it, so a data line
// is read by the rules of the last header seen.
enum class Sec {
  None, ObjSense, ObjName, Rows, Columns, Rhs, Ranges, Bounds, Sos, QuadObj, QSection, QMatrix, QcMatrix, Indicators
};

// Fields of a fixed-form line: names at their columns (2-3, 5-12, 15-22,
// 40-47), numbers from their first column (25, 50) to the next blank, so a
// long number in field 4 is read whole when nothing follows it.
std::vector<std::string_view> fixedFields(std::string_view line) {
  // Trimmed text between the 1-based columns first and last, cut off at the line's end; empty when
  // the line stops before column first, e.g. a 10-character line gives columns 5-10 for field(5,
  // 12).
  auto field = [&](size_t first, size_t last) -> std::string_view {
    if (line.size() < first) return {};
    return trim(line.substr(first - 1, std::min(line.size(), last) - (first - 1)));
  };
  // Skips at most twelve leading blanks from column first, then takes everything up to the next
  // blank or tab. end receives the 0-based index just past the number, or first - 1 when the line
  // is too short.
  auto number = [&](size_t first, size_t &end) -> std::string_view {
    end = first - 1;
    if (line.size() < first) return {};
    size_t b = first - 1;
    while (b < line.size() && b < first + 11 && line[b] == ' ') ++b;
    size_t e = b;
    while (e < line.size() && line[e] != ' ' && line[e] != '\t') ++e;
    end = e;
    return line.substr(b, e - b);
  };
  std::vector<std::string_view> f;
  f.push_back(field(2, 3));
  f.push_back(field(5, 12));
  f.push_back(field(15, 22));
  size_t end4 = 0;
  f.push_back(number(25, end4));
  // Fields 5 and 6 are read only when field 4 ended before column 40. A 19-character number
  // starting at column 25 ends at index 43, so the rest of the line belongs to it.
  if (end4 < 39) {
    f.push_back(field(40, 47));
    size_t end6 = 0;
    f.push_back(number(50, end6));
  }
  // Empty fields are dropped, so a COLUMNS line with a blank type field yields column, row, value,
  // the same tokens splitBlanks gives for free form.
  std::vector<std::string_view> out;
  for (auto s : f)
    if (!s.empty()) out.push_back(s);
  return out;
}

class MpsReader {
 public:
  MpsReader(const std::string &path, bool fixed) : path_(path), fixed_(fixed) {}

  // The whole file is parsed into m_ before anything touches a store, so a failure at any line
  // leaves the caller's store as it was.
  ParsedModel read() {
    std::string text = readWholeFile(path_);
    Lines lines(text, path_);
    std::string_view line;
    bool ended = false;
    while (lines.next(line)) {
      line_ = lines.number();
      // Blank lines and lines starting with '*' are comments in both forms.
      if (trim(line).empty() || line[0] == '*') continue;
      // A line that starts in column 1 is a section header; data lines always start with a blank
      // or tab.
      if (line[0] != ' ' && line[0] != '\t') {
        // Reading stops at ENDATA, and whatever follows it is never looked at.
        if (header(line)) {
          ended = true;
          break;
        }
        continue;
      }
      auto tok = fixed_ ? fixedFields(line) : splitBlanks(line);
      if (tok.empty()) continue;
      data(tok);
    }
    if (!ended) failAt(path_, lines.number(), "The file ends without ENDATA");
    // Ranges and semi-continuous thresholds are settled only after every section is read. This
    // keeps the result independent of whether RHS comes before RANGES, or whether LO comes before
    // SC.
    finish();
    return std::move(m_);
  }

 private:
  std::string path_;
  bool fixed_;
  int64_t line_ = 0;
  ParsedModel m_;
  Sec sec_ = Sec::None;
  // Name given by OBJNAME. It is consulted only while ROWS is read, so it must come before that
  // section to choose the objective.
  std::string wantObj_;
  bool haveObj_ = false;
  bool intMarker_ = false;
  // Column of the previous COLUMNS line, so consecutive lines of one column skip the name lookup.
  int lastCol_ = -1;
  // Per column: whether a bound line set the lower bound explicitly, which decides whether a
  // negative UP frees the lower bound. It grows with each column that COLUMNS creates.
  std::vector<char> lbSet_;
  // Pending range value per row, parallel to the rows added in rowLine and turned into row bounds
  // by finish().
  std::vector<double> rng_;
  std::vector<char> hasRng_;
  // Row of the current QSECTION or QCMATRIX section; -1 stands for the objective.
  int qrow_ = -1;
  // Off-diagonal entries of a QMATRIX or QCMATRIX section, which holds the
  // whole matrix: (i, j) and (j, i) must both come, with the same value.
  struct Mirrored {
    double upper = 0.0, lower = 0.0;
    int64_t line = 0;
  };
  // Keyed by (smaller, larger) column index, so (i, j) and (j, i) land in one entry.
  std::map<std::pair<int, int>, Mirrored> mirrored_;
  std::unordered_map<std::string, int> setIndex_;

  // Fails with the current line number. Formats without a name end in "%s" and are passed "" so
  // that every call fits the two-argument form.
  [[noreturn]] void bad(const char *fmt, const std::string &a = {}, const std::string &b = {}) {
    failAt(path_, line_, fmt, a.c_str(), b.c_str());
  }

  double num(std::string_view t) {
    double v;
    if (!parseNumber(t, v)) bad("'%s' is not a number", std::string(t));
    return v;
  }

  // Row index, -1 for the objective row; unknown names fail.
  int row(std::string_view name) {
    // -1 for the objective row's name once it is known. Before the objective row appears, that
    // name is unknown like any other.
    if (haveObj_ && name == m_.objname) return -1;
    auto it = m_.rowIndex.find(std::string(name));
    if (it == m_.rowIndex.end()) bad("Unknown row '%s'", std::string(name));
    return it->second;
  }

  int col(std::string_view name) {
    auto it = m_.colIndex.find(std::string(name));
    if (it == m_.colIndex.end()) bad("Unknown column '%s'", std::string(name));
    return it->second;
  }

  bool isCol(std::string_view name) const { return m_.colIndex.count(std::string(name)) > 0; }

  // Case-insensitive; -1 means maximise, 1 minimise.
  void setSense(std::string_view t) {
    std::string u = upper(t);
    if (u == "MAX" || u == "MAXIMIZE" || u == "MAXIMISE")
      m_.sense = -1;
    else if (u == "MIN" || u == "MINIMIZE" || u == "MINIMISE")
      m_.sense = 1;
    else
      bad("Unknown objective sense '%s'", std::string(t));
  }

  // Returns true at ENDATA.
  bool header(std::string_view line) {
    // Any header, ENDATA included, first closes a pending QMATRIX or QCMATRIX section. It still
    // uses that section's sec_ and qrow_, so this call has to come before they change.
    endQuadSection();
    auto tok = splitBlanks(line);
    std::string kw = upper(tok[0]);
    // Everything after the keyword, trimmed, so a NAME with blanks in it is kept whole.
    auto rest = [&] { return trim(line.substr(tok[0].size())); };
    if (kw == "NAME") {
      m_.probname = std::string(rest());
      sec_ = Sec::None;
    } else if (kw == "OBJSENSE" || kw == "OBJSENS") {
      sec_ = Sec::ObjSense;
      if (tok.size() > 1) setSense(tok[1]);
    } else if (kw == "OBJNAME") {
      sec_ = Sec::ObjName;
      if (tok.size() > 1) wantObj_ = std::string(tok[1]);
    } else if (kw == "ROWS") {
      sec_ = Sec::Rows;
    } else if (kw == "COLUMNS") {
      sec_ = Sec::Columns;
    } else if (kw == "RHS") {
      sec_ = Sec::Rhs;
    } else if (kw == "RANGES") {
      sec_ = Sec::Ranges;
    } else if (kw == "BOUNDS") {
      sec_ = Sec::Bounds;
    } else if (kw == "SOS") {
      sec_ = Sec::Sos;
    } else if (kw == "QUADOBJ") {
      sec_ = Sec::QuadObj;
    } else if (kw == "QMATRIX") {
      sec_ = Sec::QMatrix;
    } else if (kw == "QSECTION") {
      // Like QUADOBJ (each off-diagonal pair once), for the objective (its
      // name or none) or for the row it names.
      std::string_view name = rest();
      // Both an empty name and the objective's name give -1, so both go to the quadratic
      // objective.
      qrow_ = name.empty() ? -1 : row(name);
      sec_ = Sec::QSection;
    } else if (kw == "QCMATRIX") {
      std::string_view name = rest();
      if (name.empty()) bad("QCMATRIX needs the name of its row%s", "");
      qrow_ = row(name);
      if (qrow_ < 0) bad("QCMATRIX names the objective row '%s'; use QUADOBJ or QMATRIX", std::string(name));
      sec_ = Sec::QcMatrix;
    } else if (kw == "INDICATORS") {
      sec_ = Sec::Indicators;
    } else if (kw == "ENDATA") {
      return true;
    } else {
      bad("Unknown section '%s'", std::string(tok[0]));
    }
    return false;
  }

  void need(const std::vector<std::string_view> &t, size_t lo, size_t hi, const char *what) {
    if (t.size() < lo || t.size() > hi) bad("Wrong number of fields in %s line", what);
  }

  void data(const std::vector<std::string_view> &t) {
    switch (sec_) {
      case Sec::None: bad("Data line outside of any section%s", ""); break;
      case Sec::ObjSense: setSense(t[0]); break;
      case Sec::ObjName: wantObj_ = std::string(t[0]); break;
      case Sec::Rows: rowLine(t); break;
      case Sec::Columns: columnLine(t); break;
      case Sec::Rhs:
      case Sec::Ranges: rhsLine(t); break;
      case Sec::Bounds: boundLine(t); break;
      case Sec::Sos: sosLine(t); break;
      case Sec::QuadObj:
      case Sec::QSection:
      case Sec::QMatrix:
      case Sec::QcMatrix: quadLine(t); break;
      case Sec::Indicators: indicatorLine(t); break;
    }
  }

  void rowLine(const std::vector<std::string_view> &t) {
    need(t, 2, 2, "a ROWS");
    std::string ty = upper(t[0]);
    std::string name(t[1]);
    if (ty.size() != 1 || !std::strchr("NLGE", ty[0])) bad("Unknown row type '%s'", std::string(t[0]));
    if (m_.rowIndex.count(name) || (haveObj_ && name == m_.objname)) bad("Row '%s' is defined twice", name);
    // The first N row, or the one OBJNAME names, becomes the objective and is not added as a row;
    // later N rows become free rows.
    if (ty[0] == 'N' && !haveObj_ && (wantObj_.empty() || wantObj_ == name)) {
      haveObj_ = true;
      m_.objname = name;
      return;
    }
    m_.addRow(name, ty[0]);
    // Keeps rng_ and hasRng_ the same length as the rows.
    rng_.push_back(0.0);
    hasRng_.push_back(0);
  }

  void columnLine(const std::vector<std::string_view> &t) {
    // Marker lines toggle integer mode; their first field is just a label.
    if (t.size() >= 3 && t[1] == "'MARKER'") {
      if (t[2] == "'INTORG'")
        intMarker_ = true;
      else if (t[2] == "'INTEND'")
        intMarker_ = false;
      else
        bad("Unknown marker '%s'", std::string(t[2]));
      return;
    }
    // A column name plus one or two (row, value) pairs.
    if (t.size() != 3 && t.size() != 5) bad("Wrong number of fields in a COLUMNS line%s", "");
    std::string name(t[0]);
    int j;
    if (lastCol_ >= 0 && m_.colnames[static_cast<size_t>(lastCol_)] == name) {
      j = lastCol_;
    } else {
      // A column that reappears after others reuses its index, so its coefficients add up.
      auto it = m_.colIndex.find(name);
      if (it != m_.colIndex.end()) {
        j = it->second;
      } else {
        j = m_.addCol(name);
        lbSet_.push_back(0);
        // The integer marker counts only when the column is first seen. A column first met outside
        // INTORG stays continuous.
        if (intMarker_) m_.coltype[static_cast<size_t>(j)] = 'I';
      }
      lastCol_ = j;
    }
    for (size_t k = 1; k + 1 < t.size(); k += 2) {
      int i = row(t[k]);
      double v = num(t[k + 1]);
      // Objective coefficients are summed: "x obj 3" on two lines gives 6. Zero matrix entries are
      // dropped.
      if (i < 0)
        m_.obj[static_cast<size_t>(j)] += v;
      else if (v != 0.0)
        m_.entries.push_back({i, j, v});
    }
  }

  void rhsLine(const std::vector<std::string_view> &t) {
    const char *what = sec_ == Sec::Rhs ? "an RHS" : "a RANGES";
    need(t, 2, 5, what);
    // An odd token count starts with the vector name, which is skipped. For example, "RHS r1 4 r2
    // 7" has five tokens, so k starts at 1 and the pairs are (r1, 4) and (r2, 7).
    size_t k = t.size() % 2;  // an odd count starts with the set name
    if (t.size() - k == 0) bad("Wrong number of fields in %s line", what);
    for (; k + 1 < t.size(); k += 2) {
      int i = row(t[k]);
      double v = num(t[k + 1]);
      if (sec_ == Sec::Rhs) {
        // An RHS on the objective row is the negated objective constant. Both this and a row's rhs
        // are assigned, so the last line for a row wins.
        if (i < 0)
          m_.objconst = -v;
        else
          m_.rhs[static_cast<size_t>(i)] = v;
      } else if (i >= 0) {
        // Ranges on the objective row are ignored.
        rng_[static_cast<size_t>(i)] = v;
        hasRng_[static_cast<size_t>(i)] = 1;
      }
    }
  }

  void boundLine(const std::vector<std::string_view> &t) {
    need(t, 2, 4, "a BOUNDS");
    std::string ty = upper(t[0]);
    static const char *const withValue[] = {"UP", "LO", "FX", "LI", "UI", "SI"};
    static const char *const noValue[] = {"FR", "MI", "PL"};
    static const char *const optValue[] = {"BV", "SC"};
    auto in = [&](const char *const *list, size_t n) {
      for (size_t k = 0; k < n; ++k)
        if (ty == list[k]) return true;
      return false;
    };
    // 0: the type needs a value; 1: it takes none; 2: the value is optional.
    int kind = in(withValue, 6) ? 0 : in(noValue, 3) ? 1 : in(optValue, 2) ? 2 : -1;
    if (kind < 0) bad("Unknown bound type '%s'", std::string(t[0]));
    std::string_view c, v;
    // Four fields are type, bound-set name, column and value. With three fields, the layout
    // depends on the kind. An optional-value type whose third field names a column is read as set
    // plus column, and otherwise as column plus value.
    if (t.size() == 4) {
      c = t[2];
      v = t[3];
    } else if (t.size() == 3) {
      if (kind == 1) {
        c = t[2];
      } else if (kind == 0) {
        c = t[1];
        v = t[2];
      } else if (isCol(t[2])) {
        c = t[2];
      } else {
        c = t[1];
        v = t[2];
      }
    } else {
      if (kind == 0) bad("Bound type '%s' needs a value", std::string(t[0]));
      c = t[1];
    }
    int j = col(c);
    size_t js = static_cast<size_t>(j);
    // A missing value reads as 0; BV and SC without a value do not use it.
    double val = v.empty() ? 0.0 : num(v);
    double &lb = m_.lb[js], &ub = m_.ub[js];
    char &type = m_.coltype[js];
    // UP x -5 on a column whose lower bound was never set gives bounds (-inf, -5). An earlier LO,
    // even LO 0, keeps the lower bound.
    auto setUpper = [&](double u) {
      ub = u;
      // A negative upper bound with the default lower bound frees the lower one.
      if (u < 0 && lb == 0.0 && !lbSet_[js]) lb = -kInf;
    };
    if (ty == "UP") {
      setUpper(val);
    } else if (ty == "LO") {
      lb = val;
      lbSet_[js] = 1;
    } else if (ty == "FX") {
      lb = ub = val;
      lbSet_[js] = 1;
    } else if (ty == "FR") {
      lb = -kInf;
      ub = kInf;
      lbSet_[js] = 1;
    } else if (ty == "MI") {
      lb = -kInf;
      lbSet_[js] = 1;
    } else if (ty == "PL") {
      ub = kInf;
    } else if (ty == "BV") {
      type = 'B';
      lb = 0.0;
      ub = 1.0;
      lbSet_[js] = 1;
    } else if (ty == "LI") {
      type = 'I';
      lb = val;
      lbSet_[js] = 1;
    } else if (ty == "UI") {
      type = 'I';
      setUpper(val);
    } else if (ty == "SC") {
      // SC on an integer column makes it semi-integer ('R'), otherwise semi-continuous ('S'). With
      // no value, the upper bound is infinite.
      type = type == 'I' ? 'R' : 'S';
      ub = v.empty() ? kInf : val;
    } else if (ty == "SI") {
      type = 'R';
      ub = val;
    }
  }

  void sosLine(const std::vector<std::string_view> &t) {
    std::string ty = upper(t[0]);
    // A header line "S1 SOS" or "S2 SOS", optionally followed by a name. Only named sets are
    // checked for duplicates.
    if ((ty == "S1" || ty == "S2") && t.size() >= 2 && upper(t[1]) == "SOS") {
      need(t, 2, 4, "an SOS header");
      ParsedModel::Set s;
      s.type = ty[1];
      if (t.size() >= 3) {
        s.name = std::string(t[2]);
        if (!setIndex_.emplace(s.name, static_cast<int>(m_.sets.size())).second)
          bad("Set '%s' is defined twice", s.name);
      }
      m_.sets.push_back(std::move(s));
      return;
    }
    // Member lines belong to the latest header.
    if (m_.sets.empty()) bad("Set member before the first set header%s", "");
    std::string_view c, w;
    if (t.size() == 2) {
      c = t[0];
      w = t[1];
    } else if (t.size() == 3) {
      c = t[1];
      w = t[2];
    } else if (t.size() == 1 && t[0].find(':') != std::string_view::npos) {
      size_t p = t[0].rfind(':');
      c = t[0].substr(0, p);
      w = t[0].substr(p + 1);
    } else {
      bad("Wrong number of fields in an SOS line%s", "");
    }
    ParsedModel::Set &s = m_.sets.back();
    s.cols.push_back(col(c));
    s.weights.push_back(num(w));
  }

  void quadLine(const std::vector<std::string_view> &t) {
    need(t, 3, 3, "a quadratic");
    // Both columns must already exist from COLUMNS.
    int i = col(t[0]), j = col(t[1]);
    double v = num(t[2]);
    if (sec_ == Sec::QuadObj || sec_ == Sec::QSection) {
      // One triangle: (i, j) stands for both Q[i][j] and Q[j][i].
      QMatrix &q = sec_ == Sec::QSection && qrow_ >= 0 ? m_.qrows[qrow_] : m_.qobj;
      addSym(q, i, j, v);
    } else if (i == j) {
      addSym(sec_ == Sec::QMatrix ? m_.qobj : m_.qrows[qrow_], i, i, v);
    } else {
      // In QMATRIX, "x y 2" and "y x 2" (with x before y) put 2 into both upper and lower.
      // endQuadSection then adds one entry of 2 for the pair. Repeats of either line are summed
      // into their side.
      Mirrored &e = mirrored_[{std::min(i, j), std::max(i, j)}];
      (i < j ? e.upper : e.lower) += v;
      // The last line of the pair is kept for the error message.
      e.line = line_;
    }
  }

  // The whole matrix of a QMATRIX or QCMATRIX section into the upper
  // triangle; an entry without its mirror image fails (the matrix is
  // symmetric, and a reader that took the one entry for the pair would
  // read a different problem).
  void endQuadSection() {
    // Nothing is pending after QUADOBJ, QSECTION or any non-matrix section.
    if (mirrored_.empty()) return;
    QMatrix &q = sec_ == Sec::QMatrix ? m_.qobj : m_.qrows[qrow_];
    for (const auto &[key, e] : mirrored_) {
      // Exact comparison: the two listed values must be equal.
      if (e.upper != e.lower) {
        line_ = e.line;
        const std::string a = m_.colnames[static_cast<size_t>(key.first)], b = m_.colnames[static_cast<size_t>(key.second)];
        failAt(path_, line_,
               "The matrix is not symmetric: entry (%s, %s) is %s but (%s, %s) is %s; QMATRIX and QCMATRIX hold both",
               a.c_str(), b.c_str(), fmtNum(e.upper).c_str(), b.c_str(), a.c_str(), fmtNum(e.lower).c_str());
      }
      // Only one value per pair goes in, since addSym treats (i, j) as both halves.
      addSym(q, key.first, key.second, e.upper);
    }
    mirrored_.clear();
  }

  void indicatorLine(const std::vector<std::string_view> &t) {
    need(t, 4, 4, "an INDICATORS");
    if (upper(t[0]) != "IF") bad("Unknown indicator type '%s'", std::string(t[0]));
    int i = row(t[1]);
    if (i < 0) bad("The objective row '%s' cannot have an indicator", std::string(t[1]));
    int j = col(t[2]);
    double v = num(t[3]);
    // An indicator value of 1 is stored as complement 1, and 0 as -1.
    if (v != 0.0 && v != 1.0) bad("Indicator value '%s' is not 0 or 1", std::string(t[3]));
    m_.indicators.push_back({i, j, v == 1.0 ? 1 : -1});
  }

  void finish() {
    // Ranges as the format defines them, into rhs - range <= row <= rhs.
    for (size_t i = 0; i < m_.rowtype.size(); ++i) {
      if (!hasRng_[i]) continue;
      double r = rng_[i], a = std::fabs(r);
      char &ty = m_.rowtype[i];
      double &rhs = m_.rhs[i];
      // For an L row, rhs stays the upper limit and the row becomes rhs - |R| <= row <= rhs.
      if (ty == 'L') {
        ty = 'R';
      } else if (ty == 'G') {
        ty = 'R';
        // For a G row, the original rhs becomes the lower limit: rhs 4 with R = -3 gives rhs 7 and
        // range 3, that is 4 <= row <= 7.
        rhs = a >= kInf ? kInf : rhs + a;
      } else if (ty == 'E') {
        // An E row with R = 0 stays an equality. With R < 0, the original rhs becomes the upper
        // limit.
        if (r == 0.0) continue;
        ty = 'R';
        if (r > 0) rhs = a >= kInf ? kInf : rhs + a;
      } else {
        continue;  // free rows ignore ranges
      }
      // The stored range is always the magnitude |R|.
      m_.range[i] = a;
    }
    // Semi-continuous lower bounds are the thresholds.
    for (size_t j = 0; j < m_.coltype.size(); ++j)
      if (m_.coltype[j] == 'S' || m_.coltype[j] == 'R') {
        // The lower bound read for a semi-continuous column is its threshold, and the lower bound
        // becomes 0. For example, SC x 10 with LO x 2 gives threshold 2, bounds [0, 10].
        m_.threshold[j] = m_.lb[j];
        m_.lb[j] = 0.0;
      }
  }
};

// ---------------------------------------------------------------------------
// Writing

bool freeName(std::string_view n) {
  // Free form splits on blanks, so a name must be non-empty and contain no whitespace.
  if (n.empty()) return false;
  for (char c : n)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return false;
  return true;
}

bool fixedName(std::string_view n) {
  // Fixed form reads names by column: at most 8 characters, inner blanks allowed, but no blank at
  // either end since those are trimmed away.
  if (n.empty() || n.size() > 8 || n.front() == ' ' || n.back() == ' ') return false;
  for (char c : n)
    if (c == '\t' || c == '\n' || c == '\r') return false;
  return true;
}

class MpsWriter {
 public:
  MpsWriter(const ProblemStore &s, const std::string &path, bool fixed) : s_(s), path_(path), fixed_(fixed) {}

  void write() {
    // Checked before the file is opened, so an inexpressible model leaves no partial file.
    checkWritable(s_, "MPS");
    // namesForWriting throws when a name breaks this form's rule or two names are equal.
    auto valid = fixed_ ? fixedName : freeName;
    rows_ = namesForWriting(s_, kNamesRow, "row", valid);
    cols_ = namesForWriting(s_, kNamesCol, "column", valid);
    sets_ = namesForWriting(s_, kNamesSet, "set", valid);
    obj_ = objectiveRowName(s_, rows_);
    if (!valid(obj_))
      fail(kErrGeneric, "The objective name '%s' cannot be written in this file format", obj_.c_str());

    OutFile f(path_);
    std::ostream &o = f.stream();
    // In fixed form, the problem name starts at column 15.
    o << "NAME" << (fixed_ ? "          " : " ") << s_.probname << "\n";
    if (s_.sense < 0) o << "OBJSENSE\n    MAX\n";
    o << "ROWS\n";
    // The objective goes out as the first N row, which is the row the reader takes as the
    // objective.
    line(o, "N", obj_);
    for (int i = 0; i < s_.nrows(); ++i) {
      char t = s_.rowtype[static_cast<size_t>(i)];
      // A range row is written as L with its range under RANGES; the reader's finish() turns that
      // back into rhs - range <= row <= rhs.
      line(o, std::string(1, t == 'R' ? 'L' : t), rows_[static_cast<size_t>(i)]);
    }

    // Columns from the row-wise matrix.
    int n = s_.ncols();
    // Transposes the row-wise matrix. In bycol, MatEntry.col holds the row index, as used when
    // each entry is written.
    std::vector<std::vector<MatEntry>> bycol(static_cast<size_t>(n));
    for (int i = 0; i < s_.nrows(); ++i)
      for (const MatEntry &e : s_.rows[static_cast<size_t>(i)]) bycol[static_cast<size_t>(e.col)].push_back({i, e.val});
    o << "COLUMNS\n";
    bool inInt = false;
    int marker = 0;
    const auto &c0 = s_.objectives[0].coef;
    for (int j = 0; j < n; ++j) {
      char t = s_.coltype[static_cast<size_t>(j)];
      bool isInt = t == 'I' || t == 'B';
      // INTORG and INTEND markers are written wherever integrality changes between neighbouring
      // columns. Binaries count as integer.
      if (isInt != inInt) {
        std::string mk = "MARKER" + std::to_string(marker++);
        if (fixed_)
          o << "    " << pad(mk, 8) << "  'MARKER'                 " << (isInt ? "'INTORG'" : "'INTEND'") << "\n";
        else
          o << "    " << mk << "  'MARKER'  " << (isInt ? "'INTORG'" : "'INTEND'") << "\n";
        inInt = isInt;
      }
      const std::string &cn = cols_[static_cast<size_t>(j)];
      double c = c0[static_cast<size_t>(j)];
      // A zero cost is still written for a column with no entries, because the reader creates
      // columns only from COLUMNS lines.
      if (c != 0.0 || bycol[static_cast<size_t>(j)].empty()) line(o, "", cn, obj_, fmtNum(c));
      for (const MatEntry &e : bycol[static_cast<size_t>(j)])
        line(o, "", cn, rows_[static_cast<size_t>(e.col)], fmtNum(e.val));
    }
    // Closes a marker block that is still open after the last column.
    if (inInt)
      o << "    " << (fixed_ ? pad("MARKER" + std::to_string(marker), 8) : "MARKER" + std::to_string(marker))
        << (fixed_ ? "  'MARKER'                 'INTEND'\n" : "  'MARKER'  'INTEND'\n");

    o << "RHS\n";
    // Negated, matching the reader's objconst = -v.
    if (s_.objectives[0].constant != 0.0) line(o, "", "RHS", obj_, fmtNum(-s_.objectives[0].constant));
    for (int i = 0; i < s_.nrows(); ++i) {
      size_t is = static_cast<size_t>(i);
      // Zero right-hand sides, and those of free rows, are not written.
      if (s_.rowtype[is] != 'N' && s_.rhs[is] != 0.0) line(o, "", "RHS", rows_[is], fmtNum(s_.rhs[is]));
    }
    bool anyRange = false;
    for (int i = 0; i < s_.nrows(); ++i) {
      size_t is = static_cast<size_t>(i);
      if (s_.rowtype[is] != 'R') continue;
      if (!anyRange) o << "RANGES\n";
      anyRange = true;
      // The range is a magnitude on an L row, so the reader rebuilds the same interval.
      line(o, "", "RNG", rows_[is], fmtNum(s_.range[is]));
    }

    writeBounds(o);

    if (!s_.sets.empty()) {
      o << "SOS\n";
      for (int k = 0; k < s_.nsets(); ++k) {
        const SosSet &set = s_.sets[static_cast<size_t>(k)];
        const std::string &sn = sets_[static_cast<size_t>(k)];
        // A set header followed by members as "set column weight", the reader's three-field member
        // form.
        line(o, std::string("S") + set.type, "SOS", sn);
        for (size_t m = 0; m < set.cols.size(); ++m)
          line(o, "", sn, cols_[static_cast<size_t>(set.cols[m])], fmtNum(set.weights[m]));
      }
    }
    // qobj holds one entry per pair, which is what QUADOBJ lists.
    if (!s_.qobj.empty()) {
      o << "QUADOBJ\n";
      for (const auto &[key, v] : s_.qobj)
        line(o, "", cols_[static_cast<size_t>(key.first)], cols_[static_cast<size_t>(key.second)], fmtNum(v));
    }
    for (const auto &[r, q] : s_.qrows) {
      o << "QCMATRIX" << (fixed_ ? "   " : " ") << rows_[static_cast<size_t>(r)] << "\n";
      for (const auto &[key, v] : q) {
        const std::string &a = cols_[static_cast<size_t>(key.first)], &b = cols_[static_cast<size_t>(key.second)];
        line(o, "", a, b, fmtNum(v));
        // QCMATRIX lists both halves of each off-diagonal pair, as the reader's symmetry check
        // demands; the diagonal is listed once.
        if (key.first != key.second) line(o, "", b, a, fmtNum(v));
      }
    }
    if (s_.nindicators() > 0) {
      o << "INDICATORS\n";
      for (int i = 0; i < s_.nrows(); ++i) {
        const Indicator &ind = s_.indicators[static_cast<size_t>(i)];
        // Indicators are indexed by row, and complement 0 means the row has none.
        if (ind.complement == 0) continue;
        line(o, "IF", rows_[static_cast<size_t>(i)], cols_[static_cast<size_t>(ind.col)],
             ind.complement > 0 ? "1" : "0");
      }
    }
    o << "ENDATA\n";
    f.close();
  }

 private:
  const ProblemStore &s_;
  std::string path_;
  bool fixed_;
  std::vector<std::string> rows_, cols_, sets_;
  std::string obj_;

  // Left-justifies s and never truncates it.
  static std::string pad(const std::string &s, size_t w) { return s.size() >= w ? s : s + std::string(w - s.size(), ' '); }

  // One data line: type field, then up to three more fields.
  void line(std::ostream &o, const std::string &f1, const std::string &f2, const std::string &f3 = {},
            const std::string &f4 = {}) {
    if (fixed_) {
      // Fixed columns: type in 2-3, name in 5-12, field 3 in 15-22, and field 4 from column 25 on,
      // the positions fixedFields reads.
      std::string l = " " + pad(f1, 2) + " " + pad(f2, 8);
      if (!f3.empty() || !f4.empty()) l += "  " + pad(f3, 8);
      if (!f4.empty()) l += "  " + f4;
      while (!l.empty() && l.back() == ' ') l.pop_back();
      o << l << "\n";
    } else {
      // Free form: a three-character type field, then the names separated by two blanks; for
      // example, " UP BND  x  5".
      o << " " << (f1.empty() ? "   " : pad(f1, 3)) << f2;
      if (!f3.empty()) o << "  " << f3;
      if (!f4.empty()) o << "  " << f4;
      o << "\n";
    }
  }

  void bound(std::ostream &o, bool &header, const char *type, int j, const std::string &v = {}) {
    // The BOUNDS header is written only before the first bound.
    if (!header) o << "BOUNDS\n";
    header = true;
    line(o, type, "BND", cols_[static_cast<size_t>(j)], v);
  }

  void writeBounds(std::ostream &o) {
    bool header = false;
    for (int j = 0; j < s_.ncols(); ++j) {
      size_t js = static_cast<size_t>(j);
      char t = s_.coltype[js];
      double l = s_.lb[js], u = s_.ub[js];
      // BV must come first, because the reader's BV resets the bounds to [0, 1]. LO and UP follow
      // only where the column's bounds differ from that.
      if (t == 'B') {
        bound(o, header, "BV", j, "1");
        if (l != 0.0) bound(o, header, "LO", j, fmtNum(l));
        if (u != 1.0) bound(o, header, "UP", j, fmtNum(u));
        continue;
      }
      // The threshold goes out as LO after SC or SI; the reader moves that lower bound into the
      // threshold.
      if (t == 'S' || t == 'R') {
        bound(o, header, t == 'S' ? "SC" : "SI", j, fmtNum(u));
        if (s_.threshold[js] != 0.0) bound(o, header, "LO", j, fmtNum(s_.threshold[js]));
        continue;
      }
      bool li = l <= -kInf, ui = u >= kInf;
      // Equal finite bounds are written as a single FX.
      if (!li && !ui && l == u) {
        bound(o, header, "FX", j, fmtNum(l));
        continue;
      }
      if (li && ui) {
        bound(o, header, "FR", j);
        continue;
      }
      // An explicit LO is written for a nonzero lower bound, or for lower bound 0 with a negative
      // upper bound. Without it, UP -2 would free the lower bound on reading.
      if (li)
        bound(o, header, "MI", j);
      else if (l != 0.0 || u < 0.0)
        bound(o, header, "LO", j, fmtNum(l));
      // An integer column with no upper bound gets an explicit PL.
      if (!ui)
        bound(o, header, "UP", j, fmtNum(u));
      else if (t == 'I')
        bound(o, header, "PL", j);
    }
  }
};

}  // namespace

void readMps(ProblemStore &store, const std::string &path, bool fixed) {
  // The file is parsed completely before buildStore replaces the model.
  ParsedModel m = MpsReader(path, fixed).read();
  buildStore(store, m);
}

void writeMps(const ProblemStore &store, const std::string &path, bool fixed) {
  MpsWriter(store, path, fixed).write();
}

}  // namespace zrnx::io
