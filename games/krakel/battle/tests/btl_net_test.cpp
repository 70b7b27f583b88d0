// The network versus hand-shakes against a scripted partner: the block's fields and their sync
// order, the room settings, the seed and custom-part exchanges with absent members and with a peer
// that still shows the lobby's name, the game-mode switch that never comes, the end hand-shake that
// waits out an ante, and a room of more than five members.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>

#include "engine/system/vlibdebug.h"
#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "platform/kernel/scheduler.h"

fwnettest::FakePort* fwnettest::FakePort::last = nullptr;

namespace {

// The framework's partner with five member blocks; `peer` plays the other consoles once an update.
class KrakelPort : public fwnettest::FakePort {
 public:
  std::uint8_t* MemberBlock(int n) override { return n >= 0 && n < memberCount && n < 5 ? five[n] : nullptr; }
  // A hand-shake that would wait for ever ends as a lost link after kGiveUp updates.
  int Update() override {
    if (++updates >= kGiveUp) error = 1;
    if (peer) peer(*this);
    return 0;
  }
  static constexpr int kGiveUp = 2000;
  int ShowError(int message) override { return dialog = message, 0; }
  void SetLinkLimits(int, int loss) override { lossLimit = loss; }
  std::int16_t Get16(int n, int at) const { return NetSyncBlock::Get16(five[n], at); }
  void Put16(int n, int at, std::int16_t v) { NetSyncBlock::Put16(five[n], at, v); }

  std::uint8_t five[5][32] = {};
  std::function<void(KrakelPort&)> peer;
  int dialog = 0, lossLimit = 0;
};

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vnetNewPort = [] { return static_cast<vnetPort*>(new KrakelPort); };
    InitializeGameData();
    BtlSetupAlloc();
    BtlSetupReset();
    BtlClearPlayerCustom();
  }
  void TearDown() override {
    NetTerminate();
    BtlSetupFree();
    vnetNewPort = vnetNewObjectPort;
  }
  // A hand-shake on the console's main thread, whose frames run on the virtual clock.
  static int OnConsole(int (*step)()) {
    int result = 0;
    platform::kernel::runConsole([&] {
      result = step();
      return 0;
    });
    return result;
  }
  KrakelPort& Open(int host, int members, int own) {
    vnet_Initialize(host, 7);
    auto& port = *static_cast<KrakelPort*>(fwnettest::FakePort::last);
    port.memberCount = members;
    port.myIndex = own;
    return port;
  }
};

TEST(NetSyncBlockFields, EachFieldAtItsOffset) {
  std::uint8_t block[32] = {};
  NetSyncBlock::Put16(block, NetSyncBlock::kCustomFlag, -1);
  NetSyncBlock::Put16(block, NetSyncBlock::kParts + 4, 40);
  NetSyncBlock::Put16(block, NetSyncBlock::kSeedFlag, 255);
  NetSyncBlock::Put16(block, NetSyncBlock::kSeed, -2);
  block[2] = 14;
  vnetPutLe32(block + 26, 0x11223344);
  block[30] = 0x55;
  EXPECT_EQ(block[4], 0xff);
  EXPECT_EQ(block[5], 0xff);
  EXPECT_EQ(block[10], 40);
  EXPECT_EQ(block[11], 0);
  EXPECT_EQ(block[12], 255);
  EXPECT_EQ(block[13], 0);
  EXPECT_EQ(block[14], 0xfe);
  EXPECT_EQ(block[15], 0xff);
  EXPECT_EQ(NetSyncBlock::GetReady(block), 14);
  std::uint32_t word = 0;
  std::uint8_t byte = 0;
  NetSyncBlock::GetCustom(block, &word, &byte);
  EXPECT_EQ(word, 0x11223344u);
  EXPECT_EQ(byte, 0x55);
  EXPECT_EQ(NetSyncBlock::Get16(block, NetSyncBlock::kSeed), -2);
}

