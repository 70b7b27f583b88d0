// Matching of the table games: a host opens a room that searching clients see in its hello data,
// accepts their join requests and keeps its members informed by hello and by a PDP datagram every
// 0.2 s; when the host closes the room, everybody moves on to game mode under the group name the
// host drew. `AdhocMatchHost` and `AdhocMatchClient` are the two roles on `AdhocMatch`.
//
// Three threads touch a matching object: the game's main thread, the matching library's event
// thread (OnEvent) and the object's "MATCHING" worker. The semaphore guards the lists, the room,
// targetMac and the own record. The worker holds it only while it copies or replaces a list, with
// no platform call in between, and a worker is terminated only by a thread that holds the
// semaphore: so a worker is never stopped while it holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/types.h"
#include "table/engine/app/j_thread.h"
#include "table/engine/net/adhoc_peer.h"

// A game's matching callback: (user, matching id, event, MAC, option length, option).
using MatchingCallbackFn = void (*)(void* user, int matchingId, int event, const uint8_t* mac, int optLength,
                                    const void* opt);

enum MatchEvent {
  kMatchHello = 1, kMatchRequest = 2, kMatchLeave = 3, kMatchDeny = 4, kMatchCancel = 5, kMatchAccept = 6,
  kMatchEstablished = 7, kMatchTimeout = 8, kMatchError = 9, kMatchBye = 10
};

// Own matching states.
enum MatchState {
  kMatchIdle = 0, kMatchOpen = 1, kMatchSearching = 1, kMatchRequested = 2, kMatchAccepted = 3, kMatchJoined = 4,
  kMatchClosed = 5, kMatchFailed = 6
};

// Draws the game-mode group name: 2 to 8 letters A to Z, zero-filled to 8 bytes, from the C
// library's generator seeded with the local time's microseconds.
void DrawGroupName(char name[8]);

// One PDP socket on this console's MAC with its receive buffer.
class PdpSocket {
 public:
  PdpSocket(const uint8_t* mac, uint16_t port, uint32_t bufferSize);
  ~PdpSocket();
  PdpSocket(const PdpSocket&) = delete;
  PdpSocket& operator=(const PdpSocket&) = delete;
  void ClearBuffer();

  std::vector<uint8_t> buffer;
  uint32_t bufferSize;    // bytes
  int32_t received = 0;   // bytes of the last datagram kept
  int32_t id;             // platform socket id (negative: not opened)
  uint16_t port;
};

struct MatchingContextParams {
  int maxPeers;
  int port;
  int rxBufferSize;         // bytes
  unsigned helloInterval;   // µs
  unsigned keepAlive;       // µs
  int retryCount;
  unsigned resendInterval;  // µs
};

class AdhocMatch {
 public:
  AdhocMatch();
  virtual ~AdhocMatch();
  AdhocMatch(const AdhocMatch&) = delete;
  AdhocMatch& operator=(const AdhocMatch&) = delete;

  // The matching library's handler: passes every event to the active object.
  static void OnMatchingEvent(int matchingId, int event, uint8_t* mac, int optLength, void* opt);
  static AdhocMatch* Active();
  void MakeActive();

  virtual void OnEvent(int matchingId, int event, const uint8_t* mac, int optLength, const void* opt) = 0;
  virtual void AddMember(const AdhocPeer& peer);
  virtual void RemoveMember(const AdhocPeer& peer);
  virtual void RemoveMemberByMac(const uint8_t* mac);
  virtual void Delete();
  virtual void Stop();

  // Stops, deletes, ends the matching library and starts it again with the pool size (bytes),
  // forgetting both lists and the own record, with a new group name: true when it started.
  bool InitMatching(int poolSize);
  // Creates the matching context (mode 1 host, 2 client): the library's id or error.
  int CreateContext(int matchingMode, const MatchingContextParams& params);
  void SetCallback(MatchingCallbackFn fn, void* user);

