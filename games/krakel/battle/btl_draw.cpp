// The battle's drawing of bombs, blasts and the open door, over the stage's templates and
// pictures: the objects keep their copies by slot, and the game logic tells them when to change.
#include "games/krakel/battle/btl_draw.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_look.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

using vlib::graphics::v3dLight;
using vlib::graphics::v3dModel;
using vlib::graphics::v3dparticle;
using vlib::graphics::v3dWorld;

namespace {

constexpr float kCellWorld = 200.0f;   // world units a cell
constexpr float kCellUnits = 4096.0f;  // position units a cell
// Twenty ticks of 0.05 take the alpha from 1 to 0, so this and kFadeTicks have to change together.
constexpr float kFadeStep = 0.05f;     // alpha a tick of the fading bomb
constexpr int kFadeTicks = 20;

// The spark above the fuse, relative to the bomb's model (world units): where it is lit, and
// where it follows the moving bomb.
constexpr float kSparkSetX = 40.0f, kSparkSetY = -240.0f, kSparkSetYTall = -280.0f;
constexpr float kSparkMoveX = 60.0f, kSparkMoveY = -228.0f;
constexpr float kSparkSize = 200.0f;
constexpr int kSparkLife = 1000;  // frames
constexpr std::int32_t kSparkAges[kSparkPictures] = {4, 8, 12, 16};

// A blast's centre, which has no direction, is one square of 400. An arm cell is a square of 300
// with a second picture, 400 by 300, on the joint behind it.
constexpr float kPieceSize = 400.0f, kPieceSizeJoined = 300.0f;  // world units
constexpr float kJoinBack = 80.0f;
constexpr float kRingHeight = 200.0f, kPieceHeight = 100.0f;
constexpr int kIgnitionLife = 5, kFlameLife = 180;  // frames
constexpr std::int32_t kIgnitionAges[kBlastIgnitionPictures] = {1, 2, 3, 4};
constexpr std::int32_t kFlameAges[kBlastFlamePictures] = {2, 4, 6, 8, 10, 12, 14};
constexpr int kFamilyTurn = 8;
constexpr float kScaleOnGimmick = 0.4f, kScaleBesideGimmick = 0.6f;
constexpr int kFamilyRaised = 3;
constexpr float kScaleRaised = 0.4f;   // of a model up on a raised gimmick cell
constexpr int kActionFlying = 6, kActionJumping = 7;

constexpr float kGlowSize = 100.0f, kSparkleSize = 45.0f;
constexpr float kGlowHeight = -100.0f, kSparkleHeight = -70.0f;
constexpr int kGlowLife = 1000000, kSparkleLife = 120, kSparkleCount = 40;  // frames
constexpr int kSparkleSpread = 30, kSparkleRate = 20;  // degrees, percent
constexpr float kSparkleGravity = 4.0f;  // world units a frame
constexpr int kPulseTop = 30;
constexpr int kDoorPriority = 14;
constexpr int kBlendedDraw = 2;

// A bomb's drawing state, indexed by its modelSlot. `at` and `scale` hold the last placement even
// when there is no model, and BtlDrawBombPlace compares against them to leave a resting bomb
// alone.
struct BombLook {
  v3dModel* model;
  float at[3];  // where the model was last put
  float scale;  // and its scale then
};
BombLook gBombs[kBombModelSlots] = {};
v3dparticle* gSparks[kBombSparkSlots] = {};

// A blast's four pictures: [joining][flame].
struct FireLook {
  v3dparticle* piece[2][2];
  // Whether the piece has been put into the world; BtlDrawFireShow goes by it so that a piece is
  // not added or removed twice in a row.
  bool up[2][2];
};
FireLook gFires[kFireCapacity] = {};

v3dparticle* gOwnMark = nullptr;
bool gOwnMarkMissing = false;
constexpr float kOwnMarkSize = 110.0f;  // world units

v3dparticle* gGlow = nullptr;
v3dparticle* gSparkle = nullptr;
int gPulse = 0, gPulseStep = 1;

// The registry indices of the particles' pictures, looked up once a battle (-1: missing, which
// draws an untextured billboard).
struct Pictures {
  bool known;
  std::int32_t spark[kSparkPictures];
  std::int32_t blast[2][kBlastPictures];
  std::int32_t glow[1];
};
Pictures gPictures{};

const Pictures& PicturesOfBattle() {
  // The answers are kept until BtlDrawReleaseAll, so the first call has to come after the stage's
  // pictures are loaded: a -1 found too early would stay for the whole battle.
  if (gPictures.known) return gPictures;
  for (int i = 0; i < kSparkPictures; ++i) gPictures.spark[i] = vlibPictureManager::Find(BtlSparkPicture(i).c_str());
  for (int set = 0; set < 2; ++set)
    for (int i = 0; i < kBlastPictures; ++i)
      gPictures.blast[set][i] = vlibPictureManager::Find(BtlBlastPicture(set, i).c_str());
  gPictures.glow[0] = vlibPictureManager::Find(kDoorGlowPicture);
  gPictures.known = true;
  return gPictures;
}

v3dWorld* World() { return BtlStageGetWorld(); }

void Add(v3dparticle* p) {
  if (p && World()) World()->AddFrame(p);
}
void Remove(v3dparticle* p) {
  if (p && World()) World()->RemoveFrame(p);
}
// Takes the particle out of the world before releasing it, then nulls the pointer so that a second
// call does nothing.
void Drop(v3dparticle*& p) {
  if (!p) return;
  Remove(p);
  vlibObjectRelease(p);
  p = nullptr;
}

// One picture after another at the ages given, played once or looping.
v3dparticle* Animated(int count, const std::int32_t* ages, const std::int32_t* pictures, int pictureCount,
                      int life, bool loop) {
  // The particle comes back outside the world and owned by the caller: it still needs a size and a
  // place, then Add to be seen and Drop to be released.
  auto* p = new v3dparticle(count);
  p->SetLifetime(life);
  p->SetAnimTimes(ages, pictureCount, loop ? 1 : 0);
  p->SetAnimTextures(pictures, pictureCount);
  p->SetDrawMode(0);
  // Blended over the field rather than added to it: the pictures keep their own colours on a
  // bright floor.
  p->SetDrawType(kBlendedDraw);
  return p;
}

void Size(v3dparticle* p, float x, float y) {
  p->sizeX_ = x;
  p->sizeY_ = y;
}

bool ValidBombSlot(int slot) { return slot >= 0 && slot < kBombModelSlots; }
bool ValidSparkSlot(int slot) { return slot >= 0 && slot < kBombSparkSlots; }

}  // namespace

