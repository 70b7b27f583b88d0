// Writer of PNG pictures (8-bit RGBA) for placeholder files that the platform keeps as PNG, such as
// save icons and backgrounds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tools::pictures {

// The file bytes of a width x height picture; pixels 0xAABBGGRR, rows from the top. Empty when the
// library fails.
std::vector<uint8_t> writePng(int width, int height, const std::vector<uint32_t>& pixels);

// Writes bytes (such as a picture built in at build time) into a C++ source as the array `name`
// and its size `nameSize`.
void writeCArray(std::FILE* f, const char* name, const std::vector<uint8_t>& data);

}  // namespace tools::pictures