  AdhocPeer* FindPeer(const uint8_t* mac);
  bool HasPeer(const uint8_t* mac) const { return FindPeerIndex(candidates, mac) >= 0; }
  void StorePeer(const AdhocPeer& peer);
  void ErasePeer(const AdhocPeer& peer) { RemovePeer(peer.GetMac()); }
  void RemovePeer(const uint8_t* mac);
  static void WriteJoinRequest(const AdhocPeer& peer, uint8_t* out, size_t* size) { WriteTgJoin(peer, out, size); }
  static int ReadJoinRequest(const uint8_t* data, size_t length, AdhocPeer* peer) { return ReadTgJoin(data, length, peer); }

  // The own matching state, read without the semaphore (one aligned word).
  int OwnState() const { return own.state; }
  // Copies taken under the semaphore.
  PeerList Members();
  PeerList Candidates();
  int MatchingId() const { return matchingId; }

  void Lock();
  void Unlock();
  // Terminates the "MATCHING" worker (and deletes it) while holding the semaphore; from a thread
  // that does not hold it.
  void StopWorker(bool deleteIt);

  char groupName[8] = {};
  PeerList candidates;
  PeerList members;
  AdhocPeer own;
  AdhocMac targetMac{};

 protected:
  // Calls the game's callback, or OnUserEvent without one.
  void Notify(int matchingId, int event, const uint8_t* mac, int optLength, const void* opt);
  virtual void OnUserEvent(int matchingId, int event, const uint8_t* mac, int optLength, const void* opt);
  void CreateWorker(WorkThread::Body body, int priority, int stackSize);

  SceUID semaphore_;
  MatchingCallbackFn callback_ = nullptr;
  void* callbackUser_ = nullptr;
  int32_t matchingId = 0;
  int32_t mode = 0;
  int32_t maxPeers = 0;
  WorkThread thread_;
};

class AdhocMatchHost : public AdhocMatch {
 public:
  ~AdhocMatchHost() override;
  void OnEvent(int matchingId, int event, const uint8_t* mac, int optLength, const void* opt) override;
  void Delete() override;
  void Stop() override;

  // Opens the room: the own record (with the data) as member 0, the hello option, the room channel
  // (PDP port, buffer bytes) and the worker that sends the room to the members every 0.2 s.
  int Start(const void* data, size_t length, int eventPriority, int eventStack, int inputPriority, int inputStack,
            int workerPriority, int workerStack, uint32_t pdpBufferSize, uint16_t pdpPort);
  // Refuses pending requests and advertises the room as closed (own state 5).
  void CloseRoom();
  // Gives the room up: cancels every member but the host and every candidate (own state 0).
  void Reset();
  // One pass of the worker: the room to every member but the host, when there are any.
  void SendRoom();

  AdhocRoom room;

 private:
  void RefreshHello();
  void Shut(int ownState, bool cancelMembers);

  std::unique_ptr<PdpSocket> roomChannel_;
};

class AdhocMatchClient : public AdhocMatch {
 public:
  static constexpr uint32_t kRoomTimeout = 4000000;  // µs

  ~AdhocMatchClient() override;
  void OnEvent(int matchingId, int event, const uint8_t* mac, int optLength, const void* opt) override;
  void Delete() override;
  void Stop() override;

  // Searching: the receiver worker created (not started), the context started without hello data,
  // the room channel opened, own state 1 with the given data.
  int StartSearch(const void* data, size_t length, int eventPriority, int eventStack, int inputPriority,
                  int inputStack, int workerPriority, int workerStack, uint32_t pdpBufferSize, uint16_t pdpPort);
  // Asks the host of a listed room to accept this console: 0, or a negative error.
  int Join(const uint8_t* mac);
  AdhocPeer* FindRoom(const uint8_t* mac) { return FindPeer(mac); }
  void ExpireRooms();
  // One pass of the worker: at most one datagram; from the joined host it replaces the members.
  void ReceiveRoom();
  // With the worker stopped: when the own state is whenState, withdraws the request (2: the host
  // asked) or leaves the room (4: its host); own state 1.
  void CancelTarget(int whenState);
  void DropChannel();

  uint32_t roomTimeout = kRoomTimeout;  // µs

 private:
  void LoseRoom();  // with the semaphore held

  std::unique_ptr<PdpSocket> roomChannel_;
};
