// The ad-hoc manager's state machine and its game-mode accessors.
#include "table/engine/net/adhoc_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/net/net.h"

namespace {

// Carries a table game from connecting, through finding or hosting a room, into the game-mode
// exchange, as a state machine. Commands such as Connect, StartMatching and CloseRoom start work
// and set state_; Update, called once a frame, advances the control and moves state_ on by what
// the control and the client's matching report. Closing a room leaves the group first, and only
// once the control is disconnected does game mode begin, with the peers saved in peers_. In the
// game, SetLocalData fills the own block, SyncGameMode exchanges the blocks and GetMemberData
// reads them.
constexpr int kGameModeType = 1;

AdhocMac LocalMac() {
  AdhocMac mac{};
  sceNetGetLocalEtherAddr(mac.data());
  return mac;
}

}  // namespace

AdhocManager::AdhocManager()
    : net_(std::make_unique<AdhocNet>()),
      gameSync_(std::make_unique<AdhocGameSync>()),
      host_(std::make_unique<AdhocMatchHost>()),
      client_(std::make_unique<AdhocMatchClient>()) {}

// Both matching objects and the game sync go while net_ still exists: the game sync's destructor
// still calls the platform to delete its master and replicas.
AdhocManager::~AdhocManager() {
  host_->Stop();
  host_->Delete();
  host_.reset();
  client_->Stop();
  client_->Delete();
  client_.reset();
  gameSync_.reset();
  net_->LeaveGroup();
  net_.reset();
}

void AdhocManager::ForwardControlEvent(int event, int error, void* manager) {
  static_cast<AdhocManager*>(manager)->OnControlEvent(event, error);
}

// The matching library hands the user pointer back first, the control handler last. The cast holds
// because Init pairs this function with the manager's own address.
void AdhocManager::ForwardMatchingEvent(void* manager, int matchingId, int event, const uint8_t* mac, int optLength,
                                        const void* opt) {
  auto* self = static_cast<AdhocManager*>(manager);
  self->OnMatchingEvent(self->userWord_, matchingId, event, mac, optLength, opt);
}

// Empty by default: a derived manager overrides these to see the events, the matching one only
// when Init was given no callback function.
void AdhocManager::OnControlEvent(int, int) {}
void AdhocManager::OnMatchingEvent(uint32_t, int, int, const uint8_t*, int, const void*) {}

int AdhocManager::Init(const char* productCode, const AdhocNetInitParams& netParams,
                       const AdhocCtlInitParams& ctlParams, const AdhocCtlHandler& ctlHandler,
                       const MatchingParams& matching, const MatchingThreadParams& threads,
                       const MatchingCallback& callback, const AdhocTimeouts& timeouts, uint32_t dataSize) {
  Leave();
  role_ = kRoleNone;
  peers_.clear();
  dataSize_ = dataSize;
  matching_ = matching;
  threads_ = threads;
  // Function and user pointer are replaced together, since ForwardMatchingEvent needs this manager
  // as its user pointer.
  callback_ = callback.function ? callback : MatchingCallback{ForwardMatchingEvent, this};
  timeouts_ = timeouts;
  net_->Restart(productCode, netParams, ctlParams, ctlHandler, AdhocCtlHandler{ForwardControlEvent, this});
  // Overrides the kLeaving that Leave has set, so a caller can connect at once without waiting for
  // Update to see the disconnect.
  state_ = kReady;
  return 1;
}

void AdhocManager::Connect(int role, const char* groupName, int viaDialog) {
  role_ = role;
  peers_.clear();
  // A shorter name is padded with zeros, and one of eight characters fills the array with no
  // terminator. A null name gives an all-zero group.
  char group[8] = {};
  for (size_t i = 0; groupName && i < sizeof group && groupName[i]; ++i) group[i] = groupName[i];
  const int r = net_->Connect(group, viaDialog != 0);
  // Only a direct connection fails here on a negative result. Through the dialog the outcome is
  // left to Update, which reads the control's state on later frames.
  state_ = !viaDialog && r < 0 ? kFailed : kConnecting;
}

