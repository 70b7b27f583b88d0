// The save dialog's pictures of the action game, written as a C++ source that the module compiles
// in: the 144 x 80 icon, a short animated icon and the 480 x 272 background, each with our title.
#include "games/krakel/data/krakel_save_pictures.h"

#include <cstdio>
#include <vector>

#include "tools/movie/movie_writer.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr char kTitle[] = "KRAKEL RUSH";
constexpr int kIconWidth = 144, kIconHeight = 80;  // pixels
constexpr int kMovieFrames = 30;

std::vector<std::uint8_t> RgbaBytes(const Canvas& c) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(c.pixels().size() * 4);
  for (std::uint32_t p : c.pixels())
    for (int k = 0; k < 4; ++k) rgba.push_back(std::uint8_t(p >> (8 * k)));
  return rgba;
}

// Picture n of the animated icon: the title over a bar that fills as the icon plays.
std::vector<std::uint8_t> MoviePicture(int n) {
  Canvas c(kIconWidth, kIconHeight, Rgba(150, 40, 30));
  c.TextCentred(0, 10, kIconWidth, 36, 18, Rgba(255, 230, 120), kTitle);
  c.Fill(12, 56, (kIconWidth - 24) * (n + 1) / kMovieFrames, 12, Rgba(255, 255, 255));
  return RgbaBytes(c);
}

}  // namespace

int WriteKrakelSavePictures(const char* output) {
  Canvas icon(kIconWidth, kIconHeight, Rgba(150, 40, 30));
  icon.Outline(0, 0, kIconWidth, kIconHeight, 4, Rgba(255, 230, 120));
  icon.TextCentred(0, 0, kIconWidth, kIconHeight, 18, Rgba(255, 255, 255), kTitle);
  Canvas background(480, 272, Rgba(60, 20, 20));
  background.TextCentred(0, 0, 480, 272, 44, Rgba(250, 200, 120), "KRAKEL RUSH SaveData");
  tools::movie::MovieOptions options;
  options.width = kIconWidth;
  options.height = kIconHeight;
  options.frames = kMovieFrames;
  const std::vector<std::uint8_t> movie = tools::movie::writeMovie(options, MoviePicture);
  std::FILE* f = std::fopen(output, "w");
  if (f == nullptr || movie.empty()) {
    if (f != nullptr) std::fclose(f);
    return 1;
  }
  std::fprintf(f, "// Written by krakel_disc: the save dialog's pictures.\n#include <cstdint>\n");
  tools::pictures::writeCArray(f, "krakelSaveIcon", tools::pictures::writePng(kIconWidth, kIconHeight, icon.pixels()));
  tools::pictures::writeCArray(f, "krakelSaveMovie", movie);
  tools::pictures::writeCArray(f, "krakelSaveBackground",
                               tools::pictures::writePng(background.width(), background.height(), background.pixels()));
  return std::fclose(f) == 0 ? 0 : 1;
}
