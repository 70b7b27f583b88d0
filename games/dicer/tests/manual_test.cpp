// The manual in-process: when the topic menu's lists take input, the cursor's wrap, the lists the
// topics open and the way back, the pages the RULE rows start; and the page frame over the field
// rules: the lead-in, the script and dice list, a freeze, a page file that is missing.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/kit/kitsheet.h"
#include "engine/movie/vlibmpeg.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/battle/battle.h"
#include "games/dicer/field/field.h"
#include "games/dicer/manual/manual_mode.h"
#include "games/dicer/play/camera.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/puzzle_world.h"
#include "games/dicer/tests/sub_menu_test.h"
#include "games/dicer/wars/shots.h"
#include "platform/kernel/kernel.h"

using namespace dicer_test;

// The cells the page draws, seen on their way to the sheet (wrapped at link time).
namespace {
struct CellDraw {
  const vlibPictureSheet* sheet;
  int cell;
  float colour[4];
  float x, y;
};
bool recordCells = false;
std::array<CellDraw, 256> cellDraws;
int cellDrawCount = 0;
}  // namespace

extern "C" {
void __real__ZN16vlibPictureSheet13DrawCellSizedEPKS_iPKfiffff(const vlibPictureSheet*, int, const float*, int, float,
                                                               float, float, float);
void __wrap__ZN16vlibPictureSheet13DrawCellSizedEPKS_iPKfiffff(const vlibPictureSheet* sheet, int cell,
                                                               const float* colour, int layer, float x, float y,
                                                               float w, float h) {
  if (recordCells && cellDrawCount < int(cellDraws.size()))
    cellDraws[cellDrawCount++] = {sheet, cell, {colour[0], colour[1], colour[2], colour[3]}, x, y};
  __real__ZN16vlibPictureSheet13DrawCellSizedEPKS_iPKfiffff(sheet, cell, colour, layer, x, y, w, h);
}
}

namespace {

void ManualStep() { modeRecords[kModeManual].subMenu(); }

class Manual : public SubMenuTest<ManualStep> {
 protected:
  void SetUp() override {
    Reset();
    ResetShell();
    soundLoad(kCommonList);
    MNinitMode();
    modeRecord = &modeRecords[kModeManual];
    modeRecords[kModeManual].subMenuInit();
    gameState = kStateSubMenu;
  }
  // The topic list settled, then topic `topic`'s list opened and settled.
  void OpenTopic(int topic) {
    Frames(35);
    manualMenu.cursor[0] = topic;
    Frame(kPadCircle);
    Frames(34 + 35);
    ASSERT_EQ(manualMenu.list, topic + 1);
  }
};

}  // namespace

// The manual's start puts the two layer cameras to its start views (BATTLE's).
TEST_F(Manual, StartResetsTheLayerCameras) {
  static std::vector<std::array<int, 3>> resets;
  resets.clear();
  cameraOutput.layerReset = [](int camera, const float*, int x, int y) { resets.push_back({camera, x, y}); };
  MNinitMode();
  cameraOutput.layerReset = nullptr;
  EXPECT_EQ(resets, (std::vector<std::array<int, 3>>{{0, -198, -72}, {1, 198, -72}}));
}

// A list takes its first input once its rows have slid in: on frame 35 of lists 0 and 1, 30 of
// list 2 and 20 of lists 3 and 4 (DOWN is the probe).
TEST_F(Manual, InputWaitsForTheRowsToSlideIn) {
  struct Case {
    int list, frame;
  } const cases[] = {{0, 35}, {1, 35}, {2, 30}, {3, 20}, {4, 20}};
  for (const Case& c : cases) {
    for (int frame : {c.frame - 1, c.frame}) {
      SCOPED_TRACE(testing::Message() << "list " << c.list << " frame " << frame);
      SetUp();
      if (c.list > 0) {
        Frames(35);
        manualMenu.cursor[0] = c.list - 1;
        Frame(kPadCircle);
        Frames(34);
        ASSERT_EQ(manualMenu.list, c.list);
        ASSERT_EQ(manualMenu.openFrames, 0);
      }
      Frames(frame - 1);
      Frame(kPadDown);
      EXPECT_EQ(manualMenu.cursor[c.list], frame == c.frame ? 1 : 0);
    }
  }
}

TEST_F(Manual, CursorWrapsOverExit) {
  Frames(35);
  Press(kPadUp);
  EXPECT_EQ(manualMenu.cursor[0], 5) << "UP on RULE gives EXIT";
  Frames(10);  // past the cue's cooldown
  Press(kPadDown);
  EXPECT_EQ(manualMenu.cursor[0], 0) << "DOWN on EXIT gives RULE";
  EXPECT_EQ(Cues(3), 2);
  OpenTopic(3);  // TIPS: DICE, KEY, EXIT
  Press(kPadUp);
  EXPECT_EQ(manualMenu.cursor[4], 2);
}

// CROSS, or CIRCLE on EXIT, in a topic's list goes back to the topics with the cursor on that topic.
TEST_F(Manual, SubListReturnsToItsTopic) {
  for (int topic = 0; topic < 4; ++topic) {
    for (bool onExit : {false, true}) {
      SCOPED_TRACE(testing::Message() << "topic " << topic << (onExit ? " EXIT" : " CROSS"));
      SetUp();
      OpenTopic(topic);
      if (onExit) Press(kPadUp);
      Frame(onExit ? kPadCircle : kPadCross);
      Frames(34);
      EXPECT_EQ(manualMenu.list, 0);
      EXPECT_EQ(manualMenu.cursor[0], topic);
      EXPECT_EQ(gameState, kStateSubMenu);
    }
  }
}

