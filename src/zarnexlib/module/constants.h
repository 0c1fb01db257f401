// The table of module constants.
#pragma once

#include <cstddef>

struct zrn_constant {
  const char *name;
  int kind;  // 0 int, 1 float
  double value;
};

extern const zrn_constant zrn_constants[];
extern const size_t zrn_num_constants;
