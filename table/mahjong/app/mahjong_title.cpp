// The mahjong title scene.
#include "table/mahjong/app/mahjong_title.h"

#include <cstdio>

#include "table/mahjong/app/mahjong_app.h"

namespace {

// Shows a four-entry menu and the best score from one picture, whose area below the 272-line
// screen image holds the entry strips and digits. In the active phase each frame reads the pad,
// moves the cursor and redraws. During the fades only the drawing runs, so the cursor keeps the
// chosen entry until SetNextState turns it into the application's next state.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr IRect kEntrySource{0, 272, 150, 17};  // entry i lies 17 i lower
constexpr IPoint kEntryScreen{165, 159};        // entry i lies 24 i lower
constexpr int kEntrySourceStep = 17, kEntryScreenStep = 24;
constexpr IRect kLabelSource{356, 272, 44, 9};
constexpr IPoint kLabelScreen{184, 5};
constexpr IPoint kDigitSize{8, 9};
constexpr IPoint kDigitSource{400, 272}, kDigitScreen{232, 5};
constexpr int kDigits = 7;
constexpr int kRepeatDelay = 15, kRepeatInterval = 3;  // frames

bool PressedOrRepeat(const PadButton& b) { return b.IsPressed() || b.IsRepeat(); }

}  // namespace

// Indexed by the cursor, so the order must match the entries' rows in the picture.
const int tg_Title::kEntryStates[kEntries] = {tg_App::kGoSingle, tg_App::kGoAdhoc, tg_App::kGoHelp,
                                              tg_App::kToLauncher};

void SetMenuRepeat(Pad& pad) {
  for (int b : {Pad::kUp, Pad::kDown, Pad::kLeft, Pad::kRight}) {
    pad[b].SetRepeatDelay(kRepeatDelay);
    pad[b].SetRepeatInterval(kRepeatInterval);
  }
}

void tg_Title::Load() {
  picture_.Load(app_->GetPackage(), "private/image/title.gim");
  app_->LoadBGM("private/sound/bgm01.tnd");
}

void tg_Title::Begin() {
  cursor_ = 0;
  SetMenuRepeat(app_->pad);
}

void tg_Title::FadeInDone() { app_->PlayBGM(); }

void tg_Title::Update() {
  Input();
  // The frame driver calls only Update in the active phase, so the drawing has to happen here.
  Draw();
}

void tg_Title::Input() {
  Pad& pad = app_->pad;
  pad.Read();
  if (PressedOrRepeat(pad[Pad::kUp])) {
    app_->PlaySE(kEffectCursor);
    // Adding kEntries - 1 steps back without going negative: from 0, (0 + 3) % 4 gives 3.
    cursor_ = (cursor_ + kEntries - 1) % kEntries;
  } else if (PressedOrRepeat(pad[Pad::kDown])) {
    app_->PlaySE(kEffectCursor);
    cursor_ = (cursor_ + 1) % kEntries;
  } else if (pad[Pad::kCircle].IsPressed()) {
    app_->PlaySE(kEffectDecide);
    Leave();
  }
}

void tg_Title::Draw() {
  picture_.SetColor(kWhite);
  picture_.DrawRect(IRect{0, 0, 480, 272}, IRect{0, 0, 480, 272});
  // The entry under the cursor is the picture's own (selected) drawing; the others get a strip.
  for (int i = 0; i < kEntries; ++i) {
    if (i == cursor_) continue;
    // Entry 2, for example, copies the strip at y 306 to screen y 207, covering its selected look.
    picture_.DrawRect(IRect{kEntryScreen.x, kEntryScreen.y + kEntryScreenStep * i, kEntrySource.width, kEntrySource.height},
                      IRect{kEntrySource.x, kEntrySource.y + kEntrySourceStep * i, kEntrySource.width, kEntrySource.height});
  }
  DrawScore();
}

void tg_Title::DrawScore() {
  picture_.DrawRect(IRect{kLabelScreen.x, kLabelScreen.y, kLabelSource.width, kLabelSource.height}, kLabelSource);
  // A damaged save may hold a negative or huge best: what is shown stays within seven digits.
  char digits[kDigits + 1];
  // Zero padding fills all seven cells the loop reads: 4711 becomes 0004711.
  std::snprintf(digits, sizeof digits, "%07d", app_->ShownHighScore());
  for (int k = 0; k < kDigits; ++k) {
    const int d = digits[k] - '0';
    // The digits lie side by side from 0, so a 7 is cut at x 400 + 8 * 7 = 456.
    picture_.DrawRect(IRect{kDigitScreen.x + kDigitSize.x * k, kDigitScreen.y, kDigitSize.x, kDigitSize.y},
                      IRect{kDigitSource.x + kDigitSize.x * d, kDigitSource.y, kDigitSize.x, kDigitSize.y});
  }
}

void tg_Title::OnLeave() { app_->FadeBGM(); }

void tg_Title::SetNextState() { app_->state = kEntryStates[cursor_]; }
