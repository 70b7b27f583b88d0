// The battle's characters. The enemy placement table keeps the stages' documented rows; the other
// rows are this game's own, put on free cells away from player 0's start, and can be replaced
// row by row.
#include "games/krakel/battle/btl_chara.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmodeldata.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/system/vlibmath.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_boss.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_motion.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/btl_stagedef.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

using vlib::graphics::v3dLight;
using vlib::graphics::v3dModel;
using vlib::graphics::v3dWorld;

namespace {

constexpr char kCharDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/char/";
constexpr char kCusDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/cus/";
constexpr int kCellUnits = 4096;   // 1/4096 cell
constexpr float kCellWorld = 200.0f;  // world units a cell
constexpr int kCharaSlots = 11;
// The extra enemies a bombed door lets out: one kind against the heroes, another against the
// custom heroes.
constexpr int kSpawnHeroes = 17, kSpawnCustom = 18;
constexpr int kSpawnDelayCustom = 210;  // frames the custom heroes' door enemy waits
constexpr int kKindComputer = 2;
constexpr int kBossType = 14, kIntroBossType = 38;
constexpr int kFamilyDark = 7;     // gimmick family of the unlit stages

struct Enemy {
  int chara, col, row;
};
struct EnemyRow {
  int count;
  Enemy enemies[kBtlEnemiesMax];
};

struct SlotModels {
  v3dModel* model;
  v3dModel* shadow;
  v3dModel* part;     // a custom hero's head accessory, hung on a node of the model
  int partNode;       // that node of the model
  v3dLight* light;    // the model's and the accessory's
  int chara;          // whose class's light it is
  float scale, turn;  // the warp's shrinking and spin (radians)
  float fit;          // a costume's size in battle against its model's own (1 for every other model)
};
SlotModels gSlots[kBtlModelSlots] = {};
struct CacheEntry {
  v3dModel* model;
  int key;  // the character, or a body costume's BodyKey; -1 free
};
CacheEntry gCache[kBtlModelCache] = {};
bool gCacheReady = false;
v3dModel* gShadow = nullptr;  // the shadow every character copies
v3dModel* gParts[kGameDataParts] = {};  // the accessories' models by part id, copied per wearer

void ResetCache() {
  for (CacheEntry& e : gCache) e = {nullptr, -1};
  gCacheReady = true;
}

bool Story() { return BtlSetupGetMode() != kBtlModeVersus; }
// Versus stages (game types 21..35) seat the setup's slots at their corners in every mode.
bool SeatsBySetup() {
  const int type = BtlSetupGetGameType();
  return !Story() || (type >= 21 && type <= 35);
}

// Player 0's row of the table: the hero 0..4, or its custom form 5..9; challenges use row 0.
int HeroRow(int what) {
  const int type = BtlSetupGetGameType();
  const int c = BtlSetupGetChara(0);
  if (BtlSetupGetMode() == kBtlModeChallenge) {
    const bool own = what == kEnemyCell ? type == kBossType : type == kBossType || type == kIntroBossType;
    if (!own) return 0;
  }
  return c >= 5 && c <= 9 ? c - 5 : c >= 0 && c <= 4 ? c : 0;
}

// Free cells away from the start: the far corners and the middle, odd cells beside the pillars.
EnemyRow OwnRow(int type, int firstChara, int charaCount, int count) {
  const StageDef* def = BtlStageDefGet(type);
  const int w = def->width, h = def->height;
  const Enemy cells[4] = {{0, w - 2, 1}, {0, w - 2, h - 2}, {0, 1, h - 2}, {0, (w / 2) | 1, (h / 2) | 1}};
  EnemyRow row{count, {}};
  for (int i = 0; i < count; ++i) row.enemies[i] = {firstChara + (type + i) % charaCount, cells[i].col, cells[i].row};
  return row;
}

EnemyRow RowOf(int type, int hero) {
  static const EnemyRow kType0Hero0 = {4, {{15, 9, 3}, {14, 9, 7}, {11, 17, 3}, {10, 17, 7}}};
  static const EnemyRow kType2Hero0 = {7, {{12, 5, 3}, {14, 9, 3}, {13, 6, 9}, {15, 11, 9}, {12, 13, 5}, {13, 17, 7}, {13, 21, 7}}};
  if (type == kBossType) return {1, {{27 + hero, 7, 4}}};
  if (type == kIntroBossType) return {1, {{27, 7, 4}}};
  if (type == 0 && hero == 0) return kType0Hero0;
  if (type == 2 && hero == 0) return kType2Hero0;
  if (type <= 4 || (type >= 15 && type <= 17)) return OwnRow(type, 10, 8, 4);  // monsters
  if (type <= 13 || (type >= 18 && type <= 20)) return OwnRow(type, 18, 6, 4);  // rival heroes
  if (type == 37) return OwnRow(type, 10, 8, 2);
  return {0, {}};
}


// The light of the character's class, made afresh in the light: one directional light, dimmer
// ambient for the monsters, and no direct light on the dark stages.
void ClassLight(v3dLight* light, int chara) {
  static const float kDirection[4] = {75, -127, -10, 0};
  static const float kBlack[4] = {0, 0, 0, 1}, kDirect[4] = {0.8f, 0.8f, 0.8f, 1};
  light->Init();
  const bool dark = BtlStageGetGimmickFamily() == kFamilyDark;
  const float ambient = dark || (chara >= 10 && chara <= 17) ? 0.3f : 0.6f;
  const float colour[4] = {ambient, ambient, ambient, 1};
  std::memcpy(light->ambient_, colour, sizeof colour);
  light->AddDirectionalLight(kDirection, dark ? kBlack : kDirect);
}

bool IsCustomHero(int chara) { return chara >= 5 && chara <= 9; }
bool IsPart(int id) { return id > 0 && id < kGameDataParts; }

// A body costume's cache key: it plays its wearer's motions, so one entry per costume and hero.
constexpr int kBodyKeys = 1000;
int BodyKey(int part, int chara) { return kBodyKeys + part * 32 + chara; }

// The costume a custom hero wears in place of its model: a whole costume, else a body part; 0
// none.
int BodyPartOf(const SprObj* obj) {
  if (!IsCustomHero(obj->type)) return 0;
  const int whole = obj->chara.parts[2], body = obj->chara.parts[1];
  return IsPart(whole) ? whole : IsPart(body) ? body : 0;
}

std::vector<std::string> CharaMotions(int chara) {
  std::vector<std::string> files = BtlMotionFiles(chara);
  for (std::string& f : files) f = kCharDir + f;
  return files;
}

// A costume's model stands at the size its customization preview shows it from far back; its
// first node's rest pose carries that enlargement. In battle it takes the hero's place at the hero's
// size, so that enlargement is taken out again.
float CostumeFit(v3dModel* model) {
  vlib::graphics::v3dModelData* data = model ? model->Data() : nullptr;
  const qmxMatrix* rest = data && data->GetNodeCount() > 0 ? data->GetRestLocalMatrices() : nullptr;
  if (!rest) return 1.0f;
  const float size = std::sqrt(rest[0].m[0][0] * rest[0].m[0][0] + rest[0].m[0][1] * rest[0].m[0][1] +
                               rest[0].m[0][2] * rest[0].m[0][2]);
  return size > 0.0f ? 1.0f / size : 1.0f;
}

// A body costume's model from the parts' folder; it plays the hero's own motions, in the slots the
// character control plays them from. Null (logged) when the disc lacks it.
v3dModel* LoadCustomBodyModel(int part, int chara, CacheEntry& entry) {
  vlibSetDataDir(kCusDir);
  v3dModel* model = BtlLoadModel(CusPartsGetModel(part), CharaMotions(chara));
  if (model) entry = {model, BodyKey(part, chara)};
  return model;
}

CacheEntry* FreeEntry() {
  for (CacheEntry& e : gCache)
    if (e.key < 0) return &e;
  return nullptr;
}

// The cached model of a character (or of its body costume), loading it into the first free entry;
// null when it does not load or the cache is full.
v3dModel* CachedModel(int chara, int body) {
  if (!gCacheReady) ResetCache();
  const int key = body ? BodyKey(body, chara) : chara;
  for (const CacheEntry& e : gCache)
    if (e.key == key) return e.model;
  CacheEntry* e = FreeEntry();
  if (!e) {
    platform::logf("krakel: character model cache full, %d left out", chara);
    return nullptr;
  }
  if (body) return LoadCustomBodyModel(body, chara, *e);
  vlibSetDataDir(kCharDir);
  e->model = BtlLoadModel((std::string(BtlCharaModelName(chara)) + ".qms.psp.qmr").c_str(), BtlMotionFiles(chara));
  if (e->model) e->key = chara;
  return e->model;
}

void AddToWorld(v3dModel* model) {
  if (v3dWorld* world = BtlStageGetWorld(); world && model) world->AddFrame(model);
}

// The accessory of a part id, loaded once a battle; null (logged) when the disc lacks it.
v3dModel* PartModel(int part) {
  if (!gParts[part]) {
    vlibSetDataDir(kCusDir);
    gParts[part] = BtlLoadModel(CusPartsGetModel(part));
  }
  return gParts[part];
}

// A custom hero's head accessory (custom slot 0) hung on the node the part table names; a model
// without that node or an accessory the disc lacks is logged and the hero plays without it.
void HangPart(const SprObj* obj, SlotModels& s) {
  const int part = IsCustomHero(obj->type) ? obj->chara.parts[0] : 0;
  if (!IsPart(part)) return;
  v3dModel* source = PartModel(part);
  const int node = s.model->FindNode(CusPartsGetBone(part));
  if (!source || node < 0) {
    platform::logf("krakel: slot %d part %d not worn (%s)", obj->slot, part, source ? "no node" : "no model");
    return;
  }
  s.part = new v3dModel(*source);
  s.partNode = node;
  if (s.light) s.part->SetLight(s.light);
  AddToWorld(s.part);
}

// The slot's model copied from the cache (a custom hero's body costume in place of its own when
// it wears one), lit and added to the world with its accessory; false when it has no data.
bool LoadCharaModel(int modelSlot, const SprObj* obj) {
  const int chara = obj->type, body = BodyPartOf(obj);
  v3dModel* cached = CachedModel(chara, body);
  const bool costume = cached && body;
  // A costume the disc lacks leaves the hero in its own model.
  if (!cached && body) cached = CachedModel(chara, 0);
  if (!cached) return false;
  SlotModels& s = gSlots[modelSlot];
  s.model = new v3dModel(*cached);
  s.scale = 1.0f;
  s.turn = 0.0f;
  s.fit = costume ? CostumeFit(cached) : 1.0f;
  if (!s.model || !s.model->HasContent()) return false;
  BtlCharaSetLight(modelSlot, chara, true);
  AddToWorld(s.model);
  HangPart(obj, s);
  return true;
}

void ReleaseSlot(int modelSlot) {
  if (modelSlot < 0 || modelSlot >= kBtlModelSlots) return;
  SlotModels& s = gSlots[modelSlot];
  BtlDropModel(s.model);
  BtlDropModel(s.shadow);
  BtlDropModel(s.part);
  if (s.light) vlibObjectRelease(s.light);
  s.light = nullptr;
}

int FreeModelSlot() {
  for (int i = 0; i < kBtlModelSlots; ++i)
    if (!gSlots[i].model) return i;
  return -1;
}

// The object's place: its cell bit, collision margins and position at the cell.
void PlaceAt(SprObj* obj, int col, int row) {
  const std::uint32_t bit = 1u << obj->slot;
  SprObjSetCellBit(obj, bit);
  // Left and up edges lie before the position: the rest point has offsets 0 in its cell.
  SprObjSetEdge(obj, 0, 2048);
  SprObjSetEdge(obj, 1, -2048);
  SprObjSetEdge(obj, 2, -1792);
  SprObjSetEdge(obj, 3, 1792);
  SprObjSetPos(obj, col * kCellUnits + 2048, row * kCellUnits + 1792, 0);
  SprObjSetPower(obj, BtlPsGetItem(obj->slot, kItemFireUp) < 8 ? BtlPsGetItem(obj->slot, kItemFireUp) : 8);
  FieldMapSetAttr(unsigned(col), unsigned(row), bit);
  SprObjUpdateSpeed(obj);
  obj->act = 0;
  SprObjSetCounter(obj, 1, 0);
  obj->flags = 0;
  // The pool element may come from a boss that flew: every character starts with a full shadow.
  obj->chara.shadowTenths = kShadowFull;
  SprObjTraceCell(obj);
}

int HitPointsOf(int chara) { return chara > 26 ? 5 : chara == 22 || chara == 23 ? 2 : 1; }

void SetCustomParts(SprObj* obj, int slot, int chara) {
  if (chara < 5 || chara > 9) return;
  for (int k = 0; k < 3; ++k) {
    const int part = Story() ? GameDataGetCustomSlot(chara - 5, k) : BtlSetupGetCustom(slot, k);
    obj->chara.parts[k] = std::uint8_t(part < 0 ? 0 : part);
  }
  obj->chara.customForm = 1;
}

// The object, its shadow and their place on the field.
SprObj* CreateAt(int slot, int cell) {
  SprObj* obj = BtlCharaEntry(slot, BtlSetupGetChara(slot), BtlCellCol(cell), BtlCellRow(cell));
  if (!obj) return nullptr;
  if (!gShadow) {
    vlibSetDataDir(kCharDir);
    gShadow = BtlLoadModel("kage.qms.psp.qmr");
  }
  if (gShadow) {
    gSlots[obj->modelSlot].shadow = new v3dModel(*gShadow);
    AddToWorld(gSlots[obj->modelSlot].shadow);
  }
  BtlCharaPlaceModel(obj);
  BtlNetMarkerMake(obj);
  return obj;
}

// Player 0 of a story or challenge battle: the items carried from the last battle, or those the
// item select chose, or the usual fire and bomb.
int SingleEntry() {
  if (BtlPsGetKeptFlag()) {
    BtlPsRecoverItem(0);
  } else {
    if (ChallengeItemRecord[0] == 1) {
      BtlPsApplyItemRecord(0, ChallengeItemRecord);
    } else {
      BtlPsApplyItem(0, kItemFireUp);
      BtlPsApplyItem(0, kItemBombUp);
    }
    if (BtlSetupGetChara(0) == 7)
      for (int i = 0; i < 2; ++i) BtlPsApplyItem(0, kItemBombUp);
  }
  return CreateAt(0, BtlGetStartCell(0)) ? 0 : -1;
}

// The actions and items particular characters start with belong to the character control and
// come with it.
void GiveStartItems(int slot) {
  static const int kVersus35[] = {0, 1, 0, 1, 2, 0, 1, 2, 0};
  if (!Story() && BtlSetupGetGameType() == 35) {
    for (int kind : kVersus35) BtlPsApplyItem(slot, kind);
    return;
  }
  BtlPsApplyItem(slot, kItemFireUp);
  BtlPsApplyItem(slot, kItemBombUp);
  const int chara = BtlSetupGetChara(slot);
  if (chara == 22 || chara == 24) BtlPsApplyItem(slot, kItemGlove);
  if (chara == 29) BtlPsApplyItem(slot, kItemBounceBomb);
}

v3dModel* ModelOf(const SprObj* obj) {
  return obj->modelSlot >= 0 && obj->modelSlot < kBtlModelSlots ? gSlots[obj->modelSlot].model : nullptr;
}

vlib::graphics::v3dMotionControl* ControlOf(const SprObj* obj) {
  v3dModel* model = ModelOf(obj);
  return model ? model->Control() : nullptr;
}

// The battle's own models behind the character control's model interface.
const BtlCharaModelIf kWorldModels = {
    [](const SprObj* obj) {
      auto* control = ControlOf(obj);
      return control ? control->GetMotionCount() : 0;
    },
    [](const SprObj* obj, int motion, const BtlMotionPlay& how) {
      auto* control = ControlOf(obj);
      if (!control) return;
      const float length = control->GetMotionLength(motion), end = how.endFrame / kBtlMotionFps;
      if (how.way == kMotionLoop) control->Play(motion, 1, how.blend);
      else control->PlayEx(motion, how.way == kMotionSection ? 1 : 0, 0.0f, end < length ? end : length, how.blend, 1.0f);
    },
    [](const SprObj* obj) {
      auto* control = ControlOf(obj);
      return control ? control->GetTime() : 0.0f;
    },
    [](const SprObj* obj, float scale, float turn) {
      if (obj->modelSlot < 0 || obj->modelSlot >= kBtlModelSlots) return;
      gSlots[obj->modelSlot].scale = scale;
      gSlots[obj->modelSlot].turn = turn;
      BtlCharaPlaceModel(obj);
    },
    [](const SprObj* obj, float alpha) {
      if (v3dModel* model = ModelOf(obj)) model->SetAlpha(alpha);
    },
};

}  // namespace

