// The kit's text areas, labels and ticker on a real text object; its generators, pad repeat,
// scene draw pair, dialog answers and light caches; the menu bases on a recorded pad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/v3dframe.h"
#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dtext.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitlight.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitrandom.h"
#include "engine/kit/kitscene.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/kit/vmenu.h"

using vlib::graphics::v3dText;

namespace {
// The pad the menu cases see. Tests write it and the wrapper below hands it out in place of the
// real reading.
vlibPadPublished gPad{};
bool gPadReadable = true;
}  // namespace

// Answers 0 and leaves the caller's record untouched when the pad is marked unreadable; otherwise
// it copies gPad and answers 1.
extern "C" int __wrap__Z11vlibPadReadP16vlibPadPublished(vlibPadPublished* record) {
  if (!gPadReadable) return 0;
  *record = gPad;
  return 1;
}

namespace {

// ---- Text areas, labels, ticker ------------------------------------------------------------------

class KitText : public ::testing::Test {
 protected:
  // kitText is set before the reset, because the reset clears lines through that pointer. It also
  // puts the area counter back to 0, which an earlier case may have left anywhere.
  void SetUp() override {
    text_ = new v3dText();
    kitText = text_;
    kitFadeAlpha = 1.0f;
    v3dTextAreaReset();
  }
  void TearDown() override {
    // Cleared before the release, so the kit does not point at a destroyed text between cases.
    // This text was assigned directly and not held, so nothing else would clear it.
    kitText = nullptr;
    vlibObjectRelease(text_);
  }
  v3dText* text_ = nullptr;
};

// The default text the kit writes to lies in the run's heap: when the run's text ends, the kit
// holds it no more, so a later write (a second console in one process, a test after one) finds no
// text instead of the ended one.
TEST(KitDefaultText, TheKitLetsGoOfTheDefaultTextWithTheRunsText) {
  // The order counts: the context comes first, then the default text, and only then can the kit
  // attach to it. The text is ended before its context is destroyed.
  vlibQmxCreateContext();
  ASSERT_TRUE(vlibQmxHasContext());
  vlibTextInit();
  attachDefaultText();
  ASSERT_NE(kitText, nullptr);
  EXPECT_EQ(kitText, vlibTextGetDefault());
  vlibTextTerm();
  EXPECT_EQ(kitText, nullptr);
  // Both calls run with a null text: the reset only sets the counter to 0, and the write gives up
  // without printing.
  v3dTextAreaReset();
  kitWriteText16("A", 0, 0);  // refused: no text
  vlibQmxDestroyContext();
  // A text the kit holds that is destroyed leaves it too.
  auto* own = new v3dText();
  kitText = own;
  vlibTextHold(&kitText);
  vlibObjectRelease(own);
  EXPECT_EQ(kitText, nullptr);
}

TEST_F(KitText, AreasTakeLinesInTurnWithHalvedCells) {
  // Places lose their fraction, 10.9 to 10 and 20.2 to 20. The full-width cell of 16 becomes 8 per
  // byte, and two bytes make two columns.
  kitWriteText("AB", 10.9f, 20.2f, 16, 24, 5);
  kitWriteText16("XYZ", 30, 40);
  EXPECT_EQ(kitTextArea, 2);
  const vlibTextLine& first = text_->lines_[1];
  EXPECT_EQ(first.x, 10.0f);
  EXPECT_EQ(first.y, 20.0f);
  EXPECT_EQ(first.columns, 2);
  EXPECT_EQ(first.cellWidth, 8.0f);
  EXPECT_EQ(first.cellHeight, 24.0f);
  EXPECT_EQ(text_->lines_[1].cells[0].code, 'A');
  EXPECT_EQ(text_->lines_[2].columns, 3);
  EXPECT_EQ(text_->lines_[2].cells[2].code, 'Z');
  // Opens no new area: it lands in area 2, column 1, over the Y of the string written before.
  WriteKanjiChar(1, kitWhite, 'Q');
  EXPECT_EQ(text_->lines_[2].cells[1].code, 'Q') << "one character into the current area";
  v3dTextAreaReset();
  EXPECT_EQ(kitTextArea, 0);
  EXPECT_EQ(text_->lines_[1].cells[0].code, 0) << "the reset clears the lines";
}

TEST_F(KitText, EmptyOrNullTextsTakeNoArea) {
  const kitLabel label{240, 100, 16, 16};
  kitWriteText(nullptr, 0, 0, 16, 16, 2);
  kitWriteText("", 0, 0, 16, 16, 2);
  kitWriteTextColored(kitWhite, nullptr, 0, 0, 16, 16, 2);
  kitDrawLabel(&label, kitWhite, nullptr, 2);
  kitDrawLabel2(&label, kitWhite, "", 2);
  // Null is turned into an empty string on the way in, so the draw that follows finds nothing to
  // write and takes no area.
  kitTickerReset(nullptr);
  kitTickerDraw();
  EXPECT_EQ(kitTextArea, 0);
}

TEST_F(KitText, LabelsCentreOnTheirX) {
  const kitLabel label{240, 100, 16, 16};
  kitDrawLabel(&label, kitWhite, "0123456789", 2);
  kitDrawLabel2(&label, kitWhite, "0123456789", 2);
  // Ten bytes at (16 + 2) / 2 = 9 pixels are 90 wide, and half of that off 240 is 195. The second
  // call skips the centring and stays at 240.
  EXPECT_EQ(text_->lines_[1].x, 195.0f);
  EXPECT_EQ(text_->lines_[2].x, 240.0f);
}

TEST_F(KitText, TheFortiethAreaAndItsWriteAreRefusedAndLogged) {
  // 39 strings use areas 1 to 39, so the next one asks for 40, the first number refused.
  for (int i = 0; i < 39; ++i) kitWriteText16("A", 0, float(i));
  EXPECT_EQ(text_->lines_[39].cells[0].code, 'A');
  testing::internal::CaptureStderr();
  // One refused string logs twice, once when its area is opened and once when its text is written,
  // because the counter stays at 40. The single character after it is refused for the same reason.
  kitWriteText16("B", 0, 0);
  WriteKanjiChar(0, kitWhite, 'C');
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("v3dTextAreaInc area out of range 40\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WriteKanjiString area out of range 40\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WriteKanjiChar area out of range 40\n"), std::string::npos) << log;
  EXPECT_EQ(text_->lines_[39].cells[0].code, 'A');
  EXPECT_EQ(text_->lines_[40].cells, nullptr) << "line 40 is never set up";
}

