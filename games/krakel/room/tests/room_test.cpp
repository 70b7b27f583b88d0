// The room screens without a world, over a scripted partner port: the worth an ante room asks for,
// the room rule's check (again on accept), the host list read from other consoles and the search's
// cursor and join, the lobby's member names, start counters, time-out, exit reasons and kicks, and
// where each screen's end leads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/room/kra_menuentry.h"
#include "games/krakel/room/kra_menuentryrule.h"
#include "games/krakel/room/kra_menusearch.h"
#include "games/krakel/room/room_key.h"
#include "games/krakel/room/room_run.h"
#include "games/krakel/menu/glyph_text.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/tests/screen_steps.h"

// Steps the room screens frame by frame against a scripted port and checks their public fields,
// sounds and exits. The Room fixture installs a factory, so the link that a screen or a test opens
// gets a RoomPort, which Port() then reaches through this pointer. A test writes the port's fields
// as if other consoles had sent them, moves the screen on with Tap or Frames, and reads back both
// sides. Search and Lobby build on Room and keep one screen ready. The port exists only once a
// link is open, so its fields are set after Init or RoomLinkStart, and TearDown closes the link
// again.
fwnettest::FakePort* fwnettest::FakePort::last = nullptr;

namespace {

constexpr std::uint32_t kUp = kMenuPadUp, kDown = kMenuPadDown, kLeft = kMenuPadLeft, kRight = kMenuPadRight,
                        kCircle = kMenuPadCircle, kCross = kMenuPadCross;
using menu_steps::kFrame;
using menu_steps::Tap;

int gCancels = 0;  // join requests withdrawn, kept past the port's release

// The partner with five member blocks and the calls the room screens make beyond the shared fake.
class RoomPort : public fwnettest::FakePort {
 public:
  // Gives null outside the five blocks and also at or beyond memberCount. The fixed bound comes
  // first because a test sets memberCount to 9, which alone would let an index run past the array.
  std::uint8_t* MemberBlock(int n) override { return n >= 0 && n < 5 && n < memberCount ? member[n] : nullptr; }
  int SetHelloValueB(std::int32_t v) override { return helloB = v, 0; }
  void SetAutoRefuse(int on) override { autoRefuse = on; }
  int NotAdmitted() override { return notAdmitted; }
  // Tests loop on this count to find the exact frame on which a screen starts the game.
  int GameStart() override { return ++starts, 0; }
  int CancelJoin() override { return ++gCancels, 0; }
  // The name begins at byte 4 of the block, behind the state byte at 2. strncpy writes no
  // terminator for a name of 16 bytes or more, so readers have to bound the length themselves.
  void Name(int n, const char* sjis) { std::strncpy(reinterpret_cast<char*>(member[n] + 4), sjis, 16); }
  // Fills host entry i as another console would announce it. The last address byte is 0x10 + i, so
  // room 1 is recognised later as 0x11.
  void Room(int i, int ante, int members, int limit, const char* name = "HOST") {
    vnetHostEntry& e = rooms[i];
    // Clears what an earlier case left in the entry, including the tail of a longer name.
    e = {};
    e.mac[5] = std::uint8_t(0x10 + i);
    std::strncpy(reinterpret_cast<char*>(e.room.bytes), name, 16);
    // The record holds ante, members and limit as little-endian words at bytes 36, 40 and 44. The
    // lobby test reads the host's own record at the same offsets.
    vnetPutLe32(e.room.bytes + 36, ante);
    vnetPutLe32(e.room.bytes + 40, members);
    vnetPutLe32(e.room.bytes + 44, limit);
    e.used = 1;
    // Only raises the count, so rewriting room 0 keeps the rooms after it. A test that wants a
    // shorter list has to set roomCount itself.
    roomCount = std::max(roomCount, i + 1);
  }

