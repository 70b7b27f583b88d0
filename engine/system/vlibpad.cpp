// Pad decoding: edges, auto-repeat and the debounced analog directions.
#include "engine/system/vlibpad.h"

#include <cstring>

#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "platform/system/ctrl.h"

// Turns each frame's batch of pad samples into edge, repeat and debounced stick words.
// vlibPadFrameUpdate runs the chain once per frame: vlibPadUpdate reads the source into
// vlibPadState, StepRepeat advances the counters, and the result is copied to gPublished for
// vlibPadGetState and vlibPadRead. vlibPadInit must come first, with vlibModuleConfig already
// filled, since it takes the repeat times from there.
vlibPadStateRecord vlibPadState;

namespace {

constexpr int kMaxSamples = 64;
constexpr int kDirectionThreshold = 239;  // a direction reads above this

vlibPadPublished gPublished;
std::uint32_t gPrevious = 0;
std::uint32_t gRing[4];
int gRingPos = 0;

// The platform's buffered samples since the last read.
int PlatformSamples(vlibPadSample* samples, int max) {
  SceCtrlData data[kMaxSamples];
  int count = sceCtrlReadBufferPositive(data, max < kMaxSamples ? max : kMaxSamples);
  for (int i = 0; i < count; ++i) samples[i] = {data[i].Buttons, data[i].Lx, data[i].Ly};
  return count < 0 ? 0 : count;
}
vlibPadSource gSource = PlatformSamples;

// The strict comparison gives right from x 240 up and left from x 15 down; y works alike for down
// and up.
std::uint32_t RawDirections(std::uint8_t x, std::uint8_t y) {
  const int values[4] = {255 - y, x, y, 255 - x};  // up, right, down, left
  std::uint32_t nibble = 0;
  for (int k = 0; k < 4; ++k) {
    if (values[k] > kDirectionThreshold) nibble |= 1u << k;
  }
  return nibble;
}

// Needs this update's pressed and released words. With delay 20 and interval 5, a held bit repeats
// 20 updates after the press, then every 5. A delay of 0 never repeats, and an interval of 0
// repeats once.
void StepRepeat(std::uint32_t held) {
  for (int bit = 0; bit < 32; ++bit) {
    std::uint32_t mask = 1u << bit;
    std::uint8_t& counter = vlibPadState.repeatCounter[bit];
    if (vlibPadState.pressed & mask) {
      counter = vlibPadState.repeatDelay[bit];
    } else if (vlibPadState.released & mask) {
      counter = 0;
    } else if ((held & mask) && counter != 0 && --counter == 0) {
      counter = vlibPadState.repeatInterval[bit];
      vlibPadState.repeat |= mask;
    }
  }
}

}  // namespace

void vlibPadSetSource(vlibPadSource source) { gSource = source ? source : PlatformSamples; }

void vlibPadInit() {
  std::memset(&vlibPadState, 0, sizeof vlibPadState);
  gPrevious = 0;
  std::memset(gRing, 0, sizeof gRing);
  gRingPos = 0;
  vlibPadSetRepeat(vlibModuleConfig.padRepeatDelay, vlibModuleConfig.padRepeatInterval, 0);
  sceCtrlSetSamplingMode(1);  // analog
}

void vlibPadSetRepeat(int delay, int interval, std::uint32_t exclusionMask) {
  for (int bit = 0; bit < 32; ++bit) {
    if (exclusionMask & (1u << bit)) continue;
    vlibPadState.repeatDelay[bit] = static_cast<std::uint8_t>(delay);
    vlibPadState.repeatInterval[bit] = static_cast<std::uint8_t>(interval);
  }
}

void vlibPadUpdate() {
  vlibPadSample samples[kMaxSamples];
  int count = gSource(samples, kMaxSamples);
  if (count <= 0) return;
  if (count > kMaxSamples) count = kMaxSamples;
  std::uint32_t buttons = 0, sumX = 0, sumY = 0;
  for (int i = 0; i < count; ++i) {
    // Buttons are joined over the samples, so a tap shorter than a frame still counts.
    buttons |= samples[i].buttons;
    sumX += samples[i].analogX;
    sumY += samples[i].analogY;
  }
  vlibPadState.analogX = static_cast<std::uint8_t>(sumX / count);
  vlibPadState.analogY = static_cast<std::uint8_t>(sumY / count);

  gRing[gRingPos] = RawDirections(vlibPadState.analogX, vlibPadState.analogY);
  gRingPos = (gRingPos + 1) % 4;
  std::uint32_t all = gRing[0] & gRing[1] & gRing[2] & gRing[3];
  std::uint32_t any = gRing[0] | gRing[1] | gRing[2] | gRing[3];
  std::uint32_t previous = (gPrevious >> 24) & 0xfu;
  // A direction turns on after four updates in a row above the threshold and off after four in a
  // row without it; in between it keeps its previous state.
  std::uint32_t direction = (any & previous) | (all & ~previous & 0xfu);

  std::uint32_t held = buttons | (direction << 24);
  vlibPadState.held = held;
  vlibPadState.pressed = held & ~gPrevious;
  vlibPadState.released = gPrevious & ~held;
  vlibPadState.repeat = vlibPadState.pressed;
  gPrevious = held;
  StepRepeat(held);
}

vlibPadStateRecord* vlibPadGet() {
  // The bit is cleared in the live record itself, so later callers miss it too until the next
  // update.
  if (vlibGetDebugSwitch(3) && (vlibPadState.pressed & kPadDirUp)) vlibPadState.pressed &= ~kPadDirUp;
  return &vlibPadState;
}

void vlibPadFrameUpdate() {
  vlibPadUpdate();
  // The live record keeps tracking the pad during a suspension, but readers get zeros, analog
  // included.
  if (vlibSystemState.lastSeenSuspended.load()) {
    gPublished = vlibPadPublished{};
  } else {
    gPublished = {vlibPadState.held, vlibPadState.pressed, vlibPadState.released, vlibPadState.repeat,
                  static_cast<std::uint32_t>(vlibPadState.analogX | (vlibPadState.analogY << 8))};
  }
  if (vlibGetLoopExit()) gPublished.held |= kPadLoopExit;
}

const vlibPadPublished* vlibPadGetState() { return &gPublished; }

int vlibPadRead(vlibPadPublished* record) {
  if (!record) return 0;
  *record = gPublished;
  return 1;
}
