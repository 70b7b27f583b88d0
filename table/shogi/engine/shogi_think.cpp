// Think entry, root searches, level limits and the think thread's body.
#include <algorithm>
#include <cmath>
#include <memory>

#include "table/shogi/engine/move_order.h"
#include "table/shogi/engine/move_picker.h"
#include "table/shogi/engine/shogi_eval.h"
#include "table/shogi/engine/shogi_search.h"
#include "table/shogi/engine/sjis_text.h"

namespace shogi {
namespace {

// One level's iteration count and time in seconds. Zero seconds, as in the last row of both
// tables, turns off the root searches' own time checks.
struct LevelRow {
  int iterations;
  float seconds;
};
const LevelRow kNormalLimits[10] = {{1, 1.6f},  {1, 3.0f},  {2, 5.0f},  {2, 7.0f},  {3, 9.6f},
                                    {5, 11.6f}, {7, 13.6f}, {8, 15.6f}, {9, 25.6f}, {5, 0.0f}};
const LevelRow kMateLimits[10] = {{3, 0.5f},  {3, 0.6f},  {3, 0.8f},  {3, 0.8f},  {5, 0.8f},
                                  {10, 1.8f}, {13, 2.5f}, {14, 2.8f}, {15, 4.8f}, {16, 0.0f}};
// Indexed by level - 1. The mate-threat probes run only from level 6 on, so the first entry they
// use is the 4.
const int kThreatDepth[10] = {3, 3, 3, 3, 3, 4, 5, 6, 7, 6};
// Root moves kept per iteration, from 400 in the first to 80 from the seventh on. The list is
// sorted and improving moves go to the front, so the cut falls on the tail.
const int kRootCaps[7] = {400, 300, 250, 200, 150, 100, 80};

int LevelIndex(int level) { return std::clamp(level, 1, 10) - 1; }
// These codes must be caught before Improves sees a score: being far below -30000, they would look
// like a huge gain for side 1.
bool Special(int r) { return r == kAborted || r == kTimedOut; }
// Scores are counted from side 0's view, so side 0 raises alpha and side 1 lowers beta. An equal
// score does not improve, and the earlier move stays best.
bool Improves(int side, int score, int alpha, int beta) { return side == 0 ? score > alpha : score < beta; }

// An entry without games is given exactly the passing rate. 2 wins and 3 losses pass at 0.4, while
// 1 win and 2 losses fail; an unflagged entry fails whatever its rate.
bool GoodBookEntry(const BookEntry& e) {
  int total = e.wins + e.losses;
  double rate = total == 0 ? 0.4 : static_cast<double>(e.wins) / total;
  return e.flag != 0 && rate >= 0.4;
}

}  // namespace

// The clock is held by pointer and must outlive the search. Without a package no formations are
// loaded. The seed fixes the sequence that Random draws from.
ShogiSearch::ShogiSearch(ClockSource& clockSource, PackageReader* package, uint32_t seed)
    : clock(&clockSource), rng(seed) {
  strategyNames[0] = strategyNames[1] = sjis::kAnyStrategy;
  table.Create(kTransTableBytes);
  cache.Create(kMoveCacheBytes);
  book.Reserve(1u << 20);
  if (package) FormationFile::Load(formations, *package);
  SetupStandard(position);
  root = position;
}

// Each root search starts with this, so RootThink discards the result, line and counters that
// RootThink2 left. The flags set up by Think are not touched.
void ShogiSearch::ClearForThink() {
  stats = SearchStats{};
  resultMove = NoMove();
  progress = -1;
  bookText.clear();
  mateProbeTime = 0;
  resultLine.Clear();
  std::fill(&stageCounters[0], &stageCounters[0] + 20, 0);
  std::fill(stage12Kept, stage12Kept + kStage12Plies, 0);
  std::fill(stage12Runs, stage12Runs + kStage12Plies, 0);
}

ShogiMove ShogiSearch::Resignation() const {
  ShogiMove m = PassMove(engineSide);
  m.score = static_cast<int16_t>(LossScore());
  return m;
}

// Tries the book, then the check-only mate search, then the full search, and stops at the first
// that settles the move. Returns 0 with a move in resultMove, -1 for resignation or kAborted. It
// works on root and leaves position alone, because Setup compares new requests with position.
int ShogiSearch::Think() {
  aborted = 0;
  bookMoveFlag = onlyMoveFlag = mateFoundFlag = 0;
  replaysFound = replaysVerified = 0;
  previousBest = currentRootMove = NoMove();
  ShogiPosition& p = root;
  // The stage must be current before the target kings, the book and the mate search are chosen by
  // it below.
  ShogiEval::UpdateStage(p);
  auto random = [this] { return Random(); };
  strategy[0] = FormationFile::SelectFor(p, 0, formations, strategyNames[0], random);
  strategy[1] = FormationFile::SelectFor(p, 1, formations, strategyNames[1], random);
  p.targetKing[0] = p.targetKing[1] = -1;
  if (p.stage == 0) {
    if (strategy[0]) p.targetKing[0] = strategy[0]->targetKing;
    // Formation squares are stored from side 0's view; 220 - square turns the board round, so 38
    // becomes 182.
    if (strategy[1] && strategy[1]->targetKing >= 0) p.targetKing[1] = 220 - strategy[1]->targetKing;
  }
  int s0 = 0, s1 = 0;
  p.psTotal = ShogiEval::PieceSquareTotals(p, s0, s1);
  p.psSente = s0;
  p.psGote = s1;
  table.Clear();
  cache.fill = 0;
  evaluations.Clear();
  resultLine.Clear();
  expectedReply = NoMove();

  bookProbe = nullptr;
  bool useBook = bookOption && p.stage == 0;
  // One think in five skips the book when random book play is on. bookProbe then stays null, which
  // also switches off the book filters in RootThink.
  if (useBook && randomBookOption && Random() % 5 == 0) useBook = false;
  if (useBook) {
    bookProbe = book.Find(p);
    if (bookProbe && bookProbe->count > 0) {
      int good = 0;
      const BookEntry* entries = book.Entries(bookProbe);
      for (int i = 0; i < bookProbe->count; ++i) {
        ShogiMove m;
        if (entries[i].flag && OpeningBook::EntryToMove(entries[i], m, p) && IsPlayable(m, p, p.sideToMove)) ++good;
      }
      // With two or more good entries and the root option on, the choice is left to RootThink.
      // Otherwise a book move is played at once, and a pick that cannot be played falls through to
      // the searches.
      if (!(bookToRootOption && good >= 2) && PlayBookMove(bookProbe) == 0) return 0;
    }
  }
  if (p.stage == 1 && !IsAttackedAt(p, 1 - p.sideToMove)) {
    // A result of -1 only means that there was no check to try, so the full search still runs.
    // Only a proven win ends the think here.
    int r = RootThink2();
    if (r == kAborted) return r;
    if (resultMove.side != kOff && resultMove.score == WinScore()) return 0;
    table.ResetDepths();
  }
  return RootThink();
}

// The pick is tested again because it need not be one of the entries that Think counted as good.
// -1 leaves no move set, and the caller goes on searching.
int ShogiSearch::PlayBookMove(const BookNode* node) {
  stats = SearchStats{};
  progress = 100;
  resultMove = NoMove();
  previousBest = currentRootMove = NoMove();
  auto random = [this] { return Random(); };
  const BookEntry* e = randomBookOption ? book.PickRandom(node, random)
                       : randomiseOption ? book.PickPreferred(node, random)
                                         : book.PickBest(node);
  ShogiMove m;
  if (!e || !OpeningBook::EntryToMove(*e, m, root) || !IsPlayable(m, root, root.sideToMove)) return -1;
  m.score = 0;
  resultMove = m;
  bookText = sjis::kBookText;
  bookMoveFlag = 1;
  return 0;
}

// Iterative deepening over the root moves. Every move is made on root itself and must be undone on
// each way out, including aborts and timeouts. The best move moves to the front, so the next
// iteration searches it first and gets a tight window early.
int ShogiSearch::RootThink() {
  ShogiPosition& p = root;
  const int side = engineSide, opponent = 1 - side;
  mateMode = 0;
  LevelLimits::Normal(*this);
  ClearForThink();
  std::fill(&history[0][0][0], &history[0][0][0] + 20 * 16 * 81, 0);
  std::fill(plyCounters, plyCounters + 20, 0);

  auto list = std::make_unique<MoveList>();
  bool fromBook = false;
  if (bookToRootOption && bookProbe && bookProbe->count > 0) {
    const BookEntry* entries = book.Entries(bookProbe);
    for (int i = 0; i < bookProbe->count; ++i) {
      ShogiMove m;
      if (GoodBookEntry(entries[i]) && OpeningBook::EntryToMove(entries[i], m, p) && IsPlayable(m, p, side))
        list->Push(m);
    }
    if (list->count > 0) {
      fromBook = true;
      maxIterations = 4;
      timeLimit = 0.8f;
    }
  }
  if (!fromBook) MoveGen::AllMoves(*list, p, side, 1, 0);
  // Only legal moves may be played, in check or not.
  MarkLegal(*list, p);
  KeepScore(*list, 1);
  ThreatRecord threat;
  ShogiEval::OpponentThreat(threat, p);
  MoveListOps::ScoreForSearch(*list, p, nullptr, nullptr, nullptr, strategy[side], &threat, nullptr, 1);
  MoveListOps::AddEvalGain(*list, p, strategy[0], strategy[1]);
  MoveListOps::SortByScore(*list, 0);
  // The cost is taken off the iteration's budget, so a lower cost means a deeper look: in
  // iteration 3 the budget of 70 leaves 20 for an ordinary move and 50 for a book or best move at
  // cost 20.
  for (int i = 0; i < list->count; ++i) (*list)[i].cost = 50;
  bool bookMarks = false;
  if (bookOption && p.stage == 0 && !fromBook) {
    auto bookMoves = std::make_unique<MoveList>();
    book.Collect(*bookMoves, p, side);
    for (int i = 0; i < bookMoves->count; ++i) {
      int at = MoveListOps::IndexOf(*list, (*bookMoves)[i]);
      if (at < 0) continue;
      (*list)[at].flag = 1;
      (*list)[at].cost = 20;
      bookMarks = true;
    }
  }
  if (list->count == 0) {
    resultMove = Resignation();
    progress = 100;
    return -1;
  }
  if (list->count == 1) {
    resultMove = (*list)[0];
    resultMove.score = 0;
    onlyMoveFlag = 1;
    progress = 100;
    return 0;
  }
  // Entries with a zero flag are moves to avoid. Having fewer entries than moves means one removal
  // per entry still leaves a move for the line below.
  if (bookProbe && bookProbe->count < list->count) {
    const BookEntry* entries = book.Entries(bookProbe);
    for (int i = 0; i < bookProbe->count; ++i) {
      ShogiMove m;
      if (entries[i].flag == 0 && OpeningBook::EntryToMove(entries[i], m, p)) MoveListOps::Remove(*list, m);
    }
  }
  ShogiMove bestMove = (*list)[0];
  int bestScore = 0;
  int handEntries = 0;
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 8; ++k) handEntries += p.hands[s][k] != 0;
  const int threatDepth = kThreatDepth[LevelIndex(level)];
  const int oa = opponent == 0 ? 0 : -30000, ob = opponent == 0 ? 30000 : 0;
  bool mateThreat = false;
  // One saved record serves all root moves, since each is undone back to this same position.
  UndoRecord u;
  SaveUndo(p, u);
  auto probeClock = [&](auto&& fn) {
    ShogiClock c;
    c.Stamp(*clock);
    int r = fn();
    mateProbeTime += c.ElapsedSeconds(*clock);
    return r;
  };
  // Passes and lets the opponent search for a mate. If one is found, the side faces a threat, and
  // later each improving move must prove that it stops it.
  if (level >= 6 && p.stage == 1 && !IsAttackedAt(p, opponent)) {
    ShogiMove pass = PassMove(side);
    MakeMove(p, pass, 1);
    ShogiMove tb = NoMove(), tr = NoMove();
    int r = probeClock([&] { return AlphaBeta(p, opponent, nullptr, oa, ob, threatDepth, 0, tb, tr); });
    UndoMove(p, u, pass);
    if (r == kAborted) return r;
    mateThreat = r == (opponent == 0 ? 30000 : -30000);
  }
  ShogiMove childBest = NoMove(), childReply = NoMove();
  for (iteration = 1; iteration <= maxIterations; ++iteration) {
    progress = 0;
    MoveListOps::FlaggedFirst(*list);
    // Moves marked -30000 in an earlier iteration, as lost or as failing to stop the threat, are
    // dropped here. If none is left, the engine resigns.
    MoveListOps::RemoveScore(*list, -30000);
    if (list->count == 0) {
      resultMove = Resignation();
      progress = 100;
      return -1;
    }
    list->count = std::min(list->count, kRootCaps[std::min(iteration, 7) - 1]);
    // Gives 30, 50, 70, 90, then 100, 110 and so on. With no pieces in either hand there are no
    // drops to consider, and the budget grows by 30 percent: 50 becomes 65.
    double budget = iteration <= 4 ? 10 + 20 * iteration : 100 + 10 * (iteration - 5);
    if (handEntries == 0) budget *= 1.3;
    else if (handEntries == 1) budget *= 1.1;
    int alpha = -30000, beta = 30000;
    int iterBest = LossScore();
    bool timedOut = false;
    for (int i = 0; i < list->count; ++i) {
      ShogiMove& m = (*list)[i];
      if (!repetitionMove.IsNone() && SameMove(m, repetitionMove)) continue;
      if (PawnDropMates(m, p)) continue;
      previousBest = bestMove;
      currentRootMove = m;
      int made = MakeMove(p, m, 1);
      if (made == kMakeRefused) continue;
      if (made == 1) {
        resultMove = m;
        resultMove.score = static_cast<int16_t>(WinScore());
        progress = 100;
        UndoMove(p, u, m);
        return 0;
      }
      int score;
      // The move left the mover's own king attacked, so it counts as lost without a search.
      if (IsAttackedAt(p, opponent)) {
        ++stats.leaves;
        score = LossScore();
      } else {
        score = Search(p, opponent, &m, alpha, beta, 0, 1, budget - m.cost, 0, childBest, childReply, 0);
        // A costly move that improves is searched again at cost 20, so that it replaces the best
        // move only on the strength of the deeper result.
        if (!Special(score) && iteration >= 3 && m.cost > 20 && Improves(side, score, alpha, beta)) {
          m.cost = 20;
          score = Search(p, opponent, &m, alpha, beta, 0, 1, budget - 20, 0, childBest, childReply, 0);
        }
        if (score == kAborted) {
          UndoMove(p, u, m);
          return kAborted;
        }
        if (score == kTimedOut) {
          stats.timedOut = 1;
          // Nothing was finished in this iteration, so the first move's score from its last
          // completed search stands in.
          if (i == 0) iterBest = m.score2;
          UndoMove(p, u, m);
          timedOut = true;
          break;
        }
      }
      m.score2 = static_cast<int16_t>(score);
      // The marker goes into score, which steers removal, while score2 keeps the search result. It
      // is -30000 for either side, unlike LossScore.
      if (score == LossScore()) m.score = -30000;
      bool refuted = false;
      // The probe runs while the move is still on the board. spare records that it was done, so
      // each move is probed at most once in the think.
      if (Improves(side, score, alpha, beta) && mateThreat && m.spare == 0) {
        m.spare = 1;
        ShogiMove tb = NoMove(), tr = NoMove();
        int r = probeClock([&] { return AlphaBeta(p, opponent, &m, oa, ob, threatDepth, 0, tb, tr); });
        if (r == kAborted) {
          UndoMove(p, u, m);
          return kAborted;
        }
        if (r == (opponent == 0 ? 30000 : -30000)) {
          m.score = -30000;
          refuted = true;
        }
      }
      UndoMove(p, u, m);
      if (!refuted && Improves(side, score, alpha, beta)) {
        (side == 0 ? alpha : beta) = score;
        bestMove = m;
        bestScore = iterBest = score;
        if (iteration >= 3) m.cost = 20;
        MoveListOps::MoveToFront(*list, i);
      }
      progress = 100 * (i + 1) / list->count;
      // The cast makes a limit below one second, such as the 0.8 used for book moves, count as
      // none in this check. The clock runs from the start of the think, so time spent in the mate
      // search counts as well.
      if (static_cast<int>(timeLimit) != 0 && !m.flag && SecondsSinceStart() > timeLimit + extraSeconds &&
          iteration >= 3) {
        stats.timedOut = 1;
        timedOut = true;
        break;
      }
    }
    if (timedOut && bestMove.side != kOff && iterBest != LossScore()) bestScore = iterBest;
    BuildLine(p, resultLine, bestMove, 0);
    if ((bestScore == WinScore() && iteration >= 6) || timedOut) break;
    float allowance = timeLimit + static_cast<float>(extraSeconds);
    // When the last planned iteration ends with over half the time left, another is added, up to
    // ten in all.
    if (iteration < 10 && iteration == maxIterations && SecondsSinceStart() < allowance / 2) ++maxIterations;
    (*list)[0].cost = 20;
    // An iteration begun after 60 percent of the time is unlikely to finish: with 25.6 seconds,
    // none starts after about 15.4.
    if (timeLimit != 0 && iteration < maxIterations && SecondsSinceStart() > 0.6f * allowance && iteration >= 2) {
      stats.timedOut = 1;
      break;
    }
  }
  // Prefers the first book-marked move in the list if it is less than 4 points worse than the
  // best. For side 0 with a best score of 50, a book move at 47 is taken and one at 46 is not.
  if (bookMarks) {
    for (int i = 0; i < list->count; ++i) {
      if (!(*list)[i].flag) continue;
      int bookScore = (*list)[i].score2;
      bool close = side == 0 ? bestScore < bookScore + 4 : bestScore > bookScore - 4;
      if (i != 0 && close) {
        bestMove = (*list)[i];
        bestScore = bookScore;
        MoveListOps::MoveToFront(*list, i);
        BuildLine(p, resultLine, bestMove, 0);
      }
      break;
    }
  }
  // Below level 6 a full win or loss score from the search is reported one point short, so 30000
  // marks a win there only when the game-ending move itself was found.
  if (level < 6 && (bestScore == 30000 || bestScore == -30000)) bestScore = bestScore > 0 ? 29999 : -29999;
  progress = 100;
  resultMove = bestMove;
  resultMove.score = static_cast<int16_t>(bestScore);
  ExpectedReply(expectedReply, resultMove);
  // A stop request that came too late to interrupt the search is consumed here and still voids the
  // result.
  if (abortRequest.exchange(0)) {
    aborted = 1;
    return kAborted;
  }
  return 0;
}

