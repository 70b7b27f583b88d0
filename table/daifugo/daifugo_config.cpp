// The daifugo configuration scene's own pages.
#include "table/daifugo/daifugo_config.h"

#include <algorithm>
#include <cstring>

#include "table/daifugo/daifugo_lobby.h"
#include "table/engine/app/app.h"

// Lists are single strings split at \r. Name 0 stands for the player, so character c has name c +
// 1, while the pictures start directly with character 0.
const ConfigLook kDaifugoLook = {
    {DaifugoConfigScene::kEffectCursor, DaifugoConfigScene::kEffectDecide, DaifugoConfigScene::kEffectBack},
    "あなた\rハジメ\rアサミ\rササキ\rレイコ\rセイジ\rキヨエ\rツルカメ\rグリン星人",
    "プレーヤーのキャラクターグラフィックを選択してください\r対戦相手(CPU)を選択してください\r"
    "オプションやルールを設定してください\r上記の設定でゲームを行います。 \r○ボタンを押すとゲームを開始します\r"
    "○ボタンを押すと部屋を作成します",
    {"Img/chr1.gim", "Img/chr2.gim", "Img/chr3.gim", "Img/chr4.gim", "Img/chr5.gim", "Img/chr6.gim", "Img/chr7.gim",
     "Img/chr8.gim"}};

// Each number must equal the count of \r-separated entries at the same index of kChoices, because
// input, drawing and received settings are all checked against it.
const uint8_t DaifugoConfigScene::kChoiceCounts[kRows] = {4, 3, 2, 2, 2, 3, 2, 3, 4, 2, 2,
                                                          2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2};
// Indices into the row's choices, not the values themselves: row 0 holds 1, which is five rounds,
// and row 5 holds 1, which is two jokers.
const uint8_t DaifugoConfigScene::kDefaults[kRows] = {1, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 2, 0, 0, 0};
// The row order is shared by the labels, help, choices, counts and defaults, by the settings
// arrays and by the plain numbers in ResetRuleFlags. A row that is moved or inserted has to change
// in all of them.
const char* const DaifugoConfigScene::kRowLabels =
    "ラウンド数\r革命\rストレート\rストレートの革命\r革命状態の維持\rジョーカーの枚数\rジョーカーあがり\r"
    "ジョーカー返し\r開始プレーヤー\r８切り\r８あがり\r２(３)あがり\rあがった時のカード\rマーク固定\r数字固定\r"
    "イレブンバック\r都落ち\r都落ち後のゲーム継続\rゲーム後の席順移動\rゲーム後のカード交換\rジョーカーの交換\r"
    "パスした後のカード";
const char* const DaifugoConfigScene::kHelp[kRows] = {
    "ゲームのラウンド数を設定できます。",
    "同じ数字を一度に４枚出すことで、カードの強さが逆転します。",
    "同じマークであれば、３枚以上の連続した数字をまとめて出せます。",
    "４枚以上のストレートを出すと、カードの強さが逆転します。(\"革命\"及び\"ストレート\"が有効な場合のみ)",
    "革命状態を次のゲームに継続するかどうかを設定できます。(\"革命\"が有効な場合のみ)",
    "ジョーカーの枚数を設定できます。",
    "ジョーカー単体及びジョーカーを含めたカードであがることを禁止します。(ジョーカーが１枚以上存在する場合のみ)",
    "単体で出されたジョーカーに勝てるカードを設定できます。(ジョーカーが１枚以上存在する場合のみ)",
    "最初にカードを出せるプレーヤーの条件を設定できます。",
    "８で場を流すかどうかを設定できます。",
    "８であがることを禁止するかどうかを設定できます。(\"８切り\"が有効で\"ジョーカーあがり\"と\"２(３)あがり\"の両方が"
    "禁止されている場合のみ)",
    "２(革命中は３)であがることを禁止するかどうかを設定できます。 (\"ジョーカーあがり\"が禁止されている場合のみ)",
    "誰かがあがった時に、場を流すかどうかを設定できます。",
    "場のマークと同じマークが出された場合、以降同じマークしか出せなくなります。",
    "場の数字に連続したカードが出された場合、以降連続した数字しか出せなくなります。",
    "場に出したカードにＪが含まれていた場合、場が流れるまで革命状態になります。",
    "大富豪のプレーヤーが１着であがれなかった場合、あがった時の順位にかかわらず次のゲームでは大貧民となります。",
    "都落ちしたプレーヤーがそのままゲームを継続できるかどうかを設定できます。(\"都落ち\"が有効な場合のみ)",
    "ゲームが終了するたびに、大富豪→富豪→貧民→大貧民(下り順の場合は逆)の順で並べ替えられます。",
    "大富豪と大貧民は２枚、富豪と貧民は１枚カードを交換します。大富豪と富豪はカードを選択できますが、貧民と大貧民は"
    "強制的に強いカードを取られます。",
    "カード交換時に、ジョーカーを含めます。(\"ゲーム後のカード交換\"が有効でジョーカーが１枚以上存在する場合のみ)",
    "一度パスしたあとは、その場が流れるまでカードを出せないかどうかを設定できます。"};
