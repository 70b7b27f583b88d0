// The battles run from the menus, with a scripted battle: what the setup record asks for, the
// clear bits and results turned into outcomes and states, and the menu's world and resources gone
// during the battle and a new world after it.
#include <gtest/gtest.h>

#include <vector>

#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/cutscene/story_scenes.h"
#include "games/krakel/menu/kra_menubattle.h"

namespace {

// The scripted battle: the result it returns and the stages player 0 clears in it; what it saw.
struct Script {
  int result = 0;
  std::vector<int> clears;
  kra_menu* menu = nullptr;
  int calls = 0, mode = -1, type = -1, chara = -1;
  bool menuGone = false;
} gScript;

// Runs in place of the battle through gMenuBattleMain. It notes the setup record and the state of
// the menu first, then writes the scripted clears, so that they fall between the menu's reading of
// the clear bits before and after the battle. The clears go to the hero named in the record, not
// to the menu's own m_CharaNum.
int ScriptedBattle() {
  Script& s = gScript;
  ++s.calls;
  s.mode = BtlSetupGetMode(), s.type = BtlSetupGetGameType(), s.chara = BtlSetupGetChara(0);
  bool texturesGone = true;
  for (std::int32_t id : s.menu->m_TextureId) texturesGone = texturesGone && id < 0;
  s.menuGone = s.menu->world == nullptr && texturesGone && s.menu->m_SeHandle == 0;
  for (int stage : s.clears) GameDataSetStageClear(stage, s.chara);
  return s.result;
}

class BattleRun : public testing::Test {
 protected:
  // The services, the battle entry and the story scenes are globals, so they are saved before
  // being replaced and put back in TearDown; otherwise they would leak into other tests. The
  // replacements must be in place before the loads at the end, which go through them.
  void SetUp() override {
    saved_ = gMenuServices;
    savedBattle_ = gMenuBattleMain;
    savedScenes_ = gStoryScenes;
    gStoryScenes = {[](kra_menu&) {}, [](kra_menu&, int, int) {}, [](kra_menu&, int, int) {}};  // no scene data here
    // The handle is non-zero so that a held archive differs from a released one, which reads as 0.
    gMenuServices.dataLoad = [](const char*) { return 1u; };
    gMenuServices.dataUnload = [](std::uint32_t) {};
    gMenuServices.dataStatus = [](std::uint32_t) { return 0; };
    gMenuServices.textureRelease = [](std::int32_t) {};
    gMenuServices.frame = [](kra_menu&) {};
    gMenuBattleMain = ScriptedBattle;
    BtlSetupAlloc();
    InitializeGameData();
    // The script outlives each test, so results, clears and call counts are wiped here; the menu
    // pointer has to be set after that, as the wipe nulls it.
    gScript = Script{};
    gScript.menu = &menu_;
    // A menu in the middle of a screen: a texture, the sound effects and an archive held.
    menu_.m_TextureId[0] = 7;
    KraMenuSeArcLoad(menu_);
    KraMenuDataLoad(menu_, 22);
  }
  void TearDown() override {
    BtlSetupFree();
    gMenuBattleMain = savedBattle_;
    gStoryScenes = savedScenes_;
    gMenuServices = saved_;
  }
  // The stage `to` is left out: from 0 to 4 clears stages 0 to 3, which is 1 + 2 + 4 + 8 = 15 in
  // the clear bits.
  void ClearAll(int chara, int from, int to) {
    for (int stage = from; stage < to; ++stage) GameDataSetStageClear(stage, chara);
  }

