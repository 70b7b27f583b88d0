// The block game object: stage set-up, the play states from the fade-in to the end, the end
// check, the camera and the ranking.
#include "games/block/block_game.h"

#include <cstdarg>
#include <cstdio>

#include "games/framework/setup/settings.h"

// Paddles, blocks, items and counts reach the host and each other through this pointer, so it must
// be set for as long as they exist.
TKdGame* kdGame = nullptr;

namespace {

constexpr int kFadeFrames = 15;
constexpr int kBuildStepFrames = 6;
constexpr int kBuildPauseFrames = 30;
constexpr int kCameraFrames = 75;
constexpr int kPanelFrames = 60, kReadyFrames = 90;  // the stage panel, then "ready" until 90
// Long loops that add or delete blocks call WorldFrame after each group of this size.
constexpr int kBlocksPerWorldFrame = 57;

struct CameraView {
  float eye[3], rx, ry;  // world units, degrees
};
constexpr CameraView kOverview{{-43, -8, -7}, -10.841f, 75.651f};
constexpr CameraView kPlayView{{0, -52.2f, -18.5f}, -70.484f, 0};

// Clears the pointer as well, because a null slot means free to the code that fills the arrays.
template <class T>
void Delete(T*& p) {
  delete p;
  p = nullptr;
}

}  // namespace

void setupKdCamera(TKdGame* game, int playView) { moveKdCamera(game, playView ? 1.0f : 0.0f); }

// Blends in a straight line from the overview at t 0 to the play view at t 1; at 0.5 the eye's
// first value is -21.5.
void moveKdCamera(TKdGame* game, float t) {
  for (int i = 0; i < 3; ++i) game->camEye[i] = kOverview.eye[i] + (kPlayView.eye[i] - kOverview.eye[i]) * t;
  game->camRx = kOverview.rx + (kPlayView.rx - kOverview.rx) * t;
  game->camRy = kOverview.ry + (kPlayView.ry - kOverview.ry) * t;
  game->host.Camera(game->camEye, game->camRx, game->camRy);
}

TKdGame::TKdGame(KdHost& h, const KdSettings& s) : host(h), settings(s) {
  // Set before anything else, as the objects made later use it.
  kdGame = this;
  host.Fade(1.0f);
  mode = settings.mode;
  if (mode == 0) stage = 0;
  else if (mode == 1) stage = settings.freeStage >= 0 && settings.freeStage < kKdStages ? settings.freeStage : 0;
  else stage = settings.vsStage >= 0 && settings.vsStage < kKdVersusStages ? settings.vsStage : host.Rand(10);
  ballCount = 2;
  ResetScore();
  setupKdCamera(this, 0);
  fieldModel = host.AddModel(kMdField);
}

TKdGame::~TKdGame() {
  host.Fade(1.0f);
  // Must come before kdGame is cleared, since the destructors of the objects remove their models
  // through it.
  ClearStage();
  host.RemoveModel(fieldModel);
  // Leaves the pointer alone if another game object has taken it over.
  if (kdGame == this) kdGame = nullptr;
}

void TKdGame::Trace(const char* format, ...) {
  char line[160];
  va_list args;
  va_start(args, format);
  // Longer text is cut to fit, so the line always ends properly.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  host.Trace(line);
}

// Changes the state and logs it; stateCount keeps its value.
void TKdGame::SetState(int s) {
  state = s;
  Trace("state %d stage %d score %d lives %d %d time %d", s, stage, score, lives[0], lives[1], seconds);
}

// A first start or a retry passes 1 to refill the lives; NextStage passes 0 to carry them over. A
// lives setting out of range counts as 0, which gives 3 lives in versus.
void TKdGame::SetupStage(int withLives) {
  if (withLives) {
    static const int kVersusLives[3] = {3, 5, 7};
    const int option = settings.lives >= 0 && settings.lives < 3 ? settings.lives : 0;
    lives[0] = mode == 2 ? kVersusLives[option] : 5;
    lives[1] = mode == 2 ? kVersusLives[option] : 0;
  }
  stateCount = 0;
  SetState(KD_FADE_IN);
  if (mode == 2) {
    // Versus starts in the play view with its blocks in place. The other modes start in the
    // overview, and StepBuild drops the blocks in later.
    setupKdCamera(this, 1);
    // The versus layouts come after the kKdStages normal ones.
    const StageLayout& layout = kdLayout(kKdStages + stage);
    for (int n = 0; n < layout.count; ++n) {
      const StageEntry& e = layout.entries[n];
      // With this setting item blocks become kind 0, so no capsules appear.
      AddBlock(settings.items == 1 && e.kind == 2 ? 0 : e.kind, e.column, e.row, e.level, 0);
      if ((n + 1) % kBlocksPerWorldFrame == 0) host.WorldFrame();
    }
    host.WorldFrame();
  } else {
    setupKdCamera(this, 0);
  }
  for (int i = 0; i < 2; ++i)
    if (paddles[i] == nullptr) paddles[i] = new TBar(i, host.AddModel(kMdBar0 + i), keptEffect[i]);
  for (int j = 0; j < ballCount; ++j)
    if (balls[j] == nullptr) balls[j] = new TBall(j);
  host.Fade(1.0f);
}

