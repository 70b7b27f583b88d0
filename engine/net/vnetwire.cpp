// The layer's records on the network, written and read field by field in little-endian order:
// hello and refusal options, the member list, member slots, frame datagrams, the packed button
// words of a pad history, and the game-mode group name.
#include <cstring>

#include "engine/net/vnet.h"

#include "platform/net/net.h"

// Byte-wise readers and writers give each record a fixed layout that depends on neither the
// processor's byte order nor structure padding. Datagrams are zero-filled to kVnetPacketBytes and
// start with a 16-bit type; a slot follows at offset 2, or a member index at 2 and its block at 4.
// Readers copy values without judging them, so callers check length and range first.
std::uint16_t vnetLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::int32_t vnetLe32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more shifted as
  // int would reach the sign bit.
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                   std::uint32_t(p[3]) << 24);
}

void vnetPutLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void vnetPutLe32(std::uint8_t* p, std::int32_t v) {
  // Shifting the unsigned form keeps negative values exact: -2 is written as FE FF FF FF.
  std::uint32_t u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t vnetRoomMemberLimit(const vnetRoomSettings& room) { return vnetLe32(room.bytes + 44); }

void vnetWriteHello(const vnetHelloOption& hello, std::uint8_t out[kVnetHelloBytes]) {
  std::memset(out, 0, kVnetHelloBytes);
  std::memcpy(out, hello.nickname, sizeof hello.nickname);
  std::memcpy(out + 128, hello.room.bytes, kVnetRoomBytes);
  out[176] = hello.marker;
  out[177] = hello.decided;
}

void vnetWriteRefusal(std::uint8_t out[kVnetHelloBytes]) {
  // Nickname and room stay zero, yet the full hello size is sent because OurOption rejects
  // anything shorter.
  std::memset(out, 0, kVnetHelloBytes);
  out[176] = 1;
  out[177] = 1;
}

void vnetWriteMemberList(const vnetMemberList& list, std::uint8_t out[kVnetListBytes]) {
  // All address places are written whatever the count, so the record has one size: 16 * 6 = 96
  // bytes, then the count at 96.
  for (int i = 0; i < kVnetMaxMembers; ++i) std::memcpy(out + 6 * i, list.mac[i], 6);
  out[96] = static_cast<std::uint8_t>(list.count);
}

void vnetReadMemberList(const std::uint8_t in[kVnetListBytes], vnetMemberList* list) {
  for (int i = 0; i < kVnetMaxMembers; ++i) std::memcpy(list->mac[i], in + 6 * i, 6);
  // Taken over unchecked; ReceiveMemberList calls ListFits on the same bytes beforehand.
  list->count = static_cast<std::int8_t>(in[96]);
}

void vnetWriteSlot(const vnetMemberSlot& slot, std::uint8_t out[kVnetSlotBytes]) {
  // Entries are 5 bytes each and must end before the sequence at byte 30; entry 5 fills bytes 25
  // to 29.
  for (int e = 0; e < kVnetHistory; ++e) std::memcpy(out + 5 * e, slot.entry[e], 5);
  out[30] = slot.sequence;
  out[31] = static_cast<std::uint8_t>(slot.index);
}

void vnetReadSlot(const std::uint8_t in[kVnetSlotBytes], vnetMemberSlot* slot) {
  for (int e = 0; e < kVnetHistory; ++e) std::memcpy(slot->entry[e], in + 5 * e, 5);
  slot->sequence = in[30];
  slot->index = static_cast<std::int8_t>(in[31]);
}

void vnetWriteSlotPacket(const vnetMemberSlot& slot, std::uint8_t out[kVnetPacketBytes]) {
  std::memset(out, 0, kVnetPacketBytes);
  vnetPutLe16(out, kVnetPacketSlot);
  vnetWriteSlot(slot, out + 2);
}

void vnetWriteBlockPacket(int index, const std::uint8_t* block, int size, std::uint8_t out[kVnetPacketBytes]) {
  std::memset(out, 0, kVnetPacketBytes);
  vnetPutLe16(out, kVnetPacketBlock);
  vnetPutLe16(out + 2, static_cast<std::uint16_t>(index));
  // A longer block is cut to kVnetBlockBytes; a null block or a size of 0 or less sends zeros.
  if (block && size > 0) std::memcpy(out + 4, block, size > kVnetBlockBytes ? kVnetBlockBytes : size);
}

void vnetWriteKeepAlive(std::uint8_t out[kVnetPacketBytes]) {
  std::memset(out, 0, kVnetPacketBytes);
  vnetPutLe16(out, kVnetPacketKeepAlive);
}

bool vnetPacketValid(const std::uint8_t* packet, int length) {
  // Checked first, so that the type bytes are known to be there. The slot or block contents are
  // not examined.
  if (length != kVnetPacketBytes) return false;
  std::uint16_t type = vnetLe16(packet);
  return type == kVnetPacketSlot || type == kVnetPacketBlock || type == kVnetPacketKeepAlive;
}

// Second byte: bit 0 word bit 10, bit 1 bit 11, bit 2 bit 8, bit 3 bit 9, bits 4-7 bits 12-15.
void vnetPackButtons(std::uint32_t word, std::uint8_t out[2]) {
  // The low byte goes unchanged and bits above 15 are lost. Word 0x1200 has bits 9 and 12 set,
  // which become bits 3 and 4, so the second byte is 0x18.
  out[0] = static_cast<std::uint8_t>(word);
  out[1] = static_cast<std::uint8_t>((word >> 10 & 1) | (word >> 11 & 1) << 1 | (word >> 8 & 1) << 2 |
                                     (word >> 9 & 1) << 3 | (word >> 12 & 0xF) << 4);
}

namespace {
std::uint32_t Unpack(const std::uint8_t in[2]) {
  std::uint32_t b = in[1];
  // Exact inverse for 16-bit words: a second byte of 0x18 gives 0x1200 again.
  return in[0] | (b & 1) << 10 | (b >> 1 & 1) << 11 | (b >> 2 & 1) << 8 | (b >> 3 & 1) << 9 | (b >> 4) << 12;
}
}  // namespace

// Bits 1 and 2 are masked out here, and bit 3 as well for pressed: a low byte of 0x0F yields 0x9
// held but 0x1 pressed.
std::uint32_t vnetUnpackHeld(const std::uint8_t in[2]) { return Unpack(in) & ~0x6u; }
std::uint32_t vnetUnpackPressed(const std::uint8_t in[2]) { return Unpack(in) & ~0xEu; }

void vnetGameModeGroupName(const std::uint8_t* a, const std::uint8_t* b, char out[8]) {
  static const std::uint8_t kZero[6] = {};
  char ta[18] = {}, tb[18] = {};
  sceNetEtherNtostr(a ? a : kZero, ta);
  sceNetEtherNtostr(b ? b : kZero, tb);
  static const int kPositions[7] = {6, 7, 9, 12, 13, 15, 16};
  for (int j = 0; j < 7; ++j) {
    int p = kPositions[j];
    // Averaging character codes gives the same name whichever address comes first, so both
    // consoles arrive at it independently. For example '1' (49) and '4' (52) give 101 / 2 = 50,
    // '2'. The positions skip the colons of the address text.
    out[j] = static_cast<char>((static_cast<unsigned char>(ta[p]) + static_cast<unsigned char>(tb[p])) / 2);
  }
  out[7] = 0;
}
