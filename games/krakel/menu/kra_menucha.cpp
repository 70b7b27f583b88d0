// The character select's logic and drawing; see kra_menucha.h. The turntable's models are in
// kra_menucha_scene.cpp.
#include "games/krakel/menu/kra_menucha.h"

#include <algorithm>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/battle/gamedata.h"
#include "platform/kernel/log.h"

namespace {

// Indexed by position, giving the base id: position 2, in front first, is id 0. The captions and
// rest frames go by position, while m_HeroSlot goes by base id.
constexpr int kBaseId[kChaPositions] = {3, 4, 0, 1, 2};
constexpr int kRest[kChaPositions] = {180, 240, 0, 60, 120};
// Each left start is 59 frames past the position's rest frame and each right start 60 before it,
// round the 300-frame turn. These tables must change together with kRest.
constexpr int kLeftStart[kChaPositions] = {239, 299, 59, 119, 179};
constexpr int kRightStart[kChaPositions] = {120, 180, 240, 0, 60};
constexpr int kHeroStages = 5;  // stages 0..4 of an area
constexpr int kCaptionLines = 5;
constexpr float kPanelOut[3] = {216.0f, 248.0f, 280.0f}, kCaptionOut[2] = {216.0f, 176.0f};  // pixels
constexpr float kExitSpeed = 12.0f;  // pixels per vertical blank
constexpr float kProfileInSeconds = 0.5f, kProfileOutSeconds = 0.483333f;  // of the profiles' motions
constexpr int kGuideKind = 6;

// Each hero's captions: title and up to four lines, ended by an empty entry.
const char* const kCaptions[kChaPositions][2][kCaptionLines + 1] = {
    {{"［ボムキック］", "×ボタンで発動", "ボムをキックできる", "△ボタンでボムを止める", ""},
     {"［グリーンボム］", "Ｌボタンで設置", "避雷針を中心に、カミナリを", "落とす　しばらくの間、", "カミナリが残る", ""}},
    {{"［ジャンプ］", "×ボタンで発動", "障害物をジャンプで越える", "ことができる　ジャンプできる", "距離は、１マスです", ""},
     {"［ピンクボム］", "Ｌボタンで設置", "進行方向に、火柱を吹く", ""}},
    {{"［セフトブロックパンチ］", "×ボタンで発動", "セフトブロックをパンチできる", "△ボタンでセフトブロックを", "止める", ""},
     {"［レッドボム］", "Ｌボタンで設置", "ミサイルで攻撃", "マーカーを中心に５×５マスの", "範囲は火の海になる", ""}},
    {{"［スーパーダッシュ］", "×ボタンで発動", "高速移動ができる", "スーパーダッシュ中は、", "他の操作はできません", ""},
     {"［ブルーボム］", "Ｌボタンで設置", "周りにとけこむ", "カモフラージュボムを設置する", ""}},
    {{"［ラインボム］", "×ボタンで発動", "一度にたくさんのボムを", "設置できる", ""},
     {"［イエローボム］", "Ｌボタンで設置", "どんな攻撃にもビクともしない", "ボムを設置する", "カウンターの時間が長い", ""}},
};

constexpr float kWhite[4] = {1, 1, 1, 1}, kTitleColour[4] = {1.0f, 0.5f, 0.5f, 1.0f};
constexpr float kBoxColour[4] = {0.05f, 0.05f, 0.15f, 0.85f}, kFrameColour[4] = {0.9f, 0.8f, 0.3f, 1};

// The remainder of a negative number is negative in C++, hence the added count: -1 gives 4, and 5
// gives 0.
int Wrap(int value) { return (value % kChaPositions + kChaPositions) % kChaPositions; }

// Moves an exit offset outward by `elapsed` vertical blanks once `started`; true at its target.
bool SlideOut(float& ofs, float target, bool started, int elapsed) {
  if (started) ofs = std::min(target, ofs + kExitSpeed * float(elapsed));
  return ofs >= target;
}

void Text(const float colour[4], const std::string& utf8, float x, float y, float cell) {
  MenuTextPutColor(colour, MenuSjis(utf8.c_str()), x, y, cell, cell, 0.0f);
}

}  // namespace

int ChaCharacterId(int mode, int position) { return kBaseId[position] + (mode == 1 ? 5 : 0); }

// Takes the base id, 0..4, not the hero's id: the plain character's clears open the hero.
bool ChaHeroUnlocked(int base) {
  for (int stage = 0; stage < kHeroStages; ++stage)
    if (!GameDataIsStageClear(stage, base)) return false;
  return true;
}

int ChaRestFrame(int position) { return kRest[position]; }

// A left turn to position 1 runs from 299 down to 240. A right turn to position 2 runs from 240 up
// to (0 + 299) % 300 = 299, so neither section crosses the wrap.
void ChaTurnSection(int dir, int position, int& start, int& end) {
  start = dir < 0 ? kLeftStart[position] : kRightStart[position];
  // A right turn stops a frame short of the rest frame: it ends on the frame before the wrap.
  end = dir < 0 ? kRest[position] : (kRest[position] + kChaTurnFrames - 1) % kChaTurnFrames;
}