TEST_F(KitText, StringColourTakesTheFadeAlpha) {
  const float colour[4] = {1.0f, 0.0f, 0.0f, 0.8f};
  kitWriteTextColored(colour, "A", 0, 0, 16, 16, 2);
  kitFadeAlpha = 0.5f;
  kitWriteTextColored(colour, "A", 0, 0, 16, 16, 2);
  // 0.8 x 255 = 204, which is 0xCC. In the faded string 0.5 x 255 = 127.5 is cut to 127, 0x7F. The
  // alpha sits in the top byte and red in the lowest.
  EXPECT_EQ(text_->lines_[1].colour >> 24, 0xCCu);
  EXPECT_EQ(text_->lines_[2].colour >> 24, 0x7Fu);
  EXPECT_EQ(text_->lines_[2].colour & 0xFF, 0xFFu);
}

TEST_F(KitText, TickerWidthEntryAndWrap) {
  kitTickerReset("0123456789");
  // Ten bytes give 10 x 18 = 180, which is raised to the screen width. The second copy waits one
  // such width behind the first.
  EXPECT_EQ(kitTickerState.width, 480.0f);
  EXPECT_EQ(kitTickerState.firstX, 480.0f);
  EXPECT_EQ(kitTickerState.secondX, 960.0f);
  static const char kLong[] = "0123456789012345678901234567890123456789";
  kitTickerReset(kLong);
  // 40 bytes x 18 = 720, above the minimum, so the period follows the length.
  EXPECT_EQ(kitTickerState.width, 720.0f);
  float at[2];
  for (int i = 0; i < 15; ++i) kitTickerStep(at);
  EXPECT_EQ(at[0], 480.0f - 15 * 15.0f) << "15 fast steps of 7.5 x 2";
  // This step takes the fast count from 1 to 0 before moving, so it already runs at the plain 2
  // pixels.
  kitTickerStep(at);
  EXPECT_EQ(at[0], 480.0f - 225.0f - 2.0f);
  EXPECT_EQ(at[1] - at[0], 720.0f);
  EXPECT_EQ(kitTickerSetText(kLong), 0) << "the same text keeps its place";
  kitTickerStep(at);
  EXPECT_EQ(at[0], 480.0f - 225.0f - 4.0f);
  EXPECT_EQ(kitTickerSetText("new"), -2);
  EXPECT_EQ(kitTickerState.firstX, 480.0f);
  EXPECT_EQ(kitTickerState.fast, 16);
  // A copy whose right end passes 0 jumps forward by two widths.
  for (int i = 0; i < 20; ++i) kitTickerStep(at);
  EXPECT_EQ(kitTickerState.fast, 0) << "the fast entry stops at 0";
  // The width is 480 here, as three bytes are far below the minimum. One step gives -481, whose
  // right end is -1, so the copy jumps by 960 to 479.
  kitTickerState.firstX = -479.0f;
  kitTickerStep(at);
  EXPECT_EQ(at[0], -481.0f + 960.0f);
  kitTickerDraw();
  EXPECT_EQ(kitTextArea, 2);
  EXPECT_EQ(text_->lines_[1].x, 479.0f);
}