void TKdGame::NextStage() {
  // Read before ClearStage, which deletes the paddles.
  for (int i = 0; i < 2; ++i) keptEffect[i] = paddles[i] != nullptr ? paddles[i]->effect : 0;
  ClearStage();
  ++stage;
  SetupStage(0);
}

void TKdGame::ClearStage() {
  for (TCount*& c : counts) Delete(c);
  Delete(message);
  Delete(menu);
  for (TBar*& p : paddles) Delete(p);
  for (TBall*& b : balls) Delete(b);
  for (TItem*& i : items) Delete(i);
  DeleteBlocks();
}

void TKdGame::DeleteBlocks() {
  int deleted = 0;
  for (TBlock*& b : blocks) {
    if (b == nullptr) continue;
    Delete(b);
    if (++deleted % kBlocksPerWorldFrame == 0) host.WorldFrame();
  }
  host.WorldFrame();
}

void TKdGame::ResetScore() { score = seconds = frames = 0; }

void TKdGame::AddScore(int points) {
  // Compares against the room left, so the sum is not formed when it would pass the maximum.
  score = points > kKdMaxScore - score ? kKdMaxScore : score + points;
}

void TKdGame::AddLife(int player) {
  // Outside versus both paddles share the first counter.
  int& l = lives[mode == 2 ? player & 1 : 0];
  if (l < kKdMaxLives) ++l;
}

// Two balls lost in one frame on the last life must not take the count below 0.
int TKdGame::LoseLife(int player) {
  int& l = lives[mode == 2 ? player & 1 : 0];
  if (l > 0) --l;
  return l;
}

// Takes the first free slot; when the array is full the block is dropped.
void TKdGame::AddBlock(int kind, int column, int row, int level, int appear) {
  for (TBlock*& b : blocks)
    if (b == nullptr) {
      b = new TBlock(kind, column, row, level, appear);
      return;
    }
}

void TKdGame::AddItem(int column, int row, int player, int second) {
  for (TItem*& i : items)
    if (i == nullptr) {
      i = new TItem(column, row, player, second);
      return;
    }
}

void TKdGame::OpenCount(int player) {
  // A count that is already running is kept and not restarted.
  if (player >= 0 && player < 2 && counts[player] == nullptr) counts[player] = new TCount(player);
}

void TKdGame::CloseCount(int player) {
  if (player >= 0 && player < 2) Delete(counts[player]);
}

// Freezes or resumes the model motions. The objects themselves stand still because StepPause does
// not update them.
void TKdGame::PauseObjects(int pause) {
  const bool p = pause != 0;
  for (TCount* c : counts)
    if (c != nullptr) c->PauseMotion(p);
  for (TBar* b : paddles)
    if (b != nullptr) b->PauseMotion(p);
  for (TBlock* b : blocks)
    if (b != nullptr) b->PauseMotion(p);
  for (TItem* i : items)
    if (i != nullptr) i->PauseMotion(p);
  for (TBall* b : balls)
    if (b != nullptr) b->PauseMotion(p);
}

// ---- One frame -----------------------------------------------------------------------------------

int TKdGame::Step() {
  // Runs before the state's own step, so lives lost and blocks broken in the last frame end the
  // stage before anything moves again.
  CheckEnd();
  UpdateHud();
  switch (state) {
    case KD_PLAY: StepPlay(); break;
    case KD_FADE_IN: StepFadeIn(); break;
    case KD_FADE_OUT: StepFadeOut(0); break;
    case KD_BUILD: StepBuild(); break;
    case KD_CAMERA: StepCamera(); break;
    case KD_OPENING: StepOpening(); break;
    case KD_COUNT: StepCount(); break;
    case KD_PAUSE: StepPause(); break;
    // The arguments are the menu to open, the frames until the panel closes by itself and the
    // frames before a button may close it; -1 turns one off.
    case KD_CLEAR: StepResult(2, 90, -1); break;
    case KD_FREE_CLEAR: StepResult(1, 90, -1); break;
    case KD_ALL_CLEAR: StepResult(-1, 450, 150); break;
    case KD_GAME_OVER: StepResult(1, 150, -1); break;
    case KD_WIN_1P:
    case KD_WIN_2P: StepResult(1, -1, 90); break;
    case KD_RETRY: StepFadeOut(2); break;
    case KD_NEXT: StepFadeOut(1); break;
    // A state without a step, such as KD_END, returns 0 to tell the caller that the game is over.
    default: return 0;
  }
  return 1;
}

