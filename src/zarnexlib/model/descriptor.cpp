/*
 * Reads and writes the bound and name fields of a descriptor word, storing values in the side maps
 * when a bound takes the map code or a name is given. When a map store fails, the word is left as
 * it was and -1 is returned with an error set.
 */
#include "model/descriptor.h"

#include "model/sidemaps.h"
#include "module/errors.h"

namespace zrn_word {

int map_failure(const void *map) {
  if (map == nullptr)
    PyErr_SetString(zpy_interf_exc, "The attribute maps of the zarnex module are not available");
  else
    PyErr_NoMemory();
  return -1;
}

double get_bound(uint64_t word, int code_shift, const double (&common)[3], const boundmap *map, uint64_t serial) {
  uint64_t code = (word >> code_shift) & MAP_CODE;
  return code == MAP_CODE ? boundmap_get(map, serial) : common[code];
}

int set_bound(uint64_t &word, int code_shift, int map_bit, uint64_t code, boundmap *map, uint64_t serial,
              double value) {
  const uint64_t code_mask = MAP_CODE << code_shift;
  if (code == MAP_CODE) {
    if (boundmap_set(map, serial, value) != 0) return map_failure(map);
    // The code bits are all set to 3, plus the map flag; e.g. the lower bound (shift 57, flag bit
    // 59) sets bits 57, 58 and 59.
    word |= code_mask | bit(map_bit);
    return 0;
  }
  // Leaving the map code drops the entry, so the map holds only the bounds that the word still
  // refers to.
  if (word & bit(map_bit)) boundmap_del(map, serial);
  word = (word & ~(code_mask | bit(map_bit))) | (code << code_shift);
  return 0;
}

int set_name(uint64_t &word, int map_bit, namemap *map, uint64_t serial, PyObject *name) {
  PyObject *old = (word & bit(map_bit)) ? namemap_get(map, serial) : nullptr;
  if (namemap_set(map, serial, Py_NewRef(name)) != 0) {
    // The store failed, so the reference taken for it is given back.
    Py_DECREF(name);
    return map_failure(map);
  }
  word |= bit(map_bit);
  // Released after the store: its destructor may run code that reads the name.
  Py_XDECREF(old);
  return 0;
}

}  // namespace zrn_word
