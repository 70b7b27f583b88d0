// The controls view's slide and the arrow's pulse.
#include "games/framework/menu/controlpages.h"

namespace {
constexpr float kBlinkStep = 0.1f, kBlinkEnd = 1e-4f;
}  // namespace

FwControlPages::Answer FwControlPages::Input(bool cross, int repeat) {
  Answer a;
  if (cross) {
    a.cancel = true, a.leave = slide == 0;
    return a;
  }
  if (repeat == kRight && offset == 0) slide = 1, a.moved = true;
  if (repeat == kLeft && offset == kFwPageWidth) slide = -1, a.moved = true;
  return a;
}

void FwControlPages::Advance() {
  offset += speed * float(slide);
  if (offset >= kFwPageWidth) offset = kFwPageWidth, slide = 0;
  if (offset <= 0) offset = 0, slide = 0;
  blink += blinkDirection * kBlinkStep;
  // Ten steps of 0.1 reach the ends, whatever the rounding.
  if (blink >= 1 - kBlinkEnd) blink = 1, blinkDirection = -blinkDirection;
  if (blink <= kBlinkEnd) blink = 0, blinkDirection = -blinkDirection;
}
