// The dice puzzle's link against a scripted partner: the two state words field by field, words a
// peer may send that would index past the menus' tables, the exchange's pauses after a new player
// count or a leave mark, the host's automatic kick, the hand-shake marks, and the link control's
// messages, error counts and ways back to the menus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/system/vlibpad.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/menu_keys.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/field/field.h"
#include "games/dicer/net/link.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/net/search.h"
#include "games/dicer/net/battle_link.h"
#include "games/dicer/net/trial_link.h"
#include "games/dicer/net/wars_link.h"
#include "games/dicer/modes/battle_mode.h"
#include "games/dicer/modes/trial_mode.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/fixture.h"
#include "games/framework/tests/net_fake.h"

// Drives the link code through a port object whose member blocks and results are set by hand, then
// checks the packed words, the menu state and the mode chosen next. NetFixture installs a factory,
// so opening a link creates a DicerPort that the tests reach through its static pointer. Words put
// into a slot reach dicerNet through vnet_UpdateData, while entries of the member table are taken
// in by vnet_Update, so a test sets the port first, runs the matching exchange and then looks. The
// mode and search fixtures add a menu step that feeds one frame of input. Nearly all state is
// global, so cases run in a loop reset it and end their link themselves, and a port reference is
// dead once its link has ended.
fwnettest::FakePort* fwnettest::FakePort::last = nullptr;

namespace {

// The framework's partner with five member blocks and the calls only this game makes.
class DicerPort : public fwnettest::FakePort {
 public:
  // Set by the constructor and cleared by the destructor, so a null value tells a test that no
  // link object exists, either because no room was opened yet or because the link was ended.
  static DicerPort* current;
  static int allUpdates;  // every port's updates: outlives a port the link deletes as it ends
  DicerPort() { current = this; }
  ~DicerPort() override {
    // A newer port may already have taken over the pointer when an older one is deleted. Clearing
    // it without the comparison would then lose the newer port.
    if (current == this) current = nullptr;
  }
  // A slot exists only below the member count. With two members slots 0 and 1 have blocks and slot
  // 2 gives null, even if a test has already stored words there.
  std::uint8_t* MemberBlock(int n) override { return n >= 0 && n < kNetPlayers && n < memberCount ? blocks5[n] : nullptr; }
  // Each link service leaves one entry in lowerLine, so the vector's size is the number of
  // services and its index is the frame. The message tests read their timing from that.
  int Update() override {
    ++updates;
    ++allUpdates;
    lowerLine.push_back(messageLower.text);
    return 0;
  }
  // The comma expression stores the value and then returns 0, so the caller gets a result of 0 and
  // the test can read what was passed.
  int SetHelloValueB(std::int32_t v) override { return helloB = v, 0; }
  void SetLinkLimits(int helloUs, int loss) override { helloInterval = helloUs, lossLimit = loss; }
  int ExitGameMode() override { return ++exits, 0; }
  int CancelJoin() override { return ++cancels, 0; }
  void SetAutoRefuse(int on) override { autoRefuse = on; }
  int NotAdmitted() override { return notAdmitted; }
  // The two state words lie at bytes 4 and 8 of a member block in little-endian order. That is the
  // same range of 8 bytes from offset 4 that the host test expects to be registered as the sync
  // block.
  std::uint32_t A(int n) const { return std::uint32_t(vnetLe32(blocks5[n] + 4)); }
  std::uint32_t B(int n) const { return std::uint32_t(vnetLe32(blocks5[n] + 8)); }
  // Overwrites both words of a slot as if that member had sent them. Nothing reaches dicerNet
  // until a later vnet_UpdateData reads the slot, and that read can be held off while a pause
  // runs.
  void Words(int n, std::uint32_t a, std::uint32_t b) {
    vnetPutLe32(blocks5[n] + 4, std::int32_t(a));
    vnetPutLe32(blocks5[n] + 8, std::int32_t(b));
  }

