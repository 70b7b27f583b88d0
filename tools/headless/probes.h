// The probes a module's screenshots are checked with: pixels counted in a box by a test, and
// colours compared within a tolerance (pictures pass through filtering, blending and the movie
// codec, so a drawn colour comes back only close).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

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
