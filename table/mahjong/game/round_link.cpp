// The round flow's link over the ad-hoc manager.
#include "table/mahjong/game/round_link.h"

#include "table/engine/net/adhoc_manager.h"

void AdhocRoundLink::Update() { manager_->Update(1); }
int AdhocRoundLink::GetState() const { return manager_->GetState(); }
void AdhocRoundLink::Sync() { manager_->SyncGameMode(); }

void AdhocRoundLink::Send(const SyncBytes& block) {
  manager_->SetLocalData(block.data(), static_cast<uint32_t>(block.size()));
  manager_->UpdateMaster();
}

// A member whose buffer is shorter than a block has nothing to read yet.
const uint8_t* AdhocRoundLink::GetMember(int index) {
  const GameModeMember* member = manager_->GetMemberRecord(index);
  if (!member || member->BufferSize() < kGameModeHeaderSize + kSyncBlockBytes) return nullptr;
  return static_cast<const uint8_t*>(manager_->GetMemberData(index));
}

int AdhocRoundLink::GetMemberCount() const { return manager_->GetMemberCount(); }
bool AdhocRoundLink::IsMemberLost(int index) { return manager_->IsMemberFlagSet(index) != 0; }
void AdhocRoundLink::SetControlFlag(int showErrors) { manager_->SetControlFlag(showErrors); }
void AdhocRoundLink::Leave() { manager_->Leave(); }
