// The ad-hoc table's lobby over a scripted manager, frame by frame with a pad the test holds: the
// room list (unreadable rooms left out, two at most, a vanished room taking the cursor), the room's
// details with its rules, joining and taking the host's rules, the host's start, and the seating
// hand-shake in game mode with the blocks cleared before the round may read them; a forged start
// record or a failed manager ends the lobby as a lost connection. Then the page as drawn: the
// nicknames of the rooms and members and the room's rules.
#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kernel/input_script.h"
#include "table/engine/draw/charactor.h"
#include "table/engine/io/package.h"
#include "table/engine/tests/display_list.h"
#include "table/engine/tests/held_pad.h"
#include "table/engine/text/text_encoding.h"
#include "table/mahjong/app/lobby_cells.h"
#include "table/mahjong/app/mahjong_app.h"
#include "table/mahjong/app/mahjong_lobby_view.h"
#include "table/mahjong/app/mahjong_matching.h"

extern "C" const unsigned char kMahjongPackage[];
extern "C" const unsigned int kMahjongPackage_size;

namespace {

namespace in = platform::input;
namespace mr = mahjong_room;
using M = AdhocManager;

const uint8_t kHostRules[4] = {0xAA, 0x62, 0x60, 0x38};
const uint8_t kGuestRules[4] = {0xAB, 0x62, 0x60, 0x38};

// The manager as the test scripts it: the test sets its lists, data and state; the lobby's requests
// move the state as the real manager's would and are recorded.
class ScriptedManager : public AdhocLobbyManager {
 public:
  int Init(const char* code, const AdhocNetInitParams& net, const AdhocCtlInitParams& ctl, const AdhocCtlHandler&,
           const MatchingParams& matching, const MatchingThreadParams& threads, const MatchingCallback&,
           const AdhocTimeouts& timeouts, uint32_t bytes) override {
    productCode = code;
    netPool = net.poolSize;
    ctlStack = ctl.stackSize;
    helloInterval = matching.helloInterval;
    resendInterval = matching.resendInterval;
    pdpPort = threads.pdpPort;
    entryTimeout = timeouts.gameModeEntry;
    exchangeTimeout = timeouts.replica;
    dataBytes = bytes;
    state = M::kReady;
    return 1;
  }
  void Connect(int role, const char*, int) override { calls.push_back("Connect " + std::to_string(role)); }
  void Update(int) override {}
  void StartMatching(int maxPeers, const void* data, uint32_t length) override {
    calls.push_back("StartMatching " + std::to_string(maxPeers));
    own.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    state = maxPeers == MahjongMatching::kHostPeers ? M::kInRoom : M::kSearching;
  }
  int SelectRoom(const uint8_t*) override {
    calls.push_back("SelectRoom");
    if (refuseSelect) return 0;
    state = M::kRequested;
    return 1;
  }
  void CancelJoinRequest() override { Call("CancelJoinRequest", M::kSearching); }
  void CancelJoin() override { Call("CancelJoin", M::kSearching); }
  void CloseRoom() override { Call("CloseRoom", M::kClosed); }
  void Leave() override { Call("Leave", M::kLeaving); }
  void SetControlFlag(int) override {}
  int GetState() const override { return state; }
  PeerList GetPeers() override { return peers; }
  PeerList GetFoundRooms() override { return rooms; }
  int GetFoundRoomCount() override { return int(rooms.size()); }
  const AdhocPeer* GetFoundRoom(int) override { return nullptr; }
  const AdhocPeer* FindRoom(const uint8_t*) override { return nullptr; }
  void SyncGameMode() override {}
  void UpdateMaster() override {}
  void SetLocalData(const void* data, uint32_t length) override {
    local.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
  }
  void* GetMemberData(int index) override {
    return index < int(members.size()) && !members[size_t(index)].empty() ? members[size_t(index)].data() : nullptr;
  }
  int GetLocalIndex() const override { return localIndex; }
  int IsMemberFlagSet(int index) override { return std::count(lost.begin(), lost.end(), index) > 0; }

  void Call(const char* name, int next) {
    calls.push_back(name);
    state = next;
  }

  int state = M::kConstructed;
  bool refuseSelect = false;
  uint32_t dataBytes = 0;
  std::string productCode;
  int netPool = 0, ctlStack = 0;
  uint32_t helloInterval = 0, resendInterval = 0, pdpPort = 0, entryTimeout = 0, exchangeTimeout = 0;
  int localIndex = 0;
  PeerList peers, rooms;
  std::vector<uint8_t> own, local;
  std::vector<std::vector<uint8_t>> members;
  std::vector<int> lost;
  std::vector<std::string> calls;
};

AdhocPeer Console(uint8_t id, int character, const char* nickname, const uint8_t rules[4]) {
  AdhocPeer peer;
  peer.mac = {2, 0, 0, 0, 0, id};
  const mr::OwnBytes record = mr::WriteOwnRecord(character, nickname, rules);
  peer.SetData(record.data(), record.size());
  return peer;
}

std::vector<uint8_t> Block(const mr::StartRecord& record) {
  const mr::StartBytes bytes = mr::WriteStartRecord(record);
  std::vector<uint8_t> block(bytes.begin(), bytes.end());
  block.resize(mr::kGameModeBytes);
  return block;
}

class MahjongMatchingTest : public ::testing::Test {
 protected:
  MahjongMatchingTest() : app(scenes), matching(app, manager) {}

