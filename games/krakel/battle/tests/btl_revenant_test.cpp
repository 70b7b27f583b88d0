// Revenants in a walled versus field: the way out to the edge, the walk along the border and round
// its corners, the bombs they lift and throw, the return under rule 2, the time-up, and the pads of
// human players' revenants.
#include "games/krakel/battle/btl_revenant.h"

#include <string>

#include "games/krakel/battle/tests/bomb_field.h"

namespace {

constexpr int kVersusType = 21;
constexpr int kCell = 4096;

class Revenants : public BombField {
 protected:
  void OpenVersus(int rule = 1) {
    OpenActing(kBtlModeVersus, kVersusType);
    BtlRevenantInstall();
    BtlSetupSetRevenantRule(rule);
    w = BtlGetMapWidth();
    h = BtlGetMapHeight();
    sw = w * kCell;
    sh = h * kCell;
  }
  void TearDown() override {
    for (vnetMemberRecord& r : BtlNetPads) r = {};
    BombField::TearDown();
  }
  // Frames of the object pass of network versus, slots 0..4 reading their pads, then the blasts.
  void Play(int n) {
    for (int f = 0; f < n; ++f) {
      BtlGatherPads(4);
      SprObjForEach(BtlGetLoopHooks().sprObjStep);
      BtlGetLoopHooks().fireUpdate();
      BtlGetLoopHooks().softUpdate();
    }
  }
  // Frames until the object's kind becomes `kind`; the frames run, -1 after `limit`.
  int PlayUntilKind(const SprObj* obj, int kind, int limit = 300) {
    for (int f = 1; f <= limit; ++f) {
      Play(1);
      if (obj->kind == kind) return f;
    }
    return -1;
  }
  int PlayUntilAction(const SprObj* obj, int action, int limit = 300) {
    for (int f = 1; f <= limit; ++f) {
      Play(1);
      if (obj->action == action) return f;
    }
    return -1;
  }
  // The revenant of a computer slot standing on an edge at (x, y) in a state, its first bomb due.
  SprObj* OnEdge(int slot, int facing, int x, int y, int state = kRvReady) {
    BtlSetupSetKind(slot, 2);
    SprObj* rv = BtlRvEntry(nullptr, kSprKindRevenantFirst + slot, slot, x, y + 2048);
    EXPECT_NE(rv, nullptr);
    SprObjSetAction(rv, state);
    SprObjSetDir(rv, facing);
    SprObjSetPos(rv, x, y, 0);
    BtlPsSetState(slot, kPsOut);
    BtlPsSetRevenantState(slot, 1);
    return rv;
  }
  // The slot's bomb, null when it has none.
  static SprObj* BombOf(int slot) {
    for (SprObj* o = SprObjFirst(); o; o = SprObjNext(o))
      if (o->kind == kSprKindBomb && o->slot == slot) return o;
    return nullptr;
  }
  // A blast of the owner kind on a cell, laid out at once.
  static void BurnAt(int col, int row, int ownerKind) { BtlFireEntry(col, row, 1, 0, ownerKind, 0, -1); }

