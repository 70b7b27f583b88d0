// The versus character select without a world, over a scripted partner port that holds five member
// blocks: the picks and their colour rule, the lineup bytes and the ready byte the screen
// publishes (only while the ready button is lit), the confirm and the ready wait, the all-ready
// latch with a withdrawal or a leaving member, the ripples and where the screen's end leads.
#include <gtest/gtest.h>

#include <vector>

#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuchavs.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

constexpr std::uint32_t kUp = kMenuPadUp, kLeft = kMenuPadLeft, kRight = kMenuPadRight, kCircle = kMenuPadCircle,
                        kCross = kMenuPadCross;

class LineupPort : public fwnettest::FakePort {
 public:
  std::uint8_t* MemberBlock(int n) override {
    return n >= 0 && n < 5 && n < memberCount && !absent[n] ? member[n] : nullptr;
  }
  std::uint8_t member[5][32] = {};
  bool absent[5] = {};
};

class ChaVs : public menu_steps::NewGameTest {
 protected:
  void SetUp() override {
    NewGameTest::SetUp();
    gRoomPort = &port_;
  }
  void TearDown() override { gRoomPort = nullptr; }
  // The screen as member `mine` of `members`, its entrance run.
  void Open(int members = 2, int mine = 0) {
    port_.memberCount = members;
    port_.myIndex = mine;
    s_.Init(nullptr);
    menu_steps::Enter(s_, s_.m_State);
  }
  void Tap(std::uint32_t button) { menu_steps::Tap(s_, button); }
  // Steps from the cursor's cell to `column` of `row` in the grid and picks it.
  void PickAt(int column, int row) {
    while (s_.m_ButtonArea || s_.m_Column != column) Tap(kRight);
    if (s_.m_Row != row) Tap(kUp);
    Tap(kCircle);
  }
  // Picks the plain characters of the given columns in order.
  void PickPlain(const std::vector<int>& columns) {
    for (int c : columns) PickAt(c, 1);
  }
  // Five plain picks, the confirm box and its circle: the console is ready.
  void GetReady() {
    PickPlain({0, 1, 2, 3, 4});
    Tap(kCircle);
    Tap(kCircle);
    ASSERT_EQ(s_.m_Ready, 1);
  }
  void Frames(int n) {
    for (int f = 0; f < n; ++f) s_.Update(0, 0, menu_steps::kFrame);
  }
  const std::uint8_t* Own() const { return port_.member[port_.myIndex]; }
  LineupPort port_;
  kra_menuChaVs s_;
};

TEST_F(ChaVs, ColoursOnceFromEitherRowAndTheLineupBytes) {
  for (int stage = 0; stage < 5; ++stage) GameDataSetStageClear(stage, 0);  // the red hero
  Open();
  PickAt(0, 0);  // red hero
  PickAt(3, 1);  // plain green
  EXPECT_EQ(s_.Picks(), 2);
  PickAt(0, 1);  // plain red: red is in already
  EXPECT_EQ(s_.m_Sound, 1) << "a duplicate still plays the decide sound";
  EXPECT_EQ(s_.Picks(), 2);
  PickAt(1, 0);  // the blue hero is locked
  EXPECT_EQ(s_.m_Sound, 2);
  EXPECT_EQ(s_.Picks(), 2);
  // Left past column 0 lights the ready button: the lineup goes out with the ready byte still 0.
  while (s_.m_Column != 0) Tap(kLeft);
  Tap(kLeft);
  ASSERT_EQ(s_.m_ButtonArea, 1);
  ASSERT_EQ(s_.m_Next, 0);
  EXPECT_EQ(Own()[26], 5);
  EXPECT_EQ(Own()[27], 3);
  EXPECT_EQ(Own()[28], 0xFF) << "a battle not picked yet names no character";
  EXPECT_EQ(Own()[2], 0);
}

