/*
 * Carries the set-up pages' requests to the ad-hoc manager and feeds back what the manager sees.
 * Each frame StepSetup carries out the flow's pending command and refreshes the room and member
 * counts; on pages that follow the link it also passes on the manager's state and runs the start
 * hand-shake. Before the game, consoles know each other by room records, sent by StartRoom and
 * decoded by Entries; in game mode they exchange move records through Publish and MemberRecord.
 * The chosen room is kept as a copy between frames, for joining it and for checking that it is
 * still listed.
 */
#include "table/shogi/game/shogi_link.h"

#include "platform/kernel/log.h"
#include "platform/system/utility.h"
#include "table/engine/net/adhoc_manager.h"
#include "table/engine/text/text_encoding.h"

namespace shogi {

namespace {
constexpr const char* kProductCode = "QRTZ40029";
constexpr const char* kGroupName = "TGSHOGI";
constexpr int kRoomConsoles = 2;
constexpr int kEllipsis = 0x2026;

// The pages that follow the manager's state; elsewhere a state left over from an earlier
// connection (such as "left") must not move the pages.
bool FollowsLink(int page) {
  return (page >= SetupFlow::kHostRoom && page <= SetupFlow::kRoomGone) ||
         (page >= SetupFlow::kHostConnecting && page <= SetupFlow::kGuestLeaving) ||
         (page >= SetupFlow::kHostQuitAsk && page <= SetupFlow::kHandshake);
}
}  // namespace

Nickname OwnNickname() {
  char name[128] = {};
  sceUtilityGetSystemParamString(SCE_SYSTEMPARAM_ID_STRING_NICKNAME, name, sizeof name);
  return AnnouncedNickname(name);
}

Nickname AnnouncedNickname(const char* utf8) {
  uint16_t units[128] = {};
  const int characters = Utf8ToUtf16(units, sizeof units, utf8);
  Nickname out{};
  // Stops one unit short of the array, so the zero set by the initialiser remains as terminator.
  for (int i = 0; i + 1 < kNicknameUnits && units[i]; ++i) out[i] = units[i];
  // A five-letter name stays whole, while abcdef becomes abcde with the ellipsis as its sixth
  // unit.
  if (characters > 5) out[5] = kEllipsis;
  return out;
}

ShogiLink::ShogiLink() : manager_(std::make_unique<AdhocManager>()) {}
// Defined here because unique_ptr needs the complete AdhocManager type to delete it, and the
// header only declares it.
ShogiLink::~ShogiLink() = default;

void ShogiLink::Update() { manager_->Update(1); }
int ShogiLink::State() const { return manager_->GetState(); }
bool ShogiLink::IsHost() const { return manager_->GetRole() == AdhocManager::kRoleHost; }

void ShogiLink::Connect(int role) {
  const AdhocNetInitParams net = {0x80000, 28, 2048, 28, 2048};
  const AdhocCtlInitParams ctl = {8192, 29};
  manager_->Init(kProductCode, net, ctl, AdhocCtlHandler{}, MatchingParams{}, MatchingThreadParams{},
                 MatchingCallback{}, AdhocTimeouts{}, kNetRecordBytes);
  manager_->SetControlFlag(1);
  manager_->Connect(role, kGroupName, 1);
}

void ShogiLink::StartRoom(const SetupFlow& flow) {
  const RoomRecordBytes record = WriteRoomRecord({OwnNickname(), flow.RoomValues()});
  manager_->StartMatching(kRoomConsoles, record.data(), kRoomRecordBytes);
}

std::vector<ShogiLink::Entry> ShogiLink::Entries(const PeerList& peers) const {
  std::vector<Entry> entries;
  // Peers with unreadable records are skipped, so an index into the result is not an index into
  // the manager's own list.
  for (const AdhocPeer& peer : peers) {
    if (auto room = ReadRoomRecord(peer.GetData(), peer.GetDataLength())) entries.push_back({peer, *room});
  }
  return entries;
}

std::vector<ShogiLink::Entry> ShogiLink::Rooms() { return Entries(manager_->GetFoundRooms()); }
std::vector<ShogiLink::Entry> ShogiLink::Members() { return Entries(manager_->GetPeers()); }

// The room the list's cursor shows becomes the guest's: its rules seen from the guest's side.
void ShogiLink::Choose(SetupFlow& flow) {
  const std::vector<Entry> rooms = Rooms();
  // The flow counts rooms from 1, so its room 1 is rooms[0] and 0 gives -1, which is refused. The
  // upper bound matters because the list is fetched anew and may have become shorter.
  const int index = flow.ChosenRoom() - 1;
  if (index < 0 || index >= static_cast<int>(rooms.size())) return;
  chosen_ = rooms[index];
  otherName_ = chosen_->room.nickname;
  flow.TakeHostRoom(chosen_->room.values);
}

void ShogiLink::Act(SetupFlow::NetCommand command, SetupFlow& flow) {
  switch (command) {
    case SetupFlow::kConnectHost: return Connect(AdhocManager::kRoleHost);
    case SetupFlow::kConnectGuest: return Connect(AdhocManager::kRoleClient);
    case SetupFlow::kStartRoom: return StartRoom(flow);
    case SetupFlow::kStopAndLeave:
      manager_->StopMatching();
      return manager_->Leave();
    case SetupFlow::kJoinRoom:
      if (chosen_) manager_->SelectRoom(chosen_->peer.GetMac());
      return;
    case SetupFlow::kCancelJoin: return manager_->CancelJoinRequest();
    case SetupFlow::kLeaveRoom: return manager_->CancelJoin();
    case SetupFlow::kStartGame: {
      const std::vector<Entry> members = Members();
      // The host is entry 0 and the guest entry 1; with fewer than two readable records the
      // character and name stay as they were, and the room is still closed.
      if (members.size() > 1) {
        flow.TakeGuestCharacter(members[1].room.values[kOptOwnCharacter]);
        otherName_ = members[1].room.nickname;
      }
      return manager_->CloseRoom();
    }
    case SetupFlow::kNoCommand: return;
  }
}

void ShogiLink::StepSetup(SetupFlow& flow) {
  Act(flow.TakeCommand(), flow);
  const int page = flow.GetPage();
  // Back on the list the old choice is dropped, so that the details page picks the room under the
  // cursor again, once per visit.
  if (page == SetupFlow::kRoomList) chosen_.reset();
  if (page == SetupFlow::kRoomDetails && !chosen_) Choose(flow);
  flow.SetRoomCount(static_cast<int>(Rooms().size()));
  flow.SetMemberCount(static_cast<int>(Members().size()));
  flow.Tick();
  if (!FollowsLink(page)) return;
  const bool listed = chosen_ && manager_->FindRoom(chosen_->peer.GetMac());
  flow.NetworkStep(State(), listed);
  // NetworkStep may itself raise a command; taking it here carries it out in this frame instead of
  // the next.
  Act(flow.TakeCommand(), flow);
  Handshake(flow);
}

void ShogiLink::Handshake(SetupFlow& flow) {
  // On entering game mode the own record is published first, and reading the others waits for a
  // later frame.
  if (auto ready = flow.GameModeEntered(State())) {
    NetMoveRecord own;
    own.ready = *ready;
    return Publish(own);
  }
  if (flow.GetPage() != SetupFlow::kHandshake || State() != AdhocManager::kInGame) return;
  Sync();
  if (IsHost()) {
    std::vector<uint8_t> ready;
    for (int i = 1; i < manager_->GetMemberCount(); ++i) {
      if (IsMemberLost(i)) continue;
      const std::optional<NetMoveRecord> member = MemberRecord(i);
      // A member still present but without a readable record counts as 0, so it keeps its place in
      // the list the flow judges; lost members are left out altogether.
      ready.push_back(member ? member->ready : 0);
    }
    return flow.HostSeesReady(ready);
  }
  const std::optional<NetMoveRecord> host = MemberRecord(0);
  // The guest answers only after the flow has accepted the host's ready value, which makes the
  // host's record the first step of the exchange.
  if (host && flow.GuestSeesHost(host->ready)) {
    NetMoveRecord own;
    own.ready = kReadyGuest;
    Publish(own);
  }
}

void ShogiLink::Publish(const NetMoveRecord& own) {
  if (!logged_ || logged_->message != own.message || logged_->sequence != own.sequence || logged_->ready != own.ready) {
    platform::logf("shogi: sent message %d sequence %d ready %d", own.message, own.sequence, own.ready);
    logged_ = own;
  }
  const NetRecordBytes bytes = WriteNetRecord(own);
  manager_->SetLocalData(bytes.data(), kNetRecordBytes);
  manager_->UpdateMaster();
}

std::optional<NetMoveRecord> ShogiLink::MemberRecord(int index) {
  if (State() != AdhocManager::kInGame) return std::nullopt;
  manager_->UpdateMember(index);
  const GameModeMember* member = manager_->GetMemberRecord(index);
  // The buffer must hold the game-mode header as well as the record, or the read below would run
  // past its end.
  if (!member || member->BufferSize() < kGameModeHeaderSize + kNetRecordBytes) return std::nullopt;
  return ReadNetRecord(static_cast<const uint8_t*>(manager_->GetMemberData(index)), kNetRecordBytes);
}

bool ShogiLink::IsMemberLost(int index) { return manager_->IsMemberFlagSet(index) != 0; }
int ShogiLink::LocalIndex() const { return manager_->GetLocalIndex(); }
void ShogiLink::Sync() { manager_->SyncGameMode(); }
void ShogiLink::Leave() { manager_->Leave(); }

}  // namespace shogi
