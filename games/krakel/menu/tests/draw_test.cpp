// The menus' drawing helpers, animation counter, camera and yes/no dialog, with the layer's sprite
// calls recorded (and still made).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/qmx/qmxmath.h"
#include "engine/system/vlibpad.h"
#include "games/krakel/battle/loading_icon.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuarea.h"
#include "games/krakel/menu/kra_menustage.h"
#include "games/krakel/menu/kra_menuyn.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"

namespace {

using vlib::graphics::v2dBase;

// One recorded draw, in a form common to the three wrapped calls. A fill has no source rectangle
// or texture, so it keeps its colour in source and -1 in texture. The rect is x, y, width, height,
// and a negative size marks a mirrored piece that extends back from its x or y.
struct Call {
  std::string kind;           // "scaled", "at", "fill"
  float rect[4], source[4];   // destination, source corners
  int texture, order;
  float alpha;
};
// Filled by the three wrappers and read by the tests. It keeps growing until a test clears it, so
// a test that counts or indexes calls has to clear it after its own set-up and before the draw it
// checks.
std::vector<Call> gCalls;

}  // namespace

// The names follow the linker's --wrap option: a call to the mangled function lands in the __wrap_
// version, and the __real_ name reaches the engine's own code. C linkage keeps the already mangled
// spelling as written, and the object pointer becomes the first parameter. The mangled part
// encodes the parameter types, so a changed signature in v2dBase needs new names here.
extern "C" void __real__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(v2dBase*, const float*, const float*,
                                                                                 int, const float*, int, float, float);
extern "C" void __wrap__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(v2dBase* self, const float* rect,
                                                                                 const float* source, int texture,
                                                                                 const float* colour, int order,
                                                                                 float scale, float angle) {
  // The numbers are copied out, since the pointers may lead to a caller's local arrays that are
  // gone when the test reads the record. Scale and angle are passed on but not recorded, so no
  // expectation here can see them.
  gCalls.push_back({"scaled", {rect[0], rect[1], rect[2], rect[3]}, {source[0], source[1], source[2], source[3]},
                    texture, order, colour[3]});
  __real__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(self, rect, source, texture, colour, order, scale,
                                                                   angle);
}
extern "C" void __real__ZN4vlib8graphics7v2dBase12DrawSpriteAtEPKfS3_iS3_i(v2dBase*, const float*, const float*, int,
                                                                         const float*, int);
extern "C" void __wrap__ZN4vlib8graphics7v2dBase12DrawSpriteAtEPKfS3_iS3_i(v2dBase* self, const float* rect,
                                                                         const float* source, int texture,
                                                                         const float* colour, int order) {
  gCalls.push_back({"at", {rect[0], rect[1], rect[2], rect[3]}, {source[0], source[1], source[2], source[3]}, texture,
                    order, colour[3]});
  __real__ZN4vlib8graphics7v2dBase12DrawSpriteAtEPKfS3_iS3_i(self, rect, source, texture, colour, order);
}
extern "C" void __real__ZN4vlib8graphics7v2dBase8FillRectEPKfiffff(v2dBase*, const float*, int, float, float, float,
                                                                 float);
extern "C" void __wrap__ZN4vlib8graphics7v2dBase8FillRectEPKfiffff(v2dBase* self, const float* colour, int order,
                                                                 float x, float y, float w, float h) {
  // With the colour in the source slots, a black plate at alpha 0.3 prints as "from 0,0,0,0.3", so
  // the expected strings check the colour of a fill too.
  gCalls.push_back({"fill", {x, y, w, h}, {colour[0], colour[1], colour[2], colour[3]}, -1, order, colour[3]});
  __real__ZN4vlib8graphics7v2dBase8FillRectEPKfiffff(self, colour, order, x, y, w, h);
}

