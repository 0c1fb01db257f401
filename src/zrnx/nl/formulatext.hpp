// Formulas as text: what the string forms of the formula calls read and
// write.
//
//   x * y ^ 2 + EXP(z) - 3 / x          MAX(x, y, 0.5)          -x * (y + 1)
//
// Operators + - * / ^ (^ binds tightest and to the right as in the token
// form), unary minus, brackets; numbers in any form strtod reads; a column
// by its name; a function by its name followed by its bracketed arguments,
// separated by commas: an internal function in any case (written back in
// upper case) or a registered user function by its exact name.  A negative
// constant is written as -3, or (-3) as the base of a power, and read back as
// one constant token, so that text written from tokens reads back as the same
// tokens.  Names are any run of characters other than blanks and
// + - * / ^ ( ) , that does not start with a digit or a point.
#pragma once

#include <string>

#include "core/store.hpp"
#include "nl/formula.hpp"
#include "nl/userfunc.hpp"

namespace zrnx::nl {

// The formula of `text` in parsed form; throws zrnx::Error naming the
// position at fault.
Formula parseText(const std::string &text, const ProblemStore &s, const UserFunctions &uf);

// The stored (parsed) formula as text.  Throws when a column's name cannot
// be written in a formula.
std::string formulaText(const Formula &f, const ProblemStore &s, const UserFunctions &uf);

}  // namespace zrnx::nl
