// The heads-up display over the recording layer: the switch, the popups' life, the time formats,
// the WARS ring, the battle bars, the pause panel and the end dim.
#include <gtest/gtest.h>

#include <string>

#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/field/field.h"
#include "games/dicer/net/link.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/tests/recorder.h"

// The projection of the tests: a tenth of the world's x and z.
extern "C" void __wrap__Z18kitProjectToScreenPKfPf(const float* point, float* screen) {
  screen[0] = point[0] / 10.0f;
  screen[1] = point[2] / 10.0f;
}

namespace {

using face_test::R;
using face_test::Spelled;

class Hud : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    hudMode = HudModeState{};
    face_test::UseRecord(record_, kModeTrial, 2, 52, &sheet_.sheet);
    gameState = kStatePlay;
    roundPhase = 1;
    playFrames = 0;
    linkActive = 0;
    HudReset();
    HudHide();
    FontFlashClear();
  }
  void TearDown() override { modeRecord = nullptr; }
  std::vector<face_test::Sprite> HudCells() {
    std::vector<face_test::Sprite> out;
    for (const auto& s : R().sprites)
      if (s.texture >= 800) out.push_back(s);
    return out;
  }
  ModeRecord record_{};
  face_test::KindSheet sheet_{6, 800};  // the HUD's cells over textures 800 on
};

TEST_F(Hud, HiddenHudDrawsNothingButPopupsStillDo) {
  diceRecords[3].cellX = 2, diceRecords[3].cellY = 1;
  ScorePopupStart(3, 4, 5, 0);
  HudDraw();
  EXPECT_TRUE(R().sprites.empty());
  DrawModeOverlay();
  EXPECT_FALSE(R().sprites.empty()) << "the popup draws through the overlay";
  R() = {};
  HudShow();
  HudDraw();
  EXPECT_EQ(HudCells().size(), 2u) << "player 0's two trial panels";
  hudMode.trialRule = 2;
  R() = {};
  HudDraw();
  ASSERT_EQ(HudCells().size(), 4u);
  EXPECT_EQ(HudCells()[2].x, 405.0f);
  hudMode.playerColour[1] = 7;
  R() = {};
  HudDraw();
  EXPECT_EQ(HudCells().size(), 2u) << "a colour outside the table draws nothing";
}

TEST_F(Hud, ScorePopupLife) {
  diceRecords[7].cellX = 3, diceRecords[7].cellY = 2;
  // Indices outside the pool change nothing, neither the pool nor what lies beside it.
  ScorePopupStart(kNoDie, 6, 2, 0);
  for (int die : {-1, kScorePopups + 1, kScorePopups + 3}) {
    ScorePopupStart(die, 6, 2, 0);
    for (const PlayerPopup& p : playerPopups) EXPECT_EQ(p.timer, 0) << die;
  }
  for (const ScorePopup& p : scorePopups) EXPECT_EQ(p.timer, 0);
  ScorePopupStart(7, 6, 1500, 1);
  const ScorePopup& p = scorePopups[7];
  EXPECT_EQ(p.count, 1000);
  EXPECT_EQ(p.screen[0], 350.0f);
  EXPECT_EQ(p.screen[1], 250.0f);
  struct Case {
    int timer;
    float alpha;
  };
  for (const Case& c : {Case{180, 1.0f}, Case{120, 0.5f}, Case{90, 0.0f}, Case{30, 0.5f}}) {
    SCOPED_TRACE(c.timer);
    scorePopups[7].timer = c.timer;
    R() = {};
    ScorePopupsDraw();
    ASSERT_FALSE(R().sprites.empty());
    EXPECT_FLOAT_EQ(R().sprites.back().colour[3], c.alpha);
    EXPECT_EQ(scorePopups[7].timer, c.timer - 1);
  }
  // At e = 6 the digits swell to 26.6 pixels; the first half reads "6*1000".
  scorePopups[7].timer = 174;
  R() = {};
  ScorePopupsDraw();
  EXPECT_NEAR(R().sprites.at(0).w, 26.6f, 1e-4);
  EXPECT_EQ(Spelled(R().sprites), "6*1000");
  float x, y;
  HudPopupAnchor(x, y);
  EXPECT_NEAR(x, 350.0f - 1.5f * 26.6f, 1e-3);
  // The second half shows the product.
  scorePopups[7].timer = 60;
  R() = {};
  ScorePopupsDraw();
  EXPECT_EQ(Spelled(R().sprites), "6000");
  // Timers run only while the game plays.
  gameState = kStatePause;
  ScorePopupsDraw();
  EXPECT_EQ(scorePopups[7].timer, 59);
}

