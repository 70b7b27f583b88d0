// The battles the menus run and what their results lead to.
#include "games/krakel/menu/kra_menubattle.h"

#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/cutscene/story_scenes.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/log.h"

// Battles start through this pointer, from MenuRunBattle. A function put here must return the same
// result codes, because StoryNextState reads 0, 1 and 2 as the stage, the title and the character
// select.
int (*gMenuBattleMain)() = btl_main;

namespace {

constexpr int kFirstSetBits = 0x1f;     // stages 0..4
// Ten low bits, one for each of the ten stages StoryClearBits reads for a character of 5 or more.
// StoryClearOutcome tests for equality, so one missing stage earns nothing.
constexpr int kSecondSetBits = 0x3ff;   // stages 5..14
constexpr int kFirstBattleChara = 5;
constexpr int kFirstBattleType = 37;

// The menu's pictures and words leave the screen with it (the text pool outlives the world).
void MenuRemoveAllTextures(kra_menu& menu) {
  MenuTextReset();
  // A negative id marks an empty slot. Each slot is set to -1 once handled, so a second call
  // releases no texture twice.
  for (std::int32_t& id : menu.m_TextureId) {
    if (id >= 0) gMenuServices.textureRelease(id);
    id = -1;
  }
}

}  // namespace

// The setup record must be filled before the battle pointer is called, since the battle takes no
// arguments. Callers reset the setup and the battle globals first; doing that after these setters
// would risk losing the values.
int MenuRunBattle(int mode, int type, int chara) {
  BtlSetupSetMode(mode);
  BtlSetupSetGameType(type);
  BtlSetupSetChara(0, chara);
  platform::logf("krakel: battle mode %d type %d chara %d", mode, type, chara);
  const int result = gMenuBattleMain();
  BtlUnlockEntry();
  return result;
}

// Leaves menu.world null, so the caller has to make a new world before a scene or a menu can use
// it.
void MenuLeaveForBattle(kra_menu& menu, bool keepArchives) {
  MenuRemoveAllTextures(menu);
  if (menu.m_SeHandle != 0) KraMenuSeArcUnLoad(menu);
  if (!keepArchives) KraMenuDataAllUnLoad(menu);
  MenuWorldRelease(menu);
}

// A character outside 0..4, even a negative one, reads the second range: character 3 reads stages
// 0..4, character 7 stages 5..14.
int StoryClearBits(int chara) {
  const bool first = chara >= 0 && chara < 5;
  const int from = first ? 0 : 5, to = first ? 5 : 15;
  int bits = 0;
  for (int stage = from; stage < to; ++stage) bits |= GameDataIsStageClear(stage, chara);
  return bits;
}

// Only the battle that completes the set earns the outcome. For character 2, 15 to 31 transforms,
// 7 to 15 gives nothing, and 31 to 31 (a replay) gives nothing.
StoryOutcome StoryClearOutcome(int chara, int before, int after) {
  if (before == after) return kStoryNothing;
  if (chara >= 0 && chara < 5) return after == kFirstSetBits ? kStoryTransform : kStoryNothing;
  if (chara >= 5 && chara < 10) return after == kSecondSetBits ? kStorySecondSetClear : kStoryNothing;
  return kStoryNothing;
}

int StoryNextState(int result, int gameType) {
  switch (result) {
    case 0: return kMenuStage;
    case 1: return kMenuTitle;
    case 2: return gameType > 4 ? kMenuChara2 : kMenuChara1;
    default:
      platform::logf("krakel: battle result %d; the stage again", result);
      return kMenuStage;
  }
}

void MenuWorldRelease(kra_menu& menu) {
  // The global 2D layer is taken off while the world still exists; after the release the pointer
  // must not be used.
  RemoveToWorldGlobalV2D(menu.world);
  if (menu.world) vlibObjectRelease(menu.world);
  menu.world = nullptr;
}