  std::uint8_t member[5][32] = {};
  // The -1 values mean the screen has not made the call yet, which differs from a call with 0:
  // autoRefuse 0 is a room opened again.
  int helloB = -1, autoRefuse = -1, notAdmitted = 0, starts = 0;
};

// The cast holds only while the newest port came from the Room fixture's factory, and the pointer
// is null until a first port exists.
RoomPort& Port() { return *static_cast<RoomPort*>(fwnettest::FakePort::last); }

// Base of the fixtures that need a link. It swaps the port factory for the length of one test and
// offers helpers to dress the hero and let frames pass.
class Room : public menu_steps::NewGameTest {
 protected:
  void SetUp() override {
    NewGameTest::SetUp();
    vnetNewPort = [] { return static_cast<vnetPort*>(new RoomPort); };
    // The counter is a global that outlives each port, so it has to start from zero for each test.
    gCancels = 0;
  }
  void TearDown() override {
    // Also runs after tests that opened no link or have closed theirs already. A link left open
    // would carry its port over into the next test.
    RoomLinkEnd();
    vnetNewPort = vnetNewObjectPort;
  }
  // A part id of the given rank, worn by hero 0.
  static void Wear(int rank) {
    // Starts at 1 because part 0 counts as an empty slot. The first part of the rank will do, as
    // the worth depends on rank alone.
    for (int id = 1; id < kGameDataParts; ++id)
      if (CusPartsGetRank(id) == rank) return GameDataSetCustomSlot(0, id);
    // FAIL leaves this helper but not the calling test, which goes on with nothing new worn.
    FAIL() << "no part of rank " << rank;
  }
  template <typename Screen>
  static void Frames(Screen& s, int n) {
    // Nothing is held or pressed in these frames, so just the screen's own counters, fades and
    // port reads move on.
    for (int i = 0; i < n; ++i) s.Update(0, 0, kFrame);
  }
  const char* Player() { return MenuSjis("プレイヤー"); }
};

// ---- Pad step ----------------------------------------------------------------------------------

TEST(RoomKey, FiresAtOnceAfterSixteenThenEveryFour) {
  // Directions read as digits: 1 up, 2 down, 4 left, 8 right. With down held for 24 frames the key
  // fires on frames 1, 17 and 21, the first repeat after 16 frames and the next after 4.
  struct Case {
    const char* what;
    std::vector<std::uint32_t> held;  // per frame
    std::string fired;                // per frame: '.' none, else the direction's digit
  } cases[] = {
      {"down held", std::vector<std::uint32_t>(24, kDown), "2...............2...2..."},
      {"up wins over down, down over left, left over right",
       {kUp | kDown, kDown | kLeft, kLeft | kRight, kRight},
       "1248"},
      {"another direction starts over", {kRight, kRight, kLeft, kLeft, kRight}, "8.4.8"},
      {"let go and pressed again", {kUp, 0, kUp, 0, kUp}, "1.1.1"},
  };
  for (const Case& c : cases) {
    // A fresh key for each case, since the repeat counter and the last direction live in the
    // object.
    RoomKey k;
    std::string fired;
    for (std::uint32_t h : c.held) {
      // Directions come from the held bits in the first argument, while circle and cross below
      // come from the new presses in the second.
      k.UpdateKey(h, 0);
      fired += k.m_KeyDir == 0 ? '.' : char('0' + k.m_KeyDir);
    }
    EXPECT_EQ(fired, c.fired) << c.what;
  }
  RoomKey k;
  k.UpdateKey(0, kCircle | kCross);
  EXPECT_EQ(k.m_KeyDecide, 1);
  EXPECT_EQ(k.m_KeyCancel, 0) << "circle wins";
  k.UpdateKey(kCross, 0);
  EXPECT_EQ(k.m_KeyCancel, 0) << "a held cross is not a new press";
  k.UpdateKey(0, kCross);
  EXPECT_EQ(k.m_KeyCancel, 1);
}

// ---- Worth and the room rule ------------------------------------------------------------------

TEST_F(Room, AccessoryWorth) {
  EXPECT_EQ(RoomAccessoryWorth(), 0) << "a new game holds nothing and wears nothing (0xff slots)";
  for (int slot = 0; slot < kGameDataSlots; ++slot) GameDataSetCustomSlot(0, 0);
  EXPECT_EQ(RoomAccessoryWorth(), 0) << "slot 0 is empty too";
  Wear(1);
  EXPECT_EQ(RoomAccessoryWorth(), 1);
  // Takes off the part worn above, so that the sum below comes from the stock alone.
  InitializeGameData();
  // Stock counts by the rank of part 5(k+1) for kinds 0-5 and of part k+25 beyond.
  GameDataAddCustomParts(0);
  GameDataAddCustomParts(0);
  GameDataAddCustomParts(7);
  // Kind 0 stands for part 5(0+1) = 5 and was added twice; kind 7 stands for part 7+25 = 32 and
  // was added once.
  EXPECT_EQ(RoomAccessoryWorth(), 2 * CusPartsGetRank(5) + CusPartsGetRank(32));
  // Keeps the comparison above from passing with zero on both sides.
  EXPECT_GT(RoomAccessoryWorth(), 0);
}

// Walks one screen through both checks. Worth 0 fails level 1 on the rule itself, worth 1 passes
// it, raising to level 2 in the confirm step fails again, and going back to level 1 is accepted. A
// refusal leaves the phase at 1, so the player stays on the screen and can correct the level.
TEST_F(Room, RuleAnteNeedsWorthAndIsCheckedAgainOnAccept) {
  kra_menuEntryRule s;
  s.Init(nullptr, nullptr, nullptr);
  menu_steps::Enter(s, s.m_Phase);
  Tap(s, kDown);  // ante battle, level 1
  ASSERT_EQ(s.m_Rule, 1);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_NoGood, 1) << "level 1 with nothing is refused";
  EXPECT_EQ(s.m_Sound, 2);
  EXPECT_EQ(s.m_SubMode, 0);
  // Two keys that would normally act, sent while the refusal stands. Their frames also count
  // towards the darkening measured below.
  Tap(s, kDown);
  Tap(s, kCross);
  EXPECT_EQ(s.m_Rule, 1) << "no cursor moves while the message is raised";
  EXPECT_EQ(s.m_Phase, 1) << "cross does nothing under the message";
  Frames(s, 5);  // with the taps' frames, 10 since the refusal
  EXPECT_EQ(s.m_MsgKind, 0) << "the overlay darkens for 10 frames first";
  Frames(s, 1);
  EXPECT_EQ(s.m_MsgKind, 1);
  // Circle takes the message away only once it is raised, which is why the frames above have to
  // pass first.
  Tap(s, kCircle);
  EXPECT_EQ(s.m_NoGood, 0);

