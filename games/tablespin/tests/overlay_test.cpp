// The play scene's overlay on the sprites and texts it queues (the layers' sprite call and the
// kit's text writer are recorded): which captions each rally state shows, the name panels' labels,
// names, points and game markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/tests/test_layers.h"
#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitsheet.h"
#include "games/framework/net/mgmenuguty.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netlobby.h"
#include "games/framework/text/numtext.h"
#include "games/tablespin/play/tablespin_match.h"
#include "games/tablespin/scene/tablespin_play.h"

using vlib::graphics::v2dBase;

namespace {

struct Sprite {
  int cell;  // the cell's texel corner is its number in this sheet
  float x, y, width, red, alpha;
};
std::vector<Sprite> gSprites;
struct Text {
  std::string text;
  float x, y;
};
std::vector<Text> gTexts;

}  // namespace

extern "C" void __wrap__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(
    v2dBase*, const float* rect, const float* source, int, const float* colour, int, float, float) {
  if (rect[2] != 0.0f && rect[3] != 0.0f)
    gSprites.push_back({int(source[0]), rect[0], rect[1], rect[2], colour[0], colour[3]});
}
extern "C" void __wrap__Z19kitWriteTextColoredPKfPKcfffff(const float*, const char* text, float x, float y, float, float,
                                                           float) {
  gTexts.push_back({text, x, y});
}

namespace {

// Cells the overlay draws, by their numbers in the module's sheet.
constexpr int kLabel1P = 154, kLabelFriend = 155, kLabelCom = 156, kComPanelLabel = 170, kServeCaption = 153;
constexpr int kMarker1P = 183, kOrdinal = 182, kStreakWord = 188, kWonWord = 187, kMatchOver = 162;
constexpr int kContinueCell = 160, kQuitCell = 161, kCountdown0 = 157, kPointDigit0 = 171, kCaptionDigit0 = 143;
constexpr float kPanelX[2] = {8, 256};

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int n = 0; n < 200; ++n) cells_.push_back({0, float(n), 0, 8, 8, 0});
    kitLayerFront = kitLayerBack = test_layers::Layer(0);
    vlibPictureSheet::Init(&sheet_, 1, textures_, cells_.data(), int(cells_.size()));
    kitSheet = &sheet_;
    kitFadeAlpha = 1.0f;
    tableMatch = TableMatch{};
    tableMatch.matchLength = 1;  // three games to win: three markers a side
  }
  void TearDown() override {
    kitLayerFront = kitLayerBack = nullptr;
    kitSheet = nullptr;
  }
  // The overlay of one frame in a state.
  void Draw(int state, int frames) {
    tableMatch.rallyState = state;
    tableMatch.stateFrames = frames;
    gSprites.clear();
    gTexts.clear();
    PLdrawRally();
  }
  static int Count(int cell) {
    return int(std::count_if(gSprites.begin(), gSprites.end(), [cell](const Sprite& s) { return s.cell == cell; }));
  }
  // The cell drawn at a place of the name panels (their label at x + 6, y 12).
  static int CellAt(float x, float y) {
    for (const Sprite& s : gSprites)
      if (s.x == x && s.y == y) return s.cell;
    return -1;
  }
  static const Sprite* Find(int cell) {
    for (const Sprite& s : gSprites)
      if (s.cell == cell) return &s;
    return nullptr;
  }
  // The points a side's panel shows: its point digits, left to right, read as a number.
  static int Points(int side) {
    std::vector<const Sprite*> digits;
    for (const Sprite& s : gSprites) {
      const float centre = s.x + s.width / 2;
      if (s.cell >= kPointDigit0 && s.cell < kPointDigit0 + 10 && centre > kPanelX[side] && centre < kPanelX[side] + 216)
        digits.push_back(&s);
    }
    std::sort(digits.begin(), digits.end(), [](const Sprite* a, const Sprite* b) { return a->x < b->x; });
    if (digits.size() != 2) return -1;
    return (digits[0]->cell - kPointDigit0) * 10 + digits[1]->cell - kPointDigit0;
  }
  // The name a side's panel writes (its text starts 36 pixels into the panel, at y 9, above the
  // markers' word); "" for none.
  static std::string Name(int side) {
    for (const Text& t : gTexts)
      if (t.x == kPanelX[side] + 36 && t.y == 9) return t.text;
    return "";
  }

  std::int32_t textures_[1] = {3};
  std::vector<kitCell> cells_;
  vlibPictureSheet sheet_{};
};

