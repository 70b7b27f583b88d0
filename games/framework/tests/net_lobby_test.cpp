// The lobby's state machines against a scripted partner, the clock and nickname on the host's
// fixed clock, and the ticker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/kit/kittext.h"
#include "games/framework/net/mgmenuguty.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netlobby.h"
#include "games/framework/net/netplay.h"
#include "games/framework/tests/net_fake.h"
#include "games/framework/text/numtext.h"
#include "games/framework/text/telop.h"
#include "platform/system/settings.h"

namespace fwnettest {
namespace {

// Steps the lobby's choice, host and client pages one frame at a time, then checks the clock,
// nickname and ticker on their own. Input goes in as key bits in pad record 0 and through the
// repeat hook; the results come back as lobby states, recorded page changes and help indices, and
// calls on the fake port. Open() has to bring a page to its link before the port can be scripted.
// The page runs before the exchange within a Step, so what the partner does is seen by the page
// one Step later.
constexpr std::uint32_t kCircle = 0x2000, kCross = 0x4000, kRight = 0x20;

// Direction the repeat hook reports: in the host's menu 1 steps back and 3 steps forward, 0 leaves
// the cursor alone.
int gRepeat = 0;
int gLeaves = 0;
std::vector<int> gPages, gHelp;
void NoFrame(int) {}
void NoFrame0() {}
int Repeat() { return gRepeat; }
void GoTo(int page) { gPages.push_back(page); }
void Leave() { ++gLeaves; }
void Help(int index) { gHelp.push_back(index); }
// Ownership passes to the unit, which deletes the port when the link ends.
vnetPort* NewFake() { return new FakePort; }

class LobbyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be in place before a page connects, since the unit makes its port through this
    // pointer.
    vnetNewPort = NewFake;
    MtpadHooks hooks;
    hooks.ownFrame = NoFrame0;
    hooks.waitFrame = NoFrame0;
    hooks.messageFrame = NoFrame;
    mtpadSelect(&mtpadShooting, &hooks);
    Select(5);
    std::strcpy(fwNickname, "ME");
  }
  void TearDown() override {
    // The link is ended while the fixture's hooks and factory are still installed, as ending it
    // may run frames through the ownFrame hook.
    netPlayTerminate();
    mtpadSelect(&mtpadShooting, nullptr);
    vnetNewPort = vnetNewObjectPort;
  }
  void Select(int choicePage) {
    NetLobbyHooks hooks;
    hooks.repeat = Repeat;
    hooks.goToPage = GoTo;
    // Both kinds of page change land in gPages, so the tests check the target page and not the way
    // it is reached.
    hooks.slideToPage = GoTo;
    hooks.leaveToPlay = Leave;
    hooks.help = Help;
    netLobbySelect(choicePage, hooks);
    gRepeat = 0;
    gLeaves = 0;
    gPages.clear();
    gHelp.clear();
  }
  void Press(std::uint32_t keys) { mtpad.padRecords[0].pressed = keys; }
  // One lobby frame of the host or client page with the given keys, then the frame end's exchange.
  void Step(bool host, std::uint32_t keys = 0, int repeat = 0) {
    Press(keys);
    gRepeat = repeat;
    if (host) netLobbyHostStep();
    else netLobbyClientStep();
    // A press lasts for one page step; left in the record, it would confirm the next question as
    // well.
    Press(0);
    gRepeat = 0;
    // Without a link, or after an error, there is nothing to exchange. Running the exchange after
    // the page sends a bit set by the page in the same frame.
    if (mtpad.link.linkUp && !mtpad.netError) {
      vnet_Update();
      vnet_UpdateData();
    }
  }
  // The choice page with "ＳＥＴ ＵＰ Ａ ＲＯＯＭ" (1) or "ＥＮＴＥＲ Ａ ＲＯＯＭ" (0) confirmed, and the
  // lobby brought to its open room or room search.
  FakePort& Open(int side) {
    // The cursor is set directly, so opening a side does not depend on the cursor keys.
    netLobby.choiceCursor = side;
    Press(kCircle);
    netLobbyChoiceStep();
    Step(side == 1);
    // The port is fetched only after the page's first step; before that there may be no link.
    FakePort& port = *FakePort::last;
    // A host starts alone at index 0. A client needs two members and index 1, because index 0 on a
    // client means that it has no place yet.
    port.memberCount = side == 1 ? 1 : 2;
    port.myIndex = side == 1 ? 0 : 1;
    Step(side == 1);
    Step(side == 1);
    return port;
  }
  // Recorded indices include the offset of the chosen numbering, while the text lookup takes them
  // without it.
  std::string HelpText(int index) { return netLobbyHelpText(index - netLobby.helpOffset); }
};

