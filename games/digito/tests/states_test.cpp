// The run's states driven frame by frame: answers, misses, lives, problems, restart and the menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/system/vlibdebug.h"
#include "games/digito/scene/digito_scene.h"
#include "games/digito/tests/digito_fixture.h"

namespace {

// Plays runs one Step at a time with invented pad input. PlayedRun waits for state 0, where play
// accepts keys; a test then writes a row, presses circle on equals and steps until the run reaches
// the state it expects, such as 8 when the run is over, 11 for a message, 12 for the pause menu or
// 13 for the result menu. Clock and score are set directly to reach their limits quickly, so the
// figures checked depend on how many frames were stepped.
const DigitoPad kNoKeys{true, 0, 0};
// The bits are in both masks, as on the first frame of a press. A button merely held has them only
// in the first mask.
DigitoPad Press(std::uint32_t bits) { return DigitoPad{true, bits, bits}; }

// A run of the mode from the settings, stepped until play starts.
struct PlayedRun : Game {
  explicit PlayedRun(int mode, int start = 1, int stored = 0) : Game(mode, 0) {
    settings.mode = mode, settings.challengeStart = start, settings.storedProblem = stored;
    // The base constructor has already reset the game with a challengeStart of 1 and made
    // operators. Its panels are freed and Reset runs again so that the settings just given take
    // effect.
    game.FreePanels();
    game.Reset(1);
    // A fixed seed repeats the same draws, so runs with the same input play out alike.
    vlibRandSeed(11);
    Until(0);
  }
  void Until(int state, int limit = 2000) {
    // The limit turns a state that never comes into a failure instead of an endless loop. The
    // ASSERT leaves only this helper; the test itself goes on. If the state already holds, no
    // frame is stepped.
    for (int f = 0; f < limit && game.state != state; ++f) game.Step(kNoKeys);
    ASSERT_EQ(game.state, state);
  }
  // Writes the row and places equals from the operator column as the player would.
  void Answer(const char* text) {
    std::string row(text);
    // The equals sign is left out of the written row because it has to be placed by the pad press
    // below: that press starts the judging.
    row.pop_back();
    game.exprLength = 0;
    Write(row);
    game.cursorGrid = kGridOps, game.opRow = 3, game.opColumn = 0;
    game.Step(Press(kPadCircle));
  }
  // Every digit on the board taken off.
  void ClearBoard() {
    for (int c = 0; c < kBoardCells; ++c) {
      const int i = game.board[c];
      // The board holds panel indices, so the cell must be cleared along with the panel or it
      // would still name a freed one. Panels of a kind above 9 stay.
      if (i >= 0 && game.panels[i].kind <= 9) game.DeletePanel(i), game.board[c] = -1;
    }
  }
};

TEST(Run, CorrectAndMissAnswersMoveClockAndScore) {
  struct Case {
    const char* text;
    int timeLeft;
    int scoreAfter, timeAfter, stateAfter;
  } cases[] = {
      {"9-4-5=", 3000, 280, 3300, 0},
      {"8x2-9-7=", 3000, 990, 3450, 0},
      {"3+4-7=", 5400, 360, 5400, 0},   // a full clock gains nothing
      {"1-2=", 3000, 0, 2850, 0},
      {"1-2=", 100, 0, 0, 8},           // the miss takes the rest and ends the run
  };
  for (const Case& c : cases) {
    PlayedRun r(kEndless);
    r.game.timeLeft = c.timeLeft;
    r.Answer(c.text);
    for (int f = 0; f < 200 && r.game.state != c.stateAfter; ++f) r.game.Step(kNoKeys);
    // The clock receives its change in portions that may still be arriving when play resumes.
    for (int f = 0; f < 200 && r.game.pendingTime != 0; ++f) r.game.Step(kNoKeys);
    EXPECT_EQ(r.game.state, c.stateAfter) << c.text;
    EXPECT_EQ(r.game.score, c.scoreAfter) << c.text;
    // Play's clock runs on after the answer: compare the time the answer gave.
    if (c.stateAfter == 0) EXPECT_NEAR(r.game.timeLeft, c.timeAfter, 60) << c.text;
    else EXPECT_EQ(r.game.timeLeft, 0) << c.text;
  }
}

// The result menu tells the run's figures and the place the rankings gave it: the first scoring
// run tops both rankings, a lower one after it enters only below, and a continued challenge run
// is never ranked.
TEST(Run, TheResultMenuTellsTheScoreAndTheRank) {
  const auto finish = [](PlayedRun& r, const char* answer) {
    if (answer != nullptr) {
      r.Answer(answer);
      for (int f = 0; f < 200 && (r.game.state != 0 || r.game.pendingTime != 0); ++f) r.game.Step(kNoKeys);
    }
    // With one frame left the clock runs out almost at once, which ends the run without another
    // answer.
    r.game.timeLeft = 1;
    r.Until(13);
    return digitoResultLines(r.game);
  };
  PlayedRun first(kEndless);
  std::array<std::string, 2> lines = finish(first, "9-4-5=");
  EXPECT_EQ(lines[0], "ＳＣＯＲＥ　００００２８０　ＬＥＶＥＬ　００１");
  EXPECT_NE(lines[1].find("ＲＡＮＫ　ＢＥＳＴ　１"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find("ＴＩＭＥ　"), 0u) << lines[1];

  PlayedRun second(kEndless);
  // Every run has its own settings, so the endless table is handed on by copying.
  second.settings.ranking[0] = first.settings.ranking[0];
  lines = finish(second, "3+4-7=");
  EXPECT_EQ(lines[0], "ＳＣＯＲＥ　００００３６０　ＬＥＶＥＬ　００１");
  EXPECT_NE(lines[1].find("ＲＡＮＫ　ＢＥＳＴ　１"), std::string::npos) << lines[1];
  PlayedRun third(kEndless);
  third.settings.ranking[0] = second.settings.ranking[0];
  lines = finish(third, "9-4-5=");
  // The 280 goes below the 360 but above the first run's equal 280, so the place is 2 and not 3.
  EXPECT_NE(lines[1].find("ＲＡＮＫ　ＢＥＳＴ　２"), std::string::npos) << lines[1];

  // A start of 0 continues from the stored problem 7. Numbers count from 0, hence question 008 on
  // the menu.
  PlayedRun continued(kChallenge, 0, 7);
  lines = finish(continued, nullptr);
  EXPECT_EQ(lines[0], "ＱＵＥＳＴＩＯＮ　００８");
  EXPECT_NE(lines[1].find("ＲＡＮＫ　－"), std::string::npos) << lines[1];
}

TEST(Run, OneMinuteSoundOnTheClockAndOnAMissCrossingIt) {
  PlayedRun r(kEndless);
  // Two frames take the clock from 1801 to 1799, and the sound may come only once on the way.
  r.game.timeLeft = 1801;
  r.view.sounds.clear();
  r.game.Step(kNoKeys);
  r.game.Step(kNoKeys);
  EXPECT_EQ(std::count(r.view.sounds.begin(), r.view.sounds.end(), kSeOneMinute), 1);
  PlayedRun m(kEndless);
  // The penalty of 150 leads to 1750, so here the miss crosses the minute and not the running
  // clock.
  m.game.timeLeft = 1900;
  m.view.sounds.clear();
  m.Answer("1-2=");
  for (int f = 0; f < kMarkFrames; ++f) m.game.Step(kNoKeys);
  EXPECT_EQ(std::count(m.view.sounds.begin(), m.view.sounds.end(), kSeOneMinute), 1);
}

// Each panel draws its tilt (0..69 degrees) and then its turn (0..359 degrees) as it starts to
// fly, in the table's order at the run's end and from the last slot to the first on a miss.
TEST(Run, PanelsFlyAwayInTheDirectionsTheyDraw) {
  constexpr float kDeg = 3.14159265f / 180;
  const auto expectFlight = [](const DigitoPanel& p, float tilt, float turn, const char* what) {
    // The velocity is a downward vector of length 0.8, tilted and then turned. Tilt 0 gives (0,
    // -0.8, 0) whatever the turn; tilt 30 with turn 180 gives about (0, -0.69, 0.4).
    EXPECT_NEAR(p.flyVelocity[0], -0.8f * std::sin(tilt * kDeg) * std::sin(turn * kDeg), 1e-5f) << what;
    EXPECT_NEAR(p.flyVelocity[1], -0.8f * std::cos(tilt * kDeg), 1e-5f) << what;
    EXPECT_NEAR(p.flyVelocity[2], -0.8f * std::sin(tilt * kDeg) * std::cos(turn * kDeg), 1e-5f) << what;
  };
  PlayedRun end(kEndless);
  std::vector<int> flying;
  for (int i = 0; i < kPanelSlots; ++i)
    if (end.game.panels[i].used) flying.push_back(i);
  // The script below holds tilt and turn for three panels, so at least three must be in use.
  ASSERT_GE(flying.size(), 3u);
  scriptedRand.assign({0, 0, 69, 90, 30, 180});
  end.game.RunOver();
  EXPECT_TRUE(scriptedRand.empty()) << "two draws a panel";
  scriptedRand.clear();
  expectFlight(end.game.panels[flying[0]], 0, 0, "straight down");
  expectFlight(end.game.panels[flying[1]], 69, 90, "tipped and turned a quarter");
  expectFlight(end.game.panels[flying[2]], 30, 180, "tipped and turned back");
  for (int i : flying) EXPECT_EQ(end.game.panels[i].anim, kAnimFlyEnd);

  PlayedRun miss(kEndless);
  miss.Answer("1-2=");
  // Stopping one frame before the mark ends lets the script be set just before the row draws, so
  // that nothing earlier can use up its values.
  for (int f = 0; f < kMarkFrames - 1; ++f) miss.game.Step(kNoKeys);
  // The row's four panels: the equals panel in slot 3 draws first.
  scriptedRand.assign({10, 20, 11, 21, 12, 22, 13, 23});
  miss.view.sounds.clear();
  miss.game.Step(kNoKeys);
  scriptedRand.clear();
  // Slot 3 takes the first pair, 10 and 20, and slot 0 the last, 13 and 23, so the lists run
  // backwards.
  const float tilts[4] = {13, 12, 11, 10}, turns[4] = {23, 22, 21, 20};
  for (int s = 0; s < 4; ++s) {
    const DigitoPanel* p = miss.game.PanelAt(kGridExpr, s);
    ASSERT_NE(p, nullptr) << s;
    EXPECT_EQ(p->anim, kAnimFlyMiss) << s;
    expectFlight(*p, tilts[s], turns[s], "a missed row's slot");
  }
  EXPECT_EQ(std::count(miss.view.sounds.begin(), miss.view.sounds.end(), kSeFly), 4);
}

TEST(Run, ChallengeEndsAtTheFifthMiss) {
  PlayedRun r(kChallenge);
  EXPECT_EQ(r.game.lives, 5);
  for (int miss = 1; miss <= 5; ++miss) {
    r.Answer("1-2=");
    for (int f = 0; f < 100 && r.game.state != 0 && r.game.state != 8; ++f) r.game.Step(kNoKeys);
    EXPECT_EQ(r.game.lives, 5 - miss);
    EXPECT_EQ(r.game.state, miss < 5 ? 0 : 8) << miss;
  }
  // Time remaining shows that the lost lives ended the run and not the clock.
  EXPECT_GT(r.game.timeLeft, 0);
}

TEST(Run, ChallengeParenthesesStayUsedUntilTheProblemIsSolved) {
  PlayedRun r(kChallenge);
  r.game.SetLevels(4);
  r.game.MakeOperators();
  // Answer writes the row without touching the parenthesis state, so the group is opened and
  // closed by hand.
  r.game.OpenParen(), r.game.CloseParen();
  r.Answer("(1+1)2-4=");
  r.Until(0);
  // The answer is correct but digits remain on the board, so the problem is not solved and the
  // parentheses stay used.
  EXPECT_EQ(r.game.ParenState(), 2);
}

TEST(Run, SolvingProblemFiveRaisesTheLevel) {
  PlayedRun r(kChallenge);
  // Number 4 is the fifth problem. With the board cleared, the next correct answer solves it.
  r.game.number = 4;
  r.ClearBoard();
  r.Answer("1-1=");
  r.Until(11);
  EXPECT_EQ(r.game.messageKind, 1);
  EXPECT_EQ(r.game.boardLevel, 1);
  EXPECT_EQ(r.game.mask, digitoMask(kChallenge, 1));
  r.Until(0);
  EXPECT_EQ(r.game.number, 5);
  EXPECT_EQ(r.game.ParenState(), 0);
}

TEST(Run, RankedRunPastProblemHundredStartsAgainAtOne) {
  PlayedRun r(kChallenge);
  r.game.number = 99;
  r.game.boardLevel = r.game.opLevel = 4;  // as the last 25 problems play
  r.ClearBoard();
  r.Answer("1-1=");
  r.Until(11);
  r.Until(0, 4000);
  EXPECT_EQ(r.game.number, 0);
  // runKind 2 makes the rankings enter 99 for this run, although its number is 0 again.
  EXPECT_EQ(r.game.runKind, 2);
  EXPECT_EQ(r.game.mask, digitoMask(kChallenge, 0));
}

TEST(Run, RestartKeepsTheProblemUnranked) {
  PlayedRun r(kChallenge, 1);
  r.game.number = 7;
  r.game.lives = 2;
  r.game.Step(Press(kPadStart));
  ASSERT_EQ(r.game.state, 12);
  // The menu needs some frames to open before it is given a new press.
  for (int f = 0; f < 5; ++f) r.game.Step(kNoKeys);
  // Down goes from continue to restart, the middle of three items.
  r.game.Step(Press(kPadDown));
  r.game.Step(Press(kPadCircle));
  r.Until(1);
  EXPECT_EQ(r.game.number, 7);
  // The problem stays at 7 but the run loses its ranking, while the clock is filled again.
  EXPECT_EQ(r.game.runKind, 0);
  EXPECT_EQ(r.game.timeLeft, kFullTime);
  r.Until(0);
  EXPECT_EQ(r.game.lives, 5);
}

TEST(Run, TwelfthEndlessAnswerChangesTheBoard) {
  struct Case {
    int level, number, levelMax;
    int levelAfter, numberAfter;
    bool special;
  } cases[] = {
      {0, 0, 0, 1, 1, false},
      {4, 9, 0, 0, 10, false},   // level 4 wraps to the full board of level 0
      {2, 99, 0, 3, 99, true},   // level number 100 reached: the special message, once
      {2, 99, 1, 3, 99, false},
  };
  for (const Case& c : cases) {
    PlayedRun r(kEndless);
    r.game.SetLevels(c.level);
    // Eleven answers are already counted, so the one below is the twelfth and changes the board.
    r.game.number = c.number, r.game.levelMax = c.levelMax, r.game.answers = 11;
    r.Answer("1-1=");
    // An ordinary change passes through state 9, the special message through 11; whichever comes
    // first tells them apart.
    for (int f = 0; f < 100 && r.game.state != 9 && r.game.state != 11; ++f) r.game.Step(kNoKeys);
    EXPECT_EQ(r.game.state == 11, c.special) << c.level << " " << c.number;
    r.Until(0, 2000);
    EXPECT_EQ(r.game.boardLevel, c.levelAfter);
    EXPECT_EQ(r.game.mask, digitoMask(kEndless, c.levelAfter));
    EXPECT_EQ(r.game.number, c.numberAfter);
    EXPECT_EQ(r.game.answers, 0);
    // levelMax remembers that the special message was shown. The last case starts with it set and
    // therefore gets the ordinary change at the same number.
    EXPECT_EQ(r.game.levelMax, c.number == 99 ? 1 : 0);
  }
}

TEST(Menus, CircleHeldAsThePauseMenuOpensChoosesContinue) {
  PlayedRun r(kEndless);
  r.game.Step(Press(kPadStart));
  // Only the held mask is set, so the menu must accept a button that was already down when it
  // opened.
  for (int f = 0; f < 12; ++f) r.game.Step(DigitoPad{true, kPadCircle, 0});
  EXPECT_EQ(r.game.state, 0);
}

TEST(Menus, RankedQuitAsksStartingOnNo) {
  struct Case {
    int mode, start;
    bool asks;
  } cases[] = {{kEndless, 1, true}, {kChallenge, 1, true}, {kChallenge, 0, false}};
  for (const Case& c : cases) {
    PlayedRun r(c.mode, c.start);
    r.game.Step(Press(kPadStart));
    for (int f = 0; f < 5; ++f) r.game.Step(kNoKeys);
    r.game.Step(Press(kPadUp));  // up from continue wraps to quit
    EXPECT_EQ(r.game.menu.item, 2);
    r.game.Step(Press(kPadCircle));
    // Phase 3 is the question. A continued challenge run is not ranked and goes straight on to
    // phase 2.
    EXPECT_EQ(r.game.menu.phase, c.asks ? 3 : 2);
    if (!c.asks) continue;
    for (int f = 0; f < 10; ++f) r.game.Step(kNoKeys);
    // The question starts on no, so pressing circle twice in a row does not quit.
    EXPECT_EQ(r.game.menu.confirm, 1);
    r.game.Step(Press(kPadCircle));  // on no: back to the menu
    EXPECT_EQ(r.game.menu.phase, 5);
    for (int f = 0; f < 10; ++f) r.game.Step(kNoKeys);
    // Left does not move the menu off quit, so the circle after it asks again.
    r.game.Step(Press(kPadLeft));
    r.game.Step(Press(kPadCircle));
    EXPECT_EQ(r.game.menu.phase, 3);
    for (int f = 0; f < 10; ++f) r.game.Step(kNoKeys);
    // Right moves the question from no to yes, and the result is then the number of the quit item.
    r.game.Step(Press(kPadRight));
    r.game.Step(Press(kPadCircle));
    EXPECT_EQ(r.game.menu.result, 2);
  }
}

TEST(Menus, StartMessageEndsAfterNinetyFramesOrOnCircle) {
  DigitoMessage m;
  int frames = 0;
  while (m.Step(kNoKeys)) ++frames;
  // Opening takes 5 frames, the display 90 and closing 4; the step that returns false is not
  // counted.
  EXPECT_EQ(frames, 5 + 90 + 4);
  DigitoMessage c;
  frames = 0;
  // Five steps finish the opening, so the circle falls in the display time and cuts it short.
  for (int f = 0; f < 5; ++f) c.Step(kNoKeys);
  c.Step(DigitoPad{true, kPadCircle, kPadCircle});
  EXPECT_EQ(c.phase, 2);
}

}  // namespace
