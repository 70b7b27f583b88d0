// The motion table. Lift, punch, pause and the carry-run section of the heroes are the game's
// fixed values; the rest are this game's own, one row per character group.
#include "games/krakel/battle/btl_motion.h"

namespace {

constexpr float kBlend = 0.16f;  // seconds

float LiftEnd(int chara) {
  if (chara <= 4) return 14;
  if (chara == 5 || chara == 24) return 50;
  if (chara == 6) return 103;
  if (chara == 7 || chara == 8) return 57;
  if (chara == 9) return 55;
  return chara <= 22 ? 35 : 14;
}

}  // namespace

BtlMotionPlay BtlMotionOf(int chara, int motion) {
  switch (motion) {
    case 2: case 13: return {kMotionOnce, LiftEnd(chara), 0};
    case 4: return {kMotionOnce, 30, 0};
    case 5: return {kMotionOnce, chara == 6 ? 45.0f : 40.0f, 0};
    case 8: return {kMotionOnce, 60, 0};
    case 9: return {kMotionOnce, chara <= 4 ? 89.0f : 100.0f, 0};
    case 3:
      if (chara <= 4) return {kMotionSection, 39, 0};
      return {kMotionLoop, 0, kBlend};
    case 10: case 11: case 12: return {kMotionOnce, 40, 0};
    default: return {kMotionLoop, 0, kBlend};
  }
}

float BtlMotionFrames(int chara, int motion) {
  const BtlMotionPlay p = BtlMotionOf(chara, motion);
  return p.endFrame > 40 ? p.endFrame + 1 : 41;
}
