// Probes a screenshot of the framework's test game at named pixels against the placeholder
// sheet's cell colours.   fw_probe title FILE.png   (cursor on item 0, faded in)
//                        fw_probe cell FILE.png CELL X Y   (one cell's colour at a point)
// The exit status is the number of failed probes.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/fwsheet/fwsheet.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

bool Read(const char* path, Image* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) return false;
  png.format = PNG_FORMAT_RGBA;
  image->width = int(png.width), image->height = int(png.height);
  image->rgba.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr) != 0;
}

int Distance(const unsigned char* p, std::uint32_t rgb) {
  return std::abs(p[0] - int(rgb >> 16 & 0xFF)) + std::abs(p[1] - int(rgb >> 8 & 0xFF)) + std::abs(p[2] - int(rgb & 0xFF));
}

std::uint32_t Tinted(std::uint32_t rgb, float f) {
  const auto c = [&](int shift) { return std::uint32_t(float(rgb >> shift & 0xFF) * f) << shift; };
  return c(16) | c(8) | c(0);
}

int Probe(const Image& image, const char* what, int x, int y, std::uint32_t rgb) {
  const bool ok = Distance(image.At(x, y), rgb) <= 24;
  const unsigned char* p = image.At(x, y);
  std::printf("%-36s (%3d, %3d) want %06X got %02X%02X%02X %s\n", what, x, y, rgb, p[0], p[1], p[2], ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

int Count(const Image& image, int x0, int x1, int y0, int y1, std::uint32_t rgb) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Distance(image.At(x, y), rgb) <= 40;
  return n;
}

int Check(bool ok, const char* what, int value) {
  std::printf("%-52s %5d %s\n", what, value, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

// The title with the cursor on item 0: background cell 16, strip 17-31 at y 256, boxes at
// x 168, y 135 + 24 i, the selected one in the cells' own colours, the others at 0.7 grey.
int ProbeTitle(const Image& image) {
  using tools::fwsheet::cellColour;
  int f = Probe(image, "background cell 16", 4, 4, cellColour(16));
  f += Probe(image, "background cell 16, lower left", 20, 240, cellColour(16));
  for (int i : {3, 8, 14}) {
    char what[40];
    std::snprintf(what, sizeof what, "strip cell %d at y 256", 17 + i);
    f += Probe(image, what, 32 * i + 1, 257, cellColour(17 + i));
  }
  for (int i = 0; i < 3; ++i) {
    const float tint = i == 0 ? 1.0f : 0.7f;
    const int y = 135 + 24 * i + 2;
    char what[40];
    std::snprintf(what, sizeof what, "box %d left cap (cell 50)%s", i, i == 0 ? ", selected" : "");
    f += Probe(image, what, 170, y, Tinted(cellColour(50), tint));
    std::snprintf(what, sizeof what, "box %d middle (cell 51)", i);
    f += Probe(image, what, 200, y, Tinted(cellColour(51), tint));
    std::snprintf(what, sizeof what, "box %d right cap (cell 52)", i);
    f += Probe(image, what, 297, y, Tinted(cellColour(52), tint));
  }
  const int white = Count(image, 200, 270, 138, 154, 0xFFFFFF);
  f += Check(white > 20, "white label pixels of the selected item", white);
  for (int i = 1; i < 3; ++i) {
    const int y = 138 + 24 * i;
    const int grey = Count(image, 200, 270, y, y + 16, 0xB3B3B3);
    const int whiteHere = Count(image, 200, 270, y, y + 16, 0xFFFFFF);
    f += Check(grey > 20 && whiteHere == 0, i == 1 ? "grey label pixels of item 1, no white" : "grey label pixels of item 2, no white", grey);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  Image image;
  const bool title = argc == 3 && std::strcmp(argv[1], "title") == 0;
  const bool cell = argc == 6 && std::strcmp(argv[1], "cell") == 0;
  if (!(title || cell) || !Read(argv[2], &image) || image.width != 480 || image.height != 272) {
    std::fprintf(stderr, "usage: fw_probe title FILE.png | fw_probe cell FILE.png CELL X Y (480 x 272 screenshots)\n");
    return 100;
  }
  if (title) return ProbeTitle(image);
  const int n = std::atoi(argv[3]);
  char what[40];
  std::snprintf(what, sizeof what, "cell %d", n);
  return Probe(image, what, std::atoi(argv[4]), std::atoi(argv[5]), tools::fwsheet::cellColour(n));
}
