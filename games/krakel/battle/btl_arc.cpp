// The battle's archives and sounds. The lists are plain functions of the party so that they can
// be checked without a disc; LoadArc starts them through the data layer and waits a frame at a
// time, and LoadStage loads the stage's models from the unpacked map archive.
#include "games/krakel/battle/btl_arc.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/loading_icon.h"
#include "games/krakel/battle/gamedata.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"

using vlib::graphics::v3dLight;
using vlib::graphics::v3dModel;
using vlib::graphics::v3dWorld;

namespace {

// The data directory is shared state: each loader sets it before its first load, and file names
// are then resolved below it. LoadArc uses this one, LoadStage starts with kMapDir, and the extras
// and banners switch to kSourceDir.
constexpr char kDataDir[] = "disc0:/PSP_GAME/USRDIR/krakel/data/";
constexpr char kMapDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/map/";
constexpr char kSourceDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/";
constexpr char kSoundDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/sound/";
constexpr int kMusicVolume = 70;
constexpr int kEffectVolume = 127;
constexpr int kMusicFrames = 10;   // frames run after the music starts
// Counts distinct parts only: five members with three parts each could ask for 15 archives, and
// those past the eleventh are not requested.
constexpr int kCustomPartArchives = 11;  // custom-part archives of a network battle at most
constexpr int kPartIds = 40;       // custom parts 1..40
// Indexed by character minus 5, so 5 is R and 9 is P.
constexpr const char* kHeroColours = "RBYGP";  // the custom forms 5..9

// A place holds 0 when free, ~0u when its load did not start, and otherwise a handle of the data
// layer. Code that walks the table must tell the three apart.
vlibDataHandle gHandles[kBtlArcHandles];
// Bank index per battle sound index, -1 empty.
std::array<int, kBtlSeCount> gSe = [] {
  std::array<int, kBtlSeCount> empty;
  empty.fill(-1);
  return empty;
}();
// The music's sound bank, -1 when none is loaded.
int gMusic = -1;
int gRotation = 0;  // story music rotation 0..2

constexpr int kBanners = 3;

// Everything LoadStage loads, held until BtlStageAssetsRelease. extras and extraFiles are
// parallel: BtlStageGetExtra finds a file's index in one and reads the model from the other, so
// both must grow and shrink together.
struct StageAssets {
  v3dModel* models[3];  // sky, stage, second
  v3dLight* light;
  int banners[kBanners];  // texture indices, -1 none
  std::vector<v3dModel*> extras;  // the set-up's further models, shown or templates
  std::vector<std::string> extraFiles;  // their files, in the same order
  std::vector<int> pictures;      // texture indices
};
StageAssets gAssets{{}, nullptr, {-1, -1, -1}, {}, {}, {}};

bool IsCustomForm(int chara) { return chara >= 5 && chara <= 9; }
bool Versus(const BtlArcParty& p) { return p.mode == kBtlModeVersus; }
bool BossBattle(int t) { return t == 14 || t == 38; }

// The caller must have checked IsCustomForm, since the colour is read at chara - 5 with no range
// test. Character 6 with "charMen" and "lanpsp" gives "charMenBlanpsp".
std::string HeroArchive(const char* prefix, int chara, const char* suffix) {
  return std::string(prefix) + kHeroColours[chara - 5] + suffix;
}

// The tests run upwards, so each range starts where the one before ended. BtlMusicBankName splits
// the types at the same places; a changed range has to change in both.
const char* MusicArchive(int t) {
  if (t < 5) return "menuSoundCl";
  if (t <= 7) return "menuSound06";
  if (t <= 10) return "menuSound07";
  if (t <= 13) return "menuSound08";
  if (BossBattle(t) || t == 37) return "menuSound14";
  return "menuSound16";
}

void AddOnce(std::vector<std::string>& list, const std::string& name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// In versus, members with the same form share one archive, and all plain characters share
// charManpsp. Elsewhere only player 0 counts: types 0..4 and 15..17 take the same two archives
// whatever the character is, while the other types add a hero archive only for a custom form.
void CharacterArchives(const BtlArcParty& p, std::vector<std::string>& out) {
  const int t = p.gameType, c = p.chara[0];
  if (Versus(p)) {
    for (int m = 0; m < p.memberCount; ++m)
      AddOnce(out, IsCustomForm(p.chara[m]) ? HeroArchive("charMen", p.chara[m], "lanpsp") : "charManpsp");
    out.push_back("superbombpsp");
  } else if (t <= 4 || (t >= 15 && t <= 17)) {
    out.push_back("charManpsp");
    out.push_back("charClpsp");
  } else {
    if (IsCustomForm(c)) out.push_back(HeroArchive("charMen", c, "psp"));
    if (!BossBattle(t)) out.push_back("charArpsp");
    else if (IsCustomForm(c)) out.push_back(HeroArchive("charBoss", c, "psp"));
    if (t == 12) out.push_back("superbombpsp");
  }
}

// Two digits with a leading zero: part 7 gives "cus07psp".
std::string PartArchive(int part) {
  char name[16];
  std::snprintf(name, sizeof name, "cus%02dpsp", part);
  return name;
}

// Filters out 0, which means nothing is worn in that place, and numbers that have no archive.
bool IsPart(int part) { return part >= 1 && part <= kPartIds; }

void PartArchives(const BtlArcParty& p, std::vector<std::string>& out) {
  if (Versus(p)) {
    // Collected apart from `out`, so that the limit below counts parts alone and not the archives
    // already listed.
    std::vector<std::string> parts;
    // The form test sits in the inner loop's condition, so a member without a custom form
    // contributes no parts even if its record holds some.
    for (int m = 0; m < p.memberCount; ++m)
      for (int k = 0; k < kBtlWornParts && IsCustomForm(p.chara[m]); ++k)
        if (IsPart(p.parts[m][k]) && parts.size() < kCustomPartArchives) AddOnce(parts, PartArchive(p.parts[m][k]));
    out.insert(out.end(), parts.begin(), parts.end());
    return;
  }
  for (int k = 0; k < kBtlWornParts && IsCustomForm(p.chara[0]); ++k)
    if (IsPart(p.parts[0][k])) out.push_back(PartArchive(p.parts[0][k]));
}

void AddExtension(std::vector<std::string>& list) {
  for (std::string& name : list) name += ".arc";
}

// Starts the loads of a group's archives, each into the next free place of the handle table.
void StartGroup(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Searched again for each name, because the place just filled is no longer 0. A failed load
    // also keeps its place, which is how WaitGroup gets to see it.
    vlibDataHandle* free = std::find(gHandles, gHandles + kBtlArcHandles, 0u);
    if (free == gHandles + kBtlArcHandles) {
      // Nothing may be written past the table: the archive is left out.
      platform::logf("krakel: archive table full, %s skipped", name.c_str());
      continue;
    }
    platform::logf("krakel: battle archive %s", name.c_str());
    *free = vlibDataLoad(name.c_str(), 0);
    if (*free == 0) *free = ~0u;  // a load that did not start counts as failed
  }
}

// One frame of waiting for all loading code here. A set-up hook, when installed, replaces the
// plain wait, so the hook is responsible for letting time pass.
void Frame() {
  const BtlStageSteps& steps = BtlStageGetSteps();
  if (steps.setupFrame) steps.setupFrame();
  else vlibWaitFrameTimed();
}

// The loading indicator over the battle world while LoadArc runs (null outside it).
LoadingIcon* gIcon = nullptr;

// Shown from the start of LoadArc to its end, whichever way it ends: a failed archive must not
// leave the indicator's layer in the world.
struct ShownIcon {
  LoadingIcon icon;
  ShownIcon() {
    icon.Initialize(BtlStageGetWorld());
    gIcon = &icon;
  }
  ~ShownIcon() {
    // Cleared before the icon is terminated, so WaitGroup cannot draw an icon that is gone.
    gIcon = nullptr;
    icon.Terminate();
  }
};

// Waits, a frame at a time, until every started archive is ready; false when one failed. Each
// waiting frame turns the indicator.
bool WaitGroup() {
  for (;;) {
    bool pending = false;
    // Looks at the whole table and not just the last group, so archives from earlier groups or a
    // kept battle are checked again. An empty table counts as ready.
    for (vlibDataHandle h : gHandles) {
      if (h == 0) continue;
      // Status 1 is a failure and 2 is still loading; anything else is ready. The ~0u mark is
      // turned into a failure here, so it is not passed to the data layer as a handle.
      const int status = h == ~0u ? 1 : vlibDataGetStatus(h);
      // Returns at once, even if other loads are still running; their handles stay in the table
      // for BtlArcUnloadAll.
      if (status == 1) return false;
      pending |= status == 2;
    }
    if (!pending) return true;
    if (gIcon) gIcon->Update(), gIcon->Draw();
    Frame();
  }
}

bool LoadGroup(const std::vector<std::string>& names) {
  StartGroup(names);
  return WaitGroup();
}

// Runs after the effect archives are ready. It overwrites gSe without releasing old banks, so
// BtlReleaseSe has to come first when a battle follows another.
void FillSe(const BtlArcParty& party) {
  const char* names[kBtlSeCount];
  BtlSeBankNames(party, names);
  for (int i = 0; i < kBtlSeCount; ++i) gSe[i] = names[i] ? vlibSoundLoadBank(names[i], 0) : -1;
}

// The frames run even when there is no music bank, so the length of this step does not depend on
// it.
void StartMusic() {
  if (gMusic >= 0) vlibSoundPlay(gMusic, -1, 1, 0);
  for (int i = 0; i < kMusicFrames; ++i) Frame();
}

// True for a retried story battle other than type 38: its archives are expected to be in the table
// still, and LoadArc skips all three groups. Without an isRetry hook nothing is kept.
bool Kept(int gameType) {
  const BtlStageSteps& steps = BtlStageGetSteps();
  return steps.isRetry && steps.isRetry() && BtlSetupGetMode() == kBtlModeStory && gameType != 38;
}

// Needs the stage's models already loaded, because it hands the light to each of them, and must
// run before LoadExtras, which gives the same light to the models it shows.
void LightStage(int gameType) {
  const BtlStageLight l = BtlStageLightOf(gameType);
  gAssets.light = new v3dLight(0);
  if (!gAssets.light) return;
  gAssets.light->Init();
  std::copy(l.ambient, l.ambient + 4, gAssets.light->ambient_);
  // A far distance of 0 stands for no fog, so the light keeps the fog state Init gave it.
  if (l.fogFar > 0) gAssets.light->SetFog(l.fog, l.fogNear, l.fogFar);
  for (v3dModel* model : gAssets.models)
    if (model) model->SetLight(gAssets.light);
}

void LoadBanners(int gameType) {
  vlibSetDataDir(kSourceDir);
  int n = 0;
  for (const BtlBanner& b : BtlBannersOf(gameType)) {
    // n has no bound check here: BtlBannersOf must not return more than kBanners entries. A failed
    // load leaves a negative index, so the later banners keep their numbers.
    gAssets.banners[n] = vlibTextureRegistryGet()->Load(b.name.c_str(), b.file.c_str());
    if (gAssets.banners[n++] < 0) platform::logf("krakel: no banner %s", b.file.c_str());
  }
}

// Does nothing for a model that was not loaded or an empty motion name, so callers can pass both
// unchecked. The motion goes into slot 0.
void PlayLoop(v3dModel* model, const char* motion) {
  if (!model || !motion[0]) return;
  model->LoadMotion(motion, 0);
  if (model->Control()) model->Control()->Play(0, 1, 0.0f);
}

void LoadPicture(const BtlStageAsset& a) {
  const int index = vlibTextureRegistryGet()->Load(a.name.c_str(), a.file.c_str());
  // Only valid indices are kept, since BtlStageAssetsRelease releases every entry without a test.
  if (index >= 0) gAssets.pictures.push_back(index);
  else platform::logf("krakel: no picture %s%s", a.dir, a.file.c_str());
}

// A missing asset is logged and left out: only the stage model is needed to play.
void LoadExtras(int gameType) {
  for (const BtlStageAsset& a : BtlStageAssetsOf(gameType, BtlSetupGetMode(), BtlSetupGetChara(0))) {
    // Set again for each asset, because assets come from different directories. Motions are read
    // from the same directory as their model.
    vlibSetDataDir((std::string(kSourceDir) + a.dir).c_str());
    if (!a.name.empty()) {
      LoadPicture(a);
      continue;
    }
    v3dModel* model = BtlLoadModel(a.file.c_str());
    // Comes before the null test, so a missing model uses the same set-up frame as a loaded one.
    if (!a.sameStep) Frame();
    if (!model) continue;
    for (std::size_t i = 0; i < a.motions.size(); ++i) model->LoadMotion(a.motions[i].c_str(), int(i));
    // Only shown models get a running motion, the light and a place in the world. Templates are
    // just kept for BtlStageGetExtra.
    if (a.inWorld) {
      if (model->Control()) model->Control()->Play(0, 1, 0.0f);
      if (gAssets.light) model->SetLight(gAssets.light);
      if (v3dWorld* world = BtlStageGetWorld()) world->AddFrame(model);
    }
    // Both lists are extended together, after the null test, so their indices keep matching and no
    // null model gets in.
    gAssets.extras.push_back(model);
    gAssets.extraFiles.push_back(a.file);
  }
}

}  // namespace