TEST_F(ChaVs, BlocksGoOutOnlyWhileTheReadyButtonIsLit) {
  Open();
  port_.member[0][26] = 77;
  PickPlain({0, 1});
  EXPECT_EQ(port_.member[0][26], 77) << "nothing is written while the cursor is in the grid";
  Tap(kLeft);
  while (s_.m_ButtonArea == 0) Tap(kLeft);
  EXPECT_EQ(port_.member[0][26], 0);
  Tap(kUp);  // the leave button
  port_.member[0][26] = 77;
  Frames(2);
  EXPECT_EQ(port_.member[0][26], 77);
}

TEST_F(ChaVs, TheFifthPickIsReplacedOnlyByItsOwnColour) {
  for (int stage = 0; stage < 5; ++stage) GameDataSetStageClear(stage, 0);
  Open();
  // Blue, yellow, green and pink first, the red hero fifth.
  PickPlain({1, 2, 3, 4});
  PickAt(0, 0);
  EXPECT_EQ(s_.Picks(), 5);
  EXPECT_EQ(s_.m_PickCount, 4);
  EXPECT_EQ(s_.m_ButtonArea, 1) << "the fifth pick sends the cursor to the buttons";
  EXPECT_EQ(s_.GetChara(), 5);
  // {column, row picked, fifth id afterwards}: plain red replaces the red hero, plain yellow is in
  // already, the red hero comes back, the pink hero is locked.
  const struct { int column, row, fifth; } cases[] = {{0, 1, 0}, {2, 1, 0}, {0, 0, 5}, {4, 0, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column * 10 + c.row);
    PickAt(c.column, c.row);
    EXPECT_EQ(s_.Picks(), 5);
    EXPECT_EQ(ChaVsPickId(s_.m_PickCode[4], s_.m_PickRow[4]), c.fifth);
  }
  // Cross takes the fifth away, then the fourth; an empty lineup stays empty and the screen stays.
  Tap(kCross);
  EXPECT_EQ(s_.Picks(), 4);
  EXPECT_EQ(s_.m_PickCount, 4);
  for (int k = 0; k < 6; ++k) Tap(kCross);
  EXPECT_EQ(s_.Picks(), 0);
  EXPECT_EQ(s_.m_State, 1);
}

TEST_F(ChaVs, ReadyNeedsFivePicksAndCrossWithdraws) {
  Open();
  PickPlain({0, 1, 2, 3});
  while (s_.m_ButtonArea == 0) Tap(kLeft);
  Tap(kCircle);
  EXPECT_EQ(s_.m_Sound, 2);
  EXPECT_EQ(s_.m_Confirm, 0);
  PickPlain({4});
  Tap(kCircle);
  EXPECT_EQ(s_.m_Confirm, 1);
  Tap(kCross);
  EXPECT_EQ(s_.m_Confirm, 0) << "cross closes the box";
  Tap(kCircle);
  Tap(kCircle);
  EXPECT_EQ(s_.m_WaitWindow, 1);
  EXPECT_EQ(Own()[2], 1);
  EXPECT_EQ(Own()[30], 4) << "the fifth battle's character travels too";
  Tap(kCross);
  EXPECT_EQ(s_.m_Ready, 0);
  EXPECT_EQ(s_.m_WaitWindow, 0);
  EXPECT_EQ(Own()[2], 0);
  EXPECT_EQ(s_.m_ButtonArea, 1);
}

