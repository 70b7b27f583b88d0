// The help scene and the table's help and rules windows.
#include "table/mahjong/app/mahjong_help.h"

#include <string>

#include "table/engine/system/pad.h"
#include "table/mahjong/app/mahjong_app.h"
#include "table/mahjong/app/mahjong_title.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kTranslucent = 0x40ffffff, kValueColour = 0xff9a4d3a;
constexpr IRect kScreen{0, 0, 480, 272};
constexpr int kArrowX = 287, kArrowUpY = 36, kArrowDownY = 206, kArrowDownHeldY = 207;  // pixels
// The arrows lie just below row 272 of the rules picture, outside the 480 x 272 part that is shown
// as the background, so one texture serves both.
constexpr IRect kArrowSource{0, 272, 14, 10};  // normal up; down at +14, pressed up +30, pressed down +44
constexpr int kRowStep = 18, kNameX = 128, kValueX = 300, kFirstRowY = 57, kTextPercent = 60;

// True on the first press and on repeats, so a held key keeps turning pages or scrolling.
bool Held(const PadButton& b) { return b.IsPressed() || b.IsRepeat(); }

void DrawPicture(TextureSprite& picture) {
  // The colour is set again before drawing because dlgConfig::DrawArrows can leave the same
  // picture translucent, and the next frame's background would then be drawn faded.
  picture.SetColor(kWhite);
  picture.DrawRect(kScreen, kScreen);
}

}  // namespace

void tg_Help::Load() {
  // Pages count from 0 but the file names from 1, so page 0 shows info1.gim.
  for (int i = 0; i < kPages; ++i)
    pictures_[i].Load(app_->GetPackage(), ("public/image/info" + std::to_string(i + 1) + ".gim").c_str());
  app_->LoadBGM("private/sound/bgm02.tnd");
  SetMenuRepeat(app_->pad);
}

void tg_Help::FadeInDone() { app_->PlayBGM(); }
void tg_Help::OnLeave() { app_->FadeBGM(); }
void tg_Help::SetNextState() { app_->state = tg_App::kHelpEnded; }

void tg_Help::Update() {
  Input();
  Draw();
}

// Cross is tested first, so it wins over a direction key in the same frame. The page stops at both
// ends without wrapping, and the cursor effect plays just when the page changes.
void tg_Help::Input() {
  Pad& pad = app_->pad;
  // The scene reads the pad itself, while the two windows below are handed a pad by their caller.
  pad.Read();
  if (pad[Pad::kCross].IsPressed()) {
    app_->PlaySE(kEffectBack);
    Leave();
  } else if (Held(pad[Pad::kUp])) {
    if (page_ > 0) {
      --page_;
      app_->PlaySE(kEffectCursor);
    }
  } else if (Held(pad[Pad::kDown])) {
    if (page_ < kPages - 1) {
      ++page_;
      app_->PlaySE(kEffectCursor);
    }
  }
}

void tg_Help::Draw() { DrawPicture(pictures_[page_]); }

// The pictures are loaded once here. Reset() merely returns to page 0 and clears the finished
// flag, so the window can be shown again without reloading.
dlgHelp::dlgHelp(tg_App* app) : app_(app) {
  for (int i = 0; i < kPages; ++i)
    pictures_[i].Load(app->GetPackage(), ("private/image/help" + std::to_string(i + 1) + ".gim").c_str());
}

// Cross is tested last here, so a press of Up or Down in the same frame wins even when the page
// cannot turn.
void dlgHelp::Update(const Pad& pad) {
  if (pad[Pad::kUp].IsPressed()) {
    if (page_ == 1) {
      page_ = 0;
      app_->PlaySE(tg_Help::kEffectCursor);
    }
  } else if (pad[Pad::kDown].IsPressed()) {
    if (page_ == 0) {
      page_ = 1;
      app_->PlaySE(tg_Help::kEffectCursor);
    }
  } else if (pad[Pad::kCross].IsPressed()) {
    app_->PlaySE(tg_Help::kEffectBack);
    finished_ = 1;
  }
}

