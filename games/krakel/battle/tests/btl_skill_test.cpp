// The cross-button skills on an emptied, walled field with bombs, blasts and soft blocks
// installed: what each hero's and rival's skill does to the field, its states and its speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/gu/vlibgu.h"
#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_boss.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/btl_motion.h"
#include "games/krakel/battle/btl_skill.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/tests/bomb_field.h"

namespace {

// It lives at file scope because the listener that fills it is a lambda without captures.
std::vector<int> gSounds;    // battle sound indexes in the order played

constexpr int kDown = 0, kRight = 3;

// Fixture in which a test opens the field itself through Hero, as often as it has cases. The open
// flag keeps the two ways of closing, by the next Hero and by the test's end, from closing the
// same field twice.
class Skills : public BombField {
 protected:
  // The slot 0 character becomes `chara` on the cell, facing `dir`.
  void Hero(int chara, int col, int row, int dir) {
    // A loop over cases calls Hero again and again; the previous field is closed first so that no
    // bombs, marks or states carry over.
    if (open) TearDown();
    open = true;
    OpenActing(kBtlModeStory, 0);
    gSounds.clear();
    // The listener is set after the field has opened, so sounds played while opening are not
    // recorded.
    BtlSetSeListener([](int index) { gSounds.push_back(index); });
    // The character's bit is taken off cell (1, 1) here and put on the new cell below, so that the
    // field's flags agree with its position.
    FieldMapClearAttr(1, 1, owner->cellBit);
    BtlSetupSetChara(0, chara);
    SprObjSetType(owner, chara);
    // A cell is 4096 units wide. Column 5 gives x = 22528, the middle of the cell, while y lies
    // 256 units short of the middle of the row.
    SprObjSetPos(owner, col * 4096 + 2048, row * 4096 + 1792, 0);
    FieldMapSetAttr(unsigned(col), unsigned(row), owner->cellBit);
    SprObjSetDir(owner, dir);
    owner->chara.idleCount = chara >= 5 && chara <= 9 ? 1 : 0;
    // The speed is worked out after the character has been changed, since tests read it right
    // after Hero as the normal speed.
    SprObjUpdateSpeed(owner);
  }
  void TearDown() override {
    // The framework also calls this at the end of a test, when no field may be open.
    if (!open) return;
    open = false;
    BtlSetSeListener(nullptr);
    BombField::TearDown();
  }
  // Frames with the pad word held; the states the character passed through, in order.
  std::vector<int> Hold(std::uint16_t word, int frames) {
    // A state is added only when it differs from the last one, so a character that stays neutral
    // for three frames gives a single entry.
    std::vector<int> states;
    pads[0] = word;
    for (int f = 0; f < frames; ++f) {
      Run(1);
      if (states.empty() || states.back() != owner->action) states.push_back(owner->action);
    }
    // No frame runs between this release and the next call. Two calls in a row with the same
    // button therefore look to the game like one unbroken press, and Hold(0, n) is what lets the
    // button go.
    pads[0] = 0;
    return states;
  }
  static bool Played(int index) { return std::count(gSounds.begin(), gSounds.end(), index) > 0; }
  static bool Shown(int id) { return std::count(messages.begin(), messages.end(), id) > 0; }
  // Packs the cell into one number, column plus 100 times row, so (6, 5) reads 506.
  int Cell() const { return (owner->x >> 12) + 100 * (owner->y >> 12); }
  bool open = false;
};

// Cross held for three frames must leave characters 0 to 4 neutral and silent.
TEST_F(Skills, TheFiveHeroesHaveNoSkill) {
  for (int chara = 0; chara <= 4; ++chara) {
    Hero(chara, 5, 5, kRight);
    EXPECT_EQ(Hold(BPAD_B, 3), std::vector<int>{kActNeutral}) << chara;
    EXPECT_TRUE(gSounds.empty());
  }
}

TEST_F(Skills, SpeedHeroWalksFasterWhileCrossIsHeldAndSetsNoBomb) {
  Hero(6, 5, 5, kRight);
  const int normal = SprObjGetSpeed(owner);
  // There is no wind-up here: a single frame with the button is enough for the higher speed, the
  // sound and the message.
  Hold(BPAD_B, 1);
  const int fast = SprObjGetSpeed(owner);
  EXPECT_GT(fast, normal);
  EXPECT_TRUE(Played(44));
  EXPECT_TRUE(Shown(10));
  // The bomb button is pressed while cross stays held. The skill must swallow it and keep its
  // speed.
  Hold(BPAD_B | BPAD_A, 5);
  EXPECT_EQ(BtlPsGetPlaced(0), 0) << "no bomb while the skill runs";
  EXPECT_EQ(SprObjGetSpeed(owner), fast);
  // One frame without the button ends the skill and restores the exact speed from before.
  Hold(0, 1);
  EXPECT_EQ(SprObjGetSpeed(owner), normal);
  EXPECT_EQ(owner->action, kActNeutral);
  Hold(BPAD_A, 1);
  EXPECT_EQ(BtlPsGetPlaced(0), 1) << "released, it sets bombs again";
}

TEST_F(Skills, LineHeroLaysBombsAheadOrNoneWhenBlocked) {
  struct Case {
    bool blocked;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    Hero(7, 5, 5, kRight);
    // The extra bombs make the line longer than one; the check on the bomb count below makes sure
    // of it, as a single bomb would not show a line.
    BtlPsSetItem(0, kItemBombUp, 3);
    // A hard block on the very next cell leaves no room for even the first bomb.
    if (c.blocked) Mark(6, 5, CELL_HARD);
    const std::vector<int> states = Hold(BPAD_B, 1);
    // Open ahead, the line takes every bomb the hero carries.
    EXPECT_EQ(BtlPsGetPlaced(0), c.blocked ? 0 : BtlPsGetBombCount(0)) << c.blocked;
    EXPECT_GT(BtlPsGetBombCount(0), 1);
    EXPECT_EQ(Played(45), !c.blocked);
    EXPECT_EQ(Played(4), !c.blocked) << "no sound at all without a bomb";
    // The two lists are joined without merging equal neighbours. The expected three entries thus
    // also mean that the wind-up is seen in the first frame alone, and that the skill and the
    // return to neutral follow within three more, whether or not bombs were laid.
    const std::vector<int> rest = Hold(0, 3);
    std::vector<int> all = states;
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(all, (std::vector<int>{kActSkillWindUp, kActSkill, kActNeutral})) << c.blocked;
    EXPECT_EQ(BtlPsGetSkill(0), 0);
  }
}

TEST_F(Skills, PushHeroSlidesTheSoftBlockAhead) {
  Hero(5, 5, 5, kRight);
  // The block stands on the cell directly ahead and hides no item.
  BtlSoftBlockEntry(6, 5, -1, 0);
  Hold(BPAD_B, 1);
  EXPECT_EQ(owner->action, kActSkillWindUp);
  // Timers run by 2 units a frame, so 12 units take 6 frames. The button is already released,
  // which does not break off the wind-up.
  Hold(0, 6);  // the wind-up of 12 units
  EXPECT_EQ(owner->action, kActSkill);
  EXPECT_EQ(BtlPsGetSkill(0), 1);
  // The block has only just begun to slide, so it is still found on its first cell.
  const SoftBlock* block = BtlSoftBlockAt(6, 5);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->state, kSoftSliding);
  EXPECT_TRUE(Played(43));
  EXPECT_TRUE(Shown(7));
  Hold(0, 14);
  EXPECT_EQ(owner->action, kActNeutral);
  EXPECT_EQ(BtlPsGetSkill(0), 0);
}