TEST(KitTicker, MovingRightStartsOffTheLeftEdge) {
  kitTickerReset("abc");
  // Set after the reset, which puts the speed back to -2. The text must then change as well,
  // because only a new text places the copies for the new direction.
  kitTickerState.speed = 2;
  EXPECT_EQ(kitTickerSetText("abcd"), 2);
  EXPECT_EQ(kitTickerState.firstX, -480.0f);
  EXPECT_EQ(kitTickerState.secondX, -960.0f);
  kitTickerState.fast = 0;
  kitTickerState.firstX = 479.0f;
  float at[2];
  // With the fast count at 0 this step moves 2 pixels: 479 becomes 481, past the right edge, and
  // goes back two widths to -479.
  kitTickerStep(at);
  EXPECT_EQ(at[0], 481.0f - 960.0f);
}

// ---- Generators ----------------------------------------------------------------------------------

TEST(KitRandom, LinearCongruential) {
  // From seed 0 the product vanishes, so the first value is the bare increment 12345. Each later
  // value feeds on the state left by the one before.
  kitLcgSeed(0);
  EXPECT_EQ(kitLcgRand(), 12345u);
  EXPECT_EQ(kitLcgRand(), 1406932606u);
  EXPECT_EQ(kitLcgRand(), 654583775u);
  kitLcgSeed(0xFFFFFFFFu);
  // The multiplication wraps in 32-bit unsigned arithmetic, and the answer keeps the low 31 bits.
  EXPECT_EQ(kitLcgRand(), (0xFFFFFFFFu * 1103515245u + 12345u) & 0x7FFFFFFFu);
}

