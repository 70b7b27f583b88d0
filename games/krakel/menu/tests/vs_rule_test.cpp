// The versus rule screen without a world, over a scripted partner port: the input taken only from
// member 0's pad record and only while every member is ready in game mode with fresh blocks, the
// carousel's turns and wrap, the rule rows' ranges, the confirm box, the client's leave, the exit's
// wait for the ready bytes, the bytes the screen publishes and where its end leads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "games/framework/tests/net_fake.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuvsrule.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

constexpr std::uint32_t kUp = kMenuPadUp, kDown = kMenuPadDown, kLeft = kMenuPadLeft, kRight = kMenuPadRight,
                        kCircle = kMenuPadCircle, kCross = kMenuPadCross;

// Five member blocks; game mode once asked for. Pad records are the battle's, as the layer fills them.
class RulePort : public fwnettest::FakePort {
 public:
  std::uint8_t* MemberBlock(int n) override { return n >= 0 && n < 5 && n < memberCount ? member[n] : nullptr; }
  int GameStart() override { return ++starts, inGame = 1, 0; }
  int GameEnd() override { return ++ends, inGame = 0, 0; }
  void ClearMemberData() override { ++clears; }
  std::uint8_t member[5][32] = {};
  int starts = 0, ends = 0, clears = 0;
};

class VsRule : public menu_steps::NewGameTest {
 protected:
  void SetUp() override {
    NewGameTest::SetUp();
    gRoomPort = &port_;
    port_.memberCount = 2;
  }
  void TearDown() override { gRoomPort = nullptr; }
  // Opens the screen as host (member 0) or client (member 1) of `members` and runs its entrance,
  // with every other member ready.
  void Open(bool host, int members, int ante = 0) {
    port_.memberCount = members;
    port_.myIndex = host ? 0 : 1;
    s_.Init(nullptr, host ? 1 : 0, ante);
    for (int i = 0; i < members; ++i) port_.member[i][2] = 1;
    for (int f = 0; f < 200 && s_.m_Phase == 0; ++f) s_.Update(0, 0, 2);
    ASSERT_EQ(s_.m_Phase, 1);
    // The own ready byte is set in the first active frame and published in the next; the key
    // step runs from the one after.
    for (int f = 0; f < 3; ++f) Frame(0, 0);
  }
  // One frame with member `who`'s pad record holding `held` and pressing `pressed`.
  int Frame(std::uint32_t held, std::uint32_t pressed, int who = 0) {
    std::memset(BtlNetPads, 0, sizeof BtlNetPads);
    BtlNetPads[who] = {held, pressed, 0, 0, 0};
    return s_.Update(0, 0, 2);
  }
  void Tap(std::uint32_t button, int who = 0) {
    Frame(button, button, who);
    Frame(0, 0);
  }
  RulePort port_;
  kra_menuVsRule s_;
};

