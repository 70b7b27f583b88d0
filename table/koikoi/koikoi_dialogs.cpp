#include "table/koikoi/koikoi_dialogs.h"

#include "table/engine/koikoi_app.h"

namespace {

const char kMenuTitle[] = "\x83\x81\x83j\x83\x85\x81[";  // メニュー
const char kQuitQuestion[] =
    "\x83Q\x81[\x83\x80\x82\xF0\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // ゲームを終了しますか？
constexpr int kButtonWidth = 180, kButtonHeight = 24, kLitOffset = 96;  // pixels of pausedlg.gim

}  // namespace

PauseDialog::PauseDialog(App* app, DialogOwner* owner, const FontFace& font)
    : app_(app), owner_(owner), pad_(app->GetPad()) {
  title_.SetText(font, kMenuTitle, 30);
  question_.SetText(font, kQuitQuestion, 24);
  for (fontTexture* label : {&title_, &question_}) {
    label->SetBox({133, 80, 214, 46});
    label->SetAlign(1);
    label->SetPercent(80);
  }
}

void PauseDialog::Load() { picture_.Load(app_->GetPackage(), "private/image/pausedlg.gim"); }

void PauseDialog::Reset() {
  menuCursor_ = 0;
  confirmCursor_ = 0;
}

void PauseDialog::Update() {
  pad_.Read();
  const bool toggle = pad_[Pad::kUp].IsPressed() || pad_[Pad::kDown].IsPressed();
  if (mode_ == kMenu) {
    if (pad_[Pad::kStart].IsPressed()) {
      app_->PlaySe(kEffectClosed);
      owner_->SetStep(2);
    } else if (toggle) {
      menuCursor_ ^= 1;
      app_->PlaySe(kEffectCursor);
    } else if (pad_[Pad::kCircle].IsPressed()) {
      app_->PlaySe(kEffectDecide);
      if (menuCursor_ == 1) {
        owner_->SetStep(2);
      } else {
        mode_ = kConfirm;
        confirmCursor_ = 1;
      }
    } else if (pad_[Pad::kCross].IsPressed()) {
      app_->PlaySe(kEffectCancel);
      owner_->SetStep(2);
    }
    return;
  }
  if (toggle) {
    confirmCursor_ ^= 1;
    app_->PlaySe(kEffectCursor);
  } else if (pad_[Pad::kCircle].IsPressed()) {
    app_->PlaySe(kEffectDecide);
    if (confirmCursor_ == 0) owner_->SetStep(4);
    else mode_ = kMenu;
  } else if (pad_[Pad::kCross].IsPressed()) {
    app_->PlaySe(kEffectCancel);
    mode_ = kMenu;
  }
}

void PauseDialog::Draw() {
  boxes_.SetColor(0xFFFFFFFF);
  boxes_.FillRect(133, 77, 214, 118);
  boxes_.SetColor(0xFF4A241A);
  boxes_.FillRect(135, 79, 210, 114);
  const int cursor = mode_ == kMenu ? menuCursor_ : confirmCursor_;
  const int first = mode_ == kMenu ? 0 : 2 * kButtonHeight;
  picture_.BindTexture();
  for (int i = 0; i < 2; ++i)
    picture_.DrawSprite(150, 124 + 30 * i, kButtonWidth, kButtonHeight, 0,
                        first + kButtonHeight * i + (i == cursor ? kLitOffset : 0));
  (mode_ == kMenu ? title_ : question_).Draw(0xFFFFFFFF);
}
