// Readers and writers of problem files over the problem store.
//
// MPS (free and fixed form) with the sections for quadratic objectives
// (QUADOBJ, QMATRIX), quadratic rows (QCMATRIX), special ordered sets (SOS),
// indicator rows (INDICATORS) and ranges; and the LP format.  Every reader
// builds a new model aside and replaces the store's only when the whole file
// was read; bad input fails with "<file>:<line>: <what is wrong>".
#pragma once

#include <string>

#include "core/store.hpp"

namespace zrnx::io {

void readMps(ProblemStore &store, const std::string &path, bool fixed);
void writeMps(const ProblemStore &store, const std::string &path, bool fixed);

void readLp(ProblemStore &store, const std::string &path);
void writeLp(const ProblemStore &store, const std::string &path);

}  // namespace zrnx::io