void TKdGame::EndWith(int jingle, int next, int panel) {
  host.Bgm(-1);
  host.Se(jingle);
  SetState(next);
  OpenMessage(panel);
  // Removes the counts without releasing the balls, so none is launched into a finished stage.
  CloseCount(0);
  CloseCount(1);
}

void TKdGame::OpenMessage(int kind) {
  delete message;
  message = new TMessage(kind);
}

void TKdGame::CheckEnd() {
  if (state != KD_PLAY) return;
  if (mode == 2) {
    // Player 1 is tested first, so if both run out in the same frame player 2 wins.
    if (lives[0] <= 0) EndWith(4, KD_WIN_2P, 6);
    else if (lives[1] <= 0) EndWith(4, KD_WIN_1P, 5);
    return;
  }
  // Comes before the block check: losing the last life in the frame that breaks the last block is
  // a game over.
  if (lives[0] <= 0) return EndWith(2, KD_GAME_OVER, 4);
  for (const TBlock* b : blocks)
    if (b != nullptr && b->state < 4) return;
  if (mode == 1) EndWith(4, KD_FREE_CLEAR, 2);
  else if (stage < kKdStages - 1) EndWith(3, KD_CLEAR, 2);
  else EndWith(3, KD_ALL_CLEAR, 3);
}

void TKdGame::UpdateCounts() {
  for (int p = 0; p < 2; ++p) {
    if (counts[p] == nullptr || counts[p]->Update()) continue;
    Delete(counts[p]);
    // The time is up, so the paddle lets go of its ball with velocity 0. ReleaseBall closes the
    // count too, but the slot is already empty.
    if (paddles[p] != nullptr) paddles[p]->ReleaseBall(0);
  }
}

void TKdGame::UpdateBlocks() {
  for (TBlock*& b : blocks)
    if (b != nullptr && !b->Update()) Delete(b);
}

void TKdGame::UpdateItems() {
  for (TItem*& i : items)
    if (i != nullptr && !i->Update()) Delete(i);
}

// Thirty steps make one second. Paddles move before items, so a caught effect shows from the next
// frame; balls move last and meet paddles and blocks where they now are.
void TKdGame::StepPlay() {
  if (++frames >= 30) {
    frames = 0;
    if (seconds < kKdMaxSeconds) ++seconds;
  }
  UpdateCounts();
  for (TBar* p : paddles)
    if (p != nullptr) p->Update();
  UpdateBlocks();
  UpdateItems();
  for (TBall* b : balls)
    if (b != nullptr) b->Update();
  // Tested at the end, so the frame is complete before everything stops.
  if (host.Pressed() & kKdStart) {
    host.Se(14);
    SetState(KD_PAUSE);
    OpenMessage(7);
    PauseObjects(1);
  }
}

void TKdGame::StepFadeIn() {
  if (stateCount <= kFadeFrames - 1) {
    host.Fade(1.0f - float(stateCount) / kFadeFrames);
    ++stateCount;
    return;
  }
  stateCount = 0;
  if (mode == 2) {
    host.Se(1);
    SetState(KD_OPENING);
    OpenMessage(0);
  } else {
    // One past the last column, because StepBuild lowers it before use.
    buildColumn = 20;
    SetState(KD_BUILD);
  }
}

// Each step drops the next column that has blocks, from column 19 down.
void TKdGame::StepBuild() {
  if (buildColumn > 0) {
    if (stateCount < kBuildStepFrames - 1) {
      ++stateCount;
    } else {
      stateCount = 0;
      const StageLayout& layout = kdLayout(stage);
      bool dropped = false;
      // Columns without blocks are skipped within the same step, so they cause no gap in the
      // rhythm.
      while (buildColumn > 0 && !dropped) {
        --buildColumn;
        for (int n = 0; n < layout.count; ++n) {
          const StageEntry& e = layout.entries[n];
          if (e.column != buildColumn) continue;
          // Starts three levels up, 6000 game units above its place, and fades in while
          // CheckSupport lets it fall.
          AddBlock(e.kind, e.column, e.row, e.level + 3, 1);
          dropped = true;
        }
      }
    }
  } else if (++stateCount >= kBuildPauseFrames) {
    stateCount = 0;
    SetState(KD_CAMERA);
  }
  // The blocks fall during the build, so they need their update here as well.
  UpdateBlocks();
}

