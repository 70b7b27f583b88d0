// The bowling module: its record for the small-game framework (full shell, twelve-slot scenes),
// its tables (picture sheet, sounds, controls screen) and the hooks that load and show its lane.
#include <vector>

#include "engine/graphics/v3dlight.h"
#include "engine/kit/kitcells.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitlight.h"
#include "engine/system/vlibsystem.h"
#include "games/bowling/hud/bowling_sheet.h"
#include "games/bowling/world/bowling_world.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "platform/kernel/module.h"

namespace {

constexpr const char* kDir = "disc0:/PSP_GAME/USRDIR/bowling/pspdata/";

const std::vector<kitCell> kCells = kitCellTable(bowling::sheetLayout());
const kitPictureEntry kPictures[bowling::kSheetPictures] = {
    {"bwsheet0", kDir, "sheet0.gim"}, {"bwsheet1", kDir, "sheet1.gim"}, {"bwsheet2", kDir, "sheet2.gim"},
    {"bwsheet3", kDir, "sheet3.gim"}, {"bwsheet4", kDir, "sheet4.gim"}, {"bwsheet5", kDir, "sheet5.gim"},
    {"bwsheet6", kDir, "sheet6.gim"}, {"bwsheet7", kDir, "sheet7.gim"}, {"m08_parts", kDir, "m08_parts.gim"},
    {"m08_parts2", kDir, "m08_parts2.gim"}, {"m08_parts3", kDir, "m08_parts3.gim"}};
// The scene light: a white ambient, so the models show their own colours.
const float kLightPreset[4] = {1, 1, 1, 1};
const kitGameTables kTables{.pictures = kPictures, .pictureCount = bowling::kSheetPictures,
                            .cells = kCells.data(), .cellCount = std::int32_t(kCells.size()),
                            .layoutB = fwSlideOffsets, .lightPreset = kLightPreset};

// The shell creates the scene light before the module registers its tables, so the light takes
// the module's preset here. Scene 1 is the framework's bowling setup pages.
void InitUnits() {
  kitRegisterGame(&kTables);
  if (kitSceneLight != nullptr) kitSceneLight->SetPreset(kLightPreset);
  fwSetupSelect(&fwSetupBowling);
  initSettings();
  initBowlingObjects();
}

const char* const kSe[13] = {"xbse01", "xbse02", "xbse03", "xbse03b", "xbse04", "xbse05", "xbse06",
                             "xbse07", "xbse08", "xbse09", "xbse10", "xbse11", "xbse12"};
const char* const kBgm[1] = {"Bowl_BGM"};

const FwControlPanel kControls[10] = {
    {{"上下　　 カーソルの移動", "左右　　 使用しません"}, 2, false},
    {{"使用しません"}, 1, true}, {{"キャラクタを左に移動"}, 1, false}, {{"キャラクタを右に移動"}, 1, false},
    {{"ポーズメニューの表示"}, 1, false}, {{"使用しません"}, 1, true}, {{"決定"}, 1, false},
    {{"戻る/キャンセル"}, 1, false}, {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true}};

// The main loop shows or hides the lane after every step except on the way out.
void SceneModels() {
  if (gameLoop.currentScene != kSceneExit) updateBowlingModels();
}

FwHooks Hooks() {
  FwHooks h;
  h.initUnits = InitUnits;
  h.playSetup = PLsetMode;
  h.seLoad = SeLoadAll, h.seUnload = SeUnLoadAll, h.bgmLoad = BgmLoadAll, h.bgmUnload = BgmUnLoadAll;
  h.modelLoad = loadBowlingModels, h.modelAttach = attachBowlingModels, h.modelRelease = releaseBowlingModels;
  h.sceneLight = SceneModels;
  return h;
}

}  // namespace

const FwModule fwModuleRecord = {
    .name = "pspbowling",
    .shell = FwShell::Full,
    .machine = {.form = FwMachine::Twelve, .playLeavesAtOnce = true, .logs = FwMachineRules::Silent},
    .dataDir = kDir,
    .soundDir = kDir,
    .startLog = "------ pspbowling start  2000/01/01-------\n",
    .endLog = "------ pspbowling end -------\n",
    .returnLog = "return pspbowling\n",
    .cameraNear = 10, .cameraFar = 3300, .cameraFov = 0.872665f,
    .clockSeed = false,
    .captureToggle = false,
    .frameRand = false,
    .startupLogs = true,
    .title = {.items = {"始める", "操作説明", "終わる"}, .confirmSe = {5, 5, 5}, .moveSe = 4, .rowY = 135,
              .labelWidth = 16, .labelHeight = 16, .colours = FwTitle::AllWhite, .topCells = {3, 4},
              .topX = {56, 312}, .backCell = 15, .stripFirst = 16, .seOnce = false,
              .kitRepeat = true},
    .controlsCancelSe = 12,
    .controls = kControls,
    .controlsLeftColumn = 5,
    .sound = {kSe, 13, kBgm, 1},
    .hooks = Hooks(),
};

const platform::ModuleRecord platformModule = {"bowling", 64, 0x4000, 64 * 1024, vlibMain};
