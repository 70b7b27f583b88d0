/*
 * Keeps the record of one shogi game: it sets the game up, extends it and rewinds it. The setup
 * methods reset the turn fields, clear or trim the history and, as a rule, copy a ready position
 * in as both current and start. PushMove stores a move already played, and RestoreTo rebuilds an
 * earlier point by replaying the history from the start position. moveNumber marks the point
 * shown, while historyCount and keyCount mark what is stored, so later moves outlive a rewind
 * until PrepareTurn or SetupPosition(-1) cuts them.
 */
#include "table/shogi/engine/shogi_engine.h"

#include <utility>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/engine/sjis_text.h"

namespace shogi {

ShogiEngine::ShogiEngine() {
  strategyName[0] = strategyName[1] = sjis::kAnyStrategy;
  SetupStart(0);
}

void ShogiEngine::SetupStart(int index) {
  // Index -2 asks for a position given by the caller, and there is none to pass on here.
  if (index != -2) SetupPosition(index, nullptr);
}

void ShogiEngine::BeginSetup(int code, bool byCodes) {
  setupCode = code;
  winner = -1;
  turnResult = 0;
  engineFirst = 0;
  turnState = 10;
  int second = byCodes ? 6 : 2;
  if (playerKind[1] == 0 && (playerKind[0] == 1 || playerKind[0] == second)) engineFirst = 1;
  if (playerKind[0] == 1) turnState = 0;
  if (byCodes && playerKind[0] == 6) turnState = 6;
  resultMove = NoMove();
  matchWords[0] = matchWords[1] = 0;
}

void ShogiEngine::ClearHistory() {
  engineClock[0] = engineClock[1] = 0;
  moveNumber = 0;
  keyCount = 0;
  historyCount = 0;
  comments[0].clear();
}

void ShogiEngine::SetupPosition(int index, const ShogiPosition* given) {
  BeginSetup(index, false);
  // Index -1 plays on from the point shown: the position stays, and only the stored tail beyond
  // moveNumber is dropped.
  if (index == -1) {
    keyCount = moveNumber;
    if (keyCount < historyCount) historyCount = keyCount;
    return;
  }
  ClearHistory();
  if (index == -2 && given) {
    CopyFrom(*given);
    setupCode = -1;
  } else if (index >= 1 && index <= 9) {
    LoadDiagram(ShogiText::HandicapDiagram(index) + sjis::kGoteTurnSuffix);
  } else if (index == 0) {
    auto scratch = std::make_unique<ShogiPosition>();
    SetupStandard(*scratch);
    CopyFrom(*scratch);
  }
}

void ShogiEngine::SetupHandicap(int code0, int code1) {
  BeginSetup(playerKind[0] != 0 ? code0 : code1, true);
  ClearHistory();
  auto scratch = std::make_unique<ShogiPosition>();
  // The qualifier is needed, because inside the class the plain name finds the member function
  // instead.
  shogi::SetupHandicap(*scratch, code0, code1);
  CopyFrom(*scratch);
}

int ShogiEngine::SetupFromText(std::string_view text) {
  auto scratch = std::make_unique<ShogiPosition>();
  // Reading into a scratch position leaves the running game untouched when the text is refused.
  if (!ShogiText::ReadDiagram(*scratch, text)) return 0;
  SetupPosition(-2, scratch.get());
  return 1;
}

void ShogiEngine::LoadDiagram(std::string_view text) {
  auto scratch = std::make_unique<ShogiPosition>();
  ShogiText::ReadDiagram(*scratch, text);
  CopyFrom(*scratch);
}

void ShogiEngine::CopyFrom(const ShogiPosition& given) {
  position = given;
  startPosition = given;
  startKey = GetKey(given);
}

void ShogiEngine::PushMove(const ShogiMove& m, const ShogiPosition& after, const std::string& comment) {
  if (historyCount < kHistoryCapacity) history[historyCount++] = m;
  ++moveNumber;
  // Comments and keys have one slot per history move; a full record takes no more.
  if (keyCount >= kHistoryCapacity) return;
  // keyCount rises between the two writes, so the first move has comments[0] and keys[1]. The
  // position before any move is held in startKey, not in keys[0].
  comments[keyCount] = comment;
  ++keyCount;
  keys[keyCount] = GetKey(after);
}

void ShogiEngine::RestoreTo(int n) {
  // A point outside the stored record changes nothing, not even the clocks.
  if (n > keyCount || n < 0) return;
  moveNumber = n;
  position = startPosition;
  for (int i = 0; i < n && i < historyCount; ++i) {
    const ShogiMove& m = history[i];
    if (m.side == kOff || m.special > 1) break;
    ShogiMove legal;
    if (m.special == 0 && !ToLegalMove(position, m, legal)) break;
    MakeMove(position, m.special == 0 ? legal : m, 1);
    // Emptying the journal after each move keeps a long replay from filling it.
    position.journalTop = 0;
  }
  engineClock[0] = savedClock[0];
  engineClock[1] = savedClock[1];
}

void ShogiEngine::PrepareTurn() {
  int kind = MoverKind();
  turnState = kind == 1 ? 0 : kind == 2 ? 1 : (kind == 3 || kind == 4) ? 2 : 3;
  keyCount = moveNumber;
  if (moveNumber < historyCount) historyCount = moveNumber;
}

void ShogiEngine::SetTurnStateForMover() {
  switch (MoverKind()) {
    case 0: turnState = 3; break;
    case 1: turnState = 0; break;
    case 6: turnState = 7; break;
    default: break;
  }
}

void ShogiEngine::SwapSides() {
  std::swap(playerKind[0], playerKind[1]);
  std::swap(playerName[0], playerName[1]);
  std::swap(level[0], level[1]);
  std::swap(playerNumber[0], playerNumber[1]);
}

const ShogiMove* ShogiEngine::FindRepetitionMove(const ShogiPosition& p) const {
  const PositionKey now = GetKey(p);
  int last = keyCount < kHistoryCapacity ? keyCount : kHistoryCapacity;
  for (int i = 0; i <= last; ++i) {
    const PositionKey& k = i == 0 ? startKey : keys[i];
    if (k.side != now.side || k.hash1 != now.hash1 || k.hash2 != now.hash2 || k.hash3 != now.hash3) continue;
    bool notBetter = now.side == 1 ? now.pack >= k.pack : k.pack >= now.pack;
    if (!notBetter) continue;
    // Key i is the position after i moves, so history[i] is the move that was played from it. The
    // latest position has no such move yet and gives null.
    return i < historyCount ? &history[i] : nullptr;
  }
  return nullptr;
}

bool ShogiEngine::ToLegalMove(ShogiPosition& p, const ShogiMove& outside, ShogiMove& legal) {
  if (outside.side != p.sideToMove || outside.special != 0) return false;
  auto list = std::make_unique<MoveList>();
  MoveGen::LegalMoves(*list, p);
  for (int i = 0; i < list->count; ++i) {
    if (!SameMove((*list)[i], outside)) continue;
    legal = (*list)[i];
    legal.score = outside.score;
    return true;
  }
  return false;
}

}  // namespace shogi
