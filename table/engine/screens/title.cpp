// The koi-koi title and information scenes.
#include "table/engine/screens/title.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "table/engine/app/koikoi_app.h"

namespace {

// Runs the koi-koi title and the picture pages as two small state machines that fade in, take
// input, fade out and then set the application's next state. Title needs Load before Update, since
// Load brings in the picture and music and places the cursor; gameInfo does its loading in the
// constructor. Both start their music when the fade-in ends and fade it together with the picture
// on leaving. The confirmed title row is kept outside the object, so a later Title can open on it.
constexpr IPoint kRowSize{150, 17};
constexpr IPoint kRowScreen[Title::kRows] = {{165, 159}, {165, 183}, {165, 207}, {165, 231}};
constexpr IPoint kRowSource[Title::kRows] = {{0, 272}, {0, 289}, {0, 306}, {0, 323}};
constexpr IRect kLabelSource{356, 272, 44, 9};
constexpr IPoint kLabelScreen{192, 5};
constexpr IPoint kDigitSize{8, 9};
constexpr int kDigitsX = 240, kDigitsY = 5;
constexpr int kDigitSourceX = 400, kDigitSourceY = 272;
constexpr int kMaxShown = 99999;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kEffectMove = 2, kEffectConfirm = 3, kEffectBack = 4;

int gLastRow = 0;

}  // namespace

// Indexed by the cursor, so the order has to match the rows on screen from top to bottom.
const int Title::kRowStates[kRows] = {App::kGoSingle, App::kGoNetwork, App::kGoInfo, App::kToLauncher};

void SpriteUtil::SetColor(uint32_t abgr) { drawable_->SetColor(abgr); }
// The shorter overloads fill in what is missing, source corner (0, 0) or a source as large as the
// destination, and all end in the two-rectangle version, which does the drawing.
void SpriteUtil::Draw(const IPoint& at, const IPoint& size, int extra) { Draw(at, size, IPoint{0, 0}, extra); }
void SpriteUtil::Draw(const IPoint& at, const IPoint& size, const IPoint& source, int extra) {
  Draw(IRect{at.x, at.y, size.x, size.y}, IRect{source.x, source.y, size.x, size.y}, extra);
}
void SpriteUtil::Draw(const IRect& dest, int extra) { Draw(dest, IPoint{0, 0}, extra); }
void SpriteUtil::Draw(const IRect& dest, const IPoint& source, int extra) {
  Draw(dest, IRect{source.x, source.y, dest.width, dest.height}, extra);
}
void SpriteUtil::Draw(const IRect& dest, const IRect& source, int) { drawable_->DrawRect(dest, source); }

Title::Title(App* app) : app_(app), pad_(&app->GetPad()) { pad_->Read(); }

Title::~Title() { picture_.Release(); }

int Title::LastRow() { return gLastRow; }
void Title::ResetLastRow() { gLastRow = 0; }

void Title::Load() {
  picture_.Load(app_->GetPackage(), "private/image/title.gim");
  app_->GetSoundManager()->GetPlayer(0)->LoadBank(app_->GetPackage(), "private/sound/bgm01.tnd");
  cursor_ = gLastRow;
  state_ = 0;
}

void Title::Update() {
  SoundPlayer* music = app_->GetSoundManager()->GetPlayer(0);
  switch (state_) {
    case 0:
      fade_.Start(kFadeFrames);
      state_ = 1;
      break;
    case 1:
      Draw();
      if (!fade_.Step(1)) {
        state_ = 2;
        music->Play(0, 0);
      }
      break;
    case 2: {
      pad_->Read();
      // The move is handled before the confirmation and not as an alternative to it: with Down and
      // Circle pressed in one frame, the row moved to is the one confirmed.
      if ((*pad_)[Pad::kUp].IsPressed()) {
        // Adding 3 modulo 4 is one row up, wrapping from row 0 to row 3.
        cursor_ = (cursor_ + 3) % kRows;
        app_->PlaySe(kEffectMove);
      } else if ((*pad_)[Pad::kDown].IsPressed()) {
        cursor_ = (cursor_ + 1) % kRows;
        app_->PlaySe(kEffectMove);
      }
      if ((*pad_)[Pad::kCircle].IsPressed()) {
        app_->PlaySe(kEffectConfirm);
        fade_.Start(kFadeFrames);
        music->Fade(0, kMusicFadeSeconds);
        state_ = 3;
      }
      Draw();
      break;
    }
    case 3:
      Draw();
      if (!fade_.Step(0)) state_ = 4;
      break;
    case 4:
      app_->GetSoundManager()->StopAll();
      app_->SetState(kRowStates[cursor_]);
      // Stored on leaving, so moving the cursor without confirming does not change the row the
      // title reopens on.
      gLastRow = cursor_;
      break;
    default: break;
  }
}

