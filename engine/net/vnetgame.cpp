// The data path of the ad-hoc layer: data blocks and member slots, the datagram threads "vnetSend"
// and "vnetRecv" before the game, the receive ring, the ad-hoc game mode and the lock-step on pad
// histories with its three-frame delay and loss limit.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/gu/vlibgu.h"
#include "engine/net/vnet.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibpad.h"
#include "platform/kernel/kernel.h"
#include "platform/net/net.h"

namespace {

const std::uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr unsigned kPollPeriodUs = 33333;     // member 0's send period
constexpr unsigned kRecvTickUs = 1000;        // the receive thread's tick
constexpr unsigned kSlotAnswerUs = 1500;      // per own index, after member 0's slot
constexpr unsigned kBlockAnswerUs = 2000;     // per own index, after member 0's block
constexpr unsigned kGameModeTimeoutUs = 30000000;
constexpr int kLockStepStart = 19;            // exchange count of the first real records
constexpr int kLockStepDelay = 3;             // frames between a pad and its record
constexpr int kFrameModulo = 100;

void SendPacket(int socket, const std::uint8_t* packet) {
  sceNetAdhocPdpSend(socket, kBroadcast, kVnetFramePort, packet, kVnetPacketBytes, 0, 1);
}

void SendOwnBlock(int socket, int index) {
  const std::uint8_t* block = vnetShared.ownBlock;
  if (!block) return;
  std::uint8_t packet[kVnetPacketBytes];
  vnetWriteBlockPacket(index, block, vnetShared.blockSize, packet);
  SendPacket(socket, packet);
}

void Pause(int index, unsigned perIndexUs) {
  if (index > 0) sceKernelDelayThread(static_cast<unsigned>(index) * perIndexUs);
}

}  // namespace

// ---- The datagram threads ------------------------------------------------------------------------

bool vnetRingStore(const std::uint8_t* mac, const std::uint8_t* data, int length) {
  if (!vnetPacketValid(data, length)) return false;
  vnetSharedState& s = vnetShared;
  std::lock_guard<std::mutex> lock(s.ringLock);
  vnetRecvEntry& e = s.ring[s.ringWrite];
  std::memcpy(e.mac, mac, 6);
  std::memcpy(e.packet, data, kVnetPacketBytes);
  e.used = 1;
  s.ringWrite = (s.ringWrite + 1) % kVnetRingEntries;
  return true;
}

int vnetSendThread(SceSize, void*) {
  vnetSharedState& s = vnetShared;
  for (;;) {
    if (s.ownIndex == 0) {
      sceKernelDelayThread(kPollPeriodUs);
    } else if (sceKernelWaitSema(s.sendSema, 1, nullptr) < 0) {
      sceKernelDelayThread(kPollPeriodUs);
      continue;
    }
    int socket = s.socket;
    if (socket < 0) continue;
    std::uint8_t packet[kVnetPacketBytes];
    if (const vnetMemberSlot* slot = s.ownSlot) vnetWriteSlotPacket(*slot, packet);
    else vnetWriteKeepAlive(packet);
    SendPacket(socket, packet);
    if (s.memberCount >= 2 && s.sendEnable && s.ownIndex == 0) SendOwnBlock(socket, 0);
  }
}

