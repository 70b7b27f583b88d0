/*
 * Runs two panels of the koi-koi table: the pause menu and the card draw that settles the dealer.
 * The pause menu reads the pad itself and reports through its owner's SetStep. The dealer draw is
 * a timed state machine: Reset gives it three cards and starts it, Update works on pad state that
 * was already read and turns two cards up, and Draw picks panel and text from the same state. At
 * the end it raises done_ and rests in state 0 until the next Reset.
 */
#include "table/koikoi/koikoi_dialogs.h"

#include <cstdlib>

#include "table/engine/koikoi_app.h"
#include "table/koikoi/rules/cards.h"

namespace {

const char kMenuTitle[] = "\x83\x81\x83j\x83\x85\x81[";  // メニュー
const char kQuitQuestion[] =
    "\x83Q\x81[\x83\x80\x82\xF0\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // ゲームを終了しますか？
// A hex escape swallows every hex digit after it, so where the next character is the letter e or D
// the literal is split in two. Draw relies on this order of the texts.
const char* const kDealerTexts[6] = {
    "\x90" "e\x82\xF0\x8C\x88\x82\xDF\x82\xDC\x82\xB7",  // 親を決めます
    "\x8E" "D\x82\xF0\x91I\x91\xF0\x82\xB5\x82\xC4",  // 札を選択して
    "\x81\x9B\x83{\x83^\x83\x93\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",  // ○ボタンを押してください
    "\x91\xCE\x90\xED\x91\x8A\x8E\xE8\x82\xAA\x91I\x91\xF0\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7",  // 対戦相手が選択しています
    "\x82\xA0\x82\xC8\x82\xBD\x82\xAA\x90" "e\x82\xC5\x82\xB7",  // あなたが親です
    "\x91\xCE\x90\xED\x91\x8A\x8E\xE8\x82\xAA\x90" "e\x82\xC5\x82\xB7",  // 対戦相手が親です
};
constexpr uint32_t kPanelColour = 0xFF4A241A, kWhite = 0xFFFFFFFF;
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
    // Ends the frame even if the question has just opened: going on would test the same circle
    // press again and, with the cursor on 1, close the question at once.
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
  // The menu's buttons start at row 0 of the picture, the question's at row 48, and the lit copies
  // lie 96 lower. The question's second button when lit comes from 48 + 24 + 96 = 168.
  for (int i = 0; i < 2; ++i)
    picture_.DrawSprite(150, 124 + 30 * i, kButtonWidth, kButtonHeight, 0,
                        first + kButtonHeight * i + (i == cursor ? kLitOffset : 0));
  (mode_ == kMenu ? title_ : question_).Draw(0xFFFFFFFF);
}

// ---- The dealer draw ---------------------------------------------------------------------------

SelectParentDialog::SelectParentDialog(App* app, const FontFace& font) : app_(app), pad_(app->GetPad()) {
  // Where each text stands: the introduction and the result centred on the screen, the pick's
  // lines in the pick panel.
  const IRect boxes[6] = {{160, 128, 160, 16}, {134, 90, 212, 18}, {134, 108, 212, 18},
                          {134, 99, 212, 18},  {160, 128, 160, 16}, {160, 128, 160, 16}};
  for (int i = 0; i < 6; ++i) {
    texts_[i].SetText(font, kDealerTexts[i], 24);
    texts_[i].SetBox(boxes[i]);
    texts_[i].SetAlign(1);
    texts_[i].SetPercent(80);
  }
}

// Scales a random number to a wait: 0 gives kPickMin, 0x7FFFFFFF gives kPickMin + kPickSpread. The
// 64-bit parameter keeps the product from overflowing before the division.
int SelectParentDialog::PickFrames(int64_t random) { return static_cast<int>(random * kPickSpread / 0x7FFFFFFF) + kPickMin; }

// Keeps the three pointers without owning the cards, so they must stay valid while the draw runs.
void SelectParentDialog::Reset(TFuda* const cards[3]) {
  for (int i = 0; i < 3; ++i) {
    cards_[i] = cards[i];
    cards_[i]->SetFaceDown(true);
    cards_[i]->highlighted = 0;
  }
  state_ = 1;
  timer_ = kIntroFrames;
  cursor_ = 1;
  enemyPick_ = 0;
  playerIsDealer_ = false;
  done_ = false;
}

