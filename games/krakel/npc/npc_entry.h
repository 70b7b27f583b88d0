// The boss entrance: before a boss battle starts, the boss walks or falls into the arena while
// nothing else moves, under a camera that sways while the stage's shake signal is raised.
#pragma once

#include <cstdint>

struct SprObj;

// Boss 31's effect frames, the battle's emitters of the boss: two jets, then four sparkles.
constexpr int kNpcEntryBlooms = 2, kNpcEntryEffects = 6;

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
  float turn;                   // radians: the boss model's turn about the vertical
  int lift;                     // 1/4096 cell: the boss model drawn this far above the boss
  std::uint8_t shown;           // bit i: boss 31's effect frame i shown
};
// The model's turn that shows a facing: 0 (down, towards the camera) 0, 1 pi/2, 2 pi, 3 -pi/2.
float NpcEntryTurnOf(int facing);
constexpr int kNpcEntryDone = 9;
constexpr int kNpcEntryMostFrames = 1800;

// Whether this battle opens with an entrance: story or challenge play, game type 14 or 38, and a
// boss (character 27 or above) in slot 1.
bool NpcEntryApplies();
void NpcEntryStart(NpcEntry& e);
// One frame of the boss's routine (bosses 27..31); any other character ends at once.
void NpcEntryStep(NpcEntry& e);
// After the last step: the boss's model drawn at full size facing the camera, any effect frame
// the entrance showed out of the world, and its mark in the
// field map moved from its start cell to the cell it came to stand on (the entrance moves it
// without the walk's marking).
void NpcEntryFinish(NpcEntry& e);
// Whether the entrance runs another frame: not finished, fewer than 1800 frames run and the
// engine's loop-exit flag down.
bool NpcEntryGoesOn(const NpcEntry& e, int frames);
// The battle's entrance, when this battle has one: runs its frames until it ends, the engine's
// loop-exit flag is raised or 1800 frames have run; the frames it ran, 0 without an entrance.
int NpcEntryRun();
// The battle loop's entry step.
void BtlEntryProc();
