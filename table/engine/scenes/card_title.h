// The title scene of daifugo and reversi: the title picture, the best score and a four-item menu
// (against the computer, network, help, quit), leading to the application's scene states.
#pragma once

#include <memory>

#include "table/engine/app/table_scene.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/draw/fade.h"
#include "table/engine/system/pad.h"

class App;

// The effect requests a game's scenes play for a cursor move, a confirmation and a step back.
struct SceneEffects {
  int cursor, decide, back;
};

class TitleScene : public TableScene {
 public:
  static constexpr int kItems = 4;
  static constexpr int kFadeFrames = 60;
  static constexpr float kMusicFadeSeconds = 0.8f;
  // The application state each menu item leads to.
  static const int kItemStates[kItems];

  TitleScene(App* app, const SceneEffects& effects);
  void Update() override;
  void Draw();
  int GetState() const { return state_; }
  int GetCursor() const { return cursor_; }

 private:
  App* app_;
  SceneEffects effects_;
  Pad pad_;
  TextureSprite picture_;
  Fade fade_;
  int state_ = 0;   // 0..6
  int cursor_ = 0;  // 0..3
};