// The first three words of MT19937 seeded with 4357 by the 1998 reference initialisation.
TEST(KitRandom, MersenneTwisterUnseededIsSeed4357) {
  // These draws must come before any seeding in the process, or they would not show the unseeded
  // state. 700 is more than the generator's 624 state words, so the comparison also covers a
  // refill.
  std::vector<std::uint32_t> unseeded;
  for (int i = 0; i < 700; ++i) unseeded.push_back(kitMtRand(0x7FFFFFFF));
  kitMtSeed(4357);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(kitMtRand(0x7FFFFFFF), unseeded[size_t(i)]) << i;
  kitMtSeed(4357);
  // The range is applied as a remainder of the full 32-bit word, so 2867219139 gives 39, the value
  // checked again further down.
  EXPECT_EQ(kitMtRand(100), 2867219139u % 100);
  EXPECT_EQ(kitMtRand(100), 1585203162u % 100);
  EXPECT_EQ(kitMtRand(100), 3113124129u % 100);
  kitMtSeed(4357);
  EXPECT_EQ(kitMtRand(100), 39u);
  EXPECT_EQ(kitMtRand(100), 62u);
  EXPECT_EQ(kitMtRand(100), 29u);
  EXPECT_EQ(kitMtRand(0), 0u) << "an empty range answers 0";
  EXPECT_EQ(kitMtRand(-5), 0u);
}

// ---- Pad repeat ----------------------------------------------------------------------------------

TEST(KitPad, HeldDirectionStepsOnFrames1_12_16_20) {
  kitPadClear(0);
  // A call with nothing held makes the repeat forget a direction left over from an earlier case,
  // so the next press counts as frame 1.
  kitPadRepeatUpDown();
  // Up and down held together count as up, as the expected direction below shows.
  for (std::uint32_t key : {kKitPadUp, kKitPadDown, kKitPadUp | kKitPadDown}) {
    const vlibPadPublished pad{key, 0, 0, 0, 0};
    kitPadSet(&pad);
    std::vector<int> steps;
    for (int frame = 1; frame <= 20; ++frame)
      if (int step = kitPadRepeatUpDown()) steps.push_back(frame * 10 + step);
    // Each entry is the frame times ten plus the step: up on frame 12 is 121, down is 123.
    const int d = key == kKitPadDown ? 3 : 1;
    EXPECT_EQ(steps, (std::vector<int>{10 + d, 120 + d, 160 + d, 200 + d})) << key;
    kitPadClear(0);
    EXPECT_EQ(kitPadRepeatUpDown(), 0);
  }
  // Turning from up to down starts the long delay again.
  const vlibPadPublished up{kKitPadUp, 0, 0, 0, 0};
  kitPadSet(&up);
  // The twelfth call gives the second step and leaves three quiet calls before the next one.
  for (int i = 0; i < 12; ++i) kitPadRepeatUpDown();
  // Written straight into the record with no release between. The running countdown is not cut
  // short, so the new direction first answers on the fourth call.
  kitPadRecords[0].held = kKitPadDown;
  for (int i = 0; i < 3; ++i) kitPadRepeatUpDown();  // the up countdown of 3 runs out
  EXPECT_EQ(kitPadRepeatUpDown(), 3);
  EXPECT_EQ(kitPadRepeatUpDown(), 0);
}

TEST(KitPad, ClearOutsideTheRecordsIsIgnored) {
  // The last record is marked, and -1 and the record count are the two numbers just outside the
  // range. A clear that strayed into this record would lose the 5.
  kitPadRecords[kKitPadRecords - 1].held = 5;
  kitPadClear(-1);
  kitPadClear(kKitPadRecords);
  EXPECT_EQ(kitPadRecords[kKitPadRecords - 1].held, 5u);
  kitPadClear(kKitPadRecords - 1);
  EXPECT_EQ(kitPadRecords[kKitPadRecords - 1].held, 0u);
}

// ---- Scene draw pair and dialog answers ----------------------------------------------------------

struct FakeLoop {
  // State shared between the cases and the hook. The cases change the next scene or take the scene
  // away, and the draws log into the calls list.
  int fade = 4;
  int next = 6;
  bool scene = true;
  std::vector<std::string> calls;
} gLoop;

