// The area select's logic and drawing; see kra_menuarea.h.
#include "games/krakel/menu/kra_menuarea.h"

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/menu_screen.h"

namespace {

constexpr int kIntroMotionFrames = 34;  // the panels' entrance motion
constexpr float kFrame[4] = {0.9f, 0.8f, 0.3f, 1}, kWhite[4] = {1, 1, 1, 1};
// The selected side is lit at 0.8, the other at 0.4, as the panels' lights.
constexpr float kAreaColour[2][4] = {{0.85f, 0.45f, 0.15f, 1}, {0.2f, 0.45f, 0.85f, 1}};
constexpr float kLockedColour[4] = {0.3f, 0.3f, 0.35f, 1};

// A hero of the first set with all five of its stages cleared opens the second area.
bool SecondAreaOpen() {
  for (int chara = 0; chara < 5; ++chara) {
    bool all = true;
    for (int stage = 0; stage < 5; ++stage) all = all && GameDataIsStageClear(stage, chara) != 0;
    if (all) return true;
  }
  return false;
}

}  // namespace

void kra_menuArea::Init(vlib::graphics::v3dWorld* world) {
  world_ = world;
  layer_ = MenuScreenLayer(world);
  m_Unlocked = SecondAreaOpen() ? 1 : 0;
  MenuCaptionStart("プレイするエリアを選択して下さい。");
}

void kra_menuArea::Term() { MenuScreenLayerRelease(world_, layer_); }

void kra_menuArea::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  const int step = repeat_.Step(held, kMenuPadLeft, kMenuPadRight);
  if (m_Phase == 0) {
    m_IntroFrames += elapsed;
    const bool header = MenuSlide(m_GuideOfs, m_GuideVel, 0.0f, elapsed);
    if (header && m_IntroFrames >= kIntroMotionFrames) m_Phase = 1;
  } else if (m_Phase == 1) {
    Choose(pressed, step);
  } else if (MenuSlide(m_GuideOfs, m_GuideVel, kMenuGuideOut, elapsed)) {
    m_Done = 1;
  }
}

// Left and right flip the areas while the box is closed and the second one is open; circle opens
// the box and takes the area, cross closes the box or leaves undecided.
void kra_menuArea::Choose(std::uint32_t pressed, int step) {
  if (!m_BoxOpen && m_Unlocked && step != 0) {
    m_Sound = 3, m_Select ^= 1;
    MenuCaptionSet("プレイするエリアを選択して下さい。");
  }
  if (pressed & kMenuPadCircle) {
    m_Sound = 1;
    if (m_BoxOpen) m_Decide = 1, m_BoxOpen = 0, m_Phase = 2;
    else m_BoxOpen = 1;
  } else if (pressed & kMenuPadCross) {
    m_Sound = 2;
    if (m_BoxOpen) m_BoxOpen = 0;
    else m_Decide = 0, m_Phase = 2;
  }
}

void kra_menuArea::DrawPanel(int area) const {
  const bool locked = area == 1 && !m_Unlocked, lit = area == m_Select;
  const float x = area == 0 ? 40.0f : 250.0f, y = lit ? 56.0f : 66.0f, w = 190.0f, h = lit ? 140.0f : 120.0f;
  const float* base = locked ? kLockedColour : kAreaColour[area];
  const float light = lit ? 1.0f : 0.5f;
  const float colour[4] = {base[0] * light, base[1] * light, base[2] * light, 1};
  layer_->FillRect(kFrame, lit ? 3 : 2, x, y, w, h);
  layer_->FillRect(colour, lit ? 3 : 2, x + 4, y + 4, w - 8, h - 8);
  const char* label = locked ? "？？？？" : area == 0 ? "AREA 1" : "AREA 2";
  MenuTextPutColor(kWhite, MenuSjis(label), x + 60, y + h / 2 - 8, 16, 16, 0);
}

void kra_menuArea::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuScreenBack(layer_, m_GuideOfs, 3);
  DrawPanel(0);
  DrawPanel(1);
  if (m_BoxOpen) MenuDrawChoiceBox(layer_, owner_);
  if (!m_Done) MenuCaptionDrawVisible();
}