const char* BtlCharaModelName(int chara) {
  static const char* const kNames[33] = {
      "man_rd_m",    "man_bl_m",    "man_yw_m",    "man_gr_m",    "man_pk_m",    "men_red",    "men_blu",
      "men_yel",     "men_gre",     "men_pin",     "enmaa_m",     "enmbb_m",     "enmcc_m",    "enmdd_m",
      "enmee_m",     "enmff_m",     "enmgg_m",     "enmhh_m",     "men_ene_01",  "men_ene_02", "men_ene_03",
      "men_ene_04",  "men_ene_05",  "men_ene_06",  "nise",        "men_ene_01",  "men_ene_01", "men_bos_red",
      "men_bos_bru", "men_bos_yer", "men_bos_gre", "men_bos_pin", "men_ene_01"};
  return chara >= 0 && chara < 33 ? kNames[chara] : kNames[32];
}

int BtlStageGetEnemy(int slot, int what) {
  const int type = BtlSetupGetGameType();
  if (type >= 21 && type <= 36) return 0;
  const EnemyRow row = RowOf(type, HeroRow(what));
  if (what == kEnemyCount) return row.count;
  if (slot < 1 || slot > row.count) return 0;
  const Enemy& e = row.enemies[slot - 1];
  if (what == kEnemyChara) return e.chara;
  BtlSetupSetChara(slot, e.chara);
  return BtlPackCell(e.col, e.row);
}