  Wear(1);
  Tap(s, kCircle);
  ASSERT_EQ(s.m_SubMode, 1) << "one worn rank-1 part is enough for level 1";
  Tap(s, kRight);  // level 2 in the confirm step
  EXPECT_EQ(s.GetAnte(), 2);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_NoGood, 1) << "accept checks the raised level again";
  EXPECT_EQ(s.m_Phase, 1);
  // More than the 10 frames of darkening, so the next circle dismisses the message.
  Frames(s, 12);
  Tap(s, kCircle);
  Tap(s, kLeft);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_Phase, 2);
  EXPECT_EQ(s.IsDecide(), 1);
  EXPECT_EQ(s.GetAnte(), 1);
}

// Checks that the plate choice wraps around while the ante level stops at both ends, and that the
// directions repeat as RoomKey lays down.
TEST_F(Room, RuleLevelHeldAtItsEndsAndKeysRepeat) {
  kra_menuEntryRule s;
  s.Init(nullptr, nullptr, nullptr);
  menu_steps::Enter(s, s.m_Phase);
  // Held down: a step on the first frame, 16 frames later, then every 4 frames, wrapping between
  // the two plates.
  std::string seen;
  for (int frame = 1; frame <= 24; ++frame) {
    // The new-press bit is set on the first frame alone and the held bit on all 24, as a pad
    // reports a key kept down. The plate turns to 1 on frame 1, back to 0 on frame 17 and to 1 on
    // frame 21.
    s.Update(kDown, frame == 1 ? kDown : 0, kFrame);
    seen += char('0' + s.m_Rule);
  }
  EXPECT_EQ(seen, "111111111111111100001111");
  // A frame with nothing held ends the repeat, so the next tap counts as a new press.
  s.Update(0, 0, kFrame);
  // Already at the lowest level: the cursor stays at 0, yet the move sound is still chosen.
  Tap(s, kLeft);
  EXPECT_EQ(s.m_AnteCursor, 0);
  EXPECT_EQ(s.m_Sound, 3);
  // The cursor goes 1, 2, 2, 2. The ante is the cursor plus one, so it ends at 3.
  for (int i = 0; i < 4; ++i) Tap(s, kRight);
  EXPECT_EQ(s.m_AnteCursor, 2) << "held at level 3";
  EXPECT_EQ(s.GetAnte(), 3);
  Tap(s, kUp);
  EXPECT_EQ(s.GetAnte(), 0) << "normal battle chosen: no ante";
}

TEST_F(Room, RuleWaysOut) {
  // Each list of taps ends in phase 2, and IsDecide tells an accepted rule from a way out. Cross
  // in the confirm step returns to the rule, so leaving that way takes a second cross.
  struct Case {
    const char* what;
    std::vector<std::uint32_t> taps;
    int decided;
  } cases[] = {{"cross on the rule", {kCross}, 0},
               {"leave in the confirm step", {kCircle, kDown, kCircle}, 0},
               {"normal battle accepted", {kCircle, kCircle}, 1},
               {"confirm cross goes back", {kCircle, kCross, kCross}, 0}};
  for (const Case& c : cases) {
    kra_menuEntryRule s;
    s.Init(nullptr, nullptr, nullptr);
    menu_steps::Enter(s, s.m_Phase);
    for (std::uint32_t b : c.taps) Tap(s, b);
    EXPECT_EQ(s.m_Phase, 2) << c.what;
    EXPECT_EQ(s.IsDecide(), c.decided) << c.what;
    // Lets the leaving phase run out; m_Done is what marks the screen as finished.
    Frames(s, 40);
    EXPECT_EQ(s.m_Done, 1) << c.what;
    kra_menu m;
    RoomRuleDecide(m, s.IsDecide() != 0, s.GetAnte());
    EXPECT_EQ(m.m_State, c.decided ? kMenuEntry : kMenuTitle) << c.what;
  }
}

// ---- Host list and search -----------------------------------------------------------------------

