// The sound manager and players over the real sound library, with banks written by the TNXD writer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/display.h"
#include "platform/kernel/scheduler.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"
#include "table/engine/sound/sound_manager.h"
#include "tools/adpcm/adpcm_encoder.h"
#include "tools/ppkpack/ppk_writer.h"
#include "tools/tnxd/tnxdwriter.h"

namespace {

// A bank of one ADPCM tone of `seconds` at 22050 Hz.
std::vector<uint8_t> Bank(double seconds) {
  const size_t samples = static_cast<size_t>(seconds * 22050);
  std::vector<int16_t> pcm(samples);
  // A square wave that changes sign every 25 samples: a period of 50 samples at 22050 Hz is a tone
  // of 441 Hz.
  for (size_t i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>((i / 25) % 2 ? 6000 : -6000);
  const std::vector<uint8_t> adpcm = tools::adpcm::encode(pcm.data(), pcm.size());
  tnxd::Resource r;
  tnxd::Wave w;
  w.kind = 3;
  w.rate = 22050;
  // The two lengths have different units: this one counts encoded bytes, the end sample counts
  // samples before encoding, 44100 for a bank of 2 seconds.
  w.waveSize = static_cast<uint32_t>(adpcm.size());
  w.endSample = static_cast<uint32_t>(samples);
  r.waves = {w};
  r.body = adpcm;
  return tnxd::write(r);
}

// Encoded once, on first use, and kept until the process ends, so the image outlives every package
// opened on it. The last member is four bytes that are no bank, for the refusal test.
const std::vector<uint8_t>& PackageImage() {
  static const std::vector<uint8_t> image = ppk::WritePackage(
      {{"sound/se.tnd", Bank(2.0)}, {"sound/bgm.tnd", Bank(3.0)}, {"sound/bad.tnd", {'n', 'o', 'p', 'e'}}});
  return image;
}

// Runs the body on a console thread with a manager of two players and the test package open.
void WithSound(const std::function<void(SoundManager&, const Package&)>& body) {
  const int result = platform::kernel::runConsole([&] {
    // The empty hook swallows what the library prints. It is taken out again only after the
    // manager has gone, so output during its shutdown is swallowed too.
    tonxSysSetPrintHook([](const char*) {});
    Package package;
    EXPECT_EQ(package.Open(PackageImage().data(), PackageImage().data() + PackageImage().size()), 1);
    {
      // The inner block ends the manager, and its players with it, while the package is still
      // open.
      SoundManager manager(2);
      body(manager, package);
    }
    tonxSysSetPrintHook(nullptr);
    return 5;
  });
  EXPECT_EQ(result, 5) << "every sound thread ended";
}

// Frames of the game: the library's update and one vertical blank.
void Frames(SoundManager& manager, int n) {
  // The tests let two or three of these frames pass between a request and a look at the library's
  // state, to give the sound time to start or stop.
  for (int i = 0; i < n; ++i) {
    manager.Update();
    sceDisplayWaitVblankStart();
  }
}

// The player remembers one handle. Playing again replaces it but does not stop the earlier sound,
// which from then on can be reached only through the handle the test kept.
TEST(SoundPlayer, ASecondPlayKeepsOnlyTheNewHandle) {
  WithSound([](SoundManager& manager, const Package& package) {
    SoundPlayer* se = manager.GetPlayer(1);
    ASSERT_EQ(se->LoadBank(package, "sound/se.tnd"), 1);
    ASSERT_EQ(se->Play(0, 0), 1);
    const int first = se->GetHandle();
    Frames(manager, 2);
    ASSERT_EQ(se->Play(0, 0), 1);
    const int second = se->GetHandle();
    EXPECT_NE(first, second);
    Frames(manager, 2);
    EXPECT_TRUE(tonxSndGetState(first) & TONX_SND_ACTIVE) << "the first sound plays on";
    EXPECT_TRUE(tonxSndGetState(second) & TONX_SND_ACTIVE);
    EXPECT_EQ(se->Stop(), 1);
    Frames(manager, 2);
    EXPECT_EQ(tonxSndGetState(second), 0u);
    // The first stop used up the remembered handle, so there is nothing left to stop.
    EXPECT_EQ(se->Stop(), 0);
  });
}

TEST(SoundPlayer, StopAllForgetsTheHandlesSoFadeDoesNothing) {
  WithSound([](SoundManager& manager, const Package& package) {
    SoundPlayer* bgm = manager.GetPlayer(0);
    ASSERT_EQ(bgm->LoadBank(package, "sound/bgm.tnd"), 1);
    bgm->Play(0, 0);
    Frames(manager, 2);
    bgm->Fade(0, 0.96f);
    // 1.0 is the position of a sound that is not fading. It is read with no frame in between, so
    // the fade must have begun within the call.
    EXPECT_NE(tonxSndGetFadePos(bgm->GetHandle()), 1.0f) << "a playing sound fades";
    bgm->Play(0, 0);
    // Kept aside because StopAll makes the player forget it, and the test still has to ask the
    // library about this sound.
    const int handle = bgm->GetHandle();
    Frames(manager, 2);
    manager.StopAll();
    EXPECT_EQ(bgm->GetHandle(), -1);
    EXPECT_EQ(manager.GetPlayer(1)->GetHandle(), -1);
    // With no handle left, the fade must have no effect and the pause below must answer 0.
    bgm->Fade(0, 0.96f);
    EXPECT_EQ(bgm->TogglePause(), 0);
    Frames(manager, 3);
    EXPECT_EQ(tonxSndGetState(handle), 0u);
    EXPECT_EQ(bgm->GetBankId() >= 0, true) << "banks stay open";
  });
}

// The old handle is noted before the second bank is loaded, and the sound is seen playing first,
// so the 0 at the end is the work of the load and not of a sound that never started.
TEST(SoundPlayer, ANewBankStopsTheOldBanksSounds) {
  WithSound([](SoundManager& manager, const Package& package) {
    SoundPlayer* bgm = manager.GetPlayer(0);
    ASSERT_EQ(bgm->LoadBank(package, "sound/bgm.tnd"), 1);
    bgm->Play(0, 0);
    const int old = bgm->GetHandle();
    Frames(manager, 2);
    ASSERT_TRUE(tonxSndGetState(old) & TONX_SND_ACTIVE);
    ASSERT_EQ(bgm->LoadBank(package, "sound/se.tnd"), 1);
    Frames(manager, 3);
    EXPECT_EQ(tonxSndGetState(old), 0u);
  });
}

// A toggle answers 0 for three different reasons: no bank, no sound played yet, and a sound that
// has already ended.
TEST(SoundPlayer, TogglePausePausesResumesAndIgnoresStoppedSounds) {
  WithSound([](SoundManager& manager, const Package& package) {
    SoundPlayer* se = manager.GetPlayer(1);
    EXPECT_EQ(se->TogglePause(), 0) << "no bank";
    ASSERT_EQ(se->LoadBank(package, "sound/se.tnd"), 1);
    EXPECT_EQ(se->TogglePause(), 0) << "no handle";
    se->Play(0, 0);
    Frames(manager, 2);
    EXPECT_EQ(se->TogglePause(), 1);
    Frames(manager, 1);
    EXPECT_TRUE(tonxSndGetState(se->GetHandle()) & TONX_SND_PAUSED);
    EXPECT_EQ(se->TogglePause(), 1);
    Frames(manager, 1);
    EXPECT_FALSE(tonxSndGetState(se->GetHandle()) & TONX_SND_PAUSED) << "resumed";
    const int handle = se->GetHandle();
    // Stopped through the library and not the player, so the player still holds the handle; only
    // the library's state can tell it that the sound is over.
    tonxSndStopNow(handle, 0);
    Frames(manager, 3);
    ASSERT_EQ(tonxSndGetState(handle), 0u);
    EXPECT_EQ(se->TogglePause(), 0) << "stopped";
  });
}

// A good bank is loaded first, so the refused one must also displace it: the id becomes -1 and
// nothing can be played, not even from the earlier bank.
TEST(SoundPlayer, ABankTheLibraryRefusesLeavesNoBank) {
  WithSound([](SoundManager& manager, const Package& package) {
    SoundPlayer* se = manager.GetPlayer(1);
    ASSERT_EQ(se->LoadBank(package, "sound/se.tnd"), 1);
    EXPECT_EQ(se->LoadBank(package, "sound/bad.tnd"), 0);
    EXPECT_EQ(se->GetBankId(), -1);
    EXPECT_EQ(se->Play(0, 0), 0);
  });
}


}  // namespace
