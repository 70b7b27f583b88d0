// Computer players among live bombs: the battle's own bombs, blasts and character control run
// with the brains installed, frame by frame in the battle loop's order.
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
