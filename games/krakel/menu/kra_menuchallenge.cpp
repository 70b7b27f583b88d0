// The challenge menu's logic and drawing; see kra_menuchallenge.h.
#include "games/krakel/menu/kra_menuchallenge.h"

#include "engine/graphics/v2dbase.h"
#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/gamedata.h"

namespace {

const char* const kCaption[kChallengeChoices] = {
    "クラシックエリアを時間内にクリアして高スコアを目指そう。", "アレンジエリアを時間内にクリアして高スコアを目指そう。",
    "ボスを時間内に倒して高スコアを目指そう。", "チャレンジからぬけます。"};
constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr float kRowTop = 48.0f, kRowStep = 36.0f;  // pixels
// Where each choice's labels go (x, y, width, height); choice 3 has one.
constexpr float kLabelAt[kChallengeChoices][2][4] = {{{164, 55, 89, 18}, {253, 55, 63, 18}},
                                                     {{158, 91, 100, 18}, {257, 91, 63, 18}},
                                                     {{180, 127, 58, 18}, {238, 127, 63, 18}},
                                                     {{215, 163, 50, 18}, {0, 0, 0, 0}}};
constexpr float kQuestionX[4] = {188, 210, 234, 258};  // pixels

int Wrap(int value) { return (value % kChallengeChoices + kChallengeChoices) % kChallengeChoices; }

}  // namespace

void kra_menuChallenge::Init(vlib::graphics::v3dWorld* world) {
  world_ = world;
  layer_ = MenuScreenLayer(world);
  // One draw per figure, six in all; a pair's second figure shows the first one's character.
  for (int figure = 0; figure < 6; ++figure) {
    const int drawn = int(vlibRand2(100));
    if (figure % 2 == 0) m_Figure[figure / 2] = drawn % 5 + 5 * (figure / 2);
  }
  m_ChoiceOpen[1] = GameDataIsGroupClear(0) ? 1 : 0;
  m_ChoiceOpen[2] = m_ChoiceOpen[1] && GameDataIsGroupClear(1) ? 1 : 0;
  MenuCaptionStart(kCaption[0]);
}

void kra_menuChallenge::Term() { MenuScreenLayerRelease(world_, layer_); }

void kra_menuChallenge::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  const int step = repeat_.Step(held);
  if (m_Phase == 0) {
    if (MenuSlide(m_Slide, m_SlideSpeed, 0.0f, elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    Choose(pressed, step);
  } else if (!m_ExitWait) {
    m_ExitWait = 1;
  } else if (MenuSlide(m_Slide, m_SlideSpeed, kMenuGuideOut, elapsed)) {
    m_Done = 1;
  }
}

// Up and down pass the locked choices by; circle takes the choice, cross does nothing.
void kra_menuChallenge::Choose(std::uint32_t pressed, int step) {
  if (pressed & kMenuPadCircle) {
    m_Sound = 1;
    m_Decided = 1, m_Phase = 2;
    return;
  }
  if (step == 0) return;
  m_Sound = 3;
  do m_Choice = Wrap(m_Choice + step);
  while (!m_ChoiceOpen[m_Choice]);
  MenuCaptionSet(kCaption[m_Choice]);
}

void kra_menuChallenge::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuScreenBack(layer_, m_Slide, 8);
  for (int choice = 0; choice < kChallengeChoices; ++choice) DrawChoice(choice);
  if (m_Choice < 3) {
    // The pair beside the current challenge, the bosses' farther off.
    const float* colour = kMenuCharaColour[m_Figure[m_Choice] % 5];
    const float spread = m_Choice == 2 ? 180.0f : 170.0f, scale = m_Choice == 2 ? 0.6f : 0.8f;
    MenuFigure(layer_, colour, 240.0f - spread, 200.0f, scale, 0);
    MenuFigure(layer_, colour, 240.0f + spread, 200.0f, scale, 0);
  }
  if (!m_Done) MenuCaptionDraw(1.0f);
}

// A choice's plate and its labels, or question marks while it is locked.
void kra_menuChallenge::DrawChoice(int choice) const {
  const bool lit = choice == m_Choice;
  const float y = kRowTop + kRowStep * float(choice);
  const float plateX[3] = {120, 152, 328}, plateW[3] = {32, 176, 32};
  for (int piece = 0; piece < 3; ++piece) {
    SheetPiece from = lit ? kPiecePlateLit[piece] : kPiecePlatePlain[piece];
    if (!lit) from = {from.x + from.w, from.y + from.h, -from.w, -from.h};  // turned half a turn
    MenuPicture(layer_, owner_, kSheetPlates, from, plateX[piece], y, plateW[piece], 32.0f, kWhite);
  }
  if (!m_ChoiceOpen[choice]) {
    for (float x : kQuestionX)
      MenuPicture(layer_, owner_, kSheetChallenge, kPieceQuestion, x, 91.0f + kRowStep * float(choice - 1), 18, 18, kWhite);
    return;
  }
  const SheetPiece pieces[2] = {kPieceChallengeLabel[choice], kPieceChallengeLabel[4]};
  for (int i = 0; i < (choice == 3 ? 1 : 2); ++i) {
    SheetPiece from = pieces[i];
    if (!lit) from.y += kChallengeLabelPlainShift;
    const float* at = kLabelAt[choice][i];
    MenuPicture(layer_, owner_, kSheetChallenge, from, at[0], at[1], at[2], at[3], kWhite);
  }
}
