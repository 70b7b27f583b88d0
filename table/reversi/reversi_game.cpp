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
#include "table/reversi/engine/korvex.h"

const int ReversiGame::kEngineLevels[kLevels] = {11, 12, 13, 14, 1, 3, 5, 7};

namespace {

constexpr int kSearchPriority = 42;
constexpr int kSearchStack = 10240;  // bytes
constexpr int kDropFrames = 10;
constexpr int kBonusSeconds = 600;
constexpr int kCorners[4] = {0, 7, 63, 70};  // a1, h1, a8, h8 on the display board

// The engine's text goes to the log a line at a time.
std::string gLine;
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

bool OnDisplay(int column, int row) { return column >= 0 && column < 8 && row >= 0 && row < 8; }

}  // namespace

ReversiGame::ReversiGame(ReversiGameHost* host) : host_(host) {
  uint64_t tick = 0;
  sceRtcGetCurrentTick(&tick);
  std::srand(static_cast<unsigned>(tick));
  const ReversiPlaySettings& s = host->GetPlaySettings();
  playMode_ = s.playMode;
  network_ = playMode_ == 2 || playMode_ == 3;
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
  opponentColour_ = playerColour_ ^ 3;
  Korvex::SetOutput(LogEngineText);
}

ReversiGame::~ReversiGame() {
  StopSearch();
  Korvex::SetOutput(nullptr);
}

void ReversiGame::Run(void*) { ThreadMain(); }

void ReversiGame::ThreadMain() {
  Korvex::Search(Korvex::settings.level[Korvex::board.side], 0, 32767);
  busy_ = false;
}

// A running search is asked to stop and waited for, so that it ends with the engine's position,
// table and clock lock released; then the thread is ended.
void ReversiGame::StopSearch() {
  if (GetState() == kStarted || GetState() == kSuspended) {
    Korvex::RequestAbort();
    if (GetState() == kSuspended) Resume();
    WaitEnd();
  }
  Terminate();
}

void ReversiGame::NewGame() {
  StopSearch();
  flow_ = savedFlow_ = 0;
  score_ = 0;
  drop_ = longest_ = 0;
  timeBase_ = turnElapsed_ = 0;
  clocks_[0] = clocks_[1] = 0;
  busy_ = paused_ = false;
  std::memset(delays_, 0, sizeof delays_);
  std::memset(hints_, 0, sizeof hints_);
  const char* argv[5];
  for (int i = 0; i < 5; ++i) argv[i] = arguments_[i];
  Korvex::NewGame(5, argv);
  Korvex::ShowPosition(true);
  TakeDisplayBoard();
}

const uint8_t* ReversiGame::GetEngineBoard() const { return Korvex::board.sq + 10; }
int ReversiGame::GetSideToMove() const { return Korvex::board.side; }
bool ReversiGame::IsHumanTurn() const { return Korvex::board.side == playerColour_; }
int ReversiGame::GetChosenMove() const { return Korvex::chosenMove; }

void ReversiGame::TakeDisplayBoard() { std::memcpy(display_, GetEngineBoard(), kBoardBytes); }

void ReversiGame::Update() {
  switch (flow_) {
    case 0:
      if (!network_) flow_ = 1;
      break;
    case 1:
      column_ = row_ = 3;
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
        Korvex::endgameReference = Korvex::board.side == Korvex::kWhite ? -Korvex::settings.target
                                                                          : Korvex::settings.target;
        flow_ = 3;
      } else {
        passSide_ = Korvex::board.side;
        Korvex::RecordMove(0);
        flow_ = 9;
      }
      break;
    case 3: StartTurn(); break;
    case 4: WaitForMove(); break;
    case 5:
      lastMove_ = Korvex::chosenMove;
      Korvex::RecordMove(Korvex::chosenMove);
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
      AdvanceFlips();
      if (--longest_ <= 0) {
        longest_ = 0;
        TakeDisplayBoard();
        flow_ = 8;
      }
      break;
    case 8: flow_ = 2; break;
    case 9:
    case 10:
    case 14: HandleInput(); break;
    case 15: Finish(); break;
    default: break;
  }
  blink_ = (blink_ + 2) % 60;
}

