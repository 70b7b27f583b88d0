// The engine's ad-hoc layer vlib::vnet: the network modules, the per-frame state machine, matching
// with hello and join options and the member list, the datagram exchange before a game, and the
// game-mode lock-step on pad histories. Records that cross the network are written and read field by
// field (vnetwire.cpp); the in-memory records below are the layer's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/system/utility.h"

// ---- Sizes and ports ----------------------------------------------------------------------------

constexpr int kVnetMaxMembers = 16;       // member list and member-name table
constexpr int kVnetGameModeMembers = 5;   // members 0 to 4 have replica slots
constexpr int kVnetHelloBytes = 180;      // vnetHelloOption on the wire (bytes)
constexpr int kVnetRoomBytes = 48;        // vnetRoomSettings (bytes)
constexpr int kVnetJoinBytes = 33;        // vnetJoinOption (bytes)
constexpr int kVnetListBytes = 97;        // vnetMemberList on the wire (bytes)
constexpr int kVnetPacketBytes = 36;      // vnetFramePacket (bytes)
constexpr int kVnetSlotBytes = 32;        // vnetMemberSlot (bytes)
constexpr int kVnetBlockBytes = 32;       // vnetDataBlock as allocated (bytes)
constexpr int kVnetBufferBytes = 64;      // vnetGameModeBuffer (bytes): slot, then data block
constexpr int kVnetHistory = 6;           // entries of a slot's pad history
constexpr int kVnetRingEntries = 64;      // receive ring
constexpr int kVnetSyncEntries = 64;      // sync registry
constexpr int kVnetListWaitPasses = 90;   // client passes waiting for the member list
constexpr std::uint16_t kVnetFramePort = 4654;
constexpr std::uint16_t kVnetListPort = 7000;
constexpr std::uint16_t kVnetSparePort = 6000;
constexpr std::uint16_t kVnetMatchingPort = 1;

// Frame datagram types (16-bit word at offset 0).
constexpr int kVnetPacketSlot = 2, kVnetPacketBlock = 3, kVnetPacketKeepAlive = 4;

// Platform codes the layer maps or sets.
constexpr int kVnetErrWlanOff = static_cast<int>(0x80410b03);
constexpr int kVnetErrGameMode = static_cast<int>(0x80410715);
constexpr int kVnetErrNothingWaiting = static_cast<int>(0x80410709);

// Bit of the module configuration's network flag byte: the game-mode code 0x80410715 shows the
// communication-error message instead of the code dialog (the shooting game's setting).
constexpr std::uint8_t kVnetFlagGameModeMessage = 0x2;

// ---- Records --------------------------------------------------------------------------------------

// The room description a host passes to MakeHost; the layer reads only the member limit (LE 32-bit
// word at byte 44) and re-advertises the words at 40 and 44.
struct vnetRoomSettings {
  std::uint8_t bytes[kVnetRoomBytes];
};

// The host's hello option (180 bytes on the wire).
struct vnetHelloOption {
  char nickname[128];  // zero-terminated
  vnetRoomSettings room;
  std::uint8_t marker;   // 1: one of this layer's options
  std::uint8_t decided;  // 1 in a refusal: the room is already decided
};

// The joining console's name (33 bytes on the wire), zero-terminated.
struct vnetJoinOption {
  char name[kVnetJoinBytes];
};

// 16 MAC addresses (member 0 the host) and the member count (97 bytes on the wire).
struct vnetMemberList {
  std::uint8_t mac[kVnetMaxMembers][6];
  std::int8_t count;
};

// A member's pad history: six 5-byte entries oldest first (held word packed in bytes 0-1, pressed
// in 2-3, the frame number mod 100 in byte 4), the sequence byte and the owner's index.
struct vnetMemberSlot {
  std::uint8_t entry[kVnetHistory][5];
  std::uint8_t sequence;  // 0..99, then 255, then 0
  std::int8_t index;
};

// The game's per-member pad record, filled by the lock-step (held and pressed; the rest stay 0).
struct vnetMemberRecord {
  std::uint32_t held, pressed, released, repeat, stick;
};

struct vnetFoundHost {
  std::uint8_t mac[6];
  vnetRoomSettings room;
  std::atomic<std::uint8_t> flag;  // 1 while waiting to be merged
};

struct vnetHostEntry {
  std::uint8_t mac[6];
  vnetRoomSettings room;
  std::uint16_t lifetime;  // frames left
  std::uint8_t used;
};

struct vnetJoinRequest {
  std::uint8_t mac[6];
  char name[kVnetJoinBytes + 1];
  std::atomic<std::int32_t> kind;  // 0 free, 1 pending
};

struct vnetLeaveNotice {
  std::uint8_t mac[6];
  std::atomic<std::uint8_t> used;
};

// Record k describes member k + 1 (host side).
struct vnetMemberName {
  char name[kVnetJoinBytes];  // Shift-JIS, zero-terminated
  std::uint8_t mac[6];
  std::uint8_t used;
};