TEST_F(Hud, PlayerPopupsFollowTheirWalker) {
  walkers[2].position[0] = 2500, walkers[2].position[1] = 0, walkers[2].position[2] = 1500;
  PlayerPopupStart(2, 45, 0);
  PlayerPopupStart(5, 45, 0);
  PlayerPopupStart(-1, 45, 0);
  PlayerPopupsDraw();
  EXPECT_EQ(Spelled(R().sprites), "45");
  EXPECT_EQ(R().sprites.at(0).x, 250.0f - 16.0f);
  EXPECT_EQ(R().sprites.at(0).y, 150.0f - 8.0f);
  for (int f = 1; f < 15; ++f) PlayerPopupsDraw();
  R() = {};
  PlayerPopupsDraw();
  EXPECT_TRUE(R().sprites.empty()) << "15 frames in all";
}

TEST_F(Hud, TimeTexts) {
  struct Case {
    int frames;
    const char* text;
  };
  const ColorF white{1, 1, 1, 1};
  for (const Case& c : {Case{1, "00'00"}, Case{225, "07'50"}, Case{1800, "1:00"}, Case{6000, "3:00"}}) {
    R() = {};
    DrawTimer(white, c.frames, 0, 0, 12, 10, 2);
    EXPECT_EQ(Spelled(R().sprites), c.text);
  }
  hudMode.trialDemo = 1;
  R() = {};
  DrawTimer(white, 10800 + 60, 0, 0, 12, 10, 2);
  EXPECT_EQ(Spelled(R().sprites), "3:00") << "the demonstration counts 60 a second";
  for (const Case& c : {Case{108000, "1:00:00'00"}, Case{1080000, "10:00:00'00"}, Case{10800000, "99:59:59'99"},
                        Case{2147483647, "99:59:59'99"}}) {
    R() = {};
    DrawTimeHourMinSec(white, c.frames, 0, 0, 12, 10, 2);
    EXPECT_EQ(Spelled(R().sprites), c.text);
  }
  R() = {};
  DrawTimeMinSec(white, 1815, 0, 0, 12, 10, 2);
  EXPECT_EQ(Spelled(R().sprites), "01:00'50");
}

TEST_F(Hud, WarsRing) {
  struct Case {
    int limit, frame;
    const char* remaining;
    int earlier;  // dots of earlier segments
  };
  for (const Case& c : {Case{180, 0, "2:59", 0}, Case{180, 450, "2:45", 1}, Case{180, 5390, "00'33", 11},
                        Case{0, 0, "00'96", 0}, Case{-5, 100, "00'00", 12}}) {
    SCOPED_TRACE(c.frame);
    playFrames = c.frame;
    R() = {};
    DrawWarsTimeRing(c.limit);
    int dots = 0, earlier = 0;
    for (const auto& s : R().sprites)
      if (face_test::CellOf(s, 0) == 11) ++dots, earlier += s.colour[0] == 0.375f ? 1 : 0;
    EXPECT_EQ(dots, 12);
    EXPECT_EQ(earlier, c.earlier);
    EXPECT_EQ(Spelled(R().sprites), c.remaining);
  }
}

TEST_F(Hud, BattleBarsGrowWithTheRights) {
  modeKind = kModeBattle;
  hudMode.faceRights[0] = 6;
  hudMode.faceRights[1] = 4;
  HudShow();
  HudDraw();
  const auto cells = HudCells();
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ((std::vector<float>{cells[1].x, cells[1].w, cells[1].h}), (std::vector<float>{80, 72, 39}));
  EXPECT_EQ(cells[2].x, 152.0f) << "the bar's end";
  EXPECT_EQ(cells[4].x, 376.0f);
  EXPECT_EQ(cells[4].w, 24.0f);
  EXPECT_EQ(cells[5].x, 400.0f);
}

TEST_F(Hud, PauseMenuAloneAndOnALink) {
  DrawPauseMenu();
  int boxes = 0;
  for (const auto& s : R().sprites) boxes += face_test::CellOf(s, 0) == 0 ? 1 : 0;
  EXPECT_EQ(boxes, 4) << "panel and three items";
  linkActive = 1;
  R() = {};
  DrawPauseMenu();
  boxes = 0;
  float bottom = 0;
  for (const auto& s : R().sprites) {
    boxes += face_test::CellOf(s, 0) == 0 ? 1 : 0;
    if (face_test::CellOf(s, 0) == 3 && bottom == 0) bottom = s.y + s.h;
  }
  EXPECT_EQ(boxes, 3);
  EXPECT_EQ(bottom, 84.0f + 80.0f);
  linkActive = 0;
}

