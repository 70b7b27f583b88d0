// The ad-hoc table's lobby over a scripted manager, frame by frame with a pad the test holds: the
// room list (unreadable rooms left out, two at most, a vanished room taking the cursor), joining
// and taking the host's rules, the host's start, and the seating hand-shake in game mode with the
// blocks cleared before the round may read them; a forged start record or a failed manager ends
// the lobby as a lost connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/input_script.h"
#include "table/engine/tests/held_pad.h"
#include "table/mahjong/app/mahjong_app.h"
#include "table/mahjong/app/mahjong_matching.h"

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
  int Init(const char*, const AdhocNetInitParams&, const AdhocCtlInitParams&, const AdhocCtlHandler&,
           const MatchingParams&, const MatchingThreadParams&, const MatchingCallback&, const AdhocTimeouts&,
           uint32_t bytes) override {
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
  uint32_t dataBytes = 0;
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
  Frames(1);
  EXPECT_EQ(matching.GetNotice(), MahjongMatching::kNoticeSearching);
  AdhocPeer forged = Console(1, 3, "bad", kHostRules);
  forged.data[0] = 8;  // a character above 7
  manager.rooms = {forged, Console(2, 1, "a", kHostRules), Console(3, 2, "b", kHostRules), Console(4, 4, "c", kHostRules)};
  Frames(1);
  ASSERT_EQ(matching.GetRooms().size(), 2u);
  EXPECT_EQ(matching.GetRooms()[0].mac[5], 2);
  EXPECT_EQ(matching.GetRooms()[1].mac[5], 3);
  EXPECT_EQ(matching.GetRoomCursor(), -1);
  EXPECT_EQ(matching.GetNotice(), MahjongMatching::kNoticeChoose);
  Press(in::kCircle);  // nothing chosen yet
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomList);
  Press(in::kDown);
  EXPECT_EQ(matching.GetRoomCursor(), 0);
  Press(in::kUp);
  EXPECT_EQ(matching.GetRoomCursor(), 1);
  // Room 3 goes away: the cursor with it; room 2 stays where it was.
  manager.rooms.erase(manager.rooms.begin() + 2);
  Frames(1);
  EXPECT_EQ(matching.GetRoomCursor(), -1);
  EXPECT_EQ(matching.GetRooms().size(), 2u);
  // Told until the next key.
  Frames(3);
  EXPECT_EQ(matching.GetNotice(), MahjongMatching::kNoticeGone);
  Press(in::kDown);
  EXPECT_EQ(matching.GetNotice(), MahjongMatching::kNoticeChoose);
  EXPECT_EQ(matching.GetRoomCursor(), 0);
  Press(in::kCross);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kDisconnecting);
  EXPECT_EQ(matching.GetNotice(), MahjongMatching::kNoticeLeaving);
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
  EXPECT_EQ(matching.GetState(), MahjongMatching::kWaitHost);
  EXPECT_EQ(matching.GetNotice(), MahjongMatching::kNoticeWaitHost);
  // Cross withdraws the request; a second choice is accepted.
  Press(in::kCross);
  EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomList);
  Press(in::kCircle);
  manager.state = M::kInRoom;
  Frames(1);
  ASSERT_EQ(matching.GetState(), MahjongMatching::kInRoom);
  EXPECT_TRUE(std::equal(kHostRules, kHostRules + 4, app.rules));
  EXPECT_EQ(matching.GetNotice(), MahjongMatching::kNoticeGuestRoom);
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
    if (joined) {
      manager.state = M::kInRoom;
      Frames(1);
      ASSERT_EQ(matching.GetState(), MahjongMatching::kInRoom);
    }
    manager.rooms.clear();
    manager.state = M::kSearching;
    Frames(2);
    EXPECT_EQ(matching.GetState(), MahjongMatching::kRoomList) << joined;
    EXPECT_EQ(matching.GetNotice(), MahjongMatching::kNoticeGone) << joined;
    EXPECT_EQ(matching.GetRoomCursor(), -1) << joined;
    manager = ScriptedManager{};
  }
}

}  // namespace
