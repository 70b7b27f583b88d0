// The table's frame: the score board's rows, the centre panel's counters and dead wall, the
// dice, and which round states paint what.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "table/engine/draw/charactor.h"
#include "table/engine/tests/display_list.h"
#include "table/mahjong/game/action_dialog.h"
#include "table/mahjong/game/player.h"
#include "table/mahjong/game/seats.h"
#include "table/mahjong/game/table_setup.h"
#include "table/mahjong/game/tests/loaded_table.h"

namespace {

constexpr int kRowStep = 67;  // pixels between board rows

// Base of the drawing tests: it loads a table, records one drawn frame as a list of sprites and
// searches that list. The list keeps the drawing order, which the tests use to tell what lies on
// top.
struct TableDrawing : LoadedTable {
  void LoadSinglePlay() {
    TableSettings settings;
    const int32_t characters[4] = {0, 4, 1, 6};
    std::copy(characters, characters + 4, settings.seatCharacter);
    // A failing ASSERT leaves only this helper, not the test that called it, so later lines of the
    // test still run.
    ASSERT_TRUE(table.Load(package, face, settings));
  }
  std::vector<RecordedSprite> Frame() {
    // This is a real draw and moves on whatever counts frames, such as the speech bubbles and the
    // save's steps. Call it once for each frame that is meant to pass.
    return RecordList([&] { table.Draw(); }).sprites;
  }
  static std::vector<RecordedSprite> Where(const std::vector<RecordedSprite>& sprites,
                                           bool (*keep)(const RecordedSprite&)) {
    std::vector<RecordedSprite> out;
    std::copy_if(sprites.begin(), sprites.end(), std::back_inserter(out), keep);
    return out;
  }
  // Compares the whole destination but only the corner of the source; colour and source size are
  // ignored, so a dimmed sprite matches too.
  static bool Has(const std::vector<RecordedSprite>& sprites, IRect dest, IPoint src) {
    return std::any_of(sprites.begin(), sprites.end(), [&](const RecordedSprite& s) {
      return s.dest == dest && s.src.x == src.x && s.src.y == src.y;
    });
  }
  // The points digits of a board row: 17 pixels high at the row's points line.
  static std::vector<RecordedSprite> PointsOfRow(const std::vector<RecordedSprite>& sprites, int row) {
    // The points line of row 2, for example, lies at 48 + 67 * 2 = 182. The bound on x keeps out
    // whatever is drawn left of the points column.
    std::vector<RecordedSprite> out;
    for (const auto& s : sprites)
      if (s.dest.y == 48 + kRowStep * row && s.dest.height == 17 && s.dest.x >= 393) out.push_back(s);
    return out;
  }
};

using ScoreBoard = TableDrawing;

TEST_F(ScoreBoard, TopAndBottomSeatColours) {
  // Matches no seat number, so no seat is expected in the top colour.
  constexpr int kNone = -1;
  struct Case {
    const char* name;
    int points[4], dealer, top, bottom;
  };
  // Ties are settled by turn order from the dealer. With dealer 1 the order is 1, 2, 3, 0, so seat
  // 1 is top among the three with 30000. With dealer 3 it is 3, 0, 1, 2, so seat 2 is bottom among
  // the three with 20000.
  const Case cases[] = {
      {"all at the start: dealer top, the seat before it bottom", {25000, 25000, 25000, 25000}, 0, 0, 3},
      {"all at the start, dealer 2", {25000, 25000, 25000, 25000}, 2, 2, 1},
      {"all below the start: no top", {24000, 20000, 24000, 22000}, 0, kNone, 1},
      {"a tie for the most goes to the earliest from the dealer", {30000, 30000, 10000, 30000}, 1, 1, 2},
      {"a tie for the fewest goes to the latest", {40000, 20000, 20000, 20000}, 3, 0, 2},
  };
  LoadSinglePlay();
  for (const Case& c : cases) {
    table.dealer = c.dealer;
    for (int s = 0; s < 4; ++s) table.seat[s]->score = c.points[s];
    const auto sprites = Frame();
    for (int s = 0; s < 4; ++s) {
      // Seats 1, 2, 3 and 0 fill rows 0, 1, 2 and 3.
      const int row = (s + 3) % 4;  // the viewer is seat 0, in the last row
      const auto digits = PointsOfRow(sprites, row);
      // Without this check a row that drew no digits would pass, since the loop over them would do
      // nothing.
      ASSERT_FALSE(digits.empty()) << c.name << " seat " << s;
      const uint32_t expected = s == c.top ? 0xff4dd7fe : s == c.bottom ? 0xff4b58f3 : 0xffffffff;
      for (const auto& d : digits) EXPECT_EQ(d.colour, expected) << std::hex << c.name << " seat " << s;
    }
  }
}

TEST_F(ScoreBoard, PointsGroupedAndRightAligned) {
  struct Glyph { int x, width, u; };
  struct Case {
    int points;
    std::vector<Glyph> glyphs;
  };
  // Two commas start at x 393; one comma 2 pixels further right, so the last digits line up.
  const Case cases[] = {
      {1234567, {{405, 7, 18}, {412, 3, 180}, {413, 7, 36}, {419, 7, 54}, {425, 7, 72}, {432, 3, 180},
                 {433, 7, 90}, {439, 7, 108}, {445, 7, 126}}},
      {-5000, {{419, 7, 198}, {425, 7, 90}, {432, 3, 180}, {433, 7, 0}, {439, 7, 0}, {445, 7, 0}}},
      {800, {{433, 7, 144}, {439, 7, 0}, {445, 7, 0}}},
  };
  LoadSinglePlay();
  for (const Case& c : cases) {
    table.seat[1]->score = c.points;  // row 0
    const auto digits = PointsOfRow(Frame(), 0);
    // Must stop the test on a mismatch, because the loop indexes the expected glyphs by the number
    // drawn.
    ASSERT_EQ(digits.size(), c.glyphs.size()) << c.points;
    for (size_t i = 0; i < digits.size(); ++i) {
      EXPECT_EQ(digits[i].dest.x, c.glyphs[i].x) << c.points << " glyph " << i;
      EXPECT_EQ(digits[i].dest.width, c.glyphs[i].width) << c.points << " glyph " << i;
      EXPECT_EQ(digits[i].src.x, c.glyphs[i].u) << c.points << " glyph " << i;
    }
  }
}

TEST_F(ScoreBoard, TurnHighlightAndIconsFollowTheRows) {
  LoadSinglePlay();
  table.turnSeat = 2;  // row 1
  table.dealer = 3;    // row 2
  table.neverWon[1] = 1;
  table.brokenSeat = 0;  // row 3
  const auto sprites = Frame();
  // The four rows belong to seats 1, 2, 3 and 0 for viewer 0, so turn seat 2 lights row 1, whose
  // highlight starts at 3 + 67 = 70.
  EXPECT_TRUE(Has(sprites, {340, 3 + kRowStep, 16, 64}, {0, 73})) << "highlight in the turn seat's row";
  EXPECT_FALSE(Has(sprites, {340, 3, 16, 64}, {0, 73}));
  // Seat winds from the dealer: seat 3 east in row 2, seat 0 south in row 3.
  EXPECT_TRUE(Has(sprites, {393, 15 + 2 * kRowStep, 16, 16}, {127, 0}));
  // Winds lie 16 pixels apart on the sheet. Seat 0 is one place after dealer 3, so its source is
  // 127 + 16 = 143.
  EXPECT_TRUE(Has(sprites, {393, 15 + 3 * kRowStep, 16, 16}, {143, 0}));
  EXPECT_TRUE(Has(sprites, {419, 15 + 2 * kRowStep, 16, 16}, {143, 16})) << "dealer icon";
  // A seat without the mark still gets a sprite, taken from the blank cell at (127, 16); the same
  // holds for the wall-break icon below.
  EXPECT_TRUE(Has(sprites, {419, 15, 16, 16}, {127, 16})) << "blank dealer icon";
  EXPECT_TRUE(Has(sprites, {437, 15, 16, 16}, {175, 16})) << "never-won icon of seat 1";
  EXPECT_TRUE(Has(sprites, {455, 15 + 3 * kRowStep, 16, 16}, {159, 16})) << "wall-break icon of seat 0";
  EXPECT_TRUE(Has(sprites, {455, 15 + 2 * kRowStep, 16, 16}, {127, 16}));
  // The turn seat's name is painted twice, the second time in the highlight colour.
  std::vector<uint32_t> nameColours;
  for (const auto& s : sprites)
    if (s.dest.x == 393 && s.dest.y == 33 + kRowStep) nameColours.push_back(s.colour);
  // The order counts: the white name comes first and the highlighted one is painted over it.
  EXPECT_EQ(nameColours, (std::vector<uint32_t>{0xffffffff, 0xff4dd7fe}));
  table.turnSeat = -1;
  EXPECT_FALSE(Has(Frame(), {340, 3 + kRowStep, 16, 64}, {0, 73})) << "no seat's turn, no highlight";
}

TEST_F(ScoreBoard, DroppedOutConsoleShowsTheComputerLabel) {
  TableSettings settings;
  settings.adhoc = true;
  // Seats 0 and 1 are consoles, seats 2 and 3 computers.
  const uint8_t members[4] = {Member(0, true, 0), Member(1, true, 1), Member(2, false, 2), Member(3, false, 3)};
  std::copy(members, members + 4, settings.memberBytes);
  ASSERT_TRUE(table.Load(package, face, settings));
  // The load must have made seat 1 a remote human; otherwise there would be nothing to take over.
  auto* remote = dynamic_cast<AdhocHumanPlayer*>(table.seat[1]);
  ASSERT_NE(remote, nullptr);
  // The labels differ in position as well as in picture, so each is checked with its own
  // rectangle.
  const IRect humanLabel{347, 52, 16, 12}, computerLabel{352, 52, 16, 12};  // row 0, first strip
  auto sprites = Frame();
  EXPECT_TRUE(Has(sprites, humanLabel, {127, 50}));
  EXPECT_FALSE(Has(sprites, computerLabel, {167, 50}));
  EXPECT_TRUE(Has(sprites, {352, 52 + kRowStep, 16, 12}, {167, 50})) << "the computer seat 2";
  // The seat object stays the same; only its state changes, and the next frame has to show it.
  remote->SetTakenOver();
  sprites = Frame();
  EXPECT_FALSE(Has(sprites, humanLabel, {127, 50}));
  EXPECT_TRUE(Has(sprites, computerLabel, {167, 50}));
}

using CentrePanel = TableDrawing;

TEST_F(CentrePanel, TilesLeftNumber) {
  struct Case { int next; std::vector<int> xs, digits; };
  // The number is 122 less the wall's next index: 0 gives 122, 100 gives 22 and 117 gives 5.
  // Digits are 7 pixels apart and end at x 204, with no leading zeros.
  const Case cases[] = {{0, {190, 197, 204}, {1, 2, 2}}, {117, {204}, {5}}, {100, {197, 204}, {2, 2}}};
  LoadSinglePlay();
  table.roundState = 9;
  for (const Case& c : cases) {
    table.wall->next = c.next;
    std::vector<int> xs, digits;
    for (const auto& s : Frame())
      if (s.dest.y == 141 && s.dest.width == 7 && s.dest.height == 14) {
        xs.push_back(s.dest.x);
        // Digit cells are 18 pixels wide on the sheet, so the source x divided by 18 is the digit
        // itself.
        digits.push_back(s.src.x / 18);
      }
    EXPECT_EQ(xs, c.xs) << c.next;
    EXPECT_EQ(digits, c.digits) << c.next;
  }
}

TEST_F(CentrePanel, DeadWallLosesReplacementTilesFromTheLeft) {
  struct Case { int replacements, lowerFirst, upperFirst; };
  // Tiles go in the order upper, lower, upper: the first draw removes upper column 0, the second
  // lower column 0, the third upper column 1. Three draws therefore leave the lower row starting
  // at 1 and the upper at 2.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 1}, {3, 1, 2}};
  LoadSinglePlay();
  table.roundState = 9;
  for (const Case& c : cases) {
    table.wall->replacementDraws = c.replacements;
    std::vector<int> lower, upper;
    for (const auto& s : Frame()) {
      // Keeps sprites that stand on the 16 pixel grid starting at x 114 and are tall enough for a
      // tile. The test for x below 114 comes first, so no negative column is computed.
      if (s.dest.x < 114 || (s.dest.x - 114) % 16 || s.dest.height < 20) continue;
      if (s.dest.y == 111) lower.push_back((s.dest.x - 114) / 16);
      if (s.dest.y == 106) upper.push_back((s.dest.x - 114) / 16);
    }
    ASSERT_FALSE(lower.empty()) << c.replacements;
    EXPECT_EQ(lower.front(), c.lowerFirst) << c.replacements;
    EXPECT_EQ(lower.back(), 6) << c.replacements;
    // With the last column fixed at 6, the count shows that there is no gap between the first tile
    // and the last.
    EXPECT_EQ(static_cast<int>(lower.size()), 7 - c.lowerFirst) << c.replacements;
    ASSERT_FALSE(upper.empty()) << c.replacements;
    EXPECT_EQ(upper.front(), c.upperFirst) << c.replacements;
    EXPECT_EQ(static_cast<int>(upper.size()), 7 - c.upperFirst) << c.replacements;
  }
}

TEST_F(CentrePanel, DepositAndHonbaCounts) {
  LoadSinglePlay();
  table.roundState = 9;
  table.deposit = 2;
  table.honba = 12;
  std::vector<std::pair<int, int>> digits;  // x, digit
  for (const auto& s : Frame())
    if (s.dest.y == 157 && s.dest.height == 13) digits.push_back({s.dest.x, s.src.x / 18});
  // The deposit is the single digit at 162; the 12 honba take two digits 6 pixels apart, at 215
  // and 221.
  const std::vector<std::pair<int, int>> expected = {{162, 2}, {215, 1}, {221, 2}};
  EXPECT_EQ(digits, expected);
}

TEST_F(CentrePanel, RoundStatesPaintTheirParts) {
  struct Case { int state; bool panel, deadWall, dice, hand; };
  // In these cases the hand and the dead wall appear together, in 6, 9 and 47, while the dice show
  // on a panel without either, in 3 and 5.
  const Case cases[] = {
      {1, false, false, false, false}, {2, false, false, false, false}, {3, true, false, true, false},
      {5, true, false, true, false},   {6, true, true, false, true},    {9, true, true, false, true},
      {45, false, false, false, false}, {47, true, true, false, true},  {60, false, false, false, false},
      {62, false, false, false, false},
  };
  LoadSinglePlay();
  Player& viewer = *table.seat[0];
  for (int kind = 0; kind < 13; ++kind) {
    HaiEntry e;
    e.code = static_cast<HaiCode>(kind);
    viewer.hand.Add(e);
  }
  // The place is asked from the hand instead of being written out, so the test follows a change of
  // the hand's layout.
  const HaiPos first = viewer.hand.Layout(0);
  table.saikoro.dice[0] = 3;
  table.saikoro.dice[1] = 6;
  for (const Case& c : cases) {
    table.roundState = c.state;
    const auto sprites = Frame();
    EXPECT_EQ(Has(sprites, {107, 100, 16, 73}, {0, 0}), c.panel) << c.state;
    EXPECT_EQ(std::any_of(sprites.begin(), sprites.end(), [](auto& s) { return s.dest.x == 114 && s.dest.y == 111; }),
              c.deadWall) << c.state;
    // Only the first die is checked. Its value 3 takes the third cell, 127 + 18 * 2 = 163.
    EXPECT_EQ(Has(sprites, {142, 112, 16, 18}, {163, 32}), c.dice) << c.state;
    EXPECT_EQ(std::any_of(sprites.begin(), sprites.end(),
                          [&](auto& s) { return s.dest.x == first.x && s.dest.y == first.y; }),
              c.hand) << c.state;
  }
}

TEST_F(CentrePanel, DiceOutsideOneToSixDrawNothing) {
  struct Case { int values[2]; std::vector<std::pair<int, int>> cells; };  // u, v
  // The faces start at u 127 and are 18 pixels wide, so 1 is at 127, 4 at 181 and 6 at 217. A bad
  // value suppresses only its own die: -3 with 4 still draws the 4.
  const Case cases[] = {{{1, 6}, {{127, 32}, {217, 32}}}, {{0, 7}, {}}, {{-3, 4}, {{181, 32}}}};
  LoadSinglePlay();
  table.roundState = 4;
  for (const Case& c : cases) {
    table.saikoro.dice[0] = c.values[0];
    table.saikoro.dice[1] = c.values[1];
    std::vector<std::pair<int, int>> cells;
    for (const auto& s : Frame())
      if (s.dest.y == 112 && s.dest.height == 18 && s.src.y == 32 && (s.dest.x == 142 || s.dest.x == 180))
        cells.push_back({s.src.x, s.src.y});
    EXPECT_EQ(cells, c.cells) << c.values[0] << "," << c.values[1];
  }
}

// The viewer (seat 0) holds 13 distinct tiles face up.
struct TableInPlay : TableDrawing {
  // Deals kinds 0 to 12 to seat 0, so a tile's position in the hand equals its kind, and leaves
  // the table in state 9, where the hand is drawn.
  void SetUp() override {
    TableDrawing::SetUp();
    LoadSinglePlay();
    for (int kind = 0; kind < 13; ++kind) {
      HaiEntry e;
      e.code = static_cast<HaiCode>(kind);
      table.seat[0]->hand.Add(e);
    }
    table.seat[0]->hand.ShowAll();
    table.roundState = 9;
  }
  // IsHuman returns the player itself, not a yes or no. The result is used without a check, which
  // holds because seat 0 is the human in the single play setup.
  HumanPlayer& Human() { return *table.players.IsHuman(0); }
  // Recognises a bubble by its place, 67 pixels further down per box, and by the corner of its
  // picture. The word in it is not looked at.
  static int CountBubbles(const std::vector<RecordedSprite>& sprites, int box) {
    return static_cast<int>(std::count_if(sprites.begin(), sprites.end(), [&](const RecordedSprite& s) {
      return s.dest.x == 277 && s.dest.y == 23 + kRowStep * box && s.src.x == 137 && s.src.y == 76;
    }));
  }
};

using SpeechBubbles = TableInPlay;

TEST_F(SpeechBubbles, ACallIsPaintedBesideTheCallersRowOnExactlyItsFrames) {
  table.Announce(2, ActionLogEntry::kPon);  // seat 2 is the board's second row for viewer 0
  int painted = 0;
  // Runs twice as long as a bubble lasts, so the total would also reveal one that stays too long.
  for (int frame = 0; frame < 2 * Fukidasi::kFrames; ++frame) {
    const auto sprites = Frame();
    EXPECT_EQ(CountBubbles(sprites, 0) + CountBubbles(sprites, 2) + CountBubbles(sprites, 3), 0);
    painted += CountBubbles(sprites, 1);
  }
  EXPECT_EQ(painted, Fukidasi::kFrames);
  // The bubble has to be removed from the list as well, not merely stop being painted.
  EXPECT_TRUE(table.bubbles.Bubbles().empty());
}

// The ron's bubble opens with the win window: it is painted before the window, which covers it,
// and likewise under the score and draw windows.
TEST_F(SpeechBubbles, ABubbleLiesUnderTheResultWindows) {
  WinRecord record;
  // The win window of state 41 needs a record with a winner; a record of -1 would leave nothing to
  // compare the bubble with.
  record.winner = 0;
  table.winRecords = {record};
  table.shownRecord = 0;
  struct Case { int state; IPoint corner; };  // the window's top-left corner
  for (const Case c : {Case{41, {26, 31}}, Case{42, {39, 32}}, Case{47, {98, 106}}}) {
    const int state = c.state;
    table.roundState = state;
    // One frame does not use up a bubble, so the one from the previous state would still be in the
    // list.
    table.bubbles.Clear();
    table.Announce(1, ActionLogEntry::kRon);  // the board's first row
    const auto sprites = Frame();
    const auto bubble = std::find_if(sprites.begin(), sprites.end(), [](const RecordedSprite& s) {
      return s.dest.x == 277 && s.dest.y == 23 && s.src.x == 137 && s.src.y == 76;
    });
    ASSERT_NE(bubble, sprites.end()) << state;
    const auto window = std::find_if(sprites.begin(), sprites.end(), [&](const RecordedSprite& s) {
      return s.dest.x == c.corner.x && s.dest.y == c.corner.y;
    });
    ASSERT_NE(window, sprites.end()) << state;
    // A smaller index means painted earlier, hence underneath.
    EXPECT_LT(bubble - sprites.begin(), window - sprites.begin()) << state;
  }
}

TEST_F(SpeechBubbles, WordsOfTheLoggedActions) {
  struct Case { int32_t action; int word; };
  // A discard has no word and must add no bubble, marked by -1. The added and the open kan share
  // one word.
  const Case cases[] = {
      {ActionLogEntry::kDiscard, -1},        {ActionLogEntry::kPon, Fukidasi::kPon},
      {ActionLogEntry::kChiMiddle, Fukidasi::kChi}, {ActionLogEntry::kAddedKan, Fukidasi::kKan},
      {ActionLogEntry::kOpenKan, Fukidasi::kKan},   {ActionLogEntry::kRon, Fukidasi::kRon},
      {ActionLogEntry::kTsumo, Fukidasi::kTsumo},   {ActionLogEntry::kRiichi, Fukidasi::kRiichi},
  };
  for (const Case& c : cases) {
    table.bubbles.Clear();
    table.Announce(3, c.action);
    if (c.word < 0) {
      EXPECT_TRUE(table.bubbles.Bubbles().empty()) << c.action;
      // Skips the checks below, which would read the first element of an empty list.
      continue;
    }
    ASSERT_EQ(table.bubbles.Bubbles().size(), 1u) << c.action;
    EXPECT_EQ(table.bubbles.Bubbles()[0].word, c.word) << c.action;
    // Seat 3 is in the board's third row for viewer 0, which is box 2.
    EXPECT_EQ(table.bubbles.Bubbles()[0].box, 2) << c.action;
  }
}

TEST_F(SpeechBubbles, OutOfRangeEntriesDrawNothingAndStillRunOut) {
  // The three entries have a box past the end, a word past the end, and both negative. A life of
  // one frame means that the single frame below must use them up although it draws none of them.
  table.bubbles.Add(4, Fukidasi::kPon, 1);
  table.bubbles.Add(0, 6, 1);
  table.bubbles.Add(-1, -1, 1);
  const auto sprites = Frame();
  EXPECT_FALSE(std::any_of(sprites.begin(), sprites.end(), [](const RecordedSprite& s) {
    return s.src.x == 137 && s.src.y == 76;
  }));
  EXPECT_TRUE(table.bubbles.Bubbles().empty());
}

TEST_F(SpeechBubbles, StatesWithoutTilesKeepThemWaiting) {
  table.Announce(1, ActionLogEntry::kRon);
  table.roundState = 60;
  EXPECT_EQ(CountBubbles(Frame(), 0), 0);
  table.roundState = 41;
  EXPECT_EQ(CountBubbles(Frame(), 0), 1);
  // Two frames were drawn but one is counted: state 60 neither painted the bubble nor took from
  // its time.
  EXPECT_EQ(table.bubbles.Bubbles()[0].framesLeft, Fukidasi::kFrames - 1);
}

using ChoiceMarks = TableInPlay;

// Sets the choice and the state separately, which shows that a choice left in place has no effect
// in states 9 and 10.
TEST_F(ChoiceMarks, DimmedTilesAndMarkersByStateAndChoice) {
  struct Case {
    const char* name;
    int state;
    bool groups;
    std::vector<int> dimmed, marked;
  };
  // The choosable positions are 0, 3 and 12 with the cursor on index 1, hence tile 3. Tiles 0 and
  // 12 stay plain, neither dimmed nor marked. With pairs, {1, 2} stays plain in the same way while
  // {4, 5} is marked.
  const Case cases[] = {
      {"discard choice: the others dimmed, the cursor's tile marked", 11, false, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}, {3}},
      {"state 12 alike", 12, false, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}, {3}},
      {"pair choice: tiles in no pair dimmed, the pair under the cursor marked", 13, true,
       {0, 3, 6, 7, 8, 9, 10, 11, 12}, {4, 5}},
      {"state 18 alike", 18, true, {0, 3, 6, 7, 8, 9, 10, 11, 12}, {4, 5}},
      {"a plain turn state shows neither", 9, false, {}, {}},
      {"the call menu alone shows neither", 10, true, {}, {}},
  };
  for (const Case& c : cases) {
    if (c.groups) {
      Human().choice.SetGroups({{1, 2}, {4, 5}});
      // Moves the cursor on to the second pair, {4, 5}.
      Human().choice.Step(1);
    } else {
      Human().choice.SetPositions({0, 3, 12}, 1);
    }
    table.roundState = c.state;
    const auto sprites = Frame();
    std::vector<int> dimmed, marked;
    for (int i = 0; i < 13; ++i) {
      const HaiPos pos = table.seat[0]->hand.Layout(i);
      const auto at = [&](int x, int y, uint32_t colour) {
        return std::any_of(sprites.begin(), sprites.end(), [&](const RecordedSprite& s) {
          return s.dest.x == x && s.dest.y == y && s.colour == colour;
        });
      };
      // A dimmed tile stays in its place and is told by its half-strength colour alone.
      if (at(pos.x, pos.y, 0x7F7F7F7F)) dimmed.push_back(i);
      // The marker starts 3 pixels above the tile's top edge and 2 in from its left side. Both
      // offsets follow the laid out tile.
      if (Has(sprites, {pos.x + 2, pos.y - 3, 11, 7}, {127, 62})) marked.push_back(i);
    }
    EXPECT_EQ(dimmed, c.dimmed) << c.name;
    EXPECT_EQ(marked, c.marked) << c.name;
  }
}