TEST_F(Hud, EndDimFadesOverItsLastFrames) {
  struct Case {
    int frames;
    float alpha;
  };
  roundPhase = 0x10;
  hudMode.endFlags = 4;
  for (const Case& c : {Case{0, 0.625f}, Case{22, 0.625f}, Case{23, 0.546875f}, Case{30, 0.0f}}) {
    R() = {};
    hudMode.endStepFrames = c.frames;
    EndScreenDimDraw();
    ASSERT_EQ(R().rects.size(), 1u);
    EXPECT_FLOAT_EQ(R().rects[0].colour[3], c.alpha);
  }
  linkActive = 1;
  R() = {};
  EndScreenDimDraw();
  EXPECT_TRUE(R().rects.empty()) << "not on a link outside the wars";
  linkActive = 0;
  hudMode.endFlags = 0;
  EndScreenDimDraw();
  EXPECT_TRUE(R().rects.empty());
}

TEST_F(Hud, GaugesWithoutALeaderReadNoRow) {
  face_test::KindSheet wars(8, 800);
  record_.sheetB = &wars.sheet;
  for (int p = 0; p < 5; ++p) walkers[p].life = 50, walkers[p].state = kWalkerNormal;
  DrawLifeGauges(5, 100, 100);
  int animation = 0;
  for (const auto& s : R().sprites) animation += s.texture == 800 && s.w < 80 ? 1 : 0;
  EXPECT_EQ(animation, 0);
  EXPECT_EQ(Spelled(R().sprites), "5050505050");
  R() = {};
  DrawLifeGauges(1, 100, 100);
  animation = 0;
  for (const auto& s : R().sprites) animation += s.texture == 800 && s.w < 80 ? 1 : 0;
  EXPECT_EQ(animation, 1);
}

}  // namespace

// Heap blocks taken while a frame of the HUD draws (operator new is wrapped): none once its pools
// are live.
namespace {
int heapBlocks = 0;
bool countHeap = false;
}  // namespace

extern "C" void* __real__Znwm(std::size_t size);
extern "C" void* __wrap__Znwm(std::size_t size) {
  if (countHeap) ++heapBlocks;
  return __real__Znwm(size);
}

TEST_F(Hud, FrameTakesNoHeapBlock) {
  for (int i = 0; i < kScorePopups; ++i) diceRecords[i].cellX = 1 + i % 7, diceRecords[i].cellY = 1 + i / 7 % 7;
  for (int i = 0; i < 52; ++i) ScorePopupStart(i, 1 + i % 6, 3 + i, i % 2);
  for (int p = 0; p < 5; ++p) PlayerPopupStart(p, 10 + p, 0);
  HudShow();
  R().sprites.reserve(8192);
  R().areas.reserve(64);
  heapBlocks = 0;
  countHeap = true;
  HudDraw();
  DrawModeOverlay();
  DrawPauseMenu();
  countHeap = false;
  EXPECT_EQ(heapBlocks, 0);
}


namespace {

// The glyphs drawn with their top at `y`, as text.
std::string RowAt(float y) {
  std::vector<face_test::Sprite> row;
  for (const auto& s : R().sprites)
    if (s.y == y) row.push_back(s);
  return Spelled(row);
}

// The colour of the first glyph drawn with its top at `y`.
const float* RowColour(float y) {
  for (const auto& s : R().sprites)
    if (s.y == y && face_test::CellOf(s, 0) >= 38) return s.colour;
  return nullptr;
}

}  // namespace

