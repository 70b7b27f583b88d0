// Network core, ad-hoc control with its thread and station directory, PDP sockets and game mode.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/kernel/clock_group.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"
#include "platform/net/net.h"
#include "platform/net/station.h"
#include "platform/system/utility.h"

namespace platform::net {
namespace {

// Carries ad-hoc networking over UDP on the host's loopback network, where a console's number
// picks its address and an ad-hoc port is a UDP port counted from a common base. The public calls
// and the control thread share one State. A received datagram has its header checked and goes to
// the handler of its port: PDP data is queued for a receiver, while port 0 feeds the station
// directory and game mode. Events are queued by whoever causes them and delivered by the control
// thread. The network core, ad-hoc and control must be initialised in that order.
constexpr int64_t kBeaconIntervalUs = 100000;
// Fifteen beacon intervals (1500000 / 100000), so a few lost beacons do not remove a station.
constexpr int64_t kStationLifetimeUs = 1500000;  // a station silent this long has left the group
constexpr int kPollMs = 5;
constexpr size_t kNicknameSize = 128;

struct Port {
  int fd = -1;
  DatagramHandler handler;
  // Datagrams taken off the host sockets wait under their port number, not their socket. Those
  // tagged with this epoch or an earlier one are skipped, so a reopened port does not inherit what
  // was meant for its predecessor.
  uint64_t boundEpoch = 0;  // in a clock group: the epoch of its bind
};

struct Station {
  int64_t lastSeen = 0;
  char nickname[kNicknameSize] = {};
};

// The field queued is the sum of the data sizes in queue and stays at or below bufSize: the port's
// handler adds to it and drops what would not fit, and sceNetAdhocPdpRecv subtracts.
struct PdpSocket {
  uint16_t port = 0;
  unsigned bufSize = 0;
  size_t queued = 0;
  struct Datagram {
    uint8_t mac[6];
    uint16_t port;
    std::vector<uint8_t> data;
  };
  std::deque<Datagram> queue;
};

// The buffer belongs to the caller and must stay valid until the replica is deleted or the control
// ends. deliveredSeq is the sequence number last copied into it; 0 means nothing yet, as a
// master's first update carries 1.
struct Replica {
  uint8_t mac[6];
  uint8_t* buffer;
  unsigned size;
  uint32_t deliveredSeq = 0;
};

struct Latest {  // newest master data of a game-mode member
  uint32_t seq = 0;
  int64_t time = 0;
  std::vector<uint8_t> data;
};

struct CtlEvent {
  int event, error;
};

struct State {
  bool netInit = false, adhocInit = false, ctlInit = false;
  int poolSize = 0;
  // Highest sum of queued bytes over the PDP sockets since sceNetInit, noted whenever a datagram
  // is queued.
  size_t poolMax = 0;
  // control
  SceUID thread = -1;
  bool stopThread = false;
  int ctlState = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
  char group[8] = {};
  struct Handler {
    SceNetAdhocctlHandler fn = nullptr;
    void* arg = nullptr;
  } handlers[4];
  // Filled by raise() from any caller and emptied by deliverEvents(), so handlers run on the
  // control thread and not inside the call that caused the event.
  std::deque<CtlEvent> events;
  bool wlanOn = true;
  int64_t nextBeacon = 0;
  std::map<uint16_t, Port> ports;
  // Descriptors of ports already removed from the map; closePending() closes them when no poll can
  // be using them.
  std::vector<int> closing;
  std::map<int, Station> stations;  // by console number
  std::map<std::string, unsigned> drops;
  // PDP
  std::map<int, PdpSocket> pdp;
  // Ids are not reused. A receiver still waiting on a deleted socket, or a handler that captured
  // its id, finds nothing instead of a newer socket.
  int nextPdpId = 1;
  // game mode
  enum class Gm { None, Creating, Joining, In } gm = Gm::None;
  std::vector<std::array<uint8_t, 6>> gmMembers;
  uint8_t gmCreator[6] = {};
  int64_t gmDeadline = 0;
  uint8_t* master = nullptr;
  unsigned masterSize = 0;
  uint32_t masterSeq = 0;
  std::map<int, Replica> replicas;
  int nextReplicaId = 1;
  std::map<std::string, Latest> latest;  // by MAC bytes
};

// Made on first use and not deleted, so it stays valid while the process exits and other threads
// may still run.
State& st() {
  static State* s = new State;
  return *s;
}

kernel::WaitQueue& pdpWait() {
  static kernel::WaitQueue* q = new kernel::WaitQueue;
  return *q;
}

// The length is given explicitly because a MAC address may contain zero bytes, which would end a C
// string early.
std::string macKey(const uint8_t* mac) { return std::string(reinterpret_cast<const char*>(mac), 6); }

void raise(int event, int error) { st().events.push_back({event, error}); }

// Counts per reason, not per sender. The first ten are logged, then 16, 32, 64 and so on: 12 & 11
// is 8, so the twelfth is silent, while 16 & 15 is 0.
void countDrop(const char* why, uint32_t address) {
  unsigned n = ++st().drops[why];
  if (n > 10 && (n & (n - 1)) != 0) return;  // a flood is logged at powers of two only
  logf("net: dropped a datagram from %u.%u.%u.%u: %s (%u so far)", address >> 24, (address >> 16) & 0xFF,
       (address >> 8) & 0xFF, address & 0xFF, why, n);
}

// ---- Receiving ------------------------------------------------------------------------------------

// Checks one received datagram and hands it to the owner of the port.
void handleDatagram(uint16_t port, const uint8_t* buf, size_t got, uint32_t address, uint16_t udpPort) {
  // The receive buffers are one byte larger than the longest datagram. An oversized one therefore
  // arrives with a length that fails here, where an exact buffer would cut it to a length that
  // looks right.
  if (got > kHeaderSize + kMaxPayload) return countDrop("longer than any datagram", address);
  Header header;
  Verdict v = checkHeader(buf, got, st().group, address, udpPort, portBase(), &header);
  // Beacons of other groups are the other groups' presence, not traffic meant for this station.
  if (v == Verdict::OtherGroup && buf[4] == uint8_t(Kind::Beacon)) return;
  if (v != Verdict::Ok) return countDrop(verdictText(v), address);
  auto it = st().ports.find(port);
  if (it == st().ports.end()) return;  // closed by a handler meanwhile
  DatagramHandler handler = it->second.handler;  // a copy: the handler may close the port
  handler(header, buf + kHeaderSize, got - kHeaderSize);
}

void receiveOn(uint16_t port, int fd) {
  uint8_t buf[kHeaderSize + kMaxPayload + 1];
  // At most 256 datagrams per port and round, so a flood on one port cannot hold up the other
  // ports and the timers.
  for (int n = 0; n < 256; ++n) {
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ssize_t got = recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (got < 0) return;
    auto it = st().ports.find(port);
    // A handler may have closed the port, or closed it and opened it again. The descriptor tells
    // the two sockets apart: closePort() only defers the close, so the old number cannot have been
    // given to the new socket yet.
    if (it == st().ports.end() || it->second.fd != fd) return;
    handleDatagram(port, buf, size_t(got), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
  }
}

// ---- Receiving in a clock group -----------------------------------------------------------------
//
// In a clock group a host thread takes every datagram off the sockets as soon as it arrives (so the
// group knows it is no longer in flight) and tags it with the group's epoch, which is its send's.
// The control thread hands on, at its own pace in console time, the datagrams of earlier epochs in a
// fixed order: the same ones at the same console time in every run.

struct Taken {
  uint64_t epoch;
  uint16_t port;  // ad-hoc port
  uint32_t address;
  uint16_t udpPort;
  std::vector<uint8_t> bytes;
};

// Shared between the host thread and the control thread: mtx guards ports and queue. epollFd is
// set once, before the host thread starts.
struct Taker {
  std::mutex mtx;
  int epollFd = -1;
  std::map<int, uint16_t> ports;  // ad-hoc port of each socket being watched, by descriptor
  std::vector<Taken> queue;
};

Taker& taker() {
  static Taker* t = new Taker;
  return *t;
}

std::atomic<bool> tickDue = false;  // in a clock group: a vertical blank came since the last tick

kernel::WaitQueue& takenWait() {
  static kernel::WaitQueue* q = new kernel::WaitQueue;
  return *q;
}

// Takes every datagram waiting on one socket. Called with the taker's lock held.
void takeFrom(int fd, uint16_t port) {
  uint8_t buf[kHeaderSize + kMaxPayload + 1];
  std::vector<Taken> got;
  for (;;) {
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ssize_t n = recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) break;
    // The epoch is 0 for now; it is filled in below, once the whole batch has been reported to the
    // group.
    got.push_back({0, port, ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), {buf, buf + n}});
  }
  if (got.empty()) return;
  // One report for the batch, with its count, under the UDP port number the senders used. All
  // datagrams of the batch get the one epoch it returns.
  uint64_t epoch = kernel::group::taken(uint16_t(portBase() + port), unsigned(got.size()));
  for (Taken& t : got) t.epoch = epoch, taker().queue.push_back(std::move(t));
}

// Body of the detached host thread. It sleeps without the lock, so sockets can be added and
// removed meanwhile. If epoll_wait fails, n is negative, the inner loop does nothing and the wait
// starts again.
[[noreturn]] void takerLoop() {
  epoll_event events[16];
  for (;;) {
    int n = epoll_wait(taker().epollFd, events, 16, -1);
    std::lock_guard<std::mutex> lock(taker().mtx);
    for (int i = 0; i < n; ++i) {
      auto it = taker().ports.find(events[i].data.fd);
      // The event may be older than the lock: closeSocket() can have removed the descriptor in
      // between, so the map decides and not the event.
      if (it != taker().ports.end()) takeFrom(it->first, it->second);  // not closed meanwhile
    }
  }
}

// A datagram falls due once the group has moved past its epoch: one tagged 7 stays in the queue
// during epoch 7 and is due from epoch 8. The control thread's wait and the epoch hook both test
// this.
bool takenDue() {
  uint64_t epoch = kernel::group::epoch();
  std::lock_guard<std::mutex> lock(taker().mtx);
  for (const Taken& t : taker().queue)
    if (t.epoch < epoch) return true;
  return false;
}

void watchSocket(int fd, uint16_t port) {
  static std::once_flag started;
  // Runs for the first socket watched. The epoll descriptor must exist before the thread starts
  // waiting on it and before the first socket is added below.
  std::call_once(started, [] {
    taker().epollFd = epoll_create1(EPOLL_CLOEXEC);
    // Most epochs hand on nothing (a timer of one console fell due): waking the control thread
    // for them would cost a switch of threads per epoch.
    kernel::group::setEpochHook([] {
      if (takenDue()) takenWait().wakeAll();
    });
    // The timers tick at the vertical blanks, which fall at the same instants on every console of
    // the group: a tick of its own would cost the group a move of its clock per console and tick.
    kernel::addVblankHook([](int64_t) {
      tickDue = true;
      takenWait().wakeAll();
    });
    std::thread(takerLoop).detach();
  });
  // The port is recorded and the descriptor registered under one lock, so the host thread cannot
  // act on an event before it can look up the port.
  std::lock_guard<std::mutex> lock(taker().mtx);
  taker().ports[fd] = port;
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = fd;
  epoll_ctl(taker().epollFd, EPOLL_CTL_ADD, fd, &e);
}

// In a clock group the descriptor leaves the map and the epoll set before it is closed. Otherwise
// the host thread could read from a number the system had already given to another socket.
void closeSocket(int fd) {
  if (kernel::group::active()) {
    std::lock_guard<std::mutex> lock(taker().mtx);
    taker().ports.erase(fd);
    epoll_ctl(taker().epollFd, EPOLL_CTL_DEL, fd, nullptr);
  }
  close(fd);
}

void handOnTaken() {
  uint64_t epoch = kernel::group::epoch();
  std::vector<Taken> due;
  {
    // The due datagrams are moved out under the lock and handled after it is released. A handler
    // may open a port, which takes the same lock in watchSocket() and would deadlock here.
    std::lock_guard<std::mutex> lock(taker().mtx);
    // A stable partition keeps arrival order in both halves, which the stable sort below relies on
    // for datagrams with equal keys.
    auto later = std::stable_partition(taker().queue.begin(), taker().queue.end(),
                                       [epoch](const Taken& t) { return t.epoch < epoch; });
    due.assign(std::make_move_iterator(taker().queue.begin()), std::make_move_iterator(later));
    taker().queue.erase(taker().queue.begin(), later);
  }
  // The host thread's order among sockets and senders is the host's; this one is the same in every run.
  std::stable_sort(due.begin(), due.end(), [](const Taken& a, const Taken& b) {
    // Epoch first, then port, then sender: (5, port 0, console 2) comes before (5, port 1, console
    // 1). Datagrams of one sender to one port in one epoch keep the order in which they arrived.
    return std::tie(a.epoch, a.port, a.address) < std::tie(b.epoch, b.port, b.address);
  });
  for (const Taken& t : due) {
    // Looked up anew for every datagram, since the handler of the previous one may have closed
    // this port. The comparison is strict: a port bound in epoch 5 gets datagrams from epoch 6 on.
    auto it = st().ports.find(t.port);
    if (it != st().ports.end() && t.epoch > it->second.boundEpoch)
      handleDatagram(t.port, t.bytes.data(), t.bytes.size(), t.address, t.udpPort);
  }
}

// ---- Control traffic: beacons and game mode -----------------------------------------------------

void sendBeacon() {
  uint8_t body[kNicknameSize] = {};
  std::string nick = localNickname();
  // The body has a fixed 128 bytes. At most 127 are copied into the zeroed array, so the name
  // stays terminated.
  std::memcpy(body, nick.data(), std::min(nick.size(), kNicknameSize - 1));
  // Every possible station hears the beacon: this is how the directory fills.
  for (int c = 1; c <= kMaxConsoles; ++c) {
    if (c == hostOptions().console) continue;
    uint8_t mac[6];
    macOfConsole(c, mac);
    // Addressed to the consoles one by one: a broadcast goes only to stations already in the
    // directory, so with an empty directory nobody would ever be found.
    sendFrom(0, Kind::Beacon, mac, 0, body, sizeof body);
  }
}

bool inMembers(const uint8_t* mac) {
  for (auto& m : st().gmMembers)
    if (std::memcmp(m.data(), mac, 6) == 0) return true;
  return false;
}

void enterGameMode() {
  st().gm = State::Gm::In;
  st().ctlState = SCE_NET_ADHOCCTL_STATE_GAMEMODE;
  raise(SCE_NET_ADHOCCTL_EVENT_GAMEMODE, 0);
}

// Takes the member list while joining, and only from the awaited creator. Once this console is in
// game mode the first test turns the creator's repeats away. The body is a count and six bytes per
// member, so three members take 19 bytes.
void onGameStart(const Header& h, const uint8_t* body, size_t len) {
  if (st().gm != State::Gm::Joining || std::memcmp(h.mac, st().gmCreator, 6) != 0) return;
  Reader r(body, len);
  unsigned n = r.u8();
  if (n < 1 || n > 16) return;
  std::vector<std::array<uint8_t, 6>> members(n);
  bool self = false;
  for (auto& m : members) {
    r.bytes(m.data(), 6);
    self |= std::memcmp(m.data(), localMac(), 6) == 0;
  }
  // Nothing has been stored up to here. The list counts only if it was not cut short, names this
  // console and starts with the creator; otherwise the console goes on waiting for the next one.
  if (!r.ok() || !self || std::memcmp(members[0].data(), st().gmCreator, 6) != 0) return;
  st().gmMembers = members;
  enterGameMode();
}

void onGameData(const Header& h, const uint8_t* body, size_t len) {
  if (st().gm != State::Gm::In || !inMembers(h.mac)) return;
  Reader r(body, len);
  uint32_t seq = r.u32();
  if (!r.ok()) return;
  // The first datagram of a member creates an entry with sequence 0, which the first update,
  // number 1, exceeds.
  Latest& l = st().latest[macKey(h.mac)];
  if (seq <= l.seq) return;  // an older buffer overtaken by a newer one
  l.seq = seq;
  l.time = kernel::now();
  // Whatever follows the sequence number is the buffer, possibly nothing. Only the newest is kept;
  // sceNetAdhocGameModeUpdateReplica() copies it out when the game asks.
  l.data.assign(r.rest(), r.rest() + r.left());
}

// Handler of port 0, opened by sceNetAdhocctlInit().
void onControl(const Header& h, const uint8_t* body, size_t len) {
  switch (h.kind) {
    case Kind::Beacon: {
      Station& s = st().stations[consoleOfMac(h.mac)];
      // Keeps the station in the directory: tick() removes it when this time is more than
      // kStationLifetimeUs old.
      s.lastSeen = steadyUs();
      std::memset(s.nickname, 0, sizeof s.nickname);
      // The array was zeroed just before and its last byte is left alone, so a peer's name ends
      // within it even if the peer sent no terminator.
      std::memcpy(s.nickname, body, std::min(len, kNicknameSize - 1));
      break;
    }
    case Kind::GameStart: onGameStart(h, body, len); break;
    case Kind::GameMode: onGameData(h, body, len); break;
    case Kind::Share: sharingReceive(h, body, len); break;
    default: break;
  }
}

void sendGameStart() {
  uint8_t body[1 + 16 * 6];
  Writer w(body, sizeof body);
  w.u8(uint8_t(st().gmMembers.size()));
  for (auto& m : st().gmMembers) w.bytes(m.data(), 6);
  // Starts at 1: the first member is the creator, which is the sender itself.
  for (size_t i = 1; i < st().gmMembers.size(); ++i)
    sendFrom(0, Kind::GameStart, st().gmMembers[i].data(), 0, body, w.size());
}

// The creator enters once every member is present, and repeats the member list while in game mode
// so that a member whose entry came late still gets it.
void gameModeTick(bool beaconDue) {
  State& s = st();
  if (s.gm == State::Gm::Creating) {
    // The creator itself is not looked up, as it is not in its own directory. With no other member
    // the loop does not run and game mode begins at once.
    bool all = true;
    for (size_t i = 1; i < s.gmMembers.size(); ++i) all &= stationPresent(s.gmMembers[i].data());
    if (all) {
      sendGameStart();
      enterGameMode();
    }
  } else if (s.gm == State::Gm::In && beaconDue && std::memcmp(s.gmCreator, localMac(), 6) == 0) {
    sendGameStart();
  }
  // Tested after the entry above, so members who turn up in the very tick of the deadline still
  // succeed. A timeout ends the attempt but leaves the console connected to the group.
  if ((s.gm == State::Gm::Creating || s.gm == State::Gm::Joining) && steadyUs() > s.gmDeadline) {
    s.gm = State::Gm::None;
    raise(SCE_NET_ADHOCCTL_EVENT_ERROR, sce::net::kErrorTimeout);
  }
}

// Forgets the group, its stations and the received game data, but raises no event; callers that
// owe one do so themselves. The master and the replicas stay, since they are the game's own
// objects.
void leaveGroup() {
  std::memset(st().group, 0, 8);
  st().stations.clear();
  st().gm = State::Gm::None;
  st().gmMembers.clear();
  st().latest.clear();
  st().ctlState = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
}

void wlanTick() {
  bool on = sceWlanGetSwitchState() == 1;
  // Reacts to the change from on to off and not to the state, so the error is raised once. Without
  // a connection the change is merely remembered.
  if (st().wlanOn && !on && connected()) {
    leaveGroup();
    raise(SCE_NET_ADHOCCTL_EVENT_ERROR, sce::net::kErrorCtlWlanSwitchOff);
  }
  st().wlanOn = on;
}

void tick() {
  int64_t t = steadyUs();
  // Silent stations go first, so the presence test in gameModeTick() below does not count one that
  // has just expired.
  for (auto it = st().stations.begin(); it != st().stations.end();)
    it = t - it->second.lastSeen > kStationLifetimeUs ? st().stations.erase(it) : std::next(it);
  // nextBeacon is 0 after connecting, so the first beacon leaves with the next tick.
  bool beaconDue = connected() && t >= st().nextBeacon;
  if (beaconDue) {
    // Counted from now and not from the previous due time: after a long pause one beacon goes out,
    // not a burst to catch up.
    st().nextBeacon = t + kBeaconIntervalUs;
    sendBeacon();
  }
  gameModeTick(beaconDue);
  wlanTick();
  matchingTick();
}

void deliverEvents() {
  while (!st().events.empty()) {
    // Copied and removed before the handlers run, because a handler may call back and raise
    // further events. The loop delivers those in the same round.
    CtlEvent e = st().events.front();
    st().events.pop_front();
    for (auto& h : st().handlers)
      if (h.fn) h.fn(e.event, e.error, h.arg);
  }
}

// Called between polls by the control thread, and by sceNetAdhocctlTerm() once that thread has
// ended.
void closePending() {
  for (int fd : st().closing) closeSocket(fd);
  st().closing.clear();
}

// Waits for datagrams on every port (leaving the run token) and handles them.
void pollPorts() {
  // A snapshot of the port map: other threads may open and close ports while this one waits.
  // receiveOn() checks each port again before handling its data.
  std::vector<pollfd> fds;
  std::vector<uint16_t> ports;
  for (auto& [port, p] : st().ports) fds.push_back({p.fd, POLLIN, 0}), ports.push_back(port);
  {
    // Lives for the poll alone: the handlers called below change the shared state and need the run
    // token back.
    kernel::ExternalWait wait;
    poll(fds.data(), fds.size(), kPollMs);
  }
  for (size_t i = 0; i < fds.size(); ++i)
    if (fds[i].revents & POLLIN) receiveOn(ports[i], fds[i].fd);
}

// The ad-hoc control thread: handles the datagrams, the timers and the handlers' events, every
// kPollMs or as soon as a datagram comes (in a clock group: at every vertical blank and new epoch).
int controlThread(SceSize, void*) {
  while (!st().stopThread) {
    // Done first in a round, when no poll of this thread is under way. The receiving comes before
    // the timers, so a beacon that has just arrived renews its station before tick() looks for
    // silent ones.
    closePending();
    if (kernel::group::active()) {
      takenWait().wait([] { return tickDue || takenDue(); });
      // Cleared before the work and not after it, so a vertical blank that comes during the round
      // starts another one.
      tickDue = false;
      handOnTaken();
    } else {
      pollPorts();
    }
    tick();
    deliverEvents();
  }
  return 0;
}

// Null once the socket is deleted. Callers that can wait must ask again afterwards instead of
// keeping the pointer.
PdpSocket* pdpOf(int id) {
  auto it = st().pdp.find(id);
  return it == st().pdp.end() ? nullptr : &it->second;
}

Replica* replicaOf(int id) {
  auto it = st().replicas.find(id);
  return it == st().replicas.end() ? nullptr : &it->second;
}

}  // namespace