// The motions are requested before the wait, each in the slot of its place in the list. The caller
// owns the returned model and must release it with vlibObjectRelease.
v3dModel* BtlLoadModel(const char* file, const std::vector<std::string>& motions) {
  auto* model = new v3dModel(file);
  int slot = 0;
  for (const std::string& motion : motions) model->LoadMotion(motion.c_str(), slot++);
  while (model && model->GetLoadStatus() == 2) Frame();
  // A finished load is not enough: status 1 means failure, and a model without content is refused
  // too. Both are released here and reported as null.
  if (model && model->GetLoadStatus() != 1 && model->HasContent()) return model;
  platform::logf("krakel: no model %s", file);
  if (model) vlibObjectRelease(model);
  return nullptr;
}

BtlArcParty BtlArcPartyOfBattle() {
  BtlArcParty p{};
  p.gameType = BtlSetupGetGameType();
  p.mode = BtlSetupGetMode();
  if (p.mode != kBtlModeVersus) {
    p.memberCount = 1;
    p.chara[0] = BtlSetupGetChara(0);
    // Outside versus the worn parts come from the game data, indexed by form from 0, and not from
    // the setup record. For a plain character they stay 0.
    for (int k = 0; k < kBtlWornParts && IsCustomForm(p.chara[0]); ++k)
      p.parts[0][k] = GameDataGetCustomSlot(p.chara[0] - 5, k);
    return p;
  }
  // The members in member order. Until the network lock-step hands over its member list, the
  // player slots that take part stand for it, with the parts the setup record gives them.
  for (int slot = 0; slot < kBtlMembers; ++slot) {
    // Empty slots are skipped, so members are packed: with slots 0, 2 and 3 taken, slot 2 becomes
    // member 1. A member index is therefore not a player slot.
    if (BtlSetupGetKind(slot) == 0) continue;
    p.chara[p.memberCount] = BtlSetupGetChara(slot);
    for (int k = 0; k < kBtlWornParts; ++k) p.parts[p.memberCount][k] = BtlSetupGetCustom(slot, k);
    ++p.memberCount;
  }
  return p;
}

