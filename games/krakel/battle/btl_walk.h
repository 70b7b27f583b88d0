// Characters walking on the grid: velocity with the stage's push, the probe of the cells ahead
// with sliding round corners, the move with the field's wrap, gimmick cells, jumps and flights.
#pragma once

#include <cstdint>

struct SprObj;

// Probe answers: bit 0 the corner on the side of d - 1 is blocked, bit 1 the one of d + 1; both
// bits blocked ahead; kProbeLedge a step down from a raised cell.
constexpr int kProbeBlocked = 3;
constexpr int kProbeLedge = 4;

// Velocity of one frame (1/4096 cell) for a direction or -1; the direction of the velocity or -1.
int SprObjMove(SprObj* obj, int dir, int* vx, int* vy);
// Probe for a step (dx, dy) in direction dir; second: a repeated probe that kicks nothing.
int SprObjMoveDir(SprObj* obj, int dir, int dx, int dy, int second);
using SprMoveFn = void (*)(SprObj* obj, std::int32_t x, std::int32_t y, std::int32_t z);
int SprObjWalk(SprObj* obj, int dir, SprMoveFn move);
int SprObjWalkDiagonal(SprObj* obj, int a, int b, SprMoveFn move);
// One frame's walk by the four direction bits of a pad word; the direction walked or -1.
int SprObjWalkByPad(SprObj* obj, int bits);
// The characters' move: cell bits follow, the field wraps at its edges.
void SprObjMoveTo(SprObj* obj, std::int32_t x, std::int32_t y, std::int32_t z);
// The trace line of a character's cell, written when it is placed and whenever its cell changes.
void SprObjTraceCell(const SprObj* obj);
void SprObjOnGimmick(SprObj* obj, int once);
void SprObjJump(SprObj* obj, int dir);
// The jump length a character standing where it is would fly in dir: 0, 1 or 2 cells.
int SprObjJumpLength(const SprObj* obj, int dir);
void SprObjUpdateFlight(SprObj* obj);

// Bomb kicks, knocks and soft-block burns that walking sets off belong to the bombs and soft
// blocks; until they install theirs a bomb simply blocks and a soft block does not burn.
struct BtlWalkHooks {
  void (*kickBomb)(SprObj* chara, SprObj* bomb, int dir);
  void (*knockBomb)(SprObj* bomb, int dir, int cells);
  void (*burnSoft)(int col, int row);
  void (*dropHeldBomb)(SprObj* chara);  // a lifted bomb falls behind its carrier
  void (*stun)(SprObj* chara);
};
void BtlWalkSetHooks(const BtlWalkHooks* hooks);  // null empties every one
const BtlWalkHooks& BtlWalkGetHooks();
