// The round flow without a world: a recording host, the scene machine's slot order, and a
// scripted pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/kit/kitrandom.h"
#include "games/framework/scene/game.h"
#include "games/pebblo/hud/pebblo_hud.h"
#include "games/pebblo/play/pebblo_flow.h"

namespace {

class RecordingHost : public DiceHost {
 public:
  std::uint32_t held = 0, pressed = 0;
  int repeat = 0;
  int machineState = 4;  // the scene machine: 4 sub-menu, 5 run start, 0 run
  bool left = false;
  std::vector<int> cues;
  std::vector<std::string> traces;
  std::uint32_t Held() override { return held; }
  std::uint32_t Pressed() override { return pressed; }
  int RepeatUpDown() override { return repeat; }
  void Se(int cue) override { cues.push_back(cue); }
  void Bgm(int) override {}
  void Show3d(bool) override {}
  void StartRun() override { machineState = 5; }
  void StopCamera() override {}
  void LeaveToTitle() override { left = true; }
  void Trace(const char* line) override { traces.emplace_back(line); }
};

class Flow : public ::testing::Test {
 protected:
  RecordingHost host;
  void SetUp() override { diceSetHost(&host); }

  void Start(DiceRules rules, std::uint32_t seed = 905) {
    kitMtSeed(seed);
    host.machineState = 4;
    diceFlow.loadedDice = 0;
    diceResetTable(rules);
    PLenterPlay();
  }
  // One pass of the scene machine over the play scene's slots, in its order.
  void Frame(std::uint32_t pressed = 0) {
    host.pressed = pressed;
    if (host.machineState == 4) PLsubMenuStep(), diceStepThrow();
    if (host.machineState == 5) host.machineState = 0, PLstartRunCounter();
    PLframeStep();
    if (host.machineState == 0) PLrunRound(), diceStepThrow();
    host.pressed = 0;
  }
  // Frames until the predicate holds, pressing the pad word every other frame; false after the
  // frame limit.
  bool Until(const std::function<bool()>& done, std::uint32_t pad = 0, int limit = 5000) {
    for (int f = 0; f < limit; ++f) {
      if (done()) return true;
      Frame(f % 2 == 0 ? pad : 0);
    }
    return done();
  }
  bool UntilState(int state, std::uint32_t pad = 0, int limit = 5000) {
    return Until([state] { return diceFlow.state == state; }, pad, limit);
  }
  static DiceRules Players(int n) {
    DiceRules r;
    r.playerCount = n;
    return r;
  }
};

TEST_F(Flow, ShellSeedIs905) {
  kitMtSeed(0);
  EXPECT_EQ(kitMtRand(10000), 905u);
}

TEST_F(Flow, RouletteStopsOnTheDrawnBanker) {
  for (std::uint32_t seed : {1u, 2u, 905u}) {
    Start(Players(5), seed);
    std::vector<int> highlights;
    ASSERT_TRUE(Until([&] {
      if (diceFlow.state == BANKER_ROULETTE) highlights.push_back((diceTable.banker + diceFlow.rouletteSteps) % 5);
      return diceFlow.state == ROUND_START;
    }));
    EXPECT_EQ(diceFlow.rouletteSteps, 0);
    EXPECT_EQ(highlights.back(), diceTable.banker);
    EXPECT_GE(highlights.size(), 20u);
  }
}

TEST_F(Flow, TwoPlayersBetOnceThenTheBankerThrows) {
  Start(Players(2));
  ASSERT_TRUE(UntilState(BETTING));
  EXPECT_EQ(diceTable.currentChild, 1 - diceTable.banker);
  Frame(kDicePadTriangle);
  EXPECT_EQ(diceFlow.childrenBet, 1);
  EXPECT_EQ(diceFlow.pendingState, BANKER_THROW);
  EXPECT_EQ(diceFlow.throwsLeft, 3);
  ASSERT_TRUE(UntilState(BANKER_THROW));
}

TEST_F(Flow, AZeroStakeIsNotAccepted) {
  Start(Players(3));
  ASSERT_TRUE(UntilState(BETTING));
  ASSERT_TRUE(Until([] { return diceFlow.settleWait == 0; }));
  host.repeat = 3;  // down: 1 to 0
  Frame();
  host.repeat = 0;
  EXPECT_EQ(diceTable.bet[diceTable.currentChild], 0);
  Frame(kDicePadTriangle);
  EXPECT_EQ(diceFlow.childrenBet, 0);
  host.repeat = 1;
  Frame();
  host.repeat = 0;
  Frame(kDicePadTriangle);
  EXPECT_EQ(diceFlow.childrenBet, 1);
}

// throwLimit 2 gives one throw: a banker without a hand loses to every child at once.
TEST_F(Flow, OneThrowBankerWithoutHandLosesToAll) {
  DiceRules r = Players(3);
  r.throwLimit = 2;
  Start(r);
  ASSERT_TRUE(UntilState(BANKER_RESULT, kDicePadTriangle));
  EXPECT_EQ(diceFlow.throwsLeft, 1);
  diceFlow.bankerHand = HAND_NONE;
  ASSERT_TRUE(UntilState(BANKER_NO_HAND));
  Frame();
  EXPECT_EQ(diceFlow.state, BANKER_LOSES_ALL);
  EXPECT_EQ(diceFlow.outcome, 2);
  const int banker = diceTable.banker;
  std::vector<int> before(diceTable.points, diceTable.points + 3);
  ASSERT_TRUE(UntilState(ROUND_START));
  for (int p = 0; p < 3; ++p) {
    if (p == banker) EXPECT_EQ(diceTable.points[p], before[p] - 2) << p;
    else EXPECT_EQ(diceTable.points[p], before[p] + 1) << p;
  }
  EXPECT_EQ(diceTable.banker, (banker + 1) % 3);  // a losing banker hands on the role
}

TEST_F(Flow, StartDoesNothingWhileADelayOrTheSettleWaitRuns) {
  Start(Players(2));
  ASSERT_TRUE(UntilState(BETTING));
  ASSERT_GT(diceFlow.settleWait, 0);
  Frame(kDicePadStart);
  EXPECT_EQ(diceFlow.state, BETTING);
  Frame(kDicePadTriangle);
  ASSERT_GT(diceFlow.transitionDelay, 0);
  Frame(kDicePadStart);
  EXPECT_NE(diceFlow.state, PAUSE);
  ASSERT_TRUE(UntilState(BANKER_THROW));
  ASSERT_TRUE(Until([] { return diceFlow.settleWait == 0; }));
  Frame(kDicePadStart);
  EXPECT_EQ(diceFlow.state, PAUSE);
  EXPECT_EQ(diceFlow.viewRequest, kViewPause);
  Frame(kDicePadCross);
  EXPECT_EQ(diceFlow.state, BANKER_THROW);
  EXPECT_EQ(host.cues.back(), kCueCancel);
}

// The banker's readout at the top swings aside once when the hand's caption lands and is back in
// its place before the round goes on.
TEST_F(Flow, TheBankersReadoutIsBackInPlaceWhenItsResultEnds) {
  class ReadoutCanvas : public DiceCanvas {
   public:
    float x = -1;
    void Cell(int cell, float cx, float cy, float) override {
      if (cell == kCellReadout && cy < 30) x = cx;  // the banker's, above the child's
    }
    void CellScaled(int, float, float, float, float) override {}
    void Window(float, float, float, float, float) override {}
    void Screen(float, float, float, float) override {}
    void Se(int) override {}
  };
  Start(Players(2));
  ASSERT_TRUE(UntilState(BANKER_RESULT, kDicePadTriangle));
  std::vector<float> xs;
  for (int f = 0; f < 400 && diceFlow.state == BANKER_RESULT; ++f) {
    ReadoutCanvas c;
    PLdrawHudOn(&c, f);
    xs.push_back(c.x);
    Frame();
  }
  ASSERT_NE(diceFlow.state, BANKER_RESULT);
  ASSERT_GT(xs.size(), 2u);
  constexpr float kSeatX = 170;  // pixels: the readout's place
  EXPECT_EQ(xs.front(), kSeatX);
  EXPECT_LT(*std::min_element(xs.begin(), xs.end()), kSeatX);  // the swing
  EXPECT_EQ(xs.back(), kSeatX);                                // home again
}

TEST_F(Flow, AWinningBankerStaysUnderBankerChangeZero) {
  Start(Players(4));
  ASSERT_TRUE(UntilState(BANKER_RESULT, kDicePadTriangle));
  const int banker = diceTable.banker;
  diceFlow.bankerHand = HAND_456;
  ASSERT_TRUE(UntilState(BANKER_WINS_ALL));
  ASSERT_TRUE(UntilState(ROUND_START));
  EXPECT_EQ(diceTable.banker, banker);
  EXPECT_EQ(diceTable.bankerTurnsLeft, 4);
}

TEST_F(Flow, SeriesEndsAfterPlayerCountBankerChanges) {
  DiceRules r = Players(3);
  r.bankerChange = 1;
  Start(r);
  int changes = 0, last = -1;
  ASSERT_TRUE(Until(
      [&] {
        if (diceFlow.state == ROUND_START && diceTable.banker != last) {
          if (last >= 0) ++changes;
          last = diceTable.banker;
        }
        return diceFlow.state == SERIES_END;
      },
      kDicePadTriangle, 40000));
  EXPECT_EQ(changes, 2);  // the third change ends the series before the round starts
  EXPECT_EQ(diceTable.bankerTurnsLeft, 0);
  ASSERT_TRUE(Until([] { return diceFlow.settleWait == 0; }));
  Frame(kDicePadCircle);
  EXPECT_EQ(diceTable.seriesCount, 1);
  EXPECT_EQ(diceTable.bankerTurnsLeft, 3);
  ASSERT_TRUE(UntilState(ROUND_START));
}

TEST_F(Flow, ShortOfPointsTopsUpEveryPlayer) {
  DiceRules r = Players(3);
  r.startPoints = 1;
  Start(r);
  ASSERT_TRUE(UntilState(ROUND_START));
  const int child = childInOrder(1);
  diceTable.points[child] = 4;  // below the five a stake can lose
  ASSERT_TRUE(UntilState(SHORT_OF_POINTS));
  EXPECT_EQ(diceFlow.shortPlayer, child);
  ASSERT_TRUE(Until([] { return diceFlow.settleWait == 0; }));
  Frame(kDicePadCircle);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(diceTable.points[p], p == child ? 304 : 600) << p;
  ASSERT_TRUE(UntilState(BETTING));
}

TEST_F(Flow, LeavingFromTheShortageMenu) {
  Start(Players(2));
  ASSERT_TRUE(UntilState(ROUND_START));
  diceTable.points[diceTable.banker] = 1;
  ASSERT_TRUE(UntilState(SHORT_OF_POINTS));
  EXPECT_EQ(diceFlow.shortPlayer, diceTable.banker);
  Frame(kDicePadDown);
  Frame(kDicePadCircle);
  EXPECT_EQ(diceFlow.state, LEAVE);
  ASSERT_TRUE(Until([&] { return host.left; }, 0, 20));
  EXPECT_EQ(diceFlow.leaveFade, 6);
}

// The child pays: its points fall over 16 frames, the chip pauses 15, the banker's rise over 16.
TEST_F(Flow, TransferLowersPausesThenRaises) {
  Start(Players(2));
  ASSERT_TRUE(UntilState(BANKER_RESULT, kDicePadTriangle));
  diceFlow.bankerHand = 6;  // a point of 6 wins against the child, at one times the stake
  const int banker = diceTable.banker, child = 1 - banker;
  ASSERT_TRUE(UntilState(SETTLEMENT));
  ASSERT_EQ(diceTable.amount[child], -1);
  diceTable.amount[child] = -15;  // a stake of 15 makes one point a frame
  std::vector<int> childPoints{diceTable.points[child]}, bankerPoints{diceTable.points[banker]};
  while (diceFlow.state == SETTLEMENT && childPoints.size() < 200) {
    Frame();
    childPoints.push_back(diceTable.points[child]);
    bankerPoints.push_back(diceTable.points[banker]);
  }
  std::vector<int> falls, rises;
  for (size_t i = 1; i < childPoints.size(); ++i) {
    if (childPoints[i] < childPoints[i - 1]) falls.push_back(int(i));
    if (bankerPoints[i] > bankerPoints[i - 1]) rises.push_back(int(i));
  }
  ASSERT_EQ(falls.size(), 15u);
  ASSERT_EQ(rises.size(), 15u);
  EXPECT_EQ(falls.back() - falls.front(), 14);
  // 15 frames of pause, the turn, the first frame at the whole amount, then the first rise.
  EXPECT_EQ(rises.front() - falls.back(), 15 + 1 + 1 + 1);
  EXPECT_EQ(childPoints.back(), 85);
  EXPECT_EQ(bankerPoints.back(), 115);
  EXPECT_EQ(diceTable.shown[child], -1);
}

// The out-of-bowl chance: rule 1 throws out of the bowl when the throw's draw of 100 is below 6,
// rule 2 below 11, rule 0 never. The draw follows the frame's own draw and the dice's start, so
// the test seeds the generator at the throw, replays both on a scratch throw to learn the draw,
// and seeds again.
TEST_F(Flow, TheOutOfBowlChanceFollowsTheRule) {
  std::vector<std::pair<std::uint32_t, int>> seeds;  // seed, its draw
  for (int wanted : {0, 5, 6, 10, 11, 99}) {
    for (std::uint32_t seed = 1;; ++seed) {
      kitMtSeed(seed);
      kitMtRand(1);
      DiceThrow scratch{};
      startDiceThrow(&scratch, [](int) {});
      if (int(kitMtRand(100)) == wanted) {
        seeds.emplace_back(seed, wanted);
        break;
      }
    }
  }
  for (int rule : {0, 1, 2}) {
    for (const auto& [seed, draw] : seeds) {
      DiceRules r = Players(2);
      r.outOfBowl = rule;
      Start(r);
      ASSERT_TRUE(UntilState(BETTING));
      ASSERT_TRUE(Until([] { return diceFlow.settleWait == 0; }));
      Frame(kDicePadTriangle);  // the child's stake
      ASSERT_TRUE(UntilState(BANKER_THROW));
      ASSERT_FALSE(diceFlow.throwing);
      for (int f = 0; f < 50 && !diceFlow.throwing; ++f) {
        kitMtSeed(seed);
        Frame(kDicePadTriangle);
      }
      ASSERT_TRUE(diceFlow.throwing) << "rule " << rule;
      const bool out = (rule == 1 && draw < 6) || (rule == 2 && draw < 11);
      EXPECT_EQ(diceFlow.outOfBowlThrow, out ? 1 : 0) << "rule " << rule << " draw " << draw;
      EXPECT_EQ(diceFlow.bankerHand == HAND_OUT, out) << "rule " << rule << " draw " << draw;
    }
  }
}

// START opens the pause in a round; its second row leaves for the title, its first row and
// CROSS return to the round where it was.
TEST_F(Flow, ThePauseMenuLeavesForTheTitleOnlyFromItsSecondRow) {
  struct Case {
    std::vector<std::uint32_t> keys;  // pressed in the pause, one a frame
    bool leaves;
  };
  const Case cases[] = {
      {{kDicePadDown, kDicePadCircle}, true},
      {{kDicePadCircle}, false},
      {{kDicePadDown, kDicePadUp, kDicePadCircle}, false},
      {{kDicePadDown, kDicePadCross}, false},
  };
  for (const Case& c : cases) {
    host.left = false;
    Start(Players(2));
    ASSERT_TRUE(UntilState(BETTING));
    ASSERT_TRUE(Until([] { return diceFlow.transitionDelay == 0 && diceFlow.settleWait == 0; }, 0, 100));
    Frame(kDicePadStart);
    ASSERT_EQ(diceFlow.state, PAUSE);
    for (std::uint32_t key : c.keys) Frame(key);
    if (c.leaves) {
      EXPECT_EQ(diceFlow.state, LEAVE_FROM_PAUSE);
      ASSERT_TRUE(Until([&] { return host.left; }, 0, 20));
      EXPECT_EQ(diceFlow.leaveFade, 6);
      continue;
    }
    EXPECT_EQ(diceFlow.state, BETTING);
    for (int f = 0; f < 30; ++f) Frame();
    EXPECT_FALSE(host.left);
  }
}

TEST_F(Flow, ComputerStakeIsUniformUpToTheLimit) {
  DiceRules r = Players(2);
  r.cpuMatch = 1;
  r.startPoints = 0;  // 100 each: maxBet 20
  std::vector<int> counts(22, 0);
  int rounds = 0;
  for (std::uint32_t seed = 1; rounds < 600; ++seed) {
    Start(r, seed);
    ASSERT_TRUE(UntilState(BETTING, kDicePadCircle));
    if (diceTable.currentChild != 1) continue;
    ASSERT_TRUE(Until([] { return diceFlow.childrenBet == 1; }, 0, 200));
    ++counts[diceTable.bet[1]];
    ++rounds;
  }
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[21], 0);
  for (int b = 1; b <= 20; ++b) {
    EXPECT_GT(counts[b], 10) << b;  // 30 expected each
    EXPECT_LT(counts[b], 55) << b;
  }
}

