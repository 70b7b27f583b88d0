// Battle sprite objects: the pool, the accessors and the flight arcs.
#include "games/krakel/battle/spr_obj.h"

#include <algorithm>

#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"

namespace {

// The pool is the one piece of state the functions here share. It is null before SprObjCreatePool
// and after SprObjDeletePool, and the walk and lookup functions then answer null, 0 or -1 instead
// of failing.
ObjPool* gPool = nullptr;

constexpr std::uint16_t kDirsInitial = 0xff00;  // facings 0, movements -1
constexpr std::uint16_t kCommandExploded = 0x1000;
constexpr int kOwnerKindBossFirst = 27;  // bosses' throws fly over walls
constexpr std::uint8_t kThrowerNone = 255;
// Arc kinds as kept in two bits of motionWord. Kind 0, used by SprObjHop, has no name here and
// shares the kArcP heights with kArcHigh.
constexpr int kArcThrow = 1, kArcBounce = 2, kArcHigh = 3;

// Flight heights, 1/16 cell, negative up.
constexpr std::int8_t kArcP[32] = {-2,  -4,  -6,  -8,  -10, -12, -13, -15, -16, -17, -18,
                                   -18, -19, -19, -19, -20, -19, -19, -19, -18, -18, -17,
                                   -16, -15, -13, -12, -10, -8,  -6,  -4,  -2,  0};
// The 20-entry tables end at 8 because ArcHeight takes another 8/16 cell off each entry, so the
// last one comes out at ground level.
constexpr std::int8_t kArcN[20] = {-25, -27, -29, -29, -30, -30, -30, -29, -29, -27,
                                   -25, -21, -17, -14, -10, -4,  0,   2,   4,   8};
constexpr std::int8_t kArcH[20] = {-20, -22, -24, -24, -35, -35, -35, -24, -24, -22,
                                   -20, -17, -14, -11, -7,  -4,  0,   2,   4,   8};
constexpr std::int8_t kArcR[20] = {-9, -10, -11, -11, -12, -12, -12, -11, -11, -10,
                                   -9, -8,  -7,  -6,  -4,  -2,  0,   2,   4,   8};
// The bounce starts a cell up: -8 * 256 - 2048 = -4096.
constexpr std::int8_t kArcB[20] = {-8, -7, -7, -7, -7, -7, -6, -6, -5, -4,
                                   -3, -2, -1, 0,  1,  2,  3,  4,  6,  8};

// The width must stay below 32, since shifting 1u by 32 is undefined; the widest field here has 16
// bits.
std::uint32_t Bits(std::uint32_t word, int shift, int width) {
  return (word >> shift) & ((1u << width) - 1);
}

// Replaces one field and keeps its neighbours. The value is cut to the field's width without a
// check, so -1 in a 4-bit field is stored as 15 and 16 as 0.
template <class W>
void PutBits(W& word, int shift, int width, int value) {
  const std::uint32_t mask = ((1u << width) - 1) << shift;
  word = static_cast<W>((word & ~mask) | ((static_cast<std::uint32_t>(value) << shift) & mask));
}

// Reads a 4-bit field as -8..7, so the 15 that PutBits stores for -1 comes back as -1.
int SignedNibble(std::uint32_t v) { return v & 8 ? static_cast<int>(v) - 16 : static_cast<int>(v); }

// Serves both as the pool's initialise callback and as the core of SprObjReset. Everything goes
// back to its default except the fields copied back from `kept`, so their old contents carry over
// and a caller who needs them fresh must set them.
void InitObj(void* element) {
  auto* obj = static_cast<SprObj*>(element);
  const SprObj kept = *obj;
  *obj = SprObj{};
  // The head holds the pool links and the in-use flag; without this line the blanking above would
  // cut the element out of its pool.
  obj->head = kept.head;
  obj->prevAction = kept.prevAction;
  obj->mode = kept.mode;
  obj->counters[6] = kept.counters[6];
  obj->counters[7] = kept.counters[7];
  obj->sparkSlot = kept.sparkSlot;
  obj->chara = kept.chara;
  obj->dirs = kDirsInitial;
  obj->speedSelect = -1;
  obj->modelSlot = -1;
  obj->fuseEnable = -1;
  // Characters and bombs share one box: 8/16 down, 8/16 left, 7/16 up, 7/16 right.
  SprObjSetEdge(obj, 0, 2048);
  // Values are in 1/4096 cell, so -2048 is stored as -8. Each call also recomputes the box centre,
  // which ends at 0, 0 because (7 - 8) / 2 and (8 - 7) / 2 both round to zero.
  SprObjSetEdge(obj, 1, -2048);
  SprObjSetEdge(obj, 2, -1792);
  SprObjSetEdge(obj, 3, 1792);
}

SprObj* Take(int modelSlot) {
  if (!gPool) return nullptr;
  auto* obj = static_cast<SprObj*>(gPool->Alloc(nullptr));
  // Written after the allocation because InitObj leaves the model slot at -1.
  if (obj) obj->modelSlot = static_cast<std::int16_t>(modelSlot);
  return obj;
}

// Kinds 0..10 and 17..21 pass. These are the objects whose facing SprObjSetDir also hands to the
// player status.
bool IsCharaOrRevenant(const SprObj* obj) {
  return obj->kind < kSprKindBomb || (obj->kind >= kSprKindRevenantFirst && obj->kind <= kSprKindRevenantLast);
}

// Brings a coordinate into 0..span-1. The % operator keeps the sign of its left side, hence the
// added span: -1 with a span of 10 gives 9. The span must be positive.
int Wrap(std::int32_t v, std::int32_t span) { return ((v % span) + span) % span; }

// The flight's height at this tick, 1/4096 cell.
std::int32_t ArcHeight(const SprObj* obj, int arc) {
  // The duration must not be 0, as it divides below; SprObjUpdateBound returns before calling this
  // when it is.
  const int elapsed = obj->flightElapsed, duration = obj->flightDuration;
  // The cap at 31 covers the landing tick, where elapsed equals duration and the index would be
  // 32. Halfway, tick 8 of 16 picks entry 16 and gives -19 * 256 = -4864, a little over a cell up.
  if (arc == 0 || arc == kArcHigh) return kArcP[std::min(elapsed * 32 / duration, 31)] * 256;
  const std::int8_t* table = kArcB;
  if (arc == kArcThrow) {
    const bool revenant = obj->kind >= kSprKindRevenantFirst && obj->kind <= kSprKindRevenantLast;
    const bool high = obj->chara.thrower == 6 || obj->chara.thrower == 9;
    // A revenant keeps its own low arc whoever the thrower was; the thrower's number matters only
    // for the other kinds.
    table = revenant ? kArcR : high ? kArcH : kArcN;
  }
  return table[std::min(elapsed * 20 / duration, 19)] * 256 - 2048;
}

// Sets the step per tick towards the resting spot of a cell, the same spot SprObjSetCellPos uses,
// where the box's left and upper edges lie on the cell's corner. The division drops the remainder:
// 4096 units over 30 ticks give steps of 136 and cover 4080, and SprObjUpdateBound makes up the
// missing 16 on landing.
void AimAt(SprObj* obj, int col, int row) {
  const int duration = obj->flightDuration;
  obj->stepX = duration ? static_cast<std::int16_t>((col * kCellUnits - obj->edges[1] * 256 - obj->x) / duration) : 0;
  obj->stepY = duration ? static_cast<std::int16_t>((row * kCellUnits - obj->edges[2] * 256 - obj->y) / duration) : 0;
  obj->flightElapsed = 0;
}

bool OnWall(std::int32_t x, std::int32_t y) {
  return FieldMapGetAttr(static_cast<unsigned>(x >> kCellShift), static_cast<unsigned>(y >> kCellShift)) & CELL_WALL;
}

}  // namespace