  MenuServices saved_;
  int (*savedBattle_)() = nullptr;
  StoryScenes savedScenes_{};
  kra_menu menu_;
};

// Result 1 leads to the title and 2 to the character select, where stages up to 4 go to the first
// and stage 5 to the second. Results without a meaning of their own, 7 and -1, go to the stage
// select just as 0 does.
TEST_F(BattleRun, StoryResultsLeadToTheirStates) {
  struct Case {
    int result, stage, state;
  } const cases[] = {{0, 3, kMenuStage}, {1, 3, kMenuTitle},  {2, 3, kMenuChara1},
                     {2, 4, kMenuChara1}, {2, 5, kMenuChara2}, {7, 3, kMenuStage}, {-1, 3, kMenuStage}};
  for (const Case& c : cases) {
    gScript.result = c.result;
    menu_.m_CharaNum = 2, menu_.m_StageNum = c.stage;
    MenuStoryBattleRun(menu_);
    EXPECT_EQ(menu_.m_State, c.state) << "result " << c.result << " stage " << c.stage;
    EXPECT_EQ(menu_.m_CharaNum, 2) << "nothing earned";
    EXPECT_EQ(gScript.mode, kBtlModeStory);
    EXPECT_EQ(gScript.type, c.stage);
    EXPECT_EQ(gScript.chara, 2);
  }
}

TEST_F(BattleRun, TheMenuIsGoneDuringTheBattleAndANewWorldFollows) {
  MenuStoryBattleRun(menu_);
  EXPECT_TRUE(gScript.menuGone);
  EXPECT_NE(menu_.world, nullptr);
  for (int id = 0; id < kMenuArchives; ++id) EXPECT_EQ(menu_.m_DataHandle[id], 0u) << id;

  menu_.m_TextureId[3] = 9;
  KraMenuSeArcLoad(menu_);
  // Cleared so that the flag left by the story battle cannot pass for the challenge battle's.
  gScript.menuGone = false;
  menu_.m_ChallengeMode = 1;
  MenuChallengeBattleRun(menu_);
  EXPECT_TRUE(gScript.menuGone);
  EXPECT_NE(menu_.world, nullptr);
}

// Hero 1 enters with bits 15 and the battle adds stage 4, worth 16, which makes the full 31. The
// first call only returns the outcome; it is MenuStoryBattleRun that turns hero 2 into 7, five ids
// up.
TEST_F(BattleRun, ClearingTheLastFirstSetStageTransforms) {
  ClearAll(1, 0, 4);
  menu_.m_CharaNum = 1, menu_.m_StageNum = 4;
  gScript.clears = {4};
  EXPECT_EQ(kra_menuBattleMain(menu_), kStoryTransform);
  EXPECT_EQ(menu_.m_OldBtlFlag, 15) << "the bits before the battle";
  // Played on to the stage select: the transformed hero plays on.
  menu_.m_CharaNum = 2, menu_.m_StageNum = 4;
  ClearAll(2, 0, 4);
  MenuStoryBattleRun(menu_);
  EXPECT_EQ(menu_.m_State, kMenuStage);
  EXPECT_EQ(menu_.m_CharaNum, 7);
  // Quitting to the title keeps the hero as he was.
  ClearAll(3, 0, 4);
  menu_.m_CharaNum = 3, gScript.result = 1;
  MenuStoryBattleRun(menu_);
  EXPECT_EQ(menu_.m_State, kMenuTitle);
  EXPECT_EQ(menu_.m_CharaNum, 3);
}

// Clearing stage 2 again leaves the bits at 31, and a set that was whole before the battle is not
// rewarded twice.
TEST_F(BattleRun, StageClearedBeforeEarnsNothing) {
  ClearAll(0, 0, 5);
  menu_.m_CharaNum = 0, menu_.m_StageNum = 2;
  gScript.clears = {2};
  EXPECT_EQ(kra_menuBattleMain(menu_), kStoryNothing);
  EXPECT_EQ(menu_.m_OldBtlFlag, 31);
}

// The second set's bits count from stage 5, so stages 5 to 13 give 511 and stage 14 adds 512. Hero
// 6 completes his ten first, but the ending waits until heroes 5 to 9 have all done so; hero 9 is
// the last, and hero 6's clears are still in the game data by then.
TEST_F(BattleRun, SecondSetTenthStageEndsTheStoryOnceAllAreClear) {
  ClearAll(6, 5, 14);
  menu_.m_CharaNum = 6, menu_.m_StageNum = 14;
  gScript.clears = {14};
  MenuStoryBattleRun(menu_);
  EXPECT_EQ(menu_.m_OldBtlFlagClear, 511);
  EXPECT_EQ(menu_.m_State, kMenuStage) << "other heroes of the second set have stages left";
  for (int chara : {5, 7, 8}) ClearAll(chara, 5, 15);
  ClearAll(9, 5, 14);
  menu_.m_CharaNum = 9;
  MenuStoryBattleRun(menu_);
  EXPECT_EQ(menu_.m_State, kMenuEnding);
}

// Heroes 0 to 4 need 31 and heroes 5 to 9 need 1023, in each case not yet reached before the
// battle. Which stage comes last does not matter: 30 to 31 adds the first one. For hero 5, 31 is
// only half the set, and ids -1 and 10 belong to no set.
TEST(StoryClearOutcome, OnlyAWholeSetReachedNowCounts) {
  struct Case {
    int chara, before, after;
    StoryOutcome outcome;
  } const cases[] = {{0, 15, 31, kStoryTransform},       {4, 30, 31, kStoryTransform}, {0, 31, 31, kStoryNothing},
                     {0, 7, 15, kStoryNothing},          {5, 511, 1023, kStorySecondSetClear},
                     {9, 1022, 1023, kStorySecondSetClear}, {5, 15, 31, kStoryNothing},
                     {0, 511, 1023, kStoryNothing},      {10, 0, 1023, kStoryNothing}, {-1, 0, 31, kStoryNothing}};
  for (const Case& c : cases)
    EXPECT_EQ(StoryClearOutcome(c.chara, c.before, c.after), c.outcome) << c.chara << " " << c.before << " " << c.after;
}

TEST_F(BattleRun, FirstBattleIsHeroFiveOnItsOwnStage) {
  gScript.result = 1;
  MenuFirstBattleRun(menu_);
  EXPECT_EQ(gScript.mode, kBtlModeStory);
  EXPECT_EQ(gScript.type, 37);
  EXPECT_EQ(gScript.chara, 5);
  EXPECT_TRUE(gScript.menuGone);
  EXPECT_EQ(menu_.m_State, kMenuTitle);
}

// Mode 2 plays hero 5 although the menu holds hero 3. The count of 4 is a leftover that each run
// must bring back to 0.
TEST_F(BattleRun, ChallengeModesPlayTheirFirstStage) {
  struct Case {
    int mode, type, chara;
  } const cases[] = {{0, 15, 3}, {1, 18, 3}, {2, 14, 5}};
  for (const Case& c : cases) {
    menu_.m_ChallengeMode = c.mode, menu_.m_CharaNum = 3, menu_.m_ChallengeCount = 4;
    MenuChallengeBattleRun(menu_);
    EXPECT_EQ(gScript.mode, kBtlModeChallenge) << c.mode;
    EXPECT_EQ(gScript.type, c.type) << c.mode;
    EXPECT_EQ(gScript.chara, c.chara) << c.mode;
    EXPECT_EQ(menu_.m_ChallengeCount, 0);
    EXPECT_EQ(menu_.m_State, kMenuChallengeRes);
  }
  const int calls = gScript.calls;
  menu_.m_ChallengeMode = 4;
  MenuChallengeBattleRun(menu_);
  EXPECT_EQ(gScript.calls, calls) << "no challenge, no battle";
  EXPECT_EQ(menu_.m_State, kMenuTitle);
}

}  // namespace
