// A game's link to the ad-hoc layer: the port through which the game makes every call into
// vlib::vnet (the real object in a module; a scripted partner in tests), the small link record a
// game's own net state embeds, and the small queries the games share over that record.
#pragma once

#include <cstdint>

#include "engine/net/vnet.h"

// Every call a game makes into the layer object.
class vnetPort {
 public:
  virtual ~vnetPort() = default;
  virtual int Init(const char* group, const char* productCode) = 0;
  virtual int MakeHost(const vnetRoomSettings* room) = 0;
  virtual int MakeClient(const char* name) = 0;
  // The connect-wait, member-list wait and error-dialog frames.
  virtual void SetWaits(void (*connect)(), void (*list)(), void (*dialog)()) = 0;
  virtual void SetTimeouts(int connectUs, int retries) = 0;
  virtual void SetPlayerMax(int count) = 0;
  virtual int AddSyncBlock(int offset, int size) = 0;
  virtual int AllocBuffers(int size) = 0;
  virtual void SetMemberRecords(vnetMemberRecord* records, int count) = 0;
  virtual int Update() = 0;
  virtual int Error() = 0;
  virtual int GetMyIndex() = 0;
  virtual int GetMemberCount() = 0;
  // Member n's data block, null when there is none.
  virtual std::uint8_t* MemberBlock(int n) = 0;
  // The host's member table (16 entries, entry 0 the first client).
  virtual const vnetMemberName* Members() = 0;
  // The rooms found while searching and their count.
  virtual const vnetHostEntry* Rooms(int* count) = 0;
  virtual int SetHelloValueA(std::int32_t value) = 0;
  virtual int Kick(const std::uint8_t* mac) = 0;
  virtual int SelectHost(const std::uint8_t* mac) = 0;
  virtual int CancelJoin() = 0;
  virtual int Joined() = 0;
  virtual int Refused() = 0;
  virtual int Kicked() = 0;
  virtual int HasFrameData() = 0;
  virtual int GameStart() = 0;
  virtual int GameEnd() = 0;
  virtual int IsInGame() = 0;
  virtual int GameReady() = 0;
  virtual void SetGameReadyWord(int value) = 0;
  virtual void SetResendCountdown(int frames) = 0;
  virtual int Disconnect() = 0;
  virtual int Term() = 0;
  // Calls only some games make; a partner that does not play them takes them as done.
  virtual int SetHelloValueB(std::int32_t) { return 0; }
  // 1 after a refusal that said the room was already decided.
  virtual int NotAdmitted() { return 0; }
  // 1: later join requests are refused (the room is decided).
  virtual void SetAutoRefuse(int) {}
  // The hello interval (microseconds) and the lock-step's loss limit (frames, 30 a second).
  virtual void SetLinkLimits(int, int) {}
  virtual void ClearMemberData() {}
  virtual int ExitGameMode() { return 0; }
  virtual int ShowError(int) { return 0; }
  virtual int ShowErrorCode(int) { return 0; }
};

// Creates the port over a new layer object; tests replace it to play the partner.
extern vnetPort* (*vnetNewPort)();
vnetPort* vnetNewObjectPort();

// One player's sync record: a flags word and a data word.
struct vnetSyncSlot {
  std::uint32_t flags, data;
};

// The record each game's net state embeds.
struct vnetLink {
  std::int32_t role;          // 0 no net play, 11 host, 12 client
  std::int32_t linkUp;        // 1 while a port exists (or its tear-down is due)
  std::uint8_t inPlay;        // 1 while a net game runs in lock-step
  std::int32_t aliveMisses;   // vnet_CheckAlive's consecutive misses
  vnetPort* port;             // null without a layer object
  vnetSyncSlot slots[kVnetGameModeMembers];
  vnetMemberName memberCopy[kVnetMaxMembers];  // host: the member table as last copied
};

constexpr int kRoleHost = 11, kRoleClient = 12;
constexpr int kAliveMissLimit = 30;

// Whether the queries have a link to work on.
bool vnetLinkActive(const vnetLink& link);
int vnet_CheckAlive(vnetLink& link);
int vnet_gamestart(vnetLink& link);
int vnet_GetGameModeFlag(vnetLink& link);
int vnet_isgamemode(vnetLink& link);
int vnet_IsKicked(vnetLink& link);
int vnet_IsMemberOver(vnetLink& link);
void vnet_SetGameReady(vnetLink& link, int value);
void vnet_SlotClear(vnetLink& link, int player);
int vnet_Terminate(vnetLink& link);
// Host: kicks member n (1 the first client) by the address in the member-table copy.
int vnet_WriteInfo(vnetLink& link, int n);
int vnet_CancelJoin(vnetLink& link);
