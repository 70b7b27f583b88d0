// The layer's records on the network, byte by byte: packed button words, options, the member
// list, slots, frame datagrams and the game-mode group name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/net/vnet.h"

namespace {

// Pins the byte layout of the records consoles exchange, so that a change of offset, byte order or
// padding fails here before two consoles stop understanding each other. The tests write a record,
// compare single bytes at fixed offsets, and read the record back where a reader exists. They
// share no state and need no network. Button words come as a table because packing loses bits, and
// held and pressed lose different ones.
struct PackCase {
  std::uint32_t word;
  std::uint8_t first, second;
  std::uint32_t held, pressed;  // after unpacking
};

TEST(VnetWire, ButtonWordsPackAndUnpack) {
  // The high byte is rearranged: bits 10 and 11 land in bits 0 and 1 of the second byte, 8 and 9
  // in bits 2 and 3, while 12 to 15 keep their place. 0x2108 has bits 3, 8 and 13 set, giving 0x08
  // and 0x04 + 0x20 = 0x24.
  const PackCase cases[] = {
      {0x2108, 0x08, 0x24, 0x2108, 0x2100},  // START held kept, pressed dropped
      {0x0008, 0x08, 0x00, 0x0008, 0x0000},
      {0x0400, 0x00, 0x01, 0x0400, 0x0400},
      {0x0800, 0x00, 0x02, 0x0800, 0x0800},
      {0x0100, 0x00, 0x04, 0x0100, 0x0100},
      {0x0200, 0x00, 0x08, 0x0200, 0x0200},
      {0xF000, 0x00, 0xF0, 0xF000, 0xF000},
      {0x0006, 0x06, 0x00, 0x0000, 0x0000},  // bits 1 and 2 never come back
      {0x00F1, 0xF1, 0x00, 0x00F1, 0x00F1},
      {0x1FFFF, 0xFF, 0xFF, 0xFFF9, 0xFFF1},  // the HOME bit (16) does not travel
  };
  for (const PackCase& c : cases) {
    std::uint8_t bytes[2];
    vnetPackButtons(c.word, bytes);
    EXPECT_EQ(bytes[0], c.first) << std::hex << c.word;
    EXPECT_EQ(bytes[1], c.second) << std::hex << c.word;
    EXPECT_EQ(vnetUnpackHeld(bytes), c.held) << std::hex << c.word;
    EXPECT_EQ(vnetUnpackPressed(bytes), c.pressed) << std::hex << c.word;
  }
}

TEST(VnetWire, HelloAndRefusalOptions) {
  vnetHelloOption hello{};
  std::strcpy(hello.nickname, "host");
  for (int i = 0; i < kVnetRoomBytes; ++i) hello.room.bytes[i] = static_cast<std::uint8_t>(0x40 + i);
  vnetPutLe32(hello.room.bytes + 44, 4);
  hello.marker = 1;
  std::uint8_t out[kVnetHelloBytes];
  // The non-zero fill shows that the writer sets all padding itself: the nickname's tail and bytes
  // 178 and 179 must come out as 0.
  std::memset(out, 0xEE, sizeof out);
  vnetWriteHello(hello, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "host");
  EXPECT_EQ(out[5], 0);
  EXPECT_EQ(out[127], 0);
  EXPECT_EQ(out[128], 0x40);
  EXPECT_EQ(out[171], 0x40 + 43);
  EXPECT_EQ(vnetLe32(out + 172), 4);
  EXPECT_EQ(vnetRoomMemberLimit(hello.room), 4);
  EXPECT_EQ(out[176], 1);
  EXPECT_EQ(out[177], 0);
  EXPECT_EQ(out[178], 0);
  EXPECT_EQ(out[179], 0);

  // The buffer still holds the hello, so a refusal writer that skipped any byte would leave old
  // data for the loop to find.
  vnetWriteRefusal(out);
  for (int i = 0; i < kVnetHelloBytes; ++i) EXPECT_EQ(out[i], i == 176 || i == 177 ? 1 : 0) << i;
}

TEST(VnetWire, MemberListAndSlotRoundTrip) {
  vnetMemberList list{};
  // Each byte names its place: member 2, byte 5 is 2 * 16 + 5 = 0x25, expected at offset 17.
  for (int i = 0; i < kVnetMaxMembers; ++i)
    for (int b = 0; b < 6; ++b) list.mac[i][b] = static_cast<std::uint8_t>(i * 16 + b);
  list.count = 3;
  std::uint8_t wire[kVnetListBytes];
  vnetWriteMemberList(list, wire);
  EXPECT_EQ(wire[6 * 2 + 5], 0x25);
  EXPECT_EQ(wire[96], 3);
  vnetMemberList back{};
  vnetReadMemberList(wire, &back);
  EXPECT_EQ(std::memcmp(&back, &list, sizeof list), 0);

  vnetMemberSlot slot{};
  // Values run from 1 to 30 without a zero, so a skipped entry byte cannot pass as padding.
  for (int e = 0; e < kVnetHistory; ++e)
    for (int b = 0; b < 5; ++b) slot.entry[e][b] = static_cast<std::uint8_t>(e * 5 + b + 1);
  slot.sequence = 255;
  slot.index = 4;
  std::uint8_t packet[kVnetPacketBytes];
  vnetWriteSlotPacket(slot, packet);
  EXPECT_EQ(vnetLe16(packet), kVnetPacketSlot);
  EXPECT_EQ(packet[2], 1);
  EXPECT_EQ(packet[31], 30);
  EXPECT_EQ(packet[32], 255) << "the sequence byte";
  EXPECT_EQ(packet[33], 4) << "the member index";
  EXPECT_EQ(packet[34], 0);
  EXPECT_EQ(packet[35], 0);
  vnetMemberSlot read{};
  // The slot starts after the 16-bit type word, hence the offset of 2.
  vnetReadSlot(packet + 2, &read);
  EXPECT_EQ(std::memcmp(&read, &slot, sizeof slot), 0);
}

TEST(VnetWire, BlockAndKeepAliveDatagrams) {
  std::uint8_t block[kVnetBlockBytes];
  for (int i = 0; i < kVnetBlockBytes; ++i) block[i] = static_cast<std::uint8_t>(0xA0 + i);
  std::uint8_t packet[kVnetPacketBytes];
  // Data starts at byte 4, after type and index, so 12 bytes end at 15. The packet is
  // uninitialised here, so the writer must clear the rest.
  vnetWriteBlockPacket(3, block, 12, packet);
  EXPECT_EQ(vnetLe16(packet), kVnetPacketBlock);
  EXPECT_EQ(vnetLe16(packet + 2), 3);
  EXPECT_EQ(packet[4], 0xA0);
  EXPECT_EQ(packet[15], 0xA0 + 11);
  EXPECT_EQ(packet[16], 0) << "only the data-block size travels";
  // An index above 255 shows both bytes in little-endian order, and 32 data bytes fill the
  // datagram exactly: 4 + 32 = 36.
  vnetWriteBlockPacket(0x102, block, 32, packet);
  EXPECT_EQ(packet[2], 0x02);
  EXPECT_EQ(packet[3], 0x01);
  EXPECT_EQ(packet[35], 0xA0 + 31);
  vnetWriteKeepAlive(packet);
  EXPECT_EQ(vnetLe16(packet), kVnetPacketKeepAlive);
  for (int i = 2; i < kVnetPacketBytes; ++i) EXPECT_EQ(packet[i], 0);
}

TEST(VnetWire, OnlyWholeDatagramsOfTheThreeTypesAreTaken) {
  struct Case {
    int type, length;
    bool valid;
  };
  // 0x102 has a valid low byte, so it passes only if the check ignores the high one.
  const Case cases[] = {{2, 36, true},  {3, 36, true},  {4, 36, true},  {1, 36, false}, {5, 36, false},
                        {0x102, 36, false}, {2, 35, false}, {2, 37, false}, {3, 0, false}};
  for (const Case& c : cases) {
    std::uint8_t packet[40] = {};
    vnetPutLe16(packet, static_cast<std::uint16_t>(c.type));
    EXPECT_EQ(vnetPacketValid(packet, c.length), c.valid) << c.type << " " << c.length;
  }
}

TEST(VnetWire, GameModeGroupNameFromMembersZeroAndOne) {
  const std::uint8_t m1[6] = {0x02, 0x00, 0x7f, 0x00, 0x00, 0x01};
  const std::uint8_t m2[6] = {0x02, 0x00, 0x7f, 0x00, 0x00, 0x02};
  const std::uint8_t m3[6] = {0x02, 0x00, 0x7f, 0x00, 0x00, 0x03};
  struct Case {
    const std::uint8_t *a, *b;
    const char* name;
  };
  // Without member 1 the zero address "00:00:00:00:00:00" stands in: ('7'+'0')/2 = '3' and so on.
  const Case cases[] = {{m1, m2, "7f00001"}, {m1, m3, "7f00002"}, {m1, nullptr, "3K00000"}};
  for (const Case& c : cases) {
    char name[8];
    std::memset(name, 'x', sizeof name);
    // The name takes seven characters and the terminator; the 'x' fill would expose a missing
    // zero.
    vnetGameModeGroupName(c.a, c.b, name);
    EXPECT_EQ(std::string(name), c.name);
    EXPECT_EQ(name[7], 0);
  }
}

}  // namespace