TEST_F(Flow, TracesEveryThrowResultAndSettlement) {
  Start(Players(2));
  int throws = 0, results = 0, points = 0;
  auto count = [&] {
    throws = results = points = 0;
    for (const std::string& t : host.traces) {
      throws += t.rfind("pebblo throw ", 0) == 0;
      results += t.rfind("pebblo result ", 0) == 0;
      points += t.rfind("pebblo points ", 0) == 0;
    }
    return points >= 3;
  };
  ASSERT_TRUE(Until(count, kDicePadTriangle, 20000));
  EXPECT_GE(throws, 3);
  EXPECT_EQ(results, points);
}

TEST_F(Flow, ChildTieUnderRethrowRuleRestoresTheAllowance) {
  DiceRules r = Players(2);
  r.drawRule = 1;
  r.throwLimit = 1;  // two throws
  Start(r);
  ASSERT_TRUE(UntilState(BANKER_RESULT, kDicePadTriangle));
  diceFlow.bankerHand = 3;
  ASSERT_TRUE(UntilState(CHILD_RESULT, kDicePadTriangle));
  diceFlow.throwsLeft = 1;  // as on the last throw
  diceFlow.childHand = 3;
  ASSERT_TRUE(UntilState(CHILD_NO_HAND));
  Frame();
  EXPECT_EQ(diceFlow.throwsLeft, 2);
  EXPECT_EQ(diceFlow.pendingState, CHILD_THROW);
}

