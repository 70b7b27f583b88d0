// The clock group's shared file: a process-shared robust mutex, the group's clock and epoch, and one
// slot per console number (process, idle flag, deadline, a futex word that changes at every wake-up
// of the member, bound ports with their datagram counts). A futex word rather than a condition
// variable, which would not survive a member killed while waiting on it; one per member, so that a
// wake-up reaches only the member it concerns.
#include "platform/kernel/clock_group.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform::kernel::group {

namespace {

constexpr uint32_t kMagic = 0x434c4b32;   // "CLK2": the file is initialised
constexpr int kSlots = 255;               // console numbers 1..254
constexpr int kPorts = 32;                // bound ports counted per console
constexpr int64_t kNever = INT64_MAX;
constexpr long kWatchNs = 100000000;      // how often a waiting member looks for members gone

struct PortCount {
  uint32_t port;   // UDP port + 1; 0: a free entry
  uint32_t sent;   // datagrams sent to it since it was bound
  uint32_t taken;  // of them, taken off its socket
};

struct Slot {
  int32_t pid;          // 0: no member
  int32_t idle;         // waiting for the clock to move
  uint32_t wakes;       // futex word: changes at every wake-up of the member
  int32_t took;         // took datagrams between members in this epoch
  int64_t deadlineNs;   // group nanoseconds the member waits for, while idle
  PortCount ports[kPorts];
};

struct Shared {
  uint32_t magic;
  int32_t expected;     // members the clock waits for before it first moves
  int32_t joined;
  int32_t highest;      // the highest console number that joined: no slot above it is used
  pthread_mutex_t mtx;
  int64_t clockNs;      // the group's clock
  uint64_t epoch;       // epochs ended so far
  Slot slots[kSlots];
};

Shared* shared = nullptr;
int self = 0;             // this console's slot
int64_t offsetNs = 0;     // group clock minus this console's clock
std::function<void()> epochHook;
uint64_t hookedEpoch = 0;  // the epoch the hook last ran for

class Locked {
 public:
  Locked() { check(pthread_mutex_lock(&shared->mtx)); }
  ~Locked() { pthread_mutex_unlock(&shared->mtx); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  // A member that died holding the lock left nothing half-written that matters: every field is
  // written whole, and the dead member's slot is cleared when it is found gone.
  static int check(int r) {
    if (r == EOWNERDEAD) pthread_mutex_consistent(&shared->mtx);
    return r;
  }
};

Slot& mine() { return shared->slots[self]; }

// The slots of members (and of members gone, whose pid is 0), by console number.
Slot* begin() { return shared->slots + 1; }
Slot* end() { return shared->slots + shared->highest + 1; }

// Wakes the member if it waits in waitWake. Called with the lock held.
void wakeSlot(Slot& s) {
  __atomic_add_fetch(&s.wakes, 1, __ATOMIC_SEQ_CST);
  syscall(SYS_futex, &s.wakes, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void wakeAll() {
  for (Slot* s = begin(); s != end(); ++s)
    if (s->pid) wakeSlot(*s);
}

// Waits (the lock released) for a wake-up of this member or the watch interval; false when the
// interval passed.
bool waitWake() {
  uint32_t seen = mine().wakes;
  pthread_mutex_unlock(&shared->mtx);
  timespec interval = {0, kWatchNs};
  long r = syscall(SYS_futex, &mine().wakes, FUTEX_WAIT, seen, &interval, nullptr, 0);
  bool timedOut = r != 0 && errno == ETIMEDOUT;
  Locked::check(pthread_mutex_lock(&shared->mtx));
  return !timedOut;
}

// The state letter of /proc/PID/stat, or of /proc/PID/task/TID/stat ('?' when unreadable).
char procState(const std::string& statPath) {
  std::ifstream in(statPath);
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');  // the command name in brackets may hold anything
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

}  // namespace

bool memberAlive(int32_t pid) {
  if (kill(pid, 0) != 0 && errno == ESRCH) return false;
  // The process's first thread alone is a zombie while another of its threads replaces the
  // program (a hand-over runs on a console thread) or runs on after the first one ended: the
  // process is gone only once every thread has ended.
  std::string task = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(task.c_str());
  if (!dir) return procState("/proc/" + std::to_string(pid) + "/stat") != 'Z';
  bool running = false;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    char state = procState(task + "/" + e->d_name + "/stat");
    running |= state != 'Z' && state != 'X';
  }
  closedir(dir);
  return running;
}

namespace {

bool inFlight(const Slot& s) {
  for (const PortCount& p : s.ports)
    if (p.port && p.sent != p.taken) return true;
  return false;
}

PortCount* portOf(Slot& s, uint16_t udpPort) {
  for (PortCount& p : s.ports)
    if (p.port == uint32_t(udpPort) + 1) return &p;
  return nullptr;
}

// Ends the epoch when every member is idle and nothing is in flight. Called with the lock held.
// Only the members the new epoch concerns wake: those whose deadline it reaches and those that
// took datagrams (they hand them on in it). The others would only follow the clock and go idle
// again with the same deadline, a round trip of process wake-ups that changes nothing; each
// member follows the group's clock whenever it next wakes.
void tryAdvance() {
  if (shared->joined < shared->expected) return;
  int64_t next = kNever;
  bool exchanged = false;
  for (Slot* s = begin(); s != end(); ++s) {
    if (!s->pid) continue;
    if (!s->idle || inFlight(*s)) return;
    next = std::min(next, s->deadlineNs);
    exchanged |= s->took != 0;
  }
  if (next == kNever) return;
  if (!exchanged) shared->clockNs = std::max(shared->clockNs, next);
  ++shared->epoch;
  for (Slot* s = begin(); s != end(); ++s) {
    if (!s->pid || (!s->took && s->deadlineNs > shared->clockNs)) continue;
    s->idle = s->took = 0;
    wakeSlot(*s);
  }
}

// Members that ended without leaving (killed) leave now, with the datagrams in flight to them.
void dropGone() {
  for (Slot* s = begin(); s != end(); ++s)
    if (s->pid && s->pid != getpid() && !memberAlive(s->pid)) *s = Slot{};
}

// Whether a member of the group is still running. Called with the lock held.
bool anyAlive() {
  for (Slot* s = begin(); s != end(); ++s)
    if (s->pid && memberAlive(s->pid)) return true;
  return false;
}

// Maps the group's file and sets it up for a new group unless one is running in it. A file a
// group left behind (every member gone) is set up afresh: its count of members that joined would
// let the first console of the new group run alone before the others came. The caller holds the
// file's lock, so that no other console sets it up or joins meanwhile.
bool mapFile(int fd, int expected) {
  if (ftruncate(fd, sizeof(Shared)) != 0) return false;
  void* map = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return false;
  shared = static_cast<Shared*>(map);
  if (shared->magic == kMagic) {
    Locked lock;
    if (anyAlive()) return true;
  }
  std::memset(static_cast<void*>(shared), 0, sizeof(Shared));
  pthread_mutexattr_t ma;
  pthread_mutexattr_init(&ma);
  pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&shared->mtx, &ma);
  shared->expected = expected;
  shared->magic = kMagic;
  return true;
}

}  // namespace

bool active() { return shared != nullptr; }

bool join(const std::string& option, int console, int64_t consoleNs, std::string* error) {
  size_t colon = option.find(':');
  char* end = nullptr;
  long expected = colon == std::string::npos ? 0 : std::strtol(option.c_str(), &end, 10);
  if (expected < 1 || expected >= kSlots || end != option.c_str() + colon || colon + 1 == option.size()) {
    *error = "--clock-group needs COUNT:FILE";
    return false;
  }
  int fd = open(option.c_str() + colon + 1, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || flock(fd, LOCK_EX) != 0 || !mapFile(fd, int(expected))) {
    *error = "--clock-group: cannot map " + option.substr(colon + 1);
    if (fd >= 0) close(fd);
    return false;
  }
  self = console;
  Locked lock;
  Slot& s = mine();
  if (s.pid != getpid()) {  // not the same process coming back after a hand-over
    s = Slot{};
    s.pid = getpid();
    ++shared->joined;
    shared->highest = std::max(shared->highest, console);
  }
  // A member now: the next console to come finds the group running. The mapping keeps the file
  // open, so closing it would not release the lock.
  flock(fd, LOCK_UN);
  close(fd);
  s.idle = 0;
  // Nothing runs before every member is here, or the first of them would act alone.
  wakeAll();
  while (shared->joined < shared->expected) waitWake();
  offsetNs = shared->clockNs - consoleNs;
  return true;
}

void leave() {
  if (!shared) return;
  Locked lock;
  mine() = Slot{};
  tryAdvance();
}

int64_t idle(int64_t deadlineNs, std::unique_lock<std::mutex>& held) {
  {
    Locked lock;
    Slot& s = mine();
    s.idle = 1;
    s.deadlineNs = deadlineNs == kNever ? kNever : deadlineNs + offsetNs;
    tryAdvance();
    held.unlock();
    while (s.idle) {
      if (!waitWake() && s.idle) {
        dropGone();
        tryAdvance();
      }
    }
  }
  held.lock();
  Locked lock;
  return shared->clockNs - offsetNs;
}

void wake() {
  // Only this process sets its idle flag, under the kernel's lock, which the caller holds: a flag
  // read clear stays clear, and the shared lock is not taken at every thread that becomes ready.
  if (!shared || !__atomic_load_n(&mine().idle, __ATOMIC_ACQUIRE)) return;
  Locked lock;
  if (!mine().idle) return;
  mine().idle = 0;
  wakeSlot(mine());
}

bool bindPort(uint16_t udpPort, const std::function<bool()>& bindFn) {
  if (!shared) return bindFn();
  Locked lock;
  if (!bindFn()) return false;
  PortCount* p = portOf(mine(), udpPort);
  for (PortCount& free : mine().ports)
    if (!p && !free.port) p = &free;
  if (p) *p = {uint32_t(udpPort) + 1, 0, 0};  // a console with more ports has the rest uncounted
  return true;
}

void unbindPort(uint16_t udpPort) {
  if (!shared) return;
  Locked lock;
  if (PortCount* p = portOf(mine(), udpPort)) *p = {};
  tryAdvance();
}

void send(int console, uint16_t udpPort, const std::function<void()>& sendFn) {
  if (!shared || console < 1 || console >= kSlots) return sendFn();
  Locked lock;
  PortCount* p = shared->slots[console].pid ? portOf(shared->slots[console], udpPort) : nullptr;
  if (p) ++p->sent;
  sendFn();
}

uint64_t taken(uint16_t udpPort, unsigned count) {
  Locked lock;
  PortCount* p = portOf(mine(), udpPort);
  // Datagrams from outside the group are not counted: taking them must not excuse others.
  if (p) {
    mine().took |= p->taken != p->sent;
    p->taken = std::min(p->sent, p->taken + count);
  }
  uint64_t sentIn = shared->epoch;  // taking the last datagram in flight may end the epoch
  tryAdvance();
  return sentIn;
}

uint64_t epoch() {
  Locked lock;
  return shared->epoch;
}

void setEpochHook(std::function<void()> hook) { epochHook = std::move(hook); }

void afterIdle() {
  uint64_t now = epoch();
  if (now == hookedEpoch) return;
  hookedEpoch = now;
  if (epochHook) epochHook();
}

}  // namespace platform::kernel::group
