#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/engine/tests/test_util.h"
#include "table/shogi/game/board_cursor.h"
#include "table/shogi/game/match_scene.h"
#include "table/shogi/game/move_list.h"
#include "table/shogi/game/node_clock.h"
#include "table/shogi/game/shogi_match.h"

namespace shogi {
namespace {

// Time that moves only when the test says so.
struct ManualClock : ClockSource {
  int64_t micros = 0;
  int64_t NowMicros() override { return micros; }
};

// Runs each think to its end on the caller's thread.
struct InlineRunner : ThinkRunner {
  ShogiSearch* search = nullptr;
  int starts = 0;
  int Start() override {
    ++starts;
    ThinkThread::Run(*search);
    return 0;
  }
  void Wait() override {}
};

using Rows = std::vector<std::string>;

const Rows kEmptyRows(9, ". . . . . . . . . ");

// Thinks end after a few thousand nodes.
constexpr int64_t kTestMicrosPerNode = 200;

struct MatchFixture {
  ManualClock clock;
  NodeClock thinkClock{kTestMicrosPerNode};
  std::unique_ptr<ShogiSearch> search = std::make_unique<ShogiSearch>(thinkClock, nullptr, 5);
  InlineRunner runner;
  std::unique_ptr<ShogiMatch> match;

  MatchFixture() {
    runner.search = search.get();
    thinkClock.Watch(*search);
    match = std::make_unique<ShogiMatch>(*search, runner, clock);
  }

  ShogiEngine& E() { return match->Engine(); }

  // Sets a position with the player (kind 0) to move on `side`; the computer plays the other.
  void Load(const Rows& rows, const std::string& goteHand, const std::string& senteHand, int side = 0) {
    auto p = std::make_unique<ShogiPosition>();
    ASSERT_EQ(ShogiText::ReadDiagram(*p, test::Diagram(rows, goteHand, senteHand, side)), 1);
    E().playerKind[side] = 0;
    E().playerKind[1 - side] = 1;
    E().level[1 - side] = 1;
    E().SetupPosition(-2, p.get());
    E().engineFirst = side == 1 ? 1 : 0;
    match->Begin();
  }

