// The character select's logic without a world: the roster's ids and where its result leads, the
// hero locks read from the stage clears, the turntable's turns and their wrap, the confirm box, and
// the ability captions as shown.
#include <gtest/gtest.h>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menucha.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

constexpr std::uint32_t kLeft = kMenuPadLeft, kRight = kMenuPadRight, kCircle = kMenuPadCircle, kCross = kMenuPadCross;
using menu_steps::kFrame;
using menu_steps::Tap;

class CharaSelect : public menu_steps::NewGameTest {
 protected:
  // Clears stages 0..count-1 of the area of base id `base`.
  static void ClearStages(int base, int count) {
    for (int stage = 0; stage < count; ++stage) GameDataSetStageClear(stage, base);
  }
  static void Enter(kra_menuCha& s, int mode) {
    s.Init(nullptr, mode);
    menu_steps::Enter(s, s.m_State);
  }
  // Frames until a turn has ended; how many it took.
  static int Settle(kra_menuCha& s) {
    int frames = 0;
    for (; frames < 200 && s.m_Turning; ++frames) s.Update(0, 0, kFrame);
    return frames;
  }
  static void Leave(kra_menuCha& s) {
    for (int i = 0; i < 200 && !s.m_Done; ++i) s.Update(0, 0, kFrame);
    ASSERT_EQ(s.m_Done, 1);
  }
};

TEST_F(CharaSelect, RosterIdsAndWhereTheResultLeads) {
  const int plain[kChaPositions] = {3, 4, 0, 1, 2};
  for (int p = 0; p < kChaPositions; ++p) {
    EXPECT_EQ(ChaCharacterId(0, p), plain[p]);
    EXPECT_EQ(ChaCharacterId(1, p), plain[p] + 5);
  }
  struct Case {
    int challenge;
    bool decided;
    int state, character;
  };
  const Case cases[] = {{4, true, kMenuStage, 7}, {0, true, kMenuItemSelect, 7},
                        {4, false, kMenuStory, -1}, {0, false, kMenuChallenge, -1}};
  for (const Case& c : cases) {
    kra_menu menu;
    menu.m_ChallengeMode = c.challenge;
    menu.m_CharaNum = -1;
    CharaDecide(menu, c.decided, 1, 4);
    EXPECT_EQ(menu.m_State, c.state) << c.challenge << " " << c.decided;
    EXPECT_EQ(menu.m_CharaNum, c.character) << "a cancel writes no character";
  }
}

TEST_F(CharaSelect, HeroUnlocksOnlyWithAllFiveStagesOfItsArea) {
  ClearStages(0, 4);  // red: four of five
  ClearStages(2, 5);  // yellow: all five
  GameDataSetStageClear(5, 1);  // blue: a later stage only
  EXPECT_FALSE(ChaHeroUnlocked(0));
  EXPECT_TRUE(ChaHeroUnlocked(2));
  EXPECT_FALSE(ChaHeroUnlocked(1));
  kra_menuCha s;
  Enter(s, 1);
  const int unlocked[kChaPositions] = {0, 0, 0, 0, 1};  // by position: only yellow
  const int slot[kChaPositions] = {0, 1, -1, 3, 4};     // by base id
  for (int i = 0; i < kChaPositions; ++i) {
    EXPECT_EQ(s.m_Unlocked[i], unlocked[i]) << "position " << i;
    EXPECT_EQ(s.m_HeroSlot[i], slot[i]) << "base " << i;
  }
  // Red (locked) is refused; yellow, one left of red, is taken.
  Tap(s, kCircle);
  EXPECT_EQ(s.m_Confirm, 0);
  EXPECT_EQ(s.m_Sound, kChaSoundRefuse);
  Tap(s, kLeft);
  Settle(s);
  Tap(s, kLeft);
  Settle(s);
  ASSERT_EQ(s.GetChara(), 0) << "two left of red is green";
  Tap(s, kRight);
  Settle(s);
  Tap(s, kRight);
  Settle(s);
  Tap(s, kRight);
  Settle(s);
  ASSERT_EQ(s.GetChara(), 3);
  Tap(s, kRight);
  Settle(s);
  ASSERT_EQ(s.GetChara(), 4);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_Confirm, 1);
  EXPECT_EQ(s.m_Sound, kChaSoundDecide);
  Tap(s, kCircle);
  Leave(s);
  EXPECT_EQ(s.IsDecide(), 1);
  EXPECT_EQ(ChaCharacterId(s.GetMode(), s.GetChara()), 7);
}