TEST_F(Room, ListKeepsOnlyUsableRooms) {
  RoomPort p;
  // The cases sit on both sides of the limits: ante 0 to 3, room limit 2 to 5, members from 1 up
  // to the limit. A full room, 2 of 2, is still listed.
  struct Case {
    const char* what;
    int ante, members, limit;
    bool listed;
  } cases[] = {{"normal", 0, 1, 5, true},       {"ante 3", 3, 2, 2, true},       {"ante 4", 4, 1, 5, false},
               {"negative ante", -1, 1, 5, false}, {"limit 1", 0, 1, 1, false},  {"limit 6", 0, 1, 6, false},
               {"no members", 0, 0, 5, false},  {"over the limit", 0, 4, 3, false}};
  for (const Case& c : cases) {
    // Room() never lowers the count, so each case clears it before adding its single room.
    p.roomCount = 0;
    p.Room(0, c.ante, c.members, c.limit);
    RoomRow rows[kRoomListRows];
    EXPECT_EQ(RoomListBuild(p.rooms, p.roomCount, rows), c.listed ? 1 : 0) << c.what;
  }
  p.roomCount = 0;
  for (int i = 0; i < 7; ++i) p.Room(i, 0, 1, 5);
  // Seven rooms less this dead one leaves six usable, of which five fit. Row 1 then comes from
  // room 2, hence the address byte 0x12 below.
  p.rooms[1].used = 0;
  // Fills the 36 bytes ahead of the ante, which stays valid, so the room is still listed and the
  // name reader meets no zero byte.
  std::memset(p.rooms[2].room.bytes, 'A', 36);  // a name without its terminator
  RoomRow rows[kRoomListRows];
  EXPECT_EQ(RoomListBuild(p.rooms, p.roomCount, rows), 5) << "at most five rows; the dead entry skipped";
  EXPECT_EQ(rows[1].mac[5], 0x12);
  EXPECT_EQ(std::strlen(rows[1].name), 16u) << "names are read within 16 bytes";
}

// Opens the search screen and brings it to its browsing phase. The list is empty then; tests add
// rooms through Port() afterwards and the screen picks them up on its next frames.
class Search : public Room {
 protected:
  void SetUp() override {
    Room::SetUp();
    s.Init(nullptr, 0, nullptr, nullptr);
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without a port.
    ASSERT_EQ(s.m_NoNet, 0);
    menu_steps::Enter(s, s.m_Phase);
  }
  kra_menuSearch s;
};

TEST_F(Search, EmptyListAndCursorBounds) {
  // With no rows there is nothing to join or move to, so all three keys give the refusal sound and
  // leave the cursor at 0.
  for (std::uint32_t b : {kCircle, kUp, kDown}) {
    Tap(s, b);
    EXPECT_EQ(s.m_Sound, 2) << b;
    EXPECT_EQ(s.m_Cursor, 0) << b;
  }
  for (int i = 0; i < 4; ++i) Port().Room(i, 0, 1, 5);
  // Four rows need three steps; the presses after that are refused at row 3 instead of wrapping to
  // the top.
  for (int i = 0; i < 5; ++i) Tap(s, kDown);
  EXPECT_EQ(s.m_Cursor, 3);
  EXPECT_EQ(s.m_Sound, 2) << "down at the last row";
  // The cursor stood on row 3, which no longer exists. It lands on the new last row, 1, so that
  // circle cannot pick a row past the list.
  Port().roomCount = 2;
  Frames(s, 1);
  EXPECT_EQ(s.m_Cursor, 1) << "a shrinking list pulls the cursor up";
}

TEST_F(Search, JoinFreezesTheListAndTakesTheAnte) {
  Port().Room(0, 0, 1, 5);
  Port().Room(1, 2, 3, 5);
  // Worth 2 just meets the ante of room 1, so the join is not refused.
  Wear(2);
  Tap(s, kDown);
  Tap(s, kCircle);
  EXPECT_EQ(Port().selected, 0x11);
  EXPECT_EQ(s.m_Joined, 1);
  EXPECT_EQ(s.GetRoom(), 2);
  EXPECT_EQ(s.m_Phase, 2);
  // A room that appears after the join must not change the rows, since the joined room's ante was
  // taken from them.
  Port().Room(2, 0, 1, 5);
  Frames(s, 1);
  EXPECT_EQ(s.m_ListCount, 2) << "the list stays frozen";
  kra_menu m;
  RoomSearchDecide(m, s);
  EXPECT_EQ(m.m_State, kMenuEntry);
  EXPECT_EQ(m.m_Ante, 2);
  EXPECT_EQ(m.m_NetRole, 0);
}

// Two ways a join can fail: the screen's own worth check gives state 1, and a port that answers -1
// gives state 2. Both block the cursor until circle dismisses the raised message.
TEST_F(Search, RefusalsShowTheirMessages) {
  struct Case {
    const char* what;
    int ante, select;
    int state;
  } cases[] = {{"ante room without parts", 1, 0, 1}, {"host gone", 0, -1, 2}};
  for (const Case& c : cases) {
    Port().Room(0, c.ante, 1, 5);
    // A second row gives down somewhere to go, so a cursor still at 0 shows the block and not the
    // end of the list.
    Port().Room(1, 0, 1, 5);
    Port().selectResult = c.select;
    Tap(s, kCircle);
    EXPECT_EQ(s.m_JoinState, c.state) << c.what;
    EXPECT_EQ(s.m_Joined, 0) << c.what;
    Tap(s, kDown);
    EXPECT_EQ(s.m_Cursor, 0) << c.what << ": the cursor waits for the message";
    // Together with the frames of the two taps, this reaches the last frame without a message; the
    // next one raises it. Adding a tap above would shift this number.
    Frames(s, 7);
    EXPECT_EQ(s.m_MsgKind, 0) << c.what;
    Frames(s, 1);
    EXPECT_EQ(s.m_MsgKind, c.state) << c.what;
    Tap(s, kCircle);
    EXPECT_EQ(s.m_JoinState, 0) << c.what;
  }
}

