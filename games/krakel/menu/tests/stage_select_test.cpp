// The stage select's logic without a world: which plates a character's clears open and where the
// selection starts, the deck's turns, the box, the way out, the best-three rows as shown.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menustage.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

// Runs kra_menuStage frame by frame without a world and reads its fields between updates. The game
// data has to be filled before the screen is set up, since Init derives the plates and the
// starting selection from it. In most tests Enter then plays the entrance, Tap and Turn feed the
// buttons, and further updates run until m_Done. The way out is checked by handing the screen's
// result to StageDecide, and the display conversions are tested on their own at the end.
constexpr std::uint32_t kLeft = kMenuPadLeft, kRight = kMenuPadRight, kCircle = kMenuPadCircle, kCross = kMenuPadCross;
using menu_steps::kFrame;
using menu_steps::Tap;

// Both ends are included, and stages are numbered across both groups: characters from 5 on begin
// at stage 5, so their first plate is stage 5, not 0. The setter takes the stage first, the
// reverse of this helper.
void Clear(int chara, int from, int to) {
  for (int stage = from; stage <= to; ++stage) GameDataSetStageClear(stage, chara);
}

class StageSelect : public menu_steps::NewGameTest {
 protected:
  void Enter(int chara) {
    s.Init(nullptr, chara);
    menu_steps::Enter(s, s.m_Phase);
  }
  // A turn pressed, then frames until the deck has turned.
  void Turn(std::uint32_t button) {
    Tap(s, button);
    // The limit of 40 frames turns a deck that never settles into a failure instead of a hang. The
    // assertion leaves just this helper; the calling test goes on.
    for (int i = 0; i < 40 && s.m_Scrolling; ++i) s.Update(0, 0, kFrame);
    ASSERT_EQ(s.m_Scrolling, 0);
  }
  kra_menuStage s;
};

// The cases pin the starting plate: the one after the last clear, so clears of plates 0 and 1 open
// three plates and select 2. With the whole group cleared it returns to 0, but while the boss is
// hidden nine clears stay on plate 8. The boss plate appears once characters 5 to 9 have all
// cleared stages 5 to 13.
TEST_F(StageSelect, ClearsOpenThePlates) {
  struct Case {
    const char* what;
    int chara;
    void (*clears)();
    int plates, open, select;
  } const cases[] = {
      {"group 0, nothing cleared", 0, [] {}, 5, 1, 0},
      {"group 0, two cleared", 2, [] { Clear(2, 0, 1); }, 5, 3, 2},
      {"group 0, all five", 3, [] { Clear(3, 0, 4); }, 5, 5, 0},
      {"group 0, another's clears", 1, [] { Clear(3, 0, 4); }, 5, 1, 0},
      {"group 1, nine cleared, boss hidden", 6, [] { Clear(6, 5, 13); }, 9, 9, 8},
      {"group 1, boss shown", 6, [] { for (int c = 5; c < 10; ++c) Clear(c, 5, 13); }, 10, 10, 9},
      {"group 1, boss cleared", 6, [] { for (int c = 5; c < 10; ++c) Clear(c, 5, 14); }, 10, 10, 0},
  };
  for (const Case& c : cases) {
    // Without this reset the clears of one case would carry over into the next.
    InitializeGameData();
    c.clears();
    kra_menuStage screen;
    screen.Init(nullptr, c.chara);
    EXPECT_EQ(screen.m_PlateNum, c.plates) << c.what;
    EXPECT_EQ(screen.m_OpenNum, c.open) << c.what;
    EXPECT_EQ(screen.m_Select, c.select) << c.what;
    // Ring slot 1 is the front of the deck, and slot 0 its left neighbour.
    EXPECT_EQ(screen.m_Ring[1], c.select) << c.what;
    EXPECT_EQ(screen.GetStage(), c.select + (c.chara >= 5 ? 5 : 0)) << c.what;
  }
}

TEST_F(StageSelect, NothingClearedRingAndLockedPlates) {
  Enter(0);
  EXPECT_STREQ(MenuTelop.text, MenuSjis("マップギミックのないシンプルなステージです。"));
  EXPECT_EQ(std::vector<int>(s.m_Ring, s.m_Ring + kStageRing), (std::vector<int>{4, 0, 1, 2, 3}));
  Turn(kRight);
  // A locked plate can be turned to; the lock shows in the caption and in circle being refused.
  EXPECT_EQ(s.m_Select, 1);
  EXPECT_STREQ(MenuTelop.text, MenuSjis("？？？？")) << "a locked plate's caption";
  Tap(s, kCircle);
  EXPECT_EQ(s.m_Sound, 5) << "a locked plate";
  EXPECT_EQ(s.m_BoxOpen, 0);
}

