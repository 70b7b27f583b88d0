// The network versus series.
#include "games/krakel/menu/kra_menuvs.h"

#include <cstdio>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menubattle.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/room_link.h"
#include "games/krakel/save/kra_mc.h"
#include "platform/kernel/log.h"

VsServices gVsServices = {VsAutoSave, VsLinkError};

namespace {

constexpr int kVsStageType = 21;   // game type of versus stage 0
constexpr int kVsStages = 15;
constexpr int kAnteType = 36;
constexpr int kCharacters = 10;
constexpr int kSeriesColumns = 5;  // battles of the win table and of a lineup
constexpr int kSettleFrames = 4;   // world frames around the save's layer

// The winner bits of the battle into the win table; the last winning slot, -1 none.
int CountWins(int battle) {
  for (int slot = 0; slot < kBtlResultSlots; ++slot)
    if (BtlSetupIsWinner(slot)) VsAddWin(slot, battle);
  return BattleLastWinner();
}

// The members' blocks go out every frame of the result screen, whose ready bytes end it on every
// console; resends still counting down from the battle's end are dropped.
void ResultSendOn() {
  if (gRoomPort == nullptr) return;
  if (gRoomPort->GameReady() == 1) gRoomPort->SetResendCountdown(0);
  gRoomPort->SetGameReadyWord(1);
}

// The result screen on a world of its own with its archive, music and sound effects; all gone
// again before the next battle.
void ShowResult(kra_menu& menu, VsResultScreen screen, bool over, int winner) {
  MenuWorldCreate(menu);
  ResultSendOn();
  KraMenuDataLoad(menu, 20);
  KraMenuBgmArcLoad(menu, 2);
  KraMenuSeArcLoad(menu);
  MenuLoadAllWait(menu);
  CreateTexture(menu, 20);
  screen(menu, over, winner);
  RemoveTexture(menu, 20);
  KraMenuBgmArcUnLoad(menu, 2);
  KraMenuDataUnLoad(menu, 20);
  MenuLeaveForBattle(menu, true);
}

// How a series ended: decided with the room still up, decided as the link went (the last result
// was shown, so the series counts, but no ante battle can follow), or broken off before a decision.
enum class SeriesEnd { kDecided, kDecidedLinkLost, kBrokenOff };

// Battles until a member has the rule's wins.
SeriesEnd PlaySeries(kra_menu& menu, const NetMembers& room, VsResultScreen screen) {
  for (;;) {
    int type = 0;
    if (!VsStageType(room, type) || !VsSetupBattle(menu, room, menu.m_BattleNum, type)) return SeriesEnd::kBrokenOff;
    menu.SetStage(type);
    const int result = MenuRunBattle(kBtlModeVersus, type, BtlSetupGetChara(0));
    const int winner = CountWins(menu.m_BattleNum);
    if (result == -1) return SeriesEnd::kBrokenOff;
    const bool over = VsSeriesOver(menu.GetMemberNum(), menu.GetRuleValue());
    ShowResult(menu, screen, over, winner);
    ++menu.m_BattleNum;
    // The link may have gone while the result was shown: the series ends there.
    if (menu.GetNetRole() != -1 && gVsServices.linkError()) {
      platform::logf("krakel: versus link lost after battle %d", menu.m_BattleNum - 1);
      return over ? SeriesEnd::kDecidedLinkLost : SeriesEnd::kBrokenOff;
    }
    if (over) return SeriesEnd::kDecided;
    if (menu.m_BattleNum >= kSeriesColumns) menu.m_BattleNum = 0;
  }
}

// The wager's battle with the last battle's characters, then the settlement.
void AnteBattle(kra_menu& menu, const NetMembers& room) {
  const int battle = menu.m_BattleNum - 1;
  int draw = 0;
  if (!VsSetupBattle(menu, room, battle, kAnteType) || !NetMemberByte(room, 0, kNetBlockDraw, draw)) return;
  BtlSetupSetAnteRand(draw);
  MenuRunBattle(kBtlModeVersus, kAnteType, BtlSetupGetChara(0));
  CountWins(battle);
  AnteExec(room);
}

}  // namespace

