// The two-screen controls view of the card game and the number puzzle: LEFT and RIGHT slide the
// view between its halves, and an arrow pulses towards the other half while the view rests.
#pragma once

constexpr float kFwPageWidth = 480;  // pixels: one half of the view

struct FwControlPages {
  int slide = 0;          // 0 still, 1 towards the second half, -1 back
  float offset = 0;       // pixels: 0 on the first half, 480 on the second
  float speed = 16;       // pixels a frame
  float blink = 0, blinkDirection = 1;  // the arrow's alpha, 0..1, and where it goes

  enum Repeat : int { kNone = 0, kRight = 2, kLeft = 4 };  // the left/right auto-repeat's values
  struct Answer {
    bool moved = false;     // a slide started: the move sound
    bool cancel = false;    // CROSS: the cancel sound
    bool leave = false;     // CROSS at rest: back to the title
  };
  // One frame's input: CROSS (newly pressed) and the left/right repeat. A view still sliding is
  // not left.
  Answer Input(bool cross, int repeat);
  // One frame of the slide and the arrow's pulse (a period of 20 frames).
  void Advance();
  // Whether the view rests on the first (0) or the second (1) half.
  bool RestsOn(int half) const { return slide == 0 && offset == (half == 0 ? 0 : kFwPageWidth); }
};
