// The controls pages' slide and blink.
#include "games/card/card_menu.h"

namespace {
constexpr int kSeConfirm = 0, kSeCancel = 1;
constexpr float kBlinkStep = 0.1f, kBlinkEnd = 1e-4f;
}  // namespace

CardControls::Answer CardControls::Input(bool cross, int repeat) {
  // CROSS always sounds, but a page still sliding is not left.
  if (cross) return {kSeCancel, slide == 0};
  if (repeat == kRight && offset == 0) {
    slide = 1;
    return {kSeConfirm, false};
  }
  if (repeat == kLeft && offset == kCardPageWidth) {
    slide = -1;
    return {kSeConfirm, false};
  }
  return {};
}

void CardControls::Advance() {
  offset += speed * float(slide);
  if (offset >= kCardPageWidth) offset = kCardPageWidth, slide = 0;
  if (offset <= 0) offset = 0, slide = 0;
  blink += blinkDirection * kBlinkStep;
  // Ten steps of 0.1 reach the ends, whatever the rounding.
  if (blink >= 1 - kBlinkEnd) blink = 1, blinkDirection = -blinkDirection;
  if (blink <= kBlinkEnd) blink = 0, blinkDirection = -blinkDirection;
}
