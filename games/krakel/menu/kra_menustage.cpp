// The stage select's logic and drawing; see kra_menustage.h.
#include "games/krakel/menu/kra_menustage.h"

#include <string>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/menu_screen.h"

namespace {

constexpr int kSheetParts = 2;  // "menu_p01": digits, captions, place numbers, character icons
constexpr int kTurnFrames = 29, kDecideFrames = 24;  // motion frames of a turn and of the decision
constexpr int kGroupStages[2] = {5, 9};              // plates without the boss
constexpr int kBossStage = 14, kBeforeBoss = 13;
constexpr float kSlideIn[4] = {0, 0, 0, 0}, kSlideOut[4] = {216, 248, 280, 248};  // pixels
constexpr float kWhite[4] = {1, 1, 1, 1}, kWindow[4] = {0.1f, 0.15f, 0.4f, 1}, kFrame[4] = {0.9f, 0.8f, 0.3f, 1},
                kOpen[4] = {0.95f, 0.6f, 0.1f, 1}, kLocked[4] = {0.3f, 0.3f, 0.35f, 1},
                kClear[4] = {0.2f, 0.8f, 0.3f, 1}, kPanel[4] = {0.25f, 0.3f, 0.6f, 1};
constexpr int kLockedCaption = 16;
const char* const kCaptions[17] = {
    "マップギミックのないシンプルなステージです。", "ワープホールがあるステージです。",
    "ベルトコンベアがあるステージです。", "氷の床と氷の家があるステージです。",
    "ボムキックしたボムを曲げる矢印があるステージです。", "足のスピードが変化するギミックがあるステージです。",
    "行く手を阻むブロックタイヤがあるステージです。", "暗闇を照らすネオンライトがあるステージです。",
    "ドカンがあるステージです。", "扇風機が並んだステージです。",
    "浮いたり沈んだりするハードブロックがあるステージです。", "スイッチで動きの変わるベルトコンベアがあるステージです。",
    "他のキャラクターのスーパーボムにチェンジするステージです。", "ケムリで視界を奪われるステージです。",
    "ボスと決着をつけるステージです。", "対戦ステージをランダムにします。", "？？？？"};

void Piece(vlib::graphics::v2dBase* layer, const std::int32_t* owner, SheetPiece from, float x, float y, float w,
           float h) {
  MenuPicture(layer, owner, kSheetParts, from, x, y, w, h, kWhite);
}

SheetPiece IconPiece(int icon) { return {1 + icon % 6 * 34, 187 + icon / 6 * 34, 32, 32}; }

}  // namespace

int StageIconOf(int chara) {
  if (chara >= 0 && chara < 5) return chara;
  if (chara >= 5 && chara < 10) return chara + 1;
  return 5;
}

int StageShownScore(std::int32_t score) { return score < 0 ? 0 : score > 999999 ? 999999 : int(score); }

void StageShownTime(std::int32_t time, int& minutes, int& seconds) {
  const int t = time < 0 ? 0 : int(time / 60);
  minutes = t / 60, seconds = t % 60;
  if (minutes > 99) minutes = 99, seconds = 59;
}

void kra_menuStage::Init(vlib::graphics::v3dWorld* world, int chara) {
  world_ = world;
  m_Chara = chara;
  m_CharaGroup = chara >= 5 ? 1 : 0;
  m_StageOffset = m_CharaGroup == 1 ? 5 : 0;
  const bool allCleared = OpenPlates();
  m_Select = allCleared ? 0 : m_OpenNum - 1;
  for (int k = 0; k < kStageRing; ++k) m_Ring[k] = ((m_Select - 1 + k) % m_PlateNum + m_PlateNum) % m_PlateNum;
  layer_ = MenuScreenLayer(world);
  MenuCaptionStart("");
  Caption(m_Select);
  LoadRows();
}

void kra_menuStage::Term() { MenuScreenLayerRelease(world_, layer_); }

