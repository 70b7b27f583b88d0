/*
 * Steps particle emitters frame by frame and compares their live particles with values worked out
 * by hand. A step emits first and removes expired particles afterwards, and a new particle enters
 * the head of the live list with age 0, so n + 1 steps are needed to see age n. Most tests need no
 * graphics at all; the last one draws into a render list and so needs the graphics context to
 * exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/io/vlibtexture.h"
#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxview.h"

using vlib::graphics::v3dparticle;

namespace {

// Steps an emitter a number of frames.
void Steps(v3dparticle* emitter, int frames) {
  for (int i = 0; i < frames; ++i) emitter->FrameUpdate();
}

}  // namespace

// 260 frames take both pools past the point where old particles start to go. The larger pool then
// has a spare for each emission and swings from 200 to 201 and back to 200. The pool of 200 swings
// from 199 to 200 and back to 199.
TEST(v3dparticle, PoolOver200Keeps200Live) {
  auto* large = new v3dparticle(250);
  auto* exact = new v3dparticle(200);
  Steps(large, 260);
  Steps(exact, 260);
  EXPECT_EQ(large->LiveCount(), 200);
  EXPECT_EQ(exact->LiveCount(), 199) << "the emission of a frame comes before the removal";
  EXPECT_EQ(large->live_->age, 0);
  EXPECT_EQ(large->live_->visible, 1);
  EXPECT_EQ(large->live_->colour.h, 1.0f);
  vlibObjectRelease(large);
  vlibObjectRelease(exact);
}

TEST(v3dparticle, DirectionSpeedAndRates) {
  auto* emitter = new v3dparticle(10);
  // The direction is brought to unit length, so (0, 0, 2) is stored with z = 1.
  emitter->SetDirection(0, 0, 0, 2);
  EXPECT_EQ(emitter->direction_.z, 1.0f);
  EXPECT_EQ(emitter->spread_, 0);
  emitter->SetSpeed(2.0f);
  Steps(emitter, 1);
  // The pointer is kept because later steps put newer particles at the head of the list. A
  // particle stays at the emit position in the step that creates it and moves by its velocity from
  // the next one: 0, 2, 4.
  vlibParticle* first = emitter->live_;
  EXPECT_EQ(first->position.z, 0.0f);
  Steps(emitter, 1);
  EXPECT_EQ(first->position.z, 2.0f);
  Steps(emitter, 1);
  EXPECT_EQ(first->position.z, 4.0f);

  // Angles above 180 are cut to 180, and a negative angle counts by its size, so -30 gives 30.
  emitter->SetDirection(200, 1, 0, 0);
  EXPECT_EQ(emitter->spreadAngle_, 180);
  emitter->SetDirection(-30, 0, 1, 0);
  EXPECT_EQ(emitter->spreadAngle_, 30);
  // A zero vector has no length to divide by. The y of 0 shows that neither a NaN nor the previous
  // direction (0, 1, 0) is left behind.
  emitter->SetDirection(30, 0, 0, 0);
  EXPECT_EQ(emitter->direction_.y, 0.0f);
  EXPECT_EQ(emitter->spreadAngle_, 30);

  // The rate is held within 0 to 100, and at 0 further steps emit nothing.
  emitter->SetEmitRate(150);
  EXPECT_EQ(emitter->emitRate_, 100);
  emitter->SetEmitRate(-5);
  EXPECT_EQ(emitter->emitRate_, 0);
  int before = emitter->LiveCount();
  Steps(emitter, 5);
  EXPECT_EQ(emitter->LiveCount(), before);
  vlibObjectRelease(emitter);
}

// A cone of 20 degrees around (0, 1, 1): every particle of the full pool flies inside it, and
// the scatter reaches out to the cone's rim (some particle more than 15 degrees off).
TEST(v3dparticle, ScatterStaysInsideTheCone) {
  auto* emitter = new v3dparticle(50);
  emitter->SetDirection(20, 0, 1, 1);
  Steps(emitter, 50);
  ASSERT_EQ(emitter->LiveCount(), 50);
  int checked = 0;
  float widest = 1.0f;
  for (const vlibParticle* p = emitter->live_; p != nullptr; p = p->next, ++checked) {
    // With both vectors of unit length the dot product is the cosine of the angle between them, so
    // the speed must stay at its default of 1 here. A wider angle gives a smaller value: the lower
    // limit is cos 20, about 0.940, and the smallest one found must fall below cos 15, about
    // 0.966.
    float dot = p->velocity.x * emitter->direction_.x + p->velocity.y * emitter->direction_.y +
                p->velocity.z * emitter->direction_.z;
    EXPECT_GE(dot, std::cos(20.0f * 3.14159265f / 180.0f) - 1e-4f);
    EXPECT_LE(dot, 1.0f + 1e-4f);
    widest = std::min(widest, dot);
  }
  // Following the next links must reach as many particles as LiveCount reports.
  EXPECT_EQ(checked, 50);
  EXPECT_LT(widest, std::cos(15.0f * 3.14159265f / 180.0f));
  vlibObjectRelease(emitter);
}

TEST(v3dparticle, FadeRampsAndEqualFadeAges) {
  struct Case {
    int first, last;
    float a0, a1;
    int age;
    float alpha;
  };
  // Alpha runs in a straight line from a0 at the first age to a1 at the last, and goes on along
  // that line afterwards: 0.5 * 150 / 100 = 0.75. At age 25 of the 10..20 ramp the line would give
  // -0.5, which is held at 0. Equal ages leave no span to divide by, so alpha jumps from a0 to a1
  // at that age.
  const Case cases[] = {{10, 20, 1.0f, 0.0f, 10, 1.0f}, {10, 20, 1.0f, 0.0f, 15, 0.5f},
                        {10, 20, 1.0f, 0.0f, 25, 0.0f}, {0, 100, 0.0f, 0.5f, 50, 0.25f},
                        {0, 100, 0.0f, 0.5f, 150, 0.75f}, {5, 5, 1.0f, 0.0f, 4, 1.0f},
                        {5, 5, 1.0f, 0.0f, 5, 0.0f}};
  for (const Case& c : cases) {
    auto* emitter = new v3dparticle(1);
    emitter->SetFadeFrames(c.first, c.last);
    emitter->SetAlphaRange(c.a0, c.a1);
    Steps(emitter, c.age + 1);
    ASSERT_EQ(emitter->live_->age, c.age);
    EXPECT_NEAR(emitter->live_->colour.h, c.alpha, 1e-5f)
        << c.first << ".." << c.last << " at age " << c.age;
    vlibObjectRelease(emitter);
  }
}

TEST(v3dparticle, SingleParticleFollowsTheEmitPosition) {
  auto* emitter = new v3dparticle(1);
  emitter->SetEmitRate(0);
  emitter->SetLifetime(3);
  Steps(emitter, 1);
  ASSERT_EQ(emitter->LiveCount(), 1) << "a pool of one emits whatever the rate";
  // The live particle moves at once, before any further step.
  emitter->SetEmitPosition(5, 6, 7);
  EXPECT_EQ(emitter->live_->position.y, 6.0f);
  // Three more steps bring the particle to age 3, its lifetime, and it is removed. The emission of
  // that same step found the pool still full, so the replacement appears one step later.
  Steps(emitter, 3);
  EXPECT_EQ(emitter->LiveCount(), 0);
  Steps(emitter, 1);
  EXPECT_EQ(emitter->LiveCount(), 1);
  vlibObjectRelease(emitter);
}

TEST(v3dparticle, TextureAnimation) {
  // The tables are static because the emitter keeps the pointer it is given, as the comparison
  // with textures below shows.
  static const std::int32_t times[2] = {5, 10};
  static const std::int32_t textures[2] = {3, 4};
  static std::int32_t many[61] = {};
  for (int loop = 0; loop < 2; ++loop) {
    auto* emitter = new v3dparticle(1);
    emitter->SetAnimTimes(times, 2, loop);
    emitter->SetAnimTextures(textures, 2);
    emitter->SetAnimTextures(many, 61);
    EXPECT_EQ(emitter->animTextures_, textures) << "61 entries are refused";
    emitter->SetDrawMode(0);
    Steps(emitter, 5);
    EXPECT_EQ(emitter->live_->animIndex, 0) << "age 4";
    Steps(emitter, 1);
    EXPECT_EQ(emitter->live_->animIndex, 1) << "age 5";
    Steps(emitter, 5);
    // Entry 0 lasts through age 4 and entry 1 through age 9. At age 10 a looping animation starts
    // again at entry 0, and one that does not loop stays on entry 1.
    EXPECT_EQ(emitter->live_->animIndex, loop ? 0 : 1) << "age 10, loop " << loop;
    vlibObjectRelease(emitter);
  }
  // Without any tables, the first step takes the emitter out of texture animation and back to draw
  // mode 1.
  auto* missing = new v3dparticle(1);
  missing->SetDrawMode(0);
  Steps(missing, 1);
  EXPECT_EQ(missing->drawMode_, 1);
  vlibObjectRelease(missing);
}

TEST(v3dparticle, EmptyTextureTableIsRefused) {
  static const std::int32_t times[2] = {5, 10};
  static const std::int32_t textures[2] = {3, 4};
  auto* emitter = new v3dparticle(1);
  emitter->SetAnimTimes(times, 2, 1);
  // The last index is the count less one, so accepting 0 entries would leave -1.
  emitter->SetAnimTextures(textures, 0);
  EXPECT_EQ(emitter->animTextures_, nullptr);
  EXPECT_EQ(emitter->animLast_, 0);
  emitter->SetAnimTextures(textures, 2);
  emitter->SetAnimTextures(textures, -3);
  EXPECT_EQ(emitter->animLast_, 1) << "the earlier table stays";
  emitter->SetDrawMode(0);
  // Age 11 lies past the last time of 10, so the wrapped index is tested as well.
  Steps(emitter, 12);
  EXPECT_GE(emitter->live_->animIndex, 0);
  EXPECT_LE(emitter->live_->animIndex, 1);
  vlibObjectRelease(emitter);
}

// Draw runs after the step in the world's frame, but a game may switch to texture animation in
// between, or swap in a shorter table: such particles draw without a texture. The dropped part of
// the table names a ready picture, so that reading it would draw the oldest particle (drawn last)
// with that texture.
TEST(v3dparticle, DrawWithoutAUsableTextureTable) {
  ASSERT_NE(vlibQmxGetContext(), nullptr);
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  const std::int32_t ready = registry->CreateBlank("particle", 16, 16, 32);
  ASSERT_GT(ready, 0);
  ASSERT_EQ(registry->IsReady(ready), 1);
  static const std::int32_t times[3] = {1, 2, 3};
  const std::int32_t textures[3] = {-1, -1, ready};
  auto* missing = new v3dparticle(4);
  // The steps come before the change of mode, because a step in mode 0 without a table would set
  // the mode back to 1.
  Steps(missing, 2);
  missing->SetDrawMode(0);
  auto* shortened = new v3dparticle(4);
  shortened->SetAnimTimes(times, 3, 0);
  shortened->SetAnimTextures(textures, 3);
  shortened->SetDrawMode(0);
  Steps(shortened, 4);
  // After four steps the ages from the head are 0 to 3, so the fourth particle is the oldest and
  // has reached index 2.
  ASSERT_EQ(shortened->live_->next->next->next->animIndex, 2);
  // Only one entry remains, but no step follows, so the oldest particle keeps its index 2 beyond
  // the new end.
  shortened->SetAnimTextures(textures, 1);

  vlibQmxBeginFrame();
  qmxRenderList* list = vlibQmxNewRenderList(8.0f);
  ASSERT_NE(list, nullptr);
  vlibQmxSetRenderList(list);
  // Drawing takes memory from the frame's package, so the free size tells whether anything was
  // drawn.
  const std::uint32_t free = vlibQmxFreeBytes();
  missing->Draw();
  EXPECT_EQ(vlibQmxFreeBytes(), free) << "no view, no camera to face: nothing drawn";
  static qmxViewRecord view = {};
  qmxMatrixIdentity(&view.camera);
  list->view = &view;
  missing->Draw();
  EXPECT_LT(vlibQmxFreeBytes(), free) << "with a view the particles are drawn";
  // Drawn last, so that the list's current state is the one this emitter left.
  shortened->Draw();
  ASSERT_NE(list->currentState, nullptr);
  EXPECT_EQ(list->currentState->idCount, 0u) << "the last particle drew without a texture";
  EXPECT_EQ(vlibQmxGetWritePointer(), nullptr) << "every segment was closed";
  list->view = nullptr;
  vlibQmxEndFrame();
  vlibObjectRelease(missing);
  vlibObjectRelease(shortened);
  registry->Release(ready);
}
