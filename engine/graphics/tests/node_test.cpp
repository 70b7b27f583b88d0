#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/tests/scene_fixture.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"

using namespace vlib::graphics;

namespace {
std::vector<std::string> gDebugNames;
}  // namespace

// The engine's debug name call does nothing; here it records the names it is given.
extern "C" void __wrap__Z17vlibDebugNameStubPKc(const char* name) { gDebugNames.emplace_back(name); }

TEST(v3dFrame, NewFrameDefaults) {
  auto* frame = new v3dFrame();
  EXPECT_EQ(frame->priority_, 8);
  EXPECT_EQ(frame->GetLight(), nullptr);
  EXPECT_EQ(frame->hidden_, 0);
  EXPECT_EQ(frame->state_->matrix.m[0], 1.0f);
  EXPECT_EQ(frame->state_->matrix.m[15], 1.0f);
  frame->state_->matrix.m[14] = 42.0f;
  frame->state_->dirty = 0;
  frame->UpdateDepth();
  EXPECT_EQ(frame->viewDepth_, 42.0f) << "without a world the depth is the translation's z";
  vlibObjectRelease(frame);
}

TEST(v3dFrame, AlphaIsClampedIntoTheTopByte) {
  auto* frame = new v3dFrame();
  frame->state_->colour = 0x11223344u;
  const struct {
    float alpha;
    std::uint32_t byte;
  } cases[] = {{1.5f, 255}, {-1.0f, 0}, {0.5f, 127}, {1.0f, 255}};
  for (const auto& c : cases) {
    frame->SetAlpha(c.alpha);
    EXPECT_EQ(frame->state_->colour, (c.byte << 24) | 0x223344u) << c.alpha;
  }
  vlibObjectRelease(frame);
}

TEST(v3dFrame, LayerOfEachPriority) {
  const struct {
    int priority;
    std::uint16_t layer;
  } cases[] = {{0, 10},     {1, 20},     {2, 89},     {3, 257},    {14, 290},
               {15, 65445}, {16, 65455}, {17, 65525}, {-1, 65535}, {18, 65490}};
  for (const auto& c : cases) EXPECT_EQ(v3dFrame::GetLayer(c.priority), c.layer) << c.priority;
}

TEST(v3dFrame, CopyingValuesKeepsLightCountsBalanced) {
  auto* first = new v3dLight(2);
  auto* second = new v3dLight(2);
  auto* source = new v3dFrame();
  auto* target = new v3dFrame();
  source->SetLight(first);
  source->priority_ = 3;
  source->SetName("source");
  target->SetLight(second);
  target->CopyValues(source);
  EXPECT_EQ(target->GetLight(), first);
  EXPECT_EQ(first->refCount_, 3);
  EXPECT_EQ(second->refCount_, 1) << "the replaced light is released";
  target->CopyValues(source);
  EXPECT_EQ(first->refCount_, 3) << "copying the same light again changes nothing";
  EXPECT_EQ(target->priority_, 3);
  EXPECT_STREQ(target->GetName(), "source");
  auto* copy = new v3dFrame(*source);
  EXPECT_EQ(first->refCount_, 4);
  EXPECT_NE(copy->state_, source->state_);
  vlibObjectRelease(copy);
  vlibObjectRelease(target);
  vlibObjectRelease(source);
  EXPECT_EQ(first->refCount_, 1);
  vlibObjectRelease(first);
  vlibObjectRelease(second);
}

namespace {

class GroupTest : public ::testing::Test {
 protected:
  void TearDown() override { vlibObjectRelease(group); }
  RecordingFrame* Child(const char* name, int priority, int drawType, unsigned alpha,
                        float depth = 0.0f) {
    auto* frame = new RecordingFrame(&log, name, priority, drawType, alpha, depth);
    group->AddFrame(frame);
    vlibObjectRelease(frame);
    return frame;
  }
  void GroupLook(int drawType, unsigned alpha) {
    group->SetDrawType(drawType);
    group->state_->colour = (group->state_->colour & 0xFFFFFFu) | alpha << 24;
  }

  v3dFrameGroup* group = new v3dFrameGroup();
  std::vector<DrawCall> log;
};

}  // namespace

