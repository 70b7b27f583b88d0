// The bosses' skills on triangle and square: a wind-up (state 33), the skill (state 34) and the
// return to the neutral state. Boss 27 has its blast and its ring of falling soft blocks, boss 28
// its hops through the field, boss 29 its gathering and its flight, boss 30 its bombs round it and
// its self-blast area, boss 31 its flight and its line of kicked bombs.
#pragma once

#include <cstdint>

struct SprObj;

// Boss 31's rose: a pink bloom turning round the boss, one copy while it flies and another while
// its line of bombs is laid and kicked. The model and its turn, in the characters' directory,
// are written by the disc's generator under these names.
constexpr char kBossRoseModel[] = "bos_pin_rose.qms.psp.qmr";
constexpr char kBossRoseMotion[] = "bos_pin_rose_turn.qms.qmm";
constexpr int kBossRoseSets = 2;  // 0 the flight's, 1 the kicked bombs'
// Loaded with boss 31's model at the set-up; released with the battle's models.
void BtlBossLoadRose();
void BtlBossReleaseRose();
// Takes both roses away (the boss's triumph, the battle given up or restarted).
void BtlBossRoseOff();
// Whether rose set n is shown.
bool BtlBossRoseShown(int set);

constexpr int kActBossWindUp = 33;
constexpr int kActBossSkill = 34;

// Triangle or square held in the neutral state of a boss; timer 0 is the skill's cool-down.
void BtlBossButtons(SprObj* obj, std::uint16_t word);
// Boss 28's hops: the battle-wide pattern (0..3), direction (0..3), hop counter and pattern
// counter (0..2); cleared when boss 28 is created.
struct BtlBossHops {
  int pattern, dir, counter, cycle;
};
void BtlBossResetHops();
BtlBossHops& BtlBossGetHops();
// Skill 2 (triangle) or the boss's second skill (3, 4 or 5).
void SetUpBossSkill(SprObj* obj, int skill);
// A stun of boss 30 during its skill (sub-modes 2..4) takes its area marks away.
void BtlBossClearArea(SprObj* obj);
// The end of a survived hit (state 21): boss 28 hopping across the field goes on hopping (true);
// bosses 29 and 30 end their skill.
bool BtlBossHitOver(SprObj* obj);
// One frame of states 33 and 34; false for any other state.
bool BtlBossStep(SprObj* obj, std::uint16_t word);