// The port is cut to 16 bits, so 65537 becomes 1. A client passes 0 for the hello and keep-alive
// intervals, which only the host uses.
MatchingContextParams AdhocManager::ContextParams(int maxPeers, bool host) const {
  return {maxPeers,
          static_cast<int>(matching_.port & 0xFFFF),
          static_cast<int>(matching_.rxBufferSize),
          host ? matching_.helloInterval : 0,
          host ? matching_.keepAliveInterval : 0,
          static_cast<int>(matching_.retryCount),
          matching_.resendInterval};
}

// Runs before the context is created and the callback set, so that the own record is complete by
// then. The record is written under the lock and the object made active only afterwards.
void AdhocManager::PrepareOwn(AdhocMatch& match, int ownRole) {
  match.InitMatching(static_cast<int>(matching_.poolSize));
  match.Lock();
  match.own.role = ownRole;
  match.own.state = kMatchIdle;
  match.own.mac = LocalMac();
  match.Unlock();
  match.MakeActive();
}

void AdhocManager::StartMatching(int maxPeers, const void* data, uint32_t length) {
  // Ends an earlier round of the same role, so matching can be started again without another Init.
  StopMatching();
  const MatchingThreadParams& t = threads_;
  if (role_ == kRoleHost) {
    host_->Stop();
    PrepareOwn(*host_, kRoleHost);
    host_->CreateContext(SCE_NET_ADHOC_MATCHING_MODE_PARENT, ContextParams(maxPeers, true));
    host_->SetCallback(callback_.function, callback_.user);
    host_->Start(data, length, int(t.eventPriority), int(t.eventStack), int(t.inputPriority), int(t.inputStack),
                 int(t.workerPriority), int(t.workerStack), t.pdpBufferSize, uint16_t(t.pdpPort));
    // The host is in its room as soon as it opens it; a client has to search, request and be
    // accepted first.
    state_ = kInRoom;
    return;
  }
  client_->DropChannel();
  PrepareOwn(*client_, kRoleClient);
  client_->roomTimeout = AdhocMatchClient::kRoomTimeout;
  client_->CreateContext(SCE_NET_ADHOC_MATCHING_MODE_CHILD, ContextParams(maxPeers, false));
  client_->SetCallback(callback_.function, callback_.user);
  client_->StartSearch(data, length, int(t.eventPriority), int(t.eventStack), int(t.inputPriority),
                       int(t.inputStack), int(t.workerPriority), int(t.workerStack), t.pdpBufferSize,
                       uint16_t(t.pdpPort));
  state_ = kSearching;
}

int AdhocManager::SelectRoom(const uint8_t* mac) {
  // On a null address or a refused Join the state stays as it was, so the search goes on.
  if (role_ != kRoleClient || !mac || client_->Join(mac) < 0) return 0;
  state_ = kRequested;
  return 1;
}

// Differs from CancelJoin only in the match state passed on: this one withdraws a request still
// pending, the other leaves a room already joined.
void AdhocManager::CancelJoinRequest() {
  if (role_ != kRoleClient) return;
  state_ = kSearching;
  client_->CancelTarget(kMatchRequested);
}

void AdhocManager::CancelJoin() {
  if (role_ != kRoleClient) return;
  state_ = kSearching;
  client_->CancelTarget(kMatchJoined);
}

void AdhocManager::TearDownHost() {
  host_->Reset();
  host_->Stop();
  host_->Delete();
}

void AdhocManager::TearDownClient() {
  client_->CancelTarget(kMatchJoined);
  client_->Stop();
  client_->Delete();
}

void AdhocManager::CloseRoom() {
  if (role_ != kRoleHost) return;
  host_->CloseRoom();
  // The members have to be copied before the host is stopped and deleted, as EnterGameMode later
  // builds its address list from peers_.
  peers_ = host_->Members();
  host_->Stop();
  host_->Delete();
  TearDownHost();
  TearDownClient();
  net_->LeaveGroup();
  // Update stays in this state until the control reports the disconnect, then enters game mode.
  state_ = kClosed;
}

