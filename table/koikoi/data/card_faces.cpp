#include "table/koikoi/data/card_faces.h"

#include <algorithm>
#include <cmath>

namespace koikoi_members {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

const uint32_t kFrame = Rgba(70, 30, 30), kNumeralInk = Rgba(40, 30, 30), kStem = Rgba(90, 60, 40);
const uint32_t kGold = Rgba(250, 210, 60), kVerse = Rgba(20, 20, 20);

// Card kinds by card number (bright, animal, ribbon, chaff), as the rules classify them.
constexpr char kKinds[] = "BRCCARCCBRCCARCCARCCARCCARCCBACCARCCARCCBARCBCCC";
// The ribbons by colour: the poem ribbons red with their verse, the blue ones, the rest red.
bool PoemRibbon(int card) { return card == 1 || card == 5 || card == 9; }
bool BlueRibbon(int card) { return card == 21 || card == 33 || card == 37; }

const char* const kNumerals[12] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};

// A stroke of the given width from (x0, y0) to (x1, y1).
void Stroke(Canvas& c, double x0, double y0, double x1, double y1, double width, uint32_t ink) {
  const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    Disc(c, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, ink);
  }
}

// A blossom of five petals round a golden heart.
void Blossom(Canvas& c, double cx, double cy, double r, uint32_t ink) {
  for (int p = 0; p < 5; ++p) {
    const double a = p * 2 * M_PI / 5 - M_PI / 2;
    Disc(c, cx + std::cos(a) * r * 0.6, cy + std::sin(a) * r * 0.6, r * 0.5, ink);
  }
  Disc(c, cx, cy, r * 0.25, kGold);
}

// Each month's plant, mostly in the card's lower half so that the kind's mark stays clear above.
void Plant(Canvas& c, int month) {
  const uint32_t ink = kPlantInks[month];
  switch (month) {
    case 0:  // pine: layered dark crowns on a trunk
      Stroke(c, 16, 46, 16, 30, 3, kStem);
      for (int k = 0; k < 3; ++k) Stroke(c, 6 + 2 * k, 42 - 5 * k, 26 - 2 * k, 42 - 5 * k, 4, ink);
      break;
    case 1:  // plum: a bare branch with red blossoms
      Stroke(c, 3, 46, 28, 30, 2, kStem);
      Blossom(c, 9, 41, 5, ink), Blossom(c, 19, 36, 5, ink), Blossom(c, 27, 31, 4, ink);
      break;
    case 2:  // cherry: a cloud of pink blossoms
      for (int k = 0; k < 5; ++k) Blossom(c, 6 + 5 * k, 40 - 4 * (k % 2), 5, ink);
      break;
    case 3:  // wisteria: purple drops hanging from the top
      for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 4; ++d) Disc(c, 7 + 9 * k, 4 + 5 * d, 2.6 - 0.4 * d, ink);
      break;
    case 4:  // iris: tall blades and violet flowers
      for (int k = 0; k < 4; ++k) Stroke(c, 5 + 7 * k, 46, 7 + 7 * k, 30, 2, Rgba(40, 120, 60));
      Blossom(c, 9, 31, 5, ink), Blossom(c, 23, 29, 5, ink);
      break;
    case 5:  // peony: one large flower over leaves
      Stroke(c, 6, 44, 26, 44, 4, Rgba(40, 120, 60));
      Disc(c, 16, 38, 7, ink), Disc(c, 16, 38, 4, Rgba(250, 150, 180));
      break;
    case 6:  // bush clover: arching stems with small red dots
      for (int k = 0; k < 3; ++k) {
        Stroke(c, 4 + 10 * k, 46, 10 + 10 * k, 30, 1.5, Rgba(60, 110, 50));
        for (int d = 0; d < 3; ++d) Disc(c, 6 + 10 * k + 2 * d, 42 - 5 * d, 1.6, ink);
      }
      break;
    case 7:  // pampas: a golden hill with grass
      Disc(c, 16, 60, 22, ink);
      for (int k = 0; k < 5; ++k) Stroke(c, 4 + 6 * k, 44, 6 + 6 * k, 34, 1, kNumeralInk);
      break;
    case 8:  // chrysanthemum: a round yellow flower of many petals
      for (int p = 0; p < 12; ++p) {
        const double a = p * M_PI / 6;
        Disc(c, 16 + std::cos(a) * 6, 38 + std::sin(a) * 6, 2.5, ink);
      }
      Disc(c, 16, 38, 3, Rgba(200, 120, 20));
      break;
    case 9:  // maple: orange star leaves
      for (int k = 0; k < 3; ++k) {
        const double cx = 7 + 9 * k, cy = 40 - 3 * (k % 2);
        for (int p = 0; p < 5; ++p) {
          const double a = p * 2 * M_PI / 5 - M_PI / 2;
          Stroke(c, cx, cy, cx + std::cos(a) * 5, cy + std::sin(a) * 5, 2, ink);
        }
      }
      break;
    case 10:  // willow: green strands falling from the top
      for (int k = 0; k < 5; ++k) Stroke(c, 4 + 6 * k, 2, 6 + 6 * k, 44 - 3 * (k % 2), 1.5, ink);
      break;
    default:  // paulownia: broad green leaves under purple flower spikes
      Disc(c, 10, 42, 6, Rgba(60, 130, 60)), Disc(c, 22, 42, 6, Rgba(60, 130, 60));
      for (int k = 0; k < 3; ++k) Stroke(c, 8 + 8 * k, 34, 8 + 8 * k, 26, 3, ink);
      break;
  }
}

