/*
 * Paints a character's portrait sheet from small filled shapes, so a new face needs only a new row
 * of colours and features. The sheet function picks one look and has twelve figures drawn from it,
 * one for each pairing of mood and motion frame. Within a figure nothing is blended or sorted:
 * later fills cover earlier ones, so the order of the drawing steps decides what lies in front.
 */
#include "table/mahjong/data/portraits.h"

#include <cmath>

namespace mahjong_members {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

// The style also selects the eyes. Figure gives antennae to whatever its earlier branches don't
// name, so a new style needs a branch of its own.
enum Hair { kShort, kLong, kBald, kAntennae };

struct Look {
  // The hair colour also paints the bald head's side tufts, the beard and the bulbs on the
  // antennae.
  uint32_t skin, hair, clothes;
  Hair style;
  bool glasses, beard;
};

constexpr uint32_t kDark = Rgba(25, 20, 30), kMouth = Rgba(150, 30, 40), kCheek = Rgba(245, 140, 150),
                   kSweat = Rgba(90, 170, 240), kCollar = Rgba(245, 245, 245);

// Indexed by character number minus one, so reordering the rows changes who is who.
const Look kLooks[8] = {
    {Rgba(250, 215, 180), Rgba(60, 40, 30), Rgba(50, 90, 200), kShort, false, false},      // ハジメ
    {Rgba(255, 220, 190), Rgba(150, 80, 40), Rgba(230, 90, 140), kLong, false, false},     // アサミ
    {Rgba(235, 195, 160), Rgba(20, 20, 20), Rgba(80, 80, 95), kShort, true, false},        // ササキ
    {Rgba(250, 215, 185), Rgba(40, 25, 70), Rgba(160, 40, 60), kLong, false, false},       // レイコ
    {Rgba(225, 185, 150), Rgba(210, 150, 40), Rgba(40, 140, 80), kShort, false, false},    // セイジ
    {Rgba(245, 210, 180), Rgba(205, 205, 210), Rgba(140, 90, 160), kLong, true, false},    // キヨエ
    {Rgba(240, 200, 165), Rgba(235, 235, 235), Rgba(120, 90, 50), kBald, false, true},     // ツルカメ
    {Rgba(120, 210, 90), Rgba(230, 60, 60), Rgba(150, 150, 175), kAntennae, false, false}, // グリン星人
};

// Tests pixel centres, so a disc with whole-number centre and radius is 2r wide: r 9 at cx 20
// fills columns 11 to 28. Rows below maxY are cut off; the default leaves the disc whole.
void Disc(Canvas& c, double cx, double cy, double r, uint32_t colour, int maxY = 1 << 20) {
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r) && y <= maxY; ++y)
    for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
      if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) c.Fill(x, y, 1, 1, colour);
}

void Dot(Canvas& c, int x, int y, int w, int h, uint32_t colour) { c.Fill(x, y, w, h, colour); }