// Tears down both sides whatever the role, so it also works before a role is chosen. Update turns
// kLeaving into kReady once the control is disconnected.
void AdhocManager::Leave() {
  TearDownHost();
  TearDownClient();
  net_->LeaveGroup();
  state_ = kLeaving;
}

void AdhocManager::StopMatching() {
  if (role_ == kRoleHost) TearDownHost();
  else TearDownClient();
}

void AdhocManager::SetControlFlag(int showErrors) { net_->SetShowErrors(showErrors != 0); }

void AdhocManager::EnterGameMode() {
  net_->BeginGameModeEntry();
  int r;
  if (role_ == kRoleHost) {
    std::vector<uint8_t> macs;
    // The platform takes the addresses as one run of 6-byte entries: three peers give 18 bytes.
    for (const AdhocPeer& p : peers_) macs.insert(macs.end(), p.mac.begin(), p.mac.end());
    r = sceNetAdhocctlCreateEnterGameMode(host_->groupName, kGameModeType, static_cast<int>(peers_.size()),
                                          macs.data(), timeouts_.gameModeEntry, 0);
  } else {
    // A client joins through the host's address, the one peer Update kept when the room closed.
    // Without it the error value leads to the same disconnect as a failed call.
    r = peers_.empty() ? sce::net::kErrorInvalidArg
                       : sceNetAdhocctlJoinEnterGameMode(client_->groupName, peers_[0].GetMac(),
                                                         timeouts_.gameModeEntry, 0);
  }
  // An entry that could not even start would leave the control connecting for ever.
  if (r < 0) net_->Disconnect();
  // Set even after a failed start: the disconnect above then lets Update turn it into kFailed.
  state_ = kEnteringGame;
}

void AdhocManager::Update(int frames) {
  // The whole step is judged by the state at entry, even if something called from net_->Update
  // changes state_.
  const int s = state_;
  // Idle states: not even the control advances, so an error waits for the next active state.
  if (s == kConstructed || s == kConnected || s == kReady || s == kFailed) return;
  net_->Update(frames);
  const int c = net_->GetState();
  const bool error = c == AdhocCtl::kErrorDialog, down = c == AdhocCtl::kDisconnected;
  switch (s) {
    case kConnecting:
      if (c == AdhocCtl::kConnected) state_ = kConnected;
      else if (error) state_ = kErrorDialog;
      else if (down) state_ = kFailed;
      break;
    case kLeaving:
      if (down) state_ = kReady;
      break;
    case kSearching:
      if (error) state_ = kErrorDialog;
      else if (down) state_ = kFailed;
      else if (c == AdhocCtl::kConnected && role_ == kRoleClient) client_->ExpireRooms();
      break;
    case kRequested:
      if (error) state_ = kErrorDialog;
      else if (down) state_ = kFailed;
      // A host that closes its room at once may end matching within the frame that established
      // it: the closed room (5) was joined as well, and state 7 then moves on to game mode.
      else if (role_ == kRoleClient && (client_->OwnState() == kMatchJoined || client_->OwnState() == kMatchClosed))
        state_ = kInRoom;
      else if (role_ == kRoleClient && client_->OwnState() == kMatchSearching) state_ = kSearching;
      break;
    case kInRoom:
      if (error) state_ = kErrorDialog;
      else if (down) state_ = kFailed;
      // A host's room ends only through CloseRoom or Leave; the checks below follow what the
      // client's matching reports.
      if (role_ != kRoleClient) break;
      if (client_->OwnState() == kMatchClosed) {
        const PeerList room = client_->Members();
        // Keeps only the first member, the host, which EnterGameMode needs. The list is copied
        // before the client is deleted, and an empty room leaves peers_ empty.
        peers_.assign(room.begin(), room.begin() + std::min<size_t>(1, room.size()));
        client_->Stop();
        client_->Delete();
        TearDownHost();
        TearDownClient();
        net_->LeaveGroup();  // leaving (3) and closed (8) in one step
        state_ = kClosed;
      } else if (client_->OwnState() == kMatchSearching) {
        peers_.clear();
        state_ = kSearching;
      }
      break;
    case kClosed:
      // The old group must be gone before game mode starts, so this waits for the disconnect that
      // CloseRoom or the kInRoom step asked for.
      if (down) EnterGameMode();
      break;
    case kEnteringGame:
      if (c == AdhocCtl::kConnected) {
        // From here on the platform's game-mode member list counts, and Setup reads it afresh.
        peers_.clear();
        gameSync_->Setup(LocalMac().data(), dataSize_, timeouts_.replica);
        state_ = kInGame;
      } else if (down) {
        state_ = kFailed;
      }
      break;
    case kInGame:
      if (error) state_ = kErrorDialog;
      else if (down) state_ = kFailed;
      break;
    case kErrorDialog:
      // The error state lasts until the control is disconnected, which keeps Update running in the
      // meantime.
      if (down) state_ = kFailed;
      break;
    default: break;
  }
}

