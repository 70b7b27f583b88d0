// The versus item settings without a world, over a scripted partner port: the load from the
// battle set-up within the 20-item budget, the input taken only from member 0's pad record while
// every member is ready in game mode with fresh blocks, the counts' limits and their sounds, item
// mode 0, the grid's wrap, the blink, the entrance's length, the exit's wait for the ready bytes,
// the client's leave against the host's step back, and where the end leads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuvsitem.h"
#include "games/krakel/menu/tests/screen_steps.h"

fwnettest::FakePort* fwnettest::FakePort::last = nullptr;

namespace {

constexpr std::uint32_t kUp = kMenuPadUp, kDown = kMenuPadDown, kLeft = kMenuPadLeft, kRight = kMenuPadRight,
                        kCircle = kMenuPadCircle, kCross = kMenuPadCross, kLeave = kMenuPadL;

// Five member blocks; game mode once asked for.
class ItemPort : public fwnettest::FakePort {
 public:
  std::uint8_t* MemberBlock(int n) override { return n >= 0 && n < 5 && n < memberCount ? member[n] : nullptr; }
  int GameStart() override { return ++starts, inGame = 1, 0; }
  int GameEnd() override { return ++ends, inGame = 0, 0; }
  void ClearMemberData() override { ++clears; }
  std::uint8_t member[5][32] = {};
  int starts = 0, ends = 0, clears = 0;
};

class VsItem : public menu_steps::NewGameTest {
 protected:
  void SetUp() override {
    NewGameTest::SetUp();
    BtlSetupAlloc();
    BtlSetupReset();
    gRoomPort = &port_;
  }
  void TearDown() override {
    gRoomPort = nullptr;
    BtlSetupFree();
  }
  // Opens the screen as host (member 0) or client (member 1) of two and runs its entrance with
  // the other member ready, up to the first frame whose pad step runs.
  void Open(bool host, int members = 2) {
    port_.memberCount = members;
    port_.myIndex = host ? 0 : 1;
    s_.Init(nullptr, host ? 1 : 0);
    for (int i = 0; i < members; ++i) port_.member[i][2] = 1;
    for (int f = 0; f < 200 && s_.m_Phase == 0; ++f) s_.Update(0, 0, 2);
    ASSERT_EQ(s_.m_Phase, 1);
    // The own ready byte is set in the first setting frame, published and read back in the
    // next one's exchange and counted in the one after, whose pad step runs.
    const int starts = port_.starts;
    for (int f = 0; f < 2; ++f) Frame(0, 0);
    ASSERT_EQ(port_.starts, starts) << "not before every member is seen ready";
    Frame(0, 0);
  }
  // One frame with member `who`'s pad record holding `held` and pressing `pressed`; the sound
  // the screen asked for in it.
  int Frame(std::uint32_t held, std::uint32_t pressed, int who = 0) {
    std::memset(BtlNetPads, 0, sizeof BtlNetPads);
    BtlNetPads[who] = {held, pressed, 0, 0, 0};
    s_.m_Sound = 0;
    s_.Update(0, 0, 2);
    return s_.m_Sound;
  }
  int Tap(std::uint32_t button, int who = 0) {
    const int sound = Frame(button, button, who);
    Frame(0, 0);
    return sound;
  }
  // From item mode 1 on the grid to the count of `kind`.
  void ToCount(int kind) {
    if (s_.m_ItemSelect == 0) Tap(kUp);
    Tap(kCircle);
    ASSERT_EQ(s_.m_Mode, 1);
    for (int i = 0; i < kind / 4; ++i) Tap(kDown);
    for (int i = 0; i < kind % 4; ++i) Tap(kRight);
    Tap(kCircle);
    ASSERT_EQ(s_.m_Mode, 2);
    ASSERT_EQ(s_.Kind(), kind);
  }
  int Sum() const {
    int sum = 0;
    for (int c : s_.m_ItemCount) sum += c;
    return sum;
  }
  ItemPort port_;
  kra_menuVsItem s_;
};

TEST_F(VsItem, LoadKeepsWithinTheBudget) {
  // {set-up counts, loaded counts, free}
  const struct {
    std::vector<int> setup, loaded;
    int free;
  } cases[] = {{{9, 9, 5, 1}, {9, 9, 0, 0}, 0},
               {{}, {}, 20},
               {{2, 0, 0, 1}, {2, 0, 0, 1}, 17},
               {{5, 5, 5, 5, 0, 3}, {5, 5, 5, 5, 0, 0}, 0},
               {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, 11},
               {{1, -3, 12}, {1, 0, 9}, 10}};  // foreign values: a count is 0..9
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free);
    for (int k = 0; k < kBtlItemKinds; ++k) BtlSetupSetItemCount(k, k < int(c.setup.size()) ? c.setup[k] : 0);
    BtlSetupSetItemSelect(1);
    s_ = kra_menuVsItem{};
    s_.GetItem();
    for (int k = 0; k < kVsItemKinds; ++k) EXPECT_EQ(s_.m_ItemCount[k], k < int(c.loaded.size()) ? c.loaded[k] : 0) << k;
    EXPECT_EQ(s_.m_ItemRest, c.free);
    EXPECT_EQ(s_.m_ItemSelect, 1);
  }
}

