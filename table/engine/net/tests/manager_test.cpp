// The ad-hoc manager's state machine over the fakes: idle states, the host's and the client's
// paths into game mode, a control error in the frame the game starts, and the game-mode accessors.
#include "table/engine/net/adhoc_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/utility.h"
#include "table/engine/net/tests/fakes.h"

namespace {

using namespace adhoctest;
using Calls = std::vector<std::string>;

// With the 2-byte mask in front, each member's buffer is 6 bytes long.
constexpr uint32_t kDataSize = 4;  // bytes of each console's block

void InitManager(AdhocManager& m) {
  // Of the two time-outs, the first comes back as 20000000 in the createGameMode and joinGameMode
  // calls that the tests expect.
  m.Init("QRTZ40029", {524288, 28, 2048, 28, 2048}, {8192, 29}, {}, MatchingParams{}, MatchingThreadParams{},
         MatchingCallback{}, AdhocTimeouts{20000000, 2000000}, kDataSize);
}

// A direct connection that the control's connect event completes.
void Connect(AdhocManager& m, int role) {
  m.Connect(role, "REVERSI", 0);
  // The faked connect call does not change the platform's state, so the test sets it before the
  // event. HandleEvent informs the control, and the manager follows in the next Update.
  fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_CONNECTED;
  m.Net().HandleEvent(SCE_NET_ADHOCCTL_EVENT_CONNECT, 0);
  m.Update(1);
}

// The event goes straight into the matching object with the context id 3 that the faked create
// returned. An empty option is passed as null with length 0.
void Event(AdhocMatch& match, int event, int console, const Bytes& option = {}) {
  const AdhocMac mac = MacOf(console);
  match.OnEvent(3, event, mac.data(), int(option.size()), option.empty() ? nullptr : option.data());
}

// The first member is the room's host, so its record has to carry the address the event is sent
// from. The name "ZQXW" turns up again when the client joins game mode.
Bytes RoomOf(const std::vector<AdhocPeer>& members) {
  AdhocRoom room;
  std::memcpy(room.groupName, "ZQXW", 4);
  for (const AdhocPeer& p : members) room.AddMember(p);
  return HelloBytes(room);
}

// The list's order is kept, so a comparison checks who is in it and also the order.
std::vector<int> Consoles(const PeerList& list) {
  std::vector<int> out;
  for (const AdhocPeer& p : list) out.push_back(p.mac[5]);
  return out;
}

// This looks for one call among others, for steps that make further calls the test does not spell
// out.
bool Called(const Calls& calls, const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

// Console 2 as client, joined to console 1's room (manager state 7).
void JoinRoom(AdhocManager& m) {
  // The console number is set before Init, so that each step from there on sees the address of
  // console 2.
  fakes().localConsole = 2;
  InitManager(m);
  Connect(m, AdhocManager::kRoleClient);
  m.StartMatching(4, "me", 2);
  Event(m.Client(), kMatchHello, 1, RoomOf({Peer(1, 1, 1, "host data")}));
  // A failed ASSERT in this helper ends the helper and not the test that called it.
  ASSERT_EQ(m.GetFoundRoomCount(), 1);
  // A room can be selected once a hello has listed it. The manager changes to kRequested within
  // the call, without an Update.
  ASSERT_EQ(m.SelectRoom(MacOf(1).data()), 1);
  ASSERT_EQ(m.GetState(), AdhocManager::kRequested);
  Event(m.Client(), kMatchAccept, 1, RoomOf({Peer(1, 1, 1, "host data")}));
  // Accept and establishment move the matching object on at once; the manager's own state follows
  // in the Update below.
  Event(m.Client(), kMatchEstablished, 1);
  m.Update(1);
  ASSERT_EQ(m.GetState(), AdhocManager::kInRoom);
}

class Manager : public ::testing::Test {
 protected:
  // The fakes outlive a test, so each one starts from the defaults.
  void SetUp() override { ResetFakes(); }
};

TEST_F(Manager, IdleStatesNeitherChangeNorAdvanceTheControl) {
  InConsole([] {
    AdhocManager m;
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kConstructed);
    InitManager(m);
    EXPECT_EQ(m.GetState(), AdhocManager::kReady);
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_CONNECTED;
    // The platform still reports a connection here, so the control stays in kDisconnecting. After
    // the state is set to disconnected, an Update that advanced the control would take it out of
    // there; in kReady none does.
    m.Net().Disconnect();  // the control waits for the platform
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kReady);
    EXPECT_EQ(m.Net().GetState(), AdhocCtl::kDisconnecting) << "state 4 does not advance the control";

    // An error while the manager waits in 2 keeps its dialog pending until matching starts.
    Connect(m, AdhocManager::kRoleClient);
    ASSERT_EQ(m.GetState(), AdhocManager::kConnected);
    // The control opens its error dialog at the event itself, before any Update.
    m.Net().HandleEvent(SCE_NET_ADHOCCTL_EVENT_ERROR, 0x1234);
    fakes().msgStatus = SCE_UTILITY_STATUS_NONE;  // the dialog would close at once
    TakeCalls();
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kConnected);
    EXPECT_EQ(m.Net().GetState(), AdhocCtl::kErrorDialog);
    // A control that had been advanced would have seen the closed dialog and begun to disconnect.
    EXPECT_FALSE(Called(TakeCalls(), "disconnect"));
    // The dialog counts as open again, so the Update after StartMatching finds it and the manager
    // goes from kSearching to kErrorDialog.
    fakes().msgStatus = SCE_UTILITY_STATUS_RUNNING;
    m.StartMatching(4, nullptr, 0);
    EXPECT_EQ(m.GetState(), AdhocManager::kSearching);
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kErrorDialog);
    fakes().msgStatus = SCE_UTILITY_STATUS_NONE;
    // Both conditions are set before the one Update: the dialog is closed and the platform is
    // disconnected. With both met, the manager reaches kFailed in a single step.
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
    m.Update(1);  // the dialog closed and the control disconnected
    EXPECT_EQ(m.GetState(), AdhocManager::kFailed);

