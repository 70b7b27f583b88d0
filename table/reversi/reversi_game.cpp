// The reversi game object: flow, input, search thread, clocks, animations, hints and score.
#include "table/reversi/reversi_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/kernel/display.h"
#include "platform/kernel/log.h"
#include "platform/system/rtc.h"
#include "table/engine/text/text_encoding.h"
#include "table/reversi/engine/korvex.h"

// Indexed by the opponent's character, and the numbers do not rise with the index: index 0 gives
// "/L11" and index 4 gives "/L1". The score multiplier comes from the index, not from this table.
// An argument slot holds five bytes, so two digits are the longest that fit.
const int ReversiGame::kEngineLevels[kLevels] = {11, 12, 13, 14, 1, 3, 5, 7};

namespace {

constexpr int kSearchPriority = 42;
constexpr int kSearchStack = 10240;  // bytes
constexpr int kDropFrames = 10;
constexpr int kBonusSeconds = 600;
// Indices are row * 9 + column, so a8 is 7 * 9 = 63 and h8 is 63 + 7 = 70.
constexpr int kCorners[4] = {0, 7, 63, 70};  // a1, h1, a8, h8 on the display board

// The engine's text goes to the log a line at a time.
std::string gLine;
// A part of a line stays in gLine until a later call brings its newline: "ab" and then "c\n" log
// one line, "abc".
void LogEngineText(const char* text) {
  for (; *text; ++text) {
    if (*text == '\n') {
      platform::logf("reversi %d: %s", sceDisplayGetVcount(), gLine.c_str());
      gLine.clear();
    } else {
      gLine += *text;
    }
  }
}

// Rows are nine cells wide but only eight are squares, so column 8 or -1 would still index a cell
// of the array. Both coordinates must be tested before the index is formed.
bool OnDisplay(int column, int row) { return column >= 0 && column < 8 && row >= 0 && row < 8; }

}  // namespace

// Fixes what stays the same over every NewGame of this object: level, colours and engine
// arguments. A random order is therefore drawn once, here. The thread is only created; StartTurn
// starts it when the computer is to move.
ReversiGame::ReversiGame(ReversiGameHost* host) : host_(host) {
  uint64_t tick = 0;
  sceRtcGetCurrentTick(&tick);
  std::srand(static_cast<unsigned>(tick));
  const ReversiPlaySettings& s = host->GetPlaySettings();
  playMode_ = s.playMode;
  link_ = playMode_ == 2 || playMode_ == 3 ? host->GetLink() : nullptr;
  network_ = link_ != nullptr;
  // Keeps a character outside 0..7 from indexing past kEngineLevels.
  level_ = std::clamp<int>(s.opponentCharacter, 0, kLevels - 1);
  multiplier_ = level_ + 1;
  Create("SearchThread", nullptr, this, kSearchPriority, kSearchStack);
  std::snprintf(arguments_[1], sizeof arguments_[1], "/L%d", kEngineLevels[level_]);
  int order = s.order;
  if (order == 2) {
    ScePspDateTime now{};
    sceRtcGetCurrentClockLocalTime(&now);
    std::srand(now.hour * 3600 + now.minute * 60 + now.second);
    order = std::rand() & 1;
  }
  std::snprintf(arguments_[2], sizeof arguments_[2], "%s", order == 0 ? "/B" : "/W");
  playerColour_ = order == 0 ? Korvex::kBlack : Korvex::kWhite;
  // Colours are 1 and 2, so xor with 3 swaps them: 1 ^ 3 = 2 and 2 ^ 3 = 1.
  opponentColour_ = playerColour_ ^ 3;
  Korvex::SetOutput(LogEngineText);
  if (network_) {
    ownIndex_ = link_->GetLocalIndex();
    peerIndex_ = ownIndex_ == 0 ? 1 : 0;
    names_[0] = ShortNickname(link_->GetOwnName());
    names_[1] = ShortNickname(link_->GetMemberName(peerIndex_));
    platform::logf("reversi: member %d, names %s / %s", ownIndex_, names_[0].c_str(), names_[1].c_str());
    // Set before the first send, because PeerShows on the other console ignores a record that is
    // not in use.
    own_.inUse = 1;
    SendOwn(ownIndex_ == 0 ? kHostStart : kClientStart);
  }
}