  void Setup(bool host, const uint8_t rules[4]) {
    std::copy(rules, rules + 4, app.rules);
    matching.Setup(host, host ? 3 : 6, host ? "host" : "guest");
    Frames(2);  // connecting
    manager.state = M::kConnected;
    Frames(1);
  }
  void Frames(int n, uint32_t buttons = 0) {
    for (int i = 0; i < n; ++i) {
      held_pad::Hold(buttons);
      app.pad.Read();
      matching.Update(app.pad);
      held_pad::Hold(0);
      app.pad.Read();
    }
  }
  void Press(uint32_t buttons) { Frames(1, buttons); }

  MahjongScenes scenes{};
  tg_App app;
  ScriptedManager manager;
  MahjongMatching matching;
};

TEST_F(MahjongMatchingTest, TheRoomListShowsTwoReadableRoomsAndLosesTheCursorWithItsRoom) {
  Setup(false, kGuestRules);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kRoomList);
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"Connect 2", "StartMatching 2"}));
  EXPECT_EQ(manager.dataBytes, uint32_t(mr::kGameModeBytes));
  // The manager is set up as the table's network wants it (a sample of its values).
  EXPECT_EQ(manager.productCode, "QRTZ40029");
  EXPECT_EQ(manager.netPool, 0x80000);
  EXPECT_EQ(manager.ctlStack, 8192);
  EXPECT_EQ(manager.helloInterval, 2000000u);
  EXPECT_EQ(manager.resendInterval, 500000u);
  EXPECT_EQ(manager.pdpPort, 2u);
  EXPECT_EQ(manager.entryTimeout, 30000000u) << "µs to enter the game mode";
  EXPECT_EQ(manager.exchangeTimeout, 10000000u);
  Frames(1);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kNoBox);
  AdhocPeer forged = Console(1, 3, "bad", kHostRules);
  forged.data[0] = 8;  // a character above 7
  manager.rooms = {forged, Console(2, 1, "a", kHostRules), Console(3, 2, "b", kHostRules), Console(4, 4, "c", kHostRules)};
  Frames(1);
  ASSERT_EQ(matching.GetRooms().size(), 2u);
  EXPECT_EQ(matching.GetRooms()[0].mac[5], 2);
  EXPECT_EQ(matching.GetRooms()[1].mac[5], 3);
  EXPECT_EQ(matching.GetRoomCursor(), 0) << "a listed room takes the cursor";
  // The cursor stops at both ends of the list.
  const struct {
    uint32_t button;
    int cursor;
  } moves[] = {{in::kUp, 0}, {in::kDown, 1}, {in::kDown, 1}, {in::kUp, 0}, {in::kUp, 0}, {in::kDown, 1}};
  for (const auto& m : moves) {
    Press(m.button);
    EXPECT_EQ(matching.GetRoomCursor(), m.cursor) << m.button;
  }
  // Room 3 goes away: the cursor comes back to the one room left.
  manager.rooms.erase(manager.rooms.begin() + 2, manager.rooms.end());
  Frames(1);
  EXPECT_EQ(matching.GetRooms().size(), 1u);
  EXPECT_EQ(matching.GetRoomCursor(), 0);
  Press(in::kDown);
  EXPECT_EQ(matching.GetRoomCursor(), 0) << "one room: down stays on it";
  manager.rooms.clear();
  Frames(1);
  EXPECT_EQ(matching.GetRoomCursor(), -1) << "no room, no cursor";
  Press(in::kCircle);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomList) << "circle without a room chooses nothing";
  manager.rooms = {Console(2, 1, "a", kHostRules), Console(3, 2, "b", kHostRules)};
  Frames(3);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kNoBox) << "a room leaving the list is no message";
  EXPECT_EQ(matching.GetRoomCursor(), 0);
  // Cross asks first: cross keeps the list, circle leaves.
  Press(in::kCross);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kQuitQuestion);
  Press(in::kDown);
  EXPECT_EQ(matching.GetRoomCursor(), 0) << "the question holds the list's keys";
  Press(in::kCross);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kNoBox);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomList);
  Press(in::kCross);
  Press(in::kCircle);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kDisconnecting);
  EXPECT_EQ(manager.calls.back(), "Leave");
  // The disconnecting box only once leaving has taken more than 60 frames.
  Frames(MahjongMatching::kQuietFrames);
  EXPECT_EQ(matching.GetFrameCount(), MahjongMatching::kQuietFrames);
  manager.state = M::kReady;
  Frames(1);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kLeft);
}