// Plates open up to the first uncleared stage of this character; the boss plate joins the second
// group once every hero of it has cleared the stage before the boss. True when the whole list is
// cleared (the selection then starts from the first plate).
bool kra_menuStage::OpenPlates() {
  const int regular = kGroupStages[m_CharaGroup];
  m_PlateNum = regular;
  int cleared = 0;
  while (cleared < regular && GameDataIsStageClear(m_StageOffset + cleared, m_Chara)) m_Cleared[cleared++] = true;
  m_OpenNum = cleared < regular ? cleared + 1 : regular;
  if (cleared < regular) return false;
  if (m_CharaGroup == 0) return true;
  bool boss = true;
  for (int chara = 5; chara < 10 && boss; ++chara) boss = GameDataIsStageClear(kBeforeBoss, chara) != 0;
  if (!boss) return false;
  m_PlateNum = m_OpenNum = regular + 1;
  m_Cleared[regular] = GameDataIsStageClear(kBossStage, m_Chara) != 0;
  return m_Cleared[regular];
}

void kra_menuStage::LoadRows() {
  const GameDataRow* row = GameDataGetRankEntry(0, m_StageOffset + m_Select);
  for (int k = 0; k < kStageRows; ++k) {
    const GameDataEntry e = row ? row->entry[k] : GameDataEntry{0, 0xff, {}, 0, 0xff, 0, {}};
    m_Score[k] = e.score, m_Time[k] = e.time;
    m_ScoreChara[k] = std::int8_t(e.scoreCharacter), m_TimeChara[k] = std::int8_t(e.timeCharacter);
  }
}

void kra_menuStage::Caption(int plate) {
  MenuCaptionSet(kCaptions[plate < m_OpenNum ? m_StageOffset + plate : kLockedCaption]);
}

// A turn shows the caption of the plate coming to the front at once; the deck turns when the
// turn's motion has played.
void kra_menuStage::StartTurn(int dir) {
  m_ScrollDir = dir > 0 ? 1 : 0;
  m_TurnLeft = kTurnFrames;
  m_Sound = 3;
  Caption(m_Ring[dir > 0 ? 2 : 0]);
}

void kra_menuStage::EndTurn() {
  if (m_ScrollDir == 0) {
    for (int k = kStageRing - 1; k > 0; --k) m_Ring[k] = m_Ring[k - 1];
    m_Ring[0] = m_Ring[1] == 0 ? m_PlateNum - 1 : m_Ring[1] - 1;
  } else {
    for (int k = 0; k < kStageRing - 1; ++k) m_Ring[k] = m_Ring[k + 1];
    m_Ring[kStageRing - 1] = m_Ring[kStageRing - 2] == m_PlateNum - 1 ? 0 : m_Ring[kStageRing - 2] + 1;
  }
  m_Select = m_Ring[1];
  LoadRows();
}

bool kra_menuStage::SlideAll(const float to[4], int elapsed) {
  bool done = true;
  for (int i = 0; i < 4; ++i) done &= MenuSlide(m_Slide[i], m_SlideSpeed[i], to[i], elapsed);
  return done;
}