// The position of a choice matters as well as its text: ResetRuleFlags expects "none" or "not
// forbidden" second in rows of two and third in the rows of three it tests.
const char* const DaifugoConfigScene::kChoices[kRows] = {
    "3回\r5回\r10回\r15回", "通常カードのみで可能\rジョーカー込みで可能\rなし", "あり\rなし", "あり\rなし",
    "現在のゲームのみ\r次のゲームに継続", "１枚\r２枚\rなし", "禁止\r禁止しない", "３を３枚\rスペードの３\rなし",
    "大貧民から\rスペード３の所持者から\rダイヤ３のカードから\rハートＡの所持者から", "あり\rなし", "禁止\r禁止しない",
    "禁止\r禁止しない", "流す\r流さない", "あり\rなし", "あり\rなし", "あり\rなし", "あり\rなし",
    "そのまま継続\r次のゲームまで待機", "上り順\r下り順\rなし", "あり\rなし", "あり\rなし", "出せる\r出せない"};

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// The choice that means "none" or "not forbidden" in the rows the flags test.
constexpr int kNone2 = 1, kNone3 = 2;

// True on the first press and again on each repeat while the button is held, for lists that are
// scrolled through.
bool Moved(Pad& pad, int button) { return pad[button].IsPressed() || pad[button].IsRepeat(); }

}  // namespace

// All texts are built once, one help text and one choice list per row, so drawing just picks an
// entry. Mode 1 also gets the lobby.
DaifugoConfigScene::DaifugoConfigScene(App* app, int mode) : ConfigScene(app, mode, kDaifugoLook) {
  labels_ = std::make_unique<SceneText>(face_, kRowLabels, 22);
  disabled_ = std::make_unique<SceneText>(face_, "無効", 22);
  for (int r = 0; r < kRows; ++r) {
    help_[r] = std::make_unique<SceneText>(face_, kHelp[r], 22, 280);
    choices_[r] = std::make_unique<SceneText>(face_, kChoices[r], 24);
  }
  SetDefaults();
  if (mode == 1) SetLobby(std::make_unique<DaifugoLobby>(this));
}

// A character id of -1 means that nobody is chosen yet. This clears the player's own character
// too, so a caller that wants to keep it must save it first.
void DaifugoConfigScene::SetDefaults() {
  settings_.characterIds = {-1, -1, -1, -1};
  std::copy(std::begin(kDefaults), std::end(kDefaults), settings_.choices.begin());
  settings_.enabled.fill(1);
}

// Works out which rows have any effect under the present choices. The choices themselves are left
// alone, so a row that becomes active again still has its old value. With the defaults, rows 10
// and 17 go off, because rows 9 and 16 are set to "none".
void DaifugoConfigScene::ResetRuleFlags(DaifugoSettings& s) {
  s.enabled.fill(1);
  const auto& v = s.choices;
  // Revolution by a straight needs both revolutions and straights; carrying a revolution over, in
  // row 4, needs revolutions alone.
  if (v[1] == kNone3 || v[2] == kNone2) s.enabled[3] = 0;
  if (v[1] == kNone3) s.enabled[4] = 0;
  // Without jokers the two joker rows mean nothing. The ban on finishing with an 8 then depends
  // just on the 8 rule and on the ban on finishing with a 2.
  if (v[5] == kNone3) {
    s.enabled[6] = s.enabled[7] = 0;
    if (v[9] == kNone2 || v[11] == kNone2) s.enabled[10] = 0;
  } else {
    // With jokers in play, finishing with a joker must be forbidden too before the ban on 8
    // applies, and the ban on 2 in row 11 depends on it as well.
    if (v[9] == kNone2 || v[11] == kNone2 || v[6] == kNone2) s.enabled[10] = 0;
    if (v[6] == kNone2) s.enabled[11] = 0;
  }
  if (v[16] == kNone2) s.enabled[17] = 0;
  if (v[19] == kNone2 || v[5] == kNone3) s.enabled[20] = 0;
}

