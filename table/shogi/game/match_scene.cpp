#include "table/shogi/game/match_scene.h"

#include <algorithm>
#include <cstdio>

#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"
#include "table/shogi/data/shogi_members.h"
#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/game/move_list.h"
#include "table/shogi/game/shogi_app.h"
#include "table/shogi/game/shogi_link.h"
#include "table/shogi/game/shogi_record.h"

namespace shogi {

namespace sm = shogi_members;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF, kLit = 0xFF40E0F0;
constexpr int kCheckNoticeFrames = 180;  // vertical blanks: the check notice closes itself after 3 s
constexpr int kReviewRows = 15;
constexpr int kRouletteTurnFrames = 3;   // vertical blanks a face shows while the roulette turns
constexpr int kRouletteHoldFrames = 120;  // vertical blanks the stopped face shows before the game
constexpr int kSquare = ShogiMatch::kSquarePixels;

enum Message : int {
  kAskPromote, kCheck, kCannotMoveText, kExposedText, kAskTakeBack, kAskResign, kAskQuit, kWon, kLost,
  kThinking, kScore, kPressCircle, kElapsed, kUndoLeft, kPeerQuitText, kLinkErrorText, kDrawnText, kFirstText,
  kSecondText, kStartPosition, kBack, kNetThinking, kHideWithR, kDot, kTakeBacksLeft,
};
const char* const kMessages =
    "成りますか？\r王手です\rそのコマを指すことはできません\r王が取られてしまいます\r待ったしますか？\r"
    "本当に投了しますか？\rゲームを終了しますか？\rあなたの勝ちです\rあなたの負けです\r"
    "CPU思考中\rスコア\r○ボタンを押してください\r経過時間\r待った　残り\r"
    "相手がゲームを終了しました。\r通信中にエラーが発生しました。\r引き分けです\r先手\r後手\r開始局面\r戻る\r思考中\rRボタンで非表示\r.\r"
    "あと　回待ったできます";

// The panels that ask yes or no, and their question.
int Question(int panel) {
  switch (panel) {
    case MatchScene::kPromotion: return kAskPromote;
    case MatchScene::kTakeBack: return kAskTakeBack;
    case MatchScene::kResignQuestion: return kAskResign;
    case MatchScene::kQuitQuestion: return kAskQuit;
    default: return -1;
  }
}

bool PlayerInCheck(const ShogiPosition& p, int player) { return IsAttackedAt(p, 1 - player) != 0; }

// The thinking box's dots: one more each kDotStep animation units, all gone after kDotCycle.
constexpr int kDotUnitsPerFrame = 16, kDotStep = 300, kDotCycle = 1200;
// The grounds behind the player's and the opponent's portraits (ABGR).
constexpr uint32_t kOwnTint = 0xFFA95797, kOpponentTint = 0xFFDC9134;

}  // namespace

MatchScene::MatchScene(ShogiApp& app, const MatchOptions& options)
    : ShogiScene(app, "Sound/Game.tnd"),
      options_(options),
      runner_(platform::kernel::virtualTime(), nullptr, 1) {
  match_ = std::make_unique<ShogiMatch>(runner_.Search(), runner_, turnClock_);
  pieces_.Load(app.Base(), "IMG/koma.gim");
  main_.Load(app.Base(), "IMG/main.gim");
  dialog_.Load(app.Base(), "IMG/Dialog.gim");
  helpPage_.Load(app.Base(), "IMG/Help1.gim");
  FontFace face(0);
  digits_ = std::make_unique<SceneText>(face, "0\r1\r2\r3\r4\r5\r6\r7\r8\r9\r:", 16);
  messages_ = std::make_unique<SceneText>(face, kMessages, 18);
  listMarks_ = std::make_unique<SceneText>(face, kListMarks, 16);
  listNumerals_ = std::make_unique<SceneText>(face, kListNumerals, 16);
  listPieces_ = std::make_unique<SceneText>(face, kListPieceNames, 16);
  listDigits_ = std::make_unique<SceneText>(face, kListDigits, 16);
  const int characters[2] = {options_[kOptOwnCharacter], options_[kOptOpponentCharacter]};
  for (int i = 0; i < 2; ++i) {
    faces_[i].Load(app.Base(), ("Img/chr" + std::to_string(characters[i] + 1) + ".gim").c_str());
    icons_[i] = CharacterIcon(characters[i]);
  }
  if (options_[kOptMode] >= 2 && app.Link()) {
    link_ = app.Link();
    matchStep_ = kOpening;
  }
  // Players on two consoles go by their nicknames, the computer by its character's name.
  const std::string own = Networked() ? NameLines({OwnNickname()}) : kCharacterNames[characters[0]];
  const std::string other = Networked() ? NameLines({link_->OtherNickname()}) : kCharacterNames[characters[1]];
  platform::logf("shogi: names %s / %s", own.c_str(), other.c_str());
  names_ = std::make_unique<SceneText>(face, (own + "\r" + other).c_str(), 16);
}

MatchScene::~MatchScene() {
  if (link_) link_->Leave();
  // The think is stopped and awaited before the match goes.
  match_->EndMatch(0);
  match_.reset();
}