// Searches only checking moves, one ply deeper per iteration, and stops at the first forced win.
// Returns -1 when there is no check; otherwise 0 even if no win was found, so the caller must look
// at the score.
int ShogiSearch::RootThink2() {
  ShogiPosition& p = root;
  const int side = engineSide, opponent = 1 - side;
  mateMode = 1;
  LevelLimits::Mate(*this);
  ClearForThink();
  auto list = std::make_unique<MoveList>();
  MoveGen::AllMoves(*list, p, side, 1, 0);
  MarkLegal(*list, p);
  KeepScore(*list, 1);
  for (int i = 0; i < list->count; ++i) {
    if ((*list)[i].captured != kOff && (*list)[i].capturedKind == kKing) {
      resultMove = (*list)[i];
      resultMove.score = static_cast<int16_t>(WinScore());
      progress = 100;
      resultLine.Push(resultMove);
      return 0;
    }
  }
  MoveListOps::MarkChecks(*list, p);
  if (KeepScore(*list, 1) == 0) return -1;
  ThreatRecord threat;
  ShogiEval::OpponentThreat(threat, p);
  MoveListOps::ScoreForSearch(*list, p, nullptr, nullptr, nullptr, strategy[side], &threat, nullptr, 1);
  MoveListOps::SortByScore(*list, 0);
  ShogiMove bestMove = (*list)[0];
  int bestScore = 0;
  // The root position takes ply 0 of the path record, one array for each part of its key.
  pathHashes[0][0] = p.hash1;
  pathHashes[1][0] = p.hash2;
  pathHashes[2][0] = p.hash3;
  pathHashes[3][0] = p.mochigomaPack;
  UndoRecord u;
  SaveUndo(p, u);
  auto line = std::make_unique<MoveList>();
  ShogiMove childBest = NoMove(), childReply = NoMove();
  bool stop = false;
  for (iteration = 1; iteration <= maxIterations && !stop; ++iteration) {
    progress = 0;
    // The window covers only the mover's winning half, so a line that is merely level cannot
    // become best and bestScore stays 0.
    int alpha = side == 0 ? 0 : -30000, beta = side == 0 ? 30000 : 0;
    for (int i = 0; i < list->count && !stop; ++i) {
      ShogiMove& m = (*list)[i];
      if (!repetitionMove.IsNone() && SameMove(m, repetitionMove)) continue;
      currentRootMove = m;
      int made = MakeMove(p, m, 0);
      if (made == kMakeRefused) continue;
      if (made == 1) {
        resultMove = m;
        resultMove.score = static_cast<int16_t>(WinScore());
        UndoMove(p, u, m);
        progress = 100;
        return 0;
      }
      int score;
      if (IsAttackedAt(p, opponent)) {
        ++stats.leaves;
        score = LossScore();
      } else {
        score = AlphaBeta(p, opponent, &m, alpha, beta, iteration + 1, 1, childBest, childReply);
      }
      UndoMove(p, u, m);
      if (score == kAborted) return kAborted;
      if (score == kTimedOut) {
        stats.timedOut = 1;
        stop = true;
        break;
      }
      if (Improves(side, score, alpha, beta)) {
        (side == 0 ? alpha : beta) = score;
        bestMove = m;
        bestScore = score;
        MoveListOps::MoveToFront(*list, i);
        if (score == WinScore()) stop = true;
      }
      progress = 100 * (i + 1) / list->count;
      if (static_cast<int>(timeLimit) != 0 && SecondsSinceStart() > timeLimit) {
        stats.timedOut = 1;
        stop = true;
      }
    }
    BuildLine(p, *line, bestMove, 1);
  }
  resultMove = bestMove;
  resultMove.score = static_cast<int16_t>(bestScore);
  MoveListOps::Append(resultLine, *line);
  if (bestScore == WinScore()) mateFoundFlag = 1;
  if (abortRequest.exchange(0)) {
    aborted = 1;
    return kAborted;
  }
  return 0;
}

