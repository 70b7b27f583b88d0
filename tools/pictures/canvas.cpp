/*
 * Draws rectangles, text and digits into a buffer of 32-bit pixels and turns the result into a GIM
 * picture. Fill replaces pixels, while text and digits pass through Blend, which mixes by the
 * glyph's coverage. The FreeType library and face are shared by the whole program, so OpenFont
 * must succeed before anything measures or draws text, and that includes DigitInk, which renders
 * on canvases of its own.
 */
#include "tools/pictures/canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "tools/pictures/pictures.h"

namespace tools::pictures {

namespace {

FT_Library gLibrary = nullptr;
FT_Face gFace = nullptr;

}  // namespace

std::vector<unsigned> CodePoints(const std::string& text) {
  std::vector<unsigned> out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits. E3 81 82 has
    // two more: 3, then 3 x 64 + 1 = 193, then 193 x 64 + 2 = 12354.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
    // A sequence cut off by the end of the text gives a code point from the bytes that are there.
    for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = cp << 6 | (text[i + k] & 0x3F);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

bool OpenFont(const char* path) {
  if (FT_Init_FreeType(&gLibrary) != 0) return false;
  return FT_New_Face(gLibrary, path, 0, &gFace) == 0;
}

int TextWidth(int pixelHeight, const std::string& text) {
  // This changes the shared face's size, so code that draws after measuring must set its own size
  // again, as Text does.
  FT_Set_Pixel_Sizes(gFace, 0, pixelHeight);
  int width = 0;
  for (unsigned cp : CodePoints(text)) {
    // Advances come in 64ths of a pixel. A glyph that cannot be loaded adds no width, just as Text
    // skips it without moving on.
    if (FT_Load_Char(gFace, cp, FT_LOAD_DEFAULT) == 0) width += gFace->glyph->advance.x >> 6;
  }
  return width;
}

int FittingSize(const std::string& text, int width, int largest) {
  int size = largest;
  while (size > 0 && TextWidth(size, text) > width) --size;
  // 0 when the text is too wide even at one pixel.
  return size;
}

// Renders the ten digits large and shrinks each to the box by averaging, giving a coverage of 0 to
// 255 for each box pixel. Top, bottom and widest are taken over all ten, so the digits share one
// scale and one height; each is centred on its own ink.
std::vector<std::vector<int>> DigitInk(int width, int height) {
  constexpr int kLarge = 96;  // pixels of the large rendering
  std::vector<Canvas> large;
  int left[10], right[10], top = kLarge, bottom = 0, widest = 1;
  for (int d = 0; d < 10; ++d) {
    large.emplace_back(kLarge, kLarge, Rgba(0, 0, 0));
    large.back().Text(8, 0, kLarge * 3 / 4, Rgba(255, 255, 255), std::to_string(d));
    left[d] = kLarge, right[d] = 0;
    for (int y = 0; y < kLarge; ++y)
      for (int x = 0; x < kLarge; ++x)
        if ((large.back().at(x, y) & 0xFF) != 0)
          left[d] = std::min(left[d], x), right[d] = std::max(right[d], x + 1), top = std::min(top, y),
          bottom = std::max(bottom, y + 1);
    widest = std::max(widest, right[d] - left[d]);
  }
  const double sx = double(widest) / width, sy = double(std::max(1, bottom - top)) / height;  // large pixels a pixel
  std::vector<std::vector<int>> ink;
  for (int d = 0; d < 10; ++d) {
    std::vector<int> box(std::size_t(width) * std::size_t(height), 0);
    const double centre = (left[d] + right[d]) / 2.0;
    for (int v = 0; v < height; ++v)
      for (int u = 0; u < width; ++u) {
        // Box column u covers the large columns x0 up to x1. With a box 6 wide and a widest digit
        // of 42, sx is 7 and column 0 covers centre - 21 to centre - 14.
        const int x0 = int(std::floor(centre + (u - width / 2.0) * sx));
        // At least one large pixel is taken, here and for the rows, so a box larger than the ink
        // does not divide by zero below.
        const int x1 = std::max(x0 + 1, int(std::floor(centre + (u + 1 - width / 2.0) * sx)));
        const int y0 = top + int(v * sy), y1 = std::max(y0 + 1, top + int((v + 1) * sy));
        int sum = 0;
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x)
            if (x >= 0 && y >= 0 && x < kLarge && y < kLarge) sum += int(large[std::size_t(d)].at(x, y) & 0xFF);
        box[std::size_t(v) * std::size_t(width) + std::size_t(u)] = sum / ((x1 - x0) * (y1 - y0));
      }
    ink.push_back(std::move(box));
  }
  return ink;
}

Canvas::Canvas(int width, int height, std::uint32_t fill)
    : width_(width), height_(height), pixels_(std::size_t(width) * height, fill) {}

void Canvas::Fill(int x, int y, int w, int h, std::uint32_t colour) {
  for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) pixels_[j * width_ + i] = colour;
}

