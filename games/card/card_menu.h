// The card module's two-page controls explanation: the slide between the pages and the blinking
// arrow, stepped once a frame by the scene and drawn from its offset.
#pragma once

constexpr float kCardPageWidth = 480;  // pixels

struct CardControls {
  int slide = 0;          // 0 still, 1 towards page 2, -1 back
  float offset = 0;       // pixels: 0 on page 1, 480 on page 2
  float speed = 16;       // pixels a frame
  float blink = 0, blinkDirection = 1;

  enum Repeat : int { kNone = 0, kRight = 2, kLeft = 4 };  // the left/right auto-repeat's values
  struct Answer {
    int se = -1;        // the menu sound to play, -1 none
    bool leave = false; // back to the title
  };
  // One frame's input: CROSS (newly pressed) and the left/right repeat.
  Answer Input(bool cross, int repeat);
  // One frame of the slide and the arrow blink (period 20 frames).
  void Advance();
};