// ---- Station ----------------------------------------------------------------------------------------

const uint8_t* localMac() {
  // One static buffer, rewritten by every call with the address of this console.
  static uint8_t mac[6];
  macOfConsole(hostOptions().console, mac);
  return mac;
}

std::string localNickname() {
  char nick[kNicknameSize] = {};
  sceUtilityGetSystemParamString(SCE_SYSTEMPARAM_ID_STRING_NICKNAME, nick, sizeof nick);
  return nick;
}

// Read from the environment once and kept. Text that is not a number becomes 0 and, like any value
// outside 1024 to 50000, gives 20000; ad-hoc port 100 is then UDP port 20100. Consoles must use
// the same base to hear each other.
int portBase() {
  static int base = [] {
    const char* env = std::getenv("COLLECTION_NET_PORT_BASE");
    int b = env ? std::atoi(env) : 20000;
    return b >= 1024 && b <= 50000 ? b : 20000;
  }();
  return base;
}

const char* currentGroup() { return st().group; }
bool connected() { return st().ctlState != SCE_NET_ADHOCCTL_STATE_DISCONNECTED; }
// The clock of the beacons, station lifetimes and game-mode deadlines. In a clock group it is
// console time, so they fall due at the same points in every run; otherwise it is the host's
// monotonic clock.
int64_t steadyUs() {
  if (kernel::group::active()) return kernel::clockUs();
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// An address that belongs to no console gives a number that is not positive and counts as absent.
bool stationPresent(const uint8_t* mac) {
  int c = consoleOfMac(mac);
  return c > 0 && st().stations.count(c) > 0;
}

// Puts a datagram through the same checks as a received one, without a socket, and runs the timers
// at once. Events raised by it stay queued until the control thread delivers them.
void injectDatagram(uint16_t port, const uint8_t* data, size_t len, uint32_t address, uint16_t udpPort) {
  handleDatagram(port, data, len, address, udpPort);
  tick();
}

std::vector<int> stationsInGroup() {
  std::vector<int> out;
  for (auto& [console, s] : st().stations) out.push_back(console);
  return out;
}

int netconfConnect(const char* group) { return sceNetAdhocctlConnect(group); }

int openPort(uint16_t port, DatagramHandler handler) {
  if (st().ports.count(port)) return sce::net::kErrorPortInUse;
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return sce::net::kErrorNotEnoughSpace;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The console number is the last part of the loopback address, so several consoles on one host
  // can bind the same port number side by side.
  a.sin_addr.s_addr = htonl(0x7F000000u | uint32_t(hostOptions().console));
  a.sin_port = htons(uint16_t(portBase() + port));
  int size = 1 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  // The bind runs inside the group's call, which is also told the port number; closePort() undoes
  // this with unbindPort().
  auto bindFn = [&] { return bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0; };
  if (!kernel::group::bindPort(uint16_t(portBase() + port), bindFn)) {
    logf("net: port %u (UDP 127.0.0.%d:%d) is taken: %s", port, hostOptions().console, portBase() + port,
         std::strerror(errno));
    close(fd);
    return sce::net::kErrorPortInUse;
  }
  st().ports[port] = {fd, std::move(handler), 0};
  if (kernel::group::active()) {
    // Set before the socket is watched, so no datagram can be taken for this port while its bind
    // epoch is still missing.
    st().ports[port].boundEpoch = kernel::group::epoch();
    watchSocket(fd, port);
  }
  return 0;
}

// The port is gone from the map at once, so nothing more is sent from it or handed to it; just the
// descriptor lives on until the control thread gets to it.
void closePort(uint16_t port) {
  auto it = st().ports.find(port);
  if (it == st().ports.end()) return;
  // Closed by the control thread, which may be polling it right now.
  kernel::group::unbindPort(uint16_t(portBase() + port));
  st().closing.push_back(it->second.fd);
  st().ports.erase(it);
}

bool portOpen(uint16_t port) { return st().ports.count(port) > 0; }

int sendFrom(uint16_t srcPort, Kind kind, const uint8_t* mac, uint16_t dstPort, const uint8_t* body, size_t len) {
  auto it = st().ports.find(srcPort);
  if (it == st().ports.end()) return sce::net::kErrorInvalidSocketId;
  if (len > kMaxPayload) return sce::net::kErrorInvalidDatalen;
  uint8_t buf[kHeaderSize + kMaxPayload];
  Header h;
  h.kind = kind;
  h.srcPort = srcPort;
  std::memcpy(h.group, st().group, 8);
  std::memcpy(h.mac, localMac(), 6);
  writeHeader(buf, h);
  if (len) std::memcpy(buf + kHeaderSize, body, len);
  // Sends one copy to one console, through the group so that it can account for the datagram. The
  // result of sendto is not passed on: as usual with datagrams, a return of 0 does not promise
  // arrival.
  auto sendTo = [&](int console) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F000000u | uint32_t(console));
    a.sin_port = htons(uint16_t(portBase() + dstPort));
    kernel::group::send(console, uint16_t(portBase() + dstPort), [&] {
      sendto(it->second.fd, buf, kHeaderSize + len, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), sizeof a);
    });
  };
  // A broadcast becomes one datagram per station in the directory, which leaves out this console.
  // With an empty directory nothing is sent and the call still succeeds.
  if (isBroadcast(mac)) {
    for (auto& [console, s] : st().stations) sendTo(console);
    return 0;
  }
  int console = consoleOfMac(mac);
  if (console < 0) return sce::net::kErrorInvalidAddr;
  sendTo(console);
  return 0;
}

}  // namespace platform::net

