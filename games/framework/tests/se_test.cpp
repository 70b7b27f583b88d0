// Sound cues on the recorded sound library, the frame alpha, the hit spark and block's capture
// toggle.
#include <gtest/gtest.h>

#include "engine/graphics/v3dframe.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitsheet.h"
#include "engine/system/vlibpad.h"
#include "games/framework/app/shell.h"
#include "games/framework/sound/se.h"
#include "games/framework/tests/fw_test_module.h"

namespace {

using fwtest::sound;
using Calls = std::vector<std::string>;

// The recorded library numbers handles from 11 in load order, so the three effects get 11 to 13.
// Releasing the effects leaves the two BGM banks loaded.
TEST(SoundCues, NamesLoadInOrderAndReleaseInOrder) {
  fwtest::install(FwMachineRules{});
  SeLoadAll();
  BgmLoadAll();
  EXPECT_EQ(sound, (Calls{"load se_a", "load se_b", "load se_c", "load bgm_a", "load bgm_b"}));
  sound.clear();
  SeUnLoadAll();
  EXPECT_EQ(sound, (Calls{"release 11", "release 12", "release 13"}));
}

// Three ways to get silence: -1 as the request for no sound, an index outside the table, and a
// valid index whose bank has handle -1. The players answer -1 and must not reach the sound
// library.
TEST(SoundCues, NoSoundRefusedIndicesAndFailedBanks) {
  fwtest::install(FwMachineRules{});
  SeLoadAll();
  sound.clear();
  EXPECT_EQ(onSound(-1), -1);
  EXPECT_EQ(playBgm(-1), -1);
  EXPECT_EQ(playSeCue(-1), -1);
  EXPECT_EQ(onSound(3), -1);   // outside the three-entry table
  EXPECT_EQ(playBgm(7), -1);
  EXPECT_EQ(playSeOnce(-2), -1);
  EXPECT_TRUE(sound.empty());
  // Overwrites the handle that loading stored for cue 1. Cue 2 still plays on handle 13, so one
  // failed bank does not silence its neighbours.
  seHandles[1] = -1;  // a bank that failed to load
  EXPECT_EQ(onSound(1), -1);
  EXPECT_TRUE(sound.empty());
  EXPECT_EQ(onSound(2), 0);
  EXPECT_EQ(sound, (Calls{"play 13 0"}));
}

// Each cue has its own played flag: the second request for cue 0 is dropped while cue 2 still
// sounds. Clearing the flags, done here by hand, lets cue 0 play again.
TEST(SoundCues, OneShotPlaysOncePerPass) {
  fwtest::install(FwMachineRules{});
  SeLoadAllBs();
  clearSeOnceFlags();
  sound.clear();
  playSeOnce(0);
  playSeOnce(0);
  playSeOnce(2);
  EXPECT_EQ(sound, (Calls{"play 11 0", "play 13 0"}));
  clearSeOnceFlags();
  playSeOnce(0);
  EXPECT_EQ(sound, (Calls{"play 11 0", "play 13 0", "play 11 0"}));
}

TEST(SoundCues, BlockBgmLoadsOnDemandAndUnloadsOnce) {
  fwtest::install(FwMachineRules{});
  // Handle 0 stands for no bank loaded. The global may still hold a value from another test, so it
  // is set before the load on demand is checked.
  bgmBankHandle = 0;
  playBgmBank(1);
  EXPECT_EQ(sound, (Calls{"load bgm_b", "play 11 1"}));
  sound.clear();
  unloadBgm();
  // The first unload sets the handle back to 0, and that is what makes this second call do nothing
  // instead of releasing handle 11 twice.
  unloadBgm();
  EXPECT_EQ(sound, (Calls{"release 11"}));
  EXPECT_EQ(bgmBankHandle, 0);
}

// Alpha 0 works through the hidden flag, and the alpha byte still reads 255 afterwards. A later
// non-zero alpha has to clear the flag as well as set the byte.
TEST(FrameAlpha, ZeroHidesAndHalfShowsAtHalf) {
  auto* frame = new vlib::graphics::v3dFrame();
  setFrameAlpha(frame, 0.0f);
  EXPECT_NE(frame->hidden_, 0);
  EXPECT_EQ(frame->GetAlphaByte(), 255u);
  setFrameAlpha(frame, 0.5f);
  EXPECT_EQ(frame->hidden_, 0);
  EXPECT_NEAR(double(frame->GetAlphaByte()), 127.5, 1.0);
  float cache = 0.5f;
  // Hiding the frame behind the cache's back makes a skipped call visible: had the unchanged 0.5
  // been applied, the frame would show again.
  frame->SetHidden(1);
  setFrameAlphaCached(frame, &cache, 0.5f);  // unchanged: nothing done
  EXPECT_NE(frame->hidden_, 0);
  setFrameAlphaCached(frame, &cache, 0.25f);
  EXPECT_EQ(frame->hidden_, 0);
  EXPECT_EQ(cache, 0.25f);
}

// The hit spark on a bare world whose picture list has the ten sheet pictures and the nine spark
// frames.
class HitSpark : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = new vlib::graphics::v3dWorld();
    fwWorld = world_;
    for (int i = 0; i < kPictures; ++i) textures_[i] = 100 + i;
    vlibPictureSheet::Init(&sheet_, kPictures, textures_, nullptr, 0);
    savedSheet_ = kitSheet;
    kitSheet = &sheet_;
  }
  // The spark goes first, because it is a frame of the world released at the end. The globals are
  // then pointed away from this fixture's sheet and world before those disappear.
  void TearDown() override {
    removeHitSpark();
    kitSheet = savedSheet_;
    fwWorld = nullptr;
    vlibObjectRelease(world_);
  }
  const vlib::graphics::v3dparticle* Spark() const {
    return static_cast<const vlib::graphics::v3dparticle*>(hitSpark());
  }
  static constexpr int kPictures = kFwSparkFirstPicture + kFwSparkFrames;
  // The two rises have opposite signs, so the direction's z tells which side of the table the
  // style was applied for.
  static constexpr FwSparkStyle kStyle = {.size = 20, .speed = 2, .nearRiseZ = -1, .farRiseZ = 1, .endAlpha = 0};
  vlib::graphics::v3dWorld* world_ = nullptr;
  std::int32_t textures_[kPictures] = {};
  vlibPictureSheet sheet_ = {};
  vlibPictureSheet* savedSheet_ = nullptr;
};

