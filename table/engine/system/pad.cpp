// The controller reader.
#include "table/engine/system/pad.h"

// Turns raw controller samples into per-button state, a direction code and stick offsets. Read
// tests each bit of this table, whose order must follow Pad::Button, and passes the result to that
// button's Update; the direction is then built from the updated buttons.
const uint32_t Pad::kBits[kCount] = {0x10, 0x40, 0x80, 0x20, 0x2000, 0x4000, 0x1000, 0x8000, 0x100, 0x200, 0x1, 0x8, 0x20000};

void PadButton::Reset() {
  repeatDelay_ = 60;
  repeatInterval_ = 15;
  previous_ = current_ = 0;
  heldFrames_ = 0;
}

void PadButton::Update(bool down) {
  previous_ = current_;
  current_ = down ? 1 : 0;
  heldFrames_ = down ? heldFrames_ + 1 : 0;
}

// A button that was down reads as released until the next Update or Clear; if it is still held at
// that Update, it counts as a new press.
void PadButton::Clear() {
  previous_ = current_;
  current_ = 0;
  heldFrames_ = 0;
}

// With the defaults 60 and 15 this is true at held counts 60, 75, 90 and so on.
bool PadButton::IsRepeat() const {
  if (heldFrames_ < repeatDelay_) return false;
  const int since = heldFrames_ - repeatDelay_;
  // The only multiple of an interval of 0 is 0: one repeat at the delay (and no division by 0).
  return repeatInterval_ > 0 ? since % repeatInterval_ == 0 : since == 0;
}

Pad::Pad(int samplingMode, int samplingCycle) {
  for (PadButton& b : buttons_) b.Reset();
  sceCtrlSetSamplingCycle(samplingCycle);
  sceCtrlSetSamplingMode(samplingMode);
  Clear();
}

void Pad::Clear() {
  direction_ = 0;
  analogX_ = analogY_ = 0;
  for (PadButton& b : buttons_) b.Clear();
}

uint32_t Pad::Read() {
  SceCtrlData data;
  if (sceCtrlReadBufferPositive(&data, 1) < 0) return 0;
  sample_ = data;
  for (int i = 0; i < kCount; ++i) buttons_[i].Update((data.Buttons & kBits[i]) != 0);
  // Rows: up wins over down; columns: left wins over right.
  static const int kCodes[3][3] = {{8, 1, 2}, {7, 0, 3}, {6, 5, 4}};
  // Up and right together give row 0, column 2: code 2.
  const int row = buttons_[kUp].IsDown() ? 0 : buttons_[kDown].IsDown() ? 2 : 1;
  const int column = buttons_[kLeft].IsDown() ? 0 : buttons_[kRight].IsDown() ? 2 : 1;
  direction_ = kCodes[row][column];
  analogX_ = data.Lx - 128;
  analogY_ = data.Ly - 128;
  return data.Buttons;
}