bool MatchScene::PlayersTurn() const {
  const ShogiEngine& e = match_->Engine();
  return e.MoverKind() == 0 && (match_->State() == kPlayerToMove || match_->State() == kPieceSelected);
}

void MatchScene::WriteMatch(ShogiRecord& record) const { record.WriteMatch(options_, match_->Engine()); }

void MatchScene::Resume() {
  options_[kOptSuspended] = 0;
  match_->Tick();
}

void MatchScene::StartGame() {
  ShogiEngine& e = match_->Engine();
  ConfigureEngine(e, options_);
  if (Networked()) e.playerKind[1 - PlayerSide(options_)] = kRemotePlayer;
  e.engineFirst = PlayerSide(options_);
  const ShogiRecord* saved = app_.GetResumeRecord();
  if (app_.IsResumed() && saved) {
    const ShogiRecord copy = *saved;
    app_.DropResumeRecord();
    copy.ReplayHistory(e);
    e.RestoreTo(e.historyCount);
    copy.RestoreClocks(e);
    options_[kOptSuspended] = 0;
    match_->Tick();
  } else {
    match_->Begin();
  }
  if (Networked()) {
    platform::logf("shogi: network match, the player on side %d", PlayerSide(options_));
    exchange_ = std::make_unique<NetExchange>(PlayerSide(options_), link_->IsHost());
    own_ = exchange_->Start(*match_);
    own_.ready = kReadyMatch;
    link_->Publish(own_);
  }
  app_.GetSoundPlayer(0)->Play(0, 0);
  matchStep_ = kPlaying;
}

void MatchScene::Update() {
  pad_.Read();
  if (matchStep_ == kRoulette && StopsRoulette() && Pressed(Pad::kCircle)) return StopRoulette(rouletteFace_);
  if (matchStep_ != kPlaying) return;
  if (reviewing_) return ReviewInput();
  if (panel_ != kNoPanel) return PanelInput();
  if (Pressed(Pad::kSelect)) {
    helpShown_ = !helpShown_;
    Play(helpShown_ ? kOpened : kCancelled);
    return;
  }
  if (helpShown_) {
    if (Pressed(Pad::kCross)) helpShown_ = false;
    return;
  }
  if (Pressed(Pad::kStart) && !reachOpen_ && match_->State() != kNoGame) return OpenMenu();
  if (PlayersTurn()) BoardInput();
}

void MatchScene::BoardInput() {
  MoveCursor();
  if (Pressed(Pad::kTriangle) && !reachOpen_ && match_->CanTakeBack(options_[kOptUndoCount]))
    return OpenPanel(kTakeBack, 1);
  if (Pressed(Pad::kCircle)) return Click();
  if (Pressed(Pad::kCross) && match_->CancelSelection()) {
    reachOpen_ = false;
    cursor_.DropMark(true);
    Play(kCancelled);
  }
}

// Arrows move over the board; left of the first column is the hand column (board_cursor.h).
void MatchScene::MoveCursor() {
  const int keys[4] = {Pad::kLeft, Pad::kRight, Pad::kUp, Pad::kDown};
  bool moved = false;
  for (int direction = 0; direction < 4; ++direction)
    if (Pressed(keys[direction])) moved |= cursor_.Move(direction, *match_);
  if (moved) Play(kMoved);
}

void MatchScene::Click() {
  int px = 0, py = 0;
  cursor_.ScreenPoint(px, py);
  const int before = match_->State();
  const int result = match_->HitTest(px, py, options_[kOptAutoPromote]);
  if (result == -1) return OpenPanel(kCannotMove);
  if (match_->Question().open) return OpenPanel(kPromotion);
  const int now = match_->State();
  if (before == kPlayerToMove && now == kPieceSelected) {
    cursor_.SetMark();
    FillReach();
    if (reachOpen_) return Play(kPicked);
    match_->CancelSelection();
    cursor_.DropMark(true);
    return OpenPanel(kKingExposed);
  }
  // Placed or put back: the cursor stays where the click was.
  if (before == kPieceSelected && now != kPieceSelected) {
    reachOpen_ = false;
    Play(now == kPlayerToMove ? kCancelled : kPlaced);
    cursor_.DropMark(false);
  }
}

// The squares the selected piece can reach; a piece that reaches none is refused.
void MatchScene::FillReach() {
  reachOpen_ = false;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 9; ++y) {
      reach_[x][y] = match_->ProbeTarget(x, y) == 1;
      reachOpen_ |= reach_[x][y] != 0;
    }
}

void MatchScene::OpenPanel(Panel panel, int cursor) {
  panel_ = panel;
  panelCursor_ = cursor;
  panelFrames_ = 0;
}