namespace {

// The expected strings rely on %g, which drops trailing zeros and rounds to six significant
// digits: 216.0f prints as 216 and 0.3f as 0.3. A sprite's alpha is left out of the text.
std::string Str(const Call& c) {
  char text[200];
  std::snprintf(text, sizeof text, "%s %g,%g,%g,%g from %g,%g,%g,%g tex %d order %d", c.kind.c_str(), c.rect[0],
                c.rect[1], c.rect[2], c.rect[3], c.source[0], c.source[1], c.source[2], c.source[3], c.texture,
                c.order);
  return text;
}

class MenuDraw : public testing::Test {
 protected:
  void SetUp() override {
    layer_ = new v2dBase();
    gCalls.clear();
    // Distinct ids show which entry a helper picked: "tex 100" in an expected string is ids_[0]
    // and "tex 103" is ids_[3].
    for (int k = 0; k < 63; ++k) ids_[k] = 100 + k;
  }
  // Engine objects are reference counted, so the layer is let go through vlibObjectRelease and not
  // deleted directly.
  void TearDown() override { vlibObjectRelease(layer_); }
  v2dBase* layer_ = nullptr;
  std::int32_t ids_[63];
};

// In the header cases, a slide of 216 puts the left edge of kind 3's banner at 480, the width of
// the plate, so the banner stands wholly past the right edge. The small cell is read from y 49 for
// frame 2 and from y 1 for frame 0, which is 24 a frame.
TEST_F(MenuDraw, PlatesBarsAndHeaderPieces) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so each row can carry its own
    // call. The whole list of strings is compared, which makes the number and order of the draws
    // part of the expectation.
    void (*draw)(v2dBase*, const std::int32_t*);
    std::vector<std::string> calls;
  } cases[] = {
      {"black plate", [](v2dBase* l, const std::int32_t*) { kra_menuBrack(l); },
       {"fill 0,0,480,272 from 0,0,0,1 tex -1 order 8"}},
      {"plate at 0.3", [](v2dBase* l, const std::int32_t*) { kra_menuBrackAlpha(l, 0.3f); },
       {"fill 0,0,480,272 from 0,0,0,0.3 tex -1 order 8"}},
      {"guide bar", [](v2dBase* l, const std::int32_t* ids) { MenuDrawGuideBar(l, ids); },
       {"scaled 0,248,480,24 from 445,364,475,396 tex 100 order 7"}},
      {"header, kind 3, frame 2, sliding in",
       [](v2dBase* l, const std::int32_t* ids) { MenuDrawGuideItems(l, ids, 3, 2, 216); },
       {"scaled 480,8,22,22 from 1,49,23,71 tex 100 order 6", "scaled 501,8,195,22 from 26,49,46,71 tex 100 order 6",
        "scaled 480,5,216,28 from 1,358,217,386 tex 100 order 6"}},
      {"header, wide kind 10, frame 0",
       [](v2dBase* l, const std::int32_t* ids) { MenuDrawGuideItems(l, ids, 10, 0, 0); },
       {"scaled 191,8,22,22 from 1,1,23,23 tex 100 order 6", "scaled 212,8,293,22 from 26,1,46,23 tex 100 order 6",
        "scaled 191,5,314,28 from 221,330,535,358 tex 100 order 6"}},
      {"sprite mirrored both ways",
       [](v2dBase* l, const std::int32_t*) {
         // Destination 10,20 with size 30x40 has its far corner at 40,60, so mirroring both ways
         // starts there with size -30,-40. The source comes in as corner and size, 1,2 and 3x4,
         // and goes out as the corners 1,2 and 4,6.
         const float d[4] = {10, 20, 30, 40}, s[4] = {1, 2, 3, 4}, c[4] = {1, 1, 1, 1};
         MenuDrawSpriteFlip(l, d, s, 7, c, 5, 3);
       },
       {"scaled 40,60,-30,-40 from 1,2,4,6 tex 7 order 5"}},
  };
  for (const Case& c : cases) {
    // Without this a case would also be compared with the pieces of the cases before it.
    gCalls.clear();
    c.draw(layer_, ids_);
    std::vector<std::string> got;
    for (const Call& call : gCalls) got.push_back(Str(call));
    EXPECT_EQ(got, c.calls) << c.what;
  }
}

TEST_F(MenuDraw, ChoiceBoxAndAFailedTexture) {
  MenuDrawChoiceBox(layer_, ids_);
  // An assertion, because the lines below index up to piece 14 and must not run on a shorter list.
  ASSERT_EQ(gCalls.size(), 15u);
  // The negative width makes 320 the right edge: the piece covers 312 to 320, using the same kind
  // of corner cell turned round.
  EXPECT_EQ(Str(gCalls[1]), "scaled 320,72,-8,8 from 0,44,8,52 tex 103 order 8") << "mirrored top-right corner";
  EXPECT_EQ(Str(gCalls[14]), "scaled 216,176,72,24 from 48,0,120,24 tex 103 order 8");
  gCalls.clear();
  // The guide bar and the header take entry 0, the choice box entry 3. An id of -1 stands for a
  // failed load, and the null table further down has to be tolerated as well.
  ids_[0] = ids_[3] = -1;
  MenuDrawChoiceBox(layer_, ids_);
  MenuDrawGuideBar(layer_, ids_);
  MenuDrawGuideItems(layer_, ids_, 0, 0, 0);
  MenuDrawGuideItems(layer_, nullptr, 0, 0, 0);
  EXPECT_TRUE(gCalls.empty()) << "a texture that failed to load draws nothing";
}

