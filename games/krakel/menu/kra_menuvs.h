// The network versus series run from the menus: battles until a member has the rule's wins, the
// result screen between them, the series counted, the ante battle and its settlement, the save.
#pragma once

#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuante.h"

// The result screen between battles: whether the series is over and the battle's winner (-1 none).
using VsResultScreen = void (*)(kra_menu& menu, bool seriesOver, int winner);

// The save after a finished series, and whether the room's link reports an error; the Memory
// Stick's and the open room's unless a test scripts them.
struct VsServices {
  void (*autoSave)(kra_menu& menu);
  bool (*linkError)();
};
extern VsServices gVsServices;
// The save after a series: a layer on a new world for the saving plate, both gone afterwards.
void VsAutoSave(kra_menu& menu);
// The open room's link reports an error (or no link is up).
bool VsLinkError();

// The setup record for battle `battle` of the series (its lineup bytes wrap after the fifth) on
// game type `gameType`: rules from the context, one human slot per member. False, logged, when a
// member's block is absent or its character is outside 0..9.
bool VsSetupBattle(const kra_menu& menu, const NetMembers& room, int battle, int gameType);
// The versus stage's game type from member 0's block; false, logged, for a stage outside 0..14.
bool VsStageType(const NetMembers& room, int& gameType);
// Some member 0..members-1 has won `wins` battles.
bool VsSeriesOver(int members, int wins);

// State 18: plays the series of m_MemberNum members in `room`, showing `screen` after each battle,
// and sets m_State (and m_Exit for a "MULTI PLAY" start).
void kra_menuBattleVsMain(kra_menu& menu, const NetMembers& room, VsResultScreen screen);
