// The pad: button bits, direction codes, repeats, and a failed read. Samples come from a queue
// that the test binary's wrapper of the controller read serves.
#include "table/engine/system/pad.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// One answer of the controller read. The stick rests at 128 on both axes unless a test sets it.
struct Sample {
  int result;  // of the read
  uint32_t buttons;
  uint8_t x = 128, y = 128;
};
// Shared by all the tests in this file; each queues one sample for each read, so nothing is left
// over for the next test.
std::deque<Sample> gSamples;

}  // namespace

// The linker's --wrap works on symbol names, so this carries the mangled name of the C++ function,
// and C linkage keeps it from being mangled again. An empty queue answers with success and no
// buttons. A failing sample returns before the data is touched.
extern "C" int __wrap__Z25sceCtrlReadBufferPositiveP11SceCtrlDatai(SceCtrlData* data, int) {
  Sample s = gSamples.empty() ? Sample{1, 0} : gSamples.front();
  if (!gSamples.empty()) gSamples.pop_front();
  if (s.result < 0) return s.result;
  *data = SceCtrlData{};
  data->Buttons = s.buttons;
  data->Lx = s.x;
  data->Ly = s.y;
  return s.result;
}

namespace {

uint32_t ReadOnce(Pad& pad, uint32_t buttons, uint8_t x = 128, uint8_t y = 128) {
  gSamples.push_back({1, buttons, x, y});
  return pad.Read();
}

TEST(Pad, EachButtonFollowsItsBit) {
  const uint32_t bits[Pad::kCount] = {0x10, 0x40, 0x80, 0x20, 0x2000, 0x4000, 0x1000, 0x8000, 0x100, 0x200, 0x1, 0x8, 0x20000};
  for (int b = 0; b < Pad::kCount; ++b) {
    // A new pad for each button, so that no held state from the one before can hide a press.
    Pad pad(0, 0);
    EXPECT_EQ(ReadOnce(pad, bits[b]), bits[b]);
    for (int other = 0; other < Pad::kCount; ++other) {
      EXPECT_EQ(pad[other].IsDown(), other == b) << b << " " << other;
      EXPECT_EQ(pad[other].IsPressed(), other == b) << b << " " << other;
    }
    ReadOnce(pad, 0);
    EXPECT_TRUE(pad[b].IsReleased());
    EXPECT_FALSE(pad[b].IsDown());
  }
}

// The codes run clockwise from up = 1, through right = 3 and down = 5, to left = 7, with the
// diagonals between them. When opposite directions are held, up wins over down and left over
// right: all four together give 8, up and left.
TEST(Pad, DirectionCodes) {
  const struct {
    uint32_t buttons;
    int direction;
  } cases[] = {{0, 0},           {0x10, 1},        {0x10 | 0x20, 2}, {0x20, 3},        {0x40 | 0x20, 4},
               {0x40, 5},        {0x40 | 0x80, 6}, {0x80, 7},        {0x10 | 0x80, 8}, {0x10 | 0x40, 1},
               {0x80 | 0x20, 7}, {0x10 | 0x40 | 0x80 | 0x20, 8},      {0x40 | 0x80 | 0x20, 6}};
  for (const auto& c : cases) {
    Pad pad(0, 0);
    ReadOnce(pad, c.buttons);
    EXPECT_EQ(pad.GetDirection(), c.direction) << std::hex << c.buttons;
  }
}

// The read that presses the button counts as the first, so a delay of 15 repeats on read 15 and an
// interval of 3 on 18, 21 and 24. The press itself is not a repeat.
TEST(Pad, RepeatAfterTheDelayEveryInterval) {
  Pad pad(0, 0);
  pad[Pad::kDown].SetRepeatDelay(15);
  pad[Pad::kDown].SetRepeatInterval(3);
  std::vector<int> repeats, presses;
  for (int read = 1; read <= 24; ++read) {
    ReadOnce(pad, 0x40);
    if (pad[Pad::kDown].IsRepeat()) repeats.push_back(read);
    if (pad[Pad::kDown].IsPressed()) presses.push_back(read);
  }
  EXPECT_EQ(repeats, (std::vector<int>{15, 18, 21, 24}));
  EXPECT_EQ(presses, (std::vector<int>{1}));
  // The default 60 and 15 of the other buttons.
  Pad other(0, 0);
  std::vector<int> circle;
  for (int read = 1; read <= 90; ++read) {
    ReadOnce(other, 0x2000);
    if (other[Pad::kCircle].IsRepeat()) circle.push_back(read);
  }
  EXPECT_EQ(circle, (std::vector<int>{60, 75, 90}));
}

// With an interval of 0 the button repeats once, on read 2, and stays silent on reads 3 to 5
// though still held.
TEST(Pad, ZeroIntervalRepeatsOnlyAtTheDelay) {
  Pad pad(0, 0);
  pad[Pad::kLeft].SetRepeatDelay(2);
  pad[Pad::kLeft].SetRepeatInterval(0);
  for (int read = 1; read <= 5; ++read) {
    ReadOnce(pad, 0x80);
    EXPECT_EQ(pad[Pad::kLeft].IsRepeat(), read == 2) << read;
  }
}

TEST(Pad, FailedReadChangesNothing) {
  Pad pad(0, 0);
  ReadOnce(pad, 0x10 | 0x2000, 200, 10);
  // The failing sample carries the down button, so using its data in spite of the error would show
  // in the checks below.
  gSamples.push_back({int(0x80000023), 0x40});
  EXPECT_EQ(pad.Read(), 0u);
  EXPECT_TRUE(pad[Pad::kUp].IsDown());
  EXPECT_TRUE(pad[Pad::kCircle].IsPressed());
  EXPECT_FALSE(pad[Pad::kDown].IsDown());
  EXPECT_EQ(pad[Pad::kUp].GetHeldFrames(), 1);
  EXPECT_EQ(pad.GetDirection(), 1);
  // The axes are given relative to the centre of 128: 200 - 128 is 72 and 10 - 128 is -118.
  EXPECT_EQ(pad.GetAnalogX(), 72);
  EXPECT_EQ(pad.GetAnalogY(), -118);
}

TEST(Pad, ClearMakesAHeldButtonAPressAgain) {
  Pad pad(0, 0);
  ReadOnce(pad, 0x4000);
  ReadOnce(pad, 0x4000);
  EXPECT_FALSE(pad[Pad::kCross].IsPressed());
  // Clear forgets that the button was down, so the next read sees a new press and counts its
  // frames from 1 again.
  pad.Clear();
  EXPECT_EQ(pad.GetDirection(), 0);
  ReadOnce(pad, 0x4000);
  EXPECT_TRUE(pad[Pad::kCross].IsPressed());
  EXPECT_EQ(pad[Pad::kCross].GetHeldFrames(), 1);
}

}  // namespace
