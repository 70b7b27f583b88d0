// The game-mode exchange of the table games: every console's master buffer and a replica of every
// other member's, each a 2-byte lost mask followed by the game's block, and the per-member ticks
// that tell which members this console has stopped hearing from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/engine/net/adhoc_peer.h"

constexpr size_t kGameModeHeaderSize = 2;  // bytes: the lost mask (u16, little-endian)
constexpr int kGameModeMaxMembers = 16;

class GameModeMember {
 public:
  GameModeMember(const uint8_t* memberMac, uint32_t size);
  virtual ~GameModeMember() = default;
  GameModeMember(const GameModeMember&) = delete;
  GameModeMember& operator=(const GameModeMember&) = delete;

  uint8_t* Buffer() { return buffer.data(); }
  size_t BufferSize() const { return buffer.size(); }
  uint16_t LostMask() const { return static_cast<uint16_t>(buffer[0] | buffer[1] << 8); }
  void MarkLost(int member);

  int32_t replicaId = -1;  // platform replica id; -1 for this console's own record
  AdhocMac mac{};
  std::vector<uint8_t> buffer;  // dataSize + 2 bytes: lost mask, then the block
  uint32_t dataSize;            // bytes of the block; own record: length of the last SetLocalData
  uint64_t lastFreshTick = 0;   // µs (RTC tick) of the last update that brought new data
  uint64_t lastUpdateTick = 0;  // µs (RTC tick) of the last replica update call
};

class AdhocGameSync {
 public:
  AdhocGameSync() = default;
  virtual ~AdhocGameSync();
  AdhocGameSync(const AdhocGameSync&) = delete;
  AdhocGameSync& operator=(const AdhocGameSync&) = delete;

  // Creates the master and one replica per other member of the platform's game mode: 1, or 0 when
  // the member list is not available or a buffer cannot be created (the members made so far stay).
  virtual int Setup(const uint8_t* ownMac, uint32_t dataSize, uint32_t replicaTimeoutUs);
  // Pulls member i's replica: 1 when it brought new data, else 0; marks the member lost after
  // replicaTimeout µs of regular updates without new data.
  int UpdateReplica(int i);
  // Pushes the own block, then pulls every other member's replica.
  void Sync();
  void UpdateMaster();

  int GetOwnIndex() const { return ownIndex_; }
  int GetMemberCount() const { return static_cast<int>(members_.size()); }
  // Member i's record, null outside 0..count-1.
  GameModeMember* GetMember(int i);
  uint32_t GetReplicaTimeout() const { return replicaTimeout_; }

 private:
  void Release();

  int32_t ownIndex_ = -1;
  uint32_t replicaTimeout_ = 10000000;  // µs
  std::vector<GameModeMember*> members_;
};