// TRIAL's HUD: RECORD only in normal play, showing the score once it passes the record; SCORE is
// both players' sum under the two-player rule, in player 0's colour but while it rolls up;
// the right-hand panel adds TOTAL and player 2's own score; a rolling score flashes to white.
TEST_F(Hud, TrialHudRecordScoreAndRollUp) {
  struct Case {
    int record, score0, shown0, score1, shown1;
    bool twoPlayers;
    const char *recordRow, *scoreRow;
    bool rolling;
  } const cases[] = {
      {500, 300, 300, 0, 0, false, "00000500", "00000300", false},
      {500, 800, 800, 0, 0, false, "00000800", "00000800", false},
      {-1, 300, 300, 0, 0, false, "", "00000300", false},
      {500, 300, 200, 0, 0, false, "00000500", "00000200", true},
      {500, 300, 300, 40, 40, true, "00000500", "00000340", false},
  };
  const ColorF preset0 = PresetColour(0, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scoreRow);
    R() = {};
    TrialHudValues v;
    v.record = c.record, v.twoPlayers = c.twoPlayers;
    v.score[0] = c.score0, v.shown[0] = c.shown0, v.score[1] = c.score1, v.shown[1] = c.shown1;
    DrawTrialHud(v);
    EXPECT_EQ(RowAt(191), c.record >= 0 ? "RECORD" : "");
    EXPECT_EQ(RowAt(203), c.recordRow);
    EXPECT_EQ(RowAt(163), "SCORE");
    EXPECT_EQ(RowAt(175), c.scoreRow);
    EXPECT_EQ(RowAt(78), "INFO");
    const float* colour = RowColour(175);
    ASSERT_NE(colour, nullptr);
    // The roll-up's colour under the flash comes out white.
    if (c.rolling) EXPECT_EQ((std::vector<float>{colour[0], colour[1], colour[2]}), (std::vector<float>{1, 1, 1}));
    else EXPECT_EQ((std::vector<float>{colour[0], colour[1], colour[2]}), (std::vector<float>{preset0.r, preset0.g, preset0.b}));
  }
  R() = {};
  TrialHudValues v;
  v.score[0] = 300, v.score[1] = 40, v.shown[0] = 300, v.shown[1] = 20, v.twoPlayers = true;
  DrawTrialHud2P(v);
  EXPECT_EQ(RowAt(192), "TOTAL");
  EXPECT_EQ(RowAt(208), "00000340");
  EXPECT_EQ(RowAt(161), "SCORE");
  EXPECT_EQ(RowAt(175), "00000020");
  ASSERT_NE(RowColour(175), nullptr);
  EXPECT_FLOAT_EQ(RowColour(175)[0], 1.0f) << "player 2's roll-up, flashing";
  EXPECT_FLOAT_EQ(RowColour(175)[1], 1.0f);
  EXPECT_EQ(RowAt(78), "INFO");
}

// The replay captions blink every 12 frames, the CIRCLE icon stays; the demonstration's caption
// adds its Kanji line, which fades with a 60-frame sine.
TEST_F(Hud, ReplayCaptionsBlink) {
  for (int frame : {0, 12, 24}) {
    SCOPED_TRACE(frame);
    R() = {};
    DrawReplayMenu(360, 200, frame);
    const bool on = frame != 12;
    EXPECT_EQ(RowAt(200), on ? "REPLAY" : "");
    EXPECT_EQ(RowAt(225), on ? "EXIT" : "");
    int icons = 0;
    for (const auto& s : face_test::OfKind(1)) icons += face_test::CellOf(s, 1) == 41 && s.x == 360 && s.y == 218 ? 1 : 0;
    EXPECT_EQ(icons, 1);
  }
  R() = {};
  DrawReplayCaption(360, 200, 0);
  EXPECT_EQ(RowAt(200), "DEMO");
  EXPECT_EQ(RowAt(225), "SKIP");
  ASSERT_FALSE(R().areas.empty());
  ASSERT_FALSE(R().areas.back().alphas.empty());
  EXPECT_NEAR(R().areas.back().alphas[0], 0.5f, 1e-5f) << "half at the sine's start";
}

// GAME OVER on its badge and the result badge: cells 44, 45 and 40, 41 of the mode's second
// sheet at their sizes.
TEST_F(Hud, GameOverAndResultBadges) {
  face_test::KindSheet trial(4, 400);
  face_test::UseRecord(record_, kModeTrial, 2, 52, &trial.sheet);
  DrawGameOver(150, 24);
  DrawResultBadge(28, 196);
  struct Piece {
    int cell;
    float x, y, w, h;
  } const pieces[] = {{44, 150, 24, 32, 32}, {45, 182, 24, 500, 32}, {40, 28, 196, 56, 56}, {41, 84, 196, 320, 56}};
  const std::vector<face_test::Sprite> cells = face_test::OfKind(4);
  ASSERT_EQ(cells.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(pieces[i].cell);
    EXPECT_EQ(face_test::CellOf(cells[i], 4), pieces[i].cell);
    EXPECT_EQ(cells[i].x, pieces[i].x);
    EXPECT_EQ(cells[i].y, pieces[i].y);
    EXPECT_EQ(cells[i].w, pieces[i].w);
    EXPECT_EQ(cells[i].h, pieces[i].h);
  }
  EXPECT_EQ(RowAt(31), "GAMEOVER");
}