TEST_F(GroupTest, SortedGroupDrawsBySortValueThenFarthestFirst) {
  GroupLook(1, 255);
  Child("802", 8, 2, 255);
  Child("301", 3, 1, 255);
  Child("801-near", 8, 1, 255, 1.0f);
  Child("302", 3, 2, 255);
  Child("801-far", 8, 1, 255, 7.0f);
  group->Draw();
  const std::vector<std::string> expected = {"301", "302", "801-far", "801-near", "802"};
  EXPECT_EQ(Names(log), expected);
}

TEST_F(GroupTest, GroupAlphaAndDrawTypeReachTheChildren) {
  GroupLook(1, 128);
  Child("opaque", 8, 1, 200);
  Child("translucent", 8, 2, 255);
  Child("faint", 8, 2, 1);
  group->sorted_ = 0;
  group->Draw();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_FALSE(log[0].with) << "an opaque child of an opaque group draws itself";
  EXPECT_TRUE(log[1].with);
  EXPECT_EQ(log[1].drawType, 2);
  EXPECT_FLOAT_EQ(log[1].alpha, 128.0f / 255.0f);

  log.clear();
  GroupLook(1, 255);
  group->Draw();
  ASSERT_EQ(log.size(), 2u) << "alpha 1 under a full group is still below the visible alpha";
  EXPECT_EQ(log[1].drawType, 1) << "a fully opaque group draws its children as type 1";
  EXPECT_EQ(log[1].alpha, 1.0f);
}

TEST_F(GroupTest, ManyChildrenSortThroughAHeapBlock) {
  for (int i = 0; i < 300; ++i) Child(i % 2 ? "late" : "early", i % 2 ? 9 : 2, 2, 255);
  group->Draw();
  ASSERT_EQ(log.size(), 300u);
  EXPECT_EQ(log[149].name, "early");
  EXPECT_EQ(log[150].name, "late");
}

TEST_F(GroupTest, CopiedGroupStartsEmptyAndUnsorted) {
  Child("child", 8, 1, 255);
  auto* copy = new v3dFrameGroup(static_cast<const v3dFrame&>(*group));
  EXPECT_EQ(copy->children_.count_, 0);
  EXPECT_EQ(copy->sorted_, 0);
  EXPECT_EQ(group->sorted_, 1);
  EXPECT_STREQ(copy->GetName(), "v3dFrameGroup");
  vlibObjectRelease(copy);
}

TEST(v3dCamera, NewCameraViewWindow) {
  auto* camera = new v3dCamera();
  const v3dViewParams& p = camera->viewParams_;
  EXPECT_NEAR(p.right, 12.032f, 5e-4f);
  EXPECT_NEAR(p.left, -12.032f, 5e-4f);
  EXPECT_NEAR(p.top, 6.818f, 5e-4f);
  EXPECT_NEAR(p.bottom, -6.818f, 5e-4f);
  EXPECT_EQ(p.viewportRight, 479.0f);
  EXPECT_EQ(p.viewportBottom, 271.0f);
  EXPECT_EQ(p.nearZ, 20.0f);
  EXPECT_EQ(p.farZ, 20000.0f);
  // The view matrix takes the eye to the origin and the origin onto the +z axis.
  const qmxVector eye = {0.0f, -400.0f, -700.0f, 1.0f}, origin = {0.0f, 0.0f, 0.0f, 1.0f};
  qmxVector atEye, atOrigin;
  qmxVectorTransform(&atEye, camera->GetViewMatrix(), &eye);
  qmxVectorTransform(&atOrigin, camera->GetViewMatrix(), &origin);
  EXPECT_NEAR(atEye.x, 0.0f, 1e-3f);
  EXPECT_NEAR(atEye.z, 0.0f, 1e-3f);
  EXPECT_NEAR(atOrigin.x, 0.0f, 1e-3f);
  EXPECT_NEAR(atOrigin.z, std::sqrt(400.0f * 400.0f + 700.0f * 700.0f), 1e-2f);
  vlibObjectRelease(camera);
}

TEST(v3dCamera, ViewportAspectNeedsANewFieldOfView) {
  auto* camera = new v3dCamera();
  camera->SetViewport(0, 0, 240, 68);
  EXPECT_NEAR(camera->viewParams_.top, 6.818f, 5e-4f) << "extents wait for SetFieldOfView";
  camera->SetFieldOfView(-1.0f);
  EXPECT_EQ(camera->fov_, v3dCamera::kDefaultFov);
  EXPECT_NEAR(camera->viewParams_.top, 12.032f * 68.0f / 240.0f, 5e-4f);
  vlibObjectRelease(camera);
}

