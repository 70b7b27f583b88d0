// The title select's and the logo's drawing over the recording layer: the START screen's banners
// and words as the timeline runs, the words' frames and flips over their cycles, the logo's fade,
// and the list's labels, box greys and help line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "engine/kit/kitgame.h"
#include "games/dicer/modes/title_mode.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::R;
using face_test::Sprite;

// A test sheet's textures are numbered from its kind times 100, so the title sheet starts at 1400
// and dividing a texture by 100 gives the kind back.
constexpr int kTitleSheet = 14, kLogoSheet = 17;

// Draws the title select straight from a hand-set selectState, without running its step, so each
// test picks the exact frame it wants to see. record_ dies with the fixture, which is why TearDown
// clears modeRecord and does not leave it for the next test.
class TitleScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    face_test::UseRecord(record_, kModeTitle, 1, 1, nullptr);
    record_.sheetA = &title_.sheet;
    selectState = SelectState{};
    selectState.state = 1;
    // 60 is the finished pre-delay, the same value the list's slide back to the START screen
    // leaves, so the timeline alone decides what shows.
    selectState.preDelay = 60;
    MessageInit("", "HELP");
    gameState = kStateSubMenu;  // the help line is written while the mode is live
    // Static, so the address handed to kitRegisterGame stays valid after SetUp returns; TearDown
    // then registers null.
    static const kitGameTables tables{.layoutA = kSlideOffsets};
    kitRegisterGame(&tables);
  }
  void TearDown() override {
    modeRecord = nullptr;
    kitRegisterGame(nullptr);
  }

  static void Draw() {
    // Emptying the record first means it holds one frame only, so a sprite found later cannot come
    // from an earlier draw.
    face_test::Reset();
    SEdraw(nullptr);
  }
  // The title sheet's sprite of a cell in the frame's record, or null (it stays valid until the
  // next draw).
  static const Sprite* CellSprite(int cell) {
    // The sheet is checked before the cell because cell numbers repeat from sheet to sheet. If a
    // cell is drawn twice, the first one drawn is returned.
    for (const Sprite& s : R().sprites)
      if (s.texture / 100 == kTitleSheet && face_test::CellOf(s, kTitleSheet) == cell) return &s;
    return nullptr;
  }
  // The common sheet's sprite drawn at a point (a box's top-left corner).
  static const Sprite* CommonAt(float x, float y) {
    // The position is compared exactly, so a box still sliding is not found. The slide-in test
    // uses this to tell when the window has reached its place.
    for (const Sprite& s : R().sprites)
      if (s.texture / 100 == 0 && s.x == x && s.y == y) return &s;
    return nullptr;
  }
  static bool HelpWritten() {
    for (const auto& a : R().areas)
      if (!a.writes.empty()) return true;
    return false;
  }

  ModeRecord record_{};
  face_test::KindSheet title_{kTitleSheet, kTitleSheet * 100};
};

TEST_F(TitleScreens, BannersAndWordsComeUpAsTheTimelineRuns) {
  // Each part fades in over ten frames from its own start: banner 2 from 0, banner 1 from 30, the
  // words from 60. At 64 the words are (64 - 60) / 10 = 0.4. Before its start a part is not drawn
  // at all (-1), while on its first frame it is drawn with alpha 0.
  struct Case {
    int timeline;
    float banner1, banner2, words;  // alpha, or -1 when not drawn
  } const cases[] = {
      {0, -1, 0, -1}, {5, -1, 0.5f, -1}, {29, -1, 1, -1}, {30, 0, 1, -1},
      {35, 0.5f, 1, -1}, {59, 1, 1, -1}, {60, 1, 1, 0}, {64, 1, 1, 0.4f}, {90, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeline);
    selectState.timeline = c.timeline;
    Draw();
    ASSERT_NE(CellSprite(0), nullptr) << "the logo always shows";
    EXPECT_EQ(CellSprite(0)->x, 144);
    EXPECT_EQ(CellSprite(0)->y, 16);
    const Sprite* b1 = CellSprite(1);
    // Cell 3 is the first word's first animation frame, which is the one shown because the cycle
    // is still 0.
    const Sprite* word = CellSprite(3);
    EXPECT_EQ(b1 != nullptr, c.banner1 >= 0);
    if (b1 != nullptr) {
      EXPECT_NEAR(b1->colour[3], c.banner1, 1e-4);
    }
    ASSERT_NE(CellSprite(2), nullptr);
    EXPECT_NEAR(CellSprite(2)->colour[3], c.banner2, 1e-4);
    EXPECT_EQ(word != nullptr, c.words >= 0);
    if (word != nullptr) {
      EXPECT_NEAR(word->colour[3], c.words, 1e-4);
    }
  }
}

