// A kicked soft block's models hold back its first half cell of movement and catch up when it
// comes to rest; the bomb lookup by cell takes the cell's hint only when it names that bomb, and
// the walk meets the bomb that lookup finds.
#include <gtest/gtest.h>

#include <vector>

#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/tests/bomb_field.h"

namespace {

constexpr int kDown = 0, kRight = 3;

class SoftRest : public BombField {
 protected:
  void SetUp() override {
    Open(kBtlModeStory, 0);
    Wall();
  }
};

// Kicked right or down from (5, 5): the model keeps still for two frames (2048 of the block's
// 1024 a frame), then runs half a cell behind it, and is on the block's cell once it rests.
TEST_F(SoftRest, AKickedBlocksModelTrailsByHalfACellUntilItRests) {
  for (const int dir : {kRight, kDown}) {
    BtlSoftBlockRemoveAll();
    BtlSoftBlockEntry(5, 5, -1, 0);
    SoftBlock* b = BtlSoftBlockAt(5, 5);
    ASSERT_NE(b, nullptr);
    float start[3];
    BtlSoftBlockModelAt(b, start);
    ASSERT_EQ(BtlSoftBlockKick(5, 5, dir, 0), 1);
    const int axis = dir == kRight ? 0 : 2;
    const float sign = dir == kRight ? 1.0f : -1.0f;  // z runs towards row 0
    std::vector<float> behind;  // world units the model trails the block by, per frame
    for (int f = 0; f < 6; ++f) {
      Run(1);
      float at[3];
      BtlSoftBlockModelAt(b, at);
      const float block = dir == kRight ? (float(b->x) / 4096 - float(BtlGetMapWidth()) / 2) * 200
                                        : (float(BtlGetMapHeight()) / 2 - float(b->y) / 4096) * 200;
      behind.push_back((block - at[axis]) * sign);
      if (f < 2) {
        EXPECT_FLOAT_EQ(at[axis], start[axis]) << dir << " frame " << f;
      }
      EXPECT_FLOAT_EQ(at[dir == kRight ? 2 : 0], start[dir == kRight ? 2 : 0]) << "the other axis";
    }
    EXPECT_FLOAT_EQ(behind[0], 50.0f);
    for (std::size_t f = 1; f < behind.size(); ++f) EXPECT_FLOAT_EQ(behind[f], 100.0f) << dir << " frame " << f;
    BtlSoftBlockStopAll();
    ASSERT_GT(RunWhile(kSoftResting), 0);
    float rest[3];
    BtlSoftBlockModelAt(b, rest);
    const float cell = dir == kRight ? float(b->col - BtlGetMapWidth() / 2) * 200 : float(BtlGetMapHeight() / 2 - b->row) * 200;
    EXPECT_FLOAT_EQ(rest[axis], cell) << "on its cell again";
  }
}

// The hint may name anything: a character, another cell's bomb, a free element.
TEST_F(SoftRest, ABombIsFoundByItsCellWhateverTheHintNames) {
  BtlPsSetItem(0, kItemBombUp, 2);
  SprObj* a = BtlBombSet(owner, 0, 1, 5, 5);
  SprObj* b = BtlBombSet(owner, 0, 1, 8, 5);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (const int hint : {SprObjIndexOf(a), SprObjIndexOf(b), SprObjIndexOf(owner), 7}) {
    FieldMapSetIndex(5, 5, hint);
    EXPECT_EQ(BtlBombGetAt(5, 5), a) << hint;
  }
  FieldMapSetIndex(8, 5, SprObjIndexOf(a));
  EXPECT_EQ(BtlBombGetAt(8, 5), b);
  EXPECT_EQ(BtlBombGetAt(6, 5), nullptr) << "no bomb flag, no bomb";
}

// The walk's hit test meets the bomb the cell's lookup finds: one that lies, slides or burns
// there, not one still on the cell's flag while it fades away.
TEST_F(SoftRest, TheWalkMeetsOnlyABombThatLiesOnTheCell) {
  SprObj* bomb = BtlBombSet(owner, 0, 1, 3, 1);
  ASSERT_NE(bomb, nullptr);
  const std::int32_t x = 2 * 4096 + 2048, y = 1 * 4096 + 2048;
  EXPECT_EQ(BtlHitTest(x, y, 2048, 0), 3) << "a lying bomb ahead";
  SprObjSetAction(bomb, kBombFading);
  EXPECT_TRUE(FieldMapGetAttr(3, 1) & CELL_BOMB);
  EXPECT_EQ(BtlHitTest(x, y, 2048, 0), 0) << "a fading one does not block";
}

// A kicked bomb stops before a lying bomb but slides on past one that fades away.
TEST_F(SoftRest, AKickedBombStopsOnlyBeforeABombThatLies) {
  for (const bool fading : {false, true}) {
    BtlBombAllKill();
    Run(1);
    BtlPsSetItem(0, kItemBombUp, 2);
    SprObj* kicked = BtlBombSet(owner, 0, 1, 3, 1);
    SprObj* other = BtlBombSet(owner, 0, 1, 6, 1);
    ASSERT_NE(kicked, nullptr);
    ASSERT_NE(other, nullptr);
    if (fading) {
      SprObjSetAction(other, kBombFading);
      SprObjSetCounter(other, 0, 200);  // still fading for 100 frames
    }
    BtlBombKick(kicked, owner, 3, 0);
    Run(14);
    EXPECT_EQ(kicked->x >> 12, fading ? 7 : 5) << fading;
  }
}

}  // namespace
