// The wager screen without a world, over a scripted partner port that holds five member blocks:
// the wagerable stock, the draw byte over every value, the picks up to the room's level and the
// bytes they publish, the decide box, the all-ready latch with a member withdrawing or dropping
// out, crafted blocks from other consoles, and where the screen's end leads.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/system/vlibdebug.h"
#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuante.h"
#include "games/krakel/menu/kra_menubattle.h"
#include "games/krakel/menu/kra_menusetante.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

constexpr std::uint32_t kUp = kMenuPadUp, kDown = kMenuPadDown, kLeft = kMenuPadLeft, kRight = kMenuPadRight,
                        kCircle = kMenuPadCircle, kCross = kMenuPadCross;

// Kinds by rank (the representative part's): 0 rank 1, 1 rank 2, 9 rank 3.
constexpr int kRank1 = 0, kRank2 = 1, kRank3 = 9;

class WagerPort : public fwnettest::FakePort {
 public:
  std::uint8_t* MemberBlock(int n) override {
    return n >= 0 && n < 5 && n < memberCount && !absent[n] ? member[n] : nullptr;
  }
  std::uint8_t member[5][32] = {};
  bool absent[5] = {};
};

TEST(AnteDraw, EveryValueForTwoToFiveMembers) {
  // {members, first r, last r, draw}: below 5 every member loses (n - 1), 5..9 only the winner
  // (n), the rest spread over the members in integer steps of 90 / (n - 1).
  const struct { int n, from, to, draw; } ranges[] = {
      {2, 0, 4, 1},   {2, 5, 9, 2},   {2, 10, 99, 0},
      {3, 0, 4, 2},   {3, 5, 9, 3},   {3, 10, 54, 0},  {3, 55, 99, 1},
      {4, 0, 4, 3},   {4, 5, 9, 4},   {4, 10, 39, 0},  {4, 40, 69, 1},  {4, 70, 99, 2},
      {5, 0, 4, 4},   {5, 5, 9, 5},   {5, 10, 31, 0},  {5, 32, 53, 1},  {5, 54, 75, 2}, {5, 76, 97, 3},
      {5, 98, 99, 4},
  };
  int covered[6] = {};
  for (const auto& c : ranges)
    for (int r = c.from; r <= c.to; ++r) {
      ASSERT_EQ(AnteDrawByte(c.n, r), c.draw) << c.n << " members, r " << r;
      ++covered[c.n];
    }
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(covered[n], 100) << n;
  // A room of one member (or none) would divide by zero: 0.
  for (int r = 0; r < 100; ++r) {
    EXPECT_EQ(AnteDrawByte(1, r), 0);
    EXPECT_EQ(AnteDrawByte(0, r), 0);
  }
}

TEST(AnteNeed, OnlyTheRoomsLevels) {
  const struct { int ante, need; } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {255, 0}};
  for (const auto& c : cases) EXPECT_EQ(AnteNeed(c.ante), c.need) << c.ante;
  EXPECT_EQ(AnteKindPart(0), 5);
  EXPECT_EQ(AnteKindPart(5), 30);
  EXPECT_EQ(AnteKindPart(6), 31);
  EXPECT_EQ(AnteKindPart(15), 40);
  EXPECT_EQ(AnteKindPart(16), 0);
  EXPECT_EQ(AnteKindPart(-1), 0);
}

class SetAnte : public menu_steps::NewGameTest {
 protected:
  void SetUp() override {
    NewGameTest::SetUp();
    for (int kind = 0; kind < kAnteKinds; ++kind) gGameData.partStock[kind] = 1;
    gRoomPort = &port_;
  }
  void TearDown() override { gRoomPort = nullptr; }
  // The screen as member `mine` of `members` in a room of `ante`, its entrance run.
  void Open(int ante, int members = 2, int mine = 0) {
    port_.memberCount = members;
    port_.myIndex = mine;
    s_.Init(nullptr, ante);
    menu_steps::Enter(s_, s_.m_Phase);
  }
  void Tap(std::uint32_t button) { menu_steps::Tap(s_, button); }
  // The list's cursor to `kind` (right only), then circle.
  void Pick(int kind) {
    if (s_.m_Page == 1) Tap(kUp);
    while (s_.m_Cursor != kind) Tap(kRight);
    s_.m_Sound = 0;  // the run loop plays and clears it every frame
    Tap(kCircle);
  }
  void Frames(int n) {
    for (int f = 0; f < n; ++f) s_.Update(0, 0, menu_steps::kFrame);
  }
  const std::uint8_t* Own() const { return port_.member[port_.myIndex]; }
  WagerPort port_;
  kra_menuSetAnte s_;
};