// A second call while the pool exists changes nothing.
void SprObjCreatePool() {
  if (!gPool) gPool = ObjPoolCreate(kSprObjCapacity, sizeof(SprObj), ObjPoolHeadOps(InitObj));
}

void SprObjDeletePool() {
  ObjPoolDelete(gPool);
  // Clearing the pointer lets SprObjCreatePool build a new pool later.
  gPool = nullptr;
}

// Differs from SprObjCreateChara only in enabling the fuse. Objects made by the other function
// keep fuseEnable at -1, and SprObjSetFuse ignores them. Null comes back without a pool or when it
// has no element to give.
SprObj* SprObjCreate(int modelSlot) {
  SprObj* obj = Take(modelSlot);
  if (obj) obj->fuseEnable = 1;
  return obj;
}

SprObj* SprObjCreateChara(int modelSlot) { return Take(modelSlot); }

void SprObjDelete(SprObj* obj) {
  if (gPool) gPool->Release(obj);
}

// Blanks an object in place while it stays in the pool. Slot, type and kind become 0, which reads
// as the character of slot 0, so the caller has to set them again.
void SprObjReset(SprObj* obj) {
  if (!obj) return;
  // InitObj sets both to -1, so they are carried across by hand.
  const std::int16_t modelSlot = obj->modelSlot, fuseEnable = obj->fuseEnable;
  InitObj(obj);
  obj->modelSlot = modelSlot;
  obj->fuseEnable = fuseEnable;
  // InitObj keeps the whole character block, so the last thrower has to be cleared separately.
  obj->chara.thrower = kThrowerNone;
}