    // A direct connection that cannot start fails at once, and 13 stays.
    fakes().connectResult = -1;
    m.Connect(AdhocManager::kRoleHost, "REVERSI", 0);
    // The refused call is reported by Connect itself, with no Update in between.
    EXPECT_EQ(m.GetState(), AdhocManager::kFailed);
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_CONNECTED;
    // A connect event that arrives after the failure does not revive the manager.
    m.Net().HandleEvent(SCE_NET_ADHOCCTL_EVENT_CONNECT, 0);
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kFailed);
  });
}

TEST_F(Manager, HostPathIntoGameModeAndTheAccessors) {
  InConsole([] {
    AdhocManager m;
    // The accessors have to answer without a set-up: 0 for a flag, null for data and -1 for the
    // index.
    EXPECT_EQ(m.IsMemberFlagSet(0), 0) << "no members yet";
    EXPECT_EQ(m.GetMemberData(0), nullptr);
    EXPECT_EQ(m.GetLocalIndex(), -1);
    InitManager(m);
    Connect(m, AdhocManager::kRoleHost);
    // This drops the calls made while connecting, so the next list holds what StartMatching did.
    TakeCalls();
    m.StartMatching(4, "host profile", 12);
    EXPECT_EQ(m.GetState(), AdhocManager::kInRoom);
    const Calls started = TakeCalls();
    // The numbers are mode 1, at most 4 peers, port 1 and the hello and keep-alive intervals of
    // 2000000 µs.
    EXPECT_TRUE(Called(started, "create 1 4 1 2000000 2000000")) << ::testing::PrintToString(started);
    EXPECT_TRUE(Called(started, "pdpCreate 2"));
    EXPECT_EQ(m.SelectRoom(MacOf(2).data()), 0) << "not in the host role";
    EXPECT_EQ(m.GetFoundRoom(0), nullptr);
    EXPECT_EQ(m.FindRoom(MacOf(1).data()), nullptr);
    // The request makes console 2 a candidate, and the establishment turns it into a member. The
    // peer list starts with the host itself.
    Event(m.Host(), kMatchRequest, 2, JoinBytes(Peer(2, 2, 1, "p2")));
    Event(m.Host(), kMatchEstablished, 2);
    EXPECT_EQ(Consoles(m.GetPeers()), (std::vector<int>{1, 2}));
    EXPECT_EQ(m.GetPeers()[0].data, Bytes({'h', 'o', 's', 't', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e'}));

    m.CloseRoom();
    EXPECT_EQ(m.GetState(), AdhocManager::kClosed);
    // Closing hands the room's members over as game peers, and these are the consoles that the
    // game-mode call names later.
    EXPECT_EQ(Consoles(m.GetGamePeers()), (std::vector<int>{1, 2}));
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kClosed) << "waits for the control to disconnect";
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
    TakeCalls();
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kEnteringGame);
    // The group name is random and may fill all 8 bytes, so it is read from the host with a
    // bounded length. The time-out and consoles 1 and 2 follow it.
    const std::string create = "createGameMode " + std::string(m.Host().groupName, strnlen(m.Host().groupName, 8)) +
                               " 20000000 1 2";
    EXPECT_EQ(TakeCalls(), Calls{create});
    EXPECT_EQ(m.Net().GetState(), AdhocCtl::kConnecting) << "the game-mode event completes the entry";
    // The member list must be in place before the event and its Update, as the set-up reads the
    // members and their order from it.
    fakes().gameMembers = {MacOf(1), MacOf(2)};
    m.Net().HandleEvent(SCE_NET_ADHOCCTL_EVENT_GAMEMODE, 0);
    m.Update(1);
    ASSERT_EQ(m.GetState(), AdhocManager::kInGame);
    // The peers have served their purpose once the game-mode members exist.
    EXPECT_TRUE(m.GetGamePeers().empty());
    EXPECT_EQ(m.GetLocalIndex(), 0);
    EXPECT_EQ(m.GetMemberCount(), 2);
    EXPECT_EQ(m.GetMemberRecord(1)->mac, MacOf(2));

    // SetLocalData: the block after the header, at most the data size; length 0 keeps the bytes.
    m.SetLocalData("abcd", 4);
    const GameModeMember* own = m.GetMemberRecord(0);
    // The first two bytes are the empty lost mask, and the data begins at byte 2.
    EXPECT_EQ(Bytes(own->buffer.begin(), own->buffer.end()), Bytes({0, 0, 'a', 'b', 'c', 'd'}));
    m.SetLocalData("xy", 0);
    EXPECT_EQ(std::memcmp(m.GetMemberData(0), "abcd", 4), 0);
    // A length of 0 changes the recorded size alone; the bytes "abcd" stay in the buffer.
    EXPECT_EQ(own->dataSize, 0u);
    m.SetLocalData("0123456789", 10);
    // Ten bytes are cut to the data size of 4, which leaves "0123" and a recorded size of 4.
    EXPECT_EQ(Bytes(own->buffer.begin(), own->buffer.end()), Bytes({0, 0, '0', '1', '2', '3'}));
    EXPECT_EQ(own->dataSize, kDataSize);

    // The host's verdicts are read from member 0's mask.
    EXPECT_EQ(m.IsMemberFlagSet(0), 0);
    // The accessor gives the record as const, so the test casts that away to plant marks. Bits 0
    // and 15 are the two ends of the 16-bit mask, and the indices 16 and -1 below lie just outside
    // it.
    const_cast<GameModeMember*>(m.GetMemberRecord(0))->MarkLost(0);
    const_cast<GameModeMember*>(m.GetMemberRecord(0))->MarkLost(15);
    EXPECT_EQ(m.IsMemberFlagSet(0), 1);
    EXPECT_EQ(m.IsMemberFlagSet(15), 1);
    EXPECT_EQ(m.IsMemberFlagSet(1), 0);
    EXPECT_EQ(m.IsMemberFlagSet(16), 0);
    EXPECT_EQ(m.IsMemberFlagSet(-1), 0);
    EXPECT_EQ(m.UpdateMember(0), 0) << "a member marked lost is not updated";
    // Byte 0 holds bits 0 to 7, so this clears the mark of member 0 and leaves bit 15 set.
    const_cast<GameModeMember*>(m.GetMemberRecord(0))->buffer[0] = 0;
    TakeCalls();
    EXPECT_EQ(m.UpdateMember(0), 1);
    // Updating the own index pushes the master instead of pulling a replica.
    EXPECT_EQ(TakeCalls(), Calls{"updateMaster"});
    // The reset left this list empty, so it needs its entries before flag 102, for console 2, can
    // be written.
    fakes().updatedFlags.assign(200, 0);
    fakes().updatedFlags[102] = 1;
    EXPECT_EQ(m.UpdateMember(1), 1);
    m.SyncGameMode();
    EXPECT_EQ(TakeCalls(), Calls{"updateMaster"});
    // One pull comes from UpdateMember(1) and one from SyncGameMode.
    EXPECT_EQ(fakes().replicaUpdates, 2);

    // A control error in game mode with the flag 0: disconnected without a dialog.
    m.SetControlFlag(0);
    m.Net().HandleEvent(SCE_NET_ADHOCCTL_EVENT_ERROR, 0x1234);
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kFailed);
    EXPECT_TRUE(fakes().messages.empty());
    // Outside state 10 the game-mode operations do nothing, and the last blocks stay readable.
    m.SyncGameMode();
    m.UpdateMaster();
    EXPECT_EQ(m.UpdateMember(0), 0);
    EXPECT_TRUE(TakeCalls().empty());
    // The accessors still read the buffers after the game has failed, and "0123" is the last block
    // written.
    EXPECT_EQ(std::memcmp(m.GetMemberData(0), "0123", 4), 0);
  });
}

