// boundmap: the serial -> double attribute maps of variables and constraints
// (bounds and thresholds that do not fit in the descriptor word).
#include "model/sidemaps.h"

#include <tsl/robin_map.h>

#include <limits>

struct boundmap {
  tsl::robin_map<uint64_t, double> table;
};

boundmap *boundmap_new() { return new (std::nothrow) boundmap(); }

int boundmap_set(boundmap *m, uint64_t key, double value) {
  if (m == nullptr) return -1;
  try {
    m->table.insert_or_assign(key, value);
  } catch (...) {  // the table could not grow; the map is unchanged
    return -1;
  }
  return 0;
}

double boundmap_get(const boundmap *m, uint64_t key) {
  if (m == nullptr) return std::numeric_limits<double>::quiet_NaN();
  auto it = m->table.find(key);
  return it == m->table.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
}

int boundmap_has(const boundmap *m, uint64_t key) {
  return m != nullptr && m->table.find(key) != m->table.end() ? 1 : 0;
}

int boundmap_del(boundmap *m, uint64_t key) {
  if (m != nullptr) m->table.erase(key);
  return 0;
}

size_t boundmap_size(const boundmap *m) { return m == nullptr ? 0 : m->table.size(); }

void boundmap_free(boundmap **handle) {
  if (handle == nullptr) return;
  delete *handle;
  *handle = nullptr;
}
