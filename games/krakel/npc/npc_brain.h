// The computer players' machinery inside the folder: level tables, plan resets, the condition
// words, the action queue and its step types, the ring scan, scorer and path search of the
// general brain, the revenant brain and the notifications.
#pragma once

#include <cstdint>

#include "games/krakel/npc/npc.h"

// Cells a move into which is refused: bomb, soft, hard and pressure block, fixed obstacle.
constexpr std::uint32_t kNpcBlockMask = 0x131800;
constexpr std::uint32_t kNpcOneWay = 0x1000000;
constexpr std::uint8_t kNpcNoCell = 255;

// Condition words: kind in bits 0..6, bit 7 negates, x (count, value) in 8..15, y in 16..23.
constexpr std::uint32_t NpcCond(int kind, int x = 0, int y = 0) {
  return std::uint32_t(kind) | std::uint32_t(x & 0xff) << 8 | std::uint32_t(y & 0xff) << 16;
}
constexpr std::uint32_t kNpcCondNegate = 0x80;
constexpr int kNpcCondAt = 3, kNpcCondCentred = 4, kNpcCondAction = 11;

struct NpcLevel {
  std::uint8_t scanRadius;   // cells
  std::uint8_t mashBase;     // frames
  std::uint8_t reaction;     // frames
  std::int16_t watch;        // out of 256, every frame
  std::int16_t pbNotice;     // out of 256
  std::int16_t layerFlag;    // out of 256, drawn by the thinker
};
const NpcLevel& NpcLevelOf(const BtlNpc& npc);
// value >= vlibRand(256) + 1: 256 always passes, 0 never.
bool NpcChance(int value);

void NpcReset(BtlNpc& npc);  // padDir, padButtons, state 0, reaction
void NpcAbort(BtlNpc& npc);  // the same but the buttons are kept
// Appends a step; false (and nothing queued) beyond kNpcSteps entries.
bool NpcAppend(BtlNpc& npc, int action, int arg, std::uint32_t until);

bool NpcCondition(BtlNpc& npc, std::uint32_t& word);
// One frame of a step; false when it fails.
bool NpcStepRun(BtlNpc& npc, NpcStep& step);
void NpcExecute(BtlNpc& npc);

// Blocked-sides mask of a cell (bit d: the neighbour in direction d refuses a move in d) and its
// shape 0 open .. 5 closed.
bool NpcBlocked(std::uint32_t attr, int dir);
int NpcWalls(int x, int y);
int NpcShape(int walls);
bool BtlNpcCanStep(int x, int y, int dir, std::uint32_t extra, std::uint32_t except);

void NpcRingScan(BtlNpc& npc);
int NpcGeneralScore(BtlNpc& npc, const NpcCandidate& c);
const NpcCandidate* NpcPick(BtlNpc& npc);
// Fills order[0..3]; false when (x, y) is the goal.
bool NpcDirOrder(int x, int y, int gx, int gy, int order[4]);
bool NpcBuildPath(BtlNpc& npc);
void NpcGeneralPlan(BtlNpc& npc);
void NpcGoalChoice(BtlNpc& npc);

void NpcRevenant(BtlNpc& npc);
// Pad bits that take a revenant at (x, y) facing `facing` towards (px, py); positions in 1/4096 cell.
int NpcEdgeMove(int x, int y, int facing, int px, int py);
void NpcRevenantTarget(BtlNpc& npc);

// What the battle calls through its computer-player hooks.
std::uint16_t NpcGetPad(int slot);
void NpcNotifyAct(int slot, int act);
void NpcSetParam(int slot, int kind);
void NpcNotifyPb(int x, int y);

// The story and challenge enemies (characters numbered 10 and above outside versus play): their
// behaviour modes, plan steps and route builders on the shared queue. Every one watches the
// character of slot 0, "the player".
bool NpcIsStoryEnemy(const SprObj* chara);
// Characters whose behaviours are built; the others stand where their plan would be chosen.
bool NpcEnemyKnown(int chara);
bool NpcEnemyBuilt(const SprObj* chara);  // a story enemy whose behaviours are known
// The mode choice; 1 when the mode changed (or the player is out). Busy: between two queued steps.
int NpcEnemyModeChoice(BtlNpc& npc, bool busy);
void NpcEnemyPlan(BtlNpc& npc);   // state 2
void NpcEnemyRoute(BtlNpc& npc);  // state 3, and at the end of a queue the step limit allows

// The enemies' view of the player and of the field round them.
struct NpcLine {
  bool inLine, clear;  // clear: in line and no blocking cell strictly between
};
NpcLine NpcEnemyLine(const BtlNpc& npc);
bool NpcEnemyNear(const BtlNpc& npc, int reach, int reachY);  // cells, |d| <= reach, |dy| <= reachY
bool NpcEnemyBombNear(const BtlNpc& npc, int radius);          // cells
bool NpcEnemyBombHere(const BtlNpc& npc);
bool NpcEnemySafeSpot(const BtlNpc& npc);
bool NpcEnemyGimmickFloor(const BtlNpc& npc);
bool NpcEnemyCanBomb(const BtlNpc& npc);
int NpcTowardPlayer(int x, int y, int px, int py);  // -1 on the player's cell