TEST_F(LobbyFixture, HostWithoutClientKeepsBreakAndAsksToDissolveWithNo) {
  Open(1);
  ASSERT_EQ(netLobby.hostState, 3);
  EXPECT_EQ(mtpad.link.role, kRoleHost);
  // Neither direction may move the cursor off BREAK (2) while there is no client to start with or
  // to kick.
  for (int repeat : {1, 3}) {
    Step(true, 0, repeat);
    EXPECT_EQ(netLobby.hostCursor, 2);
  }
  Step(true, kCircle);
  EXPECT_EQ(netLobby.hostState, 7);
  // Answer 1 is "no", so a second CIRCLE by mistake does not dissolve the room; RIGHT is needed to
  // reach "yes".
  EXPECT_EQ(netLobby.breakAnswer, 1);
  EXPECT_EQ(gHelp.back(), 26);
  EXPECT_EQ(HelpText(gHelp.back()), "待機画面に戻ります。");
  // "はい": the room is dissolved, the cancel bit goes out, and after the message the page returns.
  Step(true, kRight);
  Step(true, kCircle);
  EXPECT_EQ(netLobby.hostState, 6);
  EXPECT_EQ(mtpad.ownCancel, 1);
  for (int i = 0; i < kLobbyMessageFrames; ++i) Step(true);
  EXPECT_EQ(gPages.back(), 5);
  EXPECT_EQ(mtpad.link.linkUp, 0);
}

TEST_F(LobbyFixture, HostStartsWithAClientAndTheClientLeavingEndsTheKickQuestion) {
  FakePort& port = Open(1);
  // The count and the table are separate in the fake: the count steers the exchange, the table
  // entry makes the host see a client.
  port.memberCount = 2;
  port.Member(0, "CLIENT", 2);
  Step(true);
  ASSERT_EQ(mtpad.present[1], 1);
  // The cursor order is START 0, KICK 1, BREAK 2, and it wraps: forward from 2 gives 0, then 1.
  Step(true, 0, 3);  // BREAK -> START
  EXPECT_EQ(netLobby.hostCursor, 0);
  Step(true, 0, 3);  // -> KICK
  Step(true, kCircle);
  ASSERT_EQ(netLobby.hostState, 5);
  EXPECT_EQ(netLobby.kickAnswer, 1);
  port.Member(0, "", 2, 0);  // the client leaves
  // The first Step's exchange finds the empty table entry after the page has run; the page reacts
  // in the second.
  Step(true);
  Step(true);
  EXPECT_EQ(netLobby.hostState, 9) << "the vanished client's message, then the open room";
  EXPECT_EQ(HelpText(gHelp.back()), "通信エラーが発生しました。");
  for (int i = 0; i < kLobbyMessageFrames; ++i) Step(true);
  EXPECT_EQ(netLobby.hostState, 3);
  // The question was open when the client went, and closing it must not count as an answer.
  EXPECT_TRUE(port.kicks.empty());
  // A new client: START leaves for play with the start bit in the host's record.
  port.Member(0, "OTHER", 4);
  Step(true);
  Step(true, 0, 1);  // BREAK -> KICK
  Step(true, 0, 1);  // -> START
  Step(true, kCircle);
  EXPECT_EQ(gLeaves, 1);
  EXPECT_EQ(mtpad.hostStart, 1);
  Step(true);
  // Block 0 is the host's own record, the one a client reads the start bit from.
  EXPECT_NE(port.Flags(0) & mtpadShooting.hostStart, 0u);
}

TEST_F(LobbyFixture, HostKicksTheClient) {
  FakePort& port = Open(1);
  port.memberCount = 2;
  port.Member(0, "CLIENT", 2);
  Step(true);
  Step(true, 0, 1);  // BREAK -> KICK
  Step(true, kCircle);
  Step(true, kRight);  // "はい"
  Step(true, kCircle);
  // One kick, addressed to the client's last byte 2. The fake empties the table entry with it, and
  // by the end of the same Step player 1 is no longer present.
  ASSERT_EQ(port.kicks.size(), 1u);
  EXPECT_EQ(port.kicks[0], 2);
  EXPECT_EQ(mtpad.present[1], 0);
}

