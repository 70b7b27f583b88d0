// The field effects' pools and the burst pieces: lifetimes and what each frame draws, the
// two-step release, the freeze flag, full pools, live counts, and the pieces' draws.
#include <gtest/gtest.h>

#include <vector>

#include "engine/kit/kitrandom.h"
#include "games/dicer/field/field.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/play/endflow.h"

namespace {

// The hooks set in SetUp capture nothing, so they report through these globals; created minus
// released is the number of objects still held.
int created = 0, released = 0;
int prepared = -1;

// Gives each test empty pools, a fresh end state and counting hooks. The counters are zeroed after
// the pool resets, so a release made by a reset is not charged to the test. The piece burst is not
// reset here; its tests begin with a start or EffectsInit.
class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    CellEffectReset();
    SmokeEffectReset();
    HappyOneEffectReset();
    endState = EndState{};
    created = released = 0;
    prepared = -1;
    effectObjects.create = [](int, int) { ++created; };
    effectObjects.release = [](int, int) { ++released; };
    piecesPrepare = [](int count) { prepared = count; };
  }
};

constexpr float kAt[4] = {3500, -500, 2500, 1};
constexpr float kGreen[4] = {0.3515625f, 0.8203125f, 0.5078125f, 1};

// Recounts a pool from its slots, a non-zero life meaning in use, as an independent check on the
// kept counts.
template <typename Slot>
int Live(const Slot* slots, int size) {
  int n = 0;
  for (int i = 0; i < size; ++i) n += slots[i].life != 0;
  return n;
}

void ExpectCountsMatch() {
  EXPECT_EQ(cellEffects.pillarCount, Live(cellEffects.pillars, kPillarSlots));
  EXPECT_EQ(cellEffects.sparkCount, Live(cellEffects.sparks, kSparkSlots));
  EXPECT_EQ(smokeEffects.count, Live(smokeEffects.slots, kSmokeSlots));
  EXPECT_EQ(happyEffects.count, Live(happyEffects.slots, kHappySlots));
}

// life runs two ahead of the frame number g. A start for 40 frames gives 42; the updates that end
// at 41 down to 2 draw, the one that ends at 1 hides the pillar, and the one that ends at 0 frees
// it.
TEST_F(Effects, PillarDrawsItsFramesHidesOneFreesTheNext) {
  ASSERT_TRUE(CellPillarStart(kAt, 40, kGreen));
  const PillarSlot& p = cellEffects.pillars[0];
  EXPECT_EQ(p.position[1], 0.0f) << "pillars stand on the floor";
  int drawn = 0;
  while (p.life > 1) {
    CellEffectsUpdate();
    // The flare stays opaque while the pillar is drawn; the lightning fades to 0 at its end.
    if (p.flare.colour[3] > 0.0f) ++drawn;
    // At life 2 g is 0, so the lightning has already faded while the flare still counts as drawn;
    // hence the lightning is checked down to 3 only.
    if (p.life >= 3) {
      EXPECT_GT(p.lightning.colour[3], 0.0f) << p.life;
    }
  }
  EXPECT_EQ(drawn, 40);
  EXPECT_EQ(p.lightning.colour[3], 0.0f) << "the ending frame draws nothing";
  EXPECT_EQ(p.flare.colour[3], 0.0f);
  EXPECT_EQ(released, 0);
  CellEffectsUpdate();
  EXPECT_EQ(p.life, 0);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(cellEffects.pillarCount, 0);
}

