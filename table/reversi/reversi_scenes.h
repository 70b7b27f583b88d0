// The reversi logo scene (two logo pictures that open the module) and help scene (five pages).
#pragma once

#include "table/engine/drawable.h"
#include "table/engine/fade.h"
#include "table/engine/pad.h"
#include "table/engine/table_scene.h"

class App;

class ReversiLogoScene : public TableScene {
 public:
  static constexpr int kHoldFrames = 180;
  static constexpr int kSkipAfter[2] = {-1, 60};  // -1: the logo cannot be skipped
  static constexpr int kFadeFrames = 60;

  explicit ReversiLogoScene(App* app);
  void Update() override;
  int GetState() const { return state_; }
  int GetLogo() const { return logo_; }
  int GetCounter() const { return counter_; }

 private:
  void Draw();

  App* app_;
  Pad pad_;
  Fade fade_;
  TextureSprite logos_[2];
  int state_ = 0;    // 0..6
  int logo_ = 0;     // 0..1
  int counter_ = 0;  // frames the logo has been held
};

class ReversiHelpScene : public TableScene {
 public:
  static constexpr int kPages = 5;
  static constexpr int kFadeFrames = 60;
  static constexpr float kMusicFadeSeconds = 0.8f;
  static constexpr int kEffectPage = 0, kEffectLeave = 2;

  explicit ReversiHelpScene(App* app);
  void Update() override;
  int GetState() const { return state_; }
  int GetPage() const { return page_; }

 private:
  App* app_;
  Pad pad_;
  Fade fade_;
  TextureSprite pages_[kPages];
  int state_ = 0;  // 0..6
  int page_ = 0;   // 0..4
};
