// The reversi configuration scene's own pages.
#include "table/reversi/reversi_config.h"

#include <cstring>

#include "table/engine/app/app.h"
#include "table/reversi/reversi_lobby.h"

// Drives the game-specific pages of the reversi setup: picking the opponent, changing five rule
// rows and confirming them. The current page number selects one input handler and one drawing
// method, which meet in shared state: the cursors, the two characters and the values array, whose
// index is the row number everywhere. Entering the character page resets the values, the options
// page edits them, and the confirm page only shows them. Settings leave as one struct copied to a
// byte buffer, and settings coming in are range-checked before they replace the scene's own.
const ConfigLook kReversiLook = {
    {0, 1, 2},
    "あなた\rハジメ\rアサミ\rセイジ\rキヨエ\rレイコ\rササキ\rツルカメ\rグリン星人",
    "プレーヤーのキャラクターを選択してください\r対戦相手(CPU)のキャラクターを選択してください\r"
    "オプションやルールを設定してください\r上記の設定でゲームを行います。 \r○ボタンを押すとゲームを開始します\r"
    "○ボタンを押すと部屋を作成します\r難易度\r★\r☆\rマイキャラ\r対戦相手",
    {"Img/chr1.gim", "Img/chr2.gim", "Img/chr5.gim", "Img/chr6.gim", "Img/chr4.gim", "Img/chr3.gim", "Img/chr7.gim",
     "Img/chr8.gim"}};

// Same order as the character names in the look's first text, which has one extra entry in front,
// so character 0 here is entry 1 there.
const char* const ReversiConfigScene::kCharacterNames[8] = {"ハジメ", "アサミ", "セイジ", "キヨエ",
                                                            "レイコ", "ササキ", "ツルカメ", "グリン星人"};
const char* const ReversiConfigScene::kRowNames = "順番の設定\rコマの種類\r盤面の色\r背景の色\rヘルプ";
const char* const ReversiConfigScene::kHelp[kRows] = {
    "先手、後手の設定ができます。", "使用するコマのタイプを変更できます。", "使用する盤面のタイプを変更できます。",
    "盤面の背景を変更できます。", "どこに置けばいくつとれるか表示します。"};
// A null entry marks a row whose values are shown as pictures; the drawing code tests for it
// before using the text.
const char* const ReversiConfigScene::kValueNames[kRows] = {
    "先手\r後手\rランダム", "Ａタイプ\rＢタイプ\rＣタイプ\rＤタイプ\rＥタイプ", nullptr, nullptr, "あり\rなし"};

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// Counts the repeats of a held button too, so holding a direction keeps the cursor moving.
bool Moved(Pad& pad, int button) { return pad[button].IsPressed() || pad[button].IsRepeat(); }

}  // namespace

ReversiConfigScene::ReversiConfigScene(App* app, int mode) : ConfigScene(app, mode, kReversiLook) {
  disc_.Load(app->GetPackage(), "Img/disc.gim");
  disc_.AddFlags(Drawable::kLinear);
  back_.Load(app->GetPackage(), "Img/back.gim");
  back_.AddFlags(Drawable::kLinear);
  board_.Load(app->GetPackage(), "Img/board.gim");
  rowNames_ = std::make_unique<SceneText>(face_, kRowNames, 22);
  for (int r = 0; r < kRows; ++r) {
    help_[r] = std::make_unique<SceneText>(face_, kHelp[r], 22, 280);
    if (kValueNames[r]) valueNames_[r] = std::make_unique<SceneText>(face_, kValueNames[r], 24);
  }
  SetDefaults();
  // Only mode 1 gets a lobby.
  if (mode == 1) SetLobby(std::make_unique<ReversiLobby>(this));
}

// Copies raw bytes, so the defaults must have the element type and at least the length of the
// values array.
void ReversiConfigScene::SetDefaults() { std::memcpy(values_, kDefaults, sizeof values_); }

