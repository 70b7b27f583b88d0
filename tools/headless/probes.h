// The probes a module's screenshots are checked with: pixels counted in a box by a test, and
// colours compared within a tolerance (pictures pass through filtering, blending and the movie
// codec, so a drawn colour comes back only close).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tools/pictures/png_reader.h"

namespace headless {

using Image = tools::pictures::RgbaImage;
inline Image ReadPng(const std::string& file) { return tools::pictures::readRgbaPng(file); }

// Pixels of a box (x0..x1, y0..y1 exclusive) that pass a test.
template <typename Test>
int Count(const Image& image, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1 && y < image.height; ++y)
    for (int x = x0; x < x1 && x < image.width; ++x) n += test(image.At(x, y)) ? 1 : 0;
  return n;
}

// Bright pixels of a box: text and lines on the games' dark screens.
inline int Lit(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] + p[1] + p[2] > 300; });
}

// Whether a pixel is near a colour: each channel less than `tolerance` away.
inline bool Near(const unsigned char* p, int r, int g, int b, int tolerance) {
  return std::abs(p[0] - r) < tolerance && std::abs(p[1] - g) < tolerance && std::abs(p[2] - b) < tolerance;
}
inline bool Is(const Image& image, int x, int y, int r, int g, int b, int tolerance = 40) {
  return Near(image.At(x, y), r, g, b, tolerance);
}
// Pixels of a box near a colour.
inline int CountNear(const Image& image, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 40) {
  return Count(image, x0, y0, x1, y1, [=](const unsigned char* p) { return Near(p, r, g, b, tolerance); });
}
// A colour as its three channels (0..255), for tests that name their colours.
struct RgbColour {
  int r, g, b;
};
// A colour written 0xRRGGBB, as the games' generators name theirs.
constexpr RgbColour Rgb(std::uint32_t rgb) { return {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)}; }
// Whether a pixel is near a colour written 0xRRGGBB: each channel at most `most` away.
inline bool NearRgb(const unsigned char* p, std::uint32_t rgb, int most) {
  const RgbColour c = Rgb(rgb);
  return Near(p, c.r, c.g, c.b, most + 1);
}
// Whether a pixel is near a colour by the sum of its channels' differences, at most `total`: a
// probe of flat grounds, where a drawing's faint tint in one channel must not pass for the ground.
inline bool NearSum(const unsigned char* p, RgbColour c, int total) {
  return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) <= total;
}
// The same at a pixel; a pixel outside the image is near no colour.
inline bool IsSum(const Image& image, int x, int y, RgbColour c, int total = 24) {
  return x >= 0 && y >= 0 && x < image.width && y < image.height && NearSum(image.At(x, y), c, total);
}
// Pixels of a box near a colour by that sum.
inline int CountNearSum(const Image& image, int x0, int y0, int x1, int y1, RgbColour c, int total = 24) {
  return Count(image, x0, y0, x1, y1, [=](const unsigned char* p) { return NearSum(p, c, total); });
}
// Pixels of a box that differ plainly from a colour (a drawing over a flat ground); the box's
// pixels outside the image count as differing.
inline int CountOffSum(const Image& image, int x0, int y0, int x1, int y1, RgbColour c, int total = 24) {
  return (x1 - x0) * (y1 - y0) - CountNearSum(image, x0, y0, x1, y1, c, total);
}
// The runs of columns of a box that hold a pixel passing a test (the glyphs of a word, the digits
// of a number), left to right, and the height of those pixels (their first row to their last).
struct InkRuns {
  std::vector<std::pair<int, int>> runs;  // first and last column of each run
  int height = 0;
};
template <typename Test>
InkRuns Runs(const Image& image, int x0, int y0, int x1, int y1, Test test) {
  InkRuns ink;
  int top = y1, bottom = y0 - 1;
  for (int x = x0; x < x1 && x < image.width; ++x) {
    bool column = false;
    for (int y = y0; y < y1 && y < image.height; ++y)
      if (test(image.At(x, y))) column = true, top = std::min(top, y), bottom = std::max(bottom, y);
    if (column && (ink.runs.empty() || ink.runs.back().second != x - 1)) ink.runs.push_back({x, x});
    else if (column) ink.runs.back().second = x;
  }
  ink.height = bottom - top + 1;
  return ink;
}
// Pixels between the centres of the first two runs.
inline int Pitch(const InkRuns& ink) {
  if (ink.runs.size() < 2) return 0;
  return (ink.runs[1].first + ink.runs[1].second - ink.runs[0].first - ink.runs[0].second) / 2;
}
// Whether the runs are the two digits of one number: one glyph pitch apart, their centres no
// further apart than a quarter more than they are high (set apart by more, "1 0" reads as two
// numbers).
inline bool OneNumber(const InkRuns& ink) { return ink.runs.size() == 2 && Pitch(ink) * 4 <= ink.height * 5; }

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white): their relative
// luminances, the lighter plus 0.05 over the darker plus 0.05, as the web's accessibility rules
// count it. A shape whose ratio against the ground around it is below 3 is hard to see.
inline double Luminance(RgbColour c) {
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
inline double ContrastRatio(RgbColour a, RgbColour b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// A pixel's colour as "r,g,b", for a failed check's message.
inline std::string Colour(const Image& image, int x, int y) {
  const unsigned char* p = image.At(x, y);
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// The sum of a pixel's channels' differences from a colour written 0xRRGGBB.
inline int SumDistance(const unsigned char* p, std::uint32_t rgb) {
  const RgbColour c = Rgb(rgb);
  return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b);
}
// Whether two pixels as a PNG picture packs them are near: each colour channel at most
// `most` apart (alpha is not compared).
inline bool NearPixel(std::uint32_t a, std::uint32_t b, int most) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > most) return false;
  return true;
}

}  // namespace headless