// "第 N ゲーム" stays up in the game intro only before the first game; the server's caption blinks
// in its first 60 frames (on from the 11th of every 20) and then stays.
TEST_F(Overlay, GameIntroCaptions) {
  Draw(kTsGameIntro, 30);
  EXPECT_EQ(Count(kOrdinal), 1);
  tableMatch.games[1] = 1;
  Draw(kTsGameIntro, 30);
  EXPECT_EQ(Count(kOrdinal), 0);
  struct Case {
    int frame;
    bool shown;
  } cases[] = {{10, false}, {11, true}, {19, true}, {20, false}, {50, false}, {51, true}, {60, false}, {61, true}};
  for (const Case& c : cases) {
    Draw(kTsGameIntro, c.frame);
    EXPECT_EQ(Count(kServeCaption), c.shown ? 1 : 0) << "frame " << c.frame;
  }
}

// The opponent's panel carries the computer's label in single play and the partner's against a
// second console; in the serve caption the computer has a label of its own.
TEST_F(Overlay, OpponentLabels) {
  struct Case {
    int mode, panel, caption;
  } cases[] = {{kTsSingle, kComPanelLabel, kLabelCom}, {kTsHost, kLabelFriend, kLabelFriend},
               {kTsClient, kLabelFriend, kLabelFriend}};
  for (const Case& c : cases) {
    tableMatch.mode = c.mode;
    tableMatch.server = 1;
    Draw(kTsGameIntro, 61);
    EXPECT_EQ(CellAt(8 + 6, 12), kLabel1P);
    EXPECT_EQ(CellAt(256 + 6, 12), c.panel) << "mode " << c.mode;
    EXPECT_EQ(Count(c.caption), c.panel == c.caption ? 2 : 1) << "mode " << c.mode;
    EXPECT_EQ(Count(kLabel1P), 1);
  }
}

// The streak: in the pause from a streak of one, and after a won single match from its 61st frame;
// never in a match against a second console or after a lost match.
TEST_F(Overlay, StreakCaption) {
  struct Case {
    int mode, state, frames, winner, streak;
    bool shown;
  } cases[] = {{kTsSingle, kTsPause, 10, 0, 1, true},     {kTsSingle, kTsPause, 10, 0, 0, false},
               {kTsHost, kTsPause, 10, 0, 3, false},       {kTsSingle, kTsMatchWon, 61, 0, 1, true},
               {kTsSingle, kTsMatchWon, 60, 0, 1, false},  {kTsSingle, kTsMatchWon, 61, 1, 0, false},
               {kTsHost, kTsMatchWon, 61, 0, 1, false}};
  for (const Case& c : cases) {
    tableMatch.mode = c.mode;
    tableMatch.matchWinner = c.winner;
    tableMatch.streak = c.streak;
    Draw(c.state, c.frames);
    EXPECT_EQ(Count(kStreakWord), c.shown ? 1 : 0) << "mode " << c.mode << " state " << c.state << " frame " << c.frames;
  }
}

// The streak's three digits stand together as one number, each half as wide as its word, which
// follows them: "012 連勝", not "0  1  2  連勝".
TEST_F(Overlay, StreakDigitsStandTogether) {
  tableMatch.mode = kTsSingle;
  tableMatch.streak = 12;
  Draw(kTsPause, 10);
  std::vector<const Sprite*> row;
  for (const Sprite& s : gSprites)
    if ((s.cell >= kCaptionDigit0 && s.cell < kCaptionDigit0 + 10) || s.cell == kStreakWord) row.push_back(&s);
  std::sort(row.begin(), row.end(), [](const Sprite* a, const Sprite* b) { return a->x < b->x; });
  ASSERT_EQ(row.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row[std::size_t(i)]->cell, kCaptionDigit0 + i);
    EXPECT_EQ(row[std::size_t(i)]->width, row[3]->width / 2) << "digit " << i;
    EXPECT_EQ(row[std::size_t(i + 1)]->x, row[std::size_t(i)]->x + row[std::size_t(i)]->width) << "after digit " << i;
  }
  EXPECT_EQ(row[3]->cell, kStreakWord);
}

