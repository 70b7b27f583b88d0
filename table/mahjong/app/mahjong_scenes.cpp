// The module's scene factories.
#include "table/mahjong/app/mahjong_scenes.h"

#include "table/mahjong/app/mahjong_config.h"
#include "table/mahjong/app/mahjong_help.h"
#include "table/mahjong/app/mahjong_single.h"
#include "table/mahjong/app/mahjong_title.h"
#include "table/mahjong/game/round_link.h"

// The initialisers are positional and must keep the order MahjongScenes expects. The factories
// capture nothing and build a scene only when called; the two single-play ones differ only in the
// link they hand over.
MahjongScenes MahjongModuleScenes(const uint8_t* packageStart, const uint8_t* packageEnd) {
  return {packageStart,
          packageEnd,
          [](tg_App* app) -> scene_base* { return new tg_Title(app); },
          [](tg_App* app) -> scene_base* { return new tg_Help(app); },
          [](tg_App* app, int mode) -> scene_base* { return new tg_Config(app, mode); },
          [](tg_App* app) -> scene_base* { return new tg_Single(app); },
          [](tg_App* app) -> scene_base* {
            // The non-null link, owned by the scene from here on, is what makes it an ad-hoc game.
            return new tg_Single(app, std::make_unique<AdhocRoundLink>(app->GetAdhocManager()));
          }};
}