TEST_F(ChoiceMarks, CallMenuShownInItsStates) {
  table.actionDialog->AddItem(kActPon);
  table.actionDialog->AddItem(kActPass);
  // The menu is opened once and stays open throughout, so whether it shows depends on the round
  // state alone.
  table.actionDialog->Open(0);
  struct Case { int state; bool menu; };
  const Case cases[] = {{9, false}, {10, true}, {11, true}, {13, false}, {17, true}, {19, true}, {34, true}, {41, false}};
  for (const Case& c : cases) {
    table.roundState = c.state;
    const auto sprites = Frame();
    EXPECT_EQ(std::any_of(sprites.begin(), sprites.end(), [](const RecordedSprite& s) {
      return s.dest.x == 198 && s.colour == tgActionDialog::kPanelColour;
    }), c.menu) << c.state;
  }
}

using SeatDraw = TableInPlay;

TEST_F(SeatDraw, BoxesPointerAndLinesFollowTheDraw) {
  struct Case {
    const char* name;
    int subStep;
    uint8_t taken[4];
    uint8_t humanPicked;
    int pointerAt;                 // tile position, -1 none
    std::vector<uint32_t> fills;   // the inner fill of each box, -1 for no window at all
  };
  // Taken from the seats, so the test does not depend on which colour a seat has.
  const uint32_t grey = 0xFFB2B2B2, seat1 = table.seat[1]->GetSeatColour(), seat0 = table.seat[0]->GetSeatColour();
  // A box is filled in the colour of the seat that drew it. The pointer skips the taken positions
  // and disappears once the viewer has drawn, even though positions 1 and 3 are still free.
  const Case cases[] = {
      {"the opening pause shows no window", 0, {0, 0, 0, 0}, 0, -1, {}},
      {"nothing drawn: grey boxes, the pointer under the first tile", 1, {0, 0, 0, 0}, 0, 0, {grey, grey, grey, grey}},
      {"a computer took the first tile: its colour, the pointer moves on", 1, {1, 0, 0, 0}, 0, 1, {seat1, grey, grey, grey}},
      {"the viewer has drawn: no pointer", 1, {1, 0, 1, 0}, 1, -1, {seat1, grey, seat0, grey}},
  };
  table.roundState = 2;
  // The wind lying at each position. It is shuffled, so mixing up position and wind gives a wrong
  // colour.
  const int32_t row[4] = {2, 0, 3, 1};
  for (const Case& c : cases) {
    table.subStep = c.subStep;
    table.bagime.humanPicked = c.humanPicked;
    // Clears the draws of the previous case too; a leftover wind would give a box an owner it does
    // not have in this case.
    for (int p = 0; p < 4; ++p) table.bagime.windRow[p] = row[p], table.bagime.windTaken[p] = c.taken[p], table.bagime.drawnWind[p] = -1;
    // List index 1 (seat 1) took position 0's wind, the viewer (list index 0) position 2's.
    if (c.taken[0]) table.bagime.drawnWind[1] = row[0];
    // Position 2 holds wind 3, so the viewer's drawn wind is 3. The owner of a box is found by
    // matching winds, not by a stored seat.
    if (c.taken[2]) table.bagime.drawnWind[0] = row[2];
    const auto sprites = Frame();
    const bool window = Has(sprites, {38, 55, 264, 162}, {0, 0}) ||
                        std::any_of(sprites.begin(), sprites.end(), [](const RecordedSprite& s) {
                          return s.dest.x == 38 && s.dest.y == 55 && s.colour == 0xff4a241a;
                        });
    EXPECT_EQ(window, !c.fills.empty()) << c.name;
    std::vector<uint32_t> fills;
    for (int p = 0; p < 4 && !c.fills.empty(); ++p) {
      // Sprites come in drawing order, so the last colour other than white is the one left visible
      // beneath the portrait.
      uint32_t last = 0;
      bool portrait = false;
      // The drawer's portrait lies over its colour, its picture drawn in white.
      for (const auto& s : sprites) {
        if (s.dest.x != 60 + 60 * p || s.dest.y != 161 || s.dest.height != 40) continue;
        if (s.colour == 0xFFFFFFFF) portrait = true;
        else last = s.colour;
      }
      fills.push_back(last);
      // A portrait belongs in a box exactly when the box has been taken.
      EXPECT_EQ(portrait, c.fills[p] != grey) << c.name << " box " << p;
    }
    EXPECT_EQ(fills, c.fills) << c.name;
    int pointer = -1;
    for (int p = 0; p < 4; ++p)
      if (Has(sprites, {73 + 60 * p, 146, 13, 8}, {138, 62})) pointer = p;
    EXPECT_EQ(pointer, c.pointerAt) << c.name;
  }
}

