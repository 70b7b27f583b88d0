// The story's roads into its scenes, with a scripted battle and the scenes recorded: the first
// battle won leads to the transformation prologue and lost to the title without it; a first-set
// hero's fifth stage to its return to form (all five once every first-set hero is through); a
// second-set hero's last stage to its area's clear scene, the last area's before the ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/cutscene/story_scenes.h"
#include "games/krakel/menu/kra_menubattle.h"
#include "games/krakel/menu/menu_run.h"

namespace {

struct Played {
  std::string scene;
  int hero, kind, state;  // the menu state when the scene began
  bool operator==(const Played&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Played& p) {
  return out << p.scene << " hero " << p.hero << " kind " << p.kind << " state " << p.state;
}

std::vector<Played> gPlayed;
int gResult = 0;
std::vector<int> gClears;  // stages player 0 clears in the scripted battle

int ScriptedBattle() {
  for (int stage : gClears) GameDataSetStageClear(stage, BtlSetupGetChara(0));
  return gResult;
}

class StoryScenesRoad : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = {gMenuServices, gMenuBattleMain, gStoryScenes, gCutsceneServices};
    gMenuServices.dataLoad = [](const char*) { return 1u; };
    gMenuServices.dataUnload = [](std::uint32_t) {};
    gMenuServices.dataStatus = [](std::uint32_t) { return 0; };
    gMenuServices.textureRelease = [](std::int32_t) {};
    gMenuServices.frame = [](kra_menu&) {};
    gMenuBattleMain = ScriptedBattle;
    gStoryScenes = {
        [](kra_menu& m) { gPlayed.push_back({"prologue", 0, 2, m.m_State}); },
        [](kra_menu& m, int hero, int all) { gPlayed.push_back({"transform", hero, all, m.m_State}); },
        [](kra_menu& m, int hero, int final) { gPlayed.push_back({"clear", hero, final, m.m_State}); }};
    // The opening movie before the first battle: none playing, so it ends at once.
    gCutsceneServices = {[](const char*, bool) {}, [] { return false; }, [] {}, [](vlib::graphics::v3dWorld*) {}};
    BtlSetupAlloc();
    InitializeGameData();
    gPlayed.clear();
    gResult = 0;
    gClears.clear();
  }
  void TearDown() override {
    BtlSetupFree();
    gMenuServices = saved_.menu;
    gMenuBattleMain = saved_.battle;
    gStoryScenes = saved_.scenes;
    gCutsceneServices = saved_.cutscene;
  }
  static void ClearAll(int chara, int from, int to) {
    for (int stage = from; stage < to; ++stage) GameDataSetStageClear(stage, chara);
  }

  struct {
    MenuServices menu;
    int (*battle)();
    StoryScenes scenes;
    CutsceneServices cutscene;
  } saved_{};
  kra_menu menu_;
};

// The story's first start: the prologue follows a first battle that did not lead to the title.
TEST_F(StoryScenesRoad, FirstBattleWonPlaysThePrologue) {
  const struct {
    int result;
    std::vector<Played> played;
  } cases[] = {{0, {{"prologue", 0, 2, kMenuStage}}}, {2, {{"prologue", 0, 2, kMenuChara2}}}, {1, {}}};
  for (const auto& c : cases) {
    InitializeGameData();
    gPlayed.clear();
    gResult = c.result;
    menu_.m_State = kMenuStory;
    KraMenuFirstStart(menu_);
    EXPECT_EQ(gPlayed, c.played) << "result " << c.result;
  }
}

// A first-set hero's fifth stage returns it to its form before it plays on as its transformed
// self; the last of the five heroes gathers all five.
TEST_F(StoryScenesRoad, FifthStageReturnsTheHeroToItsForm) {
  ClearAll(2, 0, 4);
  menu_.m_CharaNum = 2, menu_.m_StageNum = 4;
  gClears = {4};
  MenuStoryBattleRun(menu_);
  for (int chara : {0, 1, 3}) ClearAll(chara, 0, 5);
  ClearAll(4, 0, 4);
  menu_.m_CharaNum = 4;
  MenuStoryBattleRun(menu_);
  const std::vector<Played> played = {{"transform", 2, 0, kMenuStage}, {"transform", 4, 1, kMenuStage}};
  EXPECT_EQ(gPlayed, played);
  EXPECT_EQ(menu_.m_CharaNum, 9) << "the transformed hero plays on";
  gPlayed.clear();
  MenuStoryBattleRun(menu_);
  EXPECT_TRUE(gPlayed.empty()) << "a stage cleared again earns nothing";
}

// A second-set hero's tenth stage plays its area's clear scene (its hero 0..4); the last area's
// is the final one, and the ending follows it.
TEST_F(StoryScenesRoad, LastStageOfAnAreaPlaysItsClearScene) {
  ClearAll(6, 5, 14);
  menu_.m_CharaNum = 6, menu_.m_StageNum = 14;
  gClears = {14};
  MenuStoryBattleRun(menu_);
  EXPECT_EQ(menu_.m_State, kMenuStage) << "other areas are left";
  for (int chara : {5, 7, 8}) ClearAll(chara, 5, 15);
  ClearAll(9, 5, 14);
  menu_.m_CharaNum = 9;
  MenuStoryBattleRun(menu_);
  const std::vector<Played> played = {{"clear", 1, 0, kMenuStage}, {"clear", 4, 1, kMenuStage}};
  EXPECT_EQ(gPlayed, played);
  EXPECT_EQ(menu_.m_State, kMenuEnding);
}

}  // namespace
