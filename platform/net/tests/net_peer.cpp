// A console for the multi-console tests, started as its own process with --console N --headless
// and a scenario as launch argument:
//   play N    console 1 hosts a room of N consoles, the others join; the last console's first
//             request is refused, console 2 leaves once and joins again; then all enter game mode
//             and exchange 1,000 frames of game-mode blocks; prints the digest of what it saw.
//   stay N [K] the room forms without refusals and stays; console N then kills itself, console 1
//             reports the member that leaves or times out, console 2 reports when its member
//             list loses console N; K shortens the keep-alive interval to K ms.
//   pdp       receives PDP datagrams on port 5 until one says "END", printing each.
//   share     connects through the network configuration dialog to "GameShar"; console 1 then
//             sends its package disc0:/PSP_GAME/USRDIR/topmenu/src/darts.dat through the
//             game-sharing dialog, console 2 waits until it is stored on its Memory Stick.
//   wlan      connected to a group when the script turns the wireless switch off: prints the
//             handler's events and the state, then tries to connect again.
//   echo      joins the game mode of console 1 and copies its master back into its own.
// Lines on stdout tell the test what happened.
#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io/io.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/module.h"
#include "platform/net/net.h"
#include "platform/net/station.h"
#include "platform/system/utility.h"

namespace {

constexpr uint16_t kMatchingPort = 1;
constexpr unsigned kHelloUs = 300000, kResendUs = 500000;
unsigned keepAliveUs = 2000000;  // real µs; "stay" may shorten it
constexpr int kRetry = 8;
constexpr int kFrames = 1000;

// Each line begins with the console's time, so a run that repeats another repeats its times too.
void say(const char* format, ...) {
  std::printf("%lld: ", static_cast<long long>(sceKernelGetSystemTimeWide()));
  va_list ap;
  va_start(ap, format);
  std::vprintf(format, ap);
  va_end(ap);
  std::printf("\n");
  std::fflush(stdout);
}

int console() { return platform::hostOptions().console; }

void macOf(int n, uint8_t* mac) {
  const uint8_t m[6] = {0x02, 0x00, 0x7F, 0x00, 0x00, uint8_t(n)};
  std::memcpy(mac, m, 6);
}

int64_t nowUs() { return sceKernelGetSystemTimeWide(); }
// The clock the matching's time-outs run on, the same in every process (the host's steady clock,
// or the clock group's): the test compares the moments two consoles report.
long long steadyUs() { return platform::net::steadyUs(); }

bool startNetwork(const char* group) {
  SceNetAdhocctlAdhocId id = {};
  std::memcpy(id.productId, "QRTZ40029", 9);
  if (sceNetInit(0x20000, 30, 4096, 30, 4096) < 0 || sceNetAdhocInit() < 0 || sceNetAdhocctlInit(8192, 30, &id) < 0)
    return false;
  if (sceNetAdhocctlConnect(group) < 0) return false;
  int state = 0;
  sceNetAdhocctlGetState(&state);
  return state == SCE_NET_ADHOCCTL_STATE_CONNECTED;
}

// Waits (polling) until done() or the deadline in seconds; false at the deadline.
template <class F>
bool waitFor(F done, int seconds) {
  int64_t end = nowUs() + int64_t(seconds) * 1000000;
  while (!done()) {
    if (nowUs() > end) return false;
    sceKernelDelayThread(1000);
  }
  return true;
}

// ---- Matching ---------------------------------------------------------------------------------

struct Room {
  int n = 2;
  bool scripted = true;  // the refusal and the leave
  bool refusedOnce = false;
  bool leftOnce = false;
  int joinedByBye = 0;   // client: the host closed the room
  bool established = false;
  bool wantJoin = true;
  bool hostHeard = false;
  int lost = 0;          // host: the console that left or timed out
  int64_t lostAt = 0;
};
Room room;
int matchingId = -1;

int consoleOf(const uint8_t* mac) { return mac[5]; }

void hostHandler(int id, int event, uint8_t* mac, int optLen, void* opt) {
  (void)optLen, (void)opt;
  int who = consoleOf(mac);
  switch (event) {
    case SCE_NET_ADHOC_MATCHING_EVENT_REQUEST:
      if (room.scripted && who == room.n && !room.refusedOnce) {
        room.refusedOnce = true;
        sceNetAdhocMatchingCancelTargetWithOpt(id, mac, 5, "full");
        say("refuse %d", who);
      } else {
        sceNetAdhocMatchingSelectTarget(id, mac, 8, "welcome");
        say("accept %d", who);
      }
      break;
    case SCE_NET_ADHOC_MATCHING_EVENT_LEAVE:
    case SCE_NET_ADHOC_MATCHING_EVENT_TIMEOUT:
      room.lost = who;
      room.lostAt = steadyUs();
      if (who == 2 && event == SCE_NET_ADHOC_MATCHING_EVENT_LEAVE) room.leftOnce = true;
      say("%s %d", event == SCE_NET_ADHOC_MATCHING_EVENT_LEAVE ? "leave" : "timeout", who);
      break;
    case SCE_NET_ADHOC_MATCHING_EVENT_ESTABLISHED: say("established %d", who); break;
    default: break;
  }
}

void clientHandler(int id, int event, uint8_t* mac, int optLen, void* opt) {
  (void)id;
  if (consoleOf(mac) != 1) return;
  switch (event) {
    case SCE_NET_ADHOC_MATCHING_EVENT_HELLO: room.hostHeard = true; break;
    case SCE_NET_ADHOC_MATCHING_EVENT_DENY:
      say("refused with \"%.*s\"", optLen > 0 ? optLen - 1 : 0, opt ? static_cast<char*>(opt) : "");
      room.wantJoin = true;
      break;
    case SCE_NET_ADHOC_MATCHING_EVENT_ACCEPT:
      say("accepted with \"%.*s\"", optLen > 0 ? optLen - 1 : 0, opt ? static_cast<char*>(opt) : "");
      break;
    case SCE_NET_ADHOC_MATCHING_EVENT_ESTABLISHED: room.established = true; say("joined"); break;
    case SCE_NET_ADHOC_MATCHING_EVENT_BYE: room.joinedByBye = 1; say("bye"); break;
    case SCE_NET_ADHOC_MATCHING_EVENT_LEAVE:
    case SCE_NET_ADHOC_MATCHING_EVENT_TIMEOUT: room.established = false; room.wantJoin = true; break;
    default: break;
  }
}

std::vector<int> members() {
  SceNetAdhocMatchingMember list[16];
  int len = sizeof list;
  if (sceNetAdhocMatchingGetMembers(matchingId, &len, list) < 0) return {};
  std::vector<int> out;
  for (int i = 0; i < len / int(sizeof list[0]); ++i) out.push_back(list[i].mac[5]);
  return out;
}

bool hostRoom() {
  sceNetAdhocMatchingInit(0x20000);
  matchingId = sceNetAdhocMatchingCreate(SCE_NET_ADHOC_MATCHING_MODE_PARENT, room.n, kMatchingPort, 2048, kHelloUs,
                                         keepAliveUs, kRetry, kResendUs, hostHandler);
  if (matchingId < 0 || sceNetAdhocMatchingStart(matchingId, 40, 16384, 40, 16384, 6, "room1") < 0) return false;
  return waitFor([] { return int(members().size()) == room.n && (!room.scripted || room.leftOnce); }, 90);
}

bool joinRoom() {
  sceNetAdhocMatchingInit(0x20000);
  matchingId = sceNetAdhocMatchingCreate(SCE_NET_ADHOC_MATCHING_MODE_CHILD, room.n, kMatchingPort, 2048, 0,
                                         keepAliveUs, kRetry, kResendUs, clientHandler);
  if (matchingId < 0 || sceNetAdhocMatchingStart(matchingId, 40, 16384, 40, 16384, 0, nullptr) < 0) return false;
  uint8_t host[6];
  macOf(1, host);
  char name[16];
  std::snprintf(name, sizeof name, "console%d", console());
  int64_t end = nowUs() + 90000000;
  while (nowUs() < end) {
    if (room.wantJoin && room.hostHeard) {
      room.wantJoin = false;
      if (sceNetAdhocMatchingSelectTarget(matchingId, host, int(std::strlen(name) + 1), name) < 0) room.wantJoin = true;
    }
    if (room.established && room.scripted && console() == 2 && !room.leftOnce) {
      room.leftOnce = true;
      room.established = false;
      sceNetAdhocMatchingCancelTarget(matchingId, host);
      say("left");
      room.wantJoin = true;
    }
    if (room.joinedByBye) return true;
    if (!room.scripted && room.established && int(members().size()) == room.n) return true;
    sceKernelDelayThread(1000);
  }
  return false;
}

// ---- Game mode ------------------------------------------------------------------------------------

struct Block {
  uint32_t frame, payload, previous, index;
};

uint32_t payloadOf(int member, uint32_t frame) {
  uint32_t x = uint32_t(member) * 2654435761u ^ frame * 40503u;
  x ^= x >> 13;
  return x * 0x5bd1e995u;
}

bool enterGameMode(bool host, int n) {
  if (host) {
    std::vector<uint8_t> macs(size_t(n) * 6);
    for (int i = 0; i < n; ++i) macOf(i + 1, &macs[size_t(i) * 6]);
    if (sceNetAdhocctlCreateEnterGameMode("NETGAME", 2, n, macs.data(), 30000000, 0) < 0) return false;
  } else {
    uint8_t creator[6];
    macOf(1, creator);
    if (sceNetAdhocctlJoinEnterGameMode("NETGAME", creator, 30000000, 0) < 0) return false;
  }
  return waitFor([] {
    int s = 0;
    sceNetAdhocctlGetState(&s);
    return s == SCE_NET_ADHOCCTL_STATE_GAMEMODE;
  }, 40);
}

// Plays the frames in lock-step: frame f goes on when every member's block shows frame f.
bool playFrames() {
  SceNetAdhocctlGameModeInfo info;
  if (sceNetAdhocctlGetGameModeInfo(&info) < 0) return false;
  int n = info.num, self = -1;
  static Block own, blocks[16];
  std::vector<int> replica(size_t(n), -1);
  uint8_t mine[6];
  sceNetGetLocalEtherAddr(mine);
  for (int i = 0; i < n; ++i) {
    if (std::memcmp(info.members[i], mine, 6) == 0) self = i;
    else replica[size_t(i)] = sceNetAdhocGameModeCreateReplica(info.members[i], &blocks[i], sizeof(Block));
  }
  if (self < 0 || sceNetAdhocGameModeCreateMaster(&own, sizeof own) < 0) return false;
  uint32_t digest = 2166136261u;
  int mismatches = 0;
  auto mix = [&digest](uint32_t v) { digest = (digest ^ v) * 16777619u; };
  for (uint32_t f = 1; f <= kFrames; ++f) {
    own = {f, payloadOf(self, f), payloadOf(self, f - 1), uint32_t(self)};
    sceNetAdhocGameModeUpdateMaster();
    int64_t end = nowUs() + 30000000;
    int polls = 0;
    for (bool all = false; !all;) {
      all = true;
      for (int i = 0; i < n; ++i) {
        if (i == self) continue;
        SceNetAdhocGameModeBufferStat stat = {sizeof stat, 0, 0};
        sceNetAdhocGameModeUpdateReplica(replica[size_t(i)], &stat);
        all &= blocks[i].frame >= f;
      }
      if (all) break;
      if (nowUs() > end) return say("stuck at frame %u", f), false;
      if (++polls % 50 == 0) sceNetAdhocGameModeUpdateMaster();  // a lost buffer is sent again
      sceKernelDelayThread(200);
    }
    for (int i = 0; i < n; ++i) {
      const Block& b = i == self ? own : blocks[i];
      uint32_t p = b.frame == f ? b.payload : b.previous;  // a member may be one frame ahead
      mismatches += p != payloadOf(i, f) || int(b.index) != i;
      mix(uint32_t(i)), mix(f), mix(p);
    }
  }
  // Keep sending the last frame a moment, so that a member still waiting for it gets it.
  for (int i = 0; i < 100; ++i) sceNetAdhocGameModeUpdateMaster(), sceKernelDelayThread(5000);
  say("frames %d digest %08x mismatches %d members %d", kFrames, digest, mismatches, n);
  return mismatches == 0;
}

int play(int n) {
  room.n = n;
  bool host = console() == 1;
  if (!startNetwork("NETTEST")) return say("no network"), 1;
  if (!(host ? hostRoom() : joinRoom())) return say("matching failed"), 1;
  if (host) say("room of %zu", members().size());
  if (host) sceNetAdhocMatchingStop(matchingId);
  sceNetAdhocMatchingDelete(matchingId);
  if (!enterGameMode(host, n)) return say("no game mode"), 1;
  say("game mode");
  return playFrames() ? 0 : 1;
}

int stay(int n, int keepAliveMs) {
  room.n = n;
  if (keepAliveMs > 0) keepAliveUs = unsigned(keepAliveMs) * 1000;
  room.scripted = false;
  bool host = console() == 1;
  if (!startNetwork("NETTEST")) return say("no network"), 1;
  if (!(host ? hostRoom() : joinRoom())) return say("matching failed"), 1;
  say("ready");
  if (console() == n) {
    say("vanish at %lld", steadyUs());
    raise(SIGKILL);  // without a word, as a crash would
  }
  if (host) {
    if (!waitFor([] { return room.lost != 0; }, 90)) return 1;
    say("lost %d at %lld", room.lost, static_cast<long long>(room.lostAt));
  } else {
    // The host first, then the members that remain.
    auto remaining = [n] {
      std::vector<int> expected;
      for (int c = 1; c < n; ++c) expected.push_back(c);
      return members() == expected;
    };
    if (!waitFor(remaining, 90)) return 1;
    say("list without %d", n);
  }
  return 0;
}

int pdp() {
  if (!startNetwork("NETTEST")) return say("no network"), 1;
  uint8_t mine[6];
  sceNetGetLocalEtherAddr(mine);
  int id = sceNetAdhocPdpCreate(mine, 5, 4096, 0);
  if (id < 0) return say("no socket"), 1;
  uint8_t empty[4];
  int none = sizeof empty;
  say("nothing waiting %s", sceNetAdhocPdpRecv(id, nullptr, nullptr, empty, &none, 0, 1) == int(0x80410709) ? "yes" : "no");
  say("ready");
  for (;;) {
    uint8_t buf[64];
    std::memset(buf, 0xAA, sizeof buf);
    int len = 32;  // room for 32 bytes: the rest of buf must stay untouched
    uint8_t mac[6];
    uint16_t port = 0;
    int r = sceNetAdhocPdpRecv(id, mac, &port, buf, &len, 60000000, 0);
    if (r < 0) return say("receive failed %08x", r), 1;
    bool guard = true;
    for (size_t i = 32; i < sizeof buf; ++i) guard &= buf[i] == 0xAA;
    say("from %02x:%02x:%02x:%02x:%02x:%02x port %u len %d \"%.*s\" guard %s", mac[0], mac[1], mac[2], mac[3], mac[4],
        mac[5], port, len, len, reinterpret_cast<char*>(buf), guard ? "intact" : "broken");
    if (len == 3 && std::memcmp(buf, "END", 3) == 0) break;
  }
  sceNetAdhocPdpDelete(id, 0);
  return 0;
}

std::vector<std::pair<int, int>> ctlEvents;
void recordEvent(int event, int error, void*) { ctlEvents.push_back({event, error}); }

int wlan() {
  if (!startNetwork("NETTEST")) return say("no network"), 1;
  say("switch %d", sceWlanGetSwitchState());
  sceNetAdhocctlAddHandler(recordEvent, nullptr);
  if (!waitFor([] { return ctlEvents.size() >= 1; }, 10)) return say("no connect event"), 1;
  if (!waitFor([] { return ctlEvents.size() >= 2; }, 30)) return say("no error event"), 1;
  int state = -1;
  sceNetAdhocctlGetState(&state);
  say("events %d %d/%08x state %d switch %d", ctlEvents[0].first, ctlEvents[1].first, unsigned(ctlEvents[1].second),
      state, sceWlanGetSwitchState());
  say("connect again %08x", unsigned(sceNetAdhocctlConnect("NETTEST")));
  return 0;
}

// Runs a dialog to its end; its result word.
template <class Start, class Status, class Update, class Shutdown>
int runDialog(Start start, Status status, Update update, Shutdown shutdown, int* result) {
  if (start() < 0) return -1;
  for (int64_t end = nowUs() + 60000000; nowUs() < end;) {
    int s = status();
    if (s == SCE_UTILITY_STATUS_RUNNING) update(1);
    if (s == SCE_UTILITY_STATUS_FINISHED) shutdown();
    if (s == SCE_UTILITY_STATUS_NONE) return *result;
    sceDisplayWaitVblankStart();
  }
  return -1;
}

int share() {
  SceNetAdhocctlAdhocId id = {2, {}, {}};
  std::memcpy(id.productId, "000000001", 9);
  if (sceNetInit(0x20000, 31, 4096, 30, 4096) < 0 || sceNetAdhocInit() < 0 || sceNetAdhocctlInit(8192, 32, &id) < 0)
    return say("no network"), 1;
  static SceUtilityNetconfAdhoc adhoc = {{'G', 'a', 'm', 'e', 'S', 'h', 'a', 'r'}, 0};
  static SceUtilityNetconfParam net;
  net.base.size = sizeof net;
  net.action = 2;
  net.adhocParam = &adhoc;
  int r = runDialog([] { return sceUtilityNetconfInitStart(&net); }, sceUtilityNetconfGetStatus, sceUtilityNetconfUpdate,
                    sceUtilityNetconfShutdownStart, &net.base.result);
  int state = 0;
  sceNetAdhocctlGetState(&state);
  say("netconf result %d state %d", r, state);
  uint8_t other[6];
  macOf(3 - console(), other);
  char nick[128];
  if (!waitFor([&] { return sceNetAdhocctlGetNameByAddr(other, nick) == 0; }, 30)) return say("alone"), 1;
  if (console() == 1) {
    static SceUtilityGameSharingParam p;
    p.base.size = sizeof p;
    std::memcpy(p.name, "GameShar", 8);
    p.filePath = "disc0:/PSP_GAME/USRDIR/topmenu/src/darts.dat";
    p.mode = 2;
    p.dataType = 1;
    r = runDialog([] { return sceUtilityGameSharingInitStart(&p); }, sceUtilityGameSharingGetStatus,
                  sceUtilityGameSharingUpdate, sceUtilityGameSharingShutdownStart, &p.base.result);
    say("sharing result %d", r);
    return r == 0 ? 0 : 1;
  }
  SceIoStat stat;
  if (!waitFor([&] { return sceIoGetstat("ms0:/PSP/GAME/SHARED/darts.dat", &stat) == 0; }, 60)) return say("nothing came"), 1;
  say("stored %lld bytes", static_cast<long long>(stat.st_size));
  return 0;
}

int echo() {
  if (!startNetwork("NETBENCH")) return say("no network"), 1;
  if (!enterGameMode(false, 2)) return say("no game mode"), 1;
  static Block in, out;
  uint8_t creator[6];
  macOf(1, creator);
  int replica = sceNetAdhocGameModeCreateReplica(creator, &in, sizeof in);
  sceNetAdhocGameModeCreateMaster(&out, sizeof out);
  say("echoing");
  int64_t idle = nowUs();
  while (nowUs() - idle < 10000000) {
    SceNetAdhocGameModeBufferStat stat = {sizeof stat, 0, 0};
    sceNetAdhocGameModeUpdateReplica(replica, &stat);
    if (stat.updated) {
      out = in;
      sceNetAdhocGameModeUpdateMaster();
      idle = nowUs();
    }
    sceKernelDelayThread(50);
  }
  return 0;
}

int peerMain(int argc, char** argv) {
  std::string scenario = argc > 0 ? argv[0] : "";
  int n = argc > 1 ? std::atoi(argv[1]) : 2;
  int r = scenario == "play" ? play(n) : scenario == "stay" ? stay(n, argc > 2 ? std::atoi(argv[2]) : 0) : scenario == "pdp" ? pdp()
          : scenario == "share" ? share() : scenario == "wlan" ? wlan()
          : scenario == "echo" ? echo() : 2;
  say("exit %d", r);
  return r;
}

}  // namespace

const platform::ModuleRecord platformModule = {"net_peer", 32, 0, 64 * 1024, peerMain};
