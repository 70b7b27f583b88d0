// Models loaded with their motions, motions with many tracks, and rest poses, over files written
// by the package tools and loaded through the engine's loader thread.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/tests/package_fixture.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/kernel.h"
#include "tools/qmx/qmxwriter.h"

using namespace vlib::graphics;

// A frame wait lets the loader thread work and runs the data upkeep; no display frame is drawn.
extern "C" void __wrap__Z18vlibWaitFrameTimedv() {
  sceKernelDelayThread(1000);
  vlibDataUpdate();
}

namespace {

using Bytes = PackageFilesTest::Bytes;

// Two nodes: "root" at (0, 10, 0) and its child "arm" 5 along x.
Bytes TwoNodeModel() {
  qmxtool::Model model;
  int material = model.AddMaterial("grey", {0.5f, 0.5f, 0.5f, 1.0f});
  int root = model.AddNode("root", -1, qmxtool::Translation(0, 10, 0));
  int arm = model.AddNode("arm", root, qmxtool::Translation(5, 0, 0));
  model.Attach(arm, model.AddBox("box", {1, 1, 1}, material));
  return model.Write();
}

// One key per track; the named tracks first, then `extra` tracks that name no node.
Bytes MotionWith(std::initializer_list<const char*> names, int extra) {
  qmxtool::Motion motion(1.0f);
  for (const char* name : names) motion.AddTrack(name).Key(0, {0, 0, 0}, {0, 0, 0, 1});
  for (int i = 0; i < extra; ++i) {
    motion.AddTrack("extra" + std::to_string(i)).Key(0, {0, 0, 0}, {0, 0, 0, 1});
  }
  return motion.Write();
}

class MotionTest : public PackageFilesTest {
 protected:
  void SetUp() override {
    PackageFilesTest::SetUp();
    Write("m.qmx", TwoNodeModel());
    Write("walk.qmm", MotionWith({"root", "arm"}, 0));
    Write("wave.qmm", MotionWith({"arm"}, 0));
    Write("crowd.qmm", MotionWith({"arm"}, 69));
    Write("step.qmm", MotionWith({"root"}, 0));
  }
};

}  // namespace

TEST_F(MotionTest, LoadWithMotionsFillsTheSlotsFromZero) {
  Run([] {
    auto* model = new v3dModel();
    const char* names[] = {"disc0:/m.qmx", "disc0:/walk.qmm", "disc0:/wave.qmm", nullptr};
    EXPECT_EQ(model->LoadWithMotions(names), 1);
    ASSERT_NE(model->Data(), nullptr);
    ASSERT_NE(model->Control(), nullptr);
    v3dMotionData* set = model->Control()->set_;
    ASSERT_EQ(set->slotCount_, 2);
    EXPECT_TRUE(set->slots_[0]->HasName("disc0:/walk.qmm"));
    EXPECT_TRUE(set->slots_[1]->HasName("disc0:/wave.qmm"));
    EXPECT_EQ(model->Control()->GetTrackCount(1), 1);
    vlibObjectRelease(model);
  });
}

// Without a playing motion every palette entry is the rest world matrix of its node.
TEST_F(MotionTest, AdvanceWithoutAMotionGivesTheRestWorldMatrices) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    model->LoadMotion("disc0:/walk.qmm", 0);
    v3dMotionControl* control = model->Control();
    ASSERT_EQ(control->GetCurrent(), -1);
    control->Advance();
    const qmxMatrix* rest = model->Data()->GetRestWorldMatrices();
    for (int n = 0; n < model->GetNodeCount(); ++n) {
      EXPECT_TRUE(qmxMatrixEqual(&control->Palette()[n], &rest[n])) << n;
    }
    vlibObjectRelease(model);
  });
}

// A motion of 70 tracks takes an allocated track map and raises the pose count past the model's
// two nodes; the rest local matrices stay in front and playing it touches only mapped nodes.
TEST_F(MotionTest, ManyTracksRaiseThePoseCountBeyondTheNodes) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    model->LoadMotion("disc0:/crowd.qmm", 0);
    v3dMotionData* set = model->Control()->set_;
    v3dSingleMotionData* crowd = set->slots_[0];
    ASSERT_EQ(crowd->GetLoadStatus(), 0);
    EXPECT_NE(crowd->trackMap_, crowd->mapRoom_);
    EXPECT_EQ(crowd->trackMap_[0], 70);
    EXPECT_EQ(crowd->trackMap_[1], model->FindNode("arm"));
    EXPECT_EQ(crowd->trackMap_[70], -1);
    EXPECT_EQ(set->poseCount_, 70);
    const qmxMatrix* restLocal = model->Data()->GetRestLocalMatrices();
    EXPECT_TRUE(qmxMatrixEqual(&set->local_[0], &restLocal[0]));
    EXPECT_TRUE(qmxMatrixEqual(&set->local_[1], &restLocal[1]));

    v3dMotionControl* control = model->Control();
    control->Play(0, 1, 0.0f);
    control->Advance();
    const int root = model->FindNode("root");
    const int arm = model->FindNode("arm");
    EXPECT_FLOAT_EQ(control->Palette()[root].m[3][1], 10.0f) << "root has no track: rest pose";
    EXPECT_FLOAT_EQ(control->Palette()[arm].m[3][0], 0.0f) << "arm sampled at the origin";
    vlibObjectRelease(model);
  });
}