TEST_F(Skills, KickHeroKicksTheBombAheadAndTriangleStopsIt) {
  Hero(8, 5, 5, kRight);
  // The bomb lies on the next cell in the direction the hero faces, within reach of the kick.
  SprObj* bomb = BtlBombSet(owner, 0, 1, 6, 5);
  ASSERT_NE(bomb, nullptr);
  Hold(BPAD_B, 1);
  // 27 units at 2 a frame are 13.5 frames, hence the 14th.
  Hold(0, 14);  // the wind-up of 27 units ends on its 14th frame
  EXPECT_EQ(owner->action, kActSkill);
  EXPECT_EQ(bomb->action, kBombSliding);
  Hold(0, 3);
  // The column is noted just before the stop, so that the last check can limit how far the bomb
  // still rolls: one cell at most.
  const int col = bomb->x >> 12;
  EXPECT_GT(col, 6);
  Hold(BPAD_TRIANGLE, 1);
  Hold(0, 5);
  EXPECT_NE(bomb->action, kBombSliding) << "stopped during state 13";
  EXPECT_LE((bomb->x >> 12) - col, 1);
}

// The hero faces down while the block stands to the right, so a move to the right can come only
// from the pad. Without a direction the jump ends where it began.
TEST_F(Skills, JumpHeroJumpsInPlaceOrOneCellTowardsABlockTwoAhead) {
  struct Case {
    std::uint16_t dir;
    int cells;  // columns moved
  };
  for (const Case c : {Case{0, 0}, Case{BPAD_RIGHT, 1}}) {
    Hero(9, 5, 5, kDown);
    Mark(7, 5, CELL_HARD);
    Hold(BPAD_B, 1);
    // 15 units at 2 a frame are used up on the 8th frame, and the direction is held right through
    // to it.
    Hold(c.dir, 8);  // the wind-up of 15 units: the pad's direction on its last frame decides
    EXPECT_EQ(owner->action, kActJump) << c.dir;
    EXPECT_EQ((owner->motionWord >> 24) & 3, 3u) << "a flight of kind 3";
    EXPECT_EQ(owner->flightDuration, 40);
    // Sixty frames leave the flight time to end, so the cell is read after the landing: 505 in
    // place, 506 one column on.
    Hold(0, 60);
    EXPECT_EQ(owner->action, kActNeutral);
    EXPECT_EQ(Cell(), 5 + c.cells + 500) << c.dir;
  }
}