TEST_F(CharaSelect, NewGameRefusesEveryHeroButTakesEveryPlainCharacter) {
  for (int p = 0; p < kChaPositions; ++p) {
    kra_menuCha heroes;
    Enter(heroes, 1);
    kra_menuCha plain;
    Enter(plain, 0);
    for (int i = 0; i < p; ++i) {
      Tap(heroes, kRight), Settle(heroes);
      Tap(plain, kRight), Settle(plain);
    }
    Tap(heroes, kCircle);
    EXPECT_EQ(heroes.m_Confirm, 0);
    EXPECT_EQ(heroes.m_Sound, kChaSoundRefuse);
    Tap(plain, kCircle);
    EXPECT_EQ(plain.m_Confirm, 1) << "position " << plain.GetChara();
  }
}

TEST_F(CharaSelect, TurnsWrapAndEndOnTheRestFrame) {
  kra_menuCha s;
  Enter(s, 0);
  for (int turn = 1; turn <= 5; ++turn) {
    Tap(s, kRight);
    ASSERT_EQ(s.m_Turning, 1);
    // Sixty turntable frames at two a vertical blank: about fifteen frames of two blanks.
    const int frames = Settle(s);
    EXPECT_GE(frames, 13);
    EXPECT_LE(frames, 17);
    EXPECT_EQ(s.GetChara(), (kChaFrontStart + turn) % kChaPositions);
    EXPECT_EQ((s.m_TurnFrame + 1) % kChaTurnFrames, ChaRestFrame(s.GetChara())) << "a right turn ends a frame short";
  }
  EXPECT_EQ(s.GetChara(), kChaFrontStart) << "five turns bring red back";
  Tap(s, kLeft);
  Settle(s);
  Tap(s, kLeft);
  Settle(s);
  Tap(s, kLeft);
  Settle(s);
  EXPECT_EQ(s.GetChara(), 4) << "left wraps from 0 to 4";
  EXPECT_EQ(s.m_TurnFrame, ChaRestFrame(4));
}

TEST_F(CharaSelect, NoInputWhileTurningThenHeldRepeats) {
  kra_menuCha s;
  Enter(s, 0);
  s.Update(kRight, kRight, kFrame);
  s.Update(kCircle, kCircle, kFrame);
  EXPECT_EQ(s.m_Confirm, 0) << "circle during a turn is not taken";
  Settle(s);
  EXPECT_EQ(s.GetChara(), 3);
  // Held right: a turn at once; the repeat on the 17th held frame comes on the turn's last frame and
  // is lost, the one 4 frames later turns again.
  kra_menuCha held;
  Enter(held, 0);
  int turns = 0, last = held.GetChara();
  for (int f = 0; f < 20; ++f) {
    held.Update(kRight, f == 0 ? kRight : 0, kFrame);
    if (held.GetChara() != last) ++turns, last = held.GetChara();
  }
  EXPECT_EQ(turns, 1);
  for (int f = 20; f < 21; ++f) {
    held.Update(kRight, f == 0 ? kRight : 0, kFrame);
    if (held.GetChara() != last) ++turns, last = held.GetChara();
  }
  EXPECT_EQ(turns, 2);
}

TEST_F(CharaSelect, ConfirmBoxCrossReturnsAndCrossLeaves) {
  kra_menuCha s;
  Enter(s, 0);
  Tap(s, kCircle);
  ASSERT_EQ(s.m_Confirm, 1);
  Tap(s, kCross);
  EXPECT_EQ(s.m_Confirm, 0);
  EXPECT_EQ(s.m_State, 1) << "back to selecting";
  EXPECT_EQ(s.IsDecide(), 0);
  Tap(s, kCross);
  EXPECT_EQ(s.m_State, 4);
  EXPECT_EQ(s.m_Done, 0) << "the panels slide out first";
  Leave(s);
  EXPECT_EQ(s.IsDecide(), 0);
  EXPECT_FLOAT_EQ(s.m_PanelOfs[2], 280.0f);
}

TEST_F(CharaSelect, CaptionsAsShown) {
  EXPECT_EQ(ChaCaptionLine(2, 0, 0), "［ソフトブロックパンチ］") << "red's punch patched";
  EXPECT_EQ(ChaCaptionLine(2, 0, 3), "△ボタンでソフトブロックを");
  EXPECT_EQ(ChaCaptionLine(2, 0, 0), "［ソフトブロックパンチ］") << "the patch is on a copy, the same each time";
  EXPECT_EQ(ChaCaptionLine(1, 1, 2), "進行方向に、火柱を吹く");
  EXPECT_EQ(ChaCaptionLine(1, 1, 3), "") << "pink's bomb has two lines";
  EXPECT_EQ(ChaCaptionLine(1, 1, 4), "");
  EXPECT_EQ(ChaCaptionLine(4, 1, 4), "カウンターの時間が長い");
}

}  // namespace
