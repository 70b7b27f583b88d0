/*
 * Checks frames, groups, cameras, lights and models by building them in memory, setting fields by
 * hand and comparing what the calls leave behind. A new object carries one reference, which the
 * test gives back with vlibObjectRelease; an owner such as a frame or a group takes its own, so
 * many checks follow reference counts. Group tests draw recording children into a log and compare
 * the log, and the model dump test compares the names caught by the wrapped debug call. Some tests
 * lean on shared engine state (current world, graphics context and frame, default text), so they
 * release the world, end the frame or restore the text line before they return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/tests/scene_fixture.h"
#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/qmx/qmxstate.h"

using namespace vlib::graphics;

namespace {
// Outlives a single test and only grows on its own, so a test must clear it just before the call
// whose names it checks.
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
  // The matrix is flat here: 0, 5, 10 and 15 form the diagonal, and 12 to 14 hold the translation.
  // It is written by hand, so dirty is cleared and the depth is expected from these values as they
  // stand.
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
  // Clamping comes first, then a scale by 255 that drops the fraction: 0.5 gives 127.5 and so 127,
  // which makes the colour 0x7F223344. The lower three bytes must come through untouched.
  for (const auto& c : cases) {
    frame->SetAlpha(c.alpha);
    EXPECT_EQ(frame->state_->colour, (c.byte << 24) | 0x223344u) << c.alpha;
  }
  vlibObjectRelease(frame);
}

// Where 3D frames of each priority draw among the 2D layers (2D priorities -8..-1 on 20..27,
// 1..8 on 65455..65462, 0 with 8 on top): 0 under everything, 1 with the lowest 2D layer, 2 to 14 between the two
// 2D bands, 15 just under the upper band, 16 with 2D priority 1, 17 over every 2D layer, and a
// negative priority last of all. Inside the ranges, 3 x p + 248 and 3 x p + 65436.
TEST(v3dFrame, LayerOfEachPriority) {
  const std::uint16_t lowest2d = v2dBase::LayerOf(-8), highest2d = v2dBase::LayerOf(8);
  EXPECT_EQ(lowest2d, 20);
  EXPECT_EQ(highest2d, 65462);
  EXPECT_LT(v3dFrame::GetLayer(0), lowest2d);
  EXPECT_EQ(v3dFrame::GetLayer(1), lowest2d);
  // The pass for 14 also compares it with 15, so together with the check after the loop the order
  // is proved from 2 up to 15 without a gap.
  for (int p = 2; p <= 14; ++p) {
    EXPECT_GT(v3dFrame::GetLayer(p), v2dBase::LayerOf(-1)) << p;
    EXPECT_LT(v3dFrame::GetLayer(p), v2dBase::LayerOf(1)) << p;
    EXPECT_LT(v3dFrame::GetLayer(p), v3dFrame::GetLayer(p + 1)) << p;
  }
  EXPECT_LT(v3dFrame::GetLayer(15), v2dBase::LayerOf(1));
  EXPECT_EQ(v3dFrame::GetLayer(16), v2dBase::LayerOf(1));
  EXPECT_GT(v3dFrame::GetLayer(17), highest2d);
  EXPECT_GT(v3dFrame::GetLayer(-1), v3dFrame::GetLayer(17));
  // The largest 16-bit value, so no layer can lie above it.
  EXPECT_EQ(v3dFrame::GetLayer(-1), 65535);
  // Priority 2 lies outside the linear range: 3 x 2 + 248 would be 254.
  EXPECT_EQ(v3dFrame::GetLayer(2), 89);
  EXPECT_EQ(v3dFrame::GetLayer(8), 272);     // 24 + 248
  EXPECT_EQ(v3dFrame::GetLayer(18), 65490);  // 54 + 65436
  EXPECT_EQ(v3dFrame::GetLayer(30), 65526);  // 90 + 65436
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
  // Before this call both lights have a count of 2, one from the test and one from a frame. The
  // copy takes the source's light (2 to 3) and gives up the target's old one (2 to 1).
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
  // A copied frame gets a visible state of its own, so moving the copy does not move the source.
  // Only the light is shared.
  EXPECT_NE(copy->state_, source->state_);
  // The three frames give back one reference apiece, 4 down to 1, which leaves just the test's
  // own.
  vlibObjectRelease(copy);
  vlibObjectRelease(target);
  vlibObjectRelease(source);
  EXPECT_EQ(first->refCount_, 1);
  vlibObjectRelease(first);
  vlibObjectRelease(second);
}

// Follows the count of one state held by two frames: 1 when made, 2 when shared, 1 after null, 2
// when shared again, and 1 once its first owner is gone.
TEST(v3dFrame, VisibleStatesAreSharedByReference) {
  auto* first = new v3dFrame();
  auto* second = new v3dFrame();
  vx::gu::VisibleState* shared = first->state_;
  second->SetVisibleState(shared);
  EXPECT_EQ(second->state_, shared);
  EXPECT_EQ(shared->refCount, 2);
  second->SetVisibleState(shared);
  EXPECT_EQ(shared->refCount, 2) << "the state it holds already takes no second reference";
  second->SetVisibleState(nullptr);
  EXPECT_NE(second->state_, shared) << "null gives the frame a new state of its own";
  EXPECT_EQ(shared->refCount, 1);
  second->SetVisibleState(shared);
  vlibObjectRelease(first);
  EXPECT_EQ(shared->refCount, 1) << "the state lives on in the frame that still holds it";
  // Writes through the state after the frame that made it was released, which works only because
  // the second frame's reference keeps it alive.
  second->state_->matrix.m[13] = 5.0f;
  EXPECT_EQ(second->state_->matrix.m[13], 5.0f);
  vlibObjectRelease(second);
}

// Light, priority, hidden flag and matrix are all moved off their defaults first, so the checks
// after the reset cannot pass on values that were there from the start.
TEST(v3dFrame, ResetFrameDropsLightPriorityHiddenAndPlacement) {
  auto* light = new v3dLight(2);
  auto* frame = new v3dFrame();
  frame->SetLight(light);
  frame->SetPriority(3);
  frame->SetHidden(1);
  frame->state_->dirty = 0;
  frame->state_->matrix.m[0] = 2.0f;
  frame->state_->matrix.m[12] = 40.0f;
  frame->ResetFrame();
  EXPECT_EQ(frame->GetLight(), nullptr);
  EXPECT_EQ(light->refCount_, 1);
  EXPECT_EQ(frame->priority_, 8);
  EXPECT_EQ(frame->hidden_, 0);
  EXPECT_EQ(frame->state_->matrix.m[0], 1.0f);
  EXPECT_EQ(frame->state_->matrix.m[12], 0.0f);
  vlibObjectRelease(frame);
  vlibObjectRelease(light);
}

// The current world's camera gives depth and projection; its light stands in for a frame
// without one.
TEST(v3dFrame, DepthProjectionAndLightComeFromTheCurrentWorld) {
  auto* world = new v3dWorld();
  // Updating makes this world the current one, which the depth, projection and light lookups below
  // depend on.
  world->UpdateFrames();
  ASSERT_EQ(v3dCurrentWorld(), world);
  v3dCamera* camera = world->GetCamera();
  qmxMatrixIdentity(&camera->combined_);
  camera->combined_.m[2][2] = 2.0f;  // z' = 2z + 1
  camera->combined_.m[3][2] = 1.0f;
  auto* frame = new v3dFrame();
  frame->state_->dirty = 0;
  frame->state_->matrix.m[12] = 10.0f;
  frame->state_->matrix.m[13] = 20.0f;
  frame->state_->matrix.m[14] = 30.0f;
  frame->UpdateDepth();
  // The frame's z of 30 goes through the camera matrix: 2 x 30 + 1 = 61.
  EXPECT_EQ(frame->viewDepth_, 61.0f);
  // The fourth component is 0, yet the frame's translation still applies: the point becomes (11,
  // 22, 33), and its z then projects to 2 x 33 + 1 = 67.
  const qmxVector point = {1.0f, 2.0f, 3.0f, 0.0f};
  qmxVector out;
  frame->ProjectPoint(&out, &point);
  EXPECT_EQ(out.x, 11.0f - 1808.0f + 0.5f) << "the point goes through the frame's matrix first";
  EXPECT_EQ(out.y, 22.0f - 1912.0f + 0.5f);
  EXPECT_EQ(out.z, 67.0f);

  EXPECT_EQ(frame->GetEffectiveLight(), world->GetLight());
  auto* own = new v3dLight(1);
  frame->SetLight(own);
  EXPECT_EQ(frame->GetEffectiveLight(), own);
  // The frame holds its own reference, so the light lives until SetLight(nullptr) below drops the
  // last one.
  vlibObjectRelease(own);
  // The world is released before the frame on purpose of the last check: with no current world
  // there is no light left to fall back on.
  vlibObjectRelease(world);
  EXPECT_EQ(v3dCurrentWorld(), nullptr);
  frame->SetLight(nullptr);
  EXPECT_EQ(frame->GetEffectiveLight(), nullptr) << "no light and no world";
  vlibObjectRelease(frame);
}

namespace {

// Holds a fresh group and log for each test. The group is released in TearDown, before the members
// are destroyed, so the log that the children point to is still there when they go.
class GroupTest : public ::testing::Test {
 protected:
  void TearDown() override { vlibObjectRelease(group); }
  RecordingFrame* Child(const char* name, int priority, int drawType, unsigned alpha,
                        float depth = 0.0f) {
    auto* frame = new RecordingFrame(&log, name, priority, drawType, alpha, depth);
    group->AddFrame(frame);
    // The group's reference now keeps the child alive, so the returned pointer is borrowed and
    // good only as long as the group holds it.
    vlibObjectRelease(frame);
    return frame;
  }
  void GroupLook(int drawType, unsigned alpha) {
    // Sets both values that decide how children are drawn. Only the top byte of the colour is
    // replaced; the lower 24 bits stay.
    group->SetDrawType(drawType);
    group->state_->colour = (group->state_->colour & 0xFFFFFFu) | alpha << 24;
  }

  v3dFrameGroup* group = new v3dFrameGroup();
  std::vector<DrawCall> log;
};

}  // namespace

TEST_F(GroupTest, SortedGroupDrawsBySortValueThenFarthestFirst) {
  GroupLook(1, 255);
  // The names spell the sort value, priority x 100 + draw type, so 802 is priority 8 with type 2.
  // It is added first and must come out last. The two 801 children tie and are ordered by depth, 7
  // before 1.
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
  // Alpha 1 scaled by 128/255 is about half a step, and even under a full group it stays 1. It is
  // drawn in neither pass, so both logs hold two entries.
  Child("faint", 8, 2, 1);
  // Without sorting the children draw in the order they were added, which fixes log[0] as the
  // opaque child and log[1] as the translucent one.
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
  // Even passes add priority 2 and odd ones priority 9, 150 of each, fully interleaved. After
  // sorting the border must fall exactly between entries 149 and 150.
  for (int i = 0; i < 300; ++i) Child(i % 2 ? "late" : "early", i % 2 ? 9 : 2, 2, 255);
  group->Draw();
  ASSERT_EQ(log.size(), 300u);
  EXPECT_EQ(log[149].name, "early");
  EXPECT_EQ(log[150].name, "late");
}

TEST_F(GroupTest, CopiedGroupStartsEmptyAndUnsorted) {
  Child("child", 8, 1, 255);
  // The cast selects construction from a plain frame, so the copy takes over neither the children
  // nor the sorted flag, and it carries the class name instead of a copied one.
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
  // The half height follows from the half width and the screen's shape: 12.032 x 272 / 480 =
  // 6.818.
  EXPECT_NEAR(p.top, 6.818f, 5e-4f);
  EXPECT_NEAR(p.bottom, -6.818f, 5e-4f);
  // The viewport's right and bottom are the last column and row, one less than the width of 480
  // and the height of 272.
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
  // The origin ends up as far along z as the eye is away from it, the root of 650000 or about
  // 806.2.
  EXPECT_NEAR(atOrigin.z, std::sqrt(400.0f * 400.0f + 700.0f * 700.0f), 1e-2f);
  vlibObjectRelease(camera);
}

TEST(v3dCamera, ViewportAspectNeedsANewFieldOfView) {
  auto* camera = new v3dCamera();
  camera->SetViewport(0, 0, 240, 68);
  EXPECT_NEAR(camera->viewParams_.top, 6.818f, 5e-4f) << "extents wait for SetFieldOfView";
  // A negative angle selects the default field of view. The half width therefore stays 12.032 and
  // only the height follows the new shape: 12.032 x 68 / 240 = 3.409.
  camera->SetFieldOfView(-1.0f);
  EXPECT_EQ(camera->fov_, v3dCamera::kDefaultFov);
  EXPECT_NEAR(camera->viewParams_.top, 12.032f * 68.0f / 240.0f, 5e-4f);
  vlibObjectRelease(camera);
}

TEST(v3dCamera, ProjectionWithAZeroFourthComponentUsesScaleOne) {
  auto* camera = new v3dCamera();
  // With the fourth column all zero, any point gets a fourth component of 0, and dividing by it
  // would give infinities. With a scale of one instead, x is 2000 - 1808 + 0.5 = 192.5.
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

TEST(v3dCamera, ScreenCentreMovesTheOffsetButNotTheProjection) {
  auto* camera = new v3dCamera();
  EXPECT_EQ(camera->viewParams_.offsetY, 1912.0f);
  camera->SetScreenCentre(10, -4);
  EXPECT_EQ(camera->viewParams_.offsetX, 1818.0f);
  EXPECT_EQ(camera->viewParams_.offsetY, 1924.0f);
  qmxMatrixIdentity(&camera->combined_);
  // This point sits on the default offsets, so it projects to 0.5, 0.5 only if ProjectPoint keeps
  // subtracting 1808 and 1912 and not the offsets just changed.
  const qmxVector point = {1808.0f, 1912.0f, 0.0f, 1.0f};
  qmxVector out;
  camera->ProjectPoint(&point, &out, nullptr);
  EXPECT_EQ(out.x, 0.5f);
  EXPECT_EQ(out.y, 0.5f);
  vlibObjectRelease(camera);
}

TEST(v3dCamera, MotionHoldAndDefaults) {
  auto* camera = new v3dCamera();
  EXPECT_EQ(camera->GetMotionLength(), 0.0f);
  EXPECT_EQ(camera->GetMotionTime(), 0.0f);
  camera->PlayMotion(1, 0.0f, 1.0f);  // nothing without a motion
  auto* motion = new v3dCameraMotion();
  // The camera takes its own reference, 1 to 2, so the test still has to release the motion it
  // made.
  camera->SetMotion(motion);
  EXPECT_EQ(motion->refCount_, 2);
  camera->SetMotionHold(0);
  EXPECT_EQ(motion->hold_, 0) << "no length yet";
  motion->length_ = 2.0f;
  // The argument runs opposite to the field: 0 sets hold_ and 1 clears it. The same call had no
  // effect above, while the length was still 0.
  camera->SetMotionHold(0);
  EXPECT_EQ(motion->hold_, 1);
  camera->SetMotionHold(1);
  EXPECT_EQ(motion->hold_, 0);
  // Holds the motion again so that StopMotion has something to clear.
  camera->SetMotionHold(0);
  camera->StopMotion();
  EXPECT_EQ(motion->hold_, 0);
  camera->SetMotionSpeed(2.0f);
  EXPECT_EQ(motion->speed_, 2.0f);
  vlibObjectRelease(motion);
  vlibObjectRelease(camera);
}

// A finished motion leaves the camera at its last sampled view and writes "end" at the start of
// row 8 of the debug line on every step. The debug line is made taller here: its own three rows
// drop what is written on row 8.
TEST(v3dCamera, FinishedMotionWritesEndEveryStep) {
  ASSERT_NE(vlibQmxGetContext(), nullptr);
  v3dText* text = vlibTextGetDefault();
  ASSERT_NE(text, nullptr);
  const vlibTextLine saved = text->lines_[v3dText::kDebugLine];
  // Ten rows of 60 columns, so that row 8 exists. This is the shared default text, which is why
  // the line is put back at the end of the test.
  text->SetLine(v3dText::kDebugLine, 0, 16, 60, 10);
  auto* camera = new v3dCamera();
  auto* motion = new v3dCameraMotion();
  camera->SetMotion(motion);
  // The camera now holds the only reference, so the motion pointer stays usable until the camera
  // is released.
  vlibObjectRelease(motion);
  motion->matrix_.m[3][0] = 50.0f;
  // A new motion's cursor already counts as finished, so nothing has to be played to reach the
  // end.
  ASSERT_EQ(motion->cursor_->finished, 1);
  // Cells lie row after row, so row 8 starts at 8 x columns, cell 480 with 60 columns.
  auto endShown = [&] {
    const vlibTextLine* line = &text->lines_[v3dText::kDebugLine];
    const vlibTextCell* row = line->cells + 8 * line->columns;
    return row[0].code == 'e' && row[1].code == 'n' && row[2].code == 'd';
  };
  for (int step = 0; step < 2; ++step) {
    // Wiping the text on each pass means the second "end" must have been written again and cannot
    // be left over from the first.
    text->ClearDebug();
    camera->Apply();
    EXPECT_TRUE(endShown()) << step;
    EXPECT_EQ(motion->matrix_.m[3][0], 50.0f);
    EXPECT_EQ(camera->GetViewMatrix(), &camera->motionView_);
  }
  text->SetLine(v3dText::kDebugLine, 0, 16, 60, 3);
  // Size and cell size go back through the calls, and only the look is taken from the saved copy.
  // The saved struct is not assigned whole, since its cell pointer dates from before the line was
  // resized.
  vlibTextLine& line = text->lines_[v3dText::kDebugLine];
  text->SetCellSize(v3dText::kDebugLine, 8, 16, 0, 0);
  line.colour = saved.colour;
  line.attributes = saved.attributes;
  line.wrap = saved.wrap;
  vlibObjectRelease(camera);
}

TEST(v3dLight, FourthDirectionalLightGrowsTheArrayTo7) {
  auto* light = new v3dLight();
  ASSERT_EQ(light->directional_.capacity, 3u);
  const float direction[4] = {1, 2, 3, 0}, colour[4] = {0.1f, 0.2f, 0.3f, 0};
  // A new light already fills its three places, so this one forces growth from 3 to 2 x 3 + 1 = 7.
  // The first lights must survive the move to the larger array.
  light->AddDirectionalLight(direction, colour);
  EXPECT_EQ(light->directional_.capacity, 7u);
  EXPECT_EQ(light->directional_.count, 4u);
  EXPECT_EQ(light->directional_.entries[0], -400.0f);
  EXPECT_EQ(light->directional_.entries[4], 0.5f);
  // A directional light takes eight floats, four of direction and then four of colour. Light i
  // starts at 8 x i, so the second light's green is 8 + 4 + 1 = 13 and the fourth light starts at
  // 24.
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
  // The record's fourth value, 0.9, is not taken over; the ambient alpha stays 1.
  EXPECT_EQ(white->ambient_[3], 1.0f);
  // Clears dirty, so that the check after SetFog can show that fog leaves it clear.
  white->Build();
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  white->SetFog(grey, 100.0f, 900.0f);
  EXPECT_TRUE(white->flags_ & v3dLight::kFogOn);
  EXPECT_EQ(white->dirty_, 0) << "fog does not rebuild the description";
  // A null colour switches the fog off, and the distances passed with it do not matter here.
  white->SetFog(nullptr, 0.0f, 0.0f);
  EXPECT_FALSE(white->flags_ & v3dLight::kFogOn);
  white->Build();
  EXPECT_EQ(white->description_.ambient[0], 0.2f);
  EXPECT_EQ(white->description_.directional, nullptr);
  vlibObjectRelease(white);
}

// Binding builds the light set in frame memory and hangs it (and the fog, when on) on the list.
TEST(v3dLight, BindSetsLightsAndFogOnTheRenderList) {
  ASSERT_NE(vlibQmxGetContext(), nullptr);
  // The render list and the light sets live in frame memory, so they are made and read between
  // beginning and ending the frame.
  vlibQmxBeginFrame();
  qmxRenderList* list = vlibQmxNewRenderList(0.0f);
  ASSERT_NE(list, nullptr);
  auto* dark = new v3dLight(2);
  // Three floats are enough for a preset, because the fourth component is filled in as 1.
  const float ambient[3] = {0.25f, 0.5f, 0.75f};
  dark->SetPreset(ambient);
  dark->Bind(list);
  ASSERT_NE(list->lights, nullptr);
  EXPECT_EQ(list->lights, dark->lightSet_);
  EXPECT_EQ(list->lights->ambient.y, 0.5f);
  EXPECT_EQ(list->lights->ambient.h, 1.0f);
  EXPECT_EQ(list->lights->directionalCount, 0u);
  EXPECT_EQ(list->lights->pointCount, 0u);
  EXPECT_EQ(list->lights->spotCount, 0u);
  EXPECT_EQ(list->fog, nullptr) << "fog off leaves the list's fog alone";

  auto* lit = new v3dLight();
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  lit->SetFog(red, 100.0f, 900.0f);
  // Makes the list current, because binding with null falls back to the current list.
  vlibQmxSetRenderList(list);
  lit->Bind(nullptr);
  ASSERT_NE(list->lights, nullptr);
  EXPECT_EQ(list->lights->directionalCount, 3u);
  EXPECT_NEAR(list->lights->directional[2].direction.y, 1.0f, 1e-6f);
  EXPECT_EQ(list->lights->directional[0].colour.x, 0.5f);
  ASSERT_NE(list->fog, nullptr);
  EXPECT_EQ(list->fog->nearDistance, 100.0f);
  EXPECT_EQ(list->fog->farDistance, 900.0f);
  // Red sits in the lowest byte of the packed colour, and the mask leaves the alpha byte out of
  // the comparison.
  EXPECT_EQ(list->fog->colour & 0xFFFFFFu, 0x0000FFu);
  lit->Apply();
  EXPECT_EQ(lit->lightSet_, nullptr) << "a light set lives for one frame";
  vlibQmxEndFrame();
  vlibObjectRelease(lit);
  vlibObjectRelease(dark);
}

TEST(v3dLight, InitAndResetDefault) {
  auto* light = new v3dLight();
  const float position[4] = {1, 2, 3, 1}, colour[4] = {1, 1, 1, 0};
  light->AddPointLight(position, colour);
  light->AddSpotLight(position, position, colour, 0.3f, 0.6f);
  // The two last arguments are stored behind the twelve floats of the light's three vectors.
  EXPECT_EQ(light->spot_.entries[12], 0.3f);
  EXPECT_EQ(light->spot_.entries[13], 0.6f);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  light->SetFog(grey, 10.0f, 20.0f);
  // Leaves the light clean, so the dirty flag seen after Init was set by Init.
  light->Build();
  light->Init();
  EXPECT_EQ(light->directional_.count, 0u);
  EXPECT_EQ(light->point_.count, 0u);
  EXPECT_EQ(light->spot_.count, 0u);
  EXPECT_EQ(light->directional_.capacity, 3u) << "the arrays are kept";
  EXPECT_EQ(light->flags_, 0u);
  EXPECT_EQ(light->fog_[4], 0.0f);
  EXPECT_EQ(light->fog_[6], 0.0f);
  EXPECT_EQ(light->fog_[7], 0.0f);
  EXPECT_EQ(light->dirty_, 1);
  light->ResetDefault();
  EXPECT_EQ(light->ambient_[0], 1.0f);
  EXPECT_EQ(light->ambient_[1], 0.0f);
  ASSERT_EQ(light->directional_.count, 3u);
  // The third light starts at 2 x 8 = 16: direction in 0 to 3, with y at 1, and colour in 4 to 7,
  // with blue at 6.
  const float* third = light->directional_.entries + 16;
  EXPECT_EQ(third[1], 1.0f);
  EXPECT_EQ(third[3], 1.0f);
  EXPECT_EQ(third[6], 1.0f) << "third light blue";
  // The reset lights have full colour, 1.0, while those of a newly made light have 0.5.
  EXPECT_EQ(light->directional_.entries[4], 1.0f) << "first light red";
  light->Build();
  EXPECT_EQ(light->description_.pointCount, 0u);
  // With a count of zero the description carries a null pointer.
  EXPECT_EQ(light->description_.point, nullptr);
  vlibObjectRelease(light);
}

TEST(v3dModel, ModelWithoutDataAnswersWithDefaults) {
  auto* model = new v3dModel();
  EXPECT_STREQ(model->GetName(), "v3dModel");
  EXPECT_EQ(model->HasContent(), 0);
  EXPECT_EQ(model->GetLoadStatus(), 1);
  EXPECT_EQ(model->LoadModel(""), 0);
  EXPECT_EQ(model->LoadModel(nullptr), 0);
  EXPECT_EQ(model->GetNodeCount(), 0);
  // A missing node answers 0, which is also a valid node index, whereas a missing motion track
  // answers -1. Callers cannot tell from this result alone that there is no data.
  EXPECT_EQ(model->FindNode("root"), 0);
  EXPECT_EQ(model->GetNodeName(0), nullptr);
  qmxMatrix m;
  // Filled with 7 so that the identity found afterwards must have been written by the call. The
  // fill is repeated before the world matrix check for the same reason.
  std::fill(&m.m[0][0], &m.m[0][0] + 16, 7.0f);
  EXPECT_EQ(model->GetBoneMatrix(0, &m), &m);
  EXPECT_TRUE(qmxMatrixEqual(&m, qmxMatrixIdentityConst()));
  EXPECT_EQ(model->GetBoneMatrix(0, nullptr), nullptr);
  std::fill(&m.m[0][0], &m.m[0][0] + 16, 7.0f);
  model->GetBoneWorldMatrix(-1, &m);
  EXPECT_TRUE(qmxMatrixEqual(&m, qmxMatrixIdentityConst()));
  EXPECT_EQ(model->LoadMotion("", 0), 0);
  EXPECT_EQ(model->LoadMotion(nullptr, 0), 0);
  EXPECT_EQ(model->Control(), nullptr) << "no control without a motion name";
  EXPECT_EQ(model->GetMotionTrackCount(), 0);
  EXPECT_EQ(model->FindMotionTrack("root"), -1);
  EXPECT_EQ(model->GetMotionTrackName(0), nullptr);
  EXPECT_EQ(model->Assign(nullptr), 0);
  model->Draw();  // nothing to draw
  // The other flag bits are remembered, so the checks show that only bit 4 changes, whichever
  // value it had at the start.
  const std::uint32_t flags = model->state_->renderFlags;
  model->SetFlagBit4(false);
  EXPECT_EQ(model->state_->renderFlags, flags & ~0x10u);
  model->SetFlagBit4(true);
  EXPECT_EQ(model->state_->renderFlags, flags | 0x10u);
  vlibObjectRelease(model);
}

TEST(v3dModel, DebugDumpNamesTheChangedPartsOfAShownModel) {
  // One model setup with the names the dump should report, in order. The last two cases change all
  // three parts but hide the model or give it alpha 0, so no name may appear.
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
    // Cleared after the setup and right before the dump, so names from earlier cases or from
    // building the model do not count.
    gDebugNames.clear();
    model->DebugDump(0, 0);
    EXPECT_EQ(gDebugNames, c.names) << c.what;
    vlibObjectRelease(model);
  }
}
