// The menu context, its resources and the state machine.
#include "games/krakel/menu/kra_menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/battle/loading_icon.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menubattle.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/menu_screen.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"


namespace {

// KraMenuRun drives the menus as a state machine: KraMenuBegin makes one context, kra_menuMain
// runs one whole state per call until m_Exit is set, and KraMenuEnd unloads the rest and hands
// back m_Result. A typical state requests its archives, waits for them, loads its pictures, starts
// its sounds, runs its screen's loop from gMenuRunLoops, then gives these up, sounds first.
// Archive handles (0: none) and texture ids (-1: none) live in the context; sound banks and the
// global layer live in MenuObjectTable. Most engine calls go through gMenuServices.
const char kDataDir[] = "disc0:/PSP_GAME/USRDIR/krakel/data/";
const char kStageDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/";
const char kTitleDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuTitle/";
const char kGimmickDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/gimmick/";

// An entry's position in kArchives is its archive id, which also indexes m_DataHandle.
struct ArchiveEntry {
  const char* file;  // null: no archive of its own
  bool backModel;    // its screen also needs the shared back-model archive
};

// The order is fixed, because ids appear as plain numbers further down: 19 is menuOptionpsp.arc,
// 25 is menuVsRulepsp.arc. The back model's own entry carries the flag too, since KraMenuDataLoad
// loads that archive only through the flag.
const ArchiveEntry kArchives[kMenuArchives] = {
    {"menupsp.arc", false},           {"charManpsp.arc", false},        {"charMenYpsp.arc", false},
    {"charMenRpsp.arc", false},       {"charMenPpsp.arc", false},       {"charMenGpsp.arc", false},
    {"charMenBpsp.arc", false},       {nullptr, false},                 {nullptr, false},
    {"menuAreapsp.arc", true},        {"menuChapsp.arc", true},         {"menuChallengepsp.arc", true},
    {"menuChallengeRespsp.arc", true}, {"menuCustompsp.arc", true},     {"menuDatapsp.arc", true},
    {"menuEntrypsp.arc", true},       {"menuEntryRulepsp.arc", true},   {"menuItemSelectpsp.arc", true},
    {"menuNameEntrypsp.arc", true},   {"menuOptionpsp.arc", true},      {"menuResultpsp.arc", true},
    {"menuSetAntepsp.arc", true},     {"menuStagepsp.arc", true},       {"menuTitlepsp.arc", false},
    {"menuVsItempsp.arc", true},      {"menuVsRulepsp.arc", true},      {"transformDirectionpsp.arc", false},
    {"clearDirectionpsp.arc", false}, {"browser.arc", false},           {"menuSearchpsp.arc", true},
    {"map15psp.arc", false},          {"initpsp.arc", false},           {"credit.arc", false},
    {"menuBackModelpsp.arc", true},   {nullptr, false},
};

// Runs parallel to kBgmBanks: archive n is paired with bank n, so index 1 is menuSound02.arc with
// krbg02 and index 8 is menuSound14.arc with krbg14. Change both tables together.
const char* const kBgmArchives[kMenuBgmArchives] = {
    "menuSound01.arc", "menuSound02.arc", "menuSound03.arc", "menuSound04.arc", "menuSound05.arc",
    "menuSound06.arc", "menuSound07.arc", "menuSound08.arc", "menuSound14.arc", "menuSound15.arc",
    "menuSound16.arc", "menuSound17.arc", "menuSound18.arc", "menuSound19.arc"};

// The position here is the slot number MenuSePlay takes, so slot 8 is krse15; an entry put in the
// middle would shift every later sound.
const char* const kSeBanks[kMenuSeBanks] = {
    "krse01",  "krse02",  "krse03",         "krse04",        "krse05", "krse06", "krse07", "krse08",
    "krse15",  "krse16",  "krse17",         "krse22",        "krse53", "krse207", "krse208", "krse209",
    "krse_title_all", "krse_kr_all_s", "9", "10",            "11",     "12",     "13"};
const char* const kBgmBanks[kMenuBgmArchives] = {"krbg01", "krbg02", "krbg03", "krbg04", "krbg05",
                                                 "krbg06", "krbg07", "krbg08", "krbg14", "krbg15",
                                                 "krbg16", "krbg17", "krbg18", "ending"};
constexpr int kBgmReleaseFrames = 60;  // world frames after the music bank is released

// The registry name of texture k (1..63) and its picture's directory.
std::string TextureName(int k) {
  // Picture numbers start at 1, hence the k - 1 below; 0 is kept free as the end mark of the
  // texture sets.
  static const char* const kNames[30] = {
      "menu_bg01", "menu_p01", "menu_p02", "YN_part", "cha_name", "kra_font", "menu_p03", "title_bg01",
      "title_p01", "title_p02", "menu_p06", "menu_p05", "menu_p04", "kra_font2", "menu_p07", "menu_p09",
      "menu_p10", "endY", "endR", "endP", "endG", "endB", "alpha_red", "prof_skil", "prof_kra",
      "title_parts01", "title_char", "title_logo01", "title_bg", "psp_screen"};
  if (k <= 30) return kNames[k - 1];
  if (k == 63) return "menu_p11";
  // Numbers 31 to 46 become m10_panel00 to m10_panel15, and 47 to 62 become m10_title00 to
  // m10_title15: 50 gives 50 - 47 = 3, so m10_title03.
  char name[24];
  std::snprintf(name, sizeof name, "%s%02d", k <= 46 ? "m10_panel" : "m10_title", k <= 46 ? k - 31 : k - 47);
  return name;
}

// Only 8 to 10 come from the title directory; 26 to 29 have title names too but lie in the stage
// directory.
const char* TextureDir(int k) { return k >= 8 && k <= 10 ? kTitleDir : k == 23 ? kGimmickDir : kStageDir; }
// Picture 30 is the one whose file name differs from its registry name: psp.s.screen.gim is
// registered as psp_screen.
std::string TextureFile(int k) { return (k == 30 ? "psp.s.screen" : TextureName(k)) + ".gim"; }

// The textures of a set, ended by 0.
const int* TextureSet(int set) {
  // The number in each name is the set's number, and the values are picture numbers for
  // TextureName. A set that is only its 0 makes CreateTexture and RemoveTexture do nothing.
  static const int k9[] = {1, 2, 4, 0}, k10[] = {1, 2, 3, 4, 12, 23, 24, 25, 0}, k11[] = {1, 3, 4, 15, 0},
                   k12[] = {1, 2, 3, 4, 11, 15, 0}, k13[] = {1, 2, 3, 4, 5, 7, 11, 12, 14, 17, 0},
                   k14[] = {1, 2, 3, 4, 6, 7, 12, 14, 0}, k15[] = {1, 3, 4, 6, 10, 16, 24, 0},
                   k16[] = {1, 3, 4, 10, 16, 24, 0}, k17[] = {1, 2, 3, 0}, k18[] = {1, 2, 3, 4, 6, 7, 0},
                   k19[] = {1, 3, 11, 0}, k20[] = {1, 2, 3, 6, 11, 0}, k21[] = {1, 2, 3, 7, 12, 14, 24, 0},
                   k22[] = {1, 2, 3, 4, 5, 0}, k23[] = {8, 9, 10, 26, 27, 28, 29, 0},
                   k24[] = {1, 2, 3, 4, 13, 24, 0}, k25[] = {1, 2, 3, 4, 7, 24, 63, 0}, k26[] = {24, 0},
                   k27[] = {18, 19, 20, 21, 22, 0}, k29[] = {1, 2, 3, 4, 6, 7, 12, 14, 16, 24, 0},
                   k32[] = {30, 0}, k34[] = {1, 2, 3, 4, 12, 24, 63, 0}, kNone[] = {0};
  // Indexed like kArchives, so a state can use one number for its archive and its pictures. Entry
  // 34 has pictures but no archive; the versus character select uses it.
  static const int* const kSets[kMenuArchives] = {
      kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, k9,  k10, k11,
      k12,   k13,   k14,   k15,   k16,   k17,   k18,   k19,   k20,   k21, k22, k23,
      k24,   k25,   k26,   k27,   kNone, k29,   kNone, kNone, k32,   kNone, k34};
  // A number out of range gives the empty set, so callers need no null check.
  return set >= 0 && set < kMenuArchives ? kSets[set] : kNone;
}

// The archive need not be ready on return; MenuLoadAllWait polls the status before a screen uses
// it.
std::uint32_t EngineLoad(const char* name) { return vlibDataLoad(name, 0); }
void EngineUnload(std::uint32_t handle) { vlibDataUnload(handle); }
std::int32_t EngineStatus(std::uint32_t handle) { return vlibDataGetStatus(handle); }
std::int32_t EngineTextureLoad(const char* name, const char* dir, const char* file) {
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  // This leaves the data directory changed, which is why the archive loaders set kDataDir again
  // before each load.
  vlibSetDataDir(dir);
  const std::int32_t index = registry ? registry->Load(name, file) : -1;
  if (index < 0) platform::logf("krakel: no menu picture %s%s", dir, file);
  return index;
}
// A picture that was missing or damaged is noted when its set is released, once its load is over;
// the screens drew without it.
void EngineTextureRelease(std::int32_t index) {
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  if (registry == nullptr) return;
  // Status and name are looked up by index, so this has to come before Release gives the index up.
  if (const vlibPicture* picture = registry->GetPicture(index); picture != nullptr && picture->status == 1)
    platform::logf("krakel: menu picture %s did not load", registry->GetName(index));
  registry->Release(index);
}
// A bank that is missing or damaged is noted; its sounds stay silent.
std::int32_t EngineSoundLoad(const char* name) {
  const std::int32_t bank = vlibSoundLoadBank(name, 0);
  if (bank < 0) platform::logf("krakel: menu sound bank %s did not load", name);
  return bank;
}
void EngineSoundRelease(std::int32_t bank) { vlibSoundReleaseBank(bank); }
std::int32_t EngineSoundPlay(std::int32_t bank, int music) { return vlibSoundPlay(bank, -1, music ? 1 : 0, 0); }
// One frame of the menus: a step of the context's world, or a bare frame wait while there is no
// world.
void EngineFrame(kra_menu& menu) {
  if (menu.world) menu.world->Step();
  else vlibWaitFrame();
}

// Starts loading `file` into `handle` unless it is loaded.
void LoadInto(std::uint32_t& handle, const char* file, const char* refusal, int id) {
  // A second load is refused, as it would overwrite the handle and leave the first archive with no
  // one to unload it. `refusal` is a format with one %d for the id.
  if (handle != 0 || file == nullptr) {
    platform::logf(refusal, id);
    return;
  }
  handle = gMenuServices.dataLoad(file);
}

void UnloadFrom(kra_menu& menu, std::uint32_t& handle, int id) {
  if (handle == 0) {
    platform::logf("===== dataunload failed %d =====\n", id);
    return;
  }
  gMenuServices.dataUnload(handle);
  // Cleared before the frame runs, so nothing called from that frame can find a handle to an
  // archive that is gone.
  handle = 0;
  gMenuServices.frame(menu);
}

// Every handle the context holds, for the waits.
template <typename Each>
void ForEachHandle(kra_menu& menu, Each each) {
  // The file name goes along with the handle so that LogFailed can name the archive; ids that are
  // not loaded are passed with handle 0, and the callbacks skip them.
  for (int id = 0; id < kMenuArchives; ++id) each(menu.m_DataHandle[id], kArchives[id].file);
  for (int n = 0; n < kMenuBgmArchives; ++n) each(menu.m_BgmHandle[n], kBgmArchives[n]);
  each(menu.m_SeHandle, "menuSe.arc");
}

// Every requested archive is ready or failed: a failed one (status 1) ends the wait like a ready one,
// and the wait logs it.
bool AllSettled(kra_menu& menu) {
  bool settled = true;
  ForEachHandle(menu, [&settled](std::uint32_t handle, const char*) {
    if (handle == 0) return;
    const std::int32_t status = gMenuServices.dataStatus(handle);
    // Status 0 is ready and 1 is failed; anything higher is still loading and keeps the wait
    // going.
    if (status > 1) settled = false;
  });
  return settled;
}

// A failed archive keeps its handle, so it is logged again by every later wait until it is
// unloaded.
void LogFailed(kra_menu& menu) {
  ForEachHandle(menu, [](std::uint32_t handle, const char* file) {
    if (handle != 0 && gMenuServices.dataStatus(handle) == 1) platform::logf("krakel: menu load failed: %s", file);
  });
}

// Archive ids and the texture set and music archive of a standard state.
struct Standard {
  int state, archive, music;
};
// The archive number doubles as the texture set: kMenuOption loads archive 19, pictures 1, 3 and
// 11 of set 19, and music 1, menuSound02.arc. kra_menuMain searches this table before its switch,
// so a state listed here never reaches a case there.
constexpr Standard kStandard[] = {{kMenuTitle, 23, 0},     {kMenuNameEntry, 18, 1}, {kMenuVsItem, 24, 2},
                                  {kMenuOption, 19, 1},    {kMenuSetAnte, 21, 2},   {kMenuData, 14, 1},
                                  {kMenuChallenge, 11, 1}, {kMenuItemSelect, 17, 1}, {kMenuEntryRule, 16, 2},
                                  {kMenuEntry, 15, 2},     {kMenuSearch, 29, 2}};


void RunStandard(kra_menu& menu, const Standard& s) { KraMenuRunStandard(menu, s.archive, s.music, gMenuRunLoops[s.state]); }

// States 2, 9, 10 and 12: the character path, whose archives stay while it moves among its states.
void RunCharaPath(kra_menu& menu, int music, int textures) {
  const int state = menu.GetState();
  // Loads only what is missing, so a move from the stage select to a character select requests no
  // character archive again.
  MenuLoadCharaData(menu);
  KraMenuBgmArcLoad(menu, music);
  KraMenuSeArcLoad(menu);
  MenuLoadAllWait(menu);
  CreateTexture(menu, textures);
  MenuSoundStart(menu, music);
  gMenuRunLoops[state](menu);
  MenuSoundEnd(menu);
  RemoveTexture(menu, textures);
  KraMenuBgmArcUnLoad(menu, music);
  // The state is read again here, after the loop could change it: while it is still on the
  // character path the archives stay, otherwise they go.
  MenuUnloadCharaData(menu);
}

void RunVsRule(kra_menu& menu) {
  MenuLoadCharaData(menu);
  KraMenuBgmArcLoad(menu, 2);
  KraMenuSeArcLoad(menu);
  MenuLoadAllWait(menu);
  CreateTexture(menu, 25);
  MenuSoundStart(menu, 2);
  gMenuRunLoops[kMenuVsRule](menu);
  MenuSoundEnd(menu);
  RemoveTexture(menu, 25);
  KraMenuBgmArcUnLoad(menu, 2);
  // Unlike RunCharaPath this drops archive 25 whatever state comes next; MenuLoadCharaData
  // requests it again for a state that needs it.
  KraMenuDataUnLoad(menu, 25);
}

// Loads no music or effect archive, so it has no sound start or end around its loop. This is the
// first state after a normal launch.
void RunCredit(kra_menu& menu) {
  KraMenuDataLoad(menu, 32);
  MenuLoadAllWait(menu);
  CreateTexture(menu, 32);
  for (int f = 0; f < 3; ++f) gMenuServices.frame(menu);
  gMenuRunLoops[kMenuCredit](menu);
  RemoveTexture(menu, 32);
  KraMenuDataUnLoad(menu, 32);
}

// State 22: the result's archive with the archive of the run's character, whose pose it shows.
void RunChallengeRes(kra_menu& menu) {
  // Indexed by character number minus 5: character 6 takes entry 1, archive 6, which is
  // charMenBpsp.arc. Characters outside 5 to 9 use archive 1.
  static constexpr int kHeroArchive[5] = {3, 6, 2, 5, 4};
  menu.SetChara(BtlSetupGetChara(0));
  const int chara = menu.GetChara() >= 5 && menu.GetChara() <= 9 ? kHeroArchive[menu.GetChara() - 5] : 1;
  // Requested before RunStandard so that the wait in there covers this archive as well.
  KraMenuDataLoad(menu, chara);
  RunStandard(menu, {kMenuChallengeRes, 12, 1});
  KraMenuDataUnLoad(menu, chara);
}

// State 13: the customization with the heroes' archives and both menu tunes (the screen plays the
// first).
void RunCustom(kra_menu& menu) {
  // The heroes' ids are 2 to 6, one archive each; all are requested before the single wait below.
  constexpr int kCustomArchive = 13, kHeroArchives[5] = {2, 3, 4, 5, 6};
  for (int id : kHeroArchives) KraMenuDataLoad(menu, id);
  KraMenuDataLoad(menu, kCustomArchive);
  KraMenuBgmArcLoad(menu, 1);
  KraMenuBgmArcLoad(menu, 2);
  KraMenuSeArcLoad(menu);
  MenuLoadAllWait(menu);
  CreateTexture(menu, kCustomArchive);
  MenuSoundStart(menu, 1);
  gMenuRunLoops[kMenuCustom](menu);
  MenuSoundEnd(menu);
  RemoveTexture(menu, kCustomArchive);
  KraMenuBgmArcUnLoad(menu, 2);
  KraMenuBgmArcUnLoad(menu, 1);
  KraMenuDataUnLoad(menu, kCustomArchive);
  for (int id : kHeroArchives) KraMenuDataUnLoad(menu, id);
}

// State 4: a story's first start unless it was played, then the area select with its loads,
// unless the first battle led back to the title.
void RunStory(kra_menu& menu) {
  if (!IsFirstDirectDone()) {
    KraMenuFirstStart(menu);
    // The caller's loop then runs the title as the next state; any other state set by the first
    // start still goes on to the area select.
    if (menu.GetState() == kMenuTitle) return;
  }
  RunStandard(menu, {kMenuStory, 9, 1});
}

// VsRule counts as part of the path, so going there from the versus character select unloads
// nothing.
bool IsCharaPath(int state) {
  return state == kMenuStage || state == kMenuChara1 || state == kMenuChara2 || state == kMenuCharaVs ||
         state == kMenuVsRule;
}

}  // namespace

