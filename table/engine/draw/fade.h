// The screen fade: one 480 x 272 rectangle whose alpha follows a frame counter.
#pragma once

#include <cstdint>

#include "table/engine/draw/drawable.h"

class Fade {
 public:
  Fade();
  virtual ~Fade() = default;

  // Starts a fade of `length` frames (30 a second); a length below 1 counts as 1.
  void Start(int length);
  // Draws the counter's frame and moves it on: 1 while the fade runs, 0 once its end is drawn.
  int Step(int fadeIn);
  // Draws frame n (clamped to 0..length): 1 while n < length, else 0.
  int Draw(int frame, int fadeIn);

  // The fade colour at full strength (ABGR); its alpha is the strongest the fade draws.
  void SetColor(uint32_t abgr) { colour_ = abgr; }
  int GetStatus() const { return status_; }

 private:
  int length_ = 1;                 // frames, at least 1
  int counter_ = 0;                // frames drawn, 0..length
  uint32_t colour_ = 0xFF000000;   // ABGR at full strength
  Drawable box_;
  int status_ = 0;                 // 0 started, 1 running, 2 end drawn
};
