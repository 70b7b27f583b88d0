// The SAS voice envelope from the two simple ADSR words. Height runs from 0 to 0x40000000 and
// steps once per output sample.
//   word 1: bit 15 attack curve (0 linear, 1 bent: a quarter of the rate above 3/4), bits 14-8
//           attack rate, bits 7-4 decay rate (exponential), bits 3-0 sustain level ((n+1)/16).
//   word 2: bit 15 sustain curve (0 linear, 1 bent or exponential), bit 14 sustain direction
//           (1 decrease), bits 12-6 sustain rate, bit 5 release curve (0 linear, 1 exponential),
//           bits 4-0 release rate.
// A 7-bit rate n steps by ((7 - (n & 3)) << 26) >> (n >> 2) a sample (at least 1); 0x7F never
// moves. Decay rate d counts as 7-bit rate 4d, release rate r as 4r. An exponential decrease
// steps by height * step / 2^30 (at least 1).
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform::audio {

class Envelope {
 public:
  static constexpr int32_t kMax = 0x40000000;
  enum Phase { kAttack, kDecay, kSustain, kRelease, kOff };
  enum Curve { kLinearIncrease, kLinearDecrease, kBentIncrease, kExponentialDecrease };

  static int32_t rate(int n);

  void set(uint32_t word1, uint32_t word2);
  void keyOn() {
    height_ = 0;
    phase_ = kAttack;
  }
  void keyOff() {
    if (phase_ != kOff) phase_ = kRelease;
  }
  // One sample's step; false once the release has reached 0. Inline: it runs for every sample of
  // every voice.
  inline bool step();
  int32_t height() const { return height_; }
  Phase phase() const { return phase_; }

 private:
  static inline int64_t apply(int64_t height, Curve curve, int32_t rate);

  int32_t attackRate_ = 0, decayRate_ = 0, sustainRate_ = 0, releaseRate_ = 0;
  Curve attackCurve_ = kLinearIncrease, sustainCurve_ = kLinearIncrease, releaseCurve_ = kLinearDecrease;
  int32_t sustainLevel_ = kMax;
  int32_t height_ = 0;
  Phase phase_ = kOff;
};

inline int64_t Envelope::apply(int64_t height, Curve curve, int32_t rate) {
  if (rate == 0) return height;
  switch (curve) {
    case kLinearIncrease: return height + rate;
    case kLinearDecrease: return height - rate;
    case kBentIncrease: return height + (height < 0x30000000 ? rate : rate >> 2);
    case kExponentialDecrease: return height - std::max<int64_t>(1, (height * rate) >> 30);
  }
  return height;
}

inline bool Envelope::step() {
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