void MatchScene::PanelInput() {
  if (ChoicesOf(panel_) == kYesNo) {
    if (Pressed(Pad::kLeft) || Pressed(Pad::kUp)) panelCursor_ = 0;
    if (Pressed(Pad::kRight) || Pressed(Pad::kDown)) panelCursor_ = 1;
    if (Pressed(Pad::kCircle)) return Answer(panelCursor_);
    if (Pressed(Pad::kCross)) return Answer(1);
    return;
  }
  if (panel_ == kMenu) return MenuInput();
  if (ChoicesOf(panel_) == kGameOverItems) {
    if (Pressed(Pad::kLeft)) panelCursor_ = kResultReview;
    if (Pressed(Pad::kRight)) panelCursor_ = kResultLeave;
    if (Pressed(Pad::kCircle)) return panelCursor_ == kResultReview ? StartReview() : LeaveAfterResult();
    return;
  }
  if (panel_ == kPeerQuit || panel_ == kLinkError) {
    if (Pressed(Pad::kCircle) || Pressed(Pad::kCross)) ClosedNetPanel();
    return;
  }
  // The notices close on circle or cross.
  if (Pressed(Pad::kCircle) || Pressed(Pad::kCross)) panel_ = kNoPanel;
}

void MatchScene::Answer(int choice) {
  const Panel panel = panel_;
  panel_ = kNoPanel;
  Play(choice == 0 ? kDecided : kCancelled);
  switch (panel) {
    case kPromotion:
      if (match_->AnswerPromotion(choice == 0 ? 1 : 0) != 1) return;
      reachOpen_ = false;
      cursor_.DropMark(false);
      return;
    case kTakeBack:
      if (choice == 0 && match_->TakeBack(options_[kOptUndoCount])) {
        // Back on the player's previous move's square, or the bottom row's middle before any.
        const ShogiEngine& e = match_->Engine();
        const ShogiMove* own = e.historyCount >= 2 ? &e.history[e.historyCount - 2] : nullptr;
        const bool flip = match_->Flipped();
        if (own && own->IsRealMove())
          cursor_.MoveTo(flip ? 8 - ColOf(own->to) : ColOf(own->to), flip ? 8 - RowOf(own->to) : RowOf(own->to));
        else
          cursor_.MoveTo(4, 8);
      }
      return;
    case kResignQuestion:
      if (choice != 0) return OpenPanel(kMenu, kMenuResign);
      match_->Resign();
      return AnnounceOwn();
    case kQuitQuestion:
      if (choice != 0) return OpenPanel(kMenu, kMenuQuit);
      match_->Abort();
      if (Networked()) return RequestQuit();
      matchStep_ = kLeave;
      return;
    default: return;
  }
}

bool MatchScene::PlayersRecordTurn() const { return match_->Engine().historyCount % 2 == PlayerSide(options_); }

// The menu opens on its first item on the player's turn, else on the first item offered then.
void MatchScene::OpenMenu() {
  Play(kOpened);
  OpenPanel(kMenu, PlayersRecordTurn() ? kMenuReview : Networked() ? kMenuQuit : kMenuSuspend);
}

bool MatchScene::MenuItemOffered(int item) const {
  if (item == kMenuSuspend) return !Networked();
  if (item == kMenuReview || item == kMenuResign) return PlayersRecordTurn();
  return true;
}

// The cursor passes over the items not offered now; resigning needs a game that still runs.
void MatchScene::MenuInput() {
  const int before = panelCursor_;
  if (Pressed(Pad::kUp)) {
    int item = panelCursor_ - 1;
    while (item >= 0 && !MenuItemOffered(item)) --item;
    if (item >= 0) panelCursor_ = item;
  }
  if (Pressed(Pad::kDown)) {
    int item = panelCursor_ + 1;
    while (item < kMenuItems && !MenuItemOffered(item)) ++item;
    if (item < kMenuItems) panelCursor_ = item;
  }
  if (panelCursor_ != before) Play(kMoved);
  if (Pressed(Pad::kCross) || Pressed(Pad::kStart)) return MenuChosen(kMenuBack);
  if (!Pressed(Pad::kCircle)) return;
  if (panelCursor_ == kMenuResign && match_->State() == kNoGame) return Play(kDecided);
  MenuChosen(panelCursor_);
}

void MatchScene::MenuChosen(int item) {
  if (item == kMenuReview) return StartReview();
  Play(item == kMenuBack || item == kMenuQuit ? kCancelled : kDecided);
  panel_ = kNoPanel;
  switch (item) {
    case kMenuResign: return OpenPanel(kResignQuestion, 1);
    case kMenuQuit: return OpenPanel(kQuitQuestion, 1);
    case kMenuSuspend:
      // A network game cannot be taken up again later: the other console would be gone.
      if (Networked()) return OpenPanel(kMenu, kMenuSuspend);
      match_->Abort();
      options_[kOptSuspended] = 1;
      if (app_.IsSaveDisabled()) {
        matchStep_ = kLeave;
      } else {
        app_.SaveResume();
      }
      return;
    default: return;
  }
}

// Takes a finished think over, logs new records, raises the check notice and the result.
void MatchScene::Poll() {
  if (match_->PollThink()) {
    const int player = PlayerSide(options_);
    if (match_->Engine().MoverKind() == 0) Play(kPlaced);
    if (panel_ == kNoPanel && match_->State() == kPlayerToMove && PlayerInCheck(match_->Engine().position, player))
      OpenPanel(kCheckNotice);
  }
  LogRecords();
  // Once a turn: a player without a legal move is left to resign from the menu.
  const int records = match_->Engine().historyCount;
  if (PlayersTurn() && movesCheckedAt_ != records) {
    movesCheckedAt_ = records;
    if (!HasLegalMove(match_->Engine().position)) platform::logf("shogi: side %d has no legal move", match_->SideToMove());
  }
  CheckEnd();
  if (panel_ == kCheckNotice && ++panelFrames_ > kCheckNoticeFrames) panel_ = kNoPanel;
}

