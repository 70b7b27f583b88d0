// The menus' pictures: every region the title, the options and the records draw, in a colour of its
// own and labelled with what it shows, at the texels the screen cuts it from.
#include "games/krakel/data/krakel_menu_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "games/krakel/battle/btl_net_window.h"
#include "games/krakel/data/krakel_story_pictures.h"
#include "games/krakel/data/krakel_versus_pictures.h"
#include "games/krakel/menu/kra_menuroom_sheet.h"
#include "games/krakel/menu/kra_menuvsitem_sheet.h"
#include "games/krakel/menu/menu_sheets.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/canvas.h"
#include "tools/qmx/qmxwriter.h"
#include "tools/tnxd/tnxdtone.h"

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

// The five characters that drop onto the title, each on a clear ground in the piece the screen
// cuts for it; the bottom strip in two halves, a band of gold diamonds; and the press-start prompt.
Bytes TitleChar() {
  Canvas c(512, 512, Rgba(0, 0, 0, 0));
  const struct {
    FigureBox box;
    std::uint32_t colour;
    int pose;
  } characters[] = {{{0, 232, 264, 280}, Rgba(210, 50, 50), 1},    // red, large, behind the others
                    {{288, 0, 110, 130}, Rgba(50, 80, 210), 0},     // blue, high on the right
                    {{422, 232, 90, 136}, Rgba(210, 190, 40), 0},   // yellow, between green and pink
                    {{128, 0, 110, 232}, Rgba(50, 160, 70), 1},     // green, cheering on the left
                    {{40, 40, 80, 192}, Rgba(220, 110, 170), 0}};   // pink, small in front
  // Each figure stands in a part of its piece, so that all five show where the pieces overlap.
  for (const auto& ch : characters) DrawFigure(c, ch.box, ch.colour, ch.pose);
  for (int half = 0; half < 2; ++half) {
    const int top = 370 + 18 * half;
    c.Fill(272, top, 240, 16, Rgba(30, 30, 90));
    c.Fill(272, top, 240, 2, Rgba(240, 200, 70));
    for (int x = 272 + 8; x < 512; x += 20)
      for (int d = 0; d < 5; ++d) c.Fill(x - d, top + 4 + d, 2 * d + 1, 1, Rgba(240, 200, 70)), c.Fill(x - d, top + 12 - d, 2 * d + 1, 1, Rgba(240, 200, 70));
  }
  c.TextCentred(272, 406, 232, 24, 20, kWhite, "PRESS START");
  return c.Gim();
}

// The game's name in large lettering: yellow letters ringed in dark brown with a shadow, on a
// plate graded from orange to red with a light rim and cut corners, and a bomb beside the name.
Bytes TitleLogo() {
  constexpr int kW = 280, kH = 112, kCut = 6;
  Canvas c(512, 128, Rgba(0, 0, 0, 0));
  for (int y = 0; y < kH; ++y) {
    const int cut = std::max(0, kCut - std::min(y, kH - 1 - y));
    c.Fill(cut, y, kW - 2 * cut, 1, Rgba(250 - 50 * y / kH, 150 - 110 * y / kH, 30));
  }
  c.Fill(kCut, 3, kW - 2 * kCut, 2, Rgba(255, 230, 170));
  c.Fill(kCut, kH - 5, kW - 2 * kCut, 2, Rgba(120, 20, 10));
  const std::uint32_t ring = Rgba(70, 25, 10);
  c.Text(22, 26, 64, Rgba(40, 10, 0), "KRAKEL", 220);
  for (int dx = -3; dx <= 3; dx += 3)
    for (int dy = -3; dy <= 3; dy += 3) c.Text(16 + dx, 20 + dy, 64, ring, "KRAKEL", 220);
  c.Text(16, 20, 64, Rgba(255, 236, 90), "KRAKEL", 220);
  DrawDisc(c, 254, 66, 16, Rgba(30, 30, 40));
  DrawDisc(c, 249, 60, 4, Rgba(140, 140, 160));
  c.Fill(252, 38, 4, 14, Rgba(200, 170, 120));
  DrawDisc(c, 254, 34, 5, Rgba(255, 240, 120));
  return c.Gim();
}

// The background tile, a blue check with a light diamond at its middle, and the texel block
// stretched into the top and bottom bars.
Bytes TitleBackground() {
  Canvas c(128, 128);
  c.Fill(0, 0, 108, 108, Rgba(30, 60, 110));
  c.Fill(0, 0, 54, 54, Rgba(36, 70, 124));
  c.Fill(54, 54, 54, 54, Rgba(36, 70, 124));
  for (int d = 0; d < 10; ++d) {
    c.Fill(54 - d, 44 + d, 2 * d + 1, 1, Rgba(70, 110, 180));
    c.Fill(54 - d, 64 - d, 2 * d + 1, 1, Rgba(70, 110, 180));
  }
  c.Fill(119, 0, 8, 8, Rgba(10, 10, 40));
  return c.Gim();
}

