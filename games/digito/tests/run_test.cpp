// The run's score, clock and time changes, the rankings and the save block.
#include <gtest/gtest.h>

#include <algorithm>

#include "games/digito/tests/digito_fixture.h"

namespace {

// Calls the run's bookkeeping directly, without stepping states. A written row feeds AddScore or
// SetTimeChange; the latter only sets pendingTime, which MovePendingTime then carries into
// timeLeft. Finished runs are built from bare figures and handed to enterRanking, and the records
// are finally packed and unpacked to show which values survive loading.
TEST(Score, LengthDigitsAndVariety) {
  struct Case {
    const char* text;
    // 3+4-7= earns more than 9-4-5= at the same length and with smaller digits; it mixes two
    // operators where the other repeats one.
    int score;
  } cases[] = {{"9-4-5=", 280}, {"8x2-9-7=", 990}, {"1-1=", 20}, {"3+4-7=", 360}, {"(1+1)2-4=", 1360}};
  for (const Case& c : cases) {
    Game g;
    g.Write(c.text);
    g.game.AddScore();
    EXPECT_EQ(g.game.score, c.score) << c.text;
  }
}

TEST(Score, CounterStopsAtSevenNines) {
  Game g;
  g.Write("9-4-5=");
  // The row is worth 280, so it would overshoot the maximum by 180. The score is held at the
  // maximum and counterStop records that.
  g.game.score = kScoreMax - 100;
  g.game.AddScore();
  EXPECT_EQ(g.game.score, kScoreMax);
  EXPECT_EQ(g.game.counterStop, 1);
  g.game.AddScore();
  EXPECT_EQ(g.game.score, kScoreMax);
}

TEST(Clock, TimeChangesAndTheOneMinuteSound) {
  struct Case {
    const char* text;
    bool miss;
    // Without the equals sign, three slots add 150 and five add 300; the thirteen of the longest
    // row add 750. A gain is cut to what the full clock of 5400 still lacks, a loss to what is
    // left.
    int timeLeft, pending;
    bool minuteSound;
  } cases[] = {
      {"3+4-7=", false, 5400, 0, false},    // full clock: nothing added
      {"3+4-7=", false, 5300, 100, false},  // clamped to the full clock
      {"3+4-7=", false, 1000, 300, false},  // five slots: 300
      {"1-1=", false, 1000, 150, false},
      {"1+1+1+1+1+1-6=", false, 100, 750, false},
      {"1-2=", true, 100, -100, false},     // less than the penalty left: all of it
      {"1-2=", true, 1900, -150, true},     // crosses the minute
      {"1-2=", true, 1800, -150, true},
      {"1-2=", true, 1799, -150, false},    // already below
      {"1-2=", true, 2000, -150, false},
  };
  for (const Case& c : cases) {
    Game g;
    g.Write(c.text);
    g.game.timeLeft = c.timeLeft;
    g.game.SetTimeChange(c.miss);
    EXPECT_EQ(g.game.pendingTime, c.pending) << c.text << " " << c.timeLeft;
    // The sound belongs to a change that starts at 1800 or more and ends below it: 1900 goes to
    // 1750 and 1800 to 1650, but 2000 stops at 1850 and 1799 was already under. It is due when the
    // change is set, before the clock moves.
    const bool sound = std::count(g.view.sounds.begin(), g.view.sounds.end(), kSeOneMinute) > 0;
    EXPECT_EQ(sound, c.minuteSound) << c.text << " " << c.timeLeft;
    while (g.game.pendingTime != 0) g.game.MovePendingTime();
    // However many portions it takes, exactly the pending amount arrives: 100 with -100 pending
    // ends at 0.
    EXPECT_EQ(g.game.timeLeft, c.timeLeft + c.pending);
  }
}

TEST(Clock, OneMinuteSoundOnceAndSecondsCount) {
  Game g;
  // Sixty frames at 30 a second lead from 1802 to 1742, passing 1800 once and counting two
  // seconds.
  g.game.timeLeft = 1802;
  for (int f = 0; f < 60; ++f) g.game.Clock(1);
  EXPECT_EQ(std::count(g.view.sounds.begin(), g.view.sounds.end(), kSeOneMinute), 1);
  EXPECT_EQ(g.game.timeLeft, 1742);
  EXPECT_EQ(g.game.elapsedSeconds, 2);
  // With 0 the clock stands still.
  g.game.Clock(0);
  EXPECT_EQ(g.game.timeLeft, 1742);
}

// A finished run of the mode with the given result.
TDigitoGame FinishedRun(RecordingView* view, int mode, int score, int number, int seconds, int kind = 1) {
  TDigitoGame g(view);
  // In these cases runKind 1 is a ranked run, 0 a continued challenge run, and 2 a ranked run that
  // has gone past problem 100.
  g.mode = mode, g.score = score, g.number = number, g.elapsedSeconds = seconds, g.runKind = kind;
  return g;
}

void Fresh(DigitoSettings* s) {
  *s = DigitoSettings{};
  for (FwRankTable& r : s->ranking) {
    // The -1 in the middle marks an empty entry. Zero could not, as it is the value of a run that
    // solved only the first problem.
    for (FwRankEntry& e : r.best) e = {{0, -1, 0}};
    for (FwRankEntry& e : r.today) e = {{0, -1, 0}};
    r.newestBest = r.newestToday = -1;
  }
}

TEST(Rankings, EdgeCases) {
  RecordingView view;
  struct Entry {
    int score, value, time;
  };
  struct Case {
    const char* what;
    int mode;
    // At equal scores the lower level ranks higher, then the shorter time, and on a full tie the
    // later run. So 500 at level 3 in 100 seconds goes above level 4, but below level 3 in 90
    // seconds.
    std::vector<Entry> before;  // best ranking before
    int storedBefore;
    TDigitoGame run;
    // 1 stands for today's ranking and 2 for the best one, so 3 means both. A run shut out of the
    // full best table still returns 1, because today's table is empty.
    int result;
    int position;  // in the best ranking, -1 none
    // A ranked challenge run that enters stores its number; a continued one, or one that solved
    // nothing, leaves the old 7.
    int storedAfter;
  } cases[] = {
      {"endless score 0 enters nothing", kEndless, {}, 0, FinishedRun(&view, kEndless, 0, 3, 100), 0, -1, 0},
      {"endless into an empty table", kEndless, {}, 0, FinishedRun(&view, kEndless, 500, 3, 100), 3, 0, 0},
      {"same score, lower level ranks higher", kEndless, {{500, 4, 100}}, 0, FinishedRun(&view, kEndless, 500, 3, 100), 3, 0, 0},
      {"same score, higher level below", kEndless, {{500, 2, 100}}, 0, FinishedRun(&view, kEndless, 500, 3, 100), 3, 1, 0},
      {"same score and level, equal time: the later run above", kEndless, {{500, 3, 100}}, 0,
       FinishedRun(&view, kEndless, 500, 3, 100), 3, 0, 0},
      {"same score and level, shorter time below", kEndless, {{500, 3, 90}}, 0, FinishedRun(&view, kEndless, 500, 3, 100),
       3, 1, 0},
      {"full table, lower score stays out", kEndless,
       {{900, 1, 1}, {800, 1, 1}, {700, 1, 1}, {600, 1, 1}, {550, 1, 1}}, 0, FinishedRun(&view, kEndless, 500, 3, 100), 1,
       -1, 0},
      {"continued challenge never ranked", kChallenge, {}, 7, FinishedRun(&view, kChallenge, 0, 9, 100, 0), 0, -1, 7},
      {"ranked challenge solving nothing", kChallenge, {}, 7, FinishedRun(&view, kChallenge, 0, 0, 100), 0, -1, 7},
      {"ranked challenge: problem 5 solved", kChallenge, {{0, 2, 50}}, 0, FinishedRun(&view, kChallenge, 0, 5, 100), 3, 0, 5},
      {"ranked challenge: same problem, shorter time above", kChallenge, {{0, 4, 150}}, 5,
       FinishedRun(&view, kChallenge, 0, 5, 100), 3, 0, 5},
      {"ranked challenge: same problem and time, the later run above", kChallenge, {{0, 4, 100}}, 5,
       FinishedRun(&view, kChallenge, 0, 5, 100), 3, 0, 5},
      {"ranked challenge: same problem, longer time below", kChallenge, {{0, 4, 50}}, 5,
       FinishedRun(&view, kChallenge, 0, 5, 100), 3, 1, 5},
      {"past problem 100: value 99", kChallenge, {{0, 98, 1}}, 0, FinishedRun(&view, kChallenge, 0, 3, 100, 2), 3, 0, 3},
  };
  for (Case& c : cases) {
    DigitoSettings s;
    Fresh(&s);
    s.storedProblem = c.storedBefore;
    for (size_t i = 0; i < c.before.size(); ++i)
      s.ranking[c.mode].best[i] = {{c.before[i].score, c.before[i].value, c.before[i].time}};
    const int result = enterRanking(&s, c.run);
    EXPECT_EQ(result, c.result) << c.what;
    const FwRankTable& r = s.ranking[c.mode];
    EXPECT_EQ(r.newestBest, c.position) << c.what;
    EXPECT_EQ(s.storedProblem, c.storedAfter) << c.what;
    if (c.position >= 0) {
      const FwRankEntry& e = r.best[c.position];
      // Challenge entries hold the last solved problem counted from 0, so number 5 is entered as
      // 4. After problem 100 the number has started again, and 99 is entered in its place.
      const int value = c.mode == kEndless ? c.run.number : c.run.runKind == 2 ? 99 : c.run.number - 1;
      EXPECT_EQ(e.value[0], c.mode == kEndless ? c.run.score : 0) << c.what;
      EXPECT_EQ(e.value[1], value) << c.what;
      EXPECT_EQ(e.value[2], c.run.elapsedSeconds) << c.what;
      // The entry that stood there moved down.
      if (!c.before.empty() && c.position == 0) {
        EXPECT_EQ(r.best[1].value[1], c.before[0].value) << c.what;
      }
    }
  }
}

TEST(SaveBlock, FreshBlockAndCheckedLoad) {
  DigitoSettings s;
  Fresh(&s);
  s.storedProblem = 42;
  std::uint8_t block[kSaveBytes];
  // The filler makes bytes that packSave failed to write stand out from real zeros.
  std::fill(block, block + kSaveBytes, 0xAA);
  packSave(s, block);
  // Three 32-bit values, low byte first: 0, -1, 0. The entries follow the four bytes of the stored
  // problem, 12 bytes apart.
  const std::uint8_t kEmpty[12] = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
  EXPECT_EQ(block[0], 42);
  EXPECT_EQ(block[1] | block[2] | block[3], 0);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(std::equal(kEmpty, kEmpty + 12, block + 4 + 12 * i)) << i;

  // A block with a problem out of range and entries out of range reads back checked.
  s.ranking[0].best[0] = {{1234, 5, 67}};
  // One bad field is enough to empty an entry on loading: here the score, then a value of 150,
  // then a time of 6000. The entry with 300 seconds is kept.
  s.ranking[0].best[1] = {{-5, 5, 67}};
  s.ranking[1].best[0] = {{0, 150, 10}};
  s.ranking[1].best[1] = {{0, 12, 6000}};
  s.ranking[1].best[2] = {{0, 12, 300}};
  s.storedProblem = 100;
  packSave(s, block);
  DigitoSettings back;
  Fresh(&back);
  unpackSave(block, &back);
  // A problem out of range becomes 0 and is not clamped to 99; -3 below is treated the same way.
  EXPECT_EQ(back.storedProblem, 0);
  EXPECT_EQ(back.ranking[0].best[0].value[0], 1234);
  EXPECT_EQ(back.ranking[0].best[1].value[1], -1);
  EXPECT_EQ(back.ranking[1].best[0].value[1], -1);
  EXPECT_EQ(back.ranking[1].best[1].value[1], -1);
  EXPECT_EQ(back.ranking[1].best[2].value[2], 300);
  s.storedProblem = -3;
  packSave(s, block);
  unpackSave(block, &back);
  EXPECT_EQ(back.storedProblem, 0);
}

}  // namespace
