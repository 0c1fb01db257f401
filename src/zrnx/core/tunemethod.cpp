/*
 * Supplies the tuner's settings: a fixed built-in method, a test for whether a setting touches any
 * control outside the MIP-only group, and writing and reading method files. A method file has an
 * optional METHOD line, then one line per setting (a name followed by control=value tokens), then
 * ENDMETHOD. Blank lines and lines starting with '*' or '#' are skipped. readTuneMethod checks
 * every token against the solver's control definitions and raises an error at the offending line.
 * writeTuneMethod writes this same layout.
 */
#include "core/tunemethod.hpp"

#include <cmath>

#include "core/catable.hpp"
#include "core/error.hpp"
#include "io/textio.hpp"

namespace zrnx {

namespace {

// Controls a setting may change: numeric solver controls, except the tuner's
// own and the time limit, which the tuner sets for each trial.
const CaDef &tunableControl(std::string_view name, const std::string &file, int64_t line) {
  // Only entries of the solver list whose kind is Control qualify; attributes and unknown names
  // fail at the given file line.
  const CaDef *d = findCaByName(name, CaList::Solver);
  if (!d || d->kind != CaKind::Control)
    io::failAt(file, line, "Unknown control '%s'", std::string(name).c_str());
  // String and pointer controls cannot hold a double value, and the tuner's own budget is excluded
  // together with the time limit.
  if (d->type == CaType::Str || d->type == CaType::Ptr || d->id == ca::kTimeLimit || d->id == ca::kTunerMaxTime)
    io::failAt(file, line, "Control %s cannot be part of a tuner setting", d->name);
  return *d;
}

// These are the controls counted as MIP-only; every other control counts as mattering to an LP.
bool isMipControl(int id) {
  switch (id) {
    case ca::kMipRelGap:
    case ca::kMipAbsGap:
    case ca::kIntFeasTol:
    case ca::kMaxNodes:
    case ca::kMipSolLimit:
    case ca::kHeuristicEffort:
    case ca::kMipDetectSymmetry:
      return true;
    default: return false;
  }
}

}  // namespace

// Built once on first call and shared by reference; settings keep the order listed here.
const TuneMethod &builtinTuneMethod() {
  static const TuneMethod m = {
      {"dual_simplex", {{ca::kLpAlgorithm, 2}}},
      {"primal_simplex", {{ca::kLpAlgorithm, 1}}},
      {"barrier", {{ca::kLpAlgorithm, 3}}},
      {"no_presolve", {{ca::kPresolve, 0}}},
      {"dual_simplex_no_presolve", {{ca::kLpAlgorithm, 2}, {ca::kPresolve, 0}}},
      {"no_scaling", {{ca::kScaling, 0}}},
      {"equilibration_scaling", {{ca::kScaling, 2}}},
      {"max_value_scaling", {{ca::kScaling, 4}}},
      {"no_heuristics", {{ca::kHeuristicEffort, 0.0}}},
      {"more_heuristics", {{ca::kHeuristicEffort, 0.2}}},
      {"much_more_heuristics", {{ca::kHeuristicEffort, 0.5}}},
      {"no_symmetry_detection", {{ca::kMipDetectSymmetry, 0}}},
      {"no_presolve_more_heuristics", {{ca::kPresolve, 0}, {ca::kHeuristicEffort, 0.2}}},
  };
  return m;
}

// A setting with no controls gives false, since the loop never finds a non-MIP control.
bool mattersToLp(const TuneSetting &s) {
  for (const auto &[id, v] : s.controls)
    if (!isMipControl(id)) return true;
  return false;
}

void writeTuneMethod(const TuneMethod &m, const std::string &path) {
  io::OutFile f(path);
  f << "METHOD\n";
  for (const TuneSetting &s : m) {
    f << s.name;
    for (const auto &[id, v] : s.controls) f << " " << findCa(id)->name << "=" << io::fmtNum(v);
    f << "\n";
  }
  f << "ENDMETHOD\n";
  f.close();
}

TuneMethod readTuneMethod(const std::string &path) {
  std::string text = io::readWholeFile(path);
  io::Lines lines(text, path);
  std::string_view line;
  TuneMethod m;
  bool ended = false;
  while (lines.next(line)) {
    std::string_view t0 = io::trim(line);
    // Comment and blank lines may appear anywhere, including before METHOD.
    if (t0.empty() || t0[0] == '*' || t0[0] == '#') continue;
    auto t = io::splitBlanks(t0);
    // Keywords are matched case-insensitively, but the setting name below keeps its original case.
    std::string kw = io::upper(t[0]);
    // METHOD is skipped only before the first setting; a later METHOD line, or one with extra
    // tokens, is read as a setting name.
    if (kw == "METHOD" && t.size() == 1 && m.empty()) continue;
    if (kw == "ENDMETHOD" && t.size() == 1) {
      ended = true;
      break;
    }
    // The first token is the name; the rest must all be control=value pairs, and a name alone
    // gives a setting with no controls.
    TuneSetting s{std::string(t[0]), {}};
    if (s.name.find('=') != std::string::npos)
      io::failAt(path, lines.number(), "A setting starts with its name, not with '%s'", s.name.c_str());
    for (const TuneSetting &o : m)
      if (o.name == s.name) io::failAt(path, lines.number(), "The setting '%s' is named twice", s.name.c_str());
    for (size_t k = 1; k < t.size(); ++k) {
      size_t eq = t[k].find('=');
      if (eq == std::string_view::npos)
        io::failAt(path, lines.number(), "Expected <control>=<value>, found '%s'", std::string(t[k]).c_str());
      const CaDef &d = tunableControl(t[k].substr(0, eq), path, lines.number());
      double v = 0.0;
      std::string_view val = t[k].substr(eq + 1);
      if (!io::parseNumber(val, v) || std::isnan(v))
        io::failAt(path, lines.number(), "'%s' is not a number", std::string(val).c_str());
      // Integer controls accept only whole values: "2.0" passes, "2.5" fails.
      if (d.type != CaType::Dbl && v != std::floor(v))
        io::failAt(path, lines.number(), "Control %s takes an integer, not %s", d.name, std::string(val).c_str());
      if (v < d.lo || v > d.hi)
        io::failAt(path, lines.number(), "The value %s is outside the range %.17g to %.17g of control %s",
                   std::string(val).c_str(), d.lo, d.hi, d.name);
      // Duplicate controls are checked within this setting only; separate settings may set the
      // same control.
      for (const auto &[id, old] : s.controls)
        if (id == d.id) io::failAt(path, lines.number(), "Control %s is set twice", d.name);
      s.controls.push_back({d.id, v});
    }
    m.push_back(std::move(s));
  }
  // Reaching end of input without ENDMETHOD fails even when settings were read; anything after
  // ENDMETHOD is never read.
  if (!ended) io::failAt(path, lines.number(), "The file ends without ENDMETHOD");
  if (m.empty()) io::failAt(path, lines.number(), "The method has no setting");
  return m;
}

}  // namespace zrnx