  // Clicks the middle of the square at column x, row y as the screen shows it.
  int Click(int x, int y, int ask = 1) {
    return match->HitTest(ShogiMatch::kBoardX + 25 * x + 12, ShogiMatch::kBoardY + 25 * y + 12, ask);
  }
  int Move(int fromX, int fromY, int toX, int toY, int ask = 1) {
    Click(fromX, fromY, ask);
    return Click(toX, toY, ask);
  }
  const ShogiMove& Last() { return E().history[E().historyCount - 1]; }
};

// Kings in the corners so that nothing but the moving piece matters.
Rows WithKings(Rows rows) {
  rows[0].replace(0, 2, "vk");
  rows[8].replace(16, 2, " K");
  return rows;
}

// One piece of the player's on a board with the computer's king (and the player's, unless the
// piece is the king).
Rows OnePiece(const char* cell, int x, int y) {
  Rows rows = kEmptyRows;
  rows[0].replace(0, 2, "vk");
  if (std::string(cell) != " K") rows[8].replace(16, 2, " K");
  rows[y].replace(2 * x, 2, cell);
  return rows;
}

Rows Place(Rows rows, int x, int y, const char* cell) {
  rows[y].replace(2 * x, 2, cell);
  return rows;
}

struct PromotionCase {
  const char* name;
  const char* cell;
  int fromX, fromY, toX, toY;
  int ask;
  bool questionOpens;
  int promoted;  // when committed
};

void PrintTo(const PromotionCase& c, std::ostream* os) { *os << c.name; }

class Promotion : public ::testing::TestWithParam<PromotionCase> {};

TEST_P(Promotion, FollowsTheRules) {
  const PromotionCase& c = GetParam();
  MatchFixture f;
  f.Load(OnePiece(c.cell, c.fromX, c.fromY), sjis::kNone, sjis::kNone);
  f.Move(c.fromX, c.fromY, c.toX, c.toY, c.ask);
  EXPECT_EQ(f.match->Question().open, c.questionOpens);
  if (c.questionOpens) {
    EXPECT_EQ(f.E().historyCount, 0);
    EXPECT_EQ(f.match->State(), kPieceSelected);
    ASSERT_EQ(f.match->AnswerPromotion(1), 1);
  }
  // The player's move, then the computer's reply.
  ASSERT_GE(f.E().historyCount, 1);
  const ShogiMove& m = f.E().history[0];
  EXPECT_EQ(m.to, Square(c.toY, c.toX));
  EXPECT_EQ(m.promote, c.promoted);
}

INSTANTIATE_TEST_SUITE_P(
    Match, Promotion,
    ::testing::Values(PromotionCase{"PawnOnLastRow", " P", 4, 1, 4, 0, 1, false, 1},
                      PromotionCase{"LanceOnLastRow", " L", 4, 3, 4, 0, 1, false, 1},
                      PromotionCase{"KnightOnSecondRow", " N", 4, 3, 3, 1, 1, false, 1},
                      PromotionCase{"SilverLeavingCamp", " S", 4, 2, 3, 3, 1, true, 1},
                      PromotionCase{"SilverEnteringCamp", " S", 4, 3, 4, 2, 1, true, 1},
                      PromotionCase{"GoldNeverAsks", " G", 4, 3, 4, 2, 1, false, 0},
                      PromotionCase{"KingNeverAsks", " K", 4, 3, 4, 2, 1, false, 0},
                      PromotionCase{"SilverOutsideCamp", " S", 4, 5, 4, 4, 1, false, 0},
                      PromotionCase{"AutomaticSilver", " S", 4, 3, 4, 2, 0, false, 1},
                      PromotionCase{"AutomaticRook", " R", 4, 4, 4, 1, 0, false, 1},
                      PromotionCase{"KnightIntoCampAsks", " N", 4, 4, 3, 2, 1, true, 1},
                      PromotionCase{"AutomaticKnight", " N", 4, 4, 3, 2, 0, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Match, DeclinedPromotionStaysUnpromoted) {
  MatchFixture f;
  f.Load(Place(WithKings(kEmptyRows), 4, 3, " S"), sjis::kNone, sjis::kNone);
  f.Move(4, 3, 4, 2);
  ASSERT_TRUE(f.match->Question().open);
  ASSERT_EQ(f.match->AnswerPromotion(0), 1);
  EXPECT_EQ(f.E().history[0].promote, 0);
}

// A pawn dropped in front of a king that cannot escape: refused, the pawn stays selected.
TEST(Match, MatingPawnDropIsRefused) {
  MatchFixture f;
  Rows rows = kEmptyRows;
  rows[0] = ". . . vLvkvL. . . ";
  rows[2] = ". . .  G.  G. . . ";
  rows[8] = " K. . . . . . . . ";
  f.Load(rows, sjis::kNone, test::HandPiece(sjis::kNamePawn));
  // Hand row 0 holds pawns.
  ASSERT_EQ(f.match->HitTest(10, ShogiMatch::kHandY + 5, 1), 0);
  ASSERT_EQ(f.match->State(), kPieceSelected);
  EXPECT_EQ(f.match->ProbeTarget(4, 1), 0);
  f.Click(4, 1);
  EXPECT_EQ(f.match->State(), kPieceSelected);
  EXPECT_EQ(f.match->SelectedHandKind(), kPawn);
  EXPECT_EQ(f.E().historyCount, 0);
  // Still shown as taken while held.
  EXPECT_EQ(f.E().position.hands[0][kPawn], 0);
  // A drop elsewhere is legal.
  EXPECT_EQ(f.match->ProbeTarget(4, 4), 1);
  EXPECT_EQ(f.match->CancelSelection(), 1);
  EXPECT_EQ(f.E().position.hands[0][kPawn], 1);
}

TEST(Match, MoveExposingTheKingIsRefused) {
  MatchFixture f;
  Rows rows = kEmptyRows;
  rows[0] = ". . . . vR. . . vk";
  rows[4] = ". . . .  G. . . . ";
  rows[8] = ". . . .  K. . . . ";
  f.Load(rows, sjis::kNone, sjis::kNone);
  f.Click(4, 4);
  ASSERT_EQ(f.match->State(), kPieceSelected);
  EXPECT_EQ(f.match->ProbeTarget(3, 4), -2);
  EXPECT_EQ(f.match->ProbeTarget(4, 3), 1);
  f.Click(3, 4);
  EXPECT_EQ(f.match->State(), kPieceSelected);
  EXPECT_EQ(f.E().historyCount, 0);
  // An empty square the piece cannot reach keeps the selection too.
  EXPECT_EQ(f.match->ProbeTarget(0, 0), 0);
  f.Click(0, 0);
  EXPECT_EQ(f.match->State(), kPieceSelected);
}

TEST(Match, ReclickingTheSelectedSquareDeselects) {
  MatchFixture f;
  f.Load(Place(WithKings(kEmptyRows), 4, 4, " G"), sjis::kNone, sjis::kNone);
  f.Click(4, 4);
  ASSERT_EQ(f.match->State(), kPieceSelected);
  f.Click(4, 4);
  EXPECT_EQ(f.match->State(), kPlayerToMove);
}

TEST(Match, APieceWithNowhereToGoIsReported) {
  MatchFixture f;
  Rows rows = WithKings(kEmptyRows);
  rows = Place(rows, 4, 8, " L");
  rows = Place(rows, 4, 7, " P");
  f.Load(rows, sjis::kNone, sjis::kNone);
  EXPECT_EQ(f.Click(4, 8), -1);
  EXPECT_EQ(f.match->State(), kPlayerToMove);
}

struct HitCase {
  int px, py;
  bool hits;
};

// Own pieces on the four board corners, a pawn and a rook in hand (hand rows 0 and 6).
TEST(Match, HitRectanglesAreInclusive) {
  const HitCase cases[] = {{54, 12, true},   {279, 237, true}, {279, 12, true},  {54, 237, true},
                           {53, 12, false},  {54, 11, false},  {280, 237, false}, {279, 238, false},
                           {5, 58, true},    {27, 230, true},  {4, 58, false},   {28, 100, false},
                           {5, 57, false},   {5, 231, false}};
  for (const HitCase& c : cases) {
    MatchFixture f;
    Rows rows = kEmptyRows;
    rows[0] = " G. . . vk. . .  G";
    rows[8] = " G. . .  K. . .  G";
    std::string hand = test::HandPiece(sjis::kNameRook) + test::HandPiece(sjis::kNamePawn);
    f.Load(rows, sjis::kNone, hand);
    f.match->HitTest(c.px, c.py, 1);
    EXPECT_EQ(f.match->State() == kPieceSelected, c.hits) << c.px << "," << c.py;
  }
}

TEST(Match, HandRowsNameTheirKinds) {
  MatchFixture f;
  f.Load(WithKings(kEmptyRows), sjis::kNone,
         test::HandPiece(sjis::kNameRook) + test::HandPiece(sjis::kNameKnight));
  EXPECT_EQ(f.match->NextHandPiece(1, 1), 6);   // rook
  EXPECT_EQ(f.match->NextHandPiece(2, 1), 2);   // knight
  EXPECT_EQ(f.match->NextHandPiece(6, 1), -1);
  EXPECT_EQ(f.match->NextHandPiece(4, 0), 6);
  // The knight's row (2) picks it up.
  f.match->HitTest(10, ShogiMatch::kHandY + 2 * 25 + 3, 1);
  EXPECT_EQ(f.match->SelectedHandKind(), kKnight);
  // A held piece still counts for the cursor.
  EXPECT_EQ(f.match->NextHandPiece(5, 1), 2);
}

TEST(Match, ComputerResignsFromPly598) {
  for (int ply : {597, 598}) {
    MatchFixture f;
    Rows rows = Place(Place(WithKings(kEmptyRows), 4, 4, " G"), 4, 1, "vG");
    auto p = std::make_unique<ShogiPosition>();
    ASSERT_EQ(ShogiText::ReadDiagram(*p, test::Diagram(rows, sjis::kNone, sjis::kNone, 1)), 1);
    p->ply = ply;
    f.E().playerKind[0] = 0;
    f.E().playerKind[1] = 1;
    f.E().level[1] = 1;
    f.E().SetupPosition(-2, p.get());
    f.match->Begin();
    ASSERT_EQ(f.runner.starts, 1);
    ASSERT_TRUE(f.match->PollThink());
    const ShogiMove& last = f.Last();
    if (ply == 598) {
      EXPECT_EQ(last.special, kResigned);
      EXPECT_EQ(f.E().winner, 0);
      EXPECT_EQ(f.match->State(), kNoGame);
    } else {
      EXPECT_TRUE(last.IsRealMove());
      EXPECT_EQ(f.match->State(), kPlayerToMove);
    }
  }
}

TEST(Match, ComputerFirstShowsTheBoardTurnedAndThinks) {
  MatchFixture f;
  f.E().playerKind[0] = 1;
  f.E().playerKind[1] = 0;
  f.E().level[0] = 1;
  f.match->StartGame(0, 0);
  EXPECT_TRUE(f.match->Flipped());
  EXPECT_EQ(f.runner.starts, 1);
  EXPECT_EQ(f.match->State(), kComputerToMove);
  ASSERT_TRUE(f.match->PollThink());
  EXPECT_EQ(f.E().historyCount, 1);
  EXPECT_EQ(f.match->State(), kPlayerToMove);
  // Flipped, the screen's left column is the board's right one: the player's pawn on file 1.
  f.Click(0, 6);
  EXPECT_EQ(f.match->State(), kPieceSelected);
  EXPECT_EQ(f.match->SelX(), 8);
  EXPECT_EQ(f.match->SelY(), 2);
}

TEST(Match, AResultArrivingAfterTheStopIsIgnored) {
  MatchFixture f;
  f.E().playerKind[0] = 1;
  f.E().playerKind[1] = 0;
  f.E().level[0] = 1;
  f.match->StartGame(0, 0);
  f.match->EndMatch(0);
  ASSERT_EQ(f.match->State(), kStopped);
  f.match->PollThink();
  EXPECT_EQ(f.E().historyCount, 0);
  EXPECT_EQ(f.match->State(), kStopped);
}

TEST(Match, AClickInTheStoppedStateResumes) {
  MatchFixture f;
  f.Load(Place(WithKings(kEmptyRows), 4, 4, " G"), sjis::kNone, sjis::kNone);
  f.match->EndMatch(0);
  ASSERT_EQ(f.match->State(), kStopped);
  f.Click(4, 4);
  EXPECT_EQ(f.match->State(), kPieceSelected);
}

TEST(Match, StoppingPutsAHeldHandPieceBack) {
  MatchFixture f;
  f.Load(WithKings(kEmptyRows), sjis::kNone, test::HandPiece(sjis::kNamePawn));
  f.match->HitTest(10, ShogiMatch::kHandY + 5, 1);
  ASSERT_EQ(f.E().position.hands[0][kPawn], 0);
  f.match->EndMatch(0);
  EXPECT_EQ(f.E().position.hands[0][kPawn], 1);
}

TEST(Match, HandValueOfAWinAsSecondPlayer) {
  MatchFixture f;
  f.E().playerKind[0] = 1;
  f.E().playerKind[1] = 0;
  f.E().historyCount = 41;
  auto& hand = f.E().position.hands[1];
  std::fill(std::begin(hand), std::end(hand), 0);
  hand[kPawn] = 2;
  hand[kRook] = 1;
  EXPECT_EQ(f.match->HandValue(), 24000 - 50 * 41 + 2 * 1600 + 50);
  // An even count names side 0, the computer: no score.
  f.E().historyCount = 40;
  EXPECT_EQ(f.match->HandValue(), 0);
}

TEST(Match, ClocksChargeWholeSecondsAndAtLeastOne) {
  MatchFixture f;
  f.Load(Place(WithKings(kEmptyRows), 4, 4, " G"), sjis::kNone, sjis::kNone);
  f.clock.micros += 2'700'000;
  f.Move(4, 4, 4, 3);
  ASSERT_TRUE(f.match->PollThink());
  EXPECT_EQ(f.E().engineClock[0], 2);
  EXPECT_EQ(f.E().savedClock[0], 2);
  // The computer answered at once (virtual time stood still): charged 1.
  EXPECT_EQ(f.E().engineClock[1], 1);
}

TEST(Match, PlayerResignsWithAnEndRecord) {
  MatchFixture f;
  f.Load(Place(WithKings(kEmptyRows), 4, 4, " G"), sjis::kNone, sjis::kNone);
  f.match->Resign();
  EXPECT_EQ(f.match->State(), kNoGame);
  EXPECT_EQ(f.E().winner, 1);
  const ShogiMove& end = f.Last();
  EXPECT_EQ(end.special, kResigned);
  EXPECT_EQ((end.to - 38) / 17, -2);
  EXPECT_EQ(f.E().position.ply, 0);
}

// The player's move and the computer's reply are taken back together, using one take-back.
TEST(Match, TakeBackRemovesTwoRecordsAndOneCount) {
  for (int playerSide : {0, 1}) {
    MatchFixture f;
    f.E().playerKind[playerSide] = 0;
    f.E().playerKind[1 - playerSide] = 1;
    f.E().level[1 - playerSide] = 1;
    f.match->StartGame(0, 0);
    if (playerSide == 1) {
      ASSERT_TRUE(f.match->PollThink());
    }
    const int before = f.E().historyCount;
    const PositionKey start = GetKey(f.E().position);
    int undo = 3;
    EXPECT_FALSE(f.match->CanTakeBack(undo)) << playerSide;
    EXPECT_FALSE(f.match->TakeBack(undo));
    // A pawn one step forward (the view is turned for side 1, so the same screen squares work).
    f.Move(2, 6, 2, 5);
    ASSERT_EQ(f.E().historyCount, before + 1);
    ASSERT_TRUE(f.match->PollThink());
    ASSERT_EQ(f.E().historyCount, before + 2);
    EXPECT_EQ(f.E().historyCount, 2 + playerSide);
    EXPECT_FALSE(f.match->CanTakeBack(0));
    ASSERT_TRUE(f.match->TakeBack(undo));
    EXPECT_EQ(undo, 2);
    EXPECT_EQ(f.E().historyCount, before);
    EXPECT_EQ(f.match->State(), kPlayerToMove);
    EXPECT_EQ(GetKey(f.E().position), start);
  }
}

// The list names each record in the board's words: a forced promotion, a drop, a promoted piece
// moving on, the computer's replies under the other mark, and the resignation that ends it.
TEST(Match, ListRowsNameMovesInTheBoardsWords) {
  MatchFixture f;
  f.Load(Place(WithKings(kEmptyRows), 4, 1, " P"), sjis::kNone, test::HandPiece(sjis::kNameGold));
  f.Move(4, 1, 4, 0);
  ASSERT_TRUE(f.match->PollThink());
  f.match->HitTest(10, ShogiMatch::kHandY + 4 * 25 + 3, 1);
  f.Click(6, 6);
  ASSERT_TRUE(f.match->PollThink());
  f.Move(4, 0, 5, 0);
  ASSERT_TRUE(f.match->PollThink());
  f.match->Resign();
  ASSERT_EQ(f.E().historyCount, 7);
  Rows rows;
  for (int i = 0; i < f.E().historyCount; ++i) rows.push_back(MoveListText(MoveListRowOf(f.E().history[i], i)));
  const Rows own = {rows[0], rows[2], rows[4], rows[6]};
  EXPECT_EQ(own, (Rows{"001▲５一歩成", "003▲３七金", "005▲４一と", "007▲投了"}));
  for (int i : {1, 3, 5}) EXPECT_EQ(rows[static_cast<size_t>(i)].substr(0, 6), "00" + std::to_string(i + 1) + "△");
}

// The hand column holds the cursor only on the kinds in hand (pawn row 0 .. rook row 6): entering
// from the board lands on the topmost, up and down skip the kinds not held and stop at the last;
// it is never entered with nothing in hand or while a board piece is picked up, and a picked-up
// hand piece brings the cursor back to its own row.
TEST(Match, HandColumnCursorGoesOnlyToHeldKinds) {
  using D = BoardCursor::Direction;
  struct Step {
    D direction;
    int x, y;
  };
  const std::vector<Step> steps = {{D::kLeft, 0, 4},  {D::kLeft, -1, 0}, {D::kDown, -1, 2}, {D::kDown, -1, 6},
                                   {D::kDown, -1, 6}, {D::kUp, -1, 2},   {D::kUp, -1, 0},   {D::kUp, -1, 0},
                                   {D::kLeft, -1, 0}, {D::kRight, 0, 0}};
  MatchFixture f;
  f.Load(WithKings(kEmptyRows), sjis::kNone,
         test::HandPiece(sjis::kNameRook) + test::HandPiece(sjis::kNameKnight) + test::HandPiece(sjis::kNamePawn));
  BoardCursor cursor;
  cursor.MoveTo(1, 4);
  for (size_t i = 0; i < steps.size(); ++i) {
    cursor.Move(steps[i].direction, *f.match);
    EXPECT_EQ(cursor.X(), steps[i].x) << "step " << i;
    EXPECT_EQ(cursor.Y(), steps[i].y) << "step " << i;
  }
  // A picked-up board piece keeps the cursor on the board; after the cancel it comes back.
  cursor.MoveTo(8, 8);
  cursor.SetMark();
  cursor.MoveTo(0, 5);
  EXPECT_FALSE(cursor.Move(D::kLeft, *f.match));
  cursor.DropMark(true);
  EXPECT_EQ(cursor.X(), 8);
  EXPECT_EQ(cursor.Y(), 8);
  // Clicks go to the square's corner, or the hand row's in the hand column.
  int px = 0, py = 0;
  cursor.MoveTo(0, 3);
  cursor.ScreenPoint(px, py);
  EXPECT_EQ(px, ShogiMatch::kBoardX);
  EXPECT_EQ(py, ShogiMatch::kBoardY + 3 * 25);
  // A picked-up knight (row 2) still counts, and entering lands on its row.
  cursor.MoveTo(-1, 2);
  cursor.SetMark();
  cursor.ScreenPoint(px, py);
  EXPECT_EQ(px, ShogiMatch::kHandX);
  EXPECT_EQ(py, ShogiMatch::kHandY + 2 * 25);
  f.match->HitTest(px, py, 1);
  ASSERT_EQ(f.match->SelectedHandKind(), kKnight);
  cursor.MoveTo(0, 7);
  EXPECT_TRUE(cursor.Move(D::kLeft, *f.match));
  EXPECT_EQ(cursor.Y(), 2);
}

TEST(Match, HandColumnIsNotEnteredWithAnEmptyHand) {
  MatchFixture f;
  f.Load(WithKings(kEmptyRows), sjis::kNone, sjis::kNone);
  BoardCursor cursor;
  cursor.MoveTo(0, 3);
  EXPECT_FALSE(cursor.Move(BoardCursor::kLeft, *f.match));
  EXPECT_EQ(cursor.X(), 0);
}

// Every question offers yes and no, the end of a game (won, lost or drawn by the move limit) its
// two items, and a notice or the pause menu neither: what each panel draws and takes answers to.
TEST(Match, EachPanelOffersItsAnswers) {
  using S = MatchScene;
  const struct {
    S::Panel panel;
    S::PanelChoices choices;
  } cases[] = {{S::kNoPanel, S::kNoChoices},    {S::kPromotion, S::kYesNo},        {S::kCheckNotice, S::kNoChoices},
               {S::kCannotMove, S::kNoChoices}, {S::kKingExposed, S::kNoChoices},  {S::kTakeBack, S::kYesNo},
               {S::kMenu, S::kNoChoices},       {S::kResignQuestion, S::kYesNo},   {S::kQuitQuestion, S::kYesNo},
               {S::kResult, S::kGameOverItems}, {S::kPeerQuit, S::kNoChoices},     {S::kLinkError, S::kNoChoices},
               {S::kDrawn, S::kGameOverItems}};
  for (const auto& c : cases) EXPECT_EQ(S::ChoicesOf(c.panel), c.choices) << "panel " << c.panel;
}

}  // namespace
}  // namespace shogi
