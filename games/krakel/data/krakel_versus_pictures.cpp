// The versus screens' pieces: the rule screen's captions and values, each character in its colour
// and named (the heroes in a gold frame under "ヒーロー"), plates and buttons blue-grey plain and orange lit with their words, the frames'
// pieces with their borders on the sides that face out, so that mirrored and stretched copies
// join into one frame.
#include "games/krakel/data/krakel_versus_pictures.h"

#include <algorithm>
#include <string>

#include "games/krakel/data/krakel_ante_pictures.h"
#include "games/krakel/menu/versus_sheet.h"

namespace krakel::data {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

const std::uint32_t kWhite = Rgba(255, 255, 255), kGold = Rgba(230, 204, 77);
// By base id: red, blue, yellow, green, pink.
const std::uint32_t kCharaColours[5] = {Rgba(220, 50, 50), Rgba(50, 100, 240), Rgba(240, 210, 50), Rgba(50, 200, 80),
                                        Rgba(240, 130, 190)};
const char* const kCharaLetters[5] = {"赤", "青", "黄", "緑", "桃"};


// A piece's fill with a border `edge` texels wide on the sides named (left, top, right, bottom).
void Bordered(Canvas& c, const SheetPiece& p, std::uint32_t fill, std::uint32_t border, int edge, bool l, bool t,
              bool r, bool b) {
  FillPiece(c, p, fill);
  if (l) c.Fill(p.x, p.y, edge, p.h, border);
  if (t) c.Fill(p.x, p.y, p.w, edge, border);
  if (r) c.Fill(p.x + p.w - edge, p.y, edge, p.h, border);
  if (b) c.Fill(p.x, p.y + p.h - edge, p.w, edge, border);
}

// Copies a piece's outer texels one texel out all round, so that a stretched or scaled copy
// blends at its edges only with itself.
void Bleed(Canvas& c, const SheetPiece& p) {
  const int right = p.x + p.w - 1, bottom = p.y + p.h - 1;
  for (int y = p.y; y <= bottom; ++y) c.Fill(p.x - 1, y, 1, 1, c.at(p.x, y)), c.Fill(right + 1, y, 1, 1, c.at(right, y));
  // The corners take the piece's corner texels; a piece at the sheet's edge bleeds nothing past it.
  for (int x = p.x - 1; x <= right + 1; ++x) {
    const int from = std::clamp(x, p.x, right);
    c.Fill(x, p.y - 1, 1, 1, c.at(from, p.y)), c.Fill(x, bottom + 1, 1, 1, c.at(from, bottom));
  }
}

// A character's picture: its colour, a white outline, for a hero a gold frame and "HERO" above
// the name; `small` gives the icon's one letter instead of the name.
void Character(Canvas& c, const SheetPiece& p, int chara, bool small) {
  const int base = chara % 5;
  const bool hero = chara >= 5;
  FillPiece(c, p, kCharaColours[base]);
  c.Outline(p.x, p.y, p.w, p.h, 1, kWhite);
  if (hero) c.Outline(p.x + 1, p.y + 1, p.w - 2, p.h - 2, small ? 2 : 4, kGold);
  if (small) {
    c.TextCentred(p.x, p.y, p.w, p.h, 16, kWhite, kCharaLetters[base]);
    return;
  }
  if (hero) c.TextCentred(p.x, p.y + 6, p.w, 14, 11, kWhite, "ヒーロー");
  c.TextCentred(p.x, p.y + (hero ? 20 : 0), p.w, hero ? 32 : p.h, 12, kWhite, kCharaNames[base]);
}

// The rule screen's pictures: the rows' captions and the values' digits, switches and marks, plain
// in white, lit in warm yellow on an orange ground, so that the row under the cursor stands out.
void RulePieces(Canvas& c) {
  const char* const captions[7] = {"勝利数", "制限時間", "スタート位置チェンジ", "プレッシャーブロック", "復活",
                                   "アンティー", "通信バトルをやめる"};
  const std::uint32_t text[2] = {kWhite, Rgba(255, 235, 110)}, ground[2] = {Rgba(0, 0, 0, 0), Rgba(200, 100, 20)};
  const auto picture = [&](const SheetPiece& p, bool lit, const std::string& word, bool left,
                           std::uint32_t ink = 0) {
    FillPiece(c, p, ground[lit]);
    if (left) c.Text(p.x + 2, p.y + 1, p.h - 2, ink != 0 ? ink : text[lit], word, p.w - 4);
    else c.TextCentred(p.x, p.y, p.w, p.h, p.h - 2, ink != 0 ? ink : text[lit], word);
    Bleed(c, p);
  };
  for (bool lit : {false, true}) {
    for (int row = 0; row < 7; ++row) picture(RuleCaptionPiece(row, lit), lit, captions[row], true);
    for (int glyph = 0; glyph <= kRuleColon; ++glyph)
      picture(RuleGlyphPiece(glyph, lit), lit, glyph == kRuleColon ? ":" : std::to_string(glyph), false);
    // A switch tells on from off by its colour too: on green, off grey.
    picture(RuleSwitchPiece(true, lit), lit, "ON", false, Rgba(110, 240, 110));
    picture(RuleSwitchPiece(false, lit), lit, "OFF", false, Rgba(175, 175, 175));
    picture(RuleNoLimitPiece(lit), lit, "∞", false);
    picture(RuleNoWagerPiece(lit), lit, "なし", false);
    const SheetPiece gem = RuleWagerPiece(lit);
    FillPiece(c, gem, ground[lit]);
    c.TextCentred(gem.x, gem.y, gem.w, gem.h, gem.h, lit ? Rgba(120, 255, 230) : Rgba(90, 200, 255), "◆");
    Bleed(c, gem);
  }
}

Bytes LineupSheet() {
  Canvas c(kLineupSheetWidth, kLineupSheetHeight, Rgba(0, 0, 0, 0));
  for (int chara = 0; chara < 10; ++chara) Character(c, LineupPanelPiece(chara), chara, false);
  // The slots show the panels smaller.
  for (int chara = 0; chara < 10; ++chara) Bleed(c, LineupPanelPiece(chara));
  c.Outline(kLineupCursor.x, kLineupCursor.y, kLineupCursor.w, kLineupCursor.h, 3, Rgba(255, 255, 150));
  Bordered(c, kLineupSlot, Rgba(40, 50, 80), Rgba(120, 140, 200), 2, true, true, true, true);
  FillPiece(c, kLineupEmpty, Rgba(80, 80, 100));
  c.TextCentred(kLineupEmpty.x, kLineupEmpty.y, kLineupEmpty.w, kLineupEmpty.h, 24, Rgba(180, 180, 200), "-");
  Bleed(c, kLineupEmpty);
  for (int k = 0; k < 5; ++k) {
    const SheetPiece p = LineupSlotNumber(k);
    FillPiece(c, p, Rgba(30, 30, 50));
    c.TextCentred(p.x, p.y, p.w, p.h, 14, kWhite, std::to_string(k + 1));
  }
  const char* const words[2] = {"決定", "やめる"};
  for (int button = 0; button < 2; ++button)
    for (bool lit : {false, true}) {
      const SheetPiece p = LineupButtonPiece(button, lit);
      Bordered(c, p, lit ? Rgba(240, 160, 30) : Rgba(50, 80, 170), lit ? Rgba(255, 240, 160) : Rgba(140, 160, 220), 3,
               true, true, true, true);
      c.TextCentred(p.x, p.y, p.w, p.h, 20, kWhite, words[button]);
    }
  RulePieces(c);
  return c.Gim();
}

}  // namespace