TEST_F(MahjongMatchingTest, AGuestJoinsTakesTheHostsRulesAndIsSeatedAfterTheHostClears) {
  Setup(false, kGuestRules);
  manager.rooms = {Console(2, 1, "host", kHostRules)};
  manager.localIndex = 1;
  Frames(1);
  Press(in::kDown);
  Press(in::kCircle);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomDetails);
  Press(in::kCircle);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kWaitHost);
  // The waiting message only after 60 frames without an answer.
  Frames(MahjongMatching::kQuietFrames);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kNoBox);
  Frames(1);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kAnswerWaitBox);
  // Cross withdraws the request; a second choice is accepted.
  Press(in::kCross);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomList);
  Press(in::kCircle);
  Press(in::kCircle);
  manager.state = M::kInRoom;
  Frames(1);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kInRoom);
  EXPECT_TRUE(std::equal(kHostRules, kHostRules + 4, app.rules));
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kNoBox);
  // Asked whether to leave, the guest goes on to the start once the host starts.
  Press(in::kCross);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kLeaveQuestion);
  manager.state = M::kClosed;
  Frames(1);
  manager.state = M::kInGame;
  Frames(1);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kSeating);
  EXPECT_EQ(manager.local[0], mr::kNothing);

  // The host's seating: the guest keeps its own seat (member 1) first, acknowledges, and waits
  // until the host's block is cleared before clearing its own.
  mr::OwnRecord members[2];
  members[0].character = 1;
  members[1].character = 6;
  const mr::StartRecord record = mr::SeatMembers(members, 2, [] { return 5; });
  manager.members = {Block(record), {}};
  Frames(3);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kReleasing);
  EXPECT_EQ(manager.local[0], mr::kAcknowledged);
  EXPECT_EQ(app.ownSeat, 1);
  EXPECT_EQ(app.member[0], record.seats[1]);
  EXPECT_EQ(app.member[3], record.seats[0]);
  manager.members[0].assign(mr::kGameModeBytes, 0);
  Frames(1);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kSeated);
  EXPECT_EQ(manager.local, std::vector<uint8_t>(mr::kGameModeBytes, 0));
}

TEST_F(MahjongMatchingTest, TheHostStartsWithAGuestSeatsEveryoneAndWaitsForTheClearedBlocks) {
  Setup(true, kHostRules);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kInRoom);
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"Connect 1", "StartMatching 4"}));
  const std::optional<mr::OwnRecord> own = mr::ReadOwnRecord(manager.own.data(), int(manager.own.size()));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->character, 3);
  EXPECT_TRUE(std::equal(kHostRules, kHostRules + 4, own->rules));
  // Alone, circle starts nothing.
  manager.peers = {Console(1, 3, "host", kHostRules)};
  Press(in::kCircle);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kInRoom);
  manager.peers.push_back(Console(2, 6, "guest", kGuestRules));
  manager.peers.push_back(Console(3, 2, "third", kGuestRules));
  Press(in::kCircle);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kStarting);
  EXPECT_EQ(manager.calls.back(), "CloseRoom");
  manager.state = M::kInGame;
  Frames(1);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kSeating);
  const std::optional<mr::StartRecord> posted = mr::ReadStartRecord(manager.local.data(), int(manager.local.size()));
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->kind, mr::kSeating);
  EXPECT_EQ(posted->seats[1] & 0x0f, 6);
  EXPECT_EQ(posted->seats[2] & 0x0f, 2);

  // Member 1 acknowledges; member 2 holds the host back until it is lost.
  mr::StartRecord ack = *posted;
  ack.kind = mr::kAcknowledged;
  manager.members = {{}, Block(ack), std::vector<uint8_t>(mr::kGameModeBytes, 0)};
  Frames(2);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kSeating);
  manager.lost = {2};
  Frames(1);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kReleasing);
  EXPECT_EQ(manager.local, std::vector<uint8_t>(mr::kGameModeBytes, 0));
  EXPECT_EQ(app.ownSeat, 0);
  EXPECT_EQ(app.member[1], posted->seats[1]);
  // Seated once the acknowledging member's block is cleared too.
  Frames(2);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kReleasing);
  manager.members[1].assign(mr::kGameModeBytes, 0);
  Frames(1);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kSeated);
}

TEST_F(MahjongMatchingTest, AForgedStartRecordOrAFailedManagerEndsTheLobby) {
  const struct {
    const char* what;
    void (*fault)(ScriptedManager&);
  } cases[] = {
      {"seats given twice",
       [](ScriptedManager& m) {
         mr::StartRecord r;
         r.kind = mr::kSeating;
         for (uint8_t& s : r.seats) s = 0x10;
         m.members = {Block(r)};
       }},
      {"an unknown kind", [](ScriptedManager& m) { m.members = {std::vector<uint8_t>(mr::kGameModeBytes, 7)}; }},
      {"a failed manager", [](ScriptedManager& m) { m.state = M::kFailed; }},
  };
  for (const auto& c : cases) {
    Setup(false, kGuestRules);
    manager.rooms = {Console(2, 1, "host", kHostRules)};
    Press(in::kDown);
    Press(in::kCircle);
    Press(in::kCircle);
    manager.state = M::kInRoom;
    Frames(1);
    manager.state = M::kClosed;
    Frames(1);
    manager.state = M::kInGame;
    Frames(1);
    ASSERT_EQ(matching.GetState(), MahjongMatching::kSeating) << c.what;
    c.fault(manager);
    Frames(1);
    EXPECT_EQ(matching.GetState(), MahjongMatching::kDisconnecting) << c.what;
    EXPECT_EQ(manager.calls.back(), "Leave") << c.what;
    EXPECT_EQ(app.ownSeat, 0) << c.what;
    manager = ScriptedManager{};
  }
}