TEST_F(VsItem, InputOnlyFromTheHostsRecordWhileAllReadyInGameWithFreshBlocks) {
  Open(false);
  EXPECT_EQ(port_.starts, 1) << "game mode asked for once every member is ready";
  EXPECT_EQ(port_.clears, 1);
  // The client's own pad changes nothing; the host's up flips the item mode.
  Tap(kUp, 1);
  EXPECT_EQ(s_.m_ItemSelect, 0);
  // A peer not ready (a foreign byte too), stale blocks, or no game mode: the host's up is lost.
  port_.member[0][2] = 2;
  Frame(0, 0);
  Tap(kUp);
  port_.member[0][2] = 1;
  Frame(0, 0);
  port_.frameData = 0;
  const float blink = s_.m_Blink;
  EXPECT_EQ(s_.Update(0, 0, 2), 1) << "a stale block cuts the frame short";
  std::memset(BtlNetPads, 0, sizeof BtlNetPads);
  BtlNetPads[0] = {kUp, kUp, 0, 0, 0};
  EXPECT_EQ(s_.Update(0, 0, 2), 1);
  EXPECT_EQ(s_.m_Blink, blink) << "nothing else of a cut frame happens";
  port_.frameData = 1;
  Frame(0, 0);
  port_.inGame = 0;
  Tap(kUp);
  port_.inGame = 1;
  EXPECT_EQ(s_.m_ItemSelect, 0);
  EXPECT_EQ(port_.starts, 1);
  EXPECT_EQ(Tap(kUp), 3);
  EXPECT_EQ(s_.m_ItemSelect, 1);
  EXPECT_EQ(port_.member[1][2], 1) << "the own ready byte while setting";
}

TEST_F(VsItem, CountsStayWithinNineAndTwenty) {
  Open(true);
  ToCount(0);
  for (int i = 0; i < kVsItemMaxCount; ++i) EXPECT_EQ(Tap(kUp), 3);
  EXPECT_EQ(Tap(kUp), 2) << "a tenth of a kind is refused";
  EXPECT_EQ(s_.m_ItemCount[0], 9);
  EXPECT_EQ(s_.m_ItemRest, 11);
  Tap(kCircle);
  Tap(kRight);
  Tap(kCircle);
  for (int i = 0; i < kVsItemMaxCount; ++i) Tap(kUp);
  Tap(kCircle);
  Tap(kRight);
  Tap(kCircle);
  EXPECT_EQ(Tap(kUp), 3);
  Tap(kUp);
  EXPECT_EQ(s_.m_ItemRest, 0);
  EXPECT_EQ(Tap(kUp), 2) << "with 20 given out";
  EXPECT_EQ(s_.m_ItemCount[2], 2);
  EXPECT_EQ(Sum(), kVsItemBudget);
  EXPECT_EQ(Tap(kDown), 3);
  EXPECT_EQ(Tap(kDown), 3);
  EXPECT_EQ(Tap(kDown), 2) << "below 0 is refused";
  EXPECT_EQ(s_.m_ItemCount[2], 0);
  EXPECT_EQ(s_.m_ItemRest, 2);
  // Cross and circle both go back to the grid, with their own sounds.
  EXPECT_EQ(Tap(kCross), 2);
  EXPECT_EQ(s_.m_Mode, 1);
  Tap(kCircle);
  EXPECT_EQ(Tap(kCircle), 1);
  EXPECT_EQ(s_.m_Mode, 1);
}

