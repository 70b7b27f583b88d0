// The reversi play scene, its in-game dialog and the play screen.
#include "table/reversi/reversi_play.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/log.h"
#include "table/engine/app/app.h"
#include "table/engine/scenes/scene_frames.h"
#include "table/reversi/reversi_config.h"

// Runs a reversi match on screen: the scene steps a state machine once a frame, passes playing
// frames to the game object, and the view redraws everything from the game's getters. The usual
// path is the opening, fade-in 2, play 3, then 4 to 6 for fade-out and close, with 14 and 15
// before 4 when a best score may need saving. The pause dialog reads its own pad and steers the
// scene through SetState and OnInput, while the game reaches the scene through its host interface.
// The view keeps a reference to the scene's settings, so they must outlive it.
const char* const ReversiGameView::kMessages =
    "置くところがないのでパスです。\r\r　ＯＫ\rCongratulations!\rRegrettable...\rあなたの勝ちです\rあなたの負けです\r"
    "引き分けです\rスコア\rハイスコア\r\r\r\r切断処理中です。\r相手がゲームを終了しました。\rDraw...";
// Texts are drawn by their position between the \r marks, counted from 0, so empty entries hold
// places. In the messages above, 9 is the high score label and 13 the disconnecting notice; a new
// text inserted in the middle would shift the numbers used by the Draw methods.
const char* const ReversiGameView::kLabels =
    "プレーヤー\r対戦相手(CPU)\rプレーヤー１\rプレーヤー２\rあなた\r相手\rあなたの番です\r相手の番です\rコマ数\rゲーム終了";

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kFadeFrames = 60;
constexpr float kMusicFadeSeconds = 0.96f;
constexpr int kNumberField = 90;  // pixels: counts end where the clocks end, clear of the side's disc

// The result and every state after it (leaving, saving, the network farewell): the panel says the
// game has ended and no side's plate is lit.
bool GameEnded(int flow) { return flow == 10 || flow >= 15; }


}  // namespace

// ---- The play screen -------------------------------------------------------------------------

ReversiGameView::ReversiGameView(App* app, const ReversiPlaySettings& settings, const FontFace& face,
                                 const ReversiGame& game)
    : settings_(settings) {
  play_.Load(app->GetPackage(), "img/Play.gim");
  back_.Load(app->GetPackage(), "img/Back.gim");
  board_.Load(app->GetPackage(), "img/Board.gim");
  disc_.Load(app->GetPackage(), "img/Disc.gim");
  disc_.AddFlags(Drawable::kLinear);
  number_.Load(app->GetPackage(), "img/Number.gim");
  messages_ = std::make_unique<SceneText>(face, kMessages, 22);
  labels_ = std::make_unique<SceneText>(face, kLabels, 22);
  digits_ = std::make_unique<SceneText>(face, "０\r１\r２\r３\r４\r５\r６\r７\r８\r９\r：\r－", 18);
  char names[64];
  std::snprintf(names, sizeof names, "あなた\r%s", ReversiConfigScene::kCharacterNames[settings.opponentCharacter]);
  const std::string network = game.GetNetworkName(0) + "\r" + game.GetNetworkName(1);
  names_ = std::make_unique<SceneText>(face, game.IsNetwork() ? network.c_str() : names, 22);
  DaifugoCharacter::Set(faces_[0], app, settings.playerCharacter, ConfigScene::kPlayerColour,
                        kReversiLook.pictures[settings.playerCharacter]);
  DaifugoCharacter::Set(faces_[1], app, settings.opponentCharacter, ConfigScene::kOpponentColours[0],
                        kReversiLook.pictures[settings.opponentCharacter]);
}

void ReversiGameView::Draw(const ReversiGame& game, int keptScore) {
  keptScore_ = keptScore;
  for (int who = 0; who < 2; ++who) {
    // The mood is set only when it differs; Animate runs every frame regardless.
    if (faces_[who]->GetMood() != game.GetFace(who)) faces_[who]->SetMood(game.GetFace(who));
    faces_[who]->Animate();
  }
  back_.SetColor(kWhite);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) back_.DrawSprite(85 * c, 85 * r, 85, 85, settings_.background * 85, 0);
  play_.SetColor(kWhite);
  // 17 strips of 16 pixels cover the full screen height of 272.
  for (int i = 0; i < 17; ++i) play_.DrawSprite(324, 16 * i, 156, 16, 0, 136);
  play_.DrawSprite(335, 103, 135, 66, 0, 152);
  DrawSide(game, 1);
  DrawSide(game, 0);
  const int flow = game.GetFlowState();
  const int turnLine = GameEnded(flow) ? 9 : game.IsHumanTurn() ? 6 : 7;
  labels_->Draw(turnLine, 324, 128, 156, 0, 80, 0, kWhite);
  DrawBoard(game);
}

