// A whole battle played by a bot pad: every normal enemy is struck as soon as it rises (stage 2),
// a decoy never, so no enemy climbs out and the lord reaches the goal on the same frame as in an
// empty battle.
#include <gtest/gtest.h>

#include "engine/system/vlibdebug.h"
#include "games/veilrunner/tests/veil_fixture.h"

namespace {

bool Pending(const veil_btlMain& b, int hole) {
  for (int code : b.strikeCode)
    if (code == hole + 1) return true;
  return false;
}

// The button of the first risen normal enemy that no strike is on its way to, when the hammer
// takes a press this frame; 0 otherwise.
std::uint32_t BotPress(const veil_btlMain& b, FakeHost& host) {
  const bool free = b.playerAction == kVeilIdle ||
                    (b.playerAction == kVeilSwing && kSwingSeconds - host.Time(VeilModel::Heroine, 0) <= 0.25f);
  if (!free) return 0;
  for (int hole = 0; hole < kVeilHoles; ++hole) {
    if (b.holeActive[hole] && b.holeStage[hole] == 2 && b.holeKind[hole] <= 2 && !b.holeDecoy[hole] &&
        !Pending(b, hole))
      return holeButton(hole);
  }
  return 0;
}

TEST(Bot, StrikingEveryNormalEnemyWinsWithoutAPassOnPlayFrame2695) {
  for (int difficulty = 0; difficulty < 3; ++difficulty) {
    SCOPED_TRACE(difficulty);
    Battle t(difficulty);
    t.ToPlay();
    vlibRandSeed(1);
    std::uint32_t press = 0;
    while (t.b.outcome == kVeilRunning && t.b.playFrames < 4000) {
      t.Frame(press);
      press = BotPress(t.b, t.host);
    }
    EXPECT_EQ(t.b.outcome, kVeilWon);
    EXPECT_EQ(t.b.playFrames, 2695);
    EXPECT_EQ(t.b.passedCount, 0);
    int hits = 0, decoys = 0;
    for (const std::string& line : t.host.traces) {
      hits += line.find(", hit") != std::string::npos;
      decoys += line.find("decoy 1") != std::string::npos;
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(decoys, 0);  // decoys came and were left alone
    EXPECT_EQ(t.b.penaltyActive, 0);
  }
}

}  // namespace