// Types 0..14 and 21..35 are one below their map number; the rest reuse maps. Type 17 takes map 2
// like type 1, 36 takes 22 like type 21, 37 takes 6 like type 5, and 38 takes 15 like type 14.
int BtlArcMapNumber(int t) {
  static const int kOthers[] = {3, 4, 2, 7, 10, 14};  // types 15..20
  if ((t >= 0 && t <= 14) || (t >= 21 && t <= 35)) return t + 1;
  if (t >= 15 && t <= 20) return kOthers[t - 15];
  if (t == 36) return 22;
  if (t == 37) return 6;
  if (t == 38) return 15;
  return 0;
}

BtlArcGroups BtlArcNames(const BtlArcParty& p) {
  const int t = p.gameType;
  BtlArcGroups g;
  g.music.push_back(MusicArchive(t));
  g.effects.push_back("se01");
  if (!Versus(p)) g.effects.push_back("se02");
  if (!Versus(p) && BossBattle(t)) g.effects.push_back("se03");
  if (t == 12 || t == 33) g.effects.push_back("se04");
  g.battle = {"battleMenupsp", "battleParts1psp", "battleParts2psp", "battleParts3psp"};
  CharacterArchives(p, g.battle);
  char map[16];
  std::snprintf(map, sizeof map, "map%02dpsp", BtlArcMapNumber(t));
  g.battle.push_back(map);
  // Added last on purpose of order: places in the handle table are given in list order, so if it
  // fills up, custom parts are left out before the menus, characters or map.
  PartArchives(p, g.battle);
  // Extensions are added once, when the lists are complete; AddOnce compares the bare names until
  // then.
  AddExtension(g.music);
  AddExtension(g.effects);
  AddExtension(g.battle);
  return g;
}