  std::uint8_t blocks5[kNetPlayers][32] = {};
  // The values starting at -1 mean that the call has not been made. Zero would not do for
  // autoRefuse, since an open WARS room is expected to set it to exactly 0.
  int helloB = -1, helloInterval = 0, lossLimit = 0, exits = 0, cancels = 0, autoRefuse = -1, notAdmitted = 0;
  std::vector<std::string> lowerLine;  // the lower message line at each link service
};
DicerPort* DicerPort::current = nullptr;
int DicerPort::allUpdates = 0;

// Marks in word B. As the tests below use them: 15 is characters loaded, 18 the host's settings
// published, 23 the round's start, 24 the settings phase, 25 the settings end and 26 the leave
// mark.
constexpr std::uint32_t kBit15 = 1u << 15, kBit18 = 1u << 18, kBit23 = 1u << 23, kBit24 = 1u << 24, kBit25 = 1u << 25, kBit26 = 1u << 26;

class NetFixture : public ::testing::Test {
 protected:
  // The factory has to be in place before a test opens a link, because vnet_Initialize gets its
  // port from it. The nickname is set here too, as the host copies it into its room record when
  // the room is opened.
  void SetUp() override {
    dicer_test::ResetShell();
    vnetNewPort = [] { return static_cast<vnetPort*>(new DicerPort); };
    NetReset();
    modeKind = kModeTrial;
    launchMode = 0;
    frameCounter = 1;
    std::strcpy(nickname, "HOSTNAME");
  }
  // The link is ended before NetReset, while dicerNet still knows its port. Some tests have ended
  // their link already, so vnet_Terminate also runs here on a link whose port is null. The factory
  // goes back to vnetNewObjectPort last, which also undoes a factory that a test installed itself.
  void TearDown() override {
    if (DicerPort::current) DicerPort::current->disconnectAfter = 1;
    vnet_Terminate(dicerNet.link);
    NetReset();
    netRole = kNetAlone;
    vnetNewPort = vnetNewObjectPort;
  }
  // Opens a link without the menus: it calls vnet_Initialize directly and sets linkActive by hand.
  // A host takes index 0 and a client index 1. Fields that go into the room record, such as
  // netRule, must be set before this call, and the returned reference is valid until the link
  // ends.
  DicerPort& Open(int role, int members = 2) {
    netRole = role;
    EXPECT_EQ(vnet_Initialize(role == kNetHost ? 1 : 0), 1);
    linkActive = 1;
    DicerPort& port = *DicerPort::current;
    port.memberCount = members;
    port.myIndex = role == kNetHost ? 0 : 1;
    return port;
  }
  // Enough exchanges for a new player count to settle and the other slots to be read.
  static void Settle() {
    // Six is the smallest number that works: after a change of the member count the call that
    // notices it and the next four read nothing, so the sixth is the first to take in the other
    // slots.
    for (int i = 0; i < 6; ++i) vnet_UpdateData();
  }
  // A client's view of crafted host words in slot 0.
  DicerPort& ClientReads(std::uint32_t a, std::uint32_t b, int mode = kModeTrial) {
    // The mode code is preset because the meaning of some bits depends on it: bit 7 of word B is
    // the TRIAL rule or the closed WARS room, and the colour bits are not used in WARS. A mode
    // code carried in word A replaces the preset one.
    DicerPort& port = Open(kNetClient);
    dicerNet.linkModeCode = mode;
    port.Words(0, a, b);
    Settle();
    return port;
  }
};

using Link = NetFixture;

TEST_F(Link, HostOpensItsRoomWithTheGamesIdentityAndInfoRecord) {
  modeKind = kModeTrial;
  // Set before Open, because the room record is built while the link is opened. With the rule at
  // 1, TRIAL is announced as 4 instead of its own mode kind, which is how the search screen can
  // tell the two rules apart.
  dicerNet.netRule = 1;
  DicerPort& port = Open(kNetHost);
  EXPECT_STREQ(port.group, "VORNDC");
  EXPECT_STREQ(port.product, "QRTZ40031");
  EXPECT_STREQ(reinterpret_cast<const char*>(port.room.bytes), "HOSTNAME");
  EXPECT_EQ(vnetLe32(port.room.bytes + 36), 4) << "TRIAL LIMITED is announced as play mode 4";
  EXPECT_EQ(vnetLe32(port.room.bytes + 40), 1);
  EXPECT_EQ(vnetLe32(port.room.bytes + 44), 2);
  // One block of 8 bytes from offset 4 covers just the two words, so the first four bytes of a
  // member block and those after byte 11 are not part of the exchange.
  ASSERT_EQ(port.syncBlocks.size(), 1u);
  EXPECT_EQ(port.syncBlocks[0].offset, 4);
  EXPECT_EQ(port.syncBlocks[0].size, 8);
  EXPECT_EQ(port.recordCount, kNetPlayers);
  EXPECT_EQ(port.helloInterval, 3000000);
  EXPECT_EQ(port.lossLimit, 90);
}

// Every field a host writes reaches a client as it was set.
TEST_F(Link, EveryFieldOfBothWordsTravelsFromHostToClient) {
  // Both modes are run because the same bits are read differently: bit 7 goes to netRule or
  // warsRoomClosed, the speed cap is taken in TRIAL only, and the colour is replaced by the player
  // index in WARS.
  for (const int mode : {int(kModeTrial), int(kModeWars)}) {
    SCOPED_TRACE(mode);
    NetReset();
    DicerPort& port = Open(kNetHost);
    modeKind = mode;
    // A reference to the global, so it stays valid over the NetReset further down. The
    // expectations at the end therefore see what the client received and not the values set here.
    DicerNet& n = dicerNet;
    n.linkModeCode = mode;
    n.partnerConfirmed = 1;
    // The seed has its top bit set on purpose. It travels in the upper 16 bits of word A and has
    // to come back as 0xBEEF, not as a negative number from a sign extension.
    n.lan_seed = 0xBEEF;
    n.netRule = 1;
    n.warsRoomClosed = 1;
    n.warsPlayerCount = 5;
    n.warsStartRequested = 1;
    n.warsLinked = 4;
    n.trialSpeedCap[0] = 2;
    NetPlayer& p = n.players[0];
    // The values sit at the edges of their packing. Square counts are sent as the count minus
    // three, so 6 becomes 3 in two bits, and panelSlide has seven bits, where -1 becomes 127 and
    // must be turned back on reading.
    p.colourSwitch = 2, p.panelSlide = -1, p.playerColour = 3, p.speedCopy = 4, p.squareCount = 6;
    p.dropHeight = 40, p.landingState = 2;
    vnet_UpdateData();
    // Ordinary exchanges leave bit 23 clear, and a reader takes dropHeight and landingState only
    // under that bit. The round's start must therefore be marked before the block is copied, or
    // the two fields would not arrive.
    vnet_setinitgame();
    EXPECT_EQ((port.B(0) >> 8) & 127, 127u) << "panelSlide -1 goes out as 127";
    EXPECT_EQ(port.A(0) & 7, 7u);

    // The same partner, now read by a client that knows nothing yet.
    std::uint8_t hostBlock[32];
    // The host's block is saved before the roles are swapped and is put back just before the
    // client reads, so whatever the reset and the change of role do to the slots, the client gets
    // the host's bytes.
    std::memcpy(hostBlock, port.blocks5[0], 32);
    vnetPort* kept = dicerNet.link.port;
    // The port is taken out of the link while NetReset clears it and is put back afterwards, so
    // the same partner serves the client side and no second port is needed.
    dicerNet.link.port = nullptr;
    NetReset();
    dicerNet.link.port = kept;
    linkActive = 1;
    netRole = kNetClient;
    port.myIndex = 1;
    std::memcpy(port.blocks5[0], hostBlock, 32);
    Settle();
    EXPECT_EQ(n.lan_my, 1);
    EXPECT_EQ(n.linkModeCode, mode);
    EXPECT_EQ(n.partnerConfirmed, 1);
    EXPECT_EQ(n.lan_seed, 0xBEEF);
    // One bit serves two fields. The field that belongs to the received mode becomes 1, and the
    // other must keep the 0 that the reset gave it.
    EXPECT_EQ(mode == kModeWars ? n.warsRoomClosed : n.netRule, 1) << "bit 7 by the received mode code";
    EXPECT_EQ(mode == kModeWars ? n.netRule : n.warsRoomClosed, 0);
    EXPECT_EQ(n.warsPlayerCount, 5);
    EXPECT_EQ(n.warsStartRequested, 1);
    EXPECT_EQ(n.warsLinked, 4);
    EXPECT_EQ(n.trialSpeedCap[0], mode == kModeTrial ? 2 : 0);
    const NetPlayer& r = n.players[0];
    EXPECT_EQ(r.present, 1);
    EXPECT_EQ(r.colourSwitch, 2);
    EXPECT_EQ(r.panelSlide, -1);
    EXPECT_EQ(r.playerColour, mode == kModeWars ? 0 : 3) << "in WARS the colour read is the player index";
    EXPECT_EQ(r.speedCopy, 4);
    EXPECT_EQ(r.squareCount, 6);
    EXPECT_EQ(r.dropHeight, 40);
    EXPECT_EQ(r.landingState, 2);
    vnet_Terminate(dicerNet.link);
  }
}

// The host's slot is left all zero, so nothing is read from it and the own values stay as set. The
// seed and the mode code are set to nonzero values, which makes it visible that a client leaves
// their bits at zero.
TEST_F(Link, ClientWritesItsOwnFieldsButNeverTheHosts) {
  DicerPort& port = Open(kNetClient);
  dicerNet.lan_seed = 0x1234;
  dicerNet.linkModeCode = kModeWars;
  dicerNet.players[1].playerColour = 2;
  dicerNet.ownLeaveMark = 1;
  Settle();
  EXPECT_EQ(port.A(1) & 7, 7u);
  EXPECT_EQ(port.A(1) >> 16, 0u) << "the seed is a host field";
  EXPECT_EQ((port.A(1) >> 3) & 3, 0u);
  // The colour stored for player 1 is 2, but in WARS the top three bits carry the writer's index,
  // here 1.
  EXPECT_EQ(port.B(1) >> 29, 1u) << "WARS sends the writer's index as its colour";
  EXPECT_TRUE(port.B(1) & kBit24);
  EXPECT_TRUE(port.B(1) & kBit26);
}

TEST_F(Link, SlotWithoutTheValidityBitsChangesNothing) {
  // A slot counts only when its lowest three bits are all set. 0 has none, 3 lacks bit 2 and 6
  // lacks bit 0, so a check of a single bit or for a nonzero value would let one of them through.
  for (const std::uint32_t low : {0u, 3u, 6u}) {
    NetReset();
    // The other fields are filled with nonzero values and both gate bits are set, so a field that
    // leaked in from the invalid slot would show up in the expectations.
    ClientReads(low | (0xBEEFu << 16) | (1u << 5), kBit24 | kBit23 | (4u << 4));
    EXPECT_EQ(dicerNet.lan_seed, 0) << low;
    EXPECT_EQ(dicerNet.partnerConfirmed, 0);
    EXPECT_EQ(dicerNet.players[0].present, 0);
    EXPECT_EQ(dicerNet.players[0].speedCopy, 0);
    vnet_Terminate(dicerNet.link);
  }
}

TEST_F(Link, Bits24And23GateTheirFieldsButNotTheHostFields) {
  // Word A holds from the bottom: three validity bits, the mode code, the confirmation in bit 5,
  // the colour switch at 6, the drop height at 8, the squares minus three at 14 and the seed at
  // 16. Here that gives switch 2, height 40, six squares and seed 0x0101.
  const std::uint32_t a = 7 | (2u << 6) | (40u << 8) | (3u << 14) | (0x0101u << 16);
  // Word B starts with neither gate bit: landing state 1 in the low four bits, speed 4 at bit 4,
  // panel position 5 at bit 8 and colour 2 at bit 29.
  const std::uint32_t b = 1 | (4u << 4) | (5u << 8) | (2u << 29);
  ClientReads(a, b);
  const NetPlayer& p = dicerNet.players[0];
  EXPECT_EQ(dicerNet.lan_seed, 0x0101);
  EXPECT_EQ(p.present, 1);
  EXPECT_EQ(p.colourSwitch, 0);
  EXPECT_EQ(p.speedCopy, 0);
  EXPECT_EQ(p.panelSlide, 0);
  EXPECT_EQ(p.dropHeight, 0);
  // One exchange is enough from here on, because the member count no longer changes and
  // ClientReads has already waited out the pause.
  DicerPort::current->Words(0, a, b | kBit24);
  vnet_UpdateData();
  EXPECT_EQ(p.colourSwitch, 2);
  EXPECT_EQ(p.speedCopy, 4);
  EXPECT_EQ(p.panelSlide, 5);
  EXPECT_EQ(p.squareCount, 6);
  EXPECT_EQ(p.dropHeight, 0) << "bit 23 still clear";
  // Bit 23 comes without bit 24 this time. The height is taken all the same, so the two gates work
  // independently and bit 23 does not presuppose bit 24.
  DicerPort::current->Words(0, a, b | kBit23);
  vnet_UpdateData();
  EXPECT_EQ(p.dropHeight, 40);
  EXPECT_EQ(p.landingState, 1);
}

// Values a peer can send beyond what any menu offers land inside the tables they index.
TEST_F(Link, OutOfRangeFieldsAreClampedToWhatTheMenusAllow) {
  // Colour switch 3 and mode code 3 are the largest values their two bits hold. The mode code is
  // valid and means WARS, while the switch has no state 3.
  const std::uint32_t a = 7 | (3u << 6) | (3u << 3) | (0xFFFFu << 16);
  // Each field is filled with ones: landing state 15, speed 7, linked consoles 7 and colour 7.
  // Counts and levels are cut to their maximum, so 7 linked becomes 5, while values that name a
  // state fall back to 0.
  const std::uint32_t b = kBit24 | kBit23 | 15 | (7u << 4) | (7u << 20) | (7u << 29);
  ClientReads(a, b, kModeTrial);
  const NetPlayer& p = dicerNet.players[0];
  EXPECT_EQ(p.speedCopy, kMaxSpeedLevel);
  EXPECT_EQ(p.colourSwitch, 0) << "colour switch 3 is no state";
  EXPECT_EQ(p.landingState, 0) << "landing states above 2 are none";
  EXPECT_EQ(dicerNet.warsLinked, 5);
  EXPECT_EQ(dicerNet.linkModeCode, kModeWars);
  EXPECT_EQ(p.playerColour, 0) << "WARS: the index, not the sent 7";
  // Replaces mode code 3 by 1, which is TRIAL, and leaves the other bits alone. Two exchanges
  // follow because the colour's meaning depends on the mode, so the second one reads it with the
  // new code surely in force. The sent 7 then becomes kMaxColour.
  DicerPort::current->Words(0, (a & ~(3u << 3)) | (1u << 3), b);
  vnet_UpdateData();
  vnet_UpdateData();
  EXPECT_EQ(dicerNet.linkModeCode, kModeTrial);
  EXPECT_EQ(p.playerColour, kMaxColour);
}

// The index selects the own slot, so it is checked before any exchange. Six members are set to
// make the count itself no obstacle. Index 5 is one past the last slot, 0 belongs to the host and
// 4 is the last one a client may have.
TEST_F(Link, ClientIndexOutsideTheFiveSlotsExchangesNothing) {
  DicerPort& port = Open(kNetClient, 6);
  port.myIndex = 5;
  EXPECT_EQ(vnet_UpdateData(), 0);
  port.myIndex = 0;
  EXPECT_EQ(vnet_UpdateData(), 0) << "index 0 on a client: not taken in yet";
  port.myIndex = 4;
  EXPECT_EQ(vnet_UpdateData(), 1);
  EXPECT_EQ(dicerNet.lan_my, 4);
}

TEST_F(Link, NewPlayerCountAndLeaveMarkPauseTheReadsButNotTheOwnWrite) {
  DicerPort& port = ClientReads(7, kBit24 | (2u << 4));
  EXPECT_EQ(dicerNet.players[0].speedCopy, 2);
  // A third member: the call that sees it and four more read nothing.
  port.memberCount = 3;
  // Speed 3 is put in place together with the new count, so the old value 2 stays visible for as
  // long as the pause lasts and the sixth call shows 3.
  port.Words(0, 7, kBit24 | (3u << 4));
  for (int call = 1; call <= 5; ++call) {
    vnet_UpdateData();
    EXPECT_EQ(dicerNet.players[0].speedCopy, 2) << call;
  }
  vnet_UpdateData();
  EXPECT_EQ(dicerNet.players[0].speedCopy, 3);
  // A leave mark: the next 15 calls read nothing, while the own slot follows the own values.
  port.Words(0, 7, kBit24 | kBit26 | (3u << 4));
  vnet_UpdateData();
  // The leave mark is already gone from the slot, yet the reads stay off for 15 more calls. The
  // pause is therefore counted from the exchange that saw the mark and does not depend on the mark
  // staying set.
  port.Words(0, 7, kBit24 | (4u << 4));
  for (int call = 1; call <= 15; ++call) {
    // The own speed changes with each call and runs through 0 to 7, for example 0 again at call 8.
    // Each new value must be in the own slot after the same call, which proves that the write goes
    // on while the reads are paused.
    dicerNet.players[1].speedCopy = call & 7;
    vnet_UpdateData();
    EXPECT_EQ(dicerNet.players[0].speedCopy, 3) << call;
    EXPECT_EQ((port.B(1) >> 4) & 7, std::uint32_t(call & 7)) << call;
  }
  vnet_UpdateData();
  EXPECT_EQ(dicerNet.players[0].speedCopy, 4);
}

// The maximum is two consoles here, the host and one more. Table entry 0 is player 1 and stays,
// while entries 1 and 2 lie beyond it and are kicked. A kick is recorded by the last byte of the
// address given to Member, which is why these are distinct.
TEST_F(Link, HostKicksEveryConnectedMemberBeyondTheMaximum) {
  DicerPort& port = Open(kNetHost, 4);
  port.Member(0, "FIRST", 0x11);
  port.Member(1, "SECOND", 0x22);
  port.Member(2, "THIRD", 0x33);
  vnet_Update();
  EXPECT_EQ(port.kicks, (std::vector<int>{0x22, 0x33}));
  EXPECT_EQ(dicerNet.players[1].present, 1);
  EXPECT_STREQ(dicerNet.players[1].playerName, "FIRST");
  EXPECT_EQ(dicerNet.players[2].present, 0);
  EXPECT_EQ(port.helloA, 2);
}

// A lost connection is tolerated for 30 calls and reported by the 31st. Being joined again clears
// the count, so the loss after it starts from the beginning instead of being reported at once.
TEST_F(Link, CheckAliveHoldsThirtyCallsAfterTheLoss) {
  DicerPort& port = Open(kNetClient);
  port.joined = 0;
  for (int call = 1; call <= 30; ++call) EXPECT_EQ(vnet_CheckAlive(dicerNet.link), 1) << call;
  EXPECT_EQ(vnet_CheckAlive(dicerNet.link), 0);
  port.joined = 1;
  EXPECT_EQ(vnet_CheckAlive(dicerNet.link), 1);
  port.joined = 0;
  EXPECT_EQ(vnet_CheckAlive(dicerNet.link), 1) << "a rejoin starts the count again";
}

TEST_F(Link, WarsClientSettingsEndWaitsForTheHostAndIsKeptUntilTheGameEnds) {
  modeKind = kModeWars;
  DicerPort& port = Open(kNetClient);
  // No exchange has run yet that would take in the own index, and the settings end is written into
  // the slot it names.
  dicerNet.lan_my = 1;
  EXPECT_EQ(vnet_setsetteiend(), 0);
  EXPECT_FALSE(port.B(1) & kBit25);
  // The client may mark its settings end only after the host's mark is in slot 0. Until then the
  // call returns 0 and leaves bit 25 clear, so the caller has to try again.
  port.Words(0, 7, kBit25);
  EXPECT_EQ(vnet_setsetteiend(), 1);
  EXPECT_TRUE(port.B(1) & kBit25);
  // The own word is rebuilt by each exchange, so a bit set once in the block would be lost at the
  // next one. The mark survives because it is also kept in dicerNet.
  for (int i = 0; i < 8; ++i) vnet_UpdateData();
  EXPECT_TRUE(port.B(1) & kBit25) << "every later write keeps the mark";
  EXPECT_EQ(vnet_checksetteiend(0), 1);
  EXPECT_EQ(vnet_checksetteiend(2), 1);
  // The draw is done once to learn the result, then the generator is seeded again so that
  // vnet_GameEnd makes the same draw. The mask fits the 16 bits in which the seed travels.
  RandomSeed(77);
  const int expected = RandomInt(1000000000) & 0xFFFF;
  RandomSeed(77);
  // With -1 in place a seed that was not redrawn would be noticed. The result is compared before
  // the next exchange, since a valid host slot would bring in the host's seed.
  dicerNet.lan_seed = -1;
  vnet_GameEnd();
  EXPECT_EQ(dicerNet.lan_seed, expected);
  vnet_UpdateData();
  EXPECT_FALSE(port.B(1) & kBit25);
  // The host's slot still carries bit 25 at this point and just the own mark has gone, which is
  // enough to turn the answer back to 0.
  EXPECT_EQ(vnet_checksetteiend(2), 0);
}

TEST_F(Link, SettingsEndMarkIsDroppedByTheWaysOutOfTheLink) {
  Open(kNetHost);
  vnet_setsetteiend();
  // Asking for the way back to the menu does not end the link, so the mark can be set again below
  // and the second way out tested on the same port.
  NetErrorReturn();
  EXPECT_EQ(dicerNet.settingsEndKept, 0);
  vnet_setsetteiend();
  // The panel is put in mid-slide so that the expectations below can tell a cleared panel from one
  // that was never moved.
  trialFlow.panelSlide[1] = 9, trialFlow.panelDirection[1] = -1;
  DicerPort::current->disconnectAfter = 1;
  endTuusin();
  EXPECT_EQ(dicerNet.settingsEndKept, 0);
  EXPECT_EQ(linkActive, 0);
  EXPECT_EQ(trialFlow.panelSlide[1], 0) << "the link's end leaves the panels at rest";
  EXPECT_EQ(trialFlow.panelDirection[1], 0);
}

TEST_F(Link, LockStepPadsComeFromTheEngineAfterTheSilentFrames) {
  Open(kNetHost);
  lockStepFlag = 1;
  // The record lists the held keys first, then the newly pressed ones. In the last field the low
  // byte is the X axis and the high byte Y, so 0x3412 gives X 0x12 and Y 0x34.
  dicerNet.padRecords[1] = {kPadLeft, kPadCircle, 0, 0, 0x3412};
  const vlibPadPublished local{kPadUp, kPadUp, 0, 0, 0};
  // Frame 10 is the last silent one: the engine's record is already filled but must not reach the
  // players yet. At frame 11 the same record comes through.
  playFrames = 10;
  NetPadStep(&local);
  EXPECT_EQ(playerPads[1].held, 0u);
  EXPECT_EQ(playerPads[0].held, 0u) << "the local pad is the engine's business in lock-step";
  playFrames = 11;
  NetPadStep(&local);
  EXPECT_EQ(playerPads[1].held, kPadLeft);
  EXPECT_EQ(playerPads[1].pressed, kPadCircle);
  EXPECT_EQ(playerPads[1].analogX, 0x12);
  EXPECT_EQ(playerPads[1].analogY, 0x34);
  // Out of lock-step the local pad goes straight to player 0, and player 1's pad is emptied so
  // that no key of the finished round stays held.
  lockStepFlag = 0;
  NetPadStep(&local);
  EXPECT_EQ(playerPads[0].held, kPadUp);
  EXPECT_EQ(playerPads[1].held, 0u);
}

TEST(LinkKeys, HeldLeftRepeatsAtOnceAfter21ThenEvery13Calls) {
  playerPads[0] = PlayerPad{};
  // The repeat counter lives on between calls and tests. A call with an empty pad clears it, so
  // that the first call with LEFT counts as a new press.
  MenuKeyRepeatH();
  playerPads[0].held = kPadLeft;
  std::vector<int> calls;
  for (int call = 1; call <= 50; ++call)
    if (MenuKeyRepeatH() != kMenuKeyNone) calls.push_back(call);
  // The first call answers at once, the next answer comes 21 calls later at 22, then one each 13
  // calls: 35 and 48. The following one would be at 61, beyond the loop.
  EXPECT_EQ(calls, (std::vector<int>{1, 22, 35, 48}));
  playerPads[0] = PlayerPad{};
  MenuKeyRepeatH();
}

// The control's error paths draw their message frames: they run on a console.
using LinkControl = NetFixture;

TEST_F(LinkControl, ErrorMessageIsBlankFor31FramesThenShowsItsText) {
  dicer_test::OnConsole([&] {
    Open(kNetHost);
    // The message is emptied first, so that the blank frames can be told from a text left by
    // something earlier.
    MessageSet("", "");
    NetErrorMessage(kMsgLinkError);
    const std::vector<std::string>& lines = DicerPort::current->lowerLine;
    ASSERT_EQ(lines.size(), 180u);
    // The comparison works both ways: frames 0 to 30 must not show the text and frames 31 to 179
    // must, which makes 31 blank frames and 149 with the message.
    for (int frame = 0; frame < 180; ++frame) EXPECT_EQ(lines[frame] == kMsgLinkError, frame >= 31) << frame;
  });
}

TEST_F(LinkControl, OnlyThirtyOneWrongPlayerCountsInARowEndTheLink) {
  dicer_test::OnConsole([&] {
    DicerPort& port = Open(kNetHost);
    // A present player 1 means that two consoles are expected. A member count of 1 is then a wrong
    // count, and one check with the right count puts the error counter back to zero.
    dicerNet.players[1].present = 1;
    port.memberCount = 1;
    for (int check = 1; check <= 30; ++check) ASSERT_EQ(NetCheckStatus(), 1) << check;
    port.memberCount = 2;
    EXPECT_EQ(NetCheckStatus(), 1);
    port.memberCount = 1;
    // Thirty more wrong counts are accepted after the good one, although 60 have then been seen in
    // total. Just an unbroken run of 31 ends the link, on its last check.
    for (int check = 1; check <= 30; ++check) ASSERT_EQ(NetCheckStatus(), 1) << check;
    EXPECT_EQ(NetCheckStatus(), 0);
    EXPECT_EQ(linkActive, 0);
    EXPECT_EQ(nextModeKind, kModeMenu);
  });
}

TEST_F(LinkControl, WarsClientReportsAnotherClientsLeaveOnlyOnceTheRoomIsClosed) {
  dicer_test::OnConsole([&] {
    modeKind = kModeWars;
    Open(kNetClient, 3);
    dicerNet.memberMaximum = 3;
    // The own index is 1, so player 2 is another client. Its leave matters only once the room is
    // closed, because until then the host can still fill the place.
    dicerNet.players[2].leaveMark = 1;
    EXPECT_EQ(NetCheckStatus(), 1);
    dicerNet.warsRoomClosed = 1;
    EXPECT_EQ(NetCheckStatus(), 0);
    EXPECT_EQ(nextModeKind, kModeTitle);
    EXPECT_EQ(titleStepWord, 0);

    // The first half has ended its link, so a new one is opened on cleared state. The room counts
    // as open again here, and the host's mark is reported all the same.
    NetReset();
    Open(kNetClient, 3);
    dicerNet.memberMaximum = 3;
    dicerNet.players[0].leaveMark = 1;
    EXPECT_EQ(NetCheckStatus(), 0) << "the host's leave is reported at once";
  });
}

// A refused client is told why: a full room, a room the host had already decided (the join
// failed), or a kick. A kick before the host let it in is a refused join: its menu says so for 90
// checks before the link ends; once it was let in, a kick ends the link at once.
TEST_F(LinkControl, ClientFaultsEndTheLinkWithTheirMessage) {
  struct Case {
    int refused, notAdmitted, kicked, confirmed;
    int checks;  // the check that ends the link
    const char* message;
  } const cases[] = {{1, 0, 0, 0, 1, kMsgRoomFull},
                     {0, 1, 0, 0, 1, kMsgJoinFailed},
                     {1, 1, 0, 0, 1, kMsgRoomFull},
                     {0, 0, 1, 1, 1, kMsgKicked},
                     {0, 0, 1, 0, 90, kMsgKicked}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.refused << c.notAdmitted << c.kicked << c.confirmed);
    dicer_test::OnConsole([&] {
      dicer_test::ResetShell();
      // Each case needs a fresh state and a fresh port, because the case before it has ended its
      // link and left a mode request behind.
      NetReset();
      DicerPort& port = Open(kNetClient);
      dicerNet.partnerConfirmed = c.confirmed;
      port.refused = c.refused;
      port.notAdmitted = c.notAdmitted;
      port.kicked = c.kicked;
      // For a kick before the confirmation this runs 89 times: the link still counts as good and
      // the menu's own text is replaced by the refusal. Check 90 then ends the link. In the other
      // cases the loop does not run at all.
      for (int check = 1; check < c.checks; ++check) {
        ASSERT_EQ(NetCheckStatus(), 1) << check;
        EXPECT_STREQ(NetClientNotice(kMsgWaitPermit, 0), kMsgRefused) << check;
      }
      EXPECT_EQ(NetCheckStatus(), 0);
      EXPECT_STREQ(messageLower.text, c.message) << "the message shown as the link ended";
      EXPECT_EQ(linkActive, 0);
      EXPECT_EQ(nextModeKind, kModeTitle);
      // NetClientNotice is given the text the menu would show and returns either that or the
      // notice in its place. With the link gone the menu's text must come back unchanged.
      EXPECT_STREQ(NetClientNotice(kMsgWaitPermit, 0), kMsgWaitPermit) << "the notice goes with the link";
    });
  }
}

