/*
 * Unpacks the two ADSR words into the per-sample steps, curves and sustain level that
 * Envelope::step() then applies.
 */
#include "platform/audio/envelope.h"

#include <algorithm>

namespace platform::audio {

int32_t Envelope::rate(int n) {
  n &= 0x7F;
  if (n == 0x7F) return 0;
  // For n = 0x7E the shift leaves 0, so the minimum of 1 keeps the slowest rate moving.
  const int32_t r = int32_t(uint32_t(7 - (n & 3)) << 26) >> (n >> 2);
  return std::max(r, 1);
}

void Envelope::set(uint32_t word1, uint32_t word2) {
  // Bit 15, the curve, is shifted in too; rate() masks it off.
  attackRate_ = rate(int(word1 >> 8));
  attackCurve_ = (word1 & 0x8000) ? kBentIncrease : kLinearIncrease;
  decayRate_ = rate(int((word1 >> 4) & 0xF) << 2);
  sustainLevel_ = int32_t(((word1 & 0xF) + 1) << 26);
  sustainRate_ = rate(int(word2 >> 6));
  const bool exponential = word2 & 0x8000;
  if (word2 & 0x4000)
    sustainCurve_ = exponential ? kExponentialDecrease : kLinearDecrease;
  else
    sustainCurve_ = exponential ? kBentIncrease : kLinearIncrease;
  releaseRate_ = rate(int(word2 & 0x1F) << 2);
  releaseCurve_ = (word2 & 0x20) ? kExponentialDecrease : kLinearDecrease;
}

}  // namespace platform::audio