TEST_F(ChaVs, AllReadyDecidesOnTheThirtySecondFrameUnlessSomeoneWithdraws) {
  // {frame after the latch on which member 1 drops its ready byte (0 never), decided}
  const struct { int drop, decided; } cases[] = {{0, 1}, {1, 0}, {31, 0}, {32, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drop);
    s_ = kra_menuChaVs{};
    port_.member[1][2] = 0;
    Open(2, 0);
    GetReady();
    Frames(3);
    EXPECT_EQ(s_.m_AllReady, 0) << "member 1 is not ready yet";
    port_.member[1][2] = 1;
    Frames(1);
    ASSERT_EQ(s_.m_AllReady, 1);
    int f = 1;
    for (; f <= kChaVsLatchFrames && s_.m_State == 1; ++f) {
      if (f == c.drop) port_.member[1][2] = 0;
      // Once latched, the console's own cross no longer withdraws it.
      s_.Update(0, f == 5 ? kCross : 0, menu_steps::kFrame);
    }
    EXPECT_EQ(s_.IsDecide(), c.decided);
    if (c.decided) {
      EXPECT_EQ(f - 1, kChaVsLatchFrames);
      EXPECT_EQ(s_.m_State, 4);
      continue;
    }
    EXPECT_EQ(s_.m_Ready, 0);
    EXPECT_EQ(s_.m_AllReady, 0);
    EXPECT_EQ(s_.m_Sound, 2);
    EXPECT_EQ(s_.m_WaitWindow, 0);
    EXPECT_EQ(s_.m_ButtonArea, 1);
    Frames(1);
    EXPECT_EQ(Own()[2], 0) << "the dropped ready byte goes out";
  }
}

TEST_F(ChaVs, NotReadyMembersAndALeavingOne) {
  // A ready byte other than 1 and a block the layer does not hold both read as not ready.
  Open(3, 1);
  port_.member[0][2] = 1;
  port_.member[2][2] = 2;
  GetReady();
  Frames(40);
  EXPECT_EQ(s_.m_AllReady, 0);
  port_.member[0][2] = 0;
  port_.member[2][2] = 1;
  Frames(2);
  port_.member[0][2] = 1;
  port_.absent[2] = true;
  Frames(40);
  EXPECT_EQ(s_.m_AllReady, 0);
  port_.absent[2] = false;
  Frames(1);
  EXPECT_EQ(s_.m_AllReady, 1);
  // The member leaves: the layer reports the error and the screen ends undecided.
  port_.error = 1;
  Frames(1);
  EXPECT_EQ(s_.m_Done, 1);
  EXPECT_EQ(s_.IsDecide(), 0);
  kra_menu menu;
  ChaVsDecide(menu, s_);
  EXPECT_EQ(menu.m_State, kMenuTitle);
  EXPECT_EQ(gRoomPort, nullptr) << "the room is left";
}

TEST_F(ChaVs, LeaveButtonAndTheDecisionsNextState) {
  Open();
  Tap(kLeft);
  Tap(kUp);
  Tap(kCircle);
  EXPECT_EQ(s_.m_State, 4);
  EXPECT_EQ(s_.IsDecide(), 0);
  Frames(60);
  EXPECT_EQ(s_.m_Done, 1);
  // Decided: the wager for a room with one, else the series.
  for (const auto& [ante, next] : {std::pair{0, int(kMenuVsBattle)}, std::pair{2, int(kMenuSetAnte)}}) {
    kra_menuChaVs decided;
    decided.m_Decide = 1;
    kra_menu menu;
    menu.m_Ante = ante;
    ChaVsDecide(menu, decided);
    EXPECT_EQ(menu.m_State, next);
  }
}

TEST_F(ChaVs, RipplesGrowFromTheirStartFramesAndRestartAtSeventy) {
  // {ripple, frames stepped, dx, dw, alpha}
  const struct { int ripple, frames; float dx, dw, alpha; } cases[] = {
      {0, 9, 0, 0, 1}, {0, 10, 0.3f, 0.6f, 0.975f}, {0, 69, 18, 36, 0}, {0, 70, 0, 0, 1},
      {1, 30, 0.3f, 0.6f, 0.975f}, {1, 29, 0, 0, 1}, {2, 60, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ripple * 100 + c.frames);
    cur_status r;
    for (int f = 0; f < c.frames; ++f) ChaVsRippleStep(r, c.ripple);
    EXPECT_NEAR(r.dx, c.dx, 1e-3);
    EXPECT_NEAR(r.dw, c.dw, 1e-3);
    EXPECT_NEAR(r.alpha, c.alpha, 1e-3);
  }
}

}  // namespace