TEST_F(Skills, RivalSpeedsTripleWhileCrossIsHeld) {
  Hero(19, 5, 5, kRight);
  const int normal = SprObjGetSpeed(owner);
  // One frame for the press and 20 for the wind-up of 40 units at 2 a frame.
  Hold(BPAD_B, 21);  // the wind-up of 40 units
  EXPECT_EQ(owner->action, kActSkillWalk);
  EXPECT_EQ(SprObjGetSpeed(owner), normal * 3);
  const int before = owner->x;
  // With cross still held the pad steers as usual, and the character really moves in the skill's
  // walking state.
  Hold(BPAD_B | BPAD_RIGHT, 4);
  EXPECT_GT(owner->x, before);
  // Letting go ends the walk within one frame and takes the tripled speed away with it.
  Hold(0, 1);
  EXPECT_EQ(owner->action, kActNeutral);
  EXPECT_EQ(SprObjGetSpeed(owner), normal);
  EXPECT_EQ(BtlPsGetSkill(0), 0);
}

TEST_F(Skills, RivalSpraysRunFor120Units) {
  struct Case {
    // Frames from the press to the skill itself. The test looks one frame before this and then on
    // it, so a wind-up shorter or longer by one frame fails.
    int chara, windUpFrames;
  };
  for (const Case c : {Case{18, 20}, Case{20, 20}, Case{23, 23}}) {
    Hero(c.chara, 5, 5, kRight);
    Hold(BPAD_B, 1);
    // The button is down for the first frame only; wind-up and spray both run on without it.
    Hold(0, c.windUpFrames - 1);
    EXPECT_EQ(owner->action, kActSkillWindUp) << c.chara;
    Hold(0, 1);
    EXPECT_EQ(owner->action, kActSkill) << c.chara;
    EXPECT_TRUE(Played(48));
    // 120 units at 2 a frame are 60 frames: after 59 the spray still runs, and the next frame ends
    // it.
    Hold(0, 59);
    EXPECT_EQ(owner->action, kActSkill) << c.chara;
    Hold(0, 1);
    EXPECT_EQ(owner->action, kActNeutral) << c.chara;
  }
}

}  // namespace

