// Peer records of console N (its MAC 02:00:7F:00:00:NN) and their TgHello and TgJoin bytes, for
// the tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table/engine/net/adhoc_peer.h"

namespace adhoctest {

using Bytes = std::vector<uint8_t>;

inline AdhocMac MacOf(int console) { return {0x02, 0x00, 0x7F, 0x00, 0x00, static_cast<uint8_t>(console)}; }

inline AdhocPeer Peer(int console, int role, int state, const std::string& data) {
  AdhocPeer p;
  p.role = role;
  p.state = state;
  p.mac = MacOf(console);
  p.SetData(data.data(), data.size());
  return p;
}

inline Bytes HelloBytes(const AdhocRoom& room) {
  size_t size = 0;
  room.WriteHello(nullptr, &size);
  Bytes bytes(size);
  room.WriteHello(bytes.data(), &size);
  return bytes;
}

inline Bytes JoinBytes(const AdhocPeer& peer) {
  size_t size = 0;
  WriteTgJoin(peer, nullptr, &size);
  Bytes bytes(size);
  WriteTgJoin(peer, bytes.data(), &size);
  return bytes;
}

}  // namespace adhoctest
