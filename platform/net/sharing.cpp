// Game sharing on the host: the sending console's game-sharing dialog hands the package file to
// every other station of its group, piece by piece, each piece acknowledged before the next; the
// receiving station keeps the pieces in order and stores the whole package in its Memory Stick
// folder, as "ms0:/PSP/GAME/SHARED/<file name>".
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/io/io.h"
#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"
#include "platform/net/net.h"
#include "platform/net/station.h"

namespace platform::net {
namespace {

// A data body is at most 1 + 4 + 4 + 4 + 2 bytes of fields, 64 of name and 1024 of piece, 1103
// bytes, which fits the 1120-byte buffer in sharingSend.
constexpr size_t kPiece = 1024;
constexpr uint32_t kMaxPackage = 32u << 20;
constexpr int64_t kAckWaitUs = 100000;
// With waits of up to 100 ms each, a piece that gets no answer is given up after about 5 seconds.
constexpr int kTries = 50;
constexpr const char* kFolder = "ms0:/PSP/GAME/SHARED";

enum : uint8_t { kData = 1, kAck = 2 };

struct Incoming {
  // The id stays 0 until the first piece arrives; a sender's first transfer is numbered 1, so that
  // piece differs and sets up the entry.
  uint32_t id = 0, size = 0;
  std::string name;
  std::vector<uint8_t> data;
};

struct Sharing {
  std::map<int, Incoming> incoming;  // by sending console
  std::map<int, uint32_t> acked;     // sender side: bytes each receiver has confirmed
  uint32_t transfer = 0;
};

Sharing& sh() {
  static Sharing* s = new Sharing;
  return *s;
}

// sharingSend sleeps here between tries, and sharingReceive wakes it when an acknowledgement of
// the current transfer comes in.
kernel::WaitQueue& ackWait() {
  static kernel::WaitQueue* q = new kernel::WaitQueue;
  return *q;
}

// A file name without folders or odd characters, so that a peer cannot place it elsewhere.
bool safeName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

// received is a running total from the start of the package, not the size of one piece.
void sendAck(const uint8_t* mac, uint32_t id, uint32_t received) {
  uint8_t body[9];
  Writer w(body, sizeof body);
  w.u8(kAck), w.u32(id), w.u32(received);
  sendFrom(0, Kind::Share, mac, 0, body, w.size());
}

// Folders are made from the outermost inwards, and their results are ignored because they may
// already exist. A file of the same name is replaced.
void store(const Incoming& in) {
  sceIoMkdir("ms0:/PSP", 0777);
  sceIoMkdir("ms0:/PSP/GAME", 0777);
  sceIoMkdir(kFolder, 0777);
  std::string path = std::string(kFolder) + "/" + in.name;
  SceUID fd = sceIoOpen(path.c_str(), SCE_O_WRONLY | SCE_O_CREAT | SCE_O_TRUNC, 0666);
  // A failed open leaves its negative code in written, so the comparison in the log line reports
  // it too.
  int written = fd >= 0 ? sceIoWrite(fd, in.data.data(), SceSize(in.data.size())) : fd;
  if (fd >= 0) sceIoClose(fd);
  logf("net: received the shared package %s (%u bytes)%s", path.c_str(), in.size,
       written == int(in.size) ? "" : ", but could not store it");
}

void onData(const Header& h, Reader& r) {
  uint32_t id = r.u32(), size = r.u32(), offset = r.u32();
  uint16_t nameLen = r.u16();
  if (!r.ok() || nameLen > 64 || size > kMaxPackage) return;
  std::string name(nameLen, '\0');
  r.bytes(name.data(), nameLen);
  if (!r.ok() || !safeName(name)) return;
  size_t len = r.left();
  Incoming& in = sh().incoming[consoleOfMac(h.mac)];
  // A new id from the same console discards whatever was held of its earlier transfer.
  if (in.id != id) in = Incoming{id, size, name, {}};
  if (in.size != size || in.name != name) return;
  // Only the next piece in order is taken; a repeated one is acknowledged again.
  if (offset == in.data.size() && len <= size - in.data.size() && (len > 0 || size == 0)) {
    // The length check above keeps data from growing past size, so the subtraction there cannot
    // wrap.
    in.data.insert(in.data.end(), r.rest(), r.rest() + len);
    if (in.data.size() == size) store(in);
  }
  // With 1024 bytes held, a repeat of offset 0 adds nothing but is answered with 1024 again, which
  // frees a sender whose acknowledgement was lost.
  sendAck(h.mac, id, uint32_t(in.data.size()));
}

// Reading stops once the data passes kMaxPackage, and the file is then refused. The name is what
// follows the last slash or colon: "ms0:/A/B.PBP" gives "B.PBP".
bool readFile(const char* path, std::vector<uint8_t>* data, std::string* name) {
  SceUID fd = sceIoOpen(path, SCE_O_RDONLY, 0);
  if (fd < 0) return false;
  uint8_t buf[4096];
  for (int n; (n = sceIoRead(fd, buf, sizeof buf)) > 0 && data->size() <= kMaxPackage;) data->insert(data->end(), buf, buf + n);
  sceIoClose(fd);
  std::string p = path;
  *name = p.substr(p.find_last_of("/:") + 1);
  return data->size() <= kMaxPackage && safeName(*name);
}

}  // namespace

void sharingReceive(const Header& h, const uint8_t* body, size_t len) {
  Reader r(body, len);
  uint8_t type = r.u8();
  if (type == kData) return onData(h, r);
  uint32_t id = r.u32(), received = r.u32();
  if (type != kAck || !r.ok() || id != sh().transfer) return;
  uint32_t& acked = sh().acked[consoleOfMac(h.mac)];
  // Acknowledgements can arrive late or out of order, so the total only ever rises.
  acked = std::max(acked, received);
  ackWait().wakeAll();
}

// Blocks until every receiver has confirmed all bytes. Receivers are served one after another, and
// the first to time out ends the whole call, leaving later ones without the package.
int sharingSend(const char* path) {
  std::vector<uint8_t> data;
  std::string name;
  if (!path || !readFile(path, &data, &name) || data.empty()) return sce::net::kErrorInvalidArg;
  if (!connected()) return sce::net::kErrorNotConnected;
  std::vector<int> receivers = stationsInGroup();
  if (receivers.empty()) return sce::net::kErrorTimeout;
  uint32_t id = ++sh().transfer;
  sh().acked.clear();
  auto ackedBy = [](int console) {
    auto it = sh().acked.find(console);
    return it == sh().acked.end() ? 0u : it->second;
  };
  for (int console : receivers) {
    uint8_t mac[6];
    macOfConsole(console, mac);
    for (uint32_t offset = 0; offset < data.size();) {
      // A 2500-byte package goes out as 0 to 1024, 1024 to 2048 and 2048 to 2500, each waiting for
      // a total of at least its end.
      uint32_t end = uint32_t(std::min(data.size(), offset + kPiece));
      uint8_t body[32 + 64 + kPiece];
      Writer w(body, sizeof body);
      w.u8(kData), w.u32(id), w.u32(uint32_t(data.size())), w.u32(offset), w.u16(uint16_t(name.size()));
      w.bytes(name.data(), name.size());
      w.bytes(data.data() + offset, end - offset);
      for (int tries = 0; ackedBy(console) < end; ++tries) {
        if (tries == kTries || !connected()) return sce::net::kErrorTimeout;
        sendFrom(0, Kind::Share, mac, 0, body, w.size());
        ackWait().wait([&] { return ackedBy(console) >= end; }, kAckWaitUs);
      }
      offset = end;
    }
  }
  logf("net: shared %s (%zu bytes) with %zu console(s)", name.c_str(), data.size(), receivers.size());
  return 0;
}

}  // namespace platform::net
