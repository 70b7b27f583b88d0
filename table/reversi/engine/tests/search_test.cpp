// The move choice: depth plan, exact solver, random and greedy levels, determinism, time
// limits and stopping a search from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/tests/position.h"

using namespace Korvex;
using reversi_test::RandomPosition;
using reversi_test::SetPosition;
using reversi_test::Snapshot;

namespace {

// ---- A plain negamax on a board of its own, the reference for the solver -------------------

struct RefBoard {
  int8_t b[64];  // 0 empty, 1 black, 2 white; index 8 * row + column, 0-based
};

int RefFlip(RefBoard& r, int at, int me, bool apply) {
  static const int dr[8] = {-1, -1, -1, 0, 0, 1, 1, 1}, dc[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  if (r.b[at]) return 0;
  int total = 0;
  for (int d = 0; d < 8; ++d) {
    int row = at / 8 + dr[d], col = at % 8 + dc[d], n = 0;
    while (row >= 0 && row < 8 && col >= 0 && col < 8 && r.b[row * 8 + col] == 3 - me)
      row += dr[d], col += dc[d], ++n;
    if (!n || row < 0 || row > 7 || col < 0 || col > 7 || r.b[row * 8 + col] != me) continue;
    total += n;
    if (apply)
      for (int k = 1; k <= n; ++k) r.b[(at / 8 + k * dr[d]) * 8 + at % 8 + k * dc[d]] = me;
  }
  if (apply && total) r.b[at] = me;
  return total;
}

// Plain negamax over every line; with `prune` it cuts off at the window (alpha-beta), which
// the larger positions need to finish in a test's time.
int RefNegamax(const RefBoard& r, int me, bool passed, int alpha = -64, int beta = 64,
               bool prune = false) {
  int best = -100;
  bool any = false;
  for (int at = 0; at < 64; ++at) {
    RefBoard next = r;
    if (!RefFlip(next, at, me, true)) continue;
    any = true;
    best = std::max(best, -RefNegamax(next, 3 - me, false, -beta, -std::max(alpha, best), prune));
    if (prune && best >= beta) return best;
  }
  if (any) return best;
  if (!passed) return -RefNegamax(r, 3 - me, true, -beta, -alpha, prune);
  int own = 0, opp = 0, empty = 0;
  for (int8_t c : r.b) own += c == me, opp += c == 3 - me, empty += c == 0;
  if (empty && opp == 0) return 63;
  if (empty && own == 0) return -63;
  return own - opp;
}

RefBoard FromEngine() {
  RefBoard r;
  for (int i = 0; i < 64; ++i) r.b[i] = static_cast<int8_t>(board.sq[Square(i % 8 + 1, i / 8 + 1)]);
  return r;
}

int SolveRoot(int alpha, int beta) {
  BuildSolveList();
  return Solve(alpha, beta, 0);
}

TEST(Solver, MatchesAPlainNegamax) {
  std::mt19937 rng(17);
  // Positions per number of empties: plain negamax up to 10 empties, with cut-offs beyond.
  const int perEmpties[15] = {0, 6, 6, 6, 6, 6, 6, 6, 6, 4, 2, 2, 2, 2, 2};
  for (int empties = 1; empties <= 14; ++empties) {
    for (int n = 0; n < perEmpties[empties];) {
      if (!RandomPosition(rng, empties)) continue;
      ++n;
      const int exact = RefNegamax(FromEngine(), board.side, false, -64, 64, empties > 10);
      const Snapshot before = Snapshot::Take();
      ASSERT_EQ(SolveRoot(-64, 64), exact) << "empties " << empties;
      EXPECT_TRUE(Snapshot::Take() == before);
      // Fail-soft bounds around the value.
      EXPECT_LE(SolveRoot(exact, exact + 1), exact);
      EXPECT_GE(SolveRoot(exact - 1, exact), exact);
    }
  }
}

TEST(Solver, WipeOutWithEmptiesLeftIsSixtyThree) {
  // Black c1 takes white's only disc.
  SetPosition("*o...... ........ ........ ........ ........ ........ ........ ........", kBlack);
  EXPECT_EQ(SolveRoot(-64, 64), 63);
  board.side = kWhite;
  board.diff = 0;
  // White has no move; black wipes white out after the pass.
  EXPECT_EQ(SolveRoot(-64, 64), -63);
}

TEST(Solver, LastSquareGoesToWhoeverCanFlipThere) {
  // 63 discs, h8 empty: black to move cannot flip there, white can.
  SetPosition("oooooooo oooooooo oooooooo oooooooo ******** ******** ******** *****o*.", kBlack);
  const int d = board.diff;
  ASSERT_EQ(CountFlips(80), 0);
  board.side = kWhite;
  const int g = CountFlips(80);
  ASSERT_GT(g, 0);
  board.side = kBlack;
  EXPECT_EQ(SolveRoot(-64, 64), d - (2 * g + 1));
  // White to move plays it itself.
  board.side = kWhite;
  board.diff = static_cast<int16_t>(-d);
  EXPECT_EQ(SolveRoot(-64, 64), -d + 2 * g + 1);
  // Nobody can play the last square: the difference stands.
  SetPosition("*o****** ******** ******** ******** ******** ******** ******** *******.", kBlack);
  ASSERT_EQ(CountFlips(80), 0);
  EXPECT_EQ(SolveRoot(-64, 64), 61);
}

// ---- Depth plan -----------------------------------------------------------------------------

TEST(SearchPlan, DepthByLevelAndDiscs) {
  struct Case {
    int level, discs, depth;
  } cases[] = {
      {1, 20, 1}, {1, 45, 1}, {1, 46, 2}, {1, 51, 2}, {1, 52, 6}, {1, 60, 6},
      {3, 20, 4}, {3, 41, 4}, {3, 42, 6}, {3, 47, 6}, {3, 48, 6}, {3, 55, 6},
      {5, 20, 8}, {5, 37, 8}, {5, 38, 10}, {5, 43, 10}, {5, 44, 9}, {5, 46, 7}, {5, 48, 6},
      {7, 20, 12}, {7, 33, 12}, {7, 34, 14}, {7, 39, 14}, {7, 40, 13}, {7, 45, 8}, {7, 47, 6},
  };
  SetupStart(false);
  clockState.running = 0;
  for (const Case& c : cases) {
    board.discs = static_cast<int16_t>(c.discs);
    EXPECT_EQ(PlanSearch(c.level, 0).depth, c.depth) << "level " << c.level << " discs " << c.discs;
  }
  board.discs = 20;
  EXPECT_EQ(PlanSearch(5, 1).depth, 7);  // a non-zero mode searches one ply less
  EXPECT_EQ(PlanSearch(1, 1).depth, 1);
  EXPECT_EQ(PlanSearch(10, 0).depth, 18);
  // Level 7 over its time: (discs - 16) * 30 seconds already spent costs two plies.
  clockState.running = 120001;
  EXPECT_EQ(PlanSearch(7, 0).depth, 10);
  clockState.running = 120000;
  EXPECT_EQ(PlanSearch(7, 0).depth, 12);
  EXPECT_EQ(PlanSearch(7, 0).timeBase, 120000u);
  clockState.running = 0;
  SetupStart(false);
}

// ---- Levels ---------------------------------------------------------------------------------

uint64_t fakeNow = 0;
uint64_t FakeClock() { return fakeNow; }

int Levels_Think(int level) {
  SyncPath();
  Search(level, 0, 32767);
  return chosenMove;
}

class Levels : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeNow = 5000000;
    SetClockSource(FakeClock);
  }
  void TearDown() override { SetClockSource(nullptr); }
  static void Start(std::vector<const char*> args) {
    args.insert(args.begin(), "");
    NewGame(static_cast<int>(args.size()), args.data());
    ShowPosition(false);
  }
  static int Think(int level) { return Levels_Think(level); }
};

