// The menus' text pool and caption ticker. Every string of a frame goes into a text area of its
// own of the engine's default text node (areas 1..39, reset once per frame); one global alpha can
// replace every string's alpha for fades. The ticker is the one help caption that scrolls along
// the bottom of a screen, drawn twice so that it wraps without a gap. Texts are Shift-JIS; lengths
// are in bytes, a full-width character two of them.
#pragma once

#include <cstdint>

#include "engine/kit/kittext.h"

// The menus share the kit's text node, area counter and ticker record, so that a string written
// through the kit in the same frame takes an area of its own too.
extern vlib::graphics::v3dText*& MenuText;
extern std::int32_t& MenuTextArea;  // the last area taken; 0 after a reset
// Replaces the alpha of every string the pool writes while it is not 1.0 (starts at 1.0).
extern float MenuTextAlpha;
extern kitTicker& MenuTelop;

constexpr int kMenuTextAreaLimit = 40;  // the first area number that is not used
constexpr float kMenuWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A string's place: x, y in pixels, the cell of a full-width character in pixels (a single-byte
// character takes half its width).
struct MenuTextBox {
  float x, y, cellWidth, cellHeight;
};

void MenuTextCreate();
void MenuTextReset();
// Takes the next area: a line at (x, y), `columns` bytes wide, cells of half cellWidth by
// cellHeight with half `spacing` between them. Past area 39 nothing happens.
void MenuTextAreaInc(int x, int y, int cellWidth, int cellHeight, int spacing, int columns);
// Writes into the current area from `column` (nothing past area 39).
void MenuWriteKanjiString(int column, const float colour[4], const char* text);
void MenuWriteKanjiChar(int column, const float colour[4], std::uint16_t code);

void MenuTextPut(const MenuTextBox& box, const float colour[4], const char* text, float spacing);
// Centred on the screen's width (x 240) or on the box's x; the box's x is ignored by the first.
void MenuTextPutScreenCenter(const MenuTextBox& box, const float colour[4], const char* text, float spacing);
void MenuTextPutCenter(const MenuTextBox& box, const float colour[4], const char* text, float spacing);
void MenuTextPutDefault(const char* text, float x, float y, float cellWidth, float cellHeight, float spacing);
void MenuTextPutColor(const float colour[4], const char* text, float x, float y, float cellWidth, float cellHeight,
                      float spacing);
// White, 16 x 16 cells, spacing 2.
void MenuTextPutStd(const char* text, float x, float y);
// One area for the text, its characters put one by one in white where their cells reach into the
// screen's width 0..480.
void MenuTextPutClipped(const char* text, float x, float y, float cellWidth, float cellHeight, float spacing);

// The caption ticker. The reset sets row 252 and right-to-left at 2 pixels a frame; a new text
// (compared as a string; the ticker keeps the caller's pointer) starts at the right edge with 16
// frames of fast entry.
void MenuTickerReset(const char* text);
void TelopSetText(const char* text);
void TelopUpdate();  // one frame's scroll
// Both copies in `colour`, 16 x 16 cells, spacing 2.
void TelopDraw(const float colour[4]);
// Both copies in white, only their visible parts.
void MenuTickerDraw();
// The part of `text` that lies on screen from x; a text of 181 bytes or more shows a warning.
void TelopPut(const char* text, float x, float y);
