/*
 * Reads and writes basis files, solution files (CSV, printable, binary, and a "C name value" text
 * form) and saved binary problems. Each written solution comes from solution(), which picks a
 * current integer solution, then an LP one, and otherwise fails. Each loaded solution goes through
 * loadSolution, which computes slacks and stamps the results with the store's version. Binary
 * files go through BinOut and BinIn, and BinIn checks every count against the bytes left. Readers
 * build their results in locals and touch the Problem only after the whole file is accepted.
 * Column names in files resolve through columnByName, which also accepts "C<k>" for unnamed
 * columns.
 */
#include "io/solfiles.hpp"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "core/catable.hpp"
#include "core/error.hpp"
#include "core/results.hpp"
#include "io/textio.hpp"
#include "zrnx.h"

namespace zrnx::io {

namespace {

// Bounds at or beyond this magnitude count as infinite; the printable writer shows them as inf and
// -inf.
constexpr double kInf = ZRNX_INFINITY;

// The solution that the solution files show: the integer one when the last
// solve (or a load) gave one, else the LP one.
struct SolView {
  // True when x and slack are the integer solution, which has no duals.
  bool mip = false;
  // Pointers into p.results. dual and dj are both null when there are no duals.
  const std::vector<double> *x = nullptr, *slack = nullptr, *dual = nullptr, *dj = nullptr;
};

bool current(const Problem &p) {
  // Results count as current when their version matches the store's, or when the solve-status
  // attribute is not "unstarted".
  if (p.results.version == p.store.version) return true;
  return p.attrib(*findCa(ca::kSolveStatus)).i != kSolveUnstarted;
}

SolView solution(const Problem &p) {
  const SolveResults &r = p.results;
  const size_t n = static_cast<size_t>(p.store.ncols()), m = static_cast<size_t>(p.store.nrows());
  SolView v;
  // Sizes are checked against the current dimensions, so a vector of another size is never
  // indexed.
  if (current(p) && r.haveMip && r.mipx.size() == n && r.mipslack.size() == m) {
    v.mip = true;
    v.x = &r.mipx;
    v.slack = &r.mipslack;
    return v;
  }
  if (current(p) && r.haveLp && r.x.size() == n && r.slack.size() == m) {
    v.x = &r.x;
    v.slack = &r.slack;
    // Duals are offered only with an LP solution, and only when both dual vectors fit.
    if (r.haveDuals && r.dual.size() == m && r.dj.size() == n) {
      v.dual = &r.dual;
      v.dj = &r.dj;
    }
    return v;
  }
  fail(kErrGeneric, "No solution is available to write: the problem has not been solved, or it has changed since");
}

std::string csvQuote(const std::string &s) {
  std::string o = "\"";
  for (char c : s) {
    // Embedded quotes are doubled: a"b becomes "a""b".
    if (c == '"') o += '"';
    o += c;
  }
  return o + "\"";
}

// Row activity is rhs minus slack: rhs 10 with slack 3 gives 7.
double activity(const ProblemStore &s, const SolView &v, int i) {
  return s.rhs[static_cast<size_t>(i)] - (*v.slack)[static_cast<size_t>(i)];
}

bool hasEntities(const ProblemStore &s) { return s.nentities() > 0 || s.nsets() > 0; }

// Makes x the problem's current solution, as a loaded solution would be.
void loadSolution(Problem &p, std::vector<double> x, const std::vector<double> *dual, const std::vector<double> *dj) {
  const ProblemStore &s = p.store;
  SolveResults &r = p.results;
  std::vector<double> slack(static_cast<size_t>(s.nrows()));
  // Slacks always come from x, never from the file.
  computeSlacks(s, x.data(), slack.data());
  // With integer entities or sets, x becomes the integer solution and the LP solution is left as
  // it was.
  if (hasEntities(s)) {
    r.haveMip = true;
    r.mipx = x;
    r.mipslack = slack;
  } else {
    r.clearSolution();
    r.haveLp = true;
    r.x = std::move(x);
    r.slack = std::move(slack);
    r.dual.assign(static_cast<size_t>(s.nrows()), 0.0);
    r.dj.assign(static_cast<size_t>(s.ncols()), 0.0);
    // Duals are taken only when both vectors are given; otherwise they stay zero-filled.
    r.haveDuals = dual && dj;
    if (r.haveDuals) {
      r.dual = *dual;
      r.dj = *dj;
    }
  }
  // Makes current() accept the loaded solution until the store changes.
  r.version = s.version;
}

// ---------------------------------------------------------------------------
// Binary files: little helpers that read bounds-checked and write plainly.

class BinOut {
 public:
  explicit BinOut(const std::string &path) : f_(path, true) {}
  template <class T>
  void put(T v) {
    f_.write(&v, sizeof v);
  }
  // A 32-bit length, then the bytes.
  void str(const std::string &s) {
    put<uint32_t>(static_cast<uint32_t>(s.size()));
    f_.write(s.data(), s.size());
  }
  template <class T>
  void vec(const std::vector<T> &v) {
    // A 64-bit element count, then the elements' raw bytes in host order.
    put<uint64_t>(v.size());
    if (!v.empty()) f_.write(v.data(), v.size() * sizeof(T));
  }
  void raw(const char *s, size_t n) { f_.write(s, n); }
  void close() { f_.close(); }

