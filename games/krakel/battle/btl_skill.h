// The cross-button skills of the custom heroes 5..9 and the rival heroes 18..20 and 23: a wind-up
// (state 12), the skill's own state and the return to the neutral state. Timers count half frames.
#pragma once

#include <cstdint>

struct SprObj;

constexpr int kActSkillWindUp = 12;
constexpr int kActSkill = 13;
constexpr int kActSkillWalk = 38;  // character 19 walks at triple speed while cross is held

// Cross pressed in the neutral state (when the button may be used).
void FuncBtnBPress(SprObj* obj);
// One frame of the skill states 12, 13 and 38; false for any other state.
bool BtlSkillStep(SprObj* obj, std::uint16_t word);