PeerList AdhocManager::GetPeers() { return role_ == kRoleHost ? host_->Members() : client_->Members(); }
int AdhocManager::GetPeerCount() { return static_cast<int>(GetPeers().size()); }
PeerList AdhocManager::GetFoundRooms() { return role_ == kRoleClient ? client_->Candidates() : PeerList{}; }
int AdhocManager::GetFoundRoomCount() { return static_cast<int>(GetFoundRooms().size()); }

const AdhocPeer* AdhocManager::GetFoundRoom(int index) {
  // The list arrives as a temporary copy, so it is kept in roomView_ for the returned pointer to
  // stay valid after the call.
  roomView_ = GetFoundRooms();
  return index < 0 || index >= static_cast<int>(roomView_.size()) ? nullptr : &roomView_[static_cast<size_t>(index)];
}

const AdhocPeer* AdhocManager::FindRoom(const uint8_t* hostMac) {
  roomView_ = GetFoundRooms();
  const int i = hostMac ? FindPeerIndex(roomView_, hostMac) : -1;
  return i < 0 ? nullptr : &roomView_[static_cast<size_t>(i)];
}

void AdhocManager::SyncGameMode() {
  if (state_ == kInGame) gameSync_->Sync();
}

int AdhocManager::UpdateMember(int index) {
  // A member the host has marked lost is skipped, and that includes this console: once flagged,
  // its own block is no longer pushed from here.
  if (state_ != kInGame || IsMemberFlagSet(index)) return 0;
  if (index == gameSync_->GetOwnIndex()) {
    gameSync_->UpdateMaster();
    return 1;
  }
  return gameSync_->UpdateReplica(index);
}

void AdhocManager::UpdateMaster() {
  if (state_ == kInGame) gameSync_->UpdateMaster();
}

void AdhocManager::SetLocalData(const void* data, uint32_t length) {
  // Before Setup the own index is -1, so GetMember gives null and the data is dropped.
  GameModeMember* own = gameSync_->GetMember(gameSync_->GetOwnIndex());
  if (!own) return;
  // The block holds the data size given to Init; longer data would run past it.
  const size_t copied = std::min<size_t>(length, own->BufferSize() - kGameModeHeaderSize);
  if (data && copied) std::memcpy(own->Buffer() + kGameModeHeaderSize, data, copied);
  own->dataSize = static_cast<uint32_t>(copied);
}

// Points straight into the member's buffer, so it shows new data after each sync and is valid only
// until the next Setup deletes the records.
void* AdhocManager::GetMemberData(int index) {
  GameModeMember* m = gameSync_->GetMember(index);
  return m ? m->Buffer() + kGameModeHeaderSize : nullptr;
}

int AdhocManager::GetMemberCount() const { return gameSync_->GetMemberCount(); }
int AdhocManager::GetLocalIndex() const { return gameSync_->GetOwnIndex(); }

// Asks the host's mask, not this console's own, so the answer follows the host's view: a mask of
// 0x0005 flags members 0 and 2. Before Setup there is no host record and the answer is 0.
int AdhocManager::IsMemberFlagSet(int index) {
  const GameModeMember* host = gameSync_->GetMember(0);
  if (!host || index < 0 || index >= 16) return 0;
  return host->LostMask() >> index & 1;
}

const GameModeMember* AdhocManager::GetMemberRecord(int index) { return gameSync_->GetMember(index); }
