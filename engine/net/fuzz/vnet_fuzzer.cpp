// Peers' bytes through the layer's intake with one console in process: frame datagrams into the
// receive ring and ReceivePackets, options through the matching handlers and Update_Matching, and
// member-list datagrams through the client's wait. The platform's matching queries, PDP calls and
// message dialog are the test fakes (the dialog refuses to start, so a failed wait returns).
//
// Input: byte 0 the data-block size (mod 33), byte 1 role (bit 0) and state (bits 1-2: 2, 4, 6, 7),
// byte 2 the member count (mod 6); then records [kind][console][length][bytes], kind mod 4:
// 0 a frame datagram, 1 a client matching event (first byte the event), 2 a host matching event,
// 3 a member-list datagram; each record is followed by one step of the current state.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/net/tests/fakes.h"
#include "engine/net/vnet.h"

namespace {

void NoWait() {}

void Step(vlib::vnet& v) {
  switch (v.state) {
    case 2: v.Update_Matching(); break;
    case 4:
    case 5: v.ShareMemberList(); break;
    case 6: v.InGameUpdate(); break;
    case 7: v.EndedUpdate(); break;
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  vnettest::ResetFakes();
  vnettest::fakes().dialogsRefused = true;
  for (vnetFoundHost& f : vnetShared.found) f.flag = 0;
  for (vnetJoinRequest& j : vnetShared.joins) j.kind = 0;
  for (vnetLeaveNotice& l : vnetShared.leaves) l.used = 0;
  for (vnetRecvEntry& e : vnetShared.ring) e.used = 0;
  vnetShared.lastError = 0;

  vlib::vnet v;
  v.frameWait = NoWait;
  v.dialogFrame = NoWait;
  v.connectWait = NoWait;
  v.AllocBuffers(data[0] % 33);
  v.role = data[1] & 1;
  static const int kStates[4] = {2, 4, 6, 7};
  v.state = kStates[(data[1] >> 1) & 3];
  v.matchingId = 1;
  v.socketList = v.socketFrame = 3;
  int count = data[2] % 6;
  vnetMemberRecord records[5] = {};
  v.SetMemberRecords(records, 5);
  for (int i = 0; i < count; ++i) {
    vnettest::Mac mac = vnettest::MacOf(i + 1);
    vnettest::fakes().matchingMembers.push_back(mac);
    vnettest::fakes().present.push_back(mac);
    for (int b = 0; b < 6; ++b) v.memberList.mac[i][b] = mac[static_cast<std::size_t>(b)];
  }
  if (v.state >= 6) v.memberList.count = static_cast<std::int8_t>(count);

  for (std::size_t at = 3; at + 3 <= size && v.state != 8;) {
    int kind = data[at] % 4;
    vnettest::Mac mac = vnettest::MacOf(data[at + 1] % 8);
    std::size_t length = data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    std::vector<std::uint8_t> bytes(data + at, data + at + length);
    at += length;
    int n = static_cast<int>(bytes.size());
    switch (kind) {
      case 0: vnetRingStore(mac.data(), bytes.data(), n); break;
      case 1:
      case 2: {
        int event = n > 0 ? bytes[0] % 11 : 0;
        std::vector<std::uint8_t> option(bytes.begin() + (n > 0 ? 1 : 0), bytes.end());
        auto handler = kind == 1 ? vnetClientHandler : vnetHostHandler;
        handler(1, event, mac.data(), static_cast<int>(option.size()), option.empty() ? nullptr : option.data());
        break;
      }
      default: vnettest::fakes().listDatagrams.push_back({mac, kVnetListPort, bytes}); break;
    }
    Step(v);
  }
  vnetShared.ownSlot = nullptr;
  vnetShared.ownBlock = nullptr;
  return 0;
}