const char* BtlMusicBankName(int t, int rotation) {
  static const char* const kStory[3] = {"krbg05", "green", "pink"};
  if (t < 5) return kStory[rotation % 3];
  if (t <= 7) return "krbg06";
  if (t <= 10) return "krbg07";
  if (t <= 13) return "krbg08";
  if (BossBattle(t) || t == 37) return "krbg14";
  return "krbg16";
}

// Built in layers, where later steps overwrite earlier ones: all null, the common names, the
// versus gaps, the two stage sounds, the boss sounds, then the super bomb range from 52 up. The
// pointers refer to string literals and need no release.
void BtlSeBankNames(const BtlArcParty& p, const char* out[kBtlSeCount]) {
  static const char* const kCommon[kBtlSeCommon] = {
      "krse09", "krse11", "krse12",  "krse18",  "krse19",  "krse20",  "krse21",  "krse24",  "krse25",
      "krse26", "krse27", "krse29",  "krse30",  "krse62",  "krse63",  "krse07",  "krse01",  "krse03",
      "krse04", "krse16", nullptr,   nullptr,   "MGSE080", "krse31",  "krse34",  "krse35",  "krse33",
      "krse32", "krse100", "krse103", "krse104", "krse102", "krse101", "krse47",  "krse51",  "krse52",
      "krse50", "krse49", "krse36",  "krse39",  "krse40",  "krse38",  "krse37",  "krse105", "krse108",
      "krse109", "krse107", "krse106", "krse46a", nullptr, nullptr, nullptr};
  // Indices emptied in versus, where se02 is not loaded either.
  static const int kOutsideVersus[] = {13, 14, 15, 16, 17, 18, 19, 22, 48};
  static const char* const kBoss[5] = {"krse67", "krse70", "MGSE016", "MGSE039", "krse67"};
  static const char* const kSuper[20] = {
      "krse122", "krse123", "krse121", "krse120", "krse133", "krse132", "krse135",
      "krse134", "krse136", "krse139", "krse138", "krse137", "krse130", "krse128",
      "krse129", "krse131", "krse124", "krse126", "krse127", "krse125"};
  // Six entries for five forms: the last one closes the range of form 9. Form 6 takes 4..7 of
  // kSuper, which fills the indices 56..59.
  static const int kSuperFirst[6] = {0, 4, 8, 12, 16, 20};  // per custom form 5..9: 52 + first
  const int t = p.gameType, c = p.chara[0];
  std::fill(out, out + kBtlSeCount, nullptr);
  std::copy(kCommon, kCommon + kBtlSeCommon, out);
  if (Versus(p))
    for (int i : kOutsideVersus) out[i] = nullptr;
  const bool fire = t == 6 || t == 10 || t == 18 || t == 27 || t == 31;
  const bool smoke = t == 13 || t == 20 || t == 34;
  // Indices 20 and 21 are null in the common table and are set here for every type. Type 6 gives
  // krse48 and MGSE041, type 13 krse66 and MGSE041, type 0 MGSE041 and MGSE040.
  out[20] = fire ? "krse48" : smoke ? "krse66" : "MGSE041";
  out[21] = fire || smoke ? "MGSE041" : "MGSE040";
  if (!Versus(p) && BossBattle(t)) {
    if (IsCustomForm(c)) out[49] = kBoss[c - 5];
    out[50] = "krse14";
    out[51] = "krse23";
  }
  if (t != 12 && t != 33) return;
  if (Versus(p)) {
    // Versus takes the first 17 names for all members, filling 52..68; 69..71 stay empty.
    std::copy(kSuper, kSuper + 17, out + kBtlSeCommon);
  } else if (IsCustomForm(c)) {
    const int first = kSuperFirst[c - 5], last = kSuperFirst[c - 4];
    // Source and target use the same offset, so a form's sounds have the same indices whoever else
    // could play; the other forms' indices stay null.
    std::copy(kSuper + first, kSuper + last, out + kBtlSeCommon + first);
  }
}