TEST_F(VsRule, DefaultsAndRowRanges) {
  // {members, ante, revenant default and range end, wager shown}
  const struct { int members, ante, revenant, wager; } cases[] = {{2, 0, 0, 3}, {3, 1, 1, 0}, {5, 3, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    s_ = kra_menuVsRule{};
    Open(true, c.members, c.ante);
    EXPECT_EQ(s_.GetWins(), 3);
    EXPECT_EQ(s_.GetTime(), 2);
    EXPECT_EQ(s_.GetShuffle() + s_.GetPressure(), 0);
    EXPECT_EQ(s_.GetRevenant(), c.revenant);
    EXPECT_EQ(s_.RowMax(4), c.revenant);
    EXPECT_EQ(s_.m_RuleSetting[5], c.wager);
    const int slots[5] = {15, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s_.m_Slot[i], slots[i]);
  }
}

TEST_F(VsRule, InputOnlyFromTheHostsRecordWhileAllReadyInGameWithFreshBlocks) {
  Open(false, 2);
  EXPECT_EQ(port_.starts, 1) << "game mode asked for once every member is ready";
  // The client's own circle does nothing; the host's moves the screen on to the rules.
  Tap(kCircle, 1);
  EXPECT_EQ(s_.m_Page, 0);
  // A peer not ready (a byte other than 1 too), stale blocks, or no game mode: the host's circle is lost.
  // (The ready bytes are read at the end of a frame and gate the next one.)
  port_.member[0][2] = 2;
  Frame(0, 0);
  Tap(kCircle);
  port_.member[0][2] = 1;
  Frame(0, 0);
  port_.frameData = 0;
  EXPECT_EQ(Frame(kCircle, kCircle), 1) << "a stale block cuts the frame short";
  port_.frameData = 1;
  Frame(0, 0);
  port_.inGame = 0;
  Tap(kCircle);
  port_.inGame = 1;
  EXPECT_EQ(s_.m_Page, 0);
  Tap(kCircle);
  EXPECT_EQ(s_.m_Page, 1);
}

TEST_F(VsRule, CarouselTurnsLastThirtyOneFramesAndWrap) {
  Open(true, 2);
  Frame(kRight, 0);
  EXPECT_EQ(s_.m_Turning, 1);
  for (int f = 1; f < kVsRuleTurnCalls; ++f) Frame(kCircle, kCircle);  // buttons ignored meanwhile
  EXPECT_EQ(s_.m_Page, 0);
  EXPECT_EQ(s_.m_Turning, 1);
  Frame(0, 0);
  EXPECT_EQ(s_.m_Turning, 0);
  EXPECT_EQ(s_.m_Select, 1);
  const int right[5] = {0, 1, 2, 3, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s_.m_Slot[i], right[i]);
  // Two turns left: through 0 to the random panel.
  for (int turn = 0; turn < 2; ++turn) {
    Frame(kLeft, 0);
    for (int f = 0; f < kVsRuleTurnCalls; ++f) Frame(0, 0);
  }
  EXPECT_EQ(s_.m_Select, kVsRuleRandom);
  const int left[5] = {14, 15, 0, 1, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s_.m_Slot[i], left[i]);
  // The random panel draws a stage 0..14 into byte 3 every frame.
  for (int f = 0; f < 50; ++f) {
    Frame(0, 0);
    EXPECT_LT(port_.member[0][3], 15);
  }
}

// The ticker tells the stage a turn brings in from the turn's start, and on the rule page the row
// under the cursor; back on the stage page the selected stage again.
TEST_F(VsRule, TheTickerShowsTheStageOrTheRowUnderTheCursor) {
  const auto shown = [] { return std::string(MenuTelop.text != nullptr ? MenuTelop.text : ""); };
  const auto sjis = [](const char* utf8) { return std::string(MenuSjis(utf8)); };
  Open(true, 2);
  EXPECT_EQ(shown(), sjis(VsRulePanelCaption(0)));
  const struct {
    std::uint32_t button;
    bool turn;
    const char* caption;
  } steps[] = {
      {kRight, true, VsRulePanelCaption(1)},  {kLeft, true, VsRulePanelCaption(0)},
      {kLeft, true, VsRulePanelCaption(15)},  {kCircle, false, VsRuleRowCaption(0)},
      {kUp, false, VsRuleRowCaption(6)},      {kUp, false, VsRuleRowCaption(5)},
      {kDown, false, VsRuleRowCaption(6)},    {kCross, false, VsRulePanelCaption(15)},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.caption);
    Frame(step.button, step.button);
    EXPECT_EQ(shown(), sjis(step.caption));
    for (int f = 0; f < (step.turn ? kVsRuleTurnCalls : 1); ++f) Frame(0, 0);
    EXPECT_EQ(shown(), sjis(step.caption)) << "held through the turn";
  }
  EXPECT_NE(sjis(VsRulePanelCaption(1)), sjis(VsRulePanelCaption(2)));
  EXPECT_NE(std::string(VsRuleRowCaption(4)).find("の有無の設定です。"), std::string::npos);
  // Past either end the nearest caption: no table is read outside its rows.
  EXPECT_STREQ(VsRulePanelCaption(99), VsRulePanelCaption(15));
  EXPECT_STREQ(VsRulePanelCaption(-1), VsRulePanelCaption(0));
  EXPECT_STREQ(VsRuleRowCaption(7), VsRuleRowCaption(6));
  EXPECT_STREQ(VsRuleRowCaption(-3), VsRuleRowCaption(0));
}

