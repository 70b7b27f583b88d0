// Boards, panels and menus: digits, the stage number, cancel rules and the quit confirmation.
#include "games/block/tests/block_fixture.h"

namespace {

// Draws boards, panels and menus into a recording host and checks the sprites, texts and buttons
// it collected. Opened steps a new menu five frames to state 1, where it takes input, and Press
// then gives it one frame of buttons and clears them. Result stays -1 until a choice is made.
// Where earlier frames have already drawn, the lists are cleared just before the output under
// test.
class Hud : public BlockTest {
 protected:
  // The u of each sprite drawn at y 112 with the given size (the panel's digit pieces).
  std::vector<float> Digits(float width) {
    std::vector<float> out;
    for (const RecordedSprite& s : host.sprites)
      if (s.y == 112 && s.w == width && s.v == 120) out.push_back(s.u);
    return out;
  }
  TMenuWindow Opened(int kind) {
    TMenuWindow m(kind);
    for (int k = 0; k < 5; ++k) m.Update();
    EXPECT_EQ(m.state, 1);
    return m;
  }
  void Press(TMenuWindow& m, std::uint32_t pressed) {
    host.pressed = pressed;
    m.Update();
    host.pressed = 0;
  }
};

TEST_F(Hud, ScoreShowsEightDigits) {
  drawScoreBoard(host, 123);
  // Digit d is cut from the sheet at u = 88 + 16d, so a 3 comes from u 136 and (136 - 88) / 16
  // gives 3 back. Sorting by x makes the check independent of the drawing order.
  std::vector<std::pair<float, float>> byX;
  for (const RecordedSprite& s : host.sprites)
    if (s.w == 16) byX.push_back({s.x, (s.u - 88) / 16});
  std::sort(byX.begin(), byX.end());
  std::vector<float> digits;
  for (auto& [x, d] : byX) digits.push_back(d);
  EXPECT_EQ(digits, (std::vector<float>{0, 0, 0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(byX.front().first, 96);
  EXPECT_EQ(byX.back().first, 208);
}

TEST_F(Hud, VersusHasNoScoreBoardAndTwoLifeBoards) {
  Playing(2);
  host.sprites.clear();
  game->DrawHud();
  int labels = 0, scoreLabel = 0;
  for (const RecordedSprite& s : host.sprites) labels += s.u == 250, scoreLabel += s.u == 32 && s.v == 160;
  EXPECT_EQ(labels, 2);
  EXPECT_EQ(scoreLabel, 0);
}

TEST_F(Hud, StagePanelShowsTwoDigits) {
  // The stage counts from 0 and the panel shows one more: 29 reads 30, so the two pieces start at
  // u 96 and u 0.
  for (auto [stage, tens, ones] : {std::tuple{0, 0, 1}, std::tuple{29, 3, 0}, std::tuple{9, 1, 0}}) {
    Playing(0);
    game->stage = stage;
    host.sprites.clear();
    TMessage m(0);
    m.Draw();
    EXPECT_EQ(Digits(32), (std::vector<float>{32.0f * tens, 32.0f * ones})) << stage;
    game.reset();
  }
}

TEST_F(Hud, PanelSlidesInAndOutIn13Frames) {
  Playing(0);
  TMessage m(4);
  int frames = 0;
  while (m.state == 0) m.Update(), ++frames;
  EXPECT_EQ(frames, 13) << "480 pixels at 40 a frame";
  EXPECT_EQ(m.offset, 0);
  m.Close();
  frames = 0;
  while (m.state == 2) m.Update(), ++frames;
  EXPECT_EQ(frames, 13);
}

TEST_F(Hud, PauseCrossResumesResultMenusIgnoreIt) {
  Playing(0);
  TMenuWindow pause = Opened(0);
  Press(pause, kKdCross);
  EXPECT_EQ(pause.Result(), 0);
  for (int kind : {1, 2}) {
    TMenuWindow m = Opened(kind);
    Press(m, kKdCross);
    EXPECT_EQ(m.Result(), -1) << kind;
  }
}

// The cursor wraps: pause gives 0, 1 and 4 from top to bottom, so three downs are back at 0. Kind
// 1 has two rows, and two downs give its first result, 2, again.
struct ChoiceCase {
  int kind, downs, result;
};
class HudChoice : public Hud, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(HudChoice, CircleDecides) {
  const ChoiceCase c = GetParam();
  // Mode 1, because in mode 0 the quit row of the pause menu asks first and this press would give
  // no result.
  Playing(1);
  TMenuWindow m = Opened(c.kind);
  for (int k = 0; k < c.downs; ++k) Press(m, kKdDown);
  Press(m, kKdCircle);
  EXPECT_EQ(m.Result(), c.result);
  // Starts at 1 to count the Update that returns false: four return true and the fifth ends the
  // loop.
  int frames = 1;
  while (m.Update()) ++frames;
  EXPECT_EQ(frames, 5);
}
INSTANTIATE_TEST_SUITE_P(Table, HudChoice,
                         ::testing::Values(ChoiceCase{0, 0, 0}, ChoiceCase{0, 1, 1}, ChoiceCase{0, 2, 4},
                                           ChoiceCase{0, 3, 0}, ChoiceCase{1, 0, 2}, ChoiceCase{1, 1, 4},
                                           ChoiceCase{1, 2, 2}, ChoiceCase{2, 0, 3}, ChoiceCase{2, 1, 4}));

TEST_F(Hud, PauseQuitAsksInStageModeOnly) {
  for (int mode : {0, 1, 2}) {
    Playing(mode);
    TMenuWindow m = Opened(0);
    Press(m, kKdUp);  // wraps to quit
    host.texts.clear(), host.buttons.clear();
    Press(m, kKdCircle);
    if (mode != 0) {
      EXPECT_EQ(m.Result(), 4) << mode;
      game.reset();
      continue;
    }
    EXPECT_EQ(m.Result(), -1);
    for (int k = 0; k < 10; ++k) m.Update();
    ASSERT_EQ(m.state, 4);
    EXPECT_NE(std::find(host.texts.begin(), host.texts.end(), "終了してよろしいですか？"), host.texts.end());
    EXPECT_NE(std::find(host.buttons.begin(), host.buttons.end(), "*いいえ"), host.buttons.end());
    Press(m, kKdCircle);  // on "いいえ": back to the menu
    for (int k = 0; k < 10; ++k) m.Update();
    EXPECT_EQ(m.state, 1);
    // The cursor is still on quit, so circle alone asks again. The question starts on "いいえ" each
    // time, so left is needed to reach "はい".
    Press(m, kKdCircle);
    for (int k = 0; k < 10; ++k) m.Update();
    Press(m, kKdLeft);
    Press(m, kKdCircle);
    EXPECT_EQ(m.Result(), 4) << "on はい";
    game.reset();
  }
}

}  // namespace