TEST_F(MenuDraw, WindowCellsFollowItsRectangle) {
  // The frame is 8 pixels thick, so the rectangle 100,50 with size 200x80 leaves 184 (200 - 16)
  // for the top and bottom edges and 64 (80 - 16) for the sides. The middle row divides its width
  // differently, 8 + 185 + 7, which still adds up to 200.
  kra_window window(100, 50, 200, 80);
  window.Init(layer_, 9);
  window.Draw();
  // Rows from top to bottom, each from left to right. The left and bottom pieces reuse the cells
  // of the right and top ones with a negative width or height, so their x or y names the inner or
  // outer edge they extend back from.
  const std::vector<std::string> expected = {
      "scaled 108,50,-8,8 from 24,24,32,32 tex 9 order 7",     "scaled 108,50,184,8 from 17,24,23,32 tex 9 order 7",
      "scaled 292,50,8,8 from 24,24,32,32 tex 9 order 7",      "scaled 108,58,-8,64 from 0,25,8,31 tex 9 order 7",
      "scaled 108,58,185,64 from 10,25,14,31 tex 9 order 7",   "scaled 293,58,7,64 from 1,25,8,31 tex 9 order 7",
      "scaled 108,130,-8,-8 from 24,24,32,32 tex 9 order 7",   "scaled 108,130,184,-8 from 17,24,23,32 tex 9 order 7",
      "scaled 292,130,8,-8 from 24,24,32,32 tex 9 order 7"};
  std::vector<std::string> got;
  for (const Call& call : gCalls) got.push_back(Str(call));
  EXPECT_EQ(got, expected);
}

TEST(MenuAnimStep, EveryFifthStepAdvancesThroughZeroToTen) {
  int acc = 0, frame = 0;
  std::vector<int> frames;
  // Sixty calls of one blank give twelve steps, enough to pass the wrap: call 50 reaches frame 10,
  // call 55 returns to 0 and call 60 gives 1. The calls in between must leave the frame alone, for
  // example call 7 still shows 7 / 5 = 1.
  for (int call = 1; call <= 60; ++call) {
    MenuAnimStep(acc, frame, 1);
    if (call % 5 == 0) frames.push_back(frame);
    else EXPECT_EQ(frame, (call / 5) % 11) << "call " << call;
  }
  const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1};
  EXPECT_EQ(frames, expected);
  acc = 0, frame = 0;
  // The count runs 2, 4, 6. The spare 1 above 5 is dropped and not carried into the next step.
  MenuAnimStep(acc, frame, 2);  // a frame of two vertical blanks
  MenuAnimStep(acc, frame, 2);
  MenuAnimStep(acc, frame, 2);
  EXPECT_EQ(frame, 1) << "6 reaches 5: one step, the count back to 0";
  EXPECT_EQ(acc, 0);
}

TEST(MenuCamera, MissingVectorsTakeTheDefaults) {
  MenuCameraSet(nullptr, nullptr, nullptr, nullptr, nullptr, 0.5f);  // nothing to set: no crash
  auto* camera = new vlib::graphics::v3dCamera();
  MenuCameraSet(camera, nullptr, nullptr, nullptr, nullptr, 0.9499828f);
  EXPECT_FLOAT_EQ(camera->fov_, 0.9499828f);
  EXPECT_EQ(camera->direction_.x, 0.0f);
  EXPECT_EQ(camera->direction_.z, 1.0f);
  EXPECT_EQ(camera->up_.y, 1.0f);
  // Both points have w = 1 so that the view matrix's translation applies to them. The default eye
  // must map to the origin, and a point further along +z must stay on the view axis.
  const qmxVector eye = {0, 0, -100, 1}, ahead = {0, 0, 1, 1};
  qmxVector seen{}, seenAhead{};
  qmxVectorTransform(&seen, camera->GetViewMatrix(), &eye);
  qmxVectorTransform(&seenAhead, camera->GetViewMatrix(), &ahead);
  EXPECT_NEAR(std::hypot(seen.x, seen.y, seen.z), 0.0f, 1e-3f) << "the eye is at (0, 0, -100)";
  EXPECT_NEAR(std::hypot(seenAhead.x, seenAhead.y), 0.0f, 1e-3f) << "looking along +z";
  // From z -100 to z 1 is 101 units. The absolute value leaves open which sign the view space
  // gives to the forward direction.
  EXPECT_NEAR(std::fabs(seenAhead.z), 101.0f, 1e-3f);
  vlibObjectRelease(camera);
}

// ---- Yes/no dialog ---------------------------------------------------------------------------------

