// The run loops: the title's, the options', the records', the boot load and every screen's.
#include "games/krakel/menu/menu_run.h"

#include <algorithm>

#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/cutscene/clear_direction.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/cutscene/story_scenes.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menuarea.h"
#include "games/krakel/menu/kra_menubattle.h"
#include "games/krakel/menu/kra_menucha.h"
#include "games/krakel/menu/kra_menuchavs.h"
#include "games/krakel/menu/kra_menuchallenge.h"
#include "games/krakel/menu/kra_menuchallengeres.h"
#include "games/krakel/menu/kra_menucustom.h"
#include "games/krakel/menu/kra_menudata.h"
#include "games/krakel/menu/kra_menuitemselect.h"
#include "games/krakel/menu/kra_menuname.h"
#include "games/krakel/menu/kra_menuoption.h"
#include "games/krakel/menu/kra_menuresult.h"
#include "games/krakel/menu/kra_menusetante.h"
#include "games/krakel/menu/kra_menustage.h"
#include "games/krakel/menu/kra_menuvs.h"
#include "games/krakel/menu/kra_menuvsitem.h"
#include "games/krakel/menu/kra_menuvsrule.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_run_screen.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/menu/room_link.h"
#include "games/krakel/save/kra_mc.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kEndingMusic = 13;  // the music archive loaded around the ending
constexpr int kClearArchive = 27;  // the area-clear scene's archive and texture set

// One world frame before the title's Init and one after; the owner is given after.
void kra_menuTitleMain(kra_menu& menu) {
  kra_menuTitle title;
  gMenuServices.frame(menu);
  title.Init(menu, menu.GetTitleSelect(), menu.launchMode == kLaunchReturn);
  gMenuServices.frame(menu);
  title.SetOwner(menu.m_TextureId);
  // Through the menu base's two operations: its update reads the pad itself.
  vlib::vmenu& base = title;
  while (!title.m_Done && !gMenuServices.loopExit()) {
    MenuTextReset();
    base.Update();
    base.Draw();
    gMenuServices.frame(menu);
  }
  TitleDecide(menu, title.m_Decided != 0, title.m_Select);
  title.Term(menu);
}

void MenuFrame(void* menu) { gMenuServices.frame(*static_cast<kra_menu*>(menu)); }

void kra_menuStageMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuStage screen;
  screen.Init(menu.world, menu.GetChara(), MenuFrame, &menu);
  RunScreen(menu, screen, [&] { StageDecide(menu, screen.IsDecide() != 0, screen.GetStage()); });
}

void kra_menuEntryNameMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuNameEntry screen;
  screen.Init(menu.world, MenuFrame, &menu);
  RunScreen(menu, screen, [&] { NameEntryDecide(menu, screen.IsDecide() != 0); });
}

void kra_menuOptionMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuOption screen;
  screen.Init(menu.world, MenuFrame, &menu);
  RunScreen(menu, screen, [&] { OptionDecide(menu, screen.IsDecide() != 0, screen.GetSelect()); });
}

void kra_menuDataMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuData screen;
  screen.Init(menu.world, MenuFrame, &menu);
  RunScreen(menu, screen, [&] { DataDecide(menu, screen.IsDecide() != 0, screen.GetSelect()); });
}

