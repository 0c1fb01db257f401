/*
 * Writes a whole problem and its nonlinear data as text records, and reads such a file back into a
 * store. The writer builds the full text in memory and writes it in one call after opening the
 * file. The reader splits the text into blank-separated fields line by line, keeping the line
 * number for every error. readNlFile takes the sections in their fixed order, each headed by a
 * count, and passes every part through the store's own add and change calls or the formula checks.
 * The file must end with END and nothing after it.
 */
#include "nl/nlfile.hpp"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/error.hpp"
#include "io/textio.hpp"
#include "zrnx.h"

namespace zrnx::nl {

namespace {

// Written into the ZRNLPROB record; readNlFile rejects any other version.
constexpr int kFormatVersion = 1;
const int kNameKinds[] = {kNamesRow, kNamesCol, kNamesSet, kNamesPwl, kNamesGen, kNamesObj};

// ---- writing --------------------------------------------------------------------

std::string num(double v) {
  char buf[32];
  // Seventeen significant digits are enough for any double to read back as the same value, e.g.
  // 0.1 is written as 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string encodeName(const std::string &n) {
  // An empty name still needs a field, or the reader would lose its place; name() turns "=" back
  // into an empty string. A real name "=" cannot clash, since '=' is escaped below.
  if (n.empty()) return "=";
  std::string out;
  for (unsigned char ch : n) {
    // Blanks and control bytes would split or break the record, '%' starts an escape and '=' marks
    // the empty name; e.g. "a b" is written as "a%20b".
    if (ch <= ' ' || ch > '~' || ch == '%' || ch == '=') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", ch);
      out += buf;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

class Writer {
 public:
  std::ostringstream out;
  // A section header: its keyword and the count of records the reader then expects.
  void section(const char *kw, size_t n) { out << kw << ' ' << n << '\n'; }
};

}  // namespace

void writeNlFile(const ProblemStore &s, const NlData &d, const std::string &path) {
  Writer w;
  std::ostringstream &o = w.out;
  // A '#' line, which the reader skips.
  o << "# zarnex nonlinear problem file\n";
  o << "ZRNLPROB " << kFormatVersion << '\n';
  o << "NAME " << encodeName(s.probname) << '\n';
  o << "SENSE " << s.sense << '\n';
  const NameTable &cn = s.names(kNamesCol), &rn = s.names(kNamesRow), &sn = s.names(kNamesSet),
                  &gn = s.names(kNamesGen), &pn = s.names(kNamesPwl), &on = s.names(kNamesObj);
  // One C record per column: name, type letter, bounds and threshold.
  w.section("COLUMNS", static_cast<size_t>(s.ncols()));
  for (int j = 0; j < s.ncols(); ++j) {
    size_t u = static_cast<size_t>(j);
    o << "C " << encodeName(cn.raw(j)) << ' ' << s.coltype[u] << ' ' << num(s.lb[u]) << ' ' << num(s.ub[u]) << ' '
      << num(s.threshold[u]) << '\n';
  }
  w.section("ROWS", static_cast<size_t>(s.nrows()));
  for (int i = 0; i < s.nrows(); ++i) {
    size_t u = static_cast<size_t>(i);
    // The row's linear entries follow as a count and then column/value pairs.
    o << "R " << encodeName(rn.raw(i)) << ' ' << s.rowtype[u] << ' ' << num(s.rhs[u]) << ' ' << num(s.range[u]) << ' '
      << s.rows[u].size();
    for (const MatEntry &e : s.rows[u]) o << ' ' << e.col << ' ' << num(e.val);
    o << '\n';
  }
  w.section("OBJECTIVES", s.objectives.size());
  for (size_t k = 0; k < s.objectives.size(); ++k) {
    const Objective &ob = s.objectives[k];
    size_t nz = 0;
    // Only nonzero coefficients are written, so the count must match the pairs written below.
    for (double c : ob.coef) nz += c != 0.0;
    // An objective past the end of the name table gets an empty name, written as "=".
    o << "O " << encodeName(k < on.size() ? on.raw(static_cast<int>(k)) : std::string()) << ' ' << num(ob.constant)
      << ' ' << ob.priority << ' ' << num(ob.weight) << ' ' << num(ob.abstol) << ' ' << num(ob.reltol) << ' ' << nz;
    for (size_t j = 0; j < ob.coef.size(); ++j)
      if (ob.coef[j] != 0.0) o << ' ' << j << ' ' << num(ob.coef[j]);
    o << '\n';
  }
  w.section("QOBJ", s.qobj.size());
  for (const auto &[ij, v] : s.qobj) o << "Q " << ij.first << ' ' << ij.second << ' ' << num(v) << '\n';
  // The count is of elements across all rows, one QR record per element.
  w.section("QROWS", static_cast<size_t>(s.nqrowelems()));
  for (const auto &[r, q] : s.qrows)
    for (const auto &[ij, v] : q) o << "QR " << r << ' ' << ij.first << ' ' << ij.second << ' ' << num(v) << '\n';
  w.section("SETS", s.sets.size());
  for (size_t k = 0; k < s.sets.size(); ++k) {
    const SosSet &st = s.sets[k];
    o << "S " << encodeName(sn.raw(static_cast<int>(k))) << ' ' << st.type << ' ' << st.cols.size();
    for (size_t e = 0; e < st.cols.size(); ++e) o << ' ' << st.cols[e] << ' ' << num(st.weights[e]);
    o << '\n';
  }
  w.section("INDICATORS", static_cast<size_t>(s.nindicators()));
  for (int i = 0; i < s.nrows(); ++i) {
    const Indicator &ind = s.indicators[static_cast<size_t>(i)];
    // A complement of 0 marks a row without an indicator, so such rows get no record.
    if (ind.complement != 0) o << "I " << i << ' ' << ind.col << ' ' << ind.complement << '\n';
  }
  w.section("GENCONS", s.gencons.size());
  for (size_t k = 0; k < s.gencons.size(); ++k) {
    const GenCons &g = s.gencons[k];
    o << "G " << encodeName(gn.raw(static_cast<int>(k))) << ' ' << g.type << ' ' << g.resultant << ' ' << g.cols.size();
    for (int c : g.cols) o << ' ' << c;
    o << ' ' << g.vals.size();
    for (double v : g.vals) o << ' ' << num(v);
    o << '\n';
  }
  w.section("PWLS", s.pwls.size());
  for (size_t k = 0; k < s.pwls.size(); ++k) {
    const PwlCons &p = s.pwls[k];
    o << "P " << encodeName(pn.raw(static_cast<int>(k))) << ' ' << p.col << ' ' << p.resultant << ' ' << p.x.size();
    for (size_t e = 0; e < p.x.size(); ++e) o << ' ' << num(p.x[e]) << ' ' << num(p.y[e]);
    o << '\n';
  }
  // The section header needs the total first, so the coefficients are counted before they are
  // written.
  size_t ncoefs = 0;
  for (const auto &[r, cs] : d.rows) ncoefs += cs.size();
  w.section("COEFS", ncoefs);
  for (const auto &[r, cs] : d.rows)
    for (const NlCoef &c : cs) {
      o << "F " << r << ' ' << c.col << ' ' << num(c.factor) << ' ' << c.formula.type.size();
      for (size_t t = 0; t < c.formula.type.size(); ++t) o << ' ' << c.formula.type[t] << ' ' << num(c.formula.value[t]);
      o << '\n';
    }
  w.section("VARS", d.vars.size());
  for (const auto &[j, v] : d.vars)
    o << "V " << j << ' ' << v.detrow << ' ' << num(v.initstepbound) << ' ' << num(v.stepbound) << ' ' << num(v.penalty)
      << ' ' << num(v.damp) << ' ' << num(v.initial) << ' ' << num(v.value) << ' ' << v.tolset << ' ' << v.history << ' '
      << v.converged << ' ' << v.vartype << ' ' << v.delta << ' ' << v.penaltydelta << ' ' << v.updaterow << ' '
      << num(v.oldvalue) << '\n';
  w.section("ROWSTATUS", d.rowStatus.size());
  for (const auto &[r, st] : d.rowStatus) o << "RS " << r << ' ' << st << '\n';
  o << "END\n";

  // The file is opened only after the text is complete; a failure to open is reported as an
  // argument error naming the path.
  std::unique_ptr<io::OutFile> f;
  try {
    f = std::make_unique<io::OutFile>(path, true);
  } catch (const Error &) {
    fail(kErrArgument, "Cannot open file '%s' for writing", path.c_str());
  }
  const std::string text = o.str();
  f->write(text.data(), text.size());
  f->close();
}

// ---- reading --------------------------------------------------------------------------

namespace {

class Reader {
 public:
  Reader(const std::string &path, std::string text) : path_(path), text_(std::move(text)) {}

  // The line is that of the last record read, so errors point at the record being parsed.
  [[noreturn]] void bad(const std::string &what) const {
    fail(kErrArgument, "%s:%lld: %s", path_.c_str(), static_cast<long long>(line_), what.c_str());
  }

  // The next record's fields; false at the end of the text.
  bool next() {
    // Blank and comment lines also advance line_, so reported line numbers match the file's own.
    while (pos_ < text_.size()) {
      size_t e = text_.find('\n', pos_);
      if (e == std::string::npos) e = text_.size();
      std::string_view l(text_.data() + pos_, e - pos_);
      // On a last line without a newline, pos_ passes the end and the loop stops.
      pos_ = e + 1;
      ++line_;
      f_.clear();
      k_ = 0;
      size_t i = 0;
      while (i < l.size()) {
        while (i < l.size() && (l[i] == ' ' || l[i] == '\t' || l[i] == '\r')) ++i;
        size_t b = i;
        while (i < l.size() && l[i] != ' ' && l[i] != '\t' && l[i] != '\r') ++i;
        if (i > b) f_.emplace_back(l.substr(b, i - b));
      }
      // A line is a comment only when its first field starts with '#'.
      if (f_.empty() || f_[0][0] == '#') continue;
      return true;
    }
    f_.clear();
    return false;
  }

  void record(const char *kw) {
    if (!next()) bad(strf("the file ends where a %s record is expected", kw));
    if (f_[0] != kw) bad(strf("a %s record is expected, not '%s'", kw, std::string(f_[0]).c_str()));
    // Fields are then read from the one after the keyword.
    k_ = 1;
  }

  // Opens a section: its keyword and count.
  size_t section(const char *kw) {
    record(kw);
    // The count is checked and nothing may follow it on the header line.
    int64_t n = integer(0, INT32_MAX);
    done();
    return static_cast<size_t>(n);
  }

  std::string_view field() {
    if (k_ >= f_.size()) bad(strf("the %s record has too few fields", std::string(f_[0]).c_str()));
    return f_[k_++];
  }

  int64_t integer(int64_t lo, int64_t hi) {
    std::string s(field());
    errno = 0;
    char *end = nullptr;
    // The whole field must be a base-10 integer: errno catches overflow and *end catches trailing
    // text, so "12x" is rejected.
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || end == s.c_str() || *end) bad(strf("'%s' is not an integer", s.c_str()));
    if (v < lo || v > hi) bad(strf("%lld is outside %lld..%lld", v, static_cast<long long>(lo), static_cast<long long>(hi)));
    return v;
  }
  // The int form accepts the full 32-bit range.
  int integer() { return static_cast<int>(integer(INT32_MIN, INT32_MAX)); }

  double number() {
    std::string s(field());
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Infinities read by strtod pass, so infinite bounds survive; NaN is rejected.
    if (end == s.c_str() || *end || std::isnan(v)) bad(strf("'%s' is not a number", s.c_str()));
    return v;
  }

  char letter() {
    std::string_view s = field();
    if (s.size() != 1) bad(strf("'%s' is not a single letter", std::string(s).c_str()));
    return s[0];
  }

  std::string name() {
    std::string_view s = field();
    if (s == "=") return {};
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '%') {
        out += s[i];
        continue;
      }
      unsigned v = 0;
      // sscanf with %2x would accept a single hex digit such as "%4g", so both characters are also
      // checked with isxdigit; a '%' with fewer than two characters after it is rejected.
      if (i + 2 >= s.size() + 0 || std::sscanf(std::string(s.substr(i + 1, 2)).c_str(), "%2x", &v) != 1 ||
          !std::isxdigit(static_cast<unsigned char>(s[i + 1])) || !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
        bad(strf("the name '%s' has a bad %% escape", std::string(s).c_str()));
      out += static_cast<char>(v);
      // Skips the two hex digits just decoded, e.g. "a%20b" reads as "a b".
      i += 2;
    }
    return out;
  }

  void done() {
    // Extra fields are an error, not ignored, so a miscounted record does not pass.
    if (k_ < f_.size()) bad(strf("the %s record has more fields than expected", std::string(f_[0]).c_str()));
  }

  // Runs a store call; its failure is reported at this line.
  template <class F>
  void apply(F &&f) {
    try {
      f();
    } catch (const Error &e) {
      // The store's message is re-thrown with the file and line prefix.
      bad(e.what());
    }
  }

 private:
  std::string path_, text_;
  size_t pos_ = 0;
  int64_t line_ = 0;
  std::vector<std::string_view> f_;
  size_t k_ = 0;
};

// The file's text (bounded and interruptible like every file read).
std::string readAll(const std::string &path) {
  // Reports a missing or unreadable file plainly before the text is read.
  if (::access(path.c_str(), R_OK) != 0) fail(kErrArgument, "Cannot open file '%s' for reading", path.c_str());
  return io::readWholeFile(path);
}

void setNames(Reader &r, ProblemStore &s, int kind, const std::vector<std::string> &names) {
  // With no names there is nothing to add, and the index range would be 0..-1.
  if (names.empty()) return;
  std::string buf;
  for (const std::string &n : names) {
    buf += n;
    // addNames takes the names one after another, each ended by a NUL byte.
    buf += '\0';
  }
  r.apply([&] { s.addNames(kind, buf.data(), 0, static_cast<int>(names.size()) - 1); });
}

}  // namespace

void readNlFile(const std::string &path, ProblemStore &s, NlData &d, int nuserfuncs) {
  Reader r(path, readAll(path));
  // The store's setting is kept here and put back once the whole file has been read.
  const bool unique = s.uniqueNames;
  s.uniqueNames = false;  // the names are as the file has them
  r.record("ZRNLPROB");
  // The version field must equal kFormatVersion exactly.
  if (r.integer(0, INT32_MAX) != kFormatVersion) r.bad(strf("only version %d of the format is known", kFormatVersion));
  r.done();
  r.record("NAME");
  std::string probname = r.name();
  r.done();
  r.record("SENSE");
  int sense = r.integer();
  r.done();
  // Name and sense go to the store only once all three records have been parsed.
  r.apply([&] {
    s.setProbName(probname.c_str());
    s.chgSense(sense);
  });

  std::vector<std::string> names;
  // Columns are collected first and then added in one batch.
  size_t n = r.section("COLUMNS");
  std::vector<double> lb(n), ub(n), thr(n);
  std::vector<char> type(n);
  names.assign(n, {});
  for (size_t j = 0; j < n; ++j) {
    r.record("C");
    names[j] = r.name();
    type[j] = r.letter();
    lb[j] = r.number();
    ub[j] = r.number();
    thr[j] = r.number();
    r.done();
  }
  {
    int nc = static_cast<int>(n);
    std::vector<int> idx(n);
    for (size_t j = 0; j < n; ++j) idx[j] = static_cast<int>(j);
    std::vector<char> both(n, 'B');
    std::vector<int> lim;
    std::vector<double> limv;
    // Only types S, R and P take the threshold from the file; e.g. column 3 of type 'S' with
    // threshold 5 gives lim {3} and limv {5}.
    for (size_t j = 0; j < n; ++j)
      if (type[j] == 'S' || type[j] == 'R' || type[j] == 'P') {
        lim.push_back(static_cast<int>(j));
        limv.push_back(thr[j]);
      }
    r.apply([&] {
      // The columns are added without matrix entries; rows bring them later.
      s.addCols(nc, 0, nullptr, nullptr, nullptr, nullptr, lb.data(), ub.data());
      s.chgColType(nc, idx.data(), type.data());
      // A binary type resets the bounds: put the file's back.
      std::vector<int> cols;
      std::vector<char> which;
      std::vector<double> vals;
      for (size_t j = 0; j < n; ++j) {
        // Each column gets an 'L' and a 'U' entry, so both bounds are set again after the type
        // change.
        cols.insert(cols.end(), {idx[j], idx[j]});
        which.insert(which.end(), {'L', 'U'});
        vals.insert(vals.end(), {lb[j], ub[j]});
      }
      s.chgBounds(static_cast<int>(cols.size()), cols.data(), which.data(), vals.data());
      s.chgThreshold(static_cast<int>(lim.size()), lim.data(), limv.data());
    });
    // Names are set only once the objects exist, here and after every named section.
    setNames(r, s, kNamesCol, names);
  }

  n = r.section("ROWS");
  names.assign(n, {});
  for (size_t i = 0; i < n; ++i) {
    r.record("R");
    names[i] = r.name();
    char t = r.letter();
    double rhs = r.number(), range = r.number();
    int64_t k = r.integer(0, INT32_MAX);
    std::vector<int> cols;
    std::vector<double> vals;
    for (int64_t e = 0; e < k; ++e) {
      cols.push_back(r.integer());
      vals.push_back(r.number());
    }
    r.done();
    int64_t start = 0;
    // One row per call, so its entries start at offset 0.
    r.apply([&] { s.addRows(1, k, &t, &rhs, &range, &start, cols.data(), vals.data()); });
  }
  setNames(r, s, kNamesRow, names);

  n = r.section("OBJECTIVES");
  // Objective 0 is always present in a store, so an empty section cannot be stored.
  if (n == 0) r.bad("a problem has at least one objective");
  names.assign(n, {});
  for (size_t o = 0; o < n; ++o) {
    r.record("O");
    names[o] = r.name();
    double constant = r.number();
    int priority = r.integer();
    double weight = r.number(), abstol = r.number(), reltol = r.number();
    int64_t k = r.integer(0, INT32_MAX);
    std::vector<int> cols;
    std::vector<double> vals;
    for (int64_t e = 0; e < k; ++e) {
      cols.push_back(r.integer());
      vals.push_back(r.number());
    }
    r.done();
    cols.push_back(-1);  // column -1 sets the constant to minus the value
    vals.push_back(-constant);
    r.apply([&] {
      // A fresh store already has objective 0, which is changed; every later objective is added.
      if (o == 0)
        s.chgObj(0, static_cast<int>(cols.size()), cols.data(), vals.data());
      else
        s.addObj(static_cast<int>(cols.size()), cols.data(), vals.data(), priority, weight);
    });
    // After the store call, the file's priority, weight, tolerances and constant are written
    // directly to the objective.
    Objective &ob = s.objectives[o];
    ob.priority = priority;
    ob.weight = weight;
    ob.abstol = abstol;
    ob.reltol = reltol;
    ob.constant = constant;
  }
  setNames(r, s, kNamesObj, names);

  n = r.section("QOBJ");
  for (size_t q = 0; q < n; ++q) {
    r.record("Q");
    int i = r.integer(), j = r.integer();
    double v = r.number();
    r.done();
    // Each quadratic entry is one store call, so an error names its own line.
    r.apply([&] { s.chgQObj(1, &i, &j, &v); });
  }
  n = r.section("QROWS");
  for (size_t q = 0; q < n; ++q) {
    r.record("QR");
    int row = r.integer(), i = r.integer(), j = r.integer();
    double v = r.number();
    r.done();
    r.apply([&] { s.addQRow(row, 1, &i, &j, &v); });
  }

  n = r.section("SETS");
  names.assign(n, {});
  for (size_t k = 0; k < n; ++k) {
    r.record("S");
    names[k] = r.name();
    char t = r.letter();
    int64_t m = r.integer(0, INT32_MAX);
    std::vector<int> cols;
    std::vector<double> w;
    for (int64_t e = 0; e < m; ++e) {
      cols.push_back(r.integer());
      w.push_back(r.number());
    }
    r.done();
    int64_t start = 0;
    r.apply([&] { s.addSets(1, m, &t, &start, cols.data(), w.data()); });
  }
  setNames(r, s, kNamesSet, names);

  n = r.section("INDICATORS");
  for (size_t k = 0; k < n; ++k) {
    r.record("I");
    int row = r.integer(), col = r.integer(), comp = r.integer();
    r.done();
    // One indicator per call, taken from the record's row, column and complement.
    r.apply([&] { s.setIndicators(1, &row, &col, &comp); });
  }

  n = r.section("GENCONS");
  names.assign(n, {});
  for (size_t k = 0; k < n; ++k) {
    r.record("G");
    names[k] = r.name();
    int t = r.integer(), res = r.integer();
    int64_t nc = r.integer(0, INT32_MAX);
    std::vector<int> cols;
    for (int64_t e = 0; e < nc; ++e) cols.push_back(r.integer());
    int64_t nv = r.integer(0, INT32_MAX);
    std::vector<double> vals;
    for (int64_t e = 0; e < nv; ++e) vals.push_back(r.number());
    r.done();
    // Single constraint: its columns and values both start at offset 0.
    int64_t zero = 0;
    r.apply([&] { s.addGenCons(1, nc, nv, &t, &res, &zero, cols.data(), &zero, vals.data()); });
  }
  setNames(r, s, kNamesGen, names);

  n = r.section("PWLS");
  names.assign(n, {});
  for (size_t k = 0; k < n; ++k) {
    r.record("P");
    names[k] = r.name();
    int col = r.integer(), res = r.integer();
    int64_t m = r.integer(0, INT32_MAX);
    std::vector<double> x, y;
    for (int64_t e = 0; e < m; ++e) {
      x.push_back(r.number());
      y.push_back(r.number());
    }
    r.done();
    int64_t zero = 0;
    r.apply([&] { s.addPwlCons(1, m, &col, &res, &zero, x.data(), y.data()); });
  }
  setNames(r, s, kNamesPwl, names);

  // The formula checks use the problem's column count and the given number of user functions.
  FormulaLimits lim{s.ncols(), nuserfuncs};
  n = r.section("COEFS");
  for (size_t k = 0; k < n; ++k) {
    r.record("F");
    int row = r.integer(), col = r.integer();
    double factor = r.number();
    int64_t m = r.integer(0, INT32_MAX);
    std::vector<int> t;
    std::vector<double> v;
    for (int64_t e = 0; e < m; ++e) {
      t.push_back(r.integer());
      v.push_back(r.number());
    }
    r.done();
    // The row must exist; for the column only the upper end is checked here.
    if (row < 0 || row >= s.nrows()) r.bad(strf("row %d is not a row of the problem (it has %d rows)", row, s.nrows()));
    if (col >= s.ncols()) r.bad(strf("column %d is not a column of the problem (it has %d columns)", col, s.ncols()));
    if (!std::isfinite(factor)) r.bad("the factor is not a finite number");
    Formula f;
    // checkParsed validates the token list; its failure is reported at this record's line.
    r.apply([&] { f = checkParsed(t.data(), v.data(), static_cast<int>(m), lim); });
    // Coefficients of a row are kept in file order.
    d.rows[row].push_back(NlCoef{col, factor, std::move(f)});
  }

  n = r.section("VARS");
  for (size_t k = 0; k < n; ++k) {
    r.record("V");
    int col = r.integer();
    NlVar v;
    v.detrow = r.integer();
    v.initstepbound = r.number();
    v.stepbound = r.number();
    v.penalty = r.number();
    v.damp = r.number();
    v.initial = r.number();
    v.value = r.number();
    v.tolset = r.integer();
    v.history = r.integer();
    v.converged = r.integer();
    v.vartype = r.integer();
    v.delta = r.integer();
    v.penaltydelta = r.integer();
    v.updaterow = r.integer();
    v.oldvalue = r.number();
    r.done();
    if (col < 0 || col >= s.ncols()) r.bad(strf("column %d is not a column of the problem", col));
    // A detrow or updaterow of -1 is allowed; other values must name a row.
    if (v.detrow < -1 || v.detrow >= s.nrows()) r.bad(strf("row %d is not a row of the problem", v.detrow));
    if (v.updaterow < -1 || v.updaterow >= s.nrows()) r.bad(strf("row %d is not a row of the problem", v.updaterow));
    // A second V record for the same column is rejected.
    if (!d.vars.emplace(col, v).second) r.bad(strf("column %d has a second record", col));
  }

  n = r.section("ROWSTATUS");
  for (size_t k = 0; k < n; ++k) {
    r.record("RS");
    int row = r.integer(), st = r.integer();
    r.done();
    if (row < 0 || row >= s.nrows()) r.bad(strf("row %d is not a row of the problem", row));
    // A zero status is not stored, so only nonzero statuses are checked for duplicates.
    if (st != 0 && !d.rowStatus.emplace(row, st).second) r.bad(strf("row %d has a second status", row));
  }
  r.record("END");
  r.done();
  // Any record after END is an error.
  if (r.next()) r.bad("there is more after END");
  s.uniqueNames = unique;
}

}  // namespace zrnx::nl