TEST_F(Search, LostLinkLeavesToTheLauncherAfterMultiPlay) {
  // An error on the port ends the screen on the next frame, with no key pressed. After a
  // multi-play launch the menu then returns to the title with m_Exit set.
  Port().error = 1;
  Frames(s, 1);
  EXPECT_EQ(s.m_Done, 1);
  kra_menu m;
  m.launchMode = kLaunchMultiPlay;
  RoomSearchDecide(m, s);
  EXPECT_EQ(m.m_State, kMenuTitle);
  EXPECT_EQ(m.m_Exit, 1);
  EXPECT_EQ(gRoomPort, nullptr) << "the link is ended";
}

TEST_F(Room, SearchAsksTheRoomsAnteOfTheAccessories) {
  // The worth has to reach the ante, and being equal is enough: worth 2 enters ante 2 but not ante
  // 3. An ante of 0 asks for nothing.
  struct Case {
    int ante, wornRank;  // 0: nothing worn
    int joinState;       // after circle: 1 refused for the worth, 3 the request went out (and was accepted)
  } cases[] = {{0, 0, 3}, {1, 0, 1}, {1, 1, 3}, {2, 1, 1}, {2, 2, 3}, {3, 2, 1}, {3, 3, 3}};
  for (const Case& c : cases) {
    // Takes off the part of the case before, which would otherwise still count in a case that
    // wears nothing.
    InitializeGameData();
    if (c.wornRank > 0) Wear(c.wornRank);
    kra_menuSearch s;
    s.Init(nullptr, 0, nullptr, nullptr);
    menu_steps::Enter(s, s.m_Phase);
    Port().Room(0, c.ante, 1, 5);
    Tap(s, kCircle);
    EXPECT_EQ(s.m_JoinState, c.joinState) << "ante " << c.ante << " worth " << c.wornRank;
    EXPECT_EQ(s.m_Joined, c.joinState == 3 ? 1 : 0) << "ante " << c.ante << " worth " << c.wornRank;
    // A value of -1 shows that a refusal for the worth never reached the port.
    EXPECT_EQ(Port().selected, c.joinState == 3 ? 0x10 : -1) << "ante " << c.ante << " worth " << c.wornRank;
    if (c.joinState == 3) {
      EXPECT_EQ(s.GetRoom(), c.ante);
    }
    // Ends the link so that the next case opens its own, with no selection left over from this
    // one.
    RoomLinkEnd();
  }
}

// ---- Lobby ------------------------------------------------------------------------------------

TEST_F(Room, DisplayNamesNumberTheDefaultName) {
  const char* p = Player();
  // The fourth name is nine two-byte characters, 18 bytes, and has to come out as eight, 16 bytes.
  // The default name is numbered by its own occurrences and not by cell, so cells 0, 2 and 4
  // become 1, 2 and 3.
  const char* names[5] = {p, "KAI", p, "\x82\x60\x82\x60\x82\x60\x82\x60\x82\x60\x82\x60\x82\x60\x82\x60\x82\x60", p};
  char shown[5][kRoomShownBytes];
  RoomDisplayNames(names, 5, shown);
  EXPECT_STREQ(shown[0], MenuSjis("プレイヤー１"));
  EXPECT_STREQ(shown[1], "KAI");
  EXPECT_STREQ(shown[2], MenuSjis("プレイヤー２"));
  EXPECT_EQ(std::strlen(shown[3]), 16u) << "read within 16 bytes";
  EXPECT_STREQ(shown[4], MenuSjis("プレイヤー３"));
}

TEST(RoomGlow, RisesFastFallsSlow) {
  // The step changes both the value and the direction, and its sign turns at each end, which is
  // what stops the loops below.
  float v = 1.0f, dir = -1.0f;
  int frames = 0;
  while (dir < 0) RoomGlowStep(v, dir), ++frames;
  EXPECT_FLOAT_EQ(v, 0.4f);
  // From 1.0 to 0.4 in 12 frames is 0.05 a frame on average; the way back takes 6 frames, so 0.1 a
  // frame.
  EXPECT_EQ(frames, 12);
  frames = 0;
  while (dir > 0) RoomGlowStep(v, dir), ++frames;
  EXPECT_FLOAT_EQ(v, 1.0f);
  EXPECT_EQ(frames, 6);
}

