// The play display, read from the cells it queues.
#include <algorithm>
#include <vector>

#include "games/bowling/hud/bowling_hud.h"
#include "games/bowling/play/bowling_rack.h"
#include "games/bowling/play/bowling_score.h"
#include "games/bowling/tests/bowling_fixture.h"

namespace {

// Draws the play display into a recording canvas and checks which cells were queued, where and how
// large. Each test writes game state straight into bowlingPlay and bowlingSheet, calls Draw, then
// picks the cells it cares about out of the Recorder with Of. No roll is played, so the picture
// depends only on the planted state and what the fixture set up. Expected positions are whole
// pixels, which floats hold exactly, hence the plain equality checks.
struct Drawn {
  int cell;
  float x, y, width, height;  // width and height -1: the cell's own size
  // True only for cells queued through CellPart, so a test can tell the two sized calls apart.
  bool part;
};

// Appends every call to one list, so drawn keeps the queueing order that the caption and pause
// tests compare. The unnamed float pointer of the sized calls is not recorded.
class Recorder : public BowlingCanvas {
 public:
  std::vector<Drawn> drawn;
  void Cell(int cell, float x, float y) override { drawn.push_back({cell, x, y, -1, -1, false}); }
  void CellSized(int cell, const float*, float x, float y, float w, float h) override { drawn.push_back({cell, x, y, w, h, false}); }
  void CellPart(int cell, const float*, float x, float y, float w, float h) override { drawn.push_back({cell, x, y, w, h, true}); }
  // Both ends of the range are included, so passing the same cell twice selects just that cell.
  // The result keeps drawing order.
  std::vector<Drawn> Of(int first, int last) const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn)
      if (d.cell >= first && d.cell <= last) out.push_back(d);
    return out;
  }
};

class Hud : public BowlingTest {
 protected:
  // Uses a fresh recorder on each call, so a second Draw in one test does not mix with the cells
  // of the first.
  Recorder Draw() {
    Recorder r;
    PLdrawHudOn(&r);
    return r;
  }
};

TEST_F(Hud, TheCurrentFrameMovesToTheRightHandColumnFromFrameThree) {
  bowlingPlay.players = 2, bowlingPlay.player = 1, bowlingPlay.state = AIM_DIRECTION;
  // The marker moves 34 pixels a frame, 305, 339, 373, then stays put because the three visible
  // columns scroll instead.
  const float markerX[kBowlingFrames] = {305, 339, 373, 373, 373, 373, 373, 373, 373, 373};
  for (int f = 0; f < kBowlingFrames; ++f) {
    bowlingPlay.frame = f;
    const Recorder r = Draw();
    const std::vector<Drawn> marker = r.Of(kCellFrameMarker, kCellFrameMarker);
    ASSERT_EQ(marker.size(), 1u) << f;
    EXPECT_EQ(marker[0].x, markerX[f]) << f;
    EXPECT_EQ(marker[0].y, 59.0f) << f;
    // -1 means the cell was queued at its own size; only the tenth frame's marker carries an
    // explicit width.
    EXPECT_EQ(marker[0].width, f == 9 ? 58.0f : -1.0f) << f;
    const std::vector<Drawn> columns = r.Of(kCellFrameColumn, kCellFrameColumn + 9);
    ASSERT_EQ(columns.size(), 3u);
    // Index of the leftmost visible frame: frames 0 to 2 all show columns 0 to 2, while frame 9
    // gives 7 and shows 7, 8 and 9.
    const int first = std::max(f - 2, 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(columns[std::size_t(i)].cell, kCellFrameColumn + first + i) << f;
      EXPECT_EQ(columns[std::size_t(i)].x, 308.0f + 34.0f * float(i));
      EXPECT_EQ(columns[std::size_t(i)].height, 100.0f);
    }
  }
}

TEST_F(Hud, ThreeHundredIsThreeSheetDigitsFromX431) {
  bowlingPlay.players = 1, bowlingPlay.state = READY;
  bowlingSheet.entry[0][9][kSheetTotal] = 300;
  const std::vector<Drawn> digits = Draw().Of(kCellSheetDigit, kCellSheetDigit + 9);
  std::vector<Drawn> total;
  // Leaves out any sheet digits further left. At a pitch of 14 the three digits land on 431, 445
  // and 459.
  for (const Drawn& d : digits)
    if (d.x >= 431) total.push_back(d);
  ASSERT_EQ(total.size(), 3u);
  EXPECT_EQ(total[0].cell, kCellSheetDigit + 3);
  EXPECT_EQ(total[0].x, 431.0f);
  EXPECT_EQ(total[1].cell, kCellSheetDigit);
  EXPECT_EQ(total[1].x, 445.0f);
  EXPECT_EQ(total[2].x, 459.0f);
  EXPECT_EQ(total[0].y, 36.0f);
}

