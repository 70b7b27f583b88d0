// The wager settlement over member blocks of our own: who gives up his stake and who gains the
// loser's, where a given-up part comes from, and blocks from other consoles that are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menuante.h"

namespace {

constexpr std::uint8_t kNone = 0xff;  // -1: no kind staked
constexpr int kKind2Part = 12;        // a part of kind 2

class Ante : public testing::Test {
 protected:
  void SetUp() override {
    BtlSetupAlloc();
    BtlSetupReset();
    InitializeGameData();
    std::memset(blocks_, 0, sizeof blocks_);
    // The room points at these blocks, so a later Stake or Settle call changes what AnteExec reads
    // without linking them again. Members past the count of 2 hold zeroes, which name kind 0 and
    // not kNone, so a test that raises the count must also stake for the new member.
    for (int i = 0; i < kNetMembersMax; ++i) room_.block[i] = blocks_[i];
    room_.count = 2;
    Stake(0, 1, kNone, 2);
    Stake(1, 3, 4, kNone);
    gGameData.partStock[1] = 2;
    gGameData.partStock[3] = 1;
    ASSERT_EQ(GameDataGetPartsKind(kKind2Part), 2);
    GameDataSetCustomSlot(3, kKind2Part);  // kind 2 worn by hero 3 only
  }
  void TearDown() override { BtlSetupFree(); }
  void Stake(int member, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    blocks_[member][kNetBlockStake] = a, blocks_[member][kNetBlockStake + 1] = b, blocks_[member][kNetBlockStake + 2] = c;
  }
  // Settles once as console `mine`. The draw goes into member 0's block whichever console settles,
  // and the winner goes into the setup record, as AnteExec is passed only the room. The game data
  // is not reset here, so a second call works on what the first one left.
  void Settle(int mine, int draw, int winner) {
    room_.mine = mine;
    blocks_[0][kNetBlockDraw] = std::uint8_t(draw);
    BtlSetupSetWinners(winner == 0, winner == 1, winner == 2, winner == 3, winner == 4);
    AnteExec(room_);
  }
  bool Worn(int hero, int id) {
    for (int slot = 0; slot < kGameDataSlots; ++slot)
      if (GameDataGetCustomSlot(hero, slot) == id) return true;
    return false;
  }

  std::uint8_t blocks_[kNetMembersMax][kNetBlockBytes];
  NetMembers room_;
};

// With two members a draw of 1 is the count less one. Member 0 staked kinds 1 and 2: kind 1 falls
// from 2 to 1, while kind 2 has no stock and so comes off hero 3.
TEST_F(Ante, DrawOfCountLessOneTakesEveryStake) {
  Settle(0, 1, 0);
  EXPECT_EQ(GameDataGetPartsStock(1), 1) << "one from the stock";
  EXPECT_FALSE(Worn(3, kKind2Part)) << "none in stock: the worn one goes";
  InitializeGameData();
  gGameData.partStock[3] = 1;
  Settle(1, 1, 0);
  EXPECT_EQ(GameDataGetPartsStock(3), 0) << "member 1 loses his own stake too";
  EXPECT_EQ(GameDataGetPartsStock(4), 0) << "a kind neither held nor worn costs nothing";
}

TEST_F(Ante, DrawOfCountTakesOnlyTheWinnersStake) {
  Settle(0, 2, 0);
  EXPECT_EQ(GameDataGetPartsStock(1), 1);
  EXPECT_FALSE(Worn(3, kKind2Part));
  Settle(1, 2, 0);
  EXPECT_EQ(GameDataGetPartsStock(3), 1) << "the loser keeps his";
}

// Both settlements work on the same stock: kind 3 goes from 1 to 2 on the winner's console, then
// back to 1 when that data is settled as the loser's.
TEST_F(Ante, DrawBelowTheLastGivesTheLosersStakeToTheWinner) {
  Settle(0, 0, 0);
  EXPECT_EQ(GameDataGetPartsStock(3), 2);
  EXPECT_EQ(GameDataGetPartsStock(4), 1);
  EXPECT_TRUE(GameDataGetPartsNew(3) && GameDataGetPartsNew(4));
  EXPECT_EQ(GameDataGetPartsStock(1), 2) << "the winner keeps his own";
  EXPECT_TRUE(Worn(3, kKind2Part));
  Settle(1, 0, 0);
  EXPECT_EQ(GameDataGetPartsStock(3), 1) << "the loser's console takes his stake";
}

TEST_F(Ante, WinnerDrawnPassesTheLossToTheNextMember) {
  room_.count = 3;
  Stake(2, 5, kNone, kNone);
  Settle(0, 1, 1);  // member 1 drawn but won: member 2 loses
  EXPECT_EQ(GameDataGetPartsStock(1), 2) << "a bystander keeps all";
  Settle(1, 1, 1);
  EXPECT_EQ(GameDataGetPartsStock(5), 1);
  EXPECT_EQ(GameDataGetPartsStock(3), 1) << "member 1 gains member 2's, not member 1's own";
}

// The limit holds for each kind by itself: kind 3 stays full, yet kind 4 of the same stake still
// goes from 0 to 1.
TEST_F(Ante, GainRefusedAtTheKindLimit) {
  gGameData.partStock[3] = kGameDataKindLimit;
  Settle(0, 0, 0);
  EXPECT_EQ(GameDataGetPartsStock(3), kGameDataKindLimit);
  EXPECT_EQ(GameDataGetPartsStock(4), 1);
}

TEST_F(Ante, AllNoneStakeCostsAndGivesNothing) {
  Stake(1, kNone, kNone, kNone);
  const GameData before = gGameData;
  Settle(0, 0, 0);
  Settle(1, 0, 0);
  EXPECT_EQ(std::memcmp(&before, &gGameData, sizeof before), 0);
}

// With two members the highest draw is 2, the count itself, so 3 is refused. The byte 0xfe reads
// as -2, which is not the -1 that stands for no stake.
TEST_F(Ante, ForeignBlocksRefused) {
  struct Case {
    const char* what;
    int count, draw;
    std::uint8_t kind;
    bool absent;
  } const cases[] = {{"one member", 1, 0, 1, false},        {"six members", 6, 1, 1, false},
                     {"draw above the count", 2, 3, 1, false}, {"negative draw", 2, 0xfe, 1, false},
                     {"kind 16", 2, 1, 16, false},          {"kind 100", 2, 1, 100, false},
                     {"kind -2", 2, 1, 0xfe, false},        {"member 0's block absent", 2, 1, 1, true}};
  for (const Case& c : cases) {
    SetUp();
    room_.count = c.count;
    Stake(0, c.kind, c.kind, c.kind);
    if (c.absent) room_.block[0] = nullptr;
    gGameData.partStock[1] = 1;
    const GameData before = gGameData;
    Settle(0, c.draw, 0);
    EXPECT_EQ(std::memcmp(&before, &gGameData, sizeof before), 0) << c.what;
    TearDown();
  }
  // The loop's last TearDown freed the setup record, so it is allocated again for the fixture's
  // own TearDown to free.
  SetUp();
}

}  // namespace
