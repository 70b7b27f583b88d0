// Main alpha-beta search and the check-sequence searches.
#include "table/shogi/engine/shogi_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "table/shogi/engine/move_picker.h"
#include "table/shogi/engine/shogi_eval.h"

namespace shogi {
namespace {

// Scores shogi positions with side 0 maximising and side 1 minimising, through three recursive
// searches over one position that is changed in place. Search spends a fractional budget on move
// costs and ends in Leaf; at quiet middle-game nodes it first calls MateProbes. That runs
// AlphaBeta, a check search whose even plies attack and odd plies defend, or MateSearch, which
// replays moves AlphaBeta left in the table. The searches share the table, statistics and abort
// flag, and undo each made move before returning. kAborted and kTimedOut travel up as return
// values, so a result must be tested for them before it is used as a score.
constexpr int kMaxSearchPly = 28;
// AlphaBeta gives up at this ply before writing pathHashes, so the highest column it writes is 63.
constexpr int kMaxMatePly = 64;

// Only the exact values count. Search lowers less certain mates to 29999 or -29999, which fail
// this test and so are not taken as proven.
bool IsMate(int score) { return score == 30000 || score == -30000; }
bool Special(int r) { return r == kAborted || r == kTimedOut; }
int WinFor(int side) { return side == 0 ? 30000 : -30000; }
// The comparison is strict, so a later move that merely equals the bound does not replace the best
// one.
bool Improves(int side, int score, int alpha, int beta) { return side == 0 ? score > alpha : score < beta; }

}  // namespace

bool ShogiSearch::TimeUp(bool withExtra) {
  return SecondsSinceStart() > timeLimit + (withExtra ? static_cast<float>(extraSeconds) : 0.0f);
}

// Lets a node with an overspent budget go on when something forcing is happening. The rules are
// joined by ||, so at most one fires: it adds the shortfall to ext and sets budget to 0. With
// iteration 1, u is 20; a budget of -3 and ext 0 under a parent in check become 0 and 3. If no
// rule fires, the budget stays negative and Search stops at Leaf.
int ShogiSearch::Extend(ShogiPosition& p, int side, const ShogiMove* prev, int inCheck, int parentInCheck,
                        double& budget, double& ext, int& childCheck) {
  const double u = 10.0 * (iteration + 1);
  const int pr = std::min(p.progress, 180);
  // The threshold rises with progress: 20 at 0, 30 at 90, and 40 from 180 on.
  const int C = 20 * pr / 180 + 20;
  const bool moved = prev && prev->IsRealMove();
  // Each rule applies only while the budget is negative and the extension total is below its
  // limit; the conditions are evaluated lazily because some of them are costly.
  auto rule = [&](double limit, auto condition) {
    if (budget >= 0 || ext >= limit || !condition()) return false;
    ext += -budget;
    budget = 0;
    return true;
  };
  int king = FindKing(p, side);
  int t1 = -1, t2 = -1, x = 0;
  return rule(2 * u, [&] { return parentInCheck != 0; }) ||
         rule(4 * u, [&] { return inCheck != 0 && (childCheck = 1); }) ||
         rule(8 * u, [&] { return inCheck != 0; }) ||
         rule(u, [&] { return moved && prev->captured != kOff; }) ||
         rule(u, [&] { return side == engineSide; }) ||
         rule(2 * u, [&] { return moved && p.A(side, prev->to) > 0 && p.A(1 - side, prev->to) == 0; }) ||
         rule(u, [&] { return moved && p.A(side, prev->to) > 0; }) ||
         rule(2 * u, [&] { return moved && king >= 0 && Adjacent(prev->to, p.pieces[king].square); }) ||
         rule(2 * u, [&] { return KingPressure(p) != 0; }) ||
         rule(2 * u, [&] { return moved && ShogiEval::KnightFork(p, prev->piece) != 0; }) ||
         rule(2 * u, [&] { return std::fabs(ShogiEval::PromotionThreats(p) * (2.4 - 0.01 * pr)) > C; }) ||
         rule(2 * u, [&] { return ShogiEval::DropMate(p, 1 - side) != 0; }) ||
         rule(2 * u, [&] {
           // The factor falls from 2.4 to 1.8 as progress goes from 0 to 180. At progress 0, where
           // C is 20, an exchange value of 11 gives 21 and fires, while 10 gives 19 and does not.
           x = static_cast<int>(0.8 * ShogiEval::ExchangeValue(p, t1, side) * (2.4 - pr / 300.0));
           if (x > C || x < -C) return true;
           // The test against the opponent's exchange has the tighter limit u, although the
           // enclosing rule runs up to 2u.
           if (ext >= u) return false;
           int y = std::abs(static_cast<int>(0.8 * ShogiEval::ExchangeValue(p, t2, 1 - side) * (2.4 - pr / 300.0)));
           bool apart = !(t1 >= 0 && t2 >= 0 && Adjacent(p.pieces[t1].square, p.pieces[t2].square));
           return std::abs(x) + C / 2 < y && apart;
         });
}

// Runs the check search from its own ply 0, so side is the attacker. The window lies between 0 and
// side's win: anything short of a win leaves the score at 0. Elapsed time is added to
// mateProbeTime on aborted runs too.
int ShogiSearch::TimedAlphaBeta(ShogiPosition& p, int side, const ShogiMove* prev, int remaining, ShogiMove& best,
                                ShogiMove& reply) {
  ShogiClock probe;
  probe.Stamp(*clock);
  int a = side == 0 ? 0 : -30000, b = side == 0 ? 30000 : 0;
  int r = AlphaBeta(p, side, prev, a, b, remaining, 0, best, reply);
  mateProbeTime += probe.ElapsedSeconds(*clock);
  return r;
}

// Returns 1 when result is filled and the caller must return it, whether it is a mate or an abort
// code; 0 means the normal search goes on.
int ShogiSearch::MateProbes(ShogiPosition& p, int side, const ShogiMove* prev, int ply, int extended,
                            ShogiMove& best, ShogiMove& reply, int& result) {
  // Indexed by ply, so the 1 to 5 range test below must stay within this array.
  static const int thresholds[6] = {0, -50, -30, -10, 10, 30};
  bool ran = false;
  if (ply >= 1 && ply <= 5 && KingAttackEstimate(p, side) > static_cast<float>(thresholds[ply])) {
    ran = true;
    ++stats.mateProbes;
    int base = iteration <= 1 ? 3 : iteration == 2 ? 4 : iteration == 3 ? 5 : 6;
    ShogiMove pb = NoMove(), pr = NoMove();
    // Deeper nodes get shallower probes, but never below 2: in iteration 3 the base is 5, so ply 2
    // searches with 3 and ply 5 with 2.
    int r = TimedAlphaBeta(p, side, prev, std::max(2, base - ply), pb, pr);
    if (Special(r)) return result = r, 1;
    if (IsMate(r)) {
      ++stats.matesFound;
      best = reply = pb;
      return result = r, 1;
    }
  }
  if (ran) return 0;
  // The replay is tried only if no probe ran above. It follows a few stored moves and is no proof,
  // so a hit is either scored just short of mate at an extended node or confirmed by a search with
  // 3 remaining.
  int r = MateSearch(p, side, 0);
  if (!IsMate(r)) return 0;
  ++replaysFound;
  if (extended) return result = r > 0 ? 29999 : -29999, 1;
  ++stats.mateProbes;
  ShogiMove pb = NoMove(), pr = NoMove();
  int v = TimedAlphaBeta(p, side, prev, 3, pb, pr);
  if (Special(v)) return result = v, 1;
  if (IsMate(v)) {
    ++stats.matesFound;
    ++replaysVerified;
    best = reply = pb;
    return result = v, 1;
  }
  return 0;
}

int ShogiSearch::Leaf(ShogiPosition& p, int ply) {
  ++stats.leaves;
  stats.plyTotal += ply;
  stats.deepest = std::max(stats.deepest, ply);
  int score = evaluations.Evaluate(p, strategy[0], strategy[1]);
  // Makes deeper leaves slightly worse for the engine's side: at ply 7 the shift is 2, subtracted
  // when the engine is side 0 and added when it is side 1.
  int age = static_cast<int>(0.3 * ply);
  score += engineSide == 0 ? -age : age;
  if (randomiseOption && p.stage == 0) {
    int sign = Random() % 2 == 1 ? 1 : -1;
    score += sign * (Random() % 4);
  }
  return score;
}

// Returns a score held to the window: a node where nothing improves gives back side's own bound.
// On entry best carries a move hint for the picker; on a normal exit best and reply both hold the
// chosen move.
int ShogiSearch::Search(ShogiPosition& p, int side, const ShogiMove* prev, int alpha, int beta, int parentInCheck,
                        int ply, double budget, double ext, ShogiMove& best, ShogiMove& reply, int doublePass) {
  ++stats.nodes;
  reply = NoMove();
  if (TimeUp(true)) return kTimedOut;
  // The exchange consumes the request, so later nodes will not see it. The return code and the
  // aborted field carry the news from here.
  if (abortRequest.exchange(0)) {
    aborted = 1;
    return kAborted;
  }
  const int inCheck = IsAttackedAt(p, 1 - side);
  int childCheck = inCheck && budget >= 0;
  if (!inCheck && ShogiEval::DropMate(p, side)) return WinFor(side);
  if (!doublePass) Extend(p, side, prev, inCheck, parentInCheck, budget, ext, childCheck);
  const int extended = ext > 0;

  // Mode 1 is where AlphaBeta stores attacker nodes, so a mate it proved earlier ends this node at
  // once, provided the stored move converts to a move here.
  TransCell* mateCell = table.Probe(p, 1);
  ShogiMove hm;
  if (!mateCell->Empty()) {
    ++stats.tableHits;
    if (IsMate(mateCell->score) && TransTable::CellMove(p, mateCell, hm, 1) && hm.side != kOff) {
      best = reply = hm;
      return mateCell->score;
    }
  }
  TransCell* entry = table.Find(p, 0);
  const TransCell* ordering = nullptr;
  if (!entry->Empty()) {
    ++stats.tableHits;
    ordering = entry;
    // Extended nodes are stored with depth 0 and therefore serve only for ordering. The stored
    // budget is truncated: 12.7 is kept as 12, so a new visit with 12.7 does not qualify but one
    // with 12 does.
    if (entry->depth > 0 && budget <= entry->depth && TransTable::CellMove(p, entry, hm, 1) && hm.side != kOff) {
      int s = entry->score;
      // Bound 0 is exact, 2 an upper limit and 1 a lower limit. A limit that does not settle the
      // node still narrows the window.
      bool done = entry->bound == 0 || (entry->bound == 2 && s <= alpha) || (entry->bound == 1 && s >= beta);
      if (done) {
        best = reply = hm;
        return s;
      }
      if (entry->bound == 2) beta = s;
      else alpha = s;
    }
  }
  if (p.stage == 1 && !inCheck) {
    int result;
    if (MateProbes(p, side, prev, ply, extended, best, reply, result)) return result;
  }
  if (budget < 0 || ply >= kMaxSearchPly || doublePass) return Leaf(p, ply);

  if (!ordering) {
    TransCell* c = table.FindDominated(p, 0);
    if (c->Empty()) c = table.Probe(p, 1);
    if (!c->Empty()) ordering = c;
  }
  const int alpha0 = alpha, beta0 = beta;
  int nodeScore = side == 0 ? alpha : beta;
  UndoRecord u;
  SaveUndo(p, u);
  const ShogiMove replyMove = best;
  // History has rows for plies below 20; deeper nodes pass a null table and a counter of 1.
  const int hp = ply < 20 ? ply : -1;
  // The picker's plain fields are indeterminate after this allocation, so Init must run before
  // Next.
  auto picker = std::make_unique_for_overwrite<MovePicker>();
  picker->Init({&p, inCheck, side, ply, 0, budget, ext, extended, prev, ordering, &replyMove, 0, strategy[side],
                strategy[0], strategy[1], &stage12Kept[std::min(ply, kStage12Plies - 1)],
                &stage12Runs[std::min(ply, kStage12Plies - 1)], hp >= 0 ? &history[hp][0][0] : nullptr,
                hp >= 0 ? plyCounters[hp] : 1, doublePass, &cache, 0, 0});
  ShogiMove* m = picker->Next();
  // In check the picker offers only defended interpositions; a node that still has a legal move
  // is not scored as mated.
  if (!m) return inCheck && HasLegalMove(p) ? Leaf(p, ply) : nodeScore;
  ShogiMove bestMove = *m, second = NoMove(), byOrder = NoMove();
  int bestOrder = -32767;
  int childDouble = doublePass;
  ShogiMove childBest = NoMove(), childReply = NoMove();
  for (int n = 0; m; m = picker->Next(), ++n) {
    // Two such passes in a row make the child skip Extend and go straight to its static score.
    if (m->special == 1 && m->score == 32767 && prev && prev->special == 1 && prev->score == 32767) childDouble = 1;
    int made = MakeMove(p, *m, 1);
    if (made == kMakeRefused) continue;
    int score;
    if (made == 1) {
      score = WinFor(side);
    } else if (IsAttackedAt(p, 1 - side)) {
      ++stats.leaves;
      stats.plyTotal += ply + 1;
      score = WinFor(1 - side);
    } else {
      // Late, costly moves first get a window of width one. With a best cost of 4, the sixth move
      // at cost 10 qualifies at plies 1 to 6. An earlier move of that cost gets the full window,
      // but is still not final.
      bool narrow = ply >= 1 && ply <= 6 && n >= 5 && m->cost >= bestMove.cost + 6;
      bool final = !narrow && m->cost <= bestMove.cost + 5;
      int a = alpha, b = beta;
      if (narrow) {
        if (side == 0) b = alpha + 1;
        else a = beta - 1;
      }
      // childBest is not reset between siblings, so the answer found to the previous move becomes
      // the hint for this child.
      score = Search(p, 1 - side, m, a, b, childCheck, ply + 1, budget - m->cost, ext, childBest, childReply,
                     childDouble);
      // A costly move that improves is searched again at the best move's cost. With budget 30 and
      // costs 10 and 4, the child first gets 20, then 26. The lowered cost stays with the move if
      // it becomes best.
      if (!Special(score) && Improves(side, score, alpha, beta) && !final) {
        m->cost = bestMove.cost;
        score = Search(p, 1 - side, m, alpha, beta, childCheck, ply + 1, budget - m->cost, ext, childBest,
                       childReply, childDouble);
      }
      if (Special(score)) {
        UndoMove(p, u, *m);
        return score;
      }
    }
    // Mates seen from ply 3 on are always lowered by one point; ply 2 depends on level and
    // extension, ply 1 on extension, and ply 0 keeps the exact value.
    if (IsMate(score) && (ply >= 3 || (ply == 2 && (level < 7 || extended)) || (ply == 1 && extended)))
      score = score > 0 ? 29999 : -29999;
    bool cut = false;
    if (Improves(side, score, alpha, beta)) {
      (side == 0 ? alpha : beta) = score;
      nodeScore = score;
      // At the first move bestMove is already that move, so copying it would store the same move
      // twice.
      if (n > 0) second = bestMove;
      bestMove = *m;
      bestMove.score = static_cast<int16_t>(score);
      cut = alpha >= beta;
    }
    UndoMove(p, u, *m);
    // The result is held to the window: with beta 50, a score of 70 for side 0 returns 50.
    if (cut) {
      nodeScore = side == 0 ? beta : alpha;
      break;
    }
    // After a pass, the child's choice is what the opponent would do if left alone; the picker
    // receives it as the threat.
    if (m->special == 1) picker->threatMove = childReply;
    picker->bestScore = nodeScore;
    bool notMated = side == 0 ? score >= -29998 : score < 29999;
    if (m->special != 1 && m->score > bestOrder && m->score != 32767 && !SameMove(*m, bestMove) && notMated) {
      byOrder = *m;
      bestOrder = m->score;
    }
  }
  if (second.IsNone()) second = byOrder;
  TransCell record;
  // The keys are read after the last undo, so they describe this node and not a child.
  TransTable::MakeCell(record, p.hash1, p.hash2, p.mochigomaPack, nodeScore, alpha0, beta0, side, 0,
                       extended ? 0 : static_cast<int>(budget), &bestMove, &second);
  table.Store(p, record);
  if (bestMove.special != 1 && bestMove.side != kOff && ply < 20) {
    int code = bestMove.kind + 8 * bestMove.wasPromoted;
    uint16_t& h = history[ply][code][RowOf(bestMove.to) * 9 + ColOf(bestMove.to)];
    if (h < 65535) ++h;
    ++plyCounters[ply];
  }
  ++stageCounters[std::clamp(picker->stage, 0, 19)];
  best = reply = bestMove;
  return nodeScore;
}

// Looks for a forced mate by checks, with 0 meaning none found. Attacker nodes pass remaining on
// unchanged; defender nodes reduce it by the number of replies beyond the first.
int ShogiSearch::AlphaBeta(ShogiPosition& p, int side, const ShogiMove* prev, int alpha, int beta, int remaining,
                           int ply, ShogiMove& best, ShogiMove& reply) {
  ++stats.nodes;
  reply = NoMove();
  auto noMate = [&] {
    if (mateMode) {
      ++stats.leaves;
      stats.deepest = std::max(stats.deepest, ply);
      stats.plyTotal += ply;
    }
    return 0;
  };
  // The clock is read once per 2000 nodes. A limit below one second truncates to 0 and turns this
  // test off.
  if (static_cast<int>(timeLimit) != 0 && stats.nodes % 2000 == 0 && TimeUp(!mateMode)) return kTimedOut;
  if (abortRequest.exchange(0)) {
    aborted = 1;
    return kAborted;
  }
  const bool attacker = ply % 2 == 0;
  const int inCheck = IsAttackedAt(p, 1 - side);
  if (attacker && !inCheck && ShogiEval::DropMate(p, side)) return WinFor(side);
  if (ply >= kMaxMatePly) return noMate();
  const uint32_t words[4] = {p.hash1, p.hash2, p.hash3, p.mochigomaPack};
  // Steps of two compare nodes with the same side to move. A repeated position counts as no mate,
  // which also stops endless checking.
  for (int j = ply - 2; j >= 0; j -= 2)
    if (pathHashes[0][j] == words[0] && pathHashes[1][j] == words[1] && pathHashes[2][j] == words[2] &&
        pathHashes[3][j] == words[3])
      return noMate();
  for (int w = 0; w < 4; ++w) pathHashes[w][ply] = words[w];
  if (remaining <= 0) return noMate();

  const int mode = attacker ? 1 : 2;
  TransCell* cell = table.Probe(p, mode);
  ShogiMove hm;
  if (!cell->Empty()) {
    ++stats.tableHits;
    bool converts = TransTable::CellMove(p, cell, hm, 1) && hm.side != kOff;
    if (IsMate(cell->score) && converts) {
      best = reply = hm;
      return cell->score;
    }
    if (cell->depth >= remaining && converts) {
      int s = cell->score;
      bool done = cell->bound == 0 || (cell->bound == 2 && s <= alpha) || (cell->bound == 1 && s >= beta);
      if (done) {
        best = reply = hm;
        return s;
      }
      if (cell->bound == 2) beta = s;
      else alpha = s;
    }
  }
  const TransCell* entry = cell->Empty() ? nullptr : cell;
  const bool cached = entry && entry->listStart >= 0 && entry->listLength > 0;
  const int cachedStart = cached ? entry->listStart : -1, cachedLength = cached ? entry->listLength : 0;
  const int alpha0 = alpha, beta0 = beta;
  int nodeScore = side == 0 ? alpha : beta;
  UndoRecord u;
  SaveUndo(p, u);
  const ShogiMove replyMove = best;
  const int row = std::min(ply, kStage12Plies - 1);
  auto picker = std::make_unique_for_overwrite<MovePicker>();
  picker->Init({&p, inCheck, side, ply, remaining, 0, 0, 0, prev, entry, &replyMove, attacker ? 2 : 1,
                strategy[side], strategy[0], strategy[1], &stage12Kept[row], &stage12Runs[row], nullptr, 1, 0,
                &cache, cachedStart, cachedLength});
  ShogiMove* m = picker->Next();
  // The reply list holds only defended interpositions: a defender is mated only without any
  // legal move.
  if (!m) return attacker || HasLegalMove(p) ? 0 : WinFor(1 - side);
  int childRemaining = remaining;
  auto storeList = [&](TransCell& record, const MoveList& list) {
    if (cached) {
      record.listStart = cachedStart;
      record.listLength = static_cast<uint8_t>(cachedLength);
      return;
    }
    int start = -1, length = 0;
    if (cache.Append(list, start, length)) {
      record.listStart = start;
      record.listLength = static_cast<uint8_t>(length);
    }
  };
  if (!attacker) {
    // A forced single reply is free: with 4 remaining, one reply leaves 4, three leave 2, and five
    // end the node as no mate. The reply list is still stored for a later visit with more
    // remaining.
    int n = picker->stageCount;
    if (n > remaining) {
      ++stats.leaves;
      TransCell record;
      TransTable::MakeCell(record, p.hash1, p.hash2, p.mochigomaPack, 0, alpha0, beta0, side, 2, remaining, nullptr,
                           nullptr);
      storeList(record, picker->list);
      table.Store(p, record);
      return 0;
    }
    childRemaining = remaining - n + 1;
  }
  auto tried = std::make_unique<MoveList>();
  ShogiMove bestMove = *m, second = NoMove();
  ShogiMove childBest = NoMove(), childReply = NoMove();
  bool cut = false;
  for (int n = 0; m; m = picker->Next(), ++n) {
    tried->Push(*m);
    int made = MakeMove(p, *m, 0);
    if (made == kMakeRefused) continue;
    int score;
    if (made == 1) {
      score = WinFor(side);
    } else if (IsAttackedAt(p, 1 - side)) {
      ++stats.leaves;
      score = WinFor(1 - side);
    } else {
      score = AlphaBeta(p, 1 - side, m, alpha, beta, childRemaining, ply + 1, childBest, childReply);
      if (Special(score)) {
        UndoMove(p, u, *m);
        return score;
      }
      if (static_cast<int>(timeLimit) != 0 && stats.nodes % 50 == 0 && TimeUp(!mateMode)) {
        UndoMove(p, u, *m);
        return kTimedOut;
      }
    }
    m->score = static_cast<int16_t>(std::clamp(score, -30000, 30000));
    if (Improves(side, score, alpha, beta)) {
      (side == 0 ? alpha : beta) = score;
      nodeScore = score;
      if (n > 0) second = bestMove;
      bestMove = *m;
      cut = alpha >= beta;
    }
    UndoMove(p, u, *m);
    if (cut) {
      nodeScore = side == 0 ? beta : alpha;
      break;
    }
  }
  TransCell record;
  TransTable::MakeCell(record, p.hash1, p.hash2, p.mochigomaPack, nodeScore, alpha0, beta0, side, mode, remaining,
                       &bestMove, &second);
  // After a cutoff, the moves not yet tried are drained unsearched so that the stored list
  // includes them.
  if (!cached && cut && picker->PastTactical())
    for (ShogiMove* rest = picker->Next(); rest; rest = picker->Next()) tried->Push(*rest);
  storeList(record, *tried);
  table.Store(p, record);
  // Also files the result under the attacker's king-zone key, in modes 3 and 4, which is where
  // MateSearch looks.
  if (!mateMode && nodeScore != 0) {
    uint32_t w1, w2, w3;
    KingZoneKey(p, attacker ? side : 1 - side, w1, w2, w3);
    TransCell zone;
    TransTable::MakeCell(zone, w1, w2, p.mochigomaPack, nodeScore, alpha0, beta0, side, mode + 2, remaining,
                         &bestMove, nullptr);
    table.StoreAt(p, w3, zone);
  }
  bestMove.score = static_cast<int16_t>(std::clamp(nodeScore, -30000, 30000));
  if (IsMate(nodeScore)) reply = bestMove;
  best = bestMove;
  return nodeScore;
}

// Follows stored zone moves, at most two per node, and returns 0 when the trail ends. As a
// defender may have other replies, a win here is a hint for MateProbes to confirm or lower.
int ShogiSearch::MateSearch(ShogiPosition& p, int side, int ply) {
  if (ply > 20) return 0;
  const bool even = ply % 2 == 0;
  const int attacker = even ? side : 1 - side;
  uint32_t w1, w2, w3;
  KingZoneKey(p, attacker, w1, w2, w3);
  TransCell* cell = table.FindAt(p, w1, w2, w3, even ? 3 : 4);
  if (even && cell->Empty()) return 0;
  if (!even) {
    auto replies = std::make_unique<MoveList>();
    MoveGen::KingEscapes(*replies, p, side, 1);
    MoveGen::CaptureChecker(*replies, p, side, 0);
    MoveGen::InterposeMoves(*replies, p, side, 0);
    MoveGen::InterposeDrops(*replies, p, side, 0);
    MarkLegal(*replies, p);
    // This comes before the empty-cell test so that a mated defender is recognised even when
    // nothing is stored for its zone.
    if (KeepScore(*replies, 1) == 0) return HasLegalMove(p) ? 0 : WinFor(1 - side);
    if (cell->Empty()) return 0;
  }
  ShogiMove candidates[2];
  int n = 0;
  for (int which : {1, 2}) {
    ShogiMove c;
    if (!TransTable::CellMove(p, cell, c, which) || !c.IsRealMove()) continue;
    // The zone key can match a different position, so a stored attacking move must be shown to
    // give check in this one.
    if (even && !GivesCheck(c, p)) continue;
    candidates[n++] = c;
  }
  if (n == 0) return 0;
  UndoRecord u;
  SaveUndo(p, u);
  // Starts as a loss so that any better outcome replaces it: for side 0, a candidate worth 0 lifts
  // -30000 to 0.
  int result = WinFor(1 - side);
  for (int i = 0; i < n; ++i) {
    const ShogiMove& c = candidates[i];
    int made = MakeMove(p, c, 0);
    if (made == kMakeRefused) continue;
    if (made == 1) {
      UndoMove(p, u, c);
      return WinFor(side);
    }
    int v = IsAttackedAt(p, 1 - side) ? WinFor(1 - side) : MateSearch(p, 1 - side, ply + 1);
    UndoMove(p, u, c);
    if (v == WinFor(side)) return v;
    result = side == 0 ? std::max(result, v) : std::min(result, v);
  }
  return result;
}

}  // namespace shogi
