// The characters' actions on an emptied, walled field with the bombs and blasts installed: what
// the buttons set, lift, throw and punch, the stun, the blast test's probe points and what
// touching another character does.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/tests/bomb_field.h"

namespace {

// Kept outside the fixture because the sound listener is a lambda without captures and cannot
// reach the fixture's members.
std::vector<int> gSounds;          // battle sound indexes in the order played
int gFrame = 0;                    // frames run by the fixture
std::vector<int> gSetBombFrames;   // frames in which sound 4 or 10 played

}  // namespace

// Each test opens a field with Field, drives the pads with Hold or calls an action function
// directly, and then reads the object, the player status and the recorded sounds and messages. The
// owner is the slot 0 character at cell (1, 1).
class Actions : public BombField {
 protected:
  // Clears the records as well, so a test that loops over cases can call it for each one and count
  // from zero.
  void Field(int mode = kBtlModeStory, int type = 0) {
    OpenActing(mode, type);
    gSounds.clear();
    gSetBombFrames.clear();
    gFrame = 0;
    BtlSetSeListener([](int index) {
      gSounds.push_back(index);
      if (index == 4 || index == 10) gSetBombFrames.push_back(gFrame);
    });
  }
  // Table tests also call this by hand at the end of each case, so that the next Field starts from
  // a closed battle. The framework calls it once more after the test body, so it has to stand
  // being run twice in a row.
  void TearDown() override {
    BtlSetSeListener(nullptr);
    BombField::TearDown();
  }
  // Frames with the slot's pad word held.
  void Hold(int slot, std::uint16_t word, int frames) {
    pads[std::size_t(slot)] = word;
    for (int f = 0; f < frames; ++f) {
      // Counted before the frame runs, so a sound in the first held frame is logged as frame 1.
      ++gFrame;
      Run(1);
    }
    // Clearing the word runs no frame. Two calls in a row with the same button are therefore one
    // long press; a release needs a Hold with word 0 in between.
    pads[std::size_t(slot)] = 0;
  }
  static void Give(int slot, int kind, int count) {
    for (int n = 0; n < count; ++n) BtlPsApplyItem(slot, kind);
  }
  static int Count(const std::vector<int>& v, int value) { return int(std::count(v.begin(), v.end(), value)); }
};

TEST_F(Actions, CircleSetsOnTheFirstFrameOfAPressThenEveryFrameFromThe26th) {
  Field();
  // A high capacity, so that a missing bomb is down to the button's timing and not to a refusal.
  BtlPsSetItem(0, kItemBombUp, 8);
  // Walking right with circle held: a new cell offers a free cell every few frames, but only the
  // first frame and the frames from the 26th act.
  Hold(0, BPAD_A | BPAD_RIGHT, 40);
  ASSERT_GE(gSetBombFrames.size(), 2u);
  EXPECT_EQ(gSetBombFrames[0], 1);
  EXPECT_EQ(gSetBombFrames[1], 26);
  // Message 3 goes with every bomb set, so the two counts must agree.
  EXPECT_EQ(Count(messages, 3), int(gSetBombFrames.size()));
}

