#include "table/engine/system/random_below.h"

#include <cstdlib>

int32_t RandomBelow(int32_t n) {
  if (n <= 0) return 0;
  const int64_t range = int64_t{RAND_MAX} + 1;
  const int64_t limit = range - range % n;  // the largest multiple of n the generator reaches
  int64_t draw;
  do {
    draw = std::rand();
  } while (draw >= limit);
  return static_cast<int32_t>(draw % n);
}
