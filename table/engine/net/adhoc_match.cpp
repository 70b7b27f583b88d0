// The matching host and client of the table games.
#include "table/engine/net/adhoc_match.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/kernel.h"
#include "platform/net/net.h"
#include "platform/system/rtc.h"

namespace {

// Runs ad-hoc matching for both ends of a room: the host keeps and publishes a member list, the
// client lists rooms, asks to join one and follows its host's list. Library events enter at
// OnMatchingEvent, go to the object in gActive, change its lists and own.state under the
// semaphore, and end in Notify. A worker thread carries the list over PDP, sending on the host and
// receiving on the client. InitMatching comes first, because it clears the matching id, the
// callback and gActive; CreateContext, SetCallback and MakeActive follow, then Start or
// StartSearch.
constexpr SceUInt kRoomPassUs = 200000;  // µs between two passes of a room loop
// With a rand() maximum of 2147483647 the quotient runs from 0 to 6, so adding 2 gives a length of
// 2 to 8.
constexpr int kNameLengthDivisor = 306783379;
// 26 times this is 2147483650, just above 2147483647, so the quotient stays within 0 to 25. A
// rand() of 200000000 gives 2, the letter C.
constexpr int kLetterDivisor = 82595525;

// The library's handler has no user pointer, so this is the way from the static function back to
// an object. While it is null, events are dropped.
AdhocMatch* gActive = nullptr;

unsigned LocalMicroseconds() {
  ScePspDateTime now{};
  sceRtcGetCurrentClockLocalTime(&now);
  return now.microsecond;
}

bool SameMac(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 6) == 0; }