TEST_F(Manager, ConnectingEndsByTheControlsState) {
  InConsole([] {
    const struct {
      const char* what;
      int platformState, event;
      int expected;
    } cases[] = {
        {"connected", SCE_NET_ADHOCCTL_STATE_CONNECTED, SCE_NET_ADHOCCTL_EVENT_CONNECT, AdhocManager::kConnected},
        {"error dialog", SCE_NET_ADHOCCTL_STATE_DISCONNECTED, SCE_NET_ADHOCCTL_EVENT_ERROR, AdhocManager::kErrorDialog},
        {"disconnected", SCE_NET_ADHOCCTL_STATE_DISCONNECTED, SCE_NET_ADHOCCTL_EVENT_DISCONNECT, AdhocManager::kFailed},
        {"still waiting", SCE_NET_ADHOCCTL_STATE_DISCONNECTED, SCE_NET_ADHOCCTL_EVENT_SCAN, AdhocManager::kConnecting},
    };
    // Each row gets fresh fakes and a fresh manager, because the row before leaves a platform
    // state and perhaps a dialog behind.
    for (const auto& c : cases) {
      ResetFakes();
      // The dialog is kept open, so the error row is seen in kErrorDialog before it can close.
      fakes().msgStatus = SCE_UTILITY_STATUS_RUNNING;
      AdhocManager m;
      InitManager(m);
      m.Connect(AdhocManager::kRoleHost, "REVERSI", 0);
      fakes().platformCtlState = c.platformState;
      // The scan row shows that an unrelated event leaves the manager waiting in kConnecting.
      m.Net().HandleEvent(c.event, 0x1234);
      m.Update(1);
      EXPECT_EQ(m.GetState(), c.expected) << c.what;
    }
  });
}