class MenuYN : public testing::Test {
 protected:
  void SetUp() override {
    dialog_.m_ItemNum = 2;
    dialog_.m_Link = kMenuYNLinks;
    dialog_.Init(nullptr);
    dialog_.m_TextureId = 42;  // no registry here: a picture of our own number
    gCalls.clear();
  }
  void TearDown() override {
    // The pad state is global, so a button left pressed here would be seen by whichever test runs
    // next.
    Press(0);
    // The number 42 was made up by SetUp and never loaded, so it is taken out before Term can come
    // across it.
    dialog_.m_TextureId = -1;
    dialog_.Term();
  }
  // The pad module hands out its state as const. Writing through the cast is defined only as long
  // as the published object itself is not const.
  void Press(std::uint32_t pressed) { const_cast<vlibPadPublished*>(vlibPadGetState())->pressed = pressed; }
  // One frame with the given buttons newly pressed. They are cleared straight after, so a press
  // counts for a single update.
  void Step(std::uint32_t pressed) {
    Press(pressed);
    dialog_.Update();
    Press(0);
  }
  kra_menuYN dialog_;
};

TEST_F(MenuYN, CircleDecidesFromTheSecondUpdateAndDoneComesOneUpdateLater) {
  Step(0x2000);  // circle on the first frame: state 0 ignores the pad
  EXPECT_EQ(dialog_.GetDecidedItem(), -1);
  EXPECT_EQ(dialog_.GetState(), 1);
  // The first update moved the dialog from state 0 to 1, so this is the first press that counts.
  Step(0x40);  // down: the bottom row
  EXPECT_EQ(dialog_.GetCursor(), 1);
  for (int i = 0; i < 5; ++i) Step(0x4000);
  EXPECT_EQ(dialog_.m_Done, 0) << "cross never ends the dialog";
  Step(0x2000);
  EXPECT_EQ(dialog_.GetDecidedItem(), 1);
  EXPECT_EQ(dialog_.m_Done, 0) << "the decided highlight stays one more frame";
  Step(0);
  EXPECT_EQ(dialog_.m_Done, 1);
  Step(0x10);
  EXPECT_EQ(dialog_.GetDecidedItem(), 1) << "nothing moves after the decision";
}

TEST_F(MenuYN, TheBarAndRowsFollowTheCursor) {
  // The first update ignores the pad, so it is spent on nothing before the press that moves the
  // cursor to row 1.
  Step(0);
  Step(0x40);
  dialog_.Draw();
  ASSERT_EQ(gCalls.size(), 16u) << "nine frame pieces, bar and two rows, two captions";
  // Kind, order and texture joined into one string: "at", "-1" and "42" give "at-142", which
  // checks the three for each piece at once.
  for (const Call& c : gCalls) EXPECT_EQ(c.kind + std::to_string(c.order) + std::to_string(c.texture), "at-142");
  EXPECT_EQ(Str(gCalls[1]), "at 400,160,-32,32 from 0,96,32,128 tex 42 order -1") << "mirrored corner";
  // The list is laid out as frame pieces 0 to 8, the bar at 9, mark and bar of row 0 at 10 and 11,
  // those of row 1 at 12 and 13, then the captions at 14 and 15.
  EXPECT_EQ(Str(gCalls[9]), "at 256,264,128,24 from 0,72,128,96 tex 42 order -1") << "bar on row 1";
  // source[1] is the top of the source cell: 24 is the plain picture and 0 the lit one.
  EXPECT_EQ(gCalls[10].source[1], 24.0f) << "row 0 mark plain";
  EXPECT_EQ(gCalls[11].source[1], 24.0f) << "row 0 bar plain";
  EXPECT_EQ(gCalls[12].source[1], 0.0f) << "row 1 mark lit";
  EXPECT_EQ(gCalls[13].source[1], 0.0f) << "row 1 bar lit";
  EXPECT_EQ(Str(gCalls[15]), "at 288,232,64,24 from 48,48,112,72 tex 42 order -1");
}

// ---- Loading indicator and the screens' shared pieces ----------------------------------------------

TEST(LoadingIcon, CountersWrapAndTheCaptionsNudgeRightAndBack) {
  LoadingIcon icon;
  std::vector<int> slides, pulses;
  // The values are taken after the update, so index 17 is the 18th update, 18 * 2 = 36, and index
  // 10 the 11th, 11 * 2 = 22. The slide count thus repeats after 19 updates and the pulse count
  // after 12.
  for (int i = 0; i < 20; ++i) icon.Update(), slides.push_back(icon.slide), pulses.push_back(icon.pulse);
  EXPECT_EQ(slides[17], 36);
  EXPECT_EQ(slides[18], 0) << "the slide count runs 0, 2 .. 36, 0";
  EXPECT_EQ(pulses[10], 22);
  EXPECT_EQ(pulses[11], 0) << "the pulse count runs 0, 2 .. 22, 0";
  // The shift is a function of the count alone. The counter moves in twos and does not reach 9 or
  // 25, but the function is checked there too, where each gives the result of the even count below
  // it.
  const int shifts[][2] = {{0, 0}, {8, 3}, {9, 3}, {10, 4}, {24, 1}, {25, 1}, {26, 0}, {36, 0}};
  for (const auto& c : shifts) EXPECT_EQ(LoadingIconCaptionShift(c[0]), c[1]) << "slide " << c[0];
}

