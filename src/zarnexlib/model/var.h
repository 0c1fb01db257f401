// The Python type zarnex.var: a decision variable.
//
// A variable is the object header plus one descriptor word (var_s.h).  The
// word packs the serial number, the codes of the common bounds, the flags of
// the side-map entries and the type; bounds that have no code, thresholds and
// user names live in the process-wide maps of zrn_py_env, keyed by serial.
#pragma once

#include <Python.h>

#include <cstdint>

#include "model/var_s.h"

extern PyTypeObject var_type;

// Checked on every operand of every operator: only classes made in Python
// (heap types) can derive from var, so other types are ruled out without a
// walk of their bases.
inline bool var_Check(PyObject *o) {
  PyTypeObject *t = Py_TYPE(o);
  return t == &var_type || ((t->tp_flags & Py_TPFLAGS_HEAPTYPE) != 0 && PyType_IsSubtype(t, &var_type));
}

// Layout of the descriptor word above the 52-bit serial.
constexpr int VAR_LBCODE_SHIFT = 52;  // 2 bits: 0 -> 0.0, 1 -> -inf, 2 -> 1.0, 3 -> map
constexpr int VAR_LBMAP_BIT = 54;
constexpr int VAR_UBCODE_SHIFT = 55;  // 2 bits: 0 -> +inf, 1 -> 0.0, 2 -> 1.0, 3 -> map
constexpr int VAR_UBMAP_BIT = 57;
constexpr int VAR_THRESHMAP_BIT = 58;
constexpr int VAR_NAMEMAP_BIT = 59;
constexpr int VAR_TYPE_SHIFT = 60;    // 3 bits: 0..5

// Bound that stands for infinity.
constexpr double ZRN_INFINITY = 1e20;

// Variable types.
enum zrn_vartype {
  ZRN_CONTINUOUS = 0,
  ZRN_BINARY = 1,
  ZRN_INTEGER = 2,
  ZRN_SEMICONTINUOUS = 3,
  ZRN_SEMIINTEGER = 4,
  ZRN_PARTIALLYINTEGER = 5
};

// The library's column type letters, by variable type.
constexpr char ZRN_VARTYPE_LETTERS[] = "CBISRP";
// Variable type of a column type letter; -1 for any other character.
inline int var_type_of_letter(char letter) {
  for (int t = 0; ZRN_VARTYPE_LETTERS[t] != '\0'; ++t)
    if (ZRN_VARTYPE_LETTERS[t] == letter) return t;
  return -1;
}

double var_getlb(const var_s *v);
double var_getub(const var_s *v);
double var_getthreshold(const var_s *v);
int var_gettype(const var_s *v);  // 0..5

// The setters store the value exactly as given (no rounding, no type rules;
// those belong to the attribute assignment).  Lower bounds at or below -1e20
// read back as -1e20, upper bounds at or above 1e20 as +1e20.  Each returns 0,
// or -1 with an exception set when the side map cannot store the value, in
// which case the variable is unchanged.  Callers that cannot fail may ignore
// the result.
int var_setlb(var_s *v, double lb);
int var_setub(var_s *v, double ub);
// -1e20 exactly leaves the threshold as it is.
int var_setthreshold(var_s *v, double threshold);
void var_settype(var_s *v, int t);  // t must be 0..5

// NEW reference: the stored name, or a str "C<serial>".  Null with
// InterfaceError "Internal error in variable name" if it cannot be made.
PyObject *var_getname(var_s *v);
// Stores name (a new reference is taken; no type check) in place of any
// previous one.  0, or -1 with an exception set.
int var_setname(var_s *v, PyObject *name);
// The name given to v (borrowed), or null when v goes by its default name
// "C<serial>".  Never raises.
PyObject *var_storedname(var_s *v);

// Bound validation shared by the constructor, problem.addVariable and bulk
// creation: a type outside 0..5 raises ModelError "Invalid variable type:
// should be one of zarnex.binary, zarnex.continuous, etc." and returns -1;
// for binary and integer types with lb <= ub, lb is rounded up and ub down.
int var_checkbounds(long long vartype, double *lb, double *ub);

// Reserves n consecutive serials under the variable counter lock and returns
// the first of them.
uint64_t var_reserve_serials(uint64_t n);

// NEW variable with the given serial and attributes, as the constructor
// makes it after validation (lb 0, ub 1e20, threshold -1e20 and type 0 touch
// no map).  Null with an exception set on failure.
var_s *var_create(uint64_t serial, double lb, double ub, double threshold, int vartype);