using DrawnHandWindow = TableInPlay;

// The five words differ in length except the second and third, so the width of the white text in
// the window tells which was painted.
TEST_F(DrawnHandWindow, EachDrawStateShowsItsWordAndTheWaitKeepsIt) {
  struct Case { int state; int word; };  // word -1: no window
  // The order of the cases is part of the test. State 53 has no word of its own and must keep the
  // last one: word 0 after 47, word 3 after 51 and word 4 after 52.
  const Case cases[] = {{47, 0}, {53, 0}, {49, 1}, {51, 3}, {53, 3}, {52, 4}, {53, 4}, {48, -1}, {9, -1}, {60, -1}};
  for (const Case& c : cases) {
    table.roundState = c.state;
    const auto sprites = Frame();
    const bool window = std::any_of(sprites.begin(), sprites.end(), [](const RecordedSprite& s) {
      return s.dest.x == 98 && s.dest.y == 106 && s.colour == 0xff4a241a;
    });
    EXPECT_EQ(window, c.word >= 0) << c.state;
    if (c.word < 0) continue;
    // Read after the frame has been drawn, for the word this case expects.
    const IRect expected = table.drawnHandText[c.word].GetDest();
    // Starts from the screen's full width of 480 and from 0, so the first matching sprite sets
    // both ends. If none matches, both checks fail.
    int left = 480, right = 0;
    for (const auto& s : sprites)
      if (s.colour == 0xffffffff && s.dest.y == expected.y && s.dest.x >= 98 && s.dest.x < 242)
        left = std::min(left, s.dest.x), right = std::max(right, s.dest.x + s.dest.width);
    // Both ends are compared because the text is cut into strips; the leftmost and rightmost
    // strips together give its full width.
    EXPECT_EQ(left, expected.x) << c.state;
    EXPECT_EQ(right, expected.x + expected.width) << c.state;
  }
}