TEST_F(Manager, HostLosingTheConnectionInItsRoomFails) {
  InConsole([] {
    AdhocManager m;
    InitManager(m);
    Connect(m, AdhocManager::kRoleHost);
    m.StartMatching(4, nullptr, 0);
    // The platform's state and the event have to agree, as in a real loss of the connection.
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
    m.Net().HandleEvent(SCE_NET_ADHOCCTL_EVENT_DISCONNECT, 0);
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kFailed);
  });
}

TEST_F(Manager, ClientReachesGameModeWithTheHostAsItsOnlyPeer) {
  InConsole([] {
    AdhocManager m;
    JoinRoom(m);
    EXPECT_EQ(m.GetFoundRoomCount(), 0) << "emptied by the join";
    // A bye from the host of a joined room means that the game starts, whereas a time-out there
    // sends the client back to the room list.
    Event(m.Client(), kMatchBye, 1);  // the host closed its room
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kClosed);
    // The client needs nobody but the host here, because joining game mode takes the creator's
    // address alone.
    EXPECT_EQ(Consoles(m.GetGamePeers()), std::vector<int>{1});
    fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
    TakeCalls();
    m.Update(1);
    EXPECT_EQ(TakeCalls(), Calls{"joinGameMode ZQXW 1 20000000"});
    fakes().gameMembers = {MacOf(1), MacOf(2)};
    m.Net().HandleEvent(SCE_NET_ADHOCCTL_EVENT_GAMEMODE, 0);
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kInGame);
    // Console 2 is second in the platform's list, so its index is 1.
    EXPECT_EQ(m.GetLocalIndex(), 1);
    EXPECT_TRUE(m.GetGamePeers().empty());
    m.Leave();
    EXPECT_EQ(m.GetState(), AdhocManager::kLeaving);
    // The platform already reports a disconnected state, so one Update is enough to get from
    // kLeaving to kReady.
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kReady);
  });
}

