// The scenes' frame driver.
#include "table/mahjong/app/scene_base.h"

// Advances a scene by one phase step per call. The fades call Draw but not Update, and the active
// phase lasts until Leave or StartFadeOut ends it. SetNextState runs once, a frame after the
// fade-out finishes; kDone then does nothing.
void scene_base::Frame() {
  switch (phase) {
    case kBegin:
      Begin();
      BeginLate();
      fade.Start(kFadeSteps);
      phase = kFadeIn;
      break;
    case kFadeIn:
      Draw();
      if (fade.Step(1)) {
        FadingIn();
      } else {
        FadeInDone();
        phase = kActive;
      }
      break;
    case kActive: Update(); break;
    case kFadeOut:
      Draw();
      if (fade.Step(0)) {
        FadingOut();
      } else {
        FadeOutDone();
        phase = kHandOver;
      }
      break;
    case kHandOver:
      SetNextState();
      phase = kDone;
      break;
    default: break;
  }
}

void scene_base::Leave() {
  OnLeave();
  StartFadeOut();
}

void scene_base::StartFadeOut() {
  fade.Start(kFadeSteps);
  phase = kFadeOut;
}
