/*
 * Supplies a search node's moves in stages, so later generators run only when the caller still
 * asks for moves. Init takes the node's data and the kind of search; Next then serves either a
 * ready list (defender replies or a restored cache) or the current stage, calling AdvanceMain or
 * AdvanceCheck to refill when it runs out. The MoveListOps helpers score, sort and cut each fill,
 * using the score field both as a rank and as a temporary mark. All stages share one list, so a
 * refill overwrites the last one, while the tried set lives on and stops repeats between stages.
 */
#include "table/shogi/engine/move_picker.h"

#include <algorithm>

#include "table/shogi/engine/shogi_eval.h"

namespace shogi {
namespace {

// Fewest moves stage 12 keeps whatever their score: 0 at ply 0, then 20, 15 and 10, and 5 from ply
// 4 on or for a negative ply.
int StageMinimum(int ply) {
  static const int table[4] = {0, 20, 15, 10};
  return ply >= 0 && ply < 4 ? table[ply] : 5;
}

ShogiMove PassRecord(int side) {
  ShogiMove m = PassMove(side);
  m.cost = 60;
  return m;
}

}  // namespace

namespace MoveListOps {

// Moves already handed out get the mark -30001 instead of a real score and are then dropped, so
// the caller's sort and cut see only new moves.
void ScoreForSearch(MoveList& list, ShogiPosition& p, const TriedSet* tried, const ShogiMove* previous,
                    const ShogiMove* threat, const Formation* strategy, const ThreatRecord* tr,
                    const uint16_t* history, int normaliser) {
  for (int i = 0; i < list.count; ++i) {
    if (tried && tried->Contains(list[i])) list[i].score = -30001;
    else ShogiSearchOrder::OrderMoves(list[i], p, previous, threat, strategy, tr, history, normaliser);
  }
  if (tried) RemoveScore(list, -30001);
}

void ScoreForChecks(MoveList& list, ShogiPosition& p, const TriedSet* tried) {
  for (int i = 0; i < list.count; ++i) {
    if (tried && tried->Contains(list[i])) list[i].score = -30001;
    else ShogiSearchOrder::CheckMoveScore(list[i], p);
  }
  if (tried) RemoveScore(list, -30001);
}

void ScoreForEvasions(MoveList& list, ShogiPosition& p, const TriedSet* tried, const ShogiMove* previous,
                      const ShogiMove* hash, const ShogiMove* reply) {
  for (int i = 0; i < list.count; ++i) {
    ShogiMove& m = list[i];
    if (tried && tried->Contains(m)) m.score = -30001;
    else if (m.from == kOff) ShogiSearchOrder::InterposeScore(m, p, hash, reply);
    else ShogiSearchOrder::EvasionScore(m, p, previous, hash, reply);
  }
  // Runs even without a tried set, so a move that a scorer itself left at -30001 is dropped too.
  RemoveScore(list, -30001);
}

// Overwrites the scores with 1 or 0 for KeepScore to filter on, so it has to run before any real
// scoring.
void MarkChecks(MoveList& list, ShogiPosition& p) {
  for (int i = 0; i < list.count; ++i) list[i].score = GivesCheck(list[i], p) ? 1 : 0;
}

void RemoveScore(MoveList& list, int value) {
  int n = 0;
  for (int i = 0; i < list.count; ++i)
    if (list[i].score != value) list[n++] = list[i];
  list.count = n;
}

// One step of a selection sort: brings the best of the moves from i onward to i. The swap can
// reorder equal scores, so the sort is not stable.
static void PlaceBest(MoveList& list, int i) {
  int best = i;
  for (int j = i + 1; j < list.count; ++j)
    if (list[j].score > list[best].score) best = j;
  std::swap(list[i], list[best]);
}

// With n of 0 or beyond the list it sorts everything; otherwise only the first n places are
// settled and the rest stay unsorted.
int SortByScore(MoveList& list, int n) {
  if (n == 0 || n > list.count) n = list.count;
  for (int i = 0; i < n; ++i) PlaceBest(list, i);
  return n;
}

// Sorts only as far as the cut. A move below threshold ends the list once minimum moves are kept,
// unless it ties with the move before it. With threshold 0, minimum 2 and scores 5, -3, -3, -7,
// the second -3 stays as a tie and -7 cuts the list to three. With minimum 0 even the first move
// can go, leaving the list empty.
int SortAndCut(MoveList& list, int threshold, int minimum) {
  int previous = 30001;
  for (int i = 0; i < list.count; ++i) {
    PlaceBest(list, i);
    int score = list[i].score;
    if (i + 1 > minimum && score != previous && score < threshold) {
      list.count = i;
      return i;
    }
    previous = score;
  }
  return list.count;
}

// Better moves cost less: score 0 costs 60, 35 costs 45, and 60 or more costs 20. A pass costs 60
// whatever its score.
void SetCosts(MoveList& list) {
  for (int i = 0; i < list.count; ++i) {
    ShogiMove& m = list[i];
    m.cost = static_cast<uint8_t>(m.special == 1 ? 60 : std::clamp(80 - m.score, 20, 60));
  }
}

// Adds to each score what the move changes in the static evaluation. Evaluate counts in favour of
// side 0, so the difference is turned round for side 1.
void AddEvalGain(MoveList& list, ShogiPosition& p, const Formation* s0, const Formation* s1) {
  const int e0 = ShogiEval::Evaluate(p, s0, s1, 0);
  const int side = p.sideToMove;
  UndoRecord u;
  // One record serves every move, because each is undone before the next is made.
  SaveUndo(p, u);
  for (int i = 0; i < list.count; ++i) {
    // A refused move keeps its old score and must not reach UndoMove.
    if (MakeMove(p, list[i], 1) == kMakeRefused) continue;
    int e1 = ShogiEval::Evaluate(p, s0, s1, 0);
    UndoMove(p, u, list[i]);
    int gain = side == 0 ? e1 - e0 : e0 - e1;
    // The sum is clamped as an int before narrowing, so it cannot wrap in 16 bits.
    list[i].score = static_cast<int16_t>(std::clamp(list[i].score + gain, -30000, 30000));
  }
}

void Remove(MoveList& list, const ShogiMove& m) {
  int i = IndexOf(list, m);
  if (i < 0) return;
  for (int j = i + 1; j < list.count; ++j) list[j - 1] = list[j];
  --list.count;
}

int IndexOf(const MoveList& list, const ShogiMove& m) {
  for (int i = 0; i < list.count; ++i)
    if (SameMove(list[i], m)) return i;
  return -1;
}

int Lacks(const MoveList& list, const ShogiMove& m) { return IndexOf(list, m) < 0 ? 1 : 0; }

// The moves in front shift back one place and keep their order; index 0 or one outside the list
// changes nothing.
void MoveToFront(MoveList& list, int index) {
  if (index <= 0 || index >= list.count) return;
  ShogiMove m = list[index];
  for (int j = index; j > 0; --j) list[j] = list[j - 1];
  list[0] = m;
}

void FlaggedFirst(MoveList& list) {
  std::stable_partition(list.moves, list.moves + list.count, [](const ShogiMove& m) { return m.flag != 0; });
}

void Append(MoveList& list, const MoveList& other) {
  if (other.count == 0 || list.count + other.count >= kMoveListCapacity) return;
  for (int i = 0; i < other.count; ++i) list.Push(other[i]);
}

// A promote of -1 matches either form. The result points into the list, so it goes stale when the
// list is changed.
const ShogiMove* Find(const MoveList& list, int piece, int destination, int promote) {
  for (int i = 0; i < list.count; ++i) {
    const ShogiMove& m = list[i];
    if (m.piece == piece && m.to == destination && (promote == -1 || m.promote == promote)) return &m;
  }
  return nullptr;
}

}  // namespace MoveListOps

using namespace MoveListOps;

void MovePicker::Init(const Setup& s) {
  list.Clear();
  tried.Clear();
  threat = ThreatRecord{};
  threatMove = NoMove();
  position = s.position;
  inCheck = static_cast<uint8_t>(s.inCheck);
  side = s.side;
  ply = s.ply;
  remaining = s.remaining;
  budget = s.budget;
  extensionTotal = s.extensionTotal;
  extended = s.extended;
  previous = s.previous;
  hashEntry = s.hashEntry;
  reply = s.reply;
  kind = s.kind;
  strategy = s.sideStrategy;
  strategy0 = s.strategy0;
  strategy1 = s.strategy1;
  counterA = s.counterA;
  counterB = s.counterB;
  historyRow = s.history;
  // Zero is replaced by 1 before it reaches the scoring.
  normaliser = s.normaliser == 0 ? 1 : s.normaliser;
  doublePass = static_cast<uint8_t>(s.doublePass);
  cache = s.cache;
  cachedIndex = s.cachedIndex;
  cachedCount = s.cachedCount;
  stage = index = -1;
  stageCount = returned = threshold = 0;
  mateThreat = 0;
  bestScore = 0;
  cachedList = 0;
  if (kind == 0) {
    // A larger budget lowers the bar and keeps more moves: budget 60 with extensionTotal 20 gives
    // 20 - 50 / 2 = -5, and position stage 0 takes that to -25. In check the bar drops to -30000.
    threshold = static_cast<int>(20 - (budget - 0.5 * extensionTotal) / 2);
    if (position->stage == 0) threshold -= 20;
    else if (position->stage == 2) threshold -= 10;
    if (inCheck) threshold = -30000;
    return;
  }
  threshold = -30000;
  // Only kinds 1 and 2 get here, as the main search has returned above. A restored list is served
  // as it stands, without generation or scoring.
  if (cachedCount > 0 && cache && cache->Restore(list, *position, cachedIndex, cachedCount)) {
    cachedList = 1;
    stage = 0;
    stageCount = list.count;
    index = 0;
    return;
  }
  if (kind == 1) {
    // Has to follow the resets above, since it sets stageCount and index itself. Kind 2 builds
    // nothing yet: its stage of -1 makes the first Next fetch stage 0.
    BuildEvasionList();
    stage = 0;
  }
}

ShogiMove* MovePicker::Next() {
  ShogiMove* m = (cachedList || kind == 1) ? NextListed() : NextStaged();
  if (m) ++returned;
  return m;
}

bool MovePicker::PastTactical() const {
  if (kind == 1) return true;
  return kind == 0 ? stage >= 10 : stage >= 2;
}

ShogiMove* MovePicker::NextListed() {
  while (index >= 0 && index < stageCount) {
    int i = index++;
    if (i >= list.count) continue;
    list[i].stage = static_cast<uint8_t>(stage);
    return &list[i];
  }
  return nullptr;
}

ShogiMove* MovePicker::NextStaged() {
  for (;;) {
    while (index < 0 || index >= stageCount) {
      if (!(kind == 0 ? AdvanceMain() : AdvanceCheck())) return nullptr;
    }
    int i = index++;
    if (i >= list.count) continue;
    ShogiMove& m = list[i];
    m.stage = static_cast<uint8_t>(stage);
    // The hash move and the reply come in without a check test, so it is made here; stage 2 has
    // already been reduced to checks.
    if (kind == 2 && stage <= 1 && !GivesCheck(m, *position)) continue;
    // Add fails for a move handed out in an earlier stage, and the loop goes on to the next one.
    if (tried.Add(m)) return &m;
  }
}

// Scoring comes first because it removes the tried moves, so minimum counts new moves only. Costs
// come last, from the final scores of the moves that survive.
void MovePicker::Finish(bool cut, int minimum) {
  ScoreForSearch(list, *position, &tried, previous, &threatMove, strategy, &threat, historyRow, normaliser);
  if (cut) SortAndCut(list, threshold, minimum);
  else SortByScore(list, 0);
  SetCosts(list);
}

int MovePicker::HashMoveStage() {
  list.Clear();
  ShogiMove m;
  if (!hashEntry || !TransTable::CellMove(*position, hashEntry, m, 1) || m.side == kOff) return 0;
  m.score = 32767;
  if (inCheck) {
    // In check, taking the piece that just moved costs 10 if A(1 - side, m.to) is 0; other hash
    // moves in check cost 15. Out of check a checking move costs 15 and the rest 20.
    bool recapture = m.from != kOff && previous && previous->IsRealMove() && m.captured == previous->piece &&
                     position->A(1 - side, m.to) == 0;
    m.cost = recapture ? 10 : 15;
  } else {
    m.cost = GivesCheck(m, *position) ? 15 : 20;
  }
  list.Push(m);
  return 1;
}

int MovePicker::ReplyStage() {
  list.Clear();
  if (!reply || reply->side == kOff) return 0;
  if (reply->special == 1) {
    list.Push(PassRecord(side));
    return 1;
  }
  // Works on a copy because IsPlayable may fill in the capture, and the caller's reply is const.
  ShogiMove m = *reply;
  if (!IsPlayable(m, *position, side)) return 0;
  list.Push(m);
  if (inCheck) {
    MarkLegal(list, *position);
    if (KeepScore(list, 1) == 0) return 0;
  }
  Finish(false);
  return list.count;
}

// Steps through the stages until one yields moves; a stage that does not apply leaves stageCount
// at 0 and the loop moves on. In check, stages 5 to 12 are skipped and 4 and 13 to 15 supply the
// evasions. Stage 16 is final, so later calls keep returning false.
bool MovePicker::AdvanceMain() {
  ShogiPosition& p = *position;
  for (;;) {
    if (stage >= 16) {
      stageCount = 0;
      return false;
    }
    ++stage;
    index = 0;
    stageCount = 0;
    switch (stage) {
      case 0: stageCount = HashMoveStage(); break;
      case 1: {
        // The threat record is needed by the scoring from here on. A node that finishes on its
        // hash move never computes it.
        ShogiEval::OpponentThreat(threat, p);
        list.Clear();
        ShogiMove m;
        if (hashEntry && TransTable::CellMove(p, hashEntry, m, 2) && m.side != kOff) {
          list.Push(m);
          ScoreForSearch(list, p, &tried, previous, &threatMove, strategy, &threat, historyRow, normaliser);
          SetCosts(list);
        }
        stageCount = list.count;
        break;
      }
      case 2: stageCount = ReplyStage(); break;
      case 3:
        MoveGen::Recaptures(list, p, side, previous);
        Finish(true);
        stageCount = list.count;
        break;
      case 4:
        if (!inCheck) break;
        MoveGen::KingEscapes(list, p, side, 1);
        Finish(false);
        stageCount = list.count;
        break;
      case 5:
      case 6:
      case 8:
      case 9:
      case 10:
      case 11:
        if (inCheck) break;
        if (stage == 5) MoveGen::ThreatenedPieceMoves(list, p, side, previous);
        if (stage == 6) MoveGen::KingApproach(list, p, side);
        if (stage == 8) {
          list.Clear();
          for (int i = 0; i < p.pieceCount; ++i)
            if (p.pieces[i].side == side) MoveGen::PromotionMoves(list, p, i);
        }
        if (stage == 9) MoveGen::Captures(list, p, side);
        if (stage == 10) MoveGen::TacticalDrops(list, p, side);
        if (stage == 11) MoveGen::SquareDrops(list, p, side);
        Finish(true);
        stageCount = list.count;
        break;
      case 7:
        if (inCheck || doublePass) break;
        list.Clear();
        list.Push(PassRecord(side));
        stageCount = 1;
        break;
      case 12: {
        if (inCheck) break;
        // bestScore counts in favour of side 0, so being mated is below -29997 for side 0 and
        // above 29997 for side 1. The bar then falls to -30000, so that hardly any defence is cut
        // for its score.
        bool mated = side == 0 ? bestScore < -29997 : bestScore > 29997;
        if (mated) {
          mateThreat = 1;
          threshold = -30000;
        }
        if (p.stage == 0) mateThreat = 1;
        // An extended node skips the full move list unless mateThreat is set.
        if (extended && !mateThreat) break;
        MoveGen::AllMoves(list, p, side, 1, 1);
        Finish(true, StageMinimum(ply));
        // The first counter sums the moves kept and the second counts the fills, so their quotient
        // is the average width.
        if (counterA) *counterA += list.count;
        if (counterB) *counterB += 1;
        stageCount = list.count;
        break;
      }
      case 13:
      case 14:
      case 15:
        if (!inCheck) break;
        if (stage == 13) MoveGen::CaptureChecker(list, p, side, 1);
        if (stage == 14) MoveGen::InterposeMoves(list, p, side, 1);
        if (stage == 15) MoveGen::InterposeDrops(list, p, side, 1);
        // MarkLegal leaves its verdict in the score, KeepScore filters on it, and only then may
        // Finish write real scores over it.
        MarkLegal(list, p);
        KeepScore(list, 1);
        Finish(false);
        stageCount = list.count;
        break;
      default:
        stage = 16;
        return false;
    }
    if (stageCount > 0) return true;
  }
}

bool MovePicker::AdvanceCheck() {
  ShogiPosition& p = *position;
  for (;;) {
    if (stage >= 2) {
      stage = 3;
      stageCount = 0;
      return false;
    }
    ++stage;
    index = 0;
    if (stage == 0) {
      stageCount = HashMoveStage();
    } else if (stage == 1) {
      stageCount = ReplyStage();
    } else {
      MoveGen::CheckCandidates(list, p, side);
      // Marks, filters, then scores: ScoreForChecks overwrites the marks, so the filter must come
      // between.
      MarkChecks(list, p);
      KeepScore(list, 1);
      ScoreForChecks(list, p, &tried);
      SortByScore(list, 0);
      stageCount = list.count;
    }
    if (stageCount > 0) return true;
  }
}

// Gathers all evasions into one sorted list instead of stages. The hash move and the reply only
// influence the scoring here; neither is added, so one the generators did not produce is never
// served.
int MovePicker::BuildEvasionList() {
  ShogiPosition& p = *position;
  list.Clear();
  MoveGen::KingEscapes(list, p, side, 0);
  MoveGen::CaptureChecker(list, p, side, 0);
  MoveGen::InterposeMoves(list, p, side, 0);
  MoveGen::InterposeDrops(list, p, side, 0);
  MarkLegal(list, p);
  KeepScore(list, 1);
  ShogiMove hash, replyCopy;
  const ShogiMove* hashMove = nullptr;
  const ShogiMove* replyMove = nullptr;
  if (hashEntry && TransTable::CellMove(p, hashEntry, hash, 1) && hash.side != kOff) hashMove = &hash;
  if (reply && reply->side != kOff) {
    replyCopy = reply->special == 1 ? PassRecord(side) : *reply;
    if (IsPlayable(replyCopy, p, side)) replyMove = &replyCopy;
  }
  ScoreForEvasions(list, p, &tried, previous, hashMove, replyMove);
  SortByScore(list, 0);
  stageCount = list.count;
  index = 0;
  return list.count;
}

}  // namespace shogi
