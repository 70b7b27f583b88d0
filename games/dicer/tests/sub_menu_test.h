// In-process tests of one of the game's sub-menus, driven a frame at a time with player one's pad
// as the game loop drives it: the pad's words, the sub-menu's step, then the sound cues' cooldown.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "games/dicer/app/game.h"
#include "games/dicer/app/se.h"
#include "games/dicer/tests/fixture.h"

namespace dicer_test {

template <void (*Step)()>
class SubMenuTest : public ::testing::Test {
 protected:
  // One frame with `held` held (pressed: what was not held the frame before).
  static void Frame(std::uint32_t held = 0) {
    PlayerPad& pad = playerPads[0];
    pad.pressed = held & ~pad.held;
    pad.held = held;
    Step();
    seCooldownTick();
  }
  static void Frames(int n, std::uint32_t held = 0) {
    for (int i = 0; i < n; ++i) Frame(held);
  }
  // Presses and lets go of a button.
  static void Press(std::uint32_t button) {
    Frame(button);
    Frame();
  }
  // How often the cue's sound was played.
  static int Cues(int cue) { return Count("play " + std::to_string(seBankOf(cue)) + " slot"); }
};

}  // namespace dicer_test
