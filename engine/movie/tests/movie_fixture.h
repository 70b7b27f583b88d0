// A disc folder with test movies, the console run around each test, engine frames of two vertical
// blanks, and records of what the player hands the display and the wave channel.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "engine/movie/vlibmpeg.h"
#include "engine/movie/vlibmpegint.h"
#include "engine/system/vlibsystem.h"
#include "platform/audio/wave.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/scheduler.h"
#include "tools/movie/movie_writer.h"

// One background the player set: when (vertical blank), which picture (-1 for none) and where.
struct Shown {
  std::int64_t vcount;
  int picture;
  const void* pixels;
};

struct MovieRecords {
  std::vector<Shown> shown;
  std::vector<std::vector<std::int16_t>> blocks;  // the first samples of every sound block output
  std::vector<int> levels;                         // the left level of every sound block
  int flushes = 0;                                 // sceMpegAvcDecodeStop calls
  int decodePasses = 0;                            // scePowerTick calls: one a pass of the decode loop
};
extern MovieRecords gMovie;

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/engine-movie-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    std::filesystem::create_directories(base_ / "disc");
    saved_ = platform::hostOptions();
    platform::hostOptions().disc = base_ / "disc";
    gMovie = {};
  }
  void TearDown() override {
    platform::hostOptions() = saved_;
    std::filesystem::remove_all(base_);
  }

  // Writes a movie into the disc folder (cut to `bytes` when given) and answers its path.
  std::string Movie(const char* name, const tools::movie::MovieOptions& o, std::size_t bytes = 0) {
    static std::map<std::tuple<int, int, int, bool>, std::vector<std::uint8_t>> cache;
    auto& movie = cache[{o.width, o.height, o.frames, o.sound}];
    if (movie.empty()) movie = tools::movie::writeTestMovie(o);
    std::ofstream(base_ / "disc" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(bytes ? bytes : movie.size()));
    return std::string("disc0:/") + name;
  }
  void WriteFile(const char* name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(base_ / "disc" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // Runs the body as the console's main thread; the player's settings are back to their defaults
  // and no picture is kept afterwards.
  void Run(const std::function<void()>& body) {
    platform::kernel::runConsole([&] {
      sceWaveInit();  // the engine's sound start-up does this before any movie
      body();
      vlibMpegSetOption(0);
      vlibMpegReleaseDisplay();
      vlibMpegSetVolume(127);
      vlibMpegSetDisplay(&kFullScreen8888);
      sceWaveExit();
      return 0;
    });
  }

  // One engine frame: two vertical blanks, then the frame's vertical count.
  static void Frame() {
    sceDisplayWaitVblankStart();
    sceDisplayWaitVblankStart();
    vlibSystemState.frameStartVcount = sceDisplayGetVcount();
  }
  // Polls the state once a frame until it is 0; the frames polled with answer 2.
  static int FramesUntilIdle(int limit = 2000) {
    int frames = 0;
    while (frames < limit && vlibMpegGetState() == 2) {
      ++frames;
      Frame();
    }
    return frames;
  }
  // The picture numbers shown, in order, without repeats of the same buffer in a row.
  static std::vector<int> Pictures() {
    std::vector<int> out;
    for (const Shown& s : gMovie.shown)
      if (s.picture >= 0) out.push_back(s.picture);
    return out;
  }

  static constexpr vlibGuBackground kFullScreen8888{480, 272, 0, 0, 480, 272, 3, 8, 1, 0, 1, nullptr};

 private:
  std::filesystem::path base_;
  platform::HostOptions saved_;
};