void MatchScene::LogRecords() {
  const ShogiEngine& e = match_->Engine();
  if (e.historyCount < logged_) {
    platform::logf("shogi: taken back to %d records", e.historyCount);
    logged_ = e.historyCount;
  }
  for (; logged_ < e.historyCount; ++logged_) {
    std::string csa;
    ShogiText::CsaRecord(csa, e.history[logged_]);
    platform::logf("shogi: record %d %s clocks %d %d", logged_ + 1, csa.c_str(), e.engineClock[0], e.engineClock[1]);
    platform::logf("shogi: list row %s", MoveListText(MoveListRowOf(e.history[logged_], logged_)).c_str());
  }
}

void MatchScene::CheckEnd() {
  const ShogiEngine& e = match_->Engine();
  if (panel_ == kResult || e.historyCount == 0 || e.history[e.historyCount - 1].special < 2) return;
  playerWon_ = e.winner == PlayerSide(options_);
  score_ = playerWon_ && options_[kOptMode] == 1 ? std::max(match_->HandValue(), 0) : 0;
  platform::logf("shogi: result %s score %d", playerWon_ ? "won" : "lost", score_);
  reachOpen_ = false;
  OpenPanel(kResult, kResultLeave);
}

// A quick game won above the best score saves the new best before the scene leaves. A game taken
// up from the save writes it again too, so that the save no longer offers the finished game.
void MatchScene::LeaveAfterResult() {
  Play(kDecided);
  const bool newBest = options_[kOptMode] == 1 && score_ > app_.GetBestRecord();
  if (newBest) app_.SetBestRecord(score_);
  if ((newBest || app_.IsResumed()) && !app_.IsSaveDisabled()) return app_.SaveResume();
  matchStep_ = kLeave;
}

void MatchScene::Draw() {
  DrawBoard();
  if (reachOpen_ && options_[kOptMoveHelp] == 0) {
    box_.SetColor(kReachColour);
    const bool flip = match_->Flipped();
    for (int x = 0; x < 9; ++x)
      for (int y = 0; y < 9; ++y)
        if (reach_[x][y])
          box_.FillRect(ShogiMatch::kBoardX + kSquare * (flip ? 8 - x : x), ShogiMatch::kBoardY + kSquare * (flip ? 8 - y : y),
                        kSquare - 1, kSquare - 1);
  }
  if (matchStep_ >= kPlaying) {
    DrawPieces();
    DrawHands();
  }
  if (reviewing_) {
    DrawReview();
  } else {
    const int bottom = match_->BottomSide();
    if (matchStep_ >= kPlaying) UpdateIcons();
    DrawSide(1 - bottom, 6, false);
    DrawSide(bottom, 205, true);
    DrawMoveList();
    if (matchStep_ == kPlaying && PlayersTurn() && panel_ == kNoPanel) DrawCursor();
    if (matchStep_ < kLeave) DrawPanel();
  }
  if (helpShown_) helpPage_.DrawSprite(0, 0, 480, 272, 0, 0);
  if (matchStep_ == kRoulette) DrawRoulette();
  if (Networked()) NetFrame();
  if (matchStep_ == kPlaying) Poll();
  if (matchStep_ == kRoulette) StepRoulette();
  if (matchStep_ == kFading && !fade_.Step(1)) {
    if (options_[kOptSide] == 2) OpenRoulette();
    else matchStep_ = kStart;
  }
  if (matchStep_ == kStart) StartGame();
  StepLeaving();
}

// Reviewing the record ("棋譜", the dialog sheet's first row) and leaving ("終了", its fourth).
void MatchScene::DrawResultItems() {
  const int rows[2] = {0, 60};
  for (int i = 0; i < 2; ++i)
    dialog_.DrawSpriteScaled(78 + 94 * i, 150, 90, 20, i == panelCursor_ ? 120 : 0, rows[i], 120, 20);
}

// The review starts on the starting position; the game is over, so nothing else uses the engine's
// position meanwhile.
void MatchScene::StartReview() {
  Play(kOpened);
  reviewing_ = true;
  reviewRow_ = 0;
  ReviewTo(0);
}

// Up and down step one record, left and right five; cross goes back to the result.
void MatchScene::ReviewInput() {
  const ShogiEngine& e = match_->Engine();
  if (Pressed(Pad::kCross)) {
    Play(kCancelled);
    reviewing_ = false;
    return ReviewTo(e.historyCount);
  }
  const int step = Pressed(Pad::kUp) ? -1 : Pressed(Pad::kDown) ? 1 : Pressed(Pad::kLeft) ? -5 : Pressed(Pad::kRight) ? 5 : 0;
  const int position = std::clamp(reviewPos_ + step, 0, e.historyCount);
  if (position == reviewPos_) return;
  reviewRow_ = std::clamp(reviewRow_ + position - reviewPos_, 0, std::min(kReviewRows - 1, position));
  Play(kMoved);
  ReviewTo(position);
}