// The hand-end windows over a table in play, showing one record.
struct HandEndWindows : TableInPlay {
  // Makes the record on the first call and returns the same one afterwards, so tests can change it
  // piece by piece. A test that never calls it has no record at all. The reference is valid until
  // winRecords is assigned again.
  WinRecord& Record() {
    if (table.winRecords.empty()) {
      WinRecord record;
      record.winner = 0;
      record.fu = 30;
      record.han = 3;
      // A dealer's win on a discard with 30 fu and 3 han: 30 * 2^5 * 6 = 5760, rounded up to 5800.
      record.payment = 5800;
      table.winRecords = {record};
      table.shownRecord = 0;
    }
    return table.winRecords.front();
  }
  // The characters a number of the digit set shows in a box, in drawing order.
  static std::string DigitsIn(const std::vector<RecordedSprite>& sprites, IRect box, IPoint digit) {
    std::string text;
    for (const auto& s : sprites) {
      // Only the sprite's left edge and top are tested, so the box's height plays no part and the
      // top has to match exactly.
      const bool inBox = s.dest.x >= box.x && s.dest.x < box.x + box.width && s.dest.y == box.y;
      if (!inBox || s.dest.height != digit.y || s.src.y != 0 || s.src.width != 18 || s.src.height != 24) continue;
      // The string mirrors the order of the cells: source x 180 is cell 10, the comma, and 216 is
      // cell 12, the plus.
      text += "0123456789,-+/"[s.src.x / 18];
    }
    return text;
  }
  // Takes the first match at or right of the point, since a right-aligned number seldom starts at
  // the box's edge. A result of 0 means that nothing was found.
  static uint32_t ColourAt(const std::vector<RecordedSprite>& sprites, IPoint at) {
    for (const auto& s : sprites)
      if (s.dest.x >= at.x && s.dest.y == at.y && s.dest.height == 17) return s.colour;
    return 0;
  }
  // The width a text takes drawn at 70 % into the box: how the tests tell the texts apart.
  static bool HasTextAt(const std::vector<RecordedSprite>& sprites, IPoint at, const fontTexture& text) {
    const int width = text.GetDrawable()->GetLineRect(0).width * 70 / 100;
    return std::any_of(sprites.begin(), sprites.end(), [&](const RecordedSprite& s) {
      return s.dest.x == at.x && s.dest.y == at.y && s.dest.width == width;
    });
  }
};

