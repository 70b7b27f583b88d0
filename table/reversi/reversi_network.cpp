// The reversi game's network link over the ad-hoc manager, the member record and nicknames.
#include "table/reversi/reversi_network.h"

#include <cstring>

#include "platform/net/net.h"
#include "platform/system/utility.h"
#include "table/engine/net/adhoc_manager.h"

// Packs a member record into 16 bytes and back, and passes the game's link calls to the ad-hoc
// manager. Records handed out by the link are raw bytes, to be unpacked by the reader.
void WriteMemberRecord(const ReversiMemberRecord& record, uint8_t* bytes) {
  // Bytes 3 to 7 are not written below, so clearing keeps stale memory off the network.
  std::memset(bytes, 0, kReversiRecordBytes);
  bytes[0] = record.inUse;
  bytes[1] = record.status;
  bytes[2] = record.move;
  // Lowest byte first: a clock of 0x0102 puts 02 in byte 8 and 01 in byte 9.
  for (int i = 0; i < 8; ++i) bytes[8 + i] = static_cast<uint8_t>(record.clock >> (8 * i));
}

ReversiMemberRecord ReadMemberRecord(const uint8_t* bytes) {
  ReversiMemberRecord record;
  record.inUse = bytes[0];
  record.status = bytes[1];
  record.move = bytes[2];
  // Widened before the shift, which would overflow an int from the fifth byte on; the clock starts
  // at 0.
  for (int i = 0; i < 8; ++i) record.clock |= uint64_t(bytes[8 + i]) << (8 * i);
  return record;
}

void AdhocReversiLink::Update() { manager_->Update(1); }
int AdhocReversiLink::GetState() const { return manager_->GetState(); }
void AdhocReversiLink::Sync() { manager_->SyncGameMode(); }

void AdhocReversiLink::Send(const uint8_t* record) {
  manager_->SetLocalData(record, kReversiRecordBytes);
  manager_->UpdateMaster();
}

const uint8_t* AdhocReversiLink::GetMember(int index) {
  if (manager_->GetState() != AdhocManager::kInGame) return nullptr;
  const GameModeMember* member = manager_->GetMemberRecord(index);
  // A short buffer counts as no record, so a non-null result always covers the 16 bytes
  // ReadMemberRecord reads.
  if (!member || member->BufferSize() < kGameModeHeaderSize + kReversiRecordBytes) return nullptr;
  return static_cast<const uint8_t*>(manager_->GetMemberData(index));
}

int AdhocReversiLink::GetLocalIndex() const { return manager_->GetLocalIndex(); }
bool AdhocReversiLink::IsMemberLost(int index) { return manager_->IsMemberFlagSet(index) != 0; }
void AdhocReversiLink::SetControlFlag(int value) { manager_->SetControlFlag(value); }
void AdhocReversiLink::Leave() { manager_->Leave(); }

std::string AdhocReversiLink::GetOwnName() {
  char name[128] = {};
  sceUtilityGetSystemParamString(SCE_SYSTEMPARAM_ID_STRING_NICKNAME, name, sizeof name);
  return name;
}

std::string AdhocReversiLink::GetMemberName(int index) {
  const GameModeMember* member = manager_->GetMemberRecord(index);
  char name[128] = {};
  // Without a member the zeroed buffer yields an empty name.
  if (member) sceNetAdhocctlGetNameByAddr(member->mac.data(), name);
  name[sizeof name - 1] = 0;
  return name;
}