void ReversiGameView::DrawSide(const ReversiGame& game, int who) {
  const int y = who == 0 ? 198 : 6;
  // Colours are 1 and 2, and XOR with 3 swaps them: 1 becomes 2 and 2 becomes 1.
  const int colour = who == 0 ? game.GetPlayerColour() : game.GetPlayerColour() ^ 3;
  const bool turn = !GameEnded(game.GetFlowState()) && game.GetSideToMove() == colour;
  play_.SetColor(kWhite);
  play_.DrawSprite(330, y, 145, 68, 0, turn ? 68 : 0);
  faces_[who]->Draw(337, y + 7);
  disc_.SetColor(kWhite);
  // Each piece type is a column 23 pixels apart, and each colour a block of rows 138 pixels apart,
  // so colour 2 starts at v = 138.
  disc_.DrawSprite(383, y + 3, 22, 22, settings_.pieceType * 23, (colour - 1) * 138);
  if (who == 0 || game.IsNetwork()) play_.DrawSprite(337, y + 50, 40, 12, 0, 230);
  else play_.DrawSprite(342, y + 50, 30, 12, 0, 218);
  names_->Draw(who == 0 ? 0 : 1, 380, y + 31, 0, 0, 80, 14, kWhite);
  DrawClock(who == 0 ? game.GetPlayerClock() : game.GetOpponentClock(), 380, y + 50, 70, 90);
  labels_->Draw(8, 406, y + 16, 0, 0, 70, 0, kWhite);
  // Counts come from the display board, which still holds the old position while discs flip, so
  // the number changes together with the picture.
  DrawNumber(ReversiGame::Discs(game.GetDisplayBoard(), colour), 380, y + 16, 70, kNumberField);
}

void ReversiGameView::DrawDisc(int column, int row, int colour, int size) {
  // Any size stays centred on the 22-pixel resting disc: at size 30 the offset is (22 - 30) / 2 =
  // -4, so it grows 4 pixels on each side.
  const int x = 46 + 30 * column + (22 - size) / 2, y = 20 + 30 * row + (22 - size) / 2;
  disc_.SetColor(kWhite);
  disc_.DrawSpriteScaled(x, y, size, size, settings_.pieceType * 23, (colour - 1) * 138, 22, 22);
}

void ReversiGameView::DrawBoard(const ReversiGame& game) {
  box_.SetColor(kReversiFrameColours[settings_.boardColour]);
  box_.FillRect(39, 13, 246, 246);
  board_.SetColor(kWhite);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) board_.DrawSprite(43 + 30 * c, 17 + 30 * r, 28, 28, settings_.boardColour * 28, 0);
  const int flow = game.GetFlowState();
  // An offline pause shows the bare grid without discs; a network game keeps its discs visible
  // with the menu open.
  if (game.IsPaused() && !game.IsNetwork()) return;
  // During flips each square is at its own stage, so DrawFlips draws all the discs itself and the
  // pass below must not run as well.
  if (flow == 7) {
    DrawFlips(game);
    return;
  }
  const uint8_t* board = game.GetDisplayBoard();
  // Boards are stored with a stride of 9 for 8 visible columns, so row 3, column 4 is index 31.
  // Values other than 1 and 2 draw nothing.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (board[9 * r + c] == 1 || board[9 * r + c] == 2) DrawDisc(c, r, board[9 * r + c], 22);
  switch (flow) {
    case 4:
      if (game.IsHumanTurn()) {
        if (settings_.hints == 0) DrawHints(game);
        DrawCursor(game);
      }
      break;
    case 6: {
      // Move numbers are offset by 10 from the board index: move 41 becomes 31, which is column 31
      // % 9 = 4 and row 31 / 9 = 3.
      const int move = game.GetLastMove() - 10;
      // The drop counter sets the extra size: 10 gives 22 + 22 = 44 pixels, 5 gives 33, and 0 the
      // resting 22.
      const int b = game.GetDropCounter() * 22 / 10;
      // The colour is read from the engine's board, the same one DrawFlips treats as the position
      // after the move.
      DrawDisc(move % 9, move / 9, game.GetEngineBoard()[move], 22 + b);
      break;
    }
    case 9: DrawPass(game); break;
    case 10: DrawResult(game, keptScore_); break;
    case 14:
      DrawPanel(61, 107, 202, 58);
      messages_->Draw(14, 61, 115, 202, 0, 80, 0, kWhite);
      messages_->Draw(2, 61, 140, 202, 0, 80, 0, kWhite);
      break;
    case 17:
      // The notice waits until frame 62 of leaving, so a quicker disconnect shows no panel.
      if (game.GetLeaveFrames() >= 62) {
        DrawPanel(73, 107, 178, 58);
        messages_->Draw(13, 73, 127, 178, 0, 80, 0, kWhite);
      }
      break;
    default: break;
  }
}

