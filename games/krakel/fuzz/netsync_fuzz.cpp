// The member blocks other consoles send the versus screens, as any bytes: the member count, the
// local member, absent blocks and the room's ante word, then frame by frame a pad and a changed
// block byte, through the wager screen and the versus character select; then the versus result's
// reading of the blocks. Every count must stay within a room, every cursor on the screen's
// cells, every published byte a value the other consoles can read (a kind, a character or
// empty), a decided wager must reach the room's level, the wager must never touch the game
// data's stock, names must end within their records and the cups stay at 15.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuchavs.h"
#include "games/krakel/menu/kra_menuresult.h"
#include "games/krakel/menu/kra_menusetante.h"

fwnettest::FakePort* fwnettest::FakePort::last = nullptr;

namespace {

constexpr int kFrames = 400;  // frames of each screen at most
constexpr int kResultPasses = 8;  // the result's wait passes before the loop is told to end

// The bytes handed out in order; zeros once they run out.
struct Feed {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  bool Empty() const { return at >= size; }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

class Partner : public fwnettest::FakePort {
 public:
  std::uint8_t* MemberBlock(int n) override {
    return n >= 0 && n < kRoomMaxMembers && n < memberCount && !(absent >> n & 1) ? member[n] : nullptr;
  }
  std::uint8_t member[kRoomMaxMembers][kVnetBlockBytes] = {};
  int absent = 0;  // bit per member
};

Partner* gPartner = nullptr;
int gPasses = 0;

// A frame's pad (held and pressed alike) and one block byte of another console changed.
std::uint32_t FrameInput(Feed& feed) {
  const std::uint8_t b = feed.Byte();
  const std::uint8_t at = feed.Byte(), value = feed.Byte();
  constexpr std::uint32_t kButtons[8] = {kMenuPadUp, kMenuPadDown, kMenuPadLeft, kMenuPadRight,
                                         kMenuPadCircle, kMenuPadCross, kMenuPadL, 0};
  std::uint32_t pad = 0;
  for (int i = 0; i < 8; ++i) pad |= b >> i & 1 ? kButtons[i] : 0;
  gPartner->member[at % kRoomMaxMembers][at / kRoomMaxMembers % kVnetBlockBytes] = value;
  return pad;
}

// `sent` the wager and ready byte the screen held before the frame: what its block carries now.
void CheckWager(const kra_menuSetAnte& s, const std::int8_t stockBefore[kAnteKinds], const std::uint8_t sent[4]) {
  Check(s.m_MemberNum >= 0 && s.m_MemberNum <= kRoomMaxMembers);
  Check(s.m_Cursor >= 0 && s.m_Cursor < kAnteKinds);
  Check(s.m_AnteNum >= 0 && s.m_AnteNum <= kAnteSlots && s.m_AnteListNum == s.m_AnteNum);
  for (int i = 0; i < kAnteSlots; ++i)
    Check(i < s.m_AnteNum ? s.m_AnteKind[i] < kAnteKinds : s.m_AnteKind[i] == kAnteEmpty);
  for (int kind = 0; kind < kAnteKinds; ++kind) Check(s.m_Stock[kind] >= 0 && s.m_Stock[kind] <= kAnteStockMax);
  Check(s.m_Draw <= kRoomMaxMembers);
  Check(s.Ranks() < s.m_Need + 3);
  if (s.m_Phase == 2 && s.IsDecide()) Check(s.Ranks() >= s.m_Need);
  Check(std::memcmp(stockBefore, gGameData.partStock, kAnteKinds) == 0);
  const std::uint8_t* own = gPartner->MemberBlock(gPartner->myIndex);
  if (own != nullptr) Check(std::memcmp(own + 22, sent, kAnteSlots) == 0 && own[2] == sent[3]);
}

void RunWager(Feed& feed, int ante) {
  std::int8_t before[kAnteKinds];
  std::memcpy(before, gGameData.partStock, sizeof before);
  kra_menuSetAnte s;
  s.Init(nullptr, ante);
  for (int f = 0; f < kFrames && !s.m_Done && !feed.Empty(); ++f) {
    const std::uint32_t pad = FrameInput(feed);
    const std::uint8_t sent[4] = {s.m_AnteKind[0], s.m_AnteKind[1], s.m_AnteKind[2], s.m_MyReady};
    s.Update(pad, pad, 2);
    CheckWager(s, before, sent);
  }
  s.Term();
}

void RunLineup(Feed& feed) {
  kra_menuChaVs s;
  s.Init(nullptr);
  for (int f = 0; f < kFrames && !s.m_Done && !feed.Empty(); ++f) {
    const std::uint32_t pad = FrameInput(feed);
    s.Update(pad, pad, 2);
    Check(s.m_MemberCount >= 0 && s.m_MemberCount <= kRoomMaxMembers);
    Check(s.m_Column >= 0 && s.m_Column < kChaVsColumns && s.m_Row >= 0 && s.m_Row < kChaVsRows);
    Check(s.Picks() >= 0 && s.Picks() <= kChaVsPicks);
    for (std::uint8_t b : s.m_LineupBytes) Check(b < 10 || b == 0xFF);
  }
  s.Term();
}

void RunResult(Feed& feed) {
  gPasses = 0;
  kra_menuResult s;
  s.Init(nullptr, feed.Byte() & 1, std::int8_t(feed.Byte()), std::int8_t(feed.Byte()), nullptr, nullptr);
  Check(s.m_CupNum >= 0 && s.m_CupNum <= kResultMaxCups);
  Check(s.m_MemberNum >= 0 && s.m_MemberNum <= kRoomMaxMembers);
  for (int m = 0; m < kRoomMaxMembers; ++m) {
    Check(std::memchr(s.m_Name[m], 0, kRoomNameBytes + 1) != nullptr);
    for (int c = 0; c < kResultColumns; ++c) {
      const int chara = ResultIconChara(s.m_Chara[m][c]);
      Check(chara >= -1 && chara < 10);
      const float shade = ResultIconShade(s.m_Wins[m][c], m, c, s.m_Winner, s.m_BattleCol, s.m_Blink);
      Check(shade >= 0.0f && shade <= 1.0f);
    }
  }
  for (int f = 0; f < kResultShowFrames + 10 && !s.m_Done; ++f) s.Update(0, 0, 2);
  s.Term();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  Feed feed{data, size};
  Partner port;
  gPartner = &port;
  gRoomPort = &port;
  port.blockSize = kVnetBlockBytes;
  port.memberCount = std::int8_t(feed.Byte());
  port.myIndex = feed.Byte() % (kRoomMaxMembers + 1);
  port.absent = feed.Byte();
  const int ante = std::int8_t(feed.Byte());
  for (auto& block : port.member)
    for (std::uint8_t& b : block) b = feed.Byte();
  gMenuServices.frame = [](kra_menu&) {};
  gMenuServices.loopExit = [] { return ++gPasses > kResultPasses ? 1 : 0; };
  InitializeGameData();
  for (int kind = 0; kind < kGameDataPartKinds; ++kind) gGameData.partStock[kind] = std::int8_t(kind % 9);
  for (int i = 0; i < kGameDataHeroes * kGameDataSlots; ++i) gGameData.equipped[i] = std::int8_t(i * 3 % 41);
  RunWager(feed, ante);
  RunLineup(feed);
  RunResult(feed);
  gRoomPort = nullptr;
  return 0;
}
