// Texts of the daifugo and reversi scenes: one text sprite holding numbered lines (UTF-8 source,
// lines separated by carriage returns), rendered once at a size, from which one line is drawn
// scaled to a percentage of its natural size and placed in a box. Sizes in pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/text/text_sprite.h"

class SceneText {
 public:
  // Renders the lines at `size` pixels a row, wrapped at `wrap` pixels (-1: none).
  SceneText(const FontFace& face, const char* utf8Lines, int size, int wrap = -1);
  SceneText(const SceneText&) = delete;
  SceneText& operator=(const SceneText&) = delete;

  int GetLineCount() const { return sprite_->GetLineCount(); }
  LineRect GetLine(int line) const { return sprite_->GetLineRect(line); }
  // Line `line` drawn `percent` of its natural width wide and `height` high (height 0: `percent`
  // of its natural height), centred in the box's width when boxWidth > 0 (else starting at x) and
  // in its height when boxHeight > 0 (else starting at y). Nothing for a line that does not exist.
  void Draw(int line, int x, int y, int boxWidth, int boxHeight, int percent, int height, uint32_t colour);
  // The drawn width of a line at a percentage.
  int Width(int line, int percent) const { return GetLine(line).width * percent / 100; }
  TextSprite& Sprite() { return *sprite_; }

 private:
  std::unique_ptr<TextSprite> sprite_;
};