// The entries are matched by position, so their order must follow the members of MenuServices.
// Replacing an entry of gMenuServices redirects later calls made through it, but vlibSetDataDir
// and vlibSoundStopAllNow are called directly.
MenuServices MenuEngineServices() {
  return {EngineLoad,      EngineUnload,      EngineStatus,       EngineTextureLoad, EngineTextureRelease,
          EngineFrame,     vlibGetLoopExit,   EngineSoundLoad,    EngineSoundRelease, EngineSoundPlay,
          vlibSoundSeStopAll, vlibSoundBgmStop};
}
MenuServices gMenuServices = MenuEngineServices();

// Each bank is written out as -1 because an omitted element would be 0, which the checks below
// take for a loaded bank.
MenuObjects MenuObjectTable = {
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, -1, nullptr, nullptr};

// The banks come from the effect archive already in memory, so no world frames are held for them
// (the scripted runs' frame numbers count on each state's frames).
void MenuSeLoadAll(kra_menu&) {
  // A failed bank leaves a negative number in its slot, which makes MenuSePlay return -1 for it.
  // The effect archive has to be settled before this call.
  for (int slot = 0; slot < kMenuSeBanks; ++slot) MenuObjectTable.se[slot] = gMenuServices.soundLoadBank(kSeBanks[slot]);
}