constexpr const char* kMidgame = "+f5d6c3d3c4f4f6f3e6e7d7c6b6";

TEST_F(Levels, FixedSeedGivesTheSameMove) {
  for (int level : {1, 3, 5, 11, 12}) {
    Start({"/C", kMidgame});
    const Snapshot position = Snapshot::Take();
    const int first = Think(level);
    EXPECT_TRUE(Snapshot::Take() == position);
    for (int again = 0; again < 2; ++again) {
      fakeNow += 123457;  // a different clock must not matter with /C
      Start({"/C", kMidgame});
      EXPECT_EQ(Think(level), first) << "level " << level;
    }
  }
}

TEST_F(Levels, LevelElevenPlaysALegalRandomMove) {
  std::set<int> seen;
  for (int game = 0; game < 40; ++game) {
    fakeNow = 1000 + 977u * game * 16;
    Start({kMidgame});
    const int move = Think(11);
    Start({kMidgame});
    EXPECT_TRUE(IsLegal(move)) << move;
    seen.insert(move);
  }
  EXPECT_GE(seen.size(), 3u);
}

int GreedyTable(int square) {
  static const int rows[4][8] = {{8, -4, 4, -2, -2, 4, -4, 8},
                                 {-4, -4, -2, 0, 0, -2, -4, -4},
                                 {4, -2, 2, 0, 0, 2, -2, 4},
                                 {-2, 0, 0, 0, 0, 0, 0, -2}};
  int row = square / 9, col = square % 9;
  return rows[row <= 4 ? row - 1 : 8 - row][col - 1];
}

