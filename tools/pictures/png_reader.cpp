// PNG pictures read through libpng's simplified interface.
#include "tools/pictures/png_reader.h"

#include <png.h>

#include <cstring>

namespace tools::pictures {

bool readPng(const std::string& path, PngPicture* picture) {
  const RgbaImage image = readRgbaPng(path);
  // Returns before writing to *picture, so a failed read leaves the caller's picture as it was.
  if (image.rgba.empty()) return false;
  picture->width = image.width;
  picture->height = image.height;
  picture->pixels.assign(size_t(image.width) * size_t(image.height), 0);
  // Four bytes a pixel make both buffers equal in size. Red lands in the low byte of each word on
  // a little-endian host.
  std::memcpy(picture->pixels.data(), image.rgba.data(), image.rgba.size());
  return true;
}

RgbaImage readRgbaPng(const std::string& path) {
  RgbaImage image;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_RGBA;
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  // Returns a fresh image so that the buffer sized above is not mistaken for a decoded picture.
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) return RgbaImage{};
  image.width = int(png.width);
  image.height = int(png.height);
  return image;
}

}  // namespace tools::pictures