// Replaces the settings with a received block. The defaults go in first, and the enabled flags
// come from the sender instead of being worked out again here.
void DaifugoConfigScene::SetRuleSettings(const uint8_t* bytes) {
  SetDefaults();
  const DaifugoSettings received = DaifugoSettings::Read(bytes);
  settings_.characterIds = received.characterIds;
  // The lobby's word of the first game's leader: every console must start from the same seat.
  settings_.startMember = received.startMember;
  for (int r = 0; r < kRows; ++r) {
    // A choice past the end of its row falls back to the default: 7 in row 0, which has four
    // choices, becomes 1.
    settings_.choices[r] = received.choices[r] < kChoiceCounts[r] ? received.choices[r] : kDefaults[r];
    settings_.enabled[r] = received.enabled[r] ? 1 : 0;
  }
}

void DaifugoConfigScene::OnEnterPage(int page) {
  switch (page) {
    case kCharacterPage: {
      // Saved because SetDefaults wipes all four ids. Coming back to this page also drops any
      // rules changed since.
      const int player = settings_.characterIds[0];
      SetDefaults();
      settings_.playMode = playMode_;
      if (playMode_ == 0) {
        // The quick game's table: characters 2, 3 and 4, the player's own choice kept.
        settings_.characterIds = {player, 2, 3, 4};
        for (int seat = 1; seat <= kOpponents; ++seat) SetSeatIcon(seat, settings_.characterIds[seat]);
      } else {
        // Outside the quick game all four seats start out empty, the player's included.
        for (int seat = 0; seat <= kOpponents; ++seat) SetSeatIcon(seat, -1);
      }
      break;
    }
    case kOpponentPage: opponentCursor_ = opponentIndex_ = 0; break;
    // Just the cursor and the scroll position go back to the top; rules already chosen stay.
    case kRulesPage: row_ = firstRow_ = 0; break;
    case kConfirmPage:
      scroll_ = 0;
      // The rules page changes choices without touching the flags, so they are brought up to date
      // here, before the list is drawn with its disabled rows.
      ResetRuleFlags(settings_);
      break;
    default: break;
  }
}

void DaifugoConfigScene::RunGamePage() {
  switch (page_) {
    case kOpponentPage: OpponentInput(); break;
    case kRulesPage: RulesInput(); break;
    case kConfirmPage: ConfirmInput(); break;
    default: break;
  }
}

// opponentIndex_ counts the opponents chosen so far and is also the seat of the latest one, seat 0
// being the player. Left and right work while a choice is still open.
void DaifugoConfigScene::OpponentInput() {
  if (opponentIndex_ < kOpponents && Moved(pad_, Pad::kLeft)) {
    // Adding 7 modulo 8 steps back without going negative, so 0 wraps to 7.
    opponentCursor_ = (opponentCursor_ + 7) % 8;
    PlayEffect(kEffectCursor);
  } else if (opponentIndex_ < kOpponents && Moved(pad_, Pad::kRight)) {
    opponentCursor_ = (opponentCursor_ + 1) % 8;
    PlayEffect(kEffectCursor);
  } else if (pad_[Pad::kCircle].IsPressed()) {
    PlayEffect(kEffectDecide);
    // With every opponent chosen, one more press confirms the table and leaves the page.
    if (opponentIndex_ == kOpponents) {
      NextPage();
      return;
    }
    // The index goes up first, since opponents start at seat 1: the first choice with the cursor
    // on 4 stores 4 in characterIds[1].
    ++opponentIndex_;
    settings_.characterIds[opponentIndex_] = opponentCursor_;
    SetSeatIcon(opponentIndex_, opponentCursor_);
  } else if (pad_[Pad::kCross].IsPressed()) {
    PlayEffect(kEffectBack);
    // The latest choice goes; with none made yet it is the player's own character.
    settings_.characterIds[opponentIndex_] = -1;
    SetSeatIcon(opponentIndex_, -1);
    if (opponentIndex_ > 0) --opponentIndex_;
    else PreviousPage();
  }
}

// One branch runs per frame, so a frame either moves the row or changes its value. Rows repeat
// while the button is held but values need a new press, and neither wraps. At an edge the test
// fails and the later branches get their turn, down to LeaveButtons.
void DaifugoConfigScene::RulesInput() {
  uint8_t& choice = settings_.choices[row_];
  if (Moved(pad_, Pad::kUp) && row_ > 0) {
    --row_;
    PlayEffect(kEffectCursor);
  } else if (Moved(pad_, Pad::kDown) && row_ < kRows - 1) {
    ++row_;
    PlayEffect(kEffectCursor);
  } else if (pad_[Pad::kLeft].IsPressed() && choice > 0) {
    --choice;
    PlayEffect(kEffectCursor);
  } else if (pad_[Pad::kRight].IsPressed() && choice < kChoiceCounts[row_] - 1) {
    ++choice;
    PlayEffect(kEffectCursor);
  } else {
    LeaveButtons();
  }
}

