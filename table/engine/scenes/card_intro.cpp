// The logo and help scenes of daifugo and reversi.
#include "table/engine/scenes/card_intro.h"

#include <cstdio>
#include <memory>

#include "platform/kernel/display.h"
#include "platform/kernel/log.h"
#include "table/engine/app/app.h"
#include "table/engine/scenes/scene_frames.h"

namespace {

// The running logo scene of the module.
std::unique_ptr<LogoScene> gLogo;

}  // namespace

// Both logos are loaded up front, so the change to the second needs no package read. File numbers
// start at 1, so logo 0 is Logo01.gim.
LogoScene::LogoScene(App* app, const char* tag) : app_(app), tag_(tag), pad_(0, 0) {
  for (int i = 0; i < 2; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Logo/Logo%02d.gim", i + 1);
    logos_[i].Load(app->GetPackage(), name);
  }
}

void LogoScene::Draw() {
  logos_[logo_].SetColor(0xFFFFFFFF);
  logos_[logo_].DrawSprite(0, 0, 480, 272, 0, 0);
}

// Each logo passes through opening, fade-in (2), hold (3) and fade-out (4, 5). After the first the
// state returns to 1, not 0, because 0 would reset logo_ and show the first logo again. After the
// second, state 6 closes the scene.
void LogoScene::Update() {
  if (state_ == 0) logo_ = 0;
  if (RunOpeningFrame(&state_, &fade_)) return;
  if (state_ == 6) {
    RunClosingFrame(app_, kLogoEndedState);
    return;
  }
  App::BeginFrame(false);
  // Drawn before the switch, so the frame that changes logo_ still shows the old picture.
  Draw();
  switch (state_) {
    case 2:
      if (!fade_.Step(1)) {
        counter_ = 0;
        pad_.Read();
        state_ = 3;
      }
      break;
    case 3: {
      pad_.Read();
      const int skip = kSkipAfter[logo_];
      // A negative limit means the logo cannot be skipped. With a limit of 60, CIRCLE first works
      // in the 62nd frame of the hold, when counter_ has reached 61.
      if (skip >= 0 && skip < counter_ && pad_[Pad::kCircle].IsPressed()) state_ = 4;
      else if (++counter_ >= kHoldFrames) state_ = 4;
      if (state_ == 4) platform::logf("%s: logo %d held %d frames (vcount %d)", tag_, logo_ + 1, counter_, sceDisplayGetVcount());
      break;
    }
    case 4:
      fade_.Start(kFadeFrames);
      state_ = 5;
      break;
    case 5:
      if (!fade_.Step(0)) {
        if (logo_ == 0) {
          logo_ = 1;
          state_ = 1;
        } else {
          state_ = 6;
        }
      }
      break;
  }
  App::EndFrame();
  App::WaitVblankAndSwap();
}

HelpScene::HelpScene(App* app, const Effects& effects, const char* tag)
    : app_(app), effects_(effects), tag_(tag), pad_(0, 0) {
  pad_[Pad::kLeft].SetRepeatDelay(30);
  pad_[Pad::kLeft].SetRepeatInterval(6);
  pad_[Pad::kRight].SetRepeatDelay(30);
  pad_[Pad::kRight].SetRepeatInterval(6);
  app->GetSoundPlayer(0)->LoadBank(app->GetPackage(), "sound/config.tnd");
  // Every page is loaded here, so turning pages in Update only changes an index.
  for (int i = 0; i < kPages; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Help/help%02d.gim", i + 1);
    pages_[i].Load(app->GetPackage(), name);
  }
}

void HelpScene::Update() {
  SoundManager* sound = app_->GetSoundManager();
  if (state_ == 0) page_ = 0;
  if (RunOpeningFrame(&state_, &fade_)) return;
  if (state_ == 6) {
    RunClosingFrame(app_, App::kHelpEnded);
    return;
  }
  App::BeginFrame(false);
  switch (state_) {
    case 2:
      pages_[page_].DrawSprite(0, 0, 480, 272, 0, 0);
      if (!fade_.Step(1)) {
        app_->GetSoundPlayer(0)->Play(0, 0);
        pad_.Read();
        state_ = 3;
      }
      break;
    case 3: {
      pad_.Read();
      // Remembered so that the sound and the log line come only with a real page change; at the
      // first or last page a further press does nothing.
      const int before = page_;
      if (pad_[Pad::kCross].IsPressed()) {
        app_->GetSoundPlayer(1)->Play(effects_.leave, 0);
        state_ = 4;
      } else if ((pad_[Pad::kUp].IsPressed() || pad_[Pad::kUp].IsRepeat()) && page_ > 0) {
        --page_;
      } else if ((pad_[Pad::kDown].IsPressed() || pad_[Pad::kDown].IsRepeat()) && page_ < kPages - 1) {
        ++page_;
      }
      if (page_ != before) {
        app_->GetSoundPlayer(1)->Play(effects_.page, 0);
        platform::logf("%s: help page %d", tag_, page_ + 1);
      }
      // Drawn after the input, so a newly chosen page appears in the same frame.
      pages_[page_].DrawSprite(0, 0, 480, 272, 0, 0);
      break;
    }
    case 4:
      pages_[page_].DrawSprite(0, 0, 480, 272, 0, 0);
      fade_.Start(kFadeFrames);
      app_->GetSoundPlayer(0)->Fade(0, kMusicFadeSeconds);
      state_ = 5;
      break;
    case 5:
      pages_[page_].DrawSprite(0, 0, 480, 272, 0, 0);
      if (!fade_.Step(0)) state_ = 6;
      break;
  }
  App::EndFrame();
  App::WaitVblankAndSwap();
  sound->Update();
}

// Returns 0 for a state that is not one of the logo's, leaving it to the caller. kGoLogoState must
// come first, as the other two rely on the scene it creates.
int RunLogoStates(App* app, int state, const char* tag) {
  switch (state) {
    case kGoLogoState:
      gLogo = std::make_unique<LogoScene>(app, tag);
      app->SetState(kLogoState);
      // Updating at once gives the creating call its frame too.
      gLogo->Update();
      return 1;
    case kLogoState:
      gLogo->Update();
      return 1;
    case kLogoEndedState:
      // The scene is destroyed here rather than in its own Update, which is still running when it
      // asks for kLogoEndedState.
      gLogo.reset();
      app->SetState(App::kBootLoad);
      // The new state is set first, so this call already runs the boot load's first frame.
      return app->Frame();
    default: return 0;
  }
}
