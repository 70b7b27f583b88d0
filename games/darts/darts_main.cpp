// The darts module: its record for the small-game framework (full shell, twelve-slot scenes),
// its tables (picture sheet, sounds, controls screen) and the hooks that load and show its scene.
#include <vector>

#include "engine/graphics/v3dlight.h"
#include "engine/kit/kitcells.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitlight.h"
#include "engine/system/vlibsystem.h"
#include "games/darts/darts_hud.h"
#include "games/darts/darts_models.h"
#include "games/darts/darts_play.h"
#include "games/darts/darts_sheet.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "platform/kernel/module.h"

namespace {

constexpr const char* kDir = "disc0:/PSP_GAME/USRDIR/darts/pspdata/";

const std::vector<kitCell> kCells = kitCellTable(darts::sheetLayout());
const kitPictureEntry kPictures[darts::kSheetPictures] = {
    {"dtsheet0", kDir, "sheet0.gim"}, {"dtsheet1", kDir, "sheet1.gim"}, {"dtsheet2", kDir, "sheet2.gim"},
    {"dtsheet3", kDir, "sheet3.gim"}, {"dtsheet4", kDir, "sheet4.gim"}, {"dtsheet5", kDir, "sheet5.gim"},
    {"dtsheet6", kDir, "sheet6.gim"}, {"dtsheet7", kDir, "sheet7.gim"}, {"dtsheet8", kDir, "sheet8.gim"},
    {"dtsheet9", kDir, "sheet9.gim"}};
// The scene light: a white ambient, so the models show their own colours.
const float kLightPreset[4] = {1, 1, 1, 1};
const kitGameTables kTables{.pictures = kPictures, .pictureCount = darts::kSheetPictures,
                            .cells = kCells.data(), .cellCount = std::int32_t(kCells.size()),
                            .layoutB = fwSlideOffsets, .lightPreset = kLightPreset};

// The shell creates the scene light before the module registers its tables, so the light takes
// the module's preset here. Scene 1 is the framework's darts setup pages (the hooks leave it at
// the framework's default); their choices start at the pages' defaults once per run.
void InitUnits() {
  kitRegisterGame(&kTables);
  if (kitSceneLight != nullptr) kitSceneLight->SetPreset(kLightPreset);
  fwSetupSelect(&fwSetupDarts);
  initSettings();
  initDartsModule();
}

const char* const kSe[18] = {"dtse01", "dtse02", "dtse03", "dtse04", "dtse05", "dtse06", "dtse07", "dtse08", "dtse09",
                             "dtse10", "dtse11", "dtse12", "dtse13", "dtse14", "dtse15", "dtse16", "dtse17", "dtse18"};
const char* const kBgm[4] = {"dtbgm01", "dtse04", "dtse03", "dtse05"};

const FwControlPanel kControls[10] = {
    {{"上下  カーソルの決定", "左右  カーソルの決定", "      ダーツを投げる"}, 3, false},
    {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true},
    {{"ポーズメニューの表示"}, 1, false}, {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true},
    {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true}};

// The main loop shows or hides the scene after every step except on the way out.
void SceneModels() {
  if (gameLoop.currentScene != kSceneExit) updateSceneModels();
}

FwHooks Hooks() {
  FwHooks h;
  h.initUnits = InitUnits;
  h.playSetup = PLsetMode;
  h.creditsDraw = drawCredits;
  h.seLoad = SeLoadAll, h.seUnload = SeUnLoadAll, h.bgmLoad = BgmLoadAll, h.bgmUnload = BgmUnLoadAll;
  h.modelLoad = loadDartsModels, h.modelAttach = addDartsModels, h.modelRelease = deleteDartsModels;
  h.sceneLight = SceneModels;
  return h;
}

}  // namespace

const FwModule fwModuleRecord = {
    .name = "pspdarts",
    .shell = FwShell::Full,
    .machine = {.form = FwMachine::Twelve, .playLeavesAtOnce = true, .logs = FwMachineRules::Darts},
    .dataDir = kDir,
    .soundDir = kDir,
    .startLog = "------ pspdarts start -------\n",
    .endLog = "------ pspdarts end -------\n",
    .returnLog = "return pspdarts\n",
    .cameraNear = 10, .cameraFar = 4000, .cameraFov = 0.872665f,
    .clockSeed = false,
    .captureToggle = false,
    .frameRand = false,
    .title = {.items = {"始める", "操作説明", "終わる"}, .confirmSe = {15, 15, 15}, .moveSe = 17, .rowY = 135,
              .labelWidth = 16, .labelHeight = 16, .colours = FwTitle::WhiteWhenSelected, .topCells = {4, 5},
              .topX = {56, 312}, .backCell = 16, .stripFirst = 17, .seOnce = false,
              .kitRepeat = true},
    .controlsCancelSe = 16,
    .controls = kControls,
    .controlsLeftColumn = 5,
    .sound = {kSe, 18, kBgm, 4},
    .hooks = Hooks(),
};

const platform::ModuleRecord platformModule = {"darts", 64, 0x4000, 64 * 1024, vlibMain};