// Keeps scroll_ between 0 and kLastScroll. DrawConfirm reads row scroll_ + i without a check, so
// kLastScroll + kVisibleConfirm must not exceed kRows.
void DaifugoConfigScene::ConfirmInput() {
  if (Moved(pad_, Pad::kUp) && scroll_ > 0) {
    --scroll_;
    PlayEffect(kEffectCursor);
  } else if (Moved(pad_, Pad::kDown) && scroll_ < kLastScroll) {
    ++scroll_;
    PlayEffect(kEffectCursor);
  } else {
    LeaveButtons();
  }
}

void DaifugoConfigScene::DrawGamePage() {
  switch (page_) {
    case kOpponentPage: DrawOpponents(); break;
    case kRulesPage: DrawRules(); break;
    case kConfirmPage: DrawConfirm(); break;
    default: break;
  }
}

void DaifugoConfigScene::DrawOpponents() {
  picture1_.SetColor(kWhite);
  for (int i = 0; i < 8; ++i) {
    // Cells are 47 pixels apart, with the icon 2 pixels inside its frame; the cursor below uses
    // the same step, so character 3 is at x = 228.
    picture1_.DrawSprite(87 + 47 * i, 81, 45, 45, 0, 178);
    icons_[i]->Draw(89 + 47 * i, 83);
  }
  if (opponentIndex_ < kOpponents) {
    DrawCellCursor(87 + 47 * opponentCursor_, 81);
    names_->Draw(opponentCursor_ + 1, 77, 133, 392, 0, 100, 0, kBlack);
  }
  box_.SetColor(kDark);
  box_.FillRect(79, 170, 389, 52);
  for (int i = 0; i <= kOpponents; ++i) {
    // Marks the seat to be filled next. The player's seat is never marked, and after the last
    // choice no seat is.
    box_.SetColor(i == opponentIndex_ + 1 ? kCurrentSlot : kPanel);
    box_.FillRect(77 + 98 * i, 52, 98, 22);
    picture1_.DrawSprite(110 + 98 * i, 52, 32, 22, 88, 96 + 22 * i);
  }
  for (int i = 0; i < kOpponents; ++i) {
    picture1_.DrawSprite(204 + 47 * i, 174, 44, 44, 0, 178);
    DrawCharacterIcon(seats_[i + 1], 206 + 47 * i, 176);
  }
}

// Directions 0 to 3 are up, down, left and right, 20 pixels apart in the picture, with the held
// versions 80 further on: right while held starts at 140. An arrow that leads nowhere is greyed
// and keeps its plain shape even when the button is down.
void DaifugoConfigScene::DrawArrow(int x, int y, int direction, bool possible, bool held) {
  picture1_.SetColor(possible ? kWhite : kGreyedArrow);
  picture1_.DrawSprite(x, y, 20, 20, 20 * direction + (possible && held ? 80 : 0), 236);
}

void DaifugoConfigScene::DrawRules() {
  box_.SetColor(kDark);
  box_.FillRect(87, 62, 144, 152);
  box_.FillRect(241, 62, 219, 152);
  // The list follows the cursor so that its row is always one of the five shown.
  if (row_ - firstRow_ >= kVisibleRules) firstRow_ = row_ - (kVisibleRules - 1);
  if (row_ < firstRow_) firstRow_ = row_;
  for (int i = 0; i < kVisibleRules; ++i) {
    const int r = firstRow_ + i;
    box_.SetColor(r == row_ ? kCursor : kWhite);
    box_.FillRect(95, 80 + 24 * i, 128, 20);
    labels_->Draw(r, 95, 84 + 24 * i, 128, 0, 68, 11, kDark);
  }
  box_.SetColor(kWhite);
  box_.FillRect(247, 69, 207, 85);
  box_.FillRect(270, 162, 160, 19);
  for (int line = 0; line < help_[row_]->GetLineCount(); ++line)
    help_[row_]->Draw(line, 252, 74 + 16 * line, 0, 0, 72, 0, kBlack);
  const int v = settings_.choices[row_];
  DrawArrow(149, 61, 0, row_ > 0, pad_[Pad::kUp].IsDown());
  DrawArrow(149, 195, 1, row_ < kRows - 1, pad_[Pad::kDown].IsDown());
  DrawArrow(251, 162, 2, v > 0, pad_[Pad::kLeft].IsDown());
  DrawArrow(430, 162, 3, v < kChoiceCounts[row_] - 1, pad_[Pad::kRight].IsDown());
  choices_[row_]->Draw(v, 270, 166, 160, 0, 68, 0, kDark);
  box_.SetColor(kBlack);
  box_.FillRect(318, 188, 65, 19);
  // Shows the position among the choices, counted from 1, and their number, with entry 10 between
  // them: row 0 at its default has 2 on the left and 4 on the right. Each number is a single
  // entry, so a row can have at most nine choices.
  digits_->Draw(v + 1, 331, 191, 0, 0, 54, 15, kWhite);
  digits_->Draw(10, 344, 191, 0, 0, 54, 15, kWhite);
  digits_->Draw(kChoiceCounts[row_], 357, 191, 0, 0, 54, 15, kWhite);
}

