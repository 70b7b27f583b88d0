// The number puzzle's controls screen, two screens wide: the buttons on the first half, how to
// play on the second; LEFT and RIGHT slide between them and an arrow pulses towards the other.
#include "games/digito/scene/digito_controls.h"

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/menu/controlpages.h"
#include "games/framework/menu/padrepeat.h"
#include "games/framework/scene/game.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/text/numtext.h"

namespace {

constexpr int kLayer = 1;
constexpr int kSeMove = 0;                      // the menus' move sound
constexpr int kCellLeft = 90, kCellRight = 91;  // the arrows to the other half
constexpr float kArrowY = 244, kRightArrowX = 448, kLeftArrowX = 8;  // pixels

// A button's name and what it does; greyed where the puzzle does not use it.
struct Panel {
  const char* button;
  const char* use;
  bool greyed;
};
constexpr int kPanels = 10, kLeftColumn = 5;
const Panel kControls[kPanels] = {
    {"方向キー", "カーソルの移動", false},     {"Ｌボタン", "演算パネルへ移動", false},
    {"Ｒボタン", "数字パネルへ移動", false},   {"ＳＴＡＲＴ", "ポーズメニュー", false},
    {"ＳＥＬＥＣＴ", "使用しません", true},     {"○ボタン", "パネルを置く", false},
    {"×ボタン", "パネルを戻す", false},       {"△ボタン", "＝を置く", false},
    {"□ボタン", "使用しません", true},         {"アナログ", "使用しません", true}};
constexpr float kPanelWidth = 224, kFirstRowY = 52, kRowStep = 36;  // pixels
constexpr float kNameDx = 10, kUseDx = 98, kTextDy = 4;              // pixels inside a panel
const float kGrey[4] = {0.6f, 0.6f, 0.6f, 1};

const char* const kHowToPlay[] = {
    "盤の数字と演算パネルで式を作り、",
    "最後に＝を置きます。",
    "式の答えが０なら正解、",
    "０でなければミスです。",
    "正解すると得点が入り、時間が増えます。",
    "ミスすると時間が減ります。",
    "ＥＮＤＬＥＳＳ：時間切れまで得点を競います。",
    "ＣＨＡＬＬＥＮＧＥ：問題を順に解きます。",
    "　５回ミスすると終わりです。",
};
constexpr float kTextX = 24, kHeadingY = 16, kFirstLineY = 56, kLineStep = 20;  // pixels

FwControlPages gPages;

void Enter() { gPages = FwControlPages{}; }

void Step() {
  fwBackToTitleOnCross();
  if (gameLoop.state == kStateLeave) return;
  if (gPages.Input(false, padRepeatLeftRight()).moved) fwMenuSe(kSeMove);
}

// The kit has 40 text areas a frame: only the headings carry a shadow.
void Write(const char* utf8, float x, float y, float glyphWidth, bool greyed = false) {
  kitWriteTextColored(greyed ? kGrey : kitWhite, fwSjis(utf8), x, y, glyphWidth, 16, 0);
}
void Heading(const char* utf8, float x, float y) {
  kitWriteTextColored(kitBlack, fwSjis(utf8), x + 1, y + 1, 16, 16, 0);
  Write(utf8, x, y, 16);
}

void Buttons(float dx) {
  Heading("操作説明", kTextX + dx, kHeadingY);
  for (int k = 0; k < kPanels; ++k) {
    const bool left = k < kLeftColumn;
    const float x = (left ? 8 : 248) + dx, y = kFirstRowY + kRowStep * float(left ? k : k - kLeftColumn);
    const kitRect box{x, y, kPanelWidth, 0};
    kitDrawFrameA(&box, kControls[k].greyed ? 0 : 1, kLayer);
    Write(kControls[k].button, x + kNameDx, y + kTextDy, 12, kControls[k].greyed);
    Write(kControls[k].use, x + kUseDx, y + kTextDy, 12, kControls[k].greyed);
  }
}

void HowToPlay(float dx) {
  Heading("遊び方", kTextX + dx, kHeadingY);
  float y = kFirstLineY;
  for (const char* line : kHowToPlay) Write(line, kTextX + dx, y, 16), y += kLineStep;
}

void Draw() {
  gPages.Advance();
  const float o = gPages.offset;
  // A half wholly off the screen is not drawn.
  if (o < kFwPageWidth) Buttons(-o);
  if (o > 0) HowToPlay(kFwPageWidth - o);
  const float arrow[4] = {1, 1, 1, gPages.blink};
  if (gPages.RestsOn(0)) vlibPictureSheet::DrawCellColored(kitSheet, kCellRight, arrow, kLayer, kRightArrowX, kArrowY);
  if (gPages.RestsOn(1)) vlibPictureSheet::DrawCellColored(kitSheet, kCellLeft, arrow, kLayer, kLeftArrowX, kArrowY);
}

}  // namespace

void enterDigitoControlsScene() { fwInstallScene(Step, Draw, fwDrawTitleBackground, Enter, emptySceneCallback); }
