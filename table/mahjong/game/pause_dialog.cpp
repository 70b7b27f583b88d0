/*
 * Runs the pause window's two pages from the pad and draws it, along with a second window that
 * shares its layout and button picture. Load must come first, as it makes the texts. Open puts the
 * pause window on its menu page, Update then moves between pages or calls the host, and Draw shows
 * the current one.
 */
#include "table/mahjong/game/pause_dialog.h"

#include "table/engine/system/pad.h"

namespace {

constexpr IRect kTextBox{65, 93, 210, 15};
constexpr int kTextPercent = 80;
constexpr int kButtonWidth = 180, kButtonHeight = 24;  // pixels
constexpr int kButtonX = 80, kButtonY[2] = {124, 155};
// v of each button's picture (texels): [page is confirm][button][highlighted].
constexpr int kButtonV[2][2][2] = {{{0, 72}, {48, 120}}, {{144, 192}, {168, 216}}};

// Returns a finished label owned by the caller: all settings go in before the layout is updated.
std::unique_ptr<fontTexture> Text(const FontFace& face, const char* sjis) {
  auto text = std::make_unique<fontTexture>();
  text->SetText(face, sjis);
  text->SetPercent(kTextPercent);
  text->SetAlign(fontTexture::kCentre);
  text->SetBox(kTextBox);
  text->UpdateLayout();
  return text;
}

// The two buttons, the one under the cursor lit, from the rows of a page of the picture.
void DrawButtons(TextureSprite& buttons, const int (&rows)[2][2], int cursor) {
  buttons.SetColor(0xFFFFFFFF);
  // The comparison picks the lit picture: on the menu page with cursor 1 the rows are 0 and 120.
  for (int b = 0; b < 2; ++b) buttons.DrawSprite(kButtonX, kButtonY[b], kButtonWidth, kButtonHeight, 0, rows[b][b == cursor]);
}

}  // namespace

void dlgPause::Load(const Package& package, const FontFace& face) {
  buttons_.Load(package, "private/image/dlgpause.gim");
  menuText_ = Text(face, "\x83\x81\x83\x6a\x83\x85\x81\x5b");  // "メニュー"
  // "ゲームを終了しますか？"
  confirmText_ = Text(face, "\x83\x51\x81\x5b\x83\x80\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48");
}

// confirmCursor needs no reset here, since Update sets it whenever the question opens.
void dlgPause::Open() {
  page = kMenu;
  menuCursor = 0;
}

dlgPause::Key dlgPause::ReadKeys(const Pad& pad, int& cursor) {
  if (pad[Pad::kUp].IsPressed() || pad[Pad::kDown].IsPressed()) {
    // Flipping one bit serves both directions because there are just two buttons; Up and Down
    // pressed together still move once.
    cursor ^= 1;
    host_.PlaySE(PauseHost::kSeCursor);
    return kNoKey;
  }
  if (pad[Pad::kCircle].IsPressed()) {
    host_.PlaySE(PauseHost::kSeDecide);
    return kDecideKey;
  }
  if (pad[Pad::kCross].IsPressed()) {
    host_.PlaySE(PauseHost::kSeCancel);
    return kCancelKey;
  }
  return kNoKey;
}

// The pages are alternatives within one call, so the Circle press that opens the question cannot
// also answer it.
void dlgPause::Update(const Pad& pad) {
  if (page == kMenu) {
    const Key key = ReadKeys(pad, menuCursor);
    if (key == kCancelKey || (key == kDecideKey && menuCursor == 1)) {
      page = kClosed;
    } else if (key == kDecideKey) {
      page = kConfirm;
      confirmCursor = 1;  // the question opens on "no"
    }
  } else if (page == kConfirm) {
    const Key key = ReadKeys(pad, confirmCursor);
    // Leave does not change the page. "No" and Cross both return to the menu, whose cursor still
    // stands on leaving.
    if (key == kDecideKey && confirmCursor == 0) host_.Leave();
    else if (key != kNoKey) page = kMenu;
  }
}

void dlgPause::Draw() {
  DrawFrame();
  if (page != kMenu && page != kConfirm) return;
  const bool confirm = page == kConfirm;
  if (fontTexture* text = (confirm ? confirmText_ : menuText_).get()) text->Draw(0xFFFFFFFF);
  DrawButtons(buttons_, kButtonV[confirm], confirm ? confirmCursor : menuCursor);
}

void dlgReturnTitle::Load(const Package& package, const FontFace& face) {
  buttons_.Load(package, "private/image/dlgpause.gim");
  // "この面子で再戦しますか？"
  question_ = Text(face, "\x82\xb1\x82\xcc\x96\xca\x8e\x71\x82\xc5\x8d\xc4\x90\xed\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48");
}

// The pause window's yes and no buttons: playing again is the yes.
void dlgReturnTitle::Draw(int choice) {
  DrawFrame();
  if (question_) question_->Draw(0xFFFFFFFF);
  DrawButtons(buttons_, kButtonV[1], choice);
}
