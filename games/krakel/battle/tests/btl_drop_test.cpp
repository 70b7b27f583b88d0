// The custom parts defeated rivals drop on the custom heroes' story stages: the table's chance
// and part values, and the part item left on the death cell.
#include <gtest/gtest.h>

#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

constexpr int kDraws = 4000;

struct Drops {
  int count = 0;    // draws that dropped a part
  int value = -1;   // the last part dropped
  bool mixed = false;  // two different values dropped
};

Drops Draw(int mode, int type, int hero, int rival) {
  BtlSetupSetMode(mode);
  BtlSetupSetGameType(type);
  BtlSetupSetChara(0, hero);
  vlibRandSeed(7);
  Drops d;
  for (int i = 0; i < kDraws; ++i) {
    const int v = BtlGetCustomParts(rival);
    if (v == 0) continue;
    if (d.value >= 0 && v != d.value) d.mixed = true;
    d.value = v;
    ++d.count;
  }
  return d;
}

class Drop : public BattleHarness {
 protected:
  void SetUp() override {
    Start(kBtlModeStory, 5);
    BtlItemCreatePool();
  }
  void TearDown() override {
    BtlItemDeletePool();
    BattleHarness::TearDown();
  }
};

}  // namespace

TEST_F(Drop, RivalsDropOneInTwentyOnTheCustomHeroesStoryStages) {
  // Rival by custom hero: the part value of the table.
  const struct { int rival, hero, value; } values[] = {{18, 5, 1}, {19, 9, 2}, {22, 7, 5}, {23, 5, 7}, {23, 7, 11},
                                                       {23, 9, 15}, {24, 6, 10}, {24, 9, 16}};
  for (const auto& c : values) {
    SCOPED_TRACE(testing::Message() << "rival " << c.rival << " hero " << c.hero);
    for (int type : {5, 9, 13}) {
      const Drops d = Draw(kBtlModeStory, type, c.hero, c.rival);
      EXPECT_GT(d.count, kDraws * 3 / 100) << "type " << type;
      EXPECT_LT(d.count, kDraws * 7 / 100) << "type " << type;
      EXPECT_EQ(d.value, c.value);
      EXPECT_FALSE(d.mixed);
    }
  }
  // Nothing outside those stages, heroes, rivals and modes.
  const struct { int mode, type, hero, rival; const char* why; } none[] = {
      {kBtlModeStory, 14, 5, 18, "the boss stage"},       {kBtlModeStory, 4, 5, 18, "a plain hero's stage"},
      {kBtlModeStory, 37, 5, 18, "the introductory battle"}, {kBtlModeStory, 5, 4, 18, "a plain hero"},
      {kBtlModeStory, 5, 10, 18, "a monster as player"},  {kBtlModeStory, 5, 5, 17, "a monster defeated"},
      {kBtlModeStory, 5, 5, 25, "the last rival's row"},  {kBtlModeStory, 5, 5, 26, "past the rivals"},
      {kBtlModeChallenge, 5, 5, 18, "a challenge"},       {kBtlModeVersus, 5, 5, 18, "network versus"}};
  for (const auto& c : none) EXPECT_EQ(Draw(c.mode, c.type, c.hero, c.rival).count, 0) << c.why;
}

TEST_F(Drop, ADefeatedRivalLeavesItsPartOnItsCell) {
  // Seed by seed, a rival killed on a type 5 stage beside custom hero 6: about one seed in twenty
  // leaves a part item of value 4 where it fell, the others nothing.
  int dropped = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    TearDown();
    SetUp();
    Place(0, 6, 1, 1);
    Place(1, 21, 5, 3);
    BtlCharaDie(BtlCharaGet(1), kPsKilled);
    vlibRandSeed(seed);
    for (int f = 0; f < 200 && BtlCharaGet(1); ++f) Frames(1);
    ASSERT_EQ(BtlCharaGet(1), nullptr) << "the rival's death ended";
    const int kind = BtlItemGetKind(5, 3);
    if (kind < 0) continue;
    ++dropped;
    EXPECT_EQ(kind, kItemCustomPart) << "seed " << seed;
    EXPECT_EQ(BtlItemGetValue(5, 3), 4) << "seed " << seed;
  }
  EXPECT_GE(dropped, 3);
  EXPECT_LE(dropped, 20);
}
