// The play view's planes on the built disc's stages: where the table marks the backdrop, the
// stage's sky becomes the backdrop at the second call (draw flag 0x10, no depth writes; frame
// flag 2, the alpha cut, cleared); elsewhere, and at the set-up's call, it stays as it was. A
// stage without a sky is left alone.
#include <gtest/gtest.h>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dmodel.h"
#include "games/krakel/battle/btl_camera.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

using vlib::graphics::v3dCamera;
using vlib::graphics::v3dModel;

class Backdrop : public BattleOnDisc {};

struct Flags {
  bool depthWrites, alphaCut;
};
Flags FlagsOf(const v3dModel* sky) {
  return {!(sky->state_->depthFlags & kBtlBackdropDrawFlags), (sky->state_->renderFlags & kBtlBackdropFrameFlag) != 0};
}

TEST_F(Backdrop, TheMarkedStagesDrawTheirSkyBehindThePlayView) {
  struct Case {
    int mode, type;
    bool backdrop;
  };
  // Type 5's sky is marked; type 24 (versus) has a sky but no mark.
  for (const Case c : {Case{kBtlModeStory, 5, true}, Case{kBtlModeVersus, 24, false}}) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    Run(c.mode, c.type, [&] {
      Stage(c.type);
      v3dModel* sky = BtlStageGetModel(0);
      ASSERT_NE(sky, nullptr) << "the stage has a sky";
      ASSERT_TRUE(FlagsOf(sky).depthWrites) << "as loaded";
      sky->state_->renderFlags |= kBtlBackdropFrameFlag;  // a sky drawn with the alpha cut
      auto* camera = new v3dCamera();
      KraSetCameraNearFar(camera, c.type, 0);
      EXPECT_TRUE(FlagsOf(sky).depthWrites) << "the set-up's call";
      EXPECT_TRUE(FlagsOf(sky).alphaCut);
      KraSetCameraNearFar(camera, c.type, 1);
      EXPECT_EQ(FlagsOf(sky).depthWrites, !c.backdrop);
      EXPECT_EQ(FlagsOf(sky).alphaCut, !c.backdrop);
      EXPECT_EQ(FlagsOf(BtlStageGetModel(1)).depthWrites, true) << "the stage itself as loaded";
      delete camera;
    });
  }
}

TEST_F(Backdrop, AStageWithoutASkyIsLeftAlone) {
  Run(kBtlModeStory, 11, [this] {
    Stage(11);
    ASSERT_EQ(BtlStageGetModel(0), nullptr);
    auto* camera = new v3dCamera();
    KraSetCameraNearFar(camera, 11, 1);
    EXPECT_EQ(camera->viewParams_.farZ, 7000);
    EXPECT_TRUE(FlagsOf(BtlStageGetModel(1)).depthWrites) << "the stage itself as loaded";
    delete camera;
  });
}

}  // namespace