TEST_F(HitSpark, ASecondRequestWhileOneLivesIsIgnored) {
  const int frames = world_->count_;
  const float first[3] = {10, -90, 120}, second[3] = {-30, -100, -120};
  showHitSpark(first, kStyle);
  const auto* spark = Spark();
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(world_->count_, frames + 1);
  // One pass goes by between the requests, so the second meets a spark already under way. The
  // unchanged pointer, frame count and emit point show that it neither replaces nor moves the
  // first.
  countHitSpark();
  showHitSpark(second, kStyle);
  EXPECT_EQ(Spark(), spark);
  EXPECT_EQ(world_->count_, frames + 1);
  EXPECT_EQ(spark->emitPosition_.x, 10.0f) << "the first request's point is kept";
  EXPECT_EQ(spark->emitPosition_.z, 120.0f);
}

TEST_F(HitSpark, GoesAfterSixteenPassesAndThenANewOneCanCome) {
  const int frames = world_->count_;
  const float at[3] = {0, -90, 100};
  showHitSpark(at, kStyle);
  // Runs one pass fewer than the spark's life and checks that it still lives after each. The pass
  // after the loop is the sixteenth, which removes it from the world and frees the slot for a new
  // request.
  for (int pass = 1; pass < kFwSparkPasses; ++pass) {
    countHitSpark();
    ASSERT_NE(hitSpark(), nullptr) << "gone after " << pass << " passes";
  }
  countHitSpark();
  EXPECT_EQ(hitSpark(), nullptr);
  EXPECT_EQ(world_->count_, frames);
  showHitSpark(at, kStyle);
  EXPECT_NE(hitSpark(), nullptr);
}

// Its frames are the picture list's entries 10 to 18, and it leans by the side of the table.
TEST_F(HitSpark, ShowsTheSparkFramesAndLeansBySide) {
  const float nearSide[3] = {0, -90, 100}, farSide[3] = {0, -90, -100};
  showHitSpark(nearSide, kStyle);
  ASSERT_NE(Spark(), nullptr);
  // Compares addresses, not values: the spark reads its frames straight from the array given to
  // the sheet, so that array must outlive it.
  EXPECT_EQ(Spark()->animTextures_, textures_ + kFwSparkFirstPicture);
  // The last frame is an inclusive index, so nine frames end at 8.
  EXPECT_EQ(Spark()->animLast_, kFwSparkFrames - 1);
  EXPECT_EQ(Spark()->drawMode_, 0);
  EXPECT_LT(Spark()->direction_.z, 0.0f);
  // Needed between the two requests, since a request made while a spark lives is ignored and the
  // far side would never be shown.
  removeHitSpark();
  showHitSpark(farSide, kStyle);
  ASSERT_NE(Spark(), nullptr);
  EXPECT_GT(Spark()->direction_.z, 0.0f);
}

TEST_F(HitSpark, NoneWithoutTheSparkFrames) {
  // The sheet now ends at picture 9, just before the first spark frame, and the request must then
  // create nothing.
  vlibPictureSheet::Init(&sheet_, kFwSparkFirstPicture, textures_, nullptr, 0);
  const float at[3] = {0, -90, 100};
  showHitSpark(at, kStyle);
  EXPECT_EQ(hitSpark(), nullptr);
}

}  // namespace

// Block's capture toggle: L + R held and SELECT newly pressed, on and then off.
namespace {
std::vector<std::string> gCapture;
}  // namespace
extern "C" int __wrap__Z16vlibCaptureStarti(int n) {
  gCapture.push_back("start " + std::to_string(n));
  return 0;
}
// The answer 42 differs from the starting value 7, so the final check can tell that the stop's
// result was stored for the next start.
extern "C" int __wrap__Z15vlibCaptureStopv() {
  gCapture.push_back("stop");
  return 42;
}

namespace {
TEST(Capture, LAndRWithSelectStartsAndStops) {
  fwCaptureOn = false;
  fwCaptureValue = 7;
  // The rows are one sequence on shared state, not separate cases: the expected value is the state
  // after that row, so their order matters. L and R together are 0x300 and SELECT is 0x1, first as
  // held and then as pressed bits.
  const struct {
    vlibPadPublished pad;
    bool on;
  } steps[] = {
      {{0x300, 0x0, 0, 0, 0}, false},    // no SELECT press
      {{0x100, 0x1, 0, 0, 0}, false},    // R missing
      {{0x301, 0x1, 0, 0, 0}, true},     // starts with the kept value
      {{0x301, 0x0, 0, 0, 0}, true},     // SELECT still held, not newly pressed
      {{0x301, 0x1, 0, 0, 0}, false},    // stops
  };
  for (const auto& s : steps) {
    fwCaptureToggle(s.pad);
    EXPECT_EQ(fwCaptureOn, s.on);
  }
  EXPECT_EQ(gCapture, (std::vector<std::string>{"start 7", "stop"}));
  EXPECT_EQ(fwCaptureValue, 42);
}
}  // namespace