// START in a child's result: refused while the result panel lands and for the settle wait after
// it, then it opens the pause.
TEST_F(Flow, StartOpensThePauseInAChildsResultOnceItsPanelHasLanded) {
  Start(Players(2));
  ASSERT_TRUE(UntilState(BANKER_RESULT, kDicePadTriangle));
  diceFlow.bankerHand = 3;
  ASSERT_TRUE(UntilState(CHILD_RESULT, kDicePadTriangle));
  ASSERT_TRUE(Until([] { return diceFlow.childPanel == kPanelFrames; }));
  Frame(kDicePadStart);
  EXPECT_EQ(diceFlow.state, CHILD_RESULT);
  ASSERT_TRUE(Until([] { return diceFlow.settleWait == 0; }, 0, kDelayFrames + 1));
  ASSERT_EQ(diceFlow.state, CHILD_RESULT);
  Frame(kDicePadStart);
  EXPECT_EQ(diceFlow.state, PAUSE);
}

// The camera: the thrower's side for a throw, the pause view for the shortage menu.
TEST_F(Flow, TheViewFollowsTheRound) {
  Start(Players(2));
  ASSERT_TRUE(UntilState(BANKER_THROW, kDicePadTriangle));
  EXPECT_NE(diceFlow.viewRequest, kViewPause);
  ASSERT_TRUE(UntilState(ROUND_START, kDicePadTriangle));
  diceTable.points[diceTable.banker] = 1;
  ASSERT_TRUE(UntilState(SHORT_OF_POINTS));
  EXPECT_EQ(diceFlow.viewRequest, kViewPause);
}

