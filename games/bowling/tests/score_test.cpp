// Ten-pin scoring: marks, captions and running totals, against a scorer of the test's own.
#include <random>
#include <vector>

#include "games/bowling/play/bowling_rack.h"
#include "games/bowling/play/bowling_score.h"
#include "games/bowling/tests/bowling_fixture.h"

namespace {

// Plays games through the scoring rules without any physics and compares marks, captions and
// totals with known values. Roll does the work of one throw: it prepares the rack, fells pins by
// flag, records the count, refreshes the totals and advances roll and frame. Rolls repeats that
// for a list, and Sheet reads the outcome for player 0. PlainTotals is a separate scorer that the
// random games are checked against.
class Score : public BowlingTest {
 protected:
  // One roll through the rules as the end of a roll scores it: k standing pins fall.
  void Roll(int k, bool gutter = false) {
    BowlingPlay& g = bowlingPlay;
    // Must come before any pin is felled: it sweeps the previous roll's pins, resets their down
    // flags and racks again when none are left.
    prepareRoll();
    // Fells the k lowest-numbered pins still in the grid. After a first roll of 7, a second roll
    // of 3 skips pins 1 to 7 and takes 8, 9 and 10. If k exceeds the pins left, only those fall.
    for (int i = 0, n = 0; i < pinRack.count && n < k; ++i)
      for (std::int32_t c : pinGrid.cell)
        if (c == i + 1) {
          pinRack.down[i] = 1, ++n;
          break;
        }
    // Written on every roll so that a gutter ball does not carry over to the next one.
    g.gutter = gutter ? 1 : 0;
    recordRoll(countKnockedPins());
    results.push_back(g.result);
    updateRunningTotals();
    // Advanced before frameOver is asked, so the roll just made is already counted.
    g.roll += 1;
    if (!frameOver()) return;
    g.frame += 1, g.roll = 0;
    // Once the tenth frame ends, frame equals kBowlingFrames and nothing more is racked.
    if (g.frame < kBowlingFrames) rackStandard();
  }
  void Rolls(const std::vector<int>& pins) {
    for (int k : pins) Roll(k);
  }
  const std::int32_t* Sheet(int frame) const { return bowlingSheet.entry[0][frame]; }
  // The caption result of each roll in order, kept here because g.result holds only the latest.
  std::vector<int> results;
};

// Cumulative frame totals of a legal game by the plain ten-pin rules.
std::vector<int> PlainTotals(const std::vector<int>& rolls) {
  // Needs a complete legal game, because the bonus sums read up to two rolls ahead; a game cut
  // short must not be passed in.
  std::vector<int> totals;
  int sum = 0;
  std::size_t r = 0;
  for (int f = 0; f < kBowlingFrames; ++f) {
    if (rolls[r] == 10) {
      sum += 10 + rolls[r + 1] + rolls[r + 2];
      // A strike uses up one roll. Its two bonus rolls stay in place for the next frames to count
      // as their own.
      r += 1;
    } else if (rolls[r] + rolls[r + 1] == 10) {
      sum += 10 + rolls[r + 2];
      r += 2;
    } else {
      sum += rolls[r] + rolls[r + 1];
      r += 2;
    }
    totals.push_back(sum);
  }
  return totals;
}

TEST_F(Score, TwelveStrikesMarkEveryFrameAndCountTheStreak) {
  Rolls(std::vector<int>(12, 10));
  for (int f = 0; f < 9; ++f) {
    EXPECT_EQ(Sheet(f)[0], kMarkStrike) << f;
    EXPECT_EQ(Sheet(f)[1], kMarkNoRoll) << f;
    // Each frame is worth 10 + 10 + 10, so the running total grows by 30 up to 300.
    EXPECT_EQ(Sheet(f)[kSheetTotal], 30 * (f + 1)) << f;
  }
  EXPECT_EQ(Sheet(9)[0], kMarkStrike);
  EXPECT_EQ(Sheet(9)[1], kMarkStrike);
  EXPECT_EQ(Sheet(9)[2], kMarkStrike);
  EXPECT_EQ(Sheet(9)[kSheetTotal], 300);
  EXPECT_EQ(bestTotal(0), 300);
  // The caption steps up until the fourth strike in a row and then stays at kResultMore.
  const std::vector<int> captions = {kResultStrike, kResultDouble, kResultTurkey, kResultMore, kResultMore};
  for (std::size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(results[i], captions[i]) << i;
  EXPECT_EQ(bowlingPlay.streak[0], 12);
  EXPECT_EQ(bowlingPlay.frame, kBowlingFrames);
}

// The rolls to play and what one frame must hold afterwards; -1 in marks is a slot with no roll
// recorded.
struct GameCase {
  const char* name;
  std::vector<int> rolls;
  int frame;             // the frame whose total is checked
  int total;             // -1: not valued yet
  std::vector<int> marks;  // the checked frame's marks
};

TEST_F(Score, FramesAreValuedOnlyOnceTheirBonusRollsExist) {
  // Sixteen zeros fill frames 0 to 7. The helper below adds two more, so its tail starts in the
  // tenth frame, index 9.
  const std::vector<int> open8(16, 0);
  auto with = [&open8](std::vector<int> tail) {
    std::vector<int> v = open8;
    v.insert(v.end(), {0, 0});
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
  };
  std::vector<int> frame9 = open8;
  // A strike in frame 8, then 10, 3, 7 in the tenth. Frame 8 is worth 10 + 10 + 3 = 23 and the
  // tenth adds 10 + 3 + 7, giving 43.
  frame9.insert(frame9.end(), {10, 10, 3, 7});
  const GameCase cases[] = {
      {"strike then 7, 3 adds exactly 20", {10, 7, 3}, 0, 20, {kMarkStrike, kMarkNoRoll, -1}},
      {"the spare after it waits for its roll", {10, 7, 3}, 1, -1, {7, kMarkSpare, -1}},
      {"a lone strike waits", {10}, 0, -1, {kMarkStrike, kMarkNoRoll, -1}},
      {"a strike and one roll still wait", {10, 3}, 0, -1, {kMarkStrike, kMarkNoRoll, -1}},
      {"a strike and an open frame", {10, 3, 4}, 1, 24, {3, 4, -1}},
      {"strike in frame 9 then 10, 3 adds 23", frame9, 8, 23, {kMarkStrike, kMarkNoRoll, -1}},
      {"and the tenth adds 20", frame9, 9, 43, {kMarkStrike, 3, kMarkSpare}},
      {"a tenth-frame spare adds its third roll", with({4, 6, 5}), 9, 15, {4, kMarkSpare, 5}},
      {"an open tenth ends after two rolls", with({4, 5}), 9, 9, {4, 5, -1}},
      {"a tenth of three strikes", with({10, 10, 10}), 9, 30, {kMarkStrike, kMarkStrike, kMarkStrike}},
      {"a strike, then a spare in the tenth", with({10, 4, 6}), 9, 20, {kMarkStrike, 4, kMarkSpare}},
      {"a miss that stays on the lane is 0", {0, 5}, 0, 5, {0, 5, -1}},
  };
  for (const GameCase& c : cases) {
    // The test framework runs SetUp once per test, so it is called by hand to start each case from
    // a new game.
    SetUp();
    Rolls(c.rolls);
    EXPECT_EQ(Sheet(c.frame)[kSheetTotal], c.total) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Sheet(c.frame)[k], c.marks[std::size_t(k)]) << c.name << " slot " << k;
  }
}

TEST_F(Score, TheTenthFrameRollsOnAFreshRackOnlyAfterAStrikeOrSpare) {
  std::vector<int> zeros(18, 0);
  Rolls(zeros);
  Rolls({4, 6});
  EXPECT_EQ(bowlingPlay.frame, 9);
  // Two rolls are made but the frame has not ended, because the spare has earned a third.
  EXPECT_EQ(bowlingPlay.roll, 2);
  prepareRoll();
  EXPECT_EQ(countStandingPins(), 10);  // the spare re-racks all ten for the third roll
  Roll(5);
  EXPECT_EQ(bowlingPlay.frame, kBowlingFrames);

  SetUp();
  Rolls(zeros);
  Rolls({4, 5});
  EXPECT_EQ(bowlingPlay.frame, kBowlingFrames);  // open: no third roll
}

TEST_F(Score, GutterBallsAreMarkedByTheirRoll) {
  Roll(0, true);
  EXPECT_EQ(Sheet(0)[0], kMarkFirstGutter);
  EXPECT_EQ(results.back(), kResultGutter);
  Roll(0, true);
  // The same miss gets a different mark on the second roll of a frame.
  EXPECT_EQ(Sheet(0)[1], kMarkGutter);
  EXPECT_EQ(Sheet(0)[kSheetTotal], 0);
  Roll(3);
  Roll(0, true);
  EXPECT_EQ(Sheet(1)[1], kMarkGutter);
  EXPECT_EQ(Sheet(1)[kSheetTotal], 3);
  EXPECT_EQ(bowlingPlay.streak[0], 0);
}

TEST_F(Score, ValuingASpareIsLoggedAndWorthNothing) {
  // A spare mark has no pin count of its own, since its worth depends on the roll before it. The
  // call therefore gives 0 and logs a message, while a plain digit stands for itself.
  EXPECT_EQ(ValuationSymbol(kMarkSpare), 0);
  EXPECT_TRUE(host.Traced("スペアの評価は出来ません"));
  EXPECT_EQ(ValuationSymbol(kMarkStrike), 10);
  EXPECT_EQ(ValuationSymbol(kMarkNoRoll), 0);
  EXPECT_EQ(ValuationSymbol(7), 7);
}

TEST_F(Score, RandomLegalGamesAgreeWithThePlainRules) {
  // A fixed seed replays the same 300 games on every run, so a failing game number can be
  // reproduced.
  std::mt19937 random(2024);
  auto upTo = [&random](int n) { return int(random() % unsigned(n + 1)); };
  for (int game = 0; game < 300; ++game) {
    SetUp();
    std::vector<int> rolls;
    for (int f = 0; f < 9; ++f) {
      const int a = upTo(10);
      rolls.push_back(a);
      if (a < 10) rolls.push_back(upTo(10 - a));
    }
    const int a = upTo(10);
    const int b = a == 10 ? upTo(10) : upTo(10 - a);
    rolls.insert(rolls.end(), {a, b});
    // The third roll is limited by the pins left up: ten after two strikes, but 10 - b after a
    // strike and b pins, so 10 then 4 allows at most 6.
    if (a == 10) rolls.push_back(b == 10 ? upTo(10) : upTo(10 - b));
    else if (a + b == 10) rolls.push_back(upTo(10));
    Rolls(rolls);
    ASSERT_EQ(bowlingPlay.frame, kBowlingFrames) << "game " << game;
    const std::vector<int> expected = PlainTotals(rolls);
    for (int f = 0; f < kBowlingFrames; ++f) ASSERT_EQ(Sheet(f)[kSheetTotal], expected[std::size_t(f)]) << "game " << game << " frame " << f;
    // Running totals must be worked out without valuing a spare mark by itself, which would leave
    // this message.
    ASSERT_FALSE(host.Traced("スペアの評価は出来ません")) << "game " << game;
  }
}

TEST_F(Score, TiedBestTotalsAreBothTop) {
  bowlingPlay.players = 3;
  bowlingSheet.entry[0][9][kSheetTotal] = 150;
  // Player 1's 150 stands in frame index 4, so the best is taken over the player's whole row and
  // not just the tenth frame.
  bowlingSheet.entry[1][4][kSheetTotal] = 150;
  bowlingSheet.entry[2][9][kSheetTotal] = 149;
  EXPECT_TRUE(isTopScore(0));
  EXPECT_TRUE(isTopScore(1));
  EXPECT_FALSE(isTopScore(2));
}

}  // namespace