TEST_F(Effects, LightningFlareAndSparkCells) {
  CellPillarStart(kAt, 60, kGreen);
  const PillarSlot& p = cellEffects.pillars[0];
  std::vector<int> lightning, flare;
  // Twelve steps cover one lightning cycle of six cells at two frames each, g % 12 / 2: g = 59
  // gives 11 / 2 = 5 and g = 48 gives 0.
  for (int f = 0; f < 12; ++f) {
    CellEffectsUpdate();
    lightning.push_back(p.lightning.cell);
    flare.push_back(p.flare.cell);
  }
  // counter 61 .. 50 after the steps: g = 59 .. 48
  EXPECT_EQ(lightning, (std::vector<int>{5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0}));
  // The flare swings over cells 6 to 11 by the distance from g to the nearest multiple of 10: 59
  // gives 1, 55 gives 5, 50 gives 0 and 49 gives 1 again.
  EXPECT_EQ(flare, (std::vector<int>{6 + 1, 6 + 2, 6 + 3, 6 + 4, 6 + 5, 6 + 4, 6 + 3, 6 + 2, 6 + 1, 6, 7, 8}));
  // The flare is the pillar's colour plus 0.25, held at 1: 0.3515625 becomes 0.6015625, while
  // 0.8203125 would pass 1.
  EXPECT_FLOAT_EQ(p.flare.colour[0], 0.6015625f);
  EXPECT_FLOAT_EQ(p.flare.colour[1], 1.0f);
  // At g = 48 the ratio is 6 / 18. Alpha takes it linearly, about 1.0767 * 0.7422 = 0.799; width
  // takes its square, 620 * 1.0667 = 661.3.
  EXPECT_NEAR(p.lightning.colour[3], (1 + 0.23f * 6 / 18) * 190 / 256, 1e-6);
  EXPECT_NEAR(p.lightning.width, 620 * (1 + 0.6f * (6.0f / 18) * (6.0f / 18)), 1e-3);
  while (p.life > 12) CellEffectsUpdate();  // g = 10: the last 20 frames
  // The 12-frame cycle would give 10 % 12 / 2 = 5 here, but the closing stretch holds cell 0. The
  // alpha factor 0.5 is g / 20.
  EXPECT_EQ(p.lightning.cell, 0);
  EXPECT_NEAR(p.lightning.colour[3], 0.5f * 190 / 256, 1e-6);
  EXPECT_NEAR(p.lightning.width, 620 * 0.8f, 1e-3);
  EXPECT_EQ(p.lightning.height, 13000.0f);

  // Sparks: even and odd slots run the eight frames in opposite directions.
  CellSparkStart(kAt, 0);
  CellSparkStart(kAt, 0);
  const SparkSlot &even = cellEffects.sparks[0], &odd = cellEffects.sparks[1];
  std::vector<int> cells;
  for (int f = 0; f < 6; ++f) {
    CellEffectsUpdate();
    cells.push_back(even.spark.cell);
    // Sparks use cells 12 to 19, and the offsets of such a pair add up to 7: when the even slot
    // shows 13, the odd one shows 18.
    EXPECT_EQ(even.spark.cell - 12, 7 - (odd.spark.cell - 12));
  }
  // F = 29 .. 24: q = (8F - 136) / 14 = 6, 6, 5, 5, 4, 4
  EXPECT_EQ(cells, (std::vector<int>{13, 13, 14, 14, 15, 15}));
  EXPECT_EQ(even.position[1], -500.0f - 930.0f);
}

TEST_F(Effects, DelayedSparkAlpha) {
  CellSparkStart(kAt, 12);
  const SparkSlot& s = cellEffects.sparks[0];
  for (int step = 1; step <= 11; ++step) {
    CellEffectsUpdate();
    EXPECT_FALSE(s.drawn) << step;
  }
  CellEffectsUpdate();
  EXPECT_TRUE(s.drawn) << "drawn from its 12th step";
  EXPECT_EQ(s.spark.colour[3], 0.78125f);
  while (s.life > 17) CellEffectsUpdate();
  EXPECT_EQ(s.spark.colour[3], 0.78125f) << "F - 2 = 15";
  CellEffectsUpdate();
  // life is now 16, so F - 2 = 14 and alpha is 14 / 15 of the full 200 / 256, about 0.729.
  EXPECT_NEAR(s.spark.colour[3], 14 * 200.0f / 15 / 256, 1e-6);
}