TEST(LoadingIcon, DrawsThePlateCaptionsAndThePulsingCell) {
  LoadingIcon icon;
  icon.Initialize(nullptr);
  icon.texture = 77;  // no registry here: a picture of our own number
  // A slide of 8 shifts the captions by 3, as the table in the test above has it. The second
  // caption starts where the first ends: 267 + 70 = 337.
  icon.slide = 8, icon.pulse = 14;
  gCalls.clear();
  icon.Draw();
  std::vector<std::string> got;
  for (const Call& call : gCalls) got.push_back(Str(call));
  // The plate reaches one pixel past the 480x272 picture on each side. Its width of 482 also tells
  // it apart from other fills in the load-wait test.
  const std::vector<std::string> expected = {
      "fill -1,-1,482,274 from 0,0,0,1 tex -1 order 6", "scaled 267,234,70,24 from 0,80,70,104 tex 77 order 7",
      "scaled 337,234,128,24 from 0,104,128,128 tex 77 order 7",
      // 107 %: 40 pixels grow by 2, the corner moves back by 1; the fourth cell.
      "scaled 223,226,42,42 from 0,40,40,80 tex 77 order 7"};
  EXPECT_EQ(got, expected);
  // A texture of 0 counts as no picture, and the captions and the cell are then left out.
  icon.texture = 0;
  gCalls.clear();
  icon.Draw();
  EXPECT_EQ(gCalls.size(), 1u) << "without its picture only the plate";
  icon.Terminate();
  EXPECT_EQ(icon.layer, nullptr);
  icon.Terminate();  // twice: nothing left to release
}

// The service lambdas capture nothing, so what they share with the test sits in this global.
struct WaitRecord {
  int pending = 0;      // status reads still answering "loading"
  int frames = 0;       // world frames rendered
  int plates = 0;       // the indicator's plates drawn by then
  int heldByWorld = 0;  // frames the world held one frame more than before the wait
  // The world's object count before the wait, the base that heldByWorld is measured against.
  int before = 0;
} gWait;

TEST(LoadingIcon, TheMenusLoadWaitShowsItWhileArchivesArePendingAndTakesItAway) {
  const MenuServices saved = gMenuServices;
  gMenuServices.dataLoad = [](const char*) { return std::uint32_t{1}; };
  gMenuServices.dataUnload = [](std::uint32_t) {};
  // Each read while something is pending uses up one and answers 2, loading; after that the answer
  // is 0, done. A pending count of 5 therefore keeps the wait going for five reads.
  gMenuServices.dataStatus = [](std::uint32_t) { return gWait.pending > 0 ? (--gWait.pending, 2) : 0; };
  // A way out in case the wait does not end by itself: after 200 frames the loop-exit flag cuts
  // it, and the frame count below then fails.
  gMenuServices.loopExit = [] { return gWait.frames > 200 ? 1 : 0; };
  gMenuServices.frame = [](kra_menu& m) {
    ++gWait.frames;
    gWait.heldByWorld += m.world != nullptr && m.world->count_ == gWait.before + 1;
  };
  {
    kra_menu menu;
    KraMenuDataLoad(menu, 23);
    // Reset after the load request, so that frames or status reads made by it do not count towards
    // the wait.
    gWait = {};
    gWait.pending = 5;
    gWait.before = menu.world != nullptr ? menu.world->count_ : 0;
    gCalls.clear();
    MenuLoadAllWait(menu);
    int plates = 0;
    // Other fills may be recorded too, so the indicator's plate is picked out by its width.
    for (const Call& c : gCalls) plates += c.kind == "fill" && c.rect[2] == 482.0f;
    EXPECT_EQ(plates, 5) << "one indicator frame per pending status read, none in the three first frames";
    // The layer joins the world from the first frame, but the drawing starts after three, which is
    // why eight frames hold it and only five show a plate.
    EXPECT_EQ(gWait.frames, 3 + 5);
    ASSERT_NE(menu.world, nullptr);
    EXPECT_EQ(gWait.heldByWorld, 8) << "the indicator's layer is in the world through the wait";
    EXPECT_EQ(menu.world->count_, gWait.before) << "and out of it after";
    KraMenuDataUnLoad(menu, 23);
  }
  gMenuServices = saved;
}