TEST_F(Manual, ExitAndCrossLeaveForTheMainMenu) {
  for (std::uint32_t key : {kPadCircle, kPadCross}) {
    SetUp();
    Frames(35);
    manualMenu.cursor[0] = 5;
    Frame(key);
    EXPECT_EQ(gameState, kStateChange) << key;
    EXPECT_EQ(nextModeKind, kModeMenu) << key;
    EXPECT_EQ(Cues(1), 1) << key;
  }
}

// Each RULE row starts its page kind (with cue 0) through the game's page start.
TEST_F(Manual, RuleRowsStartTheirPages) {
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    SetUp();
    OpenTopic(0);
    manualMenu.cursor[1] = row;
    Frame(kPadCircle);
    EXPECT_EQ(gameState, kStateRoundStart);
    EXPECT_EQ(manualRun.kind, row);
    EXPECT_EQ(manualRun.part, 0);
    EXPECT_EQ(Cues(0), 2) << "the topic and the row";
  }
  EXPECT_EQ(ManualPageKind(1, 4), 4);
  EXPECT_EQ(ManualPageKind(1, 5), -1) << "EXIT starts nothing";
  // The other lists' rows: GAME MODE's TRIAL, BATTLE, WARS and PUZZLE, SEVEN and SLIDE, DICE and
  // KEY.
  struct Row {
    int list, cursor, kind;
  } const rows[] = {{2, 0, 5}, {2, 1, 6}, {2, 2, 7}, {2, 3, 8}, {2, 4, -1}, {3, 0, 9},
                    {3, 1, 10}, {3, 2, -1}, {4, 0, 11}, {4, 1, 12}, {4, 2, -1}};
  for (const Row& r : rows) EXPECT_EQ(ManualPageKind(r.list, r.cursor), r.kind) << r.list << " " << r.cursor;
}

namespace {

// The page frame over the field rules and the manual's archive from the built disc: a page is
// started as the game's state machine starts it and runs a logic frame per step.
// A logic frame of the game's state machine is one frame of the sub-menu test's pad.
class ManualPage : public SubMenuTest<GameStep> {
 protected:
  template <typename Body>
  void OnManual(Body body) {
    OnConsole([&] {
      FieldWorldOpen("manualpsp.arc", kModeManual);
      Reset();
      ResetShell();
      soundLoad(kCommonList);
      modeKind = kModeManual;
      DiceTimingSet();
      MNinitMode();
      modeRecord = &modeRecords[kModeManual];
      body();
      // The page's scripts live in this console's memory: none may outlive it.
      manualRun = ManualRun{};
      SceneRelease();
      PuzzleWorldClose();
    });
  }
  static void Start(int kind) {
    manualRun.kind = kind;
    manualRun.part = 0;
    gameState = kStateRoundStart;
    Frame();
  }
};

}  // namespace

// During the 30-frame lead-in the walker drops in, 160 units a frame still to go above its cell,
// in its falling motion, and CROSS does nothing; at its end the walker stands on its cell and CROSS
// leaves at once with cue 1, the round's end cleared.
TEST_F(ManualPage, CrossLeavesOnlyAfterTheLeadIn) {
  OnManual([] {
    Start(0);
    for (int i = 0; i < 29; ++i) {
      SCOPED_TRACE(i);
      modeRecords[kModeManual].overlay(nullptr);  // the drop is drawn with the page
      EXPECT_GT(manualRun.leadIn, 0);
      EXPECT_FLOAT_EQ(walkers[0].position[1], -160.0f * float(manualRun.leadIn));
      EXPECT_EQ(walkers[0].animation, 3);
      Frame(i % 2 ? 0u : kPadCross);
      ASSERT_EQ(gameState, kStatePlay);
    }
    EXPECT_EQ(Cues(1), 0);
    Frame();  // the lead-in's last frame
    EXPECT_EQ(manualRun.live, 1);
    EXPECT_FLOAT_EQ(walkers[0].position[1], 0.0f) << "on its cell";
    endState.kind = 64;  // as if the page's round had ended
    Frame(kPadCross);
    EXPECT_EQ(gameState, kStateSubMenuEntry);
    EXPECT_EQ(Cues(1), 1);
    EXPECT_TRUE(manualRun.ended);
    EXPECT_EQ(endState.kind, 0) << "the round's end cleared";
  });
}

// The script moves walker 0 from its start cell; the dice list's first die comes at its frame.
TEST_F(ManualPage, ScriptAndDiceListPlayOnTheField) {
  OnManual([] {
    Start(0);  // the lead-in's first frame
    Frames(29);
    ASSERT_EQ(manualRun.live, 1);
    ASSERT_EQ(manualRun.frame, 0);
    EXPECT_EQ(walkers[0].cellX - 1, 3);
    EXPECT_EQ(walkers[0].cellY - 1, 3);
    EXPECT_EQ(DiceCountState(0xFFFFFFFF), 0);
    Frames(340);  // 12 codes of nothing, then DOWN twice from frame 288
    EXPECT_EQ(walkers[0].cellX - 1, 3);
    EXPECT_NE(walkers[0].cellY - 1, 3) << "moved down by the script";
    Frames(1201 - 340);  // frames 0..1200
    EXPECT_EQ(manualRun.frame, 1201);
    EXPECT_EQ(DiceCountState(0xFFFFFFFF), 1) << "(3,3,142) at frame 1200";
    EXPECT_GT(manualRun.scriptIndex[0], 40);
  });
}