int SprObjForEach(int (*fn)(void* obj)) { return gPool ? gPool->ForEach(fn) : 0; }
SprObj* SprObjFirst() { return gPool ? static_cast<SprObj*>(gPool->First()) : nullptr; }
SprObj* SprObjNext(SprObj* obj) { return gPool ? static_cast<SprObj*>(gPool->Next(obj)) : nullptr; }
SprObj* SprObjGet(int index) { return gPool ? static_cast<SprObj*>(gPool->GetItem(index)) : nullptr; }
int SprObjIndexOf(const SprObj* obj) { return gPool ? gPool->IndexOf(obj) : -1; }

// The kind is not tested, so a bomb matches by its owner's slot just as a character does, and the
// first match in pool order wins.
SprObj* SprObjFindBySlot(int slot) {
  for (SprObj* obj = SprObjFirst(); obj; obj = SprObjNext(obj)) {
    if (obj->slot == slot) return obj;
  }
  return nullptr;
}

int SprObjFreeCharaSlot() {
  unsigned used = 0;
  for (SprObj* obj = SprObjFirst(); obj; obj = SprObjNext(obj)) {
    // Collects the character kinds in use as bits. The limit keeps bombs and revenants out of the
    // mask; kinds 0, 1 and 3 give binary 1011, and the loop below then answers 2.
    if (obj->kind < 10) used |= 1u << obj->kind;
  }
  // Only slots 0..6 are handed out; with all seven taken the answer is -1.
  for (int n = 0; n < 7; ++n) {
    if (!(used & (1u << n))) return n;
  }
  return -1;
}

SprObj* SprObjFindBombAt(int col, int row) {
  for (SprObj* obj = SprObjFirst(); obj; obj = SprObjNext(obj)) {
    // The bomb's action is not looked at, so one flying over the cell is found too.
    if (obj->kind == kSprKindBomb && obj->x >> kCellShift == col && obj->y >> kCellShift == row) return obj;
  }
  return nullptr;
}

void SprObjSetSlot(SprObj* obj, int slot) { if (obj) obj->slot = static_cast<std::uint8_t>(slot); }
void SprObjSetType(SprObj* obj, int type) { if (obj) obj->type = static_cast<std::uint8_t>(type); }
void SprObjSetKind(SprObj* obj, int kind) { if (obj) obj->kind = static_cast<std::uint8_t>(kind); }

void SprObjSetAction(SprObj* obj, int action) {
  if (!obj) return;
  // Setting the same action again leaves prevAction alone, so it always names a different earlier
  // action than the call replaced.
  if (obj->action != action) obj->prevAction = obj->action;
  // Worked out before the action is overwritten, because the comparison needs the old value.
  const bool told = obj->action != action && obj->kind < kSprKindBomb;  // the computer players hear of it
  obj->action = static_cast<std::uint8_t>(action);
  if (told) BtlNpcNotifyAct(obj->slot, action);
}

void SprObjSetMode(SprObj* obj, int mode) { if (obj) obj->mode = static_cast<std::int8_t>(mode); }
int SprObjGetMode(const SprObj* obj) { return obj ? obj->mode : 0; }
void SprObjSetLandAction(SprObj* obj, int action) { if (obj) obj->landAction = static_cast<std::uint8_t>(action); }
void SprObjSetFlags(SprObj* obj, int flags) { if (obj) obj->flags = static_cast<std::uint8_t>(flags); }
void SprObjSetAct(SprObj* obj, int act) { if (obj) obj->act = static_cast<std::uint8_t>(act); }

// Facings are read unsigned, unlike movement directions: a stored -1 would come back as 15.
int SprObjGetDir(const SprObj* obj) { return obj ? static_cast<int>(Bits(obj->dirs, 0, 4)) : 0; }
int SprObjGetPrevDir(const SprObj* obj) { return obj ? static_cast<int>(Bits(obj->dirs, 4, 4)) : 0; }