// A round broken off from the pause menu leaves the client's menu saying so until its player
// presses a button; the host's menu says nothing of it, and a new link starts without it.
TEST_F(LinkControl, BrokenOffRoundIsNoticedOnTheClientUntilAPress) {
  for (const int role : {kNetHost, kNetClient}) {
    SCOPED_TRACE(role);
    dicer_test::OnConsole([&] {
      dicer_test::ResetShell();
      NetReset();
      Open(role);
      // Set so that breaking the round off has a lock-step to end, which the next expectation
      // checks for both roles.
      lockStepFlag = 1;
      NetRoundBrokenOff();
      EXPECT_EQ(lockStepFlag, 0);
      const char* expected = role == kNetClient ? kMsgInterrupted : kMsgGoOn;
      EXPECT_STREQ(NetClientNotice(kMsgGoOn, 0), expected);
      EXPECT_STREQ(NetClientNotice(kMsgGoOn, 0), expected) << "it stays";
      EXPECT_STREQ(NetClientNotice(kMsgGoOn, kPadDown), kMsgGoOn) << "a press has read it";
      // The notice is raised a second time and this time no button is pressed, so it can only have
      // been cleared by the end of the link.
      NetRoundBrokenOff();
      endTuusin();
      EXPECT_STREQ(NetClientNotice(kMsgGoOn, 0), kMsgGoOn) << "cleared with the link";
    });
  }
}

TEST_F(LinkControl, FailedStartLeavesTheLinkActiveAndEndTuusinEndsIt) {
  dicer_test::OnConsole([&] {
    netRole = kNetHost;
    // Replaces the fixture's factory for this test by one whose ports fail to connect. TearDown
    // installs the regular factory again.
    vnetNewPort = [] {
      auto* port = new DicerPort;
      port->connectResult = -1;
      return static_cast<vnetPort*>(port);
    };
    // A failed start returns 0 and clears linkSetup, but linkActive stays 1 and the port still
    // exists. The caller therefore has to call endTuusin after a failure as well, which deletes
    // the port.
    EXPECT_EQ(initTuusin(1), 0);
    EXPECT_EQ(linkActive, 1);
    EXPECT_EQ(linkSetup, 0);
    endTuusin();
    EXPECT_EQ(linkActive, 0);
    EXPECT_EQ(dicerNet.link.port, nullptr);
  });
}

TEST_F(LinkControl, ErrorReturnGoesToTheMenuOfTheRole) {
  struct Case {
    int role, launch, started, pending;
  };
  // A host returns to the main menu and a client to the title. After a start from the launcher the
  // exit takes the place of the menu, while the menu remains as the requested mode.
  for (const Case c : {Case{kNetHost, 0, kModeMenu, -1}, Case{kNetClient, 0, kModeTitle, -1},
                       Case{kNetHost, 2, kModeExit, kModeMenu}}) {
    dicer_test::ResetShell();
    netRole = c.role;
    launchMode = c.launch;
    // Preset to 1 to show who clears it: the client goes back to the first step of the title, and
    // for the host the value must stay as it was.
    titleStepWord = 1;
    lockStepFlag = 1;
    NetErrorReturn();
    EXPECT_EQ(nextModeKind, c.started) << c.role << " " << c.launch;
    EXPECT_EQ(requestedModeKind, c.pending) << "the exit wins; the menu request stays pending";
    EXPECT_EQ(titleStepWord, c.role == kNetClient ? 0 : 1);
    EXPECT_EQ(lockStepFlag, 0);
  }
  launchMode = 0;
}

