// The cross-button skills of the custom heroes 5..9 and the rival heroes 18..20 and 23: a wind-up
// (state 12), the skill's own state and the return to the neutral state. Timers count half frames.
#pragma once

#include <cstdint>

struct SprObj;

constexpr int kActSkillWindUp = 12;
constexpr int kActSkill = 13;
constexpr int kActSkillWalk = 38;  // character 19 walks at triple speed while cross is held
constexpr int kActGuardWindUp = 39, kActGuard = 40;  // character 20's guard: no stun, no hit
constexpr int kActDashWindUp = 41;  // character 21: 41..43 wind-ups, 44..46 dashes, 47..49 stops
constexpr int kActDash = 44;
constexpr int kActDashStop = 47;

// Cross pressed in the neutral state (when the button may be used).
void FuncBtnBPress(SprObj* obj);
// Character 20's guard (circle) and character 21's dashes: 0 by circle, 1 by cross, 2 by square.
void BtlSkillGuard(SprObj* obj);
void BtlSkillDash(SprObj* obj, int kind);
// One frame of the skill states 12, 13, 38 and 39..49; false for any other state.
bool BtlSkillStep(SprObj* obj, std::uint16_t word);