// The dialogs' effect on the network (defined with the dialogs, installed while the control runs).
namespace platform::system {
extern int (*netconfAdhocConnect)(const char* group);
extern int (*gameSharingSend)(const char* path);
}  // namespace platform::system

namespace pn = platform::net;
using namespace sce::net;

// ---- Network core -----------------------------------------------------------------------------------

int sceNetInit(int poolSize, int, int, int, int) {
  if (pn::st().netInit) return kErrorAlreadyInitialized;
  if (poolSize <= 0) return kErrorInvalidArg;
  pn::st().netInit = true;
  pn::st().poolSize = poolSize;
  pn::st().poolMax = 0;
  return 0;
}

int sceNetTerm() {
  if (!pn::st().netInit) return kErrorNotInitialized;
  pn::st().netInit = false;
  return 0;
}

// The pool's use is the bytes waiting in the PDP receive queues.
int sceNetGetMallocStat(SceNetMallocStat* stat) {
  if (!pn::st().netInit) return kErrorNotInitialized;
  if (!stat) return kErrorInvalidArg;
  size_t used = 0;
  for (auto& [id, s] : pn::st().pdp) used += s.queued;
  stat->pool = pn::st().poolSize;
  stat->maximum = int(std::max(pn::st().poolMax, used));
  // Clamped at zero, because the sockets' own limits are not tied to the pool: with a pool of 1000
  // and 1200 bytes queued, 0 is free and not -200.
  stat->free = std::max(0, pn::st().poolSize - int(used));
  return 0;
}

