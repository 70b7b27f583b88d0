// A headless module that runs the action game's menu states from a first state until a stop state,
// for the tests of single screens: `--argument FIRST --argument STOP`, the last two arguments, or
// the last three with a room word: `room-host:N` opens a room and starts it with N members,
// `room-client` joins the first room heard (`room-host:N:A`, `room-client:A`: a room of ante word A), both through the battle's network start and before
// the first state, so that runs of the versus screens need not go through the room screens. The
// game data is loaded as a "RETURN" start loads it (the input script answers its dialogs); the net
// role is the one the title gives the state (host for the room rule and lobby, client for the room
// search); the item select and challenge result are in the first challenge. Each change of state
// and, at the end, the context are logged.
#include <cstdlib>
#include <cstring>

#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/room_link.h"
#include "games/krakel/room/room_run.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

namespace {

// The room of a room word, formed as the lobby would leave it: the link in game mode with every
// member, the context's net role, net-active flag and member count set. False when it failed.
bool FormRoom(kra_menu& menu, const char* word) {
  const bool host = std::strncmp(word, "room-host:", 10) == 0;
  const int members = host ? std::atoi(word + 10) : 0;
  const char* ante = std::strchr(word + (host ? 10 : 0), ':');  // `room-host:N:A`, `room-client:A`
  menu.m_Ante = ante != nullptr ? std::atoi(ante + 1) : 0;
  if (!RoomLinkStart(host, menu.m_Ante) || BtlNetEnterGame(members) != 0) return false;
  menu.m_NetRole = host ? 1 : 0;
  menu.m_NetActive = 1;
  menu.m_MemberNum = gRoomPort->GetMemberCount();
  platform::logf("krakel_menu_view: room formed members %d", menu.m_MemberNum);
  return true;
}

}  // namespace

int AppMain(int argc, char** argv) {
  const bool roomWord = argc >= 3 && std::strncmp(argv[argc - 1], "room-", 5) == 0;
  const int words = roomWord ? 3 : 2;
  if (argc < words) {
    platform::logf("krakel_menu_view: usage --argument FIRST --argument STOP [--argument room-host:N|room-client]");
    return 2;
  }
  const int first = std::atoi(argv[argc - words]), stop = std::atoi(argv[argc - words + 1]);
  vlibInitialize();
  RoomRunLoopsInstall();
  kra_menu* menu = KraMenuBegin(kLaunchReturn);
  kra_menuMain(*menu);  // the boot load
  menu->m_State = first;
  if (first == kMenuEntryRule || first == kMenuEntry) menu->m_NetRole = 1;
  if (first == kMenuSearch) menu->m_NetRole = 0;
  if (roomWord && !FormRoom(*menu, argv[argc - 1])) {
    platform::logf("krakel_menu_view: room not formed");
    menu->m_Exit = 1;
  }
  // The challenge's screens get the first challenge, as the challenge menu gives it.
  if (first == kMenuItemSelect || first == kMenuChallengeRes) menu->m_ChallengeMode = 0;
  while (menu->m_Exit == 0 && menu->m_State != stop) {
    const int from = menu->m_State;
    kra_menuMain(*menu);
    if (menu->m_State != from) platform::logf("krakel_menu_view: state %d -> %d", from, menu->m_State);
  }
  platform::logf("krakel_menu_view: character %d stage %d challenge %d ante %d members %d", menu->m_CharaNum,
                 menu->m_StageNum, menu->m_ChallengeMode, menu->m_Ante, menu->m_MemberNum);
  KraMenuEnd(menu);
  return 0;
}

const platform::ModuleRecord platformModule = {"krakel_menu_view", 64, 0x4000, 256 * 1024, vlibMain};