TEST_F(MotionTest, AssigningAModelToItselfKeepsItsDataAndControl) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    model->LoadMotion("disc0:/walk.qmm", 0);
    v3dModelData* data = model->Data();
    v3dMotionControl* control = model->Control();
    EXPECT_EQ(model->Assign(model), 1);
    EXPECT_EQ(model->Data(), data);
    EXPECT_EQ(model->Control(), control);
    EXPECT_EQ(data->refCount_, 1);
    vlibObjectRelease(model);
  });
}

// Playing the motion that already plays, with a fade length and no fade running: no fade starts;
// the new step, loop and range apply from the motion's current time, and a paused motion runs on.
// Without a fade length the same call restarts it at its start.
TEST_F(MotionTest, PlayingTheCurrentMotionAgainKeepsItsTime) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    model->LoadMotion("disc0:/walk.qmm", 0);
    v3dMotionControl* control = model->Control();
    control->Play(0, 1, 0.0f);
    for (int i = 0; i < 6; ++i) control->Advance();
    const float time = control->GetTime();
    ASSERT_GT(time, 0.1f);
    vlibTween* x = control->blend_.current;
    x->SetPaused(1);
    control->PlayEx(0, 0, 0.1f, 0.9f, 0.5f, 2.0f);
    EXPECT_EQ(control->blend_.current, x);
    EXPECT_EQ(x->value, time);
    EXPECT_EQ(x->paused, 0);
    EXPECT_EQ(x->loop, 0);
    EXPECT_EQ(x->start, 0.1f);
    EXPECT_EQ(x->end, 0.9f);
    EXPECT_FLOAT_EQ(x->step, 2.0f / 60.0f);
    EXPECT_EQ(control->blend_.blending, 0);
    EXPECT_EQ(control->blend_.next->tag, -1);
    control->Advance();
    EXPECT_FLOAT_EQ(control->GetTime(), time + 2.0f / 60.0f * vlibGetFrameInterval());
    control->PlayEx(0, 0, 0.1f, 0.9f, 0.0f, 2.0f);
    EXPECT_EQ(control->GetTime(), 0.1f);
    vlibObjectRelease(model);
  });
}

// During a fade, playing the incoming motion again starts the fade anew from that motion's
// current time, without its loop and with the new range and length; a third motion takes the
// incoming place from its start with its loop.
TEST_F(MotionTest, PlayingTheIncomingMotionRestartsTheFadeFromItsTime) {
  Run([] {
    auto* model = new v3dModel("disc0:/m.qmx");
    model->LoadMotion("disc0:/walk.qmm", 0);
    model->LoadMotion("disc0:/wave.qmm", 1);
    model->LoadMotion("disc0:/step.qmm", 2);
    v3dMotionControl* control = model->Control();
    control->Play(0, 1, 0.0f);
    control->Play(1, 1, 0.5f);
    for (int i = 0; i < 6; ++i) control->Advance();
    vlibTweenBlend& blend = control->blend_;
    ASSERT_EQ(blend.blending, 1);
    ASSERT_LT(blend.weight, 1.0f);
    const float time = blend.next->value;
    ASSERT_GT(time, 0.05f);

    control->PlayEx(1, 1, 0.05f, 0.95f, 0.25f, 3.0f);
    EXPECT_EQ(blend.current->tag, 0) << "the fade keeps its direction";
    EXPECT_EQ(blend.next->tag, 1);
    EXPECT_EQ(blend.next->value, time);
    EXPECT_EQ(blend.next->loop, 0);
    EXPECT_EQ(blend.next->start, 0.05f);
    EXPECT_EQ(blend.next->end, 0.95f);
    EXPECT_EQ(blend.next->step, blend.current->step) << "a fade runs at the outgoing step";
    EXPECT_EQ(blend.length, 0.25f);
    EXPECT_EQ(blend.weight, 1.0f);
    EXPECT_EQ(blend.blending, 1);

    control->PlayEx(2, 1, 0.3f, 0.6f, 0.5f, 1.0f);
    EXPECT_EQ(blend.current->tag, 0);
    EXPECT_EQ(blend.next->tag, 2);
    EXPECT_EQ(blend.next->value, 0.3f);
    EXPECT_EQ(blend.next->loop, 1);
    EXPECT_EQ(blend.length, 0.5f);
    EXPECT_EQ(blend.weight, 1.0f);
    vlibObjectRelease(model);
  });
}