void BtlDrawBombWorld(const SprObj* b, float out[3]) {
  // An edge counts sixteenths of a cell, hence the 256 of 4096 units. With x = 22528 and edges[1]
  // = -8 the corner is (22528 - 2048) / 4096 = 5.0; on a field 15 wide the half is 7 in whole
  // numbers, so the bomb goes to (5 - 7) * 200 = -400.
  const float cornerX = float(b->x + b->edges[1] * 256) / kCellUnits;
  const float cornerY = float(b->y + b->edges[2] * 256) / kCellUnits;
  out[0] = (cornerX - float(BtlGetMapWidth() / 2)) * kCellWorld;
  out[1] = float(b->z) / kCellUnits * kCellWorld;
  out[2] = (float(BtlGetMapHeight() / 2) - cornerY) * kCellWorld;
}

void BtlDrawBombMake(const SprObj* b, int type, bool pulse) {
  if (!b || !World() || !ValidBombSlot(b->modelSlot)) return;
  // The slot may still hold an earlier bomb's copies; they go before new ones take the pointers,
  // or they would leak and stay in the world.
  BtlDrawBombDrop(b);
  const int entry = BtlBombModelEntry(type);
  const v3dModel* from = BtlStageGetExtra(BtlBombModelFile(entry));
  BombLook& look = gBombs[b->modelSlot];
  BtlDrawBombWorld(b, look.at);
  look.scale = BtlDrawRaisedScale(b, 1.0f);
  if (from) {
    look.model = new v3dModel(*from);
    World()->AddFrame(look.model);
    if (pulse && look.model->Control()) look.model->Control()->Play(0, 1, 0.0f);
    BtlPlaceFrame(look.model, look.at, look.scale);
  }
  if (!ValidSparkSlot(b->sparkSlot)) return;
  v3dparticle* spark =
      Animated(1, kSparkAges, PicturesOfBattle().spark, kSparkPictures, kSparkLife, true);
  const float k = look.scale;
  Size(spark, k * kSparkSize, k * kSparkSize);
  spark->SetEmitPosition(look.at[0] + k * kSparkSetX, k * (type == kBombBlocking ? kSparkSetYTall : kSparkSetY), look.at[2]);
  Add(spark);
  gSparks[b->sparkSlot] = spark;
}

