// The koi-koi module: the engine's koi-koi application with the game's logo, configuration,
// game and network game scenes, and the module record.
#include "platform/kernel/module.h"
#include "table/engine/app/koikoi_app.h"
#include "table/koikoi/front/koikoi_config.h"
#include "table/koikoi/front/koikoi_logo.h"
#include "table/koikoi/game/koikoi_game.h"
#include "table/koikoi/net/koikoi_net_game.h"

extern "C" const unsigned char kKoikoiPackage[];
extern "C" const unsigned int kKoikoiPackage_size;

namespace {

const KoikoiScenes kScenes = {
    kKoikoiPackage,
    kKoikoiPackage + kKoikoiPackage_size,
    [](App* app, int mode) -> TableScene* { return new KoikoiConfig(app, mode); },
    [](App* app) -> TableScene* { return new SingleGame(app); },
    [](App* app) -> TableScene* {
      return new AdhocGame(app, std::make_unique<AdhocKoikoiLink>(app->GetAdhocManager()));
    },
    [](App* app) -> TableScene* { return new KoikoiLogo(app); },
};

int ModuleMain(int, char**) { return KoikoiMain(kScenes); }

}  // namespace

const platform::ModuleRecord platformModule = {"tgKoikoi", 32, 0, 256 * 1024, ModuleMain};
