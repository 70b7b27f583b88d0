#include "platform/audio/envelope.h"

#include <algorithm>

namespace platform::audio {

int32_t Envelope::rate(int n) {
  n &= 0x7F;
  if (n == 0x7F) return 0;
  const int32_t r = int32_t(uint32_t(7 - (n & 3)) << 26) >> (n >> 2);
  return std::max(r, 1);
}

void Envelope::set(uint32_t word1, uint32_t word2) {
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

int64_t Envelope::apply(int64_t height, Curve curve, int32_t rate) {
  if (rate == 0) return height;
  switch (curve) {
    case kLinearIncrease: return height + rate;
    case kLinearDecrease: return height - rate;
    case kBentIncrease: return height + (height < 0x30000000 ? rate : rate >> 2);
    case kExponentialDecrease: return height - std::max<int64_t>(1, (height * rate) >> 30);
  }
  return height;
}

bool Envelope::step() {
  switch (phase_) {
    case kAttack: {
      const int64_t h = apply(height_, attackCurve_, attackRate_);
      height_ = int32_t(std::min<int64_t>(h, kMax));
      if (h >= kMax) phase_ = kDecay;
      break;
    }
    case kDecay: {
      const int64_t h = apply(height_, kExponentialDecrease, decayRate_);
      height_ = int32_t(std::max<int64_t>(h, sustainLevel_));
      if (h <= sustainLevel_) phase_ = kSustain;
      break;
    }
    case kSustain:
      height_ = int32_t(std::clamp<int64_t>(apply(height_, sustainCurve_, sustainRate_), 0, kMax));
      break;
    case kRelease: {
      const int64_t h = apply(height_, releaseCurve_, releaseRate_);
      height_ = int32_t(std::max<int64_t>(h, 0));
      if (h <= 0) phase_ = kOff;
      break;
    }
    case kOff: break;
  }
  return phase_ != kOff;
}

}  // namespace platform::audio