// CHAIN's field stands still during frames 851..1399: neither the walker nor any die takes a
// step (the field's own frame count stops too), where before it they run a step a frame.
TEST_F(ManualPage, FreezeHoldsWalkerAndDice) {
  OnManual([] {
    Start(3);
    Frames(29 + 700);
    const int running = fieldContext.frame;
    Frames(100);
    EXPECT_EQ(fieldContext.frame, running + 100) << "the field runs before the freeze";
    Frames(52);  // frames 0..851
    ASSERT_EQ(manualRun.frame, 852);
    const int frozen = fieldContext.frame;
    std::vector<unsigned char> before(sizeof walkers + sizeof diceRecords);
    std::memcpy(before.data(), walkers, sizeof walkers);
    std::memcpy(before.data() + sizeof walkers, diceRecords, sizeof diceRecords);
    Frames(300);
    EXPECT_EQ(fieldContext.frame, frozen);
    EXPECT_EQ(std::memcmp(before.data(), walkers, sizeof walkers), 0) << "the walkers";
    EXPECT_EQ(std::memcmp(before.data() + sizeof walkers, diceRecords, sizeof diceRecords), 0) << "the dice";
  });
}

// A page whose file is missing from the archive is logged and the list comes back.
TEST_F(ManualPage, MissingPageFileReturnsToTheList) {
  OnManual([] {
    ArcRelease(modeArchive);
    modeArchive = 0;
    testing::internal::CaptureStderr();
    Start(1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("dicer manual: page 1 file score.txt unusable"), std::string::npos) << log;
    EXPECT_EQ(gameState, kStateSubMenuEntry);
  });
}

// KEY and DICE show everything at once with no lead-in; CIRCLE is taken from their frame 6, with
// cue 0.
TEST_F(ManualPage, TipsTakeCircleFromFrameSix) {
  for (int kind : {12, 11}) {
    OnManual([kind] {
      SCOPED_TRACE(kind);
      Start(kind);
      EXPECT_TRUE(manualRun.finished);
      EXPECT_EQ(manualRun.live, 1);
      Frames(4);
      EXPECT_EQ(manualRun.frame, 5);
      Frame(kPadCircle);
      EXPECT_EQ(gameState, kStatePlay) << "frame 5";
      Frame();
      Frame(kPadCircle);
      EXPECT_EQ(gameState, kStateSubMenuEntry);
      EXPECT_EQ(Cues(0), 1);
    });
  }
}

// DICE stands one die of each kind in a column, each at its own random turn, and turns them all
// by the same step every frame.
TEST_F(ManualPage, DiceTurnsOneDieOfEachKind) {
  OnManual([] {
    Start(11);
    EXPECT_EQ(DiceUsed(), 5);
    EXPECT_EQ(fieldContext.walkers, 0);
    float before[5][2];
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const DiceRecord& die = diceRecords[i];
      EXPECT_EQ(die.kind, i);
      EXPECT_EQ(die.state, std::uint32_t(kDieStanding));
      EXPECT_FLOAT_EQ(die.position[0], -1250);
      EXPECT_FLOAT_EQ(die.position[1], 4000);
      EXPECT_FLOAT_EQ(die.position[2], 6200 - 1600 * i);
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(die.rotation[k] >= 0 && die.rotation[k] < 6.2832f) << k;
      before[i][0] = die.rotation[0], before[i][1] = die.rotation[1];
    }
    EXPECT_FALSE(diceRecords[0].rotation[2] == diceRecords[1].rotation[2] && diceRecords[1].rotation[2] == diceRecords[2].rotation[2])
        << "random start turns";
    Frames(10);
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(diceRecords[i].rotation[0] - before[i][0], 10 * 0.06544985f, 1e-4) << i;
      EXPECT_NEAR(diceRecords[i].rotation[1] - before[i][1], 10 * 0.03926991f, 1e-4) << i;
      EXPECT_FLOAT_EQ(diceRecords[i].position[1], 4000) << "they stay where they are";
    }
  });
}

// SLIDE's first part ends by itself at frame 5400 and its second starts where the first left the
// script and the dice list (code 225, die 6); from the second's end CIRCLE goes back to the list.
TEST_F(ManualPage, SlidePassesToItsSecondPartByItself) {
  OnManual([] {
    testing::internal::CaptureStderr();
    Start(10);
    Frames(29 + 5400);
    EXPECT_EQ(manualRun.part, 0);
    EXPECT_EQ(manualRun.scriptIndex[0], 225) << "5400 frames read 225 codes";
    EXPECT_EQ(manualRun.diceIndex, 6);
    Frames(4);  // the end countdown, the next part's start
    EXPECT_EQ(manualRun.part, 1);
    EXPECT_EQ(manualRun.scriptIndex[0], 225);
    EXPECT_EQ(manualRun.diceIndex, 6);
    Frames(29 + 3001);
    EXPECT_TRUE(manualRun.finished);
    EXPECT_EQ(manualRun.diceIndex, 24);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("calcSCRIPT end!!"), std::string::npos) << "no part reads past its own codes";
    EXPECT_EQ(Cues(0), 0) << "the first part ended without CIRCLE";
    Frame(kPadCircle);
    Frames(3);  // the end countdown, the list's return
    EXPECT_TRUE(manualRun.ended);
    EXPECT_EQ(gameState, kStateSubMenu);
    EXPECT_EQ(Cues(0), 1);
  });
}

namespace {

// The explanations a page's text window showed from the lead-in's end until the page finished or
// passed to its next part, each with the frame counter it first showed on.
struct Shown {
  std::string upper, lower;
  int from;
};
std::vector<Shown> WatchTexts(int kind, int part) {
  manualRun.kind = kind;
  manualRun.part = part;
  gameState = kStateRoundStart;
  for (int i = 0; i < 30 && (i == 0 || manualRun.live != 1); ++i) GameStep();  // through any lead-in
  std::vector<Shown> seen;
  if (gameState != kStatePlay) return seen;
  while (!manualRun.finished && !manualRun.ended && manualRun.part == part && manualRun.endCountdown == 0) {
    const ManualLines l = ManualShownLines();
    if (seen.empty() || seen.back().upper != l.upper || seen.back().lower != l.lower)
      seen.push_back({l.upper, l.lower, manualRun.frame});
    GameStep();
  }
  if (manualRun.finished) {
    const ManualLines l = ManualShownLines();
    if (seen.empty() || seen.back().upper != l.upper || seen.back().lower != l.lower) seen.push_back({l.upper, l.lower, manualRun.frame});
  }
  return seen;
}

struct TextCase {
  int kind, part, entries;
  bool circleLast;  // the last entry says CIRCLE goes on
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << "page " << c.kind << " part " << c.part; }
class ManualPageTexts : public ManualPage, public testing::WithParamInterface<TextCase> {};

}  // namespace