// Blends two positions by each square's delay: 0 is settled and shows the new board, above 20 has
// not begun and shows the old one, and 1 to 20 is turning. A square with a delay must already hold
// a disc, because its old value goes into the sprite position without a test.
void ReversiGameView::DrawFlips(const ReversiGame& game) {
  const uint8_t* before = game.GetDisplayBoard();
  const uint8_t* after = game.GetEngineBoard();
  const uint8_t* delays = game.GetDelays();
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const int i = 9 * r + c, d = delays[i];
      if (d == 0) {
        if (after[i] == 1 || after[i] == 2) DrawDisc(c, r, after[i], 22);
      } else if (d > 20) {
        DrawDisc(c, r, before[i], 22);
      } else {
        const int o = before[i];
        // The disc swells and shrinks over the turn: delay 20 gives 22 pixels, 10 gives the peak
        // of 30, 5 gives 26 and 1 gives 22 again.
        const int s = d < 10 ? 22 + d * 8 / 10 : 30 - (d - 10) * 8 / 10;
        const int x = 46 + 30 * c + (22 - s) / 2, y = 20 + 30 * r + (22 - s) / 2;
        disc_.SetColor(kWhite);
        // The frame offset runs with the delay: at 20 it is 23 - 161 = -138, which lands on the
        // resting disc of the old colour, the same row DrawDisc uses. At 10 it is 23 - 69 = -46,
        // and from 2 down it is +23, the last turning frame.
        disc_.DrawSpriteScaled(x, y, s, s, settings_.pieceType * 23, o * 138 + 23 - 23 * (7 * d / 20), 22, 22);
      }
    }
  }
}

void ReversiGameView::DrawHints(const ReversiGame& game) {
  const uint8_t* hints = game.GetHints();
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      // Zero marks a square without a hint. Only two digits are drawn, so values are expected to
      // stay below 100.
      const int n = hints[9 * r + c];
      if (n == 0) continue;
      const int x = 43 + 30 * c, y = 17 + 30 * r;
      box_.SetColor(kHintBox);
      box_.FillRect(x, y, 28, 28);
      number_.SetColor(kWhite);
      // The units digit keeps the right-hand place even when alone: 7 draws only here, while 12
      // draws 2 here and 1 to its left.
      number_.DrawSprite(x + 14, y + 12, 12, 14, (n % 10) * 12, 0);
      if (n >= 10) number_.DrawSprite(x + 2, y + 12, 12, 14, (n / 10) * 12, 0);
    }
  }
}

void ReversiGameView::DrawCursor(const ReversiGame& game) {
  const int phase = game.GetBlink();
  // The corners move out and back: phase 0 gives 0, 29 gives 4, 30 gives 5 and 60 gives 0. This
  // needs a phase between 0 and 60, or the offset turns negative.
  const int b = phase < 30 ? phase / 6 : (60 - phase) / 6;
  const int x = 43 + 30 * game.GetCursorColumn(), y = 17 + 30 * game.GetCursorRow();
  const int u = game.GetSideToMove() * 28;
  play_.SetColor(kWhite);
  // Four 14-pixel corners close into exactly one 28-pixel square when the offset is 0. The side to
  // move selects the set of corners, 28 pixels apart in the texture.
  play_.DrawSprite(x - b, y - b, 14, 14, u + 68, 218);
  play_.DrawSprite(x + 14 + b, y - b, 14, 14, u + 82, 218);
  play_.DrawSprite(x - b, y + 14 + b, 14, 14, u + 68, 232);
  play_.DrawSprite(x + 14 + b, y + 14 + b, 14, 14, u + 82, 232);
}

