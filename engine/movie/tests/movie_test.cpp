// The movie player over the platform's MPEG library with movies from the test-movie writer, whose
// pictures carry their number and whose sound is PCM.
#include <algorithm>
#include <string>

#include "engine/movie/tests/movie_fixture.h"

namespace {

using tools::movie::MovieOptions;

constexpr MovieOptions kPlain{.frames = 30};
constexpr MovieOptions kWithSound{.frames = 30, .sound = true};

bool Rising(const std::vector<int>& v) { return std::is_sorted(v.begin(), v.end()) && std::adjacent_find(v.begin(), v.end()) == v.end(); }

TEST(MovieDecodeWidth, PowersOfTwoUpTo1024) {
  const int cases[][2] = {{480, 512}, {320, 512}, {200, 256}, {1100, 1024}, {512, 512}, {1, 32}};
  for (const auto& c : cases) EXPECT_EQ(vlibMpegDecodeWidthFor(c[0]), c[1]) << c[0];
}

TEST(MovieVolume, ScaledAndClamped) {
  const int cases[][2] = {{127, 32767}, {64, 16512}, {1, 258}, {0, 0}, {-5, 0}, {200, 32767}};
  for (const auto& c : cases) {
    vlibMpegSetVolume(c[0]);
    EXPECT_EQ(vlibMpegState.volume.load(), c[1]) << c[0];
  }
}

// The queue of video stamps waiting for their pictures: when the decoder holds back more units
// than it has room for, the oldest stamps are dropped and the pictures still get the newest ones in
// order.
TEST(MovieStampQueue, AFullQueueDropsItsOldestStamps) {
  vlibMpegDecodeState s{};
  vlibMpegQueueReset(&s);
  const int pushed = vlibmpeg::kStampQueue + 3;
  for (int i = 1; i <= pushed; ++i) vlibMpegQueuePush(&s, std::uint32_t(i * 100));
  EXPECT_EQ(s.count, vlibmpeg::kStampQueue);
  for (int i = pushed - vlibmpeg::kStampQueue + 1; i <= pushed; ++i)
    EXPECT_EQ(vlibMpegQueuePop(&s), std::uint32_t(i * 100)) << i;
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(vlibMpegQueuePop(&s), std::uint32_t(pushed * 100)) << "empty: the last stamp pushed";
}

TEST_F(MovieTest, PlaysOnceShowingRisingPicturesAndEndsWithTheFlush) {
  const std::string path = Movie("a.pmf", kPlain);
  Run([&] {
    EXPECT_EQ(vlibMpegGetState(), 0);
    EXPECT_EQ(vlibMpegStart(path.c_str(), 0, 0, 1), 1);
    const int frames = FramesUntilIdle();
    EXPECT_GT(frames, 15);
    EXPECT_LT(frames, 200);
    EXPECT_EQ(vlibMpegGetDecodeCount(), 30);
  });
  const std::vector<int> pictures = Pictures();
  EXPECT_TRUE(Rising(pictures));
  ASSERT_GE(pictures.size(), 25u);
  EXPECT_EQ(pictures.front(), 0);
  EXPECT_EQ(gMovie.flushes, 1) << "the end of the data flushes the decoder";
  ASSERT_FALSE(gMovie.shown.empty());
  EXPECT_EQ(gMovie.shown.back().pixels, nullptr) << "the picture is taken off the screen";
}

// While the picture ring is full the decoder has nothing to do until the display frees a slot: it
// waits for that on console time, so its loop runs a few passes a picture, not thousands.
TEST_F(MovieTest, DecoderWaitsInsteadOfSpinning) {
  for (const MovieOptions& options : {kPlain, kWithSound}) {
    const std::string path = Movie("a.pmf", options);
    gMovie = MovieRecords{};
    Run([&] {
      EXPECT_EQ(vlibMpegStart(path.c_str(), options.sound ? 1 : 0, 0, 1), 1);
      FramesUntilIdle();
      EXPECT_EQ(vlibMpegGetDecodeCount(), 30);
    });
    EXPECT_GT(gMovie.decodePasses, 30);
    EXPECT_LT(gMovie.decodePasses, 30 * 10) << "passes of the decode loop for 30 pictures";
  }
}

TEST_F(MovieTest, StateIsTwoOnePollLongerThanThePlayer) {
  const std::string path = Movie("a.pmf", kPlain);
  Run([&] {
    vlibMpegStart(path.c_str(), 0, 0, 1);
    EXPECT_EQ(vlibMpegGetState(), 2) << "pending";
    int activeFrames = 0, polled = 0;
    for (; polled < 500; ++polled) {
      const bool active = vlibMpegState.startPending.load() || vlibMpegState.running.load();
      const int state = vlibMpegGetState();
      EXPECT_EQ(vlibMpegGetState(), state) << "twice in one frame: the same answer";
      if (state == 0) break;
      activeFrames += active;
      Frame();
    }
    EXPECT_EQ(polled, activeFrames + 1);
    Frame();
    EXPECT_EQ(vlibMpegGetState(), 0);
  });
}

TEST_F(MovieTest, SoundSkipsTheFirstUnitAndPlaysTheRestAtTheVolume) {
  const std::string path = Movie("s.pmf", kWithSound);
  Run([&] {
    vlibMpegSetVolume(64);
    vlibMpegStart(path.c_str(), 1, 0, 1);
    FramesUntilIdle();
  });
  const std::vector<std::int16_t> sound = tools::movie::testSound(2048 * 4);
  ASSERT_GE(gMovie.blocks.size(), 5u);
  EXPECT_TRUE(std::equal(gMovie.blocks[0].begin(), gMovie.blocks[0].end(), sound.begin() + 2048 * 2))
      << "the first block played is the second unit";
  EXPECT_TRUE(std::equal(gMovie.blocks[1].begin(), gMovie.blocks[1].end(), sound.begin() + 2048 * 4));
  EXPECT_EQ(gMovie.levels[0], 16512);
  EXPECT_TRUE(Rising(Pictures()));
}

TEST_F(MovieTest, UpdateEndsWithoutTheFlushAndIdleUpdateDoesNothing) {
  const std::string path = Movie("long.pmf", MovieOptions{.frames = 90});
  Run([&] {
    EXPECT_EQ(vlibMpegUpdate(), 1);
    EXPECT_EQ(vlibMpegState.endWord.load(), 0) << "idle: no end request";
    vlibMpegStart(path.c_str(), 0, 0, 1);
    while (vlibMpegGetFrameCount() < 10) Frame();
    EXPECT_EQ(vlibMpegUpdate(), 1);
    EXPECT_LT(FramesUntilIdle(), 10);
  });
  EXPECT_EQ(gMovie.flushes, 0);
  EXPECT_LT(Pictures().size(), 30u);
}

TEST_F(MovieTest, StartsWhilePlayingOrPendingAndBadPaths) {
  const std::string a = Movie("a.pmf", MovieOptions{.frames = 90}), b = Movie("b.pmf", kPlain);
  Run([&] {
    EXPECT_EQ(vlibMpegStart(nullptr, 0, 0, 1), 0);
    EXPECT_EQ(vlibMpegStart("", 0, 0, 1), 0);
    EXPECT_EQ(vlibMpegGetState(), 0) << "nothing started";
    EXPECT_EQ(vlibMpegStart(a.c_str(), 0, 0, 1), 1);
    EXPECT_EQ(vlibMpegStart(b.c_str(), 0, 0, 1), 0) << "a start is pending";
    while (vlibMpegGetFrameCount() < 10) Frame();
    const std::size_t shownOfA = Pictures().size();
    EXPECT_EQ(vlibMpegStart(b.c_str(), 0, 0, 1), 1) << "ends the playing movie";
    FramesUntilIdle();
    const std::vector<int> pictures = Pictures();
    ASSERT_GT(pictures.size(), shownOfA + 20);
    EXPECT_LT(pictures[shownOfA - 1], 40) << "the first movie did not play to its end";
    // The first movie shows what is left in its ring, then the second plays whole.
    const auto second = std::find(pictures.begin() + long(shownOfA), pictures.end(), 0);
    ASSERT_NE(second, pictures.end());
    EXPECT_LT(second - pictures.begin(), long(shownOfA) + 5);
    EXPECT_TRUE(Rising(std::vector<int>(second, pictures.end())));
    EXPECT_EQ(pictures.back(), 29);
  });
}

TEST_F(MovieTest, EndRequestWhilePendingIsClearedAbortIsNot) {
  const std::string path = Movie("a.pmf", kPlain);
  Run([&] {
    vlibMpegStart(path.c_str(), 0, 0, 1);
    vlibMpegUpdate();
    FramesUntilIdle();
  });
  EXPECT_GE(Pictures().size(), 25u) << "the movie played";
  gMovie = {};
  Run([&] {
    vlibMpegStart(path.c_str(), 0, 0, 1);
    vlibMpegStop();
    FramesUntilIdle();
    EXPECT_EQ(vlibMpegGetDecodeCount(), 0) << "the abort ends it at its first pass";
  });
  EXPECT_TRUE(Pictures().empty());
}

TEST_F(MovieTest, LoopRestartsAndAbortLetsItEnd) {
  const std::string path = Movie("a.pmf", kPlain);
  Run([&] {
    vlibMpegStart(path.c_str(), 0, 1, 1);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(vlibMpegGetState(), 2) << "still looping after its length";
    EXPECT_EQ(vlibMpegAbort(), 0);
    EXPECT_LT(FramesUntilIdle(), 100);
  });
  const std::vector<int> pictures = Pictures();
  const auto wrap = std::adjacent_find(pictures.begin(), pictures.end(), [](int a, int b) { return b < a; });
  ASSERT_NE(wrap, pictures.end()) << "the pictures start again";
  EXPECT_EQ(*wrap, 29);
  EXPECT_EQ(*(wrap + 1), 0);
}

TEST_F(MovieTest, KeptPictureStaysUntilReleasedAndIsReusedForTheSameSize) {
  const std::string a = Movie("a.pmf", kPlain);
  const std::string small = Movie("small.pmf", MovieOptions{.width = 320, .height = 240, .frames = 30});
  Run([&] {
    vlibMpegSetOption(1);
    vlibMpegStart(a.c_str(), 0, 0, 1);
    FramesUntilIdle();
    ASSERT_FALSE(gMovie.shown.empty());
    const Shown last = gMovie.shown.back();
    EXPECT_NE(last.pixels, nullptr) << "the last picture stays";
    EXPECT_EQ(last.picture, Pictures().back());
    EXPECT_EQ(vlibMpegState.kept, last.pixels);
    // The same size: the kept buffer becomes the ring's fourth slot.
    vlibMpegStart(a.c_str(), 0, 0, 1);
    FramesUntilIdle();
    bool reused = false;
    for (const Shown& s : gMovie.shown) reused = reused || (&s > &gMovie.shown[0] && s.pixels == last.pixels);
    EXPECT_TRUE(reused);
    // Another size frees it first and takes it off the screen.
    const vlibGuBackground small320{320, 240, 80, 16, 320, 240, 3, 8, 1, 1, 0, nullptr};
    vlibMpegSetDisplay(&small320);
    const std::size_t before = gMovie.shown.size();
    vlibMpegStart(small.c_str(), 0, 0, 1);
    FramesUntilIdle();
    ASSERT_GT(gMovie.shown.size(), before);
    EXPECT_EQ(gMovie.shown[before].pixels, nullptr);
    const void* kept = vlibMpegState.kept;
    ASSERT_NE(kept, nullptr);
    vlibMpegRefreshDisplay();
    EXPECT_EQ(gMovie.shown.back().pixels, kept) << "the kept picture handed to the background again";
    vlibMpegReleaseDisplay();
    EXPECT_EQ(gMovie.shown.back().pixels, nullptr);
    EXPECT_EQ(vlibMpegState.kept, nullptr);
    const std::size_t released = gMovie.shown.size();
    vlibMpegRefreshDisplay();
    EXPECT_EQ(gMovie.shown.back().pixels, nullptr);
    vlibMpegState.show.store(0);
    vlibMpegRefreshDisplay();
    EXPECT_EQ(gMovie.shown.size(), released + 1) << "not shown: nothing handed over";
    vlibMpegState.show.store(1);
  });
}

// Three pictures never fill the ring: the end of the data starts the display thread, which shows
// the first picture at once and the rest after the decoder's end, three vertical blanks each.
TEST_F(MovieTest, ShortMovieShowsItsLastPicturesThreeVblanksEach) {
  const std::string path = Movie("short.pmf", MovieOptions{.frames = 3});
  Run([&] {
    vlibMpegStart(path.c_str(), 0, 0, 1);
    FramesUntilIdle();
  });
  std::vector<Shown> pictures;
  for (const Shown& s : gMovie.shown)
    if (s.pixels != nullptr) pictures.push_back(s);
  ASSERT_EQ(pictures.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pictures[size_t(i)].picture, i);
  EXPECT_EQ(pictures[2].vcount - pictures[1].vcount, 3);
  EXPECT_EQ(gMovie.shown.back().vcount - pictures[2].vcount, 3) << "the last one too, then it is taken off";
}

TEST_F(MovieTest, BadMoviesEndQuietly) {
  const std::string truncated = Movie("cut.pmf", kPlain, 2048 * 5 + 100);
  WriteFile("junk.pmf", std::vector<std::uint8_t>(8192, 0x5A));
  std::vector<std::uint8_t> damaged(2048 * 40, 0);
  {
    const std::vector<std::uint8_t> whole = tools::movie::writeTestMovie(kPlain);
    std::copy(whole.begin(), whole.begin() + long(std::min(whole.size(), damaged.size())), damaged.begin());
    for (std::size_t i = 2048 * 3; i < damaged.size(); i += 97) damaged[i] ^= 0xFF;
  }
  WriteFile("damaged.pmf", damaged);
  Run([&] {
    for (const char* path : {"disc0:/missing.pmf", truncated.c_str(), "disc0:/junk.pmf", "disc0:/damaged.pmf"}) {
      const SceUInt32 start = sceKernelGetSystemTimeLow();
      EXPECT_EQ(vlibMpegStart(path, 1, 0, 1), 1) << path;
      EXPECT_LT(FramesUntilIdle(), 300) << path;
      EXPECT_LT(sceKernelGetSystemTimeLow() - start, 5'000'000u) << path << ": no 10-second waits";
    }
  });
}

// A movie file with packets past its stream (padding of the disc image): the reader puts only the
// stream's packets, so the movie plays to its end as if the file ended there.
TEST_F(MovieTest, PacketsPastTheStreamAreNotRead) {
  std::vector<std::uint8_t> padded = tools::movie::writeTestMovie(kPlain);
  const std::vector<std::uint8_t> copy = padded;
  padded.insert(padded.end(), copy.end() - 2048 * 6, copy.end());
  WriteFile("padded.pmf", padded);
  Run([&] {
    EXPECT_EQ(vlibMpegStart("disc0:/padded.pmf", 0, 0, 1), 1);
    FramesUntilIdle();
    EXPECT_EQ(vlibMpegGetDecodeCount(), 30);
  });
  const std::vector<int> pictures = Pictures();
  EXPECT_TRUE(Rising(pictures));
  ASSERT_FALSE(pictures.empty());
  EXPECT_EQ(pictures.back(), 29);
}

// A read that is not whole packets stops the decoder before its rings are full: the output
// threads still waiting on their start semaphores are woken and end, with no 10-second waits.
TEST_F(MovieTest, StopBeforeThePreRollEndsAtOnce) {
  const std::string path = Movie("cut.pmf", kWithSound, 2048 * 5 + 100);
  Run([&] {
    const SceUInt32 start = sceKernelGetSystemTimeLow();
    vlibMpegStart(path.c_str(), 1, 0, 1);
    FramesUntilIdle();
    EXPECT_LT(sceKernelGetSystemTimeLow() - start, 500'000u);
  });
  EXPECT_TRUE(Pictures().empty());
}

// Not shown: nothing goes to the background, and the display thread ends with the decoder.
TEST_F(MovieTest, HiddenMovieEndsWithItsData) {
  const std::string path = Movie("s.pmf", kWithSound);
  Run([&] {
    const SceUInt32 start = sceKernelGetSystemTimeLow();
    vlibMpegStart(path.c_str(), 1, 0, 0);
    FramesUntilIdle();
    EXPECT_LT(sceKernelGetSystemTimeLow() - start, 2'500'000u) << "one second of movie";
    EXPECT_GT(vlibMpegState.shown.load(), 20);
  });
  EXPECT_TRUE(gMovie.shown.empty());
  EXPECT_GT(gMovie.blocks.size(), 15u) << "its sound plays";
}

TEST_F(MovieTest, MovieLargerThanItsBuffersIsRefused) {
  const std::string path = Movie("a.pmf", kPlain);
  const vlibGuBackground small{320, 240, 80, 16, 320, 240, 3, 8, 1, 1, 0, nullptr};
  testing::internal::CaptureStderr();
  Run([&] {
    vlibMpegSetDisplay(&small);
    vlibMpegStart(path.c_str(), 0, 0, 1);
    FramesUntilIdle();
  });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("vlibMpeg: a movie of 480x272 does not fit frame buffers of 512x240"), std::string::npos) << log;
  EXPECT_TRUE(Pictures().empty());
}

}  // namespace
