// Numbered scene text lines drawn scaled into boxes.
#include "table/engine/scenes/scene_text.h"

#include "table/engine/text/text_encoding.h"

// Renders the whole text once into one sprite; Draw then cuts out a single line's rectangle and
// scales it while placing it.
SceneText::SceneText(const FontFace& face, const char* utf8Lines, int size, int wrap)
    : sprite_(std::make_unique<TextSprite>(face)) {
  UniString text;
  text.SetUtf8(utf8Lines);
  sprite_->SetText(text.GetBuffer(), text.GetLength() * 2);
  sprite_->Render(0, -1, wrap, size, 1);
}

void SceneText::Draw(int line, int x, int y, int boxWidth, int boxHeight, int percent, int height, uint32_t colour) {
  const LineRect r = GetLine(line);
  if (r.width <= 0 || r.height <= 0) return;
  // Integer division drops fractions: a width of 101 at 50 percent gives 50, which a 200-pixel box
  // shifts by 75. A line wider than its box gets a negative shift and overhangs both sides.
  const int w = r.width * percent / 100;
  const int h = height > 0 ? height : r.height * percent / 100;
  if (boxWidth > 0) x += (boxWidth - w) / 2;
  if (boxHeight > 0) y += (boxHeight - h) / 2;
  sprite_->SetColor(colour);
  sprite_->Draw(x, y, w, h, r.x, r.y, r.width, r.height);
}