void MenuSeReleaseAll(kra_menu&) {
  // Effects are stopped before their banks are released. Each slot then goes back to -1, so a
  // second call releases nothing.
  gMenuServices.soundStopEffects();
  for (std::int32_t& bank : MenuObjectTable.se) {
    if (bank >= 0) gMenuServices.soundReleaseBank(bank);
    bank = -1;
  }
}

std::int32_t MenuSePlay(int slot) {
  // A slot out of range and a bank that did not load both end here, unlogged, so screens can ask
  // for any sound without a check.
  if (slot < 0 || slot >= kMenuSeBanks || MenuObjectTable.se[slot] < 0) return -1;
  platform::logf("krakel: menu sound %d", slot);
  return gMenuServices.soundPlay(MenuObjectTable.se[slot], 0);
}

void kra_menuBgmLoad(int id) {
  // An id outside the table leaves the current bank as it is. A valid one overwrites
  // MenuObjectTable.bgm without releasing it, so a bank still held must go through MenuBgmDrop
  // first.
  if (id < 0 || id >= kMenuBgmArchives) return;
  MenuObjectTable.bgm = gMenuServices.soundLoadBank(kBgmBanks[id]);
}

void MenuBgmPlay() {
  if (MenuObjectTable.bgm >= 0) gMenuServices.soundPlay(MenuObjectTable.bgm, 1);
}