namespace {

struct Datagram {
  std::uint8_t data[kVnetPacketBytes + 1];
  std::uint8_t mac[6];
  std::uint16_t port = 0;
  int length = 0;  // bytes
};

bool Receive(int socket, Datagram& d, bool block) {
  d.length = sizeof d.data;
  d.port = 0;
  return sceNetAdhocPdpRecv(socket, d.mac, &d.port, d.data, &d.length, 0, block ? 0 : 1) >= 0;
}

// Sleeps until the first receive tick after `baseUs` (system time, microseconds) that is not
// already past: the datagram taken early waits here for the tick a poll would have found it on.
void AwaitTick(SceInt64 baseUs) {
  const SceInt64 nowUs = sceKernelGetSystemTimeWide();
  const SceInt64 ticks = std::max<SceInt64>(1, (nowUs - baseUs + kRecvTickUs - 1) / kRecvTickUs);
  const SceInt64 tickUs = baseUs + ticks * kRecvTickUs;
  if (tickUs > nowUs) sceKernelDelayThread(static_cast<SceUInt>(tickUs - nowUs));
}

void Handle(const Datagram& d, int socket) {
  if (d.port != kVnetFramePort || !vnetRingStore(d.mac, d.data, d.length)) return;
  int own = vnetShared.ownIndex;
  int type = vnetLe16(d.data);
  if (type == kVnetPacketSlot && static_cast<std::int8_t>(d.data[33]) == 0) {
    Pause(own, kSlotAnswerUs);
    sceKernelSignalSema(vnetShared.sendSema, 1);
  } else if (type == kVnetPacketBlock && vnetLe16(d.data + 2) == 0 && own > 0) {
    Pause(own, kBlockAnswerUs);
    SendOwnBlock(socket, own);
  }
}

}  // namespace

// The thread acts on a tick of kRecvTickUs: at each it takes what its socket holds (one datagram,
// dropped, while there are no members to store for). Ticks that would find the socket empty change
// nothing, so once its socket is open the thread sleeps through them in a blocking receive and
// wakes on the first datagram, which it keeps until its tick: the console is not woken a thousand
// times a second for nothing.
int vnetRecvThread(SceSize, void*) {
  vnetSharedState& s = vnetShared;
  for (;;) {
    const SceInt64 baseUs = sceKernelGetSystemTimeWide();
    const int socket = s.socket;
    Datagram d;
    if (socket < 0 || !Receive(socket, d, true)) {
      SceUInt timeout = kRecvTickUs;
      sceKernelWaitSema(s.recvSema, 1, &timeout);
      continue;
    }
    AwaitTick(baseUs);
    if (s.socket != socket || s.memberCount < 2) continue;  // a socket closed meanwhile took its datagrams
    do {
      Handle(d, socket);
    } while (Receive(socket, d, false));
  }
}

namespace vlib {

// ---- Buffers ------------------------------------------------------------------------------------------

void vnet::SetMemberRecords(vnetMemberRecord* list, int count) {
  for (int i = 0; i < count && i < kVnetMaxMembers; ++i) records[i] = list + i;
}

int vnet::AllocBuffers(int size) {
  if (size < 0 || size > kVnetBlockBytes) return -1;
  blockSize = size;
  vnetShared.blockSize = size;
  for (std::uint8_t*& block : blocks) {
    if (!block) block = new (std::nothrow) std::uint8_t[kVnetBlockBytes];
    if (!block) return -1;
    std::memset(block, 0, static_cast<std::size_t>(size));
  }
  return 0;
}

void vnet::FreeBlocks() {
  vnetShared.ownBlock = nullptr;
  for (std::uint8_t*& block : blocks) {
    delete[] block;
    block = nullptr;
  }
}

int vnet::AddSyncBlock(const void* base, const void* field, int size) {
  if (syncCount >= kVnetSyncEntries) return -1;
  sync[syncCount].offset =
      static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(field) - reinterpret_cast<std::intptr_t>(base));
  sync[syncCount].size = size;
  ++syncCount;
  return 0;
}

std::uint8_t* vnet::GetMemberSlot(int n) { return GetMemberSlotEx(n); }

std::uint8_t* vnet::GetMemberSlotEx(int n) {
  if (n < 0 || n >= GetMemberCount() || n >= kVnetMaxMembers) return nullptr;
  return blocks[n];
}

int vnet::HasFrameData() { return allArrived; }

int vnet::GameEnd() {
  int own = GetMyIndex();
  if (own < 0 || own >= kVnetMaxMembers || !blocks[own]) return -1;
  blocks[own][0] = 0;
  state = 7;
  return 0;
}

int vnet::ExitGameMode() { return sceNetAdhocctlExitGameMode() < 0 ? -1 : 0; }

// ---- Receiving and stamping ---------------------------------------------------------------------------