void ReversiGame::StartTurn() {
  timeBase_ = Korvex::Now();
  turnElapsed_ = 0;
  faces_[IsHumanTurn() ? 0 : 1] = 3;
  Korvex::chosenMove = kNoMove;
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
  const uint64_t step = now > timeBase_ ? now - timeBase_ : 0;
  timeBase_ = now;
  turnElapsed_ += step;
  uint64_t& clock = clocks_[IsHumanTurn() ? 0 : 1];
  clock = std::min(clock + step, kClockCap);
  if (busy_) {
    Korvex::UpdateClock(false);
    if (IsHumanTurn()) HandleInput();
    return;
  }
  if (flow_ != 4) return;
  TakeDisplayBoard();
  flow_ = 5;
}

void ReversiGame::HandleInput() {
  if (paused_) return;
  Pad& pad = host_->GetPad();
  auto pressed = [&](int b) { return pad[b].IsPressed(); };
  auto moved = [&](int b) { return pad[b].IsPressed() || pad[b].IsRepeat(); };
  switch (flow_) {
    case 4: {
      if (!IsHumanTurn()) return;
      const int column = column_, row = row_;
      if (moved(Pad::kLeft)) column_ = (column_ + 7) % 8;
      if (moved(Pad::kRight)) column_ = (column_ + 1) % 8;
      if (moved(Pad::kUp)) row_ = (row_ + 7) % 8;
      if (moved(Pad::kDown)) row_ = (row_ + 1) % 8;
      if (column != column_ || row != row_) host_->PlaySound(kEffectCursor);
      if (!pressed(Pad::kCircle)) return;
      StartMove(row_ * 9 + column_ + 10);
      break;
    }
    case 9:
      if (pressed(Pad::kCircle)) flow_ = 2;
      break;
    case 10:
    case 14:
      if (pressed(Pad::kCircle)) flow_ = 15;
      break;
    default: break;
  }
}

// The human's circle on a square: played when it is empty and turns discs, else nothing.
void ReversiGame::StartMove(int square) {
  Korvex::Analyse();
  if (Korvex::board.sq[square] == Korvex::kEmpty && Korvex::board.own[square] != 0) {
    Korvex::chosenMove = square;
    busy_ = false;
    flow_ = 5;
  } else {
    Korvex::chosenMove = kNoMove;
  }
}

void ReversiGame::AdvanceFlips() {
  bool starting = false;
  for (uint8_t& d : delays_) {
    starting |= d == 20;
    if (d > 0) --d;
  }
  if (starting) host_->PlaySound(kEffectTurn);
}

void ReversiGame::EndGame() {
  const int player = Discs(display_, playerColour_), opponent = Discs(display_, opponentColour_);
  SetResult(player, opponent, results_);
  faces_[0] = results_[0] == 2 ? 0 : results_[0] == 0 ? 1 : 2;
  faces_[1] = results_[1] == 2 ? 0 : results_[1] == 0 ? 1 : 2;
  score_ = ComputeScore(display_, playerColour_, network_ ? 5 : multiplier_, clocks_[0]);
  platform::logf("reversi %d: result %d %d, score %d", sceDisplayGetVcount(), results_[0], results_[1], score_);
  paused_ = false;
  host_->SetSceneState(kScenePlaying);
  flow_ = 10;
}

void ReversiGame::Finish() {
  StopSearch();
  if (playMode_ == 0 && score_ > host_->GetKeptScore()) host_->SetSceneState(kSceneHighScore);
  else host_->SetSceneState(kSceneLeaving);
}

// Suspends the search where it holds no engine lock: the clock lock is taken first, so the thread
// is parked outside its clock update.
void ReversiGame::Pause(bool on) {
  paused_ = on;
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

int ReversiGame::ComputeScore(const uint8_t* board, int colour, int multiplier, uint64_t thinkingMs) {
  int base = 10 * Discs(board, colour);
  for (int corner : kCorners) base += board[corner] == colour ? 50 : 0;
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
        if (run > 0 && OnDisplay(c, r) && board[r * 9 + c] == side) total += run;
      }
      hints[row * 9 + column] = static_cast<uint8_t>(total);
    }
  }
}
