// The daifugo and reversi title scene.
#include "table/engine/scenes/card_title.h"

#include <cstdio>

#include "platform/kernel/log.h"
#include "table/engine/app/app.h"
#include "table/engine/scenes/scene_frames.h"

// Runs the title as a chain of states, one step a call. States 0 and 1 are the shared opening
// frames, 2 fades in, 3 reads the menu, 4 starts the picture and music fades, 5 waits for the
// picture, and 6 sends the application to this table's entry for the cursor. The table's order
// therefore has to match the rows of the picture.
const int TitleScene::kItemStates[kItems] = {App::kGoSingle, App::kGoNetwork, App::kGoHelp, App::kToLauncher};

TitleScene::TitleScene(App* app, const SceneEffects& effects) : app_(app), effects_(effects), pad_(0, 0) {
  picture_.Load(app->GetPackage(), "img/title.gim");
  app->GetSoundPlayer(0)->LoadBank(app->GetPackage(), "sound/title.tnd");
}

void TitleScene::Update() {
  SoundManager* sound = app_->GetSoundManager();
  if (state_ == 0) cursor_ = 0;
  if (RunOpeningFrame(&state_, &fade_)) return;
  if (state_ == 6) {
    RunClosingFrame(app_, kItemStates[cursor_]);
    return;
  }
  App::BeginFrame(false);
  Draw();
  switch (state_) {
    case 2:
      if (!fade_.Step(1)) {
        app_->GetSoundPlayer(0)->Play(0, 0);
        pad_.Read();
        state_ = 3;
        platform::logf("title: menu open, best score %d", app_->GetScore());
      }
      break;
    case 3:
      pad_.Read();
      if (pad_[Pad::kCircle].IsPressed()) {
        app_->GetSoundPlayer(1)->Play(effects_.decide, 0);
        state_ = 4;
      } else if (pad_[Pad::kUp].IsPressed()) {
        // Adding 3 steps back by one without a negative remainder: from item 0, (0 + 3) % 4 gives
        // item 3.
        cursor_ = (cursor_ + kItems - 1) % kItems;
        app_->GetSoundPlayer(1)->Play(effects_.cursor, 0);
      } else if (pad_[Pad::kDown].IsPressed()) {
        cursor_ = (cursor_ + 1) % kItems;
        app_->GetSoundPlayer(1)->Play(effects_.cursor, 0);
      }
      break;
    case 4:
      fade_.Start(kFadeFrames);
      app_->GetSoundPlayer(0)->Fade(0, kMusicFadeSeconds);
      state_ = 5;
      break;
    case 5:
      if (!fade_.Step(0)) state_ = 6;
      break;
  }
  App::EndFrame();
  App::WaitVblankAndSwap();
  sound->Update();
}

void TitleScene::Draw() {
  picture_.SetColor(0xFFFFFFFF);
  picture_.DrawSprite(0, 0, 480, 272, 0, 0);
  picture_.DrawSprite(192, 5, 44, 9, 355, 273);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05d", app_->GetScore());
  // Digits lie 8 pixels apart in the sheet and on screen: for score 42 the '4' is at i = 3, drawn
  // at x 265 from source x 432.
  for (int i = 0; i < 5; ++i) picture_.DrawSprite(241 + 8 * i, 5, 7, 9, 400 + 8 * (digits[i] - '0'), 273);
  for (int i = 0; i < kItems; ++i) picture_.DrawSprite(165, 159 + 24 * i, 150, 17, i == cursor_ ? 150 : 0, 272 + 17 * i);
}