void MenuBgmStop() { gMenuServices.soundStopMusic(); }

// Can be called with no bank held: the stop is still sent and the release is skipped.
void MenuBgmDrop() {
  MenuBgmStop();
  if (MenuObjectTable.bgm >= 0) gMenuServices.soundReleaseBank(MenuObjectTable.bgm);
  MenuObjectTable.bgm = -1;
}

// A screen's music is the bank of the music archive its state loaded; it plays while the screen
// runs and goes with it (the screen is black by then, so it stops at once).
void MenuSoundStart(kra_menu& menu, int music) {
  // The banks come out of the archives, so this belongs after MenuLoadAllWait.
  MenuSeLoadAll(menu);
  kra_menuBgmLoad(music);
  MenuBgmPlay();
}

// The sounds stop at once: the archives that hold their data go right after the screen.
void MenuSoundEnd(kra_menu& menu) {
  vlibSoundStopAllNow();
  MenuBgmDrop();
  MenuSeReleaseAll(menu);
}

void MenuBgmRelease(kra_menu& menu) {
  MenuBgmDrop();
  // MenuSoundEnd does not have this pause; it calls MenuBgmDrop directly.
  for (int f = 0; f < kBgmReleaseFrames; ++f) gMenuServices.frame(menu);
}

kra_menu::kra_menu() {
  // Filling every byte with 0xFF makes each id -1, "no picture"; zeroed ids would pass the >= 0
  // test in RemoveTexture and be released.
  std::memset(m_TextureId, 0xFF, sizeof m_TextureId);
  MenuWorldCreate(*this);
  // The screens get a pointer to this array, not a copy, so it is valid only while the context
  // lives; the destructor takes it back.
  MenuScreenTexturesSet(m_TextureId);
}