ReversiPlaySettings ReversiConfigScene::GetPlaySettings() const {
  ReversiPlaySettings s;
  s.playMode = playMode_;
  s.playerCharacter = player_;
  s.opponentCharacter = opponent_;
  s.order = values_[0];
  s.pieceType = values_[1];
  s.boardColour = values_[2];
  s.background = values_[3];
  s.hints = values_[4];
  return s;
}

// Coming back to the character page discards rule changes made earlier. Mode 0 starts with
// character 4 in the opponent's seat; other modes start with both seats empty, -1 meaning no
// character.
void ReversiConfigScene::OnEnterPage(int page) {
  switch (page) {
    case kCharacterPage:
      SetDefaults();
      if (playMode_ == 0) {
        opponent_ = 4;
        SetSeatIcon(1, opponent_);
      } else {
        player_ = opponent_ = -1;
        SetSeatIcon(0, -1);
        SetSeatIcon(1, -1);
      }
      break;
    case kRulesPage:
      // Only the cursor and the animation restart; the chosen values stay.
      row_ = 0;
      preview_ = 0;
      break;
    default: break;
  }
}

void ReversiConfigScene::RunGamePage() {
  switch (page_) {
    case kOpponentPage: CharacterInput(); break;
    case kRulesPage: OptionsInput(); break;
    case kConfirmPage: ConfirmInput(); break;
    default: break;
  }
}

void ReversiConfigScene::CharacterInput() {
  if (Moved(pad_, Pad::kLeft)) {
    // Adding 7 modulo 8 steps left without going negative: 0 becomes 7, 3 becomes 2.
    opponentCursor_ = (opponentCursor_ + 7) % 8;
    PlayEffect(kEffectCursor);
  } else if (Moved(pad_, Pad::kRight)) {
    opponentCursor_ = (opponentCursor_ + 1) % 8;
    PlayEffect(kEffectCursor);
  } else if (pad_[Pad::kCircle].IsPressed()) {
    opponent_ = opponentCursor_;
    SetSeatIcon(1, opponent_);
    PlayEffect(kEffectDecide);
    NextPage();
  } else if (pad_[Pad::kCross].IsPressed()) {
    // With one opponent slot the previous choice is the player's own character.
    player_ = -1;
    SetSeatIcon(0, -1);
    PlayEffect(kEffectBack);
    PreviousPage();
  }
}

// Handles at most one action per call. A direction that cannot move, such as up on row 0, falls
// through, and the leave buttons are looked at only when nothing moved. Unlike the character
// cursor, rows and values stop at their ends.
void ReversiConfigScene::OptionsInput() {
  // Runs from 0 to 139; the disc preview divides it by 10, giving 14 frames of ten calls each.
  if (++preview_ >= 140) preview_ = 0;
  if (Moved(pad_, Pad::kUp) && row_ > 0) {
    --row_;
    PlayEffect(kEffectCursor);
  } else if (Moved(pad_, Pad::kDown) && row_ < kRows - 1) {
    ++row_;
    PlayEffect(kEffectCursor);
  } else if (Moved(pad_, Pad::kLeft) && values_[row_] > 0) {
    --values_[row_];
    preview_ = 0;
    PlayEffect(kEffectCursor);
  } else if (Moved(pad_, Pad::kRight) && values_[row_] < kValueCounts[row_] - 1) {
    ++values_[row_];
    preview_ = 0;
    PlayEffect(kEffectCursor);
  } else {
    LeaveButtons();
  }
}

void ReversiConfigScene::ConfirmInput() { LeaveButtons(); }

void ReversiConfigScene::DrawGamePage() {
  switch (page_) {
    case kOpponentPage: DrawCharacters(); break;
    case kRulesPage: DrawOptions(); break;
    case kConfirmPage: DrawConfirm(); break;
    default: break;
  }
}

void ReversiConfigScene::DrawCharacters() {
  DrawSelectionRow(opponentCursor_);
  DrawDifficulty(opponentCursor_, 77, 182);
}

