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

}  // namespace tools::pictures
