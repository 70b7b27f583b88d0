// The UDP port base of a multi-console test: the kernel names a free port, which is folded into
// the bases the host layer accepts (1024 to 50000), and the base is kept when every port the
// consoles will bind (base + offset on 127.0.0.1 to 127.0.0.N) is free.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>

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

// -1 when no free base was found.
inline int FreePortBase(std::initializer_list<int> offsets, int consoles) {
  const int highest = *std::max_element(offsets.begin(), offsets.end());
  for (int tries = 0; tries < 100; ++tries) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bool named = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                 getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    close(fd);
    const int base = 10000 + ntohs(a.sin_port) % 40000;
    if (!named || base + highest > 65535) continue;
    bool free = true;
    for (int c = 1; c <= consoles && free; ++c)
      for (int offset : offsets) free = free && BindsUdp(0x7F000000u | uint32_t(c), base + offset);
    if (free) return base;
  }
  return -1;
}

}  // namespace net_test
