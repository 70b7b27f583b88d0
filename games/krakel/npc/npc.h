// The computer players: one record per player slot, the pad word each hands the battle every
// frame, the per-frame drive of their brains (the general brain, the revenants) and the
// notifications the character control sends them. A computer player presses only what a human's
// pad could press, and reads the field only through the field map and the player status.
#pragma once

#include <cstdint>

constexpr int kNpcSlots = 11;
constexpr int kNpcCandidates = 48;
constexpr int kNpcSteps = 32;
constexpr int kNpcPathCells = 8;

// Brain states.
constexpr int kNpcWait = 0, kNpcScan = 1, kNpcPlan = 2, kNpcGoal = 3, kNpcRun = 4;
// Plan kinds.
constexpr int kNpcPlanGeneral = 4, kNpcPlanMash = 16;

struct NpcCandidate {
  std::uint8_t used;     // 1 once rejected or taken
  std::uint8_t ring;     // distance ring 0..radius
  std::uint8_t x, y;     // cell
  std::uint8_t urgency;  // 255 - danger margin
  std::uint8_t walls;    // bit d: the neighbour in direction d is blocked
};

struct NpcStep {
  std::uint8_t active;
  std::uint8_t action;   // step type 1..17
  std::int8_t arg;       // a direction, -1 none
  std::uint32_t until;   // condition word that ends the step
};

struct NpcPathCell {
  std::uint8_t x, y, dir;  // dir: the direction the cell is entered by
};

struct SprObj;
struct BtlNpc;
using NpcScorer = int (*)(BtlNpc& npc, const NpcCandidate& c);

struct BtlNpc {
  SprObj* chara;
  std::uint16_t slot;
  std::uint8_t level;  // 0..3
  std::uint8_t state;  // kNpcWait..kNpcRun
  std::uint8_t cellX, cellY;
  std::uint32_t cellAttr;
  std::uint8_t disease;
  std::uint8_t planKind;
  std::uint32_t planCheck;  // condition word whose falsehood aborts the plan
  std::uint8_t goalX, goalY;
  std::uint8_t scanDir, scanRadius;
  std::uint8_t candidateCount;
  NpcCandidate candidates[kNpcCandidates];
  NpcScorer scorer;
  NpcStep steps[kNpcSteps];
  std::uint8_t stepCount, stepIndex;
  std::uint8_t pathLength;  // cells, at most kNpcPathCells
  std::uint8_t pathFlags;   // bit 0: the path's second cell is a dead end beside a watched opponent
  NpcPathCell path[kNpcPathCells];
  NpcCandidate goal;
  std::uint32_t flags;      // bit 2: an ally is in life state 5
  std::uint16_t padDir, padButtons;
  std::uint16_t enemies, humanEnemies, allies;  // slot masks
  std::uint16_t targets, rvTargets, watched;    // slot masks of this frame
  std::uint8_t moveRetry;
  std::uint8_t stepWait;    // frames
  std::int8_t target;
  std::int8_t targetChoice[3];
  std::int8_t rvTarget;
  std::uint16_t rvRetarget;   // frames
  std::uint16_t rvAimWait;    // frames
  std::uint8_t rvGoalX, rvGoalY;
  std::uint16_t rvThrowWait;  // frames
  std::uint8_t mashHold;
  std::uint8_t mashWait;      // frames
  std::uint8_t predictX, predictY;  // 255: none
  std::uint8_t pbX, pbY;
  std::uint8_t reaction;      // frames a reversed-controls disease goes uncompensated
  std::uint8_t firstThink;
  std::uint8_t mode, prevMode, modeCount, routeIndex;
  std::int32_t modeTimer, actTimer;  // frames, stop at 0
  std::int32_t stepLimit;    // queues a story enemy's plan runs; -1 refills without end
  std::uint8_t queuesRun;    // queues of the current plan ended so far
};

struct BtlNpcBlock {
  std::uint8_t thinker;  // the slot whose re-plan turn it is
  BtlNpc npc[kNpcSlots];
};

// 0 always; a failed allocation leaves no block and every call a no-op.
int BtlNpcCreate();
int BtlNpcDelete();
int BtlNpcInit(int slot);
BtlNpcBlock* BtlNpcGetBlock();
BtlNpc* BtlNpcGet(int slot);  // null outside 0..10 or without a block
void BtlNpcCtrlDrive();
void BtlNpcSetLevel(int slot, int frames);
// Installs the computer players into the battle: pads, notifications, drive, creation.
void BtlNpcInstall();