TEST_F(Manager, ControlErrorAndAStartedGameInOneFrame) {
  // The first pass disconnects without a dialog, the second shows one.
  for (int showErrors = 0; showErrors < 2; ++showErrors) {
    ResetFakes();
    InConsole([showErrors] {
      AdhocManager m;
      JoinRoom(m);
      m.SetControlFlag(showErrors);
      Event(m.Client(), kMatchBye, 1);
      // Without a dialog the control goes straight to disconnecting, and this state lets it finish
      // within the same Update.
      if (!showErrors) fakes().platformCtlState = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
      m.Net().HandleEvent(SCE_NET_ADHOCCTL_EVENT_ERROR, 0x1234);
      m.Update(1);
      // The bye outranks the control's error: the manager goes on to kClosed and keeps the host as
      // game peer, in place of kFailed or kErrorDialog.
      EXPECT_EQ(m.GetState(), AdhocManager::kClosed) << showErrors;
      EXPECT_EQ(Consoles(m.GetGamePeers()), std::vector<int>{1}) << showErrors;
      // The message count equals the flag: none for 0 and one for 1.
      EXPECT_EQ(fakes().messages.size(), size_t(showErrors));
    });
  }
}

TEST_F(Manager, ClientFallsBackToTheRoomList) {
  InConsole([] {
    AdhocManager m;
    JoinRoom(m);
    Event(m.Client(), kMatchTimeout, 1);  // the host is lost
    m.Update(1);
    // Losing the host costs the room but not the session: the client searches again with no peers.
    EXPECT_EQ(m.GetState(), AdhocManager::kSearching);
    EXPECT_EQ(m.GetPeerCount(), 0);
    // The join emptied the room list, so a new hello is needed before a room can be found or
    // selected.
    Event(m.Client(), kMatchHello, 1, RoomOf({Peer(1, 1, 1, "host data")}));
    ASSERT_NE(m.GetFoundRoom(0), nullptr);
    EXPECT_EQ(m.FindRoom(MacOf(1).data())->data, Bytes({'h', 'o', 's', 't', ' ', 'd', 'a', 't', 'a'}));
    EXPECT_EQ(m.GetFoundRoom(1), nullptr);
    ASSERT_EQ(m.SelectRoom(MacOf(1).data()), 1);
    // A denial takes effect on the manager's state in the next Update, while CancelJoinRequest
    // below changes it at once.
    Event(m.Client(), kMatchDeny, 1);  // refused
    m.Update(1);
    EXPECT_EQ(m.GetState(), AdhocManager::kSearching);
    // Withdrawing a request and leaving a joined room both go back to 5.
    Event(m.Client(), kMatchHello, 1, RoomOf({Peer(1, 1, 1, "")}));
    ASSERT_EQ(m.SelectRoom(MacOf(1).data()), 1);
    TakeCalls();
    m.CancelJoinRequest();
    EXPECT_EQ(m.GetState(), AdhocManager::kSearching);
    EXPECT_EQ(TakeCalls(), Calls{"cancel 1"});
    m.CloseRoom();  // not in the client role
    EXPECT_EQ(m.GetState(), AdhocManager::kSearching);
  });
}

TEST_F(Manager, CancelJoinLeavesTheJoinedRoom) {
  InConsole([] {
    AdhocManager m;
    JoinRoom(m);
    TakeCalls();
    m.CancelJoin();
    EXPECT_EQ(m.GetState(), AdhocManager::kSearching);
    EXPECT_EQ(TakeCalls(), Calls{"cancel 1"});
    // The matching object is back to searching too, so the next hello can list a room again.
    EXPECT_EQ(m.Client().OwnState(), kMatchSearching);
    m.CancelJoin();  // nothing joined any more: nothing to cancel
    // The second call finds no joined room, so the platform gets no cancel for a host already
    // left.
    EXPECT_TRUE(TakeCalls().empty());
  });
}

}  // namespace
