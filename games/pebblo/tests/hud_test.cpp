// The overlay's queued pictures without a world: panels at the seat table's places, points held
// at 9999, stakes and markers, the hand announcements.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "games/pebblo/hud/pebblo_hud.h"
#include "games/pebblo/hud/pebblo_sheet.h"
#include "games/pebblo/play/pebblo_flow.h"

namespace {

// One queued picture: the cell number and the position it was given. Scales and the last argument
// of a call are not kept.
struct Drawn {
  int cell;
  float x, y;
};

// Stands in for the screen and keeps what the overlay queues. Scaled and unscaled cells go into
// one list in call order, so a test finds a cell whichever call drew it.
class RecordingCanvas : public DiceCanvas {
 public:
  std::vector<Drawn> cells;
  std::vector<int> cues;
  int screens = 0;
  void Cell(int cell, float x, float y, float) override { cells.push_back({cell, x, y}); }
  void CellScaled(int cell, float x, float y, float, float) override { cells.push_back({cell, x, y}); }
  void Window(float, float, float, float, float) override {}
  void Screen(float, float, float, float) override { ++screens; }
  void Se(int cue) override { cues.push_back(cue); }
  std::vector<Drawn> Of(int cell) const {
    std::vector<Drawn> out;
    for (const Drawn& d : cells)
      if (d.cell == cell) out.push_back(d);
    return out;
  }
  // Coordinates are compared exactly, with no tolerance, so an expected place has to come out as
  // the very same float the overlay computes.
  bool Has(int cell, float x, float y) const {
    for (const Drawn& d : cells)
      if (d.cell == cell && d.x == x && d.y == y) return true;
    return false;
  }
};

// The table's reset traces its rules; the overlay needs nothing else of the host.
class QuietHost : public DiceHost {
 public:
  std::uint32_t Held() override { return 0; }
  std::uint32_t Pressed() override { return 0; }
  int RepeatUpDown() override { return 0; }
  void Se(int) override {}
  void Bgm(int) override {}
  void Show3d(bool) override {}
  void StartRun() override {}
  void StopCamera() override {}
  void LeaveToTitle() override {}
  void Trace(const char*) override {}
};
// Lives as long as the program, because the host's address is handed over in diceSetHost and
// outlasts the call to Table.
QuietHost gQuiet;

// Common starting point for the tests. The table, flow and rules are globals shared by all of
// them, so a test calls this first and sets its own fields afterwards; set earlier, a field such
// as slideIn would be overwritten here.
void Table(int players) {
  diceSetHost(&gQuiet);
  DiceRules r;
  r.playerCount = players;
  diceResetTable(r);
  diceFlow.slideIn = kPanelFrames;  // panels in place
  diceFlow.leaveFade = 0;
}

TEST(Overlay, PanelsAtTheSeatPlaces) {
  for (int n = 2; n <= 8; ++n) {
    Table(n);
    RecordingCanvas c;
    PLdrawHudOn(&c, 0);
    ASSERT_EQ(c.Of(kCellPanel).size(), size_t(n));
    for (int p = 0; p < n; ++p) {
      const DicePlace& s = dicePlace(seatPlace(n, p));
      EXPECT_TRUE(c.Has(kCellPanel, s.panelX, s.panelY)) << n << " players, player " << p;
      // Label cells run in player order, while the position comes from the player's seat:
      // seatPlace turns the player count and index into a place number.
      EXPECT_TRUE(c.Has(kCellPlayerLabel + p, s.labelX, s.labelY)) << n << " players, player " << p;
    }
  }
  // The loop takes its expected places from dicePlace itself, so a shifted table could still pass
  // it. These literals pin the table down.
  EXPECT_EQ(dicePlace(0).panelX, 0);
  EXPECT_EQ(dicePlace(4).panelX, 366);
  EXPECT_EQ(dicePlace(7).panelY, 14);
}

TEST(Overlay, PanelsSlideOutwardsWhileComingIn) {
  Table(2);
  // Zero is the start of the slide and kPanelFrames its end, so the panels must be found outside
  // their resting x of 0 and 366.
  diceFlow.slideIn = 0;
  RecordingCanvas c;
  PLdrawHudOn(&c, 0);
  const std::vector<Drawn> panels = c.Of(kCellPanel);
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_LT(panels[0].x, 0);    // place 1, left column
  EXPECT_GT(panels[1].x, 366);  // place 6, right column
  EXPECT_EQ(c.screens, 0);
}

TEST(Overlay, PointsAboveWhatPanelsShowAreHeldAt9999) {
  Table(2);
  diceTable.points[0] = 10000;
  diceTable.points[1] = 7;
  RecordingCanvas c;
  PLdrawHudOn(&c, 0);
  // Drawing changes the game's state here: the limit is written back to the table, not just
  // applied to the digits shown.
  EXPECT_EQ(diceTable.points[0], 9999);
  const DicePlace& s = dicePlace(seatPlace(2, 0));
  // The four digits are 12 pixels apart and run leftwards from pointsX: the units at pointsX - 12,
  // the thousands at pointsX - 48.
  for (int d = 1; d <= 4; ++d) EXPECT_TRUE(c.Has(kCellDigit + 9, s.pointsX - 12.0f * float(d), s.pointsY)) << d;
  EXPECT_EQ(c.Of(kCellPanelExtension).size(), 3u);  // 9999 has three digits beyond the first; 7 none
}

TEST(Overlay, StakeDigitsOnlyForShownStakes) {
  Table(3);
  diceFlow.state = BANKER_THROW;
  diceTable.banker = 0;
  diceFlow.childrenBet = 2;
  diceTable.shown[childInOrder(0)] = 5;
  diceTable.shown[childInOrder(1)] = -1;
  RecordingCanvas c;
  PLdrawHudOn(&c, 0);
  int small = 0;
  // The small digits are ten consecutive cells, 0 to 9; each comparison adds 0 or 1 to the count.
  for (const Drawn& d : c.cells) small += d.cell >= kCellSmallDigit && d.cell < kCellSmallDigit + 10;
  EXPECT_EQ(small, 1);
  EXPECT_EQ(c.Of(kCellSmallDigit + 5).size(), 1u);
  // Both children have a chip, even the one whose shown stake of -1 gives no digits.
  EXPECT_EQ(c.Of(kCellChip).size(), 2u);
}

// What the shortage menu's top-up line reads, left to right, through the sheet's own labels.
std::string TopUpLine(const RecordingCanvas& c) {
  std::vector<Drawn> line;
  for (const Drawn& d : c.cells)
    if (d.y >= 128 && d.y < 140 && d.x >= 190 && d.x < 366) line.push_back(d);  // in the window
  // Sorting by x gives the reading order whatever order the pieces were queued in.
  std::sort(line.begin(), line.end(), [](const Drawn& a, const Drawn& b) { return a.x < b.x; });
  std::string text;
  for (const Drawn& d : line) text += pebblo::sheetOverlayLabel(d.cell);
  return text;
}

TEST(Overlay, ShortageMenuOffersTheStartAmount) {
  // Choice 0 puts the cursor on this line and expects the lit cells; choice 1 expects the plain
  // ones.
  const struct {
    int startPoints, choice;
    const char* line;
    int firstCell, amountBase;
  } cases[] = {
      {0, 0, "全員に100点を補充", kCellMenuTopUpLit, kCellAmountLit},
      {1, 0, "全員に300点を補充", kCellMenuTopUpLit, kCellAmountLit},
      {2, 1, "全員に500点を補充", kCellMenuTopUp, kCellAmount},
      {7, 1, "全員に500点を補充", kCellMenuTopUp, kCellAmount},  // out of range: the highest
  };
  for (const auto& k : cases) {
    Table(3);
    diceRules.startPoints = k.startPoints;
    diceFlow.state = SHORT_OF_POINTS;
    diceFlow.shortPlayer = 1;
    diceFlow.menuChoice = k.choice;
    RecordingCanvas c;
    PLdrawHudOn(&c, 0);
    EXPECT_EQ(TopUpLine(c), k.line) << k.startPoints << " " << k.choice;
    EXPECT_EQ(c.Of(k.firstCell).size(), 1u) << k.startPoints << " " << k.choice;
    int digits = 0;
    // Text alone would not tell lit from plain, so the cells are counted. Four consecutive cells
    // suffice because 100, 300 and 500 use only the digits 0, 1, 3 and 5.
    for (const Drawn& d : c.cells) digits += d.cell >= k.amountBase && d.cell < k.amountBase + 4;
    EXPECT_EQ(digits, 3) << "the amount in the line's own colour: " << k.startPoints << " " << k.choice;
  }
}

// The first argument can choose between two cues for the same hand, as 31 and 32 for HAND_111. A
// throw out of the bowl yields -1 instead of a cue number.
TEST(Overlay, HandAnnouncementCues) {
  EXPECT_EQ(handVoiceCue(0, HAND_NONE), 13);
  EXPECT_EQ(handVoiceCue(1, 3), 20);
  EXPECT_EQ(handVoiceCue(0, HAND_111), 31);
  EXPECT_EQ(handVoiceCue(1, HAND_111), 32);
  EXPECT_EQ(handVoiceCue(0, HAND_555), 33);
  EXPECT_EQ(handVoiceCue(1, HAND_TRIPLE), 34);
  EXPECT_EQ(handVoiceCue(0, HAND_OUT), -1);
}

}  // namespace