void BtlDrawBombPlace(const SprObj* b) {
  if (!b || !ValidBombSlot(b->modelSlot)) return;
  BombLook& look = gBombs[b->modelSlot];
  // The fade comes before the early return below because a fading bomb may be standing still. With
  // 5 ticks left the alpha is 1 - 15 * 0.05 = 0.25; with 20 or more it is still 1.
  if (b->action == kBombFading && look.model) {
    const int left = std::min<int>(b->counters[0], kFadeTicks);
    look.model->SetAlpha(1.0f - float(kFadeTicks - left) * kFadeStep);
  }
  float at[3];
  BtlDrawBombWorld(b, at);
  // The stored scale goes in as the fallback, so off the raised stages it comes back unchanged and
  // the comparison below turns on the position alone.
  const float k = BtlDrawRaisedScale(b, look.scale);
  if (std::equal(at, at + 3, look.at) && k == look.scale) return;
  std::copy(at, at + 3, look.at);
  look.scale = k;
  if (look.model) BtlPlaceFrame(look.model, at, k);
  if (ValidSparkSlot(b->sparkSlot) && gSparks[b->sparkSlot]) {
    v3dparticle* spark = gSparks[b->sparkSlot];
    Size(spark, k * kSparkSize, k * kSparkSize);
    spark->SetEmitPosition(at[0] + k * kSparkMoveX, at[1] + k * kSparkMoveY, at[2]);
  }
}

// Goes by the slots the bomb carries now, so it has to run before they are cleared or given to
// another bomb.
void BtlDrawBombDrop(const SprObj* b) {
  if (!b) return;
  if (ValidBombSlot(b->modelSlot)) BtlDropModel(gBombs[b->modelSlot].model);
  if (ValidSparkSlot(b->sparkSlot)) Drop(gSparks[b->sparkSlot]);
}

// Hiding keeps the copies in their slots, so BtlDrawBombPlace goes on moving them and they come
// back at the bomb's current place.
void BtlDrawBombShow(const SprObj* b, bool shown) {
  if (!b || !World() || !ValidBombSlot(b->modelSlot)) return;
  v3dModel* model = gBombs[b->modelSlot].model;
  v3dparticle* spark = ValidSparkSlot(b->sparkSlot) ? gSparks[b->sparkSlot] : nullptr;
  if (shown) {
    if (model) World()->AddFrame(model);
    Add(spark);
  } else {
    if (model) World()->RemoveFrame(model);
    if (spark) World()->RemoveFrame(spark);
  }
}

