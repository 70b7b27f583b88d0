// The table-tennis module: its record for the small-game framework (full shell, twelve-slot scenes
// with pending requests), its tables (picture sheet, sounds, controls screen) and the hooks that
// load its scene, reach its play scene and keep its records.
#include <vector>

#include "engine/graphics/v3dlight.h"
#include "engine/kit/kitcells.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitlight.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/net/mgmenuguty.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "games/tablespin/play/tablespin_match.h"
#include "games/tablespin/scene/tablespin_play.h"
#include "games/tablespin/sound/tablespin_banks.h"
#include "games/tablespin/world/tablespin_models.h"
#include "platform/kernel/module.h"
#include "tools/fwsheet/fwsheet.h"

namespace {

// Describes table tennis to the framework as constant tables and callbacks; no game frame is run
// here. The tables build on one another from top to bottom, and the module record at the end
// gathers them with the hooks. InitUnits makes the connections: it registers the picture and cell
// tables, points the shared setup links at this game's save functions, and gives the two-console
// exchange its settings callbacks and frame counter. Settings live in gameSettings.tablespin,
// which the exchange callbacks read and write. The model hooks load and release the table with its
// lights, and hide it outside the play scene.
constexpr const char* kDir = "disc0:/PSP_GAME/USRDIR/tablespin/pspdata/";

// Built when the program starts. kTables keeps this vector's data pointer and size, so the vector
// has to be defined above kTables and must not change afterwards.
const std::vector<kitCell> kCells = kitCellTable(tools::fwsheet::layout());
// The sheet's ten pictures, then the hit spark's nine frames.
constexpr int kPictureCount = kFwSparkFirstPicture + kFwSparkFrames;
static_assert(kFwSparkFirstPicture == tools::fwsheet::kPictures);
// Position is the picture number: spark0 is entry 10, straight after sheet0 to sheet9. A list
// shorter than kPictureCount still compiles and leaves empty entries at the end, so a new picture
// needs its count raised as well.
const kitPictureEntry kPictures[kPictureCount] = {
    {"tssheet0", kDir, "sheet0.gim"}, {"tssheet1", kDir, "sheet1.gim"}, {"tssheet2", kDir, "sheet2.gim"},
    {"tssheet3", kDir, "sheet3.gim"}, {"tssheet4", kDir, "sheet4.gim"}, {"tssheet5", kDir, "sheet5.gim"},
    {"tssheet6", kDir, "sheet6.gim"}, {"tssheet7", kDir, "sheet7.gim"}, {"tssheet8", kDir, "sheet8.gim"},
    {"tssheet9", kDir, "sheet9.gim"}, {"tsspark0", kDir, "spark0.gim"}, {"tsspark1", kDir, "spark1.gim"},
    {"tsspark2", kDir, "spark2.gim"}, {"tsspark3", kDir, "spark3.gim"}, {"tsspark4", kDir, "spark4.gim"},
    {"tsspark5", kDir, "spark5.gim"}, {"tsspark6", kDir, "spark6.gim"}, {"tsspark7", kDir, "spark7.gim"},
    {"tsspark8", kDir, "spark8.gim"}};
const float kLightPreset[4] = {1, 1, 1, 1};
const kitGameTables kTables{.pictures = kPictures, .pictureCount = kPictureCount,
                            .cells = kCells.data(), .cellCount = std::int32_t(kCells.size()),
                            .layoutB = fwSlideOffsets, .lightPreset = kLightPreset};

// The host hands its match length and difficulty to the client, so both play the same match.
void ReadSettings(MtpadSettings* out) {
  out->matchLength = gameSettings.tablespin.matchLength;
  out->difficulty = gameSettings.tablespin.difficulty;
}
// Mirrors ReadSettings field by field; a setting added to only one of the two would not reach the
// other console.
void WriteSettings(const MtpadSettings& in) {
  gameSettings.tablespin.matchLength = in.matchLength;
  gameSettings.tablespin.difficulty = in.difficulty;
}

MtpadHooks NetHooks() {
  MtpadHooks h;
  h.readSettings = ReadSettings;
  h.writeSettings = WriteSettings;
  // Hands over the counter's address, not its value, so the exchange sees the count that
  // PLrunRally raises each frame.
  h.playFrame = &tsPlayFrames;
  return h;
}
const MtpadHooks kNetHooks = NetHooks();

void InitUnits() {
  kitRegisterGame(&kTables);
  // The light can be null here; the preset is also carried in kTables.
  if (kitSceneLight != nullptr) kitSceneLight->SetPreset(kLightPreset);
  fwSetupSelect(&fwSetupTablespin);
  initSettings();
  fwSetupLinks.tablespinStreak = tablespinStreak;
  fwSetupLinks.recordsChanged = saveNeeded;
  // The lambda drops the int that TsStartSave returns, while the delete link takes its function
  // directly.
  fwSetupLinks.saveRecords = [] { TsStartSave(); };
  fwSetupLinks.deleteSaveData = TsStartDelete;
  getNickname();
  mtpadSelect(&mtpadTablespin, &kNetHooks);
  // Fills the match library's hooks and clears the table models, so it has to come before
  // LoadModels and before a match starts.
  initTablespinModule();
}

void LoadModels() {
  createTableLights();
  loadTableModels();
}

// Undoes LoadModels in reverse, with the hit spark removed first and the lights released last.
void ReleaseModels() {
  removeHitSpark();
  deleteTableModels();
  releaseTableLights();
}

// Other scenes hide the table; the play scene shows what the match asks for.
void SceneModels() {
  // Cleared before the update, so that the hiding takes effect in this same call.
  if (gameLoop.currentScene != kScenePlay) tableMatch.visibleFlags = 0;
  updateTableVisibility();
}

const char* const kBgm[1] = {kTsBgmBank};

// The last field is true on exactly the rows whose text says the button is not used.
const FwControlPanel kControls[10] = {
    {{"左右  選手の移動"}, 1, false},
    {{"使用しません"}, 1, true},
    {{"○  スマッシュ"}, 1, false},
    {{"△  ドライブ"}, 1, false},
    {{"使用しません"}, 1, true},
    {{"×  カット"}, 1, false},
    {{"ポーズメニューの表示"}, 1, false},
    {{"使用しません"}, 1, true},
    {{"使用しません"}, 1, true},
    {{"使用しません"}, 1, true}};

FwHooks Hooks() {
  FwHooks h;
  h.initUnits = InitUnits;
  // PLsetMode fills the play scene's slots, which is how the rally and overlay functions get
  // called.
  h.playSetup = PLsetMode;
  h.seLoad = SeLoadAll, h.seUnload = SeUnLoadAll, h.bgmLoad = BgmLoadAll, h.bgmUnload = BgmUnLoadAll;
  h.modelLoad = LoadModels, h.modelAttach = addTableModels, h.modelRelease = ReleaseModels;
  h.sceneLight = SceneModels;
  h.saveLoad = [] { TsStartLoad(); };
  return h;
}

}  // namespace