// Fills the view the way a scene framework would; answering false means there is no scene to draw.
bool FakeHook(kitSceneView* view) {
  if (!gLoop.scene) return false;
  view->loopState = &gLoop;
  view->fadeCounter = gLoop.fade;
  view->nextScene = gLoop.next;
  // The lambdas capture nothing and get the state back through the void pointer. They log
  // kitFadeAlpha as it stands during the call, which proves it was set before the scene draws.
  view->drawFirst = [](void* s) { static_cast<FakeLoop*>(s)->calls.push_back("first " + std::to_string(kitFadeAlpha)); };
  view->drawSecond = [](void* s) { static_cast<FakeLoop*>(s)->calls.push_back("second " + std::to_string(kitFadeAlpha)); };
  return true;
}

TEST(KitScene, DrawPairSetsTheFadeAlphaAndCallsTheScene) {
  // A value that neither 1.0 nor 4 / 10 could produce, so any write without a hook would show.
  kitFadeAlpha = 0.3f;
  kitSetSceneHook(nullptr);
  sceneDrawFirst();
  sceneDrawSecond();
  EXPECT_EQ(kitFadeAlpha, 0.3f) << "no framework: nothing happens";
  kitSetSceneHook(FakeHook);
  sceneDrawFirst();   // leaving: fade 4 / 10
  sceneDrawSecond();
  gLoop.next = 2;
  sceneDrawFirst();   // not leaving: 1.0
  sceneDrawSecond();  // the second draw always takes the counter
  // The draw after this adds no entry, which is why five first and second calls with a hook leave
  // only four in the list.
  gLoop.scene = false;
  sceneDrawFirst();
  EXPECT_EQ(gLoop.calls, (std::vector<std::string>{"first 0.400000", "second 0.400000", "first 1.000000",
                                                   "second 0.400000"}));
  kitSetSceneHook(nullptr);
  kitFadeAlpha = 1.0f;
}

TEST(KitScene, DialogAnswers) {
  // Each row holds the two arguments and the expected result. The second argument matters for 1
  // and 2; the rows for 3, 0 and -1 all expect 2.
  const int table[][3] = {{1, 0, 1}, {1, 1, 3}, {2, 0, 2}, {2, 1, 4}, {3, 0, 2}, {3, 1, 2}, {0, 1, 2}, {-1, 0, 2}};
  for (const auto& row : table) EXPECT_EQ(mapDialogAnswer(row[0], row[1]), row[2]) << row[0] << " " << row[1];
}

// ---- Lights --------------------------------------------------------------------------------------

