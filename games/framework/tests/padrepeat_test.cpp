// The menus' auto-repeat over scripted held words.
#include <gtest/gtest.h>

#include <vector>

#include "engine/kit/kitpad.h"
#include "games/framework/menu/padrepeat.h"

namespace {

// The four direction bits run in the same order as the step codes: up 0x10 gives 1, right 0x20
// gives 2, down 0x40 gives 3 and left 0x80 gives 4.
constexpr std::uint32_t kUp = 0x10, kRight = 0x20, kDown = 0x40, kLeft = 0x80;

// Frames (from 1) on which a step came, with its code, for a held word per frame.
std::vector<std::pair<int, int>> Steps(const std::vector<std::uint32_t>& held, int (*repeat)()) {
  // The repeat state is global, so it is cleared before a script and not after it: a test can then
  // still read the state that its last frame left behind.
  repeatWait = 0;
  repeatCode = 0;
  std::vector<std::pair<int, int>> steps;
  for (std::size_t f = 0; f < held.size(); ++f) {
    kitPadRecords[0].held = held[f];
    // Code 0 means that no step came in this frame. The index counts from 0 and the recorded frame
    // from 1, so a step at index 13 is listed as frame 14.
    if (int code = repeat()) steps.emplace_back(int(f) + 1, code);
  }
  return steps;
}

std::vector<std::uint32_t> Held(std::uint32_t bits, int frames) { return std::vector<std::uint32_t>(std::size_t(frames), bits); }

// A step comes at once, the next after 12 waiting frames (1, then 14) and later ones after 6 (21,
// 28). Scripts of 13 and 14 frames stand on either side of the first repeat.
TEST(PadRepeat, UpDownTimingAndPriority) {
  using S = std::vector<std::pair<int, int>>;
  const struct {
    const char* what;
    std::vector<std::uint32_t> held;
    S steps;
  } cases[] = {
      {"held up: frames 1, 14, 21, 28", Held(kUp, 28), S{{1, 1}, {14, 1}, {21, 1}, {28, 1}}},
      {"13 frames give one step", Held(kUp, 13), S{{1, 1}}},
      {"14 frames give two", Held(kUp, 14), S{{1, 1}, {14, 1}}},
      {"a tap gives one step", {kUp, 0, 0}, S{{1, 1}}},
      {"up wins over down", Held(kUp | kDown, 14), S{{1, 1}, {14, 1}}},
      {"held down", Held(kDown, 14), S{{1, 3}, {14, 3}}},
      {"left and right are not up and down", Held(kLeft | kRight, 5), S{}},
  };
  for (const auto& c : cases) EXPECT_EQ(Steps(c.held, padRepeatUpDown), c.steps) << c.what;
}

TEST(PadRepeat, SwitchFromUpToDownWaitsOutTheCounter) {
  std::vector<std::uint32_t> held = Held(kUp, 3);  // step on 1; 10 frames still to wait after frame 3
  const std::vector<std::uint32_t> down = Held(kDown, 20);
  held.insert(held.end(), down.begin(), down.end());
  // Down waits out 10 frames (4..13), steps on 14 and, as a new code, waits 12 more.
  EXPECT_EQ(Steps(held, padRepeatUpDown), (std::vector<std::pair<int, int>>{{1, 1}, {14, 3}}));
}

TEST(PadRepeat, ReleaseResetsBothValues) {
  // Five frames of up leave a code stored and 8 frames still to wait, so the single frame with
  // nothing held below has something to clear.
  Steps(Held(kUp, 5), padRepeatUpDown);
  kitPadRecords[0].held = 0;
  padRepeatUpDown();
  EXPECT_EQ(repeatWait, 0);
  EXPECT_EQ(repeatCode, 0);
}

TEST(PadRepeat, LeftRightTestsRightFirst) {
  using S = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Steps(Held(kRight, 21), padRepeatLeftRight), (S{{1, 2}, {14, 2}, {21, 2}}));
  EXPECT_EQ(Steps(Held(kLeft, 14), padRepeatLeftRight), (S{{1, 4}, {14, 4}}));
  // With both bits held the answer is code 2, so right is tested before left. The line after it
  // shows that up and down give no step here, even when held together.
  EXPECT_EQ(Steps(Held(kLeft | kRight, 1), padRepeatLeftRight), (S{{1, 2}}));
  EXPECT_EQ(Steps(Held(kUp | kDown, 3), padRepeatLeftRight), S{});
}

}  // namespace
