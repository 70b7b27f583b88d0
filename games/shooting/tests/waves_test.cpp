// The weekly keys from the clock, the wave tables, the difficulty levels and the enemy manager's
// waves, fire and kills.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "games/shooting/tests/stg_fixture.h"
#include "platform/kernel/log.h"
#include "platform/system/settings.h"

namespace {

// Starts from the default settings, so anything else set before is dropped. The clock stays fixed
// after the call, which is why the tests using it end by putting the defaults back.
void FixClock(std::int64_t seconds) {
  platform::system::Settings s = platform::system::defaultSettings();
  s.fixedClock = seconds;
  platform::system::setSettings(s);
}

constexpr std::int64_t kApril4th0930 = 1175679000;  // 2007-04-04 09:30:00, a Wednesday
constexpr std::int64_t kDay = 86400;

// The expected keys follow the days of the month on which the week begins and ends, each less one:
// Sunday the 8th to Saturday the 14th gives key1 7 and key2 13. A Saturday the 31st is the
// exception, taking 29 instead of 30.
TEST(WeekKeys, FromTheClock) {
  struct Case {
    std::int64_t clock;
    int key1, key2, key3;
  } cases[] = {
      {kApril4th0930, 0, 6, 0},                  // Sunday the 1st .. Saturday the 7th
      {kApril4th0930 - 10 * kDay, 24, 29, 0},    // 2007-03-25 .. 31: the 31st takes row 29
      {kApril4th0930 + 25 * kDay, 28, 4, 0},     // 2007-04-29 .. 05-05, Wednesday the 2nd
      {kApril4th0930 + 8 * kDay, 7, 13, 1},      // 2007-04-08 .. 14, Wednesday the 11th
  };
  for (const Case& c : cases) {
    FixClock(c.clock);
    makeWeekKeys();
    EXPECT_EQ(weekKeys.key1, c.key1) << c.clock;
    EXPECT_EQ(weekKeys.key2, c.key2) << c.clock;
    EXPECT_EQ(weekKeys.key3, c.key3) << c.clock;
  }
  FixClock(kApril4th0930);
  makeWeekKeys();
  // Making the keys also stores the time of day in seconds: 9 * 3600 + 30 * 60 = 34200 for 09:30.
  EXPECT_EQ(stgSavedSeed, 9u * 3600 + 30 * 60);
  platform::system::setSettings(platform::system::defaultSettings());
}

TEST(WeekKeys, HoldFromSundayToSaturdayAcrossTheMonthsEnd) {
  const std::int64_t sunday = kApril4th0930 + 25 * kDay;  // 2007-04-29
  // Day 0 is 29 April and day 2 is already 1 May, so keys worked out from the current date instead
  // of the week's Sunday and Saturday would change inside this loop.
  for (int day = 0; day < 7; ++day) {
    FixClock(sunday + day * kDay);
    makeWeekKeys();
    EXPECT_EQ(weekKeys.key1, 28) << day;
    EXPECT_EQ(weekKeys.key2, 4) << day;
    EXPECT_EQ(weekKeys.key3, 0) << day;
  }
  FixClock(sunday + 7 * kDay);  // the next Sunday, 6 May, starts a new week
  makeWeekKeys();
  EXPECT_EQ(weekKeys.key1, 5);
  platform::system::setSettings(platform::system::defaultSettings());
}

TEST(WaveTables, WeekOfTheFirst) {
  const int strengths[kWaves] = {1, 1, 2, 1, 1, 3, 1, 1, 2, 1, 1, 3, 1, 1, 2};
  for (int wave = 0; wave < kWaves; ++wave) {
    // Key row 0 simply counts up, so later tests that start wave 5 or wave 11 get formation 6 or
    // 12.
    EXPECT_EQ(stgFormation(0, wave), wave + 1);
    EXPECT_EQ(stgStrength(6, wave), strengths[wave]);
  }
  // Key 16 repeats row 5, not row 6; key 26 repeats row 6.
  EXPECT_EQ(stgStrength(16, 2), 3);
  EXPECT_EQ(stgStrength(26, 5), 3);
  EXPECT_EQ(stgStrength(26, 2), 2);
}

// A level lasts 600 units of elapsed time and its upper bound belongs to it: 600 is still level 0,
// 601 is level 1. Level 6 is held from 3601 on, as 5400 shows, where steps of 600 would have
// reached level 8.
TEST(WaveTables, LevelsAndGroupIntervals) {
  struct Case {
    int elapsed, level, interval;
  } cases[] = {{0, 0, 5}, {600, 0, 5}, {601, 1, 5}, {1200, 1, 5}, {1201, 2, 5}, {2401, 4, 4},
               {3600, 5, 4}, {3601, 6, 4}, {5400, 6, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(stgLevel(c.elapsed), c.level) << c.elapsed;
    EXPECT_EQ(stgGroupInterval(stgLevelRule(c.level).speed), c.interval) << c.elapsed;
  }
}

// The angle is in whole degrees, measured from +z towards +x and folded into -90 .. 90. Opposite
// directions therefore share a value: (1, -1) gives -45 just as (-1, 1) does. With dz 0 the sign
// of dx picks 90 or -90, and two zeros give 0.
TEST(WaveTables, AimAngle) {
  struct Case {
    float dx, dz;
    int angle;
  } cases[] = {{0, 5, 0}, {1, 1, 45}, {-1, 1, -45}, {1, -1, -45}, {0, 0, 0}, {2, 0, 90}, {-2, 0, -90}};
  for (const Case& c : cases) EXPECT_EQ(stgAimAngle(c.dx, c.dz), c.angle) << c.dx << " " << c.dz;
}

// The wave `wave` of key row 0 is started and its groups launched.
void StartWave(StgFixture& f, int wave) {
  // NextWave moves on by one before it sets the wave up, so the number is stored one short; wave 0
  // needs -1 here.
  f.game->enemies->wave = wave - 1;
  f.game->enemies->NextWave();
}

TEST(Waves, GroupsStartAndEnemiesFly) {
  StgFixture f;
  StgEnemyManager& m = *f.game->enemies;
  StartWave(f, 5);  // formation 6: six groups of two, strength 3
  EXPECT_EQ(m.groups, 6);
  EXPECT_EQ(m.perGroup, 2);
  EXPECT_EQ(f.world.strength, 3);
  int starts = 0;
  // The six groups start on frames 0, 6, 12, 18, 24 and 30, so 40 updates see them all in flight.
  // Comparing `launched` around each Update catches the exact frame of a start.
  for (int frame = 0; frame < 40; ++frame) {
    const int before = m.launched;
    m.Update();
    if (m.launched != before) {
      EXPECT_EQ(frame, starts * 6) << "a group starts every timer + 1 frames";
      ++starts;
    }
  }
  EXPECT_EQ(starts, 6);
  EXPECT_EQ(f.game->enemiesAppeared, 12);
  for (const StgEnemy& e : m.enemy) {
    EXPECT_EQ(e.state, 2);
    EXPECT_EQ(e.hp, 3);
    EXPECT_EQ(e.kind, 5);
  }
  EXPECT_FLOAT_EQ(m.enemy[1].position[0], -7 + 2);  // node 2 of group 0
}

TEST(Waves, MirroredWeeksTurnEveryPath) {
  StgFixture f(0, 0, {0, 6, 1});
  StartWave(f, 0);
  f.game->enemies->Update();
  f.game->enemies->Update();
  const StgEnemyManager& m = *f.game->enemies;
  // Both checks are needed because the fake world does not derive its nodes from the group model's
  // rotation: the first covers the half turn of the model, the second the mirrored flag handed to
  // placeOnNode.
  EXPECT_FLOAT_EQ(f.world.models[m.groupModels[0]].rotation[2], static_cast<float>(M_PI));
  EXPECT_FLOAT_EQ(m.enemy[0].position[0], 7 - 1);  // node 1 mirrored in x
}

// The draw for firing comes at age 120. A life of 120 covers ages 0 to 119 and just misses it, and
// a life of 90 ends well before; only the life of 200 gets there, with one draw for each of its 12
// enemies. The fixture's random value of 99 keeps them from firing, so draws are counted instead
// of shells.
TEST(Waves, LevelZeroFiresOnceAtAge120InLongGroupsOnly) {
  struct Case {
    int wave;  // of key row 0, level 0
    int life;  // frames
    int draws;
  } cases[] = {{0, 120, 0}, {1, 200, 12}, {10, 90, 0}};
  for (const Case& c : cases) {
    StgFixture f;
    StgEnemyManager& m = *f.game->enemies;
    StartWave(f, c.wave);
    int drawFrames = 0, firstDrawFrame = -1, lastAge = 0;
    for (int frame = 0; frame < 400 && m.state != 2; ++frame) {
      const int before = f.world.randomCalls;
      m.Update();
      if (m.enemy[0].state != 0) lastAge = m.enemy[0].age;
      if (f.world.randomCalls != before) {
        ++drawFrames;
        if (firstDrawFrame < 0) firstDrawFrame = frame;
      }
    }
    EXPECT_EQ(m.groupLife[0], -1);
    EXPECT_EQ(lastAge, c.life) << "an enemy acts on ages 0 .. life - 1";
    EXPECT_EQ(f.world.randomCalls, c.draws) << c.wave;
    if (c.draws) {
      EXPECT_EQ(firstDrawFrame, 120) << "group 0 starts on frame 0, its enemy is 120 then";
    }
  }
}

TEST(Waves, FormationTwelveKilledOneByOne) {
  StgFixture f(0, 0, {0, 3, 0});  // strength row 3: one hit each on wave 11
  StgEnemyManager& m = *f.game->enemies;
  StartWave(f, 11);  // formation 12: one group of 12
  m.Update();
  m.Update();
  ASSERT_EQ(m.groups, 1);
  for (int i = 0; i < kEnemies; ++i) {
    ASSERT_TRUE(m.enemy[i].IsFlying()) << i;
    const int before = f.game->score[0];
    m.HitEnemy(i, 0);
    // Each kill brings 100, and the one that finishes the wave 1000 more, which makes 2200 for the
    // twelve.
    EXPECT_EQ(f.game->score[0] - before, i < kEnemies - 1 ? 100 : 1100) << i;
    m.Update();
  }
  EXPECT_EQ(f.game->score[0], 11 * 100 + 1100);
  EXPECT_EQ(f.game->hits[0], 12);
  EXPECT_EQ(f.world.Count(kSeWaveClear), 1);
  EXPECT_NE(f.game->bonusPopup, nullptr);
  EXPECT_EQ(m.state, 2);
  int frames = 0;
  // Both conditions matter: `launched` alone could still be the count of the wave just finished,
  // and `wave` alone does not show that a group has started.
  while (m.launched == 0 || m.wave != 12) {
    m.Update();
    ++frames;
    ASSERT_LT(frames, 100);
  }
  EXPECT_EQ(frames, 61) << "the next wave's first group starts 61 frames after the last kill";
}

TEST(Waves, StrongEnemiesTakeSeveralHits) {
  StgFixture f;  // strength row 6: wave 5 is 3
  StgEnemyManager& m = *f.game->enemies;
  StartWave(f, 5);
  m.Update();
  m.Update();
  // Strength 3 means three hits: the first two only play the hurt sound and leave the score at 0,
  // the third brings the 100 points and takes the enemy from state 2 to 3.
  m.HitEnemy(0, 0);
  m.HitEnemy(0, 0);
  EXPECT_EQ(f.world.Count(kSeEnemyHurt), 2);
  EXPECT_EQ(f.game->score[0], 0);
  m.HitEnemy(0, 0);
  EXPECT_EQ(f.world.Count(kSeEnemyDown1 + 2), 1);
  EXPECT_EQ(f.game->score[0], 100);
  EXPECT_EQ(m.enemy[0].state, 3);
}

// A file that cannot be opened reads as empty text, so looking for a line in a log not yet written
// finds nothing instead of failing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Waves, FifteenShellsInFlightDropTheNext) {
  StgFixture f;
  StgEnemyManager& m = *f.game->enemies;
  const std::string log = testing::TempDir() + "shells.log";
  // A log left by an earlier run could already hold the message and upset the check that it is
  // absent.
  std::remove(log.c_str());
  platform::setLogFile(log.c_str());
  const float at[3] = {0, 0, 5};
  // No Update runs between the shots, so no shell can land and free its place before the extra one
  // is tried.
  for (int i = 0; i < kShells; ++i) m.Shoot(at, 0);
  EXPECT_EQ(f.world.Count(kSeEnemyFire), kShells);
  EXPECT_EQ(ReadFile(log).find("enemy have no shell."), std::string::npos);
  m.Shoot(at, 0);
  platform::setLogFile("");
  EXPECT_EQ(f.world.Count(kSeEnemyFire), kShells);
  EXPECT_NE(ReadFile(log).find("enemy have no shell."), std::string::npos);
}

TEST(Waves, MissingModelsNeverCrash) {
  // The fixture is not used because its constructor already builds the game and steps the reset,
  // too early for a test to set `missingTemplates`. The world is declared before the game so that
  // it outlives it.
  FakeWorld world;
  world.missingTemplates = true;
  weekKeys = {0, 6, 0};
  TStgGame game(&world, 1, 0, 0);
  const StgPad pads[2] = {{kStgCircle | kStgRight, 0}, {kStgSquare | kStgLeft, 0}};
  for (int frame = 0; frame < 500; ++frame) game.Step(pads);
  EXPECT_EQ(game.state, STG_PLAY);
  EXPECT_GT(game.enemies->wave, 0) << "waves whose models are missing still end by their life";
}

}  // namespace