TEST_F(Actions, TheGloveLiftsOnlyOnAFreshPress) {
  struct Case {
    const char* what;
    bool fresh;
    int lifted;
  } cases[] = {{"released and pressed again", true, 1}, {"held on", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field();
    Give(0, kItemGlove, 1);
    Hold(0, BPAD_A, 1);
    SprObj* bomb = BtlBombGetAt(1, 1);
    ASSERT_NE(bomb, nullptr);
    if (c.fresh) {
      // One frame with an empty pad ends the first press and makes the next one fresh.
      Hold(0, 0, 1);
      Hold(0, BPAD_A, 1);
    } else {
      // Continues the press that set the bomb, for 41 frames in all. That runs past the 26th
      // frame, where a held button acts again, and still must not lift.
      Hold(0, BPAD_A, 40);
    }
    EXPECT_EQ(owner->action == kActLift, c.lifted == 1);
    EXPECT_EQ(bomb->action == kBombLifted, c.lifted == 1);
    EXPECT_EQ(owner->partner == bomb, c.lifted == 1);
    TearDown();
  }
}

TEST_F(Actions, ReleasingCircleThrowsAtOnceOrAfterTheCustomHeroesWindUp) {
  struct Case {
    int chara;
    int windUpFrames;  // frames in state 3
  } cases[] = {{0, 0}, {4, 0}, {5, 11}, {9, 11}, {12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chara);
    Field();
    SprObjSetType(owner, c.chara);
    Give(0, kItemGlove, 1);
    Hold(0, BPAD_A, 1);
    SprObj* bomb = BtlBombGetAt(1, 1);
    Hold(0, 0, 1);
    SprObjSetDir(owner, 0);  // facing down the open column
    // Lifted and carried until the lift's time has run.
    Hold(0, BPAD_A, 2 + BtlCtrlLiftTime(c.chara) / 2);
    ASSERT_EQ(owner->action, kActLift);
    EXPECT_EQ(bomb->z, BtlCtrlCarryHeight(c.chara));
    int windUp = 0;
    // The release frame itself. It either throws at once, leaving the loop below unused, or enters
    // the wind-up, whose frames the loop then counts; the limit of 100 ends the loop if the state
    // never changes.
    Hold(0, 0, 1);
    while (owner->action == kActThrowWindUp && windUp < 100) {
      ++windUp;
      Hold(0, 0, 1);
    }
    EXPECT_EQ(windUp, c.windUpFrames);
    EXPECT_EQ(owner->action, kActThrow);
    EXPECT_EQ(bomb->action, kBombFlying);
    EXPECT_EQ(owner->partner, nullptr);
    TearDown();
  }
}

TEST_F(Actions, ALineOfBombsStopsAtTheFirstBlockedCellOrTheCapacity) {
  struct Case {
    const char* what;
    std::uint32_t cell;  // marked on the cell three ahead
    // `set` counts the bombs of the line only. With capacity 3, one bomb already lies under the
    // player and 2 are left for the line.
    int capacity, set;
  } cases[] = {
      {"capacity 3", 0, 3, 2},
      {"capacity 2", 0, 2, 1},
      {"item", CELL_ITEM, 8, 2},
      {"bomb", CELL_BOMB, 8, 2},
      {"hard block", CELL_HARD, 8, 2},
      {"door", CELL_DOOR, 8, 2},
      {"soft block", CELL_SOFT, 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field();
    BtlPsSetItem(0, kItemBombUp, c.capacity);
    Give(0, kItemLineBomb, 1);
    SprObjSetDir(owner, 3);
    // A free row: a bomb under the player and the line to its right.
    Hold(0, BPAD_A, 1);
    ASSERT_EQ(BtlPsGetPlaced(0), 1);
    // The player stands in column 1, so a mark in column 4 leaves columns 2 and 3 free and the
    // line ends after two bombs. The capacity cases mark no bits.
    Mark(4, 1, c.cell);
    // Drops the sound of the first bomb, so that the count below shows the whole line plays sound
    // 4 once, not once a bomb.
    gSounds.clear();
    Hold(0, 0, 1);
    Hold(0, BPAD_A, 1);
    EXPECT_EQ(BtlPsGetPlaced(0), 1 + c.set);
    for (int n = 1; n <= c.set; ++n) EXPECT_NE(BtlBombGetAt(1 + n, 1), nullptr) << n;
    // The cell just past the line has to be empty: column 4 after two bombs, column 3 after one.
    EXPECT_EQ(BtlBombGetAt(2 + c.set, 1), nullptr);
    EXPECT_EQ(Count(gSounds, 4), 1);
    TearDown();
  }
  // A blocked cell right ahead sets nothing and plays nothing.
  Field();
  BtlPsSetItem(0, kItemBombUp, 8);
  Give(0, kItemLineBomb, 1);
  SprObjSetDir(owner, 3);
  Mark(2, 1, CELL_ITEM);
  Hold(0, BPAD_A, 1);
  gSounds.clear();
  // Called directly to read its answer, the number of bombs set, which is 0 with an item in the
  // next cell.
  EXPECT_EQ(SetLineBomb(owner), 0);
  EXPECT_TRUE(gSounds.empty());
}

TEST_F(Actions, DiseasesAndCapacityRefuseBombs) {
  struct Case {
    const char* what;
    int disease, capacity;
    int second;  // a second bomb on another cell: 0 set, -1 refused
    int first;
  } cases[] = {
      {"healthy", 0, 4, 0, 0},
      {"capacity 1", 0, 1, -1, 0},
      {"one bomb at a time", 5, 4, -1, 0},
      {"no bombs", 1, 4, -1, -1},
      {"slow", 3, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field();
    BtlPsSetItem(0, kItemBombUp, c.capacity);
    if (c.disease) BtlPsSetDisease(0, c.disease, -1);
    EXPECT_EQ(SetBomb(owner, 3, 3), c.first);
    // The cell differs from the first, so a refusal comes from the disease or the capacity and not
    // from a bomb already lying there. When the first bomb was refused, the second must be too.
    EXPECT_EQ(SetBomb(owner, 5, 5), c.first == 0 ? c.second : -1);
    TearDown();
  }
}

TEST_F(Actions, TheBombEveryFrameDiseaseSetsOneAndTheNextOnlyAfterItExploded) {
  Field();
  // The character stands on its own bomb through the explosion and has to outlive it for the next
  // one to be set.
  BtlPsSetInvulnerable(0, 1);
  BtlPsSetDisease(0, kDiseaseBombEveryFrame, -1);
  // No button is held; the disease alone sets the bomb.
  Hold(0, 0, 1);
  SprObj* first = BtlBombGetAt(1, 1);
  ASSERT_NE(first, nullptr);
  // Starts at 1 because the bomb's first frame has already run above.
  int frames = 1;
  while (BtlBombGetAt(1, 1) == first && frames < 200) {
    EXPECT_EQ(BtlPsGetPlaced(0), 1);
    Hold(0, 0, 1);
    ++frames;
  }
  // The fuse is in ticks, two to a frame, so the bomb has to lie for at least half that number of
  // frames.
  EXPECT_GE(frames, kBombFuseTicks / 2);
  // The next one follows within frames of the explosion, never two at once.
  int wait = 0;
  // An exploding bomb can still be found on the cell, so it does not count as the next one.
  for (; (!BtlBombGetAt(1, 1) || BtlBombGetAt(1, 1)->action == kBombExploding) && wait < 10; ++wait) {
    Hold(0, 0, 1);
    EXPECT_LE(BtlPsGetPlaced(0), 1);
  }
  EXPECT_LT(wait, 10);
  EXPECT_EQ(BtlPsGetPlaced(0), 1);
}

TEST_F(Actions, BombKindSoundAndMessageFollowTheItemsAndTheLocalPlayer) {
  struct Case {
    const char* what;
    // `messages` is how often message 3 must appear. The last two cases differ only in which slot
    // is local: the sound plays in both, the message shows only for the local player's own bomb.
    int item, mode, ownSlot, type, sound, messages;
  } cases[] = {
      {"plain", -1, kBtlModeStory, 0, kBombNormal, 4, 1},
      {"bouncing", kItemBounceBomb, kBtlModeStory, 0, kBombBouncing, 10, 1},
      {"piercing", kItemPierceBomb, kBtlModeStory, 0, kBombPiercing, 4, 1},
      {"versus, own", -1, kBtlModeVersus, 0, kBombNormal, 4, 1},
      {"versus, another's", -1, kBtlModeVersus, 1, kBombNormal, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field(c.mode, c.mode == kBtlModeVersus ? 21 : 0);
    BtlSetOwnSlot(c.ownSlot);
    if (c.item >= 0) Give(0, c.item, 1);
    // Called directly, so no frame runs and the bomb is seen just as it was set.
    FuncBtnAPress(owner);
    const SprObj* bomb = BtlBombGetAt(1, 1);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->type, c.type);
    EXPECT_EQ(gSounds, std::vector<int>{c.sound});
    EXPECT_EQ(Count(messages, 3), c.messages);
    // Put back to slot 0 so that the changed local slot does not reach the next case.
    BtlSetOwnSlot(0);
    TearDown();
  }
}

TEST_F(Actions, ThePunchWindsUpByCharacterAndKnocksTheBombAheadThreeCells) {
  struct Case {
    int chara, windUpFrames, recovery;
  } cases[] = {{0, 2, 4}, {5, 6, 28}, {6, 8, 30}, {9, 8, 32}, {12, 6, 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chara);
    Field();
    SprObjSetType(owner, c.chara);
    Give(0, kItemPunch, 1);
    SprObjSetDir(owner, 0);
    // The bomb goes a cell below the owner, who faces down. Knocked three cells on from (1, 2), it
    // must lie at (1, 5).
    ASSERT_EQ(SetBomb(owner, 1, 2), 0);
    SprObj* bomb = BtlBombGetAt(1, 2);
    Hold(0, BPAD_SQUARE, 1);
    int frames = 0;
    // The press frame has already entered the wind-up, so the loop counts the frames after it.
    while (owner->action == kActPunchWindUp && frames < 50) {
      ++frames;
      Hold(0, 0, 1);
    }
    EXPECT_EQ(frames, c.windUpFrames);
    EXPECT_EQ(owner->action, kActPunch);
    // Read in the very frame the punch starts, before the recovery begins to count down.
    EXPECT_EQ(SprObjGetCounter(owner, 0), c.recovery);
    EXPECT_EQ(bomb->action, kBombFlying);
    EXPECT_EQ(Count(gSounds, 9), 1);
    Hold(0, 0, 30);
    EXPECT_EQ(BtlBombGetAt(1, 5), bomb);
    TearDown();
  }
  // Without the punch item square does nothing.
  Field();
  // Field gives no punch item, so this press has nothing to act with.
  Hold(0, BPAD_SQUARE, 1);
  EXPECT_EQ(owner->action, kActNeutral);
}

TEST_F(Actions, AStunLastsEightyUnitsAndSparesGraceAndHoldingCells) {
  struct Case {
    const char* what;
    int grace, family;
    bool gimmick, stunned;
  } cases[] = {
      {"plain", 0, 0, false, true},
      {"grace", 10, 0, false, false},
      {"family 8 cell", 0, 8, true, false},
      {"family 3 cell without its object", 0, 3, true, false},
      {"gimmick of another family", 0, 5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field();
    // The gimmick family belongs to the field definition and the mark to the cell. Families 8 and
    // 3 keep a character on a marked cell from being stunned; family 5 does not.
    def.gimmickFamily = std::uint8_t(c.family);
    if (c.gimmick) Mark(1, 1, CELL_GIMMICK);
    BtlPsSetGrace(0, c.grace);
    Piyori(owner);
    EXPECT_EQ(owner->action == kActStun, c.stunned);
    if (c.stunned) {
      EXPECT_EQ(SprObjGetCounter(owner, 0), 80);
      EXPECT_EQ(Count(messages, 31), 1);
      EXPECT_EQ(gSounds, std::vector<int>{11});
      // The counter of 80 falls by 2 a frame and so lasts 40 frames: the character is still
      // stunned after 39 and free after one more.
      Hold(0, 0, 39);
      EXPECT_EQ(owner->action, kActStun);
      Hold(0, 0, 1);
      EXPECT_EQ(owner->action, kActNeutral);
    }
    TearDown();
  }
}

TEST_F(Actions, AStunnedLifterThrowsItsBombAndNoSecondStunStartsDuringTheFirst) {
  Field();
  Give(0, kItemGlove, 1);
  Hold(0, BPAD_A, 1);
  SprObj* bomb = BtlBombGetAt(1, 1);
  Hold(0, 0, 1);
  Hold(0, BPAD_A, 1);
  ASSERT_EQ(owner->action, kActLift);
  // Changed only after the lift, so that the sound expected below, 33 plus the character number,
  // is 39.
  SprObjSetType(owner, 6);
  Piyori(owner);
  EXPECT_EQ(owner->action, kActStun);
  EXPECT_EQ(bomb->action, kBombFlying);
  EXPECT_EQ(owner->partner, nullptr);
  EXPECT_EQ(Count(gSounds, 33 + 6), 1);
  Hold(0, 0, 5);
  Piyori(owner);
  // Five frames took the counter from 80 to 70. A second stun that took hold would have put it
  // back to 80.
  EXPECT_EQ(SprObjGetCounter(owner, 0), 70);
}

// The limits in the table place the points 1024 left, 768 right and 1024 below the position. At
// 1023 from the corner the left point is at -1, in the next cell, and at 1024 it is at 0, still
// inside; on the right 3328 + 768 = 4096 is the first value outside. The upper points do not reach
// above the position, so a fire overhead is not felt.
TEST_F(Actions, TheBlastTestProbesFourPointsAroundTheCharacter) {
  // Offsets of the character from its cell's corner and the neighbour that burns.
  struct Case {
    const char* what;
    int dx, dy, col, row;
    bool hit;
  } cases[] = {
      {"own cell", 2048, 1792, 5, 5, true},
      {"left, reached", 1023, 1792, 4, 5, true},
      {"left, short", 1024, 1792, 4, 5, false},
      {"right, reached", 3328, 1792, 6, 5, true},
      {"right, short", 3327, 1792, 6, 5, false},
      {"below, reached", 2048, 3072, 5, 6, true},
      {"below, short", 2048, 3071, 5, 6, false},
      {"above, never", 2048, 0, 5, 4, false},
      {"below right corner", 3328, 3072, 6, 6, true},
      {"right, by the upper point only", 3328, 3072, 6, 5, true},
      {"left, by the upper point only", 1023, 3072, 4, 5, true},
      {"below left corner", 1023, 3072, 4, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field();
    SprObj* who = Place(1, 12, 5, 5);
    // Placed by hand, because Place alone would not give the off-centre positions the limits need.
    SprObjSetPos(who, 5 * 4096 + c.dx, 5 * 4096 + c.dy, 0);
    Mark(unsigned(c.col), unsigned(c.row), CELL_FIRE);
    EXPECT_EQ(ChkFire(who), c.hit ? 1 : 0);
    TearDown();
  }
}

// Two things are checked on a cell that burns all the time: that hits are spaced out by a
// recovery, and that the listed states and a jump are not hit at all.
TEST_F(Actions, ABossWithFiveHitPointsFallsAtTheFifthHitAndSomeStatesAreNeverHit) {
  struct Case {
    int state;
    bool hit;
  } cases[] = {{0, true}, {39, false}, {40, false}, {50, false}, {51, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Field();
    SprObj* boss = Place(1, 27, 5, 5);
    BtlPsSetHp(1, 5);
    Mark(5, 5, CELL_FIRE);
    SprObjSetCounter(boss, 0, 2000);
    if (c.hit) {
      // Burning all along still hits only once each recovery of state 21 has run.
      int hits = 0, frames = 0;
      for (int last = 5; frames < 400 && BtlPsGetState(1) == kPsInPlay; ++frames) {
        Hold(0, 0, 1);
        // The comma keeps both steps under the if: a change is counted and becomes the value to
        // compare with next.
        if (BtlPsGetHp(1) != last) ++hits, last = BtlPsGetHp(1);
      }
      // The hit points drop four times and the fifth hit shows as the killed state, not as another
      // drop, so four changes are expected for five hits.
      EXPECT_EQ(hits, 4);
      EXPECT_EQ(BtlPsGetState(1), kPsKilled);
      // Four recoveries lie between five hits, each at least 30 frames long.
      EXPECT_GE(frames, 4 * 30);
    } else {
      for (int f = 0; f < 50; ++f) {
        // Set again before each frame, so that a state running out or being left cannot expose the
        // boss during the 50 frames.
        SprObjSetAction(boss, c.state);
        Hold(1, c.state == 40 ? BPAD_A : 0, 1);  // the guard lasts while circle is held
      }
      EXPECT_EQ(BtlPsGetHp(1), 5);
      EXPECT_EQ(BtlPsGetState(1), kPsInPlay);
    }
    TearDown();
  }
  // Nor while it flies over the burning cell in a jump.
  Field();
  SprObj* boss = Place(1, 27, 5, 5);
  Mark(5, 5, CELL_FIRE);
  SprObjJump(boss, 0);
  SprObjSetAction(boss, kActJump);
  int frames = 0;
  for (; boss->action == kActJump && frames < 100; ++frames) Hold(0, 0, 1);
  // Without this check a boss that never left the ground would pass the test below without having
  // flown.
  EXPECT_GT(frames, 0);
  EXPECT_EQ(BtlPsGetHp(1), 5);
}

// Under rule 1 a healthy character gets a copy and the ill one stays ill; under rule 0 the disease
// moves across. When both are ill they swap under either rule.
TEST_F(Actions, TouchingPassesDiseasesByTheRule) {
  struct Case {
    const char* what;
    int rule, a, b, wantA, wantB;
  } cases[] = {
      {"rule 1, both ill", 1, 3, 7, 7, 3},
      {"rule 1, a copy", 1, 3, 0, 3, 3},
      {"rule 1, caught from the other", 1, 0, 8, 8, 8},
      {"rule 0, both ill", 0, 3, 7, 7, 3},
      {"rule 0, moves", 0, 3, 0, 0, 3},
      {"healthy", 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field(kBtlModeVersus, 21);
    BtlSetupSetDiseaseRule(c.rule);
    SprObj* a = Place(1, 0, 5, 5);
    SprObj* b = Place(2, 1, 5, 5);
    if (c.a) BtlPsSetDisease(1, c.a, -1);
    if (c.b) BtlPsSetDisease(2, c.b, -1);
    // Taken before 100 ticks run off, to show that a copied disease carries on with the time left
    // and does not start afresh.
    const int timeA = BtlPsGetDiseaseTime(1);
    for (int f = 0; f < 100; ++f) BtlPsTickDisease(1);
    SprObjCheckContacts(a);
    EXPECT_EQ(BtlPsGetDisease(1), c.wantA);
    EXPECT_EQ(BtlPsGetDisease(2), c.wantB);
    if (c.rule == 1 && c.a && !c.b) {
      EXPECT_EQ(BtlPsGetDiseaseTime(2), timeA - 100);
    }
    // Marked: the pair's next frames of touching pass nothing back.
    SprObjCheckContacts(b);
    EXPECT_EQ(BtlPsGetDisease(1), c.wantA);
    EXPECT_EQ(BtlPsGetDisease(2), c.wantB);
    TearDown();
  }
}

// The enemy is placed on the owner's own cell. A touching mark, which stops repeats between
// players, does not save the player here; states 28, 30 and 32 do.
TEST_F(Actions, InSinglePlayTouchingAnEnemyKillsThePlayerButNotInTheExit) {
  struct Case {
    int state;
    bool marked, dies;
  } cases[] = {{0, false, true}, {0, true, true}, {4, false, true}, {28, false, false}, {30, true, false}, {32, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << (c.marked ? " marked" : ""));
    Field();
    Place(1, 12, 1, 1);
    if (c.marked) BtlPsSetTouching(0, 1);
    SprObjSetAction(owner, c.state);
    SprObjCheckContacts(owner);
    EXPECT_EQ(BtlPsGetState(0) == kPsKilled, c.dies);
    TearDown();
  }
}

// The usual reach is under 2048 on each axis. Character 29 reaches a full cell further along its
// facing, 2048 + 4096 = 6144, while across the facing it keeps the usual limit.
TEST_F(Actions, TouchReachesFurtherAlongTheFacingOfCharacter29) {
  struct Case {
    int chara, facing, dx, dy;
    bool touch;
  } cases[] = {
      {12, 0, 2047, 0, true},  {12, 0, 2048, 0, false}, {12, 0, 0, -2047, true},
      {29, 3, 6143, 0, true},  {29, 3, 6144, 0, false}, {29, 3, 0, 2048, false},
      {29, 0, 0, 6143, true},  {29, 0, 6143, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chara << " facing " << c.facing << " at " << c.dx << "," << c.dy);
    Field();
    SprObj* other = Place(1, c.chara, 5, 5);
    // The facing that counts is that of the character being touched, not of the owner.
    SprObjSetDir(other, c.facing);
    SprObjSetPos(owner, other->x + c.dx, other->y + c.dy, 0);
    EXPECT_EQ(SprObjTouches(owner, other), c.touch ? 1 : 0);
    TearDown();
  }
}

TEST_F(Actions, TheSkillButtonRepeatsOnlyForFlaggedCharacters) {
  struct Case {
    const char* what;
    int chara, held, disease;
    bool skill, usable;
  } cases[] = {
      {"fresh press", 1, 0, 0, false, true},
      {"held, hero 0", 0, 25, 0, false, true},
      {"held short, hero 0", 0, 24, 0, false, false},
      {"held, hero 1", 1, 25, 0, false, false},
      {"held, custom 8", 8, 25, 0, false, true},
      {"held, monster 13", 13, 25, 0, false, true},
      {"held, monster 12", 12, 25, 0, false, false},
      {"held, rival 22", 22, 25, 0, false, true},
      {"held, boss 31", 31, 30, 0, false, true},
      {"held, boss 30", 30, 30, 0, false, false},
      {"no buttons disease", 0, 0, kDiseaseNoButton, false, false},
      {"skill running", 0, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field();
    SprObjSetType(owner, c.chara);
    // Advances the hold count directly instead of running frames. For the flagged heroes 25 is
    // enough and 24 is not, while a count of 0 is a fresh press and needs no flag.
    for (int n = 0; n < c.held; ++n) BtlPsCountHoldB(0);
    if (c.disease) BtlPsSetDisease(0, c.disease, -1);
    BtlPsSetSkill(0, c.skill ? 1 : 0);
    EXPECT_EQ(SprObjCanUseButton(owner), c.usable ? 1 : 0);
    TearDown();
  }
}

// The score is a base (800 in story, 1000 in challenge) times the enemy's place among those the
// blast has hit, times the bomb's place in the chain. Two enemies at the second bomb give 800 * 1
// * 2 + 800 * 2 * 2 = 4800.
TEST_F(Actions, AnEnemyKilledByAChainedBlastScoresByBothChains) {
  struct Case {
    int mode, enemies, score;
  } cases[] = {
      {kBtlModeStory, 1, 800 * 1 * 2},
      {kBtlModeChallenge, 1, 1000 * 1 * 2},
      // The second enemy the same blast reaches counts as the blast's second character.
      {kBtlModeStory, 2, 800 * 1 * 2 + 800 * 2 * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", enemies " << c.enemies);
    Field(c.mode, c.mode == kBtlModeChallenge ? 15 : 0);
    BtlSetupSetScore(0);
    for (int n = 1; n <= c.enemies; ++n) Place(n, 13, 5, 5);
    ASSERT_EQ(SetBomb(owner, 4, 5), 0);
    BtlPsSetItem(0, kItemBombUp, 2);
    Blast(3, 5, kBombNormal, 1);  // sets the bomb at (4, 5) off, whose blast reaches the enemy
    // Waits only for the enemy in slot 1. The score is read right after, so with two enemies both
    // must have been hit by then.
    for (int f = 0; f < 30 && BtlPsGetState(1) == kPsInPlay; ++f) Hold(0, 0, 1);
    EXPECT_EQ(BtlPsGetState(1), kPsKilled);
    EXPECT_EQ(BtlSetupGetScore(), c.score);
    TearDown();
  }
}

TEST_F(Actions, LSetsACustomHerosSuperBombWhileTheStockLasts) {
  struct Case {
    const char* what;
    int chara, kind, disease, dir;
    int col;          // where the bomb lies, -1 none
    int bombType;     // the bomb's type as set (the area super bomb lies as an area bomb)
    int state, sound;
  } cases[] = {
      {"own area bomb under the hero", 5, kBombSuperArea, 0, 3, 3, kBombArea, kActNeutral, 33},
      {"one-way bomb a cell ahead, facing right", 9, kBombOneWay, 0, 3, 4, kBombOneWay, 54, 37},
      {"one-way bomb a cell ahead, facing left", 9, kBombOneWay, 0, 1, 2, kBombOneWay, 54, 37},
      {"no super bomb for a hero", 0, 0, 0, 3, -1, 0, kActNeutral, -1},
      {"refused without bombs", 5, kBombSuperArea, kDiseaseNoBomb, 3, -1, 0, kActNeutral, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field();
    SprObjSetType(owner, std::uint8_t(c.chara));
    owner->chara.specialBomb = std::uint8_t(c.kind);
    // The resting spot of cell (3, 3), so that the expected columns 2, 3 and 4 count from a
    // character squarely in its cell.
    SprObjMoveTo(owner, 3 * 4096 + 2048, 3 * 4096 + 1792, 0);
    SprObjSetDir(owner, c.dir);
    if (c.disease) BtlPsSetDisease(0, c.disease, -1);
    // Ten additions to the gauge make one super bomb, which the next line confirms before the
    // button is tried.
    for (int n = 0; n < 10; ++n) BtlPsAddSuperGauge(0);
    ASSERT_EQ(BtlPsGetSuperBomb(0), 1);
    Hold(0, BPAD_L, 1);
    const SprObj* bomb = c.col >= 0 ? BtlBombGetAt(c.col, 3) : nullptr;
    EXPECT_EQ(bomb != nullptr, c.col >= 0);
    if (bomb) {
      EXPECT_EQ(bomb->type, c.bombType);
    }
    EXPECT_EQ(owner->action, c.state);
    // A sound of -1 means none is expected: nothing is recorded under -1, so both sides are false.
    EXPECT_EQ(Count(gSounds, c.sound) > 0, c.sound >= 0);
    // The stock is used up only when a bomb was set; a refusal leaves it at 1.
    EXPECT_EQ(BtlPsGetSuperBomb(0), c.col >= 0 ? 0 : 1);
    TearDown();
  }
}

TEST_F(Actions, ARevenantsBlastShowsItsMessageWhenItHitsTheLocalCharacter) {
  struct Case {
    const char* what;
    int mode, ownerKind, hitSlot;
    bool shown;
  } cases[] = {{"revenant blast in story", kBtlModeStory, 17, 1, true},
               {"a character's blast", kBtlModeStory, 1, 1, false},
               {"revenant blast on the local player in versus", kBtlModeVersus, 19, 0, true},
               {"revenant blast on another player in versus", kBtlModeVersus, 19, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field(c.mode);
    SprObj* who = c.hitSlot == 0 ? owner : Place(c.hitSlot, 0, 5, 5);
    SprObjMoveTo(who, 5 * 4096 + 2048, 5 * 4096 + 1792, 0);
    SprObj* revenant = SprObjCreate(20);
    ASSERT_NE(revenant, nullptr);
    // In the case of a character's blast a revenant still stands on the field, as kind 18, so the
    // message has to depend on the blast's owner kind and not on a revenant being present.
    SprObjSetKind(revenant, c.ownerKind == 1 ? 18 : c.ownerKind);
    SprObjSetPos(revenant, 0, 5 * 4096 + 2048, 0);
    BtlFireEntry(5, 5, 1, 0, c.ownerKind, 0, 0);
    // Only the blasts are advanced, not the characters, so the ChkFire call below is the first to
    // notice the fire and the message is counted once.
    for (int f = 0; f < 4 && !Burning(5, 5); ++f) BtlFireUpdateAll();
    ASSERT_TRUE(Burning(5, 5));
    EXPECT_EQ(ChkFire(who), 1);
    EXPECT_EQ(Count(messages, 36), c.shown ? 1 : 0);
    TearDown();
  }
}
