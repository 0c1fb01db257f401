// Directions files: the branching directives of a problem (core/dirs.hpp) as
// text, one column a line (format in FORMATS.md).
#pragma once

#include <string>
#include <vector>

#include "core/store.hpp"

namespace zrnx::io {

void writeDirs(const ProblemStore &s, const std::string &path);
// The directives of the file, checked against the store's columns; the store
// is not changed.
std::vector<BranchDir> readDirs(const ProblemStore &s, const std::string &path);

}  // namespace zrnx::io