int sceNetEtherNtostr(const uint8_t* mac, char* text) {
  if (!mac || !text) return kErrorInvalidArg;
  // 18 bytes: six pairs of digits, five colons and the terminator. The caller's buffer must hold
  // that many.
  std::snprintf(text, 18, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return 0;
}

int sceNetGetLocalEtherAddr(uint8_t* mac) {
  if (!mac) return kErrorInvalidArg;
  std::memcpy(mac, pn::localMac(), 6);
  return 0;
}

// The switch follows the input script at the current vertical blank count, so a script can turn
// the network off in the middle of a session.
int sceWlanGetSwitchState() {
  return platform::input::script().stateAt(long(platform::kernel::vcount())).wlanOn ? 1 : 0;
}

// ---- Ad-hoc and PDP ---------------------------------------------------------------------------------

int sceNetAdhocInit() {
  if (pn::st().adhocInit) return kErrorAlreadyInitialized;
  if (!pn::st().netInit) return kErrorNotInitialized;
  pn::st().adhocInit = true;
  return 0;
}

int sceNetAdhocTerm() {
  if (!pn::st().adhocInit) return kErrorNotInitialized;
  for (auto& [id, s] : pn::st().pdp) pn::closePort(s.port);
  pn::st().pdp.clear();
  // The sockets are erased before the waiters wake: each then finds its id gone and reports a
  // deleted socket instead of going back to sleep.
  pn::pdpWait().wakeAll();
  pn::st().adhocInit = false;
  return 0;
}

int sceNetAdhocPdpCreate(const uint8_t* mac, uint16_t port, unsigned bufSize, int) {
  platform::kernel::checkpoint();
  if (!pn::st().adhocInit || !pn::st().ctlInit) return kErrorNotInitialized;
  if (!mac || std::memcmp(mac, pn::localMac(), 6) != 0) return kErrorInvalidAddr;
  if (port == 0) return kErrorInvalidPort;
  if (bufSize == 0 || bufSize > 0x40000) return kErrorInvalidArg;
  // Taken before the port opens because the handler captures it. If opening fails the number is
  // simply skipped.
  int id = pn::st().nextPdpId++;
  int r = pn::openPort(port, [id](const pn::Header& h, const uint8_t* body, size_t len) {
    // Found by id, not by a captured pointer, so a datagram that arrives after the socket is gone
    // is ignored.
    pn::PdpSocket* s = pn::pdpOf(id);
    if (!s || h.kind != pn::Kind::Pdp) return;
    // With bufSize 1000 and 900 bytes queued, a datagram of 100 is accepted and one of 101 is lost
    // whole.
    if (s->queued + len > s->bufSize) return;  // the receive buffer is full: the datagram is lost
    pn::PdpSocket::Datagram d;
    std::memcpy(d.mac, h.mac, 6);
    d.port = h.srcPort;
    d.data.assign(body, body + len);
    s->queued += len;
    // The new bytes are already in queued, so the sum includes this datagram.
    size_t used = 0;
    for (auto& [other, q] : pn::st().pdp) used += q.queued;
    pn::st().poolMax = std::max(pn::st().poolMax, used);
    s->queue.push_back(std::move(d));
    pn::pdpWait().wakeAll();
  });
  if (r < 0) return r;
  pn::st().pdp[id] = {port, bufSize, 0, {}};
  return id;
}

int sceNetAdhocPdpDelete(int id, int) {
  pn::PdpSocket* s = pn::pdpOf(id);
  if (!s) return kErrorInvalidSocketId;
  pn::closePort(s->port);
  pn::st().pdp.erase(id);
  pn::pdpWait().wakeAll();
  return 0;
}

int sceNetAdhocPdpSend(int id, const uint8_t* mac, uint16_t port, const void* data, unsigned len, unsigned, int) {
  platform::kernel::checkpoint();
  pn::PdpSocket* s = pn::pdpOf(id);
  if (!s) return kErrorInvalidSocketId;
  if (!mac) return kErrorInvalidAddr;
  if (port == 0) return kErrorInvalidPort;
  if (len > pn::kMaxPayload || (len && !data)) return kErrorInvalidDatalen;
  // Checked after the arguments, so a bad argument is reported as such even without a connection.
  if (!pn::connected()) return kErrorNotConnected;
  return pn::sendFrom(s->port, pn::Kind::Pdp, mac, port, static_cast<const uint8_t*>(data), len);
}

int sceNetAdhocPdpRecv(int id, uint8_t* mac, uint16_t* port, void* data, int* len, unsigned timeoutUs, int flag) {
  platform::kernel::checkpoint();
  if (!pn::pdpOf(id)) return kErrorInvalidSocketId;
  if (!len || *len < 0 || (*len > 0 && !data)) return kErrorInvalidArg;
  if (pn::pdpOf(id)->queue.empty()) {
    if (flag) return kErrorWouldBlock;
    // The condition looks the socket up on every test, since it may be deleted during the wait. A
    // timeout of 0 means no limit and is passed on as -1.
    int r = pn::pdpWait().wait([id] { return !pn::pdpOf(id) || !pn::pdpOf(id)->queue.empty(); },
                               timeoutUs ? int64_t(timeoutUs) : -1);
    if (!pn::pdpOf(id)) return kErrorSocketDeleted;
    // The queue is checked again before anything is taken from it: several receivers share one
    // wait queue, and another may have emptied it first.
    if (r != 0 || pn::pdpOf(id)->queue.empty()) return kErrorTimeout;
  }
  pn::PdpSocket* s = pn::pdpOf(id);
  pn::PdpSocket::Datagram d = std::move(s->queue.front());
  s->queue.pop_front();
  // The whole datagram leaves the queue even if the caller's buffer is shorter: 100 bytes read
  // into 60 deliver 60, and the other 40 are gone. The full 100 must be subtracted, or the socket
  // would slowly fill up for good.
  s->queued -= d.data.size();
  int n = std::min(*len, int(d.data.size()));
  if (n) std::memcpy(data, d.data.data(), size_t(n));
  *len = n;
  if (mac) std::memcpy(mac, d.mac, 6);
  if (port) *port = d.port;
  return 0;
}

// ---- Ad-hoc control -------------------------------------------------------------------------------

int sceNetAdhocctlInit(int stackSize, int priority, const SceNetAdhocctlAdhocId* adhocId) {
  pn::State& s = pn::st();
  if (s.ctlInit) return kErrorCtlAlreadyInitialized;
  if (!s.adhocInit || !adhocId) return kErrorCtlInvalidArg;
  int r = pn::openPort(0, pn::onControl);
  if (r < 0) return r;
  // Reset before the thread starts, because a previous sceNetAdhocctlTerm() left it true and the
  // new thread would end at once.
  s.stopThread = false;
  s.wlanOn = sceWlanGetSwitchState() == 1;
  s.thread = sceKernelCreateThread("SceNetAdhocctl", pn::controlThread, priority, std::max(stackSize, 8192),
                                   0, nullptr);
  if (s.thread < 0) {
    // Undoes the opening of the control port, so a later attempt does not find it in use.
    pn::closePort(0);
    return s.thread;
  }
  sceKernelStartThread(s.thread, 0, nullptr);
  platform::system::netconfAdhocConnect = pn::netconfConnect;
  platform::system::gameSharingSend = pn::sharingSend;
  s.ctlInit = true;
  return 0;
}

int sceNetAdhocctlTerm() {
  pn::State& s = pn::st();
  if (!s.ctlInit) return kErrorCtlNotInitialized;
  // Matching is shut down while the control thread and port 0 still work.
  pn::matchingShutdown();
  s.stopThread = true;
  // The thread must have ended before the ports, handlers and directory are torn down below, as it
  // uses them all. It sees the flag at the start of its next round.
  sceKernelWaitThreadEnd(s.thread, nullptr);
  sceKernelDeleteThread(s.thread);
  s.thread = -1;
  for (auto& [id, p] : s.pdp) pn::closePort(p.port);
  s.pdp.clear();
  pn::closePort(0);
  // No control thread is left to close the descriptors, so it is done here.
  pn::closePending();
  pn::leaveGroup();
  // The game mode's master and replicas end with the control that carried them: they point into
  // the caller's buffers, and the next session must be able to create its own.
  s.master = nullptr;
  s.masterSize = 0;
  s.replicas.clear();
  // Events not yet delivered are dropped, and the handlers are removed with them; the next session
  // has to add its own.
  s.events.clear();
  for (auto& h : s.handlers) h = {};
  platform::system::netconfAdhocConnect = nullptr;
  platform::system::gameSharingSend = nullptr;
  s.ctlInit = false;
  return 0;
}

// The id is the slot number plus one, so the valid ids are 1 to 4 and a freed slot's id is given
// out again.
int sceNetAdhocctlAddHandler(SceNetAdhocctlHandler handler, void* arg) {
  if (!pn::st().ctlInit) return kErrorCtlNotInitialized;
  if (!handler) return kErrorCtlInvalidArg;
  for (int i = 0; i < 4; ++i)
    if (!pn::st().handlers[i].fn) {
      pn::st().handlers[i] = {handler, arg};
      return i + 1;
    }
  return kErrorCtlHandlerMax;
}

int sceNetAdhocctlDelHandler(int id) {
  if (id < 1 || id > 4 || !pn::st().handlers[id - 1].fn) return kErrorCtlNoEntry;
  pn::st().handlers[id - 1] = {};
  return 0;
}

int sceNetAdhocctlConnect(const char* groupName) {
  platform::kernel::checkpoint();
  pn::State& s = pn::st();
  if (!s.ctlInit) return kErrorCtlNotInitialized;
  if (!groupName) return kErrorCtlInvalidArg;
  if (sceWlanGetSwitchState() != 1) return kErrorCtlWlanSwitchOff;
  pn::leaveGroup();
  // At most eight characters, with no terminator when all eight are used. leaveGroup() has just
  // zeroed the field, so a shorter name is padded with zeros, which matters where all eight bytes
  // go into headers.
  std::memcpy(s.group, groupName, strnlen(groupName, 8));
  s.ctlState = SCE_NET_ADHOCCTL_STATE_CONNECTED;
  s.nextBeacon = 0;
  // Only queued: the state already reads as connected when this call returns, while the handlers
  // hear of it from the control thread.
  pn::raise(SCE_NET_ADHOCCTL_EVENT_CONNECT, 0);
  return 0;
}

int sceNetAdhocctlDisconnect() {
  platform::kernel::checkpoint();
  if (!pn::st().ctlInit) return kErrorCtlNotInitialized;
  pn::leaveGroup();
  pn::raise(SCE_NET_ADHOCCTL_EVENT_DISCONNECT, 0);
  return 0;
}

int sceNetAdhocctlGetState(int* state) {
  platform::kernel::checkpoint();
  if (!pn::st().ctlInit) return kErrorCtlNotInitialized;
  if (!state) return kErrorCtlInvalidArg;
  *state = pn::st().ctlState;
  return 0;
}

int sceNetAdhocctlGetParameter(SceNetAdhocctlParameter* p) {
  if (!pn::st().ctlInit) return kErrorCtlNotInitialized;
  if (!p) return kErrorCtlInvalidArg;
  std::memset(p, 0, sizeof *p);
  p->channel = 1;
  std::memcpy(p->groupName, pn::st().group, 8);
  std::memcpy(p->bssid, pn::localMac(), 6);
  std::string nick = pn::localNickname();
  std::memcpy(p->nickname, nick.data(), std::min(nick.size(), sizeof p->nickname - 1));
  return 0;
}

int sceNetAdhocctlGetNameByAddr(const uint8_t* mac, char* nickname) {
  platform::kernel::checkpoint();
  if (!pn::st().ctlInit) return kErrorCtlNotInitialized;
  if (!mac || !nickname) return kErrorCtlInvalidArg;
  // This console has no entry in its own directory, so its name is answered from the system
  // settings. Either way 128 bytes are written, which the caller's buffer must hold.
  if (std::memcmp(mac, pn::localMac(), 6) == 0) {
    std::string nick = pn::localNickname();
    std::memset(nickname, 0, pn::kNicknameSize);
    std::memcpy(nickname, nick.data(), std::min(nick.size(), pn::kNicknameSize - 1));
    return 0;
  }
  auto it = pn::st().stations.find(pn::consoleOfMac(mac));
  if (pn::consoleOfMac(mac) < 0 || it == pn::st().stations.end()) return kErrorCtlNoEntry;
  std::memcpy(nickname, it->second.nickname, pn::kNicknameSize);
  return 0;
}

namespace {
// The part creator and joiner share. The state is plain connected until entry, so beacons flow and
// the members can find each other. A timeout of 0 gives 30 seconds.
int beginGameMode(const char* groupName, unsigned timeoutUs) {
  pn::State& s = pn::st();
  pn::leaveGroup();
  std::memcpy(s.group, groupName, strnlen(groupName, 8));
  s.ctlState = SCE_NET_ADHOCCTL_STATE_CONNECTED;
  s.nextBeacon = 0;
  s.masterSeq = 0;
  s.gmDeadline = pn::steadyUs() + (timeoutUs ? int64_t(timeoutUs) : int64_t(30000000));
  return 0;
}
}  // namespace

int sceNetAdhocctlCreateEnterGameMode(const char* groupName, int, int num, const uint8_t* members, unsigned timeoutUs,
                                      int) {
  platform::kernel::checkpoint();
  pn::State& s = pn::st();
  if (!s.ctlInit) return kErrorCtlNotInitialized;
  if (!groupName || !members || num < 1 || num > 16) return kErrorCtlInvalidArg;
  if (std::memcmp(members, pn::localMac(), 6) != 0) return kErrorCtlInvalidArg;  // the creator comes first
  if (sceWlanGetSwitchState() != 1) return kErrorCtlWlanSwitchOff;
  beginGameMode(groupName, timeoutUs);
  s.gmMembers.resize(size_t(num));
  // The addresses are packed without gaps, six bytes each: member 2 starts at byte 12.
  for (int i = 0; i < num; ++i) std::memcpy(s.gmMembers[size_t(i)].data(), members + 6 * i, 6);
  std::memcpy(s.gmCreator, pn::localMac(), 6);
  // From here gameModeTick() takes over. The call returns before anyone has entered; the outcome
  // arrives as a game-mode or an error event.
  s.gm = pn::State::Gm::Creating;
  return 0;
}

int sceNetAdhocctlJoinEnterGameMode(const char* groupName, const uint8_t* creatorMac, unsigned timeoutUs, int) {
  platform::kernel::checkpoint();
  pn::State& s = pn::st();
  if (!s.ctlInit) return kErrorCtlNotInitialized;
  if (!groupName || !creatorMac || pn::consoleOfMac(creatorMac) < 0) return kErrorCtlInvalidArg;
  if (sceWlanGetSwitchState() != 1) return kErrorCtlWlanSwitchOff;
  beginGameMode(groupName, timeoutUs);
  std::memcpy(s.gmCreator, creatorMac, 6);
  // The console now waits for the creator's member list, which onGameStart() handles, or for the
  // deadline.
  s.gm = pn::State::Gm::Joining;
  return 0;
}

int sceNetAdhocctlExitGameMode() {
  if (!pn::st().ctlInit) return kErrorCtlNotInitialized;
  pn::leaveGroup();
  return 0;
}

int sceNetAdhocctlGetGameModeInfo(SceNetAdhocctlGameModeInfo* info) {
  platform::kernel::checkpoint();
  if (!pn::st().ctlInit) return kErrorCtlNotInitialized;
  if (!info) return kErrorCtlInvalidArg;
  // The member list is already filled while the creator waits for the others, so the state is
  // tested and not the list.
  if (pn::st().gm != pn::State::Gm::In) return kErrorCtlNotConnected;
  std::memset(info, 0, sizeof *info);
  info->num = int(pn::st().gmMembers.size());
  for (size_t i = 0; i < pn::st().gmMembers.size(); ++i) std::memcpy(info->members[i], pn::st().gmMembers[i].data(), 6);
  return 0;
}

// ---- Game mode buffers --------------------------------------------------------------------------------

int sceNetAdhocGameModeCreateMaster(void* buffer, unsigned size) {
  pn::State& s = pn::st();
  if (!s.ctlInit) return kErrorNotInitialized;
  if (s.master) return kErrorAlreadyInitialized;
  // The extra 4 bytes are the sequence number, which travels in front of the data in the same
  // datagram.
  if (!buffer || size == 0 || size + 4 > pn::kMaxPayload) return kErrorInvalidArg;
  // The pointer is kept and the content is read at every update, so the buffer must outlive the
  // master.
  s.master = static_cast<uint8_t*>(buffer);
  s.masterSize = size;
  return 0;
}

int sceNetAdhocGameModeDeleteMaster() {
  if (!pn::st().master) return kErrorNoEntry;
  pn::st().master = nullptr;
  pn::st().masterSize = 0;
  return 0;
}

int sceNetAdhocGameModeUpdateMaster() {
  platform::kernel::checkpoint();
  pn::State& s = pn::st();
  if (!s.master) return kErrorNoEntry;
  if (s.gm != pn::State::Gm::In) return kErrorNotConnected;
  uint8_t body[pn::kMaxPayload];
  pn::Writer w(body, sizeof body);
  // Incremented before use, so the first update carries 1: receivers treat 0 as nothing received.
  w.u32(++s.masterSeq);
  w.bytes(s.master, s.masterSize);
  // One datagram for every other member. A lost one is not repeated; the next update replaces it,
  // since it carries the whole buffer.
  for (auto& m : s.gmMembers)
    if (std::memcmp(m.data(), pn::localMac(), 6) != 0) pn::sendFrom(0, pn::Kind::GameMode, m.data(), 0, body, w.size());
  return 0;
}

int sceNetAdhocGameModeCreateReplica(const uint8_t* mac, void* buffer, unsigned size) {
  pn::State& s = pn::st();
  if (!s.ctlInit) return kErrorNotInitialized;
  if (!mac || !buffer || size == 0 || size + 4 > pn::kMaxPayload) return kErrorInvalidArg;
  int id = s.nextReplicaId++;
  pn::Replica r{};
  std::memcpy(r.mac, mac, 6);
  r.buffer = static_cast<uint8_t*>(buffer);
  r.size = size;
  // Each replica keeps its own deliveredSeq, so two replicas of the same peer both get every new
  // buffer.
  s.replicas[id] = r;
  return id;
}

int sceNetAdhocGameModeDeleteReplica(int id) {
  if (!pn::replicaOf(id)) return kErrorNoEntry;
  pn::st().replicas.erase(id);
  return 0;
}

int sceNetAdhocGameModeUpdateReplica(int id, SceNetAdhocGameModeBufferStat* stat) {
  platform::kernel::checkpoint();
  pn::Replica* r = pn::replicaOf(id);
  if (!r) return kErrorNoEntry;
  if (stat && stat->size != sizeof *stat) return kErrorInvalidArg;
  auto it = pn::st().latest.find(pn::macKey(r->mac));
  // Compares with the last number copied. If updates 4, 5 and 6 arrived since the last call, only
  // 6 is still there and is copied once; a second call then finds nothing new.
  bool fresh = it != pn::st().latest.end() && it->second.seq != r->deliveredSeq;
  if (fresh) {
    // A shorter buffer from the peer fills only its own length (an empty one nothing); a longer
    // one is cut to the replica.
    const size_t n = std::min<size_t>(r->size, it->second.data.size());
    if (n) std::memcpy(r->buffer, it->second.data.data(), n);
    r->deliveredSeq = it->second.seq;
  }
  if (stat) {
    stat->updated = fresh ? 1 : 0;
    // The arrival time of the newest data, given even when nothing was copied this time; 0 if the
    // peer has no entry.
    stat->timeStamp = it != pn::st().latest.end() ? uint64_t(it->second.time) : 0;
  }
  return 0;
}