TEST_F(NetFixture, StartRegistersTheFieldsInOrderAndBuildsTheRoom) {
  KrakelPort& host = Open(1, 1, 0);
  EXPECT_STREQ(host.group, "krakel");
  EXPECT_STREQ(host.product, "QRTZ40030");
  EXPECT_TRUE(host.madeHost);
  EXPECT_EQ(std::memcmp(host.room.bytes, GameDataGetPlayerName(), std::strlen(GameDataGetPlayerName())), 0);
  EXPECT_EQ(vnetLe32(host.room.bytes + 32), 0);
  EXPECT_EQ(vnetLe32(host.room.bytes + 36), 7) << "the room rule";
  EXPECT_EQ(vnetLe32(host.room.bytes + 40), 1);
  EXPECT_EQ(vnetLe32(host.room.bytes + 44), 5) << "the member limit";
  EXPECT_EQ(host.lossLimit, 150);
  EXPECT_EQ(host.blockSize, 32);
  const int order[][2] = {{4, 2},  {6, 2},  {8, 2},  {10, 2}, {12, 2}, {14, 2}, {16, 2}, {18, 2}, {2, 1},
                          {26, 1}, {27, 1}, {28, 1}, {29, 1}, {3, 1},  {22, 1}, {23, 1}, {24, 1}, {25, 1}};
  ASSERT_EQ(host.syncBlocks.size(), std::size(order));
  for (std::size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(host.syncBlocks[i].offset, order[i][0]) << i;
    EXPECT_EQ(host.syncBlocks[i].size, order[i][1]) << i;
  }
  EXPECT_TRUE(NetIsActive());
  EXPECT_TRUE(NetRoomMade());
  NetTerminate();
  EXPECT_FALSE(NetIsActive());

  // A failing client start leaves the room unmade; the block is registered all the same.
  vnetNewPort = [] {
    auto* port = new KrakelPort;
    port->connectResult = -1;
    return static_cast<vnetPort*>(port);
  };
  KrakelPort& client = Open(0, 1, 1);
  EXPECT_FALSE(client.madeHost);
  EXPECT_FALSE(NetRoomMade());
  EXPECT_EQ(client.syncBlocks.size(), std::size(order));
}

// With two members, members 2 to 4 are ready from the start: the seed is agreed as soon as the
// peer publishes, and both consoles then draw alike.
TEST_F(NetFixture, SeedOfMemberZeroIsSharedWithTwoMembers) {
  KrakelPort& client = Open(0, 2, 1);
  int passes = 0;
  client.peer = [&](KrakelPort& p) {
    if (++passes == 5) {
      p.Put16(0, NetSyncBlock::kSeedFlag, 255);
      p.Put16(0, NetSyncBlock::kSeed, 321);
    }
  };
  ASSERT_EQ(OnConsole(BattleNetSetRand), 0);
  EXPECT_EQ(client.Get16(1, NetSyncBlock::kSeedFlag), 255) << "the own flag";
  EXPECT_EQ(client.Get16(1, NetSyncBlock::kSeed), 0) << "only member 0 writes the seed";
  EXPECT_GE(passes, 5 + 60) << "the seed waits for the peer, then 60 settling frames";
  const std::uint32_t drawn = vlibRand(1000);
  vlibRandSeed(321);
  EXPECT_EQ(vlibRand(1000), drawn) << "seeded with member 0's seed";
}

TEST_F(NetFixture, HostDrawsTheSeedAndWaitsForEveryPresentMember) {
  KrakelPort& host = Open(1, 3, 0);
  int passes = 0;
  host.peer = [&](KrakelPort& p) {
    ++passes;
    if (passes == 3) p.Put16(1, NetSyncBlock::kSeedFlag, 255);
    if (passes == 9) p.Put16(2, NetSyncBlock::kSeedFlag, 255);
  };
  vlibRandSeed(5);
  const std::int16_t expected = std::int16_t(vlibRand(1000));
  vlibRandSeed(5);
  ASSERT_EQ(OnConsole(BattleNetSetRand), 0);
  EXPECT_EQ(host.Get16(0, NetSyncBlock::kSeed), expected);
  EXPECT_GE(passes, 9 + 60);
}

