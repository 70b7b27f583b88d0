// "kra_font": every character of the name entry once, white on clear, at the cell the glyph table
// gives it; "menu_p01": the stage select's digits (white on dark blue), window captions, place numbers, character icons and the name entry's END;
// "menu_p03" the name entry's page labels, "cha_name" the characters' name plates; and the pieces
// of the shared sheets "menu_p02" (window frames, buttons, cursors) and "menu_bg01" (the name
// plate) that these two screens cut.
#include "games/krakel/data/krakel_story_pictures.h"

#include "games/krakel/data/krakel_ante_pictures.h"
#include "games/krakel/data/krakel_story_models.h"

#include <algorithm>
#include <string>

#include "games/krakel/menu/kra_menuvsitem_sheet.h"
#include "games/krakel/menu/name_table.h"
#include "tools/pictures/canvas.h"

namespace krakel::data {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr int kWidth = 512, kHeight = 256;  // texels
constexpr int kUtf8Bytes = 3;               // every character of the table is three bytes of UTF-8

}  // namespace

void DrawNameGlyphs(Canvas& c) {
  const NameGlyphs& glyphs = NameGlyphTable();
  for (int index = 0; index < kNameGlyphCount; ++index) {
    const NameCell cell = glyphs.cell[index];
    if (cell.page < 0) continue;
    const std::string row = kNameTable[cell.page][cell.row].utf8;
    const int x = 1 + kNameGlyphPitch * (index % kNameGlyphsPerRow), y = 1 + kNameGlyphPitch * (index / kNameGlyphsPerRow);
    c.TextCentred(x, y, kNameGlyphSize, kNameGlyphSize, kNameGlyphSize, Rgba(255, 255, 255),
                  row.substr(std::size_t(kUtf8Bytes * cell.col), kUtf8Bytes));
  }
}

void DrawDisc(Canvas& c, int cx, int cy, int r, std::uint32_t colour) {
  for (int dy = -r; dy <= r; ++dy) {
    int half = 0;
    while ((half + 1) * (half + 1) + dy * dy <= r * r) ++half;
    c.Fill(cx - half, cy + dy, 2 * half + 1, 1, colour);
  }
}

namespace {

// A part of a figure in its design space of 100 x 130 units.
struct FigurePart {
  int x, y, w, h;
  bool round;  // a disc of diameter w centred in the part
};

// The limbs by pose: left arm, right arm, left leg, right leg.
constexpr FigurePart kLimbs[4][4] = {
    {{18, 58, 14, 34, false}, {68, 58, 14, 34, false}, {35, 94, 13, 24, false}, {52, 94, 13, 24, false}},
    {{16, 22, 14, 36, false}, {70, 22, 14, 36, false}, {35, 94, 13, 24, false}, {52, 94, 13, 24, false}},
    {{10, 62, 24, 12, false}, {66, 54, 14, 30, false}, {24, 96, 22, 12, false}, {54, 94, 13, 24, false}},
    {{20, 54, 14, 30, false}, {66, 62, 24, 12, false}, {36, 94, 13, 24, false}, {52, 98, 26, 12, false}},
};
// The hands and boots by pose, at the limbs' ends.
constexpr FigurePart kEnds[4][4] = {
    {{16, 88, 16, 16, true}, {68, 88, 16, 16, true}, {30, 116, 20, 12, false}, {50, 116, 20, 12, false}},
    {{14, 10, 16, 16, true}, {70, 10, 16, 16, true}, {30, 116, 20, 12, false}, {50, 116, 20, 12, false}},
    {{2, 60, 16, 16, true}, {66, 80, 16, 16, true}, {14, 100, 14, 16, false}, {50, 116, 20, 12, false}},
    {{18, 80, 16, 16, true}, {82, 60, 16, 16, true}, {30, 116, 20, 12, false}, {72, 102, 14, 16, false}},
};

std::uint32_t Shade(std::uint32_t colour, int percent) {
  const auto channel = [&](int shift) { return int((colour >> shift) & 0xFF) * percent / 100; };
  return Rgba(std::min(255, channel(0)), std::min(255, channel(8)), std::min(255, channel(16)));
}

}  // namespace

