// The scenes that open and explain a daifugo or reversi module: the logo scene (two logo pictures
// before the save data is loaded) and the help scene (five pages). They log under the game's tag.
#pragma once

#include "table/engine/app/table_scene.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/draw/fade.h"
#include "table/engine/system/pad.h"

class App;

class LogoScene : public TableScene {
 public:
  static constexpr int kHoldFrames = 180;
  static constexpr int kSkipAfter[2] = {-1, 60};  // -1: the logo cannot be skipped
  static constexpr int kFadeFrames = 60;

  // `tag` names the game in the log lines.
  LogoScene(App* app, const char* tag);
  void Update() override;
  int GetState() const { return state_; }
  int GetLogo() const { return logo_; }
  int GetCounter() const { return counter_; }

 private:
  void Draw();

  App* app_;
  const char* tag_;
  Pad pad_;
  Fade fade_;
  TextureSprite logos_[2];
  int state_ = 0;    // 0..6
  int logo_ = 0;     // 0..1
  int counter_ = 0;  // frames the logo has been held
};

class HelpScene : public TableScene {
 public:
  static constexpr int kPages = 5;
  static constexpr int kFadeFrames = 60;
  static constexpr float kMusicFadeSeconds = 0.8f;
  // The effect requests of a page turn and of leaving.
  struct Effects {
    int page, leave;
  };

  HelpScene(App* app, const Effects& effects, const char* tag);
  void Update() override;
  int GetState() const { return state_; }
  int GetPage() const { return page_; }

 private:
  App* app_;
  Effects effects_;
  const char* tag_;
  Pad pad_;
  Fade fade_;
  TextureSprite pages_[kPages];
  int state_ = 0;  // 0..6
  int page_ = 0;   // 0..4
};

// The logo states of a module's application (18 builds the logo scene, 19 runs it, 20 deletes it
// and goes on as the boot state does: the save data is loaded before the title): 1 when it ran
// `state`. `tag` names the game in the log lines.
constexpr int kGoLogoState = 18, kLogoState = 19, kLogoEndedState = 20;
int RunLogoStates(App* app, int state, const char* tag);