// Holds a lobby that a test starts either as host, through Host(), or as client, by its own Init
// call. Decide() plays the host's whole way to the start decision.
class Lobby : public Room {
 protected:
  void Host(int members) {
    // Opens the room as host with ante 2. The member count can be set only after this, because
    // Init is what creates the port.
    s.Init(nullptr, 2, 1, nullptr, nullptr);
    ASSERT_EQ(s.m_NoNet, 0);
    Port().memberCount = members;
    menu_steps::Enter(s, s.m_Phase);
  }
  // The host's start: the buttons, circle on start, 30 + 10 frames, circle in the decision window.
  void Decide() {
    Tap(s, kRight);  // from cell 0 to cell 1
    Tap(s, kRight);  // cell 2
    Tap(s, kDown);   // column 2 leads to the start button
    ASSERT_EQ(s.m_Mode, 1);
    ASSERT_EQ(s.m_Button, 0);
    Tap(s, kCircle);
    ASSERT_EQ(s.m_Mode, 2);
    Frames(s, 40);
    Tap(s, kCircle);
  }
  kra_menuEntry s;
};

// Sets each position directly and taps one key. The top row has three cells and the bottom row
// two, with the two buttons in the place of the missing sixth. That is why column 2 leads up or
// down onto the buttons, the bottom row leads sideways onto them, and the top row wraps within
// itself.
TEST_F(Lobby, GridAndButtonsLeadIntoEachOther) {
  Host(3);
  struct Case {
    int mode, col, row, button;
    std::uint32_t key;
    int toMode, toCol, toRow, toButton;  // the cell is not looked at once on the buttons
  } cases[] = {
      {0, 0, 0, 0, kUp, 0, 0, 1, 0},    {0, 0, 1, 0, kDown, 0, 0, 0, 0},  {0, 2, 0, 0, kUp, 1, 2, 0, 1},
      {0, 2, 0, 0, kDown, 1, 2, 0, 0},  {0, 0, 1, 0, kLeft, 1, 0, 1, 0},  {0, 1, 1, 0, kRight, 1, 1, 1, 0},
      {0, 0, 0, 0, kLeft, 0, 2, 0, 0},  {0, 2, 0, 0, kRight, 0, 0, 0, 0}, {0, 1, 0, 0, kRight, 0, 2, 0, 0},
      {0, 1, 1, 0, kLeft, 0, 0, 1, 0},  {1, 0, 0, 0, kUp, 0, 2, 0, 0},    {1, 0, 0, 1, kDown, 0, 2, 0, 0},
      {1, 0, 0, 1, kUp, 1, 0, 0, 0},    {1, 0, 0, 0, kDown, 1, 0, 0, 1},  {1, 0, 0, 0, kLeft, 0, 1, 1, 0},
      {1, 0, 0, 1, kRight, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // Written straight into the screen, so that no case depends on where the one before it ended.
    s.m_Mode = c.mode, s.m_KickCol = c.col, s.m_KickRow = c.row, s.m_Button = c.button;
    Tap(s, c.key);
    const std::string what = "mode " + std::to_string(c.mode) + " cell " + std::to_string(c.col) + "," +
                             std::to_string(c.row) + " button " + std::to_string(c.button) + " key " + std::to_string(c.key);
    EXPECT_EQ(s.m_Sound, 3) << what;
    EXPECT_EQ(s.m_Mode, c.toMode) << what;
    if (c.toMode == 0) {
      EXPECT_EQ(s.m_KickCol, c.toCol) << what;
      EXPECT_EQ(s.m_KickRow, c.toRow) << what;
    } else {
      EXPECT_EQ(s.m_Button, c.toButton) << what;
    }
  }
}

TEST_F(Lobby, HostAloneCannotStart) {
  Host(1);
  // The low bytes of the same ante and limit words that the search list reads from other hosts.
  EXPECT_EQ(Port().room.bytes[36], 2) << "the room record carries the ante";
  EXPECT_EQ(Port().room.bytes[44], 5) << "and the limit";
  // From cell 0 to cell 2 and down onto the start button.
  Tap(s, kRight), Tap(s, kRight), Tap(s, kDown);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_Mode, 1);
  EXPECT_EQ(s.m_Sound, 1);
  EXPECT_EQ(Port().autoRefuse, -1) << "the room stays open";
}

// While the host decides, nobody may join: the port refuses newcomers and the announced limit
// drops to the 3 present. When a member leaves, the decision is dropped and both are undone, with
// the limit back at 5.
TEST_F(Lobby, StartClosesTheRoomAndAChangeReopensIt) {
  Host(3);
  Tap(s, kRight), Tap(s, kRight), Tap(s, kDown);
  Tap(s, kCircle);
  EXPECT_EQ(Port().autoRefuse, 1);
  EXPECT_EQ(Port().helloB, 3) << "limit = members while deciding";
  Port().memberCount = 2;
  Frames(s, 1);
  EXPECT_EQ(s.m_Mode, 1);
  EXPECT_EQ(Port().autoRefuse, 0);
  EXPECT_EQ(Port().helloB, 5);
}