TEST_F(Levels, LevelTwelvePlaysTheBestTableSquareAndBreaksTiesAtRandom) {
  std::set<int> seen;
  for (int game = 0; game < 40; ++game) {
    fakeNow = 3000 + 1013u * game * 16;
    Start({kMidgame});
    int best = -100;
    for (int s = 10; s <= 80; ++s)
      if (IsLegal(s)) best = std::max(best, GreedyTable(s));
    const int move = Think(12);
    EXPECT_TRUE(IsLegal(move));
    EXPECT_EQ(GreedyTable(move), best);
    seen.insert(move);
  }
  // Several squares share the best value in this position.
  EXPECT_GE(seen.size(), 2u);
  // With a corner available the corner is the only best square.
  Start({"/C"});
  SetPosition(".*o..... ........ ........ ........ ........ ........ ........ ........", kWhite);
  ASSERT_TRUE(IsLegal(10));
  EXPECT_EQ(Think(12), 10);
}

TEST_F(Levels, SideWithoutAMovePasses) {
  // White (b1) cannot move; black can play c1.
  for (int level : {1, 3, 11, 12}) {
    Start({"/C"});
    SetPosition("*o...... ........ ........ ........ ........ ........ ........ ........", kWhite);
    EXPECT_EQ(Think(level), 0) << level;
  }
}

TEST_F(Levels, EndgameSearchFindsTheExactValue) {
  std::mt19937 rng(29);
  for (int n = 0; n < 4;) {
    Start({"/C"});
    if (!RandomPosition(rng, 10) || !HasMove()) continue;
    ++n;
    const int exact = SolveRoot(-64, 64);
    const int move = Think(5);
    ASSERT_TRUE(IsLegal(move));
    EXPECT_EQ(principal.mode, 'd');
    EXPECT_EQ(principal.value, exact);
    MakeMove(move);
    EXPECT_EQ(-SolveRoot(-64, 64), exact) << "the move is not one of the best";
    UndoMove();
  }
}