TEST_F(TitleScreens, WordsAnimateAndFlipInTurn) {
  // The cycle is 115 frames long, so 115 + 97 must look like 97. A flip follows 19 * (1 + cos(2 *
  // pi * k / 15)) / 2, with k counted from 90, 96 and 102 for the three words. At 97 the first
  // word has k = 7 and is about 0.2 pixels high, the second has k = 1 and the third has not begun.
  // At 114 all three are expected at full height, even though the third is only 12 frames past its
  // start.
  struct Case {
    int cycle;
    int frame;           // the three words' animation frame
    float height[3];     // pixels
  } const cases[] = {
      {0, 0, {19, 19, 19}},
      {15, 0, {19, 19, 19}},
      {16, 1, {19, 19, 19}},
      {18, 2, {19, 19, 19}},
      {41, 9, {19, 19, 19}},
      {42, 0, {19, 19, 19}},
      {89, 0, {19, 19, 19}},
      {97, 0, {19.0f * (1 + std::cos(2 * 3.14159265f * 7 / 15)) / 2, 19.0f * (1 + std::cos(2 * 3.14159265f / 15)) / 2, 19}},
      {104, 2, {19.0f * (1 + std::cos(2 * 3.14159265f * 14 / 15)) / 2, 19.0f * (1 + std::cos(2 * 3.14159265f * 8 / 15)) / 2,
                19.0f * (1 + std::cos(2 * 3.14159265f * 2 / 15)) / 2}},
      {105, 3, {19, 19.0f * (1 + std::cos(2 * 3.14159265f * 9 / 15)) / 2, 19.0f * (1 + std::cos(2 * 3.14159265f * 3 / 15)) / 2}},
      {114, 6, {19, 19, 19}},
      {115 + 97, 0, {19.0f * (1 + std::cos(2 * 3.14159265f * 7 / 15)) / 2, 19.0f * (1 + std::cos(2 * 3.14159265f / 15)) / 2, 19}},
  };
  const float x[3] = {153, 209, 265}, width[3] = {56, 56, 63};
  // At 90 the words' fade-in is over, so only the cycle changes what is drawn.
  selectState.timeline = 90;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cycle);
    selectState.cycle = c.cycle;
    Draw();
    for (int w = 0; w < 3; ++w) {
      SCOPED_TRACE(w);
      // Each word owns ten cells in a row starting at 3, so the second word's frame 9 is cell 3 +
      // 10 + 9 = 22.
      const Sprite* s = CellSprite(3 + 10 * w + c.frame);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->x, x[w]);
      EXPECT_EQ(s->w, width[w]);
      EXPECT_NEAR(s->h, c.height[w], 1e-3);
      // A flip changes y along with the height: the middle must stay at 228.5 while x and the
      // width do not move.
      EXPECT_NEAR(s->y + s->h / 2, 219 + 9.5f, 1e-3) << "centred on its line";
    }
  }
}

TEST_F(TitleScreens, FadeToTheListDimsAllButTheLogo) {
  selectState.state = 2;
  selectState.timeline = 90;
  // Halfway through the eight-frame fade, hence the alpha of 0.5 for the banners and words below.
  selectState.fade = 4;
  Draw();
  EXPECT_EQ(CellSprite(0)->colour[3], 1);
  for (int cell : {1, 2, 3}) EXPECT_NEAR(CellSprite(cell)->colour[3], 0.5f, 1e-4) << cell;
}

