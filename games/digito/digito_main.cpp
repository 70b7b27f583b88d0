// The number puzzle module: its record for the small-game framework (short shell, six-slot scenes,
// the generator seeded from the clock), its tables (picture sheet, sounds) and
// the hooks of its play scene and save data.
#include <vector>

#include "engine/kit/kitcells.h"
#include "engine/kit/kitgame.h"
#include "engine/system/vlibsystem.h"
#include "games/digito/hud/digito_sheet.h"
#include "games/digito/scene/digito_controls.h"
#include "games/digito/scene/digito_scene.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "platform/kernel/module.h"

namespace {

constexpr const char* kDir = "disc0:/PSP_GAME/USRDIR/digito/pspdata/";

const std::vector<kitCell> kCells = kitCellTable(digito::sheetLayout());
const kitPictureEntry kPictures[digito::kSheetPictures] = {
    {"dgsheet0", kDir, "sheet0.gim"}, {"dgsheet1", kDir, "sheet1.gim"}, {"dgsheet2", kDir, "sheet2.gim"},
    {"dgsheet3", kDir, "sheet3.gim"}, {"dgsheet4", kDir, "sheet4.gim"}, {"dgsheet5", kDir, "sheet5.gim"},
    {"dgsheet6", kDir, "sheet6.gim"}, {"dgsheet7", kDir, "sheet7.gim"}, {"dgsheet8", kDir, "sheet8.gim"},
    {"dgsheet9", kDir, "sheet9.gim"}};
const kitGameTables kTables{.pictures = kPictures, .pictureCount = digito::kSheetPictures,
                            .cells = kCells.data(), .cellCount = std::int32_t(kCells.size()),
                            .layoutB = fwSlideOffsets};

void InitUnits() {
  kitRegisterGame(&kTables);
  fwSetupSelect(&fwSetupDigito);
  fwSetupLinks.deleteSaveData = DigitoStartDelete;
  initSettings();
}

// All 17 effects: index 16 (every miss) plays too.
const char* const kSe[kSeCount] = {"MGSE016", "MGSE022", "MGSE027", "MGSE038", "MGSE039", "MGSE054",
                                   "MGSE069", "MGSE070", "MGSE071", "MGSE110", "MGSE032", "MGSE042",
                                   "MGVO017", "MGVO018", "MGVO019", "MGVO020", "MGVO021"};
const char* const kBgm[2] = {"MGBG01", "MGBG02"};

FwHooks Hooks() {
  FwHooks h;
  h.initUnits = InitUnits;
  h.playSetup = installPlayScene;
  h.controlsScene = enterDigitoControlsScene;
  h.seLoad = SeLoadAllBs, h.seUnload = SeUnLoadAllBs, h.bgmUnload = unloadBgm;
  h.saveLoad = digitoLoadHook;
  return h;
}

}  // namespace

const FwModule fwModuleRecord = {
    .name = "pspdigito",
    .shell = FwShell::Short,
    .machine = {.form = FwMachine::SixExit7, .fadeInPlay = false},
    .dataDir = kDir,
    .soundDir = "disc0:/PSP_GAME/USRDIR/digito/datasrc/sound/",
    .startLog = "", .endLog = "", .returnLog = "",
    .cameraNear = 0, .cameraFar = 0, .cameraFov = 0,
    .clockSeed = true,
    .captureToggle = false,
    .frameRand = false,
    .title = {.items = {"始める", "操作説明", "終わる"}, .confirmSe = {1, 1, 1}, .moveSe = 0, .rowY = 135,
              .labelWidth = 16, .labelHeight = 16, .colours = FwTitle::WhiteWhenSelected, .topCells = {digito::kSheetTitleCell, -1},
              .topX = {112, 0}, .backCell = 1, .stripFirst = -1, .seOnce = true, .kitRepeat = false},
    .controlsCancelSe = 2,
    .controls = nullptr,  // its own two-screen view
    .controlsLeftColumn = 5,
    .sound = {kSe, kSeCount, kBgm, 2},
    .hooks = Hooks(),
};

// A quit while the engine starts returns here with the quit flag raised, rather than ending the
// program at once.
bool vlibQuitReturnsToCaller() { return true; }

const platform::ModuleRecord platformModule = {"digito", 64, 0x4000, 64 * 1024, vlibMain};
