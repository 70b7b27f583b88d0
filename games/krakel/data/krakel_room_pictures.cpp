// "menu_p09": the room screens' plates, cell frames and buttons (blue-grey plain, orange lit,
// rimmed), their labels in the font (the rule plates' dark on their lit plate), the level marks
// (bright, half lit, dark), the lobby's host badge, cell numbers and occupied mark, the confirm
// mark and the list frame, at the places room_sheet.h gives them.
#include "games/krakel/data/krakel_room_pictures.h"

#include <string>

#include "games/krakel/data/krakel_ante_pictures.h"
#include "games/krakel/room/room_sheet.h"
#include "tools/pictures/canvas.h"

namespace krakel::data {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

const std::uint32_t kPlain = Rgba(89, 76, 140), kLit = Rgba(242, 178, 51), kWhite = Rgba(255, 255, 255);

void Word(Canvas& c, const SheetPiece& p, std::uint32_t colour, const char* text) {
  c.TextCentred(p.x, p.y, p.w, p.h, p.h - 4, colour, text);
}

// The plates' caps and middles with a rim along their long sides (and the caps' outer ends), the
// ante plate's well a darker recess, the member cells' frames rimmed along their outside, the
// rule plates' icons and highlighted words.
void PlatePieces(Canvas& c) {
  const std::uint32_t rim[2] = {Rgba(200, 190, 240), Rgba(255, 240, 170)}, fill[2] = {kPlain, kLit};
  for (int lit = 0; lit < 2; ++lit) {
    for (int i = 0; i < 3; ++i) {
      const SheetPiece& p = kRoomPlatePiece[lit][i];
      FillPiece(c, p, fill[lit]);
      c.Fill(p.x, p.y, p.w, 2, rim[lit]);
      c.Fill(p.x, p.y + p.h - 2, p.w, 2, rim[lit]);
      if (i != 1) c.Fill(i == 0 ? p.x : p.x + p.w - 2, p.y, 2, p.h, rim[lit]);
    }
    const SheetPiece& well = kRoomPlateWell[lit];
    FillPiece(c, well, fill[lit]);
    c.Fill(well.x, well.y, well.w, 2, rim[lit]);
    c.Fill(well.x, well.y + well.h - 2, well.w, 2, rim[lit]);
    c.Fill(well.x + 2, well.y + 5, well.w - 4, well.h - 10, lit ? Rgba(120, 70, 20) : Rgba(40, 30, 70));
    SheetPiece cells[9];
    for (int cell = 0; cell < 9; ++cell) cells[cell] = RoomCellFrame(lit, cell);
    NineCellFrame(c, cells, fill[lit], rim[lit], 3);
    const char* const icons[2] = {"対戦", "賭"};
    for (int rule = 0; rule < 2; ++rule) {
      const SheetPiece p = RoomRuleIcon(rule, lit);
      FillPiece(c, p, lit ? Rgba(120, 40, 10) : Rgba(50, 40, 90));
      Word(c, p, lit ? Rgba(255, 230, 120) : kWhite, icons[rule]);
    }
  }
  Word(c, kRoomRuleWordLit[0], Rgba(90, 30, 0), "通常バトル");
  Word(c, kRoomRuleWordLit[1], Rgba(90, 30, 0), "アンティー");
}

Bytes RoomParts() {
  Canvas c(kRoomSheetWidth, kRoomSheetHeight, Rgba(0, 0, 0, 0));
  PlatePieces(c);
  for (int lit = 0; lit < 2; ++lit)
    for (const SheetPiece& p : kRoomButton[lit]) FillPiece(c, p, lit ? kLit : kPlain);
  const char* const labels[kRoomLabels] = {"通常バトル", "アンティー", "決定", "戻る", "開始", "退室"};
  for (int i = 0; i < kRoomLabels; ++i) Word(c, kRoomLabelPiece[i], kWhite, labels[i]);
  const std::uint32_t marks[3] = {Rgba(255, 230, 60), Rgba(150, 120, 60), Rgba(60, 50, 70)};
  for (int image = 0; image < 3; ++image) {
    const SheetPiece p = RoomMarkPiece(image);
    c.Fill(p.x + 2, p.y + 2, p.w - 4, p.h - 4, marks[image]);
  }
  FillPiece(c, kRoomHostBadge, Rgba(255, 215, 50));
  Word(c, kRoomHostBadge, Rgba(80, 40, 0), "ホスト");
  for (int cell = 0; cell < 5; ++cell) {
    FillPiece(c, RoomCellNumber(cell), Rgba(40, 40, 70));
    Word(c, RoomCellNumber(cell), kWhite, std::to_string(cell + 1).c_str());
  }
  FillPiece(c, kRoomOccupied, Rgba(60, 200, 120));
  FillPiece(c, kRoomConfirmMark, Rgba(128, 204, 255));
  Word(c, kRoomConfirmMark, Rgba(20, 40, 90), ">");
  FillPiece(c, kRoomFrameCorner, Rgba(230, 200, 90));
  FillPiece(c, kRoomFrameEdge, Rgba(180, 150, 70));
  return c.Gim();
}

}  // namespace

std::vector<Member> RoomMenuPictures() { return {{"menuStage/menu_p09.gim", RoomParts}}; }

}  // namespace krakel::data