// A peer's block still holding its name reads a custom flag other than 0: the exchange waits.
TEST_F(NetFixture, CustomPartsWaitForAPeerStillShowingItsName) {
  KrakelPort& host = Open(1, 2, 0);
  std::memcpy(host.five[1] + 4, "PLAYERNAME", 10);
  BtlSetupSetChara(0, 6);  // the second form of hero 1 wears its equipped parts
  GameDataSetCustomSlot(1, 12);
  const int equipped = GameDataGetCustomSlot(1, 0) + GameDataGetCustomSlot(1, 1) + GameDataGetCustomSlot(1, 2);
  int passes = 0;
  host.peer = [&](KrakelPort& p) {
    if (++passes != 20) return;
    p.Put16(1, NetSyncBlock::kCustomFlag, 0);
    p.Put16(1, NetSyncBlock::kParts, 3);
    p.Put16(1, NetSyncBlock::kParts + 2, 77);  // outside the parts: ignored
    p.Put16(1, NetSyncBlock::kParts + 4, -4);
  };
  ASSERT_EQ(OnConsole(BattleNetSetCustom), 0);
  EXPECT_GE(passes, 20 + 60);
  EXPECT_EQ(host.Get16(0, NetSyncBlock::kCustomFlag), 0);
  int published = 0;
  for (int s = 0; s < 3; ++s) published += host.Get16(0, NetSyncBlock::kParts + 2 * s);
  EXPECT_EQ(published, equipped) << "the own equipped parts go out";
  int peerParts = 0;
  for (int s = 0; s < 3; ++s) peerParts += BtlGetPlayerCustom(1, s) > 0;
  EXPECT_EQ(peerParts, 1) << "only part 3 of the peer is taken";
  // The stage's loader and the characters read the exchanged parts from the members' slots.
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(BtlSetupGetCustom(1, s), BtlGetPlayerCustom(1, s)) << s;
    EXPECT_EQ(BtlSetupGetCustom(0, s), BtlGetPlayerCustom(0, s)) << s;
  }
  EXPECT_EQ(BtlSetupGetCustom(1, 0) + BtlSetupGetCustom(1, 1) + BtlSetupGetCustom(1, 2), 3);
}

TEST_F(NetFixture, NoGameModeAfterNinetyOneFramesShowsDialogOne) {
  KrakelPort& host = Open(1, 2, 0);
  ASSERT_EQ(OnConsole(ChangeGameMode), -1);
  EXPECT_EQ(host.dialog, 1);
  EXPECT_EQ(host.updates, 1 + 91 + 1) << "the update before the start, 91 frames, one after the dialog";

  // Game mode entered: 30 exchange frames with every member's data, and the sends switched off.
  NetTerminate();
  KrakelPort& client = Open(0, 2, 1);
  client.inGame = 1;
  client.gameReady = 1;
  int updates = 0;
  client.peer = [&](KrakelPort& p) { p.frameData = ++updates % 2; };
  ASSERT_EQ(OnConsole(ChangeGameMode), 0);
  EXPECT_EQ(client.dialog, 0);
  EXPECT_EQ(client.gameReady, 0);
  EXPECT_EQ(client.resend, 10);
  EXPECT_GE(updates, 59) << "only frames with every member's data count";
}

TEST_F(NetFixture, LossEndsTheFrameWaitWithAnError) {
  KrakelPort& client = Open(0, 3, 2);
  client.frameData = 0;
  int updates = 0;
  client.peer = [&](KrakelPort& p) { p.error = ++updates >= kNetLossFrames; };
  EXPECT_EQ(OnConsole(Battle_NetLoop), -1);
  EXPECT_EQ(updates, kNetLossFrames + 1) << "held until the watchdog, then one more update";
}

// The end hand-shake waits while a present member still reads 12 (its ante hand-shake).
TEST_F(NetFixture, EndWaitsUntilNoPresentMemberReadsTwelve) {
  KrakelPort& client = Open(0, 3, 1);
  client.five[0][2] = 12;
  client.five[1][2] = 12;
  client.five[3][2] = 12;  // beyond the members: not read
  int passes = 0;
  client.peer = [&](KrakelPort& p) {
    if (++passes == 12) p.five[0][2] = 0;
  };
  ASSERT_EQ(OnConsole(BattleNetSetflag), 0);
  EXPECT_EQ(client.five[1][2], 0) << "the own state";
  EXPECT_GE(passes, 12 + 60);
}

TEST_F(NetFixture, IntroWaitsForEveryMemberAndTheHostMarksItsFlag) {
  KrakelPort& host = Open(1, 2, 0);
  int passes = 0;
  host.peer = [&](KrakelPort& p) {
    if (++passes == 7) p.five[1][2] = 14;
  };
  ASSERT_EQ(OnConsole(BtlNetIntro), 0);
  EXPECT_EQ(host.five[0][2], 14);
  EXPECT_EQ(host.Get16(0, NetSyncBlock::kCustomFlag), 1);
  EXPECT_GE(passes, 7 + 15);
}

TEST_F(NetFixture, ARoomOfSixIsRefusedAndPadsAboveFourAreNeverHandedOver) {
  KrakelPort& host = Open(1, 6, 0);
  EXPECT_EQ(OnConsole([] { return BtlNetEnterGame(6); }), -1);
  NetSetPadBuffers();
  EXPECT_EQ(host.recordCount, 5);
  EXPECT_EQ(NetPeerBlock(5), nullptr);
}

}  // namespace