TEST_F(Effects, TwoReleaseAllsFreeEverythingAndBlockStartsBetween) {
  for (int i = 0; i < 3; ++i) {
    CellPillarStart(kAt, 40, kGreen);
    CellSparkStart(kAt, i);
    HappyOneEffectStart(kAt);
    SmokeEffectStart(0);
  }
  CellEffectReleaseAll();
  SmokeEffectReleaseAll();
  HappyOneEffectReleaseAll();
  EXPECT_EQ(released, 0) << "first only made invisible";
  EXPECT_EQ(cellEffects.pillars[0].lightning.colour[3], 0.0f);
  EXPECT_TRUE(smokeEffects.slots[0].hidden);
  EXPECT_EQ(happyEffects.slots[0].topAlpha, 0.0f);
  EXPECT_FALSE(CellPillarStart(kAt, 40, kGreen));
  EXPECT_FALSE(CellSparkStart(kAt, 0));
  EXPECT_FALSE(SmokeEffectStart(0));
  EXPECT_FALSE(HappyOneEffectStart(kAt));
  ExpectCountsMatch();
  CellEffectReleaseAll();
  SmokeEffectReleaseAll();
  HappyOneEffectReleaseAll();
  // Three rounds of four starts, each object released once; the delayed sparks count too, although
  // no update has drawn them.
  EXPECT_EQ(released, 12);
  EXPECT_EQ(cellEffects.pillarCount + cellEffects.sparkCount + smokeEffects.count + happyEffects.count, 0);
  EXPECT_FALSE(cellEffects.releasing);
  EXPECT_TRUE(CellPillarStart(kAt, 40, kGreen)) << "starts again after the second call";
}

TEST_F(Effects, FrozenHappyOneHolds) {
  HappyOneEffectStart(kAt);
  const HappySlot& h = happyEffects.slots[0];
  for (int f = 0; f < 20; ++f) HappyOneEffectsUpdate();
  const float top = h.topAlpha, side = h.sideAlpha, time = h.motionTime;
  EXPECT_EQ(h.life, 17);
  endState.freeze = true;
  // 500 is far beyond the 17 steps left, so any counting during the freeze would free the slot.
  for (int f = 0; f < 500; ++f) HappyOneEffectsUpdate();
  EXPECT_EQ(h.life, 17);
  EXPECT_EQ(h.topAlpha, top);
  EXPECT_EQ(h.sideAlpha, side);
  EXPECT_EQ(h.motionTime, time);
  endState.freeze = false;
  HappyOneEffectsUpdate();
  // The first step after the freeze brings life to 16: the side is (16 - 2) / 15 and the top (16 -
  // 7) / 15, five steps further into its fade.
  EXPECT_NEAR(h.sideAlpha, 14.0f / 15, 1e-6);
  EXPECT_NEAR(h.topAlpha, 9.0f / 15, 1e-6);
}

TEST_F(Effects, SmokeFramesTwoStepsEachHiddenAtTheEnd) {
  fieldContext.diceRecords = 1;
  DicePlace(0, 3, 4, 0x123, 0);
  SmokeEffectStart(0);
  const SmokeSlot& s = smokeEffects.slots[0];
  std::vector<int> frames;
  int hidden = 0;
  float lastHeight = 0;
  while (s.life != 0) {
    SmokeEffectsUpdate();
    // Freeing clears the slot, so its hidden flag and frame no longer describe a frame and must
    // not be counted.
    if (s.life == 0) break;
    if (s.hidden) {
      ++hidden;
    } else {
      frames.push_back(s.frame);
      if (frames.size() > 1) {
        EXPECT_EQ(s.position[1], lastHeight - 8);
      }
      lastHeight = s.position[1];
    }
  }
  EXPECT_EQ(hidden, 2);
  // Fifteen pictures at two frames each make 30, and picture 15 adds a single one. Asserted,
  // because the loop bound and back() below need a filled vector.
  ASSERT_EQ(frames.size(), 31u);
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) EXPECT_EQ(frames[i], int(i / 2)) << i;
  EXPECT_EQ(frames.back(), 15);
  EXPECT_EQ(smokeEffects.count, 0);
  EXPECT_EQ(s.position[0], 0.0f) << "the freed slot is cleared";
}

