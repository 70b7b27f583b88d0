// What other consoles send the room screens, as any bytes: the host entries the search lists and
// the member count, member table and member blocks the lobby takes in, with pads pressed through
// its grid, kick window and buttons. Every listed room must hold words the screens can index and
// draw, every name must end within its record, and the lobby's counts must stay within a room.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/room/kra_menuentry.h"
#include "games/krakel/room/room_intake.h"

fwnettest::FakePort* fwnettest::FakePort::last = nullptr;

namespace {

// The bytes handed out in order; zeros once they run out.
struct Feed {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  void Fill(void* out, std::size_t n) {
    auto* o = static_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < n; ++i) o[i] = at < size ? data[at++] : 0;
  }
  std::uint8_t Byte() {
    std::uint8_t b;
    Fill(&b, 1);
    return b;
  }
};

class Partner : public fwnettest::FakePort {
 public:
  std::uint8_t* MemberBlock(int n) override { return n >= 0 && n < kRoomMaxMembers ? member[n] : nullptr; }
  std::uint8_t member[kRoomMaxMembers][kVnetBlockBytes] = {};
};

void Check(bool ok) {
  if (!ok) std::abort();
}

void List(Feed& feed) {
  vnetHostEntry entries[kVnetMaxMembers];
  for (vnetHostEntry& e : entries) {
    feed.Fill(e.mac, sizeof e.mac);
    feed.Fill(e.room.bytes, sizeof e.room.bytes);
    e.used = feed.Byte() & 1;
  }
  RoomRow rows[kRoomListRows];
  const int count = RoomListBuild(entries, feed.Byte(), rows);
  Check(count >= 0 && count <= kRoomListRows);
  for (int r = 0; r < count; ++r) {
    Check(rows[r].ante >= 0 && rows[r].ante <= kRoomMaxAnte);
    Check(rows[r].limit >= 2 && rows[r].limit <= kRoomMaxMembers);
    Check(rows[r].members >= 1 && rows[r].members <= rows[r].limit);
    Check(std::strlen(rows[r].name) <= std::size_t(kRoomNameBytes));
  }
}

void Lobby(Feed& feed) {
  // A host opens its room in Init; a client arrives with the link its search opened.
  vnetNewPort = [] { return static_cast<vnetPort*>(new Partner); };
  const int role = feed.Byte() & 1;
  if (role == 0) RoomLinkStart(false, 0);
  kra_menuEntry lobby;
  lobby.Init(nullptr, feed.Byte() % (kRoomMaxAnte + 1), role, nullptr, nullptr);
  auto* partner = static_cast<Partner*>(gRoomPort);
  for (int frame = 0; frame < 64 && feed.at < feed.size; ++frame) {
    partner->memberCount = std::int8_t(feed.Byte());
    partner->myIndex = std::int8_t(feed.Byte());
    feed.Fill(partner->member, sizeof partner->member);
    feed.Fill(partner->members, sizeof partner->members);
    partner->joined = feed.Byte() & 1, partner->kicked = feed.Byte() & 1, partner->inGame = feed.Byte() & 1;
    const std::uint32_t pad = std::uint32_t(feed.Byte()) << 4 | std::uint32_t(feed.Byte() & 0x60) << 8;
    lobby.Update(pad, pad, 2);
    char shown[kRoomMaxMembers][kRoomShownBytes];
    lobby.CellNames(shown);
    Check(lobby.m_MemberNum >= 0 && lobby.m_MemberNum <= kRoomMaxMembers);
    for (int i = 0; i < lobby.m_MemberNum; ++i) Check(std::strlen(shown[i]) <= std::size_t(kRoomNameBytes + 2));
    Check(lobby.GetMemberNum() >= 0 && lobby.GetMemberNum() <= kRoomMaxMembers);
  }
  lobby.Term();
  RoomLinkEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InitializeGameData();
  Feed feed{data, size};
  List(feed);
  Lobby(feed);
  return 0;
}