TEST_F(LinkControl, TrialResultCheckEndsTheLinkWithoutAModeRequest) {
  dicer_test::OnConsole([&] {
    Open(kNetClient);
    dicerNet.players[0].leaveMark = 1;
    // The check ends the link and sets trialLinkCancel but chooses no mode, so the result screen
    // stays up. The result menu reads the flag later and leaves from there.
    TRnetCancelCheck();
    EXPECT_EQ(trialLinkCancel, 1);
    EXPECT_EQ(linkActive, 0);
    EXPECT_EQ(requestedModeKind, -1);
    EXPECT_EQ(gameState, kStatePlay);
  });
}

// TRIAL between two consoles against the scripted partner: the host's rule, room and answer to the
// joined player, the client's wait for it, and the hand-shakes before the first lock-step frame.
class TrialLink : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    trialFlow = TrialFlow{};
    trialFlow.speedCap[0] = trialFlow.speedCap[1] = 0;  // every speed open to both players
  }
  // One step of the linked home screen, its input read.
  static void Step(std::uint32_t pressed = 0) {
    // Each step starts with the frame count well past the slide-in, where the screen does not take
    // input yet. Tests that watch the slide itself have to set the count on their own.
    trialFlow.subScreenFrames = 40;
    TrialLinkMenuStep(pressed);
  }
  static std::string Lower() { return messageLower.text; }
  static constexpr std::uint32_t kHostWordA = 7u | (std::uint32_t(kModeTrial) << 3);
  // A host with its room open and the player who joined in it.
  DicerPort& HostWithMember() {
    netRole = kNetHost;
    // The order matters: the menu starts on the rule choice with no port, and CIRCLE on a rule
    // opens the room. The port can be looked up only after that. The member is then put into the
    // table and vnet_Update takes it in as player 1.
    TrialLinkMenuInit();
    trialFlow.subScreenFrames = 27;
    TrialLinkMenuStep(kPadDown);
    TrialLinkMenuStep(kPadCircle);
    DicerPort& port = *DicerPort::current;
    port.memberCount = 2;
    port.Member(0, "GUEST", 7);
    vnet_Update();
    return port;
  }
};

TEST_F(TrialLink, HostChoosesTheRuleOpensItsRoomAndAcceptsTheJoinedPlayer) {
  netRole = kNetHost;
  TrialLinkMenuInit();
  EXPECT_EQ(trialLink.hostPhase, 1);
  EXPECT_EQ(DicerPort::current, nullptr) << "no room before the rule is chosen";
  trialFlow.subScreenFrames = 27;
  TrialLinkMenuStep(kPadUp);
  EXPECT_EQ(trialFlow.homeCursor, kTrialCursorExit) << "up from STANDARD is EXIT";
  TrialLinkMenuStep(kPadUp);
  EXPECT_EQ(trialFlow.homeCursor, kTrialCursorLimited);
  TrialLinkMenuStep(kPadCircle);
  // Choosing the rule has to have created the port. The test stops here if it did not, since the
  // next line dereferences it.
  ASSERT_NE(DicerPort::current, nullptr);
  DicerPort& port = *DicerPort::current;
  EXPECT_EQ(vnetLe32(port.room.bytes + 36), 4) << "LIMITED is announced";
  EXPECT_EQ(dicerNet.linkModeCode, kModeTrial);
  // The last character is written as a literal of its own because a hexadecimal escape takes in
  // all hex digits that follow it. Joined to the escape before it, the B would become part of its
  // value.
  EXPECT_EQ(Lower(), "\x91\xbc\x82\xa9\x82\xe7\x82\xcc\x8eQ\x89\xc1\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B");

  port.memberCount = 2;
  port.Member(0, "GUEST", 7);
  vnet_Update();
  Step();
  EXPECT_EQ(Lower(), "\x8eQ\x89\xc1\x8e\xd2\x82\xf0\x8b\x91\x94\xdb\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B")
      << "the cursor starts on refuse";
  Step(kPadDown);
  // A further step without input is needed, because the message line is checked for the cursor's
  // new row after the frame that moved it.
  Step();
  EXPECT_EQ(Lower(), "<I0>\x83{\x83^\x83\x93\x82\xc5\x8e\x9f\x82\xc9\x90i\x82\xdd\x82\xdc\x82\xb7\x81" "B");
  EXPECT_EQ(dicerNet.partnerConfirmed, 0);
  Step(kPadCircle);
  // Accepting sets the flag on the host alone at first. The client learns of it through bit 5 of
  // word A, so the exchange below has to run before the bit can be seen in the block.
  EXPECT_EQ(dicerNet.partnerConfirmed, 1);
  vnet_UpdateData();
  EXPECT_TRUE(port.A(0) & (1u << 5)) << "the acceptance travels in the host's word A";
  EXPECT_TRUE(port.B(0) & (1u << 7)) << "and the rule in word B";

  Step();
  EXPECT_TRUE(trialFlow.startConfirm);
  EXPECT_EQ(trialFlow.rule, kRuleLimited);
  Step(kPadCircle);
  EXPECT_EQ(gameState, kStateRoundStart);
  EXPECT_EQ(trialLink.startRequested, 1);
}

TEST_F(TrialLink, HostRefusingTheJoinedPlayerAsksThenKicksItAndWaitsAgain) {
  DicerPort& port = HostWithMember();
  // The choice starts on refuse and the dialog on no. Two presses of CIRCLE in a row therefore
  // open and close the dialog and kick nobody.
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.kickDialogState, 1) << "refuse opens the kick dialog first";
  EXPECT_TRUE(port.kicks.empty());
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.kickDialogState, 0) << "circle on no closes it";
  EXPECT_TRUE(port.kicks.empty());
  Step(kPadCircle);
  Step(kPadRight);
  EXPECT_EQ(dicerNet.players[1].kickAnswer, 1);
  // CROSS clears the answer as well as closing the dialog. Without that, a dialog opened again
  // would start on yes, and one press of CIRCLE would kick the player.
  Step(kPadCross);
  EXPECT_EQ(dicerNet.players[1].kickAnswer, 0) << "cross takes the yes back";
  EXPECT_EQ(dicerNet.kickDialogState, 0);
  EXPECT_EQ(dicerNet.players[1].present, 1);
  Step(kPadCircle);
  for (int f = 0; f < kTrialWindowFrames; ++f) Step();
  EXPECT_EQ(trialLink.kickSlide, kTrialWindowFrames) << "the dialog slides in";
  EXPECT_EQ(trialLink.choiceSlide, 0) << "and the choice out";
  // LEFT chooses yes just as RIGHT did above. The following CIRCLE kicks the member by the address
  // value 7 it joined with and clears its presence without waiting for the next vnet_Update.
  Step(kPadLeft);
  Step(kPadCircle);
  EXPECT_EQ(port.kicks, std::vector<int>{7});
  EXPECT_EQ(dicerNet.players[1].present, 0);
  EXPECT_EQ(dicerNet.partnerConfirmed, 0);
  vnet_Update();
  Step();
  EXPECT_EQ(Lower(), "\x91\xbc\x82\xa9\x82\xe7\x82\xcc\x8eQ\x89\xc1\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B");
  EXPECT_EQ(dicerNet.players[1].present, 0) << "the layer dropped the member";
}

TEST_F(TrialLink, AJoinedPlayerWhoLeavesClosesTheKickDialog) {
  DicerPort& port = HostWithMember();
  Step(kPadCircle);
  ASSERT_EQ(dicerNet.kickDialogState, 1);
  // The last argument of 0 marks the table entry as no longer connected. CIRCLE comes in the very
  // next step, so the dialog must notice the absence before it handles the key.
  port.Member(0, "GUEST", 7, 0);
  vnet_Update();
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.kickDialogState, 0);
  EXPECT_EQ(dicerNet.players[1].present, 0);
  EXPECT_TRUE(port.kicks.empty()) << "nobody is kicked who has gone";
}

TEST_F(TrialLink, ClientWaitsForPermissionTakesTheHostsRuleAndRaisesItsSpeedWithLeft) {
  // The host's words carry its mode and rule but not bit 5, so the client has no permission yet
  // and its CIRCLE must not start a round.
  DicerPort& port = ClientReads(kHostWordA, (1u << 7) | kBit24);
  TrialLinkMenuInit();
  Step(kPadCircle);
  EXPECT_EQ(Lower(), "\x83Q\x81[\x83\x80\x8eQ\x89\xc1\x8b\x96\x89\xc2\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B");
  EXPECT_NE(gameState, kStateRoundStart) << "no start before the host's answer";
  // The same words with the confirmation in bit 5 and speed 3 added. Settle lets the exchange take
  // them in before the menu looks at them.
  port.Words(0, kHostWordA | (1u << 5), (1u << 7) | kBit24 | (3u << 4));
  Settle();
  Step();
  EXPECT_TRUE(trialFlow.startConfirm);
  EXPECT_EQ(trialFlow.rule, kRuleLimited);
  EXPECT_EQ(trialFlow.homeCursor, kTrialCursorLimited);
  EXPECT_EQ(trialFlow.speedLevel[0], 3) << "the host's speed comes in";
  // The client is player 2, whose panel is mirrored, so LEFT raises and RIGHT lowers. One LEFT
  // gives 3 and two RIGHTs bring it down to 1.
  Step(kPadLeft);
  EXPECT_EQ(trialFlow.speedLevel[1], 3);
  Step(kPadRight);
  Step(kPadRight);
  EXPECT_EQ(trialFlow.speedLevel[1], 1);
  Settle();
  EXPECT_EQ((port.B(1) >> 4) & 7, 1u) << "its own speed goes out";
}

TEST_F(TrialLink, RoundStartIsTriedEachFrameUntilThePartnerIsInItsSettingsPhase) {
  DicerPort& port = HostWithMember();
  dicerNet.partnerConfirmed = 1;
  dicerNet.netRule = kRuleLimited;
  trialLink.startRequested = 1;
  // Slot 1 does not show the settings phase yet, so the call returns false, publishes nothing and
  // can be repeated in the next frame. It neither marks a leave nor drops the start request.
  EXPECT_FALSE(TrialLinkRoundStart(0));
  EXPECT_FALSE(TrialLinkRoundStart(0)) << "still no partner in its settings phase: the next frame tries again";
  EXPECT_FALSE(port.B(0) & kBit23);
  EXPECT_EQ(dicerNet.ownLeaveMark, 0);
  // A valid slot with bit 24 is what the host waits for. After it has been read, the same call
  // succeeds, marks the round's start with bit 23 and uses up the request.
  port.Words(1, 7u, kBit24);
  Settle();
  ASSERT_TRUE(TrialLinkRoundStart(0));
  EXPECT_TRUE(port.B(0) & kBit23) << "the round's start is marked";
  EXPECT_EQ(trialFlow.rule, kRuleLimited);
  EXPECT_EQ(trialLink.startRequested, 0);
}

TEST_F(TrialLink, CrossBeforeTheLockStepLeavesWithTheLeaveMark) {
  struct Case {
    int role;
    bool countdown;  // else the round start
    int mode;
  };
  for (const Case c : {Case{kNetHost, false, kModeMenu}, Case{kNetHost, true, kModeMenu}, Case{kNetClient, false, kModeTitle},
                       Case{kNetClient, true, kModeTitle}}) {
    dicer_test::ResetShell();
    // Cleared by hand so that each case has to set the mark itself and cannot pass on the one left
    // by the case before it.
    dicerNet.ownLeaveMark = 0;
    netRole = c.role;
    modeKind = kModeTrial;
    // No link has been opened here, so both functions must handle CROSS before they need anything
    // from a port.
    EXPECT_FALSE(c.countdown ? TrialLinkReadyStep(kPadCross) : TrialLinkRoundStart(kPadCross));
    EXPECT_EQ(dicerNet.ownLeaveMark, 1) << c.role << " " << c.countdown;
    EXPECT_EQ(nextModeKind, c.mode) << c.role << " " << c.countdown;
  }
}

TEST_F(TrialLink, ReadyCountdownTakesThePartnersSpeedUntilTheLockStep) {
  DicerPort& port = HostWithMember();
  dicerNet.partnerConfirmed = 1;
  port.Words(1, 7u, kBit24 | (4u << 4));
  Settle();
  EXPECT_TRUE(TrialLinkReadyStep(0));
  EXPECT_EQ(trialFlow.speedLevel[1], 4);
  // Once the lock-step runs, both consoles compute the same game from the pads. A speed taken from
  // a late word would make them differ, so the 1 sent below must not replace the 4.
  lockStepFlag = 1;
  port.Words(1, 7u, kBit24 | (1u << 4));
  Settle();
  EXPECT_TRUE(TrialLinkReadyStep(0));
  EXPECT_EQ(trialFlow.speedLevel[1], 4) << "in lock-step the speeds are final";
  lockStepFlag = 0;
}

