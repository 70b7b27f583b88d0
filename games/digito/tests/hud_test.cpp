// The run's screen as queued sprites: the heads-up display's captions, digits and gauge, and the
// menu and message windows, read back from the recorded sprite calls.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitsheet.h"
#include "games/digito/scene/digito_scene.h"
#include "games/digito/tests/digito_fixture.h"

namespace {

struct SpriteCall {
  float rect[4];
  float source[4];
};
std::vector<SpriteCall> sprites;

}  // namespace

extern "C" void __wrap__ZN4vlib8graphics7v2dBase12DrawSpriteAtEPKfS3_iS3_i(vlib::graphics::v2dBase*, const float* rect,
                                                                          const float* source, int, const float*, int) {
  SpriteCall c{};
  for (int i = 0; i < 4; ++i) c.rect[i] = rect[i], c.source[i] = source[i];
  sprites.push_back(c);
}

namespace {

// The sprites drawn from a source rectangle's top-left corner.
std::vector<SpriteCall> From(float x, float y) {
  std::vector<SpriteCall> out;
  for (const SpriteCall& c : sprites)
    if (c.source[0] == x && c.source[1] == y) out.push_back(c);
  return out;
}
// The digit drawn at a screen place: the source's x over 17.
int DigitAt(float x, float y) {
  for (const SpriteCall& c : sprites)
    if (c.rect[0] == x && c.rect[1] == y && c.source[1] == 20 && c.rect[2] == 17) return int(c.source[0]) / 17;
  return -1;
}

struct Screen : ::testing::Test {
  vlib::graphics::v2dBase layer;
  void SetUp() override {
    kitLayerFront = &layer;
    sprites.clear();
  }
  void TearDown() override { kitLayerFront = nullptr; }
};

TEST_F(Screen, HudDigitsAndGauge) {
  struct Case {
    int mode, number, score, timeLeft;
    const char* digits;  // number + 1, then the score in endless
    float filled;
  } cases[] = {
      {kEndless, 0, 0, 5400, "0010000000", 400},
      {kChallenge, 0, 0, 2700, "001", 200},
      {kEndless, 41, 1234567, 0, "0421234567", 0},
      {kChallenge, 99, 0, 1350, "100", 100},
  };
  for (const Case& c : cases) {
    sprites.clear();
    Game g(c.mode, 0);
    g.game.number = c.number, g.game.score = c.score, g.game.timeLeft = c.timeLeft;
    drawDigito(g.game, 3);
    std::string shown;
    for (float x : {66.0f, 79.0f, 92.0f}) shown += char('0' + DigitAt(x, 5));
    if (c.mode == kEndless)
      for (int i = 0; i < 7; ++i) shown += char('0' + DigitAt(381.0f + 13.0f * float(i), 5));
    EXPECT_EQ(shown, c.digits);
    EXPECT_EQ(From(c.mode == kEndless ? 0 : 156, 0).size(), 1u);   // the level or question caption
    EXPECT_EQ(From(52, 0).size(), c.mode == kEndless ? 1u : 0u);   // score only in endless
    const auto filled = From(171, 20), empty = From(185, 20);
    ASSERT_EQ(filled.size(), 1u);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_FLOAT_EQ(filled[0].rect[2], c.filled);
    EXPECT_FLOAT_EQ(empty[0].rect[0], 64 + c.filled);
    EXPECT_FLOAT_EQ(empty[0].rect[2], 400 - c.filled);
  }
}

TEST_F(Screen, MenuAndMessageWindowsFromTheirCells) {
  Game g(kEndless, 0);
  g.game.menuOpen = true;
  g.game.menu.kind = 0, g.game.menu.phase = 1, g.game.menu.item = 1;
  drawDigito(g.game, 3);
  EXPECT_EQ(From(276, 186).size(), 1u);  // the pause caption
  for (float x : {210.0f, 310.0f, 410.0f}) EXPECT_EQ(From(x, 0).size(), 1u) << x;
  sprites.clear();
  g.game.menuOpen = false;
  g.game.messageOpen = true;
  g.game.message.kind = 2;
  drawDigito(g.game, 3);
  const auto message = From(0, 112);
  ASSERT_EQ(message.size(), 1u);
  EXPECT_FLOAT_EQ(message[0].rect[0], 112);
  EXPECT_FLOAT_EQ(message[0].rect[2], 256);
}

TEST_F(Screen, MissingMenuPictureDrawsNoSprites) {
  Game g(kEndless, 0);
  drawDigito(g.game, -1);
  EXPECT_TRUE(sprites.empty());
}

}  // namespace
