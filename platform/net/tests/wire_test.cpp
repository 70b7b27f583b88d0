// The station header: what a received datagram must be before anything reads it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/net/wire.h"

namespace pn = platform::net;

namespace {

// Added to a station's ad-hoc port to give its UDP port, so ad-hoc port 4654 is expected from UDP
// port 24654.
constexpr int kBase = 20000;

// Builds a datagram with the real writeHeader, followed by body bytes of 0x55. A group name
// shorter than eight characters keeps the zero padding of a fresh Header, which matters because
// checkHeader compares all eight bytes.
std::vector<uint8_t> datagram(int console, uint16_t port, const char* group, size_t body) {
  std::vector<uint8_t> d(pn::kHeaderSize + body, 0x55);
  pn::Header h;
  h.kind = pn::Kind::Pdp;
  h.srcPort = port;
  std::memcpy(h.group, group, std::min<size_t>(8, std::strlen(group)));
  pn::macOfConsole(console, h.mac);
  pn::writeHeader(d.data(), h);
  return d;
}

TEST(Wire, HeaderRoundTripNamesSenderAndPort) {
  auto d = datagram(3, 4654, "krakel", 36);
  char group[8] = {'k', 'r', 'a', 'k', 'e', 'l', 0, 0};
  pn::Header h;
  ASSERT_EQ(pn::checkHeader(d.data(), d.size(), group, 0x7F000003, kBase + 4654, kBase, &h), pn::Verdict::Ok);
  EXPECT_EQ(h.kind, pn::Kind::Pdp);
  EXPECT_EQ(h.srcPort, 4654);
  EXPECT_EQ(pn::consoleOfMac(h.mac), 3);
}

TEST(Wire, BadDatagramsAreRefused) {
  char group[8] = {'G', 'A', 'M', 'E', 0, 0, 0, 0};
  auto good = datagram(2, 7000, "GAME", 4);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    uint32_t from;
    uint16_t udpPort;
    pn::Verdict verdict;
  };
  // Each altered copy differs from the good datagram in one byte, so the verdict can come from one
  // check only.
  auto badMagic = good;
  badMagic[0] ^= 1;
  auto badKind = good;
  // Above Kind::Share, which is 6. An unknown kind shares the verdict of a wrong magic.
  badKind[4] = 9;
  auto notStation = good;
  notStation[16] = 0x00;  // a MAC that is no station's
  std::vector<Case> cases = {
      {"empty", {}, 0x7F000002, kBase + 7000, pn::Verdict::Short},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.begin() + pn::kHeaderSize - 1), 0x7F000002,
       kBase + 7000, pn::Verdict::Short},
      {"bad magic", badMagic, 0x7F000002, kBase + 7000, pn::Verdict::BadMagic},
      {"bad kind", badKind, 0x7F000002, kBase + 7000, pn::Verdict::BadMagic},
      {"other group", datagram(2, 7000, "GAMEX", 4), 0x7F000002, kBase + 7000, pn::Verdict::OtherGroup},
      {"MAC of another address", good, 0x7F000005, kBase + 7000, pn::Verdict::Forged},
      {"port not the one named", good, 0x7F000002, kBase + 7001, pn::Verdict::Forged},
      {"not a station's MAC", notStation, 0x7F000002, kBase + 7000, pn::Verdict::Forged},
      {"header alone", datagram(2, 7000, "GAME", 0), 0x7F000002, kBase + 7000, pn::Verdict::Ok},
  };
  for (const Case& c : cases) {
    pn::Header h;
    EXPECT_EQ(pn::checkHeader(c.data.data(), c.data.size(), group, c.from, c.udpPort, kBase, &h), c.verdict) << c.what;
  }
}

TEST(Wire, ConsoleMacMapping) {
  uint8_t mac[6];
  pn::macOfConsole(16, mac);
  EXPECT_EQ(pn::consoleOfMac(mac), 16);
  pn::macOfConsole(17, mac);  // beyond the stations
  EXPECT_EQ(pn::consoleOfMac(mac), -1);
  const uint8_t all[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(pn::isBroadcast(all));
  EXPECT_FALSE(pn::isBroadcast(mac));
}

TEST(Wire, ReaderNeverReadsPastTheEnd) {
  const uint8_t data[3] = {1, 2, 3};
  pn::Reader r(data, sizeof data);
  EXPECT_EQ(r.u16(), 0x0201);
  // The refused read returns 0 and consumes nothing, so the third byte is still left, while ok()
  // stays false from then on.
  EXPECT_EQ(r.u32(), 0u);  // only one byte left
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.left(), 1u);
}

}  // namespace