TEST_F(MenuDraw, TheScreensFlatBackDrawsTheRunningMenusGuideBar) {
  // The table is read through at draw time and not copied: setting ids_[0] to -1 further down
  // changes the next draw without another call to this.
  MenuScreenTexturesSet(ids_);
  MenuScreenBack(layer_, 0.0f);
  std::vector<std::string> got;
  for (const Call& call : gCalls) got.push_back(Str(call));
  const std::vector<std::string> textured = {"fill 0,0,480,272 from 0.2,0,0.3,1 tex -1 order -8",
                                             "scaled 0,248,480,24 from 445,364,475,396 tex 100 order 7"};
  EXPECT_EQ(got, textured) << "texture 1's guide bar";
  gCalls.clear();
  MenuScreenBack(layer_, 216.0f, 3);
  // One plate, one bar and three header pieces. The header comes only with the kind argument; the
  // call above without it drew two pieces.
  ASSERT_EQ(gCalls.size(), 5u) << "the plate, the bar and the header's three pieces";
  EXPECT_EQ(Str(gCalls[4]), "scaled 480,5,216,28 from 1,358,217,386 tex 100 order 6") << "kind 3's banner, slid out";
  ids_[0] = -1;
  gCalls.clear();
  MenuScreenBack(layer_, 0.0f);
  MenuScreenBack(layer_, 0.0f, 3);
  // The six fills are those of both calls together.
  ASSERT_EQ(gCalls.size(), 6u) << "where it did not load: the flat bar and its words, no header";
  for (const Call& c : gCalls) EXPECT_EQ(c.kind, "fill") << Str(c);
  // The table belongs to the fixture, so the global must let go of it before the fixture is
  // destroyed.
  MenuScreenTexturesSet(nullptr);
}

// The area and stage selects' confirmation is the menus' box of texture 4, while it is open.
TEST_F(MenuDraw, AreaAndStageSelectsDrawTheChoiceBoxWhileItIsOpen) {
  // Counts the pieces that look like the choice box, by the texture and order that
  // ChoiceBoxAndAFailedTexture expects of it; a whole box has 15.
  const auto boxPieces = [] {
    int n = 0;
    for (const Call& c : gCalls) n += c.kind == "scaled" && c.texture == 103 && c.order == 8;
    return n;
  };
  kra_menu menu;
  ASSERT_NE(menu.world, nullptr);
  kra_menuArea area;
  area.SetOwner(ids_);
  area.Init(menu.world);
  kra_menuStage stage;
  stage.SetOwner(ids_);
  stage.Init(menu.world, 0);
  for (int open : {0, 1}) {
    // The flag is set by hand, so one loop covers both screens closed and open, expecting 15 * 0
    // and 15 * 1 pieces.
    area.m_BoxOpen = stage.m_BoxOpen = open;
    gCalls.clear();
    area.Render();
    EXPECT_EQ(boxPieces(), 15 * open) << "area, box open " << open;
    gCalls.clear();
    stage.Render();
    EXPECT_EQ(boxPieces(), 15 * open) << "stage, box open " << open;
  }
  // Both screens were set up in the menu's world, so they are ended while the menu still exists.
  stage.Term();
  area.Term();
}

}  // namespace

namespace {

// The title's closing as world frames see it: the layer in the world or out, the music playing,
// stopped or its bank released.
struct CloseTrace {
  vlib::graphics::v3dWorld* world = nullptr;
  // The size of gCalls when the first closing frame is rendered. What lies before it was drawn by
  // Render or by Term ahead of that frame.
  std::size_t callsAtFirstFrame = 0;
  bool stopped = false, released = false;
  std::vector<std::string> runs;  // "N what": N frames in a row alike
} gClose;

// Counts `what` onto the last run of frames alike, or starts a new run.
void CountRun(std::vector<std::string>& runs, const std::string& what) {
  // The text after the first space is compared, because `what` has spaces itself. A further "layer
  // in, playing" turns "3 layer in, playing" into "4 layer in, playing".
  if (!runs.empty() && runs.back().substr(runs.back().find(' ') + 1) == what) {
    runs.back() = std::to_string(std::stoi(runs.back()) + 1) + " " + what;
    return;
  }
  runs.push_back("1 " + what);
}

void CloseFrame(kra_menu&) {
  if (gClose.runs.empty()) gClose.callsAtFirstFrame = gCalls.size();
  // By the time the bank is released the music is stopped as well, so released has to be asked
  // first.
  CountRun(gClose.runs, std::string(gClose.world->count_ > 0 ? "layer in" : "layer out") +
                            (gClose.released ? ", released" : gClose.stopped ? ", stopped" : ", playing"));
}

// Services that play nothing and render no frame: the title's Init and Term run on them.
void QuietServices() {
  gMenuServices.frame = [](kra_menu&) {};
  gMenuServices.soundLoadBank = [](const char*) { return std::int32_t(3); };
  gMenuServices.soundPlay = [](std::int32_t, int) { return std::int32_t(0); };
  gMenuServices.soundStopMusic = [] {};
  gMenuServices.soundReleaseBank = [](std::int32_t) {};
}

// The title's own tests: quiet services (a test replaces what it watches), and the services, the
// music slot and the title's run loop put back after.
class MenuTitleScreen : public MenuDraw {
 protected:
  void SetUp() override {
    MenuDraw::SetUp();
    QuietServices();
  }
  void TearDown() override {
    gMenuServices = saved_;
    MenuObjectTable.bgm = savedBgm_;
    gMenuRunLoops[kMenuTitle] = savedLoop_;
    MenuDraw::TearDown();
  }
  // These copies are made when the fixture is constructed, before SetUp replaces the services.
  // Each test gets a new fixture and so a new copy.
  const MenuServices saved_ = gMenuServices;
  const std::int32_t savedBgm_ = MenuObjectTable.bgm;
  const MenuRunLoop savedLoop_ = gMenuRunLoops[kMenuTitle];
};

}  // namespace

