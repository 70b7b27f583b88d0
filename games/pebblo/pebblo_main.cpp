// The dice module: its record for the small-game framework (full shell, twelve-slot scenes), its
// tables (picture sheet, sounds, controls screen) and the hooks that load and show its table.
#include <vector>

#include "engine/graphics/v3dlight.h"
#include "engine/gu/vxfont.h"
#include "engine/kit/kitcells.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitlight.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "games/pebblo/hud/pebblo_sheet.h"
#include "games/pebblo/world/pebblo_world.h"
#include "platform/kernel/module.h"

namespace {

constexpr const char* kDir = "disc0:/PSP_GAME/USRDIR/pebblo/pspdata/";

const std::vector<kitCell> kCells = kitCellTable(pebblo::sheetLayout());
const kitPictureEntry kPictures[pebblo::kSheetPictures] = {
    {"pbsheet0", kDir, "sheet0.gim"}, {"pbsheet1", kDir, "sheet1.gim"}, {"pbsheet2", kDir, "sheet2.gim"},
    {"pbsheet3", kDir, "sheet3.gim"}, {"pbsheet4", kDir, "sheet4.gim"}, {"pbsheet5", kDir, "sheet5.gim"},
    {"pbsheet6", kDir, "sheet6.gim"}, {"pbsheet7", kDir, "sheet7.gim"}, {"pbsheet8", kDir, "sheet8.gim"},
    {"pbsheet9", kDir, "sheet9.gim"}};
// The scene light: a white ambient, so the models show their own colours.
const float kLightPreset[4] = {1, 1, 1, 1};
const kitGameTables kTables{.pictures = kPictures, .pictureCount = pebblo::kSheetPictures,
                            .cells = kCells.data(), .cellCount = std::int32_t(kCells.size()),
                            .layoutB = fwSlideOffsets, .lightPreset = kLightPreset};

void InitUnits() {
  kitRegisterGame(&kTables);
  if (kitSceneLight != nullptr) kitSceneLight->SetPreset(kLightPreset);
  fwSetupSelect(&fwSetupPebblo);
  initSettings();
  initDiceModule();
}

// Effect cues 0..34 and music cues 0 (menus) and 1 (play).
const char* const kSe[35] = {"mgse023", "mgse028", "mgse018", "mgse006", "mgse014", "mgse044", "mgse045",
                             "mgse056", "mgse073", "mgse074", "mgse075", "mgse083", "mgse232", "11401",
                             "11402",   "11403",   "11404",   "11405",   "11406",   "11407",   "11408",
                             "11409",   "11410",   "11411",   "11412",   "11413",   "11414",   "11415",
                             "11416",   "11417",   "11418",   "11421",   "11422",   "11419",   "11420"};
const char* const kBgm[2] = {"mgbg05", "mgbg06"};

const FwControlPanel kControls[10] = {
    {{"上下  掛け金の増減", "左右  桁の移動"}, 2, false},
    {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true}, {{"使用しません"}, 1, true},
    {{"ポーズメニューの表示"}, 1, false}, {{"△  サイコロを振る", "    掛け金の決定"}, 2, false},
    {{"○  決定 / 早送り"}, 1, false}, {{"×  キャンセル"}, 1, false}, {{"使用しません"}, 1, true},
    {{"使用しません"}, 1, true}};

// The main loop shows or hides the table after every step except on the way out.
void SceneModels() {
  if (gameLoop.currentScene != kSceneExit) updateSceneModels();
}

FwHooks Hooks() {
  FwHooks h;
  h.initUnits = InitUnits;
  h.playSetup = PLsetMode;
  h.seLoad = SeLoadAll, h.seUnload = SeUnLoadAll, h.bgmLoad = BgmLoadAll, h.bgmUnload = BgmUnLoadAll;
  h.modelLoad = createDiceCameras, h.modelAttach = addTableModels, h.modelRelease = releaseTableModels;
  h.sceneLight = SceneModels;
  return h;
}

}  // namespace

const FwModule fwModuleRecord = {
    .name = "psppebblo",
    .shell = FwShell::Full,
    .machine = {.form = FwMachine::Twelve, .playLeavesAtOnce = true, .logs = FwMachineRules::Pebblo},
    .dataDir = kDir,
    .soundDir = kDir,
    .startLog = "------ psppebblo start -------\n",
    .endLog = "------ psppebblo end -------\n",
    .returnLog = "return psppebblo\n",
    .cameraNear = 10, .cameraFar = 6000, .cameraFov = 0.872665f,
    .clockSeed = false,
    .captureToggle = false,
    .frameRand = false,
    .quietEnter = true,  // the table's scene is built while it enters: nothing to light or draw yet
    .title = {.items = {"始める", "操作説明", "終わる"}, .confirmSe = {0, 0, 0}, .moveSe = 2, .rowY = 135,
              .labelWidth = 16, .labelHeight = 16, .colours = FwTitle::WhiteWhenSelected, .topCells = {4, 5},
              .topX = {56, 312}, .backCell = 16, .stripFirst = 17, .seOnce = false,
              .kitRepeat = true},
    .controlsCancelSe = 1,
    .controls = kControls,
    .controlsLeftColumn = 5,
    .sound = {kSe, 35, kBgm, 2},
    .hooks = Hooks(),
    .multiplyTextAlpha = true,
};

// This build's text conversions: control codes become the full-width space, and every code is
// indexed into the glyph map without the validity tests.
bool vlibTextLenientCodes() { return true; }

const platform::ModuleRecord platformModule = {"pebblo", 64, 0x4000, 64 * 1024, vlibMain};