TEST(KitLight, CacheTouchesTheModelOnlyOnChange) {
  kitLightCache cache;
  kitLightCacheInit(&cache);
  // Both start values lie outside what real colours and alphas take, so the first apply always
  // finds a difference.
  EXPECT_EQ(cache.alpha, -1.0f);
  EXPECT_EQ(cache.first[0], -100000.0f);
  // The model's first colour differs from the one applied only in its alpha, 0.3 against 0.7. That
  // is not counted as a change, so the model keeps 0.3.
  kitModelColours model{{0.5f, 0.5f, 0.5f, 0.3f}, {0, 0, 0, 0}, 0};
  const float first[4] = {0.5f, 0.5f, 0.5f, 0.7f};
  const float second[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  kitLightCacheApply(&model, &cache, first, second);
  EXPECT_EQ(model.dirty, kKitDirtySecond) << "the first colour equals the model's own";
  EXPECT_EQ(model.first[3], 0.3f);
  // The second colour is written with alpha 1.0 instead of the 0.4 passed in, while the cache
  // keeps the first colour's 0.7 as given.
  EXPECT_EQ(model.second[3], 1.0f);
  EXPECT_EQ(model.second[2], 0.3f);
  EXPECT_EQ(cache.first[3], 0.7f);
  // Values the colours never take, with the dirty bits cleared, so that a single write by the next
  // apply would be seen.
  model = {{9, 9, 9, 9}, {9, 9, 9, 9}, 0};
  kitLightCacheApply(&model, &cache, first, second);
  EXPECT_EQ(model.dirty, 0u) << "equal to the cache: nothing touched";
  EXPECT_EQ(model.first[0], 9.0f);
  // Only the first colour moves, so only its dirty bit may be set.
  const float brighter[4] = {0.6f, 0.5f, 0.5f, 1.0f};
  kitLightCacheApply(&model, &cache, brighter, second);
  EXPECT_EQ(model.dirty, kKitDirtyFirst);
  EXPECT_EQ(model.first[0], 0.6f);
}

TEST(KitLight, AlphaAndLightAttachOnce) {
  auto* frame = new vlib::graphics::v3dFrame();
  kitLitModel lit{frame, {}};
  kitLightCacheInit(&lit.cache);
  // A copy is taken, so from here on the cache that changes is the one in kitMainModel, not the
  // one in lit.
  kitMainModel = lit;
  kitCreateSceneLight();
  applyMainLight();
  EXPECT_EQ(frame->GetLight(), kitSceneLight);
  EXPECT_EQ(frame->GetAlphaByte(), 255u);
  EXPECT_EQ(kitMainModel.cache.alpha, 1.0f);
  // Light and alpha are changed behind the cache's back. The second apply compares with the cache
  // and not with the frame, so both changes stay.
  frame->SetLight(nullptr);
  frame->SetAlpha(0.5f);
  applyMainLight();
  EXPECT_EQ(frame->GetLight(), nullptr) << "attached once";
  EXPECT_EQ(frame->GetAlphaByte(), 127u) << "the cached alpha is equal: not set again";
  resetMainLight();
  EXPECT_EQ(frame->GetAlphaByte(), 0u);
  resetSubLight();  // no model: nothing
  resetListLights();
  // The global lets go of the frame before the frame is released at the end.
  kitMainModel = {};
  kitReleaseSceneLight();
  EXPECT_EQ(kitSceneLight, nullptr);
  vlibObjectRelease(frame);
}

TEST(KitLight, PoseCacheWritesOnlyAChangedPose) {
  auto* frame = new vlib::graphics::v3dFrame();
  kitModelCache cache;
  kitModelCacheInit(&cache);
  EXPECT_EQ(cache.light.alpha, -1.0f);
  const float position[4] = {3, -4, 5, 0}, rotation[4] = {0, 0, 0, 0};
  kitPoseCacheApply(frame, &cache, position, rotation);
  // Points into the frame's own matrix, so every later check through m reads the current state.
  // The position sits in elements 12 to 14.
  const float* m = frame->state_->matrix.m;
  EXPECT_EQ(m[12], 3.0f);
  EXPECT_EQ(m[13], -4.0f);
  EXPECT_EQ(m[14], 5.0f);
  EXPECT_EQ(m[0], 1.0f);
  frame->state_->matrix.m[12] = 99.0f;  // an outside write the cache does not know of
  kitPoseCacheApply(frame, &cache, position, rotation);
  EXPECT_EQ(m[12], 99.0f) << "the same pose is not written again";
  // Only z differs, but the whole pose is written again, which also replaces the 99 put in from
  // outside with 3.
  const float moved[4] = {3, -4, 6, 0};
  kitPoseCacheApply(frame, &cache, moved, rotation);
  EXPECT_EQ(m[12], 3.0f);
  EXPECT_EQ(m[14], 6.0f);
  // A quarter turn, so the x axis loses its x part: cos 90 degrees is 0.
  const float turned[4] = {0, 0, 1.5707964f, 0};
  kitPoseCacheApply(frame, &cache, moved, turned);
  EXPECT_NEAR(m[0], 0.0f, 1e-6f) << "a rotation about z turns the x axis";
  // The position and rotation stay the same; only the reset cache can make the next apply write
  // over the 0 put into z.
  kitModelCacheInit(&cache);
  frame->state_->matrix.m[14] = 0.0f;
  kitPoseCacheApply(frame, &cache, moved, turned);
  EXPECT_EQ(m[14], 6.0f) << "a reset cache writes the pose again";
  vlibObjectRelease(frame);
}

// ---- Menu bases ----------------------------------------------------------------------------------

// Three items in a row: 0 - 1 - 2, and 1 goes up to 0.
const vlib::vmenuLink kLinks[3] = {{-1, 1, -1, -1}, {0, 2, 0, -1}, {1, -1, -1, -1}};

// Supplies what the base needs to move the cursor: an item count and one link row per item, read
// as left, right, up and down with -1 for no neighbour.
class Menu : public vlib::vmenu3d {
 public:
  Menu() {
    m_ItemNum = 3;
    m_Link = kLinks;
  }
};

// Puts the same bits into the first two words of the pad, clears the rest and runs one frame. The
// bits last for this call only, as the next one overwrites them.
int Press(Menu& m, std::uint32_t pressed) {
  gPad = {pressed, pressed, 0, 0, 0};
  return m.Update();
}

TEST(KitMenu, PadSteps) {
  Menu m;
  EXPECT_EQ(m.GetState(), 1);
  EXPECT_EQ(m.GetDecidedItem(), -1);
  EXPECT_EQ(Press(m, vlib::kMenuRight), 1);
  EXPECT_EQ(m.GetCursor(), 1);
  Press(m, vlib::kMenuUp);
  EXPECT_EQ(m.GetCursor(), 0);
  Press(m, vlib::kMenuLeft);
  EXPECT_EQ(m.GetCursor(), 0) << "-1: no move";
  Press(m, vlib::kMenuRight | vlib::kMenuCircle);
  EXPECT_EQ(m.GetCursor(), 0) << "circle with a direction decides without moving";
  EXPECT_EQ(m.IsDecided(), 1);
  EXPECT_EQ(m.GetDecidedItem(), 0);
  EXPECT_EQ(m.m_DecideTrig, 1);
  Press(m, vlib::kMenuCross | vlib::kMenuCircle);
  EXPECT_EQ(m.IsDecided(), 1);
  EXPECT_EQ(m.IsCancel(), 0);
  EXPECT_EQ(m.m_CancelTrig, 1) << "cross with circle decides and sets the cancel trigger";
  Press(m, vlib::kMenuCross);
  EXPECT_EQ(m.IsCancel(), 1);
  EXPECT_EQ(m.IsDecided(), 0);
  Press(m, 0);
  EXPECT_EQ(m.IsCancel(), 0) << "the flags last one frame";
  EXPECT_EQ(m.m_CancelTrig, 0);
  // The wrapper now answers 0. Right would otherwise move the cursor from 0 to 1, so a cursor
  // still at 0 shows that the input was not used.
  gPadReadable = false;
  Press(m, vlib::kMenuRight);
  EXPECT_EQ(m.GetCursor(), 0) << "an unreadable pad: nothing happens";
  // Set back because the flag is shared by the whole file and later cases need a readable pad.
  gPadReadable = true;
}

TEST(KitMenu, CursorAndStates) {
  Menu m;
  // Items run from 0 to 2, so 3 is the first number outside.
  m.SetCursor(3);
  EXPECT_EQ(m.GetCursor(), 0) << "the item count is ignored";
  m.SetCursor(2);
  EXPECT_EQ(m.GetCursor(), 2);
  for (int state : {0, 2, 3}) {
    m.SetState(state);
    // States 0 and 2 answer 1 and state 3 answers 0. Left from item 2 leads to item 1, so the
    // cursor staying at 2 shows that none of them follow the pad.
    EXPECT_EQ(Press(m, vlib::kMenuLeft), state == 3 ? 0 : 1) << state;
    EXPECT_EQ(m.GetCursor(), 2) << "idle states ignore the pad";
  }
}

}  // namespace
