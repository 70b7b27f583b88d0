// The ninja module: its record for the small-game framework (battle hand-off shell, six-slot
// scenes with the exit in 6), its picture sheet and sound table, and the hooks that hand the play
// scene to the battle shell.
#include <vector>

#include "engine/gu/vxfont.h"
#include "engine/kit/kitcells.h"
#include "engine/kit/kitgame.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/setup/settings.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sheet/veilsheet.h"
#include "games/framework/sound/se.h"
#include "games/veilrunner/app/veil_shell.h"
#include "games/veilrunner/sound/veil_sound.h"
#include "platform/kernel/module.h"

namespace {

// Describes the game to the framework as constant data plus a few functions. The tables give the
// pictures, cells and sound handles, and InitUnits registers them before the settings are set up.
// The module record at the end gathers the title, controls and sound data with the hooks, through
// which the framework enters the scenes, starts a battle and loads or releases the menu's sounds.
const std::vector<kitCell> kCells = kitCellTable(veil::sheetLayout());
// The size comes from veil::kSheetPictures, the count kTables also reports, so raising it without
// adding rows here would leave empty entries at the end.
const kitPictureEntry kPictures[veil::kSheetPictures] = {
    {"vlsheet0", kVeilDataDir, "sheet0.gim"}, {"vlsheet1", kVeilDataDir, "sheet1.gim"},
    {"vlsheet2", kVeilDataDir, "sheet2.gim"}, {"vlsheet3", kVeilDataDir, "sheet3.gim"},
    {"vlsheet4", kVeilDataDir, "sheet4.gim"}, {"vlsheet5", kVeilDataDir, "sheet5.gim"},
    {"vlsheet6", kVeilDataDir, "sheet6.gim"}, {"vlsheet7", kVeilDataDir, "sheet7.gim"},
    {"vlsheet8", kVeilDataDir, "sheet8.gim"}, {"vlsheet9", kVeilDataDir, "sheet9.gim"}};
const float kLightPreset[4] = {1, 1, 1, 1};
// This keeps a bare pointer into kCells and its count, so kCells must stay defined above it, to be
// built first, and must not be resized.
const kitGameTables kTables{.pictures = kPictures, .pictureCount = veil::kSheetPictures,
                            .cells = kCells.data(), .cellCount = std::int32_t(kCells.size()),
                            .lightPreset = kLightPreset, .soundEffects = seHandles,
                            .soundEffectCount = kVeilSeEntries};

void InitUnits() {
  kitRegisterGame(&kTables);
  fwSetupSelect(&fwSetupVeil);
  initSettings();
}

// The difficulty is read when the battle starts, not when the hooks are built, so the current
// setting counts.
void Battle() { veil_btlMenu(kVeilBattleType, gameSettings.veil.difficulty); }
void MenuSound() {
  // The loader steps the world between banks, so this hook spans several frames: three for the
  // menu's effects. Music 0 is the menu tune, which goes into its own entry.
  VeilOuterMenuSeLoadAll(stepWorldFrame);
  VeilMenuBgmLoad(0);
  fwLog("veil: menu sounds loaded\n");
}
void MenuSoundRelease() {
  // The battle's effects use the same entries as the menu's, so these are released before a battle
  // loads its own. It takes 24 frames, one for each entry, empty ones included.
  VeilMenuSeUnLoadAll(stepWorldFrame);
  VeilMenuBgmUnLoad();
}

// The controls page's rows: button cells 53..62, one line each.
const FwControlPanel kControls[10] = {
    {{"ハンマーを投げる"}, 1, false},     {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true},
    {{"使用しません"}, 1, true},         {{"ポーズメニューの表示"}, 1, false}, {{"使用しません"}, 1, true},
    {{"ハンマーを投げる"}, 1, false},     {{"ハンマーを投げる"}, 1, false},     {{"ハンマーを投げる"}, 1, false},
    {{"ハンマーを投げる"}, 1, false}};

FwHooks Hooks() {
  FwHooks h;
  h.initUnits = InitUnits;
  h.titleScene = enterVeilTitleScene;
  h.controlsScene = enterVeilScene3;
  h.battle = Battle;
  h.menuSound = MenuSound;
  h.menuSoundRelease = MenuSoundRelease;
  return h;
}

}  // namespace

// The field of view is 50 degrees in radians. The two title pictures are 112 wide, so x 56 and 312
// leave 56 pixels at either side of the 480-pixel screen. The first six controls rows go in the
// left column and the other four in the right. Designated initialisers must keep the order in
// which the fields are declared.
const FwModule fwModuleRecord = {
    .name = "pspveilrunner",
    .shell = FwShell::Battle,
    .machine = {.form = FwMachine::SixExit6, .playLeavesAtOnce = false, .logs = FwMachineRules::Veil},
    .dataDir = kVeilDataDir,
    .soundDir = kVeilSoundDir,
    .startLog = "",
    .endLog = "",
    .returnLog = "",
    .cameraNear = 10, .cameraFar = 0, .cameraFov = 0.872665f,
    .clockSeed = false,
    .captureToggle = false,
    .frameRand = false,
    .title = {.items = {"始める", "操作説明", "終わる"}, .confirmSe = {2, 2, 2}, .moveSe = 1, .rowY = 135,
              .labelWidth = 16, .labelHeight = 16, .colours = FwTitle::AllWhite, .topCells = {2, 3},
              .topX = {56, 312}, .backCell = 14, .stripFirst = -1, .seOnce = false, .kitRepeat = false},
    .controlsCancelSe = 3,
    .controls = kControls,
    .controlsLeftColumn = 6,
    .sound = {kVeilBattleSe, kVeilSeEntries, kVeilMusic, 1},
    .hooks = Hooks(),
};

// This build's text conversions: control codes become the full-width space, and every code is
// indexed into the glyph map without the validity tests.
bool vlibTextLenientCodes() { return true; }

const platform::ModuleRecord platformModule = {"veilrunner", 64, 0x4000, 64 * 1024, vlibMain};