// The kick question waits for an answer: a frame without a press leaves it open, and CROSS closes
// it with the client still in the room.
TEST_F(LobbyFixture, KickQuestionWaitsAndCrossKeepsTheClient) {
  FakePort& port = Open(1);
  port.memberCount = 2;
  port.Member(0, "CLIENT", 2);
  Step(true);
  Step(true, 0, 1);  // BREAK -> KICK
  Step(true, kCircle);
  ASSERT_EQ(netLobby.hostState, 5);
  Step(true);
  EXPECT_EQ(netLobby.hostState, 5) << "no press: the question stays";
  Step(true, kCross);
  EXPECT_EQ(netLobby.hostState, 3);
  EXPECT_TRUE(port.kicks.empty());
  EXPECT_EQ(mtpad.present[1], 1);
}

// The client's cancel bit goes out every frame while the link lasts; a host that reads it shows
// the client's cancel and closes its room.
TEST_F(LobbyFixture, ClientCancelReachesTheHost) {
  // The unit's state is global, so one process cannot play both consoles at once. The client's
  // half is run first and its outgoing bit checked; then the link is ended and the same bit is
  // written by hand for the host's half.
  FakePort& client = Open(0);
  client.roomCount = 1;
  client.rooms[0].used = 1;
  client.rooms[0].mac[5] = 1;
  Step(false);
  Step(false, kCircle);
  ASSERT_EQ(netLobby.clientState, 3);
  // The room is chosen by its host's address, here the one ending in 1.
  EXPECT_EQ(client.selected, 1);
  Step(false, kCross);
  EXPECT_EQ(gPages.back(), 5);
  // The client page is no longer stepped; the exchange alone has to carry the cancel bit.
  for (int i = 0; i < kHoldFrames + 3; ++i) {
    vnet_Update();
    vnet_UpdateData();
  }
  // A client writes its own record to block 1.
  EXPECT_NE(client.Flags(1) & mtpadShooting.cancel, 0u);
  netPlayTerminate();

  Select(5);
  FakePort& host = Open(1);
  host.memberCount = 2;
  host.Member(0, "CLIENT", 2);
  // The count went from 1 to 2, which holds back reading the partner for kHoldFrames + 1 frames.
  // These steps outlast the hold, so the record written next is read at once.
  for (int i = 0; i < 2 * kHoldFrames + 2; ++i) Step(true);
  // The full marker 0x7fff is needed, as a record without it is ignored.
  host.SetWords(1, 0x7fffu | mtpadShooting.started | mtpadShooting.cancel);
  // The first Step reads the record at its end; the second lets the page act on it.
  Step(true);
  Step(true);
  EXPECT_EQ(netLobby.hostState, 10);
  EXPECT_EQ(HelpText(gHelp.back()), "クライアントがキャンセルしました。  ルーム選択画面に戻ります。");
}

TEST_F(LobbyFixture, OnlyTheFirstTwoRoomsAreListed) {
  FakePort& port = Open(0);
  port.roomCount = 3;
  for (int i = 0; i < 3; ++i) {
    port.rooms[i].used = 1;
    port.rooms[i].mac[5] = std::uint8_t(10 + i);
    // The loop index doubles as the room's setting. Room 0 gets an empty name, which has to show
    // up as the default nickname.
    mtpadWriteRoom(i == 0 ? "" : "ROOM", i, 1, 2, &port.rooms[i].room);
  }
  Step(false);
  EXPECT_EQ(netLobby.roomCount, 2);
  EXPECT_EQ(netLobby.roomCursor, 0);
  EXPECT_STREQ(netLobby.rooms[0].room.name, kDefaultNickname);
  EXPECT_EQ(netLobby.rooms[1].room.setting, 1);
  // Two steps down from 0 end at 1: the list stops at its last entry and does not wrap to 0.
  Step(false, 0, 3);
  Step(false, 0, 3);
  EXPECT_EQ(netLobby.roomCursor, 1);
  Step(false, kCircle);
  // Room 1 has the address byte 10 + 1 = 11; the third room's 12 cannot be reached.
  EXPECT_EQ(port.selected, 11);
}

TEST_F(LobbyFixture, ClientWaitsForTheStartOrGivesUpAfter240Frames) {
  FakePort& port = Open(0);
  port.roomCount = 1;
  port.rooms[0].used = 1;
  Step(false);
  Step(false, kCircle);
  port.myIndex = 0;  // no member index yet
  // Exactly kClientWaitLimit steps still wait; the one after them gives up.
  for (int i = 0; i < kClientWaitLimit; ++i) Step(false);
  EXPECT_EQ(netLobby.clientState, 3);
  Step(false);
  EXPECT_EQ(netLobby.clientState, 5);
  EXPECT_EQ(HelpText(gHelp.back()), "ルームに入れませんでした！  ルーム選択画面に戻ります。");
}