// The message window's lines as they read, left to right, through the sheet's own labels; false
// when two of a line's pieces overlap.
bool WindowLines(const RecordingCanvas& c, std::string* first, std::string* second) {
  const std::vector<pebblo::SheetPlace> places = pebblo::sheetLayout();
  for (const auto& [y, text] : {std::pair<float, std::string*>{190, first}, {214, second}}) {
    std::vector<Drawn> line;
    for (const Drawn& d : c.cells)
      if (d.y == y && d.x >= 120 && d.x < 360) line.push_back(d);
    std::sort(line.begin(), line.end(), [](const Drawn& a, const Drawn& b) { return a.x < b.x; });
    for (std::size_t i = 0; i < line.size(); ++i) {
      *text += pebblo::sheetOverlayLabel(line[i].cell);
      // A piece may touch the next but not pass it: one at 130 with width 20 ends at 150, so a
      // neighbour at 150 is accepted and one at 149 fails. On failure the strings hold only what
      // was read so far.
      const float right = line[i].x + float(places[std::size_t(line[i].cell)].width);
      if (i + 1 < line.size() && right > line[i + 1].x) return false;
    }
  }
  return true;
}

TEST(Overlay, ThrowPromptReadsAsOneMessage) {
  const struct {
    RoundState state;
    int thrower, thrown;
    const char* first;
    const char* second;
  } cases[] = {
      {BANKER_THROW, 1, 0, "P2さん親の番です", "サイコロを振りますおまちください"},  // the computer
      {BANKER_THROW, 0, 0, "P1さん親の番です", "サイコロを振ります△で振る"},
      {CHILD_THROW, 0, 1, "P1さん子の番です", "もう一度振ります△で振る"},
  };
  for (const auto& k : cases) {
    Table(2);
    diceRules.cpuMatch = 1;
    diceFlow.state = k.state;
    // With two players the other seat follows from the thrower: CHILD_THROW with thrower 0 makes
    // player 1 the banker and player 0 the current child.
    diceTable.banker = k.state == BANKER_THROW ? k.thrower : 1 - k.thrower;
    diceTable.currentChild = 1 - diceTable.banker;
    // The prompt's wording depends on throws already used: a full allowance reads as a first
    // throw, one less as another try.
    diceFlow.throwsLeft = throwAllowance(diceRules) - k.thrown;
    diceFlow.stakePanel = 0;
    RecordingCanvas c;
    PLdrawHudOn(&c, 0);
    std::string first, second;
    EXPECT_TRUE(WindowLines(c, &first, &second)) << k.first << ": two pieces overlap";
    EXPECT_EQ(first, k.first);
    EXPECT_EQ(second, k.second);
  }
  // The rules are global, so the computer opponent is switched off again for whatever runs next.
  diceRules.cpuMatch = 0;
}

