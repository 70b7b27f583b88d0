// The field rules' test harness: recording hooks, set-up and the frame step.
#include "games/dicer/field/tests/harness.h"

#include <cstring>

// Replaces the field's outward calls with hooks that append to one global list, and puts the
// global field state into a known start for each test. A test resets, acts on the field, then
// reads the calls back by name in the order they came. The reset clears the list but does not seed
// the random stream, so tests that depend on draws call RandomSeed themselves.
std::vector<HookCall> hookCalls;

namespace {

// Shared by the playerSpeed hook and PutWalker, so both give walkers the speed of the latest
// setup.
int gSpeed = 130;

void Record(const char* name, int a = 0, int b = 0, int c = 0, int d = 0) {
  hookCalls.push_back({name, a, b, c, d});
}

FieldHooks RecordingHooks() {
  FieldHooks h;
  // The joined text is a temporary, which is enough because Record copies it into the HookCall
  // before the statement ends.
  h.print = [](const char* text) { Record((std::string("print:") + text).c_str()); };
  h.sePlay = [](int cue) { Record("se", cue); };
  h.sePlayAt = [](int cue, int p) { Record("seAt", cue, p); };
  // Positions are kept as whole x and z units, without the height: the centre of cell 2 is
  // recorded as 2500.
  h.pillarStart = [](const float* pos) { Record("pillar", int(pos[0]), int(pos[2])); };
  h.smokeStart = [](int die) { Record("smoke", die); };
  h.sparkStart = [](const float* pos, int delay) { Record("spark", int(pos[0]), int(pos[2]), delay); };
  h.happyEffectStart = [](int die) { Record("happy", die); };
  h.chainPopup = [](int p, int kind) { Record("chainPopup", p, kind); };
  h.scorePopup = [](int die, int a, int b, int p) { Record("scorePopup", die, a, b, p); };
  h.chainAdded = [](int p, int die) { Record("chainAdd", p, die); };
  h.linkRights = [](int die, int p, int face, int frames) { Record("linkRights", die, p, face, frames); };
  h.attackSend = [](int die, int amount, int p, int target) { Record("attack", die, amount, p, target); };
  h.attackFromDie = [](int die, int walker) { Record("attackFromDie", die, walker); };
  h.heal = [](int p) { Record("heal", p); };
  h.crushWars = [](int walker, int mover) { Record("crushWars", walker, mover); };
  h.crushBattle = [](int walker, int face, int mover) { Record("crushBattle", walker, face, mover); };
  h.comStep = [](int walker) { Record("comStep", walker); };
  h.playerSpeed = [](int) { return gSpeed; };
  return h;
}

}  // namespace

void FieldTestReset(const FieldSetup& s) {
  hookCalls.clear();
  fieldHooks = RecordingHooks();
  fieldContext = FieldContext{};
  fieldContext.modeKind = s.modeKind;
  fieldContext.width = s.width;
  fieldContext.height = s.height;
  fieldContext.walkers = s.walkers;
  fieldContext.diceRecords = s.records;
  fieldContext.startDice = s.startDice;
  fieldContext.walkerSpeed = s.speed;
  gSpeed = s.speed;
  std::memset(walkers, 0, sizeof walkers);
  // Zeroed memory would say that each walker stands on record 0, which is a real die.
  for (WalkerRecord& w : walkers) w.dieUnder = kNoDie;
  // The whole table is cleared, not just the first DiceUsed() records, because an earlier test may
  // have used more of it.
  for (int n = 0; n < kDiceTable; ++n) DiceClear(n);
  for (std::uint8_t& mark : stealMarks) mark = 0;
  spawner = SpawnerState{};
  // Comes last because it marks the playable cells from the width and height set above.
  FieldReset();
}

void FieldTestFrame() {
  WalkerUpdateAll();
  DiceUpdateAll();
  ++fieldContext.frame;
}

int CallCount(const char* name) { return int(CallsNamed(name).size()); }

// Returns copies in call order, so they outlive a later clear. A caller that takes back() or [0]
// needs at least one match.
std::vector<HookCall> CallsNamed(const char* name) {
  std::vector<HookCall> out;
  for (const HookCall& call : hookCalls)
    if (call.name == name) out.push_back(call);
  return out;
}

int Stand(int x, int y, std::uint16_t code) {
  for (int n = 0; n < DiceUsed(); ++n)
    if (diceRecords[n].state == kDieEmpty) {
      DicePlace(n, x, y, code, 0);
      return n;
    }
  return kNoDie;
}

void PutWalker(int n, int x, int y) {
  WalkerPlace(n, x, y, 0);
  // Written after the placing, so the setup's speed is the one that stands.
  walkers[n].speed = gSpeed;
}

