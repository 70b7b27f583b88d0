// The block module: its record for the small-game framework (short shell, six-slot scenes with the
// exit scene 7), its tables (picture sheet, sounds, controls screen) and its hooks.
#include <vector>

#include "engine/kit/kitcells.h"
#include "engine/kit/kitgame.h"
#include "engine/system/vlibsystem.h"
#include "games/block/block_world.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "platform/kernel/module.h"
#include "tools/fwsheet/fwsheet.h"

namespace {

constexpr const char* kDir = "disc0:/PSP_GAME/USRDIR/block/pspdata/";
constexpr const char* kSoundDir = "disc0:/PSP_GAME/USRDIR/block/datasrc/sound/";

// Must stay above kTables, which stores the pointer and size of this vector; objects in one source
// file are initialised in the order they are written.
const std::vector<kitCell> kCells = kitCellTable(tools::fwsheet::layout());
// The array takes its size from the sheet tool: a smaller constant would not compile with these
// ten entries, while a larger one would leave empty entries at the end.
const kitPictureEntry kPictures[tools::fwsheet::kPictures] = {
    {"kdsheet0", kDir, "sheet0.gim"}, {"kdsheet1", kDir, "sheet1.gim"}, {"kdsheet2", kDir, "sheet2.gim"},
    {"kdsheet3", kDir, "sheet3.gim"}, {"kdsheet4", kDir, "sheet4.gim"}, {"kdsheet5", kDir, "sheet5.gim"},
    {"kdsheet6", kDir, "sheet6.gim"}, {"kdsheet7", kDir, "sheet7.gim"}, {"kdsheet8", kDir, "sheet8.gim"},
    {"kdsheet9", kDir, "sheet9.gim"}};
// The scene light's ambient: half white, so the models keep their colours where the light misses.
const float kLightPreset[4] = {0.5f, 0.5f, 0.5f, 1};
const kitGameTables kTables{.pictures = kPictures, .pictureCount = tools::fwsheet::kPictures,
                            .cells = kCells.data(), .cellCount = std::int32_t(kCells.size()),
                            .layoutB = fwSlideOffsets, .lightPreset = kLightPreset};

// The framework is given the address of kTables, which lasts as long as the program, as do the
// arrays behind it. KdStartDelete is only stored as a link here, not called.
void InitUnits() {
  kitRegisterGame(&kTables);
  fwSetupSelect(&fwSetupBlock);
  fwSetupLinks.deleteSaveData = KdStartDelete;
  initSettings();
  initKdModule();
}

// Sounds are chosen by number, so a new name belongs at the end; inserting one would shift those
// after it. The count 26 is repeated in the module record and must follow.
const char* const kSe[26] = {"MGJG01", "MGJG02", "MGJG03", "MGJG04", "MGJG05", "MGSE004", "MGSE005",
                             "MGSE017", "MGSE023", "MGSE028", "MGSE040", "MGSE041", "MGSE042", "MGSE043",
                             "MGSE055", "MGSE072", "MGSE079", "MGSE080", "MGSE081", "MGSE111", "MGSE112",
                             "MGSE113", "krse098c_ef3", "krse098b_ef3", "krse098a_ef3", "mgse279"};
// Two tunes, matching the host's numbers 0 for menus and 1 for play.
const char* const kBgm[2] = {"MGBG03", "MGBG04"};

// Each entry gives its text lines, their number and a flag, which is true just for the two inputs
// marked as unused. The number must match the lines, as in the first entry with two.
const FwControlPanel kControls[10] = {
    {{"上下  左パドルの移動", "左右  左パドルのスマッシュ"}, 2, false},
    {{"左パドルの上移動"}, 1, false}, {{"右パドルの上移動"}, 1, false},
    {{"使用しません"}, 1, true}, {{"ポーズメニューの表示"}, 1, false},
    {{"△  右パドルの上移動"}, 1, false}, {{"×  右パドルの下移動"}, 1, false},
    {{"○  右パドルのスマッシュ"}, 1, false}, {{"□  右パドルのスマッシュ"}, 1, false},
    {{"使用しません"}, 1, true}};

// Runs while the module record is being initialised, so it only stores functions and calls none of
// them. Hooks not set here keep what FwHooks starts with.
FwHooks Hooks() {
  FwHooks h;
  h.initUnits = InitUnits;
  h.playSetup = installPlayScene;
  h.seLoad = SeLoadAllBs, h.seUnload = SeUnLoadAllBs, h.bgmUnload = unloadBgm;
  // The lambda drops whatever KdStartLoad returns.
  h.saveLoad = [] { KdStartLoad(); };
  return h;
}

}  // namespace

// Designated initialisers must keep the order of the members in FwModule. The sounds 7, 8 and 9
// for moving, confirming and cancelling are the ones the menu windows use, so the title, controls
// and game menus sound alike. In the title, topCells and topX pair up by position: cell 4 at x =
// 56, cell 5 at x = 312.
const FwModule fwModuleRecord = {
    .name = "pspblock",
    .shell = FwShell::Short,
    .machine = {.form = FwMachine::SixExit7, .fadeInPlay = false},
    .dataDir = kDir,
    .soundDir = kSoundDir,
    .startLog = "",
    .endLog = "",
    .returnLog = "",
    .cameraNear = 0, .cameraFar = 0, .cameraFov = 0,
    .clockSeed = true,
    .captureToggle = true,
    .frameRand = false,
    .title = {.items = {"ＳＴＡＲＴ", "ＭＡＮＵＡＬ", "ＥＸＩＴ"}, .confirmSe = {8, 8, 8}, .moveSe = 7, .rowY = 147,
              .labelWidth = 12, .labelHeight = 16, .colours = FwTitle::WhiteWhenSelected, .topCells = {4, 5},
              .topX = {56, 312}, .backCell = 16, .stripFirst = 17, .seOnce = true, .kitRepeat = false},
    .controlsCancelSe = 9,
    .controls = kControls,
    .controlsLeftColumn = 5,
    .sound = {kSe, 26, kBgm, 2},
    .hooks = Hooks(),
};

// A quit while the engine starts returns here with the quit flag raised, rather than ending the
// program at once.
bool vlibQuitReturnsToCaller() { return true; }

// The name here is "block", while the framework record says "pspblock"; the two are separate
// strings, and changing one does not change the other.
const platform::ModuleRecord platformModule = {"block", 64, 0x4000, 64 * 1024, vlibMain};