// A guest whose room went away (refused, closed or removed) is back in the list and told so.
TEST_F(MahjongMatchingTest, AGuestWhoseRoomWentAwayIsToldInTheList) {
  for (const bool joined : {false, true}) {
    Setup(false, kGuestRules);
    manager.rooms = {Console(2, 1, "host", kHostRules)};
    Press(in::kDown);
    Press(in::kCircle);
    Press(in::kCircle);
    if (joined) {
      manager.state = M::kInRoom;
      Frames(1);
      ASSERT_EQ(matching.GetState(), MahjongMatching::kInRoom);
    }
    manager.rooms.clear();
    manager.state = M::kSearching;
    Frames(2);
    // Refused: the details say the join failed; removed from the room: the room says so.
    EXPECT_EQ(matching.GetState(), joined ? MahjongMatching::kInRoom : MahjongMatching::kRoomDetails) << joined;
    EXPECT_EQ(matching.GetBox(), joined ? MahjongMatching::kWithdrawnBox : MahjongMatching::kJoinFailedBox) << joined;
    Press(in::kCross);
    EXPECT_NE(matching.GetBox(), MahjongMatching::kNoBox) << joined << ": only circle closes the message";
    Press(in::kCircle);
    EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomList) << joined;
    EXPECT_EQ(matching.GetBox(), MahjongMatching::kNoBox) << joined;
    if (joined) {
      EXPECT_EQ(matching.GetRoomCursor(), -1);
    }
    manager = ScriptedManager{};
  }
}

// Circle on a room shows its host and rules first: the room's own, not the guest's, scrolled nine
// rows at a time; circle there asks to join, cross goes back, and a room that goes away meanwhile
// is told in the list.
TEST_F(MahjongMatchingTest, TheRoomDetailsShowTheHostsRulesBeforeTheGuestAsksToJoin) {
  Setup(false, kGuestRules);
  manager.rooms = {Console(2, 1, "host", kHostRules)};
  Press(in::kDown);
  EXPECT_EQ(matching.GetRoomRules(), nullptr);
  Press(in::kCircle);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kRoomDetails);
  EXPECT_TRUE(std::equal(kHostRules, kHostRules + 4, matching.GetRoomRules()));
  EXPECT_TRUE(std::equal(kGuestRules, kGuestRules + 4, app.rules)) << "taken only on joining";
  EXPECT_EQ(std::count(manager.calls.begin(), manager.calls.end(), "SelectRoom"), 0);

  // The top row stays within 0-13; a key held scrolls on by its repeats.
  Press(in::kUp);
  EXPECT_EQ(matching.GetRuleTop(), 0);
  Press(in::kDown);
  EXPECT_EQ(matching.GetRuleTop(), 1);
  Frames(400, in::kDown);
  EXPECT_EQ(matching.GetRuleTop(), MahjongMatching::kLastRuleTop);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomDetails);

  Press(in::kCross);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomList);
  Press(in::kCircle);
  EXPECT_EQ(matching.GetRuleTop(), 0) << "each room's rules start at the top";
  // A join that cannot be asked is told over the details; circle goes back to the list.
  manager.refuseSelect = true;
  Press(in::kCircle);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomDetails);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kJoinFailedBox);
  Press(in::kCircle);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomList);
  manager.refuseSelect = false;
  Press(in::kCircle);
  Press(in::kCircle);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kWaitHost);

  // Joined, the room's rules scroll in the room too, from the top again.
  manager.state = M::kInRoom;
  Frames(1);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kInRoom);
  EXPECT_EQ(matching.GetRuleTop(), 0);
  Press(in::kDown);
  EXPECT_EQ(matching.GetRuleTop(), 1);
  EXPECT_TRUE(std::equal(kHostRules, kHostRules + 4, matching.GetRoomRules()));

  // Leaving the room is asked first; back in the list, the room vanishes while its details are shown.
  Press(in::kCross);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kLeaveQuestion);
  Press(in::kCross);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kNoBox);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kInRoom);
  Press(in::kCross);
  Press(in::kCircle);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kRoomList);
  EXPECT_EQ(manager.calls.back(), "CancelJoin");
  Press(in::kDown);
  Press(in::kCircle);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kRoomDetails);
  manager.rooms.clear();
  Frames(1);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomDetails);
  EXPECT_EQ(matching.GetBox(), MahjongMatching::kRoomGoneBox);
  EXPECT_EQ(matching.GetRoomCursor(), -1);
  Press(in::kCircle);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomList);
}

TEST_F(MahjongMatchingTest, TheHostsRoomShowsItsOwnRules) {
  Setup(true, kHostRules);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kInRoom);
  EXPECT_TRUE(std::equal(kHostRules, kHostRules + 4, matching.GetRoomRules()));
  Press(in::kDown);
  EXPECT_EQ(matching.GetRuleTop(), 1);
}

// ---- The page ----------------------------------------------------------------------------------