TEST_F(Lobby, HostStartsTwelveFramesAfterItsDecisionThenGameMode) {
  Host(2);
  Decide();
  EXPECT_EQ(Port().member[0][2], 1) << "the decision is the host's state byte";
  // The bound of 40 turns a start that never comes into a failed check instead of an endless loop.
  int frames = 0;
  while (Port().starts == 0 && frames < 40) Frames(s, 1), ++frames;
  EXPECT_EQ(frames, kRoomHostStartFrames) << "counted from the frame after the one that saw the byte";
  EXPECT_EQ(s.m_StartFade, 1);
  const int updates = Port().updates;
  Frames(s, 1);
  EXPECT_EQ(Port().updates, updates) << "the link's own step pauses while the start fade runs";
  // The port reports game mode, which is what completes the start. The host's state byte goes back
  // to 0 so that the decision is not seen a second time.
  Port().inGame = 1;
  Frames(s, 1);
  EXPECT_EQ(s.IsDecide(), 1);
  EXPECT_EQ(s.GetMemberNum(), 2);
  EXPECT_EQ(Port().member[0][2], 0);
  kra_menu m;
  RoomEntryDecide(m, s);
  EXPECT_EQ(m.m_State, kMenuVsRule);
  EXPECT_EQ(m.m_MemberNum, 2);
}

TEST_F(Lobby, ClientCountsTwentyFourAndTimesOutAtThreeHundred) {
  ASSERT_TRUE(RoomLinkStart(false, 0));
  // Set before Init so that the screen starts as the second of two members. A client has nothing
  // to start, so it begins on the buttons at button 1.
  Port().memberCount = 2, Port().myIndex = 1;
  s.Init(nullptr, 0, 0, nullptr, nullptr);
  EXPECT_EQ(s.m_Mode, 1);
  EXPECT_EQ(s.m_Button, 1);
  menu_steps::Enter(s, s.m_Phase);
  Port().Name(1, "KAI");
  // Stands in for the host's decision arriving over the link; a client begins its count when it
  // reads this byte in member 0's block.
  Port().member[0][2] = 1;
  int frames = 0;
  while (Port().starts == 0 && frames < 40) Frames(s, 1), ++frames;
  EXPECT_EQ(frames, kRoomClientStartFrames + 1) << "the frame that sees the byte counts nothing";
  // These frames, the single one below and the frame that made the start call add up to the full
  // time-out, which pins the exact frame on which the reason appears.
  Frames(s, kRoomTimeOutFrames - 2);
  EXPECT_EQ(s.m_ExitReason, 0);
  Frames(s, 1);
  EXPECT_EQ(s.m_ExitReason, kRoomTimeOut);
  Port().member[0][2] = 0;  // the host has timed out as well
  // The message has to be up before circle is taken as its answer and the screen leaves.
  Frames(s, 11);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_Phase, 2);
  kra_menu m;
  m.launchMode = kLaunchMultiPlay;
  RoomEntryDecide(m, s);
  EXPECT_EQ(m.m_State, kMenuTitle);
  EXPECT_EQ(m.m_Exit, 1) << "a MULTI PLAY start goes back to the launcher";
  EXPECT_EQ(gCancels, 1) << "a client withdraws its join";
  EXPECT_EQ(gRoomPort, nullptr) << "and ends the link";
}

