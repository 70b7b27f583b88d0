// The darts settings until the setup pages exist.
#include "games/darts/darts_settings.h"

#include "games/darts/darts_game.h"
#include "games/framework/fwlog.h"
#include "games/framework/scenes.h"

void enterDartsSetupStandIn() {
  enterSetupSceneStub();
  dartsSettings = DartsSettings{.players = 1, .cpuMatch = 1, .rule = kRuleZeroOne, .comLevel = 2};
  fwLog("darts settings (fixed until the setup pages): players=1 rule=%d level=%d\n", dartsSettings.rule,
        dartsSettings.comLevel);
}