// The carousel's poses: the entrance brings the three shown panels to their places (selected 30,
// second 100, third 170), the selected title to 14 and the arrows to 24, which then bob 25..54.
TEST_F(VsRule, EntrancePlacesThePanelsTitleAndArrows) {
  Open(true, 2);
  EXPECT_EQ(s_.m_PanelFrame[0], 30);
  EXPECT_EQ(s_.m_PanelFrame[1], 100);
  EXPECT_EQ(s_.m_PanelFrame[2], 170);
  EXPECT_EQ(s_.m_PanelFrame[kVsRuleRandom], 0) << "the previous panel stays hidden";
  EXPECT_EQ(s_.m_TitleFrame[0], 14);
  for (int n = 1; n < kVsRulePanels; ++n) EXPECT_EQ(s_.m_TitleFrame[n], 0) << n;
  for (int f = 0; f < 200; ++f) {
    Frame(0, 0);
    for (int arrow : s_.m_ArrowFrame) ASSERT_TRUE(arrow >= 25 && arrow <= 54) << "frame " << f << ": " << arrow;
  }
}

// A turn moves the five slot panels one frame a call from their start frames to the next places;
// after it the new selected panel's title shows and the previous one's hides.
TEST_F(VsRule, TurnsPlayThePanelsToTheirNextPlaces) {
  const struct {
    std::uint32_t key;
    int slots[5];   // panels in slots 0..4 before the turn
    int frames[5];  // their frames when the turn ends
    int select;
  } cases[] = {{kRight, {15, 0, 1, 2, 3}, {1, 1, 181, 211, 241}, 1}, {kLeft, {15, 0, 1, 2, 3}, {30, 210, 240, 269, 1}, 15}};
  for (const auto& c : cases) {
    s_ = kra_menuVsRule{};
    Open(true, 2);
    Frame(c.key, 0);
    for (int f = 1; f < kVsRuleTurnCalls; ++f) Frame(0, 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s_.m_PanelFrame[c.slots[k]], c.frames[k]) << "key " << c.key << " slot " << k;
    Frame(0, 0);
    EXPECT_EQ(s_.m_Select, c.select);
    EXPECT_EQ(s_.m_TitleFrame[c.select], 14);
    EXPECT_EQ(s_.m_TitleFrame[0], 0) << "the previous title hidden";
  }
}

// Leaving in the middle of a turn starts the exit from the resting layout; the exit plays the
// panels back in turn (the third first, the second once it came 10 frames, the selected last) and
// takes the title and arrows out before the screen ends.
TEST_F(VsRule, ExitPlaysThePanelsBackInTurn) {
  Open(false, 2);
  Frame(kRight, 0);
  Frame(0, 0);
  Frame(kCross, kCross, 1);  // the client leaves while the host's turn plays
  ASSERT_EQ(s_.m_Phase, 3);
  EXPECT_EQ(s_.m_PanelFrame[0], 30) << "the turn's panels back at rest";
  EXPECT_EQ(s_.m_PanelFrame[1], 100);
  EXPECT_EQ(s_.m_PanelFrame[2], 170);
  // The leave's frame was the exit's first, which only marks it; nobody holds the exit up.
  port_.member[0][2] = port_.member[1][2] = 0;
  int third = 0, second = 0, first = 0;  // the exit's steps at which each panel has moved
  for (int f = 1; f <= 200 && !s_.m_Done; ++f) {
    Frame(0, 0);
    if (!second && s_.m_PanelFrame[1] < 100) second = f;
    if (!first && s_.m_PanelFrame[0] < 30) first = f;
    if (!third && s_.m_PanelFrame[2] == 121) third = f;
  }
  EXPECT_EQ(s_.m_Done, 1);
  EXPECT_EQ(third, 49);
  EXPECT_EQ(second, 10) << "once the third is at 160";
  EXPECT_EQ(first, 19) << "once the second is at 90";
  EXPECT_EQ(s_.m_PanelFrame[0], 1);
  EXPECT_EQ(s_.m_PanelFrame[1], 61);
  EXPECT_EQ(s_.m_TitleFrame[0], 0);
  EXPECT_EQ(s_.m_ArrowFrame[0], 0);
  EXPECT_EQ(s_.m_ArrowFrame[1], 0);
}

