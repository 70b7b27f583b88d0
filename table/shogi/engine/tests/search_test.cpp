/*
 * Exercises the search from single calls up to whole thinks, on clocks the tests control, so a
 * time limit does not depend on the speed of the machine. Read turns a diagram into a position,
 * and NewSearch sets up and stamps a search for the side to move there. A test then either calls a
 * search routine directly or lets ThinkThread::Run do a whole think, with a Recorder attached
 * beforehand to count the results handed over. Mates are judged by MateIn, a brute-force solver
 * that relies on the move generator but not on the search.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/move_order.h"
#include "table/shogi/engine/shogi_engine.h"
#include "table/shogi/engine/shogi_eval.h"
#include "table/shogi/engine/shogi_search.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/engine/tests/fixed_search.h"
#include "table/shogi/engine/tests/test_util.h"

namespace shogi {
namespace {

using test::Diagram;
using test::HandPiece;
using test::Sq;

// Time stands still unless a test changes now or sets stepPerRead. With a step, each reading moves
// time forward, so elapsed time measures how often the search looks at the clock.
class FakeClock : public ClockSource {
 public:
  int64_t now = 0;
  int64_t stepPerRead = 0;
  int64_t NowMicros() override {
    now += stepPerRead;
    return now;
  }
};

struct Recorder : ThinkResultSink {
  int calls = 0, last = 0;
  int OnThinkResult(int code) override {
    ++calls;
    last = code;
    return 0;
  }
};

// Independent check: every legal reply to a checking move leads to a mate within n plies.
bool MateIn(ShogiPosition& p, int n) {
  // The side to move on entry is the attacker. MakeMove passes the turn, so it is remembered here
  // for the check test after the move.
  const int attacker = p.sideToMove;
  auto list = std::make_unique<MoveList>();
  MoveGen::LegalMoves(*list, p);
  UndoRecord u;
  // One snapshot serves the whole loop, because each move is undone before the next is tried. The
  // replies need their own record, r, as they start from a different position.
  SaveUndo(p, u);
  for (int i = 0; i < list->count; ++i) {
    ShogiMove m = (*list)[i];
    MakeMove(p, m, 0);
    bool mates = false;
    if (IsAttackedAt(p, attacker)) {
      auto replies = std::make_unique<MoveList>();
      MoveGen::LegalMoves(*replies, p);
      // With n = 1 only a check without replies counts. With n = 3 or more, replies are allowed
      // here, but the loop below then demands a mate in n - 2 after each of them and stops at the
      // first that escapes.
      mates = replies->count == 0 || n >= 3;
      UndoRecord r;
      SaveUndo(p, r);
      for (int j = 0; j < replies->count && mates; ++j) {
        ShogiMove d = (*replies)[j];
        MakeMove(p, d, 0);
        mates = MateIn(p, n - 2);
        UndoMove(p, r, d);
      }
    }
    UndoMove(p, u, m);
    if (mates) return true;
  }
  return false;
}

std::unique_ptr<ShogiPosition> Read(const std::vector<std::string>& rows, const std::string& senteHand, int side = 0) {
  auto p = test::NewPosition();
  // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns a position. After a failed read the test therefore goes on.
  EXPECT_EQ(ShogiText::ReadDiagram(*p, Diagram(rows, sjis::kNone, senteHand, side)), 1);
  return p;
}

std::unique_ptr<ShogiSearch> NewSearch(FakeClock& clock, const ShogiPosition& p, int level) {
  // The search goes on reading this clock after construction, so the clock must outlive it.
  auto s = std::make_unique<ShogiSearch>(clock, nullptr, 7);
  s->Setup(9, p, p.sideToMove, level, 0, 0, 0, nullptr, 0, 0, nullptr);
  // The stamp gives a start time to the tests that call RootThink2, AlphaBeta or MateSearch
  // themselves instead of going through ThinkThread::Run.
  s->thinkStart.Stamp(clock);
  return s;
}

// The rows run from rank 1 down to rank 9, with files 9 to 1 from left to right and two characters
// per square; a leading v marks a piece of side 1. The plies count the moves of both sides, so a
// mate has an odd number.
struct MateProblem {
  const char* name;
  std::vector<std::string> rows;
  std::string hand;
  int plies;
};

TEST(Search, SolvesMateProblems) {
  const std::vector<MateProblem> problems = {
      {"head gold, mate in 1",
       {". . . . vk. . . . ", ". . . . . . . . . ", ". . . .  P. . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
        ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ", " K. . . . . . . . "},
       HandPiece(sjis::kNameGold), 1},
      {"silver then lance, mate in 3",
       {". . . . . . . . vk", ". . . . . . . . . ", ". . . . . . .  P. ", ". . . . . . . . . ", ". . . . . .  N. . ",
        ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ", " K. . . . . . . . "},
       HandPiece(sjis::kNameSilver) + HandPiece(sjis::kNameLance), 3},
      {"two golds, mate in 5",
       {". . . . . . . . vk", ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . .  P. ", ". . . . . .  N. . ",
        ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ", " K. . . . . . . . "},
       HandPiece(sjis::kNameGold) + HandPiece(sjis::kNameGold), 5},
  };
  for (const MateProblem& problem : problems) {
    SCOPED_TRACE(problem.name);
    auto p = Read(problem.rows, problem.hand);
    // The problem is as long as stated: no shorter mate exists.
    if (problem.plies > 1) {
      // MateIn also accepts shorter mates, so a failure at 3 plies rules out 1 ply as well. A
      // one-ply problem must skip this test: MateIn(-1) does the same work as MateIn(1) and would
      // find the mate.
      ASSERT_FALSE(MateIn(*p, problem.plies - 2));
    }
    ASSERT_TRUE(MateIn(*p, problem.plies));
    FakeClock clock;
    auto s = NewSearch(clock, *p, 9);
    ASSERT_EQ(s->RootThink2(), 0);
    EXPECT_EQ(s->resultMove.score, 30000);
    EXPECT_EQ(s->mateFoundFlag, 1);
    // The chosen check really mates: every reply leaves a mate in the remaining plies.
    ShogiMove m = s->resultMove;
    MakeMove(*p, m, 0);
    ASSERT_TRUE(IsAttackedAt(*p, 0));
    MoveList replies;
    MoveGen::LegalMoves(replies, *p);
    for (int i = 0; i < replies.count; ++i) {
      UndoRecord u;
      SaveUndo(*p, u);
      MakeMove(*p, replies[i], 0);
      // The check and the reply have used two plies, so the five-ply problem must still be won in
      // three. After a mate in 1 there are no replies and the body does not run.
      EXPECT_TRUE(MateIn(*p, problem.plies - 2));
      UndoMove(*p, u, replies[i]);
    }
  }
}

TEST(Search, FullThinkFindsTheMateInOne) {
  auto p = Read({". . . . vk. . . . ", ". . . . . . . . . ", ". . . .  P. . . . ", ". . . . . . . . . ",
                 ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                 " K. . . . . . . . "},
                HandPiece(sjis::kNameGold));
  FakeClock clock;
  auto s = NewSearch(clock, *p, 3);
  Recorder sink;
  s->sink = &sink;
  ThinkThread::Run(*s);
  EXPECT_EQ(sink.calls, 1);
  EXPECT_EQ(s->resultCode, 0);
  // The pawn on 5三 guards the gold on 5二, and the gold covers 6一, 4一, 6二 and 4二, which leaves the
  // king on 5一 no square.
  EXPECT_EQ(s->resultMove.to, Sq(5, 2));
  EXPECT_EQ(s->resultMove.kind, kGold);
  EXPECT_GE(s->resultMove.score, 29999);
  EXPECT_EQ(s->thinking, 0);
}

TEST(Search, OneLegalMoveAnswersAtOnce) {
  // Side 0's king is checked by the rook on 9五 and boxed in by the gold and the knight; only
  // the bishop's capture of the rook helps.
  auto p = Read({". . . .  B. . . . ", ". . . . . . . . vk", ". . . . . . . . . ", ". . . . . . . . . ",
                 "vR. . . . . . . . ", ". . . . . . . . . ", ". vGvN. . . . . . ", ". . . . . . . . . ",
                 " K. . . . . . . . "},
                sjis::kNone);
  FakeClock clock;
  auto s = NewSearch(clock, *p, 9);
  Recorder sink;
  s->sink = &sink;
  ThinkThread::Run(*s);
  EXPECT_EQ(sink.calls, 1);
  EXPECT_EQ(s->onlyMoveFlag, 1);
  // A node count of zero shows that the forced move was returned without a search, which is also
  // why its score below is a plain 0.
  EXPECT_EQ(s->stats.nodes, 0);
  EXPECT_EQ(s->resultMove.from, Sq(5, 1));
  EXPECT_EQ(s->resultMove.to, Sq(9, 5));
  // The bishop leaves from rank 1, inside the promotion zone, so it may promote although 9五 lies
  // outside; the promoting capture is the expected form.
  EXPECT_EQ(s->resultMove.promote, 1);
  EXPECT_EQ(s->resultMove.score, 0);
}

// The rooks on 9五 and 1九 both check the king on 9九, and the gold on 8七 covers 8八 and 9八. With 8九
// on the second rook's rank no legal move is left.
TEST(Search, MatedSideResigns) {
  auto p = Read({". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                 "vR. . . . . . . . ", ". . . . . . . . . ", ". vG. . . . . . . ", ". . . . . . . . . ",
                 " K. . . . . . . vR"},
                sjis::kNone);
  FakeClock clock;
  auto s = NewSearch(clock, *p, 3);
  EXPECT_EQ(s->Think(), -1);
  EXPECT_EQ(s->resultMove.special, 1);
  EXPECT_EQ(s->resultMove.score, -30000);
}

TEST(Search, PawnDropMateIsExact) {
  // The pawn on 1二 could be taken by the silver on 2一, but the rook on 5一 pins the silver:
  // the drop would mate and is therefore never generated.
  std::vector<std::string> rows = {". . . .  R. . vSvk", ". . . . . . . . . ", ". . . . . . . . . ",
                                   ". . . . . .  N. . ", ". . . . . . . .  L", ". . . . . . . . . ",
                                   ". . . . . . . . . ", ". . . . . . . . . ", " K. . . . . . . . "};
  // The lance on 1五 guards the dropped pawn, the knight on 3四 covers 2二 and the king's own silver
  // fills 2一, so only a capture on 1二 could answer the drop.
  auto pinned = Read(rows, HandPiece(sjis::kNamePawn));
  MoveList list;
  MoveGen::AllMoves(list, *pinned, 0, 1, 0);
  for (int i = 0; i < list.count; ++i) EXPECT_FALSE(list[i].kind == kPawn && list[i].to == Sq(1, 2));
  // Checking drops come from a separate entry point of the generator, so the pawn drop rule has to
  // hold there too.
  MoveGen::CheckingDrops(list, *pinned, 0);
  for (int i = 0; i < list.count; ++i) EXPECT_FALSE(list[i].kind == kPawn && list[i].to == Sq(1, 2));
  // Without the pin the silver may take the pawn, so the drop is an ordinary check.
  rows[0] = ". . . . . . . vSvk";
  auto free = Read(rows, HandPiece(sjis::kNamePawn));
  MoveGen::CheckingDrops(list, *free, 0);
  bool found = false;
  for (int i = 0; i < list.count; ++i) found = found || (list[i].kind == kPawn && list[i].to == Sq(1, 2));
  EXPECT_TRUE(found);
}

TEST(Search, AnUndefendedInterpositionIsNoMate) {
  // Side 0's king on 9九 is checked down the file; its only answer is the silver to 9七, which
  // nothing defends. The reply generators leave such interpositions out; the position is still
  // not a mate.
  auto p = Read({"vR. . . . . . . vk", ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                 ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ", ".  S. . . . . . . ",
                 " K L. . . . . . . "},
                sjis::kNone);
  MoveList legal;
  MoveGen::LegalMoves(legal, *p);
  ASSERT_EQ(legal.count, 1);
  EXPECT_EQ(legal[0].to, Sq(9, 7));
  // The value -30000 is the score of a mated side, as in MatedSideResigns, so no routine below may
  // return it for this position.
  EXPECT_NE(ShogiEval::Evaluate(*p, nullptr, nullptr, 0), -30000);
  FakeClock clock;
  auto s = NewSearch(clock, *p, 9);
  ShogiMove best = NoMove(), reply = NoMove();
  s->mateMode = 1;
  EXPECT_EQ(s->AlphaBeta(*p, 0, nullptr, -30000, 0, 3, 1, best, reply), 0);
  EXPECT_EQ(s->MateSearch(*p, 0, 1), 0);
  EXPECT_EQ(s->Think(), 0);
  EXPECT_EQ(s->resultMove.to, Sq(9, 7));
}

TEST(Search, SelfPlayStaysLegal) {
  // Two engine sides play on the game record; every think answers with a legal move (or
  // resigns), and the record replays to the same position.
  auto game = std::make_unique<ShogiEngine>();
  FakeClock clock;
  clock.stepPerRead = 1000;  // one millisecond per reading: each think ends on its time limit
  auto s = std::make_unique<ShogiSearch>(clock, nullptr, 11);
  Recorder sink;
  s->sink = &sink;
  int plies = 0;
  for (; plies < 80; ++plies) {
    ShogiPosition& p = game->position;
    // Even plies think at level 1 and odd plies at level 2. The same search object serves both
    // sides, so Setup must prepare it afresh for each ply.
    s->Setup(9, p, p.sideToMove, 1 + plies % 2, 0, 0, 1, game->FindRepetitionMove(p), 0, 0, nullptr);
    ThinkThread::Run(*s);
    EXPECT_LT(s->elapsed, 3.5f);
    // Leaving here skips the increment, so plies stays the number of moves actually played.
    if (s->resultCode == -1) break;
    ASSERT_EQ(s->resultCode, 0);
    ShogiMove legal;
    ASSERT_TRUE(ShogiEngine::ToLegalMove(p, s->resultMove, legal)) << "ply " << plies;
    MakeMove(p, legal, 1);
    // A played move is not taken back through UndoMove, so the journal is emptied after each ply
    // instead of growing over the game.
    p.journalTop = 0;
    // The record receives the position after the move, so MakeMove has to come first.
    game->PushMove(legal, p, "");
  }
  // A resignation is handed over as well: a game that ends after 30 moves makes 31 calls, while
  // one that reaches 80 plies makes exactly 80.
  EXPECT_EQ(sink.calls, plies + (plies < 80 ? 1 : 0));
  // The key must be taken before RestoreTo, which rebuilds the position it is compared with.
  PositionKey now = GetKey(game->position);
  game->RestoreTo(game->moveNumber);
  EXPECT_EQ(GetKey(game->position), now);
}

TEST(Search, LevelLimits) {
  FakeClock clock;
  auto p = test::NewPosition();
  SetupStandard(*p);
  auto s = NewSearch(clock, *p, 9);
  struct Case {
    int level, clock, stage, progress, book;
    int iterations;
    float seconds;
    int mateIterations;
    float mateSeconds;
  };
  // The limits depend on more than the clock: level 9 gets 25.6 seconds at clock 100 in stage 0,
  // 45.6 at clock 500 in stage 2 with progress 250, and 4.6 at clock 1390.
  const Case cases[] = {{9, 1450, 1, 300, 0, 6, 2.6f, 6, 0.6f},   {5, 0, 0, 10, 1, 3, 11.6f, 5, 0.8f},
                        {9, 100, 0, 50, 0, 9, 25.6f, 15, 4.8f},   {9, 1390, 2, 100, 0, 7, 4.6f, 8, 0.8f},
                        {9, 500, 2, 250, 0, 9, 45.6f, 15, 4.8f},  {10, 0, 0, 0, 0, 5, 0.0f, 16, 0.0f},
                        {1, 0, 0, 0, 0, 1, 1.6f, 3, 0.5f}};
  for (const Case& c : cases) {
    s->level = c.level;
    s->engineClock = c.clock;
    s->root.stage = c.stage;
    s->root.progress = c.progress;
    s->bookOption = static_cast<uint8_t>(c.book);
    // Normal and Mate write the same two fields, so the normal limits have to be checked before
    // Mate replaces them.
    LevelLimits::Normal(*s);
    EXPECT_EQ(s->maxIterations, c.iterations) << c.level << " " << c.clock;
    EXPECT_FLOAT_EQ(s->timeLimit, c.seconds) << c.level << " " << c.clock;
    LevelLimits::Mate(*s);
    EXPECT_EQ(s->maxIterations, c.mateIterations);
    EXPECT_FLOAT_EQ(s->timeLimit, c.mateSeconds);
  }
}

TEST(Search, ClockReadsHundredths) {
  FakeClock clock;
  ShogiClock c;
  clock.now = 1000000;
  c.Stamp(clock);
  clock.now += 1500000;
  // 1500000 microseconds make 150 hundredths, or 1.5 seconds. The reading also moves last forward,
  // here from 1000000 to 2500000 microseconds.
  EXPECT_EQ(c.Elapsed(clock), 150);
  EXPECT_FLOAT_EQ(c.ElapsedSeconds(clock), 1.5f);
  EXPECT_EQ(c.last, clock.now);
}

TEST(Search, TimeLimitEndsTheThinkOnTheInjectedClock) {
  // Level 9 with 1450 seconds used: at most 6 iterations and 2.6 seconds. The clock advances by
  // one millisecond per reading, so the think must stop on time, not by running out of depth.
  auto p = test::NewPosition();
  SetupStandard(*p);
  FakeClock clock;
  clock.stepPerRead = 1000;
  auto s = NewSearch(clock, *p, 9);
  s->engineClock = 1450;
  s->randomBookOption = 0;
  Recorder sink;
  s->sink = &sink;
  ThinkThread::Run(*s);
  EXPECT_EQ(s->maxIterations, 6);
  EXPECT_FLOAT_EQ(s->timeLimit, 2.6f);
  EXPECT_EQ(s->stats.timedOut, 1);
  EXPECT_GE(s->elapsed, 2.6f);
  // At one millisecond per reading, the 0.4 seconds above the limit leave room for about 400
  // further clock readings while the search unwinds.
  EXPECT_LT(s->elapsed, 3.0f);
  EXPECT_EQ(sink.calls, 1);
  EXPECT_TRUE(s->resultMove.IsRealMove());
  ShogiMove legal;
  EXPECT_TRUE(ShogiEngine::ToLegalMove(*p, s->resultMove, legal));
}

TEST(Search, StopBeforeTheHandOverSuppressesTheResult) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  FakeClock clock;
  auto s = NewSearch(clock, *p, 1);
  Recorder sink;
  s->sink = &sink;
  s->Stop();  // asked while the think is set up but before it ran
  ThinkThread::Run(*s);
  EXPECT_EQ(sink.calls, 0);
  EXPECT_EQ(s->aborted, 1);
  EXPECT_EQ(s->resultCode, kAborted);
  EXPECT_EQ(s->thinking, 0);
  // The request is used up by the think it stopped, so it cannot carry over into a later one.
  EXPECT_EQ(s->abortRequest, 0);
  // Stop when nothing runs changes nothing.
  s->Stop();
  EXPECT_EQ(s->abortRequest, 0);
}

TEST(Search, BackgroundThinkOnAnotherPositionIsReplaced) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  FakeClock clock;
  auto s = NewSearch(clock, *p, 1);
  int joins = 0;
  // No real thread runs in this test; the hook only counts how often the search would wait for
  // one.
  s->joinThread = [&] { ++joins; };
  s->Setup(9, *p, 0, 1, 0, 0, 0, nullptr, 0, 1, nullptr);  // a background think is running
  EXPECT_EQ(s->extraSeconds, 120);
  MoveList list;
  MoveGen::LegalMoves(list, *p);
  auto q = std::make_unique<ShogiPosition>(*p);
  MakeMove(*q, list[0], 1);
  // The earlier calls to Setup may have joined too, so the count restarts and covers only the
  // replacement.
  joins = 0;
  s->Setup(9, *q, 1, 1, 0, 0, 0, nullptr, 0, 0, nullptr);
  EXPECT_EQ(joins, 1);  // the old think was stopped and waited for
  EXPECT_EQ(s->abortRequest, 0);
  EXPECT_EQ(s->backgroundFlag, 0);
  EXPECT_EQ(s->root.hash1, q->hash1);
  EXPECT_EQ(s->extraSeconds, 0);
}

// The summaries pin the node, leaf and table hit counts along with the move, score and line, so a
// change in move order, pruning or table use shows up even when the chosen move stays the same.
TEST(Search, FixedDepthThinksKeepTheirMovesScoresAndNodeCounts) {
  struct Case {
    uint32_t seed;
    int plies, level;
    const char* expected;
  };
  const Case cases[] = {
      {11, 40, 4, "61-45 573 line 61-45 89-106 255-109 76-59 146-113 nodes 822109 leaves 358950 hits 157913 deepest 22"},
      {23, 40, 4,
       "140-124 14 line 140-124 123-140 175-140 255-89 108-91 74-91 124-92 58-74 92-74 39-74 255-92 nodes 365231 leaves "
       "153363 hits 176300 deepest 23"},
  };
  test::FrozenClock clock;
  // Both cases run on this one object in a fixed order, so anything the first think leaves behind
  // could alter the second summary.
  auto search = std::make_unique<ShogiSearch>(clock, nullptr, 1);
  for (const Case& c : cases) {
    auto position = test::MiddleGame(c.seed, c.plies);
    test::ThinkFixed(*search, clock, *position, c.level);
    EXPECT_EQ(test::ThinkSummary(*search), c.expected) << "seed " << c.seed;
  }
}

}  // namespace
}  // namespace shogi