// Each console's speed cap is its own: the client keeps its cap as player 2's while it plays,
// both caps travel in bits 27-28 and each player's speed stays within its own cap.
TEST_F(TrialLink, EachPlayerKeepsItsOwnSpeedCap) {
  // A higher cap is a tighter limit: 1 allows levels up to 4, 3 allows levels up to 2 and 0 leaves
  // them all open.
  trialFlow.speedCap[0] = 1;  // the client's own: levels up to 4
  netRole = kNetClient;
  // The own cap is kept under index 0 outside the link. A client plays as player 2, so its cap
  // moves to index 1 and index 0 becomes free for the host's, which comes in with the words.
  TrialLinkModeStart();
  EXPECT_EQ(trialFlow.speedCap[1], 1);
  // The host: cap 3 (levels up to 2), speed level 4 in its words, which the client's cap would allow.
  DicerPort& port = ClientReads(kHostWordA | (1u << 5), (1u << 7) | kBit24 | (4u << 4) | (3u << 27));
  TrialLinkMenuInit();
  Step();
  EXPECT_EQ(trialFlow.speedCap[0], 3) << "the host's cap comes in";
  EXPECT_EQ(trialFlow.speedLevel[0], 2) << "the host's speed stays within the host's cap";
  // Four presses are more than are needed to reach the limit, so the level must stop at 4. That is
  // above the host's limit of 2, which shows that the client is not held to the host's cap.
  for (int i = 0; i < 4; ++i) Step(kPadLeft);
  EXPECT_EQ(trialFlow.speedLevel[1], 4) << "the client raises up to its own cap";
  Settle();
  EXPECT_EQ((port.B(1) >> 27) & 3, 1u) << "its own cap goes out";
  // Index 0 holds the host's 3 by now. Leaving has to put the client's own 1 back there, or the
  // console would keep the host's cap for games without a link.
  TrialLinkModeExit();
  EXPECT_EQ(trialFlow.speedCap[0], 1) << "leaving takes the own cap back";
}

// Before its settings end a console waits for the partner's characters (word B bit 15) and, on
// the client, for the host's published settings (bit 18); the host's own count once it sent them.
TEST_F(TrialLink, PlayWaitsForThePartnersCharactersAndTheHostsSettings) {
  struct Case {
    int role;
    std::uint32_t partnerB;
    bool ownMarks;  // this console's round start published and loaded
    bool waits;
  } const cases[] = {{kNetHost, kBit24, true, true},          {kNetHost, kBit24 | kBit15, false, true},
                     {kNetHost, kBit24 | kBit15, true, false}, {kNetClient, kBit24 | kBit15, true, true},
                     {kNetClient, kBit24 | kBit18, true, true}, {kNetClient, kBit24 | kBit15 | kBit18, true, false}};
  for (const Case& c : cases) {
    dicer_test::OnConsole([&] {
      SCOPED_TRACE(testing::Message() << c.role << " " << std::hex << c.partnerB << " " << c.ownMarks);
      dicer_test::ResetShell();
      NetReset();
      trialFlow = TrialFlow{};
      trialLink = TrialLinkWords{};
      const bool host = c.role == kNetHost;
      DicerPort& port = host ? HostWithMember() : ClientReads(kHostWordA | (1u << 5), c.partnerB);
      dicerNet.partnerConfirmed = 1;
      const int own = host ? 0 : 1;
      if (host) port.Words(1, 7u, c.partnerB);
      Settle();
      // The comma makes one statement of both calls, so the condition covers both: the settings
      // are published and the characters reported, or neither.
      if (c.ownMarks) vnet_trialsettei(), TrialLinkCharactersLoaded();
      // False in each case, because starting to play needs more than the partner shows here.
      // Whether the console is still waiting is read from bit 25 of its own word instead.
      EXPECT_FALSE(TrialLinkPlayStart());
      EXPECT_EQ((port.B(own) & kBit25) == 0, c.waits) << "the settings end is sent only after the marks";
      EXPECT_EQ((port.B(own) & kBit15) != 0, c.ownMarks) << "the own characters reported";
      // The link ends with its console, whose memory the next case starts again.
      port.disconnectAfter = 1;
      vnet_Terminate(dicerNet.link);
    });
  }
}

TEST_F(TrialLink, PlayStartsOnlyAfterBothSettingsEndsAndTheGameMode) {
  dicer_test::OnConsole([&] {
    DicerPort& port = HostWithMember();
    dicerNet.partnerConfirmed = 1;
    trialFlow.speedLevel[0] = 2;
    port.Words(1, 7u, kBit24 | kBit15 | (4u << 4));
    Settle();
    // The host publishes its settings first. The call below then sends the own settings end but
    // cannot go on, as the partner's word has no bit 25 yet.
    vnet_trialsettei();
    EXPECT_FALSE(TrialLinkPlayStart());
    EXPECT_TRUE(port.B(0) & kBit25) << "the own settings end is sent";
    EXPECT_EQ(lockStepFlag, 0);
    port.Words(1, 7u, kBit24 | kBit25 | kBit15 | (4u << 4));
    Settle();
    // Stands for the network having reached its game mode. The start takes gameReady back to 0
    // when it uses it, so the same signal cannot start a second round.
    port.inGame = 1;
    port.gameReady = 1;
    EXPECT_TRUE(TrialLinkPlayStart());
    EXPECT_EQ(lockStepFlag, 1);
    EXPECT_EQ(port.gameReady, 0);
    EXPECT_EQ(trialFlow.speedLevel[1], 4);
    EXPECT_EQ(walkers[1].speed, TrialSpeedOfLevel(4));
    EXPECT_EQ(walkers[0].speed, TrialSpeedOfLevel(2));
  });
}

TEST_F(TrialLink, AGameModeThatNeverComesEndsTheLinkAndReturnsToTheMenu) {
  dicer_test::OnConsole([&] {
    DicerPort& port = HostWithMember();
    dicerNet.partnerConfirmed = 1;
    port.Words(1, 7u, kBit24 | kBit25 | kBit15);
    Settle();
    vnet_trialsettei();
    // The counter is the static one, because the link's end deletes the port and its own count
    // would be gone with it.
    const int updates = DicerPort::allUpdates;
    EXPECT_FALSE(TrialLinkPlayStart());
    // The start wait (12 frames), the game-mode wait, then the error message's 180 frames; the
    // link's end deletes the port.
    EXPECT_GT(DicerPort::allUpdates - updates, 12 + kGameModeWaitFrames) << "the wait ran its frames";
    // The upper bound is the two waits plus the 180 frames of the message, with fewer than five
    // services to spare. A wait that started over would go past it.
    EXPECT_LT(DicerPort::allUpdates - updates, 12 + kGameModeWaitFrames + 180 + 5) << "and gave up after them";
    EXPECT_EQ(linkActive, 0);
    EXPECT_EQ(nextModeKind, kModeMenu);
  });
}

TEST_F(TrialLink, ResultMenuCircleGoesBackAndACancelledLinkLeaves) {
  DicerPort& port = HostWithMember();
  dicerNet.partnerConfirmed = 1;
  port.memberCount = 2;
  // CROSS has no effect in this menu and CIRCLE returns true without asking for a mode, so the
  // mode itself decides where to go back to.
  EXPECT_FALSE(TrialLinkResultMenu(kPadCross));
  EXPECT_TRUE(TrialLinkResultMenu(kPadCircle));
  EXPECT_EQ(requestedModeKind, -1);
  trialLinkCancel = 1;
  EXPECT_FALSE(TrialLinkResultMenu(0));
  EXPECT_EQ(nextModeKind, kModeMenu) << "the host goes back to the main menu";
  // The flag is a global and is taken back so that it does not cancel the link of a following
  // test.
  trialLinkCancel = 0;
}

// A frame of the linked TRIAL menu as the mode runs it, then an exchange of the words.
void TrialMenuFrame(std::uint32_t pressed = 0) {
  playerPads[0].pressed = pressed;
  modeRecords[kModeTrial].subMenu();
  // The key counts for this one frame and is cleared before the exchange, so calls that pass no
  // key run without input.
  playerPads[0].pressed = 0;
  vnet_UpdateData();
}

// The client slides its own panel (player 2's, on the right) from menu frame 26 and sends its
// position and colour; the host's panel and colour follow the host's words; the cursor on EXIT
// and the colour switch move only the own panel, and the switch never takes the host's colour.
TEST_F(TrialLink, EachConsoleSlidesItsOwnPanelAndShowsThePartnersFromItsWords) {
  TRinitMode();
  // Rule LIMITED in bit 7, the panel at position 11, which is fully in, and colour 2. The client
  // must show the host's panel there although its own has not begun to move.
  const std::uint32_t hostB = (1u << 7) | kBit24 | (11u << 8) | (2u << 29);
  DicerPort& port = ClientReads(kHostWordA | (1u << 5), hostB);
  trialFlow.colour[1] = 1;
  TrialLinkMenuInit();
  trialFlow.subScreenFrames = 0;
  // The own panel starts on frame 26 and moves one position per frame. It is at 0 after 25 frames
  // and at 1 after the next, and twelve more are enough to bring it to its end position.
  for (int f = 0; f < 25; ++f) TrialMenuFrame();
  EXPECT_EQ(trialFlow.panelSlide[1], 0) << "not before frame 26";
  EXPECT_EQ(trialFlow.panelSlide[0], kTrialPanelIn) << "the host's panel is where the host's word says";
  EXPECT_EQ(trialFlow.colour[0], 2) << "in the host's colour";
  TrialMenuFrame();
  EXPECT_EQ(trialFlow.panelSlide[1], 1);
  for (int f = 0; f < 12; ++f) TrialMenuFrame();
  EXPECT_EQ(trialFlow.panelSlide[1], kTrialPanelIn);
  EXPECT_EQ((port.B(1) >> 8) & 127, std::uint32_t(kTrialPanelIn)) << "its position goes out";
  EXPECT_EQ(port.B(1) >> 29, 1u) << "and its colour";

  // The mask clears the seven position bits and 4 is put in their place. The value is taken over
  // as it is, without sliding through the positions between.
  port.Words(0, kHostWordA | (1u << 5), (hostB & ~(127u << 8)) | (4u << 8));
  vnet_UpdateData();
  TrialMenuFrame(kPadUp);
  EXPECT_EQ(trialFlow.homeCursor, kTrialCursorExit);
  EXPECT_EQ(trialFlow.panelSlide[0], 4) << "the host's panel moves as its word does";
  for (int f = 0; f < 12; ++f) TrialMenuFrame();
  EXPECT_EQ(trialFlow.panelSlide[1], 0) << "on EXIT the own panel is out";
  EXPECT_EQ((port.B(1) >> 8) & 127, 0u);

  TrialMenuFrame(kPadDown);
  for (int f = 0; f < 12; ++f) TrialMenuFrame();
  ASSERT_EQ(trialFlow.panelSlide[1], kTrialPanelIn);
  TrialMenuFrame(kPadSelect);
  EXPECT_EQ(trialFlow.colourSwitch, 2);
  // A change of colour is a slide out, the new colour and a slide in. At one position per frame
  // that is about 22 frames, so 30 leave some to spare. The colour goes from 1 past 2, which the
  // host has, to 3.
  for (int f = 0; f < 30; ++f) TrialMenuFrame();
  EXPECT_EQ(trialFlow.colourSwitch, 0) << "out, the colour moved on, and back in";
  EXPECT_EQ(trialFlow.panelSlide[1], kTrialPanelIn);
  EXPECT_EQ(trialFlow.colour[1], 3) << "past the host's colour 2";
  EXPECT_EQ(trialFlow.colour[0], 2) << "the host's colour is the host's";
  EXPECT_EQ(port.B(1) >> 29, 3u);
}

