// File names of the C API's file functions (core/capi_io.cpp).
#pragma once

#include <initializer_list>
#include <string>

#include "core/problem.hpp"

namespace zrnx {

// Whether path names an existing regular file.
bool exists(const std::string &path);
// The extension of the last path component (with the dot, lower case), or "".
std::string extension(const std::string &path);
// A file name for writing: the given one (the problem name when empty), with
// `ext` appended when it has no extension.
std::string nameForWriting(const Problem &p, const char *filename, const char *ext);
// A file name for reading: the given one when it exists, else the name with
// one of the extensions appended.
std::string nameForReading(const Problem &p, const char *filename, std::initializer_list<const char *> exts);
// The save file of a problem to restore: probname when it is a file, else
// probname + ".svf".
std::string nameForRestoring(const char *probname);

}  // namespace zrnx
