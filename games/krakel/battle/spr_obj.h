// Battle sprite objects: the characters of the player slots, bombs and revenants, each with a
// position finer than a cell, a collision box, action state, directions, counters, bomb fields and
// a flight along an arc. They live in one pool of 48.
#pragma once

#include <cstdint>

#include "games/krakel/battle/obj_pool.h"

constexpr int kSprObjCapacity = 48;
constexpr int kSprKindBomb = 11;
constexpr int kSprKindRevenantFirst = 17;  // revenant of slot 0; 17..21 for slots 0..4
constexpr int kSprKindRevenantLast = 21;

// Set by the creators and the character code; the pool's initialise callback leaves it alone.
struct SprCharaBlock {
  std::uint8_t parts[3];     // custom-part numbers
  std::uint16_t customForm;  // 1 for characters 5..9
  std::uint8_t chain;        // a bomb set off by a blast
  std::uint16_t frameCounter;  // frames
  std::uint8_t charaFlags;
  std::uint8_t thrower;      // character number of the last thrower, 255 none
  std::uint8_t charaByte;
  std::uint8_t bossVariant;
  std::uint8_t specialBomb;  // bomb type of a custom hero's super bomb
  std::uint16_t idleCount;   // frames motion 0 has played (characters 5..9)
  std::uint16_t endCount;    // frames the end flag has stood
  std::uint8_t skillFlag;    // character 6's skill runs
  std::uint8_t enteredCell;  // a gimmick of the current cell has acted
  std::uint8_t shadowTenths;  // the shadow's size in tenths of its full size (the flying bosses')
};

constexpr int kShadowFull = 10;  // tenths: a character's shadow at its full size

struct SprObj {
  ObjHead head;              // pool links and in-use flag
  std::uint8_t slot;         // player slot (a bomb's owner)
  std::uint8_t type;         // character number, or bomb type 0..13
  std::uint8_t kind;         // 0..10 character of that slot, 11 bomb, 17..21 revenant
  std::uint8_t action, prevAction;
  std::int8_t mode;
  std::uint8_t landAction;
  std::uint8_t flags;
  std::uint8_t act;
  std::uint16_t dirs;        // facing, previous facing, movement, previous movement (4 bits each)
  std::int8_t centreX, centreY;  // 1/16 cell
  std::int8_t edges[4];      // down, left, up, right box edges, 1/16 cell from the position
  std::int32_t x, y, z;      // 1/4096 cell
  std::int32_t prevX, prevY, prevZ;  // 1/4096 cell
  std::int16_t counters[8];  // ticks (2 per frame) unless the action says otherwise
  std::uint16_t command;     // bombs: 0x1000 exploded, 0x2000 stop at next cell, low 4 steering bits
  std::uint16_t kickDir;
  std::int8_t speedSelect;
  std::uint16_t cellBit;     // field map flag set on the occupied cell
  SprObj* partner;
  std::uint32_t bombWord;    // fuse ticks, land blast, min bounces, kicker, bounces, power
  std::uint32_t motionWord;  // speed (1/4096 cell per frame), owner kind, arc kind, distance (cells)
  std::uint16_t flightDuration;  // ticks
  std::int16_t flightElapsed;    // ticks
  std::uint8_t targetCol, targetRow;
  std::int16_t stepX, stepY;  // 1/4096 cell per tick
  std::int16_t modelSlot;
  std::int16_t fuseEnable;
  std::int16_t sparkSlot;
  std::uint8_t latchDir;      // pad direction bits latched by the cannot-stop disease
  SprCharaBlock chara;
};

// Pool and walk.
void SprObjCreatePool();
void SprObjDeletePool();
SprObj* SprObjCreate(int modelSlot);
SprObj* SprObjCreateChara(int modelSlot);
void SprObjDelete(SprObj* obj);
void SprObjReset(SprObj* obj);
int SprObjForEach(int (*fn)(void* obj));
SprObj* SprObjFirst();
SprObj* SprObjNext(SprObj* obj);
SprObj* SprObjGet(int index);
int SprObjIndexOf(const SprObj* obj);
SprObj* SprObjFindBySlot(int slot);
int SprObjFreeCharaSlot();
// The oldest bomb whose position lies in the cell, null if none.
SprObj* SprObjFindBombAt(int col, int row);