kra_menu::~kra_menu() {
  // Cleared only if it is still this context's array, so that another context's table is left in
  // place.
  if (MenuScreenTextures() == m_TextureId) MenuScreenTexturesSet(nullptr);
  // The global layer outlives the context, so it is taken out of the world before the world is
  // released.
  RemoveToWorldGlobalV2D(world);
  if (world) vlibObjectRelease(world);
}

namespace {
constexpr int kGlobalLayerPriority = 16;
}  // namespace

void CreateGlobalV2D() {
  // One layer serves all screens; a further call keeps the existing one.
  if (MenuObjectTable.globalLayer != nullptr) return;
  MenuObjectTable.globalLayer = new vlib::graphics::v2dBase();
  MenuObjectTable.globalLayer->SetPriority(kGlobalLayerPriority);
  MenuObjectTable.globalLayer->ClearSprites();
  NetSetGlobalLayer(MenuObjectTable.globalLayer);
}

void TerminateGlobalV2D() {
  if (MenuObjectTable.globalLayer == nullptr) return;
  // The network code was given this pointer by CreateGlobalV2D and must lose it before the layer
  // is released.
  NetSetGlobalLayer(nullptr);
  vlibObjectRelease(MenuObjectTable.globalLayer);
  MenuObjectTable.globalLayer = nullptr;
}