// Every RULE and TECHNICS page tells its whole explanation: a new entry every 600 frames, each one
// its own and none blank, and where CIRCLE goes on the last one says so. HAPPY ONE keeps only the
// CIRCLE line from 2200; SLIDE's first part keeps its own last entry to its end, its second goes
// on from there.
TEST_P(ManualPageTexts, ShowAllTheirExplanations) {
  const TextCase c = GetParam();
  OnManual([&] {
    const std::vector<Shown> seen = WatchTexts(c.kind, c.part);
    EXPECT_EQ(int(seen.size()), c.entries);
    if (seen.empty()) return;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_FALSE(seen[i].upper.empty() && seen[i].lower.empty());
      if (i > 0) EXPECT_EQ(seen[i].from, c.kind == 4 && i == 4 ? 2200 : 600 * int(i));
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(seen[j].upper + seen[j].lower, seen[i].upper + seen[i].lower);
    }
    EXPECT_EQ(seen.back().lower.find("<I0>") != std::string::npos, c.circleLast);
    if (c.kind == 4) EXPECT_TRUE(seen.back().upper.empty()) << "HAPPY ONE's CIRCLE line alone";
    if (c.kind == 10 && c.part == 1) {
      const ManualLines first = ManualShownLines();
      manualRun.part = 0;
      manualRun.frame = 5399;
      manualRun.finished = false;
      EXPECT_STRNE((std::string(first.upper) + first.lower).c_str(),
                   (std::string(ManualShownLines().upper) + ManualShownLines().lower).c_str());
    }
  });
}
INSTANTIATE_TEST_SUITE_P(, ManualPageTexts,
                         testing::Values(TextCase{0, 0, 5, true}, TextCase{1, 0, 7, true}, TextCase{2, 0, 10, true},
                                         TextCase{3, 0, 8, true}, TextCase{4, 0, 5, true}, TextCase{10, 0, 9, false},
                                         TextCase{10, 1, 6, true}, TextCase{5, 0, 5, false}, TextCase{5, 1, 10, false},
                                         TextCase{5, 2, 8, false}, TextCase{9, 0, 2, false}, TextCase{9, 1, 4, true},
                                         TextCase{9, 2, 5, true}, TextCase{8, 0, 4, false},
                                         TextCase{8, 1, 6, false}, TextCase{6, 0, 11, false},
                                         TextCase{6, 1, 4, false}, TextCase{7, 0, 7, false},
                                         TextCase{7, 1, 3, false}, TextCase{7, 2, 5, false},
                                         TextCase{7, 3, 6, false}, TextCase{7, 4, 2, false}),
                         [](const testing::TestParamInfo<TextCase>& i) {
                           return "Kind" + std::to_string(i.param.kind) + "Part" + std::to_string(i.param.part);
                         });

// SCORE shows player 0's score rolling up to what the joined dice scored (the 3s of its first
// explanation), and back to 0 with the page's reset at 1700.
TEST_F(ManualPage, ScoreDisplayFollowsTheScore) {
  OnManual([] {
    Start(1);
    int scoredAt = -1, caughtUpAt = -1;
    while (manualRun.frame < 1702) {
      GameStep();
      modeRecords[kModeManual].overlay(nullptr);
      EXPECT_LE(manualRun.shownScore, walkers[0].score > 0 ? walkers[0].score : 0) << manualRun.frame;
      if (scoredAt < 0 && walkers[0].score > 0) scoredAt = manualRun.frame;
      if (scoredAt >= 0 && caughtUpAt < 0 && manualRun.shownScore == walkers[0].score) caughtUpAt = manualRun.frame;
      if (manualRun.frame == 1699) EXPECT_GT(manualRun.shownScore, 0) << "shown until the reset";
    }
    ASSERT_GT(scoredAt, 0) << "the script joins dice before the reset";
    EXPECT_LE(caughtUpAt - scoredAt, 10) << "the roll-up";
    EXPECT_EQ(manualRun.shownScore, 0) << "after the reset";
  });
}

// SCORE, GROUND and CHAIN finish at 3600, 5400 and 4200 and CIRCLE then passes each to the next
// page; HAPPY ONE's CIRCLE from 2200 returns to the RULE list on its row. CIRCLE pressed on every
// other frame before a page finishes does nothing.
TEST_F(ManualPage, RulePagesPassOnWithCircleOnceFinished) {
  OnManual([] {
    testing::internal::CaptureStderr();
    manualMenu.list = 1;
    manualMenu.cursor[1] = 1;
    Start(1);
    struct Case {
      int kind, finish;  // frames
    } const cases[] = {{1, 3600}, {2, 5400}, {3, 4200}, {4, 2200}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.kind);
      ASSERT_EQ(manualRun.kind, c.kind);
      for (int i = 0; i < c.finish + 100 && manualRun.kind == c.kind && !manualRun.ended; ++i) {
        const int f = manualRun.frame;
        const bool press = manualRun.live == 1 && (f == c.finish || (f % 2 == 0 && f < c.finish - 1));
        Frame(press ? kPadCircle : 0u);
      }
      if (c.kind < 4) Frame();  // the next page's start
    }
    EXPECT_TRUE(manualRun.ended);
    Frame();
    EXPECT_EQ(manualMenu.list, 1);
    EXPECT_EQ(manualMenu.cursor[1], 4) << "on HAPPY ONE's row";
    EXPECT_EQ(Cues(0), 4) << "one cue for each CIRCLE that passed on";
    const std::string log = testing::internal::GetCapturedStderr();
    std::size_t at = 0;
    for (const char* line : {"page 1 part 0 end 3600", "page 2 part 0 start", "page 2 part 0 end 5400", "page 3 part 0 start",
                             "page 3 part 0 end 4200", "page 4 part 0 start", "page 4 part 0 end 2200"}) {
      at = log.find(line, at);
      EXPECT_NE(at, std::string::npos) << line << "\n" << log.substr(0, 3000);
      if (at == std::string::npos) break;
    }
  });
}