TEST_F(VsItem, ItemModeZeroClearsAndTheSettingsReachTheBattleOnlyAtTheEnd) {
  BtlSetupSetItemSelect(1);
  BtlSetupSetItemCount(4, 3);
  Open(true);
  EXPECT_EQ(s_.m_ItemCount[4], 3);
  ToCount(1);
  Tap(kUp);
  Tap(kCircle);
  EXPECT_EQ(Frame(kCross, kCross), 2);
  EXPECT_EQ(s_.m_Mode, 0) << "the grid's cross steps back to the item mode";
  EXPECT_EQ(s_.m_Blink, 1.0f) << "and restarts the blink";
  Frame(0, 0);
  EXPECT_EQ(BtlSetupGetItemCount(1), 0) << "nothing reaches the set-up while the screen runs";
  Tap(kDown);
  EXPECT_EQ(s_.m_ItemSelect, 0);
  EXPECT_EQ(Tap(kCircle), 1);
  EXPECT_EQ(Sum(), 0);
  EXPECT_EQ(s_.m_ItemRest, kVsItemBudget);
  EXPECT_EQ(s_.m_Mode, 0) << "item mode 0 has no grid";
  EXPECT_EQ(BtlSetupGetItemCount(4), 3);
  EXPECT_EQ(Tap(kLeave), 1);
  EXPECT_EQ(s_.m_Phase, 2);
  EXPECT_EQ(s_.IsProceed(), 1);
  port_.member[0][2] = 0;
  for (int f = 0; f < 200 && !s_.m_Done; ++f) Frame(0, 0);
  ASSERT_EQ(s_.m_Done, 1);
  EXPECT_EQ(BtlSetupGetItemSelect(), 0);
  for (int k = 0; k < kVsItemKinds; ++k) EXPECT_EQ(BtlSetupGetItemCount(k), 0) << k;
}

TEST_F(VsItem, GridWraps) {
  // {row, column, key, row after, column after}
  const struct { int row, col; std::uint32_t key; int toRow, toCol; } cases[] = {
      {0, 3, kUp, 1, 3},   {0, 0, kUp, 2, 0},   {1, 3, kDown, 0, 3}, {2, 1, kDown, 0, 1}, {0, 2, kDown, 1, 2},
      {2, 2, kRight, 2, 0}, {1, 3, kRight, 1, 0}, {2, 0, kLeft, 2, 2}, {0, 0, kLeft, 0, 3}, {1, 1, kLeft, 1, 0}};
  Open(true);
  Tap(kUp);
  Tap(kCircle);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col << " key " << c.key);
    s_.m_CursorRow = c.row, s_.m_CursorCol = c.col;
    EXPECT_EQ(Tap(c.key), 3);
    EXPECT_EQ(s_.m_CursorRow, c.toRow);
    EXPECT_EQ(s_.m_CursorCol, c.toCol);
  }
}

TEST_F(VsItem, BlinkFallsToPointFourAndRisesToOne) {
  s_.Init(nullptr, 1);
  port_.memberCount = 1;
  // Falling by 0.05 from 1.0: 12 frames to reach 0.4; rising by 0.1: 6 frames back to 1.0.
  std::vector<float> seen;
  for (int f = 0; f < 20; ++f) {
    s_.Update(0, 0, 2);
    seen.push_back(s_.m_Blink);
  }
  EXPECT_NEAR(seen[0], 0.95f, 1e-5);
  EXPECT_NEAR(seen[10], 0.45f, 1e-5);
  EXPECT_EQ(seen[11], 0.4f);
  EXPECT_NEAR(seen[12], 0.5f, 1e-5);
  EXPECT_EQ(seen[17], 1.0f);
  EXPECT_NEAR(seen[18], 0.95f, 1e-5);
  for (float b : seen) EXPECT_TRUE(b >= 0.4f && b <= 1.0f) << b;
}