// The lobby's page as drawn: names are found by where the page puts them.
class MahjongLobbyPage : public MahjongMatchingTest {
 protected:
  static void SetUpTestSuite() { lib_ = new FontLib; }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  MahjongLobbyPage() {
    package.Open(kMahjongPackage, kMahjongPackage + kMahjongPackage_size);
    for (int c = 0; c < 8; ++c) figures[c].Setup(package, c, 0xff000000 | uint32_t(c));
    icons.Load(package, "private/image/config1.gim");
    cells.Load(package, "private/image/config2.gim");
  }
  std::vector<RecordedSprite> Drawn() {
    return RecordList([&] { view.Draw(matching, false, false); }).sprites;
  }
  // The width (pixels) of a text as the page's names render it.
  int NameWidth(const char* utf8) {
    UniString text;
    text.SetUtf8(utf8);
    TextSprite sprite(face);
    sprite.SetText(text.GetBuffer(), text.GetLength() * 2);
    sprite.Render(0, -1, -1, MahjongLobbyView::kNamePitch, 1);
    return sprite.GetLineRect(0).width;
  }
  // The width (pixels) of the text the page draws from the point on (a text is drawn in strips side
  // by side); nothing when no text starts there.
  static std::vector<int> WidthsAt(const std::vector<RecordedSprite>& sprites, IPoint at, uint32_t colour) {
    int right = at.x;
    for (bool more = true; more;) {
      more = false;
      for (const RecordedSprite& s : sprites) {
        if (s.dest.x != right || s.dest.y != at.y || s.colour != colour || s.dest.width <= 0) continue;
        right += s.dest.width;
        more = true;
      }
    }
    return right > at.x ? std::vector{right - at.x} : std::vector<int>{};
  }

  static FontLib* lib_;
  FontFace face{0};
  Package package;
  TCharactor figures[8];
  TextureSprite icons, cells;
  MahjongLobbyView view{figures, face, &icons, &cells};
};
FontLib* MahjongLobbyPage::lib_ = nullptr;

using V = MahjongLobbyView;