TEST_F(Levels, EndgameStageStartsWhenTwiceTheLevelPlusTheDiscsPassesFiftyFour) {
  std::mt19937 rng(37);
  for (int level : {1, 3}) {
    for (int discs : {54 - 2 * level, 55 - 2 * level}) {
      for (int n = 0; n < 2;) {
        Start({"/C"});
        if (!RandomPosition(rng, 64 - discs) || !HasMove()) continue;
        ++n;
        ASSERT_EQ(board.discs, discs);
        EXPECT_TRUE(IsLegal(Think(level)));
        if (2 * level + discs > 54)
          EXPECT_TRUE(principal.mode == 'i' || principal.mode == 'e' || principal.mode == 'd')
              << "level " << level << " discs " << discs << " mode " << principal.mode;
        else
          EXPECT_TRUE(principal.mode >= 1 && principal.mode <= 99)
              << "level " << level << " discs " << discs << " mode " << principal.mode;
      }
    }
  }
}

// ---- Fixed-depth values against a plain minimax -----------------------------------------------

// Plain minimax over the engine's evaluation: every move, no window, no table. A pass takes a
// ply; a finished game is scored where it ends.
int RefMinimax(int depth) {
  if (depth == 0) return Score();
  int best = INT_MIN;
  for (int s = 10; s <= 80; ++s) {
    if (board.sq[s] != kEmpty || !MakeMove(s)) continue;
    best = std::max(best, -RefMinimax(depth - 1));
    UndoMove();
  }
  if (best != INT_MIN) return best;
  MakeMove(0);
  const int v = HasMove() ? -RefMinimax(depth - 1) : -Score();
  UndoMove();
  return v;
}

// The value at the end of the principal line, from the root's side.
int LineValue(int depth) {
  int played = 0, sign = 1;
  for (int q = 1; q <= depth; ++q) {
    const int m = principal.line.moves[q];
    if (m == 0) {
      if (HasMove()) break;
      MakeMove(0);
      if (!HasMove()) {
        UndoMove();
        break;
      }
    } else if (!MakeMove(m)) {
      break;
    }
    ++played;
    sign = -sign;
  }
  const int v = sign * Score();
  while (played--) UndoMove();
  return v;
}

// Midgame levels 1 to 3 search 1, 2 and 4 plies (no iterations, no endgame stage). The node
// whose children are the leaves lists every move; nodes above it drop the moves whose
// ordering score is more than the margin (12 per disc + 500) below the best. So depth 1 is a
// plain minimax, depth 2 prunes only at the root (the chosen move's value is exact, and no
// better than the full minimax), and depth 4 prunes inside the tree, where only its own line
// can be checked.
TEST_F(Levels, FixedDepthValuesMatchAPlainMinimax) {
  std::mt19937 rng(41);
  for (int n = 0; n < 24;) {
    Start({"/C"});
    if (!RandomPosition(rng, 52 - static_cast<int>(rng() % 20)) || !HasMove()) continue;
    ++n;
    const std::string where = "discs " + std::to_string(board.discs);
    const Snapshot position = Snapshot::Take();
    ASSERT_EQ(PlanSearch(1, 0).depth, 1);
    const int move1 = Think(1);
    ASSERT_TRUE(Snapshot::Take() == position);
    EXPECT_EQ(principal.value, RefMinimax(1)) << where;
    MakeMove(move1);
    EXPECT_EQ(-Score(), principal.value) << where;
    UndoMove();

    ASSERT_EQ(PlanSearch(2, 0).depth, 2);
    const int move2 = Think(2);
    EXPECT_EQ(principal.mode, 2);
    EXPECT_LE(principal.value, RefMinimax(2)) << where;
    MakeMove(move2);
    EXPECT_EQ(-RefMinimax(1), principal.value) << where;
    UndoMove();
    EXPECT_EQ(LineValue(2), principal.value) << where;

    ASSERT_EQ(PlanSearch(3, 0).depth, 4);
    Think(3);
    EXPECT_EQ(principal.mode, 4);
    EXPECT_EQ(LineValue(4), principal.value) << where;
  }
}

// ---- Time limits ----------------------------------------------------------------------------

// Level 7 in the middle game: depth 12, iterations 4, 6, 8, 10 and the final one at 12.
// The clock jumps once the search reaches a given depth.
bool armed = false;
int jumpAtDepth = 0;
uint64_t jumpBy = 0;
uint64_t DepthClock() { return fakeNow + (armed && search.maxDepth >= jumpAtDepth ? jumpBy : 0); }

