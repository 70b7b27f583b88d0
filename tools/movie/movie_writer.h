// Writer of small test movies: pictures drawn from the frame number, encoded as H.264 with FFmpeg's
// encoder, with no sound or with 16-bit PCM sound, in 2048-byte program-stream packs behind the
// movie file's 2048-byte header (layout in platform/movie/psmf.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tools::movie {

struct MovieOptions {
  int width = 480;
  int height = 272;
  int frames = 90;
  bool sound = false;          // stereo 16-bit PCM at 44100 Hz
  int64_t firstStamp = 90000;  // time stamp of the first picture and the first sound block
};

// Video stamps advance by 3003 ticks a picture (29.97 pictures a second), sound blocks of 2048
// samples by 2048 x 90000 / 44100 ticks, rounded down from the block's first sample.
constexpr int64_t kPictureTicks = 3003;
int64_t soundBlockStamp(const MovieOptions& o, int block);

// Picture n as RGBA bytes, width x height: a gradient, a square that moves with n, and n in binary
// as eight blocks along the top (white for 1, black for 0), so that pictures tell themselves apart.
std::vector<uint8_t> testPicture(int n, int width, int height);
// The frame number read back from the eight blocks of a picture (any pixel stride, RGBA bytes).
int readFrameNumber(const uint8_t* rgba, int strideBytes);
// The sound of the movie: stereo 16-bit samples, enough for every picture.
std::vector<int16_t> testSound(int samples);

// The whole movie file; empty for a size beyond 480 x 272 or odd, or when the encoder is missing or fails.
std::vector<uint8_t> writeTestMovie(const MovieOptions& options);

// Picture n of a movie as RGBA bytes, width x height of the movie's options.
using PictureSource = std::function<std::vector<uint8_t>(int n)>;
// Stereo 16-bit samples of a movie's sound (interleaved, left first): `samples` frames of two.
using SoundSource = std::function<std::vector<int16_t>(int samples)>;
// The same with pictures (and, when given, sound) of the caller's; a picture of the wrong size or
// sound of the wrong length fails the movie.
std::vector<uint8_t> writeMovie(const MovieOptions& options, const PictureSource& picture,
                                const SoundSource& sound = nullptr);

}  // namespace tools::movie
