// What other consoles send the room screens, as any bytes: the host entries the search lists (once
// through the list building, then frame by frame through the search screen with pads pressed)
// and the member count, member table and member blocks the lobby takes in, with pads pressed
// through its grid, kick window and buttons. Every listed room must hold words the screens can
// index and draw, the cursor must stay on a listed row, every name must end within its record,
// the lobby's counts must stay within a room, and a kick must name a member the table holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/room/kra_menuentry.h"
#include "games/krakel/room/kra_menusearch.h"
#include "games/krakel/room/room_intake.h"
#include "games/krakel/menu/glyph_text.h"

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

void Check(bool ok) {
  if (!ok) std::abort();
}

class Partner : public fwnettest::FakePort {
 public:
  std::uint8_t* MemberBlock(int n) override { return n >= 0 && n < kRoomMaxMembers ? member[n] : nullptr; }
  int Kick(const std::uint8_t* mac) override {
    bool held = false;
    for (const vnetMemberName& m : members) held = held || (m.used && std::memcmp(m.mac, mac, 6) == 0);
    Check(held);
    return FakePort::Kick(mac);
  }
  std::uint8_t member[kRoomMaxMembers][kVnetBlockBytes] = {};
};

// Host entries of any bytes.
void FillRooms(Feed& feed, vnetHostEntry entries[kVnetMaxMembers]) {
  for (int i = 0; i < kVnetMaxMembers; ++i) {
    vnetHostEntry& e = entries[i];
    feed.Fill(e.mac, sizeof e.mac);
    feed.Fill(e.room.bytes, sizeof e.room.bytes);
    e.used = feed.Byte() & 1;
  }
}

// Up, down, left, right, circle and cross from one byte.
std::uint32_t Pad(std::uint8_t b) { return std::uint32_t(b & 0xF0) | std::uint32_t(b & 0x06) << 12; }

void List(Feed& feed) {
  vnetHostEntry entries[kVnetMaxMembers];
  FillRooms(feed, entries);
  RoomRow rows[kRoomListRows];
  const int count = RoomListBuild(entries, feed.Byte(), rows);
  Check(count >= 0 && count <= kRoomListRows);
  for (int r = 0; r < count; ++r) {
    Check(rows[r].ante >= 0 && rows[r].ante <= kRoomMaxAnte);
    Check(rows[r].limit >= 2 && rows[r].limit <= kRoomMaxMembers);
    Check(rows[r].members >= 1 && rows[r].members <= rows[r].limit);
    Check(std::strlen(rows[r].name) <= std::size_t(kRoomNameBytes));
    RoomGlyphText(nullptr, nullptr, rows[r].name, 0, 0, kRoomNameBytes);
  }
}

void Search(Feed& feed) {
  vnetNewPort = [] { return static_cast<vnetPort*>(new Partner); };
  kra_menuSearch search;
  search.Init(nullptr, 0, nullptr, nullptr);
  auto* partner = static_cast<Partner*>(gRoomPort);
  const int frames = feed.Byte() % 64;
  for (int frame = 0; frame < frames && !search.m_Done; ++frame) {
    if (feed.Byte() & 1) FillRooms(feed, partner->rooms);
    partner->roomCount = feed.Byte() % (kVnetMaxMembers + 2);
    partner->selectResult = feed.Byte() & 1 ? -1 : 0;
    const std::uint32_t pad = Pad(feed.Byte());
    search.Update(pad, pad, 2);
    Check(search.m_ListCount >= 0 && search.m_ListCount <= kRoomListRows);
    Check(search.m_Cursor >= 0 && (search.m_Cursor < search.m_ListCount || search.m_Cursor == 0));
    Check(search.GetRoom() >= 0 && search.GetRoom() <= kRoomMaxAnte);
  }
  search.Term();
  RoomLinkEnd();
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
    const std::uint32_t pad = Pad(feed.Byte());
    lobby.Update(pad, pad, 2);
    char shown[kRoomMaxMembers][kRoomShownBytes];
    lobby.CellNames(shown);
    Check(lobby.m_MemberNum >= 0 && lobby.m_MemberNum <= kRoomMaxMembers);
    for (int i = 0; i < lobby.m_MemberNum; ++i) {
      Check(std::strlen(shown[i]) <= std::size_t(kRoomNameBytes + 2));
      RoomGlyphText(nullptr, nullptr, shown[i], 0, 0, 8);
    }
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
  Search(feed);
  Lobby(feed);
  return 0;
}