// The engine's position after `position` records; the clocks stay those of the game's end.
void MatchScene::ReviewTo(int position) {
  ShogiEngine& e = match_->Engine();
  const int clocks[2] = {e.engineClock[0], e.engineClock[1]};
  reviewPos_ = position;
  e.RestoreTo(std::min(position, e.keyCount));
  e.engineClock[0] = clocks[0];
  e.engineClock[1] = clocks[1];
  if (reviewing_) platform::logf("shogi: review at record %d", position);
}

// The right-hand side becomes the record's list: the highlighted row is the reviewed record (the
// starting position above the first).
void MatchScene::DrawReview() {
  box_.SetColor(kReviewColour);
  box_.FillRect(332, 0, 148, 272);
  box_.SetColor(kReviewBarColour);
  box_.FillRect(332, 28 + 13 * reviewRow_, 148, 13);
  dialog_.DrawSprite(334, 256, sm::kPadButtonCell, sm::kPadButtonCell, sm::kCrossButtonX, sm::kPadButtonY);
  messages_->Draw(kBack, 350, 257, 0, 13, 70, 0, kWhite);
  const int first = reviewPos_ - reviewRow_ - 1;
  for (int row = 0; row < kReviewRows && DrawListRow(first + row, 357, 28 + 13 * row); ++row) {
  }
}

// Over the link the guest's roulette starts on the other face than the host's.
void MatchScene::OpenRoulette() {
  rouletteFace_ = Networked() && !link_->IsHost() ? 1 : 0;
  rouletteStopped_ = false;
  rouletteFrames_ = 0;
  matchStep_ = kRoulette;
}

// Only this console's player stops it; over the link, only the host's.
bool MatchScene::StopsRoulette() const { return !rouletteStopped_ && (!Networked() || link_->IsHost()); }

void MatchScene::StopRoulette(int face) {
  rouletteFace_ = face;
  rouletteStopped_ = true;
  rouletteFrames_ = 0;
  Play(kDecided);
  platform::logf("shogi: the roulette stopped on side %d", face);
}

void MatchScene::StepRoulette() {
  ++rouletteFrames_;
  if (!rouletteStopped_ && rouletteFrames_ >= kRouletteTurnFrames) {
    rouletteFace_ ^= 1;
    rouletteFrames_ = 0;
    Play(kTick);
  } else if (rouletteStopped_ && rouletteFrames_ >= kRouletteHoldFrames) {
    options_[kOptSide] = rouletteFace_;
    matchStep_ = kStart;
  }
}

void MatchScene::DrawRoulette() {
  box_.SetColor(0xE0202040);
  box_.FillRect(70, 70, 200, 110);
  box_.SetColor(kWhite);
  box_.DrawFrame(70, 70, 200, 110, 2);
  messages_->Draw(rouletteFace_ == 0 ? kFirstText : kSecondText, 70, 95, 200, 32, 100, 0, kWhite);
  if (StopsRoulette()) messages_->Draw(kPressCircle, 70, 150, 200, 20, 70, 0, kWhite);
}

void MatchScene::StepLeaving() {
  if (matchStep_ == kLeave) {
    app_.GetSoundPlayer(0)->Fade(0, 0.96f);
    fade_.Start(kFadeFrames);
    matchStep_ = kFadingOut;
  } else if (matchStep_ == kFadingOut && !fade_.Step(0)) {
    app_.GetSoundPlayer(0)->Stop();
    matchStep_ = kFinished;
  }
}

void MatchScene::DrawBoard() {
  for (int i = 0; i < 4; ++i) main_.DrawSprite(sm::kTileW * (i % 2), sm::kTileH * (i / 2), sm::kTileW, sm::kTileH, 0, 0);
  for (int x = 332; x < 480; x += sm::kTileW) main_.DrawSprite(x, 0, sm::kTileW, 272, 0, 0);
  box_.SetColor(kBoardColour);
  box_.FillRect(42, 0, 248, 248);
  box_.SetColor(kLineColour);
  box_.FillRect(290, 1, 1, 248);
  box_.FillRect(43, 248, 248, 1);
  for (int i = 0; i < 10; ++i) {
    box_.FillRect(53, 11 + kSquare * i, 226, 1);
    box_.FillRect(53 + kSquare * i, 12, 1, 225);
  }
  const bool flip = match_->Flipped();
  for (int i = 0; i < 9; ++i) {
    const int n = flip ? 8 - i : i;
    main_.DrawSprite(280, 20 + kSquare * i, sm::kNumeralCell, sm::kNumeralCell, sm::kFileNumberX + sm::kNumeralCell * n,
                     sm::kRowNumeralY);
    main_.DrawSprite(61 + kSquare * i, 1, sm::kNumeralCell, sm::kNumeralCell, sm::kFileNumberX + sm::kNumeralCell * (8 - n),
                     sm::kFileNumberY);
  }
  // The undo counter box under the board.
  box_.SetColor(kLineColour);
  box_.FillRect(118, 252, 98, 18);
  box_.SetColor(0xFF6F4225);
  box_.FillRect(117, 251, 98, 18);
  messages_->Draw(kUndoLeft, 120, 252, 0, 16, 70, 0, kWhite);
  digits_->Draw(options_[kOptUndoCount], 190, 252, 12, 16, 90, 0, kLit);
}