void Piece(Canvas& c, const SheetPiece& p, std::uint32_t colour, const char* label, int textHeight) {
  Box(c, p.x, p.y, p.x + p.w, p.y + p.h, colour, label, textHeight);
}

// The options' plates (blue, the lit ones orange) and labels (the lit ones on orange), and the
// versus result's pieces where the options leave room.
Bytes OptionParts() {
  Canvas c(kSheetWidth, kSheetHeight);
  const std::uint32_t plain = Rgba(50, 80, 170), lit = Rgba(240, 160, 30);
  for (int shift : {0, kPieceLitShift}) {
    const std::uint32_t colour = shift ? lit : plain;
    c.Fill(kPieceCap.x + shift, kPieceCap.y, kPieceCap.w, kPieceCap.h, colour);
    c.Outline(kPieceCap.x + shift, kPieceCap.y, kPieceCap.w, kPieceCap.h, 3, Rgba(200, 220, 255));
    c.Fill(kPieceMiddle.x + shift, kPieceMiddle.y, kPieceMiddle.w, kPieceMiddle.h, colour);
  }
  const char* const labels[8] = {"きろく", "なまえ入力", "カスタマイズ", "セーブ／ロード／さくじょ", "もどる",
                                 "セーブ", "ロード",     "さくじょ"};
  for (int i = 0; i < 8; ++i) {
    SheetPiece p = kPieceLabel[i];
    Piece(c, p, plain, labels[i], 14);
    p.x += kPieceLabelLitShift;
    Piece(c, p, lit, labels[i], 14);
  }
  VersusResultPieces(c);
  return c.Gim();
}

// A triangle pointing up or down, filling the piece.
void Triangle(Canvas& c, const SheetPiece& p, bool up, std::uint32_t colour) {
  for (int row = 0; row < p.h; ++row) {
    const int half = (up ? row : p.h - 1 - row) * p.w / (2 * p.h);
    c.Fill(p.x + p.w / 2 - half, p.y + row, 2 * half + 1, 1, colour);
  }
}

// A five-pointed star filling the piece: a point up, two at the sides, two at the feet.
void Star(Canvas& c, const SheetPiece& p, std::uint32_t colour) {
  const double cx = p.x + p.w / 2.0, cy = p.y + p.h / 2.0 + 1, outer = p.h / 2.0, inner = outer * 0.45;
  for (int y = p.y; y < p.y + p.h; ++y)
    for (int x = p.x; x < p.x + p.w; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, angle = std::atan2(dx, -dy), r = std::hypot(dx, dy);
      const double sector = std::fmod(angle + 2 * M_PI, 2 * M_PI / 5) / (2 * M_PI / 5);  // 0 at a point
      const double reach = inner + (outer - inner) * std::abs(1 - 2 * sector);
      if (r <= reach) c.Fill(x, y, 1, 1, colour);
    }
}

// The records' title plate, panels, row frame, hero marks (each hero's face under its cap, and
// the mark of a part for every hero), the not-yet-found mark, the rank star and the scroll marks.
Bytes RecordParts() {
  Canvas c(kSheetWidth, kSheetHeight);
  Piece(c, kPieceTitlePlate, Rgba(220, 110, 20), "", 12);
  Piece(c, kPieceClearsPanel, Rgba(20, 120, 90), "", 12);
  Piece(c, kPieceBattlesPanel, Rgba(20, 120, 90), "", 12);
  Piece(c, kPieceRowFrame, Rgba(40, 60, 140), "", 12);
  Piece(c, kPieceAnyHero, Rgba(230, 230, 230), "", 12);
  c.TextCentred(kPieceAnyHero.x, kPieceAnyHero.y, kPieceAnyHero.w, kPieceAnyHero.h, 14, Rgba(40, 40, 90), "全員");
  const std::uint32_t heroes[5] = {Rgba(220, 50, 50), Rgba(240, 210, 50), Rgba(50, 100, 240), Rgba(240, 130, 190),
                                   Rgba(50, 200, 80)};
  for (int hero = 1; hero <= 5; ++hero) {
    const SheetPiece p = HeroPiece(hero);
    const int cx = p.x + p.w / 2, cy = p.y + p.h / 2;
    DrawDisc(c, cx, cy, 16, Rgba(24, 20, 36));
    DrawDisc(c, cx, cy, 14, Rgba(255, 228, 196));
    for (int y = cy - 14; y < cy - 1; ++y)
      for (int x = cx - 14; x <= cx + 14; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 14 * 14) c.Fill(x, y, 1, 1, heroes[hero - 1]);
    c.Fill(cx - 7, cy + 1, 3, 6, Rgba(24, 20, 36));
    c.Fill(cx + 4, cy + 1, 3, 6, Rgba(24, 20, 36));
  }
  Piece(c, kPieceNotObtained, Rgba(90, 90, 90), "?", 20);
  c.Fill(kPieceRank.x, kPieceRank.y, kPieceRank.w, kPieceRank.h, Rgba(0, 0, 0, 0));
  Star(c, kPieceRank, Rgba(255, 210, 40));
  Triangle(c, kPieceScrollUp, true, Rgba(240, 240, 240));
  Triangle(c, kPieceScrollDown, false, Rgba(240, 240, 240));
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
  // The versus item settings' plates: the caps and parts of the large one orange, the small one's blue.
  const int size = int(kVsItemPlateSourceSize), y = int(kVsItemPlateSourceY);
  for (float x : {kVsItemLargeCapX, kVsItemLargePartX}) Box(c, int(x), y, int(x) + size, y + size, Rgba(240, 160, 30), "", 12);
  for (float x : {kVsItemSmallCapX, kVsItemSmallPartX}) Box(c, int(x), y, int(x) + size, y + size, Rgba(50, 80, 170), "", 12);
  StoryPlatePieces(c);
  return c.Gim();
}

