// The menus' pictures: every region the title, the options and the records draw, in a colour of its
// own and labelled with what it shows, at the texels the screen cuts it from.
#include "games/krakel/data/krakel_menu_data.h"

#include <string>

#include "games/krakel/menu/menu_sheets.h"
#include "tools/pictures/canvas.h"

namespace krakel::data {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

const std::uint32_t kWhite = Rgba(255, 255, 255);

// A labelled box from its corners (left, top)-(right, bottom).
void Box(Canvas& c, int left, int top, int right, int bottom, std::uint32_t colour, const char* label, int textHeight) {
  c.Fill(left, top, right - left, bottom - top, colour);
  c.Outline(left, top, right - left, bottom - top, 1, kWhite);
  c.TextCentred(left, top, right - left, bottom - top, textHeight, kWhite, label);
}

// Captions of the three lists (rows at y 0, 23, ... 184) and the cursor bar.
Bytes TitleParts() {
  Canvas c(256, 256);
  const struct {
    int top;
    const char* label;
    std::uint32_t colour;
  } captions[] = {{0, "ONE PLAYER", Rgba(200, 60, 60)},    {23, "MULTI PLAYER", Rgba(60, 90, 200)},
                  {46, "EXIT", Rgba(90, 90, 90)},          {69, "STORY", Rgba(200, 120, 40)},
                  {92, "CHALLENGE", Rgba(160, 60, 170)},   {115, "OPTIONS", Rgba(40, 140, 140)},
                  {138, "HOST A ROOM", Rgba(60, 150, 60)}, {161, "JOIN A ROOM", Rgba(150, 150, 40)},
                  {184, "OFFICIAL SITE", Rgba(180, 70, 120)}};
  // Captions stand 4 texels in from the sides so that the cursor bar under them shows.
  for (const auto& caption : captions) Box(c, 4, caption.top + 1, 174, caption.top + 21, caption.colour, caption.label, 16);
  c.Fill(0, 230, 178, 22, Rgba(250, 220, 60));
  return c.Gim();
}

// The five character pieces, the bottom strip in two halves and the press-start prompt.
Bytes TitleChar() {
  Canvas c(512, 512);
  Box(c, 0, 232, 264, 512, Rgba(210, 50, 50), "RED", 40);
  Box(c, 288, 0, 496, 200, Rgba(50, 80, 210), "BLUE", 40);
  Box(c, 272, 232, 512, 368, Rgba(210, 190, 40), "YELLOW", 36);
  Box(c, 128, 0, 280, 232, Rgba(50, 160, 70), "GREEN", 32);
  Box(c, 0, 0, 120, 232, Rgba(220, 110, 170), "PINK", 28);
  Box(c, 272, 370, 512, 386, Rgba(40, 40, 120), "STRIP LEFT", 12);
  Box(c, 272, 388, 512, 404, Rgba(40, 40, 120), "STRIP RIGHT", 12);
  c.Fill(272, 406, 232, 24, Rgba(20, 20, 20, 0));
  c.TextCentred(272, 406, 232, 24, 20, kWhite, "PRESS START");
  return c.Gim();
}

Bytes TitleLogo() {
  Canvas c(512, 128);
  Box(c, 0, 0, 280, 112, Rgba(230, 120, 20), "KRAKEL", 64);
  return c.Gim();
}

// The background tile and the texel block stretched into the top and bottom bars.
Bytes TitleBackground() {
  Canvas c(128, 128);
  c.Fill(0, 0, 108, 108, Rgba(30, 60, 110));
  c.Outline(0, 0, 108, 108, 2, Rgba(60, 100, 170));
  c.TextCentred(0, 0, 108, 108, 16, Rgba(90, 140, 210), "TILE");
  c.Fill(119, 0, 8, 8, Rgba(10, 10, 40));
  return c.Gim();
}

void Piece(Canvas& c, const SheetPiece& p, std::uint32_t colour, const char* label, int textHeight) {
  Box(c, p.x, p.y, p.x + p.w, p.y + p.h, colour, label, textHeight);
}

// The options' plates (blue, the lit ones orange) and labels (the lit ones on orange).
Bytes OptionParts() {
  Canvas c(kSheetWidth, kSheetHeight);
  const std::uint32_t plain = Rgba(50, 80, 170), lit = Rgba(240, 160, 30);
  for (int shift : {0, kPieceLitShift}) {
    const std::uint32_t colour = shift ? lit : plain;
    c.Fill(kPieceCap.x + shift, kPieceCap.y, kPieceCap.w, kPieceCap.h, colour);
    c.Outline(kPieceCap.x + shift, kPieceCap.y, kPieceCap.w, kPieceCap.h, 3, Rgba(200, 220, 255));
    c.Fill(kPieceMiddle.x + shift, kPieceMiddle.y, kPieceMiddle.w, kPieceMiddle.h, colour);
  }
  const char* const labels[8] = {"RECORDS", "NAME ENTRY", "CUSTOMIZE", "SAVE / LOAD / DELETE", "EXIT",
                                 "SAVE",    "LOAD",       "DELETE"};
  for (int i = 0; i < 8; ++i) {
    SheetPiece p = kPieceLabel[i];
    Piece(c, p, plain, labels[i], 14);
    p.x += kPieceLabelLitShift;
    Piece(c, p, lit, labels[i], 14);
  }
  return c.Gim();
}

// The records' title plate, panels, row frame, hero marks, rank mark and scroll marks.
Bytes RecordParts() {
  Canvas c(kSheetWidth, kSheetHeight);
  Piece(c, kPieceTitlePlate, Rgba(220, 110, 20), "", 12);
  Piece(c, kPieceClearsPanel, Rgba(20, 120, 90), "", 12);
  Piece(c, kPieceBattlesPanel, Rgba(20, 120, 90), "", 12);
  Piece(c, kPieceRowFrame, Rgba(40, 60, 140), "", 12);
  Piece(c, kPieceAnyHero, Rgba(230, 230, 230), "ALL", 12);
  const std::uint32_t heroes[5] = {Rgba(220, 50, 50), Rgba(240, 210, 50), Rgba(50, 100, 240), Rgba(240, 130, 190),
                                   Rgba(50, 200, 80)};
  for (int hero = 1; hero <= 5; ++hero) Piece(c, HeroPiece(hero), heroes[hero - 1], std::to_string(hero).c_str(), 16);
  Piece(c, kPieceNotObtained, Rgba(90, 90, 90), "?", 20);
  Piece(c, kPieceRank, Rgba(255, 200, 20), "", 12);
  Piece(c, kPieceScrollUp, Rgba(240, 240, 240), "UP", 10);
  Piece(c, kPieceScrollDown, Rgba(240, 240, 240), "DOWN", 10);
  return c.Gim();
}

// The challenge menu's plates: the lit pieces orange, the plain ones blue.
Bytes PlateParts() {
  Canvas c(kPlatesWidth, kPlatesHeight);
  for (bool lit : {true, false}) {
    const std::uint32_t colour = lit ? Rgba(240, 160, 30) : Rgba(50, 80, 170);
    const SheetPiece* pieces = lit ? kPiecePlateLit : kPiecePlatePlain;
    for (int i = 0; i < 3; ++i) Piece(c, pieces[i], colour, "", 12);
  }
  return c.Gim();
}

// The challenge menu's labels, lit and plain, and the question mark of a locked challenge.
Bytes ChallengeParts() {
  Canvas c(kChallengeWidth, kChallengeHeight);
  const char* const labels[5] = {"CLASSIC", "ARRANGE", "BOSS", "EXIT", "CHALLENGE"};
  for (int i = 0; i < 5; ++i) {
    SheetPiece p = kPieceChallengeLabel[i];
    Piece(c, p, Rgba(200, 60, 40), labels[i], 12);
    p.y += kChallengeLabelPlainShift;
    Piece(c, p, Rgba(60, 60, 110), labels[i], 12);
  }
  Piece(c, kPieceQuestion, Rgba(90, 90, 90), "?", 14);
  return c.Gim();
}

}  // namespace

std::vector<Member> MenuPictures() {
  return {{"menuStage/title_parts01.gim", TitleParts},
          {"menuStage/title_char.gim", TitleChar},
          {"menuStage/title_logo01.gim", TitleLogo},
          {"menuStage/title_bg.gim", TitleBackground},
          {"menuStage/menu_p06.gim", OptionParts},
          {"menuStage/menu_p05.gim", RecordParts},
          {"menuStage/menu_p02.gim", PlateParts},
          {"menuStage/menu_p07.gim", ChallengeParts}};
}

}  // namespace krakel::data