int BtlGetStartCell(int slot) {
  const int type = BtlSetupGetGameType();
  if (!SeatsBySetup()) {
    if (slot != 0) return BtlStageGetEnemy(slot, kEnemyCell);
    if (type == 8) return BtlPackCell(1, 3);
    if (type == kBossType || type == kIntroBossType) return BtlPackCell(7, 8);
    return BtlPackCell(1, 1);
  }
  const StageDef* def = BtlStageDefGet(type);
  const int w = def ? def->width : 0, h = def ? def->height : 0, in = type == 29 ? 2 : 0;
  switch (BtlStageGetStartCorner(slot)) {
    case 0: return BtlPackCell(1, h - 2 - in);
    case 1: return BtlPackCell(1, 1 + in);
    case 2: return BtlPackCell(w - 2, 1 + in);
    case 3: return BtlPackCell(w - 2, h - 2 - in);
    default: return BtlPackCell(w / 2, h / 2);
  }
}

int BtlCharaSetup(int slot) {
  GiveStartItems(slot);
  return CreateAt(slot, BtlGetStartCell(slot)) ? 0 : -1;
}

int BtlPlaceCharas() {
  if (SeatsBySetup()) {
    for (int slot = 0; slot < 5; ++slot)
      if (BtlSetupGetKind(slot) != 0 && BtlCharaSetup(slot)) return -1;
    return 0;
  }
  if (SingleEntry()) return -1;
  const int count = BtlStageGetEnemy(0, kEnemyCount);
  for (int a = 1; a <= count; ++a) {
    BtlSetupSetChara(a, BtlStageGetEnemy(a, kEnemyChara));
    if (BtlCharaSetup(a)) return -1;
  }
  return 0;
}