// Starts with the given move and follows the table's stored moves on a copy, so the caller's
// position is untouched. It ends when a position recurs, since table moves may form a loop, or
// when no usable entry is found.
void ShogiSearch::BuildLine(const ShogiPosition& p, MoveList& line, const ShogiMove& first, int checkEntries) {
  line.Clear();
  if (!first.IsRealMove()) return;
  line.Push(first);
  auto copy = std::make_unique<ShogiPosition>(p);
  PositionKey seen[kMoveListCapacity];
  int nSeen = 0;
  seen[nSeen++] = GetKey(*copy);
  // The last pass writes seen[599], so this limit must not exceed kMoveListCapacity.
  while (line.count < 600) {
    if (MakeMove(*copy, line[line.count - 1], 0) != 0) return;
    PositionKey k = GetKey(*copy);
    for (int i = 0; i < nSeen; ++i)
      if (seen[i].side == k.side && seen[i].hash1 == k.hash1 && seen[i].hash2 == k.hash2 && seen[i].pack == k.pack)
        return;
    seen[nSeen++] = k;
    // After the first move the count is 1 and the opponent is to move, which probes with 2; after
    // the reply it is 2 and probes with 1.
    TransCell* c = checkEntries ? table.Probe(*copy, line.count % 2 == 0 ? 1 : 2) : table.Find(*copy, 0);
    ShogiMove m;
    if (c->Empty() || !TransTable::CellMove(*copy, c, m, 1) || m.side == kOff) return;
    line.Push(m);
  }
}

