// A small RGBA canvas for placeholder pictures: fills, outlines and text
// rendered through FreeType, written out as a GIM picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::pictures {

// 0xAABBGGRR, as the pictures store their pixels.
constexpr std::uint32_t Rgba(int r, int g, int b, int a = 255) {
  return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 |
         std::uint32_t(a) << 24;
}

class Canvas {
 public:
  Canvas(int width, int height, std::uint32_t fill = 0);
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t at(int x, int y) const { return pixels_[y * width_ + x]; }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  void Fill(int x, int y, int w, int h, std::uint32_t colour);
  void Outline(int x, int y, int w, int h, int thickness, std::uint32_t colour);
  // Text in the font at a pixel height, its top-left corner at (x, y); the text is scaled down
  // to fit maxWidth pixels when that is given.
  void Text(int x, int y, int pixelHeight, std::uint32_t colour, const std::string& text,
            int maxWidth = 0);
  // Text centred in the rectangle.
  void TextCentred(int x, int y, int w, int h, int pixelHeight, std::uint32_t colour,
                   const std::string& text);
  // A digit (0-9) whose ink fills the rectangle as DigitInk lays it out.
  void Digit(int x, int y, int w, int h, std::uint32_t colour, int digit);
  std::vector<std::uint8_t> Gim() const;

 private:
  void Blend(int x, int y, std::uint32_t colour, int coverage);
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

// Opens the TrueType font that every Canvas draws with; false when it cannot be read.
bool OpenFont(const char* path);

// The code points of UTF-8 text.
std::vector<unsigned> CodePoints(const std::string& text);

// The ten digits' ink for a box of width x height pixels: coverage 0..255 a pixel, rows of
// `width`, one vector a digit. The digits are rendered large and boxed down on one scale for all
// ten (the tallest fills the height, the widest the width), each centred, so a "1" stays narrow
// and two digits side by side read as one number. A caller wanting a digit drawn narrower on
// screen than its texels passes a box that much wider.
std::vector<std::vector<int>> DigitInk(int width, int height);

// Width in pixels of a text at a pixel height.
int TextWidth(int pixelHeight, const std::string& text);
// The largest pixel height up to `largest` at which the text fits `width` pixels (0 if none does).
int FittingSize(const std::string& text, int width, int largest);

}  // namespace tools::pictures
