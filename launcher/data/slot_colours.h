// The carousel panels' colours, the missing-game note's and the scenes' places, shared by the disc writer and the tests that probe its pictures.
#pragma once

namespace launcher_data {

struct SlotRgb {
  int r, g, b;
};

// Slot n's panel colour: hues a golden angle apart so that neighbours differ plainly, every one dark
// enough (no channel above 115) for the white name on it to read.
inline SlotRgb slotColour(int n) {
  const int hue = n * 0x9E37 % 0x10000 * 6;  // sixths of the colour wheel, in 1/65536 steps
  const int sector = hue >> 16, f = (hue & 0xFFFF) * 85 >> 16;
  const int high = 115, low = 30, up = low + f, down = high - f;
  const SlotRgb wheel[6] = {{high, up, low}, {down, high, low}, {low, high, up},
                            {low, down, high}, {up, low, high}, {high, low, down}};
  return wheel[sector];
}

// Where a panel of a game missing from the disc frames its note (picture pixels; the panel is drawn
// from screen row 8).
struct NoteBox {
  int x, y, width, height;
};
constexpr NoteBox kMissingNote{90, 118, 300, 34};

// Where a panel draws its game's scene (picture pixels): under the name, above the prompt and the
// sub menu; the panel's own colour shows around it.
using Box = NoteBox;
constexpr Box kSceneBox{60, 56, 360, 96};

// The red bull of the darts panel's board (picture pixels).
struct Point {
  int x, y;
};
constexpr Point kDartsBull{240, 106};

}  // namespace launcher_data