int BtlCharaSpawnAt(int slot, int col, int row) {
  BtlPsReset(slot);
  BtlPsApplyItem(slot, kItemFireUp);
  BtlPsApplyItem(slot, kItemBombUp);
  const bool custom = BtlSetupGetChara(0) > 4;
  BtlSetupSetChara(slot, custom ? kSpawnCustom : kSpawnHeroes);
  BtlSetupSetKind(slot, kKindComputer);
  if (!CreateAt(slot, BtlPackCell(col, row))) {
    // Nobody stands in the slot: the judge must not wait for an opponent that never came.
    platform::logf("krakel: door enemy of slot %d not let out", slot);
    BtlSetupSetKind(slot, 0);
    BtlPsSetState(slot, kPsOut);
    return -1;
  }
  // A slot taken again starts without the plan, mode and timers of the one who had it.
  BtlNpcRestart(slot, custom ? kSpawnDelayCustom : 0);
  return 0;
}

SprObj* BtlCharaEntry(int slot, int chara, int col, int row) {
  if (slot < 0 || slot >= kCharaSlots) return nullptr;
  const int modelSlot = FreeModelSlot();
  if (modelSlot < 0) return nullptr;
  SprObj* obj = SprObjCreateChara(modelSlot);
  if (!obj) return nullptr;
  BtlPsSetObj(slot, obj);
  SprObjSetSlot(obj, slot);
  SprObjSetKind(obj, slot);
  SprObjSetType(obj, chara);
  SprObjSetAction(obj, 0);
  SprObjSetMode(obj, 0);
  obj->modelSlot = std::int16_t(modelSlot);
  PlaceAt(obj, col, row);
  obj->chara.specialBomb = std::uint8_t(chara >= 5 && chara <= 9 ? chara + 4 : 0);
  obj->chara.bossVariant = std::uint8_t(chara == 30 ? RandRange(3, 4) : 0);
  if (chara == 28) BtlBossResetHops();
  if (chara == 31) BtlBossLoadRose();
  obj->chara.idleCount = chara >= 5 && chara <= 9 ? 1 : 0;
  obj->chara.endCount = 0;
  obj->chara.skillFlag = 0;
  obj->chara.enteredCell = 0;
  BtlPsSetHp(slot, HitPointsOf(chara));
  SetCustomParts(obj, slot, chara);
  if (!LoadCharaModel(modelSlot, obj)) {
    // Nothing of a character without a model may stay registered for the slot.
    platform::logf("krakel: character %d of slot %d has no model", chara, slot);
    BtlCharaRelease(obj);
    return nullptr;
  }
  return obj;
}

