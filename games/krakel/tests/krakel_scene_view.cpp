// A headless module that runs one cutscene of the action game as the menu system runs it, with the
// menu system's own loads around it, on a new game's data: `--argument credit|open|end`. The
// cutscene logs its length; the ending's save dialog is answered by the input script.
#include <cstring>

#include "engine/system/vlibsystem.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_run.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

namespace {

// The menu state whose loads and run loop play the scene; -1 for the opening, which has no state
// of its own (the story's first start runs it).
int StateOf(const char* scene) {
  if (std::strcmp(scene, "credit") == 0) return kMenuCredit;
  if (std::strcmp(scene, "end") == 0) return kMenuEnding;
  if (std::strcmp(scene, "open") == 0) return -1;
  return -2;
}

}  // namespace

int AppMain(int argc, char** argv) {
  const int state = argc >= 1 ? StateOf(argv[argc - 1]) : -2;
  if (state == -2) {
    platform::logf("krakel_scene_view: usage --argument credit|open|end");
    return 2;
  }
  vlibInitialize();
  kra_menu* menu = KraMenuBegin(kLaunchNormal);
  if (state < 0) {
    KraMenuOpenMain(*menu);
  } else {
    menu->m_State = state;
    kra_menuMain(*menu);
  }
  platform::logf("krakel_scene_view: next state %d", menu->m_State);
  KraMenuEnd(menu);
  return 0;
}

const platform::ModuleRecord platformModule = {"krakel_scene_view", 64, 0x4000, 256 * 1024, vlibMain};
