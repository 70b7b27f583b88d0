// Writes the dice puzzle's demo disc data into its pspdata folder: the mode archives (one labelled
// placeholder entry each, filled as the modes arrive), a TNXD bank per sound cue and per tune, and the
// opening movie; with "save" it writes the save dialog's pictures as a C++ source instead.
//   dicer_disc FONT.ttf PSPDATA_DIR
//   dicer_disc save FONT.ttf OUTPUT.cpp
// Cue n is a 0.1 s tone at 300 + 40 n Hz, so a recording tells the cues apart; tune n is a
// looping arpeggio of four quarter-second notes in its own key. The movie shows "DICER OPENING" on
// green with a bar that grows with the picture number, over a soft chord.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "games/dicer/app/se_table.h"
#include "tools/archive_writer.h"
#include "tools/movie/movie_writer.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"
#include "tools/tnxd/tnxdtone.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = tnxd::kToneRate;

using Pcm = std::vector<std::int16_t>;

const char* const kArchives[] = {"commonpsp.arc", "menupsp.arc",   "trialpsp.arc",  "trial0psp.arc",
                                 "battlepsp.arc", "warspsp.arc",   "puzzlepsp.arc", "manualpsp.arc",
                                 "optionpsp.arc", "searchpsp.arc", "studiopsp.arc", "logopsp.arc"};

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) std::fprintf(stderr, "dicer_disc: cannot write %s\n", path.c_str());
  return bool(out);
}

Pcm Cue(int n) {
  Pcm pcm;
  tnxd::addTone(pcm, 0, kRate / 10, 300.0 + 40.0 * n, 9000, 0.1);
  return pcm;
}

Pcm Tune(int n) { return tnxd::arpeggio(174.6 * std::pow(2.0, n / 12.0)); }

std::vector<std::uint8_t> Rgba8(const Canvas& c) {
  std::vector<std::uint8_t> rgba(std::size_t(c.width()) * c.height() * 4);
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const std::uint32_t p = c.at(x, y);
      for (int k = 0; k < 4; ++k) rgba[(std::size_t(y) * c.width() + x) * 4 + k] = std::uint8_t(p >> (8 * k));
    }
  return rgba;
}

std::vector<std::uint8_t> MoviePicture(const char* label, int width, int height, int n, int frames) {
  Canvas c(width, height, Rgba(30, 130, 60));
  c.TextCentred(0, height / 2 - 30, width, 40, width > 200 ? 28 : 14, Rgba(255, 255, 255), label);
  c.Fill(16, height - 40, (width - 32) * (n + 1) / frames, 16, Rgba(255, 255, 255));
  return Rgba8(c);
}

std::vector<std::int16_t> Chord(int samples) {
  std::vector<std::int16_t> pcm(std::size_t(samples) * 2);
  for (int i = 0; i < samples; ++i) {
    const double t = i / 44100.0;
    const double v = 2500 * (std::sin(2 * kPi * 261.6 * t) + std::sin(2 * kPi * 392.0 * t));
    pcm[std::size_t(i) * 2] = pcm[std::size_t(i) * 2 + 1] = std::int16_t(v);
  }
  return pcm;
}

std::vector<std::uint8_t> Movie(const char* label, int width, int height, int frames, bool sound) {
  tools::movie::MovieOptions o;
  o.width = width;
  o.height = height;
  o.frames = frames;
  o.sound = sound;
  const auto picture = [=](int n) { return MoviePicture(label, width, height, n, frames); };
  if (!sound) return tools::movie::writeMovie(o, picture);
  return tools::movie::writeMovie(o, picture, [](int samples) { return Chord(samples); });
}

int WriteSavePictures(const char* output) {
  Canvas icon(144, 80, Rgba(30, 130, 60));
  icon.Outline(0, 0, 144, 80, 4, Rgba(255, 255, 255));
  icon.TextCentred(0, 0, 144, 80, 24, Rgba(255, 255, 255), "DICER");
  Canvas background(480, 272, Rgba(20, 60, 30));
  background.TextCentred(0, 0, 480, 272, 48, Rgba(170, 240, 190), "DICER SaveData");
  const std::vector<std::uint8_t> movie = Movie("DICER", 144, 80, 30, false);
  std::FILE* f = std::fopen(output, "w");
  if (f == nullptr || movie.empty()) return 1;
  std::fprintf(f, "// Written by dicer_disc: the save dialog's pictures.\n#include <cstdint>\n");
  tools::pictures::writeCArray(f, "dicerSaveIcon", tools::pictures::writePng(icon.width(), icon.height(), icon.pixels()));
  tools::pictures::writeCArray(f, "dicerSaveMovie", movie);
  tools::pictures::writeCArray(f, "dicerSaveBackground",
                               tools::pictures::writePng(background.width(), background.height(), background.pixels()));
  return std::fclose(f) == 0 ? 0 : 1;
}

int WriteDisc(const std::string& dir) {
  bool ok = true;
  for (const char* name : kArchives) {
    const std::string label = std::string("dicer placeholder: ") + name;
    ok &= WriteFile(dir + "/" + name,
                    tools::writeArchive({tools::ArchiveFile{"placeholder.txt", {label.begin(), label.end()}, false}}));
  }
  for (int n = 0; n < kCueCount; ++n) ok &= WriteFile(dir + "/" + kCueBanks[n].bank + ".tnd", tnxd::writeToneBank(Cue(n), false));
  for (int n = 0; n < kTuneCount; ++n) ok &= WriteFile(dir + "/" + kTuneBanks[n] + ".tnd", tnxd::writeToneBank(Tune(n), true));
  ok &= WriteFile(dir + "/movie/dicer_opening.pmf", Movie("DICER OPENING", 480, 272, 90, true));
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "save" && tools::pictures::OpenFont(argv[2]))
    return WriteSavePictures(argv[3]);
  if (argc != 3 || !tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "usage: dicer_disc FONT.ttf PSPDATA_DIR | save FONT.ttf OUTPUT.cpp\n");
    return 2;
  }
  return WriteDisc(argv[2]);
}
