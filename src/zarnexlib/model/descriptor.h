// Fields shared by the descriptor words of variables and constraints: a
// two-bit code per bound for its common values (the fourth code means "in
// the side map", with a flag bit that says the map holds an entry) and a
// flag for a user-given name held in a name map.
#pragma once

#include <Python.h>

#include <cstdint>

struct boundmap;
struct namemap;

namespace zrn_word {

constexpr uint64_t bit(int n) { return uint64_t{1} << n; }

// The code that says "the value is in the side map".
constexpr uint64_t MAP_CODE = 3;

// Raised when a side map is missing (after module shutdown) or cannot grow;
// returns -1.
int map_failure(const void *map);

// The bound the code field at code_shift stands for: common[code] for codes
// 0 to 2, else the side map's entry for serial.
double get_bound(uint64_t word, int code_shift, const double (&common)[3], const boundmap *map, uint64_t serial);

// Stores value as code (one of 0..2, or MAP_CODE with the value in the map),
// dropping a map entry the old code needed.  0, or -1 with an error set and
// the word unchanged.
int set_bound(uint64_t &word, int code_shift, int map_bit, uint64_t code, boundmap *map, uint64_t serial,
              double value);

// Stores a user-given name (a new reference is taken) and sets the flag; the
// previous name is released after the store.  0, or -1 with an error set.
int set_name(uint64_t &word, int map_bit, namemap *map, uint64_t serial, PyObject *name);

}  // namespace zrn_word