// The tests run in order of precedence: stage family, area bombs, standing on a raised cell, then
// nearing or leaving one. What none of them decides keeps `previous`, so the caller passes in the
// scale it wants to hold.
float BtlDrawRaisedScale(const SprObj* obj, float previous) {
  const int family = BtlStageGetGimmickFamily();
  if (!obj || (family != kFamilyRaised && family != kFamilyTurn)) return previous;
  const bool bomb = obj->kind == kSprKindBomb;
  if (bomb && (obj->type == kBombArea || obj->type == kBombSuperArea)) return 1.0f;
  const int col = obj->x >> 12, row = obj->y >> 12;
  // A flying object is let past this test, so being over a raised cell does not by itself give it
  // the small size.
  if (obj->action != kActionFlying && BtlStageOnRaisedGimmick(col, row)) return kScaleRaised;
  int dir = SprObjGetMoveDir(obj);
  // A jump may have no move direction; its larger step then stands in, sideways winning a tie.
  // stepX = -300 with stepY = 100 gives 1, left.
  if ((dir < 0 || dir > 3) && obj->action == kActionJumping && (obj->stepX || obj->stepY))
    dir = std::abs(obj->stepX) >= std::abs(obj->stepY) ? (obj->stepX < 0 ? 1 : 3) : (obj->stepY < 0 ? 2 : 0);
  if (dir < 0 || dir > 3) return previous;
  const int ox = SprObjGetOffsetX(obj), oy = SprObjGetOffsetY(obj);
  // Turned so that a positive offset is ahead along dir and a negative one behind, whichever way
  // dir points.
  const int offset = dir == 0 ? oy : dir == 1 ? -ox : dir == 2 ? -oy : ox;
  const int fw = BtlGetMapWidth(), fh = BtlGetMapHeight();
  static const int kStep[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};  // down, left, up, right
  auto raised = [&](int sign) {
    const int c = ((col + sign * kStep[dir][0]) % fw + fw) % fw;
    const int r = ((row + sign * kStep[dir][1]) % fh + fh) % fh;
    return BtlStageOnRaisedGimmick(c, r);
  };
  // Nearing a raised cell the model shrinks towards its size up there, leaving one it grows back.
  const float perUnit = (1.0f - kScaleRaised) / 2048.0f;
  // The 0.6 to lose is spread over the 2048 units of half a cell. With a raised cell ahead, offset
  // 1024 gives 1 - 0.3 = 0.7 and the border at 2048 gives 0.4; with one behind, offset -1024 gives
  // 0.7 as well, growing to 1 at offset 0.
  float scale = previous;
  if (raised(-1)) scale = offset < 0 ? 1.0f + float(offset) * perUnit : 1.0f;
  if (raised(1)) scale = offset > 0 ? 1.0f - float(offset) * perUnit : 1.0f;
  return scale;
}

v3dModel* BtlDrawBombModel(int slot) { return ValidBombSlot(slot) ? gBombs[slot].model : nullptr; }
v3dparticle* BtlDrawBombSpark(int slot) { return ValidSparkSlot(slot) ? gSparks[slot] : nullptr; }