// Every seat's portrait shows on the board, in the score window and, on the hand page, the
// winner's and the payer's; each in its cell of the sheet for its direction and frame.
TEST_F(HandEndWindows, PortraitsShowWhereTheSeatsAre) {
  // Seat 0 wins what seat 2 pays; the hand page picks its payer portraits from the negative
  // changes.
  Record().changes[0] = 5800;
  Record().changes[2] = -5800;
  // Turns one portrait, so that its source column becomes 40 * 2 = 80 and a drawing that ignores
  // the direction fails.
  table.seat[2]->GetPortrait()->SetDirection(2);
  const auto portraitAt = [](const std::vector<RecordedSprite>& sprites, IPoint at, const TCharactor& p) {
    return std::any_of(sprites.begin(), sprites.end(), [&](const RecordedSprite& s) {
      // The list cuts a sprite into strips; the first strip starts at the picture's corner.
      return s.dest.x == at.x && s.dest.y == at.y && s.dest.height == 40 && s.colour == 0xFFFFFFFF && s.src.x == 40 * p.GetDirection() &&
             s.src.y == 40 * TCharactor::SheetRow(p.GetFrame());
    });
  };
  struct Case { const char* name; int state, page; std::vector<std::pair<int, IPoint>> portraits; };
  // The board lists seats 1, 2, 3 and 0 downwards, 67 pixels apart. The score window sets them
  // round a table: the viewer at the bottom, seat 1 right, seat 2 at the top and seat 3 left.
  const Case cases[] = {
      {"the board", 9, 0, {{1, {347, 10}}, {2, {347, 77}}, {3, {347, 144}}, {0, {347, 211}}}},
      {"the score window", 42, 0, {{0, {123, 174}}, {1, {189, 109}}, {2, {123, 44}}, {3, {57, 109}}}},
      {"the hand page", 41, 1, {{0, {45, 114}}, {2, {196, 114}}}},
  };
  for (const Case& c : cases) {
    table.roundState = c.state;
    table.winPage = c.page;
    const auto sprites = Frame();
    for (const auto& [seat, at] : c.portraits)
      EXPECT_TRUE(portraitAt(sprites, at, *table.seat[seat]->GetPortrait())) << c.name << " seat " << seat;
  }
}

