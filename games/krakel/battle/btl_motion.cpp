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

std::vector<std::string> BtlMotionFiles(int chara) {
  std::vector<std::string> out;
  auto add = [&out](const std::string& stem) { out.push_back(stem + ".qms.qmm"); };
  if (chara >= 0 && chara <= 4) {
    for (const char* name : {"wait", "run", "lift", "liftrun", "throw", "panch", "kick", "damage", "miss", "pause"})
      add(std::string("man_white_") + name);
  } else if (chara >= 10 && chara <= 17) {
    // The monsters have no own lift, throw, punch or kick: those slots play their wait.
    const std::string stem = std::string("enm") + std::string(2, char('a' + chara - 10));
    for (const char* name : {"_wait", "_move", "_wait", "_wait", "_wait", "_wait", "_wait", "_wait", "_damage"})
      add(stem + name);
  } else if (chara >= 27 && chara <= 31) {
    static const char* const kBoss[5] = {"bos_red_", "bos_bru_", "bos_yer_", "bos_gre_", "bos_pin_"};
    const int count = chara == 28 ? 11 : 9;
    for (int m = 1; m <= count; ++m) add(kBoss[chara - 27] + std::string(m < 10 ? "0" : "") + std::to_string(m));
  } else if (chara >= 5 && chara <= 26) {
    // Custom forms and rival heroes: "men_red_m01".., "ene_02_m01"..; 25 and 26 share 18's.
    static const char* const kStems[22] = {"men_red", "men_blu", "men_yel", "men_gre", "men_pin", "", "", "", "", "",
                                           "", "", "", "ene_01", "ene_02", "ene_03", "ene_04", "ene_05",
                                           "ene_06", "nise", "ene_01", "ene_01"};
    for (int m = 1; m <= 13; ++m) add(kStems[chara - 5] + std::string("_m") + (m < 10 ? "0" : "") + std::to_string(m));
  }
  return out;
}

float BtlMotionFrames(int chara, int motion) {
  const BtlMotionPlay p = BtlMotionOf(chara, motion);
  return p.endFrame > 40 ? p.endFrame + 1 : 41;
}