// "menu_p04": the versus item settings' panel labels (what each plate stands for and the free
// count's caption) and the free count's digits.
Bytes ItemPanelParts() {
  Canvas c(256, 128, Rgba(0, 0, 0, 0));
  // The upper plate stands for items on, the lower for none; the free count sits on the upper one.
  const char* const labels[2][3] = {{"ITEMS", "FREE", "NO ITEMS"}, {"ITEMS", "FREE", "NO ITEMS"}};
  for (int mode = 0; mode < 2; ++mode)
    for (int i = 0; i < 3; ++i) {
      const float* s = kVsItemLabels[mode][i] + 4;
      Box(c, int(s[0]), int(s[1]), int(s[0] + s[2]), int(s[1] + s[3]), mode ? Rgba(40, 140, 90) : Rgba(150, 60, 60),
          labels[mode][i], 10);
    }
  for (int d = 0; d < 10; ++d) {
    const int x = kVsItemRestDigitCell * d, y = kVsItemRestDigitY;
    c.Fill(x, y, kVsItemRestDigitCell, kVsItemRestDigitCell, Rgba(20, 20, 20, 0));
    c.TextCentred(x, y, kVsItemRestDigitCell, kVsItemRestDigitCell, 20, kWhite, std::to_string(d));
  }
  return c.Gim();
}

// The challenge result's digit strip (white on dark blue), its seven rank pictures (from gold to
// grey) and the labels of its four number rows.
void ResultParts(Canvas& c) {
  for (int d = 0; d < 10; ++d) {
    SheetPiece p = kPieceDigit0;
    p.x += d * kDigitStep;
    Piece(c, p, Rgba(20, 30, 90), std::to_string(d).c_str(), 16);
  }
  for (int rank = 0; rank < 7; ++rank)
    Piece(c, RankPiece(rank), Rgba(240 - 25 * rank, 200 - 15 * rank, 40 + 15 * rank), std::to_string(rank).c_str(), 14);
  const char* const labels[4] = {"SCORE", "BONUS", "TOTAL", "RECORD"};
  for (int row = 0; row < 4; ++row) Piece(c, kPieceResultLabel[row], Rgba(30, 110, 60), labels[row], 9);
}

// The challenge menu's labels, lit and plain, and the question mark of a locked challenge.
Bytes ChallengeParts() {
  Canvas c(kChallengeWidth, kChallengeHeight);
  const char* const labels[5] = {"クラシック", "アレンジ", "ボス", "もどる", "チャレンジ"};
  for (int i = 0; i < 5; ++i) {
    SheetPiece p = kPieceChallengeLabel[i];
    Piece(c, p, Rgba(200, 60, 40), labels[i], 12);
    p.y += kChallengeLabelPlainShift;
    Piece(c, p, Rgba(60, 60, 110), labels[i], 12);
  }
  Piece(c, kPieceQuestion, Rgba(90, 90, 90), "?", 14);
  ResultParts(c);
  return c.Gim();
}