// PLsetMode fills slots up to kSlotLeave12, so the Twelve form and that function must change
// together. The field of view is in radians: 0.872665 is 50 degrees.
const FwModule fwModuleRecord = {
    .name = "psptablespin",
    .shell = FwShell::Full,
    .machine = {.form = FwMachine::Twelve, .requestVariant = true, .playLeavesAtOnce = true},
    .dataDir = kDir,
    .soundDir = kDir,
    .startLog = "",
    .endLog = "------ psptablespin end -------\n",
    .returnLog = "return psptablespin\n",
    .cameraNear = 10, .cameraFar = 4000, .cameraFov = 0.872665f,
    .clockSeed = false,
    .captureToggle = false,
    .frameRand = false,
    .netChecks = true,
    // Rows at 135 + 24 x (i + 0.5); the background behind the 3D scene.
    .title = {.items = {"始める", "操作説明", "終わる"}, .confirmSe = {12, 12, 12}, .moveSe = 11, .rowY = 147,
              .labelWidth = 16, .labelHeight = 16, .colours = FwTitle::WhiteWhenSelected, .topCells = {4, 5},
              .topX = {56, 312}, .backCell = 16, .stripFirst = 17, .seOnce = false,
              .kitRepeat = true, .backBehind3d = true},
    .controlsCancelSe = 13,
    .controls = kControls,
    .controlsLeftColumn = 5,
    .sound = {kTsSeBanks, kTsSeBankCount, kBgm, 1},
    .hooks = Hooks(),
};

const platform::ModuleRecord platformModule = {"tablespin", 64, 0x4000, 64 * 1024, vlibMain};