void SprObjSetDir(SprObj* obj, int dir) {
  if (!obj) return;
  // The old facing moves up before the new one overwrites it. This happens even when the facing
  // does not change, after which both are equal.
  PutBits(obj->dirs, 4, 4, SprObjGetDir(obj));
  PutBits(obj->dirs, 0, 4, dir);
  if (IsCharaOrRevenant(obj)) BtlPsSetDir(obj->slot, dir);
}

int SprObjGetMoveDir(const SprObj* obj) { return obj ? SignedNibble(Bits(obj->dirs, 8, 4)) : -1; }
int SprObjGetPrevMoveDir(const SprObj* obj) { return obj ? SignedNibble(Bits(obj->dirs, 12, 4)) : -1; }

// Keeps the previous movement the same way SprObjSetDir keeps the previous facing; -1 stands for
// no movement and survives the 4-bit field through SignedNibble.
void SprObjSetMoveDir(SprObj* obj, int dir) {
  if (!obj) return;
  PutBits(obj->dirs, 12, 4, SprObjGetMoveDir(obj));
  PutBits(obj->dirs, 8, 4, dir);
}

int SprObjGetEdge(const SprObj* obj, int n) { return obj ? obj->edges[n & 3] * 256 : 0; }

// Takes 1/4096 cell but stores 1/16, rounding down: 2000 is kept as 7 and reads back as 1792. The
// centre depends on the edges, so write them through here and not directly.
void SprObjSetEdge(SprObj* obj, int n, int value) {
  if (!obj) return;
  obj->edges[n & 3] = static_cast<std::int8_t>(value >> 8);
  obj->centreX = static_cast<std::int8_t>((obj->edges[3] + obj->edges[1]) / 2);
  obj->centreY = static_cast<std::int8_t>((obj->edges[0] + obj->edges[2]) / 2);
}

// Along the direction's axis the box edge of that direction, across it the box centre.
int SprObjGetLeadX(const SprObj* obj, int dir) {
  if (!obj) return 0;
  return (dir == 1 || dir == 3 ? obj->edges[dir] : obj->centreX) * 256;
}

int SprObjGetLeadY(const SprObj* obj, int dir) {
  if (!obj) return 0;
  return (dir == 0 || dir == 2 ? obj->edges[dir] : obj->centreY) * 256;
}

void SprObjSetPos(SprObj* obj, std::int32_t x, std::int32_t y, std::int32_t z) {
  if (!obj) return;
  obj->prevX = obj->x;
  obj->prevY = obj->y;
  obj->prevZ = obj->z;
  obj->x = x;
  obj->y = y;
  obj->z = z;
}

void SprObjSetY(SprObj* obj, std::int32_t y) {
  if (!obj) return;
  obj->prevY = obj->y;
  obj->y = y;
}

void SprObjSetZ(SprObj* obj, std::int32_t z) {
  if (!obj) return;
  obj->prevZ = obj->z;
  obj->z = z;
}

// With the default box, column 3 and row 3 give x = 12288 + 2048 = 14336 and y = 12288 + 1792 =
// 14080. The height and its previous value stay as they were.
void SprObjSetCellPos(SprObj* obj, int col, int row) {
  if (!obj) return;
  obj->prevX = obj->x;
  obj->prevY = obj->y;
  obj->x = col * kCellUnits - obj->edges[1] * 256;
  obj->y = row * kCellUnits - obj->edges[2] * 256;
}

// Distance from the resting spot of the cell that x lies in: 0 at 14336 with the default box,
// negative to the left of it, positive to the right.
int SprObjOffsetOfX(const SprObj* obj, std::int32_t x) { return obj ? (x & 4095) + obj->edges[1] * 256 : 0; }
int SprObjOffsetOfY(const SprObj* obj, std::int32_t y) { return obj ? (y & 4095) + obj->edges[2] * 256 : 0; }
int SprObjGetOffsetX(const SprObj* obj) { return obj ? SprObjOffsetOfX(obj, obj->x) : 0; }
int SprObjGetOffsetY(const SprObj* obj) { return obj ? SprObjOffsetOfY(obj, obj->y) : 0; }

int SprObjGetCounter(const SprObj* obj, int n) { return obj && n >= 0 && n < 8 ? obj->counters[n] : 0; }

