// Reads any bytes as a room (TgHello) and as a join request (TgJoin); a room read back is written
// again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "table/engine/net/adhoc_peer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AdhocRoom room;
  if (room.ReadHello(data, size)) {
    if (room.members.size() > kTgHelloMaxMembers) std::abort();
    size_t written = 0;
    room.WriteHello(nullptr, &written);
    std::vector<uint8_t> again(written);
    room.WriteHello(again.data(), &written);
    AdhocRoom copy;
    if (!copy.ReadHello(again.data(), again.size()) || copy.members.size() != room.members.size()) std::abort();
  }
  AdhocPeer peer;
  if (ReadTgJoin(data, size, &peer) && size < kTgJoinFixedSize + peer.data.size()) std::abort();
  return 0;
}