// The thread runs on this object, so it must have ended before the members go.
ReversiGame::~ReversiGame() {
  StopSearch();
  Korvex::SetOutput(nullptr);
}

void ReversiGame::Run(void*) { ThreadMain(); }

// Runs one search for the side to move. Clearing busy_ comes last, as WaitForMove takes it to mean
// that Korvex::chosenMove is ready.
void ReversiGame::ThreadMain() {
  Korvex::Search(Korvex::settings.level[Korvex::board.side], 0, 32767);
  busy_ = false;
}

// A running search is asked to stop and waited for, so that it ends with the engine's position,
// table and clock lock released; then the thread is ended.
void ReversiGame::StopSearch() {
  if (GetState() == kStarted || GetState() == kSuspended) {
    Korvex::RequestAbort();
    // A suspended thread could not see the request, and WaitEnd would wait for ever.
    if (GetState() == kSuspended) Resume();
    WaitEnd();
  }
  Terminate();
}

// The search is stopped first because it works on the same global engine state that
// Korvex::NewGame sets up again.
void ReversiGame::NewGame() {
  StopSearch();
  flow_ = savedFlow_ = 0;
  score_ = 0;
  drop_ = longest_ = 0;
  timeBase_ = turnElapsed_ = 0;
  clocks_[0] = clocks_[1] = 0;
  busy_ = paused_ = false;
  passFrames_ = quitFrames_ = leaveFrames_ = 0;
  std::memset(delays_, 0, sizeof delays_);
  std::memset(hints_, 0, sizeof hints_);
  const char* argv[5];
  for (int i = 0; i < 5; ++i) argv[i] = arguments_[i];
  Korvex::NewGame(5, argv);
  Korvex::ShowPosition(true);
  TakeDisplayBoard();
}

// Engine square 10 is a1, so a display index is the engine square minus 10.
const uint8_t* ReversiGame::GetEngineBoard() const { return Korvex::board.sq + 10; }
int ReversiGame::GetSideToMove() const { return Korvex::board.side; }
bool ReversiGame::IsHumanTurn() const { return Korvex::board.side == playerColour_; }
int ReversiGame::GetChosenMove() const { return Korvex::chosenMove; }

// The display keeps its own copy so that it can show the old position while the engine has already
// played the move.
void ReversiGame::TakeDisplayBoard() { std::memcpy(display_, GetEngineBoard(), kBoardBytes); }

// One step a frame. A turn goes 2 (look at the position), 3, 4 (wait for the move), 5 (play it), 6
// (drop), 7 (flips), 8 and back to 2; a pass goes through 9. Results wait in 10 and lead to 15.
// State 11 is the pause, and 12, 13 and 16 move on in NetworkStep, so they do nothing here.
void ReversiGame::Update() {
  switch (flow_) {
    case 0:
      // In network play NetworkStep leaves this state, once both consoles have shaken hands.
      if (!network_) flow_ = 1;
      break;
    case 1:
      column_ = row_ = 3;
      if (network_) SendOwn(kReady);
      flow_ = 2;
      break;
    case 2:
      TakeDisplayBoard();
      Korvex::ShowPosition(true);
      faces_[0] = faces_[1] = 0;
      if (Korvex::IsGameOver()) {
        EndGame();
      } else if (Korvex::moveCount > 0) {
        CountHints(display_, Korvex::board.side, hints_);
        if (!network_)
          Korvex::endgameReference = Korvex::board.side == Korvex::kWhite ? -Korvex::settings.target
                                                                            : Korvex::settings.target;
        flow_ = 3;
      } else {
        passFrames_ = 0;
        // Read before RecordMove, which hands the turn to the other side.
        passSide_ = Korvex::board.side;
        Korvex::RecordMove(0);
        flow_ = 9;
      }
      break;
    case 3: StartTurn(); break;
    case 4: WaitForMove(); break;
    case 5:
      lastMove_ = Korvex::chosenMove;
      lastMover_ = Korvex::board.side;
      Korvex::RecordMove(Korvex::chosenMove);
      // display_ still holds the position before the move and the engine the one after it; their
      // difference gives the discs to turn.
      longest_ = StartFlips(display_, GetEngineBoard(), lastMove_ - 10, delays_);
      drop_ = kDropFrames;
      host_->PlaySound(kEffectPlace);
      flow_ = 6;
      break;
    case 6:
      if (--drop_ <= 0) {
        drop_ = 0;
        flow_ = 7;
      }
      break;
    case 7:
      // The delays and longest_ fall by one together, so the last disc is done when longest_
      // reaches 0 and the new position can be shown.
      AdvanceFlips();
      if (--longest_ <= 0) {
        longest_ = 0;
        TakeDisplayBoard();
        flow_ = 8;
      }
      break;
    case 8:
      // Network play moves on together: the mover once the peer has the move, the other once
      // the mover has seen that (or has ended the game).
      if (network_ && !(lastMover_ == playerColour_ ? PeerShows({kMoveReceived}) : PeerShows({kReady, kOver}))) break;
      if (network_) SendOwn(kReady);
      flow_ = 2;
      break;
    case 9:
      // Only the frame count ends the notice in network play, as HandleInput ignores the circle
      // there.
      if (network_ && ++passFrames_ >= kNoticeFrames) flow_ = 2;
      else HandleInput();
      break;
    case 10:
    case 14: HandleInput(); break;
    case 15: Finish(); break;
    case 17:
      ++leaveFrames_;
      if (link_->GetState() == ReversiLink::kLeft) {
        flow_ = 18;
        host_->SetSceneState(kSceneLeaving);
      }
      break;
    default: break;
  }
  // Runs through the even numbers 0 to 58, a cycle of 30 frames.
  blink_ = (blink_ + 2) % 60;
  NoteFlow();
}