void SprObjSetCounter(SprObj* obj, int n, int value) {
  if (obj && n >= 0 && n < 8) obj->counters[n] = static_cast<std::int16_t>(value);
}

void SprObjCountUp(SprObj* obj, int n) {
  if (obj && n >= 0 && n < 8) obj->counters[n] = static_cast<std::int16_t>(obj->counters[n] + 2);
}

// Steps by 2, the ticks of one frame, and stops at 0: 3 becomes 1, while 2, 1 and negative values
// become 0.
void SprObjCountDown(SprObj* obj, int n) {
  if (!obj || n < 0 || n >= 8) return;
  obj->counters[n] = static_cast<std::int16_t>(obj->counters[n] < 3 ? 0 : obj->counters[n] - 2);
}

// Once the exploded bit is in, later commands are dropped, so nothing can steer or stop the bomb
// again until InitObj clears the word.
void SprObjSetCommand(SprObj* obj, int command) {
  if (obj && !(obj->command & kCommandExploded)) obj->command = static_cast<std::uint16_t>(command);
}

void SprObjSetKickDir(SprObj* obj, int dir) { if (obj) obj->kickDir = static_cast<std::uint16_t>(dir); }
void SprObjSetSpeedSelect(SprObj* obj, int select) { if (obj) obj->speedSelect = static_cast<std::int8_t>(select); }
void SprObjSetCellBit(SprObj* obj, std::uint32_t bit) { if (obj) obj->cellBit = static_cast<std::uint16_t>(bit); }
void SprObjSetPartner(SprObj* obj, SprObj* partner) { if (obj) obj->partner = partner; }
// motionWord holds the speed in bits 0-15, the owner kind in 16-23, the arc in 24-25 and the
// distance in 26-31, so every write has to go through PutBits to spare the others.
void SprObjSetSpeed(SprObj* obj, int speed) { if (obj) PutBits(obj->motionWord, 0, 16, speed); }
int SprObjGetSpeed(const SprObj* obj) { return obj ? static_cast<int>(Bits(obj->motionWord, 0, 16)) : 0; }

// bombWord holds the fuse in bits 0-15, land blast in 16, least bounces in 17-19 (0..7), kicker in
// 20-21 (0..3), bounces in 22-27 (0..63) and power in 28-31 (0..15). Larger values lose their
// upper bits.
int SprObjGetPower(const SprObj* obj) { return obj ? static_cast<int>(Bits(obj->bombWord, 28, 4)) : 0; }
void SprObjSetPower(SprObj* obj, int power) { if (obj) PutBits(obj->bombWord, 28, 4, power); }
int SprObjGetFuse(const SprObj* obj) { return obj ? static_cast<int>(Bits(obj->bombWord, 0, 16)) : 0; }

void SprObjSetFuse(SprObj* obj, int ticks) {
  if (obj && obj->fuseEnable >= 0) PutBits(obj->bombWord, 0, 16, ticks);
}

int SprObjGetLandBlast(const SprObj* obj) { return obj ? static_cast<int>(Bits(obj->bombWord, 16, 1)) : 0; }
void SprObjSetLandBlast(SprObj* obj, int on) { if (obj) PutBits(obj->bombWord, 16, 1, on ? 1 : 0); }
int SprObjGetMinBounce(const SprObj* obj) { return obj ? static_cast<int>(Bits(obj->bombWord, 17, 3)) : 0; }
void SprObjSetMinBounce(SprObj* obj, int bounces) { if (obj) PutBits(obj->bombWord, 17, 3, bounces); }
int SprObjGetKicker(const SprObj* obj) { return obj ? static_cast<int>(Bits(obj->bombWord, 20, 2)) : 0; }
void SprObjSetKicker(SprObj* obj, int slot) { if (obj) PutBits(obj->bombWord, 20, 2, slot); }
int SprObjGetBounces(const SprObj* obj) { return obj ? static_cast<int>(Bits(obj->bombWord, 22, 6)) : 0; }
void SprObjSetBounces(SprObj* obj, int bounces) { if (obj) PutBits(obj->bombWord, 22, 6, bounces); }

int SprObjGetOwnerKind(const SprObj* obj) {
  // The cast makes the 8 bits signed, so an owner kind of -1 survives being stored.
  return obj ? static_cast<std::int8_t>(Bits(obj->motionWord, 16, 8)) : 0;
}

void SprObjSetOwnerKind(SprObj* obj, int kind) { if (obj) PutBits(obj->motionWord, 16, 8, kind); }