// The host shows the joined player's panel where the client's word puts it; refused, the panel
// slides away over the next frames rather than vanishing.
TEST_F(TrialLink, TheHostFollowsTheClientsPanelAndSlidesItAwayWhenItKicksThePlayer) {
  TRinitMode();
  DicerPort& port = HostWithMember();
  port.Words(1, 7u, kBit24 | (11u << 8) | (3u << 29));
  Settle();
  // Ten frames are fewer than a slide of one position per frame would take. The panel is in
  // nevertheless, because it follows the client's word.
  for (int f = 0; f < 10; ++f) TrialMenuFrame();
  EXPECT_EQ(trialFlow.panelSlide[1], kTrialPanelIn);
  EXPECT_EQ(trialFlow.colour[1], 3);
  TrialMenuFrame(kPadCircle);
  ASSERT_EQ(dicerNet.kickDialogState, 1);
  TrialMenuFrame(kPadLeft);
  // The slot is made invalid before the kick, as a console that is leaving would leave it. From
  // here on the host has no position to follow and must move the panel by itself.
  port.Words(1, 0, 0);
  TrialMenuFrame(kPadCircle);
  ASSERT_EQ(port.kicks, std::vector<int>{7});
  // One frame later the panel must lie strictly between its two ends, which shows that it slides.
  // Twelve more frames bring it to 0.
  TrialMenuFrame();
  EXPECT_GT(trialFlow.panelSlide[1], 0) << "still on its way out";
  EXPECT_LT(trialFlow.panelSlide[1], kTrialPanelIn);
  for (int f = 0; f < 12; ++f) TrialMenuFrame();
  EXPECT_EQ(trialFlow.panelSlide[1], 0);
}

// BATTLE between two consoles against the scripted partner: the host's member window and kick
// dialog, each console setting only its own side, and the hand-shakes of the round start and the
// first lock-step frame.
class BattleLink : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    modeKind = kModeBattle;
    battleFlow = BattleFlow{};
    battleRights = BattleRights{};
    gameState = kStateSubMenu;
  }
  static void Step(std::uint32_t pressed = 0) {
    // Set before each step because a step may have moved the game on to another state. The menu
    // step is thus always run from the menu's own state.
    gameState = kStateSubMenu;
    BattleLinkMenuStep(pressed);
  }
  static std::string Lower() { return messageLower.text; }
  // The host as BATTLE starts: its room is open, nobody in it yet.
  static DicerPort& Hosting() {
    netRole = kNetHost;
    EXPECT_TRUE(BattleLinkModeStart());
    BattleLinkMenuInit();
    DicerPort& port = *DicerPort::current;
    port.memberCount = 2;
    return port;
  }
  static void Join(DicerPort& port, std::uint8_t mac) {
    port.Member(0, "GUEST", mac);
    vnet_Update();
  }
  // A host that let the joined player in, the partner's words in slot 1.
  static DicerPort& HostPlaying(std::uint32_t partnerA, std::uint32_t partnerB) {
    DicerPort& port = Hosting();
    Join(port, 7);
    dicerNet.partnerConfirmed = 1;
    port.Words(1, partnerA, partnerB);
    Settle();
    return port;
  }
  static constexpr std::uint32_t kHostA = 7u | (std::uint32_t(kModeBattle) << 3);
  static constexpr const char* kWaitJoin = "\x91\xbc\x82\xa9\x82\xe7\x82\xcc\x8eQ\x89\xc1\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B";
  static constexpr const char* kCanRefuse = "\x8eQ\x89\xc1\x8e\xd2\x82\xf0\x8b\x91\x94\xdb\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B";
  static constexpr const char* kGoOn = "<I0>\x83{\x83^\x83\x93\x82\xc5\x8e\x9f\x82\xc9\x90i\x82\xdd\x82\xdc\x82\xb7\x81" "B";
};

TEST_F(BattleLink, HostCannotCloseItsWindowOrAskToKickAlone) {
  DicerPort& port = Hosting();
  EXPECT_EQ(dicerNet.linkModeCode, kModeBattle);
  EXPECT_EQ(dicerNet.memberMaximum, 2);
  EXPECT_EQ(vnetLe32(port.room.bytes + 36), kModeBattle) << "BATTLE is announced";
  // The second CIRCLE comes after DOWN to show that the cursor did not move. With an empty room
  // there is neither a player to refuse nor a way to the line that accepts.
  for (std::uint32_t pressed : {kPadCircle, kPadDown, kPadCircle}) {
    Step(pressed);
    EXPECT_EQ(dicerNet.partnerConfirmed, 0);
    EXPECT_EQ(dicerNet.kickDialogState, 0);
    EXPECT_EQ(dicerNet.hostCursor, 0);
  }
  EXPECT_EQ(Lower(), kWaitJoin);
  Join(port, 7);
  Step();
  EXPECT_EQ(Lower(), kCanRefuse) << "the cursor starts on the joined player";
  Step(kPadDown);
  Step();
  EXPECT_EQ(Lower(), kGoOn);
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.partnerConfirmed, 1);
  vnet_UpdateData();
  EXPECT_TRUE(port.A(0) & (1u << 5)) << "the acceptance travels in the host's word A";
  EXPECT_EQ((port.A(0) >> 3) & 3, std::uint32_t(kModeBattle));
}

TEST_F(BattleLink, KickDialogKicksOnlyAfterYes) {
  DicerPort& port = Hosting();
  Join(port, 7);
  // The cursor stands on the joined player and the dialog starts on no, so a double press of
  // CIRCLE changes nothing.
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.kickDialogState, 1) << "circle on the joined player asks first";
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.kickDialogState, 0) << "no closes the dialog";
  EXPECT_TRUE(port.kicks.empty());
  Step(kPadCircle);
  Step(kPadRight);
  Step(kPadCross);
  EXPECT_EQ(dicerNet.players[1].kickAnswer, 0) << "cross takes the yes back";
  EXPECT_TRUE(port.kicks.empty());
  EXPECT_EQ(dicerNet.players[1].present, 1);
  Step(kPadCircle);
  Step(kPadLeft);
  EXPECT_EQ(dicerNet.players[1].kickAnswer, 1);
  Step(kPadCircle);
  EXPECT_EQ(port.kicks, std::vector<int>{7});
  EXPECT_EQ(dicerNet.players[1].present, 0);
  EXPECT_EQ(dicerNet.kickDialogState, 0);
  // The kick starts the panel's way out by setting its direction, and the menu's later frames move
  // it.
  EXPECT_EQ(battleFlow.panelDirection[1], -1) << "the kicked player's panel slides out";
  vnet_Update();
  Step();
  EXPECT_EQ(Lower(), kWaitJoin);
  EXPECT_EQ(dicerNet.partnerConfirmed, 0);
}

TEST_F(BattleLink, AJoinedPlayerWhoLeavesIsTakenOutOfTheOpenDialogAtOnce) {
  DicerPort& port = Hosting();
  Join(port, 7);
  Step(kPadCircle);
  ASSERT_EQ(dicerNet.kickDialogState, 1);
  port.Member(0, "GUEST", 7, 0);
  // The member has gone from the table before the next key is handled. The CIRCLE that follows
  // must close the dialog and not act on the player it was opened for.
  vnet_Update();
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.kickDialogState, 0);
  EXPECT_EQ(dicerNet.players[1].present, 0);
  EXPECT_EQ(dicerNet.memberLeft, 0);
  EXPECT_TRUE(port.kicks.empty()) << "nobody is kicked who has gone";
  EXPECT_EQ(Lower(), kWaitJoin);
}

TEST_F(BattleLink, EachConsoleSetsOnlyItsOwnSideAndTakesTheOther) {
  // The host accepted the client; its side: speed 4, five squares, colour 2.
  DicerPort& port = ClientReads(kHostA | (1u << 5) | (2u << 14), kBit24 | (4u << 4) | (2u << 29), kModeBattle);
  // The link is already open when the mode starts. That is how a client arrives from the search
  // screen, which keeps its link for the host's mode, so the start must take over the existing
  // link.
  EXPECT_TRUE(BattleLinkModeStart());
  BattleLinkMenuInit();
  EXPECT_EQ(BattleOwnSide(), 1);
  Step();
  // The three values come from the host's words: speed 4 from bits 4 to 6, colour 2 from the top
  // bits, and five squares from 2 plus 3.
  EXPECT_EQ(battleFlow.speedLevel[0], 4);
  EXPECT_EQ(battleRights.count[0], 5);
  EXPECT_EQ(battleFlow.colour[0], 2);
  Step(kPadDown);
  Step(kPadLeft);
  EXPECT_EQ(battleFlow.speedLevel[1], 3) << "on the right-hand side LEFT raises";
  Step(kPadRight);
  Step(kPadRight);
  EXPECT_EQ(battleFlow.speedLevel[1], 1);
  Step(kPadDown);
  Step(kPadRight);
  EXPECT_EQ(battleRights.count[1], 3);
  EXPECT_EQ(battleFlow.speedLevel[0], 4) << "the host's side is not the client's to set";
  EXPECT_EQ(battleRights.count[0], 5);
  Settle();
  EXPECT_EQ((port.B(1) >> 4) & 7, 1u) << "its own speed goes out";
  // The count goes out as the count minus three, so three squares are sent as 0 in bits 14 and 15.
  EXPECT_EQ((port.A(1) >> 14) & 3, 0u) << "and its three squares";
  // Speed 0 and six squares, sent as 3. Zero is a real level here and must replace the 4 instead
  // of being taken for a missing value.
  port.Words(0, kHostA | (1u << 5) | (3u << 14), kBit24 | (0u << 4) | (2u << 29));
  Settle();
  Step();
  EXPECT_EQ(battleFlow.speedLevel[0], 0) << "the host's side follows the host every frame";
  EXPECT_EQ(battleRights.count[0], 6);
  EXPECT_EQ(battleFlow.speedLevel[1], 1);
}

TEST_F(BattleLink, RoundStartsOnlyOnceThePartnerIsInItsSettingsPhase) {
  // The slot is valid but has no settings phase in word B. The round must not be marked as
  // started, and the call can be repeated.
  DicerPort& port = HostPlaying(7u, 0u);
  dicerNet.lan_seed = 4321;
  EXPECT_FALSE(BattleLinkRoundStart(0));
  EXPECT_FALSE(port.B(0) & kBit23) << "no round before the partner's settings start";
  port.Words(1, 7u, kBit24);
  Settle();
  ASSERT_TRUE(BattleLinkRoundStart(0));
  EXPECT_TRUE(port.B(0) & kBit23) << "the round's start is marked";
  // The first number after the round's start is drawn before the generator is seeded again. Equal
  // first numbers show that the round start seeded with 4321 and drew nothing afterwards.
  const int first = RandomInt(1000);
  RandomSeed(4321);
  EXPECT_EQ(RandomInt(1000), first) << "the generator starts from the host's seed";
}

TEST_F(BattleLink, PlayStartsAfterBothSettingsEndsWithThePartnersSide) {
  dicer_test::OnConsole([&] {
    battleFlow.speedLevel[0] = 3;
    // The partner: speed 1, six squares.
    DicerPort& port = HostPlaying(7u | (3u << 14), kBit24 | (1u << 4));
    EXPECT_FALSE(BattleLinkPlayStart());
    EXPECT_TRUE(port.B(0) & kBit25) << "the own settings end is sent";
    EXPECT_EQ(lockStepFlag, 0);
    port.Words(1, 7u | (3u << 14), kBit24 | kBit25 | (1u << 4));
    Settle();
    // The partner's settings end alone is not enough for the lock-step. The network's game mode
    // must be ready as well, and the start uses that signal up.
    port.inGame = 1;
    port.gameReady = 1;
    ASSERT_TRUE(BattleLinkPlayStart());
    EXPECT_EQ(lockStepFlag, 1);
    EXPECT_EQ(port.gameReady, 0);
    EXPECT_EQ(walkers[0].speed, BTspeedValue(3));
    EXPECT_EQ(walkers[1].speed, BTspeedValue(1));
    EXPECT_EQ(battleRights.count[1], 6);
    EXPECT_EQ(battleRights.square[1][6], 0) << "the partner's sixth square is open";
    EXPECT_EQ(battleRights.square[0][6], kSquareBlocked);
    // The port came from the console's heap: the link ends (and deletes it) before the console does.
    port.disconnectAfter = 1;
    endTuusin();
  });
}

TEST_F(BattleLink, CrossBeforeTheLockStepLeavesWithTheLeaveMark) {
  struct Case {
    int role;
    bool countdown;  // else the round start
    int mode;
  };
  for (const Case c : {Case{kNetHost, false, kModeMenu}, Case{kNetHost, true, kModeMenu}, Case{kNetClient, true, kModeTitle}}) {
    dicer_test::ResetShell();
    dicerNet.ownLeaveMark = 0;
    netRole = c.role;
    modeKind = kModeBattle;
    // The key is handled without an open link, as no port is created in this test. Both functions
    // must set the leave mark and ask for the mode before they use one.
    EXPECT_FALSE(c.countdown ? BattleLinkReadyStep(kPadCross) : BattleLinkRoundStart(kPadCross));
    EXPECT_EQ(dicerNet.ownLeaveMark, 1);
    EXPECT_EQ(nextModeKind, c.mode) << c.role;
  }
}