void BtlDrawFireMake(const BtlFire* fire, int index) {
  if (!fire || !World() || index < 0 || index >= kFireCapacity) return;
  FireLook& look = gFires[index];
  // A set piece[0][0] means the element already has pictures, so an index has to pass through
  // BtlDrawFireDrop before a different blast can get its own.
  if (look.piece[0][0]) return;  // taken over: its pictures burn on
  const Pictures& pictures = PicturesOfBattle();
  const std::int32_t* set = pictures.blast[fire->longBurn ? 1 : 0];
  float scale = 1.0f;
  if (BtlStageGetGimmickFamily() == kFamilyTurn && (FieldMapGetAttr(fire->col, fire->row) & CELL_GIMMICK))
    scale = BtlStageGetGimmickAttr(fire->col, fire->row) >= 0 ? kScaleOnGimmick : kScaleBesideGimmick;
  const float x = float(fire->col - BtlGetMapWidth() / 2) * kCellWorld;
  // Up is negative: each ring of a column sits 200 higher, so ring 2 is at -500.
  const float y = -kRingHeight * float(fire->ring) - kPieceHeight;
  const float z = float(BtlGetMapHeight() / 2 - fire->row) * kCellWorld;
  // Without a direction there is no cell to join to; piece[1] then stays null, which
  // BtlDrawFireShow skips.
  const bool joined = fire->dir >= 0 && fire->dir <= 3;
  for (int joining = 0; joining < (joined ? 2 : 1); ++joining) {
    float px = x, pz = z;
    if (joining) {
      // Back towards the cell the fire came from, over the gap between the two.
      static const float kBack[4][2] = {{0, kJoinBack}, {kJoinBack, 0}, {0, -kJoinBack}, {-kJoinBack, 0}};
      px += kBack[fire->dir][0];
      pz += kBack[fire->dir][1];
    }
    const float w = scale * (joining || !joined ? kPieceSize : kPieceSizeJoined);
    const float h = scale * (joined ? kPieceSizeJoined : kPieceSize);
    // Both pictures are made up front but not added to the world: a blast may have to wait its
    // turn, and BtlDrawFireShow puts each one up when it is due.
    v3dparticle* ignition = Animated(1, kIgnitionAges, set, kBlastIgnitionPictures, kIgnitionLife, false);
    v3dparticle* flame = Animated(1, kFlameAges, set + kBlastIgnitionPictures, kBlastFlamePictures, kFlameLife, false);
    flame->SetAlphaRange(1.0f, 0.0f);
    flame->SetFadeFrames(0, kFlameLife);
    for (v3dparticle* p : {ignition, flame}) {
      Size(p, w, h);
      p->SetEmitPosition(px, y, pz);
    }
    look.piece[joining][0] = ignition;
    look.piece[joining][1] = flame;
  }
}

// `shown` is the whole state, not a change: going from 1 to 2 takes the ignition down and puts the
// flame up in one call, and repeating a value does nothing.
void BtlDrawFireShow(int index, bool joining, int shown) {
  if (index < 0 || index >= kFireCapacity) return;
  FireLook& look = gFires[index];
  for (int flame = 0; flame < 2; ++flame) {
    const bool want = shown == flame + 1;
    v3dparticle* p = look.piece[joining][flame];
    if (!p || look.up[joining][flame] == want) continue;
    if (want) Add(p);
    else Remove(p);
    look.up[joining][flame] = want;
  }
}

// Resetting the entry clears the `up` flags too; left set, they would make BtlDrawFireShow skip
// the first Add for the next blast on this index.
void BtlDrawFireDrop(int index) {
  if (index < 0 || index >= kFireCapacity) return;
  FireLook& look = gFires[index];
  for (auto& pair : look.piece)
    for (v3dparticle*& p : pair) Drop(p);
  look = FireLook{};
}

v3dparticle* BtlDrawFirePiece(int index, bool joining, bool flame) {
  if (index < 0 || index >= kFireCapacity) return nullptr;
  const FireLook& look = gFires[index];
  return look.up[joining][flame] ? look.piece[joining][flame] : nullptr;
}

void BtlDrawDoorOpen(int col, int row) {
  if (!World()) return;
  BtlDrawDoorClear();
  const float x = float(col - BtlGetMapWidth() / 2) * kCellWorld, z = float(BtlGetMapHeight() / 2 - row) * kCellWorld;
  const std::int32_t* picture = PicturesOfBattle().glow;
  static const std::int32_t kOnce[1] = {1};
  gGlow = Animated(1, kOnce, picture, 1, kGlowLife, false);
  Size(gGlow, kGlowSize, kGlowSize);
  gGlow->SetFadeFrames(0, 5);
  gGlow->SetEmitPosition(x, kGlowHeight, z);
  gSparkle = Animated(kSparkleCount, kOnce, picture, 1, kSparkleLife, false);
  Size(gSparkle, kSparkleSize, kSparkleSize);
  gSparkle->SetDirection(kSparkleSpread, 0.0f, -1.0f, 0.0f);
  gSparkle->SetAlphaRange(1.0f, 0.0f);
  gSparkle->SetFadeFrames(90, kSparkleLife);
  gSparkle->SetEmitRate(kSparkleRate);
  gSparkle->SetEmitPosition(x, kSparkleHeight, z);
  // An emitter's gravity is how fast its particles leave along the emission direction: the glow
  // stays where it is, the sparkle rises.
  gGlow->SetSpeed(0.0f);
  gSparkle->SetSpeed(kSparkleGravity);
  for (v3dparticle* p : {gGlow, gSparkle}) {
    p->SetColor(0.0f, 0.0f, 1.0f);
    p->SetPriority(kDoorPriority);
    Add(p);
  }
  gPulse = 0;
  gPulseStep = 1;
}

