// The challenge menu's logic without a world: which choices open with the story clears and how the
// cursor passes the locked ones, where each choice leads, the figures' random draws, and the
// entrance and exit around the choosing.
#include <gtest/gtest.h>

#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menuchallenge.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

constexpr std::uint32_t kUp = kMenuPadUp, kDown = kMenuPadDown, kCircle = kMenuPadCircle, kCross = kMenuPadCross;
using menu_steps::kFrame;
using menu_steps::Tap;

class ChallengeMenu : public menu_steps::NewGameTest {
 protected:
  // Every story stage of a group cleared by every character of it.
  static void ClearGroup(int group) {
    // Group 0 is characters 0 to 4 with stages 0 to 4; group 1 is characters 5 to 9 with stages 5
    // to 14, ten for each character.
    for (int character = group * 5; character < group * 5 + 5; ++character)
      for (int stage = group * 5; stage < (group == 0 ? 5 : 15); ++stage) GameDataSetStageClear(stage, character);
  }
  static void Enter(kra_menuChallenge& s) {
    s.Init(nullptr);
    menu_steps::Enter(s, s.m_Phase);
  }
  // The choices the cursor visits going one way from choice 0, four steps.
  static std::vector<int> Walk(kra_menuChallenge& s, std::uint32_t button) {
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) Tap(s, button), seen.push_back(s.GetChoice());
    return seen;
  }
};

TEST_F(ChallengeMenu, LockedChoicesArePassedBy) {
  struct Case {
    const char* what;
    bool group0, group1;
    std::vector<int> down, up;
  };
  // Choices 0 and 3 are open from the start, 1 needs group 0, and 2 needs both groups. With group
  // 0 alone, down from 0 gives 1, then passes 2 to reach 3, wraps to 0 and comes to 1 again.
  const Case cases[] = {
      {"nothing cleared", false, false, {3, 0, 3, 0}, {3, 0, 3, 0}},
      {"group 0 cleared", true, false, {1, 3, 0, 1}, {3, 1, 0, 3}},
      {"group 1 alone opens nothing", false, true, {3, 0, 3, 0}, {3, 0, 3, 0}},
      {"both cleared", true, true, {1, 2, 3, 0}, {3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    // Clears live in the global game data, so each case starts from a reset; otherwise those of
    // the case before would stay.
    InitializeGameData();
    if (c.group0) ClearGroup(0);
    if (c.group1) ClearGroup(1);
    kra_menuChallenge down;
    Enter(down);
    EXPECT_EQ(Walk(down, kDown), c.down) << c.what;
    kra_menuChallenge up;
    Enter(up);
    EXPECT_EQ(Walk(up, kUp), c.up) << c.what;
  }
}

TEST_F(ChallengeMenu, ChoicesLeadToTheirModeAndState) {
  struct Case {
    bool decided;
    int choice, mode, state;
  };
  const Case cases[] = {{true, 0, 0, kMenuChara1},     {true, 1, 1, kMenuChara2}, {true, 2, 2, kMenuItemSelect},
                        {true, 3, 4, kMenuTitle},      {false, 1, 4, kMenuTitle}};
  for (const Case& c : cases) {
    kra_menu menu;
    // -1 matches no expected mode, so a ChallengeDecide that left it unset would show.
    menu.m_ChallengeMode = -1;
    ChallengeDecide(menu, c.decided, c.choice);
    EXPECT_EQ(menu.m_ChallengeMode, c.mode) << c.choice;
    EXPECT_EQ(menu.m_State, c.state) << c.choice;
  }
}

TEST_F(ChallengeMenu, FiguresTakeSixDrawsAndAPairShowsOneCharacter) {
  // Setting the same seed twice replays the sequence, which tells the test beforehand the draws
  // Init will get.
  vlibRandSecond = 12345;
  int draws[7];
  for (int& d : draws) d = int(vlibRand2(100));
  vlibRandSecond = 12345;
  kra_menuChallenge s;
  s.Init(nullptr);
  // Figure k takes draw 2k and lands in 5k to 5k + 4: a draw of 37 for k = 1 would give 37 % 5 + 5
  // = 7. The draws in between are used up without showing in m_Figure.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s.m_Figure[k], draws[2 * k] % 5 + 5 * k) << "challenge " << k;
  EXPECT_EQ(int(vlibRand2(100)), draws[6]) << "exactly six draws";
}

TEST_F(ChallengeMenu, NoInputEnteringCrossDoesNothingCircleLeaves) {
  kra_menuChallenge s;
  s.Init(nullptr);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_Phase, 0) << "the guide is still sliding in";
  // This is the fixture's Enter, which runs Init again, so the choosing begins after a fresh
  // entrance.
  Enter(s);
  Tap(s, kCross);
  EXPECT_EQ(s.m_Phase, 1);
  EXPECT_EQ(s.IsDecide(), 0);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_Phase, 2);
  EXPECT_EQ(s.IsDecide(), 1);
  EXPECT_EQ(s.m_Done, 0) << "the guide slides out first";
  for (int i = 0; i < 100 && !s.m_Done; ++i) s.Update(0, 0, kFrame);
  EXPECT_EQ(s.m_Done, 1);
  EXPECT_FLOAT_EQ(s.m_Slide, kMenuGuideOut);
}

}  // namespace
