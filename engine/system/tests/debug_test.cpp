/*
 * Checks the debug helpers, from random numbers and statistics to screen saving, the stack guard
 * and log lines. Tests that need the console's memory, display or stack run a lambda through
 * runConsole and assert on the int it returns, where zero is success. Saved pictures and log lines
 * are judged by reading the host file back. The main random stream, switches, LEDs, host folder
 * and log file are process-wide, so a test first sets what it relies on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/system/vlibdebug.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"

TEST(Random, StepsAndRanges) {
  struct Case {
    // A step makes the state * 77 + 1243, and the value is the new state / 127: 0 gives 1243 and
    // 9, 411237 gives 31666492 and 249342.
    std::uint32_t from, state, value;
  } cases[] = {{0, 1243, 9}, {411237, 31666492, 249342}};
  for (const Case& c : cases) {
    std::uint32_t state = c.from;
    EXPECT_EQ(vlibRandStep(&state), c.value);
    EXPECT_EQ(state, c.state);
  }
  std::uint32_t state = 0;
  vlibRandInit(&state, 1);
  std::uint32_t expected = 32768;
  // Seed 1 starts from 32768 and is stepped 100 times; the product wraps modulo 2^32, which
  // unsigned arithmetic defines.
  for (int i = 0; i < 100; ++i) expected = expected * 77 + 1243;
  EXPECT_EQ(state, expected);
  std::uint32_t before = state;
  EXPECT_EQ(vlibRandBetween(&state, 5, 5), 5);
  EXPECT_EQ(vlibRandRange(&state, 0), 0u);
  EXPECT_EQ(state, before) << "empty ranges do not step";
  for (int i = 0; i < 200; ++i) {
    int v = vlibRandBetween(&state, -3, 4);
    EXPECT_GE(v, -3);
    EXPECT_LT(v, 4);
  }
}

TEST(Random, MainStreamAndSeed) {
  vlibRandMain = 411237;
  // Limits of zero or less give 0 without a step, so the call with 1000 still starts from 411237
  // and yields 342.
  EXPECT_EQ(vlibRand(0), 0u);
  EXPECT_EQ(vlibRand(-5), 0u);
  EXPECT_EQ(vlibRandMain, 411237u);
  EXPECT_EQ(vlibRand(1000), 249342u % 1000);
  std::uint32_t state = 0;
  vlibRandInit(&state, 9);
  // Seeding leaves the main stream in the state vlibRandInit builds for the same seed and returns
  // the value belonging to that state.
  std::uint32_t last = vlibRandSeed(9);
  EXPECT_EQ(vlibRandMain, state);
  EXPECT_EQ(last, state / 127);
  std::uint32_t version = 0;
  vlibGetVersion(&version);
  EXPECT_EQ(version, 411237u);
}

TEST(DebugSwitches, OutOfRangeDoesNothing) {
  vlibSetDebugSwitches(0xffffff00u);
  EXPECT_EQ(vlibGetDebugSwitch(32), 0);
  EXPECT_EQ(vlibGetDebugSwitch(8), 1);
  EXPECT_EQ(vlibGetDebugSwitch(0), 0) << "bits 0-7 come from the hardware inputs";
  vlibSetDebugLed(2, 1);
  std::uint32_t leds = vlibGetDebugLeds();
  vlibSetDebugLed(8, 1);
  EXPECT_EQ(vlibGetDebugLeds(), leds);
  vlibSetDebugLed(2, 0);
  EXPECT_EQ(vlibGetDebugLeds(), 0u);
  vlibSetDebugSwitches(0);
}

TEST(Stats, MinimumMaximumTotal) {
  vlibStatRecord r;
  vlibStatInit(&r, 1, 2, 3, 0);
  EXPECT_EQ(r.limit, 256u);
  EXPECT_EQ(vlibStatAdd(&r, 5), 0);
  // An add returns a figure from before its own sample: 0 for the empty record, then 5 rather than
  // the new total 3.
  EXPECT_EQ(vlibStatAdd(&r, -2), 5);
  EXPECT_EQ(r.minimum, -2);
  EXPECT_EQ(r.maximum, 5);
  EXPECT_EQ(r.count, 2u);
}

namespace {

// A 480x272 32-bit frame with a known pattern, shown by the display, saved through host0:.
class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("spine_shot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    platform::hostOptions().host = dir_.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

std::vector<unsigned char> ReadFile(const std::filesystem::path& p) {
  // A file that cannot be opened reads as empty, so the callers' size assertions stop the test
  // before a byte is indexed.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST_F(Screenshot, WritesBottomUpBgrBitmap) {
  int result = platform::kernel::runConsole([] {
    auto* vram = static_cast<std::uint8_t*>(sceGeEdramGetAddr());
    for (int y = 0; y < 272; ++y) {
      // Fills whole rows of 512 pixels, of which 480 are saved. Green wraps past 255, so row 271
      // holds 15.
      for (int x = 0; x < 512; ++x) {
        std::uint8_t* p = vram + (y * 512 + x) * 4;
        p[0] = static_cast<std::uint8_t>(x);  // red
        p[1] = static_cast<std::uint8_t>(y);  // green
        p[2] = 200;                           // blue
        p[3] = 255;
      }
    }
    sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufImmediate);
    return vlibSaveScreen("host0:shot.bmp", 480, 272);
  });
  ASSERT_EQ(result, 0);
  std::vector<unsigned char> bmp = ReadFile(dir_ / "shot.bmp");
  // A 54-byte header and 480 * 272 * 3 bytes of pixels; a row of 1440 bytes is a multiple of 4 and
  // needs no padding.
  ASSERT_EQ(bmp.size(), 54u + 391680u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(bmp[2] | (bmp[3] << 8) | (bmp[4] << 16), 54 + 391680);
  EXPECT_EQ(bmp[10], 54);
  EXPECT_EQ(bmp[14], 40);
  EXPECT_EQ(bmp[18] | (bmp[19] << 8), 480);
  EXPECT_EQ(bmp[22] | (bmp[23] << 8), 272);
  EXPECT_EQ(bmp[28], 24);
  EXPECT_EQ(bmp[38] | (bmp[39] << 8), 8192);
  // The first stored row is the bottom of the screen (y = 271); pixel x = 10 is blue, green, red.
  const unsigned char* first = &bmp[54 + 10 * 3];
  EXPECT_EQ(first[0], 200);
  EXPECT_EQ(first[1], 271 & 0xff);
  EXPECT_EQ(first[2], 10);
  const unsigned char* top = &bmp[54 + 271 * 480 * 3 + 7 * 3];
  EXPECT_EQ(top[1], 0);
  EXPECT_EQ(top[2], 7);
}

TEST_F(Screenshot, SixteenBitFormatsAndErrors) {
  int result = platform::kernel::runConsole([] {
    auto* vram = static_cast<std::uint16_t*>(sceGeEdramGetAddr());
    for (int i = 0; i < 512 * 272; ++i) vram[i] = 0xF81F;  // 5-6-5: red 31, green 0, blue 31
    sceDisplaySetFrameBuf(vram, 512, sce::kPixel5650, sce::kSetBufImmediate);
    int ok = vlibSaveScreen("host0:565.bmp", 480, 272);
    int badFile = vlibSaveScreen("host0:no/such/dir/x.bmp", 480, 272);
    return ok == 0 && badFile == -1 ? 0 : 1;
  });
  ASSERT_EQ(result, 0);
  std::vector<unsigned char> bmp = ReadFile(dir_ / "565.bmp");
  ASSERT_EQ(bmp.size(), 54u + 391680u);
  // A 5-bit channel is shifted up by 3, not stretched to 255: 31 becomes 248 (0xF8).
  EXPECT_EQ(bmp[54], 0xF8);      // blue
  EXPECT_EQ(bmp[54 + 1], 0x00);  // green
  EXPECT_EQ(bmp[54 + 2], 0xF8);  // red
}

namespace {

// Kept out of line so that the check runs in a frame below the caller's locals, which must survive
// the filling of the unused stack.
[[gnu::noinline]] void CheckFromBelow() { vlibStackCheck(); }

}  // namespace

TEST(StackGuard, ArmsWithoutTouchingLiveFrames) {
  int result = platform::kernel::runConsole([] {
    // Being volatile, the array is really written and read back, so damage by the check cannot be
    // optimised out of sight.
    volatile char live[256];
    for (auto& c : live) c = 'A';
    CheckFromBelow();
    for (auto& c : live) {
      if (c != 'A') return 1;
    }
    vlibStackGuard* guard = vlibStackGuardOf();
    if (!guard || guard->magic != kStackGuardMagic) return 2;
    // The fill starts right after the guard at the low end of the stack, the part a
    // downward-growing stack reaches last.
    auto* fill = reinterpret_cast<const std::uint8_t*>(guard + 1);
    if (fill[0] != 'U' || fill[1] != 'U') return 3;
    vlibStackCheckAt(__FILE__, __LINE__);
    if (guard->used == 0 || guard->used >= guard->size) return 4;
    return 0;
  });
  EXPECT_EQ(result, 0);
}

// The check measures from the lowest byte that no longer holds the fill, wherever it lies against
// the words the scan reads at once.
TEST(StackGuard, UseIsMeasuredFromTheLowestTouchedByte) {
  int result = platform::kernel::runConsole([] {
    CheckFromBelow();
    vlibStackGuard* guard = vlibStackGuardOf();
    if (!guard || guard->magic != kStackGuardMagic) return 1;
    auto* fill = reinterpret_cast<std::uint8_t*>(guard + 1);
    std::uintptr_t top = guard->bottom + guard->size;
    for (std::size_t offset : {0u, 1u, 7u, 8u, 13u, 1029u}) {
      fill[offset] = 'x';
      vlibStackCheckAt(__FILE__, __LINE__);
      // Restored before the next offset: the offsets ascend, so a mark left behind would lie lower
      // and hide the later ones. The expected use also shrinks each time, so it has to be measured
      // anew, not kept as a maximum.
      fill[offset] = 'U';
      // Offset 13 must give 13 bytes less than offset 0; a mismatch there returns 15, apart from
      // the 1 for a missing guard.
      if (guard->used != top - reinterpret_cast<std::uintptr_t>(fill + offset)) return 2 + int(offset);
    }
    return 0;
  });
  EXPECT_EQ(result, 0);
}

// An error line reaches the host's log with its level, the caller's file name (without its
// folders), line, function and formatted text; traces below the shown level are dropped.
TEST(Log, ErrorLinesReachTheHostLogAndTracesDoNot) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "engine-debug-log.txt";
  std::filesystem::remove(file);
  platform::setLogFile(file.c_str());
  vlibLog(4, "/src/engine/qmx/qmxcontext.cpp", 31, "noteShort", "qmx frame memory exhausted (%s)\n", "segment");
  vlibLog(1, "play", 12, "PLsetMode", "PLsetMODE \n");
  vlibPrintf(4, "area out of range %d\n", 40);
  vlibPrintf(1, "own %d exchange %d\n", 0, 3);
  platform::setLogFile("");
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(file);
  // The whole list is compared, so a leaked level 1 line would fail the test, and so would a blank
  // line from a second newline after the one in the format.
  EXPECT_EQ(lines, (std::vector<std::string>{"vlib[4] qmxcontext.cpp:31 noteShort: qmx frame memory exhausted (segment)",
                                             "vlib[4] area out of range 40"}));
}