TEST_F(TitleScreens, LogoFadesInHoldsAndFadesOut) {
  face_test::KindSheet logo{kLogoSheet, kLogoSheet * 100};
  record_.sheetA = &logo.sheet;
  struct Case {
    int frame;
    // The alpha is frame / 15 up to frame 15, holds at 1 through 105, then falls as (120 - frame)
    // / 15: frame 106 gives 14 / 15 and 119 gives 1 / 15. On frame 0 nothing is drawn.
    float alpha;  // -1: not drawn
  } const cases[] = {{0, -1}, {1, 1 / 15.0f}, {14, 14 / 15.0f}, {15, 1}, {104, 1}, {105, 1}, {106, 14 / 15.0f}, {119, 1 / 15.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    logoFrames = c.frame;
    face_test::Reset();
    LogoDraw(nullptr);
    const std::vector<Sprite> sprites = face_test::OfKind(kLogoSheet);
    ASSERT_EQ(sprites.size(), c.alpha < 0 ? 0u : 1u);
    if (c.alpha < 0) continue;
    EXPECT_NEAR(sprites[0].colour[3], c.alpha, 1e-4);
    EXPECT_EQ(sprites[0].w, 480);
    EXPECT_EQ(sprites[0].h, 272);
  }
}

TEST_F(TitleScreens, ListsSpellTheirLabelsAndGreyTheirBoxes) {
  // The box under the cursor is 0.9375 and the other usable ones are 0.625. EXIT has no box, so
  // with the cursor on it (4 in the main list, 3 in the multi list) no box is lit. The multi list
  // has only HOST and SEARCH to put in boxes, and its two spare boxes are drawn at half grey,
  // 0.3125.
  struct Case {
    int subMenu, cursor, subCursor;
    const char* spelled;
    float grey[4];  // the boxes' frames
  } const cases[] = {
      {0, 0, 0, "SELECTSINGLEMODEMULTIMODEOFFICIALSITEEXTRAEXIT", {0.9375f, 0.625f, 0.625f, 0.625f}},
      {0, 4, 0, "SELECTSINGLEMODEMULTIMODEOFFICIALSITEEXTRAEXIT", {0.625f, 0.625f, 0.625f, 0.625f}},
      {2, 0, 1, "SELECTHOSTSEARCHEXIT", {0.625f, 0.9375f, 0.3125f, 0.3125f}},
      {2, 0, 3, "SELECTHOSTSEARCHEXIT", {0.625f, 0.625f, 0.3125f, 0.3125f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spelled);
    selectState.state = 0;
    selectState.menuFrames = 40;  // settled
    selectState.subMenu = c.subMenu;
    selectState.cursor = c.cursor;
    selectState.subCursor = c.subCursor;
    Draw();
    EXPECT_EQ(face_test::Spelled(R().sprites), c.spelled);
    for (int box = 0; box < 4; ++box) {
      // The four boxes' corners lie 39 pixels apart, at y 60, 99, 138 and 177.
      const Sprite* corner = CommonAt(78, 60 + 39.0f * box);
      ASSERT_NE(corner, nullptr) << box;
      EXPECT_FLOAT_EQ(corner->colour[0], c.grey[box]) << box;
    }
  }
}

TEST_F(TitleScreens, ListSlidesInAndShowsItsHelpOnceSettled) {
  selectState.state = 0;
  // The window is home by frame 10, but the help waits until 34; the rows 33 and 34 pin that edge.
  struct Case {
    int frames;
    bool windowHome, help;
  } const cases[] = {{0, false, false}, {10, true, false}, {33, true, false}, {34, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    selectState.menuFrames = c.frames;
    Draw();
    EXPECT_EQ(CommonAt(70, 52) != nullptr, c.windowHome);
    EXPECT_EQ(HelpWritten(), c.help);
  }
}

}  // namespace
