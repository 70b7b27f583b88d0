// The game kit's random generators: a linear congruential generator (the dice puzzle's) and a
// Mersenne Twister (MT19937) seeded through the 69069 generator, as the 1998 reference code does.
#pragma once

#include <cstdint>

void kitLcgSeed(std::uint32_t seed);
std::uint32_t kitLcgRand();

void kitMtSeed(std::uint32_t seed);
// A number from 0 to n - 1; 0 for n of 0 or below. Unseeded, it seeds with 4357 first.
std::uint32_t kitMtRand(std::int32_t n);
