/*
 * Steps each logo picture through fade-in, hold and fade-out, one Update a frame, with index_
 * choosing the picture and state_ the phase. Both pictures must be loaded before the first Update.
 */
#include "table/koikoi/front/koikoi_logo.h"

#include "platform/kernel/log.h"
#include "table/engine/app/koikoi_app.h"

void KoikoiLogo::Load() {
  pictures_[0].Load(app_->GetPackage(), "public/image/Logo1.gim");
  pictures_[1].Load(app_->GetPackage(), "public/image/Logo2.gim");
}

void KoikoiLogo::DrawPicture() {
  TextureSprite& picture = pictures_[index_];
  picture.BindTexture();
  picture.SetColor(0xFFFFFFFF);
  picture.DrawSprite(0, 0, 480, 272, 0, 0);
}

void KoikoiLogo::Update() {
  ++frames_;
  switch (state_) {
    case 0:
      fade_.Start(kFadeFrames);
      state_ = 1;
      break;
    case 1:
      DrawPicture();
      if (!fade_.Step(1)) {
        counter_ = 0;
        state_ = 2;
      }
      break;
    case 2:
      DrawPicture();
      if (++counter_ > kHoldFrames) {
        fade_.Start(kFadeFrames);
        state_ = 3;
      }
      break;
    case 3:
      DrawPicture();
      if (fade_.Step(0)) break;
      platform::logf("koikoi: logo %d shown %d frames", index_ + 1, frames_);
      frames_ = 0;
      // After the first picture index_ becomes 1 and the cycle restarts at 0; after the second it
      // becomes 2 and state 4 follows, so DrawPicture never indexes past the array.
      state_ = ++index_ < 2 ? 0 : 4;
      break;
    default: app_->SetState(App::kLogoEnded); break;
  }
}