// Network play logs each flow state it reaches: what a test of two consoles waits for.
void ReversiGame::NoteFlow() {
  if (network_ && flow_ != notedFlow_) platform::logf("reversi %d: flow %d", sceDisplayGetVcount(), flow_);
  notedFlow_ = flow_;
}

void ReversiGame::StartTurn() {
  timeBase_ = Korvex::Now();
  turnElapsed_ = 0;
  faces_[IsHumanTurn() ? 0 : 1] = 3;
  Korvex::chosenMove = kNoMove;
  // Must be set before Start: a search that ended at once would otherwise have its cleared flag
  // overwritten, and the turn would never end.
  busy_ = true;
  if (!IsHumanTurn() && !network_) {
    Korvex::SyncPath();
    Start();
  }
  blink_ = 0;
  flow_ = 4;
}

void ReversiGame::WaitForMove() {
  const uint64_t now = Korvex::Now();
  // A clock that has gone back counts as no time, where the unsigned subtraction would give a huge
  // step.
  const uint64_t step = now > timeBase_ ? now - timeBase_ : 0;
  timeBase_ = now;
  turnElapsed_ += step;
  uint64_t& clock = clocks_[IsHumanTurn() ? 0 : 1];
  clock = std::min(clock + step, kClockCap);
  if (network_ && IsHumanTurn()) {
    own_.clock = clocks_[0];
    // Sent each frame with the status unchanged, so that the peer can show this clock.
    SendOwn(own_.status);
  } else if (network_) {
    // The peer's own count replaces the time measured here, capped because it comes from outside.
    clocks_[1] = std::min<uint64_t>(peer_.clock, kClockCap);
  }
  if (busy_) {
    Korvex::UpdateClock(false);
    if (IsHumanTurn()) HandleInput();
    else if (network_) TakePeerMove();
    return;
  }
  if (flow_ != 4) return;
  // Taken while the engine still holds the position before the move, which StartFlips needs for
  // its comparison.
  TakeDisplayBoard();
  flow_ = 5;
}