void ReversiGameView::DrawPanel(int x, int y, int w, int h) {
  box_.SetColor(kPanel);
  box_.FillRect(x, y, w, h);
  // Fill and frame share one sprite and its colour, so the colour has to be changed between the
  // two calls.
  box_.SetColor(kWhite);
  box_.DrawFrame(x, y, w, h, 1);
}

void ReversiGameView::DrawGlyphs(const char* text, int x, int y, int percent, int width, uint32_t colour) {
  // Integer widths matter for alignment: at 70 percent a glyph is 11 pixels, so an eight-character
  // clock takes 88 of its 90-pixel field and starts 2 pixels in. Text wider than the field starts
  // at x and runs out to the right.
  const int glyph = 16 * percent / 100, height = 18 * percent / 100;
  const int length = static_cast<int>(std::strlen(text));
  int at = x + std::max(0, width - glyph * length);  // right-aligned in the field
  for (const char* p = text; *p; ++p, at += glyph) {
    const int line = *p == ':' ? 10 : *p == '-' ? 11 : *p - '0';
    digits_->Draw(line, at, y, glyph, 0, percent, height, colour);
  }
}

void ReversiGameView::DrawNumber(int value, int x, int y, int percent, int width, uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  DrawGlyphs(text, x, y, percent, width, colour);
}

void ReversiGameView::DrawClock(uint64_t ms, int x, int y, int percent, int width) {
  const uint64_t seconds = ms / 1000;
  char text[16];
  // Hours wrap at 100 to keep the text at eight characters: 3725000 ms reads 01:02:05, and 360000
  // seconds reads 00:00:00 again.
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", int(seconds / 3600 % 100), int(seconds / 60 % 60),
                int(seconds % 60));
  DrawGlyphs(text, x, y, percent, width, kWhite);
}

void ReversiGameView::DrawPass(const ReversiGame& game) {
  const int who = game.GetPassSide() == game.GetPlayerColour() ? 4 : 5;
  // A network pass has no OK line to confirm, so its panel is shorter.
  if (game.IsNetwork()) {
    DrawPanel(63, 113, 198, 46);
    labels_->Draw(who, 63, 117, 198, 0, 70, 0, kWhite);
    messages_->Draw(0, 63, 135, 198, 0, 70, 0, kWhite);
    return;
  }
  DrawPanel(63, 107, 198, 58);
  labels_->Draw(who, 63, 111, 198, 0, 70, 0, kWhite);
  messages_->Draw(0, 63, 127, 198, 0, 70, 0, kWhite);
  messages_->Draw(2, 63, 145, 198, 0, 70, 0, kWhite);
}

void ReversiGameView::DrawResult(const ReversiGame& game, int keptScore) {
  // Code 0 is the player's win, 1 the loss, and anything else is drawn as a tie. Network ties also
  // take their own heading, message 15.
  const int code = game.GetResultCode(0);
  const int head = code == 0 ? 3 : 4;
  const int line = code == 0 ? 5 : code == 1 ? 6 : 7;
  const int score = game.GetScore();
  if (game.IsNetwork()) {
    DrawPanel(47, 106, 230, 60);
    messages_->Draw(code == 2 ? 15 : head, 47, 114, 230, 0, 80, 0, kWhite);
    messages_->Draw(line, 47, 140, 230, 0, 80, 0, kWhite);
  } else if (settings_.playMode == 0) {
    DrawPanel(47, 77, 230, 117);
    messages_->Draw(8, 60, 86, 0, 0, 80, 0, kWhite);
    DrawNumber(score, 170, 86, 100, 90);
    messages_->Draw(9, 60, 110, 0, 0, 80, 0, kWhite);
    // The kept score is replaced only later, in scene state 14, so a new best is still above it
    // here and gets the highlight. An equal score stays white.
    DrawNumber(std::max(score, keptScore), 170, 110, 100, 90, score > keptScore ? kHighlight : kWhite);
    messages_->Draw(head, 47, 138, 230, 0, 80, 0, kWhite);
    messages_->Draw(line, 47, 164, 230, 0, 80, 0, kWhite);
  } else {
    DrawPanel(47, 80, 230, 110);
    messages_->Draw(8, 60, 90, 0, 0, 80, 0, kWhite);
    DrawNumber(score, 170, 90, 100, 90);
    messages_->Draw(head, 47, 130, 230, 0, 80, 0, kWhite);
    messages_->Draw(line, 47, 158, 230, 0, 80, 0, kWhite);
  }
}