// Each group must be ready before the banks that follow it are loaded. On a failure the handles
// and a music bank already loaded are left in place, for BtlArcUnloadAll and BtlReleaseMusic to
// clear.
int LoadArc(int gameType) {
  const BtlArcParty party = BtlArcPartyOfBattle();
  const BtlArcGroups groups = BtlArcNames(party);
  const bool kept = Kept(gameType);
  vlibSetDataDir(kDataDir);
  // Lives to the end of the function, so every return below takes the indicator away.
  const ShownIcon shown;
  for (int i = 0; i < 4; ++i) Frame();
  if (!kept && !LoadGroup(groups.music)) return 0;
  const bool story = gameType < 5;
  gMusic = vlibSoundLoadBank(BtlMusicBankName(gameType, gRotation), 0);
  // Moves on after the name was chosen, so the first story battle gets rotation 0, the next 1,
  // then 2, then 0 again. A retry advances it too, because the music bank is loaded even when the
  // archives are kept.
  if (story) gRotation = (gRotation + 1) % 3;
  vlibSoundSetBgmVolume(kMusicVolume);
  vlibSoundSetSeVolume(kEffectVolume);
  if (!kept && !LoadGroup(groups.effects)) return 0;
  FillSe(party);
  if (!kept) {
    Frame();
    if (!LoadGroup(groups.battle)) return 0;
  }
  StartMusic();
  return 1;
}

