// The reversi module: the application's scenes, the logo states 18 to 20, the engine's clock and
// books, and the module record.
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/system/rtc.h"
#include "table/engine/app/app.h"
#include "table/engine/scenes/card_intro.h"
#include "table/engine/scenes/card_title.h"
#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/korvex_books.h"
#include "table/reversi/reversi_config.h"
#include "table/reversi/reversi_play.h"

extern "C" const unsigned char kReversiPackage[];
extern "C" const unsigned int kReversiPackage_size;

namespace {

// The engine's clock: the real-time clock's tick in milliseconds.
uint64_t TickMilliseconds() {
  uint64_t tick = 0;
  sceRtcGetCurrentTick(&tick);
  return tick / 1000;
}

// The module opens with the logo.
int LogoStates(App* app, int state) { return RunLogoStates(app, state, "reversi"); }

const CardGameScenes kScenes = {
    kReversiPackage,
    kReversiPackage + kReversiPackage_size,
    &kReversiSave,
    [](App* app) -> TableScene* { return new TitleScene(app, kReversiLook.effects); },
    [](App* app) -> TableScene* { return new HelpScene(app, {0, 2}, "reversi"); },
    [](App* app, int mode) -> TableScene* { return new ReversiConfigScene(app, mode); },
    [](App* app) -> TableScene* { return new ReversiPlayScene(app); },
    CopyReversiSettings,
    LogoStates,
    [](TableScene* play) { static_cast<ReversiPlayScene*>(play)->OnInput(1); },
    []() -> PowerCallback* { return new ReversiPowerCallback; },
    kGoLogoState,
};

int ReversiMain(int, char**) {
  Korvex::SetClockSource(TickMilliseconds);
  if (!Korvex::InstallShippedBooks()) platform::logf("reversi: an opening book was refused");
  return CardGameMain(kScenes);
}

}  // namespace

const platform::ModuleRecord platformModule = {"tgReversi", 32, 0, 256 * 1024, ReversiMain};