void vnet::ReceivePackets() {
  for (vnetRecvEntry& entry : vnetShared.ring) {
    std::uint8_t mac[6], packet[kVnetPacketBytes];
    {
      std::lock_guard<std::mutex> lock(vnetShared.ringLock);
      if (!entry.used) continue;
      std::memcpy(mac, entry.mac, 6);
      std::memcpy(packet, entry.packet, kVnetPacketBytes);
      entry.used = 0;
    }
    int who = IndexOfMac(mac);
    if (who < 0 || who >= kVnetMaxMembers) continue;
    if (packet[0] == kVnetPacketBlock) {
      if (blocks[who] && blockSize > 0) std::memcpy(blocks[who], packet + 4, static_cast<std::size_t>(blockSize));
    } else if (packet[0] == kVnetPacketSlot) {
      int c = static_cast<std::int8_t>(packet[32]);
      int held = static_cast<std::int8_t>(slots[who].sequence);
      if ((c == -1 && held == 99) || (c != -1 && c < 4) || (c >= 4 && c >= held)) vnetReadSlot(packet + 2, &slots[who]);
    }
  }
}

void vnet::StampFrame() {
  int own = GetMyIndex();
  bool valid = own >= 0 && own < kVnetMaxMembers;
  if ((state == 6 || state == 7) && valid) {
    slots[own].index = static_cast<std::int8_t>(own);
    slots[own].sequence = vnetShared.sequence;
    vnetShared.ownSlot = &slots[own];
    std::uint8_t next = static_cast<std::uint8_t>(vnetShared.sequence + 1);
    vnetShared.sequence = next == 100 ? 255 : next;
  } else {
    vnetShared.ownSlot = nullptr;
  }
  if (valid && blocks[own]) vnetShared.ownBlock = blocks[own];
  if (resendCountdown > 0) {
    vnetShared.sendEnable = 1;
    --resendCountdown;
  } else {
    vnetShared.sendEnable = sendEnable;
  }
}

// ---- Game mode ----------------------------------------------------------------------------------------

int vnet::EnterGameMode() {
  DumpMatchingMembers();
  int count = memberList.count;
  if (count < 1 || count > kVnetGameModeMembers) return -1;
  vnetGameModeGroupName(memberList.mac[0], count > 1 ? memberList.mac[1] : nullptr, groupName);
  int r = role == 1 ? sceNetAdhocctlCreateEnterGameMode(groupName, 2, count, memberList.mac[0], kGameModeTimeoutUs, 0)
                    : sceNetAdhocctlJoinEnterGameMode(groupName, memberList.mac[0], kGameModeTimeoutUs, 0);
  if (r < 0) return -1;
  ThreadTerminate();
  for (;;) {
    std::int32_t code = vnetShared.lastError;
    if (code == kVnetErrWlanOff) return ShowErrorCode(code), -1;
    if (code != 0) return error = 1, ShowError(1), -1;
    if (vnetIsAdhocGameMode()) break;
    WaitOneFrame(connectWait);
  }
  int own = GetMyIndex();
  if (own < 0 || own >= count) return -1;
  if (sceNetAdhocGameModeCreateMaster(gameModeBuffers[own], kVnetBufferBytes) < 0) return -1;
  for (int i = 0; i < count; ++i) {
    if (i == own) continue;
    vnetShared.replica[i] = sceNetAdhocGameModeCreateReplica(memberList.mac[i], gameModeBuffers[i], kVnetBufferBytes);
    if (vnetShared.replica[i] < 0) return -1;
  }
  vnetGetAdhocParameter();
  return 0;
}

int vnet::GameModeExchangeBefore() {
  int own = GetMyIndex();
  if (GameModeExchangeAfter() < 0) return -1;
  int count = GetMemberCount();
  for (int i = 0; i < count && i < kVnetGameModeMembers; ++i) {
    if (i == own) continue;
    SceNetAdhocGameModeBufferStat stat{sizeof stat, 0, 0};
    if (sceNetAdhocGameModeUpdateReplica(vnetShared.replica[i], &stat) < 0) return -1;
    if (stat.updated != 1) continue;
    vnetReadSlot(gameModeBuffers[i], &slots[i]);
    if (blocks[i]) std::memcpy(blocks[i], gameModeBuffers[i] + kVnetSlotBytes, kVnetBlockBytes);
  }
  return 0;
}

