// The challenge menu's logic and drawing; see kra_menuchallenge.h.
#include "games/krakel/menu/kra_menuchallenge.h"

#include <cmath>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/qmx/qmxmath.h"
#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/menu_draw.h"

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
constexpr int kGuideKind = 8;
constexpr float kBack[4] = {0.2f, 0.0f, 0.3f, 1.0f};

constexpr char kCharaDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/char/";
constexpr char kStageDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/";
// The figures' models and motions by character: the plain five, the heroes, the bosses.
const char* const kFigureModel[15] = {
    "man_rd_m.qms.psp.qmr",    "man_bl_m.qms.psp.qmr",    "man_yw_m.qms.psp.qmr",    "man_gr_m.qms.psp.qmr",
    "man_pk_m.qms.psp.qmr",    "men_red.qms.psp.qmr",     "men_blu.qms.psp.qmr",     "men_yel.qms.psp.qmr",
    "men_gre.qms.psp.qmr",     "men_pin.qms.psp.qmr",     "men_bos_red.qms.psp.qmr", "men_bos_bru.qms.psp.qmr",
    "men_bos_yer.qms.psp.qmr", "men_bos_gre.qms.psp.qmr", "men_bos_pin.qms.psp.qmr"};
const char* const kFigureMotion[15] = {
    "man_white_wait.qms.qmm", "man_white_wait.qms.qmm", "man_white_wait.qms.qmm", "man_white_wait.qms.qmm",
    "man_white_wait.qms.qmm", "men_red_m01.qms.qmm",    "men_blu_m01.qms.qmm",    "men_yel_m01.qms.qmm",
    "men_gre_m01.qms.qmm",    "men_pin_m01.qms.qmm",    "bos_red_01.qms.qmm",     "bos_bru_m02.qms.qmm",
    "bos_yer_m01.qms.qmm",    "bos_gre_01.qms.qmm",     "bos_pin_01.qms.qmm"};
// Where the first figure of a pair stands (the second mirrored across x) and its turn (radians).
constexpr float kFigureAt[3][3] = {{-400, 250, 1000}, {-400, 250, 1000}, {-600, 400, 1600}};  // world units
constexpr float kFigureTurn = -0.3f;
constexpr float kFieldOfView = 0.949983f;         // radians
constexpr float kNear = 500.0f, kFar = 40000.0f;  // world units

int Wrap(int value) { return (value % kChallengeChoices + kChallengeChoices) % kChallengeChoices; }

}  // namespace

void kra_menuChallenge::Init(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext) {
  world_ = world;
  m_Frame = frame, m_FrameContext = frameContext;
  layer_ = MenuScreenLayer(world);
  if (layer_ != nullptr) kra_menuBrack(layer_);
  Frames(4);
  // One draw per figure, six in all; a pair's second figure shows the first one's character.
  for (int figure = 0; figure < 6; ++figure) {
    const int drawn = int(vlibRand2(100));
    if (figure % 2 == 0) m_Figure[figure / 2] = drawn % 5 + 5 * (figure / 2);
  }
  if (world != nullptr && frame != nullptr) MakeFigures();
  m_ChoiceOpen[1] = GameDataIsGroupClear(0) ? 1 : 0;
  m_ChoiceOpen[2] = m_ChoiceOpen[1] && GameDataIsGroupClear(1) ? 1 : 0;
  MenuCaptionStart(kCaption[0]);
}

void kra_menuChallenge::Frames(int count) const {
  for (int f = 0; f < count && m_Frame != nullptr; ++f) m_Frame(m_FrameContext);
}

