// A small test game on the framework, built once per shell form (FW_FORM 0 full, 1 short, 2
// battle hand-off), with a stub play unit and a stub battle; each form shows one game's setup pages. It runs headless from a
// fixture disc written by the placeholder-sheet tool; its log tells the runner what happened.
#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "games/framework/tests/fw_fixture_sheet.h"
#include "platform/kernel/module.h"

#include <vector>

#ifndef FW_FORM
#error FW_FORM selects the shell form
#endif

namespace {

// Supplies the module record through which the framework runs a stub game whose form is fixed at
// compile time. FW_FORM becomes kShell, and the machine form, the setup pages, the sound hooks and
// several record flags follow from it. Control comes in through the hooks: InitUnits prepares the
// sheet, pages and settings, and PLsetMode fills the current scene record with the play callbacks.
// Those callbacks share gameLoop with the framework and move its state and next scene on. Other
// hooks mostly write log lines that mark how far a run has come.
constexpr FwShell kShell = FwShell(FW_FORM);
constexpr const char* kDir = fwtest::kFixtureDir;
constexpr int kBattleFrames = 30;  // frames the stub battle waits


std::uint32_t Pressed() { return kitPadRecords[0].pressed; }

// The block form's ranking: a best table whose newest entry is row 2 (with out-of-range values in
// row 4), and a day's table without a newest entry.
void FixtureRanking() {
  FwRankTable& r = gameSettings.block.ranking;
  r.best[0] = {{123456, 4, 75}};
  r.best[1] = {{98765, 2, 130}};
  r.best[2] = {{5000, 0, 59}};
  r.best[3] = {{-7, 1000, 999999}};
  // A zero-based index: 1 marks the 98765 row, the second of the table. The day's table uses -1
  // for no newest entry.
  r.newestBest = 1;
  r.today[0] = {{777, 9, 61}};
  r.newestToday = -1;
}

// Each form shows one game's setup pages: darts (full), block (short), ninja (battle).
void InitUnits() {
  kitRegisterGame(&fwtest::fixtureSheetTables());
  fwSetupSelect(kShell == FwShell::Full ? &fwSetupDarts : kShell == FwShell::Short ? &fwSetupBlock : &fwSetupVeil);
  initSettings();
  // Comes after initSettings, so nothing that call writes to gameSettings can replace the fixture
  // rows.
  if (kShell == FwShell::Short) FixtureRanking();
  fwLog("fw_shell: scene units initialised\n");
}

// ---- Stub play unit ----------------------------------------------------------------------------

void PlaySubMenu() { gameLoop.state = kStateStart; }
void PlayStart() { initGame(); }
void PlayRun() {
  if (Pressed() & kPadCross) {
    // The target scene is set before the exit begins, so the leave already knows where it goes.
    gameLoop.nextScene = kSceneTitle;
    enterExitMode();
  }
}
void PlayDraw() {
  const kitLabel label{240, 120, 16, 16};
  kitDrawLabel(&label, kitWhite, "PLAY", 0);
}
// Rebuilds the current scene record for play. The record is cleared first, so no callback of an
// earlier scene stays in a slot that isn't refilled. The twelve-slot machine gets separate
// sub-menu, start and run steps; the six-slot one gets PlayRun as its single step, so PlaySubMenu
// and PlayStart aren't installed there.
void PLsetMode() {
  const DartsSettings& d = gameSettings.darts;
  fwLog("fw_shell: play set up, players %d, rule %d, level %d\n", d.players, d.rule, d.comLevel);
  GameSceneRecord* r = gameLoop.record;
  fwClearRecord(r);
  if (fwModule().machine.form == FwMachine::Twelve) {
    r->slot[kSlotSubMenu] = PlaySubMenu, r->slot[kSlotStart] = PlayStart, r->slot[kSlotRun] = PlayRun;
    r->slot[kSlotDrawSecond12] = PlayDraw;
  } else {
    r->slot[kSlotStep6] = PlayRun, r->slot[kSlotDrawSecond6] = PlayDraw;
  }
}

// ---- Hooks that report to the log --------------------------------------------------------------

void LightUpdate() {
  // All three conditions must hold: leaving, fade counter at zero, and the exit scene next. A
  // return from play to the title therefore logs nothing here.
  if (gameLoop.state == kStateLeave && gameLoop.fadeCounter == 0 && gameLoop.nextScene == fwExitScene())
    fwLog("fw_shell: leaving for the exit at vcount %d\n", vlibGetVcount());
}
// Logs the same counter as LightUpdate, so the two lines show how many vcounts lie between leaving
// and the release.
void ModelRelease() { fwLog("fw_shell: models released at vcount %d\n", vlibGetVcount()); }
void Battle() {
  fwLog("fw_shell: battle starts, world %s\n", fwWorld == nullptr ? "destroyed" : "alive");
  // Blocks inside the hook for all 30 frames; the battle is over when this one call returns.
  for (int i = 0; i < kBattleFrames; ++i) vlibWaitFrame();
  fwLog("fw_shell: battle ends\n");
}
void MenuSound() {
  BgmLoadAll();
  SeLoadAll();
  fwLog("fw_shell: menu sounds loaded\n");
}
void MenuSoundRelease() {
  SeUnLoadAll();
  BgmUnLoadAll();
}
void SaveLoad() { fwLog("fw_shell: save data loaded\n"); }

// The length 18 is repeated in the module record's sound field, so the two must change together.
const char* const kSe[18] = {"dtse01", "dtse02", "dtse03", "dtse04", "dtse05", "dtse06", "dtse07", "dtse08", "dtse09",
                             "dtse10", "dtse11", "dtse12", "dtse13", "dtse14", "dtse15", "dtse16", "dtse17", "dtse18"};
const char* const kBgm[4] = {"dtbgm01", "dtse04", "dtse03", "dtse05"};

// Each entry holds its text lines, their count and a flag. The count must match the strings given,
// as the 3 of the first entry does. The flag is true on just the entries whose text says the key
// is unused.
const FwControlPanel kControls[10] = {
    {{"上下  カーソルの決定", "左右  カーソルの決定", "      ダーツを投げる"}, 3, false},
    {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true},
    {{"ポーズメニューの表示"}, 1, false}, {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true},
    {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true}};

constexpr FwMachine kMachine = kShell == FwShell::Full    ? FwMachine::Twelve
                               : kShell == FwShell::Short ? FwMachine::SixExit7
                                                          : FwMachine::SixExit6;

FwHooks Hooks() {
  FwHooks h;
  h.initUnits = InitUnits;
  h.playSetup = PLsetMode;
  h.modelRelease = ModelRelease;
  h.sceneLight = LightUpdate;
  if (kShell == FwShell::Battle) {
    h.battle = Battle, h.menuSound = MenuSound, h.menuSoundRelease = MenuSoundRelease;
  } else {
    h.seLoad = SeLoadAll, h.seUnload = SeUnLoadAll, h.bgmLoad = BgmLoadAll, h.bgmUnload = BgmUnLoadAll;
  }
  // Replaces three of the hooks set just above; bgmLoad stays BgmLoadAll.
  if (kShell == FwShell::Short) h.saveLoad = SaveLoad, h.seLoad = SeLoadAllBs, h.seUnload = SeUnLoadAllBs, h.bgmUnload = unloadBgm;
  return h;
}

}  // namespace