// A bomb: a dark ball with a shine, a fuse and its spark.
void Bomb(Canvas& c, int cx, int cy, int r, std::uint32_t ball) {
  DrawDisc(c, cx, cy, r, ball);
  DrawDisc(c, cx - r / 3, cy - r / 3, std::max(1, r / 4), Rgba(180, 180, 200));
  c.Fill(cx + r / 3, cy - r - 4, 3, 6, Rgba(200, 170, 120));
  DrawDisc(c, cx + r / 3 + 1, cy - r - 5, 3, Rgba(255, 220, 80));
}

// The item select's pictures of the battle's items, each on a tile of its own colour: fire up a
// flame, bomb up a bomb with a plus, speed up a running shoe with speed lines, kick a boot at a
// bomb, glove an open white glove, punch a red boxing glove, the line bomb three bombs in a row,
// the bouncing bomb a pink bomb over its bounces, the piercing bomb a bomb with a spike through.
void ItemPictures(Canvas& c) {
  const std::uint32_t tiles[kItemPictureKinds] = {Rgba(200, 60, 30),  Rgba(40, 60, 160),  Rgba(40, 150, 200),
                                                  Rgba(150, 90, 40),  Rgba(90, 90, 150),  Rgba(160, 40, 60),
                                                  Rgba(60, 120, 60),  Rgba(170, 70, 150), Rgba(90, 40, 140)};
  const std::uint32_t black = Rgba(25, 25, 35), white = Rgba(250, 250, 250);
  for (int kind = 0; kind < kItemPictureKinds; ++kind) {
    const SheetPiece p = ItemPicture(kind);
    const int x = p.x, y = p.y, cx = x + 20, cy = y + 22;
    c.Fill(x, y, p.w, p.h, tiles[kind]);
    c.Outline(x, y, p.w, p.h, 2, Rgba(255, 240, 200));
    switch (kind) {
      case 0:  // a flame
        for (int d = 0; d < 26; ++d) c.Fill(cx - d / 2, y + 8 + d, d + 1, 1, Rgba(255, 140, 30));
        for (int d = 0; d < 14; ++d) c.Fill(cx - d / 2, y + 18 + d, d + 1, 1, Rgba(255, 230, 90));
        break;
      case 1:
        Bomb(c, cx - 2, cy + 2, 11, black);
        c.Fill(x + 28, y + 8, 8, 2, white), c.Fill(x + 31, y + 5, 2, 8, white);
        break;
      case 2:  // a shoe and speed lines
        c.Fill(x + 16, y + 16, 12, 12, Rgba(240, 240, 80));
        c.Fill(x + 16, y + 26, 20, 6, Rgba(240, 240, 80));
        c.Fill(x + 16, y + 32, 20, 3, black);
        for (int k = 0; k < 3; ++k) c.Fill(x + 4, y + 17 + 6 * k, 9, 2, white);
        break;
      case 3:  // a boot kicking a bomb
        c.Fill(x + 6, y + 12, 10, 14, Rgba(240, 200, 120));
        c.Fill(x + 6, y + 24, 16, 8, Rgba(240, 200, 120));
        Bomb(c, x + 29, y + 26, 7, black);
        break;
      case 4:  // an open glove
        c.Fill(x + 12, y + 18, 16, 14, white);
        for (int f = 0; f < 4; ++f) c.Fill(x + 12 + 4 * f, y + 8, 3, 11, white);
        c.Fill(x + 6, y + 20, 6, 4, white);
        break;
      case 5:  // a boxing glove
        DrawDisc(c, cx + 2, cy - 2, 11, Rgba(240, 60, 60));
        c.Fill(x + 8, y + 26, 12, 8, white);
        break;
      case 6:
        for (int b = 0; b < 3; ++b) Bomb(c, x + 8 + 12 * b, cy + 4, 5, black);
        break;
      case 7:  // a bomb over its bounces
        Bomb(c, cx, cy - 2, 9, Rgba(240, 120, 200));
        for (int k = 0; k < 3; ++k) c.Fill(x + 6 + 11 * k, y + 34 - 2 * (k % 2), 7, 2, white);
        break;
      default:  // a bomb with a spike through it
        Bomb(c, cx, cy, 10, black);
        c.Fill(x + 4, cy - 1, 32, 3, Rgba(230, 230, 240));
        for (int d = 0; d < 4; ++d) c.Fill(x + 36 - d, cy - d, 1, 2 * d + 1, Rgba(230, 230, 240));
        break;
    }
  }
}