// A child left without a hand by its last throw loses with the loss caption up as long as after a
// hand below the banker's point.
TEST_F(Flow, ALossWithoutAHandShowsItsCaptionTheFullTime) {
  const auto captionFrames = [this](int childHand) {
    DiceRules r = Players(2);
    r.throwLimit = 2;  // one throw
    Start(r);
    EXPECT_TRUE(UntilState(BANKER_RESULT, kDicePadTriangle));
    diceFlow.bankerHand = 3;
    EXPECT_TRUE(UntilState(CHILD_RESULT, kDicePadTriangle));
    diceFlow.childHand = childHand;
    EXPECT_TRUE(UntilState(CHILD_LOSES));
    int frames = 0;
    while (diceFlow.pendingState != SETTLEMENT && frames < 500) Frame(), ++frames;
    return frames;
  };
  const int afterALowerHand = captionFrames(2);
  EXPECT_GT(afterALowerHand, 2);
  EXPECT_EQ(captionFrames(HAND_NONE), afterALowerHand);
}

}  // namespace

namespace {

// The module's scene switch: scene 7 (a page no menu reaches, with an empty record) is refused and
// the current scene stays; the play scene's set-up runs.
TEST(SceneSwitch, SceneSevenIsRefused) {
  static int playSetups = 0;
  static const FwMachineRules rules{.form = FwMachine::Twelve, .playLeavesAtOnce = true,
                                    .logs = FwMachineRules::Pebblo};
  static FwSceneSetups setups{};
  setups.setup[kScenePlay] = [] { ++playSetups; };
  fwMachineInstall(&rules, &setups, nullptr);
  setGameScene(kScenePlay);
  ASSERT_EQ(gameLoop.currentScene, kScenePlay);
  EXPECT_EQ(playSetups, 1);
  GameSceneRecord* play = gameLoop.record;
  setGameScene(kSceneExit7);
  EXPECT_EQ(gameLoop.currentScene, kScenePlay);
  EXPECT_EQ(gameLoop.record, play);
}

}  // namespace

