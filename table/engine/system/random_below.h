// A uniform random integer below a bound, from the C library generator that the games seed
// themselves (so a seeded match deals the same cards on every console that seeds alike).
#pragma once

#include <cstdint>

// A uniform integer in [0, n); 0 when n is not positive. Draws that would favour the low values
// (the generator's range is not a multiple of n) are rejected and drawn again.
int32_t RandomBelow(int32_t n);