// Menu texture 1: the header's animated icon and stretched bar (eleven frames, one a row), the
// fifteen screens' title banners, the guide frames, the guide bar's block and the items' pictures.
Bytes MenuBackParts() {
  Canvas c(512, 512, Rgba(20, 20, 50));
  for (int frame = 0; frame < 11; ++frame) {
    const int top = frame * 24 + 1;
    const std::uint32_t colour = Rgba(60 + 18 * frame, 200 - 12 * frame, 90);
    Box(c, 1, top, 23, top + 22, colour, std::to_string(frame).c_str(), 12);
    Box(c, 26, top, 46, top + 22, Rgba(40, 80, 150), "", 10);
  }
  const int bannerX[15] = {1, 1, 1, 1, 1, 1, 1, 1, 221, 221, 221, 221, 221, 296, 296};
  const int bannerY[15] = {274, 302, 330, 358, 386, 414, 442, 471, 274, 302, 330, 432, 460, 246, 218};
  // Each screen's title by the kind it draws.
  const char* const names[15] = {"オプション", "きろく",         "なまえ入力", "エリア選択",   "ステージ選択",
                                 "対戦",       "キャラクター選択", "リザルト",   "チャレンジ",   "アイテム選択",
                                 "カスタマイズ", "アンティー",     "ルーム",     "ルームをさがす", "ルームのルール"};
  for (int kind = 0; kind < 15; ++kind) {
    const int wide = kind >= 9 && kind <= 11 ? 98 : 0;
    const int width = std::min(216 + wide, 512 - bannerX[kind]);
    const std::uint32_t colour = Rgba((50 + 97 * kind) % 200 + 40, (120 + 61 * kind) % 200 + 40, (200 + 37 * kind) % 200 + 40);
    Box(c, bannerX[kind], bannerY[kind], bannerX[kind] + width, bannerY[kind] + 27, colour, names[kind], 16);
  }
  Box(c, 445, 364, 475, 396, Rgba(60, 60, 90), "", 10);
  ItemPictures(c);
  StoryBackPieces(c);
  return c.Gim();
}

// The versus screens' plates on "YN_part": blue-grey plain, orange lit, a light rim along the long
// sides and the caps' ends.
void RoomBasePlatePieces(Canvas& c) {
  for (int lit = 0; lit < 2; ++lit) {
    const std::uint32_t fill = lit ? Rgba(242, 178, 51) : Rgba(89, 76, 140);
    const std::uint32_t rim = lit ? Rgba(255, 240, 170) : Rgba(200, 190, 240);
    for (int i = 0; i < 3; ++i) {
      const SheetPiece p = {kRoomBasePlate[i].x + lit * kRoomBasePlateLitShift, kRoomBasePlate[i].y, kRoomBasePlate[i].w,
                            kRoomBasePlate[i].h};
      c.Fill(p.x, p.y, p.w, p.h, fill);
      c.Fill(p.x, p.y, p.w, 2, rim);
      c.Fill(p.x, p.y + p.h - 2, p.w, 2, rim);
      if (i != 1) c.Fill(i == 0 ? p.x : p.x + p.w - 2, p.y, 2, p.h, rim);
    }
  }
}

// A button mark: a disc with the button's sign in white.
void ButtonMark(Canvas& c, int x, int y, std::uint32_t colour, const char* sign) {
  DrawDisc(c, x + 12, y + 12, 10, Rgba(250, 250, 250));
  DrawDisc(c, x + 12, y + 12, 8, colour);
  c.TextCentred(x, y, 24, 24, 16, kWhite, sign);
}

// "YN_part", as the menus' choice box cuts it: the circle and cross button marks and the word
// "button" that follows each, the answers "yes" and "no" over them, and the box's frame (a gold
// rim about a dark blue centre). Further down, the lone dialog's highlight bar and window pieces,
// and the versus screens' plates.
Bytes YesNoParts() {
  Canvas c(128, 128, Rgba(0, 0, 0, 0));
  ButtonMark(c, 0, 0, Rgba(220, 60, 60), "○");
  ButtonMark(c, 24, 0, Rgba(60, 100, 220), "×");
  c.TextCentred(48, 0, 72, 24, 16, kWhite, "ボタン");
  c.TextCentred(0, 24, 48, 20, 16, Rgba(255, 230, 120), "はい");
  c.TextCentred(48, 24, 64, 20, 16, Rgba(255, 230, 120), "いいえ");
  c.Fill(0, 44, 8, 8, Rgba(30, 40, 100));
  c.Fill(0, 44, 8, 3, Rgba(240, 200, 70));
  c.Fill(0, 44, 3, 8, Rgba(240, 200, 70));
  c.Fill(0, 72, 128, 24, Rgba(250, 220, 60, 160));
  c.Fill(0, 96, 32, 32, Rgba(90, 110, 200));
  c.Outline(0, 96, 32, 32, 3, Rgba(220, 230, 255));
  c.Fill(8, 104, 24, 24, Rgba(30, 40, 90));
  RoomBasePlatePieces(c);
  return c.Gim();
}

