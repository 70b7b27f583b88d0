// The menu drawings that block, shooting, the number puzzle and dice gambling carry in place of
// the kit's: sheet cells whose alpha is multiplied by the module's fade (the kit replaces it),
// windows, bars and boxes with a selected flag or an alpha, text writers with the same fade
// rule, and the Memory Stick notice shown while the save dialog works.
#pragma once

#include <cstdint>

#include "engine/kit/kitsheet.h"

// Cell k stretched over (x, y, width, height) on the first (front) or second (back) 2D layer,
// mirrored by its flip mode, skipped wholly off the screen, its alpha times the fade alpha.
void drawCell(int cell, const float* colour, int layer, float x, float y, float width, float height);
void drawCellLayer2(int cell, const float* colour, int layer, float x, float y, float width, float height);

// Block.
void drawWindowSel(int selected, int layer, const kitRect* rect);  // cells 36-44
void drawBar5(int selected, int layer, float x1, float x2, float x3, float y);  // cells 45-49
void drawBar5b(int layer, float x1, float x2, float x3, float y);  // cells 93-97, white
void drawBoxA(int selected, int layer, float alpha, const kitRect* rect);  // cells 50-52, the alpha given
void drawBoxB(int selected, int layer, const kitRect* rect);  // cells 53-55
void drawBoxBSel(int layer, const kitRect* rect);             // drawBoxB of a copy with the flag set
// Shooting: the white 10/24 box of cells 108-110 that frames the names in the lobby.
void drawBar3(int layer, const kitRect* rect);
// Dice gambling: the 8/72 box of cells 93-95, and the white windows of cells 214-222 and 223-231
// at an alpha.
void drawBar3Sel(int selected, int layer, const kitRect* rect);
void drawWindowAlpha(float x, float y, float width, float height, float alpha);
void drawWindowAlpha2(float x, float y, float width, float height, float alpha);

// Text into the current text area, its alpha times the fade alpha; nothing once the frame's 40
// areas are used up.
void writeKanjiStringFaded(int column, const float* colour, const char* text);
void writeKanjiCharFaded(int column, const float* colour, std::uint16_t code);

// The notice while the save dialog loads (message 0) or saves (1): drawn opaque whatever the
// fade, which is the same afterwards. Sets saveNoticeShown.
constexpr int kNoticeLayer = 2;  // above the menus' priority 1
void drawMemoryStickWindow(int message);
extern std::int32_t saveNoticeShown;