void Title::Draw() {
  SpriteUtil util(&picture_);
  util.SetColor(kWhite);
  util.Draw(IPoint{0, 0}, IPoint{480, 272}, 0);
  DrawScore();
  for (int row = 0; row < kRows; ++row) {
    // The selected row gets no overlay, so the full-screen picture drawn before shows through
    // there; the other rows are covered by their images from below the screen area of the sheet.
    if (row == cursor_) continue;
    util.SetColor(kWhite);
    util.Draw(kRowScreen[row], kRowSize, kRowSource[row], 0);
  }
}

void Title::DrawScore() {
  // A damaged save can hold any value; what is shown stays within five digits.
  char digits[8];
  // The clamp also makes each of the five characters a digit, as the source offsets below need: -5
  // shows as 00000 and 123456 as 99999.
  std::snprintf(digits, sizeof digits, "%05d", std::clamp(app_->GetTotalScore(), 0, kMaxShown));
  picture_.SetColor(kWhite);
  picture_.DrawRect(IRect{kLabelScreen.x, kLabelScreen.y, kLabelSource.width, kLabelSource.height}, kLabelSource);
  for (int i = 0; i < 5; ++i) {
    const int d = digits[i] - '0';
    // A 7 in the last place (i = 4) is drawn at x 240 + 32 = 272 from source x 400 + 56 = 456.
    picture_.DrawRect(IRect{kDigitsX + kDigitSize.x * i, kDigitsY, kDigitSize.x, kDigitSize.y},
                      IRect{kDigitSourceX + kDigitSize.x * d, kDigitSourceY, kDigitSize.x, kDigitSize.y});
  }
}

gameInfo::gameInfo(App* app) : app_(app) {
  for (int i = 0; i < kPages; ++i) {
    pages_[i] = new TextureSprite;
    // File names count from 1 while pages count from 0: page 0 loads info1.gim.
    pages_[i]->Load(app->GetPackage(), ("public/image/info" + std::to_string(i + 1) + ".gim").c_str());
  }
  // Started here because state 0 steps the fade from the first Update on.
  fade_.Start(Title::kFadeFrames);
  app->GetSoundManager()->GetPlayer(0)->LoadBank(app->GetPackage(), "private/sound/bgm02.tnd");
}

gameInfo::~gameInfo() {
  for (TextureSprite* page : pages_) delete page;
}

void gameInfo::DrawPage() { pages_[page_]->DrawRect(IRect{0, 0, 480, 272}, IRect{0, 0, 480, 272}); }

void gameInfo::Update() {
  switch (state_) {
    case 0:
      DrawPage();
      if (!fade_.Step(1)) {
        state_ = 1;
        app_->GetSoundManager()->GetPlayer(0)->Play(0, 0);
      }
      break;
    case 1:
      // Input comes before drawing, so a page turn shows in the same frame. The fade states read
      // no input, so a page cannot change while fading.
      HandleInput();
      DrawPage();
      break;
    case 2:
      DrawPage();
      if (!fade_.Step(0)) state_ = 3;
      break;
    case 3: app_->SetState(App::kInfoEnded); break;
    default: break;
  }
}

// Pages stop at both ends instead of wrapping, and a press there makes no sound. Up goes before
// Down and Down before Cross, so one frame either turns a page or leaves.
void gameInfo::HandleInput() {
  Pad& pad = app_->GetPad();
  pad.Read();
  if (pad[Pad::kUp].IsPressed()) {
    if (page_ > 0) {
      --page_;
      app_->PlaySe(kEffectMove);
    }
  } else if (pad[Pad::kDown].IsPressed()) {
    if (page_ < kPages - 1) {
      ++page_;
      app_->PlaySe(kEffectMove);
    }
  } else if (pad[Pad::kCross].IsPressed()) {
    app_->PlaySe(kEffectBack);
    fade_.Start(Title::kFadeFrames);
    app_->GetSoundManager()->GetPlayer(0)->Fade(0, Title::kMusicFadeSeconds);
    state_ = 2;
  }
}