// The camera, the two lights, the six figures (a pair's second shares its first's model data)
// and the backdrop; the pair of the first challenge in the world.
void kra_menuChallenge::MakeFigures() {
  static const qmxVector kEye = {0.0f, 0.0f, -100.0f, 1.0f};
  MenuCameraSet(world_->GetCamera(), world_, &kEye, nullptr, nullptr, kFieldOfView);
  world_->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  if (vlib::graphics::v3dCamera* camera = world_->GetCamera()) {
    camera->SetClipRange(kNear, kFar);
    camera->SetFieldOfView(kFieldOfView);  // measured on the near plane just set
  }
  static const float kWhite[4] = {1, 1, 1, 1}, kGrey[4] = {0.6f, 0.6f, 0.6f, 1};
  static const float kDirection[4] = {75, -127, -10, 0}, kColour[4] = {0.8f, 0.8f, 0.8f, 0};
  for (int i = 0; i < 2; ++i) {
    m_Lights[i] = new vlib::graphics::v3dLight(0);
    m_Lights[i]->Init();
    m_Lights[i]->SetPreset(i == 0 ? kWhite : kGrey);
  }
  m_Lights[1]->AddDirectionalLight(kDirection, kColour);
  for (int figure = 0; figure < 6; ++figure) {
    const int pair = figure / 2, a = m_Figure[pair];
    vlib::graphics::v3dModel* model =
        figure % 2 == 0 ? MenuModel(kCharaDir, kFigureModel[a], kFigureMotion[a], m_Frame, m_FrameContext)
                        : m_Figures[figure - 1]->Clone();
    const float side = figure % 2 == 0 ? 1.0f : -1.0f, turn = kFigureTurn * side;
    vlibMatrix m{};
    m.m[0] = m.m[10] = std::cos(turn);
    m.m[2] = -std::sin(turn);
    m.m[8] = std::sin(turn);
    m.m[5] = m.m[15] = 1.0f;
    m.m[12] = kFigureAt[pair][0] * side, m.m[13] = kFigureAt[pair][1], m.m[14] = kFigureAt[pair][2];
    model->SetMatrix(m);
    model->SetLight(m_Lights[1]);
    if (vlib::graphics::v3dMotionControl* control = model->Control()) control->Play(0, 1, 0.0f);
    m_Figures[figure] = model;
    Frames(4);
  }
  ShowPair(0, true);
  m_Background = MenuModel(kStageDir, "b_menu_bg1.qms.psp.qmr", "b_menu_bg1.qms.qmm", m_Frame, m_FrameContext);
  world_->AddFrame(m_Background);
  // The menus' backdrop three times as far back, behind the bosses' figures (z 1600).
  vlibMatrix back{};
  back.m[0] = back.m[5] = back.m[10] = 3.0f;
  back.m[15] = 1.0f;
  m_Background->SetMatrix(back);
  m_Background->SetLight(m_Lights[0]);
  if (vlib::graphics::v3dMotionControl* control = m_Background->Control()) control->Play(0, 1, 0.0f);
  Frames(1);
}

// The pair of challenge `choice` joins or leaves the world; the way out has none.
void kra_menuChallenge::ShowPair(int choice, bool shown) {
  if (world_ == nullptr || choice < 0 || choice > 2) return;
  for (int figure = 2 * choice; figure < 2 * choice + 2; ++figure) {
    if (m_Figures[figure] == nullptr) continue;
    if (shown) world_->AddFrame(m_Figures[figure]);
    else world_->RemoveFrame(m_Figures[figure]);
  }
}

void kra_menuChallenge::Term() {
  if (layer_ != nullptr) kra_menuBrack(layer_);
  if (world_ != nullptr && m_Background != nullptr) world_->RemoveFrame(m_Background);
  ShowPair(m_Choice, false);
  Frames(4);
  MenuScreenLayerRelease(world_, layer_);
  for (vlib::graphics::v3dModel*& model : m_Figures) {
    if (model != nullptr) vlibObjectRelease(model);
    model = nullptr;
  }
  if (m_Background != nullptr) vlibObjectRelease(m_Background);
  m_Background = nullptr;
  for (vlib::graphics::v3dLight*& light : m_Lights) {
    if (light != nullptr) vlibObjectRelease(light);
    light = nullptr;
  }
}

void kra_menuChallenge::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  const int step = repeat_.Step(held);
  MenuAnimStep(m_GuideAnim, m_GuideFrame, elapsed);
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
  ShowPair(m_Choice, false);
  do m_Choice = Wrap(m_Choice + step);
  while (!m_ChoiceOpen[m_Choice]);
  ShowPair(m_Choice, true);
  MenuCaptionSet(kCaption[m_Choice]);
}

void kra_menuChallenge::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  // Behind the figures (a negative order draws under the world's models).
  layer_->FillRect(kBack, -8, 0.0f, 0.0f, 480.0f, 272.0f);
  for (int choice = 0; choice < kChallengeChoices; ++choice) DrawChoice(choice);
  MenuScreenBack(layer_, m_Slide, owner_, kGuideKind, m_GuideFrame);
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
