// The loading letters' rectangles at a few phases, the phase's step, and the loading screen's
// thread stopped right after its start.
#include "table/engine/screens/nowloading.h"

#include <gtest/gtest.h>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/draw/frame.h"
#include "table/engine/tests/counted_calls.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

using platform::kernel::runConsole;

TEST(Nowloading, LetterRectangles) {
  const nowloading::SineTable sine;
  const struct {
    int letter, phase;
    IRect rect;
  } cases[] = {{0, 1, {104, 122, 26, 28}},   // at rest: sine 0
               {0, 65, {102, 120, 30, 33}},  // largest: 3/16 more, around the centre
               {0, 193, {106, 124, 22, 23}},  // smallest
               {9, 0, {351, 121, 27, 30}},    // the last letter, 144 steps behind the first
               {3, 4, {203, 124, 20, 24}},    // a negative size change rounded toward zero
               {5, 100, {252, 121, 29, 30}}};
  for (const auto& c : cases) {
    const IRect r = nowloading::LetterRect(c.letter, c.phase, sine);
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height}),
              std::vector<int>({c.rect.x, c.rect.y, c.rect.width, c.rect.height}))
        << c.letter << " at " << c.phase;
  }
  EXPECT_FLOAT_EQ(sine.value[64], 3.0f);
  EXPECT_FLOAT_EQ(sine.value[192], -3.0f);
}

TEST(Nowloading, TheWordAndItsGlyphs) {
  const int glyphs[nowloading::kLetters] = {0, 1, 2, 3, 1, 4, 5, 6, 0, 7};  // n o w L o a d i n g
  for (int i = 0; i < nowloading::kLetters; ++i) EXPECT_EQ(nowloading::GlyphIndex(i), glyphs[i]);
}

TEST(Nowloading, PhaseRunsOnAcrossLoads) {
  std::vector<int> phases;
  runConsole([&] {
    table_frame::SetupDisplay(false);
    tg_Nowloading loading;
    for (int frame = 0; frame < 65; ++frame) {
      table_frame::BeginFrame(true);
      loading.Draw();
      table_frame::EndFrame();
      if (frame == 0 || frame == 63 || frame == 64) phases.push_back(loading.GetPhase());
    }
    return 0;
  });
  EXPECT_EQ(phases, (std::vector<int>{4, 0, 4}));
}

// Runs the body with the display set up and a package holding a (dummy) loading picture.
template <typename Body>
void WithPackage(Body body) {
  const std::vector<uint8_t> image = ppk::WritePackage({{"img/loading.gim", {0}}});
  runConsole([&] {
    table_frame::SetupDisplay(false);
    Package package;
    package.Open(image.data(), image.data() + image.size());
    body(package);
    return 0;
  });
}

TEST(LoadingScreen, StoppedRightAfterItsStart) {
  int swapsAfter = -1, drawn = -1;
  WithPackage([&](const Package& package) {
    {
      LoadingScreen screen(package);
      screen.Start();
      screen.SetRunning(0);
      drawn = screen.GetFramesDrawn();
    }
    counted_calls::counts() = {};
    sceKernelDelayThread(200000);
    swapsAfter = counted_calls::counts().swaps;
  });
  EXPECT_LE(drawn, 1);
  EXPECT_EQ(swapsAfter, 0);
}

TEST(LoadingScreen, DrawsWhileRunning) {
  int drawn = 0;
  WithPackage([&](const Package& package) {
    LoadingScreen screen(package);
    screen.Start();
    sceKernelDelayThread(500000);  // half a second: about 30 frames of 2 vertical blanks
    screen.SetRunning(0);
    sceKernelDelayThread(100000);
    drawn = screen.GetFramesDrawn();
  });
  EXPECT_GE(drawn, 15);
  EXPECT_LE(drawn, 31);
}

}  // namespace
