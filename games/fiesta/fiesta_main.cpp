// The party tools module: AppMain after the engine's start-up runs the title and the tools on the
// engine host, registers the sound table the kit's cues play, and hands back to the launcher.
#include <cstdint>

#include "engine/kit/kitgame.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "games/fiesta/app/fiesta.h"
#include "games/fiesta/world/fiesta_world.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "sound/engine/vxsoundpsp.h"

int AppMain(int, char**) {
  vlibInitialize();
  // The generator starts where the start-up's timing left it: a headless run always at one place.
  vlibRandSeed(std::uint32_t(vlibGetVcount()));
  FiHost* host = fiesta::NewWorldHost();
  fiesta::Party party(host);
  kitGameTables tables;
  tables.soundEffects = party.seTable;
  tables.soundEffectCount = fiesta::kSeEntries;
  kitRegisterGame(&tables);
  fiesta::PartyMain(party);
  kitRegisterGame(nullptr);
  fiesta::DeleteWorldHost(host);
  for (int i = 0; i < 60; ++i) vlibWaitFrame();
  int banks = 0;  // what the module still holds, once the music's fade has let go
  for (const vlibSoundBank& bank : vlibSoundBanks)
    banks += bank.refCount > 0 ? 1 : 0;
  platform::logf("party vcount=%d banks loaded %d\n", vlibGetVcount(), banks);
  platform::logf("party vcount=%d hand-over\n", vlibGetVcount());
  vlibSoundTerminate();
  vlibReturnToLauncher();
  return 0;
}

const platform::ModuleRecord platformModule = {"fiesta", 64, 0x4000, 64 * 1024, vlibMain};
