// The cutscenes' placeholders. The menus load their textures from the source directory, so the
// credit picture lies there as well as in its archive. The credit is a 480 x 272 picture with its
// words on a blue ground and a gold band that the tests probe, in the top-left corner of a
// 512 x 512 texture (texture sides are powers of two). The area-clear pictures are 512 x 256, one
// per hero in the hero's colour. Each movie shows its name on a band of its own colour over the
// movie writer's numbered pictures, whose frame-number blocks along the top stay readable, and
// plays the writer's PCM sound; the two differ in length.
#include "games/krakel/data/krakel_cutscene_data.h"

#include <string>

#include "tools/movie/movie_writer.h"
#include "tools/pictures/canvas.h"

namespace krakel::data {
namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr int kWidth = 480, kHeight = 272;     // pixels, the whole screen
constexpr int kBandTop = 96, kBandHeight = 80;  // pixels; below the frame-number blocks

Bytes CreditPicture() {
  Canvas c(512, 512);
  c.Fill(0, 0, kWidth, kHeight, Rgba(20, 40, 110));
  c.Outline(12, 12, kWidth - 24, kHeight - 24, 4, Rgba(240, 200, 60));
  c.TextCentred(0, 50, kWidth, 60, 40, Rgba(255, 255, 255), "KRAKEL RUSH");
  c.Fill(60, 130, kWidth - 120, 36, Rgba(240, 200, 60));
  c.TextCentred(60, 130, kWidth - 120, 36, 22, Rgba(20, 40, 110), "CREDIT");
  c.TextCentred(0, 190, kWidth, 40, 18, Rgba(255, 255, 255), "A HANDHELD COLLECTION FOR LINUX");
  return c.Gim();
}

// Picture n of a movie: the numbered test picture with the movie's band laid over its middle.
Bytes Picture(const Canvas& band, int n) {
  Bytes rgba = tools::movie::testPicture(n, kWidth, kHeight);
  for (int y = 0; y < kBandHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t p = band.at(x, y);
      for (int k = 0; k < 4; ++k) rgba[(std::size_t(kBandTop + y) * kWidth + x) * 4 + k] = std::uint8_t(p >> (8 * k));
    }
  return rgba;
}

Bytes Movie(const std::string& label, std::uint32_t ground, int frames) {
  Canvas band(kWidth, kBandHeight, ground);
  band.TextCentred(0, 0, kWidth, kBandHeight, 36, Rgba(255, 255, 255), label);
  tools::movie::MovieOptions o;
  o.frames = frames;
  o.sound = true;
  return tools::movie::writeMovie(o, [&band](int n) { return Picture(band, n); }, tools::movie::testSound);
}

// An area-clear scene's picture: 512 x 256 in the hero's colour, the hero's name in white.
Bytes HeroPicture(std::uint32_t colour, const std::string& name) {
  Canvas c(512, 256, colour);
  c.Outline(8, 8, 496, 240, 4, Rgba(255, 255, 255));
  c.TextCentred(0, 180, 512, 60, 36, Rgba(255, 255, 255), name + " CLEAR");
  return c.Gim();
}

}  // namespace

ArchiveTable CreditArchive() { return {"credit.arc", {{"psp.s.screen.gim", CreditPicture}}}; }

std::vector<Member> CutscenePictures() {
  std::vector<Member> out = {{"menuStage/psp.s.screen.gim", CreditPicture}};
  const struct {
    const char* file;
    std::uint32_t colour;
    const char* name;
  } heroes[] = {{"endR", Rgba(230, 40, 40), "RED"},    {"endB", Rgba(50, 100, 240), "BLUE"},
                {"endY", Rgba(240, 215, 40), "YELLOW"}, {"endG", Rgba(50, 200, 80), "GREEN"},
                {"endP", Rgba(255, 130, 190), "PINK"}};
  for (const auto& h : heroes)
    out.push_back({std::string("menuStage/") + h.file + ".gim", [h] { return HeroPicture(h.colour, h.name); }});
  return out;
}

std::vector<Member> CutsceneMovies() {
  return {{"movie/kr_open.pmf", [] { return Movie("KRAKEL OPENING", Rgba(30, 120, 60), 150); }},
          {"movie/kr_end.pmf", [] { return Movie("KRAKEL ENDING", Rgba(110, 30, 120), 120); }}};
}

}  // namespace krakel::data