// Reached from Update and WaitForMove; what the buttons do depends on flow_. Nothing is read while
// the game is paused or the link is busy.
void ReversiGame::HandleInput() {
  if (paused_ || IsNetworkBusy()) return;
  Pad& pad = host_->GetPad();
  auto pressed = [&](int b) { return pad[b].IsPressed(); };
  auto moved = [&](int b) { return pad[b].IsPressed() || pad[b].IsRepeat(); };
  switch (flow_) {
    case 4: {
      if (!IsHumanTurn()) return;
      const int column = column_, row = row_;
      // Adding 7 modulo 8 steps back by one and wraps: column 0 goes to 7.
      if (moved(Pad::kLeft)) column_ = (column_ + 7) % 8;
      if (moved(Pad::kRight)) column_ = (column_ + 1) % 8;
      if (moved(Pad::kUp)) row_ = (row_ + 7) % 8;
      if (moved(Pad::kDown)) row_ = (row_ + 1) % 8;
      if (column != column_ || row != row_) host_->PlaySound(kEffectCursor);
      if (!pressed(Pad::kCircle)) return;
      // Turns the cursor into an engine square: row 3, column 3 gives 27 + 3 + 10 = 40.
      StartMove(row_ * 9 + column_ + 10);
      break;
    }
    case 9:
      if (!network_ && pressed(Pad::kCircle)) flow_ = 2;
      break;
    case 10:
    case 14:
      if (pressed(Pad::kCircle)) flow_ = 15;
      break;
    default: break;
  }
}

// A square of the board (engine numbering) that is empty and turns discs for the side to move.
bool ReversiGame::IsPlayable(int square) {
  // Tested before the square is used as an index, since the peer's number can be any byte.
  if (square < 10 || square >= 10 + kBoardBytes) return false;
  Korvex::Analyse();
  return Korvex::board.sq[square] == Korvex::kEmpty && Korvex::board.own[square] != 0;
}

// The human's circle on a square: played when it is empty and turns discs, else nothing. In
// network play the peer is sent the move first.
void ReversiGame::StartMove(int square) {
  // busy_ stays set here, so the turn and its clock go on.
  if (!IsPlayable(square)) {
    Korvex::chosenMove = kNoMove;
    return;
  }
  Korvex::chosenMove = square;
  if (network_) {
    // SendOwn writes the whole record, so the move must be in it before the status that announces
    // it.
    own_.move = static_cast<uint8_t>(square);
    SendOwn(kMoveSent);
  }
  busy_ = false;
  flow_ = 5;
}

// The peer's move arrives as outside input: a square that is no move here ends the game as a
// lost connection does, and is never played.
void ReversiGame::TakePeerMove() {
  if (!PeerShows({kMoveSent})) return;
  if (!IsPlayable(peer_.move)) {
    platform::logf("reversi %d: the peer sent %d, which is no move", sceDisplayGetVcount(), peer_.move);
    LinkFault();
    return;
  }
  Korvex::chosenMove = peer_.move;
  // This answer lets the mover leave state 8.
  SendOwn(kMoveReceived);
  busy_ = false;
}

void ReversiGame::AdvanceFlips() {
  bool starting = false;
  for (uint8_t& d : delays_) {
    // Tested before the count goes down. The nearest ring starts at 20 and sounds at once; the
    // ring at 30 sounds ten frames later. Discs of one ring share a sound.
    starting |= d == 20;
    if (d > 0) --d;
  }
  if (starting) host_->PlaySound(kEffectTurn);
}

void ReversiGame::EndGame() {
  const int player = Discs(display_, playerColour_), opponent = Discs(display_, opponentColour_);
  SetResult(player, opponent, results_);
  // Faces are 0 for a draw, 1 for a win and 2 for a loss, which differs from the result codes.
  faces_[0] = results_[0] == 2 ? 0 : results_[0] == 0 ? 1 : 2;
  faces_[1] = results_[1] == 2 ? 0 : results_[1] == 0 ? 1 : 2;
  // Network play has no computer level, so its multiplier is fixed at 5.
  score_ = ComputeScore(display_, playerColour_, network_ ? 5 : multiplier_, clocks_[0]);
  if (network_) link_->SetControlFlag(0);
  platform::logf("reversi %d: result %d %d, score %d", sceDisplayGetVcount(), results_[0], results_[1], score_);
  paused_ = false;
  host_->SetSceneState(kScenePlaying);
  flow_ = 10;
}

// In network play state 17 then waits until the link reports that it has left. Otherwise the scene
// moves on at once, to the high score only in quick play and only when the kept score is beaten,
// not equalled.
void ReversiGame::Finish() {
  StopSearch();
  if (network_) {
    link_->SetControlFlag(0);
    link_->Leave();
    leaveFrames_ = 0;
    flow_ = 17;
    return;
  }
  if (playMode_ == 0 && score_ > host_->GetKeptScore()) host_->SetSceneState(kSceneHighScore);
  else host_->SetSceneState(kSceneLeaving);
}