// A button's icon as drawn: where, which, in what colour.
struct Icon {
  int x, y, icon;
  uint32_t colour;
  bool operator==(const Icon&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Icon& i) {
  return out << "(" << i.x << ", " << i.y << " icon " << i.icon << " " << std::hex << i.colour << std::dec << ")";
}
std::vector<Icon> IconsOf(const std::vector<RecordedSprite>& sprites) {
  std::vector<Icon> icons;
  for (const RecordedSprite& s : sprites)
    if (s.src.y == V::kIconCell.y && s.src.width == V::kIcon && s.dest.width == V::kIcon)
      icons.push_back({s.dest.x, s.dest.y, (s.src.x - V::kIconCell.x) / V::kIconStep, s.colour});
  return icons;
}
// A filled rectangle, drawn in strips side by side.
bool HasFill(const std::vector<RecordedSprite>& sprites, const IRect& r, uint32_t colour) {
  int right = r.x;
  for (bool more = true; more && right < r.x + r.width;) {
    more = false;
    for (const RecordedSprite& s : sprites) {
      if (s.dest.x != right || s.dest.y != r.y || s.dest.height != r.height || s.colour != colour || s.dest.width <= 0) continue;
      right += s.dest.width;
      more = true;
    }
  }
  return right == r.x + r.width;
}

// Each step's page: its title, the keys on the bar (a key that would do nothing yet dimmed) and the
// box over it, each where the page puts it; the starting box stands on the background alone.
TEST_F(MahjongLobbyPage, EachStepShowsItsTitleButtonsAndBox) {
  constexpr uint32_t W = V::kWhite, D = V::kDimmed;
  const int none = -1;
  struct Case {
    const char* what;
    std::function<void()> reach;
    int title, message;
    std::vector<Icon> icons;
  };
  const AdhocPeer room = Console(2, 1, "host", kHostRules);
  // The width a button's caption takes, for where a centred button's icon stands.
  auto centred = [&](int text, IPoint at, int icon) {
    fontTexture t;
    t.SetText(face, V::TextOf(text));
    IPoint size = t.GetExtent().GetSize();
    size.ScalePercent(V::kButtonPercent);
    return Icon{at.x - (V::kCaptionGap + size.x) / 2, at.y, icon, W};
  };
  const Case cases[] = {
      {"no room yet", [&] { Setup(false, kGuestRules); }, V::kSearchingTitle, none,
       {{180, 253, 0, D}, {300, 253, 1, W}}},
      {"a room found", [&] { manager.rooms = {room}; Frames(1); }, V::kSearchingTitle, none,
       {{180, 253, 0, W}, {300, 253, 1, W}}},
      {"stop?", [&] { Press(in::kCross); }, V::kSearchingTitle, V::kQuitQuestionText,
       {{180, 253, 0, W}, {300, 253, 1, W}, centred(V::kYes, V::kYesAt, 0), centred(V::kNo, V::kNoAt, 1)}},
      {"the room's details", [&] { Press(in::kCross); Press(in::kDown); Press(in::kCircle); }, V::kDetailsTitle, none,
       {{180, 253, 0, W}, {300, 253, 1, W}}},
      {"asking, answered within 60 frames", [&] { Press(in::kCircle); Frames(59); }, V::kDetailsTitle, none,
       {{180, 253, 0, W}, {300, 253, 1, W}}},
      {"asking for long", [&] { Frames(2); }, V::kDetailsTitle, V::kAnswerWait,
       {{180, 253, 0, W}, {300, 253, 1, W}, centred(V::kCancel, V::kBoxButtonAt, 1)}},
      {"the guest in the room", [&] { manager.peers = {room}; manager.state = M::kInRoom; Frames(1); },
       V::kWaitingTitle, none, {{240, 253, 1, W}}},
      {"leave?", [&] { Press(in::kCross); }, V::kWaitingTitle, V::kLeaveQuestionText,
       {{240, 253, 1, W}, centred(V::kYes, V::kYesAt, 0), centred(V::kNo, V::kNoAt, 1)}},
      {"removed from the room", [&] { manager.state = M::kSearching; Frames(1); }, V::kWaitingTitle, V::kWithdrawn,
       {{240, 253, 1, W}, centred(V::kOk, V::kBoxButtonAt, 0)}},
      {"the room gone from its details", [&] { Press(in::kCircle); Press(in::kDown); Press(in::kCircle); manager.rooms.clear(); Frames(1); },
       V::kDetailsTitle, V::kRoomGone, {{180, 253, 0, W}, {300, 253, 1, W}, centred(V::kOk, V::kBoxButtonAt, 0)}},
      {"the host alone", [&] { manager = ScriptedManager{}; manager.peers = {room}; Setup(true, kHostRules); },
       V::kAcceptingTitle, none, {{180, 253, 0, D}, {300, 253, 1, W}}},
      {"the host with a guest", [&] { manager.peers = {room, Console(3, 2, "guest", kGuestRules)}; Frames(1); },
       V::kAcceptingTitle, none, {{180, 253, 0, W}, {300, 253, 1, W}}},
  };
  for (const Case& c : cases) {
    c.reach();
    const std::vector<RecordedSprite> sprites = Drawn();
    fontTexture title;
    title.SetText(face, V::TextOf(c.title));
    title.SetPercent(V::kPagePercent);
    title.SetAlign(fontTexture::kCentre);
    title.SetBox(V::kPageTitle);
    title.UpdateLayout();
    EXPECT_EQ(WidthsAt(sprites, {title.GetDest().x, title.GetDest().y}, W), std::vector{title.GetDest().width}) << c.what;
    EXPECT_TRUE(HasFill(sprites, V::kBar, V::kInk)) << c.what;
    EXPECT_EQ(HasFill(sprites, V::kMessageBox, V::kBoxColour), c.message != none) << c.what;
    if (c.message != none) {
      fontTexture message;
      message.SetText(face, V::TextOf(c.message));
      IPoint size = message.GetExtent().GetSize();
      size.ScalePercent(V::kButtonPercent);
      EXPECT_EQ(WidthsAt(sprites, {V::kMessageAt.x - size.x / 2, V::kMessageAt.y}, W), std::vector{size.x}) << c.what;
    }
    EXPECT_EQ(IconsOf(sprites), c.icons) << c.what;
  }
}

// The host's start: the starting box alone on the background, its spinner turning to the next of
// its four pictures each time the count passes 254 (every 32 frames), back to the first after four.
// The page stands on the lobby panel every table game draws: the panel, its frame, the shadow
// lines along its right and bottom edges and the bottom bar.
TEST_F(MahjongLobbyPage, ThePageStandsOnTheTableGamesLobbyPanel) {
  Setup(false, kGuestRules);
  const auto sprites = Drawn();
  EXPECT_TRUE(HasFill(sprites, {12, 6, 455, 235}, V::kPanel));
  EXPECT_TRUE(HasFill(sprites, {467, 7, 1, 235}, V::kShadow));
  EXPECT_TRUE(HasFill(sprites, {13, 241, 455, 1}, V::kShadow));
  EXPECT_TRUE(HasFill(sprites, {0, 248, 480, 24}, V::kInk));
}

// The slots, backings and scroll arrows are cells of the settings scene's second picture: every
// slot shows its frame, a slot with someone in it the backing, the cursor's room a frame of its
// own; an arrow is pressed while its key is held and scrolling is possible, translucent at an end.
TEST_F(MahjongLobbyPage, SlotsAndArrowsAreCellsOfTheSettingsPicture) {
  namespace cells = mahjong_lobby_cells;
  const IRect up{cells::kArrows[0].x, cells::kArrows[0].y, cells::kArrow, cells::kArrow};
  const IRect down{cells::kArrows[1].x, cells::kArrows[1].y, cells::kArrow, cells::kArrow};
  const IRect upPressed{cells::kArrows[2].x, cells::kArrows[2].y, cells::kArrow, cells::kArrow};
  const IRect downPressed{cells::kArrows[3].x, cells::kArrows[3].y, cells::kArrow, cells::kArrow};
  // Where the cell is drawn, in what colour (a picture is drawn in strips: its first one).
  auto placed = [](const std::vector<RecordedSprite>& sprites, const IRect& cell) {
    std::vector<std::tuple<int, int, uint32_t>> at;
    for (const RecordedSprite& s : sprites)
      if (s.src.x == cell.x && s.src.y == cell.y && s.src.height == cell.height && s.dest.height == cell.height)
        at.push_back({s.dest.x, s.dest.y, s.colour});
    return at;
  };
  using At = std::vector<std::tuple<int, int, uint32_t>>;
  constexpr uint32_t W = V::kWhite, T = V::kTranslucent;

  Setup(false, kGuestRules);
  manager.rooms = {Console(1, 1, "host", kHostRules)};
  Frames(1);
  std::vector<RecordedSprite> sprites = Drawn();
  EXPECT_EQ(placed(sprites, cells::kSlotFrame), (At{{148, 74, W}, {148, 154, W}}));
  EXPECT_EQ(placed(sprites, cells::kBacking), (At{{148, 74, W}})) << "only the found room";
  EXPECT_TRUE(HasFill(sprites, {148, 74, 2, 44}, V::kCursor)) << "the cursor's room";
  EXPECT_FALSE(HasFill(sprites, {148, 154, 2, 44}, V::kCursor));

  Press(in::kCircle);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kRoomDetails);
  const struct {
    const char* what;
    uint32_t held;
    At up, down, upPressed, downPressed;
  } cases[] = {
      {"at the top", 0, {{320, 61, T}}, {{320, 200, W}}, {}, {}},
      {"down held", in::kDown, {{320, 61, W}}, {}, {}, {{320, 200, W}}},
      {"down held on", in::kDown, {{320, 61, W}}, {}, {}, {{320, 200, W}}},
      {"up held, one row left to scroll", in::kUp, {}, {{320, 200, W}}, {{320, 61, W}}, {}},
  };
  for (const auto& c : cases) {
    if (c.held) {
      held_pad::Hold(c.held);
      app.pad.Read();
      matching.Update(app.pad);
    }
    sprites = RecordList([&] { view.Draw(matching, c.held == in::kUp, c.held == in::kDown); }).sprites;
    if (c.held) {
      held_pad::Hold(0);
      app.pad.Read();
    }
    EXPECT_EQ(placed(sprites, up), c.up) << c.what;
    EXPECT_EQ(placed(sprites, down), c.down) << c.what;
    EXPECT_EQ(placed(sprites, upPressed), c.upPressed) << c.what;
    EXPECT_EQ(placed(sprites, downPressed), c.downPressed) << c.what;
  }
  EXPECT_EQ(placed(sprites, cells::kSlotFrame), (At{{28, 113, W}})) << "the host's slot";
  EXPECT_EQ(placed(sprites, cells::kBacking), (At{{28, 113, W}}));
}

