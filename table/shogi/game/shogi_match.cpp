/*
 * Runs one game from click or think result to recorded move. A click selects a piece, then a
 * target; TryMoveAt tests the move on the live position, undoes it and passes a legal one to
 * CommitMove, which computer and remote moves reach too. CommitMove charges the clock, extends the
 * history and starts the next think if the computer is to move. The think thread only sets a flag,
 * and PollThink applies the result on the main thread. The engine's turn state decides which of
 * these steps may act.
 */
#include "table/shogi/game/shogi_match.h"

#include <algorithm>

#include "table/shogi/engine/move_order.h"
#include "table/shogi/game/shogi_net.h"

namespace shogi {

namespace {

// Win-score weight of each kind held in hand (index = kind; the king is never held).
constexpr int kHandWeight[8] = {0, 50, 60, 70, 80, 100, 1600, 1600};
constexpr int kWinBase = 24000, kPerRecord = 50;
constexpr int kNetworkOpponent = 6;

// Both ends count as inside, so a range of 225 pixels accepts 226 positions.
bool Inside(int v, int low, int high) { return v >= low && v <= high; }

int LastRow(int side) { return side == 0 ? 0 : 8; }

}  // namespace

const ShogiMove* FindMove(const MoveList& list, int piece, int to, int promote) {
  // The first match wins, and the pointer refers into the list, so it must not outlive it.
  for (int i = 0; i < list.count; ++i) {
    const ShogiMove& m = list[i];
    if (m.piece == piece && m.to == to && (promote < 0 || m.promote == promote)) return &m;
  }
  return nullptr;
}

ShogiMatch::ShogiMatch(ShogiSearch& thinker, ThinkRunner& runner, ClockSource& turnClock)
    : thinker_(thinker),
      runner_(runner),
      clockSource_(turnClock),
      engine_(std::make_unique<ShogiEngine>()),
      questionList_(std::make_unique<MoveList>()) {
  thinker_.sink = this;
}

ShogiMatch::~ShogiMatch() {
  // The wait flag is raised first, or the think thread could sit in WaitOut while Wait blocks on
  // it. The sink is cleared last because the thread may call this object until Wait returns.
  stopWaiting_ = true;
  thinker_.Stop();
  runner_.Wait();
  thinker_.sink = nullptr;
}

void ShogiMatch::StartGame(int handicap0, int handicap1) {
  engine_->SetupHandicap(handicap0, handicap1);
  Begin();
}

void ShogiMatch::Begin() {
  // The computer always consults its opening book in a new game.
  thinker_.randomBookOption = 0;
  StampClock();
  engine_->PrepareTurn();
  if (State() == kComputerToMove) StartThink();
}

void ShogiMatch::Tick() {
  engine_->PrepareTurn();
  if (State() == kComputerToMove) StartThink();
  StampClock();
}

int ShogiMatch::HitTest(int px, int py, int askPromotion) {
  const bool onBoard = Inside(px, kBoardX, kBoardX + kBoardSpan) && Inside(py, kBoardY, kBoardY + kBoardSpan);
  const bool onHand = Inside(px, kHandX, kHandX + kHandWidth) && Inside(py, kHandY, kHandY + kHandHeight);
  // When the game is stopped with a human to move, Tick prepares the turn first, so that this same
  // click can already select a piece.
  if ((onBoard || onHand) && State() == kStopped && engine_->MoverKind() == 0) Tick();
  int result = 0;
  if (onBoard) {
    // The inclusive far edge would give column or row 9: it belongs to the last square.
    int x = std::min((px - kBoardX) * 9 / kBoardSpan, 8);
    int y = std::min((py - kBoardY) * 9 / kBoardSpan, 8);
    // In the flipped view both axes are mirrored: px 104 gives column 50 * 9 / 225 = 2, which
    // becomes 6.
    if (Flipped()) {
      x = 8 - x;
      y = 8 - y;
    }
    HitBoard(x, y, askPromotion, result);
    return result;
  }
  if (onHand && State() == kPlayerToMove) {
    HitHand(py);
    return 0;
  }
  // A click off the board drops a held hand piece back into the hand; a selected board piece stays
  // selected.
  if (State() == kPieceSelected && selectedHandKind_ > 0) {
    PutBackHandPiece();
    engine_->turnState = kPlayerToMove;
  }
  return 0;
}

void ShogiMatch::HitBoard(int x, int y, int askPromotion, int& result) {
  ShogiPosition& p = engine_->position;
  if (State() == kPlayerToMove) {
    int can = PieceHasMoves(p, x, y, SideToMove());
    if (can == 1) {
      selectedHandKind_ = -1;
      selX_ = x;
      selY_ = y;
      engine_->turnState = kPieceSelected;
    } else if (can == -1) {
      result = -1;
    }
    return;
  }
  if (State() != kPieceSelected) return;
  if (selectedHandKind_ < 0 && x == selX_ && y == selY_) {
    engine_->turnState = kPlayerToMove;
    return;
  }
  if (Ply() > kImpassePly) {
    // The held piece goes back before EndMatch, which would also put it back; the cleared side
    // makes that second call do nothing.
    PutBackHandPiece();
    EndMatch(0);
    PushEndRecord(kImpasse);
    Finish();
    return;
  }
  const int picked = pickedHandSide_;
  // The hand was reduced when the piece was picked up, so it is counted again while moves are
  // generated and made. A played drop uses it up; after a refusal it is taken out once more, since
  // the player still holds it.
  if (picked >= 0) ++p.hands[picked][selectedHandKind_];
  int r = MoveSelectedTo(x, y, askPromotion, false);
  if (r == 1) {
    pickedHandSide_ = -1;
  } else if ((r == 0 || r == -2) && picked >= 0) {
    --p.hands[picked][selectedHandKind_];
  }
}

void ShogiMatch::HitHand(int py) {
  const int side = SideToMove();
  if (side != BottomSide()) return;
  int row = (py - kHandY) / kSquarePixels;
  if (!Inside(row, 0, 6)) return;
  // The top row is kind 7 and the bottom row kind 1: py 58 gives row 0, and py 230 gives 172 / 25
  // = 6, hence kind 1.
  int kind = 7 - row;
  ShogiPosition& p = engine_->position;
  if (p.hands[side][kind] <= 0) return;
  selectedHandKind_ = kind;
  pickedHandSide_ = side;
  selX_ = selY_ = -1;
  engine_->turnState = kPieceSelected;
  // Shown as taken while it is held.
  --p.hands[side][kind];
}

void ShogiMatch::PutBackHandPiece() {
  if (pickedHandSide_ >= 0 && selectedHandKind_ > 0) ++engine_->position.hands[pickedHandSide_][selectedHandKind_];
  pickedHandSide_ = -1;
}

int ShogiMatch::CancelSelection() {
  if (State() != kPieceSelected) return 0;
  PutBackHandPiece();
  question_.open = false;
  engine_->turnState = kPlayerToMove;
  return 1;
}

int ShogiMatch::NextHandPiece(int kind, int forward) {
  ShogiPosition& p = engine_->position;
  const int side = BottomSide();
  // A raised piece is missing from the count, so it is added for the search and removed again
  // afterwards. The search includes the given kind itself: from kind 3 forward, with only kind 5
  // in hand, the result is row 2, and -1 means none was found.
  const bool raised = pickedHandSide_ == side && selectedHandKind_ > 0;
  if (raised) ++p.hands[side][selectedHandKind_];
  int row = -1;
  if (forward == 1) {
    for (int k = std::max(kind, 1); k <= 7 && row < 0; ++k)
      if (p.hands[side][k] > 0) row = 7 - k;
  } else if (kind > 0) {
    for (int k = std::min(kind, 7); k >= 1 && row < 0; --k)
      if (p.hands[side][k] > 0) row = 7 - k;
  }
  if (raised) --p.hands[side][selectedHandKind_];
  return row;
}

int ShogiMatch::MovingPiece() const {
  const ShogiPosition& p = engine_->position;
  if (selectedHandKind_ > 0) return FindHandPiece(p, selectedHandKind_, SideToMove());
  if (!Inside(selX_, 0, 8) || !Inside(selY_, 0, 8)) return -1;
  int i = p.At(Square(selY_, selX_));
  // Squares without a piece hold a value of kMaxPieces or more, which is turned into -1.
  return i < kMaxPieces ? i : -1;
}

// 0 no promotion, 1 a forced one, 2 one the player may choose.
int ShogiMatch::PromotionChoice(const ShogiMove& m) const {
  if (m.from == kOff || m.wasPromoted) return 0;
  const int side = m.side, toRow = RowOf(m.to);
  // Distance counts rows left to the far edge for either side: a side 1 knight reaching row 7 has
  // distance 1 and must promote, as it could never move again.
  const int last = LastRow(side), distance = side == 0 ? toRow : 8 - toRow;
  if ((m.kind == kPawn || m.kind == kLance) && toRow == last) return 1;
  if (m.kind == kKnight && distance <= 1) return 1;
  if (m.kind == kKing || m.kind == kGold) return 0;
  return InZone(side, m.from) || InZone(side, m.to) ? 2 : 0;
}

int ShogiMatch::MoveSelectedTo(int x, int y, int askPromotion, bool testOnly) {
  ShogiPosition& p = engine_->position;
  auto list = std::make_unique<MoveList>();
  MoveGen::AllMoves(*list, p, SideToMove(), 1, 0);
  const int piece = MovingPiece();
  if (piece < 0) return 0;
  const int target = Square(y, x);
  const ShogiMove* m = FindMove(*list, piece, target, -1);
  if (!m) return 0;
  // A test move never opens the question, as its choice is fixed at 0. Outside tests, an optional
  // promotion is made without asking unless askPromotion is 1.
  int promote = testOnly ? 0 : PromotionChoice(*m);
  if (promote == 2 && askPromotion == 1) {
    // The move list is kept with the question, so the answer is checked against the moves
    // generated at the click. Nothing has moved yet, and the piece stays selected.
    question_ = PromotionQuestion{true, *m, piece, target};
    *questionList_ = *list;
    return 2;
  }
  return TryMoveAt(*list, piece, target, promote == 0 ? 0 : 1, testOnly);
}

int ShogiMatch::ProbeTarget(int x, int y) {
  // A held hand piece is counted in the hand again while the test move is made.
  int* held = pickedHandSide_ >= 0 ? &engine_->position.hands[pickedHandSide_][selectedHandKind_] : nullptr;
  if (held) ++*held;
  int r = MoveSelectedTo(x, y, 0, true);
  if (held) --*held;
  return r;
}

int ShogiMatch::TryMoveAt(const MoveList& list, int piece, int target, int promote, bool testOnly) {
  if (promote == 2) return 2;
  // Either promotion variant will do here, because the caller's choice is written into the copy
  // below.
  const ShogiMove* found = FindMove(list, piece, target, -1);
  if (!found) return 0;
  ShogiMove m = *found;
  m.promote = static_cast<uint8_t>(promote);
  ShogiPosition& p = engine_->position;
  if (PawnDropMates(m, p)) return 0;
  UndoRecord undo;
  SaveUndo(p, undo);
  if (MakeMove(p, m, 1) == kMakeRefused) return 0;
  const bool exposed = IsAttackedAt(p, 1 - m.side) != 0;
  // The trial is undone even when it succeeds, because CommitMove makes the move again together
  // with its clock and history entries.
  UndoMove(p, undo, m);
  if (exposed) return -2;
  if (!testOnly) CommitMove(m);
  return 1;
}

int ShogiMatch::AnswerPromotion(int promote) {
  if (!question_.open) return 0;
  question_.open = false;
  int r = TryMoveAt(*questionList_, question_.piece, question_.target, promote ? 1 : 0, false);
  if (r == 1) ClearSelection();
  return r;
}

bool ShogiMatch::CanTakeBack(int undoCount) const {
  const int player = engine_->playerKind[0] == 0 ? 0 : 1;
  const int count = engine_->historyCount;
  // The parity test ties the history to the player's turn: a player on side 1 has 1 record before
  // the first move and 3 after move and reply, so 3 is the first count allowed.
  return undoCount > 0 && State() == kPlayerToMove && count % 2 == player && count >= 2 + player;
}

bool ShogiMatch::TakeBack(int& undoCount) {
  if (!CanTakeBack(undoCount)) return false;
  engine_->RestoreTo(engine_->historyCount - 2);
  // Cuts the history at the position shown and gives the turn back to the player.
  engine_->PrepareTurn();
  --undoCount;
  StampClock();
  return true;
}

int ShogiMatch::CommitMove(const ShogiMove& move) {
  // End records carry a special value of 2 or more and are refused here; PushEndRecord writes them
  // without moving a piece.
  if (move.side == kOff || move.special >= 2) return 0;
  // Charged before the move is made, while the side to move is still the one that used the time.
  AddElapsed();
  ShogiPosition& p = engine_->position;
  int captured = MakeMove(p, move, 1);
  // Nothing is taken back behind a committed move: the undo journal starts afresh.
  p.journalTop = 0;
  engine_->PushMove(move, p, std::string());
  if (captured == 1) {
    engine_->winner = move.side;
    PushEndRecord(kWinByFoul);
    Finish();
    return 1;
  }
  engine_->SetTurnStateForMover();
  StampClock();
  if (State() == kComputerToMove) StartThink();
  return 0;
}

void ShogiMatch::PushEndRecord(int kind) {
  AddElapsed();
  ShogiMove m;
  m.piece = 0;
  m.kind = 0;
  m.side = static_cast<uint8_t>(SideToMove());
  m.from = kOff;
  m.to = 0;
  m.captured = kOff;
  m.special = static_cast<uint8_t>(kind);
  engine_->PushMove(m, engine_->position, std::string());
}

void ShogiMatch::StartThink() {
  if (State() != kComputerToMove) return;
  ShogiEngine& e = *engine_;
  const int side = SideToMove();
  thinker_.Setup(9, e.position, side, e.level[side], e.book, e.bookToRoot, e.randomise,
                 e.FindRepetitionMove(e.position), e.engineClock[side], 0, nullptr);
  // The flags are reset before the runner starts, since the think thread may set them at once.
  resultReady_ = false;
  stopWaiting_ = false;
  thinker_.thinkDone = 0;
  thinkStarted_ = true;
  StampClock();
  // Without a thread the think runs here, so that the computer's turn still ends.
  if (runner_.Start() < 0) ThinkThread::Run(thinker_);
}

int ShogiMatch::OnThinkResult(int) {
  // Think thread: only marks the result (the main thread applies it), once the time the think
  // charged has passed.
  runner_.WaitOut(thinker_.elapsed, stopWaiting_);
  resultReady_ = true;
  return 0;
}

bool ShogiMatch::PollThink() {
  if (!thinkStarted_ || !thinker_.thinkDone) return false;
  thinkStarted_ = false;
  thinker_.thinkDone = 0;
  // The done flag can be set before the thread has finished, so its end is awaited before the
  // result is read.
  runner_.Wait();
  if (resultReady_.exchange(false)) ApplyThinkResult();
  StampClock();
  return true;
}

void ShogiMatch::ApplyThinkResult() {
  if (thinker_.aborted) return;
  if (State() != kComputerToMove) return;
  const ShogiMove& best = thinker_.resultMove;
  const int side = SideToMove();
  // Scores are seen from side 0, so -30000 means mate against side 0 and 30000 mate against side
  // 1.
  const bool mated = (best.score == -kMateScore && side == 0) || (best.score == kMateScore && side == 1);
  // A result that is no legal move here is taken as the computer giving up, never played.
  ShogiMove legal;
  const bool playable = best.IsRealMove() && ShogiEngine::ToLegalMove(engine_->position, best, legal);
  if (mated || Ply() >= kResignPly || !playable) {
    engine_->winner = 1 - side;
    PushEndRecord(kResigned);
    EndMatch(0);
    Finish();
    return;
  }
  CommitMove(legal);
}

void ShogiMatch::EndMatch(int) {
  // Raised before Stop and Wait, so that a think thread waiting out its charged time returns
  // early. A game already over keeps its state, while any other becomes stopped.
  stopWaiting_ = true;
  thinker_.Stop();
  runner_.Wait();
  if (State() == kNoGame) return;
  if (State() == kPieceSelected) PutBackHandPiece();
  question_.open = false;
  engine_->turnState = kStopped;
}

void ShogiMatch::Resign() {
  // Comes before the end record, so that a held piece is back in the hand when the position is
  // stored.
  EndMatch(0);
  engine_->winner = engine_->playerKind[0] == 0 ? 1 : 0;
  PushEndRecord(kResigned);
  Finish();
}

void ShogiMatch::ApplyRemote(const ShogiMove& legal, int message) {
  if (message != kNetGameOver) {
    CommitMove(legal);
    return;
  }
  // The side to move is the console that resigned.
  engine_->winner = 1 - SideToMove();
  PushEndRecord(kResigned);
  Finish();
}

int ShogiMatch::ReadClock() { return turnClock_.Elapsed(clockSource_) / 100; }

void ShogiMatch::AddElapsed() {
  // Each turn costs at least one second: an elapsed 250 reads as 2, and 40 reads as 0 but is
  // charged as 1. A network opponent's clock is not advanced here.
  const int seconds = std::max(ReadClock(), 1);
  const int side = SideToMove();
  ShogiEngine& e = *engine_;
  if (e.playerKind[side] != kNetworkOpponent) e.engineClock[side] += seconds;
  e.savedClock[side] = e.engineClock[side];
}

int ShogiMatch::HandValue() const {
  const ShogiEngine& e = *engine_;
  // After the loser's end record the parity points at the winner: if side 1 resigns as record 42,
  // side 0 is valued at 24000 - 50 * 42 = 21900 plus its hand. A winner that is not the local
  // player gets 0.
  const int side = e.historyCount % 2;
  if (e.playerKind[side] != 0) return 0;
  int value = kWinBase - kPerRecord * e.historyCount;
  for (int k = kRook; k <= kPawn; ++k) value += e.position.hands[side][k] * kHandWeight[k];
  return value;
}

}  // namespace shogi