// Suspends the search where it holds no engine lock: the clock lock is taken first, so the thread
// is parked outside its clock update.
void ReversiGame::Pause(bool on) {
  paused_ = on;
  // The peer does not stop, so a network game only ignores input while its flow and clocks run on.
  if (network_) return;
  if (on) {
    savedFlow_ = flow_;
    flow_ = 11;
    Korvex::UpdateClock(false);
    if (GetState() == kStarted) {
      std::lock_guard<std::mutex> hold(Korvex::clockState.lock);
      Suspend();
    }
  } else {
    flow_ = savedFlow_;
    // Both time bases move to the present before the search resumes. Without this a pause of a
    // minute would add 60000 ms to the thinking clock of the side to move.
    const uint64_t now = Korvex::Now();
    {
      std::lock_guard<std::mutex> hold(Korvex::clockState.lock);
      Korvex::clockState.lastUpdate = now;
    }
    timeBase_ = now;
    if (GetState() == kSuspended) Resume();
  }
}

int ReversiGame::Discs(const uint8_t* board, int colour) {
  return static_cast<int>(std::count(board, board + kBoardBytes, static_cast<uint8_t>(colour)));
}

// The bonus is outside the multiplier: 40 discs and 2 corners at multiplier 5 after 125 seconds
// give (400 + 100) * 5 + 475 = 2975.
int ReversiGame::ComputeScore(const uint8_t* board, int colour, int multiplier, uint64_t thinkingMs) {
  int base = 10 * Discs(board, colour);
  for (int corner : kCorners) base += board[corner] == colour ? 50 : 0;
  // The signed cast lets 700 seconds give -100, which becomes 0; an unsigned difference would
  // wrap.
  const int bonus = std::max<int64_t>(0, kBonusSeconds - static_cast<int64_t>(thinkingMs / 1000));
  return base * multiplier + bonus;
}

void ReversiGame::SetResult(int playerDiscs, int opponentDiscs, int codes[2]) {
  if (playerDiscs > opponentDiscs) codes[0] = 0, codes[1] = 1;
  else if (playerDiscs < opponentDiscs) codes[0] = 1, codes[1] = 0;
  else codes[0] = codes[1] = 2;
}

int ReversiGame::StartFlips(const uint8_t* before, const uint8_t* after, int move, uint8_t* delays) {
  int longest = 0;
  const int mc = move % 9, mr = move / 9;
  for (int i = 0; i < kBoardBytes; ++i) {
    delays[i] = 0;
    if (i == move || before[i] == after[i]) continue;
    // With the move on index 30 (row 3, column 3), a disc on index 32 is two columns away and gets
    // 10 + 20 = 30. The farthest ring, 7, gives 80, which fits a byte.
    const int d = 10 + 10 * std::max(std::abs(i % 9 - mc), std::abs(i / 9 - mr));
    delays[i] = static_cast<uint8_t>(d);
    longest = std::max(longest, d);
  }
  return longest;
}

void ReversiGame::CountHints(const uint8_t* board, int side, uint8_t* hints) {
  static constexpr int kSteps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  const int other = side ^ 3;
  std::memset(hints, 0, kBoardBytes);
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      if (board[row * 9 + column] != 0) continue;
      int total = 0;
      for (const auto& step : kSteps) {
        int c = column + step[0], r = row + step[1], run = 0;
        while (OnDisplay(c, r) && board[r * 9 + c] == other) c += step[0], r += step[1], ++run;
        // A run counts only when a disc of `side` closes it: two opposing discs and then an own
        // one add 2, while a run that meets the edge or an empty square adds nothing.
        if (run > 0 && OnDisplay(c, r) && board[r * 9 + c] == side) total += run;
      }
      hints[row * 9 + column] = static_cast<uint8_t>(total);
    }
  }
}

// ---- Network play ----------------------------------------------------------------------------

void ReversiGame::SendOwn(int status) {
  if (own_.status != status || status == kMoveSent)
    platform::logf("reversi %d: sent %d move %d", sceDisplayGetVcount(), status, own_.move);
  own_.status = static_cast<uint8_t>(status);
  uint8_t bytes[kReversiRecordBytes];
  WriteMemberRecord(own_, bytes);
  link_->Send(bytes);
}