 private:
  OutFile f_;
};

class BinIn {
 public:
  // The whole file is read at once; pos_ is the read cursor.
  BinIn(const std::string &path) : path_(path), data_(readWholeFile(path, false)) {}
  [[noreturn]] void damaged(const char *what) {
    fail(kErrGeneric, "%s: the file is damaged or not of this kind (%s at byte %zu)", path_.c_str(), what, pos_);
  }
  void need(uint64_t bytes) {
    // Compares against the bytes left rather than adding to pos_, so even a huge count cannot
    // overflow.
    if (bytes > data_.size() - pos_) damaged("unexpected end");
  }
  // Room for n items of `each` bytes (no overflow for any n).
  void needItems(uint64_t n, size_t each) {
    // Divides instead of multiplying. For example, n = 2^62 items of 16 bytes would overflow as a
    // product but fails cleanly here.
    if (n > (data_.size() - pos_) / each) damaged("a count beyond the end");
  }
  template <class T>
  T get() {
    need(sizeof(T));
    T v;
    // memcpy, so values need no alignment in the buffer.
    std::memcpy(&v, data_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return v;
  }
  std::string str() {
    uint32_t n = get<uint32_t>();
    need(n);
    std::string s(data_.data() + pos_, n);
    pos_ += n;
    return s;
  }
  template <class T>
  std::vector<T> vec() {
    uint64_t n = get<uint64_t>();
    // Checked before the vector is allocated, so a damaged length cannot cause a huge allocation.
    if (n > (data_.size() - pos_) / sizeof(T)) damaged("a length beyond the end");
    std::vector<T> v(static_cast<size_t>(n));
    if (n) std::memcpy(v.data(), data_.data() + pos_, static_cast<size_t>(n) * sizeof(T));
    pos_ += static_cast<size_t>(n) * sizeof(T);
    return v;
  }
  bool magic(const char *m) {
    size_t n = std::strlen(m);
    // On a mismatch nothing is consumed.
    if (data_.size() - pos_ < n || std::memcmp(data_.data() + pos_, m, n) != 0) return false;
    pos_ += n;
    return true;
  }
  bool atEnd() const { return pos_ == data_.size(); }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  std::string data_;
  size_t pos_ = 0;
};

// Written in the writer's byte order; a reader with the other order sees the bytes reversed and
// rejects the file.
constexpr uint32_t kByteOrder = 0x01020304u;

}  // namespace

int columnByName(const ProblemStore &s, const std::string &name) {
  const NameTable &t = s.names(kNamesCol);
  int j = t.find(name);
  if (j >= 0) return j;
  // A name the column does not store may still be "C<digits>" for an unnamed column. For example,
  // "C12" gives 12 when column 12 has no stored name. The length limit keeps the digits within
  // what strtol returns without overflow.
  if (name.size() > 1 && name[0] == 'C' && name.find_first_not_of("0123456789", 1) == std::string::npos &&
      name.size() < 11) {
    long k = std::strtol(name.c_str() + 1, nullptr, 10);
    if (k < s.ncols() && t.raw(static_cast<int>(k)).empty()) return static_cast<int>(k);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Basis files

void writeBasis(const Problem &p, const std::string &path) {
  const ProblemStore &s = p.store;
  const SolveResults &r = p.results;
  const std::vector<int> *rs = nullptr, *cs = nullptr;
  // Prefers the basis of the last solve, then a loaded start basis; either must fit the current
  // dimensions.
  if (r.haveBasis && r.rowstat.size() == static_cast<size_t>(s.nrows()) &&
      r.colstat.size() == static_cast<size_t>(s.ncols())) {
    rs = &r.rowstat;
    cs = &r.colstat;
  } else if (r.haveStartBasis && r.startRowstat.size() == static_cast<size_t>(s.nrows()) &&
             r.startColstat.size() == static_cast<size_t>(s.ncols())) {
    rs = &r.startRowstat;
    cs = &r.startColstat;
  } else {
    fail(kErrGeneric, "No basis is available to write: the problem has no basis from a simplex solve or a load");
  }
  // Each basic column is paired with a nonbasic row, in index order.
  std::vector<int> basicCols, nonbasicRows;
  // XU and XL records pair one basic column with one nonbasic row. The two lists are paired in
  // index order: with columns 2 and 5 basic and rows 0 and 3 nonbasic, records go out for (2, 0)
  // and (5, 3).
  for (int j = 0; j < s.ncols(); ++j)
    if ((*cs)[static_cast<size_t>(j)] == kBasisBasic) basicCols.push_back(j);
  for (int i = 0; i < s.nrows(); ++i)
    if ((*rs)[static_cast<size_t>(i)] != kBasisBasic) nonbasicRows.push_back(i);
  if (basicCols.size() != nonbasicRows.size())
    fail(kErrGeneric, "The basis has %zu basic columns but %zu nonbasic rows: it cannot be written", basicCols.size(),
         nonbasicRows.size());
  const NameTable &rn = s.names(kNamesRow), &cn = s.names(kNamesCol);
  OutFile f(path);
  f << "NAME          " << s.probname << "\n";
  for (size_t k = 0; k < basicCols.size(); ++k) {
    int i = nonbasicRows[k];
    // A nonbasic row at its upper bound gives XU; any other nonbasic status gives XL.
    f << ((*rs)[static_cast<size_t>(i)] == kBasisUpper ? " XU " : " XL ") << cn.get(basicCols[k]) << "  " << rn.get(i)
      << "\n";
  }
  // Columns at their lower bound need no record, since that is the reader's default.
  for (int j = 0; j < s.ncols(); ++j)
    if ((*cs)[static_cast<size_t>(j)] == kBasisUpper) f << " UL " << cn.get(j) << "\n";
  f << "ENDATA\n";
  f.close();
}

void readBasis(Problem &p, const std::string &path) {
  const ProblemStore &s = p.store;
  std::string text = readWholeFile(path);
  Lines lines(text, path);
  std::string_view line;
  // Default: every row basic, every column at its lower bound (at its
  // upper one when it has no finite lower bound, superbasic when free).
  std::vector<int> rs(static_cast<size_t>(s.nrows()), kBasisBasic), cs(static_cast<size_t>(s.ncols()));
  // Default status for each column: at its lower bound when finite, else at its upper bound when
  // finite, else superbasic.
  for (int j = 0; j < s.ncols(); ++j) {
    size_t js = static_cast<size_t>(j);
    cs[js] = s.lb[js] > -kInf ? kBasisLower : s.ub[js] < kInf ? kBasisUpper : kBasisSuper;
  }
  bool ended = false;
  while (lines.next(line)) {
    if (trim(line).empty() || line[0] == '*') continue;
    auto t = splitBlanks(line);
    // A header line: NAME is skipped and ENDATA ends the file; any other header fails.
    if (line[0] != ' ' && line[0] != '\t') {
      std::string kw = upper(t[0]);
      if (kw == "NAME") continue;
      if (kw == "ENDATA") {
        ended = true;
        break;
      }
      failAt(path, lines.number(), "Unknown section '%s'", std::string(t[0]).c_str());
    }
    std::string ty = upper(t[0]);
    auto col = [&](std::string_view n) {
      int j = columnByName(s, std::string(n));
      if (j < 0) failAt(path, lines.number(), "Unknown column '%s'", std::string(n).c_str());
      return static_cast<size_t>(j);
    };
    if (ty == "XU" || ty == "XL") {
      if (t.size() != 3) failAt(path, lines.number(), "A %s record needs a column and a row", ty.c_str());
      size_t j = col(t[1]);
      int i = s.names(kNamesRow).find(t[2]);
      // Falls back to "R<digits>" for a row without a stored name, as columnByName does with
      // "C<digits>".
      if (i < 0 && t[2].size() > 1 && t[2][0] == 'R') {
        std::string n(t[2].substr(1));
        if (n.find_first_not_of("0123456789") == std::string::npos && n.size() < 10) {
          long k = std::strtol(n.c_str(), nullptr, 10);
          if (k < s.nrows() && s.names(kNamesRow).raw(static_cast<int>(k)).empty()) i = static_cast<int>(k);
        }
      }
      if (i < 0) failAt(path, lines.number(), "Unknown row '%s'", std::string(t[2]).c_str());
      // XU and XL make the column basic and put the row at its upper or lower bound.
      cs[j] = kBasisBasic;
      rs[static_cast<size_t>(i)] = ty == "XU" ? kBasisUpper : kBasisLower;
    } else if (ty == "UL" || ty == "LL") {
      if (t.size() != 2) failAt(path, lines.number(), "A %s record needs one column", ty.c_str());
      cs[col(t[1])] = ty == "UL" ? kBasisUpper : kBasisLower;
    } else {
      failAt(path, lines.number(), "Unknown basis record '%s'", std::string(t[0]).c_str());
    }
  }
  if (!ended) failAt(path, lines.number(), "The file ends without ENDATA");
  // The basis is kept as the start basis, not as a solve result. Since rs and cs are locals, a
  // failure anywhere above leaves the problem unchanged.
  SolveResults &r = p.results;
  r.haveStartBasis = true;
  r.startRowstat = std::move(rs);
  r.startColstat = std::move(cs);
}

// ---------------------------------------------------------------------------
// Solution files

void writeSolCsv(const Problem &p, const std::string &path) {
  const ProblemStore &s = p.store;
  SolView v = solution(p);
  OutFile f(path);
  // Every line has seven fields. Column lines leave slack and dual empty, row lines leave the
  // reduced cost empty, and duals are empty when there are none.
  f << "kind,index,name,value,slack,dual,reduced_cost\n";
  for (int j = 0; j < s.ncols(); ++j) {
    size_t js = static_cast<size_t>(j);
    f << "C," << j << "," << csvQuote(s.names(kNamesCol).get(j)) << "," << fmtNum((*v.x)[js]) << ",,,";
    if (v.dj) f << fmtNum((*v.dj)[js]);
    f << "\n";
  }
  for (int i = 0; i < s.nrows(); ++i) {
    size_t is = static_cast<size_t>(i);
    f << "R," << i << "," << csvQuote(s.names(kNamesRow).get(i)) << "," << fmtNum(activity(s, v, i)) << ","
      << fmtNum((*v.slack)[is]) << ",";
    if (v.dual) f << fmtNum((*v.dual)[is]);
    f << ",\n";
  }
  f.close();
}

void writePrtSol(const Problem &p, const std::string &path) {
  const ProblemStore &s = p.store;
  SolView v = solution(p);
  std::vector<double> xs(*v.x);
  // The objective is computed from a copy of the solution, not read from the results.
  double obj = objectiveValue(s, 0, xs.data());
  OutFile f(path);
  std::ostream &o = f.stream();
  // Infinite values print as inf or -inf; others print with 10 significant digits.
  auto val = [](double d) {
    std::ostringstream t;
    if (d >= kInf) t << "inf";
    else if (d <= -kInf) t << "-inf";
    else t << std::setprecision(10) << d;
    return t.str();
  };
  o << "Problem name:    " << s.probname << "\n";
  o << "Solution:        " << (v.mip ? "integer" : "linear relaxation or continuous") << "\n";
  o << "Objective value: " << std::setprecision(15) << obj << (s.sense < 0 ? "  (maximised)" : "  (minimised)")
    << "\n";
  o << "Rows:            " << s.nrows() << "\nColumns:         " << s.ncols() << "\n\n";
  o << "Rows\n";
  o << std::left << std::setw(8) << "Number" << std::setw(20) << "Name" << std::setw(5) << "Type" << std::right
    << std::setw(18) << "Activity" << std::setw(18) << "Slack" << std::setw(18) << "Lower" << std::setw(18)
    << "Upper" << std::setw(18) << "Dual" << "\n";
  for (int i = 0; i < s.nrows(); ++i) {
    size_t is = static_cast<size_t>(i);
    char t = s.rowtype[is];
    // Row limits are derived from the row type. For example, an R row with rhs 10 and range 4
    // shows lower 6 and upper 10; N rows show -inf and inf.
    double lo = t == 'G' || t == 'E' ? s.rhs[is] : t == 'R' ? s.rhs[is] - s.range[is] : -kInf;
    double up = t == 'L' || t == 'E' || t == 'R' ? s.rhs[is] : kInf;
    o << std::left << std::setw(8) << i << std::setw(20) << s.names(kNamesRow).get(i) << std::setw(5) << t
      << std::right << std::setw(18) << val(activity(s, v, i)) << std::setw(18) << val((*v.slack)[is])
      << std::setw(18) << val(lo) << std::setw(18) << val(up) << std::setw(18)
      << (v.dual ? val((*v.dual)[is]) : std::string("-")) << "\n";
  }
  o << "\nColumns\n";
  o << std::left << std::setw(8) << "Number" << std::setw(20) << "Name" << std::setw(5) << "Type" << std::right
    << std::setw(18) << "Value" << std::setw(18) << "Cost" << std::setw(18) << "Lower" << std::setw(18) << "Upper"
    << std::setw(18) << "Reduced cost" << "\n";
  for (int j = 0; j < s.ncols(); ++j) {
    size_t js = static_cast<size_t>(j);
    o << std::left << std::setw(8) << j << std::setw(20) << s.names(kNamesCol).get(j) << std::setw(5)
      << s.coltype[js] << std::right << std::setw(18) << val((*v.x)[js]) << std::setw(18)
      << val(s.objectives[0].coef[js]) << std::setw(18) << val(s.lb[js]) << std::setw(18) << val(s.ub[js])
      << std::setw(18) << (v.dj ? val((*v.dj)[js]) : std::string("-")) << "\n";
  }
  f.close();
}

// Binary solution file: see FORMATS.md.
void writeBinSol(const Problem &p, const std::string &path) {
  const ProblemStore &s = p.store;
  SolView v = solution(p);
  std::vector<double> xs(*v.x);
  BinOut o(path);
  // Layout: 8-byte tag, byte-order word, flags, column count, row count, objective value, then x
  // and slack, and dual and dj only when flag 2 is set.
  o.raw("ZRNXSOL1", 8);
  o.put<uint32_t>(kByteOrder);
  // Bit 1 marks an integer solution, and bit 2 marks duals.
  o.put<uint32_t>((v.mip ? 1u : 0u) | (v.dual ? 2u : 0u));
  o.put<int32_t>(s.ncols());
  o.put<int32_t>(s.nrows());
  o.put<double>(objectiveValue(s, 0, xs.data()));
  o.vec(*v.x);
  o.vec(*v.slack);
  if (v.dual) {
    o.vec(*v.dual);
    o.vec(*v.dj);
  }
  o.close();
}

void readBinSol(Problem &p, const std::string &path) {
  const ProblemStore &s = p.store;
  BinIn in(path);
  if (!in.magic("ZRNXSOL1")) in.damaged("no solution file header");
  if (in.get<uint32_t>() != kByteOrder) in.damaged("another byte order");
  uint32_t flags = in.get<uint32_t>();
  int32_t n = in.get<int32_t>(), m = in.get<int32_t>();
  // A sound file for a problem of other dimensions gets its own message rather than "damaged".
  if (n != s.ncols() || m != s.nrows())
    fail(kErrGeneric, "%s: the solution has %d columns and %d rows, the problem %d columns and %d rows", path.c_str(),
         n, m, s.ncols(), s.nrows());
  // The stored objective value is skipped.
  in.get<double>();
  auto x = in.vec<double>();
  auto slack = in.vec<double>();
  std::vector<double> dual, dj;
  if (flags & 2u) {
    dual = in.vec<double>();
    dj = in.vec<double>();
  }
  // Every vector must have its expected length, and nothing may follow the last one.
  if (x.size() != static_cast<size_t>(n) || slack.size() != static_cast<size_t>(m) ||
      ((flags & 2u) && (dual.size() != static_cast<size_t>(m) || dj.size() != static_cast<size_t>(n))) || !in.atEnd())
    in.damaged("vectors of the wrong length");
  for (double d : x)
    if (std::isnan(d)) in.damaged("a value that is not a number");
  // Whether x becomes the integer or the LP solution depends on the problem's entities, through
  // loadSolution.
  loadSolution(p, std::move(x), (flags & 2u) ? &dual : nullptr, (flags & 2u) ? &dj : nullptr);
}

void writeSlxSol(const Problem &p, const std::string &path) {
  const ProblemStore &s = p.store;
  SolView v = solution(p);
  for (int j = 0; j < s.ncols(); ++j) {
    // Names are checked before the file is opened, since the reader splits each line on blanks.
    const std::string n = s.names(kNamesCol).get(j);
    if (n.empty() || n.find_first_of(" \t\r\n") != std::string::npos)
      fail(kErrGeneric, "The name '%s' of column %d cannot be written in this file format", n.c_str(), j);
  }
  OutFile f(path);
  f << "NAME " << s.probname << "\n";
  for (int j = 0; j < s.ncols(); ++j)
    f << "C " << s.names(kNamesCol).get(j) << " " << fmtNum((*v.x)[static_cast<size_t>(j)]) << "\n";
  f << "ENDATA\n";
  f.close();
}

void readSlxSol(Problem &p, const std::string &path) {
  const ProblemStore &s = p.store;
  std::string text = readWholeFile(path);
  Lines lines(text, path);
  std::string_view line;
  // Columns not listed get 0.
  std::vector<double> x(static_cast<size_t>(s.ncols()), 0.0);
  MipStart start;
  start.name = path;
  while (lines.next(line)) {
    std::string_view t0 = trim(line);
    // Lines are trimmed first, so records may be indented; '*' and '#' start comments.
    if (t0.empty() || t0[0] == '*' || t0[0] == '#') continue;
    auto t = splitBlanks(t0);
    std::string kw = upper(t[0]);
    if (kw == "NAME") continue;
    // ENDATA is optional: the end of the file ends the records too.
    if (kw == "ENDATA") break;
    if (kw != "C") failAt(path, lines.number(), "Unknown record '%s': expected C <name> <value>", std::string(t[0]).c_str());
    if (t.size() != 3) failAt(path, lines.number(), "Expected C <name> <value>");
    int j = columnByName(s, std::string(t[1]));
    if (j < 0) failAt(path, lines.number(), "Unknown column '%s'", std::string(t[1]).c_str());
    double v;
    if (!parseNumber(t[2], v)) failAt(path, lines.number(), "'%s' is not a number", std::string(t[2]).c_str());
    x[static_cast<size_t>(j)] = v;
    // The listed values also form a MIP start named after the file, which is kept only when the
    // problem has entities. A repeated column keeps its last value in x but appears twice in the
    // start.
    start.cols.push_back(j);
    start.vals.push_back(v);
  }
  loadSolution(p, std::move(x), nullptr, nullptr);
  if (hasEntities(s)) p.results.mipStarts.push_back(std::move(start));
}

// ---------------------------------------------------------------------------
// Saved problems: see FORMATS.md.

namespace {

void putQ(BinOut &o, const QMatrix &q) {
  // Each entry takes 16 bytes: two 32-bit indices and a double, which is the size getQ checks for.
  o.put<uint64_t>(q.size());
  for (const auto &[key, v] : q) {
    o.put<int32_t>(key.first);
    o.put<int32_t>(key.second);
    o.put<double>(v);
  }
}

void getQ(BinIn &in, std::vector<int> &a, std::vector<int> &b, std::vector<double> &v) {
  uint64_t n = in.get<uint64_t>();
  // The count is checked before the vectors are resized. Index and value checks are left to the
  // store calls that receive them.
  in.needItems(n, 16);
  a.resize(n);
  b.resize(n);
  v.resize(n);
  for (uint64_t k = 0; k < n; ++k) {
    a[k] = in.get<int32_t>();
    b[k] = in.get<int32_t>();
    v[k] = in.get<double>();
  }
}

}  // namespace

void saveProblem(const Problem &p, const std::string &path) {
  const ProblemStore &s = p.store;
  BinOut o(path);
  // The write order here is the exact order restoreProblem reads in.
  o.raw("ZRNXSAVE", 8);
  o.put<uint32_t>(kByteOrder);
  o.put<uint32_t>(1);  // format version
  o.str(s.probname);
  o.put<int32_t>(s.sense);
  o.vec(s.lb);
  o.vec(s.ub);
  o.vec(s.threshold);
  o.vec(s.coltype);
  o.vec(s.rowtype);
  o.vec(s.rhs);
  o.vec(s.range);
  for (int i = 0; i < s.nrows(); ++i) {
    const auto &r = s.rows[static_cast<size_t>(i)];
    // Per row: a count, then 12-byte (column, value) pairs, then the row's indicator column and
    // complement.
    o.put<uint64_t>(r.size());
    for (const MatEntry &e : r) {
      o.put<int32_t>(e.col);
      o.put<double>(e.val);
    }
    const Indicator &ind = s.indicators[static_cast<size_t>(i)];
    o.put<int32_t>(ind.col);
    o.put<int32_t>(ind.complement);
  }
  // Each objective takes at least 44 bytes: an 8-byte count, the constant, the priority and three
  // doubles. restoreProblem bounds the objective count with that figure.
  o.put<uint32_t>(static_cast<uint32_t>(s.objectives.size()));
  for (const Objective &ob : s.objectives) {
    o.vec(ob.coef);
    o.put<double>(ob.constant);
    o.put<int32_t>(ob.priority);
    o.put<double>(ob.weight);
    o.put<double>(ob.abstol);
    o.put<double>(ob.reltol);
  }
  putQ(o, s.qobj);
  o.put<uint32_t>(static_cast<uint32_t>(s.qrows.size()));
  for (const auto &[r, q] : s.qrows) {
    o.put<int32_t>(r);
    putQ(o, q);
  }
  o.put<uint32_t>(static_cast<uint32_t>(s.sets.size()));
  for (const SosSet &set : s.sets) {
    o.put<char>(set.type);
    o.vec(set.cols);
    o.vec(set.weights);
  }
  o.put<uint32_t>(static_cast<uint32_t>(s.gencons.size()));
  for (const GenCons &g : s.gencons) {
    o.put<int32_t>(g.type);
    o.put<int32_t>(g.resultant);
    o.vec(g.cols);
    o.vec(g.vals);
  }
  o.put<uint32_t>(static_cast<uint32_t>(s.pwls.size()));
  for (const PwlCons &w : s.pwls) {
    o.put<int32_t>(w.col);
    o.put<int32_t>(w.resultant);
    o.vec(w.x);
    o.vec(w.y);
  }
  for (int kind = kNamesRow; kind <= kNamesObj; ++kind) {
    const NameTable &t = s.names(kind);
    o.put<uint32_t>(static_cast<uint32_t>(t.size()));
    // Raw names are written, so default names stay empty.
    for (size_t k = 0; k < t.size(); ++k) o.str(t.raw(static_cast<int>(k)));
  }
  // Controls and attribute values of the solver list, by id.
  const auto &table = caTable();
  uint32_t count = 0;
  // Pointer-typed entries are left out. The count must be known first, because it is written
  // before the entries.
  for (const CaDef &d : table)
    if (d.list == CaList::Solver && d.type != CaType::Ptr) ++count;
  o.put<uint32_t>(count);
  for (size_t k = 0; k < table.size(); ++k) {
    const CaDef &d = table[k];
    if (d.list != CaList::Solver || d.type == CaType::Ptr) continue;
    o.put<int32_t>(d.id);
    const CaValue &v = p.values[k];
    // Tag 1: a double; tag 2: a string; tag 0: a 64-bit integer.
    if (d.type == CaType::Dbl) {
      o.put<uint8_t>(1);
      o.put<double>(v.d);
    } else if (d.type == CaType::Str) {
      o.put<uint8_t>(2);
      o.str(v.s);
    } else {
      o.put<uint8_t>(0);
      o.put<int64_t>(v.i);
    }
  }
  // The solution and basis, when they belong to the problem as it stands.
  const SolveResults &r = p.results;
  bool cur = current(p);
  // Results are saved only when current() accepts them for this store.
  bool lp = cur && r.haveLp, mip = cur && r.haveMip, basis = cur && r.haveBasis;
  // Bits 1 LP, 2 duals, 4 integer solution, 8 basis. The LP block always includes dual and dj.
  o.put<uint8_t>(static_cast<uint8_t>((lp ? 1 : 0) | (r.haveDuals && lp ? 2 : 0) | (mip ? 4 : 0) | (basis ? 8 : 0)));
  if (lp) {
    o.vec(r.x);
    o.vec(r.slack);
    o.vec(r.dual);
    o.vec(r.dj);
  }
  if (mip) {
    o.vec(r.mipx);
    o.vec(r.mipslack);
  }
  if (basis) {
    o.vec(r.rowstat);
    o.vec(r.colstat);
  }
  // The end marker lets the reader tell a cut-off file from a complete one.
  o.raw("ZRNXEND!", 8);
  o.close();
}

void restoreProblem(Problem &p, const std::string &path) {
  BinIn in(path);
  if (!in.magic("ZRNXSAVE")) in.damaged("no save file header");
  if (in.get<uint32_t>() != kByteOrder) in.damaged("another byte order");
  if (in.get<uint32_t>() != 1) in.damaged("an unknown format version");
  // Rebuilt through the store's checked calls, so a damaged file cannot
  // produce an inconsistent store.
  ProblemStore s;
  // Name uniqueness is off while the new store is built; the problem's own setting goes back on it
  // when committing.
  s.uniqueNames = false;
  std::string name = in.str();
  int32_t sense = in.get<int32_t>();
  auto lb = in.vec<double>(), ub = in.vec<double>(), thr = in.vec<double>();
  auto ctype = in.vec<char>();
  auto rtype = in.vec<char>();
  auto rhs = in.vec<double>(), range = in.vec<double>();
  size_t n = lb.size(), m = rtype.size();
  // Every column array must match lb's length, and every row array rtype's.
  if (ub.size() != n || thr.size() != n || ctype.size() != n || rhs.size() != m || range.size() != m)
    in.damaged("column or row arrays of different lengths");
  // Columns are created first, so the rows' column indices can be checked when the rows are added.
  s.addCols(static_cast<int>(n), 0, nullptr, nullptr, nullptr, nullptr, lb.data(), ub.data());
  std::vector<int64_t> start;
  std::vector<int> colind;
  std::vector<double> val;
  std::vector<int> indRow, indCol, indComp;
  // Rows are collected into start/colind/val arrays, where start ends with one extra entry giving
  // the total.
  for (size_t i = 0; i < m; ++i) {
    start.push_back(static_cast<int64_t>(colind.size()));
    uint64_t k = in.get<uint64_t>();
    // 12 bytes per entry: a 32-bit column and a double.
    in.needItems(k, 12);
    for (uint64_t e = 0; e < k; ++e) {
      colind.push_back(in.get<int32_t>());
      val.push_back(in.get<double>());
    }
    int32_t ic = in.get<int32_t>(), comp = in.get<int32_t>();
    if (comp != 0) {
      indRow.push_back(static_cast<int>(i));
      indCol.push_back(ic);
      indComp.push_back(comp);
    }
  }
  start.push_back(static_cast<int64_t>(colind.size()));
  s.addRows(static_cast<int>(m), static_cast<int64_t>(colind.size()), rtype.data(), rhs.data(), range.data(),
            start.data(), colind.data(), val.data());
  std::vector<int> all(n);
  for (size_t j = 0; j < n; ++j) all[j] = static_cast<int>(j);
  s.chgColType(static_cast<int>(n), all.data(), ctype.data());
  std::vector<char> L(n, 'L'), U(n, 'U');
  // Bounds are applied again after the types, so the saved bounds are the final ones.
  s.chgBounds(static_cast<int>(n), all.data(), L.data(), lb.data());
  s.chgBounds(static_cast<int>(n), all.data(), U.data(), ub.data());
  std::vector<int> tc;
  std::vector<double> tv;
  // Thresholds are set only for columns of types S, R and P.
  for (size_t j = 0; j < n; ++j)
    if (ctype[j] == 'S' || ctype[j] == 'R' || ctype[j] == 'P') {
      tc.push_back(static_cast<int>(j));
      tv.push_back(thr[j]);
    }
  s.chgThreshold(static_cast<int>(tc.size()), tc.data(), tv.data());
  s.setIndicators(static_cast<int>(indRow.size()), indRow.data(), indCol.data(), indComp.data());
  uint32_t nobj = in.get<uint32_t>();
  if (nobj == 0) in.damaged("no objective");
  // 44 is the smallest size an objective can take, so this bounds nobj before the loop.
  in.needItems(nobj, 44);
  for (uint32_t k = 0; k < nobj; ++k) {
    auto coef = in.vec<double>();
    if (coef.size() != n) in.damaged("objective of the wrong length");
    double constant = in.get<double>();
    int32_t priority = in.get<int32_t>();
    double weight = in.get<double>(), abstol = in.get<double>(), reltol = in.get<double>();
    int idx = 0;
    // Objective 0 already exists and is changed in place; the others are added.
    if (k == 0) {
      s.chgObj(0, static_cast<int>(n), all.data(), coef.data());
    } else {
      idx = s.addObj(static_cast<int>(n), all.data(), coef.data(), priority, weight);
    }
    int c = -1;
    double minus = -constant;
    // Index -1 addresses the objective constant, which is passed negated.
    s.chgObj(idx, 1, &c, &minus);
    // Checked before the settings are copied straight into the objective.
    if (std::isnan(abstol) || std::isnan(reltol) || std::isnan(weight)) in.damaged("an objective setting that is not a number");
    Objective &ob = s.objectives[static_cast<size_t>(idx)];
    ob.priority = priority;
    ob.weight = weight;
    ob.abstol = abstol;
    ob.reltol = reltol;
  }
  std::vector<int> qa, qb;
  std::vector<double> qv;
  getQ(in, qa, qb, qv);
  s.chgQObj(static_cast<int64_t>(qv.size()), qa.data(), qb.data(), qv.data());
  uint32_t nq = in.get<uint32_t>();
  for (uint32_t k = 0; k < nq; ++k) {
    int32_t row = in.get<int32_t>();
    getQ(in, qa, qb, qv);
    s.addQRow(row, static_cast<int64_t>(qv.size()), qa.data(), qb.data(), qv.data());
  }
  uint32_t nsets = in.get<uint32_t>();
  for (uint32_t k = 0; k < nsets; ++k) {
    char type = in.get<char>();
    auto cols = in.vec<int>();
    auto w = in.vec<double>();
    if (w.size() != cols.size()) in.damaged("set weights of the wrong length");
    int64_t st = 0;
    s.addSets(1, static_cast<int64_t>(cols.size()), &type, &st, cols.data(), w.data());
  }
  uint32_t ng = in.get<uint32_t>();
  for (uint32_t k = 0; k < ng; ++k) {
    int32_t type = in.get<int32_t>(), res = in.get<int32_t>();
    auto cols = in.vec<int>();
    auto vals = in.vec<double>();
    int64_t z = 0;
    s.addGenCons(1, static_cast<int64_t>(cols.size()), static_cast<int64_t>(vals.size()), &type, &res, &z,
                 cols.data(), &z, vals.data());
  }
  uint32_t np = in.get<uint32_t>();
  for (uint32_t k = 0; k < np; ++k) {
    int32_t col = in.get<int32_t>(), res = in.get<int32_t>();
    auto x = in.vec<double>();
    auto y = in.vec<double>();
    if (x.size() != y.size()) in.damaged("breakpoints of the wrong length");
    int64_t z = 0;
    s.addPwlCons(1, static_cast<int64_t>(x.size()), &col, &res, &z, x.data(), y.data());
  }
  // Each name list must have one entry per object of its kind.
  for (int kind = kNamesRow; kind <= kNamesObj; ++kind) {
    uint32_t cnt = in.get<uint32_t>();
    if (cnt != static_cast<uint32_t>(s.count(kind))) in.damaged("a name list of the wrong length");
    std::string buf;
    for (uint32_t k = 0; k < cnt; ++k) {
      std::string nm = in.str();
      // Names go to addNames zero-separated, so a zero byte would split one name into two.
      if (nm.find('\0') != std::string::npos) in.damaged("a name with a zero byte");
      buf += nm;
      buf.push_back('\0');
    }
    if (cnt > 0) s.addNames(kind, buf.data(), 0, static_cast<int>(cnt) - 1);
  }
  s.chgSense(sense);
  s.setProbName(name.c_str());

  // Starts from the current values, so ids this table does not know, or values whose type does not
  // match, leave their slot unchanged.
  std::vector<CaValue> values = p.values;
  uint32_t nca = in.get<uint32_t>();
  for (uint32_t k = 0; k < nca; ++k) {
    int32_t id = in.get<int32_t>();
    uint8_t ty = in.get<uint8_t>();
    CaValue v;
    if (ty == 0) v.i = in.get<int64_t>();
    else if (ty == 1) v.d = in.get<double>();
    else if (ty == 2) v.s = in.str();
    else in.damaged("an unknown value type");
    const CaDef *d = findCa(id);
    if (!d || d->list != CaList::Solver) continue;  // ids of other versions are skipped
    bool isDbl = d->type == CaType::Dbl, isStr = d->type == CaType::Str;
    if ((ty == 1) != isDbl || (ty == 2) != isStr || d->type == CaType::Ptr) continue;
    CaValue &slot = values[caIndex(d)];
    if (ty == 0) slot.i = v.i;
    else if (ty == 1) slot.d = v.d;
    else slot.s = v.s;
  }

  uint8_t have = in.get<uint8_t>();
  std::vector<double> x, slack, dual, dj, mipx, mipslack;
  std::vector<int> rowstat, colstat;
  if (have & 1) {
    x = in.vec<double>();
    slack = in.vec<double>();
    dual = in.vec<double>();
    dj = in.vec<double>();
    if (x.size() != n || slack.size() != m) in.damaged("a solution of the wrong length");
  }
  if (have & 4) {
    mipx = in.vec<double>();
    mipslack = in.vec<double>();
    if (mipx.size() != n || mipslack.size() != m) in.damaged("a solution of the wrong length");
  }
  if (have & 8) {
    rowstat = in.vec<int>();
    colstat = in.vec<int>();
    if (rowstat.size() != m || colstat.size() != n) in.damaged("a basis of the wrong length");
  }
  // The end marker must be present with nothing after it, or nothing is replaced.
  if (!in.magic("ZRNXEND!") || !in.atEnd()) in.damaged("no end marker");

  // All read: replace the problem's model, controls and results.
  bool unique = p.store.uniqueNames;
  // The problem's own name-uniqueness setting goes back on the new store.
  s.uniqueNames = unique;
  // Bumping past the old version makes anything stamped with the old store stale.
  s.version = p.store.version + 1;
  p.store = std::move(s);
  p.values = std::move(values);
  p.objSolveValues.clear();
  SolveResults &r = p.results;
  // Solutions, start basis and MIP starts of the old model are dropped before the saved results
  // are installed.
  r.clearSolution();
  r.haveStartBasis = false;
  r.startRowstat.clear();
  r.startColstat.clear();
  r.mipStarts.clear();
  r.haveLp = have & 1;
  r.haveDuals = (have & 2) != 0;
  r.x = std::move(x);
  r.slack = std::move(slack);
  r.dual = std::move(dual);
  r.dj = std::move(dj);
  r.haveMip = (have & 4) != 0;
  r.mipx = std::move(mipx);
  r.mipslack = std::move(mipslack);
  r.haveBasis = (have & 8) != 0;
  r.rowstat = std::move(rowstat);
  r.colstat = std::move(colstat);
  // Stamped with the new store's version, so current() accepts the restored solution.
  r.version = p.store.version;
}

}  // namespace zrnx::io