// Leaving the title: the black plate over its pictures for four frames, four more with its layer
// out of the world, then the music stopped and 120 frames of silence before its bank goes, and
// the release's own 60 frames.
TEST_F(MenuTitleScreen, TheTitleClosesBlackThenSilentThenReleasesItsMusic) {
  {
    kra_menu menu;
    kra_menuTitle title;
    title.SetOwner(ids_);
    title.Init(menu, 0, true);
    gCalls.clear();  // the opening's plate
    gClose = CloseTrace{};
    gClose.world = menu.world;
    // The recording services go in after Init, so the frames of the opening are not counted as
    // part of the closing.
    gMenuServices.frame = CloseFrame;
    gMenuServices.soundStopMusic = [] { gClose.stopped = true; };
    gMenuServices.soundReleaseBank = [](std::int32_t) { gClose.released = true; };
    title.Render();
    const std::size_t titleCalls = gCalls.size();
    ASSERT_GT(titleCalls, 0u);
    title.Term(menu);
    // Strictly greater: Term must have drawn something before its first frame, and the next check
    // shows that the last of it is the black plate.
    ASSERT_GT(gClose.callsAtFirstFrame, titleCalls);
    EXPECT_EQ(Str(gCalls[gClose.callsAtFirstFrame - 1]), "fill 0,0,480,272 from 0,0,0,1 tex -1 order 8")
        << "the black plate, drawn last";
    for (std::size_t c = 0; c < titleCalls; ++c) EXPECT_LT(gCalls[c].order, 8) << "under the plate: " << Str(gCalls[c]);
    EXPECT_EQ(gClose.runs, (std::vector<std::string>{"4 layer in, playing", "4 layer out, playing",
                                                     "120 layer out, stopped", "60 layer out, released"}));
    EXPECT_EQ(menu.world->count_, 0);
    EXPECT_EQ(MenuObjectTable.bgm, -1);
  }
}

// The title lights nothing of its own but keeps a light, all white, from its Init to its Term.
TEST_F(MenuTitleScreen, TheTitleKeepsAWhiteLightUntilItsTerm) {
  {
    kra_menu menu;
    kra_menuTitle title;
    EXPECT_EQ(title.Light(), nullptr);
    title.Init(menu, 0, true);
    vlib::graphics::v3dLight* light = title.Light();
    ASSERT_NE(light, nullptr);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(light->ambient_[c], 1.0f) << "ambient channel " << c;
    EXPECT_EQ(light->directional_.count + light->point_.count + light->spot_.count, 0u) << "the preset alone";
    // Without this extra hold the light could be destroyed in Term, and the count below would be
    // read from freed memory. The remaining 1 is this test's own, released at the end.
    ++light->refCount_;  // held here too, to see the title let it go
    title.Term(menu);
    EXPECT_EQ(title.Light(), nullptr);
    EXPECT_EQ(light->refCount_, 1) << "the title released its hold";
    vlibObjectRelease(light);
  }
}

