// State 4, the story's start, with recording engine services and a stand-in area select: the area
// select runs with its archive, music and pictures (the title header's sheet among them) and
// releases them; a story's first start runs the first battle, and the area select after it unless
// the battle led back to the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/cutscene/story_scenes.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menubattle.h"

namespace {

struct Recorder {
  std::map<std::string, int> loads;           // archives by name, how often
  std::map<std::uint32_t, std::string> live;  // handles not unloaded
  std::uint32_t next = 1;
  std::map<std::string, int> textures;  // live pictures by registry name, and their index
  std::map<std::string, int> banks;     // live sound banks by name
  std::vector<std::string> played;      // music and scenes in their order
  int battleResult = 0;
  // What the area select found when it ran; -1 it did not run.
  int areaRuns = 0;
  std::vector<int> areaTextures;  // m_TextureId[k - 1] of textures 1..7
  bool areaMusic = false, areaEffects = false;
} rec;

std::string BankName(std::int32_t bank) {
  for (const auto& [name, index] : rec.banks)
    if (index == bank) return name;
  return "?";
}

void StandInArea(kra_menu& menu) {
  ++rec.areaRuns;
  rec.areaTextures.assign(menu.m_TextureId, menu.m_TextureId + 7);
  rec.areaMusic = MenuObjectTable.bgm >= 0 && BankName(MenuObjectTable.bgm) == "krbg02";
  rec.areaEffects = MenuObjectTable.se[3] >= 0;
  menu.m_State = kMenuChara1;
}

int ScriptedBattle() {
  rec.played.push_back("battle");
  return rec.battleResult;
}

class StoryStart : public testing::Test {
 protected:
  void SetUp() override {
    rec = Recorder{};
    saved_ = {gMenuServices, gMenuBattleMain, gStoryScenes, gCutsceneServices, gMenuRunLoops[kMenuStory]};
    gMenuServices.dataLoad = [](const char* name) {
      ++rec.loads[name];
      rec.live[rec.next] = name;
      return rec.next++;
    };
    gMenuServices.dataUnload = [](std::uint32_t h) { EXPECT_EQ(rec.live.erase(h), 1u) << "unloaded twice"; };
    gMenuServices.dataStatus = [](std::uint32_t) { return 0; };
    gMenuServices.textureLoad = [](const char* name, const char*, const char*) {
      const int index = 100 + int(rec.textures.size());
      rec.textures[name] = index;
      return index;
    };
    gMenuServices.textureRelease = [](std::int32_t index) {
      std::erase_if(rec.textures, [index](const auto& t) { return t.second == index; });
    };
    gMenuServices.frame = [](kra_menu&) {};
    gMenuServices.loopExit = [] { return 0; };
    gMenuServices.soundLoadBank = [](const char* name) {
      const std::int32_t index = std::int32_t(rec.banks.size()) + 1;
      rec.banks[name] = index;
      return index;
    };
    gMenuServices.soundReleaseBank = [](std::int32_t bank) {
      std::erase_if(rec.banks, [bank](const auto& b) { return b.second == bank; });
    };
    gMenuServices.soundPlay = [](std::int32_t bank, int music) {
      if (music) rec.played.push_back("music " + BankName(bank));
      return 0;
    };
    gMenuServices.soundStopEffects = [] {};
    gMenuServices.soundStopMusic = [] {};
    gMenuBattleMain = ScriptedBattle;
    gStoryScenes = {[](kra_menu&) { rec.played.push_back("prologue"); }, [](kra_menu&, int, int) {},
                    [](kra_menu&, int, int) {}};
    // The opening movie: none playing, so it ends at once.
    gCutsceneServices = {[](const char*, bool) {}, [] { return false; }, [] {}, [](vlib::graphics::v3dWorld*) {}};
    gMenuRunLoops[kMenuStory] = StandInArea;
    BtlSetupAlloc();
    InitializeGameData();
  }
  void TearDown() override {
    BtlSetupFree();
    gMenuServices = saved_.menu;
    gMenuBattleMain = saved_.battle;
    gStoryScenes = saved_.scenes;
    gCutsceneServices = saved_.cutscene;
    gMenuRunLoops[kMenuStory] = saved_.area;
  }

  struct {
    MenuServices menu;
    int (*battle)();
    StoryScenes scenes;
    CutsceneServices cutscene;
    MenuRunLoop area;
  } saved_{};
};

// The area select runs with its archive (and the shared back model), the menu music archive of
// "krbg02", the effect banks, and pictures 1, 2 and 4 (the header's and guide bar's sheet, the digits
// and icons, the choice box); all but the back model are gone afterwards.
TEST_F(StoryStart, AreaSelectRunsWithItsLoads) {
  SetFirstDirectDone();
  kra_menu menu;
  menu.m_State = kMenuStory;
  kra_menuMain(menu);
  EXPECT_EQ(rec.areaRuns, 1);
  EXPECT_EQ(menu.m_State, kMenuChara1) << "the area select's decision stands";
  EXPECT_EQ(rec.loads["menuAreapsp.arc"], 1);
  EXPECT_EQ(rec.loads["menuBackModelpsp.arc"], 1);
  EXPECT_EQ(rec.loads["menuSound02.arc"], 1);
  EXPECT_EQ(rec.loads["menuSe.arc"], 1);
  for (int k = 1; k <= 7; ++k) {
    const bool inSet = k == 1 || k == 2 || k == 4;
    EXPECT_EQ(rec.areaTextures[k - 1] >= 0, inSet) << "texture " << k << " while the area select ran";
  }
  EXPECT_TRUE(rec.areaMusic) << "krbg02 in the music slot";
  EXPECT_TRUE(rec.areaEffects) << "the effect banks loaded";
  EXPECT_EQ(rec.played, std::vector<std::string>{"music krbg02"});
  EXPECT_TRUE(rec.textures.empty());
  EXPECT_TRUE(rec.banks.empty());
  for (int k = 0; k < kMenuTextures; ++k) EXPECT_EQ(menu.m_TextureId[k], -1) << k + 1;
  std::vector<std::string> kept;
  for (const auto& [handle, name] : rec.live) kept.push_back(name);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"menuBackModelpsp.arc", "menuSe.arc"}))
      << "only the shared back model and the effect archive stay, as after every standard state";
}

// A first start: the first battle; lost, the title follows without the area select; won (or with
// the character select next), the prologue and then the area select, in the same state.
TEST_F(StoryStart, FirstStartLeadsToTheAreaSelectUnlessTheTitle) {
  const struct {
    int result;
    std::vector<std::string> played;
    int areaRuns, state;
  } cases[] = {
      {1, {"battle"}, 0, kMenuTitle},
      {0, {"battle", "prologue", "music krbg02"}, 1, kMenuChara1},
      {2, {"battle", "prologue", "music krbg02"}, 1, kMenuChara1},
  };
  for (const auto& c : cases) {
    InitializeGameData();
    rec.played.clear(), rec.areaRuns = 0, rec.loads.clear();
    rec.battleResult = c.result;
    kra_menu menu;
    menu.m_State = kMenuStory;
    kra_menuMain(menu);
    EXPECT_EQ(rec.played, c.played) << "result " << c.result;
    EXPECT_EQ(rec.areaRuns, c.areaRuns) << "result " << c.result;
    EXPECT_EQ(menu.m_State, c.state) << "result " << c.result;
    EXPECT_EQ(rec.loads["menuAreapsp.arc"], c.areaRuns) << "result " << c.result;
    KraMenuDataAllUnLoad(menu);
  }
}

}  // namespace