struct vnetRecvEntry {
  std::uint8_t mac[6];
  std::uint8_t packet[kVnetPacketBytes];
  std::uint8_t used;
};

struct vnetSyncEntry {
  std::int32_t offset;  // bytes from the block's base
  std::int32_t size;    // bytes
  std::uint32_t marker;
};

// ---- Module state ---------------------------------------------------------------------------------

namespace vlib {
class vnet;
}

// Shared by the object, the platform's event handlers and the two layer threads. Every value a
// thread or handler reads or writes is an atomic written by one side.
struct vnetSharedState {
  std::atomic<std::uint8_t> initialised;
  std::atomic<vlib::vnet*> instance;  // the object last passed to Init
  std::atomic<std::int32_t> lastError;
  std::atomic<std::uint8_t> connected, disconnected, disconnectRequested, wlanOff;
  // Client flags fed by the matching handler.
  std::atomic<std::uint8_t> established, kicked, refused, decided;
  std::uint8_t hostMac[6];
  std::uint8_t targetMac[6];
  // Queues fed by the matching handlers.
  vnetJoinRequest joins[8];
  vnetLeaveNotice leaves[4];
  vnetFoundHost found[5];
  // Layer threads and their semaphores.
  std::atomic<int> recvThread, sendThread, recvSema, sendSema;
  // Published by the main thread for the threads.
  std::atomic<int> socket;  // port-4654 socket id, -1 until matching has started
  std::atomic<std::int32_t> ownIndex, memberCount;
  std::atomic<const vnetMemberSlot*> ownSlot;  // null outside states 6 and 7
  std::atomic<const std::uint8_t*> ownBlock;
  std::atomic<std::int32_t> blockSize;  // bytes
  std::atomic<std::uint8_t> sendEnable;
  std::atomic<std::uint8_t> sequence;
  // Receive ring, filled by "vnetRecv"; one entry is written or copied under the lock.
  vnetRecvEntry ring[kVnetRingEntries];
  std::atomic<std::int32_t> ringWrite;
  std::mutex ringLock;
  int replica[kVnetGameModeMembers];
};
extern vnetSharedState vnetShared;

// ---- Module functions ------------------------------------------------------------------------------

int vnetLoadModules();
int vnetUnloadModules();
void vnetShutdown();
int vnetIsWlanOn();
int vnetIsAdhocGameMode();
int vnetIsConnected();
void vnetGetAdhocParameter();
int vnetGetMallocStat(int* pool, int* maximum, int* freeSize);
void vnetAdhocctlHandler(int event, int error, void* argument);
void vnetMessageDialogUpdate();
void vnetDefaultWait();
int vnetRecvThread(SceSize, void*);
// Stores a received frame datagram in the receive ring; false (dropped) unless it is 36 bytes of
// type 2, 3 or 4.
bool vnetRingStore(const std::uint8_t* mac, const std::uint8_t* data, int length);
int vnetSendThread(SceSize, void*);
void vnetHostHandler(int id, int event, std::uint8_t* mac, int optLen, void* opt);
void vnetClientHandler(int id, int event, std::uint8_t* mac, int optLen, void* opt);

namespace vlib {

// Ends the two layer threads and deletes their semaphores.
void ThreadTerminate();

// The layer object, one per multiplayer game. Games read and set the fields marked so directly.
class vnet {
 public:
  vnet();
  virtual ~vnet();
  vnet(const vnet&) = delete;
  vnet& operator=(const vnet&) = delete;

  int Init(const char* groupName, const char* productCode, int builtInId);
  int Update();
  int MakeHost(const vnetRoomSettings* room);
  int MakeClient(const char* name);
  int Disconnect();
  int Term();
  int ShowError(int message);
  int ShowErrorCode(int code);
  int IsInGame();
  void DumpMembers();
  void DumpMatchingMembers();

  // Matching.
  int StartMatching();
  int StopMatching();
  int SetHelloValueA(std::int32_t value);
  int SetHelloValueB(std::int32_t value);
  int SelectHost(const std::uint8_t* mac);
  int CancelJoin();
  int AcceptMember(const std::uint8_t* mac);
  int Kick(const std::uint8_t* mac);
  int GameStart();
  int FixMembers();
  void ClearDecided();
  int IsJoined();
  int IsRefused();
  int GetMyIndex();
  int IndexOfMac(const std::uint8_t* mac);
  int GetMemberCount();
  void BuildMemberList();
  int Update_Matching();
  int ShareMemberList();

  // Game mode and lock-step.
  void SetMemberRecords(vnetMemberRecord* records, int count);
  int AllocBuffers(int size);
  int AddSyncBlock(const void* base, const void* field, int size);
  std::uint8_t* GetMemberSlot(int n);
  std::uint8_t* GetMemberSlotEx(int n);
  int HasFrameData();
  int GameEnd();
  int ExitGameMode();
  int EnterGameMode();
  int InGameUpdate();
  int EndedUpdate();
  int SendFrameData();
  int TakeEntry(int member, int frame, vnetMemberRecord* record);
  void StampFrame();
  void ReceivePackets();
  void ClearMemberData();

