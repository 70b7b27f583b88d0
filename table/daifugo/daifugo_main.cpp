// The daifugo module: the application's scenes, the logo states 18 to 20 and the module record.
#include <memory>

#include "platform/kernel/module.h"
#include "table/daifugo/daifugo_config.h"
#include "table/daifugo/daifugo_play.h"
#include "table/engine/app.h"
#include "table/engine/scenes/card_intro.h"
#include "table/engine/scenes/card_title.h"

extern "C" const unsigned char kDaifugoPackage[];
extern "C" const unsigned int kDaifugoPackage_size;

namespace {

enum LogoStates { kGoLogo = 18, kLogo = 19, kLogoEnded = 20 };

std::unique_ptr<LogoScene> gLogo;

// The module opens with the logo (18 builds it, 19 runs it); 20 deletes it and then does what the
// boot state does: the save data is loaded before the title.
int LogoStates(App* app, int state) {
  switch (state) {
    case kGoLogo:
      gLogo = std::make_unique<LogoScene>(app, "daifugo");
      app->SetState(kLogo);
      gLogo->Update();
      return 1;
    case kLogo:
      gLogo->Update();
      return 1;
    case kLogoEnded:
      gLogo.reset();
      app->SetState(App::kBootLoad);
      return app->Frame();
    default: return 0;
  }
}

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
    kGoLogo,
};

int DaifugoMain(int, char**) { return CardGameMain(kScenes); }

}  // namespace

const platform::ModuleRecord platformModule = {"tgDaifugo", 32, 0, 256 * 1024, DaifugoMain};