void SprObjSetParts(SprObj* obj, int a, int b) {
  if (!obj) return;
  obj->chara.parts[0] = static_cast<std::uint8_t>(a);
  obj->chara.parts[1] = static_cast<std::uint8_t>(b);
}

// Only directions 0..3 move the target; others land the object on its own cell. The target is not
// wrapped: two cells left of column 1 aims at column -1, and SprObjUpdateBound wraps the position
// on the way.
void SprObjStartFlight(SprObj* obj, int arc, int dir, int distance, int duration) {
  if (!obj) return;
  PutBits(obj->motionWord, 24, 2, arc);
  PutBits(obj->motionWord, 26, 6, distance);
  int col = obj->x >> kCellShift, row = obj->y >> kCellShift;
  if (dir >= 0 && dir < 4) {
    col += kBtlDirSteps[dir].col * distance;
    row += kBtlDirSteps[dir].row * distance;
  }
  obj->flightDuration = static_cast<std::uint16_t>(duration);
  AimAt(obj, col, row);
}

// Call once per tick. The elapsed count rises even when nothing flies, which is why a grounded
// object answers ever lower negative numbers. An empty field size lets the time run but moves
// nothing.
int SprObjUpdateBound(SprObj* obj, int fw, int fh) {
  if (!obj) return -1;
  ++obj->flightElapsed;
  const int left = obj->flightDuration - obj->flightElapsed;
  // The tick with 0 left is not turned away here, as it still has to move and land the object.
  if (obj->flightDuration == 0 || left < 0 || fw <= 0 || fh <= 0) return left;
  const std::int32_t x = Wrap(obj->x + obj->stepX, fw * kCellUnits);
  const std::int32_t y = Wrap(obj->y + obj->stepY, fh * kCellUnits);
  const int arc = static_cast<int>(Bits(obj->motionWord, 24, 2));
  const std::int32_t z = ArcHeight(obj, arc);
  // A throw going up the field bounces off the foot of a ledge it meets from below.
  if (arc != kArcHigh && SprObjGetMoveDir(obj) == kBtlDirUp && SprObjGetOwnerKind(obj) < kOwnerKindBossFirst &&
      OnWall(x, y) && !OnWall(obj->x, obj->y)) {
    // The position of this tick is already computed, so the object still enters the wall cell and
    // comes back from the next tick on. With the movement now down, the test cannot fire again on
    // the way back.
    obj->stepY = static_cast<std::int16_t>(-obj->stepY);
    SprObjSetMoveDir(obj, kBtlDirDown);
  }
  SprObjSetPos(obj, x, y, z);
  if (left == 0) {
    // Must follow SprObjSetPos, since it takes the cell from the new position. It removes the
    // remainder that the rounded steps left over.
    SprObjSetCellPos(obj, obj->x >> kCellShift, obj->y >> kCellShift);
    obj->z = 0;
    obj->stepX = obj->stepY = 0;
  }
  return left;
}

// Starts a further flight of one cell in the movement direction, or in the facing when there is no
// movement.
void SprObjHop(SprObj* obj) {
  const int fw = BtlGetMapWidth(), fh = BtlGetMapHeight();
  if (!obj || fw <= 0 || fh <= 0) return;
  int dir = SprObjGetMoveDir(obj);
  if (dir < 0 || dir > 3) dir = SprObjGetDir(obj) & 3;
  // Each hop is 4 ticks shorter than the last flight, but never under 16: 30 becomes 26, and 18
  // becomes 16. A duration of 0 also ends at 16, as the subtraction is done in int.
  obj->flightDuration = static_cast<std::uint16_t>(std::max(obj->flightDuration - 4, 16));
  PutBits(obj->motionWord, 24, 2, 0);
  PutBits(obj->motionWord, 26, 6, 1);
  const int col = Wrap((obj->x >> kCellShift) + kBtlDirSteps[dir].col, fw);
  int row = Wrap((obj->y >> kCellShift) + kBtlDirSteps[dir].row, fh);
  // Hopping down a ledge lands on the cell below its foot.
  if (dir != kBtlDirUp && (FieldMapGetAttr(col, row) & CELL_WALL)) row = Wrap(row + 1, fh);
  AimAt(obj, col, row);
}

// The span of b - a + 1 lets b itself come up: RandRange(2, 4) picks among three values.
int RandRange(int a, int b) { return a + static_cast<int>(vlibRand(b - a + 1)); }