void MatchScene::DrawPieces() {
  const ShogiPosition& p = match_->Engine().position;
  const bool flip = match_->Flipped();
  const int bottom = match_->BottomSide();
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& piece = p.pieces[i];
    if (piece.square == kOff || piece.square == kEmpty) continue;
    const int x = ColOf(piece.square), y = RowOf(piece.square);
    const int sx = flip ? 8 - x : x, sy = flip ? 8 - y : y;
    const int row = (piece.side == bottom ? 0 : 2) + piece.promoted;
    pieces_.DrawSprite(ShogiMatch::kBoardX + kSquare * sx, ShogiMatch::kBoardY + kSquare * sy, sm::kPieceCell,
                       sm::kPieceCell, sm::kPieceCell * piece.kind, sm::kPieceCell * row);
  }
  // The last move's destination, marked in the mover's colour.
  const ShogiEngine& e = match_->Engine();
  const ShogiMove* last = e.historyCount > 0 ? &e.history[e.historyCount - 1] : nullptr;
  if (last && last->IsRealMove()) {
    const int x = ColOf(last->to), y = RowOf(last->to);
    main_.DrawSprite(69 + kSquare * (flip ? 8 - x : x), 27 + kSquare * (flip ? 8 - y : y), sm::kMarkCell, sm::kMarkCell,
                     last->side == 0 ? sm::kMarkX0 : sm::kMarkX1, sm::kMarkY);
  }
}

// The bottom side's hand down the left column (rook first), the other side's on the right.
void MatchScene::DrawHands() {
  const ShogiPosition& p = match_->Engine().position;
  const int bottom = match_->BottomSide();
  for (int kind = kRook; kind <= kPawn; ++kind) {
    const int rows[2] = {7 - kind, kind - 1};
    for (int s = 0; s < 2; ++s) {
      const int side = s == 0 ? bottom : 1 - bottom;
      const int count = p.hands[side][kind];
      if (count == 0) continue;
      const int x = s == 0 ? ShogiMatch::kHandX : ShogiMatch::kOpponentHandX;
      const int y = (s == 0 ? ShogiMatch::kHandY : ShogiMatch::kOpponentHandY) + kSquare * rows[s];
      pieces_.DrawSprite(x, y, 22, 22, sm::kPieceCell * kind, s == 0 ? 0 : 2 * sm::kPieceCell);
      if (count > 1) digits_->Draw(std::min(count, 9), x + 23, y + 6, 0, 14, 80, 0, kWhite);
    }
  }
}

// The picked-up piece leaves its square (or its hand row) and follows the cursor; the cursor's
// frame is lit while it carries one.
void MatchScene::DrawCursor() {
  const int left = cursor_.InHandColumn() ? ShogiMatch::kHandX : ShogiMatch::kBoardX + kSquare * cursor_.X();
  const int top = (cursor_.InHandColumn() ? ShogiMatch::kHandY : ShogiMatch::kBoardY) + kSquare * cursor_.Y();
  if (cursor_.HasMark() && match_->State() == kPieceSelected) {
    if (cursor_.MarkX() >= 0) {
      box_.SetColor(kBoardColour);
      box_.FillRect(ShogiMatch::kBoardX + kSquare * cursor_.MarkX(), ShogiMatch::kBoardY + kSquare * cursor_.MarkY(),
                    kSquare - 1, kSquare - 1);
    }
    DrawHeldPiece();
  }
  main_.DrawSprite(left, top, sm::kCursorCell, sm::kCursorCell, cursor_.HasMark() ? sm::kCursorLitX : sm::kCursorX,
                   sm::kCursorY);
}

void MatchScene::DrawHeldPiece() {
  const ShogiPosition& p = match_->Engine().position;
  int kind = match_->SelectedHandKind(), promoted = 0;
  if (kind <= 0) {
    const int piece = p.At(Square(match_->SelY(), match_->SelX()));
    if (piece >= kMaxPieces) return;
    kind = p.pieces[piece].kind;
    promoted = p.pieces[piece].promoted;
  }
  const int x = cursor_.InHandColumn() ? ShogiMatch::kHandX : ShogiMatch::kBoardX + kSquare * cursor_.X();
  const int y = (cursor_.InHandColumn() ? ShogiMatch::kHandY : ShogiMatch::kBoardY) + kSquare * cursor_.Y();
  pieces_.DrawSprite(x, y, sm::kPieceCell, sm::kPieceCell, sm::kPieceCell * kind, sm::kPieceCell * promoted);
}

