// The pressure blocks' models on a stage set up from the built disc: each falling block a model
// of its own in the world, the first ring's blocks given way to the ring model once it is full,
// and every model out of the world with the record.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_pb.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

// The disc copy with the pressure blocks' models, which the copy's source directory lacks.
class PbModels : public BattleOnDisc {
 protected:
  void SetUp() override {
    BattleOnDisc::SetUp();
    const std::filesystem::path built = std::filesystem::path(KRAKEL_DATA).parent_path() / "datasrc" / "pblock";
    std::filesystem::copy(built, base / "PSP_GAME/USRDIR/krakel/datasrc/pblock");
  }
};

int Live() {
  int n = 0;
  for (int i = 0; i < kPbModels; ++i) n += BtlPbGet()->placedCol[i] >= 0;
  return n;
}

TEST_F(PbModels, BlocksComeAsModelsAndTheFirstRingMergesIntoOne) {
  Run(kBtlModeVersus, 21, [] {
    ASSERT_EQ(BtlStageInit(21), 0);
    BtlPbCreate();
    const int before = BtlStageGetWorld()->count_;
    vlibRandSeed(1);
    BtlPbStart(kPbSpiral, 0, 2360);
    BtlPbDrive();
    EXPECT_EQ(BtlStageGetWorld()->count_, before + 1) << "the first block falls";
    int merged = -1;
    for (int f = 0; f < 1000 && BtlPbGet()->state == 1 && merged < 0; ++f) {
      const int live = Live(), count = BtlStageGetWorld()->count_;
      EXPECT_EQ(count, before + live + BtlPbRingModels()) << f;
      BtlPbDrive();
      if (BtlPbRingModels() == 1) merged = live;
    }
    ASSERT_GT(merged, 30) << "the first ring's blocks were in the world";
    EXPECT_EQ(BtlStageGetWorld()->count_, before + Live() + 1) << "one ring model for them";
    BtlPbDelete();
    EXPECT_EQ(BtlStageGetWorld()->count_, before);
  });
}

}  // namespace
