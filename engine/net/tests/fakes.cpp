// The wrapped platform calls of the in-process tests (see fakes.h).
#include "engine/net/tests/fakes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/net/net.h"

namespace vnettest {

// Replaces platform calls with functions that share one process-wide record. A test fills the
// record with members, readable stations and queued datagrams, runs the layer, then reads back
// what the layer sent, selected, cancelled or displayed. The linker's --wrap option routes each
// call to its __wrap_ function by mangled name, so those functions sit in extern "C" to keep their
// names from being mangled again.
Mac MacOf(int console) { return {0x02, 0x00, 0x7f, 0x00, 0x00, static_cast<std::uint8_t>(console)}; }

Fakes& fakes() {
  static Fakes f;
  return f;
}

void ResetFakes() { fakes() = Fakes(); }

namespace {
// Reads six bytes at mac, the length of the addresses MacOf builds.
bool Present(const std::uint8_t* mac) {
  for (const Mac& m : fakes().present)
    if (std::equal(m.begin(), m.end(), mac)) return true;
  return false;
}
}  // namespace

}  // namespace vnettest

using vnettest::fakes;

extern "C" {

int __wrap__Z27sceNetAdhocctlGetNameByAddrPKhPc(const std::uint8_t* mac, char* nickname) {
  if (!vnettest::Present(mac)) return static_cast<int>(0x80410b0a);
  std::memset(nickname, 0, 128);
  // The last address byte becomes the number, so MacOf(3) reads back as "console3".
  std::snprintf(nickname, 128, "console%d", mac[5]);
  return 0;
}

int __wrap__Z29sceNetAdhocMatchingGetMembersiPiP25SceNetAdhocMatchingMember(int, int* length,
                                                                           SceNetAdhocMatchingMember* list) {
  int n = static_cast<int>(fakes().matchingMembers.size());
  // A null list is the size query: two members answer 24, at 12 bytes each.
  if (!list) {
    *length = n * 12;
    return 0;
  }
  // Only whole entries are filled, so a length of 30 admits two members and is then set to 24.
  n = std::min(n, *length / 12);
  for (int i = 0; i < n; ++i) {
    list[i] = {};
    std::memcpy(list[i].mac, fakes().matchingMembers[static_cast<std::size_t>(i)].data(), 6);
  }
  *length = n * 12;
  return 0;
}

int __wrap__Z31sceNetAdhocMatchingSelectTargetiPKhiPKv(int, const std::uint8_t* mac, int, const void*) {
  fakes().selected.emplace_back(mac, mac + 6);
  return 0;
}

int __wrap__Z31sceNetAdhocMatchingCancelTargetiPKh(int, const std::uint8_t* mac) {
  fakes().cancelled.emplace_back(mac, mac + 6);
  return 0;
}

int __wrap__Z38sceNetAdhocMatchingCancelTargetWithOptiPKhiPKv(int, const std::uint8_t* mac, int length,
                                                                const void* option) {
  fakes().cancelled.emplace_back(mac, mac + 6);
  const auto* bytes = static_cast<const std::uint8_t*>(option);
  fakes().cancelOptions.emplace_back(bytes, bytes + length);
  return 0;
}

int __wrap__Z18sceNetAdhocPdpRecviPhPtPvPiji(int, std::uint8_t* mac, std::uint16_t* port, void* data, int* length,
                                               unsigned, int) {
  // An empty queue returns an error at once instead of blocking, whatever timeout was passed.
  if (fakes().listDatagrams.empty()) return static_cast<int>(0x80410709);
  vnettest::Datagram d = fakes().listDatagrams.front();
  fakes().listDatagrams.pop_front();
  std::memcpy(mac, d.from.data(), 6);
  *port = d.port;
  // A datagram longer than the buffer is cut to fit, and its tail is lost because the entry has
  // already left the queue.
  int n = std::min(*length, static_cast<int>(d.bytes.size()));
  if (n > 0) std::memcpy(data, d.bytes.data(), static_cast<std::size_t>(n));
  *length = n;
  return 0;
}

int __wrap__Z23sceNetAdhocMatchingStopi(int) { return 0; }
int __wrap__Z25sceNetAdhocMatchingDeletei(int) { return 0; }

int __wrap__Z18sceNetAdhocPdpSendiPKhtPKvjji(int, const std::uint8_t* mac, std::uint16_t port, const void* data,
                                             unsigned length, unsigned, int) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The bytes are copied, so a test can inspect them after the sender reuses its buffer.
  fakes().sent.push_back({vnettest::Mac(mac, mac + 6), port, std::vector<std::uint8_t>(bytes, bytes + length)});
  return 0;
}

void __wrap__Z16vlibDebugPrintAtiijPKcz(int, int, std::uint32_t, const char* format, ...) {
  char line[128];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  fakes().debugLines.push_back(line);
}

int __real__Z28sceUtilityMsgDialogInitStartP24SceUtilityMsgDialogParam(SceUtilityMsgDialogParam* params);
int __wrap__Z28sceUtilityMsgDialogInitStartP24SceUtilityMsgDialogParam(SceUtilityMsgDialogParam* params) {
  // Recorded before the refusal check, so a refused dialog still appears in the list.
  fakes().dialogs.push_back(*params);
  if (fakes().dialogsRefused) return -1;
  return __real__Z28sceUtilityMsgDialogInitStartP24SceUtilityMsgDialogParam(params);
}

}  // extern "C"