// The semaphore held for a scope.
class Held {
 public:
  // The semaphore has a single count and is not recursive: a thread that already holds it would
  // wait forever here. Members, Candidates and StopWorker take it too, so none of them may be
  // called inside such a scope.
  explicit Held(AdhocMatch* m) : m_(m) { m_->Lock(); }
  ~Held() { m_->Unlock(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  AdhocMatch* m_;
};

// The body of a "MATCHING" worker: one pass over the room every 0.2 s until it is terminated.
template <class Match, void (Match::*Pass)()>
void RoomLoop(void* self) {
  for (;;) {
    // The delay comes first, so the first pass runs 0.2 s after the thread starts.
    sceKernelDelayThread(kRoomPassUs);
    (static_cast<Match*>(self)->*Pass)();
  }
}

// The call without a buffer yields the size, the second one writes. The room must not change in
// between, so callers hold the semaphore.
std::vector<uint8_t> HelloOf(const AdhocRoom& room) {
  size_t size = 0;
  room.WriteHello(nullptr, &size);
  std::vector<uint8_t> hello(size);
  room.WriteHello(hello.data(), &size);
  return hello;
}

}  // namespace

void DrawGroupName(char name[8]) {
  std::srand(LocalMicroseconds());
  const int length = std::rand() / kNameLengthDivisor + 2;
  // A name of 8 letters fills the array and leaves no terminating zero, so it has to be copied by
  // size and not as a string.
  std::memset(name, 0, 8);
  for (int i = 0; i < length && i < 8; ++i) {
    std::srand(LocalMicroseconds());
    name[i] = static_cast<char>('A' + std::rand() / kLetterDivisor);
  }
}

// ---- PdpSocket ------------------------------------------------------------------------------------

PdpSocket::PdpSocket(const uint8_t* mac, uint16_t socketPort, uint32_t size)
    : buffer(size, 0), bufferSize(size), id(sceNetAdhocPdpCreate(mac, socketPort, size, 0)), port(socketPort) {}

PdpSocket::~PdpSocket() {
  if (id >= 0) sceNetAdhocPdpDelete(id, 0);
}

void PdpSocket::ClearBuffer() {
  std::fill(buffer.begin(), buffer.end(), 0);
  received = 0;
}

// ---- AdhocMatch -----------------------------------------------------------------------------------

AdhocMatch::AdhocMatch() : semaphore_(sceKernelCreateSema("Match_Sema", 0, 1, 1, nullptr)) { gActive = nullptr; }

// The semaphore goes last: the derived destructors have already used it to stop the worker.
AdhocMatch::~AdhocMatch() {
  if (gActive == this) gActive = nullptr;
  sceKernelDeleteSema(semaphore_);
}

// The pointer is read once, so the test and the call use the same object even when another thread
// changes gActive in between.
void AdhocMatch::OnMatchingEvent(int matchingId, int event, uint8_t* mac, int optLength, void* opt) {
  if (AdhocMatch* active = gActive) active->OnEvent(matchingId, event, mac, optLength, opt);
}

AdhocMatch* AdhocMatch::Active() { return gActive; }
void AdhocMatch::MakeActive() { gActive = this; }

void AdhocMatch::Lock() { sceKernelWaitSema(semaphore_, 1, nullptr); }
void AdhocMatch::Unlock() { sceKernelSignalSema(semaphore_, 1); }

// A worker terminated while it held the semaphore would never give it back, and every later Lock
// would hang. Without deletion the thread stays available for another thread_.Start().
void AdhocMatch::StopWorker(bool deleteIt) {
  Held held(this);
  if (deleteIt) thread_.TerminateDelete();
  else thread_.Terminate();
}

void AdhocMatch::CreateWorker(WorkThread::Body body, int priority, int stackSize) {
  StopWorker(true);
  thread_.Create("MATCHING", body, this, priority, stackSize);
}

// A known MAC keeps its existing record, whereas StorePeer overwrites it.
void AdhocMatch::AddMember(const AdhocPeer& peer) {
  if (FindPeerIndex(members, peer.GetMac()) < 0) members.push_back(peer);
}

void AdhocMatch::RemoveMember(const AdhocPeer& peer) {
  const int i = FindPeerIndex(members, peer.GetMac());
  if (i >= 0) members.erase(members.begin() + i);
}

void AdhocMatch::RemoveMemberByMac(const uint8_t* mac) {
  AdhocPeer peer;
  peer.mac = MacFrom(mac);
  RemoveMember(peer);
}

// The pointer leads into the candidates vector and holds only until that list changes.
AdhocPeer* AdhocMatch::FindPeer(const uint8_t* mac) {
  const int i = FindPeerIndex(candidates, mac);
  return i < 0 ? nullptr : &candidates[static_cast<size_t>(i)];
}

// A known peer is refreshed even when the list is full; a new one is dropped silently once
// maxPeers entries exist.
void AdhocMatch::StorePeer(const AdhocPeer& peer) {
  if (AdhocPeer* known = FindPeer(peer.GetMac())) *known = peer;
  else if (static_cast<int>(candidates.size()) < maxPeers) candidates.push_back(peer);
}

void AdhocMatch::RemovePeer(const uint8_t* mac) {
  const int i = FindPeerIndex(candidates, mac);
  if (i >= 0) candidates.erase(candidates.begin() + i);
}

PeerList AdhocMatch::Members() {
  Held held(this);
  return members;
}

PeerList AdhocMatch::Candidates() {
  Held held(this);
  return candidates;
}

// Zeroing the id makes a repeated call skip the platform, so the destructors and InitMatching can
// call this whether or not a context exists.
void AdhocMatch::Delete() {
  callback_ = nullptr;
  callbackUser_ = nullptr;
  if (gActive == this) gActive = nullptr;
  if (matchingId > 0) sceNetAdhocMatchingDelete(matchingId);
  matchingId = maxPeers = mode = 0;
}

void AdhocMatch::Stop() {
  if (matchingId > 0) sceNetAdhocMatchingStop(matchingId);
}

// Old context and library are taken down before the lists are cleared, so the earlier session's
// events do not refill them. Stop and Delete are virtual here and also end the role's worker and
// socket.
bool AdhocMatch::InitMatching(int poolSize) {
  Stop();
  Delete();
  sceNetAdhocMatchingTerm();
  {
    Held held(this);
    candidates.clear();
    members.clear();
    own.Clear();
  }
  callback_ = nullptr;
  mode = maxPeers = matchingId = 0;
  gActive = nullptr;
  DrawGroupName(groupName);
  return sceNetAdhocMatchingInit(poolSize) >= 0;
}

int AdhocMatch::CreateContext(int matchingMode, const MatchingContextParams& p) {
  mode = matchingMode;
  maxPeers = p.maxPeers;
  const int id = sceNetAdhocMatchingCreate(matchingMode, p.maxPeers, static_cast<uint16_t>(p.port), p.rxBufferSize,
                                           p.helloInterval, p.keepAlive, p.retryCount, p.resendInterval,
                                           OnMatchingEvent);
  // An error is returned to the caller but stored as 0, which Stop and Delete take to mean that
  // there is no context.
  matchingId = id > 0 ? id : 0;
  return id;
}

void AdhocMatch::SetCallback(MatchingCallbackFn fn, void* user) {
  callback_ = fn;
  callbackUser_ = user;
}

// Both roles call this with the semaphore held. A game callback that calls Members, Candidates or
// StopWorker would therefore block forever; OwnState takes no semaphore.
void AdhocMatch::Notify(int matchingId, int event, const uint8_t* mac, int optLength, const void* opt) {
  if (callback_) callback_(callbackUser_, matchingId, event, mac, optLength, opt);
  else OnUserEvent(matchingId, event, mac, optLength, opt);
}

void AdhocMatch::OnUserEvent(int, int, const uint8_t*, int, const void*) {}

// ---- AdhocMatchHost -------------------------------------------------------------------------------

AdhocMatchHost::~AdhocMatchHost() {
  StopWorker(true);
  roomChannel_.reset();
  // The qualified calls name this class's own versions, since virtual dispatch no longer reaches a
  // further derived class here.
  AdhocMatchHost::Stop();
  AdhocMatchHost::Delete();
  sceNetAdhocMatchingTerm();
}

void AdhocMatchHost::Stop() {
  // The worker ends before its socket is destroyed, or a pass could send on a deleted id.
  StopWorker(true);
  roomChannel_.reset();
  AdhocMatch::Stop();
}

void AdhocMatchHost::Delete() { AdhocMatch::Delete(); }

int AdhocMatchHost::Start(const void* data, size_t length, int eventPriority, int eventStack, int inputPriority,
                          int inputStack, int workerPriority, int workerStack, uint32_t pdpBufferSize,
                          uint16_t pdpPort) {
  // Creating the worker first also ends a previous one before the lists are rebuilt. It takes the
  // semaphore itself, so it stays outside the block below.
  CreateWorker(RoomLoop<AdhocMatchHost, &AdhocMatchHost::SendRoom>, workerPriority, workerStack);
  std::vector<uint8_t> hello;
  {
    Held held(this);
    candidates.clear();
    members.clear();
    own.state = kMatchOpen;
    own.SetData(data, length);
    // The host is member 0; Shut and the clients rely on that position.
    members.push_back(own);
    room.members.clear();
    std::memcpy(room.groupName, groupName, sizeof groupName);
    for (const AdhocPeer& m : members) room.AddMember(m);
    hello = HelloOf(room);
  }
  const int r = sceNetAdhocMatchingStart(matchingId, eventPriority, eventStack, inputPriority, inputStack,
                                         static_cast<int>(hello.size()), hello.data());
  // The worker is not running yet, so the channel can be set without the semaphore. It must exist
  // before the thread starts.
  roomChannel_ = std::make_unique<PdpSocket>(own.GetMac(), pdpPort, pdpBufferSize);
  thread_.Start();
  return r;
}

// Copies the hello, the receivers and the socket data under the semaphore and sends after
// releasing it, so no platform call happens while it is held. With the host alone, the receiver
// list stays empty and nothing is sent.
void AdhocMatchHost::SendRoom() {
  std::vector<uint8_t> hello;
  std::vector<AdhocMac> to;
  int socket = -1;
  uint16_t port = 0;
  Lock();
  if (roomChannel_ && members.size() > 1) {
    hello = HelloOf(room);
    for (const AdhocPeer& m : members)
      if (!m.SameMac(own)) to.push_back(m.mac);
    socket = roomChannel_->id;
    // The host's own port doubles as the destination port, so clients must open their channel on
    // the same number.
    port = roomChannel_->port;
  }
  Unlock();
  for (const AdhocMac& mac : to)
    sceNetAdhocPdpSend(socket, mac.data(), port, hello.data(), static_cast<unsigned>(hello.size()), 0, 1);
}

// Rebuilds the room from members and replaces the advertised hello. The caller holds the semaphore
// and has finished changing the list.
void AdhocMatchHost::RefreshHello() {
  room.members.clear();
  std::memcpy(room.groupName, groupName, sizeof groupName);
  for (const AdhocPeer& m : members) room.AddMember(m);
  const std::vector<uint8_t> hello = HelloOf(room);
  sceNetAdhocMatchingSetHelloOpt(matchingId, static_cast<int>(hello.size()), hello.data());
}

void AdhocMatchHost::OnEvent(int id, int event, const uint8_t* mac, int optLength, const void* opt) {
  Held held(this);
  const void* passed = opt;
  int passedLength = optLength;
  // Declared outside the switch because the data passed to Notify may point into it.
  AdhocPeer requester;
  const bool open = own.state == kMatchOpen;
  switch (event) {
    case kMatchRequest:
      if (own.state == kMatchClosed) break;
      // The count includes the host: with maxPeers 4, the host and three clients fill the room and
      // a further request is cancelled.
      if (static_cast<int>(members.size()) >= maxPeers) {
        sceNetAdhocMatchingCancelTarget(id, mac);
      } else if (opt && optLength > 0 &&
                 ReadJoinRequest(static_cast<const uint8_t*>(opt), static_cast<size_t>(optLength), &requester)) {
        // The record is the sender's, whatever MAC its data names.
        requester.mac = MacFrom(mac);
        StorePeer(requester);
        const std::vector<uint8_t> hello = HelloOf(room);
        // The accepting reply carries the room as it was before this peer joined; the peer is
        // added to it once the connection is established.
        sceNetAdhocMatchingSelectTarget(id, mac, static_cast<int>(hello.size()), hello.data());
        passed = requester.GetData();
        passedLength = static_cast<int>(requester.GetDataLength());
      }
      break;
    case kMatchLeave:
    case kMatchTimeout:
      // Once the room is closed, the list stays as it is for game mode, so late departures no
      // longer change it.
      if (open) RemoveMemberByMac(mac), RefreshHello();
      break;
    case kMatchCancel:
      if (open) RemovePeer(mac);
      break;
    case kMatchEstablished:
      // The limit is tested again because several requests can be accepted before one is
      // established. With maxPeers 4, three members and two candidates, the first to establish
      // takes the last place and the second is cancelled.
      if (own.state == kMatchClosed || static_cast<int>(members.size()) >= maxPeers) {
        RemovePeer(mac);
        sceNetAdhocMatchingCancelTarget(id, mac);
      } else if (AdhocPeer* candidate = FindPeer(mac)) {
        // The record is copied before RemovePeer, which ends the life of what candidate points to.
        AddMember(*candidate);
        RemovePeer(mac);
        RefreshHello();
      } else {
        sceNetAdhocMatchingCancelTarget(id, mac);
      }
      break;
    case kMatchError: own.state = kMatchFailed; break;
    case kMatchBye:
      if (own.state != kMatchClosed) RemoveMemberByMac(mac), RemovePeer(mac), RefreshHello();
      break;
    default: break;
  }
  Notify(id, event, mac, passedLength, passed);
}

// An empty list means that there is no member 0 to update, so nothing happens. The worker is
// stopped before Held because StopWorker takes the semaphore itself.
void AdhocMatchHost::Shut(int ownState, bool cancelMembers) {
  if (members.empty()) return;
  StopWorker(true);
  roomChannel_.reset();
  Held held(this);
  for (const AdhocPeer& c : candidates) sceNetAdhocMatchingCancelTarget(matchingId, c.GetMac());
  if (cancelMembers)
    for (size_t i = 1; i < members.size(); ++i) sceNetAdhocMatchingCancelTarget(matchingId, members[i].GetMac());
  own.state = ownState;
  // The hello is built from members and not from own, so the new state has to be copied there
  // before RefreshHello can advertise it.
  members[0] = own;
  RefreshHello();
}

void AdhocMatchHost::CloseRoom() { Shut(kMatchClosed, false); }
void AdhocMatchHost::Reset() { Shut(kMatchIdle, true); }

// ---- AdhocMatchClient -----------------------------------------------------------------------------

AdhocMatchClient::~AdhocMatchClient() {
  DropChannel();
  AdhocMatchClient::Stop();
  AdhocMatchClient::Delete();
  sceNetAdhocMatchingTerm();
}

// ReceiveRoom uses the socket without the semaphore, so the worker must be gone before the channel
// is destroyed.
void AdhocMatchClient::DropChannel() {
  StopWorker(true);
  roomChannel_.reset();
}

void AdhocMatchClient::Stop() {
  DropChannel();
  AdhocMatch::Stop();
}

void AdhocMatchClient::Delete() {
  DropChannel();
  AdhocMatch::Delete();
}

int AdhocMatchClient::StartSearch(const void* data, size_t length, int eventPriority, int eventStack,
                                  int inputPriority, int inputStack, int workerPriority, int workerStack,
                                  uint32_t pdpBufferSize, uint16_t pdpPort) {
  {
    // This scope ends before CreateWorker, which needs the semaphore.
    Held held(this);
    candidates.clear();
    members.clear();
  }
  // The thread is only created here; the established event starts it, since there is no host to
  // listen to before that.
  CreateWorker(RoomLoop<AdhocMatchClient, &AdhocMatchClient::ReceiveRoom>, workerPriority, workerStack);
  const int r = sceNetAdhocMatchingStart(matchingId, eventPriority, eventStack, inputPriority, inputStack, 0, nullptr);
  roomChannel_ = std::make_unique<PdpSocket>(own.GetMac(), pdpPort, pdpBufferSize);
  Held held(this);
  own.state = kMatchSearching;
  own.SetData(data, length);
  return r;
}

// Receives into a local buffer without the semaphore, then takes it to check and store the result.
// The receive does not block; when nothing has arrived it fails and the pass just clears the kept
// datagram.
void AdhocMatchClient::ReceiveRoom() {
  if (!roomChannel_) return;
  std::vector<uint8_t> datagram(roomChannel_->bufferSize);
  uint8_t from[6] = {};
  uint16_t port = 0;
  int length = static_cast<int>(datagram.size());
  const int r = sceNetAdhocPdpRecv(roomChannel_->id, from, &port, datagram.data(), &length, 0, 1);
  Held held(this);
  // Datagrams from a console other than the chosen host are dropped, so another room cannot
  // replace the member list.
  if (r < 0 || !SameMac(from, targetMac.data()) || length < 0 || static_cast<size_t>(length) > datagram.size()) {
    roomChannel_->ClearBuffer();
    return;
  }
  std::copy(datagram.begin(), datagram.begin() + length, roomChannel_->buffer.begin());
  roomChannel_->received = length;
  AdhocRoom room;
  // If the data does not parse, the previous members stay.
  if (room.ReadHello(roomChannel_->buffer.data(), static_cast<size_t>(length))) members = room.members;
}

int AdhocMatchClient::Join(const uint8_t* mac) {
  // On success the state becomes requested, so a second Join is refused until the client is
  // searching again.
  if (own.state != kMatchSearching) return sce::net::kErrorMatchingInvalidArg;
  Held held(this);
  if (!HasPeer(mac)) return sce::net::kErrorMatchingUnknownTarget;
  size_t size = 0;
  WriteJoinRequest(own, nullptr, &size);
  std::vector<uint8_t> request(size);
  WriteJoinRequest(own, request.data(), &size);
  targetMac = MacFrom(mac);
  const int r = sceNetAdhocMatchingSelectTarget(matchingId, mac, static_cast<int>(size), request.data());
  // Cleared only after the last use of mac, which may point into this list. It is emptied even
  // when the request failed; later hellos fill it again.
  candidates.clear();
  if (r >= 0) own.state = kMatchRequested;
  return r < 0 ? r : 0;
}

void AdhocMatchClient::ExpireRooms() {
  Held held(this);
  // Read under the semaphore, so a stored tick is not later than now; the unsigned difference
  // would otherwise wrap and drop a fresh room. With the default timeout, a room last heard
  // 4000000 µs ago stays and one at 4000001 goes.
  const uint64_t now = AdhocCurrentTick();
  std::erase_if(candidates, [&](const AdhocPeer& room) { return now - room.helloTick > roomTimeout; });
}

// The thread is stopped but kept, so a later join can start it again. The state returns to
// searching even when it was not whenState; in that case nothing is cancelled.
void AdhocMatchClient::CancelTarget(int whenState) {
  StopWorker(false);
  Held held(this);
  if (own.state == whenState) {
    // Before acceptance the host is known only as targetMac; after it, the host is member 0.
    if (whenState == kMatchRequested) sceNetAdhocMatchingCancelTarget(matchingId, targetMac.data());
    else if (!members.empty()) sceNetAdhocMatchingCancelTarget(matchingId, members[0].GetMac());
  }
  own.state = kMatchSearching;
}

void AdhocMatchClient::LoseRoom() {
  // Terminated directly, because StopWorker would wait for the semaphore this thread holds. Doing
  // it first keeps a pass that is waiting for the semaphore from putting the old members back.
  thread_.Terminate();
  members.clear();
  if (roomChannel_) roomChannel_->ClearBuffer();
}

void AdhocMatchClient::OnEvent(int id, int event, const uint8_t* mac, int optLength, const void* opt) {
  Held held(this);
  const void* passed = opt;
  int passedLength = optLength;
  // Taken before the switch, whose cases may clear members.
  const bool fromHost = !members.empty() && SameMac(members[0].GetMac(), mac);
  AdhocRoom room;
  AdhocPeer roomHost;  // the data passed on outlives the switch
  // Fills room as a side effect, so room may be read only after this returned true.
  const auto validRoom = [&] {
    return opt && optLength > 0 && room.ReadHello(static_cast<const uint8_t*>(opt), static_cast<size_t>(optLength)) &&
           !room.members.empty();
  };
  switch (event) {
    case kMatchHello:
      // The first member must be the sender itself, so only a host's own hello can list a room.
      if (own.state != kMatchSearching || !validRoom() || !SameMac(room.members[0].GetMac(), mac)) break;
      if (room.HasMember(own.GetMac())) {
        // A room that is no longer open is not stored. If it was listed before, its tick stops
        // advancing and ExpireRooms removes it.
        sceNetAdhocMatchingCancelTarget(id, mac);  // the host still counts this console as a member
      } else if (room.members[0].state == kMatchOpen) {
        roomHost = room.members[0];
        roomHost.helloTick = AdhocCurrentTick();
        // The callback gets the host's own data instead of the whole hello.
        passed = roomHost.GetData();
        passedLength = static_cast<int>(roomHost.GetDataLength());
        StorePeer(roomHost);
      }
      break;
    case kMatchLeave:
      if (own.state != kMatchSearching && fromHost) LoseRoom(), own.state = kMatchSearching;
      break;
    case kMatchDeny:
      thread_.Terminate();
      if (roomChannel_) roomChannel_->ClearBuffer();
      own.state = kMatchSearching;
      RemovePeer(mac);
      break;
    case kMatchAccept:
      // An acceptance can arrive after CancelTarget withdrew the request; the host is then told to
      // drop this console.
      if (own.state != kMatchRequested) {
        sceNetAdhocMatchingCancelTarget(id, mac);
      } else if (validRoom()) {
        // The host's group name replaces the own one, so that all members enter game mode under
        // the same name.
        std::memcpy(groupName, room.groupName, sizeof groupName);
        members = room.members;
        own.state = kMatchAccepted;
        passed = members[0].GetData();
        passedLength = static_cast<int>(members[0].GetDataLength());
      }
      break;
    case kMatchEstablished:
      // Only an accepted join starts the worker; targetMac and the members are set by then.
      if (own.state == kMatchAccepted) candidates.clear(), thread_.Start(), own.state = kMatchJoined;
      break;
    case kMatchTimeout:
      if (own.state == kMatchSearching) {
        RemovePeer(mac);
      } else if (own.state == kMatchRequested || own.state == kMatchAccepted) {
        // As after a bye: the accepted room's members are not this console's any more.
        RemovePeer(mac);
        members.clear();
        own.state = kMatchSearching;
      } else if (own.state == kMatchJoined && fromHost) {
        LoseRoom();
        own.state = kMatchSearching;
      }
      break;
    case kMatchError:
      if (own.state == kMatchJoined) LoseRoom();
      own.state = kMatchFailed;
      break;
    case kMatchBye:
      if (own.state == kMatchSearching) {
        RemovePeer(mac);
        members.clear();
      } else if (own.state == kMatchJoined && fromHost) {
        // The host's bye to a joined client means the move to game mode, so unlike LoseRoom this
        // keeps the members, and it deletes the worker for good.
        thread_.TerminateDelete();
        if (roomChannel_) roomChannel_->ClearBuffer();
        own.state = kMatchClosed;
      } else if (own.state == kMatchRequested || own.state == kMatchAccepted) {
        RemovePeer(mac);
        members.clear();
        own.state = kMatchSearching;
      }
      break;
    default: break;
  }
  Notify(id, event, mac, passedLength, passed);
}