void DaifugoConfigScene::DrawConfirm() {
  box_.SetColor(kDark);
  box_.FillRect(87, 62, 373, 152);
  box_.SetColor(kWhite);
  box_.FillRect(198, 85, 252, 105);
  picture1_.SetColor(kWhite);
  picture1_.DrawSprite(95, 116, 44, 44, 0, 178);
  DrawCharacterIcon(seats_[0], 97, 118);
  for (int i = 0; i < kOpponents; ++i) {
    if (seats_[i + 1]) {
      picture1_.DrawSprite(140, 70 + 47 * i, 44, 44, 0, 178);
      DrawCharacterIcon(seats_[i + 1], 142, 72 + 47 * i);
    } else {
      picture2_.SetColor(kWhite);
      picture2_.DrawSprite(140, 70 + 47 * i, 44, 44, 0, 213);
    }
  }
  DrawArrow(314, 65, 0, scroll_ > 0, pad_[Pad::kUp].IsDown());
  DrawArrow(314, 191, 1, scroll_ < kLastScroll, pad_[Pad::kDown].IsDown());
  for (int i = 0; i < kVisibleConfirm; ++i) {
    const int r = scroll_ + i, y = 93 + 16 * i;
    // Rows switched off by ResetRuleFlags keep their place in the list but are greyed, with the
    // "disabled" text where the choice would be.
    if (settings_.enabled[r]) {
      DrawRowLabel(r, 204, y, -1, -1, 60, kBlack);
      DrawChoice(r, settings_.choices[r], 322, y, -1, -1, 60, kDark);
    } else {
      DrawRowLabel(r, 204, y, -1, -1, 60, kGrey);
      DrawDisabled(322, y, -1, -1, 60, kGrey);
    }
  }
}

void DaifugoConfigScene::DrawRowLabel(int row, int x, int y, int w, int h, int percent, uint32_t colour) {
  // Negative sizes, such as the -1 from DrawConfirm, are passed on as 0. The value 17 * percent /
  // 100 is truncated: 60 percent gives 10, and 68 gives the 11 that DrawRules passes for its
  // labels.
  labels_->Draw(row, x, y, std::max(w, 0), std::max(h, 0), percent, 17 * percent / 100, colour);
}

void DaifugoConfigScene::DrawChoice(int row, int choice, int x, int y, int w, int h, int percent, uint32_t colour) {
  // A row or choice outside the tables draws nothing, so neither choices_ nor kChoiceCounts is
  // read out of bounds.
  if (row < 0 || row >= kRows || choice < 0 || choice >= kChoiceCounts[row]) return;
  choices_[row]->Draw(choice, x, y, std::max(w, 0), std::max(h, 0), percent, 17 * percent / 100, colour);
}

void DaifugoConfigScene::DrawDisabled(int x, int y, int w, int h, int percent, uint32_t colour) {
  disabled_->Draw(0, x, y, std::max(w, 0), std::max(h, 0), percent, 17 * percent / 100, colour);
}

// The cast is unchecked, so config must really be a DaifugoConfigScene, and the buffer must have
// room for DaifugoSettings::kBytes. The assertion ties that size to the application's settings
// area, so growing the settings beyond it fails to compile.
void CopyDaifugoSettings(void* buffer, TableScene* config) {
  static_assert(DaifugoSettings::kBytes <= App::kSettingsBytes);
  static_cast<DaifugoConfigScene*>(config)->GetSettings().Write(static_cast<uint8_t*>(buffer));
}
