// The battle shell: its world, the archive wait and the battle loop.
#include "games/card/app/card_shell.h"

#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/system/vlibsystem.h"
#include "games/card/hud/card_hud.h"
#include "games/card/play/card_battle.h"
#include "games/card/play/card_record.h"
#include "games/card/sound/card_sound.h"
#include "games/card/world/card_world.h"
#include "games/framework/app/battlebanks.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/scene/scenes.h"

using vlib::graphics::v3dWorld;

namespace {

// Runs one card battle inside a world of its own. card_btlMenu creates gWorld, BtlMenu puts
// loading and unloading around the battle, and RunBattle loops until the battle finishes or the
// program is asked to exit. cardShellFrame is handed to the loaders and the archive wait as their
// frame step, so gWorld has to exist before they run.
constexpr int kShellFrames = 30;
constexpr const char* kArchive = "card_psp.arc";

v3dWorld* gWorld = nullptr;

bool LoopExit() { return vlibGetLoopExit() != 0; }

void Frames(int count) {
  for (int i = 0; i < count && !LoopExit(); ++i) cardShellFrame();
}

struct card_btl {
  std::int32_t rule = 0;
  vlibDataHandle archive = 0;
};

void DataLoad(card_btl* shell) {
  vlibSetDataDir(kCardDataDir);
  // Handle 0 means not loaded: a second call keeps the archive already held, and DataUnLoad sets
  // the handle back to 0.
  if (shell->archive == 0) shell->archive = vlibDataLoad(kArchive, 0);
}

void DataUnLoad(card_btl* shell) {
  vlibSetDataDir(kCardDataDir);
  if (shell->archive != 0) vlibDataUnload(shell->archive);
  shell->archive = 0;
}

// A failed archive is logged and the battle skipped: the shell goes back to the setup screens (a
// wait for the ready status alone would never end).
bool WaitData(const card_btl& shell) {
  const FwDataWait wait = fwBattleWaitData(shell.archive, cardShellFrame);
  if (wait == FwDataWait::Failed) fwLog("card: cannot load %s%s, back to the setup screens\n", kCardDataDir, kArchive);
  return wait == FwDataWait::Ready;
}

void RunBattle(std::int32_t rule) {
  CardWorldHost host(gWorld);
  card_btlMain battle;
  host.Build(cardDecodeRules(rule).PerPlayer());
  CardMenuBgmLoad(0, cardShellFrame);
  battle.Init(&host, rule);
  host.SetOpeningCamera();
  host.SetWorldLight();
  playMenuBgm();
  fwLog("vcount=%d card: battle starts\n", vlibGetVcount());
  while (battle.finished == 0 && !LoopExit()) {
    // Rules first, then the overlay, then the world's step, so the frame is drawn from the state
    // just computed.
    battle.Update();
    cardDrawHud(battle, &host);
    host.StepFrame();
  }
  fwLog("vcount=%d card: battle ends, counters wins %d losses %d draws %d\n", vlibGetVcount(), cardRecordCount(kCardWins),
        cardRecordCount(kCardLosses), cardRecordCount(kCardDraws));
  host.Term();
}

void BtlMenu(card_btl* shell) {
  Frames(kShellFrames);
  DataLoad(shell);
  if (WaitData(*shell) && !LoopExit()) {
    CardMenuSeLoadAll(cardShellFrame);
    if (!LoopExit()) RunBattle(shell->rule);
  }
  // Also reached after a failed archive or an early exit, when the sounds may not have been
  // loaded; DataUnLoad covers its own case by testing the handle.
  CardMenuSeUnLoadAll(cardShellFrame);
  DataUnLoad(shell);
  Frames(kShellFrames);
}

}  // namespace

void cardShellFrame() {
  if (gWorld == nullptr) return;
  gWorld->IsSkipped();
  gWorld->Step();
}

void card_btlMenu(std::int32_t ruleWord) {
  card_btl shell;
  shell.rule = ruleWord;
  gWorld = new v3dWorld();
  gWorld->SetClearColor(0, 0, 0, 0);
  BtlMenu(&shell);
  vlibObjectRelease(gWorld);
  // With null here, cardShellFrame returns at once instead of stepping a released world.
  gWorld = nullptr;
}
