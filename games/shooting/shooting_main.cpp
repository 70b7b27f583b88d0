// The shooting module: its record for the small-game framework (short shell, six-slot scenes with
// exit 7), its tables (picture sheet with the play backdrop, sounds, controls screen), and the
// hooks that reach its play scene and best scores.
#include <vector>

#include "engine/kit/kitcells.h"
#include "engine/kit/kitgame.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/net/mgmenuguty.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "games/shooting/play/stg_game.h"
#include "games/shooting/scene/stg_scene.h"
#include "platform/kernel/module.h"
#include "tools/fwsheet/fwsheet.h"

namespace {

constexpr const char* kDir = "disc0:/PSP_GAME/USRDIR/shooting/pspdata/";
constexpr const char* kSoundDir = "disc0:/PSP_GAME/USRDIR/shooting/datasrc/sound/";
constexpr int kBackdropCell = 133;
constexpr int kBackdropPicture = tools::fwsheet::kPictures;  // a picture of its own after the sheet's ten

// The placeholder sheet's cells, the play backdrop moved into its own 480 x 272 picture.
std::vector<kitCell> Cells() {
  std::vector<kitCell> cells = kitCellTable(tools::fwsheet::layout());
  cells[kBackdropCell] = {kBackdropPicture, 0, 0, 480, 272, 0};
  return cells;
}
const std::vector<kitCell> kCells = Cells();
const kitPictureEntry kPictures[kBackdropPicture + 1] = {
    {"stsheet0", kDir, "sheet0.gim"}, {"stsheet1", kDir, "sheet1.gim"}, {"stsheet2", kDir, "sheet2.gim"},
    {"stsheet3", kDir, "sheet3.gim"}, {"stsheet4", kDir, "sheet4.gim"}, {"stsheet5", kDir, "sheet5.gim"},
    {"stsheet6", kDir, "sheet6.gim"}, {"stsheet7", kDir, "sheet7.gim"}, {"stsheet8", kDir, "sheet8.gim"},
    {"stsheet9", kDir, "sheet9.gim"}, {"stback", kDir, "backdrop.gim"}};
// The scene light: a white ambient, so the ships and shots show their own colours.
const float kLightPreset[4] = {1, 1, 1, 1};
const kitGameTables kTables{.pictures = kPictures, .pictureCount = kBackdropPicture + 1,
                            .cells = kCells.data(), .cellCount = std::int32_t(kCells.size()),
                            .layoutB = fwSlideOffsets, .lightPreset = kLightPreset};

int DeleteSaveData() { return StgStartDelete(); }

// The host hands its time limit, week keys and seed to the client, so both play the same run.
void ReadSettings(MtpadSettings* out) {
  out->timeLimit = gameSettings.shooting.timeLimit;
  out->keys[0] = weekKeys.key1, out->keys[1] = weekKeys.key2, out->keys[2] = weekKeys.key3;
}
void WriteSettings(const MtpadSettings& in) {
  gameSettings.shooting.timeLimit = in.timeLimit;
  weekKeys = {in.keys[0], in.keys[1], in.keys[2]};
}
std::uint32_t FreshSeed() { return static_cast<std::uint32_t>(pstime()); }

MtpadHooks NetHooks() {
  MtpadHooks h;
  h.readSettings = ReadSettings;
  h.writeSettings = WriteSettings;
  h.freshSeed = FreshSeed;
  h.playFrame = &stgRunFrames;
  return h;
}
const MtpadHooks kNetHooks = NetHooks();

void InitUnits() {
  kitRegisterGame(&kTables);
  fwSetupSelect(&fwSetupShooting);
  initSettings();
  fwSetupLinks.shootingRecord = stgShootingRecord;
  fwSetupLinks.deleteSaveData = DeleteSaveData;
  stgInitScene();
  getNickname();
  makeWeekKeys();
  mtpadSelect(&mtpadShooting, &kNetHooks);
  mtpad.seed = stgSavedSeed;
}

void LoadSaveData() { StgStartLoad(); }

const char* const kSe[kStgSeCount] = {"qase01", "qase02", "qase03", "qase04", "qase05", "qase06",
                                      "qase07", "qase08", "qase09", "qase10", "qase11", "qase12",
                                      "qase13", "qase14", "qase15", "egse042"};
const char* const kBgm[1] = {"qabgm01"};

const FwControlPanel kControls[10] = {
    {{"左右  自機の移動"}, 1, false},
    {{"使用しません"}, 1, true},
    {{"○  右前方へ発射"}, 1, false},
    {{"△  前方へ発射"}, 1, false},
    {{"□  左前方へ発射"}, 1, false},
    {{"×  前方へ発射"}, 1, false},
    {{"ポーズメニューの表示"}, 1, false},
    {{"Ｒ  右前方へ発射"}, 1, false},
    {{"Ｌ  左前方へ発射"}, 1, false},
    {{"使用しません"}, 1, true}};

FwHooks Hooks() {
  FwHooks h;
  h.initUnits = InitUnits;
  h.playSetup = installPlayScene;
  h.seLoad = SeLoadAllBs, h.seUnload = SeUnLoadAllBs, h.bgmUnload = unloadBgm;
  h.saveLoad = LoadSaveData;
  h.netHold = stgHoldFrame;
  return h;
}

}  // namespace

const FwModule fwModuleRecord = {
    .name = "pspshooting",
    .shell = FwShell::Short,
    .machine = {.form = FwMachine::SixExit7, .playLeavesAtOnce = true, .shootingAlpha = true},
    .dataDir = kDir,
    .soundDir = kSoundDir,
    .startLog = "",
    .endLog = "",
    .returnLog = "",
    .cameraNear = 1, .cameraFar = 100, .cameraFov = 0.701448f,
    .clockSeed = false,
    .captureToggle = false,
    .frameRand = false,
    .netChecks = true,
    .title = {.items = {"ゲーム開始", "操作説明", "戻る"}, .confirmSe = {12, 12, 12}, .moveSe = 14, .rowY = 135,
              .labelWidth = 16, .labelHeight = 16, .colours = FwTitle::WhiteWhenSelected, .topCells = {4, 5},
              .topX = {56, 312}, .backCell = 16, .stripFirst = 17, .seOnce = true, .kitRepeat = false},
    .controlsCancelSe = 13,
    .controls = kControls,
    .controlsLeftColumn = 6,
    .sound = {kSe, kStgSeCount, kBgm, 1},
    .hooks = Hooks(),
};

// A quit while the engine starts returns here with the quit flag raised, rather than ending the
// program at once.
bool vlibQuitReturnsToCaller() { return true; }

const platform::ModuleRecord platformModule = {"shooting", 64, 0x4000, 64 * 1024, vlibMain};