namespace {

TEST_F(Skills, TheGuardIsNeitherStunnedNorHit) {
  Hero(20, 5, 5, kRight);
  // Five frames at 2 units each follow the press. The guard then lasts as long as the button is
  // held.
  Hold(BPAD_A, 6);  // the press, then the wind-up of 10 units
  EXPECT_EQ(owner->action, kActGuard);
  EXPECT_EQ(BtlPsGetSkill(0), 1);
  EXPECT_TRUE(Shown(13));
  // Stun and fire are both tried on the guarding character. The guard state, checked again three
  // frames later, must outlast them.
  Piyori(owner);
  Mark(5, 5, CELL_FIRE);
  EXPECT_EQ(ChkFire(owner), 0);
  const int before = owner->x;
  Hold(BPAD_A | BPAD_RIGHT, 3);
  EXPECT_EQ(owner->action, kActGuard);
  EXPECT_GT(owner->x, before) << "it walks while guarding";
  // The fire goes before the button is released, because the guard no longer covers the character
  // from then on. Both cells are cleared as it has been walking to the right.
  FieldMapClearAttr(5, 5, CELL_FIRE);
  FieldMapClearAttr(6, 5, CELL_FIRE);
  Hold(0, 1);
  EXPECT_EQ(owner->action, kActNeutral);
  EXPECT_EQ(BtlPsGetSkill(0), 0);
  // The same call as during the guard now takes effect, which shows that the guard was what held
  // it off.
  Piyori(owner);
  EXPECT_EQ(owner->action, kActStun) << "out of its guard it is stunned";
}

float gMotionSeconds = 0;  // the scripted model's time into its motion

TEST_F(Skills, TheDashesSpeedUpByTheirButtonAndStopByTheirMotion) {
  struct Case {
    std::uint16_t button;
    // The speed is given in halves of the normal one: 3, 4 and 5 stand for 1.5, 2 and 2.5 times.
    // The last two fields are the state numbers of the dash and of its stop.
    int windUpFrames, halves, dash, stop;
  };
  const Case cases[] = {{BPAD_A, 15, 3, 44, 47}, {BPAD_B, 16, 4, 45, 48}, {BPAD_SQUARE, 28, 5, 46, 49}};
  for (const Case& c : cases) {
    Hero(21, 5, 5, kRight);
    // The scripted model reports the time that the test sets, so the test decides when a motion
    // has ended.
    static const BtlCharaModelIf model{nullptr, nullptr, [](const SprObj*) { return gMotionSeconds; }, nullptr, nullptr};
    BtlCharaSetModelIf(&model);
    gMotionSeconds = 0;
    const int normal = SprObjGetSpeed(owner);
    Hold(c.button, c.windUpFrames);
    // The wind-up states follow the same order as the dash states, so the distance from kActDash
    // picks the matching one. The character is still in it after the listed frames, and the next
    // frame starts the dash.
    EXPECT_EQ(owner->action, kActDashWindUp + (c.dash - kActDash)) << c.button;
    Hold(c.button, 1);
    EXPECT_EQ(owner->action, c.dash) << c.button;
    EXPECT_EQ(SprObjGetSpeed(owner), normal * c.halves / 2);
    EXPECT_TRUE(Shown(15));
    Hold(c.button | BPAD_RIGHT, 2);
    EXPECT_EQ(owner->action, c.dash);
    Hold(0, 1);
    EXPECT_EQ(owner->action, c.stop);
    EXPECT_EQ(SprObjGetSpeed(owner), normal) << "its normal speed again";
    // State 47 lasts a fixed time: the frame of the release and 14 more, then neutral. The other
    // two stops wait for the model instead. They hold for 30 frames while its time stays at 0, and
    // end on the frame after it reaches the motion's full length.
    if (c.stop == 47) {
      Hold(0, 14);
      EXPECT_EQ(owner->action, 47);
    } else {
      Hold(0, 30);
      EXPECT_EQ(owner->action, c.stop) << "until the motion has ended";
      gMotionSeconds = BtlMotionFrames(21, 15) / kBtlMotionFps;
    }
    Hold(0, 1);
    EXPECT_EQ(owner->action, kActNeutral) << c.button;
    EXPECT_EQ(BtlPsGetSkill(0), 0);
    // The model is taken out again so that the next case and later tests do not run on its
    // scripted time.
    BtlCharaSetModelIf(nullptr);
  }
}

TEST_F(Skills, ADashPassesThroughBombsKnockingEachOffToASide) {
  struct Case {
    std::uint16_t button;  // 0: a plain walk
    bool knocked;
  } cases[] = {{BPAD_B, true}, {BPAD_SQUARE, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Hero(21, 5, 5, kRight);
    BtlPsSetItem(0, kItemBombUp, 2);
    // Two cells ahead on the same row, so the character meets the bomb while moving.
    SprObj* bomb = BtlBombSet(owner, 0, 1, 7, 5);
    ASSERT_NE(bomb, nullptr);
    // Forty frames cover the longest wind-up, 28 frames and one more, so the dash is under way
    // before the direction is pressed. The plain walk needs no such start.
    if (c.button) Hold(c.button, 40);
    Hold(c.button | BPAD_RIGHT, 30);
    EXPECT_EQ(bomb->action, kBombLying);
    EXPECT_EQ(bomb->x >> 12, 7);
    if (c.knocked) {
      // From row 5 the bomb may go three rows either way, to row 2 or row 8; the side is left
      // open.
      EXPECT_TRUE((bomb->y >> 12) == 2 || (bomb->y >> 12) == 8) << "three cells up or down: " << (bomb->y >> 12);
      EXPECT_GE(owner->x >> 12, 8) << "through the bomb's cell";
    } else {
      EXPECT_EQ(bomb->y >> 12, 5);
      EXPECT_EQ(owner->x >> 12, 6) << "stopped by it";
    }
  }
}

}  // namespace

namespace {

// Frames of boss 27's skill until it is back in the neutral state; per frame its timer 0, the
// stage signal and the cells' words of the watched cell.
struct BossFrame {
  int timer, signal;
  std::uint32_t watched;
  int shake;  // the frame feedback's value
};

class BossSkills : public Skills {
 protected:
  // Presses the button for one frame, then records every frame until the boss is neutral again.
  // The limit of 200 frames turns a skill that never ends into a failed check instead of an
  // endless loop. It also checks that the skill flag and the mode are back at 0.
  std::vector<BossFrame> Use(std::uint16_t button, int col, int row) {
    std::vector<BossFrame> frames;
    Hold(button, 1);
    EXPECT_EQ(owner->action, kActBossWindUp);
    for (int f = 0; f < 200 && owner->action != kActNeutral; ++f) {
      Hold(0, 1);
      frames.push_back({SprObjGetCounter(owner, 0), BtlStageGetSignal(), Attr(col, row), vlibGuGetFrameFeedbackAlpha()});
    }
    EXPECT_EQ(owner->action, kActNeutral);
    EXPECT_EQ(BtlPsGetSkill(0), 0);
    EXPECT_EQ(owner->mode, 0);
    return frames;
  }
  static std::uint32_t Attr(int col, int row) { return FieldMapGetAttr(unsigned(col), unsigned(row)); }
};

TEST_F(BossSkills, TheBlastStrikesThreeCellsAheadAtTimer60) {
  Hero(27, 7, 5, kRight);
  // The signal starts from 0 so that each value recorded afterwards comes from the skill.
  BtlStageGet()->signal = 0;
  const std::vector<BossFrame> frames = Use(BPAD_TRIANGLE, 10, 5);
  ASSERT_GT(frames.size(), 80u);
  EXPECT_EQ(frames.front().timer, 160) << "active for 160 units";
  EXPECT_TRUE(Shown(16));
  for (const BossFrame& f : frames) {
    // Down to 60 the watched cell must burn on exactly that one value. Below 60 it is not checked.
    if (f.timer >= 60) {
      EXPECT_EQ(bool(f.watched & CELL_FIRE), f.timer == 60) << f.timer;
    }
    // Signal and shake last for the same stretch: at 2 units a frame the timer passes 60, 58 and
    // so on to 42, which makes ten frames.
    EXPECT_EQ(f.signal, f.timer <= 60 && f.timer > 40 ? 2 : 0) << f.timer;
    EXPECT_EQ(f.shake, f.timer <= 60 && f.timer > 40 ? 176 : 0) << f.timer;
  }
  EXPECT_FALSE(Attr(9, 5) & CELL_FIRE) << "nothing nearer";
  EXPECT_TRUE(Played(5));
  EXPECT_TRUE(Played(49));
}

TEST_F(BossSkills, TheRingSkillAlternatesBetweenTheInnerAndTheOuterRing) {
  Hero(27, 7, 5, kRight);
  BtlStageGet()->signal = 0;
  const std::vector<BossFrame> first = Use(BPAD_SQUARE, 1, 1);
  EXPECT_EQ(first.front().timer, 190) << "active for 190 units";
  // The stage signal is 1 from timer 90 until just above 30, and 0 before and after.
  for (const BossFrame& f : first) EXPECT_EQ(f.signal, f.timer <= 90 && f.timer > 30 ? 1 : 0) << f.timer;
  Run(20);  // the last blocks land 10 frames after their drop
  EXPECT_TRUE(Attr(1, 1) & CELL_SOFT);
  EXPECT_TRUE(Attr(3, 1) & CELL_SOFT);
  EXPECT_FALSE(Attr(2, 1) & CELL_SOFT) << "every other cell";
  EXPECT_FALSE(Attr(3, 3) & CELL_SOFT);
  // The second use must fill cells of the other ring, such as (3, 3), which the first left empty.
  // After both uses the variant is back at 0, so the next one would start over.
  Use(BPAD_SQUARE, 3, 3);
  Run(20);
  EXPECT_TRUE(Attr(3, 3) & CELL_SOFT);
  EXPECT_TRUE(Attr(23, 5) & CELL_SOFT);
  EXPECT_FALSE(Attr(2, 2) & CELL_SOFT);
  EXPECT_EQ(owner->chara.bossVariant, 0) << "back to the inner ring next";
}

}  // namespace

namespace {

// Boss 30 in slot 1 facing down on (13, 5), the player (slot 0) on (5, 5).
class Boss30 : public Skills {
 protected:
  // Puts the boss into a fresh field and chooses its next skill by writing the variant directly.
  // The pointer must be taken anew on every call, because Hero closes the field that held the
  // earlier boss.
  void Open(int pattern) {
    Hero(0, 5, 5, kRight);
    boss = Place(1, 30, 13, 5);
    SprObjSetDir(boss, kDown);
    boss->chara.bossVariant = std::uint8_t(pattern);
  }
  // Slot 1 listens to the second pad. The button is down for one frame only, and the skills run on
  // without it.
  void Press(std::uint16_t button) {
    pads[1] = button;
    Run(1);
    pads[1] = 0;
  }
  // Counts the marked cells of the whole map, so a mark left anywhere shows up in the totals.
  static int AreaCells() {
    int n = 0;
    for (int r = 0; r < BtlGetMapHeight(); ++r)
      for (int c = 0; c < BtlGetMapWidth(); ++c) n += bool(FieldMapGetAttr(unsigned(c), unsigned(r)) & CELL_AREA);
    return n;
  }
  SprObj* boss = nullptr;
};

TEST_F(Boss30, TheAreaPhaseTurnsTowardsThePlayerTwiceAndMarksItsFrontThreeTimes) {
  Open(4);
  Press(BPAD_SQUARE);
  Run(1);
  ASSERT_EQ(boss->action, kActBossSkill);
  EXPECT_EQ(boss->mode, 4);
  EXPECT_EQ(SprObjGetDir(boss), 1) << "it turns to face the player on its left";
  EXPECT_EQ(boss->chara.bossVariant, 3) << "the bombs come next time";
  std::vector<int> dirs{SprObjGetDir(boss)}, marked;
  bool wasMarked = false;
  for (int f = 0; f < 240 && boss->action == kActBossSkill; ++f) {
    // Timer 320 lies between the first marking at 400 and the second at 250, so the player's new
    // place, four rows below the boss, counts for the later turns only.
    if (SprObjGetCounter(boss, 0) == 320) {  // the player walks round below it
      owner->x = 13 * 4096 + 2048;
      owner->y = 9 * 4096 + 1792;
    }
    Run(1);
    if (SprObjGetDir(boss) != dirs.back()) dirs.push_back(SprObjGetDir(boss));
    const int area = AreaCells();
    // Only the frame on which marks appear is noted, not those on which they stay. The three
    // entries are 150 units apart, 75 frames at 2 units each.
    if (area && !wasMarked) marked.push_back(SprObjGetCounter(boss, 0));
    if (area) {
      EXPECT_EQ(area, 3);
    }
    wasMarked = area != 0;
  }
  EXPECT_EQ(dirs, (std::vector<int>{1, 0, 3})) << "left, then twice a quarter towards the player";
  EXPECT_EQ(marked, (std::vector<int>{400, 250, 100}));
  EXPECT_EQ(boss->action, kActNeutral);
  EXPECT_EQ(AreaCells(), 0);
}

TEST_F(Boss30, TheBombSkillsMarkTheSquareAroundItAndSetFourBombs) {
  struct Case {
    std::uint16_t button;
    int pattern;
    std::vector<std::pair<int, int>> bombs;
  };
  // With the boss on (13, 5), triangle sets the bombs two cells away along its row and column, and
  // square sets them on the four corners of the 5 x 5 square.
  const Case cases[] = {{BPAD_TRIANGLE, 3, {{13, 3}, {13, 7}, {11, 5}, {15, 5}}},
                        {BPAD_SQUARE, 3, {{11, 3}, {15, 3}, {11, 7}, {15, 7}}}};
  for (const Case& c : cases) {
    Open(c.pattern);
    Press(c.button);
    ASSERT_EQ(boss->action, kActBossWindUp);
    // Stops the loop below after about 200 frames if the timer never gets down to 30.
    int frames = 0;
    while (SprObjGetCounter(boss, 0) > 30 && frames++ < 200) Run(1);
    // 25 cells less the centre and four corners. (14, 4) lies inside the area, while (15, 3) is a
    // corner.
    EXPECT_EQ(AreaCells(), 20) << "the 5 x 5 square without centre and corners";
    EXPECT_TRUE(FieldMapGetAttr(14, 4) & CELL_AREA);
    EXPECT_FALSE(FieldMapGetAttr(15, 3) & CELL_AREA);
    // At most 30 units are left, which 15 frames at 2 units use up, so the bombs have been set by
    // now.
    Run(15);
    ASSERT_EQ(boss->action, kActBossSkill);
    for (const auto& [col, row] : c.bombs) EXPECT_NE(BtlBombGetAt(col, row), nullptr) << col << "," << row;
    // Only the square button changes the variant, here from 3 to 4; triangle leaves it as it was.
    EXPECT_EQ(boss->chara.bossVariant, c.button == BPAD_SQUARE ? 4 : 3);
  }
}

}  // namespace

namespace {

TEST_F(Boss30, TheAreaHitsThePlayerAndGoesWithAStunOfTheBoss) {
  for (const bool stun : {false, true}) {
    Open(3);
    // The loop below also ends when the wind-up does, so marks that never appear fail the count
    // instead of hanging the test.
    Press(BPAD_TRIANGLE);
    while (AreaCells() == 0 && boss->action == kActBossWindUp) Run(1);
    ASSERT_EQ(AreaCells(), 20);
    if (stun) {
      Piyori(boss);
      // The marks must be gone at once, before another frame has run.
      EXPECT_EQ(AreaCells(), 0);
    }
    owner->x = 14 * 4096 + 2048;  // into the area's cell (14, 4)
    owner->y = 4 * 4096 + 1792;
    Run(1);
    // The player stands on a cell that was marked. It is out of play a frame later if the boss was
    // left alone, and still in play if the stun had removed the area.
    EXPECT_EQ(BtlPsGetState(0) != kPsInPlay, !stun) << stun;
  }
}

}  // namespace