// ---- The in-game dialog ----------------------------------------------------------------------

InGameDialog::InGameDialog(ReversiPlayScene* scene, App* app, const FontFace& face) : scene_(scene), pad_(0, 0) {
  picture_.Load(app->GetPackage(), "img/dlg.gim");
  text_ = std::make_unique<SceneText>(face, "メニュー\rゲームを終了しますか？", 22);
}

void InGameDialog::Open(int form) {
  form_ = form;
  // The quit question starts on row 1, which goes back, so pressing circle at once does not end
  // the game.
  cursor_ = form == kQuit ? 1 : 0;
  pad_.Clear();
  pad_.Read();
}

void InGameDialog::Update() {
  pad_.Read();
  if (pad_[Pad::kUp].IsPressed() || pad_[Pad::kDown].IsPressed()) {
    // With two rows, up and down both just switch to the other one, which also gives wrapping.
    cursor_ ^= 1;
    scene_->PlaySound(ReversiGame::kEffectCursor);
  }
  const bool circle = pad_[Pad::kCircle].IsPressed(), cross = pad_[Pad::kCross].IsPressed();
  ReversiGame& game = scene_->GetGame();
  if (form_ == kMenu) {
    if (pad_[Pad::kStart].IsPressed() || cross || (circle && cursor_ == 1)) {
      game.Pause(false);
      // Clears the pending pause. Scene state 3 opens the menu from that request without clearing
      // it, so leaving it set would reopen the menu on the next frame.
      scene_->OnInput(0);
      scene_->SetState(3);
      scene_->PlaySound(ReversiPlayScene::kEffectBack);
    } else if (circle) {
      scene_->SetState(ReversiPlayScene::kQuitState);
      scene_->PlaySound(ReversiPlayScene::kEffectConfirm);
    }
    return;
  }
  // Declining returns to the menu rather than to play, so the game stays paused.
  if (cross || (circle && cursor_ == 1)) {
    scene_->SetState(ReversiPlayScene::kMenuState);
    scene_->PlaySound(ReversiPlayScene::kEffectBack);
  } else if (circle) {
    game.Pause(false);
    scene_->OnInput(0);
    scene_->SetState(3);
    scene_->PlaySound(ReversiPlayScene::kEffectConfirm);
    // Called last, after the game is unpaused and the scene is back in 3, so that a scene state
    // set by Quit through the host is not overwritten.
    game.Quit();
  }
}

void InGameDialog::Draw() {
  box_.SetColor(ReversiGameView::kPanel);
  box_.FillRect(133, 77, 214, 118);
  box_.SetColor(0xFFFFFFFF);
  box_.DrawFrame(133, 77, 214, 118, 1);
  text_->Draw(form_, 133, 94, 214, 0, 80, 15, 0xFFFFFFFF);
  picture_.SetColor(0xFFFFFFFF);
  for (int i = 0; i < 2; ++i)
    picture_.DrawSprite(150, 124 + 30 * i, 180, 24, form_ == kMenu ? 0 : 180, i * 24 + (i == cursor_ ? 48 : 0));
}

// ---- The scene -------------------------------------------------------------------------------