TEST_F(BattleLink, ClientLeavingTheWaitWithdrawsItsJoin) {
  DicerPort& port = ClientReads(kHostA, kBit24, kModeBattle);
  EXPECT_TRUE(BattleLinkModeStart());
  Step();
  EXPECT_EQ(Lower(), "\x83Q\x81[\x83\x80\x8eQ\x89\xc1\x8b\x96\x89\xc2\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B");
  Step(kPadCross);
  // A client that has not been accepted both withdraws its join and sets the leave mark. In WARS
  // it does one or the other, depending on whether the room is closed.
  EXPECT_EQ(port.cancels, 1);
  EXPECT_EQ(dicerNet.ownLeaveMark, 1);
  EXPECT_EQ(nextModeKind, kModeTitle);
}

// WARS between consoles against the scripted partner: the host's player count and room, its member
// window with the kick dialog and the start confirmation, the clients following the host, and the
// hand-shake of every round.
class WarsLink : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    modeKind = kModeWars;
    warsFlow = WarsFlow{};
    warsRound = WarsRound{};
    gameState = kStateSubMenu;
  }
  static void Step(std::uint32_t pressed = 0) {
    gameState = kStateSubMenu;
    WarsLinkMenuStep(pressed);
  }
  static std::string Lower() { return messageLower.text; }
  // The host on its player-count screen: LEFT `lower` times from five, then CIRCLE opens the room.
  static DicerPort& Hosting(int lower = 0) {
    netRole = kNetHost;
    WarsLinkModeStart();
    WarsLinkMenuInit();
    for (int i = 0; i < lower; ++i) Step(kPadLeft);
    Step(kPadCircle);
    EXPECT_NE(DicerPort::current, nullptr) << "the room is open";
    return *DicerPort::current;
  }
  // Consoles join as member-table entries (player index = entry + 1).
  static void Joined(DicerPort& port, std::initializer_list<int> entries) {
    int members = 1;
    for (int entry : entries) {
      port.Member(entry, "GUEST", std::uint8_t(0x10 + entry));
      // The member count has to reach the highest index, even with gaps. Entries 0 and 2 are
      // players 1 and 3, so the count becomes 4 and slot 3 exists although player 2 is absent.
      members = std::max(members, entry + 2);
    }
    port.memberCount = members;
    vnet_Update();
  }
  static constexpr const char* kWaitJoin = "\x91\xbc\x82\xa9\x82\xe7\x82\xcc\x8eQ\x89\xc1\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B";
  static constexpr const char* kCanRefuse = "\x8eQ\x89\xc1\x8e\xd2\x82\xf0\x8b\x91\x94\xdb\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B";
  static constexpr const char* kGoOn = "<I0>\x83{\x83^\x83\x93\x82\xc5\x8e\x9f\x82\xc9\x90i\x82\xdd\x82\xdc\x82\xb7\x81" "B";
  static constexpr std::uint32_t kHostA = 7u | (std::uint32_t(kModeWars) << 3);
};

// The open room offers the chosen count; the start line closes it to the consoles linked, and only
// with two of them; the confirmation then lets the clients go on.
TEST_F(WarsLink, HostOpensItsRoomForTheCountAndClosesItWithTheConsolesLinked) {
  DicerPort& port = Hosting(1);
  EXPECT_TRUE(port.madeHost);
  EXPECT_EQ(dicerNet.linkModeCode, kModeWars);
  EXPECT_EQ(vnetLe32(port.room.bytes + 36), kModeWars);
  EXPECT_EQ(vnetLe32(port.room.bytes + 44), 4) << "a room of four";
  EXPECT_FALSE(warsFlow.countScreen);
  for (std::uint32_t pressed : {std::uint32_t(0), std::uint32_t(kPadDown), std::uint32_t(kPadCircle), std::uint32_t(kPadCircle)}) {
    Step(pressed);
    EXPECT_EQ(dicerNet.kickDialogState, kWarsMemberWindow) << "alone the host cannot close its room";
    EXPECT_EQ(dicerNet.hostCursor, 0);
    EXPECT_EQ(dicerNet.warsRoomClosed, 0);
  }
  EXPECT_EQ(Lower(), kWaitJoin);
  EXPECT_EQ(port.helloB, 4);
  EXPECT_EQ(port.autoRefuse, 0);
  Joined(port, {0});
  Step();
  EXPECT_EQ(Lower(), kCanRefuse) << "the cursor is on the joined console";
  Step(kPadDown);
  // A room for four has rows 0 to 2 for the clients and the start line in row 3. With one console
  // joined, rows 1 and 2 are empty and DOWN goes from 0 straight to 3.
  EXPECT_EQ(dicerNet.hostCursor, 3) << "two free rows above the start line are skipped";
  EXPECT_EQ(Lower(), kGoOn);
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.kickDialogState, kWarsStartConfirm);
  EXPECT_EQ(dicerNet.warsRoomClosed, 1);
  // Closing lowers the maximum from four to the two consoles linked and turns on the automatic
  // refusal. The chosen player count stays at four, as the word sent below shows.
  EXPECT_EQ(dicerNet.memberMaximum, 2);
  EXPECT_EQ(port.helloB, 2) << "a closed room offers the consoles it holds";
  EXPECT_EQ(port.autoRefuse, 1);
  EXPECT_EQ(dicerNet.partnerConfirmed, 0);
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.partnerConfirmed, 1);
  vnet_UpdateData();
  EXPECT_TRUE(port.A(0) & (1u << 5)) << "the confirmation travels in word A";
  EXPECT_TRUE(port.B(0) & (1u << 7)) << "and the room's closing in word B";
  // The player count is sent as the count minus two, so four becomes 2. The linked consoles go out
  // unchanged in bits 20 to 22.
  EXPECT_EQ((port.B(0) >> 16) & 3, 2u) << "four players";
  EXPECT_EQ((port.B(0) >> 20) & 7, 2u) << "two consoles";
}

TEST_F(WarsLink, ConfirmationFallsBackToTheWindowWhenAConsoleLeaves) {
  DicerPort& port = Hosting();
  Joined(port, {0});
  Step(kPadDown);
  Step(kPadCircle);
  ASSERT_EQ(dicerNet.kickDialogState, kWarsStartConfirm);
  port.Member(0, "GUEST", 0x10, 0);
  vnet_Update();
  // The console has left by the time CIRCLE is pressed, so this press must not confirm a start
  // with the host alone. The room is opened again by the window's next step, with all five places
  // offered.
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.partnerConfirmed, 0);
  EXPECT_EQ(dicerNet.kickDialogState, kWarsMemberWindow);
  EXPECT_EQ(Lower(), kWaitJoin);
  Step();
  EXPECT_EQ(dicerNet.warsRoomClosed, 0) << "the window opens the room again";
  EXPECT_EQ(port.helloB, 5);
  EXPECT_EQ(port.autoRefuse, 0);
}

// UP and DOWN pass over the rows of consoles that are not there; DOWN ends on the start line.
TEST_F(WarsLink, CursorSkipsRowsOfAbsentConsoles) {
  DicerPort& port = Hosting();
  // Consoles 1 and 3 are in, so rows 0 and 2 can be chosen, rows 1 and 3 are skipped and the start
  // line is row 4. The cursor stops at both ends and does not wrap around.
  Joined(port, {0, 2});
  struct Move {
    std::uint32_t pressed;
    int row;
  };
  for (const Move m : {Move{kPadDown, 2}, Move{kPadDown, 4}, Move{kPadDown, 4}, Move{kPadUp, 2}, Move{kPadUp, 0},
                       Move{kPadUp, 0}}) {
    Step(m.pressed);
    EXPECT_EQ(dicerNet.hostCursor, m.row) << m.pressed;
  }
}

// The kick reaches the console chosen when the dialog opened, and only after yes.
TEST_F(WarsLink, KickDialogKicksTheChosenConsoleOnlyAfterYes) {
  DicerPort& port = Hosting();
  Joined(port, {0, 1});
  // Row 1 is player 2, who joined with the address value 0x11. After the kick that value must be
  // in the list and player 1 must still be present.
  Step(kPadDown);
  ASSERT_EQ(dicerNet.hostCursor, 1);
  Step(kPadCircle);
  ASSERT_EQ(dicerNet.kickDialogState, kWarsKickDialog);
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.kickDialogState, kWarsMemberWindow) << "no closes the dialog";
  EXPECT_TRUE(port.kicks.empty());
  Step(kPadCircle);
  Step(kPadRight);
  EXPECT_EQ(dicerNet.players[2].kickAnswer, 1);
  Step(kPadCross);
  EXPECT_EQ(dicerNet.players[2].kickAnswer, 0) << "cross takes the yes back";
  EXPECT_EQ(dicerNet.kickDialogState, kWarsMemberWindow);
  // kModeLogo is the value from before any request, so CROSS has closed the dialog and has not
  // asked for another mode.
  EXPECT_EQ(nextModeKind, kModeLogo) << "cross in the dialog does not leave";
  Step(kPadCircle);
  Step(kPadLeft);
  Step(kPadCircle);
  EXPECT_EQ(port.kicks, std::vector<int>{0x11});
  EXPECT_EQ(dicerNet.players[2].present, 0);
  EXPECT_EQ(dicerNet.players[1].present, 1);
  EXPECT_EQ(dicerNet.hostCursor, 0);
  EXPECT_EQ(dicerNet.kickDialogState, kWarsMemberWindow);
}

// A client never sets the speed: it takes the host's every frame, and it starts 60 frames after it
// sees the host's start request.
TEST_F(WarsLink, ClientFollowsTheHostsSpeedAndStartsSixtyFramesAfterItsRequest) {
  // Speed 3 at bit 4, the room closed in bit 7, 2 at bit 16 for four players and 3 linked consoles
  // at bit 20.
  const std::uint32_t hostB = kBit24 | (3u << 4) | (1u << 7) | (2u << 16) | (3u << 20);
  DicerPort& port = ClientReads(kHostA | (1u << 5), hostB, kModeWars);
  WarsLinkModeStart();
  EXPECT_FALSE(WarsLinkMenuInit()) << "a client waits at the menu's entry";
  EXPECT_FALSE(warsFlow.countScreen);
  Step(kPadRight);
  EXPECT_EQ(warsRound.speedLevel, 3);
  EXPECT_EQ(warsRound.playerCount, 4);
  EXPECT_EQ(WarsLinkedConsoles(), 3);
  // Lowers the speed from 3 to 1 and adds the start request in bit 19. The other fields stay the
  // same, so the delay can only come from that bit.
  port.Words(0, kHostA | (1u << 5), (hostB & ~(7u << 4)) | (1u << 4) | (1u << 19));
  Settle();
  // The steps before the last one must leave the menu running, and RIGHT is pressed in each to
  // show that a client cannot change the speed. The step after the loop is the one that starts the
  // round.
  for (int frame = 1; frame < kWarsClientStartDelay; ++frame) {
    Step(kPadRight);
    ASSERT_EQ(gameState, kStateSubMenu) << frame;
  }
  EXPECT_EQ(warsRound.speedLevel, 1) << "the host lowered it";
  Step();
  EXPECT_EQ(gameState, kStateRoundStart);
}

TEST_F(WarsLink, HostStartsAtOnceAndSetsTheSpeedItSends) {
  DicerPort& port = Hosting();
  Joined(port, {0});
  Step(kPadDown);
  Step(kPadCircle);
  Step(kPadCircle);
  ASSERT_EQ(dicerNet.partnerConfirmed, 1);
  Step(kPadDown);
  Step(kPadRight);
  EXPECT_EQ(warsRound.speedLevel, 3);
  Step(kPadRight);
  EXPECT_EQ(warsRound.speedLevel, 3) << "three is the highest";
  vnet_UpdateData();
  EXPECT_EQ((port.B(0) >> 4) & 7, 3u) << "its speed goes out";
  Step(kPadUp);
  // CIRCLE only sets the request, and the host's next step starts the round. The clients count
  // their own delay from when they see the request in word B.
  Step(kPadCircle);
  EXPECT_EQ(dicerNet.warsStartRequested, 1);
  Step();
  EXPECT_EQ(gameState, kStateRoundStart);
}