void AddToWorldGlobalV2D(vlib::graphics::v3dWorld* world) {
  if (world != nullptr && MenuObjectTable.globalLayer != nullptr) world->AddFrame(MenuObjectTable.globalLayer);
}

void RemoveToWorldGlobalV2D(vlib::graphics::v3dWorld* world) {
  if (world != nullptr && MenuObjectTable.globalLayer != nullptr) world->RemoveFrame(MenuObjectTable.globalLayer);
}

vlib::graphics::v2dBase* GetGlobalV2D() { return MenuObjectTable.globalLayer; }

void kra_menu::Reset() {
  // Handles, texture ids and the world are left alone, so a reset loses no loaded resource.
  m_State = m_StageNum = m_CharaNum = m_Ante = m_OldBtlFlag = m_BattleNum = m_MemberNum = m_NetActive = 0;
  m_ChallengeMode = 4;
}

void KraMenuDataLoad(kra_menu& menu, int id) {
  vlibSetDataDir(kDataDir);
  // The first archive that needs the back model brings it in, and later ones find it loaded.
  // Unloading such an archive does not take it along; it stays until it is unloaded by its own id.
  if (kArchives[id].backModel && menu.m_DataHandle[kMenuBackModel] == 0)
    menu.m_DataHandle[kMenuBackModel] = gMenuServices.dataLoad(kArchives[kMenuBackModel].file);
  if (id != kMenuBackModel) LoadInto(menu.m_DataHandle[id], kArchives[id].file, "===== dataload failed or allready road %d =====\n", id);
}

void KraMenuDataUnLoad(kra_menu& menu, int id) { UnloadFrom(menu, menu.m_DataHandle[id], id); }

void KraMenuDataAllUnLoad(kra_menu& menu) {
  // Skips empty handles, which UnloadFrom would log as failed unloads.
  for (int id = 0; id < kMenuArchives; ++id)
    if (menu.m_DataHandle[id] != 0) KraMenuDataUnLoad(menu, id);
}