// Designated initialisers must keep the order in which FwModule declares its members. As an
// example, FW_FORM 1 gives SixExit7 with silent logs, and turns on playLeavesAtOnce, clockSeed,
// captureToggle and seOnce, while frameRand and kitRepeat stay off.
const FwModule fwModuleRecord = {
    .name = "pspfwshell",
    .shell = kShell,
    .machine = {.form = kMachine, .playLeavesAtOnce = kShell != FwShell::Battle,
                .logs = kShell == FwShell::Full ? FwMachineRules::Darts
                        : kShell == FwShell::Battle ? FwMachineRules::Veil : FwMachineRules::Silent},
    .dataDir = kDir,
    .soundDir = kDir,
    .startLog = "------ pspfwshell start -------\n",
    .endLog = "------ pspfwshell end -------\n",
    .returnLog = "return pspfwshell\n",
    .cameraNear = 10, .cameraFar = 4000, .cameraFov = 0.872665f,
    .clockSeed = kShell == FwShell::Short,
    .captureToggle = kShell == FwShell::Short,
    .frameRand = kShell == FwShell::Battle,
    .title = {.items = {"始める", "操作説明", "終わる"}, .confirmSe = {15, 15, 15}, .moveSe = 17, .rowY = 135,
              .labelWidth = 16, .labelHeight = 16, .colours = FwTitle::WhiteWhenSelected, .topCells = {4, 5},
              .topX = {56, 312}, .backCell = 16, .stripFirst = 17, .seOnce = kShell == FwShell::Short,
              .kitRepeat = kShell == FwShell::Full},
    .controlsCancelSe = 16,
    .controls = kControls,
    .controlsLeftColumn = 5,
    .sound = {kSe, 18, kBgm, 4},
    .hooks = Hooks(),
};

const platform::ModuleRecord platformModule = {"fw_shell", 64, 0x4000, 64 * 1024, vlibMain};
