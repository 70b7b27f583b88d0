// The sound cues and music over the recorded engine calls: cool-downs, banks per mode list, slot
// groups, the release's frames and the music's one bank.
#include "games/dicer/app/game.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/se.h"
#include "games/dicer/tests/fixture.h"

using namespace dicer_test;

namespace {

// Each test starts from a reset recording with just the common cue list loaded. Tests that need a
// mode's cues load its list themselves, and they clear E().calls first so that nothing recorded
// during set-up is counted.
class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    soundLoad(kCommonList);
  }
};

}  // namespace

TEST_F(Sound, CueCoolsDownForThreeFrames) {
  E().calls.clear();
  sePlay(2);
  EXPECT_EQ(sePlay(2), kCueCooldownFrames) << "the same frame answers the cool-down";
  EXPECT_EQ(Count("play"), 1);
  // Ticks 1 and 2 still refuse the cue and tick 3 lets it through. The refused calls in between do
  // not renew the cool-down, or the cue would never play here.
  for (int frame = 1; frame <= 3; ++frame) {
    seCooldownTick();
    sePlay(2);
    EXPECT_EQ(Count("play"), frame < 3 ? 1 : 2) << "frame " << frame;
  }
  // A negative cue answers 0, unlike a cue whose bank is not loaded, which answers -1.
  EXPECT_EQ(sePlay(-1), 0);
}

TEST_F(Sound, CueOfAnotherModeIsNotLoaded) {
  soundLoad(kModeMenuList);
  E().calls.clear();
  EXPECT_EQ(sePlay(22), -1) << "TRIAL's ready cue in the menu";
  EXPECT_EQ(Count("play"), 0);
  EXPECT_GE(sePlay(5), 0) << "the menu's own cue";
  EXPECT_EQ(Count("play"), 1);
}

TEST_F(Sound, CuePlaysOnTheFirstFreeSlotOfItsGroup) {
  struct Case {
    int cue;
    std::vector<int> busy;
    const char* slot;  // the play call's slot, or null for none
  };
  // Cue 0 with slots 0 and 1 busy moves on to slot 2, and with 0 to 3 busy it has nowhere left to
  // go. Groups may share slots: cue 18 starts at slot 2, which cue 0 can also reach.
  const Case cases[] = {
      {0, {}, " slot 0"},             {0, {0, 1}, " slot 2"},     {0, {0, 1, 2, 3}, nullptr},
      {19, {}, " slot 20"},           {19, {20, 21}, " slot 22"}, {18, {}, " slot 2"},
      {13, {4, 5, 6}, " slot 7"},     {11, {}, " slot 6"},        {20, {}, " slot 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cue);
    E().calls.clear();
    E().slotBusy = c.busy;
    // Cue 0 has three rows and no tick runs between them, so without this its second row would be
    // refused by the first row's cool-down.
    seCooldownClear();
    sePlay(c.cue);
    if (c.slot == nullptr) {
      EXPECT_EQ(Count("play"), 0) << "every slot of the group busy";
      EXPECT_GE(sePlay(c.cue), 0) << "nothing played: no cool-down started";
    } else {
      ASSERT_EQ(Count("play"), 1);
      EXPECT_NE(E().calls.back().find(c.slot), std::string::npos) << E().calls.back();
    }
  }
}

TEST_F(Sound, ReleaseStopsEffectsAndServicesFifteenFrames) {
  dicer_test::OnConsole([] {
    soundLoad(kModeTrialList);
    E().calls.clear();
    // The release runs its frames inside the one call, so frameCounter has moved on by the time it
    // returns.
    const int before = frameCounter;
    soundRelease(kModeTrialList);
    EXPECT_EQ(frameCounter - before, kSoundReleaseFrames);
    ASSERT_FALSE(E().calls.empty());
    EXPECT_EQ(E().calls.front(), "se stop all");
    EXPECT_EQ(Count("release"), 23) << "the TRIAL list's banks";
    EXPECT_EQ(seBankOf(22), -1);
    EXPECT_NE(seBankOf(0), -1) << "the common banks stay";
  });
}

TEST_F(Sound, MusicReleasesThePlayingTuneFirst) {
  E().calls.clear();
  bgmPlay(0);
  const int first = bgmBank();
  bgmPlay(3);
  // The old tune is stopped, then its bank released, and only then is the new one loaded, so two
  // music banks are never held together. The first bank's number is kept beforehand because
  // bgmBank() then answers for the new tune.
  const std::vector<std::string> expected = {"load dicer_04",  "play " + std::to_string(first) + " music",
                                             "bgm stop",       "release " + std::to_string(first),
                                             "load dicer_02",  "play " + std::to_string(bgmBank()) + " music"};
  EXPECT_EQ(E().calls, expected);
  EXPECT_EQ(bgmStop(), -1);
  EXPECT_EQ(bgmBank(), -1);
  E().calls.clear();
  bgmStop();
  EXPECT_TRUE(E().calls.empty()) << "nothing to stop";
}
