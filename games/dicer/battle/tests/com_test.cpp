// The computer player: its level, its loop and pause guards, the floor planner and wandering, the
// group table, the roll plans and paths, and the WARS chase.
#include <gtest/gtest.h>

#include <algorithm>

#include "games/dicer/battle/battle.h"
#include "games/dicer/battle/com.h"
#include "games/dicer/field/tests/harness.h"

namespace {

// Checks the computer player by placing dice and walkers on a small field, calling one layer of
// its code and reading the direction, timers or tables it leaves in the global com. Some tests go
// through ComStep, which also writes the pad; others call ComThink or a single planner, so that
// one decision can be seen alone. Field, rights, context, com and random stream are reset before
// each test because they are shared globals. Tests then overwrite single fields such as timers,
// aim faces or group entries to reach a state without playing up to it.
class Com : public ::testing::Test {
 protected:
  // Takes the mode, walkers and field side so that a test can also rebuild everything midway. The
  // seed is set before ComInit so that draws made during initialisation repeat, and com is cleared
  // first so that no timers or history carry over.
  void Setup(int kind, int walkerCount, int side) {
    FieldSetup s;
    s.modeKind = kind;
    s.width = s.height = side;
    s.walkers = walkerCount;
    s.records = 100;
    FieldTestReset(s);
    battleRights = BattleRights{};
    BTrightsReset();
    comContext = ComContext{};
    com = ComState{};
    RandomSeed(11);
    ComInit();
  }
  void SetUp() override { Setup(kFieldBattle, 2, 8); }

