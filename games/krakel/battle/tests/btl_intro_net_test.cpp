// The intro of a network versus battle on the built disc's first versus stage, against a scripted
// partner: the intro hand-shake runs between the fade-in and the start effect, and a network
// failure between the intro's frames or in the hand-shake ends the intro at once with -1,
// leaving no start effect in the world.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/btl_camera.h"
#include "games/krakel/battle/btl_intro.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/tests/btl_harness.h"
#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibsystem.h"

fwnettest::FakePort* fwnettest::FakePort::last = nullptr;

namespace {

constexpr int kVersusType = 35;  // the shortest flight of the versus stages
constexpr int kSkipFrames = 100000;

// The models in the battle's world.
int Models() {
  const vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  int n = 0;
  for (int i = 0; world && i < world->extent_; ++i)
    if (world->slots_[i] && std::strcmp(world->slots_[i]->GetClassName(), "v3dModel") == 0) ++n;
  return n;
}

// The other console: it has played its intro (state 14) unless told it never gets there; the link
// fails at the `failAt`-th look at its error word (0: never) or, like the loss watchdog, after
// `lossAfter` updates.
class Partner : public fwnettest::FakePort {
 public:
  int Error() override {
    ++looks;
    return error || (failAt > 0 && looks >= failAt) ? 1 : 0;
  }
  int Update() override {
    ++updates;
    if (lossAfter > 0 && updates >= lossAfter) error = 1;
    if (played) blocks[1][NetSyncBlock::kState] = kNetStateIntro;
    return 0;
  }
  int looks = 0, failAt = 0, lossAfter = 0;
  bool played = true;
};

class IntroNet : public BattleOnDisc {
 protected:
  void SetUp() override {
    BattleOnDisc::SetUp();
    // The start effect's model and the flights of the camera.
    const std::filesystem::path built = std::filesystem::path(KRAKEL_DATA).parent_path() / "datasrc";
    for (const char* dir : {"font", "map"}) std::filesystem::copy(built / dir, base / "PSP_GAME/USRDIR/krakel/datasrc" / dir);
    vnetNewPort = [] { return static_cast<vnetPort*>(new Partner); };
  }
  void TearDown() override {
    vnetNewPort = vnetNewObjectPort;
    BattleOnDisc::TearDown();
  }
  struct Outcome {
    int result, looks, worldChange;
    std::uint8_t ownState;
  };
  // The intro of a two-member room's host on the versus stage with the partner set up by `script`.
  Outcome Intro(const std::function<void(Partner&)>& script) {
    Outcome out{};
    Run(kBtlModeVersus, kVersusType, [&] {
      for (int slot = 2; slot < kPsSlots; ++slot) BtlSetupSetKind(slot, 0);
      vnet_Initialize(1, 0);
      auto& partner = *static_cast<Partner*>(fwnettest::FakePort::last);
      partner.memberCount = 2;
      partner.myIndex = 0;
      Stage(kVersusType);
      BtlIntroInstall();
      script(partner);
      const int before = Models();
      // The world's frames are skipped, not drawn: what the intro does is what is tested.
      vlibRequestFrameSkip(kSkipFrames);
      out.result = btl_CameraMotion();
      vlibSystemState.frameSkip = 0;
      out.looks = partner.looks;
      out.worldChange = Models() - before;
      out.ownState = NetOwnBlock()[NetSyncBlock::kState];
      NetTerminate();
    });
    return out;
  }
};

// A failure during the flight ends the intro at that frame, before the hand-shake.
TEST_F(IntroNet, AFailureBetweenTheFlightsFramesEndsIt) {
  const Outcome flight = Intro([](Partner& p) { p.failAt = 100; });
  EXPECT_EQ(flight.result, -1);
  EXPECT_EQ(flight.looks, 100) << "no frame after the failure";
  EXPECT_NE(flight.ownState, kNetStateIntro) << "no hand-shake after it";
}

// The partner never gets to the end of its intro: the hand-shake waits until the watchdog's error,
// and no start effect shows.
TEST_F(IntroNet, TheHandShakeWaitsForThePartnerUntilTheLinkIsLost) {
  const Outcome waiting = Intro([](Partner& p) {
    p.played = false;
    p.lossAfter = 150;
  });
  EXPECT_EQ(waiting.result, -1);
  EXPECT_EQ(waiting.ownState, kNetStateIntro);
  EXPECT_EQ(waiting.worldChange, 0);
}

// Both consoles have played their intros: the hand-shake passes, the start effect shows and goes.
// A failure while it shows takes it out of the world.
TEST_F(IntroNet, TheStartEffectFollowsTheHandShakeAndGoesOnAFailure) {
  const Outcome played = Intro([](Partner&) {});
  EXPECT_EQ(played.result, 0);
  EXPECT_EQ(played.ownState, kNetStateIntro) << "the hand-shake ran";
  EXPECT_EQ(played.worldChange, 0) << "the start effect went at its end";
  ASSERT_GT(played.looks, 200);
  const int during = played.looks - 20;  // the start effect's last 90 frames look at the error
  const Outcome late = Intro([&](Partner& p) { p.failAt = during; });
  EXPECT_EQ(late.result, -1);
  EXPECT_EQ(late.ownState, kNetStateIntro) << "after the hand-shake";
  EXPECT_EQ(late.looks, during);
  EXPECT_EQ(late.worldChange, 0) << "the start effect taken out of the world";
}

}  // namespace