void KraMenuBgmArcLoad(kra_menu& menu, int n) {
  vlibSetDataDir(kDataDir);
  LoadInto(menu.m_BgmHandle[n], kBgmArchives[n], "===== bgmdataload failed %d =====\n", n);
  gMenuServices.frame(menu);
}

void KraMenuBgmArcUnLoad(kra_menu& menu, int n) { UnloadFrom(menu, menu.m_BgmHandle[n], n); }

void KraMenuSeArcLoad(kra_menu& menu) {
  vlibSetDataDir(kDataDir);
  gMenuServices.frame(menu);
  // The state runners here do not unload this archive, so from the second state on the call is
  // usually refused with a log line and the loaded archive is used again.
  LoadInto(menu.m_SeHandle, "menuSe.arc", "===== sedataload failed %d =====\n", 0);
  gMenuServices.frame(menu);
}

void KraMenuSeArcUnLoad(kra_menu& menu) { UnloadFrom(menu, menu.m_SeHandle, 0); }

void MenuLoadAllWait(kra_menu& menu) {
  LoadingIcon icon;
  icon.Initialize(menu.world);
  // These frames pass even when everything is settled already, so each wait costs at least three.
  for (int f = 0; f < 3; ++f) gMenuServices.frame(menu);
  // A raised exit flag ends the wait too, so the code after it can meet archives that are still
  // loading.
  while (!AllSettled(menu) && !gMenuServices.loopExit()) {
    icon.Update();
    icon.Draw();
    gMenuServices.frame(menu);
  }
  // The icon is a local given to the world, so it is ended before this function returns.
  icon.Terminate();
  LogFailed(menu);
}

void CreateTexture(kra_menu& menu, int set) {
  for (const int* k = TextureSet(set); *k != 0; ++k) {
    // Picture k sits at index k - 1: set 32 holds only picture 30 and fills m_TextureId[29]. A
    // failed load stores a negative id. There is one id per picture, and sets share pictures, so
    // remove one set before creating another.
    menu.m_TextureId[*k - 1] = gMenuServices.textureLoad(TextureName(*k).c_str(), TextureDir(*k), TextureFile(*k).c_str());
    gMenuServices.frame(menu);
  }
}

void RemoveTexture(kra_menu& menu, int set) {
  for (const int* k = TextureSet(set); *k != 0; ++k) {
    // Takes the same set number as CreateTexture; pictures that did not load are passed over.
    if (menu.m_TextureId[*k - 1] >= 0) gMenuServices.textureRelease(menu.m_TextureId[*k - 1]);
    menu.m_TextureId[*k - 1] = -1;
    gMenuServices.frame(menu);
  }
}

void MenuLoadCharaData(kra_menu& menu) {
  const int state = menu.GetState();
  if (state == kMenuStage || state == kMenuChara1 || state == kMenuChara2) {
    // Each id is tested on its own, so an archive left by an earlier state on the path is kept and
    // only the gaps are filled.
    for (int id : {22, 1, 2, 3, 4, 5, 6, 10})
      if (menu.m_DataHandle[id] == 0) KraMenuDataLoad(menu, id);
  } else if ((state == kMenuCharaVs || state == kMenuVsRule) && menu.m_DataHandle[25] == 0) {
    KraMenuDataLoad(menu, 25);
  }
}

void MenuUnloadCharaData(kra_menu& menu) {
  // Depends on being called after the screen's loop, when the state is the one to come.
  if (IsCharaPath(menu.GetState())) return;
  for (int id : {2, 3, 4, 5, 6, 1, 10, 22, 24})
    if (menu.m_DataHandle[id] != 0) KraMenuDataUnLoad(menu, id);
}

void KraMenuRunStandard(kra_menu& menu, int archive, int music, MenuRunLoop loop) {
  // Noted before the loop runs, because by the time it returns the state may be the next one.
  const bool title = menu.GetState() == kMenuTitle;
  KraMenuDataLoad(menu, archive);
  KraMenuBgmArcLoad(menu, music);
  KraMenuSeArcLoad(menu);
  MenuLoadAllWait(menu);
  // The archive id is used as the texture set number here.
  CreateTexture(menu, archive);
  // The title takes its tune from the music archive and starts it itself, once its screen is black.
  MenuSoundStart(menu, title ? kMenuNoMusic : music);
  loop(menu);
  // The sounds go before the music archive is unloaded, since their data lies in it.
  MenuSoundEnd(menu);
  RemoveTexture(menu, archive);
  if (title) gMenuServices.frame(menu);
  KraMenuBgmArcUnLoad(menu, music);
  if (title) gMenuServices.frame(menu);
  // Unloads the state's own archive only; a back model loaded with it stays for the next screen.
  KraMenuDataUnLoad(menu, archive);
}

