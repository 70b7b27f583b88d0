/*
 * Writes and checks the 24-byte station header and maps console numbers to MAC addresses and back.
 * writeHeader and checkHeader each spell out the same byte offsets, so a change to the layout must
 * be made in both. checkHeader also relies on consoleOfMac to tie the claimed sender to its
 * address.
 */
#include "platform/net/wire.h"

namespace platform::net {
namespace {
constexpr uint8_t kMagic[4] = {'A', 'D', 'H', 'S'};
}

const char* verdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok: return "ok";
    case Verdict::Short: return "shorter than its header";
    case Verdict::BadMagic: return "not a station datagram";
    case Verdict::OtherGroup: return "from outside the group";
    case Verdict::Forged: return "forged source";
  }
  return "?";
}

// Does no range check: 17 still gives a well-formed address, which consoleOfMac then answers with
// -1.
void macOfConsole(int console, uint8_t* mac) {
  const uint8_t m[6] = {0x02, 0x00, 0x7F, 0x00, 0x00, uint8_t(console)};
  std::memcpy(mac, m, 6);
}

int consoleOfMac(const uint8_t* mac) {
  if (mac[0] != 0x02 || mac[1] != 0x00 || mac[2] != 0x7F || mac[3] != 0 || mac[4] != 0) return -1;
  return mac[5] >= 1 && mac[5] <= kMaxConsoles ? mac[5] : -1;
}

bool isBroadcast(const uint8_t* mac) {
  for (int i = 0; i < 6; ++i)
    if (mac[i] != 0xFF) return false;
  return true;
}

void writeHeader(uint8_t* out, const Header& header) {
  std::memcpy(out, kMagic, 4);
  out[4] = uint8_t(header.kind);
  out[5] = 0;
  out[6] = uint8_t(header.srcPort);
  out[7] = uint8_t(header.srcPort >> 8);
  std::memcpy(out + 8, header.group, 8);
  std::memcpy(out + 16, header.mac, 6);
  out[22] = out[23] = 0;
}

Verdict checkHeader(const uint8_t* data, size_t len, const char* group, uint32_t srcAddress, uint16_t srcUdpPort,
                    int portBase, Header* header) {
  // Must come first, since the later checks read fixed offsets below kHeaderSize.
  if (len < kHeaderSize) return Verdict::Short;
  if (std::memcmp(data, kMagic, 4) != 0) return Verdict::BadMagic;
  // A kind added after Share is refused until this upper bound moves.
  if (data[4] < uint8_t(Kind::Beacon) || data[4] > uint8_t(Kind::Share)) return Verdict::BadMagic;
  if (std::memcmp(data + 8, group, 8) != 0) return Verdict::OtherGroup;
  // Low byte first: 0x2E, 0x12 gives 0x122E, port 4654.
  uint16_t port = uint16_t(data[6] | data[7] << 8);
  int console = consoleOfMac(data + 16);
  // The sender must be the station of its address: 127.0.0.N for console N, and its UDP port the
  // base plus the ad-hoc port it names.
  if (console < 0 || srcAddress != (0x7F000000u | uint32_t(console)) || int(srcUdpPort) != portBase + port)
    return Verdict::Forged;
  // The caller's header is written only after every check has passed; on a refusal it keeps its
  // old contents.
  header->kind = Kind(data[4]);
  header->srcPort = port;
  std::memcpy(header->group, data + 8, 8);
  std::memcpy(header->mac, data + 16, 6);
  return Verdict::Ok;
}

}  // namespace platform::net
