// The station header that begins every ad-hoc datagram on the host, and the checks a received
// datagram passes before anything reads it: its length, its magic and kind, its group, and its
// sender, which must be the station of the loopback address and UDP port it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::net {

constexpr size_t kHeaderSize = 24;
constexpr size_t kMaxPayload = 4096;  // the largest datagram body a station sends or accepts
constexpr int kMaxConsoles = 16;      // stations 127.0.0.1 to 127.0.0.16

// What a datagram carries.
enum class Kind : uint8_t {
  Beacon = 1,    // presence in the group, with the nickname
  Pdp = 2,       // a PDP datagram
  GameMode = 3,  // a master buffer
  GameStart = 4, // the creator's member list: the game mode is entered
  Matching = 5,  // a matching message
  Share = 6,     // a piece of a shared game package, or its acknowledgement
};

struct Header {
  Kind kind = Kind::Beacon;
  uint16_t srcPort = 0;  // the sender's ad-hoc port
  char group[8] = {};
  uint8_t mac[6] = {};
};

enum class Verdict { Ok, Short, BadMagic, OtherGroup, Forged };
const char* verdictText(Verdict verdict);

// The MAC address of console n (02:00:7F:00:00:nn), and the console of a MAC (-1 when it is not a
// station's).
void macOfConsole(int console, uint8_t* mac);
int consoleOfMac(const uint8_t* mac);
bool isBroadcast(const uint8_t* mac);

void writeHeader(uint8_t* out, const Header& header);
// Checks a datagram received from 127.0.0.x (srcAddress, host order) on UDP port srcUdpPort, for
// a station of group with the given port base; fills header when the verdict is Ok.
Verdict checkHeader(const uint8_t* data, size_t len, const char* group, uint32_t srcAddress, uint16_t srcUdpPort,
                    int portBase, Header* header);

// Bounds-checked little-endian reading of a datagram body.
class Reader {
 public:
  Reader(const uint8_t* data, size_t len) : p_(data), left_(len) {}
  bool bytes(void* out, size_t n) {
    if (n == 0) return true;
    if (n > left_) return ok_ = false;
    std::memcpy(out, p_, n);
    p_ += n, left_ -= n;
    return true;
  }
  uint8_t u8() { uint8_t v = 0; bytes(&v, 1); return v; }
  uint16_t u16() { uint8_t b[2] = {}; bytes(b, 2); return uint16_t(b[0] | b[1] << 8); }
  uint32_t u32() { uint8_t b[4] = {}; bytes(b, 4); return uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24); }
  const uint8_t* rest() const { return p_; }
  size_t left() const { return left_; }
  bool ok() const { return ok_; }

 private:
  const uint8_t* p_;
  size_t left_;
  bool ok_ = true;
};

// Little-endian writing into a growing body.
class Writer {
 public:
  explicit Writer(uint8_t* out, size_t cap) : p_(out), cap_(cap) {}
  void bytes(const void* data, size_t n) {
    if (n == 0) return;
    if (n > cap_ - len_) { ok_ = false; return; }
    std::memcpy(p_ + len_, data, n);
    len_ += n;
  }
  void u8(uint8_t v) { bytes(&v, 1); }
  void u16(uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; bytes(b, 2); }
  void u32(uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; bytes(b, 4); }
  size_t size() const { return len_; }
  bool ok() const { return ok_; }

 private:
  uint8_t* p_;
  size_t cap_;
  size_t len_ = 0;
  bool ok_ = true;
};

}  // namespace platform::net