// Only a record the peer's game has written (in use) counts: the lobby's start record came before.
bool ReversiGame::PeerShows(std::initializer_list<int> statuses) const {
  if (peer_.inUse != 1) return false;
  for (int s : statuses)
    if (peer_.status == s) return true;
  return false;
}

// A lost peer, or a peer that sent no move: the game ends through the error message.
void ReversiGame::LinkFault() {
  link_->SetControlFlag(0);
  link_->Leave();
  host_->ShowMessage(kErrorText);
  flow_ = 16;
}

void ReversiGame::Quit() {
  if (!network_) {
    flow_ = 15;
    return;
  }
  link_->SetControlFlag(0);
  // With the result or the notice on show the peer needs no word, so the game finishes directly;
  // otherwise NetworkStep sends the quit from state 12.
  flow_ = flow_ == 10 || flow_ == 14 ? 15 : 12;
}

void ReversiGame::SyncNetwork() {
  if (!network_) return;
  NetworkExchange();
  NoteFlow();
}

// Runs in a fixed order: update the link, handle a disconnection, read the peer's record, look for
// a lost peer, then act on the flow state. A busy link ends the pass early, and the last record
// read stays in force.
void ReversiGame::NetworkExchange() {
  if (flow_ == 14) {
    link_->Sync();
    return;
  }
  link_->Update();
  if (flow_ == 15 || flow_ == 17 || flow_ == 18) return;
  if (link_->GetState() == ReversiLink::kDisconnected && flow_ != 10) {
    paused_ = false;
    host_->ReturnToPlay();
    flow_ = 15;
    return;
  }
  if (link_->IsBusy()) return;
  if (flow_ != 16) {
    link_->Sync();
    const uint8_t* peer = link_->GetMember(peerIndex_);
    if (peer) {
      const ReversiMemberRecord was = peer_;
      peer_ = ReadMemberRecord(peer);
      if (peer_.inUse != was.inUse || peer_.status != was.status)
        platform::logf("reversi %d: peer %d status %d", sceDisplayGetVcount(), peer_.inUse, peer_.status);
    }
  }
  if (ownIndex_ == 0 && flow_ != 16 && flow_ != 10 && link_->IsMemberLost(peerIndex_)) {
    LinkFault();
    return;
  }
  NetworkStep();
}

// What the exchange does in each flow state once the records are in.
void ReversiGame::NetworkStep() {
  const bool quitOpen = flow_ != 0 && flow_ != 10 && flow_ != 12 && flow_ != 13 && flow_ != 16;
  if (quitOpen && PeerShows({kQuitting})) {
    SendOwn(kQuitAck);
    link_->SetControlFlag(0);
    paused_ = false;
    host_->ReturnToPlay();
    flow_ = 14;
    return;
  }
  switch (flow_) {
    case 0:
      // Member 0 starts with kHostStart. Member 1 answers it with kHandshake, member 0 returns
      // kHandshake and goes on, and member 1 follows when it sees that.
      if (ownIndex_ == 0) {
        if (PeerShows({kHandshake})) {
          SendOwn(kHandshake);
          flow_ = 1;
        }
      } else {
        if (PeerShows({kHostStart})) SendOwn(kHandshake);
        // The host may already have made its first move when this console looks again.
        else if (own_.status == kHandshake && PeerShows({kHandshake, kReady, kMoveSent})) flow_ = 1;
      }
      break;
    // Repeated each frame, so a peer still waiting in state 8 or 13 gets to see it.
    case 10: SendOwn(kOver); break;
    case 12:
      quitFrames_ = 0;
      SendOwn(kQuitting);
      flow_ = 13;
      break;
    case 13:
      // Any of these ends the wait: 120 frames, a quit, answer or finished game from the peer, or
      // its loss. A peer that stays silent cannot hold up the quit.
      if (++quitFrames_ >= kNoticeFrames || PeerShows({kQuitting, kQuitAck, kOver}) || link_->IsMemberLost(peerIndex_)) {
        link_->SetControlFlag(0);
        flow_ = 15;
      }
      break;
    case 16:
      if (host_->RunMessage()) flow_ = 15;
      break;
    default: break;
  }
}