void BtlCharaRelease(SprObj* obj) {
  if (!obj || obj->kind > 10) return;
  FieldMapClearAttr(unsigned(obj->x >> 12), unsigned(obj->y >> 12), obj->cellBit);
  ReleaseSlot(obj->modelSlot);
  BtlNetMarkerDrop(obj->kind);
  const int slot = obj->slot;
  SprObjDelete(obj);
  if (BtlPsGetObj(slot) == obj) BtlPsSetObj(slot, nullptr);
}

void BtlCharaRemove(int slot) {
  SprObj* obj = BtlPsGetObj(slot);
  if (obj && obj->kind == slot) BtlCharaRelease(obj);
}

void BtlCharaRemoveOthers(int slot) {
  for (SprObj* obj = SprObjFirst(); obj;) {
    SprObj* next = SprObjNext(obj);
    if (obj->kind <= 10 && obj->kind != slot) BtlCharaRelease(obj);
    obj = next;
  }
}

void BtlCharaDropModels(const SprObj* obj) {
  if (obj) ReleaseSlot(obj->modelSlot);
}

bool BtlCharaRebuild(SprObj* obj, int col, int row) {
  if (!obj) return false;
  PlaceAt(obj, col, row);
  if (!BtlStageGetWorld()) return true;
  if (obj->modelSlot < 0 || obj->modelSlot >= kBtlModelSlots || gSlots[obj->modelSlot].model) {
    const int free = FreeModelSlot();
    if (free < 0) return false;
    obj->modelSlot = std::int16_t(free);
  }
  if (!LoadCharaModel(obj->modelSlot, obj)) return false;
  if (gShadow) {
    gSlots[obj->modelSlot].shadow = new v3dModel(*gShadow);
    AddToWorld(gSlots[obj->modelSlot].shadow);
  }
  BtlCharaPlaceModel(obj);
  return true;
}