vlibDataHandle* BtlArcHandles() { return gHandles; }

void BtlArcUnloadAll() {
  for (vlibDataHandle& h : gHandles) {
    // Neither a free place nor the failed mark is a real handle, so both are only reset.
    if (h != 0 && h != ~0u) vlibDataUnload(h);
    h = 0;
  }
}

namespace {
void (*gSeListener)(int index) = nullptr;
}  // namespace

void BtlSetSeListener(void (*listener)(int index)) { gSeListener = listener; }

int BtlPlaySe(int index) {
  // Called before the range and bank tests, so the listener also hears indices that play nothing.
  if (gSeListener) gSeListener(index);
  // The range test has to come first, as it protects the read of gSe. An index without a bank
  // returns -1 quietly.
  if (index < 0 || index >= kBtlSeCount || gSe[index] < 0) return -1;
  return vlibSoundPlay(gSe[index], -1, 0, 0);
}

void BtlReleaseSe() {
  for (int& bank : gSe) {
    if (bank >= 0) vlibSoundReleaseBank(bank);
    // Marked empty, so a later BtlPlaySe plays nothing and a second release skips the bank.
    bank = -1;
  }
  vlibSoundSetWaveDir(kSoundDir);
}

int BtlGetMusicBank() { return gMusic; }

void BtlReleaseMusic() {
  if (gMusic >= 0) vlibSoundReleaseBank(gMusic);
  gMusic = -1;
}

BtlStageLight BtlStageLightOf(int t) {
  struct Row {
    std::initializer_list<int> types;
    BtlStageLight light;
  };
  static const float kMist[4] = {0.95f, 0.9f, 0.9f, 0};
  static const Row kRows[] = {
      {{0, 1, 17, 21, 22}, {{1.0f, 1.0f, 1.0f, 1}, {}, 0, 0}},
      {{4, 25}, {{0.1f, 0.1f, 0.1f, 1}, {}, 0, 0}},
      {{5, 26, 37}, {{0.4f, 0.4f, 0.4f, 1}, {kMist[0], kMist[1], kMist[2], 0}, 15123.0f, 135141.0f}},
      {{6, 18, 27}, {{0.75f, 0.7f, 0.6f, 1}, {kMist[0], kMist[1], kMist[2], 0}, 15123.0f, 135141.0f}},
      {{7, 28}, {{0.2f, 0.2f, 0.2f, 1}, {0.4f, 0.3f, 0.2f, 0}, 11000.0f, 190000.0f}},
      {{8, 29}, {{0.8f, 0.8f, 0.8f, 1}, {}, 0, 0}},
      {{9, 19, 30}, {{0.8f, 0.7f, 0.6f, 1}, {}, 0, 0}},
      {{10, 31}, {{1.0f, 0.5f, 0.15f, 1}, {}, 0, 0}},
      {{11, 32}, {{0.7f, 0.7f, 0.7f, 1}, {}, 0, 0}},
      {{12, 20, 33}, {{0.7f, 0.4f, 1.0f, 1}, {}, 0, 0}},
      {{13, 34}, {{1.0f, 0.3f, 0.4f, 1}, {}, 0, 0}},
  };
  // The first row that names the type wins. Types in no row, such as 2, 14 or 36, get the even 0.6
  // grey without fog below.
  for (const Row& row : kRows)
    if (std::find(row.types.begin(), row.types.end(), t) != row.types.end()) return row.light;
  return {{0.6f, 0.6f, 0.6f, 1}, {}, 0, 0};
}

