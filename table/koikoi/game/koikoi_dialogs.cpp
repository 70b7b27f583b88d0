/*
 * Draws and drives the panels laid over a koi-koi game: the pause menu, the dealer draw, the yaku
 * and result panel, help, rules and the end of the match. Labels are built in the constructors and
 * pictures come in with Load; Reset or Open then prepares a panel for its Update and Draw. Some
 * panels report by calling their owner's SetStep or SetAnswer, others by raising done_.
 * PauseDialog and HelpDialog read the pad themselves, while the others that take input use its
 * last reading, so the pad must be read before their Update.
 */
#include "table/koikoi/game/koikoi_dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "table/engine/app/koikoi_app.h"
#include "table/koikoi/rules/cards.h"

namespace {

const char kMenuTitle[] = "\x83\x81\x83j\x83\x85\x81[";  // メニュー
const char kQuitQuestion[] =
    "\x83Q\x81[\x83\x80\x82\xF0\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // ゲームを終了しますか？
// Some strings are split in two because a hex escape takes in every hex digit that follows:
// written in one piece, \x90 followed by the letter e would be read as a single, longer escape.
// Keep the splits when editing.
const char* const kDealerTexts[6] = {
    "\x90" "e\x82\xF0\x8C\x88\x82\xDF\x82\xDC\x82\xB7",  // 親を決めます
    "\x8E" "D\x82\xF0\x91I\x91\xF0\x82\xB5\x82\xC4",  // 札を選択して
    "\x81\x9B\x83{\x83^\x83\x93\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",  // ○ボタンを押してください
    "\x91\xCE\x90\xED\x91\x8A\x8E\xE8\x82\xAA\x91I\x91\xF0\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7",  // 対戦相手が選択しています
    "\x82\xA0\x82\xC8\x82\xBD\x82\xAA\x90" "e\x82\xC5\x82\xB7",  // あなたが親です
    "\x91\xCE\x90\xED\x91\x8A\x8E\xE8\x82\xAA\x90" "e\x82\xC5\x82\xB7",  // 対戦相手が親です
};
// Indexed by marker number, as kMon is, so the two tables must keep the same order.
const char* const kYakuNames[YakuMarkers::kCount] = {
    "\x8C\xDC\x8C\xF5",              // 五光
    "\x96{\x8El\x8C\xF5",            // 本四光
    "\x89J\x93\xFC\x8El\x8C\xF5",  // 雨入四光
    "\x8EO\x8C\xF5",                // 三光
    "\x89\xD4\x8C\xA9\x8E\xF0",      // 花見酒
    "\x8C\x8E\x8C\xA9\x8E\xF0",      // 月見酒
    "\x92\x96\x8E\xAD\x92\xB1",      // 猪鹿蝶
    "\x90\xD4\x92Z",                // 赤短
    "\x90\xC2\x92Z",                // 青短
    "\x83^\x83l",                    // タネ
    "\x83^\x83\x93",                  // タン
    "\x83J\x83X",                    // カス
    "\x90" "e\x8C\xA0",               // 親権
};
const char kQuestion[] = "\x82\xB1\x82\xA2\x82\xB1\x82\xA2\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // こいこいしますか？
const char kOpponentCallsText[] =
    "\x91\xCE\x90\xED\x91\x8A\x8E\xE8\x82\xAA\x82\xB1\x82\xA2\x82\xB1\x82\xA2\x82\xB5\x82\xDC\x82\xB5\x82\xBD";  // 対戦相手がこいこいしました
const char kWonText[] = "\x82\xA0\x82\xC8\x82\xBD\x82\xCC\x8F\x9F\x82\xBF\x82\xC5\x82\xB7";   // あなたの勝ちです
const char kLostText[] = "\x82\xA0\x82\xC8\x82\xBD\x82\xCC\x95\x89\x82\xAF\x82\xC5\x82\xB7";  // あなたの負けです
const char kDigitStrip[] = "\x82O\x82P\x82Q\x82R\x82S\x82T\x82U\x82V\x82W\x82X";  // ０１２３４５６７８９
const char kMonText[] = "\x95\xB6";                                                  // 文
const char kTotalText[] = "\x8D\x87\x81@\x8Cv";                                       // 合　計
const char kHandThreeText[] =
    "\x93\xAF\x8C\x8E\x82R\x96\x87\x82\xC8\x82\xCC\x82\xC5\x94z\x82\xE8\x92\xBC\x82\xB5\x82\xDC\x82\xB7";  // 同月３枚なので配り直します
const char kRainText[] = "\x89J\x97\xAC\x82\xEA\x82\xB5\x82\xDC\x82\xB5\x82\xBD";  // 雨流れしました
// Index 0 is a win, 1 a loss and 2 a draw in both tables; GameEndDialog::Draw picks its texts by
// that order.
const char* const kEndHeadings[3] = {"Congratulations!", "Regrettable ...", "Draw ..."};
const char* const kEndLines[3] = {kWonText, kLostText,
                                  "\x88\xF8\x82\xAB\x95\xAA\x82\xAF\x82\xC5\x82\xB7"};  // 引き分けです
const char kScoreText[] = "\x83X\x83R\x83" "A";                     // スコア
const char kOpponentEndedText[] =
    "\x91\x8A\x8E\xE8\x82\xAA\x83\x51\x81\x5B\x83\x80\x82\xF0\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";  // 相手がゲームを終了しました。
const char kOkText[] = "\x82\x6E\x82\x6A";  // ＯＫ
const char kBestText[] = "\x83n\x83" "C\x83X\x83R\x83" "A";          // ハイスコア
constexpr uint32_t kPanelColour = 0xFF4A241A, kWhite = 0xFFFFFFFF;
// The sheet stacks four plain buttons of 24 pixels, two for the menu and two for the question, so
// the lit copies begin at 4 * 24 = 96.
constexpr int kButtonWidth = 180, kButtonHeight = 24, kLitOffset = 96;  // pixels of pausedlg.gim

}  // namespace