// The glow swells and shrinks: a count from 0 up to 30 and back, one a frame.
void BtlDrawDoorPulse() {
  if (!gGlow) return;
  // The turn is tested before the step, so the count stays in 0..30: at 30 the next would be 31,
  // the step flips and the count goes to 29. The size follows as 100 + 2 * count, from 100 to 160.
  if (gPulse + gPulseStep > kPulseTop || gPulse + gPulseStep < 0) gPulseStep = -gPulseStep;
  gPulse += gPulseStep;
  Size(gGlow, kGlowSize + 2.0f * float(gPulse), kGlowSize + 2.0f * float(gPulse));
}

void BtlDrawDoorClear() {
  Drop(gGlow);
  Drop(gSparkle);
}

v3dparticle* BtlDrawDoorGlow() { return gGlow; }
v3dparticle* BtlDrawDoorSparkle() { return gSparkle; }

void BtlDrawDoorRed(v3dModel* door) {
  if (!door) return;
  auto* red = new v3dLight(0);
  red->Init();
  const float colour[4] = {1.0f, 0.1f, 0.1f, 1.0f};
  std::copy(colour, colour + 4, red->ambient_);
  door->SetLight(red);
  vlibObjectRelease(red);  // the door holds it
}

void BtlDrawDoorUnlit(v3dModel* door) {
  if (door) door->SetLight(nullptr);
}

void BtlDrawOwnMarkPlace() {
  // Asked for afresh on every call, so no pointer to the character is kept between calls. When
  // there is none the mark is released, and it is made again once a character is back.
  const SprObj* own = BtlSetupGetMode() == kBtlModeVersus ? nullptr : BtlCharaGet(0);
  if (!own || !World()) {
    Drop(gOwnMark);
    return;
  }
  if (!gOwnMark) {
    if (gOwnMarkMissing) return;
    // Static like the other arrays handed to Animated, so it stays valid even if the particle
    // keeps the pointer.
    static std::int32_t picture[1];
    picture[0] = vlibPictureManager::Find(kOwnMarkPicture);
    // The stage's pictures have loaded before the battle runs: one not there now never comes.
    if (picture[0] < 0 || !vlibTextureRegistryGet()->IsReady(picture[0])) {
      platform::logf("krakel: own mark has no picture %s", kOwnMarkPicture);
      gOwnMarkMissing = true;
      return;
    }
    static const std::int32_t kOnce[1] = {1};
    gOwnMark = Animated(1, kOnce, picture, 1, kGlowLife, false);
    Size(gOwnMark, kOwnMarkSize, kOwnMarkSize);
    gOwnMark->SetSpeed(0.0f);
    Add(gOwnMark);
  }
  float at[3];
  BtlCharaWorldOf(own, at);
  gOwnMark->SetEmitPosition(at[0], at[1] + kOwnMarkHeight, at[2]);
}

v3dparticle* BtlDrawOwnMark() { return gOwnMark; }

void BtlDrawReleaseAll() {
  Drop(gOwnMark);
  gOwnMarkMissing = false;
  for (BombLook& look : gBombs) {
    BtlDropModel(look.model);
    look = BombLook{};
  }
  for (v3dparticle*& p : gSparks) Drop(p);
  for (int i = 0; i < kFireCapacity; ++i) BtlDrawFireDrop(i);
  BtlDrawDoorClear();
  // Comes last, once the particles that were given these arrays have been dropped; the next battle
  // then looks its pictures up again.
  gPictures = Pictures{};
}