TEST_F(SetAnte, StockCountsWornPartsUpToNineAndIsNeverWrittenBack) {
  // {kind, held, parts worn of it, wagerable}
  const struct { int kind, held, worn, stock; } cases[] = {{0, 0, 0, 0}, {1, 3, 2, 5}, {6, 8, 1, 9},
                                                             {7, 7, 3, 9}, {11, 9, 0, 9}, {12, 0, 2, 2}};
  for (int kind = 0; kind < kAnteKinds; ++kind) gGameData.partStock[kind] = 0;
  for (const auto& c : cases) gGameData.partStock[c.kind] = std::int8_t(c.held);
  // The worn parts one to an equip slot, heroes 0..4 by slots 0..2.
  int slot = 0;
  for (const auto& c : cases)
    for (int w = 0; w < c.worn; ++w) gGameData.equipped[slot++] = std::int8_t(AnteKindPart(c.kind));
  const GameData before = gGameData;
  Open(3);
  for (const auto& c : cases) EXPECT_EQ(s_.m_Stock[c.kind], c.stock) << "kind " << c.kind;
  Pick(1);
  Pick(7);
  EXPECT_EQ(s_.m_Stock[1], 4);
  EXPECT_EQ(s_.m_Stock[7], 8);
  EXPECT_EQ(std::memcmp(before.partStock, gGameData.partStock, sizeof before.partStock), 0);
  EXPECT_EQ(std::memcmp(before.equipped, gGameData.equipped, sizeof before.equipped), 0);
}

TEST_F(SetAnte, EntranceWaitsForEveryoneToDropAnEarlierReadyAndDraws) {
  // The lineup screen left every ready byte at 1; this console's goes out as 0 at once.
  port_.member[0][2] = port_.member[1][2] = port_.member[2][2] = 1;
  port_.absent[2] = true;  // a member without a block holds nothing up
  port_.memberCount = 3;
  s_.Init(nullptr, 2);
  Frames(60);
  EXPECT_EQ(s_.m_Phase, 0) << "member 1 still reports ready";
  EXPECT_EQ(Own()[2], 0);
  EXPECT_EQ(Own()[22], 0xFF);
  EXPECT_EQ(Own()[24], 0xFF);
  port_.member[1][2] = 0;
  std::uint32_t state = vlibRandMain;
  const int r = int(vlibRandRange(&state, 100));
  Frames(1);
  ASSERT_EQ(s_.m_Phase, 1);
  EXPECT_EQ(s_.m_Draw, AnteDrawByte(3, r));
  Frames(1);
  EXPECT_EQ(Own()[25], AnteDrawByte(3, r));
}