void ShogiSearch::ExpectedReply(ShogiMove& reply, const ShogiMove& move) {
  reply = NoMove();
  if (!move.IsRealMove()) return;
  auto copy = std::make_unique<ShogiPosition>(root);
  if (MakeMove(*copy, move, 0) != 0) return;
  TransCell* c = table.Find(*copy, 0);
  ShogiMove m;
  if (!c->Empty() && TransTable::CellMove(*copy, c, m, 1)) reply = m;
}

// Prepares the record for a think but does not run it. A background think on the same position is
// reused, whether still running or finished; any other running think is stopped and joined first.
void ShogiSearch::Setup(int mode, const ShogiPosition& p, int side, int lvl, int bookOpt, int bookToRoot,
                        int randomise, const ShogiMove* repetition, int clockSeconds, int background,
                        const ShogiMove* hint) {
  hintGiven = hint ? 1 : 0;
  hintMove = hint ? *hint : NoMove();
  extraSeconds = background ? 120 : 0;
  // Compares with position and not root, because a running search makes its moves on root.
  auto same = [&] {
    return p.sideToMove == position.sideToMove && p.hash1 == position.hash1 && p.hash2 == position.hash2 &&
           p.hash3 == position.hash3 && p.mochigomaPack == position.mochigomaPack;
  };
  if (thinking) {
    if (backgroundFlag && same()) {
      backgroundFlag = 0;
      if (sink) sink->OnThinkResult(resultCode);
      return;
    }
    Stop();
    // The old think must be over before its record is overwritten.
    if (joinThread) joinThread();
    abortRequest = 0;
    runState = 0;
    backgroundFlag = 0;
  } else if (backgroundFlag) {
    // The finished background result already answers this request, so it is kept and no new think
    // is set up.
    backgroundFlag = 0;
    if (same()) return;
  }
  position = p;
  root = p;
  root.journalTop = 0;
  engineSide = side;
  level = lvl;
  bookOption = static_cast<uint8_t>(bookOpt);
  bookToRootOption = static_cast<uint8_t>(bookToRoot);
  randomiseOption = static_cast<uint8_t>(randomise);
  repetitionMove = repetition ? *repetition : NoMove();
  thinkMode = mode;
  engineClock = clockSeconds;
  backgroundFlag = background;
  // Set before the thread starts, so that a Stop arriving in between already finds a think to
  // cancel.
  thinking = 1;
  runState = 1;
}