namespace {

// Loaded dice: L or R held with SQUARE in a child's throw prompt steps the preset (wrapping both
// ways); the child's throw then shows the preset's faces, and the last preset leaves the bowl.
TEST_F(Flow, LoadedDicePresetsSetTheChildsFaces) {
  Start(Players(2));
  ASSERT_TRUE(UntilState(BANKER_RESULT, kDicePadTriangle));
  diceFlow.bankerHand = 3;
  ASSERT_TRUE(UntilState(CHILD_THROW));
  host.held = kDicePadL;
  Frame(kDicePadSquare);
  EXPECT_EQ(diceFlow.loadedDice, 17);
  EXPECT_EQ(host.traces.back(), "いかさまションベン out\n");
  host.held = kDicePadR;
  for (int i = 0; i < 10; ++i) Frame(kDicePadSquare);  // 17 wraps to 0, then on to 9: 4-5-6
  host.held = 0;
  EXPECT_EQ(diceFlow.loadedDice, 9);
  Frame(kDicePadTriangle);
  std::int32_t sorted[3] = {diceTable.childFaces[0], diceTable.childFaces[1], diceTable.childFaces[2]};
  std::sort(sorted, sorted + 3);
  EXPECT_EQ(sorted[0], 3);
  EXPECT_EQ(sorted[2], 5);
  EXPECT_EQ(diceFlow.childHand, HAND_NONE);  // a child's 4-5-6 counts only under payout456 1
  diceResetTable(Players(2));
  EXPECT_EQ(diceFlow.loadedDice, 9);  // kept for the module's whole run
}

}  // namespace