// The portraits look up on their turn; the side giving check is pleased and the one in check
// troubled; once the game is over the winner is pleased and the loser troubled.
void MatchScene::UpdateIcons() {
  const ShogiEngine& e = match_->Engine();
  const int player = PlayerSide(options_);
  int facings[2];  // the player's, the opponent's
  if (e.historyCount > 0 && e.history[e.historyCount - 1].special >= 2) {
    const bool won = e.winner == player;
    facings[0] = won ? CharacterIcon::kPleased : CharacterIcon::kTroubled;
    facings[1] = won ? CharacterIcon::kTroubled : CharacterIcon::kPleased;
  } else {
    const bool own = PlayersRecordTurn();
    facings[0] = own ? CharacterIcon::kOnTurn : CharacterIcon::kAtRest;
    facings[1] = own ? CharacterIcon::kAtRest : CharacterIcon::kOnTurn;
    const int toMove = match_->SideToMove();
    if (IsAttackedAt(e.position, 1 - toMove)) {
      const int checked = toMove == player ? 0 : 1;
      facings[checked] = CharacterIcon::kTroubled;
      facings[1 - checked] = CharacterIcon::kPleased;
    }
  }
  for (int i = 0; i < 2; ++i) {
    icons_[i].SetFacing(facings[i]);
    if (matchStep_ == kPlaying) icons_[i].Animate();
  }
  if (facings[0] != loggedFacings_[0] || facings[1] != loggedFacings_[1]) {
    platform::logf("shogi: portraits %d %d", facings[0], facings[1]);
    loggedFacings_[0] = facings[0];
    loggedFacings_[1] = facings[1];
  }
}

// One side's frame (lit on its turn), name, character, label and clock.
void MatchScene::DrawSide(int side, int y, bool bottom) {
  const bool toMove = match_->SideToMove() == side && match_->State() != kNoGame;
  main_.DrawSprite(338, y, sm::kFrameW, sm::kFrameH, toMove ? sm::kFrameLitX : 0, sm::kFrameY);
  const bool player = side == PlayerSide(options_);
  const int label = player ? sm::kPlayerLabelY : Networked() ? sm::kOpponentLabelY : sm::kComputerLabelY;
  main_.DrawSprite(341, y + 45, label == sm::kComputerLabelY ? 30 : 40, 12, sm::kLabelX, label);
  names_->Draw(player ? 0 : 1, 387, y + 12, 0, 20, 70, 0, kWhite);
  // The portrait on its own ground: the player's purple, the opponent's blue, so that the same
  // character on both sides is still told apart.
  const CharacterIcon& icon = icons_[player ? 0 : 1];
  box_.SetColor(player ? kOwnTint : kOpponentTint);
  box_.FillRect(341, y + 3, CharacterIcon::kCell, CharacterIcon::kCell);
  faces_[player ? 0 : 1].DrawSprite(341, y + 3, CharacterIcon::kCell, CharacterIcon::kCell, icon.CellX(), icon.CellY());
  int seconds = match_->Engine().engineClock[side];
  if (toMove && match_->State() <= kPieceSelected) seconds += match_->ReadClock();
  DrawClock(seconds, bottom ? 186 : 75);
}

void MatchScene::DrawClock(int seconds, int y) {
  messages_->Draw(kElapsed, 342, y, 0, 12, 60, 0, kWhite);
  const int parts[3] = {std::min(seconds / 3600, 99), seconds / 60 % 60, seconds % 60};
  const int xs[6] = {400, 410, 425, 435, 450, 460};
  for (int i = 0; i < 3; ++i) {
    digits_->Draw(parts[i] / 10, xs[2 * i], y, 10, 12, 70, 0, kWhite);
    digits_->Draw(parts[i] % 10, xs[2 * i + 1], y, 10, 12, 70, 0, kWhite);
  }
  digits_->Draw(10, 418, y, 6, 12, 70, 0, kWhite);
  digits_->Draw(10, 443, y, 6, 12, 70, 0, kWhite);
}

// The latest records under the starting position's row until they push it out.
void MatchScene::DrawMoveList() {
  box_.SetColor(0xFF303030);
  box_.FillRect(338, 97, 136, 78);
  const int count = match_->Engine().historyCount;
  const int first = count > 4 ? count - 5 : -1;
  for (int row = 0; row < 7 && DrawListRow(first + row, 344, 103 + 13 * row); ++row) {
  }
}

// The number's three digits, the mark, then the destination and the piece's name (or "投了").
bool MatchScene::DrawListRow(int index, int x, int y) {
  const ShogiEngine& e = match_->Engine();
  if (index >= e.historyCount) return false;
  if (index < 0) {
    messages_->Draw(kStartPosition, x, y, 0, 13, 70, 0, kWhite);
    return true;
  }
  const MoveListRow row = MoveListRowOf(e.history[index], index);
  const int digits[3] = {row.number / 100 % 10, row.number / 10 % 10, row.number % 10};
  for (int i = 0; i < 3; ++i) listDigits_->Draw(digits[i], x + 10 * i, y, 0, 13, 70, 0, kWhite);
  listMarks_->Draw(row.mark, x + 35, y, 0, 13, 70, 0, kWhite);
  if (row.end) {
    listMarks_->Draw(kListEndMark, x + 50, y, 0, 13, 70, 0, kWhite);
    return false;
  }
  listDigits_->Draw(row.file, x + 50, y, 0, 13, 70, 0, kWhite);
  listNumerals_->Draw(row.row - 1, x + 62, y, 0, 13, 70, 0, kWhite);
  listPieces_->Draw(row.pieceName, x + 74, y, 0, 13, 70, 0, kWhite);
  if (row.promotes) listPieces_->Draw(kListPromotes, x + 86, y, 0, 13, 70, 0, kWhite);
  return true;
}