TEST_F(SetAnte, PicksUntilTheLevelIsReached) {
  GameDataSetAnte(4, 0);
  GameDataSetAnte(4, 2);
  gGameData.partStock[2] = 0;
  Open(3);
  EXPECT_EQ(GameDataGetAnte(0), 0) << "the wager of an earlier room is cleared";
  EXPECT_EQ(GameDataGetAnte(2), 0);
  // A kind out of stock cannot be taken: no sound, nothing chosen.
  Pick(2);
  EXPECT_EQ(s_.m_Sound, 0);
  EXPECT_EQ(s_.m_AnteNum, 0);
  // Cross with nothing chosen: the cancel sound, nothing changes.
  s_.m_Sound = 0;
  Tap(kCross);
  EXPECT_EQ(s_.m_Sound, 2);
  EXPECT_EQ(s_.m_AnteNum, 0);
  Pick(kRank2);
  EXPECT_EQ(s_.m_Sound, 1);
  EXPECT_EQ(s_.m_Full, 0);
  EXPECT_EQ(s_.m_Page, 0);
  Pick(kRank1);
  EXPECT_EQ(s_.m_Full, 1) << "ranks 2 + 1 reach level 3";
  EXPECT_EQ(s_.m_Page, 1);
  EXPECT_EQ(s_.m_Choice, 1);
  EXPECT_EQ(Own()[22], kRank2);
  EXPECT_EQ(Own()[23], kRank1);
  EXPECT_EQ(Own()[24], 0xFF);
  EXPECT_EQ(GameDataGetAnte(0), kRank2);
  EXPECT_EQ(GameDataGetAnte(1), kRank1);
  EXPECT_EQ(s_.m_AnteList[0], kRank2);
  EXPECT_EQ(s_.m_AnteList[1], kRank1);
  EXPECT_EQ(s_.m_AnteList[2], -1);
  // Full: up, left and right leave the box on its decide choice; the list cannot be used.
  for (std::uint32_t b : {kUp, kLeft, kRight}) {
    Tap(b);
    EXPECT_EQ(s_.m_Page, 1);
    EXPECT_EQ(s_.m_Choice, 1);
  }
  // Cross takes the last accessory back: its stock returns, its slot empties.
  Tap(kCross);
  EXPECT_EQ(s_.m_Full, 0);
  EXPECT_EQ(s_.m_AnteNum, 1);
  EXPECT_EQ(s_.m_Stock[kRank1], 1);
  EXPECT_EQ(Own()[23], 0xFF);
  EXPECT_EQ(s_.m_AnteList[1], -1);
  EXPECT_EQ(GameDataGetAnte(1), kRank1) << "an undo leaves the game data's word";
}

TEST_F(SetAnte, ARankThreePartFillsLevelThreeAtOnce) {
  Open(3);
  Pick(kRank3);
  EXPECT_EQ(s_.m_Full, 1);
  EXPECT_EQ(s_.m_AnteNum, 1);
  EXPECT_EQ(s_.m_Page, 1);
  // Nothing else can be taken while full: the list is out of reach and circle there does nothing.
  Tap(kUp);
  Tap(kRight);
  Tap(kCircle);
  EXPECT_EQ(s_.m_AnteNum, 1);
  EXPECT_EQ(s_.m_Cursor, kRank3);
}

TEST_F(SetAnte, CursorWrapsAndTheDecideBox) {
  Open(2);
  Tap(kLeft);
  EXPECT_EQ(s_.m_Cursor, 15);
  Tap(kRight);
  EXPECT_EQ(s_.m_Cursor, 0);
  EXPECT_EQ(s_.m_Sound, 3);
  Tap(kDown);
  EXPECT_EQ(s_.m_Page, 1);
  // Not full: the decide choice does nothing; the leave choice leaves undecided.
  Tap(kCircle);
  EXPECT_EQ(s_.m_Phase, 1);
  EXPECT_EQ(s_.m_MyReady, 0);
  Tap(kRight);
  EXPECT_EQ(s_.m_Choice, 0);
  Tap(kCircle);
  EXPECT_EQ(s_.m_Phase, 2);
  EXPECT_EQ(s_.IsDecide(), 0);
  for (int i = 0; i < 100 && !s_.m_Done; ++i) Frames(1);
  EXPECT_EQ(s_.m_Done, 1);
}

