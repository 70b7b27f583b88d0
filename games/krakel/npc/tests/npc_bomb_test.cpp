// Computer players among live bombs: the battle's own bombs, blasts and character control run
// with the brains installed, frame by frame in the battle loop's order.
#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_revenant.h"
#include "games/krakel/battle/tests/bomb_field.h"
#include "games/krakel/npc/npc.h"
#include "games/krakel/npc/npc_brain.h"

namespace {

class NpcBombs : public BombField {
 protected:
  // A walled empty field of a versus stage in single play, the brains installed, slot 0 a
  // computer player in its corner.
  void Open() {
    OpenActing(kBtlModeStory, 21);
    BtlNpcInstall();
  }
  void TearDown() override {
    BtlNpcDelete();
    BtlNpcSetActHook(nullptr);
    BombField::TearDown();
  }
  // One battle frame: pads, objects, blasts and blocks, then the computer players' drive.
  void Frame() {
    Run(1);
    BtlNpcCtrlDrive();
  }
  static bool AnyBurning() {
    for (int r = 0; r < BtlGetMapHeight(); ++r)
      for (int c = 0; c < BtlGetMapWidth(); ++c)
        if (Burning(c, r)) return true;
    return false;
  }
  static std::pair<int, int> CellOf(const SprObj* obj) { return {obj->x >> 12, obj->y >> 12}; }
};

// A general-brain player standing on a live bomb walks out of its reach before the blast and is
// never on a burning cell, at every level.
TEST_F(NpcBombs, GeneralBrainLeavesABombsReachBeforeTheBlast) {
  for (int level = 0; level < 4; ++level) {
    Open();
    BtlSetupSetNpcLevel(1, level);
    SprObj* bot = Place(1, 1, 7, 5);
    BtlNpcCreate();
    SprObj* bomb = BtlBombSet(bot, 0, 4, 7, 5);  // its reach covers the lines of the scan
    ASSERT_NE(bomb, nullptr);
    int frame = 0;
    for (; frame < 400 && !AnyBurning(); ++frame) Frame();
    ASSERT_TRUE(AnyBurning()) << "level " << level << ": the bomb went off";
    const auto [x, y] = CellOf(bot);
    EXPECT_TRUE(x != 7 || y != 5) << "level " << level << ": still on the bomb";
    for (int f = 0; f < 60 && AnyBurning(); ++f) {
      const auto [cx, cy] = CellOf(bot);
      EXPECT_FALSE(Burning(cx, cy)) << "level " << level << " frame " << f;
      Frame();
    }
    TearDown();
  }
}

// A story enemy's bomb step reaches the battle through its pad word: character 24 in its bombing
// mode sets a bomb on its own cell within the frames its queue takes.
TEST_F(NpcBombs, EnemyBombStepSetsABombThroughThePad) {
  Open();
  SprObj* enemy = Place(1, 24, 7, 5);
  BtlPsSetItem(1, kItemBombUp, 1);  // one bomb to set
  BtlNpcCreate();
  BtlNpc& npc = *BtlNpcGet(1);
  npc.firstThink = 0;
  npc.mode = 4;
  npc.state = kNpcPlan;
  int frame = 0;
  for (; frame < 6 && !BtlBombGetAt(7, 5); ++frame) Frame();
  const SprObj* bomb = BtlBombGetAt(7, 5);
  ASSERT_NE(bomb, nullptr) ;
  EXPECT_EQ(bomb->slot, enemy->slot);
}

}  // namespace