void Canvas::Outline(int x, int y, int w, int h, int t, std::uint32_t colour) {
  Fill(x, y, w, t, colour);
  Fill(x, y + h - t, w, t, colour);
  Fill(x, y, t, h, colour);
  Fill(x + w - t, y, t, h, colour);
}

// Coverage alone decides the mix: 255 gives the new colour, 0 leaves the pixel. The colour's own
// alpha affects only the stored alpha.
void Canvas::Blend(int x, int y, std::uint32_t colour, int coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage == 0) return;
  std::uint32_t& p = pixels_[y * width_ + x];
  auto mix = [&](int shift) {
    int a = (colour >> shift) & 0xFF, b = (p >> shift) & 0xFF;
    return std::uint32_t((a * coverage + b * (255 - coverage)) / 255) << shift;
  };
  // The alpha is the larger of the old one and the colour's scaled by coverage, so a glyph's soft
  // edge does not make an opaque background translucent.
  int alpha = std::max<int>((p >> 24) & 0xFF, coverage * int(colour >> 24) / 255);
  p = mix(0) | mix(8) | mix(16) | std::uint32_t(alpha) << 24;
}

void Canvas::Text(int x, int y, int pixelHeight, std::uint32_t colour, const std::string& text,
                  int maxWidth) {
  if (maxWidth > 0) {
    while (pixelHeight > 6 && TextWidth(pixelHeight, text) > maxWidth) --pixelHeight;
  }
  // Set here even after fitting, since TextWidth leaves the face at the size it measured last.
  FT_Set_Pixel_Sizes(gFace, 0, pixelHeight);
  // The caller's y is the top of the line; glyphs hang from the baseline, which lies one ascender
  // lower.
  const int baseline = y + int(gFace->size->metrics.ascender >> 6);
  int pen = x;
  for (unsigned cp : CodePoints(text)) {
    if (FT_Load_Char(gFace, cp, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = gFace->glyph;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned c = 0; c < g->bitmap.width; ++c)
        Blend(pen + g->bitmap_left + int(c), baseline - g->bitmap_top + int(r), colour,
              g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + c]);
    pen += int(g->advance.x >> 6);
  }
}

void Canvas::TextCentred(int x, int y, int w, int h, int pixelHeight, std::uint32_t colour,
                         const std::string& text) {
  while (pixelHeight > 6 && TextWidth(pixelHeight, text) > w - 2) --pixelHeight;
  const int tw = TextWidth(pixelHeight, text);
  // At the smallest size the text may still be wider than the box; it then sticks out on both
  // sides.
  Text(x + (w - tw) / 2, y + (h - pixelHeight) / 2, pixelHeight, colour, text);
}

void Canvas::Digit(int x, int y, int w, int h, std::uint32_t colour, int digit) {
  // The digit must be 0 to 9. All ten are rendered anew on each call, which makes this costly in a
  // loop.
  const std::vector<int> ink = DigitInk(w, h)[std::size_t(digit)];
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) Blend(x + u, y + v, colour, ink[std::size_t(v) * std::size_t(w) + std::size_t(u)]);
}

std::vector<std::uint8_t> Canvas::Gim() const {
  tools::pictures::GimPicture picture;
  picture.width = width_;
  picture.height = height_;
  // Pictures of at most 256 colours (all of ours but the backgrounds) are stored with a palette.
  std::map<std::uint32_t, std::uint8_t> index;
  for (std::uint32_t p : pixels_) {
    // Counting stops at the 257th colour, which is enough to rule the palette out.
    if (index.size() > 256) break;
    index.emplace(p, 0);
  }
  if (index.size() <= 256) {
    picture.format = 5;
    picture.paletteFormat = 3;
    std::uint8_t next = 0;
    // The map is sorted by colour value, so equal pictures get equal palettes. The slots replace
    // the zeros put in while counting, and the pixels look them up below.
    for (auto& [colour, slot] : index) {
      slot = next++;
      for (int b = 0; b < 4; ++b) picture.palette.push_back(std::uint8_t(colour >> (8 * b)));
    }
    // The palette is filled up to 256 entries of four bytes, however few colours there are.
    picture.palette.resize(256 * 4, 0);
    for (std::uint32_t p : pixels_) picture.pixels.push_back(index[p]);
    return tools::pictures::writeGim(picture);
  }
  // With more than 256 colours each pixel is stored whole, four bytes with the lowest first.
  picture.format = 3;
  picture.pixels.resize(pixels_.size() * 4);
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    for (int b = 0; b < 4; ++b) picture.pixels[i * 4 + b] = std::uint8_t(pixels_[i] >> (8 * b));
  return tools::pictures::writeGim(picture);
}

}  // namespace tools::pictures