TEST_F(SetAnte, DecidedWaitsAndCrossWithdrawsUntilEveryoneIsReady) {
  Open(1);
  Pick(kRank1);
  Tap(kCircle);
  EXPECT_EQ(s_.m_ShowWait, 1);
  EXPECT_EQ(Own()[2], 1);
  EXPECT_EQ(Own()[22], kRank1);
  // While waiting the wager stands: up and cross on the list cannot take an accessory back.
  Tap(kUp);
  EXPECT_EQ(s_.m_AnteNum, 1);
  EXPECT_EQ(s_.m_Full, 1);
  Tap(kCross);
  EXPECT_EQ(s_.m_ShowWait, 0) << "the cross withdraws the decision";
  EXPECT_EQ(s_.m_WaitState, 0);
  EXPECT_EQ(s_.m_AnteNum, 1);
  EXPECT_EQ(s_.m_Sound, 2);
  Frames(1);
  EXPECT_EQ(Own()[2], 0);
  EXPECT_EQ(s_.m_Phase, 1);
}

TEST_F(SetAnte, TheAllReadyLatchStandsAfterThirtyOneFrames) {
  // {frame after the latch on which member 1 drops its ready byte (0 never), decided}
  const struct { int drop, decided; } cases[] = {{0, 1}, {1, 0}, {30, 0}, {31, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drop);
    s_ = kra_menuSetAnte{};
    port_.member[1][2] = 0;
    Open(1, 2, 0);
    Pick(kRank1);
    Tap(kCircle);
    ASSERT_EQ(s_.m_WaitState, 1);
    EXPECT_EQ(s_.m_AllDecided, 0) << "member 1 is not ready yet";
    port_.member[1][2] = 1;
    Frames(1);
    ASSERT_EQ(s_.m_AllDecided, 1);
    int f = 1;
    for (; f <= 40 && s_.m_Phase == 1 && s_.m_WaitState == 1; ++f) {
      if (f == c.drop) port_.member[1][2] = 0;
      // Once latched, the console's own cross no longer withdraws it.
      s_.Update(0, f == 3 ? kCross : 0, menu_steps::kFrame);
    }
    EXPECT_EQ(s_.IsDecide(), c.decided);
    if (c.decided) {
      EXPECT_EQ(f - 1, kAnteLatchFrames) << "frames after the latch frame";
      EXPECT_EQ(s_.m_Phase, 2);
      continue;
    }
    EXPECT_EQ(s_.m_WaitState, 0);
    EXPECT_EQ(s_.m_MyReady, 0);
    EXPECT_EQ(s_.m_ShowWait, 0);
    EXPECT_EQ(s_.m_Sound, 2);
    EXPECT_EQ(s_.m_AnteNum, 1) << "the wager is kept, to be decided again";
  }
}