  int w = 0, h = 0, sw = 0, sh = 0;
};

// Killed by a blast, a player goes on as its revenant from the same pool element: it walks to the
// side edge nearer to it over 20 frames, and only then is it out of the battle and on the edge.
TEST_F(Revenants, AKilledPlayerComesOutAtTheNearerSideEdgeAfter20Frames) {
  struct Case {
    const char* name;
    int col, row, facing;
    bool leftEdge;
  } cases[] = {{"left half", 3, 5, 3, true},
               {"right half", 11, 3, 1, false},
               {"the middle column counts as the right half", 7, 6, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenVersus();
    SprObj* victim = Place(2, 2, c.col, c.row);
    const int y = victim->y;
    Blast(c.col, c.row, 0, 1);
    ASSERT_GT(PlayUntilKind(victim, kSprKindRevenantFirst + 2), 0);
    EXPECT_EQ(BtlRvFind(kSprKindRevenantFirst + 2), victim) << "the character's element is the revenant";
    EXPECT_EQ(victim->action, kRvAppearing);
    EXPECT_EQ(victim->y, y - 2048);
    EXPECT_EQ(FieldMapGetAttr(unsigned(c.col), unsigned(c.row)) & CELL_CHARA, 0u) << "the cell bit is gone";
    EXPECT_EQ(BtlPsGetState(2), kPsKilled) << "the judge waits while it comes out";
    EXPECT_EQ(BtlPsGetItem(2, kItemBombUp), 1);
    EXPECT_EQ(BtlPsGetItem(2, kItemFireUp), 2);
    EXPECT_EQ(PlayUntilAction(victim, kRvReady), 19) << "20 frames counting the first";
    EXPECT_EQ(SprObjGetDir(victim), c.facing);
    EXPECT_EQ(victim->x, c.leftEdge ? 0 : (w - 1) * kCell);
    EXPECT_EQ(victim->y, y - 2048);
    EXPECT_EQ(BtlPsGetState(2), kPsOut);
    EXPECT_EQ(BtlPsGetRevenantState(2), 1);
    TearDown();
  }
}

// Left and right run along the edge as seen from outside the arena, cross doubles the step, and
// past a corner the revenant goes on along the next edge.
TEST_F(Revenants, TheEdgeWalkAndItsCorners) {
  OpenVersus();
  const int nearC = 2730, farC = 6827, mid = 5 * kCell;
  struct Case {
    const char* name;
    int facing, x, y;
    std::uint16_t pad;
    int frames, facingAfter, xAfter, yAfter;
  } cases[] = {
      {"bottom edge, right: +x", 2, mid, sh - kCell, BPAD_RIGHT, 4, 2, mid + 1024, sh - kCell},
      {"cross doubles the step", 2, mid, sh - kCell, BPAD_RIGHT | BPAD_B, 4, 2, mid + 2048, sh - kCell},
      {"bottom edge, left: -x", 2, mid, sh - kCell, BPAD_LEFT, 2, 2, mid - 512, sh - kCell},
      {"top edge, right: -x", 0, mid, 0, BPAD_RIGHT, 2, 0, mid - 512, 0},
      {"top edge, left: +x", 0, mid, 0, BPAD_LEFT, 2, 0, mid + 512, 0},
      {"right edge, right: up", 1, sw - kCell, mid, BPAD_RIGHT, 2, 1, sw - kCell, mid - 512},
      {"left edge, right: down", 3, 0, mid, BPAD_RIGHT, 2, 3, 0, mid + 512},
      {"up and down are ignored", 2, mid, sh - kCell, BPAD_UP | BPAD_DOWN, 3, 2, mid, sh - kCell},
      {"bottom edge to the right edge", 2, sw - farC - 100, sh - kCell, BPAD_RIGHT, 1, 1, sw - kCell, sh - farC},
      {"bottom edge to the left edge", 2, nearC + 100, sh - kCell, BPAD_LEFT, 1, 3, 0, sh - farC},
      {"top edge to the left edge at 2730", 0, nearC + 256, 0, BPAD_RIGHT, 1, 3, 0, nearC + 1},
      {"top edge stays at 2731", 0, nearC + 257, 0, BPAD_RIGHT, 1, 0, nearC + 1, 0},
      {"top edge to the right edge", 0, sw - farC, 0, BPAD_LEFT, 1, 1, sw - kCell, nearC + 1},
      {"right edge to the top edge", 1, sw - kCell, nearC + 256, BPAD_RIGHT, 1, 0, sw - farC, 0},
      {"right edge to the bottom edge", 1, sw - kCell, sh - farC, BPAD_LEFT, 1, 2, sw - farC, sh - kCell},
      {"left edge to the top edge", 3, 0, nearC + 100, BPAD_LEFT, 1, 0, nearC + 1, 0},
      {"left edge to the bottom edge", 3, 0, sh - farC, BPAD_RIGHT, 1, 2, nearC + 1, sh - kCell},
  };
  SprObj* rv = OnEdge(1, 0, 0, 0);
  for (const Case& c : cases) {
    SprObjSetDir(rv, c.facing);
    SprObjSetPos(rv, c.x, c.y, 0);
    SprObjSetCounter(rv, 5, 1000);  // no bomb in the way of the walk
    pads[1] = c.pad;
    Play(c.frames);
    EXPECT_EQ(SprObjGetDir(rv), c.facingAfter) << c.name;
    EXPECT_EQ(rv->x, c.xAfter) << c.name;
    EXPECT_EQ(rv->y, c.yAfter) << c.name;
  }
}

// Holding right, a revenant on the bottom edge runs to its right end, up the right edge, along
// the top and down the left edge back to the bottom, never leaving the border ring.
TEST_F(Revenants, HoldingRightGoesRoundTheField) {
  OpenVersus();
  SprObj* rv = OnEdge(1, 2, 5 * kCell, sh - kCell);
  SprObjSetCounter(rv, 5, 30000);
  pads[1] = BPAD_RIGHT;
  std::string edges = "2";
  for (int f = 0; f < 2000 && edges.size() < 5; ++f) {
    Play(1);
    const int facing = SprObjGetDir(rv);
    if (char('0' + facing) != edges.back()) edges += char('0' + facing);
    const int col = (rv->x + 2048) >> 12, row = (rv->y + 2048) >> 12;
    const bool border = col == 0 || row == 0 || col == w - 1 || row == h - 1;
    ASSERT_TRUE(border) << "frame " << f << " at " << col << ", " << row;
  }
  EXPECT_EQ(edges, "21032");
}

// A revenant lifts a new bomb only when its bomb timer has run out and neither a bomb of its own
// nor a blast of its kind is left; after 7 frames of lifting circle throws it three cells in.
TEST_F(Revenants, ItsBombsWaitForTheTimerAndForItsBombAndBlastToBeGone) {
  OpenVersus();
  SprObj* victim = Place(1, 1, 3, 5);
  Blast(3, 5, 0, 1);
  ASSERT_GT(PlayUntilKind(victim, kSprKindRevenantFirst + 1), 0);
  ASSERT_EQ(PlayUntilAction(victim, kRvReady), 19);
  EXPECT_EQ(PlayUntilAction(victim, kRvLifting), 15) << "timer 5 runs 15 frames";
  SprObj* bomb = BombOf(1);
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->action, kBombLifted);
  EXPECT_EQ(SprObjGetPower(bomb), 2);
  EXPECT_EQ(SprObjGetOwnerKind(bomb), kSprKindRevenantFirst + 1);
  EXPECT_EQ(PlayUntilAction(victim, kRvAiming), 7);
  Play(5);
  EXPECT_EQ(bomb->action, kBombLifted) << "it holds the bomb until circle";
  EXPECT_EQ(bomb->x, victim->x + 2048) << "the bomb follows the revenant";
  pads[1] = BPAD_A;
  Play(1);
  pads[1] = 0;
  EXPECT_EQ(victim->action, kRvThrown);
  EXPECT_EQ(bomb->action, kBombFlying);
  EXPECT_EQ(PlayUntilAction(victim, kRvReady), 2);
  ASSERT_GT(RunUntil(bomb, kBombLying, 40), 0);
  EXPECT_EQ(bomb->x >> 12, 3);
  EXPECT_EQ(bomb->y >> 12, 5);
  // The bomb lies, then burns as a blast of the revenant's kind: no second bomb meanwhile.
  int frames = 0;
  while (BombOf(1) && frames < 200) Play(1), ++frames;
  ASSERT_LT(frames, 200);
  EXPECT_GT(BtlFireCount(kSprKindRevenantFirst + 1), 0);
  EXPECT_EQ(victim->action, kRvReady);
  while (BtlFireCount(kSprKindRevenantFirst + 1) > 0 && frames < 400) {
    EXPECT_EQ(victim->action, kRvReady) << "no bomb while its blast burns";
    Play(1), ++frames;
  }
  Play(1);
  EXPECT_EQ(victim->action, kRvLifting) << "a new bomb once the blast is gone";
}

// The throw from each edge lands three cells into the arena; with a character two cells ahead the
// short throw aims two cells in, and the bomb bounces off the character onto the next cell.
TEST_F(Revenants, TheThrowLandsInsideTheArenaByTheEdge) {
  struct Case {
    const char* name;
    int facing, col, row;
    bool charaAhead;
    int aimCol, aimRow, landCol, landRow;
  } cases[] = {{"left edge", 3, 0, 5, false, 3, 5, 3, 5},
               {"right edge", 1, 14, 5, false, 11, 5, 11, 5},
               {"top edge", 0, 5, 0, false, 5, 3, 5, 3},
               {"bottom edge", 2, 5, 10, false, 5, 7, 5, 7},
               {"a character two cells ahead", 3, 0, 5, true, 2, 5, 3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenVersus();
    ASSERT_EQ(w, 15);
    ASSERT_EQ(h, 11);
    if (c.charaAhead) Place(3, 3, 2, 5);
    SprObj* rv = OnEdge(1, c.facing, c.col * kCell, c.row * kCell);
    ASSERT_EQ(PlayUntilAction(rv, kRvAiming), 8);
    SprObj* bomb = BombOf(1);
    ASSERT_NE(bomb, nullptr);
    pads[1] = BPAD_A;
    Play(1);
    pads[1] = 0;
    ASSERT_EQ(bomb->action, kBombFlying);
    const int left = bomb->flightDuration - bomb->flightElapsed;
    EXPECT_EQ((bomb->x + bomb->stepX * left) >> 12, c.aimCol);
    EXPECT_EQ((bomb->y + bomb->stepY * left) >> 12, c.aimRow);
    ASSERT_GT(RunUntil(bomb, kBombLying, 60), 0);
    EXPECT_EQ(bomb->x >> 12, c.landCol);
    EXPECT_EQ(bomb->y >> 12, c.landRow);
    TearDown();
  }
}

// Under rule 2 the revenant whose blast killed a player comes back on the victim's cell as its
// slot's character, safe for 60 frames; under rule 1 it stays on the edge. The victim goes on as
// a revenant either way.
TEST_F(Revenants, UnderRule2ARevenantWhoseBlastKillsReturnsOnTheVictimsCell) {
  for (int rule : {1, 2}) {
    SCOPED_TRACE("rule " + std::to_string(rule));
    OpenVersus(rule);
    SprObj* rv = OnEdge(1, 3, 0, 5 * kCell);
    SprObjSetCounter(rv, 5, 30000);
    SprObj* victim = Place(2, 2, 6, 4);
    BurnAt(6, 4, kSprKindRevenantFirst + 1);
    ASSERT_GT(PlayUntilKind(victim, kSprKindRevenantFirst + 2), 0);
    Play(1);
    if (rule == 1) {
      EXPECT_EQ(BtlRvFind(kSprKindRevenantFirst + 1), rv);
      EXPECT_EQ(rv->x, 0);
      EXPECT_EQ(BtlCharaGet(1), nullptr);
    } else {
      EXPECT_EQ(BtlRvFind(kSprKindRevenantFirst + 1), nullptr);
      ASSERT_EQ(BtlCharaGet(1), rv) << "the same element is the character again";
      EXPECT_EQ(rv->action, kActNeutral);
      EXPECT_EQ(rv->x, 6 * kCell + 2048);
      EXPECT_EQ(rv->y, 4 * kCell + 1792);
      EXPECT_NE(FieldMapGetAttr(6, 4) & (1u << 1), 0u);
      EXPECT_EQ(BtlPsGetState(1), kPsInPlay);
      EXPECT_GE(BtlPsGetGrace(1), 58);
      EXPECT_EQ(BtlPsGetRevenantState(1), 0);
    }
    EXPECT_EQ(BtlRvFind(kSprKindRevenantFirst + 2), victim);
    TearDown();
  }
}

// The hurry-up: a revenant still coming out leaves on reaching the edge, one on the edge leaves
// at once with the bomb it held, a returning one goes on returning.
TEST_F(Revenants, AtTheHurryUpRevenantsLeave) {
  OpenVersus(2);
  SprObj* victim = Place(2, 2, 3, 5);
  Blast(3, 5, 0, 1);
  ASSERT_GT(PlayUntilKind(victim, kSprKindRevenantFirst + 2), 0);
  SprObj* holding = OnEdge(3, 2, 5 * kCell, 10 * kCell);
  ASSERT_EQ(PlayUntilAction(holding, kRvLifting), 1);
  EXPECT_EQ(BtlPsGetPlaced(3), 1);
  SprObj* returning = OnEdge(4, 3, 0, 7 * kCell);
  BtlRvReturn(kSprKindRevenantFirst + 4, 8, 7);
  BtlGetLoopHooks().revenantOnTimeUp();
  Play(1);
  EXPECT_EQ(BtlRvFind(kSprKindRevenantFirst + 3), nullptr) << "gone at once without a model";
  EXPECT_EQ(BtlPsGetObj(3), nullptr);
  EXPECT_EQ(BtlPsGetPlaced(3), 0) << "its bomb went with it";
  EXPECT_EQ(BombOf(3), nullptr);
  EXPECT_EQ(BtlCharaGet(4), returning) << "the return is not stopped";
  EXPECT_EQ(BtlRvFind(kSprKindRevenantFirst + 2), victim) << "still coming out";
  EXPECT_EQ(victim->action, kRvAppearing);
  int frames = 0;
  while (BtlRvFind(kSprKindRevenantFirst + 2) && frames < 40) Play(1), ++frames;
  EXPECT_EQ(frames, 18) << "removed on reaching the edge, the frame after";
  EXPECT_EQ(BtlPsGetObj(2), nullptr);
  EXPECT_EQ(BtlPsGetState(2), kPsOut);
}

// The phase the computer players read, by the revenant's state.
TEST_F(Revenants, ThePhaseByState) {
  OpenVersus();
  EXPECT_EQ(BtlRvGetPhase(kSprKindRevenantFirst + 1), 0) << "no revenant";
  SprObj* rv = OnEdge(1, 3, 0, 5 * kCell);
  const int phases[] = {0, 0, 1, 1, 3, 0, 0, 0};
  for (int state = 0; state <= 7; ++state) {
    SprObjSetAction(rv, state);
    EXPECT_EQ(BtlRvGetPhase(kSprKindRevenantFirst + 1), phases[state]) << "state " << state;
  }
  EXPECT_EQ(BtlRvGetPhase(kSprKindRevenantFirst + 2), 0) << "another slot's";
  EXPECT_EQ(BtlRvGetPhase(kSprKindBomb), 0);
}

// A human member's revenant moves and throws by that member's network pad record; the computer
// players' words do not reach it.
TEST_F(Revenants, AHumanRevenantFollowsItsMembersPad) {
  OpenVersus();
  SprObj* runner = OnEdge(2, 2, 5 * kCell, sh - kCell);
  SprObj* thrower = OnEdge(3, 0, 9 * kCell, 0);
  SprObjSetCounter(runner, 5, 30000);
  BtlSetupSetKind(2, 1);
  BtlSetupSetKind(3, 1);
  pads[2] = BPAD_LEFT;
  BtlNetPads[2].held = 0x20 | 0x4000;  // right and cross on the console's pad
  ASSERT_EQ(PlayUntilAction(thrower, kRvAiming), 8);
  EXPECT_EQ(runner->x, 5 * kCell + 8 * 512);
  BtlNetPads[3].held = 0x2000;  // circle
  Play(1);
  EXPECT_EQ(thrower->action, kRvThrown);
  ASSERT_NE(BombOf(3), nullptr);
  EXPECT_EQ(BombOf(3)->action, kBombFlying);
}

}  // namespace

namespace {

// Once the hurry-up has begun, or the battle is decided, a player killed by a blast is out for
// good.
TEST_F(Revenants, NoNewRevenantAfterTheHurryUpOrTheDecision) {
  for (bool hurry : {true, false}) {
    SCOPED_TRACE(hurry ? "hurry-up" : "decided");
    OpenVersus();
    SprObj* victim = Place(2, 2, 3, 5);
    if (hurry) BtlSetPressureTime();
    else BtlSetPhaseOnly(kPhaseJudgeWait);
    Blast(3, 5, 0, 1);
    int frames = 0;
    while (BtlPsGetObj(2) && frames < 200) Play(1), ++frames;
    EXPECT_LT(frames, 200) << "the character is released";
    EXPECT_EQ(BtlRvFind(kSprKindRevenantFirst + 2), nullptr);
    EXPECT_EQ(BtlPsGetState(2), kPsOut);
    EXPECT_EQ(victim->kind, 2);
    TearDown();
  }
}

}  // namespace
