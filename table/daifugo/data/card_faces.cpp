/*
 * Paints a card face pixel by pixel: the suit symbols and the star come from geometric tests
 * sampled at pixel centres, not from stored pictures. CardFace lays the ground and edge first,
 * then hands over to Joker or adds the rank, corner symbol and middle. Later fills cover earlier
 * ones, so the drawing order matters.
 */
#include "table/daifugo/data/card_faces.h"

#include <cmath>
#include <string>

namespace daifugo_members {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

const uint32_t kEdge = Rgba(70, 70, 80), kCourt = Rgba(250, 225, 150), kStar = Rgba(240, 180, 30);
const char* const kRanks[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

bool InCircle(double u, double v, double cu, double cv, double r) { return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r; }

bool InHeart(double u, double v) {
  // v grows downward: two circles form the lobes, and the triangle narrows from |u| = 1 at v =
  // -0.4 to the point at v = 1.
  return InCircle(u, v, -0.48, -0.38, 0.52) || InCircle(u, v, 0.48, -0.38, 0.52) ||
         (v >= -0.4 && v <= 1 && std::fabs(u) <= (1 - v) / 1.4);
}

// The stem under a spade or a club: a small flared foot.
bool InStem(double u, double v) { return v >= 0.2 && v <= 1 && std::fabs(u) <= 0.08 + (v - 0.2) * 0.45; }

// A symbol drawn into a size x size box at (x, y).
void Symbol(Canvas& c, int x, int y, int size, int suit) {
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i)
      if (InSuitSymbol(suit, (2 * i + 1.0) / size - 1, (2 * j + 1.0) / size - 1)) c.Fill(x + i, y + j, 1, 1, SuitInk(suit));
}

// A five-pointed star centred on (cx, cy) with outer radius r.
void Star(Canvas& c, double cx, double cy, double r, uint32_t ink) {
  for (int y = int(cy - r); y <= int(cy + r); ++y)
    for (int x = int(cx - r); x <= int(cx + r); ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
      // The quarter turn puts a tip at the top; adding 10 pi, exactly 25 sectors, keeps fmod's
      // argument positive without shifting the star.
      const double a = std::atan2(dy, dx) + M_PI / 2, sector = std::fmod(a + 10 * M_PI, 2 * M_PI / 5) / (2 * M_PI / 5);
      if (d <= r * (0.45 + 0.55 * std::fabs(2 * sector - 1))) c.Fill(x, y, 1, 1, ink);
    }
}

void Joker(Canvas& c) {
  const char* const letters[5] = {"J", "O", "K", "E", "R"};
  for (int k = 0; k < 5; ++k) c.TextCentred(1, 2 + 8 * k, 9, 9, 9, kJokerInk, letters[k]);
  Star(c, 19, 24, 9, kStar);
  Star(c, 19, 24, 4, kRedInk);
}

}  // namespace

bool InSuitSymbol(int suit, double u, double v) {
  switch (suit) {
    // The heart upside down, its tip at v = -0.76; the cut at 0.55 trims the lobes so the stem
    // shows below.
    case 1: return (InHeart(u, -(v * 1.25 - 0.05)) && v < 0.55) || InStem(u, v);
    case 2: return InHeart(u, v);
    case 3: return std::fabs(u) / 0.78 + std::fabs(v) <= 1;
    case 4:
      return InCircle(u, v, 0, -0.5, 0.4) || InCircle(u, v, -0.48, 0.08, 0.4) || InCircle(u, v, 0.48, 0.08, 0.4) ||
             InStem(u, v);
    default: return false;
  }
}

Canvas CardFace(int rank, int suit) {
  Canvas c(kFaceWidth, kFaceHeight, kFaceGround);
  c.Outline(0, 0, kFaceWidth, kFaceHeight, 1, kEdge);
  // Must return before the rank lookup: rank 14 would index past kRanks' 13 entries.
  if (rank == 14) {
    Joker(c);
    return c;
  }
  c.Text(2, 2, 11, SuitInk(suit), kRanks[rank - 1]);
  Symbol(c, 2, 15, 8, suit);
  if (rank >= 11) {
    c.Fill(11, 12, 17, 31, kCourt);
    c.Outline(11, 12, 17, 31, 1, SuitInk(suit));
    c.TextCentred(11, 13, 17, 16, 15, SuitInk(suit), kRanks[rank - 1]);
    Symbol(c, 14, 29, 11, suit);
    return c;
  }
  const int size = rank == 1 ? 19 : 13;
  // The ace's symbol covers rows 18 to 36, ending just above the small one at 37.
  Symbol(c, 16 - size / 2 + 1, 27 - size / 2, size, suit);
  Symbol(c, 21, 37, 7, suit);
  return c;
}

}  // namespace daifugo_members