void ReversiConfigScene::DrawPreview(int row, int x, int y) {
  const int v = values_[row];
  switch (row) {
    case 1:
      disc_.SetColor(kWhite);
      // The value picks the column and the counter the row, on a 23-pixel grid of 22-pixel
      // sprites: value 2 at counter 57 reads from (46, 115).
      disc_.DrawSprite(x + 5, y + 5, 22, 22, v * 23, preview_ / 10 * 23);
      break;
    case 2:
      box_.SetColor(kReversiFrameColours[v]);
      // The 28-pixel board picture drawn on top leaves a 2-pixel frame in this colour.
      box_.FillRect(x, y, 32, 32);
      board_.SetColor(kWhite);
      board_.DrawSprite(x + 2, y + 2, 28, 28, v * 28, 0);
      break;
    case 3:
      back_.SetColor(kWhite);
      back_.DrawSprite(x, y, 32, 32, v * 85, 0);
      break;
    default: break;
  }
}

// The small sample of a preview-only row's value: 24 x 12 pixels.
void ReversiConfigScene::DrawSwatch(int row, int v, int x, int y) {
  // The caller sends only rows without value names, so anything but row 2 is the background row.
  if (row == 2) {
    box_.SetColor(kReversiFrameColours[v]);
    box_.FillRect(x, y, 24, 12);
    board_.SetColor(kWhite);
    board_.DrawSpriteScaled(x + 2, y + 2, 20, 8, v * 28, 0, 28, 28);
  } else {
    back_.SetColor(kWhite);
    back_.DrawSpriteScaled(x, y, 24, 12, v * 85, 0, 32, 16);
  }
}

void ReversiConfigScene::DrawOptions() {
  box_.SetColor(kDark);
  box_.FillRect(87, 62, 144, 152);
  box_.FillRect(241, 62, 219, 152);
  for (int r = 0; r < kRows; ++r) {
    box_.SetColor(r == row_ ? kCursor : kWhite);
    box_.FillRect(95, 80 + 24 * r, 128, 20);
    rowNames_->Draw(r, 95, 84 + 24 * r, 128, 0, 68, 11, kDark);
  }
  box_.SetColor(kWhite);
  box_.FillRect(247, 69, 207, 85);
  box_.FillRect(270, 162, 160, 19);
  help_[row_]->Draw(0, 252, 74, 0, 0, 72, 0, kBlack);
  help_[row_]->Draw(1, 252, 90, 0, 0, 72, 0, kBlack);
  const int v = values_[row_];
  // The arrows turn grey at the same limits where the input handler stops changing the value.
  picture1_.SetColor(v > 0 ? kWhite : kGreyedArrow);
  picture1_.DrawSprite(251, 162, 20, 20, 40, 236);
  picture1_.SetColor(v < kValueCounts[row_] - 1 ? kWhite : kGreyedArrow);
  picture1_.DrawSprite(430, 162, 20, 20, 60, 236);
  if (valueNames_[row_]) valueNames_[row_]->Draw(v, 270, 166, 160, 0, 68, 0, kDark);
  else DrawPreview(row_, 334, 120);
  // Discs have names as well as pictures, so this row shows its name above and the animated
  // preview here.
  if (row_ == 1) DrawPreview(row_, 400, 120);
  box_.SetColor(kBlack);
  box_.FillRect(318, 188, 65, 19);
  // Shown counting from one: index 2 in a row of five values draws entries 3 and 5 with entry 10
  // between them.
  digits_->Draw(v + 1, 331, 191, 0, 0, 54, 15, kWhite);
  digits_->Draw(10, 344, 191, 0, 0, 54, 15, kWhite);
  digits_->Draw(kValueCounts[row_], 357, 191, 0, 0, 54, 15, kWhite);
}

