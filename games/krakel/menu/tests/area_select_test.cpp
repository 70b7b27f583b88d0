// The area select's logic without a world: the second area locked until a hero has cleared the
// first, flipping, the box, the way out, the header's slide, and where each choice leads.
#include <gtest/gtest.h>

#include <vector>

#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuarea.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

constexpr std::uint32_t kLeft = kMenuPadLeft, kRight = kMenuPadRight, kCircle = kMenuPadCircle, kCross = kMenuPadCross;
using menu_steps::kFrame;
using menu_steps::Tap;

class AreaSelect : public menu_steps::NewGameTest {
 protected:
  void Enter() {
    s.Init(nullptr);
    menu_steps::Enter(s, s.m_Phase);
  }
  void Finish() {
    for (int i = 0; i < 100 && !s.m_Done; ++i) s.Update(0, 0, kFrame);
    ASSERT_EQ(s.m_Done, 1);
  }
  kra_menuArea s;
};

TEST_F(AreaSelect, LockedSecondAreaStaysUnchosen) {
  for (int stage = 0; stage < 4; ++stage) GameDataSetStageClear(stage, 2);  // four of five
  Enter();
  EXPECT_EQ(s.m_Unlocked, 0);
  EXPECT_STREQ(s.m_PanelFile, "m05_area02.qms.psp.qmr") << "the locked panel";
  s.m_Sound = 0;
  Tap(s, kLeft);
  Tap(s, kRight);
  EXPECT_EQ(s.GetSelect(), 0);
  EXPECT_EQ(s.m_Sound, 0);
  Tap(s, kCircle);
  Tap(s, kCircle);
  Finish();
  EXPECT_EQ(s.IsDecide(), 1);
  EXPECT_EQ(s.GetSelect(), 0);
}

TEST_F(AreaSelect, UnlockedAreasFlipAndTheSecondIsTaken) {
  for (int stage = 0; stage < 5; ++stage) GameDataSetStageClear(stage, 4);
  Enter();
  EXPECT_EQ(s.m_Unlocked, 1);
  EXPECT_STREQ(s.m_PanelFile, "m05_area03.qms.psp.qmr") << "the open panel";
  EXPECT_EQ(std::vector<int>(s.m_ModelLight, s.m_ModelLight + kAreaModels), (std::vector<int>{0, 1, 0, 1}));
  Tap(s, kLeft);
  EXPECT_EQ(s.GetSelect(), 1);
  EXPECT_EQ(s.m_Sound, 3);
  EXPECT_EQ(std::vector<int>(s.m_ModelLight, s.m_ModelLight + kAreaModels), (std::vector<int>{1, 0, 1, 0}))
      << "the second area's panel and item lit as chosen";
  Tap(s, kRight);
  Tap(s, kRight);
  EXPECT_EQ(s.GetSelect(), 1);
  Tap(s, kCircle);
  Tap(s, kLeft);
  EXPECT_EQ(s.GetSelect(), 1) << "no flip while the box is open";
  Tap(s, kCross);
  EXPECT_EQ(s.m_BoxOpen, 0);
  EXPECT_EQ(s.m_Phase, 1) << "cross with the box open only closes it";
  Tap(s, kCircle);
  Tap(s, kCircle);
  Finish();
  EXPECT_EQ(s.IsDecide(), 1);
  kra_menu menu;
  AreaDecide(menu, true, s.GetSelect());
  EXPECT_EQ(menu.m_State, kMenuChara2);
  AreaDecide(menu, true, 0);
  EXPECT_EQ(menu.m_State, kMenuChara1);
}

TEST_F(AreaSelect, CrossLeavesUndecidedForTheTitle) {
  Enter();
  Tap(s, kCross);
  Finish();
  EXPECT_EQ(s.IsDecide(), 0);
  kra_menu menu;
  AreaDecide(menu, false, s.GetSelect());
  EXPECT_EQ(menu.m_State, kMenuTitle);
}

// The entrance holds every model at its frame 34; then the chosen side's models move one frame an
// update to their forward pose (36), the other side's to the back (45); leaving brings them down
// to the neutral pose and plays them back to 0 while the header slides out.
TEST_F(AreaSelect, ModelsPoseBySide) {
  for (int stage = 0; stage < 5; ++stage) GameDataSetStageClear(stage, 0);
  Enter();
  for (int frame : s.m_PoseFrame) EXPECT_EQ(frame, 34);
  for (int i = 0; i < 12; ++i) s.Update(0, 0, kFrame);
  EXPECT_EQ(std::vector<int>(s.m_PoseFrame, s.m_PoseFrame + kAreaModels), (std::vector<int>{36, 45, 36, 45}));
  Tap(s, kRight);  // four updates after the flip
  for (int i = 0; i < 2; ++i) s.Update(0, 0, kFrame);
  EXPECT_EQ(std::vector<int>(s.m_PoseFrame, s.m_PoseFrame + kAreaModels), (std::vector<int>{40, 41, 40, 41}));
  Tap(s, kCross);
  s.Update(0, 0, kFrame);
  EXPECT_LT(s.m_GuideOfs, 1.0f) << "the header waits for the neutral pose";
  Finish();
  for (int frame : s.m_PoseFrame) EXPECT_EQ(frame, 0);
  EXPECT_FLOAT_EQ(s.m_GuideOfs, 216.0f);
}

TEST_F(AreaSelect, HeaderSlidesByTheBlanksElapsed) {
  kra_menuArea one, two;
  one.Init(nullptr), two.Init(nullptr);
  one.Update(0, 0, 1);
  two.Update(0, 0, 2);
  EXPECT_FLOAT_EQ(one.m_GuideOfs, 204.0f);
  EXPECT_FLOAT_EQ(two.m_GuideOfs, 192.0f);
  // Within 18 of its place the speed halves every frame.
  for (int i = 0; i < 16; ++i) one.Update(0, 0, 1);
  EXPECT_FLOAT_EQ(one.m_GuideOfs, 12.0f);
  for (float at : {6.0f, 3.0f, 1.5f, 0.5f, 0.0f}) {
    one.Update(0, 0, 1);
    EXPECT_FLOAT_EQ(one.m_GuideOfs, at);
  }
  EXPECT_EQ(one.m_Phase, 0) << "the panels' entrance still plays";
}

}  // namespace