// TRIAL needs no input: each part passes to the next by itself where the last left the script and
// the dice list (CIRCLE, held at every part's end, does nothing), part 0's field fill ends its
// round as field full, part 1 moves the walker to (4, 3) at 3600, and after part 2 the GAME MODE
// list comes back by itself, no part having read another's codes.
TEST_F(ManualPage, TrialPlaysItsPartsByItself) {
  OnManual([] {
    testing::internal::CaptureStderr();
    manualMenu.list = 2;
    Start(5);
    int fullAt = -1, standingAtFull = 0;
    while (manualRun.part == 0 && !manualRun.ended) {
      Frame(manualRun.frame > 2790 ? kPadCircle : 0u);
      if (fullAt < 0 && endState.kind == 64) fullAt = manualRun.frame, standingAtFull = DiceCountState(kDieStanding);
      EXPECT_LE(manualRun.fillCursor, 49);
    }
    EXPECT_GT(fullAt, 1860) << "the fill ends the round";
    EXPECT_GE(standingAtFull, 49);
    EXPECT_EQ(manualRun.part, 1);
    Frame();  // the next part's start
    EXPECT_EQ(manualRun.scriptIndex[0], 125);
    EXPECT_EQ(manualRun.diceIndex, 18);
    EXPECT_EQ(endState.kind, 0) << "a new round";
    Frames(29 + 3601);
    EXPECT_EQ(walkers[0].cellX - 1, 4);
    EXPECT_EQ(walkers[0].cellY - 1, 3);
    while (manualRun.part == 1 && !manualRun.ended) Frame(manualRun.frame > 5990 ? kPadCircle : 0u);
    Frame();
    EXPECT_EQ(manualRun.part, 2);
    EXPECT_EQ(manualRun.scriptIndex[0], 375);
    EXPECT_EQ(manualRun.diceIndex, 35);
    Frames(29 + 4800);
    EXPECT_EQ(manualRun.diceIndex, 83);
    EXPECT_EQ(manualRun.frame, 4800);
    EXPECT_FALSE(manualRun.ended);
    Frame(kPadCircle);
    EXPECT_TRUE(manualRun.ended) << "the list by itself at 4800";
    EXPECT_EQ(gameState, kStateSubMenuEntry);
    Frame();
    EXPECT_EQ(manualMenu.list, 2);
    EXPECT_EQ(manualMenu.cursor[2], 0) << "on TRIAL's row";
    EXPECT_EQ(Cues(0), 0) << "CIRCLE did nothing";
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("calcSCRIPT end!!"), std::string::npos);
    EXPECT_NE(log.find("dicer manual: page 5 part 2 end 4800"), std::string::npos) << log.substr(0, 2000);
  });
}

// SEVEN's first part shows one die in the air with no walker and no lead-in, turns it from frame
// 241, sets it straight at 1199 and passes on at 1200 without input; the second part's walker
// stands on a die on (3, 3) and CIRCLE takes it to the third, which CIRCLE leaves for SLIDE.
TEST_F(ManualPage, SevenTurnsItsDieThenPlays) {
  OnManual([] {
    testing::internal::CaptureStderr();
    manualMenu.list = 3;
    Start(9);
    EXPECT_EQ(manualRun.live, 1) << "no lead-in";
    EXPECT_EQ(fieldContext.walkers, 0);
    EXPECT_EQ(DiceUsed(), 1);
    const DiceRecord& die = diceRecords[0];
    EXPECT_EQ(die.state, std::uint32_t(kDieStanding));
    EXPECT_FLOAT_EQ(die.position[0], 4000);
    EXPECT_FLOAT_EQ(die.position[1], -1000);
    Frames(240);  // frames 1..240
    EXPECT_FLOAT_EQ(die.rotation[0], 0) << "still until 241";
    Frames(100);
    EXPECT_NEAR(die.rotation[0], 100 * 0.05235988f, 1e-3);
    EXPECT_NEAR(die.rotation[1], 100 * 0.02617994f, 1e-3);
    EXPECT_FLOAT_EQ(die.position[1], -1000) << "it stays in the air";
    Frames(859);  // to frame 1199
    EXPECT_FLOAT_EQ(die.rotation[0], 0) << "set straight at 1199";
    EXPECT_EQ(manualRun.part, 0);
    Frames(4);  // frame 1200, the end countdown, the next part's start
    EXPECT_EQ(manualRun.part, 1);
    EXPECT_EQ(Cues(0), 0) << "without CIRCLE";
    EXPECT_EQ(walkers[0].level, 1) << "on the die under (3, 3)";
    EXPECT_EQ(manualRun.scriptIndex[0], 50);
    for (int i = 0; i < 1900 && !manualRun.finished; ++i) Frame();
    EXPECT_EQ(manualRun.frame, 1800) << "finished";
    EXPECT_EQ(manualRun.diceIndex, 8);
    Frame(kPadCircle);
    Frames(4);
    EXPECT_EQ(manualRun.part, 2);
    EXPECT_EQ(manualRun.scriptIndex[0], 150);
    EXPECT_EQ(manualRun.diceIndex, 8);
    for (int i = 0; i < 2500 && !manualRun.finished; ++i) Frame();
    EXPECT_EQ(manualRun.frame, 2400) << "finished";
    EXPECT_EQ(manualRun.diceIndex, 19);
    Frame(kPadCircle);
    Frames(4);
    EXPECT_EQ(manualRun.kind, 10) << "SLIDE next";
    EXPECT_EQ(manualMenu.cursor[3], 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("calcSCRIPT end!!"), std::string::npos);
  });
}

