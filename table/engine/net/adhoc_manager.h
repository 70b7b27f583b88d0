// The table games' ad-hoc manager: the one object through which a table game plays over ad-hoc
// wireless LAN. It sequences the network libraries and the ad-hoc control, the matching host or
// client, and the game-mode exchange, as a state machine the lobby polls once per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "table/engine/net/adhoc_game_sync.h"
#include "table/engine/net/adhoc_match.h"
#include "table/engine/net/adhoc_net.h"
#include "table/engine/net/adhoc_peer.h"

struct MatchingParams {
  uint32_t poolSize = 524288;          // bytes of the matching library's pool
  uint32_t port = 1;                   // matching port (low 16 bits)
  uint32_t rxBufferSize = 2048;        // bytes
  uint32_t helloInterval = 2000000;    // µs (host only)
  uint32_t keepAliveInterval = 2000000;  // µs (host only)
  uint32_t retryCount = 8;
  uint32_t resendInterval = 500000;    // µs
};

struct MatchingThreadParams {
  uint32_t eventPriority = 16, eventStack = 8192;    // the matching library's event thread (stack bytes)
  uint32_t inputPriority = 17, inputStack = 8192;    // its input thread
  uint32_t workerPriority = 18, workerStack = 8192;  // the "MATCHING" worker
  uint32_t pdpBufferSize = 1024;                     // bytes of the room channel
  uint32_t pdpPort = 2;                              // PDP port of the room channel
};

struct MatchingCallback {
  MatchingCallbackFn function = nullptr;
  void* user = nullptr;
};

struct AdhocTimeouts {
  uint32_t gameModeEntry = 20000000;  // µs
  uint32_t replica = 10000000;        // µs
};

// The manager's operations that a lobby calls once a frame (the lobby holds the manager through
// this, so that it runs the same against a manager of its own, such as a scripted one). The state
// and role codes are AdhocManager's.
class AdhocLobbyManager {
 public:
  virtual ~AdhocLobbyManager() = default;
  virtual int Init(const char* productCode, const AdhocNetInitParams& netParams, const AdhocCtlInitParams& ctlParams,
                   const AdhocCtlHandler& ctlHandler, const MatchingParams& matching,
                   const MatchingThreadParams& threads, const MatchingCallback& callback,
                   const AdhocTimeouts& timeouts, uint32_t dataSize) = 0;
  virtual void Connect(int role, const char* groupName, int viaDialog) = 0;
  virtual void Update(int frames) = 0;
  virtual void StartMatching(int maxPeers, const void* data, uint32_t length) = 0;
  virtual int SelectRoom(const uint8_t* mac) = 0;
  virtual void CancelJoinRequest() = 0;
  virtual void CancelJoin() = 0;
  virtual void CloseRoom() = 0;
  virtual void Leave() = 0;
  virtual void SetControlFlag(int showErrors) = 0;
  virtual int GetState() const = 0;
  virtual PeerList GetPeers() = 0;
  virtual PeerList GetFoundRooms() = 0;
  virtual int GetFoundRoomCount() = 0;
  virtual const AdhocPeer* GetFoundRoom(int index) = 0;
  virtual const AdhocPeer* FindRoom(const uint8_t* hostMac) = 0;
  virtual void SyncGameMode() = 0;
  virtual void UpdateMaster() = 0;
  virtual void SetLocalData(const void* data, uint32_t length) = 0;
  virtual void* GetMemberData(int index) = 0;
  virtual int GetLocalIndex() const = 0;
  virtual int IsMemberFlagSet(int index) = 0;
};

class AdhocManager : public AdhocLobbyManager {
 public:
  enum Role { kRoleNone = 0, kRoleHost = 1, kRoleClient = 2 };
  enum State {
    kConstructed = 0, kConnecting = 1, kConnected = 2, kLeaving = 3, kReady = 4, kSearching = 5, kRequested = 6,
    kInRoom = 7, kClosed = 8, kEnteringGame = 9, kInGame = 10, kErrorDialog = 12, kFailed = 13
  };