// One figure in the cell at (x, y): mood 0-3, frame row 0 at rest, 1 blinking, 2 speaking.
void Figure(Canvas& c, int x, int y, const Look& look, int mood, int row) {
  const int cx = x + 20, headY = y + 17;
  // Shoulders widening down to the cell's foot, a white collar at the neck.
  for (int j = 0; j < 10; ++j) {
    // Half the width grows from 10 to 17, so the last row, y + 39, is 34 pixels wide and stays
    // inside the cell.
    const int half = 10 + j * 7 / 9;
    c.Fill(cx - half, y + 30 + j, 2 * half, 1, look.clothes);
  }
  Dot(c, cx - 3, y + 30, 6, 2, kCollar);
  Dot(c, cx - 3, y + 26, 6, 4, look.skin);
  // Long hair goes down before the face, which then covers its middle and leaves the sides
  // showing.
  if (look.style == kLong) {
    Disc(c, cx, headY - 1, 11, look.hair);
    Dot(c, cx - 11, headY, 5, 13, look.hair);
    Dot(c, cx + 6, headY, 5, 13, look.hair);
  }
  Disc(c, cx, headY, 9, look.skin);
  if (look.style == kShort || look.style == kLong) {
    // The cap stops at headY - 5, keeping the brows and eyes below it free.
    Disc(c, cx, headY - 2, 10, look.hair, headY - 5);
    Dot(c, cx - 10, headY - 5, 3, 5, look.hair);
    Dot(c, cx + 7, headY - 5, 3, 5, look.hair);
  } else if (look.style == kBald) {
    Dot(c, cx - 10, headY - 3, 3, 6, look.hair);
    Dot(c, cx + 7, headY - 3, 3, 6, look.hair);
  } else {
    for (int k = 0; k < 6; ++k) Dot(c, cx - 5 - k / 2, headY - 8 - k, 1, 1, kDark), Dot(c, cx + 4 + k / 2, headY - 8 - k, 1, 1, kDark);
    Disc(c, cx - 8, headY - 14, 2, look.hair);
    Disc(c, cx + 8, headY - 14, 2, look.hair);
  }
  // Eyes: shut while blinking, arcs when pleased, looking down on turn; the alien's are large.
  const int eyeY = headY + (mood == 3 ? 2 : 0);
  for (int side : {-1, 1}) {
    const int ex = cx + side * 4 - 1;
    // Blinking is tested first and so overrides the mood's eyes; brows, glasses and cheeks are
    // still drawn.
    if (row == 1) {
      Dot(c, ex, eyeY + 1, 3, 1, kDark);
    } else if (mood == 1) {
      Dot(c, ex, eyeY + 1, 1, 1, kDark), Dot(c, ex + 1, eyeY, 1, 1, kDark), Dot(c, ex + 2, eyeY + 1, 1, 1, kDark);
    } else if (look.style == kAntennae) {
      Dot(c, ex, eyeY - 1, 3, 3, kDark);
    } else {
      Dot(c, ex + 1, eyeY, 2, mood == 3 ? 1 : 2, kDark);
    }
    if (mood == 2) Dot(c, ex + (side < 0 ? 0 : 1), eyeY - 3 + (side < 0 ? 0 : 1), 2, 1, kDark),
                   Dot(c, ex + (side < 0 ? 2 : -1), eyeY - 2 - (side < 0 ? 0 : 1), 1, 1, kDark);
    if (look.glasses) c.Outline(ex - 1, eyeY - 2, 5, 5, 1, kDark);
    if (mood == 1) Dot(c, cx + side * 7 - 1, headY + 3, 2, 1, kCheek);
  }
  if (look.glasses) Dot(c, cx - 1, headY, 2, 1, kDark);
  // Drawn before the mouth, which would otherwise vanish under it.
  if (look.beard) Disc(c, cx, headY + 7, 5, look.hair, headY + 13);
  // The mouth: open while speaking, a smile, a frown, or a line.
  const int my = headY + 5;
  // Speaking replaces the mood's mouth, and the sweat drop with it, so brows, cheeks and eyes must
  // tell the moods apart in that frame.
  if (row == 2) {
    Dot(c, cx - 2, my, 4, 2, kMouth);
  } else if (mood == 1) {
    Dot(c, cx - 3, my, 1, 1, kDark), Dot(c, cx - 2, my + 1, 4, 1, kDark), Dot(c, cx + 2, my, 1, 1, kDark);
  } else if (mood == 2) {
    Dot(c, cx - 3, my + 1, 1, 1, kDark), Dot(c, cx - 2, my, 4, 1, kDark), Dot(c, cx + 2, my + 1, 1, 1, kDark);
    Dot(c, cx + 9, headY - 6, 2, 3, kSweat);
  } else {
    Dot(c, cx - 2, my, 4, 1, kDark);
  }
}

}  // namespace

Canvas PortraitSheet(int n) {
  Canvas c(256, 128, 0);
  // The mask keeps the index within the table: 8 gives 7, and 9 wraps round to the first look.
  const Look& look = kLooks[(n - 1) & 7];
  for (int row = 0; row < 3; ++row)
    for (int mood = 0; mood < 4; ++mood) Figure(c, kPortraitCell * mood, kPortraitCell * row, look, mood, row);
  return c;
}

}  // namespace mahjong_members
