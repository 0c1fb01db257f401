// The variable object's layout: the object header and one descriptor word.
// Kept apart from var.h so that the term maps can read serial numbers without
// depending on the rest of the variable type.
#pragma once

#include <Python.h>

#include <cstdint>

struct var_s {
  PyObject_HEAD
  uint64_t word;  // descriptor word (serial, bound codes, flags, type)
};

constexpr uint64_t VAR_SERIAL_MASK = (uint64_t{1} << 52) - 1;

inline uint64_t var_serial(const var_s *v) { return v->word & VAR_SERIAL_MASK; }
inline uint64_t var_serial(PyObject *v) { return var_serial(reinterpret_cast<const var_s *>(v)); }

// Term-map order: by serial number, compared as unsigned integers.
struct less_variable {
  bool operator()(const var_s *a, const var_s *b) const { return var_serial(a) < var_serial(b); }
};
