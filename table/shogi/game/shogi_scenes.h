// The small screens of the shogi module: the title with its five items and the best score, the
// five help pages, and the set-up pages of a game against the computer drawn over SetupFlow.
// Each fades in, runs, fades out and then reports step kDone to the application.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "table/engine/draw/drawable.h"
#include "table/engine/draw/fade.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/scenes/scene_text.h"
#include "table/engine/system/pad.h"
#include "table/shogi/game/setup_flow.h"

namespace shogi {

class ShogiApp;

// The nicknames as one text of lines (UTF-8), for a SceneText.
std::string NameLines(const std::vector<Nickname>& names);

// What every scene shares: the owner, the pad, the fades with the scene's music, and the effects.
class ShogiScene {
 public:
  enum Step : int { kFadeIn = 0, kRunning = 1, kChosen = 2, kFadingOut = 3, kDone = 4 };
  static constexpr int kFadeFrames = 60;
  // Effects of "Sound/se.tnd".
  enum Effect : int { kTick = 0, kMoved = 1, kDecided = 2, kCancelled = 3, kOpened = 4, kPicked = 5, kPlaced = 6 };

  ShogiScene(ShogiApp& app, const char* musicBank);
  virtual ~ShogiScene() = default;
  int GetStep() const { return step_; }
  void Play(int effect);

 protected:
  // The fade and music steps: in, then the music; on kChosen the music and the screen fade out.
  void StepFades();
  bool Pressed(int button) const { return pad_[button].IsPressed(); }

  ShogiApp& app_;
  Pad pad_{0, 0};
  Fade fade_;
  int step_ = kFadeIn;
};

class TitleScene : public ShogiScene {
 public:
  enum Item : int { kComputer = 0, kNetwork = 1, kContinue = 2, kHelp = 3, kQuit = 4 };
  explicit TitleScene(ShogiApp& app);
  int GetCursor() const { return cursor_; }
  void Update();
  void Draw();

 private:
  TextureSprite picture_;
  int cursor_ = 0;
  bool canContinue_;
};

class HelpScene : public ShogiScene {
 public:
  explicit HelpScene(ShogiApp& app);
  void Update();
  void Draw();

 private:
  TextureSprite pages_[5];
  int page_ = 0;
};

// The set-up scene; `network` starts it on the network game's pages (the application's link
// then exists).
class SetupScene : public ShogiScene {
 public:
  SetupScene(ShogiApp& app, bool network);
  const SetupFlow& Flow() const { return flow_; }
  bool Finished() const { return flow_.GetPage() == SetupFlow::kFinished; }
  void Update();
  void Draw();

 private:
  void DrawKinds();
  void DrawCharacters(int chosen);
  void DrawOptions();
  void DrawConfirm();
  void Keys();
  // The network pages: simple panels with their texts over the background.
  void DrawNetwork(int page);
  void DrawNetKinds();
  void DrawNames(const std::vector<Nickname>& names, int cursor);
  void DrawItems(int first, int count, int lit, int y, int dimmed = -1);
  void DrawMessage(int line, int y);
  void DrawSpinner();

  SetupFlow flow_;
  TextureSprite ground_;
  TextureSprite faces_[kCharacters];
  RectSprite box_;
  // The kinds of game, the names, the level stars, the option rows and each row's values.
  std::unique_ptr<SceneText> kinds_, names_, stars_, rows_;
  std::unique_ptr<SceneText> values_[SetupFlow::kOptionRows];
  // The network pages' fixed lines, and the nicknames of the rooms or members shown, rebuilt
  // only when the shown list changes.
  std::unique_ptr<SceneText> netLines_, shownText_;
  std::vector<Nickname> shownNames_;
  int loggedPage_ = -1;  // the last page written to the log
  int spinnerCount_ = 0;  // grows by 8 a frame; past 254 the spinner shows its next frame
  int spinnerFrame_ = 0;
};

}  // namespace shogi