  // Fields (in the order of the object).
  std::uint8_t role = 0;  // 1 host, 0 client
  std::int32_t state = 0;
  vnetMemberList memberList{};
  std::int32_t frameCount = 0;
  std::int32_t handlerId = -1;
  SceUtilityMsgDialogParam dialog{};
  char groupName[8]{};
  std::int32_t socketFrame = -1, socketList = -1, socketSpare = -1;
  vnetMemberRecord* records[kVnetMaxMembers]{};
  vnetMemberSlot slots[kVnetMaxMembers]{};
  std::int32_t exchangeCount = 0;
  std::int32_t allArrived = 1;
  std::int32_t missCount = 0;
  std::int32_t matchingId = 0;
  vnetHelloOption hello{};
  vnetJoinOption join{};
  vnetHostEntry hosts[kVnetMaxMembers]{};
  std::int32_t hostCount = 0;
  vnetMemberName names[kVnetMaxMembers]{};  // game-readable
  std::uint8_t sendEnable = 1;              // game-settable
  std::int32_t resendCountdown = 0;         // frames; game-settable
  std::int32_t helloIntervalUs = 1000000;   // game-settable after Init
  std::int32_t keepAliveIntervalUs = 3000000;
  std::int32_t retryCount = 10;
  std::int32_t lossLimit = 150;  // frames
  std::int32_t memberLimit = 0;
  std::uint8_t kicked = 0, decided = 0;  // game-readable
  std::uint8_t gameModeBuffers[kVnetMaxMembers][kVnetBufferBytes]{};
  std::uint8_t autoRefuse = 0;  // game-settable
  std::uint8_t* blocks[kVnetMaxMembers]{};
  std::int32_t blockSize = 0;  // bytes travelling in datagrams
  vnetSyncEntry sync[kVnetSyncEntries]{};
  std::int32_t syncCount = 0;
  std::uint8_t joined = 0, refused = 0;
  std::int32_t error = 0;  // game-readable after every Update
  void (*frameWait)() = nullptr;
  void (*connectWait)() = vnetDefaultWait;
  void (*dialogFrame)() = vnetDefaultWait;

 private:
  int Connect();
  void ResetFields();
  void MapLastError();
  void Publish();
  int GameModeExchangeBefore();
  int GameModeExchangeAfter();
  void CountFrame(bool debugLine);
  int ReadyCheck();
  void SendReadyBlock();
  int ReceiveMemberList();
  void WaitOneFrame(void (*callback)());
  void RemoveHost(int index);
  void RemoveName(int index);
  void FreeBlocks();
};

}  // namespace vlib

// ---- Wire records (vnetwire.cpp) --------------------------------------------------------------

std::uint16_t vnetLe16(const std::uint8_t* p);
std::int32_t vnetLe32(const std::uint8_t* p);
void vnetPutLe16(std::uint8_t* p, std::uint16_t v);
void vnetPutLe32(std::uint8_t* p, std::int32_t v);
// The room settings' member limit (word at 44).
std::int32_t vnetRoomMemberLimit(const vnetRoomSettings& room);
void vnetWriteHello(const vnetHelloOption& hello, std::uint8_t out[kVnetHelloBytes]);
// The refusal option: zero but for the marker and the decided byte.
void vnetWriteRefusal(std::uint8_t out[kVnetHelloBytes]);
void vnetWriteMemberList(const vnetMemberList& list, std::uint8_t out[kVnetListBytes]);
void vnetReadMemberList(const std::uint8_t in[kVnetListBytes], vnetMemberList* list);
void vnetWriteSlot(const vnetMemberSlot& slot, std::uint8_t out[kVnetSlotBytes]);
void vnetReadSlot(const std::uint8_t in[kVnetSlotBytes], vnetMemberSlot* slot);
void vnetWriteSlotPacket(const vnetMemberSlot& slot, std::uint8_t out[kVnetPacketBytes]);
void vnetWriteBlockPacket(int index, const std::uint8_t* block, int size, std::uint8_t out[kVnetPacketBytes]);
void vnetWriteKeepAlive(std::uint8_t out[kVnetPacketBytes]);
// A datagram the ring may take: 36 bytes of type 2, 3 or 4.
bool vnetPacketValid(const std::uint8_t* packet, int length);
// A 16-bit button word in the two bytes of a history entry, and back (held keeps bits 0 and 3-15,
// pressed bits 0 and 4-15).
void vnetPackButtons(std::uint32_t word, std::uint8_t out[2]);
std::uint32_t vnetUnpackHeld(const std::uint8_t in[2]);
std::uint32_t vnetUnpackPressed(const std::uint8_t in[2]);
// The game-mode group name of members 0 and 1 (b null: the all-zero address), 7 characters and 0.
void vnetGameModeGroupName(const std::uint8_t* a, const std::uint8_t* b, char out[8]);
