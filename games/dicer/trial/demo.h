// TRIAL's two built-in demonstrations: each a replay image (header and both 18,000-frame tracks)
// played back in slow motion, with its own spawn schedule in place of the random spawner. The
// data is made at build time by the demonstration generator (games/dicer/data), which plays a
// planner feeding one long chain through the real field rules, and compiled in.
#pragma once

#include <cstdint>

#include "games/dicer/trial/replay.h"

constexpr int kDemoCount = 2;
constexpr int kDemoScheduleFrames = 10860;  // frames with a schedule byte
constexpr int kDemoSeeds[kDemoCount] = {3514, 2907};
constexpr int kDemoPlayers[kDemoCount] = {1, 2};
constexpr int kDemoSpawnEntries[kDemoCount] = {17, 125};
constexpr int kDemoSpeedValue = 99;  // world units per frame: half of speed level 5's, for the slow motion
constexpr int kDemoSpeedLevel = 5;

// A spawn list entry: the die rises at cell (x + 1, y + 1) with the spawn table's code (row, column).
struct DemoSpawn {
  std::uint8_t x, y, row, column;
};
struct TrialDemo {
  const std::uint8_t* image;     // kDemoBytes
  const std::uint8_t* schedule;  // kDemoScheduleFrames bytes: 0, or the number (from 1) of the entry due
  const DemoSpawn* spawns;
  int spawnCount;
};
// The generated demonstrations.
extern const TrialDemo kTrialDemos[kDemoCount];

// The entry due at `frame`, or nullptr (no entry, or a number past the list).
const DemoSpawn* DemoSpawnDue(const TrialDemo& demo, int frame);
