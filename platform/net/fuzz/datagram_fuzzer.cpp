// Datagrams from peers, through the whole receive path of a station connected to a group, with a
// matching parent on port 1, a matching child on port 3, a PDP socket on port 2, a game mode
// entered with a peer (console 2), a replica of it, and the game sharing listening.
// The input is a list of datagrams: [port selector][length, 2 bytes][bytes]. A selector with bit 7
// set gets a header of the group from console 2 written over its first bytes, so that most inputs
// reach the parsers behind the header check.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/net/net.h"
#include "platform/net/station.h"

namespace pn = platform::net;

namespace {

void onMatching(int id, int, uint8_t*, int, void*) {
  SceNetAdhocMatchingMember members[16];
  int len = sizeof members;
  sceNetAdhocMatchingGetMembers(id, &len, members);
}

int run(const uint8_t* data, size_t size) {
  SceNetAdhocctlAdhocId adhocId = {};
  sceNetInit(0x20000, 30, 4096, 30, 4096);
  sceNetAdhocInit();
  if (sceNetAdhocctlInit(8192, 30, &adhocId) < 0) return 0;  // the port is taken: nothing to test
  uint8_t mac[6], peer[6];
  sceNetGetLocalEtherAddr(mac);
  pn::macOfConsole(2, peer);
  std::vector<uint8_t> members(mac, mac + 6);
  members.insert(members.end(), peer, peer + 6);
  sceNetAdhocctlCreateEnterGameMode("FUZZ", 2, 2, members.data(), 1000000, 0);
  sceNetAdhocMatchingInit(0x20000);
  int parent = sceNetAdhocMatchingCreate(1, 4, 1, 2048, 1000000, 1000000, 3, 100000, onMatching);
  int child = sceNetAdhocMatchingCreate(2, 4, 3, 2048, 0, 1000000, 3, 100000, onMatching);
  sceNetAdhocMatchingStart(parent, 40, 16384, 40, 16384, 4, "room");
  sceNetAdhocMatchingStart(child, 40, 16384, 40, 16384, 0, nullptr);
  int pdp = sceNetAdhocPdpCreate(mac, 2, 2048, 0);
  static uint8_t master[16], replica[16];
  sceNetAdhocGameModeCreateMaster(master, sizeof master);
  int rid = sceNetAdhocGameModeCreateReplica(peer, replica, sizeof replica);
  const uint16_t ports[4] = {0, 1, 2, 3};
  for (size_t at = 0; at + 3 <= size;) {
    uint8_t selector = data[at];
    size_t len = std::min<size_t>(size_t(data[at + 1] | data[at + 2] << 8), size - at - 3);
    std::vector<uint8_t> d(data + at + 3, data + at + 3 + len);
    at += 3 + len;
    uint16_t port = ports[selector & 3];
    uint16_t from = port;
    if ((selector & 0x80) && d.size() >= pn::kHeaderSize) {
      pn::Header h;
      h.kind = pn::Kind((d[4] + 5) % 6 + 1);  // the kind byte kept where it names one
      h.srcPort = from;
      std::memcpy(h.group, pn::currentGroup(), 8);
      pn::macOfConsole(2, h.mac);
      pn::writeHeader(d.data(), h);
    }
    pn::injectDatagram(port, d.data(), d.size(), 0x7F000002, uint16_t(pn::portBase() + from));
    sceKernelDelayThread(100);  // the matching threads deliver their events
    uint8_t buf[64], src[6];
    uint16_t srcPort;
    int n = sizeof buf;
    sceNetAdhocPdpRecv(pdp, src, &srcPort, buf, &n, 0, 1);
    SceNetAdhocGameModeBufferStat stat = {sizeof stat, 0, 0};
    sceNetAdhocGameModeUpdateReplica(rid, &stat);
  }
  sceNetAdhocMatchingTerm();
  sceNetAdhocctlTerm();
  sceNetAdhocTerm();
  sceNetTerm();
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::kernel::runConsole([&] { return run(data, size); }, 32);
  return 0;
}
