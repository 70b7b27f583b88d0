// TRIAL's demonstrations: the schedule look-up.
#include "games/dicer/trial/demo.h"

// Maps a frame to its spawn through a one-based schedule byte: 1 gives spawns[0], 0 gives nullptr.
const DemoSpawn* DemoSpawnDue(const TrialDemo& demo, int frame) {
  if (demo.schedule == nullptr || frame < 0 || frame >= kDemoScheduleFrames) return nullptr;
  const int k = demo.schedule[frame];
  return k >= 1 && k <= demo.spawnCount ? &demo.spawns[k - 1] : nullptr;
}