// Every round waits for the settings end of every linked console (the first also for their
// settings start) and then seeds the generator with the host's seed plus the round number.
TEST_F(WarsLink, RoundStartWaitsForEveryLinkedConsoleAndSeedsWithTheRound) {
  for (const int round : {0, 2}) {
    SCOPED_TRACE(round);
    NetReset();
    warsFlow = WarsFlow{};
    // The end of the loop ends the link without clearing this flag, so it is cleared here before
    // Hosting opens a new room.
    linkActive = 0;
    DicerPort& port = Hosting();
    Joined(port, {0, 1});
    dicerNet.partnerConfirmed = 1;
    dicerNet.warsLinked = 3;
    dicerNet.lan_seed = 500;
    port.memberCount = 3;
    port.Words(1, 7u, kBit24 | kBit25);
    // In round 0 player 2 has ended its settings but shows no settings start, which the first
    // round requires as well. In round 2 it lacks the settings end.
    port.Words(2, 7u, round == 0 ? kBit25 : 0u);
    Settle();
    EXPECT_FALSE(WarsLinkRoundStart(0, round));
    EXPECT_EQ(warsStartWait, 1) << "the round start repeats";
    // Round 2 now has what it needs. Round 0 gets the same word again, must be refused a second
    // time and is completed in the branch below.
    port.Words(2, 7u, kBit25 | (round == 0 ? 0u : kBit24));
    Settle();
    if (round == 0) {
      EXPECT_FALSE(WarsLinkRoundStart(0, round)) << "the first round also waits for the settings start";
      port.Words(2, 7u, kBit24 | kBit25);
      Settle();
    }
    ASSERT_TRUE(WarsLinkRoundStart(0, round));
    EXPECT_EQ(warsStartWait, 0);
    EXPECT_TRUE(port.B(0) & kBit25) << "the own settings end went out";
    const int first = RandomInt(1000000);
    // The seed is 500 plus the round, so 500 for round 0 and 502 for round 2. The consoles share
    // the seed and the round number and so get the same numbers, while each round differs from the
    // one before.
    RandomSeed(std::uint32_t(500 + round));
    EXPECT_EQ(RandomInt(1000000), first);
    vnet_Terminate(dicerNet.link);
  }
}

TEST_F(WarsLink, LinkedConsolesAreHumansAndTheFreeSlotsUpToTheCountComputers) {
  struct Case {
    int linked, count;
    std::vector<int> kinds;
  };
  const int H = kWarsHuman, C = kWarsCom, N = kWarsNobody;
  // Linked consoles fill the slots from the front, computers go up to the chosen count and the
  // rest stay empty. In the last case 9 linked consoles are more than the five slots, so the
  // filling must stop at the table's end.
  for (const Case& c : {Case{2, 4, {H, H, C, C, N}}, Case{3, 3, {H, H, H, N, N}}, Case{5, 5, {H, H, H, H, H}},
                        Case{2, 5, {H, H, C, C, C}}, Case{9, 2, {H, H, H, H, H}}}) {
    dicerNet.warsLinked = c.linked;
    int kinds[kWarsSlots] = {};
    WarsLinkKinds(kinds, c.count);
    EXPECT_EQ(std::vector<int>(kinds, kinds + kWarsSlots), c.kinds) << c.linked << " linked of " << c.count;
  }
}

TEST_F(WarsLink, ClientLeavingWithdrawsItsJoinWhileTheRoomIsOpenAndMarksItsLeaveOnceClosed) {
  for (const bool closed : {false, true}) {
    NetReset();
    // Bit 7 of the host's word says whether the room is closed. In an open room the client takes
    // its join back and sets no mark. In a closed one the others must be told, so the mark is set
    // and the join is not withdrawn.
    DicerPort& port = ClientReads(kHostA, kBit24 | (closed ? 1u << 7 : 0u), kModeWars);
    WarsLinkModeStart();
    WarsLinkMenuInit();
    Step(kPadCross);
    EXPECT_EQ(port.cancels, closed ? 0 : 1) << closed;
    EXPECT_EQ(dicerNet.ownLeaveMark, closed ? 1 : 0) << closed;
    EXPECT_EQ(nextModeKind, kModeTitle);
    vnet_Terminate(dicerNet.link);
  }
}

// The search screen over a partner that announces crafted rooms.
class Search : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    launchMode = 0;
    HSinitMode();
    Open(kNetClient);
    playerPads[0] = PlayerPad{};
    // A call with an empty pad clears the vertical repeat counter, which outlives a test.
    // Otherwise a key held in an earlier test could delay the first move in this one.
    MenuKeyRepeatV();
  }
  void Room(int i, const char* name, int mode, int players = 1, int maximum = 2) {
    DicerPort& port = *DicerPort::current;
    port.rooms[i] = {};
    std::strcpy(reinterpret_cast<char*>(port.rooms[i].room.bytes), name);
    vnetPutLe32(port.rooms[i].room.bytes + kInfoModeAt, mode);
    vnetPutLe32(port.rooms[i].room.bytes + kInfoPlayersAt, players);
    vnetPutLe32(port.rooms[i].room.bytes + kInfoMaximumAt, maximum);
    // The last byte of the address is 0x40 plus the index, so a join can be traced to its room:
    // 0x41 in the selected field means room 1.
    port.rooms[i].mac[5] = std::uint8_t(0x40 + i);
    // The count covers the highest room written and never shrinks here, so writing a lower room
    // again keeps the others. Tests that want hosts to vanish lower it themselves.
    port.roomCount = std::max(port.roomCount, i + 1);
  }
  static void Step(std::uint32_t pressed = 0, std::uint32_t held = 0) {
    playerPads[0].pressed = pressed;
    playerPads[0].held = held;
    // The step does not clear the pad afterwards. That does no harm, since each call sets both
    // fields anew.
    HSrunSubMenu();
  }
  static void PastSlideIn() {
    while (searchState.frames < kSearchInputFrame - 1) Step();
  }
};

TEST_F(Search, TakesNoInputWhileItSlidesIn) {
  // Runs one frame fewer than the first frame with input, pressing CROSS each time. The next
  // press, on that frame itself, must be the one that leaves.
  for (int frame = 1; frame < kSearchInputFrame; ++frame) Step(kPadCross);
  EXPECT_EQ(gameState, kStatePlay) << "CROSS before frame 24 does nothing";
  Step(kPadCross);
  EXPECT_EQ(nextModeKind, kModeTitle);
  EXPECT_EQ(titleStepWord, 0);
  EXPECT_EQ(searchState.listShown, 0);
}

TEST_F(Search, ListsTheFirstFiveOfSixHostsWithTheirModeAndRoom) {
  const int modes[6] = {1, 2, 3, 4, 0, 1};
  for (int i = 0; i < 6; ++i) Room(i, "HOST", modes[i], 1 + i % 2, 2);
  // Writes room 4 again with a mode that does not exist, a negative player count and a maximum of
  // 1000. The row shows ERROR0, 0 and 99, so the numbers drawn stay within two digits.
  Room(4, "BAD", 9, -5, 1000);
  HSlistRefresh();
  ASSERT_EQ(searchState.count, 5);
  EXPECT_EQ(searchState.cursor, 0);
  const char* names[5] = {"TRIAL", "BATTLE", "WARS", "TRIAL", "ERROR0"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(SearchModeName(searchState.rows[i].playMode), names[i]) << i;
  EXPECT_EQ(searchState.rows[4].players, 0) << "counts are drawn clamped";
  EXPECT_EQ(searchState.rows[4].maximum, 99);
  PastSlideIn();
  // Held DOWN moves on frames 1, 22, 35 and 48, which reaches row 4. Two more repeats fall within
  // the 80 frames and must neither go on to a sixth row nor wrap around.
  for (int frame = 0; frame < 80; ++frame) Step(0, kPadDown);
  EXPECT_EQ(searchState.cursor, 4) << "the sixth host is not selectable";
}

TEST_F(Search, NamesAreBoundedWithinTheirRecord) {
  DicerPort& port = *DicerPort::current;
  Room(0, "", 1);
  // Fills the whole name and four bytes more, so no terminator is found within the name. The
  // copied name must still end inside its own length.
  std::memset(port.rooms[0].room.bytes, 'N', kInfoNameBytes + 4);  // no terminator inside the name
  HSlistRefresh();
  EXPECT_LT(std::strlen(searchState.rows[0].name), std::size_t(kInfoNameBytes));
}

TEST_F(Search, VanishingHostsMoveTheCursorUp) {
  for (int i = 0; i < 3; ++i) Room(i, "HOST", 1);
  HSlistRefresh();
  searchState.cursor = 2;
  // With two hosts left the last row is 1, so the cursor moves there from 2. With none left it
  // becomes -1, and that value must be checked before CIRCLE uses it as an index.
  DicerPort::current->roomCount = 2;
  HSlistRefresh();
  EXPECT_EQ(searchState.cursor, 1);
  DicerPort::current->roomCount = 0;
  HSlistRefresh();
  EXPECT_EQ(searchState.cursor, -1);
  PastSlideIn();
  Step(kPadCircle);
  EXPECT_EQ(DicerPort::current->selected, -1) << "CIRCLE with no host does nothing";
  EXPECT_EQ(gameState, kStatePlay);
}

TEST_F(Search, JoinsTheSelectedHostInItsMode) {
  struct Case {
    int playMode, next, rule;
  };
  for (const Case c : {Case{4, kModeTrial, 1}, Case{2, kModeBattle, 0}, Case{1, kModeTrial, 0}, Case{3, kModeWars, 0}}) {
    dicer_test::ResetShell();
    NetReset();
    // SetUp is called again for each case to get a new port and screen, since the case before it
    // ended its link and left the screen for another mode.
    SetUp();
    Room(0, "OTHER", 3);
    Room(1, "HOST", c.playMode);
    PastSlideIn();
    // One frame of held DOWN moves from the first host to the second. The first one runs WARS, so
    // joining the wrong row would show in the address and, except in the last case, in the mode.
    // The list is not refreshed by hand: the screen's own steps do that.
    Step(0, kPadDown);
    Step(kPadCircle);
    EXPECT_EQ(DicerPort::current->selected, 0x41) << c.playMode;
    EXPECT_EQ(nextModeKind, c.next);
    // Play mode 4 is split up again on joining: the mode becomes TRIAL and the rule 1. The other
    // play modes leave the rule at 0.
    EXPECT_EQ(dicerNet.netRule, c.rule);
    EXPECT_EQ(linkActive, 1) << "the link is kept for the host's mode";
    vnet_Terminate(dicerNet.link);
  }
}

// A play mode no host runs would pick any mode kind (the exit, the viewer, past the table).
TEST_F(Search, HostWithAnUnknownPlayModeIsNotJoined) {
  for (const int playMode : {0, 5, 11, 13, -1}) {
    dicer_test::ResetShell();
    NetReset();
    SetUp();
    Room(0, "HOST", playMode);
    PastSlideIn();
    Step(kPadCircle);
    EXPECT_STREQ(SearchModeName(playMode), "ERROR0");
    EXPECT_EQ(DicerPort::current->selected, -1) << playMode;
    EXPECT_EQ(gameState, kStatePlay);
    vnet_Terminate(dicerNet.link);
  }
}

TEST_F(Search, HeldDownMovesAtOnceAfter21ThenEvery13Frames) {
  // Five hosts leave exactly four moves from the top row, which are the four expected within the
  // 50 frames.
  for (int i = 0; i < 5; ++i) Room(i, "HOST", 1);
  PastSlideIn();
  std::vector<int> moves;
  int last = 0;
  for (int frame = 1; frame <= 50; ++frame) {
    Step(0, kPadDown);
    if (searchState.cursor != last) moves.push_back(frame);
    last = searchState.cursor;
  }
  EXPECT_EQ(moves, (std::vector<int>{1, 22, 35, 48}));
}

TEST_F(Search, RefusedJoinEndsTheLinkAndGoesBack) {
  dicer_test::OnConsole([&] {
    Room(0, "HOST", 1);
    // Makes the port refuse the selection. The screen then has to end the link itself, since no
    // mode follows that would take it over, and the deleted port clears the static pointer.
    DicerPort::current->selectResult = -1;
    PastSlideIn();
    Step(kPadCircle);
    EXPECT_EQ(DicerPort::current, nullptr) << "the link was ended";
    EXPECT_EQ(linkActive, 0);
    EXPECT_EQ(nextModeKind, kModeTitle);
    EXPECT_EQ(titleStepWord, 0);
  });
}

TEST_F(Search, LauncherStartLeavesForTheExitMode) {
  launchMode = 2;
  PastSlideIn();
  Step(kPadCross);
  EXPECT_EQ(nextModeKind, kModeExit);
}

}  // namespace