int ThinkWithJump(int level) {
  armed = true;
  const int move = Levels_Think(level);
  armed = false;
  return move;
}

TEST_F(Levels, LevelSevenStopsDeepeningAfterThirtySeconds) {
  SetClockSource(DepthClock);
  jumpAtDepth = 6;
  jumpBy = 31000;  // the depth-6 iteration runs past the soft limit
  Start({"/C", kMidgame});
  const int move = ThinkWithJump(7);
  EXPECT_TRUE(IsLegal(move));
  EXPECT_EQ(principal.mode, 6);
  EXPECT_FALSE(clockState.abort);
  EXPECT_GE(clockState.running, 31000u);
}

TEST_F(Levels, LevelSevenAbortsTheFinalIterationAfterNinetySeconds) {
  SetClockSource(DepthClock);
  jumpAtDepth = 12;
  jumpBy = 91000;  // the final iteration passes the hard limit at its first leaf
  Start({"/C", kMidgame});
  const int move = ThinkWithJump(7);
  EXPECT_TRUE(IsLegal(move));
  EXPECT_TRUE(clockState.abort);
  EXPECT_EQ(principal.mode, 10);  // the line of the last finished iteration
  // Below the limit the same search goes to depth 12.
  jumpBy = 89000;
  Start({"/C", kMidgame});
  ThinkWithJump(7);
  EXPECT_FALSE(clockState.abort);
  EXPECT_EQ(principal.mode, 12);
}

TEST_F(Levels, LevelFiveHasNoTimeLimit) {
  // An hour passes during the depth-6 iteration: level 5 still finishes its depth 8.
  SetClockSource(DepthClock);
  jumpAtDepth = 6;
  jumpBy = 3600000;
  Start({"/C", kMidgame});
  ASSERT_EQ(PlanSearch(5, 0).depth, 8);
  EXPECT_TRUE(IsLegal(ThinkWithJump(5)));
  EXPECT_FALSE(clockState.abort);
  EXPECT_EQ(principal.mode, 8);
}

// ---- Stopping a search from outside ---------------------------------------------------------

std::atomic<int> clockCalls{0};
uint64_t CountingClock() {
  ++clockCalls;
  return fakeNow;
}

TEST_F(Levels, StopRequestEndsTheSearchAndFreesEverything) {
  SetClockSource(CountingClock);
  Start({"/C", kMidgame});
  const Snapshot position = Snapshot::Take();
  clockCalls = 0;
  std::thread worker([] { Think(7); });
  while (clockCalls < 50) std::this_thread::yield();  // the search is running
  RequestAbort();
  worker.join();
  EXPECT_FALSE(TableHeld());
  EXPECT_TRUE(clockState.lock.try_lock());
  clockState.lock.unlock();
  EXPECT_TRUE(Snapshot::Take() == position);
  EXPECT_TRUE(IsLegal(chosenMove));
  ClearAbortRequest();
}

int throwAfter = 0;
uint64_t ThrowingClock() {
  if (--throwAfter == 0) throw std::runtime_error("thread stopped");
  return fakeNow;
}

TEST_F(Levels, SearchUnwoundFromOutsideLeavesTheRootAndNoLock) {
  SetClockSource(ThrowingClock);
  throwAfter = 1000000;
  Start({"/C", kMidgame});
  const Snapshot position = Snapshot::Take();
  for (int after : {1, 40, 2000}) {
    throwAfter = after;
    EXPECT_THROW(Think(5), std::runtime_error);
    EXPECT_FALSE(TableHeld());
    EXPECT_TRUE(clockState.lock.try_lock());
    clockState.lock.unlock();
    EXPECT_TRUE(Snapshot::Take() == position) << after;
  }
  throwAfter = 1000000;
  EXPECT_TRUE(IsLegal(Think(5)));
}

}  // namespace