TEST_F(Lobby, ClientReasonsOverwriteInOrder) {
  // The reasons rank from weakest to strongest as lost, kicked, full, closed. When several flags
  // are set in the same frame, the last in that order is the one shown.
  struct Case {
    const char* what;
    int joined, kicked, refused, notAdmitted;
    int reason;
  } cases[] = {{"host lost", 0, 0, 0, 0, kRoomHostLost},  {"kicked over lost", 0, 1, 0, 0, kRoomKicked},
               {"full over kicked", 1, 1, 1, 0, kRoomFull}, {"closed over all", 0, 1, 1, 1, kRoomClosed},
               {"none", 1, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(RoomLinkStart(false, 0));
    // A new lobby for each case, because a reason found earlier would stay in the old one. A
    // single Update is enough to read the flags.
    kra_menuEntry lobby;
    lobby.Init(nullptr, 0, 0, nullptr, nullptr);
    Port().joined = c.joined, Port().kicked = c.kicked, Port().refused = c.refused, Port().notAdmitted = c.notAdmitted;
    lobby.Update(0, 0, kFrame);
    EXPECT_EQ(lobby.m_ExitReason, c.reason) << c.what;
  }
}

TEST_F(Lobby, KickNamesOnlyAValidEntry) {
  Host(3);
  // The member table leaves out the host, so entry 0 belongs to cell 1 and entry 1 to cell 2.
  Port().Member(0, "A", 0x21);
  Port().Member(1, "B", 0x22, 0);  // a stale entry
  Tap(s, kRight);
  Tap(s, kCircle);
  ASSERT_EQ(s.m_WinMode, 1);
  // The kick window needs its opening frames before circle counts as the confirmation.
  Frames(s, 11);
  Tap(s, kCircle);
  EXPECT_EQ(Port().kicks, std::vector<int>{0x21});
  // Cell 2 has a member but its table entry is not marked used. The window opens and is confirmed,
  // and still no kick is sent.
  Tap(s, kRight);
  Tap(s, kCircle);
  Frames(s, 11);
  Tap(s, kCircle);
  EXPECT_EQ(Port().kicks.size(), 1u) << "cell 2's entry is not marked used";
  Tap(s, kRight);  // cell 0: the host's own
  Tap(s, kCircle);
  EXPECT_EQ(s.m_WinMode, 0);
  EXPECT_EQ(s.m_Sound, 2);
}

// Cell n maps to entry n-1, so cell 1 gives entry 0 and cell 3 gives entry 2. Cell 0, the host,
// has no entry, and cells from 5 on get null even though entry 4 is marked used; the range is
// checked before the table is read.
TEST(RoomKickEntry, NamesOnlyAUsedEntryOfAMemberCell) {
  vnetMemberName table[kVnetMaxMembers] = {};
  table[0].used = 1, table[0].mac[5] = 0x21;
  table[2].used = 1, table[2].mac[5] = 0x23;
  table[4].used = 1;  // beyond the five cells
  struct Case {
    int cell, mac;  // -1: none
  } cases[] = {{-1, -1}, {0, -1}, {1, 0x21}, {2, -1}, {3, 0x23}, {4, -1}, {5, -1}, {6, -1}, {1000, -1}};
  for (const Case& c : cases) {
    const vnetMemberName* entry = RoomKickEntry(table, c.cell);
    EXPECT_EQ(entry == nullptr ? -1 : entry->mac[5], c.mac) << "cell " << c.cell;
  }
}

TEST_F(Lobby, CountsAndIndexesFromThePortStayWithinTheRoom) {
  Host(2);
  // The count is held between 0 and 5, so -3 gives 0 and 9 gives 5. An own index outside the
  // members, such as 7 of 2, must not lead to a write.
  struct Case {
    int count, myIndex;
    int members;
  } cases[] = {{-3, 0, 0}, {0, 0, 0}, {5, 4, 5}, {9, 0, 5}, {2, 7, 2}, {2, -1, 2}, {3, 2, 3}};
  for (const Case& c : cases) {
    Port().memberCount = c.count, Port().myIndex = c.myIndex;
    // The pattern has no zero byte, so a name read without a bound would run on, and any write to
    // a state byte shows as a changed value.
    std::memset(Port().member, 0xAA, sizeof Port().member);
    Frames(s, 1);
    EXPECT_EQ(s.m_MemberNum, c.members) << c.count;
    char shown[kRoomMaxMembers][kRoomShownBytes];
    s.CellNames(shown);
    for (int i = 0; i < s.m_MemberNum; ++i) EXPECT_LE(std::strlen(shown[i]), std::size_t(kRoomNameBytes)) << c.count;
    // Only this console's own block is written, and only when the port has it.
    const bool own = c.myIndex >= 0 && c.myIndex < 5 && c.myIndex < c.count;
    // With count 3 and index 2, block 2's state byte changes and the other four keep 0xAA. With
    // index 7 or -1 all five keep it.
    for (int m = 0; m < 5; ++m) EXPECT_EQ(Port().member[m][kRoomStateAt] != 0xAA, own && m == c.myIndex) << c.count << " " << m;
  }
}

TEST(RoomGlyphs, EveryCharacterOfTheScreensWordsAndDefaultNameHasOne) {
  for (const char* utf8 : {"プレイヤー１２３４５", "ＮＯＲＭＡＬＢＡＴＴＬＥ", "ＨＯＳＴＲＯＯＭＰＬＡＹＭＯＤＥ", "０６７８９／"}) {
    const char* sjis = MenuSjis(utf8);
    // Each character of these words takes two bytes in Shift-JIS, so the index moves by two.
    for (std::size_t i = 0; sjis[i] != 0; i += 2)
      EXPECT_GE(RoomGlyphOf(std::uint8_t(sjis[i]), std::uint8_t(sjis[i + 1])), 0) << utf8 << " character " << i / 2;
  }
  // The full-width space and a kanji have no glyph and must give a negative index, while kana and
  // small full-width letters have one.
  struct Case {
    const char* utf8;
    bool glyph;
  } cases[] = {{"　", false}, {"漢", false}, {"ア", true}, {"ａ", true}};
  for (const Case& c : cases) {
    const char* sjis = MenuSjis(c.utf8);
    EXPECT_EQ(RoomGlyphOf(std::uint8_t(sjis[0]), std::uint8_t(sjis[1])) >= 0, c.glyph) << c.utf8;
  }
  EXPECT_NE(RoomGlyphOf(0x82, 0x50), RoomGlyphOf(0x82, 0x51)) << "１ and ２ are glyphs of their own";
}

}  // namespace
