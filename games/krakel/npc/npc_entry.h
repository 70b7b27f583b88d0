// The boss entrance: before a boss battle starts, the boss walks or falls into the arena while
// nothing else moves, under a camera that sways while the stage's shake signal is raised.
#pragma once

#include <cstdint>

struct SprObj;

// The camera's sway: it swings by 20 x the shake strength a frame between -20 and +20.
struct NpcSway {
  std::int8_t flag;  // 0 rising, 1 falling
  float sway;        // world units added to the eye height
};
void NpcSwayStep(NpcSway& s, int strength);

struct NpcEntry {
  SprObj* chara;
  std::int32_t startX, startY;  // cell
  std::int32_t count;           // half frames: falls by 2 a frame
  std::uint8_t step;            // 9: finished
  NpcSway sway;
  int leg;                      // legs walked (the hopper: hops made)
  int frames;                   // frames of the current step (boss 31's effects; the hopper's wait)
  float scale;                  // the boss model's size, 0..1
};
constexpr int kNpcEntryDone = 9;
constexpr int kNpcEntryMostFrames = 1800;

// Whether this battle opens with an entrance: story or challenge play, game type 14 or 38, and a
// boss (character 27 or above) in slot 1.
bool NpcEntryApplies();
void NpcEntryStart(NpcEntry& e);
// One frame of the boss's routine (bosses 27..31); any other character ends at once.
void NpcEntryStep(NpcEntry& e);
// After the last step: the boss's mark in the field map moves from its start cell to the cell it
// came to stand on (the entrance moves it without the walk's marking).
void NpcEntryFinish(const NpcEntry& e);
// The battle's entrance, when this battle has one: runs its frames until it ends (at most 1800);
// the frames it ran, 0 without an entrance.
int NpcEntryRun();
// The battle loop's entry step.
void BtlEntryProc();