void kra_menuStage::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  const int step = repeat_.Step(held, kMenuPadLeft, kMenuPadRight);
  if (m_Phase == 0) {
    if (SlideAll(kSlideIn, elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    Select(pressed, step, elapsed);
  } else if (m_Phase == 2) {
    m_DecideLeft -= elapsed;
    if (m_DecideLeft <= 0) m_Phase = 3;
  } else if (!m_ExitWait) {
    m_ExitWait = 1;
  } else if (SlideAll(kSlideOut, elapsed)) {
    m_Done = 1;
  }
}

// The box decides or closes; otherwise a turn plays, or starts, and a push takes the plate that was
// in front when the frame began.
void kra_menuStage::Select(std::uint32_t pressed, int step, int elapsed) {
  if (m_BoxOpen) {
    if (pressed & kMenuPadCircle) {
      m_Decided = 1, m_BoxOpen = 0, m_Sound = 1, m_Phase = 2, m_DecideLeft = kDecideFrames;
    } else if (pressed & kMenuPadCross) {
      m_BoxOpen = 0, m_Sound = 2;
    }
    return;
  }
  if (m_TurnLeft > 0) {
    m_TurnLeft -= elapsed;
    if (m_TurnLeft <= 0) m_TurnLeft = 0, EndTurn();
    return;
  }
  if (step != 0) StartTurn(step);
  if (pressed & kMenuPadCircle) {
    if (m_Select < m_OpenNum) m_BoxOpen = 1, m_Sound = 1;
    else m_Sound = 5;
  } else if (pressed & kMenuPadCross) {
    m_Phase = 3, m_Sound = 2;
  }
}

void kra_menuStage::DrawWindow(float x, float top) const {
  layer_->FillRect(kFrame, 0, 264.0f + x, top, 200.0f, 88.0f);
  layer_->FillRect(kWindow, 0, 267.0f + x, top + 3.0f, 194.0f, 82.0f);
}

// Three rows of a window: place numbers, the holders' icons and the values as digits.
void kra_menuStage::DrawRows(float x, int top, const std::int32_t* values, const int* charas, bool times) const {
  for (int k = 0; k < kStageRows; ++k) {
    const float y = float(top) + 24.0f * float(k);
    Piece(layer_, owner_, {22 * (k + 1), 0, 20, 20}, 278.0f + x, y + 2.0f, 20, 20);
    Piece(layer_, owner_, IconPiece(StageIconOf(charas[k])), 312.0f + x, y, 24, 24);
    if (!times) {
      const std::string digits = std::to_string(1000000 + StageShownScore(values[k])).substr(1);
      for (int i = 0; i < 6; ++i) Piece(layer_, owner_, {18 * (digits[i] - '0'), 44, 18, 18}, 352.0f + 16.0f * float(i) + x, y + 4.0f, 18, 18);
      continue;
    }
    int minutes = 0, seconds = 0;
    StageShownTime(values[k], minutes, seconds);
    const int shown[4] = {minutes / 10, minutes % 10, seconds / 10, seconds % 10};
    const float at[4] = {376, 392, 416, 432};
    for (int i = 0; i < 4; ++i) Piece(layer_, owner_, {18 * shown[i], 45, 16, 16}, at[i] + x, y + 4.0f, 16, 16);
    Piece(layer_, owner_, {180, 45, 8, 16}, 408.0f + x, y + 4.0f, 8, 16);
  }
}

// The deck as flat cards: the plates beside the selected one behind it, the selected in front.
void kra_menuStage::DrawPlates() const {
  const float x[3] = {14, 62, 150}, y[3] = {88, 64, 88}, w[3] = {96, 140, 96}, h[3] = {72, 104, 72};
  for (int slot : {0, 2, 1}) {
    const int plate = m_Ring[slot], priority = slot == 1 ? 3 : 2;
    const bool open = plate < m_OpenNum;
    layer_->FillRect(kFrame, priority, x[slot], y[slot], w[slot], h[slot]);
    layer_->FillRect(open ? kOpen : kLocked, priority, x[slot] + 3, y[slot] + 3, w[slot] - 6, h[slot] - 6);
    const std::string label = open ? "STAGE " + std::to_string(m_StageOffset + plate + 1) : "？";
    MenuTextPutColor(kWhite, MenuSjis(label.c_str()), x[slot] + 10, y[slot] + h[slot] / 2 - 8, 12, 12, 0);
    if (m_Cleared[plate]) layer_->FillRect(kClear, priority, x[slot] + w[slot] - 22, y[slot] + 6, 16, 16);
  }
}

// The chosen character's panel along the bottom left: its face.
void kra_menuStage::DrawPanel() const {
  const float x = -m_Slide[3];
  layer_->FillRect(kPanel, 1, x, 192.0f, 232.0f, 40.0f);
  Piece(layer_, owner_, IconPiece(StageIconOf(m_Chara % 5 + 5 * m_CharaGroup)), 8.0f + x, 196.0f, 32, 32);
}

void kra_menuStage::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  MenuScreenBack(layer_, m_Slide[0], 4);
  const float sa = m_Slide[1], sb = m_Slide[2];
  DrawWindow(sa, 48.0f);
  DrawWindow(sb, 144.0f);
  Piece(layer_, owner_, {0, 82, 64, 16}, 265.0f + sa, 40.0f, 64, 16);
  Piece(layer_, owner_, {117, 82, 64, 16}, 360.0f + sa, 40.0f, 64, 16);
  Piece(layer_, owner_, {66, 82, 48, 16}, 266.0f + sb, 136.0f, 48, 16);
  Piece(layer_, owner_, {117, 82, 64, 16}, 360.0f + sb, 136.0f, 64, 16);
  DrawRows(sa, 60, m_Score, m_ScoreChara, false);
  DrawRows(sb, 156, m_Time, m_TimeChara, true);
  DrawPlates();
  DrawPanel();
  if (m_BoxOpen) MenuDrawChoiceBox(layer_, owner_);
  if (!m_Done) MenuCaptionDraw(1.0f);
}