ReversiPlayScene::ReversiPlayScene(App* app) : app_(app), pad_(0, 0), face_(0) {
  // Only the directions repeat when held, for moving the cursor.
  for (int b : {Pad::kUp, Pad::kDown, Pad::kLeft, Pad::kRight}) {
    pad_[b].SetRepeatDelay(30);
    pad_[b].SetRepeatInterval(6);
  }
  app->GetSoundPlayer(0)->LoadBank(app->GetPackage(), "sound/play.tnd");
  controls_.Load(app->GetPackage(), "img/control.gim");
  std::memcpy(&settings_, app->GetSettings(), sizeof settings_);
  // Without a network mode and a manager the link stays null, and GetLink hands that null to the
  // game.
  if ((settings_.playMode == 2 || settings_.playMode == 3) && app->GetAdhocManager())
    link_ = std::make_unique<AdhocReversiLink>(app->GetAdhocManager());
  platform::logf("reversi: play mode %d, player %d, opponent %d, order %d, pieces %d, board %d, background %d, hints %d",
                 settings_.playMode, settings_.playerCharacter, settings_.opponentCharacter, settings_.order,
                 settings_.pieceType, settings_.boardColour, settings_.background, settings_.hints);
  dialog_ = std::make_unique<InGameDialog>(this, app, face_);
  // The order matters: the game can ask its host for settings and link, so both are ready first,
  // and the view's constructor reads the game's network state and names.
  game_ = std::make_unique<ReversiGame>(this);
  view_ = std::make_unique<ReversiGameView>(app, settings_, face_, *game_);
  game_->NewGame();
}

// Members are destroyed in reverse order of declaration, so the view goes before the game and the
// game before the link it may hold.
ReversiPlayScene::~ReversiPlayScene() = default;

void ReversiPlayScene::PlaySound(int effect) { app_->GetSoundPlayer(1)->Play(effect, 0); }
int ReversiPlayScene::GetKeptScore() const { return app_->GetScore(); }

void ReversiPlayScene::ReturnToPlay() {
  pendingPause_ = 0;
  SetState(3);
}

void ReversiPlayScene::ShowMessage(const char* text) { message_.ShowText(text, MsgDialog::kText, 0); }

// Meant to be called once a frame; each call advances the message, and true means it has closed.
bool ReversiPlayScene::RunMessage() {
  message_.Update(1);
  return message_.GetStatus() == 0;
}

// Opening the dialog samples the pad once; so does leaving the dialog or the controls for the
// playing state, so that the press which closed them is already down there and cannot open the
// menu again.
void ReversiPlayScene::SetState(int state) {
  // Saved before the overwrite, because the pad is sampled only when 3 is entered from the menu,
  // quit or controls state.
  const int previous = state_;
  state_ = state;
  if (state == kMenuState) dialog_->Open(InGameDialog::kMenu);
  else if (state == kQuitState) dialog_->Open(InGameDialog::kQuit);
  else if (state != 3 || (previous != kMenuState && previous != kQuitState && previous != kControlsState)) return;
  // The scene's pad is separate from the dialog's, so Open's own sampling does not cover it.
  pad_.Read();
}

bool ReversiPlayScene::KeepsPauseRequest(int sceneState, int flow) {
  const bool sceneOpen = sceneState == kMenuState || sceneState == kQuitState || sceneState == kControlsState;
  // States 12 and 13 still accept a request, although MenuAllowed refuses START and SELECT there.
  const bool flowClosed = flow >= 9 && flow <= 18 && flow != 12 && flow != 13;
  return !sceneOpen && !flowClosed;
}

void ReversiPlayScene::OnInput(int request) {
  if (game_->IsNetwork()) return;
  // Each call replaces the earlier request: 0, or a 1 that arrives with the result showing in flow
  // 10, leaves nothing pending.
  pendingPause_ = request != 0 && KeepsPauseRequest(state_, game_->GetFlowState()) ? request : 0;
}

// `openState` is the scene state the frame began in: a frame that began in the dialog or the
// controls only runs the game flow, even when the dialog has just closed.
void ReversiPlayScene::CheckMenu(int openState) {
  const bool open = openState == kMenuState || openState == kQuitState || openState == kControlsState;
  // While the connection reports trouble the game still steps, but no button is read and no menu
  // can open.
  if (game_->IsNetworkBusy()) {
    game_->Update();
    return;
  }
  // With the dialog or controls open, their own code reads the buttons, so the scene's pad is left
  // alone here.
  if (!open) pad_.Read();
  if (!open && MenuAllowed(game_->GetFlowState())) {
    if (pad_[Pad::kStart].IsPressed()) {
      game_->Pause(true);
      PlaySound(kEffectOpen);
      SetState(kMenuState);
    } else if (pad_[Pad::kSelect].IsPressed()) {
      game_->Pause(true);
      PlaySound(kEffectOpen);
      SetState(kControlsState);
    }
  }
  // Runs after the pause is set, so the step in the frame that opens a menu already sees the game
  // as paused.
  game_->Update();
}

