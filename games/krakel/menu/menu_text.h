// The menus' text pool (one text area of the engine's default text node per string, reset every
// frame) and the visible-part writer of the caption ticker. Texts are Shift-JIS.
#pragma once

void MenuTextCreate();
void MenuTextReset();
// White text at (x, y) in cells of cellWidth (a full-width character) by cellHeight pixels.
void MenuTextPutDefault(const char* text, int x, int y, int cellWidth, int cellHeight, int spacing);
// The same, centred on the screen's width.
void MenuTextPutScreenCenter(const char* text, int y, int cellWidth, int cellHeight, int spacing);
// The screen x where a screen-centred text starts.
float MenuTextCenterX(const char* text, int cellWidth, int spacing);
// Writes the part of a text at x that can be seen (x may be far off the left edge).
void TelopPut(const char* text, float x, float y);
// The text and column TelopPut writes (for its callers' checks): the first visible byte and its x.
struct TelopSpan {
  const char* text;  // null: nothing to draw
  float x;
  int bytes;
};
TelopSpan TelopVisible(const char* text, float x);
