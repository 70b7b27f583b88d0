// The koi-koi game's dialogs and the interface through which they answer the scene that owns them.
#pragma once

#include "table/engine/drawable.h"
#include "table/engine/labels.h"
#include "table/engine/rect_sprite.h"
#include "table/engine/text_sprite.h"

class App;
class Pad;

// What a dialog calls on the game scene that owns it.
class DialogOwner {
 public:
  virtual ~DialogOwner() = default;
  // The koi-koi question's answer: 0 koi-koi, other values stop.
  virtual void SetAnswer(int answer) = 0;
  // The scene's step: 2 back to play, 4 leave the game.
  virtual void SetStep(int step) = 0;
};

// The pause menu (resume or quit) with its quit question, which starts on "no".
class PauseDialog {
 public:
  enum Mode { kMenu = 1, kConfirm = 2 };
  static constexpr int kEffectCursor = 2, kEffectDecide = 3, kEffectCancel = 4, kEffectClosed = 6;

  PauseDialog(App* app, DialogOwner* owner, const FontFace& font);
  void Load();
  void Reset();
  void Update();
  void Draw();

  int GetMode() const { return mode_; }
  int MenuCursor() const { return menuCursor_; }
  int ConfirmCursor() const { return confirmCursor_; }

 private:
  App* app_;
  DialogOwner* owner_;
  Pad& pad_;
  int mode_ = kMenu;
  TextureSprite picture_;
  RectSprite boxes_;
  fontTexture title_, question_;
  int menuCursor_ = 0;
  int confirmCursor_ = 0;  // 0 yes, 1 no
};
