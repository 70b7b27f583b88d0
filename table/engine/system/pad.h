// The table games' controller reader: per-button edges, hold counts and auto-repeat, an eight-way
// direction code and the analog stick centred on zero. Counts are reads (one a frame).
#pragma once

#include <cstdint>

#include "platform/system/ctrl.h"

class PadButton {
 public:
  void Reset();
  // One read: down or up.
  void Update(bool down);
  void Clear();
  bool IsPressed() const { return !previous_ && current_; }
  bool IsDown() const { return current_ != 0; }
  bool IsReleased() const { return previous_ && !current_; }
  // Held for the delay, then every interval reads.
  bool IsRepeat() const;
  void SetRepeatDelay(int reads) { repeatDelay_ = reads; }
  void SetRepeatInterval(int reads) { repeatInterval_ = reads; }
  int GetHeldFrames() const { return heldFrames_; }

 private:
  int heldFrames_ = 0;        // consecutive reads with the button down
  int repeatDelay_ = 60;      // reads before the first repeat
  int repeatInterval_ = 15;   // reads between repeats
  uint8_t previous_ = 0;
  uint8_t current_ = 0;
};

class Pad {
 public:
  enum Button { kUp, kDown, kLeft, kRight, kCircle, kCross, kTriangle, kSquare, kL, kR, kSelect, kStart, kHold, kCount };
  static const uint32_t kBits[kCount];  // the platform's button bit of each

  Pad(int samplingMode, int samplingCycle);
  virtual ~Pad() = default;

  void Clear();
  // Reads one sample: the button word, or 0 (nothing changed) when the read failed.
  uint32_t Read();

  PadButton& operator[](int button) { return buttons_[button]; }
  const PadButton& operator[](int button) const { return buttons_[button]; }
  // 0 centred, 1 up, then clockwise to 8 up-left.
  int GetDirection() const { return direction_; }
  int GetAnalogX() const { return analogX_; }  // -128..127
  int GetAnalogY() const { return analogY_; }

 private:
  int direction_ = 0;
  int analogX_ = 0, analogY_ = 0;
  SceCtrlData sample_{};
  PadButton buttons_[kCount];
};