int vnet::GameModeExchangeAfter() {
  int own = GetMyIndex();
  if (own < 0 || own >= kVnetGameModeMembers) return -1;
  std::uint8_t* buffer = gameModeBuffers[own];
  vnetWriteSlot(slots[own], buffer);
  if (blocks[own]) std::memcpy(buffer + kVnetSlotBytes, blocks[own], kVnetBlockBytes);
  else std::memset(buffer + kVnetSlotBytes, 0, kVnetBlockBytes);
  return sceNetAdhocGameModeUpdateMaster() < 0 ? -1 : 0;
}

// ---- The lock-step ------------------------------------------------------------------------------------

int vnet::TakeEntry(int member, int frame, vnetMemberRecord* record) {
  for (const auto& entry : slots[member].entry) {
    if (entry[4] != frame) continue;
    record->held = vnetUnpackHeld(entry);
    record->pressed = vnetUnpackPressed(entry + 2);
    return 1;
  }
  return 0;
}

// Members without a record from the game still gate the frame; their entries go nowhere and the
// gap is traced.
int vnet::SendFrameData() {
  allArrived = 1;
  int count = GetMemberCount();
  if (count > kVnetMaxMembers) count = kVnetMaxMembers;
  for (int i = 0; i < count; ++i)
    if (records[i]) *records[i] = {};
  if (exchangeCount >= kLockStepStart) {
    int target = exchangeCount % kFrameModulo - kLockStepDelay;
    if (target < 0) target += kFrameModulo;
    for (int i = 0; i < count && allArrived; ++i) {
      vnetMemberRecord scratch{};
      if (!records[i]) vlibLog(1, "vnet", __LINE__, "SendFrameData", "no record for member %d\n", i);
      vnetMemberRecord* record = records[i] ? records[i] : &scratch;
      *record = {};
      allArrived = TakeEntry(i, target, record);
    }
  }
  if (!allArrived) return 0;
  int own = GetMyIndex();
  if (own < 0 || own >= kVnetMaxMembers) return -1;
  vlibPadPublished pad{};
  vlibPadRead(&pad);
  auto& entry = slots[own].entry;
  std::memmove(entry[0], entry[1], sizeof entry[0] * (kVnetHistory - 1));
  if (exchangeCount >= kLockStepStart) {
    vnetPackButtons(pad.held, entry[5]);
    vnetPackButtons(pad.pressed, entry[5] + 2);
  }
  entry[5][4] = static_cast<std::uint8_t>(exchangeCount % kFrameModulo);
  return 0;
}

void vnet::CountFrame(bool debugLine) {
  if (allArrived) {
    missCount = 0;
    ++exchangeCount;
    return;
  }
  ++missCount;
  if (missCount > lossLimit) {
    error = 1;
    ShowError(1);
    state = 8;
  }
  if (debugLine && missCount >= lossLimit / 100.0 * 50)
    vlibDebugPrintAt(100, 100, 0xff0000ff, "pad lost danger:%d/%d", missCount, lossLimit);
}

int vnet::InGameUpdate() {
  ReceivePackets();
  int r = SendFrameData();
  StampFrame();
  CountFrame(true);
  return r;
}

int vnet::EndedUpdate() {
  StampFrame();
  int r = SendFrameData();
  ReceivePackets();
  CountFrame(false);
  return r;
}

// The records are cleared too: the frame that enters the game reports all arrived, and without
// this it would hand the game the last records of the previous game, which differ between consoles.
void vnet::ClearMemberData() {
  for (int i = 0; i < memberList.count && i < kVnetMaxMembers; ++i) {
    for (auto& entry : slots[i].entry) {
      entry[0] = entry[1] = 0;
      entry[4] = 0;
    }
    if (records[i]) *records[i] = {};
  }
  exchangeCount = 0;
}

}  // namespace vlib
