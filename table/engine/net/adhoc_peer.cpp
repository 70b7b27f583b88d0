// Peer records, rooms, and the TgHello and TgJoin writers and readers.
#include "table/engine/net/adhoc_peer.h"

#include <algorithm>
#include <cstring>

#include "platform/net/wire.h"
#include "platform/kernel/kernel.h"

namespace {

// Converts peers and rooms to bytes and back. A hello and a join request start with the same magic
// and share one member record, so a change in WriteMember must be matched in ReadMember and in the
// size constants. A writer called with a null buffer gives only the size; the second call needs a
// buffer of at least that many bytes. The readers fill local records and hand them over only once
// all have parsed.
constexpr char kMagic[4] = {'T', 'G', 'M', 'H'};

size_t MemberSize(const AdhocPeer& peer) { return kTgMemberFixedSize + peer.data.size(); }

void WriteMember(platform::net::Writer& w, const AdhocPeer& peer) {
  w.u32(static_cast<uint32_t>(peer.role));
  w.u32(static_cast<uint32_t>(peer.state));
  w.bytes(peer.mac.data(), peer.mac.size());
  w.u32(peer.GetDataLength());
  w.bytes(peer.data.data(), peer.data.size());
}

// Reads role, state, MAC, length and data; false when any of it runs past the end.
bool ReadMember(platform::net::Reader& r, AdhocPeer* peer) {
  AdhocPeer read;
  read.role = static_cast<int32_t>(r.u32());
  read.state = static_cast<int32_t>(r.u32());
  r.bytes(read.mac.data(), read.mac.size());
  const uint32_t length = r.u32();
  // The length comes from the sender, so it is held against the bytes left before the resize: with
  // 5 left, a length of 6 is refused and nothing is allocated for it.
  if (!r.ok() || length > r.left()) return false;
  read.data.resize(length);
  r.bytes(read.data.data(), length);
  *peer = std::move(read);
  return true;
}

bool MagicAt(platform::net::Reader& r) {
  char magic[4] = {};
  return r.bytes(magic, 4) && std::memcmp(magic, kMagic, 4) == 0;
}

}  // namespace

AdhocMac MacFrom(const uint8_t* bytes) {
  AdhocMac mac;
  std::memcpy(mac.data(), bytes, mac.size());
  return mac;
}

uint64_t AdhocCurrentTick() { return uint64_t(sceKernelGetSystemTimeWide()); }

void AdhocPeer::Clear() {
  role = state = 0;
  mac = {};
  data.clear();
  data.shrink_to_fit();
  helloTick = 0;
}

// Null bytes empty the data whatever the length. bytes must not point into data itself, since
// assign may not read from the vector it fills.
void AdhocPeer::SetData(const void* bytes, size_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (!p) length = 0;
  data.assign(p, p + length);
}

int FindPeerIndex(const PeerList& list, const uint8_t* mac) {
  for (size_t i = 0; i < list.size(); ++i)
    if (std::memcmp(list[i].mac.data(), mac, 6) == 0) return static_cast<int>(i);
  return -1;
}

void AdhocRoom::AddMember(const AdhocPeer& peer) {
  if (!HasMember(peer.GetMac())) members.push_back(peer);
}

// The pointer leads into members, so a later AddMember or ReadHello can invalidate it.
AdhocPeer* AdhocRoom::FindMember(const uint8_t* mac) {
  const int i = FindPeerIndex(members, mac);
  return i < 0 ? nullptr : &members[static_cast<size_t>(i)];
}

void AdhocRoom::WriteHello(uint8_t* out, size_t* size) const {
  // A room of one member with 5 data bytes takes 16 + 18 + 5 = 39.
  size_t total = kTgHelloHeaderSize;
  for (const AdhocPeer& m : members) total += MemberSize(m);
  *size = total;
  if (!out) return;
  platform::net::Writer w(out, total);
  w.bytes(kMagic, 4);
  w.bytes(groupName, sizeof groupName);
  w.u32(static_cast<uint32_t>(members.size()));
  for (const AdhocPeer& m : members) WriteMember(w, m);
}

int AdhocRoom::ReadHello(const uint8_t* data, size_t length) {
  // Cleared first so that each return of 0 below leaves no members. The group name is replaced
  // once the header is read, even if a member then fails.
  members.clear();
  platform::net::Reader r(data, data ? length : 0);
  if (!MagicAt(r)) return 0;
  char name[8] = {};
  r.bytes(name, sizeof name);
  const uint32_t count = r.u32();
  if (!r.ok()) return 0;
  std::memcpy(groupName, name, sizeof groupName);
  // No room holds more stations than one game mode: a longer list is not a room of ours.
  if (count > kTgHelloMaxMembers) return 0;
  // A damaged room leaves no half list behind.
  PeerList read;
  for (uint32_t i = 0; i < count; ++i) {
    AdhocPeer member;
    if (!ReadMember(r, &member)) return 0;
    read.push_back(std::move(member));
  }
  members = std::move(read);
  return 1;
}

void WriteTgJoin(const AdhocPeer& peer, uint8_t* out, size_t* size) {
  *size = kTgJoinFixedSize + peer.data.size();
  if (!out) return;
  platform::net::Writer w(out, *size);
  w.bytes(kMagic, 4);
  WriteMember(w, peer);
}

int ReadTgJoin(const uint8_t* data, size_t length, AdhocPeer* peer) {
  platform::net::Reader r(data, data ? length : 0);
  if (!MagicAt(r)) return 0;
  AdhocPeer read;
  if (!ReadMember(r, &read)) return 0;
  // The tick is not on the wire, so the peer's own is carried over before the whole record is
  // replaced.
  read.helloTick = peer->helloTick;
  *peer = std::move(read);
  return 1;
}