void ShogiSearch::Stop() {
  if (!thinking) return;
  // Only a running think is asked to stop; one that is handing its result over finishes.
  int running = 1;
  if (runState.compare_exchange_strong(running, 2)) abortRequest = 1;
}

namespace ThinkThread {

// Setup must have filled the record first. The result is handed to the sink only if no stop came
// in; thinkDone is set last, after the state is back to idle.
void Run(ShogiSearch& s) {
  s.thinking = 1;
  ++s.thinkCount;
  s.thinkStart.Stamp(*s.clock);
  int r = s.Think();
  s.resultCode = r;
  s.elapsed = s.thinkStart.ElapsedSeconds(*s.clock);
  if (s.backgroundFlag) s.thinking = 0;
  int running = 1;
  // Stop and this line both try to leave state 1, and only one can succeed: either the stop wins
  // and the result is voided, or the hand-over wins and a later stop has no effect.
  bool handOver = s.runState.compare_exchange_strong(running, 3);
  if (!handOver || s.aborted || s.abortRequest.exchange(0)) {
    s.aborted = 1;
    r = kAborted;
    s.resultCode = r;
    handOver = false;
  }
  // A background result stays in the record for Setup to find. Otherwise a resignation, -1, or a
  // real move is passed on.
  if (handOver && !s.backgroundFlag && (r == -1 || (r == 0 && s.resultMove.side != kOff)) && s.sink)
    s.sink->OnThinkResult(r);
  s.runState = 0;
  s.abortRequest = 0;
  s.thinking = 0;
  s.thinkDone = 1;
}

}  // namespace ThinkThread