void DrawFigure(Canvas& c, const FigureBox& box, std::uint32_t colour, int pose) {
  pose = std::clamp(pose, 0, 3);
  // Pixels per 100 units, leaving the outline room inside the box.
  const int scale = std::max(1, std::min(box.w * 100 / 108, box.h * 100 / 140));
  const int left = box.x + (box.w - scale) / 2, top = box.y + box.h - scale * 134 / 100;
  const auto at = [&](int units) { return units * scale / 100; };
  const int outline = std::max(2, scale / 40);
  const std::uint32_t dark = Rgba(24, 20, 36), face = Rgba(255, 228, 196), white = Rgba(250, 250, 250);
  const auto part = [&](const FigurePart& p, std::uint32_t fill, int grow) {
    if (p.round) DrawDisc(c, left + at(p.x + p.w / 2), top + at(p.y + p.h / 2), at(p.w / 2) + grow, fill);
    else c.Fill(left + at(p.x) - grow, top + at(p.y) - grow, at(p.w) + 2 * grow, at(p.h) + 2 * grow, fill);
  };
  const FigurePart head = {22, 2, 56, 56, true}, body = {31, 56, 38, 42, false}, belt = {31, 82, 38, 6, false};
  const FigurePart cap = {22, 2, 56, 28, false}, knob = {44, -2, 12, 12, true};
  // The outline first, every part grown by it, then the parts over it.
  for (int pass = 0; pass < 2; ++pass) {
    const int grow = pass == 0 ? outline : 0;
    for (int limb = 0; limb < 4; ++limb) {
      part(kLimbs[pose][limb], pass == 0 ? dark : limb < 2 ? colour : Shade(colour, 70), grow);
      part(kEnds[pose][limb], pass == 0 ? dark : limb < 2 ? white : Shade(colour, 40), grow);
    }
    part(body, pass == 0 ? dark : colour, grow);
    part(head, pass == 0 ? dark : face, grow);
    part(knob, pass == 0 ? dark : Shade(colour, 120), grow);
  }
  part(belt, dark, 0);
  // The cap: the head's upper half in the colour, cut to the disc.
  const int cx = left + at(50), cy = top + at(30), r = at(28);
  for (int y = top + at(cap.y); y < top + at(cap.y + cap.h); ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) c.Fill(x, y, 1, 1, colour);
  c.Fill(cx - r, top + at(28), 2 * r + 1, std::max(2, at(4)), Shade(colour, 60));
  // Eyes looking the way the figure faces (the runs go left).
  const int look = pose >= 2 ? -at(6) : 0;
  c.Fill(cx - at(12) + look, top + at(36), std::max(2, at(7)), std::max(3, at(12)), dark);
  c.Fill(cx + at(5) + look, top + at(36), std::max(2, at(7)), std::max(3, at(12)), dark);
}