void ReversiPlayScene::DrawGame(bool dialog) {
  App::BeginFrame(false);
  // Tests the current state, so the frame that closes the controls already shows the board again.
  if (state_ == kControlsState) {
    controls_.SetColor(0xFFFFFFFF);
    controls_.DrawSprite(0, 0, 480, 272, 0, 0);
  } else {
    view_->Draw(*game_, app_->GetScore());
    if (dialog) dialog_->Draw();
  }
}

// The dialog and the controls picture wait while the network reports trouble or its error
// message is up.
bool ReversiPlayScene::DialogServed() const { return !game_->IsNetworkBusy() && game_->GetFlowState() != 16; }

void ReversiPlayScene::Update() {
  SoundManager* sound = app_->GetSoundManager();
  // Kept because the handlers below may change the state, while CheckMenu and the network sync
  // depend on where the frame began.
  const int began = state_;
  if (RunOpeningFrame(&state_, &fade_)) return;
  if (state_ == 6) {
    RunClosingFrame(app_, App::kPlayEnded);
    return;
  }
  switch (state_) {
    case 2:
      DrawGame(false);
      if (!fade_.Step(1)) {
        app_->GetSoundPlayer(0)->Play(0, 0);
        // Samples the pad before play begins, so a button held through the fade-in is already down
        // and does not count as a new press.
        pad_.Read();
        state_ = 3;
      }
      break;
    case 3:
      // An exit-hook request opens the menu in place of CheckMenu, so the game is not stepped in
      // this frame.
      if (pendingPause_) {
        game_->Pause(true);
        SetState(kMenuState);
      } else {
        CheckMenu(3);
      }
      DrawGame(state_ == kMenuState);
      break;
    // Lasts one frame and starts both fades; the music's 0.96 seconds end just before the 60
    // frames of picture fade at the console's refresh rate.
    case 4:
      DrawGame(false);
      fade_.Start(kFadeFrames);
      app_->GetSoundPlayer(0)->Fade(0, kMusicFadeSeconds);
      state_ = 5;
      break;
    case 5:
      DrawGame(false);
      if (!fade_.Step(0)) state_ = 6;
      break;
    case kMenuState:
    case kQuitState:
      if (DialogServed()) dialog_->Update();
      CheckMenu(began);
      DrawGame(state_ == kMenuState || state_ == kQuitState);
      break;
    case 11:
      DrawGame(false);
      state_ = 14;
      break;
    case 14:
      DrawGame(false);
      // Only play mode 0 keeps a best score, and it must be beaten, not equalled. Both branches
      // leave this state at once, so the save is started only once.
      if (settings_.playMode == 0 && game_->GetScore() > app_->GetScore()) {
        app_->SetScore(game_->GetScore());
        app_->GetSaveHiScore()->StartSave();
        state_ = 15;
      } else {
        state_ = 4;
      }
      break;
    case 15:
      DrawGame(false);
      app_->GetSaveHiScore()->Update();
      // The fade-out waits for the save to finish, so the scene does not close in the middle of
      // it.
      if (app_->GetSaveHiScore()->IsDone()) state_ = 4;
      break;
    case kControlsState:
      if (DialogServed()) pad_.Read();
      if (DialogServed() && (pad_[Pad::kSelect].IsPressed() || pad_[Pad::kCross].IsPressed())) {
        game_->Pause(false);
        // Does the job of the dialog's OnInput(0): no old pause request may survive the return to
        // play.
        pendingPause_ = 0;
        PlaySound(kEffectBack);
        SetState(3);
      }
      CheckMenu(kControlsState);
      DrawGame(false);
      break;
    default:
      DrawGame(false);
      break;
  }
  App::EndFrame();
  // Uses the starting state, so a frame that leaves play or a menu still completes its network
  // exchange.
  if (began == 3 || began == kMenuState || began == kQuitState || began == kControlsState) game_->SyncNetwork();
  App::WaitVblankAndSwap();
  sound->Update();
}