TEST_F(Hud, TheMarksAndTotalsOfAFrame) {
  bowlingPlay.players = 1, bowlingPlay.state = SCORE_SHEET;
  std::int32_t* f = bowlingSheet.entry[0][0];
  // The values are planted without any roll, so the totals need not follow from the marks; the
  // display only has to print what the sheet holds.
  f[0] = kMarkStrike, f[1] = kMarkNoRoll, f[kSheetTotal] = 20;
  std::int32_t* g = bowlingSheet.entry[0][1];
  g[0] = 0, g[1] = kMarkSpare, g[kSheetTotal] = 7;
  const Recorder r = Draw();
  // Reaches four cells beyond the ten digits to catch the marks as well; the y test below then
  // keeps the row at 28.
  const std::vector<Drawn> marks = r.Of(kCellSheetDigit, kCellSheetDigit + 13);
  // Frame 1: the strike only (the no-roll draws nothing); frame 2: the miss and the spare.
  std::vector<int> cells;
  for (const Drawn& d : marks)
    if (d.y == 28) cells.push_back(d.cell);
  EXPECT_EQ(cells, (std::vector<int>{143, kCellMarkMiss, 144}));
  const std::vector<Drawn> small = r.Of(kCellSmallDigit, kCellSmallDigit + 9);
  ASSERT_EQ(small.size(), 3u);  // "20" right-aligned, then "7"
  // Right alignment fixes the last digit: 93 in frame 1 and 93 + 34 = 127 in frame 2, with the
  // tens digit 10 pixels to the left at 83.
  EXPECT_EQ(small[0].x, 83.0f);
  EXPECT_EQ(small[1].x, 93.0f);
  EXPECT_EQ(small[2].cell, kCellSmallDigit + 7);
  EXPECT_EQ(small[2].x, 127.0f);
}

TEST_F(Hud, TheFullSheetIsFiftyPixelsPerPlayer) {
  // Player count and expected height: 50 pixels each less 2, so 4 players give 4 * 50 - 2 = 198.
  const int heights[][2] = {{1, 48}, {4, 198}, {5, 248}};
  for (const auto& h : heights) {
    bowlingPlay.players = h[0], bowlingPlay.state = SCORE_SHEET;
    const std::vector<Drawn> sheet = Draw().Of(kCellFullSheet, kCellFullSheet);
    ASSERT_EQ(sheet.size(), 1u);
    EXPECT_TRUE(sheet[0].part);
    EXPECT_EQ(sheet[0].x, 21.0f);
    EXPECT_EQ(sheet[0].y, 12.0f);
    EXPECT_EQ(sheet[0].width, 459.0f);
    EXPECT_EQ(sheet[0].height, float(h[1])) << h[0];
  }
}

TEST_F(Hud, ThePauseHidesEverythingElse) {
  // AIM_POWER normally draws the gauges, as TheGaugesFollowTheAim checks, so the exact count of
  // three below proves that pausing suppresses them.
  bowlingPlay.players = 3, bowlingPlay.state = AIM_POWER, bowlingPlay.power = 10;
  bowlingPlay.paused = 1, bowlingPlay.pauseCursor = 1;
  const Recorder r = Draw();
  ASSERT_EQ(r.drawn.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.drawn[std::size_t(i)].cell, kCellPauseTitle + i);
  EXPECT_EQ(r.drawn[2].y, 136.0f);
}

TEST_F(Hud, TiedBestTotalsAreBothMarkedAtTheEnd) {
  bowlingPlay.players = 3, bowlingPlay.state = SCORE_SHEET, bowlingPlay.frame = kBowlingFrames;
  bowlingSheet.entry[0][9][kSheetTotal] = 121;
  bowlingSheet.entry[1][9][kSheetTotal] = 98;
  bowlingSheet.entry[2][9][kSheetTotal] = 121;
  const std::vector<Drawn> top = Draw().Of(kCellTopScore, kCellTopScore);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].y, 12.0f);
  // The third player's row: 12 + 2 * 50 = 112.
  EXPECT_EQ(top[1].y, 112.0f);
  bowlingPlay.frame = 9;
  EXPECT_TRUE(Draw().Of(kCellTopScore, kCellTopScore).empty());  // not before the end
}

