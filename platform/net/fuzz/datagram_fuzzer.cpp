// Datagrams from peers, through the whole receive path of a station connected to a group, with a
// matching parent on port 1, a matching child on port 3, a PDP socket on port 2, a game mode
// entered with a peer (console 2), a replica of it, and the game sharing listening.
// The input is a list of datagrams: [port selector][length, 2 bytes][bytes]. A selector with bit 7
// set gets a header of the group from console 2 written over its first bytes, so that most inputs
// reach the parsers behind the header check.
//
// One console runs for the whole process, its network set up once: each input is handed to its
// main thread, which first resets what an input may leave behind (the game mode entered afresh,
// which forgets the stations heard; console 2 dropped from both matching contexts, the only peer
// the header check lets in; the PDP queue emptied; the replica made anew). The main thread runs
// below the matching's event threads, so each event is delivered at its next call, without a wait.
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/net/net.h"
#include "platform/net/station.h"
#include "platform/net/tests/free_ports.h"

namespace pn = platform::net;

namespace {

void onMatching(int id, int, uint8_t*, int, void*) {
  SceNetAdhocMatchingMember members[16];
  int len = sizeof members;
  sceNetAdhocMatchingGetMembers(id, &len, members);
}

struct Station {
  uint8_t mac[6], peer[6];
  int parent = -1, child = -1, pdp = -1, replica = -1;
  uint8_t master[16], replicaData[16];
};

// The set-up of every run; false when a port is taken (another process runs the same ports).
bool setUp(Station& s) {
  SceNetAdhocctlAdhocId adhocId = {};
  sceNetInit(0x20000, 30, 4096, 30, 4096);
  sceNetAdhocInit();
  if (sceNetAdhocctlInit(8192, 30, &adhocId) < 0) return false;
  sceNetGetLocalEtherAddr(s.mac);
  pn::macOfConsole(2, s.peer);
  sceNetAdhocMatchingInit(0x20000);
  s.parent = sceNetAdhocMatchingCreate(1, 4, 1, 2048, 1000000, 1000000, 3, 100000, onMatching);
  s.child = sceNetAdhocMatchingCreate(2, 4, 3, 2048, 0, 1000000, 3, 100000, onMatching);
  if (sceNetAdhocMatchingStart(s.parent, 40, 16384, 40, 16384, 4, "room") < 0 ||
      sceNetAdhocMatchingStart(s.child, 40, 16384, 40, 16384, 0, nullptr) < 0)
    return false;
  s.pdp = sceNetAdhocPdpCreate(s.mac, 2, 2048, 0);
  sceNetAdhocGameModeCreateMaster(s.master, sizeof s.master);
  return s.pdp >= 0;
}

// Back to the state after the set-up.
void reset(Station& s) {
  std::vector<uint8_t> members(s.mac, s.mac + 6);
  members.insert(members.end(), s.peer, s.peer + 6);
  sceNetAdhocctlCreateEnterGameMode("FUZZ", 2, 2, members.data(), 1000000, 0);
  sceNetAdhocMatchingCancelTarget(s.parent, s.peer);
  sceNetAdhocMatchingCancelTarget(s.child, s.peer);
  uint8_t buf[64];
  int n = sizeof buf;
  while (sceNetAdhocPdpRecv(s.pdp, nullptr, nullptr, buf, &n, 0, 1) >= 0) n = sizeof buf;
  if (s.replica >= 0) sceNetAdhocGameModeDeleteReplica(s.replica);
  std::memset(s.replicaData, 0, sizeof s.replicaData);
  s.replica = sceNetAdhocGameModeCreateReplica(s.peer, s.replicaData, sizeof s.replicaData);
}

void feed(Station& s, const uint8_t* data, size_t size) {
  const uint16_t ports[4] = {0, 1, 2, 3};
  for (size_t at = 0; at + 3 <= size;) {
    uint8_t selector = data[at];
    size_t len = std::min<size_t>(size_t(data[at + 1] | data[at + 2] << 8), size - at - 3);
    std::vector<uint8_t> d(data + at + 3, data + at + 3 + len);
    at += 3 + len;
    uint16_t port = ports[selector & 3];
    if ((selector & 0x80) && d.size() >= pn::kHeaderSize) {
      pn::Header h;
      h.kind = pn::Kind((d[4] + 5) % 6 + 1);  // the kind byte kept where it names one
      h.srcPort = port;
      std::memcpy(h.group, pn::currentGroup(), 8);
      pn::macOfConsole(2, h.mac);
      pn::writeHeader(d.data(), h);
    }
    pn::injectDatagram(port, d.data(), d.size(), 0x7F000002, uint16_t(pn::portBase() + port));
    uint8_t buf[64], src[6];
    uint16_t srcPort;
    int n = sizeof buf;
    sceNetAdhocPdpRecv(s.pdp, src, &srcPort, buf, &n, 0, 1);
    SceNetAdhocGameModeBufferStat stat = {sizeof stat, 0, 0};
    sceNetAdhocGameModeUpdateReplica(s.replica, &stat);
  }
}

// The hand-over between libFuzzer's thread and the console's main thread.
struct Handover {
  std::mutex m;
  std::condition_variable cv;
  const uint8_t* data = nullptr;
  size_t size = 0;
  bool pending = false, ready = false, usable = false;
};
Handover& H() {
  static Handover* h = new Handover;
  return *h;
}

// The console's main thread: sets up once, then runs inputs as they come. It keeps the run token
// while it waits for the next input, so the console stands still between inputs.
int consoleMain() {
  static Station s;
  Handover& h = H();
  const bool usable = setUp(s);
  std::unique_lock lock(h.m);
  h.ready = true, h.usable = usable;
  h.cv.notify_all();
  for (;;) {
    h.cv.wait(lock, [&] { return h.pending; });
    if (usable) {
      reset(s);
      feed(s, h.data, h.size);
    }
    h.pending = false;
    h.cv.notify_all();
  }
}

}  // namespace

// No leak check after an input: the console and its threads live on from one input to the next,
// and the check, which stops and scans every thread, faults on the console threads' stacks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::thread* console = [] {
    // Ports of this process's own, so that runs side by side (and the network tests) keep apart.
    const int base = net_test::FreePortBase({0, 1, 2, 3}, 1);
    if (base >= 0) setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
    return new std::thread([] { platform::kernel::runConsole(consoleMain, 64); });
  }();
  (void)console;
  Handover& h = H();
  std::unique_lock lock(h.m);
  h.cv.wait(lock, [&] { return h.ready; });
  if (!h.usable) return 0;  // a port was taken: nothing to test
  h.data = data, h.size = size, h.pending = true;
  h.cv.notify_all();
  h.cv.wait(lock, [&] { return !h.pending; });
  return 0;
}
