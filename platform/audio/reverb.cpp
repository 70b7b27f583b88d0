#include "platform/audio/reverb.h"

#include <algorithm>

namespace platform::audio {
namespace {

constexpr int kCombBase[4] = {1116, 1188, 1277, 1356};
constexpr int kAllpassBase[2] = {556, 441};
constexpr int kStereoSpread = 23;
constexpr int kMaxCombLength = 1356 * 2 + kStereoSpread + 1;
constexpr int kMaxEcho = 128 * 256;
constexpr int32_t kLimit = 1 << 24;  // line contents stay far from overflow

// Per room type: comb lengths in 1/16 of the base lengths, comb feedback and damping in 1/32768.
struct Room {
  int scale;
  int32_t gain;
  int32_t damping;
};
constexpr Room kRooms[9] = {
    {8, 20000, 12000},   // room
    {6, 18000, 10000},   // small studio
    {10, 21000, 10000},  // medium studio
    {14, 23000, 9000},   // large studio
    {20, 27000, 8000},   // hall
    {32, 29000, 6000},   // space
    {0, 0, 0},           // echo
    {0, 0, 0},           // delay
    {4, 26000, 2000},    // pipe
};

// x * gain / 32768, rounded toward zero, so that a decaying signal reaches 0 instead of sticking at -1.
int32_t scale(int32_t x, int32_t gain) { return int32_t(int64_t(x) * gain / 32768); }

// One step of a damped feedback line: the low-passed output (damping of 32768) fed back at the gain.
int32_t feedback(int32_t out, int32_t& lowpass, int32_t damping, int32_t gain) {
  lowpass = scale(out, 32768 - damping) + scale(lowpass, damping);
  return scale(lowpass, gain);
}

}  // namespace

Reverb::Reverb() {
  for (int side = 0; side < 2; ++side) {
    for (Line& c : combs_[side]) c.buffer.assign(kMaxCombLength, 0);
    for (Line& a : allpasses_[side]) a.buffer.assign(kAllpassBase[0] + kStereoSpread + 1, 0);
    echo_[side].buffer.assign(kMaxEcho, 0);
  }
  configure();
}

void Reverb::setType(int type) {
  if (type == type_) return;
  type_ = type;
  configure();
  clear();
}

void Reverb::setParam(int delay, int feedback) {
  delay_ = std::clamp(delay, 0, 127);
  feedback_ = std::clamp(feedback, 0, 127);
  configure();
}

void Reverb::clear() {
  for (int side = 0; side < 2; ++side) {
    for (Line* l : {&combs_[side][0], &combs_[side][1], &combs_[side][2], &combs_[side][3], &allpasses_[side][0],
                    &allpasses_[side][1], &echo_[side]}) {
      std::fill(l->buffer.begin(), l->buffer.end(), 0);
      l->index = 0;
      l->lowpass = 0;
    }
  }
}

void Reverb::configure() {
  const bool room = type_ >= 0 && type_ <= kMaxType && kRooms[type_].scale > 0;
  const Room r = room ? kRooms[type_] : Room{8, 0, 0};
  combGain_ = r.gain;
  damping_ = r.damping;
  for (int side = 0; side < 2; ++side) {
    const int spread = side * kStereoSpread;
    for (int i = 0; i < kCombs; ++i) {
      Line& c = combs_[side][i];
      c.length = std::clamp(kCombBase[i] * r.scale / 16 + spread, 1, kMaxCombLength);
      c.index %= c.length;
    }
    for (int i = 0; i < kAllpasses; ++i) {
      Line& a = allpasses_[side][i];
      a.length = kAllpassBase[i] + spread;
      a.index %= a.length;
    }
    echo_[side].length = (delay_ + 1) * 256 - side * kStereoSpread;
    echo_[side].index %= echo_[side].length;
  }
}

int32_t Reverb::channel(int side, int32_t in) {
  if (type_ == 6 || type_ == 7) {
    // Echo: a damped feedback delay; delay: the same line without damping.
    Line& e = echo_[side];
    const int32_t out = e.buffer[e.index];
    const int32_t fed = feedback(out, e.lowpass, type_ == 6 ? 8000 : 0, feedback_ * 240);  // at most 0.93
    e.buffer[e.index] = std::clamp(in + fed, -kLimit, kLimit);
    e.index = (e.index + 1) % e.length;
    return out;
  }
  int32_t sum = 0;
  const int32_t x = in / 4;
  for (Line& c : combs_[side]) {
    const int32_t out = c.buffer[c.index];
    c.buffer[c.index] = std::clamp(x + feedback(out, c.lowpass, damping_, combGain_), -kLimit, kLimit);
    c.index = (c.index + 1) % c.length;
    sum += out;
  }
  for (Line& a : allpasses_[side]) {
    const int32_t buffered = a.buffer[a.index];
    const int32_t out = buffered - sum;
    a.buffer[a.index] = std::clamp(sum + buffered / 2, -kLimit, kLimit);
    a.index = (a.index + 1) % a.length;
    sum = out;
  }
  return sum;
}

void Reverb::process(const int32_t* input, int32_t* output, int frames, int volumeLeft, int volumeRight) {
  if (type_ < 0 || type_ > kMaxType) return;
  for (int i = 0; i < frames; ++i) {
    output[i * 2] += scale(channel(0, input[i * 2]), volumeLeft * 8);
    output[i * 2 + 1] += scale(channel(1, input[i * 2 + 1]), volumeRight * 8);
  }
}

}  // namespace platform::audio
