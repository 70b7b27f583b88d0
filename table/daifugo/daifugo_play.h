// The daifugo play scene: it owns the game record, turns the pad into the record's input, steps the
// flow once a frame, draws the table, opens the in-game dialog, the controls picture and the rule
// page, exchanges the seat records of a network game and saves a new best quick-game score.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "table/daifugo/daifugo_config.h"
#include "table/daifugo/rules/daifugo_game.h"
#include "table/engine/app/table_scene.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/draw/fade.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/net/adhoc_manager.h"
#include "table/engine/scenes/card_config.h"
#include "table/engine/scenes/scene_text.h"
#include "table/engine/system/pad.h"

class App;
class DaifugoPlayScene;

// The platform's button bits the record's input takes.
enum DaifugoButton { kButtonLeft = 0x80, kButtonRight = 0x20, kButtonTriangle = 0x1000, kButtonCircle = 0x2000,
                     kButtonCross = 0x4000 };

// Where the table puts things (pixels), and the values it shows.
namespace daifugo_layout {
// Cards of a play `k` wide: 20 apart up to 7, 18 up to 10, else 15.
int TrickSpacing(int k);
// Play i of plays k cards wide: its left edge and top.
int TrickLeft(int i, int k);
int TrickTop(int i);
// A score as the panel shows it: within -99999..99999.
int ShownScore(int score);
// The cursor arrow over hand slot `cursor` (0..15); the upper row's two slots get theirs above them.
int CursorArrowX(int cursor);
int CursorArrowY(int cursor);
}  // namespace daifugo_layout

// The human input of the record (circle, cross, triangle, left, right as platform bits): the cursor
// over the local hand, selecting, clearing, passing and confirming. `effect` plays a cursor move.
void DaifugoOnButton(DaifugoGame& game, int code, const std::function<void(int)>& effect);

// "img/Card.gim": faces by rank and suit, the joker and the backs, tinted by colour kind.
class CardSprite {
 public:
  static constexpr int kWidth = 31, kHeight = 47;
  static constexpr int kJokerFace = 14, kBackFace = 15;
  static uint32_t KindColour(int kind);
  void Load(App* app);
  // face 1..13 the face rank, 14 the joker, 15 the back of design 0.
  void DrawCard(int x, int y, int face, int suit, int kind);
  void DrawBack(int x, int y, int design);

 private:
  TextureSprite sprite_;
};

// The table drawn from the record, and what the record shows beyond its fields (icons, speech,
// names, effects).
class DaifugoTableView : public DaifugoDisplay {
 public:
  static constexpr uint32_t kRightPanel = 0xFF653222, kSpeechInk = 0xFF653222;

  DaifugoTableView(DaifugoPlayScene* scene, App* app, const DaifugoSettings& settings, FontFace& face);
  void Draw(const DaifugoGame& game);
  void AnimateIcons() override;
  // A number from the digit strip at `percent` of 16 x 18 a glyph, right-aligned in `width` or
  // centred (width -1: placed at x).
  void DrawGameNumber(int x, int y, int value, int percent, int width, bool rightAlign);
  void DrawSeatName(const DaifugoSeat& seat, int x, int y, int percent);
  void DrawReadyMark(const DaifugoGame& game, const DaifugoSeat& seat, int x, int y);

  // DaifugoDisplay.
  void SetIcon(int slot, int character) override;
  void SetMood(int slot, int mood) override;
  void SetSpeechText(int slot, const std::string& sjisLines) override;
  void SetNames(const std::array<std::string, 4>& names) override;
  void PlayEffect(int effect) override;

 private:
  void DrawBackground();
  void DrawSeatPanels(const DaifugoGame& game);
  void DrawRoundBox(const DaifugoGame& game);
  void DrawTable(const DaifugoGame& game);
  void DrawHand(const DaifugoGame& game, int seat, int x, int y);
  void DrawSeatExtras(const DaifugoGame& game, int seat, int x, int y);
  void DrawSpeech(const DaifugoGame& game, int seat, int x, int y);
  void DrawRulePlates(const DaifugoGame& game);
  void DrawCursor(const DaifugoGame& game);

  DaifugoPlayScene* scene_;
  App* app_;
  const DaifugoSettings& settings_;
  FontFace& face_;
  TextureSprite play1_, play2_;
  CardSprite cards_;
  RectSprite box_;
  std::unique_ptr<SceneText> digits_, names_;
  std::unique_ptr<SceneText> speech_[4];
  std::unique_ptr<DaifugoCharacter> icons_[4];
};

// The in-game dialog: the menus, the end confirmations, the round result and the game over, and
// the small windows of the exchange and the disconnection.
class DaifugoDialog {
 public:
  enum Kind { kMenu = 0, kResultMenu = 1, kEndConfirm = 2, kResultEndConfirm = 3, kResult = 4, kGameOver = 5 };
  static constexpr uint32_t kWindow = 0xFF4A241A;

