// The daifugo module: the application's scenes, the logo states 18 to 20 and the module record.
#include "platform/kernel/module.h"
#include "table/daifugo/daifugo_config.h"
#include "table/daifugo/daifugo_play.h"
#include "table/engine/app/app.h"
#include "table/engine/scenes/card_intro.h"
#include "table/engine/scenes/card_title.h"

// Describes daifugo to the shared card-game frame. The table below gathers the package bounds, the
// scene factories and the settings copier, and the module's entry point hands it to CardGameMain,
// which runs the application with it.
extern "C" const unsigned char kDaifugoPackage[];
extern "C" const unsigned int kDaifugoPackage_size;

namespace {

// The module opens with the logo.
int LogoStates(App* app, int state) { return RunLogoStates(app, state, "daifugo"); }

// Filled by position, so the entries must keep the order of the fields in CardGameScenes. The
// package is given as a start and an end, the end being the start plus the linked size.
const CardGameScenes kScenes = {
    kDaifugoPackage,
    kDaifugoPackage + kDaifugoPackage_size,
    &kDaifugoSave,
    [](App* app) -> TableScene* { return new TitleScene(app, kDaifugoLook.effects); },
    [](App* app) -> TableScene* {
      return new HelpScene(app, {DaifugoConfigScene::kEffectCursor, DaifugoConfigScene::kEffectBack}, "daifugo");
    },
    [](App* app, int mode) -> TableScene* { return new DaifugoConfigScene(app, mode); },
    [](App* app) -> TableScene* { return new DaifugoPlayScene(app); },
    CopyDaifugoSettings,
    LogoStates,
    nullptr,
    nullptr,
    kGoLogoState,
};

int DaifugoMain(int, char**) { return CardGameMain(kScenes); }

}  // namespace

const platform::ModuleRecord platformModule = {"tgDaifugo", 32, 0, 256 * 1024, DaifugoMain};