// The mark rows: each place's disc (cell 47) and ring (cell 46) of common sheet 1 and their
// colours; player 0's row fills from the left, any other player's from the right, a player
// without a colour draws nothing.
TEST_F(Hud, MarkRowsFillTheirPlaces) {
  struct Place {
    float x;
    int cell;
    float red;  // the sprite's red: preset 0's, black 0, grey 0.5
  };
  const float red0 = PresetColour(0, false).r, red1 = PresetColour(1, false).r;
  struct Case {
    int player, filled, outlined;
    std::vector<Place> places;
  } const cases[] = {
      {0, 2, 4, {{0, 47, red0}, {0, 46, 0}, {20, 47, red0}, {20, 46, 0}, {40, 46, 0}, {60, 46, 0}, {80, 47, 0.5f}}},
      {1, 1, 2, {{80, 47, red1}, {80, 46, 0}, {60, 46, 0}, {40, 47, 0.5f}, {20, 47, 0.5f}, {0, 47, 0.5f}}},
      {0, 3, 1, {{0, 47, red0}, {0, 46, 0}, {20, 47, red0}, {20, 46, 0}, {40, 47, red0}, {40, 46, 0}, {60, 47, 0.5f}, {80, 47, 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    R() = {};
    DrawMarkRow(106, 50, 12, 8, c.filled, c.outlined, false, c.player);
    const std::vector<face_test::Sprite> marks = face_test::OfKind(1);
    ASSERT_EQ(marks.size(), c.places.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(marks[i].x, 100 + c.places[i].x) << "centred on 106 + place x 20";
      EXPECT_EQ(face_test::CellOf(marks[i], 1), c.places[i].cell);
      EXPECT_FLOAT_EQ(marks[i].colour[0], c.places[i].red);
    }
  }
  hudMode.playerColour[1] = 9;
  R() = {};
  DrawMarkRow(106, 50, 12, 8, 1, 2, false, 1);
  EXPECT_TRUE(face_test::OfKind(1).empty());

  R() = {};
  DrawMarkRow2(106, 50, 12, 6, 2, 4, false);
  const std::vector<face_test::Sprite> marks = face_test::OfKind(1);
  ASSERT_EQ(marks.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(marks[i].x, 100 + 18.0f * float(i));
    EXPECT_EQ(face_test::CellOf(marks[i], 1), 47);
    EXPECT_FLOAT_EQ(marks[i].colour[0], i < 2 ? red0 : 0.5f);
  }
}

// The player icon's three cells, the pulsing die face and the label over a walker: where they go,
// their cells and colours, and what they refuse.
TEST_F(Hud, PlayerIconFaceAndLabel) {
  DrawPlayerIcon(1, 100, 50, 32, 0.25f);
  std::vector<face_test::Sprite> cells = face_test::OfKind(0);
  ASSERT_EQ(cells.size(), 3u);
  const ColorF blue = PresetColour(1, false);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(face_test::CellOf(cells[i], 0), 8 + i);
    EXPECT_EQ(cells[i].x, 84.0f);
    EXPECT_EQ(cells[i].y, 34.0f);
    EXPECT_EQ(cells[i].w, 32.0f);
    EXPECT_FLOAT_EQ(cells[i].colour[2], i == 1 ? blue.b * 0.5f + 0.25f : 1.0f);
  }
  R() = {};
  SheetDrawPulse(3, 100, 50, 24, 1.0f);
  for (int face : {0, 7}) SheetDrawPulse(face, 100, 50, 24, 1.0f);
  cells = face_test::OfKind(0);
  ASSERT_EQ(cells.size(), 1u) << "faces outside 1..6 draw nothing";
  EXPECT_EQ(face_test::CellOf(cells[0], 0), 30);
  EXPECT_EQ(cells[0].x, 88.0f);
  EXPECT_FLOAT_EQ(cells[0].colour[0], 0.85f);

  R() = {};
  walkers[2].position[0] = 1000, walkers[2].position[1] = 0, walkers[2].position[2] = 2000;
  DrawPlayerLabel(2, "2P", 12);
  DrawPlayerLabel(7, "XX", 12);
  EXPECT_EQ(Spelled(R().sprites), "2P") << "nothing for a player outside the table";
  ASSERT_NE(RowColour(194), nullptr) << "centred on the projected point: top 200 - 6";
  const float* c = RowColour(195);  // the outline's colour pass, a pixel in
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c[0], PresetColour(2, false).r * 0.875f);
}