namespace {

Bytes NameFont() {
  Canvas c(kWidth, kHeight, Rgba(0, 0, 0, 0));
  DrawNameGlyphs(c);
  return c.Gim();
}

const std::uint32_t kWindowBlue = Rgba(26, 38, 102);

// Icons 0-4 the heroes, 5 no character, 6-10 the heroes' second forms.
const std::uint32_t kIconColours[11] = {Rgba(220, 50, 50),  Rgba(50, 100, 240), Rgba(240, 210, 50), Rgba(50, 200, 80),
                                        Rgba(240, 130, 190), Rgba(90, 90, 90),   Rgba(140, 20, 20),  Rgba(20, 50, 150),
                                        Rgba(150, 130, 20), Rgba(20, 120, 40),  Rgba(150, 60, 110)};

void Labelled(Canvas& c, int x, int y, int w, int h, std::uint32_t colour, const char* label, int textHeight) {
  c.Fill(x, y, w, h, colour);
  c.TextCentred(x, y, w, h, textHeight, Rgba(255, 255, 255), label);
}

Bytes StageParts() {
  Canvas c(256, 256, Rgba(0, 0, 0, 0));
  for (int place = 1; place <= 3; ++place)
    Labelled(c, 22 * place, 0, 20, 20, Rgba(200, 150, 30), std::to_string(place).c_str(), 16);
  // The records' digits in one style: white on the windows' dark blue.
  for (int d = 0; d < 10; ++d) Labelled(c, 18 * d, 44, 18, 18, kWindowBlue, std::to_string(d).c_str(), 14);
  Labelled(c, 180, 45, 8, 16, Rgba(255, 255, 255, 0), ":", 14);
  Labelled(c, 0, 82, 64, 16, Rgba(200, 60, 40), "SCORE", 12);
  Labelled(c, 66, 82, 48, 16, Rgba(40, 120, 200), "TIME", 12);
  Labelled(c, 117, 82, 64, 16, Rgba(90, 90, 90), "BEST 3", 12);
  // The versus item settings' counts: every digit in row 0 (1..3 are the place numbers above)
  // for the kind under the cursor, in row 22 for the others, and the kinds' mark.
  for (int d = 0; d < 10; ++d) {
    if (d < 1 || d > 3) Labelled(c, kVsItemDigitCell * d, 0, 20, 20, Rgba(200, 150, 30), std::to_string(d).c_str(), 16);
    Labelled(c, kVsItemDigitCell * d, kVsItemDigitCell, 20, 20, Rgba(70, 70, 150), std::to_string(d).c_str(), 16);
  }
  Labelled(c, int(kVsItemMark[0]), int(kVsItemMark[1]), int(kVsItemMark[2]), int(kVsItemMark[3]), Rgba(230, 60, 160),
           "x", 14);
  for (int icon = 0; icon < 11; ++icon)
    Labelled(c, 1 + icon % 6 * 34, 187 + icon / 6 * 34, 32, 32, kIconColours[icon], icon == 5 ? "-" : "", 16);
  Labelled(c, 91, 143, 61, 20, Rgba(200, 60, 40), "END", 16);
  return c.Gim();
}

// A piece from its corners (left, top)-(right, bottom): a fill with a border `edge` texels wide on
// the sides named (l, t, r, b), so that mirrored and stretched copies join into one frame.
void Framed(Canvas& c, int left, int top, int right, int bottom, std::uint32_t fill, std::uint32_t border, int edge,
            bool l, bool t, bool r, bool b) {
  c.Fill(left, top, right - left, bottom - top, fill);
  if (l) c.Fill(left, top, edge, bottom - top, border);
  if (t) c.Fill(left, top, right - left, edge, border);
  if (r) c.Fill(right - edge, top, edge, bottom - top, border);
  if (b) c.Fill(left, bottom - edge, right - left, edge, border);
}

const std::uint32_t kFrameGold = Rgba(230, 204, 77);

// "menu_p03": the page window's header and the three page labels, lit (rows 140-162) and plain
// (rows 162-184).
Bytes PageParts() {
  Canvas c(256, 256, Rgba(0, 0, 0, 0));
  Labelled(c, 1, 140, 129, 18, Rgba(60, 90, 170), "文字の種類", 12);
  const int left[4] = {130, 168, 206, 250};
  const char* const labels[3] = {"ひらがな", "カタカナ", "英数字"};
  for (int k = 0; k < 3; ++k) {
    Labelled(c, left[k], 140, left[k + 1] - left[k], 22, Rgba(240, 160, 30), labels[k], 10);
    Labelled(c, left[k], 162, left[k + 1] - left[k], 22, Rgba(50, 80, 170), labels[k], 10);
  }
  AntePieces(c);
  return c.Gim();
}

// "cha_name": each character's name plate at the corner the stage select cuts it from; the first
// set's plates 144 texels wide, the second's 184.
Bytes NameParts() {
  Canvas c(512, 128, Rgba(0, 0, 0, 0));
  const int x[10] = {0, 0, 0, 0, 328, 144, 144, 144, 144, 328}, y[10] = {0, 32, 64, 96, 64, 0, 32, 64, 96, 96};
  for (int chara = 0; chara < 10; ++chara) {
    const std::string name = chara < 5 ? kCharaNames[chara] : std::string(kHeroWord) + kCharaNames[chara - 5];
    Labelled(c, x[chara], y[chara], chara < 5 ? 144 : 184, 32, kIconColours[chara < 5 ? chara : chara + 1], name.c_str(), 18);
  }
  return c.Gim();
}

}  // namespace