void VersusResultPieces(Canvas& c) {
  for (int chara = -1; chara < 10; ++chara) {
    const SheetPiece p = ResultIconPiece(chara);
    if (chara >= 0) {
      Character(c, p, chara, true);
      continue;
    }
    FillPiece(c, p, Rgba(90, 90, 90));
    c.Outline(p.x, p.y, p.w, p.h, 1, kWhite);
    c.TextCentred(p.x, p.y, p.w, p.h, 18, kWhite, "-");
  }
  FillPiece(c, kResultBack, Rgba(26, 13, 51));
  const std::uint32_t frame = Rgba(89, 76, 140), frameEdge = Rgba(170, 160, 240);
  Bordered(c, kResultCorner, frame, frameEdge, 2, true, true, false, false);
  Bordered(c, kResultEdge, frame, frameEdge, 2, false, true, false, false);
  Bordered(c, kResultSide, frame, frameEdge, 2, true, false, false, false);
  FillPiece(c, kResultCentre, frame);
  const std::uint32_t plate = Rgba(30, 90, 110), plateEdge = Rgba(120, 200, 220);
  Bordered(c, kResultNameCap, plate, plateEdge, 2, true, true, false, true);
  Bordered(c, kResultNameMiddle, plate, plateEdge, 2, false, true, false, true);
  Bordered(c, kResultBand, Rgba(30, 30, 60), Rgba(100, 100, 160), 2, false, true, false, true);
  for (const SheetPiece& p : {kResultBack, kResultCorner, kResultEdge, kResultSide, kResultCentre, kResultNameCap,
                              kResultNameMiddle, kResultBand})
    Bleed(c, p);
}

std::vector<Member> VersusMenuPictures() { return {{"menuStage/menu_p11.gim", LineupSheet}}; }

}  // namespace krakel::data
