// The loading indicator while the battle's archives load: its layer lies over the battle world
// with the black plate drawn in every waiting frame, and it is gone once the archives are in,
// also when an archive fails.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

// The 2D layers in the battle world other than the battle's own display layer.
int ExtraLayers(int* plates = nullptr) {
  vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  if (world == nullptr) return 0;
  int layers = 0;
  for (vlib::graphics::vlibObject* object : world->slots_) {
    if (object == nullptr || object == BtlStageGetLayer() || std::strcmp(object->GetClassName(), "v2dBase") != 0)
      continue;
    ++layers;
    if (plates == nullptr) continue;
    for (const auto& entry : static_cast<vlib::graphics::v2dBase*>(object)->entries_)
      if (entry.list != nullptr && !entry.list->Textured()) *plates += entry.list->count;
  }
  return layers;
}

struct Seen {
  int frames = 0, withIcon = 0, withPlate = 0;
};
Seen gSeen;

class ArcIcon : public BattleOnDisc {
 protected:
  // The harness's set-up frame, watching the world in each.
  static void WatchFrames() {
    static BtlStageSteps steps;
    steps = BtlStageGetSteps();
    static void (*inner)() = nullptr;
    inner = steps.setupFrame;
    steps.setupFrame = [] {
      ++gSeen.frames;
      int plates = 0;
      if (ExtraLayers(&plates) == 1) ++gSeen.withIcon;
      if (plates > 0) ++gSeen.withPlate;
      inner();
    };
    BtlStageSetSteps(&steps);
    gSeen = {};
  }
};

TEST_F(ArcIcon, TurnsOverTheWorldWhileTheArchivesLoadAndLeavesWithThem) {
  Run(0, 0, [] {
    WatchFrames();
    ASSERT_EQ(BtlStageInit(0), 0);
    EXPECT_GT(gSeen.withIcon, 4) << "the four opening frames and the waits";
    EXPECT_GT(gSeen.withPlate, 0) << "a waiting frame draws the indicator";
    EXPECT_LT(gSeen.withIcon, gSeen.frames) << "the stage's own frames come after it";
    EXPECT_EQ(ExtraLayers(), 0);
  });
}

TEST_F(ArcIcon, AFailedArchiveTakesTheIndicatorAwayToo) {
  std::filesystem::remove(data / "charClpsp.arc");
  Run(0, 2, [] {
    WatchFrames();
    EXPECT_EQ(BtlStageInit(2), -1);
    EXPECT_GT(gSeen.withIcon, 0);
    EXPECT_EQ(ExtraLayers(), 0);
  });
}

}  // namespace
