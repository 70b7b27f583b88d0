// PNG pictures read through libpng's simplified interface.
#include "tools/pictures/png_reader.h"

#include <png.h>

#include <cstring>

namespace tools::pictures {

bool readPng(const std::string& path, PngPicture* picture) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGBA;
  picture->width = int(png.width);
  picture->height = int(png.height);
  picture->pixels.assign(size_t(png.width) * png.height, 0);
  return png_image_finish_read(&png, nullptr, picture->pixels.data(), 0, nullptr) != 0;
}

}  // namespace tools::pictures
