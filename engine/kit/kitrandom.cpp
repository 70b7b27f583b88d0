// The game kit's random generators.
#include "engine/kit/kitrandom.h"

namespace {

// Keeps two independent generators, each with its own state for the whole program: a 31-bit linear
// congruential one, and a twister that renews 624 words at a time and hands out one per draw.
std::uint32_t gLcg = 0;

constexpr int kMtWords = 624;
constexpr int kMtShift = 397;
constexpr int kMtUnseeded = 625;
constexpr std::uint32_t kMtDefaultSeed = 4357;
constexpr std::uint32_t kMtMatrix[2] = {0, 0x9908B0DFu};

std::uint32_t gMt[kMtWords];
// 625 means never seeded, 624 a block that is used up; both make the next draw regenerate.
int gMtIndex = kMtUnseeded;

void Regenerate() {
  for (int k = 0; k < kMtWords; ++k) {
    const std::uint32_t y = (gMt[k] & 0x80000000u) | (gMt[(k + 1) % kMtWords] & 0x7FFFFFFFu);
    // Works in place: from k = 227 on, the word 397 ahead wraps round to one already renewed in
    // this pass.
    gMt[k] = gMt[(k + kMtShift) % kMtWords] ^ (y >> 1) ^ kMtMatrix[y & 1];
  }
  gMtIndex = 0;
}

}  // namespace

void kitLcgSeed(std::uint32_t seed) { gLcg = seed; }

std::uint32_t kitLcgRand() {
  gLcg = (gLcg * 1103515245u + 12345u) & 0x7FFFFFFFu;
  return gLcg;
}

void kitMtSeed(std::uint32_t s) {
  for (int i = 0; i < kMtWords; ++i) {
    gMt[i] = (s & 0xFFFF0000u) | ((69069u * s + 1u) >> 16);
    s = 69069u * (69069u * s + 1u) + 1u;
  }
  gMtIndex = kMtWords;
}

std::uint32_t kitMtRand(std::int32_t n) {
  // A range of no numbers has no answer; 0 keeps callers in range instead of dividing by zero.
  if (n <= 0) return 0;
  if (gMtIndex >= kMtWords) {
    if (gMtIndex == kMtUnseeded) kitMtSeed(kMtDefaultSeed);
    Regenerate();
  }
  std::uint32_t y = gMt[gMtIndex++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y % std::uint32_t(n);
}
