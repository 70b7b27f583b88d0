// The game kit's pad records and up/down repeat.
#include "engine/kit/kitpad.h"

vlibPadPublished kitPadRecords[kKitPadRecords] = {};

namespace {
constexpr int kFirstDelay = 10;  // frames without a step after the first
constexpr int kNextDelay = 3;    // frames without a step between the later ones
int gCountdown = 0;              // frames
int gLastDirection = 0;          // 0 none, 1 up, 3 down

int Step(int direction) {
  if (gCountdown > 0) {
    --gCountdown;
    return 0;
  }
  if (gLastDirection == direction) {
    gCountdown = kNextDelay;
  } else {
    gCountdown = kFirstDelay;
    gLastDirection = direction;
  }
  return direction;
}
}  // namespace

void kitPadClear(int n) {
  if (n >= 0 && n < kKitPadRecords) kitPadRecords[n] = {};
}

void kitPadSet(const vlibPadPublished* state) {
  if (state != nullptr) kitPadRecords[0] = *state;
}

int kitPadRepeatUpDown() {
  const std::uint32_t held = kitPadRecords[0].held;
  if (held & kKitPadUp) return Step(1);
  if (held & kKitPadDown) return Step(3);
  gCountdown = 0;
  gLastDirection = 0;
  return 0;
}