// "prof_skil": the message window's pieces at the top left, a dark outline round a cyan frame
// about a blue centre, named under them; the rest of the sheet carries the picture's name. Each
// piece reaches a texel past its rectangle in the same pattern, so that a stretched piece blends
// only with itself.
Bytes WindowSheet() {
  const std::uint32_t outline = Rgba(10, 10, 30), frame = Rgba(70, 220, 235), centre = Rgba(50, 90, 200);
  Canvas c(128, 128, Rgba(40, 40, 60));
  c.Outline(0, 0, 128, 128, 2, kWhite);
  c.TextCentred(0, 64, 128, 48, 16, kWhite, "prof_skil");
  // The pieces as the right and top cells show them: outline outermost, then three texels of frame.
  const auto fromEdge = [&](int d) { return d == 0 ? outline : d <= 3 ? frame : centre; };
  const int top = int(kNetWindowCorner[1]), bottom = top + int(kNetWindowCorner[3]) + 1;
  const int side = int(kNetWindowSide[0]), sideEdge = side + int(kNetWindowSide[2]) - 1;  // its outer column
  for (int y = top - 1; y <= bottom; ++y)
    for (int x = side; x <= sideEdge + 1; ++x) c.Fill(x, y, 1, 1, fromEdge(std::max(0, sideEdge - x)));
  c.Fill(sideEdge + 2, top - 1, int(kNetWindowTop[0]) - sideEdge - 2, bottom - top + 2, centre);
  const int edge = int(kNetWindowTop[0]), corner = int(kNetWindowCorner[0]), cornerEdge = corner + int(kNetWindowCorner[2]) - 1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = edge - 1; x < corner; ++x) c.Fill(x, y, 1, 1, fromEdge(y - top));
    for (int x = corner; x <= cornerEdge + 1; ++x) c.Fill(x, y, 1, 1, fromEdge(std::min(y - top, std::max(0, cornerEdge - x))));
  }
  c.TextCentred(0, bottom + 2, 64, 12, 10, kWhite, "WINDOW");
  return c.Gim();
}

// A texture the menus load but no screen here cuts pieces from yet: its name on a colour of its own.
Member Labelled(const std::string& path, const std::string& label, int size, int index) {
  return {path, [label, size, index] {
            Canvas c(size, size, Rgba(40 + 37 * index % 180, 60 + 53 * index % 160, 90 + 29 * index % 150));
            c.Outline(0, 0, size, size, 2, kWhite);
            c.TextCentred(0, 0, size, size, size / 8, kWhite, label);
            return c.Gim();
          }};
}

// The textures of the menus' table that no generator draws elsewhere.
std::vector<Member> OtherMenuTextures() {
  std::vector<Member> out;
  int index = 2;  // the colours stay those of when the customization's two sheets were here too
  out.push_back({"menuStage/prof_skil.gim", WindowSheet});
  ++index;
  out.push_back(Labelled("menuStage/prof_kra.gim", "prof_kra", 128, index++));
  ++index;  // "menu_p11", the versus character select's sheet (krakel_versus_pictures.cpp)
  for (const char* name : {"title_bg01", "title_p01", "title_p02"})
    out.push_back(Labelled(std::string("menuTitle/") + name + ".gim", name, 128, index++));
  out.push_back(Labelled("gimmick/alpha_red.gim", "alpha_red", 64, index++));
  return out;
}

// The menus' backdrop: a wall filling the view of a camera at (0, 0, -100) looking along +z, and
// before it a wheel of four bright blocks that its looping motion turns once in four seconds.
Bytes BackdropModel() {
  qmxtool::Model m;
  const int wall = m.AddMaterial("wall", {0.25f, 0.05f, 0.35f, 1});
  const int block = m.AddMaterial("block", {0.9f, 0.55f, 0.15f, 1});
  const int root = m.AddNode("root", -1, qmxtool::Translation(0, 0, 0));
  // Far enough back that a figure standing at z 900 (the challenge result's) is in front of it.
  m.Attach(m.AddNode("wall", root, qmxtool::Translation(0, 0, 1200)), m.AddBox("wall", {1500, 1000, 10}, wall));
  const int wheel = m.AddNode("wheel", root, qmxtool::Translation(0, 0, 600));
  const float at[4][2] = {{0, 180}, {180, 0}, {0, -180}, {-180, 0}};
  for (int i = 0; i < 4; ++i) {
    const std::string name = "block" + std::to_string(i);
    m.Attach(m.AddNode(name, wheel, qmxtool::Translation(at[i][0], at[i][1], 0)), m.AddBox(name, {40, 40, 40}, block));
  }
  return m.Write();
}