int LoadStage(int gameType) {
  // Must come first: it makes the record whose definition is read on the next line.
  if (BtlStageCreateInfo(gameType)) return -1;
  const StageDef* def = BtlStageGet()->def;
  vlibSetDataDir(kMapDir);
  // Sky, stage and second model, in the order they are loaded; the stage model is required.
  const char* const names[3] = {def->models[kStageModelSky], def->models[kStageModelMain],
                                def->models[kStageModelSecond]};
  for (int m = 0; m < 3; ++m) {
    // An empty name means the type has no such model; its entry stays null and no frame is spent
    // on it.
    if (!names[m][0]) continue;
    gAssets.models[m] = BtlLoadModel(names[m]);
    Frame();
  }
  if (!gAssets.models[1]) {
    // The battle cannot go on without its stage, but the player's unsaved data must survive:
    // the set-up fails and the caller ends the battle.
    platform::logf("krakel: stage model %s has no data", names[1]);
    return -1;
  }
  // Has to run before LoadExtras and LoadBanners, which change the data directory; the motion is
  // looked up in the map directory.
  PlayLoop(gAssets.models[1], BtlStageMotionOf(gameType));
  if (gameType == 14 || gameType == 38) PlayLoop(gAssets.models[2], "bg15_sky.qms.qmm");
  LightStage(gameType);
  LoadExtras(gameType);
  LoadBanners(gameType);
  v3dWorld* world = BtlStageGetWorld();
  for (v3dModel* model : gAssets.models)
    if (model && world) world->AddFrame(model);
  // Written only once everything has been set up; the failure returns above leave it untouched.
  BtlStageGet()->gameType = std::int16_t(gameType);
  return 0;
}

v3dModel* BtlStageGetExtra(const std::string& file) {
  // Returns the first match if a file was loaded twice. The model still belongs to gAssets and is
  // gone after BtlStageAssetsRelease.
  for (std::size_t i = 0; i < gAssets.extraFiles.size(); ++i)
    if (gAssets.extraFiles[i] == file) return gAssets.extras[i];
  return nullptr;
}

v3dModel* BtlStageGetModel(int n) { return n >= 0 && n < int(std::size(gAssets.models)) ? gAssets.models[n] : nullptr; }

// Every entry is reset after its release, so calling this twice, or after a LoadStage that stopped
// half way, releases nothing a second time.
void BtlStageAssetsRelease() {
  for (v3dModel*& model : gAssets.models) {
    if (model) vlibObjectRelease(model);
    model = nullptr;
  }
  if (gAssets.light) vlibObjectRelease(gAssets.light);
  gAssets.light = nullptr;
  for (v3dModel* model : gAssets.extras) vlibObjectRelease(model);
  gAssets.extras.clear();
  gAssets.extraFiles.clear();
  for (int picture : gAssets.pictures) vlibTextureRegistryGet()->Release(picture);
  gAssets.pictures.clear();
  for (int& banner : gAssets.banners) {
    if (banner >= 0) vlibTextureRegistryGet()->Release(banner);
    banner = -1;
  }
}

std::vector<BtlBanner> BtlBannersOf(int t) {
  if (t >= 0 && t <= 4) return {{"odai_a01", "bt_odai_a01.gim"}};
  if (t < 5 || t > 14) return {};
  // Types 5..14 map to the letters a..j: type 7 gives "odai_b01c" from "bt_odai_b01_c.gim". The
  // third banner has no letter and is shared by all ten types.
  const std::string letter(1, char('a' + t - 5));
  return {{"odai_b01" + letter, "bt_odai_b01_" + letter + ".gim"},
          {"odai_b02" + letter, "bt_odai_b02_" + letter + ".gim"},
          {"odai_b02", "bt_odai_b02.gim"}};
}

int BtlStageGetBanner(int n) { return n >= 0 && n < kBanners ? gAssets.banners[n] : -1; }