// The game data from the Memory Stick; without a good save the game starts from the defaults. A
// "RETURN" start has had its first battle, whatever the save says.
// An ordinary start plays the opening movie before the save load; a return from another module
// goes straight to the load and the title.
void BootLoadMain(kra_menu& menu) {
  if (menu.launchMode != kLaunchReturn) kra_menuOpenMain(menu);
  if (KraStartLoad(menu.world) == 0) InitializeGameData();
  if (menu.launchMode == kLaunchReturn) SetFirstDirectDone();
  menu.SetState(kMenuTitle);
}
void kra_menuAreaMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuArea screen;
  screen.Init(menu.world, MenuFrame, &menu);
  RunScreen(menu, screen, [&] { AreaDecide(menu, screen.IsDecide() != 0, screen.GetSelect()); });
}
void kra_menuChaMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuCha screen;
  screen.Init(menu.world, menu.GetState() == kMenuChara2 ? 1 : 0, MenuFrame, &menu);
  RunScreen(menu, screen, [&] { CharaDecide(menu, screen.IsDecide() != 0, screen.GetMode(), screen.GetChara()); });
}
void kra_menuItemSelectMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuItemSelect screen;
  screen.Init(menu.world, menu.m_ChallengeMode, MenuFrame, &menu);
  RunScreen(menu, screen, [&] { ItemSelectDecide(menu, screen.IsDecide() != 0); });
}
// The challenge menu follows the result whatever was pressed.
void kra_menuChallengeResMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuChallengeRes screen;
  screen.SetMode(menu.m_ChallengeMode);
  screen.Init(menu.world, BtlSetupGetChara(0), MenuFrame, &menu);
  RunScreen(menu, screen, [&menu] { menu.SetState(kMenuChallenge); });
}
void kra_menuChallengeMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuChallenge screen;
  screen.Init(menu.world, MenuFrame, &menu);
  RunScreen(menu, screen, [&] { ChallengeDecide(menu, screen.IsDecide() != 0, screen.GetChoice()); });
}
// The versus result between the series' battles, with the battle, its winner and the cups in the
// log.
void kra_menuResultMain(kra_menu& menu, bool over, int winner) {
  MenuTextCreate();
  kra_menuResult screen;
  screen.Init(menu.world, over, winner, menu.m_BattleNum, MenuFrame, &menu);
  platform::logf("krakel: result battle %d winner %d cups %d", menu.m_BattleNum, winner, screen.m_CupNum);
  RunScreen(menu, screen, [] {});
}
// The open room's member blocks as the net port holds them; none without a link.
NetMembers RoomMembers() {
  NetMembers room;
  if (gRoomPort == nullptr) return room;
  room.count = gRoomPort->GetMemberCount();
  room.mine = gRoomPort->GetMyIndex();
  for (int i = 0; i < kNetMembersMax && i < room.count; ++i) room.block[i] = gRoomPort->MemberBlock(i);
  return room;
}
// The series ends with the net layer down, whichever way it ended.
void VsBattleMain(kra_menu& menu) {
  kra_menuBattleVsMain(menu, RoomMembers(), kra_menuResultMain);
  RoomLinkEnd();
}
// State 14: the room's rules, decided by the host on every console alike.
void kra_menuVsRuleMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuVsRule screen;
  screen.Init(menu.world, menu.GetNetRole(), menu.GetAnte(), MenuFrame, &menu);
  RunScreen(menu, screen, [&] { VsRuleDecide(menu, screen); });
}
// State 12: every member's lineup for the series' battles, chosen on each console.
void kra_menuChaVsMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuChaVs screen;
  screen.Init(menu.world, MenuFrame, &menu);
  RunScreen(menu, screen, [&] { ChaVsDecide(menu, screen); });
}
void kra_menuCustomMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuCustom screen;
  screen.SetOwner(menu.m_TextureId);
  screen.Init(menu.world, MenuFrame, &menu);
  RunScreen(menu, screen, [&] { CustomDecide(menu, screen.IsEnd() != 0, screen.GetWinCursor()); });
}
// A cutscene from its Init on, with its length in the log; then `next`.
template <typename Screen>
void RunCutscene(kra_menu& menu, Screen& screen, const char* name, int next) {
  screen.SetOwner(menu.m_TextureId);
  const int frames = RunFrames(menu, screen, vlibGetVcount());
  platform::logf("krakel: cutscene %s done after %d frames", name, frames);
  menu.SetState(next);
  screen.Term();
}
void kra_menuCreditMain(kra_menu& menu) {
  kra_menuCredit screen;
  screen.Init(menu.world);
  RunCutscene(menu, screen, "credit", kMenuBootLoad);
}
void kra_menuEndMain(kra_menu& menu) {
  KraMenuBgmArcLoad(menu, kEndingMusic);
  MenuLoadAllWait(menu);
  kra_menuEnd screen;
  screen.Init(menu.world);
  RunCutscene(menu, screen, "end", kMenuTitle);
  MenuBgmDrop();
  KraMenuBgmArcUnLoad(menu, kEndingMusic);
}
// State 5: the room's item settings, set by the host on every console alike.
void kra_menuVsItemMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuVsItem screen;
  screen.SetOwner(menu.m_TextureId);
  screen.Init(menu.world, menu.GetNetRole(), MenuFrame, &menu);
  RunScreen(menu, screen, [&] { VsItemDecide(menu, screen); });
}
}  // namespace

void KraMenuFirstStart(kra_menu& menu) {
  kra_menuOpenMain(menu);
  MenuFirstBattleRun(menu);
  if (menu.GetState() != kMenuTitle) gStoryScenes.prologue(menu);
}

void kra_menuOpenMain(kra_menu& menu) {
  kra_menuOpen screen;
  screen.Init(menu.world);
  RunCutscene(menu, screen, "open", kMenuTitle);
}

void kra_clearDirectionMain(kra_menu& menu, int hero, int final) {
  KraMenuDataLoad(menu, kClearArchive);
  KraMenuBgmArcLoad(menu, 0);
  KraMenuSeArcLoad(menu);
  MenuLoadAllWait(menu);
  CreateTexture(menu, kClearArchive);
  kra_clearDirection screen;
  screen.Init(menu.world, hero, final, MenuFrame, &menu);
  MenuSoundStart(menu, kMenuNoMusic);  // its music archive is loaded, but the scene plays only effects
  RunCutscene(menu, screen, final ? "clearfinal" : "clear", menu.GetState());
  MenuSoundEnd(menu);
  RemoveTexture(menu, kClearArchive);
  KraMenuBgmArcUnLoad(menu, 0);
  KraMenuDataUnLoad(menu, kClearArchive);
}