// The deck's motion frames: the entrance brings the front three plates to 30, 100 and 170, the
// selected title to 14 and the arrows to 24 (then their idle loop); a left turn ends with the
// plates of the new ring's slots 1 to 3 at 210, 240 and 269 and swaps the titles; leaving plays
// the front plates back to 1, 61 and 121 and the title and arrows to 0.
TEST_F(StageSelect, DeckPlaysItsMotionFrames) {
  Clear(2, 0, 4);
  Enter(2);
  // Frames are stored by plate, not by slot, so they are looked up through the ring, and the same
  // slots name other plates after a turn.
  const auto frames = [this](std::initializer_list<int> slots) {
    std::vector<int> out;
    for (int k : slots) out.push_back(s.m_PlateFrame[s.m_Ring[k]]);
    return out;
  };
  EXPECT_EQ(frames({1, 2, 3}), (std::vector<int>{30, 100, 170}));
  EXPECT_EQ(s.m_TitleFrame[0], 14);
  for (int arrow = 0; arrow < 2; ++arrow) EXPECT_TRUE(s.m_CursorFrame[arrow] >= 24 && s.m_CursorFrame[arrow] <= 54);
  for (int i = 0; i < 40; ++i) s.Update(0, 0, kFrame);
  // After 40 more frames the arrows must be inside their idle loop, which does not go back to 24.
  for (int arrow = 0; arrow < 2; ++arrow) EXPECT_TRUE(s.m_CursorFrame[arrow] >= 25 && s.m_CursorFrame[arrow] <= 54);
  Turn(kLeft);
  EXPECT_EQ(s.m_Select, 4);
  // The ring is now {3, 4, 0, 1, 2}: plate 4 stands in front at 30, plate 0 went from slot 1 to
  // slot 2 and rests at 210, plate 1 from slot 2 to slot 3 at 240.
  EXPECT_EQ(frames({1, 2, 3}), (std::vector<int>{30, 210, 240})) << "the plates that moved, at their targets";
  EXPECT_EQ(s.m_TitleFrame[4], 14);
  EXPECT_EQ(s.m_TitleFrame[0], 0);
  Tap(s, kCross);
  // The overlay leaves in turn: the score window waits for the guide items, the time window for it.
  for (int i = 0; i < 3; ++i) s.Update(0, 0, kFrame);
  EXPECT_GT(s.m_Slide[0], 0.0f);
  // The score window may have started by now, but just if the guide items have already slid 32 or
  // more.
  EXPECT_TRUE(s.m_Slide[1] == 0.0f || s.m_Slide[0] >= 32.0f);
  EXPECT_EQ(s.m_Slide[2], 0.0f);
  for (int i = 0; i < 100 && !s.m_Done; ++i) s.Update(0, 0, kFrame);
  ASSERT_EQ(s.m_Done, 1);
  EXPECT_EQ(std::vector<float>(s.m_Slide, s.m_Slide + 4), (std::vector<float>{216, 248, 280, 248}));
  EXPECT_EQ(frames({1, 2, 3}), (std::vector<int>{1, 61, 121}));
  EXPECT_EQ(s.m_TitleFrame[4], 0);
  EXPECT_EQ(s.m_CursorFrame[0], 0);
}

TEST_F(StageSelect, TurnsWrap) {
  Clear(4, 0, 4);
  Enter(4);
  Turn(kLeft);
  EXPECT_EQ(s.m_Select, 4);
  EXPECT_EQ(std::vector<int>(s.m_Ring, s.m_Ring + kStageRing), (std::vector<int>{3, 4, 0, 1, 2}));
  Turn(kRight);
  // The first right turn undoes the left one, the second goes on from plate 0 to plate 1.
  Turn(kRight);
  EXPECT_EQ(s.m_Select, 1);
  EXPECT_EQ(s.m_Ring[4], 4);
  Turn(kLeft);
  EXPECT_EQ(std::vector<int>(s.m_Ring, s.m_Ring + kStageRing), (std::vector<int>{4, 0, 1, 2, 3}));
}

