#include "games/dicer/data/dicer_title_art.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace dicer_art {

namespace {

using tools::pictures::Rgba;

constexpr double kPi = 3.14159265358979323846;

int Channel(std::uint32_t p, int k) { return int(p >> (8 * k)) & 0xFF; }

std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  int ch[4];
  for (int k = 0; k < 4; ++k) ch[k] = int(std::lround(Channel(a, k) + (Channel(b, k) - Channel(a, k)) * t));
  return Rgba(ch[0], ch[1], ch[2], ch[3]);
}

// Lays a colour over a pixel with a coverage of 0..255; over a clear pixel it keeps the colour's
// own hue, so letters on a clear ground keep clean edges.
void Mix(Canvas& c, int x, int y, std::uint32_t colour, int coverage) {
  if (x < 0 || y < 0 || x >= c.width() || y >= c.height() || coverage <= 0) return;
  const std::uint32_t p = c.at(x, y);
  const int below = Channel(p, 3);
  const std::uint32_t rgb = below == 0 ? colour : Lerp(p, colour, coverage / 255.0);
  c.Fill(x, y, 1, 1, (rgb & 0xFFFFFFu) | std::uint32_t(std::max(below, coverage)) << 24);
}

void Graded(Canvas& c, int x, int y, int w, int h, std::uint32_t top, std::uint32_t bottom) {
  for (int j = 0; j < h; ++j) c.Fill(x, y + j, w, 1, Lerp(top, bottom, h > 1 ? double(j) / (h - 1) : 0));
}

void Dot(Canvas& c, double cx, double cy, double r, std::uint32_t colour) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      Mix(c, x, y, colour, int(std::clamp(r + 0.5 - d, 0.0, 1.0) * 255));
    }
}

// A die seen from the front: a white face with rounded corners over a grey side that gives it
// depth, black pips, the one pip larger and red. `squash` narrows it while it tumbles.
void Die(Canvas& c, int x, int y, int size, int face, double squash = 1.0) {
  static const int kPips[7][6][2] = {{}, {{1, 1}}, {{0, 0}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}},
                                     {{0, 0}, {2, 0}, {0, 2}, {2, 2}}, {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
                                     {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}};
  const int w = std::max(4, int(size * squash)), left = x + (size - w) / 2, depth = std::max(2, size / 8);
  const int round = std::max(2, size / 7);
  for (int pass = 0; pass < 2; ++pass) {
    const std::uint32_t colour = pass == 0 ? Rgba(120, 125, 140) : Rgba(250, 250, 245);
    const int ox = pass == 0 ? depth / 2 : 0, oy = pass == 0 ? depth : 0;
    for (int j = 0; j < size; ++j) {
      const int edge = std::min(j, size - 1 - j), cut = edge < round ? round - int(std::sqrt(double(round * round - (round - edge) * (round - edge)))) : 0;
      c.Fill(left + ox + cut, y + oy + j, std::max(0, w - 2 * cut), 1, colour);
    }
  }
  const double step = w / 4.0, r = size / 11.0;
  for (int i = 0; i < face; ++i) {
    const bool one = face == 1;
    Dot(c, left + step * (kPips[face][i][0] + 1), y + size / 4.0 * (kPips[face][i][1] + 1), one ? r * 1.7 : r,
        one ? Rgba(210, 30, 40) : Rgba(25, 25, 30));
  }
}

// The name in large lettering: a soft shadow, a dark ring and letters graded from `top` to
// `bottom`, centred on cx with their top at y; `alpha` (0..1) fades the whole.
void Name(Canvas& c, int cx, int y, int pixelHeight, int maxWidth, const std::string& text, std::uint32_t top,
          std::uint32_t bottom, double alpha = 1.0) {
  const int height = std::max(8, tools::pictures::FittingSize(text, maxWidth, pixelHeight));
  const int width = tools::pictures::TextWidth(height, text), left = cx - width / 2;
  // The letters drawn alone on a clear mask a little larger than their box, then laid over.
  const int pad = height / 4;
  Canvas mask(width + 2 * pad, height + 2 * pad, 0);
  mask.Text(pad, pad, height, Rgba(255, 255, 255), text);
  const int ring = std::max(2, height / 16);
  const auto lay = [&](int dx, int dy, const auto& colourAt) {
    for (int j = 0; j < mask.height(); ++j)
      for (int i = 0; i < mask.width(); ++i)
        if (const int a = Channel(mask.at(i, j), 3))
          Mix(c, left - pad + i + dx, y - pad + j + dy, colourAt(y - pad + j), int(a * alpha));
  };
  lay(ring + 2, ring + 2, [](int) { return Rgba(0, 0, 0, 255); });
  for (int dx = -ring; dx <= ring; dx += ring)
    for (int dy = -ring; dy <= ring; dy += ring) lay(dx, dy, [](int) { return Rgba(40, 20, 70); });
  lay(0, 0, [&](int j) { return Lerp(top, bottom, double(j - y) / height); });
}

constexpr std::uint32_t kGold = Rgba(255, 236, 120), kOrange = Rgba(245, 130, 30);
constexpr std::uint32_t kNight = Rgba(18, 24, 70), kTeal = Rgba(30, 110, 130);

}  // namespace

