// A headless module that runs one cutscene of the action game as the menu system runs it, with the
// menu system's own loads around it, on a new game's data:
// `--argument credit|open|end|prologue|return|returnall|clear|clearfinal [--argument HERO]`
// (hero 0..4, 0 when not given).
// The cutscene logs its length; the save dialogs are answered by the input script.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/system/vlibsystem.h"
#include "games/krakel/cutscene/transform_direction.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_run.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

namespace {

// The scenes without a menu state of their own, run by their run loops.
enum Scene { kOpen = -1, kClear = -3, kClearFinal = -4, kReturn = -5, kReturnAll = -6, kPrologue = -7, kUnknown = -2 };

// The menu state whose loads and run loop play the scene, or the scene.
int StateOf(const char* scene) {
  if (std::strcmp(scene, "credit") == 0) return kMenuCredit;
  if (std::strcmp(scene, "end") == 0) return kMenuEnding;
  if (std::strcmp(scene, "open") == 0) return kOpen;
  if (std::strcmp(scene, "clear") == 0) return kClear;
  if (std::strcmp(scene, "clearfinal") == 0) return kClearFinal;
  if (std::strcmp(scene, "prologue") == 0) return kPrologue;
  if (std::strcmp(scene, "return") == 0) return kReturn;
  if (std::strcmp(scene, "returnall") == 0) return kReturnAll;
  return kUnknown;
}

}  // namespace

int AppMain(int argc, char** argv) {
  // The hero, when given, follows the scene.
  const bool heroGiven = argc >= 2 && std::isdigit(static_cast<unsigned char>(argv[argc - 1][0]));
  const int state = argc >= 1 ? StateOf(argv[argc - (heroGiven ? 2 : 1)]) : kUnknown;
  const int hero = heroGiven ? std::atoi(argv[argc - 1]) : 0;
  if (state == kUnknown || hero > 4) {
    platform::logf(
        "krakel_scene_view: usage --argument credit|open|end|prologue|return|returnall|clear|clearfinal [--argument HERO]");
    return 2;
  }
  vlibInitialize();
  kra_menu* menu = KraMenuBegin(kLaunchNormal);
  if (state == kOpen) {
    kra_menuOpenMain(*menu);
  } else if (state <= kReturn) {
    KraTransformDirectionMain(*menu, hero, kReturn - state);  // kinds 0, 1 and 2
  } else if (state == kClear || state == kClearFinal) {
    kra_clearDirectionMain(*menu, hero, state == kClearFinal ? 1 : 0);
  } else {
    menu->m_State = state;
    kra_menuMain(*menu);
  }
  platform::logf("krakel_scene_view: next state %d", menu->m_State);
  KraMenuEnd(menu);
  return 0;
}

const platform::ModuleRecord platformModule = {"krakel_scene_view", 64, 0x4000, 256 * 1024, vlibMain};
