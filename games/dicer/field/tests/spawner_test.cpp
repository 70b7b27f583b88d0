// The random stream, the field reset and the TRIAL spawner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "engine/kit/kitrandom.h"
#include "games/dicer/field/tests/harness.h"

namespace {

// Drawn before anything else in this process can seed the stream.
const int kFirstDraws[3] = {RandomInt(100), RandomInt(100), RandomInt(100)};

// The early draws ran during static initialisation, before any test could seed the stream. Seeding
// with 4357 has to bring back the same three numbers.
TEST(Spawner, UnseededStreamIsSeed4357) {
  EXPECT_EQ(kFirstDraws[0], 39);
  EXPECT_EQ(kFirstDraws[1], 62);
  EXPECT_EQ(kFirstDraws[2], 29);
  RandomSeed(4357);
  EXPECT_EQ(RandomInt(100), 39);
  EXPECT_EQ(RandomInt(100), 62);
  EXPECT_EQ(RandomInt(100), 29);
}

// The library's twister, loaded with the 1998 seeding's state words, gives the whole words.
TEST(Spawner, StreamWordsAreThe1998Twister) {
  std::stringstream state;
  std::uint32_t s = 4357;
  for (int i = 0; i < 624; ++i) {
    // Each state word joins the upper halves of two successive generator values: the current one
    // on top, the next one below.
    state << ((s & 0xFFFF0000u) | ((69069u * s + 1u) >> 16)) << ' ';
    // Two steps at once, because the word above used up two values.
    s = 69069u * (69069u * s + 1u) + 1u;
  }
  // A position of 624 says that the block is used up, so the first draw mixes a new one instead of
  // handing out the seed words.
  state << 624;
  std::mt19937 reference;
  state >> reference;
  ASSERT_FALSE(state.fail());
  const std::uint32_t words[3] = {std::uint32_t(reference()), std::uint32_t(reference()), std::uint32_t(reference())};
  EXPECT_EQ(words[0], 2867219139u);
  EXPECT_EQ(words[1], 1585203162u);
  EXPECT_EQ(words[2], 3113124129u);
  RandomSeed(4357);
  // RandomInt returns an int, so a full 32-bit word cannot come back whole. The remainder is
  // compared instead: 2867219139 gives 719735492.
  for (std::uint32_t word : words) EXPECT_EQ(std::uint32_t(RandomInt(0x7FFFFFFF)), word % 0x7FFFFFFFu);
  // 2000 further draws pass the 624-word block three times, so the renewal of the state is
  // compared too, not just the first block.
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(std::uint32_t(RandomInt(1000003)), reference() % 1000003u);
}

TEST(Spawner, FieldResetMarksThePlayableCells) {
  // Width and height differ so that a mix-up of x and y would show.
  FieldTestReset({.width = 7, .height = 5});
  // Dirties a playable cell; the reset has to clear both its die and its flags.
  fieldCells[3][3] = {4, 0x201};
  FieldReset();
  for (int x = 0; x < kFieldCells; ++x)
    for (int y = 0; y < kFieldCells; ++y) {
      const bool playable = x >= 1 && x <= 7 && y >= 1 && y <= 5;
      EXPECT_EQ(fieldCells[x][y].flags, playable ? kCellFree : kCellWall) << x << "," << y;
      EXPECT_EQ(fieldCells[x][y].die, kNoDie);
    }
}

TEST(Spawner, LevelTableRows) {
  struct Case {
    int row;
    LevelRow values;
  };
  // Row 1 is the one the later level 1 tests rely on: interval 240, low count 20, high count 22
  // and quota 15.
  const Case cases[] = {{1, {240, 240, 0, 20, 22, 15}},
                        {54, {60, 40, 1, 30, 46, 40}},
                        {98, {120, 10, 6, 34, 47, 60}},
                        {100, {120, 20, 1, 38, 46, 5}}};
  for (const Case& c : cases) {
    const LevelRow& r = levelTable[c.row];
    EXPECT_EQ(r.interval, c.values.interval) << c.row;
    EXPECT_EQ(r.minimum, c.values.minimum) << c.row;
    EXPECT_EQ(r.step, c.values.step) << c.row;
    EXPECT_EQ(r.low, c.values.low) << c.row;
    EXPECT_EQ(r.high, c.values.high) << c.row;
    EXPECT_EQ(r.quota, c.values.quota) << c.row;
  }
}

TEST(Spawner, LevelRowChoice) {
  struct Case {
    int first, last, level, row;
  };
  // Levels walk from first to last in either direction and start over past the end: 10 down to 5
  // has six rows, so level 3 is row 8 and level 7 is row 10 again. Rows outside the table are cut
  // to 0 or 100.
  const Case cases[] = {
      {1, 100, 1, 1},   {1, 100, 101, 1}, {1, 100, 54, 54}, {10, 5, 1, 10},  {10, 5, 7, 10},
      {10, 5, 3, 8},    {255, 255, 1, 100}, {-4, -4, 1, 0},  {0, 300, 280, 100},
  };
  for (const Case& c : cases) {
    FieldTestReset({});
    fieldContext.firstLevel = c.first;
    fieldContext.lastLevel = c.last;
    fieldContext.level = c.level;
    SpawnLevelStart();
    EXPECT_EQ(spawner.row, c.row) << c.first << ".." << c.last << " level " << c.level;
    // A level begins 120 frames in debt, which delays its first timed die beyond the interval.
    EXPECT_EQ(spawner.sinceLast, -120);
    EXPECT_EQ(spawner.interval, levelTable[c.row].interval);
    EXPECT_EQ(spawner.quota, levelTable[c.row].quota);
  }
}

// Fills records 0.. with standing dice on the first free cells, skipping the cells `skip` refuses.
void Fill(int count, bool (*skip)(int x, int y) = nullptr) {
  // Cells fill row by row from (1, 1), and records count up with them, so the first free record
  // afterwards is number count.
  int n = 0;
  for (int y = 1; y <= fieldContext.height && n < count; ++y)
    for (int x = 1; x <= fieldContext.width && n < count; ++x)
      if (skip == nullptr || !skip(x, y)) DicePlace(n++, x, y, 0x123, 0);
}

// Frames until the spawner makes a die; -1 when none comes within the limit.
int FramesToSpawn(int limit) {
  for (int i = 1; i <= limit; ++i) {
    // The counter is advanced by hand because DiceSpawn looks at it: below the low count dice come
    // on even frames only.
    ++fieldContext.frame;
    if (DiceSpawn()) return i;
  }
  return -1;
}

void StandardLevel(int level, int dice) {
  FieldTestReset({});
  fieldContext.level = level;
  fieldContext.frame = 10;
  SpawnLevelStart();
  // Drops the 120 frames of debt, so the waits in these tests start from zero.
  spawner.sinceLast = 0;
  Fill(dice);
}

// The first try comes after the wait; it may meet a taken cell, and then tries every frame.
void ExpectWait(int level, int dice, int wait, const char* why) {
  StandardLevel(level, dice);
  RandomSeed(1);
  const int frames = FramesToSpawn(400);
  // The upper bound leaves 7 more frames for tries that meet a taken cell: a wait of 240 accepts
  // 241 to 248.
  EXPECT_GE(frames, wait + 1) << why;
  EXPECT_LE(frames, wait + 8) << why;
}

TEST(Spawner, FullFieldWaits) {
  ExpectWait(1, 20, 240, "level 1 at its low count waits out the interval");
  // Level 10 has an interval of 180, yet at its high count of 26 it waits 240. One die fewer
  // brings back the 180.
  ExpectWait(10, 26, 240, "level 10 at its high count waits the full-field wait");
  ExpectWait(10, 25, 180, "level 10 below its high count waits the interval");
}

TEST(Spawner, BelowTheLowCountEveryOtherFrame) {
  StandardLevel(1, 19);
  RandomSeed(8);
  int spawned = 0;
  for (int i = 0; i < 200; ++i) {
    ++fieldContext.frame;
    if (DiceSpawn()) {
      ++spawned;
      EXPECT_EQ(fieldContext.frame % 2, 0);
    }
  }
  // The one new die makes 20, the low count of level 1. From then on the interval of 240 applies,
  // which is longer than the 200 frames run here.
  EXPECT_EQ(spawned, 1);
  EXPECT_EQ(DiceUsed() - DiceCountState(0), 20);
}

int FromCentre(int x, int y) { return std::abs(x - 4) + std::abs(y - 4); }

TEST(Spawner, NoDieNearAWalkerOnADieUntilTheFieldIsFull) {
  // 13 of the 49 cells lie within two steps of the walker, which leaves 36 far ones. With the
  // walker's own die, 36 dice leave one far cell free and 37 leave none.
  for (int dice : {36, 37}) {
    FieldTestReset({});
    fieldContext.frame = 10;
    SpawnLevelStart();
    DicePlace(0, 4, 4, 0x123, 0);
    // Placed after the die, so that the walker stands on it.
    PutWalker(0, 4, 4);
    // The 36 far cells take dice, all but one of them with 36 dice (threshold 49 - 12 = 37).
    int n = 1;
    for (int x = 1; x <= 7; ++x)
      for (int y = 1; y <= 7; ++y)
        if (FromCentre(x, y) > 2 && n < dice) DicePlace(n++, x, y, 0x123, 0);
    RandomSeed(21);
    // Far beyond any wait, so only the choice of cell can delay the die.
    spawner.sinceLast = 10000;
    ASSERT_GT(FramesToSpawn(3000), 0);
    // Records 0 to dice - 1 are taken, so the new die gets number dice.
    const DiceRecord& spawned = diceRecords[dice];
    ASSERT_EQ(spawned.state, kDieRiseEarly);
    if (dice == 36) {
      EXPECT_GT(FromCentre(spawned.cellX, spawned.cellY), 2) << "only the far cell with 36 dice";
    } else {
      EXPECT_LE(FromCentre(spawned.cellX, spawned.cellY), 2) << "only near cells are free";
    }
  }
}

TEST(Spawner, LimitedStopsAtForty) {
  FieldTestReset({.width = 10, .height = 10, .records = 100});
  fieldContext.limited = 1;
  fieldContext.spawnInterval = 2;
  // With both counts at 90 the field never reaches them, and it has 100 cells and 100 records.
  // Only the limit of 40 can stop the spawning.
  fieldContext.spawnB = fieldContext.spawnC = 90;
  SpawnLevelStart();
  // A limited game plays from row 0, which SpawnLevelStart fills from the context; the spawn
  // settings therefore have to be set before it.
  EXPECT_EQ(spawner.row, 0);
  EXPECT_EQ(levelTable[0].interval, 2);
  RandomSeed(4);
  for (int i = 0; i < 1000; ++i) {
    ++fieldContext.frame;
    DiceSpawn();
  }
  EXPECT_EQ(DiceUsed() - DiceCountState(0), 40);
}

TEST(Spawner, SpawnTimeLimit) {
  // Spawning ends 45 frames before the time is up: 10 * 60 - 45 = 555. Both frames are even, since
  // an odd one could fail on an empty field for another reason.
  for (int frame : {554, 556}) {
    FieldTestReset({});
    fieldContext.spawnModeB = 2;
    fieldContext.spawnSeconds = 10;
    SpawnLevelStart();
    fieldContext.frame = frame;
    EXPECT_EQ(DiceSpawn(), frame <= 10 * 60 - 45) << frame;
  }
}

TEST(Spawner, QuotaFallsForNewlyVanishingDiceOnly) {
  FieldTestReset({});
  PutWalker(0, 7, 7);
  SpawnLevelStart();
  ASSERT_EQ(spawner.quota, 15);
  DicePlace(1, 2, 2, 0x214, 0);
  DicePlace(0, 3, 2, 0x214, 0);
  LinkResolve(0, 0);
  EXPECT_EQ(spawner.quota, 13);
  DicePlace(2, 4, 2, 0x214, 0);
  // The group now has three dice, but two were counted when they first sank, so the quota falls by
  // 1 and not by 3.
  LinkResolve(0, 2);
  EXPECT_EQ(spawner.quota, 12) << "only the new member counts";
  DicePlace(3, 5, 5, 0x123, 0);
  DicePlace(4, 4, 3, 0x123, 0);
  // The One at (4, 3) touches the sinking die at (4, 2), which sets it off and takes the other One
  // at (5, 5) along.
  LinkResolve(0, 4);
  EXPECT_EQ(DiceCountState(kDieHappy), 2);
  EXPECT_EQ(spawner.quota, 12) << "Happy Ones do not count";
  // The conditions for a level-up are then tried one at a time: quota left, quota at zero, a cap
  // below the current level, and level 100.
  fieldContext.level = 5;
  EXPECT_FALSE(TRcanLevelUp());
  spawner.quota = 0;
  EXPECT_TRUE(TRcanLevelUp());
  fieldContext.levelCap = 4;
  EXPECT_FALSE(TRcanLevelUp());
  fieldContext.levelCap = 0;
  fieldContext.level = 100;
  EXPECT_FALSE(TRcanLevelUp());
}

}  // namespace
