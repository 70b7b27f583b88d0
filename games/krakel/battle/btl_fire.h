// Blasts: the fire of an explosion on each cell it reaches. An explosion lays out its whole shape
// in one frame (centre, arms or area, each cell deciding whether the fire stops, passes, hits a
// soft block or item or sets off a bomb); every burning cell is an element of a pool of 96 that
// waits for its delay, lights its cell, burns and clears it again. Each explosion takes an id
// 0..39 carrying the bomb-chain and character-chain counters the kill score multiplies by.
#pragma once

#include <cstdint>

#include "games/krakel/battle/obj_pool.h"

constexpr int kFireCapacity = 96;
constexpr int kFireIds = 40;
constexpr int kFireFlagWeak = 2;    // arms of one cell
constexpr int kFireFlagPierce = 8;  // arms pass soft blocks and items

// Explosion kinds (the bomb type handed over).
constexpr int kFireKindArea = 1;
constexpr int kFireKindPierce = 3;
constexpr int kFireKindLineX = 6;
constexpr int kFireKindLineY = 7;
constexpr int kFireKindColumn = 8;
constexpr int kFireKindPierceWide = 10;
constexpr int kFireKindLongBurn = 12;
constexpr int kFireKindOneWay = 13;

// Phases of a piece: 0 waiting, 1 ignition, 2 flame, 7 to be cleared, 8 finished.
constexpr int kFirePhaseIgnition = 1;
constexpr int kFirePhaseFlame = 2;
constexpr int kFirePhaseEnd = 7;
constexpr int kFirePhaseDone = 8;

struct BtlFire {
  ObjHead head;
  std::uint8_t phase, joinPhase;
  std::int8_t owner;          // kind of the exploding object's owner; -1 a stage gimmick
  std::uint8_t col, row;
  std::uint8_t ring;          // height level of a column blast
  std::uint8_t srcCol, srcRow;  // the explosion's centre
  std::int8_t timer;          // ticks: negative while waiting, then left in the phase
  std::int8_t joinTimer;      // ticks, the joining piece's
  std::int8_t piece;          // 0 centre, 1..8 arms, 9..16 area, 17..20 turned; < 0 none
  std::int8_t dir;            // direction the fire came from (0..3), -1 none
  std::uint8_t shown, joinShown;  // 0 none, 1 ignition, 2 flame
  std::int32_t id;            // 0..39
  std::int8_t longBurn;
};

// What a blast does to the soft blocks and items it reaches; empty until those parts install
// theirs (a soft block then simply stops the fire).
struct BtlFireHooks {
  void (*softHit)(int col, int row, int delay);          // delay: ticks, 0 or negative
  // away: the direction from the explosion's centre to the cell, which knocks skulls off under
  // disease rule 0.
  void (*itemHit)(int col, int row, int owner, int delay, int away);
};
void BtlFireSetHooks(const BtlFireHooks* hooks);  // null empties every one

void BtlFireCreatePool();
void BtlFireDeletePool();
// Lays out one explosion. direction: the facing of a one-way kind.
void BtlFireEntry(int col, int row, int power, int kind, int owner, int flags, int direction);
void BtlFireUpdateAll();
void BtlFireRemoveAt(int col, int row);
void BtlFireAllKill();
int BtlFireGetOwnerAt(int col, int row);  // -1 when nothing burns there
int BtlFireCount(int owner);              // every blast for a negative owner
BtlFire* BtlFireGetAt(int col, int row);
int BtlFireIndexOf(const BtlFire* fire);  // its pool index, -1 for none
void SetChainChar(int col, int row);
void SetChainBomb(int col, int row);
int BtlFireGetCharChain(int col, int row);
int BtlFireGetBombChain(int col, int row);
// The turn of a fire or sliding bomb on a turning gimmick: the new direction, -1 to stop; an
// attribute above 3 leaves the direction as it is.
int BtlFireTurnDir(int attr, int dir);
// The direction from an explosion's centre to a cell (0 down, 1 left, 2 up, 3 right), which a
// skull is knocked away in; 0 on the centre itself.
int BtlFireDirFrom(int col, int row, int srcCol, int srcRow);
int BtlFireAreaCells(int power);
// The n-th offset (cells) of the ring table; the first one for n above 23.
void GetRingOffset(int n, int* dx, int* dy);
// The current explosion id (the last one handed out).
int BtlFireCurrentId();
