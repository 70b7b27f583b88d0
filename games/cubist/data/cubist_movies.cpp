// Writes the cube puzzle's movies into its disc data: the opening (480 x 272, three seconds),
// the nine character endings (320 x 240, two seconds) and the staff roll (480 x 272, three
// seconds), each with a soft two-note chord of its own as sound (the module starts its movies with
// sound). Each picture shows the movie's name on its own colour with a bar that grows with the
// picture number, so the frames differ and a screenshot tells the movies apart.
//   cubist_movies FONT.ttf CUBIST_DATA_DIR
// With "save" it writes the save dialog's pictures as a C++ source instead.
//   cubist_movies save FONT.ttf OUTPUT.cpp
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"
#include "tools/movie/movie_writer.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr double kPi = 3.14159265358979323846;

struct Movie {
  const char* file;
  const char* label;
  int width, height, frames;  // pixels; pictures at 29.97 a second
  std::uint32_t colour;
};

std::vector<std::uint8_t> Picture(const Movie& m, int n) {
  Canvas c(m.width, m.height, m.colour);
  c.TextCentred(0, m.height / 2 - 30, m.width, 40, 28, Rgba(255, 255, 255), m.label);
  c.Fill(16, m.height - 40, (m.width - 32) * (n + 1) / m.frames, 16, Rgba(255, 255, 255));
  std::vector<std::uint8_t> rgba(std::size_t(m.width) * m.height * 4);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      const std::uint32_t p = c.at(x, y);
      std::uint8_t* out = &rgba[(std::size_t(y) * m.width + x) * 4];
      for (int k = 0; k < 4; ++k) out[k] = std::uint8_t(p >> (8 * k));
    }
  return rgba;
}

// A soft chord of two sine tones (root and fifth) on the movie's own root, in both channels.
std::vector<std::int16_t> Chord(double root, int samples) {
  std::vector<std::int16_t> pcm(std::size_t(samples) * 2);
  for (int i = 0; i < samples; ++i) {
    const double t = i / 44100.0;
    const double v = 2500 * (std::sin(2 * kPi * root * t) + std::sin(2 * kPi * root * 1.5 * t));
    pcm[std::size_t(i) * 2] = pcm[std::size_t(i) * 2 + 1] = std::int16_t(v);
  }
  return pcm;
}

// The save dialog's pictures compiled into the module: the 144 by 80 icon, its animated icon (a
// short movie of the same size) and the 480 by 272 background, each labelled with the title.
int WriteSavePictures(const char* output) {
  Canvas icon(144, 80, Rgba(30, 90, 170));
  icon.Outline(0, 0, 144, 80, 4, Rgba(255, 255, 255));
  icon.TextCentred(0, 0, 144, 80, 24, Rgba(255, 255, 255), "CUBIST");
  Canvas background(480, 272, Rgba(20, 40, 90));
  background.TextCentred(0, 0, 480, 272, 48, Rgba(160, 200, 255), "CUBIST SaveData");
  const Movie animated{"", "CUBIST", 144, 80, 30, Rgba(30, 90, 170)};
  tools::movie::MovieOptions o;
  o.width = animated.width;
  o.height = animated.height;
  o.frames = animated.frames;
  const std::vector<std::uint8_t> movie = tools::movie::writeMovie(o, [&animated](int n) { return Picture(animated, n); });
  std::FILE* f = std::fopen(output, "w");
  if (f == nullptr || movie.empty()) return 1;
  std::fprintf(f, "// Written by cubist_movies: the save dialog's pictures.\n#include <cstdint>\n");
  tools::pictures::writeCArray(f, "cubistSaveIcon", tools::pictures::writePng(icon.width(), icon.height(), icon.pixels()));
  tools::pictures::writeCArray(f, "cubistSaveMovie", movie);
  tools::pictures::writeCArray(f, "cubistSaveBackground",
            tools::pictures::writePng(background.width(), background.height(), background.pixels()));
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "save" && tools::pictures::OpenFont(argv[2]))
    return WriteSavePictures(argv[3]);
  if (argc != 3 || !tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "usage: cubist_movies FONT.ttf CUBIST_DATA_DIR | save FONT.ttf OUTPUT.cpp\n");
    return 2;
  }
  const std::string dir = argv[2];
  const Movie movies[] = {
      {"cubist_opening.pmf", "OPENING", 480, 272, 90, Rgba(30, 60, 160)},
      {"cubistend_orin.pmf", "ENDING ORIN", 320, 240, 60, Rgba(160, 40, 40)},
      {"cubistend_bram.pmf", "ENDING BRAM", 320, 240, 60, Rgba(40, 140, 40)},
      {"cubistend_cleo.pmf", "ENDING CLEO", 320, 240, 60, Rgba(140, 40, 140)},
      {"cubistend_dorn.pmf", "ENDING DORN", 320, 240, 60, Rgba(150, 110, 30)},
      {"cubistend_esme.pmf", "ENDING ESME", 320, 240, 60, Rgba(30, 130, 140)},
      {"cubistend_fitz.pmf", "ENDING FITZ", 320, 240, 60, Rgba(100, 60, 30)},
      {"cubistend_gale.pmf", "ENDING GALE", 320, 240, 60, Rgba(60, 60, 150)},
      {"cubistend_hale.pmf", "ENDING HALE", 320, 240, 60, Rgba(150, 60, 100)},
      {"cubistend_ivo.pmf", "ENDING IVO", 320, 240, 60, Rgba(80, 120, 60)},
      {"cubistend_stafroll.pmf", "STAFF ROLL", 480, 272, 90, Rgba(20, 20, 20)},
  };
  bool ok = true;
  double root = 220.0;
  for (const Movie& m : movies) {
    tools::movie::MovieOptions o;
    o.width = m.width;
    o.height = m.height;
    o.frames = m.frames;
    o.sound = true;
    const std::vector<std::uint8_t> bytes =
        tools::movie::writeMovie(o, [&m](int n) { return Picture(m, n); },
                                 [root](int samples) { return Chord(root, samples); });
    root *= 1.0594630943592953;  // a semitone up for the next movie
    std::ofstream out(dir + "/" + m.file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (bytes.empty() || !out) {
      std::fprintf(stderr, "cubist_movies: cannot write %s\n", m.file);
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
