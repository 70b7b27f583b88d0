// Writes the cube puzzle's movies into its disc data: the opening (480 x 272, three seconds),
// the nine character endings (320 x 240, two seconds) and the staff roll (480 x 272, three
// seconds), each with a soft two-note chord of its own as sound (the module starts its movies with
// sound). The opening shows the game's name with cubes rolling in under it, an ending its
// character's name over a tower of cubes that grows, the staff roll its lines scrolling up, each on
// its own colour, so the frames differ and a screenshot tells the movies apart.
//   cubist_movies FONT.ttf CUBIST_DATA_DIR
// With "save" it writes the save dialog's pictures as a C++ source instead.
//   cubist_movies save FONT.ttf OUTPUT.cpp
#include <algorithm>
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

enum class Scene { kOpening, kEnding, kStaffRoll, kSaveIcon };

struct Movie {
  const char* file;
  Scene scene;
  const char* name;  // the character an ending belongs to
  int width, height, frames;  // pixels; pictures at 29.97 a second
  std::uint32_t colour;
};

constexpr std::uint32_t kWhite = Rgba(255, 255, 255);

// A cube seen from the front and a little above: a lit top, a face and a shaded side.
void Cube(Canvas& c, int x, int y, int size, std::uint32_t face) {
  const int depth = size / 3;
  const auto shade = [face](int percent) {
    const auto part = [&](int shift) { return std::min(255, int((face >> shift) & 0xFF) * percent / 100); };
    return Rgba(part(0), part(8), part(16));
  };
  for (int r = 0; r < depth; ++r) {
    c.Fill(x + depth - r, y + r, size, 1, shade(140));  // the top leans back to the right
    c.Fill(x + size + r, y + depth - r, 1, size, shade(60));  // and so does the side
  }
  c.Fill(x, y + depth, size, size, face);
  c.Outline(x, y + depth, size, size, 1, shade(40));
}

constexpr std::uint32_t kCubeColours[] = {Rgba(230, 80, 80), Rgba(80, 200, 110), Rgba(240, 200, 60),
                                          Rgba(90, 150, 240)};

void Opening(Canvas& c, int n, int frames) {
  // Four cubes roll in from the left, one after another, and stop side by side over the name.
  for (int k = 0; k < 4; ++k) {
    const int goal = 30 + k * 60, start = -60 - k * 90;
    const int x = std::min(goal, start + (goal - start) * 2 * n / frames);
    Cube(c, x, 50, 40, kCubeColours[k]);
  }
  c.TextCentred(0, 204, c.width(), 46, 44, kWhite, "CUBE PUZZLE");
  c.TextCentred(0, 250, c.width(), 20, 16, Rgba(190, 210, 255), "ROLLING CUBE MIND SPORT");
}

void Ending(Canvas& c, const char* name, int n, int frames) {
  c.TextCentred(0, 24, c.width(), 50, 40, kWhite, name);
  c.TextCentred(0, 74, c.width(), 26, 20, Rgba(255, 240, 200), "CONGRATULATIONS!");
  const int cubes = 1 + 5 * n / frames;  // the tower grows to six cubes
  for (int k = 0; k < cubes; ++k) Cube(c, 140, 200 - k * 20, 28, kCubeColours[k % 4]);
}

void StaffRoll(Canvas& c, int n, int frames) {
  static const char* const kLines[] = {"CUBE PUZZLE", "", "GAME DESIGN", "THE CUBE TEAM", "",
                                       "PROGRAM", "THE CUBE TEAM", "", "MUSIC AND SOUND",
                                       "THE CUBE TEAM", "", "THANK YOU FOR PLAYING"};
  const int top = c.height() - (c.height() + 40 * 12) * n / frames;  // the lines scroll up once
  for (int k = 0; k < 12; ++k) {
    const int y = top + 40 * k;
    if (y > -30 && y < c.height()) c.TextCentred(0, y, c.width(), 30, k == 0 ? 28 : 20, kWhite, kLines[k]);
  }
}

// The save dialog's animated icon: the game's name with a cube rolling along under it.
void SaveIcon(Canvas& c, int n, int frames) {
  c.TextCentred(0, 6, c.width(), 40, 24, kWhite, "CUBIST");
  Cube(c, 8 + (c.width() - 40) * n / frames, 48, 20, kCubeColours[0]);
}

std::vector<std::uint8_t> Picture(const Movie& m, int n) {
  Canvas c(m.width, m.height, m.colour);
  if (m.scene == Scene::kOpening) Opening(c, n, m.frames);
  if (m.scene == Scene::kEnding) Ending(c, m.name, n, m.frames);
  if (m.scene == Scene::kStaffRoll) StaffRoll(c, n, m.frames);
  if (m.scene == Scene::kSaveIcon) SaveIcon(c, n, m.frames);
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
  const Movie animated{"", Scene::kSaveIcon, "", 144, 80, 30, Rgba(30, 90, 170)};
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
      {"cubist_opening.pmf", Scene::kOpening, "", 480, 272, 90, Rgba(30, 60, 160)},
      {"cubistend_orin.pmf", Scene::kEnding, "ORIN", 320, 240, 60, Rgba(160, 40, 40)},
      {"cubistend_bram.pmf", Scene::kEnding, "BRAM", 320, 240, 60, Rgba(40, 140, 40)},
      {"cubistend_cleo.pmf", Scene::kEnding, "CLEO", 320, 240, 60, Rgba(140, 40, 140)},
      {"cubistend_dorn.pmf", Scene::kEnding, "DORN", 320, 240, 60, Rgba(150, 110, 30)},
      {"cubistend_esme.pmf", Scene::kEnding, "ESME", 320, 240, 60, Rgba(30, 130, 140)},
      {"cubistend_fitz.pmf", Scene::kEnding, "FITZ", 320, 240, 60, Rgba(100, 60, 30)},
      {"cubistend_gale.pmf", Scene::kEnding, "GALE", 320, 240, 60, Rgba(60, 60, 150)},
      {"cubistend_hale.pmf", Scene::kEnding, "HALE", 320, 240, 60, Rgba(150, 60, 100)},
      {"cubistend_ivo.pmf", Scene::kEnding, "IVO", 320, 240, 60, Rgba(80, 120, 60)},
      {"cubistend_stafroll.pmf", Scene::kStaffRoll, "", 480, 272, 90, Rgba(20, 20, 20)},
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