void TitleDecide(kra_menu& menu, bool decided, int code) {
  if (!decided) {
    menu.m_Exit = 1;
    return;
  }
  menu.SetTitleSelect(code);
  if (code >= 4 && code <= 6) menu.SetNetRole(-1);
  if (code == 7) menu.SetNetRole(1);
  if (code == 8) menu.SetNetRole(0);
  switch (code) {
    case 3: menu.m_Exit = 1, menu.m_Result = 0; break;
    case 4:
      if (IsNameEntryDone()) {
        menu.SetState(kMenuStory);
      } else {
        menu.SetReturnState(0);
        menu.SetState(kMenuNameEntry);
      }
      break;
    case 5: menu.SetState(kMenuChallenge); break;
    case 6: menu.SetState(kMenuOption); break;
    case 7: menu.SetState(kMenuEntryRule); break;
    case 8: menu.SetState(kMenuSearch); break;
    case 11: menu.m_Result = 1, menu.m_Exit = 1; break;
    default: break;
  }
}

void MenuLostRoom(kra_menu& menu, int launchMode) {
  menu.SetNetActive(0);
  menu.SetState(kMenuTitle);
  MenuTextReset();
  if (launchMode == kLaunchMultiPlay) menu.m_Exit = 1;
}

void StageDecide(kra_menu& menu, bool decided, int stage) {
  menu.SetStage(stage);
  if (decided) menu.SetState(kMenuStoryBattle);
  else menu.SetState(menu.GetChara() < 5 ? kMenuChara1 : kMenuChara2);
}

void CharaDecide(kra_menu& menu, bool decided, int mode, int position) {
  const bool story = menu.m_ChallengeMode == 4;
  if (decided) menu.SetChara(ChaCharacterId(mode, position));
  menu.SetState(decided ? (story ? kMenuStage : kMenuItemSelect) : (story ? kMenuStory : kMenuChallenge));
}

void ChallengeDecide(kra_menu& menu, bool decided, int choice) {
  constexpr int kMode[kChallengeChoices] = {0, 1, 2, 4};
  constexpr int kNext[kChallengeChoices] = {kMenuChara1, kMenuChara2, kMenuItemSelect, kMenuTitle};
  const int taken = decided && choice >= 0 && choice < kChallengeChoices ? choice : 3;
  menu.m_ChallengeMode = kMode[taken];
  menu.SetState(kNext[taken]);
}

void ItemSelectDecide(kra_menu& menu, bool decided) {
  if (decided) {
    menu.SetState(kMenuChallengeBattle);
    return;
  }
  // Back to the character select the challenge came through; the boss challenge (and any other
  // mode) leaves the challenge for its menu.
  if (menu.m_ChallengeMode == 0 || menu.m_ChallengeMode == 1) {
    menu.SetState(menu.m_ChallengeMode == 0 ? kMenuChara1 : kMenuChara2);
    return;
  }
  menu.SetState(kMenuChallenge);
  menu.m_ChallengeMode = 4;
}

void AreaDecide(kra_menu& menu, bool decided, int area) {
  menu.SetState(!decided ? kMenuTitle : area == 1 ? kMenuChara2 : kMenuChara1);
}

void NameEntryDecide(kra_menu& menu, bool decided) {
  if (decided) SetNameEntryDone(1);
  menu.SetState(menu.GetReturnState() == kMenuOption ? kMenuOption : decided ? kMenuStory : kMenuTitle);
}

void CustomDecide(kra_menu& menu, bool ended, int winCursor) {
  if (!ended || winCursor == 0) menu.SetState(kMenuOption);
}

void OptionDecide(kra_menu& menu, bool decided, int select) {
  if (!decided) {
    menu.SetState(kMenuTitle);
    return;
  }
  constexpr int kNext[5] = {kMenuData, kMenuNameEntry, kMenuCustom, -1, kMenuTitle};  // -1: stays
  if (select == 1) menu.SetReturnState(kMenuOption);
  if (select >= 0 && select < 5 && kNext[select] >= 0) menu.SetState(kNext[select]);
}

void DataDecide(kra_menu& menu, bool decided, int select) {
  menu.SetState(decided && select == kRecordsToCustom ? kMenuCustom : kMenuOption);
}

MenuRunLoop gMenuRunLoops[kMenuStates] = {
    kra_menuTitleMain,   nullptr,     kra_menuStageMain,   kra_menuEntryNameMain, kra_menuAreaMain,   kra_menuVsItemMain,      nullptr,
    nullptr,     kra_menuOptionMain,  kra_menuChaMain,   kra_menuChaMain,     nullptr,     kra_menuChaVsMain, kra_menuCustomMain,
    kra_menuVsRuleMain,  kra_menuSetAnteMain, kra_menuDataMain,    MenuStoryBattleRun, VsBattleMain, MenuChallengeBattleRun, kra_menuChallengeMain,
    nullptr,     kra_menuChallengeResMain, nullptr, nullptr,      kra_menuItemSelectMain, nullptr,     nullptr,
    BootLoadMain, nullptr,    nullptr,     kra_menuCreditMain,    kra_menuEndMain};