TEST_F(LobbyFixture, ClientSeesTheHostStart) {
  FakePort& port = Open(0);
  port.roomCount = 1;
  port.rooms[0].used = 1;
  Step(false);
  Step(false, kCircle);
  // Waits out the hold after the count change, so the host's record is read as soon as it is
  // written, and shows that the page does not leave by itself.
  for (int i = 0; i < kHoldFrames + 2; ++i) Step(false);
  EXPECT_EQ(gLeaves, 0);
  // Record 0 belongs to the host; a client takes the start bit from there.
  port.SetWords(0, 0x7fffu | mtpadShooting.started | mtpadShooting.hostStart);
  Step(false);
  Step(false);
  EXPECT_GE(gLeaves, 1);
}

TEST_F(LobbyFixture, ClientMessagesByLayerState) {
  // Being kicked leads to state 4, being refused to 8 and losing the link to 9, and all three end
  // at the choice page with the link down.
  struct Case {
    int kicked, refused, joined;
    int state;
  } cases[] = {{1, 0, 1, 4}, {0, 1, 1, 8}, {0, 0, 0, 9}};
  for (const Case& c : cases) {
    Select(5);
    FakePort& port = Open(0);
    port.roomCount = 1;
    port.rooms[0].used = 1;
    Step(false);
    Step(false, kCircle);
    port.kicked = c.kicked;
    port.refused = c.refused;
    port.joined = c.joined;
    // A kick or refusal can show sooner, but a lost link is tolerated for kAliveMissLimit checks.
    // The loop runs one step more than that and stops once state 3 is left.
    for (int i = 0; i <= kAliveMissLimit && netLobby.clientState == 3; ++i) Step(false);
    EXPECT_EQ(netLobby.clientState, c.state);
    for (int i = 0; i < kLobbyMessageFrames; ++i) Step(false);
    EXPECT_EQ(mtpad.link.linkUp, 0);
    EXPECT_EQ(gPages.back(), 5);
  }
}

TEST_F(LobbyFixture, ChoicePageEndsAnOldLinkAtItsThirtiethFrame) {
  mtpad.link.role = kRoleHost;
  // The link is made without the lobby, as if left over from earlier play.
  ASSERT_EQ(netPlayConnect(1), 1);
  // Covers frames 1 to 29; in these the pressed CIRCLE has no effect and the link stays up.
  for (int frame = 1; frame < kChoiceTerminateFrame; ++frame) {
    Press(kCircle);
    netLobbyChoiceStep();
    EXPECT_EQ(mtpad.link.linkUp, 1);
  }
  EXPECT_TRUE(gPages.empty()) << "keys are ignored while the link is up";
  Press(kCircle);
  // On frame 30 the link ends first and the same step already accepts the press, hence exactly one
  // page change.
  netLobbyChoiceStep();
  EXPECT_EQ(mtpad.link.linkUp, 0);
  EXPECT_EQ(gPages.size(), 1u);
}

TEST_F(LobbyFixture, NoWirelessReturnsToTheChoicePage) {
  // The unit connects as soon as it has its port, so the failure must be set inside the factory.
  // The unary plus turns the lambda into a plain function pointer. TearDown restores the factory.
  vnetNewPort = +[]() -> vnetPort* {
    auto* p = new FakePort;
    p->connectResult = -1;
    return p;
  };
  // Open() needs a live port after the first page step, so the choice is confirmed by hand here.
  netLobby.choiceCursor = 1;
  Press(kCircle);
  netLobbyChoiceStep();
  Step(true);
  EXPECT_STREQ(telopState.text, netTextConnectFailed());
  EXPECT_EQ(gPages.back(), 5);
  EXPECT_EQ(mtpad.link.role, 0);
  EXPECT_EQ(mtpad.link.linkUp, 0);
}