// The computer's or the other player's turn, with dots that come one by one.
void MatchScene::DrawThinking() {
  const bool waiting = matchStep_ == kPlaying && match_->State() != kNoGame && match_->Engine().MoverKind() != 0;
  const bool shown = waiting && !pad_[Pad::kR].IsDown();
  if (waiting && shown != thinkingShown_) platform::logf("shogi: thinking box %s", shown ? "shown" : "hidden");
  thinkingShown_ = shown;
  if (!shown) return;
  thinkingDots_ = thinkingDots_ + kDotUnitsPerFrame > kDotCycle ? 0 : thinkingDots_ + kDotUnitsPerFrame;
  box_.SetColor(kResultColour);
  box_.FillRect(86, 104, 160, 64);
  box_.SetColor(kWhite);
  box_.DrawFrame(86, 104, 160, 64, 1);
  const int dotsX = Networked() ? 183 : 205;
  messages_->Draw(Networked() ? kNetThinking : kThinking, Networked() ? 140 : 129, 124, 0, 0, 75, 0, kWhite);
  for (int i = 0; i < 3; ++i)
    if (thinkingDots_ > kDotStep * (i + 1)) messages_->Draw(kDot, dotsX + 5 * i, 124, 0, 0, 75, 0, kWhite);
  messages_->Draw(kHideWithR, 120, 150, 0, 0, 60, 0, kWhite);
}

// The five items, those not offered now half transparent.
void MatchScene::DrawMenu() {
  box_.SetColor(kResultColour);
  box_.FillRect(60, 48, 212, 176);
  box_.SetColor(kWhite);
  box_.DrawFrame(59, 47, 214, 178, 1);
  for (int i = 0; i < kMenuItems; ++i) {
    dialog_.SetColor(MenuItemOffered(i) ? kWhite : 0x7FFFFFFF);
    dialog_.DrawSprite(106, 64 + 30 * i, 120, 20, i == panelCursor_ ? 120 : 0, 20 * i);
  }
  dialog_.SetColor(kWhite);
}

void MatchScene::DrawPanel() {
  if (panel_ == kNoPanel) return DrawThinking();
  if (panel_ == kMenu) return DrawMenu();
  if (ChoicesOf(panel_) == kYesNo) return DrawQuestion();
  const bool result = panel_ == kResult;
  box_.SetColor(result ? kResultColour : 0xE0202040);
  box_.FillRect(70, 70, 200, 110);
  box_.SetColor(kWhite);
  box_.DrawFrame(70, 70, 200, 110, 2);
  if (result) {
    messages_->Draw(playerWon_ ? kWon : kLost, 70, 80, 200, 24, 100, 0, kWhite);
    if (options_[kOptMode] == 1) {
      messages_->Draw(kScore, 90, 112, 0, 18, 80, 0, kWhite);
      const std::string digits = std::to_string(score_);
      for (size_t i = 0; i < digits.size(); ++i)
        digits_->Draw(digits[i] - '0', 251 - 12 * static_cast<int>(digits.size() - i), 112, 12, 18, 90, 0, 0xFFA0A0FF);
    }
  } else {
    const int text = panel_ == kCheckNotice ? kCheck
                     : panel_ == kPeerQuit    ? kPeerQuitText
                     : panel_ == kLinkError   ? kLinkErrorText
                     : panel_ == kDrawn       ? kDrawnText
                     : panel_ == kCannotMove  ? kCannotMoveText
                                              : kExposedText;
    messages_->Draw(text, 70, 90, 200, 24, 80, 0, kWhite);
  }
  if (ChoicesOf(panel_) == kGameOverItems) DrawResultItems();
}

// The question over its yes and no buttons, the cursor's lit (the answer circle gives); the
// take-back question says first how many take-backs are left.
void MatchScene::DrawQuestion() {
  box_.SetColor(kResultColour);
  box_.FillRect(60, 88, 212, 94);
  box_.SetColor(kWhite);
  box_.DrawFrame(60, 88, 212, 94, 1);
  if (panel_ == kTakeBack) {
    // The count goes into the line's gap, the third of its eleven characters.
    const int width = messages_->Width(kTakeBacksLeft, 75), left = 61 + (210 - width) / 2;
    messages_->Draw(kTakeBacksLeft, 61, 102, 210, 0, 75, 0, kWhite);
    digits_->Draw(options_[kOptUndoCount], left + 2 * width / 11, 102, width / 11, 0, 75, 0, kWhite);
    messages_->Draw(kAskTakeBack, 61, 118, 210, 0, 75, 0, kWhite);
  } else {
    messages_->Draw(Question(panel_), 61, 89, 210, 68, 75, 0, kWhite);
  }
  for (int i = 0; i < 2; ++i)
    dialog_.DrawSpriteScaled(77 + 94 * i, 148, 84, 22, 60 * i, i == panelCursor_ ? 120 : 100, 60, 20);
}

}  // namespace shogi