// PUZZLE builds stage A (floor on x and y 1..4, four NORMAL dice, four steps) for its first part
// and stage B (column 0 floor too, (4, 2) a hole, one die of each kind, seven steps) for its
// second. The first part's walker uses up its steps and the round ends as failed; the part still
// runs to 2600 and passes on by itself, the second stage starting with the end-step counter at
// 75, and after the second's 3500 frames the list comes back on PUZZLE's row.
TEST_F(ManualPage, PuzzleBuildsItsStagesAndPlaysThemOut) {
  OnManual([] {
    testing::internal::CaptureStderr();
    manualMenu.list = 2;
    manualMenu.cursor[2] = 3;
    Start(8);
    struct Cell {
      int x, y;
      bool holeA, holeB;
    } const cells[] = {{0, 3, true, false}, {1, 1, false, false}, {4, 4, false, false}, {5, 3, true, true},
                       {3, 0, true, true},  {3, 5, true, true},   {4, 2, false, true}};
    const auto checkStage = [&](int part) {
      SCOPED_TRACE(part);
      for (const Cell& c : cells) EXPECT_EQ(CellType(c.x + 1, c.y + 1) == 3, part == 0 ? c.holeA : c.holeB) << c.x << "," << c.y;
      EXPECT_EQ(DiceUsed(), part == 0 ? 4 : 5);
      EXPECT_EQ(walkers[0].cellX - 1, 4);
      EXPECT_EQ(walkers[0].cellY - 1, 3);
      EXPECT_EQ(walkers[0].stepsLeft, part == 0 ? 4 : 7);
      EXPECT_EQ(puzzle.hintFace, part == 0 ? 4 : 5);
    };
    checkStage(0);
    EXPECT_EQ(diceRecords[2].kind, 0);
    int failedAt = -1;
    while (manualRun.part == 0 && !manualRun.ended) {
      Frame();
      if (failedAt < 0 && endState.kind == 32) failedAt = manualRun.frame;
    }
    EXPECT_GT(failedAt, 0) << "out of steps";
    EXPECT_EQ(walkers[0].stepsLeft, 0);
    EXPECT_EQ(endState.stepFrames, 0) << "the run-out end has played out";
    Frame();
    EXPECT_EQ(manualRun.part, 1);
    EXPECT_EQ(endState.stepFrames, 75) << "the second stage's end-step counter starts at 75";
    checkStage(1);
    EXPECT_EQ(diceRecords[0].kind, 3) << "STONE";
    EXPECT_EQ(diceRecords[3].kind, 4) << "IRON";
    EXPECT_EQ(endState.kind, 0);
    testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3600 && !manualRun.ended; ++i) Frame();
    EXPECT_TRUE(manualRun.ended);
    EXPECT_EQ(manualRun.frame, 3500);
    Frame();
    EXPECT_EQ(manualMenu.list, 2);
    EXPECT_EQ(manualMenu.cursor[2], 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("calcSCRIPT end!!"), std::string::npos) << "the second part's script lasts";
  });
}

// BATTLE plays two scripted walkers from (2, 2) and (5, 5) on an 8 x 8 field with four squares of
// face rights each; both scripts move their walkers, the second part starts both at code 275 with
// the ten dice put, and the list comes back by itself on BATTLE's row, no script read past its
// part.
TEST_F(ManualPage, BattlePlaysTwoScriptedWalkers) {
  OnManual([] {
    testing::internal::CaptureStderr();
    manualMenu.list = 2;
    manualMenu.cursor[2] = 1;
    Start(6);
    EXPECT_EQ(fieldContext.width, 8);
    EXPECT_EQ(fieldContext.walkers, 2);
    EXPECT_EQ(walkers[0].cellX - 1, 2);
    EXPECT_EQ(walkers[1].cellX - 1, 5);
    EXPECT_EQ(walkers[1].cellY - 1, 5);
    EXPECT_EQ(DiceCountState(kDieStanding), 20) << "the page's start dice";
    for (int n = 0; n < 2; ++n) {
      EXPECT_EQ(battleRights.count[n], 4);
      EXPECT_EQ(battleRights.square[n][4], 0);
      EXPECT_EQ(battleRights.square[n][5], 7) << "blocked";
    }
    bool moved[2] = {};
    while (manualRun.part == 0 && !manualRun.ended) {
      Frame();
      for (int n = 0; n < 2; ++n) moved[n] |= walkers[n].cellX - 1 != (n ? 5 : 2) || walkers[n].cellY - 1 != (n ? 5 : 2);
    }
    EXPECT_TRUE(moved[0]);
    EXPECT_TRUE(moved[1]);
    EXPECT_EQ(manualRun.scriptIndex[1], 275) << "the second script read to its part's end";
    EXPECT_EQ(manualRun.diceIndex, 10);
    Frame();
    EXPECT_EQ(manualRun.part, 1);
    EXPECT_EQ(manualRun.scriptIndex[0], 275);
    EXPECT_EQ(manualRun.scriptIndex[1], 275);
    for (int i = 0; i < 2500 && !manualRun.ended; ++i) Frame();
    EXPECT_EQ(manualRun.frame, 2400);
    EXPECT_EQ(manualRun.scriptIndex[1], 375);
    Frame();
    EXPECT_EQ(manualMenu.list, 2);
    EXPECT_EQ(manualMenu.cursor[2], 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("calcSCRIPT end!!"), std::string::npos);
  });
}

