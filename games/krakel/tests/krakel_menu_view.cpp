// A headless module that runs the action game's menu states from a first state until a stop state,
// for the tests of single screens: `--argument FIRST --argument STOP`, the last two arguments. The
// game data is loaded as a "RETURN" start loads it (the input script answers its dialogs); the net
// role is the one the title gives the state (host for the room rule and lobby, client for the room
// search); the item select and challenge result are in the first challenge. Each change of state
// and, at the end, the context are logged.
#include <cstdlib>

#include "engine/system/vlibsystem.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

int AppMain(int argc, char** argv) {
  if (argc < 2) {
    platform::logf("krakel_menu_view: usage --argument FIRST --argument STOP");
    return 2;
  }
  const int first = std::atoi(argv[argc - 2]), stop = std::atoi(argv[argc - 1]);
  vlibInitialize();
  kra_menu* menu = KraMenuBegin(kLaunchReturn);
  kra_menuMain(*menu);  // the boot load
  menu->m_State = first;
  if (first == kMenuEntryRule || first == kMenuEntry) menu->m_NetRole = 1;
  if (first == kMenuSearch) menu->m_NetRole = 0;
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
