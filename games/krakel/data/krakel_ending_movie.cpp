// "movie/kr_end_c.pmf": three seconds that fade in from black to the closing card ("おわり" over
// the game's name on a night blue) under a soft chord that dies away.
#include "games/krakel/data/krakel_ending_movie.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/movie/movie_writer.h"
#include "tools/pictures/canvas.h"

namespace krakel::data {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr int kWidth = 480, kHeight = 272;  // pixels
constexpr int kFrames = 90, kFadeFrames = 30;
constexpr double kRate = 44100.0;              // samples a second
constexpr double kChord[3] = {261.63, 329.63, 392.0};  // hertz

Canvas Card() {
  Canvas c(kWidth, kHeight, Rgba(10, 16, 48));
  c.TextCentred(0, 70, kWidth, 80, 64, Rgba(255, 255, 255), "おわり");
  c.Fill(140, 166, 200, 2, Rgba(240, 200, 60));
  c.TextCentred(0, 176, kWidth, 30, 20, Rgba(240, 200, 60), "KRAKEL RUSH");
  return c;
}

std::vector<std::uint8_t> Picture(const Canvas& card, int n) {
  const double light = std::min(1.0, double(n) / kFadeFrames);
  std::vector<std::uint8_t> rgba;
  rgba.reserve(std::size_t(kWidth) * kHeight * 4);
  for (std::uint32_t p : card.pixels())
    for (int k = 0; k < 4; ++k) {
      const auto byte = std::uint8_t(p >> (8 * k));
      rgba.push_back(k == 3 ? byte : std::uint8_t(std::lround(byte * light)));
    }
  return rgba;
}

// A major chord, the same on both sides, fading out over the movie.
std::vector<std::int16_t> Chord(int samples) {
  std::vector<std::int16_t> out;
  out.reserve(std::size_t(samples) * 2);
  for (int i = 0; i < samples; ++i) {
    const double t = i / kRate, fade = std::max(0.0, 1.0 - double(i) / samples);
    double v = 0;
    for (double hz : kChord) v += std::sin(2 * M_PI * hz * t);
    const auto s = std::int16_t(std::lround(v / 3 * 9000 * fade));
    out.push_back(s), out.push_back(s);
  }
  return out;
}

std::vector<std::uint8_t> ClosingMovie() {
  const Canvas card = Card();
  tools::movie::MovieOptions o;
  o.frames = kFrames;
  o.sound = true;
  return tools::movie::writeMovie(o, [&card](int n) { return Picture(card, n); }, Chord);
}

}  // namespace

std::vector<Member> EndingMovies() { return {{"movie/kr_end_c.pmf", ClosingMovie}}; }

}  // namespace krakel::data
