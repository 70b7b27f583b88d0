// The wager screen's pieces of "menu_p03": the accessory panel's frame blue-grey (its active form
// with a gold rim), the chosen accessories' window green, their plates dark, the rank marks gold
// and grey, the decide box's choices in words (grey plain, orange highlighted), the stock's digits
// and the owner labels in the font.
#include "games/krakel/data/krakel_ante_pictures.h"

#include <string>

#include "games/krakel/menu/kra_menusetante_sheet.h"

namespace krakel::data {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

const std::uint32_t kWhite = Rgba(255, 255, 255);

// The nine cells of the sheet's frame `frame`.
void FrameCells(Canvas& c, int frame, std::uint32_t fill, std::uint32_t rim, int width) {
  SheetPiece cells[9];
  for (int cell = 0; cell < 9; ++cell) cells[cell] = AnteFrameCell(frame, cell);
  NineCellFrame(c, cells, fill, rim, width);
}

void Labelled(Canvas& c, const SheetPiece& p, std::uint32_t fill, std::uint32_t text, const std::string& label,
              int textHeight) {
  FillPiece(c, p, fill);
  c.TextCentred(p.x, p.y, p.w, p.h, textHeight, text, label);
}

}  // namespace

void FillPiece(Canvas& c, const SheetPiece& p, std::uint32_t colour) { c.Fill(p.x, p.y, p.w, p.h, colour); }

void NineCellFrame(Canvas& c, const SheetPiece cells[9], std::uint32_t fill, std::uint32_t rim, int width) {
  for (int cell = 0; cell < 9; ++cell) {
    const SheetPiece& p = cells[cell];
    const int col = cell % 3, row = cell / 3;
    FillPiece(c, p, fill);
    if (col == 0) c.Fill(p.x, p.y, width, p.h, rim);
    if (col == 2) c.Fill(p.x + p.w - width, p.y, width, p.h, rim);
    if (row == 0) c.Fill(p.x, p.y, p.w, width, rim);
    if (row == 2) c.Fill(p.x, p.y + p.h - width, p.w, width, rim);
  }
}

void AntePieces(Canvas& c) {
  FrameCells(c, kAnteFramePanel, Rgba(77, 64, 115), Rgba(160, 150, 210), 3);
  FrameCells(c, kAnteFramePanelLit, Rgba(115, 90, 153), Rgba(250, 215, 90), 3);
  FrameCells(c, kAnteFrameWager, Rgba(20, 70, 60), Rgba(90, 200, 150), 3);
  Labelled(c, kAnteSlot, Rgba(30, 30, 45), kWhite, "", 0);
  c.Outline(kAnteSlot.x, kAnteSlot.y, kAnteSlot.w, kAnteSlot.h, 1, Rgba(90, 200, 150));
  Labelled(c, kAnteMarkLit, Rgba(245, 205, 50), kWhite, "", 0);
  Labelled(c, kAnteMarkUnlit, Rgba(50, 50, 65), kWhite, "", 0);
  c.Outline(kAnteMarkUnlit.x, kAnteMarkUnlit.y, kAnteMarkUnlit.w, kAnteMarkUnlit.h, 1, Rgba(120, 120, 140));
  Labelled(c, kAnteRowLabel[0], Rgba(0, 0, 0, 0), Rgba(200, 230, 255), "RANK", 11);
  Labelled(c, kAnteRowLabel[1], Rgba(0, 0, 0, 0), Rgba(255, 200, 160), "NEED", 11);
  const char* const words[2] = {"EXIT", "OK"};
  for (int choice = 0; choice < 2; ++choice) {
    Labelled(c, kAnteChoice[0][choice], Rgba(70, 70, 95), kWhite, words[choice], 16);
    Labelled(c, kAnteChoice[1][choice], Rgba(240, 150, 30), kWhite, words[choice], 16);
    c.Outline(kAnteChoice[1][choice].x, kAnteChoice[1][choice].y, 72, 32, 2, Rgba(255, 240, 150));
  }
  Labelled(c, kAnteHighlight, Rgba(255, 250, 150), Rgba(120, 80, 0), "OK", 16);
  for (int d = 0; d < 10; ++d) Labelled(c, AnteDigit(d), Rgba(0, 0, 0, 0), kWhite, std::to_string(d), 18);
  Labelled(c, kAnteStockTail[0], Rgba(0, 0, 0, 0), Rgba(200, 200, 220), "/", 18);
  Labelled(c, kAnteStockTail[1], Rgba(0, 0, 0, 0), Rgba(200, 200, 220), "9", 18);
  for (int code = 0; code < 6; ++code)
    Labelled(c, AnteOwnerPiece(code), Rgba(0, 0, 0, 0), Rgba(180, 230, 255), kAnteOwnerLabel[code], 12);
}

}  // namespace krakel::data
