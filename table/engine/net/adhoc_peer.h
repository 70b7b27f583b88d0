// The records of the table games' matching: one console (`AdhocPeer`), a list of them, a room, and
// the two byte formats that carry them between consoles: `TgHello` (a room) and `TgJoin` (a join
// request). Both formats are little-endian and unaligned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using AdhocMac = std::array<uint8_t, 6>;

AdhocMac MacFrom(const uint8_t* bytes);

// The console's clock (µs since boot), the time base of hellos and game-mode freshness: time-outs
// between consoles count console time, which the date and time setting cannot move.
uint64_t AdhocCurrentTick();

class AdhocPeer {
 public:
  AdhocPeer() = default;
  AdhocPeer(const AdhocPeer&) = default;
  AdhocPeer& operator=(const AdhocPeer&) = default;
  virtual ~AdhocPeer() = default;

  void Clear();
  bool SameMac(const AdhocPeer& other) const { return mac == other.mac; }
  const uint8_t* GetMac() const { return mac.data(); }
  // The data bytes, null when there are none.
  const uint8_t* GetData() const { return data.empty() ? nullptr : data.data(); }
  uint32_t GetDataLength() const { return static_cast<uint32_t>(data.size()); }
  void SetData(const void* bytes, size_t length);

  int32_t role = 0;   // 1 host, 2 client, 0 unset
  int32_t state = 0;  // matching state 0-6
  AdhocMac mac{};
  std::vector<uint8_t> data;  // the console's game data (a private copy)
  uint64_t helloTick = 0;     // µs (system time) of the last hello heard; not on the wire
};

using PeerList = std::vector<AdhocPeer>;

// Index of the record with that MAC, or -1.
int FindPeerIndex(const PeerList& list, const uint8_t* mac);

// The most members a hello may list: the most stations one game mode holds.
constexpr uint32_t kTgHelloMaxMembers = 16;
constexpr size_t kTgHelloHeaderSize = 16;  // bytes: magic, group name, count
constexpr size_t kTgMemberFixedSize = 18;  // bytes of a member record before its data
constexpr size_t kTgJoinFixedSize = 22;    // bytes of a join request before its data

class AdhocRoom {
 public:
  virtual ~AdhocRoom() = default;

  // Appends a copy unless a member has the same MAC.
  void AddMember(const AdhocPeer& peer);
  AdhocPeer* FindMember(const uint8_t* mac);
  bool HasMember(const uint8_t* mac) const { return FindPeerIndex(members, mac) >= 0; }

  // Writes the room's TgHello into out (when not null) and its size into *size.
  void WriteHello(uint8_t* out, size_t* size) const;
  // Replaces the group name and members by those of data; 0 (and no members) when the data is not
  // a valid TgHello.
  int ReadHello(const uint8_t* data, size_t length);

  char groupName[8] = {};
  PeerList members;
};

// The TgJoin of a peer (out may be null) and its size; reading one into a peer: 1, or 0 when the
// data is not a valid TgJoin (the peer is then left as it was).
void WriteTgJoin(const AdhocPeer& peer, uint8_t* out, size_t* size);
int ReadTgJoin(const uint8_t* data, size_t length, AdhocPeer* peer);