void SelectParentDialog::Update() {
  // States: 1 introduction, 2 the player picks, 3 the player's card shows, 4 the opponent's cursor
  // wanders, 5 its card shows, 6 the result.
  switch (state_) {
    case 1:
      if (TimerExpires()) state_ = 2;
      break;
    case 2:
      // The game read the pad for this pass.
      if (pad_[Pad::kLeft].IsPressed() || pad_[Pad::kRight].IsPressed()) {
        // Adding 2 modulo 3 steps left without going negative: from 0 it gives 2. Left wins if
        // both are pressed.
        cursor_ = (cursor_ + (pad_[Pad::kLeft].IsPressed() ? 2 : 1)) % 3;
        app_->PlaySe(kEffectCursor);
      } else if (pad_[Pad::kCircle].IsPressed()) {
        app_->PlaySe(kEffectDecide);
        enemyPick_ = (cursor_ + 1) % 3;
        cards_[cursor_]->SetFaceDown(false);
        timer_ = kShowFrames;
        state_ = 3;
      }
      break;
    case 3:
      if (!TimerExpires()) break;
      timer_ = PickFrames(std::rand());
      turnTimer_ = kTurnFrames;
      state_ = 4;
      break;
    case 4:
      // The cursor moves each time the count falls below zero, skipping the player's card: with
      // the player on 1 it goes from 0 to 2 and back. The move comes before the timer check, so
      // the card turned up is the one last marked.
      if (--turnTimer_ < 0) {
        turnTimer_ = kTurnFrames;
        enemyPick_ = (enemyPick_ + 1) % 3;
        if (enemyPick_ == cursor_) enemyPick_ = (enemyPick_ + 1) % 3;
      }
      if (!TimerExpires()) break;
      cards_[enemyPick_]->SetFaceDown(false);
      timer_ = kShowFrames;
      state_ = 5;
      break;
    case 5:
      if (!TimerExpires()) break;
      // Cards are numbered four to a month, so the division gives the month: 7 gives 1, 8 gives 2.
      // The player deals only with the strictly earlier month.
      playerIsDealer_ = cards_[cursor_]->card / 4 < cards_[enemyPick_]->card / 4;
      timer_ = kResultFrames;
      state_ = 6;
      break;
    case 6:
      if (!TimerExpires()) break;
      done_ = true;
      state_ = 0;
      break;
    default: break;
  }
}

void SelectParentDialog::DrawPanel(int x, int y, int width, int height) {
  boxes_.SetColor(kPanelColour);
  boxes_.FillRect(x, y, width, height);
  boxes_.SetColor(kWhite);
  boxes_.DrawFrame(x, y, width, height, 2);
}

void SelectParentDialog::Draw() {
  if (state_ == 1 || state_ == 6) {
    DrawPanel(160, 104, 160, 64);
    texts_[state_ == 1 ? 0 : playerIsDealer_ ? 4 : 5].Draw(kWhite);
    return;
  }
  if (state_ < 2) return;
  DrawPanel(134, 81, 212, 110);
  boxes_.SetColor(0xFF4482FF);
  // The markers go down before the cards and start two pixels up and left of them, so a card
  // covers its marker's middle. For cursor 2 the marker is at x 264, the card at 266.
  boxes_.FillRect(180 + 42 * cursor_, 129, 36, 52);
  if (state_ >= 4) {
    boxes_.SetColor(0xFFFF8244);
    boxes_.FillRect(180 + 42 * enemyPick_, 129, 36, 52);
  }
  for (int i = 0; i < 3; ++i) {
    cards_[i]->BindPicture();
    cards_[i]->DrawAt(182 + 42 * i, 131, false);
  }
  if (state_ <= 3) {
    texts_[1].Draw(kWhite);
    texts_[2].Draw(kWhite);
  } else {
    texts_[3].Draw(kWhite);
  }
}