TEST_F(HandEndWindows, ScoreWindowChangesBySign) {
  struct Case { int change; const char* text; uint32_t colour; };
  // A gain carries an explicit plus and a loss a minus, each in its own colour; no change shows
  // nothing at all, not even a 0.
  const Case cases[] = {{8000, "+8,000", 0xFF4DD7FE}, {-800, "-800", 0xFF4B58F3}, {-12000, "-12,000", 0xFF4B58F3}, {0, "", 0}};
  table.roundState = 42;
  for (const Case& c : cases) {
    Record().changes[0] = c.change;
    Record().points[0] = 25000;
    const auto sprites = Frame();
    // The viewer's places: its points at (170, 188), its change at (170, 203), 50 wide.
    EXPECT_EQ(DigitsIn(sprites, {170, 188, 50, 14}, {7, 17}), "25,000") << c.change;
    EXPECT_EQ(DigitsIn(sprites, {170, 203, 50, 14}, {7, 17}), c.text) << c.change;
    // Without a change there are no digits whose colour could be read.
    if (c.change) {
      EXPECT_EQ(ColourAt(sprites, {170, 203}), c.colour) << c.change;
    }
  }
}

// The windows' numbers are the font's digit set, rendered at run time; the board keeps its sheet.
// With the strip left unrendered the window shows no number while the board still does.
TEST_F(HandEndWindows, WindowNumbersComeFromTheFontsDigitStrip) {
  table.roundState = 42;
  Record().points[0] = 25000;
  ASSERT_TRUE(table.digitText.IsRendered());
  EXPECT_EQ(DigitsIn(Frame(), {170, 188, 50, 14}, {7, 17}), "25,000");
  // A face without a usable font, so rendering again leaves the strip without a picture.
  FontFace none{-1};
  table.digitText.Render(none);
  const auto sprites = Frame();
  EXPECT_EQ(DigitsIn(sprites, {170, 188, 50, 14}, {7, 17}), "");
  // Six characters, as in 25,000, so the board's comma counts too. Their values are left open
  // because the score was not set here.
  EXPECT_EQ(DigitsIn(sprites, {393, 48, 82, 17}, {7, 17}).size(), 6u) << "the board's points";
}

TEST_F(HandEndWindows, DealerMarkOnlyWhereTheStateAsksAndNoTenpaiWordStands) {
  struct Case { int state, tenpai; bool mark; };
  // The mark needs one of the states 42, 44, 54 or 55 and no tenpai word. In state 48 the word
  // shows although the mark never would.
  const Case cases[] = {{42, 0, true}, {44, 0, true}, {54, 0, true}, {55, 0, true}, {48, 0, false},
                        {56, 0, false}, {42, 1, false}, {48, 2, false}, {9, 0, false}};
  table.dealer = 0;
  for (const Case& c : cases) {
    table.roundState = c.state;
    Record().tenpai[0] = c.tenpai;
    const auto sprites = Frame();
    EXPECT_EQ(Has(sprites, {170, 173, 16, 16}, {143, 16}), c.mark) << c.state << " tenpai " << c.tenpai;
    if (c.tenpai) {
      // The tenpai value counts from 1, with 0 for no word, so 1 selects text 0.
      EXPECT_TRUE(HasTextAt(sprites, {170, 173}, table.windowTexts.tenpaiText[c.tenpai - 1])) << c.state;
    }
  }
}

TEST_F(HandEndWindows, YakuListOrderValuesAndLimit) {
  table.roundState = 41;
  // Entered out of order on purpose: the window has to sort the entries itself.
  Record().yaku = {{kDora, 3}, {kRiichi, 1}, {kSuuankou, 13}};
  const auto sprites = Frame();
  // The window's order: riichi, the yakuman, then the dora with its count after the name.
  EXPECT_TRUE(HasTextAt(sprites, {34, 100}, table.windowTexts.yakuName[kRiichi]));
  EXPECT_EQ(DigitsIn(sprites, {120, 100, 42, 13}, {12, 16}), "1");
  EXPECT_TRUE(HasTextAt(sprites, {180, 100}, table.windowTexts.yakuName[kSuuankou]));
  const int yakumanWidth = table.windowTexts.yakuman.GetDrawable()->GetLineRect(0).width * 70 / 100;
  // The word is right-aligned in the value box, which ends at 266 + 42 = 308, so its left edge
  // depends on its width.
  EXPECT_TRUE(HasTextAt(sprites, {266 + 42 - yakumanWidth, 100}, table.windowTexts.yakuman));
  EXPECT_EQ(DigitsIn(sprites, {266, 100, 42, 13}, {12, 16}), "") << "a yakuman shows no number";
  EXPECT_TRUE(HasTextAt(sprites, {34, 118}, table.windowTexts.yakuName[kDora]));
  // The dora's count follows directly after its name, so its place depends on the width of that
  // name. The value column shows the 3 a second time.
  const int doraEnd = 34 + table.windowTexts.yakuName[kDora].GetDrawable()->GetLineRect(0).width * 70 / 100;
  EXPECT_EQ(DigitsIn(sprites, {doraEnd, 118, 12, 13}, {12, 16}), "3");
  EXPECT_EQ(DigitsIn(sprites, {120, 118, 42, 13}, {12, 16}), "3");
}

TEST_F(HandEndWindows, AllGreenNamedByTheGreenDragon) {
  table.roundState = 41;
  Record().yaku = {{kRyuuiisou, 13}};
  EXPECT_TRUE(HasTextAt(Frame(), {34, 100}, table.windowTexts.greenWithoutDragon)) << "the viewer holds no green dragon";
  HaiEntry green;
  // Kind 32 is the green dragon: 27 suit tiles from 0, four winds from 27, then white at 31 and
  // green at 32.
  green.code = static_cast<HaiCode>(32);
  table.seat[0]->hand.Add(green);
  EXPECT_TRUE(HasTextAt(Frame(), {34, 100}, table.windowTexts.yakuName[kRyuuiisou]));
}