void kra_menuMain(kra_menu& menu) {
  platform::logf("krakel: menu state %d", menu.GetState());
  for (const Standard& s : kStandard)
    if (s.state == menu.GetState()) return RunStandard(menu, s);
  switch (menu.GetState()) {
    case kMenuStory: return RunStory(menu);
    // The numbers are the music archive and the texture set; the archives themselves are chosen by
    // MenuLoadCharaData from the state.
    case kMenuStage: return RunCharaPath(menu, 1, 22);
    case kMenuChara1:
    case kMenuChara2: return RunCharaPath(menu, 1, 10);
    case kMenuCharaVs: return RunCharaPath(menu, 2, 34);
    case kMenuVsRule: return RunVsRule(menu);
    case kMenuCredit: return RunCredit(menu);
    case kMenuChallengeRes: return RunChallengeRes(menu);
    case kMenuCustom: return RunCustom(menu);
    default:
      // States whose loads come with their screens run their loop alone; an unknown state would
      // loop for ever, so it ends the menus.
      if (menu.GetState() >= 0 && menu.GetState() < kMenuStates && gMenuRunLoops[menu.GetState()]) return gMenuRunLoops[menu.GetState()](menu);
      platform::logf("krakel: no menu state %d", menu.GetState());
      menu.m_Exit = 1;
  }
}

kra_menu* KraMenuBegin(int launchMode) {
  BtlSetupAlloc();
  // The layer exists before the context and is released after it, since the context's destructor
  // still refers to it.
  CreateGlobalV2D();
  vlibSetDataDir(kDataDir);
  kra_menu* menu = new kra_menu();
  menu->launchMode = launchMode;
  // Lets the network code run a menu frame while it waits. It holds the raw context pointer, so
  // KraMenuEnd clears it before the context is deleted.
  NetSetIdleFrame([](void* m) { gMenuServices.frame(*static_cast<kra_menu*>(m)); }, menu);
  BtlPsClearGlobals();
  InitializeGameData();
  if (launchMode == kLaunchMultiPlay) {
    // The player name "プレイヤー" in Shift-JIS; the game data's initialisation wrote the default
    // name-entry cells already.
    GameDataSetPlayerName("\x83\x76\x83\x8C\x83\x43\x83\x84\x81\x5B");
    menu->SetState(kMenuSearch);
    menu->SetNetRole(0);
  } else if (launchMode == kLaunchReturn) {
    // Marks a story's first start as done, so RunStory goes straight to the area select.
    SetFirstDirectDone();
    menu->SetState(kMenuBootLoad);
    menu->SetTitleSelect(0);
  } else {
    menu->SetState(kMenuCredit);
  }
  return menu;
}

int KraMenuEnd(kra_menu* menu) {
  // Read now, because the context is deleted before the return.
  const int result = menu->m_Result;
  // Archives a screen kept across states (the back model, the versus rule) go with the menus.
  KraMenuDataAllUnLoad(*menu);
  for (int n = 0; n < kMenuBgmArchives; ++n)
    if (menu->m_BgmHandle[n] != 0) KraMenuBgmArcUnLoad(*menu, n);
  if (menu->m_SeHandle != 0) KraMenuSeArcUnLoad(*menu);
  NetSetIdleFrame(nullptr, nullptr);
  delete menu;
  vlibSetDataDir(kDataDir);
  // Comes after the delete, as the destructor has just taken this layer out of the world.
  TerminateGlobalV2D();
  BtlSetupFree();
  return result;
}

int KraMenuRun(int launchMode) {
  // The context is owned here from KraMenuBegin to KraMenuEnd. A state that changes neither the
  // state number nor m_Exit is simply run again, loads included.
  kra_menu* menu = KraMenuBegin(launchMode);
  while (menu->m_Exit == 0) kra_menuMain(*menu);
  return KraMenuEnd(menu);
}
