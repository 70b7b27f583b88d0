// Faded sheet cells, flagged windows, bars and boxes, faded text and the Memory Stick notice.
#include "games/framework/menu/cells.h"

#include "engine/kit/kittext.h"
#include "games/framework/menu/menusheet.h"
#include "games/framework/menu/variants.h"
#include "games/framework/text/numtext.h"

// These functions choose cell numbers, sizes and colours and pass them to the shared drawing
// calls. Single cells and text first get their alpha from tsFadedColour and are then drawn inside
// fwUnfaded, so the fade is multiplied in once and the kit does not replace it. Windows, bars and
// boxes take their colour from a selected flag, a given alpha or a fixed choice.
// drawMemoryStickWindow sets saveNoticeShown to 1 and nothing here sets it back; that is left to
// its users.
std::int32_t saveNoticeShown = 0;

namespace {

constexpr int kBlockBar = 93, kDiceBox = 93, kDiceWindow = 214, kDiceWindow2 = 223;
constexpr int kBoxA = 50, kBoxB = 53;
const char* const kNotices[2] = {"データをロード中です。", "データをセーブ中です。"};
const kitRect kNoticeWindow{90, 96, 300, 80};

const float* Flag(int selected) { return selected ? fwMenuNormal : fwMenuGrey; }

void Faded(bool back, int cell, const float* colour, int layer, float x, float y, float width, float height) {
  float tint[4];
  // Worked out before fwUnfaded, while the fade still applies: a colour alpha of 0.5 at a fade of
  // 0.5 gives 0.25. A null colour means fwMenuNormal.
  tsFadedColour(colour != nullptr ? colour : fwMenuNormal, tint);
  fwUnfaded([&] {
    if (back) vlibPictureSheet::DrawCellSizedBack(kitSheet, cell, tint, layer, x, y, width, height);
    else vlibPictureSheet::DrawCellSized(kitSheet, cell, tint, layer, x, y, width, height);
  });
}

void WindowAlpha(int first, float x, float y, float width, float height, float alpha) {
  // A copy, so changing the first window cell does not touch the kit's own set.
  FwMenuCells cells = fwMenuCellsKit;
  cells.window = first;
  const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  const kitRect rect{x, y, width, height};
  fwDrawWindowColoured(cells, &rect, colour, 1);
}

void NoticeText(const char* utf8, float y) {
  // 240 is the middle of the notice window, 90 + 300 / 2.
  const kitLabel label{240, y, 13, 13};
  kitDrawLabel(&label, fwMenuNormal, fwSjis(utf8), 0);
}

}  // namespace

void drawCell(int cell, const float* colour, int layer, float x, float y, float width, float height) {
  Faded(false, cell, colour, layer, x, y, width, height);
}
void drawCellLayer2(int cell, const float* colour, int layer, float x, float y, float width, float height) {
  Faded(true, cell, colour, layer, x, y, width, height);
}

void drawWindowSel(int selected, int layer, const kitRect* rect) {
  fwDrawWindowColoured(fwMenuCellsKit, rect, Flag(selected), layer);
}
void drawBar5(int selected, int layer, float x1, float x2, float x3, float y) {
  fwDrawBarCells(fwMenuCellsKit.bar, Flag(selected), layer, x1, x2, x3, y);
}
void drawBar5b(int layer, float x1, float x2, float x3, float y) {
  fwDrawBarCells(kBlockBar, fwMenuNormal, layer, x1, x2, x3, y);
}
void drawBoxA(int selected, int layer, float alpha, const kitRect* rect) {
  // Only red, green and blue follow the flag; the caller's alpha replaces the colour's own.
  const float colour[4] = {Flag(selected)[0], Flag(selected)[1], Flag(selected)[2], alpha};
  fwDrawBox(kBoxA, 16, 24, rect, colour, layer);
}
void drawBoxB(int selected, int layer, const kitRect* rect) { fwDrawBox(kBoxB, 16, 24, rect, Flag(selected), layer); }
void drawBoxBSel(int layer, const kitRect* rect) { drawBoxB(1, layer, rect); }
void drawBar3(int layer, const kitRect* rect) { fwDrawTablespinPlainBox(rect, layer); }
void drawBar3Sel(int selected, int layer, const kitRect* rect) { fwDrawBox(kDiceBox, 8, 72, rect, Flag(selected), layer); }
void drawWindowAlpha(float x, float y, float width, float height, float alpha) {
  WindowAlpha(kDiceWindow, x, y, width, height, alpha);
}
void drawWindowAlpha2(float x, float y, float width, float height, float alpha) {
  WindowAlpha(kDiceWindow2, x, y, width, height, alpha);
}

void writeKanjiStringFaded(int column, const float* colour, const char* text) {
  // With a limit of 40, area 39 is still written and 40 is dropped.
  if (kitTextArea >= kKitTextAreaLimit) return;
  float tint[4];
  tsFadedColour(colour, tint);
  fwUnfaded([&] { WriteKanjiString(column, tint, text); });
}

void writeKanjiCharFaded(int column, const float* colour, std::uint16_t code) {
  if (kitTextArea >= kKitTextAreaLimit) return;
  float tint[4];
  tsFadedColour(colour, tint);
  fwUnfaded([&] { WriteKanjiChar(column, tint, code); });
}

void drawMemoryStickWindow(int message) {
  fwUnfaded([&] {
    fwDrawWindow(fwMenuCellsKit, &kNoticeWindow, kNoticeLayer);
    // Any message other than 0 picks the saving text, so the index stays within the two notices.
    // The lines sit at y 114 and 142, inside the window's 96 to 176.
    NoticeText(kNotices[message == 0 ? 0 : 1], kNoticeWindow.y + 18);
    NoticeText("“メモリースティック”を抜かないでください。", kNoticeWindow.y + 46);
  });
  saveNoticeShown = 1;
}