TEST_F(SetAnte, CraftedBlocksFromOtherConsoles) {
  // {member 1's ready byte, member 2's block absent, members, all ready}: only a ready byte of 1
  // counts and a member without a block is never ready; a count past the room reads five members.
  const struct { std::uint8_t ready1; bool absent2; int members; bool all; } cases[] = {
      {1, false, 2, true}, {2, false, 2, false}, {0xFF, false, 2, false}, {1, true, 3, false}, {1, false, 9, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    s_ = kra_menuSetAnte{};
    port_ = WagerPort{};
    port_.memberCount = c.members;
    port_.absent[2] = c.absent2;
    s_.Init(nullptr, 1);
    menu_steps::Enter(s_, s_.m_Phase);
    for (int m = 2; m < 5; ++m) port_.member[m][2] = 1;
    Pick(kRank1);
    Tap(kCircle);
    port_.member[1][2] = c.ready1;
    Frames(kAnteLatchFrames + 3);
    EXPECT_EQ(s_.IsDecide() && s_.m_Phase == 2, c.all);
    EXPECT_LE(s_.m_MemberNum, 5);
  }
}

TEST_F(SetAnte, TheRunLoopsDecision) {
  kra_menu menu;
  Open(2);
  Pick(kRank2);
  Tap(kCircle);
  port_.member[1][2] = 1;
  Frames(kAnteLatchFrames + 2);
  ASSERT_EQ(s_.IsDecide(), 1);
  SetAnteDecide(menu, s_);
  EXPECT_EQ(menu.m_State, kMenuVsBattle);
  // A lost host ends the screen undecided: back to the title.
  kra_menuSetAnte lost;
  lost.Init(nullptr, 2);
  port_.error = 1;
  lost.Update(0, 0, menu_steps::kFrame);
  EXPECT_EQ(lost.m_Done, 1);
  EXPECT_EQ(lost.IsDecide(), 0);
  gRoomPort = nullptr;  // the decision ends the link; this port is the test's
  menu.m_State = kMenuSetAnte;
  SetAnteDecide(menu, lost);
  EXPECT_EQ(menu.m_State, kMenuTitle);
}

TEST_F(SetAnte, StateFifteenRunsTheScreenOnItsOwnBlock) {
  // The menu's state 15 runs the screen until the host is lost (here after 40 frames): every
  // frame the own block carries the empty wager and the ready byte 0, and the room is left.
  static WagerPort* port;
  static int frames;
  port = &port_, frames = 0;
  port_.memberCount = 2;
  port_.myIndex = 1;
  port_.member[1][22] = port_.member[1][2] = 7;
  gMenuServices.frame = [](kra_menu&) {
    if (++frames == 40) port->error = 1;
  };
  gMenuServices.loopExit = [] { return frames > 200 ? 1 : 0; };
  kra_menu menu;
  // Without the menu's world (as between battles) there is no backdrop to load from a disc.
  MenuWorldRelease(menu);
  menu.m_State = kMenuSetAnte;
  menu.m_Ante = 2;
  gMenuRunLoops[kMenuSetAnte](menu);
  gMenuServices = MenuEngineServices();
  EXPECT_EQ(menu.m_State, kMenuTitle);
  EXPECT_EQ(gRoomPort, nullptr) << "the link is ended";
  EXPECT_GE(frames, 40);
  EXPECT_LT(frames, 200);
  for (int at = 22; at < 25; ++at) EXPECT_EQ(port_.member[1][at], 0xFF) << at;
  EXPECT_EQ(port_.member[1][2], 0);
  EXPECT_EQ(port_.member[0][22], 0) << "only the own block";
}

// Leaves the main generator just before a draw of `r` from 0..99.
void DrawNext(int r) {
  for (std::uint32_t seed = 1;; ++seed) {
    vlibRandSeed(seed);
    std::uint32_t state = vlibRandMain;
    if (int(vlibRandRange(&state, 100)) == r) return;
  }
}

TEST_F(SetAnte, TheWagerAndMemberZerosDrawReachTheSettlement) {
  // This console is member 0 and stakes its one part of kind 1; member 1 staked kind 0 and is
  // ready. Member 0 wins the ante battle. {r drawn, this console's kind 1 and kind 0 afterwards}:
  // every member loses (draw 1), only the winner loses (draw 2), member 1 loses to the winner
  // (draw 0: member 0 gains kind 0).
  const struct { int r, kind1, kind0; } cases[] = {{2, 0, 0}, {7, 0, 0}, {50, 1, 1}};
  BtlSetupAlloc();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    InitializeGameData();
    gGameData.partStock[1] = 1;
    s_ = kra_menuSetAnte{};
    port_ = WagerPort{};
    port_.member[1][22] = 0, port_.member[1][23] = port_.member[1][24] = 0xFF;
    port_.memberCount = 2;
    s_.Init(nullptr, 2);
    DrawNext(c.r);
    menu_steps::Enter(s_, s_.m_Phase);
    Pick(kRank2);
    Tap(kCircle);
    port_.member[1][2] = 1;
    Frames(kAnteLatchFrames + 3);
    ASSERT_EQ(s_.IsDecide(), 1);
    EXPECT_EQ(gGameData.partStock[1], 1) << "the wager screen takes nothing itself";
    NetMembers room;
    room.count = 2;
    for (int m = 0; m < 2; ++m) room.block[m] = port_.member[m];
    BtlSetupReset();
    BtlSetupSetWinners(1, 0, 0, 0, 0);
    AnteExec(room);
    EXPECT_EQ(GameDataGetPartsStock(1), c.kind1);
    EXPECT_EQ(GameDataGetPartsStock(0), c.kind0);
  }
  BtlSetupFree();
}

}  // namespace