// Accessors; all ignore a null object, and getters of null answer 0 unless stated.
void SprObjSetSlot(SprObj* obj, int slot);
void SprObjSetType(SprObj* obj, int type);
void SprObjSetKind(SprObj* obj, int kind);
void SprObjSetAction(SprObj* obj, int action);
void SprObjSetMode(SprObj* obj, int mode);
int SprObjGetMode(const SprObj* obj);
void SprObjSetLandAction(SprObj* obj, int action);
void SprObjSetFlags(SprObj* obj, int flags);
void SprObjSetAct(SprObj* obj, int act);
int SprObjGetDir(const SprObj* obj);
void SprObjSetDir(SprObj* obj, int dir);
int SprObjGetPrevDir(const SprObj* obj);
int SprObjGetMoveDir(const SprObj* obj);      // -1 for null
int SprObjGetPrevMoveDir(const SprObj* obj);  // -1 for null
void SprObjSetMoveDir(SprObj* obj, int dir);
int SprObjGetEdge(const SprObj* obj, int n);  // 1/4096 cell
void SprObjSetEdge(SprObj* obj, int n, int value);
int SprObjGetLeadX(const SprObj* obj, int dir);
int SprObjGetLeadY(const SprObj* obj, int dir);
void SprObjSetPos(SprObj* obj, std::int32_t x, std::int32_t y, std::int32_t z);
void SprObjSetY(SprObj* obj, std::int32_t y);
void SprObjSetZ(SprObj* obj, std::int32_t z);
void SprObjSetCellPos(SprObj* obj, int col, int row);
int SprObjGetOffsetX(const SprObj* obj);
int SprObjGetOffsetY(const SprObj* obj);
int SprObjOffsetOfX(const SprObj* obj, std::int32_t x);
int SprObjOffsetOfY(const SprObj* obj, std::int32_t y);
int SprObjGetCounter(const SprObj* obj, int n);
void SprObjSetCounter(SprObj* obj, int n, int value);
void SprObjCountUp(SprObj* obj, int n);
void SprObjCountDown(SprObj* obj, int n);
void SprObjSetCommand(SprObj* obj, int command);
void SprObjSetKickDir(SprObj* obj, int dir);
void SprObjSetSpeedSelect(SprObj* obj, int select);
void SprObjSetCellBit(SprObj* obj, std::uint32_t bit);
void SprObjSetPartner(SprObj* obj, SprObj* partner);
void SprObjSetSpeed(SprObj* obj, int speed);
int SprObjGetSpeed(const SprObj* obj);
int SprObjGetPower(const SprObj* obj);
void SprObjSetPower(SprObj* obj, int power);
int SprObjGetFuse(const SprObj* obj);
void SprObjSetFuse(SprObj* obj, int ticks);
int SprObjGetLandBlast(const SprObj* obj);
void SprObjSetLandBlast(SprObj* obj, int on);
int SprObjGetMinBounce(const SprObj* obj);
void SprObjSetMinBounce(SprObj* obj, int bounces);
int SprObjGetKicker(const SprObj* obj);
void SprObjSetKicker(SprObj* obj, int slot);
int SprObjGetBounces(const SprObj* obj);
void SprObjSetBounces(SprObj* obj, int bounces);
int SprObjGetOwnerKind(const SprObj* obj);
void SprObjSetOwnerKind(SprObj* obj, int kind);
void SprObjSetParts(SprObj* obj, int a, int b);

// Flights. Start aims the object at the cell `distance` steps away in `dir` (its own cell for -1)
// over `duration` ticks; UpdateBound advances one tick on a field of fw x fh cells and answers the
// ticks left (0 on landing, negative when not flying).
void SprObjStartFlight(SprObj* obj, int arc, int dir, int distance, int duration);
int SprObjUpdateBound(SprObj* obj, int fw, int fh);
void SprObjHop(SprObj* obj);

// a + a random integer in [0, b - a] from the engine generator.
int RandRange(int a, int b);
