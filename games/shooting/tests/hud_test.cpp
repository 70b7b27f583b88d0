// The HUD read back from the sprites drawn: time, scores, result digits and ratio, grades,
// the new-record rule and the telop timings.
#include <gtest/gtest.h>

#include <string>

#include "games/shooting/hud/stg_parts.h"

#include "games/shooting/tests/stg_fixture.h"

namespace {

// Digits of a row of sprites whose source cells are `width` apart from x `x0` (and "." and "%"
// of the result sheet).
std::string Digits(const std::vector<FakeSprite>& row, float width) {
  std::string text;
  for (const FakeSprite& s : row) {
    // The two signs are matched before the division, since x 320 over a width of 20 would give 16
    // and a character past '9'.
    if (s.source.x == 320 && s.source.y == 196) {
      text += '.';
    } else if (s.source.x == 340 && s.source.y == 196) {
      text += '%';
    } else {
      // The column is the digit: x 96 in cells 32 wide is 3. Rows that do not start at x 0 must
      // have their offset taken off by the caller first.
      text += static_cast<char>('0' + static_cast<int>(s.source.x / width));
    }
  }
  return text;
}

TEST(Hud, TimeLeft) {
  struct Case {
    int frames;
    // The seconds are rounded up at 30 frames each: 1771 frames are 59.03 seconds and show 060,
    // 1770 are exactly 59. So 000 appears only when no frame is left.
    const char* shown;
  } cases[] = {{1800, "060"}, {1785, "060"}, {1771, "060"}, {1770, "059"}, {1, "001"}, {0, "000"}};
  for (const Case& c : cases) {
    FakeWorld world;
    drawTimeLeft(&world, c.frames);
    EXPECT_EQ(Digits(world.Row(8, 32), 32), c.shown) << c.frames;
  }
}

// The time's label stands centred under its three digits (192 to 288), from its own cell.
TEST(Hud, TimeLeftHasItsLabel) {
  FakeWorld world;
  drawTimeLeft(&world, 1800);
  const std::vector<FakeSprite> labels = world.Row(40, kStgTimeLabel.h);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].source.x, kStgTimeLabel.x);
  EXPECT_EQ(labels[0].source.y, kStgTimeLabel.y);
  EXPECT_EQ(labels[0].destination.x + labels[0].destination.w / 2, 240);
}

TEST(Hud, ScoreBoxes) {
  struct Case {
    int ship, score;
    const char* shown;
  } cases[] = {{0, 0, "00000000"}, {0, 99999999, "99999999"}, {1, 1234500, "01234500"}};
  for (const Case& c : cases) {
    FakeWorld world;
    drawScoreBox(&world, c.ship, c.score);
    std::vector<FakeSprite> digits = world.Row(6, 16);
    ASSERT_EQ(digits.size(), 8u);
    // The small digits start at x 161 on the sheet, so the offset goes before Digits divides by
    // 16: 177 becomes 16, the digit 1.
    for (FakeSprite& s : digits) s.source.x -= 161;
    EXPECT_EQ(Digits(digits, 16), c.shown);
    // The ships have a row of small digits each, at y 0 and y 17 of the sheet.
    EXPECT_EQ(digits[0].source.y, 17.0f * c.ship);
    EXPECT_EQ(digits[7].destination.x, c.ship ? 456 : 160);
  }
}

TEST(Hud, ScoreStopsAtTheCap) {
  StgFixture f;
  const float at[3] = {0, 0, 0};
  // Starting 50 short, the first hit has to be cut at the cap and the second has to leave it
  // there, while both still count as hits.
  f.game->score[0] = kScoreCap - 50;
  f.game->AddHit(at, 0, false);
  EXPECT_EQ(f.game->score[0], kScoreCap);
  f.game->AddHit(at, 0, true);
  EXPECT_EQ(f.game->score[0], kScoreCap);
  EXPECT_EQ(f.game->hits[0], 2);
}

TEST(Hud, ResultRatioAndGrade) {
  struct Case {
    int twoPlayers, score, hits, appeared;
    // With no enemy appeared the ratio is zero and nothing is divided by zero; 1 of 3 shows 033.3,
    // to one decimal.
    const char* ratio;
  } cases[] = {{0, 0, 0, 0, "000.0%"}, {0, 600, 6, 12, "050.0%"}, {0, 1234, 1, 3, "033.3%"},
               {1, 2200, 12, 12, "100.0%"}};
  for (const Case& c : cases) {
    StgFixture f(c.twoPlayers);
    f.game->score[0] = c.score;
    f.game->hits[0] = c.hits;
    f.game->enemiesAppeared = c.appeared;
    StgResult result(c.twoPlayers, 0);
    // Sprites drawn earlier are dropped so that the rows read below hold only what this Draw adds.
    f.world.sprites.clear();
    result.Draw(&f.world);
    std::vector<FakeSprite> row;
    // The left edge of the last character, the percent sign. The ratio has six characters 20 wide,
    // so the window of 120 pixels ending here takes x 222 to 322 with one ship.
    const float right = c.twoPlayers ? 152 : 322;
    for (const FakeSprite& s : f.world.Row(156, 24)) {
      if (s.destination.x > right - 120 && s.destination.x <= right) row.push_back(s);
    }
    EXPECT_EQ(Digits(row, 20), c.ratio) << c.score;
    std::vector<FakeSprite> score;
    for (const FakeSprite& s : f.world.Row(92, 24)) {
      // Source y 196 is the row of the result digits, and the limit on x leaves out what is drawn
      // further right.
      if (s.source.y == 196 && s.destination.x <= (c.twoPlayers ? 172 : 342)) score.push_back(s);
    }
    // Pads to eight digits by putting eight zeros in front and cutting as many characters as the
    // score has: 600 gives 00000000600, then 00000600.
    EXPECT_EQ(Digits(score, 20), (std::string(8, '0') + std::to_string(c.score)).substr(std::to_string(c.score).size()));
  }
}