TEST_F(Effects, FullPoolsRefuseAndCountsFollowSlots) {
  // Lengths of 5 to 11 make the pillars end on different frames, so slots come free unevenly in
  // the loop below.
  for (int i = 0; i < kPillarSlots; ++i) EXPECT_TRUE(CellPillarStart(kAt, 5 + i % 7, kGreen));
  EXPECT_FALSE(CellPillarStart(kAt, 40, kGreen));
  for (int i = 0; i < kSmokeSlots; ++i) EXPECT_TRUE(SmokeEffectStart(0));
  EXPECT_FALSE(SmokeEffectStart(0));
  for (int i = 0; i < kHappySlots; ++i) EXPECT_TRUE(HappyOneEffectStart(kAt));
  EXPECT_FALSE(HappyOneEffectStart(kAt));
  for (int i = 0; i < kSparkSlots; ++i) EXPECT_TRUE(CellSparkStart(kAt, i % 5));
  EXPECT_FALSE(CellSparkStart(kAt, 0));
  for (int f = 0; f < 60; ++f) {
    CellEffectsUpdate();
    SmokeEffectsUpdate();
    HappyOneEffectsUpdate();
    if (f % 3 == 0) CellPillarStart(kAt, f, kGreen);
    ExpectCountsMatch();
  }
  // Holds only if a refused start creates nothing and a freed slot releases its object once.
  EXPECT_EQ(created - released, cellEffects.pillarCount + cellEffects.sparkCount + smokeEffects.count +
                                    happyEffects.count);
}

TEST_F(Effects, PiecesRunAtMostAHundredAndFreezeInPlace) {
  const float area[4] = {1000, 2000, 3000, 3000};
  PieceBurstStart(area, 150, -2500, -500);
  EXPECT_EQ(pieceBurst.count, 100);
  EXPECT_EQ(prepared, 100);
  for (const PieceRecord& p : pieces) {
    EXPECT_GE(p.position[0], 1000);
    // Strictly below, because the largest fraction drawn is 499 * 0.002 = 0.998, which gives about
    // 3994.
    EXPECT_LT(p.position[0], 4000);
    EXPECT_LE(p.position[1], -2500 + 0.0f) << "a band above the area";
    EXPECT_EQ(p.alpha, 1.0f);
  }
  for (int f = 0; f < 10; ++f) PieceBurstUpdate();
  EXPECT_EQ(pieceBurst.updated, 1);
  endState.freeze = true;
  const PieceRecord before = pieces[7];
  for (int f = 0; f < 10; ++f) PieceBurstUpdate();
  EXPECT_EQ(pieces[7].position[1], before.position[1]);
  EXPECT_EQ(pieces[7].alpha, before.alpha) << "frozen pieces stay drawn";
  endState.freeze = false;
  for (int f = 0; f < 300; ++f) PieceBurstUpdate();
  for (const PieceRecord& p : pieces) EXPECT_GT(p.alpha, 0.0f) << "faded pieces start again";
  PieceBurstReset();
  EXPECT_EQ(pieceBurst.count, 0);
  EXPECT_EQ(pieces[0].alpha, 0.0f);
}

TEST_F(Effects, PiecesDrawFromTheSeededGeneratorInOrder) {
  EffectsInit();  // seeds 1193046, then re-places every piece keeping the band
  kitLcgSeed(kEffectsSeed);
  // One draw per statement fixes the order x, z, y, rotation. The results are compared for exact
  // equality, so the arithmetic must also keep the order used when placing a piece.
  const float x = float(kitLcgRand() % 500) * 0.002f * pieceBurst.area[2] + pieceBurst.area[0];
  const float z = float(kitLcgRand() % 500) * 0.002f * pieceBurst.area[3] + pieceBurst.area[1];
  const float y = float(kitLcgRand() % 500) * 0.002f * (pieceBurst.bottom - pieceBurst.top) + pieceBurst.top;
  const float rx = (float(kitLcgRand() % 314) - 157.0f) * 0.02f;
  EXPECT_EQ(pieces[0].position[0], x);
  EXPECT_EQ(pieces[0].position[2], z);
  EXPECT_EQ(pieces[0].position[1], y);
  EXPECT_EQ(pieces[0].rotation[0], rx);
  // A start re-randomises every piece: the same area twice gives different pieces.
  const float area[4] = {0, 0, 5000, 5000};
  PieceBurstStart(area, 50, -2000, -500);
  const float first = pieces[3].position[0];
  // The generator runs on between starts; seeding it again here would repeat the same pieces.
  PieceBurstStart(area, 50, -2000, -500);
  EXPECT_NE(pieces[3].position[0], first);
}

}  // namespace
