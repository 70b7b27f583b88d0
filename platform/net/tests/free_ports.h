// The UDP port base of a multi-console test: the kernel names a free port, which is folded into
// the bases below the kernel's own ephemeral ports (which any socket may take at any moment), and
// the base is kept when every port the consoles will bind (base + offset on 127.0.0.1 to
// 127.0.0.N) is free and reserved for this test.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace net_test {

inline bool BindsUdp(uint32_t address, int port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(uint16_t(port));
  bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

// Reserves a UDP port among the tests of this machine for the rest of this process: a lock file
// per port. CTest runs many multi-console tests at once; without it two of them could both find a
// port free before either's consoles bound it, and one test's consoles would lose their link.
inline bool ReservePort(int port, std::vector<int>& held) {
  static const char kDir[] = "/tmp/collection-udp-ports";
  mkdir(kDir, 0777);
  const std::string path = std::string(kDir) + "/" + std::to_string(port);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  held.push_back(fd);
  return true;
}

// The first port the kernel hands out on its own (32768 unless configured otherwise).
inline int FirstEphemeralPort() {
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 32768;
  range >> low;
  return low;
}

// -1 when no free base was found.
inline int FreePortBase(std::initializer_list<int> offsets, int consoles) {
  const int highest = *std::max_element(offsets.begin(), offsets.end());
  const int below = FirstEphemeralPort() - highest - 10000;
  const int span = below >= 1000 ? below : 40000;
  for (int tries = 0; tries < 100; ++tries) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bool named = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                 getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    close(fd);
    const int base = 10000 + ntohs(a.sin_port) % span;
    if (!named || base + highest > 65535) continue;
    std::vector<int> held;  // the reservations stay open, and so held, when the base is kept
    bool free = true;
    for (int offset : offsets) free = free && ReservePort(base + offset, held);
    for (int c = 1; c <= consoles && free; ++c)
      for (int offset : offsets) free = free && BindsUdp(0x7F000000u | uint32_t(c), base + offset);
    if (free) return base;
    for (int fd : held) close(fd);
  }
  return -1;
}

}  // namespace net_test