// Sliding in or out, the stake window never covers a player's panel.
TEST(Overlay, StakeWindowSlidesClearOfThePanels) {
  for (int n : {2, 8})
    for (int counter = 0; counter <= kPanelFrames; ++counter) {
      // Each slide step gets a fresh table and canvas, so the single stake window found belongs to
      // this counter value alone.
      Table(n);
      diceFlow.state = BETTING;
      diceTable.banker = 0;
      diceTable.currentChild = 1;
      diceFlow.stakePanel = counter;
      RecordingCanvas c;
      PLdrawHudOn(&c, 0);
      const std::vector<Drawn> stake = c.Of(kCellStakeWindow);
      ASSERT_EQ(stake.size(), 1u);
      for (const Drawn& panel : c.Of(kCellPanel)) {
        // The window is taken as 180 by 44 pixels and a panel as 114 by 58. They are apart when
        // one ends before the other begins on either axis; shared edges count as apart, so a panel
        // at x 0 is cleared by a window at x 114.
        const bool apart = stake[0].x + 180 <= panel.x || panel.x + 114 <= stake[0].x || stake[0].y + 44 <= panel.y ||
                           panel.y + 58 <= stake[0].y;
        EXPECT_TRUE(apart) << n << " players, slide " << counter << ", panel at " << panel.x << ", " << panel.y;
      }
    }
}