TEST_F(MahjongLobbyPage, TheStartingBoxSpinsOverTheBackgroundAlone) {
  manager.peers = {Console(2, 1, "host", kHostRules), Console(3, 2, "guest", kGuestRules)};
  Setup(true, kHostRules);
  Press(in::kCircle);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kStarting);
  auto spinner = [&] {
    std::vector<int> pictures;
    for (const RecordedSprite& s : Drawn())
      if (s.dest.x == V::kSpinAt.x && s.dest.y == V::kSpinAt.y && s.dest.height == V::kSpin && s.src.y == V::kSpinCell.y)
        pictures.push_back(s.src.x / V::kSpin);
    return pictures;
  };
  const std::vector<RecordedSprite> sprites = Drawn();
  EXPECT_TRUE(HasFill(sprites, V::kStartBox, V::kBoxColour));
  EXPECT_FALSE(HasFill(sprites, V::kLobbyPanel, V::kPanel)) << "no panel under the starting box";
  EXPECT_TRUE(IconsOf(sprites).empty());
  for (int line = 0; line < 2; ++line) {
    fontTexture text;
    text.SetText(face, V::TextOf(line == 0 ? V::kStartingText : V::kPleaseWait));
    IPoint size = text.GetExtent().GetSize();
    size.ScalePercent(V::kStartPercent);
    EXPECT_EQ(WidthsAt(sprites, V::kStartLines[line], V::kWhite), std::vector{size.x}) << line;
  }
  EXPECT_EQ(spinner(), std::vector{0});  // one frame of the count done
  Frames(30);
  EXPECT_EQ(spinner(), std::vector{0}) << "31 frames: 248";
  Frames(1);
  EXPECT_EQ(spinner(), std::vector{1}) << "32 frames: past 254";
  Frames(32 * 3);
  EXPECT_EQ(spinner(), std::vector{0}) << "four turns: the first picture again";
}

// Leaving quickly shows nothing; after 60 frames the disconnecting box says so, on the background.
TEST_F(MahjongLobbyPage, TheDisconnectingBoxOnlyForASlowLeave) {
  Setup(false, kGuestRules);
  Press(in::kCross);
  Press(in::kCircle);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kDisconnecting);
  Frames(MahjongMatching::kQuietFrames);
  EXPECT_TRUE(Drawn().empty()) << "60 frames of leaving";
  Frames(1);
  const std::vector<RecordedSprite> sprites = Drawn();
  EXPECT_TRUE(HasFill(sprites, V::kMessageBox, V::kBoxColour));
  EXPECT_FALSE(HasFill(sprites, V::kLobbyPanel, V::kPanel));
  const IPoint at[2] = {V::kMessageAt, V::kSecondLineAt};
  const int texts[2] = {V::kDisconnectingText, V::kPleaseWait};
  for (int line = 0; line < 2; ++line) {
    fontTexture text;
    text.SetText(face, V::TextOf(texts[line]));
    IPoint size = text.GetExtent().GetSize();
    size.ScalePercent(V::kButtonPercent);
    EXPECT_EQ(WidthsAt(sprites, {at[line].x - size.x / 2, at[line].y}, V::kWhite), std::vector{size.x}) << line;
  }
}