TEST_F(StageSelect, CircleAsATurnStartsTakesTheEarlierPlate) {
  Clear(0, 0, 4);
  Enter(0);
  // Both buttons arrive in one frame, and circle has to win with the plate still in front.
  s.Update(kRight, kCircle, kFrame);
  EXPECT_EQ(s.m_BoxOpen, 1);
  // As many frames as Turn allows, so a turn not held back by the box would have shown.
  for (int i = 0; i < 40; ++i) s.Update(0, 0, kFrame);
  EXPECT_EQ(s.m_Select, 0) << "the turn waits while the box is open";
  Tap(s, kCircle);
  for (int i = 0; i < 100 && !s.m_Done; ++i) s.Update(0, 0, kFrame);
  EXPECT_EQ(s.m_Done, 1);
  EXPECT_EQ(s.IsDecide(), 1);
  EXPECT_EQ(s.GetStage(), 0);
}

TEST_F(StageSelect, CrossClosesTheBoxThenLeavesUndecided) {
  Enter(7);
  // Plate 0 is open even with nothing cleared, so the box opens.
  Tap(s, kCircle);
  EXPECT_EQ(s.m_BoxOpen, 1);
  Tap(s, kCross);
  EXPECT_EQ(s.m_BoxOpen, 0);
  EXPECT_EQ(s.m_Phase, 1);
  Tap(s, kCross);
  for (int i = 0; i < 100 && !s.m_Done; ++i) s.Update(0, 0, kFrame);
  EXPECT_EQ(s.IsDecide(), 0);
  kra_menu menu;
  menu.m_CharaNum = 7;
  // Undecided returns to the character select of the character's group: 7 goes to kMenuChara2, 2
  // to kMenuChara1.
  StageDecide(menu, s.IsDecide() != 0, s.GetStage());
  EXPECT_EQ(menu.m_State, kMenuChara2);
  menu.m_CharaNum = 2;
  StageDecide(menu, false, 0);
  EXPECT_EQ(menu.m_State, kMenuChara1);
  StageDecide(menu, true, 3);
  EXPECT_EQ(menu.m_State, kMenuStoryBattle);
  EXPECT_EQ(menu.m_StageNum, 3);
}

TEST_F(StageSelect, BestThreeRowsOfTheSelectedStage) {
  Clear(1, 0, 1);  // plate 2 selected
  GameDataRow* row = GameDataGetRankEntry(0, 2);
  row->entry[0] = {1000000, 3, {}, 7384, 8, 0, {}};
  // The character byte 0xff marks an entry without a character and is read as -1. The negative
  // time is kept as stored; StageShownTime makes it 0 for display.
  row->entry[1] = {1234, 0xff, {}, -5, 0xff, 0, {}};
  Enter(1);
  EXPECT_EQ(s.m_Score[0], 1000000);
  EXPECT_EQ(s.m_ScoreChara[0], 3);
  EXPECT_EQ(s.m_TimeChara[0], 8);
  EXPECT_EQ(s.m_ScoreChara[1], -1);
  EXPECT_EQ(s.m_Time[1], -5);
}

TEST(StageShown, ScoresTimesAndIcons) {
  EXPECT_EQ(StageShownScore(1000000), 999999);
  EXPECT_EQ(StageShownScore(999999), 999999);
  EXPECT_EQ(StageShownScore(-3), 0);
  const struct {
    std::int32_t time;
    int minutes, seconds;
  } times[] = {{7384, 2, 3}, {0, 0, 0}, {-60, 0, 0}, {359999, 99, 59}, {360000, 99, 59}, {2147483647, 99, 59}};
  for (const auto& t : times) {
    // Starting at -1, which no case expects, exposes an output left unwritten. Times count
    // sixtieths of a second: 7384 / 60 is 123 whole seconds, so 2:03, while 360000 would be 100:00
    // and is held at 99:59.
    int minutes = -1, seconds = -1;
    StageShownTime(t.time, minutes, seconds);
    EXPECT_EQ(minutes, t.minutes) << t.time;
    EXPECT_EQ(seconds, t.seconds) << t.time;
  }
  // Icon 5 stands for no valid character, so characters 5 to 9 move up by one to 6 to 10.
  const int icons[][2] = {{-1, 5}, {0, 0}, {4, 4}, {5, 6}, {9, 10}, {10, 5}, {-2, 5}};
  for (const auto& i : icons) EXPECT_EQ(StageIconOf(i[0]), i[1]) << i[0];
}

}  // namespace