v3dModel* BtlCharaModelOf(const SprObj* obj) {
  return obj && obj->modelSlot >= 0 && obj->modelSlot < kBtlModelSlots ? gSlots[obj->modelSlot].model : nullptr;
}

v3dModel* BtlCharaShadowOf(const SprObj* obj) {
  return obj && obj->modelSlot >= 0 && obj->modelSlot < kBtlModelSlots ? gSlots[obj->modelSlot].shadow : nullptr;
}

void BtlDropModel(v3dModel*& model) {
  if (!model) return;
  if (v3dWorld* world = BtlStageGetWorld()) world->RemoveFrame(model);
  vlibObjectRelease(model);
  model = nullptr;
}

void BtlPlaceFrame(v3dModel* model, const float at[3], float scale, float turn) {
  if (!model) return;
  vlibMatrix m{};
  m.m[0] = m.m[10] = scale * std::cos(turn);
  m.m[2] = -scale * std::sin(turn);
  m.m[8] = scale * std::sin(turn);
  m.m[5] = scale;
  m.m[15] = 1.0f;
  m.m[12] = at[0];
  m.m[13] = at[1];
  m.m[14] = at[2];
  model->SetMatrix(m);
}

// World position of a sub-cell position: the field is centred on the origin, up is -y, as a
// height above the ground (z below 0) is.
void BtlCharaWorldOf(const SprObj* obj, float out[3]) {
  const FieldMap* map = FieldMapGet();
  const float w = map ? map->width : 0, h = map ? map->height : 0;
  out[0] = (float(obj->x) / kCellUnits - w / 2) * kCellWorld;
  out[1] = float(obj->z) / kCellUnits * kCellWorld;
  out[2] = (h / 2 - float(obj->y) / kCellUnits) * kCellWorld;
}