void dlgHelp::Draw() { DrawPicture(pictures_[page_]); }

dlgConfig::dlgConfig(tg_App* app) : app_(app) {
  picture_.Load(app->GetPackage(), "public/image/rule.gim");
  // The face must exist before the first call of render, which dereferences it.
  face_ = std::make_unique<FontFace>(0);
  auto render = [this](fontTexture& t, const char* text) {
    t.SetText(*face_, text);
    t.SetPercent(kTextPercent);
    t.SetAlign(fontTexture::kLeft);
  };
  for (int i = 0; i < kRuleCount; ++i) render(names_[i], kRuleOptions[i].name);
  // A value list shorter than kMaxValues ends with a null pointer, which stops the inner loop and
  // leaves the remaining textures without text.
  for (int l = 0; l < kValueLists; ++l)
    for (int v = 0; v < kMaxValues && kValueTexts[l][v]; ++v) render(values_[l][v], kValueTexts[l][v]);
}

void dlgConfig::Open() {
  top_ = 0;
  finished_ = 0;
  // The application's bytes come from the settings scene, which packs values within range only.
  UnpackRuleOptions(app_->rules, option_);
}

void dlgConfig::Update(const Pad& pad) {
  if (pad[Pad::kCross].IsPressed()) {
    app_->PlaySE(tg_Help::kEffectBack);
    finished_ = 1;
  } else if (Held(pad[Pad::kUp])) {
    if (top_ > 0) {
      --top_;
      app_->PlaySE(tg_Help::kEffectCursor);
    }
  } else if (Held(pad[Pad::kDown])) {
    // Keeping top_ within 0..kLastTop is what keeps top_ + i in Draw() a valid option: with 22
    // options and 8 rows the last top is 14, showing options 14 to 21.
    if (top_ < kLastTop) {
      ++top_;
      app_->PlaySE(tg_Help::kEffectCursor);
    }
  }
}

void dlgConfig::Draw() {
  DrawPicture(picture_);
  DrawArrows();
  for (int i = 0; i < kRows; ++i) {
    const int option = top_ + i;
    const int y = kFirstRowY + kRowStep * i;
    names_[option].SetBox(IRect{kNameX, y, kValueX - kNameX, kRowStep});
    names_[option].UpdateLayout();
    names_[option].Draw(kBlack);
    // Options that share a value list and hold the same value share this texture, so it has to be
    // placed and drawn within the same row's turn. The last row, i = 7, stands at y = 57 + 18 * 7
    // = 183.
    fontTexture& value = values_[kRuleOptions[option].list][option_[option]];
    value.SetBox(IRect{kValueX, y, 480 - kValueX, kRowStep});
    value.UpdateLayout();
    value.Draw(kValueColour);
  }
}

void dlgConfig::DrawArrows() {
  const Pad& pad = app_->pad;
  // A key held at the end of the list does not count as held, so its arrow is drawn translucent
  // instead of pressed.
  const bool upHeld = pad[Pad::kUp].IsDown() && top_ > 0;
  const bool downHeld = pad[Pad::kDown].IsDown() && top_ < kLastTop;
  auto arrow = [this](int sourceOffset, int y, uint32_t colour) {
    picture_.SetColor(colour);
    picture_.DrawRect(IRect{kArrowX, y, kArrowSource.width, kArrowSource.height},
                      IRect{kArrowSource.x + sourceOffset, kArrowSource.y, kArrowSource.width, kArrowSource.height});
  };
  if (upHeld) {
    arrow(30, kArrowUpY, kWhite);
  } else if (downHeld) {
    arrow(44, kArrowDownHeldY, kWhite);
  }
  if (!upHeld) arrow(0, kArrowUpY, top_ == 0 ? kTranslucent : kWhite);
  if (!downHeld) arrow(14, kArrowDownY, top_ == kLastTop ? kTranslucent : kWhite);
}
