// Basis files, solution files and saved problems: the files that need more
// of a problem than its model (its solution, basis and controls).
#pragma once

#include <string>

#include "core/problem.hpp"

namespace zrnx::io {

// Column index by name: an explicit name, or the default name of an unnamed
// column ("C" + index); -1 when there is none.
int columnByName(const ProblemStore &s, const std::string &name);

// MPS basis form (XU, XL, UL, LL records).
void writeBasis(const Problem &p, const std::string &path);
void readBasis(Problem &p, const std::string &path);

// Solutions: comma-separated text, a printable report, the library's binary
// solution file and the "C name value" text form.
void writeSolCsv(const Problem &p, const std::string &path);
void writePrtSol(const Problem &p, const std::string &path);
void writeBinSol(const Problem &p, const std::string &path);
void readBinSol(Problem &p, const std::string &path);
void writeSlxSol(const Problem &p, const std::string &path);
void readSlxSol(Problem &p, const std::string &path);

// The whole problem with its controls, solution and basis.
void saveProblem(const Problem &p, const std::string &path);
void restoreProblem(Problem &p, const std::string &path);

}  // namespace zrnx::io