bool VsLinkError() { return gRoomPort == nullptr || gRoomPort->Error() != 0; }

void VsAutoSave(kra_menu& menu) {
  MenuWorldCreate(menu);
  auto* layer = new vlib::graphics::v2dBase();
  menu.world->AddFrame(layer);
  layer->ClearSprites();
  KraStartAutoSave(menu.world, layer);
  menu.world->RemoveFrame(layer);
  for (int f = 0; f < kSettleFrames; ++f) gMenuServices.frame(menu);
  vlibObjectRelease(layer);
  for (int f = 0; f < kSettleFrames; ++f) gMenuServices.frame(menu);
  MenuWorldRelease(menu);
}

bool VsStageType(const NetMembers& room, int& gameType) {
  int stage = -1;
  if (!NetMemberByte(room, 0, kNetBlockStage, stage) || stage < 0 || stage >= kVsStages) {
    platform::logf("krakel: versus stage %d refused", stage);
    return false;
  }
  gameType = stage + kVsStageType;
  return true;
}

bool VsSetupBattle(const kra_menu& menu, const NetMembers& room, int battle, int gameType) {
  BtlInitGlobals();
  BtlSetupSetMode(kBtlModeVersus);
  BtlSetupSetWinLimit(menu.GetVsWinRule());
  BtlSetupSetGameType(gameType);
  BtlSetupSetTimeIndex(menu.GetRuleTime());
  BtlSetupSetStartShuffle(menu.GetRuleShuffle());
  BtlSetupSetPbRule(menu.GetRulePressure());
  BtlSetupSetRevenantRule(menu.GetRuleRevenant());
  for (int slot = 0; slot < kBtlResultSlots; ++slot) BtlSetupSetKind(slot, 0);
  const int column = (battle % kSeriesColumns + kSeriesColumns) % kSeriesColumns;
  for (int member = 0; member < menu.GetMemberNum(); ++member) {
    int chara = -1;
    if (!NetMemberByte(room, member, kNetBlockLineup + column, chara) || chara < 0 || chara >= kCharacters) {
      platform::logf("krakel: versus member %d character %d refused", member, chara);
      return false;
    }
    BtlSetupSetChara(member, chara);
    BtlSetupSetKind(member, 1);
  }
  // What the battle's setup record now holds for every member, as the battle will read it.
  char line[64] = "";
  for (int member = 0, at = 0; member < menu.GetMemberNum() && member < kNetMembersMax; ++member)
    at += std::snprintf(line + at, sizeof line - std::size_t(at), " %d", BtlSetupGetChara(member));
  platform::logf("krakel: versus battle %d charas%s", battle, line);
  return true;
}

bool VsSeriesOver(int members, int wins) {
  for (int member = 0; member < members && member < kNetMembersMax; ++member) {
    int total = 0;
    for (int battle = 0; battle < kSeriesColumns; ++battle) total += VsGetWinCount(member, battle);
    if (total >= wins) return true;
  }
  return false;
}

void kra_menuBattleVsMain(kra_menu& menu, const NetMembers& room, VsResultScreen screen) {
  MenuLeaveForBattle(menu, true);
  BtlPsClearGlobals();
  VsClearWins();
  menu.m_BattleNum = 0;
  const SeriesEnd end = PlaySeries(menu, room, screen);
  if (end != SeriesEnd::kBrokenOff) {
    GameDataCountVsResult(BtlSetupIsWinner(room.mine) ? 0 : 1);
    if (end == SeriesEnd::kDecided && menu.GetAnte() != 0) AnteBattle(menu, room);
  } else {
    platform::logf("krakel: versus series broken off in battle %d", menu.m_BattleNum);
  }
  menu.m_BattleNum = 0;
  // A decided series is saved, also when the link went over its last result; a "MULTI PLAY"
  // start never saves: the launcher is next.
  if (end != SeriesEnd::kBrokenOff && menu.launchMode != kLaunchMultiPlay) gVsServices.autoSave(menu);
  MenuLostRoom(menu, menu.launchMode);
  MenuWorldCreate(menu);
}