TEST_F(HandEndWindows, ALongYakuListFillsTheTwelveBoxesOnly) {
  table.roundState = 41;
  // Each entry is worth 1, so a listed yaku contributes exactly one digit and the digits count the
  // boxes filled.
  for (int y = 0; y < 14; ++y) Record().yaku.emplace_back(y, 1);
  int digits = 0, lowest = 0;
  for (const auto& s : Frame())
    if (s.dest.width == 12 && s.dest.height == 16) ++digits, lowest = std::max(lowest, s.dest.y);
  EXPECT_EQ(digits, 12);
  // Twelve boxes make six lines of two, 18 pixels apart, so the last one lies at 190. The two yaku
  // left over must not open a seventh line.
  EXPECT_EQ(lowest, 100 + 18 * 5);
}

TEST_F(HandEndWindows, TotalsOnTheBottomLine) {
  table.roundState = 43;  // the panel without the button bar
  Record().fu = 40;
  Record().han = 4;
  Record().payment = 12300;
  Record().limitLevel = 1;
  const auto sprites = Frame();
  EXPECT_EQ(DigitsIn(sprites, {80, 220, 24, 16}, {7, 17}), "40");
  EXPECT_EQ(DigitsIn(sprites, {116, 220, 24, 16}, {7, 17}), "4");
  EXPECT_EQ(DigitsIn(sprites, {220, 220, 88, 13}, {7, 17}), "12,300");
  // The limit level counts from 1, so level 1 is the first name.
  EXPECT_TRUE(HasTextAt(sprites, {162, 220}, table.windowTexts.limitName[0]));
  // Right-aligned: the last digit ends where the box narrowed by 14 pixels ends.
  int right = 0;
  for (const auto& s : sprites)
    if (s.dest.y == 220 && s.dest.height == 17 && s.dest.x >= 220) right = std::max(right, s.dest.x + s.dest.width);
  // The number ends at 294, not at the box's own end of 308. The largest right edge on the line is
  // the end of the last digit.
  EXPECT_EQ(right, 220 + 88 - 14);
}

// The button bar moves the totals up and offers the other page; the hand page replaces the yaku.
TEST_F(HandEndWindows, BarAndPagesByStateAndPage) {
  struct Case { int state, page; bool bar, yaku, hand; };
  // Without the bar the page is ignored and the yaku stay, as in state 43 with page 1. With the
  // bar, page 1 swaps them for the hand, and page 2 shows neither.
  const Case cases[] = {{43, 0, false, true, false}, {43, 1, false, true, false}, {41, 0, true, true, false},
                        {41, 1, true, false, true}, {41, 2, true, false, false}};
  Record().yaku = {{kRiichi, 1}};
  Record().changes[2] = -1000;
  for (const Case& c : cases) {
    table.roundState = c.state;
    table.winPage = c.page;
    const auto sprites = Frame();
    // The bar pushes the totals up by 22 pixels.
    const int y = c.bar ? 198 : 220;
    EXPECT_EQ(DigitsIn(sprites, {220, y, 88, 13}, {7, 17}), "5,800") << c.state << " page " << c.page;
    // Either the bar's own sprite or its button symbol is enough to prove that it is there.
    EXPECT_EQ(Has(sprites, {28, 217, 284, 22}, {0, 0}) || Has(sprites, {195, 221, 14, 14}, {137, 101}), c.bar)
        << c.state << " page " << c.page;
    EXPECT_EQ(HasTextAt(sprites, {34, 100}, table.windowTexts.yakuName[kRiichi]), c.yaku) << c.state << " page " << c.page;
    EXPECT_EQ(Has(sprites, {44, 113, 1, 42}, {0, 0}), c.hand) << c.state << " page " << c.page;  // the winner's box
    if (c.bar) {
      // Page 1 offers button text 2, and pages 0 and 2 offer text 1.
      const fontTexture& other = table.windowTexts.buttonText[c.page == 1 ? 2 : 1];
      EXPECT_TRUE(HasTextAt(sprites, {other.GetDest().x, other.GetDest().y}, other)) << c.state << " page " << c.page;
    }
  }
}

TEST_F(HandEndWindows, HandPageFramesThePayersAndKeepsToItsRoom) {
  table.roundState = 41;
  table.winPage = 1;
  struct Case { const char* name; int changes[4]; std::vector<int> frames; };
  // Frames are 50 pixels apart and centred together: one payer stands at 195, three at 145, 195
  // and 245. Seats whose change is not negative get no frame.
  const Case cases[] = {{"a win on a discard", {5800, 0, -5800, 0}, {195}},
                        {"a self-drawn win", {6000, -2000, -2000, -2000}, {145, 195, 245}}};
  for (const Case& c : cases) {
    std::copy(c.changes, c.changes + 4, Record().changes);
    // A set, so an edge drawn twice counts once and the sides come out from left to right.
    std::set<int> edges;  // the upright sides of the 42 x 42 boxes
    for (const auto& s : Frame())
      if (s.dest.y == 113 && s.dest.width == 1 && s.dest.height == 42) edges.insert(s.dest.x);
    std::vector<int> frames;  // the payers' boxes by their left side
    for (int x : edges)
      if (x > 44 && edges.count(x + 41)) frames.push_back(x);
    EXPECT_EQ(frames, c.frames) << c.name;
  }
  // Fourteen hand tiles exceed the page: 13 and the winning one show. Four kans, the most melds
  // there are, fill the 16 meld places.
  Player& winner = *table.seat[0];
  HaiEntry extra;
  // The viewer already holds 13 tiles, so this makes 14 in the hand.
  winner.hand.Add(extra);
  Record().selfDrawn = 0;
  for (int m = 0; m < 4; ++m) {
    HaiEntry a, b, c, d;
    a.code = b.code = c.code = d.code = static_cast<HaiCode>(20 + m);
    // Marks the fourth tile as coming from seat 2, as a tile claimed for an open kan does.
    d.SetOwner(2);
    winner.melds.AddOpenKan(a, b, c, d);
  }
  int handTiles = 0, meldTiles = 0;
  for (const auto& s : Frame()) {
    handTiles += s.dest.y == 165 && s.dest.height == 25;
    // Melds stand on a line at y 190, and their tiles may begin at different heights, so a band
    // from 163 to 175 is accepted. The height limit keeps out the larger hand tiles, and the x
    // bounds what lies beside the page.
    meldTiles += s.dest.y >= 190 - 27 && s.dest.y <= 190 - 15 && s.dest.height <= 19 && s.dest.x < 296 && s.dest.x > 40;
  }
  EXPECT_EQ(handTiles, 14);
  // Confirms that all four kans were accepted; otherwise the count of 16 below would fail for
  // another reason.
  ASSERT_EQ(winner.melds.GetCount(), 4);
  EXPECT_EQ(meldTiles, 16);
}