Bytes BackdropMotion() {
  qmxtool::Motion turn(4.0f);
  qmxtool::Track& wheel = turn.AddTrack("wheel");
  for (int quarter = 0; quarter <= 4; ++quarter)
    wheel.Key(float(quarter), {0, 0, 600}, qmxtool::QuatZ(float(quarter) * 1.5707964f));
  return turn.Write();
}

// The versus result's trophy cup in gold: a foot, a stem, a bowl with a handle either side, its
// origin under the foot (the menus' view has +y downwards, so the cup rises toward -y). About 64
// world units high: 27 pixels at the result's depth.
Bytes CupModel() {
  qmxtool::Model m;
  const int gold = m.AddMaterial("gold", {0.95f, 0.78f, 0.2f, 1});
  const int root = m.AddNode("root", -1, qmxtool::Translation(0, 0, 0));
  const struct {
    const char* name;
    qmxtool::Vec3 at, half;
  } parts[] = {{"foot", {0, -4, 0}, {18, 4, 18}},    {"stem", {0, -18, 0}, {5, 10, 5}},
               {"bowl", {0, -44, 0}, {22, 16, 22}},  {"handleL", {-27, -48, 0}, {5, 9, 5}},
               {"handleR", {27, -48, 0}, {5, 9, 5}}};
  for (const auto& p : parts)
    m.Attach(m.AddNode(p.name, root, qmxtool::Translation(p.at[0], p.at[1], p.at[2])), m.AddBox(p.name, p.half, gold));
  return m.Write();
}

// The challenge result's heroes, each in its colour below a "spin" node that the poses turn; and
// the item select's box motion, a turn of the battle's boxes' root.
Bytes ResultFigure(qmxtool::Vec4 colour) {
  qmxtool::Model m;
  AddMenuFigure(m, m.AddNode("spin", -1, qmxtool::Translation(0, 0, 0)), colour, colour);
  return m.Write();
}

Bytes ItemBoxMotion() {
  qmxtool::Motion motion(1.0f);
  motion.AddTrack("root")
      .Key(0, {0, -60, 0}, qmxtool::QuatY(0))
      .Key(0.5f, {0, -90, 0}, qmxtool::QuatY(3.14159265f))
      .Key(1.0f, {0, -60, 0}, qmxtool::QuatY(6.2831853f));
  return motion.Write();
}

// What the challenge result shows that no other part writes: the four heroes after red and every
// pose the cutscenes do not use (they write men_red, its m01 and m10, the plain characters and
// man_white_damage).
std::vector<Member> ResultModels() {
  std::vector<Member> out;
  const struct {
    const char* stem;
    qmxtool::Vec4 colour;
  } heroes[] = {{"men_red", {0.9f, 0.15f, 0.15f, 1}}, {"men_blu", {0.2f, 0.4f, 0.95f, 1}}, {"men_yel", {0.95f, 0.85f, 0.15f, 1}},
                {"men_gre", {0.2f, 0.8f, 0.3f, 1}},   {"men_pin", {1.0f, 0.5f, 0.75f, 1}}};
  for (const auto& h : heroes) {
    const std::string stem = h.stem;
    if (stem != "men_red") out.push_back({"menuStage/" + stem + ".qms.psp.qmr", [h] { return ResultFigure(h.colour); }});
    out.push_back({"menuStage/" + stem + "_m11.qms.qmm", [] { return SwayMotion(0.2f, 1.0f); }});
    out.push_back({"menuStage/" + stem + "_m09.qms.qmm", [] { return SwayMotion(0.8f, 0.5f); }});
    if (stem == "men_red") continue;
    out.push_back({"menuStage/" + stem + "_m01.qms.qmm", [] { return SwayMotion(0.3f, 2.0f); }});
    out.push_back({"menuStage/" + stem + "_m10.qms.qmm", [] { return SwayMotion(0.6f, 1.0f); }});
  }
  out.push_back({"menuStage/man_white_pause.qms.qmm", [] { return SwayMotion(0.2f, 1.0f); }});
  out.push_back({"menuStage/man_white_wait.qms.qmm", [] { return SwayMotion(0.3f, 2.0f); }});
  out.push_back({"menuStage/man_white_miss.qms.qmm", [] { return SwayMotion(0.6f, 1.0f); }});
  out.push_back({"item/men_box_02.qms.qmm", ItemBoxMotion});
  // The versus item settings' boxes 3 to 11 turn with the same motion, each from a file of its
  // own (box 1 takes the battle items' motion).
  char motion[32];
  for (int n = 3; n <= 11; ++n) {
    std::snprintf(motion, sizeof motion, "item/men_box_%02d.qms.qmm", n);
    out.push_back({motion, ItemBoxMotion});
  }
  return out;
}

