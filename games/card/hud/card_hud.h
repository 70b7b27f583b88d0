// The card battle's 2D overlay: the button icons, the gauge, the points and timers, the chosen
// marks, the prompt, the pause menu, the result banner and the fade, as pictures of the parts
// sheet queued on a canvas (the battle's 2D frame, or a recorder in the tests and the benchmark).
#pragma once

class card_btlMain;

constexpr int kCardHudLayer = 6, kCardFadeLayer = 8;

class CardCanvas {
 public:
  virtual ~CardCanvas() = default;
  virtual void Clear() = 0;
  // Destination x, y, width, height (screen pixels, negative sizes mirror); source left, top,
  // right, bottom (sheet texels); colour r, g, b, a.
  virtual void Picture(const float destination[4], const float source[4], const float colour[4]) = 0;
  virtual void Fill(const float rect[4], const float colour[4]) = 0;
};

void cardDrawHud(const card_btlMain& battle, CardCanvas* canvas);