TEST_F(HandEndWindows, NoRecordOrADrawShowsNoWinWindow) {
  table.roundState = 41;
  const auto isWindow = [](const RecordedSprite& s) { return s.dest.x == 26 && s.dest.y == 31 && s.colour == 0xff4a241a; };
  // Record() has not been called yet, so this frame is drawn with an empty record list.
  auto sprites = Frame();
  EXPECT_FALSE(std::any_of(sprites.begin(), sprites.end(), isWindow)) << "no record";
  // The record now exists but names no winner, which has to be treated like having none.
  Record().winner = -1;
  sprites = Frame();
  EXPECT_FALSE(std::any_of(sprites.begin(), sprites.end(), isWindow)) << "an exhaustive draw's record";
  Record().winner = 2;
  sprites = Frame();
  EXPECT_TRUE(std::any_of(sprites.begin(), sprites.end(), isWindow));
}

TEST_F(HandEndWindows, UraIndicatorsFaceUpWhereTheWinCountedThem) {
  table.roundState = 41;
  // Called only to create the record, since without one the window and its indicators are not
  // drawn.
  Record();
  table.wall->doraCount = 2;
  for (int i = 0; i < 2; ++i) {
    table.wall->doraIndicators[i].code = static_cast<HaiCode>(kHaiFaceUp | (3 + i));
    // Stored without the face-up bit, unlike the dora above, so whether they show their face is up
    // to the window.
    table.wall->uraDoraIndicators[i].code = static_cast<HaiCode>(10 + i);
  }
  struct Case { bool riichi; uint8_t kanUra; bool faceUp[2]; };
  // Without riichi both stay face down, even when the rule is on. With riichi the first is turned,
  // and the second, which belongs to a kan, only if the rule counts it as well.
  const Case cases[] = {{false, 1, {false, false}}, {true, 0, {true, false}}, {true, 1, {true, true}}};
  for (const Case& c : cases) {
    table.seat[0]->riichi = c.riichi;
    table.rules.kanUraDora = c.kanUra;
    const auto sprites = Frame();
    for (int i = 0; i < 2; ++i) {
      HaiEntry shown = table.wall->uraDoraIndicators[i];
      // Works on a copy, so the wall's own tile keeps its state for the next case.
      shown.SetFaceUp(c.faceUp[i]);
      const IRect cell = table.haiSprite->CellRect(shown);
      EXPECT_TRUE(Has(sprites, {152 + 19 * i, 65, cell.width, cell.height}, {cell.x, cell.y}))
          << "riichi " << c.riichi << " kan ura " << int(c.kanUra) << " indicator " << i;
      const IRect dora = table.haiSprite->CellRect(table.wall->doraIndicators[i]);
      EXPECT_TRUE(Has(sprites, {152 + 19 * i, 38, dora.width, dora.height}, {dora.x, dora.y})) << i;
    }
  }
}

using GameEndWindows = HandEndWindows;

TEST_F(GameEndWindows, RankingColumnsInPlaceOrder) {
  // Each total is the sum of the entries before it. Last place has 12400, which is -17600 against
  // 30000; with -10000 for the place and -1000 as penalty that makes -28600.
  table.ranking = {{2, 0, 44300, 10000, 0, 0, 14300, 24300}, {0, 1, 25000, 5000, 0, 0, -5000, 0},
                   {3, 2, 18300, -5000, 0, 0, -11700, -16700}, {1, 3, 12400, -10000, -1000, 0, -17600, -28600}};
  struct Case { int column; const char *points, *penalty, *bonus, *total; };
  const Case cases[] = {{0, "44,300", "0", "+10,000", "24,300"}, {1, "25,000", "0", "+5,000", "0"},
                        {3, "12,400", "-1,000", "-10,000", "-28,600"}};
  for (int state : {60, 61}) {
    table.roundState = state;
    const auto sprites = Frame();
    for (const Case& c : cases) {
      // Columns follow the order of the ranking and not the seats: column 0 shows seat 2, and
      // column 3 begins at 74 + 61 * 3 = 257.
      const int x = 74 + 61 * c.column;
      EXPECT_EQ(DigitsIn(sprites, {x, 122, 58, 13}, {7, 17}), c.points) << state << " column " << c.column;
      EXPECT_EQ(DigitsIn(sprites, {x, 143, 58, 13}, {7, 17}), c.penalty) << state << " column " << c.column;
      EXPECT_EQ(DigitsIn(sprites, {x, 164, 58, 13}, {7, 17}), c.bonus) << state << " column " << c.column;
      EXPECT_EQ(DigitsIn(sprites, {x, 186, 58, 13}, {7, 17}), c.total) << state << " column " << c.column;
    }
  }
  table.roundState = 62;
  EXPECT_EQ(DigitsIn(Frame(), {74, 122, 58, 13}, {7, 17}), "") << "the question replaces the ranking";
}

// The save step paints the ranking and lets the save draw once per frame after it; the ranking
// alone does not step it.
TEST_F(GameEndWindows, TheSaveStepsOnceAFrameOverTheRanking) {
  // Stands in for the real save and counts its steps. It never reports being done, so nothing ends
  // the save while the test is counting.
  struct CountingSave : BestScoreSave {
    void Start(int32_t) override {}
    void Step() override { ++steps; }
    bool IsDone() const override { return false; }
    int steps = 0;
  } save;
  table.bestSave = &save;
  table.ranking = {{2, 0, 44300, 10000, 0, 0, 14300, 24300}, {0, 1, 25000, 5000, 0, 0, -5000, 0},
                   {3, 2, 18300, -5000, 0, 0, -11700, -16700}, {1, 3, 12400, -10000, 0, 0, -17600, -28600}};
  struct Case { int state, steps; };
  // State 61 comes last because it is the only one that may step the save; the counter is set back
  // before each frame.
  for (const Case c : {Case{60, 0}, Case{62, 0}, Case{61, 1}}) {
    save.steps = 0;
    table.roundState = c.state;
    const auto sprites = Frame();
    EXPECT_EQ(save.steps, c.steps) << c.state;
    if (c.state == 61) {
      EXPECT_EQ(DigitsIn(sprites, {74, 122, 58, 13}, {7, 17}), "44,300") << "the ranking under the save";
    }
  }
  // The table holds a plain pointer to a local of this test, and the fixture's table outlives that
  // local. Clearing it also sets up the last check.
  table.bestSave = nullptr;
  table.roundState = 61;
  EXPECT_EQ(DigitsIn(Frame(), {74, 122, 58, 13}, {7, 17}), "44,300") << "without a save the ranking stays";
}

TEST_F(GameEndWindows, PlayAgainQuestionLightsTheChoice) {
  table.roundState = 62;
  struct Case { int choice; int first, second; };  // rows of the button picture
  // Each button has a dark and a lit row 48 pixels apart: 144 and 192 for the first, 168 and 216
  // for the second. Choice 0 lights the first, giving 192 and 168.
  const Case cases[] = {{0, 192, 168}, {1, 144, 216}};
  for (const Case& c : cases) {
    table.continueChoice = c.choice;
    // Filled in drawing order, so the button at y 124 has to be painted before the one at 155.
    std::vector<int> rows;  // the first strip of each button
    for (const auto& s : Frame())
      if (s.dest.x == 80 && (s.dest.y == 124 || s.dest.y == 155) && s.dest.height == 24) rows.push_back(s.src.y);
    EXPECT_EQ(rows, (std::vector<int>{c.first, c.second})) << c.choice;
  }
}

}  // namespace
