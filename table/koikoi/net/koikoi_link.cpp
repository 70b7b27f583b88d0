/*
 * Adapts the ad-hoc manager to the link interface: most calls pass straight through, while Send
 * and GetMember also tie the manager's buffers to the fixed record size.
 */
#include "table/koikoi/net/koikoi_link.h"

#include "table/engine/net/adhoc_manager.h"

void AdhocKoikoiLink::Update() { manager_->Update(1); }
int AdhocKoikoiLink::GetState() const { return manager_->GetState(); }
void AdhocKoikoiLink::Sync() { manager_->SyncGameMode(); }

void AdhocKoikoiLink::Send(const uint8_t* record) {
  // The record must be in the local buffer before UpdateMaster is called.
  manager_->SetLocalData(record, exchange::kBytes);
  manager_->UpdateMaster();
}

const uint8_t* AdhocKoikoiLink::GetMember(int index) {
  if (manager_->GetState() != AdhocManager::kInGame) return nullptr;
  const GameModeMember* member = manager_->GetMemberRecord(index);
  // The buffer holds a header as well as the record, so both sizes count.
  if (!member || member->BufferSize() < kGameModeHeaderSize + exchange::kBytes) return nullptr;
  return static_cast<const uint8_t*>(manager_->GetMemberData(index));
}

int AdhocKoikoiLink::GetLocalIndex() const { return manager_->GetLocalIndex(); }
bool AdhocKoikoiLink::IsMemberLost(int index) { return manager_->IsMemberFlagSet(index) != 0; }
void AdhocKoikoiLink::SetControlFlag(int value) { manager_->SetControlFlag(value); }
void AdhocKoikoiLink::Leave() { manager_->Leave(); }
