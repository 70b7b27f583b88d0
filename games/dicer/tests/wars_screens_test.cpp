// WARS's screens over the recording layer: the READY label's blink in the last 90 frames of the
// countdown, CHECK! over a player with two wins, the result's winner or DRAW, the score screen's
// CHECK! and the match winner's CONGRATULATIONS!.
#include <gtest/gtest.h>

#include <string>

#include "games/dicer/app/game.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::R;
using face_test::Spelled;

// Runs WARS's drawing calls against the recording layer and checks which words they put on screen.
// SetUp fills the shared game globals with a five-slot round of standing players, and each test
// then changes only the countdown, wins, winner or role it is about. Drawn picks the round phase,
// draws once and returns the spelled text, so a check is a search for a word. TearDown puts back
// the globals a later test could otherwise inherit.
class WarsScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    face_test::UseRecord(record_, kModeWars, 5, 100, nullptr);
    gameState = kStatePlay;
    warsFlow = WarsFlow{};
    warsRound = WarsRound{};
    // Slot 0 keeps its default kind, so the labels hold both 1P and COM.
    warsRound.kinds[1] = warsRound.kinds[2] = warsRound.kinds[3] = warsRound.kinds[4] = kWarsCom;
    for (int n = 0; n < kWarsSlots; ++n) {
      walkers[n] = WalkerRecord{};
      walkers[n].state = kWalkerNormal;
      walkers[n].life = 99;
      walkers[n].position[0] = 1500.0f + 1000.0f * float(n), walkers[n].position[2] = 2500.0f;
    }
  }
  void TearDown() override {
    // record_ belongs to the fixture, so the global pointer must not outlive it.
    modeRecord = nullptr;
    netRole = kNetAlone;
    dicerNet.lan_my = 0;
  }
  // The phase must be set before the draw, and the old sprites cleared, or words from an earlier
  // call would still be found.
  static std::string Drawn(int phase) {
    roundPhase = phase;
    R().sprites.clear();
    WRaddPrintGame(nullptr);
    return Spelled(R().sprites);
  }
  ModeRecord record_{};
};

TEST_F(WarsScreens, ReadyBlinksThirtyFramesOnThirtyOffInTheLast90) {
  struct Case {
    int countdown;
    bool shown;
  };
  // The edges fall on whole thirties: 89 to 60 is hidden, 59 to 30 shown, 29 downwards hidden. 95
  // is before the blinking starts.
  const Case cases[] = {{95, false}, {89, false}, {60, false}, {59, true}, {30, true}, {29, false}, {1, false}};
  for (const Case& c : cases) {
    warsFlow.countdown = c.countdown;
    EXPECT_EQ(Drawn(kWarsPhaseReady).find("READY") != std::string::npos, c.shown) << c.countdown;
  }
}

TEST_F(WarsScreens, CheckOverTwoWinsAndLabelsBeforeIt) {
  warsRound.wins[2] = 2;
  warsFlow.countdown = 120;
  const std::string labels = Drawn(kWarsPhaseReady);
  EXPECT_NE(labels.find("1P"), std::string::npos) << labels;
  EXPECT_NE(labels.find("COM"), std::string::npos) << labels;
  EXPECT_EQ(labels.find("CHECK!"), std::string::npos) << labels;
  // 50 lies in the stretch from 59 to 30 in which READY shows too; at 120 only the labels are up.
  warsFlow.countdown = 50;
  EXPECT_NE(Drawn(kWarsPhaseReady).find("CHECK!"), std::string::npos);
  EXPECT_NE(Drawn(kWarsPhaseScore).find("CHECK!"), std::string::npos);
  // Dropping from two wins to one is the only change between the two score draws, so the win count
  // alone decides CHECK! there.
  warsRound.wins[2] = 1;
  EXPECT_EQ(Drawn(kWarsPhaseScore).find("CHECK!"), std::string::npos);
}

TEST_F(WarsScreens, ResultAndMatchScreens) {
  warsFlow.winner = kNoWalker;
  EXPECT_NE(Drawn(kWarsPhaseResult).find("DRAW"), std::string::npos);
  warsFlow.winner = 3;
  const std::string win = Drawn(kWarsPhaseResult);
  EXPECT_EQ(win.find("DRAW"), std::string::npos) << win;
  EXPECT_FALSE(face_test::OfKind(2).empty()) << "the winner's banner";
  warsFlow.matchWinner = 0;
  EXPECT_NE(Drawn(kWarsPhaseMatch).find("CONGRATULATIONS!"), std::string::npos);
  // The phase and the winner stay as they were, so the flag alone takes the text away.
  warsFlow.screenLeft = true;
  EXPECT_EQ(Drawn(kWarsPhaseMatch).find("CONGRATULATIONS!"), std::string::npos) << "gone once CIRCLE left it";
}

// The menu's own label blinks (hidden for 9 frames of every 30): slot 0 on one console, the
// console's own player index over the link; the other labels stay.
TEST_F(WarsScreens, OnlyTheOwnLabelBlinksInTheMenu) {
  struct Case {
    int role, index;
    const char* own;
  };
  // The label number is the index plus one: a client with lan_my 2 owns 3P.
  for (const Case c : {Case{kNetAlone, 0, "1P"}, Case{kNetHost, 0, "1P"}, Case{kNetClient, 2, "3P"}, Case{kNetClient, 4, "5P"}}) {
    netRole = c.role;
    dicerNet.lan_my = c.index;
    // Both frames fall within the first 30, one in the visible part and one in the hidden part.
    for (const int frame : {20, 25}) {
      warsFlow.menuFrames = frame;
      R().sprites.clear();
      WRaddPrintMenu(nullptr);
      const std::string menu = Spelled(R().sprites);
      EXPECT_EQ(menu.find(c.own) != std::string::npos, frame == 20) << c.own << " at menu frame " << frame << ": " << menu;
      for (const char* other : {"1P", "2P", "3P", "4P", "5P"})
        if (std::string(other) != c.own) EXPECT_NE(menu.find(other), std::string::npos) << other << " stays: " << menu;
    }
  }
}

}  // namespace