namespace {

// A computer slot's revenant in network versus takes its pad words from the revenant brain: it
// walks the edges, lifts its bombs and throws them into the arena, and in time hits the player
// standing still in front of the left edge.
TEST_F(NpcBombs, AComputerRevenantThrowsByItsBrain) {
  OpenActing(kBtlModeVersus, 21);
  BtlNpcInstall();
  BtlRevenantInstall();
  BtlSetupSetRevenantRule(1);
  BtlSetupSetNpcLevel(0, 3);
  vlibRandSeed(7);  // the brain's draws, whatever ran before
  Place(1, 1, 3, 5);
  BtlSetupSetKind(1, 1);  // a member who stands still
  BtlNpcCreate();
  SprObj* rv = BtlRvEntry(owner, kSprKindRevenantFirst, 0, owner->x, 5 * 4096 + 1792);
  ASSERT_NE(rv, nullptr);
  int throws = 0, frames = 0;
  std::vector<std::pair<int, int>> landed;
  for (; frames < 3600 && BtlPsGetObj(1) && BtlPsGetObj(1)->kind == 1; ++frames) {
    const int before = rv->action;
    Frame();
    const std::uint16_t pad = std::uint16_t(BtlPsGetPad(0));
    EXPECT_EQ(pad & ~(BPAD_DIRS | BPAD_A | BPAD_B), 0) << "frame " << frames;
    if (before == 4 && rv->action == 5) ++throws;
    for (SprObj* o = SprObjFirst(); o; o = SprObjNext(o))
      if (o->kind == kSprKindBomb && SprObjGetOwnerKind(o) == kSprKindRevenantFirst && o->action == kBombLying &&
          (landed.empty() || landed.back() != CellOf(o)))
        landed.push_back(CellOf(o));
    ASSERT_EQ(BtlRvFind(kSprKindRevenantFirst), rv);
  }
  EXPECT_GE(throws, 1) << "after " << frames << " frames";
  ASSERT_GE(landed.size(), 1u);
  for (const auto& [col, row] : landed) {
    EXPECT_TRUE(col > 0 && row > 0 && col < BtlGetMapWidth() - 1 && row < BtlGetMapHeight() - 1)
        << "inside the ring: " << col << ", " << row;
  }
  const SprObj* member = BtlPsGetObj(1);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->kind, kSprKindRevenantFirst + 1) << "the member in front was hit and went on as a revenant";
}

// A computer revenant walks the edges to the point it drifts to: along its own edge, and round
// the nearer corner onto the next edge when the point lies beyond the field's half line. The edge
// walk takes left and right as seen from outside the arena, on every edge.
TEST_F(NpcBombs, AComputerRevenantWalksTheEdgesToItsPoint) {
  struct Case {
    const char* what;
    int startY, goalX, goalY, facing;  // cells; facing: the edge it ends on
  };
  const Case cases[] = {
      {"down the left edge", 3, 2, 8, 3},
      {"up the left edge", 8, 2, 2, 3},
      {"round the corner onto the top edge and along it", 5, 11, 2, 0},
      {"round the corner onto the bottom edge and along it", 6, 11, 9, 2},
  };
  for (const Case& c : cases) {
    OpenActing(kBtlModeVersus, 21);
    BtlNpcInstall();
    BtlRevenantInstall();
    BtlSetupSetRevenantRule(1);
    BtlNpcCreate();
    SprObj* rv = BtlRvEntry(owner, kSprKindRevenantFirst, 0, owner->x, c.startY * 4096 + 1792);
    ASSERT_NE(rv, nullptr);
    BtlNpc& npc = *BtlNpcGet(0);
    const int px = c.goalX * 4096, py = c.goalY * 4096;
    bool arrived = false;
    for (int f = 0; f < 600 && !arrived; ++f) {
      npc.rvTarget = -1;
      npc.rvRetarget = 1000;  // no new choice: the point stays
      npc.rvGoalX = std::uint8_t(c.goalX);
      npc.rvGoalY = std::uint8_t(c.goalY);
      Frame();
      const int along = c.facing == 0 || c.facing == 2 ? rv->x + 1365 - px : rv->y + 1365 - py;
      arrived = SprObjGetDir(rv) == c.facing && std::abs(along) <= 256 + 512;
    }
    EXPECT_TRUE(arrived) << c.what << ": at " << rv->x << ", " << rv->y << " facing " << SprObjGetDir(rv);
    TearDown();
  }
}

}  // namespace
