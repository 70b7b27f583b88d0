// Layout of the cube puzzle's picture sheets: where each font glyph, interface part, frame edge
// and counter cell lies on its picture. The 2D layer reads its source rectangles from here and
// the disc writer (games/cubist/data) paints the pictures by the same table.
#pragma once

#include <cstdint>

namespace cubist::sheets {

// A source rectangle on a picture, in texels: left, top, width, height.
struct Rect {
  int x, y, w, h;
};

// Picture sizes in texels.
constexpr int kFontSheetSide = 256;          // sheets 0 and 4
constexpr int kFont2SheetWidth = 512, kFont2SheetHeight = 512;
constexpr int kFont3SheetWidth = 512, kFont3SheetHeight = 256;
constexpr int kPartSheetWidth = 512, kPartSheetHeight = 256;
constexpr int kCounterSide = 256;             // 4 x 4 cells of 64 x 40 texels
constexpr int kPlateWidth = 256, kPlateHeight = 128;  // plates drawn from the top-left corner
constexpr int kScreenWidth = 512, kScreenHeight = 512;  // "psp.s.screen", 480 x 272 used

// Printable codes 0x20..0x7F of fonts 0 to 3.
constexpr int kFirstCode = 0x20, kCodes = 96;

// Cell sizes in texels of fonts 0 to 4.
constexpr int kCellW[5] = {16, 16, 24, 32, 16};
constexpr int kCellH[5] = {20, 20, 28, 38, 20};
// Cells per row on the font's sheet.
constexpr int kPerRow[5] = {16, 16, 21, 16, 16};
// Top of the font's first row on its sheet (font 1 sits below font 0 on sheet 0; font 4's
// half-width katakana below the fixed pictures of sheet 4).
constexpr int kFontTop[5] = {0, 120, 0, 0, 160};

// Font 1 holds the digits and signs 0x20..0x3F only; other codes fall back to font 0.
constexpr bool Font1Has(int code) { return code >= 0x20 && code < 0x40; }

// The glyph of a character code in font 0..4; a code the font lacks gives the blank space cell
// (font 4: the cell of 0xA1).
constexpr Rect Glyph(int font, int code) {
  if (font == 1 && !Font1Has(code)) font = 0;
  int index = 0;
  if (font == 4) {
    index = (code >= 0xA1 && code <= 0xDF) ? code - 0xA1 : 0;
  } else {
    index = (code >= kFirstCode && code < kFirstCode + kCodes) ? code - kFirstCode : 0;
  }
  return Rect{(index % kPerRow[font]) * kCellW[font],
              kFontTop[font] + (index / kPerRow[font]) * kCellH[font], kCellW[font],
              kCellH[font]};
}

// Fixed pictures: the two banner bars of sheet 0 (fonts 6 and 7), two marks and a cursor glyph of
// sheet 4 (fonts 8, 9 and 1000).
constexpr Rect kBar6{0, 224, 240, 16};
constexpr Rect kBar7{0, 240, 240, 16};
constexpr Rect kMark8{137, 127, 16, 20};
constexpr Rect kMark9{154, 127, 16, 20};
constexpr Rect kMark1000{239, 64, 16, 20};

// Interface parts 0..35 (kinds 24..26 lie on sheet 2, kind 33 is the background picture, kinds
// 29..32 are plain fills drawn from the white square).
constexpr int kParts = 36;
constexpr Rect kPart[kParts] = {
    {0, 0, 20, 20},     {20, 0, 20, 20},    {40, 0, 20, 20},    {60, 0, 20, 20},
    {80, 0, 20, 20},    {100, 0, 20, 20},   {120, 0, 72, 40},   {0, 40, 16, 16},
    {192, 0, 16, 20},   {208, 0, 10, 18},   {218, 0, 64, 20},   {16, 40, 16, 16},
    {282, 0, 40, 20},   {322, 0, 84, 20},   {406, 0, 64, 16},   {32, 40, 16, 16},
    {48, 40, 16, 16},   {64, 40, 16, 16},   {80, 40, 16, 16},   {470, 0, 16, 20},
    {0, 64, 160, 120},  {160, 64, 40, 64},  {200, 64, 200, 128}, {0, 192, 144, 64},
    {0, 160, 40, 64},   {40, 160, 216, 148}, {256, 160, 144, 64}, {96, 40, 16, 8},
    {112, 40, 8, 8},    {400, 64, 16, 16},  {400, 64, 16, 16},  {400, 64, 16, 16},
    {400, 64, 16, 16},  {0, 0, 480, 272},   {486, 0, 16, 20},   {120, 40, 16, 20},
};
// Drawn sizes in pixels of the parts (the fills stretch their white square).
constexpr int kPartW[kParts] = {20, 20, 20, 20, 20, 20, 72, 16, 16, 10, 64, 16,
                                40, 84, 64, 16, 16, 16, 16, 16, 160, 40, 200, 144,
                                40, 216, 144, 16, 8, 480, 242, 480, 230, 480, 16, 16};
constexpr int kPartH[kParts] = {20, 20, 20, 20, 20, 20, 40, 16, 20, 18, 20, 16,
                                20, 20, 16, 16, 16, 16, 16, 20, 120, 64, 128, 64,
                                64, 148, 64, 8, 8, 272, 136, 136, 126, 272, 20, 20};
constexpr bool PartOnSheet2(int kind) { return kind >= 24 && kind <= 26; }
constexpr bool PartIsFill(int kind) { return kind >= 29 && kind <= 32; }
// What the player reads on a part: the button icons, the arrows, the best and target count
// headings of the 100ATTACK stage grid (kinds 12, 13) and its answer icon (14). Panels, frames
// and markers carry no text: the screens write their own labels over them.
constexpr const char* kPartLabel[kParts] = {
    "O", "X", "^", "#", "L", "R", "", "", "<", "", "", "", "BEST", "TARGET", "ANSWER",
    "", "", "", "", ">", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "^", "v"};

// Frame edge pictures of the styles 0..2 on the parts sheet: a horizontal and a vertical strip.
// Frames and bars are drawn 8 pixels thick from their corner, but a label sits one pixel below a
// cursor bar's top and the next row begins right under its bottom edge: only the strip's first
// kFrameLine texels (its top, or its left) are painted, so the line frames the row it marks.
constexpr int kFrameLine = 2;
constexpr Rect FrameEdgeH(int style) { return Rect{416, 64 + 16 * style, 64, 8}; }
constexpr Rect FrameEdgeV(int style) { return Rect{488 + 8 * style, 64, 8, 64}; }

// The game's short title (a capital letter, a full stop and a capital letter), which names the
// intelligence value wherever it shows: the letters a player reads as a measure of the mind.
constexpr char kShortTitle[4] = "I.Q";

// Counter cell n (0..15) of the counter picture.
constexpr Rect CounterCell(int n) { return Rect{(n % 4) * 64, (n / 4) * 40, 64, 40}; }

// Plates: 0..65 are 160 x 80, 66..87 are 240 x 120, from the picture's top-left corner.
constexpr int kPlates = 88;
constexpr Rect Plate(int n) { return n >= 66 ? Rect{0, 0, 240, 120} : Rect{0, 0, 160, 80}; }

}  // namespace cubist::sheets