// The game markers: those won lit; the winner's next one blinks while its game is being won and
// is grey in any other state.
TEST_F(Overlay, GameMarkers) {
  tableMatch.games[0] = 1;
  tableMatch.gameWinner = 0;
  const auto lit = [] {
    int n = 0;
    for (const Sprite& s : gSprites) n += s.cell == kMarker1P && s.alpha == 1.0f;
    return n;
  };
  Draw(kTsGameWon, 15);  // blink on
  EXPECT_EQ(Count(kMarker1P), tsGamesToWin(1));
  EXPECT_EQ(lit(), 2);
  Draw(kTsGameWon, 5);  // blink off
  EXPECT_EQ(lit(), 1);
  Draw(kTsRally, 15);
  EXPECT_EQ(lit(), 1);
}

// While a point is being scored the scorer's panel already shows its new points; the other's
// stays. pointLoser 1: 1P lost the point.
TEST_F(Overlay, TheScorerShowsItsNewPoints) {
  tableMatch.points[0] = 3, tableMatch.points[1] = 9;
  tableMatch.pointLoser = 1;
  Draw(kTsPoint, 5);
  EXPECT_EQ(Points(0), 3);
  EXPECT_EQ(Points(1), 10);
  tableMatch.pointLoser = 2;
  Draw(kTsPoint, 5);
  EXPECT_EQ(Points(0), 4);
  EXPECT_EQ(Points(1), 9);
  Draw(kTsRally, 5);
  EXPECT_EQ(Points(0), 3);
}

// The winner's caption follows the game's or match's caption after 30 frames; the match's end
// is its two words.
TEST_F(Overlay, ResultCaptions) {
  Draw(kTsGameWon, 30);
  EXPECT_EQ(Count(kOrdinal), 1);
  EXPECT_EQ(Count(kWonWord), 0);
  Draw(kTsGameWon, 31);
  EXPECT_EQ(Count(kWonWord), 1);
  Draw(kTsMatchWon, 31);
  EXPECT_EQ(Count(kMatchOver), 1);
  EXPECT_EQ(Count(kMatchOver + 1), 1);
  EXPECT_EQ(Count(kWonWord), 1);
}

// The serve's count-down, 2, 1, 0, a number every 30 frames from the 61st to the 149th.
TEST_F(Overlay, ServeCountDown) {
  struct Case {
    int frame, cell;
  } cases[] = {{60, -1}, {61, kCountdown0 + 2}, {90, kCountdown0 + 1}, {149, kCountdown0}, {150, -1}};
  for (const Case& c : cases) {
    Draw(kTsServeWait, c.frame);
    int shown = -1;
    for (int n = 0; n < 3; ++n)
      if (Count(kCountdown0 + n) > 0) shown = kCountdown0 + n;
    EXPECT_EQ(shown, c.cell) << "frame " << c.frame;
  }
}

// The pause menu: the entry under the cursor white, the other grey.
TEST_F(Overlay, PauseMenuGreysTheOtherEntry) {
  for (int cursor : {0, 1}) {
    tableMatch.pauseCursor = cursor;
    tableMatch.pauseFrames = 6;
    Draw(kTsPause, 6);
    ASSERT_NE(Find(kContinueCell), nullptr);
    ASSERT_NE(Find(kQuitCell), nullptr);
    EXPECT_EQ(Find(kContinueCell)->red, cursor == 0 ? 1.0f : 0.5f);
    EXPECT_EQ(Find(kQuitCell)->red, cursor == 1 ? 1.0f : 0.5f);
  }
}

// The panels' names: this console's nickname on its own side; the computer in single play, the
// client's name on a host, the room's host on a client (none before a room is chosen).
TEST_F(Overlay, PanelNames) {
  std::snprintf(fwNickname, sizeof fwNickname, "ME");
  std::snprintf(mtpad.clientName, sizeof mtpad.clientName, "GUEST");
  netLobby.roomCount = 1;
  std::snprintf(netLobby.rooms[0].room.name, sizeof netLobby.rooms[0].room.name, "HOST");
  const std::string computer = fwSjis("コンピュータ");
  struct Case {
    int mode, room;
    std::string left, right;
  } cases[] = {{kTsSingle, -1, "ME", computer}, {kTsHost, -1, "ME", "GUEST"}, {kTsClient, 0, "HOST", "ME"},
               {kTsClient, -1, "", "ME"}};
  for (const Case& c : cases) {
    tableMatch.mode = c.mode;
    netLobby.roomCursor = c.room;
    Draw(kTsRally, 5);
    EXPECT_EQ(Name(0), c.left) << "mode " << c.mode << " room " << c.room;
    EXPECT_EQ(Name(1), c.right) << "mode " << c.mode << " room " << c.room;
  }
  netLobby = NetLobby{};
}

}  // namespace
