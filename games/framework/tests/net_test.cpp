// The two-console unit, net-play control and lobby against a scripted partner; the clock and
// nickname on the host's fixed clock; the ticker's movement and visible part.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/system/vlibtext.h"
#include "games/framework/app/shell.h"
#include "games/framework/net/mgmenuguty.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netlobby.h"
#include "games/framework/net/netplay.h"
#include "games/framework/tests/net_fake.h"
#include "games/framework/text/numtext.h"
#include "games/framework/text/telop.h"
#include "platform/system/settings.h"

namespace fwnettest {

// Runs the unit as host or client against the fake port, checking records bit by bit, then the
// member upkeep, the watchdog and the ending of a link. Connect() opens a link through the unit
// and hands back its port; the test writes the partner's block, calls Frame() and reads the unit's
// state or its own outgoing block. The hooks feed settings from a global and count the frames the
// unit runs by itself. After a player-count change the partner is not read for some frames, so
// many tests first let that hold pass. Tests that use several links end each with
// netPlayTerminate().
FakePort* FakePort::last = nullptr;

namespace {

// Serves both directions through the hooks: a host's record is built from it, and a client's
// received settings are written to it.
MtpadSettings gSettings;
int gOwnFrames = 0, gMessageFrames = 0, gWaitFrames = 0;
std::string gTickerAt[2];  // the ticker's text as message frames 0 and 32 begin
std::int32_t gPlayFrame = 0;

void ReadSettings(MtpadSettings* out) { *out = gSettings; }
void WriteSettings(const MtpadSettings& in) { gSettings = in; }
// A fixed value lets a test recognise a seed that was drawn anew.
std::uint32_t FreshSeed() { return 777; }
void OwnFrame() { ++gOwnFrames; }
void MessageFrame(int frame) {
  ++gMessageFrames;
  if (frame == 0 || frame == 32) gTickerAt[frame ? 1 : 0] = telopState.text;
}
void WaitFrame() { ++gWaitFrames; }
vnetPort* NewFake() { return new FakePort; }

// Makes a string of it, so that comparisons look at the text and not at pointers.
std::string Sjis(const char* utf8) { return fwSjis(utf8); }

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vnetNewPort = NewFake;
    gSettings = {};
    gOwnFrames = gMessageFrames = gWaitFrames = 0;
    gPlayFrame = 0;
    UseForm(mtpadShooting);
    std::strcpy(fwNickname, "HOSTNAME");
    telopReset("");
  }
  void TearDown() override {
    mtpadSelect(&mtpadShooting, nullptr);
    vnetNewPort = vnetNewObjectPort;
  }
  void UseForm(const MtpadForm& form) {
    MtpadHooks hooks;
    hooks.readSettings = ReadSettings;
    hooks.writeSettings = WriteSettings;
    hooks.freshSeed = FreshSeed;
    hooks.ownFrame = OwnFrame;
    hooks.messageFrame = MessageFrame;
    hooks.waitFrame = WaitFrame;
    hooks.playFrame = &gPlayFrame;
    mtpadSelect(&form, &hooks);
  }
  // A console with its link up; the partner's block and the member count as given.
  FakePort& Connect(int role, int myIndex, int members) {
    // The role has to come first, as the unit starts nothing while it is 0.
    mtpad.link.role = role;
    EXPECT_EQ(netPlayConnect(role == kRoleHost), 1);
    FakePort& port = *FakePort::last;
    port.myIndex = myIndex;
    // Set after the connect, so the first frame sees the count change and starts the hold.
    port.memberCount = members;
    return port;
  }
  // The host with a client in its member table.
  FakePort& HostWithClient() {
    FakePort& port = Connect(kRoleHost, 0, 2);
    port.Member(0, "CLIENT", 2);
    return port;
  }
  void Frame() {
    // The update looks after the room and its members; the data step then writes the own record
    // and reads the partner's. The order matters because the data step relies on the player count
    // being current.
    vnet_Update();
    vnet_UpdateData();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
};

// ---- Records on the wire ------------------------------------------------------------------------

TEST_F(NetFixture, HostRecordFlagsWordsOfBothForms) {
  // Shooting keeps key 1 in bits 21-25, key 2 in 26-30 and key 3 in bit 31. The second case is 29
  // << 26 = 0x74000000, plus started 0x10000 and the marker 0x7fff, giving 0x74017FFF. Table
  // tennis has its start in bit 13 and room for just 16 seed bits, so 0x1BEEF goes out as 0xBEEF.
  struct Case {
    const MtpadForm* form;
    MtpadSettings settings;
    int hostStart;
    std::uint32_t seed, flags, data;
  } cases[] = {
      // marker 0x7fff, started, start (19), time limit (20), key 1 = 29, key 2 = 0, key 3 = 1
      {&mtpadShooting, {1, {29, 0, 1}, 0, 0}, 1, 0x12345678u, 0x83B97FFFu, 0x12345678u},
      {&mtpadShooting, {0, {0, 29, 0}, 0, 0}, 0, 5u, 0x74017FFFu, 5u},
      // marker 0x1ff, started (10), length (14), difficulty (15), seed in 16-31
      {&mtpadTablespin, {0, {0, 0, 0}, 1, 1}, 0, 0xBEEFu, 0xBEEFC5FFu, 0u},
      {&mtpadTablespin, {0, {0, 0, 0}, 0, 0}, 1, 0x1BEEFu, 0xBEEF25FFu, 0u},
  };
  for (const Case& c : cases) {
    UseForm(*c.form);
    FakePort& port = HostWithClient();
    gSettings = c.settings;
    mtpad.hostStart = c.hostStart;
    mtpad.seed = c.seed;
    // A stale bit 15 (9) from earlier is never sent.
    mtpad.link.slots[0].flags = c.form->zeroBit;
    vnet_Update();
    ASSERT_EQ(vnet_UpdateData(), 1);
    EXPECT_EQ(port.Flags(0), c.flags) << c.form->gameId;
    EXPECT_EQ(c.flags & c.form->zeroBit, 0u);
    // Table tennis carries its seed in the flags and has no data word.
    if (c.form->kind == MtpadKind::Shooting) { EXPECT_EQ(port.Data(0), c.data); }
    // The flags word ends at byte 8, the data word at byte 12; each form asks for as much as it
    // uses.
    EXPECT_EQ(port.blockSize, c.form == &mtpadShooting ? 12 : 8);
    EXPECT_EQ(port.syncBlocks.size(), c.form == &mtpadShooting ? 2u : 1u);
    EXPECT_STREQ(port.group, c.form->gameId);
    EXPECT_STREQ(port.product, "QRTZ40029");
    netPlayTerminate();
  }
}

// The client takes the host's settings, start and seed from record 0; weekly keys beyond the
// tables' 30 entries are clamped.
TEST_F(NetFixture, ClientUnpacksTheHostRecord) {
  struct Case {
    const MtpadForm* form;
    std::uint32_t flags, data;
    MtpadSettings expected;
    int hostStart;
    std::uint32_t seed;
  } cases[] = {
      {&mtpadShooting, 0x83B97FFFu, 0x12345678u, {1, {29, 0, 1}, 0, 0}, 1, 0x12345678u},
      {&mtpadShooting, 0x7fffu | (31u << 21) | (30u << 26), 9u, {0, {29, 29, 0}, 0, 0}, 0, 9u},
      {&mtpadTablespin, 0xBEEFC5FFu, 0u, {0, {0, 0, 0}, 1, 1}, 0, 0xBEEFu},
  };
  for (const Case& c : cases) {
    UseForm(*c.form);
    FakePort& port = Connect(kRoleClient, 1, 2);
    Frames(kHoldFrames + 1);  // the count change of the first frame
    port.SetWords(0, c.flags, c.data);
    // Cleared right before the frame, so the values found afterwards can only come from the host's
    // record.
    gSettings = {};
    Frame();
    EXPECT_EQ(gSettings.timeLimit, c.expected.timeLimit);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(gSettings.keys[k], c.expected.keys[k]) << "key " << k;
    EXPECT_EQ(gSettings.matchLength, c.expected.matchLength);
    EXPECT_EQ(gSettings.difficulty, c.expected.difficulty);
    EXPECT_EQ(mtpad.hostStart, c.hostStart);
    EXPECT_EQ(mtpad.seed, c.seed);
    EXPECT_EQ(mtpad.present[0], 1);
    netPlayTerminate();
  }
}

TEST_F(NetFixture, RecordWithoutItsFullMarkerIsIgnored) {
  FakePort& port = Connect(kRoleClient, 1, 2);
  Frames(kHoldFrames + 1);
  // 0x7ffe lacks just the lowest marker bit. Start, cancel, time limit and a seed are all set with
  // it, and none of them may get through.
  port.SetWords(0, 0x7ffeu | mtpadShooting.hostStart | mtpadShooting.cancel | (1u << 20), 55);
  EXPECT_EQ(vnet_UpdateData(), 0);
  EXPECT_EQ(mtpad.hostStart, 0);
  EXPECT_EQ(gSettings.timeLimit, 0);
  EXPECT_EQ(mtpad.seed, 0u);
  EXPECT_EQ(mtpad.recvCancel[0], 0);
  EXPECT_EQ(mtpad.present[0], 0);
}

TEST_F(NetFixture, RoomRecordFieldsAndBoundedName) {
  UseForm(mtpadTablespin);
  gSettings.matchLength = 1;
  gSettings.difficulty = 1;
  std::strcpy(fwNickname, "ROOMNAME");
  FakePort& port = Connect(kRoleHost, 0, 1);
  EXPECT_TRUE(port.madeHost);
  EXPECT_STREQ(reinterpret_cast<const char*>(port.room.bytes), "ROOMNAME");
  // Length and difficulty are packed into the one setting word; with both at 1 it is 3. The name
  // takes the first 36 bytes, followed by the words for setting, players and maximum.
  EXPECT_EQ(vnetLe32(port.room.bytes + 36), 3);
  EXPECT_EQ(vnetLe32(port.room.bytes + 40), 1);
  EXPECT_EQ(vnetLe32(port.room.bytes + 44), 2);
  // The timeout is in microseconds, so this is three seconds.
  EXPECT_EQ(port.timeoutUs, 3000000);
  EXPECT_EQ(port.retryCount, 90);

  // A peer's room of 48 unterminated bytes comes out bounded and fitted.
  vnetRoomSettings room{};
  // Fills the whole name field, leaving no zero to end it before the setting word. Reading must
  // stop at the field's length and then shorten to 14 bytes and the ellipsis.
  std::memset(room.bytes, 'x', 36);
  vnetPutLe32(room.bytes + 36, 2);
  vnetPutLe32(room.bytes + 40, 1);
  vnetPutLe32(room.bytes + 44, 2);
  MtpadRoom read{};
  mtpadReadRoom(room, &read);
  EXPECT_EQ(std::string(read.name), std::string(14, 'x') + Sjis("…"));
  EXPECT_EQ(read.setting, 2);
  EXPECT_EQ(read.players, 1);
  EXPECT_EQ(read.maximum, 2);
}

// ---- The exchange ---------------------------------------------------------------------------------

TEST_F(NetFixture, ClientWithMemberIndexZeroExchangesNothing) {
  FakePort& port = Connect(kRoleClient, 0, 2);
  port.SetWords(0, 0x7fffu | mtpadShooting.hostStart);
  // More frames than the hold lasts, so it is the index that stops the exchange and not the hold.
  for (int i = 0; i < 8; ++i) {
    vnet_Update();
    EXPECT_EQ(vnet_UpdateData(), 0);
  }
  // A client without an index has no block of its own yet, and must not write to block 1 either.
  EXPECT_EQ(port.Flags(1), 0u);
  EXPECT_EQ(mtpad.present[0], 0);
  EXPECT_EQ(mtpad.hostStart, 0);
}

// The partner is not read in the frame of a player-count change nor the four after it, while the
// own record goes out every frame.
TEST_F(NetFixture, PlayerCountChangeHoldsThePartnerForFiveFrames) {
  FakePort& port = Connect(kRoleClient, 1, 2);
  Frames(kHoldFrames + 1);
  port.SetWords(0, 0x7fffu | mtpadShooting.cancel);
  Frame();
  ASSERT_EQ(mtpad.recvCancel[0], 1);
  port.memberCount = 3;  // a third member shows: the partner is still record 0
  for (int frame = 0; frame < kHoldFrames + 1; ++frame) {
    // Wiped before each frame, so that a marker found afterwards was written in this very frame.
    std::memset(port.blocks[1], 0, sizeof port.blocks[1]);
    Frame();
    // The cancel seen earlier is dropped as well during the hold, though the partner's block still
    // carries it.
    EXPECT_EQ(mtpad.recvCancel[0], 0) << "frame " << frame;
    EXPECT_EQ(port.Flags(1) & 0x7fffu, 0x7fffu) << "own record written in frame " << frame;
  }
  Frame();
  EXPECT_EQ(mtpad.recvCancel[0], 1) << "read again after the hold";
}

TEST_F(NetFixture, ThirdConsoleIsKickedInTheFrameItAsks) {
  FakePort& port = HostWithClient();
  Frame();
  EXPECT_EQ(mtpad.present[1], 1);
  // The value given to the layer is the number of players in the room: 2 with a client, 1 after it
  // has left.
  EXPECT_EQ(port.helloA, 2);
  EXPECT_STREQ(mtpad.clientName, "CLIENT");
  port.Member(1, "THIRD", 3);
  // Only the update runs here: the kick must not wait for the data step.
  vnet_Update();
  ASSERT_EQ(port.kicks.size(), 1u);
  EXPECT_EQ(port.kicks[0], 3);
  EXPECT_EQ(mtpad.present[1], 1) << "the first client stays";
}

// Only the host looks at the member table, and only while its room is open.
TEST_F(NetFixture, RoomUpkeepOnlyOnTheHostWithItsRoomOpen) {
  FakePort& client = Connect(kRoleClient, 1, 2);
  client.Member(0, "A", 2);
  client.Member(1, "B", 3);
  Frame();
  EXPECT_TRUE(client.kicks.empty());
  // Still the fake's starting value, so a client never set it.
  EXPECT_EQ(client.helloA, -1);
  netPlayTerminate();

  FakePort& host = HostWithClient();
  Frame();
  // Play closes the room. The table changes that follow, the client gone and another console in
  // its place, must leave the client present and draw no kick.
  mtpad.link.inPlay = 1;
  host.Member(0, "", 2, 0);
  host.Member(1, "B", 3);
  Frame();
  EXPECT_EQ(mtpad.clientLeft, 0);
  EXPECT_EQ(mtpad.present[1], 1);
  EXPECT_TRUE(host.kicks.empty());
}

TEST_F(NetFixture, HostNoticesAClientThatLeftAndNamesAreBounded) {
  FakePort& port = HostWithClient();
  // Overwrites the terminator too, so the unit has to bound the name by the field's size.
  std::memset(port.members[0].name, 'n', sizeof port.members[0].name);  // no terminator
  Frame();
  EXPECT_EQ(std::string(mtpad.clientName), std::string(14, 'n') + Sjis("…"));
  // An entry with used at 0 counts as gone, though its address is still there.
  port.Member(0, "", 2, 0);
  Frame();
  EXPECT_EQ(mtpad.clientLeft, 1);
  EXPECT_EQ(mtpad.present[1], 0);
  EXPECT_EQ(port.helloA, 1);
  port.Member(0, "", 4);  // an empty name shows the default
  Frame();
  EXPECT_STREQ(mtpad.clientName, kDefaultNickname);
}

TEST_F(NetFixture, SetupFinishedHoldsUntilGameEnd) {
  FakePort& port = HostWithClient();
  Frames(kHoldFrames + 1);
  ASSERT_EQ(vnet_setsetteiend(), 1);
  // One call is enough: the finished bit is latched and goes into each record until the game's
  // end.
  for (int i = 0; i < 10; ++i) {
    Frame();
    EXPECT_NE(port.Flags(0) & mtpadShooting.finished, 0u) << "frame " << i;
  }
  port.gameReady = 1;
  EXPECT_EQ(vnet_GameEnd(), 1);
  // The ready word stays at 1, the resend countdown goes to 0 and a new seed is drawn from the
  // hook.
  EXPECT_EQ(port.gameReady, 1);
  EXPECT_EQ(port.resend, 0);
  EXPECT_EQ(mtpad.seed, 777u);
  // The next record goes out without the bit, as the latch was released; otherwise the following
  // game would look set up already.
  Frame();
  EXPECT_EQ(port.Flags(0) & mtpadShooting.finished, 0u);
}

// On the host only player 1 is checked, on the client only player 0.
TEST_F(NetFixture, CheckStartLooksOnlyAtTheOtherPlayer) {
  struct Case {
    int role, own, other;
  } cases[] = {{kRoleHost, 0, 1}, {kRoleClient, 1, 0}};
  for (const Case& c : cases) {
    FakePort& port = Connect(c.role, c.own, 2);
    port.SetWords(c.own, 0);  // the own record lacks the bit: not looked at
    // A full marker without the started bit is a valid record of a partner that is not ready.
    port.SetWords(c.other, 0x7fffu);
    EXPECT_EQ(vnet_checksetteistart(2), 0);
    port.SetWords(c.other, 0x7fffu | mtpadShooting.started);
    EXPECT_EQ(vnet_checksetteistart(2), 1) << "role " << c.role;
    EXPECT_EQ(vnet_checksetteiend(2), 0);
    port.SetWords(c.other, 0x7fffu | mtpadShooting.started | mtpadShooting.finished);
    EXPECT_EQ(vnet_checksetteiend(2), 1);
    netPlayTerminate();
  }
  // A client still at index 0 may not take part.
  FakePort& port = Connect(kRoleClient, 0, 2);
  // Block 1 is fully marked as started, so the answer 0 comes from the missing index alone.
  port.SetWords(1, 0x7fffu | mtpadShooting.started);
  EXPECT_EQ(vnet_checksetteistart(2), 0);
  EXPECT_EQ(vnet_setsetteistart(), 0);
}

TEST_F(NetFixture, OperationsWithoutALinkAreNeutral) {
  EXPECT_EQ(vnet_UpdateData(), 0);
  EXPECT_EQ(vnet_GameEnd(), 1);
  EXPECT_EQ(vnet_GetPlayerCount(), 0);
  EXPECT_EQ(vnet_GetClientIndex(), -1);
  EXPECT_EQ(vnet_setsetteiend(), 0);
  EXPECT_EQ(mtpad.endLatch, 0);
  EXPECT_EQ(vnet_IsNetPlay(), 0);
  // For these three checks 1 is the answer for "nothing wrong", just as vnet_CheckAlive gives 0
  // for a lost link.
  EXPECT_EQ(vnet_IsKicked(mtpad.link), 1);
  EXPECT_EQ(vnet_IsMemberOver(mtpad.link), 1);
  EXPECT_EQ(vnet_CheckAlive(mtpad.link), 1);
  EXPECT_EQ(vnet_Initialize(1), 1) << "role 0 starts nothing";
  // Left pending on purpose: with a link up, this cancel would bring up a message.
  mtpad.recvCancel[0] = 1;
  EXPECT_EQ(netPlayErrorCheck(), 1) << "no watchdog without a link";
  EXPECT_EQ(gMessageFrames, 0);
  EXPECT_EQ(FakePort::last, nullptr);
}

TEST_F(NetFixture, PadStepHandsOverTheLocalPadOutsidePlayAndClearsEarlyPlayFrames) {
  const vnetMemberRecord pad{0x2000, 0x2000, 0, 0, 0};
  mtpad.padRecords[1] = pad;
  // Outside play the local pad goes to record 0 and record 1 is emptied, so leftover keys of the
  // partner cannot steer a menu.
  NetPadStep(pad);
  EXPECT_EQ(mtpad.padRecords[0].pressed, 0x2000u);
  EXPECT_EQ(mtpad.padRecords[1].pressed, 0u);
  Connect(kRoleHost, 0, 2);
  mtpad.link.inPlay = 1;
  mtpad.padRecords[1] = pad;
  // Frame 10 is the last one cleared for both players; from 11 on the records stay as the exchange
  // left them.
  gPlayFrame = 10;
  NetPadStep(pad);
  EXPECT_EQ(mtpad.padRecords[0].pressed, 0u);
  EXPECT_EQ(mtpad.padRecords[1].pressed, 0u);
  mtpad.padRecords[1] = pad;
  gPlayFrame = 11;
  NetPadStep(pad);
  EXPECT_EQ(mtpad.padRecords[1].pressed, 0x2000u) << "the lock-step's record stays";
}

// ---- Watchdog and control ------------------------------------------------------------------------

TEST_F(NetFixture, WatchdogGivesTheErrorAfter31ChecksBelowTwoPlayers) {
  FakePort& port = HostWithClient();
  Frames(kHoldFrames + 1);
  mtpad.link.inPlay = 1;
  // The partner drops out, which leaves one player, below the two that play needs.
  port.memberCount = 1;
  for (int check = 1; check <= 30; ++check) ASSERT_EQ(netPlayErrorCheck(), 1) << "check " << check;
  const int updates = port.updates;
  EXPECT_EQ(netPlayErrorCheck(), 0);
  // Each message frame makes one update of the port, so the link is kept going while the text is
  // shown.
  EXPECT_EQ(port.updates - updates, kNetMessageFrames) << "the partner still gets this console's records";
  EXPECT_STREQ(telopState.text, netTextError());
  EXPECT_EQ(gMessageFrames, kNetMessageFrames);
  EXPECT_EQ(mtpad.link.inPlay, 0);
  EXPECT_EQ(mtpad.link.linkUp, 1) << "the link stays up for the caller to end";
}

// Shooting puts the message into the ticker at once, table tennis from the 32nd frame on.
TEST_F(NetFixture, NetMessageTickerOfBothForms) {
  for (const MtpadForm* form : {&mtpadShooting, &mtpadTablespin}) {
    UseForm(*form);
    // An older text in the ticker shows at which frame the message replaces it.
    telopReset(fwSjis("HELP"));
    showNetMessage(netTextError());
    EXPECT_EQ(gTickerAt[0], form == &mtpadShooting ? Sjis("通信エラーが発生しました。") : Sjis("HELP"));
    EXPECT_EQ(gTickerAt[1], Sjis("通信エラーが発生しました。"));
  }
}

TEST_F(NetFixture, WatchdogCountRestartsWhenThePartnerReturns) {
  FakePort& port = HostWithClient();
  Frames(kHoldFrames + 1);
  mtpad.link.inPlay = 1;
  port.memberCount = 1;
  // Thirty checks are one short of the error. The single check with two players must clear the
  // count, or the first of the next thirty would fail.
  for (int check = 0; check < 30; ++check) netPlayErrorCheck();
  port.memberCount = 2;
  EXPECT_EQ(netPlayErrorCheck(), 1);
  port.memberCount = 1;
  for (int check = 0; check < 30; ++check) EXPECT_EQ(netPlayErrorCheck(), 1);
}

// A cancel is reported as such, never as a link error; on a client the refusals come first.
TEST_F(NetFixture, WatchdogMessages) {
  struct Case {
    int role;
    // In the first two cases error is set beside the cancel, and the cancel wins. In the third
    // both refused and kicked are set, and the full room is named rather than the kick.
    int cancel0, cancel1, refused, kicked, error;
    const char* text;
  } cases[] = {
      {kRoleClient, 1, 0, 0, 0, 1, "ＨＯＳＴがキャンセルしました。"},
      {kRoleHost, 0, 1, 0, 0, 1, "ＣＬＩＥＮＴがキャンセルしました。"},
      {kRoleClient, 0, 0, 1, 1, 0, "定員オーバーです。参加できませんでした。"},
      {kRoleClient, 0, 0, 0, 1, 0, "ＨＯＳＴにキックされました。"},
      {kRoleHost, 0, 0, 0, 0, 1, "通信エラーが発生しました。"},
  };
  for (const Case& c : cases) {
    FakePort& port = c.role == kRoleHost ? HostWithClient() : Connect(kRoleClient, 1, 2);
    Frame();
    port.refused = c.refused;
    port.kicked = c.kicked;
    port.error = c.error;
    // Written after the frame, since the exchange sets these fields itself and would wipe them.
    mtpad.recvCancel[0] = c.cancel0;
    mtpad.recvCancel[1] = c.cancel1;
    EXPECT_EQ(netPlayErrorCheck(), 0) << c.text;
    EXPECT_EQ(std::string(telopState.text), Sjis(c.text));
    netPlayTerminate();
  }
}

TEST_F(NetFixture, ClientLosesTheLinkAfter30MissesAndSuspendIsNoLoss) {
  FakePort& port = Connect(kRoleClient, 1, 2);
  port.joined = 0;
  for (int i = 0; i < kAliveMissLimit; ++i) EXPECT_EQ(vnet_CheckAlive(mtpad.link), 1);
  // The first miss beyond kAliveMissLimit counts as the loss; a short gap, as in a suspend, stays
  // below it.
  EXPECT_EQ(vnet_CheckAlive(mtpad.link), 0);
  port.joined = 1;
  EXPECT_EQ(vnet_CheckAlive(mtpad.link), 1);
  // One good check clears the count, so misses add up only when they follow each other.
  EXPECT_EQ(mtpad.link.aliveMisses, 0);
}

TEST_F(NetFixture, TerminateWithoutALinkRunsNoFrame) {
  netPlayTerminate();
  EXPECT_EQ(gOwnFrames, 0);
}

TEST_F(NetFixture, TerminateWaitsForTheLayerButNotForever) {
  struct Case {
    int disconnectAfter, frames;
  } cases[] = {{1, 0}, {4, 3}, {0, kTerminateAttempts}};  // 0: the layer never finishes
  for (const Case& c : cases) {
    gOwnFrames = 0;
    FakePort& port = HostWithClient();
    port.disconnectAfter = c.disconnectAfter;
    // The latch and the cancel are both set beforehand, so that the checks below show them being
    // cleared.
    mtpad.endLatch = 1;
    netPlayCancel();
    // Moves the clock past the notice; otherwise its frames would be counted together with those
    // spent waiting for the layer.
    fwFrameCounter += kCancelNoticeFrames;  // a cancel sent long enough
    netPlayTerminate();
    EXPECT_EQ(gOwnFrames, c.frames);
    EXPECT_EQ(mtpad.link.port, nullptr);
    EXPECT_EQ(mtpad.link.linkUp, 0);
    EXPECT_EQ(mtpad.endLatch, 0);
    EXPECT_EQ(mtpad.ownCancel, 0);
  }
}

// A console that cancels and ends the link at once first sends the cancel for the notice frames,
// counted from the cancel; the partner reads it in each. One that cancelled long enough ago, or
// never, ends at once.
TEST_F(NetFixture, FreshCancelIsSentBeforeTheLinkEnds) {
  struct Case {
    bool cancel;
    // What remains of the notice: after 10 frames since the cancel, kCancelNoticeFrames - 10 are
    // still run.
    int framesSince, noticeFrames;
  } cases[] = {{true, 0, kCancelNoticeFrames}, {true, 10, kCancelNoticeFrames - 10},
               {true, kCancelNoticeFrames, 0}, {false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framesSince);
    gOwnFrames = 0;
    FakePort& port = HostWithClient();
    port.disconnectAfter = 1;
    if (c.cancel) netPlayCancel();
    fwFrameCounter += c.framesSince;
    // Kept by value, because the port is deleted by the call that follows; the later count is read
    // from the static.
    const int updates = port.updates;
    netPlayTerminate();
    EXPECT_EQ(gOwnFrames, c.noticeFrames);
    EXPECT_EQ(FakePort::endedUpdates - updates, c.noticeFrames);
    // Member 0 is the host itself, so these are the flags it last sent before the port ended.
    EXPECT_EQ((FakePort::endedFlags & mtpadShooting.cancel) != 0, c.noticeFrames > 0);
  }
}

TEST_F(NetFixture, ConnectFailureShowsTheMessageAndEndsTheLink) {
  struct Case {
    // The layer can fail when it is started or when the room is made; both must end in the same
    // state.
    int init, connect;
  } cases[] = {{-1, 0}, {0, -1}};
  for (const Case& c : cases) {
    // Set again for each case, as a failed connect puts the role back to 0.
    mtpad.link.role = kRoleHost;
    // The two lambdas have different types; the unary plus makes both plain function pointers,
    // which the conditional needs to pick one.
    vnetNewPort = c.init < 0 ? +[]() -> vnetPort* {
      auto* p = new FakePort;
      p->initResult = -1;
      return p;
    } : +[]() -> vnetPort* {
      auto* p = new FakePort;
      p->connectResult = -1;
      return p;
    };
    gMessageFrames = 0;
    EXPECT_EQ(netPlayConnect(1), 0);
    EXPECT_EQ(gMessageFrames, kNetMessageFrames);
    EXPECT_STREQ(telopState.text, netTextConnectFailed());
    EXPECT_EQ(mtpad.link.role, 0);
    EXPECT_EQ(mtpad.link.linkUp, 0);
    EXPECT_EQ(mtpad.link.port, nullptr);
  }
}

}  // namespace
}  // namespace fwnettest