namespace LevelLimits {

// Only level 9 adapts to stage, progress and clock. At stage 0 with the clock at 1330, it gets 9 -
// 2 = 7 iterations and 25.6 - 5 - 15 = 5.6 seconds.
void Normal(ShogiSearch& s) {
  const LevelRow& row = kNormalLimits[LevelIndex(s.level)];
  int it = row.iterations;
  float sec = row.seconds;
  const int S = s.root.stage, P = s.root.progress, C = s.engineClock;
  if (s.level == 5 && S == 0 && s.bookOption) sec += 2;
  if (s.level == 9) {
    if (S == 0) sec -= 5;
    if (P > 240 && C < 600) sec += 20;
    else if (P > 180 && C < 600) sec += 10;
    else if (S == 0 && P > 40 && C < 180) sec += 5;
    // Tested from the highest threshold down, so only one cut applies. The top two replace the
    // seconds outright instead of subtracting.
    if (C >= 1440) it -= 3, sec = 2.6f;
    else if (C >= 1380) it -= 2, sec = 4.6f;
    else if (C >= 1320) it -= 2, sec -= 15;
    else if (C >= 1260) it -= 1, sec -= 10;
    else if (C >= 1200) it -= 1, sec -= 5;
  }
  s.maxIterations = it;
  s.timeLimit = sec;
}

// Unlike Normal, the clock steps replace both limits. Below 1200, level 9 keeps its row of 15
// iterations and 4.8 seconds.
void Mate(ShogiSearch& s) {
  const LevelRow& row = kMateLimits[LevelIndex(s.level)];
  s.maxIterations = row.iterations;
  s.timeLimit = row.seconds;
  if (s.level != 9) return;
  const int C = s.engineClock;
  if (C >= 1440) s.maxIterations = 6, s.timeLimit = 0.6f;
  else if (C >= 1380) s.maxIterations = 8, s.timeLimit = 0.8f;
  else if (C >= 1320) s.maxIterations = 10, s.timeLimit = 1.8f;
  else if (C >= 1260) s.maxIterations = 12, s.timeLimit = 2.8f;
  else if (C >= 1200) s.maxIterations = 13, s.timeLimit = 3.8f;
}

}  // namespace LevelLimits
}  // namespace shogi
