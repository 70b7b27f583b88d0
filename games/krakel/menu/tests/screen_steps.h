// What the menu screens' tests do to a screen: frames of two vertical blanks, with nothing pressed
// until it takes input, or with one button pressed and let go.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "games/krakel/battle/gamedata.h"

namespace menu_steps {

constexpr int kFrame = 2;  // vertical blanks a frame

// Frames with nothing pressed until `phase` (the screen's phase or state word) reaches `active`.
template <typename Screen>
void Enter(Screen& s, const int& phase, int active = 1) {
  for (int i = 0; i < 100 && phase != active; ++i) s.Update(0, 0, kFrame);
  ASSERT_EQ(phase, active);
}

template <typename Screen>
void Tap(Screen& s, std::uint32_t button) {
  s.Update(button, button, kFrame);
  s.Update(0, 0, kFrame);
}

// A test that starts from a new game's data.
class NewGameTest : public testing::Test {
 protected:
  void SetUp() override { InitializeGameData(); }
};

}  // namespace menu_steps