  AdhocManager();
  ~AdhocManager() override;
  AdhocManager(const AdhocManager&) = delete;
  AdhocManager& operator=(const AdhocManager&) = delete;

  // Tears down any earlier connection and restarts the libraries; state 4. Always 1.
  int Init(const char* productCode, const AdhocNetInitParams& netParams, const AdhocCtlInitParams& ctlParams,
           const AdhocCtlHandler& ctlHandler, const MatchingParams& matching, const MatchingThreadParams& threads,
           const MatchingCallback& callback, const AdhocTimeouts& timeouts, uint32_t dataSize) override;
  // Role 1 host or 2 client; the group name (at most 8 characters); through the network
  // configuration dialog or directly.
  void Connect(int role, const char* groupName, int viaDialog) override;
  // One step of the state machine (frames elapsed go to the configuration dialog).
  void Update(int frames) override;
  void StartMatching(int maxPeers, const void* data, uint32_t length) override;
  int SelectRoom(const uint8_t* mac) override;
  void CancelJoinRequest() override;
  void CancelJoin() override;
  void CloseRoom() override;
  void Leave() override;
  void StopMatching();
  void SetControlFlag(int showErrors) override;

  int GetState() const override { return state_; }
  int GetRole() const { return role_; }
  // Copies of the active matching object's lists, taken under its semaphore.
  PeerList GetPeers() override;
  int GetPeerCount();
  PeerList GetFoundRooms() override;
  int GetFoundRoomCount() override;
  // A room of the client's list: valid until the next GetFoundRoom or FindRoom; null in the host
  // role or outside the list.
  const AdhocPeer* GetFoundRoom(int index) override;
  const AdhocPeer* FindRoom(const uint8_t* hostMac) override;
  // The consoles that enter game mode together (filled on the way into game mode).
  const PeerList& GetGamePeers() const { return peers_; }

  void SyncGameMode() override;
  int UpdateMember(int index);
  void UpdateMaster() override;
  void SetLocalData(const void* data, uint32_t length) override;
  void* GetMemberData(int index) override;
  int GetMemberCount() const;
  int GetLocalIndex() const override;
  int IsMemberFlagSet(int index) override;
  const GameModeMember* GetMemberRecord(int index);

  AdhocNet& Net() { return *net_; }
  AdhocMatchHost& Host() { return *host_; }
  AdhocMatchClient& Client() { return *client_; }

 protected:
  virtual void OnControlEvent(int event, int error);
  virtual void OnMatchingEvent(uint32_t userWord, int matchingId, int event, const uint8_t* mac, int optLength,
                               const void* opt);

 private:
  static void ForwardControlEvent(int event, int error, void* manager);
  static void ForwardMatchingEvent(void* manager, int matchingId, int event, const uint8_t* mac, int optLength,
                                   const void* opt);
  void TearDownClient();
  void TearDownHost();
  void EnterGameMode();
  void PrepareOwn(AdhocMatch& match, int ownRole);
  MatchingContextParams ContextParams(int maxPeers, bool host) const;

  int32_t role_ = kRoleNone;
  volatile int32_t state_ = kConstructed;
  uint32_t dataSize_ = 0;   // bytes of one console's game-mode block, without the header
  uint32_t userWord_ = 0;
  std::unique_ptr<AdhocNet> net_;
  std::unique_ptr<AdhocGameSync> gameSync_;
  std::unique_ptr<AdhocMatchHost> host_;
  std::unique_ptr<AdhocMatchClient> client_;
  MatchingParams matching_;
  MatchingThreadParams threads_;
  MatchingCallback callback_;
  AdhocTimeouts timeouts_;
  PeerList peers_;
  PeerList roomView_;  // what GetFoundRoom and FindRoom point into
};
