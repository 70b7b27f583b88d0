// The room screens' run loops and decisions; see room_run.h.
#include "games/krakel/room/room_run.h"

#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/menu_run_screen.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/room/kra_menuentry.h"
#include "games/krakel/room/kra_menuentryrule.h"
#include "games/krakel/room/kra_menusearch.h"
#include "platform/kernel/log.h"

namespace {

void Frame(void* menu) { gMenuServices.frame(*static_cast<kra_menu*>(menu)); }

void LeaveRoom(kra_menu& menu) {
  RoomLinkEnd();
  MenuLostRoom(menu, menu.launchMode);
}

void kra_menuEntryRuleMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuEntryRule screen;
  screen.Init(menu.world, Frame, &menu);
  RunScreen(menu, screen, [&] {
    RoomRuleDecide(menu, screen.IsDecide() != 0, screen.GetAnte());
    // A normal battle's lobby follows after two more world frames.
    if (screen.IsDecide() && screen.GetAnte() == 0) Frame(&menu), Frame(&menu);
  });
}

void kra_menuSearchMain(kra_menu& menu) {
  MenuTextCreate();
  kra_menuSearch screen;
  // Init must see the net flag before the next line sets it: with 1 it would skip RoomLinkStart.
  screen.Init(menu.world, menu.GetNetActive(), Frame, &menu);
  menu.SetNetActive(1);
  RunScreen(menu, screen, [&] { RoomSearchDecide(menu, screen); });
}

// The room lobby; a console that comes here offline opens the room as its host.
void kra_menuEntryMain(kra_menu& menu) {
  MenuTextCreate();
  // Role -1 becomes host here; a successful search has set 0, so a joined room keeps that role.
  if (menu.GetNetRole() == -1) menu.SetNetRole(1);
  kra_menuEntry screen;
  screen.Init(menu.world, menu.GetAnte(), menu.GetNetRole(), Frame, &menu);
  if (menu.GetNetRole() == 1) menu.SetNetActive(1);
  RunScreen(menu, screen, [&] { RoomEntryDecide(menu, screen); });
}

}  // namespace

void RoomRunLoopsInstall() {
  gMenuRunLoops[kMenuEntryRule] = kra_menuEntryRuleMain;
  gMenuRunLoops[kMenuEntry] = kra_menuEntryMain;
  gMenuRunLoops[kMenuSearch] = kra_menuSearchMain;
}

void RoomRuleDecide(kra_menu& menu, bool decided, int ante) {
  platform::logf("krakel: rule decide %d ante %d", decided ? 1 : 0, ante);
  if (!decided) {
    menu.SetState(kMenuTitle);
    return;
  }
  menu.SetState(kMenuEntry);
  menu.SetAnte(ante);
  menu.SetNetRole(1);
}

void RoomSearchDecide(kra_menu& menu, const kra_menuSearch& search) {
  // m_Decide alone is not enough: a press sets it before the join is answered, and the link can
  // still fail during the slide out.
  const bool joined = search.IsDecide() && !search.m_NoNet && !search.m_HostDown;
  if (search.m_NoNet) platform::logf("===== no net =====");
  if (search.m_HostDown) platform::logf("===== host down =====");
  platform::logf("krakel: search joined %d ante %d rooms %d", joined ? 1 : 0, search.GetRoom(), search.m_ListCount);
  if (!joined) {
    LeaveRoom(menu);
    return;
  }
  menu.SetState(kMenuEntry);
  menu.SetAnte(search.GetRoom());
  menu.SetNetRole(0);
  menu.SetNetActive(1);
}

// Game mode reached with two or more members goes on to the versus rule screen with the room's
// member count; every other end leaves the room.
void RoomEntryDecide(kra_menu& menu, const kra_menuEntry& lobby) {
  const bool started = lobby.IsDecide() && !lobby.m_HostDown && !lobby.m_NoNet && lobby.m_ExitReason != kRoomTimeOut &&
                       lobby.GetMemberNum() >= 2;
  if (lobby.m_NoNet) platform::logf("===== no net =====");
  if (lobby.m_HostDown) platform::logf("===== host down =====");
  platform::logf("krakel: lobby decide %d members %d reason %d", started ? 1 : 0, lobby.GetMemberNum(),
                 lobby.m_ExitReason);
  // Stored before the branch, so a lobby that did not start leaves its count too.
  menu.SetMemberNum(lobby.GetMemberNum());
  if (started) {
    menu.SetState(kMenuVsRule);
    return;
  }
  // Must come before LeaveRoom, which ends the link.
  if (lobby.m_Role != 1 && gRoomPort != nullptr) gRoomPort->CancelJoin();
  LeaveRoom(menu);
}
