/*
 * Checks how battle input is produced and how a step into a neighbouring cell is judged. Button
 * words come from a scripted platform pad, from network records or from a computer-player hook;
 * they are gathered into one word per slot, then filtered by the character's state before the hold
 * counters see them. The second half sets flags on a small field and asks what lies one step
 * ahead, first for a bare point and then for particular characters. Pads, hooks, player status,
 * object pool and field are global state, so the fixtures build them before each test and tear
 * them down after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

namespace {

std::uint32_t gButtons = 0;  // what the platform's pad reports this frame

int Script(vlibPadSample* samples, int) {
  samples[0] = {gButtons, 128, 128};
  return 1;
}

constexpr std::uint32_t kCircle = 0x2000, kTriangle = 0x1000, kSquare = 0x8000, kStart = 0x8;
constexpr std::uint32_t kHome = 0x10000, kHold = 0x20000;

class Pad : public ::testing::Test {
 protected:
  void SetUp() override {
    vlibPadSetSource(Script);
    vlibPadInit();
    vlibSystemState.lastSeenSuspended = 0;
    BtlSetupAlloc();
    BtlSetupReset();
    ASSERT_EQ(BtlPsCreate(), 0);
    SprObjCreatePool();
    // Each computer slot answers 0x100 plus its own number, so a gathered word shows which slot
    // was asked: slot 2 gives 0x102, slot 10 gives 0x10a. The table is static so that the pointer
    // handed over stays valid after SetUp returns.
    static const BtlNpcHooks hooks = {[](int slot) { return static_cast<std::uint16_t>(0x100 + slot); }, nullptr, nullptr};
    BtlNpcSetHooks(&hooks);
  }
  void TearDown() override {
    BtlNpcSetHooks(nullptr);
    SprObjDeletePool();
    BtlPsDelete();
    BtlSetupFree();
    vlibPadSetSource(nullptr);
    // The records are global; a held button left here would show up in the next test that reads
    // network slots.
    for (vnetMemberRecord& p : BtlNetPads) p = {};
  }
  static void Frame(std::uint32_t buttons) {
    // The word has to be in place before the update, which polls Script for it. Two calls with the
    // same button therefore mean held, not pressed again.
    gButtons = buttons;
    vlibPadFrameUpdate();
  }
  // One frame of the character control for a slot: its word, filtered, and the hold counters.
  static std::uint16_t ControlFrame(int slot, SprObj* obj, std::uint32_t word) {
    BtlPsSetPad(slot, &word);
    const std::uint16_t filtered = BtlPadFilter(slot, obj);
    // The repeat test must read the count before BtlPadCountHolds raises it: the first held frame
    // is judged with 0 and the twenty-sixth with 25.
    const bool acts = BtlPadRepeats(filtered, BPAD_A, BtlPsGetHoldA(slot));
    BtlPadCountHolds(slot, filtered);
    return acts ? filtered : 0;
  }
};

TEST(PadRemap, EachButtonHasItsBattleBit) {
  const std::pair<std::uint32_t, std::uint16_t> bits[] = {
      {0x40, BPAD_DOWN},   {0x80, BPAD_LEFT},   {0x10, BPAD_UP},           {0x20, BPAD_RIGHT},
      {0x2000, BPAD_A},    {0x4000, BPAD_B},    {0x100, BPAD_L},           {0x200, BPAD_R},
      {0x8, BPAD_START},   {0x1, BPAD_SELECT},  {0x1000, BPAD_TRIANGLE},   {0x8000, BPAD_SQUARE},
      {0x400, BPAD_X1},    {0x800, BPAD_X2},    {kHome, 0},                {kHold, 0},
      {kPadDirUp, 0},      {kPadDirLeft | kPadDirDown | kPadDirRight, 0},
  };
  for (const auto& [platform, battle] : bits) EXPECT_EQ(BtlPadRemap(platform), battle) << std::hex << platform;
  // Bits combine independently, and one without a battle meaning drops out without disturbing the
  // rest.
  EXPECT_EQ(BtlPadRemap(0x40 | 0x2000 | kHome), BPAD_DOWN | BPAD_A);
}

TEST_F(Pad, EveryLocalSlotReadsTheOnePad) {
  Frame(kCircle | 0x20 | kHome);
  EXPECT_EQ(BtlPadRead(0), BPAD_A | BPAD_RIGHT);
  EXPECT_EQ(BtlPadRead(7), BPAD_A | BPAD_RIGHT);
  Frame(kCircle | kTriangle | kSquare | kStart);
  EXPECT_EQ(BtlPadGetLocal(), BPAD_START);  // circle was already down
  // An empty frame releases circle, so the next frame counts it as a new press. Triangle and
  // square are new in both frames too, yet the local word reports neither.
  Frame(0);
  Frame(kTriangle | kSquare | kStart | kCircle);
  EXPECT_EQ(BtlPadGetLocal(), BPAD_START | BPAD_A);
}

TEST_F(Pad, NetworkSlotsReadTheirRecordsAndNothingAboveFour) {
  BtlSetupSetMode(kBtlModeVersus);
  Frame(kCircle);
  // Records hold platform bits that are remapped on reading: slots 0 and 4 get 0x40 (down), the
  // others 0x80 (left). Circle is held on the local pad meanwhile and must not appear in any
  // result.
  for (int n = 0; n < kBtlNetPlayers; ++n) BtlNetPads[n].held = 0x40u << (n % 4 == 0 ? 0 : 1);
  BtlNetPads[2].held = kSquare;
  EXPECT_EQ(BtlPadRead(0), BPAD_DOWN);
  EXPECT_EQ(BtlPadRead(2), BPAD_SQUARE);
  EXPECT_EQ(BtlPadRead(4), BPAD_DOWN);
  EXPECT_EQ(BtlPadRead(5), 0);
  EXPECT_EQ(BtlPadRead(10), 0);
  EXPECT_EQ(BtlPadRead(-1), 0);
}

TEST_F(Pad, GatherFillsHumansComputersAndEmptySlots) {
  Frame(kCircle);
  BtlSetupSetKind(3, 1);
  BtlSetupSetKind(4, 0);
  BtlGatherPads(0);
  EXPECT_EQ(BtlPsGetPad(0), BPAD_A);
  EXPECT_EQ(BtlPsGetPad(3), BPAD_A);
  EXPECT_EQ(BtlPsGetPad(4), 0u);
  EXPECT_EQ(BtlPsGetPad(2), 0x102u);
  EXPECT_EQ(BtlPsGetPad(10), 0x10au);

  // In network versus the loop stops at the member count; a sixth human slot reads 0.
  BtlSetupSetMode(kBtlModeVersus);
  // A marker value shows afterwards which slots the gather wrote.
  const std::uint32_t untouched = 0x77;
  for (int slot = 0; slot < kPsSlots; ++slot) {
    BtlSetupSetKind(slot, 1);
    BtlPsSetPad(slot, &untouched);
  }
  BtlNetPads[4].held = 0x80;
  // The bound is inclusive: with 5, slots 0 to 5 are written. Slot 5 has no record and becomes 0,
  // while slot 6 keeps its 0x77.
  BtlGatherPads(5);
  EXPECT_EQ(BtlPsGetPad(0), 0u);
  EXPECT_EQ(BtlPsGetPad(4), BPAD_LEFT);
  EXPECT_EQ(BtlPsGetPad(5), 0u);
  EXPECT_EQ(BtlPsGetPad(6), untouched);
  BtlGatherPads(40);
  EXPECT_EQ(BtlPsGetPad(10), 0u);
}

TEST_F(Pad, HeldCircleActsOnTheFirstFrameThenFromTheTwentySixth) {
  SprObj* obj = SprObjCreateChara(-1);
  std::vector<int> acting;
  for (int frame = 1; frame <= 30; ++frame) {
    if (ControlFrame(0, obj, BPAD_A)) acting.push_back(frame);
  }
  EXPECT_EQ(acting, (std::vector<int>{1, 26, 27, 28, 29, 30}));
  EXPECT_EQ(ControlFrame(0, obj, 0), 0);
  EXPECT_EQ(BtlPsGetHoldA(0), 0);
  // The release has reset the count, so a fresh press acts at once; L is counted separately from
  // A.
  EXPECT_NE(ControlFrame(0, obj, BPAD_A | BPAD_L), 0);
  EXPECT_EQ(BtlPsGetHoldL(0), 1);
  EXPECT_EQ(BtlPsGetHoldB(0), 0);
}

TEST_F(Pad, ReversedControlsSwapTheDirectionsOfAnyController) {
  struct Case {
    std::uint16_t in, out;
  };
  const Case cases[] = {
      {BPAD_DOWN, BPAD_UP},  {BPAD_UP | BPAD_A, BPAD_DOWN | BPAD_A},  {BPAD_LEFT, BPAD_RIGHT},
      {BPAD_RIGHT | BPAD_DOWN, BPAD_LEFT | BPAD_UP},  {BPAD_B, BPAD_B},
  };
  BtlPsSetDisease(0, 7, -1);
  BtlPsSetDisease(2, 7, -1);
  SprObj* human = SprObjCreateChara(-1);
  SprObj* computer = SprObjCreateChara(-1);
  for (const Case& c : cases) {
    const std::uint32_t word = c.in;
    BtlPsSetPad(0, &word);
    EXPECT_EQ(BtlPadFilter(0, human), c.out) << c.in;
    // The filter also leaves its result in the object, not just in the return value.
    EXPECT_EQ(human->command, c.out);
  }
  BtlGatherPads(0);  // slot 2's computer player says 0x102: START and left
  EXPECT_EQ(BtlPadFilter(2, computer), BPAD_START | BPAD_RIGHT);
}

TEST_F(Pad, CannotStopRunsOnInTheLastDirection) {
  BtlPsSetDisease(1, 6, -1);
  SprObj* obj = SprObjCreateChara(-1);
  // Nothing is latched until down arrives. After that, left with A becomes down with A: the
  // direction is replaced, other buttons pass, and A is not carried into the last frame.
  const std::uint16_t words[] = {0, BPAD_DOWN, 0, BPAD_LEFT | BPAD_A, 0};
  const std::uint16_t expect[] = {0, BPAD_DOWN, BPAD_DOWN, BPAD_DOWN | BPAD_A, BPAD_DOWN};
  for (int n = 0; n < 5; ++n) {
    const std::uint32_t word = words[n];
    BtlPsSetPad(1, &word);
    EXPECT_EQ(BtlPadFilter(1, obj), expect[n]) << n;
  }
  // The walk stopped: the latch clears and the pad chooses again; two directions at once take
  // the direction the character is walking in.
  obj->latchDir = 0;
  // Direction 3 is right, which wins although the pad holds only down and left.
  SprObjSetMoveDir(obj, 3);
  const std::uint32_t both = BPAD_DOWN | BPAD_LEFT;
  BtlPsSetPad(1, &both);
  EXPECT_EQ(BtlPadFilter(1, obj), BPAD_RIGHT);
  obj->latchDir = 0;
  // With no walking direction to settle the tie, both bits pass through and nothing is latched.
  SprObjSetMoveDir(obj, -1);
  EXPECT_EQ(BtlPadFilter(1, obj), both);
  EXPECT_EQ(obj->latchDir, 0);
}

TEST_F(Pad, AWordMarkedX1StaysInTheObject) {
  SprObj* obj = SprObjCreateChara(-1);
  // The X1 bit protects the stored command from being overwritten, while the returned word still
  // follows the pad.
  obj->command = BPAD_X1 | BPAD_UP;
  const std::uint32_t word = BPAD_DOWN;
  BtlPsSetPad(0, &word);
  EXPECT_EQ(BtlPadFilter(0, obj), BPAD_DOWN);
  EXPECT_EQ(obj->command, BPAD_X1 | BPAD_UP);
}

}  // namespace

namespace {

constexpr int kFw = 15, kFh = 11;  // cells

class Hit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FieldMapCreate(kFw, kFh, -1), 0);
    SprObjCreatePool();
  }
  void TearDown() override {
    SprObjDeletePool();
    FieldMapFree();
  }
  // From the centre of (5, 5) one cell to the right.
  static int Right() { return BtlHitTest(5 * 4096 + 2048, 5 * 4096 + 2048, 4096, 0); }
};

TEST_F(Hit, CellFlagsAnswerWhatLiesAhead) {
  struct Case {
    std::uint32_t flags;
    int answer;
  };
  const Case cases[] = {
      {0, 0},
      {CELL_HARD, 1},
      {CELL_PBLOCK, 1},
      {CELL_NOWALK, 1},
      {CELL_SOFT, 5},
      {CELL_SOFT | CELL_HARD, 1},
      {CELL_WALL, 1},
      {CELL_ITEM | CELL_FIRE | CELL_GIMMICK | CELL_CHARA | CELL_NOBOMB | CELL_DOOR, 0},
      {CELL_BOMB, 0},  // the flag without a bomb object near the point
  };
  for (const Case& c : cases) {
    // Flags add up, so the previous case has to be cleared first.
    FieldMapClearAttr(6, 5, CELL_FLAGS);
    FieldMapSetAttr(6, 5, c.flags);
    EXPECT_EQ(Right(), c.answer) << std::hex << c.flags;
  }
  FieldMapClearAttr(6, 5, CELL_FLAGS);
  FieldMapSetAttr(6, 5, CELL_WALL);
  // The same wall that answered 1 from level ground answers -1 once the starting cell is raised.
  FieldMapSetAttr(5, 5, CELL_RAISED);
  EXPECT_EQ(Right(), -1);  // stepping down from a ledge
}

TEST_F(Hit, ABombBlocksOnlyWhileNearThePoint) {
  FieldMapSetAttr(6, 5, CELL_BOMB);
  SprObj* bomb = SprObjCreate(-1);
  SprObjSetKind(bomb, kSprKindBomb);
  SprObjSetCellPos(bomb, 6, 5);
  EXPECT_EQ(Right(), 3);
  SprObjSetPos(bomb, bomb->x + 4095, bomb->y, 0);
  EXPECT_EQ(Right(), 0);  // slid on into the next cell, though the flag is still there
  // The bomb is at x 28576, 1952 units from the tested point at 26624, and still blocks.
  SprObjSetPos(bomb, 6 * 4096 + 4000, bomb->y, 0);
  EXPECT_EQ(Right(), 3);
}

TEST_F(Hit, TheFieldWrapsAtItsEdges) {
  FieldMapSetAttr(kFw - 1, 5, CELL_HARD);
  FieldMapSetAttr(0, 3, CELL_SOFT);
  FieldMapSetAttr(4, 0, CELL_HARD);
  // 100 - 200 is -100, which wraps to column 14, the hard cell; the same step in row 4 finds
  // nothing there.
  EXPECT_EQ(BtlHitTest(100, 5 * 4096 + 2048, -200, 0), 1);
  EXPECT_EQ(BtlHitTest(100, 4 * 4096 + 2048, -200, 0), 0);
  EXPECT_EQ(BtlHitTest(kFw * 4096 - 100, 3 * 4096 + 2048, 200, 0), 5);
  EXPECT_EQ(BtlHitTest(4 * 4096 + 2048, kFh * 4096 - 100, 0, 200), 1);
}

TEST_F(Hit, CharactersHaveTheirOwnPassRules) {
  struct Case {
    int chara, action, mode;
    std::uint32_t flags;
    int answer;
  };
  // Soft blocks answer 1 for type 0, not the 5 of the bare point test; types 14, 15 and 17 pass
  // them. Bombs let type 31 through in mode 3 but not 2, and type 21 in action 45 but not 47. The
  // last two rows show that passing bombs or soft blocks does not open hard cells or walls.
  const Case cases[] = {
      {0, 0, 0, CELL_SOFT, 1},  {14, 0, 0, CELL_SOFT, 0}, {15, 0, 0, CELL_SOFT, 0}, {17, 0, 0, CELL_SOFT, 0},
      {27, 0, 0, CELL_SOFT, 5}, {0, 0, 0, CELL_BOMB, 3},  {22, 0, 0, CELL_BOMB, 0}, {29, 0, 0, CELL_BOMB, 0},
      {31, 0, 3, CELL_BOMB, 0}, {31, 0, 2, CELL_BOMB, 3}, {21, 45, 0, CELL_BOMB, 0}, {21, 47, 0, CELL_BOMB, 3},
      {22, 0, 0, CELL_HARD, 1}, {14, 0, 0, CELL_WALL, 1},
  };
  // A real bomb stays on the cell for all rows; without it the flag alone would answer 0 and the
  // bomb rows would prove nothing.
  SprObj* bomb = SprObjCreate(-1);
  SprObjSetKind(bomb, kSprKindBomb);
  SprObjSetCellPos(bomb, 6, 5);
  SprObj* chara = SprObjCreateChara(-1);
  for (const Case& c : cases) {
    FieldMapClearAttr(6, 5, CELL_FLAGS);
    FieldMapSetAttr(6, 5, c.flags);
    SprObjSetType(chara, c.chara);
    SprObjSetAction(chara, c.action);
    SprObjSetMode(chara, c.mode);
    EXPECT_EQ(SprObjHitTest(chara, 5 * 4096 + 2048, 5 * 4096 + 2048, 4096, 0), c.answer) << c.chara;
  }
}

}  // namespace