PauseDialog::PauseDialog(App* app, DialogOwner* owner, const FontFace& font)
    : app_(app), owner_(owner), pad_(app->GetPad()) {
  title_.SetText(font, kMenuTitle, 30);
  question_.SetText(font, kQuitQuestion, 24);
  // Both labels can share one box because Draw shows just one of them, by mode_.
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

// Works in two layers: the menu, and the question whether to quit. Start, Cross or the second menu
// row closes the dialog with SetStep(2); the first row opens the question, where Cross or the
// second button returns to the menu. Quitting goes through SetStep(4) and takes a Circle on the
// question's first button.
void PauseDialog::Update() {
  pad_.Read();
  // With two buttons in a column, up and down do the same thing, so either one flips the cursor.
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
        // The question opens on its second button, which declines, so pressing Circle twice in a
        // row from the menu does not end the game.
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
  // The menu's buttons start at source y 0 and the question's at 48. The question's second button,
  // when lit, comes from 48 + 24 + 96 = 168.
  const int first = mode_ == kMenu ? 0 : 2 * kButtonHeight;
  picture_.BindTexture();
  for (int i = 0; i < 2; ++i)
    picture_.DrawSprite(150, 124 + 30 * i, kButtonWidth, kButtonHeight, 0,
                        first + kButtonHeight * i + (i == cursor ? kLitOffset : 0));
  (mode_ == kMenu ? title_ : question_).Draw(0xFFFFFFFF);
}

// Draws value so that its last digit ends at right, taking each glyph from a strip of 14 equal
// cells with the digits 0 to 9 first and the minus sign in cell 11. For -25 with right 316 and
// width 14, the three glyphs stand at 274, 288 and 302. The strip's label must have been built
// from such a 14-glyph text, or the cells are cut in the wrong places.
void DrawStripNumber(const fontTexture& strip, int value, int right, int y, int width, int height) {
  constexpr int kGlyphs = 14, kMinus = 11;
  const IRect& extent = strip.GetExtent();
  const int cell = extent.width / kGlyphs;
  const std::string text = std::to_string(value);
  FontHelper helper(strip.GetDrawable(), kWhite);
  int x = right - width * static_cast<int>(text.size());
  for (char c : text) {
    const int glyph = c == '-' ? kMinus : c - '0';
    helper.DrawAtPart({x, y}, {width, height}, {extent.x + cell * glyph, extent.y}, {cell, extent.height});
    x += width;
  }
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

// Scales a random number from 0 to 0x7FFFFFFF onto kPickMin to kPickMin + kPickSpread frames. The
// 64-bit parameter keeps the product from overflowing before the division.
int SelectParentDialog::PickFrames(int64_t random) { return static_cast<int>(random * kPickSpread / 0x7FFFFFFF) + kPickMin; }

// Starts a new draw with the three cards face down and the cursor on the middle one. The dialog
// keeps the pointers and turns the caller's own cards over, so the cards must outlive the draw.
// Clearing net_ makes Draw use the local layout until UpdateNet sets it again.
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
  net_ = false;
  hostPick_ = guestPick_ = -1;
}

// Drives the draw in network play in place of Update. It handles the introduction, the reveal and
// the result; while the host or the guest is picking it changes nothing and waits for the picks
// and the state to be set from outside.
void SelectParentDialog::UpdateNet(bool host) {
  net_ = true;
  host_ = host;
  switch (state_) {
    case 1:
      hostPick_ = guestPick_ = -1;
      state_ = kNetIntro;
      break;
    case kNetIntro:
      if (!TimerExpires()) break;
      timer_ = kResultFrames;
      state_ = kHostPicks;
      break;
    case kNetReveal: {
      if (!TimerExpires()) break;
      // Both picks index cards_, so both must be 0 to 2 before the state becomes kNetReveal; the
      // -1 set at the start would read outside the array.
      const int own = host ? hostPick_ : guestPick_, other = host ? guestPick_ : hostPick_;
      // Dividing by 4 puts the cards into groups of four, and the lower group deals: card 9 falls
      // in group 2 and card 14 in group 3, so the holder of 9 is dealer.
      playerIsDealer_ = cards_[own]->card / 4 < cards_[other]->card / 4;
      timer_ = kResultFrames;
      state_ = kNetResult;
      break;
    }
    case kNetResult:
      // The state stays at kNetResult, so the result panel goes on being drawn after done_ is set.
      if (TimerExpires()) done_ = true;
      break;
    default: break;
  }
}

void SelectParentDialog::Update() {
  switch (state_) {
    case 1:
      if (TimerExpires()) state_ = 2;
      break;
    case 2:
      // The game read the pad for this pass.
      if (pad_[Pad::kLeft].IsPressed() || pad_[Pad::kRight].IsPressed()) {
        // Adding 2 modulo 3 is a step left, so the cursor wraps at both ends; if both buttons are
        // pressed, left wins.
        cursor_ = (cursor_ + (pad_[Pad::kLeft].IsPressed() ? 2 : 1)) % 3;
        app_->PlaySe(kEffectCursor);
      } else if (pad_[Pad::kCircle].IsPressed()) {
        app_->PlaySe(kEffectDecide);
        // The opponent's marker starts on the card after the player's, so the two never begin on
        // the same card.
        enemyPick_ = (cursor_ + 1) % 3;
        cards_[cursor_]->SetFaceDown(false);
        timer_ = kShowFrames;
        state_ = 3;
      }
      break;
    case 3:
      if (!TimerExpires()) break;
      // The opponent's choice is played out as a wait of random length, during which its marker
      // moves between the two cards left. The card it stands on when the time runs out is the
      // pick.
      timer_ = PickFrames(std::rand());
      turnTimer_ = kTurnFrames;
      state_ = 4;
      break;
    case 4:
      if (--turnTimer_ < 0) {
        // Steps to the next card and once more if that is the player's; with three cards one extra
        // step is enough. With the player on 1, the marker goes from 2 to 0, then past 1 to 2
        // again. The move comes before the timer check, so one made in the last frame still
        // counts.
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
      // As in UpdateNet, the lower group of four deals. Equal groups leave the player without the
      // deal.
      playerIsDealer_ = cards_[cursor_]->card / 4 < cards_[enemyPick_]->card / 4;
      timer_ = kResultFrames;
      state_ = 6;
      break;
    case 6:
      if (!TimerExpires()) break;
      done_ = true;
      // State 0 draws nothing, so the panel disappears as soon as done_ is set.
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

void SelectParentDialog::DrawNet() {
  if (state_ == kNetIntro || state_ == kNetResult) {
    DrawPanel(160, 104, 160, 64);
    texts_[state_ == kNetIntro ? 0 : playerIsDealer_ ? 4 : 5].Draw(kWhite);
    return;
  }
  if (state_ < kHostPicks) return;
  DrawPanel(134, 81, 212, 110);
  // The host's mark has the same colour on both machines, whichever side this is, and a pick still
  // at -1 gets no mark. The marks start 2 pixels up and left of the cards and must be drawn first,
  // or they would cover them.
  for (auto [pick, colour] : {std::pair{hostPick_, 0xFF4482FFu}, {guestPick_, 0xFFFF8244u}}) {
    if (pick < 0) continue;
    boxes_.SetColor(colour);
    boxes_.FillRect(180 + 42 * pick, 129, 36, 52);
  }
  for (int i = 0; i < 3; ++i) {
    cards_[i]->BindPicture();
    cards_[i]->DrawAt(182 + 42 * i, 131, false);
  }
  if (state_ == kNetReveal) return;
  // True when it is this side's turn: the host while the host picks, and the guest while the guest
  // picks, when both comparisons are false. The other side sees the waiting text.
  if ((state_ == kHostPicks) == host_) {
    texts_[1].Draw(kWhite);
    texts_[2].Draw(kWhite);
  } else {
    texts_[3].Draw(kWhite);
  }
}

void SelectParentDialog::Draw() {
  if (net_) return DrawNet();
  // The introduction and the result use a small centred panel with one text; the states between
  // them show the cards.
  if (state_ == 1 || state_ == 6) {
    DrawPanel(160, 104, 160, 64);
    texts_[state_ == 1 ? 0 : playerIsDealer_ ? 4 : 5].Draw(kWhite);
    return;
  }
  if (state_ < 2) return;
  DrawPanel(134, 81, 212, 110);
  boxes_.SetColor(0xFF4482FF);
  boxes_.FillRect(180 + 42 * cursor_, 129, 36, 52);
  // The opponent's mark appears from state 4 on, once its turn has begun, though enemyPick_ is
  // already set in state 2.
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

// ---- The round panel ---------------------------------------------------------------------------

const int KoikoiDialog::kMon[YakuMarkers::kCount] = {15, 13, 12, 6, 3, 3, 6, 6, 6, 0, 0, 0, 10};

KoikoiDialog::KoikoiDialog(App* app, DialogOwner* owner, const FontFace& font)
    : app_(app), owner_(owner), pad_(app->GetPad()) {
  for (int i = 0; i < YakuMarkers::kCount; ++i) names_[i].SetText(font, kYakuNames[i], 24);
  const std::pair<fontTexture*, const char*> texts[] = {
      {&question_, kQuestion}, {&opponentCalls_, kOpponentCallsText}, {&won_, kWonText}, {&lost_, kLostText},
      {&digits_, kDigitStrip}, {&unit_, kMonText},     {&total_, kTotalText},   {&handThree_, kHandThreeText},
      {&rain_, kRainText}};
  for (const auto& [label, text] : texts) {
    label->SetText(font, text, 24);
    label->SetPercent(80);
  }
  // The digits, the unit and the total are left out because DrawMon and DrawRows place them
  // themselves.
  for (fontTexture* label : {&question_, &opponentCalls_, &won_, &lost_, &handThree_, &rain_}) label->SetAlign(1);
}

void KoikoiDialog::Load() { picture_.Load(app_->GetPackage(), "private/image/koikoidlg.gim"); }

// Copies the markers, so the panel keeps showing this state of the yaku even if the caller's
// changes afterwards. The button goes back to 0 each time.
void KoikoiDialog::Open(int mode, const YakuMarkers& markers) {
  mode_ = mode;
  button_ = 0;
  markers_ = markers;
}

void KoikoiDialog::Update() {
  // The other modes take no input here; whoever opened the panel has to take it away.
  if (mode_ != kAsk) return;
  if (pad_[Pad::kLeft].IsPressed() || pad_[Pad::kRight].IsPressed()) {
    button_ ^= 1;
    app_->PlaySe(kEffectCursor);
  } else if (pad_[Pad::kCircle].IsPressed()) {
    app_->PlaySe(kEffectDecide);
    // The answer is the button's number, 0 for the left one and 1 for the right. Cross below only
    // plays its sound, so the question cannot be dismissed without an answer.
    owner_->SetAnswer(button_);
  } else if (pad_[Pad::kCross].IsPressed()) {
    app_->PlaySe(kEffectCancel);
  }
}

// rows counts the yaku listed; the line for the total is part of each mode's constant. The notices
// get 0 because Draw gives them a fixed panel instead.
int KoikoiDialog::PanelHeight(int mode, int rows) {
  switch (mode) {
    case kAsk: return kRowPitch * rows + 107;
    case kOpponentCalls: return kRowPitch * rows + 72;
    case kWon:
    case kLost: return kRowPitch * rows + 67;
    default: return 0;
  }
}

// Animals, ribbons and chaff have 0 in kMon because their worth depends on the hand and comes with
// the markers. DrawRows uses this for both the rows and the sum, so the total agrees with what is
// listed.
int KoikoiDialog::MonOf(int marker) const {
  switch (marker) {
    case YakuMarkers::kAnimals: return markers_.animalsExtra;
    case YakuMarkers::kRibbons: return markers_.ribbonsExtra;
    case YakuMarkers::kChaff: return markers_.chaffExtra;
    default: return kMon[marker];
  }
}

// Leaves boxes_ set to white, which the dividing lines in Draw rely on, as they set no colour of
// their own.
void KoikoiDialog::DrawPanel(int x, int y, int width, int height) {
  boxes_.SetColor(kPanelColour);
  boxes_.FillRect(x, y, width, height);
  boxes_.SetColor(kWhite);
  boxes_.DrawFrame(x, y, width, height, 2);
}

// The value's digits from x 255, each a tenth of the strip at 70 percent; "文" after them.
void KoikoiDialog::DrawMon(int value, int y) {
  const IRect& strip = digits_.GetExtent();
  // The width is multiplied before dividing, so less is lost to rounding. A strip 240 wide gives
  // source cells of 24 and drawn digits of 16, so 12 stands at 255 and 271 with the unit at 287.
  // The strip has no minus sign, so value must not be negative.
  const int cellWidth = strip.width / 10, width = strip.width * 70 / 100 / 10, height = strip.height * 70 / 100;
  const std::string text = std::to_string(value);
  FontHelper helper(digits_.GetDrawable(), kWhite);
  int x = 255;
  for (char c : text) {
    helper.DrawAtPart({x, y}, {width, height}, {strip.x + cellWidth * (c - '0'), strip.y}, {cellWidth, strip.height});
    x += width;
  }
  unit_.SetPercent(70);
  unit_.SetAlign(0);
  unit_.SetBox({x, y, 89, 21});
  unit_.Draw(kWhite);
}

// Lists the yaku held from y downwards, kRowPitch apart, then the total. totalGap opens a space
// above the total for a dividing line.
void KoikoiDialog::DrawRows(int x, int y, int nameWidth, int totalGap) {
  int sum = 0;
  for (int marker = 0; marker < YakuMarkers::kCount; ++marker) {
    if (!markers_.held[marker]) continue;
    names_[marker].SetPercent(70);
    names_[marker].SetAlign(2);
    names_[marker].SetBox({x, y, nameWidth, 21});
    names_[marker].Draw(kWhite);
    DrawMon(MonOf(marker), y);
    sum += MonOf(marker);
    y += kRowPitch;
  }
  y += totalGap;
  total_.SetPercent(70);
  total_.SetAlign(2);
  total_.SetBox({x, y, nameWidth, 21});
  total_.Draw(kWhite);
  DrawMon(sum, y);
}

void KoikoiDialog::Draw() {
  int rows = 0;
  for (uint8_t held : markers_.held) rows += held != 0;
  // Centres the panel on a screen 272 pixels high, so it grows both up and down as yaku are added.
  const int height = PanelHeight(mode_, rows), y0 = (272 - height) / 2;
  switch (mode_) {
    case kAsk: {
      DrawPanel(134, y0, 212, height);
      DrawRows(136, y0 + 8, 104, 0);
      boxes_.FillRect(134, y0 + kRowPitch * rows + 27, 212, 2);
      question_.SetBox({136, y0 + kRowPitch * rows + 45, 208, 20});
      question_.Draw(kWhite);
      picture_.BindTexture();
      for (int b = 0; b < 2; ++b)
        picture_.DrawSprite(b ? 243 : 149, y0 + kRowPitch * rows + 73, 84, 24, 0, 24 * b + (b == button_ ? 48 : 0));
      break;
    }
    case kOpponentCalls:
      DrawPanel(134, y0, 212, height);
      opponentCalls_.SetBox({136, y0 + 11, 208, 24});
      opponentCalls_.Draw(kWhite);
      boxes_.FillRect(134, y0 + 35, 212, 1);
      DrawRows(136, y0 + 45, 104, 0);
      break;
    case kWon:
    case kLost: {
      DrawPanel(150, y0, 180, height);
      fontTexture& heading = mode_ == kWon ? won_ : lost_;
      heading.SetBox({152, y0 + 11, 176, 24});
      heading.Draw(kWhite);
      boxes_.FillRect(150, y0 + kRowPitch * rows + 40, 180, 1);
      // The rows start 35 below the panel's top and the total stands 11 below their end, at 46
      // plus the rows; the line drawn at 40 plus the rows falls inside that gap.
      DrawRows(152, y0 + 35, 88, 11);
      break;
    }
    default: {
      const int width = mode_ == kHandThree ? 220 : 160;
      // At 64 pixels high, the panel is centred from y (272 - 64) / 2 = 104.
      DrawPanel((480 - width) / 2, 104, width, 64);
      fontTexture& notice = mode_ == kHandThree ? handThree_ : rain_;
      notice.SetBox({0, 126, 480, 20});
      notice.Draw(kWhite);
      break;
    }
  }
}

// ---- Help and rules ----------------------------------------------------------------------------

void HelpDialog::Load() {
  // Update works through this pointer, so Load must have run before it.
  pad_ = &app_->GetPad();
  for (int i = 0; i < kPages; ++i) {
    const std::string name = "private/image/help" + std::to_string(i + 1) + ".gim";
    pages_[i].Load(app_->GetPackage(), name.c_str());
  }
}

void HelpDialog::Reset() {
  done_ = false;
  page_ = 0;
}

void HelpDialog::Update() {
  // Once closed, the dialog neither reads the pad nor calls its owner again until Reset.
  if (done_) return;
  Pad& pad = *pad_;
  pad.Read();
  auto moved = [&](int button) { return pad[button].IsPressed() || pad[button].IsRepeat(); };
  if (pad[Pad::kCross].IsPressed()) {
    app_->PlaySe(kEffectCancel);
    done_ = true;
    owner_->SetStep(2);
  } else if (moved(Pad::kUp) && page_ > 0) {
    --page_;
    app_->PlaySe(kEffectCursor);
  } else if (moved(Pad::kDown) && page_ < kPages - 1) {
    ++page_;
    app_->PlaySe(kEffectCursor);
  }
}

void HelpDialog::Draw() {
  pages_[page_].BindTexture();
  pages_[page_].DrawSprite(0, 0, 480, 272, 0, 0);
}

GameRuleDialog::GameRuleDialog(App* app, const FontFace& font) : app_(app), texts_(font) { texts_.RefreshTexts(); }

void GameRuleDialog::Load() { picture_.Load(app_->GetPackage(), "public/image/rule.gim"); }

// values must hold six rules in the order in which OptionTextSet numbers them, since Draw uses the
// index both as the rule and as the row.
void GameRuleDialog::Open(const int32_t values[6]) {
  std::copy(values, values + 6, values_);
  done_ = false;
}

void GameRuleDialog::Update() {
  // Tests the last reading of the pad without taking a new one.
  if (done_ || !app_->GetPad()[Pad::kCross].IsPressed()) return;
  app_->PlaySe(kEffectCancel);
  done_ = true;
}

void GameRuleDialog::Draw() {
  picture_.BindTexture();
  picture_.DrawSprite(0, 0, 480, 272, 0, 0);
  for (int i = 0; i < 6; ++i) {
    texts_.DrawName(i, 128, 57 + 18 * i, -1, 18, 60, 0xFF000000, true);
    texts_.DrawValue(i, values_[i], 300, 57 + 18 * i, -1, 18, 60, 0xFF9A4D3A, true);
  }
}

// ---- The match's end ---------------------------------------------------------------------------

GameEndDialog::GameEndDialog(App* app, const FontFace& font, bool quickGame) : app_(app), quickGame_(quickGame) {
  for (int i = 0; i < 3; ++i) {
    headings_[i].SetText(font, kEndHeadings[i], 24);
    headings_[i].SetBox({122, 75, 236, 14});
    headings_[i].SetAlign(1);
    headings_[i].SetPercent(80);
    lines_[i].SetText(font, kEndLines[i], 24);
    lines_[i].SetBox({122, 94, 236, 18});
    lines_[i].SetAlign(1);
    lines_[i].SetPercent(90);
  }
  // Without the best rating the score stands 11 pixels lower.
  scoreLabel_.SetText(font, kScoreText, 24);
  // Draw uses the same two heights for the number beside this label, so both places must be
  // changed together.
  scoreLabel_.SetBox({164, quickGame ? 151 : 162, 70, 14});
  scoreLabel_.SetPercent(70);
  bestLabel_.SetText(font, kBestText, 24);
  bestLabel_.SetBox({164, 173, 70, 14});
  bestLabel_.SetPercent(70);
  digits_.SetText(font, OptionTextSet::kDigits, 24);
  opponentEnded_.SetText(font, kOpponentEndedText, 24);
  opponentEnded_.SetBox({139, 120, 202, 58});
  opponentEnded_.SetAlign(1);
  opponentEnded_.SetPercent(76);
  ok_.SetText(font, kOkText, 24);
  ok_.SetBox({234, 142, 202, 30});
  ok_.SetPercent(70);
}

void GameEndDialog::Load() { icons_.Load(app_->GetPackage(), "private/image/Config2.gim"); }

void GameEndDialog::Open(int result, int32_t score, int32_t bestScore) {
  done_ = false;
  score_ = score;
  bestScore_ = bestScore;
  // Only the sign of result counts. The page for an opponent who has ended the game is not among
  // those chosen here.
  page_ = result > 0 ? kWon : result < 0 ? kLost : kDrawn;
}

void GameEndDialog::Update() {
  if (done_ || !app_->GetPad()[Pad::kCircle].IsPressed()) return;
  app_->PlaySe(kEffectDecide);
  done_ = true;
}

void GameEndDialog::Draw() {
  // This page is a separate small window with a message and an OK line; it shows no score and
  // returns before the result panel is drawn.
  if (page_ == kOpponentEnded) {
    boxes_.SetColor(kPanelColour);
    boxes_.FillRect(139, 107, 202, 58);
    boxes_.SetColor(kWhite);
    boxes_.DrawFrame(139, 107, 202, 58, 2);
    opponentEnded_.Draw(kWhite);
    ok_.Draw(kWhite);
    icons_.BindTexture();
    icons_.DrawSprite(217, 141, 14, 14, 45, 213);
    return;
  }
  boxes_.SetColor(kPanelColour);
  boxes_.FillRect(120, 61, 240, 150);
  boxes_.SetColor(kWhite);
  boxes_.DrawFrame(120, 61, 240, 150, 2);
  boxes_.DrawFrame(155, 141, 170, 53, 2);
  const int text = page_ == kWon ? 0 : page_ == kLost ? 1 : 2;
  headings_[text].Draw(kWhite);
  lines_[text].Draw(kWhite);
  scoreLabel_.Draw(kWhite);
  DrawStripNumber(digits_, score_, 316, quickGame_ ? 151 : 162, 14, 14);
  // The best score belongs to the quick game alone, so bestScore_ has no effect on the panel
  // otherwise.
  if (!quickGame_) return;
  bestLabel_.Draw(kWhite);
  DrawStripNumber(digits_, bestScore_, 316, 173, 14, 14);
}