// Each room shows its host's nickname beside its figure: five characters whole, a longer name cut
// to five and "…", a peer's field of seven units without an end read no further.
TEST_F(MahjongLobbyPage, TheRoomsShowTheirHostsNicknames) {
  Setup(false, kGuestRules);
  AdhocPeer unended = Console(3, 2, "", kHostRules);
  for (int u = 0; u < mr::kNameUnits; ++u) unended.data[size_t(1 + 2 * u)] = 'W';
  const struct {
    const char* what;
    std::vector<AdhocPeer> rooms;
    std::vector<const char*> shown;
  } cases[] = {
      {"five characters whole", {Console(1, 1, "ABCDE", kHostRules)}, {"ABCDE"}},
      {"six cut to five", {Console(1, 1, "ABCDEF", kHostRules), Console(2, 5, "i", kHostRules)}, {"ABCDE…", "i"}},
      {"seven units unended", {Console(2, 5, "i", kHostRules), unended}, {"i", "WWWWWWW"}},
      {"kana", {Console(1, 1, "まーじゃん", kHostRules)}, {"まーじゃん"}},
  };
  for (const auto& c : cases) {
    manager.rooms = c.rooms;
    Frames(1);
    const std::vector<RecordedSprite> sprites = Drawn();
    for (size_t i = 0; i < 2; ++i) {
      const IPoint slot = MahjongLobbyView::kRoomSlots[i];
      const IPoint at{slot.x + MahjongLobbyView::kRoomNameX, slot.y + MahjongLobbyView::kNameDown};
      const std::vector<int> expected = i < c.shown.size() ? std::vector{NameWidth(c.shown[i])} : std::vector<int>{};
      EXPECT_EQ(WidthsAt(sprites, at, MahjongLobbyView::kInk), expected) << c.what << " room " << i;
    }
  }
}

// The chosen room's host, then in the room every member, each with its nickname; the rule panel
// shows the room's values (not the guest's own) from the top row the lobby scrolled to.
TEST_F(MahjongLobbyPage, TheRoomShowsItsMembersNamesAndTheRoomsRules) {
  int option[kRuleCount];
  DefaultRuleOptions(option);
  option[5] = 0;   // カンドラ: なし (the guest's own: カンウラもあり)
  option[17] = 4;  // 二翻縛り: 5本場以降 (the guest's own: なし)
  uint8_t roomRules[4];
  PackRuleOptions(option, roomRules);
  int own[kRuleCount];
  DefaultRuleOptions(own);
  uint8_t ownRules[4];
  PackRuleOptions(own, ownRules);
  ASSERT_NE(own[5], option[5]);
  ASSERT_NE(own[17], option[17]);

  Setup(false, ownRules);
  manager.rooms = {Console(1, 1, "ホスト", roomRules)};
  Press(in::kDown);
  Press(in::kCircle);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kRoomDetails);
  auto valueWidths = [&](int top) {
    std::vector<int> widths;
    for (int row = 0; row < MahjongMatching::kRuleRows; ++row) {
      fontTexture value;
      value.SetText(face, kValueTexts[kRuleOptions[top + row].list][option[top + row]]);
      value.SetPercent(MahjongLobbyView::kRulePercent);
      value.SetBox({MahjongLobbyView::kRuleValueX, 0, 100, 14});
      value.UpdateLayout();
      widths.push_back(value.GetDest().width);
    }
    return widths;
  };
  auto drawnValues = [&] {
    const std::vector<RecordedSprite> drawn = Drawn();
    std::vector<int> widths;
    for (int row = 0; row < MahjongMatching::kRuleRows; ++row) {
      const IPoint at{MahjongLobbyView::kRuleValueX, MahjongLobbyView::kRuleY + MahjongLobbyView::kRuleStep * row};
      for (int w : WidthsAt(drawn, at, MahjongLobbyView::kInk)) widths.push_back(w);
    }
    return widths;
  };
  std::vector<RecordedSprite> sprites = Drawn();
  EXPECT_EQ(WidthsAt(sprites, MahjongLobbyView::kHostNameAt, MahjongLobbyView::kInk),
            std::vector{NameWidth("ホスト")});
  EXPECT_EQ(drawnValues(), valueWidths(0));
  Frames(400, in::kDown);
  ASSERT_EQ(matching.GetRuleTop(), MahjongMatching::kLastRuleTop);
  EXPECT_EQ(drawnValues(), valueWidths(MahjongMatching::kLastRuleTop));

  Press(in::kCircle);
  manager.state = M::kInRoom;
  manager.peers = {Console(1, 1, "ホスト", roomRules), Console(4, 6, "guest", ownRules),
                   Console(5, 2, "sixsix", ownRules)};
  Frames(1);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kInRoom);
  sprites = Drawn();
  const char* const names[] = {"ホスト", "guest", "sixsi…"};
  for (int i = 0; i < 4; ++i) {
    const IPoint at{MahjongLobbyView::kMemberX + MahjongLobbyView::kMemberNameX,
                    MahjongLobbyView::kMemberY + MahjongLobbyView::kMemberStep * i + MahjongLobbyView::kNameDown};
    const std::vector<int> expected = i < 3 ? std::vector{NameWidth(names[i])} : std::vector<int>{};
    EXPECT_EQ(WidthsAt(sprites, at, MahjongLobbyView::kInk), expected) << i;
  }
  EXPECT_EQ(drawnValues(), valueWidths(0));
}

}  // namespace