TEST(Hud, Grades) {
  struct Case {
    // The scores sit on both sides of a threshold, and a lower number is a better grade. Each time
    // limit has its own thresholds: grade 6 ends at 10000 for limit 0 and at 30000 for limit 1.
    int score, limit, grade;
  } cases[] = {{24999, 0, 1}, {25000, 0, 0}, {54999, 1, 1}, {55000, 1, 0}, {9999, 0, 6}, {10000, 0, 5},
               {17500, 0, 2}, {29999, 1, 6}, {30000, 1, 5}};
  for (const Case& c : cases) EXPECT_EQ(stgGrade(c.score, c.limit), c.grade) << c.score;
}

TEST(Hud, TwoShipResultShowsOutcomesAndNoGrade) {
  struct Case {
    int score0, score1;
    float source0, source1;  // x of the outcome cells: win 0, lose 122, draw 360
  } cases[] = {{500, 300, 0, 122}, {300, 500, 122, 0}, {400, 400, 360, 360}};
  for (const Case& c : cases) {
    StgFixture f(1);
    f.game->score[0] = c.score0;
    f.game->score[1] = c.score1;
    StgResult result(1, 0);
    f.world.sprites.clear();
    result.Draw(&f.world);
    std::vector<FakeSprite> outcomes;
    for (const FakeSprite& s : f.world.Row(188, 24)) {
      // The win, lose and draw cells are 120 wide and the grade letters 20, so the width alone
      // tells them apart.
      if (s.destination.w == 120) outcomes.push_back(s);
      EXPECT_NE(s.destination.w, 20) << "no grade with two ships";
    }
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].source.x, c.source0);
    EXPECT_EQ(outcomes[1].source.x, c.source1);
  }
}

// Frames of each phase a telop of `kind` runs until its step reports 0 (the last call counted in
// the fade-out).
std::vector<int> TelopPhases(int kind) {
  FakeWorld world;
  StgTelop telop(kind);
  std::vector<int> frames(4, 0);
  // The bound ends the loop even if a telop never reports 0.
  for (int guard = 0; guard < 400; ++guard) {
    // The phase is read before the step, because Step may change it and the frame belongs to the
    // phase it began in.
    const int phase = telop.phase;
    ++frames[phase];
    if (telop.Step(&world) == 0) break;
  }
  return frames;  // by phase: fade-in, hold, fade-out, slide
}

TEST(Hud, TelopTimings) {
  // Kind 0 has no fade-in but slides for 5 frames, 90 in all; the other two fade in over 6 and do
  // not slide.
  EXPECT_EQ(TelopPhases(0), (std::vector<int>{0, 80, 5, 5}));
  EXPECT_EQ(TelopPhases(1), (std::vector<int>{6, 50, 5, 0}));
  EXPECT_EQ(TelopPhases(2), (std::vector<int>{6, 140, 5, 0}));
}

TEST(Hud, EffectsAndPopupSlots) {
  StgFixture f;
  const float at[3] = {1, 0, 2};
  // Two hits more than there are slots: the surplus ones must start no explosion.
  for (int i = 0; i < kHitEffects + 2; ++i) f.game->AddHit(at, 0, false);
  EXPECT_EQ(f.world.explosions, kHitEffects) << "no explosion while the 14 slots are busy";
  f.game->AddHit(at, 0, true);
  StgBonusPopup* first = f.game->bonusPopup;
  ASSERT_NE(first, nullptr);
  f.game->AddHit(at, 0, true);
  // A second bonus hit while the popup is up must keep the same popup.
  EXPECT_EQ(f.game->bonusPopup, first);
  int frames = 0;
  while (f.game->bonusPopup) {
    f.Run(1);
    ++frames;
  }
  // The popup lives 21 frames after the second hit, and by then the explosions have been released
  // too.
  EXPECT_EQ(frames, 6 + 10 + 5);
  EXPECT_EQ(f.world.explosionsReleased, kHitEffects);
}

}  // namespace
