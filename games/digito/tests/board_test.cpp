// Boards: the generator's search, challenge boards dealt from its table, endless draws and
// refills.
#include <gtest/gtest.h>

#include <vector>

#include "engine/system/vlibdebug.h"
#include "games/digito/tests/digito_fixture.h"

namespace {

struct SearchCase {
  std::vector<std::uint32_t> numbers;  // the draws, 0..8 (digit - 1)
  std::vector<std::uint32_t> ops;
  int kinds;
  std::vector<int> found;
  std::vector<int> foundOps;
  int checks;
};

TEST(Generator, SearchStopsAtTheFirstZeroExpression) {
  const SearchCase cases[] = {
      {{0, 1, 2, 3}, {0, 0, 0}, 2, {1, 2, 3, 6}, {0, 0, 1}, 12},
      {{8, 8, 8, 8}, {1, 1, 1}, 2, {9, 9, 9, 9}, {1, 1, 0}, 10},
      {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 4, {1, 1, 1, 1, 1, 5}, {0, 0, 0, 0, 1}, 14},
  };
  for (const SearchCase& c : cases) {
    const int n = int(c.numbers.size());
    scriptedRand.assign(c.numbers.begin(), c.numbers.end());
    scriptedRand.insert(scriptedRand.end(), c.ops.begin(), c.ops.end());
    for (int i = 0; i < n; ++i) scriptedRand.push_back(std::uint32_t(i));  // cells 0, 1, 2...
    for (std::int32_t& v : digitoCellValues) v = -1;
    digitoZeroChecks = 0;
    MakeZeroGroup(36, c.kinds, n);
    EXPECT_EQ(digitoZeroChecks, c.checks) << n;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(digitoNumbers[i], c.found[i]) << i;
      EXPECT_EQ(digitoCellValues[i], c.found[i]) << i;
    }
    for (int i = 0; i < n - 1; ++i) EXPECT_EQ(digitoOpCodes[i], c.foundOps[i]) << i;
    EXPECT_TRUE(scriptedRand.empty());
  }
}

TEST(Generator, ScatterProbesPastTakenCellsAndWraps) {
  for (std::int32_t& v : digitoCellValues) v = -1;
  digitoCellValues[3] = 7;
  scriptedRand.assign({0, 1, 2, 3, 0, 0, 0, 3, 3, 3, 3});  // numbers, ops, then four cells
  MakeZeroGroup(4, 2, 4);
  // Cell 3 is taken: the first number goes to 0 after wrapping, the rest to 1 and 2; the last
  // finds no free cell and is dropped.
  EXPECT_EQ(digitoCellValues[0], 1);
  EXPECT_EQ(digitoCellValues[1], 2);
  EXPECT_EQ(digitoCellValues[2], 3);
  EXPECT_EQ(digitoCellValues[3], 7);
}

// The test's own brute force: some operators of the first `kinds` join the numbers into 0.
bool JoinsToZero(const std::vector<int>& numbers, int kinds) {
  const int n = int(numbers.size());
  int combos = 1;
  for (int i = 0; i < n - 1; ++i) combos *= kinds;
  for (int code = 0; code < combos; ++code) {
    // Terms first (times and divide), then the sum left to right, all in float.
    std::vector<float> terms;
    std::vector<int> signs{0};
    float num = float(numbers[0]), den = 1;
    int rest = code;
    for (int i = 0; i < n - 1; ++i, rest /= kinds) {
      const int op = rest % kinds;
      if (op == 2) num *= float(numbers[i + 1]);
      else if (op == 3) den *= float(numbers[i + 1]);
      else terms.push_back(num / den), signs.push_back(op), num = float(numbers[i + 1]), den = 1;
    }
    terms.push_back(num / den);
    float total = terms[0];
    for (size_t t = 1; t < terms.size(); ++t) total = signs[t] == 0 ? total + terms[t] : total - terms[t];
    if (total == 0.0f) return true;
  }
  return false;
}