// Overwrites menu.world without releasing it, so MenuWorldRelease has to come first.
void MenuWorldCreate(kra_menu& menu) {
  menu.world = new vlib::graphics::v3dWorld();
  menu.world->SetClearColor(0, 0, 0, 1);
  AddToWorldGlobalV2D(menu.world);
}

StoryOutcome kra_menuBattleMain(kra_menu& menu) {
  const int chara = menu.GetChara();
  BtlSetupReset();
  BtlInitGlobals();
  // Read before the battle, because the outcome is the difference between these bits and the ones
  // read again after it.
  const int before = StoryClearBits(chara);
  (chara < 5 ? menu.m_OldBtlFlag : menu.m_OldBtlFlagClear) = before;
  const int result = MenuRunBattle(kBtlModeStory, menu.GetStage(), chara);
  // The game type is asked for after the battle, so it is the one the setup holds then. Result 2
  // with type 7 gives kMenuChara2, with type 4 kMenuChara1.
  menu.SetState(StoryNextState(result, BtlSetupGetGameType()));
  return StoryClearOutcome(chara, before, StoryClearBits(chara));
}

void kra_menuFirstDirectMain(kra_menu& menu) {
  BtlSetupReset();
  BtlInitGlobals();
  const int result = MenuRunBattle(kBtlModeStory, kFirstBattleType, kFirstBattleChara);
  menu.SetState(StoryNextState(result, BtlSetupGetGameType()));
}

void kra_menuBattleChallengeMain(kra_menu& menu) {
  BtlSetupReset();
  switch (menu.m_ChallengeMode) {
    case 0: menu.m_ChallengeType = 15; break;
    case 1: menu.m_ChallengeType = 18; break;
    case 2: menu.m_ChallengeType = 14, menu.SetChara(5); break;
    default:
      // No challenge chosen: nothing to play, back to the title.
      platform::logf("krakel: no challenge mode %d", menu.m_ChallengeMode);
      menu.SetState(kMenuTitle);
      return;
  }
  menu.m_ChallengeCount = 0;
  // The chain of challenge stages runs inside the battle; one call plays it all.
  BtlInitGlobals();
  MenuRunBattle(kBtlModeChallenge, menu.m_ChallengeType, menu.GetChara());
  ++menu.m_ChallengeType;
  menu.SetState(kMenuChallengeRes);
}

void MenuStoryBattleRun(kra_menu& menu) {
  MenuLeaveForBattle(menu, false);
  const StoryOutcome outcome = kra_menuBattleMain(menu);
  // The scenes below are handed the menu, so the new world has to be there before they run.
  MenuWorldCreate(menu);
  if (outcome == kStoryTransform) {
    // The transformed hero plays on from the stage select.
    platform::logf("krakel: transformation chara %d all %d", menu.GetChara(), GameDataIsGroupClear(0));
    gStoryScenes.transform(menu, menu.GetChara(), GameDataIsGroupClear(0));
    // Only when the state is still the stage select after the scene: hero 2 becomes 7. If the
    // battle's result led to the title or the character select, the character stays as it was.
    if (menu.GetState() == kMenuStage) menu.SetChara(menu.GetChara() + 5);
  } else if (outcome == kStorySecondSetClear) {
    platform::logf("krakel: area clear chara %d", menu.GetChara() - 5);
    gStoryScenes.clear(menu, menu.GetChara() - 5, GameDataIsGroupClear(1));
    // Overrides the state the battle's result chose, and so must come after the scene.
    if (GameDataIsGroupClear(1)) menu.SetState(kMenuEnding);
  }
}

void MenuChallengeBattleRun(kra_menu& menu) {
  MenuLeaveForBattle(menu, true);
  kra_menuBattleChallengeMain(menu);
  MenuWorldCreate(menu);
}

void MenuFirstBattleRun(kra_menu& menu) {
  MenuLeaveForBattle(menu, false);
  kra_menuFirstDirectMain(menu);
  MenuWorldCreate(menu);
}