void PaintLogo(Canvas& c, int x, int y, int w, int h) {
  c.Fill(x, y, w, h, Rgba(0, 0, 0, 0));
  // The plate ends where the START screen's upper banner starts to cross it.
  const int plate = h * 5 / 6;
  Graded(c, x + 4, y, w - 8, plate, Rgba(40, 60, 150), Rgba(20, 25, 80));
  c.Outline(x + 4, y, w - 8, plate, 3, Rgba(250, 210, 90));
  const int size = w / 4;
  const int faces[3] = {6, 1, 5};
  for (int i = 0; i < 3; ++i) Die(c, x + w / 2 - size * 3 / 2 - 6 + i * (size + 6), y + plate - size - 10 - (i == 1 ? 8 : 0), size, faces[i]);
  Name(c, x + w / 2, y + 10, h / 3, w - 20, kGameName, kGold, kOrange);
}

void PaintTagBanner(Canvas& c, int x, int y, int w, int h) {
  Graded(c, x, y, w, h, Rgba(200, 40, 60), Rgba(110, 15, 40));
  c.Fill(x, y, w, 2, Rgba(255, 200, 120));
  c.Fill(x, y + h - 2, w, 2, Rgba(255, 200, 120));
  // Letters only below the banner's upper band, so that band reads as one ribbon end to end.
  Name(c, x + w / 2, y + h / 4 + 1, h / 2, w - 24, "THE DICE PUZZLE", Rgba(255, 255, 255), Rgba(255, 215, 160));
}

void PaintDiceStrip(Canvas& c, int x, int y, int w, int h) {
  Graded(c, x, y, w, h, Rgba(30, 30, 60), Rgba(10, 10, 30));
  c.Fill(x, y, w, 1, Rgba(250, 210, 90));
  c.Fill(x, y + h - 1, w, 1, Rgba(250, 210, 90));
  const int size = h - 6, gap = size * 2;
  const int count = (w + gap - size) / (size + gap);
  const int left = x + (w - count * size - (count - 1) * gap) / 2;
  for (int i = 0; i < count; ++i) Die(c, left + i * (size + gap), y + 2, size, i % 6 + 1);
}

void PaintStartupScreen(Canvas& c) {
  const int w = c.width(), h = c.height();
  Graded(c, 0, 0, w, h * 3 / 4, kNight, kTeal);
  Graded(c, 0, h * 3 / 4, w, h - h * 3 / 4, Rgba(20, 80, 90), Rgba(8, 30, 40));
  Name(c, w / 2, h / 8, h / 3, w - 80, kGameName, kGold, kOrange);
  const int size = h / 6, gap = size / 2;
  for (int i = 0; i < 5; ++i) Die(c, w / 2 - (5 * size + 4 * gap) / 2 + i * (size + gap), h * 3 / 4 - size, size, i + 1);
  Name(c, w / 2, h * 3 / 4 + h / 14, h / 12, w - 80, "THE DICE PUZZLE", Rgba(255, 255, 255), Rgba(200, 230, 255));
}

void PaintOpeningPicture(Canvas& c, int n, int frames) {
  const int w = c.width(), h = c.height(), floor = h * 3 / 4;
  Graded(c, 0, 0, w, floor, kNight, kTeal);
  Graded(c, 0, floor, w, h - floor, Rgba(20, 80, 90), Rgba(8, 30, 40));
  const int size = h / 6, gap = size / 2, first = w / 2 - (5 * size + 4 * gap) / 2;
  const std::string name = kGameName;
  for (int i = 0; i < 5; ++i) {
    // Die i rolls in from the left over 24 pictures, starting 7 pictures after the one before.
    const double p = std::clamp((n - 7.0 * i) / 24.0, 0.0, 1.0);
    if (p <= 0) continue;
    const double eased = 1 - (1 - p) * (1 - p);
    const int rest = first + i * (size + gap), dieX = int(rest - (1 - eased) * (rest + size));
    const double hop = std::abs(std::sin(p * 3 * kPi)) * (1 - p) * size;
    const int face = p < 1 ? (n / 3 + i) % 6 + 1 : i + 1;
    Die(c, dieX, floor - size - int(hop), size, face, p < 1 ? 0.55 + 0.45 * std::abs(std::cos(p * 6 * kPi)) : 1.0);
    // Its letter rises over it once it rests.
    const double rise = std::clamp((n - 7.0 * i - 24.0) / 8.0, 0.0, 1.0);
    if (rise > 0 && i < int(name.size()))
      Name(c, rest + size / 2, int(floor - size - h / 3 - (1 - rise) * 16), h / 4, size + gap, name.substr(i, 1), kGold,
           kOrange, rise);
  }
  const double tag = std::clamp((n - (frames - 20.0)) / 12.0, 0.0, 1.0);
  if (tag > 0)
    Name(c, w / 2, floor + h / 14, h / 12, w - 80, "THE DICE PUZZLE", Rgba(255, 255, 255), Rgba(200, 230, 255), tag);
}

}  // namespace dicer_art