TEST_F(VsRule, RuleRowsWrapAndTheWagerStays) {
  Open(true, 2, 2);
  Tap(kCircle);
  // {row, key, taps, expected value}
  const struct { int row; std::uint32_t key; int taps, value; } cases[] = {
      {0, kRight, 1, 0}, {0, kLeft, 1, 2}, {1, kRight, 3, 0}, {1, kLeft, 1, 4},
      {2, kLeft, 1, 1},  {3, kRight, 2, 0}, {4, kRight, 1, 0}, {5, kRight, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    while (s_.m_RuleCursor != c.row) Tap(kDown);
    for (int t = 0; t < c.taps; ++t) Tap(c.key);
    EXPECT_EQ(s_.m_RuleSetting[c.row], c.value);
  }
  // The cursor wraps both ways over the seven rows.
  while (s_.m_RuleCursor != 6) Tap(kDown);
  Tap(kDown);
  EXPECT_EQ(s_.m_RuleCursor, 0);
  Tap(kUp);
  EXPECT_EQ(s_.m_RuleCursor, 6);
  // On the quit row left and right only sound: no rule changes.
  int before[kVsRuleRows - 1] = {};
  std::copy(s_.m_RuleSetting, s_.m_RuleSetting + kVsRuleRows - 1, before);
  for (std::uint32_t key : {kLeft, kRight, kRight}) {
    s_.m_Sound = 0;
    Frame(key, key);
    EXPECT_EQ(s_.m_Sound, 3);
    Frame(0, 0);
  }
  for (int r = 0; r < kVsRuleRows - 1; ++r) EXPECT_EQ(s_.m_RuleSetting[r], before[r]) << "row " << r;
}

TEST_F(VsRule, ConfirmDecidesOrQuitsAndTheExitWaitsForTheReadyBytes) {
  // {rows down before the confirm, decided}
  for (const auto& [down, decided] : {std::pair{0, 1}, std::pair{6, 0}}) {
    SCOPED_TRACE(down);
    s_ = kra_menuVsRule{};
    Open(true, 2);
    Tap(kCircle);
    for (int d = 0; d < down; ++d) Tap(kDown);
    Tap(kCircle);
    EXPECT_EQ(s_.m_Confirm, 1);
    Tap(kCross);
    EXPECT_EQ(s_.m_Confirm, 0) << "cross only closes the box";
    Tap(kCircle);
    Tap(kCircle);
    EXPECT_EQ(s_.m_Phase, 3);
    EXPECT_EQ(s_.IsDecide(), decided);
    Frame(0, 0);
    EXPECT_EQ(port_.member[0][2], 0) << "the own ready byte drops on the way out";
    // The other member stays ready: the exit waits 60 frames, then goes anyway.
    int frames = 0;
    for (; frames < 300 && !s_.m_Done; ++frames) Frame(0, 0);
    EXPECT_GT(frames, kVsRuleExitWaitFrames + kVsRuleMoveFrames);
    EXPECT_EQ(s_.m_ExitWait, kVsRuleExitWaitFrames);
    port_.member[0][2] = port_.member[1][2] = 1;
  }
}

TEST_F(VsRule, ClientCrossLeavesThatConsoleAndLTakesTheItemSettings) {
  Open(false, 2);
  Tap(kCross, 0);
  EXPECT_EQ(s_.m_Phase, 1) << "the host's cross on the carousel does nothing";
  Tap(kCross, 1);
  EXPECT_EQ(s_.m_Phase, 3);
  EXPECT_EQ(s_.IsDecide(), 0);
  s_ = kra_menuVsRule{};
  Open(true, 2);
  Frame(kMenuPadL, 0);
  EXPECT_EQ(s_.m_Phase, 3);
  EXPECT_EQ(s_.IsDecide(), 1);
  EXPECT_EQ(s_.GetNext(), 1);
}

TEST_F(VsRule, DecisionSetsTheRulesAndTheNextState) {
  Open(true, 2);
  Frame(kRight, 0);
  for (int f = 0; f < kVsRuleTurnCalls; ++f) Frame(0, 0);
  Tap(kCircle);
  Tap(kRight);  // one win
  Tap(kCircle);
  Tap(kCircle);
  kra_menu menu;
  VsRuleDecide(menu, s_);
  EXPECT_EQ(menu.m_State, kMenuCharaVs);
  EXPECT_EQ(menu.m_RuleValue, 1);
  EXPECT_EQ(menu.m_StageNum, 1 + 21);
  EXPECT_EQ(menu.m_RuleTime, 2);
  EXPECT_EQ(port_.ends, 1) << "game mode ends on the way to the next screen";
}

}  // namespace