TEST_F(Hud, ThePinMapBlinksThisRollsPins) {
  bowlingPlay.players = 1, bowlingPlay.state = ROLL_RESULT;
  rackStandard();
  prepareRoll();
  // Clearing comes after prepareRoll, whose snapshot therefore still holds all ten pins while six
  // stay in the grid.
  for (int pin : {1, 2, 3, 5}) clearPinCell(pin);
  // Counter value and expected dots. 7 and 14 show the ten pins of the snapshot, while 0, 6 and 15
  // show only the six still standing, so both edges of the blink are covered.
  const int counts[][2] = {{0, 6}, {6, 6}, {7, 10}, {14, 10}, {15, 6}};
  for (const auto& c : counts) {
    bowlingPlay.counter = c[0];
    const Recorder r = Draw();
    EXPECT_EQ(r.Of(kCellPinDot, kCellPinDot).size(), std::size_t(c[1])) << c[0];
    ASSERT_EQ(r.Of(kCellPinPlate, kCellPinPlate).size(), 1u);
  }
  // Pin 1 stands on the nearest row, centre column.
  bowlingPlay.counter = 7;
  const std::vector<Drawn> dots = Draw().Of(kCellPinDot, kCellPinDot);
  EXPECT_TRUE(std::any_of(dots.begin(), dots.end(), [](const Drawn& d) { return d.x == 268 && d.y == 53; }));
}

TEST_F(Hud, TheGaugesFollowTheAim) {
  bowlingPlay.players = 1, bowlingPlay.state = AIM_POWER;
  bowlingPlay.direction = -15, bowlingPlay.curve = 15, bowlingPlay.power = 31;
  const Recorder r = Draw();
  ASSERT_EQ(r.Of(kCellGaugePanel, kCellGaugePanel).size(), 1u);
  const std::vector<Drawn> markers = r.Of(kCellGaugeMarker, kCellGaugeMarker);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0].x, 59.0f);
  EXPECT_EQ(markers[1].x, 269.0f);
  const std::vector<Drawn> bar = r.Of(kCellPowerBar, kCellPowerBar);
  ASSERT_EQ(bar.size(), 1u);
  // 31 * 7 = 217, seven pixels for each step of power.
  EXPECT_EQ(bar[0].width, 217.0f);
  EXPECT_TRUE(bar[0].part);
  bowlingPlay.state = ROLLING;
  EXPECT_TRUE(Draw().Of(kCellGaugePanel, kCellGaugePanel).empty());
}

// A roll result, the streak behind it and the caption cells expected in drawing order.
struct CaptionCase {
  int result, streak;
  std::vector<int> cells;
};

TEST_F(Hud, RollCaptions) {
  const CaptionCase cases[] = {{kResultNone, 0, {}},
                               {kResultGutter, 0, {105}},
                               {kResultSpare, 0, {106}},
                               {kResultStrike, 1, {107}},
                               {kResultDouble, 2, {107, 108}},
                               {kResultTurkey, 3, {107, 109}},
                               {kResultMore, 12, {107, kCellBigDigit + 1, kCellBigDigit + 2, kCellStreakSuffix}}};
  for (const CaptionCase& c : cases) {
    bowlingPlay.players = 1, bowlingPlay.state = ROLL_RESULT, bowlingPlay.result = c.result;
    bowlingPlay.streak[0] = c.streak;
    // Captions sit on the rows at y 128 and 152, so the rest of the display is filtered out by
    // position. A streak of 12 needs two digit cells, 1 then 2, ahead of the suffix.
    std::vector<int> cells;
    for (const Drawn& d : Draw().drawn)
      if (d.y == 128 || d.y == 152) cells.push_back(d.cell);
    EXPECT_EQ(cells, c.cells) << c.result;
  }
}

TEST_F(Hud, TheChallengeMenuShowsNineTasksAndBlinksNewClears) {
  bowlingPlay.challenge = 1, bowlingPlay.players = 1, bowlingPlay.state = CHALLENGE_SELECT;
  // Task 21 + 8 = 29, the last of the thirty, is on the bottom row. Nothing lies below it, so the
  // up arrow is drawn and the down arrow is not.
  bowlingPlay.scroll = 21, bowlingPlay.cursorRow = 8, bowlingPlay.lives = 12;
  bowlingPlay.taskCleared[29] = 1;
  bowlingPlay.counter = 0;
  Recorder r = Draw();
  EXPECT_EQ(r.Of(kCellTaskRow, kCellTaskRow).size(), 9u);
  ASSERT_EQ(r.Of(kCellClearedMark, kCellClearedMark).size(), 1u);
  // Rows are 18 pixels apart, so row 8 puts the mark at 42 + 144 = 186 and the cursor at 190.
  EXPECT_EQ(r.Of(kCellClearedMark, kCellClearedMark)[0].y, 42.0f + 18 * 8);
  EXPECT_EQ(r.Of(kCellMenuCursor, kCellMenuCursor)[0].y, 46.0f + 18 * 8);
  EXPECT_EQ(r.Of(kCellScrollUp, kCellScrollUp).size(), 1u);
  EXPECT_TRUE(r.Of(kCellScrollDown, kCellScrollDown).empty());
  EXPECT_EQ(r.Of(kCellSelectTask, kCellSelectTask).size(), 1u);
  bowlingPlay.counter = 15;  // the other phase shows the flags before the last throw
  r = Draw();
  EXPECT_TRUE(r.Of(kCellClearedMark, kCellClearedMark).empty());
}

}  // namespace