namespace {

// The title's state as its world frames show it: no layer of its own yet, its layer black (the
// plate drawn last) or showing its pictures; and its music: silent, playing, stopped, released.
struct OpenTrace {
  vlib::graphics::v3dWorld* world = nullptr;
  bool running = false;          // the title's run loop is on
  std::size_t seenCalls = 0;     // sprite calls already looked at
  std::string shown = "no layer";
  std::string music = "silent";
  std::int32_t musicBank = -1;
  int musicLoads = 0, musicPlays = 0, pictureFrames = 0;
  std::vector<std::string> runs;
} gOpen;
// The real run loop, kept in a global because the lambda that wraps it captures nothing.
MenuRunLoop gTitleLoop = nullptr;

// Scans every slot up to extent_. An empty slot is harmless, as dynamic_cast of a null pointer
// gives null. Any 2D layer counts, so the answer means the title's only while no other is in the
// world.
bool TitleLayerIn(const vlib::graphics::v3dWorld* world) {
  for (int i = 0; i < world->extent_; ++i)
    if (dynamic_cast<v2dBase*>(world->slots_[i]) != nullptr) return true;
  return false;
}

// Frames outside the title's run loop, such as those of the loading, are skipped. The last new
// draw decides what the layer shows, so a plate drawn over pictures reads as black, and a layer
// out of the world overrides both.
void OpenFrame(kra_menu&) {
  if (!gOpen.running) return;
  // What was drawn since the last frame: the plate alone leaves the layer black, any textured
  // sprite is the title's pictures.
  for (; gOpen.seenCalls < gCalls.size(); ++gOpen.seenCalls)
    gOpen.shown = gCalls[gOpen.seenCalls].kind == "fill" ? "black" : "pictures";
  const std::string shown = TitleLayerIn(gOpen.world) ? gOpen.shown : "no layer";
  gOpen.pictureFrames += shown == "pictures";
  CountRun(gOpen.runs, shown + ", " + gOpen.music);
}

}  // namespace

// The title's state as a whole, from the menu state machine: black for four world frames of its
// Init (and the run loop's frame after it) before its first picture; its tune loaded and started
// once, by the screen, after the black frames; at the end black, out and silent.
TEST_F(MenuTitleScreen, TheTitleOpensBlackAndStartsItsMusicOnce) {
  gTitleLoop = savedLoop_;
  {
    kra_menu menu;
    gOpen = OpenTrace{};
    gOpen.world = menu.world;
    gMenuServices.dataLoad = [](const char*) { return std::uint32_t(7); };
    gMenuServices.dataUnload = [](std::uint32_t) {};
    gMenuServices.dataStatus = [](std::uint32_t) { return std::int32_t(0); };
    gMenuServices.textureLoad = [](const char*, const char*, const char*) { return std::int32_t(120); };
    gMenuServices.textureRelease = [](std::int32_t) {};
    gMenuServices.frame = OpenFrame;
    // Ends the run loop once three frames have shown the pictures, so the trace has a fixed
    // length.
    gMenuServices.loopExit = [] { return gOpen.pictureFrames >= 3 ? 1 : 0; };
    // The tune's bank gets a number of its own, 2, and the rest share 1, so music started from
    // another bank would appear in the trace as "a wrong tune".
    gMenuServices.soundLoadBank = [](const char* name) {
      if (std::string(name) != "krbg01") return std::int32_t(1);
      ++gOpen.musicLoads;
      return gOpen.musicBank = 2;
    };
    gMenuServices.soundReleaseBank = [](std::int32_t bank) {
      if (bank == gOpen.musicBank) gOpen.music = "released";
    };
    gMenuServices.soundPlay = [](std::int32_t bank, int music) {
      if (music) ++gOpen.musicPlays, gOpen.music = bank == gOpen.musicBank ? "playing" : "a wrong tune";
      return std::int32_t(0);
    };
    gMenuServices.soundStopEffects = [] {};
    gMenuServices.soundStopMusic = [] {
      // Only a playing tune can become stopped; a stop call before the start or after the release
      // leaves the trace as it is.
      if (gOpen.music == "playing") gOpen.music = "stopped";
    };
    // Wraps the real loop so that OpenFrame records only while it runs.
    gMenuRunLoops[kMenuTitle] = [](kra_menu& m) {
      gOpen.running = true;
      gTitleLoop(m);
      gOpen.running = false;
    };
    menu.m_State = kMenuTitle;
    kra_menuMain(menu);
    // The last four runs, 4, 4, 120 and 60 frames, are the same closing that the test of Term
    // alone expects.
    EXPECT_EQ(gOpen.runs, (std::vector<std::string>{"1 no layer, silent", "4 black, silent", "1 black, playing",
                                                    "3 pictures, playing", "4 black, playing", "4 no layer, playing",
                                                    "120 no layer, stopped", "60 no layer, released"}));
    EXPECT_EQ(gOpen.musicLoads, 1) << "menu tune 0's bank, taken once";
    EXPECT_EQ(gOpen.musicPlays, 1) << "and started once";
    EXPECT_EQ(menu.m_Exit, 1) << "the loop-exit flag ended it undecided";
    EXPECT_EQ(MenuObjectTable.bgm, -1);
  }
}
