/*
 * Writes and reads branching-directive text files: a NAME line, one line per column with its name,
 * priority, direction, up and down values, then ENDATA. writeDirs first checks that each
 * directive's column name is one non-empty token without blanks, then writes the lines in the
 * store's order. readDirs parses each line against the store's columns and rejects unknown columns
 * and a second directive for the same column. It calls makeDirs once per line to check that
 * directive alone, so errors carry a line number, and then once on all collected directives to
 * build the result.
 */
#include "io/dirfiles.hpp"

#include <cmath>

#include "core/dirs.hpp"
#include "io/solfiles.hpp"
#include "io/textio.hpp"

namespace zrnx::io {

// All names are checked before the output file is opened, so a name that cannot be written fails
// without leaving a partial file behind.
void writeDirs(const ProblemStore &s, const std::string &path) {
  for (const BranchDir &d : s.dirs) {
    const std::string n = s.names(kNamesCol).get(d.col);
    if (n.empty() || n.find_first_of(" \t\r\n") != std::string::npos)
      fail(kErrGeneric, "The name '%s' of column %d cannot be written in this file format", n.c_str(), d.col);
  }
  OutFile f(path);
  f << "NAME " << s.probname << "\n";
  for (const BranchDir &d : s.dirs)
    f << s.names(kNamesCol).get(d.col) << " " << d.priority << " " << d.dir << " " << fmtNum(d.up) << " "
      << fmtNum(d.down) << "\n";
  f << "ENDATA\n";
  f.close();
}

std::vector<BranchDir> readDirs(const ProblemStore &s, const std::string &path) {
  std::string text = readWholeFile(path);
  Lines lines(text, path);
  std::string_view line;
  std::vector<int> cols, prio;
  std::vector<char> dir;
  std::vector<double> up, down;
  // Per column, the line of its directive; a nonzero entry means the column already has one, and
  // its line goes into the duplicate message.
  std::vector<int> lineOf(static_cast<size_t>(s.ncols()), 0);
  bool ended = false;
  while (lines.next(line)) {
    std::string_view t0 = trim(line);
    if (t0.empty() || t0[0] == '*' || t0[0] == '#') continue;
    auto t = splitBlanks(t0);
    std::string kw = upper(t[0]);
    // NAME is skipped only before the first directive; after that a line starting with NAME is
    // taken as a column name.
    if (kw == "NAME" && cols.empty()) continue;
    if (kw == "ENDATA") {
      ended = true;
      break;
    }
    if (t.size() < 2 || t.size() > 5)
      failAt(path, lines.number(), "Expected <column> <priority> [<direction> [<up> [<down>]]]");
    int j = columnByName(s, std::string(t[0]));
    if (j < 0) failAt(path, lines.number(), "Unknown column '%s'", std::string(t[0]).c_str());
    if (lineOf[static_cast<size_t>(j)])
      failAt(path, lines.number(), "Column '%s' has a directive already (line %d)", std::string(t[0]).c_str(),
             lineOf[static_cast<size_t>(j)]);
    lineOf[static_cast<size_t>(j)] = static_cast<int>(lines.number());
    double v[3] = {0.0, 0.0, 0.0};  // priority, up, down
    // Token positions of priority, up and down. For example, "x 3 U 2" gives v = {3, 2, 0}, and
    // any absent field stays 0.
    const size_t at[3] = {1, 3, 4};
    for (int k = 0; k < 3; ++k)
      if (at[k] < t.size() && !parseNumber(t[at[k]], v[k]))
        failAt(path, lines.number(), "'%s' is not a number", std::string(t[at[k]]).c_str());
    if (v[0] != std::floor(v[0]) || std::fabs(v[0]) > 1e9)
      failAt(path, lines.number(), "The priority '%s' is not an integer", std::string(t[1]).c_str());
    // With no direction token the direction is 'N'; a direction longer than one character becomes
    // '?', and makeDirs then checks it.
    char d = t.size() > 2 ? (t[2].size() == 1 ? t[2][0] : '?') : 'N';
    int p = static_cast<int>(v[0]);
    try {
      makeDirs(s, 1, &j, &p, &d, &v[1], &v[2]);  // the checks of one directive
    } catch (const Error &e) {
      failAt(path, lines.number(), "%s", e.what());
    }
    cols.push_back(j);
    prio.push_back(p);
    dir.push_back(d);
    up.push_back(v[1]);
    down.push_back(v[2]);
  }
  if (!ended) failAt(path, lines.number(), "The file ends without ENDATA");
  return makeDirs(s, static_cast<int>(cols.size()), cols.data(), prio.data(), dir.data(), up.data(), down.data());
}

}  // namespace zrnx::io