void ReversiConfigScene::DrawConfirm() {
  box_.SetColor(kDark);
  box_.FillRect(87, 62, 373, 152);
  box_.SetColor(kWhite);
  box_.FillRect(198, 85, 252, 105);
  picture1_.SetColor(kWhite);
  picture1_.DrawSprite(95, 80, 44, 44, 0, 178);
  DrawCharacterIcon(seats_[0], 97, 82);
  footer_->Draw(9, 90, 126, 56, 0, 60, 0, kWhite);
  // The second seat may be empty, in which case a different picture takes the place of the
  // character icon.
  if (seats_[1]) {
    picture1_.DrawSprite(140, 140, 44, 44, 0, 178);
    DrawCharacterIcon(seats_[1], 142, 142);
  } else {
    picture2_.SetColor(kWhite);
    picture2_.DrawSprite(140, 140, 44, 44, 0, 213);
  }
  footer_->Draw(10, 130, 186, 64, 0, 60, 0, kWhite);
  for (int r = 0; r < kRows; ++r) {
    DrawRowName(r, 204, 93 + 19 * r, 60, kBlack);
    DrawRowValue(r, values_[r], 322, 93 + 19 * r, 60, kDark);
  }
}

void ReversiConfigScene::DrawRowName(int row, int x, int y, int percent, uint32_t colour) {
  // The last size argument scales with the percentage, from 10 at 60 percent; the division drops
  // fractions.
  rowNames_->Draw(row, x, y, 0, 0, percent, 10 * percent / 60, colour);
}

void ReversiConfigScene::DrawRowValue(int row, int value, int x, int y, int percent, uint32_t colour) {
  // Out-of-range input draws nothing. The row is tested first because it indexes the value counts.
  if (row < 0 || row >= kRows || value < 0 || value >= kValueCounts[row]) return;
  if (valueNames_[row]) valueNames_[row]->Draw(value, x, y, 0, 0, percent, 10 * percent / 60, colour);
  else DrawSwatch(row, value, x, y);
}

// Characters and values come from the peer's records: a character outside 0..7 becomes
// character 0 and a value outside its row's range the row's default, so that nothing indexes
// past the names, pictures and colours.
ReversiPlaySettings ReversiConfigScene::CheckedSettings(const ReversiPlaySettings& s) {
  // Starting from a copy keeps the play mode, which is not checked here.
  ReversiPlaySettings checked = s;
  auto character = [](int32_t c) { return c >= 0 && c < 8 ? c : 0; };
  checked.playerCharacter = character(s.playerCharacter);
  checked.opponentCharacter = character(s.opponentCharacter);
  // Pointers in row order let one loop check the separate fields; they are unsigned, so only the
  // upper limit needs a test.
  uint8_t* values[kRows] = {&checked.order, &checked.pieceType, &checked.boardColour, &checked.background,
                            &checked.hints};
  for (int r = 0; r < kRows; ++r)
    if (*values[r] >= kValueCounts[r]) *values[r] = kDefaults[r];
  return checked;
}

// Takes over characters and row values only; the scene keeps its own play mode, and the seat icons
// are not touched.
void ReversiConfigScene::SetPlaySettings(const ReversiPlaySettings& settings) {
  const ReversiPlaySettings s = CheckedSettings(settings);
  player_ = s.playerCharacter;
  opponent_ = s.opponentCharacter;
  const uint8_t values[kRows] = {s.order, s.pieceType, s.boardColour, s.background, s.hints};
  for (int r = 0; r < kRows; ++r) values_[r] = values[r];
}

// The config scene must really be the reversi one, since the cast is unchecked, and the buffer
// must hold the whole struct. The assertion stops the build if the struct outgrows the app's
// settings space. Being copied as bytes, the struct must stay trivially copyable.
void CopyReversiSettings(void* buffer, TableScene* config) {
  const ReversiPlaySettings s = static_cast<ReversiConfigScene*>(config)->GetPlaySettings();
  static_assert(sizeof s <= App::kSettingsBytes);
  std::memcpy(buffer, &s, sizeof s);
}