TEST_F(VsItem, EntranceLastsSixtyFramesEvenWhenTheSlideIsIn) {
  // {vertical blanks a frame}: a fast clock brings the slide in long before the 60 frames.
  for (int elapsed : {2, 8}) {
    SCOPED_TRACE(elapsed);
    s_ = kra_menuVsItem{};
    port_.memberCount = 2;
    s_.Init(nullptr, 1);
    int frames = 0;
    for (; frames < 200 && s_.m_Phase == 0; ++frames) s_.Update(0, 0, elapsed);
    EXPECT_EQ(frames, kVsItemEntranceFrames + 1);
    EXPECT_EQ(s_.m_Slide, 0.0f);
  }
}

TEST_F(VsItem, ExitWaitsAtMostSixtyFramesForTheOthersReadyBytes) {
  // {the other member drops its ready byte after this many frames (-1 never), frames waited}
  for (const auto& [drop, waited] : {std::pair{-1, kVsItemLeaveWaitFrames}, std::pair{10, 10}}) {
    SCOPED_TRACE(drop);
    s_ = kra_menuVsItem{};
    Open(true);
    Tap(kLeave);
    ASSERT_EQ(s_.m_Phase, 2);
    Frame(0, 0);
    EXPECT_EQ(port_.member[0][2], 0) << "the own ready byte drops on the way out";
    int frames = 1;
    for (; frames < 300 && !s_.m_Done; ++frames) {
      if (frames == drop) port_.member[1][2] = 0;
      Frame(0, 0);
    }
    EXPECT_EQ(s_.m_LeaveWait, waited);
    EXPECT_GT(frames, waited);
    port_.member[1][2] = 1;
  }
}

TEST_F(VsItem, ClientCrossLeavesButTheHostsOnlyStepsBack) {
  Open(false);
  Tap(kCross, 0);
  EXPECT_EQ(s_.m_Phase, 1) << "the host's cross in the item mode does nothing";
  EXPECT_EQ(Frame(kCross, kCross, 1), 1);
  EXPECT_EQ(s_.m_Phase, 2);
  EXPECT_EQ(s_.IsProceed(), 0);
  for (int f = 0; f < 300 && !s_.m_Done; ++f) Frame(0, 0);
  EXPECT_EQ(s_.m_Done, 1) << "the leaving client still ends its screen";
  kra_menu menu;
  menu.m_NetRole = 0;
  menu.m_State = kMenuVsItem;
  VsItemDecide(menu, s_);
  EXPECT_EQ(menu.m_State, kMenuTitle);
  EXPECT_EQ(port_.ends, 1);
  EXPECT_EQ(gRoomPort, nullptr) << "the room is left";
}

TEST_F(VsItem, ProceedingGoesBackToTheRules) {
  Open(true);
  Tap(kLeave);
  port_.member[1][2] = 0;
  for (int f = 0; f < 300 && !s_.m_Done; ++f) Frame(0, 0);
  kra_menu menu;
  menu.m_NetRole = 1;
  VsItemDecide(menu, s_);
  EXPECT_EQ(menu.m_State, kMenuVsRule);
  EXPECT_EQ(port_.ends, 1) << "game mode ends on the way back";
  EXPECT_EQ(gRoomPort, &port_) << "the room stays";
  // A net error ends the screen at once and the room with it.
  s_ = kra_menuVsItem{};
  Open(true);
  port_.error = 1;
  Frame(0, 0);
  EXPECT_EQ(s_.m_Done, 1);
  VsItemDecide(menu, s_);
  EXPECT_EQ(menu.m_State, kMenuTitle);
}

}  // namespace