// The height a character's model is drawn at (world units, up is -y): boss 28 shows its rise and
// hops, bosses 29 and 30 hover a cell and half a cell up whatever their flight, every other
// character stands on the floor.
namespace {
float ModelHeight(const SprObj* obj, float height) {
  switch (BtlSetupGetChara(obj->slot)) {
    case 28: return height;
    case 29: return -kCellWorld;
    case 30: return -kCellWorld / 2;
    default: return 0.0f;
  }
}
}  // namespace

void BtlCharaPlaceModel(const SprObj* obj) {
  if (!obj || obj->modelSlot < 0 || obj->modelSlot >= kBtlModelSlots) return;
  float at[3];
  BtlCharaWorldOf(obj, at);
  const SlotModels& s = gSlots[obj->modelSlot];
  const float model[3] = {at[0], ModelHeight(obj, at[1]), at[2]};
  BtlPlaceFrame(s.model, model, s.scale * s.fit, s.turn);
  // The shadow stays on the floor under a character in the air; a flying boss shrinks it.
  const float floor[3] = {at[0], 0.0f, at[2]};
  BtlPlaceFrame(s.shadow, floor, float(obj->chara.shadowTenths) / kShadowFull);
  BtlNetMarkerPlace(obj, at);
}

void BtlCharaReleaseModels() {
  BtlNetMarkersDropAll();
  for (int i = 0; i < kBtlModelSlots; ++i) ReleaseSlot(i);
  for (CacheEntry& e : gCache)
    if (e.model) vlibObjectRelease(e.model);
  ResetCache();
  for (v3dModel*& part : gParts)
    if (part) vlibObjectRelease(part), part = nullptr;
  if (gShadow) vlibObjectRelease(gShadow);
  gShadow = nullptr;
  BtlBossReleaseRose();
}

