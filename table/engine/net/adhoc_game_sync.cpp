// Game-mode buffers: set-up, push and pull, and the lost mask.
#include "table/engine/net/adhoc_game_sync.h"

#include <cstring>

#include "platform/net/net.h"

// Keeps one buffer per game-mode console: this console's own is pushed as the master, the others
// are pulled as replicas. Setup has to run first, since it fills the member list and the own index
// that pushing and pulling depend on. A member that stays silent through regular pulls gets its
// bit set in the own buffer's lost mask, which goes out with the next master push.
GameModeMember::GameModeMember(const uint8_t* memberMac, uint32_t size)
    : mac(MacFrom(memberMac)), buffer(size + kGameModeHeaderSize, 0), dataSize(size) {}

// Bit n stands for member n, so member 9 gives 0x0200, stored as bytes 00 02. Bits are only added
// here; a clear mask comes with the new record Setup makes.
void GameModeMember::MarkLost(int member) {
  if (member < 0 || member >= 16) return;
  const uint16_t mask = static_cast<uint16_t>(LostMask() | 1u << member);
  buffer[0] = static_cast<uint8_t>(mask);
  buffer[1] = static_cast<uint8_t>(mask >> 8);
}

AdhocGameSync::~AdhocGameSync() { Release(); }

void AdhocGameSync::Release() {
  // The platform's entries go before the records, because they were created on pointers into the
  // records' buffers.
  sceNetAdhocGameModeDeleteMaster();
  for (int i = 0; i < GetMemberCount(); ++i)
    if (i != ownIndex_) sceNetAdhocGameModeDeleteReplica(members_[static_cast<size_t>(i)]->replicaId);
  for (GameModeMember* m : members_) delete m;
  members_.clear();
  ownIndex_ = -1;
}

int AdhocGameSync::Setup(const uint8_t* ownMac, uint32_t dataSize, uint32_t replicaTimeoutUs) {
  Release();
  replicaTimeout_ = replicaTimeoutUs;
  SceNetAdhocctlGameModeInfo info{};
  if (sceNetAdhocctlGetGameModeInfo(&info) < 0 || info.num < 0) return 0;
  const int count = info.num < kGameModeMaxMembers ? info.num : kGameModeMaxMembers;
  for (int i = 0; i < count; ++i) {
    auto* member = new GameModeMember(info.members[i], dataSize);
    if (std::memcmp(info.members[i], ownMac, 6) == 0) {
      ownIndex_ = i;
      if (sceNetAdhocGameModeCreateMaster(member->Buffer(), static_cast<unsigned>(member->BufferSize())) < 0) {
        delete member;
        return 0;
      }
    } else {
      member->replicaId = sceNetAdhocGameModeCreateReplica(member->mac.data(), member->Buffer(),
                                                           static_cast<unsigned>(member->BufferSize()));
      if (member->replicaId < 0) {
        delete member;
        return 0;
      }
    }
    // Appending in platform order keeps each index equal to the place in info.members, on which
    // ownIndex_ and the mask bits rely.
    members_.push_back(member);
  }
  return 1;
}

int AdhocGameSync::UpdateReplica(int i) {
  if (i == ownIndex_ || i < 0 || i >= GetMemberCount()) return 0;
  GameModeMember* m = members_[static_cast<size_t>(i)];
  SceNetAdhocGameModeBufferStat stat = {sizeof stat, 0, 0};
  sceNetAdhocGameModeUpdateReplica(m->replicaId, &stat);
  const uint64_t previous = m->lastUpdateTick;
  const uint64_t now = AdhocCurrentTick();
  m->lastUpdateTick = now;
  // The first pull starts the silence clock, so a member that never sends is timed from here and
  // not from tick 0.
  if (m->lastFreshTick == 0) m->lastFreshTick = now;
  // The host has given this console up: what it sends is no longer news for us.
  if (i == 0 && ownIndex_ >= 0 && (members_[0]->LostMask() >> ownIndex_ & 1)) return 0;
  if (stat.updated & 1) {
    m->lastFreshTick = now;
    return 1;
  }
  // A long gap between the updates themselves says nothing about the member.
  if (previous == 0 || now - previous >= replicaTimeout_) return 0;
  // With a timeout of 10 s and the last new data at 5 s, the first regular pull after 15 s sets
  // the bit.
  if (now - m->lastFreshTick > replicaTimeout_ && ownIndex_ >= 0)
    members_[static_cast<size_t>(ownIndex_)]->MarkLost(i);
  return 0;
}

void AdhocGameSync::Sync() {
  for (int i = 0; i < GetMemberCount(); ++i) {
    if (i == ownIndex_) sceNetAdhocGameModeUpdateMaster();
    else UpdateReplica(i);
  }
}

void AdhocGameSync::UpdateMaster() {
  if (ownIndex_ >= 0) sceNetAdhocGameModeUpdateMaster();
}

GameModeMember* AdhocGameSync::GetMember(int i) {
  return i < 0 || i >= GetMemberCount() ? nullptr : members_[static_cast<size_t>(i)];
}
