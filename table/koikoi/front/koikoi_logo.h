// The koi-koi logo: two full-screen pictures, each faded in, held and faded out; no button
// shortens it. It then asks the application for the title.
#pragma once

#include "table/engine/app/table_scene.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/draw/fade.h"

class App;

class KoikoiLogo : public TableScene {
 public:
  static constexpr int kFadeFrames = 60, kHoldFrames = 150;

  explicit KoikoiLogo(App* app) : app_(app) {}
  void Load() override;
  void Update() override;

  int State() const { return state_; }
  int Index() const { return index_; }

 private:
  void DrawPicture();

  App* app_;
  int state_ = 0;
  int counter_ = 0;  // frames the picture has been held
  int index_ = 0;
  int frames_ = 0;   // frames of the current picture, for the log
  TextureSprite pictures_[2];
  Fade fade_;
};