TEST(v3dCamera, ProjectionWithAZeroFourthComponentUsesScaleOne) {
  auto* camera = new v3dCamera();
  qmxMatrixZero(&camera->combined_);
  camera->combined_.m[0][0] = camera->combined_.m[1][1] = camera->combined_.m[2][2] = 1.0f;
  const qmxVector point = {2000.0f, 2000.0f, 3.0f, 1.0f};
  qmxVector out;
  camera->ProjectPoint(&point, &out, nullptr);
  EXPECT_EQ(out.x, 2000.0f - 1808.0f + 0.5f);
  EXPECT_EQ(out.y, 2000.0f - 1912.0f + 0.5f);
  EXPECT_EQ(out.z, 3.0f);
  vlibObjectRelease(camera);
}

TEST(v3dLight, FourthDirectionalLightGrowsTheArrayTo7) {
  auto* light = new v3dLight();
  ASSERT_EQ(light->directional_.capacity, 3u);
  const float direction[4] = {1, 2, 3, 0}, colour[4] = {0.1f, 0.2f, 0.3f, 0};
  light->AddDirectionalLight(direction, colour);
  EXPECT_EQ(light->directional_.capacity, 7u);
  EXPECT_EQ(light->directional_.count, 4u);
  EXPECT_EQ(light->directional_.entries[0], -400.0f);
  EXPECT_EQ(light->directional_.entries[4], 0.5f);
  EXPECT_EQ(light->directional_.entries[8 + 4 + 1], 0.5f) << "second light's green";
  EXPECT_EQ(light->directional_.entries[24 + 3], 1.0f) << "stored direction's w";
  light->Build();
  EXPECT_EQ(light->description_.directionalCount, 4u);
  EXPECT_EQ(light->dirty_, 0);
  vlibObjectRelease(light);
}

TEST(v3dLight, PresetsAmbientAndFog) {
  auto* white = new v3dLight(1);
  EXPECT_EQ(white->ambient_[0], 1.0f);
  EXPECT_EQ(white->directional_.count, 0u);
  const float record[4] = {0.2f, 0.3f, 0.4f, 0.9f};
  white->SetPreset(record);
  EXPECT_EQ(white->ambient_[2], 0.4f);
  EXPECT_EQ(white->ambient_[3], 1.0f);
  white->Build();
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  white->SetFog(grey, 100.0f, 900.0f);
  EXPECT_TRUE(white->flags_ & v3dLight::kFogOn);
  EXPECT_EQ(white->dirty_, 0) << "fog does not rebuild the description";
  white->SetFog(nullptr, 0.0f, 0.0f);
  EXPECT_FALSE(white->flags_ & v3dLight::kFogOn);
  white->Build();
  EXPECT_EQ(white->description_.ambient[0], 0.2f);
  EXPECT_EQ(white->description_.directional, nullptr);
  vlibObjectRelease(white);
}

TEST(v3dModel, DebugDumpNamesTheChangedPartsOfAShownModel) {
  struct Case {
    const char* what;
    float x, scaleX, rotationZ;
    std::uint8_t hidden;
    std::uint32_t alpha;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"plain", 0, 1, 0, 0, 255, {}},
      {"moved", 3, 1, 0, 0, 255, {"translation"}},
      {"scaled and turned", 0, 2, 0.5f, 0, 255, {"scale", "rotation"}},
      {"hidden", 3, 2, 0.5f, 1, 255, {}},
      {"clear", 3, 2, 0.5f, 0, 0, {}},
  };
  for (const Case& c : cases) {
    auto* model = new v3dModel();
    model->state_->matrix.m[12] = c.x;
    model->state_->scale.x = c.scaleX;
    model->state_->rotation.z = c.rotationZ;
    model->SetHidden(c.hidden);
    model->state_->colour = (model->state_->colour & 0x00FFFFFFu) | c.alpha << 24;
    gDebugNames.clear();
    model->DebugDump(0, 0);
    EXPECT_EQ(gDebugNames, c.names) << c.what;
    vlibObjectRelease(model);
  }
}