TEST(Generator, ChallengeBoardsFillTheMaskWithZeroGroups) {
  struct Group {
    int kinds, n;
  };
  const std::vector<Group> groups[5] = {{{2, 4}},
                                        {{3, 6}, {3, 6}},
                                        {{4, 5}, {4, 5}, {4, 5}, {4, 5}},
                                        {{4, 6}, {4, 6}, {4, 6}, {4, 5}, {4, 5}},
                                        {{4, 6}, {4, 6}, {4, 6}, {4, 6}, {4, 6}, {4, 6}}};
  const int cells[5] = {4, 12, 20, 28, 36};
  for (int level = 0; level < 5; ++level) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
      // The groups one by one, each checked by the brute force...
      vlibRandSeed(seed);
      for (std::int32_t& v : digitoCellValues) v = -1;
      for (const Group& g : groups[level]) {
        MakeZeroGroup(cells[level], g.kinds, g.n);
        ASSERT_TRUE(JoinsToZero(std::vector<int>(digitoNumbers, digitoNumbers + g.n), g.kinds))
            << "level " << level << " seed " << seed;
      }
      std::vector<int> expected(digitoCellValues, digitoCellValues + kBoardCells);
      // ...and the same draws as one board, dealt onto the mask in index order.
      vlibRandSeed(seed);
      Game g(kChallenge, level);
      SetupChallengeBoard(level);
      ASSERT_EQ(std::vector<int>(digitoCellValues, digitoCellValues + kBoardCells), expected);
      for (int c = 0; c < kBoardCells; ++c) g.game.LayCell(c);
      const std::int32_t* mask = digitoMask(kChallenge, level);
      int k = 0;
      for (int c = 0; c < kBoardCells; ++c) {
        const int kind = g.game.panels[g.game.board[c]].kind;
        if (mask[c] == 1) {
          ASSERT_EQ(kind, expected[k++]) << "level " << level << " cell " << c;
          ASSERT_GE(kind, 1);
        } else {
          ASSERT_EQ(kind, kBlank);
        }
      }
      ASSERT_EQ(k, cells[level]);
      for (int c = k; c < kBoardCells; ++c) ASSERT_EQ(expected[c], -1);
    }
  }
}

TEST(Endless, LevelZeroDealsNoZeroAndLaterLevelsAtMostOne) {
  for (int level = 0; level < 5; ++level) {
    vlibRandSeed(7u + std::uint32_t(level));
    Game g(kEndless, level);
    int zeros = 0;
    for (int round = 0; round < 400; ++round) {
      const int d = g.game.RandomDigit();
      ASSERT_GE(d, 0);
      ASSERT_LE(d, 9);
      if (d == 0) ++zeros;
      ASSERT_LE(zeros, level == 0 ? 0 : 1);
    }
    // Deleting the zero's panel lets another come.
    if (level > 0) {
      EXPECT_EQ(zeros, 1) << level;  // 400 draws at 1 in 50
      const int index = g.game.AddPanel(0, kGridBoard, 0, kStartShown);
      g.game.DeletePanel(index);
      EXPECT_EQ(g.game.zeroFlag, 0);
      scriptedRand.assign({0});
      EXPECT_EQ(g.game.RandomDigit(), 0);
    }
  }
}

TEST(Endless, CellRefillsAfterTheLevelsDelayUnlessItsDigitCameHome) {
  struct Case {
    int level, delay;
  } cases[] = {{0, 750}, {4, 150}};
  for (const Case& c : cases) {
    Game g(kEndless, c.level);
    const int index = g.game.AddPanel(3, kGridBoard, 4, kStartShown);
    g.game.SetGridEntry(-1, kGridBoard, 4);
    g.game.DeletePanel(index);
    for (int f = 1; f < c.delay; ++f) g.game.UpdateBoard(1);
    EXPECT_EQ(g.game.board[4], -1) << c.level;
    g.game.UpdateBoard(0);  // states without the refill stop the timer's run
    EXPECT_EQ(g.game.board[4], -1) << c.level;
    g.game.UpdateBoard(1);
    EXPECT_GE(g.game.board[4], 0) << c.level;
    EXPECT_EQ(g.view.sounds.back(), kSeLaid);
    g.game.UpdateBoard(1);
    EXPECT_EQ(g.game.refill[4], -1);

    // Gone and back home before the timer ran out: the digit stays, the timer is stopped.
    Game h(kEndless, c.level);
    h.game.AddPanel(1, kGridBoard, 0, kStartShown);
    ASSERT_EQ(h.PlaceCell(0), 1);
    h.Frames(kMoveFrames);
    for (int f = 0; f < 10; ++f) h.game.UpdateBoard(1);
    ASSERT_EQ(h.TakeBackLast(), 1);
    h.Frames(kMoveFrames);
    const int home = h.game.board[0];
    for (int f = 0; f < c.delay + 5; ++f) h.game.UpdateBoard(1);
    EXPECT_EQ(h.game.board[0], home);
    EXPECT_EQ(h.game.PanelCount(), 1 + (c.level == 4 ? 7 : 3));
  }
}

}  // namespace