void BtlCharaSetLight(int modelSlot, int chara, bool newLight) {
  if (modelSlot < 0 || modelSlot >= kBtlModelSlots) return;
  SlotModels& s = gSlots[modelSlot];
  if (newLight) {
    if (s.light) vlibObjectRelease(s.light);
    s.light = new v3dLight(0);
    s.chara = chara;
    for (v3dModel* m : {s.model, s.part})
      if (m && s.light) m->SetLight(s.light);
  }
  if (s.light) ClassLight(s.light, chara);
}

void BtlCharaSetLook(int modelSlot, int look) {
  if (modelSlot < 0 || modelSlot >= kBtlModelSlots || !gSlots[modelSlot].light) return;
  v3dLight* light = gSlots[modelSlot].light;
  // The disease's dark preset dims the class's own light; the hit's flash replaces it.
  static const float kDark[4] = {0.2f, 0.2f, 0.2f, 1}, kFlash[4] = {1, 1, 1, 1};
  if (look == kBtlLookFlash) light->Init();
  else BtlCharaSetLight(modelSlot, gSlots[modelSlot].chara, false);
  if (look != kBtlLookOwn) light->SetPreset(look == kBtlLookDark ? kDark : kFlash);
}

const v3dLight* BtlCharaLightOf(const SprObj* obj) {
  return obj && obj->modelSlot >= 0 && obj->modelSlot < kBtlModelSlots ? gSlots[obj->modelSlot].light : nullptr;
}

v3dModel* BtlCharaPartOf(const SprObj* obj) {
  return obj && obj->modelSlot >= 0 && obj->modelSlot < kBtlModelSlots ? gSlots[obj->modelSlot].part : nullptr;
}

void BtlUpdateCustomParts() {
  for (SprObj* obj = SprObjFirst(); obj; obj = SprObjNext(obj)) {
    if (obj->kind > 10 || obj->chara.parts[0] == 0) continue;
    SlotModels* s = obj->modelSlot >= 0 && obj->modelSlot < kBtlModelSlots ? &gSlots[obj->modelSlot] : nullptr;
    if (!s || !s->part || !s->model) continue;
    qmxMatrix node;
    s->model->GetBoneWorldMatrix(s->partNode, &node);
    vlibMatrix m{};
    std::memcpy(m.m, &node.m[0][0], sizeof m.m);
    s->part->SetMatrix(m);
  }
}

void BtlCharaInstall() {
  BtlStageSteps steps = BtlStageGetSteps();
  steps.charaPlace = BtlPlaceCharas;
  steps.charaRemove = BtlCharaRemove;
  steps.freeBattleData = BtlCharaReleaseModels;
  BtlStageSetSteps(&steps);
  BtlCharaSetModelIf(&kWorldModels);
  BtlCtrlInstall();
  BtlLoopHooks hooks = BtlGetLoopHooks();
  hooks.enemyCount = [] { return BtlStageGetEnemy(0, kEnemyCount); };
  hooks.customPartsUpdate = BtlUpdateCustomParts;
  BtlSetLoopHooks(&hooks);
}