void TKdGame::StepCamera() {
  if (stateCount <= kCameraFrames - 1) {
    // Counted up first, so t runs from 1/75 to exactly 1 and the camera ends in the play view.
    ++stateCount;
    moveKdCamera(this, float(stateCount) / kCameraFrames);
    return;
  }
  host.Se(0);
  stateCount = 0;
  SetState(KD_OPENING);
  OpenMessage(0);
}

void TKdGame::StepOpening() {
  if (message == nullptr) return;
  if (message->state != 3) {
    // State 1 is the open panel. At 60 frames it changes to kind 1, at 90 it closes, and state 3
    // then lets the count begin.
    if (message->state == 1) {
      ++stateCount;
      if (stateCount == kPanelFrames) message->SetKind(1);
      if (stateCount >= kReadyFrames) message->Close(), stateCount = 0;
    }
    return;
  }
  Delete(message);
  SetState(KD_COUNT);
  // The opening count borrows the slot of player 0; StepCount empties it before play, when
  // OpenCount needs it.
  counts[0] = new TCount(-1);
  host.Bgm(1);
}

void TKdGame::StepCount() {
  if (counts[0] != nullptr && counts[0]->Update()) return;
  Delete(counts[0]);
  SetState(KD_PLAY);
  // Balls held during the count are launched as play begins.
  for (TBar* p : paddles)
    if (p != nullptr) p->ReleaseBall(0);
}

void TKdGame::StepPause() {
  if (message != nullptr && message->state != 3) {
    // The menu waits until the pause panel is fully open.
    if (message->state != 1 || message->kind != 7) return;
    if (menu == nullptr) menu = new TMenuWindow(0);
    if (menu->Update()) return;
    const int result = menu->Result();
    Delete(menu);
    if (result == 0) {
      // Play goes on once the panel has closed and reached state 3. The other results leave the
      // panel to ClearStage.
      message->Close();
    } else if (result == 1) {
      host.Bgm(-1);
      SetState(KD_RETRY);
    } else if (result == 4) {
      host.Bgm(-1);
      SetState(KD_FADE_OUT);
    }
    return;
  }
  Delete(message);
  SetState(KD_PLAY);
  PauseObjects(0);
}

void TKdGame::CloseResultPanel() {
  // Both ways of closing a result panel pass through here, so the score is entered in either case.
  UpdateRanking();
  message->Close();
}

// The panel comes first, then the menu. For KD_ALL_CLEAR a held button closes the panel from frame
// 150, and it closes by itself after 450; for a versus win it waits for a button after frame 90.
void TKdGame::StepResult(int menuKind, int autoClose, int minFrames) {
  // Lets the last broken blocks finish vanishing behind the panel.
  UpdateBlocks();
  if (message != nullptr) {
    if (message->state == 0) {
      stateCount = 0;
    } else if (message->state == 1) {
      if (minFrames >= 0 && stateCount >= minFrames && (host.Held() & kKdAnyButton)) {
        CloseResultPanel();
      } else if (autoClose >= 0) {
        if (stateCount++ >= autoClose) CloseResultPanel();
      } else if (stateCount < minFrames) {
        ++stateCount;
      }
    } else if (message->state == 3) {
      Delete(message);
      // Without a menu the game fades out directly.
      if (menuKind < 0) SetState(KD_FADE_OUT);
      else menu = new TMenuWindow(menuKind);
    }
    return;
  }
  if (menu == nullptr || menu->Update()) return;
  const int result = menu->Result();
  Delete(menu);
  if (result == 2) SetState(KD_RETRY);
  else if (result == 3) SetState(KD_NEXT);
  else if (result == 4) SetState(KD_FADE_OUT);
}

// Kind 1 goes on to the next stage, 2 starts the same stage again and 0 ends the game.
void TKdGame::StepFadeOut(int kind) {
  if (stateCount == 0) host.StopAllSe();
  if (stateCount <= kFadeFrames - 1) {
    host.Fade(float(stateCount) / kFadeFrames);
    ++stateCount;
    return;
  }
  host.Fade(1.0f);
  stateCount = 0;
  if (kind == 1) {
    NextStage();
  } else if (kind == 2) {
    // A retry starts with normal paddles, a score of 0 and full lives.
    keptEffect[0] = keptEffect[1] = 0;
    ClearStage();
    ResetScore();
    SetupStage(1);
  } else {
    SetState(KD_END);
  }
}