std::string ChaCaptionLine(int position, int caption, int line) {
  if (line < 0 || line >= kCaptionLines) return "";
  for (int i = 0; i < line; ++i)
    if (kCaptions[position][caption][i][0] == '\0') return "";
  std::string text = kCaptions[position][caption][line];
  // The red hero's punch is written with the wrong kana; its copy shows the right one.
  static const std::string kWrong = "セフト", kRight = "ソフト";
  // Only the red hero's position is patched. The search goes on from the same place after a
  // replacement, which ends because the new text does not contain the old.
  if (kBaseId[position] == 0)
    for (std::size_t at = text.find(kWrong); at != std::string::npos; at = text.find(kWrong, at))
      text.replace(at, kWrong.size(), kRight);
  return text;
}

void kra_menuCha::Init(vlib::graphics::v3dWorld* world, int mode, void (*frame)(void*), void* frameContext) {
  world_ = world;
  m_Mode = mode;
  m_Frame = frame, m_FrameContext = frameContext;
  layer_ = MenuScreenLayer(world);
  // Runs before MakeScene, which picks each hero's light by m_Unlocked. In mode 0 the locks stay 0
  // although every character is free, so readers of m_Unlocked must check the mode too.
  for (int p = 0; p < kChaPositions && mode == 1; ++p) {
    const int base = kBaseId[p];
    m_Unlocked[p] = ChaHeroUnlocked(base) ? 1 : 0;
    m_HeroSlot[base] = m_Unlocked[p] ? -1 : base;
  }
  // Set before the scene is made, because placing the models already holds the turntable at
  // m_TurnTime.
  m_TurnFrame = kRest[kChaFrontStart];
  m_TurnTime = float(m_TurnFrame);
  // Without a world or a frame callback no models exist; StepScene then returns at once and
  // ProfileReached counts as true, so the logic still runs.
  if (world != nullptr && frame != nullptr) MakeScene();
  MenuCaptionStart("使用するキャラクターを選択して下さい。");
}

void kra_menuCha::Term() {
  platform::logf("krakel: chara mode %d select %d decide %d", m_Mode, m_Select, m_Decide);
  if (layer_ != nullptr) kra_menuBrack(layer_);
  TermScene();
  MenuScreenLayerRelease(world_, layer_);
}

void kra_menuCha::Frames(int count) const {
  for (int f = 0; f < count && m_Frame != nullptr; ++f) m_Frame(m_FrameContext);
}

void kra_menuCha::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  // Directions repeat whatever the state, so a held one goes on stepping after a turn.
  const int step = repeat_.Step(held, kMenuPadLeft, kMenuPadRight);
  MenuAnimStep(m_GuideAnim, m_GuideFrame, elapsed);
  // The scene is stepped before the state's logic, so a turn's new frame is shown by the next
  // update.
  StepScene();
  if (m_State == 0) Intro(elapsed);
  else if (m_State == 1 && m_Turning) StepTurn(elapsed);
  else if (m_State == 1) Select(pressed, step);
  else if (m_State == 4) Exit(elapsed);
}

void kra_menuCha::Intro(int elapsed) {
  bool arrived = true;
  // The slide stands before the && so that it runs for each panel; the other way round, one panel
  // still on its way would stop the later ones from moving.
  for (int i = 0; i < 3; ++i) arrived = MenuSlide(m_PanelOfs[i], m_PanelSpeed[i], 0.0f, elapsed) && arrived;
  for (int i = 0; i < 2 && m_Mode == 1; ++i) arrived = MenuSlide(m_CaptionOfs[i], m_CaptionSpeed[i], 0.0f, elapsed) && arrived;
  // The red hero's profile comes in with the panels.
  if (arrived && ProfileReached(kChaFrontStart, kProfileInSeconds)) m_State = 1;
}

void kra_menuCha::Select(std::uint32_t pressed, int step) {
  // Circle wins when both buttons go down in the same update.
  const bool circle = pressed & kMenuPadCircle, cross = !circle && (pressed & kMenuPadCross);
  if (m_Confirm) {
    if (circle) {
      m_Sound = kChaSoundDecide;
      m_Decide = 1, m_Confirm = 0, m_State = 4;
      PlayProfile(1);
    } else if (cross) {
      m_Sound = kChaSoundRefuse;
      m_Confirm = 0;
    }
    return;
  }
  if (circle) {
    // A locked hero refuses and leaves the box closed, so the decide above is only reached for a
    // free character.
    const bool free = m_Mode == 0 || m_Unlocked[m_Select];
    m_Sound = free ? kChaSoundDecide : kChaSoundRefuse;
    m_Confirm = free ? 1 : 0;
  } else if (cross) {
    m_Sound = kChaSoundRefuse;
    m_Decide = 0, m_State = 4;
    PlayProfile(1);
  } else if (step != 0) {
    m_Sound = kChaSoundCursor;
    // The old character's profile and pose are put away while m_Select still names it. The turn's
    // section is then taken for the new position: a right step from 4 wraps to 0 and turns from
    // 120 to 179.
    ShowProfile(m_Select, false);
    Pose(m_Select, 0);
    m_Select = Wrap(m_Select + step);
    ShowProfile(m_Select, true);
    Pose(m_Select, 1);
    m_TurnDir = step;
    m_Turning = 1, m_TurnStarted = 0;
    ChaTurnSection(step, m_Select, m_TurnStart, m_TurnEnd);
  }
}