void StoryPlatePieces(Canvas& c) {
  // The name entry's window: corner, top edge, side and centre; its END button's three pieces,
  // plain (right) and lit (left); the grid cursor; the 8-texel frame round a page button.
  // The window's pieces lie on its own blue, so that the texels beside a piece blend into it, and
  // their borders are one texel wide, a texel away from the centre piece that is stretched.
  c.Fill(102, 50, 104, 34, kWindowBlue);
  Framed(c, 103, 51, 135, 83, kWindowBlue, kFrameGold, 1, true, true, false, false);
  Framed(c, 138, 51, 166, 83, kWindowBlue, kFrameGold, 1, false, true, false, false);
  Framed(c, 171, 52, 203, 80, kWindowBlue, kFrameGold, 1, true, false, false, false);
  for (int lit = 0; lit < 2; ++lit) {
    const std::uint32_t fill = lit ? Rgba(240, 160, 30) : Rgba(50, 80, 170);
    const int base = lit ? 1 : 103;
    // The lit ends are drawn mirrored at the other end, so their borders stay where the plain ones'
    // are.
    Framed(c, base, 1, base + 32, 49, fill, kFrameGold, 3, true, true, false, true);
    Framed(c, base + 34, 1, base + 66, 49, fill, kFrameGold, 3, false, true, false, true);
    Framed(c, base + 68, 1, base + 100, 49, fill, kFrameGold, 3, false, true, true, true);
  }
  c.Outline(204, 0, 22, 22, 2, Rgba(255, 240, 90));
  Framed(c, 227, 1, 235, 9, Rgba(0, 0, 0, 0), Rgba(255, 240, 90), 2, true, true, false, false);
  Framed(c, 238, 1, 244, 9, Rgba(0, 0, 0, 0), Rgba(255, 240, 90), 2, false, true, false, false);
  Framed(c, 227, 12, 235, 18, Rgba(0, 0, 0, 0), Rgba(255, 240, 90), 2, true, false, false, false);
  // The stage select's windows: corner, top edge, side and centre; the character panel's end and
  // middle.
  c.Fill(102, 84, 104, 34, kWindowBlue);
  Framed(c, 103, 85, 134, 116, kWindowBlue, kFrameGold, 1, true, true, false, false);
  Framed(c, 137, 85, 168, 116, kWindowBlue, kFrameGold, 1, false, true, false, false);
  Framed(c, 171, 87, 202, 111, kWindowBlue, kFrameGold, 1, true, false, false, false);
  Framed(c, 44, 119, 83, 159, Rgba(64, 77, 153), kFrameGold, 3, false, true, true, true);
  Framed(c, 2, 119, 40, 159, Rgba(64, 77, 153), kFrameGold, 3, false, true, false, true);
}

void StoryBackPieces(Canvas& c) {
  // The name entry's name plate (no words: the name's glyphs go on it) and the name cursor's line.
  Framed(c, 221, 359, 441, 395, Rgba(200, 100, 20), Rgba(120, 50, 10), 2, true, true, true, true);
  c.Fill(444, 359, 16, 3, Rgba(255, 255, 255));
}

std::vector<Member> StoryMenuPictures() {
  std::vector<Member> out = {{"menuStage/kra_font.gim", NameFont},
                             {"menuStage/menu_p01.gim", StageParts},
                             {"menuStage/menu_p03.gim", PageParts},
                             {"menuStage/cha_name.gim", NameParts}};
  for (Member& m : StoryMenuModels()) out.push_back(std::move(m));
  return out;
}

}  // namespace krakel::data
