// The tuner's method: the list of control settings it tries (core/tuner.hpp),
// and the method file that holds one (format in io/FORMATS.md).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zrnx {

struct TuneSetting {
  std::string name;                              // no blanks
  std::vector<std::pair<int, double>> controls;  // control id and value (integers as doubles)
};
using TuneMethod = std::vector<TuneSetting>;

// The built-in method: LP algorithms, presolve and scaling, then MIP
// heuristic effort and symmetry detection (see FORMATS.md for the list).
const TuneMethod &builtinTuneMethod();

// Whether a setting changes a control that matters to an LP solve; settings
// that change only MIP controls are skipped when an LP is tuned.
bool mattersToLp(const TuneSetting &s);

void writeTuneMethod(const TuneMethod &m, const std::string &path);
// Reads and checks a method file (known integer or double controls of the
// solver list, values within their ranges, names unique); throws on error.
TuneMethod readTuneMethod(const std::string &path);

}  // namespace zrnx