// The creature of an animal card: a round body, a head and a beak or snout.
void Creature(Canvas& c) {
  Disc(c, 15, 20, 6, kCreature);
  Disc(c, 22, 14, 3.5, kCreature);
  Stroke(c, 24, 13, 28, 14, 1.5, kGold);
  Disc(c, 22.5, 13.5, 1, kPaper);
}

// A ribbon hanging at a slant, with the verse written down it when it is a poem ribbon.
void Ribbon(Canvas& c, int card) {
  const uint32_t ink = BlueRibbon(card) ? kBlueRibbon : kRedRibbon;
  for (int y = 8; y < 32; ++y) c.Fill(9 + (y - 8) / 4, y, 8, 1, ink);
  if (PoemRibbon(card))
    for (int y = 11; y < 29; y += 4) c.Fill(12 + (y - 8) / 4, y, 2, 2, kVerse);
}

// A bright's red sun in a golden ring, with 光 on it.
void Sun(Canvas& c) {
  Disc(c, 16, 16, 9, kGold);
  Disc(c, 16, 16, 8, kSun);
  c.TextCentred(8, 8, 17, 17, 11, kPaper, "光");
}

}  // namespace

void Disc(tools::pictures::Canvas& c, double cx, double cy, double r, uint32_t ink) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
      if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) c.Fill(x, y, 1, 1, ink);
}

Canvas CardFace(int card) {
  const int month = card / 4;
  Canvas c(kFaceWidth, kFaceHeight, kPaper);
  Plant(c, month);
  switch (kKinds[card]) {
    case 'B': Sun(c); break;
    case 'A': Creature(c); break;
    case 'R': Ribbon(c, card); break;
    default: break;
  }
  c.Fill(1, 1, month >= 10 ? 17 : 10, 10, kPaper);
  c.Text(2, 1, 9, kNumeralInk, kNumerals[month]);
  c.Outline(0, 0, kFaceWidth, kFaceHeight, 1, kFrame);
  return c;
}

Canvas SmallFace(const Canvas& face) {
  Canvas small(face.width() / 2, face.height() / 2);
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) {
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int k = 0; k < 4; ++k) sum += face.at(2 * x + k % 2, 2 * y + k / 2) >> shift & 0xFF;
        out |= (sum / 4) << shift;
      }
      small.Fill(x, y, 1, 1, out);
    }
  return small;
}

}  // namespace koikoi_members
