// The Python type zarnex.constraint: lb <= body <= ub over any expression
// kind.  Like a variable it keeps a descriptor word (serial, bound codes and
// side-map flags); general bounds and user names live in the process-wide
// constraint maps of zrn_py_env, keyed by serial.
#pragma once

#include <Python.h>

#include <cstdint>

struct constraint_s {
  PyObject_HEAD
  uint64_t word;   // descriptor word
  PyObject *body;  // owned reference to the body expression, or null
};

extern PyTypeObject constraint_type;

// The type cannot be subclassed: one comparison decides.
inline bool constraint_Check(PyObject *o) { return Py_IS_TYPE(o, &constraint_type); }

// Layout of the constraint descriptor word.
constexpr uint64_t CON_SERIAL_MASK = (uint64_t{1} << 57) - 1;
constexpr int CON_LBCODE_SHIFT = 57;  // 2 bits: 0 -> -inf, 1 -> 0.0, 2 -> 1.0, 3 -> map
constexpr int CON_LBMAP_BIT = 59;
constexpr int CON_UBCODE_SHIFT = 60;  // 2 bits: 0 -> +inf, 1 -> 0.0, 2 -> 1.0, 3 -> map
constexpr int CON_UBMAP_BIT = 62;
constexpr int CON_NAMEMAP_BIT = 63;

inline uint64_t constraint_serial(const constraint_s *c) { return c->word & CON_SERIAL_MASK; }

// A constraint can be part of a reference cycle only through its body, and
// only when the body is an object of a type the collector knows (a
// nonlinear expression can hold user functions; any object can be assigned
// to the body); otherwise it stays out of the collector's lists, which
// spares its passes over every row of a large model.  Called whenever the
// body is set.
void constraint_settle_gc(constraint_s *c);

// NEW constraint with a fresh serial, free bounds (-1e20, +1e20) and no body.
// Null with an exception set on failure.
constraint_s *constraint_create();

double constraint_getlb(const constraint_s *c);
double constraint_getub(const constraint_s *c);
// 0, or -1 with an exception set when the side map cannot store the value
// (the bound is unchanged then).  Callers that cannot fail may ignore it.
int constraint_setlb(constraint_s *c, double lb);
int constraint_setub(constraint_s *c, double ub);

// NEW reference: the stored name, or a str "R<serial>".
PyObject *constraint_getname(constraint_s *c);
// Stores name (a new reference is taken) in place of any previous one.
// 0, or -1 with an exception set.
int constraint_setname(constraint_s *c, PyObject *name);
// The name given to c (borrowed), or null when c goes by its default name
// "R<serial>".  Never raises.
PyObject *constraint_storedname(constraint_s *c);