  // Any code whose top face, after the given rolls, is `face`.
  static std::uint16_t CodeRolledTo(int face, int d1, int d2 = 0, int avoidFace = 0, int avoidDir = 0) {
    for (const auto& row : kOrientationTable)
      for (std::uint16_t c : row) {
        // Rolls each candidate forwards but returns the unrolled code, since the die is stood up
        // before the COM moves it. CodeRolledTo(5, 4, 4) gives a die that shows 5 after two rolls
        // towards -x.
        std::uint16_t r = nextState(c, d1);
        if (d2 != 0) r = nextState(r, d2);
        if (kDieTop(r) != face) continue;
        if (avoidDir != 0 && kDieTop(nextState(c, avoidDir)) == avoidFace) continue;
        return c;
      }
    ADD_FAILURE() << "no code";
    return 0x123;
  }
  static std::uint16_t CodeWithTop(int face) {
    for (const auto& row : kOrientationTable)
      for (std::uint16_t c : row)
        if (kDieTop(c) == face) return c;
    return 0x123;
  }
  static int Die(int x, int y, std::uint16_t code) {
    const int n = Stand(x, y, code);
    EXPECT_NE(n, kNoDie);
    return n;
  }
  // Walker n made a COM standing at its cell's centre.
  static void Com_(int n, int x, int y) {
    // PutWalker comes after the dice are stood in these tests, so the walker is placed on the die
    // at its cell. The setup code depends on the walker in WARS, 310 + n, but is the same 340 for
    // BATTLE.
    PutWalker(n, x, y);
    ComSetup(n, fieldContext.modeKind == kFieldWars ? kComWarsCode + n : kComBattleCode);
  }
  // Returns a reference, so tests can preset the direction as well as read it. Clearing it to 0
  // before a call shows that a later value came from that call.
  static int& Dir(int n) { return com.record[n].direction; }
};

// The level follows the human's lead over the COM, not the wins themselves: 8:0 and 9:1 both give
// 5, 6:0 gives 4, and any case where the COM leads gives 0. The number of aimed faces does not
// rise steadily with the level: level 3 aims at six, level 4 at three.
TEST_F(Com, LevelAndAimFacesFollowTheSeries) {
  struct Case {
    int human, computer, level, faces;
  };
  const Case cases[] = {{8, 0, 5, 6}, {9, 1, 5, 6}, {6, 0, 4, 3}, {5, 1, 3, 6}, {2, 0, 2, 4},
                        {1, 0, 1, 2}, {0, 0, 1, 2}, {0, 1, 0, 1}, {3, 9, 0, 1}};
  for (const Case& c : cases) {
    comContext.battleWins[0] = c.human, comContext.battleWins[1] = c.computer;
    ComBattleLevel();
    EXPECT_EQ(com.level, c.level) << c.human << ":" << c.computer;
    // Aim is indexed by face, so entry 0 is left out of the count.
    EXPECT_EQ(std::count(com.aim + 1, com.aim + 7, 1), c.faces) << c.human << ":" << c.computer;
  }
}

TEST_F(Com, PlaybackKeepsTheLevelButDrawsTheFacesAgain) {
  comContext.battleWins[0] = 2;
  RandomSeed(5);
  ComBattleLevel();
  int recorded[7];
  std::copy(com.aim, com.aim + 7, recorded);
  // A score of 0:4 would give level 0 outside playback; the kept level 2 shows that the series is
  // ignored.
  comContext.battleWins[0] = 0, comContext.battleWins[1] = 4;  // the series moved on meanwhile
  comContext.playback = true;
  RandomSeed(5);
  ComBattleLevel();
  EXPECT_EQ(com.level, 2);
  EXPECT_TRUE(std::equal(com.aim, com.aim + 7, recorded)) << "the same stream draws the same faces";
  RandomSeed(6);
  ComBattleLevel();
  // Another seed picks other faces but still four of them, because the number belongs to the kept
  // level.
  EXPECT_EQ(std::count(com.aim + 1, com.aim + 7, 1), 4);
  EXPECT_FALSE(std::equal(com.aim, com.aim + 7, recorded)) << "faces come from the stream, not a copy";
}

// The direction must hold while the die turns, so the step repeats it on the pad, where direction
// 2 is 0x20, and adds no position to the history. The rolling mark is set to 2 and lowered by the
// next ComFrameBegin, which lets a later think tell a die that has just stopped from one at rest.
TEST_F(Com, ARollingDieKeepsTheDirectionAndRecordsNothing) {
  const int d = Die(4, 4, 0x123);
  Com_(1, 4, 4);
  com.record[1].started = 1;
  Dir(1) = 2;
  diceRecords[d].state = kDieRolling;
  ComStep(1);
  EXPECT_EQ(Dir(1), 2);
  EXPECT_EQ(fieldContext.padHeld[1], 0x20u);
  EXPECT_EQ(com.memory[1].history[0], 0);
  EXPECT_EQ(com.memory[1].rolling, 2);
  ComFrameBegin();
  EXPECT_EQ(com.memory[1].rolling, 1);
}

TEST_F(Com, BackAndForthIsCaughtAtTheFourthPositionThenWanders30Thinks) {
  Com_(1, 3, 3);
  com.record[1].started = 1;
  // Two cells visited twice each make the pattern. Three positions could still be an ordinary step
  // back, so the timer has to stay 0 until the fourth think.
  const int xs[] = {3, 4, 3, 4};
  for (int i = 0; i < 4; ++i) {
    walkers[1].cellX = xs[i];
    EXPECT_EQ(com.memory[1].loopTimer, 0) << "not before position " << i + 1;
    ComThink(1);
  }
  EXPECT_EQ(com.memory[1].loopTimer, kComLoopThinks - 1) << "found, then one think counted";
  // Finding the loop drops the older positions, so they cannot count towards the next one.
  EXPECT_EQ(com.memory[1].history[1], 0);
  // The walker goes on swinging between the two cells, yet the timer still reaches 0 after 29 more
  // thinks: a running timer is not renewed by the same pattern.
  for (int i = 0; i < 29; ++i) {
    walkers[1].cellX = i % 2 == 0 ? 3 : 4;
    ComThink(1);
  }
  EXPECT_EQ(com.memory[1].loopTimer, 0);
}

TEST_F(Com, WhileTheLoopTimerRunsTheComWandersInsteadOfAiming) {
  const int target = Die(4, 4, CodeWithTop(3));
  Die(6, 4, CodeRolledTo(3, 4));  // a one-roll plan to the left fits
  Com_(1, 6, 4);
  com.record[1].started = 1;
  com.aim[3] = 1;
  com.level = 5;
  fieldContext.frame = 37;  // past the first 30 frames, not a turning frame
  // A zeroed entry would name die 0, so unused entries need the explicit none value before one
  // target is filled in.
  for (ComGroup& g : com.groups) g = {kComNoGroup, 0, 0};
  com.groups[1] = {std::uint8_t(target), 3, 3};
  ComThink(1);
  EXPECT_EQ(Dir(1), 4) << "aims when free";
  Dir(1) = 1;  // now heading up, onto a free cell
  // The plan to the left still fits, so keeping direction 1 shows that the timer alone switches
  // aiming off.
  com.memory[1].loopTimer = 5;
  ComStep(1);
  EXPECT_EQ(Dir(1), 1) << "keeps wandering on";
  EXPECT_EQ(com.memory[1].loopTimer, 4);
}

// If both COMs reacted alike they could keep disturbing the same die. The first one reported
// stands still for 15 thinks, and the second, finding its partner paused, wanders for 30 instead.
TEST_F(Com, OfTwoComsOscillatingOnOneDieTheFirstPauses) {
  Die(4, 4, 0x123);
  Com_(0, 4, 4);
  Com_(1, 4, 4);
  ComLoopDetected(0);
  ComLoopDetected(1);
  EXPECT_EQ(com.memory[0].pauseTimer, kComPauseThinks);
  EXPECT_EQ(com.memory[1].pauseTimer, 0);
  EXPECT_EQ(com.memory[1].loopTimer, kComLoopThinks);
}

// Directions are tried from 1 upwards and the first die with a free cell behind it wins. Direction
// 1 fails here because (4, 6) blocks the push, so 2 is taken, even after direction 3 becomes
// possible too.
TEST_F(Com, FloorPushesAreTriedInDirectionOrder) {
  Com_(1, 4, 4);
  fieldContext.frame = 1;  // walker 1 plans on frames 1, 6, ...
  Die(5, 4, 0x123);        // direction 2, free behind
  Die(4, 5, 0x123);        // direction 1, a die behind it
  Die(4, 6, 0x123);
  ComPlanFloor(1);
  EXPECT_EQ(Dir(1), 2);
  Dir(1) = 0;
  Die(4, 3, 0x123);  // direction 3, free behind: 2 still comes first
  ComPlanFloor(1);
  EXPECT_EQ(Dir(1), 2);
  Dir(1) = 0;
  // Walker 1's turn comes when the frame leaves remainder 1 on division by 5; frame 2 is not its
  // turn, so the direction stays 0.
  fieldContext.frame = 2;
  ComPlanFloor(1);
  EXPECT_EQ(Dir(1), 0) << "a floor walker plans once every 5 frames";
}

TEST_F(Com, AWandererFacingTheBorderTurns) {
  Com_(1, 1, 4);
  fieldContext.frame = 7;
  // Several seeds are tried since the side is drawn at random. From x = 1 heading -x, the turn has
  // to go along the border, neither into it nor straight back.
  for (int seed = 0; seed < 8; ++seed) {
    RandomSeed(std::uint32_t(seed));
    com.record[1].previous = 4;
    ComWander(1, true);
    EXPECT_TRUE(Dir(1) == 1 || Dir(1) == 3) << Dir(1);
  }
  com.record[1].previous = 2;
  ComWander(1, true);
  EXPECT_EQ(Dir(1), 2) << "away from the border it keeps going";
}

// Entries start at 1, leaving 0 free to mean that no target exists. A later group must be strictly
// better to replace an earlier one, and the size 9 group of 1s loses to size 2 because face 1 is
// skipped before scores matter.
TEST_F(Com, BestGroupTakesTheFirstOfEqualScores) {
  for (ComGroup& g : com.groups) g = {kComNoGroup, 0, 0};
  com.groups[1] = {5, 3, 2};
  com.groups[2] = {6, 4, 2};
  com.groups[3] = {7, 1, 9};
  EXPECT_EQ(ComBestGroup(0, 0), 1);
  EXPECT_EQ(ComBestGroup(2, 4), 2);
  EXPECT_EQ(ComBestGroup(3, 1), 1) << "groups of 1s are never targets";
  com.groups[1] = {5, 1, 2};
  com.groups[2] = {6, 1, 2};
  EXPECT_EQ(ComBestGroup(0, 0), 0);
}

// The table has an entry per die, not per group: the two linked 4s fill two entries, each with
// size 2, and the lone 2 fills one with size 1. The sinking die still counts towards its group.
TEST_F(Com, GroupTableCountsSinkingGroups) {
  const int a = Die(2, 2, CodeWithTop(4));
  Die(3, 2, CodeWithTop(4));
  Die(5, 5, CodeWithTop(2));
  diceRecords[a].state = kDieSinkLate;
  ComBuildGroups();
  EXPECT_EQ(com.groups[1].size, 2);
  EXPECT_EQ(com.groups[2].size, 2);
  EXPECT_EQ(com.groups[3].size, 1);
  EXPECT_EQ(com.groups[4].die, kComNoGroup);
}

TEST_F(Com, RollToPrefersOneRollAndRollsOnlyItsOwnDie) {
  const int target = Die(4, 4, CodeWithTop(3));
  Die(6, 4, CodeRolledTo(3, 4));  // one roll left lands next to the target showing 3
  Com_(1, 6, 4);
  ComRollTo(1, target, 3);
  EXPECT_EQ(Dir(1), 4);
  Dir(1) = 0;
  Com_(1, 7, 7);  // the same die, under nobody
  // The die at (6, 4) would still fit the target, but the COM now stands on another one. Com_ is
  // called again after the die is stood so that the walker is placed on it.
  Die(7, 7, 0x123);
  Com_(1, 7, 7);
  ComRollTo(1, target, 3);
  EXPECT_EQ(Dir(1), 0);
}

TEST_F(Com, TwoRollPlansNeedThePermissionInWars) {
  for (int kind : {kFieldBattle, kFieldWars}) {
    for (int permission : {0, 1}) {
      Setup(kind, kind == kFieldWars ? 5 : 2, kind == kFieldWars ? 10 : 8);
      const int target = Die(4, 4, CodeWithTop(5));
      // Two rolls to the left take this die from (7, 4) to (5, 4), beside the target. The
      // permission is set after Setup, which clears com, and affects the WARS cases alone.
      Die(7, 4, CodeRolledTo(5, 4, 4));
      Com_(1, 7, 4);
      com.warsTwoRoll = permission;
      ComRollTo(1, target, 5);
      const bool allowed = kind == kFieldBattle || permission == 1;
      EXPECT_EQ(Dir(1), allowed ? 4 : 0) << kind << " " << permission;
    }
  }
}

// Rolling right would vacate (4, 4), and (5, 4) touches (4, 5) just diagonally, so the new 3 would
// have no link. The check rules out direction 2 but leaves other moves open.
TEST_F(Com, RollToNeverRollsAMemberAwayFromItsGroup) {
  // The COM stands on a member whose roll to the right would show 3 beside the group it leaves.
  const std::uint16_t code = CodeRolledTo(3, 2);
  const int member = Die(4, 4, code);
  Die(4, 5, code);
  Com_(1, 4, 4);
  ComRollTo(1, member, 3);
  EXPECT_NE(Dir(1), 2);
}

// ComRollPath returns 1 and sets the direction when a route exists, or 0 when none does. The goal
// is a position code that includes the level: (5, 2) on the floor is 0x520.
TEST_F(Com, RollPathAvoidsEveryDieAndNeverGoesBack) {
  Die(2, 2, 0x123);
  Com_(1, 2, 2);
  walkers[0].cellX = 5, walkers[0].cellY = 2, walkers[0].level = 0;
  EXPECT_EQ(ComRollPath(1, ComPosCode(5, 2, 0)), 1);
  EXPECT_EQ(Dir(1), 2) << "straight on";
  // The last move was towards -x, so the straight way +x would undo it and the route has to start
  // sideways.
  com.record[1].lastMove = 4;
  Dir(1) = 0;
  EXPECT_EQ(ComRollPath(1, ComPosCode(5, 2, 0)), 1);
  EXPECT_TRUE(Dir(1) == 1 || Dir(1) == 3) << "not back along the last move";
  com.record[1].lastMove = 0;
  const int sinking = Die(3, 2, 0x123);
  diceRecords[sinking].state = kDieSinkLate;
  EXPECT_EQ(ComRollPath(1, ComPosCode(5, 2, 0)), 1);
  EXPECT_NE(Dir(1), 2) << "not into a sinking die";
  Die(5, 2, 0x123);
  EXPECT_EQ(ComRollPath(1, ComPosCode(5, 2, 0)), 0) << "a goal on the floor under a die";
}

// The table is one flat array, so an unchecked 13 would land in the neighbouring row and look
// valid. Inside the table, this 8 x 8 field is open from 1 to 8, and 9 already counts as outside.
TEST_F(Com, MaskLookupsOutsideTheTableCountAsOutside) {
  for (int v : {-1, 13, 14, 15, 255, -300})
    for (int w : {0, 5, v}) {
      EXPECT_EQ(ComMaskAt(com.mask, v, w), 1);
      EXPECT_EQ(ComMaskAt(com.mask, w, v), 1);
    }
  EXPECT_EQ(ComMaskAt(com.mask, 1, 1), 0);
  EXPECT_EQ(ComMaskAt(com.mask, 8, 8), 0);
  EXPECT_EQ(ComMaskAt(com.mask, 9, 8), 1);
}

class WarsCom : public Com {
 protected:
  void SetUp() override { Setup(kFieldWars, 5, 10); }
};

TEST_F(WarsCom, OnlyTheFirstComAtACellCentrePlans) {
  for (int n = 0; n < 3; ++n) {
    Die(2 + 3 * n, 5, 0x123);
    Com_(n, 2 + 3 * n, 5);
    com.record[n].started = 1;
  }
  for (int n = 3; n < 5; ++n) walkers[n].state = kWalkerOut, walkers[n].life = 0;
  ComFrameBegin();
  Dir(1) = 2;
  Dir(2) = 4;
  // Set after ComFrameBegin, which ages this mark; set earlier, it would no longer say that the
  // die rolled at the last frame.
  com.memory[2].rolling = 1;
  // The step order decides who plans: walker 0 uses the frame's one think, and the others keep or
  // drop their direction without planning.
  for (int n = 0; n < 3; ++n) ComStep(n);
  EXPECT_NE(Dir(0), 0) << "the first plans (or wanders)";
  EXPECT_EQ(Dir(1), 2) << "the second keeps its direction";
  EXPECT_EQ(Dir(2), 0) << "a die that was rolling stops";
  EXPECT_EQ(com.warsThinks, 1);
}

TEST_F(WarsCom, Walker4ChasesAfter30ThinksAndOnlyUntilItsFirstCrush) {
  for (int n = 1; n < 4; ++n) walkers[n].state = kWalkerOut, walkers[n].life = 0;
  PutWalker(0, 6, 2);
  Die(2, 2, 0x123);
  Com_(4, 2, 2);
  com.warsChaseStart = 0;
  for (int i = 0; i < 30; ++i) {
    // The path search fills nodes, so a count still at 0 after a think shows that no chase was
    // attempted. Thinks 1 to 30 only wait; the next one searches and heads +x towards walker 0.
    com.nodeCount = 0;
    ComThinkWars(4);
    EXPECT_EQ(com.nodeCount, 0) << "think " << i + 1;
  }
  ComThinkWars(4);
  EXPECT_GT(com.nodeCount, 0);
  EXPECT_EQ(Dir(4), 2);
  ComCrushNoteWars(4, 0);
  EXPECT_EQ(com.memory[4].chaseVictim, -1);
  com.nodeCount = 0;
  // Forty thinks are more than the initial wait of 30, so the missing search is due to the cleared
  // victim and not to the delay.
  for (int i = 0; i < 40; ++i) ComThinkWars(4);
  EXPECT_EQ(com.nodeCount, 0);
}

// Walker 3 starts with itself as the victim to skip, which excludes nobody else. Each crush stores
// the new victim and adds 15 to the delay, so two crushes give 30. Walkers 0 to 2 keep -1 and
// never chase, whatever they crush.
TEST_F(WarsCom, Walker3Waits15MoreAfterEachCrushAndSkipsItsLastVictim) {
  EXPECT_EQ(com.memory[3].chaseVictim, 3);
  EXPECT_EQ(com.memory[3].chaseDelay, 0);
  ComCrushNoteWars(3, 0);
  EXPECT_EQ(com.memory[3].chaseVictim, 0);
  EXPECT_EQ(com.memory[3].chaseDelay, 15);
  ComCrushNoteWars(3, 2);
  EXPECT_EQ(com.memory[3].chaseVictim, 2);
  EXPECT_EQ(com.memory[3].chaseDelay, 30);
  for (int n : {0, 1, 2}) {
    ComCrushNoteWars(n, 4);
    EXPECT_EQ(com.memory[n].chaseVictim, -1);
    EXPECT_EQ(com.memory[n].chaseDelay, 0);
  }
}

}  // namespace