// WARS plays five walkers by themselves through five parts: players 0 and 1 follow their scripts
// while the other three stand (their pads cleared every frame, bar their greeting spin), then all
// five play; dice attack as in the mode, so shots fly and lives fall; the freezes hold every
// walker; part 4 starts everybody at life 50; the list comes back on WARS's row, no script having
// read past its part.
TEST_F(ManualPage, WarsPlaysFiveWalkersByTheirScripts) {
  OnManual([] {
    testing::internal::CaptureStderr();
    manualMenu.list = 2;
    manualMenu.cursor[2] = 2;
    Start(7);
    EXPECT_EQ(fieldContext.width, 10);
    ASSERT_EQ(fieldContext.walkers, 5);
    const int cells[5][2] = {{1, 1}, {2, 4}, {4, 2}, {6, 6}, {8, 4}};
    EXPECT_EQ(DiceCountState(kDieStanding), 30) << "the page's start dice, from its first part on";
    for (int n = 0; n < 5; ++n) {
      EXPECT_EQ(walkers[n].cellX - 1, cells[n][0]) << n;
      EXPECT_EQ(walkers[n].cellY - 1, cells[n][1]) << n;
      EXPECT_EQ(walkers[n].level, 1) << n << " stands on a start die";
      EXPECT_EQ(walkers[n].life, 99) << n;
    }
    const auto step = [] {
      GameStep();
      modeRecords[kModeManual].overlay(nullptr);
    };
    bool shotFlew = false, firstTwoMoved = false, othersStayed = true, heldInFreeze = true;
    const auto watch = [&] {
      for (const AttackShot& s : attackShots) shotFlew |= s.state != kShotFree;
      firstTwoMoved |= walkers[0].cellX - 1 != 1 || walkers[1].cellY - 1 != 4;
    };
    while (manualRun.part < 2 && !manualRun.ended) {
      step();
      watch();
      const int f = manualRun.frame - 1;  // the frame just played
      for (int n = 2; n < 5; ++n)
        if (manualRun.part == 1 || f < 60 + 100 * n || f > 74 + 100 * n) othersStayed &= playerPads[n].held == 0;
    }
    EXPECT_TRUE(firstTwoMoved);
    EXPECT_TRUE(othersStayed) << "players 2-4 hold nothing but their spin until part 2";
    float frozenAt[5][3] = {};
    while (manualRun.part == 2 && !manualRun.ended) {
      step();
      watch();
      if (manualRun.frame == 712)
        for (int n = 0; n < 5; ++n) std::copy(walkers[n].position, walkers[n].position + 3, frozenAt[n]);
      if (manualRun.frame > 712 && manualRun.frame < 1009)
        for (int n = 0; n < 5; ++n) heldInFreeze &= std::equal(frozenAt[n], frozenAt[n] + 3, walkers[n].position);
    }
    EXPECT_TRUE(heldInFreeze);
    bool othersPlay[5] = {};
    while (manualRun.part == 3 && !manualRun.ended) {
      step();
      watch();
      for (int n = 2; n < 5; ++n) othersPlay[n] |= playerPads[n].held != 0;
    }
    for (int n = 2; n < 5; ++n) EXPECT_TRUE(othersPlay[n]) << "player " << n << " follows its script";
    EXPECT_TRUE(shotFlew) << "joined dice attack the others";
    int lost = 0;
    for (int n = 0; n < 5; ++n) lost += 99 - walkers[n].life;
    step();  // part 4 starts
    for (int i = 0; i < 31; ++i) step();
    EXPECT_EQ(manualRun.part, 4);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(walkers[n].life, 50) << n;
    while (!manualRun.ended) step();
    step();
    EXPECT_EQ(manualMenu.list, 2);
    EXPECT_EQ(manualMenu.cursor[2], 2) << "on WARS's row";
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("calcSCRIPT end!!"), std::string::npos);
    for (const char* line : {"page 7 part 0 end 4200", "page 7 part 1 end 1800", "page 7 part 2 end 3000",
                             "page 7 part 3 end 3600", "page 7 part 4 end 1200"})
      EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_GT(lost, 0) << "attacks took lives";
  });
}

// The staff roll takes neither CIRCLE nor CROSS in its first five frames; from its frame 6 either
// ends the movie with cue 0, the manual's tune back and the topic list next. Each logic frame
// lasts a frame of the console's clock, as the game loop's wait makes it, so the movie plays.
TEST_F(ManualPage, CreditTakesItsStopFromFrameSix) {
  constexpr int kFrameUs = 33367;  // microseconds: a frame at 30 a second
  const auto frame = [](std::uint32_t held) {
    Frame(held);
    sceKernelDelayThread(kFrameUs);
  };
  for (std::uint32_t stop : {kPadCircle, kPadCross}) {
    OnManual([stop, frame] {
      SCOPED_TRACE(stop);
      Start(13);
      sceKernelDelayThread(kFrameUs);
      EXPECT_EQ(vlibMpegGetState(), 2) << "the movie plays";
      for (int i = 0; i < 4; ++i) frame(0);
      EXPECT_EQ(manualRun.frame, 5);
      frame(stop);
      EXPECT_EQ(gameState, kStatePlay) << "frame 5";
      EXPECT_EQ(Count("load " + std::string(bgmName(4))), 0);
      frame(0);
      frame(stop);
      EXPECT_EQ(gameState, kStateSubMenuEntry);
      EXPECT_EQ(Cues(0), 1);
      EXPECT_EQ(Count("load " + std::string(bgmName(4))), 1) << "the manual's tune again";
      sceKernelDelayThread(10 * kFrameUs);  // the player's threads see the end request
      const int shown = vlibMpegGetFrameCount();
      EXPECT_GT(shown, 0);
      sceKernelDelayThread(10 * kFrameUs);
      EXPECT_EQ(vlibMpegGetFrameCount(), shown) << "no picture after the end";
    });
  }
}