// Music bank n of the menus: a looping arpeggio on a key of its own.
Bytes MenuTune(int n) { return tnxd::writeToneBank(tnxd::arpeggio(196.0 * std::pow(2.0, n / 12.0)), true); }

const char* const kMusicArchives[14] = {"menuSound01", "menuSound02", "menuSound03", "menuSound04", "menuSound05",
                                        "menuSound06", "menuSound07", "menuSound08", "menuSound14", "menuSound15",
                                        "menuSound16", "menuSound17", "menuSound18", "menuSound19"};
const char* const kMusicBanks[14] = {"krbg01", "krbg02", "krbg03", "krbg04", "krbg05", "krbg06", "krbg07",
                                     "krbg08", "krbg14", "krbg15", "krbg16", "krbg17", "krbg18", "ending"};
const char* const kEffectBanks[23] = {"krse01", "krse02", "krse03", "krse04", "krse05", "krse06", "krse07", "krse08",
                                      "krse15", "krse16", "krse17", "krse22", "krse53", "krse207", "krse208",
                                      "krse209", "krse_title_all", "krse_kr_all_s", "9", "10", "11", "12", "13"};
constexpr int kEffectToneBase = 60;  // the menus' effect tones lie above the battle's

Member MusicBank(int n) { return {std::string(kMusicBanks[n]) + ".tnd", [n] { return MenuTune(n); }}; }
Member EffectBank(int n) {
  return {std::string(kEffectBanks[n]) + ".tnd", [n] { return tools::fwsheet::writeTone(kEffectToneBase + n); }};
}

// The menu archives by id, with what each screen of the id holds in it.
const char* const kMenuArchiveNames[] = {
    "menupsp",           "menuAreapsp",         "menuChapsp",          "menuChallengepsp", "menuChallengeRespsp",
    "menuCustompsp",     "menuDatapsp",         "menuEntrypsp",        "menuEntryRulepsp", "menuItemSelectpsp",
    "menuNameEntrypsp",  "menuOptionpsp",       "menuResultpsp",       "menuSetAntepsp",   "menuStagepsp",
    "menuTitlepsp",      "menuVsItempsp",       "menuVsRulepsp",       "transformDirectionpsp", "clearDirectionpsp",
    "browser",           "menuSearchpsp",       "initpsp",             "menuBackModelpsp"};

}  // namespace

std::vector<ArchiveTable> MenuArchives() {
  std::vector<ArchiveTable> out;
  for (const char* name : kMenuArchiveNames) {
    const std::string stem = name;
    out.push_back({stem + ".arc",
                   {{"contents.txt",
                     [stem] {
                       const std::string text = stem + ": the screen's pictures and models are read from datasrc/\n";
                       return Bytes(text.begin(), text.end());
                     }},
                    {stem + ".gim", [stem] {
                       Canvas c(64, 32, Rgba(50, 50, 80));
                       c.TextCentred(0, 0, 64, 32, 8, kWhite, stem);
                       return c.Gim();
                     }}}});
  }
  for (int n = 0; n < 14; ++n) out.push_back({std::string(kMusicArchives[n]) + ".arc", {MusicBank(n)}});
  ArchiveTable effects{"menuSe.arc", {}};
  for (int n = 0; n < 23; ++n) effects.members.push_back(EffectBank(n));
  out.push_back(std::move(effects));
  return out;
}

std::vector<Member> MenuSoundBanks() {
  std::vector<Member> out;
  for (int n = 0; n < 14; ++n) out.push_back(MusicBank(n));
  for (int n = 0; n < 23; ++n) out.push_back(EffectBank(n));
  return out;
}

std::vector<Member> MenuPictures() {
  std::vector<Member> out = {{"menuStage/title_parts01.gim", TitleParts},
          {"menuStage/title_char.gim", TitleChar},
          {"menuStage/title_logo01.gim", TitleLogo},
          {"menuStage/title_bg.gim", TitleBackground},
          {"menuStage/menu_p06.gim", OptionParts},
          {"menuStage/menu_p05.gim", RecordParts},
          {"menuStage/menu_p02.gim", PlateParts},
          {"menuStage/menu_p07.gim", ChallengeParts},
          {"menuStage/menu_bg01.gim", MenuBackParts},
          {"menuStage/YN_part.gim", YesNoParts},
          {"menuStage/menu_p04.gim", ItemPanelParts},
          {"menuStage/b_menu_bg1.qms.psp.qmr", BackdropModel},
          {"menuStage/b_menu_bg1.qms.qmm", BackdropMotion},
          {"menuStage/cup.qms.psp.qmr", CupModel}};
  for (Member& m : OtherMenuTextures()) out.push_back(std::move(m));
  for (Member& m : ResultModels()) out.push_back(std::move(m));
  return out;
}

}  // namespace krakel::data