// ---- Display -------------------------------------------------------------------------------------

void TKdGame::UpdateHud() {
  // The panel is updated here in each state, so the step methods just read its state.
  if (message != nullptr) message->Update();
  DrawHud();
}

void TKdGame::DrawHud() {
  if (message != nullptr) message->Draw();
  drawLifeBoard(host, 0, mode, lives[0]);
  if (mode == 2) drawLifeBoard(host, 1, mode, lives[1]);
  if (mode != 2) drawScoreBoard(host, score);
}

// ---- Ranking -------------------------------------------------------------------------------------

namespace {
FwRankEntry* Lines(int table) {
  FwRankTable& r = gameSettings.block.ranking;
  return table == 0 ? r.best : r.today;
}
int LineCount(int table) { return table == 0 ? kRankBest : kRankToday; }
}  // namespace

// A higher score wins, then a lower stage, then a time that is not longer. A full tie wins as
// well, so the newer result goes above the older one.
int TKdGame::TryRanking(int table, int line) {
  const FwRankEntry& e = Lines(table)[line];
  const bool wins = score != e.value[0]   ? score > e.value[0]
                    : stage != e.value[1] ? stage < e.value[1]
                                          : seconds <= e.value[2];
  if (!wins) return 0;
  InsertRanking(table, line);
  return 1;
}

void TKdGame::InsertRanking(int table, int line) {
  FwRankEntry* lines = Lines(table);
  // Works from the bottom up so that no line is overwritten before it is copied; the last line
  // drops out.
  for (int k = LineCount(table) - 1; k > line; --k) lines[k] = lines[k - 1];
  lines[line] = {{score, stage, seconds}};
  (table == 0 ? gameSettings.block.ranking.newestBest : gameSettings.block.ranking.newestToday) = line;
  Trace("ranking table %d line %d score %d stage %d time %d", table, line, score, stage, seconds);
}

int TKdGame::UpdateRanking() {
  // Just the main mode is ranked, once it has ended and with at least one point.
  if (mode != 0 || (state != KD_ALL_CLEAR && state != KD_GAME_OVER) || score < 1) return 0;
  int best = 0, today = 0;
  // Each search stops at the first line it beats, so a result is entered at most once per table.
  for (int line = 0; line < kRankBest && !best; ++line) best = TryRanking(0, line);
  for (int line = 0; line < kRankToday && !today; ++line) today = TryRanking(1, line);
  // The host saves when the best table has changed; an entry in today's table alone is not saved.
  return best ? host.SaveRanking() : today;
}

void initKdRanking(FwRankTable* table) {
  // Stage -1 with score 0 marks an empty line, which a score of 1 already beats.
  static const FwRankEntry kDefaults[kRankBest] = {{{50000, 10, 550}}, {{10000, 5, 600}}, {{1000, 3, 600}},
                                                   {{0, -1, 0}}, {{0, -1, 0}}};
  for (int k = 0; k < kRankBest; ++k) table->best[k] = kDefaults[k];
}

// Writes the best table with the lowest byte first, whatever the machine's own order: 50000
// becomes 80, 195, 0, 0 and -1 becomes four times 255.
void kdPackRanking(const FwRankTable& table, std::uint8_t out[kKdSaveBytes]) {
  int at = 0;
  for (const FwRankEntry& e : table.best)
    for (std::int32_t v : e.value)
      for (int b = 0; b < 4; ++b) out[at++] = std::uint8_t(std::uint32_t(v) >> (8 * b));
}

// Reads into local lines and checks them first, so data out of range returns 0 and leaves the
// table untouched. Stage -1 is accepted because empty lines use it.
int kdUnpackRanking(const std::uint8_t in[kKdSaveBytes], FwRankTable* table) {
  FwRankEntry lines[kRankBest];
  int at = 0;
  for (FwRankEntry& e : lines)
    for (std::int32_t& v : e.value) {
      std::uint32_t u = 0;
      for (int b = 0; b < 4; ++b) u |= std::uint32_t(in[at++]) << (8 * b);
      v = std::int32_t(u);
    }
  for (const FwRankEntry& e : lines)
    if (e.value[0] < 0 || e.value[0] > kKdMaxScore || e.value[1] < -1 || e.value[1] >= kKdStages ||
        e.value[2] < 0 || e.value[2] > kKdMaxSeconds)
      return 0;
  for (int k = 0; k < kRankBest; ++k) table->best[k] = lines[k];
  return 1;
}
