// The card module: its record for the small-game framework (battle hand-off shell, six-slot
// scenes with the exit in 6, one vlibRand(500) a pass), the picture sheet layout it shares with
// the ninja module, its sound table, and the hooks that hand the play scene to the battle shell.
#include <vector>

#include "engine/gu/vxfont.h"
#include "engine/kit/kitcells.h"
#include "engine/kit/kitgame.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "games/card/app/card_scenes.h"
#include "games/card/app/card_shell.h"
#include "games/card/play/card_battle.h"
#include "games/card/play/card_record.h"
#include "games/card/sound/card_sound.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/setup/settings.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sheet/veilsheet.h"
#include "games/framework/sound/se.h"
#include "platform/kernel/module.h"

namespace {

const std::vector<kitCell> kCells = kitCellTable(veil::sheetLayout());
const kitPictureEntry kPictures[veil::kSheetPictures] = {
    {"cdsheet0", kCardDataDir, "sheet0.gim"}, {"cdsheet1", kCardDataDir, "sheet1.gim"},
    {"cdsheet2", kCardDataDir, "sheet2.gim"}, {"cdsheet3", kCardDataDir, "sheet3.gim"},
    {"cdsheet4", kCardDataDir, "sheet4.gim"}, {"cdsheet5", kCardDataDir, "sheet5.gim"},
    {"cdsheet6", kCardDataDir, "sheet6.gim"}, {"cdsheet7", kCardDataDir, "sheet7.gim"},
    {"cdsheet8", kCardDataDir, "sheet8.gim"}, {"cdsheet9", kCardDataDir, "sheet9.gim"}};
const float kLightPreset[4] = {1, 1, 1, 1};
const kitGameTables kTables{.pictures = kPictures, .pictureCount = veil::kSheetPictures,
                            .cells = kCells.data(), .cellCount = std::int32_t(kCells.size()),
                            .lightPreset = kLightPreset, .soundEffects = seHandles,
                            .soundEffectCount = kCardSeEntries};

void InitUnits() {
  kitRegisterGame(&kTables);
  fwSetupSelect(&fwSetupCard);
  fwSetupLinks.cardCount = [](int which) { return int(cardRecordCount(which)); };
  fwSetupLinks.deleteSaveData = CardStartDelete;
  initSettings();
}

void Battle() {
  const CardSettings& s = gameSettings.card;
  const std::int32_t rule = cardRuleWord(s.mode, s.timeLimit, s.cardSet);
  fwLog("===== rule = %d =====\n", rule);
  card_btlMenu(rule);
}
void MenuSound() {
  CardOuterMenuSeLoadAll(stepWorldFrame);
  CardMenuBgmLoad(0, stepWorldFrame);
}
void MenuSoundRelease() {
  CardMenuSeUnLoadAll(stepWorldFrame);
  CardMenuBgmUnLoad();
}

FwHooks Hooks() {
  FwHooks h;
  h.initUnits = InitUnits;
  h.titleScene = enterVeilTitleScene;
  h.controlsScene = enterCardControlsScene;
  h.saveLoad = cardStartUpLeave;
  h.battle = Battle;
  h.menuSound = MenuSound;
  h.menuSoundRelease = MenuSoundRelease;
  return h;
}

}  // namespace

const FwModule fwModuleRecord = {
    .name = "pspcard",
    .shell = FwShell::Battle,
    .machine = {.form = FwMachine::SixExit6, .playLeavesAtOnce = false, .logs = FwMachineRules::Silent},
    .dataDir = kCardDataDir,
    .soundDir = kCardSoundDir,
    .startLog = "",
    .endLog = "",
    .returnLog = "",
    .cameraNear = 10, .cameraFar = 0, .cameraFov = 0.872665f,
    .clockSeed = false,
    .captureToggle = false,
    .frameRand = true,
    .handOffFrames = 2,
    .textAfterMenuSound = true,
    .title = {.items = {"始める", "操作説明", "終わる"}, .confirmSe = {0, 0, 0}, .moveSe = 2, .rowY = 135,
              .labelWidth = 16, .labelHeight = 16, .colours = FwTitle::AllWhite, .topCells = {2, 3},
              .topX = {56, 312}, .backCell = 14, .stripFirst = -1, .seOnce = false, .kitRepeat = false},
    .controlsCancelSe = 1,
    .controls = nullptr,
    .controlsLeftColumn = 6,
    .sound = {kCardSeBanks, kCardSeEntries, kCardMusic, 1},
    .hooks = Hooks(),
};

// This build's text conversions: control codes become the full-width space, and every code is
// indexed into the glyph map without the validity tests.
bool vlibTextLenientCodes() { return true; }

// An aborted save-data dialog answers -8 here.
int vlibSaveDataAbortResult() { return -8; }

const platform::ModuleRecord platformModule = {"card", 64, 0x4000, 64 * 1024, vlibMain};
