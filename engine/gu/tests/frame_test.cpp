/*
 * Tests the frame cycle and its queue of drawables, the primitive lists, the camera, the transform
 * state and picture binding. Most of the frame tests queue drawables or set a background, call
 * Frame to write and draw the next list, and read single pixels back. Recorder and the package
 * lookup defined below log their calls, which shows an order of drawing that pixels cannot. The
 * clear colour, frame callback, feedback and package log last beyond one call, so tests set what
 * they rely on and reset the callback, the log and the feedback afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gu/tests/gu_fixture.h"
#include "engine/gu/vxcamera.h"
#include "engine/gu/vxprimitives.h"
#include "engine/gu/vxvisible.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vxheap.h"
#include "platform/graphics/gu.h"
#include "platform/graphics/ge/ge.h"

using gutest::Frame;
using gutest::Pixel;
using gutest::RunWithGu;

namespace {

// The enable words a state list writes, by the GU's state numbers that have a command of their own.
std::uint32_t StatesOf(const void* list) {
  namespace cmd = platform::ge::cmd;
  const struct {
    std::uint8_t command;
    int state;
  } map[] = {{cmd::kAlphaTestEnable, 0}, {cmd::kDepthTestEnable, 1}, {cmd::kStencilTestEnable, 3},
             {cmd::kBlendEnable, 4},     {cmd::kCullEnable, 5},      {cmd::kDitherEnable, 6},
             {cmd::kFogEnable, 7},       {cmd::kClipEnable, 8},      {cmd::kTextureEnable, 9},
             {cmd::kLightingEnable, 10}, {cmd::kColourTestEnable, 17}, {cmd::kLogicOpEnable, 18}};
  std::uint32_t states = 0;
  // The walk stops at a return command, so the list must hold one. Bit 0 of each word is the
  // switch, and a later word for the same state overrides an earlier one.
  for (auto* w = static_cast<const std::uint32_t*>(list); (*w >> 24) != cmd::kReturn; ++w)
    for (const auto& m : map)
      if ((*w >> 24) == m.command) states = (*w & 1) ? states | 1u << m.state : states & ~(1u << m.state);
  return states;
}

// Logs its layer on each Draw and counts each Prepare, so a test can tell a queued drawable that
// was skipped from one that was drawn. The log belongs to the test and must outlive the drawing.
class Recorder : public vx::gu::Visible {
 public:
  Recorder(std::uint16_t layer, std::vector<std::string>* log) : Visible("recorder", layer), log_(log) {}
  void Draw() override { log_->push_back(std::to_string(layer)); }
  void Prepare() override { ++prepared; }
  int prepared = 0;

 private:
  std::vector<std::string>* log_;
};

// Also the switch for the render context: while it is null, vlibQmxGetContext answers null and
// frames in the other tests have no package to call.
std::vector<std::string>* gPackageLog = nullptr;
int gFrameCallbacks = 0;

}  // namespace

// The engine's render context, as the frame sees it: a package list whose lookup is logged.
struct qmxContext {
  std::uint32_t list;
};
qmxContext gContext;
qmxContext* vlibQmxGetContext() { return gPackageLog ? &gContext : nullptr; }
// Writes to the log without testing it, which holds because a context is handed out only while
// gPackageLog is set.
std::uint32_t qmxContextGetListStart(const qmxContext* c) {
  gPackageLog->push_back("package");
  return c->list;
}

TEST(GuFrame, StateListsSwitchTheirMasks) {
  RunWithGu([] {
    const std::uint32_t mask = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7) |
                               (1u << 8) | (1u << 9) | (1u << 10) | (1u << 17) | (1u << 18);
    // 0x211 is bits 0, 4 and 9: alpha test, blending and texturing. The mask limits the comparison
    // to the states StatesOf can see.
    EXPECT_EQ(StatesOf(vlibGuGetStateList(0)), 0x211u & mask);
    EXPECT_EQ(StatesOf(vlibGuGetStateList(1)), 0x13u & mask);
    EXPECT_EQ(StatesOf(vlibGuGetStateList(2)), 0x733u & mask);
    // The three lists are packed on 64-byte boundaries inside one buffer.
    auto a = reinterpret_cast<std::uintptr_t>(vlibGuGetStateList(0));
    auto c = reinterpret_cast<std::uintptr_t>(vlibGuGetStateList(2));
    EXPECT_EQ((c - a) % 64, 0u);
    EXPECT_LT(c - a, kVlibStateListBytes);
    EXPECT_EQ(vlibGuEndCallList(), 0);
  });
}

TEST(GuFrame, FrameWithoutDrawingShowsTheClearColourAndRunsTheCallback) {
  RunWithGu([] {
    std::vector<std::string> log;
    Recorder back(10, &log);
    vx::gu::d2::Sprites red("red", 50, -1);
    float centre[2] = {240, 136}, size[2] = {480, 272};
    red.Add(centre, size, nullptr, 0xFF0000FF, 0.0f);
    vlibSetFrameCallback([] { ++gFrameCallbacks; });
    vlibSetClearColorRGBA(0, 0, 255, 255);
    gFrameCallbacks = 0;
    vlibGuQueueVisible(&back);
    vlibGuQueueVisible(&red);
    // False skips the drawables, so neither Prepare nor Draw runs, yet the callback and the clear
    // still do.
    Frame(false);
    EXPECT_EQ(gFrameCallbacks, 1);
    EXPECT_EQ(back.prepared, 0);
    EXPECT_TRUE(log.empty());
    // The alpha channel holds the stencil, which the clear sets to 0.
    EXPECT_EQ(Pixel(240, 136), 0x00FF0000u);
    // The queue was dropped: the next full frame draws nothing of it either.
    Frame(true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Pixel(240, 136), 0x00FF0000u);
    // Dropping the queue left the sprite's own vertices alone, so it can be queued again without
    // another Add.
    vlibGuQueueVisible(&red);
    Frame(true);
    EXPECT_EQ(Pixel(240, 136), 0xFF0000FFu);
    EXPECT_EQ(gFrameCallbacks, 3);
    vlibSetFrameCallback(nullptr);
    EXPECT_EQ(vlibHasFrameCallback(), 0);
  });
}

TEST(GuFrame, BandsDrawAroundThePackageList) {
  RunWithGu([] {
    std::vector<std::string> log;
    gPackageLog = &log;
    // A state list can serve as the package because it ends with a return, which brings the GE
    // back to the frame's list.
    gContext.list = std::uint32_t(reinterpret_cast<std::uintptr_t>(vlibGuGetStateList(1)));
    Recorder front(65435, &log), last3d(65434, &log), first3d(100, &log), back(99, &log), back2(0, &log);
    for (vx::gu::Visible* v : std::initializer_list<vx::gu::Visible*>{&front, &last3d, &first3d, &back, &back2, &back})
      vlibGuQueueVisible(v);
    Frame(true);
    // Reset at once, since the log is local to this body and a later frame would write to it.
    gPackageLog = nullptr;
    // Queue order holds within a band and layers are not sorted: 99, 0, 99, and later 65434 before
    // 100. The package comes between the layers below 100 and the 3D band, and 65435 belongs to
    // the front band.
    EXPECT_EQ(log, (std::vector<std::string>{"99", "0", "99", "package", "65434", "100", "65435"}));
    EXPECT_EQ(back.prepared, 2);  // queued twice: prepared and drawn twice
  });
}

TEST(VisibleList, GrowsFrom400To800KeepingIndicesAndCompacts) {
  std::vector<std::string> log;
  std::vector<std::unique_ptr<Recorder>> drawables;
  for (int i = 0; i < 401; ++i) drawables.push_back(std::make_unique<Recorder>(1, &log));
  vx::gu::VisibleList list;
  for (int i = 0; i < 400; ++i) list.Add(drawables[i].get());
  EXPECT_EQ(list.capacity, 400u);
  vx::gu::Visible* first = list.entries[0];
  vx::gu::Visible* last = list.entries[399];
  // 400 entries fit exactly; the 401st makes the list grow, and the old entries must keep their
  // places.
  list.Add(drawables[400].get());
  EXPECT_EQ(list.capacity, 800u);
  EXPECT_EQ(list.entries[0], first);
  EXPECT_EQ(list.entries[399], last);
  EXPECT_EQ(list.entries[400], drawables[400].get());
  // Holes are filled from the back; Remove of a stranger changes nothing.
  list.Remove(drawables[3].get());
  Recorder stranger(1, &log);
  list.Remove(&stranger);
  EXPECT_EQ(list.used, 400u);
  list.Prepare();
  EXPECT_EQ(list.used, 400u);
  // The last entry, which was at index 400, now sits in the hole at index 3.
  EXPECT_EQ(list.entries[3], drawables[400].get());
  EXPECT_EQ(drawables[0]->prepared, 1);
  list.Clear();
  list.Add(drawables[5].get());
  EXPECT_EQ(list.entries[0], drawables[5].get());
}

TEST(VisibleList, NamesAndCallbacker) {
  vx::gu::Callbacker c("dir/sub/thing", 70);
  EXPECT_STREQ(c.name.CStr(), "thing");
  // Both names are cut to the part after the last slash, and the whole of that part must match.
  EXPECT_TRUE(c.IsNamed("other/thing"));
  EXPECT_FALSE(c.IsNamed("thin"));
  EXPECT_FALSE(c.IsNamed(nullptr));
  c.Draw();  // without a callback: nothing
  int calls = 0;
  c.SetCallback([](void* p) { ++*static_cast<int*>(p); }, &calls);
  c.Draw();
  EXPECT_EQ(calls, 1);
}

TEST(Primitives, ReserveGrowthAndTheSixteenBitLimit) {
  vx::gu::d2::Lines lines(nullptr, 200);
  EXPECT_STREQ(lines.name.CStr(), "lines");
  ASSERT_NE(lines.Reserve(1), nullptr);
  EXPECT_EQ(lines.capacityRecords, 2);
  lines.Reserve(1);
  lines.Reserve(1);
  EXPECT_EQ(lines.capacityRecords, 6);
  // A request past 65,535 records is refused and counts nothing.
  EXPECT_EQ(lines.Reserve(65533), nullptr);
  EXPECT_EQ(lines.count, 3);
  // 3 + 65532 is exactly 65,535, while the refused 65533 would have made 65,536. Capacity stops at
  // the same limit.
  EXPECT_NE(lines.Reserve(65532), nullptr);
  EXPECT_EQ(lines.count, 65535);
  EXPECT_EQ(lines.capacityRecords, 65535);
}

TEST(Primitives, SpriteCornersAndRotation) {
  vx::gu::d2::Sprites sprites(nullptr, 7, -1);
  float centre[2] = {100, 50}, size[2] = {20, 10};
  // An angle this small leaves the corners axis-aligned: x runs from 90 to 110 and y from 45 to
  // 55. At 0.02 the rotation is applied.
  sprites.Add(centre, size, nullptr, 0x12345678, 0.01f);
  sprites.Add(centre, size, nullptr, 0x12345678, 0.02f);
  sprites.Add(nullptr, size, nullptr, 0, 0.0f);
  ASSERT_EQ(sprites.count, 2);
  auto* v = reinterpret_cast<const vx::gu::PlainVertex*>(sprites.buffer);
  EXPECT_EQ(v[0].x, 90.0f);
  EXPECT_EQ(v[0].y, 55.0f);
  EXPECT_EQ(v[1].y, 45.0f);
  EXPECT_EQ(v[3].x, 110.0f);
  EXPECT_EQ(v[0].z, 7.0f);
  EXPECT_NE(v[4].x, 90.0f);  // rotated
  vx::gu::d2::Triangles textured(nullptr, 7, 0);
  float points[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  textured.Add(points, nullptr, 0);
  EXPECT_EQ(textured.count, 0);
  EXPECT_EQ(textured.recordBytes, 60);
}

TEST(Primitives, AListLargerThanTheDisplayListIsNotDrawn) {
  RunWithGu([] {
    vx::gu::d2::Sprites many("many", 60, -1);
    float centre[2] = {240, 136}, size[2] = {4, 4};
    for (int i = 0; i < 2100; ++i) many.Add(centre, size, nullptr, 0xFF00FF00, 0.0f);  // 134,400 bytes
    vx::gu::d2::Sprites one("one", 61, -1);
    one.Add(centre, size, nullptr, 0xFFFFFFFF, 0.0f);
    vlibSetClearColor(0xFF000000);
    vlibGuQueueVisible(&many);
    vlibGuQueueVisible(&one);
    Frame(true);
    EXPECT_EQ(Pixel(240, 136), 0xFFFFFFFFu);  // the list after it still draws
    EXPECT_EQ(Pixel(239, 135), 0xFFFFFFFFu);
  });
}

TEST(Camera, FieldOfViewAndProjection) {
  vx::gu::d3::Camera camera("ignored");
  EXPECT_STREQ(camera.name.CStr(), "Camera");
  EXPECT_EQ(camera.layer, 100);
  camera.SetFov(0.05f);
  EXPECT_EQ(camera.fov_, 0.6981317f);
  camera.SetFov(1.0f);
  EXPECT_EQ(camera.fov_, 1.0f);
  camera.SetFov(6.0f);
  // An angle out of range, too small or too large, is replaced by 40 degrees (0.6981317 radians)
  // and not clamped to the nearer limit.
  EXPECT_EQ(camera.fov_, 0.6981317f);
  vlibVec3 eye{0, 0, -100};
  camera.LookAt(&eye, nullptr, nullptr);
  EXPECT_EQ(camera.up_.y, 1.0f);
  camera.Apply();
  vlibVec3 out{};
  vlibVec3 centre{0, 0, 0};
  EXPECT_EQ(camera.Project(&centre, &out, nullptr), 0);
  // The eye at z = -100 looks towards the origin, which therefore lands in the middle of the 480
  // by 272 screen.
  EXPECT_NEAR(out.x, 240.0f, 1e-3f);
  EXPECT_NEAR(out.y, 136.0f, 1e-3f);
  // On the eye plane the homogeneous coordinate is 0: it is taken as 1.
  vlibVec3 side{10, 0, -100};
  EXPECT_EQ(camera.Project(&side, &out, nullptr), 0);
  EXPECT_TRUE(std::isfinite(out.x));
}

TEST(VisibleState, FlagsMatrixAndUpdate) {
  using vx::gu::VisibleState;
  VisibleState* s = VisibleState::Create(0x1);
  EXPECT_EQ(s->renderFlags, 0x11u);
  VisibleState* t = VisibleState::Create(0x326);
  // The low four bits of the argument come through and 0x10 is added: 0x326 gives 0x6 | 0x10 =
  // 0x16.
  EXPECT_EQ(t->renderFlags, 0x16u);
  EXPECT_TRUE(s->Update());
  EXPECT_EQ(s->matrix.m[0], 1.0f);
  EXPECT_EQ(s->matrix.m[15], 1.0f);
  EXPECT_EQ(s->dirty, VisibleState::kMatrixChanged);
  vlibMatrix same = s->matrix;
  // SetMatrix marks the matrix as given even when it equals the present one.
  s->SetMatrix(same);
  EXPECT_EQ(s->dirty, VisibleState::kMatrixChanged | VisibleState::kMatrixGiven);
  same.m[12] = 5.0f;
  s->dirty = 0;
  s->SetMatrix(same);
  EXPECT_EQ(s->dirty, VisibleState::kMatrixChanged | VisibleState::kMatrixGiven);
  s->scale = {2.0f, 1.0f, 1.0f};
  // Writing the scale sets no flag by itself, so it is marked here before Update. The rebuild
  // keeps the given matrix's translation of 5.
  s->dirty |= VisibleState::kDirtyScale;
  s->Update();
  EXPECT_EQ(s->matrix.m[0], 2.0f);
  EXPECT_EQ(s->matrix.m[12], 5.0f);
  VisibleState* clone = VisibleState::Clone(s);
  EXPECT_EQ(clone->refCount, 1);
  EXPECT_EQ(clone->matrix.m[0], 2.0f);
  EXPECT_EQ(VisibleState::Release(clone), 0);
  VisibleState::Release(t);
  VisibleState::Release(s);
}

TEST(GuFrame, ABackgroundOfScreenSizeClearsOnlyDepth) {
  RunWithGu([] {
    auto* pixels = static_cast<std::uint32_t*>(vlibAlloc(512 * 272 * 4));
    for (int i = 0; i < 512 * 272; ++i) pixels[i] = 0xFF804020;
    vlibSetClearColor(0xFF00FF00);
    Frame();
    Frame();  // both buffers green
    // Screen-sized but moved right: the size alone decides, so the strip at the left keeps
    // what the buffer held.
    vlibGuBackground moved{480, 272, 100, 0, 480, 272, 3, 2, 0, 0, 0, pixels};
    vlibGuSetBackground(&moved);
    // Red, so that the strip at the left tells a cleared buffer from one still holding the earlier
    // green.
    vlibSetClearColor(0xFF0000FF);
    Frame();
    EXPECT_EQ(Pixel(50, 100) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel(300, 100) & 0xFFFFFF, 0x804020u);
    // A smaller background: colour is cleared first.
    vlibGuBackground small{240, 136, 0, 0, 240, 136, 3, 1, 0, 0, 0, pixels};
    vlibGuSetBackground(&small);
    Frame();
    EXPECT_EQ(Pixel(100, 50) & 0xFFFFFF, 0x804020u);
    EXPECT_EQ(Pixel(300, 200) & 0xFFFFFF, 0x0000FFu);
    // No strips: not drawn at all, the clear colour shows.
    vlibGuBackground none{480, 272, 0, 0, 480, 272, 3, 0, 0, 0, 0, pixels};
    vlibGuSetBackground(&none);
    Frame();
    EXPECT_EQ(Pixel(100, 50) & 0xFFFFFF, 0x0000FFu);
    // Withdrawn before its pixels are freed, so that no later frame draws from them.
    vlibGuSetBackground(nullptr);
    vlibFree(pixels);
  });
}

TEST(GuFrame, BindingTheSamePictureTwiceWritesNothing) {
  RunWithGu([] {
    vlibTextureRegistry* registry = vlibTextureRegistryGet();
    int index = registry->CreateBlank("bound", 32, 32, 32);
    vlibPicture* picture = registry->GetPicture(index);
    void* list = vlibAlloc(4096);
    vlibGuBeginCallList(list, 4096);
    // Forces the first bind to write whatever was bound before, which makes its answer of 1
    // certain.
    vlibGuMarkBindingStale();
    EXPECT_EQ(vlibGuBindPicture(picture), 1);
    int after = sceGuCheckList();
    EXPECT_EQ(vlibGuBindPicture(picture), 0);
    EXPECT_EQ(sceGuCheckList(), after);
    // Binding nothing forgets the picture, so the same one has to be written again afterwards.
    EXPECT_EQ(vlibGuBindPicture(nullptr), 0);
    EXPECT_EQ(vlibGuGetBinding(), nullptr);
    EXPECT_EQ(vlibGuBindPicture(picture), 1);
    vlibGuCallStateList(0);  // state lists switch texturing behind the cache
    EXPECT_TRUE(vlibGuBindingIsStale());
    EXPECT_EQ(vlibGuBindPicture(picture), 1);
    EXPECT_GT(vlibGuEndCallList(), 0);
    vlibFree(list);
    registry->Release(index);
  });
}

TEST(GuFrame, PictureBytesByFormat) {
  struct Case {
    int format, bytes;
  } cases[] = {{0, 200}, {1, 200}, {2, 200}, {6, 200}, {3, 400}, {4, 50}, {5, 100}, {8, 0}};
  for (const Case& c : cases) EXPECT_EQ(vlibGuPictureBytes(10, 10, c.format), c.bytes) << c.format;
  // A 4-bit row of 3 texels takes 1.5 bytes, rounded up to 2, and two rows make 4.
  EXPECT_EQ(vlibGuPictureBytes(3, 2, 4), 4);
  // Only the low byte of each part counts, so 0x101 becomes 0x01; red ends up in the lowest byte.
  EXPECT_EQ(vlibSetClearColorRGBA(0x101, 2, 3, 4), 0x04030201u);
}

TEST(GuFrame, FrameFeedbackRedrawsThePreviousFrameOnlyWhenItHasAlpha) {
  RunWithGu([] {
    vx::gu::d2::Sprites square("square", 50, -1);
    float centre[2] = {100, 100}, size[2] = {40, 40};
    vlibSetClearColor(0xFF000000);
    vlibGuSetFrameFeedback(0, -8, -8, 24, 24);
    for (int i = 0; i < 3; ++i) {
      square.Clear();
      square.Add(centre, size, nullptr, 0xFFFFFFFF, 0.0f);
      vlibGuQueueVisible(&square);
      Frame();
    }
    EXPECT_EQ(Pixel(100, 121) & 0xFFFFFF, 0u);  // just below the square: black without feedback
    // Full alpha, enlarged from (-8, -8), set by the name the games call: the previous frame's
    // square reaches further down.
    vlibSetFrameFeedback(255, -8, -8, 24, 24);
    square.Add(centre, size, nullptr, 0xFFFFFFFF, 0.0f);
    vlibGuQueueVisible(&square);
    Frame();
    // The square covers rows 80 to 120, so white in row 121 can only come from the enlarged
    // previous frame.
    EXPECT_EQ(Pixel(100, 121) & 0xFFFFFF, 0xFFFFFFu);
    vlibGuSetFrameFeedback(0, -8, -8, 24, 24);
  });
}
