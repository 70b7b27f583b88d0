// The reversi play scene: it owns the game object and its drawing, fades in and out, plays the
// music, opens the pause menu (the in-game dialog) and the controls picture, and saves a new best
// score. `ReversiGameView` draws the play screen from the game's state.
#pragma once

#include <memory>

#include "table/engine/app/table_scene.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/draw/fade.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/scenes/card_config.h"
#include "table/engine/scenes/scene_text.h"
#include "table/engine/screens/msg_dialog.h"
#include "table/engine/system/pad.h"
#include "table/reversi/reversi_game.h"

class App;
class ReversiPlayScene;

class ReversiGameView {
 public:
  static constexpr uint32_t kPanel = 0xFF4A241A, kHintBox = 0x4C000000, kHighlight = 0xFFA0A0FF;
  static const char* const kMessages;
  static const char* const kLabels;

  ReversiGameView(App* app, const ReversiPlaySettings& settings, const FontFace& face, const ReversiGame& game);
  void Draw(const ReversiGame& game, int keptScore);

 private:
  void DrawSide(const ReversiGame& game, int who);
  void DrawBoard(const ReversiGame& game);
  void DrawDisc(int column, int row, int colour, int size);
  void DrawFlips(const ReversiGame& game);
  void DrawHints(const ReversiGame& game);
  void DrawCursor(const ReversiGame& game);
  void DrawPanel(int x, int y, int w, int h);
  void DrawNumber(int value, int x, int y, int percent, int width, uint32_t colour = 0xFFFFFFFF);
  void DrawClock(uint64_t ms, int x, int y, int percent, int width);
  // Digits, ':' and '-' right-aligned in a field `width` pixels wide.
  void DrawGlyphs(const char* text, int x, int y, int percent, int width, uint32_t colour);
  void DrawResult(const ReversiGame& game, int keptScore);
  void DrawPass(const ReversiGame& game);

  const ReversiPlaySettings& settings_;
  int keptScore_ = 0;
  TextureSprite play_, back_, board_, disc_, number_;
  RectSprite box_;
  std::unique_ptr<SceneText> messages_, labels_, digits_, names_;
  std::unique_ptr<DaifugoCharacter> faces_[2];
};

// The reversi in-game dialog: the menu and the quit question.
class InGameDialog {
 public:
  enum Form { kMenu = 0, kQuit = 1 };
  InGameDialog(ReversiPlayScene* scene, App* app, const FontFace& face);
  void Open(int form);
  void Update();
  void Draw();
  int GetForm() const { return form_; }
  int GetCursor() const { return cursor_; }

 private:
  ReversiPlayScene* scene_;
  TextureSprite picture_;
  Pad pad_;
  RectSprite box_;
  std::unique_ptr<SceneText> text_;
  int form_ = kMenu;
  int cursor_ = 0;
};

class ReversiPlayScene : public TableScene, public ReversiGameHost {
 public:
  enum State { kMenuState = 7, kQuitState = 9, kControlsState = 16 };
  static constexpr int kEffectConfirm = 1, kEffectBack = 2, kEffectOpen = 4;

  explicit ReversiPlayScene(App* app);
  ~ReversiPlayScene() override;
  void Update() override;
  void SetState(int state);
  // 1 from the exit hook, 0 from the dialog and the network exchange.
  void OnInput(int request);
  // A pause request is kept only outside the dialog and controls states and the flow states that
  // show a notice, the result or the end of the game.
  static bool KeepsPauseRequest(int sceneState, int flow);
  // START and SELECT open the menu and the controls only outside the flow states 9 to 18.
  static bool MenuAllowed(int flow) { return flow < 9 || flow > 18; }
  int GetState() const { return state_; }
  int GetPendingPause() const { return pendingPause_; }
  ReversiGame& GetGame() { return *game_; }

  // ReversiGameHost.
  Pad& GetPad() override { return pad_; }
  const ReversiPlaySettings& GetPlaySettings() const override { return settings_; }
  void PlaySound(int effect) override;
  void SetSceneState(int state) override { SetState(state); }
  int GetKeptScore() const override;
  ReversiLink* GetLink() override { return link_.get(); }
  void ReturnToPlay() override;
  void ShowMessage(const char* text) override;
  bool RunMessage() override;

 private:
  void CheckMenu(int openState);
  bool DialogServed() const;
  void DrawGame(bool dialog);

  App* app_;
  ReversiPlaySettings settings_;
  Fade fade_;
  Pad pad_;
  FontFace face_;
  TextureSprite controls_;
  std::unique_ptr<InGameDialog> dialog_;
  std::unique_ptr<ReversiLink> link_;  // network play
  MsgDialog message_;
  std::unique_ptr<ReversiGame> game_;
  std::unique_ptr<ReversiGameView> view_;
  int state_ = 0;
  int pendingPause_ = 0;
};