// Input waits until the turn is over, since Update calls Select only while m_Turning is 0. The
// first update just places the turntable at the start frame, whatever `elapsed` is.
void kra_menuCha::StepTurn(int elapsed) {
  if (!m_TurnStarted) {
    m_TurnStarted = 1;
    m_TurnTime = float(m_TurnStart);
    return;
  }
  m_TurnTime += float(m_TurnDir) * kChaTurnSpeed * float(elapsed);
  // The turn ends within one frame step of its end frame, as the motion's time would.
  const float end = float(m_TurnEnd), stepFrames = float(elapsed);
  // With one blank per update, a right turn from 240 to 299 goes up by 2; 298 is not yet past 298,
  // 300 is, so it ends on the 30th step and is set back to 299.
  const bool there = m_TurnDir < 0 ? m_TurnTime < end + stepFrames : m_TurnTime > end - stepFrames;
  if (!there) return;
  m_TurnFrame = m_TurnEnd;
  m_TurnTime = float(m_TurnEnd);
  m_Turning = 0;
}

// Taken for both a decision and a cancel; m_Decide tells them apart. The first update only marks
// the start, and nothing slides until the next.
void kra_menuCha::Exit(int elapsed) {
  if (!m_ExitStarted) {
    m_ExitStarted = 1;
    return;
  }
  bool arrived = SlideOut(m_PanelOfs[0], kPanelOut[0], true, elapsed);
  // The panels leave one after another. At 12 pixels a blank the first is at 36 on its third
  // blank, past 32, and the second starts in that same update; the third waits for the second to
  // reach 64.
  arrived = SlideOut(m_PanelOfs[1], kPanelOut[1], m_PanelOfs[0] >= 32.0f, elapsed) && arrived;
  arrived = SlideOut(m_PanelOfs[2], kPanelOut[2], m_PanelOfs[1] >= 64.0f, elapsed) && arrived;
  if (m_Mode == 1) {
    arrived = SlideOut(m_CaptionOfs[0], kCaptionOut[0], true, elapsed) && arrived;
    arrived = SlideOut(m_CaptionOfs[1], kCaptionOut[1], m_CaptionOfs[0] >= 32.0f, elapsed) && arrived;
  }
  // The screen is done only when the panels, the captions and the leaving profile have all
  // finished, whichever is slowest.
  if (!arrived || !ProfileReached(m_Select, kProfileOutSeconds)) return;
  m_Done = 1;
  // The state stays 4, so this may run again; ShowProfile ignores a profile that is already
  // hidden.
  ShowProfile(m_Select, false);
}

bool kra_menuCha::CaptionsShown() const { return m_Mode == 1 && !m_Done && m_Unlocked[m_Select]; }

void kra_menuCha::Render() {
  if (layer_ == nullptr) return;
  // The layer's sprites are laid down afresh on each call, so the last frame's go first.
  layer_->ClearSprites();
  // Behind the models (a negative order draws under the world's models).
  static const float kBack[4] = {0.2f, 0.0f, 0.3f, 1.0f};
  layer_->FillRect(kBack, -8, 0.0f, 0.0f, 480.0f, 272.0f);
  MenuScreenBack(layer_, m_PanelOfs[0], owner_, kGuideKind, m_GuideFrame);
  if (m_Confirm) MenuDrawChoiceBox(layer_, owner_);
  if (!m_Done) MenuCaptionDraw(1.0f);
  if (CaptionsShown())
    for (int caption = 0; caption < 2; ++caption) DrawCaption(caption);
}

// A caption box: the title line in 12-pixel cells, the rest in 10-pixel cells 14 pixels apart.
void kra_menuCha::DrawCaption(int caption) const {
  // The offset pushes the box to the left: the first caption at 216 has x = -208, and its
  // 196-pixel frame ends at -16, off the screen.
  const float x = 8.0f - m_CaptionOfs[caption], y = caption == 0 ? 36.0f : 156.0f;
  layer_->FillRect(kFrameColour, 10, x - 4.0f, y - 6.0f, 196.0f, 88.0f);
  // One order above the frame and 2 pixels smaller on each side, which leaves the frame showing as
  // a border.
  layer_->FillRect(kBoxColour, 11, x - 2.0f, y - 4.0f, 192.0f, 84.0f);
  Text(kTitleColour, ChaCaptionLine(m_Select, caption, 0), x, y, 12.0f);
  for (int line = 1; line < kCaptionLines; ++line) {
    const std::string text = ChaCaptionLine(m_Select, caption, line);
    // ChaCaptionLine returns empty from the end of the text on, so the first empty line ends the
    // caption.
    if (text.empty()) break;
    Text(kWhite, text, x + 1.0f, y + 16.0f + 14.0f * float(line - 1), 10.0f);
  }
}