// Table tennis's lobby is one page later and its help indices three higher.
TEST_F(LobbyFixture, HelpIndicesOfBothNumberings) {
  // The open room (host state 3) with the cursor on BREAK gives 22 in the numbering from page 5.
  // START in the numbering from page 6 gives 23, which is 20 with the three added. On the client
  // page in state 2, an empty list gives 13 and a listed room 14. A page before the lobby gives 0.
  struct Case {
    int choicePage, page, hostState, hostCursor, clientState, rooms, choice, index;
  } cases[] = {
      {5, 5, 0, 0, 0, 0, 1, 12}, {6, 6, 0, 0, 0, 0, 1, 15}, {5, 6, 3, 2, 0, 0, 0, 22},
      {6, 7, 3, 0, 0, 0, 0, 23}, {5, 6, 10, 0, 0, 0, 0, 30}, {6, 7, 8, 0, 0, 0, 0, 31},
      {5, 7, 0, 0, 2, 0, 0, 13}, {5, 7, 0, 0, 2, 1, 0, 14}, {6, 8, 0, 0, 8, 0, 0, 34},
      {6, 8, 0, 0, 9, 0, 0, 35}, {5, 4, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Select fixes the numbering first; the states are then written straight into the lobby
    // without playing up to them.
    Select(c.choicePage);
    netLobby.hostState = c.hostState;
    netLobby.hostCursor = c.hostCursor;
    netLobby.clientState = c.clientState;
    netLobby.roomCount = c.rooms;
    netLobby.choiceCursor = c.choice;
    EXPECT_EQ(netLobbyHelpIndex(c.page), c.index) << "page " << c.page << " of numbering " << c.choicePage;
  }
}

// ---- Clock and nickname -------------------------------------------------------------------------

void FixClock(std::int64_t seconds, const char* nickname = "PLAYER") {
  // Starting from the defaults keeps settings of an earlier case out. The settings are global, so
  // a test that calls this puts the defaults back at its end.
  platform::system::Settings s = platform::system::defaultSettings();
  s.fixedClock = seconds;
  s.nickname = nickname;
  platform::system::setSettings(s);
}

TEST(NetClock, DateTimeAndWeek) {
  struct Case {
    std::int64_t clock;  // 13:45:07 UTC of the day
    // The year is in the upper 16 bits, the month in the next byte and the day in the lowest.
    std::uint32_t date;
    // Days of the month in the week from Sunday to Saturday that holds the date. It may cross a
    // month's end: for Thursday the 31st the Sunday is the 27th and the Saturday the 2nd, and the
    // Friday after gives the same three.
    int sunday, wednesday, saturday;
  } cases[] = {
      {1797169507, 2026u * 65536 + 12 * 256 + 13, 13, 16, 19},  // a Sunday
      {1797687907, 2026u * 65536 + 12 * 256 + 19, 13, 16, 19},  // a Saturday
      {1798724707, 2026u * 65536 + 12 * 256 + 31, 27, 30, 2},   // a Thursday at the year's end
      {1798811107, 2027u * 65536 + 1 * 256 + 1, 27, 30, 2},     // the Friday after
      {1772372707, 2026u * 65536 + 3 * 256 + 1, 1, 4, 7},       // a Sunday on the first
  };
  for (const Case& c : cases) {
    FixClock(c.clock);
    EXPECT_EQ(psdate(), c.date);
    EXPECT_EQ(pstime(), 13 * 3600 + 45 * 60 + 7);
    int sunday = 0, wednesday = 0, saturday = 0;
    psweek(&sunday, &wednesday, &saturday);
    EXPECT_EQ(sunday, c.sunday) << c.clock;
    EXPECT_EQ(wednesday, c.wednesday) << c.clock;
    EXPECT_EQ(saturday, c.saturday) << c.clock;
  }
  platform::system::setSettings(platform::system::defaultSettings());
}

TEST(NetClock, NicknameLengthRule) {
  struct Case {
    const char* system;    // UTF-8
    // Lengths count in Shift-JIS, where a kana or the ellipsis takes two bytes. One letter and
    // eight kana make 17 bytes, too long; the letter and six kana fill 13, a seventh would cross
    // byte 14, so the ellipsis follows there.
    const char* expected;  // UTF-8
  } cases[] = {
      {"あいうえおかきく", "あいうえおかきく"},           // 16 bytes stay whole
      {"abcdefghijklmnopq", "abcdefghijklmn…"},           // 17 bytes: 14 and the ellipsis
      {"aあいうえおかきく", "aあいうえおか…"},            // 13 bytes: the 14th would split
      {"", "名無し"},
  };
  for (const Case& c : cases) {
    FixClock(0, c.system);
    getNickname();
    EXPECT_EQ(std::string(fwNickname), fwSjisCopy(c.expected)) << c.system;
  }
  platform::system::setSettings(platform::system::defaultSettings());
  // The name is fitted in place: even an empty one needs the full buffer, since the default name
  // is written into it.
  char name[kFittedNameBytes] = "";
  fitNickname(name);
  EXPECT_STREQ(name, kDefaultNickname);
}

// ---- Ticker ------------------------------------------------------------------------------------------

TEST(NetTicker, EqualTextDoesNotRestart) {
  static const char kFirst[] = "MESSAGE";
  // A second array has its own address, so this catches a comparison of pointers instead of text.
  static const char kSame[] = "MESSAGE";
  telopReset(kFirst);
  // Moves the text away from its starting place, where a restart would not show.
  for (int i = 0; i < 5; ++i) telopUpdate();
  const float x0 = telopState.x0;
  const int fast = telopState.fastFrames;
  telopSetText(kFirst);
  telopSetText(kSame);
  EXPECT_EQ(telopState.x0, x0);
  EXPECT_EQ(telopState.fastFrames, fast);
  telopSetText("OTHER");
  EXPECT_EQ(telopState.x0, 480.0f);
  // Five characters of 9 pixels are 45 wide; the second copy follows the first after the gap.
  EXPECT_EQ(telopState.x1, 480.0f + 45.0f + kTelopGap);
  EXPECT_EQ(telopState.fastFrames, kTelopFastFrames);
}

TEST(NetTicker, FastStartThenTwoPixels) {
  struct Case {
    float width, fastStep;
  } cases[] = {{200.0f, 12.5f}, {300.0f, 15.0f}};
  for (const Case& c : cases) {
    telopReset("");
    telopSetText("X");
    // telopSetText has set the width from the text, so the wanted one is put in afterwards; the
    // update works from this field.
    telopState.width = c.width;
    for (int frame = 0; frame < 20; ++frame) {
      const float before = telopState.x0;
      telopUpdate();
      // kTelopFastFrames - 1 updates take the fast step, which depends on the width, and from then
      // on each takes 2 pixels.
      const float expected = frame < kTelopFastFrames - 1 ? c.fastStep : 2.0f;
      EXPECT_FLOAT_EQ(before - telopState.x0, expected) << "width " << c.width << " frame " << frame;
    }
  }
}

TEST(NetTicker, CopiesWrapAFullPeriodApart) {
  telopReset("");
  telopSetText("ABCD");  // 36 pixels
  telopState.fastFrames = 0;
  // One step of 2 gives -37, where the 36 pixels end at -1, just off the screen. The copy then
  // jumps two periods of text plus gap, to land behind the other copy.
  telopState.x0 = -35.0f;
  telopUpdate();
  EXPECT_FLOAT_EQ(telopState.x0, -37.0f + 2.0f * (36.0f + kTelopGap));
}

TEST(NetTicker, VisiblePartIsAtMostTheScreenPlusSix) {
  const std::string longText(200, 'a');
  struct Case {
    const char* text;
    float x;
    bool drawn;
    int skip, count;
  } cases[] = {
      {longText.c_str(), 0.0f, true, 0, 59},    // 480 x 2 / 18 = 53, plus 6
      {longText.c_str(), 300.0f, true, 0, 26},  // 180 x 2 / 18 = 20, plus 6
      {longText.c_str(), -100.0f, true, 10, 60},
      {"abc", 0.0f, true, 0, 3},
      {"abc", -100.0f, false, 0, 0},  // wholly left of the screen
      {"", 0.0f, false, 0, 0},
      {"abc", 600.0f, false, 0, 0},   // right of the screen
  };
  for (const Case& c : cases) {
    FwTelopSpan span{};
    EXPECT_EQ(telopVisibleSpan(c.text, c.x, &span), c.drawn) << c.x;
    // Nothing is drawn, so the span's contents are not looked at.
    if (!c.drawn) continue;
    EXPECT_EQ(span.skip, c.skip) << c.x;
    EXPECT_EQ(span.count, c.count) << c.x;
  }
}

TEST(NetTicker, EmptyTextTakesNoArea) {
  telopReset("");
  // Goes up as drawn text takes an area, so it is zeroed before the draws being measured.
  kitTextArea = 0;
  telopDrawCopies();
  EXPECT_EQ(kitTextArea, 0);
  telopSetText("TEXT");
  telopDrawCopies();
  EXPECT_EQ(kitTextArea, 1) << "the second copy lies right of the screen";
}

}  // namespace
}  // namespace fwnettest
