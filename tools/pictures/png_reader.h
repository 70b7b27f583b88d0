// Reader of PNG pictures into 8-bit RGBA pixels, for the tests that probe screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::pictures {

struct PngPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAABBGGRR, rows from the top
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// False when the file cannot be read as a PNG picture.
bool readPng(const std::string& path, PngPicture* picture);

// The same picture as bytes R, G, B, A per pixel, rows from the top.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// An empty picture when the file cannot be read as a PNG picture.
RgbaImage readRgbaPng(const std::string& path);

}  // namespace tools::pictures