// Every part of a page reads only its own stretch of each script: from where it starts, one code
// per 24 frames up to its last frame, it reaches the next part's start or the script's end code.
TEST_F(ManualPage, EachPartReadsOnlyItsOwnCodes) {
  struct Reach {
    int player, first, last;
  };
  struct Case {
    int kind, part;
    std::vector<Reach> reaches;
  };
  const Case cases[] = {
      {5, 1, {{0, 125, 375}}},
      {5, 2, {{0, 375, 575}}},
      {6, 0, {{0, 0, 275}, {1, 0, 275}}},
      {6, 1, {{0, 275, 375}, {1, 275, 375}}},
      {7, 0, {{0, 0, 175}, {1, 0, 175}}},
      {7, 1, {{0, 175, 250}, {1, 175, 250}}},
      {7, 2, {{0, 250, 375}, {1, 250, 375}, {2, 0, 125}, {3, 0, 125}, {4, 0, 125}}},
      {7, 3, {{0, 375, 525}, {1, 375, 525}, {2, 125, 275}, {3, 125, 275}, {4, 125, 275}}},
      {7, 4, {{0, 525, 575}}},
      {9, 2, {{0, 150, 250}}},
      {10, 0, {{0, 0, 225}}},
      {10, 1, {{0, 225, 350}}},
  };
  for (const Case& c : cases) {
    OnManual([&c] {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << " part " << c.part);
      manualRun.kind = c.kind;
      manualRun.part = c.part;
      gameState = kStateRoundStart;
      Frame();
      for (int i = 0; i < 100 && manualRun.live != 1; ++i) Frame();
      ASSERT_EQ(manualRun.frame, 0);
      for (const Reach& r : c.reaches) EXPECT_EQ(manualRun.scriptIndex[r.player], r.first) << "player " << r.player;
      // The part's last frame: it waits for CIRCLE, or passes on by itself.
      const auto over = [] { return manualRun.finished || manualRun.endCountdown > 0 || gameState != kStatePlay; };
      for (int i = 0; i < 10000 && !over(); ++i) Frame();
      ASSERT_TRUE(over());
      ASSERT_EQ(manualRun.part, c.part);
      for (const Reach& r : c.reaches) {
        EXPECT_EQ(manualRun.scriptIndex[r.player], r.last) << "player " << r.player;
        const std::vector<std::int16_t>& script = r.player == 0 ? manualRun.data.script : manualRun.data.others[r.player - 1];
        ASSERT_LT(std::size_t(r.last), script.size());
      }
    });
  }
}

// While the script walks the walker, the direction key it holds shows in (1.0, 0.7, 0.7) and the
// other three in white, each at its place; once the page has finished, no key shows. The page's
// pointer shows during its frames only while (frame / 30) is odd.
TEST_F(ManualPage, TheScriptedDirectionShowsItsKey) {
  OnManual([] {
    CommonSheetsLoad();
    Start(0);
    const std::uint32_t bits[4] = {kPadLeft, kPadRight, kPadUp, kPadDown};
    const float places[4][2] = {{40, 64}, {64, 64}, {56, 48}, {56, 72}};
    int seen[4] = {}, shownMarks = 0;
    for (int frame = 0; frame < 2500 && !manualRun.finished; ++frame) {
      Frame();
      if (manualRun.live != 1 || manualRun.finished) continue;
      const std::uint32_t held = playerPads[0].held;
      cellDrawCount = 0;
      recordCells = true;
      modeRecords[kModeManual].overlay(nullptr);
      recordCells = false;
      int keys = 0, marks = 0;
      for (int i = 0; i < cellDrawCount; ++i) {
        const CellDraw& d = cellDraws[i];
        if (d.sheet == commonSheets[0] && d.cell == 36 && d.x == 84 && d.y == 24) ++marks;
        if (d.sheet != commonSheets[0] || d.cell < 18 || d.cell > 21) continue;
        const int k = d.cell - 18;
        ++keys;
        const bool lit = held & bits[k];
        seen[k] += lit;
        ASSERT_FLOAT_EQ(d.x, places[k][0]) << k;
        ASSERT_FLOAT_EQ(d.y, places[k][1]) << k;
        ASSERT_FLOAT_EQ(d.colour[0], 1.0f);
        ASSERT_FLOAT_EQ(d.colour[1], lit ? 0.7f : 1.0f) << "frame " << manualRun.frame << " key " << k;
        ASSERT_FLOAT_EQ(d.colour[2], lit ? 0.7f : 1.0f) << "frame " << manualRun.frame << " key " << k;
      }
      ASSERT_EQ(keys, 4) << "frame " << manualRun.frame;
      const int f = manualRun.frame;
      ASSERT_EQ(marks, f >= 801 && f <= 1099 && (f / 30) % 2 == 1 ? 1 : 0) << "the blinking pointer, frame " << f;
      shownMarks += marks;
    }
    for (int k = 0; k < 4; ++k) EXPECT_GT(seen[k], 0) << "the script holds key " << k << " at some time";
    EXPECT_EQ(shownMarks, 150) << "five lit half-periods of 30 frames";
    ASSERT_TRUE(manualRun.finished);
    cellDrawCount = 0;
    recordCells = true;
    modeRecords[kModeManual].overlay(nullptr);
    recordCells = false;
    for (int i = 0; i < cellDrawCount; ++i)
      EXPECT_FALSE(cellDraws[i].sheet == commonSheets[0] && cellDraws[i].cell >= 18 && cellDraws[i].cell <= 21);
    CommonSheetsFree();
  });
}