  DaifugoDialog(DaifugoPlayScene* scene, App* app, FontFace& face);
  void Open(int kind);
  void Close();
  void Update();
  void Draw();
  void DrawChooseCards();
  void DrawExchanging();
  void DrawDisconnecting();
  int GetKind() const { return kind_; }
  int GetCursor() const { return cursor_; }

 private:
  void DrawWindow(int x, int y, int w, int h);
  void TwoItems();
  void ResultInput();
  // The network result's handshake: true once every member is ready to go on.
  bool AllReady(bool ownCircle);
  void DrawResultBoard();
  void DrawGameOver();

  DaifugoPlayScene* scene_;
  TextureSprite picture_;
  Pad pad_;
  RectSprite box_;
  std::unique_ptr<SceneText> text_;
  int kind_ = kMenu;
  int cursor_ = 0;
};

// The house rules of the running game over the table (SQUARE): seven rows at a time.
class RulePage {
 public:
  static constexpr int kVisible = 7, kLastFirst = DaifugoSettings::kRows - kVisible;
  RulePage(DaifugoPlayScene* scene, App* app, const DaifugoSettings& settings, FontFace& face);
  void Open(int row);
  void Update(Pad& pad);
  void Draw();
  int GetFirstRow() const { return first_; }

 private:
  DaifugoPlayScene* scene_;
  DaifugoSettings settings_;
  TextureSprite picture_;
  std::unique_ptr<SceneText> labels_, choices_, disabled_;
  int first_ = 0;
  bool upHeld_ = false, downHeld_ = false;
};

// The ad-hoc manager as the record's link.
class AdhocDaifugoLink : public DaifugoLink {
 public:
  explicit AdhocDaifugoLink(AdhocManager* manager) : manager_(manager) {}
  void Send(const uint8_t* record) override;
  const uint8_t* GetMember(int index) override;
  int GetMemberCount() override;
  int GetLocalIndex() override { return manager_->GetLocalIndex(); }
  bool IsMemberLeft(int index) override { return manager_->IsMemberFlagSet(index) != 0; }
  void SetControlFlag(int value) override { manager_->SetControlFlag(value); }
  std::string GetMemberName(int index) override;

 private:
  AdhocManager* manager_;
};

class DaifugoPlayScene : public TableScene {
 public:
  enum State {
    kPlaying = 3, kFadeOut = 4, kMenuState = 7, kResultMenuState = 8, kResultState = 9, kEndConfirmState = 10,
    kResultEndConfirmState = 11, kGameOverState = 12, kBestScoreCheck = 13, kSaveCheck = 16, kSaving = 17,
    kControlsState = 18, kRulePageState = 19, kDisconnectWait = 20, kDisconnected = 21
  };
  static constexpr int kEffectCursor = 1, kEffectDecide = 2, kEffectBack = 3, kEffectOpen = 8;
  static constexpr int kDisconnectNoticeFrames = 61;

  explicit DaifugoPlayScene(App* app);
  ~DaifugoPlayScene() override;
  void Update() override;
  void OpenDialog(int state);
  void PlaySe(int effect);
  // Stops the effect last started if it still plays: 1, or 0 when none was started.
  int StopSe();
  // Ends the game: a network game leaves the link and waits for it (states 21 and 20), a game
  // against the computer fades out to the title.
  void EndGame();
  // The continue command after a round result (the effect of the result stopped first).
  void Continue();
  // The flow's event behind an effect it asked for (plays, passes, revolutions), for the log.
  void OnFlowEffect(int effect);

  int GetState() const { return state_; }
  int GetPlayMode() const { return settings_.playMode; }
  int GetBestScore() const;
  App* GetApp() { return app_; }
  DaifugoGame& GetGame() { return *game_; }
  DaifugoTableView& GetView() { return *view_; }
  DaifugoDialog& GetDialog() { return *dialog_; }
  const RulePage& GetRulePage() const { return *rulePage_; }
  AdhocManager* GetManager() const { return manager_; }
  // The ad-hoc manager is busy leaving or reporting (its states 11 and 12): buttons wait.
  bool NetworkBusy() const;

 private:
  void HandleInput();
  void DrawTable(bool dialog);
  void SyncNetwork();
  void OpenResult();
  void LogResult();
  void LogHand();

  App* app_;
  Fade fade_;
  Pad pad_;
  FontFace face_;
  TextureSprite controls_;
  DaifugoSettings settings_;
  AdhocManager* manager_ = nullptr;
  std::unique_ptr<AdhocDaifugoLink> link_;
  std::unique_ptr<DaifugoDialog> dialog_;
  std::unique_ptr<DaifugoTableView> view_;
  std::unique_ptr<DaifugoGame> game_;
  std::unique_ptr<RulePage> rulePage_;
  int state_ = 0;
  int frames_ = 0;  // vertical blanks of the disconnection wait
  int loggedRound_ = 0;
  std::string loggedHand_;
};
